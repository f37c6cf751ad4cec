// Block types: selection filters over their records, their mapping onto
// controller resources, fail-safe checks, comparisons, deletion and the
// renaming run.
#include "quassel.h"
#include "morrin/blocks/types.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/generation/y5_model.h"
#include "records/block.h"
#include "records/block_type.h"
#include "records/chart.h"
#include "records/family.h"
#include "records/jix_body.h"
#include "records/para.h"
#include "records/para_type.h"
#include "records/y5_fb.h"
#include "records/y5_fc.h"
#include "records/y5_sfb.h"
#include "records/y5_sfc.h"
#include "morrin/blocks/type_store.h"
#include "morrin/core/uda_store.h"

namespace talvex::morrin {
namespace {

// Answers questions about block types and changes them: filters over their records, resource
// mapping, behaviour and interface checks, deletion and the renaming of operator blocks. Block
// type records are read through typeRec, which gives null for anything that isn't a readable block
// type; parameters, resources and the family are reached through parent-child links. Writing is
// done inside a Nested transaction, on its handle, with the commit last. Keys built from a number
// or a name are removed before the object behind them is deleted or renamed.
enum : std::int32_t {
  F_RESOURCE_MAP = 0xE2840,
  F_BEHAVIOUR_V71 = 0xE2842,
  F_BEHAVIOUR_V82,
  F_IDENTITY,
  F_MOD_STAMP,
  F_ALARM_STAMP,
  F_COMPARE,
  F_BLOCK_CHECK,
  F_TYPES_DEEP_DELETE,
  F_TYPES_RENAMING,
  F_VAR_RENAMING,
  F_SFC_TYPE,
};

namespace bt = rec::block_type;
namespace pt = rec::para_type;

const void* typeRec(std::uint16_t t, std::uint64_t id) {
  const void* r = nullptr;
  if (readRec(t, id, OK_BLOCK_TYPE, bt::kSize, &r)) return nullptr;
  return r;
}

bool ownedBy(std::uint16_t t, std::uint64_t id, std::uint16_t kind) {
  std::uint64_t owner = 0;
  return eid(tms_ObjectOwnerGet(t, id, &owner)) == 0 && kindOf(owner) == kind;
}

// Asks for the first block key only. A type with a single block answers TMS_KEY_LAST at once, so
// both item codes count.
bool hasBlocks(std::uint16_t t, std::uint64_t type) {
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  std::uint64_t block = 0;
  std::uint32_t e = eid(tms_KeyNext(t, MODE_FIRST, type, KK_BLOCK_OF_TYPE, "", cursor, nullptr, &block));
  return e == TMS_KEY_ITEM || e == TMS_KEY_LAST;
}

// The controller resource object of a block type, or 0.
std::uint64_t resourceOf(std::uint16_t t, std::uint64_t type) {
  // The first child of a resource kind wins. srv_BlockTypeResourceMap deletes the resource found
  // here before it adds a new one, so a type is meant to have one.
  for (std::uint64_t child : childrenOf(t, LK_RESOURCE_OWNER, type))
    if (resourceKindOf(kindOf(child))) return child;
  return 0;
}

std::size_t recordSize(std::uint16_t kind) {
  switch (kind) {
    case OK_Y5_FB: return rec::y5_fb::kSize;
    case OK_Y5_FC: return rec::y5_fc::kSize;
    case OK_Y5_SFB: return rec::y5_sfb::kSize;
    default: return rec::y5_sfc::kSize;
  }
}

// Fail-safe behaviour of an object; depth bounds the walk from tasks down.
std::uint32_t behaviourOf(std::uint16_t t, std::uint64_t object, std::int32_t* out, int depth);

// A body of another kind, or one that can't be read, leaves *out as it was. behaviourOf has set it
// to 0 before, so such a body counts as having no behaviour and no error is returned.
std::uint32_t bodyBehaviour(std::uint16_t t, std::uint64_t body, std::int32_t* out) {
  const void* b = nullptr;
  if (kindOf(body) == OK_JIX_BODY && readRec(t, body, OK_JIX_BODY, rec::jix_body::kSize, &b) == 0)
    *out = rec::jix_body::behaviour.get(b);
  return 0;
}

// Follows the object to where the behaviour is stored: a block type's own flag or the behaviour
// field of a Jix body. Containers are searched child by child, and the first nonzero result ends
// the search, so the value is that of the first hit and not a sum over all. Kinds without a case
// give 0.
std::uint32_t behaviourOf(std::uint16_t t, std::uint64_t object, std::int32_t* out, int depth) {
  *out = 0;
  // Deeper than 64 levels the walk gives up with 0 and no error, which also ends links that lead
  // back to an object already visited.
  if (depth > 64) return 0;
  switch (kindOf(object)) {
    case OK_NONE:
      return RES_NOT_FOUND;
    case OK_BLOCK_TYPE: {
      const void* r = typeRec(t, object);
      if (!r) return RES_DB_INCONSISTENT;
      *out = bt::flagD.get(r) ? 1 : 0;
      return 0;
    }
    case OK_CHART:
      return bodyBehaviour(t, bodyOf(t, object), out);
    case OK_JIX_BODY:
    case OK_SFC_BODY:
      return bodyBehaviour(t, object, out);
    case OK_BLOCK:
      // A block takes the behaviour of the body that contains it, not of its block type.
      return bodyBehaviour(t, parentOf(t, LK_CONTENT, object), out);
    case OK_PARA: {
      std::uint64_t owner = 0;
      if (std::uint32_t e = eid(tms_ObjectOwnerGet(t, object, &owner))) return e;
      return behaviourOf(t, owner, out, depth + 1);
    }
    case OK_PROC_SEQ_ELEM:
      return behaviourOf(t, parentOf(t, LK_PROC_SEQ_ELEM, object), out, depth + 1);
    case OK_AS_TASK:
    case OK_PROC_GROUP:
      for (std::uint64_t child : childrenOf(t, LK_RUN_SEQ, object)) {
        if (std::uint32_t e = behaviourOf(t, child, out, depth + 1)) return e;
        if (*out) return 0;
      }
      return 0;
    case OK_CPU: {
      std::uint64_t program = 0;
      // Block types are keyed under the program and charts under the CPU, hence the step from the
      // CPU to its program first.
      if (std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_REPLICATION, object, &program))) return e;
      std::uint8_t cursor[TMS_KEY_CURSOR] = {};
      std::uint64_t id = 0;
      for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
        std::uint32_t e = eid(tms_KeyNext(t, mode, program, KK_BLOCK_TYPE, "", cursor, nullptr, &id));
        if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) break;
        if (std::uint32_t be = behaviourOf(t, id, out, depth + 1)) return be;
        if (*out || e == TMS_KEY_LAST) break;
      }
      if (*out) return 0;
      // The cursor is used a second time; MODE_FIRST starts it afresh for the charts, which are
      // looked at only if no block type gave a result.
      for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
        std::uint32_t e = eid(tms_KeyNext(t, mode, object, KK_CHART, "", cursor, nullptr, &id));
        if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) break;
        if (std::uint32_t be = behaviourOf(t, id, out, depth + 1)) return be;
        if (*out || e == TMS_KEY_LAST) break;
      }
      return 0;
    }
    default:
      return 0;
  }
}

// What two types must have in common, parameter by parameter, to count as having the same
// interface. The defaulted comparison covers all fields, so a further field added here at once
// tightens srv_BlockTypesCompare.
struct ParaTypeFacts {
  std::string name;
  std::uint8_t direction;
  std::uint16_t dataType;
  std::int16_t length;
  bool operator==(const ParaTypeFacts&) const = default;
};

// The facts keep the order of the member links, so the same parameters in another order make a
// different interface.
std::vector<ParaTypeFacts> paraTypes(std::uint16_t t, std::uint64_t type) {
  std::vector<ParaTypeFacts> out;
  for (std::uint64_t p : childrenOf(t, LK_TYPE_MEMBER, type)) {
    const void* r = nullptr;
    if (readRec(t, p, OK_PARA_TYPE, pt::kSize, &r)) continue;
    char name[pt::name.width + 1];
    pt::name.get(r, name, sizeof name);
    out.push_back({name, pt::direction.get(r), pt::dataType.get(r), pt::length.get(r)});
  }
  return out;
}

// Gives operator-type blocks of one Jix body their "BOP<n>" names.
std::uint32_t renameBody(std::uint16_t t, std::uint64_t body, std::int32_t* changed) {
  // Works in two steps: first all names of the body are gathered with the blocks to rename, then
  // the renaming runs. A new name can so be checked against blocks that come later in the link
  // order too, and the links are not walked while records change.
  std::set<std::string> names;
  std::vector<std::uint64_t> blocks;
  for (std::uint64_t child : childrenOf(t, LK_CONTENT, body)) {
    const void* r = nullptr;
    if (kindOf(child) != OK_BLOCK || readRec(t, child, OK_BLOCK, rec::block::kSize, &r)) continue;
    char name[rec::block::name.width + 1];
    rec::block::name.get(r, name, sizeof name);
    names.insert(name);
    const void* type = typeRec(t, rec::block::blockTypeId.get(r));
    // Blocks whose name starts with BOP already are left alone, so a second run changes nothing.
    if (type && bt::operatorFlag.get(type) == 1 && std::strncmp(name, "BOP", 3) != 0) blocks.push_back(child);
  }
  unsigned next = 1;
  for (std::uint64_t block : blocks) {
    char name[rec::block::name.width + 1];
    // With operator blocks ADD, BOP1, MUL and BOP3 in the body, 1 is taken, so ADD becomes BOP2;
    // next is then 3, which is taken too, and MUL becomes BOP4.
    do std::snprintf(name, sizeof name, "BOP%u", next++);
    while (names.count(name));
    names.insert(name);
    // The key is found through the block's current record, so it has to be dropped while the old
    // name is still there and put back after the new one is set.
    if (std::uint32_t e = blockKeyDrop(t, block)) return e;
    void* w = nullptr;
    if (std::uint32_t e = writeRec(t, block, OK_BLOCK, rec::block::kSize, &w)) return e;
    rec::block::name.set(w, name);
    if (std::uint32_t e = blockKeyPut(t, block)) return e;
    *changed = 1;
  }
  return 0;
}

}  // namespace

std::uint32_t resourceNumber(std::uint16_t t, std::uint64_t resource, std::uint16_t* number) {
  const void* r = nullptr;
  switch (kindOf(resource)) {
    case OK_Y5_FB:
      if (std::uint32_t e = readRec(t, resource, OK_Y5_FB, rec::y5_fb::kSize, &r)) return e;
      *number = rec::y5_fb::number.get(r);
      return 0;
    case OK_Y5_FC:
      if (std::uint32_t e = readRec(t, resource, OK_Y5_FC, rec::y5_fc::kSize, &r)) return e;
      *number = rec::y5_fc::number.get(r);
      return 0;
    case OK_Y5_SFB:
      if (std::uint32_t e = readRec(t, resource, OK_Y5_SFB, rec::y5_sfb::kSize, &r)) return e;
      *number = rec::y5_sfb::number.get(r);
      return 0;
    case OK_Y5_SFC:
      if (std::uint32_t e = readRec(t, resource, OK_Y5_SFC, rec::y5_sfc::kSize, &r)) return e;
      *number = rec::y5_sfc::number.get(r);
      return 0;
    default:
      return RES_INVALID_VALUE;
  }
}

extern "C" {

// ---- Mapping -----------------------------------------------------------------

uint64_t srv_BlockTypeResourceMap(uint16_t t, uint64_t blockType, uint16_t objectKind, uint16_t number,
                                  int32_t mappingKind, uint64_t* resource) {
  MORRIN_INJECT("srv_BlockTypeResourceMap", F_RESOURCE_MAP);
  if (!resource) return answer(TMS_BAD_ARGUMENT, F_RESOURCE_MAP);
  if (!typeRec(t, blockType)) return answer(RES_NOT_BLOCK_TYPE, F_RESOURCE_MAP);
  // mappingKind is stored in one byte, hence the range 0 to 255. The kind check also guards the
  // default branches in recordSize and in the switch below, which take anything left as SFC.
  if (!resourceKindOf(objectKind) || mappingKind < 0 || mappingKind > 255)
    return answer(RES_INVALID_VALUE, F_RESOURCE_MAP);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_RESOURCE_MAP);
  // The old number key goes first, then the object. This frees the number, so a type on FB 10 can
  // be mapped to FB 10 again, or moved to FB 12 with no key left for 10.
  if (std::uint64_t old = resourceOf(n.t(), blockType)) {
    if (std::uint32_t e = y5NumberKeyRemove(n.t(), old)) return answer(e, F_RESOURCE_MAP);
    if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), old))) return answer(e, F_RESOURCE_MAP);
  }
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), objectKind, recordSize(objectKind), blockType, &id)))
    return answer(e, F_RESOURCE_MAP);
  // The owner given at creation isn't enough: resourceOf and the deletion find the resource
  // through this link.
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_RESOURCE_OWNER, id, 0, blockType, 0)))
    return answer(e, F_RESOURCE_MAP);
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, objectKind, recordSize(objectKind), &r)) return answer(e, F_RESOURCE_MAP);
  switch (objectKind) {
    case OK_Y5_FB: rec::y5_fb::number.set(r, number); break;
    case OK_Y5_FC: rec::y5_fc::number.set(r, number); break;
    case OK_Y5_SFB: rec::y5_sfb::number.set(r, number); break;
    default: rec::y5_sfc::number.set(r, number); break;
  }
  void* tr = nullptr;
  if (std::uint32_t e = writeRec(n.t(), blockType, OK_BLOCK_TYPE, bt::kSize, &tr)) return answer(e, F_RESOURCE_MAP);
  bt::mappingKind.set(tr, static_cast<std::uint8_t>(mappingKind));
  // FBs and FCs are keyed by number under the type's program.
  if (std::uint16_t keyKind = y5KeyKind(objectKind)) {
    // y5KeyKind gives 0 for kinds without a number key, and these skip this part. The program has
    // to be looked up, since the caller passes only the type.
    std::uint64_t program = 0;
    if (std::uint32_t e = eid(dots_RepresentativeIdGet2(n.t(), blockType, TMS_REPRESENTATIVE_PROGRAM, &program)))
      return answer(e, F_RESOURCE_MAP);
    if (std::uint32_t e = y5NumberKeySet(n.t(), program, keyKind, number, id)) return answer(e, F_RESOURCE_MAP);
  }
  if (std::uint32_t e = n.commit()) return answer(e, F_RESOURCE_MAP);
  *resource = id;
  return 0;
}

// ---- Filters -----------------------------------------------------------------

int32_t srv_SelectBlockTypesWithOtherBody(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    const void* r = typeRec(t, id);
    return r && bt::typeClass.get(r) != 1 && bt::typeClass.get(r) != 2 && !ownedBy(t, id, OK_JIX_BODY) &&
           !ownedBy(t, id, OK_SFC_BODY);
  });
}
int32_t srv_SelectBlockTypesWithJixBody(uint16_t t, uint64_t id) {
  // A type counts when its class is 2 or when a Jix body owns it; either is enough.
  return guardedFilter([&]() -> bool {
    const void* r = typeRec(t, id);
    return r && (bt::typeClass.get(r) == 2 || ownedBy(t, id, OK_JIX_BODY));
  });
}
int32_t srv_SelectImportableBlockTypes(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    const void* r = typeRec(t, id);
    return r && bt::renameAllowed.get(r) == 1 && bt::operatorFlag.get(r) == 0;
  });
}
int32_t srv_SelectEMFunctionBlockTypes(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    const void* r = typeRec(t, id);
    return r && bt::emFunction.get(r) == 1 && bt::typeKind.get(r) == 1;
  });
}
int32_t srv_SelectY5Macros(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    const void* r = typeRec(t, id);
    return r && bt::typeKind.get(r) == 3;
  });
}
int32_t srv_SelectBlockTypesWithY5_tagcollect(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    // udaFind gives 0 when the type lacks the attribute; its value plays no part.
    return typeRec(t, id) && udaFind(t, id, "Y5_tagcollect") != 0;
  });
}
int32_t srv_SelectBlockTypesWithY5_contact(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    return typeRec(t, id) && udaFind(t, id, "Y5_contact") != 0;
  });
}
int32_t srv_SelectBlockTypesWithBatchCategory(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    const void* r = typeRec(t, id);
    return r && bt::batchCategory.get(r) != 0;
  });
}
int32_t srv_SelectBlockTypesWithFamilyBATCH(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    if (!typeRec(t, id)) return 0;
    const void* f = nullptr;
    // LK_TYPE_MEMBER serves twice: as parent link of a type it leads to the family, as child link
    // it leads to the parameters. A type without family gives 0 and is not selected.
    std::uint64_t family = parentOf(t, LK_TYPE_MEMBER, id);
    return family && readRec(t, family, OK_FAMILY, rec::family::kSize, &f) == 0 && rec::family::name.equals(f, "BATCH");
  });
}
int32_t srv_FilterEsSystemBlockTypes(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    const void* r = typeRec(t, id);
    // Only the first character counts, so a name like "@U1f", as the type update gives for a short
    // while, is left out and an empty name passes.
    return r && bt::name.raw(r)[0] != '@';
  });
}
int32_t srv_SelectBlockTypesWithoutFamily(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    return typeRec(t, id) && parentOf(t, LK_TYPE_MEMBER, id) == 0;
  });
}
int32_t srv_SelectBlockTypesWithInstances(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool { return typeRec(t, id) && hasBlocks(t, id); });
}

// ---- Checks and comparisons ------------------------------------------------------

uint64_t srv_FBehaviourCheckV7_1(uint16_t t, uint64_t object, int32_t* behaviour) {
  MORRIN_INJECT("srv_FBehaviourCheckV7_1", F_BEHAVIOUR_V71);
  if (!behaviour) return answer(TMS_BAD_ARGUMENT, F_BEHAVIOUR_V71);
  return answer(behaviourOf(t, object, behaviour, 0), F_BEHAVIOUR_V71);
}

uint64_t srv_FBehaviourCheckV8_2(uint16_t t, uint64_t object, int32_t* behaviour) {
  MORRIN_INJECT("srv_FBehaviourCheckV8_2", F_BEHAVIOUR_V82);
  if (!behaviour) return answer(TMS_BAD_ARGUMENT, F_BEHAVIOUR_V82);
  return answer(behaviourOf(t, object, behaviour, 0), F_BEHAVIOUR_V82);
}

uint64_t srv_BlockTypeIdentityCheck(uint16_t t, uint64_t program, int32_t description) {
  MORRIN_INJECT("srv_BlockTypeIdentityCheck", F_IDENTITY);
  if (kindOf(program) != OK_PROGRAM) return answer(RES_WRONG_KIND, F_IDENTITY);
  // Three values share the number: bits 0 to 15 the kind, bit 16 whether an SFC type is wanted,
  // bits 17 to 31 the parameter count. 0x70001 asks for kind 1, SFC, 3 parameters. The unsigned
  // copy keeps a set top bit from spreading in the shifts.
  std::uint32_t d = static_cast<std::uint32_t>(description);
  std::uint16_t kind = d & 0xFFFF;
  bool sfc = (d >> 16) & 1;
  std::uint16_t paras = static_cast<std::uint16_t>(d >> 17);
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  std::uint64_t id = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = eid(tms_KeyNext(t, mode, program, KK_BLOCK_TYPE, "", cursor, nullptr, &id));
    if (e == TMS_KEY_END || e == SRV_NOT_FOUND) break;
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return answer(e, F_IDENTITY);
    // Kind 0 and parameter count 0 match any type, but the SFC bit is always compared: left at 0
    // it excludes SFC types. The first match ends the search with 0.
    if (const void* r = typeRec(t, id))
      if ((kind == 0 || bt::typeKind.get(r) == kind) && (bt::typeClass.get(r) == 1) == sfc &&
          (paras == 0 || bt::paraCount.get(r) == paras))
        return 0;
    if (e == TMS_KEY_LAST) break;
  }
  return answer(RES_TYPE_NOT_FOUND, F_IDENTITY);
}

uint64_t srv_ModificationTimestampGet(uint16_t t, uint64_t blockType, uint8_t* stamp) {
  MORRIN_INJECT("srv_ModificationTimestampGet", F_MOD_STAMP);
  if (!stamp) return answer(TMS_BAD_ARGUMENT, F_MOD_STAMP);
  const void* r = typeRec(t, blockType);
  if (!r) return answer(RES_NOT_BLOCK_TYPE, F_MOD_STAMP);
  bt::stamp.get(r, stamp);
  return 0;
}

uint64_t srv_AlarmModificationTimestampGet(uint16_t t, uint64_t blockType, uint8_t* stamp, uint8_t* work,
                                           int32_t flag) {
  MORRIN_INJECT("srv_AlarmModificationTimestampGet", F_ALARM_STAMP);
  (void)flag;  // both callers' forms read the same stamp
  if (!stamp) return answer(TMS_BAD_ARGUMENT, F_ALARM_STAMP);
  // Cleared before the type is checked, so a caller that gets an error from there on finds six
  // zero bytes. work is written only on success.
  std::memset(stamp, 0, 6);
  if (!typeRec(t, blockType)) return answer(RES_NOT_BLOCK_TYPE, F_ALARM_STAMP);
  std::uint64_t resource = resourceOf(t, blockType);
  const void* r = nullptr;
  // Only an FB or SFB resource holds an alarm stamp; a type mapped to an FC or SFC, or not mapped,
  // gets SRV_NO_ALARM_STAMP.
  if (kindOf(resource) == OK_Y5_FB && readRec(t, resource, OK_Y5_FB, rec::y5_fb::kSize, &r) == 0)
    rec::y5_fb::alarmStamp.get(r, stamp);
  else if (kindOf(resource) == OK_Y5_SFB && readRec(t, resource, OK_Y5_SFB, rec::y5_sfb::kSize, &r) == 0)
    rec::y5_sfb::alarmStamp.get(r, stamp);
  else
    return answer(SRV_NO_ALARM_STAMP, F_ALARM_STAMP);
  if (work) std::memcpy(work, stamp, 6);
  return 0;
}

// Attributes are compared before the interface, so a pair that differs in both gets
// RES_TYPE_ATTR_DIFFERS. The types' own names, their comments and the start values of parameters
// play no part.
uint64_t srv_BlockTypesCompare(uint16_t t, uint64_t a, uint64_t b) {
  MORRIN_INJECT("srv_BlockTypesCompare", F_COMPARE);
  const void* ra = typeRec(t, a);
  const void* rb = typeRec(t, b);
  if (!ra || !rb) return answer(RES_NOT_BLOCK_TYPE, F_COMPARE);
  if (bt::typeKind.get(ra) != bt::typeKind.get(rb) || bt::typeClass.get(ra) != bt::typeClass.get(rb) ||
      bt::operatorFlag.get(ra) != bt::operatorFlag.get(rb))
    return answer(RES_TYPE_ATTR_DIFFERS, F_COMPARE);
  if (paraTypes(t, a) != paraTypes(t, b)) return answer(RES_TYPE_INTERFACE_DIFFERS, F_COMPARE);
  return 0;
}

uint64_t srv_BlockTypeBlockCheck(uint16_t t, uint64_t blockType) {
  MORRIN_INJECT("srv_BlockTypeBlockCheck", F_BLOCK_CHECK);
  if (!typeRec(t, blockType)) return answer(RES_NOT_BLOCK_TYPE, F_BLOCK_CHECK);
  // Success is not 0 here: a type with blocks is answered with 10.
  return answer(hasBlocks(t, blockType) ? 10 : RES_NO_BLOCK, F_BLOCK_CHECK);
}

uint64_t srv_SfcTypeGet(uint16_t t, uint64_t blockType, int32_t* kind) {
  MORRIN_INJECT("srv_SfcTypeGet", F_SFC_TYPE);
  if (!kind) return answer(TMS_BAD_ARGUMENT, F_SFC_TYPE);
  *kind = 0;
  // An SFC body, and a chart whose body is one, is an SFC chart (1), a block
  // of an SFC type an SFC instance (4), an SFC type 3; every other object is
  // no SFC (0).
  const std::uint16_t k = kindOf(blockType);
  if (k == OK_CHART) {
    std::uint64_t body = 0;
    if (std::uint32_t e = bodyGet(t, blockType, &body)) return answer(e, F_SFC_TYPE);
    *kind = kindOf(body) == OK_SFC_BODY ? 1 : 0;
    return 0;
  }
  if (k == OK_SFC_BODY) {
    *kind = 1;
    return 0;
  }
  if (k == OK_BLOCK) {
    const void* b = nullptr;
    if (std::uint32_t e = readRec(t, blockType, OK_BLOCK, rec::block::kSize, &b)) return answer(e, F_SFC_TYPE);
    const void* r = typeRec(t, rec::block::blockTypeId.get(b));
    *kind = r && bt::typeClass.get(r) == 1 ? 4 : 0;
    return 0;
  }
  // Objects of other kinds exist and are plainly no SFC, so they end with 0. OK_NONE goes on, so
  // that an id without an object gets RES_NOT_BLOCK_TYPE instead of a result.
  if (k != OK_BLOCK_TYPE && k != OK_NONE) return 0;
  const void* r = typeRec(t, blockType);
  if (!r) return answer(RES_NOT_BLOCK_TYPE, F_SFC_TYPE);
  *kind = bt::typeClass.get(r) == 1 ? 3 : 0;
  return 0;
}

// ---- Deletion and renaming -----------------------------------------------------

uint64_t srv_BlockTypeDeepDelete(uint16_t t, uint64_t blockType, int32_t option) {
  MORRIN_INJECT("srv_BlockTypeDeepDelete", F_TYPES_DEEP_DELETE);
  const void* r = typeRec(t, blockType);
  if (!r) return answer(RES_NOT_BLOCK_TYPE, F_TYPES_DEEP_DELETE);
  // Option 1 limits the deletion to operator types whose renameAllowed is 0; both conditions have
  // to hold.
  if (option == 1 && (bt::operatorFlag.get(r) != 1 || bt::renameAllowed.get(r) != 0))
    return answer(SRV_TYPE_NOT_DELETABLE, F_TYPES_DEEP_DELETE);
  if (hasBlocks(t, blockType)) return answer(SRV_TYPE_IN_USE, F_TYPES_DEEP_DELETE);
  char name[bt::name.width + 1];
  bt::name.get(r, name, sizeof name);
  std::uint64_t program = 0;
  if (std::uint32_t e = eid(tms_ObjectOwnerGet(t, blockType, &program))) return answer(e, F_TYPES_DEEP_DELETE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_TYPES_DEEP_DELETE);
  for (std::uint64_t p : childrenOf(n.t(), LK_TYPE_MEMBER, blockType)) {
    if (std::uint32_t e = deleteAttributes(n.t(), p)) return answer(e, F_TYPES_DEEP_DELETE);
    if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), p))) return answer(e, F_TYPES_DEEP_DELETE);
  }
  for (std::uint64_t resource : childrenOf(n.t(), LK_RESOURCE_OWNER, blockType)) {
    if (std::uint32_t e = y5NumberKeyRemove(n.t(), resource)) return answer(e, F_TYPES_DEEP_DELETE);
    if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), resource))) return answer(e, F_TYPES_DEEP_DELETE);
  }
  if (parentOf(n.t(), LK_TYPE_MEMBER, blockType))
    if (std::uint32_t e = eid(tms_PcLinkDelete(n.t(), LK_TYPE_MEMBER, blockType, nullptr)))
      return answer(e, F_TYPES_DEEP_DELETE);
  if (std::uint32_t e = eid(tms_KeyDelete(n.t(), program, KK_BLOCK_TYPE, name, blockType)))
    return answer(e, F_TYPES_DEEP_DELETE);
  if (std::uint32_t e = deleteAttributes(n.t(), blockType)) return answer(e, F_TYPES_DEEP_DELETE);
  if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), blockType))) return answer(e, F_TYPES_DEEP_DELETE);
  return answer(n.commit(), F_TYPES_DEEP_DELETE);
}

// Runs through the charts of the CPU and gives operator blocks in Jix bodies their names. *changed
// becomes 1 when at least one block was renamed and is no count.
uint64_t srv_Renaming(uint16_t t, uint64_t cpu, int32_t* changed, int32_t options) {
  MORRIN_INJECT("srv_Renaming", F_TYPES_RENAMING);
  if (!changed) return answer(TMS_BAD_ARGUMENT, F_TYPES_RENAMING);
  *changed = 0;
  if (kindOf(cpu) != OK_CPU) return answer(RES_NOT_CPU, F_TYPES_RENAMING);
  if (options & ~(SRV_RENAMING_REAL_ONLY | SRV_RENAMING_TYPES_RUN)) return answer(RES_INVALID_VALUE, F_TYPES_RENAMING);
  // Either option has the same effect: charts marked virtual are passed over.
  bool realOnly = options != 0;
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_TYPES_RENAMING);
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  std::uint64_t chart = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = eid(tms_KeyNext(n.t(), mode, cpu, KK_CHART, "", cursor, nullptr, &chart));
    if (e == TMS_KEY_END || e == SRV_NOT_FOUND) break;
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return answer(e, F_TYPES_RENAMING);
    const void* c = nullptr;
    bool isVirtual = readRec(n.t(), chart, OK_CHART, rec::chart::kSize, &c) == 0 && rec::chart::virtualFlag.get(c);
    std::uint64_t body = bodyOf(n.t(), chart);
    if (kindOf(body) == OK_JIX_BODY && !(realOnly && isVirtual))
      if (std::uint32_t re = renameBody(n.t(), body, changed)) return answer(re, F_TYPES_RENAMING);
    if (e == TMS_KEY_LAST) break;
  }
  return answer(n.commit(), F_TYPES_RENAMING);
}

// A result of 1 means that no connection uses the variable, 0 that it is connected.
uint64_t srv_GlobalVarRenamingCheck(uint16_t t, uint64_t variable, int32_t* result) {
  MORRIN_INJECT("srv_GlobalVarRenamingCheck", F_VAR_RENAMING);
  if (!result) return answer(TMS_BAD_ARGUMENT, F_VAR_RENAMING);
  if (kindOf(variable) != OK_GLOBAL_VAR) return answer(RES_WRONG_KIND, F_VAR_RENAMING);
  // Connected when any connection reads it (LK_CONNECTION) or writes it
  // (LK_GLOBAL_VAR_CONNECTION).
  std::uint32_t e = eid(tms_PcLinkChildCheck(t, LK_CONNECTION, variable));
  // The second link kind is asked only when the first has no entry; one hit is enough, and an
  // error from either ends the call.
  if (e == TMS_LINK_NONE) e = eid(tms_PcLinkChildCheck(t, LK_GLOBAL_VAR_CONNECTION, variable));
  if (e != 0 && e != TMS_LINK_NONE) return answer(e, F_VAR_RENAMING);
  *result = e == 0 ? 0 : 1;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
