// The Q2 generator's exports refuse null pointers (a callback, a record, a
// value in or out) without crashing and without changing the store.
#include <gtest/gtest.h>

#include <talvex/gen_q2.h>
#include <talvex/talvex.h>

#include "support/null_table.h"

namespace {

using W = tvtest::NullWorld;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

const tvtest::NullRow kRunRows[] = {
    {"gen_Q2DoCodeGeneration", RES_INVALID_VALUE, [](const W& w) { return gen_Q2DoCodeGeneration(w.cpu, nullptr, 0, kOwn); }},
    {"gen_Q2ProgGenDateSet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2ProgGenDateSet(w.cpu, nullptr, kOwn); }},
    {"gen_Q2ProgConfigDataSet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2ProgConfigDataSet(w.cpu, nullptr, kOwn); }},
    {"gen_Q2RangeOfNumbersSet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2RangeOfNumbersSet(w.cpu, nullptr, kOwn); }},
    {"gen_Q2RangeOfNumbersGet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2RangeOfNumbersGet(w.cpu, nullptr, kOwn); }},
    {"gen_Q2ProgAttrGet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2ProgAttrGet(w.cpu, nullptr, kOwn); }},
};

TEST(NullPointers, Q2GeneratorRunAndProgramState) { tvtest::expectNullRows(kRunRows); }

const tvtest::NullRow kStructureRows[] = {
    {"gen_Q2BlocksCount", RES_INVALID_VALUE, [](const W& w) { return gen_Q2BlocksCount(w.cpu, 0, nullptr, kOwn); }},
    {"gen_Q2TasksCount", RES_INVALID_VALUE, [](const W& w) { return gen_Q2TasksCount(w.cpu, 0, nullptr, kOwn); }},
    {"gen_Q2GroupsCount", RES_INVALID_VALUE, [](const W& w) { return gen_Q2GroupsCount(w.cpu, 0, nullptr, kOwn); }},
    {"gen_Q2TasksGet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2TasksGet(MODE_FIRST, w.cpu, nullptr, kOwn); }},
    {"gen_Q2TaskAttrGet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2TaskAttrGet(w.task, nullptr, kOwn); }},
    {"gen_Q2TaskElemsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2TaskElemsGet(MODE_FIRST, w.task, nullptr, kOwn); }},
    {"gen_Q2GroupsGet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2GroupsGet(MODE_FIRST, w.cpu, nullptr, kOwn); }},
    {"gen_Q2GroupBlocksGet", RES_INVALID_VALUE, [](const W& w) { return gen_Q2GroupBlocksGet(MODE_FIRST, w.task, nullptr, kOwn); }},
    {"gen_Q2BlockTypesGet/id", RES_INVALID_VALUE, [](const W& w) { OutQ2BlockType o; return gen_Q2BlockTypesGet(MODE_FIRST, w.cpu, nullptr, &o, kOwn); }},
    {"gen_Q2BlockTypesGet/record", RES_INVALID_VALUE, [](const W& w) { TvObjectId id = 0; return gen_Q2BlockTypesGet(MODE_FIRST, w.cpu, &id, nullptr, kOwn); }},
    {"gen_Q2BlockTypeParasGet/position", RES_INVALID_VALUE, [](const W& w) { TvObjectId id = 0; OutQ2BlockTypePara o; return gen_Q2BlockTypeParasGet(MODE_FIRST, w.blockType, nullptr, &id, &o, kOwn); }},
    {"gen_Q2BlockTypeParasGet/id", RES_INVALID_VALUE, [](const W& w) { PcLinkIterator p{}; OutQ2BlockTypePara o; return gen_Q2BlockTypeParasGet(MODE_FIRST, w.blockType, &p, nullptr, &o, kOwn); }},
    {"gen_Q2BlockTypeParasGet/record", RES_INVALID_VALUE, [](const W& w) { PcLinkIterator p{}; TvObjectId id = 0; return gen_Q2BlockTypeParasGet(MODE_FIRST, w.blockType, &p, &id, nullptr, kOwn); }},
};

TEST(NullPointers, Q2GeneratorStructure) { tvtest::expectNullRows(kStructureRows); }

}  // namespace
