// Editing the topology of an SFC: inserting pairs, enclosing runs in loops,
// branches and jumps, deleting and replacing runs, and copying the content of
// one step or transition onto another; steps and transitions keep alternating.
#include <cstring>
#include <string>
#include <vector>

#include <morrin.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/sfc/sfc_tree.h>
#include <records/sfc_body.h>
#include <records/step.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/sfc.h"

namespace topology_edit_test {
namespace {

using tvtest::read;
// Drops everything but the error id from a result word. Where the place of a refusal matters as
// well, the tests use read(), which also yields the location.
std::uint32_t id(std::uint64_t r) { return gl_ErrorIdGet(r); }
// A refused call under this value leaves the database as it was. With a caller's handle instead,
// partial work can stay until that caller aborts.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Each test starts from the chart "< T >": start step, one transition, end step. In the shape
// strings "<" and ">" are those two steps, S and T are steps and transitions, round brackets hold
// one branch, and square brackets hold the branches of a LOOP, SIM, SEL or JUMP.
class SfcEdit : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    plant = tvtest::makePlant();
    sfc = tvtest::makeSfcChart(plant.cpu, "SFC1");
  }
  // Reads the main sequence afresh on each call. A vector kept from an earlier call shows the
  // state before an edit, which is how the tests tell moved elements from newly made ones.
  std::vector<std::uint64_t> main() { return tvtest::elementsOf(sfc.sequence); }
  // Returns 0xFF when no record could be read, a value none of the tests expect. The kinds they
  // expect are 1 for an end step and 2 for an ordinary one.
  std::uint8_t stepKind(std::uint64_t step) {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(id(tms_ObjectRead(tx.h(), step, &r)), 0u);
    return r ? talvex::rec::step::stepKind.get(r) : 0xFF;
  }
  tvtest::Plant plant;
  tvtest::SfcChart sfc;
  // Output arguments shared by the edit calls of a test. Each successful call overwrites both, so
  // they must be checked before the next call.
  TvObjectId anchor = 0;
  std::int16_t count = -1;
};

TEST_F(SfcEdit, InsertingPairsKeepsTheAlternation) {
  struct Case {
    const char* what;
    bool afterStart;  // else after the transition
    // The order of these two does not decide the order in the chart: the element at the position
    // does, because steps and transitions must alternate.
    std::int32_t first, second;
    std::int16_t firstBranches, secondBranches;
    std::uint16_t pairs;
    const char* shape;
  };
  // The position is a transition in most rows, so the step-like kind is placed first even when it
  // is named second: SIM precedes SEL although SEL is the first argument. Branch counts become
  // branches, so 2 for a selection gives [(T) (T)] and 3 for a simultaneous branch gives [(S) (S)
  // (S)]. A loop gets one more branch holding a transition, so 2 gives [(S) (S) (T)].
  const Case cases[] = {
      {"step and transition after a transition", false, STEP, TRANSITION, 0, 0, 1, "< T S T >"},
      {"the same kinds named the other way round", false, TRANSITION, STEP, 0, 0, 1, "< T S T >"},
      {"after a step the transition comes first", true, STEP, TRANSITION, 0, 0, 1, "< T S T >"},
      {"two pairs", false, STEP, TRANSITION, 0, 0, 2, "< T S T S T >"},
      {"a loop of two branches", false, LOOP, TRANSITION, 2, 0, 1, "< T LOOP[(S) (S) (T)] T >"},
      {"a selective branch and a simultaneous one", false, SELECTION_SEQ, SIMULTANOUS_SEQ, 2, 3, 1,
       "< T SIM[(S) (S) (S)] SEL[(T) (T)] >"},
      {"a jump", true, JUMP, TRANSITION, 0, 0, 1, "< T JUMP[(S) (T)] T >"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case edits a chart of its own, so the expected shape never depends on the rows before
    // it.
    tvtest::SfcChart s = tvtest::makeSfcChart(plant.cpu, tvtest::uniqueName("INS").c_str());
    std::uint64_t position = c.afterStart ? s.start : s.transition;
    ASSERT_EQ(id(sfc_TopoEleInsert(s.sequence, position, c.first, c.firstBranches, c.second, c.secondBranches,
                                   &anchor, &count, c.pairs, kOwn)),
              RES_OK);
    EXPECT_EQ(anchor, position);
    // Only elements of the edited sequence count, not those inside new branches: the loop of two
    // branches reports 2 although its branches hold three more elements.
    EXPECT_EQ(count, 2 * c.pairs);
    EXPECT_EQ(tvtest::shape(s.sequence), c.shape);
    // The created elements follow the anchor.
    std::vector<std::uint64_t> all = tvtest::elementsOf(s.sequence);
    // Index of the anchor: the start step is at 0, the transition at 1. The 2 * pairs new elements
    // lie behind it, followed by the element that used to be next. Two pairs after the transition
    // put the end step at 1 + 1 + 4 = 6, the last index of "< T S T S T >".
    std::size_t at = c.afterStart ? 0 : 1;
    EXPECT_EQ(all.at(at), position);
    EXPECT_EQ(all.at(at + 1 + 2 * c.pairs), c.afterStart ? s.transition : s.end);
  }
}

TEST_F(SfcEdit, InsertingWhereNothingMayGoOrWithBadKindsChangesNothing) {
  tvtest::SfcChart other = tvtest::makeSfcChart(plant.cpu, "OTHER");
  struct Case {
    const char* what;
    // Passing the sequence itself as position means its beginning, in front of the first element.
    std::uint64_t sequence, position;
    std::int32_t first, second;
    // Passed for both kinds of the pair.
    std::int16_t branches;
    std::uint16_t pairs;
    std::uint32_t result;
  };
  const Case cases[] = {
      {"after the end step", sfc.sequence, sfc.end, TRANSITION, STEP, 0, 1, RES_POSITION_NOT_ALLOWED},
      {"before the start step", sfc.sequence, sfc.sequence, STEP, TRANSITION, 0, 1, RES_POSITION_NOT_ALLOWED},
      {"two step-like kinds", sfc.sequence, sfc.transition, STEP, LOOP, 1, 1, RES_INVALID_VALUE},
      {"a loop without branches", sfc.sequence, sfc.transition, LOOP, TRANSITION, 0, 1, RES_INVALID_VALUE},
      {"a sequence kind", sfc.sequence, sfc.transition, S_SEQ, TRANSITION, 0, 1, RES_INVALID_VALUE},
      {"no pairs", sfc.sequence, sfc.transition, STEP, TRANSITION, 0, 0, RES_INVALID_VALUE},
      {"a position of another sequence", sfc.sequence, other.transition, STEP, TRANSITION, 0, 1, RES_INVALID_VALUE},
      {"a step as sequence", sfc.start, sfc.transition, STEP, TRANSITION, 0, 1, RES_WRONG_SFC_ELEMENT},
      {"a CPU as sequence", plant.cpu, sfc.transition, STEP, TRANSITION, 0, 1, RES_WRONG_CONTAINER},
      {"a CPU as position", sfc.sequence, plant.cpu, STEP, TRANSITION, 0, 1, RES_WRONG_POSITION_KIND},
  };
  // Taken after the second chart was made. As no case may change anything, this one dump serves
  // for the whole loop and for the null arguments after it.
  const std::string before = quassel_ctl_Dump();
  for (const Case& c : cases) {
    EXPECT_EQ(id(sfc_TopoEleInsert(c.sequence, c.position, c.first, c.branches, c.second, c.branches, &anchor,
                                   &count, c.pairs, kOwn)),
              c.result)
        << c.what;
    EXPECT_EQ(quassel_ctl_Dump(), before) << c.what;
  }
  // The arguments are otherwise valid, so the refusal comes from the missing output location
  // alone: both the anchor and the count are required.
  EXPECT_EQ(id(sfc_TopoEleInsert(sfc.sequence, sfc.transition, STEP, 0, TRANSITION, 0, nullptr, &count, 1, kOwn)),
            RES_INVALID_VALUE);
  EXPECT_EQ(id(sfc_TopoEleInsert(sfc.sequence, sfc.transition, STEP, 0, TRANSITION, 0, &anchor, nullptr, 1, kOwn)),
            RES_INVALID_VALUE);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(SfcEdit, AtTheBeginningOfABranchTheStepComesFirst) {
  std::uint64_t sim = tvtest::addSimultaneous(sfc.sequence, sfc.transition, 2);
  // Closes the alternation: without this transition the simultaneous branch would stand directly
  // beside the end step.
  tvtest::addTransition(sfc.sequence, sim);
  std::uint64_t branch = tvtest::elementsOf(sim).at(0);
  // The branch is both sequence and position, so the pair goes in front of its only step. A branch
  // of this kind begins with a step, hence S T before the old S, giving (S T S), although the
  // transition was named first.
  ASSERT_EQ(id(sfc_TopoEleInsert(branch, branch, TRANSITION, 0, STEP, 0, &anchor, &count, 1, kOwn)), RES_OK);
  EXPECT_EQ(anchor, branch);
  EXPECT_EQ(tvtest::shape(sfc.sequence), "< T SIM[(S T S) (S)] T >");
}

TEST_F(SfcEdit, EnclosingAndDissolvingASimultaneousBranch) {
  ASSERT_EQ(id(sfc_TopoEleInsert(sfc.sequence, sfc.transition, STEP, 0, TRANSITION, 0, &anchor, &count, 1, kOwn)),
            RES_OK);
  std::vector<std::uint64_t> before = main();  // < T S T >
  ASSERT_EQ(before.size(), 5u);
  // A transition and a step after the start step: a transition leads.
  ASSERT_EQ(id(sfc_TopoEleEnclose(sfc.sequence, sfc.start, SIMULTANOUS_SEQ, &anchor, &count, 2, kOwn)), RES_OK);
  EXPECT_EQ(anchor, sfc.start);
  // The two are the new leading transition and the branch itself. The enclosed run T S starts with
  // a transition, so a new step is put before it to make (S T S), and this step is not counted.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(tvtest::shape(sfc.sequence), "< T SIM[(S T S) (S)] T >");
  std::vector<std::uint64_t> after = main();
  ASSERT_EQ(after.size(), 5u);
  std::uint64_t leading = after[1], sim = after[2];
  // The enclosed elements are the ones that followed the position.
  std::vector<std::uint64_t> branch = tvtest::elementsOf(tvtest::elementsOf(sim).at(0));
  ASSERT_EQ(branch.size(), 3u);
  // The same objects are found again inside the branch: enclosing moves elements and does not copy
  // them. Index 0 is the added step.
  EXPECT_EQ(branch[1], before[1]);
  EXPECT_EQ(branch[2], before[2]);
  EXPECT_EQ(after[3], before[3]);

  // Deleting all branches but one from its beginning dissolves it.
  ASSERT_EQ(id(sfc_TopoEleDelete(sim, sim, &anchor, &count, 1, kOwn)), RES_OK);
  // The position passed in was the branch, which no longer exists, so the anchor is the element
  // before it.
  EXPECT_EQ(anchor, leading);
  EXPECT_EQ(count, 0);
  // Kind 0 is what an object that is gone reports.
  EXPECT_EQ(tvtest::kindOf(sim), 0);
  // The first branch (S T S) was deleted and the step of the second one moved up into the main
  // sequence. Had the first survived, the shape would be "< T S T S T >".
  EXPECT_EQ(tvtest::shape(sfc.sequence), "< T S T >");
}

TEST_F(SfcEdit, EnclosingInLoopsSelectiveBranchesAndJumps) {
  ASSERT_EQ(id(sfc_TopoEleInsert(sfc.sequence, sfc.transition, STEP, 0, TRANSITION, 0, &anchor, &count, 1, kOwn)),
            RES_OK);
  std::uint64_t step = main().at(2);
  struct Case {
    const char* what;
    std::uint64_t position;
    std::int32_t kind;
    std::uint16_t n;
    std::uint32_t result;
    // Compared only for the row that succeeds.
    std::int16_t count;
    const char* shape;
  };
  // The positions are read while the table is built, from "< T S T >". At index 3 only the end
  // step follows, so three elements are too many. The succeeding row must stay last, because it
  // changes the shape the others rely on.
  const Case cases[] = {
      {"a jump over two elements", sfc.transition, JUMP, 2, RES_INVALID_VALUE, 0, "< T S T >"},
      {"three elements where one follows", main().at(3), LOOP, 3, RES_TOO_FEW_ELEMENTS, 0, "< T S T >"},
      {"at the beginning of the main sequence", sfc.sequence, LOOP, 1, RES_POSITION_NOT_ALLOWED, 0, "< T S T >"},
      {"a jump after a step", sfc.start, JUMP, 1, RES_INVALID_VALUE, 0, "< T S T >"},
      {"no elements", sfc.transition, LOOP, 0, RES_INVALID_VALUE, 0, "< T S T >"},
      {"a step in a loop", sfc.transition, LOOP, 1, RES_OK, 1, "< T LOOP[(S) (T)] T >"},
  };
  // Each case runs in a caller's transaction that is aborted on refusal, so the next row starts
  // from the same chart.
  for (const Case& c : cases) {
    tvtest::Tx tx;
    EXPECT_EQ(id(sfc_TopoEleEnclose(sfc.sequence, c.position, c.kind, &anchor, &count, c.n, tx.h())), c.result)
        << c.what;
    if (c.result == RES_OK) {
      // The commit comes before the checks because they read the chart without this transaction's
      // handle.
      tx.commit();
      EXPECT_EQ(count, c.count) << c.what;
      // The loop's branch holds the step that was enclosed.
      std::uint64_t loop = main().at(2);
      EXPECT_EQ(tvtest::elementsOf(tvtest::elementsOf(loop).at(0)), std::vector<std::uint64_t>{step});
    } else {
      tx.abort();
    }
    EXPECT_EQ(tvtest::shape(sfc.sequence), c.shape) << c.what;
  }
  // A selective branch after a step needs neither a leading nor a closing
  // element around the transition it takes.
  std::uint64_t loop = main().at(2);
  ASSERT_EQ(id(sfc_TopoEleEnclose(sfc.sequence, sfc.start, SELECTION_SEQ, &anchor, &count, 1, kOwn)), RES_OK);
  // Only the branch is new in the main sequence. It takes the place of the transition between two
  // step-like elements, so the alternation holds without additions.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(tvtest::shape(sfc.sequence), "< SEL[(T) (T)] LOOP[(S) (T)] T >");
  EXPECT_EQ(main().at(2), loop);
  std::uint64_t sel = main().at(1);
  EXPECT_EQ(tvtest::elementsOf(tvtest::elementsOf(sel).at(0)), std::vector<std::uint64_t>{sfc.transition});
  // After a transition a selective branch needs a step before it and after it.
  tvtest::SfcChart second = tvtest::makeSfcChart(plant.cpu, "SECOND");
  std::uint64_t plain = tvtest::addStep(second.sequence, second.transition);
  tvtest::addTransition(second.sequence, plain);
  ASSERT_EQ(id(sfc_TopoEleEnclose(second.sequence, second.transition, SELECTION_SEQ, &anchor, &count, 1, kOwn)),
            RES_OK);
  // Two new steps and the branch between them. The enclosed run is a single step, and a selective
  // branch begins and ends with a transition, so it becomes (T S T); those additions are not
  // counted.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(tvtest::shape(second.sequence), "< T S SEL[(T S T) (T)] S T >");
}

TEST_F(SfcEdit, DeletingRunsRefillsOddGapsAndKeepsStartAndEnd) {
  ASSERT_EQ(id(sfc_TopoEleInsert(sfc.sequence, sfc.transition, STEP, 0, TRANSITION, 0, &anchor, &count, 1, kOwn)),
            RES_OK);
  std::vector<std::uint64_t> before = main();  // < T S T >
  // One step between two transitions: an empty step takes its place.
  ASSERT_EQ(id(sfc_TopoEleDelete(sfc.sequence, sfc.transition, &anchor, &count, 1, kOwn)), RES_OK);
  // The count tells how many elements were put in place of the deleted ones, not how many were
  // deleted.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(anchor, sfc.transition);
  EXPECT_EQ(tvtest::shape(sfc.sequence), "< T S T >");
  std::vector<std::uint64_t> now = main();
  // The shape is the same as before, so only the ids show that the step is a new one and the old
  // one is gone.
  EXPECT_NE(now[2], before[2]);
  EXPECT_EQ(tvtest::kindOf(before[2]), 0);
  // A step and its transition: nothing in their place.
  ASSERT_EQ(id(sfc_TopoEleDelete(sfc.sequence, sfc.transition, &anchor, &count, 2, kOwn)), RES_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(tvtest::shape(sfc.sequence), "< T >");

  // A run that reaches the end step is refused; an own transaction keeps nothing.
  ASSERT_EQ(id(sfc_TopoEleInsert(sfc.sequence, sfc.transition, STEP, 0, TRANSITION, 0, &anchor, &count, 1, kOwn)),
            RES_OK);
  const std::string dump = quassel_ctl_Dump();
  // The three elements are the step, its transition and the end step. The refusal comes only at
  // the last.
  std::uint64_t r = sfc_TopoEleDelete(sfc.sequence, sfc.transition, &anchor, &count, 3, kOwn);
  EXPECT_EQ(read(r).id, RES_NOT_DELETABLE);
  EXPECT_EQ(quassel_ctl_Dump(), dump);
  // In a caller's transaction the earlier passes stay until the caller aborts.
  {
    tvtest::Tx tx;
    EXPECT_EQ(id(sfc_TopoEleDelete(sfc.sequence, sfc.transition, &anchor, &count, 3, tx.h())), RES_NOT_DELETABLE);
    // The dump already differs although the call failed: a caller that committed after this
    // refusal would keep a half-done deletion.
    EXPECT_NE(quassel_ctl_Dump(), dump);
    tx.abort();
  }
  EXPECT_EQ(quassel_ctl_Dump(), dump);
  // The start step is never deleted, and a run longer than what follows is refused.
  EXPECT_EQ(id(sfc_TopoEleDelete(sfc.sequence, sfc.sequence, &anchor, &count, 1, kOwn)), RES_NOT_DELETABLE);
  EXPECT_EQ(id(sfc_TopoEleDelete(sfc.sequence, sfc.end, &anchor, &count, 1, kOwn)), RES_TOO_FEW_ELEMENTS);
  EXPECT_EQ(quassel_ctl_Dump(), dump);
}

TEST_F(SfcEdit, DeletingChecksThePositionAgainstItsContainer) {
  std::uint64_t sim = tvtest::addSimultaneous(sfc.sequence, sfc.transition, 2);
  tvtest::addTransition(sfc.sequence, sim);
  // Placed directly after the transition, so a deletion at that position meets the jump first.
  std::uint64_t jump = tvtest::addJump(sfc.sequence, sfc.transition, sfc.start);
  std::uint64_t jumpBranch = tvtest::elementsOf(jump).at(0);
  // A jump whose first leaf is the start step cannot go.
  {
    tvtest::Tx tx;
    std::uint64_t leaf = 0;
    ASSERT_EQ(id(srv_FirstLeafOfTopoEleGet(tx.h(), jump, &leaf)), 0u);
    EXPECT_EQ(tvtest::elementsOf(jumpBranch).at(0), leaf);
    void* p = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(tx.h(), leaf, &p)), 0u);
    // Written straight into the record: kind 0 makes the jump's first leaf count as a start step,
    // which is what forbids deleting the jump below. It must be committed, since the calls that
    // follow use transactions of their own.
    talvex::rec::step::stepKind.set(p, 0);
    tx.commit();
  }
  const std::string before = quassel_ctl_Dump();
  struct Case {
    const char* what;
    std::uint64_t container, position;
    std::uint16_t n;
    std::uint32_t result;
  };
  const Case cases[] = {
      {"a step within a branch element", sim, sfc.start, 1, RES_WRONG_SFC_ELEMENT},
      {"a CPU as position", sfc.sequence, plant.cpu, 1, RES_WRONG_POSITION_KIND},
      {"no elements", sfc.sequence, sfc.transition, 0, RES_INVALID_VALUE},
      {"a jump to the start", sfc.sequence, sfc.transition, 1, RES_NOT_DELETABLE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(id(sfc_TopoEleDelete(c.container, c.position, &anchor, &count, c.n, kOwn)), c.result) << c.what;
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(SfcEdit, ReplacingGivesEmptyElementsOfTheSameClass) {
  // The end step comes back as an end step.
  ASSERT_EQ(id(sfc_TopoEleReplace(sfc.sequence, sfc.transition, &anchor, &count, 1, kOwn)), RES_OK);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(anchor, sfc.transition);
  std::vector<std::uint64_t> now = main();
  ASSERT_EQ(now.size(), 3u);
  // The id of the old end step is stale from here on; the new one has to be read from the
  // sequence.
  EXPECT_NE(now[2], sfc.end);
  EXPECT_EQ(stepKind(now[2]), 1);
  // A simultaneous branch becomes an ordinary step.
  std::uint64_t sim = tvtest::addSimultaneous(sfc.sequence, sfc.transition, 2);
  tvtest::addTransition(sfc.sequence, sim);
  ASSERT_EQ(id(sfc_TopoEleReplace(sfc.sequence, sfc.transition, &anchor, &count, 2, kOwn)), RES_OK);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(tvtest::shape(sfc.sequence), "< T S T >");
  EXPECT_EQ(stepKind(main().at(2)), 2);
  EXPECT_EQ(id(sfc_TopoEleReplace(sfc.sequence, sfc.transition, &anchor, &count, 0, kOwn)), RES_INVALID_VALUE);
  // After the transition only three elements follow, S, T and the end step, so five cannot be
  // replaced.
  EXPECT_EQ(id(sfc_TopoEleReplace(sfc.sequence, sfc.transition, &anchor, &count, 5, kOwn)), RES_TOO_FEW_ELEMENTS);
}

TEST_F(SfcEdit, AJumpClosingOnATransitionIsRefusedUnchanged) {
  // A run the server holds out of alternation (a transition after the
  // transition): a jump after the first would have to close on the second.
  const std::uint64_t second = tvtest::addTransition(sfc.sequence, sfc.transition);
  ASSERT_EQ(main().at(2), second);
  const std::string dump = quassel_ctl_Dump();
  tvtest::Word w = read(sfc_TopoEleEnclose(sfc.sequence, sfc.transition, JUMP, &anchor, &count, 1, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  // Other refused jumps give the same error id, so the location is needed to tell this refusal
  // from them.
  EXPECT_EQ(w.location, 24) << "refused at the closing element, after the jump was made";
  EXPECT_EQ(quassel_ctl_Dump(), dump) << "the own transaction takes the jump back";
  // Closing on a step, the same jump is made.
  const std::uint64_t step = tvtest::addStep(sfc.sequence, sfc.transition);
  ASSERT_EQ(id(sfc_TopoEleEnclose(sfc.sequence, sfc.transition, JUMP, &anchor, &count, 1, kOwn)), RES_OK);
  EXPECT_EQ(count, 1);
  const std::uint64_t jump = main().at(2);
  EXPECT_EQ(tvtest::elementsOf(tvtest::elementsOf(jump).at(0)), std::vector<std::uint64_t>{step});
}

TEST_F(SfcEdit, AReplacedJumpLeavesAStepOfItsFirstLeafsKind) {
  // The end step enclosed in a jump: the jump's first leaf is an end step.
  ASSERT_EQ(id(sfc_TopoEleEnclose(sfc.sequence, sfc.transition, JUMP, &anchor, &count, 1, kOwn)), RES_OK);
  const std::uint64_t jump = main().at(2);
  // Branch 0 of a jump holds the element that was enclosed, here the end step, and its kind
  // decides that of the replacement.
  ASSERT_EQ(tvtest::elementsOf(tvtest::elementsOf(jump).at(0)), std::vector<std::uint64_t>{sfc.end});
  ASSERT_EQ(id(sfc_TopoEleReplace(sfc.sequence, sfc.transition, &anchor, &count, 1, kOwn)), RES_OK);
  EXPECT_EQ(count, 1);
  std::vector<std::uint64_t> now = main();
  ASSERT_EQ(now.size(), 3u);
  EXPECT_NE(now[2], jump);
  EXPECT_EQ(stepKind(now[2]), 1) << "the end step's kind is kept";
  EXPECT_EQ(tvtest::shape(sfc.sequence), "< T >");

  // A jump over a plain step gives a plain step.
  const std::uint64_t step = tvtest::addStep(sfc.sequence, sfc.transition);
  const std::uint64_t t2 = tvtest::addTransition(sfc.sequence, step);
  ASSERT_EQ(id(sfc_TopoEleEnclose(sfc.sequence, sfc.transition, JUMP, &anchor, &count, 1, kOwn)), RES_OK);
  ASSERT_EQ(id(sfc_TopoEleReplace(sfc.sequence, sfc.transition, &anchor, &count, 2, kOwn)), RES_OK);
  now = main();
  // Guards the indexes 2 and 3 used next.
  ASSERT_GE(now.size(), 4u);
  EXPECT_EQ(stepKind(now[2]), 2);
  EXPECT_NE(now[3], t2) << "the transition after it was replaced too";
}

TEST_F(SfcEdit, ReplacingContentCopiesOneStepOntoAnother) {
  std::uint64_t source = tvtest::addStep(sfc.sequence, sfc.transition);
  std::uint64_t transition = tvtest::addTransition(sfc.sequence, source);
  InStepAttr in{};
  std::strcpy(in.name, "SRC");
  std::strcpy(in.comment, "source comment");
  in.supervisionTime = 12;
  std::strcpy(in.stepText, "source text");
  ASSERT_EQ(id(sfc_StepAttributesSet(source, &in, kOwn)), RES_OK);
  {
    // The action gives the source step something besides its attributes to copy; it is committed
    // so that the later calls see it.
    tvtest::Tx tx;
    std::uint64_t action = 0;
    ASSERT_EQ(id(srv_ActionCreate(tx.h(), source, 0, &action)), 0u);
    tx.commit();
  }
  // Two kinds: refused, nothing changed.
  const std::string before = quassel_ctl_Dump();
  EXPECT_EQ(id(sfc_TopoEleReplace2(source, transition, kOwn)), RES_WRONG_KIND);
  EXPECT_EQ(id(sfc_TopoEleReplace2(sfc.sequence, sfc.start, kOwn)), RES_WRONG_KIND);
  EXPECT_EQ(quassel_ctl_Dump(), before);

  // Reads the six-byte stamp of the SFC body. The length is given explicitly because a zero byte
  // would otherwise end the string early.
  auto stamp = [&] {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(id(tms_ObjectRead(tx.h(), sfc.body, &r)), 0u);
    std::uint8_t s[6] = {};
    talvex::rec::sfc_body::stamp.get(r, s);
    return std::string(reinterpret_cast<char*>(s), 6);
  };
  const std::string stampBefore = stamp();
  // The first argument is the source, the second the target. The target stays the same object in
  // the same place and takes over comment, supervision time, text and actions.
  ASSERT_EQ(id(sfc_TopoEleReplace2(source, sfc.end, kOwn)), RES_OK);
  EXPECT_NE(stamp(), stampBefore);
  OutStepAttr a{};
  ASSERT_EQ(id(sfc_StepAttributesGet(sfc.end, &a, kOwn)), RES_OK);
  EXPECT_STREQ(a.name, "End step");  // name and kind stay
  EXPECT_EQ(a.stepKind, 1);
  EXPECT_STREQ(a.comment, "source comment");
  EXPECT_EQ(a.supervisionTime, 12);
  EXPECT_STREQ(a.stepText, "source text");
  EXPECT_EQ(a.hasProgram, 1);
  EXPECT_EQ(tvtest::elementsOf(sfc.end).size(), 0u);  // actions are no topology
  {
    tvtest::Tx tx(TM_READ);
    std::uint32_t actions = 0;
    // Actions hang on the step by the same kind of link as topology elements, so counting the
    // links finds the copied action that elementsOf leaves out.
    ASSERT_EQ(id(tms_PcLinkCount(tx.h(), LK_ELEMENT, sfc.end, &actions)), 0u);
    EXPECT_EQ(actions, 1u);
  }
}

}  // namespace
}  // namespace topology_edit_test
