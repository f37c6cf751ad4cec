// A client of the installed library that connects two Y5 CPUs as an
// engineering tool does and walks what the connection brings as the code
// generator and the communication tools walk it.
//
// The project holds the Y5 CPUs SENDER and RECEIVER. SENDER's block S1 (type
// SEND_T, chart CS) runs in its task TIMED_100MS, RECEIVER's block R1 (type
// RECV_T, chart CR) in its task TIMED_500MS. S1's outputs OUT (REAL) and OUT2
// (INT) feed R1's inputs IN1 and IN2 across the CPUs. The walks: the IK
// information of both CPUs, the master DB's configurations, the send header
// and blocks of SENDER, the receive header and blocks of RECEIVER, the
// partner CPU and the object of a DB, the OB behaviour, the open connections,
// the pairs of communication OBs and the consistency check; then S1 moves to
// TIMED_1S, and the connections are removed one after the other.
//
// Every check prints what it expected and what it got when it fails; the
// program answers 1 when any failed.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <talvex/talvex.h>

namespace {

const uint16_t kOwn = TV_OWN_TRANSACTION;
int g_failures = 0;

void fail(const std::string& what) {
  ++g_failures;
  std::fprintf(stderr, "installed comm program: %s\n", what.c_str());
}

std::string hex(uint64_t v) {
  char b[32];
  std::snprintf(b, sizeof b, "0x%llX", static_cast<unsigned long long>(v));
  return b;
}

bool ok(uint64_t r, const std::string& what) {
  if (rms_ErrorIdGet(r) == 0) return true;
  fail(what + ": error " + hex(rms_ErrorIdGet(r)) + " at location " + std::to_string(rms_ErrorLocationGet(r)));
  return false;
}

template <typename T>
void expectEq(const T& got, const T& want, const std::string& what) {
  if (!(got == want)) fail(what + ": expected " + std::to_string(want) + ", got " + std::to_string(got));
}

uint64_t makeCpu(uint64_t project, const char* name) {
  CpuCreateInfo info{CF_Y5, 0};
  TvObjectId cpu = 0;
  ok(gl_CpuCreate(project, 0, name, &info, &cpu, kOwn), std::string("gl_CpuCreate ") + name);
  ok(jix_ErrorRepair(cpu, kOwn), std::string("jix_ErrorRepair ") + name);
  ok(gl_Y5IKCommunicationPercentSet(cpu, 100, kOwn), std::string("gl_Y5IKCommunicationPercentSet ") + name);
  return cpu;
}

uint64_t makeChart(uint64_t cpu, const char* name) {
  ChartCreateInput in;
  std::memset(&in, 0, sizeof in);
  std::strcpy(in.name, name);
  in.kind = 1;
  TvObjectId chart = 0;
  ok(gl_ChartCreate(cpu, 0, &in, &chart, kOwn), std::string("gl_ChartCreate ") + name);
  return chart;
}

// A Y5 function-block type from an interface list: the header, then the
// parameters (kinds TEK_INPUT or TEK_OUTPUT, data types of the type lists).
struct Pin {
  const char* name;
  int32_t kind;
  int32_t dataType;
  const char* value;
};
uint64_t makeType(uint64_t cpu, const char* name, uint16_t number, const std::vector<Pin>& pins) {
  std::vector<TypeInterfaceEntry> list(pins.size() + 1);
  std::memset(static_cast<void*>(list.data()), 0, list.size() * sizeof(TypeInterfaceEntry));
  list[0].kind = TEK_HEADER;
  std::strncpy(list[0].name, name, 24);
  list[0].dataType = 1;
  list[0].u.header.resKind = 1;
  list[0].u.header.resNumber = number;
  list[0].u.header.flag465 = 1;
  for (size_t i = 0; i < pins.size(); ++i) {
    list[i + 1].kind = pins[i].kind;
    std::strncpy(list[i + 1].name, pins[i].name, 24);
    list[i + 1].dataType = pins[i].dataType;
    std::strcpy(list[i + 1].u.para.value, pins[i].value);
  }
  for (size_t i = 0; i + 1 < list.size(); ++i) list[i].next = &list[i + 1];
  OutFamily family;
  std::memset(&family, 0, sizeof family);
  TvObjectId type = 0;
  ok(typ_Y5BlockTypeCreate(cpu, family, list.data(), &type, kOwn), std::string("typ_Y5BlockTypeCreate ") + name);
  return type;
}

uint64_t makeBlock(uint64_t chart, uint64_t type, const char* name) {
  JixBlockCreateInput in;
  std::memset(&in, 0, sizeof in);
  std::strcpy(in.name, name);
  in.posX = 10;
  in.posY = 10;
  JixBlockCreateResult made;
  std::memset(&made, 0, sizeof made);
  ok(jix_BlockCreate(chart, type, &in, 0, 0, 0, 0, &made, kOwn), std::string("jix_BlockCreate ") + name);
  return made.block;
}

uint64_t para(uint64_t block, const char* name) {
  TvObjectId p = 0;
  ok(gl_ParaIdGet(block, name, &p, kOwn), std::string("gl_ParaIdGet ") + name);
  return p;
}

uint64_t task(uint64_t cpu, const char* name) {
  TvObjectId t = 0;
  ok(gl_AsTaskIdGet(cpu, name, &t, kOwn), std::string("gl_AsTaskIdGet ") + name);
  return t;
}

void attach(uint64_t block, uint64_t container) {
  const uint64_t ids[1] = {block};
  const RunSeqObjectList list = {ids, 1};
  ok(gl_RunSeqElemsAttach(&list, container, 0, kOwn), "gl_RunSeqElemsAttach");
}

// The IK information of a CPU: per configuration the sending and receiving
// ends of each OB slot.
struct Info {
  uint16_t records = 0, ends = 0;
  std::vector<IkTaskConnectionInfo> list;
};
Info infoOf(uint64_t cpu, const std::string& of) {
  Info i;
  GlIkTaskConnectionVector v;
  uint16_t index = 0;
  int32_t capacity = 0, load = 0, complete = 0;
  ok(gld_Y5IKTaskConnectionsInformationGet(cpu, &i.records, &i.ends, &capacity, &load, &complete, &index, &v, kOwn),
     "gld_Y5IKTaskConnectionsInformationGet" + of);
  for (int32_t k = 0; k < v.Size(); ++k) i.list.push_back(v.At(k));
  return i;
}
int endsIn(const Info& i, int slot, bool sending) {
  if (i.list.empty() || slot < 0 || slot > 8) return -1;
  return sending ? i.list[0].tasks[slot].sendingEnds : i.list[0].tasks[slot].receivingEnds;
}
// The slot of a task's OB in the IK information: the entry named after it.
int slotOf(const Info& i, bool sending) {
  if (i.list.empty()) return -1;
  for (int s = 0; s < 9; ++s)
    if ((sending ? i.list[0].tasks[s].sendingEnds : i.list[0].tasks[s].receivingEnds) != 0) return s;
  return -1;
}

struct Master {
  uint16_t number = 0;
  uint64_t id = 0;
  std::vector<OutY5IkMasterDbBlock> blocks;
  std::vector<OutY5IkMasterDbBlockIds> ids;
};
Master masterOf(uint64_t cpu, const std::string& of) {
  Master m;
  ok(gl_Y5MasterDbGet(cpu, &m.number, &m.id, kOwn), "gl_Y5MasterDbGet" + of);
  if (!m.id) return m;
  for (int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    OutY5IkMasterDbBlock b;
    OutY5IkMasterDbBlockIds ids;
    std::memset(&b, 0, sizeof b);
    std::memset(&ids, 0, sizeof ids);
    const uint64_t r = gen_Y5IkMasterDbBlocksGet(m.id, mode, &b, &ids, kOwn);
    if (rms_ErrorIdGet(r) == 35) break;
    if (rms_ErrorIdGet(r) != 0 && rms_ErrorIdGet(r) != 165) {
      ok(r, "gen_Y5IkMasterDbBlocksGet" + of);
      break;
    }
    m.blocks.push_back(b);
    m.ids.push_back(ids);
    if (rms_ErrorIdGet(r) == 165) break;
  }
  return m;
}

bool connect(uint64_t sink, uint64_t source, const std::string& what) {
  InParaConnect request;
  std::memset(&request, 0, sizeof request);
  request.kind = 11;  // an output of one Y5 CPU to an input of another
  TvObjectId made = 0;
  return ok(jix_ParaConnectSet(sink, source, &request, nullptr, &made, kOwn), "jix_ParaConnectSet " + what);
}

}  // namespace

int main() {
  if (!ok(gl_TaskConnect(""), "gl_TaskConnect")) return 1;
  TvObjectId project = 0;
  ok(gl_ProjectCreate(0, "COMM", 0, kOwn), "gl_ProjectCreate");
  ok(gl_ProjectIdGet("COMM", project, kOwn), "gl_ProjectIdGet");
  const uint64_t sender = makeCpu(project, "SENDER"), receiver = makeCpu(project, "RECEIVER");
  const uint64_t sendType = makeType(sender, "SEND_T", 100,
                                     {{"OUT", TEK_OUTPUT, EDT_REAL, "0.0"}, {"OUT2", TEK_OUTPUT, EDT_INT, "0"}});
  const uint64_t recvType = makeType(receiver, "RECV_T", 101,
                                     {{"IN1", TEK_INPUT, EDT_REAL, "0.0"}, {"IN2", TEK_INPUT, EDT_INT, "0"}});
  const uint64_t s1 = makeBlock(makeChart(sender, "CS"), sendType, "S1");
  const uint64_t r1 = makeBlock(makeChart(receiver, "CR"), recvType, "R1");
  const uint64_t fast = task(sender, "TIMED_100MS"), slow = task(sender, "TIMED_1S");
  attach(s1, fast);
  attach(r1, task(receiver, "TIMED_500MS"));
  const uint64_t out = para(s1, "OUT"), out2 = para(s1, "OUT2"), in1 = para(r1, "IN1"), in2 = para(r1, "IN2");
  if (!connect(in1, out, "S1.OUT to R1.IN1") || !connect(in2, out2, "S1.OUT2 to R1.IN2")) return 1;

  // The IK information: one configuration per CPU, the two ends in the slot
  // of the OB that runs each block.
  const Info sent = infoOf(sender, " of SENDER"), received = infoOf(receiver, " of RECEIVER");
  expectEq<int>(sent.records, 1, "IK configurations of SENDER");
  expectEq<int>(received.records, 1, "IK configurations of RECEIVER");
  expectEq<int>(sent.ends, 2, "IK connection ends of SENDER");
  const int sendSlot = slotOf(sent, true), receiveSlot = slotOf(received, false);
  expectEq(endsIn(sent, sendSlot, true), 2, "sending ends of S1's task");
  expectEq(endsIn(received, receiveSlot, false), 2, "receiving ends of R1's task");
  if (!sent.list.empty() && sent.list[0].partnerPath[0] == 0) fail("SENDER's configuration names no partner");

  // The master DBs: one configuration each, with a common connection number.
  const Master ms = masterOf(sender, " of SENDER"), mr = masterOf(receiver, " of RECEIVER");
  expectEq<size_t>(ms.blocks.size(), 1, "configurations in SENDER's master DB");
  expectEq<size_t>(mr.blocks.size(), 1, "configurations in RECEIVER's master DB");
  if (ms.blocks.empty() || mr.blocks.empty()) return 1;
  expectEq<int>(ms.blocks[0].value6, mr.blocks[0].value6, "connection number of the two configurations");
  const uint64_t sendDb = ms.ids[0].ids[1], receiveDb = mr.ids[0].ids[0];

  // SENDER's send DB: header, blocks (REAL then INT), partner CPU, object.
  OutY5IkDbHeader header;
  OutY5IkDbHeaderIds headerIds;
  std::memset(&header, 0, sizeof header);
  std::memset(&headerIds, 0, sizeof headerIds);
  ok(gen_Y5IkSendDbHeaderGet(sendDb, &header, &headerIds, kOwn), "gen_Y5IkSendDbHeaderGet");
  if (sendSlot >= 0) {
    expectEq<int>(header.first[sendSlot], 0, "first byte of S1's task in the send DB");
    expectEq<int>(header.second[sendSlot], 6, "bytes of S1's task in the send DB (REAL, INT)");
  }
  uint64_t partner = 0;
  ok(gen_Y5IkPartnerCpuIdGet(sendDb, &partner, kOwn), "gen_Y5IkPartnerCpuIdGet");
  expectEq<uint64_t>(partner, receiver, "partner CPU of the send DB");
  uint64_t object = 0;
  uint32_t direction = 0;
  ok(gen_Y5SendOrRecvObjectIdGet(sendDb, &object, &direction, kOwn), "gen_Y5SendOrRecvObjectIdGet");
  expectEq<uint32_t>(direction, 5, "direction of the send DB");
  OutY5IkAlarmIdbParas alarm;
  std::memset(&alarm, 0, sizeof alarm);
  ok(gen_Y5IkAlarmIDBParasGet(sendDb, &alarm, kOwn), "gen_Y5IkAlarmIDBParasGet");
  expectEq<uint32_t>(alarm.masterDb, ms.number, "master DB of the send DB");

  // RECEIVER's receive DB: header and blocks in the order of the ends.
  std::memset(&header, 0, sizeof header);
  ok(gen_Y5IkRcvDbHeaderGet(receiveDb, &header, &headerIds, kOwn), "gen_Y5IkRcvDbHeaderGet");
  GenIkRcvBlockVector blocks;
  uint16_t count = 0;
  const uint64_t rr = gen_Y5IkRcvDbBlocksGet(receiveDb, MODE_FIRST, &count, &blocks, kOwn);
  expectEq<uint32_t>(rms_ErrorIdGet(rr), 165, "gen_Y5IkRcvDbBlocksGet: one receiving object, the last");
  expectEq<int>(count, 2, "receive blocks");
  if (count == 2) {
    expectEq<int>(blocks.At(0).length, 4, "length of the REAL");
    expectEq<int>(blocks.At(1).length, 2, "length of the INT");
    expectEq<int>(blocks.At(1).value8, 4, "byte offset of the INT");
    expectEq<int>(blocks.At(0).obNumber, receiveSlot + 30, "OB of R1's task");
  }

  // The checks and facts around a generation.
  GenIkParaIdVector paras;
  uint16_t bad = 0, second = 0;
  ok(gen_Y5IkConsistencyCheck(sender, &bad, &paras, &second, 0, kOwn), "gen_Y5IkConsistencyCheck");
  expectEq<int>(bad, 0, "parameters that cannot be connected");
  ok(gen_Y5IkConsistencySet(sender, kOwn), "gen_Y5IkConsistencySet");
  GenIkOpenConnectionVector open;
  ok(gen_Y5OpenIkConnectionsGet(receiver, &count, &open, kOwn), "gen_Y5OpenIkConnectionsGet");
  expectEq<int>(count, 0, "open connections of RECEIVER");
  GenIkObInfoVector pairs;
  ok(gen_Y5IKSendRcvOBInfoGet(receiver, &count, &pairs, kOwn), "gen_Y5IKSendRcvOBInfoGet");
  expectEq<int>(count, 1, "directions of RECEIVER's configuration");
  ok(gen_Y5ObsIKBehaviorDetermine(sender, kOwn), "gen_Y5ObsIKBehaviorDetermine");
  OutY5IkMasterDbHeader masterHeader;
  ok(gen_Y5IkMasterDbHeaderGet(ms.id, &masterHeader, kOwn), "gen_Y5IkMasterDbHeaderGet");

  // S1 runs in another task: its ends follow it, RECEIVER stays.
  const uint64_t s1List[1] = {s1};
  const RunSeqObjectList list = {s1List, 1};
  ok(gl_RunSeqElemsMove(&list, fast, slow, 0, kOwn), "gl_RunSeqElemsMove S1 to TIMED_1S");
  const Info moved = infoOf(sender, " of SENDER after the move");
  expectEq(endsIn(moved, sendSlot, true), 0, "sending ends left in the old task");
  expectEq<int>(moved.ends, 2, "IK connection ends of SENDER after the move");
  expectEq(endsIn(infoOf(receiver, " of RECEIVER"), receiveSlot, false), 2, "receiving ends after the move");

  // The connections removed: the first leaves the pair, the last takes it.
  const InConnectOp op{0, 1};
  ok(jix_ParaConnectDelete(in1, 0, &op, kOwn), "jix_ParaConnectDelete R1.IN1");
  expectEq<int>(infoOf(sender, " of SENDER").ends, 1, "IK connection ends after one removal");
  ok(jix_ParaConnectDelete(in2, 0, &op, kOwn), "jix_ParaConnectDelete R1.IN2");
  for (uint64_t cpu : {sender, receiver}) {
    const std::string of = cpu == sender ? " of SENDER" : " of RECEIVER";
    expectEq<int>(infoOf(cpu, of).records, 0, "IK configurations after the last removal" + of);
    expectEq<uint64_t>(masterOf(cpu, of).id, 0, "master DB after the last removal" + of);
  }
  gl_TaskDisconnect();
  if (g_failures) return 1;
  std::printf("installed comm program: ok\n");
  return 0;
}
