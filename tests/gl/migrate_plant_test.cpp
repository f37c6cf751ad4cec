// Migration of a chart of a project built through the exports alone: the
// host's service describes the chart it is asked about from the plant
// hierarchy (the chart and the charts nested in it are control modules), and
// the copy lies in the destination folder.
#include <cstring>
#include <string>
#include <vector>

#include <morrin/client/selection.h>
#include <talvex/gl_migrate.h>
#include <talvex/isa.h>
#include <talvex/talvex.h>

#include "host/service_control.h"
#include "quassel/control.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/folders.h"
#include "support/projects.h"

namespace migrate_plant_test {
namespace {

using tvtest::read;
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

tagTOD todOf(std::uint64_t object) {
  OD od{};
  EXPECT_EQ(read(gl_ObjectId_2_OD(object, &od, kOwn)).id, 0u);
  return tagTOD{od.objectType, od.objectId, od.unitType, od.unitId, od.environmentType, od.environmentId, 0};
}

std::string nameOf(std::uint64_t object) {
  char name[SRV_OBJECT_NAME_SIZE] = {};
  EXPECT_EQ(read(gl_ObjectNameGet(object, name, kOwn)).id, 0u);
  return name;
}

// The control objects below a parent, or tied to a chart object (parent 0).
std::vector<std::uint64_t> ctrlObjects(std::uint64_t parent, std::uint64_t chartObject) {
  std::vector<std::uint64_t> out;
  for (std::int32_t mode = MODE_FIRST; out.size() < 20; mode = MODE_NEXT) {
    CtrlEle e{};
    TvObjectId id = 0;
    std::uint32_t r = read(isa_CtrlEleGet(mode, parent, chartObject, &e, &id, kOwn)).id;
    if (r != RES_OK && r != RES_LAST_ITEM) break;
    out.push_back(id);
    if (r == RES_LAST_ITEM) break;
  }
  return out;
}

// The charts in a folder.
std::vector<std::uint64_t> chartsIn(std::uint64_t folder) {
  std::vector<std::uint64_t> out;
  HierCursor cursor{};
  for (std::int32_t mode = MODE_FIRST; out.size() < 20; mode = MODE_NEXT) {
    TvObjectId child = 0;
    OutObject record{};
    std::uint32_t e = read(gl_HiersGet(mode, folder, 3, &cursor, &child, &record, kOwn)).id;
    if (e != RES_OK && e != RES_LAST_ITEM) break;
    out.push_back(child);
    if (e == RES_LAST_ITEM) break;
  }
  return out;
}

// A project with a Y5 CPU and the folders AREA and OTHER; chart C in AREA
// with chart N nested in it, and chart L in no folder.
class PlantMigration : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    host_ctl_ServiceReset();  // no scripted tree: the service describes the chart
    project = tvtest::makeProject(tvtest::uniqueName("P").c_str());
    cpu = tvtest::makeCpu(project, "CPU1", CF_Y5);
    area = tvtest::makeFolder(project, "AREA");
    other = tvtest::makeFolder(project, "OTHER");
    c = tvtest::makeChart(cpu, "C");
    n = tvtest::makeChart(cpu, "N", c);
    l = tvtest::makeChart(cpu, "L");
    ASSERT_EQ(read(gl_ObjectHierAssign(c, area, kOwn)).id, 0u);
  }
  void TearDown() override {
    host_ctl_ServiceReset();
    FreshDatabase::TearDown();
  }
  std::uint64_t project = 0, cpu = 0, area = 0, other = 0, c = 0, n = 0, l = 0;
};

TEST_F(PlantMigration, TheChartAndItsNestedChartBecomeModulesOfTheCopyInTheFolder) {
  TvObjectId copy = 0;
  tvtest::Word w = read(gl_MigrateToControlModule(c, todOf(other), &copy, kOwn));
  ASSERT_EQ(w.id, 0u) << std::hex << w.location;
  ASSERT_NE(copy, 0u);
  EXPECT_NE(copy, c);
  // The copy lies in the destination folder; the original stays where it was.
  EXPECT_EQ(chartsIn(other), std::vector<std::uint64_t>{copy});
  EXPECT_EQ(chartsIn(area), std::vector<std::uint64_t>{c});
  // The copy's control module, and below it the module of the nested chart's
  // copy, tied to it.
  std::vector<std::uint64_t> roots = ctrlObjects(0, copy);
  ASSERT_EQ(roots.size(), 1u);
  CtrlEle e{};
  TvObjectId id = 0;
  ASSERT_EQ(read(isa_CtrlEleGet(MODE_FIRST, 0, copy, &e, &id, kOwn)).id, RES_LAST_ITEM);
  EXPECT_EQ(e.kind, COK_CTRL_MODULE);
  EXPECT_EQ(std::string(e.name), nameOf(copy));
  std::vector<std::uint64_t> below = ctrlObjects(roots[0], 0);
  ASSERT_EQ(below.size(), 1u);
  // The original charts got nothing; the working context is closed.
  EXPECT_TRUE(ctrlObjects(0, c).empty());
  EXPECT_TRUE(ctrlObjects(0, n).empty());
  EXPECT_EQ(host_ctl_ServiceOpenContexts(), 0);
  EXPECT_EQ(host_ctl_ServiceRegistrations(), 0);
}

TEST_F(PlantMigration, EachChartIsDescribedAsItself) {
  // L has no nested chart: one module, for L's copy.
  TvObjectId copyOfL = 0;
  ASSERT_EQ(read(gl_MigrateToControlModule(l, todOf(area), &copyOfL, kOwn)).id, 0u);
  std::vector<std::uint64_t> roots = ctrlObjects(0, copyOfL);
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_TRUE(ctrlObjects(roots[0], 0).empty());
  std::vector<std::uint64_t> placed = chartsIn(area);
  EXPECT_EQ(placed.size(), 2u);  // C and L's copy
}

TEST_F(PlantMigration, AFolderOfAnotherProjectOrAGoneFolderIsRefused) {
  std::uint64_t elsewhere = tvtest::makeProject(tvtest::uniqueName("Q").c_str());
  std::uint64_t foreign = tvtest::makeFolder(elsewhere, "FOREIGN");
  tagTOD gone = todOf(other);
  ASSERT_EQ(read(gl_HierDelete(other, kOwn)).id, 0u);
  for (const tagTOD& destination : {todOf(foreign), gone}) {
    const std::string before = quassel_ctl_Dump();
    TvObjectId copy = 0;
    tvtest::Word w = read(gl_MigrateToControlModule(c, destination, &copy, kOwn));
    EXPECT_NE(w.id, 0u);
    EXPECT_EQ(quassel_ctl_Dump(), before);
    EXPECT_EQ(host_ctl_ServiceOpenContexts(), 0);
    EXPECT_EQ(host_ctl_ServiceRegistrations(), 0);
  }
}

}  // namespace
}  // namespace migrate_plant_test
