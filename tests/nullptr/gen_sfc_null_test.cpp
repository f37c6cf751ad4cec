// The generator's SFC readers refuse each null pointer they take (a record,
// an out value) without crashing and without changing the store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>

#include "support/null_table.h"

namespace {

using W = tvtest::NullWorld;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

const tvtest::NullRow kSfcContainerRows[] = {
    {"gen_Y5SfcTypesGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5SfcTypesGet(MODE_FIRST, w.cpu, nullptr, kOwn); }},
    {"gen_Y5SfcTypeInstancesGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5SfcTypeInstancesGet(MODE_FIRST, w.sfcType, nullptr, kOwn); }},
    {"gen_Y5SfcsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5SfcsGet(MODE_FIRST, w.cpu, 0, nullptr, kOwn); }},
    {"gen_Y5SfcInterpreterCheck/alarm", RES_INVALID_VALUE, [](const W& w) { std::int32_t a, b; return gen_Y5SfcInterpreterCheck(w.sfc, nullptr, &a, &b, kOwn); }},
    {"gen_Y5SfcInterpreterCheck/first", RES_INVALID_VALUE, [](const W& w) { std::int32_t a, b; return gen_Y5SfcInterpreterCheck(w.sfc, &a, nullptr, &b, kOwn); }},
    {"gen_Y5SfcInterpreterCheck/second", RES_INVALID_VALUE, [](const W& w) { std::int32_t a, b; return gen_Y5SfcInterpreterCheck(w.sfc, &a, &b, nullptr, kOwn); }},
};

TEST(NullPointers, GeneratorSfcContainers) { tvtest::expectNullRows(kSfcContainerRows); }

}  // namespace
