// The Q2 generator's exports refuse null pointers (a callback, a record, a
// value in or out) without crashing and without changing the store.
#include <gtest/gtest.h>

#include <talvex/gen_q2.h>
#include <talvex/talvex.h>

#include "support/null_table.h"

namespace {

using W = tvtest::NullWorld;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

const tvtest::NullRow kRunRows[] = {
    {"gen_Q2DoCodeGeneration", RES_INVALID_VALUE, [](const W& w) { return gen_Q2DoCodeGeneration(w.cpu, nullptr, 0, kOwn); }},
    {"gen_Q2ProgGenDateSet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2ProgGenDateSet(w.cpu, nullptr, kOwn); }},
    {"gen_Q2ProgConfigDataSet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2ProgConfigDataSet(w.cpu, nullptr, kOwn); }},
    {"gen_Q2RangeOfNumbersSet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2RangeOfNumbersSet(w.cpu, nullptr, kOwn); }},
    {"gen_Q2RangeOfNumbersGet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2RangeOfNumbersGet(w.cpu, nullptr, kOwn); }},
    {"gen_Q2ProgAttrGet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2ProgAttrGet(w.cpu, nullptr, kOwn); }},
};

TEST(NullPointers, Q2GeneratorRunAndProgramState) { tvtest::expectNullRows(kRunRows); }

}  // namespace
