// The communication configuration a connection between two Y5 CPUs brings:
// made with the connection, walked by the generator's communication readers
// and the IK information walk, kept in line when the blocks move between
// tasks, gone with the last connection. Everything is built and changed
// through the library's functions.
#include <cstring>
#include <string>
#include <vector>

#include <talvex/gen.h>
#include <talvex/gen_comm.h>
#include <talvex/gen_population.h>
#include <talvex/gl_ikinfo.h>
#include <talvex/gl_resources.h>
#include <talvex/gl_runseq.h>
#include <talvex/gl_scd.h>
#include <talvex/gl_y5upkeep.h>
#include <talvex/jix_pins.h>
#include <talvex/jix_tools.h>
#include <talvex/tsk.h>

#include <morrin/blocks/blocks.h>
#include <morrin/core/control.h>
#include <morrin/runtime/ik_comm.h>
#include <morrin/params/values.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

#include "quassel/control.h"

namespace comm_config_test {
namespace {

using tvtest::read;
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

// The OB slot of a task: its OB number (its mapping's +16) less 30.
int slotOf(std::uint64_t task) {
  SrvMappingResults m{};
  tvtest::Tx tx(TM_READ);
  EXPECT_EQ(read(srv_MappingResultsGet(tx.h(), task, &m, 0)).id, 0u);
  std::uint16_t ob = 0;
  std::memcpy(&ob, reinterpret_cast<const std::uint8_t*>(&m) + 16, 2);
  return static_cast<int>(ob) - 30;
}

// The OB a task is mapped onto (its mapping's +8).
std::uint64_t obOf(std::uint64_t task) {
  SrvMappingResults m{};
  tvtest::Tx tx(TM_READ);
  EXPECT_EQ(read(srv_MappingResultsGet(tx.h(), task, &m, 0)).id, 0u);
  std::uint64_t ob = 0;
  std::memcpy(&ob, reinterpret_cast<const std::uint8_t*>(&m) + 8, 8);
  return ob;
}

// The communication behaviour of an OB once the server determined it for the
// OB's CPU: whether the master DB's header lists it and whether it is the
// CPU's communication OB.
struct Behaviour {
  std::uint32_t listed = 0, commOb = 0;
};
Behaviour behaviourOf(std::uint64_t cpu, std::uint64_t ob) {
  EXPECT_EQ(read(gen_Y5ObsIKBehaviorDetermine(cpu, kOwn)).id, RES_OK);
  OutY5IkTaskAttr attr{};
  EXPECT_EQ(read(gen_Y5IkTaskAttrGet(ob, &attr, kOwn)).id, RES_OK);
  return {attr.listed, attr.values[2]};
}

// What a full DB walk of a CPU delivers.
std::vector<OutY5DbInfo> g_walked;
std::int32_t onDb(std::uint16_t, const OutY5DbInfo* db) {
  g_walked.push_back(*db);
  return 0;
}

// What the IK information walk reports for a CPU.
struct Info {
  tvtest::Word word;
  std::uint16_t records = 0, ends = 0;
  std::vector<IkTaskConnectionInfo> list;
};
Info infoOf(std::uint64_t cpu) {
  Info i;
  GlIkTaskConnectionVector v;
  std::uint16_t index = 0;
  std::int32_t capacity = 0, load = 0, complete = 0;
  i.word = read(gld_Y5IKTaskConnectionsInformationGet(cpu, &i.records, &i.ends, &capacity, &load, &complete, &index,
                                                       &v, kOwn));
  for (std::int32_t k = 0; k < v.Size(); ++k) i.list.push_back(v.At(k));
  return i;
}

// The master DB of a CPU and what its walk delivers per configuration.
struct Master {
  std::uint16_t number = 0;
  std::uint64_t id = 0;
  std::vector<OutY5IkMasterDbBlock> blocks;
  std::vector<OutY5IkMasterDbBlockIds> ids;
};
Master masterOf(std::uint64_t cpu) {
  Master m;
  EXPECT_EQ(read(gl_Y5MasterDbGet(cpu, &m.number, &m.id, kOwn)).id, RES_OK);
  if (!m.id) return m;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    OutY5IkMasterDbBlock b;
    OutY5IkMasterDbBlockIds ids;
    std::memset(&b, 0, sizeof b);
    std::memset(&ids, 0, sizeof ids);
    tvtest::Word w = read(gen_Y5IkMasterDbBlocksGet(m.id, mode, &b, &ids, kOwn));
    if (w.id == 35) break;
    EXPECT_TRUE(w.id == 0 || w.id == 165) << std::hex << w.id << " at " << std::dec << w.location;
    m.blocks.push_back(b);
    m.ids.push_back(ids);
    if (w.id != 0) break;
  }
  return m;
}

class CommConfig : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    const std::uint64_t project = tvtest::makeProject(tvtest::uniqueName("P").c_str());
    a = tvtest::makeCpu(project, "AS_SEND", CF_Y5);
    b = tvtest::makeCpu(project, "AS_RECV", CF_Y5);
    for (std::uint64_t cpu : {a, b}) {
      ASSERT_EQ(read(jix_ErrorRepair(cpu, kOwn)).id, RES_OK);
      ASSERT_EQ(read(gl_Y5IKCommunicationPercentSet(cpu, 100, kOwn)).id, RES_OK);
    }
    const std::uint64_t ta = tvtest::makeBlockType(a, "SEND_T", {{"LOCAL", SRV_DT_INT}},
                                                   {{"OUT", SRV_DT_INT}, {"OUT2", SRV_DT_REAL}, {"TXT", SRV_DT_STRING, 8}});
    const std::uint64_t tb = tvtest::makeBlockType(b, "RECV_T", {{"IN", SRV_DT_INT}, {"IN2", SRV_DT_REAL}}, {});
    sender = tvtest::makeBlock(tvtest::makeChart(a, "CA"), ta, "S1");
    receiver = tvtest::makeBlock(tvtest::makeChart(b, "CB"), tb, "R1");
    out = tvtest::paraOf(sender, "OUT");
    out2 = tvtest::paraOf(sender, "OUT2");
    in = tvtest::paraOf(receiver, "IN");
    in2 = tvtest::paraOf(receiver, "IN2");
    ASSERT_EQ(read(gl_AsTaskIdGet(a, "TIMED_100MS", &fastA, kOwn)).id, RES_OK);
    ASSERT_EQ(read(gl_AsTaskIdGet(a, "TIMED_1S", &slowA, kOwn)).id, RES_OK);
    ASSERT_EQ(read(gl_AsTaskIdGet(b, "TIMED_500MS", &taskB, kOwn)).id, RES_OK);
    attach(sender, fastA);
    attach(receiver, taskB);
  }
  void TearDown() override {
    morrin_ctl_Reset();
    Fixture::TearDown();
  }
  static void attach(std::uint64_t block, std::uint64_t task) {
    const std::uint64_t ids[1] = {block};
    const RunSeqObjectList list = {ids, 1};
    ASSERT_EQ(read(gl_RunSeqElemsAttach(&list, task, 0, kOwn)).id, RES_OK);
  }
  static tvtest::Word connectIk(std::uint64_t sink, std::uint64_t source, std::uint16_t t = kOwn) {
    InParaConnect request;
    std::memset(&request, 0, sizeof request);
    request.kind = 11;
    TvObjectId made = 0;
    return read(jix_ParaConnectSet(sink, source, &request, nullptr, &made, t));
  }
  static tvtest::Word disconnect(std::uint64_t sink, std::uint16_t t = kOwn) {
    InConnectOp op{0, 1};
    return read(jix_ParaConnectDelete(sink, 0, &op, t));
  }
  // The configuration a communication DB of a CPU names.
  std::uint64_t configOfDb(std::uint64_t cpu, std::uint16_t number) {
    TvObjectId config = 0;
    EXPECT_EQ(read(gl_Y5ConfigObjectIdGet(cpu, OK_Y5_DB, number, &config, kOwn)).id, RES_OK);
    return config;
  }
  std::uint64_t a = 0, b = 0, sender = 0, receiver = 0, out = 0, out2 = 0, in = 0, in2 = 0;
  std::uint64_t fastA = 0, slowA = 0, taskB = 0;
};

TEST_F(CommConfig, AConnectionAcrossCpusBringsPairedConfigurationsTheReadersWalk) {
  ASSERT_EQ(connectIk(in, out).id, RES_OK);
  ASSERT_EQ(connectIk(in2, out2).id, RES_OK);

  // The IK information walk: one configuration each, paired with the other
  // CPU, the ends counted in the slot of the task that runs their block.
  const Info sent = infoOf(a), received = infoOf(b);
  ASSERT_EQ(sent.word.id, RES_OK) << std::hex << sent.word.id << " at " << std::dec << sent.word.location;
  ASSERT_EQ(received.word.id, RES_OK) << std::hex << received.word.id << " at " << std::dec << received.word.location;
  ASSERT_EQ(sent.records, 1);
  ASSERT_EQ(received.records, 1);
  EXPECT_EQ(sent.ends, 2);
  EXPECT_NE(std::string(sent.list[0].partnerPath), "");
  const int slotA = slotOf(fastA), slotB = slotOf(taskB);
  ASSERT_TRUE(slotA >= 0 && slotA < 9 && slotB >= 0 && slotB < 9);
  for (int s = 0; s < 9; ++s) {
    EXPECT_EQ(sent.list[0].tasks[s].sendingEnds, s == slotA ? 2 : 0) << "slot " << s;
    EXPECT_EQ(sent.list[0].tasks[s].receivingEnds, 0);
    EXPECT_EQ(received.list[0].tasks[s].receivingEnds, s == slotB ? 2 : 0) << "slot " << s;
    EXPECT_EQ(received.list[0].tasks[s].sendingEnds, 0);
  }

  // The master DB of each CPU lists its configuration: both carry one
  // connection number; the send and receive DBs and the configuration's own DB.
  const Master ma = masterOf(a), mb = masterOf(b);
  ASSERT_NE(ma.number, 0);
  ASSERT_EQ(ma.blocks.size(), 1u);
  ASSERT_EQ(mb.blocks.size(), 1u);
  EXPECT_EQ(ma.blocks[0].value1, 100);
  EXPECT_EQ(ma.blocks[0].value6, mb.blocks[0].value6);
  EXPECT_NE(ma.blocks[0].value6, 0);
  const std::uint64_t sendDb = ma.ids[0].ids[1], receiveDbB = mb.ids[0].ids[0];  // entries 0 and 7
  ASSERT_NE(sendDb, 0u);
  ASSERT_NE(receiveDbB, 0u);
  EXPECT_NE(ma.blocks[0].dbNumber, 0);
  EXPECT_EQ(configOfDb(a, ma.blocks[0].numbers[1]), configOfDb(a, ma.blocks[0].dbNumber))
      << "the send DB and the own DB name one configuration";

  // The send header of CPU A: the sending object in its task's slot, its part
  // of the send DB (INT at 0, REAL at 2: six bytes).
  OutY5IkDbHeader h;
  OutY5IkDbHeaderIds hi;
  std::memset(&h, 0, sizeof h);
  std::memset(&hi, 0, sizeof hi);
  ASSERT_EQ(read(gen_Y5IkSendDbHeaderGet(sendDb, &h, &hi, kOwn)).id, RES_OK);
  EXPECT_EQ(h.value14, ma.blocks[0].value6);
  EXPECT_EQ(h.first[slotA], 0);
  EXPECT_EQ(h.second[slotA], 6);
  EXPECT_EQ(hi.first[slotA], sendDb);
  std::uint64_t partnerCpu = 0;
  ASSERT_EQ(read(gen_Y5IkPartnerCpuIdGet(sendDb, &partnerCpu, kOwn)).id, RES_OK);
  EXPECT_EQ(partnerCpu, b);
  std::uint64_t object = 0;
  std::uint32_t direction = 0;
  ASSERT_EQ(read(gen_Y5SendOrRecvObjectIdGet(sendDb, &object, &direction, kOwn)).id, RES_OK);
  EXPECT_EQ(direction, 5u);
  EXPECT_EQ(object, sendDb);

  // The receive blocks of CPU B: one per end, placed one after the other.
  GenIkRcvBlockVector blocks;
  std::uint16_t count = 0;
  tvtest::Word w = read(gen_Y5IkRcvDbBlocksGet(receiveDbB, MODE_FIRST, &count, &blocks, kOwn));
  ASSERT_EQ(w.id, 165u) << "one receiving object, the last";
  ASSERT_EQ(count, 2);
  EXPECT_EQ(blocks.At(0).obNumber, slotB + 30);
  EXPECT_EQ(blocks.At(0).length, 2);
  EXPECT_EQ(blocks.At(0).value8, 0);
  EXPECT_EQ(blocks.At(1).length, 4);
  EXPECT_EQ(blocks.At(1).value8, 2);
  EXPECT_EQ(blocks.At(0).value6, mb.blocks[0].numbers[0]) << "the receive DB's number";

  // The checks before a generation: every parameter can be connected, no
  // end is open, nothing to repair.
  GenIkParaIdVector paras;
  std::uint16_t bad = 0, second = 0;
  ASSERT_EQ(read(gen_Y5IkConsistencyCheck(a, &bad, &paras, &second, 0, kOwn)).id, RES_OK);
  EXPECT_EQ(bad, 0);
  GenIkOpenConnectionVector open;
  ASSERT_EQ(read(gen_Y5OpenIkConnectionsGet(a, &count, &open, kOwn)).id, RES_OK);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(read(gen_Y5IkConsistencySet(a, kOwn)).id, RES_OK);
  EXPECT_EQ(infoOf(a).ends, 2) << "nothing was repaired";
  GenIkObInfoVector pairs;
  ASSERT_EQ(read(gen_Y5IKSendRcvOBInfoGet(a, &count, &pairs, kOwn)).id, RES_OK);
  EXPECT_EQ(count, 1) << "CPU A only sends";
}

TEST_F(CommConfig, TheLastConnectionRemovedTakesTheConfigurationsAlong) {
  ASSERT_EQ(connectIk(in, out).id, RES_OK);
  ASSERT_EQ(connectIk(in2, out2).id, RES_OK);
  const Master before = masterOf(a);
  ASSERT_EQ(before.blocks.size(), 1u);
  const std::uint64_t sendDb = before.ids[0].ids[1];

  ASSERT_EQ(disconnect(in).id, RES_OK);
  Info i = infoOf(a);
  ASSERT_EQ(i.records, 1);
  EXPECT_EQ(i.ends, 1);
  EXPECT_EQ(infoOf(b).ends, 1);

  // Removed in the caller's transaction and aborted: all of it comes back.
  {
    tvtest::Tx tx;
    ASSERT_EQ(disconnect(in2, tx.h()).id, RES_OK);
    tx.abort();
  }
  EXPECT_EQ(infoOf(a).ends, 1);
  EXPECT_EQ(masterOf(a).ids.at(0).ids[1], sendDb);

  ASSERT_EQ(disconnect(in2).id, RES_OK);
  for (std::uint64_t cpu : {a, b}) {
    i = infoOf(cpu);
    EXPECT_EQ(i.word.id, RES_OK);
    EXPECT_EQ(i.records, 0);
    EXPECT_EQ(masterOf(cpu).id, 0u) << "no master DB without configurations";
  }
  OutY5IkDbHeader h{};
  OutY5IkDbHeaderIds hi{};
  EXPECT_NE(read(gen_Y5IkSendDbHeaderGet(sendDb, &h, &hi, kOwn)).id, RES_OK) << "the send DB went";

  // Connected again: a fresh pair.
  ASSERT_EQ(connectIk(in, out).id, RES_OK);
  EXPECT_EQ(infoOf(a).records, 1);
  EXPECT_EQ(infoOf(b).records, 1);
}

TEST_F(CommConfig, EndsFollowTheirBlockIntoAnotherTask) {
  ASSERT_EQ(connectIk(in, out).id, RES_OK);
  const int fast = slotOf(fastA), slow = slotOf(slowA), slotB = slotOf(taskB);
  ASSERT_NE(fast, slow);
  const std::uint64_t ids[1] = {sender};
  const RunSeqObjectList list = {ids, 1};
  auto sending = [&](int slot) {
    const Info i = infoOf(a);
    return i.list.empty() ? -1 : i.list[0].tasks[slot].sendingEnds;
  };

  // Moved into another task: the end goes to that task's object, the old
  // object goes; the other CPU stays as it was.
  ASSERT_EQ(read(gl_RunSeqElemsMove(&list, fastA, slowA, 0, kOwn)).id, RES_OK);
  EXPECT_EQ(sending(fast), 0);
  EXPECT_EQ(sending(slow), 1);
  EXPECT_EQ(infoOf(a).ends, 1);
  EXPECT_EQ(infoOf(b).list.at(0).tasks[slotB].receivingEnds, 1);

  // Run in the first task as well: the end stays with the task that runs the
  // block first; taken out of that one, it follows to the task left.
  ASSERT_EQ(read(gl_RunSeqElemsAttach(&list, fastA, 0, kOwn)).id, RES_OK);
  EXPECT_EQ(sending(slow), 1);
  EXPECT_EQ(sending(fast), 0);
  ASSERT_EQ(read(gl_RunSeqElemsDetach(&list, slowA, kOwn)).id, RES_OK);
  EXPECT_EQ(sending(slow), 0);
  EXPECT_EQ(sending(fast), 1);

  // A block connected before it runs anywhere: its end waits for its task.
  const std::uint64_t type = tvtest::makeBlockType(a, "LATE_T", {}, {{"OUT", SRV_DT_INT}});
  const std::uint64_t late = tvtest::makeBlock(tvtest::makeChart(a, "CL"), type, "L1");
  const std::uint64_t typeB = tvtest::makeBlockType(b, "LATE_R", {{"IN", SRV_DT_INT}}, {});
  const std::uint64_t lateIn = tvtest::paraOf(tvtest::makeBlock(tvtest::makeChart(b, "CLR"), typeB, "LR"), "IN");
  ASSERT_EQ(connectIk(lateIn, tvtest::paraOf(late, "OUT")).id, RES_OK);
  EXPECT_EQ(infoOf(a).ends, 1) << "not yet under any object";
  attach(late, slowA);
  EXPECT_EQ(infoOf(a).ends, 2);
  EXPECT_EQ(sending(slow), 1);
  EXPECT_EQ(infoOf(b).ends, 1) << "the receiving block runs nowhere yet";
}

TEST_F(CommConfig, SelectedEntriesMovedCopiedAndRemovedTakeTheirEndsAlong) {
  ASSERT_EQ(connectIk(in, out).id, RES_OK);
  const int fast = slotOf(fastA), slow = slotOf(slowA);
  auto sending = [&](int slot) {
    const Info i = infoOf(a);
    return i.list.empty() ? -1 : i.list[0].tasks[slot].sendingEnds;
  };
  auto select = [&](std::uint64_t task) {
    ASSERT_EQ(read(gl_AsTaskObjectSelect(1, task, sender, kOwn)).id, RES_OK);
  };
  std::int32_t mode = TV_INSERT_IN_TASK;
  select(fastA);
  ASSERT_EQ(read(gl_ProcSeqElemMove(fastA, slowA, 0, 0, &mode, kOwn)).id, RES_OK);
  EXPECT_EQ(sending(fast), 0);
  EXPECT_EQ(sending(slow), 1);

  // A copy into the first task: the block still runs first in the second.
  select(slowA);
  mode = TV_INSERT_IN_TASK;
  ASSERT_EQ(read(gl_ProcSeqElemCopy(slowA, fastA, 0, 0, &mode, kOwn)).id, RES_OK);
  EXPECT_EQ(sending(slow), 1);
  EXPECT_EQ(sending(fast), 0);

  // Removed from the second task (the inter-controller lists of the removal
  // follow it): the end goes to the task the block still runs in.
  select(slowA);
  ASSERT_EQ(read(gl_ProcSeqElemRemoveV5_3(slowA, kOwn)).id, RES_OK);
  EXPECT_EQ(sending(slow), 0);
  EXPECT_EQ(sending(fast), 1);
  EXPECT_EQ(infoOf(a).ends, 1);
  EXPECT_EQ(infoOf(b).ends, 1);
}

TEST_F(CommConfig, ARefusedOrFailedConnectionLeavesNoConfiguration) {
  // Wrong kinds, an unknown id, the same CPU, two inputs, no request: the
  // server's refusal (0x100CD, passed on at 21) or the failed time stamp of
  // an unknown sink (at 15).
  struct Case {
    const char* what;
    std::uint64_t sink, source;
    std::uint32_t id;
    int location;
  } cases[] = {
      {"a block as source", in, sender, 0x100CDu, 21},
      {"an unknown sink", 0x7FFFFFF0u, out, 0x10001u, 15},
      {"a sink in the same CPU", tvtest::paraOf(sender, "LOCAL"), out, 0x100CDu, 21},
      {"an input as source", in, in2, 0x100CDu, 21},
  };
  for (const Case& c : cases) {
    const tvtest::Word w = connectIk(c.sink, c.source);
    EXPECT_EQ(w.id, c.id) << c.what;
    EXPECT_EQ(w.location, c.location) << c.what;
  }
  TvObjectId made = 7;
  EXPECT_EQ(read(jix_ParaConnectSet(in, out, nullptr, nullptr, &made, kOwn)).id, RES_INVALID_VALUE);
  for (std::uint64_t cpu : {a, b}) EXPECT_EQ(infoOf(cpu).records, 0);

  // A failure while the communication objects are written fails the whole
  // connection: no end, no configuration, no DB.
  for (const char* fn : {"srv_IkConfigCreate", "srv_IkPartnerSet", "srv_IkObjectCreate", "srv_Y5DbCreate"}) {
    morrin_ctl_FailCall(fn, 1, RES_NO_MEMORY);
    const tvtest::Word w = connectIk(in, out);
    EXPECT_EQ(w.id, RES_NO_MEMORY) << fn;
    morrin_ctl_Reset();
    for (std::uint64_t cpu : {a, b}) {
      EXPECT_EQ(infoOf(cpu).records, 0) << fn;
      EXPECT_EQ(masterOf(cpu).id, 0u) << fn;
    }
    std::int32_t crosses = 0, exists = 1;
    ASSERT_EQ(read(jix_ParaIkConnectionCheck(in, out, &crosses, &exists, kOwn)).id, RES_OK);
    EXPECT_EQ(exists, 0) << fn << ": no connection end stayed";
  }
  ASSERT_EQ(connectIk(in, out).id, RES_OK);
  EXPECT_EQ(infoOf(a).records, 1);
}

TEST_F(CommConfig, AFullGenerationWalksEveryDbTheCommunicationMakes) {
  // The DBs and objects a generation counts and walks before and after the
  // connection: the communication adds its master, send, receive and status
  // DBs, each delivered by the walk and counted once.
  auto walk = [](std::uint64_t cpu) {
    g_walked.clear();
    const tvtest::Word w = read(gen_Y5DbsTravers(cpu, 1, 1, onDb, kOwn));
    EXPECT_EQ(w.id, RES_OK) << std::hex << w.id << " at " << std::dec << w.location;
    return g_walked;
  };
  auto count = [](std::uint64_t cpu) {
    std::int32_t n = -1;
    EXPECT_EQ(read(gen_Y5ObjectsCount(cpu, 1, &n, kOwn)).id, RES_OK);
    return n;
  };
  const std::size_t dbsBefore = walk(a).size();
  const std::int32_t countBefore = count(a);
  ASSERT_EQ(connectIk(in, out).id, RES_OK);
  const std::vector<OutY5DbInfo> dbs = walk(a);
  EXPECT_EQ(count(a) - countBefore, static_cast<std::int32_t>(dbs.size() - dbsBefore));

  const Master ma = masterOf(a);
  ASSERT_EQ(ma.blocks.size(), 1u);
  struct Want {
    const char* what;
    std::uint64_t id;
    std::int32_t kind;
  } wants[] = {
      {"master DB", ma.id, SRV_Y5_MASTER_DB_KIND},
      {"send DB", ma.ids[0].ids[1], SRV_Y5_IK_SEND_DB_KIND},
      {"receive DB", ma.ids[0].ids[0], SRV_Y5_IK_RECEIVE_DB_KIND},
      {"status DB", ma.ids[0].db, SRV_Y5_IK_STATUS_DB_KIND},
  };
  for (const Want& want : wants) {
    int seen = 0;
    for (const OutY5DbInfo& d : dbs)
      if (d.dbId == want.id) {
        ++seen;
        EXPECT_EQ(d.dbKind, want.kind) << want.what;
        EXPECT_EQ(d.configObjectId, 0u) << want.what;
      }
    EXPECT_EQ(seen, 1) << want.what;
  }
  EXPECT_EQ(dbs.size() - dbsBefore, 4u) << "the four communication DBs of CPU A";
  EXPECT_EQ(walk(b).size() - dbsBefore, 4u) << "and of CPU B";
}

TEST_F(CommConfig, TheOBsOfCommunicatingTasksAreMarkedAsTheCommunicationChanges) {
  const std::uint64_t fastOb = obOf(fastA), slowOb = obOf(slowA), obB = obOf(taskB);
  ASSERT_TRUE(fastOb && slowOb && obB);
  auto marks = [&](std::uint64_t cpu, std::uint64_t ob) {
    const Behaviour got = behaviourOf(cpu, ob);
    return std::make_pair(got.listed, got.commOb);
  };
  using Marks = std::pair<std::uint32_t, std::uint32_t>;
  ASSERT_EQ(connectIk(in, out).id, RES_OK);
  EXPECT_EQ(marks(a, fastOb), Marks(1, 1)) << "S1's task communicates: its OB is listed and the communication OB";
  EXPECT_EQ(marks(a, slowOb), Marks(0, 0));
  EXPECT_EQ(marks(b, obB), Marks(1, 1));

  // The pair of communication OBs of the configuration: real ids, numbers and
  // intervals on both sides.
  GenIkObInfoVector pairs;
  std::uint16_t count = 0;
  ASSERT_EQ(read(gen_Y5IKSendRcvOBInfoGet(a, &count, &pairs, kOwn)).id, RES_OK);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(pairs.At(0).sendOb, fastOb);
  EXPECT_EQ(pairs.At(0).sendObNumber, slotOf(fastA) + 30);
  EXPECT_EQ(pairs.At(0).sendInterval, 100u);
  EXPECT_EQ(pairs.At(0).receiveOb, obB);
  EXPECT_EQ(pairs.At(0).receiveObNumber, slotOf(taskB) + 30);
  EXPECT_EQ(pairs.At(0).receiveInterval, 500u);

  // A second block of CPU A sends from the slow task: both OBs are listed,
  // the lower-numbered stays the communication OB; the master DB's header
  // lists the slow OB (the fast one runs under 200 ms).
  const std::uint64_t type = tvtest::makeBlockType(a, "MORE_T", {}, {{"OUT", SRV_DT_REAL}});
  const std::uint64_t more = tvtest::makeBlock(tvtest::makeChart(a, "CM"), type, "M1");
  attach(more, slowA);
  ASSERT_EQ(connectIk(in2, tvtest::paraOf(more, "OUT")).id, RES_OK);
  EXPECT_EQ(marks(a, fastOb), Marks(1, 1));
  EXPECT_EQ(marks(a, slowOb), Marks(1, 0));
  OutY5IkMasterDbHeader header{};
  ASSERT_EQ(read(gen_Y5IkMasterDbHeaderGet(masterOf(a).id, &header, kOwn)).id, RES_OK);
  EXPECT_EQ(header.obNumbers[0], slotOf(slowA) + 30);
  EXPECT_EQ(header.obNumbers[1], 0);

  // S1 moves to the slow task: the fast OB loses both marks, the slow one
  // becomes the communication OB.
  const std::uint64_t ids[1] = {sender};
  const RunSeqObjectList list = {ids, 1};
  ASSERT_EQ(read(gl_RunSeqElemsMove(&list, fastA, slowA, 0, kOwn)).id, RES_OK);
  EXPECT_EQ(marks(a, fastOb), Marks(0, 0));
  EXPECT_EQ(marks(a, slowOb), Marks(1, 1));

  // Removed in a transaction that is aborted: the marks come back with it.
  {
    tvtest::Tx tx;
    ASSERT_EQ(disconnect(in, tx.h()).id, RES_OK);
    ASSERT_EQ(disconnect(in2, tx.h()).id, RES_OK);
    tx.abort();
  }
  EXPECT_EQ(marks(a, slowOb), Marks(1, 1));
  // The last connections removed: no OB of either CPU keeps a mark.
  ASSERT_EQ(disconnect(in).id, RES_OK);
  ASSERT_EQ(disconnect(in2).id, RES_OK);
  EXPECT_EQ(marks(a, slowOb), Marks(0, 0));
  EXPECT_EQ(marks(b, obB), Marks(0, 0));
}

TEST_F(CommConfig, ACyclicInterruptTaskAUserMakesCommunicatesAtItsSampleTime) {
  // R1 runs in a task made for it on OB35: that OB is CPU B's communication
  // OB, with the task's sample time as its interval.
  Y5TaskCreateRecord record;
  std::memset(&record, 0, sizeof record);
  std::strcpy(record.name, "CYC_35");
  record.obNumber = 35;
  record.priority = 1;
  record.sampleTime = 2000;
  TvObjectId cyclic = 0;
  ASSERT_EQ(read(tsk_Y5TaskCreate(b, &record, &cyclic, kOwn)).id, RES_OK);
  const std::uint64_t ids[1] = {receiver};
  const RunSeqObjectList list = {ids, 1};
  ASSERT_EQ(read(gl_RunSeqElemsMove(&list, taskB, cyclic, 0, kOwn)).id, RES_OK);
  ASSERT_EQ(connectIk(in, out).id, RES_OK);
  GenIkObInfoVector pairs;
  std::uint16_t count = 0;
  const tvtest::Word w = read(gen_Y5IKSendRcvOBInfoGet(a, &count, &pairs, kOwn));
  ASSERT_EQ(w.id, RES_OK) << std::hex << w.id << " at " << std::dec << w.location;
  ASSERT_EQ(count, 1);
  EXPECT_EQ(pairs.At(0).receiveOb, obOf(cyclic));
  EXPECT_EQ(pairs.At(0).receiveObNumber, 35);
  EXPECT_EQ(pairs.At(0).receiveInterval, 2000u);
}

TEST_F(CommConfig, AFailureWhileTheCommunicationIsWrittenFailsTheConnectionWhole) {
  // Every write of the store the connection makes, failed in turn: the call
  // fails and leaves the store as it was, until one succeeds whole with the
  // OB marks among what it wrote.
  const std::string before = quassel_ctl_Dump();
  int n = 1;
  for (;; ++n) {
    ASSERT_LT(n, 400) << "the connection never succeeded";
    quassel_ctl_FailCall("tms_ObjectWrite", n, RES_NO_MEMORY);
    const tvtest::Word w = connectIk(in, out);
    quassel_ctl_Reset();
    if (w.id == RES_OK) break;
    EXPECT_EQ(w.id, RES_NO_MEMORY) << "write " << n << " failed";
    if (quassel_ctl_Dump() != before) {
      ADD_FAILURE() << "write " << n << " failed and left a change";
      break;
    }
  }
  EXPECT_GT(n, 1);
  EXPECT_EQ(behaviourOf(a, obOf(fastA)).commOb, 1u);
}

TEST_F(CommConfig, ANewCpuOffersItsWholeCommunicationCapacity) {
  const std::uint64_t project = tvtest::makeProject(tvtest::uniqueName("P").c_str());
  const std::uint64_t c = tvtest::makeCpu(project, "AS_NEW", CF_Y5);
  std::int32_t percent = -1;
  ASSERT_EQ(read(gld_Y5IKCommunicationPercentGet(c, &percent, kOwn)).id, RES_OK);
  EXPECT_EQ(percent, 100);

  // Connected to a new CPU that kept its share: the count answers without
  // exceeding the capacity.
  const std::uint64_t d = tvtest::makeCpu(project, "AS_NEW2", CF_Y5);
  ASSERT_EQ(read(jix_ErrorRepair(c, kOwn)).id, RES_OK);
  ASSERT_EQ(read(jix_ErrorRepair(d, kOwn)).id, RES_OK);
  const std::uint64_t tc = tvtest::makeBlockType(c, "SEND_T", {}, {{"OUT", SRV_DT_INT}});
  const std::uint64_t td = tvtest::makeBlockType(d, "RECV_T", {{"IN", SRV_DT_INT}}, {});
  const std::uint64_t sc = tvtest::makeBlock(tvtest::makeChart(c, "CC"), tc, "S1");
  const std::uint64_t rd = tvtest::makeBlock(tvtest::makeChart(d, "CD"), td, "R1");
  TvObjectId taskC = 0, taskD = 0;
  ASSERT_EQ(read(gl_AsTaskIdGet(c, "TIMED_500MS", &taskC, kOwn)).id, RES_OK);
  ASSERT_EQ(read(gl_AsTaskIdGet(d, "TIMED_500MS", &taskD, kOwn)).id, RES_OK);
  attach(sc, taskC);
  attach(rd, taskD);
  ASSERT_EQ(connectIk(tvtest::paraOf(rd, "IN"), tvtest::paraOf(sc, "OUT")).id, RES_OK);
  std::int32_t configurations = 0, objects = 0, ends = 0, unpartnered = 0, load = 0, capacity = 0;
  const tvtest::Word w = read(
      gld_Y5IKConnectionsInformationGet(c, &configurations, &objects, &ends, &unpartnered, &load, &capacity, kOwn));
  EXPECT_EQ(w.id, RES_OK) << std::hex << w.id << " at " << std::dec << w.location;
  EXPECT_EQ(configurations, 1);
  EXPECT_GT(capacity, load);
}

}  // namespace
}  // namespace comm_config_test
