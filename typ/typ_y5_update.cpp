// The Y5 block-type updates: the library's own, the update engine run over a
// Y5 type-interface list in three passes (inputs, in/outs, outputs) with the
// EN and ENO parameters kept in place, the Y5 type's fail-safe and EDC
// behaviour, alarm stamps and PV attributes followed; and the server's.
#include <cstdio>
#include <cstring>
#include <string>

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
#include "typ_update_engine.h"

namespace talvex::typ::y5_update {

namespace {

namespace bt = rec::block_type;
namespace pt = rec::para_type;

constexpr std::int32_t kUpdate = 0xa006e;
constexpr std::int32_t kUpdateV60 = 0xa006f;

class Y5Update : public UpdateEngine<Y5Update, TypeInterfaceEntry> {
 public:
  using UpdateEngine::UpdateEngine;

  static constexpr UpdatePass kPasses[3] = {{TEK_INPUT, 1}, {TEK_INOUT, 3}, {TEK_OUTPUT, 2}};
  static constexpr std::uint32_t kHeaderRefusals[3] = {0x10007, RES_MULTI_PIN_PARA_FIXED, 0x10227};
  static constexpr std::uint32_t kStructRefusal = RES_CHART_LEVEL_REFUSED;
  static constexpr std::int32_t kUdaDirection = 0;
  static constexpr std::int32_t kDeleteMode = 0;
  static constexpr std::int32_t kNotation = SRV_NOTATION_Y5;
  static constexpr bool kPvTexts = true;
  static constexpr bool kFailSafeCompared = true;
  static constexpr bool kRereadOnReuse = true;

  static bool isParameter(std::int32_t kind) {
    return kind == TEK_INPUT || kind == TEK_OUTPUT || kind == TEK_INOUT;
  }
  static std::uint64_t membersCompare(std::uint16_t t, std::uint64_t owner, TypeInterfaceEntry** cursor) {
    std::int32_t local = 0;
    return y5ParaTypesCompare(t, 1, owner, cursor, &local);
  }
  static std::uint64_t membersTransfer(std::uint16_t t, std::uint64_t owner, TypeInterfaceEntry** cursor) {
    return y5ParaAttributesTransfer(t, owner, cursor);
  }
  static std::uint64_t dataTypeCreate(std::uint16_t t, std::uint64_t cpu, std::int32_t flag,
                                      TypeInterfaceEntry** cursor, std::uint64_t* owner) {
    return srv_Y5DataTypeCreate(t, cpu, flag, cursor, owner);
  }
  // The resource kind: 1 FB, 2 FC, 3 SFB, 4 SFC; blocks are class 1.
  static bool typeClassOf(std::int32_t resKind, std::int32_t* cls) {
    if (resKind < 1 || resKind > 4) return false;
    *cls = resKind == 1 || resKind == 3 ? 1 : 2;
    return true;
  }
  static void headerExtras(const TypeInterfaceEntry* e, BlockTypeSetRecord& set, TypeAddressRecord& address) {
    const auto& h = e->u.header;
    char text[41];
    fixedCopy(text, 9, h.text8, 8);
    std::memcpy(set.text8, text, 8);
    fixedCopy(text, 41, h.text40, 40);
    std::memcpy(set.text40, text, 40);
    address.second = h.resNumber;
    address.third = h.resKind;
  }
  static bool trailingCounts(std::uint8_t cls) { return cls >= 1 && cls <= 3; }

  std::uint64_t entryRefusal(const TypeInterfaceEntry* e) {
    if (e->kind == TEK_OTHER || e->kind == TEK_SAME_PARA || e->kind < 1 || e->kind > 11)
      return c_.fail(RES_INVALID_VALUE, 6);
    return 0;
  }
  std::uint64_t typeName(const TypeInterfaceEntry* e, char (&name)[25]);
  std::uint64_t typeRead() {
    if (std::uint64_t x = srv_EDCBehaviourCheck(t_, type_, &edcBefore_); failed(x)) return c_.callee(x, 12);
    return 0;
  }
  std::uint64_t typePlaced() { return enEno("EN", 1); }
  std::uint64_t typeUpdated();
  std::uint64_t stampMapped(TypeInterfaceEntry* e);
  std::uint64_t outputsBegin() { return enEno("ENO", 2); }
  std::uint64_t describe(const TypeInterfaceEntry* e, std::int32_t cls, ParaTypeSetRecord& set,
                         TypeAddressRecord& address, ParameterShape& shape);
  bool reuseCheck(const void* rec, std::int32_t cls, std::uint16_t stored, std::int32_t dataType,
                  std::int16_t subType);
  std::uint64_t countsBegin() {
    if (std::uint64_t x = srv_EDCBehaviourCheck(t_, type_, &edcAfter_); failed(x)) return c_.callee(x, 50);
    if (edcAfter_ != edcBefore_) record_->edcChanged = 1;
    return 0;
  }
  void countsWritten(void* rec) {
    bt::visibleInOuts.set(rec, flagInOut_);
    bt::flagD.set(rec, failSafeInputs_ ? 1 : 0);
    bt::edcBehaviour.set(rec, static_cast<std::uint8_t>(edcAfter_));
  }
  // Y5 blocks also follow a changed data type, fail-safe behaviour or alarm.
  bool extraReasons() const { return record_->typeChanged || record_->edcChanged || record_->alarmsChanged; }

 private:
  std::uint64_t enEno(const char* name, std::int32_t cls);

  std::int32_t edcBefore_ = 0, edcAfter_ = 0;
  bool failSafeInputs_ = false;
};

// A header without a name names the type by its resource kind and number.
std::uint64_t Y5Update::typeName(const TypeInterfaceEntry* e, char (&name)[25]) {
  const auto& h = e->u.header;
  if (e->name[0]) {
    fixedCopy(name, sizeof name, e->name, 24);
    return 0;
  }
  static const char* const kPrefix[5] = {"", "FB", "FC", "SFB", "SFC"};
  if (h.resKind < 1 || h.resKind > 4) return c_.fail(RES_INVALID_VALUE, 10);
  std::snprintf(name, sizeof name, "%s%u", kPrefix[h.resKind], static_cast<unsigned>(h.resNumber));
  return 0;
}

// The alarm modification stamps of the type: differing ones mark the alarms
// changed, and the stamp is renewed.
std::uint64_t Y5Update::typeUpdated() {
  std::uint8_t a[6] = {}, b[6] = {};
  std::uint64_t r = srv_AlarmModificationTimestampGet(t_, type_, a, b, 1);
  if (!failed(r) && std::memcmp(a, b, 6) != 0) record_->alarmsChanged = 1;
  if (failed(r) && errorId(r) != SRV_NO_ALARM_STAMP) return c_.callee(r, 18);
  if (!failed(r)) {
    if (std::uint64_t x = srv_AlarmModificationTimestampSet(t_, type_); failed(x)) return c_.callee(x, 18);
    r = srv_AlarmModificationTimestampGet(t_, type_, a, b, 1);
    if (failed(r) && errorId(r) != SRV_NO_ALARM_STAMP) return c_.callee(r, 18);
  }
  return 0;
}

// "EN" (before the first input) and "ENO" (before the first output): kept in
// place with their name only.
std::uint64_t Y5Update::enEno(const char* name, std::int32_t cls) {
  std::uint64_t id = 0;
  std::uint64_t r = srv_ParaTypeIdGet(t_, name, type_, 0, 0, &id, 0);
  if (errorId(r) == SRV_NOT_FOUND) return 0;
  if (failed(r)) return c_.callee(r, 16);
  const void* rec = nullptr;
  if (std::uint64_t x = tms_ObjectRead(t_, id, &rec); failed(x)) return c_.callee(x, 16);
  if (!recordHolds(id, pt::kSize)) return c_.fail(RES_DB_INCONSISTENT, 16);
  if (pt::direction.get(rec) != cls) return 0;
  ParaTypeSetRecord set;
  std::memset(&set, 0, sizeof set);
  std::memcpy(set.name, name, std::strlen(name));
  // The rest as stored, so that only the name and the place are the update's.
  set.paraClass = pt::direction.get(rec);
  set.dataType = pt::dataType.get(rec);
  set.subType = pt::length.get(rec);
  set.flag170 = pt::paraFlag.get(rec);
  set.flag171 = pt::forceFlag.get(rec);
  set.flag173 = pt::multiPin.get(rec);
  set.flag176 = pt::visible.get(rec);
  set.failSafeInput = pt::failSafeMark.get(rec);
  set.memberOwner = pt::structTypeId.get(rec);
  set.pair[0] = pt::pinCount.get(rec);
  set.pair[1] = pt::multiPinByte.get(rec);
  TypeAddressRecord address;
  std::memset(&address, 0, sizeof address);
  r = srv_ParaTypeUpdate(t_, id, &set, &address, previous_, 0, 0);
  if (errorId(r) == SRV_PARA_TYPE_CHANGED) record_->interfaceChanged = 1;
  else if (failed(r)) return c_.callee(r, 16);
  previous_ = id;
  ++all_;
  if (cls == 1) {
    ++in_;
    ++flagIn_;
  } else {
    ++out_;
    ++flagOut_;
  }
  TypeChangeRecord zero;
  std::memset(&zero, 0, sizeof zero);
  if (std::uint32_t e = changeIndexInsert(id, zero)) return c_.fail(e, 16);
  return 0;
}

// The interface stamp also goes into the resource record of the object the
// type is mapped to (FB or FC); a different stamp there marks the interface
// changed.
std::uint64_t Y5Update::stampMapped(TypeInterfaceEntry* e) {
  SrvMappingResults m;
  if (std::uint64_t x = srv_MappingResultsGet(t_, type_, &m, 0); failed(x)) return c_.callee(x, 20);
  std::int32_t kind = m.part.blockType.resourceKind;
  if (!m.mappedObjectId || (kind != 1 && kind != 2)) return 0;
  std::size_t at = kind == 1 ? 210 : 82;
  void* res = nullptr;
  if (std::uint64_t x = tms_ObjectWrite(t_, m.mappedObjectId, &res); failed(x)) return c_.callee(x, 20);
  if (!recordHolds(m.mappedObjectId, at + 6)) return c_.fail(RES_DB_INCONSISTENT, 20);
  auto* bytes = static_cast<std::uint8_t*>(res) + at;
  if (std::memcmp(bytes, e->name, 6) != 0) {
    record_->interfaceChanged = 1;
    record_->stampChanged = 1;
  }
  std::memcpy(bytes, e->name, 6);
  return 0;
}

// The Y5 parts of a parameter: a STRING's length from the value's first byte,
// the flags and whether the value is taken by class and data type, the
// fail-safe inputs of a function block, the bit address.
std::uint64_t Y5Update::describe(const TypeInterfaceEntry* e, std::int32_t cls, ParaTypeSetRecord& set,
                                 TypeAddressRecord& address, ParameterShape& shape) {
  std::int32_t dataType = e->dataType;
  const char* value = e->u.para.value;
  std::int16_t subType = 0;
  if (dataType == SRV_DT_STRING) {
    std::uint8_t s = static_cast<std::uint8_t>(value[0]);
    if (s == 0 || s > 254) return c_.fail(RES_STRING_LENGTH_REFUSED, 30);
    if (s == 254) dataType = SRV_DT_STRING_254;
    subType = s;
    ++value;
  }
  set.dataType = dataType;
  set.subType = subType;
  bool takeValue = true;
  bool fb = typeClass_ == 1;
  if (cls == 1) {
    if (fb && (e->flag118 & 0xFF)) {
      set.failSafeInput = 1;
      failSafeInputs_ = true;
    } else {
      set.flag170 = static_cast<std::uint8_t>(e->flag170);
      set.flag171 = static_cast<std::uint8_t>(e->flag171);
    }
    if (dataType == 34 || dataType == 35) {
      set.flag170 = 0;
      takeValue = false;
    }
    if (dataType == 43) takeValue = false;
  } else if (cls == 3) {
    set.flag170 = static_cast<std::uint8_t>(e->flag170);
    set.flag171 = static_cast<std::uint8_t>(e->flag171);
    if (isAnyOf(static_cast<std::uint32_t>(dataType), {22, 33, 34, 35, 64})) {
      set.flag170 = 0;
      takeValue = false;
    }
    if (dataType == 43) takeValue = false;
  } else {
    if (fb && (dataType == 34 || dataType == 35)) return c_.fail(RES_VALUE_SYNTAX, 31);
    set.flag170 = 1;
    set.flag171 = 1;
    if (isAnyOf(static_cast<std::uint32_t>(dataType), {22, 33, 64}) && typeClass_ == 2) set.flag170 = 0;
    if (dataType == 34 || dataType == 35) {
      set.flag170 = 0;
      takeValue = false;
    }
    if (dataType == 43) takeValue = false;
  }
  address.second = e->u.para.bit;
  shape.dataType = dataType;
  shape.value = takeValue ? value : nullptr;
  // A STRING's value goes without its length byte.
  shape.valueWidth = dataType == SRV_DT_STRING || dataType == SRV_DT_STRING_254 ? 255 : 256;
  return 0;
}

// A parameter type of the same class is reused whatever its data type; a
// changed data type is noted, and marked incompatible where the old values
// cannot stay (a shorter STRING on an input or in/out, a longer one on an
// output, any other data type).
bool Y5Update::reuseCheck(const void* rec, std::int32_t cls, std::uint16_t stored, std::int32_t dataType,
                          std::int16_t subType) {
  const std::uint16_t storedSub = static_cast<std::uint16_t>(pt::length.get(rec));
  const bool strings = stored == SRV_DT_STRING && dataType == SRV_DT_STRING;
  if (strings && storedSub > static_cast<std::uint16_t>(subType)) {
    record_->typeChanged = 1;
    if (cls != 2) pending_.typeIncompatible = 1;
  } else if (strings && storedSub < static_cast<std::uint16_t>(subType)) {
    record_->typeChanged = 1;
    if (cls == 2) pending_.typeIncompatible = 1;
  } else if (stored != dataType) {
    record_->typeChanged = 1;
    pending_.typeIncompatible = 1;
  }
  return true;
}

}  // namespace

extern "C" TALVEX_API TvResult typ_Y5BlockTypeUpdate(TvObjectId cpu, OutFamily family, TypeInterfaceEntry* list,
                                                     TvObjectId* type, intptr_t* messages, TvTransaction t) {
  Call c(kUpdate, t, TM_WRITE, Via::Server);
  return updateExport<Y5Update>(c, cpu, family, list, type, messages);
}

extern "C" TALVEX_API TvResult typ_Y5BlockTypeUpdateV6_0(TvObjectId cpu, OutFamily family, TypeInterfaceEntry* list,
                                                         TvObjectId* type, intptr_t* messages, TvTransaction t) {
  Call c(kUpdateV60, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  if (!type || !messages) return c.fail(RES_INVALID_VALUE, 1);
  if (listRefusal(list)) return c.fail(RES_INVALID_VALUE, 1);
  std::uint64_t given = *type;
  std::uint64_t existing = given;
  if (!existing && kindOf(cpu) == OK_CPU)
    if (std::uint64_t r = namedType(c, cpu, list->name, &existing); failed(r)) return c.callee(r, 2);
  if (existing)
    if (std::uint64_t r = accessCheck(c, existing, cpu, 2); failed(r)) return r;
  *messages = 0;
  if (std::uint64_t r = srv_ErrorMessageListInit(c.t()); failed(r)) return c.callee(r, 3);
  std::uint64_t r = srv_Y5BlockTypeUpdate(c.t(), cpu, &family, list, 4, 0, type);
  if (isAnyOf(errorId(r), {110, 0x10007, 0x10009, RES_OUT_OF_RANGE, 0x10046, RES_CHART_LEVEL_REFUSED, RES_VALUE_SYNTAX, RES_MULTI_PIN_PARA_FIXED, 0x10227, RES_TEXT_TOO_LONG}))
    return c.fail(errorId(r), 3);
  if (failed(r)) return c.callee(r, 3);
  // The server makes the type anew and deletes the old one: the stamp goes to
  // the type it delivered.
  if (std::uint64_t x = srv_TimestampUpdate(c.t(), *type, 1, 0); failed(x)) return c.callee(x, 4);
  // The server's list goes to the caller, who frees it.
  std::int32_t count = 0;
  if (std::uint64_t x = srv_ErrorMessageListGet(c.t(), messages, &count); failed(x)) return c.callee(x, 4);
  return updateEnd(c, messages);
}

}  // namespace talvex::typ::y5_update
