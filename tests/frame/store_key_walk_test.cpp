// A filtered key walk resumed with the same cursor but another owner or key
// kind: each step walks the list its own arguments name, never the list an
// earlier step looked ahead in.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "quassel/control.h"
#include "support/fixture.h"

namespace store_key_walk_test {
namespace {

using tvtest::Tx;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }
int32_t takeAll(uint16_t, uint64_t) { return TMS_FILTER_TAKE; }

class KeyWalk : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    first = object(OK_PROJECT);
    second = object(OK_PROJECT);
    for (auto* o : {&a1, &a2, &a3, &b1, &b2, &b3, &c2}) *o = object(OK_CHART);
    Tx tx;
    // The same key texts under both owners, and under another kind of the first.
    const struct {
      std::uint64_t owner;
      std::uint16_t kind;
      const char* key;
      std::uint64_t target;
    } keys[] = {{first, KK_CHART, "k1", a1},  {first, KK_CHART, "k2", a2},       {first, KK_CHART, "k3", a3},
                {second, KK_CHART, "k1", b1}, {second, KK_CHART, "k2", b2},      {second, KK_CHART, "k3", b3},
                {first, KK_HIER_ELEMENT, "k1", a1}, {first, KK_HIER_ELEMENT, "k2", c2}};
    for (const auto& k : keys) EXPECT_EQ(id(tms_KeySet(tx.h(), k.owner, k.kind, k.key, k.target)), 0u);
    tx.commit();
  }
  std::uint64_t first = 0, second = 0, a1 = 0, a2 = 0, a3 = 0, b1 = 0, b2 = 0, b3 = 0, c2 = 0;
};

TEST_F(KeyWalk, AResumedStepWalksTheListItsOwnArgumentsName) {
  struct Row {
    const char* what;
    std::uint64_t owner;
    std::uint16_t kind;
    std::uint64_t next;
    std::uint32_t answer;
  };
  const Row rows[] = {
      {"the same list", first, KK_CHART, a2, 0},
      // The position is the key text and the id: ("k1", b1) comes after ("k1", a1).
      {"another owner", second, KK_CHART, b1, 0},
      {"another kind", first, KK_HIER_ELEMENT, c2, TMS_KEY_LAST},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Tx tx(TM_READ);
    std::uint8_t cursor[TMS_KEY_CURSOR] = {};
    std::uint64_t obj = 0;
    ASSERT_EQ(id(tms_KeyNextWithFilter(tx.h(), MODE_FIRST, first, KK_CHART, "", takeAll, cursor, nullptr, &obj)), 0u);
    ASSERT_EQ(obj, a1);
    EXPECT_EQ(id(tms_KeyNextWithFilter(tx.h(), MODE_NEXT, r.owner, r.kind, "", takeAll, cursor, nullptr, &obj)),
              r.answer);
    EXPECT_EQ(obj, r.next);
  }
}

// The ids a walk's filter was asked about, in order; the filter passes over
// the ids in skipped.
std::vector<std::uint64_t> g_asked;
std::vector<std::uint64_t> g_skipped;
int32_t recordingFilter(uint16_t, uint64_t id) {
  g_asked.push_back(id);
  return std::find(g_skipped.begin(), g_skipped.end(), id) != g_skipped.end() ? TMS_FILTER_SKIP : TMS_FILTER_TAKE;
}

struct Step {
  std::uint64_t obj;
  std::string key;
  std::uint32_t answer;
  bool operator==(const Step&) const = default;
};

TEST_F(KeyWalk, EachEntryIsAskedOnceAndEveryStepAnswersAsBefore) {
  // Entries by index: 0 k1 (a1), 1 k2 (a2), 2 k3 (a3).
  struct Row {
    const char* what;
    std::vector<int> skipped;
    bool mod;
    std::vector<int> delivered;
  };
  const Row rows[] = {
      {"all taken", {}, false, {0, 1, 2}},
      {"the middle one passed over", {1}, false, {0, 2}},
      {"the last one passed over", {2}, false, {0, 1}},
      {"the first one passed over", {0}, true, {1, 2}},
      {"all taken, the last answers no word", {}, true, {0, 1, 2}},
  };
  const std::uint64_t ids[] = {a1, a2, a3};
  const char* keys[] = {"k1", "k2", "k3"};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    g_skipped.clear();
    for (int i : r.skipped) g_skipped.push_back(ids[i]);
    g_asked.clear();
    Tx tx(TM_READ);
    std::vector<Step> expected;
    for (std::size_t i = 0; i < r.delivered.size(); ++i) {
      bool last = i + 1 == r.delivered.size();
      expected.push_back(
          {ids[r.delivered[i]], keys[r.delivered[i]], last && !r.mod ? std::uint32_t(TMS_KEY_LAST) : 0u});
    }
    expected.push_back({0, "", TMS_KEY_END});
    std::vector<Step> steps;
    {
      auto next = r.mod ? tms_KeyNextWithFilterMod : tms_KeyNextWithFilter;
      std::uint8_t cursor[TMS_KEY_CURSOR] = {};
      for (std::int32_t mode = MODE_FIRST; steps.size() < 10; mode = MODE_NEXT) {
        char key[TMS_KEY_MAX + 1];
        std::memset(key, 'x', sizeof key);
        std::uint64_t obj = 99;
        std::uint32_t a = id(next(tx.h(), mode, first, KK_CHART, "", recordingFilter, cursor, key, &obj));
        steps.push_back({obj, key, a});
        if (a == TMS_KEY_END) break;
      }
    }
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(g_asked, (std::vector<std::uint64_t>{a1, a2, a3}));
  }
  g_skipped.clear();
}

// A step whose cursor no longer names the entry the look-ahead was found
// from, or whose store changed since (in the caller's transaction, or in a
// nested one aborted between two steps), resumes from the cursor's own
// position: with a filter and without one alike.
uint64_t unfiltered(uint16_t t, int32_t mode, uint64_t owner, uint16_t kind, const char* key, TmsFilter, void* cursor,
                    char* keyOut, uint64_t* obj) {
  return tms_KeyNext(t, mode, owner, kind, key, cursor, keyOut, obj);
}

TEST_F(KeyWalk, AStepResumesFromTheCursorWhenTheLookAheadNoLongerHolds) {
  const struct {
    const char* what;
    uint64_t (*next)(uint16_t, int32_t, uint64_t, uint16_t, const char*, TmsFilter, void*, char*, uint64_t*);
  } walks[] = {{"filtered", tms_KeyNextWithFilter}, {"unfiltered", unfiltered}};
  for (const auto& w : walks) {
    SCOPED_TRACE(w.what);
    Tx tx;
    std::uint8_t cursor[TMS_KEY_CURSOR] = {}, other[TMS_KEY_CURSOR] = {};
    std::uint64_t obj = 0;
    ASSERT_EQ(id(w.next(tx.h(), MODE_FIRST, first, KK_CHART, "", takeAll, cursor, nullptr, &obj)), 0u);
    ASSERT_EQ(obj, a1);
    // The cursor gets the bytes of another walk standing on k2: the next entry is k3.
    ASSERT_EQ(id(w.next(tx.h(), MODE_FIRST, first, KK_CHART, "k2", takeAll, other, nullptr, &obj)), 0u);
    ASSERT_EQ(obj, a2);
    std::memcpy(cursor, other, sizeof cursor);
    EXPECT_EQ(id(w.next(tx.h(), MODE_NEXT, first, KK_CHART, "", takeAll, cursor, nullptr, &obj)), TMS_KEY_LAST);
    EXPECT_EQ(obj, a3);

    // A key filed between the delivered entry and the look-ahead's is delivered next.
    ASSERT_EQ(id(w.next(tx.h(), MODE_FIRST, first, KK_CHART, "", takeAll, cursor, nullptr, &obj)), 0u);
    ASSERT_EQ(obj, a1);
    ASSERT_EQ(id(tms_KeySet(tx.h(), first, KK_CHART, "k15", c2)), 0u);
    EXPECT_EQ(id(w.next(tx.h(), MODE_NEXT, first, KK_CHART, "", takeAll, cursor, nullptr, &obj)), 0u);
    EXPECT_EQ(obj, c2);
    EXPECT_EQ(id(w.next(tx.h(), MODE_NEXT, first, KK_CHART, "", takeAll, cursor, nullptr, &obj)), 0u);
    EXPECT_EQ(obj, a2);

    // The look-ahead's entry deleted in the caller's transaction: the next one comes.
    ASSERT_EQ(id(w.next(tx.h(), MODE_FIRST, first, KK_CHART, "", takeAll, cursor, nullptr, &obj)), 0u);
    ASSERT_EQ(obj, a1);
    ASSERT_EQ(id(tms_KeyDelete(tx.h(), first, KK_CHART, "k15", c2)), 0u);
    EXPECT_EQ(id(w.next(tx.h(), MODE_NEXT, first, KK_CHART, "", takeAll, cursor, nullptr, &obj)), 0u);
    EXPECT_EQ(obj, a2);

    // A key filed in a nested transaction and aborted between two steps is
    // not delivered; one filed and kept is.
    for (bool keep : {false, true}) {
      SCOPED_TRACE(keep ? "kept" : "aborted");
      ASSERT_EQ(id(w.next(tx.h(), MODE_FIRST, first, KK_CHART, "", takeAll, cursor, nullptr, &obj)), 0u);
      ASSERT_EQ(obj, a1);
      std::uint16_t inner = 0;
      ASSERT_EQ(id(tms_TransactionBegin(tx.h(), TM_WRITE, &inner)), 0u);
      ASSERT_EQ(id(tms_KeySet(inner, first, KK_CHART, "k15", c2)), 0u);
      // The nested step sees the key; the step after the abort does not.
      ASSERT_EQ(id(w.next(inner, MODE_NEXT, first, KK_CHART, "", takeAll, cursor, nullptr, &obj)), 0u);
      ASSERT_EQ(obj, c2);
      ASSERT_EQ(id(keep ? tms_TransactionCommit(inner) : tms_TransactionAbort(inner)), 0u);
      EXPECT_EQ(id(w.next(tx.h(), MODE_NEXT, first, KK_CHART, "", takeAll, cursor, nullptr, &obj)), 0u);
      EXPECT_EQ(obj, a2);
      ASSERT_EQ(id(w.next(tx.h(), MODE_FIRST, first, KK_CHART, "", takeAll, cursor, nullptr, &obj)), 0u);
      EXPECT_EQ(id(w.next(tx.h(), MODE_NEXT, first, KK_CHART, "", takeAll, cursor, nullptr, &obj)), 0u);
      EXPECT_EQ(obj, keep ? c2 : a2);
    }
    ASSERT_EQ(id(tms_KeyDelete(tx.h(), first, KK_CHART, "k15", c2)), 0u);

    // A cursor whose state byte was cleared is refused, look-ahead or not.
    cursor[8] = 0;
    EXPECT_EQ(id(w.next(tx.h(), MODE_NEXT, first, KK_CHART, "", takeAll, cursor, nullptr, &obj)), TMS_BAD_CURSOR);
    tx.abort();
  }
}

}  // namespace
}  // namespace store_key_walk_test
