// The readers of SFC logic and of function types refuse null pointers without
// crashing and without changing the store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>

#include "support/null_table.h"

namespace sfc_logic_null_test {
namespace {

using W = tvtest::NullWorld;
// Readers and editors of SFC logic, function types and variable lookups are each called with
// exactly one null pointer, and RES_INVALID_VALUE is expected every time. A row's lambda builds
// the remaining arguments as locals, takes object ids from the NullWorld and returns the result
// code, which tvtest::expectNullRows receives along with the label. The word after the export's
// name in a label says which argument is null. Many rows use w.sfc even where the call takes two
// ids, so the table needs no nested SFC elements to be looked up first.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Versioned variants of an export have rows of their own, because each is a separate entry point
// and a check in one does not prove a check in another. The ten rows ending in "tree" share one
// shape: w.sfc, the value 1 and a null tree. Exports with several pointers get one row per pointer
// where each is to be proved, as with the three rows of sfc_FunctionTypeInterfaceGetV8_2 for out,
// related and pins. A copied row must have its label changed together with its nullptr, or a
// failure would name the wrong argument.
const tvtest::NullRow kRows[] = {
    {"sfc_LEleGet kind", RES_INVALID_VALUE,
     [](const W& w) {
       // The logic element getters return through three pointers, kind, out and position. This row
       // nulls the first, and the rows below move the null through the three places across the
       // variants.
       OutLEle out;
       std::uint64_t position = 0;
       return sfc_LEleGet(MODE_FIRST, w.sfc, nullptr, &out, &position, 0, kOwn);
     }},
    {"sfc_LEleGet out", RES_INVALID_VALUE,
     [](const W& w) {
       // Same export as the row above with the null moved to the record, so both rows together
       // show that kind and out are checked separately.
       std::int32_t kind = 0;
       std::uint64_t position = 0;
       return sfc_LEleGet(MODE_FIRST, w.sfc, &kind, nullptr, &position, 0, kOwn);
     }},
    {"sfc_LEleGetV5_1 position", RES_INVALID_VALUE,
     [](const W& w) {
       // Only position is null here; kind and the record are real, so a refusal cannot come from
       // either of them.
       std::int32_t kind = 0;
       OutLEle out;
       return sfc_LEleGetV5_1(MODE_FIRST, w.sfc, &kind, &out, nullptr, 0, kOwn);
     }},
    {"sfc_LEleGetV6_0 out", RES_INVALID_VALUE,
     [](const W& w) {
       // This variant takes one more argument ahead of the SFC id, passed as 0, which shifts the
       // pointers one place to the right.
       std::int32_t kind = 0;
       std::uint64_t position = 0;
       return sfc_LEleGetV6_0(MODE_FIRST, 0, w.sfc, &kind, nullptr, &position, 0, kOwn);
     }},
    {"sfc_LEleGetV7_0 kind", RES_INVALID_VALUE,
     [](const W& w) {
       // The record type changes with the variant: OutLEleV7_0 here, OutLEleV7_1 in the next row,
       // OutLEle in the older calls. Each must match the signature of the export it is passed to.
       OutLEleV7_0 out;
       std::uint64_t position = 0;
       return sfc_LEleGetV7_0(MODE_FIRST, 0, w.sfc, nullptr, &out, &position, 0, kOwn);
     }},
    {"sfc_LEleGetV7_1 position", RES_INVALID_VALUE,
     [](const W& w) {
       // Beyond the argument before the SFC id, this variant has another after it, so the null
       // position is the seventh argument.
       std::int32_t kind = 0;
       OutLEleV7_1 out;
       return sfc_LEleGetV7_1(MODE_FIRST, 0, w.sfc, 0, &kind, &out, nullptr, 0, kOwn);
     }},
    {"sfc_LEleGetV8_2 out", RES_INVALID_VALUE,
     [](const W& w) {
       // No record is declared because it is the null one; the typed nullptr argument needs no
       // local of the variant's record type.
       std::int32_t kind = 0;
       std::uint64_t position = 0;
       return sfc_LEleGetV8_2(MODE_FIRST, 0, w.sfc, 0, &kind, nullptr, &position, 0, kOwn);
     }},
    {"sfc_FunctionTypesGetV8_2", RES_INVALID_VALUE,
     [](const W& w) { return sfc_FunctionTypesGetV8_2(w.cpu, nullptr, kOwn); }},
    {"sfc_FunctionTypeInterfaceGetV8_2 out", RES_INVALID_VALUE,
     [](const W& w) {
       // The two vectors stay empty, as they are only there to supply non-null addresses while out
       // is null.
       SfcFunctionNameVector related;
       SfcFunctionTypeParaVector pins;
       return sfc_FunctionTypeInterfaceGetV8_2(w.cpu, nullptr, &related, &pins, kOwn);
     }},
    {"sfc_FunctionTypeInterfaceGetV8_2 related", RES_INVALID_VALUE,
     [](const W& w) {
       // The record is value-initialised with {}, so the call sees defined contents and only
       // related is missing.
       OutSfcFunctionType out{};
       SfcFunctionTypeParaVector pins;
       return sfc_FunctionTypeInterfaceGetV8_2(w.cpu, &out, nullptr, &pins, kOwn);
     }},
    {"sfc_FunctionTypeInterfaceGetV8_2 pins", RES_INVALID_VALUE,
     [](const W& w) {
       // Last of the three rows: out and related are present, which leaves pins as the only null.
       OutSfcFunctionType out{};
       SfcFunctionNameVector related;
       return sfc_FunctionTypeInterfaceGetV8_2(w.cpu, &out, &related, nullptr, kOwn);
     }},
    {"sfc_FunctionTypeParameterAttributesGetV8_2", RES_INVALID_VALUE,
     [](const W& w) { return sfc_FunctionTypeParameterAttributesGetV8_2(w.cpu, nullptr, kOwn); }},
    {"sfc_StepProgramUpdate tree", RES_INVALID_VALUE,
     [](const W& w) { return sfc_StepProgramUpdate(w.sfc, 1, nullptr, kOwn); }},
    {"sfc_StepProgramUpdateV6_0 tree", RES_INVALID_VALUE,
     [](const W& w) { return sfc_StepProgramUpdateV6_0(w.sfc, 1, nullptr, kOwn); }},
    {"sfc_StepProgramUpdateV8_2 tree", RES_INVALID_VALUE,
     [](const W& w) { return sfc_StepProgramUpdateV8_2(w.sfc, 1, nullptr, kOwn); }},
    {"sfc_SequenceProgramUpdate tree", RES_INVALID_VALUE,
     [](const W& w) { return sfc_SequenceProgramUpdate(w.sfc, 1, nullptr, kOwn); }},
    {"sfc_SequenceProgramUpdateV8_2 tree", RES_INVALID_VALUE,
     [](const W& w) { return sfc_SequenceProgramUpdateV8_2(w.sfc, 1, nullptr, kOwn); }},
    {"sfc_TransitionConditionUpdate tree", RES_INVALID_VALUE,
     [](const W& w) { return sfc_TransitionConditionUpdate(w.sfc, 1, nullptr, kOwn); }},
    {"sfc_TransitionConditionUpdateV6_0 tree", RES_INVALID_VALUE,
     [](const W& w) { return sfc_TransitionConditionUpdateV6_0(w.sfc, 1, nullptr, kOwn); }},
    {"sfc_TransitionConditionUpdateV8_2 tree", RES_INVALID_VALUE,
     [](const W& w) { return sfc_TransitionConditionUpdateV8_2(w.sfc, 1, nullptr, kOwn); }},
    {"sfc_TriggerConditionUpdate tree", RES_INVALID_VALUE,
     [](const W& w) { return sfc_TriggerConditionUpdate(w.sfc, 1, nullptr, kOwn); }},
    {"sfc_TriggerConditionUpdateV8_2 tree", RES_INVALID_VALUE,
     [](const W& w) { return sfc_TriggerConditionUpdateV8_2(w.sfc, 1, nullptr, kOwn); }},
    {"sfc_ActionInsert", RES_INVALID_VALUE,
     [](const W& w) { return sfc_ActionInsert(w.sfc, 1, nullptr, 0, 0, 0, kOwn); }},
    {"sfc_ConditionInsert", RES_INVALID_VALUE, [](const W& w) { return sfc_ConditionInsert(w.sfc, nullptr, kOwn); }},
    {"sfc_BooleanExpressionInsert attributes", RES_INVALID_VALUE,
     [](const W& w) {
       // The insert calls come in pairs of rows. The first nulls the input and offers a place for
       // the new id; the second supplies a zeroed input and nulls that place.
       TvObjectId out = 0;
       return sfc_BooleanExpressionInsert(w.sfc, w.sfc, nullptr, &out, kOwn);
     }},
    {"sfc_BooleanExpressionInsert out", RES_INVALID_VALUE,
     [](const W& w) {
       // The null output has to be refused before anything is inserted, since a new element whose
       // id cannot be returned would still change the store.
       SfcBooleanAttributes attributes{};
       return sfc_BooleanExpressionInsert(w.sfc, w.sfc, &attributes, nullptr, kOwn);
     }},
    {"sfc_AssignmentStatementInsert pair", RES_INVALID_VALUE,
     [](const W& w) {
       TvObjectId out = 0;
       return sfc_AssignmentStatementInsert(w.sfc, w.sfc, nullptr, &out, kOwn);
     }},
    {"sfc_AssignmentStatementInsert out", RES_INVALID_VALUE,
     [](const W& w) {
       // SfcOperandPair is also the input of sfc_ComparisonInsert, so the comparison rows below
       // follow the same pattern.
       SfcOperandPair pair{};
       return sfc_AssignmentStatementInsert(w.sfc, w.sfc, &pair, nullptr, kOwn);
     }},
    {"sfc_ComparisonInsert pair", RES_INVALID_VALUE,
     [](const W& w) {
       TvObjectId out = 0;
       return sfc_ComparisonInsert(w.sfc, w.sfc, nullptr, &out, kOwn);
     }},
    {"sfc_ComparisonInsert out", RES_INVALID_VALUE,
     [](const W& w) {
       SfcOperandPair pair{};
       return sfc_ComparisonInsert(w.sfc, w.sfc, &pair, nullptr, kOwn);
     }},
    {"sfc_BlockTypesWithVarNameGet operand", RES_INVALID_VALUE,
     [](const W& w) {
       // Three rows cover the operand, the record and the type id in turn. MODE_FIRST starts the
       // search anew each time, so no row continues the one before.
       OutBlockTypeWithVar out{};
       TvObjectId type = 0;
       return sfc_BlockTypesWithVarNameGet(MODE_FIRST, w.cpu, nullptr, &out, &type, kOwn);
     }},
    {"sfc_BlockTypesWithVarNameGet out", RES_INVALID_VALUE,
     [](const W& w) {
       BaseOperand operand{};
       TvObjectId type = 0;
       return sfc_BlockTypesWithVarNameGet(MODE_FIRST, w.cpu, &operand, nullptr, &type, kOwn);
     }},
    {"sfc_BlockTypesWithVarNameGet type", RES_INVALID_VALUE,
     [](const W& w) {
       BaseOperand operand{};
       OutBlockTypeWithVar out{};
       return sfc_BlockTypesWithVarNameGet(MODE_FIRST, w.cpu, &operand, &out, nullptr, kOwn);
     }},
    {"sfc_LEleDelete", RES_INVALID_VALUE, [](const W& w) { return sfc_LEleDelete(w.sfc, w.sfc, nullptr, 1, kOwn); }},
    {"sfc_PrimExprAttributesGet", RES_INVALID_VALUE,
     [](const W& w) { return sfc_PrimExprAttributesGet(w.sfc, nullptr, kOwn); }},
    {"sfc_PrimExprAttributesGetV6_0", RES_INVALID_VALUE,
     [](const W& w) { return sfc_PrimExprAttributesGetV6_0(w.sfc, nullptr, kOwn); }},
    {"sfc_PrimExprAttributesGetV6_1", RES_INVALID_VALUE,
     [](const W& w) { return sfc_PrimExprAttributesGetV6_1(w.sfc, 0, nullptr, kOwn); }},
    {"sfc_PrimExprAttributesGetV7_1", RES_INVALID_VALUE,
     [](const W& w) { return sfc_PrimExprAttributesGetV7_1(w.sfc, 0, 1, nullptr, kOwn); }},
    {"sfc_ComparisonAttributesSet", RES_INVALID_VALUE,
     [](const W& w) { return sfc_ComparisonAttributesSet(w.sfc, nullptr, kOwn); }},
    {"sfc_ConstantSet", RES_INVALID_VALUE, [](const W& w) { return sfc_ConstantSet(w.sfc, nullptr, kOwn); }},
    {"sfc_VarDefined wanted", RES_INVALID_VALUE,
     [](const W& w) {
       // The output is a real record, so the missing specification is what must be refused.
       OutSfcVarDefined out{};
       return sfc_VarDefined(w.sfc, nullptr, &out, kOwn);
     }},
    {"sfc_VarDefined out", RES_INVALID_VALUE,
     [](const W& w) {
       SfcVarSpec wanted{};
       // Setting subKind to 1 keeps the specification from being entirely zero, so the row does
       // not rest on a blank request.
       wanted.subKind = 1;
       return sfc_VarDefined(w.sfc, &wanted, nullptr, kOwn);
     }},
    {"sfc_VarPathCheck path", RES_INVALID_VALUE,
     [](const W& w) {
       // A null path is tested here; the next row passes the path "5" and nulls the output
       // instead.
       OutSfcVarPath out{};
       return sfc_VarPathCheck(w.sfc, nullptr, 0, 0, &out, kOwn);
     }},
    {"sfc_VarPathCheck out", RES_INVALID_VALUE,
     [](const W& w) { return sfc_VarPathCheck(w.sfc, "5", 0, 0, nullptr, kOwn); }},
    {"sfc_SubRoutineNameCheckV8_2", RES_INVALID_VALUE,
     [](const W& w) { return sfc_SubRoutineNameCheckV8_2(w.sfc, nullptr, kOwn); }},
    {"sfc_ActionBlockOfCommandGet step", RES_INVALID_VALUE,
     [](const W& w) {
       // The buffer is 80 bytes and zeroed. It gives the call a real destination, so that only the
       // step pointer is null; the status reader further down uses the same size.
       std::uint8_t buffer[80] = {};
       return sfc_ActionBlockOfCommandGet(w.sfc, nullptr, buffer, kOwn);
     }},
    {"sfc_ActionBlockOfCommandGet buffer", RES_INVALID_VALUE,
     [](const W& w) {
       TvObjectId step = 0;
       return sfc_ActionBlockOfCommandGet(w.sfc, &step, nullptr, kOwn);
     }},
    {"sfc_TransitionConditionOfStatusGet transition", RES_INVALID_VALUE,
     [](const W& w) {
       std::uint8_t buffer[80] = {};
       return sfc_TransitionConditionOfStatusGet(w.sfc, nullptr, buffer, kOwn);
     }},
    {"sfc_TransitionConditionOfStatusGet buffer", RES_INVALID_VALUE,
     [](const W& w) {
       TvObjectId transition = 0;
       return sfc_TransitionConditionOfStatusGet(w.sfc, &transition, nullptr, kOwn);
     }},
    {"sfc_TechnologicalBlockGet", RES_INVALID_VALUE,
     [](const W& w) { return sfc_TechnologicalBlockGet(w.sfc, nullptr, kOwn); }},
    {"sfc_VarTypesForCommandOrStatusGet type", RES_INVALID_VALUE,
     [](const W& w) {
       // The type and iec outputs are tested one at a time, and both rows start from w.sfcType,
       // not from the SFC w.sfc.
       std::int32_t iec = 0;
       return sfc_VarTypesForCommandOrStatusGet(MODE_FIRST, w.sfcType, nullptr, &iec, kOwn);
     }},
    {"sfc_VarTypesForCommandOrStatusGet iec", RES_INVALID_VALUE,
     [](const W& w) {
       TvObjectId type = 0;
       return sfc_VarTypesForCommandOrStatusGet(MODE_FIRST, w.sfcType, &type, nullptr, kOwn);
     }},
};

// All rows run under this one test, and the object ids they use come from the world, so a row that
// changed the store could affect the ones after it.
TEST(NullPointers, SfcLogicFamily) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace sfc_logic_null_test
