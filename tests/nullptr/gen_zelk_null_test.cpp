// The generator's central editing (ZELK) readers refuse a null output or
// vector without crashing and without changing the store.
#include <gtest/gtest.h>

#include <talvex/gen_zelk.h>
#include <talvex/talvex.h>

#include "support/null_table.h"

namespace gen_zelk_null_test {
namespace {

using W = tvtest::NullWorld;
// A valid transaction argument for the rows below, so that the null pointer is what a call has to
// refuse and not its handle. As a namespace-scope constant it can be used in the lambdas without a
// capture.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Each row holds a label, the refusal expected and a call that gets its object from the world it
// is handed. gen_Y5IDBInfoGet has five outputs and gets five rows, the part after the slash naming
// the one that is null. The other four point at locals of the lambda, which live until the call
// returns. In the "/number" row k, i, l and f are real and only the second pointer is null, so a
// check missing for that output shows up; one row with five nulls would pass as soon as a single
// one was checked. A new output needs its own row and a local in the others.
const tvtest::NullRow kZelkRows[] = {
    {"gen_Y5ZELKModeGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ZELKModeGet(w.cpu, nullptr, kOwn); }},
    {"gen_Y5ZELKFbsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ZELKFbsGet(w.cpu, nullptr, kOwn); }},
    {"gen_Y5ZELKFcsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ZELKFcsGet(w.block, nullptr, kOwn); }},
    {"gen_Y5IDBsOfFbGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5IDBsOfFbGet(w.block, nullptr, kOwn); }},
    {"gen_Y5IDBInfoGet/kind", RES_INVALID_VALUE, [](const W& w) { std::uint16_t n = 0, f = 0; std::uint64_t i = 0; std::int32_t l = 0; return gen_Y5IDBInfoGet(w.block, nullptr, &n, &i, &l, &f, kOwn); }},
    {"gen_Y5IDBInfoGet/number", RES_INVALID_VALUE, [](const W& w) { std::int32_t k = 0, l = 0; std::uint16_t f = 0; std::uint64_t i = 0; return gen_Y5IDBInfoGet(w.block, &k, nullptr, &i, &l, &f, kOwn); }},
    {"gen_Y5IDBInfoGet/instance", RES_INVALID_VALUE, [](const W& w) { std::int32_t k = 0, l = 0; std::uint16_t n = 0, f = 0; return gen_Y5IDBInfoGet(w.block, &k, &n, nullptr, &l, &f, kOwn); }},
    {"gen_Y5IDBInfoGet/listed", RES_INVALID_VALUE, [](const W& w) { std::int32_t k = 0; std::uint16_t n = 0, f = 0; std::uint64_t i = 0; return gen_Y5IDBInfoGet(w.block, &k, &n, &i, nullptr, &f, kOwn); }},
    {"gen_Y5IDBInfoGet/fbNumber", RES_INVALID_VALUE, [](const W& w) { std::int32_t k = 0, l = 0; std::uint16_t n = 0; std::uint64_t i = 0; return gen_Y5IDBInfoGet(w.block, &k, &n, &i, &l, nullptr, kOwn); }},
    {"gen_Y5ZELKFCsRelatedToIDBsOfFBGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ZELKFCsRelatedToIDBsOfFBGet(w.block, nullptr, kOwn); }},
    {"gen_Y5ZELKCopyTableAddressesToExcludeGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ZELKCopyTableAddressesToExcludeGet(w.block, nullptr, kOwn); }},
};

// Runs the whole table as one test, so a gtest filter selects all the rows or none. The suite name
// is shared with the other null tables, so the second name must stay unique among them.
TEST(NullPointers, GeneratorZelk) { tvtest::expectNullRows(kZelkRows); }

}  // namespace
}  // namespace gen_zelk_null_test
