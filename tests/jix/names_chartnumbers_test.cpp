// Names and chart numbers: name checks and generated names, a chart's
// comment, the enumeration flag, the chart-number maximum and the shift of
// the chart numbers of a chart's objects.
#include <cstring>
#include <string>

#include <records/block.h>
#include <records/block_type.h>
#include <records/chart.h>
#include <records/jix_body.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace names_chartnumbers_test {
namespace {

using tvtest::read;

// Each test gets its own plant, a block type with input A and output Q, and a chart named Main.
// The two helpers read stored records directly, so the expectations check the store and not just
// the result codes.
class Names : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    type = tvtest::makeBlockType(plant.cpu, "MUL", {{"A"}}, {{"Q"}});
    chart = tvtest::makeChart(plant.cpu, "Main");
  }
  // Opens a read transaction of its own for each call and takes the number from the block's
  // record. The shift test depends on this read also seeing what a still open write transaction
  // has changed.
  std::uint16_t numberOf(std::uint64_t block) {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    tms_ObjectRead(tx.h(), block, &r);
    return talvex::rec::block::chartNumber.get(r);
  }
  // The maximum is kept twice, in the chart's record and in the record of its body. This returns
  // the first and hands back the second, so that a test can require both to agree.
  std::uint16_t maxima(std::uint16_t* bodyMax) {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    tms_ObjectRead(tx.h(), chart, &r);
    // The chart's value has to be copied out here, because r is pointed at the body's record
    // further down.
    std::uint16_t m = talvex::rec::chart::chartNumberMax.get(r);
    std::uint64_t body = 0;
    srv_ReplicationIdGet(tx.h(), chart, &body);
    tms_ObjectRead(tx.h(), body, &r);
    *bodyMax = talvex::rec::jix_body::chartNumberMax.get(r);
    return m;
  }
  tvtest::Plant plant;
  std::uint64_t type = 0, chart = 0;
};

TEST_F(Names, ChartNumberShiftPastTheLimitsIsRefusedAndMovesNothing) {
  std::uint64_t low = tvtest::makeBlock(chart, type, "L", 1);
  // With the blocks at 1 and 4 there is a free number on either side of the boundary used below,
  // so a shift from 2 on separates them.
  std::uint64_t high = tvtest::makeBlock(chart, type, "H", 4);  // the maximum becomes 4
  struct Case {
    std::uint16_t from;
    std::int32_t delta;
    std::uint16_t location;
  } refused[] = {{2, 1, 7}, {1, -2, 7}, {0, -1, 7}};
  // The case 2, +1 would take the upper block from 4 to 5, past the maximum of 4. In the other two
  // the sum of from and delta is -1. The last is refused although the lower block would land on 0,
  // a number accepted further down, so the start value counts and not just the objects.
  for (const Case& c : refused) {
    TvResult r = jix_BlocksChartNumberChange(chart, c.from, c.delta, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, RES_OUT_OF_RANGE) << c.from << " " << c.delta;
    EXPECT_EQ(read(r).location, c.location);
    // Both numbers are read again after every refusal, since a shift that stopped halfway would
    // leave one block moved.
    EXPECT_EQ(numberOf(low), 1);
    EXPECT_EQ(numberOf(high), 4);
  }
  // A lowering shift from 2 on moves only the objects at or above 2.
  ASSERT_EQ(jix_BlocksChartNumberChange(chart, 2, -2, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(numberOf(low), 1);
  EXPECT_EQ(numberOf(high), 2);
  // Now 1 becomes 3 and 2 becomes 4. Reaching the maximum exactly is allowed, and it is still 4
  // although the highest number in use had dropped to 2.
  ASSERT_EQ(jix_BlocksChartNumberChange(chart, 0, 2, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(numberOf(low), 3);
  EXPECT_EQ(numberOf(high), 4);

  // Within a caller's transaction an abort undoes the shift.
  tvtest::Tx tx;
  ASSERT_EQ(jix_BlocksChartNumberChange(chart, 3, -3, tx.h()), 0u);
  // The transaction is still open here: 3 - 3 gives 0, the lowest number, and it is visible before
  // any commit.
  EXPECT_EQ(numberOf(low), 0);
  tx.abort();
  EXPECT_EQ(numberOf(low), 3);

  // A block in place of the chart and a chart created with 2 as its last argument give the same
  // code. For the second one the location is checked too.
  TvResult r = jix_BlocksChartNumberChange(low, 0, 1, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_CHART);
  std::uint64_t sfc = tvtest::makeChart(plant.cpu, "Seq", 0, 2);
  r = jix_BlocksChartNumberChange(sfc, 0, 1, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_CHART);
  EXPECT_EQ(read(r).location, 3);
}

TEST_F(Names, ChartNumberMaximumStaysWithinUseAndTheTable) {
  // The block at 5 sets the lower bound: a maximum of 4 would fall below a number in use, while 5
  // is accepted. At the other end 25 is accepted and 26 is refused, with a location of its own.
  tvtest::makeBlock(chart, type, "B", 5);
  std::uint16_t bodyMax = 0;
  struct Case {
    std::uint16_t maximum;
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {{4, RES_OUT_OF_RANGE, 7}, {26, RES_OUT_OF_RANGE, 8}, {5, RES_OK, 0}, {25, RES_OK, 0}};
  // The refused cases come first, so the expectation has to start from the maximum already stored
  // and moves on with each accepted case.
  std::uint16_t expected = maxima(&bodyMax);
  for (const Case& c : cases) {
    TvResult r = jix_ChartNumberMaxSet(chart, c.maximum, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, c.id) << c.maximum;
    // Relies on RES_OK being zero: a non-zero code means the case is refused and the expected
    // maximum stays as it was.
    if (c.id) {
      EXPECT_EQ(read(r).location, c.location);
    } else {
      expected = c.maximum;
    }
    EXPECT_EQ(maxima(&bodyMax), expected);
    EXPECT_EQ(bodyMax, expected);
  }
  // With the maximum at the table's end a shift may not pass it either.
  TvResult r = jix_BlocksChartNumberChange(chart, 0, 21, TV_OWN_TRANSACTION);
  // The highest number in use is 5, so 21 would give 26, while 20 gives exactly 25 and is
  // accepted.
  EXPECT_EQ(read(r).id, RES_OUT_OF_RANGE);
  EXPECT_EQ(jix_BlocksChartNumberChange(chart, 0, 20, TV_OWN_TRANSACTION), 0u);
}

TEST_F(Names, ObjectCheckKeepsFreeNamesAndReplacesTakenOnes) {
  tvtest::makeBlock(chart, type, "MUL1");
  JixObjectNameRecord rec{};
  rec.objectKind = 1;
  std::strcpy(rec.name, "Free");
  ASSERT_EQ(jix_JixObjectCheck(chart, &rec, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(rec.name, "Free");
  // A taken name is no error. The call returns 0 and writes the replacement into the caller's
  // record, so a caller has to read the name back.
  std::strcpy(rec.name, "MUL1");
  ASSERT_EQ(jix_JixObjectCheck(chart, &rec, TV_OWN_TRANSACTION), 0u);
  EXPECT_STRNE(rec.name, "MUL1");
  EXPECT_EQ(std::string(rec.name).rfind("MUL1", 0), 0u);  // the taken name followed by a number

  // Kind 3 is checked against chart names, so the chart's own name counts as taken even when that
  // chart is the scope.
  rec.objectKind = 3;
  std::strcpy(rec.name, "Main");
  ASSERT_EQ(jix_JixObjectCheck(chart, &rec, TV_OWN_TRANSACTION), 0u);
  EXPECT_STRNE(rec.name, "Main");

  rec.objectKind = 2;
  TvResult r = jix_JixObjectCheck(chart, &rec, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_SUPPORTED);
  EXPECT_EQ(read(r).location, 3);
  // The record still holds the refused kind 2, yet the answer is about the scope: the scope is
  // checked before the kind.
  r = jix_JixObjectCheck(plant.cpu, &rec, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_SCOPE);
  EXPECT_EQ(read(r).location, 2);
  rec.objectKind = 1;
  // The name has 17 characters. It is refused and left as given, whereas jix_ObjectNameGenerate
  // cuts a long template to 16.
  std::strcpy(rec.name, "SeventeenLetters1");
  r = jix_JixObjectCheck(chart, &rec, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
  EXPECT_STREQ(rec.name, "SeventeenLetters1");
}

TEST_F(Names, BlockNamesComeFromTheTypesKind) {
  std::uint64_t function = tvtest::makeBlockType(plant.cpu, "ADD", {{"A"}}, {{"Q"}}, 2);
  std::uint64_t operatorType = tvtest::makeBlockType(plant.cpu, "AND", {{"A"}}, {{"Q"}}, 2);
  {
    tvtest::Tx tx;
    void* p = nullptr;
    tms_ObjectWrite(tx.h(), operatorType, &p);
    // Both types are created with the same arguments. This flag alone turns the generated prefix
    // from FC into BOP.
    talvex::rec::block_type::operatorFlag.set(p, 1);
    tx.commit();
  }
  tvtest::makeBlock(chart, type, "FB1");
  struct Case {
    std::uint64_t type;
    const char* name;
  } cases[] = {{type, "FB2"}, {function, "FC1"}, {operatorType, "BOP1"}};
  for (const Case& c : cases) {
    BlockNameRecord rec;
    // The filler makes sure the reserved bytes are cleared by the call itself. The name is zeroed
    // again because its content serves as the template, and an empty one asks for the prefix of
    // the type's kind.
    std::memset(&rec, 0x33, sizeof rec);
    std::memset(rec.name, 0, sizeof rec.name);
    ASSERT_EQ(jix_BlockNameGenerate(chart, c.type, &rec, TV_OWN_TRANSACTION), 0u);
    // The length is limited to 16 because a name of that length fills the field without a
    // terminator.
    EXPECT_EQ(std::string(rec.name, strnlen(rec.name, 16)), c.name);
    for (std::size_t i = 0; i < 29; ++i) EXPECT_EQ(rec.reserved0[i], 0) << i;
    for (std::uint8_t b : rec.reserved45) EXPECT_EQ(b, 0);
  }
  // A template without room for a number gives no new name (24, committed).
  BlockNameRecord full{};
  std::memcpy(full.name, "ABCDEFGHIJKLMNOP", 16);
  TvResult r = jix_BlockNameGenerate(chart, type, &full, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, 24u);
  EXPECT_EQ(std::string(full.name, 16), "ABCDEFGHIJKLMNOP");
}

TEST_F(Names, ObjectNameGenerationForBlocksAndCharts) {
  char name[32] = {};
  ASSERT_EQ(jix_ObjectNameGenerateV6_0(plant.cpu, 4, 0, name, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(name, "SFC1");
  // The buffer is both input and output, so the name from the first call is removed before the
  // next one.
  std::memset(name, 0, sizeof name);
  ASSERT_EQ(jix_ObjectNameGenerateV6_0(plant.cpu, 3, 0, name, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(name, "JIX1");
  std::strcpy(name, "Main");
  ASSERT_EQ(jix_ObjectNameGenerate(plant.cpu, 3, name, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(name, "Main1");
  // No object is called Keep, so the template comes back unchanged, whereas Main was taken and got
  // a number.
  std::strcpy(name, "Keep");
  ASSERT_EQ(jix_ObjectNameGenerate(plant.cpu, 4, name, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(name, "Keep");
  // A template longer than 16 characters is cut to 16 before it is used.
  std::strcpy(name, "ABCDEFGHIJKLMNOPQRS");
  ASSERT_EQ(jix_ObjectNameGenerate(chart, 3, name, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(name, "ABCDEFGHIJKLMNOP1");
  // With the chart as container a number is added although no object X was created. The cut
  // template above likewise grew to 17 characters.
  std::strcpy(name, "X");
  ASSERT_EQ(jix_ObjectNameGenerate(chart, 1, name, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(name, "X1");
  TvResult r = jix_ObjectNameGenerate(type, 1, name, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_WRONG_CONTAINER);
}

TEST_F(Names, ChartCommentAndEnumerationFlag) {
  ASSERT_EQ(jix_ChartAttrSet(chart, "main loop", TV_OWN_TRANSACTION), 0u);
  char text[257];
  ASSERT_EQ(gl_ObjectCommentGet(chart, text, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(text, "main loop");
  // One character more than the 256 that the text buffer can hold beside its terminator. The
  // refusal must leave the earlier comment in place.
  std::string tooLong(257, 'c');
  TvResult r = jix_ChartAttrSet(chart, tooLong.c_str(), TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
  ASSERT_EQ(gl_ObjectCommentGet(chart, text, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(text, "main loop");

  std::uint16_t maximum = 0;
  std::int32_t enabled = -1;
  // Just the low byte survives: 256 reads back as 0 although it is not zero, and 0x1FF reads back
  // as 255. The flag is set on the CPU and read through the chart.
  for (std::int32_t value : {1, 256, 0x1FF}) {
    ASSERT_EQ(jix_EnumEnableSet(plant.cpu, value, TV_OWN_TRANSACTION), 0u);
    ASSERT_EQ(jix_ChartNumberMaxGet(chart, &maximum, &enabled, TV_OWN_TRANSACTION), 0u);
    EXPECT_EQ(enabled, value & 0xFF);
  }
  r = jix_EnumEnableSet(chart, 1, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_CPU);
}

}  // namespace
}  // namespace names_chartnumbers_test
