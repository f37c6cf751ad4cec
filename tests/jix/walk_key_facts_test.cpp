// The attribute key counts a chart walk's store step hands back with each
// block, and the walk form of the attribute texts that takes them.
#include <cstring>
#include <string>
#include <vector>

#include <talvex/jix.h>

#include <morrin/params/attr_texts_keys.h>
#include <morrin/blocks/walk_checks.h>
#include <quassel/child_facts.h>
#include <quassel/key_count.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/jix_body.h>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/child_facts.h"
#include "support/connections.h"

namespace walk_key_facts_test {
namespace {

using tvtest::read;

constexpr std::uint32_t kPlanted = 0x60737;

TmsChildQuery keyQuery(std::uint16_t keyKind) {
  TmsChildQuery q = tvtest::blockStepQuery();
  q.keyKind = keyKind;
  return q;
}

// C1 of ConnectionChart: B2 has two attributes, B1 and B3 none; the block
// type of all three has one.
class WalkKeyFacts : public tvtest::ConnectionChart {
 protected:
  void SetUp() override {
    ConnectionChart::SetUp();
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), chart, &body)).id, 0u);
    ASSERT_EQ(read(srv_AttrSet(tx.h(), b2, "Y5_mes", "7")).id, 0u);
    ASSERT_EQ(read(srv_AttrSet(tx.h(), b2, "Y5_block_group", "G1")).id, 0u);
    ASSERT_EQ(read(srv_AttrSet(tx.h(), type, "m_cBlock", "3")).id, 0u);
    tx.commit();
  }
  // The blocks' facts in walk order.
  std::vector<TmsChildFacts> walk(std::uint16_t t, const TmsChildQuery& q) { return tvtest::blockFacts(t, body, q); }
  std::uint64_t body = 0;
};

TEST_F(WalkKeyFacts, EachBlockCarriesItsOwnAndItsTypesKeyCount) {
  tvtest::Tx tx(TM_READ);
  const std::vector<TmsChildFacts> got = walk(tx.h(), keyQuery(KK_ATTRIBUTE));
  struct Case {
    std::uint64_t block;
    std::uint32_t keys;
  } const expected[] = {{b1, 0}, {b2, 2}, {b3, 0}};
  ASSERT_EQ(got.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].child, expected[i].block);
    std::uint32_t own = 99, ofType = 99;
    ASSERT_EQ(read(tms_KeyCountGet(tx.h(), got[i].child, KK_ATTRIBUTE, &own)).id, 0u);
    ASSERT_EQ(read(tms_KeyCountGet(tx.h(), type, KK_ATTRIBUTE, &ofType)).id, 0u);
    EXPECT_EQ(got[i].keys, expected[i].keys);
    EXPECT_EQ(got[i].keys, own);
    EXPECT_EQ(got[i].refKeys, 1u);
    EXPECT_EQ(got[i].refKeys, ofType);
    EXPECT_EQ(got[i].keysWord | got[i].refKeysWord, 0u);
  }
  // Not asked: nothing counted.
  for (const TmsChildFacts& f : walk(tx.h(), keyQuery(0))) EXPECT_EQ(f.keys + f.refKeys, 0u) << f.child;
}

TEST_F(WalkKeyFacts, TheTypesKeyCountFollowsEveryChangeOfItsKeys) {
  // Every block of C1 names the same type: a count handed out for one step
  // must not outlive a change of the type's keys, made, undone or committed.
  const TmsChildQuery q = keyQuery(KK_ATTRIBUTE);
  auto typeKeys = [&](std::uint16_t t) {
    const std::vector<TmsChildFacts> got = walk(t, q);
    std::uint32_t counted = 99;
    EXPECT_EQ(read(tms_KeyCountGet(t, type, KK_ATTRIBUTE, &counted)).id, 0u);
    for (const TmsChildFacts& f : got) EXPECT_EQ(f.refKeys, counted) << f.child;
    return got.empty() ? 99u : got.back().refKeys;
  };
  {
    tvtest::Tx tx(TM_READ);
    EXPECT_EQ(typeKeys(tx.h()), 1u);
  }
  {
    // Seen inside the writing transaction, gone with its abort.
    tvtest::Tx tx;
    EXPECT_EQ(typeKeys(tx.h()), 1u);
    ASSERT_EQ(read(srv_AttrSet(tx.h(), type, "Y5_read_back", "false")).id, 0u);
    EXPECT_EQ(typeKeys(tx.h()), 2u);
    tx.abort();
  }
  {
    tvtest::Tx tx(TM_READ);
    EXPECT_EQ(typeKeys(tx.h()), 1u);
  }
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_AttrSet(tx.h(), type, "m_cBlock", nullptr)).id, 0u);
    tx.commit();
  }
  tvtest::Tx tx(TM_READ);
  EXPECT_EQ(typeKeys(tx.h()), 0u);
}

TEST_F(WalkKeyFacts, AWalkReadsTheTypesAttributesAsTheyAreAtEachStep) {
  // The type starts without attributes; it gains "read back false" after
  // B1's step and m_cBlock after B2's: each block's step reads the type as it
  // is then.
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_AttrSet(tx.h(), type, "m_cBlock", nullptr)).id, 0u);
    tx.commit();
  }
  struct Step {
    std::uint64_t block;
    std::int32_t mcBlock, readBack;
    const char* name;  // the type's attribute set after this step
    const char* text;
  } const steps[] = {{b1, 0, 1, "Y5_read_back", "false"}, {b2, 0, 0, "m_cBlock", "5"}, {b3, 5, 0, nullptr, nullptr}};
  std::int32_t mode = MODE_FIRST;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.block);
    OutBlock out;
    std::memset(&out, 0x5A, sizeof out);
    TvObjectId object = 0, runGroup = 0, typeLink = 0;
    const tvtest::Word w =
        read(jix_BlocksGet(mode, chart, 0xFFFF, 0, &object, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION));
    mode = MODE_NEXT;
    EXPECT_EQ(w.id, s.block == b3 ? RES_LAST_ITEM_BLOCK : RES_OK);
    EXPECT_EQ(object, s.block);
    EXPECT_EQ(out.mcBlock, s.mcBlock);
    EXPECT_EQ(out.readBack, s.readBack);
    if (!s.name) continue;
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_AttrSet(tx.h(), type, s.name, s.text)).id, 0u);
    tx.commit();
  }
}

TEST_F(WalkKeyFacts, AKeyCountFaultIsMetByThePartInTheOrderOfTheCalls) {
  // B1's step makes the first count (its own keys), then its type's.
  const TmsChildQuery q = keyQuery(KK_ATTRIBUTE);
  struct Case {
    int nth;
    std::uint64_t TmsChildFacts::*failed;
    std::uint64_t TmsChildFacts::*clean;
  } const cases[] = {{1, &TmsChildFacts::keysWord, &TmsChildFacts::refKeysWord},
                     {2, &TmsChildFacts::refKeysWord, &TmsChildFacts::keysWord}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nth);
    tvtest::Tx tx(TM_READ);
    std::uint8_t cursor[16] = {};
    TmsChildFacts f;
    quassel_ctl_FailCall("tms_KeyCountGet", c.nth, kPlanted);
    std::uint64_t r = tms_PcLinkNextWithFacts(tx.h(), MODE_FIRST, LK_CONTENT, body, srv_NoFilter, cursor, &q, &f);
    quassel_ctl_Reset();
    EXPECT_EQ(read(r).id, TMS_LINK_CHILD);  // the step itself went through
    EXPECT_EQ(f.child, b1);
    EXPECT_EQ(read(f.*c.failed).id, kPlanted);
    EXPECT_EQ(f.*c.clean, 0u);
  }
  // A type record that does not read: its keys are not counted.
  {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), b1, &w)).id, 0u);
    talvex::rec::block::blockTypeId.set(w, ~std::uint64_t{0} >> 8);
    tx.commit();
  }
  tvtest::Tx tx(TM_READ);
  std::uint8_t cursor[16] = {};
  TmsChildFacts f;
  quassel_ctl_FailCall("tms_KeyCountGet", 2, kPlanted);
  ASSERT_EQ(read(tms_PcLinkNextWithFacts(tx.h(), MODE_FIRST, LK_CONTENT, body, srv_NoFilter, cursor, &q, &f)).id,
            TMS_LINK_CHILD);
  quassel_ctl_Reset();
  EXPECT_EQ(read(f.refWord).id, RES_NOT_FOUND);
  EXPECT_EQ(f.refKeysWord, 0u);
  EXPECT_EQ(f.refKeys, 0u);
}

TEST_F(WalkKeyFacts, TheKeyFormAnswersAsTheWalkFormGivenTheCountsAnswer) {
  static const char* const names[] = {"Y5_m_c", "Y5_mes", "Y5_block_group", "m_cBlock"};
  tvtest::Tx tx(TM_READ);
  for (std::uint64_t object : {b1, b2, type}) {
    SCOPED_TRACE(object);
    std::uint32_t keys = 0;
    const std::uint64_t w = tms_KeyCountGet(tx.h(), object, KK_ATTRIBUTE, &keys);
    char a[4][SRV_ATTR_TEXT_SIZE], b[4][SRV_ATTR_TEXT_SIZE];
    std::memset(a, 0, sizeof a);
    std::memset(b, '%', sizeof b);
    std::uint32_t pa = 99, pb = 77;
    EXPECT_EQ(srv_AttrTextsWalkKeysGet(tx.h(), object, names, 4, a, &pa, w, keys),
              srv_AttrTextsWalkGet(tx.h(), object, names, 4, b, &pb));
    EXPECT_EQ(pa, pb);
    for (int i = 0; i < 4; ++i) {
      if (pb & (1u << i)) {
        EXPECT_STREQ(a[i], b[i]) << names[i];
      }
    }
  }
  char texts[4][SRV_ATTR_TEXT_SIZE];
  std::uint32_t present = 99;
  // Handed no keys, it answers at once: B2's attributes are not looked up,
  // and the texts of absent names are left as they are.
  std::memset(texts, '#', sizeof texts);
  ASSERT_EQ(read(srv_AttrTextsWalkKeysGet(tx.h(), b2, names, 4, texts, &present, 0, 0)).id, 0u);
  EXPECT_EQ(present, 0u);
  EXPECT_EQ(texts[1][0], '#');
  // Handed the count's failure, it answers that failure under its own id,
  // nothing present and every text cleared.
  quassel_ctl_FailCall("tms_KeyCountGet", 1, kPlanted);
  std::uint32_t keys = 0;
  const std::uint64_t failedCount = tms_KeyCountGet(tx.h(), b2, KK_ATTRIBUTE, &keys);
  quassel_ctl_Reset();
  ASSERT_EQ(read(failedCount).id, kPlanted);
  present = 99;
  std::memset(texts, '#', sizeof texts);
  const std::uint64_t r = srv_AttrTextsWalkKeysGet(tx.h(), b2, names, 4, texts, &present, failedCount, 2);
  EXPECT_EQ(read(r).id, kPlanted);
  char other[4][SRV_ATTR_TEXT_SIZE];
  quassel_ctl_FailCall("tms_KeyCountGet", 1, kPlanted);
  EXPECT_EQ(r, srv_AttrTextsWalkGet(tx.h(), b2, names, 4, other, &present));
  quassel_ctl_Reset();
  EXPECT_EQ(present, 0u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(texts[i][0], '\0') << i;
  // The walk form's fault hook, and bad arguments.
  morrin_ctl_FailCall("srv_AttrTextsWalkGet", 1, kPlanted);
  EXPECT_EQ(read(srv_AttrTextsWalkKeysGet(tx.h(), b2, names, 4, texts, &present, 0, 2)).id, kPlanted);
  morrin_ctl_Reset();
  EXPECT_EQ(read(srv_AttrTextsWalkKeysGet(tx.h(), b2, nullptr, 4, texts, &present, 0, 2)).id, TMS_BAD_ARGUMENT);
  EXPECT_EQ(read(srv_AttrTextsWalkKeysGet(tx.h(), b2, names, 4, nullptr, &present, 0, 2)).id, TMS_BAD_ARGUMENT);
  EXPECT_EQ(read(srv_AttrTextsWalkKeysGet(tx.h(), b2, names, 4, texts, nullptr, 0, 2)).id, TMS_BAD_ARGUMENT);
  EXPECT_EQ(read(srv_AttrTextsWalkKeysGet(tx.h(), b2, names, SRV_ATTR_TEXTS_MAX + 1, texts, &present, 0, 2)).id,
            TMS_BAD_ARGUMENT);
}

TEST_F(WalkKeyFacts, NoKeysStillRefusesBadArguments) {
  // Handed no keys, the answer "none present" comes only with arguments the
  // form accepts; the others are refused as with keys.
  static const char* const names[] = {"Y5_m_c", "Y5_mes"};
  static const char* const gap[] = {"Y5_m_c", nullptr};
  tvtest::Tx tx(TM_READ);
  char texts[SRV_ATTR_TEXTS_MAX + 1][SRV_ATTR_TEXT_SIZE];
  std::uint32_t present = 0;
  struct Case {
    const char* what;
    const char* const* names;
    std::uint32_t count;
    bool texts, present;
    std::uint32_t answer;
  } cases[] = {
      {"good", names, 2, true, true, 0},
      {"no names asked", names, 0, true, true, 0},
      {"no names", nullptr, 2, true, true, TMS_BAD_ARGUMENT},
      {"a null name", gap, 2, true, true, TMS_BAD_ARGUMENT},
      {"no texts", names, 2, false, true, TMS_BAD_ARGUMENT},
      {"no present", names, 2, true, false, TMS_BAD_ARGUMENT},
      {"too many names", names, SRV_ATTR_TEXTS_MAX + 1, true, true, TMS_BAD_ARGUMENT},
  };
  for (std::uint64_t keys : {0u, 2u}) {
    for (const Case& c : cases) {
      if (keys && c.answer == 0) continue;  // with keys the names are looked up
      present = 99;
      EXPECT_EQ(read(srv_AttrTextsWalkKeysGet(tx.h(), b2, c.names, c.count, c.texts ? texts : nullptr,
                                              c.present ? &present : nullptr, 0, static_cast<std::uint32_t>(keys)))
                    .id,
                c.answer)
          << c.what << " keys " << keys;
      if (c.answer == 0) {
        EXPECT_EQ(present, 0u) << c.what;
      }
    }
  }
}

TEST_F(WalkKeyFacts, NoKeysStillMeetsTheFaultHookAtItsCall) {
  // Handed no keys, the answer needs no look-up; a fault armed for the
  // second call is still met by that call, and by no other.
  static const char* const names[] = {"Y5_m_c", "Y5_mes"};
  tvtest::Tx tx(TM_READ);
  char texts[2][SRV_ATTR_TEXT_SIZE];
  std::uint32_t words[3] = {}, present[3] = {99, 99, 99};
  morrin_ctl_FailCall("srv_AttrTextsWalkGet", 2, kPlanted);
  for (int i = 0; i < 3; ++i) words[i] = read(srv_AttrTextsWalkKeysGet(tx.h(), b2, names, 2, texts, &present[i], 0, 0)).id;
  morrin_ctl_Reset();
  EXPECT_EQ(words[0], 0u);
  EXPECT_EQ(words[1], kPlanted);
  EXPECT_EQ(words[2], 0u);
  EXPECT_EQ(present[0], 0u);
  EXPECT_EQ(present[2], 0u);
}

}  // namespace
}  // namespace walk_key_facts_test
