// Every export of the Jix chart interface (jix_) that takes a pointer refuses null pointers
// without crashing and without changing the store.
#include <gtest/gtest.h>

#include <morrin.h>
#include <talvex/talvex.h>

#include "support/null_table.h"

namespace jix_null_test {
namespace {

using W = tvtest::NullWorld;
// Last argument of each call in this table, including the four rows that do not expect
// RES_INVALID_VALUE.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Most rows expect RES_INVALID_VALUE. In four the null is allowed and the call ends on another
// code: jix_BlocksCopy, jix_BlocksMove and jix_BlocksPaste pass a count of 0 and expect
// RES_NO_ITEM, and jix_CtrlModulesInLibraryCheck expects RES_OK. Don't align these with the rest:
// they pin which pointers are optional. The watch list exports also get rows with a single null:
// jix_WatchListGet is tried with both pointers null, then with e[4] and a null count, then with a
// count of 4 and null elements. Many rows pass w.chart even to block or parameter services,
// because the null pointer is what they test.
const tvtest::NullRow kRows[] = {
    {"jix_AssignedParaGet", RES_INVALID_VALUE, [](const W& w) { return jix_AssignedParaGet(w.chart, nullptr, kOwn); }},
    {"jix_BlockAttrSetAll", RES_INVALID_VALUE, [](const W& w) { return jix_BlockAttrSetAll(w.block, nullptr, kOwn); }},
    {"jix_BlockCommSet", RES_INVALID_VALUE, [](const W& w) { return jix_BlockCommSet(w.block, nullptr, kOwn); }},
    {"jix_BlockCreate", RES_INVALID_VALUE, [](const W& w) { return jix_BlockCreate(w.chart, w.chart, nullptr, 0, 0, 0, 0, nullptr, kOwn); }},
    {"jix_BlockGet", RES_INVALID_VALUE, [](const W& w) { return jix_BlockGet(w.chart, nullptr, nullptr, nullptr, kOwn); }},
    {"jix_BlockGrafTypeChange", RES_INVALID_VALUE, [](const W& w) { return jix_BlockGrafTypeChange(w.chart, nullptr, kOwn); }},
    {"jix_BlockGroupPos", RES_INVALID_VALUE, [](const W& w) { return jix_BlockGroupPos(w.block, nullptr, nullptr, nullptr, nullptr, nullptr, kOwn); }},
    {"jix_BlockHierGet", RES_INVALID_VALUE, [](const W& w) { return jix_BlockHierGet(w.chart, nullptr, kOwn); }},
    {"jix_BlockMainProcSeqPosGet", RES_INVALID_VALUE, [](const W& w) { return jix_BlockMainProcSeqPosGet(w.chart, nullptr, nullptr, nullptr, kOwn); }},
    {"jix_BlockMoveAndPosSet", RES_INVALID_VALUE, [](const W& w) { return jix_BlockMoveAndPosSet(w.chart, w.chart, nullptr, kOwn); }},
    {"jix_BlockNameGenerate", RES_INVALID_VALUE, [](const W& w) { return jix_BlockNameGenerate(w.chart, w.block, nullptr, kOwn); }},
    {"jix_BlockParaNumberGet", RES_INVALID_VALUE, [](const W& w) { return jix_BlockParaNumberGet(w.chart, nullptr, kOwn); }},
    {"jix_BlockPosSet", RES_INVALID_VALUE, [](const W& w) { return jix_BlockPosSet(w.chart, nullptr, kOwn); }},
    {"jix_BlockPosSet_V8_1", RES_INVALID_VALUE, [](const W& w) { return jix_BlockPosSet_V8_1(w.chart, nullptr, 0, kOwn); }},
    {"jix_BlockRename", RES_INVALID_VALUE, [](const W& w) { return jix_BlockRename(w.block, nullptr, kOwn); }},
    {"jix_BlockResrcGet", RES_INVALID_VALUE, [](const W& w) { return jix_BlockResrcGet(w.chart, nullptr, kOwn); }},
    {"jix_BlockTypeGet", RES_INVALID_VALUE, [](const W& w) { return jix_BlockTypeGet(w.block, nullptr, kOwn); }},
    {"jix_BlockTypeOfBlockReplace", RES_INVALID_VALUE, [](const W& w) { return jix_BlockTypeOfBlockReplace(w.block, w.blockType, nullptr, kOwn); }},
    {"jix_BlocksCopy", RES_NO_ITEM, [](const W& w) { return jix_BlocksCopy(w.chart, 0, nullptr, kOwn); }},  // the message list is optional
    {"jix_BlocksDelete", RES_INVALID_VALUE, [](const W& w) { return jix_BlocksDelete(nullptr, w.chart, nullptr, kOwn); }},
    {"jix_BlocksGet", RES_INVALID_VALUE, [](const W& w) { return jix_BlocksGet(0, w.chart, 0, 0, nullptr, nullptr, nullptr, nullptr, kOwn); }},
    {"jix_BlocksMove", RES_NO_ITEM, [](const W& w) { return jix_BlocksMove(w.chart, 0, nullptr, kOwn); }},  // the message list is optional
    {"jix_BlocksPaste", RES_NO_ITEM, [](const W& w) { return jix_BlocksPaste(PM_COPY, nullptr, w.chart, 0, nullptr, kOwn); }},  // an empty list; the message list is optional
    {"jix_BlocksPosUndefOrVirtualGet", RES_INVALID_VALUE, [](const W& w) { return jix_BlocksPosUndefOrVirtualGet(0, w.chart, nullptr, nullptr, kOwn); }},
    {"jix_ChartAttrSet", RES_INVALID_VALUE, [](const W& w) { return jix_ChartAttrSet(w.chart, nullptr, kOwn); }},
    {"jix_ChartIdGet", RES_INVALID_VALUE, [](const W& w) { return jix_ChartIdGet(w.chart, nullptr, kOwn); }},
    {"jix_ChartNumberMaxGet", RES_INVALID_VALUE, [](const W& w) { return jix_ChartNumberMaxGet(w.chart, nullptr, nullptr, kOwn); }},
    {"jix_ChartsGet", RES_INVALID_VALUE, [](const W& w) { return jix_ChartsGet(0, w.chart, nullptr, nullptr, kOwn); }},
    {"jix_ConnectExtFind", RES_INVALID_VALUE, [](const W& w) { return jix_ConnectExtFind(w.chart, nullptr, kOwn); }},
    {"jix_ConnectorPathGet", RES_INVALID_VALUE, [](const W& w) { return jix_ConnectorPathGet(w.para, nullptr, kOwn); }},
    {"jix_ConnectsGet", RES_INVALID_VALUE, [](const W& w) { return jix_ConnectsGet(0, w.chart, nullptr, nullptr, nullptr, kOwn); }},
    {"jix_CpuJixObjectsPosUndefCheck", RES_INVALID_VALUE, [](const W& w) { return jix_CpuJixObjectsPosUndefCheck(w.cpu, nullptr, kOwn); }},
    {"jix_CpuJixObjectsPosUndefGet", RES_INVALID_VALUE, [](const W& w) { return jix_CpuJixObjectsPosUndefGet(0, w.cpu, nullptr, nullptr, nullptr, kOwn); }},
    {"jix_CtrlModulesInLibraryCheck", RES_OK, [](const W& w) { return jix_CtrlModulesInLibraryCheck(w.cpu, nullptr, kOwn); }},  // no project library; the answer is optional
    {"jix_CtrlModulesInLibraryGet", RES_INVALID_VALUE, [](const W&) { return jix_CtrlModulesInLibraryGet(CtrlModuleInfo{}, 0, nullptr, kOwn); }},
    {"jix_DataConversionOnWrite", RES_INVALID_VALUE, [](const W& w) { return jix_DataConversionOnWrite(w.chart, nullptr, kOwn); }},
    {"jix_ForceAttrGet", RES_INVALID_VALUE, [](const W& w) { return jix_ForceAttrGet(w.para, nullptr, kOwn); }},
    {"jix_GlobalVarSourcesGet", RES_INVALID_VALUE, [](const W& w) { return jix_GlobalVarSourcesGet(0, w.chart, nullptr, nullptr, nullptr, kOwn); }},
    {"jix_GroupIdGet", RES_INVALID_VALUE, [](const W& w) { return jix_GroupIdGet(w.block, w.task, nullptr, kOwn); }},
    {"jix_InputDataGet", RES_INVALID_VALUE, [](const W& w) { return jix_InputDataGet(w.para, nullptr, nullptr, nullptr, kOwn); }},
    {"jix_InterfaceItemAttributesGet", RES_INVALID_VALUE, [](const W& w) { return jix_InterfaceItemAttributesGet(w.item, nullptr, kOwn); }},
    {"jix_InterfaceItemAttributesSet", RES_INVALID_VALUE, [](const W& w) { return jix_InterfaceItemAttributesSet(0, w.item, nullptr, kOwn); }},
    {"jix_InterfaceItemDelete", RES_INVALID_VALUE, [](const W& w) { return jix_InterfaceItemDelete(0, nullptr, w.item, kOwn); }},
    {"jix_InterfaceItemGet", RES_INVALID_VALUE, [](const W& w) { return jix_InterfaceItemGet(MODE_FIRST, w.chart, 0, 0, nullptr, kOwn); }},
    {"jix_InterfaceItemInsert", RES_INVALID_VALUE, [](const W& w) { return jix_InterfaceItemInsert(0, w.chart, 1, nullptr, SRV_DT_INT, 0, nullptr, nullptr, 0, 0, nullptr, kOwn); }},
    {"jix_InterfaceItemRename", RES_INVALID_VALUE, [](const W& w) { return jix_InterfaceItemRename(0, w.item, nullptr, kOwn); }},
    {"jix_InterfaceItemValueSet", RES_INVALID_VALUE, [](const W& w) { return jix_InterfaceItemValueSet(0, w.item, nullptr, kOwn); }},
    {"jix_JixObjectCheck", RES_INVALID_VALUE, [](const W& w) { return jix_JixObjectCheck(w.chart, nullptr, kOwn); }},
    {"jix_JixObjectGet", RES_INVALID_VALUE, [](const W& w) { return jix_JixObjectGet(w.chart, nullptr, nullptr, nullptr, kOwn); }},
    {"jix_ObjectId_2_Tag", RES_INVALID_VALUE, [](const W& w) { return jix_ObjectId_2_Tag(w.para, nullptr, kOwn); }},
    {"jix_ObjectNameGenerate", RES_INVALID_VALUE, [](const W& w) { return jix_ObjectNameGenerate(w.cpu, 3, nullptr, kOwn); }},
    {"jix_ObjectNameGenerateV6_0", RES_INVALID_VALUE, [](const W& w) { return jix_ObjectNameGenerateV6_0(w.cpu, 3, 0, nullptr, kOwn); }},
    {"jix_ObjectParentGet", RES_INVALID_VALUE, [](const W& w) { return jix_ObjectParentGet(w.chart, nullptr, kOwn); }},
    {"jix_ParaAttrSet", RES_INVALID_VALUE, [](const W& w) { return jix_ParaAttrSet(w.para, nullptr, kOwn); }},
    {"jix_ParaAttrSetAll", RES_INVALID_VALUE, [](const W& w) { return jix_ParaAttrSetAll(w.para, nullptr, kOwn); }},
    {"jix_ParaCommSet", RES_INVALID_VALUE, [](const W& w) { return jix_ParaCommSet(w.para, nullptr, kOwn); }},
    {"jix_ParaConnectDelete", RES_INVALID_VALUE, [](const W& w) { return jix_ParaConnectDelete(w.chart, w.chart, nullptr, kOwn); }},
    {"jix_ParaConnectSet", RES_INVALID_VALUE, [](const W& w) { return jix_ParaConnectSet(w.chart, w.chart, nullptr, nullptr, nullptr, kOwn); }},
    {"jix_ParaDataGet", RES_INVALID_VALUE, [](const W& w) { return jix_ParaDataGet(w.para, nullptr, kOwn); }},
    {"jix_ParaIkConnectionCheck", RES_INVALID_VALUE, [](const W& w) { return jix_ParaIkConnectionCheck(w.chart, w.chart, nullptr, nullptr, kOwn); }},
    {"jix_ParaInterfaceItemCopy", RES_INVALID_VALUE, [](const W& w) { return jix_ParaInterfaceItemCopy(w.chart, w.para, w.cpu, w.chart, 0, 0, nullptr, nullptr, kOwn); }},
    {"jix_ParaMultiConnectSet", RES_INVALID_VALUE, [](const W& w) { return jix_ParaMultiConnectSet(w.para, w.outPara, nullptr, nullptr, kOwn); }},
    {"jix_ParaValueCheck", RES_INVALID_VALUE, [](const W& w) { return jix_ParaValueCheck(w.para, 0, nullptr, kOwn); }},
    {"jix_ParaValueGet", RES_INVALID_VALUE, [](const W& w) { return jix_ParaValueGet(w.chart, 0, nullptr, kOwn); }},
    {"jix_ParaValueSet", RES_INVALID_VALUE, [](const W& w) { return jix_ParaValueSet(w.para, 0, nullptr, kOwn); }},
    {"jix_ParasGenChange", RES_INVALID_VALUE, [](const W& w) { return jix_ParasGenChange(w.block, nullptr, kOwn); }},
    {"jix_ParasGenCheck", RES_INVALID_VALUE, [](const W& w) { return jix_ParasGenCheck(w.block, nullptr, nullptr, kOwn); }},
    {"jix_ParasGet", RES_INVALID_VALUE, [](const W& w) { return jix_ParasGet(0, w.chart, nullptr, nullptr, kOwn); }},
    {"jix_ParasGetAll", RES_INVALID_VALUE, [](const W& w) { return jix_ParasGetAll(0, w.chart, nullptr, nullptr, kOwn); }},
    {"jix_ScaleValueCheck", RES_INVALID_VALUE, [](const W& w) { return jix_ScaleValueCheck(w.para, nullptr, kOwn); }},
    {"jix_StructFirstParaValueGet", RES_INVALID_VALUE, [](const W& w) { return jix_StructFirstParaValueGet(w.chart, nullptr, nullptr, kOwn); }},
    {"jix_SubstructGet", RES_INVALID_VALUE, [](const W& w) { return jix_SubstructGet(0, w.chart, nullptr, nullptr, nullptr, kOwn); }},
    {"jix_Tag_2_ObjectId", RES_INVALID_VALUE, [](const W& w) { return jix_Tag_2_ObjectId(w.chart, nullptr, nullptr, kOwn); }},
    {"jix_TextBlockCheckAndLengthGet", RES_INVALID_VALUE, [](const W& w) { return jix_TextBlockCheckAndLengthGet(w.chart, nullptr, nullptr, kOwn); }},
    {"jix_WatchListAttrGet", RES_INVALID_VALUE, [](const W& w) { return jix_WatchListAttrGet(w.list, nullptr, kOwn); }},
    {"jix_WatchListCreate", RES_INVALID_VALUE, [](const W& w) { return jix_WatchListCreate(w.chart, nullptr, 0, kOwn); }},
    {"jix_WatchListGet", RES_INVALID_VALUE, [](const W& w) { return jix_WatchListGet(w.list, nullptr, nullptr, kOwn); }},
    {"jix_WatchListGet (count only)", RES_INVALID_VALUE, [](const W& w) { WatchListElement e[4]; return jix_WatchListGet(w.list, e, nullptr, kOwn); }},
    {"jix_WatchListGet (elements only)", RES_INVALID_VALUE, [](const W& w) { uint16_t n = 4; return jix_WatchListGet(w.list, nullptr, &n, kOwn); }},
    {"jix_WatchListLastGet", RES_INVALID_VALUE, [](const W& w) { return jix_WatchListLastGet(w.chart, nullptr, kOwn); }},
    {"jix_WatchListSet", RES_INVALID_VALUE, [](const W& w) { return jix_WatchListSet(w.list, nullptr, nullptr, kOwn); }},
    {"jix_WatchListSet (elements only)", RES_INVALID_VALUE, [](const W& w) { uint16_t n = 2; return jix_WatchListSet(w.list, nullptr, &n, kOwn); }},
    {"jix_WatchListsGet", RES_INVALID_VALUE, [](const W& w) { return jix_WatchListsGet(0, w.chart, nullptr, nullptr, kOwn); }},
    {"jix_WatchListsGet (list only)", RES_INVALID_VALUE, [](const W& w) { OutWatchList o; return jix_WatchListsGet(MODE_FIRST, w.chart, &o, nullptr, kOwn); }},
};

// Runs the whole table in one test. The expected code is part of each row, so refusals and
// permitted nulls go through the same helper without a special case here. When an export starts or
// stops accepting null, change the code in its row, along with the remark behind it if there is
// one, and leave this call alone.
TEST(NullPointers, JixFamily) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace jix_null_test
