// The inter-controller communication readers refuse null pointers without
// crashing and without changing the store.
#include <gtest/gtest.h>

#include <talvex/gl_ikinfo.h>
#include <talvex/talvex.h>

#include "support/null_table.h"

namespace ikinfo_null_test {
namespace {

using W = tvtest::NullWorld;
// Used by both helpers below as the last argument.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// The six outputs of the connection count with the one at `gap` null.
std::uint64_t countWithNull(const W& w, int gap) {
  // Six separate zeroed variables, so the outputs that are not null never share an address.
  std::int32_t n[6] = {};
  std::int32_t* p[6];
  // With gap = 2, p[2] is null and the other five point to their own n[i]. A gap outside 0 to 5
  // would leave no null at all, and the row would test an ordinary call.
  for (int i = 0; i < 6; ++i) p[i] = i == gap ? nullptr : &n[i];
  return gld_Y5IKConnectionsInformationGet(w.cpu, p[0], p[1], p[2], p[3], p[4], p[5], kOwn);
}

// The task connection reader with the output at `gap` null (6: the vector).
std::uint64_t tasksWithNull(const W& w, int gap) {
  // The outputs have different types, so they cannot sit in one array as above; each argument
  // picks null or its variable.
  std::uint16_t records = 0, ends = 0, index = 0;
  std::int32_t capacity = 0, load = 0, complete = 0;
  GlIkTaskConnectionVector v;
  // The gap counts arguments, not declarations: index is declared third but is gap 5.
  return gld_Y5IKTaskConnectionsInformationGet(w.cpu, gap == 0 ? nullptr : &records, gap == 1 ? nullptr : &ends,
                                               gap == 2 ? nullptr : &capacity, gap == 3 ? nullptr : &load,
                                               gap == 4 ? nullptr : &complete, gap == 5 ? nullptr : &index,
                                               gap == 6 ? nullptr : &v, kOwn);
}

// The number in each row has to agree with the argument named in its text, or a failure would
// point to the wrong output. Six rows cover gaps 0 to 5 of the count, seven cover 0 to 6 of the
// task reader.
const tvtest::NullRow kRows[] = {
    {"gld_Y5IKConnectionsInformationGet.configurations", RES_INVALID_VALUE, [](const W& w) { return countWithNull(w, 0); }},
    {"gld_Y5IKConnectionsInformationGet.objects", RES_INVALID_VALUE, [](const W& w) { return countWithNull(w, 1); }},
    {"gld_Y5IKConnectionsInformationGet.ends", RES_INVALID_VALUE, [](const W& w) { return countWithNull(w, 2); }},
    {"gld_Y5IKConnectionsInformationGet.unpartnered", RES_INVALID_VALUE, [](const W& w) { return countWithNull(w, 3); }},
    {"gld_Y5IKConnectionsInformationGet.load", RES_INVALID_VALUE, [](const W& w) { return countWithNull(w, 4); }},
    {"gld_Y5IKConnectionsInformationGet.capacity", RES_INVALID_VALUE, [](const W& w) { return countWithNull(w, 5); }},
    {"gld_Y5IKTaskConnectionsInformationGet.recordCount", RES_INVALID_VALUE, [](const W& w) { return tasksWithNull(w, 0); }},
    {"gld_Y5IKTaskConnectionsInformationGet.connectionEnds", RES_INVALID_VALUE, [](const W& w) { return tasksWithNull(w, 1); }},
    {"gld_Y5IKTaskConnectionsInformationGet.capacity", RES_INVALID_VALUE, [](const W& w) { return tasksWithNull(w, 2); }},
    {"gld_Y5IKTaskConnectionsInformationGet.load", RES_INVALID_VALUE, [](const W& w) { return tasksWithNull(w, 3); }},
    {"gld_Y5IKTaskConnectionsInformationGet.complete", RES_INVALID_VALUE, [](const W& w) { return tasksWithNull(w, 4); }},
    {"gld_Y5IKTaskConnectionsInformationGet.index", RES_INVALID_VALUE, [](const W& w) { return tasksWithNull(w, 5); }},
    {"gld_Y5IKTaskConnectionsInformationGet.records", RES_INVALID_VALUE, [](const W& w) { return tasksWithNull(w, 6); }},
};

// With one null per row, a failure names the one output whose check is at fault.
TEST(NullPointers, IkConnectionInformationFamily) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace ikinfo_null_test
