// What appending a block to a task's run sequence costs, counted in platform
// calls (store and server) at two lengths of the task: appending costs the
// same whatever the task already holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <talvex/talvex.h>

#include "support/call_counts.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/tasks.h"

namespace append_cost_test {
namespace {

using tvtest::read;

class AppendCost : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    type = tvtest::makeBlockType(plant.cpu, "ADD", {{"A"}}, {{"Q"}});
    cycle = tvtest::taskOfCpu(plant.cpu, "CYCLE");
  }
  // Blocks made on a new chart, then appended one by one to the end of the
  // CPU's first task, as the editor's default placement does; the calls per
  // appended block. The last one's place is checked: the task's length.
  double appendBlocks(std::size_t n) {
    const std::uint64_t chart = tvtest::makeChart(plant.cpu, tvtest::uniqueName("C").c_str());
    std::vector<std::uint64_t> blocks;
    for (std::size_t i = 0; i < n; ++i)
      blocks.push_back(tvtest::makeBlock(chart, type, ("B" + std::to_string(i)).c_str(), 0,
                                         static_cast<std::uint16_t>(1 + 4 * (i % 100)),
                                         static_cast<std::uint16_t>(1 + 4 * (i / 100))));
    tvtest::CallCounts counts = tvtest::countCalls([&] {
      for (std::uint64_t block : blocks) {
        BlockGroupPosControl control{};
        control.operation = 1;
        control.positionGiven = 1;
        std::uint64_t task = cycle, group = 0, position = 0;
        BlockGroupPosOut out{};
        ASSERT_EQ(read(jix_BlockGroupPos(block, &control, &task, &group, &position, &out, TV_OWN_TRANSACTION)).id,
                  0u);
      }
    });
    OutProcSeqPos pos{};
    std::uint64_t task = 0, group = 0;
    EXPECT_EQ(read(jix_BlockMainProcSeqPosGet(blocks.back(), &task, &group, &pos, TV_OWN_TRANSACTION)).id, 0u);
    EXPECT_EQ(task, cycle);
    EXPECT_EQ(pos.runPos4, appended + n) << "the last block's place";
    EXPECT_EQ(pos.runPos5, appended + n) << "the task's length";
    appended += n;
    last = counts.top();
    return static_cast<double>(counts.total()) / static_cast<double>(n);
  }
  tvtest::Plant plant;
  std::uint64_t type = 0, cycle = 0;
  std::size_t appended = 0;
  std::string last;
};

TEST_F(AppendCost, AppendingToATaskCostsTheSameAtAnyLength) {
  const double small = appendBlocks(10);
  const double large = appendBlocks(2000);
  EXPECT_LE(large, 1.5 * small) << small << " calls per appended block with 10 in the task, " << large
                                << " with 2,000\n"
                                << last;
}

}  // namespace
}  // namespace append_cost_test
