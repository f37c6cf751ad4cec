// Look-ups the store keeps beside the data: a block found by name follows
// every change of its name, place and life (also by abort, undo and redo and
// by a record written directly); the placement counts follow the blocks'
// flags; the assigned-object walk answers from the store as it is now.
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <morrin/charts/placement.h>
#include <records/block.h>
#include <records/chart.h>
#include <records/jix_body.h>

#include "support/charts.h"
#include "quassel/control.h"
#include "support/call_counts.h"
#include "support/fixture.h"

namespace lookup_kept_test {
namespace {

using tvtest::read;
namespace bl = talvex::rec::block;

class KeptLookup : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN"}}, {{"OUT"}});
    chart = tvtest::makeChart(plant.cpu, "C1");
    other = tvtest::makeChart(plant.cpu, "C2");
    b1 = tvtest::makeBlock(chart, type, "B1");
    b2 = tvtest::makeBlock(chart, type, "B2");
  }
  // gl_BlockIdGet of a name in a chart: the block, or 0 when it answers
  // that there is none.
  std::uint64_t named(std::uint64_t in, const char* name, std::uint16_t t = TV_OWN_TRANSACTION) {
    BlockIdNameRecord record{};
    std::strncpy(record.name, name, 22);
    TvObjectId id = 0;
    TvResult r = gl_BlockIdGet(in, &record, &id, t);
    if (gl_ErrorIdGet(r) != 0) {
      EXPECT_EQ(gl_ErrorIdGet(r), RES_BLOCK_NOT_FOUND) << name;
      return 0;
    }
    return id;
  }
  static void writeName(std::uint16_t t, std::uint64_t block, const char* name) {
    void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(t, block, &r)).id, 0u);
    bl::name.set(r, name);
  }
  std::uint64_t bodyOf(std::uint64_t c) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t body = 0;
    srv_ReplicationIdGet(tx.h(), c, &body);
    return body;
  }

  tvtest::Plant plant;
  std::uint64_t type = 0, chart = 0, other = 0, b1 = 0, b2 = 0;
};

TEST_F(KeptLookup, ABlockIsFoundByTheNameItBearsNow) {
  struct Expect {
    std::uint64_t in;
    const char* name;
    std::uint64_t* block;  // null: none
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    std::vector<Expect> expect;
  };
  std::uint64_t* none = nullptr;
  std::uint32_t done = 0;
  Step steps[] = {
      {"created", [] {}, {{chart, "B1", &b1}, {chart, "B2", &b2}, {other, "B1", none}, {chart, "B3", none}}},
      {"renamed",
       [&] { EXPECT_EQ(gl_ErrorIdGet(jix_BlockRename(b1, "X", TV_OWN_TRANSACTION)), 0u); },
       {{chart, "X", &b1}, {chart, "B1", none}}},
      {"renamed, then aborted",
       [&] {
         tvtest::Tx tx;
         EXPECT_EQ(gl_ErrorIdGet(jix_BlockRename(b1, "Y", tx.h())), 0u);
         EXPECT_EQ(named(chart, "Y", tx.h()), b1);  // seen inside the transaction
         EXPECT_EQ(named(chart, "X", tx.h()), 0u);
         tx.abort();
       },
       {{chart, "X", &b1}, {chart, "Y", none}}},
      {"name written into the record",
       [&] {
         tvtest::Tx tx;
         writeName(tx.h(), b2, "Z");
         tx.commit();
       },
       {{chart, "Z", &b2}, {chart, "B2", none}}},
      {"the same name twice: the first in the chart's order",
       [&] {
         tvtest::Tx tx;
         writeName(tx.h(), b1, "Z");
         tx.commit();
       },
       {{chart, "Z", &b1}, {chart, "X", none}}},
      {"undone", [&] { EXPECT_EQ(read(tms_ObjectUndoRedo(0xFFFF, TMS_UNDO, 1, &done)).id, 0u); },
       {{chart, "Z", &b2}, {chart, "X", &b1}}},
      {"redone", [&] { EXPECT_EQ(read(tms_ObjectUndoRedo(0xFFFF, TMS_REDO, 1, &done)).id, 0u); },
       {{chart, "Z", &b1}, {chart, "X", none}}},
      {"moved to another chart",
       [&] {
         tvtest::Tx tx;
         EXPECT_EQ(read(tms_PcLinkDelete(tx.h(), LK_CONTENT, b1, nullptr)).id, 0u);
         EXPECT_EQ(read(tms_PcLinkInsert(tx.h(), LK_CONTENT, b1, 0, bodyOf(other), 0)).id, 0u);
         tx.commit();
       },
       {{chart, "Z", &b2}, {other, "Z", &b1}}},
      {"deleted", [&] {
         tvtest::Tx tx;
         EXPECT_EQ(read(srv_BlockDelete(tx.h(), b2)).id, 0u);
         tx.commit();
       },
       {{chart, "Z", none}, {other, "Z", &b1}}},
      {"deletion undone", [&] { EXPECT_EQ(read(tms_ObjectUndoRedo(0xFFFF, TMS_UNDO, 1, &done)).id, 0u); },
       {{chart, "Z", &b2}}},
  };
  for (Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    for (const Expect& e : s.expect) EXPECT_EQ(named(e.in, e.name), e.block ? *e.block : 0u) << e.name;
  }
}

TEST_F(KeptLookup, CreationRefusesANameTakenInTheChartOnlyWhileItIsTaken) {
  std::uint64_t body = bodyOf(chart);
  auto create = [&](const char* name) {
    tvtest::Tx tx;
    std::uint64_t id = 0;
    std::uint32_t e = read(srv_BlockCreate(tx.h(), chart, type, name, 0, 1, 1, &id, 0)).id;
    if (e == 0) tx.commit();
    return e;
  };
  EXPECT_EQ(create("B1"), SRV_NAME_IN_USE);
  {
    tvtest::Tx tx;
    writeName(tx.h(), b1, "Free");
    tx.commit();
  }
  EXPECT_EQ(create("B1"), 0u);
  EXPECT_EQ(create("Free"), SRV_NAME_IN_USE);
  std::uint64_t holder = 0;
  tvtest::Tx tx(TM_READ);
  EXPECT_EQ(read(srv_ObjectNameExist(tx.h(), "Free", OK_BLOCK, body, &holder)).id, SRV_NAME_EXISTS);
  EXPECT_EQ(holder, b1);
  EXPECT_EQ(read(srv_ObjectNameExist(tx.h(), "B9", OK_BLOCK, chart, &holder)).id, SRV_NAME_FREE);
  EXPECT_EQ(holder, 0u);
}

// The counts the recount writes, against the blocks' flags counted here.
TEST_F(KeptLookup, ThePlacementCountsFollowTheBlocksFlags) {
  std::uint64_t body = bodyOf(chart);
  auto flags = [&](std::uint64_t block, std::uint8_t unplaced, std::uint8_t marker, std::uint16_t t) {
    void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(t, block, &r)).id, 0u);
    bl::posUndefined.set(r, unplaced);
    bl::marker.set(r, marker);
  };
  auto counts = [&](std::uint16_t t) {
    EXPECT_EQ(read(srv_PlacementRecount(t, body)).id, 0u);
    const void* r = nullptr;
    tms_ObjectRead(t, body, &r);
    return std::make_pair(talvex::rec::jix_body::unplacedCount.get(r), talvex::rec::jix_body::virtualCount.get(r));
  };
  using Counts = std::pair<std::uint16_t, std::uint16_t>;
  std::uint64_t b3 = tvtest::makeBlock(chart, type, "B3", 0, 0, 0);  // unplaced
  {
    tvtest::Tx tx;
    EXPECT_EQ(counts(tx.h()), Counts(1, 0));
    flags(b1, 1, 1, tx.h());
    EXPECT_EQ(counts(tx.h()), Counts(2, 1));
    flags(b2, 0, 7, tx.h());
    flags(b3, 0, 0, tx.h());
    EXPECT_EQ(counts(tx.h()), Counts(1, 2));
    tx.abort();
  }
  tvtest::Tx tx;
  EXPECT_EQ(counts(tx.h()), Counts(1, 0));
  EXPECT_EQ(read(srv_BlockDelete(tx.h(), b3)).id, 0u);
  EXPECT_EQ(counts(tx.h()), Counts(0, 0));
  tx.commit();
}

TEST_F(KeptLookup, TheAssignedObjectWalkAnswersFromTheStoreAsItIsNow) {
  auto first = [&](std::uint64_t* found) {
    tvtest::Tx tx(TM_READ);
    std::uint8_t cursor[8] = {};
    return read(srv_AssignedObjectsGetWithFilter2(tx.h(), MODE_FIRST, chart, srv_SelectAssignedChartsAndCtrlModules,
                                                  cursor, found, 0))
        .id;
  };
  std::uint64_t found = 0;
  EXPECT_EQ(first(&found), SRV_ASSIGNED_NONE);
  EXPECT_EQ(first(&found), SRV_ASSIGNED_NONE);  // asked again, nothing changed

  tvtest::Tx tx;
  std::uint64_t module = 0;
  ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_CTRL_MODULE, 64, plant.cpu, &module)).id, 0u);
  ASSERT_EQ(read(tms_PcLinkInsert(tx.h(), LK_CTRL_TIE, b2, 0, module, 0)).id, 0u);
  tx.commit();
  EXPECT_EQ(first(&found), RES_LAST_ITEM);
  EXPECT_EQ(found, b2);

  tvtest::Tx tie;
  ASSERT_EQ(read(tms_PcLinkInsert(tie.h(), LK_CTRL_TIE, b1, 0, module, 0)).id, 0u);
  {
    std::uint8_t cursor[8] = {};
    EXPECT_EQ(read(srv_AssignedObjectsGetWithFilter2(tie.h(), MODE_FIRST, chart,
                                                     srv_SelectAssignedChartsAndCtrlModules, cursor, &found, 0))
                  .id,
              0u);
    EXPECT_EQ(found, b1);
    EXPECT_EQ(read(srv_AssignedObjectsGetWithFilter2(tie.h(), MODE_NEXT, chart, srv_SelectAssignedChartsAndCtrlModules,
                                                     cursor, &found, 0))
                  .id,
              RES_LAST_ITEM);
    EXPECT_EQ(found, b2);
    EXPECT_EQ(read(srv_AssignedObjectsGetWithFilter2(tie.h(), MODE_NEXT, chart, srv_SelectAssignedChartsAndCtrlModules,
                                                     cursor, &found, 0))
                  .id,
              TMS_LINK_NONE);
  }
  tie.abort();
  EXPECT_EQ(first(&found), RES_LAST_ITEM);
  EXPECT_EQ(found, b2);
}

}  // namespace

namespace {

// The virtual mark of a block (its record's marker byte) decides whether
// gl_BlockIdGet finds it; the name index keeps the mark beside the name, and
// the look-up follows every change of the record: written and committed,
// aborted, undone and redone, the name changed with it.
TEST_F(KeptLookup, ABlockIsFoundByNameOnlyWhileItsRecordIsNotMarkedVirtual) {
  auto mark = [&](std::uint64_t block, std::uint8_t marker, std::uint16_t t) {
    void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(t, block, &r)).id, 0u);
    bl::marker.set(r, marker);
  };
  auto markCommitted = [&](std::uint64_t block, std::uint8_t marker) {
    tvtest::Tx tx;
    mark(block, marker, tx.h());
    tx.commit();
  };
  std::uint32_t done = 0;
  struct Step {
    const char* what;
    std::function<void()> change;
    std::uint64_t b1, b2;  // what B1 and B2 find (0: none)
  };
  Step steps[] = {
      {"real", [] {}, b1, b2},
      {"B1 marked", [&] { markCommitted(b1, 1); }, 0, b2},
      {"B2 marked with another value", [&] { markCommitted(b2, 7); }, 0, 0},
      {"B2's mark undone", [&] { EXPECT_EQ(read(tms_ObjectUndoRedo(0xFFFF, TMS_UNDO, 1, &done)).id, 0u); }, 0, b2},
      {"and redone", [&] { EXPECT_EQ(read(tms_ObjectUndoRedo(0xFFFF, TMS_REDO, 1, &done)).id, 0u); }, 0, 0},
      {"B1 cleared inside a transaction, then aborted",
       [&] {
         tvtest::Tx tx;
         mark(b1, 0, tx.h());
         EXPECT_EQ(named(chart, "B1", tx.h()), b1);  // seen inside the transaction
         tx.abort();
       },
       0, 0},
      {"B1 cleared", [&] { markCommitted(b1, 0); }, b1, 0},
      {"B2 cleared and renamed in one write",
       [&] {
         tvtest::Tx tx;
         mark(b2, 0, tx.h());
         writeName(tx.h(), b2, "B2");
         tx.commit();
       },
       b1, b2},
      {"B2 renamed through the export, then marked",
       [&] {
         EXPECT_EQ(gl_ErrorIdGet(jix_BlockRename(b2, "B2LONGERNAME_X", TV_OWN_TRANSACTION)), 0u);
         EXPECT_EQ(named(chart, "B2LONGERNAME_X"), b2);
         markCommitted(b2, 1);
         EXPECT_EQ(named(chart, "B2LONGERNAME_X"), 0u);
         EXPECT_EQ(gl_ErrorIdGet(jix_BlockRename(b2, "B2", TV_OWN_TRANSACTION)), 0u);
       },
       b1, 0},
  };
  for (Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    EXPECT_EQ(named(chart, "B1"), s.b1);
    EXPECT_EQ(named(chart, "B2"), s.b2);
  }
}

// A look-up of what is not there (it answers notFound), with each of its
// store calls failed in turn: it answers notFound or a failure, and never
// an object. Answers the functions whose failure it answered as a failure.
std::set<std::string> neverFoundUnderFailures(const std::function<TvResult(TvObjectId*)>& lookUp,
                                              std::uint32_t notFound) {
  std::set<std::string> failedAs;
  TvObjectId id = 0;
  EXPECT_EQ(gl_ErrorIdGet(lookUp(&id)), notFound);
  const tvtest::CallCounts calls = tvtest::countCalls([&] { lookUp(&id); });
  int tried = 0;
  for (const auto& [function, n] : calls.byName) {
    if (function.rfind("srv_", 0) == 0) continue;
    for (int nth = 1; nth <= n; ++nth) {
      quassel_ctl_FailCall(function.c_str(), nth, 0x600F1);
      id = 0;
      const std::uint32_t answer = gl_ErrorIdGet(lookUp(&id));
      quassel_ctl_Reset();
      ++tried;
      EXPECT_TRUE(answer == notFound || (answer & 0xFFFF0000u) != 0)
          << function << " call " << nth << ": " << std::hex << answer;
      EXPECT_EQ(id, 0u) << function << " call " << nth;
      if (answer != notFound) failedAs.insert(function);
    }
  }
  EXPECT_GT(tried, 0);
  return failedAs;
}

// Every store call of a look-up failed in turn, over a virtual block: the
// look-up answers that there is no such block (as without the failure) or a
// failure, never the block. A name longer than the index keeps takes the path
// that asks the server's filter.
TEST_F(KeptLookup, AFailedReadOfTheVirtualFilterIsAFailureNeverAFoundBlock) {
  const std::uint64_t block = tvtest::makeBlock(chart, type, "VIRTUALBLOCK_1");
  {
    tvtest::Tx tx;
    void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), block, &r)).id, 0u);
    bl::marker.set(r, 1);
    tx.commit();
  }
  auto lookUp = [&](TvObjectId* id) {
    BlockIdNameRecord record{};
    std::strncpy(record.name, "VIRTUALBLOCK_1", 22);
    return gl_BlockIdGet(chart, &record, id, TV_OWN_TRANSACTION);
  };
  neverFoundUnderFailures(lookUp, RES_BLOCK_NOT_FOUND);
}

// The same over a chart marked virtual, looked up by its path. The chart
// index keeps the flag and answers alone; a chart whose record bears another
// name than the one it is filed under is confirmed by the walk up its
// parents, and the filter reads its record: that read's failure is a failure.
TEST_F(KeptLookup, AFailedReadOfTheVirtualFilterIsAFailureNeverAFoundChart) {
  struct Case {
    const char* what;
    const char* name;
    const char* recordName;  // null: the record keeps the name
  } cases[] = {{"answered by the index", "HIDDEN1", nullptr}, {"answered by the filter", "HIDDEN2", "RENAMED"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint64_t hidden = tvtest::makeChart(plant.cpu, c.name);
    char path[286] = {}, programPath[257] = {};
    ASSERT_EQ(gl_ChartPathGet(hidden, path, programPath, TV_OWN_TRANSACTION), 0u);
    {
      tvtest::Tx tx;
      void* r = nullptr;
      ASSERT_EQ(read(tms_ObjectWrite(tx.h(), hidden, &r)).id, 0u);
      talvex::rec::chart::virtualFlag.set(r, 1);
      if (c.recordName) talvex::rec::chart::name.set(r, c.recordName);
      tx.commit();
    }
    auto lookUp = [&](TvObjectId* id) { return gl_ChartIdGet(plant.cpu, path, id, TV_OWN_TRANSACTION); };
    const std::set<std::string> failedAs = neverFoundUnderFailures(lookUp, RES_CHART_NOT_FOUND);
    if (c.recordName) {
      EXPECT_EQ(failedAs.count("tms_ObjectRead"), 1u);
    }
  }
}

// A chart found by its path follows every change of its parents and of its
// virtual flag (committed, aborted, undone and redone); each path is asked
// twice, the second time as a repeated look-up is answered.
TEST_F(KeptLookup, AChartIsFoundAtThePathOfItsParentsAsTheyAreNow) {
  OutObject o{};
  ASSERT_EQ(gl_ObjectAttributesGet(plant.cpu, &o, TV_OWN_TRANSACTION), 0u);
  const std::string cpu = o.name;
  const std::uint64_t nested = tvtest::makeChart(plant.cpu, "N", chart);
  auto at = [&](const std::string& path, std::uint16_t t) -> std::uint64_t {
    TvObjectId id = 0;
    std::uint32_t e = gl_ErrorIdGet(gl_ChartIdGet(plant.cpu, (cpu + path).c_str(), &id, t));
    if (e != 0) {
      EXPECT_EQ(e, RES_CHART_NOT_FOUND) << path;
      return 0;
    }
    return id;
  };
  auto moveTo = [&](std::uint64_t parent, std::uint16_t t) {
    ASSERT_EQ(read(tms_PcLinkDelete(t, LK_HIERARCHY, nested, nullptr)).id, 0u);
    ASSERT_EQ(read(tms_PcLinkInsert(t, LK_HIERARCHY, nested, 0, parent, 0)).id, 0u);
  };
  auto write = [&](std::uint64_t id, const std::function<void(void*)>& change) {
    tvtest::Tx tx;
    void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), id, &r)).id, 0u);
    change(r);
    tx.commit();
  };
  namespace ch = talvex::rec::chart;
  std::uint32_t done = 0;
  struct Step {
    const char* what;
    std::function<void()> change;
    std::uint64_t underC1, underC2, underP2;  // what N under C1, C2 and P2 finds (0: none)
  };
  Step steps[] = {
      {"created", [] {}, nested, 0, 0},
      {"moved under C2",
       [&] {
         tvtest::Tx tx;
         moveTo(other, tx.h());
         tx.commit();
       },
       0, nested, 0},
      {"moved back inside a transaction, then aborted",
       [&] {
         tvtest::Tx tx;
         moveTo(chart, tx.h());
         EXPECT_EQ(at("\\C1\\N", tx.h()), nested);  // seen inside the transaction
         EXPECT_EQ(at("\\C2\\N", tx.h()), 0u);
         tx.abort();
       },
       0, nested, 0},
      {"the move undone", [&] { EXPECT_EQ(read(tms_ObjectUndoRedo(0xFFFF, TMS_UNDO, 1, &done)).id, 0u); }, nested,
       0, 0},
      {"and redone", [&] { EXPECT_EQ(read(tms_ObjectUndoRedo(0xFFFF, TMS_REDO, 1, &done)).id, 0u); }, 0, nested, 0},
      {"the parent's record renamed", [&] { write(other, [](void* r) { ch::name.set(r, "P2"); }); }, 0, 0, nested},
      {"marked virtual", [&] { write(nested, [](void* r) { ch::virtualFlag.set(r, 1); }); }, 0, 0, 0},
      {"the mark undone", [&] { EXPECT_EQ(read(tms_ObjectUndoRedo(0xFFFF, TMS_UNDO, 1, &done)).id, 0u); }, 0, 0,
       nested},
      {"marked with another value", [&] { write(nested, [](void* r) { ch::virtualFlag.set(r, 7); }); }, 0, 0, 0},
      {"cleared", [&] { write(nested, [](void* r) { ch::virtualFlag.set(r, 0); }); }, 0, 0, nested},
  };
  for (Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    for (int ask = 0; ask < 2; ++ask) {
      EXPECT_EQ(at("\\C1\\N", TV_OWN_TRANSACTION), s.underC1);
      EXPECT_EQ(at("\\C2\\N", TV_OWN_TRANSACTION), s.underC2);
      EXPECT_EQ(at("\\P2\\N", TV_OWN_TRANSACTION), s.underP2);
      EXPECT_EQ(at("\\C1", TV_OWN_TRANSACTION), chart);
    }
  }
}

}  // namespace
}  // namespace lookup_kept_test
