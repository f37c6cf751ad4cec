// The Q2 test-id readers refuse a null record or output without crashing and
// without changing the store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>
#include <talvex/tst_q2.h>

#include "support/null_table.h"

namespace tst_q2_null_test {
namespace {

using W = tvtest::NullWorld;
// Shared by all the rows as the final argument.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// The lookup from a breakpoint id to its object takes three pointers, so it has three rows, and
// the part of the label after the slash names the null one. The two output rows pass a filled id,
// {1, 1}, so that the input pointer is valid and the null output is left as the cause.
const tvtest::NullRow kRows[] = {
    {"tst_Q2VarIdGet", RES_INVALID_VALUE, [](const W& w) { return tst_Q2VarIdGet(w.para, nullptr, 0, kOwn); }},
    {"tst_Q2BpIdGet", RES_INVALID_VALUE, [](const W& w) { return tst_Q2BpIdGet(w.block, w.task, nullptr, kOwn); }},
    {"tst_Q2TaskNoGet", RES_INVALID_VALUE, [](const W& w) { return tst_Q2TaskNoGet(w.task, nullptr, kOwn); }},
    {"tst_Q2ObjectIdRelatedToBpIdGet/id", RES_INVALID_VALUE, [](const W& w) { TvObjectId o = 0, t = 0; return tst_Q2ObjectIdRelatedToBpIdGet(w.cpu, nullptr, &o, &t, kOwn); }},
    {"tst_Q2ObjectIdRelatedToBpIdGet/object", RES_INVALID_VALUE, [](const W& w) { Q2BpId id{1, 1}; TvObjectId t = 0; return tst_Q2ObjectIdRelatedToBpIdGet(w.cpu, &id, nullptr, &t, kOwn); }},
    {"tst_Q2ObjectIdRelatedToBpIdGet/task", RES_INVALID_VALUE, [](const W& w) { Q2BpId id{1, 1}; TvObjectId o = 0; return tst_Q2ObjectIdRelatedToBpIdGet(w.cpu, &id, &o, nullptr, kOwn); }},
};

// Any other result code from a row breaks the expectation.
TEST(NullPointers, Q2TestIds) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace tst_q2_null_test
