// What a generation writes back and reads around loading: the forcing lists,
// the uploads, the first-run resources, the parameter changes and the system
// blocks refuse a null output, list, name or value without crashing and
// without changing the store.
#include <gtest/gtest.h>

#include <talvex/talvex.h>

#include "support/null_table.h"

namespace gen_writeback_null_test {
namespace {

using W = tvtest::NullWorld;
// Used by the three tables below. Their rows mix outputs with input strings, and a null is
// expected to give the same result code for either kind.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Both forms of the call take a count and a list, but the V8_1 form needs its own vector type,
// GenForcedParaVectorV8_1, so its rows cannot share a local type with the plain ones. In the list
// rows the count is real and set to 0; in the count rows the list is an empty vector, which is a
// valid pointer and must not be mistaken for the null under test.
const tvtest::NullRow kForcingRows[] = {
    {"gen_Y5ForcedParasGet/count", RES_INVALID_VALUE, [](const W& w) { GenForcedParaVector v; return gen_Y5ForcedParasGet(w.cpu, nullptr, &v, kOwn); }},
    {"gen_Y5ForcedParasGet/list", RES_INVALID_VALUE, [](const W& w) { std::uint16_t n = 0; return gen_Y5ForcedParasGet(w.cpu, &n, nullptr, kOwn); }},
    {"gen_Y5ForcedParasGet_V8_1/count", RES_INVALID_VALUE, [](const W& w) { GenForcedParaVectorV8_1 v; return gen_Y5ForcedParasGet_V8_1(w.cpu, nullptr, &v, kOwn); }},
    {"gen_Y5ForcedParasGet_V8_1/list", RES_INVALID_VALUE, [](const W& w) { std::uint16_t n = 0; return gen_Y5ForcedParasGet_V8_1(w.cpu, &n, nullptr, kOwn); }},
};

TEST(NullPointers, GeneratorForcing) { tvtest::expectNullRows(kForcingRows); }

// gen_Y5ParaUploadV5_3 mixes an input text with two outputs; the changed and root rows pass "1" as
// the value so that only the output is missing. gen_Y5FirstRunRessourceGet/records passes null for
// both of its pointers and 0 in place of the block, while the changed row passes w.block and a
// real list, so that row is the one that singles out the last pointer.
const tvtest::NullRow kUploadRows[] = {
    {"gen_Y5ParaUpload", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ParaUpload(w.para, nullptr, kOwn); }},
    {"gen_Y5ParaUploadV5_3/value", RES_INVALID_VALUE, [](const W& w) { std::int32_t c = 0; std::uint64_t r = 0; return gen_Y5ParaUploadV5_3(w.para, nullptr, &c, &r, kOwn); }},
    {"gen_Y5ParaUploadV5_3/changed", RES_INVALID_VALUE, [](const W& w) { std::uint64_t r = 0; return gen_Y5ParaUploadV5_3(w.para, "1", nullptr, &r, kOwn); }},
    {"gen_Y5ParaUploadV5_3/root", RES_INVALID_VALUE, [](const W& w) { std::int32_t c = 0; return gen_Y5ParaUploadV5_3(w.para, "1", &c, nullptr, kOwn); }},
    {"gen_Y5FirstRunRessourceGet/records", RES_INVALID_VALUE, [](const W& w) { return gen_Y5FirstRunRessourceGet(w.task, 0, nullptr, nullptr, kOwn); }},
    {"gen_Y5FirstRunRessourceGet/changed", RES_INVALID_VALUE, [](const W& w) { GenResourceVector v; return gen_Y5FirstRunRessourceGet(w.task, w.block, &v, nullptr, kOwn); }},
    {"gen_Y5ParaChangesGet", RES_INVALID_VALUE, [](const W& w) { return gen_Y5ParaChangesGet(w.para, nullptr, kOwn); }},
};

TEST(NullPointers, GeneratorUpload) { tvtest::expectNullRows(kUploadRows); }

// gen_Y5BlockTypeAndInstanceOfCPU_RTCreate takes five strings and two outputs and has seven rows,
// each with one of them null. The created row is the strictest: the strings "CPU_RT", "C", "I",
// "OB1" and "7.0" and the id are all present and only the last pointer is missing. To leave the
// store as it was, the call has to notice this before its first write or undo what it wrote. The
// labels instance and instance id are different arguments, the name going in and the id coming
// out.
const tvtest::NullRow kSystemBlockRows[] = {
    {"gen_Y5BlockTypeAndInstanceOfCPU_RTCheck", RES_INVALID_VALUE, [](const W& w) { return gen_Y5BlockTypeAndInstanceOfCPU_RTCheck(w.cpu, 0, 0, 0, 0, nullptr, kOwn); }},
    {"gen_Y5BlockTypeAndInstanceOfCPU_RTCreate/type", RES_INVALID_VALUE, [](const W& w) { std::uint64_t i = 0; char c = 0; return gen_Y5BlockTypeAndInstanceOfCPU_RTCreate(w.cpu, nullptr, "C", "I", "OB1", "7.0", &i, &c, kOwn); }},
    {"gen_Y5BlockTypeAndInstanceOfCPU_RTCreate/chart", RES_INVALID_VALUE, [](const W& w) { std::uint64_t i = 0; char c = 0; return gen_Y5BlockTypeAndInstanceOfCPU_RTCreate(w.cpu, "CPU_RT", nullptr, "I", "OB1", "7.0", &i, &c, kOwn); }},
    {"gen_Y5BlockTypeAndInstanceOfCPU_RTCreate/instance", RES_INVALID_VALUE, [](const W& w) { std::uint64_t i = 0; char c = 0; return gen_Y5BlockTypeAndInstanceOfCPU_RTCreate(w.cpu, "CPU_RT", "C", nullptr, "OB1", "7.0", &i, &c, kOwn); }},
    {"gen_Y5BlockTypeAndInstanceOfCPU_RTCreate/task", RES_INVALID_VALUE, [](const W& w) { std::uint64_t i = 0; char c = 0; return gen_Y5BlockTypeAndInstanceOfCPU_RTCreate(w.cpu, "CPU_RT", "C", "I", nullptr, "7.0", &i, &c, kOwn); }},
    {"gen_Y5BlockTypeAndInstanceOfCPU_RTCreate/library", RES_INVALID_VALUE, [](const W& w) { std::uint64_t i = 0; char c = 0; return gen_Y5BlockTypeAndInstanceOfCPU_RTCreate(w.cpu, "CPU_RT", "C", "I", "OB1", nullptr, &i, &c, kOwn); }},
    {"gen_Y5BlockTypeAndInstanceOfCPU_RTCreate/instance id", RES_INVALID_VALUE, [](const W& w) { char c = 0; return gen_Y5BlockTypeAndInstanceOfCPU_RTCreate(w.cpu, "CPU_RT", "C", "I", "OB1", "7.0", nullptr, &c, kOwn); }},
    {"gen_Y5BlockTypeAndInstanceOfCPU_RTCreate/created", RES_INVALID_VALUE, [](const W& w) { std::uint64_t i = 0; return gen_Y5BlockTypeAndInstanceOfCPU_RTCreate(w.cpu, "CPU_RT", "C", "I", "OB1", "7.0", &i, nullptr, kOwn); }},
    {"gen_Y5InstanceOfCPU_RTRunSeqUpdate", RES_INVALID_VALUE, [](const W& w) { return gen_Y5InstanceOfCPU_RTRunSeqUpdate(w.cpu, w.block, nullptr, kOwn); }},
    {"gen_Y5CPU_RTToOB_BEGINConnect/count", RES_INVALID_VALUE, [](const W& w) { GenIdVector v; return gen_Y5CPU_RTToOB_BEGINConnect(w.cpu, nullptr, &v, kOwn); }},
    {"gen_Y5CPU_RTToOB_BEGINConnect/charts", RES_INVALID_VALUE, [](const W& w) { std::int16_t n = 0; return gen_Y5CPU_RTToOB_BEGINConnect(w.cpu, &n, nullptr, kOwn); }},
    {"gen_Y5BlockTypeAndInstanceOfPA_CPUManage", RES_INVALID_VALUE, [](const W& w) { return gen_Y5BlockTypeAndInstanceOfPA_CPUManage(w.cpu, 1, nullptr, kOwn); }},
};

// Placed after its table because the array must be declared before the test body can name it; the
// same order holds for the other tables.
TEST(NullPointers, GeneratorSystemBlocks) { tvtest::expectNullRows(kSystemBlockRows); }

}  // namespace
}  // namespace gen_writeback_null_test
