// Two threads calling the library at once: the library serialises its calls,
// so an editor thread and a reader thread neither corrupt the store nor see a
// half-made change, and every chart reported made is listed afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <talvex/talvex.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace two_threads_test {
namespace {

constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;
constexpr int kCharts = 150;

std::uint32_t idOf(TvResult r) { return static_cast<std::uint32_t>(gl_ErrorIdGet(r)); }

// The chart names of a CPU, walked in transaction t; false when the walk fails.
bool chartNamesIn(std::uint16_t t, std::uint64_t cpu, std::set<std::string>* names) {
  names->clear();
  OutChart rec{};
  TvObjectId chart = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = idOf(gl_ChartsGet(mode, cpu, rec, chart, t));
    if (e == RES_NO_CHART || e == RES_LAST_CHART) {
      if (e == RES_LAST_CHART) names->insert(rec.name);
      return true;
    }
    if (e != 0) return false;
    names->insert(rec.name);
  }
}

// A walk takes several calls; another thread may change the charts between
// them. Walked inside one call (a transaction callback, which holds the lock
// throughout), it sees one state.
bool chartNames(std::uint64_t cpu, std::set<std::string>* names) {
  struct Walk {
    std::uint64_t cpu;
    std::set<std::string>* names;
    bool ok;
  } walk{cpu, names, false};
  TvResult r = gl_DoTransactionV6_1(
      [](TvTransaction t, void* user) -> int32_t {
        auto* w = static_cast<Walk*>(user);
        w->ok = chartNamesIn(t, w->cpu, w->names);
        return 0;
      },
      &walk, TM_READ, kOwn);
  return idOf(r) == 0 && walk.ok;
}

class TwoThreads : public tvtest::Fixture {};

TEST_F(TwoThreads, AnEditorAndAReaderAtOnceLeaveEveryReportedChartListed) {
  std::uint64_t project = tvtest::makeProject(tvtest::uniqueName("Threads").c_str());
  std::uint64_t cpu = tvtest::makeCpu(project, "CPU1", 0);
  ASSERT_NE(cpu, 0u);

  std::atomic<bool> editing{true};
  std::vector<std::string> made;
  std::thread editor([&] {
    for (int i = 0; i < kCharts; ++i) {
      ChartCreateInput in;
      std::memset(&in, 0, sizeof in);
      std::string name = "C" + std::to_string(i);
      std::strncpy(in.name, name.c_str(), sizeof in.name - 1);
      in.kind = 1;
      TvObjectId chart = 0;
      if (idOf(gl_ChartCreate(cpu, 0, &in, &chart, kOwn)) != 0) continue;
      // Every other chart is renamed right away: the reader must see one
      // name or the other, never a chart without its name.
      if (i % 2 == 0) {
        name += "R";
        if (idOf(gl_ChartRename(chart, name.c_str(), kOwn)) != 0) continue;
      }
      made.push_back(name);
    }
    editing = false;
  });
  int walks = 0, failedWalks = 0;
  std::thread reader([&] {
    std::set<std::string> names;
    while (editing || walks == 0) {
      ++walks;
      if (!chartNames(cpu, &names)) ++failedWalks;
      for (const std::string& n : names) {
        if (n.empty() || n[0] != 'C') ++failedWalks;  // a half-made chart
      }
    }
  });
  editor.join();
  reader.join();

  EXPECT_EQ(made.size(), static_cast<std::size_t>(kCharts));
  EXPECT_EQ(failedWalks, 0) << "of " << walks << " walks";
  std::set<std::string> names;
  ASSERT_TRUE(chartNames(cpu, &names));
  for (const std::string& n : made) EXPECT_EQ(names.count(n), 1u) << n;
  EXPECT_EQ(names.size(), made.size());
}

// A callback that calls back into the library on the same thread goes on:
// the lock is re-entrant.
TEST_F(TwoThreads, ACallbackCallsBackIntoTheLibraryWhileItsCallRuns) {
  std::uint64_t project = tvtest::makeProject(tvtest::uniqueName("Reentry").c_str());
  struct State {
    std::uint64_t project;
    std::uint32_t inner;
  } state{project, 1};
  TvResult r = gl_DoTransaction(
      [](TvTransaction t, void* user) -> int32_t {
        auto* s = static_cast<State*>(user);
        CpuCreateInfo info{0, 0};
        TvObjectId cpu = 0;
        s->inner = static_cast<std::uint32_t>(gl_ErrorIdGet(gl_CpuCreate(s->project, 0, "Inner", &info, &cpu, t)));
        return 0;
      },
      &state, kOwn);
  EXPECT_EQ(idOf(r), 0u);
  EXPECT_EQ(state.inner, 0u);
}

}  // namespace
}  // namespace two_threads_test
