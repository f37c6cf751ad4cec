// The operations every IEC type-side writer shares: one parameter type made
// from a variable record, a STRUCT data type made from an element list
// (recursively), a type's or variable's user-defined attributes replaced, and
// a block type's task list filled.
#include <cstring>

#include <records/data_type.h>
#include <records/para_type.h>

#include "iec_types.h"

namespace talvex::iec {
namespace types {
namespace {

// Results at every nesting level of a STRUCT creation are recorded under this one id.
constexpr std::int32_t kStructCreate = 0x502EE;

namespace pt = rec::para_type;
namespace dt = rec::data_type;

// The codes whose parameter types carry no initial value.
bool valueless(std::int32_t code) { return isAnyOf(static_cast<std::uint32_t>(code), {34, 35, 42, 43, 58, 82}); }

// S with the nesting level of the list (the outermost STRUCT is level 1).
std::uint64_t structCreate(std::uint16_t t, std::uint64_t owner, const IecStructElement* first,
                           std::uint64_t* newDataType, std::uint8_t* depth, int level);

}  // namespace
}  // namespace types

// The output is zeroed before any check, so a text refused for its length leaves an empty buffer
// and not a partial copy. With width 24, a text of 24 characters passes and one of 25 is refused.
bool padCopy(const char* field, std::size_t fieldSize, char* out, std::size_t outSize, std::uint32_t width) {
  std::memset(out, 0, outSize);
  std::size_t n = strnlen(field, fieldSize);
  // A length equal to fieldSize means that strnlen found no zero byte. The output must be larger
  // than width because the terminator needs one byte more.
  if (n == fieldSize || n > width || outSize <= width) return false;
  std::memcpy(out, field, n);
  return !failed(srv_Expand(out, 0, width + 1));
}

// Each list is proved bounded before its elements are walked, as a circular list would never end
// the loop. The level rises with each descent, so a structElements pointer that leads back to an
// outer list is also cut off by the depth limit.
bool structBounded(const IecStructElement* head, int level) {
  if (!listBounded(head, 255)) return false;
  if (level > kStructMaxDepth) return true;  // the creation refuses this depth before it walks it
  for (const IecStructElement* e = head; e; e = e->next)
    if (e->dataTypeCode == 43 && !structBounded(e->structElements, level + 1)) return false;
  return true;
}

// An empty Fail means success, and any() tests only the location. The locations handed in here
// must therefore be nonzero, or a refusal would pass as success.
Fail nameChecked(std::uint16_t t, const char* name, std::uint16_t kind, std::uint16_t at66065, std::uint16_t atPassed,
                 std::uint16_t atOther) {
  std::uint64_t r = srv_NameCheck(t, name, kind, 0, 0, 0, 0);
  if (!failed(r)) return {};
  if (errorId(r) == 66065) return own(SRV_NAME_REFUSED, at66065);
  if (isAnyOf(errorId(r), {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG})) return own(errorId(r), atPassed);
  return callee(r, atOther);
}

Fail dataTypeChecked(std::uint16_t t, std::uint64_t scope, std::int32_t code, std::uint16_t atRefused,
                     std::uint16_t atOther) {
  std::uint64_t r = srv_DataTypeSupportCheck(t, scope, code);
  if (!failed(r)) return {};
  // The server refuses an unsupported code with either of its two data-type
  // answers.
  if (isAnyOf(errorId(r), {RES_VALUE_SYNTAX, RES_STRING_LENGTH_REFUSED})) return own(RES_VALUE_SYNTAX, atRefused);
  return callee(r, atOther);
}

// The caller's length counts only for codes 42 and 64. Code 33 gets 254 whatever was given, and
// other codes get 0. For code 64, a given 253 is taken, while 0 or 254 returns false with *length
// left at 0.
bool lengthOf(std::int32_t code, std::uint16_t given, std::uint16_t* length) {
  *length = 0;
  if (code == 33) *length = 254;
  if (code == 42) *length = given;
  if (code == 64) {
    if (given < 1 || given > 253) return false;
    *length = given;
  }
  return true;
}

std::uint8_t structureKind(std::int32_t code) { return code == 42 ? 2 : (code == 43 || code == 58) ? 1 : 0; }

// Steps run in a fixed order, since each one after the creation needs the id in *para. A failure
// returns at once and removes nothing already made, so *para can hold an id even when a Fail comes
// back. The function also changes s: the structure flag, the member owner and the value text are
// rewritten.
Fail paraTypeMake(std::uint16_t t, std::uint64_t owner, std::uint64_t previous, VarSpec& s, const VarScope& scope,
                  const VarAt& at, std::uint64_t* para) {
  *para = 0;
  // V7: the parameter type directly after previous.
  TypeAddressRecord text;
  std::memset(&text, 0, sizeof text);
  s.set.structFlag = structureKind(s.code);
  s.set.memberOwner = 0;
  std::uint64_t r = srv_ParaTypeCreate(t, owner, &s.set, &text, previous, para);
  if (failed(r)) return callee(r, at.create);
  // V8: its attributes (the comment).
  std::uint8_t attrs[608] = {};
  if (s.comment[0]) {
    std::int32_t one = 1;
    std::memcpy(attrs + 160, &one, 4);
    std::memcpy(attrs + 164, s.comment, 80);
  }
  r = srv_ParaAttributesSet(t, *para, attrs, 0);
  // Answer 111 is accepted like success, and the creation goes on.
  if (failed(r) && errorId(r) != 111) {
    if (isAnyOf(errorId(r), {RES_OUT_OF_RANGE, 65556, RES_VALUE_DOES_NOT_FIT, RES_TEXT_TOO_LONG})) return own(RES_INVALID_VALUE, at.attrRefused);
    return callee(r, at.attrOther);
  }
  // V9: the initial value, converted or the data type's default.
  if (types::valueless(s.code)) {
    // For these codes any text the caller gave is dropped, and the srv_ValueSet step below is
    // skipped as well.
    std::memset(s.value, 0, sizeof s.value);
  } else if (s.value[0]) {
    std::int32_t scratch = 0;
    r = srv_ValueToIecConvert(t, *para, 1, s.value, &scratch);
    if (failed(r)) {
      if (isAnyOf(errorId(r), {RES_OUT_OF_RANGE, RES_VALUE_SYNTAX, RES_TEXT_TOO_LONG})) return own(errorId(r), at.convPassed);
      return callee(r, at.convOther);
    }
    // The conversion works in the value buffer itself, so the last byte is forced to zero before
    // the text is padded again over the whole buffer.
    s.value[sizeof s.value - 1] = '\0';
    if (failed(r = srv_Expand(s.value, 0, sizeof s.value))) return callee(r, at.convOther);
  } else {
    r = srv_DatatypeDefaultValueGet(t, scope.defaults, static_cast<std::uint16_t>(s.code), sizeof s.value - 1,
                                    s.value);
    if (failed(r)) {
      if (isAnyOf(errorId(r), {RES_VALUE_SYNTAX, 66137})) return own(RES_TEXT_TOO_LONG, at.noDefault);
      return callee(r, at.defaultOther);
    }
  }
  // By now the value buffer holds either the converted text or the data type's default, so both
  // cases share one call and one error mapping.
  if (!types::valueless(s.code)) {
    r = srv_ValueSet(t, 0, *para, s.value, nullptr, 0, 0, nullptr);
    if (failed(r)) {
      if (isAnyOf(errorId(r), {RES_VALUE_NOT_SETTABLE, RES_VALUE_NOT_WRITABLE})) return own(RES_INVALID_VALUE, at.valueRefused);
      return callee(r, at.valueOther);
    }
  }
  // V10: the variable's user-defined attributes.
  if (scope.udas && s.udas) {
    r = iec_PrivUdasApply(t, *para, s.udas, 1);
    if (failed(r)) return passOn(r, {66192, 66193}, at.udaPassed, at.udaOther);
  }
  // V11: a STRUCT gets its data type, tied to it.
  std::uint64_t dataType = 0;
  // The depth reported by the creation is not used here; it matters only to the recursion inside
  // structCreate. The new data type belongs to scope.structOwner, not to the owner of the
  // parameter type.
  if (s.code == 43) {
    std::uint8_t depth = 0;
    r = iec_PrivStructTypeCreate(t, scope.structOwner, s.elements, &dataType, &depth);
    if (failed(r)) return passOn(r, kStructCodes, at.structPassed, at.structOther);
    if (failed(r = tms_InverseLinkSet(t, ILK_DATA_TYPE, *para, dataType))) return callee(r, at.structLink);
  }
  // V12: the stored record.
  void* w = nullptr;
  if (failed(r = tms_ObjectWrite(t, *para, &w))) return callee(r, at.recordOpen);
  // The record's size is confirmed before any field is set through its offset.
  if (!recordHolds(*para, rec::para_type::kSize)) return own(RES_DB_INCONSISTENT, at.recordOpen);
  // This has to follow the creation, because the flag the caller put in s.set was already stored
  // and is overridden here for these two codes.
  if (s.code == 34 || s.code == 35) rec::para_type::paraFlag.set(w, 0);
  // The readers of this database find a STRUCT's members through +102.
  if (dataType) rec::para_type::structTypeId.set(w, dataType);
  return {};
}

std::uint64_t iec_PrivStructTypeCreate(std::uint16_t t, std::uint64_t owner, const IecStructElement* first,
                                       std::uint64_t* newDataType, std::uint8_t* depth) {
  return types::structCreate(t, owner, first, newDataType, depth, 1);
}

namespace types {
namespace {

// The data type is created first and serves as owner of its members, which are then added one
// after another; the count, length and key entry come last, when all members exist. Two measures
// of nesting run in opposite directions: level grows on the way down, while *depth is built from
// the innermost list outwards.
std::uint64_t structCreate(std::uint16_t t, std::uint64_t owner, const IecStructElement* first,
                           std::uint64_t* newDataType, std::uint8_t* depth, int level) {
  word(RES_OK, 0, kStructCreate);
  *depth = 1;
  if (!listBounded(first, 255)) return word(RES_INVALID_VALUE, 9, kStructCreate);
  std::uint8_t record[415] = {};
  record[104] = 1;
  std::uint64_t r = srv_DataTypeCreate(t, owner, record, newDataType);
  if (failed(r)) return calleeWord(r, 10, kStructCreate);
  // The data type itself is the position for the first member; from then on each member follows
  // the one before it, which keeps the list order.
  std::uint64_t previous = *newDataType;
  std::uint8_t count = 0;
  std::uint32_t sum = 0;
  // The zeros stand for steps this caller never reaches: the scope below switches user-defined
  // attributes off, and code 43 takes its own branch, so paraTypeMake makes no STRUCT link here.
  static constexpr VarAt at{30, 35, 36, 40, 41, 45, 46, 47, 48, 0, 0, 51, 52, 0, 55};
  for (const IecStructElement* e = first; e; e = e->next) {
    VarSpec s;
    if (!specFrom(*e, &s)) return word(RES_INVALID_VALUE, 15, kStructCreate);
    if (Fail f = nameChecked(t, s.set.name, OK_PARA_TYPE, 16, 17, 18); f.any()) return wordOf(f, kStructCreate);
    if (Fail f = dataTypeChecked(t, owner, s.code, 20, 21); f.any()) return wordOf(f, kStructCreate);
    std::uint64_t checked = 0;
    // The name is looked up among the members already added to the new data type, so a second
    // element with the same name is refused here as RES_NAME_IN_USE.
    r = srv_ParaTypeNameCheck(t, s.set.name, *newDataType, &checked);
    if (errorId(r) == RES_EXISTS) return word(RES_NAME_IN_USE, 23, kStructCreate);
    if (failed(r)) return calleeWord(r, 24, kStructCreate);
    std::uint16_t length = 0;
    if (!lengthOf(s.code, e->length, &length)) return word(RES_STRING_LENGTH_REFUSED, 25, kStructCreate);
    // This replaces the raw length that specFrom copied from the caller. An element of code 33
    // given with length 10 is stored with 254.
    s.set.subType = static_cast<std::int16_t>(length);
    s.set.paraClass = 0;
    s.set.flag170 = (s.code == 42 || s.code == 58) ? 0 : 1;
    std::uint64_t para = 0;
    std::int32_t code = s.code;
    VarScope scope{owner, owner, false};
    s.elements = nullptr;
    if (code == 43) {
      // A nested STRUCT names its data type at +102 (no inverse link); a list
      // nested too deep is refused before it is walked.
      if (level + 1 > kStructMaxDepth) return word(RES_CHART_LEVEL_REFUSED, 50, kStructCreate);
      std::uint64_t nested = 0;
      // This branch repeats the creation and attribute steps of paraTypeMake but sets no initial
      // value, so one given for a nested STRUCT has no effect.
      VarSpec member = s;
      TypeAddressRecord text;
      std::memset(&text, 0, sizeof text);
      member.set.structFlag = structureKind(43);
      r = srv_ParaTypeCreate(t, *newDataType, &member.set, &text, previous, &para);
      if (failed(r)) return calleeWord(r, 30, kStructCreate);
      std::uint8_t attrs[608] = {};
      if (s.comment[0]) {
        std::int32_t one = 1;
        std::memcpy(attrs + 160, &one, 4);
        std::memcpy(attrs + 164, s.comment, 80);
      }
      r = srv_ParaAttributesSet(t, para, attrs, 0);
      if (failed(r) && errorId(r) != 111) {
        if (isAnyOf(errorId(r), {RES_OUT_OF_RANGE, 65556, RES_VALUE_DOES_NOT_FIT, RES_TEXT_TOO_LONG})) return word(RES_INVALID_VALUE, 35, kStructCreate);
        return calleeWord(r, 36, kStructCreate);
      }
      std::uint8_t inner = 0;
      // The nested data type gets the same owner as the outer one, not the outer data type itself.
      r = structCreate(t, owner, e->structElements, &nested, &inner, level + 1);
      if (failed(r)) {
        if (isAnyOf(errorId(r), kStructCodes)) return word(errorId(r), 51, kStructCreate);
        return calleeWord(r, 52, kStructCreate);
      }
      // A list without nested STRUCTs reports 1, so a list holding one such STRUCT reports 2. With
      // several nested STRUCTs the deepest decides.
      if (inner + 1 > *depth) *depth = static_cast<std::uint8_t>(inner + 1);
      if (*depth >= 8) return word(RES_CHART_LEVEL_REFUSED, 50, kStructCreate);
      void* rec = nullptr;
      if (failed(r = tms_ObjectWrite(t, para, &rec))) return calleeWord(r, 55, kStructCreate);
      if (!recordHolds(para, pt::kSize)) return word(RES_DB_INCONSISTENT, 55, kStructCreate);
      pt::structTypeId.set(rec, nested);
    } else {
      if (Fail f = paraTypeMake(t, *newDataType, previous, s, scope, at, &para); f.any())
        return wordOf(f, kStructCreate);
    }
    ++count;
    // The sum runs over the data type codes, nested STRUCTs counting as 43 and not by their
    // contents. Elements of codes 33 and 42 give a count of 2 and a sum of 75.
    sum += static_cast<std::uint32_t>(code);
    previous = para;
  }
  // The data type's record and key entry.
  std::uint8_t len1 = 0, len2 = 0;
  if (failed(r = srv_ParaTypeLenGet(t, *newDataType, &len1, &len2))) return calleeWord(r, 56, kStructCreate);
  void* rec = nullptr;
  if (failed(r = tms_ObjectWrite(t, *newDataType, &rec))) return calleeWord(r, 57, kStructCreate);
  if (!recordHolds(*newDataType, dt::kSize)) return word(RES_DB_INCONSISTENT, 57, kStructCreate);
  dt::elementCount.set(rec, count);
  dt::paraTypeLen.set(rec, len1);
  dt::useCount.set(rec, 1);
  char name[25];
  // No name was chosen above, so it is read back from the stored record to find the key entry.
  dt::name.get(rec, name, sizeof name);
  std::uint8_t entry[TMS_KEY_DATA] = {};
  std::uint64_t keyed = 0;
  if (failed(r = tms_KeyFind(t, owner, KK_DATA_TYPE, name, entry, &keyed))) return calleeWord(r, 58, kStructCreate);
  // Only the count and the sum are changed in the entry that was just read; its other bytes go
  // back as they were found.
  entry[SRV_DATA_TYPE_KEY_COUNT] = count;
  std::memcpy(entry + SRV_DATA_TYPE_KEY_SUM, &sum, 4);
  if (failed(r = tms_KeyUpdate(t, owner, KK_DATA_TYPE, name, keyed, entry))) return calleeWord(r, 59, kStructCreate);
  return word(RES_OK, 4095, kStructCreate);
}

}  // namespace
}  // namespace types

// Replacement means removing first and adding afterwards. A null list therefore only removes. The
// list is checked before the first removal, so a circular one is refused while the old attributes
// are still in place, but a bad text found later leaves the removals and earlier additions done.
std::uint64_t iec_PrivUdasApply(std::uint16_t t, std::uint64_t object, const IecUda* first, std::int32_t passFlag) {
  constexpr std::int32_t kUdasApply = 0x505DC;
  word(RES_OK, 0, kUdasApply);
  static const char kParaNames[][25] = {"Y5_param", "Y5_link", "Y5_visible", "Y5_dynamic", "Y5_m_c"};
  static const char kTypeNames[][25] = {"Y5_blockview", "Y5_m_c", "Y5_tasklist"};
  SrvUdaKeepList keep{4, nullptr, 0};
  std::uint16_t kind = kindOf(object);
  // The names handed to the selection depend on the kind of object, and kinds other than these two
  // are refused before anything changes.
  if (kind == OK_PARA_TYPE) keep = {4, kParaNames, 5};
  else if (kind == OK_BLOCK_TYPE) keep = {4, kTypeNames, 3};
  else return word(RES_NOT_SUPPORTED, 5, kUdasApply);
  if (!listBounded(first)) return word(RES_INVALID_VALUE, 6, kUdasApply);
  // Removal: the first selected attribute, asked anew after each removal.
  for (;;) {
    // The state is zeroed on each pass because the attribute found last time has just been
    // removed, so every search starts from the beginning.
    std::uint8_t state[SRV_UDA_ITER_STATE] = {};
    std::uint64_t id = 0;
    std::uint64_t r = srv_UdaAttributeIDsGet(t, MODE_FIRST, object, &keep, state, &id);
    std::uint32_t e = errorId(r);
    if (e == 36) break;
    // Answer 36 ends the loop with nothing to remove. Answer 166 still delivers an id, so that
    // attribute is removed first and the loop ends after it.
    if (e != 0 && e != 166) {
      if (e == 65746) return word(RES_INVALID_VALUE, 12, kUdasApply);
      return calleeWord(r, 13, kUdasApply);
    }
    std::uint64_t removed = srv_UdaRemove(t, object, id, passFlag);
    // Answer 66205 counts as done here, and likewise for adding and setting below.
    if (failed(removed) && errorId(removed) != 66205) {
      if (errorId(removed) == SRV_UDA_NOT_FOUND) return word(RES_INVALID_VALUE, 10, kUdasApply);
      return calleeWord(removed, 11, kUdasApply);
    }
    if (e == 166) break;
  }
  // Addition, in list order.
  for (const IecUda* u = first; u; u = u->next) {
    char name[26], value[256];
    if (!padCopy(u->name, sizeof u->name, name, sizeof name, 24) ||
        !padCopy(u->value, sizeof u->value, value, sizeof value, 254))
      return word(RES_INVALID_VALUE, 7, kUdasApply);
    std::uint64_t r = srv_UdaValueTruncate(value);
    if (failed(r) && errorId(r) != 66199) return calleeWord(r, 20, kUdasApply);
    std::uint64_t id = 0;
    r = srv_UdaAdd(t, object, name, value, &id, passFlag, 0);
    std::uint32_t e = errorId(r);
    if (e == 0 || e == 66205) continue;
    // On 66190 the value is set on the id that the add call filled in, instead of failing.
    if (e == 66190) {
      r = srv_UdaValueSet(t, object, id, value, passFlag, 0);
      e = errorId(r);
      if (e == 0 || e == 66205) continue;
      if (isAnyOf(e, {RES_VALUE_DOES_NOT_FIT, RES_TEXT_TOO_LONG, 66193})) return word(66193, 21, kUdasApply);
      if (isAnyOf(e, {RES_VALUE_NOT_SETTABLE, 65686, 65747, 65752, 65753, SRV_UDA_NOT_FOUND, 66192})) return word(RES_INVALID_VALUE, 22, kUdasApply);
      return calleeWord(r, 23, kUdasApply);
    }
    // paraTypeMake passes on 66192 and 66193 under their own codes, so the answers mapped to these
    // two stay distinct for its caller.
    if (isAnyOf(e, {66192, 66194})) return word(66192, 24, kUdasApply);
    if (e == 66193) return word(66193, 25, kUdasApply);
    if (isAnyOf(e, {SRV_NAME_TOO_LONG, 65747, 66195, 66203})) return word(RES_INVALID_VALUE, 26, kUdasApply);
    return calleeWord(r, 27, kUdasApply);
  }
  return word(RES_OK, 4095, kUdasApply);
}

// Names are set in list order and nothing is removed first. Each name is checked just before its
// own call, so a bad third name is reported after two were already set. A null list ends with
// RES_OK and changes nothing.
std::uint64_t iec_PrivBlockTypeTaskListSet(std::uint16_t t, std::uint64_t blockType, const IecTaskName* first) {
  constexpr std::int32_t kTaskListSet = 0x5015E;
  word(RES_OK, 0, kTaskListSet);
  if (!listBounded(first)) return word(RES_INVALID_VALUE, 10, kTaskListSet);
  for (const IecTaskName* n = first; n; n = n->next) {
    char name[54];
    if (!padCopy(n->name, sizeof n->name, name, sizeof name, 22)) return word(RES_INVALID_VALUE, 11, kTaskListSet);
    std::uint64_t task = 0;
    std::uint64_t r = srv_TasklistObjectSet(t, blockType, name, &task);
    // Answer 66190 does not stop the walk; the next name follows.
    if (failed(r) && errorId(r) != 66190) return calleeWord(r, 20, kTaskListSet);
  }
  return word(RES_OK, 4095, kTaskListSet);
}

}  // namespace talvex::iec
