// The SFC readers, attribute writers and topology editors refuse null
// pointers without crashing and without changing the store.
#include <gtest/gtest.h>

#include <morrin.h>
#include <morrin/sfc/sfc_tree.h>
#include <quassel.h>
#include <talvex/talvex.h>

#include "support/null_table.h"

namespace sfc_null_test {
namespace {

using W = tvtest::NullWorld;
// Null pointers are passed to SFC readers, attribute writers and topology editors, which need ids
// of sequences, steps and transitions inside the world's SFC. Small helpers find these by walking
// the topology: from the SFC to its body, to the body's first child, then to that child's
// children. Each row does this walk inside its lambda just before the tested call, and
// tvtest::expectNullRows receives the table. The helpers close their read transactions before
// returning, so the tested call starts with none of theirs open.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// The n-th topology child of a parent (read in a transaction of its own).
std::uint64_t nth(std::uint64_t parent, int n) {
  std::uint16_t t = 0;
  tms_TransactionBegin(0xFFFF, TM_READ, &t);
  // The cursor carries the position from one link call to the next, so it must live outside the
  // loop. It starts zeroed.
  std::uint8_t cursor[8] = {};
  std::uint64_t child = 0;
  // The bound is inclusive, so n counts from 0: n = 0 makes one MODE_FIRST call, n = 1 adds one
  // MODE_NEXT call. Each pass overwrites child, and the last one is the result. The index counts
  // what the filter lets through, so another filter could shift the positions that step and
  // transition rely on.
  for (int i = 0; i <= n; ++i)
    tms_PcLinkNextWithFilter(t, i ? MODE_NEXT : MODE_FIRST, LK_ELEMENT, parent, srv_FilterSeqTriggersAndActions,
                             cursor, &child);
  // Nothing was written, so the transaction can be aborted and there is nothing to commit.
  tms_TransactionAbort(t);
  return child;
}
// Gets the body id of w.sfc in one read transaction and ends it before nth opens its own, so the
// two are never nested. The result is the body's child at index 0.
std::uint64_t mainSequence(const W& w) {
  std::uint64_t body = 0;
  std::uint16_t t = 0;
  tms_TransactionBegin(0xFFFF, TM_READ, &t);
  srv_ReplicationIdGet(t, w.sfc, &body);
  tms_TransactionAbort(t);
  return nth(body, 0);
}
// Relies on the world's main sequence starting with a step at index 0. One call runs three read
// transactions: two in mainSequence and one in nth.
std::uint64_t step(const W& w) { return nth(mainSequence(w), 0); }
// Relies on the element right after that step being a transition, at index 1. If the world's SFC
// were built in another order, the rows would pass the wrong kind of element.
std::uint64_t transition(const W& w) { return nth(mainSequence(w), 1); }

// Ids are looked up when the row runs, not when the table is built, because they depend on the
// world passed in. A row with mainSequence and transition makes five read transactions before the
// tested call: two plus three. Some rows null a pair, such as both anchors or both counts of
// sfc_TopoEleMove, and so prove only that the pair is refused. sfc_SfcDefaultAlarmKindGet takes no
// object id, which is why its lambda leaves the world unnamed.
const tvtest::NullRow kRows[] = {
    {"sfc_SequencesGet", RES_INVALID_VALUE, [](const W& w) { std::int32_t k = 0; TvObjectId id = 0; std::uint64_t c = 0; return sfc_SequencesGet(MODE_FIRST, w.sfc, &k, nullptr, &id, &c, kOwn); }},
    {"sfc_SequencesGet (cursor)", RES_INVALID_VALUE, [](const W& w) { std::int32_t k = 0; OutSequence s{}; TvObjectId id = 0; return sfc_SequencesGet(MODE_FIRST, w.sfc, &k, &s, &id, nullptr, kOwn); }},
    {"sfc_SequencesGet (kind, id)", RES_INVALID_VALUE, [](const W& w) { OutSequence s{}; std::uint64_t c = 0; return sfc_SequencesGet(MODE_FIRST, w.sfc, nullptr, &s, nullptr, &c, kOwn); }},
    {"sfc_SequenceAttributesGet", RES_INVALID_VALUE, [](const W& w) { return sfc_SequenceAttributesGet(mainSequence(w), nullptr, kOwn); }},
    {"sfc_TopographyGet", RES_INVALID_VALUE, [](const W& w) { std::uint64_t c = 0; return sfc_TopographyGet(MODE_FIRST, mainSequence(w), nullptr, nullptr, &c, kOwn); }},
    {"sfc_TopographyGet (cursor)", RES_INVALID_VALUE, [](const W& w) { std::int32_t k = 0; OutTopoEle e{}; return sfc_TopographyGet(MODE_FIRST, mainSequence(w), &k, &e, nullptr, kOwn); }},
    {"sfc_TriggerGet", RES_INVALID_VALUE, [](const W& w) { return sfc_TriggerGet(mainSequence(w), nullptr, nullptr, kOwn); }},
    {"sfc_StepAttributesGet", RES_INVALID_VALUE, [](const W& w) { return sfc_StepAttributesGet(step(w), nullptr, kOwn); }},
    {"sfc_TransitionAttributesGet", RES_INVALID_VALUE, [](const W& w) { return sfc_TransitionAttributesGet(transition(w), nullptr, kOwn); }},
    {"sfc_TriggerAttributesGet", RES_INVALID_VALUE, [](const W& w) { return sfc_TriggerAttributesGet(mainSequence(w), nullptr, kOwn); }},
    {"sfc_StepAttributesSet", RES_INVALID_VALUE, [](const W& w) { return sfc_StepAttributesSet(step(w), nullptr, kOwn); }},
    {"sfc_TransitionAttributesSet", RES_INVALID_VALUE, [](const W& w) { return sfc_TransitionAttributesSet(transition(w), nullptr, kOwn); }},
    {"sfc_TriggerAttributesSet", RES_INVALID_VALUE, [](const W& w) { return sfc_TriggerAttributesSet(mainSequence(w), nullptr, kOwn); }},
    {"sfc_TopoEleInsert", RES_INVALID_VALUE, [](const W& w) { return sfc_TopoEleInsert(mainSequence(w), transition(w), STEP, 0, TRANSITION, 0, nullptr, nullptr, 1, kOwn); }},
    {"sfc_TopoEleEnclose", RES_INVALID_VALUE, [](const W& w) { return sfc_TopoEleEnclose(mainSequence(w), transition(w), LOOP, nullptr, nullptr, 1, kOwn); }},
    {"sfc_TopoEleDelete", RES_INVALID_VALUE, [](const W& w) { std::int16_t n = 0; return sfc_TopoEleDelete(mainSequence(w), transition(w), nullptr, &n, 1, kOwn); }},
    {"sfc_TopoEleReplace", RES_INVALID_VALUE, [](const W& w) { TvObjectId a = 0; return sfc_TopoEleReplace(mainSequence(w), transition(w), &a, nullptr, 1, kOwn); }},
    {"sfc_SequenceInsert", RES_INVALID_VALUE, [](const W& w) { return sfc_SequenceInsert(w.sfc, w.sfc, nullptr, kOwn); }},
    {"sfc_SequenceExpand", RES_INVALID_VALUE, [](const W& w) { std::int16_t n = 0; return sfc_SequenceExpand(mainSequence(w), mainSequence(w), 0, nullptr, &n, 1, 1, kOwn); }},
    {"sfc_SequenceExpand (count)", RES_INVALID_VALUE, [](const W& w) { TvObjectId a = 0; return sfc_SequenceExpand(mainSequence(w), mainSequence(w), 0, &a, nullptr, 1, 1, kOwn); }},
    {"sfc_JumpToModify", RES_INVALID_VALUE, [](const W& w) { TvObjectId old = 0; return sfc_JumpToModify(step(w), 0, nullptr, &old, kOwn); }},
    {"sfc_JumpToModify (old target)", RES_INVALID_VALUE, [](const W& w) { std::int32_t k = 0; return sfc_JumpToModify(step(w), 0, &k, nullptr, kOwn); }},
    {"sfc_TopoEleCopy", RES_INVALID_VALUE, [](const W& w) { std::int16_t n = 0; return sfc_TopoEleCopy(mainSequence(w), step(w), mainSequence(w), transition(w), nullptr, &n, 0, 1, kOwn); }},
    {"sfc_TopoEleCopy (count)", RES_INVALID_VALUE, [](const W& w) { TvObjectId a = 0; return sfc_TopoEleCopy(mainSequence(w), step(w), mainSequence(w), transition(w), &a, nullptr, 0, 1, kOwn); }},
    {"sfc_TopoEleMove (anchors)", RES_INVALID_VALUE, [](const W& w) { std::int16_t n = 0, m = 0; return sfc_TopoEleMove(mainSequence(w), step(w), mainSequence(w), transition(w), nullptr, nullptr, &n, &m, 0, 1, kOwn); }},
    {"sfc_TopoEleMove (counts)", RES_INVALID_VALUE, [](const W& w) { TvObjectId a = 0, b = 0; return sfc_TopoEleMove(mainSequence(w), step(w), mainSequence(w), transition(w), &a, &b, nullptr, nullptr, 0, 1, kOwn); }},
    {"sfc_KindOfSfcGet", RES_INVALID_VALUE, [](const W& w) { return sfc_KindOfSfcGet(w.sfc, nullptr, kOwn); }},
    {"sfc_VisualiziationEnableGet", RES_INVALID_VALUE, [](const W& w) { return sfc_VisualiziationEnableGet(w.sfc, nullptr, kOwn); }},
    {"sfc_SfcAttributesSet", RES_INVALID_VALUE, [](const W& w) { return sfc_SfcAttributesSet(w.sfc, nullptr, kOwn); }},
    {"sfc_SfcAttributesGet", RES_INVALID_VALUE, [](const W& w) { return sfc_SfcAttributesGet(w.sfc, nullptr, kOwn); }},
    {"sfc_SfcAttributesGetV6_0", RES_INVALID_VALUE, [](const W& w) { return sfc_SfcAttributesGetV6_0(w.sfc, nullptr, kOwn); }},
    {"sfc_SfcAttributesGetV6_2", RES_INVALID_VALUE, [](const W& w) { return sfc_SfcAttributesGetV6_2(w.sfc, nullptr, kOwn); }},
    {"sfc_SfcShortInfoGet", RES_INVALID_VALUE, [](const W& w) { return sfc_SfcShortInfoGet(w.sfc, nullptr, kOwn); }},
    {"sfc_HelmoAreaGet", RES_INVALID_VALUE, [](const W& w) { return sfc_HelmoAreaGet(w.sfc, nullptr, kOwn); }},
    {"sfc_SfcAlarmKindGet", RES_INVALID_VALUE, [](const W& w) { return sfc_SfcAlarmKindGet(w.sfc, nullptr, kOwn); }},
    {"sfc_SfcDefaultAlarmKindGet", RES_INVALID_VALUE, [](const W&) { return sfc_SfcDefaultAlarmKindGet(nullptr, kOwn); }},
};

// The editors in this table could move or delete elements if a null were accepted, which would
// also change what the helpers find for later rows.
TEST(NullPointers, SfcFamily) { tvtest::expectNullRows(kRows); }

}  // namespace
}  // namespace sfc_null_test
