// The sequences of SFC charts, types and instances as the generator reads
// them, with triggers and the trigger parameter's place; steps with their
// default names; transitions in loops and jumps; and the neighbours of steps
// and transitions with their end codes.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <talvex/gen.h>
#include <talvex/gl.h>
#include <talvex/sfc.h>

#include <harlune.h>
#include <morrin/sfc/sfc_gen.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/generation/y5_elements.h>
#include <records/action.h>
#include <records/seq_trigger.h>
#include <records/step.h>
#include <records/transition.h>
#include <records/y5_db.h>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/fixture.h"
#include "support/sfc.h"
#include "support/sfc_gen.h"
#include "support/y5.h"

namespace sfc_sequences_test {
namespace {

using tvtest::read;

// The four outputs of srv_Y5ParaOffsetGet in one value, so that tests compare the generator's
// trigger fields with the server's own answer instead of with fixed numbers.
struct Place {
  std::int32_t dataType = 0;
  std::uint16_t size = 0, offset = 0;
  std::uint8_t bit = 0;
};

// Each test gets a fresh plant and builds its own charts or types in it. The helpers return ids,
// raw record bytes or places, so that a test can check a walk's output against a second source.
class SfcSequences : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
  }
  // The resets run after every test, also after one that armed a failure with morrin_ctl_FailCall,
  // and before the base fixture is taken down.
  void TearDown() override {
    quassel_ctl_Reset();
    morrin_ctl_Reset();
    Fixture::TearDown();
  }
  // Runs change on the raw record of id in a transaction of its own and commits. ASSERT_EQ needs a
  // void function and returns only from this one: when the write is refused, change is not called,
  // nothing is committed, and the calling test goes on with the failure recorded.
  template <typename F>
  void edit(std::uint64_t id, F change) {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), id, &w)).id, 0u);
    change(w);
    tx.commit();
  }
  // Uses EXPECT_EQ because a function that returns a value cannot hold an ASSERT. The place starts
  // out zeroed, so a refused call is recorded as a failure and the comparison goes on with defined
  // values.
  Place placeOf(std::uint64_t para) {
    Place p;
    tvtest::Tx tx(TM_READ);
    EXPECT_EQ(read(srv_Y5ParaOffsetGet(tx.h(), para, &p.dataType, &p.size, &p.offset, &p.bit)).id, 0u);
    return p;
  }
  // Reads the byte at offset 275 straight from the record, so the expected number does not come
  // from the generator under test. A record too short for that offset gives 0 instead of a read
  // past its end.
  std::uint8_t seqNumber(std::uint64_t sequence) {
    std::vector<std::uint8_t> r = tvtest::recordBytes(sequence);
    return r.size() > 275 ? r[275] : 0;
  }
  // Sequences with their triggers, data blocks and trigger parameters under
  // owner; the parameters' leaves.
  std::vector<std::uint64_t> prepared(std::uint64_t owner, std::initializer_list<std::uint64_t> sequences) {
    std::vector<tvtest::SequenceTrigger> triggers;
    // n counts from 1 within one call and gives both the trigger's name and the last field of its
    // entry: the first sequence gets TRIG1 and 2, the second TRIG2 and 4. The leaves come back in
    // the order of the sequences, which the tests rely on when they index them.
    std::uint16_t n = 0;
    for (std::uint64_t sequence : sequences) {
      tvtest::addTrigger(sequence, ("TRIG" + std::to_string(++n)).c_str());
      std::uint64_t db = tvtest::makeY5Db(y5.program, ++nextDb, 1, sequence);
      triggers.push_back({seqNumber(sequence), db, static_cast<std::uint16_t>(2 * n)});
    }
    return tvtest::makeTriggerParameters(y5.plant.cpu, owner, triggers);
  }
  tvtest::Y5Plant y5;
  // Counted up before use, so the first data block made by prepared is 61. It is not reset between
  // calls within a test, so a second call goes on with the next number and the blocks stay
  // distinct.
  std::uint16_t nextDb = 60;
};

TEST_F(SfcSequences, SequencesOfAChartWithTriggersAndTriggerParameters) {
  tvtest::SfcChart s = tvtest::makeSfcChart(y5.plant.cpu, "S1");
  std::uint64_t second = tvtest::addSequence(s.body);
  std::vector<std::uint64_t> leaves = prepared(s.body, {s.sequence, second});
  tvtest::makeY5Db(y5.program, 30, 0, s.body);  // the body is mapped
  // The body's own block is 30 and the one given to setBodyMapping is 35. The numbers differ so
  // that the check of number98 below shows which of the two is delivered.
  tvtest::setBodyMapping(s.body, tvtest::makeY5Db(y5.program, 35, 0), 0, 0);
  // A new sequence lists three elements: start step, transition, end step. So steps[0] and
  // steps[2] are the ids expected further down for the second sequence's start and end.
  std::vector<std::uint64_t> steps = tvtest::elementsOf(second);
  ASSERT_EQ(steps.size(), 3u);

  OutY5Sequence out;
  // The fill makes any field the call leaves unwritten visible. Without it the checks for zero in
  // the reserved fields would prove nothing.
  std::memset(&out, 0x66, sizeof out);
  // No cursor is passed, so the place of the walk is kept between the calls, even though each one
  // runs in its own transaction. MODE_FIRST starts the walk and MODE_NEXT goes on from there.
  tvtest::Word w = read(gen_Y5SequencesGet(MODE_FIRST, s.chart, &out, TV_OWN_TRANSACTION));
  ASSERT_EQ(w.id, RES_OK);
  EXPECT_EQ(out.sequenceId, s.sequence);
  EXPECT_EQ(out.index, 1);
  EXPECT_EQ(out.number, seqNumber(s.sequence));
  EXPECT_EQ(out.stepCount, 2);
  EXPECT_EQ(out.transitionCount, 1);
  EXPECT_EQ(out.startStepId, s.start);
  EXPECT_EQ(out.endStepId, s.end);
  EXPECT_EQ(out.endStepIndex, 1);
  EXPECT_STREQ(out.triggerName, "TRIG1");
  EXPECT_EQ(out.number98, 35);
  Place p = placeOf(leaves[0]);
  // The two triggers must lie at different offsets. If they were equal, the offset checks for the
  // first and second sequence would also pass with the parameters swapped.
  EXPECT_NE(p.offset, placeOf(leaves[1]).offset);
  EXPECT_EQ(out.triggerDataType, p.dataType);
  EXPECT_EQ(out.triggerSize, p.size);
  EXPECT_EQ(out.triggerOffset, p.offset);
  EXPECT_EQ(out.triggerBit, p.bit);
  // The fields are joined with OR, so the result is zero only if every one of them is.
  EXPECT_EQ(out.reserved96[0] | out.reserved96[1] | out.reserved32 | out.zero38, 0);

  // The last item comes with its data and its own code, RES_LAST_SEQUENCE. Only the call after it
  // reports RES_NO_SEQUENCE, so a caller must use the output on both RES_OK and RES_LAST_SEQUENCE.
  w = read(gen_Y5SequencesGet(MODE_NEXT, s.chart, &out, TV_OWN_TRANSACTION));
  ASSERT_EQ(w.id, RES_LAST_SEQUENCE);
  EXPECT_EQ(out.sequenceId, second);
  EXPECT_EQ(out.index, 2);
  EXPECT_STREQ(out.triggerName, "TRIG2");
  EXPECT_NE(out.triggerId, 0u);
  EXPECT_EQ(out.startStepId, steps[0]);
  EXPECT_EQ(out.endStepId, steps[2]);
  EXPECT_EQ(out.triggerOffset, placeOf(leaves[1]).offset);
  w = read(gen_Y5SequencesGet(MODE_NEXT, s.chart, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NO_SEQUENCE);
  EXPECT_EQ(w.location, 25);

  // MODE_FIRST numbers from 1 again.
  ASSERT_EQ(read(gen_Y5SequencesGet(MODE_FIRST, s.chart, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(out.index, 1);

  // Triggers, one per sequence.
  OutY5SequenceTrigger trig{};
  ASSERT_EQ(read(gen_Y5SequenceTriggersGet(MODE_FIRST, s.chart, &trig, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(trig.sequenceId, s.sequence);
  EXPECT_STREQ(trig.name, "TRIG1");
  ASSERT_EQ(read(gen_Y5SequenceTriggersGet(MODE_NEXT, s.chart, &trig, TV_OWN_TRANSACTION)).id, RES_LAST_SEQUENCE);
  EXPECT_EQ(trig.sequenceId, second);
  EXPECT_NE(trig.triggerId, 0u);
  EXPECT_EQ(read(gen_Y5SequenceTriggersGet(MODE_NEXT, s.chart, &trig, TV_OWN_TRANSACTION)).id, RES_NO_SEQUENCE);
}

TEST_F(SfcSequences, SequenceRefusals) {
  tvtest::SfcChart s = tvtest::makeSfcChart(y5.plant.cpu, "S1");
  // A block under the body takes the sequence reader past the refusal of an unmapped body, which
  // would come at location 18. The refusals below are then caused by the triggers and their
  // parameter.
  tvtest::makeY5Db(y5.program, 30, 0, s.body);
  OutY5Sequence out{};
  OutY5SequenceTrigger trig{};
  // Both helpers start again with MODE_FIRST, so each refusal is judged on the state of the
  // database at that moment and not on what an earlier walk had reached.
  auto first = [&] { return read(gen_Y5SequencesGet(MODE_FIRST, s.chart, &out, TV_OWN_TRANSACTION)); };
  auto firstTrigger = [&] { return read(gen_Y5SequenceTriggersGet(MODE_FIRST, s.chart, &trig, TV_OWN_TRANSACTION)); };

  // No trigger (as the SFC editor makes a sequence): delivered with its
  // trigger fields zero, while the trigger reader refuses it; then two triggers.
  std::memset(&out, 0x5A, sizeof out);
  tvtest::Word w = first();
  EXPECT_EQ(w.id, RES_LAST_SEQUENCE) << std::hex << w.id << " at " << std::dec << w.location;
  EXPECT_EQ(out.sequenceId, s.sequence);
  EXPECT_EQ(out.triggerId, 0u);
  // Compares the whole width of the field. A string comparison would stop at the first zero and
  // miss bytes of the 0x5A fill left behind it.
  EXPECT_EQ(std::string(out.triggerName, sizeof out.triggerName), std::string(sizeof out.triggerName, '\0'));
  EXPECT_EQ(out.triggerDataType, 0);
  EXPECT_EQ(out.triggerSize, 0);
  EXPECT_EQ(out.triggerOffset, 0);
  EXPECT_EQ(out.triggerBit, 0);
  w = firstTrigger();
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 6);
  std::uint64_t trigger = tvtest::addTrigger(s.sequence, "T");
  {
    // The second trigger is created and linked into the sequence's element list behind the first
    // by hand. It is committed before the readers are asked, as they run in transactions of their
    // own.
    tvtest::Tx tx;
    std::uint64_t another = 0;
    ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_SEQ_TRIGGER, talvex::rec::seq_trigger::kSize, s.sequence, &another)).id, 0u);
    ASSERT_EQ(read(tms_PcLinkInsert(tx.h(), LK_ELEMENT, another, trigger, s.sequence, 0)).id, 0u);
    tx.commit();
    w = first();
    EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
    EXPECT_EQ(w.location, 12);
    w = firstTrigger();
    EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
    EXPECT_EQ(w.location, 5);
    // Back to a single trigger, so that the next call gets past the check at location 12 and
    // reaches the search for the trigger parameter.
    tvtest::Tx del;
    ASSERT_EQ(read(tms_ObjectDelete(del.h(), another)).id, 0u);
    del.commit();
  }
  // One trigger but no trigger parameter.
  w = first();
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 19);

  // Both starts are refused with the same code, so only the location tells which check stopped the
  // call: 3 for a chart of another kind, 4 for an object that is no chart at all.
  struct Case {
    const char* what;
    std::uint64_t start;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"a Jix chart", tvtest::makeChart(y5.plant.cpu, "J1"), RES_NOT_CHART, 3},
      {"a sequence", s.sequence, RES_NOT_CHART, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w = read(gen_Y5SequencesGet(MODE_FIRST, c.start, &out, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, c.code);
    EXPECT_EQ(w.location, c.location);
  }
}

TEST_F(SfcSequences, UnmappedBodyIsRefusedWhileATypeReportsZero) {
  tvtest::SfcChart s = tvtest::makeSfcChart(y5.plant.cpu, "S1");
  // Triggers and parameters are in place and no block is made for the body, so the mapping is the
  // one thing missing and the refusal at 18 comes from it.
  prepared(s.body, {s.sequence});
  OutY5Sequence out{};
  tvtest::Word w = read(gen_Y5SequencesGet(MODE_FIRST, s.chart, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 18);

  std::uint64_t type = tvtest::makeSfcType(y5.plant.cpu, "TA");
  std::uint64_t sequence = tvtest::addSequence(type);
  // The type goes through the same preparation, also without a mapping. Its sequence is delivered
  // all the same, with number98 written as 0 over the 0x44 fill and the trigger's place filled in.
  std::uint64_t leaf = prepared(type, {sequence}).front();
  std::memset(&out, 0x44, sizeof out);
  ASSERT_EQ(read(gen_Y5SequencesGet(MODE_FIRST, type, &out, TV_OWN_TRANSACTION)).id, RES_LAST_SEQUENCE);
  EXPECT_EQ(out.sequenceId, sequence);
  EXPECT_EQ(out.number98, 0);
  EXPECT_STREQ(out.triggerName, "TRIG1");
  EXPECT_EQ(out.triggerOffset, placeOf(leaf).offset);
}

TEST_F(SfcSequences, StepsWithDefaultNamesValuesAndNeighbourCounts) {
  tvtest::SfcChart s = tvtest::makeSfcChart(y5.plant.cpu, "S1");
  // The transition goes in first and the step is then put in front of it: start, T, t2, end
  // becomes start, T, middle, t2, end. Steps and transitions alternate again, which gives the
  // middle step one neighbour on each side.
  std::uint64_t t2 = tvtest::addTransition(s.sequence, s.transition);
  std::uint64_t middle = tvtest::addStep(s.sequence, s.transition);
  (void)t2;
  // Four different values, so that a mix-up of fields shows: 12 must come back as the number and
  // as the default name, 1000 in value210, 2000 in value422 and 3 in byte426.
  edit(middle, [](void* w) {
    talvex::rec::step::number.set(w, 12);
    talvex::rec::step::minTime.set(w, 1000);
    talvex::rec::step::supervisionTime.set(w, 2000);
    talvex::rec::step::confirmation.set(w, 3);
  });
  {
    tvtest::Tx tx;
    std::uint64_t action = 0;
    ASSERT_EQ(read(srv_ActionCreate(tx.h(), middle, 0, &action)).id, 0u);
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), action, &w)).id, 0u);
    // Byte 119 of the action's record is what the step reader must deliver as firstActionByte. The
    // start step has no action and must report 0 there.
    static_cast<std::uint8_t*>(w)[119] = 2;
    tx.commit();
  }
  char startText[64] = {}, endText[64] = {};
  // The expected default names are read from the message texts, so the test does not depend on the
  // language of the texts. The buffers are zeroed and longer than the 16 asked for, so a text of
  // full length is still terminated.
  ASSERT_GE(GetMessageTextOP(HARLUNE_MSG_START_STEP, startText, 16), 0);
  ASSERT_GE(GetMessageTextOP(HARLUNE_MSG_END_STEP, endText, 16), 0);

  std::vector<OutY5Step> got;
  std::vector<std::uint32_t> codes;
  // The limit of 10 keeps a walk that never ends from hanging the test. The code is stored before
  // the loop is left, so codes also holds the closing one: three steps give RES_OK, RES_OK,
  // RES_LAST_STEP, RES_NO_STEP.
  for (std::int32_t mode = MODE_FIRST; got.size() < 10; mode = MODE_NEXT) {
    OutY5Step step;
    std::memset(&step, 0x5A, sizeof step);
    tvtest::Word w = read(gen_Y5StepsGet(mode, s.sequence, &step, TV_OWN_TRANSACTION));
    codes.push_back(w.id);
    if (w.id != RES_OK && w.id != RES_LAST_STEP) break;
    got.push_back(step);
  }
  // Must be an ASSERT: it also proves that got holds three entries, which the accesses by index
  // below need.
  ASSERT_EQ(codes, (std::vector<std::uint32_t>{RES_OK, RES_OK, RES_LAST_STEP, RES_NO_STEP}));
  // The steps as the sequence lists them: start, end, then the new step.
  EXPECT_EQ(got[0].stepId, s.start);
  EXPECT_STREQ(got[0].name, startText);
  EXPECT_EQ(got[0].position, 0);
  EXPECT_EQ(got[0].predCount, 0);
  EXPECT_EQ(got[0].succCount, 1);
  EXPECT_EQ(got[1].stepId, s.end);
  EXPECT_STREQ(got[1].name, endText);
  EXPECT_EQ(got[1].position, 1);
  EXPECT_EQ(got[1].predCount, 1);
  EXPECT_EQ(got[1].succCount, 0);
  EXPECT_EQ(got[2].stepId, middle);
  EXPECT_STREQ(got[2].name, "12");
  EXPECT_EQ(got[2].number, 12);
  EXPECT_EQ(got[2].position, 2);
  EXPECT_EQ(got[2].value210, 1000u);
  EXPECT_EQ(got[2].value422, 2000u);
  EXPECT_EQ(got[2].byte426, 3u);
  EXPECT_EQ(got[2].firstActionByte, 2u);
  EXPECT_EQ(got[2].predCount, 1);
  EXPECT_EQ(got[2].succCount, 1);
  EXPECT_EQ(got[0].firstActionByte, 0u);

  // A named step keeps its name; an unnamed one of an unknown kind is refused.
  edit(s.start, [](void* w) { talvex::rec::step::name.set(w, "Begin"); });
  // The middle step has no name of its own, so its default name depends on its kind. Kind 3 has
  // none, and the number 12 does not help.
  edit(middle, [](void* w) { talvex::rec::step::stepKind.set(w, 3); });
  OutY5Step step{};
  ASSERT_EQ(read(gen_Y5StepsGet(MODE_FIRST, s.sequence, &step, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_STREQ(step.name, "Begin");
  ASSERT_EQ(read(gen_Y5StepsGet(MODE_NEXT, s.sequence, &step, TV_OWN_TRANSACTION)).id, RES_OK);
  // The middle step is the third in the list, so the two calls before this one still succeed. The
  // refusal belongs to the single step and not to the sequence.
  tvtest::Word w = read(gen_Y5StepsGet(MODE_NEXT, s.sequence, &step, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 6);
  w = read(gen_Y5StepsGet(MODE_FIRST, s.body, &step, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_SEQ);
  EXPECT_EQ(w.location, 2);
}

TEST_F(SfcSequences, TransitionsNamedByNumberAndMarkedInLoopsAndJumps) {
  tvtest::SfcChart s = tvtest::makeSfcChart(y5.plant.cpu, "S1");
  std::uint64_t step = tvtest::addStep(s.sequence, s.transition);
  tvtest::addLoop(s.sequence, step);
  std::vector<std::uint64_t> top = tvtest::elementsOf(s.sequence);
  ASSERT_GE(top.size(), 4u);
  // The new transition goes behind the last element but one, that is, in front of the end step.
  // With five elements it is put behind top[3].
  tvtest::addTransition(s.sequence, top[top.size() - 2]);
  // The insert pushes the end step back by one, so the new transition now has the index the end
  // step had. With five elements before, it is number 4 of six. The list must be read again, as
  // top is from before the insert.
  std::uint64_t afterLoop = tvtest::elementsOf(s.sequence)[top.size() - 1];
  tvtest::addJump(s.sequence, afterLoop, s.start);
  edit(s.transition, [](void* w) { talvex::rec::transition::name.set(w, "GO"); });

  std::vector<OutY5Transition> got;
  tvtest::Word w{};
  // w lives outside the loop because the code and location that end the walk are checked after it.
  for (std::int32_t mode = MODE_FIRST; got.size() < 10; mode = MODE_NEXT) {
    OutY5Transition tr;
    std::memset(&tr, 0x5A, sizeof tr);
    w = read(gen_Y5TransitionsGet(mode, s.sequence, &tr, TV_OWN_TRANSACTION));
    if (w.id != RES_OK && w.id != RES_LAST_TRANSITION) break;
    got.push_back(tr);
  }
  EXPECT_EQ(w.id, RES_NO_TRANSITION);
  EXPECT_EQ(w.location, 14);
  // Four transitions: the chart's own, the one in the loop, the one behind the loop and the one in
  // the jump.
  ASSERT_EQ(got.size(), 4u);
  int loops = 0, jumps = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    // Positions count from 0, unlike the index of a sequence, which starts at 1.
    EXPECT_EQ(got[i].position, i);
    if (got[i].transitionId == s.transition) EXPECT_STREQ(got[i].name, "GO");
    else EXPECT_EQ(std::string(got[i].name), std::to_string(got[i].number));
    // The flags are summed, so a total of 1 demands both that one transition is marked and that
    // the flag's value is 1.
    loops += got[i].inLoop;
    jumps += got[i].inJump;
    EXPECT_FALSE(got[i].inLoop && got[i].inJump);
    EXPECT_GE(got[i].predCount, 1);
  }
  EXPECT_EQ(loops, 1);
  EXPECT_EQ(jumps, 1);
}

TEST_F(SfcSequences, NeighboursThroughABranchAndTheirEndCodes) {
  tvtest::SfcChart s = tvtest::makeSfcChart(y5.plant.cpu, "S1");
  // start, T, SIM[(S) (S)], T2, end
  std::uint64_t sim = tvtest::addSimultaneous(s.sequence, s.transition);
  // Closes the branch, so that its last steps have a common successor and t2 has one predecessor
  // for each branch.
  std::uint64_t t2 = tvtest::addTransition(s.sequence, sim);
  std::vector<std::uint64_t> branchSteps;
  for (std::uint64_t branch : tvtest::elementsOf(sim)) branchSteps.push_back(tvtest::elementsOf(branch).front());
  ASSERT_EQ(branchSteps.size(), 2u);

  OutY5SfcNeighbour n;
  std::memset(&n, 0x5A, sizeof n);
  // The successors of a transition in front of a simultaneous branch are the first steps of all
  // its branches, delivered in the order of the branches.
  ASSERT_EQ(read(gen_Y5TransitionSuccsGet(MODE_FIRST, s.transition, &n, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(n.id, branchSteps[0]);
  std::vector<std::uint8_t> r = tvtest::recordBytes(branchSteps[0]);
  std::uint16_t number = 0;
  // Taken from the raw record at offset 416, so the check does not use the generator's own
  // reading. The copy avoids an access through a pointer that may not be aligned.
  std::memcpy(&number, r.data() + 416, 2);
  EXPECT_EQ(n.number, number);
  std::uint16_t index = 0;
  {
    // The expected index is the server's answer. The block ends the read transaction before the
    // walk goes on.
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_StepIndexGet(tx.h(), branchSteps[0], &index)).id, 0u);
  }
  EXPECT_EQ(n.index, index);
  EXPECT_EQ(n.reserved12[0] | n.reserved12[1] | n.reserved12[2] | n.reserved12[3], 0);
  // The end codes follow the kind of the neighbour and not the kind of the element asked about. A
  // transition's neighbours are steps, so its walks end with RES_LAST_STEP, while a step's walks
  // end with RES_LAST_TRANSITION.
  tvtest::Word w = read(gen_Y5TransitionSuccsGet(MODE_NEXT, s.transition, &n, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_LAST_STEP);
  EXPECT_EQ(n.id, branchSteps[1]);
  w = read(gen_Y5TransitionSuccsGet(MODE_NEXT, s.transition, &n, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NO_STEP);
  EXPECT_EQ(w.location, 7);

  ASSERT_EQ(read(gen_Y5TransitionPredsGet(MODE_FIRST, t2, &n, TV_OWN_TRANSACTION)).id, RES_OK);
  ASSERT_EQ(read(gen_Y5TransitionPredsGet(MODE_NEXT, t2, &n, TV_OWN_TRANSACTION)).id, RES_LAST_STEP);
  // Past its end the predecessor walk of a transition answers RES_DB_INCONSISTENT, where the
  // successor walk answers RES_NO_STEP at the same location. A loop that ends on RES_NO_STEP alone
  // would take this end for an error.
  w = read(gen_Y5TransitionPredsGet(MODE_NEXT, t2, &n, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 7);

  // Each branch step has the transition in front of the branch as its one predecessor, so the
  // first call already carries the last code.
  ASSERT_EQ(read(gen_Y5StepPredsGet(MODE_FIRST, branchSteps[1], &n, TV_OWN_TRANSACTION)).id, RES_LAST_TRANSITION);
  EXPECT_EQ(n.id, s.transition);
  w = read(gen_Y5StepPredsGet(MODE_NEXT, branchSteps[1], &n, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NO_TRANSITION);
  EXPECT_EQ(w.location, 7);
  ASSERT_EQ(read(gen_Y5StepSuccsGet(MODE_FIRST, branchSteps[1], &n, TV_OWN_TRANSACTION)).id, RES_LAST_TRANSITION);
  EXPECT_EQ(n.id, t2);
  // The start step has no predecessor; the end step no successor.
  w = read(gen_Y5StepPredsGet(MODE_FIRST, s.start, &n, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NO_TRANSITION);
  w = read(gen_Y5StepSuccsGet(MODE_FIRST, s.end, &n, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NO_TRANSITION);

  // The calls run while the array is filled, and the loop only compares what they returned. That
  // is why each case stores a result and not a start id.
  struct Case {
    const char* what;
    tvtest::Word got;
    std::uint32_t code;
  } cases[] = {
      {"step preds of a transition", read(gen_Y5StepPredsGet(MODE_FIRST, t2, &n, TV_OWN_TRANSACTION)), RES_NOT_STEP},
      {"transition succs of a step", read(gen_Y5TransitionSuccsGet(MODE_FIRST, s.start, &n, TV_OWN_TRANSACTION)),
       RES_NOT_TRANSITION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got.id, c.code);
    EXPECT_EQ(c.got.location, 2);
  }
}

// The counts the step and transition walks deliver are the lengths of the
// neighbour walks, through branches, after an edit between two walks too; and
// the step and transition walks leave a running neighbour walk where it was.
TEST_F(SfcSequences, NeighbourCountsAreTheNeighbourWalksLengths) {
  tvtest::SfcChart s = tvtest::makeSfcChart(y5.plant.cpu, "S1");
  // start, T, SIM[(S) (S) (S)], T2, end
  std::uint64_t sim = tvtest::addSimultaneous(s.sequence, s.transition, 3);
  tvtest::addTransition(s.sequence, sim);
  // Counts the items a neighbour walk delivers, whichever walk it is given. Both last codes count
  // as items, and any other code ends the loop: three successors give RES_OK, RES_OK,
  // RES_LAST_STEP and then RES_NO_STEP, so 3.
  auto length = [](auto walk, std::uint64_t id) {
    OutY5SfcNeighbour n;
    int count = 0;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      const std::uint32_t e = read(walk(mode, id, &n, TV_OWN_TRANSACTION)).id;
      if (e != RES_OK && e != RES_LAST_STEP && e != RES_LAST_TRANSITION) break;
      ++count;
    }
    return count;
  };
  // The neighbour walks run to their end inside the step and transition walks. This works only if
  // the outer walk keeps its place apart from theirs. The numbers of steps and transitions are
  // returned for comparison after the edit.
  auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    int steps = 0, transitions = 0;
    OutY5Step step;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      const std::uint32_t e = read(gen_Y5StepsGet(mode, s.sequence, &step, TV_OWN_TRANSACTION)).id;
      if (e != RES_OK && e != RES_LAST_STEP) break;
      ++steps;
      EXPECT_EQ(step.predCount, length(gen_Y5StepPredsGet, step.stepId)) << step.name;
      EXPECT_EQ(step.succCount, length(gen_Y5StepSuccsGet, step.stepId)) << step.name;
    }
    OutY5Transition transition;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      const std::uint32_t e = read(gen_Y5TransitionsGet(mode, s.sequence, &transition, TV_OWN_TRANSACTION)).id;
      if (e != RES_OK && e != RES_LAST_TRANSITION) break;
      ++transitions;
      EXPECT_EQ(transition.predCount, length(gen_Y5TransitionPredsGet, transition.transitionId)) << transition.name;
      EXPECT_EQ(transition.succCount, length(gen_Y5TransitionSuccsGet, transition.transitionId)) << transition.name;
    }
    return std::pair{steps, transitions};
  };
  const auto before = check("three branches");
  // Start step, end step and one step in each of the three branches.
  EXPECT_EQ(before.first, 5);
  // The first transition's successors: one of three branch steps given, then
  // the walks of all steps and transitions, then the rest.
  OutY5SfcNeighbour n;
  ASSERT_EQ(read(gen_Y5TransitionSuccsGet(MODE_FIRST, s.transition, &n, TV_OWN_TRANSACTION)).id, RES_OK);
  OutY5Step step;
  // Leaves at the last item as well, since RES_LAST_STEP is not RES_OK. The walk need only run
  // through, and its output is not used.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT)
    if (read(gen_Y5StepsGet(mode, s.sequence, &step, TV_OWN_TRANSACTION)).id != RES_OK) break;
  OutY5Transition transition;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT)
    if (read(gen_Y5TransitionsGet(mode, s.sequence, &transition, TV_OWN_TRANSACTION)).id != RES_OK) break;
  // Goes on with the second of three branch steps, and the call after it gives the third with the
  // last code. A place shared with the walks in between would be lost here.
  EXPECT_EQ(read(gen_Y5TransitionSuccsGet(MODE_NEXT, s.transition, &n, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(read(gen_Y5TransitionSuccsGet(MODE_NEXT, s.transition, &n, TV_OWN_TRANSACTION)).id, RES_LAST_STEP);
  // A step and transition more after the first transition: the counts follow.
  tvtest::addTransition(s.sequence, tvtest::addStep(s.sequence, s.transition));
  const auto after = check("a step and transition more");
  EXPECT_EQ(after.first, before.first + 1);
  EXPECT_EQ(after.second, before.second + 1);
}

// The steps' neighbour counts and the neighbours' places follow a step and a
// transition inserted between two steps of a walk in the caller's
// transaction, after a write of a step's record there (which the kept flow
// outlives), and go back with the abort.
TEST_F(SfcSequences, NeighboursFollowAnInsertBetweenTwoStepsInTheCallersTransactionAndItsAbort) {
  tvtest::SfcChart s = tvtest::makeSfcChart(y5.plant.cpu, "S1");  // start, T, end
  // The predecessor of the end step and its place among the transitions.
  auto endPred = [&](TvTransaction t) {
    // The output is made anew for each call, so an id or index seen here cannot be left over from
    // an earlier answer.
    OutY5SfcNeighbour n{};
    EXPECT_EQ(read(gen_Y5StepPredsGet(MODE_FIRST, s.end, &n, t)).id, RES_LAST_TRANSITION);
    return std::pair{n.id, n.index};
  };
  TvTransaction t = 0;
  ASSERT_EQ(read(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(endPred(t), std::pair(s.transition, std::uint16_t{0}));
  OutY5Step step{};
  // Starts the walk before the insert. The MODE_NEXT calls further down must go on from this start
  // step in the changed sequence, without a new MODE_FIRST.
  ASSERT_EQ(read(gen_Y5StepsGet(MODE_FIRST, s.sequence, &step, t)).id, RES_OK);
  EXPECT_EQ(step.stepId, s.start);
  EXPECT_EQ(step.succCount, 1);
  // Changes a value in the step's record and not the order of elements. The insert that follows
  // must still be seen by the next neighbour query in the same transaction.
  ASSERT_EQ(read(gl_StepMinRunTimeSet(s.start, 9, 1, t)).id, 0u);
  TvObjectId anchor = 0;
  std::int16_t count = 0;
  ASSERT_EQ(read(sfc_TopoEleInsert(s.sequence, s.transition, STEP, 0, TRANSITION, 0, &anchor, &count, 1, t)).id,
            RES_OK);
  // start, T, S, T', end in the flow: the walk goes on over the end step and
  // the new step, in the order of the sequence's list of steps.
  std::vector<OutY5Step> rest;
  for (;;) {
    // Any code but the two that deliver a step is reported and ends the loop, so that it cannot
    // run on after an error.
    const std::uint32_t e = read(gen_Y5StepsGet(MODE_NEXT, s.sequence, &step, t)).id;
    if (e != RES_OK && e != RES_LAST_STEP) {
      ADD_FAILURE() << e;
      break;
    }
    rest.push_back(step);
    if (e == RES_LAST_STEP) break;
  }
  const auto inserted = endPred(t);
  EXPECT_NE(inserted.first, s.transition);
  // The new transition stands behind the original one in the flow, so the original keeps place 0
  // and the new one has place 1.
  EXPECT_EQ(inserted.second, 1);
  ASSERT_EQ(rest.size(), 2u);
  // Counts the steps other than the end step. Since rest holds two entries, a count of 1 shows
  // that the end step came once and the new step once.
  std::size_t found = 0;
  for (const OutY5Step& r : rest) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.predCount, 1);
    if (r.stepId == s.end) {
      EXPECT_EQ(r.succCount, 0);
      continue;
    }
    ++found;
    EXPECT_EQ(r.succCount, 1);
    OutY5SfcNeighbour n{};
    EXPECT_EQ(read(gen_Y5StepSuccsGet(MODE_FIRST, r.stepId, &n, t)).id, RES_LAST_TRANSITION);
    EXPECT_EQ(n.id, inserted.first);
    EXPECT_EQ(n.index, 1);
  }
  EXPECT_EQ(found, 1u);
  ASSERT_EQ(read(gl_TransactionAbort(t)).id, 0u);
  // Asked outside the aborted transaction: the end step must again have the original transition at
  // place 0, so nothing kept from the insert may answer here.
  EXPECT_EQ(endPred(TV_OWN_TRANSACTION), std::pair(s.transition, std::uint16_t{0}));
  ASSERT_EQ(read(gen_Y5StepsGet(MODE_FIRST, s.sequence, &step, TV_OWN_TRANSACTION)).id, RES_OK);
  // The second step is the last one again, which shows that the inserted step is gone from the
  // list too.
  ASSERT_EQ(read(gen_Y5StepsGet(MODE_NEXT, s.sequence, &step, TV_OWN_TRANSACTION)).id, RES_LAST_STEP);
  EXPECT_EQ(step.stepId, s.end);
}

// The chain of a sequence (start step, then transition and step in turn) as
// the topology walk reads it in t; each element's place among its kind.
struct Chain {
  std::vector<std::uint64_t> elements;
  // Steps stand at even indexes and transitions at odd ones, so half the index is the place among
  // the same kind: 0, 1, 2, 3 give 0, 0, 1, 1. This holds only for a sequence without branches.
  std::uint16_t place(std::size_t i) const { return static_cast<std::uint16_t>(i / 2); }
};
// This walk keeps its place in a cursor held by the caller, so it can run beside a generator walk.
// An error code ends it early with a short chain, which the callers notice by comparing sizes or
// elements.
Chain chainOf(std::uint64_t sequence, TvTransaction t) {
  Chain c;
  std::uint64_t cursor = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::int32_t kind = -1;
    OutTopoEle e;
    const std::uint32_t code = read(sfc_TopographyGet(mode, sequence, &kind, &e, &cursor, t)).id;
    if (code != RES_OK && code != RES_LAST_ITEM) break;
    // Tested before the element is added, so the size is the index of the current one: even for a
    // step, odd for a transition.
    EXPECT_EQ(kind, c.elements.size() % 2 ? TRANSITION : STEP);
    c.elements.push_back(e.id);
    if (code == RES_LAST_ITEM) break;
  }
  return c;
}

// Every step and transition of a chain as the generator's walks give them in
// t, against the chain: the neighbour counts, each neighbour and its place.
void expectWalksFollow(std::uint64_t sequence, TvTransaction t, const char* when) {
  SCOPED_TRACE(when);
  const Chain c = chainOf(sequence, t);
  ASSERT_GE(c.elements.size(), 3u);
  // Gives the index of an element in the chain. An unknown id is recorded as a failure and
  // answered with 0, so the lambda still returns an index.
  auto at = [&](std::uint64_t id) {
    for (std::size_t i = 0; i < c.elements.size(); ++i)
      if (c.elements[i] == id) return i;
    ADD_FAILURE() << "not in the chain: " << id;
    return std::size_t{0};
  };
  // The one neighbour of the element at i on one side, with its end code.
  auto expectNeighbour = [&](auto walk, std::uint64_t id, std::size_t neighbour, std::uint32_t last) {
    OutY5SfcNeighbour n{};
    EXPECT_EQ(read(walk(MODE_FIRST, id, &n, t)).id, last);
    EXPECT_EQ(n.id, c.elements[neighbour]);
    EXPECT_EQ(n.index, c.place(neighbour));
  };
  std::size_t steps = 0, transitions = 0;
  OutY5Step step{};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    const std::uint32_t code = read(gen_Y5StepsGet(mode, sequence, &step, t)).id;
    if (code != RES_OK && code != RES_LAST_STEP) break;
    ++steps;
    const std::size_t i = at(step.stepId);
    SCOPED_TRACE(i);
    // Only the start step, at index 0, lacks a predecessor, and only the end step, at the last
    // index, lacks a successor. The neighbour walks are asked just where a neighbour exists.
    EXPECT_EQ(step.predCount, i > 0 ? 1 : 0);
    EXPECT_EQ(step.succCount, i + 1 < c.elements.size() ? 1 : 0);
    if (i > 0) expectNeighbour(gen_Y5StepPredsGet, step.stepId, i - 1, RES_LAST_TRANSITION);
    if (i + 1 < c.elements.size()) expectNeighbour(gen_Y5StepSuccsGet, step.stepId, i + 1, RES_LAST_TRANSITION);
  }
  OutY5Transition transition{};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    const std::uint32_t code = read(gen_Y5TransitionsGet(mode, sequence, &transition, t)).id;
    if (code != RES_OK && code != RES_LAST_TRANSITION) break;
    ++transitions;
    const std::size_t i = at(transition.transitionId);
    SCOPED_TRACE(i);
    // A chain starts and ends with a step, so every transition has a step on both sides.
    EXPECT_EQ(transition.predCount, 1);
    EXPECT_EQ(transition.succCount, 1);
    expectNeighbour(gen_Y5TransitionPredsGet, transition.transitionId, i - 1, RES_LAST_STEP);
    expectNeighbour(gen_Y5TransitionSuccsGet, transition.transitionId, i + 1, RES_LAST_STEP);
  }
  // The steps and transitions together must cover the chain. The checks in the loops look only at
  // what was delivered and would not notice an element left out.
  EXPECT_EQ(steps + transitions, c.elements.size());
}

// Two charts built in turn, so that the ids of their elements interleave:
// the places and neighbours of each follow a step and transition inserted into
// one of them between two steps of its walk in the caller's transaction, while
// the other chart is asked about between the steps, and go back with the
// abort.
TEST_F(SfcSequences, PlacesAndNeighboursOfInterleavedChartsFollowAnInsertBetweenTwoStepsAndItsAbort) {
  tvtest::SfcChart a = tvtest::makeSfcChart(y5.plant.cpu, "SA");
  tvtest::SfcChart b = tvtest::makeSfcChart(y5.plant.cpu, "SB");
  // Thirty rounds put a step and a transition behind the first transition of each chart in turn.
  // Each chain grows from 3 to 63 elements: 32 steps and 31 transitions.
  for (int i = 0; i < 30; ++i)
    for (const tvtest::SfcChart* s : {&a, &b}) {
      TvObjectId anchor = 0;
      std::int16_t count = 0;
      ASSERT_EQ(read(sfc_TopoEleInsert(s->sequence, s->transition, STEP, 0, TRANSITION, 0, &anchor, &count, 1,
                                       TV_OWN_TRANSACTION))
                    .id,
                RES_OK);
    }
  expectWalksFollow(a.sequence, TV_OWN_TRANSACTION, "a, built");
  expectWalksFollow(b.sequence, TV_OWN_TRANSACTION, "b, built");

  TvTransaction t = 0;
  ASSERT_EQ(read(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)).id, 0u);
  // Read before the insert and kept for two uses: the length must grow by two with it, and the
  // elements must be the same again after the abort.
  const Chain before = chainOf(a.sequence, t);
  OutY5Step step{};
  ASSERT_EQ(read(gen_Y5StepsGet(MODE_FIRST, a.sequence, &step, t)).id, RES_OK);
  EXPECT_EQ(step.stepId, a.start);
  // b's end step between two steps of a's walk.
  OutY5SfcNeighbour n{};
  EXPECT_EQ(read(gen_Y5StepPredsGet(MODE_FIRST, b.end, &n, t)).id, RES_LAST_TRANSITION);
  // The 31 transitions have places 0 to 30, and the end step follows the last of them.
  EXPECT_EQ(n.index, 30);
  // Asking about b must not disturb a's walk. This call takes a's second step, so two steps are
  // used up before the insert.
  ASSERT_EQ(read(gen_Y5StepsGet(MODE_NEXT, a.sequence, &step, t)).id, RES_OK);
  // A step and transition after a's first transition: the walk goes on over
  // steps whose neighbours and places moved.
  TvObjectId anchor = 0;
  std::int16_t count = 0;
  ASSERT_EQ(read(sfc_TopoEleInsert(a.sequence, a.transition, STEP, 0, TRANSITION, 0, &anchor, &count, 1, t)).id,
            RES_OK);
  const Chain after = chainOf(a.sequence, t);
  ASSERT_EQ(after.elements.size(), before.elements.size() + 2);
  std::size_t rest = 0;
  for (;;) {
    // Continues the walk begun before the insert, while each round also starts a neighbour walk in
    // the same transaction.
    const std::uint32_t code = read(gen_Y5StepsGet(MODE_NEXT, a.sequence, &step, t)).id;
    if (code != RES_OK && code != RES_LAST_STEP) break;
    ++rest;
    // Every step after the start has one predecessor: the transition before it.
    EXPECT_EQ(step.predCount, 1);
    OutY5SfcNeighbour pred{};
    ASSERT_EQ(read(gen_Y5StepPredsGet(MODE_FIRST, step.stepId, &pred, t)).id, RES_LAST_TRANSITION);
    // Starts at 1 because the element before is looked up, and the start step at index 0 has none.
    for (std::size_t i = 1; i < after.elements.size(); ++i) {
      if (after.elements[i] != step.stepId) continue;
      EXPECT_EQ(pred.id, after.elements[i - 1]);
      EXPECT_EQ(pred.index, after.place(i - 1));
    }
    if (code == RES_LAST_STEP) break;
  }
  // The chain now has 65 elements, so (65 + 1) / 2 = 33 steps, less the two given before the
  // insert: 31.
  EXPECT_EQ(rest, (after.elements.size() + 1) / 2 - 2);  // every step after the second, the new one too
  expectWalksFollow(a.sequence, t, "a, with the insert");
  // The chart beside it must keep its places inside the same transaction, although ids of its
  // elements lie between those of a.
  expectWalksFollow(b.sequence, t, "b, beside a's insert");
  ASSERT_EQ(read(gl_TransactionAbort(t)).id, 0u);
  EXPECT_EQ(chainOf(a.sequence, TV_OWN_TRANSACTION).elements, before.elements);
  expectWalksFollow(a.sequence, TV_OWN_TRANSACTION, "a, after the abort");
  expectWalksFollow(b.sequence, TV_OWN_TRANSACTION, "b, after the abort");
}

// Adds a type with two sequences and an instance of it in a chart. The triggers belong to the
// type's sequences, while the data blocks and trigger parameters belong to the instance. SetUp
// makes no sequence blocks, so each test chooses which exist and in what order.
class SequencerDbs : public SfcSequences {
 protected:
  void SetUp() override {
    SfcSequences::SetUp();
    type = tvtest::makeSfcType(y5.plant.cpu, "TA");
    first = tvtest::addSequence(type);
    second = tvtest::addSequence(type);
    tvtest::addTrigger(first, "TA1");
    tvtest::addTrigger(second, "TA2");
    chart = tvtest::makeChart(y5.plant.cpu, "J1");
    instance = tvtest::makeBlock(chart, type, "I1");
    // Block 50 belongs to the instance itself, and its number is expected in number98 for each of
    // its sequence blocks.
    instanceDb = tvtest::makeY5Db(y5.program, 50, 0, instance);
  }
  // The block is made under the instance and tied to its sequence only by the id written into its
  // record. So the order of the blocks can differ from the order of the sequences in the type.
  std::uint64_t sequenceDb(std::uint64_t sequence, std::uint16_t number) {
    std::uint64_t db = tvtest::makeY5Db(y5.program, number, 1, instance);
    edit(db, [&](void* w) { talvex::rec::y5_db::seqId.set(w, sequence); });
    return db;
  }
  std::uint64_t type = 0, first = 0, second = 0, chart = 0, instance = 0, instanceDb = 0;
};

TEST_F(SequencerDbs, EachDbWithItsSequenceAndTheInstancesTriggerParameter) {
  // The block of the second sequence is made first, and the walk must follow the blocks: it gives
  // second with index 2, then first with index 1. The parameters are made in the same order, so
  // the front leaf is that of second.
  std::uint64_t db2 = sequenceDb(second, 52);
  std::uint64_t db1 = sequenceDb(first, 51);
  std::uint64_t leaf2 = tvtest::makeTriggerParameters(y5.plant.cpu, instance,
                                                      {{seqNumber(second), db2, 4}, {seqNumber(first), db1, 6}})
                            .front();

  tvtest::Tx tx(TM_READ);
  // Counted after tx was opened, so an unchanged number after the calls means that they work in
  // the caller's transaction and leave no other open.
  const std::uint64_t open = quassel_ctl_OpenTransactions();
  OutY5Sequence out;
  std::memset(&out, 0x3C, sizeof out);
  tvtest::Word w = read(gen_Y5SequencerDbsOfSfcTypeInstanceGet(MODE_FIRST, instance, &out, tx.h()));
  ASSERT_EQ(w.id, RES_OK);
  EXPECT_EQ(quassel_ctl_OpenTransactions(), open);
  EXPECT_EQ(out.dbId, db2);
  EXPECT_EQ(out.sequenceId, second);
  EXPECT_EQ(out.index, 2);  // the server's place of the sequence in its type
  EXPECT_EQ(out.number98, 50);
  EXPECT_STREQ(out.triggerName, "TA2");
  EXPECT_EQ(out.triggerOffset, placeOf(leaf2).offset);
  w = read(gen_Y5SequencerDbsOfSfcTypeInstanceGet(MODE_NEXT, instance, &out, tx.h()));
  EXPECT_EQ(w.id, RES_LAST_SEQUENCE);
  EXPECT_EQ(w.location, 21);
  EXPECT_EQ(out.dbId, db1);
  EXPECT_EQ(out.index, 1);
  w = read(gen_Y5SequencerDbsOfSfcTypeInstanceGet(MODE_NEXT, instance, &out, tx.h()));
  EXPECT_EQ(w.id, RES_NO_SEQUENCE);
  EXPECT_EQ(w.location, 23);
  EXPECT_EQ(quassel_ctl_OpenTransactions(), open);
  tx.commit();
}

TEST_F(SequencerDbs, AFailedCallIsRepeatedByTheNextOne) {
  std::uint64_t db1 = sequenceDb(first, 51);
  tvtest::makeTriggerParameters(y5.plant.cpu, instance, {{seqNumber(first), db1, 6}});
  OutY5Sequence out{};
  // Makes the first srv_SeqIndexGet call fail, in the middle of handling the only block.
  morrin_ctl_FailCall("srv_SeqIndexGet", 1, RES_NO_MEMORY);
  tvtest::Word w = read(gen_Y5SequencerDbsOfSfcTypeInstanceGet(MODE_FIRST, instance, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NO_MEMORY);
  EXPECT_EQ(w.location, 6);
  // The walk must not move on when a call fails. There is only one block, so a walk that had
  // passed it would answer RES_NO_SEQUENCE here instead of delivering it.
  w = read(gen_Y5SequencerDbsOfSfcTypeInstanceGet(MODE_NEXT, instance, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_LAST_SEQUENCE);
  EXPECT_EQ(out.dbId, db1);
}

TEST_F(SequencerDbs, NoDbEndsAtOnceAndAnOverlongListIsRefused) {
  OutY5Sequence out{};
  tvtest::Word w = read(gen_Y5SequencerDbsOfSfcTypeInstanceGet(MODE_FIRST, instance, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NO_SEQUENCE);
  EXPECT_EQ(w.location, 23);
  // One block more than SRV_MAPPING_LIST_MAX, all for the same sequence and numbered from 100,
  // clear of the instance's block 50. The refusal must come with MODE_FIRST, before any block is
  // delivered.
  for (std::uint16_t i = 0; i < SRV_MAPPING_LIST_MAX + 1; ++i) sequenceDb(first, static_cast<std::uint16_t>(100 + i));
  w = read(gen_Y5SequencerDbsOfSfcTypeInstanceGet(MODE_FIRST, instance, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 24);
  w = read(gen_Y5SequencerDbsOfSfcTypeInstanceGet(MODE_FIRST, chart, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 2);
}

// Names that fill their field reach the generator whole, without a terminator.
TEST_F(SfcSequences, FullWidthNamesOfSequenceTriggerStepAndTransitionAreCopiedWhole) {
  tvtest::SfcChart s = tvtest::makeSfcChart(y5.plant.cpu, "S1");
  const char* seqName = "SEQUENCE_OF_22_CHARS_X";
  // The later comparison takes the whole field as a string, so it can match only if the field is
  // as wide as this name and holds no terminator.
  ASSERT_EQ(std::strlen(seqName), 22u);
  ASSERT_EQ(read(gl_ObjectRename(s.sequence, seqName, TV_OWN_TRANSACTION)).id, RES_OK);
  tvtest::addTrigger(s.sequence, "TRIGGER_16_CHARS");
  std::uint64_t db = tvtest::makeY5Db(y5.program, 61, 1, s.sequence);
  tvtest::makeTriggerParameters(y5.plant.cpu, s.body, {{seqNumber(s.sequence), db, 2}});
  tvtest::makeY5Db(y5.program, 30, 0, s.body);  // the body is mapped
  tvtest::setBodyMapping(s.body, tvtest::makeY5Db(y5.program, 35, 0), 0, 0);
  InStepAttr step{};
  // Copies just the 16 characters. A string copy would add a terminator behind them.
  std::memcpy(step.name, "STEP_OF_16_CHARS", 16);
  ASSERT_EQ(read(sfc_StepAttributesSet(s.start, &step, TV_OWN_TRANSACTION)).id, RES_OK);
  InTransitionAttr transition{};
  std::memcpy(transition.name, "TRANS_OF_16_CHAR", 16);
  ASSERT_EQ(read(sfc_TransitionAttributesSet(s.transition, &transition, TV_OWN_TRANSACTION)).id, RES_OK);

  OutY5Sequence seq;
  // The fill shows that reserved32 is cleared by the call, even when the name takes its whole
  // field.
  std::memset(&seq, 0x66, sizeof seq);
  ASSERT_EQ(read(gen_Y5SequencesGet(MODE_FIRST, s.chart, &seq, TV_OWN_TRANSACTION)).id, RES_LAST_SEQUENCE);
  EXPECT_EQ(std::string(seq.name, sizeof seq.name), seqName);
  EXPECT_EQ(seq.reserved32, 0);
  EXPECT_EQ(std::string(seq.triggerName, sizeof seq.triggerName), "TRIGGER_16_CHARS");

  OutY5Step st{};
  ASSERT_EQ(read(gen_Y5StepsGet(MODE_FIRST, s.sequence, &st, TV_OWN_TRANSACTION)).id, RES_OK);
  ASSERT_EQ(st.stepId, s.start);
  EXPECT_EQ(std::string(st.name, sizeof st.name), "STEP_OF_16_CHARS");
  EXPECT_EQ(st.reserved28[0], 0);
  OutY5Transition tr{};
  ASSERT_EQ(read(gen_Y5TransitionsGet(MODE_FIRST, s.sequence, &tr, TV_OWN_TRANSACTION)).id, RES_LAST_TRANSITION);
  EXPECT_EQ(std::string(tr.name, sizeof tr.name), "TRANS_OF_16_CHAR");
  EXPECT_EQ(tr.reserved28[0], 0);

  // A shorter name is padded with zeros over the rest of the field.
  std::memcpy(step.name, "SHORT\0\0\0\0\0\0\0\0\0\0\0", 17);
  ASSERT_EQ(read(sfc_StepAttributesSet(s.start, &step, TV_OWN_TRANSACTION)).id, RES_OK);
  // Without the fill, zeros left from the first reading could pass for padding.
  std::memset(&st, 0x55, sizeof st);
  ASSERT_EQ(read(gen_Y5StepsGet(MODE_FIRST, s.sequence, &st, TV_OWN_TRANSACTION)).id, RES_OK);
  // The expected value is 5 characters and 11 zeros, 16 in all. It is built with explicit lengths
  // because a string made from a plain literal would end at the first zero.
  EXPECT_EQ(std::string(st.name, sizeof st.name), std::string("SHORT", 5) + std::string(11, '\0'));
}

}  // namespace
}  // namespace sfc_sequences_test
