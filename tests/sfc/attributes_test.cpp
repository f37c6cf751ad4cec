// Writing the attributes of steps, transitions and triggers, and the priority
// of a named sequence.
#include <cstring>
#include <string>

#include <morrin.h>
#include <morrin/sfc/sfc_tree.h>
#include <morrin/core/varstring.h>
#include <records/step.h>
#include <records/transition.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/sfc.h"

namespace attributes_test {
namespace {

using tvtest::read;
// Drops everything but the error id from a packed result, so it can be compared with the RES_ and
// SRV_ constants. Where a test also needs the location, it keeps the whole result and unpacks it
// with read.
std::uint32_t id(std::uint64_t r) { return gl_ErrorIdGet(r); }

// Fixture for the tests below. Each one starts with a sequence in which steps and transitions
// alternate: start step, first transition, `step`, second transition, end step. The tests use
// these ids directly, and one finds the second transition by its position, so a change to SetUp
// can break them.
class SfcWrite : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    plant = tvtest::makePlant();
    sfc = tvtest::makeSfcChart(plant.cpu, "SFC1");
    // The step goes in behind the existing transition and line by line the chain grows from there:
    // the next call puts a transition behind the new step, so that two steps never follow each
    // other.
    step = tvtest::addStep(sfc.sequence, sfc.transition);
    tvtest::addTransition(sfc.sequence, step);
  }
  // The step's attributes as they stand, as input for the writer.
  InStepAttr current(std::uint64_t s) {
    // Reader and writer use different structures, so the fields are copied one by one. A test can
    // then change a single field and write the rest back as it was. The name copied is the one
    // shown, which for an unnamed step is its default; writing that back stores an empty name
    // again.
    OutStepAttr a{};
    // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
    // function that returns one.
    EXPECT_EQ(id(sfc_StepAttributesGet(s, &a, TV_OWN_TRANSACTION)), RES_OK);
    InStepAttr in{};
    std::memcpy(in.name, a.name, sizeof in.name);
    std::memcpy(in.comment, a.comment, sizeof in.comment);
    in.supervisionTime = a.supervisionTime;
    in.confirmation = static_cast<std::uint8_t>(a.confirmation);
    in.elementFlag = static_cast<std::uint8_t>(a.elementFlag);
    std::memcpy(in.elementText, a.elementText, sizeof in.elementText);
    in.elementValue = a.elementValue;
    std::memcpy(in.varText, a.varText, sizeof in.varText);
    in.minTime = a.minTime;
    std::memcpy(in.stepText, a.stepText, sizeof in.stepText);
    return in;
  }
  // The name field as stored in the record.
  std::string storedName(std::uint64_t object) {
    // The attribute reader fills in a default where the stored name is empty, so only the record
    // itself shows the difference. The name is copied out while the read transaction is still
    // open; the record pointer isn't used after it.
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(id(tms_ObjectRead(tx.h(), object, &r)), 0u);
    char name[17] = {};
    // Whatever isn't a step is read with the transition layout, so pass only ids of steps or
    // transitions.
    if (tvtest::kindOf(object) == OK_STEP)
      talvex::rec::step::name.get(r, name, sizeof name);
    else
      talvex::rec::transition::name.get(r, name, sizeof name);
    return name;
  }
  tvtest::Plant plant;
  tvtest::SfcChart sfc;
  std::uint64_t step = 0;
};

TEST_F(SfcWrite, AStepTakesItsAttributesAndReadsThemBack) {
  InStepAttr in = current(step);
  std::strcpy(in.name, "FILL");
  std::strcpy(in.comment, "fills the tank");
  in.elementFlag = 1;
  std::strcpy(in.elementText, "element");
  in.elementValue = 7;
  std::strcpy(in.varText, "line one|line two");
  std::strcpy(in.stepText, "a step text");
  ASSERT_EQ(id(sfc_StepAttributesSet(step, &in, TV_OWN_TRANSACTION)), RES_OK);
  OutStepAttr a{};
  ASSERT_EQ(id(sfc_StepAttributesGet(step, &a, TV_OWN_TRANSACTION)), RES_OK);
  EXPECT_STREQ(a.name, "FILL");
  EXPECT_STREQ(a.comment, "fills the tank");
  EXPECT_EQ(a.elementFlag, 1);
  EXPECT_STREQ(a.elementText, "element");
  EXPECT_EQ(a.elementValue, 7);
  EXPECT_STREQ(a.varText, "line one|line two");
  EXPECT_STREQ(a.stepText, "a step text");
  EXPECT_EQ(a.stepKind, 2);
  // The variable text is kept in the server's form; the record holds its length.
  char stored[64] = {};
  {
    tvtest::Tx tx(TM_READ);
    // The call is offered 63 of the 64 bytes; the last one stays zero from the initialisation and
    // ends the text.
    ASSERT_EQ(id(srv_VarStringGet(tx.h(), step, sizeof stored - 1, stored)), 0u);
  }
  EXPECT_STREQ(stored, "line one\nline two");
  // The topology reader shows the step text only where the marker says so.
  std::uint64_t cursor = 0;
  std::int32_t kind = 0;
  OutTopoEle el{};
  std::uint32_t r = RES_OK;
  // The cursor carries the position from one call to the next, and only the first call uses
  // MODE_FIRST. The loop ends at the step or at the first result other than RES_OK.
  for (std::int32_t mode = MODE_FIRST; r == RES_OK && el.id != step; mode = MODE_NEXT)
    r = id(sfc_TopographyGet(mode, sfc.sequence, &kind, &el, &cursor, TV_OWN_TRANSACTION));
  // Must stop the test on failure: the checks below read the step member of the union, which means
  // something only if the element found is the step.
  ASSERT_EQ(el.id, step);
  EXPECT_EQ(el.u.step.textMarker, 1);
  EXPECT_STREQ(el.u.step.stepText, "a step text");
  EXPECT_STREQ(el.u.step.varText, "line one|line two");
  // Clearing the texts removes them.
  in.varText[0] = '\0';
  in.stepText[0] = '\0';
  ASSERT_EQ(id(sfc_StepAttributesSet(step, &in, TV_OWN_TRANSACTION)), RES_OK);
  // Reads into the same structure, which still holds the earlier texts, so the reader has to
  // overwrite them with empty ones to pass.
  ASSERT_EQ(id(sfc_StepAttributesGet(step, &a, TV_OWN_TRANSACTION)), RES_OK);
  EXPECT_STREQ(a.varText, "");
  EXPECT_STREQ(a.stepText, "");
}

TEST_F(SfcWrite, NamesAreCheckedInTheSequenceAndDefaultsStoredEmpty) {
  InStepAttr in = current(step);
  std::strcpy(in.name, "FILL");
  ASSERT_EQ(id(sfc_StepAttributesSet(step, &in, TV_OWN_TRANSACTION)), RES_OK);
  // A sibling's name is refused and nothing changes.
  InStepAttr other = current(sfc.end);
  std::strcpy(other.name, "FILL");
  // A second changed field, so that a write that stored the comment before refusing the name would
  // show in the dump.
  std::strcpy(other.comment, "changed");
  const std::string before = quassel_ctl_Dump();
  std::uint64_t r = sfc_StepAttributesSet(sfc.end, &other, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NAME_IN_USE);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  // In a caller's transaction the refusal leaves it as it was too.
  {
    tvtest::Tx tx;
    EXPECT_EQ(id(sfc_StepAttributesSet(sfc.end, &other, tx.h())), RES_NAME_IN_USE);
    // Commits despite the refusal: anything the refused call had left in the transaction would now
    // reach the store and alter the dump.
    tx.commit();
  }
  EXPECT_EQ(quassel_ctl_Dump(), before);
  // Its own present name passes.
  ASSERT_EQ(id(sfc_StepAttributesSet(step, &in, TV_OWN_TRANSACTION)), RES_OK);

  struct Case {
    std::uint64_t step;
    const char* name;
    const char* stored;
    const char* shown;
  };
  // Without a name of its own a step is shown by its number. The string must outlive the table
  // below, which keeps pointers into it.
  const std::string number = [&] {
    OutStepAttr a{};
    sfc_StepAttributesGet(step, &a, TV_OWN_TRANSACTION);
    return std::to_string(a.number);
  }();
  // A name is stored empty only if it is the default of that very element. "Start step" is
  // therefore dropped on the start step but stored on the end step, and it isn't refused there,
  // although the start step shows the same name.
  const Case cases[] = {{sfc.start, "Start step", "", "Start step"},
                        {sfc.end, "End step", "", "End step"},
                        {sfc.end, "Start step", "Start step", "Start step"},
                        {step, number.c_str(), "", number.c_str()},
                        {step, "", "", number.c_str()}};
  for (const Case& c : cases) {
    InStepAttr x = current(c.step);
    std::strcpy(x.name, c.name);
    ASSERT_EQ(id(sfc_StepAttributesSet(c.step, &x, TV_OWN_TRANSACTION)), RES_OK) << c.name;
    EXPECT_EQ(storedName(c.step), c.stored) << c.name;
    OutStepAttr a{};
    ASSERT_EQ(id(sfc_StepAttributesGet(c.step, &a, TV_OWN_TRANSACTION)), RES_OK);
    EXPECT_STREQ(a.name, c.shown) << c.name;
  }
  // The name check's refusals pass on as they stand.
  InStepAttr bad = current(step);
  std::strcpy(bad.name, "A.B");
  // The whole result is kept, since the location is checked as well as the id.
  r = sfc_StepAttributesSet(step, &bad, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, SRV_NAME_REFUSED);
  EXPECT_EQ(read(r).location, 13);
}

TEST_F(SfcWrite, ChangedSettingsAreReportedToTheSimulationMapping) {
  InStepAttr in = current(step);
  in.supervisionTime = 40;
  ASSERT_EQ(id(sfc_StepAttributesSet(step, &in, TV_OWN_TRANSACTION)), RES_OK);
  // The mapping text grows by one line for each reported change, so later checks compare the whole
  // history and not just the last write.
  EXPECT_STREQ(morrin_ctl_SimMappings(step), "5 0\n");
  // The same values again: nothing new.
  ASSERT_EQ(id(sfc_StepAttributesSet(step, &in, TV_OWN_TRANSACTION)), RES_OK);
  EXPECT_STREQ(morrin_ctl_SimMappings(step), "5 0\n");
  in.minTime = 3;
  in.confirmation = 1;
  in.supervisionTime = 41;
  ASSERT_EQ(id(sfc_StepAttributesSet(step, &in, TV_OWN_TRANSACTION)), RES_OK);
  // Three changed settings add three lines to the one already there. The supervision time,
  // reported as 5 by the first write, comes first although it is assigned last here, so the order
  // doesn't follow the assignments.
  EXPECT_STREQ(morrin_ctl_SimMappings(step), "5 0\n5 0\n6 0\n7 0\n");
  OutStepAttr a{};
  ASSERT_EQ(id(sfc_StepAttributesGet(step, &a, TV_OWN_TRANSACTION)), RES_OK);
  EXPECT_EQ(a.supervisionTime, 41);
  EXPECT_EQ(a.minTime, 3);
  EXPECT_EQ(a.confirmation, 1);
  // An aborted change takes its notice with it.
  in.supervisionTime = 99;
  {
    tvtest::Tx tx;
    ASSERT_EQ(id(sfc_StepAttributesSet(step, &in, tx.h())), RES_OK);
    tx.abort();
  }
  EXPECT_STREQ(morrin_ctl_SimMappings(step), "5 0\n5 0\n6 0\n7 0\n");
}

TEST_F(SfcWrite, TextsThatDoNotEndInTheirFieldAreRefusedUnchanged) {
  const std::string before = quassel_ctl_Dump();
  struct Case {
    const char* what;
    // Fills one text field to its last byte, leaving no room for the terminating zero. Lambdas
    // without captures convert to this plain function pointer.
    void (*spoil)(InStepAttr*);
  };
  const Case cases[] = {
      {"name", [](InStepAttr* in) { std::memset(in->name, 'n', sizeof in->name); }},
      {"comment", [](InStepAttr* in) { std::memset(in->comment, 'c', sizeof in->comment); }},
      {"element text", [](InStepAttr* in) { std::memset(in->elementText, 'e', sizeof in->elementText); }},
      {"variable text", [](InStepAttr* in) { std::memset(in->varText, 'v', sizeof in->varText); }},
      {"step text", [](InStepAttr* in) { std::memset(in->stepText, 's', sizeof in->stepText); }},
  };
  for (const Case& c : cases) {
    // Starts from valid attributes each time, so exactly one field is at fault in each case.
    InStepAttr in = current(step);
    c.spoil(&in);
    EXPECT_EQ(id(sfc_StepAttributesSet(step, &in, TV_OWN_TRANSACTION)), RES_INVALID_VALUE) << c.what;
  }
  InTransitionAttr x{};
  std::memset(x.name, 'n', sizeof x.name);
  EXPECT_EQ(id(sfc_TransitionAttributesSet(sfc.transition, &x, TV_OWN_TRANSACTION)), RES_INVALID_VALUE);
  EXPECT_EQ(id(sfc_StepAttributesSet(step, nullptr, TV_OWN_TRANSACTION)), RES_INVALID_VALUE);
  EXPECT_EQ(id(sfc_TransitionAttributesSet(sfc.transition, nullptr, TV_OWN_TRANSACTION)), RES_INVALID_VALUE);
  InStepAttr in = current(step);
  EXPECT_EQ(id(sfc_StepAttributesSet(sfc.transition, &in, TV_OWN_TRANSACTION)), RES_NOT_STEP);
  // The name in x is still unterminated, yet the answer is about the object's kind: that check
  // comes before the one on the texts.
  EXPECT_EQ(id(sfc_TransitionAttributesSet(step, &x, TV_OWN_TRANSACTION)), RES_NOT_TRANSITION);
  // One comparison covers all the refusals above; none of them may have touched the store.
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(SfcWrite, ATransitionNamedByItsNumberIsStoredEmpty) {
  InTransitionAttr in{};
  // The first transition has number 1, so this is the name it shows anyway.
  std::strcpy(in.name, "1");
  std::strcpy(in.comment, "go on");
  in.elementValue = 4;
  ASSERT_EQ(id(sfc_TransitionAttributesSet(sfc.transition, &in, TV_OWN_TRANSACTION)), RES_OK);
  EXPECT_EQ(storedName(sfc.transition), "");
  OutTransitionAttr a{};
  ASSERT_EQ(id(sfc_TransitionAttributesGet(sfc.transition, &a, TV_OWN_TRANSACTION)), RES_OK);
  EXPECT_STREQ(a.name, "1");
  EXPECT_STREQ(a.comment, "go on");
  EXPECT_EQ(a.elementValue, 4);
  // Another name is stored; a second transition may not take it.
  std::strcpy(in.name, "GO");
  ASSERT_EQ(id(sfc_TransitionAttributesSet(sfc.transition, &in, TV_OWN_TRANSACTION)), RES_OK);
  EXPECT_EQ(storedName(sfc.transition), "GO");
  // Index 3 counts start step, first transition, step, second transition.
  std::uint64_t second = tvtest::elementsOf(sfc.sequence).at(3);
  EXPECT_EQ(id(sfc_TransitionAttributesSet(second, &in, TV_OWN_TRANSACTION)), RES_NAME_IN_USE);
}

TEST_F(SfcWrite, TriggersAreNamedWithinTheirBody) {
  std::uint64_t trigger = tvtest::addTrigger(sfc.sequence, "");
  InTransitionAttr in{};
  std::strcpy(in.name, "TRG");
  std::strcpy(in.comment, "starts it");
  // Called with the id of the sequence, while the read below uses the trigger's own id: the writer
  // finds the trigger from its sequence. Further down it is given a trigger id directly.
  ASSERT_EQ(id(sfc_TriggerAttributesSet(sfc.sequence, &in, TV_OWN_TRANSACTION)), RES_OK);
  OutTriggerAttr a{};
  ASSERT_EQ(id(sfc_TriggerAttributesGet(trigger, &a, TV_OWN_TRANSACTION)), RES_OK);
  EXPECT_STREQ(a.name, "TRG");
  EXPECT_STREQ(a.comment, "starts it");
  // A trigger of a second sequence of the body may not take the name.
  std::uint64_t second = 0;
  {
    tvtest::Tx tx;
    ASSERT_EQ(id(srv_SfcBodyCreate(tx.h(), sfc.body, 0, &second)), 0u);
    tx.commit();
  }
  std::uint64_t other = tvtest::addTrigger(second, "");
  // `in` still carries "TRG", now taken in the first sequence, so the name has to be unique across
  // the sequences of a body and not just within one.
  EXPECT_EQ(id(sfc_TriggerAttributesSet(other, &in, TV_OWN_TRANSACTION)), RES_NAME_IN_USE);
  EXPECT_EQ(id(sfc_TriggerAttributesSet(sfc.start, &in, TV_OWN_TRANSACTION)), RES_NOT_SEQ_TRIGGER);
}

TEST_F(SfcWrite, APriorityOrdersTheSequencesOfTheBody) {
  std::uint64_t second = 0;
  {
    tvtest::Tx tx;
    ASSERT_EQ(id(srv_SfcBodyCreate(tx.h(), sfc.body, 0, &second)), 0u);
    tx.commit();
  }
  // The baseline: sequences stand in the order they were created until a priority moves them.
  EXPECT_EQ(tvtest::elementsOf(sfc.body), (std::vector<std::uint64_t>{sfc.sequence, second}));
  // Priority 0 is refused after the stamp; nothing is kept.
  const std::string before = quassel_ctl_Dump();
  std::uint64_t r = sfc_SequencePrioritySet(sfc.sequence, 0, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_PRIORITY_OUT_OF_RANGE);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  ASSERT_EQ(id(sfc_SequencePrioritySet(sfc.sequence, 255, TV_OWN_TRANSACTION)), RES_OK);
  OutSequence s{};
  ASSERT_EQ(id(sfc_SequenceAttributesGet(sfc.sequence, &s, TV_OWN_TRANSACTION)), RES_OK);
  EXPECT_EQ(s.priority, 255);
  // The sequence with priority 255 has moved behind the second one, so setting a priority also
  // reorders the body's elements and doesn't just store a number.
  EXPECT_EQ(tvtest::elementsOf(sfc.body), (std::vector<std::uint64_t>{second, sfc.sequence}));
  // Priority 3 instead of 0, so that the refusal comes from the object's kind and not from the
  // range.
  EXPECT_EQ(id(sfc_SequencePrioritySet(sfc.start, 3, TV_OWN_TRANSACTION)), RES_NOT_SEQ);
}

}  // namespace
}  // namespace attributes_test
