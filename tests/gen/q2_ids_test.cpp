// The ids the Q2 generator assigns: where they are stored, how the mapping
// results report them, the breakpoint key index under the program, the
// target of a breakpoint id in a task or runtime group, and the refusals that
// leave everything as it was.
#include <cstring>
#include <string>

#include <talvex/gen_q2.h>
#include <talvex/talvex.h>

#include <morrin/q2/q2_program.h>
#include <morrin/runtime/runseq.h>

#include "quassel/control.h"
#include "records/q2_block_map.h"
#include "records/q2_task_map.h"
#include "records/q2_var_map.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/q2.h"
#include "support/tasks.h"

namespace q2_ids_test {
namespace {

using tvtest::read;
using tvtest::storedAt;
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;
namespace tm = talvex::rec::q2_task_map;
namespace bm = talvex::rec::q2_block_map;
namespace vm = talvex::rec::q2_var_map;

class Q2Ids : public tvtest::Q2Program {
 protected:
  // The object a breakpoint id's key leads to under the program; 0 (and
  // the store's answer) when there is none.
  std::uint64_t keyed(const Q2BpId& id, std::uint32_t* answer = nullptr) {
    char key[8] = {};
    std::memcpy(key + 2, &id.part16, 2);
    std::memcpy(key + 4, &id.part32, 4);
    tvtest::Tx tx(TM_READ);
    std::uint64_t found = 0;
    const std::uint32_t e = read(tms_KeyFind(tx.h(), program, KK_Q2_BP_ID, key, nullptr, &found)).id;
    if (answer) *answer = e;
    return e ? 0 : found;
  }
  // A field of the mapping results of an object.
  template <typename T>
  T mappingAt(std::uint64_t object, std::size_t offset) {
    tvtest::Tx tx(TM_READ);
    std::uint8_t m[SRV_MAPPING_RESULTS_SIZE] = {};
    EXPECT_EQ(read(srv_MappingResultsGet(tx.h(), object, m, 0)).id, 0u);
    T v{};
    std::memcpy(&v, m + offset, sizeof v);
    return v;
  }
};

TEST_F(Q2Ids, ATasksBreakpointIdMovesItsKey) {
  const Q2BpId a{0x0A0A, 0x11223344}, b{0x0B0B, -5};
  const std::uint64_t map = tvtest::mapOf(task);
  ASSERT_EQ(read(gen_Q2TaskBpIdSet(task, &a, kOwn)).id, 0u);
  EXPECT_EQ(keyed(a), map);
  ASSERT_EQ(read(gen_Q2TaskBpIdSet(task, &b, kOwn)).id, 0u);
  EXPECT_EQ(keyed(b), map);
  std::uint32_t answer = 0;
  EXPECT_EQ(keyed(a, &answer), 0u);
  EXPECT_EQ(answer, TMS_KEY_NOT_FOUND) << "the key of the id held before is gone";
  EXPECT_EQ(storedAt<std::uint16_t>(map, tm::bpPart16.off), 0x0B0B);
  EXPECT_EQ(storedAt<std::int32_t>(map, tm::bpPart32.off), -5);
  EXPECT_EQ(mappingAt<std::uint16_t>(task, SRV_Q2_MAPPING_TASK_BP16), 0x0B0B);
  EXPECT_EQ(mappingAt<std::int32_t>(task, SRV_Q2_MAPPING_TASK_BP32), -5);
  // The same id again: its key is made anew.
  ASSERT_EQ(read(gen_Q2TaskBpIdSet(task, &b, kOwn)).id, 0u);
  EXPECT_EQ(keyed(b), map);
  // An id that led to another map leads to this one once set here.
  ASSERT_EQ(read(gen_Q2TaskBpIdSet(slowTask, &a, kOwn)).id, 0u);
  ASSERT_EQ(read(gen_Q2BpIdSet(task, 0, &a, kOwn)).id, 0u);
  EXPECT_EQ(keyed(a), map);
}

TEST_F(Q2Ids, BreakpointIdsOfRunSequenceElements) {
  // A block in a runtime group, named with the group or with its task.
  const Q2BpId x{1, 100}, y{2, 200};
  ASSERT_EQ(read(gen_Q2BpIdSet(b1, group, &x, kOwn)).id, 0u);
  EXPECT_EQ(keyed(x), tvtest::mapOf(e1));
  ASSERT_EQ(read(gen_Q2BpIdSet(b1, task, &y, kOwn)).id, 0u);
  EXPECT_EQ(keyed(y), tvtest::mapOf(e1));
  EXPECT_EQ(keyed(x), 0u);
  EXPECT_EQ(mappingAt<std::uint16_t>(e1, SRV_Q2_MAPPING_ELEMENT_BP16), 2);
  EXPECT_EQ(mappingAt<std::int32_t>(e1, SRV_Q2_MAPPING_ELEMENT_BP32), 200);
  // Both ids of an element, the same id twice: both fields hold it.
  const Q2BpId z{3, 300};
  ASSERT_EQ(read(gen_Q2BlockBpIdSet(b3, task, &z, &z, kOwn)).id, 0u);
  const std::uint64_t map = tvtest::mapOf(e3);
  EXPECT_EQ(storedAt<std::uint16_t>(map, bm::bp1Part16.off), 3);
  EXPECT_EQ(storedAt<std::int32_t>(map, bm::bp1Part32.off), 300);
  EXPECT_EQ(storedAt<std::uint16_t>(map, bm::bp2Part16.off), 3);
  EXPECT_EQ(storedAt<std::int32_t>(map, bm::bp2Part32.off), 300);
  EXPECT_EQ(keyed(z), map);
  // Two different ids: both lead to the element's map.
  const Q2BpId u{4, 400}, v{5, 500};
  ASSERT_EQ(read(gen_Q2BlockBpIdSet(b3, task, &u, &v, kOwn)).id, 0u);
  EXPECT_EQ(keyed(u), map);
  EXPECT_EQ(keyed(v), map);
  EXPECT_EQ(keyed(z), 0u);
}

TEST_F(Q2Ids, TargetsThatAreRefused) {
  const std::uint64_t sfc = tvtest::makeChart(plant.cpu, "Q2S", 0, 2);
  tvtest::runSfc(task, sfc);
  std::uint64_t body = 0;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), sfc, &body)).id, 0u);
  }
  const std::uint64_t orphanGroup = object(OK_PROC_GROUP, 480, program);
  struct Case {
    const char* what;
    std::uint64_t object, context;
    std::uint32_t code;
    std::uint16_t location;
  };
  const Q2BpId id{9, 9};
  const Case cases[] = {
      {"block with a group without task", b1, orphanGroup, RES_INVALID_VALUE, 2},
      {"block with a chart as context", b1, chart, RES_NOT_TASK_ANCHOR, 5},
      {"SFC chart with a group", body, group, RES_NOT_TASK_ANCHOR, 7},
      {"parameter", b1In, task, RES_WRONG_KIND, 8},
      // The server's answer that the block does not run in that task.
      {"block not in the task", b1, slowTask, SRV_RUN_ELEM_NOT_IN_CONTAINER, 4},
  };
  const std::string dump = quassel_ctl_Dump();
  for (const Case& c : cases) {
    const auto w = read(gen_Q2BpIdSet(c.object, c.context, &id, kOwn));
    EXPECT_EQ(w.id, c.code) << c.what;
    EXPECT_EQ(w.location, c.location) << c.what;
  }
  EXPECT_EQ(quassel_ctl_Dump(), dump);
  // A task has one breakpoint id: the pair setter takes elements only.
  const auto w = read(gen_Q2BlockBpIdSet(task, 0, &id, &id, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 8);
  // An SFC chart's element in its task takes ids like a block's, once the
  // server has made its map; before, it has none.
  const auto none = read(gen_Q2BpIdSet(body, task, &id, kOwn));
  EXPECT_EQ(none.id, RES_INVALID_VALUE);
  EXPECT_EQ(none.location, 14);
  tvtest::makeQ2Maps(plant.cpu);
  ASSERT_EQ(read(gen_Q2BpIdSet(body, task, &id, kOwn)).id, 0u);
  EXPECT_NE(keyed(id), 0u);
}

TEST_F(Q2Ids, VariableIdsAndTaskNumbers) {
  const Q2VarId v{0x1234, -7, 99};
  struct Case {
    const char* what;
    std::uint64_t object;
    std::size_t part16, part32, tail32;
  };
  const Case cases[] = {{"parameter", b1In, vm::varPart16.off, vm::varPart32.off, vm::varTail32.off},
                        {"group", group, vm::varPart16.off, vm::varPart32.off, vm::varTail32.off},
                        {"task", task, tm::varPart16.off, tm::varPart32.off, tm::varTail32.off}};
  for (const Case& c : cases) {
    ASSERT_EQ(read(gen_Q2VarIdSet(c.object, &v, kOwn)).id, 0u) << c.what;
    const std::uint64_t map = tvtest::mapOf(c.object);
    EXPECT_EQ(storedAt<std::uint16_t>(map, c.part16), 0x1234) << c.what;
    EXPECT_EQ(storedAt<std::int32_t>(map, c.part32), -7) << c.what;
    EXPECT_EQ(storedAt<std::int32_t>(map, c.tail32), 99) << c.what;
  }
  // The readers report the first part of the group's and the task's id.
  EXPECT_EQ(mappingAt<std::uint16_t>(group, SRV_Q2_MAPPING_GROUP_VAR16), 0x1234);
  OutQ2TaskAttr a{};
  ASSERT_EQ(read(gen_Q2TaskAttrGet(task, &a, kOwn)).id, 0u);
  EXPECT_EQ(a.mapping34, 0x1234);

  auto w = read(gen_Q2TaskNoSet(task, 300, kOwn));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(storedAt<std::uint8_t>(tvtest::mapOf(task), tm::taskNumber.off), 44);
  EXPECT_EQ(mappingAt<std::uint8_t>(task, SRV_Q2_MAPPING_TASK_NUMBER), 44);
  w = read(gen_Q2TaskNoSet(group, 1, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 2);
}

TEST_F(Q2Ids, AnObjectWithoutMapKeepsEverything) {
  // A parameter of a block that runs nowhere has no map.
  const std::uint64_t idle = tvtest::makeBlock(chart, fbType, "IDLE", 0, 90, 1);
  const std::uint64_t para = tvtest::paraOf(idle, "IN");
  const std::string dump = quassel_ctl_Dump();
  const Q2VarId v{1, 2, 3};
  auto w = read(gen_Q2VarIdSet(para, &v, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 9);
  EXPECT_EQ(quassel_ctl_Dump(), dump) << "nothing stored, no stamp changed";
  w = read(gen_Q2VarIdSet(b1, &v, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 2);
  // A task of a program whose maps were never made.
  tvtest::Plant bare = tvtest::makePlant(CF_Q2);
  const std::uint64_t bareTask = tvtest::taskOfCpu(bare.cpu, "TASK_FAST");
  tvtest::dropMap(bareTask);
  const std::string bareDump = quassel_ctl_Dump();
  const Q2BpId id{1, 1};
  w = read(gen_Q2TaskBpIdSet(bareTask, &id, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 7);
  w = read(gen_Q2TaskNoSet(bareTask, 5, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 7);
  EXPECT_EQ(quassel_ctl_Dump(), bareDump) << "no id, no key and no stamp changed";
}

TEST_F(Q2Ids, AFailedKeyStepUndoesTheCall) {
  const Q2BpId a{7, 7};
  ASSERT_EQ(read(gen_Q2TaskBpIdSet(task, &a, kOwn)).id, 0u);
  const std::string dump = quassel_ctl_Dump();
  struct Case {
    const char* function;
    std::uint16_t location;
  };
  const Case cases[] = {{"tms_KeyDelete", 8}, {"tms_KeyFind", 10}, {"tms_KeySet", 13}};
  const Q2BpId b{8, 8};
  for (const Case& c : cases) {
    quassel_ctl_FailCall(c.function, 1, 0x600F1);
    const auto w = read(gen_Q2TaskBpIdSet(task, &b, kOwn));
    EXPECT_EQ(w.id, RES_INVALID_VALUE) << c.function;
    EXPECT_EQ(w.location, c.location) << c.function;
    quassel_ctl_FailCall(c.function, 0, 0);
    EXPECT_EQ(quassel_ctl_Dump(), dump) << c.function;
  }
  EXPECT_EQ(keyed(a), tvtest::mapOf(task));
}

// The generator's callback of the run: sets the range and T's breakpoint id.
struct Gen {
  std::uint64_t cpu = 0, task = 0;
  Q2BpId id{0x00AA, 0x55};
  std::uint32_t failure = 0;
};
std::int32_t assignIds(std::uint16_t t, intptr_t user) {
  auto* g = reinterpret_cast<Gen*>(user);
  const std::uint16_t range = 500;
  for (std::uint64_t r : {gen_Q2RangeOfNumbersSet(g->cpu, &range, t), gen_Q2TaskBpIdSet(g->task, &g->id, t)})
    if (rms_ErrorIdGet(r)) g->failure = rms_ErrorIdGet(r);
  return 0;
}

TEST_F(Q2Ids, TheRunKeepsTheIdsItsGeneratorAssigned) {
  Gen g;
  g.cpu = plant.cpu;
  g.task = task;
  ASSERT_EQ(read(gen_Q2DoCodeGeneration(plant.cpu, assignIds, reinterpret_cast<intptr_t>(&g), kOwn)).id, 0u);
  EXPECT_EQ(g.failure, 0u);
  std::uint16_t range = 0;
  ASSERT_EQ(read(gen_Q2RangeOfNumbersGet(plant.cpu, &range, kOwn)).id, 0u);
  EXPECT_EQ(range, 500);
  EXPECT_EQ(storedAt<std::uint16_t>(tvtest::mapOf(program), 178), 0);
  OutQ2Prog p{};
  ASSERT_EQ(read(gen_Q2ProgAttrGet(plant.cpu, &p, kOwn)).id, 0u);
  EXPECT_EQ(p.alteration.objectClass, 9);
  for (int i = 0; i < 22; ++i) EXPECT_EQ(p.alteration.flags[i], 0) << i;
  EXPECT_EQ(keyed(g.id), tvtest::mapOf(task));
}

}  // namespace
}  // namespace q2_ids_test
