// What the first step of a chart walk asks the server: the library flag and
// family of the chart's CPU (answers the server keeps while the store is
// unchanged) and the assigned-object check, whose candidates are built anew
// for each chart a reader turns to.
#include <cstring>
#include <functional>
#include <string>

#include <morrin/core/filters.h>
#include <quassel/change_stamp.h>
#include <records/cpu.h>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "quassel/read_generation.h"
#include "support/charts.h"
#include "support/connections.h"

namespace walk_start_test {
namespace {

using tvtest::read;

constexpr std::uint32_t kPlanted = 0x60737;

class WalkStart : public tvtest::ConnectionChart {
 protected:
  // The library flag and family of an object in transaction t.
  struct Facts {
    tvtest::Word library{};
    std::int32_t isLibrary = -1;
    tvtest::Word family{};
    std::int32_t cpuFamily = -1;
  };
  Facts facts(std::uint16_t t, std::uint64_t object) {
    Facts f;
    f.library = read(srv_IsLibraryObject(t, object, &f.isLibrary));
    f.family = read(srv_CPUFamilyGet(t, object, &f.cpuFamily));
    return f;
  }
  // Writes the CPU's library flag and family in transaction t.
  void setCpu(std::uint16_t t, std::uint8_t library, std::uint8_t family) {
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(t, plant.cpu, &w)).id, 0u);
    talvex::rec::cpu::library.set(w, library);
    talvex::rec::cpu::family.set(w, family);
  }
  std::int32_t plantFamily() {
    tvtest::Tx tx(TM_READ);
    std::int32_t f = -1;
    EXPECT_EQ(read(srv_CPUFamilyGet(tx.h(), plant.cpu, &f)).id, 0u);
    return f;
  }
};

TEST_F(WalkStart, TheCpuFactsFollowEveryChangeOfTheCpuRecord) {
  const std::int32_t original = plantFamily();
  ASSERT_NE(original, 77);
  auto expect = [&](std::uint16_t t, std::int32_t library, std::int32_t family, const char* what) {
    // The chart last and first: the answer kept at the end of one look is
    // the one asked first at the next.
    for (std::uint64_t object : {chart, b2, plant.cpu, chart}) {
      Facts f = facts(t, object);
      EXPECT_EQ(f.library.id, 0u) << what;
      EXPECT_EQ(f.family.id, 0u) << what;
      EXPECT_EQ(f.isLibrary, library) << what << " object " << object;
      EXPECT_EQ(f.cpuFamily, family) << what << " object " << object;
    }
  };
  {
    tvtest::Tx tx(TM_READ);
    expect(tx.h(), 0, original, "before");
    expect(tx.h(), 0, original, "asked again");
  }
  {
    tvtest::Tx tx;
    setCpu(tx.h(), 1, 77);
    expect(tx.h(), 1, 77, "written, in the writing transaction");
    tx.abort();
  }
  {
    tvtest::Tx tx(TM_READ);
    expect(tx.h(), 0, original, "after the abort");
  }
  {
    tvtest::Tx tx;
    setCpu(tx.h(), 1, 77);
    tx.commit();
  }
  {
    tvtest::Tx tx(TM_READ);
    expect(tx.h(), 1, 77, "after the commit");
  }
}

TEST_F(WalkStart, TheCpuOfAnObjectIsLookedUpAgainAfterAnyChange) {
  const std::int32_t family = plantFamily();
  // Asked twice in a row, then each change in a transaction: the answer kept
  // for the block must not outlive it.
  struct Case {
    const char* what;
    std::function<void(std::uint16_t)> change;
    std::uint32_t library, family;
  } cases[] = {
      {"block deleted", [&](std::uint16_t t) { ASSERT_EQ(read(tms_ObjectDelete(t, b2)).id, 0u); }, RES_NOT_FOUND,
       RES_NOT_FOUND},
      {"nothing changed", [](std::uint16_t) {}, 0u, 0u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvtest::Tx tx;
    for (int i = 0; i < 2; ++i) {
      Facts f = facts(tx.h(), b2);
      ASSERT_EQ(f.family.id, 0u);
      ASSERT_EQ(f.cpuFamily, family);
    }
    c.change(tx.h());
    Facts f = facts(tx.h(), b2);
    EXPECT_EQ(f.library.id, c.library);
    EXPECT_EQ(f.family.id, c.family);
    tx.abort();
    tvtest::Tx again(TM_READ);
    f = facts(again.h(), b2);
    EXPECT_EQ(f.family.id, 0u) << "after the abort";
    EXPECT_EQ(f.cpuFamily, family) << "after the abort";
  }
}

TEST_F(WalkStart, AKeptAnswerStillRefusesATransactionThatIsNotOpen) {
  std::uint16_t closed = 0;
  {
    tvtest::Tx tx(TM_READ);
    closed = tx.h();
    Facts f = facts(tx.h(), chart);  // kept for the chart
    ASSERT_EQ(f.library.id, 0u);
    ASSERT_EQ(f.family.id, 0u);
  }
  Facts f = facts(closed, chart);
  EXPECT_EQ(f.library.id, TMS_BAD_HANDLE);
  EXPECT_EQ(f.family.id, TMS_BAD_HANDLE);
  EXPECT_EQ(f.isLibrary, 0);
  EXPECT_EQ(f.cpuFamily, 0);
}

TEST_F(WalkStart, AFailedReadOfTheCpuLookUpIsAFailureNotAnAnswer) {
  // Each store call the look-up of a chart's CPU facts makes; the kept answer
  // is for another object, so each of them is made.
  const std::int32_t family = plantFamily();
  for (const char* function : {"quassel_idx_ReadGeneration", "dots_RepresentativeIdGet2", "tms_ObjectRead"}) {
    for (bool library : {true, false}) {
      SCOPED_TRACE(std::string(function) + (library ? " library" : " family"));
      tvtest::Tx tx(TM_READ);
      ASSERT_EQ(facts(tx.h(), plant.cpu).library.id, 0u);
      quassel_ctl_FailCall(function, 1, kPlanted);
      std::int32_t value = -1;
      tvtest::Word w = library ? read(srv_IsLibraryObject(tx.h(), chart, &value))
                               : read(srv_CPUFamilyGet(tx.h(), chart, &value));
      quassel_ctl_Reset();
      EXPECT_EQ(w.id, kPlanted);
      EXPECT_EQ(value, 0);
      // Nothing of the failed look-up was kept.
      Facts again = facts(tx.h(), chart);
      EXPECT_EQ(again.library.id, 0u);
      EXPECT_EQ(again.isLibrary, 0);
      EXPECT_EQ(again.cpuFamily, family);
    }
  }
}

TEST_F(WalkStart, ObjectsWithoutACpuAnswerAsBefore) {
  tvtest::Tx tx(TM_READ);
  const std::uint64_t gone = ~std::uint64_t{0} >> 8;
  // The project has no CPU of its own: not a library, no family.
  Facts project = facts(tx.h(), plant.project);
  EXPECT_EQ(project.library.id, 0u);
  EXPECT_EQ(project.isLibrary, 0);
  EXPECT_EQ(project.family.id, DOTS_NO_REPRESENTATIVE);
  Facts missing = facts(tx.h(), gone);
  EXPECT_EQ(missing.library.id, RES_NOT_FOUND);
  EXPECT_EQ(missing.family.id, RES_NOT_FOUND);
}

TEST_F(WalkStart, TheStoreGenerationForAReaderChecksTheTransaction) {
  const void* store = nullptr;
  std::uint64_t generation = 0, stamp = 0;
  std::uint16_t closed = 0;
  {
    tvtest::Tx tx(TM_READ);
    closed = tx.h();
    ASSERT_EQ(quassel_idx_ReadGeneration(tx.h(), &store, &generation), 0u);
    ASSERT_EQ(read(tms_ChangeStampGet(tx.h(), &stamp)).id, 0u);
    EXPECT_NE(store, nullptr);
    EXPECT_EQ(generation, stamp);
  }
  {
    tvtest::Tx tx;
    setCpu(tx.h(), 0, 3);
    const void* now = nullptr;
    std::uint64_t after = 0;
    ASSERT_EQ(quassel_idx_ReadGeneration(tx.h(), &now, &after), 0u);
    EXPECT_EQ(now, store);
    EXPECT_GT(after, generation);
    tx.commit();
  }
  EXPECT_EQ(quassel_idx_ReadGeneration(closed, &store, &generation), TMS_BAD_HANDLE);
  EXPECT_EQ(store, nullptr);
  EXPECT_EQ(generation, 0u);
  tvtest::Tx tx(TM_READ);
  quassel_ctl_FailCall("quassel_idx_ReadGeneration", 1, kPlanted);
  EXPECT_EQ(quassel_idx_ReadGeneration(tx.h(), &store, &generation), kPlanted);
  quassel_ctl_Reset();
}

// Two charts whose blocks carry an assignment; a control module to tie them to.
class WalkStartAssigned : public tvtest::ConnectionChart {
 protected:
  void SetUp() override {
    ConnectionChart::SetUp();
    other = tvtest::makeChart(plant.cpu, "C2");
    c2b1 = tvtest::makeBlock(other, type, "X1");
    c2b2 = tvtest::makeBlock(other, type, "X2");
    module = tvtest::assignBlocks(plant.cpu, {b1, b2, b3, c2b1, c2b2});
  }
  // The first step of a walk of c; the block's assigned flag (-1: no block).
  std::int32_t first(std::uint64_t c) {
    OutBlock out;
    TvObjectId object = 0, group = 0, link = 0;
    std::uint32_t e = read(jix_BlocksGet(MODE_FIRST, c, 0xFFFF, 0, &object, &group, &link, &out, TV_OWN_TRANSACTION)).id;
    EXPECT_TRUE(e == RES_OK || e == RES_LAST_ITEM_BLOCK) << std::hex << e;
    return e == RES_OK || e == RES_LAST_ITEM_BLOCK ? out.assigned : -1;
  }
  void tie(std::uint64_t block, bool on) {
    tvtest::Tx tx;
    std::uint64_t old = 0;
    ASSERT_EQ(on ? read(tms_PcLinkInsert(tx.h(), LK_CTRL_TIE, block, 0, module, 0)).id
                 : read(tms_PcLinkDelete(tx.h(), LK_CTRL_TIE, block, &old)).id,
              0u);
    tx.commit();
  }
  std::uint64_t other = 0, c2b1 = 0, c2b2 = 0, module = 0;
};

TEST_F(WalkStartAssigned, EachChartIsCheckedForItsOwnTiesWhenWalksAlternate) {
  tie(b3, true);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(first(chart), 1);
    EXPECT_EQ(first(other), 0);
  }
  tie(b3, false);
  tie(c2b2, true);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(first(other), 1);
    EXPECT_EQ(first(chart), 0);
  }
}

TEST_F(WalkStartAssigned, AFailedStepOverTheChartsContentIsTheCheckFailure) {
  tie(c2b2, true);
  // The content of C2's body: two blocks, the second step ends the walk.
  for (int nth : {1, 2}) {
    SCOPED_TRACE(nth);
    tvtest::Tx tx(TM_READ);
    std::uint8_t cursor[8] = {};
    std::uint64_t assigned = 5;
    // The other chart asked in between: C2's candidates are built again.
    read(srv_AssignedObjectsGetWithFilter2(tx.h(), MODE_FIRST, chart, srv_SelectAssignedChartsAndCtrlModules, cursor,
                                           &assigned, 0));
    std::memset(cursor, 0, sizeof cursor);
    assigned = 5;
    quassel_ctl_FailCall("tms_PcLinkNext", nth, kPlanted);
    tvtest::Word w = read(srv_AssignedObjectsGetWithFilter2(tx.h(), MODE_FIRST, other,
                                                            srv_SelectAssignedChartsAndCtrlModules, cursor,
                                                            &assigned, 0));
    quassel_ctl_Reset();
    EXPECT_EQ(w.id, kPlanted);
    EXPECT_EQ(w.location, 2);
    // Nothing of the failed build was kept: the next call finds the tied block.
    std::memset(cursor, 0, sizeof cursor);
    w = read(srv_AssignedObjectsGetWithFilter2(tx.h(), MODE_FIRST, other, srv_SelectAssignedChartsAndCtrlModules,
                                               cursor, &assigned, 0));
    EXPECT_EQ(w.id, RES_LAST_ITEM);
    EXPECT_EQ(assigned, c2b2);
  }
  EXPECT_EQ(first(other), 1);
}

}  // namespace
}  // namespace walk_start_test
