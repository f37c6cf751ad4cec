// The exports of single SFC element attributes, task assignments, task
// creation and the SFC text exchange refuse null pointers without crashing
// and without changing the store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>

#include "support/null_table.h"

namespace sfc_elements_null_test {
namespace {

using W = tvtest::NullWorld;
// Null pointers are passed to calls on SFC elements, task assignments, task creation, text
// exchange and driver blocks, one call per table row, and RES_INVALID_VALUE is expected from each.
// The lambdas draw their object ids from the shared NullWorld and keep outputs and input records
// as locals, so data flows only from the world into the call and its result back to
// tvtest::expectNullRows. Rows that iterate pass MODE_FIRST, which starts a new pass, so none
// needs an earlier call to prepare a position.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Four rows null two pointers at once: gl_SfcSequenceIdGet, gl_SfcAsTasksGet,
// gl_GroupPosDefaultGet and tsk_Q2TaskCreate. Their result shows that the call was refused, but
// not which pointer caused it; the other rows isolate one. The object-to-task readers share three
// outputs and cover them between variants: gld_ObjectAsTasksGet nulls the first,
// gl_ObjectAsTasksGet_V7_0_1 the second, gl_ObjectAsTasksGet and gld_ObjectAsTasksGet_V8_2 the
// third. Records for tsk_Y5TaskCreate.task and gl_DriverBlockCreate.block are zeroed and named
// "N", which leaves the null output as the reason to refuse.
const tvtest::NullRow kRows[] = {
    {"gl_LEleLineNumberGet", RES_INVALID_VALUE, [](const W& w) { return gl_LEleLineNumberGet(w.para, nullptr, kOwn); }},
    {"gl_ActionTypeGet", RES_INVALID_VALUE, [](const W& w) { return gl_ActionTypeGet(w.para, nullptr, kOwn); }},
    {"gl_ConstantSet", RES_INVALID_VALUE, [](const W& w) { return gl_ConstantSet(w.para, nullptr, 0, kOwn); }},
    {"gl_StepNumberGet", RES_INVALID_VALUE, [](const W& w) { return gl_StepNumberGet(w.block, nullptr, kOwn); }},
    {"gl_TransitionNumberGet", RES_INVALID_VALUE, [](const W& w) { return gl_TransitionNumberGet(w.block, nullptr, kOwn); }},
    {"gl_SfcSequenceNumberGet", RES_INVALID_VALUE, [](const W& w) { return gl_SfcSequenceNumberGet(w.block, nullptr, kOwn); }},
    {"gl_StepIdGet", RES_INVALID_VALUE, [](const W& w) { TvObjectId s = 0; return gl_StepIdGet(w.sfc, nullptr, &s, kOwn); }},
    {"gl_StepIdGet.id", RES_INVALID_VALUE, [](const W& w) { return gl_StepIdGet(w.sfc, "S", nullptr, kOwn); }},
    {"gl_TransitionIdGet", RES_INVALID_VALUE, [](const W& w) { return gl_TransitionIdGet(w.sfc, "T", nullptr, kOwn); }},
    {"gl_SfcSequenceIdGet", RES_INVALID_VALUE, [](const W& w) { return gl_SfcSequenceIdGet(w.sfc, nullptr, nullptr, kOwn); }},
    {"gl_BlockTypeAsTasksGet", RES_INVALID_VALUE, [](const W& w) { OutAsTask r; return gl_BlockTypeAsTasksGet(MODE_FIRST, w.blockType, nullptr, &r, kOwn); }},
    {"gld_BlockTypeAsTasksGet", RES_INVALID_VALUE, [](const W& w) { TvObjectId t = 0; return gld_BlockTypeAsTasksGet(MODE_FIRST, w.blockType, &t, nullptr, kOwn); }},
    {"gl_SfcAsTasksGet", RES_INVALID_VALUE, [](const W& w) { return gl_SfcAsTasksGet(MODE_FIRST, w.sfc, nullptr, nullptr, kOwn); }},
    {"gl_ObjectAsTasksGet", RES_INVALID_VALUE, [](const W& w) { TvObjectId g = 0, t = 0; return gl_ObjectAsTasksGet(MODE_FIRST, w.block, &g, &t, nullptr, kOwn); }},
    {"gld_ObjectAsTasksGet", RES_INVALID_VALUE, [](const W& w) { TvObjectId t = 0; OutObjectAsTask r; return gld_ObjectAsTasksGet(MODE_FIRST, w.block, nullptr, &t, &r, kOwn); }},
    {"gl_ObjectAsTasksGet_V7_0_1", RES_INVALID_VALUE, [](const W& w) { TvObjectId g = 0; OutObjectAsTask r; return gl_ObjectAsTasksGet_V7_0_1(MODE_FIRST, w.block, 1, &g, nullptr, &r, kOwn); }},
    {"gld_ObjectAsTasksGet_V8_2", RES_INVALID_VALUE, [](const W& w) { TvObjectId g = 0, t = 0; return gld_ObjectAsTasksGet_V8_2(MODE_FIRST, w.block, 1, &g, &t, nullptr, kOwn); }},
    {"gl_GroupPosDefaultGet", RES_INVALID_VALUE, [](const W& w) { TvObjectId a = 0, b = 0; return gl_GroupPosDefaultGet(w.cpu, &a, &b, nullptr, nullptr, kOwn); }},
    {"gld_GroupPosDefaultGet", RES_INVALID_VALUE, [](const W& w) { TvObjectId a = 0, b = 0, c = 0; return gld_GroupPosDefaultGet(w.cpu, &a, &b, &c, nullptr, kOwn); }},
    {"tsk_Y5TaskCreate", RES_INVALID_VALUE, [](const W& w) { TvObjectId t = 0; return tsk_Y5TaskCreate(w.cpu, nullptr, &t, kOwn); }},
    {"tsk_Y5TaskCreate.task", RES_INVALID_VALUE, [](const W& w) { Y5TaskCreateRecord r{}; r.name[0] = 'N'; return tsk_Y5TaskCreate(w.cpu, &r, nullptr, kOwn); }},
    {"tsk_Q2TaskCreate", RES_INVALID_VALUE, [](const W& w) { return tsk_Q2TaskCreate(w.cpu, nullptr, nullptr, kOwn); }},
    {"tsk_Q2TaskAttributesGet", RES_INVALID_VALUE, [](const W& w) { Q2TaskHead h; return tsk_Q2TaskAttributesGet(w.task, &h, nullptr, kOwn); }},
    {"tsk_Q2TaskAttributesSet", RES_INVALID_VALUE, [](const W& w) { return tsk_Q2TaskAttributesSet(w.task, nullptr, kOwn); }},
    {"gl_TextAttributesExport", RES_INVALID_VALUE, [](const W& w) { return gl_TextAttributesExport(MODE_FIRST, w.cpu, nullptr, kOwn); }},
    {"gl_TextAttributesImport", RES_INVALID_VALUE, [](const W& w) { return gl_TextAttributesImport(w.cpu, nullptr, kOwn); }},
    {"gl_ProcGroupDriverAttributesSet", RES_INVALID_VALUE, [](const W& w) { return gl_ProcGroupDriverAttributesSet(w.task, nullptr, kOwn); }},
    {"gl_ProcGroupDriverAttributesGet", RES_INVALID_VALUE, [](const W& w) { return gl_ProcGroupDriverAttributesGet(w.task, nullptr, kOwn); }},
    {"gld_ProcGroupDriverAttributesGet", RES_INVALID_VALUE, [](const W& w) { return gld_ProcGroupDriverAttributesGet(w.task, nullptr, kOwn); }},
    {"gl_ProcGroupsWithDriverAttributesGet", RES_INVALID_VALUE, [](const W& w) { return gl_ProcGroupsWithDriverAttributesGet(MODE_FIRST, w.cpu, nullptr, kOwn); }},
    {"gl_BlockIsDriverCreatedGet", RES_INVALID_VALUE, [](const W& w) { return gl_BlockIsDriverCreatedGet(w.block, nullptr, kOwn); }},
    {"gl_DriverBlockCreate", RES_INVALID_VALUE, [](const W& w) { TvObjectId b = 0; return gl_DriverBlockCreate(w.blockType, w.chart, w.task, w.task, 1, nullptr, &b, kOwn); }},
    {"gl_DriverBlockCreate.block", RES_INVALID_VALUE, [](const W& w) { DriverBlockRecord r{}; r.name[0] = 'N'; return gl_DriverBlockCreate(w.blockType, w.chart, w.task, w.task, 1, &r, nullptr, kOwn); }},
    {"gl_DriverConnectionCreate", RES_INVALID_VALUE, [](const W& w) { return gl_DriverConnectionCreate(w.para, w.outPara, nullptr, kOwn); }},
    {"gl_DriverLinksGet", RES_INVALID_VALUE, [](const W& w) { OD od; return gl_DriverLinksGet(MODE_FIRST, w.block, nullptr, &od, kOwn); }},
    {"gl_DriverLinksGet.od", RES_INVALID_VALUE, [](const W& w) { std::uint8_t it[GL_DRIVER_LINK_ITERATION_SIZE] = {}; return gl_DriverLinksGet(MODE_FIRST, w.block, it, nullptr, kOwn); }},
    {"sfc_SfcSystemBlocktypeReplace", RES_INVALID_VALUE, [](const W& w) { return sfc_SfcSystemBlocktypeReplace(w.cpu, nullptr, kOwn); }},
};

// Labels with a suffix such as ".id", ".task", ".block" or ".od" mark the second row of an export,
// where the null has moved to another argument. In the gl_DriverLinksGet.od row the iteration
// buffer takes its size from GL_DRIVER_LINK_ITERATION_SIZE, so it follows the library if that
// constant changes. Keep that form when adding rows for the same call, because a hand-written size
// could fall short of what the library expects to write.
TEST(NullPointers, SfcElementsTasksAndTextsFamily) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace sfc_elements_null_test
