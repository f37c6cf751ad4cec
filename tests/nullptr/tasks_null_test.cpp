// The exports of runtime tasks and of what runs in them refuse null pointers
// without crashing and without changing the store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>

#include "support/null_table.h"

namespace tasks_null_test {
namespace {

using W = tvtest::NullWorld;
// Closes the argument list of each call below. The lambdas capture nothing and take their object
// ids from the world passed in, so a row can be moved or removed without touching the others.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// A row that nulls one pointer and points the others at locals ties the refusal to that argument:
// gl_AsTasksGetV6_1 gets a real record and a null id, gl_AsTasksGetV7_1 a real id and a null
// record. Rows that null several pointers at once, such as gld_AsTaskObjectsGetV6_1_1, show that
// the call is refused but not which pointer caused it. Where an export has two rows, a suffix on
// the label names the null argument of the second, as in gl_ManagedJixAttrGet.managed. The locals
// belong to the lambda, so each call starts with fresh ones and a row must not keep their
// addresses.
const tvtest::NullRow kRows[] = {
    {"gl_AsTasksGet", RES_INVALID_VALUE, [](const W& w) { return gl_AsTasksGet(MODE_FIRST, w.cpu, nullptr, nullptr, kOwn); }},
    {"gld_AsTasksGet", RES_INVALID_VALUE, [](const W& w) { TvObjectId t = 0; return gld_AsTasksGet(MODE_FIRST, w.cpu, &t, nullptr, kOwn); }},
    {"gl_AsTasksGetV6_1", RES_INVALID_VALUE, [](const W& w) { OutAsTaskV6_1 r; return gl_AsTasksGetV6_1(MODE_FIRST, w.cpu, nullptr, &r, kOwn); }},
    {"gl_AsTasksGetV7_1", RES_INVALID_VALUE, [](const W& w) { TvObjectId t = 0; return gl_AsTasksGetV7_1(MODE_FIRST, w.cpu, &t, nullptr, kOwn); }},
    {"gld_AsTasksGetV7_1", RES_INVALID_VALUE, [](const W& w) { return gld_AsTasksGetV7_1(MODE_FIRST, w.cpu, nullptr, nullptr, kOwn); }},
    {"gl_UsedAsTasksGet", RES_INVALID_VALUE, [](const W& w) { OutAsTask r; return gl_UsedAsTasksGet(MODE_FIRST, w.cpu, nullptr, &r, kOwn); }},
    {"gl_AsTaskAttrGet", RES_INVALID_VALUE, [](const W& w) { return gl_AsTaskAttrGet(w.task, nullptr, kOwn); }},
    {"gld_AsTaskAttrGet", RES_INVALID_VALUE, [](const W& w) { return gld_AsTaskAttrGet(w.task, nullptr, kOwn); }},
    {"gl_AsTaskAttrGetV7_1", RES_INVALID_VALUE, [](const W& w) { return gl_AsTaskAttrGetV7_1(w.task, nullptr, kOwn); }},
    {"gl_ManagedJixAttrGet", RES_INVALID_VALUE, [](const W& w) { std::int32_t m = 0; return gl_ManagedJixAttrGet(w.chart, nullptr, &m, kOwn); }},
    {"gl_ManagedJixAttrGet.managed", RES_INVALID_VALUE, [](const W& w) { std::int32_t f = 0; return gl_ManagedJixAttrGet(w.chart, &f, nullptr, kOwn); }},
    {"gl_AsTaskObjectsGet", RES_INVALID_VALUE, [](const W& w) { TvObjectId o = 0; OutAsTaskObject r; return gl_AsTaskObjectsGet(MODE_FIRST, w.task, nullptr, &o, &r, kOwn); }},
    {"gl_AsTaskObjectsGetV6_1", RES_INVALID_VALUE, [](const W& w) { std::uint64_t it = 0; OutAsTaskObjectV6_1 r; return gl_AsTaskObjectsGetV6_1(MODE_FIRST, w.task, &it, nullptr, &r, kOwn); }},
    {"gl_AsTaskObjectsGetV6_1_1", RES_INVALID_VALUE, [](const W& w) { std::uint64_t it = 0; TvObjectId o = 0; return gl_AsTaskObjectsGetV6_1_1(MODE_FIRST, w.task, &it, &o, nullptr, kOwn); }},
    {"gld_AsTaskObjectsGetV6_1_1", RES_INVALID_VALUE, [](const W& w) { return gld_AsTaskObjectsGetV6_1_1(MODE_FIRST, w.task, nullptr, nullptr, nullptr, kOwn); }},
    {"gl_AsTaskObjectsGetV8_2", RES_INVALID_VALUE, [](const W& w) { std::uint64_t it = 0; TvObjectId o = 0; OutAsTaskObjectV8_2 r; return gl_AsTaskObjectsGetV8_2(MODE_FIRST, w.task, &it, &o, nullptr, &r, kOwn); }},
    {"gl_AsTaskObjectsGetV8_2.record", RES_INVALID_VALUE, [](const W& w) { std::uint64_t it = 0; TvObjectId o = 0, c = 0; return gl_AsTaskObjectsGetV8_2(MODE_FIRST, w.task, &it, &o, &c, nullptr, kOwn); }},
    {"gl_AsTaskObjectAttrGet", RES_INVALID_VALUE, [](const W& w) { return gl_AsTaskObjectAttrGet(w.task, w.block, nullptr, kOwn); }},
    {"gld_AsTaskObjectAttrGet", RES_INVALID_VALUE, [](const W& w) { return gld_AsTaskObjectAttrGet(w.task, w.block, nullptr, kOwn); }},
    {"gl_AsTaskObjectAttrGetV8_2", RES_INVALID_VALUE, [](const W& w) { OutAsTaskObjectV8_2 r; return gl_AsTaskObjectAttrGetV8_2(w.task, w.block, nullptr, &r, kOwn); }},
    {"gld_AsTaskObjectAttrGetV8_2", RES_INVALID_VALUE, [](const W& w) { TvObjectId c = 0; return gld_AsTaskObjectAttrGetV8_2(w.task, w.block, &c, nullptr, kOwn); }},
};

// The call passes no count and the table has no end marker, so the length comes from the array
// type. Keep kRows an array: as a plain pointer it would lose its size.
TEST(NullPointers, TasksFamily) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace tasks_null_test
