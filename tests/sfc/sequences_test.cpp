// Reading an SFC: its sequences, the topology of a sequence one element per
// call with the caller's cursor, jumps and their targets, triggers and the
// attributes of steps and transitions.
#include <cstring>
#include <string>

#include <morrin.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/sfc/sfc_tree.h>
#include <morrin/core/varstring.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/step.h>
#include <records/y5_db.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/sfc.h"

namespace sequences_test {
namespace {

using tvtest::read;
// Keeps only the result's id, so a comparison through it ignores where the call failed. Tests that
// also check the location pass the whole result to read() instead.
std::uint32_t id(std::uint64_t r) { return gl_ErrorIdGet(r); }

// Every test starts with one plant and one SFC chart whose ids are in sfc. Tests that need another
// layout add to this chart or make further objects under plant.cpu.
class SfcRead : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    // The plant comes before the chart because the chart is made under plant.cpu.
    plant = tvtest::makePlant();
    sfc = tvtest::makeSfcChart(plant.cpu, "SFC1");
  }
  tvtest::Plant plant;
  tvtest::SfcChart sfc;
};

TEST_F(SfcRead, ANewChartHoldsOneNamedSequenceOfStartTransitionAndEnd) {
  // Started at the chart, its body or the sequence itself.
  for (std::uint64_t start : {sfc.chart, sfc.body}) {
    std::uint64_t cursor = 0, sequence = 0;
    std::int32_t kind = -1;
    OutSequence s;
    // The record is filled with 0x5A so that an empty comment or a 1 can only come from the call.
    // A zeroed record would let the empty comment pass unwritten.
    std::memset(&s, 0x5A, sizeof s);
    // RES_LAST_ITEM still delivers an item: with a single sequence the very first call returns it,
    // filled in. Only the call after it answers RES_NO_ITEM, so a caller that stops at anything
    // but RES_OK must still use this record.
    ASSERT_EQ(id(sfc_SequencesGet(MODE_FIRST, start, &kind, &s, &sequence, &cursor, TV_OWN_TRANSACTION)),
              RES_LAST_ITEM);
    EXPECT_EQ(kind, SEQ);
    EXPECT_EQ(sequence, sfc.sequence);
    EXPECT_STREQ(s.name, "SEQ1");
    EXPECT_STREQ(s.comment, "");
    EXPECT_EQ(s.number, 1);
    EXPECT_EQ(s.priority, 1);
    EXPECT_EQ(id(sfc_SequencesGet(MODE_NEXT, start, &kind, &s, &sequence, &cursor, TV_OWN_TRANSACTION)), RES_NO_ITEM);
  }

  // One row for each call of the walk. stepKind is compared for steps only, so the 0 in the
  // transition's row is a filler.
  struct Expect {
    std::uint32_t result;
    std::int32_t kind;
    std::uint64_t element;
    const char* name;
    std::int32_t stepKind;
  };
  // The start step has step kind 0 and the end step 1; an ordinary step has 2, as the jump test
  // further down expects. The unnamed transition shows its number 1 as its name.
  const Expect expected[] = {{RES_OK, STEP, sfc.start, "Start step", 0},
                             {RES_OK, TRANSITION, sfc.transition, "1", 0},
                             {RES_LAST_ITEM, STEP, sfc.end, "End step", 1}};
  std::uint64_t cursor = 0;
  std::int32_t mode = MODE_FIRST;
  for (const Expect& e : expected) {
    std::int32_t kind = -1;
    OutTopoEle el;
    std::memset(&el, 0x5A, sizeof el);
    ASSERT_EQ(id(sfc_TopographyGet(mode, sfc.sequence, &kind, &el, &cursor, TV_OWN_TRANSACTION)), e.result);
    EXPECT_EQ(kind, e.kind);
    EXPECT_EQ(el.id, e.element);
    // The delivered kind decides which member of u may be read, so it has to be checked before the
    // element's fields.
    if (kind == STEP) {
      EXPECT_STREQ(el.u.step.name, e.name);
      EXPECT_EQ(el.u.step.stepKind, e.stepKind);
      EXPECT_EQ(el.u.step.hasProgram, 0);
      EXPECT_STREQ(el.u.step.varText, "");
    } else {
      EXPECT_STREQ(el.u.transition.name, e.name);
      EXPECT_EQ(el.u.transition.number, 1);
      EXPECT_EQ(el.u.transition.hasCondition, 0);
    }
    // MODE_FIRST belongs to the first call only. Each later call passes MODE_NEXT with the same
    // cursor, which holds the position between calls.
    mode = MODE_NEXT;
  }
  // Past the end: nothing delivered, the record cleared, the kind as passed.
  std::int32_t kind = 77;
  OutTopoEle el;
  std::memset(&el, 0x5A, sizeof el);
  EXPECT_EQ(id(sfc_TopographyGet(MODE_NEXT, sfc.sequence, &kind, &el, &cursor, TV_OWN_TRANSACTION)), RES_NO_ITEM);
  EXPECT_EQ(kind, 77);
  OutTopoEle zero{};
  // Compares the whole record, so a single 0x5A byte left behind fails the test.
  EXPECT_EQ(std::memcmp(&el, &zero, sizeof el), 0);
  // From the body the walk shows the sequence as a container with its elements inside; from the
  // sequence itself only the elements appear, where "<" is the start step, "T" the transition and
  // ">" the end step.
  EXPECT_EQ(tvtest::shape(sfc.body), "SEQ[< T >]");
  EXPECT_EQ(tvtest::shape(sfc.sequence), "< T >");
}

TEST_F(SfcRead, OlderDataHasOneStepSequenceReadAsRun) {
  // The version has to change before the chart is made, because the layout under test is the one a
  // chart gets at creation. The fixture's chart already exists by then, so the test works on its
  // own chart.
  quassel_ctl_DataVersionSet("5.9.99");
  tvtest::SfcChart old = tvtest::makeSfcChart(plant.cpu, "OLD");
  std::uint64_t cursor = 0;
  std::int32_t kind = -1;
  OutTopoEle el{};
  // Here the body holds a step sequence directly. The topology walk reports that object as S_SEQ,
  // while the sequence walk below reports the same id as kind SEQ with the name RUN, number 1 and
  // priority 1.
  ASSERT_EQ(id(sfc_TopographyGet(MODE_FIRST, old.body, &kind, &el, &cursor, TV_OWN_TRANSACTION)), RES_LAST_ITEM);
  EXPECT_EQ(kind, S_SEQ);
  EXPECT_EQ(el.id, old.sequence);
  std::uint64_t sequence = 0;
  OutSequence s{};
  cursor = 0;
  ASSERT_EQ(id(sfc_SequencesGet(MODE_FIRST, old.chart, &kind, &s, &sequence, &cursor, TV_OWN_TRANSACTION)),
            RES_LAST_ITEM);
  EXPECT_EQ(kind, SEQ);
  EXPECT_EQ(sequence, old.sequence);
  EXPECT_STREQ(s.name, "RUN");
  EXPECT_EQ(s.number, 1);
  EXPECT_EQ(s.priority, 1);
  OutSequence a{};
  ASSERT_EQ(id(sfc_SequenceAttributesGet(old.sequence, &a, TV_OWN_TRANSACTION)), RES_OK);
  // Both records start zeroed, so bytes that neither call writes compare equal and the two readers
  // must agree on everything else.
  EXPECT_EQ(std::memcmp(&a, &s, sizeof a), 0);
  EXPECT_EQ(tvtest::shape(old.sequence), "< T >");
  // Its trigger readers have nothing to read.
  OutTriggerAttr g{};
  // A step sequence answers RES_OK here, whereas a named sequence without a trigger answers
  // RES_INVALID_VALUE. Its priority reads as 1 but cannot be set.
  EXPECT_EQ(id(sfc_TriggerAttributesGet(old.sequence, &g, TV_OWN_TRANSACTION)), RES_OK);
  EXPECT_EQ(id(sfc_SequencePrioritySet(old.sequence, 3, TV_OWN_TRANSACTION)), RES_NOT_SEQ);
}

TEST_F(SfcRead, WalkStartsOfTheWrongKindAreRefused) {
  std::uint64_t jix = tvtest::makeChart(plant.cpu, "JIX1");
  struct Case {
    const char* what;
    std::uint64_t start;
    std::uint32_t topography, sequences;
  };
  // Each row gives the answers of both walks for one start. The topology walk tells an element of
  // an SFC that holds no others (RES_WRONG_SFC_ELEMENT) from an object outside any SFC
  // (RES_WRONG_CONTAINER); the sequence walk gives one answer for all of them. A sequence is a
  // valid start for the topology walk only.
  const Case cases[] = {
      {"step", sfc.start, RES_WRONG_SFC_ELEMENT, RES_WRONG_CONTAINER},
      {"transition", sfc.transition, RES_WRONG_SFC_ELEMENT, RES_WRONG_CONTAINER},
      {"CPU", plant.cpu, RES_WRONG_CONTAINER, RES_WRONG_CONTAINER},
      {"Jix chart", jix, RES_WRONG_CONTAINER, RES_WRONG_CONTAINER},
      {"sequence", sfc.sequence, RES_OK, RES_WRONG_CONTAINER},
  };
  for (const Case& c : cases) {
    std::uint64_t cursor = 0, sequence = 0;
    std::int32_t kind = 0;
    OutTopoEle el{};
    OutSequence s{};
    EXPECT_EQ(id(sfc_TopographyGet(MODE_FIRST, c.start, &kind, &el, &cursor, TV_OWN_TRANSACTION)), c.topography)
        << c.what;
    cursor = 0;
    EXPECT_EQ(id(sfc_SequencesGet(MODE_FIRST, c.start, &kind, &s, &sequence, &cursor, TV_OWN_TRANSACTION)),
              c.sequences)
        << c.what;
  }
  std::uint64_t cursor = 0;
  std::int32_t kind = 0;
  OutTopoEle el{};
  // A mode that is neither first nor next is refused, and so is a null cursor, since the walk has
  // nowhere else to keep its position.
  EXPECT_EQ(id(sfc_TopographyGet(3, sfc.sequence, &kind, &el, &cursor, TV_OWN_TRANSACTION)), RES_INVALID_VALUE);
  EXPECT_EQ(id(sfc_TopographyGet(MODE_FIRST, sfc.sequence, &kind, &el, nullptr, TV_OWN_TRANSACTION)),
            RES_INVALID_VALUE);
}

// Two walks over the same sequence are interleaved: a stands on the transition while b is still on
// the start step. A position kept by the server per sequence or per client would make one walk
// disturb the other.
TEST_F(SfcRead, EachWalkKeepsItsOwnCursorWrittenBackOnlyWhenItMoved) {
  std::uint64_t a = 0, b = 0;
  std::int32_t kind = 0;
  OutTopoEle el{};
  ASSERT_EQ(id(sfc_TopographyGet(MODE_FIRST, sfc.sequence, &kind, &el, &a, TV_OWN_TRANSACTION)), RES_OK);
  ASSERT_EQ(id(sfc_TopographyGet(MODE_NEXT, sfc.sequence, &kind, &el, &a, TV_OWN_TRANSACTION)), RES_OK);
  EXPECT_EQ(el.id, sfc.transition);
  ASSERT_EQ(id(sfc_TopographyGet(MODE_FIRST, sfc.sequence, &kind, &el, &b, TV_OWN_TRANSACTION)), RES_OK);
  EXPECT_EQ(el.id, sfc.start);
  // A failed step leaves the cursor where it was: the retry continues there.
  const std::uint64_t before = a;
  // Makes the next call of the link reader fail, once: the retry below succeeds without anything
  // being reset.
  quassel_ctl_FailCall("tms_PcLinkNextWithFilter", 1, RES_NO_MEMORY);
  std::uint64_t r = sfc_TopographyGet(MODE_NEXT, sfc.sequence, &kind, &el, &a, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NO_MEMORY);
  EXPECT_EQ(read(r).location, 10);
  EXPECT_EQ(a, before);
  ASSERT_EQ(id(sfc_TopographyGet(MODE_NEXT, sfc.sequence, &kind, &el, &a, TV_OWN_TRANSACTION)), RES_LAST_ITEM);
  EXPECT_EQ(el.id, sfc.end);
  // Walk a has reached the end step by now, yet b goes on from the start step to the transition.
  ASSERT_EQ(id(sfc_TopographyGet(MODE_NEXT, sfc.sequence, &kind, &el, &b, TV_OWN_TRANSACTION)), RES_OK);
  EXPECT_EQ(el.id, sfc.transition);
}

TEST_F(SfcRead, JumpsReportTheirTargetAndBranchesOnlyTheirIds) {
  // < T S T LOOP T SIM T JUMP(->S) T JUMP(->LOOP) T JUMP(none) T >
  std::uint64_t step = tvtest::addStep(sfc.sequence, sfc.transition);
  std::uint64_t t1 = tvtest::addTransition(sfc.sequence, step);
  std::uint64_t loop = tvtest::addLoop(sfc.sequence, t1);
  std::uint64_t t2 = tvtest::addTransition(sfc.sequence, loop);
  std::uint64_t sim = tvtest::addSimultaneous(sfc.sequence, t2);
  std::uint64_t t3 = tvtest::addTransition(sfc.sequence, sim);
  std::uint64_t toStep = tvtest::addJump(sfc.sequence, t3, step);
  std::uint64_t t4 = tvtest::addTransition(sfc.sequence, toStep);
  std::uint64_t toLoop = tvtest::addJump(sfc.sequence, t4, loop);
  std::uint64_t t5 = tvtest::addTransition(sfc.sequence, toLoop);
  std::uint64_t toSim = tvtest::addJump(sfc.sequence, t5, sim);
  std::uint64_t t6 = tvtest::addTransition(sfc.sequence, toSim);
  std::uint64_t nowhere = tvtest::addJump(sfc.sequence, t6, 0);
  tvtest::addTransition(sfc.sequence, nowhere);
  EXPECT_EQ(tvtest::shape(sfc.sequence),
            "< T S T LOOP[(S) (T)] T SIM[(S) (S)] T JUMP[(S) (T)] T JUMP[(S) (T)] T JUMP[(S) (T)] T JUMP[(S) (T)] T >");

  const void* stepRecord = nullptr;
  std::uint16_t number = 0;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(id(tms_ObjectRead(tx.h(), step, &stepRecord)), 0u);
    // The number is given when the step is made, so it is read from the stored record rather than
    // written into the expectations. It serves below both as the target's number and, as text, as
    // its name.
    number = talvex::rec::step::number.get(stepRecord);
  }
  struct Case {
    std::uint64_t jump, target;
    std::int32_t kind;
    std::string name;
  };
  // Only a step as target has a name. The jump without a target still reports the kind STEP, so a
  // reader must look for a target id of 0 before using the kind.
  const Case cases[] = {{toStep, step, STEP, std::to_string(number)},
                        {toLoop, loop, LOOP, ""},
                        {toSim, sim, SIMULTANOUS_SEQ, ""},
                        {nowhere, 0, STEP, ""}};
  for (const Case& c : cases) {
    std::uint64_t cursor = 0;
    std::int32_t kind = -1;
    OutTopoEle el{};
    std::uint32_t r = RES_OK;
    // Walks until the jump is delivered or a result other than RES_OK ends the sequence. The jump
    // to the step, for example, is the ninth element, so nine calls are made. The jumps stand
    // before the end step and so arrive with RES_OK; the assertion after the loop catches one that
    // was never found.
    for (std::int32_t mode = MODE_FIRST; r == RES_OK && el.id != c.jump; mode = MODE_NEXT)
      r = id(sfc_TopographyGet(mode, sfc.sequence, &kind, &el, &cursor, TV_OWN_TRANSACTION));
    ASSERT_EQ(el.id, c.jump);
    EXPECT_EQ(kind, JUMP);
    EXPECT_EQ(el.u.jump.targetId, c.target);
    EXPECT_EQ(el.u.jump.targetKind, c.kind);
    EXPECT_EQ(el.u.jump.targetName, c.name);
    EXPECT_EQ(el.u.jump.targetNumber, c.target == step ? number : 0);
    EXPECT_EQ(el.u.jump.targetStepKind, c.target == step ? 2 : 0);
  }
  // Branch elements and their branches carry only their ids.
  std::uint64_t cursor = 0;
  std::int32_t kind = -1;
  OutTopoEle el{};
  ASSERT_EQ(id(sfc_TopographyGet(MODE_FIRST, loop, &kind, &el, &cursor, TV_OWN_TRANSACTION)), RES_OK);
  EXPECT_EQ(kind, S_SEQ);
  OutTopoEle onlyId{};
  onlyId.id = el.id;
  // Apart from the id the record must be all zero: a caller who wants the content of a branch has
  // to start another walk at that id.
  EXPECT_EQ(std::memcmp(&el, &onlyId, sizeof el), 0);
  ASSERT_EQ(id(sfc_TopographyGet(MODE_NEXT, loop, &kind, &el, &cursor, TV_OWN_TRANSACTION)), RES_LAST_ITEM);
  EXPECT_EQ(kind, T_SEQ);
}

// A step counts as having a program if it holds an action or if a supervision time is set, even
// without any action.
TEST_F(SfcRead, StepsShowTheirProgramTheirTextsAndTheirDefaultName) {
  std::uint64_t plain = tvtest::addStep(sfc.sequence, sfc.transition);
  std::uint64_t withAction = tvtest::addStep(sfc.sequence, sfc.transition);
  std::uint64_t supervised = tvtest::addStep(sfc.sequence, sfc.transition);
  {
    tvtest::Tx tx;
    std::uint64_t action = 0;
    ASSERT_EQ(id(srv_ActionCreate(tx.h(), withAction, 0, &action)), 0u);
    void* p = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(tx.h(), supervised, &p)), 0u);
    talvex::rec::step::supervisionTime.set(p, 30);
    tx.commit();
  }
  struct Case {
    std::uint64_t step;
    std::int32_t hasProgram;
  };
  for (const Case& c : {Case{plain, 0}, Case{withAction, 1}, Case{supervised, 1}}) {
    OutStepAttr a{};
    ASSERT_EQ(id(sfc_StepAttributesGet(c.step, &a, TV_OWN_TRANSACTION)), RES_OK);
    EXPECT_EQ(a.hasProgram, c.hasProgram) << c.step;
  }
  // A stored length above the field's room reads no more than the field holds.
  const std::string long513(513, 'v');
  {
    tvtest::Tx tx;
    ASSERT_EQ(id(srv_VarStringSet(tx.h(), plain, 513, long513.c_str())), 0u);
    void* p = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(tx.h(), plain, &p)), 0u);
    // Only the stored length is raised, to the largest 16-bit value; the text itself stays 513
    // characters long. A reader that copied by this length would run far past the field.
    talvex::rec::step::varTextLen.set(p, 65535);
    tx.commit();
  }
  OutStepAttr a;
  // With the record prefilled, the text can only end after 513 characters if the call writes the
  // terminator itself.
  std::memset(&a, 0x5A, sizeof a);
  ASSERT_EQ(id(sfc_StepAttributesGet(plain, &a, TV_OWN_TRANSACTION)), RES_OK);
  EXPECT_EQ(std::string(a.varText), long513);
  EXPECT_EQ(id(sfc_StepAttributesGet(sfc.transition, &a, TV_OWN_TRANSACTION)), RES_NOT_STEP);
  OutTransitionAttr x{};
  EXPECT_EQ(id(sfc_TransitionAttributesGet(sfc.start, &x, TV_OWN_TRANSACTION)), RES_NOT_TRANSITION);
  EXPECT_EQ(id(sfc_StepAttributesGet(plain, nullptr, TV_OWN_TRANSACTION)), RES_INVALID_VALUE);
}

TEST_F(SfcRead, TheTriggerOfASequenceIsReadApartFromItsTopology) {
  OutTriggerAttr g;
  std::memset(&g, 0x5A, sizeof g);
  std::uint64_t trigger = 99;
  // A missing trigger is no error for this reader: it answers RES_OK with id 0 and a cleared
  // record. The attribute reader and writer below refuse the same sequence with RES_INVALID_VALUE.
  // The 99 put into trigger beforehand proves that the 0 was written.
  ASSERT_EQ(id(sfc_TriggerGet(sfc.sequence, &g, &trigger, TV_OWN_TRANSACTION)), RES_OK);
  EXPECT_EQ(trigger, 0u);
  OutTriggerAttr zero{};
  EXPECT_EQ(std::memcmp(&g, &zero, sizeof g), 0);
  EXPECT_EQ(id(sfc_TriggerAttributesGet(sfc.sequence, &g, TV_OWN_TRANSACTION)), RES_INVALID_VALUE);
  InTransitionAttr in{};
  EXPECT_EQ(id(sfc_TriggerAttributesSet(sfc.sequence, &in, TV_OWN_TRANSACTION)), RES_INVALID_VALUE);

  std::uint64_t made = tvtest::addTrigger(sfc.sequence, "TRG");
  {
    tvtest::Tx tx;
    std::uint64_t condition = 0;
    ASSERT_EQ(id(srv_ConditionCreate(tx.h(), made, 0, &condition)), 0u);
    tx.commit();
  }
  ASSERT_EQ(id(sfc_TriggerGet(sfc.sequence, &g, &trigger, TV_OWN_TRANSACTION)), RES_OK);
  EXPECT_EQ(trigger, made);
  EXPECT_STREQ(g.name, "TRG");
  EXPECT_EQ(g.number, 0);
  EXPECT_EQ(g.hasCondition, 1);
  // The attributes can be read through the sequence or through the trigger's own id, with
  // identical records.
  for (std::uint64_t object : {sfc.sequence, made}) {
    OutTriggerAttr b{};
    ASSERT_EQ(id(sfc_TriggerAttributesGet(object, &b, TV_OWN_TRANSACTION)), RES_OK);
    EXPECT_EQ(std::memcmp(&b, &g, sizeof b), 0);
  }
  // The topology walk passes over it.
  EXPECT_EQ(tvtest::shape(sfc.sequence), "< T >");
  struct Case {
    std::uint64_t object;
    std::uint32_t get, attributes;
  };
  // The trigger reader separates parts of an SFC from objects outside it, while the attribute
  // reader gives the same refusal for all three.
  const Case cases[] = {{sfc.start, RES_WRONG_SFC_ELEMENT, RES_NOT_SEQ_TRIGGER},
                        {sfc.body, RES_WRONG_SFC_ELEMENT, RES_NOT_SEQ_TRIGGER},
                        {plant.cpu, RES_WRONG_CONTAINER, RES_NOT_SEQ_TRIGGER}};
  for (const Case& c : cases) {
    OutTriggerAttr b{};
    std::uint64_t found = 0;
    EXPECT_EQ(id(sfc_TriggerGet(c.object, &b, &found, TV_OWN_TRANSACTION)), c.get) << c.object;
    EXPECT_EQ(id(sfc_TriggerAttributesGet(c.object, &b, TV_OWN_TRANSACTION)), c.attributes) << c.object;
  }
}

TEST_F(SfcRead, ASequenceDataBlockStandsForItsSequence) {
  std::uint64_t db = 0;
  {
    tvtest::Tx tx;
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_Y5_DB, talvex::rec::y5_db::kSize, sfc.body, &db)), 0u);
    void* p = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(tx.h(), db, &p)), 0u);
    talvex::rec::y5_db::dbKind.set(p, 1);
    // The data block hangs under the body and not under the sequence, so this stored id is what
    // leads from it to the sequence. Both the attribute reader and the topology walk accept the
    // block in place of the sequence.
    talvex::rec::y5_db::seqId.set(p, sfc.sequence);
    tx.commit();
  }
  OutSequence s{};
  ASSERT_EQ(id(sfc_SequenceAttributesGet(db, &s, TV_OWN_TRANSACTION)), RES_OK);
  EXPECT_STREQ(s.name, "SEQ1");
  EXPECT_EQ(tvtest::shape(db), "< T >");
  EXPECT_EQ(id(sfc_SequenceAttributesGet(sfc.start, &s, TV_OWN_TRANSACTION)), RES_INVALID_VALUE);
  // The conversion's failure is the caller's at location 200.
  morrin_ctl_FailCall("srv_SSeqId2SeqId", 1, RES_NO_MEMORY);
  std::uint64_t r = sfc_SequenceAttributesGet(db, &s, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NO_MEMORY);
  EXPECT_EQ(read(r).location, 200);
}

TEST_F(SfcRead, AnSfcTypeIsReadDirectlyAndItsInstancesThroughIt) {
  // A block type holding an SFC tree, and a block of it.
  std::uint64_t type = object(OK_BLOCK_TYPE, talvex::rec::block_type::kSize, plant.cpu);
  std::uint64_t instance = object(OK_BLOCK, talvex::rec::block::kSize, plant.cpu);
  std::uint64_t sequence = 0;
  {
    tvtest::Tx tx;
    ASSERT_EQ(id(srv_SfcBodyCreate(tx.h(), type, 0, &sequence)), 0u);
    void* p = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(tx.h(), instance, &p)), 0u);
    // The instance gets no SFC body of its own, only this reference to its type. Both starts below
    // must therefore deliver the same sequence id, the one made in the type.
    talvex::rec::block::blockTypeId.set(p, type);
    tx.commit();
  }
  for (std::uint64_t start : {type, instance}) {
    std::uint64_t cursor = 0, found = 0;
    std::int32_t kind = -1;
    OutSequence s{};
    ASSERT_EQ(id(sfc_SequencesGet(MODE_FIRST, start, &kind, &s, &found, &cursor, TV_OWN_TRANSACTION)),
              RES_LAST_ITEM);
    EXPECT_EQ(found, sequence);
    EXPECT_EQ(tvtest::shape(start), "SEQ[< T >]");
  }
}

TEST_F(SfcRead, AStrayKindAmongTheElementsIsAnInconsistency) {
  // A condition where topology elements stand, and a step where sequences stand.
  std::uint64_t stray = object(OK_CONDITION, 16, sfc.sequence);
  std::uint64_t step = object(OK_STEP, talvex::rec::step::kSize, sfc.body);
  {
    tvtest::Tx tx;
    // With the owner itself as position the condition becomes the first element, so the first call
    // of the topology walk already meets it. The step in the next line is linked with position 0
    // and lands behind the existing sequence.
    ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), LK_ELEMENT, stray, sfc.sequence, sfc.sequence, 0)), 0u);
    ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), LK_ELEMENT, step, 0, sfc.body, 0)), 0u);
    tx.commit();
  }
  std::uint64_t cursor = 0, sequence = 0;
  std::int32_t kind = 0;
  OutTopoEle el{};
  EXPECT_EQ(id(sfc_TopographyGet(MODE_FIRST, sfc.sequence, &kind, &el, &cursor, TV_OWN_TRANSACTION)),
            RES_DB_INCONSISTENT);
  // The failed first call has not moved the cursor, so it can be used for the next walk as it is.
  EXPECT_EQ(cursor, 0u);
  OutSequence s{};
  // The stray step is not noticed yet: the sequence is delivered normally, with RES_OK because
  // something follows it. The inconsistency shows only when the walk reaches the step.
  ASSERT_EQ(id(sfc_SequencesGet(MODE_FIRST, sfc.body, &kind, &s, &sequence, &cursor, TV_OWN_TRANSACTION)), RES_OK);
  EXPECT_EQ(id(sfc_SequencesGet(MODE_NEXT, sfc.body, &kind, &s, &sequence, &cursor, TV_OWN_TRANSACTION)),
            RES_DB_INCONSISTENT);
}

}  // namespace
}  // namespace sequences_test
