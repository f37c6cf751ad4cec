// The readers of controller resources (variable resources, online/offline
// state, mapping objects, SFC and test resources) refuse null pointers
// without crashing and without changing the store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>

#include "support/null_table.h"

namespace resources_null_test {
namespace {

using W = tvtest::NullWorld;
// Each table row pairs a label and the expected result RES_INVALID_VALUE with a lambda that calls
// one export with exactly one null pointer. The test at the end hands the table to
// tvtest::expectNullRows, and the lambdas take their object ids from the NullWorld they are called
// with. Scratch variables live inside each lambda, so no row relies on values left by the row
// before it. Each call ends with kOwn, so no row opens or closes a transaction itself. Being a
// constant at namespace scope, kOwn needs no capture, and the lambdas stay capture-free.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// With a single nullptr per row, a wrong result points to one argument. An export with several
// pointers therefore has several rows, told apart by the text in brackets.
// gl_Y5ChartAlterationFlagGet has three: the null moves from the first flag to the third while the
// other two point to locals. gl_Y5ResourceOfflineContainersGet takes a descriptor and eight
// counts, n[0] to n[7]. Its rows null the descriptor, then the count in the place of n[0], then
// the one in the place of n[7], while n[1] to n[6] are passed in all three. A new row should keep
// its label unique, so that a failure can be traced to its call.
const tvtest::NullRow kRows[] = {
    {"gl_Y5VarResrcGet", RES_INVALID_VALUE, [](const W& w) { std::int32_t a = 0; return gl_Y5VarResrcGet(w.para, nullptr, &a, kOwn); }},
    {"gl_Y5VarResrcGet (additional)", RES_INVALID_VALUE, [](const W& w) { OutY5Resrc r; return gl_Y5VarResrcGet(w.para, &r, nullptr, kOwn); }},
    {"gl_Y5OnlineOfflineStateGet", RES_INVALID_VALUE, [](const W& w) { return gl_Y5OnlineOfflineStateGet(w.para, 0, nullptr, kOwn); }},
    {"gl_OnlineOfflineStateGet", RES_INVALID_VALUE, [](const W& w) { return gl_OnlineOfflineStateGet(w.para, 0, nullptr, kOwn); }},
    {"gld_OnlineOfflineStateGet", RES_INVALID_VALUE, [](const W& w) { return gld_OnlineOfflineStateGet(w.para, 0, nullptr, kOwn); }},
    {"gl_Y5MappingObjectsOfConfigObjectGet", RES_INVALID_VALUE, [](const W& w) { return gl_Y5MappingObjectsOfConfigObjectGet(w.block, nullptr, kOwn); }},
    {"gld_Y5MappingObjectsOfConfigObjectGet", RES_INVALID_VALUE, [](const W& w) { return gld_Y5MappingObjectsOfConfigObjectGet(w.block, nullptr, kOwn); }},
    {"gl_Y5MappingObjectsOfConfigObjectGetV6_0", RES_INVALID_VALUE, [](const W& w) { return gl_Y5MappingObjectsOfConfigObjectGetV6_0(w.block, nullptr, kOwn); }},
    {"gld_Y5MappingObjectsOfConfigObjectGetV6_0", RES_INVALID_VALUE, [](const W& w) { return gld_Y5MappingObjectsOfConfigObjectGetV6_0(w.block, nullptr, kOwn); }},
    {"gl_Y5ConfigObjectIdGet", RES_INVALID_VALUE, [](const W& w) { return gl_Y5ConfigObjectIdGet(w.cpu, OK_Y5_OB, 1, nullptr, kOwn); }},
    {"gl_Y5ResourceOfflineContainersGet (descriptor)", RES_INVALID_VALUE, [](const W& w) { std::uint32_t n[8] = {}; return gl_Y5ResourceOfflineContainersGet(w.block, nullptr, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], kOwn); }},
    {"gl_Y5ResourceOfflineContainersGet (first count)", RES_INVALID_VALUE, [](const W& w) { OD od; std::uint32_t n[8] = {}; return gl_Y5ResourceOfflineContainersGet(w.block, &od, nullptr, &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], kOwn); }},
    {"gl_Y5ResourceOfflineContainersGet (last count)", RES_INVALID_VALUE, [](const W& w) { OD od; std::uint32_t n[8] = {}; return gl_Y5ResourceOfflineContainersGet(w.block, &od, &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], nullptr, kOwn); }},
    {"gl_Y5SfcResrcGet", RES_INVALID_VALUE, [](const W& w) { return gl_Y5SfcResrcGet(w.sfc, 0, nullptr, kOwn); }},
    {"gl_Y5SfcResrcGetV6_0", RES_INVALID_VALUE, [](const W& w) { return gl_Y5SfcResrcGetV6_0(w.sfc, 0, 0, nullptr, kOwn); }},
    {"tst_Y5VarResrcGet", RES_INVALID_VALUE, [](const W& w) { return tst_Y5VarResrcGet(w.para, nullptr, kOwn); }},
    {"tst_Y5VarResrcGetV6_0", RES_INVALID_VALUE, [](const W& w) { return tst_Y5VarResrcGetV6_0(w.para, 0, nullptr, kOwn); }},
    {"gld_Y5VarResrcGetV6_0", RES_INVALID_VALUE, [](const W& w) { return gld_Y5VarResrcGetV6_0(w.para, 0, nullptr, kOwn); }},
    {"tst_Y5VarResrcGetV8_2", RES_INVALID_VALUE, [](const W& w) { return tst_Y5VarResrcGetV8_2(w.para, 0, nullptr, kOwn); }},
    {"gld_Y5VarResrcGetV8_2", RES_INVALID_VALUE, [](const W& w) { return gld_Y5VarResrcGetV8_2(w.para, 0, nullptr, kOwn); }},
    {"tst_Y5ForceValueResrcGet", RES_INVALID_VALUE, [](const W& w) { return tst_Y5ForceValueResrcGet(w.para, nullptr, kOwn); }},
    {"tst_Y5ForceActiveResrcGet", RES_INVALID_VALUE, [](const W& w) { return tst_Y5ForceActiveResrcGet(w.para, nullptr, kOwn); }},
    {"tst_Y5CpuResrcGet", RES_INVALID_VALUE, [](const W& w) { return tst_Y5CpuResrcGet(w.cpu, nullptr, kOwn); }},
    {"tst_Y5SfcResrcGet", RES_INVALID_VALUE, [](const W& w) { return tst_Y5SfcResrcGet(w.sfc, nullptr, kOwn); }},
    {"tst_Y5SfcResrcGetV6_0", RES_INVALID_VALUE, [](const W& w) { return tst_Y5SfcResrcGetV6_0(w.sfc, nullptr, kOwn); }},
    {"tst_Y5SeqResrcGet", RES_INVALID_VALUE, [](const W& w) { return tst_Y5SeqResrcGet(w.sfc, nullptr, kOwn); }},
    {"gl_Y5TaskAttrGet", RES_INVALID_VALUE, [](const W& w) { return gl_Y5TaskAttrGet(MODE_FIRST, w.cpu, nullptr, kOwn); }},
    {"gld_Y5TaskAttrGet", RES_INVALID_VALUE, [](const W& w) { return gld_Y5TaskAttrGet(MODE_FIRST, w.cpu, nullptr, kOwn); }},
    {"gl_Y5MasterDbGet", RES_INVALID_VALUE, [](const W& w) { std::uint64_t id = 0; return gl_Y5MasterDbGet(w.chart, nullptr, &id, kOwn); }},
    {"gl_Y5ChartAlterationFlagGet (first)", RES_INVALID_VALUE, [](const W& w) { std::int32_t b = 0, c = 0; return gl_Y5ChartAlterationFlagGet(w.chart, nullptr, &b, &c, kOwn); }},
    {"gl_Y5ChartAlterationFlagGet (second)", RES_INVALID_VALUE, [](const W& w) { std::int32_t a = 0, c = 0; return gl_Y5ChartAlterationFlagGet(w.chart, &a, nullptr, &c, kOwn); }},
    {"gl_Y5ChartAlterationFlagGet (third)", RES_INVALID_VALUE, [](const W& w) { std::int32_t a = 0, b = 0; return gl_Y5ChartAlterationFlagGet(w.chart, &a, &b, nullptr, kOwn); }},
    {"gl_Y5Chart4SCDCheck", RES_INVALID_VALUE, [](const W& w) { return gl_Y5Chart4SCDCheck(w.chart, nullptr, kOwn); }},
    {"gl_Y5InUsePoolDbNumbersGet", RES_INVALID_VALUE, [](const W& w) { return gl_Y5InUsePoolDbNumbersGet(w.cpu, nullptr, kOwn); }},
};

// The table is passed without a row count, so adding or removing a row needs no change here. The
// suite name NullPointers is shared with the tests of the other tables, so the second name has to
// stay unique within the suite. The object ids must belong to the kind each reader expects, such
// as w.para or w.cpu, or a refusal could stem from the id and not from the null.
TEST(NullPointers, ResourceReaders) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace resources_null_test
