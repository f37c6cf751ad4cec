// Alteration evaluation for a difference generation: the evaluator that turns
// an object's alteration flags (and those of the objects it depends on) into
// one ObjectAlteration record, and its two traversal visitors. It works in the
// caller's transaction and calls nothing but the store and the server.
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <vector>

#include <morrin.h>
#include <morrin/params/connections.h>
#include <morrin/client/exchange.h>
#include <morrin/core/filters.h>
#include <morrin/params/parawrite.h>
#include <morrin/charts/projects.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/blocks/types.h>
#include <quassel.h>
#include <records/block.h>
#include <records/para.h>
#include <records/para_type.h>
#include <records/prim_expr.h>

#include "gen_alteration.h"
#include "gen_walks.h"

namespace talvex::gen::alteration {
namespace {

// Location reported when one of the three gen_ functions below refuses its own arguments: a
// transaction handle outside the slot tables, or a null out.
constexpr std::uint16_t kBadArgumentAt = 90;

std::uint32_t errorOf(std::uint64_t word) { return rms_ErrorIdGet(word); }
// Counts every nonzero error id as a failure, the informations that end a walk or report a missing
// link included. Code that expects such an id must compare it first and call this afterwards.
bool failed(std::uint64_t word) { return errorOf(word) != 0; }
// Both codes deliver a child; the second also says that none follows, so a walk must handle the
// child before it stops.
bool isChild(std::uint32_t e) { return e == TMS_LINK_CHILD || e == TMS_LINK_LAST; }

// The kind of an object.
std::uint64_t kindGet(std::uint64_t id, std::uint16_t* kind) {
  *kind = 0;
  return tms_ObjectTypeGet(id, kind);
}

// Whether an object's stored record reaches at least to byte end.
bool holds(std::uint64_t id, std::size_t end) {
  // A size query that fails counts as too short, so a caller that asks first does not read bytes
  // it cannot vouch for.
  std::uint32_t size = 0;
  return !failed(tms_ObjectSizeGet(id, &size)) && size >= end;
}

// The record of an object of a kind, at least size bytes long; another kind
// or a shorter record is RES_DB_INCONSISTENT.
std::uint64_t readOf(std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::size_t size, const void** record) {
  *record = nullptr;
  std::uint64_t r = tms_ObjectRead(t, id, record);
  if (failed(r)) return r;
  std::uint16_t have = 0;
  if (std::uint64_t w = kindGet(id, &have); failed(w)) return w;
  // The pointer goes back to null on a mismatch, so the rejected bytes cannot be read by mistake.
  // The word made here has its own location 1; callers wrap it with the location of their step.
  if (have != kind || !holds(id, size)) {
    *record = nullptr;
    std::uint64_t w = 0;
    rms_ResultSet(RES_DB_INCONSISTENT, 1, 0, &w);
    return w;
  }
  return 0;
}

// The visitors learn nothing but the transaction handle, so they report
// through one slot per handle. The store hands out handles below 70; a
// handle outside the tables is refused, never used as an index.
constexpr std::size_t kSlotCount = 70;
// connection and globalVar are raised by gen_ChildrenAlterationGet and read in parameter();
// operandSource is raised in operandSource() and read in sourcesAltered(). The visitors only raise
// a slot, so whoever starts a traversal must clear it first, or a change found for an earlier
// object would be reported again.
struct Slots {
  std::array<std::int32_t, kSlotCount> connection{}, globalVar{}, operandSource{};
};
// Shared by all evaluations in the process and divided only by transaction handle: two evaluations
// under one handle must not overlap in time.
Slots g_slots;

// The handle is unsigned, so the upper bound is the whole check. Each gen_ function makes it
// before any slot is touched; the helpers index without asking again.
bool slotted(std::uint16_t t) { return t < kSlotCount; }

// Whether any of the flag numbers is set in the bits of an object's flags.
bool anyFlag(std::uint64_t bits, std::initializer_list<int> flags) {
  // The shift is done in 64 bits because flag numbers here go up to 55; each number must stay
  // below 64. With bits 0x2 and the flags {0, 1}, the masks 0x1 and 0x2 are tried and the second
  // one matches.
  for (int f : flags)
    if (bits & (std::uint64_t{1} << f)) return true;
  return false;
}

// Reads an object's stored record and its alteration flags; record may be
// null. Answers 0 or the failed call's word.
std::uint64_t flagsOf(std::uint16_t t, std::uint64_t id, std::uint64_t* bits, const void** record = nullptr) {
  *bits = 0;
  const void* r = nullptr;
  // The record is read even when the caller does not want it, so an unreadable object fails here
  // before its flags are asked for. On failure the caller's record pointer is left as it was.
  if (std::uint64_t w = tms_ObjectRead(t, id, &r); failed(w)) return w;
  if (std::uint64_t w = tms_AlterationFlagsGet(t, id, bits); failed(w)) return w;
  if (record) *record = r;
  return 0;
}

// The record byte +87 of a mapping object (0 when its record is shorter).
std::uint8_t mappingByte87(const void* record, std::uint64_t id) {
  // Offset 87 is the 88th byte, hence the 88. The 0 for a short record never equals the 9 that
  // ownMappingAltered looks for, so flag 2 alone tells no change there.
  if (!record || !holds(id, 88)) return 0;
  return static_cast<const std::uint8_t*>(record)[87];
}

// Fetches the mapping of an object into an aligned buffer of the size the server call works with,
// then copies the leading part into the struct. The struct is zeroed first, so it reads as
// unmapped when the call fails.
std::uint64_t mappingOf(std::uint16_t t, std::uint64_t object, SrvMappingResults* mr) {
  std::memset(mr, 0, sizeof *mr);
  alignas(8) std::uint8_t buffer[SRV_MAPPING_RESULTS_SIZE] = {};
  std::uint64_t r = srv_MappingResultsGet(t, object, buffer, 0);
  if (failed(r)) return r;
  std::memcpy(mr, buffer, sizeof *mr);
  return 0;
}

// Whether a mapping object of kind 0 or 3 tells a change: its flag 0, 4, 5
// or 6, or flag 2 when its record byte +87 is 9.
bool ownMappingAltered(std::uint64_t bits, const void* record, std::uint64_t id) {
  // The record byte matters only if flag 2 is set and none of the other four is. Bits 0x10 (flag
  // 4) answer true without looking at the record; bits 0x4 (flag 2) answer true with a byte of 9
  // and false with 8.
  return anyFlag(bits, {0, 4, 5, 6}) || (anyFlag(bits, {2}) && mappingByte87(record, id) == 9);
}

// Calls each(child) for the children of parent over a link, in order. A
// failed step of the walk is recorded at walkAt; each answers 0 to go on or
// an ended word. *any: whether there was a child.
template <typename Each>
std::uint64_t eachChild(Result& res, std::uint16_t t, std::uint16_t link, std::uint64_t parent,
                                     std::uint16_t walkAt, bool* any, Each each) {
  // The cursor belongs to this one walk, so a callback may start another eachChild, as the step
  // and transition walks do, without disturbing the outer one.
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint64_t r = tms_PcLinkNext(t, mode, link, parent, cursor, &child);
    const std::uint32_t e = errorOf(r);
    // Having no child is a normal end. *any is never set back to false, which lets eachTopo share
    // one variable over several walks.
    if (e == TMS_LINK_NONE) return 0;
    if (!isChild(e)) return res.callee(r, walkAt);
    if (any) *any = true;
    // The callback's word is passed on unchanged, because the callback has already recorded its
    // own location.
    if (std::uint64_t w = each(child)) return w;
    if (e == TMS_LINK_LAST) return 0;
  }
}

// The run-sequence elements of a block (block) or SFC chart body.
std::uint64_t runSeqElements(Result& res, std::uint16_t t, std::uint64_t object, std::uint64_t reference, bool block,
                             ObjectAlteration* out) {
  // Blocks and SFC bodies keep the same two indicators at different offsets. Flag 0 or 1 of any
  // element sets the first; only flag 0 of the reference element sets the second. For a block
  // whose reference element has flag 0, offsets 8 and 12 both become 1; with flag 1 alone only
  // offset 8 does. A reference of 0 matches no element.
  const std::size_t changed = block ? 8 : 84, referenceChanged = block ? 12 : 88;
  const std::uint16_t readAt = block ? 18 : 5, walkAt = block ? 20 : 6;
  bool any = false;
  std::uint64_t r = eachChild(res, t, LK_PROC_SEQ_ELEM, object, walkAt, &any, [&](std::uint64_t element) {
    std::uint64_t bits = 0;
    if (std::uint64_t w = flagsOf(t, element, &bits)) return res.callee(w, readAt);
    if (anyFlag(bits, {0, 1})) indicatorAt(out, changed) = 1;
    if (reference && element == reference && anyFlag(bits, {0})) indicatorAt(out, referenceChanged) = 1;
    return std::uint64_t{0};
  });
  if (r) return r;
  // A block must have at least one run-sequence element; an SFC body may have none.
  if (block && !any) return res.at(RES_DB_INCONSISTENT, 19);
  return 0;
}

// Where the SFC body walks of steps or transitions record their failures.
struct TopoAt {
  std::uint16_t none, walk, read;
};

// The steps (LK_SEQ_STEP) or transitions (LK_SEQ_TRANSITION) of an SFC chart
// body: they hang under its top-level sequences (and, in older data, under
// the body itself).
template <typename Each>
std::uint64_t eachTopo(Result& res, std::uint16_t t, std::uint64_t body, std::uint16_t link, const TopoAt& at,
                       Each each) {
  // The body itself comes first, then the sequences in link order. Only direct children of the
  // body are collected; sequences nested deeper are not searched.
  std::vector<std::uint64_t> holders{body};
  std::uint64_t r = eachChild(res, t, LK_ELEMENT, body, at.walk, nullptr, [&](std::uint64_t child) {
    std::uint16_t kind = 0;
    if (std::uint64_t w = kindGet(child, &kind); failed(w)) return res.callee(w, at.walk);
    if (kind == OK_SEQ || kind == OK_S_SEQ) holders.push_back(child);
    return std::uint64_t{0};
  });
  if (r) return r;
  // Shared by all holders: a sequence without elements is accepted as long as some other holder
  // has one. Only when the whole body yields none is the data called inconsistent.
  bool any = false;
  for (std::uint64_t holder : holders)
    if (std::uint64_t w = eachChild(res, t, link, holder, at.walk, &any, each)) return w;
  if (!any) return res.at(RES_DB_INCONSISTENT, at.none);
  return 0;
}

// Must match the kinds that gen_ParaSourcesAlterationGet accepts, since that visitor answers any
// other kind with RES_INVALID_VALUE.
bool isLogicElement(std::uint16_t kind) {
  return kind == OK_CONDITION || kind == OK_ASSIGNMENT_STATEMENT || kind == OK_BOOLEAN_EXPRESSION ||
         kind == OK_COMPARISON || kind == OK_PRIM_EXPR || kind == OK_ACTION;
}

// Clears the operand-source slot, traverses the logic tree below element and
// answers the slot.
std::uint64_t sourcesAltered(Result& res, std::uint16_t t, std::uint64_t element, std::uint16_t at,
                             std::int32_t* altered) {
  // Needed because the visitor never lowers the slot: without it, one altered operand would make
  // every later action or condition under this handle look altered.
  g_slots.operandSource[t] = 0;
  if (std::uint64_t r = srv_LEleTraversInEndorder(t, element, gen_ParaSourcesAlterationGet); failed(r))
    return res.callee(r, at);
  *altered = g_slots.operandSource[t] ? 1 : 0;
  return 0;
}

// Handles the steps, then the transitions. Each half records changes of the elements themselves
// (offsets 64 and 72) apart from changes of what feeds their logic (68 and 76); offset 60 is
// shared by both halves.
std::uint64_t sfcBody(Result& res, std::uint16_t t, std::uint64_t body, ObjectAlteration* out) {
  // A reference into the record, not a fresh variable: the caller may already have set offset 64
  // from the body's flag 3. In that case no action is examined and offset 68 stays 0.
  std::int32_t& stepAltered = indicatorAt(out, 64);
  std::uint64_t r = eachTopo(res, t, body, LK_SEQ_STEP, TopoAt{11, 12, 7}, [&](std::uint64_t step) {
    std::uint64_t bits = 0;
    if (std::uint64_t w = flagsOf(t, step, &bits)) return res.callee(w, 7);
    // Tested ahead of the shortcut below, so a later step can still set offset 60 after an earlier
    // one was found altered.
    if (anyFlag(bits, {1, 2, 14})) indicatorAt(out, 60) = 1;
    if (anyFlag(bits, {15, 0, 9, 18, 19})) stepAltered = 1;
    // Once one step is altered, the costlier look into the actions is skipped for it and for all
    // steps after it. The 0 continues the walk, it does not end it.
    if (stepAltered) return std::uint64_t{0};
    return eachChild(res, t, LK_ELEMENT, step, 10, nullptr, [&](std::uint64_t action) {
      std::uint16_t kind = 0;
      if (std::uint64_t w = kindGet(action, &kind); failed(w)) return res.callee(w, 10);
      if (stepAltered || kind != OK_ACTION) return std::uint64_t{0};
      std::uint64_t abits = 0;
      if (std::uint64_t w = flagsOf(t, action, &abits)) return res.callee(w, 8);
      if (anyFlag(abits, {0})) stepAltered = 1;
      if (stepAltered) return std::uint64_t{0};
      std::int32_t altered = 0;
      if (std::uint64_t w = sourcesAltered(res, t, action, 9, &altered)) return w;
      // Or-ed in because each traversal overwrites altered: an unchanged action must not erase
      // what an earlier one reported.
      indicatorAt(out, 68) |= altered;
      return std::uint64_t{0};
    });
  });
  if (r) return r;
  // Unlike offset 64, this one is not marked from the body's own flags, so it starts at 0 and the
  // first transition is always examined.
  std::int32_t& transitionAltered = indicatorAt(out, 72);
  return eachTopo(res, t, body, LK_SEQ_TRANSITION, TopoAt{16, 17, 13}, [&](std::uint64_t transition) {
    std::uint64_t bits = 0;
    if (std::uint64_t w = flagsOf(t, transition, &bits)) return res.callee(w, 13);
    if (anyFlag(bits, {1, 9})) indicatorAt(out, 60) = 1;
    if (anyFlag(bits, {0})) transitionAltered = 1;
    if (transitionAltered) return std::uint64_t{0};
    return eachChild(res, t, LK_ELEMENT, transition, 15, nullptr, [&](std::uint64_t condition) {
      std::uint16_t kind = 0;
      if (std::uint64_t w = kindGet(condition, &kind); failed(w)) return res.callee(w, 15);
      // Children of other kinds are passed over. A step's logic is entered through OK_ACTION only,
      // a transition's through any logic kind.
      if (!isLogicElement(kind)) return std::uint64_t{0};
      std::int32_t altered = 0;
      if (std::uint64_t w = sourcesAltered(res, t, condition, 14, &altered)) return w;
      indicatorAt(out, 76) |= altered;
      return std::uint64_t{0};
    });
  });
}

// The passed-on-outputs traversal hands its visitor an ordinal and flags that
// the children visitor does not use.
std::uint64_t passedOnVisit(std::uint16_t t, std::uint64_t object, std::uint64_t, std::int32_t) {
  return gen_ChildrenAlterationGet(t, object, 0, 0);
}

// Collects the parameter's own flags, those of its type, and then the changes around it: for
// direction 2 along the passed-on outputs, otherwise back along its sources. The findings from
// around it arrive through the connection and globalVar slots.
std::uint64_t parameter(Result& res, std::uint16_t t, std::uint64_t para, std::uint64_t bits, const void* record,
                        ObjectAlteration* out) {
  if (anyFlag(bits, {23, 24})) indicatorAt(out, 4) = 1;
  if (anyFlag(bits, {1, 28})) indicatorAt(out, 8) = 1;
  if (anyFlag(bits, {17})) indicatorAt(out, 12) = 1;
  if (anyFlag(bits, {3})) indicatorAt(out, 16) = 1;
  if (anyFlag(bits, {0})) indicatorAt(out, 24) = 1;
  // The length must be proved before the type id is taken from the record, or the read could run
  // past its end.
  if (!holds(para, rec::para::paraTypeId.end())) return res.at(RES_DB_INCONSISTENT, 21);
  const std::uint64_t typeId = rec::para::paraTypeId.get(record);
  const void* type = nullptr;
  if (std::uint64_t w = readOf(t, typeId, OK_PARA_TYPE, rec::para_type::direction.end(), &type); failed(w))
    return res.callee(w, 21);
  std::uint64_t typeBits = 0;
  if (std::uint64_t w = tms_AlterationFlagsGet(t, typeId, &typeBits); failed(w)) return res.callee(w, 21);
  if (anyFlag(typeBits, {29, 30})) indicatorAt(out, 4) = 1;
  // Cleared once for the whole evaluation and not per source, so changes add up along the chain.
  g_slots.connection[t] = 0;
  g_slots.globalVar[t] = 0;
  auto takeSlots = [&] {
    if (g_slots.connection[t]) indicatorAt(out, 8) = 1;
    if (g_slots.globalVar[t]) indicatorAt(out, 20) = 1;
  };
  // The visitor runs on each output the traversal delivers and leaves its findings in the slots.
  // Sources are not followed for this direction.
  if (rec::para_type::direction.get(type) == 2) {
    std::uint16_t count = 0;
    if (std::uint64_t w = srv_PassedOnOutVarsTraversInPreorder(t, para, &count, srv_NoFilter, srv_DummySelect,
                                                               passedOnVisit);
        failed(w))
      return res.callee(w, 22);
    takeSlots();
    return 0;
  }
  // The sources, followed through pass-through connections (interface
  // assignments) to the end of the chain; a chain that comes back to an
  // object already met ends there.
  std::uint64_t current = para, passThrough = para;
  // Starts with the parameter itself, so a chain that leads back to it is recognised as well.
  std::vector<std::uint64_t> met{para};
  for (;;) {
    std::uint8_t state[16] = {};
    std::uint64_t source = 0;
    std::int32_t type = 0, sourceKind = 0;
    std::uint64_t r = srv_ConnectSourcesGet(t, MODE_FIRST, current, srv_FilterTextualRefs, state, &source, &type,
                                            &sourceKind);
    const std::uint32_t e = errorOf(r);
    // If the last pass-through object has no source, the chain ends here with passThrough still
    // naming that object, and its flags are read after the loop.
    if (e == SRV_NO_CONNECTION) break;
    // The first source must also be the last: only SRV_LAST_CONNECTION goes on, and a plain
    // success is refused.
    if (e == 0) return res.at(RES_INVALID_VALUE, 23);
    if (e != SRV_LAST_CONNECTION) return res.callee(r, 25);
    const bool through = type == SRV_CONN_INTERFACE || type == SRV_CONN_INTERFACE_2;
    bool again = false;
    for (std::uint64_t m : met) again = again || m == source;
    // Example: P is fed by A through an interface connection, and A by B through an ordinary one.
    // The first round moves to A, the second visits B and stops, with passThrough at A. If A were
    // fed by P through an interface connection instead, P would already be in met: it is visited
    // once and the loop ends, again with passThrough at A.
    if (through && !again) {
      current = passThrough = source;
      met.push_back(source);
    }
    if (std::uint64_t w = gen_ChildrenAlterationGet(t, source, 0, 0); failed(w)) return res.callee(w, 24);
    takeSlots();
    if (!through || again) break;
  }
  // True only if at least one pass-through connection was followed. Only the last object of the
  // chain adds its own flags here; those before it count just through what the visitor put in the
  // slots.
  if (passThrough != para) {
    std::uint64_t pbits = 0;
    if (std::uint64_t w = flagsOf(t, passThrough, &pbits)) return res.callee(w, 26);
    if (anyFlag(pbits, {23, 24})) indicatorAt(out, 4) = 1;
    if (anyFlag(pbits, {17})) indicatorAt(out, 12) = 1;
    if (anyFlag(pbits, {1, 28})) indicatorAt(out, 8) = 1;
  }
  return 0;
}

// Operand of an SFC logic tree: whether the object feeding it changed.
std::uint64_t operandSource(Result& res, std::uint16_t t, std::uint64_t operand) {
  // The answer goes into this slot; the return value tells only whether the evaluation worked. A
  // set slot does not cut the work short, so a later failed read is still reported.
  std::int32_t& slot = g_slots.operandSource[t];
  const void* o = nullptr;
  if (std::uint64_t w = readOf(t, operand, OK_PRIM_EXPR, rec::prim_expr::operandKind.end(), &o); failed(w))
    return res.callee(w, 1);
  const std::uint8_t operandKind = rec::prim_expr::operandKind.get(o);
  // A constant has no source. It must leave here, because a missing connection is an inconsistency
  // for every other operand.
  if (operandKind == SRV_OPERAND_CONSTANT) return 0;
  std::uint64_t connection = 0;
  // The source is found in two steps: the operand is the sink of a connection, and that
  // connection's parent over LK_CONNECTION is the source. The "none" codes are compared before
  // failed(), which would otherwise report them as failed calls.
  std::uint64_t r = tms_InverseLinkGet(t, ILK_CONNECTION_SINK, operand, &connection);
  if (errorOf(r) == TMS_INVERSE_NONE) return res.at(RES_DB_INCONSISTENT, 20);
  if (failed(r)) return res.callee(r, 2);
  std::uint64_t source = 0;
  r = tms_PcLinkParentGet(t, LK_CONNECTION, connection, &source);
  if (errorOf(r) == TMS_NO_PARENT) return res.at(RES_DB_INCONSISTENT, 3);
  if (failed(r)) return res.callee(r, 4);
  std::uint64_t bits = 0;
  const void* s = nullptr;
  if (std::uint64_t w = flagsOf(t, source, &bits, &s)) return res.callee(w, 5);
  SrvMappingResults mr;
  // The operand kind decides which flags of the source count. Kinds 0 and 1 also look at the
  // mapping behind it, 2 and 3 at the source's flags alone.
  switch (operandKind) {
    case 0: {
      if (anyFlag(bits, {17, 3, 0})) slot = 1;
      const void* type = nullptr;
      if (!holds(source, rec::para::paraTypeId.end())) return res.at(RES_DB_INCONSISTENT, 6);
      if (std::uint64_t w = readOf(t, rec::para::paraTypeId.get(s), OK_PARA_TYPE,
                                       rec::para_type::direction.end(), &type);
          failed(w))
        return res.callee(w, 6);
      // For direction 2 the parameter's own flags decide; what feeds it is not looked at.
      if (rec::para_type::direction.get(type) == 2) return 0;
      std::uint64_t into = 0;
      r = tms_InverseLinkGet(t, ILK_CONNECTION_SINK, source, &into);
      // With nothing connected into the parameter, its own flag 28 counts; otherwise the flags of
      // the incoming connection do.
      if (errorOf(r) == TMS_INVERSE_NONE) {
        std::uint64_t again = 0;
        if (std::uint64_t w = flagsOf(t, source, &again)) return res.callee(w, 8);
        if (anyFlag(again, {28})) slot = 1;
      } else if (failed(r)) {
        return res.callee(r, 9);
      } else {
        std::uint64_t cbits = 0;
        if (std::uint64_t w = flagsOf(t, into, &cbits)) return res.callee(w, 7);
        if (anyFlag(cbits, {0, 3, 4, 5})) slot = 1;
      }
      std::uint8_t state[16] = {};
      std::uint64_t feeding = 0;
      std::int32_t type2 = 0, feedingKind = 0;
      r = srv_ConnectSourcesGet(t, MODE_FIRST, source, srv_FilterTextualRefs, state, &feeding, &type2, &feedingKind);
      const std::uint32_t e = errorOf(r);
      if (e == SRV_NO_CONNECTION) return 0;
      // Here a plain success is accepted too, unlike in parameter(): only the first source is
      // examined, however many there are.
      if (e != 0 && e != SRV_LAST_CONNECTION) return res.callee(r, 15);
      std::uint16_t feedingKind2 = 0;
      if (std::uint64_t w = kindGet(feeding, &feedingKind2); failed(w)) return res.callee(w, 15);
      // Only a global variable has more to tell, through its flags and its mapping. For any other
      // feeding object the checks above are enough.
      if (feedingKind2 != OK_GLOBAL_VAR) return 0;
      std::uint64_t gbits = 0;
      if (std::uint64_t w = flagsOf(t, feeding, &gbits)) return res.callee(w, 10);
      if (anyFlag(gbits, {11, 2})) slot = 1;
      if (std::uint64_t w = mappingOf(t, feeding, &mr)) return res.callee(w, 11);
      // An unmapped variable has no mapping object to read.
      if (!mr.mappedObjectId) return 0;
      std::uint64_t mbits = 0;
      const void* m = nullptr;
      // For mapping kind 1 the mapped object is judged by flags 0, 3, 4 and 5; for kinds 0 and 3
      // by ownMappingAltered, which also needs the record. Other kinds leave the slot as it is.
      if (mr.mappingKind == 1) {
        if (std::uint64_t w = flagsOf(t, mr.mappedObjectId, &mbits)) return res.callee(w, 13);
        if (anyFlag(mbits, {0, 3, 4, 5})) slot = 1;
      } else if (mr.mappingKind == 0 || mr.mappingKind == 3) {
        if (std::uint64_t w = flagsOf(t, mr.mappedObjectId, &mbits, &m)) return res.callee(w, 14);
        if (ownMappingAltered(mbits, m, mr.mappedObjectId)) slot = 1;
      }
      return 0;
    }
    case 1: {
      if (anyFlag(bits, {2})) slot = 1;
      if (std::uint64_t w = mappingOf(t, source, &mr)) return res.callee(w, 16);
      if (!mr.mapped) return 0;
      std::uint64_t mbits = 0;
      const void* m = nullptr;
      if (mr.mappingKind == 1) {
        if (std::uint64_t w = flagsOf(t, mr.mappedObjectId, &mbits)) return res.callee(w, 17);
        if (anyFlag(mbits, {0, 3, 4, 5})) slot = 1;
      } else if (mr.mappingKind == 0 || mr.mappingKind == 3) {
        if (std::uint64_t w = flagsOf(t, mr.mappedObjectId, &mbits, &m)) return res.callee(w, 18);
        if (ownMappingAltered(mbits, m, mr.mappedObjectId)) slot = 1;
      }
      return 0;
    }
    case 2:
      if (anyFlag(bits, {19, 24})) slot = 1;
      return 0;
    case 3:
      if (anyFlag(bits, {43, 55})) slot = 1;
      return 0;
    default:
      return res.at(RES_INVALID_VALUE, 19);
  }
}

}  // namespace
}  // namespace talvex::gen::alteration

namespace talvex::gen {

// Fills the record in stages: resolve the object, read its flags, set the class, then mark
// indicators by byte offset. The reference matters only for blocks and SFC bodies. After a failure
// the record may be partly filled and must not be used.
std::uint64_t gen_ObjectAlterationGet(std::uint16_t t, std::uint64_t object, std::uint64_t reference,
                                      ObjectAlteration* out) {
  Result res(kObjectAlterationGet);
  if (!out) return res.at(RES_INVALID_VALUE, alteration::kBadArgumentAt);
  // Done before the handle check, so every refusal except that of a null out leaves a zeroed
  // record.
  std::memset(out, 0, sizeof *out);
  if (!alteration::slotted(t)) return res.at(RES_INVALID_VALUE, alteration::kBadArgumentAt);
  std::uint16_t kind = 0;
  if (std::uint64_t w = alteration::kindGet(object, &kind); alteration::failed(w)) return res.callee(w, 2);
  // Charts and CPUs are evaluated through the object that srv_ReplicationIdGet names in their
  // place. The kind is asked again because the switches below must act on that object.
  if (kind == OK_CHART || kind == OK_CPU) {
    if (std::uint64_t r = srv_ReplicationIdGet(t, object, &object); alteration::failed(r)) return res.callee(r, 1);
    if (std::uint64_t w = alteration::kindGet(object, &kind); alteration::failed(w)) return res.callee(w, 1);
  }
  std::uint64_t bits = 0;
  const void* record = nullptr;
  // A kind handled in the second switch must be listed here too, or it leaves through the default
  // and never gets there.
  switch (kind) {
    case OK_PARA_TYPE: case OK_PARA: case OK_AS_TASK: case OK_GLOBAL_VAR: case OK_BLOCK_TYPE: case OK_BLOCK:
    case OK_PROC_GROUP: case OK_SFC_BODY: case OK_PROGRAM:
      if (std::uint64_t w = alteration::flagsOf(t, object, &bits, &record)) return res.callee(w, 2);
      break;
    default:
      // Other kinds are no error: the call succeeds and the record stays zeroed.
      return res.at(RES_OK, 42);
  }
  // Reads bits by reference, so it is of use only after flagsOf has filled them. For a task with
  // bits 0x2000 (flag 13), mark(4, {13}) sets the indicator at byte offset 4.
  auto mark = [&](std::size_t offset, std::initializer_list<int> flags) {
    if (alteration::anyFlag(bits, flags)) indicatorAt(out, offset) = 1;
  };
  SrvMappingResults mr;
  switch (kind) {
    case OK_PROGRAM:
      out->objectClass = kAlterProgram;
      mark(4, {29});
      mark(8, {0, 3});
      break;
    case OK_BLOCK_TYPE:
      out->objectClass = kAlterBlockType;
      mark(4, {30});
      mark(8, {48});
      mark(12, {0});
      break;
    case OK_PARA_TYPE:
      out->objectClass = kAlterParaType;
      mark(4, {9});
      mark(8, {11});
      mark(12, {0});
      break;
    case OK_AS_TASK: {
      out->objectClass = kAlterTask;
      mark(4, {13});
      mark(8, {15});
      mark(12, {16});
      mark(20, {0});
      if (std::uint64_t w = alteration::mappingOf(t, object, &mr)) return res.callee(w, 3);
      // Offset 16 is the one task indicator that comes from the mapped object and not from the
      // task's own flags.
      if (mr.mapped && mr.mappingKind == 1) {
        std::uint64_t mbits = 0;
        if (std::uint64_t w = alteration::flagsOf(t, mr.mappedObjectId, &mbits)) return res.callee(w, 4);
        if (alteration::anyFlag(mbits, {7, 8, 10})) indicatorAt(out, 16) = 1;
      }
      break;
    }
    case OK_PROC_GROUP:
      out->objectClass = kAlterGroup;
      mark(4, {15});
      mark(8, {19});
      mark(12, {20});
      mark(16, {21});
      mark(20, {24});
      mark(24, {0});
      break;
    case OK_GLOBAL_VAR: {
      out->objectClass = kAlterGlobalVar;
      mark(4, {11});
      mark(12, {2});
      if (std::uint64_t w = alteration::mappingOf(t, object, &mr)) return res.callee(w, 40);
      // Only mapping kind 1 counts here, whereas gen_ChildrenAlterationGet looks at kinds 0 and 3
      // of a global variable.
      if (mr.mappingKind == 1) {
        std::uint64_t mbits = 0;
        if (std::uint64_t w = alteration::flagsOf(t, mr.mappedObjectId, &mbits)) return res.callee(w, 41);
        if (alteration::anyFlag(mbits, {0, 3, 4, 5})) indicatorAt(out, 8) = 1;
      }
      break;
    }
    case OK_BLOCK: {
      // A record too short to hold the instance class is treated as an ordinary block, not as an
      // error.
      const bool instance =
          alteration::holds(object, rec::block::instanceClass.end()) && rec::block::instanceClass.get(record) == 1;
      out->objectClass = instance ? kAlterInstanceBlock : kAlterBlock;
      mark(4, {24});
      mark(8, {1});
      mark(16, {2});
      if (std::uint64_t w = alteration::runSeqElements(res, t, object, reference, true, out)) return w;
      break;
    }
    case OK_PARA:
      out->objectClass = kAlterPara;
      if (std::uint64_t w = alteration::parameter(res, t, object, bits, record, out)) return w;
      break;
    case OK_SFC_BODY: {
      out->objectClass = kAlterSfcBody;
      mark(4, {40});
      mark(8, {43});
      mark(12, {35});
      mark(16, {36});
      mark(20, {37});
      mark(24, {38});
      // The flags for offsets 28 to 56 in order; the numbers do not rise evenly, hence a table.
      // Flag 39 goes to 28, flag 25 to 32, and the last, flag 44, to 56.
      const int later[] = {39, 25, 26, 27, 28, 29, 30, 44};
      for (std::size_t i = 0; i < 8; ++i) mark(28 + 4 * i, {later[i]});
      mark(60, {1, 2});
      // This must precede sfcBody, which takes a 1 at offset 64 as a reason to leave the actions
      // unexamined.
      mark(64, {3});
      mark(80, {55});
      // runSeqElements sets the same offset for a changed element, so a 1 here can come from the
      // body or from its run sequence.
      mark(84, {5});
      if (std::uint64_t w = alteration::runSeqElements(res, t, object, reference, false, out)) return w;
      if (std::uint64_t w = alteration::sfcBody(res, t, object, out)) return w;
      break;
    }
    default:
      break;
  }
  return res.at(RES_OK, 42);
}

// Visitor for the logic traversal in sourcesAltered, which clears the slot beforehand. Only
// operands carry a source; the other logic kinds are accepted so that the traversal can pass
// through them.
std::uint64_t gen_ParaSourcesAlterationGet(std::uint16_t t, std::uint64_t element) {
  Result res(kParaSourcesAlterationGet);
  if (!alteration::slotted(t)) return res.at(RES_INVALID_VALUE, alteration::kBadArgumentAt);
  std::uint16_t kind = 0;
  if (std::uint64_t w = alteration::kindGet(element, &kind); alteration::failed(w)) return res.callee(w, 1);
  switch (kind) {
    case OK_CONDITION: case OK_ASSIGNMENT_STATEMENT: case OK_BOOLEAN_EXPRESSION: case OK_COMPARISON: case OK_ACTION:
      break;
    case OK_PRIM_EXPR:
      if (std::uint64_t w = alteration::operandSource(res, t, element)) return w;
      break;
    default:
      return res.at(RES_INVALID_VALUE, 21);
  }
  return res.at(RES_OK, 4095);
}

// Visitor that parameter() calls for each source and, by way of passedOnVisit, for each passed-on
// output. A parameter reports into the connection slot, a global variable into the globalVar slot;
// other kinds succeed without a finding.
std::uint64_t gen_ChildrenAlterationGet(std::uint16_t t, std::uint64_t object, std::int32_t, std::int32_t) {
  Result res(kChildrenAlterationGet);
  if (!alteration::slotted(t)) return res.at(RES_INVALID_VALUE, alteration::kBadArgumentAt);
  std::uint16_t kind = 0;
  if (std::uint64_t w = alteration::kindGet(object, &kind); alteration::failed(w)) return res.callee(w, 1);
  switch (kind) {
    case OK_PARA: {
      bool any = false;
      std::uint64_t r = alteration::eachChild(res, t, LK_CONNECTION, object, 24, &any, [&](std::uint64_t connection) {
        std::uint64_t bits = 0;
        if (std::uint64_t w = alteration::flagsOf(t, connection, &bits)) return res.callee(w, 22);
        if (alteration::anyFlag(bits, {0, 3, 4, 5})) alteration::g_slots.connection[t] |= 1;
        return std::uint64_t{0};
      });
      if (r) return r;
      // Without outgoing connections there are no connection flags to read, so the parameter's own
      // flags 1 and 28 stand in. With at least one connection they are not consulted.
      if (!any) {
        std::uint64_t bits = 0;
        if (std::uint64_t w = alteration::flagsOf(t, object, &bits)) return res.callee(w, 23);
        if (alteration::anyFlag(bits, {1, 28})) alteration::g_slots.connection[t] |= 1;
      }
      break;
    }
    case OK_GLOBAL_VAR: {
      std::uint64_t bits = 0;
      if (std::uint64_t w = alteration::flagsOf(t, object, &bits)) return res.callee(w, 1);
      if (alteration::anyFlag(bits, {11, 2})) alteration::g_slots.globalVar[t] |= 1;
      SrvMappingResults mr;
      if (std::uint64_t w = alteration::mappingOf(t, object, &mr)) return res.callee(w, 2);
      // The mapping adds to the variable's own flags and never lowers the slot: an unchanged
      // mapped object leaves an earlier finding in place.
      if (mr.mapped && (mr.mappingKind == 0 || mr.mappingKind == 3)) {
        std::uint64_t mbits = 0;
        const void* m = nullptr;
        if (std::uint64_t w = alteration::flagsOf(t, mr.mappedObjectId, &mbits, &m)) return res.callee(w, 3);
        if (alteration::ownMappingAltered(mbits, m, mr.mappedObjectId)) alteration::g_slots.globalVar[t] |= 1;
      }
      break;
    }
    default:
      break;
  }
  return res.at(RES_OK, 5);
}

}  // namespace talvex::gen
