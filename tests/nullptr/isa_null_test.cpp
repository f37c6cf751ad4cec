// The control-object exports refuse null pointers (their records and out
// places) without crashing and without changing the store.
#include <gtest/gtest.h>

#include <talvex/isa.h>
#include <talvex/talvex.h>

#include "support/null_table.h"

namespace isa_null_test {
namespace {

using W = tvtest::NullWorld;
// Last argument of the calls below, except isa_DataTypeConvertToIecDataType, which takes no
// transaction.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Builds the input record for the "isa_CtrlObjectCreate id" row. That row needs a filled-in record
// so that the null id place is the only thing wrong with the call. It returns by value, so the
// caller owns a separate copy and can pass its address without sharing state with another row.
CtrlEle module() {
  // The empty braces zero the plain fields first. Without them, the fields not set below would
  // hold indeterminate values, and the create call would be handed a different record from run to
  // run.
  CtrlEle e{};
  // Only the kind is set; the other fields keep their initial values. The isa_CtrlEleGet rows do
  // not need this and use a plain CtrlEle{} or a null record instead.
  e.kind = COK_CTRL_MODULE;
  return e;
}

// An export with two pointers mostly gets two rows, and the last word of the label names the null
// one. For example, "isa_EmParasGet id" passes a null id place with a real EmPara, and
// "isa_EmParasGet record" passes a real id with a null record. Keep one null per row when adding
// such a pair, or a refusal no longer shows which argument caused it. The attribute rows pass
// w.chart whatever record their export handles, so they expect the code for the null pointer
// without any matching object being set up. Local buffers such as p[2049] stay unfilled because no
// row reads them afterwards.
const tvtest::NullRow kRows[] = {
    {"isa_CtrlObjectCreate record", RES_INVALID_VALUE, [](const W& w) { TvObjectId id = 0; return isa_CtrlObjectCreate(0, w.chart, nullptr, &id, kOwn); }},
    {"isa_CtrlObjectCreate id", RES_INVALID_VALUE, [](const W& w) { CtrlEle e = module(); return isa_CtrlObjectCreate(0, w.chart, &e, nullptr, kOwn); }},
    {"isa_CtrlObjectCopy", RES_INVALID_VALUE, [](const W& w) { return isa_CtrlObjectCopy(w.chart, w.chart, 0, nullptr, kOwn); }},
    {"isa_CtrlEleGet record", RES_INVALID_VALUE, [](const W& w) { TvObjectId id = 0; return isa_CtrlEleGet(MODE_FIRST, 0, w.chart, nullptr, &id, kOwn); }},
    {"isa_CtrlEleGet id", RES_INVALID_VALUE, [](const W& w) { CtrlEle e{}; return isa_CtrlEleGet(MODE_FIRST, 0, w.chart, &e, nullptr, kOwn); }},
    {"isa_CtrlModuleAttrGet", RES_INVALID_VALUE, [](const W& w) { return isa_CtrlModuleAttrGet(w.chart, nullptr, kOwn); }},
    {"isa_CtrlModuleAttrSet", RES_INVALID_VALUE, [](const W& w) { return isa_CtrlModuleAttrSet(w.chart, nullptr, kOwn); }},
    {"isa_CtrlAttrSet", RES_INVALID_VALUE, [](const W& w) { return isa_CtrlAttrSet(w.chart, nullptr, kOwn); }},
    {"isa_CtrlVariableAttrGet", RES_INVALID_VALUE, [](const W& w) { return isa_CtrlVariableAttrGet(w.chart, nullptr, kOwn); }},
    {"isa_CtrlVariableAttrSet", RES_INVALID_VALUE, [](const W& w) { return isa_CtrlVariableAttrSet(w.chart, nullptr, kOwn); }},
    {"isa_MessageAttrGet", RES_INVALID_VALUE, [](const W& w) { return isa_MessageAttrGet(w.chart, nullptr, kOwn); }},
    {"isa_MessageAttrSet", RES_INVALID_VALUE, [](const W& w) { return isa_MessageAttrSet(w.chart, nullptr, kOwn); }},
    {"isa_EquipModuleAttrGet", RES_INVALID_VALUE, [](const W& w) { return isa_EquipModuleAttrGet(w.chart, nullptr, kOwn); }},
    {"isa_EquipModuleAttrSet", RES_INVALID_VALUE, [](const W& w) { return isa_EquipModuleAttrSet(w.chart, nullptr, kOwn); }},
    {"isa_CommandAttrGet", RES_INVALID_VALUE, [](const W& w) { return isa_CommandAttrGet(w.chart, nullptr, kOwn); }},
    {"isa_CommandAttrSet", RES_INVALID_VALUE, [](const W& w) { return isa_CommandAttrSet(w.chart, nullptr, kOwn); }},
    {"isa_StatusAttrGet", RES_INVALID_VALUE, [](const W& w) { return isa_StatusAttrGet(w.chart, nullptr, kOwn); }},
    {"isa_StatusAttrSet", RES_INVALID_VALUE, [](const W& w) { return isa_StatusAttrSet(w.chart, nullptr, kOwn); }},
    {"isa_EquipPhaseAttrGet", RES_INVALID_VALUE, [](const W& w) { return isa_EquipPhaseAttrGet(w.chart, nullptr, kOwn); }},
    {"isa_EquipPhaseAttrSet", RES_INVALID_VALUE, [](const W& w) { return isa_EquipPhaseAttrSet(w.chart, nullptr, kOwn); }},
    {"isa_CtrlModuleAssignmentAttrGet", RES_INVALID_VALUE, [](const W& w) { return isa_CtrlModuleAssignmentAttrGet(w.chart, nullptr, kOwn); }},
    {"isa_CtrlModuleAssignmentAttrSet", RES_INVALID_VALUE, [](const W& w) { return isa_CtrlModuleAssignmentAttrSet(w.chart, nullptr, kOwn); }},
    {"isa_AssignedCtrlObjectGet id", RES_INVALID_VALUE, [](const W& w) { char p[2049]; return isa_AssignedCtrlObjectGet(w.para, nullptr, p, kOwn); }},
    {"isa_AssignedCtrlObjectGet path", RES_INVALID_VALUE, [](const W& w) { TvObjectId id = 0; return isa_AssignedCtrlObjectGet(w.para, &id, nullptr, kOwn); }},
    {"isa_AssignedObjectsGet", RES_INVALID_VALUE, [](const W& w) { char p[2049]; return isa_AssignedObjectsGet(MODE_FIRST, w.chart, nullptr, p, kOwn); }},
    {"isa_AssignedCtrlObjectGetWithFilter", RES_INVALID_VALUE, [](const W& w) { TvObjectId id = 0; return isa_AssignedCtrlObjectGetWithFilter(MODE_FIRST, w.para, 1, &id, nullptr, kOwn); }},
    {"isa_AssignedObjectsGetWithFilter", RES_INVALID_VALUE, [](const W& w) { char p[2049]; return isa_AssignedObjectsGetWithFilter(MODE_FIRST, w.chart, 1, nullptr, p, kOwn); }},
    {"isa_CtrlObjectProcTagTypeNamesGet", RES_INVALID_VALUE, [](const W& w) { return isa_CtrlObjectProcTagTypeNamesGet(MODE_FIRST, w.chart, nullptr, 0, kOwn); }},
    {"isa_ConnectionsGet", RES_INVALID_VALUE, [](const W& w) { return isa_ConnectionsGet(MODE_FIRST, 0, w.chart, 0, nullptr, 0, kOwn); }},
    {"isa_ReferenceSet", RES_INVALID_VALUE, [](const W& w) { return isa_ReferenceSet(w.chart, nullptr, kOwn); }},
    {"isa_ReferenceDelete", RES_INVALID_VALUE, [](const W& w) { return isa_ReferenceDelete(w.chart, nullptr, kOwn); }},
    {"isa_OptionalCtrlModulesGet vector", RES_INVALID_VALUE, [](const W& w) { std::uint16_t n = 0; return isa_OptionalCtrlModulesGet(w.chart, nullptr, &n, kOwn); }},
    {"isa_OptionalCtrlModulesGet count", RES_INVALID_VALUE, [](const W& w) { IsaOptionalCtrlModuleVector v; return isa_OptionalCtrlModulesGet(w.chart, &v, nullptr, kOwn); }},
    {"isa_LibraryObjectCheck", RES_INVALID_VALUE, [](const W& w) { return isa_LibraryObjectCheck(w.chart, nullptr, kOwn); }},
    {"isa_CtrlSignalConnectorCreate", RES_INVALID_VALUE, [](const W& w) { return isa_CtrlSignalConnectorCreate(w.chart, nullptr, 0, kOwn); }},
    {"isa_CtrlSignalConnectorsGet name", RES_INVALID_VALUE, [](const W& w) { TvObjectId id = 0; return isa_CtrlSignalConnectorsGet(MODE_FIRST, w.chart, nullptr, &id, kOwn); }},
    {"isa_CtrlSignalConnectorsGet id", RES_INVALID_VALUE, [](const W& w) { char n[25]; return isa_CtrlSignalConnectorsGet(MODE_FIRST, w.chart, n, nullptr, kOwn); }},
    {"isa_StandardCtrlModuleCheck", RES_INVALID_VALUE, [](const W& w) { return isa_StandardCtrlModuleCheck(w.chart, nullptr, kOwn); }},
    {"isa_DataTypeConvertToIecDataType", RES_INVALID_VALUE, [](const W&) { return isa_DataTypeConvertToIecDataType(1, nullptr); }},
    {"isa_EmParasGet id", RES_INVALID_VALUE, [](const W& w) { EmPara p; return isa_EmParasGet(MODE_FIRST, w.block, nullptr, &p, kOwn); }},
    {"isa_EmParasGet record", RES_INVALID_VALUE, [](const W& w) { TvObjectId id = 0; return isa_EmParasGet(MODE_FIRST, w.block, &id, nullptr, kOwn); }},
    {"isa_EmDataTypesGet code", RES_INVALID_VALUE, [](const W& w) { char n[17]; return isa_EmDataTypesGet(MODE_FIRST, w.chart, nullptr, n, kOwn); }},
    {"isa_EmDataTypesGet name", RES_INVALID_VALUE, [](const W& w) { std::int32_t c = 0; return isa_EmDataTypesGet(MODE_FIRST, w.chart, &c, nullptr, kOwn); }},
    {"isa_CtrlPathGet", RES_INVALID_VALUE, [](const W& w) { return isa_CtrlPathGet(w.para, 0, nullptr, kOwn); }},
    {"isa_CtrlPathResolve path", RES_INVALID_VALUE, [](const W& w) { TvObjectId id = 0; return isa_CtrlPathResolve(w.chart, nullptr, &id, kOwn); }},
    {"isa_CtrlPathResolve id", RES_INVALID_VALUE, [](const W& w) { return isa_CtrlPathResolve(w.chart, "/M", nullptr, kOwn); }},
    {"isa_ChartIdFromCtrlObjectGet", RES_INVALID_VALUE, [](const W& w) { return isa_ChartIdFromCtrlObjectGet(w.chart, nullptr, kOwn); }},
};

// Runs the table in one test. The label is what tells rows apart, so keep labels distinct, above
// all for exports that appear twice. The suite name NullPointers is used by the other null-pointer
// tests too, so in a common binary the filter NullPointers.* selects them together, and the second
// name has to differ from theirs.
TEST(NullPointers, IsaControlObjects) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace isa_null_test
