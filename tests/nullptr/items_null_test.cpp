// Null pointers given to the exports of interface items and their attributes,
// and of forcing.
#include <gtest/gtest.h>

#include "support/null_table.h"

#include <talvex/talvex.h>

namespace items_null_test {
namespace {

using W = tvtest::NullWorld;
// Last argument of each call in this table, for the gl_ and gld_ exports alike, so the rows differ
// only in the export, the object and the other arguments.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// gl_InterfaceItemInsert has two rows. The first nulls the name, the value, the attributes and the
// final pointer together. The second, "(new item)", passes the name "N", a value and an attribute
// record, leaving only the final pointer null, so a check on the name alone cannot satisfy it. The
// value's first field is 2, the same number as the fifth argument of the call; keep the two equal
// if either changes. The suffixed attribute exports, V6_0 to V8_0, have rows of their own because
// each is a separate function that has to refuse null itself.
const tvtest::NullRow kRows[] = {
    {"gl_InterfaceItemInsert", RES_INVALID_VALUE, [](const W& w) { return gl_InterfaceItemInsert(0, w.chart, 1, nullptr, 2, 0, nullptr, nullptr, 0, 0, nullptr, kOwn); }},
    {"gl_InterfaceItemInsert (new item)", RES_INVALID_VALUE, [](const W& w) { GlValue v{2, 1, ""}; GlInterfaceItemAttr a{}; return gl_InterfaceItemInsert(0, w.chart, 1, "N", 2, 0, &v, &a, 0, 0, nullptr, kOwn); }},
    {"gl_InterfaceItemRename", RES_INVALID_VALUE, [](const W& w) { return gl_InterfaceItemRename(0, w.item, nullptr, kOwn); }},
    {"gl_InterfaceItemValueSet", RES_INVALID_VALUE, [](const W& w) { return gl_InterfaceItemValueSet(0, w.item, nullptr, kOwn); }},
    {"gl_InterfaceItemGet", RES_INVALID_VALUE, [](const W& w) { return gl_InterfaceItemGet(MODE_FIRST, w.chart, 0, nullptr, 0, kOwn); }},
    {"gl_InterfaceItemAttributesGet", RES_INVALID_VALUE, [](const W& w) { return gl_InterfaceItemAttributesGet(w.item, nullptr, kOwn); }},
    {"gl_InterfaceItemAttributesGetV6_0", RES_INVALID_VALUE, [](const W& w) { return gl_InterfaceItemAttributesGetV6_0(w.item, nullptr, kOwn); }},
    {"gl_InterfaceItemAttributesGetV6_1", RES_INVALID_VALUE, [](const W& w) { return gl_InterfaceItemAttributesGetV6_1(w.item, nullptr, kOwn); }},
    {"gl_InterfaceItemAttributesGetV7_1", RES_INVALID_VALUE, [](const W& w) { return gl_InterfaceItemAttributesGetV7_1(w.item, nullptr, kOwn); }},
    {"gl_InterfaceItemAttributesGetV8_0", RES_INVALID_VALUE, [](const W& w) { return gl_InterfaceItemAttributesGetV8_0(w.item, nullptr, kOwn); }},
    {"gl_InterfaceItemAttributesSet", RES_INVALID_VALUE, [](const W& w) { return gl_InterfaceItemAttributesSet(0, w.item, nullptr, kOwn); }},
    {"gl_InterfaceItemAttributesSetV6_1", RES_INVALID_VALUE, [](const W& w) { return gl_InterfaceItemAttributesSetV6_1(0, w.item, nullptr, kOwn); }},
    {"gl_InterfaceItemAttributesSetV7_1", RES_INVALID_VALUE, [](const W& w) { return gl_InterfaceItemAttributesSetV7_1(0, w.item, nullptr, kOwn); }},
    {"gl_InterfaceItemAttributesSetV8_0", RES_INVALID_VALUE, [](const W& w) { return gl_InterfaceItemAttributesSetV8_0(0, w.item, nullptr, kOwn); }},
    {"gl_ForcingSupportedGet", RES_INVALID_VALUE, [](const W& w) { return gl_ForcingSupportedGet(w.block, nullptr, kOwn); }},
    {"gl_ForcingFlagsGet", RES_INVALID_VALUE, [](const W& w) { return gl_ForcingFlagsGet(w.block, 1, nullptr, kOwn); }},
    {"gld_ForcingFlagsGet", RES_INVALID_VALUE, [](const W& w) { return gld_ForcingFlagsGet(w.block, 1, nullptr, kOwn); }},
    {"gl_ForceAttrGet", RES_INVALID_VALUE, [](const W& w) { return gl_ForceAttrGet(w.para, nullptr, kOwn); }},
    {"gl_ScdEnabledGet", RES_INVALID_VALUE, [](const W& w) { return gl_ScdEnabledGet(w.block, nullptr, kOwn); }},
    {"gl_Y5ParaIsForceable", RES_INVALID_VALUE, [](const W& w) { return gl_Y5ParaIsForceable(w.para, nullptr, kOwn); }},
    {"gl_Y5FreeForceCountGet", RES_INVALID_VALUE, [](const W& w) { return gl_Y5FreeForceCountGet(w.block, nullptr, kOwn); }},
    {"gl_Y5ForceActivePoolDbInfoGet", RES_INVALID_VALUE, [](const W& w) { return gl_Y5ForceActivePoolDbInfoGet(w.block, nullptr, kOwn); }},
    {"gl_Y5ForceMinOneParaIsEnabled", RES_INVALID_VALUE, [](const W& w) { return gl_Y5ForceMinOneParaIsEnabled(w.block, 0, nullptr, kOwn); }},
    {"gl_Y5ForceActiveIdFromInstanceOfFRC_JIXGet", RES_INVALID_VALUE, [](const W& w) { return gl_Y5ForceActiveIdFromInstanceOfFRC_JIXGet(w.cpu, nullptr, nullptr, kOwn); }},
    {"gl_Y5FForceIsSupported", RES_INVALID_VALUE, [](const W& w) { return gl_Y5FForceIsSupported(w.para, nullptr, kOwn); }},
};

// Passes the table on without a count, so rows can be added or removed freely. The rows draw on
// several objects of the world: the item for most interface calls, the chart for insert and get,
// and the block, parameter or CPU for forcing. A change to how those objects are set up therefore
// touches this test.
TEST(NullPointers, InterfaceItems) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace items_null_test
