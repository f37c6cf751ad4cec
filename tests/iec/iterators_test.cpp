// The IEC view's iterators over a resource's families, types, variables,
// tasks and charts: what each selection delivers with which kind, how the
// walks end, and what they refuse.
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/iec.h"
#include "support/projects.h"

namespace iterators_test {
namespace {

using tvtest::read;

// One delivered object and the kind reported with it.
struct Item {
  std::uint64_t id;
  std::int32_t kind;
  // The comparison takes id and kind together, so comparing two vectors of items checks objects,
  // kinds and order at once.
  bool operator==(const Item&) const = default;
};

// Walks a first/next reader that reports a kind to its end: the items and
// the result of the last call (the id of its word).
struct Walk {
  std::vector<Item> items;
  // Stays 0 if the walk was cut off by its limit, so a walk that never ends cannot pass for one
  // that ended with a result.
  std::uint32_t end = 0;
};
using Step = std::function<std::uint64_t(std::int32_t mode, std::uint64_t* id, std::int32_t* kind)>;
// Calls the step with MODE_FIRST and then MODE_NEXT until the answer is not RES_OK. RES_LAST_ITEM
// still brings an item, RES_NO_ITEM does not. Two objects thus give RES_OK and RES_LAST_ITEM with
// two items, and an empty selection gives RES_NO_ITEM with none.
Walk walk(const Step& step) {
  Walk w;
  // The limit of 50 items keeps a faulty iterator from looping for ever.
  for (std::int32_t mode = MODE_FIRST; w.items.size() < 50; mode = MODE_NEXT) {
    // Both outputs are reset for each step, so a value left unwritten shows up as 0 or -1 instead
    // of repeating the previous item.
    std::uint64_t id = 0;
    std::int32_t kind = -1;
    std::uint32_t e = read(step(mode, &id, &kind)).id;
    if (e == RES_OK || e == RES_LAST_ITEM) w.items.push_back({id, kind});
    if (e != RES_OK) {
      w.end = e;
      break;
    }
  }
  return w;
}

// The tests read the program that the base class has built and compare the walks with its known
// objects.
class IecIterators : public tvtest::IecWorld {};

TEST_F(IecIterators, FamiliesOfAResourceEndWithTheLastFamilyThenNoItem) {
  std::uint64_t family = 0;
  // The resource has a single family, so the very first call already reports the last item, and
  // with it a valid id.
  tvtest::Word w = read(iec_FamiliesGet(MODE_FIRST, plant.cpu, &family, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_LAST_ITEM);
  EXPECT_EQ(w.location, 16);
  // The local variable hides the member of the same name, hence the explicit this.
  EXPECT_EQ(family, this->family);
  EXPECT_EQ(read(iec_FamiliesGet(MODE_NEXT, plant.cpu, &family, TV_OWN_TRANSACTION)).id, RES_NO_ITEM);
  // Each call runs in its own transaction, so none may remain open between the steps of a walk or
  // after its end.
  EXPECT_EQ(quassel_ctl_OpenTransactions(), 0u);
}

TEST_F(IecIterators, BlockTypesBySelection) {
  struct Case {
    const char* name;
    std::int32_t selection;
    // The expected items are in walk order. Of the three types typeC alone has no family, and
    // there is no SFC template.
    std::vector<Item> items;
  } cases[] = {
      {"all", ISEL_ALL, {{typeA, IOT_FB_TYPE}, {typeB, IOT_FUNCTION_TYPE}, {typeC, IOT_FUNCTION_TYPE}}},
      {"FB types", ISEL_FB_TYPES, {{typeA, IOT_FB_TYPE}}},
      {"function types", ISEL_FUNCTION_TYPES, {{typeB, IOT_FUNCTION_TYPE}, {typeC, IOT_FUNCTION_TYPE}}},
      {"without family", ISEL_TYPES_WITHOUT_FAMILY, {{typeC, IOT_FUNCTION_TYPE}}},
      {"SFC templates", ISEL_SFC_TEMPLATES, {}},
  };
  for (const Case& c : cases) {
    Walk w = walk([&](std::int32_t mode, std::uint64_t* id, std::int32_t* kind) {
      return iec_BlockTypesGet(mode, c.selection, plant.cpu, id, kind, TV_OWN_TRANSACTION);
    });
    EXPECT_EQ(w.items, c.items) << c.name;
    // An empty selection has no last item to report, so it ends with RES_NO_ITEM on the first
    // call.
    EXPECT_EQ(w.end, c.items.empty() ? RES_NO_ITEM : RES_LAST_ITEM) << c.name;
  }
}

TEST_F(IecIterators, ThePresetKindIsWrittenBeforeTheWalkAndARefusedSelectionLeavesIt) {
  // A new CPU without block types makes the walk find nothing, so what the outputs hold afterwards
  // was written apart from any item.
  std::uint64_t other = tvtest::makeCpu(plant.project, "NOFB", CF_IEC);
  // The values 99 and -1 are marks: afterwards the id is 0 and the kind is that of the selection,
  // although no item was delivered.
  std::uint64_t id = 99;
  std::int32_t kind = -1;
  tvtest::Word w = read(iec_BlockTypesGet(MODE_FIRST, ISEL_FB_TYPES, other, &id, &kind, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NO_ITEM);
  EXPECT_EQ(w.location, 9);
  EXPECT_EQ(kind, IOT_FB_TYPE);
  EXPECT_EQ(id, 0u);

  // The mark is set again, because the call above has overwritten it. This time it must survive,
  // as the selection is refused before the kind is written.
  kind = -1;
  w = read(iec_BlockTypesGet(MODE_FIRST, 21, plant.cpu, &id, &kind, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_SELECTION_NOT_ACCEPTED);
  EXPECT_EQ(w.location, 4);
  EXPECT_EQ(kind, -1);
  w = read(iec_TaskElementsGet(MODE_FIRST, 21, task, &id, &kind, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_SELECTION_NOT_ACCEPTED);
  EXPECT_EQ(w.location, 3);
  EXPECT_EQ(kind, -1);
}

TEST_F(IecIterators, TheLightTwinOfTheBlockTypeWalkKeepsAWalkOfItsOwn) {
  std::uint64_t a = 0, b = 0;
  std::int32_t kind = 0;
  // The two walks are interleaved on purpose. With one shared position the last call would move on
  // from typeB to typeC; with separate ones both twins deliver typeB.
  ASSERT_EQ(read(iec_BlockTypesGet(MODE_FIRST, ISEL_ALL, plant.cpu, &a, &kind, TV_OWN_TRANSACTION)).id, RES_OK);
  ASSERT_EQ(read(gld_BlockTypesGet(MODE_FIRST, ISEL_ALL, plant.cpu, &b, &kind, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(a, typeA);
  EXPECT_EQ(b, typeA);
  ASSERT_EQ(read(iec_BlockTypesGet(MODE_NEXT, ISEL_ALL, plant.cpu, &a, &kind, TV_OWN_TRANSACTION)).id, RES_OK);
  ASSERT_EQ(read(gld_BlockTypesGet(MODE_NEXT, ISEL_ALL, plant.cpu, &b, &kind, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(a, typeB);
  EXPECT_EQ(b, typeB);
}

TEST_F(IecIterators, FamilyTypesVariableTypesAndVariables) {
  struct Case {
    const char* name;
    // The iterators differ in their arguments, so each row carries its own call, brought into the
    // common form that walk expects.
    Step step;
    std::vector<Item> items;
  } cases[] = {
      {"family, all",
       [&](std::int32_t m, std::uint64_t* id, std::int32_t* k) {
         return iec_FamilyBlockTypesGet(m, ISEL_ALL, family, id, k, TV_OWN_TRANSACTION);
       },
       {{typeA, IOT_FB_TYPE}, {typeB, IOT_FUNCTION_TYPE}}},
      {"family, functions",
       [&](std::int32_t m, std::uint64_t* id, std::int32_t* k) {
         return iec_FamilyBlockTypesGet(m, ISEL_FUNCTION_TYPES, family, id, k, TV_OWN_TRANSACTION);
       },
       {{typeB, IOT_FUNCTION_TYPE}}},
      {"variable types of A, outputs",
       [&](std::int32_t m, std::uint64_t* id, std::int32_t* k) {
         // The result is a variable type, not a variable, so the expected id is obtained from the
         // output of b1 through paraTypeOf.
         return iec_VarTypesGet(m, ISEL_OUT_VAR_TYPES, typeA, id, k, TV_OWN_TRANSACTION);
       },
       {{tvtest::paraTypeOf(b1Out), IOT_OUT_VAR_TYPE}}},
      {"variables of B1, inputs",
       [&](std::int32_t m, std::uint64_t* id, std::int32_t* k) {
         return iec_VarsGet(m, ISEL_IN_VARS, b1, id, k, TV_OWN_TRANSACTION);
       },
       {{b1In1, IOT_IN_VAR}, {tvtest::paraOf(b1, "IN2"), IOT_IN_VAR}, {tvtest::paraOf(b1, "S"), IOT_IN_VAR}}},
      {"variables of B1, outputs",
       [&](std::int32_t m, std::uint64_t* id, std::int32_t* k) {
         return iec_VarsGet(m, ISEL_OUT_VARS, b1, id, k, TV_OWN_TRANSACTION);
       },
       {{b1Out, IOT_OUT_VAR}}},
      {"variables of the nested chart",
       [&](std::int32_t m, std::uint64_t* id, std::int32_t* k) {
         // The same iterator takes a chart in place of a block; its pin is then reported with the
         // chart's own variable kind.
         return iec_VarsGet(m, ISEL_ALL, nested, id, k, TV_OWN_TRANSACTION);
       },
       {{pin, IOT_CHART_IN_VAR}}},
      {"global variables",
       [&](std::int32_t m, std::uint64_t* id, std::int32_t* k) {
         *k = 0;
         // This iterator reports no kind. The step sets it to 0 itself, which replaces the -1 from
         // walk and matches the expected items.
         return iec_GlobalVarsGet(m, plant.cpu, id, TV_OWN_TRANSACTION);
       },
       {{gvA, 0}, {gvB, 0}}},
      {"tasks",
       [&](std::int32_t m, std::uint64_t* id, std::int32_t* k) {
         *k = 0;
         // Tasks are delivered without a kind too, so the 0 is again set by the step.
         return iec_TasksGet(m, plant.cpu, id, TV_OWN_TRANSACTION);
       },
       {{task, 0}}},
  };
  for (const Case& c : cases) {
    Walk w = walk(c.step);
    EXPECT_EQ(w.items, c.items) << c.name;
    // Each row expects at least one item, so the common ending is the last item and not
    // RES_NO_ITEM.
    EXPECT_EQ(w.end, RES_LAST_ITEM) << c.name;
  }
  // The all-selection of the variable types asks each type's kind.
  Walk types = walk([&](std::int32_t m, std::uint64_t* id, std::int32_t* k) {
    return iec_VarTypesGet(m, ISEL_ALL, typeA, id, k, TV_OWN_TRANSACTION);
  });
  std::vector<std::int32_t> kinds;
  for (const Item& i : types.items) kinds.push_back(i.kind);
  // Only the kinds are compared here: three inputs come first and the output follows, each with
  // the kind of its own side.
  EXPECT_EQ(kinds, (std::vector<std::int32_t>{IOT_IN_VAR_TYPE, IOT_IN_VAR_TYPE, IOT_IN_VAR_TYPE, IOT_OUT_VAR_TYPE}));
}

TEST_F(IecIterators, TaskElementsGiveGroupsWithNineAndSfcChartsNotTheirBodies) {
  Walk all = walk([&](std::int32_t m, std::uint64_t* id, std::int32_t* k) {
    return iec_TaskElementsGet(m, ISEL_ALL, task, id, k, TV_OWN_TRANSACTION);
  });
  // The run sequence of the task holds the body of the SFC, but the iterator hands out the chart
  // it belongs to.
  EXPECT_EQ(all.items, (std::vector<Item>{{group, IOT_PROC_GROUP}, {sfc.chart, IOT_SFC}}));
  EXPECT_EQ(all.end, RES_LAST_ITEM);

  struct Case {
    std::int32_t selection;
    std::vector<Item> items;
  } cases[] = {
      {ISEL_PROC_GROUPS, {{group, IOT_PROC_GROUP}}},
      {ISEL_SFCS, {{sfc.chart, IOT_SFC}}},
      {ISEL_FB_INSTANCES, {}},
  };
  // No function block instance is found, since b1 stands in the group and not directly in the
  // task.
  for (const Case& c : cases) {
    Walk w = walk([&](std::int32_t m, std::uint64_t* id, std::int32_t* k) {
      return iec_TaskElementsGet(m, c.selection, task, id, k, TV_OWN_TRANSACTION);
    });
    EXPECT_EQ(w.items, c.items) << c.selection;
  }
}

TEST_F(IecIterators, GroupBlocksTheSixZeroFormNeverReportsTheLastItem) {
  std::uint64_t id = 0;
  std::int32_t kind = 0;
  tvtest::Word w = read(iec_ProcessingGroupBlocksGetV6_0(MODE_FIRST, ISEL_ALL, group, &id, &kind, TV_OWN_TRANSACTION));
  // The block b1 is followed by another, so RES_OK is what both forms give here; they part at b2.
  EXPECT_EQ(w.id, RES_OK);
  EXPECT_EQ(Item({id, kind}), Item({b1, IOT_FB_INSTANCE}));
  w = read(iec_ProcessingGroupBlocksGetV6_0(MODE_NEXT, ISEL_ALL, group, &id, &kind, TV_OWN_TRANSACTION));
  // This is the last block, yet the answer is RES_OK. A caller of this form learns of the end only
  // from one more call, which brings no item.
  EXPECT_EQ(w.id, RES_OK);
  EXPECT_EQ(Item({id, kind}), Item({b2, IOT_FUNCTION_INSTANCE}));
  w = read(iec_ProcessingGroupBlocksGetV6_0(MODE_NEXT, ISEL_ALL, group, &id, &kind, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NO_ITEM);
  EXPECT_EQ(w.location, 24);

  Walk plain = walk([&](std::int32_t m, std::uint64_t* i, std::int32_t* k) {
    return iec_ProcessingGroupBlocksGet(m, ISEL_ALL, group, i, k, TV_OWN_TRANSACTION);
  });
  EXPECT_EQ(plain.items, (std::vector<Item>{{b1, IOT_FB_INSTANCE}, {b2, IOT_FUNCTION_INSTANCE}}));
  // The plain form delivers the same two blocks but marks the second as the last, so no further
  // call is needed.
  EXPECT_EQ(plain.end, RES_LAST_ITEM);
  Walk functions = walk([&](std::int32_t m, std::uint64_t* i, std::int32_t* k) {
    return iec_ProcessingGroupBlocksGet(m, ISEL_FUNCTION_INSTANCES, group, i, k, TV_OWN_TRANSACTION);
  });
  EXPECT_EQ(functions.items, (std::vector<Item>{{b2, IOT_FUNCTION_INSTANCE}}));
}

TEST_F(IecIterators, ChartsOfAResourceBySelection) {
  struct Case {
    std::int32_t selection;
    std::vector<Item> items;
  } cases[] = {
      {ISEL_ALL, {{chart, IOT_JIX_CHART}, {nested, IOT_JIX_CHART}, {sfc.chart, IOT_SFC}}},
      {ISEL_JIX_CHARTS, {{chart, IOT_JIX_CHART}, {nested, IOT_JIX_CHART}}},
      {ISEL_SFCS, {{sfc.chart, IOT_SFC}}},
      {ISEL_DRIVER_JIX_CHARTS, {}},
  };
  // The nested chart is listed beside the chart that contains it, so the walk goes over the charts
  // of the resource at each level shown here.
  for (const Case& c : cases) {
    Walk w = walk([&](std::int32_t m, std::uint64_t* id, std::int32_t* k) {
      return iec_ChartsGet(m, c.selection, plant.cpu, id, k, TV_OWN_TRANSACTION);
    });
    EXPECT_EQ(w.items, c.items) << c.selection;
  }
}

TEST_F(IecIterators, TwoCallerStatesWalkOneChartIndependently) {
  // The position of a walk lies in the caller's buffer, not in the library, so two buffers allow
  // two walks over the same chart.
  std::uint8_t s1[IEC_LINK_STATE_SIZE] = {}, s2[IEC_LINK_STATE_SIZE] = {};
  std::vector<std::uint64_t> got1, got2;
  std::uint32_t e1 = RES_OK, e2 = RES_OK;
  // Both walks advance in turn until each has ended. The limit on got1 keeps the loop finite if an
  // end is never reported.
  for (std::int32_t mode = MODE_FIRST; (e1 == RES_OK || e2 == RES_OK) && got1.size() < 10; mode = MODE_NEXT) {
    std::uint64_t id = 0;
    std::int32_t kind = 0;
    // A walk that has ended is not called again, since another step would replace its result.
    if (e1 == RES_OK) {
      e1 = read(iec_JixBlocksGet(mode, ISEL_ALL, chart, s1, &id, &kind, TV_OWN_TRANSACTION)).id;
      if (e1 == RES_OK || e1 == RES_LAST_ITEM) got1.push_back(id);
    }
    if (e2 == RES_OK) {
      e2 = read(iec_JixBlocksGet(mode, ISEL_ALL, chart, s2, &id, &kind, TV_OWN_TRANSACTION)).id;
      if (e2 == RES_OK || e2 == RES_LAST_ITEM) got2.push_back(id);
    }
  }
  // Each walk must see the full list in order. With a shared position the objects would be split
  // between the two.
  std::vector<std::uint64_t> expected{b1, b2, nested};
  EXPECT_EQ(got1, expected);
  EXPECT_EQ(got2, expected);
}

TEST_F(IecIterators, ChartBlocksBySelectionWithTheirKinds) {
  struct Case {
    std::int32_t selection;
    std::vector<Item> items;
  } cases[] = {
      {ISEL_ALL, {{b1, IOT_FB_INSTANCE}, {b2, IOT_FUNCTION_INSTANCE}, {nested, IOT_JIX_CHART}}},
      {ISEL_JIX_CHARTS, {{nested, IOT_JIX_CHART}}},
      {ISEL_FB_INSTANCES, {{b1, IOT_FB_INSTANCE}}},
      {ISEL_FUNCTION_INSTANCES, {{b2, IOT_FUNCTION_INSTANCE}}},
      {ISEL_BLOCKS, {{b1, IOT_FB_INSTANCE}, {b2, IOT_FUNCTION_INSTANCE}}},
      {ISEL_BLOCKS_WITH_SFC_BODY, {}},
  };
  for (const Case& c : cases) {
    // The state is new for each selection, so no walk starts from what the previous one left.
    std::uint8_t state[IEC_LINK_STATE_SIZE] = {};
    Walk w = walk([&](std::int32_t m, std::uint64_t* id, std::int32_t* k) {
      return iec_JixBlocksGet(m, c.selection, chart, state, id, k, TV_OWN_TRANSACTION);
    });
    EXPECT_EQ(w.items, c.items) << c.selection;
  }
}

TEST_F(IecIterators, AnSfcChartIsNoJixChartAlsoOnModeNext) {
  std::uint8_t state[IEC_LINK_STATE_SIZE] = {};
  std::uint64_t id = 0;
  std::int32_t kind = 0;
  // The second round uses a state that no successful first call has filled. The answer is still
  // RES_NOT_CHART, so the kind of the start object is examined before the state is used.
  for (std::int32_t mode : {MODE_FIRST, MODE_NEXT}) {
    tvtest::Word w = read(iec_JixBlocksGet(mode, ISEL_ALL, sfc.chart, state, &id, &kind, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, RES_NOT_CHART) << mode;
    EXPECT_EQ(w.location, 4) << mode;
  }
}

TEST_F(IecIterators, StructureElementsOfAStructTypeAndOfAStructuredVariable) {
  std::uint8_t state[IEC_LINK_STATE_SIZE] = {};
  std::vector<std::uint64_t> got;
  std::uint64_t element = 0;
  // This iterator reports no kind, so the walk is written out here instead of going through the
  // helper.
  std::uint32_t e = read(iec_StructureElementsGet(MODE_FIRST, varTypeS, state, &element, TV_OWN_TRANSACTION)).id;
  for (int i = 0; e == RES_OK && i < 10; ++i) {
    got.push_back(element);
    e = read(iec_StructureElementsGet(MODE_NEXT, varTypeS, state, &element, TV_OWN_TRANSACTION)).id;
  }
  // The loop stops at the last item without storing it, so that element is added here.
  if (e == RES_LAST_ITEM) got.push_back(element);
  EXPECT_EQ(got, (std::vector<std::uint64_t>{member1, member2}));
  EXPECT_EQ(e, RES_LAST_ITEM);

  std::uint64_t para = tvtest::paraOf(b2, "X");
  // Gives the input X of b2 two elements, whose ids come back in the order in which the walk must
  // deliver them.
  std::vector<std::uint64_t> elements = tvtest::makeStructure(para, member1, 2);
  // The walk over the variable is separate from the one over the type and gets a state of its own.
  std::uint8_t state2[IEC_LINK_STATE_SIZE] = {};
  ASSERT_EQ(read(iec_StructureElementsGet(MODE_FIRST, para, state2, &element, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(element, elements[0]);
  ASSERT_EQ(read(iec_StructureElementsGet(MODE_NEXT, para, state2, &element, TV_OWN_TRANSACTION)).id, RES_LAST_ITEM);
  EXPECT_EQ(element, elements[1]);
}

TEST_F(IecIterators, AVariableTypeOfAnotherDataTypeHasNoElements) {
  std::uint8_t state[IEC_LINK_STATE_SIZE] = {};
  // The 77 shows that the output is written even without an item: it must be 0 afterwards.
  std::uint64_t element = 77;
  tvtest::Word w =
      read(iec_StructureElementsGet(MODE_FIRST, tvtest::paraTypeOf(b1Out), state, &element, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NO_ITEM);
  EXPECT_EQ(w.location, 39);
  EXPECT_EQ(element, 0u);
}

TEST_F(IecIterators, StartObjectsOfOtherKindsAreRefusedOnModeFirst) {
  // The calls in the table capture these variables by reference, so they are declared before it
  // and outlive the loop.
  std::uint64_t id = 0;
  std::int32_t kind = 0;
  std::uint8_t state[IEC_LINK_STATE_SIZE] = {};
  // Each row holds a complete call, since the iterators take different arguments. The last one has
  // a proper start object and fails because its output pointer is null; the structure elements are
  // asked with MODE_NEXT, so that mode refuses a wrong kind as well.
  struct Case {
    const char* name;
    std::function<std::uint64_t()> call;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"families", [&] { return iec_FamiliesGet(MODE_FIRST, chart, &id, TV_OWN_TRANSACTION); }, RES_NOT_RESOURCE, 2},
      {"block types",
       [&] { return iec_BlockTypesGet(MODE_FIRST, ISEL_ALL, typeA, &id, &kind, TV_OWN_TRANSACTION); },
       RES_NOT_RESOURCE, 2},
      {"family types",
       [&] { return iec_FamilyBlockTypesGet(MODE_FIRST, ISEL_ALL, typeA, &id, &kind, TV_OWN_TRANSACTION); },
       RES_NOT_FAMILY, 2},
      {"variable types",
       [&] { return iec_VarTypesGet(MODE_FIRST, ISEL_ALL, b1, &id, &kind, TV_OWN_TRANSACTION); },
       RES_NOT_BLOCK_TYPE, 2},
      {"global variables", [&] { return iec_GlobalVarsGet(MODE_FIRST, program, &id, TV_OWN_TRANSACTION); },
       RES_NOT_RESOURCE, 2},
      {"tasks", [&] { return iec_TasksGet(MODE_FIRST, task, &id, TV_OWN_TRANSACTION); }, RES_NOT_RESOURCE, 2},
      {"task elements",
       [&] { return iec_TaskElementsGet(MODE_FIRST, ISEL_ALL, group, &id, &kind, TV_OWN_TRANSACTION); },
       RES_NOT_TASK_ANCHOR, 2},
      {"group blocks",
       [&] { return iec_ProcessingGroupBlocksGet(MODE_FIRST, ISEL_ALL, task, &id, &kind, TV_OWN_TRANSACTION); },
       RES_NOT_PROC_GROUP, 4},
      {"variables", [&] { return iec_VarsGet(MODE_FIRST, ISEL_ALL, typeA, &id, &kind, TV_OWN_TRANSACTION); },
       RES_WRONG_KIND, 5},
      {"charts", [&] { return iec_ChartsGet(MODE_FIRST, ISEL_ALL, chart, &id, &kind, TV_OWN_TRANSACTION); },
       RES_WRONG_KIND, 7},
      {"chart blocks",
       [&] { return iec_JixBlocksGet(MODE_FIRST, ISEL_ALL, b1, state, &id, &kind, TV_OWN_TRANSACTION); },
       RES_NOT_CHART, 2},
      {"structure elements", [&] { return iec_StructureElementsGet(MODE_NEXT, b1, state, &id, TV_OWN_TRANSACTION); },
       RES_WRONG_KIND, 5},
      {"null output", [&] { return iec_TasksGet(MODE_FIRST, plant.cpu, nullptr, TV_OWN_TRANSACTION); },
       RES_INVALID_VALUE, 90},
  };
  // Reading with a wrong start object must not alter the database, and one dump is enough for the
  // whole table.
  std::string before = quassel_ctl_Dump();
  for (const Case& c : cases) {
    tvtest::Word w = read(c.call());
    EXPECT_EQ(w.id, c.code) << c.name;
    EXPECT_EQ(w.location, c.location) << c.name;
  }
  EXPECT_EQ(quassel_ctl_Dump(), before);
  // A refusal must also end the transaction that the call opened for itself, otherwise the refused
  // calls would add up here.
  EXPECT_EQ(quassel_ctl_OpenTransactions(), 0u);
}

TEST_F(IecIterators, AStateOfAnotherWalkIsRefusedByTheStoreNotWalkedElsewhere) {
  std::uint8_t state[IEC_LINK_STATE_SIZE] = {};
  std::uint64_t id = 0;
  std::int32_t kind = 0;
  // After this call the state points into the walk over the outer chart.
  ASSERT_EQ(read(iec_JixBlocksGet(MODE_FIRST, ISEL_ALL, chart, state, &id, &kind, TV_OWN_TRANSACTION)).id, RES_OK);
  // The nested chart gets a block, so the refusal below cannot be mistaken for a walk over an
  // empty chart.
  tvtest::makeBlock(nested, typeC, "INNER");
  id = 0;
  // The chart is of the right kind and only the state belongs elsewhere, so the error comes from
  // the store. The id, reset just before, must stay 0.
  tvtest::Word w = read(iec_JixBlocksGet(MODE_NEXT, ISEL_ALL, nested, state, &id, &kind, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, TMS_BAD_CURSOR);
  EXPECT_EQ(w.location, 14);
  EXPECT_EQ(id, 0u);

  // A task walk continued on a group: the store refuses the task's position.
  ASSERT_EQ(read(iec_TaskElementsGet(MODE_FIRST, ISEL_ALL, task, &id, &kind, TV_OWN_TRANSACTION)).id, RES_OK);
  w = read(iec_TaskElementsGet(MODE_NEXT, ISEL_ALL, group, &id, &kind, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, TMS_BAD_CURSOR);
  EXPECT_EQ(w.location, 25);
}

TEST_F(IecIterators, AFailingServerCallIsTheCalleesFailure) {
  // The server call that determines an object's kind is made to fail with a chosen error. The
  // iterator must pass on exactly that id, not one of its own, and report the location of the
  // failed step.
  morrin_ctl_FailCall("srv_IecObjectTypeGet", 1, RES_DB_INCONSISTENT);
  std::uint64_t id = 0;
  std::int32_t kind = 0;
  tvtest::Word w = read(iec_VarsGet(MODE_FIRST, ISEL_ALL, b1, &id, &kind, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 16);
  // The early exit after the failure must close the call's own transaction as well.
  EXPECT_EQ(quassel_ctl_OpenTransactions(), 0u);
}

}  // namespace
}  // namespace iterators_test
