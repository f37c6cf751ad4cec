// Paths, standard modules and EM data types of control objects: the kind of
// standard control module an object carries, EM data type conversions and the
// EM data types a control variable may take, control paths both ways, the
// chart of a control object and the connection of its textual references.
#include "isa_common.h"

#include <morrin/ctrl_connect.h>
#include <morrin/ctrl_paths.h>
#include <records/ctrl_module.h>

namespace talvex::isa {
namespace {

// The EM data type tables, zero-terminated: below a command or status, and
// otherwise.
constexpr std::int32_t kLongTable[] = {1, 2, 3, 4, 5, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                                       33, 34, 0};
// This holds the first 14 codes of kLongTable; the long table goes on with 26 to 34. The closing 0
// counts as an entry, so the sizes are 15 and 24.
constexpr std::int32_t kShortTable[] = {1, 2, 3, 4, 5, 17, 18, 19, 20, 21, 22, 23, 24, 25, 0};

// The defaults stand for a listing at the start of the short table, so assigning EmTypesWalk{}
// both rewinds the walk and drops an earlier choice of the long table.
struct EmTypesWalk {
  const std::int32_t* table = kShortTable;
  std::size_t size = sizeof kShortTable / sizeof kShortTable[0];
  std::size_t position = 0;
};
// The listing is kept here between calls, not in a cursor of the caller: a call with MODE_FIRST
// replaces it, and calls with another mode go on from it.
EmTypesWalk g_emTypes;

// The standard kind of a control module's record (0 unless flagged, when
// the flag is asked for).
std::uint64_t standardOf(Call& c, std::uint64_t module, bool needFlag, std::int32_t* kind, std::uint16_t at) {
  const void* r = nullptr;
  if (std::uint64_t e = tms_ObjectRead(c.t(), module, &r); failed(e)) return c.callee(e, at);
  // Kind and record size are checked before a field is taken from r.
  if (kindOf(module) != OK_CTRL_MODULE || !recordHolds(module, rec::ctrl_module::kSize))
    return c.fail(RES_DB_INCONSISTENT, at);
  // When the flag is asked for and not set, *kind is left untouched, so callers set it to 0
  // beforehand.
  if (!needFlag || rec::ctrl_module::standardFlag.get(r) == 1) *kind = rec::ctrl_module::standardKind.get(r);
  return 0;
}

}  // namespace
}  // namespace talvex::isa

using namespace talvex;
using namespace talvex::isa;

extern "C" {

// Charts, bodies and blocks are answered through the control module assigned to them, a control
// module through its own record, a control variable through the nearest flagged module above it.
// RES_OK with a kind of 0 means that no standard module was found.
TALVEX_API TvResult isa_StandardCtrlModuleCheck(TvObjectId object, int32_t* standardKind, TvTransaction t) {
  Call c(fid(0x66), t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!standardKind) return c.fail(RES_INVALID_VALUE, 2);
  *standardKind = 0;
  std::uint64_t start = object;
  std::uint16_t kind = kindOf(object);
  switch (kind) {
    case OK_JIX_BODY:
      // Control modules are tied to the chart: a body stands for its chart.
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &start); failed(r)) return c.callee(r, 11);
      // From here start is the chart while kind still says body, so the flag is asked for below
      // just as for a chart.
      [[fallthrough]];
    case OK_CHART:
    case OK_BLOCK: {
      std::uint8_t cursor[8] = {};
      std::uint64_t module = 0;
      std::uint64_t r = srv_AssignedObjectsGetWithFilter2(c.t(), MODE_FIRST, start,
                                                          srv_SelectAssignedChartsAndCtrlModules, cursor, &module, 0);
      std::uint32_t e = errorId(r);
      // An object without an assigned control module is a normal case: the call succeeds and the
      // kind stays 0.
      if (e == TMS_LINK_NONE || e == SRV_ASSIGNED_NONE || e == SRV_UDA_NOT_FOUND) return c.end(RES_OK, 101);
      // The two "last" codes still come with an object in module, so they count as found.
      if (e != 0 && e != TMS_LINK_LAST && e != RES_LAST_ITEM) return c.callee(r, 23);
      // The walk delivers the chart object; its module is the one tied to it.
      if (kindOf(module) != OK_CTRL_MODULE) {
        std::uint64_t tied = 0;
        if (std::uint64_t te = tms_PcLinkParentGet(c.t(), LK_CTRL_TIE, module, &tied); failed(te))
          return c.callee(te, 21);
        module = tied;
      }
      // For a chart or a body the standard kind counts only when the module's flag is set; for a
      // block it is taken without looking at the flag.
      if (std::uint64_t w = standardOf(c, module, kind != OK_BLOCK, standardKind, 21)) return w;
      break;
    }
    case OK_CTRL_MODULE:
      if (std::uint64_t w = standardOf(c, object, false, standardKind, 41)) return w;
      break;
    case OK_CTRL_VARIABLE: {
      std::uint64_t at = object;
      // The bound ends the climb even if the hierarchy runs in a circle; the result is then 0 with
      // RES_OK, as when the top is reached.
      for (int guard = 0; guard < 4096; ++guard) {
        std::uint64_t parent = 0;
        std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CTRL_HIERARCHY, at, &parent);
        if (errorId(r) == TMS_NO_PARENT) break;
        if (failed(r)) return c.callee(r, 32);
        if (kindOf(parent) == OK_CTRL_MODULE) {
          std::int32_t found = 0;
          if (std::uint64_t w = standardOf(c, parent, true, &found, 31)) return w;
          // The flag is read again because found is 0 both for an unflagged module and for a
          // flagged one of kind 0. Only the flag may end the climb.
          const void* pr = nullptr;
          if (std::uint64_t e = tms_ObjectRead(c.t(), parent, &pr); failed(e)) return c.callee(e, 31);
          if (rec::ctrl_module::standardFlag.get(pr) == 1) {
            *standardKind = found;
            break;
          }
        }
        // An unflagged module does not end the search; the climb goes on above it.
        at = parent;
      }
      break;
    }
    default: return c.fail(RES_WRONG_KIND, 51);
  }
  return c.end(RES_OK, 101);
}

// Whatever the converter's error is, the caller gets 0x10071, and *dataType stays 0.
TALVEX_API TvResult isa_DataTypeConvertToIecDataType(int32_t emDataType, int32_t* dataType) {
  Call c(fid(0xc8), 0, TM_READ, Via::Server);  // no handle: no transaction
  if (!dataType) return c.fail(RES_INVALID_VALUE, 3);
  *dataType = 0;
  std::int32_t code = 0;
  if (failed(srv_EmDataTypeToDataTypeConvert(1, emDataType, "", &code))) return c.fail(0x10071, 1);
  *dataType = code;
  return c.end(RES_OK, 2);
}

// Each call delivers one code with its name. MODE_FIRST chooses the table and starts over; with
// any other mode ctrlObject is not looked at. The end is RES_NO_ITEM with code 0 and an empty
// name.
TALVEX_API TvResult isa_EmDataTypesGet(int32_t mode, TvObjectId ctrlObject, int32_t* emDataType, char* name,
                                       TvTransaction t) {
  Call c(fid(0xc9), t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!emDataType || !name) return c.fail(RES_INVALID_VALUE, 2);
  // The caller's buffer must hold 17 bytes: 16 characters and the terminator.
  std::memset(name, 0, 17);
  *emDataType = 0;
  if (mode == MODE_FIRST) {
    g_emTypes = EmTypesWalk{};
    // The first control element above the object chooses the table.
    std::uint64_t at = ctrlObject, module = 0;
    // The climb starts at the parent, so a control module passed as ctrlObject does not choose the
    // table itself. Without a module above, the short table stays.
    for (int guard = 0; guard < 4096 && !module; ++guard) {
      std::uint64_t parent = 0;
      std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CTRL_HIERARCHY, at, &parent);
      if (errorId(r) == TMS_NO_PARENT) break;
      if (failed(r)) return c.callee(r, 32);
      if (kindOf(parent) == OK_CTRL_MODULE) module = parent;
      at = parent;
    }
    if (module) {
      std::int32_t a = srv_SelectCommandOrStatus(c.t(), module);
      // A negative answer is an error id with its sign turned: -5 stands for error 5. Widening to
      // 64 bits first keeps the negation from overflowing for the smallest 32-bit value.
      if (a < 0) return c.callee(ownWord(static_cast<std::uint32_t>(-static_cast<std::int64_t>(a))), 33);
      if (a == TMS_FILTER_TAKE) {
        g_emTypes.table = kLongTable;
        g_emTypes.size = sizeof kLongTable / sizeof kLongTable[0];
      }
    }
  }
  // A walk past its end stays at the terminating 0.
  std::size_t position = std::min(g_emTypes.position, g_emTypes.size - 1);
  const std::int32_t code = g_emTypes.table[position];
  // The position stops at the terminator. With the short table, calls 1 to 14 deliver codes, and
  // call 15 and later ones read index 14 and report the end again.
  if (code != 0) ++g_emTypes.position;
  *emDataType = code;
  if (code == 0) return c.end(RES_NO_ITEM, 62);
  // The position has already moved, so a code whose name cannot be fetched is skipped by the next
  // call.
  if (std::uint64_t r = srv_EmDataTypeConvertToString(c.t(), code, name); failed(r)) return c.callee(r, 51);
  name[16] = '\0';
  return c.end(RES_OK, 61);
}

TALVEX_API TvResult isa_CtrlPathGet(TvObjectId object, TvObjectId baseId, char* path, TvTransaction t) {
  Call c(fid(0xbf), t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!path) return c.fail(RES_INVALID_VALUE, 2);
  // The caller must provide 2049 bytes, 2048 characters and the terminator; they are cleared even
  // if the object's kind is then refused.
  std::memset(path, 0, 2049);
  if (!isAnyOf(kindOf(object), {OK_PARA, OK_GLOBAL_VAR, OK_BLOCK, OK_JIX_BODY, OK_MESSAGE, OK_CTRL_MODULE,
                                OK_CTRL_VARIABLE, OK_CTRL_MODULE_ASSIGNMENT}))
    return c.fail(RES_WRONG_CTRL_SUBKIND, 11);
  if (std::uint64_t r = srv_CtrlPathGet(c.t(), object, baseId, path); failed(r)) return c.callee(r, 21);
  path[2048] = '\0';
  return c.end(RES_OK, 31);
}

TALVEX_API TvResult isa_CtrlPathResolve(TvObjectId start, const char* path, TvObjectId* id, TvTransaction t) {
  Call c(fid(0xc0), t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!path || !id) return c.fail(RES_INVALID_VALUE, 2);
  *id = 0;
  // A path is resolved from the chart, not from its body. start is this call's own copy, so it can
  // be overwritten.
  if (kindOf(start) == OK_JIX_BODY)
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), start, &start); failed(r)) return c.callee(r, 10);
  // The caller's text, bounded to a path's size.
  char text[2049] = {};
  copyText(text, path, 2048);
  if (std::uint64_t r = srv_CtrlPathAbsoluteResolve(c.t(), text, start, id); failed(r)) return c.callee(r, 21);
  return c.end(RES_OK, 31);
}

// The chart is tied to the root of the control hierarchy, so the root is fetched first and its
// assigned object second. A root with no assigned object gives RES_OK and a chart of 0; callers
// must test the id as well as the result.
TALVEX_API TvResult isa_ChartIdFromCtrlObjectGet(TvObjectId ctrlObject, TvObjectId* chart, TvTransaction t) {
  Call c(fid(0xc1), t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!chart) return c.fail(RES_INVALID_VALUE, 2);
  *chart = 0;
  if (!ctrlKindOf(kindOf(ctrlObject))) return c.fail(RES_NOT_SUPPORTED, 11);
  std::uint64_t root = 0, levels = 0;
  if (std::uint64_t r = srv_RootCtrlIdGet(c.t(), ctrlObject, &root, &levels, 0); failed(r)) return c.callee(r, 21);
  std::uint8_t cursor[8] = {};
  std::uint64_t found = 0;
  std::uint64_t r = srv_AssignedObjectsGetWithFilter2(c.t(), MODE_FIRST, root, srv_SelectAssignedObjectsAndCtrlObjects,
                                                      cursor, &found, 0);
  std::uint32_t e = errorId(r);
  if (e == 0 || e == RES_LAST_ITEM) {
    // An assigned object that is not a chart is refused, and *chart stays 0.
    if (kindOf(found) != OK_CHART) return c.fail(RES_INVALID_VALUE, 31);
    *chart = found;
  } else if (e != SRV_ASSIGNED_NONE && e != SRV_UDA_NOT_FOUND) {
    return c.callee(r, 32);
  }
  return c.end(RES_OK, 41);
}

// The one export here that asks for a write transaction; the connecting itself is done by the
// server.
TALVEX_API TvResult isa_CtrlTextualReferenceConnect(TvObjectId id, TvTransaction t) {
  Call c(fid(0xc2), t, TM_WRITE, Via::Server);
  c.endLocations(4093, 4094);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = srv_CtrlTextualReferenceConnect(c.t(), id); failed(r)) return c.callee(r, 11);
  return c.end(RES_OK, 21);
}

}  // extern "C"
