// The Q2 generator's exports refuse null pointers (a callback, a record, a
// value in or out) without crashing and without changing the store.
#include <gtest/gtest.h>

#include <talvex/gen_q2.h>
#include <talvex/talvex.h>

#include "support/null_table.h"

namespace gen_q2_null_test {
namespace {

using W = tvtest::NullWorld;
// Shared by the four tables of this file, whose rows call the exports directly and hand their null
// in place of one argument. A row keeps its locals inside its lambda and takes its handles from
// the world it is given, so no row depends on a value left behind by another.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Each call here has exactly one pointer, which is why the lambdas declare nothing. The null is an
// input for the Set calls and the callback for gen_Q2DoCodeGeneration, whereas the Get calls
// receive it as the place for their result. The same code is expected in both directions, so a
// setter may not take a null as a request to clear the stored value.
const tvtest::NullRow kRunRows[] = {
    {"gen_Q2DoCodeGeneration", RES_INVALID_VALUE, [](const W& w) { return gen_Q2DoCodeGeneration(w.cpu, nullptr, 0, kOwn); }},
    {"gen_Q2ProgGenDateSet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2ProgGenDateSet(w.cpu, nullptr, kOwn); }},
    {"gen_Q2ProgConfigDataSet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2ProgConfigDataSet(w.cpu, nullptr, kOwn); }},
    {"gen_Q2RangeOfNumbersSet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2RangeOfNumbersSet(w.cpu, nullptr, kOwn); }},
    {"gen_Q2RangeOfNumbersGet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2RangeOfNumbersGet(w.cpu, nullptr, kOwn); }},
    {"gen_Q2ProgAttrGet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2ProgAttrGet(w.cpu, nullptr, kOwn); }},
};

// The whole array is handed over, so its length comes from the initialiser and a row added to the
// table is run without a count to update.
TEST(NullPointers, Q2GeneratorRunAndProgramState) { tvtest::expectNullRows(kRunRows); }

// The calls that list things start with MODE_FIRST, so a row needs no earlier call to set up a
// position. Where a call has several pointers, there is one row for each: gen_Q2BlockTypeParasGet
// takes a position, an id and a record, so its three rows null them in turn and pass &p, &id or &o
// for the other two. With more than one null in a row, the result would not show which check had
// answered. The parent handle differs from call to call, for example w.cpu for the block types and
// w.blockType for their parameters.
const tvtest::NullRow kStructureRows[] = {
    {"gen_Q2BlocksCount", RES_INVALID_VALUE, [](const W& w) { return gen_Q2BlocksCount(w.cpu, 0, nullptr, kOwn); }},
    {"gen_Q2TasksCount", RES_INVALID_VALUE, [](const W& w) { return gen_Q2TasksCount(w.cpu, 0, nullptr, kOwn); }},
    {"gen_Q2GroupsCount", RES_INVALID_VALUE, [](const W& w) { return gen_Q2GroupsCount(w.cpu, 0, nullptr, kOwn); }},
    {"gen_Q2TasksGet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2TasksGet(MODE_FIRST, w.cpu, nullptr, kOwn); }},
    {"gen_Q2TaskAttrGet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2TaskAttrGet(w.task, nullptr, kOwn); }},
    {"gen_Q2TaskElemsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2TaskElemsGet(MODE_FIRST, w.task, nullptr, kOwn); }},
    {"gen_Q2GroupsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2GroupsGet(MODE_FIRST, w.cpu, nullptr, kOwn); }},
    {"gen_Q2GroupBlocksGet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2GroupBlocksGet(MODE_FIRST, w.task, nullptr, kOwn); }},
    {"gen_Q2BlockTypesGet/id", RES_INVALID_VALUE, [](const W& w) { OutQ2BlockType o; return gen_Q2BlockTypesGet(MODE_FIRST, w.cpu, nullptr, &o, kOwn); }},
    {"gen_Q2BlockTypesGet/record", RES_INVALID_VALUE, [](const W& w) { TvObjectId id = 0; return gen_Q2BlockTypesGet(MODE_FIRST, w.cpu, &id, nullptr, kOwn); }},
    {"gen_Q2BlockTypeParasGet/position", RES_INVALID_VALUE, [](const W& w) { TvObjectId id = 0; OutQ2BlockTypePara o; return gen_Q2BlockTypeParasGet(MODE_FIRST, w.blockType, nullptr, &id, &o, kOwn); }},
    {"gen_Q2BlockTypeParasGet/id", RES_INVALID_VALUE, [](const W& w) { PcLinkIterator p{}; OutQ2BlockTypePara o; return gen_Q2BlockTypeParasGet(MODE_FIRST, w.blockType, &p, nullptr, &o, kOwn); }},
    {"gen_Q2BlockTypeParasGet/record", RES_INVALID_VALUE, [](const W& w) { PcLinkIterator p{}; TvObjectId id = 0; return gen_Q2BlockTypeParasGet(MODE_FIRST, w.blockType, &p, &id, nullptr, kOwn); }},
};

// Kept apart from the run and pin tables, so a failure here points to the counts, tasks, groups or
// block types.
TEST(NullPointers, Q2GeneratorStructure) { tvtest::expectNullRows(kStructureRows); }

// The argument order is mode, parent, position, id, record for the calls that take a
// PcLinkIterator, and mode, parent, id, record for the signal and passed-on input calls. The
// labels follow these names, not the argument numbers: in gen_Q2ParasGet/id the null is the fourth
// argument, in gen_Q2InVarsSignalGet/id it is the third. The calls with one pointer carry no
// suffix. The parent must fit the call when a row is copied: most take w.block, the Jix parameters
// take w.chart, and gen_Q2SignalsGet and gen_Q2JixInterfaceAssignmentsGet take w.para.
const tvtest::NullRow kPinRows[] = {
    {"gen_Q2ParasGet/position", RES_INVALID_VALUE, [](const W& w) { TvObjectId id = 0; OutQ2Para o; return gen_Q2ParasGet(MODE_FIRST, w.block, nullptr, &id, &o, kOwn); }},
    {"gen_Q2ParasGet/id", RES_INVALID_VALUE, [](const W& w) { PcLinkIterator p{}; OutQ2Para o; return gen_Q2ParasGet(MODE_FIRST, w.block, &p, nullptr, &o, kOwn); }},
    {"gen_Q2ParasGet/record", RES_INVALID_VALUE, [](const W& w) { PcLinkIterator p{}; TvObjectId id = 0; return gen_Q2ParasGet(MODE_FIRST, w.block, &p, &id, nullptr, kOwn); }},
    {"gen_Q2BlockParasGet/position", RES_INVALID_VALUE, [](const W& w) { TvObjectId id = 0; OutQ2Para o; return gen_Q2BlockParasGet(MODE_FIRST, w.block, nullptr, &id, &o, kOwn); }},
    {"gen_Q2BlockParasGet/record", RES_INVALID_VALUE, [](const W& w) { PcLinkIterator p{}; TvObjectId id = 0; return gen_Q2BlockParasGet(MODE_FIRST, w.block, &p, &id, nullptr, kOwn); }},
    {"gen_Q2JixParasGet/position", RES_INVALID_VALUE, [](const W& w) { TvObjectId id = 0; OutQ2JixPara o; return gen_Q2JixParasGet(MODE_FIRST, w.chart, nullptr, &id, &o, kOwn); }},
    {"gen_Q2JixParasGet/record", RES_INVALID_VALUE, [](const W& w) { PcLinkIterator p{}; TvObjectId id = 0; return gen_Q2JixParasGet(MODE_FIRST, w.chart, &p, &id, nullptr, kOwn); }},
    {"gen_Q2ParasWithResrcGet/id", RES_INVALID_VALUE, [](const W& w) { PcLinkIterator p{}; OutQ2ParaWithResrc o; return gen_Q2ParasWithResrcGet(MODE_FIRST, w.block, &p, nullptr, &o, kOwn); }},
    {"gen_Q2ParasWithResrcGet/record", RES_INVALID_VALUE, [](const W& w) { PcLinkIterator p{}; TvObjectId id = 0; return gen_Q2ParasWithResrcGet(MODE_FIRST, w.block, &p, &id, nullptr, kOwn); }},
    {"gen_Q2InVarsSignalGet/id", RES_INVALID_VALUE, [](const W& w) { OutQ2Signal o; return gen_Q2InVarsSignalGet(MODE_FIRST, w.block, nullptr, &o, kOwn); }},
    {"gen_Q2InVarsSignalGet/record", RES_INVALID_VALUE, [](const W& w) { TvObjectId id = 0; return gen_Q2InVarsSignalGet(MODE_FIRST, w.block, &id, nullptr, kOwn); }},
    {"gen_Q2OutVarsSignalGet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2OutVarsSignalGet(MODE_FIRST, w.block, nullptr, kOwn); }},
    {"gen_Q2SignalsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2SignalsGet(MODE_FIRST, w.para, nullptr, kOwn); }},
    {"gen_Q2PassedOnInVarsGet/id", RES_INVALID_VALUE, [](const W& w) { OutQ2VarAssignment o; return gen_Q2PassedOnInVarsGet(MODE_FIRST, w.block, nullptr, &o, kOwn); }},
    {"gen_Q2PassedOnInVarsGet/record", RES_INVALID_VALUE, [](const W& w) { TvObjectId id = 0; return gen_Q2PassedOnInVarsGet(MODE_FIRST, w.block, &id, nullptr, kOwn); }},
    {"gen_Q2PassedOnOutVarsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2PassedOnOutVarsGet(MODE_FIRST, w.block, nullptr, kOwn); }},
    {"gen_Q2JixInterfaceAssignmentsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2JixInterfaceAssignmentsGet(MODE_FIRST, w.para, nullptr, kOwn); }},
};

// The test names share the NullPointers suite with the other files, so the second name must stay
// distinct for a filter to pick this table alone.
TEST(NullPointers, Q2GeneratorPinsAndSignals) { tvtest::expectNullRows(kPinRows); }

// The null is an input in all of these rows: the id to be stored. gen_Q2BlockBpIdSet takes two
// pointers of the same type, Q2BpId, so the compiler would not notice if they were swapped; the
// labels first and second give the position of the null. In each of its rows the other pointer
// goes to a value-initialised b, so that just one argument is missing.
const tvtest::NullRow kIdRows[] = {
    {"gen_Q2VarIdSet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2VarIdSet(w.task, nullptr, kOwn); }},
    {"gen_Q2BpIdSet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2BpIdSet(w.task, 0, nullptr, kOwn); }},
    {"gen_Q2TaskBpIdSet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2TaskBpIdSet(w.task, nullptr, kOwn); }},
    {"gen_Q2BlockBpIdSet/first", RES_INVALID_VALUE, [](const W& w) { Q2BpId b{}; return gen_Q2BlockBpIdSet(w.block, w.task, nullptr, &b, kOwn); }},
    {"gen_Q2BlockBpIdSet/second", RES_INVALID_VALUE, [](const W& w) { Q2BpId b{}; return gen_Q2BlockBpIdSet(w.block, w.task, &b, nullptr, kOwn); }},
};

// Setters have a table of their own here because a refusal matters twice for them: the code must
// be right, and nothing may have been stored under the handle.
TEST(NullPointers, Q2GeneratorIds) { tvtest::expectNullRows(kIdRows); }

}  // namespace
}  // namespace gen_q2_null_test
