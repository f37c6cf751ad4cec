// What the run-sequence list of a task costs per element it delivers,
// counted in platform calls (store and server) at two lengths of the task.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <talvex/talvex.h>

#include "support/call_counts.h"
#include "support/charts.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/y5.h"

namespace task_elements_cost_test {
namespace {

using tvtest::read;

class TaskElementsCost : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    type = tvtest::makeBlockType(y5.plant.cpu, "FB", {{"IN", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}});
  }
  // A task running n blocks of one chart; the calls per element of its list.
  double perElement(std::size_t n, std::string* top) {
    const std::uint64_t task = tvtest::makeTask(y5.program);
    const std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, tvtest::uniqueName("C").c_str());
    std::vector<std::uint64_t> blocks;
    for (std::size_t i = 0; i < n; ++i) {
      blocks.push_back(tvtest::makeBlock(chart, type, ("B" + std::to_string(i)).c_str(), 0,
                                         static_cast<std::uint16_t>(1 + 8 * (i % 100)),
                                         static_cast<std::uint16_t>(1 + 8 * (i / 100))));
      tvtest::runIn(task, blocks.back());
    }
    std::vector<std::uint64_t> listed;
    tvtest::CallCounts counts = tvtest::countCalls([&] {
      for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
        TvObjectId object = 0;
        std::int32_t kind = 0;
        const std::uint32_t e = read(lst_TaskElementsGet(mode, task, &object, &kind, TV_OWN_TRANSACTION)).id;
        if (e != RES_OK && e != RES_LAST_ITEM) break;
        listed.push_back(object);
        if (e == RES_LAST_ITEM) break;
      }
    });
    EXPECT_EQ(listed, blocks);
    *top = counts.top();
    return static_cast<double>(counts.total()) / static_cast<double>(n);
  }
  tvtest::Y5Plant y5;
  std::uint64_t type = 0;
};

TEST_F(TaskElementsCost, EachElementCostsTheSameAtAnyLength) {
  std::string top;
  const double small = perElement(10, &top);
  const double large = perElement(2000, &top);
  EXPECT_LE(large, 1.5 * small) << small << " calls per element of 10, " << large << " of 2,000\n" << top;
}

}  // namespace
}  // namespace task_elements_cost_test
