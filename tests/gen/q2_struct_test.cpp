// The structure of a Q2 program as the generator walks it: counts, tasks
// with their Q2 attributes, the run sequences of tasks and runtime groups,
// the runtime groups, block types and their parameter types; the walk ends,
// structural surprises and refused arguments.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <talvex/gen_q2.h>
#include <talvex/talvex.h>

#include "quassel/control.h"
#include "records/as_task.h"
#include "records/para_type.h"
#include "records/q2_task_map.h"
#include "records/q2_var_map.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/projects.h"
#include "support/q2.h"
#include "support/tasks.h"

namespace q2_struct_test {
namespace {

using tvtest::read;
// Passed where a call should run in a transaction of its own. A test that needs a call to join an
// open transaction passes that handle instead, as readStructure does.
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;
namespace tm = talvex::rec::q2_task_map;

// Changes a stored record in a transaction of the test.
void patch(std::uint64_t object, const std::function<void(void*)>& change) {
  tvtest::Tx tx;
  void* w = nullptr;
  // A failed ASSERT returns from patch only, before the commit. The calling test goes on, so its
  // later checks then see the unchanged record.
  ASSERT_EQ(read(tms_ObjectWrite(tx.h(), object, &w)).id, 0u);
  change(w);
  // The commit must come before the test's next kOwn call, which runs outside this transaction and
  // has to find the change.
  tx.commit();
}

// The tests rely on this run order: task runs group and then b3, group runs b1 and then b2, and
// slowTask starts out empty. b1 and b3 are of type Q2FB, b2 is of type Q2FC.
class Q2Struct : public tvtest::Q2Program {};

TEST_F(Q2Struct, CountsOverTheRunSequences) {
  struct Case {
    const char* what;
    // The three counters share one signature, so a single loop can put each of them through the
    // same checks.
    TvResult (*count)(TvObjectId, int32_t, int32_t*, TvTransaction);
    std::int32_t expected;
  };
  // The 3 blocks are b1 and b2, reached through the group, plus b3, which runs directly in the
  // task.
  const Case cases[] = {{"blocks", gen_Q2BlocksCount, 3}, {"tasks", gen_Q2TasksCount, 2}, {"groups", gen_Q2GroupsCount, 1}};
  for (const Case& c : cases) {
    for (std::int32_t selector : {0, 1}) {
      std::int32_t n = -1;
      EXPECT_EQ(read(c.count(plant.cpu, selector, &n, kOwn)).id, 0u) << c.what;
      EXPECT_EQ(n, c.expected) << c.what;
    }
    // A selector outside 0..1 counts nothing and succeeds.
    std::int32_t n = -1;
    EXPECT_EQ(read(c.count(plant.cpu, 5, &n, kOwn)).id, 0u) << c.what;
    // n was set to -1 before the call, so a 0 here shows that the counter wrote its output even
    // though it had nothing to count.
    EXPECT_EQ(n, 0) << c.what;
    const auto w = read(c.count(chart, 0, &n, kOwn));
    EXPECT_EQ(w.id, RES_NOT_CPU) << c.what;
    EXPECT_EQ(w.location, 2);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(read(c.count(plant.cpu, 0, nullptr, kOwn)).id, RES_INVALID_VALUE) << c.what;
  }
}

// The block count is one of run positions, not of distinct blocks, and it passes over SFC charts
// without failing.
TEST_F(Q2Struct, ABlockRunTwiceCountsTwiceAndAnSfcChartIsNoBlock) {
  // b3 already runs in task, so this gives the same block a second position.
  tvtest::runBlock(slowTask, b3);
  const std::uint64_t sfc = tvtest::makeChart(plant.cpu, "Q2S", 0, 2);
  tvtest::runSfc(group, sfc);
  std::int32_t blocks = 0, groups = 0, tasks = 0;
  ASSERT_EQ(read(gen_Q2BlocksCount(plant.cpu, 0, &blocks, kOwn)).id, 0u);
  ASSERT_EQ(read(gen_Q2GroupsCount(plant.cpu, 0, &groups, kOwn)).id, 0u);
  ASSERT_EQ(read(gen_Q2TasksCount(plant.cpu, 0, &tasks, kOwn)).id, 0u);
  // The three original positions plus the second one of b3 make 4. The chart in the group adds
  // nothing to this count or to the group count.
  EXPECT_EQ(blocks, 4);
  EXPECT_EQ(groups, 1);
  EXPECT_EQ(tasks, 2);
  // The block's entry in the second task names the task of its first element.
  tvtest::makeQ2Maps(plant.cpu);
  OutQ2RunElement e{};
  // b3 is the only element of slowTask, so the first step already answers RES_LAST_ITEM. That code
  // still delivers a valid element; only RES_NO_ITEM means there was none.
  ASSERT_EQ(read(gen_Q2TaskElemsGet(MODE_FIRST, slowTask, &e, kOwn)).id, RES_LAST_ITEM);
  EXPECT_EQ(e.id, b3);
  EXPECT_EQ(e.u.block.container, task);
}

// What the generator's callback reads through the run's handle.
struct Seen {
  std::uint64_t cpu = 0, group = 0, b1In = 0;
  // The counts start at -1 so that a callback that never ran, or a count that was never written,
  // cannot pass for a result.
  std::int32_t tasks = -1, groups = -1, blocks = -1;
  std::uint32_t failure = 0;
};
// The callback only collects; the test checks the values after the run. The user argument carries
// the address of a Seen, which must outlive the generation call and have its cpu set beforehand.
std::int32_t readStructure(std::uint16_t t, intptr_t user) {
  auto* s = reinterpret_cast<Seen*>(user);
  // Each count gets the run's handle t, not kOwn, so it reads inside the run's transaction. The
  // blocks are counted with selector 1, the other two with selector 0.
  std::uint64_t r[] = {gen_Q2TasksCount(s->cpu, 0, &s->tasks, t), gen_Q2GroupsCount(s->cpu, 0, &s->groups, t),
                       gen_Q2BlocksCount(s->cpu, 1, &s->blocks, t)};
  // A later failure overwrites an earlier one, so failure holds the id of the last count that went
  // wrong, or 0 if none did.
  for (std::uint64_t w : r)
    if (rms_ErrorIdGet(w)) s->failure = rms_ErrorIdGet(w);
  // Zero is the answer that lets the run succeed. It is given even when a count failed, which is
  // why the test has to look at failure separately.
  return 0;
}

TEST_F(Q2Struct, TheCallbackCountsThroughTheRunsHandle) {
  Seen s;
  s.cpu = plant.cpu;
  ASSERT_EQ(read(gen_Q2DoCodeGeneration(plant.cpu, readStructure, reinterpret_cast<intptr_t>(&s), kOwn)).id, 0u);
  EXPECT_EQ(s.failure, 0u);
  EXPECT_EQ(s.tasks, 2);
  EXPECT_EQ(s.groups, 1);
  EXPECT_EQ(s.blocks, 3);
}

TEST_F(Q2Struct, TasksWithTheirQ2Attributes) {
  const std::uint64_t map = tvtest::mapOf(task);
  ASSERT_NE(map, 0u);
  // Each field gets a different value, so a reader that mixes up two of them is caught. For
  // example, map1 must come back as attr153 and map3 as attr123.
  patch(map, [](void* w) {
    tm::taskType.set(w, 2);
    tm::map1.set(w, 7);
    tm::map2.set(w, 0x1234);
    tm::type2Value.set(w, 0x55667788);
    tm::map3.set(w, 0x0123);
    tm::map4.set(w, 0x0456);
    tm::varPart16.set(w, 0x3434);
    const std::int32_t od[6] = {1, 2, 3, 4, 5, 6};
    std::memcpy(tm::od.at(w), od, sizeof od);
  });
  OutQ2RunElement e;
  // The fill pattern exposes any checked field that the reader leaves unwritten.
  std::memset(&e, 0x5A, sizeof e);
  auto w = read(gen_Q2TasksGet(MODE_FIRST, plant.cpu, &e, kOwn));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(e.kind, 0);
  EXPECT_EQ(e.id, task);
  // This is a reference into e, not a copy. The comparison with the single reader therefore has to
  // come before the next gen_Q2TasksGet, which overwrites e.
  const OutQ2TaskAttr& a = e.u.task;
  EXPECT_STREQ(a.name, "TASK_FAST");
  EXPECT_EQ(a.sampleTime, 10);
  EXPECT_EQ(a.priority, 1);
  EXPECT_EQ(a.attr152, 2);
  EXPECT_EQ(a.attr153, 7);
  EXPECT_EQ(a.attr154, 0x1234);
  EXPECT_EQ(a.attr156, 0x55667788u);
  EXPECT_EQ(a.attr123, 0x0123);
  EXPECT_EQ(a.attr125, 0x0456);
  EXPECT_EQ(a.mapping34, 0x3434);
  EXPECT_EQ(a.od.objectType, 1);
  EXPECT_EQ(a.od.environmentId, 6);
  EXPECT_EQ(a.alteration.objectClass, 0);
  // The same through the single reader.
  OutQ2TaskAttr one{};
  ASSERT_EQ(read(gen_Q2TaskAttrGet(task, &one, kOwn)).id, 0u);
  // The comparison covers every byte. e was filled with 0x5A and one started empty, so the two
  // match only if both readers leave the same content throughout the structure.
  EXPECT_EQ(std::memcmp(&one, &a, sizeof one), 0);

  w = read(gen_Q2TasksGet(MODE_NEXT, plant.cpu, &e, kOwn));
  // With two tasks, the second already arrives with RES_LAST_TASK. One more step gives RES_NO_TASK
  // and resets the id to 0.
  EXPECT_EQ(w.id, RES_LAST_TASK);
  EXPECT_EQ(e.id, slowTask);
  EXPECT_STREQ(e.u.task.name, "TASK_SLOW");
  w = read(gen_Q2TasksGet(MODE_NEXT, plant.cpu, &e, kOwn));
  EXPECT_EQ(w.id, RES_NO_TASK);
  EXPECT_EQ(w.location, 11);
  EXPECT_EQ(e.id, 0u);
}

// The two readers differ when the map is missing: the single reader succeeds and gives zeros for
// the mapped attributes, while the walk fails.
TEST_F(Q2Struct, ATaskWithoutMap) {
  tvtest::Plant bare = tvtest::makePlant(CF_Q2);
  const std::uint64_t t1 = tvtest::taskOfCpu(bare.cpu, "TASK_FAST");
  tvtest::dropMap(t1);
  OutQ2TaskAttr a;
  std::memset(&a, 0x5A, sizeof a);
  ASSERT_EQ(read(gen_Q2TaskAttrGet(t1, &a, kOwn)).id, 0u);
  EXPECT_STREQ(a.name, "TASK_FAST");
  EXPECT_EQ(a.attr152, 0);
  EXPECT_EQ(a.mapping34, 0);
  EXPECT_EQ(a.od.objectType, 0);
  // The walk reads the map without testing for it.
  OutQ2RunElement e{};
  const auto w = read(gen_Q2TasksGet(MODE_FIRST, bare.cpu, &e, kOwn));
  // Only the upper 16 bits of the id are compared, so the check holds for any code within that
  // group.
  EXPECT_EQ(w.id >> 16, 1u) << std::hex << w.id;
  EXPECT_EQ(w.location, 8);
  const auto k = read(gen_Q2TaskAttrGet(group, &a, kOwn));
  EXPECT_EQ(k.id, RES_NOT_AS_TASK);
  EXPECT_EQ(k.location, 2);
}

TEST_F(Q2Struct, ATasksRunSequence) {
  patch(tvtest::mapOf(group), [](void* w) { talvex::rec::q2_var_map::varPart16.set(w, 0x4242); });
  OutQ2RunElement e{};
  auto w = read(gen_Q2TaskElemsGet(MODE_FIRST, task, &e, kOwn));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(e.kind, 2);
  EXPECT_EQ(e.id, group);
  EXPECT_STREQ(e.u.group.name, "G");
  EXPECT_EQ(e.u.group.procProp2, 1);  // the reduction it was made with
  EXPECT_EQ(e.u.group.mapping26, 0x4242);
  // The class in the alteration record follows the kind of element: 0 for a task, 2 for a group, 3
  // for a Q2FB block and 4 for a Q2FC block.
  EXPECT_EQ(e.u.group.alteration.objectClass, 2);
  w = read(gen_Q2TaskElemsGet(MODE_NEXT, task, &e, kOwn));
  EXPECT_EQ(w.id, RES_LAST_ITEM);
  EXPECT_EQ(e.kind, 3);
  EXPECT_EQ(e.id, b3);
  EXPECT_EQ(e.u.block.container, task);
  EXPECT_EQ(e.u.block.blockKind, 1);
  EXPECT_STREQ(e.u.block.blockName, "B3");
  EXPECT_STREQ(e.u.block.typeName, "Q2FB");
  // The mapping number is the low 16 bits of the map's object id; an id ending in 0x00012345 would
  // give 0x2345. The next check rules out 0, the value a block without a mapping number reports.
  EXPECT_EQ(e.u.block.mapping8, static_cast<std::uint16_t>(tvtest::mapOf(b3)));
  EXPECT_NE(e.u.block.mapping8, 0);
  EXPECT_EQ(e.u.block.alteration.objectClass, 3);
  w = read(gen_Q2TaskElemsGet(MODE_NEXT, task, &e, kOwn));
  EXPECT_EQ(w.id, RES_NO_ITEM);
  EXPECT_EQ(w.location, 20);
}

TEST_F(Q2Struct, AGroupsBlocks) {
  OutQ2RunElement e{};
  auto w = read(gen_Q2GroupBlocksGet(MODE_FIRST, group, &e, kOwn));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(e.id, b1);
  // The container is whatever runs the block directly, so here it is the group and not the task
  // above it.
  EXPECT_EQ(e.u.block.container, group);
  EXPECT_EQ(e.u.block.mapping8, static_cast<std::uint16_t>(tvtest::mapOf(b1)));
  w = read(gen_Q2GroupBlocksGet(MODE_NEXT, group, &e, kOwn));
  EXPECT_EQ(w.id, RES_LAST_ITEM);
  EXPECT_EQ(e.id, b2);
  EXPECT_EQ(e.u.block.container, group);
  EXPECT_EQ(e.u.block.blockKind, 2);
  EXPECT_STREQ(e.u.block.typeName, "Q2FC");
  EXPECT_EQ(e.u.block.mapping8, 0) << "a function call has no mapping number";
  EXPECT_EQ(e.u.block.alteration.objectClass, 4);
  w = read(gen_Q2GroupBlocksGet(MODE_NEXT, group, &e, kOwn));
  EXPECT_EQ(w.id, RES_NO_ITEM);
  EXPECT_EQ(w.location, 17);
  w = read(gen_Q2GroupBlocksGet(MODE_FIRST, task, &e, kOwn));
  EXPECT_EQ(w.id, RES_NOT_PROC_GROUP);
  EXPECT_EQ(w.location, 2);
}

TEST_F(Q2Struct, StructuralSurprisesInRunSequences) {
  // An SFC chart in a task: not supported by the task reader.
  const std::uint64_t sfc = tvtest::makeChart(plant.cpu, "Q2S", 0, 2);
  // slowTask has no other elements, so the walk meets the chart on its first step.
  tvtest::runSfc(slowTask, sfc);
  OutQ2RunElement e{};
  auto w = read(gen_Q2TaskElemsGet(MODE_FIRST, slowTask, &e, kOwn));
  EXPECT_EQ(w.id, RES_NOT_SUPPORTED);
  EXPECT_EQ(w.location, 16);
  // A runtime group nested in a group.
  tvtest::makeGroup(group);
  // b1 and b2 come before the nested group, so two steps succeed and only the third runs into it.
  ASSERT_EQ(read(gen_Q2GroupBlocksGet(MODE_FIRST, group, &e, kOwn)).id, 0u);
  ASSERT_EQ(read(gen_Q2GroupBlocksGet(MODE_NEXT, group, &e, kOwn)).id, 0u);
  w = read(gen_Q2GroupBlocksGet(MODE_NEXT, group, &e, kOwn));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 15);
}

TEST_F(Q2Struct, TheProgramsGroups) {
  OutQ2RunElement e{};
  auto w = read(gen_Q2GroupsGet(MODE_FIRST, plant.cpu, &e, kOwn));
  EXPECT_EQ(w.id, RES_LAST_GROUP);
  EXPECT_EQ(e.kind, 2);
  EXPECT_EQ(e.id, group);
  EXPECT_STREQ(e.u.group.name, "G");
  w = read(gen_Q2GroupsGet(MODE_NEXT, plant.cpu, &e, kOwn));
  EXPECT_EQ(w.id, RES_NO_GROUP);
  EXPECT_EQ(w.location, 10);
}

TEST_F(Q2Struct, BlockTypesOfACpuAndOfAChart) {
  std::vector<std::string> names;
  std::vector<std::uint32_t> codes;
  TvObjectId type = 0;
  OutQ2BlockType o{};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    const auto w = read(gen_Q2BlockTypesGet(mode, plant.cpu, &type, &o, kOwn));
    codes.push_back(w.id);
    // The end code is recorded but its output is not, so codes ends up one longer than names. The
    // size limit stops a walk that never reports its end after six calls.
    if (w.id == RES_NO_BLOCK_TYPE || codes.size() > 5) break;
    names.push_back(o.typeName);
    EXPECT_EQ(o.typeKind, names.back() == "Q2FB" ? 1 : 2);
    EXPECT_EQ(type, names.back() == "Q2FB" ? fbType : fcType);
    EXPECT_EQ(o.alteration.objectClass, 7);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Q2FB", "Q2FC"}));
  EXPECT_EQ(codes, (std::vector<std::uint32_t>{0, RES_LAST_BLOCK_TYPE, RES_NO_BLOCK_TYPE}));

  // A chart: the type of each block.
  names.clear();
  codes.clear();
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    const auto w = read(gen_Q2BlockTypesGet(mode, chart, &type, &o, kOwn));
    codes.push_back(w.id);
    // A chart walk ends with RES_NO_PARA, where the CPU walk ends with RES_NO_BLOCK_TYPE.
    if (w.id == RES_NO_PARA || codes.size() > 5) break;
    names.push_back(o.typeName);
  }
  // The chart walk goes block by block, so Q2FB appears twice; the CPU walk lists each type once.
  EXPECT_EQ(names, (std::vector<std::string>{"Q2FB", "Q2FC", "Q2FB"}));
  EXPECT_EQ(codes.back(), RES_NO_PARA);
  EXPECT_EQ(codes[2], RES_LAST_BLOCK_TYPE);

  const std::uint64_t empty = tvtest::makeChart(plant.cpu, "Q2E");
  auto w = read(gen_Q2BlockTypesGet(MODE_FIRST, empty, &type, &o, kOwn));
  EXPECT_EQ(w.id, RES_NO_PARA);
  EXPECT_EQ(w.location, 15);
  const std::uint64_t sfc = tvtest::makeChart(plant.cpu, "Q2S", 0, 2);
  w = read(gen_Q2BlockTypesGet(MODE_FIRST, sfc, &type, &o, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 17);
  tvtest::Plant bare = tvtest::makePlant(CF_Q2);
  w = read(gen_Q2BlockTypesGet(MODE_FIRST, bare.cpu, &type, &o, kOwn));
  EXPECT_EQ(w.id, RES_NO_BLOCK_TYPE);
  EXPECT_EQ(w.location, 8);
  w = read(gen_Q2BlockTypesGet(MODE_FIRST, b1, &type, &o, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 2);
}

TEST_F(Q2Struct, ParameterTypesAndStructMembersOnTheCallersPosition) {
  // A STRUCT data type with two members, and a type whose parameter S is of it.
  std::uint64_t st = 0, m1 = 0, m2 = 0;
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_STRUCT_TYPE, 64, program, &st)).id, 0u);
    std::uint64_t after = 0;
    for (std::uint64_t* m : {&m1, &m2}) {
      ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_PARA_TYPE, talvex::rec::para_type::kSize, st, m)).id, 0u);
      // after is 0 for the first member and then the id of the one just linked, which puts Y
      // behind X. The inner walk below depends on that order.
      ASSERT_EQ(read(tms_PcLinkInsert(tx.h(), LK_TYPE_MEMBER, *m, after, st, 0)).id, 0u);
      void* w = nullptr;
      ASSERT_EQ(read(tms_ObjectWrite(tx.h(), *m, &w)).id, 0u);
      talvex::rec::para_type::direction.set(w, 1);
      talvex::rec::para_type::dataType.set(w, SRV_DT_INT);
      talvex::rec::para_type::name.set(w, m == &m1 ? "X" : "Y");
      after = *m;
    }
    tx.commit();
  }
  const std::uint64_t holder = tvtest::makeBlockType(plant.cpu, "Q2SH", {{"S"}, {"N", SRV_DT_INT}}, {{"Q"}});
  std::uint64_t s = 0;
  {
    PcLinkIterator p{};
    TvObjectId pt = 0;
    OutQ2BlockTypePara o{};
    // This short walk serves only to learn the id of S, the first parameter. It uses its own
    // position block, apart from the two walks below.
    ASSERT_EQ(read(gen_Q2BlockTypeParasGet(MODE_FIRST, holder, &p, &pt, &o, kOwn)).id, 0u);
    s = pt;
  }
  patch(s, [&](void* w) {
    talvex::rec::para_type::dataType.set(w, 43);
    talvex::rec::para_type::structTypeId.set(w, st);
  });

  // The outer walk over the holder's parameter types, an inner walk over S's
  // members between its steps, each on its own position block.
  PcLinkIterator outer{}, inner{};
  TvObjectId pt = 0, member = 0;
  OutQ2BlockTypePara o{}, mo{};
  ASSERT_EQ(read(gen_Q2BlockTypeParasGet(MODE_FIRST, holder, &outer, &pt, &o, kOwn)).id, 0u);
  EXPECT_EQ(pt, s);
  EXPECT_STREQ(o.name, "S");
  EXPECT_EQ(o.dataType, 43);
  EXPECT_EQ(o.direction, 1);
  EXPECT_EQ(o.alteration.objectClass, 8);
  // The walked object is the parameter S itself, and the call delivers the members of its STRUCT
  // type.
  ASSERT_EQ(read(gen_Q2BlockTypeParasGet(MODE_FIRST, s, &inner, &member, &mo, kOwn)).id, 0u);
  EXPECT_EQ(member, m1);
  EXPECT_STREQ(mo.name, "X");
  // The outer walk moves on from S to N although the inner one has stepped in between, because
  // each position lives in the caller's block.
  ASSERT_EQ(read(gen_Q2BlockTypeParasGet(MODE_NEXT, holder, &outer, &pt, &o, kOwn)).id, 0u);
  EXPECT_STREQ(o.name, "N");
  EXPECT_EQ(read(gen_Q2BlockTypeParasGet(MODE_NEXT, s, &inner, &member, &mo, kOwn)).id, RES_LAST_PARA);
  EXPECT_EQ(member, m2);
  EXPECT_EQ(read(gen_Q2BlockTypeParasGet(MODE_NEXT, holder, &outer, &pt, &o, kOwn)).id, RES_LAST_PARA);
  EXPECT_STREQ(o.name, "Q");
  EXPECT_EQ(o.direction, 2);
  const auto w = read(gen_Q2BlockTypeParasGet(MODE_NEXT, holder, &outer, &pt, &o, kOwn));
  EXPECT_EQ(w.id, RES_NO_PARA);
  EXPECT_EQ(w.location, 7);
  const auto k = read(gen_Q2BlockTypeParasGet(MODE_FIRST, b1, &outer, &pt, &o, kOwn));
  EXPECT_EQ(k.id, RES_NOT_BLOCK_TYPE);
  EXPECT_EQ(k.location, 3);
}

TEST_F(Q2Struct, IteratorsRefuseModesAndWalksTheyDoNotHave) {
  OutQ2RunElement e{};
  // MODE_NEXT on another object than the walk's, and a mode that is neither.
  const std::uint64_t other = tvtest::makeGroup(task);
  ASSERT_EQ(read(gen_Q2GroupBlocksGet(MODE_FIRST, group, &e, kOwn)).id, 0u);
  // These iterators take no position block, so MODE_NEXT is accepted only for the object that the
  // walk was started on.
  EXPECT_EQ(read(gen_Q2GroupBlocksGet(MODE_NEXT, other, &e, kOwn)).id, RES_INVALID_VALUE);
  ASSERT_EQ(read(gen_Q2TaskElemsGet(MODE_FIRST, task, &e, kOwn)).id, 0u);
  EXPECT_EQ(read(gen_Q2TaskElemsGet(MODE_NEXT, slowTask, &e, kOwn)).id, RES_INVALID_VALUE);
  // The refused step has not moved the position, so b3 still follows the group. The answer is 0
  // and not RES_LAST_ITEM because the group added above now stands behind b3.
  EXPECT_EQ(read(gen_Q2TaskElemsGet(MODE_NEXT, task, &e, kOwn)).id, 0u) << "the walk goes on";
  EXPECT_EQ(e.id, b3);
  EXPECT_EQ(read(gen_Q2TasksGet(7, plant.cpu, &e, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gen_Q2GroupsGet(MODE_FIRST, plant.cpu, nullptr, kOwn)).id, RES_INVALID_VALUE);
}

}  // namespace
}  // namespace q2_struct_test
