// The number of entries of one key list: what a walk of the list counts,
// kept through changes and their abort.
#include <quassel/key_count.h>

#include "quassel/control.h"
#include "support/fixture.h"

namespace store_key_count_test {
namespace {

using tvtest::Tx;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

// The entries a walk of the list delivers.
std::uint32_t walked(std::uint16_t t, std::uint64_t owner, std::uint16_t kind) {
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  std::uint32_t n = 0;
  // The first call starts the list and later ones go on from the cursor, so the same cursor must
  // serve the whole loop.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t item = 0;
    std::uint32_t e = id(tms_KeyNext(t, mode, owner, kind, "", cursor, nullptr, &item));
    // An answer that brings no entry ends the count, on the first call too, so an empty list gives
    // 0.
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return n;
    ++n;
    // The last entry comes with its own answer and is counted before the return: three entries
    // answer item, item, last and give 3.
    if (e == TMS_KEY_LAST) return n;
  }
}

class KeyCount : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    owner = object(OK_BLOCK);
    bare = object(OK_BLOCK);
    std::uint64_t named[4] = {object(OK_ATTRIBUTE), object(OK_ATTRIBUTE), object(OK_ATTRIBUTE), object(OK_BLOCK_TYPE)};
    // Named by no key at set-up, so a test can add it to a list as a new entry.
    spare = object(OK_ATTRIBUTE);
    Tx tx;
    const char* keys[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(id(tms_KeySet(tx.h(), owner, KK_ATTRIBUTE, keys[i], named[i])), 0u);
    ASSERT_EQ(id(tms_KeySet(tx.h(), owner, KK_BLOCK_TYPE, "T", named[3])), 0u);
    tx.commit();
  }
  std::uint32_t count(std::uint16_t t, std::uint64_t of, std::uint16_t kind) {
    // A start value no list here reaches, so a call that leaves it unwritten shows up in the
    // comparison.
    std::uint32_t n = 999;
    // EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(id(tms_KeyCountGet(t, of, kind, &n)), 0u);
    return n;
  }
  std::uint64_t owner = 0, bare = 0, spare = 0;
};

TEST_F(KeyCount, CountsWhatAWalkOfTheListDelivers) {
  Tx tx(TM_READ);
  struct Case {
    std::uint64_t of;
    std::uint16_t kind;
    std::uint32_t expected;
  } cases[] = {{owner, KK_ATTRIBUTE, 3}, {owner, KK_BLOCK_TYPE, 1}, {owner, KK_CHART, 0}, {bare, KK_ATTRIBUTE, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(count(tx.h(), c.of, c.kind), c.expected) << c.of << " " << c.kind;
    EXPECT_EQ(walked(tx.h(), c.of, c.kind), c.expected) << c.of << " " << c.kind;
  }
}

TEST_F(KeyCount, FollowsChangesAndTheirAbort) {
  {
    Tx tx;
    ASSERT_EQ(id(tms_KeySet(tx.h(), bare, KK_ATTRIBUTE, "X", spare)), 0u);
    std::uint64_t a = 0;
    // The delete takes the entry's object as well as its text, so the object is looked up first.
    ASSERT_EQ(id(tms_KeyFind(tx.h(), owner, KK_ATTRIBUTE, "A", nullptr, &a)), 0u);
    ASSERT_EQ(id(tms_KeyDelete(tx.h(), owner, KK_ATTRIBUTE, "A", a)), 0u);
    // Inside the transaction the counts already show the changes: 0 + 1 = 1 here, 3 - 1 = 2 for
    // the owner.
    EXPECT_EQ(count(tx.h(), bare, KK_ATTRIBUTE), 1u);
    EXPECT_EQ(count(tx.h(), owner, KK_ATTRIBUTE), 2u);
    tx.abort();
  }
  Tx tx(TM_READ);
  EXPECT_EQ(count(tx.h(), bare, KK_ATTRIBUTE), 0u);
  EXPECT_EQ(count(tx.h(), owner, KK_ATTRIBUTE), 3u);
}

TEST_F(KeyCount, RefusesWhatItCannotAnswer) {
  Tx tx(TM_READ);
  constexpr std::uint64_t kGone = ~std::uint64_t{0} >> 8;
  // Starts nonzero so the check for 0 proves that the failing call wrote it.
  std::uint32_t n = 5;
  EXPECT_EQ(id(tms_KeyCountGet(tx.h(), kGone, KK_ATTRIBUTE, &n)), RES_NOT_FOUND);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(id(tms_KeyCountGet(tx.h(), owner, KK_ATTRIBUTE, nullptr)), TMS_BAD_ARGUMENT);
  EXPECT_EQ(id(tms_KeyCountGet(0, owner, KK_ATTRIBUTE, &n)), TMS_BAD_HANDLE);
  quassel_ctl_FailCall("tms_KeyCountGet", 1, 0x60736);
  // The same arguments count without error elsewhere, so this answer comes from the injected
  // failure.
  EXPECT_EQ(id(tms_KeyCountGet(tx.h(), owner, KK_ATTRIBUTE, &n)), 0x60736u);
  quassel_ctl_Reset();
}

}  // namespace
}  // namespace store_key_count_test
