// What changed in a program and what it holds: the readers refuse a null
// output without crashing and without changing the store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>

#include "support/null_table.h"

namespace gen_program_null_test {
namespace {

using W = tvtest::NullWorld;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

const tvtest::NullRow kAlterationRows[] = {
    {"gen_Y5ParaAlterationFlagsGet/parameter", RES_INVALID_VALUE, [](const W& w) { OutY5ParaAlterationFlags f; return gen_Y5ParaAlterationFlagsGet(MODE_FIRST, w.block, nullptr, &f, kOwn); }},
    {"gen_Y5ParaAlterationFlagsGet/record", RES_INVALID_VALUE, [](const W& w) { std::uint64_t p = 0; return gen_Y5ParaAlterationFlagsGet(MODE_FIRST, w.block, &p, nullptr, kOwn); }},
};

TEST(NullPointers, GeneratorAlterations) { tvtest::expectNullRows(kAlterationRows); }

}  // namespace
}  // namespace gen_program_null_test
