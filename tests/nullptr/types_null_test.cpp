// The exports of families, block types, type checks and user-defined
// attributes refuse null pointers without crashing and without changing the
// store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>

#include "support/null_table.h"

namespace types_null_test {
namespace {

using W = tvtest::NullWorld;
// Each call ends with this value, including those that would change attributes, such as
// gl_UdaUpdate and gl_UdaRemove.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// The ids differ by call and should be kept when rows are copied: gl_FBehaviourCheck and its gld
// form get a block, while their V7_1 and V8_2 versions get a block type. gl_BlockTypesCompare
// receives the same type twice, which leaves the result pointer as the null argument. Three rows
// share the label gl_BlocksWithNameGet and differ in what is null: first the record, then the
// block id, then the name. gl_ContactConnectionBlocksGet takes its vector as an object, so the
// pointer after it is the one to null.
const tvtest::NullRow kRows[] = {
    {"gl_FamiliesGet", RES_INVALID_VALUE, [](const W& w) { return gl_FamiliesGet(MODE_FIRST, w.cpu, nullptr, nullptr, kOwn); }},
    {"gld_FamiliesGet", RES_INVALID_VALUE, [](const W& w) { OutFamily f; return gld_FamiliesGet(MODE_FIRST, w.cpu, &f, nullptr, kOwn); }},
    {"gl_BlockTypesGet", RES_INVALID_VALUE, [](const W& w) { return gl_BlockTypesGet(MODE_FIRST, w.cpu, w.cpu, nullptr, nullptr, kOwn); }},
    {"gl_BlockTypesGetV6_0", RES_INVALID_VALUE, [](const W& w) { return gl_BlockTypesGetV6_0(MODE_FIRST, w.cpu, w.cpu, 0xFFFF, nullptr, nullptr, kOwn); }},
    {"gld_BlockTypesGetV6_0", RES_INVALID_VALUE, [](const W& w) { OutBlockTypeV6_0 o; return gld_BlockTypesGetV6_0(MODE_FIRST, w.cpu, w.cpu, 0xFFFF, &o, nullptr, kOwn); }},
    {"gl_BlockTypesGetV6_1", RES_INVALID_VALUE, [](const W& w) { return gl_BlockTypesGetV6_1(MODE_FIRST, w.cpu, w.cpu, 0xFFFF, nullptr, nullptr, kOwn); }},
    {"gl_BlockTypesGetV8_04", RES_INVALID_VALUE, [](const W& w) { return gl_BlockTypesGetV8_04(MODE_FIRST, w.cpu, w.cpu, 0xFFFF, nullptr, nullptr, kOwn); }},
    {"gl_BlocksWithNameGet", RES_INVALID_VALUE, [](const W& w) { TvObjectId b = 0; return gl_BlocksWithNameGet(MODE_FIRST, w.cpu, "", nullptr, &b, kOwn); }},
    {"gl_BlocksWithNameGet", RES_INVALID_VALUE, [](const W& w) { OutObject o; return gl_BlocksWithNameGet(MODE_FIRST, w.cpu, "", &o, nullptr, kOwn); }},
    {"gl_BlocksWithNameGet", RES_INVALID_VALUE, [](const W& w) { OutObject o; TvObjectId b = 0; return gl_BlocksWithNameGet(MODE_FIRST, w.cpu, nullptr, &o, &b, kOwn); }},
    {"gl_ContactConnectionBlocksGet", RES_INVALID_VALUE, [](const W& w) { GlContactBlockVector v; return gl_ContactConnectionBlocksGet(w.block, v, nullptr, kOwn); }},
    {"gl_BlockTypePoCountGet", RES_INVALID_VALUE, [](const W& w) { return gl_BlockTypePoCountGet(w.cpu, w.blockType, nullptr, kOwn); }},
    {"gl_UxaBlocksPoCountGet", RES_INVALID_VALUE, [](const W& w) { return gl_UxaBlocksPoCountGet(w.chart, nullptr, kOwn); }},
    {"gl_BlockTypeGet", RES_INVALID_VALUE, [](const W& w) { return gl_BlockTypeGet(w.block, nullptr, kOwn); }},
    {"gl_FamilyGet", RES_INVALID_VALUE, [](const W& w) { return gl_FamilyGet(w.blockType, nullptr, nullptr, kOwn); }},
    {"gld_FamilyGet", RES_INVALID_VALUE, [](const W& w) { TvObjectId f = 0; return gld_FamilyGet(w.blockType, &f, nullptr, kOwn); }},
    {"gl_BlockTypesCompare", RES_INVALID_VALUE, [](const W& w) { return gl_BlockTypesCompare(w.sfcType, w.sfcType, nullptr, kOwn); }},
    {"gl_FBehaviourCheck", RES_INVALID_VALUE, [](const W& w) { return gl_FBehaviourCheck(w.block, nullptr, kOwn); }},
    {"gld_FBehaviourCheck", RES_INVALID_VALUE, [](const W& w) { return gld_FBehaviourCheck(w.block, nullptr, kOwn); }},
    {"gl_FBehaviourCheckV7_1", RES_INVALID_VALUE, [](const W& w) { return gl_FBehaviourCheckV7_1(w.blockType, nullptr, kOwn); }},
    {"gld_FBehaviourCheckV7_1", RES_INVALID_VALUE, [](const W& w) { return gld_FBehaviourCheckV7_1(w.blockType, nullptr, kOwn); }},
    {"gl_FBehaviourCheckV8_2", RES_INVALID_VALUE, [](const W& w) { return gl_FBehaviourCheckV8_2(w.blockType, nullptr, kOwn); }},
    {"gld_FBehaviourCheckV8_2", RES_INVALID_VALUE, [](const W& w) { return gld_FBehaviourCheckV8_2(w.blockType, nullptr, kOwn); }},
    {"gl_RenamingCheck", RES_INVALID_VALUE, [](const W& w) { return gl_RenamingCheck(w.block, nullptr, kOwn); }},
    {"gl_UdaUpdate", RES_INVALID_VALUE, [](const W& w) { return gl_UdaUpdate(w.blockType, 0, nullptr, kOwn); }},
    {"gl_UdaUpdateV6_1", RES_INVALID_VALUE, [](const W& w) { return gl_UdaUpdateV6_1(0, w.blockType, 0, nullptr, kOwn); }},
    {"gl_UdaGet", RES_INVALID_VALUE, [](const W& w) { return gl_UdaGet(w.blockType, nullptr, kOwn); }},
    {"gld_UdaGet", RES_INVALID_VALUE, [](const W& w) { return gld_UdaGet(w.blockType, nullptr, kOwn); }},
    {"gl_UdaRemove", RES_INVALID_VALUE, [](const W& w) { return gl_UdaRemove(w.blockType, nullptr, kOwn); }},
    {"gl_UdaRemoveV6_1", RES_INVALID_VALUE, [](const W& w) { return gl_UdaRemoveV6_1(0, w.blockType, nullptr, kOwn); }},
    {"gl_UdasGet", RES_INVALID_VALUE, [](const W& w) { return gl_UdasGet(MODE_FIRST, w.blockType, 0, nullptr, kOwn); }},
    {"gld_UdasGet", RES_INVALID_VALUE, [](const W& w) { return gld_UdasGet(MODE_FIRST, w.blockType, 0, nullptr, kOwn); }},
    {"gl_UdasGetV7_1", RES_INVALID_VALUE, [](const W& w) { return gl_UdasGetV7_1(MODE_FIRST, w.blockType, 0, 0, nullptr, kOwn); }},
};

// Rows that null two pointers, like gl_FamiliesGet, pass if either is noticed; gld_FamiliesGet
// supplies the family and so depends on the check of the second pointer alone. The same pairing
// holds for gl_FamilyGet and gld_FamilyGet, and for gl_BlockTypesGetV6_0 and its gld form. When
// changing one of these exports, keep the check on each pointer, because a row with two nulls
// would still pass with one of them gone. The three gl_BlocksWithNameGet rows each null a single
// pointer, so between them they cover all three.
TEST(NullPointers, TypesFamily) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace types_null_test
