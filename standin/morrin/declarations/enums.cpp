// Enumeration types and values: creation, display texts, checks, control
// strategies, and the walks and conversions between values and texts.
#include "quassel.h"
#include "morrin/core/memory.h"
#include "morrin/core/udas.h"
#include "morrin/core/value_types.h"
#include "morrin/declarations/declarations.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <string>
#include <vector>

#include "morrin/declarations/declarations_model.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/core/name_index.h"
#include "records/enum_type.h"
#include "records/enum_value.h"
#include "records/para.h"

namespace talvex::morrin {
namespace {

// Creates enumeration types and their values, checks them, and converts between a value's number
// and the text that shows it. Most lookups run through one path: enumTypeOf settles which type an
// owner stands for (following an object's attribute through boundEnumType if need be), collect
// turns that type's values into flat OutEnumElem rows, and findValue or one of the two walks
// consumes the rows. Both walks take a snapshot on MODE_FIRST and serve MODE_NEXT from it; one
// keeps it per thread, the other in the caller's block. Exported functions report errors through
// fail with a code of their own, and eid takes the bare error out again where the code has to
// branch on it.
enum : std::int32_t {
  F_TYPES_CREATE = 0xE1900,
  // The enumerators count up from 0xE1900, so this one is 0xE1901. One inserted in the middle
  // would renumber those after it.
  F_ENUMS_TYPE_CREATE,
  F_VALUE_CREATE,
  F_ENUMS_TYPE_ID,
  F_ENUMS_TEXT_GET,
  F_ENUMS_TEXT_UPDATE,
  F_VALUE_CHECK,
  F_TYPES_CHECK,
  F_STRATEGY_GET,
  F_STRATEGY_SET,
  F_ENUMS_VALUES_GET,
  F_ELEMS_GET,
  F_TEXT_TO_VALUE,
  F_EM_TEXT_TO_VALUE,
  F_VALUE_TO_TEXT,
  F_EM_VALUE_TO_TEXT,
  F_IEC_TO_TEXT,
  F_MASTER,
};

namespace enumsEt = rec::enum_type;
namespace enumsEv = rec::enum_value;

// The 17th byte is the terminator. Callers of the text functions below must pass buffers of at
// least 17 bytes, because the functions clear or copy the full 17.
constexpr std::size_t kText = 17;  // display texts and names: 16 characters
constexpr const char* kBindingKey = "Y5_enum";  // the attribute that binds an object to a type

// The kinds that can carry the binding attribute themselves. OK_PRIM_EXPR is absent because
// boundEnumType replaces an operand with the object feeding it before asking.
bool isBindable(std::uint16_t kind) {
  switch (kind) {
    case OK_PARA: case OK_PARA_TYPE: case OK_GLOBAL_VAR: case OK_EQUIP_PROP_TYPE: case OK_CTRL_VARIABLE:
    case OK_EM_PARA_TYPE:
      return true;
    default:
      return false;
  }
}

// One value as the walks deliver it.
std::uint32_t elemOf(std::uint16_t t, std::uint64_t id, OutEnumElem* out) {
  // Clearing first matters for type rows: they set neither value nor dataType, so both stay 0.
  std::memset(out, 0, sizeof *out);
  out->id = id;
  std::uint16_t kind = kindOf(id);
  const void* r = nullptr;
  if (kind == OK_ENUM_TYPE) {
    if (std::uint32_t e = readRec(t, id, OK_ENUM_TYPE, enumsEt::kSize, &r)) return e;
    enumsEt::name.get(r, out->name, sizeof out->name);
    enumsEt::displayName.get(r, out->text, sizeof out->text);
    // A type row gives its own name as typeName too, so readers of typeName need not tell the two
    // row kinds apart.
    enumsEt::name.get(r, out->typeName, sizeof out->typeName);
    return 0;
  }
  if (std::uint32_t e = readRec(t, id, OK_ENUM_VALUE, enumsEv::kSize, &r)) return e;
  out->value = enumsEv::value.get(r);
  out->dataType = static_cast<std::uint8_t>(enumsEv::dataType.get(r));
  enumsEv::name.get(r, out->name, sizeof out->name);
  enumsEv::displayText.get(r, out->text, sizeof out->text);
  const void* tr = nullptr;
  // The type's name is not in the value's record, so the parent record is read for each value row.
  if (std::uint32_t e = readRec(t, parentOf(t, LK_ENUM_VALUE, id), OK_ENUM_TYPE, enumsEt::kSize, &tr)) return e;
  enumsEt::name.get(tr, out->typeName, sizeof out->typeName);
  return 0;
}

// The types of a pool in the order of their names.
std::uint32_t typesOf(std::uint16_t t, std::uint64_t pool, std::vector<std::uint64_t>* out) {
  // The cursor carries the walk's position from one tms_KeyNext call to the next, so it must
  // outlive the loop's iterations.
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  std::uint64_t id = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = eid(tms_KeyNext(t, mode, pool, KK_ENUM_TYPE, "", cursor, nullptr, &id));
    // The two end codes differ: TMS_KEY_END comes without an entry, while TMS_KEY_LAST comes with
    // the final one, which must still be stored before returning.
    if (e == TMS_KEY_END) return 0;
    if (e != 0 && e != TMS_KEY_LAST) return e;
    out->push_back(id);
    if (e == TMS_KEY_LAST) return 0;
  }
}

// The values the walks deliver for an owner, element kind and type.
std::uint32_t collect(std::uint16_t t, std::uint64_t owner, std::int32_t elemKind, std::uint64_t type, bool byValue,
                      std::vector<OutEnumElem>* out) {
  std::vector<std::uint64_t> ids;
  // These two kinds work on the whole pool: OK_ENUM_TYPE lists its types, 35 lists the values of
  // all its types, type by type in name order. The pool is found from owner, and from type only
  // when owner is 0. An object without a pool gives an empty list and no error.
  if (elemKind == OK_ENUM_TYPE || elemKind == 35) {
    std::uint64_t pool = 0;
    if (std::uint32_t e = poolOf(t, owner ? owner : type, &pool)) return e;
    if (pool && elemKind == OK_ENUM_TYPE) {
      if (std::uint32_t e = typesOf(t, pool, &ids)) return e;
    } else if (pool) {
      std::vector<std::uint64_t> types;
      if (std::uint32_t e = typesOf(t, pool, &types)) return e;
      for (std::uint64_t ty : types)
        for (std::uint64_t v : childrenOf(t, LK_ENUM_VALUE, ty)) ids.push_back(v);
    }
  } else if (elemKind == 0 || elemKind == 6 || elemKind == 7) {
    // Kinds 0, 6 and 7 stay within one type: 0 takes all its values, while 6 and 7 keep only those
    // whose dataType is that same number, filtered further down.
    std::uint64_t of = 0;
    if (std::uint32_t e = enumTypeOf(t, owner, type, &of)) return e;
    ids = childrenOf(t, LK_ENUM_VALUE, of);
  } else {
    return RES_INVALID_VALUE;
  }
  for (std::uint64_t id : ids) {
    OutEnumElem el;
    if (std::uint32_t e = elemOf(t, id, &el)) return e;
    if ((elemKind == 6 || elemKind == 7) && el.dataType != elemKind) continue;
    out->push_back(el);
  }
  // Rows with equal numbers keep the order they were collected in: 3, 1, 3 becomes 1, 3, 3 with
  // the first 3 still ahead of the second. Type rows all have value 0, so sorting leaves them in
  // name order.
  if (byValue)
    std::stable_sort(out->begin(), out->end(),
                     [](const OutEnumElem& a, const OutEnumElem& b) { return a.value < b.value; });
  return 0;
}

// The value of the owner's type that a predicate picks, or 0.
template <typename Pick>
std::uint32_t findValue(std::uint16_t t, std::uint64_t owner, std::int32_t elemKind, std::uint64_t type, Pick pick,
                        OutEnumElem* found) {
  // OK_ENUM_TYPE, which collect would accept, is not in this list, so a predicate sees value rows
  // only.
  if (elemKind != 0 && elemKind != 6 && elemKind != 7 && elemKind != 35) return RES_INVALID_VALUE;
  std::vector<OutEnumElem> values;
  // Unsorted on purpose of lookup order: when several rows satisfy the predicate, the first in
  // collection order wins.
  if (std::uint32_t e = collect(t, owner, elemKind, type, false, &values)) return e;
  for (const OutEnumElem& v : values)
    if (pick(v)) {
      *found = v;
      return 0;
    }
  // The same code comes back when the owner has no type at all, since collect passes on
  // enumTypeOf's error. A caller that must tell the two apart has to ask enumTypeOf again, as
  // srv_EnumTextToValue does.
  return SRV_UDA_NOT_FOUND;
}

// The text a value is shown by: its display text, else its name.
const char* shownText(const OutEnumElem& v) { return v.text[0] ? v.text : v.name; }

// Compares at most 16 characters, the longest text a value can show. A 20-character input
// therefore matches a 16-character text that equals its first 16.
bool sameText(const char* a, const char* b, bool anyCase) {
  if (!anyCase) return std::strncmp(a, b, kText - 1) == 0;
  return strncasecmp(a, b, kText - 1) == 0;
}

// The walk of srv_EnumValuesGet.
struct ValuesCursor {
  // A copy taken at MODE_FIRST, so values created or changed later do not show up in a running
  // walk.
  std::vector<OutEnumElem> values;
  std::size_t next = 0;
};
ValuesCursor& valuesCursor() {
  // One cursor per thread: a thread can run one such walk at a time, and a new MODE_FIRST replaces
  // the walk before it.
  alignas(8) static thread_local ValuesCursor c;
  return c;
}

// Where the element walk keeps its position in the caller's block.
struct EnumsWalkState {
  // Index of the element the following call delivers.
  std::int32_t next;
  // Set once a MODE_FIRST has filled the block; while it is 0, MODE_NEXT has nothing to deliver.
  std::int32_t valid;
};
// The state is copied into and out of the block's tail, so a field added to it must still fit
// there.
static_assert(sizeof(EnumsWalkState) <= SRV_ENUM_ITER_TAIL);

// Room for n elements in the block's vector: grown in server memory to twice
// the count, the old buffer freed unless it is the inline room.
std::uint32_t reserve(SrvEnumIterBlock* b, std::int32_t n) {
  // A null data pointer marks a block not used yet. The caller must have cleared it before the
  // first call, or the pointer would be taken for a real buffer.
  if (b->data == nullptr) {
    b->data = b->inlineRoom;
    b->capacity = SRV_ENUM_ITER_INLINE;
    b->count = 0;
  }
  if (b->capacity >= n) return 0;
  // Doubling leaves slack for later walks with the same block: a request for 40 elements that does
  // not fit allocates room for 80.
  std::size_t bytes = sizeof(OutEnumElem) * static_cast<std::size_t>(2 * n);
  auto* grown = static_cast<OutEnumElem*>(srv_MemoryAllocate(bytes));
  // Returning before the block is touched leaves it with its old buffer and capacity, still
  // consistent.
  if (!grown) return RES_NO_MEMORY;
  std::memset(static_cast<void*>(grown), 0, bytes);
  // Old elements are not carried over, because the caller rewrites the buffer from its start. The
  // inline room is part of the block itself and must not go to the deallocator.
  if (b->data != b->inlineRoom) srv_MemoryDeallocate(b->data);
  b->data = grown;
  b->capacity = 2 * n;
  return 0;
}

}  // namespace

std::uint32_t boundEnumType(std::uint16_t t, std::uint64_t object, std::uint64_t* type) {
  *type = 0;
  std::uint64_t target = object;
  std::uint16_t kind = kindOf(object);
  if (kind == OK_PRIM_EXPR) {
    // An operand takes the binding of the parameter or parameter type that
    // feeds it.
    std::uint64_t connection = 0, source = 0;
    // Steps from the operand to the connection it is the sink of, then to that connection's
    // parent, the source. An operand that nothing feeds simply has no enumeration type.
    if (eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, object, &connection)) || !connection) return SRV_UDA_NOT_FOUND;
    if (eid(tms_PcLinkParentGet(t, LK_CONNECTION, connection, &source))) return SRV_UDA_NOT_FOUND;
    std::uint64_t r = srv_MasterObjectIdGet(t, source, &target);
    // A source that cannot be a master object means no binding, whereas other errors are passed on
    // to the caller.
    if (eid(r) == TMS_LINK_NONE) return SRV_UDA_NOT_FOUND;
    if (eid(r)) return eid(r);
    kind = kindOf(target);
  }
  if (!isBindable(kind)) return SRV_UDA_NOT_FOUND;
  // The attribute holds the type's name rather than its id, and the extra byte leaves room for the
  // terminator.
  char name[SRV_UDA_VALUE_MAX + 1] = {};
  std::uint64_t uda = 0;
  std::uint32_t e = eid(srv_UdaIdAndValueGet(t, target, kBindingKey, &uda, sizeof name, name, 0));
  // Only a parameter falls back, and only when it lacks the attribute: its own binding thus
  // overrides the one of its parameter type.
  if (e == SRV_UDA_NOT_FOUND && kind == OK_PARA) {
    const void* p = nullptr;
    if (std::uint32_t re = readRec(t, target, OK_PARA, rec::para::kSize, &p)) return re;
    e = eid(srv_UdaIdAndValueGet(t, rec::para::paraTypeId.get(p), kBindingKey, &uda, sizeof name, name, 0));
  }
  if (e) return e;
  // The name is looked up in the pool of target, even when it was read from the parameter type. A
  // name that matches no type there is reported like a missing binding.
  std::uint64_t r = srv_EnumTypeIdGet(t, name, target, type);
  if (eid(r) == SRV_NOT_FOUND) return SRV_UDA_NOT_FOUND;
  return eid(r);
}

std::uint32_t enumTypeOf(std::uint16_t t, std::uint64_t owner, std::uint64_t type, std::uint64_t* out) {
  *out = 0;
  // An explicit type wins and owner is not looked at, but it must really be an enumeration type.
  if (type) {
    if (kindOf(type) != OK_ENUM_TYPE) return RES_WRONG_KIND;
    *out = type;
    return 0;
  }
  switch (kindOf(owner)) {
    case OK_ENUM_TYPE: *out = owner; return 0;
    case OK_ENUM_VALUE: *out = parentOf(t, LK_ENUM_VALUE, owner); return *out ? 0 : RES_DB_INCONSISTENT;
    // Owner 0 means no owner was given, so there is no type; a nonzero id of no kind is an object
    // that does not exist.
    case OK_NONE: return owner ? RES_NOT_FOUND : SRV_UDA_NOT_FOUND;
    default: return boundEnumType(t, owner, out);
  }
}

extern "C" {

uint64_t srv_EnumTypesCreate(uint16_t t, uint64_t pool, uint64_t second, uint64_t* folder) {
  MORRIN_INJECT("srv_EnumTypesCreate", F_TYPES_CREATE);
  if (!folder) return fail(TMS_BAD_ARGUMENT, F_TYPES_CREATE);
  // The second argument has no other accepted value than 0.
  if (second != 0) return fail(RES_INVALID_VALUE, F_TYPES_CREATE);
  return fail(declFolderCreate(t, pool, OK_ENUM_TYPES_FOLDER, folder), F_TYPES_CREATE);
}

uint64_t srv_EnumTypeCreate(uint16_t t, uint64_t folder, uint64_t owner, uint64_t* type) {
  MORRIN_INJECT("srv_EnumTypeCreate", F_ENUMS_TYPE_CREATE);
  if (!type) return fail(TMS_BAD_ARGUMENT, F_ENUMS_TYPE_CREATE);
  *type = 0;
  // The folder has to be passed twice, as folder and as owner, and the two must agree.
  if (kindOf(folder) != OK_ENUM_TYPES_FOLDER || owner != folder) return fail(RES_WRONG_KIND, F_ENUMS_TYPE_CREATE);
  // The type is created in the pool and only linked into the folder, so the folder's pool is
  // needed first.
  std::uint64_t pool = parentOf(t, LK_DECL_FOLDER, folder);
  if (kindOf(pool) != OK_GLOBAL_DECL_POOL) return fail(RES_DB_INCONSISTENT, F_ENUMS_TYPE_CREATE);
  // Object, folder link and name key are made under one Nested and committed together, since a
  // type without its key would be missed by the walks and lookups that go by name. The caller's id
  // stays 0 unless the commit succeeds.
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_ENUMS_TYPE_CREATE);
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_ENUM_TYPE, enumsEt::kSize, pool, &id)))
    return fail(e, F_ENUMS_TYPE_CREATE);
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_CONTENT, id, 0, folder, 0))) return fail(e, F_ENUMS_TYPE_CREATE);
  // An unnamed type is keyed by the empty name until it is named.
  if (std::uint32_t e = nameIndexAdd(n.t(), OK_ENUM_TYPE, pool, "", id)) return fail(e, F_ENUMS_TYPE_CREATE);
  if (std::uint32_t e = n.commit()) return fail(e, F_ENUMS_TYPE_CREATE);
  *type = id;
  return 0;
}

uint64_t srv_EnumValueCreate(uint16_t t, uint64_t type, uint64_t owner, uint64_t* value) {
  MORRIN_INJECT("srv_EnumValueCreate", F_VALUE_CREATE);
  if (!value) return fail(TMS_BAD_ARGUMENT, F_VALUE_CREATE);
  *value = 0;
  if (kindOf(type) != OK_ENUM_TYPE || owner != type) return fail(RES_WRONG_KIND, F_VALUE_CREATE);
  // Groups the object with its LK_ENUM_VALUE link. That link is how childrenOf finds the values
  // and how parentOf gets back to the type, so the one must not exist without the other.
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_VALUE_CREATE);
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_ENUM_VALUE, enumsEv::kSize, type, &id)))
    return fail(e, F_VALUE_CREATE);
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_ENUM_VALUE, id, 0, type, 0))) return fail(e, F_VALUE_CREATE);
  if (std::uint32_t e = n.commit()) return fail(e, F_VALUE_CREATE);
  *value = id;
  return 0;
}

uint64_t srv_EnumTypeIdGet(uint16_t t, const char* name, uint64_t owner, uint64_t* type) {
  MORRIN_INJECT("srv_EnumTypeIdGet", F_ENUMS_TYPE_ID);
  if (!name || !type) return fail(TMS_BAD_ARGUMENT, F_ENUMS_TYPE_ID);
  *type = 0;
  std::uint64_t pool = 0;
  if (std::uint32_t e = poolOf(t, owner, &pool)) return fail(e, F_ENUMS_TYPE_ID);
  // Reads no more than the field's width, so the caller's name may fill it without a terminator;
  // the copy supplies the one tms_KeyFind needs.
  std::string text(name, strnlen(name, enumsEt::name.width));
  // Unnamed types are keyed by the empty name, so an empty name must not reach the key search,
  // where it could pick one of them.
  if (!pool || text.empty()) return fail(SRV_NOT_FOUND, F_ENUMS_TYPE_ID);
  std::uint64_t id = 0;
  std::uint32_t e = eid(tms_KeyFind(t, pool, KK_ENUM_TYPE, text.c_str(), nullptr, &id));
  if (e == TMS_KEY_NOT_FOUND) return fail(SRV_NOT_FOUND, F_ENUMS_TYPE_ID);
  if (e) return fail(e, F_ENUMS_TYPE_ID);
  *type = id;
  return 0;
}

uint64_t srv_EnumTextGet(uint16_t t, uint64_t object, char* text) {
  MORRIN_INJECT("srv_EnumTextGet", F_ENUMS_TEXT_GET);
  if (!text) return fail(TMS_BAD_ARGUMENT, F_ENUMS_TEXT_GET);
  // Cleared before the object is examined, so a failed call leaves an empty text.
  std::memset(text, 0, kText);
  const void* r = nullptr;
  switch (kindOf(object)) {
    case OK_ENUM_TYPE:
      if (std::uint32_t e = readRec(t, object, OK_ENUM_TYPE, enumsEt::kSize, &r)) return fail(e, F_ENUMS_TEXT_GET);
      // Returns the stored display name as it is, possibly empty. The fallback to the name happens
      // only in the conversions, through shownText.
      enumsEt::displayName.get(r, text, kText);
      return 0;
    case OK_ENUM_VALUE:
      if (std::uint32_t e = readRec(t, object, OK_ENUM_VALUE, enumsEv::kSize, &r)) return fail(e, F_ENUMS_TEXT_GET);
      enumsEv::displayText.get(r, text, kText);
      return 0;
    case OK_NONE:
      return fail(RES_NOT_FOUND, F_ENUMS_TEXT_GET);
    default:
      return fail(RES_WRONG_KIND, F_ENUMS_TEXT_GET);
  }
}

uint64_t srv_EnumTextUpdate(uint16_t t, uint64_t object, const char* text) {
  MORRIN_INJECT("srv_EnumTextUpdate", F_ENUMS_TEXT_UPDATE);
  if (!text) return fail(TMS_BAD_ARGUMENT, F_ENUMS_TEXT_UPDATE);
  // 16 characters pass and 17 are refused rather than cut. An empty text is accepted and makes a
  // value show its name again.
  if (strnlen(text, kText) >= kText) return fail(SRV_NAME_TOO_LONG, F_ENUMS_TEXT_UPDATE);
  std::uint16_t kind = kindOf(object);
  if (kind != OK_ENUM_TYPE && kind != OK_ENUM_VALUE)
    return fail(kind == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_ENUMS_TEXT_UPDATE);
  void* w = nullptr;
  std::size_t size = kind == OK_ENUM_TYPE ? enumsEt::kSize : enumsEv::kSize;
  if (std::uint32_t e = writeRec(t, object, kind, size, &w)) return fail(e, F_ENUMS_TEXT_UPDATE);
  (kind == OK_ENUM_TYPE ? enumsEt::displayName : enumsEv::displayText).set(w, text);
  return 0;
}

// Tells whether numeric is free for this value among the values of its type, without storing
// anything. If the siblings hold 1 and 2, asking for 2 gives SRV_ENUM_VALUE_TAKEN and asking for 3
// gives 0.
uint64_t srv_EnumValueCheck(uint16_t t, int32_t numeric, uint64_t value) {
  MORRIN_INJECT("srv_EnumValueCheck", F_VALUE_CHECK);
  if (kindOf(value) != OK_ENUM_VALUE) return fail(RES_WRONG_KIND, F_VALUE_CHECK);
  std::uint64_t type = parentOf(t, LK_ENUM_VALUE, value);
  for (std::uint64_t sibling : childrenOf(t, LK_ENUM_VALUE, type)) {
    // The value's own number does not count against it, so checking a number it already has
    // succeeds.
    if (sibling == value) continue;
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, sibling, OK_ENUM_VALUE, enumsEv::kSize, &r)) return fail(e, F_VALUE_CHECK);
    // A sibling with dataType 0 has no number set, so what its value field holds takes nothing.
    if (enumsEv::dataType.get(r) != 0 && enumsEv::value.get(r) == numeric)
      return fail(SRV_ENUM_VALUE_TAKEN, F_VALUE_CHECK);
  }
  return 0;
}

// Checks the types of a pool in name order and stops at the first problem, returning its code but
// not which type caused it.
uint64_t srv_EnumTypesCheck(uint16_t t, uint64_t pool, int32_t option) {
  MORRIN_INJECT("srv_EnumTypesCheck", F_TYPES_CHECK);
  if (kindOf(pool) != OK_GLOBAL_DECL_POOL) return fail(RES_WRONG_KIND, F_TYPES_CHECK);
  if (option != 0 && option != 1) return fail(RES_INVALID_VALUE, F_TYPES_CHECK);
  std::vector<std::uint64_t> types;
  if (std::uint32_t e = typesOf(t, pool, &types)) return fail(e, F_TYPES_CHECK);
  for (std::uint64_t type : types) {
    std::vector<std::uint64_t> values = childrenOf(t, LK_ENUM_VALUE, type);
    // Option 1 adds the demand that each type has at least one value; with option 0 an empty type
    // passes.
    if (option == 1 && values.empty()) return fail(RES_NO_ITEM, F_TYPES_CHECK);
    std::vector<std::int32_t> seen;
    for (std::uint64_t v : values) {
      const void* r = nullptr;
      if (std::uint32_t e = readRec(t, v, OK_ENUM_VALUE, enumsEv::kSize, &r)) return fail(e, F_TYPES_CHECK);
      std::uint16_t code = enumsEv::dataType.get(r);
      if (code != 0 && code != 6 && code != 7) return fail(SRV_VALUE_SYNTAX, F_TYPES_CHECK);
      if (code == 0) continue;
      // Codes 6 and 7 share one set of numbers: a 10 stored with code 6 clashes with a 10 stored
      // with code 7. The set starts afresh for each type.
      if (std::find(seen.begin(), seen.end(), enumsEv::value.get(r)) != seen.end())
        return fail(SRV_ENUM_VALUE_TAKEN, F_TYPES_CHECK);
      seen.push_back(enumsEv::value.get(r));
    }
  }
  return 0;
}

uint64_t srv_ControlStrategyGet(uint16_t t, uint64_t type, int32_t* flag) {
  MORRIN_INJECT("srv_ControlStrategyGet", F_STRATEGY_GET);
  if (!flag) return fail(TMS_BAD_ARGUMENT, F_STRATEGY_GET);
  *flag = 0;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, type, OK_ENUM_TYPE, enumsEt::kSize, &r)) return fail(e, F_STRATEGY_GET);
  *flag = enumsEt::infoByte.get(r) ? 1 : 0;
  return 0;
}

uint64_t srv_ControlStrategySet(uint16_t t, uint64_t type, int32_t flag) {
  MORRIN_INJECT("srv_ControlStrategySet", F_STRATEGY_SET);
  if (flag != 0 && flag != 1) return fail(RES_INVALID_VALUE, F_STRATEGY_SET);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, type, OK_ENUM_TYPE, enumsEt::kSize, &w)) return fail(e, F_STRATEGY_SET);
  enumsEt::infoByte.set(w, static_cast<std::uint8_t>(flag));
  return 0;
}

// A record that cannot be read, or an id of another kind, gives 0 here and also in the FALSE
// counterpart. The two are therefore not each other's negation, and a 0 from one does not imply a
// 1 from the other.
int32_t srv_SelectEnumTypeWhereControlStategyIsTRUE(uint16_t t, uint64_t id) {
  const void* r = nullptr;
  return readRec(t, id, OK_ENUM_TYPE, enumsEt::kSize, &r) == 0 && enumsEt::infoByte.get(r) != 0 ? 1 : 0;
}

int32_t srv_SelectEnumTypeWhereControlStategyIsFALSE(uint16_t t, uint64_t id) {
  const void* r = nullptr;
  return readRec(t, id, OK_ENUM_TYPE, enumsEt::kSize, &r) == 0 && enumsEt::infoByte.get(r) == 0 ? 1 : 0;
}

uint64_t srv_EnumValuesGet(uint16_t t, int32_t mode, uint64_t owner, int32_t elemKind, char* text, int32_t* value) {
  MORRIN_INJECT("srv_EnumValuesGet", F_ENUMS_VALUES_GET);
  if (!text || !value) return fail(TMS_BAD_ARGUMENT, F_ENUMS_VALUES_GET);
  if (elemKind != 0 && elemKind != 6 && elemKind != 7) return fail(RES_INVALID_VALUE, F_ENUMS_VALUES_GET);
  ValuesCursor& c = valuesCursor();
  if (mode == MODE_FIRST) {
    // Collected into a local first, so a failed start leaves the thread's previous walk as it was.
    std::vector<OutEnumElem> values;
    if (std::uint32_t e = collect(t, owner, elemKind, 0, false, &values)) return fail(e, F_ENUMS_VALUES_GET);
    c.values = std::move(values);
    c.next = 0;
  } else if (mode != MODE_NEXT) {
    return fail(RES_INVALID_VALUE, F_ENUMS_VALUES_GET);
  }
  // MODE_NEXT goes by the thread's cursor alone; owner is not consulted again, and calls past the
  // end keep returning RES_NO_ITEM.
  if (c.next >= c.values.size()) return fail(RES_NO_ITEM, F_ENUMS_VALUES_GET);
  const OutEnumElem& v = c.values[c.next++];
  // Delivers the display text only, so a value without one gives an empty text rather than its
  // name.
  std::memcpy(text, v.text, kText);
  *value = v.value;
  return 0;
}

uint64_t srv_EnumElemsGet(uint16_t t, int32_t mode, uint64_t owner, int32_t elemKind, uint64_t type, void* block,
                          OutEnumElem* element, uint64_t* id, int32_t extra) {
  MORRIN_INJECT("srv_EnumElemsGet", F_ELEMS_GET);
  if (!block || !element || !id) return fail(TMS_BAD_ARGUMENT, F_ELEMS_GET);
  auto* b = static_cast<SrvEnumIterBlock*>(block);
  EnumsWalkState state;
  // The position lives in the caller's block, so walks over different blocks can run side by side,
  // even on one thread.
  std::memcpy(&state, b->tail, sizeof state);
  if (mode == MODE_FIRST) {
    state = EnumsWalkState{0, 0};
    // The reset state is written back before anything can fail, so a MODE_NEXT after a failed
    // start finds valid at 0 and delivers nothing.
    std::memcpy(b->tail, &state, sizeof state);
    if (elemKind == 35 && !owner && !type) {
      // Nothing names a project to walk.
      if (b->data) b->count = 0;
    } else {
      std::vector<OutEnumElem> elems;
      // Here extra asks for ascending numeric order instead of collection order.
      if (std::uint32_t e = collect(t, owner, elemKind, type, extra != 0, &elems)) return fail(e, F_ELEMS_GET);
      if (std::uint32_t e = reserve(b, static_cast<std::int32_t>(elems.size()))) return fail(e, F_ELEMS_GET);
      // An empty vector may have a null data pointer, which memcpy must not be given even for zero
      // bytes.
      if (!elems.empty()) std::memcpy(static_cast<void*>(b->data), elems.data(), elems.size() * sizeof(OutEnumElem));
      b->count = static_cast<std::int32_t>(elems.size());
    }
    state.valid = 1;
  } else if (mode != MODE_NEXT) {
    return fail(RES_INVALID_VALUE, F_ELEMS_GET);
  }
  // An empty result ends here already on MODE_FIRST. The index is held against capacity as well as
  // count before the block's buffer is read.
  if (!state.valid || !b->data || state.next >= b->count || state.next >= b->capacity)
    return fail(RES_NO_ITEM, F_ELEMS_GET);
  *element = b->data[state.next];
  *id = element->id;
  ++state.next;
  // Stored only after a delivery, so reaching the end does not move the position.
  std::memcpy(b->tail, &state, sizeof state);
  return 0;
}

uint64_t srv_EnumTextToValue(uint16_t t, uint64_t owner, int32_t elemKind, uint64_t type, const char* text,
                             int32_t* value, uint64_t* element, int32_t extra) {
  MORRIN_INJECT("srv_EnumTextToValue", F_TEXT_TO_VALUE);
  if (!text || !value || !element) return fail(TMS_BAD_ARGUMENT, F_TEXT_TO_VALUE);
  *element = 0;
  OutEnumElem found{};
  // Matches against the text the value is shown by: one named RUN with display text Running is
  // found by Running, not by RUN. A nonzero extra ignores case.
  std::uint32_t e = findValue(
      t, owner, elemKind, type, [&](const OutEnumElem& v) { return sameText(shownText(v), text, extra != 0); }, &found);
  if (e == SRV_UDA_NOT_FOUND && (owner || type)) {
    // The owner has a type but no value of that text.
    std::uint64_t of = 0;
    // Resolving the type once more separates the two meanings of SRV_UDA_NOT_FOUND: if it
    // succeeds, the text is wrong for an existing type; if not, the original error stands.
    if (enumTypeOf(t, owner, type, &of) == 0) return fail(SRV_VALUE_SYNTAX, F_TEXT_TO_VALUE);
  }
  if (e) return fail(e, F_TEXT_TO_VALUE);
  *value = found.value;
  *element = found.id;
  return 0;
}

uint64_t srv_emEnumTextToValue(uint16_t t, uint64_t owner, const char* text, int32_t* value) {
  MORRIN_INJECT("srv_emEnumTextToValue", F_EM_TEXT_TO_VALUE);
  if (!text || !value) return fail(TMS_BAD_ARGUMENT, F_EM_TEXT_TO_VALUE);
  if (kindOf(owner) != OK_EM_PARA_TYPE) return fail(RES_WRONG_KIND, F_EM_TEXT_TO_VALUE);
  std::uint64_t element = 0;
  // Element kind 0 admits all values of the bound type, and extra 0 makes the comparison
  // case-sensitive. The element id is dropped.
  std::uint64_t r = srv_EnumTextToValue(t, owner, 0, 0, text, value, &element, 0);
  return eid(r) ? fail(eid(r), F_EM_TEXT_TO_VALUE) : 0;
}

uint64_t srv_EnumValueToText(uint16_t t, uint64_t owner, int32_t elemKind, uint64_t type, int32_t value, char* text,
                             uint64_t* element, int32_t extra) {
  MORRIN_INJECT("srv_EnumValueToText", F_VALUE_TO_TEXT);
  if (!text || !element) return fail(TMS_BAD_ARGUMENT, F_VALUE_TO_TEXT);
  std::memset(text, 0, kText);
  *element = 0;
  OutEnumElem found;
  // Values with dataType 0 are passed over, as they have no number set; otherwise one could answer
  // for whatever its value field holds.
  std::uint32_t e = findValue(
      t, owner, elemKind, type, [&](const OutEnumElem& v) { return v.dataType != 0 && v.value == value; }, &found);
  if (e) return fail(e, F_VALUE_TO_TEXT);
  // A nonzero extra asks for the name even if there is a display text. The 17th byte stays 0 from
  // the clearing above and ends a full 16-character text.
  std::memcpy(text, extra ? found.name : shownText(found), kText - 1);
  *element = found.id;
  return 0;
}

uint64_t srv_emEnumValueToText(uint16_t t, uint64_t owner, int32_t value, char* text) {
  MORRIN_INJECT("srv_emEnumValueToText", F_EM_VALUE_TO_TEXT);
  if (!text) return fail(TMS_BAD_ARGUMENT, F_EM_VALUE_TO_TEXT);
  if (kindOf(owner) != OK_EM_PARA_TYPE) return fail(RES_WRONG_KIND, F_EM_VALUE_TO_TEXT);
  std::uint64_t element = 0;
  std::uint64_t r = srv_EnumValueToText(t, owner, 0, 0, value, text, &element, 0);
  return eid(r) ? fail(eid(r), F_EM_VALUE_TO_TEXT) : 0;
}

uint64_t srv_EnumIecValueToText(uint16_t t, uint64_t owner, int32_t elemKind, uint64_t type, const char* iecValue,
                                char* text, int32_t extra) {
  MORRIN_INJECT("srv_EnumIecValueToText", F_IEC_TO_TEXT);
  if (!iecValue || !text) return fail(TMS_BAD_ARGUMENT, F_IEC_TO_TEXT);
  std::memset(text, 0, kText);
  char buffer[SRV_BIN_BUFFER] = {};
  std::size_t n = strnlen(iecValue, SRV_BIN_BUFFER);
  // Refusing a text that fills the buffer keeps a zero byte behind it, which strchr below relies
  // on.
  if (n >= SRV_BIN_BUFFER) return fail(SRV_VALUE_TOO_LONG, F_IEC_TO_TEXT);
  std::memcpy(buffer, iecValue, n);
  // A text with a type or base prefix, such as W#16#0A, is converted as code 6, and a plain one
  // such as 10 as code 7. The code steers only the conversion; which values are searched still
  // depends on elemKind.
  std::uint16_t code = std::strchr(buffer, '#') ? 6 : 7;
  if (std::uint64_t r = srv_IecToY5BinConvert(t, code, 0, buffer); eid(r)) return fail(eid(r), F_IEC_TO_TEXT);
  std::int32_t value = 0;
  // The conversion works in place, so the buffer now holds binary data, and its first four bytes
  // are taken as the number.
  std::memcpy(&value, buffer, sizeof value);
  std::uint64_t element = 0;
  std::uint64_t r = srv_EnumValueToText(t, owner, elemKind, type, value, text, &element, extra);
  return eid(r) ? fail(eid(r), F_IEC_TO_TEXT) : 0;
}

uint64_t srv_MasterObjectIdGet(uint16_t t, uint64_t object, uint64_t* master) {
  MORRIN_INJECT("srv_MasterObjectIdGet", F_MASTER);
  (void)t;
  if (!master) return fail(TMS_BAD_ARGUMENT, F_MASTER);
  *master = 0;
  // A listed kind is its own master. Groups and SFC bodies count too, though isBindable then
  // rejects them, so an operand fed by one ends up without an enumeration type.
  switch (kindOf(object)) {
    case OK_PARA:
    case OK_PARA_TYPE:
    case OK_GLOBAL_VAR:
    case OK_CTRL_VARIABLE:
    case OK_PROC_GROUP:  // a runtime group's or SFC chart's enable read by SFC logic
    case OK_SFC_BODY: *master = object; return 0;
    case OK_NONE: return fail(RES_NOT_FOUND, F_MASTER);
    // This code is an answer rather than a breakdown: boundEnumType turns it into
    // SRV_UDA_NOT_FOUND.
    default: return fail(TMS_LINK_NONE, F_MASTER);
  }
}

}  // extern "C"

}  // namespace talvex::morrin
