// The sequences of SFC charts, SFC types and SFC-type instances as the
// generator reads them, with their triggers and the trigger parameter's place
// in the sequence's data block; the steps and transitions of a sequence; and
// the neighbours of each step and transition in the chart's flow.
#include <talvex/gen.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <charconv>
#include <cstdio>
#include <cstring>

#include <harlune.h>
#include <morrin.h>
#include <morrin/params/para_info.h>
#include <morrin/sfc/sfc_copy.h>
#include <morrin/sfc/sfc_gen.h>
#include <morrin/sfc/sfc_tree.h>
#include <morrin/blocks/types.h>
#include <morrin/generation/y5_elements.h>
#include <quassel.h>
#include <records/seq.h>
#include <records/seq_trigger.h>
#include <records/step.h>
#include <records/transition.h>
#include <records/y5_db.h>

#include "gen_calls.h"
#include "gen_sfc_shared.h"
#include "gen_walks.h"
#include "gl_error.h"

namespace talvex::gen::sfc_sequences {
namespace {

using gen::isChild;

// Each id goes to the Call of one exported function, directly for the sequencer DBs and through
// reader for the others.
constexpr std::int32_t kSequencerDbsGet = 0x2073C;
constexpr std::int32_t kSequencesGet = 0x2078A;
constexpr std::int32_t kSequenceTriggersGet = 0x2078B;
constexpr std::int32_t kStepsGet = 0x20960;
constexpr std::int32_t kStepPredsGet = 0x2096A;
constexpr std::int32_t kStepSuccsGet = 0x20974;
constexpr std::int32_t kTransitionsGet = 0x209C4;
constexpr std::int32_t kTransitionPredsGet = 0x209CE;
constexpr std::int32_t kTransitionSuccsGet = 0x209D8;

// Where a refused argument (a null record, an unknown mode, MODE_NEXT without
// a walk) is recorded.
constexpr std::uint16_t kBadArgumentAt = 90;
// Where a sequencer-DB list longer than a mapping record holds is refused.
constexpr std::uint16_t kListTooLongAt = 24;

// Message ids of the texts that defaultStepName gives to unnamed start and end steps.
constexpr std::uint32_t kMessageStartStep = 0xff01021au;
constexpr std::uint32_t kMessageEndStep = 0xff01021bu;

// State of a link walk that lives across exported calls. A MODE_FIRST step resets it and sets
// started; without that a MODE_NEXT step is refused.
struct LinkWalk {
  bool started = false;
  alignas(8) std::uint8_t cursor[16] = {};
};
// The counter lies outside the LinkWalk because nextChild resets only the link part. The exported
// functions set the counter to zero themselves on MODE_FIRST.
struct CountedWalk {
  LinkWalk link;
  std::uint16_t counter = 0;
};
// Each thread has one walk of each sort. Steps and transitions can therefore be read while a
// sequence walk is open, but a second step walk started on the same thread replaces the first, and
// MODE_NEXT then continues the second.
alignas(8) thread_local CountedWalk g_sequences, g_steps, g_transitions;
// Kept apart from g_sequences, so reading triggers does not disturb an open walk over the
// sequences of the same chart.
alignas(8) thread_local LinkWalk g_triggers;
// The mapping read on MODE_FIRST is kept, and later calls take their DB ids from this copy. The
// caller has to pass the same instance throughout, since the trigger parameter is looked up under
// the instance of the current call.
alignas(8) thread_local struct SequencerDbs {
  bool started = false;
  SrvMappingResults mapping{};
  std::uint16_t cursor = 0;
} g_sequencerDbs;

// These are the only two modes accepted; every exported function here checks this before any walk
// state is used.
bool knownMode(std::int32_t mode) { return mode == MODE_FIRST || mode == MODE_NEXT; }

// One step of a link walk kept in a static: *none at its end, *last with the
// last child. MODE_NEXT needs a walk whose first step ran.
std::uint64_t nextChild(Call& c, std::int32_t mode, std::uint16_t link, std::uint64_t parent, TmsFilter filter,
                        LinkWalk& walk, std::uint64_t* child, bool* last, bool* none, std::uint16_t failAt) {
  *last = *none = false;
  *child = 0;
  // The old position is dropped before the server is asked, so a first step never starts from a
  // leftover cursor.
  if (mode == MODE_FIRST) walk = LinkWalk{};
  else if (!walk.started) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  // Steps and transitions pass no filter, while sequences and their triggers do. The filter has to
  // stay the same for the whole walk, as both forms use the same stored cursor.
  std::uint64_t r = filter ? tms_PcLinkNextWithFilter(c.t(), mode, link, parent, filter, walk.cursor, child)
                           : tms_PcLinkNext(c.t(), mode, link, parent, walk.cursor, child);
  // Set whatever the server answered, so after a failed or empty first step MODE_NEXT goes to the
  // server instead of being refused.
  if (mode == MODE_FIRST) walk.started = true;
  const std::uint32_t e = errorId(r);
  // Reaching the end is a success with none set, so that each caller can give its own result, such
  // as RES_NO_STEP.
  if (e == TMS_LINK_NONE || e == TMS_LINK_END_FILTERED) {
    *child = 0;
    *none = true;
    return 0;
  }
  // Anything that is neither a child nor the end is a real failure and is recorded at the caller's
  // place.
  if (!isChild(e)) return c.callee(r, failAt);
  *last = e == TMS_LINK_LAST;
  return 0;
}

// The holder of the sequences a chart or SFC type start object names: the
// chart's SFC body or the type.
struct HolderAt {
  // Place numbers for a failed replication lookup, a chart whose replication is not an SFC body,
  // and a start object of the wrong kind.
  std::uint16_t replication, notBody, notChart;
};
// An SFC type holds its sequences itself and is returned as it is; a chart is followed to its SFC
// body. The chart flag lets sequencesGet know that the body's mapping has to be read too.
std::uint64_t sequenceHolder(Call& c, std::uint64_t start, std::uint64_t* holder, bool* chart,
                                  const HolderAt& at) {
  *chart = false;
  const std::uint16_t k = kindOf(start);
  if (k == OK_BLOCK_TYPE) {
    *holder = start;
    return 0;
  }
  if (k != OK_CHART) return c.fail(RES_NOT_CHART, at.notChart);
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), start, holder); failed(r)) return c.callee(r, at.replication);
  // A chart can have a replication of another kind; it is then refused with the same result as a
  // start object that is no chart, and only the place differs.
  if (kindOf(*holder) != OK_SFC_BODY) return c.fail(RES_NOT_CHART, at.notBody);
  *chart = true;
  return 0;
}

}  // namespace

}  // namespace talvex::gen::sfc_sequences

namespace talvex::gen {

// The one trigger of a sequence: exactly one is accepted.
std::uint64_t triggerOf(Call& c, std::uint64_t sequence, std::uint64_t* trigger, char* name16, const TriggerAt& at) {
  // One step is enough to count: TMS_LINK_CHILD means that more triggers follow, TMS_LINK_LAST
  // that this is the only one.
  std::uint8_t cursor[16] = {};
  std::uint64_t r =
      tms_PcLinkNextWithFilter(c.t(), MODE_FIRST, LK_ELEMENT, sequence, srv_SelectSeqTriggers, cursor, trigger);
  const std::uint32_t e = errorId(r);
  if (e == TMS_LINK_CHILD) return c.fail(RES_DB_INCONSISTENT, at.several);
  if (e == TMS_LINK_NONE || e == TMS_LINK_END_FILTERED) {
    // A nonzero at.none makes a missing trigger a failure recorded there. Zero accepts it and
    // delivers id 0 with a blank name.
    if (at.none) return c.fail(RES_DB_INCONSISTENT, at.none);
    *trigger = 0;
    std::memset(name16, 0, 16);
    return 0;
  }
  // After the cases above only TMS_LINK_LAST means success, so every other answer is a failure of
  // the walk.
  if (e != TMS_LINK_LAST) return c.callee(r, at.walk);
  const void* tr = nullptr;
  if (std::uint64_t w = tms_ObjectRead(c.t(), *trigger, &tr); failed(w)) return c.callee(w, at.read);
  // Kind and record length are both checked before the name is taken from the record.
  if (kindOf(*trigger) != OK_SEQ_TRIGGER || !recordHolds(*trigger, rec::seq_trigger::kSize))
    return c.fail(RES_DB_INCONSISTENT, at.kind);
  gen::fieldCopy(rec::seq_trigger::name, tr, name16, 16);
  return 0;
}

// The sequence's own fields, its counts and steps, its trigger.
std::uint64_t sequenceFields(Call& c, std::uint64_t sequence, const void* seq, OutY5Sequence* out,
                             const SequenceAt& at) {
  // Fills only what belongs to the sequence. The callers add the trigger afterwards with triggerOf
  // and triggerParameter, and the latter needs the number set here.
  const std::uint16_t t = c.t();
  out->sequenceId = sequence;
  out->number = rec::seq::number.get(seq);
  gen::fieldCopy(rec::seq::name, seq, out->name, sizeof out->name);
  out->priority = rec::seq::priority.get(seq);
  if (std::uint64_t r = srv_StepsCount(t, sequence, &out->stepCount); failed(r)) return c.callee(r, at.steps);
  if (std::uint64_t r = srv_TransitionsCount(t, sequence, &out->transitionCount); failed(r))
    return c.callee(r, at.transitions);
  if (std::uint64_t r = srv_StartStepIdGet(t, sequence, &out->startStepId); failed(r)) return c.callee(r, at.start);
  if (std::uint64_t r = srv_EndStepIdGet(t, sequence, &out->endStepId); failed(r)) return c.callee(r, at.end);
  out->zero38 = 0;
  // Uses the end step id just fetched, so it has to follow srv_EndStepIdGet.
  if (std::uint64_t r = srv_StepIndexGet(t, out->endStepId, &out->endStepIndex); failed(r))
    return c.callee(r, at.endIndex);
  return 0;
}

// The trigger parameter "SeqDatStruct.SeqTrig.SeqTrig<number>" of the owner
// and its place in the data block.
std::uint64_t triggerParameter(Call& c, std::uint64_t owner, OutY5Sequence* out, const SequenceAt& at) {
  // The path is built from out->number, so sequenceFields must have run before. Sequence number 3
  // gives SeqDatStruct.SeqTrig.SeqTrig3.
  char path[257] = {};
  std::snprintf(path, sizeof path, "SeqDatStruct.SeqTrig.SeqTrig%u", static_cast<unsigned>(out->number));
  std::uint64_t para = 0;
  std::uint64_t r = srv_ParaIdGet(c.t(), path, owner, 0, &para);
  // A parameter that does not exist is told apart from a failed lookup by its result and its
  // place.
  if (errorId(r) == TMS_KEY_NOT_FOUND) return c.fail(RES_INVALID_VALUE, at.noParameter);
  if (failed(r)) return c.callee(r, at.parameter);
  // The server delivers a 16-bit size while the record's field is narrower, so it goes through a
  // local and is cut to 8 bits below.
  std::uint16_t size = 0;
  if (std::uint64_t w = srv_Y5ParaOffsetGet(c.t(), para, &out->triggerDataType, &size, &out->triggerOffset,
                                            &out->triggerBit);
      failed(w))
    return c.callee(w, at.offset);
  out->triggerSize = static_cast<std::uint8_t>(size);
  return 0;
}

}  // namespace talvex::gen

namespace talvex::gen::sfc_sequences {

namespace {

using gen::SequenceAt;
using gen::sequenceFields;
using gen::triggerOf;
using gen::triggerParameter;

// A sequence made through the SFC editor may have no trigger: it is delivered
// with its trigger fields zero.
constexpr SequenceAt kSequencesAt{6, 7, 8, 9, 10, {12, 0, 14, 15, 16}, 19, 20, 21};
// All trigger places are nonzero here, so a sequence without a trigger is refused in the
// sequencer-DB list, unlike in kSequencesAt.
constexpr SequenceAt kSequencerDbsAt{7, 8, 9, 10, 11, {12, 13, 14, 15, 16}, 17, 18, 19};

// Finds the holder, takes one step of the stored walk and fills one record: the sequence's fields,
// its DB, its trigger and, for a chart, a number from the body's mapping. The holder is looked up
// again on each call, so the same start object has to be passed until the walk ends.
std::uint64_t sequencesGet(Call& c, std::int32_t mode, std::uint64_t start, OutY5Sequence* out) {
  const std::uint16_t t = c.t();
  std::uint64_t holder = 0;
  bool chart = false;
  if (std::uint64_t r = sequenceHolder(c, start, &holder, &chart, {2, 3, 4})) return r;
  std::uint64_t sequence = 0;
  bool last = false, none = false;
  if (std::uint64_t r = nextChild(c, mode, LK_ELEMENT, holder, srv_FilterSeqTriggersAndActions, g_sequences.link,
                                  &sequence, &last, &none, 26))
    return r;
  // Also the answer for a holder without sequences; the record stays zeroed.
  if (none) return c.end(RES_NO_SEQUENCE, 25);
  const void* seq = nullptr;
  if (std::uint64_t r = tms_ObjectRead(t, sequence, &seq); failed(r)) return c.callee(r, 5);
  if (kindOf(sequence) != OK_SEQ || !recordHolds(sequence, rec::seq::kSize)) return c.fail(RES_DB_INCONSISTENT, 23);
  // Counted before use, so the first sequence gets index 1, while steps and transitions start at
  // position 0. The count advances even when a later read for this sequence fails.
  out->index = static_cast<std::uint8_t>(++g_sequences.counter);
  if (std::uint64_t r = sequenceFields(c, sequence, seq, out, kSequencesAt)) return r;
  SrvMappingResults m{};
  if (std::uint64_t r = srv_MappingResultsGet(t, sequence, &m, 0); failed(r)) return c.callee(r, 11);
  out->dbId = m.mappedObjectId;
  if (std::uint64_t r = triggerOf(c, sequence, &out->triggerId, out->triggerName, kSequencesAt.trigger)) return r;
  // Only a chart's body has this number. For an SFC type number98 keeps the zero set by reader.
  if (chart) {
    SrvMappingResults b{};
    if (std::uint64_t r = srv_MappingResultsGet(t, holder, &b, 0); failed(r)) return c.callee(r, 17);
    if (!b.mapped) return c.fail(RES_INVALID_VALUE, 18);
    out->number98 = b.part.sfcBody.numberA;
  }
  // Without a trigger there is no parameter to look up, and the type, size and offset fields stay
  // zero.
  if (out->triggerId)
    if (std::uint64_t r = triggerParameter(c, holder, out, kSequencesAt)) return r;
  // RES_LAST_SEQUENCE comes with a filled record, so a caller has to use the record before it
  // stops.
  return c.end(last ? RES_LAST_SEQUENCE : RES_OK, 24);
}

// The short form of sequencesGet: it steps through the same holder with the same filter but
// delivers only the sequence id and its trigger. Every trigger place passed below is nonzero, so
// here a sequence without a trigger is a failure.
std::uint64_t sequenceTriggersGet(Call& c, std::int32_t mode, std::uint64_t start, OutY5SequenceTrigger* out) {
  std::uint64_t holder = 0;
  bool chart = false;
  if (std::uint64_t r = sequenceHolder(c, start, &holder, &chart, {2, 3, 4})) return r;
  std::uint64_t sequence = 0;
  bool last = false, none = false;
  if (std::uint64_t r = nextChild(c, mode, LK_ELEMENT, holder, srv_FilterSeqTriggersAndActions, g_triggers,
                                  &sequence, &last, &none, 12))
    return r;
  if (none) return c.end(RES_NO_SEQUENCE, 11);
  out->sequenceId = sequence;
  if (std::uint64_t r = triggerOf(c, sequence, &out->triggerId, out->name, {5, 6, 7, 8, 9})) return r;
  return c.end(last ? RES_LAST_SEQUENCE : RES_OK, 10);
}

// Steps through the DB ids in the instance's mapping instead of a link. Each DB names its
// sequence, from which the fields and the trigger are read, while the trigger parameter is looked
// up under the instance.
std::uint64_t sequencerDbsGet(Call& c, std::int32_t mode, std::uint64_t instance, OutY5Sequence* out) {
  const std::uint16_t t = c.t();
  SequencerDbs& s = g_sequencerDbs;
  if (kindOf(instance) != OK_BLOCK) return c.fail(RES_WRONG_KIND, 2);
  if (mode == MODE_FIRST) {
    // started becomes true only after the mapping was read, so after a failed first call MODE_NEXT
    // is refused instead of using an empty list.
    s = SequencerDbs{};
    if (std::uint64_t r = srv_MappingResultsGet(t, instance, &s.mapping, 0); failed(r)) return c.callee(r, 3);
    s.started = true;
  } else if (!s.started) {
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  }
  // The list holds at most SRV_MAPPING_LIST_MAX ids; a longer count cannot be
  // read from the record.
  const std::uint16_t count = s.mapping.part.instance.count;
  if (count > SRV_MAPPING_LIST_MAX) return c.fail(RES_DB_INCONSISTENT, kListTooLongAt);
  // Covers both an empty list and a call made after the last DB was delivered.
  if (s.cursor >= count) return c.end(RES_NO_SEQUENCE, 23);
  const std::uint64_t db = s.mapping.part.instance.dbIds[s.cursor];
  out->dbId = db;
  out->number98 = s.mapping.part.common.instanceDbNumber;
  const void* d = nullptr;
  if (std::uint64_t r = recordRead(t, db, OK_Y5_DB, rec::y5_db::kSize, &d); failed(r)) return c.callee(r, 4);
  // The way leads from the DB to the sequence, the reverse of sequencesGet, which finds the DB
  // from the sequence.
  const std::uint64_t sequence = rec::y5_db::seqId.get(d);
  const void* seq = nullptr;
  if (std::uint64_t r = tms_ObjectRead(t, sequence, &seq); failed(r)) return c.callee(r, 5);
  if (kindOf(sequence) != OK_SEQ || !recordHolds(sequence, rec::seq::kSize)) return c.fail(RES_DB_INCONSISTENT, 20);
  // The index comes from the server because the order of the DB list need not be that of the
  // sequences.
  if (std::uint64_t r = srv_SeqIndexGet(t, sequence, &out->index); failed(r)) return c.callee(r, 6);
  if (std::uint64_t r = sequenceFields(c, sequence, seq, out, kSequencerDbsAt)) return r;
  if (std::uint64_t r = triggerOf(c, sequence, &out->triggerId, out->triggerName, kSequencerDbsAt.trigger)) return r;
  if (std::uint64_t r = triggerParameter(c, instance, out, kSequencerDbsAt)) return r;
  // Worked out before the cursor moves. With a count of 2 the calls answer RES_OK at cursor 0,
  // RES_LAST_SEQUENCE at 1 and RES_NO_SEQUENCE at 2.
  const bool last = s.cursor + 1 == count;
  // The cursor moves only after a complete record, so after a failure MODE_NEXT tries the same DB
  // again.
  ++s.cursor;
  return last ? c.end(RES_LAST_SEQUENCE, 21) : c.end(RES_OK, 22);
}

// A number as decimal text into a name field of 16 bytes, terminated (what
// "%u" prints, without the formatting machinery).
void numberText(std::uint16_t number, char* name16) { *std::to_chars(name16, name16 + 15, number).ptr = '\0'; }

// The default name of an unnamed step by its kind: the start and end step
// messages, the number of an ordinary step. False for another kind.
bool defaultStepName(std::uint8_t kind, std::uint16_t number, char* name16) {
  // Clearing the whole field first provides the terminator for a message text shorter than the
  // field.
  std::memset(name16, 0, 16);
  switch (kind) {
    case 0:
    case 1: {
      char text[257] = {};
      // A message that cannot be loaded is not a failure; the step then keeps an empty name.
      if (GetMessageTextOP(kind == 0 ? kMessageStartStep : kMessageEndStep, text, sizeof text) < 0) text[0] = '\0';
      // The message may be longer than the name field, so at most 16 bytes of it are taken.
      std::memcpy(name16, text, strnlen(text, 16));
      return true;
    }
    case 2: numberText(number, name16); return true;
    // stepsGet turns this into RES_INVALID_VALUE, so an unnamed step of another kind ends the
    // call.
    default: return false;
  }
}

// A neighbour iterator of the server.
using NeighbourFn = std::uint64_t (*)(std::uint16_t, std::int32_t, std::uint64_t, std::uint16_t*, std::uint64_t*);

// Takes one step of the stored walk over the sequence's steps and fills the record from the step,
// the first object below it and the server's neighbour counts. The neighbours themselves are read
// with gen_Y5StepPredsGet and gen_Y5StepSuccsGet.
std::uint64_t stepsGet(Call& c, std::int32_t mode, std::uint64_t sequence, OutY5Step* out) {
  const std::uint16_t t = c.t();
  if (kindOf(sequence) != OK_SEQ) return c.fail(RES_NOT_SEQ, 2);
  std::uint64_t step = 0;
  bool last = false, none = false;
  if (std::uint64_t r = nextChild(c, mode, LK_SEQ_STEP, sequence, nullptr, g_steps.link, &step, &last, &none, 14))
    return r;
  if (none) return c.end(RES_NO_STEP, 13);
  const void* s = nullptr;
  if (std::uint64_t r = tms_ObjectRead(t, step, &s); failed(r)) return c.callee(r, 5);
  if (kindOf(step) != OK_STEP || !recordHolds(step, rec::step::kSize)) return c.fail(RES_DB_INCONSISTENT, 11);
  out->stepId = step;
  // Numbered from 0 in walk order. This is the place in the walk, separate from the step's stored
  // number on the next line.
  out->position = g_steps.counter++;
  out->number = rec::step::number.get(s);
  gen::fieldCopy(rec::step::name, s, out->name, sizeof out->name);
  // The default applies only to an empty name and uses out->number, so both have to be filled
  // before. An ordinary step with number 12 and no name becomes "12".
  if (!out->name[0] && !defaultStepName(rec::step::stepKind.get(s), out->number, out->name))
    return c.fail(RES_INVALID_VALUE, 6);
  out->value210 = static_cast<std::uint32_t>(rec::step::minTime.get(s));
  out->value422 = static_cast<std::uint32_t>(rec::step::supervisionTime.get(s));
  out->byte426 = rec::step::confirmation.get(s);
  // A local cursor, so looking below the step leaves the walk over the steps untouched.
  std::uint8_t cursor[16] = {};
  std::uint64_t action = 0;
  std::uint64_t r = tms_PcLinkNext(t, MODE_FIRST, LK_ELEMENT, step, cursor, &action);
  if (isChild(errorId(r))) {
    const void* a = nullptr;
    // Asks for 120 bytes because the byte at offset 119 is read next.
    if (std::uint64_t w = recordRead(t, action, 0, 120, &a); failed(w)) return c.callee(w, 7);
    out->firstActionByte = static_cast<const std::uint8_t*>(a)[119];
  } else if (errorId(r) != TMS_LINK_NONE) {
    // TMS_LINK_NONE does not come here: a step with nothing below it is normal and leaves
    // firstActionByte zero.
    return c.callee(r, 8);
  }
  if (std::uint64_t w = srv_SfcNeighbourCountsGet(t, step, &out->predCount, &out->succCount); failed(w))
    return c.callee(w, 9);
  return c.end(last ? RES_LAST_STEP : RES_OK, 12);
}

// The LK_ELEMENT parent of an object; none is inconsistent.
std::uint64_t elementParent(Call& c, std::uint64_t child, std::uint64_t* parent, std::uint16_t noneAt,
                                 std::uint16_t failAt) {
  // The missing parent has an id of its own and is tested first, so it is recorded as inconsistent
  // data and not as a failed call.
  std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_ELEMENT, child, parent);
  if (errorId(r) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, noneAt);
  if (failed(r)) return c.callee(r, failAt);
  return 0;
}

// Works like stepsGet on the transition link, then climbs up to two element parents to tell
// whether the transition belongs to a loop or a jump.
std::uint64_t transitionsGet(Call& c, std::int32_t mode, std::uint64_t sequence, OutY5Transition* out) {
  const std::uint16_t t = c.t();
  if (kindOf(sequence) != OK_SEQ) return c.fail(RES_NOT_SEQ, 2);
  std::uint64_t transition = 0;
  bool last = false, none = false;
  if (std::uint64_t r = nextChild(c, mode, LK_SEQ_TRANSITION, sequence, nullptr, g_transitions.link, &transition,
                                  &last, &none, 15))
    return r;
  if (none) return c.end(RES_NO_TRANSITION, 14);
  const void* tr = nullptr;
  if (std::uint64_t r = tms_ObjectRead(t, transition, &tr); failed(r)) return c.callee(r, 5);
  if (kindOf(transition) != OK_TRANSITION || !recordHolds(transition, rec::transition::kSize))
    return c.fail(RES_DB_INCONSISTENT, 12);
  out->transitionId = transition;
  // Starts at 0, and the counter is separate from that of the steps, so the two walks can run side
  // by side.
  out->position = g_transitions.counter++;
  out->number = rec::transition::number.get(tr);
  gen::fieldCopy(rec::transition::name, tr, out->name, sizeof out->name);
  // An unnamed transition gets its number as text; unlike for steps, no kind is consulted.
  if (!out->name[0]) numberText(out->number, out->name);
  std::uint64_t parent = 0;
  if (std::uint64_t r = elementParent(c, transition, &parent, 8, 9)) return r;
  // Only a parent of this kind is followed upwards. Below any other parent both flags stay 0, and
  // they also do when the grandparent is neither a loop nor a jump.
  if (kindOf(parent) == OK_T_SEQ) {
    std::uint64_t grand = 0;
    if (std::uint64_t r = elementParent(c, parent, &grand, 6, 7)) return r;
    const std::uint16_t k = kindOf(grand);
    out->inLoop = k == OK_LOOP ? 1 : 0;
    out->inJump = k == OK_JUMP ? 1 : 0;
  }
  if (std::uint64_t w = srv_SfcNeighbourCountsGet(t, transition, &out->predCount, &out->succCount); failed(w))
    return c.callee(w, 10);
  return c.end(last ? RES_LAST_TRANSITION : RES_OK, 13);
}

// One neighbour of a step (a transition) or a transition (a step).
struct NeighbourKind {
  // The kind the start object must have; it also decides whether the neighbours are read as steps
  // or as transitions.
  std::uint16_t start;
  std::uint32_t notStart;
  std::uint32_t none, last;  // none 0: an empty list is inconsistent
};
// Shared by the four neighbour functions; fn chooses the direction and k the kinds and results.
// The position between calls is kept by the server's iterator, so mode goes straight to it and no
// walk of this file is involved.
std::uint64_t neighbourGet(Call& c, std::int32_t mode, std::uint64_t start, OutY5SfcNeighbour* out, NeighbourFn fn,
                                const NeighbourKind& k) {
  const std::uint16_t t = c.t();
  if (kindOf(start) != k.start) return c.fail(k.notStart, 2);
  std::uint16_t count = 0;
  std::uint64_t neighbour = 0;
  std::uint64_t r = fn(t, mode, start, &count, &neighbour);
  const std::uint32_t e = errorId(r);
  // An empty list is either a normal end with k.none or, when k.none is 0, inconsistent data.
  if (e == SRV_NEIGHBOUR_NONE) return k.none ? c.end(k.none, 7) : c.fail(RES_DB_INCONSISTENT, 7);
  if (e != 0 && e != SRV_NEIGHBOUR_LAST) return c.callee(r, 8);
  // Neighbours alternate in kind: those of a transition are steps, those of a step are
  // transitions.
  const bool stepNeighbour = k.start == OK_TRANSITION;
  const void* n = nullptr;
  if (std::uint64_t w = tms_ObjectRead(t, neighbour, &n); failed(w)) return c.callee(w, 3);
  // The expected kind is checked before the record is read below, since the step and transition
  // layouts are different.
  if (stepNeighbour ? (kindOf(neighbour) != OK_STEP || !recordHolds(neighbour, rec::step::kSize))
                    : (kindOf(neighbour) != OK_TRANSITION || !recordHolds(neighbour, rec::transition::kSize)))
    return c.fail(RES_DB_INCONSISTENT, 5);
  out->id = neighbour;
  out->number = stepNeighbour ? rec::step::number.get(n) : rec::transition::number.get(n);
  // The index is asked from the server, because this call has no counter that could supply it.
  std::uint64_t w = stepNeighbour ? srv_StepIndexGet(t, neighbour, &out->index)
                                  : srv_TransitionIndexGet(t, neighbour, &out->index);
  if (failed(w)) return c.callee(w, 4);
  // The last neighbour is delivered with its data; the result only tells the caller to stop.
  return c.end(e == SRV_NEIGHBOUR_LAST ? k.last : RES_OK, 6);
}

// Serves both directions of a step, which may have no transition before it or after it.
constexpr NeighbourKind kOfStep{OK_STEP, RES_NOT_STEP, RES_NO_TRANSITION, RES_LAST_TRANSITION};
// The zero makes a transition without a preceding step an inconsistency.
constexpr NeighbourKind kPredsOfTransition{OK_TRANSITION, RES_NOT_TRANSITION, 0, RES_LAST_STEP};
// A transition without a following step is accepted and answered with RES_NO_STEP.
constexpr NeighbourKind kSuccsOfTransition{OK_TRANSITION, RES_NOT_TRANSITION, RES_NO_STEP, RES_LAST_STEP};

// A reader of one record per call in a transaction of its own for 0xFFFF:
// the record zeroed, a null record and an unknown mode refused.
template <typename Record, typename Work>
std::uint64_t reader(std::int32_t fid, std::uint16_t t, std::int32_t mode, Record* out, Work work) {
  // Done before the call begins, so the record is clean on every failure path, and a null pointer
  // is tolerated until it can be recorded below.
  if (out) std::memset(out, 0, sizeof *out);
  Call c(fid, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  // Refused before work runs, so neither the stored cursors nor the output pointer are touched
  // with bad arguments.
  if (!out || !knownMode(mode)) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return work(c);
}

}  // namespace

extern "C" {

// Repeats the steps of reader because gen::nestedRead has to run between the start of the call and
// the check of the arguments.
TALVEX_API uint64_t gen_Y5SequencerDbsOfSfcTypeInstanceGet(int32_t mode, uint64_t instance, OutY5Sequence* sequence,
                                                           uint16_t t) {
  if (sequence) std::memset(sequence, 0, sizeof *sequence);
  Call c(kSequencerDbsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = gen::nestedRead(c)) return r;
  if (!sequence || !knownMode(mode)) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return sequencerDbsGet(c, mode, instance, sequence);
}

TALVEX_API uint64_t gen_Y5SequencesGet(int32_t mode, uint64_t chartOrType, OutY5Sequence* sequence, uint16_t t) {
  // nextChild resets only the link, so the counter has to be cleared here or indexes would
  // continue from the previous chart. This happens even if the call is then refused.
  if (mode == MODE_FIRST) g_sequences.counter = 0;
  return reader(kSequencesGet, t, mode, sequence,
                     [&](Call& c) -> std::uint64_t { return sequencesGet(c, mode, chartOrType, sequence); });
}

TALVEX_API uint64_t gen_Y5SequenceTriggersGet(int32_t mode, uint64_t chartOrType, OutY5SequenceTrigger* trigger,
                                              uint16_t t) {
  // No counter is reset because the trigger record carries no index.
  return reader(kSequenceTriggersGet, t, mode, trigger,
                     [&](Call& c) -> std::uint64_t { return sequenceTriggersGet(c, mode, chartOrType, trigger); });
}

TALVEX_API uint64_t gen_Y5StepsGet(int32_t mode, uint64_t sequence, OutY5Step* step, uint16_t t) {
  // Makes the positions of each new step walk start at 0.
  if (mode == MODE_FIRST) g_steps.counter = 0;
  return reader(kStepsGet, t, mode, step,
                     [&](Call& c) -> std::uint64_t { return stepsGet(c, mode, sequence, step); });
}

TALVEX_API uint64_t gen_Y5TransitionsGet(int32_t mode, uint64_t sequence, OutY5Transition* transition, uint16_t t) {
  // Makes the positions of each new transition walk start at 0.
  if (mode == MODE_FIRST) g_transitions.counter = 0;
  return reader(kTransitionsGet, t, mode, transition,
                     [&](Call& c) -> std::uint64_t { return transitionsGet(c, mode, sequence, transition); });
}

TALVEX_API uint64_t gen_Y5StepPredsGet(int32_t mode, uint64_t step, OutY5SfcNeighbour* transition, uint16_t t) {
  return reader(kStepPredsGet, t, mode, transition, [&](Call& c) -> std::uint64_t {
    // Differs from the successor function only in the server iterator; the kinds and results are
    // the same for both directions.
    return neighbourGet(c, mode, step, transition, srv_StepPredsGet, kOfStep);
  });
}

TALVEX_API uint64_t gen_Y5StepSuccsGet(int32_t mode, uint64_t step, OutY5SfcNeighbour* transition, uint16_t t) {
  return reader(kStepSuccsGet, t, mode, transition, [&](Call& c) -> std::uint64_t {
    return neighbourGet(c, mode, step, transition, srv_StepSuccsGet, kOfStep);
  });
}

TALVEX_API uint64_t gen_Y5TransitionPredsGet(int32_t mode, uint64_t transition, OutY5SfcNeighbour* step, uint16_t t) {
  return reader(kTransitionPredsGet, t, mode, step, [&](Call& c) -> std::uint64_t {
    // The two transition functions need different kinds, because only the predecessors must exist.
    return neighbourGet(c, mode, transition, step, srv_TransitionPredsGet, kPredsOfTransition);
  });
}

TALVEX_API uint64_t gen_Y5TransitionSuccsGet(int32_t mode, uint64_t transition, OutY5SfcNeighbour* step, uint16_t t) {
  return reader(kTransitionSuccsGet, t, mode, step, [&](Call& c) -> std::uint64_t {
    return neighbourGet(c, mode, transition, step, srv_TransitionSuccsGet, kSuccsOfTransition);
  });
}

}  // extern "C"

}  // namespace talvex::gen::sfc_sequences
