// The block a Jix chart becomes: the chart's type object, the
// destination-block properties objects of both families below it, the
// reference information of a block type in a program and the product family
// check of a controller.
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/generation/sysblocks.h"
#include "morrin/charts/charts.h"
#include "morrin/charts/dest_props.h"
#include "morrin/core/projects.h"

#include <cstring>
#include <string>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/block_type.h"
#include "records/cpu.h"
#include "records/jix_body.h"
#include "records/q2_dest_block_props.h"
#include "records/y5_dest_block_props.h"
#include "morrin/generation/y5_model.h"

namespace talvex::morrin {
namespace {

// Only the first id is set and the rest count up from it, so F_OSTRA is 0xEB204. An id inserted in
// the middle shifts those after it.
enum : std::int32_t {
  F_JIX_TYPE = 0xEB200,
  F_Y5_PROPS,
  F_Q2_PROPS,
  F_REF_INFO,
  F_OSTRA,
};

// Shared by both exported properties calls, which differ only in object kind, record size and
// function id. Both families store their object in the same field of the block type, so that field
// names the object created last.
std::uint64_t propsCreate(std::uint16_t t, std::uint64_t blockType, std::uint16_t kind, std::size_t size,
                          std::uint64_t* properties, std::int32_t fid) {
  if (!properties) return fail(TMS_BAD_ARGUMENT, fid);
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(blockType, &k)) return fail(e, fid);
  if (k != OK_BLOCK_TYPE) return fail(RES_NOT_BLOCK_TYPE, fid);
  // Creating the object and entering its id in the block type belong to one nested transaction. An
  // error return between them leaves without reaching commit().
  Nested n(t);
  if (n.begun()) return fail(n.begun(), fid);
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), kind, static_cast<std::uint32_t>(size), blockType, &id)))
    return fail(e, fid);
  void* w = nullptr;
  // Asks for the record only as far as the end of destBlockPropsId, the one field set here. A
  // write to a later field would need a larger size.
  if (std::uint32_t e = writeRec(n.t(), blockType, OK_BLOCK_TYPE, rec::block_type::destBlockPropsId.end(), &w))
    return fail(e, fid);
  rec::block_type::destBlockPropsId.set(w, id);
  // The caller's variable is set only after the commit has succeeded, so on failure it keeps its
  // old value.
  if (std::uint32_t e = n.commit()) return fail(e, fid);
  *properties = id;
  return 0;
}

// The program an object belongs to: itself, a CPU's replication, or the
// program of the object's CPU.
std::uint32_t programGet(std::uint16_t t, std::uint64_t object, std::uint64_t* program) {
  *program = 0;
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(object, &kind)) return e;
  if (kind == OK_PROGRAM) {
    *program = object;
    return 0;
  }
  std::uint64_t cpu = object;
  if (kind != OK_CPU)
    if (std::uint32_t e = cpuGet(t, object, &cpu)) return e;
  // cpuGet can succeed and still give 0. That counts as a wrong kind of object here, before the id
  // is used for the replication look-up.
  if (!cpu) return RES_WRONG_KIND;
  if (std::uint32_t e = eid(srv_ReplicationIdGet(t, cpu, program))) return e;
  // The replication's kind is read again, because only a program may be handed back.
  if (std::uint32_t e = kindGet(*program, &kind)) return e;
  return kind == OK_PROGRAM ? 0 : RES_WRONG_KIND;
}

// Codes 1 to 4 select the resource kind to search. Other codes give OK_NONE, which
// srv_BlockTypeRefInfoGet answers with info 0 and success, not with an error.
std::uint16_t resourceKindOfCode(std::int32_t code) {
  switch (code) {
    case 1: return OK_Y5_FB;
    case 2: return OK_Y5_FC;
    case 3: return OK_Y5_SFB;
    case 4: return OK_Y5_SFC;
    default: return OK_NONE;
  }
}

}  // namespace

extern "C" {

// Gets or creates: a body that already has an interface id gets that id back and nothing is
// written. Otherwise a block type named after the chart's hierarchy name is created and entered in
// the body.
uint64_t srv_JixTypeCreate(uint16_t t, uint64_t body, uint64_t* type) {
  MORRIN_INJECT("srv_JixTypeCreate", F_JIX_TYPE);
  if (!type) return fail(TMS_BAD_ARGUMENT, F_JIX_TYPE);
  const void* b = nullptr;
  // Checked before the record is read, so an object of another kind is reported as RES_NOT_CHART.
  if (kindOf(body) != OK_JIX_BODY) return fail(RES_NOT_CHART, F_JIX_TYPE);
  if (std::uint32_t e = readRec(t, body, OK_JIX_BODY, rec::jix_body::kSize, &b)) return fail(e, F_JIX_TYPE);
  if (std::uint64_t have = rec::jix_body::interfaceId.get(b)) {
    *type = have;
    return 0;
  }
  std::string name;
  std::uint64_t chart = 0;
  if (std::uint32_t e = chartGet(t, body, &chart)) return fail(e, F_JIX_TYPE);
  if (std::uint32_t e = hierarchyNameGet(t, chart, &name)) return fail(e, F_JIX_TYPE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_JIX_TYPE);
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_BLOCK_TYPE, rec::block_type::kSize, body, &id)))
    return fail(e, F_JIX_TYPE);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, OK_BLOCK_TYPE, rec::block_type::kSize, &w)) return fail(e, F_JIX_TYPE);
  rec::block_type::name.set(w, name.c_str());
  rec::block_type::typeKind.set(w, 1);
  // w pointed at the new block type until now and is reused for the body, so the type's fields
  // must be set before this line.
  if (std::uint32_t e = writeRec(n.t(), body, OK_JIX_BODY, rec::jix_body::kSize, &w)) return fail(e, F_JIX_TYPE);
  // This is the id the early return above looks for. Without it, a second call for the same body
  // would create another type.
  rec::jix_body::interfaceId.set(w, id);
  if (std::uint32_t e = n.commit()) return fail(e, F_JIX_TYPE);
  *type = id;
  return 0;
}

uint64_t srv_Y5DestBlockPropertiesCreate(uint16_t t, uint64_t blockType, uint64_t* properties) {
  MORRIN_INJECT("srv_Y5DestBlockPropertiesCreate", F_Y5_PROPS);
  return propsCreate(t, blockType, OK_Y5_DEST_BLOCK_PROPS, rec::y5_dest_block_props::kSize, properties, F_Y5_PROPS);
}

uint64_t srv_Q2DestBlockPropertiesCreate(uint16_t t, uint64_t blockType, uint64_t* properties) {
  MORRIN_INJECT("srv_Q2DestBlockPropertiesCreate", F_Q2_PROPS);
  return propsCreate(t, blockType, OK_Q2_DEST_BLOCK_PROPS, rec::q2_dest_block_props::kSize, properties, F_Q2_PROPS);
}

// Answers 1 when the object's program holds a resource of the coded kind with this number that is
// owned by a block type, else 0.
uint64_t srv_BlockTypeRefInfoGet(uint16_t t, uint64_t object, int32_t code, uint16_t number, int32_t* info) {
  MORRIN_INJECT("srv_BlockTypeRefInfoGet", F_REF_INFO);
  if (!info) return fail(TMS_BAD_ARGUMENT, F_REF_INFO);
  std::uint64_t program = 0;
  // The program is resolved before the code is looked at, so an unsuitable object fails even with
  // an unknown code.
  if (std::uint32_t e = programGet(t, object, &program)) return fail(e, F_REF_INFO);
  *info = 0;
  const std::uint16_t kind = resourceKindOfCode(code);
  if (kind == OK_NONE) return 0;
  // Carries the position from one tms_ObjectsGet call to the next, so it must outlive a single
  // pass of the loop.
  std::uint8_t cursor[8] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t id = 0;
    std::uint32_t e = eid(tms_ObjectsGet(t, mode, program, kind, cursor, &id));
    // The end of the list is the normal "not found" result: info stays 0 and the call succeeds.
    if (e == RES_NO_ITEM) return 0;
    if (e) return fail(e, F_REF_INFO);
    std::uint16_t n = 0;
    if (std::uint32_t g = y5NumberGet(t, id, &n)) return fail(g, F_REF_INFO);
    std::uint64_t owner = 0;
    if (std::uint32_t g = eid(tms_ObjectOwnerGet(t, id, &owner))) return fail(g, F_REF_INFO);
    // Both conditions must hold. With code 2 and number 5, an OK_Y5_FC resource numbered 5 but
    // owned by another kind of object is passed over and the search goes on.
    if (n == number && kindOf(owner) == OK_BLOCK_TYPE) {
      *info = 1;
      return 0;
    }
  }
}

uint64_t srv_CheckForOstra(uint16_t t, uint64_t object, int32_t* answer, int32_t* second) {
  MORRIN_INJECT("srv_CheckForOstra", F_OSTRA);
  if (!answer) return fail(TMS_BAD_ARGUMENT, F_OSTRA);
  *answer = 0;
  // second is optional. Both results are cleared first, so the failures below leave them at 0.
  if (second) *second = 0;
  const std::uint16_t kind = kindOf(object);
  if (kind != OK_CPU && kind != OK_PROGRAM) return fail(RES_WRONG_KIND, F_OSTRA);
  std::int32_t family = -1;
  if (std::uint32_t e = eid(srv_CPUFamilyGet(t, object, &family))) return fail(e, F_OSTRA);
  const bool y5 = family == CF_Y5 || family == CF_Y5_B;
  std::uint64_t cpu = object;
  // The family is asked of the object itself, but the attribute is read from the CPU, so a program
  // is first replaced by its related CPU.
  if (kind == OK_PROGRAM)
    if (std::uint32_t e = eid(srv_RelatedCpuIdGet(t, object, &cpu))) return fail(e, F_OSTRA);
  // The CPU's own product-line mark decides where it has one.
  std::int32_t line = 0;
  std::uint32_t e = eid(srv_AttrGet(t, cpu, SRV_CPU_LINE_ATTR, &line));
  // A missing attribute is no failure: the answer then falls back on the family.
  if (e && e != SRV_ATTR_ABSENT) return fail(e, F_OSTRA);
  *answer = e == SRV_ATTR_ABSENT ? (y5 ? 1 : 0) : (line != 0 ? 1 : 0);
  // second reports the family alone and can differ from answer. A CF_Y5 CPU whose attribute is 0
  // gives answer 0 and second 1; without the attribute both are 1.
  if (second) *second = y5 ? 1 : 0;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
