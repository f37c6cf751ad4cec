// The block-type update engine: the stored type of a controller rewritten from
// a type-interface list in passes (one pass per parameter kind), what changed
// per parameter type kept in the change index, and every block of the type
// made to follow. A family (Y5, Q2) derives from the engine and supplies its
// entry layout, its passes and the few steps only it takes.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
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

#include "dl_string.h"
#include "gl_error.h"
#include "typ_lists.h"
#include "typ_update.h"

namespace talvex::typ {

// The three PV attribute texts of a parameter type.
struct PvTexts {
  // Each text has room for 254 bytes and its end. The order is that of kPv in uda(), and
  // srv_PvUdasGet has to be called in the same order, because finishPending() compares old and new
  // by index.
  char text[3][255] = {};
};

// A parameter type placed in an update whose change record is completed when
// the next parameter entry (or the end) comes.
struct PendingParameter {
  // Set as the last part of a successful placement, so a failed one leaves nothing to complete.
  bool active = false;
  bool reused = false;
  std::uint64_t id = 0;
  // The old values are read before srv_ParaTypeUpdate overwrites them; for a created parameter
  // type they stay zero.
  std::int32_t oldMc = 0;
  std::uint8_t old118 = 0, old170 = 0, old171 = 0;
  char oldValue[257] = {};
  PvTexts oldPv;
  PvTexts newPv;
  std::uint8_t oldSupplement[SRV_SUPPLEMENT_SIZE] = {};
  // parameter() resets the whole pending record after describe() and before reuseCheck(), so a
  // hook may set this from reuseCheck() on; set in describe(), it would be wiped.
  std::int32_t typeIncompatible = 0;
};

// What a family makes of one parameter entry before the common steps place it.
struct ParameterShape {
  std::int32_t dataType = 0;
  // Only borrowed: the text must stay valid until parameterFinish() has copied it.
  const char* value = nullptr;  // the value text handed on (nullptr: none)
  // Must not exceed 256, since parameterFinish() copies the text into 257 bytes.
  std::size_t valueWidth = 256;
};

// One pass over the list: the entry kind it places and the parameter class
// the placed types get.
struct UpdatePass {
  std::int32_t kind;
  // 1 is counted as input, 2 as output and any other value as in-out.
  std::int32_t cls;
};

// Family is the deriving class; it provides:
//   Entry (the list's entry type), kPasses (the passes in order),
//   kHeaderRefusals (the codes of srv_BlockTypeUpdate passed on as the
//   update's own), kStructRefusal (the code of a refused structure creation
//   passed on), kUdaDirection and kDeleteMode (what the type's UDA removal and
//   the trailing parameter-type deletion are asked for), kNotation (the
//   values' notation), kPvTexts (the PV attribute texts take part),
//   kFailSafeCompared (fail-safe marks of reused and of trailing parameter
//   types count as changed alarms), kRereadOnReuse (a reused parameter type
//   is read before its value and its record size checked),
//   static isParameter(kind), static membersCompare, membersTransfer and
//   dataTypeCreate (the family's structure services),
//   and the hooks entryRefusal, typeName, typeClassOf, headerExtras,
//   typeRead, typePlaced, typeUpdated, stampMapped, outputsBegin, describe,
//   reuseCheck, countsWritten, countsBegin, trailingCounts and extraReasons.
template <class Family, class Entry>
class UpdateEngine {
 public:
  // Keeps references and pointers only, so the call, the family record and the caller's cursor
  // must outlive the engine. The cursor must already stand on the first entry when run() starts.
  UpdateEngine(Call& c, std::uint64_t cpu, const OutFamily& family, Entry** cursor, std::uint64_t* type,
               intptr_t* messages)
      : c_(c), t_(c.t()), cpu_(cpu), family_(family), cursor_(cursor), typeOut_(type), messages_(messages) {}

  // Meant for one run per object: the counts, tasks and flags get their start values at
  // construction and only the update record is cleared in run().
  std::uint64_t run();

 protected:
  // Valid only because Family derives from this engine; the hooks are bound at compile time,
  // without virtual calls.
  Family& self() { return static_cast<Family&>(*this); }

  std::uint64_t header(Entry* e);
  std::uint64_t stamp(Entry* e);
  std::uint64_t parameter(Entry* e, std::int32_t cls);
  std::uint64_t uda(Entry* e);
  std::uint64_t finishPending();
  std::uint64_t finalSteps();

  Call& c_;
  std::uint16_t t_;
  std::uint64_t cpu_;
  const OutFamily& family_;
  Entry** cursor_;
  std::uint64_t* typeOut_;
  intptr_t* messages_;

  // previous_ is the last placed parameter type. While it equals type_, none is placed, which
  // orderCheck() and finalSteps() both rely on.
  std::uint64_t program_ = 0, familyId_ = 0, type_ = 0, previous_ = 0;
  std::int32_t typeClass_ = 0;
  bool instanceFlag_ = false, mcBlock_ = false;
  // The header's pair, handed on to each parameter whose flag173 is 1.
  std::uint8_t pair_[2] = {};
  std::unique_ptr<BlocksUpdateRecord> record_ = std::make_unique<BlocksUpdateRecord>();
  std::vector<std::uint64_t> allTasks_;
  std::size_t newTasks_ = 0;
  // The limit of 8192 in parameter() keeps these counts well inside 16 bits.
  std::uint16_t all_ = 0, in_ = 0, out_ = 0, inOut_ = 0, flagIn_ = 0, flagOut_ = 0, flagInOut_ = 0;
  // The object that UDA entries are written to; 0 makes uda() pass over them.
  std::uint64_t udaOwner_ = 0;
  PendingParameter pending_;
};

// Finds the stored type, gathers what must be known of its old state, rewrites it, and only then
// clears its user-defined attributes and opens it for new ones. It has to run before any other
// entry, because the rest of the update works on type_ and previous_.
template <class Family, class Entry>
std::uint64_t UpdateEngine<Family, Entry>::header(Entry* e) {
  namespace bt = rec::block_type;
  const auto& h = e->u.header;
  char name[25] = {};
  if (std::uint64_t x = self().typeName(e, name); failed(x)) return x;
  std::uint64_t r = srv_BlockTypeIdGet(t_, program_, name, &type_);
  // An update does not create a type; the name must already be there.
  if (errorId(r) == SRV_NOT_FOUND) return c_.fail(RES_TYPE_NOT_FOUND, 11);
  if (failed(r)) return c_.callee(r, 11);
  *typeOut_ = type_;
  if (std::uint64_t x = self().typeRead(); failed(x)) return x;
  // Taken before the type is rewritten, so the record carries the alarm inputs of the old state.
  if (std::uint64_t x = srv_AlarmInputsGet(t_, type_, record_->alarmInputs); failed(x)) return c_.callee(x, 12);
  if (!Family::typeClassOf(h.resKind, &typeClass_)) return c_.fail(RES_INVALID_VALUE, 13);
  BlockTypeSetRecord set;
  std::memset(&set, 0, sizeof set);
  std::memcpy(set.name, name, std::strlen(name));
  set.typeClass = typeClass_;
  set.typeMc = static_cast<std::uint8_t>(h.typeMc);
  set.flag446 = static_cast<std::uint8_t>(h.flag446);
  set.flag444 = static_cast<std::uint8_t>(h.flag444);
  set.operatorFlag = static_cast<std::uint8_t>(h.operatorFlag);
  char comment[81];
  fixedCopy(comment, sizeof comment, e->comment, 80);
  std::memcpy(set.comment, comment, 80);
  set.flag465 = h.flag465;
  TypeAddressRecord address;
  std::memset(&address, 0, sizeof address);
  address.first = static_cast<std::uint8_t>(h.flag444);
  // Runs after the common fields are filled, so a family can override them in set and address.
  Family::headerExtras(e, set, address);
  pair_[0] = h.pair[0];
  pair_[1] = h.pair[1];
  // With flag446 set, a non-zero second number must be greater than the first: 2 and 5 pass, 5 and
  // 5 are refused, 5 and 0 pass.
  if (h.flag446 && h.pair[1] && h.pair[1] <= h.pair[0]) return c_.fail(RES_INVALID_VALUE, 13);
  const void* rec = nullptr;
  if (std::uint64_t x = tms_ObjectRead(t_, type_, &rec); failed(x)) return c_.callee(x, 14);
  if (!recordHolds(type_, bt::kSize)) return c_.fail(RES_DB_INCONSISTENT, 14);
  // Has to be compared before srv_BlockTypeUpdate, while the record still shows the old graphic
  // type.
  if (bt::graphicType.get(rec) != static_cast<std::uint8_t>(h.flag465)) instanceFlag_ = true;
  r = srv_BlockTypeUpdate(t_, type_, familyId_, &set, &address, 1);
  for (std::uint32_t code : Family::kHeaderRefusals)
    if (errorId(r) == code) return c_.fail(errorId(r), 15);
  if (failed(r)) return c_.callee(r, 15);
  previous_ = type_;
  if (std::uint64_t x = self().typePlaced(); failed(x)) return x;
  // Must come before the UDA entries behind the header are written, or it would remove them too.
  if (std::uint64_t x = typeUdasRemove(t_, type_, Family::kUdaDirection); failed(x)) return c_.callee(x, 17);
  if (std::uint64_t x = self().typeUpdated(); failed(x)) return x;
  udaOwner_ = type_;
  return 0;
}

template <class Family, class Entry>
std::uint64_t UpdateEngine<Family, Entry>::stamp(Entry* e) {
  namespace bt = rec::block_type;
  void* rec = nullptr;
  if (std::uint64_t x = tms_ObjectWrite(t_, type_, &rec); failed(x)) return c_.callee(x, 20);
  // The name field of this entry is taken as raw stamp bytes, not as text.
  bt::interfaceStamp.set(rec, reinterpret_cast<const std::uint8_t*>(e->name));
  return self().stampMapped(e);
}

template <class Family, class Entry>
std::uint64_t UpdateEngine<Family, Entry>::uda(Entry* e) {
  // In the first pass the attributes of outputs and in-outs end here; the pass that places their
  // parameter writes them.
  if (!udaOwner_) return 0;
  char name[25] = {};
  char value[TYP_UDA_VALUE_MAX + 1] = {};
  bool written = false;
  if (std::uint64_t x = udaEntry(c_, udaOwner_, e->name, udaValue(e), name, value, &written); failed(x)) return x;
  // A refused value does not count, so the text keeps the "false" that parameter() gave it.
  if (Family::kPvTexts && written && pending_.active && udaOwner_ == pending_.id) {
    static const char* const kPv[3] = {"Y5_event", "Y5_qc", "Y5_ts"};
    for (int i = 0; i < 3; ++i)
      if (std::strcmp(name, kPv[i]) == 0) {
        // Cleared first because the new text may be shorter: "on" copied over "false" would
        // otherwise read "onlse".
        std::memset(pending_.newPv.text[i], 0, 255);
        std::memcpy(pending_.newPv.text[i], value, strnlen(value, 254));
      }
  }
  return 0;
}

// Completes the parameter placed last. This waits until the UDA entries behind it are written,
// because only then are its PV texts final. A created type just adds to the reasons for a change,
// while a reused one is compared with its old state and gets a change record.
template <class Family, class Entry>
std::uint64_t UpdateEngine<Family, Entry>::finishPending() {
  namespace pt = rec::para_type;
  if (!pending_.active) return 0;
  // Cleared at once, so the calls from several places in run() complete a parameter only once.
  pending_.active = false;
  std::int32_t mc = 0;
  std::uint64_t failure = 0;
  if (textOf(t_, pending_.id, "Y5_m_c", &mc, &failure)) return c_.callee(failure, 23);
  const void* rec = nullptr;
  if (std::uint64_t x = tms_ObjectRead(t_, pending_.id, &rec); failed(x)) return c_.callee(x, 23);
  if (!recordHolds(pending_.id, pt::kSize)) return c_.fail(RES_DB_INCONSISTENT, 23);
  std::uint8_t b118 = pt::failSafeMark.get(rec), b170 = pt::paraFlag.get(rec), b171 = pt::forceFlag.get(rec);
  // Any text but "false", in any case, counts as set, the empty text included.
  auto isFalse = [](const char* text) { return equalsAsciiNoCase(fixedText(text, 254), "false"); };
  // A created type has no old state to compare, so it gets no entry in the change index;
  // parameter() has already noted the interface change.
  if (!pending_.reused) {
    if (b118) record_->alarmsChanged = 1;
    bool pv = false;
    if (Family::kPvTexts)
      for (int i = 0; i < 3; ++i) pv = pv || !isFalse(pending_.newPv.text[i]);
    if (mc || pv) record_->mcChanged = 1;
    return 0;
  }
  // An attribute that the list no longer gives reads "false" in newPv, so an old "true" shows up
  // as a change.
  if (Family::kPvTexts)
    for (int i = 0; i < 3; ++i)
      if (!equalsAsciiNoCase(fixedText(pending_.oldPv.text[i], 254), fixedText(pending_.newPv.text[i], 254)))
        record_->mcChanged = 1;
  if (mc != pending_.oldMc) record_->mcChanged = 1;
  if (Family::kFailSafeCompared && b118 != pending_.old118) record_->alarmsChanged = 1;
  TypeChangeRecord change;
  std::memset(&change, 0, sizeof change);
  change.typeIncompatible = pending_.typeIncompatible;
  // Only a loss counts: 1 before and 0 now gives 1, while 0 before and 1 now gives 0.
  change.flag171Lost = pending_.old171 && !b171 ? 1 : 0;
  change.flag170Lost = pending_.old170 && !b170 ? 1 : 0;
  return changeRecordFinish(c_, pending_.id, pending_.oldValue, pending_.oldSupplement, change, &instanceFlag_);
}

// Places one entry behind previous_. The set record is filled and counted first, then the name is
// looked up in the type. A fitting parameter type is updated in place, otherwise a new one is
// created, and both ways meet at parameterFinish(). The change record stays open for
// finishPending().
template <class Family, class Entry>
std::uint64_t UpdateEngine<Family, Entry>::parameter(Entry* e, std::int32_t cls) {
  namespace pt = rec::para_type;
  const auto& p = e->u.para;
  ParaTypeSetRecord set;
  std::memset(&set, 0, sizeof set);
  char name[25] = {};
  fixedCopy(name, sizeof name, e->name, 24);
  std::memcpy(set.name, name, 24);
  set.paraClass = cls;
  TypeAddressRecord address;
  std::memset(&address, 0, sizeof address);
  ParameterShape shape;
  if (std::uint64_t x = self().describe(e, cls, set, address, shape); failed(x)) return x;
  const std::int32_t dataType = shape.dataType;
  // An in-out structure does not take the entry's mc; it is set to 0.
  set.mc = cls == 3 && dataType == SRV_DT_STRUCT ? 0 : p.mc;
  set.flag173 = p.flag173;
  if (set.flag173 == 1) {
    set.pair[0] = pair_[0];
    set.pair[1] = pair_[1];
  }
  set.flag176 = p.flag176;
  set.dynamic = p.dynamic;
  // Outputs have a limit of their own, while inputs and in-outs share one. After 100 flagged
  // inputs and 60 flagged in-outs the sum is 160, so the next in-out is still placed but loses its
  // flag176.
  std::uint16_t flaggedSoFar = cls == 2 ? flagOut_ : static_cast<std::uint16_t>(flagIn_ + flagInOut_);
  if (flaggedSoFar > 159) set.flag176 = 0;
  if (typeClass_ == 1 && set.mc == 1) mcBlock_ = true;
  address.first = p.address;
  if (dataType == 42 || dataType == 58) return c_.fail(RES_VALUE_SYNTAX, 32);
  if (dataType == 44) return c_.fail(RES_INVALID_VALUE, 32);
  if (dataType == SRV_DT_STRUCT) set.structFlag = 1;
  ++all_;
  if (cls == 1) ++in_; else if (cls == 2) ++out_; else ++inOut_;
  if (set.flag176 == 1) {
    if (cls == 1) ++flagIn_; else if (cls == 2) ++flagOut_; else ++flagInOut_;
  }
  // This entry is already counted, so at most 8191 get through. updateExport refuses a longer list
  // with the same code before anything is changed.
  if (all_ >= 8192) return c_.fail(RES_TOO_MANY_PARA_TYPES, 33);

  pending_ = PendingParameter();
  // Six bytes take the closing zero along. An entry without PV attributes thus compares as
  // "false".
  for (auto& text : pending_.newPv.text) std::memcpy(text, "false", 6);
  std::uint64_t id = 0;
  std::uint64_t r = srv_ParaTypeIdGet(t_, name, type_, 0, 0, &id, 0);
  if (failed(r) && errorId(r) != SRV_NOT_FOUND) return c_.callee(r, 34);
  bool reuse = false;
  if (!failed(r)) {
    // Checked before the reuse, so a name that stands too early in the type is refused even when
    // it could not be reused anyway.
    std::uint64_t o = orderCheck(t_, type_, previous_, id);
    if (errorId(o) == RES_EXISTS) return c_.fail(RES_EXISTS, 35);
    if (failed(o)) return c_.callee(o, 35);
    const void* rec = nullptr;
    if (std::uint64_t x = tms_ObjectRead(t_, id, &rec); failed(x)) return c_.callee(x, 36);
    if (!recordHolds(id, pt::kSize)) return c_.fail(RES_DB_INCONSISTENT, 36);
    // Reused only with the same class and a data type the family accepts; a
    // structure also with the same members.
    if (pt::direction.get(rec) == cls) {
      const std::uint16_t stored = pt::dataType.get(rec);
      reuse = self().reuseCheck(rec, cls, stored, dataType, set.subType);
      if (reuse && stored == dataType && dataType == SRV_DT_STRUCT) {
        // The comparison moves only a copy; the real cursor has to stay on this entry for
        // membersTransfer() or dataTypeCreate().
        Entry* copy = *cursor_;
        std::uint64_t m = Family::membersCompare(t_, pt::structTypeId.get(rec), &copy);
        // Differing members are no failure: the structure is created anew instead.
        if (errorId(m) == RES_MEMBERS_DIFFER) reuse = false;
        else if (failed(m)) return c_.callee(m, 37);
      }
    }
  }
  if (reuse) {
    const void* rec = nullptr;
    if (Family::kRereadOnReuse)
      if (std::uint64_t x = tms_ObjectRead(t_, id, &rec); failed(x)) return c_.callee(x, 38);
    if (std::uint64_t x = srv_ValueGet(t_, id, pending_.oldValue, 0, 0); failed(x)) return c_.callee(x, 38);
    std::uint64_t failure = 0;
    if (textOf(t_, id, "Y5_m_c", &pending_.oldMc, &failure)) return c_.callee(failure, 38);
    // The old marks and the member owner must be taken before srv_ParaTypeUpdate rewrites this
    // record.
    if (std::uint64_t x = tms_ObjectRead(t_, id, &rec); failed(x)) return c_.callee(x, 38);
    if (Family::kRereadOnReuse && !recordHolds(id, pt::kSize)) return c_.fail(RES_DB_INCONSISTENT, 38);
    pending_.old118 = pt::failSafeMark.get(rec);
    pending_.old171 = pt::forceFlag.get(rec);
    pending_.old170 = pt::paraFlag.get(rec);
    std::uint64_t memberOwner = pt::structTypeId.get(rec);
    if (Family::kPvTexts)
      if (std::uint64_t x =
              srv_PvUdasGet(t_, id, pending_.oldPv.text[0], pending_.oldPv.text[1], pending_.oldPv.text[2]);
          failed(x))
        return c_.callee(x, 38);
    std::uint64_t sp = srv_SupplementAttrGet(t_, id, pending_.oldSupplement);
    if (failed(sp) && errorId(sp) != SRV_NO_SUPPLEMENT) return c_.callee(sp, 38);
    // A reused structure keeps its member owner, and membersTransfer() then works on that same
    // owner.
    if (dataType == SRV_DT_STRUCT) set.memberOwner = memberOwner;
    r = srv_ParaTypeUpdate(t_, id, &set, &address, previous_, 0, 0);
    // This answer reports a change, not a failure, so it is tested before failed().
    if (errorId(r) == SRV_PARA_TYPE_CHANGED) record_->interfaceChanged = 1;
    else if (errorId(r) == RES_MULTI_PIN_PARA_FIXED) return c_.fail(RES_MULTI_PIN_PARA_FIXED, 39);
    else if (failed(r)) return c_.callee(r, 39);
    if (dataType == SRV_DT_STRUCT) {
      // Gets the real cursor, so run() goes on from wherever this call leaves it.
      std::uint64_t x = Family::membersTransfer(t_, memberOwner, cursor_);
      if (isAnyOf(errorId(x), {RES_TEXT_TOO_LONG, RES_OUT_OF_RANGE})) return c_.fail(errorId(x), 40);
      if (errorId(x) == RES_VALUE_CHANGED) instanceFlag_ = true;
      else if (failed(x)) return c_.callee(x, 40);
    }
    pending_.reused = true;
  } else {
    // An entry with flag173 can only reuse a stored parameter type; it is refused when one would
    // have to be created.
    if (set.flag173) return c_.fail(RES_MULTI_PIN_PARA_FIXED, 41);
    if (dataType == SRV_DT_STRUCT) {
      // The cursor is moved only after the creation has succeeded.
      Entry* copy = *cursor_;
      std::uint64_t owner = 0;
      std::uint64_t x = Family::dataTypeCreate(t_, cpu_, 1, &copy, &owner);
      if (errorId(x) == Family::kStructRefusal) return c_.fail(Family::kStructRefusal, 42);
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
  if (std::uint64_t x = parameterFinish(c_, id, shape.value, shape.valueWidth, Family::kNotation, e->comment,
                                        Family::kUdaDirection);
      failed(x))
    return x;
  // The next entry is placed behind this one, and its order check starts from here.
  previous_ = id;
  pending_.active = true;
  pending_.id = id;
  udaOwner_ = id;
  return 0;
}

// Writes the totals into the type, looks through the parameter types left behind the last placed
// one for further reasons, and leaves their deletion and the blocks' update to blocksFollow(). All
// entries must be placed and completed before this runs.
template <class Family, class Entry>
std::uint64_t UpdateEngine<Family, Entry>::finalSteps() {
  namespace bt = rec::block_type;
  namespace pt = rec::para_type;
  if (std::uint64_t x = self().countsBegin(); failed(x)) return x;
  std::uint8_t length = 0, valid = 0;
  if (std::uint64_t x = srv_ParaTypeLenGet(t_, type_, &length, &valid); failed(x)) return c_.callee(x, 51);
  std::uint64_t failure = 0;
  // Must be read before srv_AttrSet below overwrites the attribute.
  if (textOf(t_, type_, "m_cBlock", &record_->oldMcBlock, &failure)) return c_.callee(failure, 51);
  void* rec = nullptr;
  if (std::uint64_t x = tms_ObjectWrite(t_, type_, &rec); failed(x)) return c_.callee(x, 51);
  bt::paraCount.set(rec, all_);
  bt::inputs.set(rec, in_);
  bt::outputs.set(rec, out_);
  bt::inOuts.set(rec, inOut_);
  bt::visibleInputs.set(rec, flagIn_);
  bt::visibleOutputs.set(rec, flagOut_);
  bt::paraTypeLen1.set(rec, length);
  bt::paraTypeLen2.set(rec, valid);
  self().countsWritten(rec);
  const char* mcText = typeClass_ == 1 && mcBlock_ ? "1" : "0";
  if (std::uint64_t x = srv_AttrSet(t_, type_, "m_cBlock", mcText); failed(x)) return c_.callee(x, 52);
  // The parameter types after the last placed one go.
  std::uint8_t walk[16] = {};
  // The walk starts behind previous_. When nothing was placed it starts from 0, so all stored
  // parameter types count as left over.
  if (std::uint64_t x = tms_PcLinkIteratorSet(t_, LK_TYPE_MEMBER, previous_ == type_ ? 0 : previous_, type_, walk);
      failed(x))
    return c_.callee(x, 53);
  // This loop only checks and collects reasons; nothing is deleted here.
  for (;;) {
    std::uint64_t p = 0;
    std::uint64_t r = memberNext(t_, MODE_NEXT, type_, walk, &p);
    if (errorId(r) == 35) break;
    if (failed(r) && errorId(r) != 165) return c_.callee(r, 53);
    const void* prec = nullptr;
    if (std::uint64_t x = tms_ObjectRead(t_, p, &prec); failed(x)) return c_.callee(x, 53);
    if (!recordHolds(p, pt::kSize)) return c_.fail(RES_DB_INCONSISTENT, 53);
    // One such parameter type among those left over refuses the whole update.
    if (pt::multiPin.get(prec)) return c_.fail(RES_MULTI_PIN_PARA_FIXED, 54);
    // The family decides which directions count towards mcChanged and alarmsChanged;
    // interfaceChanged is set for each one left over.
    if (Family::trailingCounts(pt::direction.get(prec))) {
      std::int32_t mc = 0;
      if (textOf(t_, p, "Y5_m_c", &mc, &failure)) return c_.callee(failure, 54);
      if (mc) record_->mcChanged = 1;
      if (Family::kFailSafeCompared && pt::failSafeMark.get(prec)) record_->alarmsChanged = 1;
      if (Family::kPvTexts) {
        PvTexts pv;
        if (std::uint64_t x = srv_PvUdasGet(t_, p, pv.text[0], pv.text[1], pv.text[2]); failed(x))
          return c_.callee(x, 54);
        for (auto& text : pv.text)
          if (!equalsAsciiNoCase(fixedText(text, 254), "false")) record_->mcChanged = 1;
      }
    }
    record_->interfaceChanged = 1;
  }
  // extraReasons() is not asked when instanceFlag_ is already set, so a family must not rely on it
  // being called.
  bool changed = instanceFlag_ || self().extraReasons();
  return blocksFollow(c_, type_, previous_, allTasks_, newTasks_, record_.get(), changed, Family::kDeleteMode,
                      messages_);
}

// Walks the list once per pass. For header, input A, output B and in-out C, the first pass handles
// the header, places A and only notes where B and C stand. The output pass then starts at B and
// the in-out pass at C, each passing over entries of other kinds. Parameter types are therefore
// placed by kind, whatever their order in the list.
template <class Family, class Entry>
std::uint64_t UpdateEngine<Family, Entry>::run() {
  namespace bt = rec::block_type;
  // Must come before header(), which already writes the alarm inputs into the record.
  std::memset(record_.get(), 0, sizeof *record_);
  if (std::uint64_t r = updateBegin(c_, cpu_, family_, &program_, &familyId_); failed(r)) return r;

  Entry* const list = *cursor_;
  Entry* firstOutput = nullptr;
  Entry* firstInOut = nullptr;
  // The first pass reads the whole list, placing the inputs; each later pass
  // starts at the first entry of its kind.
  bool firstPass = true;
  for (const UpdatePass& pass : Family::kPasses) {
    *cursor_ = firstPass ? list : pass.kind == TEK_INOUT ? firstInOut : firstOutput;
    if (!firstPass) {
      // The hook runs right before the outputs are placed, once the last input is completed.
      if (pass.kind == TEK_OUTPUT && firstOutput) {
        if (std::uint64_t x = finishPending(); failed(x)) return x;
        if (std::uint64_t x = self().outputsBegin(); failed(x)) return x;
      }
      if (!*cursor_) continue;
      // Without this, attributes could still go to the parameter placed last in the pass before.
      udaOwner_ = 0;
    }
    while (*cursor_) {
      Entry* e = *cursor_;
      if (firstPass) {
        if (std::uint64_t x = self().entryRefusal(e); failed(x)) return x;
        // The header must be the first entry and may not come again: a task in first place is
        // refused, and so is a second header.
        if ((e == list) != (e->kind == TEK_HEADER)) return c_.fail(RES_INVALID_VALUE, 6);
        switch (e->kind) {
          case TEK_HEADER:
            if (std::uint64_t x = header(e); failed(x)) return x;
            break;
          case TEK_STAMP:
            if (std::uint64_t x = stamp(e); failed(x)) return x;
            break;
          case TEK_TASK:
            if (std::uint64_t x = taskEntry(c_, type_, e->name, record_.get(), &newTasks_, &allTasks_); failed(x))
              return x;
            break;
          case TEK_VERSION: {
            char version[7];
            fixedCopy(version, sizeof version, e->name, 5);
            void* rec = nullptr;
            if (std::uint64_t x = tms_ObjectWrite(t_, type_, &rec); failed(x)) return c_.callee(x, 24);
            bt::version.set(rec, version);
            break;
          }
          case TEK_OUTPUT:
            // Only the first output is kept, as the start of its pass.
            if (!firstOutput) firstOutput = e;
            udaOwner_ = 0;
            break;
          case TEK_INOUT:
            if (!firstInOut) firstInOut = e;
            udaOwner_ = 0;
            break;
          default:
            break;
        }
      }
      if (e->kind == pass.kind) {
        // parameter() resets the pending record, so the one before has to be completed first.
        if (std::uint64_t x = finishPending(); failed(x)) return x;
        if (std::uint64_t x = parameter(e, pass.cls); failed(x)) return x;
      } else if (!firstPass && Family::isParameter(e->kind)) {
        // Attributes of a parameter that this pass does not place must not go to the one placed
        // before it.
        udaOwner_ = 0;
      }
      // Attributes follow their entry.
      Entry* at = *cursor_;
      // Starts from the cursor and not from e, since placing a structure may have moved it.
      // Afterwards the cursor stands on the first entry that is no UDA.
      while (at->next && at->next->kind == TEK_UDA) {
        at = at->next;
        if (std::uint64_t x = uda(at); failed(x)) return x;
      }
      *cursor_ = at->next;
      Entry* n = *cursor_;
      // An entry that is neither a parameter nor the end leaves the pending one open.
      if (!n || Family::isParameter(n->kind))
        if (std::uint64_t x = finishPending(); failed(x)) return x;
    }
    firstPass = false;
  }
  // With no output in the list the hook has not run yet, so it is called here, after the passes.
  if (!firstOutput)
    if (std::uint64_t x = self().outputsBegin(); failed(x)) return x;
  if (std::uint64_t x = finishPending(); failed(x)) return x;
  return finalSteps();
}

// The common frame of an update export: the arguments checked, the change
// index made, a list of too many parameters and a fail-safe type without the
// access right refused before anything changes, the update run and its
// message list taken back when it fails.
template <class Update, class Entry>
std::uint64_t updateExport(Call& c, TvObjectId cpu, const OutFamily& family, Entry* list, TvObjectId* type,
                           intptr_t* messages) {
  if (!c.begun()) return c.result();
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  if (!type || !messages) return c.fail(RES_INVALID_VALUE, 1);
  if (listRefusal(list)) return c.fail(RES_INVALID_VALUE, 1);
  ChangeIndexScope scope;
  if (!scope.ok()) return c.fail(RES_NO_MEMORY, 1);
  *messages = 0;
  std::size_t parameters = 0;
  // Counted with the family's own isParameter(), before the update has written anything.
  for (const Entry* e = list; e; e = e->next)
    if (Update::isParameter(e->kind)) ++parameters;
  if (parameters >= 8192) return c.fail(RES_TOO_MANY_PARA_TYPES, 33);
  // Another kind of object is not refused here; updateBegin() does that with RES_NOT_CPU.
  if (kindOf(cpu) == OK_CPU) {
    std::uint64_t existing = 0;
    if (std::uint64_t r = namedType(c, cpu, list->name, &existing); failed(r)) return c.callee(r, 1);
    // A type that does not exist skips the access check and is refused later by header().
    if (existing)
      if (std::uint64_t r = accessCheck(c, existing, cpu, 1); failed(r)) return r;
  }
  // The engine moves this copy, so list keeps pointing at the first entry.
  Entry* cursor = list;
  Update update(c, cpu, family, &cursor, type, messages);
  if (std::uint64_t r = update.run(); failed(r)) {
    // It was set to 0 above, so a non-zero value here is a list the server has already handed
    // over.
    if (*messages) srv_MemoryDeallocate(reinterpret_cast<void*>(*messages));
    *messages = 0;
    return r;
  }
  return updateEnd(c, messages);
}

}  // namespace talvex::typ
