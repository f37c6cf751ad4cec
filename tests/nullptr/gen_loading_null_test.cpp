// The load bookkeeping of the generator refuses a null output or reference
// without crashing and without changing the store.
#include <gtest/gtest.h>

#include <talvex/gen_loading.h>
#include <talvex/gen_scope.h>
#include <talvex/talvex.h>

#include "support/null_table.h"

namespace gen_loading_null_test {
namespace {

using W = tvtest::NullWorld;
// Covers two groups of generator calls, each with its own table and its own test: the load
// bookkeeping first, then the calls that find out what a compile run concerns. Both tables use the
// same row form and go to tvtest::expectNullRows, so a failure in one group is reported apart from
// the other. A row passes exactly one null pointer.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Some of these calls write: gen_Y5ODSet, gen_Y5DependenceOnLoadingSet and
// gen_Y5DependenciesOnLoadingDelete would change stored data if they went ahead, so for them an
// early refusal matters most. The two rows for gen_Y5DependenceOnLoadingSet use the same filled-in
// reference, block kind Y5_BLOCK_FC with number 5, and only swap its place with the null, so a
// difference between them comes from the position alone.
const tvtest::NullRow kLoadingRows[] = {
    {"gen_Y5DbModificationCheck", RES_INVALID_VALUE, [](const W& w) { return gen_Y5DbModificationCheck(w.block, nullptr, 1, kOwn); }},
    {"gen_Y5ODGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ODGet(w.block, nullptr, kOwn); }},
    {"gen_Y5DbODGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5DbODGet(w.cpu, 1, nullptr, kOwn); }},
    {"gen_Y5ODSet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ODSet(w.block, nullptr, kOwn); }},
    {"gen_Y5DependenciesOnLoadingGet/partner", RES_INVALID_VALUE, [](const W& w) { std::int32_t s = 0; return gen_Y5DependenciesOnLoadingGet(MODE_FIRST, w.block, nullptr, &s, kOwn); }},
    {"gen_Y5DependenciesOnLoadingGet/state", RES_INVALID_VALUE, [](const W& w) { Y5BlockRef r{}; return gen_Y5DependenciesOnLoadingGet(MODE_FIRST, w.block, &r, nullptr, kOwn); }},
    {"gen_Y5DependenceOnLoadingSet/first", RES_INVALID_VALUE, [](const W& w) { Y5BlockRef r{Y5_BLOCK_FC, 5, {0, 0}, 0}; return gen_Y5DependenceOnLoadingSet(w.cpu, nullptr, &r, kOwn); }},
    {"gen_Y5DependenceOnLoadingSet/second", RES_INVALID_VALUE, [](const W& w) { Y5BlockRef r{Y5_BLOCK_FC, 5, {0, 0}, 0}; return gen_Y5DependenceOnLoadingSet(w.cpu, &r, nullptr, kOwn); }},
    {"gen_Y5DependenciesOnLoadingDelete", RES_INVALID_VALUE, [](const W& w) { return gen_Y5DependenciesOnLoadingDelete(w.cpu, 0, nullptr, kOwn); }},
    {"gen_Y5ObSpecialLoadStateGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ObSpecialLoadStateGet(w.block, nullptr, kOwn); }},
    {"gen_Y5OBModusGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5OBModusGet(w.block, nullptr, kOwn); }},
    {"gen_LoadingCtrlInfoOfY5BlockGet/present", RES_INVALID_VALUE, [](const W& w) { Y5LoadingCtrlInfo i{}; return gen_LoadingCtrlInfoOfY5BlockGet(w.block, nullptr, &i, kOwn); }},
    {"gen_LoadingCtrlInfoOfY5BlockGet/info", RES_INVALID_VALUE, [](const W& w) { std::int32_t p = 0; return gen_LoadingCtrlInfoOfY5BlockGet(w.block, &p, nullptr, kOwn); }},
};

// Kept apart from the scope test below, so either group can be run by its own filter name.
TEST(NullPointers, GeneratorLoading) { tvtest::expectNullRows(kLoadingRows); }

}  // namespace

namespace {

// Reopening the unnamed namespace continues the one above, since a source file has a single
// unnamed namespace within each enclosing one; W and kOwn are therefore still visible here, and a
// reused table name would clash. Each call takes its object from the world and has the null as its
// one pointer, so no row needs a local or a suffix in its label.
const tvtest::NullRow kScopeRows[] = {
    {"gen_CheckForOstra", RES_INVALID_VALUE, [](const W& w) { return gen_CheckForOstra(w.cpu, nullptr, kOwn); }},
    {"gen_FCompileRunningGet", RES_INVALID_VALUE, [](const W& w) { return gen_FCompileRunningGet(w.cpu, nullptr, kOwn); }},
    {"gen_CheckForSmartEnv", RES_INVALID_VALUE, [](const W& w) { return gen_CheckForSmartEnv(w.cpu, nullptr, kOwn); }},
    {"gen_ObjectIsAsTask", RES_INVALID_VALUE, [](const W& w) { return gen_ObjectIsAsTask(w.task, nullptr, kOwn); }},
    {"gen_ObjectIsIkObject", RES_INVALID_VALUE, [](const W& w) { return gen_ObjectIsIkObject(w.task, nullptr, kOwn); }},
    {"gen_Y5Blocks4ChartGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5Blocks4ChartGet(w.chart, nullptr, kOwn); }},
    {"gen_Y5Tasks4BlockGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5Tasks4BlockGet(w.block, nullptr, kOwn); }},
    {"gen_Y5ChartIdsDependsOnObjectGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ChartIdsDependsOnObjectGet(w.blockType, nullptr, kOwn); }},
    {"gen_Y5lastLoadedTaskIdGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5lastLoadedTaskIdGet(w.block, nullptr, kOwn); }},
    {"gen_Y5DriverWizardRelevantDifferencesCheck", RES_INVALID_VALUE, [](const W& w) { return gen_Y5DriverWizardRelevantDifferencesCheck(w.cpu, nullptr, kOwn); }},
    {"gen_Y5ChartsWithSameSfcTypeGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ChartsWithSameSfcTypeGet(w.chart, nullptr, kOwn); }},
    {"gen_Y5SystemAndFRelevantChartIdsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5SystemAndFRelevantChartIdsGet(w.cpu, nullptr, kOwn); }},
};

// Uses its own table, so a row added to kLoadingRows is not run here.
TEST(NullPointers, GeneratorCompileScope) { tvtest::expectNullRows(kScopeRows); }

}  // namespace
}  // namespace gen_loading_null_test
