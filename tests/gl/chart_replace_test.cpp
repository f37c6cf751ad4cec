// Replacing a chart by another: the nesting limit holds as it does for
// creation, and failures of called functions keep their word.
#include <cstring>

#include <morrin.h>
#include <morrin/charts/settings.h>
#include <talvex/gl_naming.h>

#include "support/charts.h"
#include "support/fixture.h"

namespace chart_replace_test {
namespace {

using tvtest::read;

// Each test starts from a new plant, and its charts are made in that plant's CPU. The tests then
// compare the hierarchy link, the name and the existence of both charts after a replacement.
class ChartReplace : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
  }
  // A chain of charts, each nested in the one before; the innermost last.
  std::vector<std::uint64_t> chain(int levels) {
    std::vector<std::uint64_t> out;
    std::uint64_t parent = 0;
    // The parent starts at 0, so the first chart gets no parent. The assignment inside push_back
    // hands each new id to the next round as its parent.
    for (int i = 0; i < levels; ++i) out.push_back(parent = tvtest::makeChart(plant.cpu, tvtest::uniqueName("N").c_str(), parent));
    return out;
  }
  // Follows the LK_HIERARCHY link in a read transaction of its own, so it sees what a finished
  // gl_ChartReplace left behind.
  std::uint64_t parentOf(std::uint64_t chart) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t p = 0;
    tms_PcLinkParentGet(tx.h(), LK_HIERARCHY, chart, &p);
    return p;
  }
  tvtest::Plant plant;
};

TEST_F(ChartReplace, TheReplacementTakesThePlaceUpToTheNestingLimit) {
  struct Case {
    const char* what;
    // The replacement itself lands on level 8. With 0 nothing goes deeper and it is accepted; with
    // 1 its nested chart would come to level 9, and the whole replacement is refused.
    int nestedInReplacement;  // levels nested below the replacement
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {
      {"eight deep", 0, RES_OK, 0},
      {"nine deep", 1, SRV_CHART_LEVEL_REFUSED, 37},
  };
  for (const Case& k : cases) {
    // levels[7] is the chart to be replaced and levels[6] its parent, which the checks below
    // compare against.
    std::vector<std::uint64_t> levels = chain(8);  // the innermost is eight deep
    std::uint64_t replacement = tvtest::makeChart(plant.cpu, tvtest::uniqueName("R").c_str());
    for (std::uint64_t p = replacement, i = 0; i < static_cast<std::uint64_t>(k.nestedInReplacement); ++i)
      p = tvtest::makeChart(plant.cpu, tvtest::uniqueName("S").c_str(), p);
    // The call gets the address of this copy, so the checks can go on using the id in replacement
    // whatever the call writes here.
    TvObjectId in = replacement;
    intptr_t messages = 0;
    TvResult r = gl_ChartReplace(levels.back(), &in, &messages, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, k.id) << k.what;
    if (k.id == RES_OK) {
      EXPECT_EQ(parentOf(replacement), levels[6]) << k.what;
      EXPECT_EQ(read(gl_ObjectCheck(levels.back(), TV_OWN_TRANSACTION)).id, RES_NOT_FOUND) << k.what;
    } else {
      EXPECT_EQ(read(r).location, k.location) << k.what;
      EXPECT_EQ(parentOf(levels.back()), levels[6]) << k.what << ": the chart stays";
      // A refusal must leave both sides alone: the old chart keeps its parent and the replacement
      // has not moved under it.
      EXPECT_NE(parentOf(replacement), levels[6]) << k.what;
    }
    // The messages come back as an address held in an integer; the caller has to release them, and
    // 0 means there are none.
    if (messages) _gl_MemoryDeallocate(reinterpret_cast<void*>(messages));
  }
}

TEST_F(ChartReplace, TheReplacementTakesTheNameOnlyWhenAsked) {
  struct Case {
    const char* what;
    bool viaExport;
    // Passed on only when the server function is called directly. The export has no such parameter
    // and is expected to act like flag 1.
    std::int32_t flag;
    std::uint32_t id;
    const char* name;  // the replacement's name afterwards
  } cases[] = {
      {"the export", true, 1, RES_OK, "Old"},
      {"flag 1", false, 1, RES_OK, "Old"},
      {"flag 0", false, 0, RES_OK, "New"},
      {"another flag", false, 2, TMS_BAD_ARGUMENT, "New"},
  };
  for (const Case& k : cases) {
    std::uint64_t chart = tvtest::makeChart(plant.cpu, "Old");
    std::uint64_t replacement = tvtest::makeChart(plant.cpu, "New");
    TvObjectId in = replacement;
    if (k.viaExport) {
      intptr_t messages = 0;
      EXPECT_EQ(read(gl_ChartReplace(chart, &in, &messages, TV_OWN_TRANSACTION)).id, k.id) << k.what;
      if (messages) _gl_MemoryDeallocate(reinterpret_cast<void*>(messages));
    } else {
      tvtest::Tx tx;
      char message[257] = {};
      EXPECT_EQ(read(srv_SingleChartReplace(tx.h(), chart, message, &in, k.flag)).id, k.id) << k.what;
      // The server function works in the caller's transaction, so its changes are committed before
      // the name is read in another one. The refused flag is committed too, to show that the name
      // stays "New".
      tx.commit();
    }
    char name[52] = {};
    EXPECT_EQ(gl_ObjectNameGet(replacement, name, TV_OWN_TRANSACTION), 0u) << k.what;
    EXPECT_STREQ(name, k.name) << k.what;
    // The next case starts from a CPU without either chart.
    for (std::uint64_t c : {chart, replacement})
      if (gl_ObjectCheck(c, TV_OWN_TRANSACTION) == 0) gl_ChartDelete(2, c, TV_OWN_TRANSACTION);
  }
}

TEST_F(ChartReplace, FailuresOfCalledFunctionsKeepTheirWord) {
  struct Case {
    const char* function;
    int nth;
    // Tells apart failures that carry the same id: a failing first srv_ReplicationIdGet answers
    // with 10, a failing second one with 15.
    std::uint16_t location;
  } cases[] = {
      {"srv_ReplicationIdGet", 1, 10},  // the chart's body
      {"srv_ReplicationIdGet", 2, 15},  // the replacement's body
      {"srv_ChartLevelCheck", 1, 38},
  };
  // One pair of charts serves every case, since a failed replacement must leave the chart in place
  // for the next.
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "Old");
  std::uint64_t replacement = tvtest::makeChart(plant.cpu, "New");
  for (const Case& k : cases) {
    morrin_ctl_FailCall(k.function, k.nth, 0x10099);
    TvObjectId in = replacement;
    intptr_t messages = 0;
    TvResult r = gl_ChartReplace(chart, &in, &messages, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, 0x10099u) << k.function << " " << k.nth;
    EXPECT_EQ(read(r).location, k.location) << k.function << " " << k.nth;
    // Disarms the planted failure first, so it cannot reach the check below or the next case.
    morrin_ctl_Reset();
    EXPECT_EQ(gl_ObjectCheck(chart, TV_OWN_TRANSACTION), 0u) << "nothing replaced";
  }
}

}  // namespace
}  // namespace chart_replace_test
