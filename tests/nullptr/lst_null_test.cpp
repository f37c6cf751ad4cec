// The cross-reference walks and lists refuse null callbacks, records, ids and
// vectors without crashing and without changing the store.
#include <gtest/gtest.h>

#include <cstdint>

#include <talvex/lst_lists.h>
#include <talvex/talvex.h>

#include "support/null_table.h"

namespace lst_null_test {
namespace {

using W = tvtest::NullWorld;
// Last argument of each call in this table, for the walks with a callback as well as for the
// step-by-step lists.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// The Travers rows pass a null callback, the others a null place for a result. Where a list export
// fills several places, it has one row per place, with exactly one null in each, and the label's
// last word names it. lst_TaskObjectsGet has three such rows, for state, object and kind. The list
// calls use MODE_FIRST, so none of them relies on an earlier call having started the list.
const tvtest::NullRow kRows[] = {
    {"lst_ObjectsWithY5ResourcesTravers", RES_INVALID_VALUE,
     [](const W& w) { return lst_ObjectsWithY5ResourcesTravers(w.cpu, nullptr, kOwn); }},
    {"lst_ParasWithJixAccessesTravers", RES_INVALID_VALUE,
     [](const W& w) { return lst_ParasWithJixAccessesTravers(w.cpu, nullptr, kOwn); }},
    {"lst_ParasWithJixAccessesIkTravers", RES_INVALID_VALUE,
     [](const W& w) { return lst_ParasWithJixAccessesIkTravers(w.cpu, nullptr, kOwn); }},
    {"lst_ParasWithSfcAccessesTravers", RES_INVALID_VALUE,
     [](const W& w) { return lst_ParasWithSfcAccessesTravers(w.cpu, nullptr, kOwn); }},
    {"lst_SfcParaTypesWithSfcAccessesTravers", RES_INVALID_VALUE,
     [](const W& w) { return lst_SfcParaTypesWithSfcAccessesTravers(w.cpu, nullptr, kOwn); }},
    {"lst_AccessesGet", RES_INVALID_VALUE, [](const W& w) { return lst_AccessesGet(MODE_FIRST, w.sfc, nullptr, kOwn); }},
    {"lst_ForceParasGet para", RES_INVALID_VALUE,
     [](const W& w) {
       // A real record, so that the null parameter id is the only fault in the call. It is left
       // unset because a refused call gives nothing to read.
       OutLstForcePara r;
       return lst_ForceParasGet(MODE_FIRST, w.cpu, nullptr, &r, kOwn);
     }},
    {"lst_ForceParasGet record", RES_INVALID_VALUE,
     [](const W& w) {
       // The counterpart of the row above: the id place is real and the record is null.
       TvObjectId para = 0;
       return lst_ForceParasGet(MODE_FIRST, w.cpu, &para, nullptr, kOwn);
     }},
    {"lst_PO_BlocksAndDBsGet", RES_INVALID_VALUE,
     [](const W& w) { return lst_PO_BlocksAndDBsGet(MODE_FIRST, w.cpu, nullptr, kOwn); }},
    {"lst_ProjectRead", RES_INVALID_VALUE, [](const W& w) { return lst_ProjectRead(w.project, nullptr, kOwn); }},
    {"lst_BlockTypesGet id", RES_INVALID_VALUE,
     [](const W& w) {
       // Real record for the null id case. Its type belongs to this export; the V5_2 variant below
       // takes a different one.
       OutLstBlockType r;
       return lst_BlockTypesGet(MODE_FIRST, w.cpu, nullptr, &r, kOwn);
     }},
    {"lst_BlockTypesGet record", RES_INVALID_VALUE,
     [](const W& w) {
       // Real id place, which leaves the record as the only null argument.
       TvObjectId id = 0;
       return lst_BlockTypesGet(MODE_FIRST, w.cpu, &id, nullptr, kOwn);
     }},
    {"lst_BlockTypesGetV5_2 id", RES_INVALID_VALUE,
     [](const W& w) {
       // The V5_2 export has its own record type, so its null checks are tested apart from those
       // of lst_BlockTypesGet.
       OutLstBlockTypeV5_2 r;
       return lst_BlockTypesGetV5_2(MODE_FIRST, w.cpu, nullptr, &r, kOwn);
     }},
    {"lst_BlockTypesGetV5_2 record", RES_INVALID_VALUE,
     [](const W& w) {
       // The id type is the same in both variants; only the record type differs, and here that
       // record is null.
       TvObjectId id = 0;
       return lst_BlockTypesGetV5_2(MODE_FIRST, w.cpu, &id, nullptr, kOwn);
     }},
    {"lst_BlockTypeBlocksGet", RES_INVALID_VALUE,
     [](const W& w) { return lst_BlockTypeBlocksGet(MODE_FIRST, w.blockType, nullptr, kOwn); }},
    {"lst_TaskElementsGet object", RES_INVALID_VALUE,
     [](const W& w) {
       // The kind is a 32-bit integer place and is supplied here, so the refusal must come from
       // the null object id.
       std::int32_t kind = 0;
       return lst_TaskElementsGet(MODE_FIRST, w.task, nullptr, &kind, kOwn);
     }},
    {"lst_TaskElementsGet kind", RES_INVALID_VALUE,
     [](const W& w) {
       // The reverse case: the object id has a place and the kind does not.
       TvObjectId id = 0;
       return lst_TaskElementsGet(MODE_FIRST, w.task, &id, nullptr, kOwn);
     }},
    {"lst_ProcessingGroupBlocksGet", RES_INVALID_VALUE,
     [](const W& w) { return lst_ProcessingGroupBlocksGet(MODE_FIRST, w.task, nullptr, kOwn); }},
    {"lst_TaskObjectsGet state", RES_INVALID_VALUE,
     [](const W& w) {
       // First of three rows that null one place at a time. The id and kind are real here and the
       // state is null.
       TvObjectId id = 0;
       std::int32_t kind = 0;
       return lst_TaskObjectsGet(MODE_FIRST, w.task, nullptr, &id, &kind, kOwn);
     }},
    {"lst_TaskObjectsGet object", RES_INVALID_VALUE,
     [](const W& w) {
       // The state is a 64-bit place, unlike the 32-bit kind. Both are supplied so that only the
       // object id is null.
       std::uint64_t state = 0;
       std::int32_t kind = 0;
       return lst_TaskObjectsGet(MODE_FIRST, w.task, &state, nullptr, &kind, kOwn);
     }},
    {"lst_TaskObjectsGet kind", RES_INVALID_VALUE,
     [](const W& w) {
       // Last of the three: state and id are real and the kind is null. An export that checked
       // only its first two places would fail this row alone.
       std::uint64_t state = 0;
       TvObjectId id = 0;
       return lst_TaskObjectsGet(MODE_FIRST, w.task, &state, &id, nullptr, kOwn);
     }},
    {"lst_ProcessingGroupRead", RES_INVALID_VALUE,
     [](const W& w) { return lst_ProcessingGroupRead(w.task, nullptr, kOwn); }},
    {"lst_SfcRead", RES_INVALID_VALUE, [](const W& w) { return lst_SfcRead(w.sfc, nullptr, kOwn); }},
    {"lst_BlockRead", RES_INVALID_VALUE, [](const W& w) { return lst_BlockRead(w.block, nullptr, kOwn); }},
    {"lst_ListSizeEstimate", RES_INVALID_VALUE,
     [](const W& w) { return lst_ListSizeEstimate(w.cpu, 6, nullptr, kOwn); }},
    {"lst_GlobalVarsGet id", RES_INVALID_VALUE,
     [](const W& w) {
       // Real record for the null id case; it is never read after the call.
       OutLstGlobalVar r;
       return lst_GlobalVarsGet(MODE_FIRST, w.cpu, nullptr, &r, kOwn);
     }},
    {"lst_GlobalVarsGet record", RES_INVALID_VALUE,
     [](const W& w) {
       // Real id place for the null record case, which completes the pair for lst_GlobalVarsGet.
       TvObjectId id = 0;
       return lst_GlobalVarsGet(MODE_FIRST, w.cpu, &id, nullptr, kOwn);
     }},
    {"lst_SfcsGet", RES_INVALID_VALUE, [](const W& w) { return lst_SfcsGet(MODE_FIRST, w.cpu, nullptr, kOwn); }},
    {"lst_ProcessingGroupsGet", RES_INVALID_VALUE,
     [](const W& w) { return lst_ProcessingGroupsGet(MODE_FIRST, w.cpu, nullptr, kOwn); }},
    {"lst_Y5Chart4GroupGet", RES_INVALID_VALUE,
     [](const W& w) { return lst_Y5Chart4GroupGet(w.task, nullptr, kOwn); }},
    {"lst_Y5Blocks4ChartGet", RES_INVALID_VALUE,
     [](const W& w) { return lst_Y5Blocks4ChartGet(w.chart, w.task, 1, nullptr, kOwn); }},
};

// Runs callback walks, lists and single reads through the same helper. They can share a table
// because each lambda hides its export's own parameters and local places behind the one signature
// that takes the world. A new export with several result places should bring one row per place.
TEST(NullPointers, CrossReferenceWalks) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace lst_null_test
