// The program state and attribute exports refuse null pointers without
// crashing and without changing the store.
#include <gtest/gtest.h>

#include <talvex/gen_q2dest.h>
#include <talvex/gl_y5upkeep.h>
#include <talvex/talvex.h>

#include "support/null_table.h"

namespace y5state_null_test {
namespace {

using W = tvtest::NullWorld;
// Every row passes this as its transaction argument, so no row has to begin a transaction first
// and none is left for the test to commit or abort. Being a namespace-scope constant, it can be
// used in the row lambdas without a capture.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Each row holds a label, the error id expected and a call with exactly one null pointer; the
// object ids come from the world passed in, so the lambdas keep no state between rows. A function
// with two pointers gets two rows, the part after the dot telling which one is null, and the other
// points at a real local so that it cannot be the cause of the refusal. For example,
// gl_DataTypeCodeGet.code passes null and &s, while gl_DataTypeCodeGet.second passes &c and null.
// Keep that split when adding a function: with both null in one row, a check missing for one
// pointer would be hidden by the other's.
const tvtest::NullRow kRows[] = {
    {"gl_Y5CollectiveAlterationFlagGet", RES_INVALID_VALUE, [](const W& w) { return gl_Y5CollectiveAlterationFlagGet(w.cpu, nullptr, kOwn); }},
    {"gl_Y5LoadStateGet", RES_INVALID_VALUE, [](const W& w) { return gl_Y5LoadStateGet(w.cpu, nullptr, kOwn); }},
    {"gl_Y5LoadStateGetV7_1", RES_INVALID_VALUE, [](const W& w) { return gl_Y5LoadStateGetV7_1(w.chart, nullptr, kOwn); }},
    {"gl_Y5FbODGet.found", RES_INVALID_VALUE, [](const W& w) { OD od{}; return gl_Y5FbODGet(w.blockType, nullptr, &od, 0, kOwn); }},
    {"gl_Y5FbODGet.descriptor", RES_INVALID_VALUE, [](const W& w) { int32_t f = 0; return gl_Y5FbODGet(w.blockType, &f, nullptr, 0, kOwn); }},
    {"gl_Y5InterfaceTimeStampGet", RES_INVALID_VALUE, [](const W& w) { return gl_Y5InterfaceTimeStampGet(w.blockType, nullptr, kOwn); }},
    {"gl_Y5FFlagGet", RES_INVALID_VALUE, [](const W& w) { return gl_Y5FFlagGet(w.blockType, nullptr, kOwn); }},
    {"gl_Y5FFlagGetV7_1", RES_INVALID_VALUE, [](const W& w) { return gl_Y5FFlagGetV7_1(w.blockType, nullptr, kOwn); }},
    {"gl_Y5BlockFolderModificationTimestampCompare", RES_INVALID_VALUE, [](const W& w) { return gl_Y5BlockFolderModificationTimestampCompare(w.cpu, nullptr, kOwn); }},
    {"gl_Y5BlockGroupsGet", RES_INVALID_VALUE, [](const W& w) { return gl_Y5BlockGroupsGet(MODE_FIRST, w.cpu, nullptr, kOwn); }},
    {"gl_DataTypeCodeGet.code", RES_INVALID_VALUE, [](const W& w) { int32_t s = 0; return gl_DataTypeCodeGet(w.para, nullptr, &s, kOwn); }},
    {"gl_DataTypeCodeGet.second", RES_INVALID_VALUE, [](const W& w) { int32_t c = 0; return gl_DataTypeCodeGet(w.para, &c, nullptr, kOwn); }},
    {"gl_AuditTrailFlagGet", RES_INVALID_VALUE, [](const W& w) { return gl_AuditTrailFlagGet(w.cpu, nullptr, kOwn); }},
    {"gl_RangeOfNumbersGet", RES_INVALID_VALUE, [](const W& w) { return gl_RangeOfNumbersGet(w.cpu, nullptr, kOwn); }},
    {"gl_Y5RangeOfNumbersSet", RES_INVALID_VALUE, [](const W& w) { return gl_Y5RangeOfNumbersSet(w.cpu, nullptr, kOwn); }},
    {"gl_Y5RangeOfNumbersGet", RES_INVALID_VALUE, [](const W& w) { return gl_Y5RangeOfNumbersGet(w.cpu, nullptr, kOwn); }},
    {"gld_Y5IKCommunicationPercentGet", RES_INVALID_VALUE, [](const W& w) { return gld_Y5IKCommunicationPercentGet(w.cpu, nullptr, kOwn); }},
    {"gl_Y5DestBlockPropertiesGet", RES_INVALID_VALUE, [](const W& w) { return gl_Y5DestBlockPropertiesGet(w.chart, nullptr, kOwn); }},
    {"gl_Y5DestBlockPropertiesSet", RES_INVALID_VALUE, [](const W& w) { return gl_Y5DestBlockPropertiesSet(w.chart, nullptr, kOwn); }},
    {"gl_Y5BlockTypeRefGet", RES_INVALID_VALUE, [](const W& w) { return gl_Y5BlockTypeRefGet(w.cpu, 1, 1, nullptr, kOwn); }},
    {"gl_CheckForOstra", RES_INVALID_VALUE, [](const W& w) { return gl_CheckForOstra(w.cpu, nullptr, kOwn); }},
    {"gen_Q2DestBlockPropertiesGet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2DestBlockPropertiesGet(w.chart, nullptr, kOwn); }},
    {"gen_Q2DestBlockPropertiesSet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2DestBlockPropertiesSet(w.chart, nullptr, kOwn); }},
};

// The whole table runs as one test through the shared helper, so another pointer is covered by
// adding a row above, with no new test. Give each row its own label, since the test name is the
// same for all of them.
TEST(NullPointers, Y5ProgramStateFamily) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace y5state_null_test
