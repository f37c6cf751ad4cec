// The checks a walk of a chart makes for every block in their walk forms:
// the same answers as the single-object forms, and a failed read inside them
// answered as a failure of the walk's step.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <morrin/blocks/invisible_links.h>
#include <morrin/blocks/walk_checks.h>
#include <quassel/child_facts.h>
#include <quassel/child_links.h>
#include <records/block.h>
#include <records/connection.h>
#include <records/jix_body.h>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/child_facts.h"
#include "support/connections.h"

namespace walk_checks_test {
namespace {

using tvtest::read;

using tvtest::idOf;

constexpr std::uint32_t kPlanted = 0x60737;

// C1 as ConnectionChart builds it (B1.OUT feeds B3.IN), and more:
//   B2.OUT feeds B3.IN2 invisibly (B2 and B3 have an invisible connection);
//   B4.OUT feeds 40 inputs, then one more invisibly (more than one call's room);
//   B5.OUT feeds 40 inputs, all visible.
// The inputs fed by B4 and B5 lie on chart C2.
class WalkChecks : public tvtest::ConnectionChart {
 protected:
  void SetUp() override {
    ConnectionChart::SetUp();
    tvtest::wire(tvtest::paraOf(b2, "OUT"), tvtest::paraOf(b3, "IN2"), 1 | SRV_CONN_INVISIBLE);
    b4 = tvtest::makeBlock(chart, type, "B4");
    b5 = tvtest::makeBlock(chart, type, "B5");
    std::uint64_t sinks = tvtest::makeChart(plant.cpu, "C2");
    std::vector<std::uint64_t> inputs;
    for (int i = 0; inputs.size() < 81; ++i) {
      std::uint64_t s = tvtest::makeBlock(sinks, type, ("S" + std::to_string(i)).c_str());
      inputs.push_back(tvtest::paraOf(s, "IN"));
      inputs.push_back(tvtest::paraOf(s, "IN2"));
    }
    std::uint64_t b4Out = tvtest::paraOf(b4, "OUT"), b5Out = tvtest::paraOf(b5, "OUT");
    for (int i = 0; i < 40; ++i) {
      tvtest::wire(b4Out, inputs[i]);
      tvtest::wire(b5Out, inputs[40 + i]);
    }
    tvtest::wire(b4Out, inputs[80], 1 | SRV_CONN_INVISIBLE);
  }
  struct Step {
    std::uint64_t object = 0;
    std::int32_t invisible = -1;
    tvtest::Word word{};
  };
  // Every step of a walk of C1 in its own transactions.
  std::vector<Step> walk() {
    std::vector<Step> steps;
    for (int mode = MODE_FIRST, i = 0; i < 20; mode = MODE_NEXT, ++i) {
      OutBlock out;
      std::memset(&out, 0, sizeof out);
      TvObjectId object = 0, runGroup = 0, typeLink = 0;
      TvResult r = jix_BlocksGet(mode, chart, 0xFFFF, 0, &object, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION);
      steps.push_back({object, out.invisibleConnection, read(r)});
      if (read(r).id != RES_OK) break;
    }
    return steps;
  }
  std::uint64_t b4 = 0, b5 = 0;
};

TEST_F(WalkChecks, InvisibleConnectionsAsTheSingleObjectCheckFindsThem) {
  // An interface parameter of C1's body fed invisibly: the body has one too.
  std::uint64_t body = 0;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(idOf(srv_ReplicationIdGet(tx.h(), chart, &body)), 0u);
  }
  std::uint64_t port = 0;
  {
    tvtest::Tx tx;
    ASSERT_EQ(idOf(tms_ObjectCreate(tx.h(), OK_PARA, 64, body, &port)), 0u);
    ASSERT_EQ(idOf(tms_PcLinkInsert(tx.h(), LK_CONTENT, port, 0, body, 0)), 0u);
    tx.commit();
  }
  tvtest::wire(gvA, port, 1 | SRV_CONN_INVISIBLE);
  struct Case {
    const char* what;
    std::uint64_t object;
    std::int32_t invisible;
  } cases[] = {
      {"B1: a visible connection only", b1, 0}, {"B2: leaving invisibly", b2, 1},
      {"B3: fed invisibly", b3, 1},            {"B4: the 41st leaving is invisible", b4, 1},
      {"B5: 40 visible", b5, 0},               {"C1's body: its port fed invisibly", body, 1},
  };
  tvtest::Tx tx(TM_READ);
  for (const Case& c : cases) {
    std::int32_t walkForm = -1, single = -1;
    EXPECT_EQ(idOf(srv_BlockInvisibleConnectionGet(tx.h(), c.object, &walkForm)), 0u) << c.what;
    EXPECT_EQ(idOf(srv_BlockInvisibleConnectionCheck(tx.h(), c.object, &single)), 0u) << c.what;
    EXPECT_EQ(walkForm, c.invisible) << c.what;
    EXPECT_EQ(single, c.invisible) << c.what;
  }
  std::int32_t invisible = 5;
  EXPECT_EQ(idOf(srv_BlockInvisibleConnectionGet(tx.h(), b1Out, &invisible)), RES_WRONG_KIND);
  EXPECT_EQ(invisible, 0);
  EXPECT_EQ(idOf(srv_BlockInvisibleConnectionGet(tx.h(), ~std::uint64_t{0} >> 8, &invisible)), RES_NOT_FOUND);
  EXPECT_EQ(idOf(srv_BlockInvisibleConnectionGet(tx.h(), b2, nullptr)), TMS_BAD_ARGUMENT);
}

TEST_F(WalkChecks, AFailedReadOfTheInvisibleCheckIsAFailure) {
  // Each read the check makes for B2 and B4: its kind, the gathering (B4's
  // twice: the first has too little room), a connection's record.
  struct Case {
    const char* function;
    int nth;
    std::uint64_t object;
  } cases[] = {
      {"tms_ObjectTypeGet", 1, b2},       {"tms_PcLinkChildLinksGet", 1, b2}, {"tms_ObjectRead", 1, b2},
      {"tms_PcLinkChildLinksGet", 2, b4}, {"tms_ObjectRead", 41, b4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " #" + std::to_string(c.nth));
    tvtest::Tx tx(TM_READ);
    std::int32_t invisible = -1;
    quassel_ctl_FailCall(c.function, c.nth, kPlanted);
    std::uint32_t answer = idOf(srv_BlockInvisibleConnectionGet(tx.h(), c.object, &invisible));
    quassel_ctl_Reset();
    EXPECT_EQ(answer, kPlanted);
    EXPECT_EQ(invisible, 0);
  }
}

TEST_F(WalkChecks, TheWalkReportsInvisibleConnectionsOfEachBlock) {
  std::vector<Step> steps = walk();
  ASSERT_EQ(steps.size(), 5u);
  const std::uint64_t order[] = {b1, b2, b3, b4, b5};
  const std::int32_t invisible[] = {0, 1, 1, 1, 0};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(steps[i].object, order[i]) << i;
    EXPECT_EQ(steps[i].invisible, invisible[i]) << i;
    EXPECT_EQ(steps[i].word.id, i < 4 ? RES_OK : RES_LAST_ITEM_BLOCK) << i;
  }
}

TEST_F(WalkChecks, AFailureInTheWalkFormsEndsTheStepAtItsLocation) {
  // The second step (B2) meets the failure; the first went through.
  struct Case {
    bool store;
    const char* function;
    int nth;
    std::uint16_t location;
  } cases[] = {
      {false, "srv_AttrTextsWalkGet", 3, 24},      // B2's attributes
      {false, "srv_AttrTextsWalkGet", 4, 30},      // its type's
      {true, "tms_KeyCountGet", 3, 24},            //
      {false, "srv_BlockInvisibleConnectionGet", 2, 35},
      {true, "tms_PcLinkChildLinksGet", 2, 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " #" + std::to_string(c.nth));
    if (c.store) quassel_ctl_FailCall(c.function, c.nth, kPlanted);
    else morrin_ctl_FailCall(c.function, c.nth, kPlanted);
    std::vector<Step> steps = walk();
    quassel_ctl_Reset();
    morrin_ctl_Reset();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].word.id, RES_OK);
    EXPECT_EQ(steps[1].word.id, kPlanted);
    EXPECT_EQ(steps[1].word.location, c.location);
  }
}

TEST_F(WalkChecks, AttributeTextsAsTheSingleObjectFormGivesThem) {
  {
    tvtest::Tx tx;
    ASSERT_EQ(idOf(srv_AttrSet(tx.h(), b2, "Y5_mes", "7")), 0u);
    ASSERT_EQ(idOf(srv_AttrSet(tx.h(), b2, "Y5_block_group", "G1")), 0u);
    tx.commit();
  }
  static const char* const names[] = {"Y5_m_c", "Y5_mes", "Y5_block_group"};
  tvtest::Tx tx(TM_READ);
  for (std::uint64_t object : {b1, b2, ~std::uint64_t{0} >> 8}) {
    char a[3][SRV_ATTR_TEXT_SIZE], b[3][SRV_ATTR_TEXT_SIZE];
    std::memset(a, '#', sizeof a);
    std::memset(b, '%', sizeof b);
    std::uint32_t pa = 99, pb = 77;
    std::uint32_t ea = idOf(srv_AttrTextsWalkGet(tx.h(), object, names, 3, a, &pa));
    std::uint32_t eb = idOf(srv_AttrTextsGet(tx.h(), object, names, 3, b, &pb));
    EXPECT_EQ(ea, eb) << object;
    EXPECT_EQ(pa, pb) << object;
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0) << object;
  }
  char texts[3][SRV_ATTR_TEXT_SIZE];
  std::uint32_t present = 0;
  ASSERT_EQ(idOf(srv_AttrTextsWalkGet(tx.h(), b2, names, 3, texts, &present)), 0u);
  EXPECT_EQ(present, 0b110u);
  EXPECT_STREQ(texts[1], "7");
  EXPECT_STREQ(texts[2], "G1");
  EXPECT_EQ(idOf(srv_AttrTextsWalkGet(tx.h(), b2, names, 3, nullptr, &present)), TMS_BAD_ARGUMENT);
  EXPECT_EQ(idOf(srv_AttrTextsWalkGet(tx.h(), b2, names, SRV_ATTR_TEXTS_MAX + 1, texts, &present)),
            TMS_BAD_ARGUMENT);
  // A failed look is answered with its failure and nothing found.
  for (const char* function : {"tms_KeyCountGet", "tms_KeyFind"}) {
    quassel_ctl_FailCall(function, 1, kPlanted);
    present = 99;
    std::uint32_t e = idOf(srv_AttrTextsWalkGet(tx.h(), b2, names, 3, texts, &present));
    quassel_ctl_Reset();
    EXPECT_EQ(e, kPlanted) << function;
    EXPECT_EQ(present, 0u) << function;
    EXPECT_EQ(texts[1][0], '\0') << function;
  }
}

TEST_F(WalkChecks, TheWalkReportsWhatTheSingleObjectReaderReports) {
  // What the walk forms decide, made to differ from the defaults: C1's body
  // fail-safe (its nested chart N not), attributes on B2 and on the type, a
  // message of B1 and B3's comment.
  std::uint64_t nested = tvtest::makeChart(plant.cpu, "N", chart);
  std::uint64_t message = object(OK_ALARM_MESSAGE, 64, b1);
  {
    tvtest::Tx tx;
    std::uint64_t body = 0;
    ASSERT_EQ(idOf(srv_ReplicationIdGet(tx.h(), chart, &body)), 0u);
    void* w = nullptr;
    ASSERT_EQ(idOf(tms_ObjectWrite(tx.h(), body, &w)), 0u);
    talvex::rec::jix_body::behaviour.set(w, 1);
    ASSERT_EQ(idOf(tms_ObjectWrite(tx.h(), b3, &w)), 0u);
    talvex::rec::block::comment.set(w, "third");
    ASSERT_EQ(idOf(tms_PcLinkInsert(tx.h(), LK_BLOCK_MESSAGE, message, 0, b1, 0)), 0u);
    for (auto [name, value] : {std::pair{"Y5_m_c", "5"}, {"Y5_mes", "7"}, {"Y5_read_back", "3"}, {"Y5_block_group", "G1"}})
      ASSERT_EQ(idOf(srv_AttrSet(tx.h(), b2, name, value)), 0u) << name;
    ASSERT_EQ(idOf(srv_AttrSet(tx.h(), type, "m_cBlock", "9")), 0u);
    tx.commit();
  }
  std::vector<OutBlock> walked;
  std::vector<std::uint64_t> objects;
  for (int mode = MODE_FIRST, i = 0; i < 20; mode = MODE_NEXT, ++i) {
    OutBlock out;
    std::memset(&out, 0, sizeof out);
    TvObjectId object = 0, runGroup = 0, typeLink = 0;
    std::uint32_t e =
        read(jix_BlocksGet(mode, chart, 0xFFFF, 0, &object, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION)).id;
    if (e != RES_OK && e != RES_LAST_ITEM_BLOCK) break;
    walked.push_back(out);
    objects.push_back(object);
    if (e != RES_OK) break;
  }
  ASSERT_EQ(objects, (std::vector<std::uint64_t>{b1, b2, b3, b4, b5, nested}));
  for (std::size_t i = 0; i < objects.size(); ++i) {
    SCOPED_TRACE(i);
    OutBlock one;
    std::memset(&one, 0, sizeof one);
    TvObjectId runGroup = 0, typeLink = 0;
    ASSERT_EQ(read(jix_BlockGet(objects[i], &runGroup, &typeLink, &one, TV_OWN_TRANSACTION)).id, RES_OK);
    const OutBlock& w = walked[i];
    EXPECT_STREQ(w.name, one.name);
    EXPECT_STREQ(w.comment, one.comment);
    EXPECT_STREQ(w.typeName, one.typeName);
    EXPECT_STREQ(w.blockGroup, one.blockGroup);
    EXPECT_EQ(w.mc, one.mc);
    EXPECT_EQ(w.mes, one.mes);
    EXPECT_EQ(w.readBackValue, one.readBackValue);
    EXPECT_EQ(w.mcBlock, one.mcBlock);
    EXPECT_EQ(w.readBack, one.readBack);
    EXPECT_EQ(w.messageLinked, one.messageLinked);
    EXPECT_EQ(w.fBehaviour, one.fBehaviour);
    EXPECT_EQ(w.invisibleConnection, one.invisibleConnection);
    EXPECT_EQ(w.breakpointCount, one.breakpointCount);
  }
  // The values themselves, so that both readers cannot be wrong alike.
  EXPECT_EQ(walked[0].messageLinked, 1);
  EXPECT_EQ(walked[1].messageLinked, 0);
  EXPECT_EQ(walked[1].mc, 5);
  EXPECT_EQ(walked[1].mes, 7);
  EXPECT_EQ(walked[1].readBackValue, 3);
  EXPECT_STREQ(walked[1].blockGroup, "G1");
  EXPECT_EQ(walked[0].mcBlock, 9);
  EXPECT_STREQ(walked[2].comment, "third");
  EXPECT_STREQ(walked[2].name, "B3");
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(walked[i].fBehaviour, 1) << i;
  EXPECT_EQ(walked[5].fBehaviour, 0);
  EXPECT_STREQ(walked[5].name, "N");
}

TEST_F(WalkChecks, TheSingleObjectCheckNotesAFailedRead) {
  // B3.IN is fed by B1's connection: the look-up of the connection feeding it
  // and the read of that connection's record. A failure of either is no
  // answer "none": the transaction then cannot commit.
  for (const char* function : {"tms_InverseLinkGet", "tms_ObjectRead"}) {
    SCOPED_TRACE(function);
    std::uint16_t t = 0;
    ASSERT_EQ(idOf(tms_TransactionBegin(0xFFFF, TM_READ, &t)), 0u);
    quassel_ctl_FailCall(function, 1, kPlanted);
    std::int32_t invisible = -1;
    EXPECT_EQ(idOf(srv_BlockInvisibleConnectionCheck(t, b3, &invisible)), 0u);
    quassel_ctl_Reset();
    EXPECT_EQ(idOf(tms_TransactionCommit(t)), kPlanted);
  }
}

TEST_F(WalkChecks, TheWalkFormNotesAFailedReadButNotAFailedGathering) {
  // B3's parameters are fed by B1's connection and B2's invisible one: the
  // gathering of them, then the read of each record. A failed read is noted
  // as the single-object check notes it (the transaction cannot commit); a
  // failed gathering is only answered.
  struct Case {
    const char* function;
    int nth;
    std::uint32_t commit;
  } cases[] = {
      {"tms_ObjectRead", 1, kPlanted},
      {"tms_ObjectRead", 2, kPlanted},
      {"tms_PcLinkChildLinksGet", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " #" + std::to_string(c.nth));
    std::uint16_t t = 0;
    ASSERT_EQ(idOf(tms_TransactionBegin(0xFFFF, TM_READ, &t)), 0u);
    quassel_ctl_FailCall(c.function, c.nth, kPlanted);
    std::int32_t invisible = -1;
    EXPECT_EQ(idOf(srv_BlockInvisibleConnectionGet(t, b3, &invisible)), kPlanted);
    quassel_ctl_Reset();
    EXPECT_EQ(invisible, 0);
    EXPECT_EQ(idOf(tms_TransactionCommit(t)), c.commit);
  }
}

// ---- what the walk's store step gathers for the check ---------------------

// The block query with the links part the block walk asks: the connections
// leaving and feeding each parameter.
TmsChildQuery linksQuery(std::uint32_t late) {
  TmsChildQuery q = tvtest::blockStepQuery();
  q.linksKind = OK_PARA;
  q.linksLink = LK_CONTENT;
  q.linksChildLink = LK_CONNECTION;
  q.linksInverse = ILK_CONNECTION_SINK;
  q.late = late;
  return q;
}

// What tms_PcLinkChildLinksGet gathers for an object's parameters, with
// room for all of them.
std::vector<std::uint64_t> storeLinks(std::uint16_t t, std::uint64_t object) {
  std::vector<std::uint64_t> ids(64);
  std::uint32_t count = 0;
  EXPECT_EQ(idOf(tms_PcLinkChildLinksGet(t, LK_CONTENT, object, OK_PARA, LK_CONNECTION, ILK_CONNECTION_SINK,
                                         ids.data(), 64, &count)),
            0u);
  EXPECT_LE(count, 64u);
  ids.resize(count);
  return ids;
}

TEST_F(WalkChecks, TheStepGathersTheLinksTheStoreCallGathersWhereTheyFit) {
  std::uint64_t body = 0;
  tvtest::Tx tx(TM_READ);
  ASSERT_EQ(idOf(srv_ReplicationIdGet(tx.h(), chart, &body)), 0u);
  // B1 leaves once, B2 once, B3 is fed twice, B4 leaves 41 times, B5 40.
  const std::uint64_t blocks[] = {b1, b2, b3, b4, b5};
  const std::uint32_t counts[] = {1, 1, 2, 41, 40};
  for (std::uint32_t late : {TMS_FACT_LATE_LINKS, 0u}) {
    SCOPED_TRACE(late);
    std::vector<TmsChildFacts> got = tvtest::blockFacts(tx.h(), body, linksQuery(late));
    ASSERT_EQ(got.size(), 5u);
    for (std::size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      const TmsChildFacts& f = got[i];
      ASSERT_EQ(f.child, blocks[i]);
      std::vector<std::uint64_t> expected = storeLinks(tx.h(), f.child);
      ASSERT_EQ(expected.size(), counts[i]);
      EXPECT_EQ(f.linkCount, counts[i]);
      EXPECT_EQ(f.linksWord, 0u);
      const std::size_t kept = std::min<std::size_t>(counts[i], TMS_FACT_LINKS_MAX);
      EXPECT_EQ(std::vector<std::uint64_t>(f.links, f.links + kept),
                std::vector<std::uint64_t>(expected.begin(), expected.begin() + kept));
      // Left to the reader only where every id is kept.
      const bool fits = counts[i] <= TMS_FACT_LINKS_MAX;
      EXPECT_EQ(f.late, late && fits ? TMS_FACT_LATE_LINKS : 0u);
    }
  }
  // Not asked: nothing gathered.
  std::vector<TmsChildFacts> plain = tvtest::blockFacts(tx.h(), body, tvtest::blockStepQuery());
  ASSERT_EQ(plain.size(), 5u);
  EXPECT_EQ(plain[2].linkCount, 0u);
  EXPECT_EQ(plain[2].links[0], 0u);
  EXPECT_EQ(plain[2].late, 0u);
}

TEST_F(WalkChecks, ALinksPartsFaultIsMetInTheStepOrWhereItIsTaken) {
  std::uint64_t body = 0;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(idOf(srv_ReplicationIdGet(tx.h(), chart, &body)), 0u);
  }
  for (std::uint32_t late : {TMS_FACT_LATE_LINKS, 0u}) {
    SCOPED_TRACE(late);
    const TmsChildQuery q = linksQuery(late);
    tvtest::Tx tx(TM_READ);
    std::uint8_t cursor[16] = {};
    TmsChildFacts f;
    quassel_ctl_FailCall("tms_PcLinkChildLinksGet", 1, kPlanted);
    ASSERT_EQ(idOf(tms_PcLinkNextWithFacts(tx.h(), MODE_FIRST, LK_CONTENT, body, srv_NoFilter, cursor, &q, &f)),
              TMS_LINK_CHILD);
    ASSERT_EQ(f.child, b1);
    if (late) {
      // The step passes the fault by; the take meets it and clears the ids.
      EXPECT_EQ(f.linksWord, 0u);
      EXPECT_EQ(f.linkCount, 1u);
      EXPECT_EQ(idOf(tms_ChildFactTake(&f, TMS_FACT_LATE_LINKS)), kPlanted);
      EXPECT_EQ(idOf(tms_ChildFactTake(&f, TMS_FACT_LATE_LINKS)), TMS_BAD_ARGUMENT);
    }
    EXPECT_EQ(idOf(f.linksWord), kPlanted);
    EXPECT_EQ(f.linkCount, 0u);
    EXPECT_EQ(f.late, 0u);
    // Used up: B2's part goes through, and a take answers its word.
    TmsChildFacts g;
    ASSERT_EQ(idOf(tms_PcLinkNextWithFacts(tx.h(), MODE_NEXT, LK_CONTENT, body, srv_NoFilter, cursor, &q, &g)),
              TMS_LINK_CHILD);
    quassel_ctl_Reset();
    if (late) {
      EXPECT_EQ(idOf(tms_ChildFactTake(&g, TMS_FACT_LATE_LINKS)), 0u);
    }
    EXPECT_EQ(g.linksWord, 0u);
    EXPECT_EQ(g.linkCount, 1u);
  }
}

TEST_F(WalkChecks, TheLinksFormAnswersAsTheWalkFormFromTheGatheredIds) {
  tvtest::Tx tx(TM_READ);
  const std::uint16_t t = tx.h();
  for (std::uint64_t object : {b1, b2, b3, b4, b5}) {
    SCOPED_TRACE(object);
    std::vector<std::uint64_t> ids = storeLinks(t, object);
    std::int32_t expected = -1, got = -1;
    ASSERT_EQ(idOf(srv_BlockInvisibleConnectionGet(t, object, &expected)), 0u);
    EXPECT_EQ(idOf(srv_BlockInvisibleConnectionLinksGet(t, OK_BLOCK, &got, 0, ids.data(),
                                                        static_cast<std::uint32_t>(ids.size()))),
              0u);
    EXPECT_EQ(got, expected);
  }
  // B3's feeding connections: the invisible one alone, the visible one alone.
  std::vector<std::uint64_t> fed = storeLinks(t, b3);
  ASSERT_EQ(fed.size(), 2u);
  std::int32_t first = -1, second = -1;
  ASSERT_EQ(idOf(srv_BlockInvisibleConnectionLinksGet(t, OK_BLOCK, &first, 0, &fed[0], 1)), 0u);
  ASSERT_EQ(idOf(srv_BlockInvisibleConnectionLinksGet(t, OK_BLOCK, &second, 0, &fed[1], 1)), 0u);
  EXPECT_EQ(first + second, 1);

  // Refusals and a handed-in failure, as the walk form answers them; the
  // output is cleared first.
  std::uint64_t planted = 0;
  rms_ResultSet(kPlanted, 9, 0xF0A01, &planted);
  struct Case {
    const char* what;
    std::uint16_t kind;
    std::int32_t* out;
    std::uint64_t word;
    const std::uint64_t* ids;
    std::uint32_t count;
    std::uint32_t answer;
  };
  std::int32_t invisible = 0;
  const Case cases[] = {
      {"a parameter", OK_PARA, &invisible, 0, fed.data(), 2, RES_WRONG_KIND},
      {"no object", OK_NONE, &invisible, 0, fed.data(), 2, RES_NOT_FOUND},
      {"no output", OK_BLOCK, nullptr, 0, fed.data(), 2, TMS_BAD_ARGUMENT},
      {"no ids", OK_BLOCK, &invisible, 0, nullptr, 2, TMS_BAD_ARGUMENT},
      {"a failed gathering", OK_BLOCK, &invisible, planted, fed.data(), 2, kPlanted},
      {"a Jix body", OK_JIX_BODY, &invisible, 0, fed.data(), 2, 0},
      {"an SFC body", OK_SFC_BODY, &invisible, 0, fed.data(), 2, 0},
  };
  for (const Case& c : cases) {
    invisible = 7;
    EXPECT_EQ(idOf(srv_BlockInvisibleConnectionLinksGet(t, c.kind, c.out, c.word, c.ids, c.count)), c.answer)
        << c.what;
    if (c.out) {
      EXPECT_EQ(invisible, c.answer ? 0 : 1) << c.what;
    }
  }
  EXPECT_EQ(idOf(srv_BlockInvisibleConnectionLinksGet(t, OK_BLOCK, &invisible, 0, nullptr, 0)), 0u);
  EXPECT_EQ(invisible, 0);
  // The walk form's fault hook.
  morrin_ctl_FailCall("srv_BlockInvisibleConnectionGet", 1, kPlanted);
  std::uint32_t hooked = idOf(srv_BlockInvisibleConnectionLinksGet(t, OK_BLOCK, &invisible, 0, fed.data(), 2));
  morrin_ctl_Reset();
  EXPECT_EQ(hooked, kPlanted);
}

TEST_F(WalkChecks, TheLinksFormWithoutIdsStillRefusesAndMeetsItsFaultHook) {
  // No connections gathered: the answer "none" needs no read, but it comes
  // only for a kind the form takes, with an output, and after a handed-in
  // failure or an armed fault.
  tvtest::Tx tx(TM_READ);
  const std::uint16_t t = tx.h();
  std::uint64_t planted = 0;
  rms_ResultSet(kPlanted, 9, 0xF0A01, &planted);
  std::int32_t invisible = 0;
  struct Case {
    const char* what;
    std::uint16_t kind;
    std::int32_t* out;
    std::uint64_t word;
    std::uint32_t answer;
  } cases[] = {
      {"a block", OK_BLOCK, &invisible, 0, 0},
      {"a Jix body", OK_JIX_BODY, &invisible, 0, 0},
      {"a parameter", OK_PARA, &invisible, 0, RES_WRONG_KIND},
      {"no object", OK_NONE, &invisible, 0, RES_NOT_FOUND},
      {"no output", OK_BLOCK, nullptr, 0, TMS_BAD_ARGUMENT},
      {"a failed gathering", OK_BLOCK, &invisible, planted, kPlanted},
  };
  for (const Case& c : cases) {
    invisible = 7;
    EXPECT_EQ(idOf(srv_BlockInvisibleConnectionLinksGet(t, c.kind, c.out, c.word, nullptr, 0)), c.answer) << c.what;
    if (c.out) {
      EXPECT_EQ(invisible, 0) << c.what;
    }
  }
  // A fault armed for the second call is met by that call only.
  std::uint32_t words[3] = {};
  morrin_ctl_FailCall("srv_BlockInvisibleConnectionGet", 2, kPlanted);
  for (std::uint32_t& w : words) w = idOf(srv_BlockInvisibleConnectionLinksGet(t, OK_BLOCK, &invisible, 0, nullptr, 0));
  morrin_ctl_Reset();
  EXPECT_EQ(words[0], 0u);
  EXPECT_EQ(words[1], kPlanted);
  EXPECT_EQ(words[2], 0u);
}

TEST_F(WalkChecks, TheLinksFormNotesAFailedReadOfAConnection) {
  // As the walk form: the failure is answered and the transaction cannot
  // commit.
  for (int nth : {1, 2}) {
    SCOPED_TRACE(nth);
    std::uint16_t t = 0;
    ASSERT_EQ(idOf(tms_TransactionBegin(0xFFFF, TM_READ, &t)), 0u);
    std::vector<std::uint64_t> fed = storeLinks(t, b3);
    ASSERT_EQ(fed.size(), 2u);
    quassel_ctl_FailCall("tms_ObjectRead", nth, kPlanted);
    std::int32_t invisible = -1;
    EXPECT_EQ(idOf(srv_BlockInvisibleConnectionLinksGet(t, OK_BLOCK, &invisible, 0, fed.data(), 2)), kPlanted);
    quassel_ctl_Reset();
    EXPECT_EQ(invisible, 0);
    EXPECT_EQ(idOf(tms_TransactionCommit(t)), kPlanted);
  }
}

TEST_F(WalkChecks, TheWalkMeetsAFailedGatheringAtTheBlockThatMakesIt) {
  // B1 to B3 take the gathering from the step; B4's does not fit and is
  // asked of the store in two calls (the first has too little room).
  struct Case {
    int nth;
    std::size_t failing;  // the step that meets it
  } cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 3}, {6, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nth);
    quassel_ctl_FailCall("tms_PcLinkChildLinksGet", c.nth, kPlanted);
    std::vector<Step> steps = walk();
    quassel_ctl_Reset();
    ASSERT_EQ(steps.size(), c.failing + 1);
    EXPECT_EQ(steps[c.failing].word.id, kPlanted);
    EXPECT_EQ(steps[c.failing].word.location, 35);
    for (std::size_t i = 0; i < c.failing; ++i) EXPECT_EQ(steps[i].word.id, RES_OK) << i;
  }
}

}  // namespace
}  // namespace walk_checks_test
