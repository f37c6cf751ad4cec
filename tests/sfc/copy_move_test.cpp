// Copying and moving runs of SFC topology: plain elements before and after
// the run where the alternation needs them, the gap a move leaves, branches
// and named sequences carried whole, relinking within one top-level sequence,
// and the copy links reset on every way out.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <morrin.h>
#include <morrin/client/selection.h>
#include <morrin/sfc/sfc_copy.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/sfc/sfc_tree.h>
#include <records/step.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/sfc.h"

namespace copy_move_test {
namespace {

using tvtest::read;
std::uint32_t id(std::uint64_t r) { return gl_ErrorIdGet(r); }
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

bool exists(std::uint64_t object) { return tvtest::kindOf(object) != OK_NONE; }

std::uint64_t targetOf(std::uint64_t jump) {
  tvtest::Tx tx(TM_READ);
  std::uint64_t target = 0;
  tms_PcLinkParentGet(tx.h(), LK_JUMP_TARGET, jump, &target);
  return target;
}

class SfcCopyMove : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    plant = tvtest::makePlant();
    a = chart("A");
  }
  // An SFC chart with a step and a transition after the main transition:
  // "< T S T >" (start, t1, s, t2, end).
  struct Chart {
    tvtest::SfcChart sfc;
    std::uint64_t s = 0, t2 = 0;
  };
  Chart chart(const char* name) {
    Chart c;
    c.sfc = tvtest::makeSfcChart(plant.cpu, name);
    TvObjectId anchor = 0;
    std::int16_t count = 0;
    EXPECT_EQ(id(sfc_TopoEleInsert(c.sfc.sequence, c.sfc.transition, STEP, 0, TRANSITION, 0, &anchor, &count, 1,
                                   kOwn)),
              RES_OK);
    std::vector<std::uint64_t> all = tvtest::elementsOf(c.sfc.sequence);
    c.s = all.at(2);
    c.t2 = all.at(3);
    return c;
  }
  std::uint64_t copy(std::uint64_t srcC, std::uint64_t srcP, std::uint64_t dstC, std::uint64_t dstP,
                     std::uint16_t n, TvTransaction t = kOwn) {
    anchor = 0;
    count = -1;
    return sfc_TopoEleCopy(srcC, srcP, dstC, dstP, &anchor, &count, 0, n, t);
  }
  std::uint64_t move(std::uint64_t srcC, std::uint64_t srcP, std::uint64_t dstC, std::uint64_t dstP,
                     std::uint16_t n, TvTransaction t = kOwn) {
    srcAnchor = dstAnchor = 0;
    srcCount = dstCount = -1;
    return sfc_TopoEleMove(srcC, srcP, dstC, dstP, &srcAnchor, &dstAnchor, &srcCount, &dstCount, 0, n, t);
  }
  std::uint8_t stepKind(std::uint64_t step) {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(id(tms_ObjectRead(tx.h(), step, &r)), 0u);
    return r ? talvex::rec::step::stepKind.get(r) : 0xFF;
  }

  tvtest::Plant plant;
  Chart a;
  TvObjectId anchor = 0, srcAnchor = 0, dstAnchor = 0;
  std::int16_t count = -1, srcCount = -1, dstCount = -1;
};

TEST_F(SfcCopyMove, CopiesGetPlainNeighboursWhereTheAlternationNeedsThem) {
  struct Case {
    const char* what;
    int from;    // 0: after t1 (the step s first), 1: after s (t2 first)
    int to;      // where the copies go: 0 after t2, 1 after the start step, 2 after s
    std::uint16_t n;
    std::int16_t count;
    const char* shape;
  };
  const Case cases[] = {
      // One step after a transition: the copy and a closing transition.
      {"a step behind a transition", 0, 0, 1, 2, "< T S T S T >"},
      // A step and a transition behind a step: a leading transition, the
      // copies and a closing step.
      {"a step and a transition behind a step", 0, 1, 2, 4, "< T S T S T S T >"},
      // Right after the copied step: the leading transition and the first copy
      // lie in the run and are not copied again.
      {"a step and a transition behind the step itself", 0, 2, 2, 4, "< T S T S T S T >"},
      // A transition behind a transition: a leading step, no closing one.
      {"a transition behind a transition", 1, 0, 1, 2, "< T S T S T >"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Chart x = chart(tvtest::uniqueName("CP").c_str());
    std::uint64_t srcP = c.from == 0 ? x.sfc.transition : x.s;
    std::uint64_t dstP = c.to == 0 ? x.t2 : c.to == 1 ? x.sfc.start : x.s;
    ASSERT_EQ(id(copy(x.sfc.sequence, srcP, x.sfc.sequence, dstP, c.n)), RES_OK);
    EXPECT_EQ(anchor, dstP);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(tvtest::shape(x.sfc.sequence), c.shape);
    // The sources stay; the copies are new, ordinary elements.
    std::vector<std::uint64_t> all = tvtest::elementsOf(x.sfc.sequence);
    for (std::uint64_t kept : {x.sfc.start, x.sfc.transition, x.s, x.t2, x.sfc.end})
      EXPECT_NE(std::find(all.begin(), all.end(), kept), all.end());
  }
}

TEST_F(SfcCopyMove, CopyingWholeSequencesAndBranches) {
  // A named sequence into the body: its copy starts with a start step and
  // ends with an end step.
  ASSERT_EQ(id(copy(a.sfc.chart, a.sfc.chart, a.sfc.chart, a.sfc.sequence, 1)), RES_OK);
  EXPECT_EQ(count, 1);
  std::vector<std::uint64_t> sequences = tvtest::elementsOf(a.sfc.body);
  ASSERT_EQ(sequences.size(), 2u);
  EXPECT_EQ(sequences[0], a.sfc.sequence);
  EXPECT_EQ(tvtest::shape(sequences[1]), "< T S T >");
  std::vector<std::uint64_t> copied = tvtest::elementsOf(sequences[1]);
  EXPECT_EQ(stepKind(copied.front()), 0);
  EXPECT_EQ(stepKind(copied.back()), 1);
  OutSequence s{};
  ASSERT_EQ(id(sfc_SequenceAttributesGet(sequences[1], &s, kOwn)), RES_OK);
  EXPECT_STREQ(s.name, "SEQ2");

  // Two elements of a sequence into a simultaneous branch: a new branch
  // after the destination branch holds them.
  Chart b = chart("B");
  std::uint64_t sim = tvtest::addSimultaneous(b.sfc.sequence, b.t2, 2);
  std::vector<std::uint64_t> branches = tvtest::elementsOf(sim);
  ASSERT_EQ(id(copy(a.sfc.sequence, a.sfc.transition, sim, branches[0], 2)), RES_OK);
  EXPECT_EQ(count, 1);
  std::vector<std::uint64_t> now = tvtest::elementsOf(sim);
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(now[0], branches[0]);
  EXPECT_EQ(now[2], branches[1]);
  EXPECT_EQ(tvtest::shape(now[1]), "S T S");

  // One branch into a sequence: its elements are carried.
  ASSERT_EQ(id(copy(sim, sim, a.sfc.sequence, a.t2, 1)), RES_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(tvtest::shape(a.sfc.sequence), "< T S T S T >");
}

TEST_F(SfcCopyMove, ALoopsTransitionSequenceTakesOneTransition) {
  std::uint64_t loop = tvtest::addLoop(a.sfc.sequence, a.t2, 1);
  std::uint64_t tseq = tvtest::elementsOf(loop).back();
  std::uint64_t old = tvtest::elementsOf(tseq).at(0);
  const std::string before = quassel_ctl_Dump();
  // A step, or two elements: refused, the loop's transition stays.
  EXPECT_EQ(id(copy(a.sfc.sequence, a.sfc.transition, tseq, tseq, 1)), RES_POSITION_NOT_ALLOWED);
  EXPECT_EQ(id(copy(a.sfc.sequence, a.sfc.start, tseq, tseq, 2)), RES_POSITION_NOT_ALLOWED);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  // One transition replaces it.
  ASSERT_EQ(id(copy(a.sfc.sequence, a.sfc.start, tseq, tseq, 1)), RES_OK);
  EXPECT_EQ(count, 1);
  std::vector<std::uint64_t> now = tvtest::elementsOf(tseq);
  ASSERT_EQ(now.size(), 1u);
  EXPECT_NE(now[0], old);
  EXPECT_FALSE(exists(old));
  EXPECT_EQ(tvtest::shape(tseq), "T");
}

TEST_F(SfcCopyMove, DestinationsWhereNothingMayGoChangeNothing) {
  Chart b = chart("B");
  std::uint64_t sim = tvtest::addSimultaneous(b.sfc.sequence, b.t2, 2);
  struct Case {
    const char* what;
    std::uint64_t srcC, srcP, dstC, dstP;
    std::uint16_t n;
    std::uint32_t result;
  };
  const Case cases[] = {
      {"after the end step", a.sfc.sequence, a.sfc.transition, a.sfc.sequence, a.sfc.end, 1,
       RES_POSITION_NOT_ALLOWED},
      {"the beginning of a top-level sequence", a.sfc.sequence, a.sfc.transition, a.sfc.sequence, a.sfc.sequence, 1,
       RES_POSITION_NOT_ALLOWED},
      {"a position in another sequence", a.sfc.sequence, a.sfc.transition, a.sfc.sequence, b.t2, 1,
       RES_INVALID_VALUE},
      {"a transition as position in a simultaneous branch", a.sfc.sequence, a.sfc.transition, sim,
       tvtest::elementsOf(b.sfc.sequence)[1], 1, RES_WRONG_SFC_ELEMENT},
      {"a branch of another simultaneous branch", a.sfc.sequence, a.sfc.transition, sim,
       tvtest::elementsOf(tvtest::addSimultaneous(b.sfc.sequence, b.sfc.end, 2))[0], 1, RES_INVALID_VALUE},
      {"a sequence into a body", a.sfc.sequence, a.sfc.transition, b.sfc.body, b.sfc.sequence, 1, RES_INVALID_VALUE},
      {"no elements", a.sfc.sequence, a.sfc.transition, a.sfc.sequence, a.t2, 0, RES_INVALID_VALUE},
      {"more than follow", a.sfc.sequence, a.s, a.sfc.sequence, a.sfc.transition, 3, RES_TOO_FEW_ELEMENTS},
      {"a step as container", a.s, a.sfc.transition, a.sfc.sequence, a.t2, 1, RES_WRONG_SFC_ELEMENT},
      {"a CPU as position", a.sfc.sequence, plant.cpu, a.sfc.sequence, a.t2, 1, RES_WRONG_POSITION_KIND},
      {"a jump as destination container", a.sfc.sequence, a.sfc.transition, tvtest::addJump(b.sfc.sequence, b.t2, 0),
       b.t2, 1, RES_WRONG_SFC_ELEMENT},
  };
  const std::string before = quassel_ctl_Dump();
  for (const Case& c : cases) {
    EXPECT_EQ(id(copy(c.srcC, c.srcP, c.dstC, c.dstP, c.n)), c.result) << c.what;
    EXPECT_EQ(quassel_ctl_Dump(), before) << c.what;
    EXPECT_EQ(id(move(c.srcC, c.srcP, c.dstC, c.dstP, c.n)), c.result) << c.what;
    EXPECT_EQ(quassel_ctl_Dump(), before) << c.what;
  }
  EXPECT_EQ(id(sfc_TopoEleCopy(a.sfc.sequence, a.sfc.transition, a.sfc.sequence, a.t2, nullptr, &count, 0, 1, kOwn)),
            RES_INVALID_VALUE);
  EXPECT_EQ(id(sfc_TopoEleMove(a.sfc.sequence, a.sfc.transition, a.sfc.sequence, a.t2, &srcAnchor, &dstAnchor,
                               nullptr, &dstCount, 0, 1, kOwn)),
            RES_INVALID_VALUE);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(SfcCopyMove, CopiedJumpsAimAtCopiedTargetsAndCopyLinksAreReset) {
  // "< T JUMP T S T >" with the jump aimed at the start step.
  TvObjectId at = 0;
  std::int16_t n = 0;
  ASSERT_EQ(id(sfc_TopoEleInsert(a.sfc.sequence, a.sfc.start, JUMP, 0, TRANSITION, 0, &at, &n, 1, kOwn)), RES_OK);
  std::uint64_t jump = tvtest::elementsOf(a.sfc.sequence).at(2);
  std::int32_t kind = 0;
  TvObjectId old = 0;
  ASSERT_EQ(id(sfc_JumpToModify(jump, a.sfc.start, &kind, &old, kOwn)), RES_OK);

  // The whole sequence copied: the copied jump aims at the copied start step.
  ASSERT_EQ(id(copy(a.sfc.chart, a.sfc.chart, a.sfc.chart, a.sfc.sequence, 1)), RES_OK);
  std::uint64_t second = tvtest::elementsOf(a.sfc.body).at(1);
  std::vector<std::uint64_t> copied = tvtest::elementsOf(second);
  ASSERT_EQ(copied.size(), 7u);
  EXPECT_EQ(targetOf(copied[2]), copied[0]);
  EXPECT_EQ(targetOf(jump), a.sfc.start);

  // The jump alone: in its own chart it keeps its target, in another none.
  Chart b = chart("B");
  const std::uint64_t lead = tvtest::elementsOf(a.sfc.sequence).at(1);
  {
    tvtest::Tx tx;
    ASSERT_EQ(id(copy(a.sfc.sequence, lead, a.sfc.sequence, a.t2, 1, tx.h())), RES_OK);
    std::uint64_t made = 0;
    // The run is over: no copy link is left.
    ASSERT_EQ(id(srv_ObjectCopyLinkGet(tx.h(), jump, &made, nullptr)), RES_NO_ITEM);
    EXPECT_EQ(made, 0u);
    tx.commit();
  }
  std::vector<std::uint64_t> all = tvtest::elementsOf(a.sfc.sequence);
  ASSERT_EQ(all.size(), 9u);
  EXPECT_EQ(targetOf(all[6]), a.sfc.start);
  ASSERT_EQ(id(copy(a.sfc.sequence, all[1], b.sfc.sequence, b.t2, 1)), RES_OK);
  EXPECT_EQ(targetOf(tvtest::elementsOf(b.sfc.sequence).at(4)), 0u);
}

TEST_F(SfcCopyMove, MovingWithinOneSequenceRelinksTheElements) {
  // start t1 s t2 s2 t3 end: s2 and t3 go behind t1.
  TvObjectId at = 0;
  std::int16_t n = 0;
  ASSERT_EQ(id(sfc_TopoEleInsert(a.sfc.sequence, a.t2, STEP, 0, TRANSITION, 0, &at, &n, 1, kOwn)), RES_OK);
  std::vector<std::uint64_t> before = tvtest::elementsOf(a.sfc.sequence);
  ASSERT_EQ(before.size(), 7u);
  ASSERT_EQ(id(move(a.sfc.sequence, a.t2, a.sfc.sequence, a.sfc.transition, 2)), RES_OK);
  EXPECT_EQ(srcAnchor, a.t2);
  EXPECT_EQ(dstAnchor, a.sfc.transition);
  EXPECT_EQ(srcCount, 0);
  EXPECT_EQ(dstCount, 2);
  std::vector<std::uint64_t> after = tvtest::elementsOf(a.sfc.sequence);
  EXPECT_EQ(after, (std::vector<std::uint64_t>{before[0], before[1], before[4], before[5], before[2], before[3],
                                               before[6]}));
  // The sequence is told of the change with code 1.
  EXPECT_EQ(std::string(morrin_ctl_SimMappings(a.sfc.sequence)), "1 0\n");

  // One element onto itself stays; nothing is made on either side.
  const std::string shape = tvtest::shape(a.sfc.sequence);
  ASSERT_EQ(id(move(a.sfc.sequence, a.sfc.transition, a.sfc.sequence, after[2], 1)), RES_OK);
  EXPECT_EQ(srcCount, 0);
  EXPECT_EQ(dstCount, 0);
  EXPECT_EQ(tvtest::elementsOf(a.sfc.sequence), after);

  // Two elements right behind their own source position.
  const std::string dump = quassel_ctl_Dump();
  EXPECT_EQ(id(move(a.sfc.sequence, a.sfc.transition, a.sfc.sequence, a.sfc.transition, 2)),
            RES_DESTINATION_IN_RANGE);
  EXPECT_EQ(quassel_ctl_Dump(), dump);
  EXPECT_EQ(tvtest::shape(a.sfc.sequence), shape);
}

TEST_F(SfcCopyMove, MovingToAnotherChartCopiesAndLeavesAGapElement) {
  Chart b = chart("B");
  ASSERT_EQ(id(move(a.sfc.sequence, a.sfc.transition, b.sfc.sequence, b.t2, 1)), RES_OK);
  EXPECT_FALSE(exists(a.s));
  EXPECT_EQ(srcAnchor, a.sfc.transition);
  EXPECT_EQ(srcCount, 1);
  EXPECT_EQ(dstCount, 2);
  EXPECT_EQ(tvtest::shape(a.sfc.sequence), "< T S T >");
  EXPECT_EQ(tvtest::shape(b.sfc.sequence), "< T S T S T >");

  // The start step cannot leave its sequence: nothing changes, no copy link
  // is left, in an own transaction and in the caller's.
  const std::string before = quassel_ctl_Dump();
  EXPECT_EQ(id(move(a.sfc.sequence, a.sfc.sequence, b.sfc.sequence, b.t2, 1)), RES_NOT_DELETABLE);
  EXPECT_EQ(id(move(a.sfc.sequence, a.t2, b.sfc.sequence, b.t2, 1)), RES_NOT_DELETABLE);  // the end step
  EXPECT_EQ(quassel_ctl_Dump(), before);
  {
    tvtest::Tx tx;
    EXPECT_EQ(id(move(a.sfc.sequence, a.sfc.sequence, b.sfc.sequence, b.t2, 1, tx.h())), RES_NOT_DELETABLE);
    std::uint64_t made = 0;
    ASSERT_EQ(id(srv_ObjectCopyLinkGet(tx.h(), a.sfc.start, &made, nullptr)), RES_NO_ITEM);
    EXPECT_EQ(made, 0u);
    std::uint32_t children = 0;
    ASSERT_EQ(id(tms_PcLinkCount(tx.h(), LK_ELEMENT, b.sfc.sequence, &children)), 0u);
    EXPECT_EQ(children, 7u);
  }
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(SfcCopyMove, MovingBranchesAndSequencesDissolvesAndRefills) {
  // One of two branches of a simultaneous branch into a sequence: its
  // elements are carried, the branch goes and the simultaneous branch is
  // dissolved; the source anchor is what stood before it.
  Chart b = chart("B");
  std::uint64_t sim = tvtest::addSimultaneous(b.sfc.sequence, b.t2, 2);
  tvtest::addTransition(b.sfc.sequence, sim);
  std::vector<std::uint64_t> branches = tvtest::elementsOf(sim);
  ASSERT_EQ(tvtest::shape(b.sfc.sequence), "< T S T SIM[(S) (S)] T >");
  ASSERT_EQ(id(move(sim, sim, a.sfc.sequence, a.t2, 1)), RES_OK);
  EXPECT_EQ(srcAnchor, b.t2);
  EXPECT_FALSE(exists(sim));
  EXPECT_FALSE(exists(branches[0]));
  EXPECT_EQ(tvtest::shape(b.sfc.sequence), "< T S T S T >");
  EXPECT_EQ(tvtest::shape(a.sfc.sequence), "< T S T S T >");

  // The only named sequence of a body into another body: the first body gets
  // a new sequence.
  tvtest::SfcChart c = tvtest::makeSfcChart(plant.cpu, "C");
  ASSERT_EQ(id(move(c.chart, c.chart, b.sfc.chart, b.sfc.sequence, 1)), RES_OK);
  EXPECT_EQ(srcCount, 1);
  EXPECT_EQ(dstCount, 1);
  EXPECT_FALSE(exists(c.sequence));
  std::vector<std::uint64_t> left = tvtest::elementsOf(c.body);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(tvtest::shape(left[0]), "< T >");
  std::vector<std::uint64_t> got = tvtest::elementsOf(b.sfc.body);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(tvtest::shape(got[1]), "< T >");
}

}  // namespace
}  // namespace copy_move_test
