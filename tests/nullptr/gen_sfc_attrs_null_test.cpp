// SFC facts of a program: the single-record readers and the readers of
// subroutine calls and pools refuse a null output without crashing and
// without changing the store.
#include <gtest/gtest.h>

#include <talvex/gen_sfc_attrs.h>
#include <talvex/talvex.h>

#include "support/null_table.h"

namespace gen_sfc_attrs_null_test {
namespace {

using W = tvtest::NullWorld;
// Passed last by every row of both tables. Neither table uses a mode argument, since these calls
// are made once for a handle and not stepped through a list.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// All rows hand over w.block as the handle, so the rows differ only in the call and the null. The
// abort and exchange readers return two things, a found flag and a record, and have a row for
// each: the found row passes a real record and a null flag, the info row a real flag, set to 0,
// and a null record. A reader that checks only the pointer it writes first would fail one of the
// two rows.
const tvtest::NullRow kSfcAttrRows[] = {
    {"gen_Y5SfcCtrlBlockAttrGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5SfcCtrlBlockAttrGet(w.block, nullptr, kOwn); }},
    {"gen_Y5ProcGroupNameGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ProcGroupNameGet(w.block, nullptr, kOwn); }},
    {"gen_Y5KindOfSfcGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5KindOfSfcGet(w.block, nullptr, kOwn); }},
    {"gen_Y5SfcAbortInfoGet/found", RES_INVALID_VALUE, [](const W& w) { OutY5SfcAbortInfo i; return gen_Y5SfcAbortInfoGet(w.block, nullptr, &i, kOwn); }},
    {"gen_Y5SfcAbortInfoGet/info", RES_INVALID_VALUE, [](const W& w) { std::int32_t f = 0; return gen_Y5SfcAbortInfoGet(w.block, &f, nullptr, kOwn); }},
    {"gen_Y5SequenceExchangeInfoGet/found", RES_INVALID_VALUE, [](const W& w) { OutY5SequenceExchangeInfo i; return gen_Y5SequenceExchangeInfoGet(w.block, nullptr, &i, kOwn); }},
    {"gen_Y5SequenceExchangeInfoGet/info", RES_INVALID_VALUE, [](const W& w) { std::int32_t f = 0; return gen_Y5SequenceExchangeInfoGet(w.block, &f, nullptr, kOwn); }},
    {"gen_Y5SequenceInfoGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5SequenceInfoGet(w.block, nullptr, kOwn); }},
    {"gen_Y5SfcResrcAttrGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5SfcResrcAttrGet(w.block, nullptr, kOwn); }},
    {"gen_Y5SfcResrcAttrGet_V8_0_3", RES_INVALID_VALUE, [](const W& w) { return gen_Y5SfcResrcAttrGet_V8_0_3(w.block, nullptr, kOwn); }},
};

TEST(NullPointers, GeneratorSfcAttributes) { tvtest::expectNullRows(kSfcAttrRows); }

// Each call takes a handle and one output, so one row covers its pointers.
// gen_Y5SfcTypePoolDBInfosGetV8_2 and gen_Y5SfcTypeInstancePoolDBInfosGetV8_2 differ by a single
// word in their names; check both label and lambda when editing, as the label is plain text that
// the compiler does not compare with the call.
const tvtest::NullRow kSfcCallAndPoolRows[] = {
    {"gen_Y5ProcedureGetV8_2", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ProcedureGetV8_2(w.block, nullptr, kOwn); }},
    {"gen_Y5FunctionInvocationsGetV8_2", RES_INVALID_VALUE, [](const W& w) { return gen_Y5FunctionInvocationsGetV8_2(w.block, nullptr, kOwn); }},
    {"gen_Y5FunctionParametersGetV8_2", RES_INVALID_VALUE, [](const W& w) { return gen_Y5FunctionParametersGetV8_2(w.block, nullptr, kOwn); }},
    {"gen_Y5SfcTypePoolDBInfosGetV8_2", RES_INVALID_VALUE, [](const W& w) { return gen_Y5SfcTypePoolDBInfosGetV8_2(w.block, nullptr, kOwn); }},
    {"gen_Y5SfcTypeInstancePoolDBInfosGetV8_2", RES_INVALID_VALUE, [](const W& w) { return gen_Y5SfcTypeInstancePoolDBInfosGetV8_2(w.block, nullptr, kOwn); }},
};

TEST(NullPointers, GeneratorSfcCallsAndPools) { tvtest::expectNullRows(kSfcCallAndPoolRows); }

}  // namespace
}  // namespace gen_sfc_attrs_null_test
