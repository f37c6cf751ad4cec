// The store step of a chart walk that hands back, with each child, the facts
// its reader reads next; the store's change stamp; and the walk's kept answer
// of the assigned-chart check, which a change of the store must drop.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <quassel/change_stamp.h>
#include <quassel/checked_read.h>
#include <quassel/child_facts.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/jix_body.h>

#include "quassel/control.h"
#include "support/charts.h"
#include "support/child_facts.h"
#include "support/connections.h"

namespace walk_facts_test {
namespace {

using tvtest::read;

constexpr std::uint32_t kPlanted = 0x60737;

// The query a chart walk asks (blocks in full, nested bodies' records).
TmsChildQuery chartQuery() {
  TmsChildQuery q = tvtest::blockStepQuery();
  q.counted = LK_BLOCK_MESSAGE;
  q.checked = LK_PROC_SEQ_ELEM;
  q.parentKind = OK_JIX_BODY;
  q.parentSize = static_cast<std::uint32_t>(talvex::rec::jix_body::kSize);
  return q;
}

// C1 of ConnectionChart (B1, B2, B3) and more: B1 has one message, B2 two;
// B3 has a run-sequence element; a nested chart N; a text block T (a child
// of the body of no asked kind).
class WalkFacts : public tvtest::ConnectionChart {
 protected:
  void SetUp() override {
    ConnectionChart::SetUp();
    nested = tvtest::makeChart(plant.cpu, "N", chart);
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), chart, &body)).id, 0u);
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), nested, &nestedBody)).id, 0u);
    auto child = [&](std::uint16_t kind, std::uint16_t link, std::uint64_t parent) {
      std::uint64_t id = 0;
      EXPECT_EQ(read(tms_ObjectCreate(tx.h(), kind, 64, parent, &id)).id, 0u);
      EXPECT_EQ(read(tms_PcLinkInsert(tx.h(), link, id, 0, parent, 0)).id, 0u);
      return id;
    };
    child(OK_MESSAGE, LK_BLOCK_MESSAGE, b1);
    child(OK_MESSAGE, LK_BLOCK_MESSAGE, b2);
    child(OK_MESSAGE, LK_BLOCK_MESSAGE, b2);
    child(OK_PROC_SEQ_ELEM, LK_PROC_SEQ_ELEM, b3);
    text = child(OK_TEXT_BLOCK, LK_CONTENT, body);
    tx.commit();
  }
  std::uint64_t nested = 0, body = 0, nestedBody = 0, text = 0;
};

TEST_F(WalkFacts, EachStepWalksAsTheFilteredStepAndGivesWhatTheSeparateCallsGive) {
  const TmsChildQuery q = chartQuery();
  tvtest::Tx tx(TM_READ);
  const std::uint16_t t = tx.h();
  std::uint8_t withFacts[16] = {}, plain[16] = {};
  std::vector<std::uint64_t> seen;
  for (int mode = MODE_FIRST, i = 0; i < 10; mode = MODE_NEXT, ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    TmsChildFacts f;
    std::memset(&f, 0x5A, sizeof f);
    std::uint64_t expected = 0;
    std::uint64_t a = tms_PcLinkNextWithFacts(t, mode, LK_CONTENT, body, srv_NoFilter, withFacts, &q, &f);
    std::uint64_t b = tms_PcLinkNextWithFilter(t, mode, LK_CONTENT, body, srv_NoFilter, plain, &expected);
    ASSERT_EQ(a, b);
    ASSERT_EQ(f.child, expected);
    if (read(a).id != TMS_LINK_CHILD && read(a).id != TMS_LINK_LAST) {
      EXPECT_EQ(f.kind, 0);
      EXPECT_EQ(f.record, nullptr);
      break;
    }
    seen.push_back(f.child);
    std::uint16_t kind = 0;
    ASSERT_EQ(read(tms_ObjectTypeGet(f.child, &kind)).id, 0u);
    EXPECT_EQ(f.kind, kind);
    if (kind != OK_BLOCK && kind != OK_JIX_BODY) {
      EXPECT_EQ(f.record, nullptr);  // of no kind asked: nothing read
      EXPECT_EQ(f.recordWord, 0u);
      continue;
    }
    const void* own = nullptr;
    ASSERT_EQ(tms_ObjectReadChecked(t, f.child, kind, kind == OK_BLOCK ? q.sizes[0] : q.sizes[1], &own), 0u);
    EXPECT_EQ(f.recordWord, 0u);
    EXPECT_EQ(f.record, own);
    if (kind != OK_BLOCK) {
      EXPECT_EQ(f.refRecord, nullptr);  // the rest only for blocks
      EXPECT_EQ(f.parentRecord, nullptr);
      continue;
    }
    std::uint32_t messages = 99;
    ASSERT_EQ(read(tms_PcLinkCount(t, LK_BLOCK_MESSAGE, f.child, &messages)).id, 0u);
    EXPECT_EQ(f.count, messages);
    EXPECT_EQ(f.hasChildren, read(tms_PcLinkChildCheck(t, LK_PROC_SEQ_ELEM, f.child)).id == 0 ? 1 : 0);
    EXPECT_EQ(f.ref, type);
    const void* typeRecord = nullptr;
    ASSERT_EQ(tms_ObjectReadChecked(t, type, OK_BLOCK_TYPE, q.refSize, &typeRecord), 0u);
    EXPECT_EQ(f.refRecord, typeRecord);
    const void* bodyRecord = nullptr;
    ASSERT_EQ(tms_ObjectReadChecked(t, body, OK_JIX_BODY, q.parentSize, &bodyRecord), 0u);
    EXPECT_EQ(f.parentRecord, bodyRecord);
    EXPECT_EQ(f.countWord | f.checkWord | f.refWord | f.parentWord, 0u);
  }
  // Every child of the body, the text block and the nested body included.
  const std::vector<std::uint64_t> all = {b1, b2, b3, nestedBody, text};
  EXPECT_EQ(seen.size(), all.size());
  for (std::uint64_t id : all) EXPECT_NE(std::find(seen.begin(), seen.end(), id), seen.end()) << id;
}

TEST_F(WalkFacts, AChildsOwnRecordTooShortForTheAskedSizeCarriesTheCheckedReadsWord) {
  // The asked sizes at each record's own size and one byte beyond it, for the
  // blocks (B1's record is as long as every block's) and the nested body.
  std::uint32_t blockSize = 0, bodySize = 0;
  ASSERT_EQ(read(tms_ObjectSizeGet(b1, &blockSize)).id, 0u);
  ASSERT_EQ(read(tms_ObjectSizeGet(nestedBody, &bodySize)).id, 0u);
  const struct Case {
    std::uint32_t blockExtra, bodyExtra;
  } cases[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  tvtest::Tx tx(TM_READ);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "beyond by " << c.blockExtra << "/" << c.bodyExtra);
    TmsChildQuery q = chartQuery();
    q.sizes[0] = blockSize + c.blockExtra;
    q.sizes[1] = bodySize + c.bodyExtra;
    std::uint8_t cursor[16] = {};
    int checked = 0;
    for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
      TmsChildFacts f;
      const std::uint32_t e =
          read(tms_PcLinkNextWithFacts(tx.h(), mode, LK_CONTENT, body, srv_NoFilter, cursor, &q, &f)).id;
      if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) break;
      if (f.kind != OK_BLOCK && f.kind != OK_JIX_BODY) continue;
      const bool isBlock = f.kind == OK_BLOCK;
      const void* own = &c;
      const std::uint64_t expected =
          tms_ObjectReadChecked(tx.h(), f.child, f.kind, isBlock ? q.sizes[0] : q.sizes[1], &own);
      EXPECT_EQ(read(expected).id, (isBlock ? c.blockExtra : c.bodyExtra) ? RES_DB_INCONSISTENT : 0u) << f.child;
      EXPECT_EQ(f.recordWord, expected) << f.child;
      EXPECT_EQ(f.record, own) << f.child;
      ++checked;
    }
    EXPECT_EQ(checked, 4);  // B1, B2, B3 and the nested body
  }
}

TEST_F(WalkFacts, TheFactsOfEachBlockAreItsOwn) {
  const TmsChildQuery q = chartQuery();
  tvtest::Tx tx(TM_READ);
  struct Case {
    std::uint64_t block;
    std::uint32_t messages;
    std::int32_t elements;
  };
  std::vector<Case> got;
  for (const TmsChildFacts& f : tvtest::blockFacts(tx.h(), body, q)) got.push_back({f.child, f.count, f.hasChildren});
  const Case expected[] = {{b1, 1, 0}, {b2, 2, 0}, {b3, 0, 1}};
  ASSERT_EQ(got.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(got[i].block, expected[i].block) << i;
    EXPECT_EQ(got[i].messages, expected[i].messages) << i;
    EXPECT_EQ(got[i].elements, expected[i].elements) << i;
  }
}

TEST_F(WalkFacts, AReadTheChecksRefuseCarriesTheCheckedReadsWord) {
  // B1's record names a block type that does not exist; the body's record
  // asked for longer than it is.
  {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), b1, &w)).id, 0u);
    talvex::rec::block::blockTypeId.set(w, ~std::uint64_t{0} >> 8);
    tx.commit();
  }
  TmsChildQuery q = chartQuery();
  q.parentSize = 1u << 20;
  tvtest::Tx tx(TM_READ);
  std::uint8_t cursor[16] = {};
  TmsChildFacts f;
  ASSERT_EQ(read(tms_PcLinkNextWithFacts(tx.h(), MODE_FIRST, LK_CONTENT, body, srv_NoFilter, cursor, &q, &f)).id,
            TMS_LINK_CHILD);
  ASSERT_EQ(f.child, b1);
  const void* r = nullptr;
  EXPECT_EQ(f.refWord, tms_ObjectReadChecked(tx.h(), ~std::uint64_t{0} >> 8, OK_BLOCK_TYPE, q.refSize, &r));
  EXPECT_EQ(read(f.refWord).id, RES_NOT_FOUND);
  EXPECT_EQ(f.refRecord, nullptr);
  EXPECT_EQ(f.parentWord, tms_ObjectReadChecked(tx.h(), body, OK_JIX_BODY, q.parentSize, &r));
  EXPECT_EQ(read(f.parentWord).id, RES_DB_INCONSISTENT);
  EXPECT_EQ(f.parentRecord, nullptr);
  EXPECT_NE(f.record, nullptr);  // its own record reads
}

TEST_F(WalkFacts, ANamedRecordReadAtOneStepIsReadAgainOnceTheStoreChanged) {
  // B1 and B2 name the same block type: B1's step reads it, then the type
  // goes and B2's step must find it gone; once the change is undone, a new
  // walk reads it again.
  const TmsChildQuery q = chartQuery();
  auto expectRefAsRead = [&](std::uint16_t t, const TmsChildFacts& f, std::uint32_t id) {
    const void* r = nullptr;
    EXPECT_EQ(f.ref, type);
    EXPECT_EQ(f.refWord, tms_ObjectReadChecked(t, type, OK_BLOCK_TYPE, q.refSize, &r));
    EXPECT_EQ(read(f.refWord).id, id);
    EXPECT_EQ(f.refRecord, r);
  };
  {
    tvtest::Tx tx;
    std::uint8_t cursor[16] = {};
    TmsChildFacts f;
    ASSERT_EQ(read(tms_PcLinkNextWithFacts(tx.h(), MODE_FIRST, LK_CONTENT, body, srv_NoFilter, cursor, &q, &f)).id,
              TMS_LINK_CHILD);
    ASSERT_EQ(f.child, b1);
    expectRefAsRead(tx.h(), f, 0);
    ASSERT_EQ(read(tms_ObjectDelete(tx.h(), type)).id, 0u);
    ASSERT_EQ(read(tms_PcLinkNextWithFacts(tx.h(), MODE_NEXT, LK_CONTENT, body, srv_NoFilter, cursor, &q, &f)).id,
              TMS_LINK_CHILD);
    ASSERT_EQ(f.child, b2);
    expectRefAsRead(tx.h(), f, RES_NOT_FOUND);
  }  // aborted: the type is back
  tvtest::Tx tx(TM_READ);
  std::uint8_t cursor[16] = {};
  TmsChildFacts f;
  ASSERT_EQ(read(tms_PcLinkNextWithFacts(tx.h(), MODE_FIRST, LK_CONTENT, body, srv_NoFilter, cursor, &q, &f)).id,
            TMS_LINK_CHILD);
  expectRefAsRead(tx.h(), f, 0);
}

TEST_F(WalkFacts, FaultsOfTheCallsAPartStandsForAndOfTheStep) {
  const TmsChildQuery q = chartQuery();
  struct Case {
    const char* function;
    std::uint64_t TmsChildFacts::*word;  // the part that meets it; null: the step
  } cases[] = {
      {"tms_PcLinkCount", &TmsChildFacts::countWord},
      {"tms_PcLinkChildCheck", &TmsChildFacts::checkWord},
      {"tms_PcLinkNextWithFacts", nullptr},
      {"tms_PcLinkNextWithFilter", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    tvtest::Tx tx(TM_READ);
    std::uint8_t cursor[16] = {};
    TmsChildFacts f;
    // The second block meets the fault: B1's step goes through.
    ASSERT_EQ(read(tms_PcLinkNextWithFacts(tx.h(), MODE_FIRST, LK_CONTENT, body, srv_NoFilter, cursor, &q, &f)).id,
              TMS_LINK_CHILD);
    quassel_ctl_FailCall(c.function, 1, kPlanted);
    std::uint64_t r = tms_PcLinkNextWithFacts(tx.h(), MODE_NEXT, LK_CONTENT, body, srv_NoFilter, cursor, &q, &f);
    quassel_ctl_Reset();
    if (c.word) {
      EXPECT_EQ(read(r).id, TMS_LINK_CHILD);
      EXPECT_EQ(f.child, b2);
      EXPECT_EQ(read(f.*c.word).id, kPlanted);
    } else {
      EXPECT_EQ(read(r).id, kPlanted);
    }
  }
  tvtest::Tx tx(TM_READ);
  std::uint8_t cursor[16] = {};
  TmsChildFacts f;
  EXPECT_EQ(read(tms_PcLinkNextWithFacts(tx.h(), MODE_FIRST, LK_CONTENT, body, srv_NoFilter, cursor, nullptr, &f)).id,
            TMS_BAD_ARGUMENT);
  EXPECT_EQ(read(tms_PcLinkNextWithFacts(tx.h(), MODE_FIRST, LK_CONTENT, body, srv_NoFilter, cursor, &q, nullptr)).id,
            TMS_BAD_ARGUMENT);
}

// ---- the change stamp ---------------------------------------------------------

TEST_F(WalkFacts, TheChangeStampMovesWithEveryChangeAndNeverBack) {
  auto stamp = [](std::uint16_t t) {
    std::uint64_t s = 0;
    EXPECT_EQ(read(tms_ChangeStampGet(t, &s)).id, 0u);
    return s;
  };
  std::uint64_t before = 0, written = 0;
  {
    tvtest::Tx tx(TM_READ);
    before = stamp(tx.h());
    OutBlock out;
    TvObjectId object = 0, group = 0, link = 0;
    ASSERT_EQ(read(jix_BlocksGet(MODE_FIRST, chart, 0xFFFF, 0, &object, &group, &link, &out, tx.h())).id, RES_OK);
    EXPECT_EQ(stamp(tx.h()), before);  // reads change nothing
  }
  {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), b2, &w)).id, 0u);
    static_cast<std::uint8_t*>(w)[40] ^= 1;
    written = stamp(tx.h());
    EXPECT_NE(written, before);
    tx.abort();
  }
  tvtest::Tx tx(TM_READ);
  const std::uint64_t aborted = stamp(tx.h());
  EXPECT_NE(aborted, before);  // the content is as before, but the abort is a change too
  EXPECT_NE(aborted, written);
  std::uint64_t s = 0;
  EXPECT_EQ(read(tms_ChangeStampGet(tx.h(), nullptr)).id, TMS_BAD_ARGUMENT);
  EXPECT_EQ(read(tms_ChangeStampGet(69, &s)).id, TMS_BAD_HANDLE);
}

// ---- the walk's kept assigned-chart answer ------------------------------------------

// Every block of C1 names an assignment, so that each step reports whether
// the chart has objects assigned to control modules.
class WalkAssigned : public tvtest::ConnectionChart {
 protected:
  void SetUp() override {
    ConnectionChart::SetUp();
    module = tvtest::assignBlocks(plant.cpu, {b1, b2, b3});
  }
  // The next step in transaction t; the block's assigned flag (-1: no block).
  std::int32_t step(std::int32_t mode, std::uint16_t t) {
    OutBlock out;
    TvObjectId object = 0, group = 0, link = 0;
    std::uint32_t e = read(jix_BlocksGet(mode, chart, 0xFFFF, 0, &object, &group, &link, &out, t)).id;
    EXPECT_TRUE(e == RES_OK || e == RES_LAST_ITEM_BLOCK) << std::hex << e;
    return e == RES_OK || e == RES_LAST_ITEM_BLOCK ? out.assigned : -1;
  }
  std::uint64_t module = 0;
};

TEST_F(WalkAssigned, ATieMadeOrUndoneBetweenStepsIsSeenByTheNextStep) {
  std::uint64_t old = 0;
  EXPECT_EQ(step(MODE_FIRST, TV_OWN_TRANSACTION), 0);  // B1: nothing tied
  {
    // Tied in another transaction: the next step sees it.
    tvtest::Tx tx;
    ASSERT_EQ(read(tms_PcLinkInsert(tx.h(), LK_CTRL_TIE, b3, 0, module, 0)).id, 0u);
    tx.commit();
  }
  EXPECT_EQ(step(MODE_NEXT, TV_OWN_TRANSACTION), 1);  // B2
  {
    // Untied in a transaction that is then aborted: the tie stands again,
    // though nothing else changed since the step that saw it gone.
    tvtest::Tx tx;
    ASSERT_EQ(read(tms_PcLinkDelete(tx.h(), LK_CTRL_TIE, b3, &old)).id, 0u);
    EXPECT_EQ(step(MODE_NEXT, tx.h()), 0);  // B3, in that transaction: no tie
    tx.abort();
  }
  EXPECT_EQ(step(MODE_FIRST, TV_OWN_TRANSACTION), 1);
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(tms_PcLinkDelete(tx.h(), LK_CTRL_TIE, b3, &old)).id, 0u);
    tx.commit();
  }
  EXPECT_EQ(step(MODE_NEXT, TV_OWN_TRANSACTION), 0);
}

TEST_F(WalkAssigned, AFailedStampIsTheStepsFailureAtTheAssignedCheck) {
  for (int nth : {1, 2}) {  // the first step's look, the second step's
    SCOPED_TRACE(nth);
    quassel_ctl_FailCall("tms_ChangeStampGet", nth == 1 ? 1 : 3, kPlanted);
    OutBlock out;
    TvObjectId object = 0, group = 0, link = 0;
    tvtest::Word w{};
    for (int mode = MODE_FIRST, i = 0; i < nth; mode = MODE_NEXT, ++i)
      w = read(jix_BlocksGet(mode, chart, 0xFFFF, 0, &object, &group, &link, &out, TV_OWN_TRANSACTION));
    quassel_ctl_Reset();
    EXPECT_EQ(w.id, kPlanted);
    EXPECT_EQ(w.location, 11);
  }
}

}  // namespace
}  // namespace walk_facts_test
