// Block calls of Jix charts as the generator reads them: the blocks of a
// chart in a task's run sequence (through nested runtime groups), the walk of
// a task's blocks from a start to an end block, the interface variables of
// block types and charts, structured elements on caller cursors, and the
// outputs of a block.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <talvex/gen.h>

#include <records/block_type.h>
#include <records/para.h>
#include <records/para_type.h>
#include <records/y5_fb.h>

#include "support/charts.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/paras.h"
#include "support/y5.h"

namespace block_calls_test {
namespace {

using tvtest::read;

// Edits an object's raw record in a transaction of its own and commits it. If the write is
// refused, the ASSERT leaves only this helper, before edit could run on a null pointer; the
// calling test goes on with the failure recorded.
void patch(std::uint64_t object, const std::function<void(void*)>& edit) {
  tvtest::Tx tx;
  void* w = nullptr;
  ASSERT_EQ(read(tms_ObjectWrite(tx.h(), object, &w)).id, 0u);
  edit(w);
  tx.commit();
}

// An SFC chart runs in a task through its body, a separate object that is found here from the
// chart's id. The check is an EXPECT because ASSERT can't be used in a function that returns a
// value; on failure the result is 0.
std::uint64_t bodyOfChart(std::uint64_t chart) {
  tvtest::Tx tx(TM_READ);
  std::uint64_t body = 0;
  EXPECT_EQ(read(srv_ReplicationIdGet(tx.h(), chart, &body)).id, 0u);
  return body;
}

// Chart C holds B1 and B2, chart D holds B3 and X, and the task mixes them across its levels. A
// walk for one chart therefore has to pass over blocks of the other, and a walk of the task has to
// cope with groups and with an SFC body.
class BlockCalls : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    const std::uint64_t cpu = y5.plant.cpu;
    fbType = tvtest::makeBlockType(cpu, "FBTYPE_WITH_LONG_NAME", {{"IN", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}});
    // The mapping gives the type an FB with the number 20, which the readers report as
    // resourceKind 1 and resourceNumber 20. plainType gets no mapping, so its blocks show 0 for
    // both.
    fbResource = tvtest::mapBlockType(fbType, OK_Y5_FB, 20);
    // The closing 2 is the type's kind, which comes back as typeKind442; fbType, made without it,
    // reads as 1.
    plainType = tvtest::makeBlockType(cpu, "PLAIN", {{"IN", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}}, 2);
    chartC = tvtest::makeChart(cpu, "C");
    chartD = tvtest::makeChart(cpu, "D");
    b1 = tvtest::makeBlock(chartC, fbType, "B1");
    b2 = tvtest::makeBlock(chartC, plainType, "B2", 0, 40, 1);
    b3 = tvtest::makeBlock(chartD, fbType, "B3");
    x = tvtest::makeBlock(chartD, plainType, "X", 0, 40, 1);
    sfc = tvtest::makeChart(cpu, "S", 0, 2);
    // T { B1, G1 { X, G2 { B2 } }, B3, S }
    task = tvtest::makeTask(y5.program);
    // The order of these calls is the run order that the walks below expect, so moving one changes
    // their results.
    tvtest::runIn(task, b1);
    g1 = tvtest::makeGroup(task);
    tvtest::runIn(g1, x);
    g2 = tvtest::makeGroup(g1);
    tvtest::runIn(g2, b2);
    tvtest::runIn(task, b3);
    // The body goes into the task, not the chart's own id. It comes after B3 and gives the walks
    // something at the end of the task that is no block.
    tvtest::runIn(task, bodyOfChart(sfc));
  }

  tvtest::Y5Plant y5;
  // fbResource is the mapped FB, a separate object from fbType: the FB's number is kept in its
  // record, while the type's kind and names are in the record of fbType.
  std::uint64_t fbType = 0, fbResource = 0, plainType = 0, chartC = 0, chartD = 0, sfc = 0;
  std::uint64_t b1 = 0, b2 = 0, b3 = 0, x = 0, task = 0, g1 = 0, g2 = 0;
};

// The walk for chart C through T gives B1, passes over X in G1, finds B2 in G2 and then passes
// over B3 and the SFC body.
TEST_F(BlockCalls, ChartBlocksOfATaskInRunOrderThroughNestedGroups) {
  OutY5JixBlock out{};
  ASSERT_EQ(read(gen_Y5JixBlocksGetV6_0(MODE_FIRST, chartC, task, &out, 0xFFFF)).id, RES_OK);
  EXPECT_EQ(out.blockId, b1);
  EXPECT_EQ(out.resourceKind, 1) << "the FB type's mapped resource";
  EXPECT_EQ(out.resourceNumber, 20);
  // All 21 characters of the type's name arrive, unlike the header name, which is cut to eight.
  EXPECT_STREQ(out.typeName, "FBTYPE_WITH_LONG_NAME");
  EXPECT_STREQ(out.blockName, "B1");
  EXPECT_EQ(out.typeKind442, 1);

  ASSERT_EQ(read(gen_Y5JixBlocksGetV6_0(MODE_NEXT, chartC, task, &out, 0xFFFF)).id, RES_OK);
  EXPECT_EQ(out.blockId, b2) << "found two groups deep";
  EXPECT_EQ(out.resourceKind, 0) << "an unmapped type";
  EXPECT_EQ(out.resourceNumber, 0);
  EXPECT_EQ(out.typeKind442, 2);

  // B2 came with plain RES_OK, so a caller learns that it was the last block only by taking one
  // more step, and must not use the record of that step.
  const tvtest::Word end = read(gen_Y5JixBlocksGetV6_0(MODE_NEXT, chartC, task, &out, 0xFFFF));
  EXPECT_EQ(end.id, RES_NO_BLOCK);
  EXPECT_EQ(end.location, 20);
  EXPECT_EQ(out.blockId, 0u) << "no last-item code: the record after the last block stays zero";

  // The count takes only one level of groups: G2 inside G1 is refused.
  std::int32_t count = -1;
  const tvtest::Word refused = read(gen_Y5JixBlocksCountV6_0(chartC, task, &count, 0xFFFF));
  EXPECT_EQ(refused.id, RES_INVALID_VALUE);
  EXPECT_EQ(refused.location, 8);
}

// The type's fields of each block come from its type's record and mapping as
// they stand at that step: in the caller's transaction, a parameter value
// written between two steps leaves them, the mapped FB's number and the
// type's record written between steps show at the next one; the abort
// brings back those of before.
TEST_F(BlockCalls, ChartBlocksTakeTheirTypesFieldsAsTheyStandAtEachStep) {
  const std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "E");
  std::vector<std::uint64_t> blocks;
  for (const char* name : {"E1", "E2", "E3"}) {
    // The fifth argument runs 1, 9, 17 as the list grows, so it differs for each block. Each block
    // is put into the task right after it is made, which gives the run order E1, E2, E3.
    blocks.push_back(tvtest::makeBlock(chart, fbType, name, 0, static_cast<std::uint16_t>(1 + 8 * blocks.size()), 1));
    tvtest::runIn(task, blocks.back());
  }
  // Holds the fields that the steps below compare: the block, which changes with each step, and
  // the two type fields that are written between steps. The defaulted comparison lets one
  // EXPECT_EQ check them together.
  struct Seen {
    std::uint64_t block;
    std::int32_t number;
    std::int32_t kind442;
    bool operator==(const Seen&) const = default;
  };
  // Takes one step of the walk in the given transaction. The record is zeroed for each step, so no
  // field can carry over from the step before; the fields that should stay the same are checked
  // here and the others returned.
  auto step = [&](std::int32_t mode, TvTransaction t) {
    OutY5JixBlock out{};
    EXPECT_EQ(read(gen_Y5JixBlocksGetV6_0(mode, chart, task, &out, t)).id, RES_OK);
    EXPECT_STREQ(out.typeName, "FBTYPE_WITH_LONG_NAME");
    EXPECT_EQ(out.resourceKind, 1);
    return Seen{out.blockId, out.resourceNumber, out.typeKind442};
  };
  // Unlike patch, this writes in the caller's transaction and doesn't commit, so the abort below
  // can take the edit back.
  auto write = [](TvTransaction t, std::uint64_t object, const std::function<void(void*)>& edit) {
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(t, object, &w)).id, 0u);
    edit(w);
  };
  tvtest::Tx tx;
  const TvTransaction t = tx.h();
  // The walk starts at E1 with the values of the set-up: FB number 20 and type kind 1.
  EXPECT_EQ(step(MODE_FIRST, t), (Seen{blocks[0], 20, 1}));
  char value[] = "7";
  // A value set on a parameter of E1 between two steps must neither disturb the walk's position
  // nor change the type's fields read for E2.
  ASSERT_EQ(read(gl_ParaValueSet2(tvtest::paraOf(blocks[0], "IN"), value, t)).id, RES_OK);
  EXPECT_EQ(step(MODE_NEXT, t), (Seen{blocks[1], 20, 1}));
  // The number is written to the mapped FB, not to the type or a block. The walk goes on without a
  // restart, and E3 already shows 27.
  write(t, fbResource, [](void* r) { talvex::rec::y5_fb::number.set(r, 27); });
  EXPECT_EQ(step(MODE_NEXT, t), (Seen{blocks[2], 27, 1})) << "the FB's number as written after the last step";
  // MODE_FIRST starts again at E1, which now shows both edits: number 27 from the FB and kind 2
  // from the type.
  write(t, fbType, [](void* r) { talvex::rec::block_type::typeKind.set(r, 2); });
  EXPECT_EQ(step(MODE_FIRST, t), (Seen{blocks[0], 27, 2})) << "the type's record as written";
  // Drops the parameter value and both record edits at once. The reads that follow pass 0xFFFF
  // because the handle of tx is no longer usable, and they have to find 20 and 1 again; anything
  // kept from the aborted transaction would show here as 27 or 2.
  tx.abort();
  EXPECT_EQ(step(MODE_FIRST, 0xFFFF), (Seen{blocks[0], 20, 1})) << "after the abort";
  EXPECT_EQ(step(MODE_NEXT, 0xFFFF), (Seen{blocks[1], 20, 1}));
}

TEST_F(BlockCalls, CountsBlocksOfAChartDirectlyAndInATask) {
  // A task with one level of groups: T2 { B1, G { B2, X } }.
  const std::uint64_t t2 = tvtest::makeTask(y5.program);
  // B1 already runs in the fixture's task and now runs in T2 as well, so the count has to go by
  // the task it is given.
  tvtest::runIn(t2, b1);
  const std::uint64_t g = tvtest::makeGroup(t2);
  tvtest::runIn(g, b2);
  tvtest::runIn(g, x);
  struct Case {
    std::uint64_t chart, task;
    // For chart C the count is 2, from B1 directly and B2 in the group. For chart D it is 1: X is
    // in the group, while B3 runs only in the other task.
    std::int32_t expect;
  } cases[] = {{chartC, t2, 2}, {chartD, t2, 1}};
  for (const Case& k : cases) {
    std::int32_t count = -1;
    ASSERT_EQ(read(gen_Y5JixBlocksCountV6_0(k.chart, k.task, &count, 0xFFFF)).id, RES_OK);
    EXPECT_EQ(count, k.expect);
  }
  std::int32_t count = -1;
  // This form takes no task and counts the blocks of the chart itself.
  ASSERT_EQ(read(gen_Y5JixBlocksCount(chartC, &count, 0xFFFF)).id, RES_OK);
  EXPECT_EQ(count, 2);
  const std::uint64_t empty = tvtest::makeChart(y5.plant.cpu, "E");
  // A chart without blocks is a success with the count 0, not an error code as in the walks.
  ASSERT_EQ(read(gen_Y5JixBlocksCount(empty, &count, 0xFFFF)).id, RES_OK);
  EXPECT_EQ(count, 0);

  // Refusals: an SFC chart is no Jix chart; a block is no chart or task.
  struct Refusal {
    // The calls are made while the array is filled, and each row keeps the returned word. The loop
    // below only takes these words apart, so reading one twice doesn't repeat its call.
    std::uint64_t result;
    std::uint32_t id;
    // The location separates two refusals with the same id: the SFC chart gives 3 as a chart of
    // the wrong sort, and a block gives 4 as no chart at all.
    std::uint16_t location;
  } refusals[] = {
      {gen_Y5JixBlocksCount(sfc, &count, 0xFFFF), RES_NOT_CHART, 3},
      {gen_Y5JixBlocksCount(b1, &count, 0xFFFF), RES_NOT_CHART, 4},
      {gen_Y5JixBlocksCountV6_0(chartC, b1, &count, 0xFFFF), RES_NOT_TASK_ANCHOR, 2},
      {gen_Y5JixBlocksCountV6_0(b1, task, &count, 0xFFFF), RES_NOT_CHART, 5},
  };
  for (const Refusal& r : refusals) {
    EXPECT_EQ(read(r.result).id, r.id);
    EXPECT_EQ(read(r.result).location, r.location);
  }
}

// This walk takes the blocks of all charts in the task, from the start block up to and including
// the end block. Its last block comes with a code of its own, RES_LAST_ITEM_BLOCK, which the walk
// by chart doesn't have.
TEST_F(BlockCalls, TaskBlocksFromAStartUpToAnEnd) {
  OutY5JixBlock out{};
  // Start and end B1: the one block with the last code at once.
  tvtest::Word w = read(gen_Y5JixBlocksGet(MODE_FIRST, task, b1, b1, &out, 0xFFFF));
  EXPECT_EQ(w.id, RES_LAST_ITEM_BLOCK);
  EXPECT_EQ(w.location, 24);
  EXPECT_EQ(out.blockId, b1);

  // A chart as end never matches: the walk runs to the task's end, groups
  // passed over.
  ASSERT_EQ(read(gen_Y5JixBlocksGet(MODE_FIRST, task, b1, chartC, &out, 0xFFFF)).id, RES_OK);
  EXPECT_EQ(out.blockId, b1);
  // From B1 the walk passes over G1 with all it holds and reaches B3. The SFC body still follows
  // B3 in the task, yet B3 is already reported as the last, so a body doesn't count as a further
  // block.
  EXPECT_EQ(read(gen_Y5JixBlocksGet(MODE_NEXT, task, b1, chartC, &out, 0xFFFF)).id, RES_LAST_ITEM_BLOCK);
  EXPECT_EQ(out.blockId, b3);
  w = read(gen_Y5JixBlocksGet(MODE_NEXT, task, b1, chartC, &out, 0xFFFF));
  EXPECT_EQ(w.id, RES_NO_BLOCK);
  EXPECT_EQ(w.location, 25);

  // A start inside a group of the task starts at the group's place.
  ASSERT_EQ(read(gen_Y5JixBlocksGet(MODE_FIRST, task, x, chartC, &out, 0xFFFF)).id, RES_LAST_ITEM_BLOCK);
  // X runs in G1, so the walk begins where G1 stands. X itself isn't delivered, and B3, the only
  // block after the group, is both first and last.
  EXPECT_EQ(out.blockId, b3);

  // A start that does not run in the task; objects of other kinds.
  const std::uint64_t idle = tvtest::makeBlock(chartC, fbType, "IDLE", 0, 80, 1);
  // Each row holds arguments, and the loop makes the calls. A start that is a block but doesn't
  // run in the task gives location 13, while objects of the wrong kind give 2, 3 or 4 for the
  // task, the start and the end. The task is refused as an end, although a chart was accepted
  // above.
  struct Refusal {
    std::uint64_t task, start, end;
    std::uint32_t id;
    std::uint16_t location;
  } refusals[] = {
      {task, idle, b1, RES_INVALID_VALUE, 13},
      {b1, b1, b1, RES_NOT_TASK_ANCHOR, 2},
      {task, fbType, b1, RES_NOT_BLOCK, 3},
      {task, b1, task, RES_NOT_BLOCK, 4},
  };
  for (const Refusal& r : refusals) {
    const tvtest::Word got = read(gen_Y5JixBlocksGet(MODE_FIRST, r.task, r.start, r.end, &out, 0xFFFF));
    EXPECT_EQ(got.id, r.id);
    EXPECT_EQ(got.location, r.location);
  }
  // After a refused start MODE_NEXT has no walk to go on with.
  EXPECT_EQ(read(gen_Y5JixBlocksGet(MODE_NEXT, task, b1, b1, &out, 0xFFFF)).id, RES_INVALID_VALUE);
}

TEST_F(BlockCalls, BlockTypeHeaderFallsBackToTheTypeName) {
  // Eight characters and the terminator. While the type has no header name, the first eight
  // characters of its type name are used, so FBTYPE_WITH_LONG_NAME gives FBTYPE_W; a header name,
  // once set, comes first.
  char header[9];
  ASSERT_EQ(read(gen_Y5BlockTypeHeaderGet(fbType, header, 0xFFFF)).id, RES_OK);
  EXPECT_STREQ(header, "FBTYPE_W");
  patch(fbType, [](void* w) { talvex::rec::block_type::headerName.set(w, "HDR"); });
  ASSERT_EQ(read(gen_Y5BlockTypeHeaderGet(fbType, header, 0xFFFF)).id, RES_OK);
  EXPECT_STREQ(header, "HDR");
  EXPECT_EQ(read(gen_Y5BlockTypeHeaderGet(b1, header, 0xFFFF)).id, RES_NOT_BLOCK_TYPE);
}

// The type has two inputs and one output besides EN and ENO. Selector 1 counts IN1 and TXT, 2
// counts OUT, 3 finds nothing, and 0 counts all three.
TEST_F(BlockCalls, BlockTypeVariablesLeaveOutEnAndEno) {
  const std::uint64_t type =
      tvtest::makeBlockType(y5.plant.cpu, "VARS", {{"EN"}, {"IN1", SRV_DT_INT, 0, "7"}, {"TXT", SRV_DT_STRING_254}},
                            {{"ENO"}, {"OUT", SRV_DT_REAL}});
  struct Count {
    std::int32_t selector, expect;
  } counts[] = {{1, 2}, {2, 1}, {3, 0}, {0, 3}};
  for (const Count& k : counts) {
    std::int32_t count = -1;
    ASSERT_EQ(read(gen_Y5BlockTypeInterfaceVarsCount(type, k.selector, &count, 0xFFFF)).id, RES_OK);
    EXPECT_EQ(count, k.expect) << "selector " << k.selector;
  }

  OutY5Var var{};
  ASSERT_EQ(read(gen_Y5BlockTypeInterfaceVarsGet(MODE_FIRST, type, 1, 0, &var, 0xFFFF)).id, RES_OK);
  EXPECT_STREQ(var.name, "IN1");
  EXPECT_EQ(var.ioKind, 1);
  EXPECT_EQ(var.dataType, SRV_DT_INT);
  EXPECT_STREQ(var.value, "7") << "the type's default in the generator's notation";
  // TXT is the last input and gets the last-item code although OUT still follows in the type: the
  // code refers to the selected variables only.
  ASSERT_EQ(read(gen_Y5BlockTypeInterfaceVarsGet(MODE_NEXT, type, 1, 0, &var, 0xFFFF)).id, RES_LAST_ITEM);
  EXPECT_STREQ(var.name, "TXT");
  EXPECT_EQ(var.dataType, 64) << "STRING[254] is delivered as STRING";
  // TXT was given no default, and its text is then a pair of quotes and not an empty string.
  EXPECT_STREQ(var.value, "''");
  const tvtest::Word end = read(gen_Y5BlockTypeInterfaceVarsGet(MODE_NEXT, type, 1, 0, &var, 0xFFFF));
  EXPECT_EQ(end.id, RES_NO_ITEM);
  EXPECT_EQ(end.location, 12);

  // Every selector other than 1 to 4 takes all but EN and ENO.
  std::vector<std::string> names;
  // The loop stops only on RES_NO_ITEM, so the record that comes with RES_LAST_ITEM is still
  // collected. Any other code leaves the test through the ASSERT, which keeps a failing reader
  // from looping for ever.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t id = read(gen_Y5BlockTypeInterfaceVarsGet(mode, type, 9, 1, &var, 0xFFFF)).id;
    if (id == RES_NO_ITEM) break;
    ASSERT_TRUE(id == RES_OK || id == RES_LAST_ITEM) << id;
    names.push_back(var.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"IN1", "TXT", "OUT"}));
}

TEST_F(BlockCalls, ChartInterfaceVariablesAndOutputSources) {
  const std::uint64_t in = tvtest::makeInterfaceItem(chartC, "CIN", 1, SRV_DT_INT);
  const std::uint64_t out1 = tvtest::makeInterfaceItem(chartC, "COUT", 2, SRV_DT_INT);
  const std::uint64_t out2 = tvtest::makeInterfaceItem(chartC, "COUT2", 2, SRV_DT_INT);
  // wire takes the source first and the sink second: B1.OUT feeds COUT, while COUT2 stays without
  // a source for the second step below.
  tvtest::wire(tvtest::paraOf(b1, "OUT"), out1);

  std::int32_t count = -1;
  ASSERT_EQ(read(gen_Y5JixInterfaceVarsCount(chartC, 2, &count, 0xFFFF)).id, RES_OK);
  EXPECT_EQ(count, 2);
  // Selector 0 takes inputs and outputs together: CIN, COUT and COUT2 make 3.
  ASSERT_EQ(read(gen_Y5JixInterfaceVarsCount(chartC, 0, &count, 0xFFFF)).id, RES_OK);
  EXPECT_EQ(count, 3);

  OutY5Var var{};
  // CIN is the only input, so the first step already gives the last-item code. Its value 0 comes
  // without any having been set.
  ASSERT_EQ(read(gen_Y5JixInterfaceVarsGet(MODE_FIRST, chartC, 1, &var, 0xFFFF)).id, RES_LAST_ITEM);
  EXPECT_EQ(var.id, in);
  EXPECT_STREQ(var.name, "CIN");
  EXPECT_EQ(var.ioKind, 1);
  EXPECT_STREQ(var.value, "0");
  EXPECT_EQ(read(gen_Y5JixInterfaceVarsGet(MODE_NEXT, chartC, 1, &var, 0xFFFF)).id, RES_NO_ITEM);

  std::uint64_t output = 0, source = 99;
  ASSERT_EQ(read(gen_Y5JixInterfaceOutVarsGet(MODE_FIRST, chartC, &output, &source, 0xFFFF)).id, RES_OK);
  EXPECT_EQ(output, out1);
  EXPECT_EQ(source, tvtest::paraOf(b1, "OUT"));
  // After the first step source holds B1.OUT, so the 0 for COUT2 shows that the reader writes it
  // even when there is nothing to report.
  ASSERT_EQ(read(gen_Y5JixInterfaceOutVarsGet(MODE_NEXT, chartC, &output, &source, 0xFFFF)).id, RES_LAST_ITEM);
  EXPECT_EQ(output, out2);
  EXPECT_EQ(source, 0u) << "an output without a source";
  EXPECT_EQ(read(gen_Y5JixInterfaceOutVarsGet(MODE_NEXT, chartC, &output, &source, 0xFFFF)).id, RES_NO_ITEM);

  EXPECT_EQ(read(gen_Y5JixInterfaceVarsGet(MODE_FIRST, sfc, 1, &var, 0xFFFF)).id, RES_NOT_CHART);
}

// The parameter type of a block type bearing a name.
std::uint64_t typeMember(std::uint64_t blockType, const char* name) {
  tvtest::Tx tx(TM_READ);
  std::vector<std::uint64_t> members;
  // The parameter types of a block type are its children under LK_TYPE_MEMBER; they are searched
  // in order and the first one with the name is returned.
  EXPECT_EQ(tmsChildren(tx.h(), LK_TYPE_MEMBER, blockType, &members), 0u);
  for (std::uint64_t m : members) {
    const void* r = nullptr;
    EXPECT_EQ(read(tms_ObjectRead(tx.h(), m, &r)).id, 0u);
    // The EXPECT above doesn't stop the loop, so a record that couldn't be read is still null here
    // and has to be passed over.
    if (r && talvex::rec::para_type::name.equals(r, name)) return m;
  }
  // Records the failure without leaving the function, because ASSERT is not possible with a return
  // value. The caller then gets 0 as the id.
  ADD_FAILURE() << "no parameter type " << name;
  return 0;
}

// Builds H.S with two elements, the first of which has three elements of its own, and walks both
// levels in turn. The inner walk takes several steps between two steps of the outer one.
TEST_F(BlockCalls, TwoCursorsWalkNestedStructuresLevelByLevel) {
  const std::uint64_t holder = tvtest::makeBlockType(y5.plant.cpu, "HOLDER", {{"S"}}, {});
  // No block is made of PARTS; it only lends its parameter types INNER and LEAF to the structure
  // elements.
  const std::uint64_t parts = tvtest::makeBlockType(y5.plant.cpu, "PARTS", {{"INNER"}, {"LEAF", SRV_DT_INT}}, {});
  const std::uint64_t block = tvtest::makeBlock(chartD, holder, "H", 0, 80, 1);
  const std::uint64_t s = tvtest::paraOf(block, "S");
  const std::vector<std::uint64_t> outer = tvtest::makeStructure(s, typeMember(parts, "INNER"), 2);
  const std::vector<std::uint64_t> leaves = tvtest::makeStructure(outer[0], typeMember(parts, "LEAF"), 3);

  std::int32_t count = -1;
  ASSERT_EQ(read(gen_Y5StructElemsCount(s, &count, 0xFFFF)).id, RES_OK);
  EXPECT_EQ(count, 2);

  // Each walk keeps its position in the caller's cursor, so a and b don't disturb each other. One
  // cursor for both levels would lose the outer position at the first inner step.
  GenLinkCursor a{}, b{};
  OutY5Var va{}, vb{};
  ASSERT_EQ(read(gen_Y5StructElemsGet(MODE_FIRST, s, &a, &va, 0xFFFF)).id, RES_OK);
  EXPECT_EQ(va.id, outer[0]);
  EXPECT_EQ(va.ioKind, 4) << "an element of a structure";
  ASSERT_EQ(read(gen_Y5StructElemsGet(MODE_FIRST, va.id, &b, &vb, 0xFFFF)).id, RES_OK);
  EXPECT_EQ(vb.id, leaves[0]);
  // An element takes its name and data type from its parameter type, so all three leaves read as
  // LEAF and only their ids tell them apart.
  EXPECT_STREQ(vb.name, "LEAF");
  EXPECT_EQ(vb.dataType, SRV_DT_INT);
  // The parent is given as outer[0] and not as va.id, since va moves on to outer[1] while the
  // inner walk is still under way.
  ASSERT_EQ(read(gen_Y5StructElemsGet(MODE_NEXT, outer[0], &b, &vb, 0xFFFF)).id, RES_OK);
  EXPECT_EQ(vb.id, leaves[1]);
  ASSERT_EQ(read(gen_Y5StructElemsGet(MODE_NEXT, s, &a, &va, 0xFFFF)).id, RES_LAST_ITEM);
  EXPECT_EQ(va.id, outer[1]) << "the outer walk goes on where it stood";
  ASSERT_EQ(read(gen_Y5StructElemsGet(MODE_NEXT, outer[0], &b, &vb, 0xFFFF)).id, RES_LAST_ITEM);
  EXPECT_EQ(vb.id, leaves[2]);
  EXPECT_EQ(read(gen_Y5StructElemsGet(MODE_NEXT, outer[0], &b, &vb, 0xFFFF)).id, RES_NO_ITEM);
  EXPECT_EQ(read(gen_Y5StructElemsGet(MODE_NEXT, s, &a, &va, 0xFFFF)).id, RES_NO_ITEM);

  // A block is refused although it holds the structured parameter: the walk starts from a
  // parameter or an element, not from the block.
  const tvtest::Word refused = read(gen_Y5StructElemsGet(MODE_FIRST, block, &a, &va, 0xFFFF));
  EXPECT_EQ(refused.id, RES_NOT_PARA);
  EXPECT_EQ(refused.location, 2);
}

TEST_F(BlockCalls, ElementsOfAStructDataTypeOnTheCallersCursor) {
  // A STRUCT data type with two INT members, one with a default.
  std::uint64_t st = 0, m1 = 0, m2 = 0;
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_STRUCT_TYPE, 64, y5.program, &st)).id, 0u);
    std::uint64_t* members[] = {&m1, &m2};
    std::uint64_t after = 0;
    // Each member is linked behind the one in after, which is 0 for the first. This gives the
    // order m1, m2 that the walks below expect.
    for (std::uint64_t* m : members) {
      ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_PARA_TYPE, talvex::rec::para_type::kSize, st, m)).id, 0u);
      ASSERT_EQ(read(tms_PcLinkInsert(tx.h(), LK_TYPE_MEMBER, *m, after, st, 0)).id, 0u);
      void* w = nullptr;
      ASSERT_EQ(read(tms_ObjectWrite(tx.h(), *m, &w)).id, 0u);
      talvex::rec::para_type::dataType.set(w, SRV_DT_INT);
      // The first name has exactly 24 characters, which tests the longest case for the terminator
      // in the element record.
      talvex::rec::para_type::name.set(w, m == &m1 ? "FIRST_MEMBER_WITH_A_NAME" : "SECOND");
      after = *m;
    }
    // The commit comes before the patch below, which writes m2 in a transaction of its own.
    tx.commit();
  }
  // The default is stored as an IEC literal with its type prefix, and the element reader delivers
  // it without the prefix: INT#12 becomes 12.
  patch(m2, [](void* w) { talvex::rec::para_type::iecValue.set(w, "INT#12"); });
  // A STRUCT parameter type naming it.
  const std::uint64_t holder = tvtest::makeBlockType(y5.plant.cpu, "SHOLDER", {{"S"}, {"N", SRV_DT_INT}}, {});
  const std::uint64_t s = typeMember(holder, "S");
  // The data type marks S as structured and structTypeId leads to the members, so a walk that
  // starts from S needs both fields.
  patch(s, [&](void* w) {
    talvex::rec::para_type::dataType.set(w, SRV_DT_STRUCT);
    talvex::rec::para_type::structTypeId.set(w, st);
  });

  // The walk may start from the parameter type or from the STRUCT type that it names, and has to
  // give the same members either way.
  for (std::uint64_t from : {s, st}) {
    GenLinkCursor k{};
    OutY5VarTypeElem e{};
    ASSERT_EQ(read(gen_Y5StructElemsOfVarTypeGet(MODE_FIRST, from, &k, &e, 0xFFFF)).id, RES_OK);
    EXPECT_EQ(e.id, m1);
    EXPECT_EQ(std::string(e.name), "FIRST_MEMBER_WITH_A_NAME") << "a name of the full 24 characters";
    EXPECT_EQ(e.name[24], '\0') << "terminated inside the field";
    ASSERT_EQ(read(gen_Y5StructElemsOfVarTypeGet(MODE_NEXT, from, &k, &e, 0xFFFF)).id, RES_LAST_ITEM);
    EXPECT_EQ(e.id, m2);
    EXPECT_STREQ(e.value, "12");
    EXPECT_EQ(read(gen_Y5StructElemsOfVarTypeGet(MODE_NEXT, from, &k, &e, 0xFFFF)).id, RES_NO_ITEM);
  }

  // A STRUCT parameter type reads with an empty value text and its data type
  // checked; a parameter type that is not structured is refused.
  OutY5Var var{};
  // S comes with RES_OK and not with the last-item code, because N follows it as a second input.
  ASSERT_EQ(read(gen_Y5BlockTypeInterfaceVarsGet(MODE_FIRST, holder, 1, 0, &var, 0xFFFF)).id, RES_OK);
  EXPECT_EQ(var.dataType, SRV_DT_STRUCT);
  EXPECT_STREQ(var.value, "");
  GenLinkCursor k{};
  OutY5VarTypeElem e{};
  // N is a parameter type, so its kind is accepted and only its data type is refused. The block
  // type below already fails on its kind and gets a different code.
  const tvtest::Word notStruct =
      read(gen_Y5StructElemsOfVarTypeGet(MODE_FIRST, typeMember(holder, "N"), &k, &e, 0xFFFF));
  EXPECT_EQ(notStruct.id, RES_INVALID_VALUE);
  EXPECT_EQ(notStruct.location, 3);
  EXPECT_EQ(read(gen_Y5StructElemsOfVarTypeGet(MODE_FIRST, holder, &k, &e, 0xFFFF)).id, RES_NOT_PARA_TYPE);
}

TEST_F(BlockCalls, OutputsOfABlockWithTheirValues) {
  // B1.OUT feeds B3.IN; B2's type holds an in/out; B2.OUT holds a value of its own.
  const std::uint64_t inOutType = tvtest::makeBlockType(y5.plant.cpu, "INOUT", {{"IN", SRV_DT_INT}},
                                                        {{"OUT", SRV_DT_INT, 0, "5"}, {"ENO"}, {"RET_VAL", SRV_DT_INT}});
  std::uint64_t io = 0;
  {
    tvtest::Tx tx;
    // makeBlockType takes only inputs and outputs, so the in/out of kind 3 is added separately.
    // This has to be committed before block F is made, since F gets its parameters from the type
    // as it stands then.
    ASSERT_EQ(read(tvtest::addParaType(tx.h(), inOutType, "IO", 3, SRV_DT_INT, 0, nullptr, &io)).id, 0u);
    tx.commit();
  }
  const std::uint64_t block = tvtest::makeBlock(chartD, inOutType, "F", 0, 120, 1);
  tvtest::connect(tvtest::paraOf(b1, "OUT"), tvtest::paraOf(b3, "IN"));

  OutY5Var var{};
  // B1 has one output and it is connected, so it is first and last at once.
  ASSERT_EQ(read(gen_Y5ConnectedAndPassedOnOutVarsGet(MODE_FIRST, b1, &var, 0xFFFF)).id, RES_LAST_ITEM);
  EXPECT_EQ(var.id, tvtest::paraOf(b1, "OUT"));
  EXPECT_EQ(var.ioKind, 2);
  EXPECT_STREQ(var.value, "0") << "no value of its own: the type's default";
  EXPECT_EQ(read(gen_Y5ConnectedAndPassedOnOutVarsGet(MODE_NEXT, b1, &var, 0xFFFF)).id, RES_NO_ITEM);
  // B3 is connected too, but only at its input; its OUT feeds nothing, so there is nothing to
  // deliver.
  ASSERT_EQ(read(gen_Y5ConnectedAndPassedOnOutVarsGet(MODE_FIRST, b3, &var, 0xFFFF)).id, RES_NO_ITEM)
      << "an unconnected output is not delivered";

  // The function outputs leave out ENO and RET_VAL and take the in/out.
  {
    tvtest::Tx tx;
    // F now has 9 of its own while its type's default for OUT is 5. The own value has to win in
    // the list below.
    ASSERT_EQ(read(srv_ValueSet(tx.h(), 0, tvtest::paraOf(block, "OUT"), "9", nullptr, 0, 1, nullptr)).id, 0u);
    tx.commit();
  }
  std::vector<std::string> names, values;
  // F has OUT, ENO, RET_VAL and IO. With ENO and RET_VAL left out, the walk gives OUT with 9 and
  // IO with 0, whether or not they are connected.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t id = read(gen_Y5FunctionOutVarsGet(mode, block, &var, 0xFFFF)).id;
    if (id == RES_NO_ITEM) break;
    ASSERT_TRUE(id == RES_OK || id == RES_LAST_ITEM) << id;
    names.push_back(var.name);
    values.push_back(var.value);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"OUT", "IO"}));
  EXPECT_EQ(values, (std::vector<std::string>{"9", "0"})) << "the value of its own, then the in/out's default";
  EXPECT_EQ(read(gen_Y5FunctionOutVarsGet(MODE_FIRST, chartC, &var, 0xFFFF)).id, RES_NOT_BLOCK);
}

}  // namespace
}  // namespace block_calls_test
