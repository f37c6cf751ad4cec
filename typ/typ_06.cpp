// The Q2 block-type update: the stored type of a Q2 controller rewritten from
// a Q2 type-interface list in two passes (inputs, then outputs; Q2 types have
// no in/outs), what changed per parameter type kept in the change index, and
// every block of the type made to follow.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <talvex/gl_types.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>
#include <talvex/typ.h>

#include <morrin.h>
#include <quassel.h>
#include <records/block_type.h>
#include <records/para_type.h>

#include "gl_error.h"
#include "typ_lists.h"
#include "typ_update.h"

namespace talvex::typ {

namespace {

namespace bt = rec::block_type;
namespace pt = rec::para_type;

constexpr std::int32_t kQ2Update = 0xa00c9;

// A parameter type placed in this update whose change record is completed
// when the next parameter entry (or the end) comes.
struct Typ06Pending {
  // While this is set, finishPending() still has work to do; it clears the flag before anything
  // else, so calling it again for the same parameter type does nothing.
  bool active = false;
  // False for a newly created parameter type. The old values below then stay zero and
  // finishPending() does not compare them.
  bool reused = false;
  std::uint64_t id = 0;
  std::int32_t oldMc = 0;
  std::uint8_t old170 = 0, old171 = 0;
  char oldValue[257] = {};
  std::uint8_t oldSupplement[SRV_SUPPLEMENT_SIZE] = {};
};

// Carries one update from start to end. run() walks the list twice and calls header() first, which
// sets type_ and pair_ for everything after it; parameter() places one entry behind previous_,
// uda() writes the attributes that follow it, and finishPending() then compares old with new.
// finalSteps() writes the counts, walks the parameter types left over and hands the collected
// changes to blocksFollow().
class Q2Update {
 public:
  Q2Update(Call& c, std::uint64_t cpu, const OutFamily& family, Q2TypeInterfaceEntry** cursor, std::uint64_t* type,
           intptr_t* messages)
      : c_(c), t_(c.t()), cpu_(cpu), family_(family), cursor_(cursor), typeOut_(type), messages_(messages) {}

  std::uint64_t run();

 private:
  std::uint64_t header(Q2TypeInterfaceEntry* e);
  std::uint64_t parameter(Q2TypeInterfaceEntry* e, std::int32_t cls);
  std::uint64_t uda(Q2TypeInterfaceEntry* e);
  std::uint64_t finishPending();
  std::uint64_t task(Q2TypeInterfaceEntry* e);
  std::uint64_t finalSteps();

  Call& c_;
  std::uint16_t t_;
  std::uint64_t cpu_;
  const OutFamily& family_;
  // Points at the cursor of the calling function. parameter() moves it over the members of a
  // structure, so run() must read it again after that call instead of going on from its own entry
  // pointer.
  Q2TypeInterfaceEntry** cursor_;
  std::uint64_t* typeOut_;
  intptr_t* messages_;

  // previous_ is the parameter type placed last, or the type itself as long as none has been
  // placed.
  std::uint64_t program_ = 0, familyId_ = 0, type_ = 0, previous_ = 0;
  std::int32_t typeClass_ = 0;
  bool instanceFlag_ = false, mcBlock_ = false;
  std::uint8_t pair_[2] = {};
  std::unique_ptr<BlocksUpdateRecord> record_ = std::make_unique<BlocksUpdateRecord>();
  std::vector<std::uint64_t> allTasks_;
  std::size_t newTasks_ = 0;
  // flagIn_ and flagOut_ count only the parameters that kept flag176; in_ and out_ count them all,
  // and all_ is the sum of those two.
  std::uint16_t all_ = 0, in_ = 0, out_ = 0, flagIn_ = 0, flagOut_ = 0;
  // The object that receives the next attribute entries: the type after the header, then the
  // parameter type placed last. Zero makes uda() skip them.
  std::uint64_t udaOwner_ = 0;
  Typ06Pending pending_;
};

// Finds the stored type by name, overwrites its header data and makes it the anchor for the first
// parameter. An unknown name is an error, as this update does not create block types.
std::uint64_t Q2Update::header(Q2TypeInterfaceEntry* e) {
  const auto& h = e->u.header;
  char name[25] = {};
  fixedCopy(name, sizeof name, e->name, 24);
  std::uint64_t r = srv_BlockTypeIdGet(t_, program_, name, &type_);
  if (errorId(r) == SRV_NOT_FOUND) return c_.fail(RES_TYPE_NOT_FOUND, 11);
  if (failed(r)) return c_.callee(r, 11);
  *typeOut_ = type_;
  // Read before the type is changed, so the record holds the alarm inputs as they were.
  if (std::uint64_t x = srv_AlarmInputsGet(t_, type_, record_->alarmInputs); failed(x)) return c_.callee(x, 12);
  // The resource kind is the type class: 1 function block, 2 function.
  if (h.resKind != 1 && h.resKind != 2) return c_.fail(RES_INVALID_VALUE, 13);
  typeClass_ = h.resKind;
  BlockTypeSetRecord set;
  std::memset(&set, 0, sizeof set);
  std::memcpy(set.name, name, std::strlen(name));
  set.typeClass = typeClass_;
  set.typeMc = h.typeMc;
  set.flag446 = h.flag446;
  set.flag444 = h.flag444;
  set.operatorFlag = h.operatorFlag;
  set.dataType = static_cast<std::uint8_t>(e->dataType);
  char comment[81];
  fixedCopy(comment, sizeof comment, e->comment, 80);
  std::memcpy(set.comment, comment, 80);
  set.flag465 = h.flag465;
  TypeAddressRecord address;
  std::memset(&address, 0, sizeof address);
  address.first = h.flag444;
  pair_[0] = h.pair[0];
  pair_[1] = h.pair[1];
  // With flag446 set and a second number given, the second must be greater than the first: 2 and 3
  // pass, 2 and 2 are refused. A second number of 0 skips the check.
  if (h.flag446 && h.pair[1] && h.pair[1] <= h.pair[0]) return c_.fail(RES_INVALID_VALUE, 13);
  const void* rec = nullptr;
  if (std::uint64_t x = tms_ObjectRead(t_, type_, &rec); failed(x)) return c_.callee(x, 14);
  if (!recordHolds(type_, bt::kSize)) return c_.fail(RES_DB_INCONSISTENT, 14);
  // The comparison has to come before srv_BlockTypeUpdate, while the record still has the old
  // value. A difference raises instanceFlag_, which goes to blocksFollow() at the end.
  if (bt::graphicType.get(rec) != static_cast<std::uint8_t>(h.flag465)) instanceFlag_ = true;
  r = srv_BlockTypeUpdate(t_, type_, familyId_, &set, &address, 1);
  if (isAnyOf(errorId(r), {RES_MULTI_PIN_PARA_FIXED, 0x10227})) return c_.fail(errorId(r), 15);
  if (failed(r)) return c_.callee(r, 15);
  previous_ = type_;
  // Comes before any attribute of the list is written; the other way round, the new attributes of
  // the type would be exposed to the removal.
  if (std::uint64_t x = typeUdasRemove(t_, type_, 1); failed(x)) return c_.callee(x, 17);
  udaOwner_ = type_;
  return 0;
}

std::uint64_t Q2Update::task(Q2TypeInterfaceEntry* e) {
  return taskEntry(c_, type_, e->name, record_.get(), &newTasks_, &allTasks_);
}

std::uint64_t Q2Update::uda(Q2TypeInterfaceEntry* e) {
  // Without an owner the entry is passed over as a success. That is how attributes of an output in
  // pass 1, or of an input in pass 2, are kept from landing on the wrong object.
  if (!udaOwner_) return 0;
  char name[25] = {};
  char value[TYP_UDA_VALUE_MAX + 1] = {};
  bool written = false;
  return udaEntry(c_, udaOwner_, e->name, udaValue(e), name, value, &written);
}

// Completes the change record of the parameter type placed last. It waits until the attribute
// entries behind the parameter have been handled, because it reads the stored state, Y5_m_c
// included, as the new side of the comparison.
std::uint64_t Q2Update::finishPending() {
  if (!pending_.active) return 0;
  pending_.active = false;
  std::int32_t mc = 0;
  std::uint64_t failure = 0;
  if (textOf(t_, pending_.id, "Y5_m_c", &mc, &failure)) return c_.callee(failure, 23);
  const void* rec = nullptr;
  if (std::uint64_t x = tms_ObjectRead(t_, pending_.id, &rec); failed(x)) return c_.callee(x, 23);
  if (!recordHolds(pending_.id, pt::kSize)) return c_.fail(RES_DB_INCONSISTENT, 23);
  // A new parameter type has no earlier state, so only what it brings along counts: a fail-safe
  // mark or a nonzero Y5_m_c. parameter() has already noted the interface change.
  if (!pending_.reused) {
    if (pt::failSafeMark.get(rec)) record_->alarmsChanged = 1;
    if (mc) record_->mcChanged = 1;
    return 0;
  }
  std::uint8_t b170 = pt::paraFlag.get(rec), b171 = pt::forceFlag.get(rec);
  if (mc != pending_.oldMc) record_->mcChanged = 1;
  TypeChangeRecord change;
  std::memset(&change, 0, sizeof change);
  // Only a flag going from set to clear counts as lost: old 1 and new 0 gives 1, while old 0 and
  // new 1 gives 0.
  change.flag171Lost = pending_.old171 && !b171 ? 1 : 0;
  change.flag170Lost = pending_.old170 && !b170 ? 1 : 0;
  return changeRecordFinish(c_, pending_.id, pending_.oldValue, pending_.oldSupplement, change, &instanceFlag_);
}

// Places one parameter, cls 1 for an input and 2 for an output. The stored parameter type of that
// name is updated if it matches, otherwise a new one is created; either way it ends up behind
// previous_ and becomes pending_. The caller must have finished the pending one before, since it
// is overwritten here.
std::uint64_t Q2Update::parameter(Q2TypeInterfaceEntry* e, std::int32_t cls) {
  const auto& p = e->u.para;
  ParaTypeSetRecord set;
  std::memset(&set, 0, sizeof set);
  char name[25] = {};
  fixedCopy(name, sizeof name, e->name, 24);
  std::memcpy(set.name, name, 24);
  set.paraClass = cls;
  const std::int32_t dataType = e->dataType;
  set.dataType = dataType;
  set.subType = dataType == SRV_DT_STRING_254 ? SRV_STRING_MAX : 0;
  // Cleared where the list's value is not to be used: for structures, and for inputs of data type
  // 80. parameterFinish() then gets a null value.
  bool takeValue = true;
  if (cls == 1) {
    set.flag170 = p.flag170;
    set.flag171 = p.flag171;
    if (dataType == SRV_DT_STRUCT) takeValue = false;
    if (dataType == 80) {
      set.flag171 = 0;
      takeValue = false;
    }
  } else {
    // For outputs the two flags are fixed here and the list's own settings are not looked at; a
    // structure output has flag170 cleared again.
    set.flag170 = 1;
    set.flag171 = 1;
    if (dataType == SRV_DT_STRUCT) {
      set.flag170 = 0;
      takeValue = false;
    }
  }
  set.mc = p.mc;
  set.flag173 = p.flag173;
  if (set.flag173 == 1) {
    set.pair[0] = pair_[0];
    set.pair[1] = pair_[1];
  }
  set.flag176 = p.flag176;
  set.dynamic = p.dynamic;
  // The count is tested before this parameter is added, so 160 inputs can keep the flag and the
  // 161st loses it without an error. Outputs have their own count with the same limit.
  if ((cls == 1 ? flagIn_ : flagOut_) > 159) set.flag176 = 0;
  if (typeClass_ == 1 && set.mc == 1) mcBlock_ = true;
  TypeAddressRecord address;
  std::memset(&address, 0, sizeof address);
  address.first = p.address;
  if (dataType == 42 || dataType == 58) return c_.fail(RES_VALUE_SYNTAX, 32);
  if (dataType == 44) return c_.fail(RES_INVALID_VALUE, 32);
  if (dataType == SRV_DT_STRUCT) set.structFlag = 1;
  // Counted only after the data type checks, and after flag176 may have been cleared, so that the
  // totals written by finalSteps() agree with what is stored.
  ++all_;
  if (cls == 1) ++in_; else ++out_;
  if (set.flag176 == 1) {
    if (cls == 1) ++flagIn_; else ++flagOut_;
  }
  // The highest accepted count is 8191.
  if (all_ >= 8192) return c_.fail(RES_TOO_MANY_PARA_TYPES, 33);

  pending_ = Typ06Pending();
  std::uint64_t id = 0;
  // Not finding the name is a normal result here and leads to the creation below.
  std::uint64_t r = srv_ParaTypeIdGet(t_, name, type_, 0, 0, &id, 0);
  if (failed(r) && errorId(r) != SRV_NOT_FOUND) return c_.callee(r, 34);
  bool reuse = false;
  if (!failed(r)) {
    std::uint64_t o = orderCheck(t_, type_, previous_, id);
    if (errorId(o) == RES_EXISTS) return c_.fail(RES_EXISTS, 35);
    if (failed(o)) return c_.callee(o, 35);
    const void* rec = nullptr;
    if (std::uint64_t x = tms_ObjectRead(t_, id, &rec); failed(x)) return c_.callee(x, 36);
    if (!recordHolds(id, pt::kSize)) return c_.fail(RES_DB_INCONSISTENT, 36);
    // Reused only with the same class and data type; a structure also with
    // the same members.
    if (pt::direction.get(rec) == cls && pt::dataType.get(rec) == dataType) {
      reuse = true;
      if (dataType == SRV_DT_STRUCT) {
        // The comparison works on a copy of the cursor. The real one must still stand at the
        // structure entry, because either branch below reads the members again from there.
        Q2TypeInterfaceEntry* copy = *cursor_;
        std::uint64_t m = q2ParaTypesCompare(t_, 1, pt::structTypeId.get(rec), &copy);
        // Different members are no failure; they only send the parameter to the creation branch.
        if (errorId(m) == RES_MEMBERS_DIFFER) reuse = false;
        else if (failed(m)) return c_.callee(m, 37);
      }
    }
  }
  if (reuse) {
    const void* rec = nullptr;
    // The old value, Y5_m_c, flags and supplement must be collected before srv_ParaTypeUpdate,
    // since finishPending() compares them with the state after it.
    if (std::uint64_t x = srv_ValueGet(t_, id, pending_.oldValue, 0, 0); failed(x)) return c_.callee(x, 38);
    std::uint64_t failure = 0;
    if (textOf(t_, id, "Y5_m_c", &pending_.oldMc, &failure)) return c_.callee(failure, 38);
    if (std::uint64_t x = tms_ObjectRead(t_, id, &rec); failed(x)) return c_.callee(x, 38);
    pending_.old171 = pt::forceFlag.get(rec);
    pending_.old170 = pt::paraFlag.get(rec);
    std::uint64_t memberOwner = pt::structTypeId.get(rec);
    std::uint64_t sp = srv_SupplementAttrGet(t_, id, pending_.oldSupplement);
    if (failed(sp) && errorId(sp) != SRV_NO_SUPPLEMENT) return c_.callee(sp, 38);
    if (dataType == SRV_DT_STRUCT) set.memberOwner = memberOwner;
    r = srv_ParaTypeUpdate(t_, id, &set, &address, previous_, 0, 0);
    // This code reports a change, not a failure, so the update goes on and only the interface
    // change is noted.
    if (errorId(r) == SRV_PARA_TYPE_CHANGED) record_->interfaceChanged = 1;
    else if (errorId(r) == RES_MULTI_PIN_PARA_FIXED) return c_.fail(RES_MULTI_PIN_PARA_FIXED, 39);
    else if (failed(r)) return c_.callee(r, 39);
    if (dataType == SRV_DT_STRUCT) {
      // Gets the real cursor, so run() continues from wherever it is left. A changed member value
      // is again news and not an error: it raises instanceFlag_.
      std::uint64_t x = q2ParaAttributesTransfer(t_, memberOwner, cursor_);
      if (isAnyOf(errorId(x), {RES_TEXT_TOO_LONG, RES_OUT_OF_RANGE})) return c_.fail(errorId(x), 40);
      if (errorId(x) == RES_VALUE_CHANGED) instanceFlag_ = true;
      else if (failed(x)) return c_.callee(x, 40);
    }
    pending_.reused = true;
  } else {
    // A parameter with flag173 must match a stored parameter type; it cannot be created by an
    // update.
    if (set.flag173) return c_.fail(RES_MULTI_PIN_PARA_FIXED, 41);
    if (dataType == SRV_DT_STRUCT) {
      // The members are created first because the new parameter type needs their owner in its set
      // record. The real cursor moves on only once that has succeeded.
      Q2TypeInterfaceEntry* copy = *cursor_;
      std::uint64_t owner = 0;
      std::uint64_t x = srv_Q2DataTypeCreate(t_, cpu_, 1, &copy, &owner);
      if (errorId(x) == SRV_STRUCT_EMPTY) return c_.fail(SRV_STRUCT_EMPTY, 42);
      if (failed(x)) return c_.callee(x, 42);
      *cursor_ = copy;
      if (std::uint64_t w = memberOwnerMark(c_, owner); failed(w)) return w;
      set.memberOwner = owner;
    }
    // A parameter type of this name that is not reused stands after the last
    // placed one and goes with the parameter types deleted at the end.
    r = srv_ParaTypeCreate(t_, type_, &set, &address, previous_, &id);
    if (failed(r)) return c_.callee(r, 43);
    record_->interfaceChanged = 1;
  }
  if (std::uint64_t x = parameterFinish(c_, id, takeValue ? p.value : nullptr, 256, SRV_NOTATION_Q2, e->comment, 1);
      failed(x))
    return x;
  // From here the next parameter is placed behind this one, and the attribute entries that follow
  // belong to it.
  previous_ = id;
  pending_.active = true;
  pending_.id = id;
  udaOwner_ = id;
  return 0;
}

// Runs once all parameters are placed and none is pending, since it stores the totals and treats
// what lies behind previous_ as dropped.
std::uint64_t Q2Update::finalSteps() {
  std::uint8_t length = 0, valid = 0;
  if (std::uint64_t x = srv_ParaTypeLenGet(t_, type_, &length, &valid); failed(x)) return c_.callee(x, 51);
  std::uint64_t failure = 0;
  // The old m_cBlock must be read before srv_AttrSet overwrites it below; blocksFollow() gets it
  // through the record.
  if (textOf(t_, type_, "m_cBlock", &record_->oldMcBlock, &failure)) return c_.callee(failure, 51);
  void* rec = nullptr;
  if (std::uint64_t x = tms_ObjectWrite(t_, type_, &rec); failed(x)) return c_.callee(x, 51);
  bt::paraCount.set(rec, all_);
  bt::inputs.set(rec, in_);
  bt::outputs.set(rec, out_);
  bt::inOuts.set(rec, 0);
  bt::visibleInputs.set(rec, flagIn_);
  bt::visibleOutputs.set(rec, flagOut_);
  bt::paraTypeLen1.set(rec, length);
  bt::paraTypeLen2.set(rec, valid);
  // Only a function block with at least one parameter whose mc is 1 gets "1"; a function gets "0"
  // whatever its parameters say.
  const char* mcText = typeClass_ == 1 && mcBlock_ ? "1" : "0";
  if (std::uint64_t x = srv_AttrSet(t_, type_, "m_cBlock", mcText); failed(x)) return c_.callee(x, 52);
  // The parameter types after the last placed one go.
  std::uint8_t walk[16] = {};
  // If no parameter was placed, previous_ is still the type and the walk starts with 0, at the
  // first member. With A and B placed out of a stored A, B, C, D it covers C and D.
  if (std::uint64_t x = tms_PcLinkIteratorSet(t_, LK_TYPE_MEMBER, previous_ == type_ ? 0 : previous_, type_, walk);
      failed(x))
    return c_.callee(x, 53);
  for (;;) {
    std::uint64_t p = 0;
    std::uint64_t r = memberNext(t_, MODE_NEXT, type_, walk, &p);
    // Code 35 ends the walk, and 165 is accepted like a success. The loop itself deletes nothing:
    // it refuses multi-pin parameter types and notes the changes.
    if (errorId(r) == 35) break;
    if (failed(r) && errorId(r) != 165) return c_.callee(r, 53);
    const void* prec = nullptr;
    if (std::uint64_t x = tms_ObjectRead(t_, p, &prec); failed(x)) return c_.callee(x, 53);
    if (!recordHolds(p, pt::kSize)) return c_.fail(RES_DB_INCONSISTENT, 53);
    if (pt::multiPin.get(prec)) return c_.fail(RES_MULTI_PIN_PARA_FIXED, 54);
    std::int32_t mc = 0;
    if (textOf(t_, p, "Y5_m_c", &mc, &failure)) return c_.callee(failure, 54);
    if (mc) record_->mcChanged = 1;
    record_->interfaceChanged = 1;
  }
  return blocksFollow(c_, type_, previous_, allTasks_, newTasks_, record_.get(), instanceFlag_, 1, messages_);
}

std::uint64_t Q2Update::run() {
  std::memset(record_.get(), 0, sizeof *record_);
  if (std::uint64_t r = updateBegin(c_, cpu_, family_, &program_, &familyId_); failed(r)) return r;

  Q2TypeInterfaceEntry* const list = *cursor_;
  Q2TypeInterfaceEntry* firstOutput = nullptr;
  // Pass 1: the whole list, placing the inputs; pass 2: the outputs.
  for (std::int32_t pass = 1; pass <= 2; ++pass) {
    const std::int32_t kind = pass == 1 ? TEK_INPUT : TEK_OUTPUT;
    *cursor_ = pass == 1 ? list : firstOutput;
    if (pass == 2) {
      // The last input must be completed before the first output takes over pending_.
      if (std::uint64_t x = finishPending(); failed(x)) return x;
      udaOwner_ = 0;
    }
    while (*cursor_) {
      Q2TypeInterfaceEntry* e = *cursor_;
      if (pass == 1) {
        // The entry kinds are checked in pass 1 only, as pass 2 walks a tail of the same list.
        if (e->kind == TEK_INOUT || e->kind == 11) return c_.fail(RES_NOT_SUPPORTED, 6);
        if (e->kind < 1 || e->kind > 11 || e->kind == TEK_OTHER || e->kind == TEK_SAME_PARA ||
            e->kind == TEK_VERSION)
          return c_.fail(RES_INVALID_VALUE, 6);
        // True when exactly one side holds, so a list that starts with another kind is refused,
        // and so is a second header further down. The cases below can therefore rely on type_.
        if ((e == list) != (e->kind == TEK_HEADER)) return c_.fail(RES_INVALID_VALUE, 6);
        switch (e->kind) {
          case TEK_HEADER:
            if (std::uint64_t x = header(e); failed(x)) return x;
            break;
          case TEK_STAMP: {
            // Only the type record takes the stamp.
            void* rec = nullptr;
            if (std::uint64_t x = tms_ObjectWrite(t_, type_, &rec); failed(x)) return c_.callee(x, 20);
            // The stamp is carried as raw bytes in the entry's name field, not as text.
            bt::interfaceStamp.set(rec, reinterpret_cast<const std::uint8_t*>(e->name));
            break;
          }
          case TEK_TASK:
            if (std::uint64_t x = task(e); failed(x)) return x;
            break;
          case TEK_OUTPUT:
            // Pass 2 starts here. If there is no output it stays null and the second pass has
            // nothing to walk.
            if (!firstOutput) firstOutput = e;
            udaOwner_ = 0;
            break;
          default:
            break;
        }
      }
      if (e->kind == kind) {
        if (std::uint64_t x = finishPending(); failed(x)) return x;
        if (std::uint64_t x = parameter(e, pass == 1 ? 1 : 2); failed(x)) return x;
      } else if (pass == 2 && e->kind == TEK_INPUT) {
        udaOwner_ = 0;
      }
      // Attributes follow their entry.
      Q2TypeInterfaceEntry* at = *cursor_;
      // Starts from the cursor and not from e, because parameter() may have moved it past the
      // members of a structure.
      while (at->next && at->next->kind == TEK_UDA) {
        at = at->next;
        if (std::uint64_t x = uda(at); failed(x)) return x;
      }
      *cursor_ = at->next;
      Q2TypeInterfaceEntry* n = *cursor_;
      // Any other entry next, such as a task, leaves the parameter pending; the calls before the
      // next parameter and after the loop catch that case.
      if (!n || n->kind == TEK_INPUT || n->kind == TEK_OUTPUT)
        if (std::uint64_t x = finishPending(); failed(x)) return x;
    }
  }
  if (std::uint64_t x = finishPending(); failed(x)) return x;
  return finalSteps();
}

}  // namespace

// Checks the arguments, the parameter count and the access right first, and only then lets
// Q2Update change anything. The change index lives as long as this call, so it covers both run()
// and updateEnd().
extern "C" TALVEX_API TvResult typ_Q2BlockTypeUpdate(TvObjectId cpu, OutFamily family, Q2TypeInterfaceEntry* list,
                                                     TvObjectId* type, intptr_t* messages, TvTransaction t) {
  Call c(kQ2Update, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  if (!type || !messages) return c.fail(RES_INVALID_VALUE, 1);
  // Has to pass before the list is walked and before list->name is read below.
  if (listRefusal(list)) return c.fail(RES_INVALID_VALUE, 1);
  ChangeIndexScope scope;
  if (!scope.ok()) return c.fail(RES_NO_MEMORY, 1);
  *messages = 0;
  // A list of more parameters than a type holds is refused before anything
  // changes.
  std::size_t parameters = 0;
  for (const Q2TypeInterfaceEntry* e = list; e; e = e->next)
    if (e->kind == TEK_INPUT || e->kind == TEK_OUTPUT) ++parameters;
  if (parameters >= 8192) return c.fail(RES_TOO_MANY_PARA_TYPES, 33);
  // A type with fail-safe behaviour changes only with the access right.
  if (kindOf(cpu) == OK_CPU) {
    // Stays 0 if the CPU has no type of this name, and there is then no right to check.
    std::uint64_t existing = 0;
    if (std::uint64_t r = namedType(c, cpu, list->name, &existing); failed(r)) return c.callee(r, 1);
    if (existing)
      if (std::uint64_t r = accessCheck(c, existing, cpu, 1); failed(r)) return r;
  }
  Q2TypeInterfaceEntry* cursor = list;
  Q2Update update(c, cpu, family, &cursor, type, messages);
  if (std::uint64_t r = update.run(); failed(r)) {
    // On failure the message buffer is released here and the pointer cleared, so the caller has
    // nothing to free.
    if (*messages) srv_MemoryDeallocate(reinterpret_cast<void*>(*messages));
    *messages = 0;
    return r;
  }
  return updateEnd(c, messages);
}

}  // namespace talvex::typ
