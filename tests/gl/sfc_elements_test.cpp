// Single attributes of SFC elements: line numbers, action types, step
// settings, constant values, replaced accesses, numbers and look-ups by name.
#include <cstring>
#include <string>

#include <morrin.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/params/values.h>
#include <records/action.h>
#include <records/seq.h>
#include <records/seq_trigger.h>
#include <records/step.h>
#include <records/transition.h>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/sfc.h"
#include "support/sfc_logic.h"

namespace sfc_elements_test {
namespace {

using tvtest::read;
// Passed in place of a tx.h(): the called function then runs and ends a transaction of its own.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;
namespace rec = talvex::rec;

// Writes a field of a stored record in a transaction of the test.
template <typename Write>
void edit(std::uint64_t id, Write write) {
  // The pointer is only used between the write access and the commit. If the access fails, ASSERT
  // leaves before write could be handed the null pointer.
  tvtest::Tx tx;
  void* p = nullptr;
  ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), id, &p)), 0u);
  write(p);
  tx.commit();
}
// Counterpart of edit for reading. The getter's result is returned by value, because the record
// pointer belongs to a transaction that ends with this function.
template <typename Read>
auto peek(std::uint64_t id, Read get) {
  tvtest::Tx tx(TM_READ);
  const void* p = nullptr;
  // EXPECT, since ASSERT contains a plain return and does not compile in a function that returns a
  // value.
  EXPECT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), id, &p)), 0u);
  return get(p);
}

// Compares the stamps byte by byte over 6 bytes; it tells equal from different, not earlier from
// later.
bool same(const TimeStamp& a, const TimeStamp& b) { return std::memcmp(a.bytes, b.bytes, 6) == 0; }

// Fixture with one SFC chart whose sequence is extended by step s2 and transition t2. Tests
// prepare records directly with edit, call the gl_ functions, and check the outcome with peek, a
// dump of the database or the chart's time stamp.
class SfcElements : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    plant = tvtest::makePlant(CF_Y5);
    sfc = tvtest::makeSfcChart(plant.cpu, "SFC1");
    // Each element is added behind the one before: s2 after the chart's own transition, t2 after
    // s2. Further steps then go behind t2.
    s2 = tvtest::addStep(sfc.sequence, sfc.transition);
    t2 = tvtest::addTransition(sfc.sequence, s2);
  }
  // Sets the name in the record itself, which lets two steps carry the same name.
  void nameStep(std::uint64_t step, const char* name) {
    edit(step, [&](void* p) { rec::step::name.set(p, name); });
  }
  // Setters called with kOwn move this stamp even when the value stays the same, so tests take it
  // before and after a call.
  TimeStamp stampOfChart() {
    TimeStamp s{};
    EXPECT_EQ(read(gl_TimeStampGet(sfc.chart, &s, kOwn)).id, RES_OK);
    return s;
  }
  tvtest::Plant plant;
  tvtest::SfcChart sfc;
  std::uint64_t s2 = 0, t2 = 0;
};

// ---- Look-ups by name --------------------------------------------------------

TEST_F(SfcElements, StepsAndTransitionsAreFoundByTheirExactName) {
  std::uint64_t s3 = tvtest::addStep(sfc.sequence, t2);
  nameStep(s2, "S2");
  nameStep(s3, "S2");  // a second step of that name: the first in order wins
  edit(t2, [](void* p) { rec::transition::name.set(p, "T2"); });

  // Starts at a value that is no expected id, so both a hit and the 0 of a miss must have been
  // written by the call.
  TvObjectId found = 77;
  ASSERT_EQ(read(gl_StepIdGet(sfc.sequence, "S2", &found, kOwn)).id, RES_OK);
  EXPECT_EQ(found, s2);
  ASSERT_EQ(read(gl_TransitionIdGet(sfc.sequence, "T2", &found, kOwn)).id, RES_OK);
  EXPECT_EQ(found, t2);

  // Letter case counts; the miss is code 21, committed, with id 0.
  found = 77;
  auto w = read(gl_StepIdGet(sfc.sequence, "s2", &found, kOwn));
  EXPECT_EQ(w.id, 21u);
  EXPECT_EQ(found, 0u);
  EXPECT_EQ(quassel_ctl_OpenTransactions(), 0u);
  // A step name is no transition name.
  EXPECT_EQ(read(gl_TransitionIdGet(sfc.sequence, "S2", &found, kOwn)).id, 21u);
  // In a caller's transaction the miss leaves it usable.
  {
    tvtest::Tx tx(TM_READ);
    EXPECT_EQ(read(gl_StepIdGet(sfc.sequence, "none", &found, tx.h())).id, 21u);
    EXPECT_EQ(read(gl_StepIdGet(sfc.sequence, "S2", &found, tx.h())).id, RES_OK);
    EXPECT_EQ(found, s2);
  }
  // Only a sequence holds steps.
  found = 77;
  EXPECT_EQ(read(gl_StepIdGet(sfc.body, "S2", &found, kOwn)).id, RES_WRONG_KIND);
  EXPECT_EQ(found, 0u);
  // The same rule for transitions: a step is no place to look in.
  EXPECT_EQ(read(gl_TransitionIdGet(s2, "T2", &found, kOwn)).id, RES_WRONG_KIND);
}

TEST_F(SfcElements, SequencesAreFoundFromTheChartOrItsBodyButNotFromAJixChart) {
  edit(sfc.sequence, [](void* p) { rec::seq::name.set(p, "MAIN"); });
  // The chart and its body both lead to the same sequence, so either id may be passed.
  for (std::uint64_t from : {sfc.chart, sfc.body}) {
    TvObjectId found = 0;
    ASSERT_EQ(read(gl_SfcSequenceIdGet(from, "MAIN", &found, kOwn)).id, RES_OK) << from;
    EXPECT_EQ(found, sfc.sequence);
    // MAIN2 begins with the existing name, so a comparison of only the first characters would
    // wrongly find it.
    EXPECT_EQ(read(gl_SfcSequenceIdGet(from, "MAIN2", &found, kOwn)).id, 21u);
  }
  std::uint64_t jix = tvtest::makeChart(plant.cpu, "J1");
  TvObjectId found = 5;
  // A chart that is not an SFC is a wrong kind, not a miss with code 21, and the id is still set
  // to 0.
  EXPECT_EQ(read(gl_SfcSequenceIdGet(jix, "MAIN", &found, kOwn)).id, RES_WRONG_KIND);
  EXPECT_EQ(found, 0u);
  EXPECT_EQ(read(gl_SfcSequenceIdGet(sfc.sequence, "MAIN", &found, kOwn)).id, RES_WRONG_KIND);
}

TEST_F(SfcElements, ANameReadFailureReachesTheCaller) {
  nameStep(s2, "S2");
  // The look-up has to read names to compare them. A failure there must end it with the server's
  // code instead of being taken for a name that does not match.
  morrin_ctl_FailCall("srv_ObjectNameGet", 1, RES_NO_MEMORY);
  TvObjectId found = 9;
  auto w = read(gl_StepIdGet(sfc.sequence, "S2", &found, kOwn));
  EXPECT_EQ(w.id, RES_NO_MEMORY);
  EXPECT_EQ(w.location, 5);
  EXPECT_EQ(found, 0u);
}

// ---- Numbers -----------------------------------------------------------------

TEST_F(SfcElements, NumbersComeFromTheRecordsAndAWrongKindLeavesZero) {
  // 612 and 4711 do not fit in a byte: cut to 8 bits they would come back as 100 and 103.
  edit(s2, [](void* p) { rec::step::number.set(p, 612); });
  edit(t2, [](void* p) { rec::transition::number.set(p, 4711); });
  edit(sfc.sequence, [](void* p) { rec::seq::number.set(p, 255); });
  std::uint16_t n = 0;
  ASSERT_EQ(read(gl_StepNumberGet(s2, &n, kOwn)).id, RES_OK);
  EXPECT_EQ(n, 612);
  ASSERT_EQ(read(gl_TransitionNumberGet(t2, &n, kOwn)).id, RES_OK);
  EXPECT_EQ(n, 4711);
  ASSERT_EQ(read(gl_SfcSequenceNumberGet(sfc.sequence, &n, kOwn)).id, RES_OK);
  EXPECT_EQ(n, 255);

  struct Case {
    const char* what;
    // The three getters share one signature, so one loop can hand each of them an object of a
    // neighbouring kind.
    TvResult (*get)(TvObjectId, uint16_t*, TvTransaction);
    std::uint64_t object;
  } cases[] = {{"step number of a transition", gl_StepNumberGet, t2},
               {"transition number of a step", gl_TransitionNumberGet, s2},
               {"sequence number of a body", gl_SfcSequenceNumberGet, sfc.body}};
  for (const Case& k : cases) {
    // Starting from 99 shows that the refused call itself writes the 0.
    n = 99;
    EXPECT_EQ(read(k.get(k.object, &n, kOwn)).id, RES_WRONG_KIND) << k.what;
    EXPECT_EQ(n, 0) << k.what;
  }
}

// ---- Step settings -----------------------------------------------------------

struct Setting {
  const char* what;
  // Takes step, value, flag and transaction. Flag 0 sends a notice to the simulation mapping,
  // another flag raises the change counter instead.
  TvResult (*set)(TvObjectId, int32_t, int32_t, TvTransaction);
  std::int32_t value;
  // The exact text morrin_ctl_SimMappings shows for a step after one notice, line end included.
  const char* notice;
  // Both readers get the raw step record from peek: counter for the number of counted changes,
  // stored for the value itself.
  int (*counter)(const void*);
  std::int32_t (*stored)(const void*);
};

// The confirmation setter takes an unsigned value, so its address does not fit the set member;
// this wrapper converts the value.
TvResult confirmationSet(TvObjectId s, int32_t v, int32_t f, TvTransaction t) {
  return gl_StepOperatorConfirmationSet(s, static_cast<uint32_t>(v), f, t);
}

// One row per setting, so the tests below cover all three alike. The casts matter: a lambda only
// converts to a function pointer if its return type is exactly the one of the member.
const Setting kSettings[] = {
    {"supervision time", gl_StepSupervisionTimeSet, 40, "5 0\n",
     [](const void* p) { return int(rec::step::supervisionChanges.get(p)); },
     [](const void* p) { return rec::step::supervisionTime.get(p); }},
    {"minimum run time", gl_StepMinRunTimeSet, 12, "6 0\n",
     [](const void* p) { return int(rec::step::minTimeChanges.get(p)); },
     [](const void* p) { return rec::step::minTime.get(p); }},
    {"operator confirmation", confirmationSet, 1, "7 0\n",
     [](const void* p) { return int(rec::step::confirmChanges.get(p)); },
     [](const void* p) { return std::int32_t(rec::step::confirmation.get(p)); }},
};

TEST_F(SfcElements, AStepSettingWithFlagZeroIsToldToTheSimulationMappingAndNotCounted) {
  for (const Setting& k : kSettings) {
    // A new step for each setting, so that counter and notice text start empty and rows do not
    // mix.
    std::uint64_t step = tvtest::addStep(sfc.sequence, t2);
    ASSERT_EQ(read(k.set(step, k.value, 0, kOwn)).id, RES_OK) << k.what;
    EXPECT_EQ(peek(step, k.stored), k.value) << k.what;
    EXPECT_EQ(peek(step, k.counter), 0) << k.what;
    EXPECT_STREQ(morrin_ctl_SimMappings(step), k.notice) << k.what;

    // The same value again: the chart's stamp moves, nothing else happens.
    TimeStamp before = stampOfChart();
    ASSERT_EQ(read(k.set(step, k.value, 0, kOwn)).id, RES_OK) << k.what;
    EXPECT_FALSE(same(before, stampOfChart())) << k.what;
    // The text still holds a single line, so the repeated value sent no second notice.
    EXPECT_STREQ(morrin_ctl_SimMappings(step), k.notice) << k.what;
    EXPECT_EQ(peek(step, k.counter), 0) << k.what;
  }
}

TEST_F(SfcElements, AStepSettingWithAFlagCountsEachRealChangeWithoutANotice) {
  for (const Setting& k : kSettings) {
    std::uint64_t step = tvtest::addStep(sfc.sequence, t2);
    ASSERT_EQ(read(k.set(step, k.value, 1, kOwn)).id, RES_OK) << k.what;
    ASSERT_EQ(read(k.set(step, k.value, 1, kOwn)).id, RES_OK) << k.what;
    EXPECT_EQ(peek(step, k.counter), 1) << k.what << ": the unchanged value is not counted";
    // Flag 7 counts just as flag 1 does. For the supervision time the values 40, 40, 41 leave the
    // counter at 1, 1 and 2.
    ASSERT_EQ(read(k.set(step, k.value + 1, 7, kOwn)).id, RES_OK) << k.what;
    EXPECT_EQ(peek(step, k.counter), 2) << k.what;
    EXPECT_EQ(peek(step, k.stored), k.value + 1) << k.what;
    EXPECT_STREQ(morrin_ctl_SimMappings(step), "") << k.what;
  }
}

TEST_F(SfcElements, StepSettingsRefuseOtherKindsAndUndoOnAFailedNotice) {
  for (const Setting& k : kSettings) {
    // A transition is refused by kind before anything is written or told.
    EXPECT_EQ(read(k.set(t2, k.value, 0, kOwn)).id, RES_NOT_STEP) << k.what;
    std::string before = quassel_ctl_Dump();
    morrin_ctl_FailCall("srv_SimMapping", 1, RES_NO_MEMORY);
    // An unchanged value sends no notice, so the value must differ from the stored one for the
    // injected failure to be reached.
    auto w = read(k.set(s2, k.value + 3, 0, kOwn));
    EXPECT_EQ(w.id, RES_NO_MEMORY) << k.what;
    EXPECT_EQ(w.location, 5) << k.what;
    EXPECT_EQ(quassel_ctl_Dump(), before) << k.what << ": value and stamp are rolled back";
  }
  // The confirmation is a byte: 0x101 stores 1.
  ASSERT_EQ(read(gl_StepOperatorConfirmationSet(s2, 0x101, 1, kOwn)).id, RES_OK);
  EXPECT_EQ(peek(s2, [](const void* p) { return int(rec::step::confirmation.get(p)); }), 1);
}

// ---- Logic elements ----------------------------------------------------------

class SfcLogic : public SfcElements {
 protected:
  // Builds both places where SFC logic lives: an action of s2 with two statements, and the
  // condition of t2 with two comparisons. The operands hang on the second of each pair, so their
  // line number is 2.
  void SetUp() override {
    SfcElements::SetUp();
    type = tvtest::makeBlockType(plant.cpu, "TT", {{"IN", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}, {"OUT2", SRV_DT_INT}});
    std::uint64_t jix = tvtest::makeChart(plant.cpu, "J1");
    block = tvtest::makeBlock(jix, type, "B1");
    // The 2 is the action type that the action type test expects to read back.
    action = tvtest::addAction(s2, 2);
    st1 = tvtest::addStatement(action, 0);
    st2 = tvtest::addStatement(action, 0);
    target = tvtest::addVariable(sfc.body, st2, 0, SRV_DT_INT, tvtest::paraOf(block, "IN"));
    stepConstant = tvtest::addConstant(sfc.body, st2, SRV_DT_INT, "5");
    condition = tvtest::addCondition(t2);
    std::uint64_t expression = tvtest::addExpression(condition, 1, 0);
    c1 = tvtest::addComparison(expression, 1, 0);
    c2 = tvtest::addComparison(expression, 1, 0);
    // The only operand fed by OUT. OUT2 stays unused until the replacement test moves this operand
    // over.
    reading = tvtest::addVariable(sfc.body, c2, 0, SRV_DT_INT, tvtest::paraOf(block, "OUT"));
    transitionConstant = tvtest::addConstant(sfc.body, c2, SRV_DT_INT, "7");
  }
  // Ids on the step side: the action, its two statements, and the operands of the second one.
  std::uint64_t type = 0, block = 0, action = 0, st1 = 0, st2 = 0, target = 0, stepConstant = 0;
  // Ids on the transition side, laid out the same way under the condition of t2.
  std::uint64_t condition = 0, c1 = 0, c2 = 0, reading = 0, transitionConstant = 0;
};

TEST_F(SfcLogic, LineNumbersOfStatementsAndComparisonsAlsoThroughTheirOperands) {
  struct Case {
    std::uint64_t element;
    std::uint8_t line;
  } cases[] = {{st1, 1}, {st2, 2}, {target, 2}, {c1, 1}, {c2, 2}, {reading, 2}};
  // An operand answers with the line of the element it belongs to: target gives 2 through st2,
  // reading gives 2 through c2.
  for (const Case& k : cases) {
    std::uint8_t line = 0;
    ASSERT_EQ(read(gl_LEleLineNumberGet(k.element, &line, kOwn)).id, RES_OK) << k.element;
    EXPECT_EQ(line, k.line) << k.element;
  }
  std::uint8_t line = 0;
  // Action and step lie above the statements, where there is no single line to report.
  EXPECT_EQ(read(gl_LEleLineNumberGet(action, &line, kOwn)).id, RES_WRONG_KIND);
  EXPECT_EQ(read(gl_LEleLineNumberGet(s2, &line, kOwn)).id, RES_WRONG_KIND);
}

TEST_F(SfcLogic, TheActionTypeIsFoundFromTheActionItsStatementsAndTheirOperands) {
  // The search goes upwards, so it works from the action itself, from a statement, and from an
  // operand below the statement.
  for (std::uint64_t from : {action, st2, target}) {
    std::int32_t type = 0;
    ASSERT_EQ(read(gl_ActionTypeGet(from, &type, kOwn)).id, RES_OK) << from;
    EXPECT_EQ(type, 2) << from;
  }
  // An operand is not enough by itself: reading belongs to a transition's condition, so no action
  // lies above it.
  for (std::uint64_t wrong : {reading, c1, s2, condition}) {
    std::int32_t type = 9;
    EXPECT_EQ(read(gl_ActionTypeGet(wrong, &type, kOwn)).id, RES_WRONG_KIND) << wrong;
    EXPECT_EQ(type, 0) << wrong;
  }
}

// Counter of condition changes in the transition's record; flag 0 of gl_ConstantSet raises it,
// another flag leaves it alone.
std::uint16_t transitionChanges(std::uint64_t transition) {
  return peek(transition, [](const void* p) { return rec::transition::conditionChanges.get(p); });
}
// The same kind of counter for constants in a step, kept at the action and not at the step.
std::uint16_t actionChanges(std::uint64_t action) {
  return peek(action, [](const void* p) { return rec::action::changeCount.get(p); });
}
// Reads the stored text of a constant back from the server. The return copies the local buffer
// into a string.
std::string valueOf(std::uint64_t operand) {
  tvtest::Tx tx(TM_READ);
  char v[257] = {};
  EXPECT_EQ(rms_ErrorIdGet(srv_ValueGet(tx.h(), operand, v, 0, 0)), 0u);
  return v;
}

TEST_F(SfcLogic, AConstantOfAConditionRaisesItsTransitionsCounterAndComesBackConverted) {
  // With its blanks the text is six characters long, exactly what INT#12 needs, so the converted
  // text can be handed back in place.
  char value[257] = "  12  ";
  ASSERT_EQ(read(gl_ConstantSet(transitionConstant, value, 0, kOwn)).id, RES_OK);
  EXPECT_STREQ(value, "INT#12") << "the converted text, within the caller's text";
  // The stored value reads back without the INT# prefix that the caller's text received.
  EXPECT_EQ(valueOf(transitionConstant), "12");
  EXPECT_EQ(transitionChanges(t2), 1);

  // With a flag no counter moves; a converted text longer than the given one
  // leaves the caller's text as it was.
  char again[GL_CONSTANT_VALUE_SIZE] = "13";
  ASSERT_EQ(read(gl_ConstantSet(transitionConstant, again, 1, kOwn)).id, RES_OK);
  // INT#13 would need six characters where the given text has two.
  EXPECT_STREQ(again, "13");
  EXPECT_EQ(valueOf(transitionConstant), "13");
  // Still 1 from the first call, although the second one did change the stored value.
  EXPECT_EQ(transitionChanges(t2), 1);
}

TEST_F(SfcLogic, AConstantOfAStepRaisesTheCounterOfItsAction) {
  char value[GL_CONSTANT_VALUE_SIZE] = "9";
  ASSERT_EQ(read(gl_ConstantSet(stepConstant, value, 0, kOwn)).id, RES_OK);
  EXPECT_EQ(valueOf(stepConstant), "9");
  EXPECT_EQ(actionChanges(action), 1);
  // The constant sits in an action of s2, so the transition behind that step must not count the
  // change.
  EXPECT_EQ(transitionChanges(t2), 0);
}

TEST_F(SfcLogic, AConstantOfATriggerRaisesTheTriggersCounter) {
  // A trigger carries the same chain of condition, expression, comparison and operand as a
  // transition. The setter has to climb it and find which kind of element owns the counter.
  std::uint64_t trigger = tvtest::addTrigger(sfc.sequence, "TRG");
  std::uint64_t cond = tvtest::addCondition(trigger);
  std::uint64_t expr = tvtest::addExpression(cond, 1, 0);
  std::uint64_t cmp = tvtest::addComparison(expr, 1, 0);
  std::uint64_t constant = tvtest::addConstant(sfc.body, cmp, SRV_DT_INT, "1");
  char value[GL_CONSTANT_VALUE_SIZE] = "2";
  ASSERT_EQ(read(gl_ConstantSet(constant, value, 0, kOwn)).id, RES_OK);
  EXPECT_EQ(peek(trigger, [](const void* p) { return rec::seq_trigger::conditionChanges.get(p); }), 1);
}

// The caller's buffer is never written past its text: a caller that passes a
// short buffer keeps the bytes after it.
TEST_F(SfcLogic, TheCallersTextIsNeitherPaddedNorOverrun) {
  // Two char arrays lie next to each other without padding, so a write past text lands in guard
  // and is seen.
  struct Buffer {
    char text[4];
    char guard[8];
  } b;
  // Copies the two digits and the end of the text, three bytes; the fourth is already beyond the
  // text and must stay as it is.
  std::memcpy(b.text, "12", 3);
  b.text[3] = 'x';  // the caller's buffer ends here
  std::memset(b.guard, 'G', sizeof b.guard);
  ASSERT_EQ(read(gl_ConstantSet(transitionConstant, b.text, 0, kOwn)).id, RES_OK);
  EXPECT_STREQ(b.text, "12");
  EXPECT_EQ(b.text[3], 'x');
  for (char g : b.guard) EXPECT_EQ(g, 'G');
  // A text without an end within 257 bytes is refused.
  EXPECT_EQ(valueOf(transitionConstant), "12");
  // The string's own terminator only comes at index 300, so no end is met within the limit.
  std::string endless(300, '1');
  EXPECT_EQ(read(gl_ConstantSet(transitionConstant, endless.data(), 0, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(valueOf(transitionConstant), "12");
}

TEST_F(SfcLogic, AConstantSetIsRefusedWithoutAnyChange) {
  // One dump serves every refusal below, since none of them may change the database.
  std::string before = quassel_ctl_Dump();
  struct Case {
    const char* what;
    std::uint64_t operand;
    const char* value;
    std::uint32_t code;
  } cases[] = {
      {"a variable operand", reading, "3", RES_NOT_CONSTANT},
      {"no operand", c2, "3", RES_NOT_PRIM_EXPR},
      {"no INT text", transitionConstant, "abc", RES_INVALID_VALUE},
      {"out of range", transitionConstant, "70000", SRV_VALUE_RANGE},
  };
  for (const Case& k : cases) {
    // The setter may write into the text it gets, so each case hands over a copy, which must come
    // back unchanged.
    char value[257] = {};
    std::strcpy(value, k.value);
    EXPECT_EQ(read(gl_ConstantSet(k.operand, value, 0, kOwn)).id, k.code) << k.what;
    EXPECT_STREQ(value, k.value) << k.what;
    EXPECT_EQ(quassel_ctl_Dump(), before) << k.what;
  }
  // A failure after the value was set undoes the value too.
  morrin_ctl_FailCall("srv_LEleTopoEleGet", 1, RES_NO_MEMORY);
  // 44 is a valid INT, so setting it succeeds and the failure strikes in the later search for the
  // element whose counter is due.
  char value[257] = "44";
  auto w = read(gl_ConstantSet(transitionConstant, value, 0, kOwn));
  EXPECT_EQ(w.id, RES_NO_MEMORY);
  EXPECT_EQ(w.location, 13);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(SfcLogic, AnOperandIsMadeToAccessAnotherVariable) {
  std::uint64_t out2 = tvtest::paraOf(block, "OUT2");
  // Moves the operand from OUT to OUT2; the operand keeps its id and only its feed changes.
  ASSERT_EQ(read(gl_SfcAccessReplace(reading, out2, kOwn)).id, RES_OK);
  {
    tvtest::Tx tx(TM_READ);
    std::uint64_t connection = 0, source = 0;
    // The connection is found from its sink, the operand, and its parent is the variable that
    // feeds it.
    ASSERT_EQ(rms_ErrorIdGet(tms_InverseLinkGet(tx.h(), ILK_CONNECTION_SINK, reading, &connection)), 0u);
    ASSERT_EQ(rms_ErrorIdGet(tms_PcLinkParentGet(tx.h(), LK_CONNECTION, connection, &source)), 0u);
    EXPECT_EQ(source, out2);
    // The old parameter feeds nothing any more.
    std::uint8_t cursor[16] = {};
    std::uint64_t child = 0;
    // MODE_FIRST finding no link shows that the old connection is gone and was not merely joined
    // by a second one.
    EXPECT_EQ(rms_ErrorIdGet(tms_PcLinkNext(tx.h(), MODE_FIRST, LK_CONNECTION, tvtest::paraOf(block, "OUT"), cursor,
                                            &child)),
              TMS_LINK_NONE);
  }
  // Taken after the successful replacement, so the comparison at the end covers just the three
  // refusals.
  std::string before = quassel_ctl_Dump();
  EXPECT_EQ(read(gl_SfcAccessReplace(c2, out2, kOwn)).id, RES_NOT_PRIM_EXPR);
  // A comparison cannot feed an operand. The location separates this refusal of the new variable
  // from one of the operand.
  auto w = read(gl_SfcAccessReplace(reading, c2, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 3);
  // The operand is a valid one here, but a constant accesses no variable that could be replaced.
  EXPECT_EQ(read(gl_SfcAccessReplace(transitionConstant, out2, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

}  // namespace
}  // namespace sfc_elements_test
