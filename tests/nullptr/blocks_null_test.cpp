// The block services of the general interface (properties of blocks, block
// types and charts; text blocks) refuse null pointers without crashing and
// without changing the store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>

#include "support/null_table.h"

namespace blocks_null_test {
namespace {

using W = tvtest::NullWorld;
// As a constant at namespace scope it can be used inside the row functions without a capture,
// which keeps them all captureless. Every call in the table takes it as its last argument, so the
// rows differ only in the service, the object and the pointer that is null. The unnamed namespace
// keeps this name, and the table's, private to this file, which is why the sibling tests can use
// the same names.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Two kinds of row need care. The "(buffer)" rows pass a real record, zero-initialised except for
// a length of 5 or 8, so the record promises room for text that it does not point to, and that
// inner pointer must be refused as well. The copy with a null list expects RES_NO_ITEM, not
// RES_INVALID_VALUE: a null list counts as one without items, while a null result place beside a
// one-node list is an invalid value. A label with an addition in brackets marks a further row for
// the same service, with another pointer null.
const tvtest::NullRow kRows[] = {
    {"gl_QovIdGet", RES_INVALID_VALUE, [](const W& w) { return gl_QovIdGet(w.block, nullptr, kOwn); }},
    {"gl_ControlStrategyGet", RES_INVALID_VALUE, [](const W& w) { return gl_ControlStrategyGet(w.block, nullptr, kOwn); }},
    {"gl_BlockSymbolStyleGet", RES_INVALID_VALUE, [](const W& w) { return gl_BlockSymbolStyleGet(w.sfcType, nullptr, kOwn); }},
    {"gl_BlockSymbolStyleSet", RES_INVALID_VALUE, [](const W& w) { return gl_BlockSymbolStyleSet(w.sfcType, nullptr, kOwn); }},
    {"gl_TextBlockCreate", RES_INVALID_VALUE, [](const W& w) { return gl_TextBlockCreate(w.chart, nullptr, nullptr, kOwn); }},
    {"gl_TextBlockCreate (id)", RES_INVALID_VALUE, [](const W& w) { OutTextBlock in{}; return gl_TextBlockCreate(w.chart, &in, nullptr, kOwn); }},
    {"gl_TextBlockSet", RES_INVALID_VALUE, [](const W& w) { return gl_TextBlockSet(w.chart, nullptr, kOwn); }},
    {"gl_TextBlockGet", RES_INVALID_VALUE, [](const W& w) { return gl_TextBlockGet(w.chart, nullptr, kOwn); }},
    {"gl_TextBlocksGet", RES_INVALID_VALUE, [](const W& w) { return gl_TextBlocksGet(MODE_FIRST, w.chart, 0xFFFF, nullptr, nullptr, kOwn); }},
    {"gl_TextBlockIdsGet", RES_INVALID_VALUE, [](const W& w) { return gl_TextBlockIdsGet(MODE_FIRST, w.chart, 0xFFFF, nullptr, nullptr, nullptr, kOwn); }},
    {"gld_TextBlockIdsGet", RES_INVALID_VALUE, [](const W& w) { return gld_TextBlockIdsGet(MODE_FIRST, w.chart, 0xFFFF, 0, nullptr, nullptr, nullptr, kOwn); }},
    {"gl_TextBlockCreateV5_2", RES_INVALID_VALUE, [](const W& w) { return gl_TextBlockCreateV5_2(w.chart, nullptr, nullptr, kOwn); }},
    {"gl_TextBlockCreateV5_2 (buffer)", RES_INVALID_VALUE, [](const W& w) { OutTextBlockV5_2 in{}; in.length = 5; TvObjectId id = 0; return gl_TextBlockCreateV5_2(w.chart, &in, &id, kOwn); }},
    {"gl_TextBlockSetV5_2", RES_INVALID_VALUE, [](const W& w) { return gl_TextBlockSetV5_2(w.chart, nullptr, kOwn); }},
    {"gl_TextBlockGetV5_2", RES_INVALID_VALUE, [](const W& w) { return gl_TextBlockGetV5_2(w.chart, nullptr, kOwn); }},
    {"gld_TextBlockGetV5_2", RES_INVALID_VALUE, [](const W& w) { return gld_TextBlockGetV5_2(w.chart, nullptr, kOwn); }},
    {"gl_TextBlocksGetV5_2", RES_INVALID_VALUE, [](const W& w) { return gl_TextBlocksGetV5_2(MODE_FIRST, w.chart, 0xFFFF, nullptr, nullptr, kOwn); }},
    {"gl_TextBlocksGetV5_2 (buffer)", RES_INVALID_VALUE, [](const W& w) { OutTextBlockV5_2 out{}; out.length = 8; TvObjectId id = 0; return gl_TextBlocksGetV5_2(MODE_FIRST, w.chart, 0xFFFF, &out, &id, kOwn); }},
    {"gl_TextBlockCreateV6_0", RES_INVALID_VALUE, [](const W& w) { return gl_TextBlockCreateV6_0(w.chart, nullptr, nullptr, kOwn); }},
    {"gl_PlugsGet", RES_INVALID_VALUE, [](const W& w) { return gl_PlugsGet(MODE_FIRST, w.block, 1, nullptr, nullptr, kOwn); }},
    {"gl_PlugsGet (record)", RES_INVALID_VALUE, [](const W& w) { TvObjectId p = 0; return gl_PlugsGet(MODE_FIRST, w.block, 1, &p, nullptr, kOwn); }},
    {"gl_SignalsGet", RES_INVALID_VALUE, [](const W& w) { return gl_SignalsGet(MODE_FIRST, w.outPara, nullptr, kOwn); }},
    {"gl_AlarmsGet", RES_INVALID_VALUE, [](const W& w) { return gl_AlarmsGet(MODE_FIRST, w.block, nullptr, kOwn); }},
    {"gl_AlarmsGetV6_0", RES_INVALID_VALUE, [](const W& w) { return gl_AlarmsGetV6_0(MODE_FIRST, w.block, nullptr, nullptr, kOwn); }},
    {"gl_AlarmsGetV6_0 (id)", RES_INVALID_VALUE, [](const W& w) { OutAlarm a; return gl_AlarmsGetV6_0(MODE_FIRST, w.block, nullptr, &a, kOwn); }},
    {"gl_AlarmsGetV6_0_1", RES_INVALID_VALUE, [](const W& w) { return gl_AlarmsGetV6_0_1(MODE_FIRST, w.block, nullptr, nullptr, kOwn); }},
    {"gl_BlockAttrSet", RES_INVALID_VALUE, [](const W& w) { return gl_BlockAttrSet(w.block, nullptr, kOwn); }},
    {"gl_VarAttrSet", RES_INVALID_VALUE, [](const W& w) { return gl_VarAttrSet(w.para, nullptr, kOwn); }},
    {"gl_VarValueCheck", RES_INVALID_VALUE, [](const W& w) { return gl_VarValueCheck(w.para, nullptr, kOwn); }},
    {"gl_FooterSet", RES_INVALID_VALUE, [](const W& w) { return gl_FooterSet(w.chart, nullptr, kOwn); }},
    {"gl_FooterGet", RES_INVALID_VALUE, [](const W& w) { return gl_FooterGet(w.chart, nullptr, kOwn); }},
    {"gld_FooterGet", RES_INVALID_VALUE, [](const W& w) { return gld_FooterGet(w.chart, nullptr, kOwn); }},
    {"gl_BlocksMoveV7_1", RES_INVALID_VALUE, [](const W& w) { return gl_BlocksMoveV7_1(w.chart, w.sfc, nullptr, kOwn); }},
    {"gl_BlocksCopy", RES_INVALID_VALUE, [](const W& w) { ObjectListNode n{w.block, nullptr}; return gl_BlocksCopy(&n, w.chart, 0, nullptr, kOwn); }},
    {"gl_BlocksCopy (list)", RES_NO_ITEM, [](const W& w) { intptr_t m = 0; return gl_BlocksCopy(nullptr, w.chart, 0, &m, kOwn); }},
    {"gl_AlarmTextsGet", RES_INVALID_VALUE, [](const W& w) { return gl_AlarmTextsGet(MODE_FIRST, w.block, nullptr, kOwn); }},
    {"gl_AlarmTextSet", RES_INVALID_VALUE, [](const W& w) { return gl_AlarmTextSet(w.block, nullptr, kOwn); }},
    {"gl_EDCAlarmRead", RES_INVALID_VALUE, [](const W& w) { OutEDCAlarm r; return gl_EDCAlarmRead(w.block, nullptr, &r, kOwn); }},
    {"gl_EDCAlarmRead (record)", RES_INVALID_VALUE, [](const W& w) { std::int32_t o = 0; return gl_EDCAlarmRead(w.block, &o, nullptr, kOwn); }},
    {"gl_EDCAlarmReadV5_2", RES_INVALID_VALUE, [](const W& w) { OutEDCAlarmV5_2 r; return gl_EDCAlarmReadV5_2(w.block, nullptr, &r, kOwn); }},
    {"gl_EDCAlarmReadV5_2 (record)", RES_INVALID_VALUE, [](const W& w) { std::int32_t o = 0; return gl_EDCAlarmReadV5_2(w.block, &o, nullptr, kOwn); }},
    {"gl_EDCAlarmWrite", RES_INVALID_VALUE, [](const W& w) { return gl_EDCAlarmWrite(w.block, nullptr, kOwn); }},
    {"gl_EDCAlarmWriteV5_2", RES_INVALID_VALUE, [](const W& w) { return gl_EDCAlarmWriteV5_2(w.block, nullptr, kOwn); }},
    {"gl_M_cCounterGet", RES_INVALID_VALUE, [](const W& w) { std::int32_t b = 0; return gl_M_cCounterGet(w.chart, nullptr, &b, kOwn); }},
    {"gl_M_cCounterGet (second)", RES_INVALID_VALUE, [](const W& w) { std::int32_t a = 0; return gl_M_cCounterGet(w.chart, &a, nullptr, kOwn); }},
    {"gl_AlarmCounterGet", RES_INVALID_VALUE, [](const W& w) { std::int32_t b = 0; return gl_AlarmCounterGet(w.chart, nullptr, &b, kOwn); }},
    {"gl_AlarmCounterGet (second)", RES_INVALID_VALUE, [](const W& w) { std::int32_t a = 0; return gl_AlarmCounterGet(w.chart, &a, nullptr, kOwn); }},
    {"gl_ProjectM_cBlockCounterGet", RES_INVALID_VALUE, [](const W& w) { return gl_ProjectM_cBlockCounterGet(w.project, nullptr, kOwn); }},
    {"gl_ProjectAlarmBlockCounterGet", RES_INVALID_VALUE, [](const W& w) { return gl_ProjectAlarmBlockCounterGet(w.project, nullptr, kOwn); }},
    {"gl_DisplayTextsGet", RES_INVALID_VALUE, [](const W& w) { GlDisplayTextVector v; return gl_DisplayTextsGet(w.chart, 1, nullptr, &v, kOwn); }},
    {"gl_DisplayTextsGet (vector)", RES_INVALID_VALUE, [](const W& w) { std::uint16_t n = 0; return gl_DisplayTextsGet(w.chart, 1, &n, nullptr, kOwn); }},
};

// Runs every row against the expected answer beside it. The text-block readers and writers are
// given a chart as their object, and the answer wanted is still the one for the null pointer, so a
// service that came to judge the object first could change a row's result. To cover another
// service, add a row; to cover a second pointer of a listed service, add a row that passes real
// variables for the others, as the two counter rows of gl_AlarmCounterGet do. The test's name must
// stay unique within the NullPointers suite, which the sibling files share.
TEST(NullPointers, BlockServices) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace blocks_null_test
