// The scope and breakpoint exports refuse null pointers without crashing and
// without changing the store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>
#include <talvex/tst_scopes.h>

#include "support/null_table.h"

namespace test_objects_null_test {
namespace {

using W = tvtest::NullWorld;
// Last argument of each call below, for reads and writes alike, so the setters and definers run
// under the same transaction value as the getters.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Exports with several pointers get one row for each, and the label gives the null argument in
// parentheses: tst_ScopeDefine has rows for name, scope and number, each with the other two valid.
// Its number row matters for order, because name and scope are usable there and a define that
// checked the last pointer late would already have added the scope. The tst_ScopeParaSet rows
// value-initialise the record they do pass, as a setter reads its input; the matching Get rows
// leave theirs plain, as they are filled by the call. No row defines a scope or breakpoint first.
const tvtest::NullRow kRows[] = {
    {"tst_ScopeDefine (name)", RES_INVALID_VALUE, [](const W& w) { TvObjectId s = 0; std::uint16_t n = 0; return tst_ScopeDefine(w.cpu, nullptr, &s, &n, kOwn); }},
    {"tst_ScopeDefine (scope)", RES_INVALID_VALUE, [](const W& w) { std::uint16_t n = 0; return tst_ScopeDefine(w.cpu, "N", nullptr, &n, kOwn); }},
    {"tst_ScopeDefine (number)", RES_INVALID_VALUE, [](const W& w) { TvObjectId s = 0; return tst_ScopeDefine(w.cpu, "N", &s, nullptr, kOwn); }},
    {"tst_ScopeRename", RES_INVALID_VALUE, [](const W& w) { return tst_ScopeRename(w.cpu, nullptr, kOwn); }},
    {"tst_ScopeNameGet", RES_INVALID_VALUE, [](const W& w) { return tst_ScopeNameGet(w.cpu, nullptr, kOwn); }},
    {"tst_ScopeCountGet", RES_INVALID_VALUE, [](const W& w) { return tst_ScopeCountGet(w.cpu, nullptr, kOwn); }},
    {"tst_ScopesGet", RES_INVALID_VALUE, [](const W& w) { return tst_ScopesGet(MODE_FIRST, w.cpu, nullptr, kOwn); }},
    {"tst_ActiveScopeGet", RES_INVALID_VALUE, [](const W& w) { return tst_ActiveScopeGet(w.cpu, nullptr, kOwn); }},
    {"tst_ScopeWindowGet", RES_INVALID_VALUE, [](const W& w) { return tst_ScopeWindowGet(w.cpu, nullptr, kOwn); }},
    {"tst_ScopeWindowSet", RES_INVALID_VALUE, [](const W& w) { return tst_ScopeWindowSet(w.cpu, nullptr, kOwn); }},
    {"tst_ScopeDataGet (data)", RES_INVALID_VALUE, [](const W& w) { std::uint16_t n = 0; return tst_ScopeDataGet(w.cpu, nullptr, &n, kOwn); }},
    {"tst_ScopeDataGet (number)", RES_INVALID_VALUE, [](const W& w) { OutScopeData d; return tst_ScopeDataGet(w.cpu, &d, nullptr, kOwn); }},
    {"tst_ScopeDataSet", RES_INVALID_VALUE, [](const W& w) { return tst_ScopeDataSet(w.cpu, nullptr, kOwn); }},
    {"tst_ScopeViewGet", RES_INVALID_VALUE, [](const W& w) { return tst_ScopeViewGet(w.cpu, nullptr, kOwn); }},
    {"tst_ScopeViewSet", RES_INVALID_VALUE, [](const W& w) { return tst_ScopeViewSet(w.cpu, nullptr, kOwn); }},
    {"tst_ScopeParaGet (para)", RES_INVALID_VALUE, [](const W& w) { OutTrigger g; return tst_ScopeParaGet(w.cpu, nullptr, &g, kOwn); }},
    {"tst_ScopeParaGet (trigger)", RES_INVALID_VALUE, [](const W& w) { OutScopePara p; return tst_ScopeParaGet(w.cpu, &p, nullptr, kOwn); }},
    {"tst_ScopeParaSet (para)", RES_INVALID_VALUE, [](const W& w) { OutTrigger g{}; return tst_ScopeParaSet(w.cpu, nullptr, &g, kOwn); }},
    {"tst_ScopeParaSet (trigger)", RES_INVALID_VALUE, [](const W& w) { OutScopePara p{}; return tst_ScopeParaSet(w.cpu, &p, nullptr, kOwn); }},
    {"tst_ScopeChannelDefine", RES_INVALID_VALUE, [](const W& w) { return tst_ScopeChannelDefine(w.cpu, 1, nullptr, kOwn); }},
    {"tst_ScopeChannelGet", RES_INVALID_VALUE, [](const W& w) { return tst_ScopeChannelGet(w.cpu, 1, nullptr, kOwn); }},
    {"tst_ScopeChannelSet", RES_INVALID_VALUE, [](const W& w) { return tst_ScopeChannelSet(w.cpu, 1, nullptr, kOwn); }},
    {"tst_ScopeChannelCountGet", RES_INVALID_VALUE, [](const W& w) { return tst_ScopeChannelCountGet(w.cpu, nullptr, kOwn); }},
    {"tst_BreakPointDefine", RES_INVALID_VALUE, [](const W& w) { return tst_BreakPointDefine(w.block, w.task, nullptr, kOwn); }},
    {"tst_BreakPointGet", RES_INVALID_VALUE, [](const W& w) { return tst_BreakPointGet(w.cpu, 1, nullptr, kOwn); }},
    {"tst_BreakPointBlockGet (block)", RES_INVALID_VALUE, [](const W& w) { TvObjectId t = 0; return tst_BreakPointBlockGet(w.block, nullptr, &t, kOwn); }},
    {"tst_BreakPointBlockGet (task)", RES_INVALID_VALUE, [](const W& w) { TvObjectId b = 0; return tst_BreakPointBlockGet(w.block, &b, nullptr, kOwn); }},
    {"tst_BreakPointCountGet", RES_INVALID_VALUE, [](const W& w) { return tst_BreakPointCountGet(w.cpu, nullptr, kOwn); }},
    {"tst_BreakPointCallbackIdGet", RES_INVALID_VALUE, [](const W& w) { return tst_BreakPointCallbackIdGet(w.block, nullptr, kOwn); }},
    {"tst_BreakPointStateGet", RES_INVALID_VALUE, [](const W& w) { return tst_BreakPointStateGet(w.block, nullptr, kOwn); }},
    {"tst_BreakPointTriggerGet", RES_INVALID_VALUE, [](const W& w) { return tst_BreakPointTriggerGet(w.block, nullptr, kOwn); }},
    {"tst_BreakPointTriggerSet", RES_INVALID_VALUE, [](const W& w) { return tst_BreakPointTriggerSet(w.block, nullptr, kOwn); }},
    {"tst_BreakPointsGet", RES_INVALID_VALUE, [](const W& w) { return tst_BreakPointsGet(MODE_FIRST, 0, w.cpu, nullptr, kOwn); }},
    {"tst_BlockBreakPointGet", RES_INVALID_VALUE, [](const W& w) { return tst_BlockBreakPointGet(w.block, w.task, nullptr, kOwn); }},
};

// Since no scope or breakpoint is set up by the rows, an export that looked its object up before
// checking its pointers could return a different code and fail here. The null check therefore has
// to come first, or at least win over other errors. To cover another export, add a row to the
// table; this line stays as it is, because the array carries its own length. The test name must
// stay distinct within the NullPointers suite, so that a filter such as
// NullPointers.ScopesAndBreakPoints picks out this table alone.
TEST(NullPointers, ScopesAndBreakPoints) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace test_objects_null_test
