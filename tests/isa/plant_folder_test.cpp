// Root control modules of charts placed in folders of the plant hierarchy,
// built through the exports only: the folder the chart lies in is the host
// object the new module is linked to; a chart in no folder gets none.
#include <cstring>
#include <string>

#include <talvex/isa.h>
#include <talvex/talvex.h>

#include <morrin/client/ods.h>

#include "quassel/control.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/folders.h"
#include "support/projects.h"

namespace plant_folder_test {
namespace {

using tvtest::read;
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;
constexpr std::int32_t kHostLink = 17830039;

OD odOf(std::uint64_t object) {
  OD od{};
  EXPECT_EQ(read(gl_ObjectId_2_OD(object, &od, kOwn)).id, 0u);
  return od;
}

// The control objects tied to a chart, as isa_CtrlEleGet delivers them.
std::vector<std::uint64_t> modulesOf(std::uint64_t chart) {
  std::vector<std::uint64_t> ids;
  for (std::int32_t mode = MODE_FIRST; ids.size() < 20; mode = MODE_NEXT) {
    CtrlEle e{};
    TvObjectId id = 0;
    std::uint32_t r = read(isa_CtrlEleGet(mode, 0, chart, &e, &id, kOwn)).id;
    if (r != RES_OK && r != RES_LAST_ITEM) break;
    ids.push_back(id);
    if (r == RES_LAST_ITEM) break;
  }
  return ids;
}

class PlantFolders : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    project = tvtest::makeProject(tvtest::uniqueName("P").c_str());
    cpu = tvtest::makeCpu(project, "CPU1", CF_Y5);
    area = tvtest::makeFolder(project, "AREA");
    unit = tvtest::makeFolder(area, "UNIT");
    placed = tvtest::makeChart(cpu, "PLACED");
    nested = tvtest::makeChart(cpu, "NESTED", placed);
    loose = tvtest::makeChart(cpu, "LOOSE");
    ASSERT_EQ(read(gl_ObjectHierAssign(placed, unit, kOwn)).id, 0u);
  }

  std::uint64_t create(std::uint64_t chart, const char* name, tvtest::Word* w) {
    CtrlEle e;
    std::memset(&e, 0, sizeof e);
    e.kind = COK_CTRL_MODULE;
    std::strncpy(e.name, name, 64);
    TvObjectId id = 0;
    *w = read(isa_CtrlObjectCreate(0, chart, &e, &id, kOwn));
    return id;
  }

  std::uint64_t project = 0, cpu = 0, area = 0, unit = 0, placed = 0, nested = 0, loose = 0;
};

TEST_F(PlantFolders, TheFolderIsAThcObjectOfTheHostNamedByTheFolder) {
  OD od = odOf(unit);
  EXPECT_EQ(od.objectType, static_cast<std::int32_t>(TOD_TYPE_THC));
  EXPECT_EQ(static_cast<std::uint64_t>(od.objectId), unit);
  OD projectOd = odOf(project);
  EXPECT_EQ(od.environmentType, projectOd.objectType);
  EXPECT_EQ(od.environmentId, projectOd.objectId);
  // And back.
  tagTOD tod{od.objectType, od.objectId, od.unitType, od.unitId, od.environmentType, od.environmentId, 0};
  TvObjectId id = 0;
  ASSERT_EQ(read(gl_OD_2_ObjectId(tod, &id, kOwn)).id, 0u);
  EXPECT_EQ(id, unit);
  // A Thc object of the host's own (no environment) names no folder.
  tagTOD own{TOD_TYPE_THC, static_cast<std::int32_t>(unit), 0, 0, 0, 0, 0};
  EXPECT_NE(read(gl_OD_2_ObjectId(own, &id, kOwn)).id, 0u);
}

TEST_F(PlantFolders, ARootModuleOfAPlacedChartIsLinkedToItsFolder) {
  // The chart placed in the folder, and a chart nested in it (whose root chart
  // is the placed one).
  for (std::uint64_t chart : {placed, nested}) {
    SCOPED_TRACE(chart == placed ? "placed" : "nested");
    tvtest::Word w{};
    std::uint64_t m = create(chart, chart == placed ? "M1" : "M2", &w);
    ASSERT_EQ(w.id, 0u) << std::hex << w.location;
    ASSERT_NE(m, 0u);
    EXPECT_EQ(modulesOf(chart), std::vector<std::uint64_t>{m});
    tvtest::Tx tx(TM_READ);
    std::uint8_t cursor[SRV_LINKS_CURSOR] = {};
    OD target{};
    std::int32_t type = 0, index = 0;
    ASSERT_EQ(read(srv_LinksGet(tx.h(), MODE_FIRST, m, kHostLink, 0, cursor, &type, &index, &target)).id,
              165u);  // the one link, the last
    OD folder = odOf(unit);
    EXPECT_EQ(std::memcmp(&target, &folder, sizeof target), 0);
  }
}

TEST_F(PlantFolders, AChartInNoFolderGetsNoRootModule) {
  const std::string before = quassel_ctl_Dump();
  tvtest::Word w{};
  std::uint64_t m = create(loose, "M3", &w);
  EXPECT_EQ(w.id, 70u);
  EXPECT_EQ(w.location, 140u);
  EXPECT_EQ(m, 0u);
  EXPECT_TRUE(modulesOf(loose).empty());
  EXPECT_EQ(quassel_ctl_Dump(), before);
  // Placed in a folder through the exports, it gets one.
  ASSERT_EQ(read(gl_ObjectHierAssign(loose, area, kOwn)).id, 0u);
  m = create(loose, "M3", &w);
  EXPECT_EQ(w.id, 0u) << std::hex << w.location;
  EXPECT_EQ(modulesOf(loose), std::vector<std::uint64_t>{m});
}

TEST_F(PlantFolders, AChartMovedOutOfItsFolderHasNoneAgain) {
  ASSERT_EQ(read(gl_ObjectHierMove(placed, 0, kOwn)).id, 0u);
  tvtest::Word w{};
  EXPECT_EQ(create(placed, "M4", &w), 0u);
  EXPECT_EQ(w.id, 70u);
  EXPECT_EQ(w.location, 140u);
}

}  // namespace
}  // namespace plant_folder_test
