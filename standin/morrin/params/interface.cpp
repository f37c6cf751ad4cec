// The interface items of Jix charts: checks and changes, the item list, and
// the value conversions the item writers use.
#include "quassel.h"
#include "talvex/platform/server.h"
#include "morrin/core/value_types.h"
#include "morrin/params/interface.h"
#include "morrin/params/paras.h"
#include "morrin/params/parawrite.h"
#include "morrin/params/values.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/params/item_family.h"
#include "morrin/blocks/type_store.h"
#include "morrin/core/model.h"
#include "morrin/blocks/type_store.h"
#include "morrin/params/pinwrite.h"
#include "records/block_type.h"
#include "records/data_type.h"
#include "records/jix_body.h"
#include "records/para.h"
#include "records/para_type.h"

namespace talvex::morrin {
namespace {

// Keeps the interface items of a Jix chart as two parallel trees: parameters under the chart's
// body, and parameter types as members of the body's interface object or of a structure item's
// STRUCT type. The exported calls first run static checks that only read, then change both trees
// inside a Nested transaction, or in the caller's own for a rename or a value. Results are handed
// out only after the commit. The list call keeps its place in one shared position, started by
// MODE_FIRST, and the last two conversions work on value texts alone.
enum : std::int32_t {
  F_INSERT_CHECK = 0xE0660,
  F_INSERT,
  F_DELETE_CHECK,
  F_INTERFACE_DELETE,
  F_MOVE_CHECK,
  F_INTERFACE_MOVE,
  F_INTERFACE_ATTR_GET,
  F_ATTR_CHECK,
  F_INTERFACE_ATTR_SET,
  F_INTERFACE_NAME_CHECK,
  F_INTERFACE_RENAME,
  F_INTERFACE_TYPE_CHECK,
  F_TYPE_SET,
  F_INTERFACE_VALUE_CHECK,
  F_INTERFACE_VALUE_SET,
  F_LIST,
  F_TEXT_TO_IEC,
  F_TO_TOOLS,
  F_INTERFACE_COPY
};

namespace pt = rec::para_type;
namespace ins = rec::jix_para_insert;

// The body an item belongs to (through its parent items), or 0 when the
// parameter is no interface item.
std::uint64_t itemBody(std::uint16_t t, std::uint64_t para) {
  // Structure elements hang under other parameters, so the climb goes on until the owner is no
  // parameter. For an element E in structure S in body B it passes S and answers B. A parameter
  // whose topmost owner is something else, such as a block, answers 0.
  if (kindOf(para) != OK_PARA) return 0;
  std::uint64_t owner = parentOf(t, LK_CONTENT, para);
  while (kindOf(owner) == OK_PARA) owner = parentOf(t, LK_CONTENT, owner);
  return kindOf(owner) == OK_JIX_BODY ? owner : 0;
}

// Tells three refusals apart: no object, an object that is no parameter, and a parameter that does
// not lead up to a Jix body. After a 0 answer the callers can rely on itemBody being nonzero.
std::uint32_t itemCheck(std::uint16_t t, std::uint64_t item) {
  if (kindOf(item) == OK_NONE) return RES_NOT_FOUND;
  if (kindOf(item) != OK_PARA) return RES_NOT_PARA;
  return itemBody(t, item) ? 0 : SRV_ITEM_NOT_ITEM;
}

// Answers 0 when the parameter's record cannot be read, so the read error itself is not passed on.
// Callers that need an error get it from their own read or write of the type's record.
std::uint64_t typeIdOf(std::uint16_t t, std::uint64_t para) {
  const void* r = nullptr;
  return readRec(t, para, OK_PARA, rec::para::kSize, &r) ? 0 : rec::para::paraTypeId.get(r);
}

// The chart's interface object (a block type), or 0.
std::uint64_t interfaceOf(std::uint16_t t, std::uint64_t body) {
  const void* r = nullptr;
  if (readRec(t, body, OK_JIX_BODY, rec::jix_body::kSize, &r)) return 0;
  // The stored id is taken only when it still names a block type. A body without such an object
  // answers 0, and placeCheck then refuses it as a place for items.
  std::uint64_t type = rec::jix_body::interfaceId.get(r);
  return kindOf(type) == OK_BLOCK_TYPE ? type : 0;
}

// The items directly under a parent.
std::vector<std::uint64_t> itemsOf(std::uint16_t t, std::uint64_t parent) {
  // A body's content also holds objects such as blocks, so only parameters are kept, in the order
  // childrenOf gives them. Elements of a nested structure are not included; callers that need them
  // go down level by level.
  std::vector<std::uint64_t> items;
  for (std::uint64_t c : childrenOf(t, LK_CONTENT, parent))
    if (kindOf(c) == OK_PARA) items.push_back(c);
  return items;
}

// 0 when the text may name an item: letters, digits and '_', at most 24.
std::uint32_t nameRefused(const char* name) {
  if (!name || !*name) return SRV_NAME_REFUSED;
  // Looking one character past the field's width is enough to tell a full name from one that is
  // too long. With a width of 24, a 24-character name gives 24 and passes, while a longer one
  // gives 25 and is refused.
  std::size_t n = strnlen(name, pt::name.width + 1);
  if (n > pt::name.width) return SRV_NAME_TOO_LONG;
  for (std::size_t i = 0; i < n; ++i) {
    char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      return SRV_NAME_REFUSED;
  }
  return 0;
}

// Names live in the parameter types, so the type of each sibling is read for the comparison. Only
// items directly under parent count: the same name may stand in another structure. Pass the item
// itself as except when renaming, or 0 for a new item.
bool nameTaken(std::uint16_t t, std::uint64_t parent, const char* name, std::uint64_t except) {
  for (std::uint64_t item : itemsOf(t, parent)) {
    const void* type = nullptr;
    if (item != except && readRec(t, typeIdOf(t, item), OK_PARA_TYPE, pt::kSize, &type) == 0 &&
        pt::name.equals(type, name))
      return true;
  }
  return false;
}

// A new item may be a STRUCT (structure=true); an existing one cannot become
// one.
std::uint32_t dataTypeCheck(std::int32_t dataType, std::uint16_t length, bool structure = false) {
  // This must come before the test below, which refuses STRUCT for callers that change an existing
  // item.
  if (structure && dataType == SRV_DT_STRUCT) return 0;
  // The range is tested before the cast to 16 bits. Otherwise 0x10001 would be cut to 1 and looked
  // up as a different data type.
  if (dataType < 0 || dataType > 0xFFFF || dataType == SRV_DT_STRUCT ||
      !knownDataType(static_cast<std::uint16_t>(dataType)))
    return SRV_ITEM_DATA_TYPE;
  // The length matters for a STRING only, where it must lie in 1 to SRV_STRING_MAX. For other
  // types it is not looked at here.
  if (dataType == SRV_DT_STRING && (length == 0 || length > SRV_STRING_MAX)) return SRV_ITEM_LENGTH;
  return 0;
}

// Where a new item goes: its parent (the body, or a structure item) and the
// item it follows.
std::uint32_t placeCheck(std::uint16_t t, std::uint64_t parent, std::uint64_t position) {
  // Only an interface item whose type is STRUCT can hold elements. A parent that is no parameter
  // must be a body with an interface object, since the new parameter type has to become a member
  // of that object.
  if (kindOf(parent) == OK_PARA) {
    if (itemCheck(t, parent)) return SRV_ITEM_NO_STRUCTURE;
    const void* type = nullptr;
    if (readRec(t, typeIdOf(t, parent), OK_PARA_TYPE, pt::kSize, &type) || pt::dataType.get(type) != SRV_DT_STRUCT)
      return SRV_ITEM_NO_STRUCTURE;
  } else if (kindOf(parent) != OK_JIX_BODY || !interfaceOf(t, parent)) {
    return RES_NOT_CHART;
  }
  // Three positions are accepted: 0 for the end, the parent itself for the front, and an item
  // directly under this parent. An item from another level is refused, because the new item could
  // not be linked after it there.
  if (position && position != parent && (kindOf(position) != OK_PARA || parentOf(t, LK_CONTENT, position) != parent))
    return SRV_ITEM_POSITION;
  return 0;
}

// A new item's description.
struct NewItem {
  std::string name;
  // Must be 1 to 3 by the time newItemCheck sees it. The same number is stored as the direction of
  // the parameter type, which srv_JixParasGet selects by.
  std::int32_t itemClass = 0;
  std::int32_t dataType = 0;
  std::uint16_t length = 0;
  std::string value;  // in any accepted notation
};

// The STRUCT data type declared in the CPU of a body under a name: keyed
// under the CPU's program (the type writers') or under the CPU itself (the
// variable-type writers'). 0 when there is none.
std::uint32_t declaredStructOf(std::uint16_t t, std::uint64_t body, const std::string& name, std::uint64_t* found) {
  *found = 0;
  // No declared type can have a name longer than the key's field, so such a text counts as not
  // found and not as an error. *found stays 0 in both cases; callers must look at it as well as at
  // the return value.
  if (name.empty() || name.size() > rec::data_type::name.width) return 0;
  std::uint64_t cpu = 0, program = 0;
  if (std::uint32_t e = cpuGet(t, body, &cpu)) return e;
  if (std::uint32_t e = eid(srv_ReplicationIdGet(t, cpu, &program))) return e;
  // The program is asked first, so its type wins when both owners have one under the name.
  for (std::uint64_t owner : {program, cpu}) {
    std::uint64_t id = 0;
    std::uint32_t e = eid(tms_KeyFind(t, owner, KK_DATA_TYPE, name.c_str(), nullptr, &id));
    if (e == TMS_KEY_NOT_FOUND) continue;
    if (e) return e;
    // A key may lead to a data type that is no STRUCT. The loop then goes on to the next owner and
    // does not stop with the wrong kind.
    if (kindOf(id) == OK_STRUCT_TYPE) {
      *found = id;
      return 0;
    }
  }
  return 0;
}

// An item of a declared type (SRV_DT_NAMED) names its STRUCT data type by its
// type text, attribute 8 (given, and naming a STRUCT type declared in the
// chart's CPU: else SRV_ITEM_DATA_TYPE); like a structure it has no value.
std::uint32_t namedTypeCheck(std::uint16_t t, std::uint64_t body, const void* attributes) {
  namespace ps = rec::para_attr_set;
  // For a new item the type text is required: a missing attribute 8 is refused, because there
  // would be nothing to tell which STRUCT is meant.
  if (ps::set8.get(attributes) != 1) return SRV_ITEM_DATA_TYPE;
  char text[258] = {};
  ps::text8.get(attributes, text, sizeof text);
  std::uint64_t declared = 0;
  if (std::uint32_t e = declaredStructOf(t, body, text, &declared)) return e;
  return declared ? 0 : SRV_ITEM_DATA_TYPE;
}

// A new type text for an item of a declared type must name one as well.
std::uint32_t typeTextCheck(std::uint16_t t, std::uint64_t item, const void* attributes) {
  // An attribute set that leaves the type text alone needs no check here. The same holds for an
  // item whose data type is not SRV_DT_NAMED, for which the text does not have to name a declared
  // type.
  if (rec::para_attr_set::set8.get(attributes) != 1) return 0;
  const void* type = nullptr;
  if (std::uint32_t e = readRec(t, typeIdOf(t, item), OK_PARA_TYPE, pt::kSize, &type)) return e;
  if (pt::dataType.get(type) != SRV_DT_NAMED) return 0;
  return namedTypeCheck(t, itemBody(t, item), attributes);
}

// Checks place, name, class, data type and value in that order, so the first thing wrong decides
// the error id. It writes nothing. Both the insert and the copy go through it before makeItem,
// which relies on its result and does not repeat these checks.
std::uint32_t newItemCheck(std::uint16_t t, std::uint64_t parent, std::uint64_t position, const NewItem& n,
                           const void* attributes) {
  if (std::uint32_t e = placeCheck(t, parent, position)) return e;
  if (std::uint32_t e = nameRefused(n.name.c_str())) return e;
  if (nameTaken(t, parent, n.name.c_str(), 0)) return SRV_ITEM_NAME_IN_USE;
  if (n.itemClass < 1 || n.itemClass > 3) return SRV_ITEM_CLASS;
  // Declared types are handled before dataTypeCheck, because their validity depends on the type
  // text and the chart's CPU and not on the number alone. An element under a structure is looked
  // up through the body it finally belongs to.
  if (n.dataType == SRV_DT_NAMED) {
    const std::uint64_t body = kindOf(parent) == OK_JIX_BODY ? parent : itemBody(t, parent);
    if (std::uint32_t e = namedTypeCheck(t, body, attributes)) return e;
    return n.value.empty() ? 0 : SRV_ITEM_VALUE;
  }
  if (std::uint32_t e = dataTypeCheck(n.dataType, n.length, true)) return e;
  // A structure has no value of its own: its elements have.
  if (n.dataType == SRV_DT_STRUCT) return n.value.empty() ? 0 : SRV_ITEM_VALUE;
  // An empty value text stands for the data type's default.
  if (n.value.empty()) return 0;
  // The conversion is only a trial: its result is dropped and its error id is the answer. The item
  // is later made from the original text.
  std::string stored;
  return toIec(static_cast<std::uint16_t>(n.dataType), n.length, n.value.c_str(), &stored);
}

// The type whose members are the parameter types of the items under parent:
// the chart's interface object for the body, the item's own STRUCT type for
// a structure item.
std::uint64_t memberOwnerOf(std::uint16_t t, std::uint64_t parent) {
  // For a parameter that is not a structure the answer is 0, so other methods also use this call
  // to ask whether an item has a STRUCT type of its own.
  if (kindOf(parent) == OK_JIX_BODY) return interfaceOf(t, parent);
  const void* r = nullptr;
  if (readRec(t, typeIdOf(t, parent), OK_PARA_TYPE, pt::kSize, &r)) return 0;
  std::uint64_t s = pt::structTypeId.get(r);
  return kindOf(s) == OK_STRUCT_TYPE ? s : 0;
}

// Makes the item: its parameter type in the chart's interface object, then the
// parameter under parent after position (0: at the end).
std::uint32_t makeItem(std::uint16_t t, std::uint64_t parent, std::uint64_t position, const NewItem& n,
                       std::uint64_t* item) {
  // An element's parent is a parameter, so the body is found by climbing. It is needed because the
  // STRUCT type of a nested structure is also owned by the chart's interface object, not by the
  // structure around it.
  std::uint64_t body = kindOf(parent) == OK_JIX_BODY ? parent : itemBody(t, parent);
  std::uint64_t owner = memberOwnerOf(t, parent);
  if (!owner) return RES_DB_INCONSISTENT;
  // The parameter types keep the items' order.
  std::uint64_t previous = position == parent ? owner : position ? typeIdOf(t, position) : 0;
  std::uint64_t type = 0;
  // The position is translated from items to types: the parent becomes the owner (front), an item
  // becomes its parameter type, and 0 stays 0 (end). Inserting after item A thus puts the new type
  // after A's type, and both lists keep one order.
  std::uint32_t r = paraTypeAdd(t, owner, n.name.c_str(), static_cast<std::uint8_t>(n.itemClass),
                                static_cast<std::uint16_t>(n.dataType), n.length, n.value.c_str(), previous, &type,
                                false, true);
  // The type store has its own id for a name already in use. It is turned into the item id, so
  // callers get the same answer as from nameTaken.
  if (r) return r == SRV_NAME_IN_USE ? SRV_ITEM_NAME_IN_USE : r;
  std::uint64_t structType = 0;
  if (n.dataType == SRV_DT_STRUCT) {
    // A structure item gets a STRUCT type of its own, held by the chart's
    // interface object; its elements' parameter types become its members.
    const std::uint64_t iface = interfaceOf(t, body);
    if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_STRUCT_TYPE, rec::data_type::kSize, iface, &structType))) return e;
    void* s = nullptr;
    if (std::uint32_t e = writeRec(t, structType, OK_STRUCT_TYPE, rec::data_type::kSize, &s)) return e;
    rec::data_type::name.set(s, n.name.c_str());
    void* w = nullptr;
    // The type's record is fetched for writing only now, after the STRUCT type exists, because its
    // id is what gets stored. From here on memberOwnerOf finds this type for the new item, and
    // elements can be placed under it.
    if (std::uint32_t e = writeRec(t, type, OK_PARA_TYPE, pt::kSize, &w)) return e;
    pt::structTypeId.set(w, structType);
  }
  const void* typeRec = nullptr;
  // The value is read back from the type and not taken from n.value, which may be empty or in
  // another notation. It is copied into a local buffer before the next objects are made, since a
  // change of the store may move the record.
  if (std::uint32_t e = readRec(t, type, OK_PARA_TYPE, pt::kSize, &typeRec)) return e;
  char value[257];
  pt::iecValue.get(typeRec, value, sizeof value);
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_PARA, rec::para::kSize, parent, &id))) return e;
  // Creating the parameter gives it an owner but not its place among the siblings; this link does
  // that. Without it itemsOf would not list the item and itemBody would not find its body.
  if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_CONTENT, id, position, parent, 0))) return e;
  void* p = nullptr;
  if (std::uint32_t e = writeRec(t, id, OK_PARA, rec::para::kSize, &p)) return e;
  rec::para::paraTypeId.set(p, type);
  rec::para::flags.set(p, 0x01);  // the value comes from its type; not wired yet
  rec::para::value.set(p, value);
  // Stays 0 for an item that is not a structure, as structType is set only in the branch above.
  rec::para::structRef.set(p, structType);
  *item = id;
  return 0;
}

NewItem fromRecord(const void* insert) {
  NewItem n;
  // One buffer serves both texts. The name is already copied into the string when the value
  // overwrites it.
  char text[257] = {};
  ins::name.get(insert, text, sizeof text);
  n.name = text;
  n.itemClass = ins::itemClass.get(insert);
  n.dataType = ins::dataType.get(insert);
  n.length = ins::length.get(insert);
  ins::value.get(insert, text, sizeof text);
  n.value = text;
  return n;
}

// The new item of an insert record. An element under a structure item may
// leave its class 0: it takes the class of the structure it goes under.
NewItem itemFor(std::uint16_t t, std::uint64_t parent, const void* insert) {
  NewItem n = fromRecord(insert);
  // With class 0 under a structure of class 2, the element becomes class 2. Directly under a body
  // nothing is filled in, so class 0 remains and newItemCheck refuses it with SRV_ITEM_CLASS.
  if (n.itemClass == 0 && kindOf(parent) == OK_PARA) {
    const void* type = nullptr;
    if (readRec(t, typeIdOf(t, parent), OK_PARA_TYPE, pt::kSize, &type) == 0) n.itemClass = pt::direction.get(type);
  }
  return n;
}

std::uint32_t insertCheck(std::uint16_t t, std::uint64_t parent, std::uint64_t position, const void* insert,
                          const void* attributes) {
  // The attributes are needed even when none is set, because both newItemCheck and attrCheck are
  // handed them.
  if (!insert || !attributes) return TMS_BAD_ARGUMENT;
  if (std::uint32_t e = newItemCheck(t, parent, position, itemFor(t, parent, insert), attributes)) return e;
  bool nothing = true;
  return attrCheck(attributes, true, &nothing);
}

// first is the sibling to go next to, and second names the target parent: 0 keeps the current one,
// a chart or body means the top level, and a parameter means a structure. The target is left in
// *parent, which callers may use only when the answer is 0.
std::uint32_t moveCheck(std::uint16_t t, std::uint64_t item, std::int32_t placement, std::uint64_t first,
                        std::uint64_t second, std::uint64_t* parent) {
  if (std::uint32_t e = itemCheck(t, item)) return e;
  bool toBody = false;
  if (kindOf(second) == OK_CHART || kindOf(second) == OK_JIX_BODY) {  // the body's own items
    if (kindOf(second) == OK_CHART) second = bodyOf(t, second);
    // itemCheck has passed, so the item's body is not 0. A chart without a body, or any other
    // chart's body, therefore differs and is refused: items do not move between charts.
    if (second != itemBody(t, item)) return SRV_ITEM_POSITION;
    toBody = true;
  }
  *parent = second ? second : parentOf(t, LK_CONTENT, item);
  if (second && !toBody) {
    // The climb starts at the target itself, so moving structure S into S, or into a structure
    // nested inside S, is refused. Such a move would close a ring of parents, and the climb in
    // itemBody would never end.
    for (std::uint64_t up = second; kindOf(up) == OK_PARA; up = parentOf(t, LK_CONTENT, up))
      if (up == item) return SRV_ITEM_MOVE;
    if (std::uint32_t e = placeCheck(t, second, 0)) return e;
    if (itemBody(t, second) != itemBody(t, item)) return SRV_ITEM_POSITION;
  }
  if (placement != SRV_MOVE_AFTER && placement != SRV_MOVE_BEFORE) return SRV_ITEM_POSITION;
  if (first == item) return SRV_ITEM_POSITION;
  if (first && (kindOf(first) != OK_PARA || parentOf(t, LK_CONTENT, first) != *parent)) return SRV_ITEM_POSITION;
  // Going before something needs a sibling to name. Only SRV_MOVE_AFTER may leave first 0, and
  // srv_JixParaMove takes that as the front of the parent.
  if (!first && placement == SRV_MOVE_BEFORE) return SRV_ITEM_POSITION;
  return 0;
}

std::uint32_t copyText(const std::string& s, char* out, std::size_t size) {
  // size counts the terminator: a text of 256 characters fits a buffer of 257, one of 257 does
  // not. A text that is too long is refused whole, and out is not touched.
  if (s.size() >= size) return RES_INVALID_VALUE;
  std::memcpy(out, s.c_str(), s.size() + 1);
  return 0;
}

// The server's place in the item list of srv_JixParasGet. It outlives the
// light read transactions of the callers, which cannot write the store; it is
// only a place in a list and is checked against the store on every call.
struct ItemListPosition {
  // The parent and selection given with MODE_FIRST. Later steps use these and not their own
  // arguments.
  std::uint64_t parent = 0;
  std::uint64_t last = 0;  // the item delivered last, 0 before the first
  std::int32_t selection = 0;
  // True from the start, so a MODE_NEXT before any MODE_FIRST finds no list and answers
  // RES_NO_PARA.
  bool ended = true;
};
ItemListPosition g_items;

// Selection 0 takes every item without reading its type. Otherwise the type's direction must equal
// the selection, and an item whose type cannot be read is left out.
bool selected(std::uint16_t t, std::uint64_t item, std::int32_t selection) {
  if (selection == 0) return true;
  const void* type = nullptr;
  return readRec(t, typeIdOf(t, item), OK_PARA_TYPE, pt::kSize, &type) == 0 && pt::direction.get(type) == selection;
}

}  // namespace

extern "C" {

// Runs the same insertCheck that srv_JixParaInsert runs before it writes, so both refuse for the
// same reasons but under their own function ids.
uint64_t srv_JixParaInsertCheck(uint16_t t, uint64_t parent, uint64_t position, const void* insert,
                                const void* attributes, const void* ext) {
  MORRIN_INJECT("srv_JixParaInsertCheck", F_INSERT_CHECK);
  (void)ext;
  return fail(insertCheck(t, parent, position, insert, attributes), F_INSERT_CHECK);
}

uint64_t srv_JixParaInsert(uint16_t t, uint64_t parent, uint64_t position, const void* insert, const void* attributes,
                           const void* ext, uint64_t* item) {
  MORRIN_INJECT("srv_JixParaInsert", F_INSERT);
  if (!item) return fail(TMS_BAD_ARGUMENT, F_INSERT);
  *item = 0;
  if (std::uint32_t e = insertCheck(t, parent, position, insert, attributes)) return fail(e, F_INSERT);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_INSERT);
  std::uint64_t id = 0;
  // itemFor is worked out again inside the nested transaction, because insertCheck keeps nothing
  // of the item it built.
  if (std::uint32_t e = makeItem(n.t(), parent, position, itemFor(n.t(), parent, insert), &id))
    return fail(e, F_INSERT);
  if (std::uint32_t e = attrApply(n.t(), id, attributes, 0, ext)) return fail(e, F_INSERT);
  // *item was set to 0 at the start and gets the id only after this commit succeeds, so a caller
  // never receives the id of an item that was not kept.
  if (std::uint32_t e = n.commit()) return fail(e, F_INSERT);
  *item = id;
  return 0;
}

uint64_t srv_JixParaDeleteCheck(uint16_t t, uint64_t item) {
  MORRIN_INJECT("srv_JixParaDeleteCheck", F_DELETE_CHECK);
  if (std::uint32_t e = itemCheck(t, item)) return fail(e, F_DELETE_CHECK);
  // An item that is wired may not go: the connection would lose one of its ends.
  return connected(t, item) ? fail(SRV_ITEM_CONNECTED, F_DELETE_CHECK) : 0;
}

uint64_t srv_JixParaDelete(uint16_t t, uint64_t item, int32_t mode) {
  MORRIN_INJECT("srv_JixParaDelete", F_INTERFACE_DELETE);
  (void)mode;
  if (std::uint32_t e = itemCheck(t, item)) return fail(e, F_INTERFACE_DELETE);
  // The item's parameter types (its own and its elements') go with it.
  std::vector<std::uint64_t> types, structTypes;
  // Collects the types of the whole subtree before anything is deleted, because the way to them
  // leads through the parameter records. For structure S with elements A and B it gathers three
  // parameter types and the STRUCT type of S. The stack replaces recursion, so nesting depth does
  // not matter.
  std::vector<std::uint64_t> stack{item};
  while (!stack.empty()) {
    std::uint64_t p = stack.back();
    stack.pop_back();
    types.push_back(typeIdOf(t, p));
    if (std::uint64_t s = kindOf(p) == OK_PARA ? memberOwnerOf(t, p) : 0) structTypes.push_back(s);
    for (std::uint64_t c : itemsOf(t, p)) stack.push_back(c);
  }
  // Also looked up before the delete: afterwards the item has no parent links left to climb.
  const std::uint64_t iface = interfaceOf(t, itemBody(t, item));
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_INTERFACE_DELETE);
  if (std::uint32_t e = deleteParaTree(n.t(), item)) return fail(e, F_INTERFACE_DELETE);
  for (std::uint64_t type : types)
    if (kindOf(type) == OK_PARA_TYPE) {
      std::uint64_t old = 0;
      // A type is unlinked from its owner's member list before it is deleted, but only where it is
      // a member of one. The STRUCT types follow in the next loop, when their members are already
      // gone.
      if (parentOf(n.t(), LK_TYPE_MEMBER, type))
        if (std::uint32_t e = eid(tms_PcLinkDelete(n.t(), LK_TYPE_MEMBER, type, &old)))
          return fail(e, F_INTERFACE_DELETE);
      if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), type))) return fail(e, F_INTERFACE_DELETE);
    }
  for (std::uint64_t s : structTypes)
    if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), s))) return fail(e, F_INTERFACE_DELETE);
  // The chart's interface object counts its pins anew.
  if (std::uint32_t e = typeCountersUpdate(n.t(), iface)) return fail(e, F_INTERFACE_DELETE);
  return fail(n.commit(), F_INTERFACE_DELETE);
}

uint64_t srv_JixParaMoveCheck(uint16_t t, uint64_t item, int32_t placement, uint64_t first, uint64_t second) {
  MORRIN_INJECT("srv_JixParaMoveCheck", F_MOVE_CHECK);
  std::uint64_t parent = 0;
  return fail(moveCheck(t, item, placement, first, second, &parent), F_MOVE_CHECK);
}

uint64_t srv_JixParaMove(uint16_t t, uint64_t item, int32_t placement, uint64_t first, uint64_t second) {
  MORRIN_INJECT("srv_JixParaMove", F_INTERFACE_MOVE);
  std::uint64_t parent = 0;
  if (std::uint32_t e = moveCheck(t, item, placement, first, second, &parent)) return fail(e, F_INTERFACE_MOVE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_INTERFACE_MOVE);
  std::uint64_t old = 0;
  // The item is unlinked before its new neighbour is looked up. With the order A, X, B and X moved
  // before B, the previous sibling of B is then A; looked up earlier it would be X itself.
  if (std::uint32_t e = eid(tms_PcLinkDelete(n.t(), LK_CONTENT, item, &old))) return fail(e, F_INTERFACE_MOVE);
  std::uint64_t after = first;
  if (placement == SRV_MOVE_BEFORE) {
    std::uint64_t previous = 0;
    // Going before an item means going after the one in front of it. Where no previous sibling is
    // found, the parent stands for the front.
    after = eid(tmsPrevSibling(n.t(), LK_CONTENT, first, &previous)) == 0 ? previous : parent;
  } else if (!first) {
    // Leaving after at 0 would put the item at the end, so the front has to be named explicitly.
    after = parent;  // to the front
  }
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_CONTENT, item, after, parent, 0)))
    return fail(e, F_INTERFACE_MOVE);
  if (parent != old) {
    // Linking alone does not change who owns the object, so a move to another parent sets the
    // owner too. A move within the same parent skips this whole block.
    if (std::uint32_t e = eid(tms_ObjectOwnerSet(n.t(), item, parent))) return fail(e, F_INTERFACE_MOVE);
    // Its parameter type becomes a member of the new parent's type: the
    // interface object counts only the body's own items as pins.
    const std::uint64_t type = typeIdOf(n.t(), item), to = memberOwnerOf(n.t(), parent);
    std::uint64_t from = 0;
    if (!to) return fail(RES_DB_INCONSISTENT, F_INTERFACE_MOVE);
    // The member link is taken off first, which also tells in from the type that held it. Both
    // types are then counted anew: one has lost a member and the other has gained one.
    if (std::uint32_t e = eid(tms_PcLinkDelete(n.t(), LK_TYPE_MEMBER, type, &from))) return fail(e, F_INTERFACE_MOVE);
    if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_TYPE_MEMBER, type, 0, to, 0)))
      return fail(e, F_INTERFACE_MOVE);
    for (std::uint64_t owner : {from, to})
      if (std::uint32_t e = typeCountersUpdate(n.t(), owner)) return fail(e, F_INTERFACE_MOVE);
  }
  return fail(n.commit(), F_INTERFACE_MOVE);
}

uint64_t srv_JixParaAttributesGet(uint16_t t, uint64_t item, void* attributes) {
  MORRIN_INJECT("srv_JixParaAttributesGet", F_INTERFACE_ATTR_GET);
  if (std::uint32_t e = itemCheck(t, item)) return fail(e, F_INTERFACE_ATTR_GET);
  // srv_ParaGet must come first: it fills the general attributes, and the overlay then puts those
  // particular to interface items on top. Its failure is returned unchanged.
  if (std::uint64_t r = srv_ParaGet(t, item, attributes); eid(r)) return r;
  return fail(itemAttributesOverlay(t, item, attributes), F_INTERFACE_ATTR_GET);
}

uint64_t srv_JixParaAttributesCheck(uint16_t t, uint64_t item, const void* attributes, const void* ext) {
  MORRIN_INJECT("srv_JixParaAttributesCheck", F_ATTR_CHECK);
  (void)ext;
  if (!attributes) return fail(TMS_BAD_ARGUMENT, F_ATTR_CHECK);
  if (std::uint32_t e = itemCheck(t, item)) return fail(e, F_ATTR_CHECK);
  if (std::uint32_t e = typeTextCheck(t, item, attributes)) return fail(e, F_ATTR_CHECK);
  bool nothing = true;
  return fail(attrCheck(attributes, true, &nothing), F_ATTR_CHECK);
}

uint64_t srv_JixParaAttributesSet(uint16_t t, uint64_t item, const void* attributes, const void* ext) {
  MORRIN_INJECT("srv_JixParaAttributesSet", F_INTERFACE_ATTR_SET);
  if (!attributes) return fail(TMS_BAD_ARGUMENT, F_INTERFACE_ATTR_SET);
  // These are the checks of srv_JixParaAttributesCheck, repeated here so that failures carry this
  // call's function id. They finish before the nested transaction begins.
  if (std::uint32_t e = itemCheck(t, item)) return fail(e, F_INTERFACE_ATTR_SET);
  if (std::uint32_t e = typeTextCheck(t, item, attributes)) return fail(e, F_INTERFACE_ATTR_SET);
  bool nothing = true;
  if (std::uint32_t e = attrCheck(attributes, true, &nothing)) return fail(e, F_INTERFACE_ATTR_SET);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_INTERFACE_ATTR_SET);
  if (std::uint32_t e = attrApply(n.t(), item, attributes, 0, ext)) return fail(e, F_INTERFACE_ATTR_SET);
  return fail(n.commit(), F_INTERFACE_ATTR_SET);
}

uint64_t srv_JixParaNameCheck(uint16_t t, uint64_t item, const char* name, int32_t mode) {
  MORRIN_INJECT("srv_JixParaNameCheck", F_INTERFACE_NAME_CHECK);
  (void)mode;
  if (std::uint32_t e = itemCheck(t, item)) return fail(e, F_INTERFACE_NAME_CHECK);
  if (std::uint32_t e = nameRefused(name)) return fail(e, F_INTERFACE_NAME_CHECK);
  // The item itself is left out of the comparison, so setting the name it already has is accepted.
  if (nameTaken(t, parentOf(t, LK_CONTENT, item), name, item))
    return fail(SRV_ITEM_NAME_IN_USE, F_INTERFACE_NAME_CHECK);
  return 0;
}

uint64_t srv_JixParaRename(uint16_t t, uint64_t item, const char* name) {
  MORRIN_INJECT("srv_JixParaRename", F_INTERFACE_RENAME);
  if (std::uint64_t r = srv_JixParaNameCheck(t, item, name, 0); eid(r)) return r;
  void* type = nullptr;
  // The name stands only in the parameter type, so one record is written and no nested transaction
  // is used. The check before it guarantees that the name fits the field.
  if (std::uint32_t e = writeRec(t, typeIdOf(t, item), OK_PARA_TYPE, pt::kSize, &type))
    return fail(e, F_INTERFACE_RENAME);
  pt::name.set(type, name);
  return 0;
}

uint64_t srv_JixParaDataTypeCheck(uint16_t t, uint64_t item, int32_t dataType, uint16_t length) {
  MORRIN_INJECT("srv_JixParaDataTypeCheck", F_INTERFACE_TYPE_CHECK);
  if (std::uint32_t e = itemCheck(t, item)) return fail(e, F_INTERFACE_TYPE_CHECK);
  // A wired item keeps its type, since the other end of the connection was joined to it as it is.
  if (connected(t, item)) return fail(SRV_ITEM_CONNECTED, F_INTERFACE_TYPE_CHECK);
  // A structure keeps its data type: its elements hang on it.
  if (memberOwnerOf(t, item)) return fail(SRV_ITEM_DATA_TYPE, F_INTERFACE_TYPE_CHECK);
  // Called without the structure flag, so an existing item cannot be turned into a STRUCT;
  // makeItem is the only place here that creates the type such an item needs.
  return fail(dataTypeCheck(dataType, length), F_INTERFACE_TYPE_CHECK);
}

uint64_t srv_JixParaDataTypeSet(uint16_t t, uint64_t item, int32_t dataType, uint16_t length) {
  MORRIN_INJECT("srv_JixParaDataTypeSet", F_TYPE_SET);
  if (std::uint64_t r = srv_JixParaDataTypeCheck(t, item, dataType, length); eid(r)) return r;
  const auto code = static_cast<std::uint16_t>(dataType);
  // The old value may not be valid in the new type, so the item starts again from the new type's
  // default. It is written to both the type and the parameter below, which keeps the two alike.
  const std::string value = iecDefault(code);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_TYPE_SET);
  void* type = nullptr;
  if (std::uint32_t e = writeRec(n.t(), typeIdOf(n.t(), item), OK_PARA_TYPE, pt::kSize, &type)) return fail(e, F_TYPE_SET);
  pt::dataType.set(type, code);
  // Only a STRING has a length of its own: a length of 20 given with another data type is stored
  // as 0.
  pt::length.set(type, static_cast<std::int16_t>(code == SRV_DT_STRING ? length : 0));
  pt::iecValue.set(type, value.c_str());
  void* p = nullptr;
  if (std::uint32_t e = writeRec(n.t(), item, OK_PARA, rec::para::kSize, &p)) return fail(e, F_TYPE_SET);
  rec::para::value.set(p, value.c_str());
  markFromType(p, true);
  if (std::uint32_t e = typeCountersUpdate(n.t(), interfaceOf(n.t(), itemBody(n.t(), item)))) return fail(e, F_TYPE_SET);
  return fail(n.commit(), F_TYPE_SET);
}

uint64_t srv_JixParaValueCheck(uint16_t t, uint64_t item, const char* value) {
  MORRIN_INJECT("srv_JixParaValueCheck", F_INTERFACE_VALUE_CHECK);
  if (!value) return fail(TMS_BAD_ARGUMENT, F_INTERFACE_VALUE_CHECK);
  if (std::uint32_t e = itemCheck(t, item)) return fail(e, F_INTERFACE_VALUE_CHECK);
  char copy[257] = {};
  std::size_t n = strnlen(value, sizeof copy);
  // A text of up to 256 characters passes. At 257 no terminator was found within the buffer's
  // size, so the text is refused and not cut short.
  if (n >= sizeof copy) return fail(SRV_VALUE_TOO_LONG, F_INTERFACE_VALUE_CHECK);
  std::memcpy(copy, value, n);
  return srv_ValueCheck(t, item, copy, 0);
}

uint64_t srv_JixParaValueSet(uint16_t t, uint64_t item, const char* value) {
  MORRIN_INJECT("srv_JixParaValueSet", F_INTERFACE_VALUE_SET);
  if (std::uint64_t r = srv_JixParaValueCheck(t, item, value); eid(r)) return r;
  // The check before it is needed for more than the value: it makes sure the parameter is an
  // interface item, which the general value writer is not asked to do.
  return srv_ValueSet(t, 0, item, value, nullptr, 0, 0, nullptr);
}

uint64_t srv_JixParasGet(uint16_t t, int32_t mode, uint64_t parent, uint64_t* item, int32_t selection) {
  MORRIN_INJECT("srv_JixParasGet", F_LIST);
  if (!item || (mode != MODE_FIRST && mode != MODE_NEXT)) return fail(TMS_BAD_ARGUMENT, F_LIST);
  *item = 0;
  if (mode == MODE_FIRST) {
    if (selection < 0 || selection > 3) return fail(RES_INVALID_VALUE, F_LIST);
    // The parent may be a body or an interface item. An item without elements is accepted too and
    // simply gives an empty list.
    if (kindOf(parent) != OK_JIX_BODY && itemCheck(t, parent)) return fail(RES_NOT_PARA, F_LIST);
    // Starts a new list and replaces one still being delivered, as there is a single position. A
    // MODE_FIRST refused by the tests above leaves the earlier position as it was.
    g_items = ItemListPosition{parent, 0, selection, false};
  }
  if (g_items.ended) return fail(RES_NO_PARA, F_LIST);
  // The list is built from the store at every step and the place found again by the id delivered
  // last. Items added behind that place are therefore still delivered, and nothing read in an
  // earlier transaction is reused.
  std::vector<std::uint64_t> items;
  for (std::uint64_t i : itemsOf(t, g_items.parent))
    if (selected(t, i, g_items.selection)) items.push_back(i);
  auto next = items.begin();
  if (g_items.last) {
    next = std::find(items.begin(), items.end(), g_items.last);
    if (next != items.end()) ++next;  // an item gone meanwhile ends the list
  }
  if (next == items.end()) {
    g_items.ended = true;
    return fail(RES_NO_PARA, F_LIST);
  }
  *item = *next;
  g_items.last = *next;
  // The last item comes with RES_LAST_PARA, so *item is valid although the answer is not 0. For
  // two items the answers are 0, RES_LAST_PARA and, if asked again, RES_NO_PARA with *item 0.
  return std::next(next) == items.end() ? fail(RES_LAST_PARA, F_LIST) : 0;
}

uint64_t srv_TextToIecConvert(uint16_t t, int32_t dataType, uint16_t length, char* buffer, int32_t* changed) {
  MORRIN_INJECT("srv_TextToIecConvert", F_TEXT_TO_IEC);
  (void)t;
  if (changed) *changed = 0;
  if (!buffer) return fail(TMS_BAD_ARGUMENT, F_TEXT_TO_IEC);
  if (dataType < 0 || dataType > 0xFFFF) return fail(SRV_ITEM_DATA_TYPE, F_TEXT_TO_IEC);
  // The buffer is both input and output and must have room for 257 characters, since copyText may
  // fill that much. The given text is kept aside for the comparison at the end.
  std::string given(buffer, strnlen(buffer, 257));
  // Data type 0: whether the text is a value at all; it stays as it is.
  if (dataType == 0) return fail(untypedConstant(given.c_str()), F_TEXT_TO_IEC);
  // A STRUCT, or a declared type, has no value text of its own.
  if (dataType == SRV_DT_STRUCT || dataType == SRV_DT_NAMED)
    return given.empty() ? 0 : fail(SRV_ITEM_VALUE, F_TEXT_TO_IEC);
  std::string stored;
  // The buffer is still as given when the conversion fails. A general invalid value is reported as
  // a data type error; other ids pass unchanged.
  if (std::uint32_t e = toIec(static_cast<std::uint16_t>(dataType), length, given.c_str(), &stored))
    return fail(e == RES_INVALID_VALUE ? SRV_ITEM_DATA_TYPE : e, F_TEXT_TO_IEC);
  if (std::uint32_t e = copyText(stored, buffer, 257)) return fail(e, F_TEXT_TO_IEC);
  // Tells whether the stored form differs from the text given, so a caller knows when to show the
  // new one. On the paths that fail it stays 0.
  if (changed) *changed = stored != given;
  return 0;
}

uint64_t srv_ValueToDravikConvert(int32_t dataType, const char* value, char* out, size_t size) {
  MORRIN_INJECT("srv_ValueToDravikConvert", F_TO_TOOLS);
  if (!value || !out || size == 0) return fail(TMS_BAD_ARGUMENT, F_TO_TOOLS);
  // Set before the remaining checks, so a caller that ignores the answer finds an empty text and
  // not old content.
  out[0] = '\0';
  if (dataType < 0 || dataType > 0xFFFF) return fail(SRV_ITEM_DATA_TYPE, F_TO_TOOLS);
  const auto code = static_cast<std::uint16_t>(dataType);
  std::string stored, shown;
  // A STRING of any length: the value's own length is the bound.
  std::uint16_t length = static_cast<std::uint16_t>(std::max<std::size_t>(1, strnlen(value, SRV_STRING_MAX)));
  // Goes through the IEC form in two steps, so any accepted notation can come in and one notation
  // goes out. The length passed is at least 1, even for an empty value, because 0 is no valid
  // STRING length.
  if (std::uint32_t e = toIec(code, length, value, &stored)) return fail(e, F_TO_TOOLS);
  if (std::uint32_t e = fromIec(code, stored, SRV_NOTATION_TOOLS, &shown)) return fail(e, F_TO_TOOLS);
  return fail(copyText(shown, out, size), F_TO_TOOLS);
}

uint64_t srv_ParaInterfaceItemCopy(uint16_t t, int32_t mode, uint64_t chart, uint64_t para, uint64_t parent,
                                   uint64_t position, int32_t placement, uint64_t* item) {
  MORRIN_INJECT("srv_ParaInterfaceItemCopy", F_INTERFACE_COPY);
  (void)mode;
  if (!item) return fail(TMS_BAD_ARGUMENT, F_INTERFACE_COPY);
  *item = 0;
  std::uint64_t body = bodyOf(t, chart);
  if (!body || !interfaceOf(t, body)) return fail(RES_NOT_CHART, F_INTERFACE_COPY);
  const void* p = nullptr;
  const void* type = nullptr;
  // The source only has to be a parameter; it need not be an interface item, so a block's
  // parameter can be copied too. Its name, class, data type and length come from its parameter
  // type.
  if (std::uint32_t e = readRec(t, para, OK_PARA, rec::para::kSize, &p)) return fail(e, F_INTERFACE_COPY);
  if (std::uint32_t e = readRec(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, pt::kSize, &type))
    return fail(e, F_INTERFACE_COPY);
  NewItem n;
  char text[257] = {};
  pt::name.get(type, text, sizeof text);
  n.name = text;
  n.itemClass = pt::direction.get(type);
  n.dataType = pt::dataType.get(type);
  n.length = static_cast<std::uint16_t>(pt::length.get(type));
  char value[257];
  // The value is the parameter's own and not its type's default, so a value set on the source goes
  // with the copy.
  if (std::uint64_t r = srv_ValueGet(t, para, value, 0, 0); eid(r)) return r;
  n.value = value;
  std::uint64_t into = parent ? parent : body;
  // Turns "before" into "after the previous sibling", or into the front when there is none. With
  // position 0 the placement has no effect and the copy goes to the end, unlike srv_JixParaMove,
  // where 0 means the front.
  if (placement == SRV_MOVE_BEFORE && position) {
    std::uint64_t previous = 0;
    position = eid(tmsPrevSibling(t, LK_CONTENT, position, &previous)) == 0 ? previous : into;
  }
  // The type text of a declared type goes with the copy.
  namespace ps = rec::para_attr_set;
  std::uint8_t stored[ps::kSize];
  if (std::uint32_t e = attrRead(t, para, stored)) return fail(e, F_INTERFACE_COPY);
  // Starts out all zero, which marks the attributes as not given. Only attribute 8 is then carried
  // over, so the source's other attributes are not applied to the copy.
  std::uint8_t typeText[ps::kSize] = {};
  if (n.dataType == SRV_DT_NAMED && ps::set8.get(stored) == 1) {
    ps::set8.set(typeText, 1);
    std::memcpy(typeText + ps::text8.off, stored + ps::text8.off, ps::text8.width);
  }
  // The front is passed as 0 for the check only; makeItem below still gets the real position. For
  // a declared type the check also looks for the type text in the CPU of the target chart, so a
  // copy into a chart whose CPU lacks that type is refused.
  if (std::uint32_t e = newItemCheck(t, into, position == into ? 0 : position, n, typeText))
    return fail(e, F_INTERFACE_COPY);
  Nested nt(t);
  if (nt.begun()) return fail(nt.begun(), F_INTERFACE_COPY);
  std::uint64_t id = 0;
  if (std::uint32_t e = makeItem(nt.t(), into, position, n, &id)) return fail(e, F_INTERFACE_COPY);
  // makeItem stores no type text, so for a declared type it is added here, in the same
  // transaction: the item and the name of its type are committed together.
  if (n.dataType == SRV_DT_NAMED)
    if (std::uint32_t e = attrApply(nt.t(), id, typeText, 0, nullptr)) return fail(e, F_INTERFACE_COPY);
  if (std::uint32_t e = nt.commit()) return fail(e, F_INTERFACE_COPY);
  *item = id;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
