// The generator's SFC readers (containers, sequences, steps, transitions and
// their neighbours, actions, expressions, statements and comparisons) refuse each null pointer they take (a record,
// an out value) without crashing and without changing the store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>

#include "support/null_table.h"

namespace gen_sfc_null_test {
namespace {

using W = tvtest::NullWorld;
// Common to the three tables below, which go from the containers through the sequence elements to
// the logic. The lambdas read it directly and capture nothing.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// gen_Y5SfcInterpreterCheck has three outputs of one type and no mode. Its rows declare just a and
// b and let them fill whichever two slots are left: (null, a, b), (a, null, b), (a, b, null). The
// letters therefore do not stand for fixed outputs, and the label alone names the missing one. The
// listing calls above it have one pointer each and differ in parent: w.cpu for types and charts,
// w.sfcType for the instances of a type.
const tvtest::NullRow kSfcContainerRows[] = {
    {"gen_Y5SfcTypesGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5SfcTypesGet(MODE_FIRST, w.cpu, nullptr, kOwn); }},
    {"gen_Y5SfcTypeInstancesGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5SfcTypeInstancesGet(MODE_FIRST, w.sfcType, nullptr, kOwn); }},
    {"gen_Y5SfcsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5SfcsGet(MODE_FIRST, w.cpu, 0, nullptr, kOwn); }},
    {"gen_Y5SfcInterpreterCheck/alarm", RES_INVALID_VALUE, [](const W& w) { std::int32_t a, b; return gen_Y5SfcInterpreterCheck(w.sfc, nullptr, &a, &b, kOwn); }},
    {"gen_Y5SfcInterpreterCheck/first", RES_INVALID_VALUE, [](const W& w) { std::int32_t a, b; return gen_Y5SfcInterpreterCheck(w.sfc, &a, nullptr, &b, kOwn); }},
    {"gen_Y5SfcInterpreterCheck/second", RES_INVALID_VALUE, [](const W& w) { std::int32_t a, b; return gen_Y5SfcInterpreterCheck(w.sfc, &a, &b, nullptr, kOwn); }},
};

TEST(NullPointers, GeneratorSfcContainers) { tvtest::expectNullRows(kSfcContainerRows); }

// Each call has a single output, so one row is enough for it. The first row takes w.block as its
// parent, the remaining ones w.sfc, including the predecessor and successor readers of steps and
// transitions, which are given the chart and not a single step or transition.
const tvtest::NullRow kSequenceRows[] = {
    {"gen_Y5SequencerDbsOfSfcTypeInstanceGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5SequencerDbsOfSfcTypeInstanceGet(MODE_FIRST, w.block, nullptr, kOwn); }},
    {"gen_Y5SequencesGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5SequencesGet(MODE_FIRST, w.sfc, nullptr, kOwn); }},
    {"gen_Y5SequenceTriggersGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5SequenceTriggersGet(MODE_FIRST, w.sfc, nullptr, kOwn); }},
    {"gen_Y5StepsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5StepsGet(MODE_FIRST, w.sfc, nullptr, kOwn); }},
    {"gen_Y5TransitionsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5TransitionsGet(MODE_FIRST, w.sfc, nullptr, kOwn); }},
    {"gen_Y5StepPredsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5StepPredsGet(MODE_FIRST, w.sfc, nullptr, kOwn); }},
    {"gen_Y5StepSuccsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5StepSuccsGet(MODE_FIRST, w.sfc, nullptr, kOwn); }},
    {"gen_Y5TransitionPredsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5TransitionPredsGet(MODE_FIRST, w.sfc, nullptr, kOwn); }},
    {"gen_Y5TransitionSuccsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5TransitionSuccsGet(MODE_FIRST, w.sfc, nullptr, kOwn); }},
};

// The rows are nearly alike, so a failure is easiest to trace by the label, which repeats the name
// of the call in full.
TEST(NullPointers, GeneratorSfcSequences) { tvtest::expectNullRows(kSequenceRows); }

// gen_Y5ExpressionsGet is the only call here with a second pointer, a 64-bit cursor beside the
// record, and so has two rows; the record row passes a cursor that starts at 0. The assignment and
// comparison readers exist in three forms each, plain, V7_1 and V8_2. These are separate exports,
// so a null check in one form proves nothing about the others and each has its own row.
const tvtest::NullRow kLogicRows[] = {
    {"gen_Y5ActionsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ActionsGet(MODE_FIRST, w.sfc, nullptr, kOwn); }},
    {"gen_Y5ExpressionsGet/record", RES_INVALID_VALUE, [](const W& w) { std::uint64_t k = 0; return gen_Y5ExpressionsGet(MODE_FIRST, w.sfc, nullptr, &k, kOwn); }},
    {"gen_Y5ExpressionsGet/cursor", RES_INVALID_VALUE, [](const W& w) { OutY5Expression e; return gen_Y5ExpressionsGet(MODE_FIRST, w.sfc, &e, nullptr, kOwn); }},
    {"gen_Y5AssignmentStatementsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5AssignmentStatementsGet(MODE_FIRST, w.sfc, nullptr, kOwn); }},
    {"gen_Y5AssignmentStatementsGetV7_1", RES_INVALID_VALUE, [](const W& w) { return gen_Y5AssignmentStatementsGetV7_1(MODE_FIRST, w.sfc, nullptr, kOwn); }},
    {"gen_Y5AssignmentStatementsGetV8_2", RES_INVALID_VALUE, [](const W& w) { return gen_Y5AssignmentStatementsGetV8_2(MODE_FIRST, w.sfc, nullptr, kOwn); }},
    {"gen_Y5ComparisonsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ComparisonsGet(MODE_FIRST, w.sfc, nullptr, kOwn); }},
    {"gen_Y5ComparisonsGetV7_1", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ComparisonsGetV7_1(MODE_FIRST, w.sfc, nullptr, kOwn); }},
    {"gen_Y5ComparisonsGetV8_2", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ComparisonsGetV8_2(MODE_FIRST, w.sfc, nullptr, kOwn); }},
};

TEST(NullPointers, GeneratorSfcLogic) { tvtest::expectNullRows(kLogicRows); }

}  // namespace
}  // namespace gen_sfc_null_test
