// Forcing on the server's side: the active pool DB filter, the load-state
// reader, the function-block variable filter and the SCD switch.
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/generation/forcing.h"
#include "morrin/generation/y5.h"
#include "morrin/core/para_roots.h"

#include <cstring>
#include <string>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/block.h"
#include "records/block_type.h"
#include "records/para.h"
#include "records/para_type.h"
#include "records/y5_db.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t { F_LOAD_STATE = 0xE2181, F_SCD_GET, F_SCD_SET };

constexpr const char* kScd = "scdEnabled";

std::uint32_t numberAttr(std::uint16_t t, std::uint64_t object, const char* name, std::int32_t* value) {
  *value = 0;
  std::uint32_t e = eid(srv_AttrGet(t, object, name, value));
  return e == SRV_ATTR_ABSENT ? 0 : e;
}

// The parameter type record of a parameter; null when it cannot be read.
const void* paraTypeRecordOf(std::uint16_t t, std::uint64_t para) {
  const void* p = nullptr;
  const void* type = nullptr;
  if (readRec(t, para, OK_PARA, rec::para::kSize, &p)) return nullptr;
  if (readRec(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, rec::para_type::kSize, &type)) return nullptr;
  return type;
}

// Whether a parameter is fed by a connection or feeds one; a failed look-up
// is noted (the filter then fails with it), never read as "not connected".
bool paraConnected(std::uint16_t t, std::uint64_t para) {
  std::uint64_t feeding = 0;
  std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, para, &feeding));
  if (e == 0 && feeding) return true;
  if (e && !isNone(e)) {
    noteFailure(e);
    return false;
  }
  e = eid(tms_PcLinkChildCheck(t, LK_CONNECTION, para));
  if (e && !isNone(e)) noteFailure(e);
  return e == 0;
}

}  // namespace

extern "C" {

int32_t srv_SelectY5ActivePoolDb(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    const void* r = nullptr;
    if (kindOf(id) != OK_Y5_DB || readRec(t, id, OK_Y5_DB, rec::y5_db::kSize, &r)) return false;
    std::uint8_t usage = rec::y5_db::origin.get(r);
    return rec::y5_db::dbKind.get(r) == 2 && usage != 0 && usage != 3;
  });
}

uint64_t srv_Y5LoadStateGet(uint16_t t, uint64_t object, int32_t* state) {
  MORRIN_INJECT("srv_Y5LoadStateGet", F_LOAD_STATE);
  return srv_StatesGet(t, object, state);
}

int32_t srv_SelectFunctionBlockVars(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    if (kindOf(id) != OK_PARA) return false;
    std::uint64_t root = 0, owner = 0;
    if (std::uint32_t e = eid(srv_RootParaIdOfStructElemGet(t, id, &root, &owner))) {
      noteFailure(e);  // a parameter always has a root: the look-up failed
      return false;
    }
    if (kindOf(owner) != OK_BLOCK) return false;
    const void* b = nullptr;
    const void* type = nullptr;
    if (readRec(t, owner, OK_BLOCK, rec::block::kSize, &b)) return false;
    if (readRec(t, rec::block::blockTypeId.get(b), OK_BLOCK_TYPE, rec::block_type::kSize, &type)) return false;
    return rec::block_type::typeKind.get(type) == 1;
  });
}

int32_t srv_SelectForceEnableFlagsOnFbConnectedInOutStruct(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    // An element whose type qualifies for forcing, of an in/out structure
    // that is connected.
    if (kindOf(id) != OK_PARA) return false;
    std::uint64_t parent = parentOf(t, LK_CONTENT, id);
    if (kindOf(parent) != OK_PARA) return false;
    const void* type = paraTypeRecordOf(t, id);
    if (!type || rec::para_type::forceFlag.get(type) != 1) return false;
    std::uint64_t root = 0, owner = 0;
    if (std::uint32_t e = eid(srv_RootParaIdOfStructElemGet(t, id, &root, &owner))) {
      noteFailure(e);
      return false;
    }
    const void* rootType = paraTypeRecordOf(t, root);
    return rootType && rec::para_type::direction.get(rootType) == 3 && paraConnected(t, root);
  });
}

int32_t srv_SelectConnectedCastInAndInoutStructVar(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    // A connected structure variable (data type STRUCT) that is an input or
    // an in/out.
    if (kindOf(id) != OK_PARA) return false;
    const void* type = paraTypeRecordOf(t, id);
    if (!type || rec::para_type::dataType.get(type) != 43) return false;
    std::uint8_t direction = rec::para_type::direction.get(type);
    return (direction == 1 || direction == 3) && paraConnected(t, id);
  });
}

uint64_t srv_ScdEnabledGet(uint16_t t, uint64_t object, int32_t* enabled) {
  MORRIN_INJECT("srv_ScdEnabledGet", F_SCD_GET);
  if (!enabled) return fail(TMS_BAD_ARGUMENT, F_SCD_GET);
  *enabled = 0;
  std::uint16_t k = 0;
  if (std::uint32_t e = kindGet(object, &k)) return fail(e, F_SCD_GET);
  if (k == OK_NONE) return fail(RES_NOT_FOUND, F_SCD_GET);
  return fail(numberAttr(t, object, kScd, enabled), F_SCD_GET);
}

uint64_t srv_ScdEnabledSet(uint16_t t, uint64_t object, int32_t enabled) {
  MORRIN_INJECT("srv_ScdEnabledSet", F_SCD_SET);
  if (enabled != 0 && enabled != 1) return fail(RES_INVALID_VALUE, F_SCD_SET);
  std::uint16_t k = 0;
  if (std::uint32_t e = kindGet(object, &k)) return fail(e, F_SCD_SET);
  if (k == OK_NONE) return fail(RES_NOT_FOUND, F_SCD_SET);
  return srv_AttrSet(t, object, kScd, enabled ? "1" : "0");
}

}  // extern "C"

}  // namespace talvex::morrin
