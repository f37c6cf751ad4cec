// Every export of the general interface (gl_, gld_, _gl_) that takes a pointer refuses null pointers
// without crashing and without changing the store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>

#include "support/null_table.h"

namespace {

using W = tvtest::NullWorld;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

const tvtest::NullRow kRows[] = {
    {"_gl_MemoryDeallocate", RES_OK, [](const W&) { return _gl_MemoryDeallocate(nullptr); }},  // freeing nothing does nothing
    {"gl_AsTaskIdGet", RES_INVALID_VALUE, [](const W& w) { return gl_AsTaskIdGet(w.cpu, nullptr, nullptr, kOwn); }},
    {"gl_BlockIdGet", RES_INVALID_VALUE, [](const W& w) { return gl_BlockIdGet(w.chart, nullptr, nullptr, kOwn); }},
    {"gl_BlockId_2_BlockTypeOD", RES_INVALID_VALUE, [](const W& w) { return gl_BlockId_2_BlockTypeOD(w.block, nullptr, kOwn); }},
    {"gl_BlockTypeIdGet", RES_INVALID_VALUE, [](const W& w) { return gl_BlockTypeIdGet(w.cpu, nullptr, nullptr, kOwn); }},
    {"gl_BlockTypeIdGetV6_0", RES_INVALID_VALUE, [](const W& w) { return gl_BlockTypeIdGetV6_0(w.chart, nullptr, nullptr, kOwn); }},
    {"gl_BlocksGet", RES_INVALID_VALUE, [](const W&) { return gl_BlocksGet(0, nullptr, 0, 0, 0, nullptr, nullptr, kOwn); }},
    {"gl_BlocksGet2", RES_INVALID_VALUE, [](const W& w) { return gl_BlocksGet2(w.chart, 0, 0, nullptr, nullptr, kOwn); }},
    {"gl_CPUFamilyGet", RES_INVALID_VALUE, [](const W& w) { return gl_CPUFamilyGet(w.chart, nullptr, kOwn); }},
    {"gl_ChartCreate", RES_INVALID_VALUE, [](const W& w) { return gl_ChartCreate(w.cpu, w.cpu, nullptr, nullptr, kOwn); }},
    {"gl_ChartCreateV701", RES_INVALID_VALUE, [](const W& w) { return gl_ChartCreateV701(w.cpu, w.cpu, nullptr, nullptr, kOwn); }},
    {"gl_ChartCreateV804", RES_INVALID_VALUE, [](const W& w) { return gl_ChartCreateV804(w.cpu, w.cpu, nullptr, nullptr, kOwn); }},
    {"gl_ChartHierRename", RES_INVALID_VALUE, [](const W& w) { return gl_ChartHierRename(w.chart, nullptr, kOwn); }},
    {"gl_ChartIdFromCtrlObjectIdGet", RES_INVALID_VALUE, [](const W& w) { return gl_ChartIdFromCtrlObjectIdGet(w.chart, nullptr, kOwn); }},
    {"gl_ChartIdGet", RES_INVALID_VALUE, [](const W& w) { return gl_ChartIdGet(w.chart, nullptr, nullptr, kOwn); }},
    {"gl_ChartNumberMaxReduce", RES_INVALID_VALUE, [](const W& w) { return gl_ChartNumberMaxReduce(w.chart, nullptr, kOwn); }},
    {"gl_ChartPathGet", RES_INVALID_VALUE, [](const W& w) { return gl_ChartPathGet(w.chart, nullptr, nullptr, kOwn); }},
    {"gl_ChartProtectionModeGet", RES_INVALID_VALUE, [](const W& w) { return gl_ChartProtectionModeGet(w.chart, nullptr, kOwn); }},
    {"gl_ChartProtectionModeSet", RES_INVALID_VALUE, [](const W& w) { return gl_ChartProtectionModeSet(w.chart, nullptr, kOwn); }},
    {"gl_ChartRename", RES_INVALID_VALUE, [](const W& w) { return gl_ChartRename(w.chart, nullptr, kOwn); }},
    {"gl_ChartReplace", RES_INVALID_VALUE, [](const W& w) { return gl_ChartReplace(w.chart, nullptr, nullptr, kOwn); }},
    {"gl_ChartsAllGet", RES_INVALID_VALUE, [](const W& w) { return gl_ChartsAllGet(0, w.chart, nullptr, nullptr, kOwn); }},
    {"gl_ChartsGetV6_0", RES_INVALID_VALUE, [](const W& w) { return gl_ChartsGetV6_0(0, w.chart, 0, nullptr, nullptr, kOwn); }},
    {"gl_ChartsGetV6_1", RES_INVALID_VALUE, [](const W&) { return gl_ChartsGetV6_1(0, nullptr, 0, 0, nullptr, nullptr, nullptr, kOwn); }},
    {"gl_CpuCreate", RES_INVALID_VALUE, [](const W& w) { return gl_CpuCreate(w.project, 0, nullptr, nullptr, nullptr, kOwn); }},
    {"gl_CpuIdGet", RES_INVALID_VALUE, [](const W&) { TvObjectId o0{}; return gl_CpuIdGet(nullptr, o0, kOwn); }},
    {"gl_CpuIdGet (2)", RES_INVALID_VALUE, [](const W& w) { TvObjectId o0{}; return gl_CpuIdGet(w.project, nullptr, o0, kOwn); }},
    {"gl_CpuRename", RES_INVALID_VALUE, [](const W& w) { return gl_CpuRename(w.cpu, nullptr, kOwn); }},
    {"gl_CpusGet", RES_INVALID_VALUE, [](const W&) { TvObjectId o0{}; return gl_CpusGet(MODE_FIRST, nullptr, o0, kOwn); }},
    {"gl_DMVarNameGet", RES_INVALID_VALUE, [](const W& w) { return gl_DMVarNameGet(w.chart, nullptr, kOwn); }},
    {"gl_DataVersionGet", RES_INVALID_VALUE, [](const W& w) { return gl_DataVersionGet(w.chart, nullptr, kOwn); }},
    {"gl_DoLongTransaction", RES_INVALID_VALUE, [](const W& w) { return gl_DoLongTransaction(w.cpu, nullptr, nullptr, TM_LONG, kOwn); }},
    {"gl_DoTransaction", RES_INVALID_VALUE, [](const W&) { return gl_DoTransaction(0, nullptr, kOwn); }},
    {"gl_DoTransactionV6_1", RES_INVALID_VALUE, [](const W&) { return gl_DoTransactionV6_1(0, nullptr, 0, kOwn); }},
    {"gl_DocumentODGet", RES_INVALID_VALUE, [](const W& w) { return gl_DocumentODGet(w.chart, nullptr, kOwn); }},
    {"gl_DocumentODSet", RES_OK, [](const W& w) { return gl_DocumentODSet(w.chart, nullptr, kOwn); }},  // the descriptor is not read
    {"gl_ErrorTextGet", RES_INVALID_VALUE, [](const W&) { return gl_ErrorTextGet(0, nullptr, 0); }},
    {"gl_FamilyIdGet", RES_INVALID_VALUE, [](const W& w) { return gl_FamilyIdGet(w.cpu, nullptr, nullptr, kOwn); }},
    {"gl_FileCreate", TMS_BAD_FILE_NAME, [](const W&) { return gl_FileCreate(nullptr); }},  // the platform's refusal, passed on
    {"gl_FileDelete", TMS_BAD_FILE_NAME, [](const W&) { return gl_FileDelete(nullptr); }},  // the platform's refusal, passed on
    {"gl_FileOpen", TMS_BAD_ARGUMENT, [](const W&) { return gl_FileOpen(nullptr, 0, nullptr); }},  // the platform's refusal, passed on
    {"gl_FileRead", RES_INVALID_VALUE, [](const W&) { return gl_FileRead(0, nullptr, nullptr); }},
    {"gl_FileWrite", RES_INVALID_VALUE, [](const W&) { return gl_FileWrite(0, nullptr, nullptr); }},
    {"gl_GlobalVarIdGet", RES_INVALID_VALUE, [](const W& w) { return gl_GlobalVarIdGet(w.cpu, nullptr, nullptr, kOwn); }},
    {"gl_GroupIdGet", RES_INVALID_VALUE, [](const W& w) { return gl_GroupIdGet(w.cpu, nullptr, nullptr, kOwn); }},
    {"gl_HierCreate", RES_INVALID_VALUE, [](const W& w) { return gl_HierCreate(w.project, nullptr, w.project, 0, kOwn); }},
    {"gl_HierElementAttributesGet", RES_INVALID_VALUE, [](const W& w) { return gl_HierElementAttributesGet(w.element, nullptr, kOwn); }},
    {"gl_HierElementAttributesSet", RES_INVALID_VALUE, [](const W& w) { return gl_HierElementAttributesSet(w.element, nullptr, kOwn); }},
    {"gl_HierElementCreate", RES_INVALID_VALUE, [](const W& w) { return gl_HierElementCreate(w.folder, nullptr, nullptr, kOwn); }},
    {"gl_HierElementRename", RES_INVALID_VALUE, [](const W& w) { return gl_HierElementRename(w.element, nullptr, kOwn); }},
    {"gl_HierElementsGet", RES_INVALID_VALUE, [](const W& w) { return gl_HierElementsGet(0, w.chart, nullptr, nullptr, kOwn); }},
    {"gl_HierGet", RES_INVALID_VALUE, [](const W& w) { return gl_HierGet(w.chart, nullptr, kOwn); }},
    {"gl_HierRename", RES_INVALID_VALUE, [](const W& w) { return gl_HierRename(w.folder, nullptr, kOwn); }},
    {"gl_HiersGet", RES_INVALID_VALUE, [](const W& w) { return gl_HiersGet(0, w.chart, 0, nullptr, nullptr, nullptr, kOwn); }},
    {"gl_JixConfigurationInfoGet", RES_INVALID_VALUE, [](const W& w) { return gl_JixConfigurationInfoGet(w.chart, nullptr, nullptr, kOwn); }},
    {"gl_JixMarginAttributesGet", RES_INVALID_VALUE, [](const W& w) { return gl_JixMarginAttributesGet(w.chart, nullptr, kOwn); }},
    {"gl_JixMarginAttributesSet", RES_INVALID_VALUE, [](const W& w) { return gl_JixMarginAttributesSet(w.chart, nullptr, kOwn); }},
    {"gl_LogicalPathGet", RES_INVALID_VALUE, [](const W& w) { return gl_LogicalPathGet(w.chart, nullptr, nullptr, nullptr, nullptr, nullptr, kOwn); }},
    {"gl_LogicalPathGetV5_2_SP1_HF2", RES_INVALID_VALUE, [](const W& w) { return gl_LogicalPathGetV5_2_SP1_HF2(w.chart, nullptr, nullptr, nullptr, nullptr, nullptr, 0, kOwn); }},
    {"gl_LogicalPathGetV6_0", RES_INVALID_VALUE, [](const W& w) { return gl_LogicalPathGetV6_0(w.chart, nullptr, nullptr, nullptr, nullptr, nullptr, 0, kOwn); }},
    {"gl_OD_2_ObjectId", RES_INVALID_VALUE, [](const W&) { return gl_OD_2_ObjectId(tagTOD{}, nullptr, kOwn); }},
    {"gl_OD_2_ObjectId (2)", RES_INVALID_VALUE, [](const W&) { return gl_OD_2_ObjectId(tagTOD{}, nullptr, nullptr, kOwn); }},
    {"gl_ObjectAttributesGet", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectAttributesGet(w.chart, nullptr, kOwn); }},
    {"gl_ObjectAttributesGetV7_01", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectAttributesGetV7_01(w.chart, nullptr, kOwn); }},
    {"gl_ObjectAuthorGet", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectAuthorGet(w.chart, nullptr, kOwn); }},
    {"gl_ObjectAuthorSet", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectAuthorSet(w.chart, nullptr, kOwn); }},
    {"gl_ObjectCommentGet", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectCommentGet(w.chart, nullptr, kOwn); }},
    {"gl_ObjectCommentSet", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectCommentSet(w.chart, nullptr, kOwn); }},
    {"gl_ObjectIdToSurrogate", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectIdToSurrogate(w.chart, nullptr, kOwn); }},
    {"gl_ObjectId_2_OD", TMS_BAD_ARGUMENT, [](const W& w) { return gl_ObjectId_2_OD(w.chart, nullptr, kOwn); }},  // the server's refusal, passed on
    {"gl_ObjectNameCheckAndGenerate", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectNameCheckAndGenerate(0, w.folder, nullptr, kOwn); }},
    {"gl_ObjectNameCheckAndGenerateV8_04", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectNameCheckAndGenerateV8_04(0, w.chart, w.folder, nullptr, kOwn); }},
    {"gl_ObjectNameGenerate", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectNameGenerate(0, w.folder, nullptr, kOwn); }},
    {"gl_ObjectNameGet", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectNameGet(w.chart, nullptr, kOwn); }},
    {"gl_ObjectNameGetV7_1", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectNameGetV7_1(w.chart, nullptr, kOwn); }},
    {"gl_ObjectNameGetV8_0", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectNameGetV8_0(w.chart, nullptr, kOwn); }},
    {"gl_ObjectPropertiesGet", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectPropertiesGet(w.chart, nullptr, kOwn); }},
    {"gl_ObjectPropertiesGetV8_0", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectPropertiesGetV8_0(w.chart, nullptr, kOwn); }},
    {"gl_ObjectRename", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectRename(w.chart, nullptr, kOwn); }},
    {"gl_ObjectRenameV6_0", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectRenameV6_0(w.chart, nullptr, kOwn); }},
    {"gl_ObjectRenameV8_0", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectRenameV8_0(w.chart, nullptr, kOwn); }},
    {"gl_ObjectSetGet", RES_INVALID_VALUE, [](const W&) { return gl_ObjectSetGet(kOwn, nullptr); }},
    {"gl_ObjectVersionCheckAndSet", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectVersionCheckAndSet(w.chart, nullptr, kOwn); }},
    {"gl_ObjectVersionCheckAndSetV71", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectVersionCheckAndSetV71(w.chart, nullptr, kOwn); }},
    {"gl_ObjectVersionGet", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectVersionGet(w.chart, nullptr, kOwn); }},
    {"gl_ObjectVersionSet", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectVersionSet(w.chart, nullptr, kOwn); }},
    {"gl_ObjectsSearch", RES_INVALID_VALUE, [](const W&) { return gl_ObjectsSearch(nullptr, nullptr, 0, 0, nullptr, kOwn); }},
    {"gl_OnlineModeBegin", RES_INVALID_VALUE, [](const W& w) { return gl_OnlineModeBegin(w.cpu, 0, nullptr); }},
    {"gl_OnlineModeEnd", RES_INVALID_VALUE, [](const W& w) { return gl_OnlineModeEnd(w.cpu, nullptr); }},
    {"gl_PathGet", RES_INVALID_VALUE, [](const W& w) { return gl_PathGet(w.chart, nullptr, 0, kOwn); }},
    {"gl_ProjectCreate", RES_INVALID_VALUE, [](const W&) { return gl_ProjectCreate(0, nullptr, 0, kOwn); }},
    {"gl_ProjectIdGet", RES_INVALID_VALUE, [](const W&) { TvObjectId o0{}; return gl_ProjectIdGet(nullptr, o0, kOwn); }},
    {"gl_ProjectIdGetV8_0", RES_INVALID_VALUE, [](const W& w) { return gl_ProjectIdGetV8_0(w.chart, nullptr, kOwn); }},
    {"gl_ProjectODGet", RES_INVALID_VALUE, [](const W& w) { return gl_ProjectODGet(w.chart, nullptr, kOwn); }},
    {"gl_ProjectPathGet", RES_INVALID_VALUE, [](const W& w) { return gl_ProjectPathGet(w.project, nullptr, nullptr, kOwn); }},
    {"gl_ResourceOfflineOD2CpuId", RES_INVALID_VALUE, [](const W&) { return gl_ResourceOfflineOD2CpuId(nullptr, nullptr, kOwn); }},
    {"gl_ResourceOfflineODGet", RES_INVALID_VALUE, [](const W& w) { return gl_ResourceOfflineODGet(w.chart, nullptr, kOwn); }},
    {"gl_Select", RES_INVALID_VALUE, [](const W& w) { return gl_Select(0, 0, nullptr, w.chart, nullptr, nullptr, nullptr, kOwn); }},
    {"gl_SfcLibVersionCheck", RES_INVALID_VERSION, [](const W& w) { return gl_SfcLibVersionCheck(w.sfcType, 0, nullptr, kOwn); }},
    {"gl_SoftwareVersionGet", RES_INVALID_VALUE, [](const W&) { return gl_SoftwareVersionGet(nullptr); }},
    {"gl_SurrogateToObjectId", RES_INVALID_VALUE, [](const W& w) { return gl_SurrogateToObjectId(w.chart, nullptr, nullptr, kOwn); }},
    {"gl_SwapDriveConfigurationGet", TMS_BAD_ARGUMENT, [](const W&) { return gl_SwapDriveConfigurationGet(nullptr); }},  // the platform's refusal, passed on
    {"gl_SwapDriveListGet", RES_INVALID_VALUE, [](const W&) { return gl_SwapDriveListGet(nullptr); }},
    {"gl_TaskConnect", RES_OK, [](const W&) { return gl_TaskConnect(nullptr); }, true},  // a new database
    {"gl_TaskWindowTitleSet", RES_OK, [](const W&) { return gl_TaskWindowTitleSet(nullptr); }},  // no title
    {"gl_TimeStampAlterationGet", RES_INVALID_VALUE, [](const W& w) { return gl_TimeStampAlterationGet(w.cpu, nullptr, kOwn); }},
    {"gl_TimeStampAsStructureAlterationGet", RES_INVALID_VALUE, [](const W& w) { return gl_TimeStampAsStructureAlterationGet(w.cpu, nullptr, kOwn); }},
    {"gl_TimeStampCodeGenerationGet", RES_INVALID_VALUE, [](const W& w) { return gl_TimeStampCodeGenerationGet(w.cpu, nullptr, kOwn); }},
    {"gl_TimeStampCodeGenerationSet", RES_INVALID_VALUE, [](const W& w) { return gl_TimeStampCodeGenerationSet(w.cpu, nullptr, kOwn); }},
    {"gl_TimeStampGet", RES_INVALID_VALUE, [](const W& w) { return gl_TimeStampGet(w.chart, nullptr, kOwn); }},
    {"gl_TimeStampSet", RES_INVALID_VALUE, [](const W& w) { return gl_TimeStampSet(w.chart, nullptr, kOwn); }},
    {"gl_TimestampAlarmModificationGet", RES_INVALID_VALUE, [](const W& w) { return gl_TimestampAlarmModificationGet(w.block, nullptr, kOwn); }},
    {"gl_TimestampIECtoSYS", RES_INVALID_VALUE, [](const W&) { return gl_TimestampIECtoSYS(nullptr, nullptr); }},
    {"gl_TimestampSYStoIEC", RES_INVALID_VALUE, [](const W&) { return gl_TimestampSYStoIEC(GlSystemTime{}, nullptr); }},
    {"gl_TransactionBegin", TMS_BAD_ARGUMENT, [](const W&) { return gl_TransactionBegin(nullptr, kOwn); }},  // the platform's refusal, passed on
    {"gl_TransactionBeginV6_1", TMS_BAD_ARGUMENT, [](const W&) { return gl_TransactionBeginV6_1(nullptr, 0, kOwn); }},  // the platform's refusal, passed on
    {"gl_UndoRedo", TMS_BAD_ARGUMENT, [](const W&) { return gl_UndoRedo(0, 0, nullptr); }},  // the platform's refusal, passed on
    {"gl_UndoRedoAvail", 0, [](const W&) { return gl_UndoRedoAvail(0, 0, nullptr); }},  // answers 0: nothing available
    {"gl_UnsyncObjectSetGet", RES_INVALID_VALUE, [](const W&) { return gl_UnsyncObjectSetGet(kOwn, nullptr); }},
    {"gl_UpdatingCycleESGet", RES_INVALID_VALUE, [](const W& w) { return gl_UpdatingCycleESGet(w.chart, nullptr, kOwn); }},
    {"gld_AsTaskIdGet", RES_INVALID_VALUE, [](const W& w) { return gld_AsTaskIdGet(w.cpu, nullptr, nullptr, kOwn); }},
    {"gld_BlockIdGet", RES_INVALID_VALUE, [](const W& w) { return gld_BlockIdGet(w.chart, nullptr, nullptr, kOwn); }},
    {"gld_BlockTypeIdGet", RES_INVALID_VALUE, [](const W& w) { return gld_BlockTypeIdGet(w.cpu, nullptr, nullptr, kOwn); }},
    {"gld_CPUFamilyGet", RES_INVALID_VALUE, [](const W& w) { return gld_CPUFamilyGet(w.chart, nullptr, kOwn); }},
    {"gld_ChartIdGet", RES_INVALID_VALUE, [](const W& w) { return gld_ChartIdGet(w.chart, nullptr, nullptr, kOwn); }},
    {"gld_ChartPathGet", RES_INVALID_VALUE, [](const W& w) { return gld_ChartPathGet(w.chart, nullptr, nullptr, kOwn); }},
    {"gld_ChartProtectionModeGet", RES_INVALID_VALUE, [](const W& w) { return gld_ChartProtectionModeGet(w.chart, nullptr, kOwn); }},
    {"gld_ChartsGet", RES_INVALID_VALUE, [](const W& w) { return gld_ChartsGet(0, w.chart, nullptr, nullptr, kOwn); }},
    {"gld_CpuIdGet", RES_INVALID_VALUE, [](const W&) { return gld_CpuIdGet(nullptr, nullptr, kOwn); }},
    {"gld_CpuIdGet2", RES_INVALID_VALUE, [](const W& w) { return gld_CpuIdGet2(w.chart, nullptr, nullptr, kOwn); }},
    {"gld_CpuIdGet3", RES_INVALID_VALUE, [](const W& w) { return gld_CpuIdGet3(w.project, nullptr, nullptr, kOwn); }},
    {"gld_CpusGet", RES_INVALID_VALUE, [](const W& w) { return gld_CpusGet(0, w.project, nullptr, nullptr, kOwn); }},
    {"gld_GroupIdGet", RES_INVALID_VALUE, [](const W& w) { return gld_GroupIdGet(w.cpu, nullptr, nullptr, kOwn); }},
    {"gld_HierGet", RES_INVALID_VALUE, [](const W& w) { return gld_HierGet(w.chart, nullptr, kOwn); }},
    {"gld_JixMarginAttributesGet", RES_INVALID_VALUE, [](const W& w) { return gld_JixMarginAttributesGet(w.chart, nullptr, kOwn); }},
    {"gld_OD_2_ObjectId", RES_INVALID_VALUE, [](const W&) { return gld_OD_2_ObjectId(tagTOD{}, nullptr, kOwn); }},
    {"gld_OD_2_ObjectId2", RES_INVALID_VALUE, [](const W&) { return gld_OD_2_ObjectId2(tagTOD{}, nullptr, nullptr, kOwn); }},
    {"gld_ObjectAttributesGet", RES_INVALID_VALUE, [](const W& w) { return gld_ObjectAttributesGet(w.chart, nullptr, kOwn); }},
    {"gld_ObjectIdToSurrogate", RES_INVALID_VALUE, [](const W& w) { return gld_ObjectIdToSurrogate(w.chart, nullptr, kOwn); }},
    {"gld_ObjectId_2_OD", TMS_BAD_ARGUMENT, [](const W& w) { return gld_ObjectId_2_OD(w.chart, nullptr, kOwn); }},  // the server's refusal, passed on
    {"gld_ObjectNameGet", RES_INVALID_VALUE, [](const W& w) { return gld_ObjectNameGet(w.chart, nullptr, kOwn); }},
    {"gld_ObjectsSearch", RES_INVALID_VALUE, [](const W&) { return gld_ObjectsSearch(nullptr, nullptr, 0, 0, nullptr, kOwn); }},
    {"gld_PathGet", RES_INVALID_VALUE, [](const W& w) { return gld_PathGet(w.chart, nullptr, 0, kOwn); }},
    {"gld_ProjectIdGet", RES_INVALID_VALUE, [](const W&) { return gld_ProjectIdGet(nullptr, nullptr, kOwn); }},
    {"gld_SurrogateToObjectId", RES_INVALID_VALUE, [](const W& w) { return gld_SurrogateToObjectId(w.chart, nullptr, nullptr, kOwn); }},
};

TEST(NullPointers, GlFamily) { tvtest::expectNullRows(kRows); }

}  // namespace
