// The EM readers and inserts refuse null pointers (their outputs and the id
// argument of the binding reader) without crashing and without changing the
// store.
#include <gtest/gtest.h>

#include <talvex/em.h>
#include <talvex/talvex.h>

#include "support/null_table.h"

namespace em_null_test {
namespace {

using W = tvtest::NullWorld;
// Checks null handling from a table. A row pairs a label and the expected result code with a
// lambda that makes one call on the objects of a tvtest::NullWorld, and the single test hands the
// whole table to tvtest::expectNullRows, so a new case is just a new row. The lambdas capture
// nothing and run only when a row is called, not while the table is initialised. What a call needs
// beyond the world, such as a name, a record or an id variable, is made inside the lambda. kOwn is
// the transaction argument the rows share; no row opens a transaction itself.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// The braces zero the whole struct before the first character is set, so the name reads as the
// one-letter text "X" with zeros behind it. The insert rows pass it so that an empty name cannot
// be the reason for a refusal, which leaves the null output as the thing under test.
EmName emName() {
  EmName n{};
  n.name[0] = 'X';
  return n;
}

// The code is the same in every row, so the label is what tells one failure from another.
// em_ParaEmParaGet has two rows because both its id and its output are pointers: the first passes
// null with &out, the second &w.para with null. Where a row passes two nulls, as em_ParaTypeGet
// does, the result shows that the call was refused but not which pointer decided it. The insert
// rows pass value-initialised records (the empty braces), so their fields hold no indeterminate
// data.
const tvtest::NullRow kRows[] = {
    {"em_EMTypeGet", RES_INVALID_VALUE, [](const W& w) { return em_EMTypeGet(w.blockType, nullptr, kOwn); }},
    {"em_ParaTypesGet", RES_INVALID_VALUE, [](const W& w) { return em_ParaTypesGet(MODE_FIRST, 1, w.blockType, nullptr, kOwn); }},
    {"em_ParaTypesWithFilterGet", RES_INVALID_VALUE, [](const W& w) { return em_ParaTypesWithFilterGet(MODE_FIRST, 256, w.block, nullptr, kOwn); }},
    {"em_DataTypeConvertToString", RES_INVALID_VALUE, [](const W&) { return em_DataTypeConvertToString(1, nullptr); }},
    {"em_ParaTypeGet", RES_INVALID_VALUE, [](const W& w) { return em_ParaTypeGet(0, w.blockType, nullptr, nullptr, kOwn); }},
    {"em_ParaTypeGetV6_1", RES_INVALID_VALUE, [](const W& w) { return em_ParaTypeGetV6_1(0, w.blockType, nullptr, nullptr, kOwn); }},
    {"em_ParaTypeGetV6_2", RES_INVALID_VALUE, [](const W& w) { return em_ParaTypeGetV6_2(w.block, w.blockType, nullptr, nullptr, kOwn); }},
    {"em_BlockTypeParasGet", RES_INVALID_VALUE, [](const W& w) { return em_BlockTypeParasGet(MODE_FIRST, 0, w.blockType, nullptr, nullptr, kOwn); }},
    {"em_EnumsGet", RES_INVALID_VALUE, [](const W& w) { return em_EnumsGet(MODE_FIRST, w.blockType, nullptr, kOwn); }},
    {"em_ControlStrategiesGet", RES_INVALID_VALUE, [](const W& w) { return em_ControlStrategiesGet(0, w.blockType, MODE_FIRST, nullptr, nullptr, kOwn); }},
    {"em_ParaTypePositionGet", RES_INVALID_VALUE, [](const W& w) { return em_ParaTypePositionGet(w.blockType, nullptr, kOwn); }},
    {"em_ParaEmParaGet", RES_INVALID_VALUE, [](const W&) { TvObjectId out = 0; return em_ParaEmParaGet(nullptr, &out, kOwn); }},
    {"em_ParaEmParaGet out", RES_INVALID_VALUE, [](const W& w) { return em_ParaEmParaGet(&w.para, nullptr, kOwn); }},
    {"em_SetpointInsertV6_2", RES_INVALID_VALUE, [](const W& w) { return em_SetpointInsertV6_2(0, w.blockType, emName(), EmSetpointRecordV6_2{}, 0, nullptr, kOwn); }},
    {"em_SetpointInsertV6_1", RES_INVALID_VALUE, [](const W& w) { return em_SetpointInsertV6_1(0, w.blockType, emName(), EmSetpointRecordV6_1{}, 0, nullptr, kOwn); }},
    {"em_SetpointInsert", RES_INVALID_VALUE, [](const W& w) { return em_SetpointInsert(0, w.blockType, emName(), EmSetpointRecord{}, 0, nullptr, kOwn); }},
    {"em_ControlStrategyInsertV6_2", RES_INVALID_VALUE, [](const W& w) { return em_ControlStrategyInsertV6_2(0, w.blockType, emName(), EmControlStrategyRecordV6_2{}, 0, nullptr, kOwn); }},
    {"em_ControlStrategyInsert", RES_INVALID_VALUE, [](const W& w) { return em_ControlStrategyInsert(0, w.blockType, emName(), EmControlStrategyRecord{}, 0, nullptr, kOwn); }},
    {"em_BlockInsert", RES_INVALID_VALUE, [](const W& w) { return em_BlockInsert(0, w.blockType, emName(), EmBlockRecord{}, 0, nullptr, kOwn); }},
    {"em_TimerInsert", RES_INVALID_VALUE, [](const W& w) { return em_TimerInsert(0, w.blockType, emName(), EmTimerRecord{}, 0, nullptr, kOwn); }},
    {"em_OPTextInsert", RES_INVALID_VALUE, [](const W& w) { return em_OPTextInsert(0, w.blockType, emName(), EmTextRecord{}, 0, nullptr, kOwn); }},
    {"em_PosiTextInsert", RES_INVALID_VALUE, [](const W& w) { return em_PosiTextInsert(0, w.blockType, emName(), EmTextRecord{}, 0, nullptr, kOwn); }},
    {"em_EMParameterInsertV6_2", RES_INVALID_VALUE, [](const W& w) { return em_EMParameterInsertV6_2(0, w.blockType, emName(), EmParameterRecordV6_2{}, 0, nullptr, kOwn); }},
    {"em_EMParameterInsertV6_1", RES_INVALID_VALUE, [](const W& w) { return em_EMParameterInsertV6_1(0, w.blockType, emName(), EmParameterRecordV6_1{}, 0, nullptr, kOwn); }},
    {"em_EMParameterInsert", RES_INVALID_VALUE, [](const W& w) { return em_EMParameterInsert(0, w.blockType, emName(), EmParameterRecord{}, 0, nullptr, kOwn); }},
    {"em_BatchCategoryGet", RES_INVALID_VALUE, [](const W& w) { return em_BatchCategoryGet(w.blockType, nullptr, kOwn); }},
    {"em_BatchAttrManualGet", RES_INVALID_VALUE, [](const W& w) { return em_BatchAttrManualGet(w.blockType, nullptr, kOwn); }},
    {"em_DefaultCSGet", RES_INVALID_VALUE, [](const W& w) { return em_DefaultCSGet(w.blockType, nullptr, kOwn); }},
    {"em_DefaultCSNumberGet", RES_INVALID_VALUE, [](const W& w) { return em_DefaultCSNumberGet(w.block, nullptr, kOwn); }},
    {"em_CSSetpointsGet", RES_INVALID_VALUE, [](const W&) { TvObjectId sp = 0; return em_CSSetpointsGet(&sp, nullptr, MODE_FIRST, 0, kOwn); }},
    {"em_ContactBlockTypesGet", RES_INVALID_VALUE, [](const W& w) { return em_ContactBlockTypesGet(MODE_FIRST, w.blockType, 0, nullptr, kOwn); }},
    {"em_ContactBlockTypeUpdate", RES_INVALID_VALUE, [](const W& w) { return em_ContactBlockTypeUpdate(w.blockType, nullptr, kOwn); }},
    {"em_NameGenerate", RES_INVALID_VALUE, [](const W& w) { return em_NameGenerate(w.blockType, nullptr, 1, kOwn); }},
    {"em_PrefixGenerate", RES_INVALID_VALUE, [](const W& w) { return em_PrefixGenerate(w.block, nullptr, 8, kOwn); }},
};

// The table goes in without a count and has no end marker, so its length comes from the array
// type; passing a plain pointer instead would lose it. To run this test alone, filter on
// NullPointers.EmReadersAndInserts.
TEST(NullPointers, EmReadersAndInserts) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace em_null_test
