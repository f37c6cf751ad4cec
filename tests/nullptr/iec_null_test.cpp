// Every export of the IEC view (iec_ and its gld_ twins) that takes a pointer
// refuses null pointers without crashing and without changing the store.
#include <gtest/gtest.h>

#include <morrin.h>
#include <talvex/talvex.h>

#include "support/null_table.h"

namespace iec_null_test {
namespace {

using W = tvtest::NullWorld;
// Ends the argument list of each call below. It is a constant with static storage, so the lambdas
// use it without a capture. Keep it the same for the writing calls as for the reading ones: the
// harness test shows that a rename under this value counts as a change of the store, so an iec_
// write that went through before its refusal would be caught.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;
// The one answer each row of this table accepts. Refusing is not enough, the code has to match: a
// function that took the null and answered 0 would be reported as "result 0x0", and one that
// refused with another code would fail as well. This also limits the order of checks inside the
// functions: if a check of the id came first and answered a different code, the row would fail
// although the null was never used.
constexpr std::uint32_t kBad = RES_INVALID_VALUE;

// Where a call takes an input record and an output id, two rows take turns: one passes a null
// record with a real id, the other a real record with a null id. Were both null at once, the check
// of one would hide the lack of the other. Some records are filled a little: name[0] = 'N' on a
// zeroed record gives the name "N", so the row does not depend on how an empty name is answered.
// iec_BlobWrite passes null with length 4, a null that claims to hold bytes. iec_VarTypeUpdate
// gets a local copy of the id because w is const.
const tvtest::NullRow kRows[] = {
    {"iec_FamiliesGet", kBad, [](const W& w) { return iec_FamiliesGet(MODE_FIRST, w.cpu, nullptr, kOwn); }},
    {"iec_BlockTypesGet", kBad, [](const W& w) { return iec_BlockTypesGet(MODE_FIRST, 0, w.cpu, nullptr, nullptr, kOwn); }},
    {"gld_BlockTypesGet", kBad, [](const W& w) { return gld_BlockTypesGet(MODE_FIRST, 0, w.cpu, nullptr, nullptr, kOwn); }},
    {"iec_FamilyBlockTypesGet", kBad, [](const W& w) { return iec_FamilyBlockTypesGet(MODE_FIRST, 0, w.cpu, nullptr, nullptr, kOwn); }},
    {"iec_VarTypesGet", kBad, [](const W& w) { return iec_VarTypesGet(MODE_FIRST, 0, w.blockType, nullptr, nullptr, kOwn); }},
    {"iec_GlobalVarsGet", kBad, [](const W& w) { return iec_GlobalVarsGet(MODE_FIRST, w.cpu, nullptr, kOwn); }},
    {"iec_TasksGet", kBad, [](const W& w) { return iec_TasksGet(MODE_FIRST, w.cpu, nullptr, kOwn); }},
    {"iec_TaskElementsGet", kBad, [](const W& w) { return iec_TaskElementsGet(MODE_FIRST, 0, w.task, nullptr, nullptr, kOwn); }},
    {"iec_ProcessingGroupBlocksGet", kBad, [](const W& w) { return iec_ProcessingGroupBlocksGet(MODE_FIRST, 0, w.task, nullptr, nullptr, kOwn); }},
    {"iec_ProcessingGroupBlocksGetV6_0", kBad, [](const W& w) { return iec_ProcessingGroupBlocksGetV6_0(MODE_FIRST, 0, w.task, nullptr, nullptr, kOwn); }},
    {"iec_VarsGet", kBad, [](const W& w) { return iec_VarsGet(MODE_FIRST, 0, w.block, nullptr, nullptr, kOwn); }},
    {"iec_ChartsGet", kBad, [](const W& w) { return iec_ChartsGet(MODE_FIRST, 0, w.cpu, nullptr, nullptr, kOwn); }},
    {"iec_JixBlocksGet", kBad, [](const W& w) { return iec_JixBlocksGet(MODE_FIRST, 0, w.chart, nullptr, nullptr, nullptr, kOwn); }},
    {"iec_JixBlocksGet state", kBad,
     [](const W& w) {
       // A real place for the second of the three output pointers, so the call cannot refuse on
       // its account. The row above passes null for all three, and a function that checked just
       // this one would pass there; here that check finds nothing wrong, and the answer has to
       // come from the first pointer. It starts at 0, so the function finds a defined value even
       // if it reads the variable before writing it.
       TvObjectId id = 0;
       // The third output, real for the same reason. The type has to be exactly the one the
       // function points to: C++ does not convert a pointer to one integer type into a pointer to
       // another, so a change of the parameter in the header stops the build here and does not
       // pass unnoticed.
       int32_t kind = 0;
       // With &id and &kind in place, the null in front of them is the only pointer that can cause
       // the refusal, and the "state" in the text of the row names that argument. Both locals end
       // with the lambda and their values are not looked at afterwards, since the row is judged by
       // the returned code and by the store. To cover another pointer alone, add a row that moves
       // the null and gives this position a real variable.
       return iec_JixBlocksGet(MODE_FIRST, 0, w.chart, nullptr, &id, &kind, kOwn);
     }},
    {"iec_StructureElementsGet", kBad, [](const W& w) { return iec_StructureElementsGet(MODE_FIRST, w.para, nullptr, nullptr, kOwn); }},
    {"iec_ObjectTypeGet", kBad, [](const W& w) { return iec_ObjectTypeGet(w.cpu, nullptr, kOwn); }},
    {"gld_ObjectTypeGet", kBad, [](const W& w) { return gld_ObjectTypeGet(w.cpu, nullptr, kOwn); }},
    {"iec_PathGet", kBad, [](const W& w) { return iec_PathGet(w.chart, nullptr, kOwn); }},
    {"iec_BlocksGet", kBad, [](const W& w) { return iec_BlocksGet(MODE_FIRST, w.blockType, nullptr, kOwn); }},
    {"iec_BlockTypeGet", kBad, [](const W& w) { return iec_BlockTypeGet(w.block, nullptr, kOwn); }},
    {"iec_VarTypeGet", kBad, [](const W& w) { return iec_VarTypeGet(w.para, nullptr, kOwn); }},
    {"iec_ProcessingGroupTaskGet", kBad, [](const W& w) { return iec_ProcessingGroupTaskGet(w.task, nullptr, kOwn); }},
    {"gld_ProcessingGroupTaskGet", kBad, [](const W& w) { return gld_ProcessingGroupTaskGet(w.task, nullptr, kOwn); }},
    {"iec_BlockJixGet", kBad, [](const W& w) { return iec_BlockJixGet(w.block, nullptr, kOwn); }},
    {"gld_BlockJixGet", kBad, [](const W& w) { return gld_BlockJixGet(w.block, nullptr, kOwn); }},
    {"iec_VarBlockGet", kBad, [](const W& w) { return iec_VarBlockGet(w.para, nullptr, kOwn); }},
    {"gld_VarBlockGet", kBad, [](const W& w) { return gld_VarBlockGet(w.para, nullptr, kOwn); }},
    {"iec_VarElementVarGet", kBad, [](const W& w) { return iec_VarElementVarGet(w.para, nullptr, nullptr, kOwn); }},
    {"gld_VarElementVarGet", kBad, [](const W& w) { return gld_VarElementVarGet(w.para, nullptr, nullptr, kOwn); }},
    {"iec_SinksGet", kBad, [](const W& w) { return iec_SinksGet(MODE_FIRST, w.outPara, nullptr, nullptr, nullptr, nullptr, kOwn); }},
    {"iec_SinksGetV7_01", kBad, [](const W& w) { return iec_SinksGetV7_01(MODE_FIRST, w.outPara, nullptr, nullptr, nullptr, nullptr, 0, kOwn); }},
    {"iec_SourcesGet", kBad, [](const W& w) { return iec_SourcesGet(MODE_FIRST, w.para, nullptr, nullptr, nullptr, nullptr, kOwn); }},
    {"gld_SourcesGet", kBad, [](const W& w) { return gld_SourcesGet(MODE_FIRST, w.para, nullptr, nullptr, nullptr, nullptr, kOwn); }},
    {"iec_SourcesGetV6_0", kBad, [](const W& w) { return iec_SourcesGetV6_0(MODE_FIRST, w.para, nullptr, nullptr, nullptr, nullptr, kOwn); }},
    {"iec_SourcesGetV7_01", kBad, [](const W& w) { return iec_SourcesGetV7_01(MODE_FIRST, w.para, nullptr, nullptr, nullptr, nullptr, 0, kOwn); }},
    {"iec_PrimExprId_2_VarId", kBad, [](const W& w) { return iec_PrimExprId_2_VarId(w.para, nullptr, nullptr, kOwn); }},
    {"iec_FunctionBlockTypeWrite desc", kBad, [](const W& w) { TvObjectId id = 0; return iec_FunctionBlockTypeWrite(w.cpu, nullptr, &id, kOwn); }},
    {"iec_FunctionBlockTypeWrite id", kBad, [](const W& w) { IecFbTypeDesc d{}; return iec_FunctionBlockTypeWrite(w.cpu, &d, nullptr, kOwn); }},
    {"iec_FunctionTypeWrite desc", kBad, [](const W& w) { TvObjectId id = 0; return iec_FunctionTypeWrite(w.cpu, nullptr, &id, kOwn); }},
    {"iec_FunctionTypeWrite id", kBad, [](const W& w) { IecFunctionTypeDesc d{}; return iec_FunctionTypeWrite(w.cpu, &d, nullptr, kOwn); }},
    {"iec_InVarTypeWrite var", kBad, [](const W& w) { TvObjectId id = 0; return iec_InVarTypeWrite(w.blockType, w.blockType, nullptr, &id, kOwn); }},
    {"iec_InVarTypeWrite id", kBad, [](const W& w) { IecInVarType v{}; return iec_InVarTypeWrite(w.blockType, w.blockType, &v, nullptr, kOwn); }},
    {"iec_InOutVarTypeWrite var", kBad, [](const W& w) { TvObjectId id = 0; return iec_InOutVarTypeWrite(w.blockType, w.blockType, nullptr, &id, kOwn); }},
    {"iec_InOutVarTypeWrite id", kBad, [](const W& w) { IecInOutVarType v{}; return iec_InOutVarTypeWrite(w.blockType, w.blockType, &v, nullptr, kOwn); }},
    {"iec_OutVarTypeWrite var", kBad, [](const W& w) { TvObjectId id = 0; return iec_OutVarTypeWrite(w.blockType, w.blockType, nullptr, &id, kOwn); }},
    {"iec_OutVarTypeWrite id", kBad, [](const W& w) { IecOutVarType v{}; return iec_OutVarTypeWrite(w.blockType, w.blockType, &v, nullptr, kOwn); }},
    {"iec_VarTypeUpdate id", kBad, [](const W&) { char name[IEC_VAR_NAME_SIZE] = "N"; return iec_VarTypeUpdate(nullptr, name, kOwn); }},
    {"iec_VarTypeUpdate name", kBad, [](const W& w) { TvObjectId id = w.blockType; return iec_VarTypeUpdate(&id, nullptr, kOwn); }},
    {"iec_FamilyWrite desc", kBad, [](const W& w) { TvObjectId id = 0; return iec_FamilyWrite(w.cpu, nullptr, &id, kOwn); }},
    {"iec_FamilyWrite id", kBad, [](const W& w) { IecFamilyDesc d{}; return iec_FamilyWrite(w.cpu, &d, nullptr, kOwn); }},
    {"iec_FamilyUpdate", kBad, [](const W& w) { return iec_FamilyUpdate(w.blockType, nullptr, kOwn); }},
    {"iec_GlobalVarWrite desc", kBad, [](const W& w) { TvObjectId id = 0; return iec_GlobalVarWrite(w.cpu, nullptr, &id, kOwn); }},
    {"iec_GlobalVarWrite id", kBad, [](const W& w) { IecGlobalVarDesc d{}; return iec_GlobalVarWrite(w.cpu, &d, nullptr, kOwn); }},
    {"iec_GlobalVarUpdate", kBad, [](const W& w) { return iec_GlobalVarUpdate(w.cpu, nullptr, kOwn); }},
    {"iec_TaskWrite desc", kBad, [](const W& w) { TvObjectId id = 0; return iec_TaskWrite(w.cpu, nullptr, &id, kOwn); }},
    {"iec_TaskWrite id", kBad, [](const W& w) { IecTaskDesc d{}; return iec_TaskWrite(w.cpu, &d, nullptr, kOwn); }},
    {"iec_TaskUpdate", kBad, [](const W& w) { return iec_TaskUpdate(w.task, nullptr, kOwn); }},
    {"iec_ProgrammedAccessesGet", kBad, [](const W& w) { return iec_ProgrammedAccessesGet(MODE_FIRST, w.outPara, nullptr, 0, kOwn); }},
    {"iec_BlobLengthGet", kBad, [](const W& w) { return iec_BlobLengthGet(w.chart, nullptr, kOwn); }},
    {"iec_BlobRead", kBad, [](const W& w) { return iec_BlobRead(w.chart, nullptr, 4, nullptr, kOwn); }},
    {"iec_BlobWrite", kBad, [](const W& w) { return iec_BlobWrite(w.chart, nullptr, 4, kOwn); }},
    {"iec_JixWrite record", kBad, [](const W& w) { TvObjectId id = 0; return iec_JixWrite(w.cpu, nullptr, &id, kOwn); }},
    {"iec_JixWrite id", kBad, [](const W& w) { IecJixRecord r{}; r.name[0] = 'N'; return iec_JixWrite(w.cpu, &r, nullptr, kOwn); }},
    {"iec_JixWriteV7_1 record", kBad, [](const W& w) { TvObjectId id = 0; return iec_JixWriteV7_1(w.cpu, nullptr, &id, kOwn); }},
    {"iec_JixWriteV7_1 id", kBad, [](const W& w) { IecJixRecordV7_1 r{}; r.name[0] = 'N'; return iec_JixWriteV7_1(w.cpu, &r, nullptr, kOwn); }},
    {"iec_JixUpdate", kBad, [](const W& w) { return iec_JixUpdate(w.chart, nullptr, kOwn); }},
    {"iec_JixInVarWrite var", kBad, [](const W& w) { TvObjectId id = 0; return iec_JixInVarWrite(w.chart, w.chart, nullptr, &id, kOwn); }},
    {"iec_JixInVarWrite id", kBad, [](const W& w) { IecChartInVarRecord v{}; v.name[0] = 'V'; return iec_JixInVarWrite(w.chart, w.chart, &v, nullptr, kOwn); }},
    {"iec_JixOutVarWrite var", kBad, [](const W& w) { TvObjectId id = 0; return iec_JixOutVarWrite(w.chart, w.chart, nullptr, &id, kOwn); }},
    {"iec_JixOutVarWrite id", kBad, [](const W& w) { IecChartOutVarRecord v{}; v.name[0] = 'V'; return iec_JixOutVarWrite(w.chart, w.chart, &v, nullptr, kOwn); }},
    {"iec_JixInOutVarWrite var", kBad, [](const W& w) { TvObjectId id = 0; return iec_JixInOutVarWrite(w.chart, w.chart, nullptr, &id, kOwn); }},
    {"iec_JixInOutVarWrite id", kBad, [](const W& w) { IecChartInVarRecord v{}; v.name[0] = 'V'; return iec_JixInOutVarWrite(w.chart, w.chart, &v, nullptr, kOwn); }},
    {"iec_JixInVarUpdate", kBad, [](const W& w) { return iec_JixInVarUpdate(w.para, nullptr, kOwn); }},
    {"iec_JixOutVarUpdate", kBad, [](const W& w) { return iec_JixOutVarUpdate(w.para, nullptr, kOwn); }},
    {"iec_JixInOutVarUpdate", kBad, [](const W& w) { return iec_JixInOutVarUpdate(w.para, nullptr, kOwn); }},
    {"iec_InVarUpdate", kBad, [](const W& w) { return iec_InVarUpdate(w.para, nullptr, kOwn); }},
    {"iec_OutVarUpdate", kBad, [](const W& w) { return iec_OutVarUpdate(w.outPara, nullptr, kOwn); }},
    {"iec_InOutVarUpdate", kBad, [](const W& w) { return iec_InOutVarUpdate(w.para, nullptr, kOwn); }},
    {"iec_VarElementUpdate", kBad, [](const W& w) { return iec_VarElementUpdate(w.para, nullptr, kOwn); }},
    {"iec_FunctionBlockWrite record", kBad, [](const W& w) { TvObjectId id = 0; return iec_FunctionBlockWrite(w.blockType, w.chart, w.task, w.task, 1, nullptr, &id, kOwn); }},
    {"iec_FunctionBlockWrite id", kBad, [](const W& w) { IecFbRecord r{}; r.name[0] = 'B'; return iec_FunctionBlockWrite(w.blockType, w.chart, w.task, w.task, 1, &r, nullptr, kOwn); }},
    {"iec_FunctionWrite record", kBad, [](const W& w) { TvObjectId id = 0; return iec_FunctionWrite(w.blockType, w.chart, w.task, w.task, 1, nullptr, &id, kOwn); }},
    {"iec_FunctionWrite id", kBad, [](const W& w) { IecFunctionRecord r{}; r.name[0] = 'B'; return iec_FunctionWrite(w.blockType, w.chart, w.task, w.task, 1, &r, nullptr, kOwn); }},
    {"iec_FunctionBlockUpdate", kBad, [](const W& w) { return iec_FunctionBlockUpdate(w.block, nullptr, kOwn); }},
    {"iec_FunctionUpdate", kBad, [](const W& w) { return iec_FunctionUpdate(w.block, nullptr, kOwn); }},
    {"iec_FunctionBlockUpdateV712", kBad, [](const W& w) { return iec_FunctionBlockUpdateV712(w.block, nullptr, kOwn); }},
    {"iec_FunctionUpdateV712", kBad, [](const W& w) { return iec_FunctionUpdateV712(w.block, nullptr, kOwn); }},
    {"iec_Connect", kBad, [](const W& w) { return iec_Connect(w.para, w.outPara, nullptr, kOwn); }},
    {"iec_ConnectV712", kBad, [](const W& w) { return iec_ConnectV712(w.para, w.outPara, nullptr, kOwn); }},
    {"iec_ProcessingGroupWrite record", kBad, [](const W& w) { TvObjectId id = 0; return iec_ProcessingGroupWrite(w.task, w.task, nullptr, &id, kOwn); }},
    {"iec_ProcessingGroupWrite id", kBad, [](const W& w) { IecProcGroupRecord r{}; r.name[0] = 'G'; r.reduction = 1; return iec_ProcessingGroupWrite(w.task, w.task, &r, nullptr, kOwn); }},
    {"iec_ProcessingGroupUpdate", kBad, [](const W& w) { return iec_ProcessingGroupUpdate(w.task, nullptr, kOwn); }},
};

// Rows do not build on each other. Each child works on its own copy of the world, so even a row
// that did write, say iec_TaskWrite, would leave the ids and objects as they were for the rows
// after it, and rows can be added, removed or sorted freely. One failing row does not end the
// test, so a single run lists the functions that need attention, each by the text of its row. That
// text is the only link back to the table, so keep it unique, as with "desc" and "id" for the same
// function.
TEST(NullPointers, IecFamily) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace iec_null_test
