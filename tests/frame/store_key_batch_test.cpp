// The key walk taken several entries per call: the same entries, in the same
// order and with the same answers as the key walk's steps, each with its kind
// and a cursor that stands on it; a failed filter leaves the caller's arrays
// as they were.
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "quassel/key_batch.h"
#include "support/fixture.h"

namespace store_key_batch_test {
namespace {

using tvtest::Tx;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

int32_t takeAll(uint16_t, uint64_t) { return TMS_FILTER_TAKE; }
int32_t skipEveryThird(uint16_t, uint64_t id) { return id % 3 == 0 ? TMS_FILTER_SKIP : TMS_FILTER_TAKE; }
// Fails at the object g_failAt, takes every other one.
std::uint64_t g_failAt = 0;
int32_t failing(uint16_t, uint64_t id) { return id == g_failAt ? -0x60731 : TMS_FILTER_TAKE; }

class KeyBatch : public tvtest::Fixture {
 protected:
  // Long: 70 entries, more than one call gives, their texts of every length
  // from 1 to TMS_KEY_MAX and each byte of a text unlike its neighbours;
  // short: 3 entries, fewer than the look-ahead reaches.
  void SetUp() override {
    Fixture::SetUp();
    longOwner = object(OK_PROJECT);
    shortOwner = object(OK_PROJECT);
    std::vector<std::uint64_t> targets;
    for (int i = 0; i < 73; ++i) {
      const std::uint16_t kind = i % 2 ? OK_CHART : OK_PARA;
      targets.push_back(object(kind));
      kinds[targets.back()] = kind;
    }
    Tx tx;
    for (int i = 0; i < 73; ++i) {
      const std::uint64_t target = targets[static_cast<std::size_t>(i)];
      std::string key;
      const int length = i < 70 ? 1 + i % TMS_KEY_MAX : i - 60;
      for (int j = 0; j < length; ++j) key += static_cast<char>('A' + (i * 7 + j * 3) % 26);
      ASSERT_EQ(id(tms_KeySet(tx.h(), i < 70 ? longOwner : shortOwner, KK_CHART, key.c_str(), target)), 0u);
    }
    tx.commit();
  }

  // The key walk's entries and last answer (TMS_KEY_LAST or 0).
  std::vector<std::uint64_t> keyWalk(std::uint16_t t, std::uint64_t owner, TmsFilter filter) {
    std::vector<std::uint64_t> got;
    std::uint8_t cursor[TMS_KEY_CURSOR] = {};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t obj = 0;
      std::uint32_t a = id(tms_KeyNextWithFilter(t, mode, owner, KK_CHART, "", filter, cursor, nullptr, &obj));
      if (a != 0 && a != TMS_KEY_LAST) break;
      got.push_back(obj);
    }
    return got;
  }

  std::uint64_t longOwner = 0, shortOwner = 0;
  std::map<std::uint64_t, std::uint16_t> kinds;
};

TEST_F(KeyBatch, TheBatchesGiveTheKeyWalksEntriesEachWithItsKindAndACursorOnIt) {
  struct Row {
    const char* what;
    bool longList;
    TmsFilter filter;
    std::uint32_t max;
  };
  const Row rows[] = {
      {"all taken, whole batches", true, takeAll, TMS_KEY_BATCH_MAX},
      {"every third passed over, whole batches", true, skipEveryThird, TMS_KEY_BATCH_MAX},
      {"no filter, batches of five", true, nullptr, 5},
      {"every third passed over, one at a time", true, skipEveryThird, 1},
      {"a list shorter than the look-ahead", false, takeAll, TMS_KEY_BATCH_MAX},
      {"a short list, one at a time", false, nullptr, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::uint64_t owner = r.longList ? longOwner : shortOwner;
    Tx tx(TM_READ);
    const std::vector<std::uint64_t> expected = keyWalk(tx.h(), owner, r.filter ? r.filter : takeAll);
    ASSERT_GE(expected.size(), 3u);
    std::vector<std::uint64_t> got;
    std::uint8_t cursors[TMS_KEY_BATCH_MAX][TMS_KEY_CURSOR];
    std::uint8_t from[TMS_KEY_CURSOR] = {};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::memset(cursors, 0xEE, sizeof cursors);
      std::uint64_t ids[TMS_KEY_BATCH_MAX] = {};
      std::uint16_t ks[TMS_KEY_BATCH_MAX] = {};
      std::uint32_t n = 99;
      const std::uint32_t a = id(
          tms_KeyBatchWithFilter(tx.h(), mode, owner, KK_CHART, "", r.filter, from, cursors, ids, ks, r.max, &n));
      if (a == TMS_KEY_END) {
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(cursors[0][8], 2) << "an ended cursor";
        break;
      }
      ASSERT_TRUE(a == 0 || a == TMS_KEY_LAST) << a;
      ASSERT_TRUE(n >= 1 && n <= r.max) << n;
      for (std::uint32_t i = 0; i < n; ++i) {
        got.push_back(ids[i]);
        EXPECT_EQ(ks[i], kinds[ids[i]]);
        // The cursor: the id, walking, the text's length, the text, then zeros.
        const std::uint8_t* c = cursors[i];
        std::uint64_t at = 0;
        std::memcpy(&at, c, 8);
        EXPECT_EQ(at, ids[i]);
        EXPECT_EQ(c[8], 1);
        std::uint64_t found = 0;
        ASSERT_EQ(id(tms_KeyFind(tx.h(), owner, KK_CHART, std::string(reinterpret_cast<const char*>(c + 10), c[9]).c_str(),
                                 nullptr, &found)),
                  0u);
        EXPECT_EQ(found, ids[i]) << "the cursor's text is its entry's";
        for (int j = 10 + c[9]; j < TMS_KEY_CURSOR; ++j) ASSERT_EQ(c[j], 0) << "byte " << j;
      }
      // The last batch answers TMS_KEY_LAST, every other one 0.
      const bool last = got.size() == expected.size();
      EXPECT_EQ(a, last ? std::uint32_t(TMS_KEY_LAST) : 0u);
      std::memcpy(from, cursors[n - 1], TMS_KEY_CURSOR);
      if (got.size() > expected.size()) break;
    }
    EXPECT_EQ(got, expected);
  }
}

// A cursor of the batch, handed to the batch again, goes on after the entry
// it stands on, whichever of the batch it was.
TEST_F(KeyBatch, EachCursorOfABatchGoesOnAfterItsEntry) {
  Tx tx(TM_READ);
  const std::vector<std::uint64_t> all = keyWalk(tx.h(), longOwner, takeAll);
  std::uint8_t cursors[TMS_KEY_BATCH_MAX][TMS_KEY_CURSOR];
  std::uint64_t ids[TMS_KEY_BATCH_MAX];
  std::uint16_t ks[TMS_KEY_BATCH_MAX];
  std::uint32_t n = 0;
  ASSERT_EQ(id(tms_KeyBatchWithFilter(tx.h(), MODE_FIRST, longOwner, KK_CHART, "", takeAll, nullptr, cursors, ids, ks,
                                      TMS_KEY_BATCH_MAX, &n)),
            0u);
  ASSERT_EQ(n, TMS_KEY_BATCH_MAX);
  for (std::uint32_t i : {0u, 1u, 7u, 8u, 30u}) {
    SCOPED_TRACE(i);
    std::uint8_t again[2][TMS_KEY_CURSOR];
    std::uint64_t next[2];
    std::uint16_t nk[2];
    std::uint32_t m = 0;
    ASSERT_EQ(id(tms_KeyBatchWithFilter(tx.h(), MODE_NEXT, longOwner, KK_CHART, "", takeAll, cursors[i], again, next,
                                        nk, 2, &m)),
              0u);
    ASSERT_EQ(m, 2u);
    EXPECT_EQ(next[0], all[i + 1]);
    EXPECT_EQ(next[1], all[i + 2]);
  }
}

// A batch from the cursor on the last entry of the batch before goes on after
// it as the list stands: after a key added before every other or right after
// that entry, or the entry after it deleted, in the caller's transaction
// between the two batches; and after the abort, from the last cursor of a
// batch taken with the change.
TEST_F(KeyBatch, ABatchFromTheLastCursorFollowsKeysChangedInTheCallersTransactionAndTheAbort) {
  std::vector<std::uint64_t> all;
  {
    Tx tx(TM_READ);
    all = keyWalk(tx.h(), longOwner, takeAll);
  }
  ASSERT_EQ(all.size(), 70u);
  using Cursor = std::array<std::uint8_t, TMS_KEY_CURSOR>;
  // A batch of four from a cursor (none: the first); its cursors and ids.
  struct Batch {
    std::uint8_t cursors[4][TMS_KEY_CURSOR];
    std::uint64_t ids[4];
    Cursor last() const {
      Cursor c;
      std::memcpy(c.data(), cursors[3], c.size());
      return c;
    }
  };
  auto batch = [&](std::uint16_t t, const Cursor* from, Batch* b) {
    std::uint16_t ks[4];
    std::uint32_t n = 0;
    ASSERT_EQ(id(tms_KeyBatchWithFilter(t, from ? MODE_NEXT : MODE_FIRST, longOwner, KK_CHART, "", takeAll,
                                        from ? from->data() : nullptr, b->cursors, b->ids, ks, 4, &n)),
              0u);
    ASSERT_EQ(n, 4u);
  };
  // Every entry after a cursor, in batches of four.
  auto rest = [&](std::uint16_t t, Cursor from) {
    std::vector<std::uint64_t> got;
    for (;;) {
      std::uint8_t cursors[4][TMS_KEY_CURSOR];
      std::uint64_t ids[4];
      std::uint16_t ks[4];
      std::uint32_t n = 0;
      const std::uint32_t a = id(
          tms_KeyBatchWithFilter(t, MODE_NEXT, longOwner, KK_CHART, "", takeAll, from.data(), cursors, ids, ks, 4, &n));
      if (a != 0 && a != TMS_KEY_LAST) break;
      got.insert(got.end(), ids, ids + n);
      std::memcpy(from.data(), cursors[n - 1], from.size());
      if (a == TMS_KEY_LAST) break;
    }
    return got;
  };
  auto after = [&](std::uint64_t entry) {
    auto at = std::find(all.begin(), all.end(), entry);
    return at == all.end() ? std::vector<std::uint64_t>{} : std::vector<std::uint64_t>(at + 1, all.end());
  };
  auto keyOf = [](const Cursor& c) { return std::string(reinterpret_cast<const char*>(c.data() + 10), c[9]); };
  enum Change { kFirst, kRightAfter, kNextDeleted };
  struct Row {
    const char* what;
    Change change;
  } rows[] = {{"a key before every other", kFirst},
              {"a key right after the last entry", kRightAfter},
              {"the entry after the last deleted", kNextDeleted}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::uint64_t added = object(OK_CHART);  // a later id than every entry's
    Tx tx;
    Batch first;
    batch(tx.h(), nullptr, &first);
    ASSERT_EQ(first.ids[3], all[3]);
    const Cursor c3 = first.last();
    std::vector<std::uint64_t> expected = after(all[3]);
    switch (r.change) {
      case kFirst: ASSERT_EQ(id(tms_KeySet(tx.h(), longOwner, KK_CHART, "0", added)), 0u); break;
      case kRightAfter:
        ASSERT_EQ(id(tms_KeySet(tx.h(), longOwner, KK_CHART, keyOf(c3).c_str(), added)), 0u);
        expected.insert(expected.begin(), added);
        break;
      case kNextDeleted: {
        Batch next;
        batch(tx.h(), &c3, &next);
        ASSERT_EQ(id(tms_KeyDelete(tx.h(), longOwner, KK_CHART, keyOf(next.last()).c_str(), all[7])), 0u);
        // (That batch kept its own place: the entry deleted is the last it gave.)
        expected.erase(std::find(expected.begin(), expected.end(), all[7]));
        break;
      }
    }
    EXPECT_EQ(rest(tx.h(), c3), expected);
    // A batch with the change; after the abort, the batch from its last cursor.
    Batch changed;
    batch(tx.h(), &c3, &changed);
    tx.abort();
    Tx read(TM_READ);
    EXPECT_EQ(rest(read.h(), changed.last()), after(changed.ids[3]));
  }
}

// A filter that fails stops the walk with its failure; the caller's cursors,
// ids and kinds stay as they were, wherever in the pass it failed.
TEST_F(KeyBatch, AFailedFilterLeavesTheCallersArraysAsTheyWere) {
  Tx tx(TM_READ);
  const std::vector<std::uint64_t> all = keyWalk(tx.h(), longOwner, takeAll);
  for (std::size_t at : {std::size_t{0}, std::size_t{5}, std::size_t{TMS_KEY_BATCH_MAX}}) {
    SCOPED_TRACE(at);
    g_failAt = all[at];
    std::uint8_t cursors[TMS_KEY_BATCH_MAX][TMS_KEY_CURSOR];
    std::memset(cursors, 0xEE, sizeof cursors);
    std::uint64_t ids[TMS_KEY_BATCH_MAX];
    std::memset(ids, 0xEE, sizeof ids);
    std::uint16_t ks[TMS_KEY_BATCH_MAX];
    std::memset(ks, 0xEE, sizeof ks);
    std::uint32_t n = 99;
    tvtest::Word w = tvtest::read(tms_KeyBatchWithFilter(tx.h(), MODE_FIRST, longOwner, KK_CHART, "", failing, nullptr,
                                                         cursors, ids, ks, TMS_KEY_BATCH_MAX, &n));
    EXPECT_EQ(w.id, 0x60731u);
    EXPECT_EQ(w.location, 2);
    EXPECT_EQ(n, 0u);
    for (const auto& c : cursors)
      for (std::uint8_t b : c) ASSERT_EQ(b, 0xEE);
    for (std::uint64_t x : ids) ASSERT_EQ(x, 0xEEEEEEEEEEEEEEEEull);
    for (std::uint16_t k : ks) ASSERT_EQ(k, 0xEEEE);
  }
}

// A filter that reads a record's byte 40 (a marker): it passes over the
// objects whose marker is set. It is hinted to the store as reading that byte
// (or one past the record, or of another kind), or given to it as the rule of
// its answer for charts whose record holds some bytes: the batches follow the
// marker as the filter reads it, set between two batches in the caller's
// transaction and in a nested one, aborted or kept; under the rule, the
// filter is asked about no chart the rule answers for.
std::vector<std::uint64_t> g_asked;  // the objects the filter was asked about
int32_t unmarked(uint16_t t, uint64_t id) {
  g_asked.push_back(id);
  const void* r = nullptr;
  if (std::uint32_t e = rms_ErrorIdGet(tms_ObjectRead(t, id, &r))) return TMS_FILTER_FAILED(e);
  return static_cast<const std::uint8_t*>(r)[40] ? TMS_FILTER_SKIP : TMS_FILTER_TAKE;
}

TEST_F(KeyBatch, AHintedFilterIsAskedAsAnyAndTheBatchesFollowWhatItReads) {
  struct Row {
    const char* what;
    std::uint16_t kind;
    std::uint32_t offset;
    std::uint32_t ruleMinSize;  // 0: a hint only
    bool chartsAsked;
  };
  const Row rows[] = {
      {"the byte it reads", OK_CHART, 40, 0, true},
      {"past the record", OK_CHART, 4096, 0, true},
      {"of another kind", OK_PARA, 40, 0, true},
      {"a rule for charts", OK_CHART, 40, 41, false},
      {"a rule for charts longer than theirs", OK_CHART, 40, 1u << 20, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.ruleMinSize) tms_KeyBatchFilterTakesUnmarked(unmarked, r.kind, r.offset, r.ruleMinSize);
    else tms_KeyBatchFilterReads(unmarked, r.kind, r.offset);
    Tx tx;
    // The walk in batches of four from the first entry: the first batch,
    // then what the batch after it gives.
    std::uint8_t cursors[TMS_KEY_BATCH_MAX][TMS_KEY_CURSOR];
    std::uint64_t ids[TMS_KEY_BATCH_MAX];
    std::uint16_t ks[TMS_KEY_BATCH_MAX];
    // Whether the batches asked the filter about a chart.
    auto chartsAsked = [&] {
      bool any = false;
      for (std::uint64_t x : g_asked) any = any || kinds[x] == OK_CHART;
      g_asked.clear();
      return any;
    };
    auto rest = [&](std::uint16_t t) {
      std::vector<std::uint64_t> got;
      std::uint8_t from[TMS_KEY_CURSOR];
      std::memcpy(from, cursors[3], sizeof from);
      for (;;) {
        std::uint32_t n = 0;
        const std::uint32_t a =
            id(tms_KeyBatchWithFilter(t, MODE_NEXT, longOwner, KK_CHART, "", unmarked, from, cursors, ids, ks, 4, &n));
        if (a != 0 && a != TMS_KEY_LAST) break;
        got.insert(got.end(), ids, ids + n);
        std::memcpy(from, cursors[n - 1], sizeof from);
        if (a == TMS_KEY_LAST) break;
      }
      return got;
    };
    std::uint32_t n = 0;
    ASSERT_EQ(id(tms_KeyBatchWithFilter(tx.h(), MODE_FIRST, longOwner, KK_CHART, "", unmarked, nullptr, cursors, ids,
                                        ks, 4, &n)),
              0u);
    ASSERT_EQ(n, 4u);
    EXPECT_EQ(chartsAsked(), r.chartsAsked);
    const std::vector<std::uint64_t> all = keyWalk(tx.h(), longOwner, unmarked);
    ASSERT_EQ(all.size(), 70u);
    g_asked.clear();
    // Marks the objects of entries 5, 6 and 40 (charts and paragraphs alike).
    auto mark = [&](std::uint16_t t, std::uint8_t v) {
      for (std::size_t i : {5u, 6u, 40u}) {
        void* w = nullptr;
        ASSERT_EQ(id(tms_ObjectWrite(t, all[i], &w)), 0u);
        static_cast<std::uint8_t*>(w)[40] = v;
      }
    };
    std::vector<std::uint64_t> unchanged(all.begin() + 4, all.end());
    std::vector<std::uint64_t> marked;
    for (std::size_t i = 4; i < all.size(); ++i)
      if (i != 5 && i != 6 && i != 40) marked.push_back(all[i]);
    std::uint8_t first[TMS_KEY_CURSOR];
    std::memcpy(first, cursors[3], sizeof first);
    for (int keep : {0, 1}) {
      SCOPED_TRACE(keep ? "nested, kept" : "nested, aborted");
      std::uint16_t inner = 0;
      ASSERT_EQ(id(tms_TransactionBegin(tx.h(), TM_WRITE, &inner)), 0u);
      mark(inner, 1);
      g_asked.clear();
      std::memcpy(cursors[3], first, sizeof first);
      EXPECT_EQ(rest(inner), marked);
      EXPECT_EQ(chartsAsked(), r.chartsAsked);
      ASSERT_EQ(id(keep ? tms_TransactionCommit(inner) : tms_TransactionAbort(inner)), 0u);
      std::memcpy(cursors[3], first, sizeof first);
      EXPECT_EQ(rest(tx.h()), keep ? marked : unchanged);
      EXPECT_EQ(chartsAsked(), r.chartsAsked);
    }
    // Cleared again in the caller's transaction.
    mark(tx.h(), 0);
    g_asked.clear();
    std::memcpy(cursors[3], first, sizeof first);
    EXPECT_EQ(rest(tx.h()), unchanged);
    EXPECT_EQ(chartsAsked(), r.chartsAsked);
    tx.abort();
  }
  tms_KeyBatchFilterReads(unmarked, OK_NONE, 0);
}

}  // namespace
}  // namespace store_key_batch_test
