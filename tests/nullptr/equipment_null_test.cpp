// The equipment-property exports refuse null pointers without crashing and
// without changing the store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>

#include "support/null_table.h"

namespace equipment_null_test {
namespace {

using W = tvtest::NullWorld;
// Runs the equipment-property calls with null pointers, one table row per call, and compares
// nothing itself: each lambda just returns the call's result code, and tvtest::expectNullRows gets
// the table that holds the expected code beside it. Most rows name their object by the world's
// project id. The calls that take a location by pointer use the OD from plant() instead, or null
// where that pointer is the one being tested. Getters, setters and creating calls are mixed in one
// table, since the expectation is the same for all of them.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// The OD is a function-local static, so it is built once, on the first call, and the returned
// pointer stays valid after the function ends; an ordinary local would leave the row with a
// dangling pointer. Every call returns the same address, and const keeps one row from changing
// what the next one sees.
const OD* plant() {
  static const OD od{0x1101F00, 1, 0, 0, 0x1100001, 1};
  return &od;
}

// gl_EquipPropsCreate is tested once per pointer: the "/plant" row passes null with the address of
// a local id, the "/folder" row passes plant() with null, so each refusal can be put down to one
// argument. Elsewhere a row may pass several nulls at once, as gl_EquipPropTypeGet does, and then
// shows only that the call was refused. The project id is used whatever kind of object a call is
// about, so a call that judged the object first and answered with another code would not match its
// row.
const tvtest::NullRow kRows[] = {
    {"gl_EquipPropTypesCreate", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropTypesCreate(w.project, nullptr, kOwn); }},
    {"gl_EquipPropTypeCreate", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropTypeCreate(w.project, nullptr, kOwn); }},
    {"gl_EquipPropsCreate/plant", RES_INVALID_VALUE, [](const W&) { TvObjectId f; return gl_EquipPropsCreate(nullptr, &f, kOwn); }},
    {"gl_EquipPropsCreate/folder", RES_INVALID_VALUE, [](const W&) { return gl_EquipPropsCreate(plant(), nullptr, kOwn); }},
    {"gl_EquipPropCreate", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropCreate(w.project, nullptr, kOwn); }},
    {"gl_EquipPropTypeGet", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropTypeGet(w.project, nullptr, nullptr, kOwn); }},
    {"gl_EquipPropTypeDisplayNameGet", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropTypeDisplayNameGet(w.project, nullptr, kOwn); }},
    {"gl_EquipPropTypeDisplayNameSet", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropTypeDisplayNameSet(w.project, nullptr, kOwn); }},
    {"gl_EquipPropDisplayNameGet", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropDisplayNameGet(w.project, nullptr, nullptr, kOwn); }},
    {"gl_EquipPropDisplayNameSet", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropDisplayNameSet(w.project, nullptr, kOwn); }},
    {"gl_EquipPropTypeDataTypeGet", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropTypeDataTypeGet(w.project, nullptr, kOwn); }},
    {"gl_EquipPropDataTypeGet", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropDataTypeGet(w.project, nullptr, nullptr, kOwn); }},
    {"gl_EquipPropTypeMeasurementUnitGet", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropTypeMeasurementUnitGet(w.project, nullptr, kOwn); }},
    {"gl_EquipPropTypeMeasurementUnitSet", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropTypeMeasurementUnitSet(w.project, nullptr, kOwn); }},
    {"gl_EquipPropMeasurementUnitGet", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropMeasurementUnitGet(w.project, nullptr, nullptr, kOwn); }},
    {"gl_EquipPropToEquipPropTypeAssign", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropToEquipPropTypeAssign(w.project, nullptr, kOwn); }},
    {"gl_EquipPropToEquipPropTypeAssign_V7_0_12", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropToEquipPropTypeAssign_V7_0_12(w.project, nullptr, kOwn); }},
    {"gl_EquipPropValueGet", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropValueGet(w.project, nullptr, kOwn); }},
    {"gl_EquipPropLocationValueGet", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropLocationValueGet(w.project, nullptr, kOwn); }},
    {"gl_EquipPropValueSet", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropValueSet(w.project, nullptr, kOwn); }},
    {"gl_EquipPropTypesIdGet", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropTypesIdGet(w.project, nullptr, kOwn); }},
    {"gl_EquipPropTypeIdGet", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropTypeIdGet(w.project, nullptr, nullptr, kOwn); }},
    {"gl_EquipPropTypesGet", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropTypesGet(MODE_FIRST, w.project, nullptr, nullptr, kOwn); }},
    {"gl_EquipPropsIdGet", RES_INVALID_VALUE, [](const W&) { return gl_EquipPropsIdGet(nullptr, nullptr, kOwn); }},
    {"gl_EquipPropIdGet", RES_INVALID_VALUE, [](const W&) { return gl_EquipPropIdGet(plant(), nullptr, nullptr, kOwn); }},
    {"gl_EquipPropTypeInstanceIdsGet", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropTypeInstanceIdsGet(MODE_FIRST, w.project, nullptr, kOwn); }},
    {"gl_EquipPropertiesGet", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropertiesGet(MODE_FIRST, w.project, nullptr, nullptr, kOwn); }},
    {"gl_EquipPropTypesNumberRangeGet", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropTypesNumberRangeGet(w.project, nullptr, kOwn); }},
    {"gl_EquipPropNameGet", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropNameGet(w.project, nullptr, kOwn); }},
    {"gl_EquipPropNameGenerate", RES_INVALID_VALUE, [](const W& w) { return gl_EquipPropNameGenerate(w.project, nullptr, kOwn); }},
};

// Test names share the suite NullPointers with the other null tests, so a new test needs a name of
// its own there to be selectable by filter.
TEST(NullPointers, EquipmentProperties) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace equipment_null_test
