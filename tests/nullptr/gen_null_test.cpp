// The generator's run and generation-state exports refuse null pointers (a
// callback, an out value, a stamp) without crashing and without changing the
// store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>

#include "support/null_table.h"

namespace {

using W = tvtest::NullWorld;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

const tvtest::NullRow kRows[] = {
    {"gen_Y5DoCodeGeneration", RES_INVALID_VALUE, [](const W& w) { return gen_Y5DoCodeGeneration(w.cpu, nullptr, 0, kOwn); }},
    {"gen_Y5DoCodeGeneration_V712", RES_INVALID_VALUE, [](const W& w) { return gen_Y5DoCodeGeneration_V712(w.cpu, nullptr, 0, 0, kOwn); }},
    {"gen_Y5DoFilteredDifferenceCodeGeneration", RES_INVALID_VALUE, [](const W& w) { return gen_Y5DoFilteredDifferenceCodeGeneration(w.cpu, nullptr, 1, 0, 0, kOwn); }},
    {"gen_Y5DifferenceCompiler", RES_INVALID_VALUE, [](const W& w) { return gen_Y5DifferenceCompiler(w.cpu, nullptr, 0, kOwn); }},
    {"gen_Y5DifferenceCompiler_V712", RES_INVALID_VALUE, [](const W& w) { return gen_Y5DifferenceCompiler_V712(w.cpu, nullptr, 0, 0, kOwn); }},
    {"gen_Y5CodeGenerationModeCheck", RES_INVALID_VALUE, [](const W& w) { return gen_Y5CodeGenerationModeCheck(w.cpu, nullptr, kOwn); }},
    {"gen_Y5LoadingModeCheck", RES_INVALID_VALUE, [](const W& w) { return gen_Y5LoadingModeCheck(w.cpu, nullptr, kOwn); }},
    {"gen_Y5UploadCheck", RES_INVALID_VALUE, [](const W& w) { return gen_Y5UploadCheck(w.cpu, nullptr, kOwn); }},
    {"gen_Y5GenTimeStampAtTheMomentOfLoadingGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5GenTimeStampAtTheMomentOfLoadingGet(w.cpu, nullptr, kOwn); }},
    {"gl_Y5GenTimeStampAtTheMomentOfLoadingGet", RES_INVALID_VALUE, [](const W& w) { return gl_Y5GenTimeStampAtTheMomentOfLoadingGet(w.cpu, nullptr, kOwn); }},
    {"gen_Y5GenTimeStampAtTheMomentOfLoadingSet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5GenTimeStampAtTheMomentOfLoadingSet(w.cpu, nullptr, kOwn); }},
    {"gen_Y5ResrcTimeStampSet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ResrcTimeStampSet(w.block, nullptr, kOwn); }},
    {"gen_Y5BlockTimeStampSet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5BlockTimeStampSet(w.block, nullptr, kOwn); }},
    {"gen_Y5DbsTravers", RES_INVALID_VALUE, [](const W& w) { return gen_Y5DbsTravers(w.cpu, 1, 1, nullptr, kOwn); }},
    {"gen_Y5DifferenceDbCodeGenerator", RES_INVALID_VALUE, [](const W& w) { return gen_Y5DifferenceDbCodeGenerator(w.cpu, 1, 1, nullptr, kOwn); }},
    {"gen_Y5SystemDbsInUserAreaTravers", RES_INVALID_VALUE, [](const W& w) { return gen_Y5SystemDbsInUserAreaTravers(w.cpu, 0, 10, nullptr, kOwn); }},
    {"gen_Y5SystemFcsInUserAreaTravers", RES_INVALID_VALUE, [](const W& w) { return gen_Y5SystemFcsInUserAreaTravers(w.cpu, 0, 10, nullptr, kOwn); }},
    {"gen_Y5UserFcsInSystemAreaTravers", RES_INVALID_VALUE, [](const W& w) { return gen_Y5UserFcsInSystemAreaTravers(w.cpu, 0, 10, nullptr, kOwn); }},
    {"gen_Y5DifferencesCount", RES_INVALID_VALUE, [](const W& w) { return gen_Y5DifferencesCount(w.cpu, nullptr, kOwn); }},
    {"gen_Y5DbElemsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5DbElemsGet(MODE_FIRST, w.block, nullptr, 0, kOwn); }},
    {"gen_Y5ObjectsTravers", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ObjectsTravers(w.cpu, 1, nullptr, kOwn); }},
    {"gen_Y5DifferenceRunningSeqCodeGenerator", RES_INVALID_VALUE, [](const W& w) { return gen_Y5DifferenceRunningSeqCodeGenerator(w.cpu, nullptr, kOwn); }},
    {"gen_Y5FilteredDifferenceRunningSeqCodeGenerator", RES_INVALID_VALUE, [](const W& w) { return gen_Y5FilteredDifferenceRunningSeqCodeGenerator(w.cpu, nullptr, nullptr, 0, kOwn); }},
};

TEST(NullPointers, GeneratorRunsAndState) { tvtest::expectNullRows(kRows); }

}  // namespace
