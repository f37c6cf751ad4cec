// A chart found by its path: every level of the path before the chart's name
// must be the chart's own hierarchy, from the CPU down, no more and no less.
#include <string>

#include "support/charts.h"
#include "support/fixture.h"

namespace chart_path_levels_test {
namespace {

using tvtest::read;

class ChartPathLevels : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    OutObject o{};
    ASSERT_EQ(gl_ObjectAttributesGet(plant.cpu, &o, TV_OWN_TRANSACTION), 0u);
    cpuName = o.name;
    top = tvtest::makeChart(plant.cpu, "Top");
    inner = tvtest::makeChart(plant.cpu, "Inner", top);
    deepest = tvtest::makeChart(plant.cpu, "Deep", inner);
  }
  tvtest::Plant plant;
  std::string cpuName;
  std::uint64_t top = 0, inner = 0, deepest = 0;
};

TEST_F(ChartPathLevels, OnlyTheWholeHierarchyFindsTheChart) {
  const std::string& cpu = cpuName;
  struct Case {
    std::string path;
    std::uint64_t found;  // 0: not found
  } cases[] = {
      {cpu + "\\Top", top},
      {cpu + "\\Top\\Inner", inner},
      {cpu + "\\Top\\Inner\\Deep", deepest},
      {"Top\\Inner", 0},                     // the CPU's level missing
      {"Other\\" + cpu + "\\Top\\Inner", 0},  // a level too many in front
      {"\\" + cpu + "\\Top\\Inner", 0},       // an empty level in front
      {cpu + "\\\\Top\\Inner", 0},            // an empty level between
      {cpu + "\\Inner\\Deep", 0},             // a level left out in the middle
      {cpu + "\\Inner\\Top\\Deep", 0},        // the levels swapped
      {cpu + "\\Tops\\Inner", 0},             // a level longer than the chart's
      {cpu + "\\op\\Inner", 0},               // a level that is the end of the chart's
      {cpu + "X\\Top\\Inner", 0},             // another CPU's name
  };
  for (const Case& c : cases) {
    TvObjectId chart = 99;
    TvResult r = gl_ChartIdGet(plant.project, c.path.c_str(), &chart, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, c.found ? 0u : RES_CHART_NOT_FOUND) << c.path;
    EXPECT_EQ(chart, c.found) << c.path;
  }
}

}  // namespace
}  // namespace chart_path_levels_test
