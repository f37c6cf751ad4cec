// The parts of a chart walk's store step that the reader takes later: their
// faults are met where the reader takes them, so a block whose reader stops
// early leaves the fault for the block that makes the call.
#include <cstring>
#include <string>
#include <vector>

#include <quassel/child_facts.h>
#include <quassel/key_count.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/jix_body.h>

#include "quassel/control.h"
#include "support/child_facts.h"
#include "support/connections.h"

namespace walk_late_facts_test {
namespace {

using tvtest::read;

constexpr std::uint32_t kPlanted = 0x60737;

// The query of a chart walk with the element look and the type's key count
// left to the reader.
TmsChildQuery lateQuery() {
  TmsChildQuery q = tvtest::blockStepQuery();
  q.counted = LK_BLOCK_MESSAGE;
  q.checked = LK_PROC_SEQ_ELEM;
  q.keyKind = KK_ATTRIBUTE;
  q.late = TMS_FACT_LATE_CHECK | TMS_FACT_LATE_REF_KEYS;
  return q;
}

// C1 of ConnectionChart: B1 has two messages (its reader stops at them), B2
// a run-sequence element; the block type has an attribute.
class WalkLateFacts : public tvtest::ConnectionChart {
 protected:
  void SetUp() override {
    ConnectionChart::SetUp();
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), chart, &body)).id, 0u);
    auto child = [&](std::uint16_t kind, std::uint16_t link, std::uint64_t parent) {
      std::uint64_t id = 0;
      EXPECT_EQ(read(tms_ObjectCreate(tx.h(), kind, 64, parent, &id)).id, 0u);
      EXPECT_EQ(read(tms_PcLinkInsert(tx.h(), link, id, 0, parent, 0)).id, 0u);
    };
    child(OK_MESSAGE, LK_BLOCK_MESSAGE, b1);
    child(OK_MESSAGE, LK_BLOCK_MESSAGE, b1);
    ASSERT_EQ(read(srv_AttrSet(tx.h(), type, "m_cBlock", "3")).id, 0u);
    tx.commit();
    tvtest::runIn(tvtest::makeTask(program), b2);
  }
  // The facts of the walk's blocks, in walk order.
  std::vector<TmsChildFacts> blocks(std::uint16_t t, const TmsChildQuery& q) { return tvtest::blockFacts(t, body, q); }
  std::uint64_t body = 0;
};

TEST_F(WalkLateFacts, ATakenPartAnswersAsItsCallAndIsTakenOnce) {
  tvtest::Tx tx(TM_READ);
  std::vector<TmsChildFacts> got = blocks(tx.h(), lateQuery());
  ASSERT_EQ(got.size(), 3u);
  std::uint32_t typeKeys = 0;
  ASSERT_EQ(read(tms_KeyCountGet(tx.h(), type, KK_ATTRIBUTE, &typeKeys)).id, 0u);
  ASSERT_GT(typeKeys, 0u);
  const std::uint64_t ids[] = {b1, b2, b3};
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    TmsChildFacts& f = got[i];
    EXPECT_EQ(f.child, ids[i]);
    EXPECT_EQ(f.late, TMS_FACT_LATE_CHECK | TMS_FACT_LATE_REF_KEYS);
    EXPECT_EQ(f.checkWord | f.refKeysWord, 0u);
    // The check answers as tms_PcLinkChildCheck does (by its error id).
    std::uint32_t expected = read(tms_PcLinkChildCheck(tx.h(), LK_PROC_SEQ_ELEM, f.child)).id;
    EXPECT_EQ(read(tms_ChildFactTake(&f, TMS_FACT_LATE_CHECK)).id, expected);
    EXPECT_EQ(expected, i == 1 ? 0u : TMS_LINK_NONE);
    EXPECT_EQ(f.hasChildren, i == 1 ? 1 : 0);
    EXPECT_EQ(read(tms_ChildFactTake(&f, TMS_FACT_LATE_REF_KEYS)).id, 0u);
    EXPECT_EQ(f.refKeys, typeKeys);
    EXPECT_EQ(f.late, 0u);
    // A part already taken, no part, two parts at once: refused, nothing changed.
    for (std::uint32_t part : {TMS_FACT_LATE_CHECK, TMS_FACT_LATE_REF_KEYS, 0u, 0x3u, 0x4u}) {
      TmsChildFacts before = f;
      EXPECT_EQ(read(tms_ChildFactTake(&f, part)).id, TMS_BAD_ARGUMENT) << part;
      EXPECT_EQ(std::memcmp(&before, &f, sizeof f), 0) << part;
    }
  }
  EXPECT_EQ(read(tms_ChildFactTake(nullptr, TMS_FACT_LATE_CHECK)).id, TMS_BAD_ARGUMENT);
  // Without late parts nothing is left to take.
  TmsChildQuery early = lateQuery();
  early.late = 0;
  std::vector<TmsChildFacts> plain = blocks(tx.h(), early);
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_EQ(plain[1].late, 0u);
  EXPECT_EQ(plain[1].hasChildren, 1);
  EXPECT_EQ(plain[1].refKeys, typeKeys);
  EXPECT_EQ(read(tms_ChildFactTake(&plain[1], TMS_FACT_LATE_CHECK)).id, TMS_BAD_ARGUMENT);
}

TEST_F(WalkLateFacts, ALatePartsFaultIsMetWhereItIsTakenNotInTheStep) {
  struct Case {
    std::uint32_t part;
    const char* function;
    int nth;  // the block's own key count comes first, in the step
    std::uint64_t TmsChildFacts::*word;
  } cases[] = {
      {TMS_FACT_LATE_CHECK, "tms_PcLinkChildCheck", 1, &TmsChildFacts::checkWord},
      {TMS_FACT_LATE_REF_KEYS, "tms_KeyCountGet", 2, &TmsChildFacts::refKeysWord},
  };
  const TmsChildQuery q = lateQuery();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    tvtest::Tx tx(TM_READ);
    std::uint8_t cursor[16] = {};
    TmsChildFacts f;
    ASSERT_EQ(read(tms_PcLinkNextWithFacts(tx.h(), MODE_FIRST, LK_CONTENT, body, srv_NoFilter, cursor, &q, &f)).id,
              TMS_LINK_CHILD);
    ASSERT_EQ(f.child, b1);
    // The step passes the fault by; the take meets it.
    quassel_ctl_FailCall(c.function, c.nth, kPlanted);
    TmsChildFacts g;
    ASSERT_EQ(read(tms_PcLinkNextWithFacts(tx.h(), MODE_NEXT, LK_CONTENT, body, srv_NoFilter, cursor, &q, &g)).id,
              TMS_LINK_CHILD);
    EXPECT_EQ(g.keysWord | g.countWord | g.*c.word, 0u);
    EXPECT_EQ(read(tms_ChildFactTake(&g, c.part)).id, kPlanted);
    EXPECT_EQ(read(g.*c.word).id, kPlanted);
    // The failed part's answer is cleared (B2 has an element and the type keys).
    if (c.part == TMS_FACT_LATE_CHECK) EXPECT_EQ(g.hasChildren, 0);
    else EXPECT_EQ(g.refKeys, 0u);
    // Used up: the take of the other block goes through.
    EXPECT_EQ(read(tms_ChildFactTake(&f, c.part)).id, c.part == TMS_FACT_LATE_CHECK ? TMS_LINK_NONE : 0u);
    quassel_ctl_Reset();
  }
}

TEST_F(WalkLateFacts, AWalkStepThatStopsEarlyLeavesTheFaultToTheBlockThatMakesTheCall) {
  // B1's step stops at its two messages, before the element look and before
  // its type's attributes: a fault armed for those calls is met by B2.
  struct Case {
    const char* function;
    int nth;
    std::uint16_t location;
  } cases[] = {
      {"tms_PcLinkChildCheck", 1, 32},  // B2's breakpoints
      {"tms_KeyCountGet", 3, 30},       // B1's keys, B2's keys, B2's type's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    quassel_ctl_FailCall(c.function, c.nth, kPlanted);
    std::vector<tvtest::Word> words;
    std::vector<TvObjectId> objects;
    for (int mode = MODE_FIRST; words.size() < 5; mode = MODE_NEXT) {
      OutBlock out;
      std::memset(&out, 0, sizeof out);
      TvObjectId object = 0, runGroup = 0, typeLink = 0;
      TvResult r = jix_BlocksGet(mode, chart, 0xFFFF, 0, &object, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION);
      words.push_back(read(r));
      objects.push_back(object);
      if (read(r).id != RES_INVALID_VALUE && read(r).id != RES_OK) break;
    }
    quassel_ctl_Reset();
    ASSERT_GE(words.size(), 2u);
    EXPECT_EQ(objects[0], b1);
    EXPECT_EQ(words[0].id, RES_INVALID_VALUE);
    EXPECT_EQ(words[0].location, 27);
    EXPECT_EQ(objects[1], b2);
    EXPECT_EQ(words[1].id, kPlanted);
    EXPECT_EQ(words[1].location, c.location);
  }
}

TEST_F(WalkLateFacts, AStepThatStopsEarlyLeavesTheGatheringsFaultToTheNextBlock) {
  // The walk's step gathers the connections at every block's parameters,
  // B1's too; B1 stops at its two messages before its check, so the fault
  // armed for the first gathering is met by B2's check.
  quassel_ctl_FailCall("tms_PcLinkChildLinksGet", 1, kPlanted);
  std::vector<tvtest::Word> words;
  std::vector<TvObjectId> objects;
  for (int mode = MODE_FIRST; words.size() < 2; mode = MODE_NEXT) {
    OutBlock out;
    std::memset(&out, 0, sizeof out);
    TvObjectId object = 0, runGroup = 0, typeLink = 0;
    words.push_back(read(jix_BlocksGet(mode, chart, 0xFFFF, 0, &object, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION)));
    objects.push_back(object);
  }
  quassel_ctl_Reset();
  EXPECT_EQ(objects, (std::vector<TvObjectId>{b1, b2}));
  EXPECT_EQ(words[0].id, RES_INVALID_VALUE);
  EXPECT_EQ(words[0].location, 27);
  EXPECT_EQ(words[1].id, kPlanted);
  EXPECT_EQ(words[1].location, 35);
}

}  // namespace
}  // namespace walk_late_facts_test
