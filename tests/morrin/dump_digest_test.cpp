// The store's digest, which the fault sweep compares in place of the dump's
// text: equal exactly when the dumps are equal, whatever the order in which
// the store keeps its links and keys.
#include <functional>
#include <string>
#include <vector>

#include "quassel/control.h"
#include "support/fixture.h"

namespace dump_digest_test {
namespace {

using tvtest::Tx;

std::uint32_t idOfWord(std::uint64_t w) { return rms_ErrorIdGet(w); }

class DumpDigest : public tvtest::Fixture {};

TEST_F(DumpDigest, EveryKindOfChangeMovesItAndUndoingItRestoresIt) {
  const std::uint64_t a = object(OK_HIER_NODE, 16);
  const std::uint64_t b = object(OK_HIER_NODE, 16);
  const std::uint64_t c = object(OK_HIER_NODE, 16);
  const QuasselDigest start = quassel_ctl_DumpDigest();
  const std::string startText = quassel_ctl_Dump();

  struct Change {
    const char* what;
    std::function<std::uint64_t(std::uint16_t)> make;
  };
  const std::vector<Change> changes = {
      {"a record byte",
       [&](std::uint16_t t) {
         void* r = nullptr;
         std::uint64_t w = tms_ObjectWrite(t, b, &r);
         if (r) static_cast<std::uint8_t*>(r)[15] ^= 0x40;
         return w;
       }},
      {"a link", [&](std::uint16_t t) { return tms_PcLinkInsert(t, LK_HIERARCHY, b, 0, a, 0); }},
      {"an inverse link", [&](std::uint16_t t) { return tms_InverseLinkSet(t, ILK_IK_PARTNER, a, c); }},
      {"a key", [&](std::uint16_t t) { return tms_KeySet(t, a, 1, "K", c); }},
      {"a new object",
       [&](std::uint16_t t) {
         std::uint64_t id = 0;
         return tms_ObjectCreate(t, OK_HIER_NODE, 16, 0, &id);
       }},
  };
  std::vector<QuasselDigest> seen = {start};
  for (const Change& ch : changes) {
    SCOPED_TRACE(ch.what);
    {
      // Rolled back: the digest and the text come back together.
      Tx tx;
      ASSERT_EQ(idOfWord(ch.make(tx.h())), 0u);
      const QuasselDigest inside = quassel_ctl_DumpDigest();
      EXPECT_FALSE(inside == start);
      tx.abort();
    }
    EXPECT_TRUE(quassel_ctl_DumpDigest() == start);
    EXPECT_EQ(quassel_ctl_Dump(), startText);
  }
  // Made one after another and kept: every state has a digest of its own.
  for (const Change& ch : changes) {
    Tx tx;
    ASSERT_EQ(idOfWord(ch.make(tx.h())), 0u);
    tx.commit();
    const QuasselDigest now = quassel_ctl_DumpDigest();
    for (const QuasselDigest& earlier : seen) EXPECT_FALSE(now == earlier) << ch.what;
    seen.push_back(now);
  }
}

TEST_F(DumpDigest, SameContentInAnotherOrderGivesTheSameDigest) {
  // Two children linked under one parent in either order are different
  // stores (their places differ); the same keys added in either order are
  // the same store.
  const std::uint64_t owner = object(OK_HIER_NODE, 16);
  const std::uint64_t x = object(OK_HIER_NODE, 16);
  const std::uint64_t y = object(OK_HIER_NODE, 16);
  // The store's digest and dump while add(first) then add(second) stand in
  // an open transaction, which is then aborted.
  using Add = std::function<std::uint64_t(std::uint16_t t, std::uint64_t object)>;
  auto stateWith = [&](const Add& add, std::uint64_t first, std::uint64_t second) {
    Tx tx;
    EXPECT_EQ(idOfWord(add(tx.h(), first)), 0u);
    EXPECT_EQ(idOfWord(add(tx.h(), second)), 0u);
    const auto state = std::make_pair(quassel_ctl_DumpDigest(), quassel_ctl_Dump());
    tx.abort();
    return state;
  };
  const Add key = [&](std::uint16_t t, std::uint64_t o) { return tms_KeySet(t, owner, 1, o == x ? "X" : "Y", o); };
  const Add child = [&](std::uint16_t t, std::uint64_t o) { return tms_PcLinkInsert(t, LK_HIERARCHY, o, 0, owner, 0); };

  const auto one = stateWith(key, x, y), other = stateWith(key, y, x);
  EXPECT_EQ(one.second, other.second);
  EXPECT_TRUE(one.first == other.first);

  const auto ordered = stateWith(child, x, y), reversed = stateWith(child, y, x);
  EXPECT_NE(ordered.second, reversed.second);
  EXPECT_FALSE(ordered.first == reversed.first);
}

}  // namespace
}  // namespace dump_digest_test
