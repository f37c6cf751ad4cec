// The whole run-sequence walk over a program built as an engineer builds it:
// a CPU with its tasks, runtime groups made in the tasks, SFC charts running
// in a task and in a group, a group nested in a group. Before anything is
// compiled the groups and SFC charts are called by their symbols; the walk
// delivers each of them, in order, inside a run's callback too, and the count
// equals the callbacks. A project folder written with such a program opens
// again and walks alike.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <morrin.h>
#include <morrin/client/selection.h>
#include <morrin/runtime/tasks.h>
#include <morrin/generation/y5_walks.h>
#include <talvex/gen.h>
#include <talvex/gen_population.h>
#include <talvex/gl_runseq.h>
#include <talvex/talvex.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"
#include "support/runseq.h"
#include "support/tasks.h"
#include "support/y5.h"

namespace runseq_program_test {
namespace {

using tvtest::read;
using Ids = std::vector<std::uint64_t>;
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

std::vector<OutRunSeqElement> g_seen;

std::int32_t collect(std::uint16_t, const OutRunSeqElement* object) {
  g_seen.push_back(*object);
  return 0;
}

Ids idsSeen() {
  Ids out;
  for (const OutRunSeqElement& o : g_seen) out.push_back(o.objectId);
  return out;
}

// The CPU a run's callback walks, and the walk's answer inside the run.
std::uint64_t g_runCpu = 0;
std::uint64_t g_walkInRun = 0;

std::int32_t walkInRun(std::uint16_t t, intptr_t) {
  g_walkInRun = gen_Y5ObjectsTravers(g_runCpu, 1, collect, t);
  return 0;
}

// CYCLE { G1 { S2, G3 { B } }, S1 }, TIMED_100MS { G2 }; the other tasks of a
// new Y5 CPU run nothing.
struct Program {
  std::uint64_t cpu = 0, cycle = 0, timed = 0;
  std::uint64_t g1 = 0, g2 = 0, g3 = 0, s1 = 0, s2 = 0, b = 0;
  Ids tasks;
};

std::uint64_t groupIn(std::uint64_t task, std::uint64_t position, const char* name) {
  GroupAttributes a{};
  std::strncpy(a.name, name, sizeof a.name - 1);
  TvObjectId group = 0;
  std::uint16_t attribute = 0;
  tvtest::Word w = read(gl_GroupCreate(task, position, &a, &group, &attribute, kOwn));
  EXPECT_EQ(w.id, 0u) << name << " at " << w.location;
  return group;
}

void attach(std::uint64_t object, std::uint64_t container, std::uint64_t position) {
  RunSeqObjectList list{&object, 1};
  tvtest::Word w = read(gl_RunSeqElemsAttach(&list, container, position, kOwn));
  EXPECT_EQ(w.id, 0u) << "attach " << object << " at " << w.location;
}

Program buildProgram() {
  Program p;
  const tvtest::Plant plant = tvtest::makePlant(CF_Y5);
  p.cpu = plant.cpu;
  for (const char* n : {"CYCLE", "TIMED_100MS", "TIMED_500MS", "TIMED_1S", "STARTUP"})
    p.tasks.push_back(tvtest::taskOfCpu(p.cpu, n));
  p.cycle = p.tasks[0];
  p.timed = p.tasks[1];
  p.g1 = groupIn(p.cycle, 0, "G1");
  p.g2 = groupIn(p.timed, 0, "G2");
  p.s1 = tvtest::makeChart(p.cpu, "S1", 0, 2);
  p.s2 = tvtest::makeChart(p.cpu, "S2", 0, 2);
  attach(p.s1, p.cycle, p.g1);
  attach(p.s2, p.g1, 0);
  // No export puts a group into a group: the nested group is made as the
  // server keeps it, after S2 inside G1.
  {
    tvtest::Tx tx;
    std::uint8_t record[SRV_PROC_GROUP_CREATE_SIZE] = {};
    std::strcpy(reinterpret_cast<char*>(record + SRV_PGC_NAME), "G3");
    const std::uint16_t one = 1;
    std::memcpy(record + SRV_PGC_REDUCTION, &one, 2);
    EXPECT_EQ(read(srv_ProcGroupCreate(tx.h(), p.g1, record, &p.g3)).id, 0u);
    std::uint64_t position = 0;
    EXPECT_EQ(read(srv_ReplicationIdGet(tx.h(), p.s2, &position)).id, 0u);
    EXPECT_EQ(read(srv_ObjectProcSeqElemIdConvert(tx.h(), p.g1, &position)).id, 0u);
    EXPECT_EQ(read(srv_ObjectAsTaskAssign(tx.h(), p.g3, p.cycle, position, 0)).id, 0u);
    tx.commit();
  }
  const std::uint64_t type = tvtest::makeBlockType(p.cpu, tvtest::uniqueName("T").c_str(), {{"IN"}}, {{"OUT"}});
  const std::uint64_t chart = tvtest::makeChart(p.cpu, "J");
  p.b = tvtest::makeBlock(chart, type, "B");
  tvtest::runBlock(p.g3, p.b);  // the list editors take no nested group either
  return p;
}

// The objects in walk order: each group's content before the group, each
// task's content before the task.
Ids expectedOrder(const Program& p) {
  Ids ids{p.s2, p.b, p.g3, p.g1, p.s1, p.cycle, p.g2, p.timed};
  ids.insert(ids.end(), p.tasks.begin() + 2, p.tasks.end());
  return ids;
}

class RunSeqProgram : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    ASSERT_EQ(gl_ErrorIdGet(gl_TaskConnect(nullptr)), 0);
    g_seen.clear();
  }
  void TearDown() override {
    EXPECT_EQ(gl_ErrorIdGet(gl_TaskDisconnect()), 0);
    Fixture::TearDown();
  }

  // Checks the records of one full walk against the program.
  void checkRecords(const Program& p) {
    ASSERT_EQ(idsSeen(), expectedOrder(p));
    const OutRunSeqElement& s2 = g_seen[0];
    EXPECT_EQ(s2.objectClass, GEN_RUNSEQ_SFC_CHART);
    EXPECT_EQ(s2.level, 0) << "an SFC chart in a group";
    EXPECT_EQ(s2.containerId, p.cycle);
    EXPECT_STREQ(s2.name, "S2");
    EXPECT_EQ(s2.part.sfc.resource.head, 0);
    EXPECT_EQ(s2.part.sfc.resource.form, 0) << "called by its symbol";

    const OutRunSeqElement& b = g_seen[1];
    EXPECT_EQ(b.objectClass, GEN_RUNSEQ_BLOCK);
    EXPECT_EQ(b.level, 0);
    EXPECT_EQ(b.containerId, p.g1) << "the run-sequence parent of the block's group";
    EXPECT_STREQ(b.name, "J.B");

    for (std::size_t at : {2u, 3u, 6u}) {
      const OutRunSeqElement& g = g_seen[at];
      SCOPED_TRACE(at);
      EXPECT_EQ(g.objectClass, GEN_RUNSEQ_GROUP);
      EXPECT_EQ(g.level, 1);
      EXPECT_EQ(g.part.group.flag, 1);
      EXPECT_EQ(g.part.group.resource.head, 0);
      EXPECT_EQ(g.part.group.resource.form, 0);
      EXPECT_EQ(g.part.group.resource.dataType, 0);
    }
    EXPECT_STREQ(g_seen[2].name, "G3");
    EXPECT_EQ(g_seen[2].containerId, p.g1) << "a nested group: the group above it";
    EXPECT_STREQ(g_seen[3].name, "G1");
    EXPECT_EQ(g_seen[3].containerId, p.cycle);
    EXPECT_STREQ(g_seen[6].name, "G2");
    EXPECT_EQ(g_seen[6].containerId, p.timed);
    // The symbol's first bytes stand where the area keeps the record's
    // 16-bit values at 272 and 274.
    EXPECT_EQ(std::memcmp(&g_seen[3].part.group.resource.value272, "G1", 2), 0);

    const OutRunSeqElement& s1 = g_seen[4];
    EXPECT_EQ(s1.objectClass, GEN_RUNSEQ_SFC_CHART);
    EXPECT_EQ(s1.level, 1);
    EXPECT_EQ(s1.containerId, p.cycle);
    EXPECT_STREQ(s1.name, "S1");
    EXPECT_EQ(s1.part.sfc.resource.form, 0);

    for (std::size_t at : {5u, 7u}) {
      EXPECT_EQ(g_seen[at].objectClass, GEN_RUNSEQ_TASK);
      EXPECT_EQ(g_seen[at].level, 2);
      EXPECT_EQ(g_seen[at].part.task.resource.form, 2) << "a task runs in its OB";
    }
  }
};

TEST_F(RunSeqProgram, EveryGroupAndSfcChartIsDeliveredInOrderAndCounted) {
  const Program p = buildProgram();
  ASSERT_EQ(tvtest::runOrder(p.g1), (Ids{p.s2, p.g3})) << "the program as built";

  tvtest::Word w = read(gen_Y5ObjectsTravers(p.cpu, 1, collect, kOwn));
  ASSERT_EQ(w.id, RES_OK) << std::hex << w.id << std::dec << " at " << w.location;
  checkRecords(p);
  std::int32_t count = 0;
  ASSERT_EQ(read(gen_Y5ObjectsCount(p.cpu, 1, &count, kOwn)).id, RES_OK);
  EXPECT_EQ(count, static_cast<std::int32_t>(g_seen.size()));

  // The configuration-object reader builds the same record for a group and an
  // SFC chart.
  OutRunSeqElement record{};
  w = read(gen_Y5MappingObjectsOfConfigObjectGet(p.cycle, p.g1, &record, kOwn));
  ASSERT_EQ(w.id, RES_OK) << std::hex << w.id << std::dec << " at " << w.location;
  EXPECT_EQ(record.objectClass, GEN_RUNSEQ_GROUP);
  EXPECT_EQ(record.part.group.resource.form, 0);
  EXPECT_EQ(record.part.group.flag, 0);
  record = OutRunSeqElement{};
  w = read(gen_Y5MappingObjectsOfConfigObjectGet(p.cycle, p.s1, &record, kOwn));
  ASSERT_EQ(w.id, RES_OK) << std::hex << w.id << std::dec << " at " << w.location;
  EXPECT_EQ(record.objectId, p.s1);
  EXPECT_EQ(record.objectClass, GEN_RUNSEQ_SFC_CHART);
  EXPECT_EQ(record.level, 1);

  // Inside a run's callback, with the run's transaction.
  g_seen.clear();
  g_runCpu = p.cpu;
  g_walkInRun = ~0ull;
  w = read(gen_Y5DoCodeGeneration(p.cpu, walkInRun, 0, kOwn));
  ASSERT_EQ(w.id, RES_OK) << std::hex << w.id << std::dec << " at " << w.location;
  ASSERT_EQ(read(g_walkInRun).id, RES_OK) << std::hex << g_walkInRun;
  checkRecords(p);
}

// A group or SFC chart that runs nowhere has no resource of its own; one that
// has a compiled block is called by it.
TEST_F(RunSeqProgram, OnlyWhatRunsIsCalledByItsSymbol) {
  const Program p = buildProgram();
  std::uint64_t body = 0, spare = 0;
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), p.s1, &body)).id, 0u);
    std::uint8_t record[SRV_PROC_GROUP_CREATE_SIZE] = {};
    std::strcpy(reinterpret_cast<char*>(record + SRV_PGC_NAME), "SPARE");
    const std::uint16_t one = 1;
    std::memcpy(record + SRV_PGC_REDUCTION, &one, 2);
    ASSERT_EQ(read(srv_ProcGroupCreate(tx.h(), p.cycle, record, &spare)).id, 0u);
    tx.commit();
  }
  const std::uint64_t idle = tvtest::makeChart(p.cpu, "IDLE", 0, 2);
  std::uint64_t idleBody = 0;
  tvtest::Tx tx(TM_READ);
  ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), idle, &idleBody)).id, 0u);
  std::uint8_t r[SRV_Y5_RESOURCE_SIZE];
  EXPECT_EQ(read(srv_Y5ResourceGet(tx.h(), spare, r, 1)).id, SRV_NO_Y5_RESOURCE) << "a group in no run sequence";
  EXPECT_EQ(read(srv_Y5ResourceGet(tx.h(), idleBody, r, 1)).id, SRV_NO_Y5_RESOURCE) << "an SFC chart in no task";
  ASSERT_EQ(read(srv_Y5ResourceGet(tx.h(), body, r, 1)).id, 0u);
  std::int32_t form = -1;
  std::memcpy(&form, r + 264, 4);
  EXPECT_EQ(form, 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(r + 272), "S1");
  ASSERT_EQ(read(srv_Y5ResourceGet(tx.h(), p.g1, r, 0)).id, 0u);
  EXPECT_EQ(r[272], 0) << "no texts asked for";
  tx.abort();
  // Compiled: the SFC chart's block.
  tvtest::Tx program(TM_READ);
  std::uint64_t prog = 0;
  ASSERT_EQ(read(srv_ReplicationIdGet(program.h(), p.cpu, &prog)).id, 0u);
  program.abort();
  tvtest::makeY5Block(prog, OK_Y5_SFC, 7, body);
  g_seen.clear();
  ASSERT_EQ(read(gen_Y5ObjectsTravers(p.cpu, 1, collect, kOwn)).id, RES_OK);
  ASSERT_GE(g_seen.size(), 5u);
  EXPECT_EQ(g_seen[4].objectId, p.s1);
  EXPECT_EQ(g_seen[4].part.sfc.resource.form, 2);
  EXPECT_EQ(g_seen[4].part.sfc.resource.value272, 7);
}

// A project folder written with groups and SFC charts in its tasks opens
// again, and the walk delivers the same program.
TEST(RunSeqProgramFolder, AWrittenProjectOpensAndWalksAlike) {
  quassel_ctl_Reset();
  morrin_ctl_Reset();
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("talvex-runseq-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  ASSERT_EQ(gl_ErrorIdGet(gl_TaskConnect(folder.c_str())), 0);
  const Program p = buildProgram();
  ASSERT_EQ(gl_ErrorIdGet(gl_TaskDisconnect()), 0);

  ASSERT_EQ(gl_ErrorIdGet(gl_TaskConnect(folder.c_str())), 0);
  g_seen.clear();
  tvtest::Word w = read(gen_Y5ObjectsTravers(p.cpu, 1, collect, kOwn));
  EXPECT_EQ(w.id, RES_OK) << std::hex << w.id << std::dec << " at " << w.location;
  EXPECT_EQ(idsSeen(), expectedOrder(p));
  std::int32_t count = 0;
  EXPECT_EQ(read(gen_Y5ObjectsCount(p.cpu, 1, &count, kOwn)).id, RES_OK);
  EXPECT_EQ(count, static_cast<std::int32_t>(g_seen.size()));
  EXPECT_EQ(gl_ErrorIdGet(gl_TaskDisconnect()), 0);
  fs::remove_all(folder);
  quassel_ctl_Reset();
  morrin_ctl_Reset();
}

}  // namespace
}  // namespace runseq_program_test
