// Support of the driver-generation tool: driver attributes of runtime groups,
// the groups that carry them and the mark of blocks made by the tool.
#include <cstring>
#include <string>
#include <vector>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/tasks.h"

namespace driver_tool_test {
namespace {

using tvtest::read;
// Passed as the transaction argument, it makes a call run in a transaction of its own, so these
// tests hold no handle to commit.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;
// The getter's answer for a run group that carries no attributes, which is a different case from
// an object that is no run group.
constexpr std::uint32_t kNoDriverAttributes = 0x102A8;

// Gives each test three run groups under one task and one block. g2 stays without attributes in
// the search test, so a walk that returned plain groups would show it between g1 and g3. The
// block, its type and the CPU double as ids of the wrong kind.
class DriverTool : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    plant = tvtest::makePlant(CF_Y5);
    std::uint64_t cycle = tvtest::taskOfCpu(plant.cpu, "CYCLE");
    g1 = tvtest::makeRunGroup(cycle, "G1");
    g2 = tvtest::makeRunGroup(cycle, "G2");
    g3 = tvtest::makeRunGroup(cycle, "G3");
    type = tvtest::makeBlockType(plant.cpu, "TT", {{"IN"}}, {{"OUT"}});
    block = tvtest::makeBlock(tvtest::makeChart(plant.cpu, "C1"), type, "B1");
  }
  // Collects the groups by one MODE_FIRST call and then MODE_NEXT calls. The bound of ten ends the
  // loop should the end never be reported, and the preset 77 shows that the closing call really
  // writes 0. The last group comes with plain RES_OK; the end takes one more call.
  std::vector<std::uint64_t> carriers(std::uint64_t cpu) {
    std::vector<std::uint64_t> out;
    for (int mode = MODE_FIRST, n = 0; n < 10; mode = MODE_NEXT, ++n) {
      TvObjectId g = 77;
      std::uint32_t code = read(gl_ProcGroupsWithDriverAttributesGet(mode, cpu, &g, kOwn)).id;
      if (code != RES_OK) {
        EXPECT_EQ(code, RES_NO_ITEM);
        EXPECT_EQ(g, 0u);
        break;
      }
      out.push_back(g);
    }
    return out;
  }
  tvtest::Plant plant;
  std::uint64_t g1 = 0, g2 = 0, g3 = 0, type = 0, block = 0;
};

TEST_F(DriverTool, DriverAttributesComeBackByteForByteUntilDeleted) {
  DriverAttributes in;
  // Gives fourteen different values, 0xF0 to 0xFD, so a shifted or swapped byte cannot compare
  // equal.
  for (int i = 0; i < 14; ++i) in.bytes[i] = static_cast<std::uint8_t>(0xF0 + i);
  ASSERT_EQ(read(gl_ProcGroupDriverAttributesSet(g2, &in, kOwn)).id, RES_OK);
  // Both entry points must return the same record; a freshly zeroed one each turn keeps the first
  // answer from passing as the second.
  for (auto get : {gl_ProcGroupDriverAttributesGet, gld_ProcGroupDriverAttributesGet}) {
    DriverAttributes out{};
    ASSERT_EQ(read(get(g2, &out, kOwn)).id, RES_OK);
    EXPECT_EQ(std::memcmp(out.bytes, in.bytes, 14), 0);
  }
  ASSERT_EQ(read(gl_ProcGroupDriverAttributesDelete(g2, kOwn)).id, RES_OK);
  DriverAttributes kept;
  std::memset(kept.bytes, 0x33, 14);
  EXPECT_EQ(read(gl_ProcGroupDriverAttributesGet(g2, &kept, kOwn)).id, kNoDriverAttributes);
  for (std::uint8_t b : kept.bytes) EXPECT_EQ(b, 0x33) << "the caller's record is untouched";
  EXPECT_EQ(quassel_ctl_OpenTransactions(), 0u);

  // The dumps taken around the three refused calls must match, so a refusal may not leave even a
  // partial change.
  std::string before = quassel_ctl_Dump();
  EXPECT_EQ(read(gl_ProcGroupDriverAttributesSet(block, &in, kOwn)).id, RES_NOT_PROC_GROUP);
  EXPECT_EQ(read(gl_ProcGroupDriverAttributesDelete(plant.cpu, kOwn)).id, RES_NOT_PROC_GROUP);
  EXPECT_EQ(read(gl_ProcGroupDriverAttributesGet(block, &kept, kOwn)).id, RES_NOT_PROC_GROUP);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(DriverTool, TheGroupsCarryingAttributesAreFoundOnePerCall) {
  EXPECT_TRUE(carriers(plant.cpu).empty());
  DriverAttributes in{};
  in.bytes[0] = 1;
  ASSERT_EQ(read(gl_ProcGroupDriverAttributesSet(g1, &in, kOwn)).id, RES_OK);
  ASSERT_EQ(read(gl_ProcGroupDriverAttributesSet(g3, &in, kOwn)).id, RES_OK);
  std::vector<std::uint64_t> found = carriers(plant.cpu);
  EXPECT_EQ(found, (std::vector<std::uint64_t>{g1, g3}));
  TvObjectId g = 0;
  // The order matters: the refused MODE_FIRST comes directly before MODE_NEXT, which is then
  // refused although its CPU is valid.
  EXPECT_EQ(read(gl_ProcGroupsWithDriverAttributesGet(MODE_FIRST, g1, &g, kOwn)).id, RES_NOT_CPU);
  EXPECT_EQ(read(gl_ProcGroupsWithDriverAttributesGet(MODE_NEXT, plant.cpu, &g, kOwn)).id, RES_INVALID_VALUE)
      << "a refused start leaves nothing to continue";
}

TEST_F(DriverTool, TheDriverMarkOfABlockKeepsItsLowByte) {
  std::int32_t value = 9;
  ASSERT_EQ(read(gl_BlockIsDriverCreatedGet(block, &value, kOwn)).id, RES_OK);
  EXPECT_EQ(value, 0);
  // 0x1A5 is 0x100 + 0xA5; the bit above the low byte is dropped and 0xA5 is read back.
  ASSERT_EQ(read(gl_BlockIsDriverCreatedSet(block, 0x1A5, kOwn)).id, RES_OK);
  ASSERT_EQ(read(gl_BlockIsDriverCreatedGet(block, &value, kOwn)).id, RES_OK);
  EXPECT_EQ(value, 0xA5);
  // Set to 9 again so that the 0 below proves a refused read clears its output, unlike the
  // attributes getter, which leaves the record alone.
  value = 9;
  EXPECT_EQ(read(gl_BlockIsDriverCreatedGet(g1, &value, kOwn)).id, RES_NOT_BLOCK);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(read(gl_BlockIsDriverCreatedSet(type, 1, kOwn)).id, RES_NOT_BLOCK);
}

}  // namespace
}  // namespace driver_tool_test
