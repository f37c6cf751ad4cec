// The block services of the general interface (properties of blocks, block
// types and charts; text blocks) refuse null pointers without crashing and
// without changing the store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>

#include "support/null_table.h"

namespace {

using W = tvtest::NullWorld;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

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
    {"gl_DisplayTextsGet", RES_INVALID_VALUE, [](const W& w) { GlDisplayTextVector v; return gl_DisplayTextsGet(w.chart, 1, nullptr, &v, kOwn); }},
    {"gl_DisplayTextsGet (vector)", RES_INVALID_VALUE, [](const W& w) { std::uint16_t n = 0; return gl_DisplayTextsGet(w.chart, 1, &n, nullptr, kOwn); }},
};

TEST(NullPointers, BlockServices) { tvtest::expectNullRows(kRows); }

}  // namespace
