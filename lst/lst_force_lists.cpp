// The forcing and instance-data lists of a Y5 CPU, one item per call: the
// parameters forced through the active pool DB with their owners and paths,
// and the instance DBs with the block or SFC chart each belongs to.
#include <talvex/lst.h>

#include <cstdio>
#include <cstring>

#include <morrin.h>
#include <morrin/core/filters.h>
#include <morrin/generation/forcing.h>
#include <morrin/charts/placement.h>
#include <morrin/core/versions.h>
#include <morrin/generation/y5_lists.h>
#include <quassel.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/family.h>
#include <records/jix_body.h>
#include <records/para.h>
#include <records/para_type.h>
#include <records/sfc_body.h>
#include <records/y5_db.h>

#include "lst_common.h"

namespace talvex::lst::force_lists {
namespace {

// Serves two pull-style lists: each call delivers one item, and a walk kept per thread remembers
// between calls where MODE_FIRST began. For the forced parameters, lst_ForceParasGet lets
// forceStart pick the pool DB and forceNextPara find the next configured element, and then fills
// the record in three steps, of which forceOwnerFill hands its container to forcePathsFill. For
// the instance DBs, lst_PO_BlocksAndDBsGet goes from a DB to its owner and from the owner to a
// type, which poTypeFill describes. MODE_NEXT needs an earlier MODE_FIRST on the same thread that
// got as far as resolving the CPU's program.
constexpr std::int32_t kForceParasGet = 0x602EE;
constexpr std::int32_t kPoBlocksAndDbsGet = 0x603E9;

// An i32 attribute of an object; one never set reads 0.
std::uint64_t attrOf(std::uint16_t t, std::uint64_t object, const char* name, std::int32_t* value) {
  *value = 0;
  std::uint64_t r = srv_AttrGet(t, object, name, value);
  // Absence becomes success with value 0, so callers that test failed() see only real failures.
  if (errorId(r) == SRV_ATTR_ABSENT) {
    *value = 0;
    return 0;
  }
  return r;
}

// A record of an expected kind, or the call's ended word.
std::uint64_t readAt(Call& c, std::uint64_t id, std::uint16_t kind, std::size_t size, std::uint16_t at,
                     const void** record) {
  // Returns 0 when the record was read; callers return any other value as it stands, since the
  // call has then already been ended at the given location.
  if (std::uint64_t r = recordRead(c.t(), id, kind, size, record); failed(r)) return c.callee(r, at);
  return 0;
}

// ---- Forced parameters ----------------------------------------------------------

// The walk over the active pool DB's elements: the program, one key cursor
// (first the pool DB key, then the element key), the elements delivered and
// the DB's element count and number.
struct ForceWalk {
  // started is set once the CPU's program is known, active only once a pool DB with elements is
  // found. A walk that is started but not active answers MODE_NEXT with RES_NO_ITEM, while one
  // that never started refuses it with RES_INVALID_VALUE.
  bool started = false;
  bool active = false;
  std::uint64_t program = 0;
  // delivered counts parameters handed out and not elements visited, as free elements are skipped
  // without counting. The walk is over when it reaches count.
  std::uint16_t delivered = 0, count = 0, dbNumber = 0;
  // The DB number as key text. Each element key that comes back is compared with it to notice when
  // the walk has left this DB.
  char key[SRV_Y5_NUMBER_KEY_SIZE] = {};
  // Shared by both key walks: forceStart uses it to find the pool DB, then the first element
  // look-up restarts it with MODE_FIRST on another key kind. The pool DB search can't be resumed
  // after that.
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
};
// One walk per thread: a new MODE_FIRST replaces the one in progress, and a MODE_NEXT from another
// thread finds that thread's own state.
alignas(8) thread_local ForceWalk g_force;

// MODE_FIRST: the CPU's program and its first active pool DB; no such DB (or
// one without elements) leaves the walk with nothing to deliver.
std::uint64_t forceStart(Call& c, std::uint64_t cpu) {
  ForceWalk& w = g_force;
  // Cleared before the first check, so a MODE_FIRST that fails on the CPU leaves no older walk
  // behind for MODE_NEXT to continue.
  w = ForceWalk{};
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 11);
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &w.program); failed(r)) return c.callee(r, 12);
  w.started = true;
  char keyOut[TMS_KEY_MAX + 1];
  std::uint64_t db = 0;
  std::uint64_t r = tms_KeyNextWithFilter(c.t(), MODE_FIRST, w.program, KK_Y5_POOL_DB, "", srv_SelectY5ActivePoolDb,
                                          w.cursor, keyOut, &db);
  std::uint32_t e = errorId(r);
  // No active pool DB is not an error. count and delivered both stay 0, so the caller's comparison
  // of the two ends the call with RES_NO_ITEM at 30.
  if (e == kKeyNotThere || e == kKeyEnd) return 0;
  if (e != 0 && e != TMS_KEY_LAST) return c.callee(r, 25);
  const void* d = nullptr;
  // The record is asked for only up to the end of usedCount, so another field read from d must lie
  // within that length.
  if (std::uint64_t x = readAt(c, db, OK_Y5_DB, rec::y5_db::usedCount.end(), 20, &d)) return x;
  const std::uint16_t count = rec::y5_db::usedCount.get(d);
  if (count == 0) return 0;
  w.count = count;
  w.dbNumber = rec::y5_db::number.get(d);
  srv_Y5NumberKeyText(w.dbNumber, w.key);
  w.active = true;
  return 0;
}

// The next element of the pool DB that names a parameter; *para 0 when the
// walk has ended (the call's word then tells how).
std::uint64_t forceNextPara(Call& c, std::int32_t mode, std::uint64_t* para) {
  ForceWalk& w = g_force;
  *para = 0;
  // Only the first look-up uses the caller's mode; later rounds must go on with MODE_NEXT or they
  // would find the same element again. With two free elements before a parameter, a MODE_FIRST
  // call asks the store three times (first, next, next) and delivers one parameter.
  for (std::int32_t step = mode;; step = MODE_NEXT) {
    char keyOut[TMS_KEY_MAX + 1] = {};
    std::uint64_t element = 0;
    std::uint64_t r = tms_KeyNextWithFilterMod(c.t(), step, w.program, KK_Y5_DB_ELEMENT, w.key, srv_NoFilter,
                                               w.cursor, keyOut, &element);
    std::uint32_t e = errorId(r);
    // The store's walk goes on into the next DB's elements: that is the end
    // of this DB's.
    if (e == kKeyEnd || ((e == 0 || e == TMS_KEY_LAST) && std::strcmp(keyOut, w.key) != 0)) {
      // Later MODE_NEXT calls then end at once with the same word and don't move the cursor into
      // the other DB. This matters when the DB runs out before delivered has reached count.
      w.active = false;
      return c.end(RES_NO_ITEM, 39);
    }
    // A failure here, unlike the missing pool DB in forceStart: the walk is active only for a DB
    // whose usedCount is not 0, so an element key is expected.
    if (e == kKeyNotThere) {
      w.active = false;
      return c.fail(RES_INVALID_VALUE, 37);
    }
    if (e != 0 && e != TMS_KEY_LAST) {
      w.active = false;
      return c.callee(r, 38);
    }
    std::uint64_t object = 0;
    std::uint64_t s = srv_ConfigObjectIdGet(c.t(), element, &object);
    if (errorId(s) == kKeyNotThere) {
      object = 0;  // a free element: no object configured
    } else if (failed(s)) {
      // The walk stays active and delivered is unchanged, so a further MODE_NEXT asks for the
      // element after this one.
      return c.callee(s, 35);
    }
    if (object == 0) continue;
    if (kindOf(object) != OK_PARA) return c.fail(RES_INVALID_VALUE, 40);
    *para = object;
    return 0;
  }
}

// The parameter's own fields.
std::uint64_t forceParaFill(Call& c, std::uint64_t para, OutLstForcePara* out) {
  const std::uint16_t t = c.t();
  char comment[SRV_COMMENT_SIZE] = {};
  if (std::uint64_t r = srv_ParaCommGet(t, para, comment); failed(r)) return c.callee(r, 40);
  copyText(out->paraComment, sizeof out->paraComment, comment, 80);
  char varPath[SRV_PATH_SIZE + 1] = {};
  std::uint64_t pathObject = 0;
  // pathObject is the parameter the path text belongs to. It can differ from para, and the flags
  // at the end are read from it.
  if (std::uint64_t r = srv_ParaVarPathGet(t, para, varPath, &pathObject); failed(r)) return c.callee(r, 41);
  copyText(out->varPath, sizeof out->varPath, varPath, sizeof varPath);
  const void* p = nullptr;
  if (std::uint64_t x = readAt(c, para, OK_PARA, rec::para::kSize, 51, &p)) return x;
  const void* type = nullptr;
  if (std::uint64_t x = readAt(c, rec::para::paraTypeId.get(p), OK_PARA_TYPE, rec::para_type::kSize, 52, &type))
    return x;
  // Must be set before the value is read, because the default look-up below takes the data type
  // from out.
  out->dataType = rec::para_type::dataType.get(type);
  if (std::uint64_t r = attrOf(t, para, "forceActive", &out->forceActive); failed(r)) return c.callee(r, 61);
  char value[257] = {};
  if (std::uint64_t r = srv_ValueGet(t, para, value, 1, 0); failed(r)) return c.callee(r, 63);
  // An empty value text means that none is stored on the parameter, so the default of its data
  // type is shown instead.
  if (value[0] == '\0') {
    if (std::uint64_t r = srv_DatatypeDefaultValueGet(t, para, static_cast<std::uint16_t>(out->dataType),
                                                      sizeof value, value);
        failed(r))
      return c.callee(r, 64);
  }
  copyText(out->value, sizeof out->value, value, sizeof value);
  const void* named = nullptr;
  if (std::uint64_t x = readAt(c, pathObject, OK_PARA, rec::para::kSize, 65, &named)) return x;
  // The mask keeps bits 0, 1, 2, 4 and 7, and the result is 1 only if bit 2 alone is set among
  // them. Flags 0x0C give 0x04 and so 1; flags 0x05 give 0x05 and so 0.
  out->flagged = (rec::para::flags.get(named) & 0x97) == 4 ? 1 : 0;
  return 0;
}

// The owner (block or SFC chart body, above any structure elements), its
// texts and the chart body it lies in (*container).
std::uint64_t forceOwnerFill(Call& c, std::uint64_t para, OutLstForcePara* out, std::uint64_t* container) {
  const std::uint16_t t = c.t();
  std::uint64_t owner = para;
  do {
    // Climbs at least once and goes on while the parent is itself a parameter, as for an element
    // inside a structure. The child is passed by value, so owner can also receive the parent.
    // Running out of parents is a failure here, kNoParent included.
    if (std::uint64_t r = parentOver(t, LK_CONTENT, owner, &owner); failed(r)) return c.callee(r, 71);
  } while (kindOf(owner) == OK_PARA);
  const void* o = nullptr;
  switch (kindOf(owner)) {
    case OK_BLOCK: {
      if (std::uint64_t x = readAt(c, owner, OK_BLOCK, rec::block::kSize, 81, &o)) return x;
      rec::block::name.get(o, out->ownerName, sizeof out->ownerName);
      rec::block::comment.get(o, out->ownerComment, sizeof out->ownerComment);
      // The owner codes differ between the two lists: here 0 is a block and 6 an SFC chart body,
      // while lst_PO_BlocksAndDBsGet uses 6 for a block and 11 for an SFC chart body.
      out->ownerKind = 0;
      std::uint64_t r = parentOver(t, LK_CONTENT, owner, container);
      // A block that lies in no chart body serves as its own container. forcePathsFill then
      // appends no name to the path and leaves chartKind 0.
      if (errorId(r) == kNoParent) {
        *container = owner;
      } else if (failed(r)) {
        return c.callee(r, 82);
      }
      return 0;
    }
    case OK_SFC_BODY: {
      if (std::uint64_t x = readAt(c, owner, OK_SFC_BODY, rec::sfc_body::kSize, 83, &o)) return x;
      rec::sfc_body::name.get(o, out->ownerName, sizeof out->ownerName);
      char comment[SRV_COMMENT_SIZE] = {};
      if (std::uint64_t r = srv_ObjectCommentGet(t, owner, comment); failed(r)) return c.callee(r, 84);
      copyText(out->ownerComment, sizeof out->ownerComment, comment, 256);
      out->ownerKind = 6;
      *container = owner;
      return 0;
    }
    default: return c.fail(RES_WRONG_KIND, 85);
  }
}

// The paths and the chart of the container.
std::uint64_t forcePathsFill(Call& c, std::uint64_t container, OutLstForcePara* out) {
  const std::uint16_t t = c.t();
  char path[SRV_PATH_SIZE + 1] = {};
  std::uint64_t hierarchyObject = 0;
  // Besides the path text this yields hierarchyObject, which the logical path look-up at the end
  // starts from.
  if (std::uint64_t r = srv_ObjectPathGet(t, container, path, &hierarchyObject); failed(r)) return c.callee(r, 91);
  copyText(out->objectPath, sizeof out->objectPath, path, sizeof path);
  char name[23] = {};
  switch (kindOf(container)) {
    case OK_JIX_BODY: {
      const void* b = nullptr;
      if (std::uint64_t x = readAt(c, container, OK_JIX_BODY, rec::jix_body::kSize, 92, &b)) return x;
      rec::jix_body::name.get(b, name, sizeof name);
      // The name is joined to the path without a separator, and what doesn't fit the field is cut.
      appendText(out->objectPath, sizeof out->objectPath, name);
      out->chartKind = 1;
      break;
    }
    case OK_SFC_BODY: {
      const void* b = nullptr;
      if (std::uint64_t x = readAt(c, container, OK_SFC_BODY, rec::sfc_body::kSize, 93, &b)) return x;
      rec::sfc_body::name.get(b, name, sizeof name);
      appendText(out->objectPath, sizeof out->objectPath, name);
      out->chartKind = 2;
      break;
    }
    default: break;
  }
  if (std::uint64_t r = srv_ReplicationIdGet(t, container, &out->chartId); failed(r)) return c.callee(r, 95);
  std::int32_t form = 2;
  char first[SRV_LOGICAL_PATH_FIRST_SIZE] = {}, logical[SRV_LOGICAL_PATH_SIZE] = {},
                                            own[SRV_LOGICAL_PATH_NAME_SIZE] = {};
  std::uint8_t flag = 0;
  // Only the logical text is passed on; form, first, own and flag are there because the call takes
  // them.
  if (std::uint64_t r = srv_LogicalPathGet(t, hierarchyObject, &form, first, logical, own, &flag, 1, 0); failed(r))
    return c.callee(r, 101);
  copyText(out->logicalPath, sizeof out->logicalPath, logical, 256);
  return 0;
}

// ---- Instance DBs ------------------------------------------------------------------

// The walk over the program's instance DBs: the program; the server keeps the
// position.
struct PoWalk {
  bool started = false;
  std::uint64_t program = 0;
};
// As with g_force, each thread has its own walk, and MODE_NEXT must come from the thread that made
// the MODE_FIRST call.
alignas(8) thread_local PoWalk g_po;

// Whether a mapping record names a mapping of the first form (words 1 and 0).
bool mappedPlain(const SrvMappingResults& m) { return m.mapped == 1 && m.mappingKind == 0; }

// The type's fields: its stored bytes, the function block it is mapped to,
// its name and its family's name.
std::uint64_t poTypeFill(Call& c, std::uint64_t type, OutLstPoBlockDb* out) {
  const std::uint16_t t = c.t();
  const void* y = nullptr;
  if (std::uint64_t x = readAt(c, type, OK_BLOCK_TYPE, rec::block_type::kSize, 90, &y)) return x;
  out->typeByte165 = rec::block_type::poPerInstance.get(y);
  out->typeByte166 = rec::block_type::byte166.get(y);
  SrvMappingResults m{};
  if (std::uint64_t r = srv_MappingResultsGet(t, type, &m, 0); failed(r)) return c.callee(r, 100);
  // Resource number 12 gives "FB12"; without such a mapping fbName stays empty.
  if (mappedPlain(m))
    std::snprintf(out->fbName, sizeof out->fbName, "%s%u", "FB", static_cast<unsigned>(m.part.common.resourceNumber));
  rec::block_type::name.get(y, out->typeName, sizeof out->typeName);
  std::uint64_t family = 0;
  std::uint64_t r = parentOver(t, LK_TYPE_MEMBER, type, &family);
  // A type without a parent is complete as it is: familyName stays empty and the call goes on to
  // succeed.
  if (errorId(r) == kNoParent) return 0;
  if (failed(r)) return c.callee(r, 110);
  // A type that hangs straight under its program has no family.
  if (kindOf(family) != OK_FAMILY) return 0;
  const void* f = nullptr;
  if (std::uint64_t x = readAt(c, family, OK_FAMILY, rec::family::kSize, 60, &f)) return x;
  // The raw field is copied with its width as the limit, so the copy doesn't depend on a
  // terminator in the record.
  copyText(out->familyName, sizeof out->familyName, rec::family::name.raw(f), rec::family::name.width);
  return 0;
}

}  // namespace

// RES_OK comes with one parameter and its record, RES_NO_ITEM marks the end of the list. Once the
// two pointers are accepted, *para and the record are cleared before anything else can fail, so
// old contents never survive. A failure while filling leaves *para set and the record partly
// filled.
TALVEX_EXTERN_C TALVEX_API TvResult lst_ForceParasGet(int32_t mode, TvObjectId cpu, TvObjectId* para,
                                                       OutLstForcePara* out, TvTransaction t) {
  Call c(kForceParasGet, t, TM_READ_LIGHT, Via::Server);
  if (!para || !out) return c.fail(RES_INVALID_VALUE, 3);
  std::memset(out, 0, sizeof *out);
  *para = 0;
  if (!c.begun()) return c.result();
  ForceWalk& w = g_force;
  if (mode == MODE_FIRST) {
    if (std::uint64_t x = forceStart(c, cpu)) return x;
  } else if (mode != MODE_NEXT || !w.started) {
    return c.fail(RES_INVALID_VALUE, 3);
  }
  // With count 3, the fourth call ends here without asking the store. It also covers a CPU with no
  // pool DB to walk, where 0 equals 0.
  if (w.delivered == w.count) return c.end(RES_NO_ITEM, 30);
  // Reached with delivered below count, when an earlier call found the end of the DB's elements or
  // a store failure and switched the walk off.
  if (!w.active) return c.end(RES_NO_ITEM, 39);
  std::uint64_t found = 0;
  if (std::uint64_t x = forceNextPara(c, mode, &found)) return x;
  // The element counts as delivered before the record is filled: a failure
  // while filling still uses it up.
  ++w.delivered;
  *para = found;
  if (std::uint64_t x = forceParaFill(c, found, out)) return x;
  std::uint64_t container = 0;
  // Must run before forcePathsFill, which builds the paths and the chart id from the container
  // found here.
  if (std::uint64_t x = forceOwnerFill(c, found, out, &container)) return x;
  if (std::uint64_t x = forcePathsFill(c, container, out)) return x;
  return c.end(RES_OK, 111);
}

// Each DB found is an item of its own, even if little is known about it: a missing owner, type or
// family leaves fields zero and the call still answers RES_OK. RES_NO_ITEM marks the end of the
// list.
TALVEX_EXTERN_C TALVEX_API TvResult lst_PO_BlocksAndDBsGet(int32_t mode, TvObjectId cpu, OutLstPoBlockDb* out,
                                                            TvTransaction t) {
  Call c(kPoBlocksAndDbsGet, t, TM_READ_LIGHT, Via::Server);
  if (!out) return c.fail(RES_INVALID_VALUE, 3);
  std::memset(out, 0, sizeof *out);
  if (!c.begun()) return c.result();
  PoWalk& w = g_po;
  if (mode == MODE_FIRST) {
    // Reset before the CPU is checked, so that after a failed MODE_FIRST a MODE_NEXT is refused
    // instead of continuing with the previous program.
    w = PoWalk{};
    if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 10);
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &w.program); failed(r)) return c.callee(r, 15);
    w.started = true;
  } else if (mode != MODE_NEXT || !w.started) {
    return c.fail(RES_INVALID_VALUE, 3);
  }
  const std::uint16_t tt = c.t();
  std::uint64_t db = 0;
  std::uint64_t r = srv_ObjectsGetAllWithFilter(tt, mode, w.program, srv_SelectY5InstanceDbs, &db);
  if (errorId(r) == RES_NO_ITEM) return c.end(RES_NO_ITEM, 20);
  if (failed(r)) return c.callee(r, 25);
  // An answer without a DB ends with RES_OK and the record still all zero.
  if (db == 0) return c.end(RES_OK, 666);
  if (std::uint64_t x = srv_Y5LoadStateGet(tt, db, &out->loadState); failed(x)) return c.callee(x, 30);
  const void* d = nullptr;
  if (std::uint64_t x = readAt(c, db, OK_Y5_DB, rec::y5_db::kSize, 35, &d)) return x;
  out->dbByte37 = rec::y5_db::byte37.get(d);
  // DB number 7 gives "DB7".
  std::snprintf(out->dbName, sizeof out->dbName, "%s%u", "DB", static_cast<unsigned>(rec::y5_db::number.get(d)));

  std::uint64_t owner = 0;
  r = parentOver(tt, LK_RESOURCE_OWNER, db, &owner);
  // Only a real look-up failure ends the call with an error. A DB without an owner is delivered
  // with its load state, byte 37 and name alone.
  if (failed(r) && errorId(r) != kNoParent) return c.callee(r, 40);
  if (failed(r) || owner == 0) return c.end(RES_OK, 666);

  std::uint64_t type = 0;
  switch (kindOf(owner)) {
    case OK_BLOCK: {
      out->ownerKind = 6;
      const void* b = nullptr;
      if (std::uint64_t x = readAt(c, owner, OK_BLOCK, rec::block::kSize, 45, &b)) return x;
      out->blockTypeId = rec::block::blockTypeId.get(b);
      out->blockByte198 = rec::block::byte198.get(b);
      std::uint64_t body = 0;
      r = parentOver(tt, LK_CONTENT, owner, &body);
      // Stricter than forceOwnerFill, which accepts a block without a chart body: here the chart
      // id comes from that body, so its absence counts as an inconsistent database.
      if (errorId(r) == kNoParent) return c.fail(RES_DB_INCONSISTENT, 20);
      if (failed(r)) return c.callee(r, 21);
      if (std::uint64_t x = srv_ReplicationIdGet(tt, body, &out->chartId); failed(x)) return c.callee(x, 22);
      std::int32_t mc = 0;
      if (std::uint64_t x = attrOf(tt, owner, "Y5_m_c", &mc); failed(x)) return c.callee(x, 50);
      // Only the value 1 gives "1"; an attribute that was never set reads 0 through attrOf and
      // gives "0".
      std::strcpy(out->mcFlag, mc == 1 ? "1" : "0");
      rec::block::name.get(b, out->ownerName, sizeof out->ownerName);
      SrvMappingResults m{};
      if (std::uint64_t x = srv_MappingResultsGet(tt, owner, &m, 0); failed(x)) return c.callee(x, 60);
      if (mappedPlain(m)) out->resourceId = m.mappedObjectId;
      type = out->blockTypeId;
      break;
    }
    case OK_SFC_BODY: {
      out->ownerKind = 11;
      std::strcpy(out->mcFlag, "1");
      const void* b = nullptr;
      if (std::uint64_t x = readAt(c, owner, OK_SFC_BODY, rec::sfc_body::kSize, 70, &b)) return x;
      rec::sfc_body::name.get(b, out->ownerName, sizeof out->ownerName);
      // For an SFC chart the interface takes the place of the block type, so poTypeFill reads it
      // as a block type record.
      type = rec::sfc_body::interfaceId.get(b);
      if (std::uint64_t x = srv_ReplicationIdGet(tt, owner, &out->chartId); failed(x)) return c.callee(x, 80);
      break;
    }
    // Any other kind of owner leaves ownerKind and type at 0, and the check below then ends the
    // call with what the DB itself supplied.
    default: break;
  }
  if (type == 0) return c.end(RES_OK, 666);
  if (std::uint64_t x = poTypeFill(c, type, out)) return x;
  return c.end(RES_OK, 666);
}

}  // namespace talvex::lst::force_lists
