// The options and operating parameters of SFC charts, types and instances:
// where each setter stores its value on Y5 and other CPUs, the notices it
// sends, and what a refusal or a failing notice leaves behind.
#include <cstring>
#include <functional>
#include <string>

#include <morrin.h>
#include <morrin/declarations/declarations.h>
#include <morrin/sfc/sfc_params.h>
#include <records/block_type.h>
#include <records/sfc_body.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/sfc.h"

namespace chart_options_test {
namespace {

// Calls each setter for SFC options and then looks at the stored bytes, the server's texts and the
// notice log rather than at the getters. The table kParameters drives one set of checks on both
// CPU families: a Y5 CPU keeps these parameters as texts in the server's store, others keep one
// byte in the chart body and send notices. Tests of refusals and failures compare a dump of the
// database from before with one from after.
std::uint32_t id(std::uint64_t r) { return gl_ErrorIdGet(r); }
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;
namespace body = talvex::rec::sfc_body;
namespace bt = talvex::rec::block_type;

// n bytes of an object's record from an offset, as stored.
std::string bytesAt(std::uint64_t object, std::size_t off, std::size_t n) {
  tvtest::Tx tx(TM_READ);
  const void* r = nullptr;
  EXPECT_EQ(id(tms_ObjectRead(tx.h(), object, &r)), 0u);
  if (!r) return {};
  return std::string(static_cast<const char*>(r) + off, n);
}
std::uint8_t byteAt(std::uint64_t object, std::size_t off) {
  // The cast to unsigned keeps stored bytes above 127 from turning negative in a comparison.
  return static_cast<std::uint8_t>(bytesAt(object, off, 1)[0]);
}
// Copies the four bytes instead of reading through a pointer, since fields such as those at 759
// and 786 are not aligned to four.
std::uint32_t u32At(std::uint64_t object, std::size_t off) {
  std::uint32_t v = 0;
  std::memcpy(&v, bytesAt(object, off, 4).data(), 4);
  return v;
}
// The text the server keeps for an operating parameter of a Y5 CPU.
std::string stored(std::uint64_t object, std::int32_t index) {
  tvtest::Tx tx(TM_READ);
  // Zeroed, so a call that fails without writing compares as an empty text.
  char text[SRV_BIN_BUFFER] = {};
  EXPECT_EQ(id(srv_Y5SfcOperationParaGet(tx.h(), object, index, 0, text)), 0u);
  return text;
}
std::string notices(std::uint64_t object) { return morrin_ctl_SimMappings(object); }

// An SFC chart and an SFC type with an instance on a CPU of a family.
struct World {
  explicit World(int family) {
    plant = tvtest::makePlant(family);
    sfc = tvtest::makeSfcChart(plant.cpu, "SFC1");
    jix = tvtest::makeChart(plant.cpu, "JIX1");
    type = tvtest::makeBlockType(plant.cpu, "SEQTYPE", {}, {});
    {
      // typeClass 1 makes the plain block type an SFC type. It is committed before the instance is
      // made.
      tvtest::Tx tx;
      void* r = nullptr;
      EXPECT_EQ(id(tms_ObjectWrite(tx.h(), type, &r)), 0u);
      if (r) bt::typeClass.set(r, 1);
      tx.commit();
    }
    instance = tvtest::makeBlock(jix, type, "SEQ1");
  }
  tvtest::Plant plant;
  tvtest::SfcChart sfc;
  std::uint64_t jix = 0, type = 0, instance = 0;
};

using Setter = std::function<std::uint64_t(std::uint64_t, std::int32_t)>;
// One row describes a setter for both families: index is used on a Y5 CPU, field and noticeLog on
// the others.
struct ParameterCase {
  const char* name;
  Setter set;
  std::int32_t index;       // in the server's store of a Y5 CPU
  std::size_t field;        // byte of the body elsewhere
  const char* noticeLog;    // notices sent on a change elsewhere
};
// Offsets and notices are written as literals, so the rows check the stored layout independently
// of the record headers. The switching mode is the only row with several notices, 2 to 6 in that
// order. The restart mode has no row because it exists on Y5 only and is tested separately.
const ParameterCase kParameters[] = {
    {"operating mode", [](std::uint64_t o, std::int32_t v) { return sfc_SfcOperatingModeSet(o, v, kOwn); }, 6, 754, "1 0\n"},
    {"switching mode", [](std::uint64_t o, std::int32_t v) { return sfc_SfcSwitchingModeSet(o, v, kOwn); }, 2, 785,
     "2 0\n3 0\n4 0\n5 0\n6 0\n"},
    {"command output", [](std::uint64_t o, std::int32_t v) { return sfc_SfcCommandOutputSet(o, v, kOwn); }, 3, 790, "7 0\n"},
    {"cyclic operation", [](std::uint64_t o, std::int32_t v) { return sfc_SfcCyclicOperationSet(o, v, kOwn); }, 4, 791, "8 0\n"},
    {"time monitoring", [](std::uint64_t o, std::int32_t v) { return sfc_SfcTimeMonitoringSet(o, v, kOwn); }, 5, 792, "9 0\n"},
    {"reset", [](std::uint64_t o, std::int32_t v) { return sfc_SfcResetSet(o, v, kOwn); }, 7, 758, "13 0\n"},
};

class ChartOptions : public tvtest::FreshDatabase {};

TEST_F(ChartOptions, ParametersOfANonY5ChartGoToTheBodyWithTheirNotices) {
  World w(CF_IEC);
  for (const ParameterCase& p : kParameters) {
    SCOPED_TRACE(p.name);
    // Formed before the setter runs, from the log of the earlier rows plus this row's notices,
    // because the same chart serves the whole table.
    const std::string log = notices(w.sfc.body) + p.noticeLog;
    // Only the low byte is kept.
    EXPECT_EQ(id(p.set(w.sfc.chart, 0x103)), RES_OK);
    EXPECT_EQ(byteAt(w.sfc.body, p.field), 3u);
    EXPECT_EQ(notices(w.sfc.body), log);
    // The same value again sends nothing but still renews the time stamp.
    std::string stamp = bytesAt(w.sfc.body, body::stamp.off, 6);
    // 0x103 was stored as 3, so passing 3 now counts as unchanged. The comparison has to be made
    // on the stored byte; comparing the full values would send the notices again.
    EXPECT_EQ(id(p.set(w.sfc.chart, 3)), RES_OK);
    EXPECT_EQ(notices(w.sfc.body), log);
    EXPECT_NE(bytesAt(w.sfc.body, body::stamp.off, 6), stamp);
  }
}

TEST_F(ChartOptions, ParametersOfAY5ChartGoToTheServerStoreAsTexts) {
  World w(CF_Y5);
  for (const ParameterCase& p : kParameters) {
    SCOPED_TRACE(p.name);
    // 0x103 is 259 in decimal. The server keeps the text "259" for most rows and "3" for the
    // switching mode, whose low byte alone is kept.
    EXPECT_EQ(id(p.set(w.sfc.chart, 0x103)), RES_OK);
    // The switching mode is one byte; the others keep all 32 bits.
    EXPECT_EQ(stored(w.sfc.body, p.index), p.index == 2 ? "3" : "259");
    EXPECT_EQ(byteAt(w.sfc.body, p.field), 0u);
    EXPECT_EQ(notices(w.sfc.body), "");
  }
  EXPECT_EQ(id(sfc_SfcRestartModeSet(w.sfc.chart, 4, kOwn)), RES_OK);
  EXPECT_EQ(stored(w.sfc.body, 9), "4");
  // A type and an instance keep their own parameters.
  EXPECT_EQ(id(sfc_SfcOperatingModeSet(w.type, 5, kOwn)), RES_OK);
  EXPECT_EQ(id(sfc_SfcOperatingModeSet(w.instance, 6, kOwn)), RES_OK);
  EXPECT_EQ(stored(w.type, 6), "5");
  EXPECT_EQ(stored(w.instance, 6), "6");
  // Still the value from the loop, so setting the type and the instance did not touch the chart's
  // own parameter.
  EXPECT_EQ(stored(w.sfc.body, 6), "259");
}

TEST_F(ChartOptions, AFailingSwitchingModeNoticeStopsTheLaterOnesAndLeavesNothing) {
  World w(CF_IEC);
  std::string before = quassel_ctl_Dump();
  // A change of the switching mode sends five notices, so here one can fail with others still to
  // come. The setter must pass the error on and leave neither the new byte nor a logged notice,
  // which the dump confirms for the whole database.
  morrin_ctl_FailCall("srv_SimMapping", 3, RES_NO_MEMORY);
  EXPECT_EQ(id(sfc_SfcSwitchingModeSet(w.sfc.chart, 7, kOwn)), RES_NO_MEMORY);
  EXPECT_EQ(notices(w.sfc.body), "");
  EXPECT_EQ(byteAt(w.sfc.body, body::switchingMode.off), 0u);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(ChartOptions, TypesAndInstancesOfANonY5CpuAreRefusedWithoutChange) {
  World w(CF_IEC);
  std::string before = quassel_ctl_Dump();
  for (std::uint64_t object : {w.type, w.instance}) {
    for (const ParameterCase& p : kParameters) {
      SCOPED_TRACE(p.name);
      EXPECT_EQ(id(p.set(object, 1)), RES_NOT_SUPPORTED);
    }
    InSfcAttr in{};
    EXPECT_EQ(id(sfc_SfcAttributesSet(object, &in, kOwn)), RES_NOT_SUPPORTED);
    // The restart mode does not exist there: nothing happens at all.
    EXPECT_EQ(id(sfc_SfcRestartModeSet(object, 1, kOwn)), RES_OK);
  }
  // Outside Y5 even a chart accepts the restart mode and stores nothing. The call returns RES_OK,
  // so only the unchanged dump shows it.
  EXPECT_EQ(id(sfc_SfcRestartModeSet(w.sfc.chart, 1, kOwn)), RES_OK);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(ChartOptions, ObjectsOfOtherKindsAreRefused) {
  World w(CF_Y5);
  std::string before = quassel_ctl_Dump();
  // The code tells how far the check got: a Jix chart gives RES_NOT_SFC, while a body, a CPU or a
  // start step gives RES_NOT_CHART.
  EXPECT_EQ(id(sfc_SfcOperatingModeSet(w.jix, 1, kOwn)), RES_NOT_SFC);
  EXPECT_EQ(id(sfc_SfcOperatingModeSet(w.sfc.body, 1, kOwn)), RES_NOT_CHART);
  EXPECT_EQ(id(sfc_SfcOperatingModeSet(w.plant.cpu, 1, kOwn)), RES_NOT_CHART);
  EXPECT_EQ(id(sfc_SfcRestartModeSet(w.sfc.start, 1, kOwn)), RES_NOT_CHART);
  // The options kept in the body alone take a chart only.
  for (std::uint64_t object : {w.type, w.instance, w.sfc.body})
    EXPECT_EQ(id(sfc_SfcUpdatingCycleOSSet(object, 1, kOwn)), RES_NOT_CHART);
  EXPECT_EQ(id(sfc_SfcMessageLockSet(w.jix, 1, kOwn)), RES_NOT_SFC);
  EXPECT_EQ(id(sfc_VisualiziationEnableSet(w.jix, 1, kOwn)), RES_NOT_SFC);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(ChartOptions, BodyOptionsAreStoredOnEveryFamily) {
  for (int family : {CF_Y5, CF_IEC}) {
    SCOPED_TRACE(family);
    World w(family);
    EXPECT_EQ(id(sfc_SfcEnableOperatingModeSet(w.sfc.chart, 2, kOwn)), RES_OK);
    EXPECT_EQ(id(sfc_SfcEnableLinkModeSet(w.sfc.chart, 3, kOwn)), RES_OK);
    // Needs more than 16 bits, so a field cut to two bytes would read 0x2345 and fail.
    EXPECT_EQ(id(sfc_SfcUpdatingCycleOSSet(w.sfc.chart, 0x12345, kOwn)), RES_OK);
    EXPECT_EQ(id(sfc_SfcUpdatingCycleESSet(w.sfc.chart, 0x6789A, kOwn)), RES_OK);
    EXPECT_EQ(byteAt(w.sfc.body, 755), 2u);
    EXPECT_EQ(byteAt(w.sfc.body, 756), 3u);
    EXPECT_EQ(u32At(w.sfc.body, 759), 0x12345u);
    EXPECT_EQ(u32At(w.sfc.body, 786), 0x6789Au);
    EXPECT_EQ(notices(w.sfc.body), "");
    // The message lock is reported once per change.
    std::string stamp = bytesAt(w.sfc.body, body::stamp.off, 6);
    EXPECT_EQ(id(sfc_SfcMessageLockSet(w.sfc.chart, 1, kOwn)), RES_OK);
    // The second call repeats the value: the log below still holds one line, yet the time stamp
    // has to differ from the one taken before.
    EXPECT_EQ(id(sfc_SfcMessageLockSet(w.sfc.chart, 1, kOwn)), RES_OK);
    EXPECT_EQ(byteAt(w.sfc.body, 757), 1u);
    EXPECT_EQ(notices(w.sfc.body), "10 0\n");
    EXPECT_NE(bytesAt(w.sfc.body, body::stamp.off, 6), stamp);
  }
}

TEST_F(ChartOptions, VisualisationSwitch) {
  World w(CF_IEC);
  std::int32_t enabled = -1;
  EXPECT_EQ(id(sfc_VisualiziationEnableGet(w.sfc.chart, &enabled, kOwn)), RES_OK);
  EXPECT_EQ(enabled, 1);
  EXPECT_EQ(id(sfc_VisualiziationEnableSet(w.sfc.chart, 0, kOwn)), RES_OK);
  // The body stores the opposite of the argument: 0 sets byte 752 to 1, and a non-zero value such
  // as 5 clears it. A new chart therefore reads as enabled with the byte at 0.
  EXPECT_EQ(byteAt(w.sfc.body, 752), 1u);
  EXPECT_EQ(id(sfc_VisualiziationEnableGet(w.sfc.chart, &enabled, kOwn)), RES_OK);
  EXPECT_EQ(enabled, 0);
  EXPECT_EQ(id(sfc_VisualiziationEnableSet(w.sfc.chart, 5, kOwn)), RES_OK);
  EXPECT_EQ(byteAt(w.sfc.body, 752), 0u);
  // A refused chart leaves the output at 1.
  enabled = 0;
  EXPECT_EQ(id(sfc_VisualiziationEnableGet(w.jix, &enabled, kOwn)), RES_NOT_SFC);
  EXPECT_EQ(enabled, 1);
}

TEST_F(ChartOptions, AttributesSetPadsTheCallersTextsAndStoresTheFlag) {
  for (int family : {CF_Y5, CF_IEC}) {
    SCOPED_TRACE(family);
    World w(family);
    InSfcAttr in;
    // Fills the bytes behind the texts with 'x', so the zeros found there afterwards were written
    // by the call into the caller's own record.
    std::memset(&in, 'x', sizeof in);
    std::strcpy(in.name, "N");
    std::strcpy(in.chartText, "Chart text");
    in.chartValue = 0x1234;
    in.attributeFlag = 0x105;
    EXPECT_EQ(id(sfc_SfcAttributesSet(w.sfc.chart, &in, kOwn)), RES_OK);
    EXPECT_EQ(std::string(in.name + 1, sizeof in.name - 1), std::string(sizeof in.name - 1, '\0'));
    EXPECT_EQ(std::string(in.chartText + 10, sizeof in.chartText - 10), std::string(sizeof in.chartText - 10, '\0'));
    // Ten characters and the terminating zero, with the length given so that the zero is compared
    // too.
    EXPECT_EQ(bytesAt(w.sfc.body, 886, 11), std::string("Chart text\0", 11));
    // Only the low 16 bits belong to the chart value. The mask drops the two other bytes that
    // u32At reads.
    EXPECT_EQ(u32At(w.sfc.body, 936) & 0xFFFF, 0x1234u);
    // 0x105 is 261: the body keeps the low byte 5 on both families, and a Y5 CPU also stores the
    // full value as the text "261".
    EXPECT_EQ(byteAt(w.sfc.body, 885), 5u);
    if (family == CF_Y5) {
      EXPECT_EQ(stored(w.sfc.body, 1), "261");
      EXPECT_EQ(notices(w.sfc.body), "");
    } else {
      EXPECT_EQ(notices(w.sfc.body), "12 0\n");
      // Repeating the call with the same flag sends no second notice.
      EXPECT_EQ(id(sfc_SfcAttributesSet(w.sfc.chart, &in, kOwn)), RES_OK);
      EXPECT_EQ(notices(w.sfc.body), "12 0\n");
    }
  }
  // A text that does not end inside its field is refused.
  World w(CF_IEC);
  InSfcAttr in;
  // With no zero byte anywhere in the record neither text ends inside its field, and the call must
  // refuse it before storing anything.
  std::memset(&in, 'x', sizeof in);
  std::string before = quassel_ctl_Dump();
  EXPECT_EQ(id(sfc_SfcAttributesSet(w.sfc.chart, &in, kOwn)), RES_INVALID_VALUE);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(ChartOptions, KindOfSfc) {
  World w(CF_Y5);
  // A chart and its body both count as kind 1, a type as 3 and an instance as 4. Objects that are
  // no SFC give 0 with RES_OK, so callers have to look at the kind and not at the result code.
  struct Case {
    std::uint64_t object;
    std::int32_t kind;
  } cases[] = {{w.sfc.chart, 1}, {w.sfc.body, 1}, {w.instance, 4}, {w.type, 3}, {w.jix, 0}, {w.plant.cpu, 0}};
  for (const Case& k : cases) {
    std::int32_t kind = -1;
    EXPECT_EQ(id(sfc_KindOfSfcGet(k.object, &kind, kOwn)), RES_OK);
    EXPECT_EQ(kind, k.kind) << k.object;
  }
}

}  // namespace
}  // namespace chart_options_test
