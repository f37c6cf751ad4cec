// What a program holds: the block lists, look-ups and attribute readers
// refuse a null output or input without crashing and without changing the
// store.
#include <gtest/gtest.h>

#include <talvex/gen_population.h>
#include <talvex/talvex.h>

#include "support/null_table.h"

namespace gen_population_null_test {
namespace {

using W = tvtest::NullWorld;
// Stands as the last argument in the rows of both tables below, so the calls differ only in their
// target, their selectors and the null. Being constexpr at namespace scope, it can be used inside
// the lambdas without a capture, and the unnamed namespace keeps the name from clashing with the
// same constant in the sibling test files.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// A row holds a label, the expected result code and a lambda that makes one call with one null
// pointer. As the code is the same in every row, the label after the slash is what tells which
// argument was null. A call with several pointers gets real locals for the others:
// gen_Y5DbInfoGet/info passes &r and a null record, the reference row does the reverse.
// gen_Y5ParaOffsetGet has a row for its name and one for its last output; the four outputs between
// them point to locals in both rows, and the row itself does not read them.
const tvtest::NullRow kPopulationRows[] = {
    {"gen_Y5ObjectsCount", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ObjectsCount(w.cpu, 0, nullptr, kOwn); }},
    {"gen_Y5BlockIdGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5BlockIdGet(w.cpu, 0, 1, nullptr, kOwn); }},
    {"gen_Y5FbOfInstanceDbGet/fb", RES_INVALID_VALUE, [](const W& w) { std::uint16_t n = 0; return gen_Y5FbOfInstanceDbGet(0, w.cpu, 1, nullptr, &n, kOwn); }},
    {"gen_Y5FbOfInstanceDbGet/number", RES_INVALID_VALUE, [](const W& w) { std::uint64_t id = 0; return gen_Y5FbOfInstanceDbGet(0, w.cpu, 1, &id, nullptr, kOwn); }},
    {"gen_Y5DbInfoGet/reference", RES_INVALID_VALUE, [](const W& w) { OutY5DbInfo i; return gen_Y5DbInfoGet(w.cpu, nullptr, &i, kOwn); }},
    {"gen_Y5DbInfoGet/info", RES_INVALID_VALUE, [](const W& w) { Y5BlockRef r{}; return gen_Y5DbInfoGet(w.cpu, &r, nullptr, kOwn); }},
    {"gen_Y5SystemFcMaxGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5SystemFcMaxGet(w.cpu, nullptr, kOwn); }},
    {"gen_Y5SystemFcsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5SystemFcsGet(MODE_FIRST, w.cpu, nullptr, kOwn); }},
    {"gen_Y5UserFcsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5UserFcsGet(MODE_FIRST, w.cpu, nullptr, kOwn); }},
    {"gen_Y5OBsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5OBsGet(MODE_FIRST, w.cpu, nullptr, kOwn); }},
    {"gen_Y5ConfigObjectIdGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ConfigObjectIdGet(w.block, nullptr, kOwn); }},
    {"gen_Y5ParaOffsetGet/name", RES_INVALID_VALUE, [](const W& w) { std::uint16_t d, o; std::int32_t dt; std::uint8_t s, b; return gen_Y5ParaOffsetGet(w.block, nullptr, &d, &dt, &s, &o, &b, kOwn); }},
    {"gen_Y5ParaOffsetGet/bit", RES_INVALID_VALUE, [](const W& w) { std::uint16_t d, o; std::int32_t dt; std::uint8_t s; return gen_Y5ParaOffsetGet(w.block, "IN", &d, &dt, &s, &o, nullptr, kOwn); }},
    {"gen_Y5BlocksGet/selection", RES_INVALID_VALUE, [](const W& w) { std::uint16_t n = 0; return gen_Y5BlocksGet(MODE_FIRST, w.cpu, 0, nullptr, &n, kOwn); }},
    {"gen_Y5BlocksGet/number", RES_INVALID_VALUE, [](const W& w) { Y5BlockSelection s{}; return gen_Y5BlocksGet(MODE_FIRST, w.cpu, 0, &s, nullptr, kOwn); }},
    {"gen_Y5MappingObjectsOfConfigObjectGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5MappingObjectsOfConfigObjectGet(w.task, w.block, nullptr, kOwn); }},
    {"gen_Y5ParaTypeIdForPoolDBGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ParaTypeIdForPoolDBGet(w.block, nullptr, kOwn); }},
    {"gen_Y5DataTypeIdForPoolDBGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5DataTypeIdForPoolDBGet(w.block, nullptr, kOwn); }},
};

TEST(NullPointers, GeneratorPopulation) { tvtest::expectNullRows(kPopulationRows); }

// These readers take a single pointer, so no row needs a local and the null cannot be confused
// with another argument. Only gen_Y5ExtResrcsGet takes a mode; its V7_1 form takes a parameter
// handle beside the block instead, which is why the two have separate rows.
const tvtest::NullRow kAttributeRows[] = {
    {"gen_Y5ResrcAttrGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ResrcAttrGet(w.block, nullptr, kOwn); }},
    {"gen_Y5BlockAttrGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5BlockAttrGet(w.cpu, 0, 1, nullptr, kOwn); }},
    {"gen_Y5TaskFCNumberGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5TaskFCNumberGet(w.block, 0, nullptr, kOwn); }},
    {"gen_Y5ExtResrcsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ExtResrcsGet(MODE_FIRST, w.block, nullptr, kOwn); }},
    {"gen_Y5ExtResrcsGetV7_1", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ExtResrcsGetV7_1(w.block, w.para, nullptr, kOwn); }},
};

// A table is run only through a TEST that names it, so a new table needs its own. This one is
// separate from the population table so that a failure is reported under its own name.
TEST(NullPointers, GeneratorAttributes) { tvtest::expectNullRows(kAttributeRows); }

}  // namespace
}  // namespace gen_population_null_test
