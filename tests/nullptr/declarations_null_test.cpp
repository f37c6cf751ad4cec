// The exports of data types, the declaration pool, units, enumeration types,
// values, bindings and readers refuse null pointers without crashing and
// without changing the store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>

#include "support/null_table.h"

namespace declarations_null_test {
namespace {

using W = tvtest::NullWorld;
// Saves each row from opening a transaction of its own. gl_IsDataTypeCastable is the one call in
// the table that takes no transaction, so it does not use this constant. Being a namespace-scope
// constant, it needs no capture in the row functions; a local variable of a test could not be used
// there in the same way, and the rows would have to be built inside the test body.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// One row expects success: gl_IsDataTypeCastable answers RES_OK although its result place is null,
// so null is an allowed argument there and the row guards that. Many rows pass null for several
// pointers at once and so require only that the call as a whole is refused. Two rows narrow it
// down: gl_UnitCommentGet.name leaves only the name null, and gl_GlobalDeclCreateV6_1_2 passes a
// name and three id places with only the last pointer null. Rows that need no object from the
// prepared world leave its parameter unnamed, which avoids an unused-parameter warning.
const tvtest::NullRow kRows[] = {
    {"gl_DataTypesGet", RES_INVALID_VALUE, [](const W& w) { return gl_DataTypesGet(MODE_FIRST, w.cpu, nullptr, nullptr, kOwn); }},
    {"gl_ParaTypesGet", RES_INVALID_VALUE, [](const W&) { return gl_ParaTypesGet(MODE_FIRST, nullptr, kOwn); }},
    {"gld_ParaTypesGet", RES_INVALID_VALUE, [](const W&) { return gld_ParaTypesGet(MODE_FIRST, nullptr, kOwn); }},
    {"gl_EmDataTypesGet", RES_INVALID_VALUE, [](const W&) { return gl_EmDataTypesGet(MODE_FIRST, nullptr, kOwn); }},
    {"gl_EmDataTypeOrStringGet", RES_INVALID_VALUE, [](const W&) { return gl_EmDataTypeOrStringGet(nullptr, kOwn); }},
    {"gl_IsDataTypeCastable", RES_OK, [](const W&) { return gl_IsDataTypeCastable(1, 2, nullptr); }},
    {"gl_RuvParaTypeGet", RES_INVALID_VALUE, [](const W& w) { return gl_RuvParaTypeGet(w.para, nullptr, nullptr, kOwn); }},
    {"gl_GlobalDeclCreate", RES_INVALID_VALUE, [](const W&) { return gl_GlobalDeclCreate(nullptr, nullptr, nullptr, nullptr, kOwn); }},
    {"gl_GlobalDeclCreateV6_1_2", RES_INVALID_VALUE, [](const W&) { TvObjectId a = 0, b = 0, c = 0; return gl_GlobalDeclCreateV6_1_2("x", &a, &b, &c, nullptr, kOwn); }},
    {"gl_GlobalDeclIdGet", RES_INVALID_VALUE, [](const W&) { return gl_GlobalDeclIdGet(nullptr, nullptr, kOwn); }},
    {"gl_UnitsCreate", RES_INVALID_VALUE, [](const W& w) { return gl_UnitsCreate(w.project, nullptr, kOwn); }},
    {"gl_UnitCreate", RES_INVALID_VALUE, [](const W& w) { return gl_UnitCreate(w.project, nullptr, nullptr, kOwn); }},
    {"gl_UnitsIdGet", RES_INVALID_VALUE, [](const W& w) { return gl_UnitsIdGet(w.project, nullptr, kOwn); }},
    {"gl_UnitsGet", RES_INVALID_VALUE, [](const W& w) { return gl_UnitsGet(MODE_FIRST, w.project, nullptr, nullptr, kOwn); }},
    {"gl_UnitCommentGet", RES_INVALID_VALUE, [](const W& w) { return gl_UnitCommentGet(w.project, nullptr, nullptr, nullptr, kOwn); }},
    {"gl_UnitCommentGet.name", RES_INVALID_VALUE, [](const W& w) { TvObjectId u = 0; char c[257]; return gl_UnitCommentGet(w.project, nullptr, &u, c, kOwn); }},
    {"gl_UnitCommentSet", RES_INVALID_VALUE, [](const W& w) { return gl_UnitCommentSet(w.project, nullptr, 0, nullptr, kOwn); }},
    {"gl_EnumTypesCreate", RES_INVALID_VALUE, [](const W& w) { return gl_EnumTypesCreate(w.project, nullptr, kOwn); }},
    {"gl_EnumTypeCreate", RES_INVALID_VALUE, [](const W& w) { return gl_EnumTypeCreate(w.project, nullptr, nullptr, kOwn); }},
    {"gl_EnumValueCreate", RES_INVALID_VALUE, [](const W& w) { return gl_EnumValueCreate(w.project, nullptr, nullptr, nullptr, kOwn); }},
    {"gl_EnumTypeDisplayNameGet", RES_INVALID_VALUE, [](const W& w) { return gl_EnumTypeDisplayNameGet(w.project, nullptr, kOwn); }},
    {"gl_EnumTypeDisplayNameSet", RES_INVALID_VALUE, [](const W& w) { return gl_EnumTypeDisplayNameSet(w.project, nullptr, kOwn); }},
    {"gl_EnumTypeDisplayValueGet", RES_INVALID_VALUE, [](const W& w) { return gl_EnumTypeDisplayValueGet(w.project, nullptr, kOwn); }},
    {"gl_EnumTypeDisplayValueSet", RES_INVALID_VALUE, [](const W& w) { return gl_EnumTypeDisplayValueSet(w.project, nullptr, kOwn); }},
    {"gl_EnumTypeValueGet", RES_INVALID_VALUE, [](const W& w) { return gl_EnumTypeValueGet(w.project, nullptr, kOwn); }},
    {"gl_EnumTypeValueSet", RES_INVALID_VALUE, [](const W& w) { return gl_EnumTypeValueSet(w.project, nullptr, kOwn); }},
    {"gl_EnumTypesGet", RES_INVALID_VALUE, [](const W& w) { return gl_EnumTypesGet(MODE_FIRST, w.project, nullptr, nullptr, kOwn); }},
    {"gl_EnumTypesInfoGet", RES_INVALID_VALUE, [](const W& w) { return gl_EnumTypesInfoGet(MODE_FIRST, w.project, 0, nullptr, nullptr, kOwn); }},
    {"gl_ControlStrategiesGet", RES_INVALID_VALUE, [](const W& w) { return gl_ControlStrategiesGet(MODE_FIRST, w.project, nullptr, nullptr, kOwn); }},
    {"gl_EnumValuesGet", RES_INVALID_VALUE, [](const W& w) { return gl_EnumValuesGet(MODE_FIRST, w.para, 0, nullptr, kOwn); }},
    {"gl_EnumValuesGetV7_1", RES_INVALID_VALUE, [](const W& w) { return gl_EnumValuesGetV7_1(MODE_FIRST, w.para, nullptr, kOwn); }},
    {"gl_EnumTypesIdGet", RES_INVALID_VALUE, [](const W& w) { return gl_EnumTypesIdGet(w.project, nullptr, kOwn); }},
    {"gl_EnumTypeIdGet", RES_INVALID_VALUE, [](const W& w) { return gl_EnumTypeIdGet(nullptr, w.project, nullptr, kOwn); }},
    {"gl_EnumTypeGet", RES_INVALID_VALUE, [](const W& w) { return gl_EnumTypeGet(w.para, nullptr, kOwn); }},
    {"gl_EnumTypeGetV6_1", RES_INVALID_VALUE, [](const W& w) { return gl_EnumTypeGetV6_1(w.para, nullptr, nullptr, kOwn); }},
    {"gl_EnumTypeGetV6_2", RES_INVALID_VALUE, [](const W& w) { return gl_EnumTypeGetV6_2(w.para, nullptr, nullptr, kOwn); }},
    {"gld_EnumTypeGetV6_2", RES_INVALID_VALUE, [](const W& w) { return gld_EnumTypeGetV6_2(w.para, nullptr, nullptr, kOwn); }},
    {"gl_EnumTypeInfoGet", RES_INVALID_VALUE, [](const W& w) { return gl_EnumTypeInfoGet(w.para, nullptr, kOwn); }},
    {"gl_EnumTypeUpdate", RES_INVALID_VALUE, [](const W& w) { return gl_EnumTypeUpdate(w.para, nullptr, kOwn); }},
    {"gl_EnumTypeUpdateV7_1", RES_INVALID_VALUE, [](const W& w) { return gl_EnumTypeUpdateV7_1(w.para, nullptr, 0, kOwn); }},
    {"gl_EnumsGet", RES_INVALID_VALUE, [](const W& w) { return gl_EnumsGet(MODE_FIRST, w.para, nullptr, kOwn); }},
    {"gld_EnumsGet", RES_INVALID_VALUE, [](const W& w) { return gld_EnumsGet(MODE_FIRST, w.para, nullptr, kOwn); }},
    {"gl_EnumElemsGet", RES_INVALID_VALUE, [](const W& w) { return gl_EnumElemsGet(MODE_FIRST, w.para, 0, nullptr, nullptr, nullptr, kOwn); }},
    {"gld_EnumElemsGet", RES_INVALID_VALUE, [](const W& w) { return gld_EnumElemsGet(MODE_FIRST, w.para, 0, nullptr, nullptr, nullptr, kOwn); }},
    {"gl_EnumElemsGetV7_1", RES_INVALID_VALUE, [](const W& w) { return gl_EnumElemsGetV7_1(MODE_FIRST, w.para, 0, nullptr, 0, nullptr, nullptr, kOwn); }},
    {"gld_EnumElemsGetV7_1", RES_INVALID_VALUE, [](const W& w) { return gld_EnumElemsGetV7_1(MODE_FIRST, w.para, 0, nullptr, 0, nullptr, nullptr, kOwn); }},
    {"gl_EnumTextToValue", RES_INVALID_VALUE, [](const W& w) { return gl_EnumTextToValue(w.para, nullptr, nullptr, kOwn); }},
    {"gld_EnumTextToValue", RES_INVALID_VALUE, [](const W& w) { return gld_EnumTextToValue(w.para, nullptr, nullptr, kOwn); }},
    {"gl_EnumTextToValueV6_1", RES_INVALID_VALUE, [](const W& w) { return gl_EnumTextToValueV6_1(w.para, 0, nullptr, nullptr, nullptr, kOwn); }},
    {"gld_EnumTextToValueV6_1", RES_INVALID_VALUE, [](const W& w) { return gld_EnumTextToValueV6_1(w.para, 0, nullptr, nullptr, nullptr, kOwn); }},
    {"gl_EnumTextToValueV7_1", RES_INVALID_VALUE, [](const W& w) { return gl_EnumTextToValueV7_1(w.para, 0, nullptr, 0, nullptr, nullptr, kOwn); }},
    {"gld_EnumTextToValueV7_1", RES_INVALID_VALUE, [](const W& w) { return gld_EnumTextToValueV7_1(w.para, 0, nullptr, 0, nullptr, nullptr, kOwn); }},
    {"gl_EnumValueToText", RES_INVALID_VALUE, [](const W& w) { return gl_EnumValueToText(w.para, 0, nullptr, kOwn); }},
    {"gl_EnumValueToTextV6_1", RES_INVALID_VALUE, [](const W& w) { return gl_EnumValueToTextV6_1(w.para, 0, nullptr, nullptr, nullptr, kOwn); }},
    {"gld_EnumValueToTextV6_1", RES_INVALID_VALUE, [](const W& w) { return gld_EnumValueToTextV6_1(w.para, 0, nullptr, nullptr, nullptr, kOwn); }},
    {"gl_EnumValueToTextV7_1", RES_INVALID_VALUE, [](const W& w) { return gl_EnumValueToTextV7_1(w.para, 0, nullptr, 0, nullptr, nullptr, kOwn); }},
    {"gld_EnumValueToTextV7_1", RES_INVALID_VALUE, [](const W& w) { return gld_EnumValueToTextV7_1(w.para, 0, nullptr, 0, nullptr, nullptr, kOwn); }},
};

// Checks the whole table in one test, so the label in each row is what tells the services apart
// and should stay unique. Where a text pointer is followed by a length, the rows pass a length of
// 0 with the null text and still expect RES_INVALID_VALUE, so a null text with length 0 is not
// accepted as an empty one while the result places are null too. When a new variant of a service
// is added, give it its own row even if an older variant is already listed, as is done for the
// V6_1 and V7_1 forms.
TEST(NullPointers, DeclarationsFamily) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace declarations_null_test
