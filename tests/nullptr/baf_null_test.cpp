// The batch-unit readers refuse null records and out places without crashing
// and without changing the store.
#include <gtest/gtest.h>

#include <talvex/baf.h>
#include <talvex/talvex.h>

#include "support/null_table.h"

namespace baf_null_test {
namespace {

using W = tvtest::NullWorld;
// Passed by every row, so no row has to open a transaction before its call.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// A row holds a label, the expected answer and the call. Where a reader has both an id and a
// record place, two rows pass null for one and a real variable for the other, so each pointer is
// shown to be refused by itself. The records stay uninitialised because a refused call has no use
// for their content.
const tvtest::NullRow kRows[] = {
    {"baf_UnitBlocksGet id", RES_INVALID_VALUE, [](const W& w) { OutBafUnitBlock r; return baf_UnitBlocksGet(MODE_FIRST, w.project, nullptr, &r, kOwn); }},
    {"baf_UnitBlocksGet record", RES_INVALID_VALUE, [](const W& w) { TvObjectId id = 0; return baf_UnitBlocksGet(MODE_FIRST, w.project, &id, nullptr, kOwn); }},
    {"baf_AfBlocksGet id", RES_INVALID_VALUE, [](const W& w) { OutBafAfBlock r; return baf_AfBlocksGet(MODE_FIRST, w.block, nullptr, &r, kOwn); }},
    {"baf_AfBlocksGet record", RES_INVALID_VALUE, [](const W& w) { TvObjectId id = 0; return baf_AfBlocksGet(MODE_FIRST, w.block, &id, nullptr, kOwn); }},
    {"baf_AfBlockParasGet", RES_INVALID_VALUE, [](const W& w) { return baf_AfBlockParasGet(MODE_FIRST, w.block, nullptr, kOwn); }},
    {"baf_TransBlocksGet id", RES_INVALID_VALUE, [](const W& w) { OutBafTransBlock r; return baf_TransBlocksGet(MODE_FIRST, w.block, nullptr, &r, kOwn); }},
    {"baf_TransBlocksGet record", RES_INVALID_VALUE, [](const W& w) { TvObjectId id = 0; return baf_TransBlocksGet(MODE_FIRST, w.block, &id, nullptr, kOwn); }},
    {"baf_TransBlockParasGet", RES_INVALID_VALUE, [](const W& w) { return baf_TransBlockParasGet(MODE_FIRST, w.block, nullptr, kOwn); }},
};

// The shared helper takes the whole table, so a new reader needs only a new row.
TEST(NullPointers, BafBatchUnits) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace baf_null_test
