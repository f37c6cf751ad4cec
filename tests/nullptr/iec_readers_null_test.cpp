// The IEC record readers and type updates refuse null records without crashing and without
// changing the store.
#include <gtest/gtest.h>

#include <morrin.h>
#include <talvex/iec_reads.h>
#include <talvex/iec_update.h>

#include "support/null_table.h"

namespace iec_readers_null_test {
namespace {

using W = tvtest::NullWorld;
// Closes each call of the table, for the readers as well as for the type updates. Since it is a
// namespace-scope constant, the lambdas need no capture to use it. The updates are the calls for
// which the store check matters most: the harness test expects a change made under this value to
// be found, so an update that stored part of a type before it noticed the null would fail its row.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;
// Shared by all rows, so the table demands one code for a null record, a null second output and a
// null message pointer alike. An answer of 0 fails, and so does a refusal with a different code. A
// reader that looked up the id first and had another code for an id it cannot use would fail its
// row too, for example iec_FamilyRead, which is given w.cpu.
constexpr std::uint32_t kBad = RES_INVALID_VALUE;

// Readers with one output have one row. Those with two, such as iec_InVarRead, have a "record" and
// a "path" or "chart" row, each with one null and one real output, so both checks are proved
// separately. The local outputs have no initializer because the rows need just an address and do
// not read them back. The type updates take three pointers and get three rows: for
// iec_FunctionTypeUpdate the null moves from the description to the id to the message pointer.
// When the description is real, it is zeroed except for grafType = 1, so the row does not depend
// on the answer to a 0 there.
const tvtest::NullRow kRows[] = {
    {"iec_ResourceRead", kBad, [](const W& w) { return iec_ResourceRead(w.cpu, nullptr, kOwn); }},
    {"iec_FamilyRead", kBad, [](const W& w) { return iec_FamilyRead(w.cpu, nullptr, kOwn); }},
    {"iec_FunctionBlockTypeRead", kBad, [](const W& w) { return iec_FunctionBlockTypeRead(w.blockType, nullptr, kOwn); }},
    {"iec_FunctionTypeRead", kBad, [](const W& w) { return iec_FunctionTypeRead(w.blockType, nullptr, kOwn); }},
    {"iec_InVarTypeRead", kBad, [](const W& w) { return iec_InVarTypeRead(w.blockType, nullptr, kOwn); }},
    {"iec_OutVarTypeRead", kBad, [](const W& w) { return iec_OutVarTypeRead(w.blockType, nullptr, kOwn); }},
    {"iec_InOutVarTypeRead", kBad, [](const W& w) { return iec_InOutVarTypeRead(w.blockType, nullptr, kOwn); }},
    {"iec_StaticVarTypeRead", kBad, [](const W& w) { return iec_StaticVarTypeRead(w.blockType, nullptr, kOwn); }},
    {"iec_VarTypeElementRead", kBad, [](const W& w) { return iec_VarTypeElementRead(w.blockType, nullptr, kOwn); }},
    {"iec_VarTypeElementReadV7_1", kBad, [](const W& w) { return iec_VarTypeElementReadV7_1(w.blockType, nullptr, kOwn); }},
    {"iec_GlobalVarRead", kBad, [](const W& w) { return iec_GlobalVarRead(w.cpu, nullptr, kOwn); }},
    {"gld_GlobalVarRead", kBad, [](const W& w) { return gld_GlobalVarRead(w.cpu, nullptr, kOwn); }},
    {"iec_TaskRead", kBad, [](const W& w) { return iec_TaskRead(w.task, nullptr, kOwn); }},
    {"iec_ProcessingGroupRead", kBad, [](const W& w) { return iec_ProcessingGroupRead(w.task, nullptr, kOwn); }},
    {"iec_JixRead", kBad, [](const W& w) { return iec_JixRead(w.chart, nullptr, kOwn); }},
    {"iec_JixInVarRead", kBad, [](const W& w) { return iec_JixInVarRead(w.item, nullptr, kOwn); }},
    {"iec_JixOutVarRead", kBad, [](const W& w) { return iec_JixOutVarRead(w.item, nullptr, kOwn); }},
    {"iec_JixInOutVarRead", kBad, [](const W& w) { return iec_JixInOutVarRead(w.item, nullptr, kOwn); }},
    {"iec_FunctionBlockRead record", kBad, [](const W& w) { IecChartName n; return iec_FunctionBlockRead(w.block, nullptr, &n, kOwn); }},
    {"iec_FunctionBlockRead chart", kBad, [](const W& w) { IecBlockDesc d; return iec_FunctionBlockRead(w.block, &d, nullptr, kOwn); }},
    {"iec_FunctionRead record", kBad, [](const W& w) { IecChartName n; return iec_FunctionRead(w.block, nullptr, &n, kOwn); }},
    {"iec_FunctionRead chart", kBad, [](const W& w) { IecBlockDesc d; return iec_FunctionRead(w.block, &d, nullptr, kOwn); }},
    {"iec_InVarRead record", kBad, [](const W& w) { IecVarPath p; return iec_InVarRead(w.para, nullptr, &p, kOwn); }},
    {"iec_InVarRead path", kBad, [](const W& w) { IecVar v; return iec_InVarRead(w.para, &v, nullptr, kOwn); }},
    {"iec_InVarRead2 record", kBad, [](const W& w) { IecVarPath p; return iec_InVarRead2(w.para, nullptr, &p, kOwn); }},
    {"iec_InVarRead2 path", kBad, [](const W& w) { IecVar2 v; return iec_InVarRead2(w.para, &v, nullptr, kOwn); }},
    {"iec_OutVarRead record", kBad, [](const W& w) { IecVarPath p; return iec_OutVarRead(w.outPara, nullptr, &p, kOwn); }},
    {"iec_OutVarRead path", kBad, [](const W& w) { IecVar v; return iec_OutVarRead(w.outPara, &v, nullptr, kOwn); }},
    {"iec_InOutVarRead record", kBad, [](const W& w) { IecVarPath p; return iec_InOutVarRead(w.para, nullptr, &p, kOwn); }},
    {"iec_InOutVarRead path", kBad, [](const W& w) { IecVar v; return iec_InOutVarRead(w.para, &v, nullptr, kOwn); }},
    {"iec_InOutVarRead2 record", kBad, [](const W& w) { IecVarPath p; return iec_InOutVarRead2(w.para, nullptr, &p, kOwn); }},
    {"iec_InOutVarRead2 path", kBad, [](const W& w) { IecVar2 v; return iec_InOutVarRead2(w.para, &v, nullptr, kOwn); }},
    {"iec_StaticVarRead", kBad, [](const W& w) { return iec_StaticVarRead(w.para, nullptr, kOwn); }},
    {"iec_VarElementRead", kBad, [](const W& w) { return iec_VarElementRead(w.para, nullptr, kOwn); }},
    {"iec_SfcInVarRead", kBad, [](const W& w) { return iec_SfcInVarRead(w.para, nullptr, kOwn); }},
    {"iec_SfcOutVarRead", kBad, [](const W& w) { return iec_SfcOutVarRead(w.para, nullptr, kOwn); }},
    {"iec_SfcInOutVarRead", kBad, [](const W& w) { return iec_SfcInOutVarRead(w.para, nullptr, kOwn); }},
    {"iec_SfcStaticVarRead", kBad, [](const W& w) { return iec_SfcStaticVarRead(w.para, nullptr, kOwn); }},
    {"iec_FunctionBlockTypeUpdateV6_0 desc", kBad, [](const W& w) { TvObjectId id = 0; intptr_t m = 0; return iec_FunctionBlockTypeUpdateV6_0(w.cpu, nullptr, &id, &m, kOwn); }},
    {"iec_FunctionBlockTypeUpdateV6_0 type", kBad, [](const W& w) { IecFbTypeDesc d{}; d.grafType = 1; intptr_t m = 0; return iec_FunctionBlockTypeUpdateV6_0(w.cpu, &d, nullptr, &m, kOwn); }},
    {"iec_FunctionBlockTypeUpdateV6_0 messages", kBad, [](const W& w) { IecFbTypeDesc d{}; d.grafType = 1; TvObjectId id = 0; return iec_FunctionBlockTypeUpdateV6_0(w.cpu, &d, &id, nullptr, kOwn); }},
    {"iec_FunctionTypeUpdateV6_0 desc", kBad, [](const W& w) { TvObjectId id = 0; intptr_t m = 0; return iec_FunctionTypeUpdateV6_0(w.cpu, nullptr, &id, &m, kOwn); }},
    {"iec_FunctionTypeUpdateV6_0 type", kBad, [](const W& w) { IecFunctionTypeDesc d{}; d.grafType = 1; intptr_t m = 0; return iec_FunctionTypeUpdateV6_0(w.cpu, &d, nullptr, &m, kOwn); }},
    {"iec_FunctionTypeUpdateV6_0 messages", kBad, [](const W& w) { IecFunctionTypeDesc d{}; d.grafType = 1; TvObjectId id = 0; return iec_FunctionTypeUpdateV6_0(w.cpu, &d, &id, nullptr, kOwn); }},
    {"iec_FunctionBlockTypeUpdate desc", kBad, [](const W& w) { TvObjectId id = 0; intptr_t m = 0; return iec_FunctionBlockTypeUpdate(w.cpu, nullptr, &id, &m, kOwn); }},
    {"iec_FunctionBlockTypeUpdate type", kBad, [](const W& w) { IecFbTypeDesc d{}; d.grafType = 1; intptr_t m = 0; return iec_FunctionBlockTypeUpdate(w.cpu, &d, nullptr, &m, kOwn); }},
    {"iec_FunctionBlockTypeUpdate messages", kBad, [](const W& w) { IecFbTypeDesc d{}; d.grafType = 1; TvObjectId id = 0; return iec_FunctionBlockTypeUpdate(w.cpu, &d, &id, nullptr, kOwn); }},
    {"iec_FunctionTypeUpdate desc", kBad, [](const W& w) { TvObjectId id = 0; intptr_t m = 0; return iec_FunctionTypeUpdate(w.cpu, nullptr, &id, &m, kOwn); }},
    {"iec_FunctionTypeUpdate type", kBad, [](const W& w) { IecFunctionTypeDesc d{}; d.grafType = 1; intptr_t m = 0; return iec_FunctionTypeUpdate(w.cpu, &d, nullptr, &m, kOwn); }},
    {"iec_FunctionTypeUpdate messages", kBad, [](const W& w) { IecFunctionTypeDesc d{}; d.grafType = 1; TvObjectId id = 0; return iec_FunctionTypeUpdate(w.cpu, &d, &id, nullptr, kOwn); }},
};

// A reader that writes through the null pointer kills only the child that runs its row; it is
// reported as crashed and the remaining readers are still tried. When a function gets another
// pointer, add a row with that pointer null and the others real, and give the existing rows of the
// function a real variable for it. Otherwise a null in the new place could be what they are
// refused for, and they would stop proving their own check.
TEST(NullPointers, IecReaders) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace iec_readers_null_test
