// Chart settings: protection bytes, margin attributes, the chart-number
// maximum and the configuration note.
#include <cstring>
#include <functional>

#include <quassel.h>
#include <records/chart.h>
#include <records/jix_body.h>
#include <records/resource.h>
#include <talvex/gl_naming.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/textblocks.h"

namespace settings_test {
namespace {

using tvtest::read;

// Each test starts with a plant, one chart in it and the id of the chart's body. Protection and
// the chart-number maximum are kept in the records of both, so tests that set them read the two
// records and compare.
class Settings : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    chart = tvtest::makeChart(plant.cpu, tvtest::uniqueName("P").c_str());
    tvtest::Tx tx(TM_READ);
    srv_ReplicationIdGet(tx.h(), chart, &body);
  }
  // Reads one byte field of a record in a transaction of its own. A failed read gives 0xFF, which
  // is none of the expected bytes.
  std::uint8_t byteOf(std::uint64_t id, const talvex::rec::U8& field) {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(read(tms_ObjectRead(tx.h(), id, &r)).id, 0u);
    return r ? field.get(r) : 0xFF;
  }
  tvtest::Plant plant;
  std::uint64_t chart = 0, body = 0;
};

TEST_F(Settings, ProtectionOnAChartReachesItsBodyAndReadsBack) {
  // The byte holds the members inverted, the second in bit 1 and the other two in bits 0 and 2:
  // {1, 0, 1} leaves only bit 1, 0x02, and {0, 1, 0} sets the outer bits, 1 + 4 = 0x05.
  struct Case {
    ChartProtectionMode mode;
    std::uint8_t byte;
  } cases[] = {{{1, 0, 1}, 0x02}, {{0, 1, 0}, 0x05}, {{1, 1, 1}, 0x00}, {{0, 0, 0}, 0x07}};
  for (const Case& k : cases) {
    ChartProtectionMode in = k.mode;
    ASSERT_EQ(read(gl_ChartProtectionModeSet(chart, &in, TV_OWN_TRANSACTION)).id, 0u);
    EXPECT_EQ(byteOf(chart, talvex::rec::chart::protection), k.byte);
    EXPECT_EQ(byteOf(body, talvex::rec::jix_body::protection), k.byte);
    for (std::uint64_t object : {chart, body}) {
      ChartProtectionMode out{9, 9, 9};
      ASSERT_EQ(read(gld_ChartProtectionModeGet(object, &out, TV_OWN_TRANSACTION)).id, 0u);
      EXPECT_EQ(out.first, k.mode.first);
      EXPECT_EQ(out.second, k.mode.second);
      EXPECT_EQ(out.third, k.mode.third);
    }
  }
}

TEST_F(Settings, ProtectionRefusesOtherKinds) {
  std::uint64_t type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("T").c_str(), {}, {});
  std::uint64_t block = tvtest::makeBlock(chart, type, "B1");
  ChartProtectionMode out{9, 9, 9};
  auto w = read(gl_ChartProtectionModeGet(block, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_CHART);
  // The members add up to 27 before the call and 3 after it, so a refused read still overwrites
  // the output.
  EXPECT_EQ(out.first + out.second + out.third, 3);

  // A block type without an SFC body keeps no protection: refused, and its
  // time stamp is left as it was.
  ChartProtectionMode mode{0, 0, 0};
  w = read(gl_ChartProtectionModeSet(type, &mode, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_SUPPORTED);
  EXPECT_EQ(w.location, 14);
  w = read(gl_ChartProtectionModeSet(block, &mode, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_CHART);
  EXPECT_EQ(w.location, 21);
}

TEST_F(Settings, MarginAttributesDefaultsAndLowByte) {
  JixMarginAttributes out{};
  ASSERT_EQ(read(gl_JixMarginAttributesGet(plant.cpu, &out, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(out.first, 2);
  EXPECT_EQ(out.second, 50);
  // Only the low byte of the first value is stored: 258 - 256 = 2. The write goes through the
  // chart and the read through the CPU, as both lead to the CPU's program.
  JixMarginAttributes in{258, 7};
  ASSERT_EQ(read(gl_JixMarginAttributesSet(chart, &in, TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(read(gld_JixMarginAttributesGet(plant.cpu, &out, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(out.first, 2);  // the stored byte of 258
  EXPECT_EQ(out.second, 7);
  auto w = read(gl_JixMarginAttributesSet(plant.project, &in, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_SCOPE);
  EXPECT_EQ(w.location, 12);
}

TEST_F(Settings, ChartNumberMaxReduceTakesTheHighestInUse) {
  std::uint64_t type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("T").c_str(), {}, {});
  std::uint64_t onTen = tvtest::makeBlock(chart, type, "B1", 10);
  tvtest::makeBlock(chart, type, "B2", 3);
  tvtest::makeTextBlock(chart, 2);
  {
    // The block on chart number 10 goes: 3 is the highest left, 10 the maximum.
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_BlockDelete(tx.h(), onTen)).id, 0u);
    tx.commit();
  }
  std::uint16_t max = 0;
  // Once the block on 10 is gone, B2 on 3 and the text block on 2 remain. The call returns 3 and
  // writes it to both the chart and its body.
  ASSERT_EQ(read(gl_ChartNumberMaxReduce(chart, &max, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(max, 3);
  tvtest::Tx tx(TM_READ);
  const void* c = nullptr;
  const void* b = nullptr;
  ASSERT_EQ(read(tms_ObjectRead(tx.h(), chart, &c)).id, 0u);
  ASSERT_EQ(read(tms_ObjectRead(tx.h(), body, &b)).id, 0u);
  EXPECT_EQ(talvex::rec::chart::chartNumberMax.get(c), 3);
  EXPECT_EQ(talvex::rec::jix_body::chartNumberMax.get(b), 3);
  // The body is refused here, though the protection read accepts it in place of its chart.
  auto w = read(gl_ChartNumberMaxReduce(body, &max, tx.h()));
  EXPECT_EQ(w.id, RES_NOT_CHART);
  EXPECT_EQ(w.location, 2);
}

TEST_F(Settings, ConfigurationNoteOnlyForAY5ControllerInEditingMode) {
  // 7 is neither answer, so the 0 below was written by the call.
  int32_t flag = 7;
  // Room for 30 characters and the terminator, which is just what the note fills later.
  char text[31];
  std::memset(text, 'x', sizeof text);
  ASSERT_EQ(read(gl_JixConfigurationInfoGet(chart, &flag, text, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(text[0], '\0');
  {
    tvtest::Tx tx;
    std::uint64_t resource = 0;
    // The mode is kept in a resource record, which is found from the chart's id.
    ASSERT_EQ(read(srv_ResrcIdFromNeighbourIdGet(tx.h(), chart, &resource)).id, 0u);
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), resource, &w)).id, 0u);
    talvex::rec::resource::zelkMode.set(w, 1);
    tx.commit();
  }
  std::memset(text, 'x', sizeof text);
  ASSERT_EQ(read(gl_JixConfigurationInfoGet(chart, &flag, text, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(std::strlen(text), 30u);

  tvtest::Plant q2 = tvtest::makePlant(CF_Q2);
  ASSERT_EQ(read(gl_JixConfigurationInfoGet(q2.cpu, &flag, text, TV_OWN_TRANSACTION)).id, 0u);
  // The flag was 1 from the call before, so this 0 is a new answer for the other family.
  EXPECT_EQ(flag, 0);
}

// A called function's failure reaches the caller with its own error id, at
// the reader's or writer's location for that step.
TEST_F(Settings, FailuresOfCalledFunctionsKeepTheirWord) {
  // Each case names the inner function to fail, where it lives and the location its failure must
  // be reported at. The call is a lambda so that it runs after the failure is armed.
  struct Case {
    const char* what;
    bool store;  // injected into the object store, else into the server
    const char* function;
    std::uint16_t location;
    std::function<TvResult()> call;
  } cases[] = {
      {"margins read: CPU of the chart", false, "srv_RelatedCpuIdGet", 2,
       [&] { JixMarginAttributes a{}; return gl_JixMarginAttributesGet(chart, &a, TV_OWN_TRANSACTION); }},
      {"margins read: program of the CPU", false, "srv_ReplicationIdGet", 2,
       [&] { JixMarginAttributes a{}; return gld_JixMarginAttributesGet(plant.cpu, &a, TV_OWN_TRANSACTION); }},
      {"margins read: program record", true, "tms_ObjectRead", 2,
       [&] { JixMarginAttributes a{}; return gl_JixMarginAttributesGet(plant.cpu, &a, TV_OWN_TRANSACTION); }},
      {"protection read: chart record", true, "tms_ObjectRead", 2,
       [&] { ChartProtectionMode m{}; return gl_ChartProtectionModeGet(chart, &m, TV_OWN_TRANSACTION); }},
      {"configuration note: resource and family", false, "srv_ResrcIdFromNeighbourIdAndCpuFamilyGet", 5,
       [&] { int32_t f = 0; char text[31]; return gl_JixConfigurationInfoGet(chart, &f, text, TV_OWN_TRANSACTION); }},
      {"configuration note: editing mode", false, "srv_Y5ZELKModeGet", 6,
       [&] { int32_t f = 0; char text[31]; return gl_JixConfigurationInfoGet(chart, &f, text, TV_OWN_TRANSACTION); }},
  };
  for (const Case& k : cases) {
    // The first call of the function from here on fails with 0x10099, and the export must hand out
    // that id unchanged rather than one of its own.
    if (k.store) quassel_ctl_FailCall(k.function, 1, 0x10099);
    else morrin_ctl_FailCall(k.function, 1, 0x10099);
    TvResult r = k.call();
    // Both are reset before the checks, whichever was armed, so an injection that never fired
    // cannot hit the next case.
    quassel_ctl_Reset();
    morrin_ctl_Reset();
    EXPECT_EQ(read(r).id, 0x10099u) << k.what;
    EXPECT_EQ(read(r).location, k.location) << k.what;
  }
}

}  // namespace
}  // namespace settings_test
