// The walk of a CPU's charts: the selection CPU a step finds already set, the
// chart record a step takes from the filter that passed the chart, and the
// failures of the calls a step makes in their place.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <morrin/core/selection_held.h>
#include <quassel/checked_read.h>
#include <records/chart.h>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace charts_cpu_walk_test {
namespace {

using tvtest::read;

class CpuChartWalk : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    other = tvtest::makeCpu(plant.project, tvtest::uniqueName("C").c_str(), 0);
  }

  static void writeName(std::uint16_t t, std::uint64_t chart, const char* name) {
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(t, chart, &w)).id, 0u);
    std::memset(static_cast<char*>(w) + talvex::rec::chart::name.off, 0, talvex::rec::chart::name.width);
    std::memcpy(static_cast<char*>(w) + talvex::rec::chart::name.off, name, std::strlen(name));
  }

  tvtest::Plant plant;
  std::uint64_t other = 0;
};

// The selection CPU counts as set only while it is that CPU in the store its
// check saw: every change of the store, and another CPU set, end it.
TEST_F(CpuChartWalk, SelectionCpuIsHeldOnlyWhileSetInTheUnchangedStore) {
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "A");
  auto set = [&](std::uint64_t cpu) {
    tvtest::Tx tx(TM_READ);
    EXPECT_EQ(read(srv_SetCpuForSelection(tx.h(), cpu)).id, 0u);
  };
  set(plant.cpu);
  EXPECT_EQ(srv_SelectionCpuHeld(plant.cpu), 1);
  EXPECT_EQ(srv_SelectionCpuHeld(other), 0);
  EXPECT_EQ(srv_SelectionCpuHeld(0), 0);

  std::uint32_t done = 0;
  struct Change {
    const char* what;
    std::function<void()> run;
  };
  const Change changes[] = {
      {"another CPU set", [&] { set(other); }},
      {"a chart created", [&] { tvtest::makeChart(plant.cpu, tvtest::uniqueName("N").c_str()); }},
      {"a record written, then aborted",
       [&] {
         tvtest::Tx tx;
         writeName(tx.h(), chart, "Z");
         tx.abort();
       }},
      {"a commit undone", [&] { EXPECT_EQ(read(tms_ObjectUndoRedo(0xFFFF, TMS_UNDO, 1, &done)).id, 0u); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    set(plant.cpu);
    ASSERT_EQ(srv_SelectionCpuHeld(plant.cpu), 1);
    c.run();
    EXPECT_EQ(srv_SelectionCpuHeld(plant.cpu), 0);
  }

  // A refused or failed setting leaves the CPU that stood.
  set(plant.cpu);
  {
    tvtest::Tx tx(TM_READ);
    EXPECT_EQ(read(srv_SetCpuForSelection(tx.h(), chart)).id, RES_NOT_CPU);
    morrin_ctl_FailCall("srv_SetCpuForSelection", 1, RES_NO_MEMORY);
    EXPECT_EQ(read(srv_SetCpuForSelection(tx.h(), other)).id, RES_NO_MEMORY);
    morrin_ctl_Reset();
  }
  EXPECT_EQ(srv_SelectionCpuHeld(plant.cpu), 1);
  EXPECT_EQ(srv_SelectionCpuHeld(other), 0);
}

// The record a step takes from the filter is the one the filter read, for the
// last two charts it took, in the transaction it read them in, and only while
// the store is unchanged.
TEST_F(CpuChartWalk, TakenChartRecordIsTheFiltersReadWhileTheStoreIsUnchanged) {
  std::uint64_t a = tvtest::makeChart(plant.cpu, "A");
  std::uint64_t b = tvtest::makeChart(plant.cpu, "B");
  std::uint64_t c = tvtest::makeChart(plant.cpu, "C");
  std::uint64_t x = tvtest::makeChart(other, "X");
  const void* rec = nullptr;
  {
    tvtest::Tx tx(TM_READ);
    const std::uint16_t t = tx.h();
    ASSERT_EQ(read(srv_SetCpuForSelection(t, plant.cpu)).id, 0u);
    ASSERT_EQ(srv_SelectRealChartsFromCpu(t, a), TMS_FILTER_TAKE);
    const void* stored = nullptr;
    ASSERT_EQ(read(tms_ObjectReadChecked(t, a, OK_CHART, talvex::rec::chart::kSize, &stored)).id, 0u);
    EXPECT_EQ(srv_TakenChartRecord(t, a, &rec), 1);
    EXPECT_EQ(rec, stored);
    EXPECT_EQ(srv_TakenChartRecord(static_cast<std::uint16_t>(t + 1), a, &rec), 0);
    EXPECT_EQ(rec, nullptr);
    EXPECT_EQ(srv_TakenChartRecord(t, a, nullptr), 0);

    // A chart the filter passed over is none it took.
    ASSERT_EQ(srv_SelectRealChartsFromCpu(t, x), TMS_FILTER_SKIP);
    EXPECT_EQ(srv_TakenChartRecord(t, x, &rec), 0);
    EXPECT_EQ(srv_TakenChartRecord(t, a, &rec), 1);
    // Two are kept: the third take drops the oldest.
    ASSERT_EQ(srv_SelectRealChartsFromCpu(t, b), TMS_FILTER_TAKE);
    ASSERT_EQ(srv_SelectRealChartsFromCpu(t, c), TMS_FILTER_TAKE);
    EXPECT_EQ(srv_TakenChartRecord(t, a, &rec), 0);
    EXPECT_EQ(srv_TakenChartRecord(t, b, &rec), 1);
    EXPECT_EQ(srv_TakenChartRecord(t, c, &rec), 1);
  }

  // A change of the store ends them, also in the transaction that read them
  // and for a handle opened again after an undo.
  std::uint32_t done = 0;
  struct Change {
    const char* what;
    bool sameTransaction;
    std::function<void(std::uint16_t)> run;
  };
  const Change changes[] = {
      {"the record written in the same transaction", true, [&](std::uint16_t t) { writeName(t, b, "B2"); }},
      {"a chart created by another transaction", false,
       [&](std::uint16_t) { tvtest::makeChart(plant.cpu, tvtest::uniqueName("N").c_str()); }},
      {"a commit undone", false,
       [&](std::uint16_t) { EXPECT_EQ(read(tms_ObjectUndoRedo(0xFFFF, TMS_UNDO, 1, &done)).id, 0u); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    std::uint16_t t = 0;
    {
      tvtest::Tx tx(change.sameTransaction ? TM_WRITE : TM_READ);
      t = tx.h();
      ASSERT_EQ(read(srv_SetCpuForSelection(t, plant.cpu)).id, 0u);
      ASSERT_EQ(srv_SelectRealChartsFromCpu(t, b), TMS_FILTER_TAKE);
      ASSERT_EQ(srv_TakenChartRecord(t, b, &rec), 1);
      if (change.sameTransaction) {
        change.run(t);
        EXPECT_EQ(srv_TakenChartRecord(t, b, &rec), 0);
        tx.abort();
        continue;
      }
    }
    change.run(0);
    tvtest::Tx again(TM_READ);
    EXPECT_EQ(srv_TakenChartRecord(again.h(), b, &rec), 0) << "handle " << again.h() << " after " << t;
  }
}

// Another database has a store of its own: while it is connected, neither
// the selection CPU nor a taken chart of the first one holds there.
TEST_F(CpuChartWalk, SelectionCpuAndTakenChartDoNotHoldInAnotherDatabase) {
  std::uint64_t a = tvtest::makeChart(plant.cpu, "A");
  std::uint16_t t = 0;
  const void* rec = nullptr;
  {
    tvtest::Tx tx(TM_READ);
    t = tx.h();
    ASSERT_EQ(read(srv_SetCpuForSelection(t, plant.cpu)).id, 0u);
    ASSERT_EQ(srv_SelectRealChartsFromCpu(t, a), TMS_FILTER_TAKE);
  }
  // Neither reads the transaction: both hold after it, in the unchanged store.
  ASSERT_EQ(srv_SelectionCpuHeld(plant.cpu), 1);
  ASSERT_EQ(srv_TakenChartRecord(t, a, &rec), 1);

  ASSERT_EQ(read(tms_DatabaseConnect("CpuChartWalkElsewhere")).id, 0u);
  struct Back {
    ~Back() { tms_DatabaseDisconnect(); }
  } back;
  EXPECT_EQ(srv_SelectionCpuHeld(plant.cpu), 0);
  EXPECT_EQ(srv_TakenChartRecord(t, a, &rec), 0);
  EXPECT_EQ(rec, nullptr);
  {
    // There the chart is no object: the filter passes over it.
    tvtest::Tx tx(TM_READ);
    EXPECT_EQ(srv_SelectRealChartsFromCpu(tx.h(), a), TMS_FILTER_SKIP);
  }
  EXPECT_EQ(srv_TakenChartRecord(t, a, &rec), 0);
}

// Walks of two CPUs in turn, each with its own cursor, in one transaction:
// each step sets its own CPU again, so each walk stays on its CPU's charts.
TEST_F(CpuChartWalk, StepsOfTwoCpusWalksInTurnStayOnTheirOwnCpu) {
  for (const char* name : {"A", "B", "C"}) tvtest::makeChart(plant.cpu, name);
  for (const char* name : {"X", "Y"}) tvtest::makeChart(other, name);
  tvtest::Tx tx(TM_READ);
  OutChart out;
  OutChart out6;
  TvObjectId chart = 0, chart6 = 0;
  std::vector<std::string> mine, theirs;
  auto step = [&](std::int32_t mode) {
    std::uint32_t e = read(gl_ChartsGet(mode, plant.cpu, out, chart, tx.h())).id;
    if (e == RES_OK || e == RES_LAST_CHART) mine.push_back(std::string(out.name) + (e == RES_LAST_CHART ? "." : ""));
  };
  auto step6 = [&](std::int32_t mode) {
    std::uint32_t e = read(gl_ChartsGetV6_0(mode, other, 3, &out6, &chart6, tx.h())).id;
    if (e == RES_OK) theirs.push_back(out6.name);
  };
  step(MODE_FIRST);
  step6(MODE_FIRST);
  step(MODE_NEXT);
  step6(MODE_NEXT);
  step(MODE_NEXT);
  step6(MODE_NEXT);
  EXPECT_EQ(mine, (std::vector<std::string>{"A", "B", "C."}));
  EXPECT_EQ(theirs, (std::vector<std::string>{"X", "Y"}));
}

// A chart renamed between two steps (in the walk's transaction or committed
// by another) arrives with its new name.
TEST_F(CpuChartWalk, AChartChangedBetweenStepsArrivesAsItIsNow) {
  tvtest::makeChart(plant.cpu, "A");
  std::uint64_t b = tvtest::makeChart(plant.cpu, "B");
  OutChart out;
  TvObjectId chart = 0;
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(gl_ChartsGet(MODE_FIRST, plant.cpu, out, chart, tx.h())).id, RES_OK);
    writeName(tx.h(), b, "B2");
    ASSERT_EQ(read(gl_ChartsGet(MODE_NEXT, plant.cpu, out, chart, tx.h())).id, RES_LAST_CHART);
    EXPECT_STREQ(out.name, "B2");
    tx.abort();
  }
  ASSERT_EQ(read(gl_ChartsGet(MODE_FIRST, plant.cpu, out, chart, TV_OWN_TRANSACTION)).id, RES_OK);
  {
    tvtest::Tx tx;
    writeName(tx.h(), b, "B3");
    tx.commit();
  }
  ASSERT_EQ(read(gl_ChartsGet(MODE_NEXT, plant.cpu, out, chart, TV_OWN_TRANSACTION)).id, RES_LAST_CHART);
  EXPECT_STREQ(out.name, "B3");
}

// Each step's answer carries the location of what ended it, in the export's
// own transaction and in the caller's; a failed key step is the export's
// callee failure.
TEST_F(CpuChartWalk, StepAnswersCarryTheirLocations) {
  tvtest::makeChart(plant.cpu, "A");
  tvtest::makeChart(plant.cpu, "B");
  struct Step {
    std::int32_t mode;
    std::uint32_t id;
    std::uint16_t location;
  };
  // A success is the word 0, without a location.
  const Step steps[] = {{MODE_FIRST, RES_OK, 0}, {MODE_NEXT, RES_LAST_CHART, 38}, {MODE_NEXT, RES_NO_CHART, 11}};
  for (bool own : {true, false}) {
    SCOPED_TRACE(own ? "own transaction" : "caller's transaction");
    tvtest::Tx tx(TM_READ);
    for (const Step& step : steps) {
      OutChart out;
      TvObjectId chart = 0;
      TvResult r = gl_ChartsGet(step.mode, plant.cpu, out, chart, own ? TV_OWN_TRANSACTION : tx.h());
      EXPECT_EQ(read(r).id, step.id);
      EXPECT_EQ(read(r).location, step.location);
    }
  }
  constexpr std::uint32_t kPlanted = 0x60738;
  quassel_ctl_FailCall("tms_KeyNextWithFilter", 1, kPlanted);
  OutChart out;
  TvObjectId chart = 0;
  TvResult r = gl_ChartsGet(MODE_FIRST, plant.cpu, out, chart, TV_OWN_TRANSACTION);
  quassel_ctl_Reset();
  EXPECT_EQ(read(r).id, kPlanted);
  EXPECT_EQ(read(r).location, 2);
  EXPECT_EQ(chart, 0u);
}

// A failure of the sub-chart check or of the property look-up fails the
// step; it never reads as "no sub-charts" or "no comment".
TEST_F(CpuChartWalk, FailedSubChartCheckOrPropertyLookUpFailsTheStep) {
  std::uint64_t outer = tvtest::makeChart(plant.cpu, "Outer", 0, 1, "a comment");
  tvtest::makeChart(plant.cpu, "Inner", outer);
  constexpr std::uint32_t kPlanted = 0x60737;
  for (const char* function : {"tms_PcLinkChildCheck", "tms_InverseReadChecked"}) {
    SCOPED_TRACE(function);
    for (std::uint64_t start : {plant.cpu, plant.project}) {
      OutChart out;
      TvObjectId chart = 0;
      quassel_ctl_FailCall(function, 1, kPlanted);
      TvResult r = gl_ChartsGet(MODE_FIRST, start, out, chart, TV_OWN_TRANSACTION);
      quassel_ctl_Reset();
      EXPECT_EQ(read(r).id, kPlanted);
      EXPECT_EQ(chart, 0u);
    }
  }
  // Unarmed: the comment and the sub-chart flag as they are.
  OutChart out;
  TvObjectId chart = 0;
  ASSERT_EQ(read(gl_ChartsGet(MODE_FIRST, plant.cpu, out, chart, TV_OWN_TRANSACTION)).id, RES_OK);
  ASSERT_EQ(read(gl_ChartsGet(MODE_NEXT, plant.cpu, out, chart, TV_OWN_TRANSACTION)).id, RES_LAST_CHART);
  EXPECT_EQ(chart, outer);
  EXPECT_STREQ(out.comment, "a comment");
  EXPECT_EQ(out.hasSubCharts, 1);
}

// A failed read of the chart's body, where a step takes the fail-safe
// behaviour from, fails the step in its own transaction and leaves a caller's
// transaction unable to commit, whether the walk starts from a CPU or from the
// project. The body read is the last inverse-link read of a first step.
TEST_F(CpuChartWalk, FailedBodyReadOfTheBehaviourFailsTheStepOrTheCallersCommit) {
  tvtest::makeChart(plant.cpu, "A", 0, 1, "a comment");
  constexpr std::uint32_t kPlanted = 0x60739;
  auto inverseReads = [](std::uint64_t start) {
    OutChart out;
    TvObjectId chart = 0;
    quassel_ctl_CallCounting(1);
    EXPECT_EQ(read(gl_ChartsGet(MODE_FIRST, start, out, chart, TV_OWN_TRANSACTION)).id, RES_LAST_CHART);
    const std::string counts = quassel_ctl_CallCounts();
    quassel_ctl_CallCounting(0);
    const std::string name = "tms_InverseReadChecked ";
    const std::size_t at = counts.find(name);
    return at == std::string::npos ? 0 : std::stoi(counts.substr(at + name.size()));
  };
  for (std::uint64_t start : {plant.cpu, plant.project}) {
    SCOPED_TRACE(start == plant.cpu ? "from the CPU" : "from the project");
    const int n = inverseReads(start);
    ASSERT_GE(n, 2);  // the property object's, then the body's
    for (bool own : {true, false}) {
      SCOPED_TRACE(own ? "own transaction" : "caller's transaction");
      std::uint16_t t = 0;
      if (!own) {
        ASSERT_EQ(read(tms_TransactionBegin(0xFFFF, TM_READ, &t)).id, 0u);
      }
      OutChart out;
      TvObjectId chart = 0;
      quassel_ctl_FailCall("tms_InverseReadChecked", n, kPlanted);
      TvResult r = gl_ChartsGet(MODE_FIRST, start, out, chart, own ? TV_OWN_TRANSACTION : t);
      quassel_ctl_Reset();
      if (own || read(r).id == kPlanted) {
        // The server's fail-safe check answers the failed read itself.
        EXPECT_EQ(read(r).id, kPlanted);
        if (!own) {
          EXPECT_EQ(read(tms_TransactionAbort(t)).id, 0u);
        }
      } else {
        EXPECT_EQ(read(r).id, RES_LAST_CHART);
        EXPECT_STREQ(out.name, "A");
        EXPECT_EQ(read(tms_TransactionCommit(t)).id, kPlanted);
      }
    }
  }
}

}  // namespace

namespace {

// Names and comments of every length class a step copies differently (under
// 4 bytes, 4 to 7, 8 to 16, longer) arrive whole, each in its own chart's
// record, with nothing but zeros after them; the key walk resumes between
// keys of those lengths, one a prefix of the next.
TEST_F(CpuChartWalk, NamesAndCommentsOfEveryLengthArriveWhole) {
  struct Made {
    const char* name;
    const char* comment;
  };
  const Made made[] = {
      {"A", ""},
      {"Ab", "c"},
      {"Abc", "cde"},
      {"Abcd", "cdef"},
      {"Abcdefg", "cdefghi"},
      {"Abcdefgh", "cdefghij"},
      {"Abcdefghijklmno", "cdefghijklmnopq"},
      {"Abcdefghijklmnop", "cdefghijklmnopqr"},
      {"Abcdefghijklmnopq", "cdefghijklmnopqrs"},
      {"Abcdefghijklmnopqrstu", "a comment long enough to take the copy of a long text, 64 bytes"},
  };
  for (const Made& m : made) tvtest::makeChart(plant.cpu, m.name, 0, 1, m.comment);
  for (bool own : {true, false}) {
    SCOPED_TRACE(own ? "own transaction" : "caller's transaction");
    tvtest::Tx tx(TM_READ);
    std::size_t i = 0;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      OutChart out;
      std::memset(&out, 0x5A, sizeof out);  // a step zeroes what it does not fill
      TvObjectId chart = 0;
      const std::uint32_t e = read(gl_ChartsGet(mode, plant.cpu, out, chart, own ? TV_OWN_TRANSACTION : tx.h())).id;
      if (e == RES_NO_CHART) break;
      ASSERT_TRUE(e == RES_OK || e == RES_LAST_CHART) << e;
      ASSERT_LT(i, std::size(made));
      SCOPED_TRACE(made[i].name);
      const std::string name(made[i].name), comment(made[i].comment);
      EXPECT_EQ(std::string(out.name, sizeof out.name), name + std::string(sizeof out.name - name.size(), '\0'));
      EXPECT_EQ(std::string(out.comment, sizeof out.comment),
                comment + std::string(sizeof out.comment - comment.size(), '\0'));
      EXPECT_EQ(e == RES_LAST_CHART, i + 1 == std::size(made));
      ++i;
    }
    EXPECT_EQ(i, std::size(made));
  }
}

}  // namespace
}  // namespace charts_cpu_walk_test
