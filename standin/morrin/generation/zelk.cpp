// The central editing (ZELK) services of a Y5 program: the program's ZELK
// mode, the information on one instance DB, the FCs that use the instance DBs
// of block instances, and named Boolean attributes.
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/core/id_vectors.h"
#include "morrin/core/memory.h"
#include "morrin/generation/zelk.h"
#include "morrin/generation/y5.h"
#include "morrin/runtime/mapping.h"
#include "morrin/core/projects.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/block.h"
#include "records/db_named_object.h"
#include "records/para.h"
#include "records/resource.h"
#include "records/y5_db.h"

namespace talvex::morrin {
namespace {

// Serves a one-byte mode kept in the program record, facts about an instance DB, the FCs that run
// given blocks, and attributes read as 0 or 1. The exported functions at the end check their
// arguments and pass errors through fail together with their own function id, while the helpers
// before them return bare error ids. Reading and writing the mode both start in zelkProgramOf,
// which turns an object into its program. The FC search takes the caller's block list over first,
// gathers results from block to block in one shared vector, and hands them out at the very end.
enum : std::int32_t {
  F_ZELK_GET = 0xE5D70,
  F_ZELK_SET,
  F_ZELK_RESET,
  F_IDB_INFO,
  F_RELATED_FCS,
  F_ATTR_BOOL_GET,
};

// The program an object belongs to (the program itself included).
std::uint32_t zelkProgramOf(std::uint16_t t, std::uint64_t object, std::uint64_t* program) {
  *program = 0;
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(object, &kind)) return e;
  // An unknown id is answered here as not found, so the program lookup further down runs for
  // existing objects only.
  if (kind == OK_NONE) return RES_NOT_FOUND;
  if (kind == OK_PROGRAM) {
    *program = object;
    return 0;
  }
  return eid(srv_ResrcIdFromNeighbourIdGet(t, object, program));
}

// Shared by the set and reset calls. The object may be one inside the program, since the program
// is looked up first; writeRec then checks the kind and size of the program record before the byte
// is stored.
std::uint32_t modeWrite(std::uint16_t t, std::uint64_t object, std::uint8_t mode) {
  std::uint64_t program = 0;
  if (std::uint32_t e = zelkProgramOf(t, object, &program)) return e;
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, program, OK_PROGRAM, rec::resource::kSize, &w)) return e;
  rec::resource::zelkMode.set(w, mode);
  return 0;
}

// The parameter type of a parameter (0 when the record names none).
std::uint32_t paraTypeOf(std::uint16_t t, std::uint64_t para, std::uint64_t* type) {
  *type = 0;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, para, OK_PARA, rec::para::kSize, &r)) return e;
  *type = rec::para::paraTypeId.get(r);
  return 0;
}

// A named attribute's value read as a Boolean: *present false when the
// object has no such attribute.
std::uint32_t boolAttribute(std::uint16_t t, std::uint64_t object, const char* name, bool* present,
                            std::int32_t* value) {
  *present = false;
  *value = 0;
  char text[257] = {};
  const std::uint32_t e = eid(srv_AttrTextGet(t, object, name, text, sizeof text));
  // A missing attribute is a success with *present still false. That lets the caller tell it apart
  // from an attribute that exists and holds 0, and fall back on another object.
  if (e == SRV_ATTR_ABSENT) return 0;
  // From here on the text is read as a decimal number: "1" and "-5" both give 1, while "0" or a
  // text that does not start with a number gives 0.
  if (e) return e;
  *present = true;
  *value = std::strtol(text, nullptr, 10) != 0 ? 1 : 0;
  return 0;
}

// The FB number of a block's type (0 when the type is mapped onto no FB).
std::uint32_t fbNumberOf(std::uint16_t t, std::uint64_t block, std::uint16_t* number) {
  *number = 0;
  const void* b = nullptr;
  if (std::uint32_t e = readRec(t, block, OK_BLOCK, rec::block::kSize, &b)) return e;
  SrvMappingResults m{};
  if (std::uint32_t e = eid(srv_MappingResultsGet(t, rec::block::blockTypeId.get(b), &m, 0))) return e;
  // A type that is unmapped, or mapped onto a resource of another kind, leaves *number at 0 and
  // still counts as success.
  if (m.mapped && m.part.blockType.resourceKind == 1) *number = m.part.blockType.resourceNumber;
  return 0;
}

// The FCs that use the instance DB of one block, appended to fcs when not
// there yet.
std::uint32_t relatedFcsOf(std::uint16_t t, std::uint64_t block, std::vector<std::uint64_t>* fcs) {
  // Two walks start at the block. The first looks among its resources for a DB; the second goes
  // from its run-sequence elements to their holders and takes the FCs those holders own.
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(block, &kind)) return e;
  if (kind != OK_BLOCK) return RES_WRONG_KIND;
  std::vector<std::uint64_t> resources;
  if (std::uint32_t e = childrenGet(t, LK_RESOURCE_OWNER, block, &resources)) return e;
  bool hasDb = false;
  for (std::uint64_t r : resources) hasDb = hasDb || kindOf(r) == OK_Y5_DB;
  // A block without an instance DB has no FC to report, which is an empty result and not an error.
  if (!hasDb) return 0;
  std::vector<std::uint64_t> elements;
  if (std::uint32_t e = childrenGet(t, LK_PROC_SEQ_ELEM, block, &elements)) return e;
  for (std::uint64_t element : elements) {
    std::uint64_t holder = 0;
    if (std::uint32_t e = parentGet(t, LK_RUN_SEQ, element, &holder)) return e;
    // An element that hangs in no run sequence has no holder and is skipped.
    if (!holder) continue;
    std::vector<std::uint64_t> mapped;
    if (std::uint32_t e = childrenGet(t, LK_RESOURCE_OWNER, holder, &mapped)) return e;
    for (std::uint64_t fc : mapped) {
      if (kindOf(fc) != OK_Y5_FC) continue;
      // The search covers what earlier blocks added too, so an FC whose holder runs two of the
      // blocks appears once, at the place where it was first found.
      bool known = false;
      for (std::uint64_t f : *fcs) known = known || f == fc;
      if (!known) fcs->push_back(fc);
    }
  }
  return 0;
}

// Takes over the caller's copy of an id list: its ids, then its buffer freed
// and the vector left empty at its inline room.
std::uint32_t takeOver(SrvIdVector1* v, std::vector<std::uint64_t>* ids) {
  // The first error is kept in e while the clean-up below still runs, so a malformed vector is
  // released and reset like a good one.
  std::uint32_t e = 0;
  // Count and capacity must agree before the copy, because assign would otherwise read outside the
  // buffer. A null data pointer is accepted as an empty list.
  if (v->data != nullptr && (v->count < 0 || v->capacity < v->count)) e = TMS_BAD_ARGUMENT;
  if (!e && v->data != nullptr) ids->assign(v->data, v->data + v->count);
  // The inline room is part of the caller's own structure and must not go to the deallocator; a
  // buffer elsewhere was allocated and is freed here.
  if (v->data != nullptr && v->data != v->inlineRoom)
    if (std::uint32_t f = eid(srv_MemoryDeallocate(v->data)); f && !e) e = f;
  // The reset also happens after an error, so the caller's vector no longer points at the freed
  // buffer.
  v->data = v->inlineRoom;
  v->capacity = 1;
  v->count = 0;
  v->inlineRoom[0] = 0;
  return e;
}

}  // namespace

extern "C" {

// Objects of the same program give the same answer, as the mode is read from the program record.
// *mode is cleared before the lookup and stays 0 when that fails.
uint64_t srv_Y5ZELKModeGet(uint16_t t, uint64_t object, int32_t* mode) {
  MORRIN_INJECT("srv_Y5ZELKModeGet", F_ZELK_GET);
  if (!mode) return fail(TMS_BAD_ARGUMENT, F_ZELK_GET);
  *mode = 0;
  std::uint64_t program = 0;
  if (std::uint32_t e = zelkProgramOf(t, object, &program)) return fail(e, F_ZELK_GET);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, program, OK_PROGRAM, rec::resource::kSize, &r)) return fail(e, F_ZELK_GET);
  *mode = rec::resource::zelkMode.get(r);
  return 0;
}

uint64_t srv_Y5ZELKModeSet(uint16_t t, uint64_t object, int32_t mode) {
  MORRIN_INJECT("srv_Y5ZELKModeSet", F_ZELK_SET);
  // The record keeps one byte, so the range is checked before the cast: 256 is refused here, where
  // the cast would turn it into 0.
  if (mode < 0 || mode > 0xFF) return fail(RES_INVALID_VALUE, F_ZELK_SET);
  return fail(modeWrite(t, object, static_cast<std::uint8_t>(mode)), F_ZELK_SET);
}

// Resetting means storing mode 0 in the program record; there is no separate "unset" state.
uint64_t srv_Y5ZELKModeReset(uint16_t t, uint64_t object) {
  MORRIN_INJECT("srv_Y5ZELKModeReset", F_ZELK_RESET);
  return fail(modeWrite(t, object, 0), F_ZELK_RESET);
}

// The outputs are cleared first, the answers are gathered in locals, and the outputs are filled
// together at the end. A call that fails halfway therefore leaves zeros and no mixture of old and
// new values.
uint64_t srv_Y5IDBInfoGet(uint16_t t, uint64_t db, int32_t* dbKind, uint16_t* dbNumber, uint64_t* instance,
                          int32_t* listed, uint16_t* fbNumber) {
  MORRIN_INJECT("srv_Y5IDBInfoGet", F_IDB_INFO);
  if (!dbKind || !dbNumber || !instance || !listed || !fbNumber) return fail(TMS_BAD_ARGUMENT, F_IDB_INFO);
  *dbKind = 0;
  *dbNumber = 0;
  *instance = 0;
  *listed = 0;
  *fbNumber = 0;
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(db, &kind)) return fail(e, F_IDB_INFO);
  if (kind != OK_Y5_DB) return fail(kind == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_IDB_INFO);
  const void* d = nullptr;
  if (std::uint32_t e = readRec(t, db, OK_Y5_DB, rec::y5_db::kSize, &d)) return fail(e, F_IDB_INFO);
  const std::int32_t k = rec::y5_db::dbKind.get(d);
  const std::uint16_t number = rec::y5_db::number.get(d);
  const std::uint64_t named = rec::y5_db::objectId.get(d);
  std::int32_t list = 0;
  if (named) {
    // A record too short to hold the field (the block a DB was made for)
    // lists nothing.
    const void* o = nullptr;
    // Kind 0 and size 0 make readRec accept an object of whatever kind and length. That is why the
    // size is asked for separately before the field is read.
    if (std::uint32_t e = readRec(t, named, 0, 0, &o)) return fail(e, F_IDB_INFO);
    std::uint32_t size = 0;
    if (std::uint32_t e = eid(tms_ObjectSizeGet(named, &size))) return fail(e, F_IDB_INFO);
    // The field is read only when the record reaches its last byte; a shorter record leaves list
    // at 0.
    if (size >= rec::db_named_object::listInstanceDb.end()) list = rec::db_named_object::listInstanceDb.get(o);
  }
  std::uint64_t config = 0;
  std::uint32_t e = eid(srv_ConfigObjectIdGet(t, db, &config));
  // Having no configuring object is a normal state for a DB: the call succeeds with *instance and
  // *fbNumber at 0.
  if (e == SRV_NOT_FOUND) config = 0;
  else if (e) return fail(e, F_IDB_INFO);
  // kindOf answers OK_NONE for id 0, so the case without a configuring object needs no test of its
  // own.
  std::uint64_t block = kindOf(config) == OK_BLOCK ? config : 0;
  std::uint16_t fb = 0;
  if (block)
    if (std::uint32_t f = fbNumberOf(t, block, &fb)) return fail(f, F_IDB_INFO);
  *dbKind = k;
  *dbNumber = number;
  *instance = block;
  *listed = list;
  *fbNumber = fb;
  return 0;
}

uint64_t srv_Y5ZELKFCsRelatedToIDBsOfFBGet(uint16_t t, void* instances, void* related) {
  // The list handed over is freed on every way out, a refused call included.
  std::vector<std::uint64_t> blocks;
  // This has to come before MORRIN_INJECT, which can return from the function, and before the
  // argument checks. Otherwise the list would stay allocated on those ways out.
  const std::uint32_t taken = instances ? takeOver(static_cast<SrvIdVector1*>(instances), &blocks) : 0;
  MORRIN_INJECT("srv_Y5ZELKFCsRelatedToIDBsOfFBGet", F_RELATED_FCS);
  if (!instances || !related) return fail(TMS_BAD_ARGUMENT, F_RELATED_FCS);
  if (taken) return fail(taken, F_RELATED_FCS);
  auto* out = static_cast<SrvIdVector1*>(related);
  if (out->data != nullptr && (out->count < 0 || out->capacity < out->count))
    return fail(TMS_BAD_ARGUMENT, F_RELATED_FCS);
  // One vector serves all blocks, which is what makes the duplicate test work across them. The
  // caller's output vector is not appended to until the last block has succeeded.
  std::vector<std::uint64_t> fcs;
  for (std::uint64_t block : blocks)
    if (std::uint32_t e = relatedFcsOf(t, block, &fcs)) return fail(e, F_RELATED_FCS);
  return fail(appendIds(out, fcs), F_RELATED_FCS);
}

uint64_t srv_AttrBoolGet(uint16_t t, uint64_t object, const char* name, int32_t* value) {
  MORRIN_INJECT("srv_AttrBoolGet", F_ATTR_BOOL_GET);
  if (!name || !value) return fail(TMS_BAD_ARGUMENT, F_ATTR_BOOL_GET);
  *value = 0;
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(object, &kind)) return fail(e, F_ATTR_BOOL_GET);
  if (kind == OK_NONE) return fail(RES_NOT_FOUND, F_ATTR_BOOL_GET);
  bool present = false;
  std::int32_t v = 0;
  if (std::uint32_t e = boolAttribute(t, object, name, &present, &v)) return fail(e, F_ATTR_BOOL_GET);
  // A parameter without the attribute takes the value from its parameter type. An attribute on the
  // parameter itself wins even when it holds 0, because the test is on presence and not on value.
  // With neither present, the answer is 0 and success.
  if (!present && kind == OK_PARA) {
    std::uint64_t type = 0;
    if (std::uint32_t e = paraTypeOf(t, object, &type)) return fail(e, F_ATTR_BOOL_GET);
    if (type)
      if (std::uint32_t e = boolAttribute(t, type, name, &present, &v)) return fail(e, F_ATTR_BOOL_GET);
  }
  *value = v;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
