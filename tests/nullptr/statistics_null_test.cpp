// The CPU statistics exports refuse a null record without crashing and
// without changing the store.
#include <gtest/gtest.h>

#include <talvex/gl_statistics.h>
#include <talvex/talvex.h>

#include "support/null_table.h"

namespace statistics_null_test {
namespace {

using W = tvtest::NullWorld;
// Passed as the last argument of each call in the table; being a namespace-scope constant, it
// needs no lambda capture.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// The record is the sole pointer these exports take, so one row for each is enough. A new version
// of the export needs a row of its own, since a row exercises just the function its lambda calls.
const tvtest::NullRow kRows[] = {
    {"gl_CpuStatisticsGet", RES_INVALID_VALUE, [](const W& w) { return gl_CpuStatisticsGet(w.cpu, nullptr, kOwn); }},
    {"gl_CpuStatisticsGetV6_0", RES_INVALID_VALUE, [](const W& w) { return gl_CpuStatisticsGetV6_0(w.cpu, nullptr, kOwn); }},
    {"gld_CpuStatisticsGetV6_0", RES_INVALID_VALUE, [](const W& w) { return gld_CpuStatisticsGetV6_0(w.cpu, nullptr, kOwn); }},
    {"gl_CpuStatisticsGetV7_0", RES_INVALID_VALUE, [](const W& w) { return gl_CpuStatisticsGetV7_0(w.cpu, nullptr, kOwn); }},
    {"gl_CpuStatisticsGetV7_1", RES_INVALID_VALUE, [](const W& w) { return gl_CpuStatisticsGetV7_1(w.cpu, nullptr, kOwn); }},
};

// The lambdas run inside this call, not when the table is built.
TEST(NullPointers, CpuStatisticsFamily) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace statistics_null_test
