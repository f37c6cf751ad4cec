// More of what a program holds: the master DB, the declared DBs and FBs and
// the blocks of a task refuse a null output or input without crashing and
// without changing the store.
#include <gtest/gtest.h>

#include <talvex/gen_population_b.h>
#include <talvex/talvex.h>

#include "support/null_table.h"

namespace gen_population_b_null_test {
namespace {

using W = tvtest::NullWorld;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

const tvtest::NullRow kRows[] = {
    {"gen_Y5MasterDbGet/number", RES_INVALID_VALUE, [](const W& w) { std::uint64_t id = 0; return gen_Y5MasterDbGet(w.cpu, nullptr, &id, kOwn); }},
    {"gen_Y5MasterDbGet/id", RES_INVALID_VALUE, [](const W& w) { std::uint16_t n = 0; return gen_Y5MasterDbGet(w.cpu, &n, nullptr, kOwn); }},
    {"gen_Y5SystemDbMaxGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5SystemDbMaxGet(w.cpu, nullptr, kOwn); }},
    {"gen_Y5SystemDbsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5SystemDbsGet(MODE_FIRST, w.cpu, nullptr, 0, kOwn); }},
    {"gen_Y5UserFbsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5UserFbsGet(MODE_FIRST, w.cpu, nullptr, kOwn); }},
    {"gen_Y5MappingObjectsOfConfigObjectGetV6_2/name", RES_INVALID_VALUE, [](const W& w) { OutRunSeqElement r; std::uint16_t n = 0; return gen_Y5MappingObjectsOfConfigObjectGetV6_2(MODE_FIRST, w.cpu, 1, 1, nullptr, &r, &n, kOwn); }},
    {"gen_Y5MappingObjectsOfConfigObjectGetV6_2/record", RES_INVALID_VALUE, [](const W& w) { std::uint16_t n = 0; return gen_Y5MappingObjectsOfConfigObjectGetV6_2(MODE_FIRST, w.cpu, 1, 1, "B", nullptr, &n, kOwn); }},
    {"gen_Y5MappingObjectsOfConfigObjectGetV6_2/dbNumber", RES_INVALID_VALUE, [](const W& w) { OutRunSeqElement r; return gen_Y5MappingObjectsOfConfigObjectGetV6_2(MODE_FIRST, w.cpu, 1, 1, "B", &r, nullptr, kOwn); }},
};

TEST(NullPointers, GeneratorPopulationMore) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace gen_population_b_null_test
