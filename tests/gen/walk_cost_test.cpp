// What the generator's walks cost per element they deliver, counted in
// platform calls (store and server) at two sizes of the same shape: a walk
// whose step costs O(1) amortised makes about as many calls per element over
// a large chart or task as over a small one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <talvex/gen.h>
#include <talvex/talvex.h>

#include <quassel.h>
#include <records/block.h>

#include "support/call_counts.h"
#include "support/charts.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/sfc.h"
#include "support/y5.h"

namespace walk_cost_test {
namespace {

using tvtest::read;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Calls per delivered element may grow by at most this factor from the small
// size to the large one.
constexpr double kGrowth = 1.5;

struct Cost {
  long calls = 0;
  long delivered = 0;
  std::string top;
  double perElement() const { return delivered ? static_cast<double>(calls) / static_cast<double>(delivered) : 0; }
};

void expectFlat(const char* what, const Cost& small, const Cost& large) {
  ASSERT_GT(small.delivered, 0) << what;
  ASSERT_GT(large.delivered, small.delivered) << what;
  EXPECT_LE(large.perElement(), kGrowth * small.perElement())
      << what << ": " << small.perElement() << " calls per element at " << small.delivered << ", "
      << large.perElement() << " at " << large.delivered << "\nlarge:\n"
      << large.top;
}

// ---- SFC charts ------------------------------------------------------------------

class SfcWalkCost : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
  }
  // An SFC chart whose main sequence holds pairs + 2 steps and pairs + 1
  // transitions, one after the other.
  tvtest::SfcChart chart(std::uint16_t pairs) {
    tvtest::SfcChart s = tvtest::makeSfcChart(plant.cpu, tvtest::uniqueName("S").c_str());
    TvObjectId anchor = 0;
    std::int16_t count = 0;
    EXPECT_EQ(read(sfc_TopoEleInsert(s.sequence, s.transition, STEP, 0, TRANSITION, 0, &anchor, &count, pairs, kOwn)).id,
              RES_OK);
    return s;
  }
  // The steps of a sequence, each with its neighbour counts.
  Cost steps(std::uint64_t sequence, std::vector<std::uint64_t>* ids = nullptr) {
    Cost c;
    tvtest::CallCounts n = tvtest::countCalls([&] {
      OutY5Step out{};
      for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
        const std::uint32_t e = read(gen_Y5StepsGet(mode, sequence, &out, kOwn)).id;
        if (e != RES_OK && e != RES_LAST_STEP) break;
        ++c.delivered;
        if (ids) ids->push_back(out.stepId);
        if (e == RES_LAST_STEP) break;
      }
    });
    c.calls = n.total();
    c.top = n.top();
    return c;
  }
  Cost transitions(std::uint64_t sequence) {
    Cost c;
    tvtest::CallCounts n = tvtest::countCalls([&] {
      OutY5Transition out{};
      for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
        const std::uint32_t e = read(gen_Y5TransitionsGet(mode, sequence, &out, kOwn)).id;
        if (e != RES_OK && e != RES_LAST_TRANSITION) break;
        ++c.delivered;
        if (e == RES_LAST_TRANSITION) break;
      }
    });
    c.calls = n.total();
    c.top = n.top();
    return c;
  }
  // The successors of every step.
  Cost successors(const std::vector<std::uint64_t>& stepIds) {
    Cost c;
    tvtest::CallCounts n = tvtest::countCalls([&] {
      for (std::uint64_t step : stepIds) {
        OutY5SfcNeighbour out{};
        for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
          const std::uint32_t e = read(gen_Y5StepSuccsGet(mode, step, &out, kOwn)).id;
          if (e != RES_OK && e != RES_LAST_TRANSITION) break;
          ++c.delivered;
          if (e == RES_LAST_TRANSITION) break;
        }
      }
    });
    c.calls = n.total();
    c.top = n.top();
    return c;
  }
  tvtest::Plant plant;
};

TEST_F(SfcWalkCost, StepsTransitionsAndNeighboursCostTheSamePerElementAtAnySize) {
  const tvtest::SfcChart small = chart(8), large = chart(998);
  std::vector<std::uint64_t> smallSteps, largeSteps;
  const Cost s = steps(small.sequence, &smallSteps), l = steps(large.sequence, &largeSteps);
  ASSERT_EQ(smallSteps.size(), 10u);
  ASSERT_EQ(largeSteps.size(), 1000u);
  expectFlat("steps", s, l);
  expectFlat("transitions", transitions(small.sequence), transitions(large.sequence));
  // The end step has no successor: one fewer than the steps.
  const Cost ss = successors(smallSteps), ls = successors(largeSteps);
  EXPECT_EQ(ss.delivered, 9);
  EXPECT_EQ(ls.delivered, 999);
  expectFlat("step successors", ss, ls);
}

// ---- Block calls of Jix charts in a task ------------------------------------------

class BlockCallCost : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    type = tvtest::makeBlockType(y5.plant.cpu, "FB", {{"IN", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}});
  }
  // A task running the blocks of charts of ten blocks each, chart after chart
  // (every other chart's blocks in a runtime group); each chart's blocks read
  // back through the per-chart walk.
  Cost charts(std::size_t count) {
    const std::uint64_t task = tvtest::makeTask(y5.program);
    std::vector<std::uint64_t> charts;
    std::vector<std::vector<std::uint64_t>> blocks(count);
    for (std::size_t i = 0; i < count; ++i) {
      charts.push_back(tvtest::makeChart(y5.plant.cpu, tvtest::uniqueName("C").c_str()));
      const std::uint64_t container = i % 2 ? tvtest::makeGroup(task) : task;
      for (std::uint16_t b = 0; b < 10; ++b) {
        blocks[i].push_back(tvtest::makeBlock(charts[i], type, ("B" + std::to_string(b)).c_str(), 0,
                                              static_cast<std::uint16_t>(1 + 8 * b), 1));
        tvtest::runIn(container, blocks[i].back());
      }
    }
    Cost c;
    tvtest::CallCounts n = tvtest::countCalls([&] {
      for (std::size_t i = 0; i < count; ++i) {
        std::vector<std::uint64_t> read;
        OutY5JixBlock out{};
        for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
          const tvtest::Word w = tvtest::read(gen_Y5JixBlocksGetV6_0(mode, charts[i], task, &out, kOwn));
          if (w.id != RES_OK) {
            EXPECT_EQ(w.id, RES_NO_BLOCK);
            EXPECT_EQ(w.location, 20);
            break;
          }
          read.push_back(out.blockId);
        }
        EXPECT_EQ(read, blocks[i]) << "chart " << i;
        c.delivered += static_cast<long>(read.size());
      }
    });
    c.calls = n.total();
    c.top = n.top();
    return c;
  }
  tvtest::Y5Plant y5;
  std::uint64_t type = 0;
};

TEST_F(BlockCallCost, EachChartsBlocksCostTheSamePerBlockInTasksOfAnySize) {
  const Cost small = charts(1), large = charts(200);
  EXPECT_EQ(small.delivered, 10);
  EXPECT_EQ(large.delivered, 2000);
  expectFlat("chart blocks of a task", small, large);
}

TEST_F(BlockCallCost, AWalkSeesTheRunSequenceAsItStandsAfterAChange) {
  const std::uint64_t task = tvtest::makeTask(y5.program);
  const std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "C");
  const std::uint64_t b1 = tvtest::makeBlock(chart, type, "B1"), b2 = tvtest::makeBlock(chart, type, "B2", 0, 9, 1),
                      b3 = tvtest::makeBlock(chart, type, "B3", 0, 17, 1);
  tvtest::runIn(task, b1);
  tvtest::runIn(task, b2);
  OutY5JixBlock out{};
  ASSERT_EQ(read(gen_Y5JixBlocksGetV6_0(MODE_FIRST, chart, task, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(out.blockId, b1);
  tvtest::runIn(task, b3);  // appended while the walk stands after B1
  ASSERT_EQ(read(gen_Y5JixBlocksGetV6_0(MODE_NEXT, chart, task, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(out.blockId, b2);
  ASSERT_EQ(read(gen_Y5JixBlocksGetV6_0(MODE_NEXT, chart, task, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(out.blockId, b3);
  const tvtest::Word end = read(gen_Y5JixBlocksGetV6_0(MODE_NEXT, chart, task, &out, kOwn));
  EXPECT_EQ(end.id, RES_NO_BLOCK);
  EXPECT_EQ(end.location, 20);
}

// In the caller's transaction, a chart's block walk takes a block's record as
// written between two of its steps, and a block appended to the task there;
// the abort brings back the run sequence and the name of before.
TEST_F(BlockCallCost, AWalkFollowsWritesAndRunSequenceChangesInTheCallersTransactionAndTheAbort) {
  const std::uint64_t task = tvtest::makeTask(y5.program);
  const std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "C");
  const std::uint64_t b1 = tvtest::makeBlock(chart, type, "B1"), b2 = tvtest::makeBlock(chart, type, "B2", 0, 9, 1),
                      b3 = tvtest::makeBlock(chart, type, "B3", 0, 17, 1);
  tvtest::runIn(task, b1);
  tvtest::runIn(task, b2);
  auto walk = [&](TvTransaction t, std::int32_t from, OutY5JixBlock* out) {
    std::vector<std::pair<std::uint64_t, std::string>> seen;
    for (std::int32_t mode = from;; mode = MODE_NEXT) {
      const tvtest::Word w = read(gen_Y5JixBlocksGetV6_0(mode, chart, task, out, t));
      if (w.id != RES_OK) {
        EXPECT_EQ(w.id, RES_NO_BLOCK);
        break;
      }
      seen.emplace_back(out->blockId, out->blockName);
    }
    return seen;
  };
  using Seen = std::vector<std::pair<std::uint64_t, std::string>>;
  TvTransaction t = 0;
  ASSERT_EQ(read(gl_TransactionBegin(&t, kOwn)).id, 0u);
  OutY5JixBlock out{};
  ASSERT_EQ(read(gen_Y5JixBlocksGetV6_0(MODE_FIRST, chart, task, &out, t)).id, RES_OK);
  EXPECT_EQ(out.blockId, b1);
  void* rec = nullptr;
  ASSERT_EQ(read(tms_ObjectWrite(t, b2, &rec)).id, 0u);
  ASSERT_TRUE(talvex::rec::block::name.set(rec, "RENAMED"));
  EXPECT_EQ(walk(t, MODE_NEXT, &out), (Seen{{b2, "RENAMED"}}));
  // B3 appended, then a walk from the start: the index of the run sequence is
  // made anew, then the walk past B1 takes B2's name as written again.
  std::uint64_t element = 0;
  ASSERT_EQ(read(tms_ObjectCreate(t, OK_PROC_SEQ_ELEM, 64, task, &element)).id, 0u);
  ASSERT_EQ(read(tms_PcLinkInsert(t, LK_RUN_SEQ, element, 0, task, 0)).id, 0u);
  ASSERT_EQ(read(tms_PcLinkInsert(t, LK_PROC_SEQ_ELEM, element, 0, b3, 0)).id, 0u);
  ASSERT_EQ(read(gen_Y5JixBlocksGetV6_0(MODE_FIRST, chart, task, &out, t)).id, RES_OK);
  ASSERT_EQ(read(tms_ObjectWrite(t, b2, &rec)).id, 0u);
  ASSERT_TRUE(talvex::rec::block::name.set(rec, "AGAIN"));
  EXPECT_EQ(walk(t, MODE_NEXT, &out), (Seen{{b2, "AGAIN"}, {b3, "B3"}}));
  ASSERT_EQ(read(gl_TransactionAbort(t)).id, 0u);
  EXPECT_EQ(walk(kOwn, MODE_FIRST, &out), (Seen{{b1, "B1"}, {b2, "B2"}}));
}

}  // namespace
}  // namespace walk_cost_test
