// Interface items of block types and STRUCT types (their parameter types) and
// of SFC charts and blocks (their parameters): checks and changes, the item
// lists, the delta-load rule and the push of one change of a block type to
// every block of the type.
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/core/value_types.h"
#include "morrin/blocks/blocks.h"
#include "morrin/blocks/type_items.h"
#include "morrin/blocks/types.h"
#include "morrin/params/interface.h"
#include "morrin/params/values.h"
#include "morrin/core/projects.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/params/item_family.h"
#include "morrin/core/model.h"
#include "morrin/core/name_index.h"
#include "morrin/params/pinwrite.h"
#include "morrin/runtime/runseq_store.h"
#include "morrin/blocks/type_store.h"
#include "records/block.h"
#include "records/block_type.h"
#include "records/jix_body.h"
#include "records/para.h"
#include "records/para_type.h"

namespace talvex::morrin {
namespace {

// Checks and changes the parameter types of block types and STRUCT types, and keeps the parameters
// that stand for them on blocks in step. The srv_ParaType calls work on the member list and
// records of a type; srv_BlockTypeBlocksUpdateV6_0 carries a chained list of such changes to the
// blocks. Both sides meet in containersOf, which finds where the parameters of a member live, also
// through STRUCT types. The two item lists keep their position in shared globals between calls, so
// a MODE_FIRST call has to come before MODE_NEXT calls.
enum : std::int32_t {
  F_PT_INSERT_CHECK = 0xE2140, F_PT_INSERT, F_PT_ERASABLE, F_PT_REMOVE, F_PT_MOVE, F_PT_NAME_CHECK, F_PT_RENAME,
  F_DT_SUPPORT, F_PT_DT_SET, F_PT_VALUE_CHECK, F_PT_VALUE_SET, F_PT_LIST, F_SFC_LIST, F_SFC_VALUE_CHECK,
  F_SFC_VALUE_SET, F_ROOT_TYPE, F_DIFF_LOAD, F_BLOCKS_UPDATE, F_CTRL_UPDATE
};

namespace pt = rec::para_type;
namespace bt = rec::block_type;
namespace tin = rec::para_type_insert;
namespace chg = rec::block_type_change;

// A type that holds parameter types: a block type or a STRUCT type.
bool isTypeOwner(std::uint16_t kind) { return kind == OK_BLOCK_TYPE || kind == OK_STRUCT_TYPE; }

// The owner whose members a parent of a parameter-type insert or move names:
// the type itself, or the STRUCT type of a STRUCT parameter type.
std::uint32_t ownerOfParent(std::uint16_t t, std::uint64_t parent, std::uint64_t* owner) {
  *owner = 0;
  std::uint16_t k = 0;
  if (std::uint32_t e = kindGet(parent, &k)) return e;
  if (isTypeOwner(k)) {
    *owner = parent;
    return 0;
  }
  // An id that names nothing is told apart from an object of a kind that cannot hold parameter
  // types.
  if (k != OK_PARA_TYPE) return k == OK_NONE ? RES_NOT_FOUND : RES_WRONG_CONTAINER;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, parent, OK_PARA_TYPE, pt::kSize, &r)) return e;
  // Both conditions are needed: the data type must be STRUCT and the reference must lead to a
  // STRUCT type. A parameter type of an elementary data type has no members to insert into or move
  // among.
  if (pt::dataType.get(r) != SRV_DT_STRUCT || kindOf(pt::structTypeId.get(r)) != OK_STRUCT_TYPE)
    return SRV_ITEM_NO_STRUCTURE;
  *owner = pt::structTypeId.get(r);
  return 0;
}

// Compares the name with the members of one owner. An insert passes 0 as except and so tests
// against all of them; a rename passes the renamed item, which may therefore keep its own name.
// The answer is in taken, and the return value reports read errors alone.
std::uint32_t memberNamed(std::uint16_t t, std::uint64_t owner, const char* name, std::uint64_t except, bool* taken) {
  *taken = false;
  std::vector<std::uint64_t> members;
  if (std::uint32_t e = childrenGet(t, LK_TYPE_MEMBER, owner, &members)) return e;
  for (std::uint64_t m : members) {
    const void* r = nullptr;
    if (m == except) continue;
    if (std::uint32_t e = readRec(t, m, OK_PARA_TYPE, pt::kSize, &r)) return e;
    if (pt::name.equals(r, name)) *taken = true;
  }
  return 0;
}

// Returns 0 for an acceptable data type. The range is tested before the cast, because a cast to 16
// bits would turn 0x10001 into 1 and let it pass as another code.
std::uint32_t dataTypeRefusal(std::int32_t dataType, std::uint16_t length) {
  if (dataType < 0 || dataType > 0xFFFF || dataType == SRV_DT_STRUCT ||
      !knownDataType(static_cast<std::uint16_t>(dataType)))
    return SRV_ITEM_DATA_TYPE;
  // The length counts for STRING alone, from 1 to SRV_STRING_MAX; for other data types it is
  // ignored here and stored as 0 by the callers.
  if (dataType == SRV_DT_STRING && (length == 0 || length > SRV_STRING_MAX)) return SRV_ITEM_LENGTH;
  return 0;
}

// The stored value of a parameter type in both of its fields: the full text
// and its first 19 characters in the short value field.
void storeTypeValue(void* r, const std::string& value) {
  pt::iecValue.set(r, value.c_str());
  // The whole zeroed 20-byte buffer is copied, not just the text. A value of 25 characters leaves
  // its first 19 and a zero byte, and a short value also clears what a longer one left behind.
  std::uint8_t shortValue[20] = {};
  std::memcpy(shortValue, value.data(), std::min<std::size_t>(value.size(), 19));
  std::memcpy(static_cast<std::uint8_t*>(r) + pt::value.off, shortValue, sizeof shortValue);
}

// An insert record unpacked into local storage. The value is still the caller's text here; toIec
// turns it into the stored form later.
struct Insert {
  char name[25] = {};
  std::int32_t itemClass = 0, dataType = 0;
  std::uint16_t length = 0;
  std::string value;
};
// Copies without judging. The class and data type stay 32 bits wide so that insertCheck sees the
// full numbers; its limits are what make the narrowing casts in srv_ParaTypeInsert lossless.
Insert fromInsertRecord(const void* r) {
  Insert in;
  tin::name.get(r, in.name, sizeof in.name);
  in.itemClass = tin::itemClass.get(r);
  in.dataType = tin::dataType.get(r);
  in.length = tin::length.get(r);
  char text[258] = {};
  tin::value.get(r, text, sizeof text);
  in.value = text;
  return in;
}

// The checks shared by srv_ParaTypeInsertCheck and srv_ParaTypeInsert. They run in a fixed order
// and the first refusal is returned; the store is not changed. The owner is filled in as soon as
// the parent is resolved, even when a later check refuses.
std::uint32_t insertCheck(std::uint16_t t, std::uint64_t parent, std::uint64_t position, const void* insert,
                          std::uint64_t* owner) {
  if (std::uint32_t e = ownerOfParent(t, parent, owner)) return e;
  // Position 0 is allowed and means no reference item. Any other position has to be a member of
  // the same owner, otherwise the new item would be linked behind something in another list.
  if (position && (kindOf(position) != OK_PARA_TYPE || parentOf(t, LK_TYPE_MEMBER, position) != *owner))
    return SRV_ITEM_POSITION;
  Insert in = fromInsertRecord(insert);
  if (std::uint32_t e = nameRefusal(in.name, OK_PARA_TYPE)) return e;
  bool taken = false;
  if (std::uint32_t e = memberNamed(t, *owner, in.name, 0, &taken)) return e;
  if (taken) return SRV_ITEM_NAME_IN_USE;
  if (in.itemClass < 1 || in.itemClass > 3) return SRV_ITEM_CLASS;
  if (std::uint32_t e = dataTypeRefusal(in.dataType, in.length)) return e;
  // The converted text is dropped; what counts here is whether the value converts to the data type
  // and length.
  std::string stored;
  return toIec(static_cast<std::uint16_t>(in.dataType), in.length, in.value.c_str(), &stored);
}

// A list position kept by the server between the calls of an item list (the
// callers read in light transactions that cannot write the store); checked
// against the store on each call.
struct ListPosition {
  std::uint64_t parent = 0;
  // The item handed out last, or 0 before the first one.
  std::uint64_t last = 0;
  // 0 takes items of every direction, 1 to 3 those of one direction.
  std::int32_t selection = 0;
  // Starts as true, so that a MODE_NEXT call with no MODE_FIRST before it gets RES_NO_PARA.
  bool ended = true;
};

// A parameter has no direction read from its own record; it is looked up in its parameter type. A
// failed read gives 0, which equals no selection from 1 to 3, so such an item drops out of a
// filtered list without an error.
std::uint8_t directionOf(std::uint16_t t, std::uint64_t item) {
  std::uint64_t type = item;
  if (kindOf(item) == OK_PARA) {
    const void* p = nullptr;
    if (readRec(t, item, OK_PARA, rec::para::kSize, &p)) return 0;
    type = rec::para::paraTypeId.get(p);
  }
  const void* r = nullptr;
  return readRec(t, type, OK_PARA_TYPE, pt::kSize, &r) ? 0 : pt::direction.get(r);
}

// One step of an item list over the children of the position's parent.
std::uint64_t listStep(std::uint16_t t, ListPosition& at, std::uint16_t link, std::uint16_t itemKind,
                       std::uint64_t* item, std::int32_t fid) {
  if (at.ended) return fail(RES_NO_PARA, fid);
  // The children are read again on each call and the place is found by the id of the last item,
  // not by an index. Items inserted or moved between two calls therefore do not shift the place
  // where the list goes on.
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, link, at.parent, &children)) return fail(e, fid);
  std::vector<std::uint64_t> items;
  for (std::uint64_t c : children)
    if (kindOf(c) == itemKind && (at.selection == 0 || directionOf(t, c) == at.selection)) items.push_back(c);
  auto next = items.begin();
  if (at.last) {
    // If the last item is no longer among the selected ones, find gives the end and the list ends
    // instead of starting over.
    next = std::find(items.begin(), items.end(), at.last);
    if (next != items.end()) ++next;
  }
  if (next == items.end()) {
    at.ended = true;
    return fail(RES_NO_PARA, fid);
  }
  *item = *next;
  at.last = *next;
  // The last item is handed out together with RES_LAST_PARA, so a caller must use the item
  // although the result is not 0. Three items give 0, 0, RES_LAST_PARA and then RES_NO_PARA; a
  // single item gives RES_LAST_PARA at once.
  return std::next(next) == items.end() ? fail(RES_LAST_PARA, fid) : 0;
}
// One position for each of the two lists. A new MODE_FIRST call replaces the position of the list
// before it, so two walks of the same list cannot be interleaved, while a walk of types and a walk
// of SFC parameters do not disturb each other.
ListPosition g_typeItems, g_sfcItems;

// The blocks of a block type (its KK_BLOCK_OF_TYPE keys), in key order.
std::uint32_t blocksOfType(std::uint16_t t, std::uint64_t type, std::vector<std::uint64_t>* blocks) {
  blocks->clear();
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t block = 0;
    std::uint32_t e = eid(tms_KeyNext(t, mode, type, KK_BLOCK_OF_TYPE, nullptr, cursor, nullptr, &block));
    // Codes 21, 29 and 36 end the walk at any step with the blocks gathered so far. Code 35 does
    // so on the first step alone, where the list is then empty; on a later step it is returned as
    // an error.
    if (e == 21 || e == 29 || e == 36 || (mode == MODE_FIRST && e == 35)) return 0;
    if (e != 0 && e != 22) return e;
    // Code 22 still comes with a key, so the block is taken before the test below ends the walk.
    if (kindOf(block) == OK_BLOCK) blocks->push_back(block);
    if (e == 22) return 0;
  }
}

// The parameter of a block standing for a parameter type, or 0.
std::uint64_t paraOfType(std::uint16_t t, std::uint64_t block, std::uint64_t type) {
  // Searches the direct children and returns the first match. The container may also be a STRUCT
  // parameter, whose elements hang under it by the same link; containersOf and the block update
  // rely on that.
  for (std::uint64_t p : childrenOf(t, LK_CONTENT, block)) {
    const void* r = nullptr;
    if (kindOf(p) == OK_PARA && readRec(t, p, OK_PARA, rec::para::kSize, &r) == 0 &&
        rec::para::paraTypeId.get(r) == type)
      return p;
  }
  return 0;
}

// Puts a block's parameters into the order of its type's members.
std::uint32_t orderLikeType(std::uint16_t t, std::uint64_t block, std::uint64_t type) {
  std::uint64_t after = block;  // the front
  std::vector<std::uint64_t> members;
  if (std::uint32_t e = childrenGet(t, LK_TYPE_MEMBER, type, &members)) return e;
  // Each parameter found is unlinked and linked again behind the one placed before it. With
  // members A, B, C and a block holding C, A, B, the steps put A in front, B behind A and C behind
  // B. Children that stand for no member end up behind these.
  for (std::uint64_t m : members) {
    std::uint64_t p = paraOfType(t, block, m);
    // A member without a parameter on this block is passed over, and the next one found follows
    // the last one placed.
    if (!p) continue;
    std::uint64_t old = 0;
    if (std::uint32_t e = eid(tms_PcLinkDelete(t, LK_CONTENT, p, &old))) return e;
    if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_CONTENT, p, after, block, 0))) return e;
    after = p;
  }
  return 0;
}

// The parameter types whose data type is the STRUCT type: members of the
// program's block types, and of the STRUCT types these use, at any level.
std::uint32_t structUsers(std::uint16_t t, std::uint64_t structType, std::vector<std::uint64_t>* users) {
  users->clear();
  std::uint64_t program = 0;
  if (std::uint32_t e = eid(dots_RepresentativeIdGet2(t, structType, 2, &program))) return e;
  std::vector<std::uint64_t> owners;
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t bt = 0;
    std::uint32_t e = eid(tms_KeyNext(t, mode, program, KK_BLOCK_TYPE, nullptr, cursor, nullptr, &bt));
    if (e == TMS_KEY_END || e == TMS_KEY_NOT_FOUND) break;
    if (e != 0 && e != 22) return e;
    // The block types of the program are the starting points; STRUCT types join the same list as
    // they are met.
    owners.push_back(bt);
    if (e == 22) break;
  }
  // Each STRUCT type is looked into once.
  std::vector<std::uint64_t> seen;
  // The list grows inside the loop, so it is walked by index and its size is read anew each time;
  // push_back could invalidate an iterator. For a block type whose member has STRUCT type S, and S
  // with a member of the wanted type, S is appended in the first round and its member is recorded
  // in the second.
  for (std::size_t i = 0; i < owners.size(); ++i) {
    std::vector<std::uint64_t> members;
    if (std::uint32_t e = childrenGet(t, LK_TYPE_MEMBER, owners[i], &members)) return e;
    for (std::uint64_t m : members) {
      const void* r = nullptr;
      if (readRec(t, m, OK_PARA_TYPE, pt::kSize, &r) || pt::dataType.get(r) != SRV_DT_STRUCT) continue;
      std::uint64_t s = pt::structTypeId.get(r);
      // A member of the wanted type is recorded and the type itself is not queued, because the
      // search is for its users and not for its contents.
      if (s == structType) users->push_back(m);
      else if (kindOf(s) == OK_STRUCT_TYPE && std::find(seen.begin(), seen.end(), s) == seen.end()) {
        seen.push_back(s);
        owners.push_back(s);
      }
    }
  }
  return 0;
}

// Where the parameters of a parameter type live: the blocks of its block
// type, or, for a member of a STRUCT type, every STRUCT parameter of that
// type (through all levels).
std::uint32_t containersOf(std::uint16_t t, std::uint64_t paraType, std::vector<std::uint64_t>* containers,
                           int depth = 0) {
  containers->clear();
  // Bounds the recursion, which would not end if STRUCT types contained one another.
  if (depth >= kMaxStructDepth) return RES_DB_INCONSISTENT;
  std::uint64_t owner = 0;
  if (std::uint32_t e = parentGet(t, LK_TYPE_MEMBER, paraType, &owner)) return e;
  if (kindOf(owner) == OK_BLOCK_TYPE) return blocksOfType(t, owner, containers);
  // An owner of another kind, or none, gives an empty list and no error.
  if (kindOf(owner) != OK_STRUCT_TYPE) return 0;
  std::vector<std::uint64_t> users;
  if (std::uint32_t e = structUsers(t, owner, &users)) return e;
  // Works from the outside inwards. Take member X of STRUCT type S, used by member M of a block
  // type with blocks B1 and B2: the containers of M are B1 and B2, and the result is the parameter
  // of M on each of them, under which the parameters of X hang.
  for (std::uint64_t user : users) {
    std::vector<std::uint64_t> above;
    if (std::uint32_t e = containersOf(t, user, &above, depth + 1)) return e;
    for (std::uint64_t c : above)
      if (std::uint64_t p = paraOfType(t, c, user)) containers->push_back(p);
  }
  return 0;
}

// The block type a parameter type belongs to (through STRUCT types: the block
// type of the parameter type that has the STRUCT type as its data type).
std::uint32_t rootTypeOf(std::uint16_t t, std::uint64_t paraType, std::uint64_t* root, std::uint64_t* blockType) {
  *root = paraType;
  *blockType = 0;
  // Each round looks at the owner of the current root. A direct member of a block type is its own
  // root and returns in the first round; under a STRUCT type the root becomes the member that uses
  // that type. The bound ends a climb that runs in a circle.
  for (int depth = 0; depth < 64; ++depth) {
    std::uint64_t owner = 0;
    if (std::uint32_t e = parentGet(t, LK_TYPE_MEMBER, *root, &owner)) return e;
    std::uint16_t k = kindOf(owner);
    if (k == OK_BLOCK_TYPE) {
      *blockType = owner;
      return 0;
    }
    if (k != OK_STRUCT_TYPE) return RES_DB_INCONSISTENT;
    // The parameter type that uses this STRUCT type, in the same program.
    std::uint64_t user = 0;
    std::vector<std::uint64_t> types;
    std::uint64_t program = 0;
    if (std::uint32_t e = eid(dots_RepresentativeIdGet2(t, owner, 2, &program))) return e;
    std::uint8_t cursor[TMS_KEY_CURSOR] = {};
    for (std::int32_t mode = MODE_FIRST; !user; mode = MODE_NEXT) {
      std::uint64_t bt = 0;
      std::uint32_t e = eid(tms_KeyNext(t, mode, program, KK_BLOCK_TYPE, nullptr, cursor, nullptr, &bt));
      if (e != 0 && e != 22) break;
      for (std::uint64_t m : childrenOf(t, LK_TYPE_MEMBER, bt)) {
        const void* r = nullptr;
        if (readRec(t, m, OK_PARA_TYPE, pt::kSize, &r) == 0 && pt::structTypeId.get(r) == owner) user = m;
      }
      if (e == 22) break;
    }
    if (!user) return RES_NOT_FOUND;
    *root = user;
  }
  return RES_DB_INCONSISTENT;
}

// A block type's delta load is at stake when the type is mapped onto a
// controller resource and blocks of it exist: a change of its interface then
// needs the resource and every instance data block loaded anew.
std::uint32_t diffLoadAtStake(std::uint16_t t, std::uint64_t type, bool* atStake) {
  *atStake = false;
  SrvMappingResults m;
  if (std::uint32_t e = eid(srv_MappingResultsGet(t, type, &m, 0))) return e;
  // A type that is not mapped answers no without the walk over its blocks.
  if (!m.mapped) return 0;
  std::vector<std::uint64_t> blocks;
  if (std::uint32_t e = blocksOfType(t, type, &blocks)) return e;
  *atStake = !blocks.empty();
  return 0;
}

}  // namespace

// Sorts an item by its own kind, and a parameter by the kind of what holds it. None is returned
// with success for objects that are neither, so callers must test the family as well as the return
// value. An element of a STRUCT parameter counts as Sfc because its parent is a parameter.
std::uint32_t itemFamily(std::uint16_t t, std::uint64_t item, ItemFamily* family) {
  *family = ItemFamily::None;
  std::uint16_t k = 0;
  if (std::uint32_t e = kindGet(item, &k)) return e;
  if (k == OK_PARA_TYPE) {
    *family = ItemFamily::Type;
    return 0;
  }
  if (k != OK_PARA) return 0;
  std::uint64_t parent = 0;
  if (std::uint32_t e = parentGet(t, LK_CONTENT, item, &parent)) return e;
  std::uint16_t pk = 0;
  if (std::uint32_t e = kindGet(parent, &pk)) return e;
  *family = pk == OK_JIX_BODY                                            ? ItemFamily::Jix
            : pk == OK_SFC_BODY || pk == OK_BLOCK || pk == OK_PARA ? ItemFamily::Sfc
                                                                     : ItemFamily::Stray;
  return 0;
}

extern "C" {

// Runs the checks of the insert without writing. The limit on the number of members is not among
// them; it is tested in srv_ParaTypeInsert.
uint64_t srv_ParaTypeInsertCheck(uint16_t t, uint64_t parent, uint64_t position, const void* insert, const void* ext) {
  MORRIN_INJECT("srv_ParaTypeInsertCheck", F_PT_INSERT_CHECK);
  if (!insert || !ext) return fail(TMS_BAD_ARGUMENT, F_PT_INSERT_CHECK);
  std::uint64_t owner = 0;
  return fail(insertCheck(t, parent, position, insert, &owner), F_PT_INSERT_CHECK);
}

// Checks, creates, links and fills a parameter type. Everything that can be refused from the
// arguments is settled before the nested transaction opens; parameters on existing blocks are not
// made here but by srv_BlockTypeBlocksUpdateV6_0 from a record marked as inserted.
uint64_t srv_ParaTypeInsert(uint16_t t, uint64_t parent, uint64_t* position, const void* insert, const void* ext,
                            uint64_t* paraType, int32_t recount) {
  MORRIN_INJECT("srv_ParaTypeInsert", F_PT_INSERT);
  if (!position || !insert || !ext || !paraType || (recount != 0 && recount != 1))
    return fail(TMS_BAD_ARGUMENT, F_PT_INSERT);
  *paraType = 0;
  std::uint64_t owner = 0;
  if (std::uint32_t e = insertCheck(t, parent, *position, insert, &owner)) return fail(e, F_PT_INSERT);
  std::vector<std::uint64_t> members;
  if (std::uint32_t e = childrenGet(t, LK_TYPE_MEMBER, owner, &members)) return fail(e, F_PT_INSERT);
  // A type holds at most 8191 members: with 8190 the insert goes through, with 8191 it is refused.
  if (members.size() >= 8191) return fail(RES_TOO_MANY_PARA_TYPES, F_PT_INSERT);
  Insert in = fromInsertRecord(insert);
  std::string stored;
  // insertCheck keeps no converted text, so the value is converted again to get the form that is
  // stored.
  if (std::uint32_t e = toIec(static_cast<std::uint16_t>(in.dataType), in.length, in.value.c_str(), &stored))
    return fail(e, F_PT_INSERT);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_PT_INSERT);
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_PARA_TYPE, pt::kSize, owner, &id))) return fail(e, F_PT_INSERT);
  // After the position; without one at the end.
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_TYPE_MEMBER, id, *position, owner, 0))) return fail(e, F_PT_INSERT);
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, OK_PARA_TYPE, pt::kSize, &r)) return fail(e, F_PT_INSERT);
  pt::name.set(r, in.name);
  pt::direction.set(r, static_cast<std::uint8_t>(in.itemClass));
  pt::dataType.set(r, static_cast<std::uint16_t>(in.dataType));
  // A length given with a data type other than STRING is not kept.
  pt::length.set(r, static_cast<std::int16_t>(in.dataType == SRV_DT_STRING ? in.length : 0));
  pt::visible.set(r, 1);
  storeTypeValue(r, stored);
  // The attribute bytes and the comment the insert record carries.
  const struct {
    std::size_t off;
    const char* name;
  } bytes[] = {{296, "itemExt1"}, {297, "itemExt2"}, {298, "itemExt3"}, {299, "attr2"}, {300, "attr3"}, {301, "attr1"}};
  // A zero byte sets no attribute; a byte of 5 is set as the text "5".
  for (const auto& b : bytes) {
    std::uint8_t v = static_cast<const std::uint8_t*>(insert)[b.off];
    if (v)
      if (std::uint32_t e = eid(srv_AttrSet(n.t(), id, b.name, std::to_string(v).c_str()))) return fail(e, F_PT_INSERT);
  }
  char comment[82] = {};
  tin::comment.get(insert, comment, sizeof comment);
  if (comment[0])
    if (std::uint32_t e = eid(srv_AttrSet(n.t(), id, "comment", comment))) return fail(e, F_PT_INSERT);
  // With recount 0 the counters of the type stay as they were, and a caller that inserts several
  // items can ask for the update on the last one.
  if (recount)
    if (std::uint32_t e = typeCountersUpdate(n.t(), owner)) return fail(e, F_PT_INSERT);
  std::uint64_t before = 0;
  // Having no previous sibling is a valid answer for the first member and not a failure.
  if (std::uint32_t e = eid(tmsPrevSibling(n.t(), LK_TYPE_MEMBER, id, &before)); e && !isNone(e))
    return fail(e, F_PT_INSERT);
  // Both results are handed out after the commit. If anything fails before, paraType is 0 and
  // position still holds the caller's value.
  if (std::uint32_t e = n.commit()) return fail(e, F_PT_INSERT);
  *position = before == owner ? 0 : before;  // the item it now follows (0: the first)
  *paraType = id;
  return 0;
}

uint64_t srv_SelectVarTypesWithPtErasable(uint16_t t, uint64_t paraType, int32_t* erasable) {
  MORRIN_INJECT("srv_SelectVarTypesWithPtErasable", F_PT_ERASABLE);
  if (!erasable) return fail(TMS_BAD_ARGUMENT, F_PT_ERASABLE);
  *erasable = 0;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, paraType, OK_PARA_TYPE, pt::kSize, &r)) return fail(e, F_PT_ERASABLE);
  // For a member of a STRUCT type the root is the parameter type on the block type itself, so the
  // parameters on the blocks are judged at that level.
  std::uint64_t root = 0, type = 0;
  if (std::uint32_t e = rootTypeOf(t, paraType, &root, &type)) return fail(e, F_PT_ERASABLE);
  // A parameter type stays while a parameter of it on a block is connected.
  std::vector<std::uint64_t> blocks;
  if (std::uint32_t e = blocksOfType(t, type, &blocks)) return fail(e, F_PT_ERASABLE);
  // One connected parameter settles the answer. The return value is then 0 with erasable left at
  // 0: a no is a result, not an error.
  for (std::uint64_t b : blocks)
    if (std::uint64_t p = paraOfType(t, b, root); p && connected(t, p)) return 0;
  *erasable = 1;
  return 0;
}

// Removes a parameter type together with its parameters, elements, attributes and link. Keeping
// the parameters is not offered: keepParas must be 0.
uint64_t srv_ParaTypeRemove(uint16_t t, uint64_t paraType, int32_t keepParas, int32_t recount) {
  MORRIN_INJECT("srv_ParaTypeRemove", F_PT_REMOVE);
  if (keepParas != 0 || (recount != 0 && recount != 1)) return fail(TMS_BAD_ARGUMENT, F_PT_REMOVE);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, paraType, OK_PARA_TYPE, pt::kSize, &r)) return fail(e, F_PT_REMOVE);
  std::uint64_t owner = 0;
  if (std::uint32_t e = parentGet(t, LK_TYPE_MEMBER, paraType, &owner)) return fail(e, F_PT_REMOVE);
  if (!isTypeOwner(kindOf(owner))) return fail(SRV_ITEM_NOT_ITEM, F_PT_REMOVE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_PT_REMOVE);
  // Parameters of the type still on blocks (or in their STRUCT parameters) go with it.
  std::vector<std::uint64_t> containers;
  // The containers must be found while the parameter type is still linked, because the search
  // starts from its owner. After the unlink below it would find no owner and the parameters would
  // stay behind.
  if (std::uint32_t e = containersOf(n.t(), paraType, &containers)) return fail(e, F_PT_REMOVE);
  for (std::uint64_t c : containers)
    if (std::uint64_t p = paraOfType(n.t(), c, paraType))
      if (std::uint32_t e = deleteParaTree(n.t(), p)) return fail(e, F_PT_REMOVE);
  std::uint64_t old = 0;
  if (std::uint32_t e = eid(tms_PcLinkDelete(n.t(), LK_TYPE_MEMBER, paraType, &old))) return fail(e, F_PT_REMOVE);
  if (std::uint32_t e = deleteAttributes(n.t(), paraType)) return fail(e, F_PT_REMOVE);
  if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), paraType))) return fail(e, F_PT_REMOVE);
  if (recount)
    if (std::uint32_t e = typeCountersUpdate(n.t(), owner)) return fail(e, F_PT_REMOVE);
  return fail(n.commit(), F_PT_REMOVE);
}

// Moves a parameter type within its own member list. On success position names the item it now
// follows, or 0 at the front, and index gives its place counted from 1.
uint64_t srv_ParaTypeMove(uint16_t t, uint64_t paraType, int32_t placement, uint64_t* position, uint64_t parent,
                          int32_t* index, int32_t recount) {
  MORRIN_INJECT("srv_ParaTypeMove", F_PT_MOVE);
  if (!position || !index || (recount != 0 && recount != 1)) return fail(TMS_BAD_ARGUMENT, F_PT_MOVE);
  *index = 0;
  if (kindOf(paraType) != OK_PARA_TYPE) return fail(RES_NOT_PARA, F_PT_MOVE);
  std::uint64_t current = 0;
  if (std::uint32_t e = parentGet(t, LK_TYPE_MEMBER, paraType, &current)) return fail(e, F_PT_MOVE);
  // Parent 0 stands for the present owner. A parent that is given is resolved as in an insert, so
  // a STRUCT parameter type may stand for its STRUCT type.
  std::uint64_t owner = current;
  if (parent)
    if (std::uint32_t e = ownerOfParent(t, parent, &owner)) return fail(e, F_PT_MOVE);
  // A parameter type stays within its own type: blocks hold its parameters.
  if (owner != current) return fail(SRV_ITEM_MOVE, F_PT_MOVE);
  if (placement != SRV_MOVE_AFTER && placement != SRV_MOVE_BEFORE) return fail(SRV_ITEM_POSITION, F_PT_MOVE);
  const std::uint64_t first = *position;
  // The item cannot be its own reference, since it is unlinked before the place is looked up.
  if (first == paraType || (first && (kindOf(first) != OK_PARA_TYPE || parentOf(t, LK_TYPE_MEMBER, first) != owner)))
    return fail(SRV_ITEM_POSITION, F_PT_MOVE);
  // Without a reference item only "after" has a meaning, namely the front.
  if (!first && placement == SRV_MOVE_BEFORE) return fail(SRV_ITEM_POSITION, F_PT_MOVE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_PT_MOVE);
  std::uint64_t old = 0;
  // Unlinking first keeps the item from being found as its own predecessor. With A, B, C and B
  // moved before C, the list is A, C at this point; the item before C is A, B goes behind A again
  // and the index is 2.
  if (std::uint32_t e = eid(tms_PcLinkDelete(n.t(), LK_TYPE_MEMBER, paraType, &old))) return fail(e, F_PT_MOVE);
  std::uint64_t after = first ? first : owner;  // 0 with "after": to the front
  if (placement == SRV_MOVE_BEFORE) {
    std::uint64_t previous = 0;
    std::uint32_t e = eid(tmsPrevSibling(n.t(), LK_TYPE_MEMBER, first, &previous));
    if (e && !isNone(e)) return fail(e, F_PT_MOVE);
    // With nothing before the reference item the owner's id is used, which puts the item at the
    // front.
    after = e == 0 ? previous : owner;
  }
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_TYPE_MEMBER, paraType, after, owner, 0))) return fail(e, F_PT_MOVE);
  if (recount)
    if (std::uint32_t e = typeCountersUpdate(n.t(), owner)) return fail(e, F_PT_MOVE);
  std::vector<std::uint64_t> members;
  if (std::uint32_t e = childrenGet(n.t(), LK_TYPE_MEMBER, owner, &members)) return fail(e, F_PT_MOVE);
  if (std::uint32_t e = n.commit()) return fail(e, F_PT_MOVE);
  for (std::size_t i = 0; i < members.size(); ++i)
    if (members[i] == paraType) *index = static_cast<std::int32_t>(i + 1);
  *position = after == owner ? 0 : after;
  return 0;
}

// Tests a name for a new member. The type may be named in the same ways as the parent of an
// insert; checkedIn returns the type that was really searched, and stays 0 on a refusal.
uint64_t srv_ParaTypeNameCheck(uint16_t t, const char* name, uint64_t type, uint64_t* checkedIn) {
  MORRIN_INJECT("srv_ParaTypeNameCheck", F_PT_NAME_CHECK);
  if (!name || !checkedIn) return fail(TMS_BAD_ARGUMENT, F_PT_NAME_CHECK);
  *checkedIn = 0;
  std::uint64_t owner = 0;
  if (std::uint32_t e = ownerOfParent(t, type, &owner)) return fail(e, F_PT_NAME_CHECK);
  if (std::uint32_t e = nameRefusal(name, OK_PARA_TYPE)) return fail(e, F_PT_NAME_CHECK);
  bool taken = false;
  if (std::uint32_t e = memberNamed(t, owner, name, 0, &taken)) return fail(e, F_PT_NAME_CHECK);
  if (taken) return fail(SRV_ITEM_NAME_IN_USE, F_PT_NAME_CHECK);
  *checkedIn = owner;
  return 0;
}

// Changes the name in the type's record and updates the counters of the type without a recount
// choice. Giving an item the name it already has is not refused as a duplicate.
uint64_t srv_ParaTypeRename(uint16_t t, uint64_t paraType, const char* name) {
  MORRIN_INJECT("srv_ParaTypeRename", F_PT_RENAME);
  if (!name) return fail(TMS_BAD_ARGUMENT, F_PT_RENAME);
  std::uint64_t owner = 0;
  if (kindOf(paraType) != OK_PARA_TYPE) return fail(RES_NOT_PARA, F_PT_RENAME);
  if (std::uint32_t e = parentGet(t, LK_TYPE_MEMBER, paraType, &owner)) return fail(e, F_PT_RENAME);
  if (std::uint32_t e = nameRefusal(name, OK_PARA_TYPE)) return fail(e, F_PT_RENAME);
  bool taken = false;
  if (std::uint32_t e = memberNamed(t, owner, name, paraType, &taken)) return fail(e, F_PT_RENAME);
  if (taken) return fail(SRV_ITEM_NAME_IN_USE, F_PT_RENAME);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_PT_RENAME);
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), paraType, OK_PARA_TYPE, pt::kSize, &r)) return fail(e, F_PT_RENAME);
  pt::name.set(r, name);
  if (std::uint32_t e = typeCountersUpdate(n.t(), owner)) return fail(e, F_PT_RENAME);
  return fail(n.commit(), F_PT_RENAME);
}

uint64_t srv_DataTypeSupportCheck(uint16_t t, uint64_t program, int32_t dataType) {
  MORRIN_INJECT("srv_DataTypeSupportCheck", F_DT_SUPPORT);
  std::uint16_t k = 0;
  if (std::uint32_t e = kindGet(program, &k)) return fail(e, F_DT_SUPPORT);
  if (k == OK_NONE) return fail(RES_NOT_FOUND, F_DT_SUPPORT);
  // The scope may be the program, its CPU or an object of the program.
  std::uint64_t own = 0;
  if (std::uint32_t e = programOfGet(t, program, &own)) return fail(e, F_DT_SUPPORT);
  if (!own) return fail(RES_WRONG_KIND, F_DT_SUPPORT);
  if (dataType < 0 || dataType > 0xFFFF) return fail(SRV_ITEM_DATA_TYPE, F_DT_SUPPORT);
  std::uint16_t code = static_cast<std::uint16_t>(dataType);
  // A data type with values of its own is accepted here whatever the CPU, so the family is asked
  // for the remaining codes alone.
  if (knownDataType(code) && code != SRV_DT_STRUCT) return 0;
  // An IEC program also takes STRUCT (built from element lists) and the codes
  // without a value of their own; other programs take STRUCT only with a
  // STRUCT type, which a bare code does not name.
  std::uint64_t cpu = 0;
  if (std::uint32_t e = cpuGet(t, own, &cpu)) return fail(e, F_DT_SUPPORT);
  std::int32_t family = -1;
  // Without a CPU, or when its family cannot be read, the code is refused like an unsupported one.
  if (cpu && eid(srv_CPUFamilyGet(t, cpu, &family)) == 0 && family == CF_IEC &&
      (code == 22 || code == 33 || code == 34 || code == 35 || code == 42 || code == 43 || code == 58 ||
       code == 80 || code == 82))
    return 0;
  return fail(SRV_ITEM_DATA_TYPE, F_DT_SUPPORT);
}

uint64_t srv_ParaTypeDataTypeSet(uint16_t t, uint64_t paraType, int32_t dataType, uint16_t length, int32_t reset) {
  MORRIN_INJECT("srv_ParaTypeDataTypeSet", F_PT_DT_SET);
  if (reset != 0 && reset != 1) return fail(TMS_BAD_ARGUMENT, F_PT_DT_SET);
  const void* old = nullptr;
  if (std::uint32_t e = readRec(t, paraType, OK_PARA_TYPE, pt::kSize, &old)) return fail(e, F_PT_DT_SET);
  // This also refuses STRUCT, so a parameter type cannot be turned into a STRUCT by this call.
  if (std::uint32_t e = dataTypeRefusal(dataType, length)) return fail(e, F_PT_DT_SET);
  const auto code = static_cast<std::uint16_t>(dataType);
  // The value: the new type's default, or with reset 0 the old value when it
  // converts.
  std::string value = iecDefault(code);
  if (!reset) {
    char text[257];
    pt::iecValue.get(old, text, sizeof text);
    std::string shown, converted;
    // The old text is read under the old data type, and its shown form is then converted to the
    // new one. If either step fails, the default of the new data type stays.
    if (fromIec(pt::dataType.get(old), text, SRV_NOTATION_CHART, &shown) == 0 &&
        toIec(code, length, shown.c_str(), &converted) == 0)
      value = converted;
  }
  std::uint64_t owner = 0;
  if (std::uint32_t e = parentGet(t, LK_TYPE_MEMBER, paraType, &owner)) return fail(e, F_PT_DT_SET);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_PT_DT_SET);
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), paraType, OK_PARA_TYPE, pt::kSize, &r)) return fail(e, F_PT_DT_SET);
  pt::dataType.set(r, code);
  pt::length.set(r, static_cast<std::int16_t>(code == SRV_DT_STRING ? length : 0));
  storeTypeValue(r, value);
  if (std::uint32_t e = typeCountersUpdate(n.t(), owner)) return fail(e, F_PT_DT_SET);
  return fail(n.commit(), F_PT_DT_SET);
}

uint64_t srv_ParaTypeValueCheck(uint16_t t, uint64_t paraType, const char* value) {
  MORRIN_INJECT("srv_ParaTypeValueCheck", F_PT_VALUE_CHECK);
  if (!value) return fail(TMS_BAD_ARGUMENT, F_PT_VALUE_CHECK);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, paraType, OK_PARA_TYPE, pt::kSize, &r)) return fail(e, F_PT_VALUE_CHECK);
  // At most 257 characters are looked at: a value of 256 passes and one of 257 is too long.
  if (strnlen(value, 257) > 256) return fail(SRV_VALUE_TOO_LONG, F_PT_VALUE_CHECK);
  std::string stored;
  return fail(toIec(pt::dataType.get(r), static_cast<std::uint16_t>(pt::length.get(r)), value, &stored),
              F_PT_VALUE_CHECK);
}

// Writes in the caller's own transaction, opening no nested one, and leaves the counters of the
// type alone.
uint64_t srv_ParaTypeValueSet(uint16_t t, uint64_t paraType, const char* value) {
  MORRIN_INJECT("srv_ParaTypeValueSet", F_PT_VALUE_SET);
  // The check also covers a null value and a wrong object, so the lines below can use both. Its
  // result is returned unchanged and names the check as the place of the failure.
  if (std::uint64_t r = srv_ParaTypeValueCheck(t, paraType, value); eid(r)) return r;
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, paraType, OK_PARA_TYPE, pt::kSize, &r)) return fail(e, F_PT_VALUE_SET);
  std::string stored;
  // The check does not hand out its converted text, so the conversion is repeated for the form to
  // store.
  if (std::uint32_t e = toIec(pt::dataType.get(r), static_cast<std::uint16_t>(pt::length.get(r)), value, &stored))
    return fail(e, F_PT_VALUE_SET);
  storeTypeValue(r, stored);
  return 0;
}

uint64_t srv_ParaTypesGet(uint16_t t, int32_t mode, uint64_t parent, uint64_t* item, int32_t selection) {
  MORRIN_INJECT("srv_ParaTypesGet", F_PT_LIST);
  if (!item || (mode != MODE_FIRST && mode != MODE_NEXT)) return fail(TMS_BAD_ARGUMENT, F_PT_LIST);
  *item = 0;
  // Parent and selection count on this call alone; a MODE_NEXT call goes on from the kept position
  // and does not look at them.
  if (mode == MODE_FIRST) {
    if (selection < 0 || selection > 3) return fail(RES_INVALID_VALUE, F_PT_LIST);
    std::uint64_t owner = 0;
    if (std::uint32_t e = ownerOfParent(t, parent, &owner)) return fail(e, F_PT_LIST);
    g_typeItems = ListPosition{owner, 0, selection, false};
  }
  return listStep(t, g_typeItems, LK_TYPE_MEMBER, OK_PARA_TYPE, item, F_PT_LIST);
}

uint64_t srv_SfcParasGet(uint16_t t, int32_t mode, uint64_t parent, uint64_t* item, int32_t selection) {
  MORRIN_INJECT("srv_SfcParasGet", F_SFC_LIST);
  if (!item || (mode != MODE_FIRST && mode != MODE_NEXT)) return fail(TMS_BAD_ARGUMENT, F_SFC_LIST);
  *item = 0;
  if (mode == MODE_FIRST) {
    if (selection < 0 || selection > 3) return fail(RES_INVALID_VALUE, F_SFC_LIST);
    std::uint16_t k = 0;
    if (std::uint32_t e = kindGet(parent, &k)) return fail(e, F_SFC_LIST);
    // A parameter is accepted as a parent too, which lists the elements of a STRUCT parameter.
    if (k != OK_SFC_BODY && k != OK_BLOCK && k != OK_PARA) return fail(RES_WRONG_CONTAINER, F_SFC_LIST);
    g_sfcItems = ListPosition{parent, 0, selection, false};
  }
  return listStep(t, g_sfcItems, LK_CONTENT, OK_PARA, item, F_SFC_LIST);
}

uint64_t srv_SfcParaValueCheck(uint16_t t, uint64_t para, const char* value) {
  MORRIN_INJECT("srv_SfcParaValueCheck", F_SFC_VALUE_CHECK);
  if (!value) return fail(TMS_BAD_ARGUMENT, F_SFC_VALUE_CHECK);
  ItemFamily f = ItemFamily::None;
  if (std::uint32_t e = itemFamily(t, para, &f)) return fail(e, F_SFC_VALUE_CHECK);
  // An object that is no parameter gets RES_NOT_PARA; a parameter type, or a parameter held
  // elsewhere, gets SRV_ITEM_NOT_ITEM.
  if (f != ItemFamily::Sfc) return fail(f == ItemFamily::None ? RES_NOT_PARA : SRV_ITEM_NOT_ITEM, F_SFC_VALUE_CHECK);
  char copy[257] = {};
  // The limit equals the buffer size, so 256 characters fit and the zeroed last byte ends the
  // copy; 257 or more are refused.
  std::size_t n = strnlen(value, sizeof copy);
  if (n >= sizeof copy) return fail(SRV_VALUE_TOO_LONG, F_SFC_VALUE_CHECK);
  std::memcpy(copy, value, n);
  return srv_ValueCheck(t, para, copy, 0);
}

uint64_t srv_SfcParaValueSet(uint16_t t, uint64_t para, const char* value) {
  MORRIN_INJECT("srv_SfcParaValueSet", F_SFC_VALUE_SET);
  if (std::uint64_t r = srv_SfcParaValueCheck(t, para, value); eid(r)) return r;
  return srv_ValueSet(t, 0, para, value, nullptr, 0, 0, nullptr);
}

uint64_t srv_RootParaTypeIdOfStructElemGet(uint16_t t, uint64_t paraType, uint64_t* root, uint64_t* blockType) {
  MORRIN_INJECT("srv_RootParaTypeIdOfStructElemGet", F_ROOT_TYPE);
  if (!root || !blockType) return fail(TMS_BAD_ARGUMENT, F_ROOT_TYPE);
  *root = 0;
  *blockType = 0;
  if (kindOf(paraType) == OK_PARA) {
    // A parameter: the parameter above its structure elements, and what holds it.
    std::uint64_t at = paraType;
    // Climbs the content links until the holder is no longer a parameter. For an element two
    // levels down in a parameter of a block, root is that parameter and blockType receives the
    // block itself, not its type.
    for (int depth = 0;; ++depth) {
      // Ends the climb with an error if the parent links form a circle.
      if (depth > 0xFFFF) return fail(RES_DB_INCONSISTENT, F_ROOT_TYPE);
      std::uint64_t up = 0;
      if (std::uint32_t e = parentGet(t, LK_CONTENT, at, &up)) return fail(e, F_ROOT_TYPE);
      if (kindOf(up) != OK_PARA) {
        *root = at;
        *blockType = up;
        return 0;
      }
      at = up;
    }
  }
  if (kindOf(paraType) != OK_PARA_TYPE) return fail(RES_NOT_PARA, F_ROOT_TYPE);
  return fail(rootTypeOf(t, paraType, root, blockType), F_ROOT_TYPE);
}

uint64_t srv_DiffLoadOfBlockTypeJeopardized(uint16_t t, uint64_t blockType, int32_t* jeopardized) {
  MORRIN_INJECT("srv_DiffLoadOfBlockTypeJeopardized", F_DIFF_LOAD);
  if (!jeopardized) return fail(TMS_BAD_ARGUMENT, F_DIFF_LOAD);
  *jeopardized = 0;
  std::uint16_t k = 0;
  if (std::uint32_t e = kindGet(blockType, &k)) return fail(e, F_DIFF_LOAD);
  // A STRUCT type is refused here, although it owns parameter types as well.
  if (k != OK_BLOCK_TYPE) return fail(RES_NOT_BLOCK_TYPE, F_DIFF_LOAD);
  bool atStake = false;
  if (std::uint32_t e = diffLoadAtStake(t, blockType, &atStake)) return fail(e, F_DIFF_LOAD);
  *jeopardized = atStake ? 1 : 0;
  return 0;
}

// Applies the change records in list order inside one nested transaction. For each record the
// containers of the parameter type are found, and in each container the parameter is deleted, made
// or converted, then put in order, and last the counters of a block are updated.
uint64_t srv_BlockTypeBlocksUpdateV6_0(uint16_t t, uint64_t paraType, void* change, int32_t names, int32_t going,
                                       int32_t reserved) {
  MORRIN_INJECT("srv_BlockTypeBlocksUpdateV6_0", F_BLOCKS_UPDATE);
  if (!change || reserved != 0 || (names != 0 && names != 1) || (going != 0 && going != 1))
    return fail(TMS_BAD_ARGUMENT, F_BLOCKS_UPDATE);
  // The list begins with the change of the parameter type named.
  if (chg::paraType.get(change) != paraType) return fail(TMS_BAD_ARGUMENT, F_BLOCKS_UPDATE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_BLOCKS_UPDATE);
  for (const void* c = change; c; c = chg::next(c)) {
    const std::uint64_t item = chg::paraType.get(c);
    if (!item) return fail(TMS_BAD_ARGUMENT, F_BLOCKS_UPDATE);
    // A record of a removal must come with going 1, and only then.
    if ((chg::deleted.get(c) == 1) != (going == 1)) return fail(TMS_BAD_ARGUMENT, F_BLOCKS_UPDATE);
    std::uint64_t type = 0;
    // The owner is read for removals too, so a removal has to be pushed while the parameter type
    // is still linked under its type.
    if (std::uint32_t e = parentGet(n.t(), LK_TYPE_MEMBER, item, &type)) return fail(e, F_BLOCKS_UPDATE);
    // The blocks of the type, or for a member of a STRUCT type the STRUCT
    // parameters of that type, whose elements follow their members.
    std::vector<std::uint64_t> blocks;
    if (std::uint32_t e = containersOf(n.t(), item, &blocks)) return fail(e, F_BLOCKS_UPDATE);
    for (std::uint64_t b : blocks) {
      std::uint64_t para = paraOfType(n.t(), b, item);
      if (chg::deleted.get(c) == 1) {
        if (para)
          if (std::uint32_t e = deleteParaTree(n.t(), para)) return fail(e, F_BLOCKS_UPDATE);
      } else if (chg::inserted.get(c) == 1) {
        // A parameter that is already there is kept, so pushing the same insertion twice makes no
        // duplicate.
        if (!para)
          if (std::uint32_t e = paraOfTypeMake(n.t(), b, item, 0, nullptr)) return fail(e, F_BLOCKS_UPDATE);
      } else if (chg::dataTypeChanged.get(c) == 1 && para) {
        // The parameter takes the type's value where its own does not carry over.
        const void* tr = nullptr;
        if (std::uint32_t e = readRec(n.t(), item, OK_PARA_TYPE, pt::kSize, &tr)) return fail(e, F_BLOCKS_UPDATE);
        void* p = nullptr;
        if (std::uint32_t e = writeRec(n.t(), para, OK_PARA, rec::para::kSize, &p)) return fail(e, F_BLOCKS_UPDATE);
        char value[257];
        rec::para::value.get(p, value, sizeof value);
        // The stored text without its data type's prefix ("INT#5": "5"),
        // read as a value of the new data type.
        std::string shown = value, converted;
        // The cut is at the first '#': "WORD#16#FF" becomes "16#FF" and keeps its base. A text
        // that begins with a quote stays whole, because a '#' in "'A#1'" is part of the value.
        if (std::size_t hash = shown.find('#'); hash != std::string::npos && shown[0] != '\'' && shown[0] != '"')
          shown = shown.substr(hash + 1);
        std::uint16_t code = pt::dataType.get(tr);
        // A record marked valueLost forces the type's value without trying a conversion; otherwise
        // the conversion decides.
        bool carries = chg::valueLost.get(c) != 1 &&
                       toIec(code, static_cast<std::uint16_t>(pt::length.get(tr)), shown.c_str(), &converted) == 0;
        // The buffer that held the parameter's old text is reused for the type's value, which is
        // safe to do because shown has its own copy.
        if (!carries) pt::iecValue.get(tr, value, sizeof value);
        rec::para::value.set(p, carries ? converted.c_str() : value);
        // A former STRUCT loses its elements.
        if (rec::para::structRef.get(p)) {
          rec::para::structRef.set(p, 0);
          for (std::uint64_t element : childrenOf(n.t(), LK_CONTENT, para))
            if (kindOf(element) == OK_PARA)
              if (std::uint32_t e = deleteParaTree(n.t(), element)) return fail(e, F_BLOCKS_UPDATE);
        }
      }
      // Ordering comes after the insertion, as a new parameter must exist before it can be placed.
      // A record that only marks a move does nothing else but this, unless names asks for the
      // counters.
      if (chg::inserted.get(c) == 1 || chg::moved.get(c) == 1)
        if (std::uint32_t e = orderLikeType(n.t(), b, type)) return fail(e, F_BLOCKS_UPDATE);
      // A container can be a STRUCT parameter, and the counters are updated for blocks alone. A
      // move by itself does not call for them.
      if (kindOf(b) == OK_BLOCK && (names || chg::inserted.get(c) == 1 || chg::dataTypeChanged.get(c) == 1 || going))
        if (std::uint32_t e = blockCountersUpdate(n.t(), b)) return fail(e, F_BLOCKS_UPDATE);
    }
  }
  return fail(n.commit(), F_BLOCKS_UPDATE);
}

uint64_t srv_ControlObjectsUpdate(uint16_t t, uint64_t block, void* work, void* buffer, int32_t reserved,
                                  int32_t write) {
  MORRIN_INJECT("srv_ControlObjectsUpdate", F_CTRL_UPDATE);
  // reserved: 0 from the interface-item push, 1 from the FB renumbering; both refresh alike.
  if (!work || !buffer || (reserved != 0 && reserved != 1) || (write != 0 && write != 1))
    return fail(TMS_BAD_ARGUMENT, F_CTRL_UPDATE);
  // Both areas are cleared before the block is looked at, so a caller finds zeros in them when the
  // block is refused. They must have the full sizes used here.
  std::memset(work, 0, SRV_CTRL_UPDATE_RECORD_SIZE);
  std::memset(buffer, 0, SRV_CTRL_UPDATE_BUFFER_SIZE);
  std::uint16_t k = 0;
  if (std::uint32_t e = kindGet(block, &k)) return fail(e, F_CTRL_UPDATE);
  if (k != OK_BLOCK) return fail(k == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_CTRL_UPDATE);
  std::vector<std::uint64_t> paras;
  if (std::uint32_t e = childrenGet(t, LK_CONTENT, block, &paras)) return fail(e, F_CTRL_UPDATE);
  // The work record: the parameter count and the counts by direction; the
  // buffer: the parameters' names, 26 bytes each.
  std::int32_t counts[4] = {};
  // The byte offset of the next name: the first is written at 0, the second at 26 and the third at
  // 52.
  std::size_t at = 0;
  for (std::uint64_t p : paras) {
    const void* r = nullptr;
    if (kindOf(p) != OK_PARA) continue;
    if (std::uint32_t e = readRec(t, p, OK_PARA, rec::para::kSize, &r)) return fail(e, F_CTRL_UPDATE);
    const void* tr = nullptr;
    if (std::uint32_t e = readRec(t, rec::para::paraTypeId.get(r), OK_PARA_TYPE, pt::kSize, &tr))
      return fail(e, F_CTRL_UPDATE);
    ++counts[0];
    std::uint8_t d = pt::direction.get(tr);
    // A direction outside 1 to 3 is counted in the total alone, so the three direction counts may
    // add up to less than it.
    if (d >= 1 && d <= 3) ++counts[d];
    // Names that no longer fit are left out without an error while their parameters are still
    // counted, so the total can exceed the number of names in the buffer.
    if (at + 26 <= SRV_CTRL_UPDATE_BUFFER_SIZE) {
      // At most 25 bytes are written of each 26, and the last byte keeps the zero from the
      // clearing above.
      pt::name.get(tr, static_cast<char*>(buffer) + at, 25);
      at += 26;
    }
  }
  // Puts the four counts at the start of the work record, the total first and then directions 1 to
  // 3; the rest of the record stays zero.
  std::memcpy(work, counts, sizeof counts);
  // With write 0 the call just reports and leaves the store unchanged.
  if (write)
    if (std::uint32_t e = blockCountersUpdate(t, block)) return fail(e, F_CTRL_UPDATE);
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
