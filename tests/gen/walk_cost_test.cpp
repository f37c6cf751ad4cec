// What the generator's walks cost per element they deliver, counted in
// platform calls (store and server) at two sizes of the same shape: a walk
// whose step costs O(1) amortised makes about as many calls per element over
// a large chart or task as over a small one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <talvex/gen.h>
#include <talvex/talvex.h>

#include "support/call_counts.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/sfc.h"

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

}  // namespace
