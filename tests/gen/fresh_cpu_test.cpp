// A CPU straight from gl_CpuCreate serves the generators: a Y5 program has its
// mapping object (the generation state) and a Q2 program its program map and
// task maps, so that every check, set and run works without a repair first.
#include <cstring>

#include <morrin.h>
#include <talvex/gen.h>
#include <talvex/gen_loading.h>
#include <talvex/gen_population.h>
#include <talvex/gen_q2.h>
#include <talvex/jix.h>
#include <talvex/talvex.h>
#include <talvex/typ.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/fixture.h"
#include "support/q2.h"
#include "support/tasks.h"

namespace fresh_cpu_test {
namespace {

using tvtest::read;

// Passed where a call stands by itself; a callback inside a run uses the transaction handed to it
// instead, as walkDbsInRun does.
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

// Adds no SetUp of its own: each test makes its plant itself, because the family differs and the
// CPU must be untouched when the first call reaches it.
class FreshCpu : public tvtest::Fixture {};

// The CPU a run's callback works on.
std::uint64_t g_runCpu = 0;

// The run's user argument carries the address of the caller's int counter, so that int must stay
// alive until the run returns.
std::int32_t okRun(std::uint16_t, intptr_t calls) {
  ++*reinterpret_cast<int*>(calls);
  return 0;
}

// Sets, reads back and then runs on one CPU per family. The order matters: the defaults are read
// before any setter, and the modes are switched on again before the runs.
TEST_F(FreshCpu, EveryY5GenerationStateCallWorksOnANewCpu) {
  for (int family : {CF_Y5, CF_Y5_B}) {
    SCOPED_TRACE(family);
    const tvtest::Plant plant = tvtest::makePlant(family);
    const std::uint64_t cpu = plant.cpu;
    // A new mapping record reads code-generation mode on, loading mode on
    // and no upload.
    std::int32_t out = -1;
    // The -1 put in beforehand is neither answer, so a check that returned OK without writing its
    // output would fail the comparison.
    auto w = read(gen_Y5CodeGenerationModeCheck(cpu, &out, kOwn));
    ASSERT_EQ(w.id, 0u) << std::hex << w.id << " at " << std::dec << w.location;
    EXPECT_EQ(out, 1);
    out = -1;
    ASSERT_EQ(read(gen_Y5LoadingModeCheck(cpu, &out, kOwn)).id, 0u);
    EXPECT_EQ(out, 1);
    out = -1;
    ASSERT_EQ(read(gen_Y5UploadCheck(cpu, &out, kOwn)).id, 0u);
    EXPECT_EQ(out, 0);
    ASSERT_EQ(read(gen_Y5CodeGenerationModeSet(cpu, 0, kOwn)).id, 0u);
    ASSERT_EQ(read(gen_Y5CodeGenerationModeCheck(cpu, &out, kOwn)).id, 0u);
    EXPECT_EQ(out, 0);
    // Back on before the runs, so that the 0 read after them comes from a run and not from the set
    // to 0 above.
    ASSERT_EQ(read(gen_Y5CodeGenerationModeSet(cpu, 1, kOwn)).id, 0u);
    ASSERT_EQ(read(gen_Y5LoadingModeSet(cpu, 0, kOwn)).id, 0u);
    ASSERT_EQ(read(gen_Y5LoadingModeCheck(cpu, &out, kOwn)).id, 0u);
    EXPECT_EQ(out, 0);
    w = read(gen_Y5GenDateSet(cpu, kOwn));
    EXPECT_EQ(w.id, 0u) << std::hex << w.id << " at " << std::dec << w.location;
    // Loading mode is 0 at this point, so the 1 read next shows that this typ_ setter and the gen_
    // check work on the same state.
    w = read(typ_Y5LoadingModeSet(cpu, 1, kOwn));
    EXPECT_EQ(w.id, 0u) << std::hex << w.id << " at " << std::dec << w.location;
    ASSERT_EQ(read(gen_Y5LoadingModeCheck(cpu, &out, kOwn)).id, 0u);
    EXPECT_EQ(out, 1);
    // The runs: the callback once each, and the state a full run leaves.
    int calls = 0;
    w = read(gen_Y5DoCodeGeneration(cpu, okRun, reinterpret_cast<intptr_t>(&calls), kOwn));
    EXPECT_EQ(w.id, 0u) << std::hex << w.id << " at " << std::dec << w.location;
    // Shares the counter with the full run above: one callback from each makes the 2 expected
    // below.
    w = read(gen_Y5DifferenceCompiler(cpu, okRun, reinterpret_cast<intptr_t>(&calls), kOwn));
    EXPECT_EQ(w.id, 0u) << std::hex << w.id << " at " << std::dec << w.location;
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(read(gen_Y5CodeGenerationModeCheck(cpu, &out, kOwn)).id, 0u);
    EXPECT_EQ(out, 0) << "a full run switches code-generation mode off";
    // Upload read 0 on the new record, so the 1 was left by the calls made since.
    ASSERT_EQ(read(gen_Y5UploadCheck(cpu, &out, kOwn)).id, 0u);
    EXPECT_EQ(out, 1);
  }
}

TEST_F(FreshCpu, TheProgramsMappingObjectsAreMadeOnceAndOnlyForTheirFamily) {
  struct Case {
    int family;
    std::uint16_t programMap;  // 0: none
    const char* task;
    std::uint16_t taskMap;  // a Y5 task is mapped onto its OB
  };
  // The CF_IEC row has no task name, so the loop must leave that case before it looks up a task.
  const Case cases[] = {{CF_Y5, OK_Y5_MAPPING_RESULTS, "CYCLE", OK_Y5_OB},
                        {CF_Y5_B, OK_Y5_MAPPING_RESULTS, "CYCLE", OK_Y5_OB},
                        {CF_Q2, OK_Q2_MAPPING_RESULTS, "TASK_SLOW", OK_Q2_TASK_MAP},
                        {CF_IEC, 0, nullptr, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.family);
    const tvtest::Plant plant = tvtest::makePlant(k.family);
    tvtest::Tx tx(TM_READ);
    std::uint64_t program = 0;
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), plant.cpu, &program)).id, 0u);
    // Nothing was written, so the abort loses nothing; the program's id stays in the local
    // variable.
    tx.abort();
    const std::uint64_t map = tvtest::mapOf(program);
    // A missing map has id 0 and is compared as kind 0, which lets the CF_IEC row state "no map"
    // with the same expectation.
    EXPECT_EQ(map ? tvtest::kindOf(map) : 0, k.programMap);
    if (k.family == CF_IEC) continue;
    // Made once: the repair finds it and adds nothing.
    ASSERT_EQ(read(jix_ErrorRepair(plant.cpu, kOwn)).id, 0u);
    // The id is compared, not just the kind: a repair that put a new map in place of the first
    // would show here.
    EXPECT_EQ(tvtest::mapOf(program), map);
    const std::uint64_t taskMap = tvtest::mapOf(tvtest::taskOfCpu(plant.cpu, k.task));
    EXPECT_EQ(taskMap ? tvtest::kindOf(taskMap) : 0, k.taskMap);
  }
}

TEST_F(FreshCpu, EveryQ2ProgramWriterWorksOnANewCpu) {
  const tvtest::Plant plant = tvtest::makePlant(CF_Q2);
  const std::uint64_t cpu = plant.cpu;
  const std::uint8_t date[6] = {1, 2, 3, 4, 5, 6};
  auto w = read(gen_Q2ProgGenDateSet(cpu, date, kOwn));
  ASSERT_EQ(w.id, 0u) << std::hex << w.id << " at " << std::dec << w.location;
  ASSERT_EQ(read(gen_Q2ProgDestPathSet(cpu, "C:\\out", kOwn)).id, 0u);
  Q2ConfigData config{};
  config.configWord = 7;
  std::strcpy(config.configText, "CFG");
  ASSERT_EQ(read(gen_Q2ProgConfigDataSet(cpu, &config, kOwn)).id, 0u);
  ASSERT_EQ(read(gen_Q2OptimizeRuntimeSet(cpu, 1, kOwn)).id, 0u);
  // Read back into a separate variable that starts at 0, so the 500 must come from the stored
  // value.
  const std::uint16_t range = 500;
  w = read(gen_Q2RangeOfNumbersSet(cpu, &range, kOwn));
  ASSERT_EQ(w.id, 0u) << std::hex << w.id << " at " << std::dec << w.location;
  std::uint16_t back = 0;
  ASSERT_EQ(read(gen_Q2RangeOfNumbersGet(cpu, &back, kOwn)).id, 0u);
  EXPECT_EQ(back, 500);
  OutQ2Prog prog{};
  ASSERT_EQ(read(gen_Q2ProgAttrGet(cpu, &prog, kOwn)).id, 0u);
  EXPECT_EQ(prog.optimizeRuntime, 1);

  // The tasks the CPU was made with: their ids and numbers are kept, and the
  // walk over the tasks reads each task's map.
  const std::uint64_t task = tvtest::taskOfCpu(cpu, "TASK_FAST");
  // Stops here if the task is not found, since the three setters below would otherwise fail for
  // want of a task.
  ASSERT_NE(task, 0u);
  const Q2BpId bp{3, 0x30003};
  w = read(gen_Q2TaskBpIdSet(task, &bp, kOwn));
  EXPECT_EQ(w.id, 0u) << std::hex << w.id << " at " << std::dec << w.location;
  EXPECT_EQ(read(gen_Q2TaskNoSet(task, 9, kOwn)).id, 0u);
  const Q2VarId var{4, 5, 6};
  EXPECT_EQ(read(gen_Q2VarIdSet(task, &var, kOwn)).id, 0u);
  int tasks = 0;
  // RES_LAST_TASK still delivers a task and is counted before the loop ends, while RES_NO_TASK
  // delivers none and ends it uncounted. Two tasks give 2 whether the walk answers OK, last or OK,
  // OK, none. Any other id ends the test, so a failing walk cannot loop on.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    OutQ2RunElement e{};
    w = read(gen_Q2TasksGet(mode, cpu, &e, kOwn));
    if (w.id == RES_NO_TASK) break;
    ASSERT_TRUE(w.id == 0u || w.id == RES_LAST_TASK) << std::hex << w.id << " at " << std::dec << w.location;
    ++tasks;
    if (w.id == RES_LAST_TASK) break;
  }
  EXPECT_EQ(tasks, 2);
  int calls = 0;
  w = read(gen_Q2DoCodeGeneration(cpu, okRun, reinterpret_cast<intptr_t>(&calls), kOwn));
  EXPECT_EQ(w.id, 0u) << std::hex << w.id << " at " << std::dec << w.location;
  EXPECT_EQ(calls, 1);
}

}  // namespace

namespace {

// A global because the DB callback has no user argument through which a counter could be passed.
int g_dbs = 0;
std::int32_t countDb(std::uint16_t, const OutY5DbInfo*) {
  ++g_dbs;
  return 0;
}
// Walks the DBs in the run's own transaction. The walk's result goes out through the pointer while
// the callback returns 0, so a failed walk is reported apart from the run. The count restarts
// here, so it covers this walk alone.
std::int32_t walkDbsInRun(std::uint16_t t, intptr_t result) {
  g_dbs = 0;
  *reinterpret_cast<std::uint64_t*>(result) = gen_Y5DbsTravers(static_cast<std::uint64_t>(g_runCpu), 1, 1, countDb, t);
  return 0;
}

TEST_F(FreshCpu, DbsAProgramDeclaresForItselfAreDescribedAndLeftOutOfTheDbWalk) {
  const tvtest::Plant plant = tvtest::makePlant(CF_Y5);
  Y5BlockRef first{};
  first.code = Y5_BLOCK_DB;
  first.number = 200;
  // Copied before the call, while the id is still 0; the call fills in the ids of both, which the
  // assertions below rely on.
  Y5BlockRef second = first;
  second.number = 201;
  auto w = read(gen_Y5DependenceOnLoadingSet(plant.cpu, &first, &second, kOwn));
  ASSERT_EQ(w.id, 0u) << std::hex << w.id << " at " << std::dec << w.location;
  ASSERT_NE(first.id, 0u);
  ASSERT_NE(second.id, 0u);
  for (Y5BlockRef* ref : {&first, &second}) {
    OutY5DbInfo info;
    // Filled with a non-zero pattern so that the zeros expected below must have been written by
    // the call.
    std::memset(&info, 0x5A, sizeof info);
    w = read(gen_Y5DbInfoGet(plant.cpu, ref, &info, kOwn));
    ASSERT_EQ(w.id, 0u) << std::hex << w.id << " at " << std::dec << w.location;
    EXPECT_EQ(info.dbKind, 0);
    EXPECT_EQ(info.dbNumber, ref->number);
    EXPECT_EQ(info.dbId, ref->id);
    EXPECT_EQ(info.configObjectId, 0u);
    EXPECT_EQ(info.ownerNumber, 0);
    EXPECT_EQ(info.ownerKind, 0);
  }
  // The DB walk, by itself and inside a full run, passes over them.
  g_dbs = 0;
  // Means something only because DBs 200 and 201 now exist: a walk that included them would count
  // 2.
  w = read(gen_Y5DbsTravers(plant.cpu, 1, 1, countDb, kOwn));
  EXPECT_EQ(w.id, 0u) << std::hex << w.id << " at " << std::dec << w.location;
  EXPECT_EQ(g_dbs, 0);
  // Must be set before the run starts, as the callback takes its CPU from here; its one argument
  // is used for the result.
  g_runCpu = plant.cpu;
  // Starts with all bits set, because a 0 left by a callback that never ran could pass for
  // success. The count of 0 below depends on this check in the same way.
  std::uint64_t inRun = ~0ull;
  w = read(gen_Y5DoCodeGeneration(plant.cpu, walkDbsInRun, reinterpret_cast<intptr_t>(&inRun), kOwn));
  EXPECT_EQ(w.id, 0u) << std::hex << w.id << " at " << std::dec << w.location;
  EXPECT_EQ(read(inRun).id, 0u) << std::hex << read(inRun).id << " at " << std::dec << read(inRun).location;
  EXPECT_EQ(g_dbs, 0);
}

}  // namespace
}  // namespace fresh_cpu_test
