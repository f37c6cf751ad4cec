// Block properties: the field-device id of a block, the control strategy of an
// enumeration type and the symbol style of block types and charts.
#include <cstring>
#include <string>

#include <talvex/gl_blocks.h>
#include <talvex/gl_declarations.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/paras.h"
#include "support/projects.h"

namespace block_properties_test {
namespace {

using tvtest::read;

// Builds on the chart, blocks and parameters of ParaChart and adds two ways to reach states it
// does not offer: a direct write into a record, and an SFC chart.
class BlockProperties : public tvtest::ParaChart {
 protected:
  // Sets one byte of an object's stored record through the store.
  void poke(std::uint64_t id, std::size_t offset, std::uint8_t value) {
    // Goes past the checks of the interface, straight to the stored bytes. The offset counts from
    // the start of the record, so it has to follow any change of the record's layout.
    tvtest::Tx tx;
    void* rec = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), id, &rec)).id, 0u);
    static_cast<std::uint8_t*>(rec)[offset] = value;
    tx.commit();
  }
  std::uint64_t sfcChart() { return tvtest::makeChart(plant.cpu, "S1", 0, 2); }
};

TEST_F(BlockProperties, QovIdKeepsNegativeValuesAndRefusesOtherKinds) {
  for (std::int32_t value : {-5, 0, 123456}) {
    ASSERT_EQ(read(gl_QovIdSet(b1, value, TV_OWN_TRANSACTION)).id, 0u);
    // Starts at 7, which is none of the values written, so a getter that leaves its output alone
    // cannot pass.
    std::int32_t back = 7;
    ASSERT_EQ(read(gl_QovIdGet(b1, &back, TV_OWN_TRANSACTION)).id, 0u);
    EXPECT_EQ(back, value);
  }
  // b2 keeps its own id.
  std::int32_t other = 7;
  ASSERT_EQ(read(gl_QovIdGet(b2, &other, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(other, 0);

  std::string before = quassel_ctl_Dump();
  // A parameter, a chart and the id 0 are all refused in the same way, for writing and for
  // reading. The 0 is spelled as a 64-bit value so that the list has a single element type.
  for (std::uint64_t wrong : {b1In1, chart, std::uint64_t{0}}) {
    EXPECT_EQ(read(gl_QovIdSet(wrong, 9, TV_OWN_TRANSACTION)).id, RES_WRONG_KIND) << wrong;
    std::int32_t out = 77;
    EXPECT_EQ(read(gl_QovIdGet(wrong, &out, TV_OWN_TRANSACTION)).id, RES_WRONG_KIND) << wrong;
    // A refused read must leave the caller's variable as it was.
    EXPECT_EQ(out, 77);
  }
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(BlockProperties, ControlStrategyGoesThroughTheServerUnderOneFunctionId) {
  std::uint64_t pool = 0, second = 0, third = 0, folder = 0, type = 0;
  tvtest::makeProject("PropPool");
  // The steps depend on each other: the declarations are found by the project's name, the folder
  // for enumeration types goes below them, and the type goes into that folder.
  ASSERT_EQ(read(gl_GlobalDeclCreate("PropPool", &pool, &second, &third, TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(read(gl_EnumTypesCreate(pool, &folder, TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(read(gl_EnumTypeCreate(folder, "Mode", &type, TV_OWN_TRANSACTION)).id, 0u);

  std::int32_t flag = 5;
  ASSERT_EQ(read(gl_ControlStrategyGet(type, &flag, TV_OWN_TRANSACTION)).id, 0u);
  // A new type starts with 0. The 5 set before the call shows that the getter really wrote it.
  EXPECT_EQ(flag, 0);
  ASSERT_EQ(read(gl_ControlStrategySet(type, 1, TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(read(gl_ControlStrategyGet(type, &flag, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(flag, 1);

  // Both record one function id.
  auto w = read(gl_ControlStrategySet(folder, 1, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.function, 0x30281);
  w = read(gl_ControlStrategyGet(b1, &flag, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.function, 0x30281);

  // Makes the server call below fail with a chosen id, which has to reach the caller unchanged.
  // The flag must then still be 1, the value before the failed write.
  morrin_ctl_FailCall("srv_ControlStrategySet", 1, 0x20001);
  w = read(gl_ControlStrategySet(type, 0, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0x20001u);
  ASSERT_EQ(read(gl_ControlStrategyGet(type, &flag, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(flag, 1);
}

TEST_F(BlockProperties, SymbolStyleOfAnSfcChartLivesInItsBody) {
  std::uint64_t sfc = sfcChart();
  std::uint64_t sfcBody = 0;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), sfc, &sfcBody)).id, 0u);
  }
  // The x after the zeros shows that a style is kept as 16 raw bytes. Anything that copied it as a
  // string would stop behind "Round" and lose the last byte.
  const char style[16] = {'R', 'o', 'u', 'n', 'd', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'x'};
  ASSERT_EQ(read(gl_BlockSymbolStyleSet(sfc, style, TV_OWN_TRANSACTION)).id, 0u);
  char back[16] = {};
  ASSERT_EQ(read(gl_BlockSymbolStyleGet(sfcBody, back, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(std::memcmp(back, style, 16), 0);
  // Cleared so that the second read cannot pass on bytes left by the first. Chart and body must
  // both give the style that was set through the chart.
  std::memset(back, 0, sizeof back);
  ASSERT_EQ(read(gl_BlockSymbolStyleGet(sfc, back, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(std::memcmp(back, style, 16), 0);
}

TEST_F(BlockProperties, SymbolStyleOfBlockTypesOnlyForSfcTypes) {
  const char style[16] = "Sharp";
  std::string before = quassel_ctl_Dump();
  EXPECT_EQ(read(gl_BlockSymbolStyleSet(pid, style, TV_OWN_TRANSACTION)).id, RES_NOT_SUPPORTED);
  EXPECT_EQ(quassel_ctl_Dump(), before);

  // The same call that was refused above succeeds once this byte of the type's record is 1.
  // Nothing else changes in between.
  poke(pid, 183, 1);
  ASSERT_EQ(read(gl_BlockSymbolStyleSet(pid, style, TV_OWN_TRANSACTION)).id, 0u);
  char back[16] = {};
  ASSERT_EQ(read(gl_BlockSymbolStyleGet(pid, back, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(std::memcmp(back, style, 16), 0);
  // The other type keeps its empty style.
  char other[16] = {1};
  ASSERT_EQ(read(gl_BlockSymbolStyleGet(txt, other, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(std::memcmp(other, std::string(16, '\0').data(), 16), 0);
}

TEST_F(BlockProperties, SymbolStyleOfJixChartsAndWrongKinds) {
  char buffer[16];
  std::memset(buffer, 'q', sizeof buffer);
  // A Jix chart has no style: the reader leaves the buffer alone, the writer refuses.
  ASSERT_EQ(read(gl_BlockSymbolStyleGet(chart, buffer, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(std::string(buffer, 16), std::string(16, 'q'));
  std::string before = quassel_ctl_Dump();
  EXPECT_EQ(read(gl_BlockSymbolStyleSet(chart, "abc", TV_OWN_TRANSACTION)).id, RES_NOT_SUPPORTED);
  // The body of the fixture's chart is among the wrong kinds, although the body of an SFC chart is
  // readable in the test above.
  for (std::uint64_t wrong : {b1, body, b1In1, plant.cpu}) {
    // The 15 letters and the terminator make up the full 16 bytes of a style.
    EXPECT_EQ(read(gl_BlockSymbolStyleSet(wrong, "abcdefghijklmno", TV_OWN_TRANSACTION)).id, RES_WRONG_KIND)
        << wrong;
    EXPECT_EQ(read(gl_BlockSymbolStyleGet(wrong, buffer, TV_OWN_TRANSACTION)).id, RES_WRONG_KIND) << wrong;
  }
  EXPECT_EQ(quassel_ctl_Dump(), before);
  EXPECT_EQ(std::string(buffer, 16), std::string(16, 'q'));
}

TEST_F(BlockProperties, FailedWriteReachesTheCaller) {
  // The store refuses the write below the interface. The id must come through as it is, and the
  // block must keep its old value 0; the 9 set before the read shows that this 0 was really read.
  quassel_ctl_FailCall("tms_ObjectWrite", 1, 0x20007);
  auto w = read(gl_QovIdSet(b1, 4, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0x20007u);
  std::int32_t back = 9;
  ASSERT_EQ(read(gl_QovIdGet(b1, &back, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(back, 0);
}

}  // namespace
}  // namespace block_properties_test
