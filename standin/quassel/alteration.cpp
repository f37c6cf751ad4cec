// Alteration flags: 64 flags (0..63) per object, kept by the store under the
// object's program (or under the object itself when it belongs to no
// program): read and written by id in one step, journaled with the change,
// stored as a key row per altered object, and a program's flags cleared in
// one walk over the objects it keeps flags of (alteration_flags.h). Here:
// the catalogue of which change sets which flag, and the readers.
#include <quassel.h>
#include <quassel/alteration.h>

#include <vector>

#include <talvex/kinds.h>
#include <talvex/results.h>

#include "../common/inject.h"
#include "answer.h"
#include "control.h"
#include "index.h"
#include "store.h"

using talvex::quassel::store;
using talvex::quassel::answer;

namespace {

enum : std::int32_t { F_FLAG_GET = 0xF0110, F_FLAGS_RESET_ALL, F_FLAG_SET };

// The program found above an object's owner, kept for the next object under
// the same owner: the walk reads only owner links, kinds and CPUs' programs,
// which change only with the store's shape generation (a move, a CPU's
// program set or removed, and the undo of either by an abort or an undo).
struct OwnerMemo {
  std::uint64_t shape = 0;  // 0: nothing kept
  std::uint64_t from = 0;   // the owner whose walk it is
  std::uint64_t program = 0;
};
OwnerMemo ownerMemo;

// The owner of an object's flag entry: its program, else the object itself,
// found by the walk up from its owner.
[[gnu::noinline]] std::uint64_t ownerWalked(const talvex::quassel::Object* object) {
  auto& s = store();
  const std::uint64_t id = object->id;
  if (object->kind == OK_PROGRAM) return id;
  if (object->kind != OK_CPU && object->owner) {
    const std::uint64_t shape = s.shapeGeneration();
    if (ownerMemo.shape == shape && ownerMemo.from == object->owner) return ownerMemo.program;
    // The walk from the owner up; kept only when it ends at a program.
    std::uint64_t program = 0;
    for (std::uint64_t at = object->owner; at;) {
      const auto* o = s.find(at);
      if (!o) break;
      if (o->kind == OK_PROGRAM) {
        program = o->id;
        break;
      }
      if (o->kind == OK_CPU) {
        program = s.inverse(ILK_REPLICATION, o->id);
        break;
      }
      at = o->owner;
    }
    // (A CPU without a program is not kept: that answer may come from a part
    // of the folder that could not be read.)
    if (program) ownerMemo = OwnerMemo{shape, object->owner, program};
    return program ? program : id;
  }
  if (object->kind == OK_CPU) {
    const std::uint64_t program = s.inverse(ILK_REPLICATION, id);
    return program ? program : id;
  }
  return id;  // owned by nothing
}
// Whether the kept walk answers for an object: it hangs under the owner last
// walked from and the shape has not changed since (the common case: a change
// writes one object of a program after another).
inline bool ownerKept(const talvex::quassel::Store& s, const talvex::quassel::Object* object) {
  return object->owner && ownerMemo.from == object->owner && object->kind != OK_PROGRAM && object->kind != OK_CPU &&
         ownerMemo.shape == s.shapeGeneration();
}
// The owner, answered inline from the kept walk when it answers.
inline std::uint64_t ownerOf(const talvex::quassel::Object* object) {
  return ownerKept(store(), object) ? ownerMemo.program : ownerWalked(object);
}
std::uint64_t ownerOf(std::uint64_t id) {
  const auto* o = store().find(id);
  return o ? ownerOf(o) : id;
}

// The flags of an object (kept under owner) in *flags: 0, or the error id
// of the source's flags of owner that could not be read.
std::uint32_t flagsOf(std::uint64_t owner, std::uint64_t id, std::uint64_t* flags) {
  auto& s = store();
  *flags = 0;
  if (std::uint32_t e = s.flagNeed(owner, id)) return e;
  *flags = s.flagsOf(owner, id);
  return 0;
}

// ---- the catalogue ---------------------------------------------------------
// Which flag a change sets on which object (the store's README lists it).
// Each number means one change for one kind of object.

constexpr std::uint64_t bit(int flag) { return std::uint64_t(1) << flag; }

// The flags that making an object of a kind sets on it.
std::uint64_t createdFlags(std::uint16_t kind) {
  switch (kind) {
    case OK_STEP:
    case OK_TRANSITION: return bit(1);
    case OK_PARA:
    case OK_PARA_TYPE:
    case OK_BLOCK:
    case OK_BLOCK_TYPE:
    case OK_AS_TASK:
    case OK_PROC_GROUP:
    case OK_GLOBAL_VAR:
    case OK_CHART:
    case OK_JIX_BODY:
    case OK_SFC_BODY:
    case OK_ACTION:
    case OK_PROC_SEQ_ELEM:
    case OK_CONNECTION:
    case OK_SEQ_TRIGGER:
    case OK_SEQ: return bit(0);
    default: return 0;
  }
}

// The flags that a write of an object's record sets on it.
std::uint64_t writtenFlags(std::uint16_t kind) {
  switch (kind) {
    case OK_PARA:
    case OK_BLOCK: return bit(24);
    case OK_PARA_TYPE: return bit(9) | bit(30);
    case OK_BLOCK_TYPE: return bit(48);
    case OK_AS_TASK: return bit(13);
    case OK_PROC_GROUP: return bit(15);
    case OK_GLOBAL_VAR: return bit(11);
    case OK_CHART:
    case OK_JIX_BODY:
    case OK_PROC_SEQ_ELEM: return bit(1);
    case OK_SFC_BODY: return bit(40);
    case OK_STEP: return bit(14);
    case OK_TRANSITION: return bit(9);
    case OK_CONNECTION: return bit(3);
    case OK_ACTION:
    case OK_SEQ_TRIGGER:
    case OK_SEQ: return bit(0);
    default: return 0;
  }
}

// The flags that a change of one of an object's own attributes, properties or
// user-defined attributes (objects it owns) sets on it.
std::uint64_t attributeFlags(std::uint16_t kind) {
  return kind == OK_PARA ? bit(23) : writtenFlags(kind);
}

// Whether a kind is a logic element of an SFC action or condition, whose
// changes count for the step or transition above it.
bool isLogic(std::uint16_t kind) {
  return kind == OK_CONDITION || kind == OK_ASSIGNMENT_STATEMENT || kind == OK_BOOLEAN_EXPRESSION ||
         kind == OK_COMPARISON || kind == OK_PRIM_EXPR || kind == OK_ACTION;
}


bool marking = true;  // quassel_ctl_AlterationMarking

// ORs flags into an object's flags (nothing when they are all set already).
[[gnu::noinline]] std::uint32_t markWalked(std::uint16_t t, const talvex::quassel::Object* o, std::uint64_t flags) {
  if (talvex::quassel::injectionOn)
    if (std::uint32_t e = talvex::quassel::injector().hit("quassel_AlterationMark")) return e;
  auto& s = store();
  const std::uint64_t owner = ownerOf(o);
  if (std::uint32_t e = s.flagNeed(owner, o->id)) return e;
  s.flagsOr(t, owner, o->id, flags);
  return 0;
}
// The same, made in a few steps when the kept walk answers the owner and the
// store can make the change inline (the common case: a change writes one
// object of a program after another, each changed before), so that a
// record's write costs little more with its flags than without them.
[[gnu::noinline]] std::uint32_t markKept(std::uint16_t t, const talvex::quassel::Object* o, std::uint64_t flags) {
  auto& s = store();
  if (!talvex::quassel::injectionOn && ownerKept(s, o) && s.flagsOrKept(t, ownerMemo.program, o->id, flags))
    return 0;
  return markWalked(t, o, flags);
}
// A change's flags: none when it sets none or marking is off, with no more
// than two tests in the caller.
[[gnu::always_inline]] inline std::uint32_t mark(std::uint16_t t, const talvex::quassel::Object* o,
                                                 std::uint64_t flags) {
  if (!flags || !marking) return 0;
  return markKept(t, o, flags);
}
std::uint32_t mark(std::uint16_t t, std::uint64_t id, std::uint64_t flags) {
  if (!flags || !id || !marking) return 0;
  const auto* o = store().find(id);
  return o ? mark(t, o, flags) : 0;
}

std::uint16_t kindOf(std::uint64_t id) {
  const auto* o = store().find(id);
  return o ? o->kind : std::uint16_t(OK_NONE);
}

std::uint64_t parentOver(std::uint16_t link, std::uint64_t child) {
  const auto* n = store().node(link, child);
  return n ? n->parent : 0;
}

// A change inside an SFC action or condition: flag 0 on every action above
// the element and on the step or transition that holds them.
std::uint32_t logicChanged(std::uint16_t t, std::uint64_t element) {
  std::uint64_t at = element;
  for (int depth = 0; at && depth < 64; ++depth) {
    const std::uint16_t k = kindOf(at);
    if (k == OK_STEP || k == OK_TRANSITION) return mark(t, at, bit(0));
    if (k == OK_ACTION)
      if (std::uint32_t e = mark(t, at, bit(0))) return e;
    if (!isLogic(k)) return 0;
    std::uint64_t up = parentOver(LK_ELEMENT, at);
    at = up ? up : store().find(at)->owner;
  }
  return 0;
}

// The SFC chart body above a step or transition held by a sequence or branch.
std::uint64_t sfcBodyAbove(std::uint64_t id) {
  auto& s = store();
  for (const auto* o = s.find(id); o; o = o->owner ? s.find(o->owner) : nullptr)
    if (o->kind == OK_SFC_BODY) return o->id;
  return 0;
}

// The program of an object (0 when it belongs to none).
std::uint64_t programOf(std::uint64_t id) {
  const std::uint64_t owner = ownerOf(id);
  return kindOf(owner) == OK_PROGRAM ? owner : 0;
}

// What making or removing a link between parent and child sets.
std::uint32_t linkChanged(std::uint16_t t, std::uint16_t link, std::uint64_t child, std::uint64_t parent,
                          bool made) {
  const std::uint16_t pk = kindOf(parent);
  const std::uint16_t ck = kindOf(child);
  switch (link) {
    case LK_CONNECTION:
    case LK_GLOBAL_VAR_CONNECTION:
      // The source end of a connection.
      if (pk == OK_PARA) return mark(t, parent, bit(made ? 1 : 28));
      if (pk == OK_GLOBAL_VAR) return mark(t, parent, bit(2));
      return 0;
    case LK_PROC_SEQ_ELEM:
      if (pk == OK_BLOCK) return mark(t, parent, bit(1));
      if (pk == OK_SFC_BODY) return mark(t, parent, bit(5));
      return 0;
    case LK_RUN_SEQ: {
      const bool group = ck == OK_PROC_GROUP;
      std::uint64_t flags = 0;
      if (pk == OK_AS_TASK) flags = bit(group ? 16 : 15);
      if (pk == OK_PROC_GROUP) flags = bit(group ? 20 : 19);
      if (pk == OK_PROGRAM) flags = bit(3);
      if (std::uint32_t e = mark(t, parent, flags)) return e;
      if (made && ck == OK_PROC_SEQ_ELEM) return mark(t, child, bit(1));
      if (made && group) return mark(t, child, bit(21));
      return 0;
    }
    case LK_CONTENT:
      if (pk == OK_BLOCK) return mark(t, parent, bit(2));
      if (pk == OK_JIX_BODY) return mark(t, parent, bit(2));
      return 0;
    case LK_SEQ_STEP:
    case LK_SEQ_TRANSITION:
      return mark(t, pk == OK_SFC_BODY ? parent : sfcBodyAbove(parent), bit(1));
    case LK_ELEMENT:
      if (pk == OK_STEP || pk == OK_TRANSITION) return mark(t, parent, bit(0));
      return isLogic(pk) ? logicChanged(t, parent) : 0;
    case LK_TYPE_MEMBER:
      return pk == OK_BLOCK_TYPE ? mark(t, parent, bit(30)) : 0;
    default: return 0;
  }
}

// One flag of an object set or cleared: the answer word.
std::uint64_t flagSet(std::uint16_t t, std::uint64_t id, std::int32_t flag, std::int32_t on) {
  auto& s = store();
  if (std::uint32_t e = s.checkWrite(t)) return answer(e, F_FLAG_SET);
  if (flag < 0 || flag >= TMS_ALTERATION_FLAGS) return answer(TMS_BAD_ARGUMENT, F_FLAG_SET);
  if (!s.find(id)) return answer(RES_NOT_FOUND, F_FLAG_SET);
  const std::uint64_t owner = ownerOf(id);
  std::uint64_t flags = 0;
  if (std::uint32_t e = flagsOf(owner, id, &flags)) return answer(e, F_FLAG_SET);
  const std::uint64_t bit = std::uint64_t(1) << flag;
  s.flagsPut(t, owner, id, on ? flags | bit : flags & ~bit);
  return 0;
}

}  // namespace

namespace talvex::quassel {

std::uint32_t alterationCreated(std::uint16_t t, std::uint64_t id) {
  const std::uint16_t kind = kindOf(id);
  if (std::uint32_t e = mark(t, id, createdFlags(kind))) return e;
  if (kind == OK_CHART) return mark(t, programOf(id), bit(3));
  if (isLogic(kind) && kind != OK_ACTION) return logicChanged(t, id);
  return 0;
}

std::uint32_t alterationWritten(std::uint16_t t, std::uint64_t id) {
  const auto* o = store().find(id);
  if (!o) return 0;
  switch (o->kind) {
    case OK_CPU: return mark(t, store().inverse(ILK_REPLICATION, id), bit(29));
    case OK_ATTRIBUTE:
    case OK_UDA:
    case OK_PROPERTY: return mark(t, o->owner, attributeFlags(kindOf(o->owner)));
    default: break;
  }
  if (isLogic(o->kind)) return logicChanged(t, id);
  return mark(t, o, writtenFlags(o->kind));
}

std::uint32_t alterationLinked(std::uint16_t t, std::uint16_t link, std::uint64_t child, std::uint64_t parent,
                               bool made) {
  return linkChanged(t, link, child, parent, made);
}

std::uint32_t alterationSinkLinked(std::uint16_t t, std::uint16_t kind, std::uint64_t a, std::uint64_t b,
                                   bool made) {
  if (kind != ILK_CONNECTION_SINK) return 0;
  // The sink is the end that is no connection.
  const std::uint64_t sink = kindOf(a) == OK_CONNECTION ? b : a;
  switch (kindOf(sink)) {
    case OK_PARA: return mark(t, sink, bit(made ? 1 : 28));
    case OK_GLOBAL_VAR: return mark(t, sink, bit(2));
    case OK_PRIM_EXPR: return logicChanged(t, sink);
    default: return 0;
  }
}

std::uint32_t alterationDeleting(std::uint16_t t, std::uint64_t id) {
  auto& s = store();
  const auto* o = s.find(id);
  if (!o) return 0;
  // Whatever held the object loses it.
  for (std::uint16_t link : {LK_CONNECTION, LK_GLOBAL_VAR_CONNECTION, LK_PROC_SEQ_ELEM, LK_RUN_SEQ, LK_CONTENT,
                             LK_SEQ_STEP, LK_SEQ_TRANSITION, LK_ELEMENT, LK_TYPE_MEMBER})
    if (std::uint64_t parent = parentOver(link, id))
      if (std::uint32_t e = linkChanged(t, link, id, parent, false)) return e;
  if (std::uint64_t other = s.inverse(ILK_CONNECTION_SINK, id))
    if (std::uint32_t e = alterationSinkLinked(t, ILK_CONNECTION_SINK, id, other, false)) return e;
  switch (o->kind) {
    case OK_ATTRIBUTE:
    case OK_UDA:
    case OK_PROPERTY: return mark(t, o->owner, attributeFlags(kindOf(o->owner)));
    case OK_CHART: return mark(t, programOf(id), bit(3));
    default: return isLogic(o->kind) && o->kind != OK_ACTION ? logicChanged(t, id) : 0;
  }
}

}  // namespace talvex::quassel

extern "C" {

uint64_t tms_AlterationFlagGet(uint16_t t, uint64_t id, int32_t flag, int32_t* set) {
  QUASSEL_INJECT("tms_AlterationFlagGet", F_FLAG_GET);
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return answer(e, F_FLAG_GET);
  if (!set) return answer(TMS_BAD_ARGUMENT, F_FLAG_GET);
  *set = 0;
  if (flag < 0 || flag >= TMS_ALTERATION_FLAGS) return answer(TMS_BAD_ARGUMENT, F_FLAG_GET);
  if (!s.find(id)) return answer(RES_NOT_FOUND, F_FLAG_GET);
  std::uint64_t flags = 0;
  if (std::uint32_t e = flagsOf(ownerOf(id), id, &flags)) return answer(e, F_FLAG_GET);
  *set = (flags >> flag) & 1u ? 1 : 0;
  return 0;
}

uint64_t tms_AlterationFlagsGet(uint16_t t, uint64_t id, uint64_t* flags) {
  QUASSEL_INJECT("tms_AlterationFlagsGet", F_FLAG_GET);
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return answer(e, F_FLAG_GET);
  if (!flags) return answer(TMS_BAD_ARGUMENT, F_FLAG_GET);
  *flags = 0;
  if (!s.find(id)) return answer(RES_NOT_FOUND, F_FLAG_GET);
  if (std::uint32_t e = flagsOf(ownerOf(id), id, flags)) return answer(e, F_FLAG_GET);
  return 0;
}

uint64_t tms_AlterationFlagsResetAll(uint16_t t, uint64_t program) {
  QUASSEL_INJECT("tms_AlterationFlagsResetAll", F_FLAGS_RESET_ALL);
  auto& s = store();
  if (std::uint32_t e = s.checkWrite(t)) return answer(e, F_FLAGS_RESET_ALL);
  const auto* o = s.find(program);
  if (!o) return answer(RES_NOT_FOUND, F_FLAGS_RESET_ALL);
  if (o->kind != OK_PROGRAM) return answer(RES_WRONG_KIND, F_FLAGS_RESET_ALL);
  if (std::uint32_t e = s.flagsNeed(program)) return answer(e, F_FLAGS_RESET_ALL);
  s.flagsResetAll(t, program);
  return 0;
}

uint64_t tms_AlterationFlagSet(uint16_t t, uint64_t id, int32_t flag, int32_t on) {
  QUASSEL_INJECT("tms_AlterationFlagSet", F_FLAG_SET);
  return flagSet(t, id, flag, on);
}

}  // extern "C"

uint64_t quassel_ctl_AlterationFlagSet(uint16_t t, uint64_t id, int32_t flag, int32_t on) {
  return flagSet(t, id, flag, on);
}

void quassel_ctl_AlterationMarking(int on) { marking = on != 0; }

std::uint32_t quassel_idx_AlteredObjects(std::uint16_t t, std::uint64_t program, std::vector<std::uint64_t>* ids) {
  ids->clear();
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return e;
  if (std::uint32_t e = s.flagsNeed(program)) return e;
  s.flagged(program, ids);
  return 0;
}

std::uint32_t quassel_idx_AlterationFlagsClear(std::uint16_t t, std::uint64_t program, std::uint64_t id) {
  auto& s = store();
  if (std::uint32_t e = s.checkWrite(t)) return e;
  if (std::uint32_t e = s.flagsNeed(program)) return e;
  if (!s.flagsOf(program, id)) return RES_NOT_FOUND;
  s.flagsPut(t, program, id, 0);
  return 0;
}
