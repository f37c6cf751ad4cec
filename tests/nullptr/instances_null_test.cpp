// The services over block-type instances and the help-key and icon exports
// refuse null pointers without crashing and without changing the store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>

#include "support/null_table.h"

namespace instances_null_test {
namespace {

using W = tvtest::NullWorld;
// Last argument of each call in the table. The rows share it, so two rows for the same export
// differ only in the pointers they pass.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Supplies a vector pointer that is never null, for the rows that test a different argument. With
// it in place, RES_INVALID_VALUE in a "/name" or "/names" row has to come from the null name and
// not from the vector.
TypIdVector* marks() {
  // Built on the first call and kept until the program ends, so the returned pointer stays valid.
  // The three rows that call marks() share this one vector and nothing here empties it, so no row
  // may count on finding it empty.
  static TypIdVector v;
  return &v;
}

// Each row holds a label, the expected code and a lambda that captures nothing and takes its
// object ids from the world it is given. Where a call has several pointers, the label's suffix
// names the part under test: "/name" passes a null name with a real vector, "/marks" passes "IN1"
// and "1" with a null vector. The "/outs" and "/names" rows and the icon rows null several
// pointers in one call, so a single refusal is enough to satisfy them. In "/name" of
// typ_BlockParaLoadStateGet, r and s are left unset because the call is expected to fail and
// nobody reads them.
const tvtest::NullRow kRows[] = {
    {"typ_Y5BlockTypeInstanceDbsGet", RES_INVALID_VALUE, [](const W& w) { return typ_Y5BlockTypeInstanceDbsGet(w.blockType, nullptr, kOwn); }},
    {"typ_BlockApplyParaDefaultChange/name", RES_INVALID_VALUE, [](const W& w) { return typ_BlockApplyParaDefaultChange(w.block, nullptr, "1", marks(), kOwn); }},
    {"typ_BlockApplyParaDefaultChange/marks", RES_INVALID_VALUE, [](const W& w) { return typ_BlockApplyParaDefaultChange(w.block, "IN1", "1", nullptr, kOwn); }},
    {"typ_BlockTypeApplyParaDefaultChange/name", RES_INVALID_VALUE, [](const W& w) { return typ_BlockTypeApplyParaDefaultChange(w.blockType, nullptr, "1", marks(), kOwn); }},
    {"typ_BlockTypeApplyParaDefaultChange/marks", RES_INVALID_VALUE, [](const W& w) { return typ_BlockTypeApplyParaDefaultChange(w.blockType, "IN1", "1", nullptr, kOwn); }},
    {"typ_BlockParaLoadStateGet/name", RES_INVALID_VALUE, [](const W& w) { TvObjectId r; int32_t s; return typ_BlockParaLoadStateGet(w.block, nullptr, &r, &s, kOwn); }},
    {"typ_BlockParaLoadStateGet/outs", RES_INVALID_VALUE, [](const W& w) { return typ_BlockParaLoadStateGet(w.block, "IN1", nullptr, nullptr, kOwn); }},
    {"typ_BlockTypeParaIdsLoadedGet/names", RES_INVALID_VALUE, [](const W& w) { return typ_BlockTypeParaIdsLoadedGet(w.cpu, nullptr, nullptr, marks(), kOwn); }},
    {"typ_BlockTypeParaIdsLoadedGet/vector", RES_INVALID_VALUE, [](const W& w) { return typ_BlockTypeParaIdsLoadedGet(w.cpu, "Adder", "IN1", nullptr, kOwn); }},
    {"gl_BlockTypeHelpKeyGet", RES_INVALID_VALUE, [](const W& w) { return gl_BlockTypeHelpKeyGet(w.blockType, nullptr, kOwn); }},
    {"gld_BlockTypeHelpKeyGet", RES_INVALID_VALUE, [](const W& w) { return gld_BlockTypeHelpKeyGet(w.blockType, nullptr, kOwn); }},
    {"gl_BlockTypeHelpKeyGetV5_2", RES_INVALID_VALUE, [](const W& w) { return gl_BlockTypeHelpKeyGetV5_2(w.blockType, nullptr, kOwn); }},
    {"gl_BlockTypeHelpKeyGetV6_0", RES_INVALID_VALUE, [](const W& w) { return gl_BlockTypeHelpKeyGetV6_0(w.blockType, nullptr, nullptr, nullptr, kOwn); }},
    {"gl_BlockTypeHelpKeyGetV7_1", RES_INVALID_VALUE, [](const W& w) { return gl_BlockTypeHelpKeyGetV7_1(w.blockType, nullptr, kOwn); }},
    {"gl_IconSet", RES_INVALID_VALUE, [](const W& w) { return gl_IconSet(w.blockType, nullptr, kOwn); }},
    {"gl_IconGet", RES_INVALID_VALUE, [](const W& w) { return gl_IconGet(w.blockType, nullptr, nullptr, nullptr, kOwn); }},
    {"gld_IconGet", RES_INVALID_VALUE, [](const W& w) { return gld_IconGet(w.blockType, nullptr, nullptr, nullptr, kOwn); }},
};

// The array goes to the helper whole and no count is written here, so a further export needs only
// a further row.
TEST(NullPointers, InstanceServicesHelpKeysAndIcons) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace instances_null_test
