// The generator's SFC difference iterators refuse each null output they take
// without crashing and without changing the store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>
#include <talvex/gen_sfc_diff.h>

#include "support/null_table.h"

namespace gen_sfc_diff_null_test {
namespace {

using W = tvtest::NullWorld;
// Ends every call in the table below. The rows also share MODE_FIRST, so each begins its own
// iteration and can be moved or removed without touching its neighbours.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// The two calls with several outputs get one row for each pointer: four for
// gen_Y5DifferenceSfcCodeGenerator, five for gen_Y5DifferenceSfcTypeCodeGenerator. The local that
// would fill the null slot is left out, so the flag25 row of the first call declares s, a and c
// and passes null where &b would stand. The letters mark positions, not meanings: a is flag24 in
// the first call but flag11 in the second, where flag24 is b and d is the instance. The flags
// share the type std::int32_t, so a null in the wrong slot still compiles.
const tvtest::NullRow kSfcDiffRows[] = {
    {"gen_Y5DifferenceSfcCodeGenerator/record", RES_INVALID_VALUE, [](const W& w) { std::int32_t a, b, c; return gen_Y5DifferenceSfcCodeGenerator(MODE_FIRST, w.cpu, nullptr, &a, &b, &c, kOwn); }},
    {"gen_Y5DifferenceSfcCodeGenerator/flag24", RES_INVALID_VALUE, [](const W& w) { OutY5Sfc s; std::int32_t b, c; return gen_Y5DifferenceSfcCodeGenerator(MODE_FIRST, w.cpu, &s, nullptr, &b, &c, kOwn); }},
    {"gen_Y5DifferenceSfcCodeGenerator/flag25", RES_INVALID_VALUE, [](const W& w) { OutY5Sfc s; std::int32_t a, c; return gen_Y5DifferenceSfcCodeGenerator(MODE_FIRST, w.cpu, &s, &a, nullptr, &c, kOwn); }},
    {"gen_Y5DifferenceSfcCodeGenerator/sequenceDb", RES_INVALID_VALUE, [](const W& w) { OutY5Sfc s; std::int32_t a, b; return gen_Y5DifferenceSfcCodeGenerator(MODE_FIRST, w.cpu, &s, &a, &b, nullptr, kOwn); }},
    {"gen_Y5DifferenceSequenceCodeGenerator", RES_INVALID_VALUE, [](const W& w) { return gen_Y5DifferenceSequenceCodeGenerator(MODE_FIRST, w.sfc, nullptr, kOwn); }},
    {"gen_Y5DifferenceSfcTypeCodeGenerator/record", RES_INVALID_VALUE, [](const W& w) { std::int32_t a, b, c, d; return gen_Y5DifferenceSfcTypeCodeGenerator(MODE_FIRST, w.cpu, nullptr, &a, &b, &c, &d, kOwn); }},
    {"gen_Y5DifferenceSfcTypeCodeGenerator/flag11", RES_INVALID_VALUE, [](const W& w) { OutY5SfcType s; std::int32_t b, c, d; return gen_Y5DifferenceSfcTypeCodeGenerator(MODE_FIRST, w.cpu, &s, nullptr, &b, &c, &d, kOwn); }},
    {"gen_Y5DifferenceSfcTypeCodeGenerator/flag24", RES_INVALID_VALUE, [](const W& w) { OutY5SfcType s; std::int32_t a, c, d; return gen_Y5DifferenceSfcTypeCodeGenerator(MODE_FIRST, w.cpu, &s, &a, nullptr, &c, &d, kOwn); }},
    {"gen_Y5DifferenceSfcTypeCodeGenerator/flag25", RES_INVALID_VALUE, [](const W& w) { OutY5SfcType s; std::int32_t a, b, d; return gen_Y5DifferenceSfcTypeCodeGenerator(MODE_FIRST, w.cpu, &s, &a, &b, nullptr, &d, kOwn); }},
    {"gen_Y5DifferenceSfcTypeCodeGenerator/instance", RES_INVALID_VALUE, [](const W& w) { OutY5SfcType s; std::int32_t a, b, c; return gen_Y5DifferenceSfcTypeCodeGenerator(MODE_FIRST, w.cpu, &s, &a, &b, &c, nullptr, kOwn); }},
    {"gen_Y5DifferenceSfcTypeInstanceCodeGenerator", RES_INVALID_VALUE, [](const W& w) { return gen_Y5DifferenceSfcTypeInstanceCodeGenerator(MODE_FIRST, w.sfcType, nullptr, kOwn); }},
    {"gen_Y5DifferenceSfcTypeInstanceDbsCodeGenerator", RES_INVALID_VALUE, [](const W& w) { return gen_Y5DifferenceSfcTypeInstanceDbsCodeGenerator(MODE_FIRST, w.sfcType, nullptr, kOwn); }},
};

// If one of these calls gains an output, its existing rows need the new argument and the table
// needs one more row with that output null.
TEST(NullPointers, GeneratorSfcDifferences) { tvtest::expectNullRows(kSfcDiffRows); }

}  // namespace
}  // namespace gen_sfc_diff_null_test
