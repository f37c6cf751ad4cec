// The block a Jix chart becomes, Y5 family: destination-block properties
// read and written, the Q2 properties replaced, the reference information of
// a block type and the product family check.
#include <cstring>
#include <string>

#include <talvex/gen_q2dest.h>
#include <talvex/gl_y5upkeep.h>

#include "support/fixture.h"
#include "support/y5.h"

namespace dest_block_props_test {
namespace {

using tvtest::read;

// Checks that a chart's Y5 destination-block properties read back as written, that the Y5 and Q2
// writers displace each other's object, and that failed or aborted writes leave nothing behind.
// SetUp gives each test a new chart without properties. The tests write through the library calls
// and then look either through a reader or, with propsKind(), straight into the stored records,
// which tells defaults supplied by the reader from a stored object. The last test covers the block
// type reference and gl_CheckForOstra.
class DestBlockProps : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    chart = tvtest::makeChart(y5.plant.cpu, tvtest::uniqueName("C").c_str());
  }
  // Each flag is the opposite of the default the first test expects (1, 0, 1, 0 for A to D), so a
  // read that fell back to defaults cannot pass for a read of these values.
  static OutY5DestBlockProps sample() {
    OutY5DestBlockProps p{};
    p.flagA = 0;
    p.flagB = 1;
    p.flagC = 0;
    p.value16 = 0xBEEF;
    // memcpy here and memset for text51 write no terminator; whatever follows the characters is
    // zero from the initialisation of p.
    std::memcpy(p.text8, "ABCDEFGH", 8);  // all 8 characters
    std::strcpy(p.text24, "twenty-four");
    std::strcpy(p.text40, "forty");
    std::memset(p.text51, 'x', 51);
    p.flagD = 1;
    return p;
  }
  // The kind of the properties object of the chart's type object (0: none).
  std::uint16_t propsKind() {
    tvtest::Tx tx(TM_READ);
    std::uint64_t body = 0;
    EXPECT_EQ(read(srv_ReplicationIdGet(tx.h(), chart, &body)).id, 0u);
    std::vector<std::uint8_t> b = tvtest::recordBytes(body);
    std::uint64_t type = 0, props = 0;
    // Follows ids through raw records: the chart's body holds the type object's id at offset 240,
    // and that record holds the properties' id at offset 39. memcpy is used because 39 is not
    // aligned for a 64-bit read. An id of 0 on the way gives kind 0.
    std::memcpy(&type, b.data() + 240, 8);
    if (!type) return 0;
    std::vector<std::uint8_t> r = tvtest::recordBytes(type);
    std::memcpy(&props, r.data() + 39, 8);
    std::uint16_t kind = 0;
    if (props) tms_ObjectTypeGet(props, &kind);
    return kind;
  }

  tvtest::Y5Plant y5;
  std::uint64_t chart = 0;
};

TEST_F(DestBlockProps, AChartNeverSetReadsTheDefaults) {
  OutY5DestBlockProps p;
  std::memset(&p, 0x7F, sizeof p);
  auto w = read(gl_Y5DestBlockPropertiesGet(chart, &p, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(p.flagA, 1);
  EXPECT_EQ(p.flagB, 0);
  EXPECT_EQ(p.flagC, 1);
  EXPECT_EQ(p.flagD, 0);
  EXPECT_EQ(p.value16, 0);
  EXPECT_STREQ(p.text8, "");
  EXPECT_STREQ(p.text51, "");
  EXPECT_EQ(propsKind(), 0) << "the reader creates nothing";
}

TEST_F(DestBlockProps, WrittenValuesReadBackWithFullWidthTexts) {
  const OutY5DestBlockProps in = sample();
  auto w = read(gl_Y5DestBlockPropertiesSet(chart, &in, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(propsKind(), OK_Y5_DEST_BLOCK_PROPS);
  OutY5DestBlockProps out;
  std::memset(&out, 0x7F, sizeof out);
  ASSERT_EQ(read(gl_Y5DestBlockPropertiesGet(chart, &out, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(out.flagA, 0);
  EXPECT_EQ(out.flagB, 1);
  EXPECT_EQ(out.flagC, 0);
  EXPECT_EQ(out.flagD, 1);
  EXPECT_EQ(out.value16, 0xBEEF);
  EXPECT_STREQ(out.text8, "ABCDEFGH");
  EXPECT_STREQ(out.text24, "twenty-four");
  EXPECT_STREQ(out.text40, "forty");
  EXPECT_EQ(std::string(out.text51), std::string(51, 'x'));

  // A second write keeps the one object and shortens a text cleanly.
  OutY5DestBlockProps again = in;
  // strcpy leaves the tail of the old text behind the new terminator, "nty-four" after "ab"; it
  // must not come back on reading.
  std::strcpy(again.text24, "ab");
  ASSERT_EQ(read(gl_Y5DestBlockPropertiesSet(chart, &again, TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(read(gl_Y5DestBlockPropertiesGet(chart, &out, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_STREQ(out.text24, "ab");
}

TEST_F(DestBlockProps, EachFamilysWriterReplacesTheOthersObject) {
  Q2DestBlockProps q2{};
  std::strcpy(q2.text1, "q2");
  ASSERT_EQ(read(gen_Q2DestBlockPropertiesSet(chart, &q2, TV_OWN_TRANSACTION)).id, 0u);
  OutY5DestBlockProps y{};
  auto w = read(gl_Y5DestBlockPropertiesGet(chart, &y, TV_OWN_TRANSACTION));
  // An object of the other family is an error for the reader, which answers with the defaults only
  // where no object exists.
  EXPECT_EQ(w.id, RES_NOT_DEST_BLOCK_PROPS);
  EXPECT_EQ(w.location, 7);

  const OutY5DestBlockProps in = sample();
  ASSERT_EQ(read(gl_Y5DestBlockPropertiesSet(chart, &in, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(propsKind(), OK_Y5_DEST_BLOCK_PROPS);
  Q2DestBlockProps back{};
  w = read(gen_Q2DestBlockPropertiesGet(chart, &back, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_DEST_BLOCK_PROPS);
  EXPECT_EQ(w.location, 7);
}

TEST_F(DestBlockProps, RunInTheirOwnTransactionInsideTheCallersAndRefuseOtherCharts) {
  const OutY5DestBlockProps in = sample();
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(gl_Y5DestBlockPropertiesSet(chart, &in, tx.h())).id, 0u);
    OutY5DestBlockProps out{};
    ASSERT_EQ(read(gl_Y5DestBlockPropertiesGet(chart, &out, tx.h())).id, 0u);
    EXPECT_EQ(out.value16, 0xBEEF);
    tx.abort();
  }
  EXPECT_EQ(propsKind(), 0) << "nothing made is left after the caller's abort";

  // A failure in the middle leaves the caller's transaction as it was.
  {
    tvtest::Tx tx;
    // Taken inside the caller's open transaction, so the comparison shows that the failed set
    // undid its own steps without help from the caller's abort.
    const std::string before = quassel_ctl_Dump();
    morrin_ctl_FailCall("srv_Y5DestBlockPropertiesCreate", 1, RES_DB_INCONSISTENT);
    auto w = read(gl_Y5DestBlockPropertiesSet(chart, &in, tx.h()));
    EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
    EXPECT_EQ(w.location, 10);
    EXPECT_EQ(quassel_ctl_Dump(), before);
    tx.abort();
  }

  const std::uint64_t sfc = tvtest::makeChart(y5.plant.cpu, tvtest::uniqueName("S").c_str(), 0, 2);
  OutY5DestBlockProps out{};
  // The four calls run while the table is filled; the loop only decodes the result words. The id
  // is the same for both kinds of wrong object, and the location tells them apart: 4 for the other
  // chart, 2 for the CPU.
  struct Case {
    const char* name;
    std::uint64_t word;
    std::uint16_t location;
  } cases[] = {
      {"get sfc", gl_Y5DestBlockPropertiesGet(sfc, &out, TV_OWN_TRANSACTION), 4},
      {"set sfc", gl_Y5DestBlockPropertiesSet(sfc, &in, TV_OWN_TRANSACTION), 4},
      {"get cpu", gl_Y5DestBlockPropertiesGet(y5.plant.cpu, &out, TV_OWN_TRANSACTION), 2},
      {"set cpu", gl_Y5DestBlockPropertiesSet(y5.plant.cpu, &in, TV_OWN_TRANSACTION), 2},
  };
  for (const Case& k : cases) {
    auto w = read(k.word);
    EXPECT_EQ(w.id, RES_NOT_CHART) << k.name;
    EXPECT_EQ(w.location, k.location) << k.name;
  }
}

TEST_F(DestBlockProps, BlockTypeReferenceAndProductFamilyCheck) {
  const std::uint64_t type = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN"}}, {});
  // With the type mapped to number 21, code 1 with 21 is answered with 1; another number or code
  // is answered with 0 and still succeeds.
  tvtest::mapBlockType(type, OK_Y5_FB, 21);
  struct Case {
    std::int32_t code;
    std::uint16_t number;
    std::int32_t info;
  } cases[] = {{1, 21, 1}, {1, 22, 0}, {2, 21, 0}};
  for (const Case& k : cases) {
    std::int32_t info = -1;
    auto w = read(gl_Y5BlockTypeRefGet(chart, k.code, k.number, &info, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, 0u);
    EXPECT_EQ(info, k.info) << k.code << " " << k.number;
  }

  const tvtest::Plant q2 = tvtest::makePlant(CF_Q2);
  const std::uint64_t q2Chart = tvtest::makeChart(q2.cpu, tvtest::uniqueName("C").c_str());
  struct Ostra {
    std::uint64_t object;
    std::int32_t answer;
  } objects[] = {{y5.plant.cpu, 1}, {chart, 1}, {y5.program, 1}, {q2.cpu, 0}, {q2Chart, 0}};
  for (const Ostra& k : objects) {
    std::int32_t answer = -1;
    auto w = read(gl_CheckForOstra(k.object, &answer, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, 0u);
    EXPECT_EQ(answer, k.answer) << k.object;
  }
  // The project yields an error instead of a yes or no, and answer still goes from -1 to 0, so
  // callers have to look at the id first.
  std::int32_t answer = -1;
  auto w = read(gl_CheckForOstra(y5.plant.project, &answer, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, DOTS_NO_REPRESENTATIVE);
  EXPECT_EQ(w.location, 3);
  EXPECT_EQ(answer, 0);
}

}  // namespace
}  // namespace dest_block_props_test
