// The block-type creators, checks and updates refuse null pointers (the entry
// list, the type's and the messages' out values) without crashing and without
// changing the store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>
#include <talvex/typ.h>

#include "support/null_table.h"

namespace typ_null_test {
namespace {

using W = tvtest::NullWorld;
// Final argument of the checks, creators and updates alike.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;
// The block type creators and updates take the family as an object, not as a pointer, so it cannot
// be null and needs a real value. One constant serves six rows; the identity checks and the struct
// creators take no family.
const OutFamily kFamily{"Family", {}, {}, 0};

// Each row nulls all the pointers its call takes: one or two for the checks, two for the creators
// and three for the updates. A pass shows that the call is refused, not which pointer was noticed.
// To pin down one argument, add a row whose lambda points the others at locals.
const tvtest::NullRow kRows[] = {
    {"typ_Y5BlockTypeIdentityCheck", RES_INVALID_VALUE, [](const W& w) { return typ_Y5BlockTypeIdentityCheck(w.cpu, nullptr, kOwn); }},
    {"typ_Y5BlockTypeIdentityCheckV8_1", RES_INVALID_VALUE, [](const W& w) { return typ_Y5BlockTypeIdentityCheckV8_1(w.cpu, nullptr, nullptr, kOwn); }},
    {"typ_Y5BlockTypeIdentityCheckV6_0", RES_INVALID_VALUE, [](const W& w) { return typ_Y5BlockTypeIdentityCheckV6_0(w.cpu, nullptr, kOwn); }},
    {"typ_Y5BlockTypeCreate", RES_INVALID_VALUE, [](const W& w) { return typ_Y5BlockTypeCreate(w.cpu, kFamily, nullptr, nullptr, kOwn); }},
    {"typ_Y5BlockTypeCreateV6_0", RES_INVALID_VALUE, [](const W& w) { return typ_Y5BlockTypeCreateV6_0(w.cpu, kFamily, nullptr, nullptr, kOwn); }},
    {"typ_Q2BlockTypeCreate", RES_INVALID_VALUE, [](const W& w) { return typ_Q2BlockTypeCreate(w.cpu, kFamily, nullptr, nullptr, kOwn); }},
    {"typ_Y5StructDataTypeCreate", RES_INVALID_VALUE, [](const W& w) { return typ_Y5StructDataTypeCreate(w.cpu, nullptr, nullptr, kOwn); }},
    {"typ_Y5StructDataTypeCreateV6_0", RES_INVALID_VALUE, [](const W& w) { return typ_Y5StructDataTypeCreateV6_0(w.cpu, nullptr, nullptr, kOwn); }},
    {"typ_Q2StructDataTypeCreate", RES_INVALID_VALUE, [](const W& w) { return typ_Q2StructDataTypeCreate(w.cpu, nullptr, nullptr, kOwn); }},
    {"typ_Y5BlockTypeUpdate", RES_INVALID_VALUE, [](const W& w) { return typ_Y5BlockTypeUpdate(w.cpu, kFamily, nullptr, nullptr, nullptr, kOwn); }},
    {"typ_Y5BlockTypeUpdateV6_0", RES_INVALID_VALUE, [](const W& w) { return typ_Y5BlockTypeUpdateV6_0(w.cpu, kFamily, nullptr, nullptr, nullptr, kOwn); }},
    {"typ_Q2BlockTypeUpdate", RES_INVALID_VALUE, [](const W& w) { return typ_Q2BlockTypeUpdate(w.cpu, kFamily, nullptr, nullptr, nullptr, kOwn); }},
};

// kFamily is read when the lambdas run here, by which time it has been initialised.
TEST(NullPointers, BlockTypeCreatorsChecksAndUpdates) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace typ_null_test
