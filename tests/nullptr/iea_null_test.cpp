// The import/export records refuse null pointers without crashing and without
// changing the store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>

#include "support/null_table.h"

namespace iea_null_test {
namespace {

using W = tvtest::NullWorld;
// Last argument of each call in the table. The lambdas below capture nothing and can still name
// it, because it is a constant at namespace scope; a local variable of a test would need a
// capture. The harness test renames a chart with the same value and expects the change to be
// noticed, so a write made under it from a row here would be noticed too.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// A plain row passes null for the pointers of its call, and a row with a suffix moves the null
// further in. "iea_ParaConnectSet (id)" hands over a zeroed record with type 1, so only the last
// pointer is left to refuse. "iea_ParaValueCheck (text)" passes a real record whose second member
// is null, so the function has to look inside it. iea_ParaMultiConnectDelete and iea_PtvObjectsGet
// get a 0 right after the null pointer and must still answer RES_INVALID_VALUE: the 0 does not
// excuse the null.
const tvtest::NullRow kRows[] = {
    {"iea_ChartsGet", RES_INVALID_VALUE, [](const W& w) { return iea_ChartsGet(MODE_FIRST, w.cpu, nullptr, nullptr, kOwn); }},
    {"iea_ChartsGet (record)", RES_INVALID_VALUE, [](const W& w) { TvObjectId c = 0; return iea_ChartsGet(MODE_FIRST, w.cpu, &c, nullptr, kOwn); }},
    {"iea_ChartsGetV6_0", RES_INVALID_VALUE, [](const W& w) { return iea_ChartsGetV6_0(MODE_FIRST, w.project, nullptr, nullptr, kOwn); }},
    {"iea_JixObjectsGet", RES_INVALID_VALUE, [](const W& w) { return iea_JixObjectsGet(MODE_FIRST, w.chart, 0xFFFF, nullptr, nullptr, kOwn); }},
    {"iea_JixObjectsGetV6_0", RES_INVALID_VALUE, [](const W& w) { TvObjectId o = 0; return iea_JixObjectsGetV6_0(MODE_FIRST, w.chart, 0xFFFF, &o, nullptr, kOwn); }},
    {"iea_ParentIdsGet", RES_INVALID_VALUE, [](const W& w) { return iea_ParentIdsGet(w.block, nullptr, nullptr, nullptr, nullptr, kOwn); }},
    {"iea_ParasGet", RES_INVALID_VALUE, [](const W& w) { return iea_ParasGet(MODE_FIRST, w.block, 1, nullptr, nullptr, kOwn); }},
    {"iea_ParasGetV6_0", RES_INVALID_VALUE, [](const W& w) { TvObjectId p = 0; return iea_ParasGetV6_0(MODE_FIRST, w.block, 1, &p, nullptr, kOwn); }},
    {"iea_ParaIdAndInfoGet", RES_INVALID_VALUE, [](const W& w) { return iea_ParaIdAndInfoGet(w.block, nullptr, nullptr, nullptr, kOwn); }},
    {"iea_ConnectedParaPathGet", RES_INVALID_VALUE, [](const W& w) { return iea_ConnectedParaPathGet(w.para, nullptr, nullptr, kOwn); }},
    {"iea_ConnectedParaPathGetV6_1", RES_INVALID_VALUE, [](const W& w) { return iea_ConnectedParaPathGetV6_1(MODE_FIRST, w.para, nullptr, nullptr, kOwn); }},
    {"iea_ParaConnectSet", RES_INVALID_VALUE, [](const W& w) { return iea_ParaConnectSet(w.para, w.outPara, nullptr, nullptr, kOwn); }},
    {"iea_ParaConnectSet (id)", RES_INVALID_VALUE, [](const W& w) { IeaConnect c{}; c.type = 1; return iea_ParaConnectSet(w.para, w.outPara, &c, nullptr, kOwn); }},
    {"iea_ParaConnectDelete", RES_INVALID_VALUE, [](const W& w) { return iea_ParaConnectDelete(w.para, w.outPara, nullptr, kOwn); }},
    {"iea_ParaMultiConnectSet", RES_INVALID_VALUE, [](const W& w) { return iea_ParaMultiConnectSet(w.para, w.outPara, nullptr, nullptr, nullptr, kOwn); }},
    {"iea_ParaMultiConnectDelete", RES_INVALID_VALUE, [](const W& w) { return iea_ParaMultiConnectDelete(w.para, w.outPara, nullptr, 0, kOwn); }},
    {"iea_ParaValueCheck", RES_INVALID_VALUE, [](const W& w) { return iea_ParaValueCheck(w.para, nullptr, kOwn); }},
    {"iea_ParaValueCheck (text)", RES_INVALID_VALUE, [](const W& w) { IeaValueCheck v{0, nullptr}; return iea_ParaValueCheck(w.para, &v, kOwn); }},
    {"iea_ParaValueCheckV7_1", RES_INVALID_VALUE, [](const W& w) { return iea_ParaValueCheckV7_1(w.para, 1, nullptr, kOwn); }},
    {"iea_PtvObjectsGet", RES_INVALID_VALUE, [](const W& w) { return iea_PtvObjectsGet(w.chart, 22, nullptr, 0, kOwn); }},
    {"iea_PtvChartInfoGet", RES_INVALID_VALUE, [](const W& w) { return iea_PtvChartInfoGet(w.chart, 1, nullptr, kOwn); }},
    {"iea_PtvChartInfoSet", RES_INVALID_VALUE, [](const W& w) { return iea_PtvChartInfoSet(w.chart, nullptr, kOwn); }},
    {"iea_PtvBlockInfoGet", RES_INVALID_VALUE, [](const W& w) { return iea_PtvBlockInfoGet(w.block, 1, nullptr, kOwn); }},
    {"iea_PtvBlockInfoSet", RES_INVALID_VALUE, [](const W& w) { return iea_PtvBlockInfoSet(w.block, nullptr, kOwn); }},
    {"iea_PtvParaInfoGet", RES_INVALID_VALUE, [](const W& w) { return iea_PtvParaInfoGet(w.para, 1, nullptr, kOwn); }},
    {"iea_PtvParaInfoSet", RES_INVALID_VALUE, [](const W& w) { return iea_PtvParaInfoSet(w.para, nullptr, kOwn); }},
};

// The call passes no row count, so a row added to the table runs without a change here. Failure
// messages start with the text of the row, which is why two rows for one function need different
// texts.
TEST(NullPointers, ImportExportRecords) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace iea_null_test
