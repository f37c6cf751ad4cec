// The run-sequence editing exports refuse null pointers without crashing and
// without changing the store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>

#include "support/null_table.h"

namespace runseq_null_test {
namespace {

using W = tvtest::NullWorld;
// Calls that edit or read the run sequence are listed as table rows, each with one null pointer
// and the expected result RES_INVALID_VALUE, and a single test passes them to
// tvtest::expectNullRows. Most nulls are direct arguments, but two sit inside a list structure
// whose own address is valid. Since the table includes creating, renaming, moving and detaching
// calls, a pointer accepted by mistake could alter the world that later rows use. The last
// argument, kOwn, is the same in every call.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// In the gl_GroupCreate rows that null an output, the record is zeroed and then given the name
// "N", so an empty name cannot be the cause of the refusal. The two ".ids" rows pass a real
// RunSeqObjectList with a null id array and a count of 2 or 1; with a count of 0 there would be no
// ids to read and the null would prove nothing. Related getters null different positions:
// gl_RunSeqPtrGet the first output, gl_LocalRunSeqPtrGet the second and gld_LocalRunSeqPtrGet the
// third.
const tvtest::NullRow kRows[] = {
    {"gl_GroupCreate", RES_INVALID_VALUE, [](const W& w) { TvObjectId g = 0; std::uint16_t a = 0; return gl_GroupCreate(w.task, 0, nullptr, &g, &a, kOwn); }},
    {"gl_GroupCreate.group", RES_INVALID_VALUE, [](const W& w) { GroupAttributes r{}; r.name[0] = 'N'; std::uint16_t a = 0; return gl_GroupCreate(w.task, 0, &r, nullptr, &a, kOwn); }},
    {"gl_GroupCreate.attribute", RES_INVALID_VALUE, [](const W& w) { GroupAttributes r{}; r.name[0] = 'N'; TvObjectId g = 0; return gl_GroupCreate(w.task, 0, &r, &g, nullptr, kOwn); }},
    {"gl_GroupRename", RES_INVALID_VALUE, [](const W& w) { return gl_GroupRename(w.task, nullptr, kOwn); }},
    {"gl_AsTaskRename", RES_INVALID_VALUE, [](const W& w) { return gl_AsTaskRename(w.task, nullptr, kOwn); }},
    {"gl_GroupPosDefaultSet", RES_INVALID_VALUE, [](const W& w) { return gl_GroupPosDefaultSet(w.task, 0, 0, nullptr, kOwn); }},
    {"gl_ProcPropertiesSet", RES_INVALID_VALUE, [](const W& w) { return gl_ProcPropertiesSet(w.sfc, w.task, nullptr, kOwn); }},
    {"gl_ProcPropertiesGet", RES_INVALID_VALUE, [](const W& w) { return gl_ProcPropertiesGet(w.sfc, w.task, nullptr, kOwn); }},
    {"gld_ProcPropertiesGet", RES_INVALID_VALUE, [](const W& w) { return gld_ProcPropertiesGet(w.sfc, w.task, nullptr, kOwn); }},
    {"gl_RtOptimizerSwitchesGet", RES_INVALID_VALUE, [](const W& w) { std::int32_t s = 0; return gl_RtOptimizerSwitchesGet(w.task, nullptr, &s, kOwn); }},
    {"gld_RtOptimizerSwitchesGet", RES_INVALID_VALUE, [](const W& w) { std::int32_t s = 0; return gld_RtOptimizerSwitchesGet(w.task, &s, nullptr, kOwn); }},
    {"gl_GroupEnableGet", RES_INVALID_VALUE, [](const W& w) { return gl_GroupEnableGet(w.task, nullptr, kOwn); }},
    {"gld_GroupEnableGet", RES_INVALID_VALUE, [](const W& w) { return gld_GroupEnableGet(w.task, nullptr, kOwn); }},
    {"gl_ProcSeqElemPredGet", RES_INVALID_VALUE, [](const W& w) { std::int32_t k = 0; return gl_ProcSeqElemPredGet(w.task, w.block, nullptr, &k, kOwn); }},
    {"gl_ProcSeqElemSuccGet", RES_INVALID_VALUE, [](const W& w) { TvObjectId n = 0; return gl_ProcSeqElemSuccGet(w.task, w.block, &n, nullptr, kOwn); }},
    {"gl_ProcSeqElemMove", RES_INVALID_VALUE, [](const W& w) { return gl_ProcSeqElemMove(w.task, w.task, 0, 0, nullptr, kOwn); }},
    {"gl_ProcSeqElemCopy", RES_INVALID_VALUE, [](const W& w) { return gl_ProcSeqElemCopy(w.task, w.task, 0, 0, nullptr, kOwn); }},
    {"gl_RunSeqElemsDetach", RES_INVALID_VALUE, [](const W& w) { return gl_RunSeqElemsDetach(nullptr, w.task, kOwn); }},
    {"gl_RunSeqElemsDetach.ids", RES_INVALID_VALUE, [](const W& w) { RunSeqObjectList l{nullptr, 2}; return gl_RunSeqElemsDetach(&l, w.task, kOwn); }},
    {"gl_RunSeqElemsAttach", RES_INVALID_VALUE, [](const W& w) { return gl_RunSeqElemsAttach(nullptr, w.task, 0, kOwn); }},
    {"gl_RunSeqElemsAttach.ids", RES_INVALID_VALUE, [](const W& w) { RunSeqObjectList l{nullptr, 1}; return gl_RunSeqElemsAttach(&l, w.task, 0, kOwn); }},
    {"gl_RunSeqElemsMove", RES_INVALID_VALUE, [](const W& w) { return gl_RunSeqElemsMove(nullptr, w.task, w.task, 0, kOwn); }},
    {"gl_RunSeqPtrGet", RES_INVALID_VALUE, [](const W& w) { TvObjectId a = 0, b = 0; return gl_RunSeqPtrGet(w.task, nullptr, &a, &b, kOwn); }},
    {"gl_LocalRunSeqPtrGet", RES_INVALID_VALUE, [](const W& w) { TvObjectId a = 0, b = 0; return gl_LocalRunSeqPtrGet(w.task, &a, nullptr, &b, kOwn); }},
    {"gld_LocalRunSeqPtrGet", RES_INVALID_VALUE, [](const W& w) { TvObjectId a = 0, b = 0; return gld_LocalRunSeqPtrGet(w.task, &a, &b, nullptr, kOwn); }},
    {"gl_GlobalRunSeqPtrGet", RES_INVALID_VALUE, [](const W& w) { TvObjectId a = 0; return gl_GlobalRunSeqPtrGet(w.task, nullptr, &a, kOwn); }},
    {"gld_GlobalRunSeqPtrGet", RES_INVALID_VALUE, [](const W& w) { TvObjectId a = 0; return gld_GlobalRunSeqPtrGet(w.task, &a, nullptr, kOwn); }},
};

// One failing row is reported under this single test, so the label in the row is what tells the
// calls apart. The suffixes ".group", ".attribute" and ".ids" name the null argument where an
// export has more than one row.
TEST(NullPointers, RunSequenceFamily) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace runseq_null_test
