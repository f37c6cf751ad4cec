// Program and condition updates: the whole logic of a step (its action
// sections), of a named sequence, SFC chart or SFC type (its sequence-level
// sections), of a transition or of a sequence trigger (its condition) replaced
// in one call from the editor's tree. The sections the tree does not bring are
// deleted, each brought one is walked over the stored one, the change
// counters of what changed are moved on, the server is told when the set of
// sections changed, and the element is stamped.
#include <talvex/sfc.h>

#include <cstring>

#include <morrin.h>
#include <morrin/params/para_info.h>
#include <morrin/charts/projects.h>
#include <morrin/sfc/sfc_copy.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/sfc/sfc_tree.h>
#include <morrin/sfc/sfc_write.h>
#include <morrin/core/stamps.h>
#include <quassel.h>
#include <records/action.h>
#include <records/seq_trigger.h>
#include <records/transition.h>

#include "gl_error.h"
#include "sfc_tree_write.h"

namespace talvex::sfc::program_updates {
namespace {

using sfc::TreeContext;

enum class Gen { Base, V6_0, V8_2 };

// The most root nodes a program list is followed for: more cannot be valid
// (each section at most once), so a longer or cyclic list is refused.
constexpr int kMaxRoots = 16;

std::uint64_t walkRoot(std::uint16_t t, LEleNode* root, const TreeContext& c, std::uint64_t* out,
                       std::int32_t* changed) {
  return sfc::sfc_LEleTreeWalk(t, root, c.parent, c.predecessor, out, changed, sfc::sfc_LEleWrite);
}
std::uint64_t walkRoot(std::uint16_t t, LEleNodeV6_0* root, const TreeContext& c, std::uint64_t* out,
                       std::int32_t* changed) {
  return sfc::sfc_LEleTreeWalkV6_0(t, root, c.container, c.element, c.parent, c.predecessor, out, changed,
                                   sfc::sfc_LEleWriteV6_0);
}
std::uint64_t walkRoot(std::uint16_t t, LEleNodeV8_2* root, const TreeContext& c, std::uint64_t* out,
                       std::int32_t* changed) {
  return sfc::sfc_LEleTreeWalkV8_2(t, root, c.container, c.sequence, c.element, c.parent, c.predecessor, out,
                                   changed, sfc::sfc_LEleWriteV8_2);
}

// The write check: a record that must be converted first (answer 5) is not
// written.
std::uint64_t writeCheck(Call& c, std::uint64_t id, std::uint16_t at) {
  std::uint64_t r = tms_ObjectWriteCheck(c.t(), id);
  const std::uint32_t e = errorId(r);
  if (e == 0) return 0;
  if (e == TMS_NEEDS_CONVERSION) return c.fail(RES_ACCESS_DENIED, at);
  if (e == RES_NOT_FOUND) return c.fail(RES_NOT_FOUND, at);
  return c.callee(r, at);
}

// The parent of a child over a link: 0 and the parent, the call's failure, or
// (missing set) none.
std::uint64_t parentOver(Call& c, std::uint16_t link, std::uint64_t child, std::uint64_t* parent, bool* missing,
                         std::uint16_t at) {
  *parent = 0;
  *missing = false;
  std::uint64_t r = tms_PcLinkParentGet(c.t(), link, child, parent);
  if (errorId(r) == TMS_NO_PARENT) {
    *missing = true;
    *parent = 0;
    return 0;
  }
  return failed(r) ? c.callee(r, at) : 0;
}

// The top-level sequence and the SFC container of a step or transition.
std::uint64_t placeOf(Call& c, std::uint64_t element, std::uint16_t seqLink, std::uint64_t* sequence,
                      std::uint64_t* container, std::uint16_t at) {
  bool missing = false;
  if (std::uint64_t r = parentOver(c, seqLink, element, sequence, &missing, at)) return r;
  if (missing) {
    std::uint64_t r = srv_TopoEleSfcGet(c.t(), element, container);
    if (errorId(r) == RES_DB_INCONSISTENT || errorId(r) == 40) return c.fail(RES_DB_INCONSISTENT, at);
    if (failed(r)) return c.callee(r, at);
    // No sequence link: the element's top-level sequence names the sequence.
    // An element of an SFC tree that lies in no top-level sequence is a
    // broken tree.
    r = srv_TopoEleSeqGet(c.t(), element, sequence);
    if (errorId(r) == SRV_SFC_NO_TOP_SEQUENCE) return c.fail(RES_DB_INCONSISTENT, at);
    if (failed(r)) return c.callee(r, at);
    return 0;
  }
  if (std::uint64_t r = parentOver(c, LK_ELEMENT, *sequence, container, &missing, at)) return r;
  if (missing) return c.fail(RES_DB_INCONSISTENT, at);
  return 0;
}

// One change record (80 bytes) to the server by the kind of the container.
std::uint64_t notice(Call& c, std::uint64_t container, std::uint64_t object, std::int32_t first,
                     std::int32_t second, std::uint16_t at) {
  std::uint8_t record[SRV_SIM_MAPPING_SIZE] = {};
  std::memcpy(record, &first, 4);
  std::memcpy(record + 4, &second, 4);
  std::uint64_t r = 0;
  switch (kindOf(container)) {
    case OK_SFC_BODY: r = srv_SimMapping(c.t(), object, 3, record, nullptr); break;
    case OK_BLOCK_TYPE: r = srv_Y5ChainDbElemStatesSet(c.t(), object, record); break;
    case OK_JIX_BODY: return 0;
    default: return c.fail(RES_INVALID_VALUE, at);
  }
  return failed(r) ? c.callee(r, at) : 0;
}
std::uint64_t simMapping(Call& c, std::uint64_t object, std::int32_t first, std::int32_t second, std::uint16_t at) {
  std::uint8_t record[SRV_SIM_MAPPING_SIZE] = {};
  std::memcpy(record, &first, 4);
  std::memcpy(record + 4, &second, 4);
  std::uint64_t r = srv_SimMapping(c.t(), object, 3, record, nullptr);
  return failed(r) ? c.callee(r, at) : 0;
}

// The stored action sections of an element (slot = section's place in the
// set), listed through a filter or all children.
struct Sections {
  const std::uint8_t* attributes;  // the sections, in order
  int count;
  std::uint64_t stored[3] = {};
  bool brought[3] = {};
  void* roots[3] = {};
  int slotOf(std::int32_t attribute) const {
    for (int i = 0; i < count; ++i)
      if (attributes[i] == attribute) return i;
    return -1;
  }
};
constexpr std::uint8_t kStepSections[] = {1, 2, 3};
constexpr std::uint8_t kSeqSections[] = {5, 6};

std::uint64_t listSections(Call& c, std::uint64_t owner, TmsFilter filter, Sections* s, std::uint16_t at) {
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint64_t r = filter ? tms_PcLinkNextWithFilter(c.t(), mode, LK_ELEMENT, owner, filter, cursor, &child)
                             : tms_PcLinkNext(c.t(), mode, LK_ELEMENT, owner, cursor, &child);
    const std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE) return 0;
    if (e != 0 && e != TMS_LINK_LAST) return c.callee(r, at);
    if (kindOf(child) != OK_ACTION || !recordHolds(child, rec::action::kSize)) return c.fail(RES_DB_INCONSISTENT, at);
    const void* rec = nullptr;
    if (std::uint64_t w = tms_ObjectRead(c.t(), child, &rec); failed(w)) return c.callee(w, at);
    int slot = s->slotOf(rec::action::actionKind.get(rec));
    if (slot < 0) return c.fail(RES_INVALID_VALUE, at);
    s->stored[slot] = child;
    if (e == TMS_LINK_LAST) return 0;
  }
}

// Checks the root nodes before anything changes: actions of the element's
// sections, each section at most once.
template <typename Node>
std::uint64_t checkRoots(Call& c, Node* tree, Sections* s, std::uint16_t at) {
  if (!tree) return c.fail(RES_INVALID_VALUE, at);
  int n = 0;
  for (Node* root = tree; root; root = root->next) {
    if (++n > kMaxRoots) return c.fail(RES_INVALID_VALUE, at);
    if (root->kind != LEK_ACTION) return c.fail(RES_INVALID_VALUE, at);
    const std::int32_t attribute = root->u.action.attribute;
    if (attribute == 4) return c.fail(RES_NOT_SUPPORTED, at);
    int slot = s->slotOf(attribute);
    if (slot < 0 || s->brought[slot]) return c.fail(RES_INVALID_VALUE, at);  // unknown or twice
    s->brought[slot] = true;
    s->roots[slot] = root;
  }
  return 0;
}

// Deletes the sections the tree does not bring and walks each brought one,
// in section order; moves the counter of every action whose walk changed it.
template <typename Node>
std::uint64_t writeSections(Call& c, Sections* s, bool given, TreeContext ctx, std::int32_t* changed,
                            std::uint16_t deleteAt, std::uint16_t walkAt, std::uint16_t counterAt) {
  // Every brought tree's shape first, so that a malformed one (a cycle among
  // its pointers) is refused before a section is deleted or written.
  for (int i = 0; given && i < s->count; ++i)
    if (s->brought[i])
      if (std::uint64_t r = sfc::sfc_LEleTreeShapeCheck(static_cast<const Node*>(s->roots[i])); failed(r))
        return c.callee(r, walkAt);
  for (int i = 0; i < s->count; ++i) {
    if (s->stored[i] && !(given && s->brought[i])) {
      if (std::uint64_t r = srv_LEleDeepDelete(c.t(), s->stored[i]); failed(r)) return c.callee(r, deleteAt);
      *changed = 1;
    }
    if (!given || !s->brought[i]) continue;
    std::uint64_t written = 0;
    std::int32_t walked = 0;
    std::uint64_t r = walkRoot(c.t(), static_cast<Node*>(s->roots[i]), ctx, &written, &walked);
    if (failed(r)) return c.callee(r, walkAt);
    *changed |= walked;
    ctx.predecessor = written;
    if (walked) {
      void* rec = nullptr;
      if (std::uint64_t w = tms_ObjectWrite(c.t(), written, &rec); failed(w)) return c.callee(w, counterAt);
      if (!recordHolds(written, rec::action::kSize)) return c.fail(RES_DB_INCONSISTENT, counterAt);
      rec::action::changeCount.set(rec, static_cast<std::uint16_t>(rec::action::changeCount.get(rec) + 1));
    }
  }
  return 0;
}

bool sectionSetChanged(const Sections& s, bool given) {
  for (int i = 0; i < s.count; ++i)
    if ((s.stored[i] != 0) != (given && s.brought[i])) return true;
  return false;
}

std::uint64_t stamp(Call& c, std::uint64_t id, std::int32_t changed, std::uint16_t at) {
  std::uint64_t r = srv_TimestampUpdate(c.t(), id, changed, 0);
  return failed(r) ? c.callee(r, at) : 0;
}

// ---- Step --------------------------------------------------------------------------------

template <Gen G, typename Node>
std::uint64_t stepUpdate(std::int32_t fid, std::uint64_t step, std::int32_t given, Node* tree, std::uint16_t t) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (given && !tree) return c.fail(RES_INVALID_VALUE, 13);  // a program announced but none given
  // A refusal after a change leaves a caller's transaction as it was.
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 14);
  if constexpr (G == Gen::Base) {
    if (kindOf(step) != OK_STEP) return c.fail(RES_WRONG_SFC_ELEMENT, 1);
    if (std::uint64_t r = writeCheck(c, step, 2)) return r;
  } else {
    if (std::uint64_t r = writeCheck(c, step, 1)) return r;
    if (kindOf(step) != OK_STEP) return c.fail(RES_WRONG_SFC_ELEMENT, 2);
  }
  TreeContext ctx;
  ctx.element = step;
  ctx.parent = ctx.predecessor = step;
  if constexpr (G != Gen::Base)
    if (std::uint64_t r = placeOf(c, step, LK_SEQ_STEP, &ctx.sequence, &ctx.container, 3)) return r;
  Sections s{kStepSections, 3};
  if (std::uint64_t r = listSections(c, step, nullptr, &s, 4)) return r;
  if (given)
    if (std::uint64_t r = checkRoots(c, tree, &s, 5)) return r;
  std::int32_t changed = 0;
  if (std::uint64_t r = writeSections<Node>(c, &s, given != 0, ctx, &changed, 6, 7, 8)) return r;
  if (sectionSetChanged(s, given != 0)) {
    if constexpr (G == Gen::Base) {
      bool missing = false;
      if (std::uint64_t r = parentOver(c, LK_SEQ_STEP, step, &ctx.sequence, &missing, 9)) return r;
      if (missing) return c.fail(RES_DB_INCONSISTENT, 9);
      if (std::uint64_t r = parentOver(c, LK_ELEMENT, ctx.sequence, &ctx.container, &missing, 9)) return r;
      if (missing) return c.fail(RES_DB_INCONSISTENT, 9);
      if (std::uint64_t r = simMapping(c, ctx.container, 14, 0, 10)) return r;
      if (std::uint64_t r = simMapping(c, step, 4, 0, 11)) return r;
    } else {
      if (std::uint64_t r = notice(c, ctx.container, ctx.sequence, 0, 14, 10)) return r;
      if (std::uint64_t r = notice(c, ctx.container, step, 4, 0, 11)) return r;
    }
  }
  if (std::uint64_t r = stamp(c, step, changed, 12)) return r;
  return c.ok();
}

// ---- Sequence ----------------------------------------------------------------------------

template <typename Node>
std::uint64_t sequenceUpdate(std::int32_t fid, std::uint64_t id, std::int32_t given, Node* tree, std::uint16_t t) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (given && !tree) return c.fail(RES_INVALID_VALUE, 13);  // a program announced but none given
  // A refusal after a change leaves a caller's transaction as it was.
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 14);
  if (std::uint64_t r = srv_SSeqId2SeqId(c.t(), &id); failed(r)) return c.callee(r, 1);
  if (std::uint64_t r = writeCheck(c, id, 2)) return r;
  TreeContext ctx;
  switch (kindOf(id)) {
    case OK_CHART: {
      std::uint64_t body = 0;
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), id, &body); failed(r)) return c.callee(r, 3);
      if (kindOf(body) != OK_SFC_BODY) return c.fail(RES_NOT_SFC, 3);
      id = body;
      ctx.container = body;
      break;
    }
    case OK_BLOCK_TYPE: ctx.container = id; break;
    case OK_SEQ: {
      bool missing = false;
      if (std::uint64_t r = parentOver(c, LK_ELEMENT, id, &ctx.container, &missing, 3)) return r;
      if (missing) return c.fail(RES_DB_INCONSISTENT, 3);
      break;
    }
    default: return c.fail(RES_WRONG_SFC_ELEMENT, 3);
  }
  ctx.sequence = id;
  ctx.parent = ctx.predecessor = id;
  Sections s{kSeqSections, 2};
  if (std::uint64_t r = listSections(c, id, srv_SelectActions, &s, 4)) return r;
  if (given)
    if (std::uint64_t r = checkRoots(c, tree, &s, 5)) return r;
  std::int32_t changed = 0;
  if (std::uint64_t r = writeSections<Node>(c, &s, given != 0, ctx, &changed, 6, 7, 8)) return r;
  if (std::uint64_t r = stamp(c, id, changed, 12)) return r;
  return c.ok();
}

// ---- Transition and trigger --------------------------------------------------------------

// The stored condition of a transition or trigger (0 when none).
std::uint64_t conditionOf(Call& c, std::uint64_t owner, std::uint64_t* condition, std::uint16_t at) {
  std::uint8_t cursor[16] = {};
  *condition = 0;
  std::uint64_t r = tms_PcLinkNext(c.t(), MODE_FIRST, LK_ELEMENT, owner, cursor, condition);
  if (errorId(r) == TMS_LINK_NONE) {
    *condition = 0;
    return 0;
  }
  if (failed(r) && errorId(r) != TMS_LINK_LAST) return c.callee(r, at);
  if (kindOf(*condition) != OK_CONDITION) return c.fail(RES_DB_INCONSISTENT, at);
  return 0;
}

// Writes or removes the condition; moves the owner's counter when it changed.
// stored gets whether a condition was stored before.
template <typename Node, typename Counter>
std::uint64_t writeCondition(Call& c, std::uint64_t owner, std::int32_t given, Node* tree, const TreeContext& ctx,
                             Counter counter, std::size_t recordSize, bool* stored, std::int32_t* changed) {
  std::uint64_t condition = 0;
  if (std::uint64_t r = conditionOf(c, owner, &condition, 4)) return r;
  *stored = condition != 0;
  if (given) {
    if (!tree) return c.fail(RES_INVALID_VALUE, 5);
    std::uint64_t written = 0;
    if (std::uint64_t r = walkRoot(c.t(), tree, ctx, &written, changed); failed(r)) return c.callee(r, 7);
  } else if (condition) {
    if (std::uint64_t r = srv_LEleDeepDelete(c.t(), condition); failed(r)) return c.callee(r, 6);
    *changed = 1;
  }
  if (*changed) {
    void* rec = nullptr;
    if (std::uint64_t r = tms_ObjectWrite(c.t(), owner, &rec); failed(r)) return c.callee(r, 8);
    if (!recordHolds(owner, recordSize)) return c.fail(RES_DB_INCONSISTENT, 8);
    counter.set(rec, static_cast<std::uint16_t>(counter.get(rec) + 1));
  }
  return 0;
}

template <Gen G, typename Node>
std::uint64_t transitionUpdate(std::int32_t fid, std::uint64_t transition, std::int32_t given, Node* tree,
                               std::uint16_t t) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (given && !tree) return c.fail(RES_INVALID_VALUE, 13);  // a program announced but none given
  // A refusal after a change leaves a caller's transaction as it was.
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 14);
  // Every generation checks the transition before writing it.
  if (std::uint64_t r = writeCheck(c, transition, 1)) return r;
  if (kindOf(transition) != OK_TRANSITION) return c.fail(RES_WRONG_SFC_ELEMENT, 2);
  TreeContext ctx;
  ctx.element = transition;
  ctx.parent = ctx.predecessor = transition;
  if constexpr (G != Gen::Base)
    if (std::uint64_t r = placeOf(c, transition, LK_SEQ_TRANSITION, &ctx.sequence, &ctx.container, 3)) return r;
  bool stored = false;
  std::int32_t changed = 0;
  if (std::uint64_t r = writeCondition(c, transition, given, tree, ctx, rec::transition::conditionChanges,
                                       rec::transition::kSize, &stored, &changed))
    return r;
  if (stored != (given != 0)) {
    if constexpr (G == Gen::Base) {
      if (std::uint64_t r = simMapping(c, transition, 1, 0, 10)) return r;
    } else {
      if (std::uint64_t r = notice(c, ctx.container, transition, 1, 0, 10)) return r;
    }
  }
  if (std::uint64_t r = stamp(c, transition, changed, 12)) return r;
  return c.ok();
}

template <typename Node>
std::uint64_t triggerUpdate(std::int32_t fid, std::uint64_t id, std::int32_t given, Node* tree, std::uint16_t t) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (given && !tree) return c.fail(RES_INVALID_VALUE, 13);  // a program announced but none given
  // A refusal after a change leaves a caller's transaction as it was.
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 14);
  if (std::uint64_t r = srv_SSeqId2SeqId(c.t(), &id); failed(r)) return c.callee(r, 1);
  if (kindOf(id) == OK_SEQ) {
    // The sequence's one trigger.
    std::uint8_t cursor[16] = {};
    std::uint64_t trigger = 0;
    std::uint64_t r = tms_PcLinkNextWithFilter(c.t(), MODE_FIRST, LK_ELEMENT, id, srv_SelectSeqTriggers, cursor,
                                               &trigger);
    const std::uint32_t e = errorId(r);
    if (e == 0 || e == TMS_LINK_NONE) return c.fail(RES_INVALID_VALUE, 2);
    if (e != TMS_LINK_LAST) return c.callee(r, 2);
    id = trigger;
  }
  if (kindOf(id) != OK_SEQ_TRIGGER) return c.fail(RES_WRONG_SFC_ELEMENT, 3);
  // The trigger's condition is written like any element: checked first.
  if (std::uint64_t r = writeCheck(c, id, 9)) return r;
  TreeContext ctx;
  bool missing = false;
  if (std::uint64_t r = parentOver(c, LK_ELEMENT, id, &ctx.sequence, &missing, 3)) return r;
  if (missing) return c.fail(RES_DB_INCONSISTENT, 3);
  if (std::uint64_t r = parentOver(c, LK_ELEMENT, ctx.sequence, &ctx.container, &missing, 3)) return r;
  if (missing) return c.fail(RES_DB_INCONSISTENT, 3);
  ctx.parent = ctx.predecessor = id;
  bool stored = false;
  std::int32_t changed = 0;
  if (std::uint64_t r = writeCondition(c, id, given, tree, ctx, rec::seq_trigger::conditionChanges,
                                       rec::seq_trigger::kSize, &stored, &changed))
    return r;
  if (std::uint64_t r = stamp(c, id, changed, 12)) return r;
  return c.ok();
}

}  // namespace

extern "C" {

TALVEX_API TvResult sfc_StepProgramUpdate(TvObjectId step, int32_t programGiven, LEleNode* tree, TvTransaction t) {
  return stepUpdate<Gen::Base>(0x702D5, step, programGiven, tree, t);
}
TALVEX_API TvResult sfc_StepProgramUpdateV6_0(TvObjectId step, int32_t programGiven, LEleNodeV6_0* tree,
                                              TvTransaction t) {
  return stepUpdate<Gen::V6_0>(0x702D6, step, programGiven, tree, t);
}
TALVEX_API TvResult sfc_StepProgramUpdateV8_2(TvObjectId step, int32_t programGiven, LEleNodeV8_2* tree,
                                              TvTransaction t) {
  return stepUpdate<Gen::V8_2>(0x702D7, step, programGiven, tree, t);
}
TALVEX_API TvResult sfc_SequenceProgramUpdate(TvObjectId sequence, int32_t programGiven, LEleNodeV6_0* tree,
                                              TvTransaction t) {
  return sequenceUpdate(0x702DA, sequence, programGiven, tree, t);
}
TALVEX_API TvResult sfc_SequenceProgramUpdateV8_2(TvObjectId sequence, int32_t programGiven, LEleNodeV8_2* tree,
                                                  TvTransaction t) {
  return sequenceUpdate(0x702DB, sequence, programGiven, tree, t);
}
TALVEX_API TvResult sfc_TransitionConditionUpdate(TvObjectId transition, int32_t programGiven, LEleNode* tree,
                                                  TvTransaction t) {
  return transitionUpdate<Gen::Base>(0x70339, transition, programGiven, tree, t);
}
TALVEX_API TvResult sfc_TransitionConditionUpdateV6_0(TvObjectId transition, int32_t programGiven,
                                                      LEleNodeV6_0* tree, TvTransaction t) {
  return transitionUpdate<Gen::V6_0>(0x7033A, transition, programGiven, tree, t);
}
TALVEX_API TvResult sfc_TransitionConditionUpdateV8_2(TvObjectId transition, int32_t programGiven,
                                                      LEleNodeV8_2* tree, TvTransaction t) {
  return transitionUpdate<Gen::V8_2>(0x7033B, transition, programGiven, tree, t);
}
TALVEX_API TvResult sfc_TriggerConditionUpdate(TvObjectId trigger, int32_t programGiven, LEleNodeV6_0* tree,
                                               TvTransaction t) {
  return triggerUpdate(0x7033E, trigger, programGiven, tree, t);
}
TALVEX_API TvResult sfc_TriggerConditionUpdateV8_2(TvObjectId trigger, int32_t programGiven, LEleNodeV8_2* tree,
                                                   TvTransaction t) {
  return triggerUpdate(0x7033F, trigger, programGiven, tree, t);
}

}  // extern "C"

}  // namespace talvex::sfc::program_updates
