// The server's SFC tree as the editors rely on it: numbering and naming in
// the top-level sequence, dissolving and mending, copied logic, and the
// simulation-mapping notices of steps, sequences and bodies.
#include <cstring>
#include <string>
#include <vector>

#include <morrin.h>
#include <morrin/params/para_info.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/sfc/sfc_tree.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/paras.h"
#include "support/sfc.h"

namespace tree_test {
namespace {

using tvtest::read;
std::uint32_t id(std::uint64_t r) { return gl_ErrorIdGet(r); }
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

class SfcTree : public tvtest::ParaChart {
 protected:
  void SetUp() override {
    ParaChart::SetUp();
    sfc = tvtest::makeSfcChart(plant.cpu, "SFC1");
  }
  tvtest::SfcChart sfc;
};

TEST_F(SfcTree, StepsOfBranchesBelongToTheirTopLevelSequence) {
  std::uint64_t sim = tvtest::addSimultaneous(sfc.sequence, sfc.transition, 2);
  tvtest::addTransition(sfc.sequence, sim);
  std::vector<std::uint64_t> branches = tvtest::elementsOf(sim);
  ASSERT_EQ(branches.size(), 2u);
  std::uint64_t left = tvtest::elementsOf(branches[0]).at(0), right = tvtest::elementsOf(branches[1]).at(0);
  // Numbered on from the start and end steps (1 and 2).
  OutStepAttr a{}, b{};
  ASSERT_EQ(id(sfc_StepAttributesGet(left, &a, kOwn)), RES_OK);
  ASSERT_EQ(id(sfc_StepAttributesGet(right, &b, kOwn)), RES_OK);
  EXPECT_EQ(a.number, 3);
  EXPECT_EQ(b.number, 4);
  EXPECT_STREQ(b.name, "4");
  // One name scope over all branches.
  InStepAttr in{};
  std::strcpy(in.name, "SAME");
  ASSERT_EQ(id(sfc_StepAttributesSet(left, &in, kOwn)), RES_OK);
  EXPECT_EQ(id(sfc_StepAttributesSet(right, &in, kOwn)), RES_NAME_IN_USE);
  // A second top-level sequence is a scope and a numbering of its own.
  std::uint64_t second = 0;
  {
    tvtest::Tx tx;
    ASSERT_EQ(id(srv_SfcBodyCreate(tx.h(), sfc.body, 0, &second)), 0u);
    tx.commit();
  }
  std::uint64_t start2 = tvtest::elementsOf(second).at(0);
  ASSERT_EQ(id(sfc_StepAttributesSet(start2, &in, kOwn)), RES_OK);
  OutSequence s{};
  ASSERT_EQ(id(sfc_SequenceAttributesGet(second, &s, kOwn)), RES_OK);
  EXPECT_STREQ(s.name, "SEQ2");
  EXPECT_EQ(s.number, 2);
}

// The number a step or transition shows.
std::uint16_t numberOf(std::uint64_t element) {
  OutStepAttr a{};
  OutTransitionAttr b{};
  if (id(sfc_StepAttributesGet(element, &a, kOwn)) == RES_OK) return a.number;
  EXPECT_EQ(id(sfc_TransitionAttributesGet(element, &b, kOwn)), RES_OK);
  return b.number;
}

void deepDelete(std::uint64_t element) {
  tvtest::Tx tx;
  ASSERT_EQ(id(srv_TopoEleDeepDelete(tx.h(), element)), 0u);
  tx.commit();
}

std::uint32_t nameStep(std::uint64_t step, const char* name, TvTransaction t = kOwn) {
  InStepAttr in{};
  OutStepAttr now{};
  EXPECT_EQ(id(sfc_StepAttributesGet(step, &now, kOwn)), RES_OK);
  std::memcpy(in.comment, now.comment, sizeof in.comment);
  std::strcpy(in.name, name);
  return id(sfc_StepAttributesSet(step, &in, t));
}

TEST_F(SfcTree, NumbersContinueAfterTheHighestThatIsLeft) {
  // Start 1 and end 2 are there: new steps 3 and 4, transitions 2 and 3.
  const std::uint64_t s3 = tvtest::addStep(sfc.sequence, sfc.transition);
  const std::uint64_t t2 = tvtest::addTransition(sfc.sequence, s3);
  const std::uint64_t s4 = tvtest::addStep(sfc.sequence, t2);
  const std::uint64_t t3 = tvtest::addTransition(sfc.sequence, s4);
  EXPECT_EQ(numberOf(s3), 3);
  EXPECT_EQ(numberOf(s4), 4);
  EXPECT_EQ(numberOf(t3), 3);
  // The highest gone, its number is given again; a lower one gone, not.
  deepDelete(t3);
  deepDelete(s4);
  EXPECT_EQ(numberOf(tvtest::addStep(sfc.sequence, t2)), 4);
  EXPECT_EQ(numberOf(tvtest::addTransition(sfc.sequence, s3)), 3);
  deepDelete(s3);
  EXPECT_EQ(numberOf(tvtest::addStep(sfc.sequence, sfc.transition)), 5);

  // A sequence whose numbers were stored before they were keyed: its
  // members are looked at once and the numbering goes on after them.
  {
    tvtest::Tx tx;
    std::uint8_t cursor[TMS_KEY_CURSOR] = {};
    char key[TMS_KEY_MAX + 1];
    std::uint64_t member = 0;
    std::vector<std::pair<std::string, std::uint64_t>> keys;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint32_t e = id(tms_KeyNext(tx.h(), mode, sfc.sequence, KK_SFC_NUMBER, "", cursor, key, &member));
      if (e != 0 && e != TMS_KEY_LAST) break;
      keys.emplace_back(key, member);
    }
    ASSERT_EQ(keys.size(), 7u) << "four steps and three transitions";
    for (const auto& [k, m] : keys) ASSERT_EQ(id(tms_KeyDelete(tx.h(), sfc.sequence, KK_SFC_NUMBER, k.c_str(), m)), 0u);
    tx.commit();
  }
  EXPECT_EQ(numberOf(tvtest::addStep(sfc.sequence, sfc.transition)), 6);
  EXPECT_EQ(numberOf(tvtest::addTransition(sfc.sequence, sfc.transition)), 4);
}

TEST_F(SfcTree, TheNameLookUpFollowsRenamesAndAbortedChanges) {
  const std::uint64_t x = tvtest::addStep(sfc.sequence, sfc.transition);
  const std::uint64_t tx2 = tvtest::addTransition(sfc.sequence, x);
  const std::uint64_t y = tvtest::addStep(sfc.sequence, tx2);
  ASSERT_EQ(nameStep(x, "FILL"), RES_OK);
  EXPECT_EQ(nameStep(y, "FILL"), RES_NAME_IN_USE);
  ASSERT_EQ(nameStep(x, "DRAIN"), RES_OK);
  EXPECT_EQ(nameStep(y, "FILL"), RES_OK) << "the old name is free once renamed";
  EXPECT_EQ(nameStep(x, "FILL"), RES_NAME_IN_USE);
  {
    // Named in a caller's transaction that is aborted: the name is free again.
    tvtest::Tx tx;
    ASSERT_EQ(nameStep(y, "HOLD", tx.h()), RES_OK);
    tx.abort();
  }
  EXPECT_EQ(nameStep(x, "HOLD"), RES_OK);
  // Deleted, a step leaves its name free.
  deepDelete(x);
  EXPECT_EQ(nameStep(sfc.end, "HOLD"), RES_OK);
  // Transitions are looked up the same way, in their own scope.
  OutTransitionAttr ta{};
  ASSERT_EQ(id(sfc_TransitionAttributesGet(tx2, &ta, kOwn)), RES_OK);
  InTransitionAttr in{};
  std::memcpy(in.comment, ta.comment, sizeof in.comment);
  std::strcpy(in.name, "HOLD");
  EXPECT_EQ(id(sfc_TransitionAttributesSet(tx2, &in, kOwn)), RES_OK) << "steps and transitions are apart";
  EXPECT_EQ(id(sfc_TransitionAttributesSet(sfc.transition, &in, kOwn)), RES_NAME_IN_USE);
}

TEST_F(SfcTree, DissolvingAndMendingKeepTheAlternation) {
  // A selective branch without branches is replaced by a transition.
  std::uint64_t step = tvtest::addStep(sfc.sequence, sfc.transition);
  std::uint64_t sel = tvtest::addSelective(sfc.sequence, step, 1);
  {
    tvtest::Tx tx;
    EXPECT_EQ(id(srv_TopoEleDisclose(tx.h(), sfc.sequence)), RES_WRONG_KIND);
    ASSERT_EQ(id(srv_TopoEleDeepDelete(tx.h(), tvtest::elementsOf(sel).at(0))), 0u);
    ASSERT_EQ(id(srv_TopoEleDisclose(tx.h(), sel)), 0u);
    tx.commit();
  }
  EXPECT_EQ(tvtest::shape(sfc.sequence), "< T S T >");
  // A loop of two branches is not dissolved.
  std::uint64_t loop = tvtest::addLoop(sfc.sequence, sfc.transition, 2);
  {
    tvtest::Tx tx;
    EXPECT_EQ(id(srv_TopoEleDisclose(tx.h(), loop)), RES_INVALID_VALUE);
  }
  // Mending puts plain elements between neighbours of one class and at the ends.
  std::uint64_t branch = tvtest::elementsOf(loop).at(0);
  tvtest::addStep(branch, 0);
  tvtest::addTransition(tvtest::elementsOf(loop).at(1), 0);
  std::uint64_t tseq = tvtest::elementsOf(loop).at(2);
  tvtest::addStep(tseq, 0);
  EXPECT_EQ(tvtest::shape(loop), "(S S) (T S) (S T)");
  {
    tvtest::Tx tx;
    for (std::uint64_t seq : tvtest::elementsOf(loop)) ASSERT_EQ(id(srv_SeqMend(tx.h(), seq)), 0u);
    tx.commit();
  }
  EXPECT_EQ(tvtest::shape(loop), "(S T S) (S T S) (T S T)");
}

TEST_F(SfcTree, CopiedLogicReadsTheSameVariables) {
  tvtest::SfcStep source = tvtest::makeSfcStep(plant.cpu, "S1");
  std::uint64_t operand = tvtest::makeOperand(source, SRV_OPERAND_VARIABLE, SRV_DT_REAL);
  tvtest::feedOperand(operand, tvtest::variableText(chart, "B1", "OUT").c_str(), SRV_DT_REAL);
  auto accesses = [&] {
    int n = 0;
    OutVarSfcAccess a{};
    TvObjectId chartOut = 0;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint32_t r = id(gl_VarSfcAccessesGet(mode, b1Out, &chartOut, &a, kOwn));
      if (r != RES_OK && r != RES_LAST_ITEM) break;
      ++n;
      if (r == RES_LAST_ITEM) break;
    }
    return n;
  };
  EXPECT_EQ(accesses(), 1);
  std::uint64_t target = tvtest::addStep(source.sequence, tvtest::elementsOf(source.sequence).at(1));
  tvtest::addTransition(source.sequence, target);
  ASSERT_EQ(id(sfc_TopoEleReplace2(source.step, target, kOwn)), RES_OK);
  EXPECT_EQ(accesses(), 2);
  // Deleting the copy's step takes its access along.
  std::vector<std::uint64_t> all = tvtest::elementsOf(source.sequence);
  TvObjectId anchor = 0;
  std::int16_t count = 0;
  ASSERT_EQ(id(sfc_TopoEleDelete(source.sequence, all.at(1), &anchor, &count, 2, kOwn)), RES_OK);
  EXPECT_EQ(accesses(), 1);
}

TEST_F(SfcTree, StepsSequencesAndBodiesKeepTheirNotices) {
  for (std::uint64_t object : {sfc.start, sfc.sequence, sfc.body}) {
    std::uint8_t notice[SRV_SIM_MAPPING_SIZE] = {}, previous[SRV_SIM_MAPPING_SIZE];
    {
      tvtest::Tx tx;
      notice[0] = 9;
      ASSERT_EQ(id(srv_SimMapping(tx.h(), object, 3, notice, nullptr)), 0u);
      notice[0] = 12;
      notice[4] = 1;
      std::memset(previous, 0x5A, sizeof previous);
      ASSERT_EQ(id(srv_SimMapping(tx.h(), object, 3, notice, previous)), 0u);
      EXPECT_EQ(previous[0], 9);
      tx.commit();
    }
    EXPECT_STREQ(morrin_ctl_SimMappings(object), "9 0\n12 1\n");
    {
      tvtest::Tx tx;
      ASSERT_EQ(id(srv_SimMapping(tx.h(), object, 1, nullptr, previous)), 0u);
      EXPECT_EQ(previous[0], 12);
      ASSERT_EQ(id(srv_SimMapping(tx.h(), object, 2, nullptr, nullptr)), 0u);
      EXPECT_STREQ(morrin_ctl_SimMappings(object), "");
      tx.abort();
    }
    EXPECT_STREQ(morrin_ctl_SimMappings(object), "9 0\n12 1\n");
  }
}

}  // namespace
}  // namespace tree_test
