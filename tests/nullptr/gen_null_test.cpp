// The generator's run and generation-state exports refuse null pointers (a
// callback, an out value, a stamp) without crashing and without changing the
// store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>

#include "support/null_table.h"

namespace gen_null_test {
namespace {

using W = tvtest::NullWorld;
// Tests the generator calls in three groups, each a table followed by the test that passes it to
// tvtest::expectNullRows: runs and generation state, block calls, and block values. The tables
// share the row form, the world alias W and the transaction argument kOwn, but no data, so the
// tests do not depend on their order. The first group mostly passes a single null, while the later
// two null one pointer at a time and back the others with locals. Those locals are often left
// uninitialised: the lambda passes only their addresses and does not read them afterwards.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Compile runs, difference runs and traversals take a callback, and here that callback is null, so
// a run has to be refused before it would first call back. Most rows start from the world's CPU;
// the two setters of resource and block stamps and gen_Y5DbElemsGet take its block. The traversals
// of the user and system areas get the bounds 0 and 10, so the range is not empty or reversed.
// gen_Y5FilteredDifferenceRunningSeqCodeGenerator gets two nulls, so its row does not show which
// one was refused. The stamp getter appears under both the gen_ and gl_ prefixes because these are
// separate functions.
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

// A row's lambda makes exactly one call, so a failing label leads straight to the function
// concerned. The versioned functions, such as gen_Y5DoCodeGeneration_V712, have rows of their own
// next to the plain ones; they take different argument lists, and a check in one does not prove a
// check in the other. When a function gets a further version, add a row for it rather than
// changing the existing one. The array is passed whole, so the new row is picked up without
// touching this line.
TEST(NullPointers, GeneratorRunsAndState) { tvtest::expectNullRows(kRows); }

// The readers of block calls: a null count, record, header, cursor or id out.
const tvtest::NullRow kBlockCallRows[] = {
    {"gen_Y5JixBlocksCount", RES_INVALID_VALUE, [](const W& w) { return gen_Y5JixBlocksCount(w.chart, nullptr, kOwn); }},
    {"gen_Y5JixBlocksCountV6_0", RES_INVALID_VALUE, [](const W& w) { return gen_Y5JixBlocksCountV6_0(w.chart, w.task, nullptr, kOwn); }},
    {"gen_Y5JixBlocksGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5JixBlocksGet(MODE_FIRST, w.task, w.block, w.block, nullptr, kOwn); }},
    {"gen_Y5JixBlocksGetV6_0", RES_INVALID_VALUE, [](const W& w) { return gen_Y5JixBlocksGetV6_0(MODE_FIRST, w.chart, w.task, nullptr, kOwn); }},
    {"gen_Y5JixInterfaceVarsCount", RES_INVALID_VALUE, [](const W& w) { return gen_Y5JixInterfaceVarsCount(w.chart, 0, nullptr, kOwn); }},
    {"gen_Y5StructElemsCount", RES_INVALID_VALUE, [](const W& w) { return gen_Y5StructElemsCount(w.para, nullptr, kOwn); }},
    {"gen_Y5BlockTypeHeaderGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5BlockTypeHeaderGet(w.blockType, nullptr, kOwn); }},
    {"gen_Y5BlockTypeInterfaceVarsCount", RES_INVALID_VALUE, [](const W& w) { return gen_Y5BlockTypeInterfaceVarsCount(w.blockType, 0, nullptr, kOwn); }},
    {"gen_Y5BlockTypeInterfaceVarsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5BlockTypeInterfaceVarsGet(MODE_FIRST, w.blockType, 0, 0, nullptr, kOwn); }},
    {"gen_Y5StructElemsOfVarTypeGet/cursor", RES_INVALID_VALUE, [](const W& w) { OutY5VarTypeElem e; return gen_Y5StructElemsOfVarTypeGet(MODE_FIRST, w.blockType, nullptr, &e, kOwn); }},
    {"gen_Y5StructElemsOfVarTypeGet/element", RES_INVALID_VALUE, [](const W& w) { GenLinkCursor k{}; return gen_Y5StructElemsOfVarTypeGet(MODE_FIRST, w.blockType, &k, nullptr, kOwn); }},
    {"gen_Y5JixInterfaceVarsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5JixInterfaceVarsGet(MODE_FIRST, w.chart, 0, nullptr, kOwn); }},
    {"gen_Y5StructElemsGet/cursor", RES_INVALID_VALUE, [](const W& w) { OutY5Var v; return gen_Y5StructElemsGet(MODE_FIRST, w.para, nullptr, &v, kOwn); }},
    {"gen_Y5StructElemsGet/element", RES_INVALID_VALUE, [](const W& w) { GenLinkCursor k{}; return gen_Y5StructElemsGet(MODE_FIRST, w.para, &k, nullptr, kOwn); }},
    {"gen_Y5JixInterfaceOutVarsGet/output", RES_INVALID_VALUE, [](const W& w) { std::uint64_t s = 0; return gen_Y5JixInterfaceOutVarsGet(MODE_FIRST, w.chart, nullptr, &s, kOwn); }},
    {"gen_Y5JixInterfaceOutVarsGet/source", RES_INVALID_VALUE, [](const W& w) { std::uint64_t o = 0; return gen_Y5JixInterfaceOutVarsGet(MODE_FIRST, w.chart, &o, nullptr, kOwn); }},
    {"gen_Y5ConnectedAndPassedOnOutVarsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ConnectedAndPassedOnOutVarsGet(MODE_FIRST, w.block, nullptr, kOwn); }},
    {"gen_Y5FunctionOutVarsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5FunctionOutVarsGet(MODE_FIRST, w.block, nullptr, kOwn); }},
};

// In kBlockCallRows, the readers that take both a cursor and an element get two rows. For
// gen_Y5StructElemsGet, "/cursor" passes null with &v and "/element" passes &k with null. The
// cursor k is zeroed by its braces, because a cursor may be read as well as written, whereas the
// element is a plain output and is left as declared. MODE_FIRST asks for the start of a listing,
// so no row depends on an earlier call having set a position. gen_Y5JixInterfaceOutVarsGet is
// split the same way into "/output" and "/source", with a 64-bit local standing behind the pointer
// that is not null.
TEST(NullPointers, GeneratorBlockCalls) { tvtest::expectNullRows(kBlockCallRows); }

// The readers of values, EN/ENO, results, function parameters and signals:
// each pointer they take.
const tvtest::NullRow kBlockValueRows[] = {
    {"gen_Y5EnoGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5EnoGet(w.block, nullptr, kOwn); }},
    {"gen_Y5FunctionReturnValueGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5FunctionReturnValueGet(w.block, nullptr, kOwn); }},
    {"gen_Y5VarValuesGet/parameter", RES_INVALID_VALUE, [](const W& w) { OutY5Var s; std::int32_t c, i, g; OutY5Resource r; return gen_Y5VarValuesGet(MODE_FIRST, w.block, nullptr, &c, &i, &s, &g, &r, kOwn); }},
    {"gen_Y5VarValuesGet/connection", RES_INVALID_VALUE, [](const W& w) { OutY5Var p, s; std::int32_t i, g; OutY5Resource r; return gen_Y5VarValuesGet(MODE_FIRST, w.block, &p, nullptr, &i, &s, &g, &r, kOwn); }},
    {"gen_Y5VarValuesGet/inverted", RES_INVALID_VALUE, [](const W& w) { OutY5Var p, s; std::int32_t c, g; OutY5Resource r; return gen_Y5VarValuesGet(MODE_FIRST, w.block, &p, &c, nullptr, &s, &g, &r, kOwn); }},
    {"gen_Y5VarValuesGet/source", RES_INVALID_VALUE, [](const W& w) { OutY5Var p; std::int32_t c, i, g; OutY5Resource r; return gen_Y5VarValuesGet(MODE_FIRST, w.block, &p, &c, &i, nullptr, &g, &r, kOwn); }},
    {"gen_Y5VarValuesGet/global", RES_INVALID_VALUE, [](const W& w) { OutY5Var p, s; std::int32_t c, i; OutY5Resource r; return gen_Y5VarValuesGet(MODE_FIRST, w.block, &p, &c, &i, &s, nullptr, &r, kOwn); }},
    {"gen_Y5VarValuesGet/resource", RES_INVALID_VALUE, [](const W& w) { OutY5Var p, s; std::int32_t c, i, g; return gen_Y5VarValuesGet(MODE_FIRST, w.block, &p, &c, &i, &s, &g, nullptr, kOwn); }},
    {"gen_Y5VarValuesGetV6_0/parameter", RES_INVALID_VALUE, [](const W& w) { OutY5VarV6_0 s; std::int32_t c, i, g; OutY5Resource r; return gen_Y5VarValuesGetV6_0(MODE_FIRST, w.block, nullptr, &c, &i, &s, &g, &r, kOwn); }},
    {"gen_Y5VarValuesGetV6_0/source", RES_INVALID_VALUE, [](const W& w) { OutY5VarV6_0 p; std::int32_t c, i, g; OutY5Resource r; return gen_Y5VarValuesGetV6_0(MODE_FIRST, w.block, &p, &c, &i, nullptr, &g, &r, kOwn); }},
    {"gen_Y5VarValuesGetV6_0/resource", RES_INVALID_VALUE, [](const W& w) { OutY5VarV6_0 p, s; std::int32_t c, i, g; return gen_Y5VarValuesGetV6_0(MODE_FIRST, w.block, &p, &c, &i, &s, &g, nullptr, kOwn); }},
    {"gen_Y5EnAndEnoValuesGet/source", RES_INVALID_VALUE, [](const W& w) { OutY5Var p; std::int32_t c, i, g; OutY5Resource r; return gen_Y5EnAndEnoValuesGet(MODE_FIRST, w.block, &p, &c, &i, nullptr, &g, &r, kOwn); }},
    {"gen_Y5EnAndEnoValuesGet/parameter", RES_INVALID_VALUE, [](const W& w) { std::uint64_t s; std::int32_t c, i, g; OutY5Resource r; return gen_Y5EnAndEnoValuesGet(MODE_FIRST, w.block, nullptr, &c, &i, &s, &g, &r, kOwn); }},
    {"gen_Y5FunctionResultGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5FunctionResultGet(w.block, nullptr, kOwn); }},
    {"gen_Y5FunctionBlockEnAndEnoGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5FunctionBlockEnAndEnoGet(MODE_FIRST, w.block, nullptr, kOwn); }},
    {"gen_Y5BlockEnAndEnoGet/parameter", RES_INVALID_VALUE, [](const W& w) { OutY5FunctionPara p; return gen_Y5BlockEnAndEnoGet(MODE_FIRST, w.block, nullptr, &p, kOwn); }},
    {"gen_Y5BlockEnAndEnoGet/record", RES_INVALID_VALUE, [](const W& w) { std::uint64_t id; return gen_Y5BlockEnAndEnoGet(MODE_FIRST, w.block, &id, nullptr, kOwn); }},
    {"gen_Y5FunctionParasGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5FunctionParasGet(MODE_FIRST, w.block, nullptr, kOwn, 0); }},
    {"gen_Y5WithGlobVarConnectedOutVarsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5WithGlobVarConnectedOutVarsGet(MODE_FIRST, w.block, nullptr, kOwn); }},
    {"gen_Y5BlockGenSignalsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5BlockGenSignalsGet(MODE_FIRST, w.outPara, nullptr, kOwn); }},
    {"gen_Y5SignalsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5SignalsGet(MODE_FIRST, w.outPara, nullptr, kOwn); }},
};

// In kBlockValueRows, gen_Y5VarValuesGet has six output pointers, and six rows null them in turn:
// parameter, connection, inverted, source, global, resource. In the "/inverted" row, for example,
// &p and &c come before the null and &s, &g and &r after it. The local types follow the function:
// the V6_0 rows need OutY5VarV6_0, and gen_Y5EnAndEnoValuesGet takes its source as a 64-bit
// integer but its parameter as an OutY5Var. The signal readers start from w.outPara, not from the
// block. gen_Y5FunctionParasGet has one more argument after the transaction, so kOwn is not last
// there.
TEST(NullPointers, GeneratorBlockValues) { tvtest::expectNullRows(kBlockValueRows); }

}  // namespace
}  // namespace gen_null_test
