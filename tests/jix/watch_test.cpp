// Watch lists of a controller resource and the repairs of a CPU's program.
#include <cstring>

#include <quassel.h>
#include <records/resource.h>
#include <talvex/jix_tools.h>

#include "support/charts.h"
#include "support/fixture.h"

namespace watch_test {
namespace {

using tvtest::read;

// Runs the jix_WatchList calls against one CPU, and in the last test jix_ErrorRepair and
// jix_Y5IkConsistencySet. SetUp leaves a plant with one chart, a block type without pins and an
// empty list "List1". The fill helper sets that list's elements, which the tests then read back,
// refuse or delete. Calls run in transactions of their own, and read turns each result into an id
// and a location to compare.
class Watch : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    chart = tvtest::makeChart(plant.cpu, tvtest::uniqueName("W").c_str());
    type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("T").c_str(), {}, {});
    // The create call hands back no list id, so it is fetched afterwards. Creating through the
    // chart and asking through the CPU meets the same list because both lead to one resource.
    ASSERT_EQ(read(jix_WatchListCreate(chart, "List1", 0, TV_OWN_TRANSACTION)).id, 0u);
    ASSERT_EQ(read(jix_WatchListLastGet(plant.cpu, &list, TV_OWN_TRANSACTION)).id, 0u);
    ASSERT_NE(list, 0u);
  }
  // Flags count from 1 in argument order, so fill({b1, b2, chart}) stores 1, 2 and 3. A failed
  // assertion leaves fill but not the calling test.
  void fill(std::initializer_list<std::uint64_t> objects) {
    std::vector<WatchListElement> e;
    int flag = 1;
    for (std::uint64_t o : objects) e.push_back({o, flag++, {}});
    std::uint16_t n = static_cast<std::uint16_t>(e.size());
    ASSERT_EQ(read(jix_WatchListSet(list, e.data(), &n, TV_OWN_TRANSACTION)).id, 0u);
  }
  tvtest::Plant plant;
  std::uint64_t chart = 0, type = 0, list = 0;
};

TEST_F(Watch, ElementsReadBackWithinTheCapacity) {
  std::uint64_t b1 = tvtest::makeBlock(chart, type, "B1"), b2 = tvtest::makeBlock(chart, type, "B2");
  fill({b1, b2, chart});
  OutWatchList attr{};
  ASSERT_EQ(read(jix_WatchListAttrGet(list, &attr, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_STREQ(attr.name, "List1");
  EXPECT_EQ(attr.count, 3);

  WatchListElement out[4] = {};
  // n goes in as capacity and comes out as count. With 2 for three stored elements, the first two
  // arrive, out[2] stays zero and the id is still 0.
  std::uint16_t n = 2;
  ASSERT_EQ(read(jix_WatchListGet(list, out, &n, TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(out[0].objectId, b1);
  EXPECT_EQ(out[0].flag, 1);
  EXPECT_EQ(out[1].objectId, b2);
  EXPECT_EQ(out[2].objectId, 0u);
  // Set again because the last call left 2 in n; with room for 4 it comes back as 3.
  n = 4;
  ASSERT_EQ(read(jix_WatchListGet(list, out, &n, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(out[2].objectId, chart);
}

TEST_F(Watch, ADeletedObjectIsLeftOutWithItsCode) {
  std::uint64_t b1 = tvtest::makeBlock(chart, type, "B1"), b2 = tvtest::makeBlock(chart, type, "B2");
  fill({b1, b2});
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_BlockDelete(tx.h(), b1)).id, 0u);
    tx.commit();
  }
  WatchListElement out[2] = {};
  std::uint16_t n = 1;
  auto w = read(jix_WatchListGet(list, out, &n, TV_OWN_TRANSACTION));
  // This id comes together with filled output, so a nonzero id does not mean that there is no
  // data.
  EXPECT_EQ(w.id, RES_ELEMENT_GONE);
  EXPECT_EQ(w.location, 31);
  ASSERT_EQ(n, 1);  // the skipped element did not count against the capacity
  EXPECT_EQ(out[0].objectId, b2);
}

TEST_F(Watch, BadInputIsRefused) {
  fill({chart});
  WatchListElement out[1] = {};
  std::uint16_t n = 0;
  auto w = read(jix_WatchListGet(list, out, &n, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(out[0].objectId, 0u);

  n = 1;
  EXPECT_EQ(read(jix_WatchListGet(chart, out, &n, TV_OWN_TRANSACTION)).id, RES_WRONG_KIND);
  // Neither delete nor set hands anything but a watch list to the server.
  w = read(jix_WatchListDelete(chart, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  OutWatchList attr{};
  EXPECT_EQ(read(jix_WatchListAttrGet(list, &attr, TV_OWN_TRANSACTION)).id, 0u);
}

TEST_F(Watch, ListsOfAResourceAndDeletion) {
  EXPECT_EQ(read(jix_WatchListCreate(plant.cpu, "List2", 0, TV_OWN_TRANSACTION)).id, 0u);
  // "List1" exists since SetUp, and a different third argument does not make the name free. The
  // walk below ends at "List2", so no third list was added.
  EXPECT_EQ(read(jix_WatchListCreate(plant.cpu, "List1", 1, TV_OWN_TRANSACTION)).id, 65568u);
  std::uint64_t last = 0;
  ASSERT_EQ(read(jix_WatchListLastGet(chart, &last, TV_OWN_TRANSACTION)).id, 0u);
  // "List2" is newer, yet the last list is still "List1"; once that is deleted the answer is 0,
  // although "List2" remains.
  EXPECT_EQ(last, list);

  OutWatchList out{};
  std::uint64_t id = 0;
  ASSERT_EQ(read(jix_WatchListsGet(MODE_FIRST, chart, &out, &id, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_STREQ(out.name, "List1");
  // The object is 0 here because MODE_NEXT goes on from the preceding MODE_FIRST. RES_LAST_ITEM
  // still delivers a record.
  ASSERT_EQ(read(jix_WatchListsGet(MODE_NEXT, 0, &out, &id, TV_OWN_TRANSACTION)).id, RES_LAST_ITEM);
  EXPECT_STREQ(out.name, "List2");

  ASSERT_EQ(read(jix_WatchListDelete(list, TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(read(jix_WatchListsGet(MODE_FIRST, chart, &out, &id, TV_OWN_TRANSACTION)).id, RES_LAST_ITEM);
  EXPECT_STREQ(out.name, "List2");
  ASSERT_EQ(read(jix_WatchListLastGet(chart, &last, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(last, 0u);
}

TEST_F(Watch, ErrorRepairAndConsistency) {
  EXPECT_EQ(read(jix_ErrorRepair(plant.cpu, TV_OWN_TRANSACTION)).id, 0u);
  auto w = read(jix_ErrorRepair(chart, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 2);
  EXPECT_EQ(read(jix_Y5IkConsistencySet(chart, 1, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(read(jix_Y5IkConsistencySet(chart, 5, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
}

}  // namespace
}  // namespace watch_test
