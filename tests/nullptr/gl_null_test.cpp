// Every export of the general interface (gl_, gld_, _gl_) that takes a pointer refuses null pointers
// without crashing and without changing the store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>

#include "support/null_table.h"

namespace {

using W = tvtest::NullWorld;
// Passed wherever a call takes a transaction, so that a bad handle cannot be the reason for a
// refusal. It is usually the last argument, but gl_ObjectSetGet and gl_UnsyncObjectSetGet take it
// first, with the null pointer after it. The rows for gl_ErrorTextGet, gl_FileRead, gl_FileWrite,
// gl_OnlineModeBegin, gl_SwapDriveListGet and the two timestamp conversions pass no transaction.
// The constant has internal linkage, so another test file can define the same name without a
// clash.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Most rows null several pointers at once, so they show that the call is refused but not which
// pointer was checked. Where numbers are passed as 0, as in gl_DoTransaction(0, nullptr, kOwn),
// the null must still give RES_INVALID_VALUE, not a refusal of the number or a success for an
// empty request. gl_CpuIdGet is overloaded: the row marked "(2)" passes a project first, and the
// argument list alone picks the overload. Its o0 is a named local because that parameter is no
// pointer, while gld_CpuIdGet takes a pointer there and gets null. Rows with an unnamed W need no
// object from the world.
const tvtest::NullRow kRows[] = {
    {"gl_AsTaskIdGet", RES_INVALID_VALUE, [](const W& w) { return gl_AsTaskIdGet(w.cpu, nullptr, nullptr, kOwn); }},
    {"gl_BlockIdGet", RES_INVALID_VALUE, [](const W& w) { return gl_BlockIdGet(w.chart, nullptr, nullptr, kOwn); }},
    {"gl_BlockTypeIdGet", RES_INVALID_VALUE, [](const W& w) { return gl_BlockTypeIdGet(w.cpu, nullptr, nullptr, kOwn); }},
    {"gl_BlockTypeIdGetV6_0", RES_INVALID_VALUE, [](const W& w) { return gl_BlockTypeIdGetV6_0(w.chart, nullptr, nullptr, kOwn); }},
    {"gl_BlocksGet", RES_INVALID_VALUE, [](const W&) { return gl_BlocksGet(0, nullptr, 0, 0, 0, nullptr, nullptr, kOwn); }},
    {"gl_BlocksGet2", RES_INVALID_VALUE, [](const W& w) { return gl_BlocksGet2(w.chart, 0, 0, nullptr, nullptr, kOwn); }},
    {"gl_CPUFamilyGet", RES_INVALID_VALUE, [](const W& w) { return gl_CPUFamilyGet(w.chart, nullptr, kOwn); }},
    {"gl_ChartCreate", RES_INVALID_VALUE, [](const W& w) { return gl_ChartCreate(w.cpu, w.cpu, nullptr, nullptr, kOwn); }},
    {"gl_ChartCreateV701", RES_INVALID_VALUE, [](const W& w) { return gl_ChartCreateV701(w.cpu, w.cpu, nullptr, nullptr, kOwn); }},
    {"gl_ChartCreateV804", RES_INVALID_VALUE, [](const W& w) { return gl_ChartCreateV804(w.cpu, w.cpu, nullptr, nullptr, kOwn); }},
    {"gl_ChartHierRename", RES_INVALID_VALUE, [](const W& w) { return gl_ChartHierRename(w.chart, nullptr, kOwn); }},
    {"gl_ChartIdGet", RES_INVALID_VALUE, [](const W& w) { return gl_ChartIdGet(w.chart, nullptr, nullptr, kOwn); }},
    {"gl_ChartPathGet", RES_INVALID_VALUE, [](const W& w) { return gl_ChartPathGet(w.chart, nullptr, nullptr, kOwn); }},
    {"gl_ChartRename", RES_INVALID_VALUE, [](const W& w) { return gl_ChartRename(w.chart, nullptr, kOwn); }},
    {"gl_ChartsAllGet", RES_INVALID_VALUE, [](const W& w) { return gl_ChartsAllGet(0, w.chart, nullptr, nullptr, kOwn); }},
    {"gl_ChartsGetV6_0", RES_INVALID_VALUE, [](const W& w) { return gl_ChartsGetV6_0(0, w.chart, 0, nullptr, nullptr, kOwn); }},
    {"gl_ChartsGetV6_1", RES_INVALID_VALUE, [](const W&) { return gl_ChartsGetV6_1(0, nullptr, 0, 0, nullptr, nullptr, nullptr, kOwn); }},
    {"gl_CpuCreate", RES_INVALID_VALUE, [](const W& w) { return gl_CpuCreate(w.project, 0, nullptr, nullptr, nullptr, kOwn); }},
    {"gl_CpuIdGet", RES_INVALID_VALUE, [](const W&) { TvObjectId o0{}; return gl_CpuIdGet(nullptr, o0, kOwn); }},
    {"gl_CpuIdGet (2)", RES_INVALID_VALUE, [](const W& w) { TvObjectId o0{}; return gl_CpuIdGet(w.project, nullptr, o0, kOwn); }},
    {"gl_CpuRename", RES_INVALID_VALUE, [](const W& w) { return gl_CpuRename(w.cpu, nullptr, kOwn); }},
    {"gl_DoTransaction", RES_INVALID_VALUE, [](const W&) { return gl_DoTransaction(0, nullptr, kOwn); }},
    {"gl_DoTransactionV6_1", RES_INVALID_VALUE, [](const W&) { return gl_DoTransactionV6_1(0, nullptr, 0, kOwn); }},
    {"gl_DocumentODGet", RES_INVALID_VALUE, [](const W& w) { return gl_DocumentODGet(w.chart, nullptr, kOwn); }},
    {"gl_ErrorTextGet", RES_INVALID_VALUE, [](const W&) { return gl_ErrorTextGet(0, nullptr, 0); }},
    {"gl_FamilyIdGet", RES_INVALID_VALUE, [](const W& w) { return gl_FamilyIdGet(w.cpu, nullptr, nullptr, kOwn); }},
    {"gl_FileRead", RES_INVALID_VALUE, [](const W&) { return gl_FileRead(0, nullptr, nullptr); }},
    {"gl_FileWrite", RES_INVALID_VALUE, [](const W&) { return gl_FileWrite(0, nullptr, nullptr); }},
    {"gl_GlobalVarIdGet", RES_INVALID_VALUE, [](const W& w) { return gl_GlobalVarIdGet(w.cpu, nullptr, nullptr, kOwn); }},
    {"gl_GroupIdGet", RES_INVALID_VALUE, [](const W& w) { return gl_GroupIdGet(w.cpu, nullptr, nullptr, kOwn); }},
    {"gl_HierElementAttributesGet", RES_INVALID_VALUE, [](const W& w) { return gl_HierElementAttributesGet(w.element, nullptr, kOwn); }},
    {"gl_HierElementAttributesSet", RES_INVALID_VALUE, [](const W& w) { return gl_HierElementAttributesSet(w.element, nullptr, kOwn); }},
    {"gl_HierElementsGet", RES_INVALID_VALUE, [](const W& w) { return gl_HierElementsGet(0, w.chart, nullptr, nullptr, kOwn); }},
    {"gl_HierGet", RES_INVALID_VALUE, [](const W& w) { return gl_HierGet(w.chart, nullptr, kOwn); }},
    {"gl_HiersGet", RES_INVALID_VALUE, [](const W& w) { return gl_HiersGet(0, w.chart, 0, nullptr, nullptr, nullptr, kOwn); }},
    {"gl_ObjectAttributesGet", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectAttributesGet(w.chart, nullptr, kOwn); }},
    {"gl_ObjectAttributesGetV7_01", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectAttributesGetV7_01(w.chart, nullptr, kOwn); }},
    {"gl_ObjectCommentGet", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectCommentGet(w.chart, nullptr, kOwn); }},
    {"gl_ObjectCommentSet", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectCommentSet(w.chart, nullptr, kOwn); }},
    {"gl_ObjectPropertiesGet", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectPropertiesGet(w.chart, nullptr, kOwn); }},
    {"gl_ObjectPropertiesGetV8_0", RES_INVALID_VALUE, [](const W& w) { return gl_ObjectPropertiesGetV8_0(w.chart, nullptr, kOwn); }},
    {"gl_ObjectSetGet", RES_INVALID_VALUE, [](const W&) { return gl_ObjectSetGet(kOwn, nullptr); }},
    {"gl_ObjectsSearch", RES_INVALID_VALUE, [](const W&) { return gl_ObjectsSearch(nullptr, nullptr, 0, 0, nullptr, kOwn); }},
    {"gl_OnlineModeBegin", RES_INVALID_VALUE, [](const W& w) { return gl_OnlineModeBegin(w.cpu, 0, nullptr); }},
    {"gl_PathGet", RES_INVALID_VALUE, [](const W& w) { return gl_PathGet(w.chart, nullptr, 0, kOwn); }},
    {"gl_ProjectCreate", RES_INVALID_VALUE, [](const W&) { return gl_ProjectCreate(0, nullptr, 0, kOwn); }},
    {"gl_ProjectIdGet", RES_INVALID_VALUE, [](const W&) { TvObjectId o0{}; return gl_ProjectIdGet(nullptr, o0, kOwn); }},
    {"gl_ProjectIdGetV8_0", RES_INVALID_VALUE, [](const W& w) { return gl_ProjectIdGetV8_0(w.chart, nullptr, kOwn); }},
    {"gl_ProjectODGet", RES_INVALID_VALUE, [](const W& w) { return gl_ProjectODGet(w.chart, nullptr, kOwn); }},
    {"gl_Select", RES_INVALID_VALUE, [](const W& w) { return gl_Select(0, 0, nullptr, w.chart, nullptr, nullptr, nullptr, kOwn); }},
    {"gl_SwapDriveListGet", RES_INVALID_VALUE, [](const W&) { return gl_SwapDriveListGet(nullptr); }},
    {"gl_TimestampIECtoSYS", RES_INVALID_VALUE, [](const W&) { return gl_TimestampIECtoSYS(nullptr, nullptr); }},
    {"gl_TimestampSYStoIEC", RES_INVALID_VALUE, [](const W&) { return gl_TimestampSYStoIEC(GlSystemTime{}, nullptr); }},
    {"gl_UnsyncObjectSetGet", RES_INVALID_VALUE, [](const W&) { return gl_UnsyncObjectSetGet(kOwn, nullptr); }},
    {"gl_UpdatingCycleESGet", RES_INVALID_VALUE, [](const W& w) { return gl_UpdatingCycleESGet(w.chart, nullptr, kOwn); }},
    {"gld_AsTaskIdGet", RES_INVALID_VALUE, [](const W& w) { return gld_AsTaskIdGet(w.cpu, nullptr, nullptr, kOwn); }},
    {"gld_BlockIdGet", RES_INVALID_VALUE, [](const W& w) { return gld_BlockIdGet(w.chart, nullptr, nullptr, kOwn); }},
    {"gld_BlockTypeIdGet", RES_INVALID_VALUE, [](const W& w) { return gld_BlockTypeIdGet(w.cpu, nullptr, nullptr, kOwn); }},
    {"gld_CPUFamilyGet", RES_INVALID_VALUE, [](const W& w) { return gld_CPUFamilyGet(w.chart, nullptr, kOwn); }},
    {"gld_ChartIdGet", RES_INVALID_VALUE, [](const W& w) { return gld_ChartIdGet(w.chart, nullptr, nullptr, kOwn); }},
    {"gld_ChartPathGet", RES_INVALID_VALUE, [](const W& w) { return gld_ChartPathGet(w.chart, nullptr, nullptr, kOwn); }},
    {"gld_ChartsGet", RES_INVALID_VALUE, [](const W& w) { return gld_ChartsGet(0, w.chart, nullptr, nullptr, kOwn); }},
    {"gld_CpuIdGet", RES_INVALID_VALUE, [](const W&) { return gld_CpuIdGet(nullptr, nullptr, kOwn); }},
    {"gld_CpuIdGet2", RES_INVALID_VALUE, [](const W& w) { return gld_CpuIdGet2(w.chart, nullptr, nullptr, kOwn); }},
    {"gld_CpuIdGet3", RES_INVALID_VALUE, [](const W& w) { return gld_CpuIdGet3(w.project, nullptr, nullptr, kOwn); }},
    {"gld_CpusGet", RES_INVALID_VALUE, [](const W& w) { return gld_CpusGet(0, w.project, nullptr, nullptr, kOwn); }},
    {"gld_GroupIdGet", RES_INVALID_VALUE, [](const W& w) { return gld_GroupIdGet(w.cpu, nullptr, nullptr, kOwn); }},
    {"gld_HierGet", RES_INVALID_VALUE, [](const W& w) { return gld_HierGet(w.chart, nullptr, kOwn); }},
    {"gld_ObjectAttributesGet", RES_INVALID_VALUE, [](const W& w) { return gld_ObjectAttributesGet(w.chart, nullptr, kOwn); }},
    {"gld_ObjectsSearch", RES_INVALID_VALUE, [](const W&) { return gld_ObjectsSearch(nullptr, nullptr, 0, 0, nullptr, kOwn); }},
    {"gld_PathGet", RES_INVALID_VALUE, [](const W& w) { return gld_PathGet(w.chart, nullptr, 0, kOwn); }},
    {"gld_ProjectIdGet", RES_INVALID_VALUE, [](const W&) { return gld_ProjectIdGet(nullptr, nullptr, kOwn); }},
};

// One test covers both the gl_ and the gld_ rows, so an export added to the table is tested
// without a new TEST. Rows that could write, such as gl_ChartRename with a null name, are given a
// real chart, so a call that went on past the null would have something to change. The table's
// entries do not build on each other: each lambda makes its one call from the world and its own
// locals, so rows can be added or moved freely.
TEST(NullPointers, GlFamily) { tvtest::expectNullRows(kRows); }

}  // namespace
