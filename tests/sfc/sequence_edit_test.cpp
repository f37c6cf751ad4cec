// Editing the larger pieces of an SFC: named sequences inserted and deleted,
// branches added to and removed from branch elements, jumps pointed at new
// targets and the transitions and targets of nested jumps rotated.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <morrin.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/sfc/sfc_tree.h>
#include <records/block.h>
#include <records/block_type.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/sfc.h"

namespace sequence_edit_test {
namespace {

using tvtest::read;
std::uint32_t id(std::uint64_t r) { return gl_ErrorIdGet(r); }
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

std::uint16_t kindOfForTest(std::uint64_t object) {
  std::uint16_t kind = 0;
  tms_ObjectTypeGet(object, &kind);
  return kind;
}

// A jump's transition and target (0: none) as the server holds them.
struct Pair {
  std::uint64_t transition = 0, target = 0;
  bool operator==(const Pair&) const = default;
};
Pair pairOf(std::uint64_t jump, std::uint16_t t = 0xFFFF) {
  std::unique_ptr<tvtest::Tx> own;
  if (t == 0xFFFF) {
    own = std::make_unique<tvtest::Tx>(TM_READ);
    t = own->h();
  }
  Pair p;
  EXPECT_EQ(id(srv_TransitionIdOfJumpGet(t, jump, &p.transition)), 0u);
  std::uint32_t e = id(tms_PcLinkParentGet(t, LK_JUMP_TARGET, jump, &p.target));
  EXPECT_TRUE(e == 0 || e == TMS_NO_PARENT) << e;
  return p;
}

class SfcSequences : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    plant = tvtest::makePlant();
    sfc = tvtest::makeSfcChart(plant.cpu, "SFC1");
  }
  // A block type of the SFC-type class holding one sequence, and an instance.
  std::uint64_t makeSfcType(const char* name, std::uint64_t* instance = nullptr) {
    std::uint64_t type = tvtest::makeBlockType(plant.cpu, name, {}, {});
    tvtest::Tx tx;
    void* r = nullptr;
    EXPECT_EQ(id(tms_ObjectWrite(tx.h(), type, &r)), 0u);
    talvex::rec::block_type::typeClass.set(r, 1);
    EXPECT_EQ(id(srv_SfcBodyCreate(tx.h(), type, 0, nullptr)), 0u);
    if (instance) {
      EXPECT_EQ(id(tms_ObjectCreate(tx.h(), OK_BLOCK, talvex::rec::block::kSize, plant.cpu, instance)), 0u);
      EXPECT_EQ(id(tms_ObjectWrite(tx.h(), *instance, &r)), 0u);
      talvex::rec::block::blockTypeId.set(r, type);
    }
    tx.commit();
    return type;
  }
  // A jump inserted after the start step: "< T JUMP[(S) (T)] T >".
  std::uint64_t jumpAfterStart() {
    TvObjectId anchor = 0;
    std::int16_t count = 0;
    EXPECT_EQ(id(sfc_TopoEleInsert(sfc.sequence, sfc.start, JUMP, 0, TRANSITION, 0, &anchor, &count, 1, kOwn)),
              RES_OK);
    return tvtest::elementsOf(sfc.sequence).at(2);
  }
  // A jump enclosing the one element of a jump's step sequence; the new jump.
  std::uint64_t nestIn(std::uint64_t jump) {
    std::uint64_t branch = tvtest::elementsOf(jump).at(0);
    TvObjectId anchor = 0;
    std::int16_t count = 0;
    EXPECT_EQ(id(sfc_TopoEleEnclose(branch, branch, JUMP, &anchor, &count, 1, kOwn)), RES_OK);
    return tvtest::elementsOf(branch).at(0);
  }
  static std::uint64_t tseqOf(std::uint64_t jump) { return tvtest::elementsOf(jump).back(); }
  static void aim(std::uint64_t jump, std::uint64_t target) {
    std::int32_t kind = -1;
    TvObjectId old = 0;
    ASSERT_EQ(id(sfc_JumpToModify(jump, target, &kind, &old, kOwn)), RES_OK);
  }

  tvtest::Plant plant;
  tvtest::SfcChart sfc;
  TvObjectId anchor = 0;
  std::int16_t count = -1;
};

TEST_F(SfcSequences, InsertingPlacesTheNewSequenceAfterThePosition) {
  TvObjectId first = 0, second = 0;
  // The chart as position: the new sequence comes first.
  ASSERT_EQ(id(sfc_SequenceInsert(sfc.chart, sfc.chart, &first, kOwn)), RES_OK);
  EXPECT_EQ(tvtest::elementsOf(sfc.body), (std::vector<std::uint64_t>{first, sfc.sequence}));
  EXPECT_EQ(tvtest::shape(first), "< T >");
  // After a sequence: right behind it.
  ASSERT_EQ(id(sfc_SequenceInsert(sfc.chart, first, &second, kOwn)), RES_OK);
  EXPECT_EQ(tvtest::elementsOf(sfc.body), (std::vector<std::uint64_t>{first, second, sfc.sequence}));
  OutSequence s{};
  ASSERT_EQ(id(sfc_SequenceAttributesGet(second, &s, kOwn)), RES_OK);
  EXPECT_STREQ(s.name, "SEQ3");

  // An SFC type takes sequences itself.
  std::uint64_t type = makeSfcType("SEQTYPE");
  std::uint64_t old = tvtest::elementsOf(type).at(0);
  TvObjectId made = 0;
  ASSERT_EQ(id(sfc_SequenceInsert(type, type, &made, kOwn)), RES_OK);
  EXPECT_EQ(tvtest::elementsOf(type), (std::vector<std::uint64_t>{made, old}));
}

TEST_F(SfcSequences, InsertingRefusesOwnersAndPositionsThatDoNotFit) {
  std::uint64_t instance = 0;
  std::uint64_t type = makeSfcType("SEQTYPE", &instance);
  std::uint64_t plainType = tvtest::makeBlockType(plant.cpu, "PLAIN", {}, {});
  std::uint64_t jix = tvtest::makeChart(plant.cpu, "JIX1");
  tvtest::SfcChart other = tvtest::makeSfcChart(plant.cpu, "OTHER");
  std::uint64_t sim = tvtest::addSimultaneous(sfc.sequence, sfc.transition, 2);
  std::uint64_t branch = tvtest::elementsOf(sim).at(0);
  struct Case {
    const char* what;
    std::uint64_t owner, position;
    std::uint32_t result;
  };
  const Case cases[] = {
      {"an SFC instance", instance, instance, RES_WRONG_SFC_ELEMENT},
      {"a Jix chart", jix, jix, RES_NOT_SFC},
      {"a CPU", plant.cpu, plant.cpu, RES_NOT_CHART},
      {"a block type of another class", plainType, plainType, RES_NOT_CHART},
      {"a branch of a simultaneous branch", sfc.chart, branch, RES_POSITION_NOT_ALLOWED},
      {"a sequence of another chart", sfc.chart, other.sequence, RES_POSITION_NOT_ALLOWED},
      {"another chart as first place", sfc.chart, other.chart, RES_WRONG_POSITION_KIND},
      {"an SFC type for a chart", sfc.chart, type, RES_WRONG_POSITION_KIND},
      {"a step", sfc.chart, sfc.start, RES_WRONG_POSITION_KIND},
  };
  const std::string before = quassel_ctl_Dump();
  for (const Case& c : cases) {
    TvObjectId made = 99;
    EXPECT_EQ(id(sfc_SequenceInsert(c.owner, c.position, &made, kOwn)), c.result) << c.what;
    EXPECT_EQ(made, 0u) << c.what;
    EXPECT_EQ(quassel_ctl_Dump(), before) << c.what;
  }
  EXPECT_EQ(id(sfc_SequenceInsert(sfc.chart, sfc.chart, nullptr, kOwn)), RES_INVALID_VALUE);
  // A failing creation is the caller's failure; nothing stays.
  morrin_ctl_FailCall("srv_SfcBodyCreate", 1, RES_NO_MEMORY);
  TvObjectId made = 0;
  std::uint64_t r = sfc_SequenceInsert(sfc.chart, sfc.sequence, &made, kOwn);
  EXPECT_EQ(read(r).id, RES_NO_MEMORY);
  EXPECT_EQ(read(r).location, 15);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(SfcSequences, DeletingKeepsTheOnlySequenceAndTopLevelOnes) {
  std::uint64_t sim = tvtest::addSimultaneous(sfc.sequence, sfc.transition, 2);
  std::uint64_t branch = tvtest::elementsOf(sim).at(0);
  const std::string before = quassel_ctl_Dump();
  EXPECT_EQ(id(sfc_SequenceDelete(sfc.sequence, kOwn)), RES_NOT_DELETABLE);
  EXPECT_EQ(id(sfc_SequenceDelete(branch, kOwn)), RES_NOT_TOP_SEQUENCE);
  EXPECT_EQ(id(sfc_SequenceDelete(sfc.start, kOwn)), RES_NOT_SEQUENCE);
  EXPECT_EQ(id(sfc_SequenceDelete(sim, kOwn)), RES_NOT_SEQUENCE);
  EXPECT_EQ(quassel_ctl_Dump(), before);

  // With a second sequence either may go, with everything in it.
  TvObjectId second = 0;
  ASSERT_EQ(id(sfc_SequenceInsert(sfc.chart, sfc.sequence, &second, kOwn)), RES_OK);
  ASSERT_EQ(id(sfc_SequenceDelete(sfc.sequence, kOwn)), RES_OK);
  EXPECT_EQ(tvtest::elementsOf(sfc.body), (std::vector<std::uint64_t>{second}));
  for (std::uint64_t gone : {sfc.sequence, sfc.start, sim, branch}) {
    EXPECT_EQ(tvtest::kindOf(gone), OK_NONE) << gone;
  }
  EXPECT_EQ(id(sfc_SequenceDelete(second, kOwn)), RES_NOT_DELETABLE);
}

TEST_F(SfcSequences, ExpandingAddsBranchesAfterThePosition) {
  std::uint64_t sim = tvtest::addSimultaneous(sfc.sequence, sfc.transition, 2);
  std::uint64_t sel = tvtest::addSelective(sfc.sequence, sim, 2);
  std::vector<std::uint64_t> simBranches = tvtest::elementsOf(sim);
  ASSERT_EQ(tvtest::shape(sfc.sequence), "< T SIM[(S) (S)] SEL[(T) (T)] >");

  // Three from the element itself: first, each after the one made before.
  ASSERT_EQ(id(sfc_SequenceExpand(sim, sim, 0, &anchor, &count, 3, 1, kOwn)), RES_OK);
  EXPECT_EQ(anchor, sim);
  EXPECT_EQ(count, 3);
  std::vector<std::uint64_t> now = tvtest::elementsOf(sim);
  ASSERT_EQ(now.size(), 5u);
  EXPECT_EQ(now[3], simBranches[0]);
  EXPECT_EQ(now[4], simBranches[1]);
  // After a branch, with two plain transitions in each new branch.
  std::uint64_t firstSel = tvtest::elementsOf(sel).at(0);
  ASSERT_EQ(id(sfc_SequenceExpand(sel, firstSel, 1, &anchor, &count, 1, 2, kOwn)), RES_OK);
  EXPECT_EQ(anchor, firstSel);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(tvtest::shape(sfc.sequence), "< T SIM[(S) (S) (S) (S) (S)] SEL[(T) (T S T) (T)] >");
}

TEST_F(SfcSequences, ExpandingRefusesPositionsAndCountsThatDoNotFit) {
  std::uint64_t sim = tvtest::addSimultaneous(sfc.sequence, sfc.transition, 2);
  std::uint64_t sel = tvtest::addSelective(sfc.sequence, sim, 2);
  std::uint64_t tseq = tvtest::elementsOf(sel).at(0);
  std::uint64_t otherSim = tvtest::addSimultaneous(tseq, tvtest::elementsOf(tseq).at(0), 2);
  struct Case {
    const char* what;
    std::uint64_t element, position;
    std::uint16_t branches, number;
    std::uint32_t result;
  };
  const Case cases[] = {
      {"a transition sequence in a simultaneous branch", sim, tseq, 1, 1, RES_WRONG_SFC_ELEMENT},
      {"a selective branch as position of a simultaneous one", sim, sel, 1, 1, RES_WRONG_SFC_ELEMENT},
      {"a step as position", sim, sfc.start, 1, 1, RES_WRONG_POSITION_KIND},
      {"no branches", sim, sim, 0, 1, RES_INVALID_VALUE},
      {"a creation number of 0", sim, sim, 1, 0, RES_INVALID_VALUE},
      {"a branch of another element", sim, tvtest::elementsOf(otherSim).at(0), 1, 1, RES_INVALID_VALUE},
      {"another simultaneous branch as position", sim, otherSim, 1, 1, RES_INVALID_VALUE},
  };
  const std::string before = quassel_ctl_Dump();
  for (const Case& c : cases) {
    count = -1;
    EXPECT_EQ(id(sfc_SequenceExpand(c.element, c.position, 0, &anchor, &count, c.branches, c.number, kOwn)),
              c.result)
        << c.what;
    EXPECT_EQ(count, 0) << c.what;
    EXPECT_EQ(quassel_ctl_Dump(), before) << c.what;
  }
  // A creation value that does not name the class a step sequence begins
  // with: the server's refusal at the creation step, nothing made.
  std::uint64_t r = sfc_SequenceExpand(sim, sim, 1, &anchor, &count, 2, 1, kOwn);
  EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(r).location, 9);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  // The second of three creations fails: the first is taken back too.
  morrin_ctl_FailCall("srv_SSeqCreate", 2, RES_NO_MEMORY);
  r = sfc_SequenceExpand(sim, sim, 0, &anchor, &count, 3, 1, kOwn);
  EXPECT_EQ(read(r).id, RES_NO_MEMORY);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  EXPECT_EQ(id(sfc_SequenceExpand(sim, sim, 0, nullptr, &count, 1, 1, kOwn)), RES_INVALID_VALUE);
  EXPECT_EQ(id(sfc_SequenceExpand(sim, sim, 0, &anchor, nullptr, 1, 1, kOwn)), RES_INVALID_VALUE);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(SfcSequences, ReducingDeletesTheBranchesAfterThePositionButNeverTheLast) {
  std::uint64_t sel = tvtest::addSelective(sfc.sequence, sfc.start, 2);
  std::vector<std::uint64_t> branches = tvtest::elementsOf(sel);
  // Two from the element itself would leave none: nothing is deleted, in an
  // own transaction and in the caller's alike.
  const std::string before = quassel_ctl_Dump();
  EXPECT_EQ(id(sfc_SequenceReduce(sel, sel, 2, kOwn)), RES_TOO_FEW_ELEMENTS);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  {
    tvtest::Tx tx;
    EXPECT_EQ(id(sfc_SequenceReduce(sel, sel, 2, tx.h())), RES_TOO_FEW_ELEMENTS);
    for (std::uint64_t b : branches) EXPECT_EQ(id(tms_ObjectAvail(tx.h(), b)), 0u);
  }
  // More than follow a branch.
  EXPECT_EQ(id(sfc_SequenceReduce(sel, branches[0], 2, kOwn)), RES_TOO_FEW_ELEMENTS);
  EXPECT_EQ(quassel_ctl_Dump(), before);

  // One from the first branch: the second goes although it is the last.
  ASSERT_EQ(id(sfc_SequenceReduce(sel, branches[0], 1, kOwn)), RES_OK);
  EXPECT_EQ(tvtest::elementsOf(sel), (std::vector<std::uint64_t>{branches[0]}));
  // The element keeps its single branch; from the element nothing more goes.
  EXPECT_EQ(id(sfc_SequenceReduce(sel, sel, 1, kOwn)), RES_TOO_FEW_ELEMENTS);

  // From the element itself the first branch goes.
  std::uint64_t sim = tvtest::addSimultaneous(sfc.sequence, sfc.transition, 3);
  std::vector<std::uint64_t> three = tvtest::elementsOf(sim);
  ASSERT_EQ(id(sfc_SequenceReduce(sim, sim, 2, kOwn)), RES_OK);
  EXPECT_EQ(tvtest::elementsOf(sim), (std::vector<std::uint64_t>{three[2]}));
}

TEST_F(SfcSequences, ReducingRefusesWhatIsNoBranch) {
  std::uint64_t sim = tvtest::addSimultaneous(sfc.sequence, sfc.transition, 2);
  std::uint64_t sel = tvtest::addSelective(sfc.sequence, sim, 2);
  std::vector<std::uint64_t> simBranches = tvtest::elementsOf(sim);
  std::uint64_t sel2 = tvtest::addSelective(sfc.sequence, sfc.start, 2);
  std::uint64_t stray = 0;
  {
    // A step hung among the branches where only sequences belong.
    tvtest::Tx tx;
    ASSERT_EQ(id(srv_StepCreate(tx.h(), simBranches[0], 0, &stray)), 0u);
    std::uint64_t was = 0;
    ASSERT_EQ(id(tms_PcLinkDelete(tx.h(), LK_ELEMENT, stray, &was)), 0u);
    ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), LK_ELEMENT, stray, sim, sim, 0)), 0u);
    tx.commit();
  }
  const std::string before = quassel_ctl_Dump();
  struct Case {
    const char* what;
    std::uint64_t element, position;
    std::uint16_t branches;
    std::uint32_t result;
  };
  const Case cases[] = {
      {"a step sequence position in a selective branch", sel, simBranches[0], 1, RES_WRONG_SFC_ELEMENT},
      {"a step as position", sel, sfc.start, 1, RES_WRONG_POSITION_KIND},
      {"no branches", sel, sel, 0, RES_INVALID_VALUE},
      {"a step among the branches", sim, sim, 1, RES_INVALID_VALUE},
      {"a branch of another selective branch", sel, tvtest::elementsOf(sel2).at(0), 1, RES_INVALID_VALUE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(id(sfc_SequenceReduce(c.element, c.position, c.branches, kOwn)), c.result) << c.what;
    EXPECT_EQ(quassel_ctl_Dump(), before) << c.what;
  }
}

TEST_F(SfcSequences, AJumpGetsANewTargetOfItsOwnSfc) {
  std::uint64_t jump = jumpAfterStart();
  std::uint64_t loop = tvtest::addLoop(sfc.sequence, tvtest::elementsOf(sfc.sequence).at(3), 1);
  aim(jump, sfc.start);
  std::int32_t kind = -1;
  TvObjectId old = 99;
  // To a loop: the step it pointed at comes back.
  ASSERT_EQ(id(sfc_JumpToModify(jump, loop, &kind, &old, kOwn)), RES_OK);
  EXPECT_EQ(old, sfc.start);
  EXPECT_EQ(kind, STEP);
  EXPECT_EQ(pairOf(jump).target, loop);
  // To none: the loop comes back and the jump has no target.
  ASSERT_EQ(id(sfc_JumpToModify(jump, 0, &kind, &old, kOwn)), RES_OK);
  EXPECT_EQ(old, loop);
  EXPECT_EQ(kind, LOOP);
  EXPECT_EQ(pairOf(jump).target, 0u);
  // From none: the kind stays as the caller had it.
  kind = 42;
  ASSERT_EQ(id(sfc_JumpToModify(jump, sfc.end, &kind, &old, kOwn)), RES_OK);
  EXPECT_EQ(old, 0u);
  EXPECT_EQ(kind, 42);
  std::int32_t k = -1;
  OutTopoEle e{};
  std::uint64_t cursor = 0;
  for (std::int32_t mode = MODE_FIRST; e.id != jump; mode = MODE_NEXT)
    ASSERT_LE(id(sfc_TopographyGet(mode, sfc.sequence, &k, &e, &cursor, kOwn)), RES_LAST_ITEM);
  EXPECT_EQ(e.u.jump.targetId, sfc.end);

  // Wrong kinds and targets in another SFC change nothing.
  tvtest::SfcChart other = tvtest::makeSfcChart(plant.cpu, "OTHER");
  struct Case {
    const char* what;
    std::uint64_t jump, target;
    std::uint32_t result;
  };
  const Case cases[] = {
      {"a step as jump", sfc.start, sfc.end, RES_INVALID_VALUE},
      {"a transition as target", jump, sfc.transition, RES_WRONG_KIND},
      {"a sequence as target", jump, sfc.sequence, RES_WRONG_KIND},
      {"a step of another chart", jump, other.start, RES_INVALID_VALUE},
  };
  const std::string before = quassel_ctl_Dump();
  for (const Case& c : cases) {
    EXPECT_EQ(id(sfc_JumpToModify(c.jump, c.target, &kind, &old, kOwn)), c.result) << c.what;
    EXPECT_EQ(quassel_ctl_Dump(), before) << c.what;
  }
  EXPECT_EQ(id(sfc_JumpToModify(jump, 0, nullptr, &old, kOwn)), RES_INVALID_VALUE);
  EXPECT_EQ(id(sfc_JumpToModify(jump, 0, &kind, nullptr, kOwn)), RES_INVALID_VALUE);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(SfcSequences, ChangingTheOrderOfNestedJumpsRotatesTheirTransitionsAndTargets) {
  // outer JUMP[( middle JUMP[( inner JUMP[(S) (T)] ) (T)] ) (T)]
  std::uint64_t outer = jumpAfterStart();
  std::uint64_t middle = nestIn(outer);
  std::uint64_t inner = nestIn(middle);
  std::uint64_t loop = tvtest::addLoop(sfc.sequence, tvtest::elementsOf(sfc.sequence).at(3), 1);
  aim(outer, sfc.start);
  aim(middle, loop);  // the inner jump has no target
  const Pair o = pairOf(outer), m = pairOf(middle), i = pairOf(inner);
  ASSERT_EQ(i.target, 0u);

  // The inner jump's pair goes to the outer one, the outer's to the middle
  // one and the middle's to the inner one.
  ASSERT_EQ(id(sfc_JumpOrderChange(tseqOf(inner), tseqOf(outer), kOwn)), RES_OK);
  EXPECT_EQ(pairOf(outer), i);
  EXPECT_EQ(pairOf(middle), o);
  EXPECT_EQ(pairOf(inner), m);
  // Each transition is the one element of its jump's transition sequence.
  for (std::uint64_t jump : {outer, middle, inner})
    EXPECT_EQ(tvtest::elementsOf(tseqOf(jump)), (std::vector<std::uint64_t>{pairOf(jump).transition}));

  // The other way round (the outer jump first) undoes it.
  ASSERT_EQ(id(sfc_JumpOrderChange(tseqOf(outer), tseqOf(inner), kOwn)), RES_OK);
  EXPECT_EQ(pairOf(outer), o);
  EXPECT_EQ(pairOf(middle), m);
  EXPECT_EQ(pairOf(inner), i);

  // Two neighbours exchange their pairs.
  ASSERT_EQ(id(sfc_JumpOrderChange(tseqOf(middle), tseqOf(outer), kOwn)), RES_OK);
  EXPECT_EQ(pairOf(outer), m);
  EXPECT_EQ(pairOf(middle), o);
  EXPECT_EQ(pairOf(inner), i);
}

TEST_F(SfcSequences, JumpsThatAreNotNestedAreRefusedBeforeAnythingIsUnlinked) {
  std::uint64_t outer = jumpAfterStart();
  // A second jump beside the first, and one inside a simultaneous branch
  // inside the first: neither chain passes only sequences and jumps.
  std::uint64_t beside = tvtest::addJump(sfc.sequence, tvtest::elementsOf(sfc.sequence).at(3), sfc.start);
  std::uint64_t branch = tvtest::elementsOf(outer).at(0);
  TvObjectId a = 0;
  std::int16_t n = 0;
  ASSERT_EQ(id(sfc_TopoEleEnclose(branch, branch, SIMULTANOUS_SEQ, &a, &n, 1, kOwn)), RES_OK);
  std::uint64_t sim = tvtest::elementsOf(branch).at(0);
  std::uint64_t deep = nestIn(sim);  // the jump in the branch's first S-sequence
  ASSERT_EQ(kindOfForTest(deep), OK_JUMP);
  aim(outer, sfc.end);
  aim(deep, sfc.start);
  const Pair o = pairOf(outer), b = pairOf(beside), d = pairOf(deep);

  struct Case {
    const char* what;
    std::uint64_t first, second;
    std::uint32_t result;
  };
  const Case cases[] = {
      {"two jumps side by side", tseqOf(outer), tseqOf(beside), RES_INVALID_VALUE},
      {"a simultaneous branch between them", tseqOf(deep), tseqOf(outer), RES_INVALID_VALUE},
      {"the same jump twice", tseqOf(outer), tseqOf(outer), RES_INVALID_VALUE},
      {"a step sequence", branch, tseqOf(outer), RES_WRONG_KIND},
      {"a step", tseqOf(outer), sfc.start, RES_WRONG_KIND},
  };
  const std::string before = quassel_ctl_Dump();
  for (const Case& c : cases) {
    EXPECT_EQ(id(sfc_JumpOrderChange(c.first, c.second, kOwn)), c.result) << c.what;
    EXPECT_EQ(quassel_ctl_Dump(), before) << c.what;
    // In the caller's transaction too nothing was unlinked.
    tvtest::Tx tx;
    EXPECT_EQ(id(sfc_JumpOrderChange(c.first, c.second, tx.h())), c.result) << c.what;
    EXPECT_EQ(pairOf(outer, tx.h()), o) << c.what;
    EXPECT_EQ(pairOf(beside, tx.h()), b) << c.what;
    EXPECT_EQ(pairOf(deep, tx.h()), d) << c.what;
  }
  // A transition sequence of a selective branch or a loop is no jump's.
  std::uint64_t sel = tvtest::addSelective(sfc.sequence, sfc.transition, 2);
  std::uint64_t loop = tvtest::addLoop(sfc.sequence, tvtest::elementsOf(sfc.sequence).at(3), 1);
  EXPECT_EQ(id(sfc_JumpOrderChange(tvtest::elementsOf(sel).at(0), tseqOf(outer), kOwn)), RES_WRONG_CONTAINER);
  EXPECT_EQ(id(sfc_JumpOrderChange(tseqOf(outer), tseqOf(loop), kOwn)), RES_WRONG_CONTAINER);
}

}  // namespace
}  // namespace sequence_edit_test
