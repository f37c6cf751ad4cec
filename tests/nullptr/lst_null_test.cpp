// The cross-reference walks refuse null callbacks and records without crashing
// and without changing the store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>

#include "support/null_table.h"

namespace {

using W = tvtest::NullWorld;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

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
       OutLstForcePara r;
       return lst_ForceParasGet(MODE_FIRST, w.cpu, nullptr, &r, kOwn);
     }},
    {"lst_ForceParasGet record", RES_INVALID_VALUE,
     [](const W& w) {
       TvObjectId para = 0;
       return lst_ForceParasGet(MODE_FIRST, w.cpu, &para, nullptr, kOwn);
     }},
    {"lst_PO_BlocksAndDBsGet", RES_INVALID_VALUE,
     [](const W& w) { return lst_PO_BlocksAndDBsGet(MODE_FIRST, w.cpu, nullptr, kOwn); }},
};

TEST(NullPointers, CrossReferenceWalks) { tvtest::expectNullRows(kRows); }

}  // namespace
