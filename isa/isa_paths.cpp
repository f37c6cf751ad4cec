// Paths, standard modules and EM data types of control objects: the kind of
// standard control module an object carries, EM data type conversions and the
// EM data types a control variable may take, control paths both ways, the
// chart of a control object and the connection of its textual references.
#include "isa_common.h"

#include <morrin/control/ctrl_connect.h>
#include <morrin/control/ctrl_paths.h>
#include <records/ctrl_module.h>
#include <records/em_para_type.h>
#include <records/para.h>
#include <records/para_type.h>

namespace talvex::isa::paths {
namespace {

// The EM data type tables, zero-terminated: below a command or status, and
// otherwise.
constexpr std::int32_t kLongTable[] = {1, 2, 3, 4, 5, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                                       33, 34, 0};
// These 14 codes are also the first 14 of the 23 in kLongTable, in the same order, so the choice
// of table only decides whether 26 to 34 follow.
constexpr std::int32_t kShortTable[] = {1, 2, 3, 4, 5, 17, 18, 19, 20, 21, 22, 23, 24, 25, 0};

// The defaults describe a fresh walk over the short table, so assigning EmTypesWalk{} is a
// complete restart.
struct EmTypesWalk {
  const std::int32_t* table = kShortTable;
  // Counts the terminating 0 as well: 15 for the short table, which makes size - 1 the index of
  // the terminator.
  std::size_t size = sizeof kShortTable / sizeof kShortTable[0];
  std::size_t position = 0;
};
alignas(8) thread_local EmTypesWalk g_emTypes;

// The walk of isa_EmParasGet: the object it was started for, the block whose
// parameters it walks and the link cursor.
struct EmParasWalk {
  // Set only once the block is known, so a first call that fails on its object leaves nothing for
  // a later call to continue.
  bool started = false;
  std::uint64_t object = 0;
  // The object itself when that is a block, otherwise the block tied to the control module.
  // Continuing calls read their block from here and not from their argument.
  std::uint64_t block = 0;
  // The server's place in the link walk. It has to survive between calls, because the next step
  // goes on from it.
  std::uint8_t cursor[16] = {};
};
// One walk per thread: a new first call on the same thread replaces the walk in progress, while
// other threads keep theirs.
alignas(8) thread_local EmParasWalk g_emParas;

// The answer word of a filter that failed.
std::uint64_t filterWord(std::int32_t answer) {
  // Filters report failure as a negative number, and the word carries its positive value: -5
  // becomes 5. Widening to 64 bits before the negation keeps the smallest 32-bit value from
  // overflowing.
  return ownWord(static_cast<std::uint32_t>(-static_cast<std::int64_t>(answer)));
}

// Whether a parameter may still serve as an EM parameter: no control variable
// is tied to it, or the one tied to it is no variable of an equipment phase.
// Answers 0 and *candidate, or the failure word with *at set.
std::uint64_t freeForEm(Call& c, std::uint64_t para, bool* candidate, std::uint16_t* at) {
  *candidate = false;
  // A local cursor is enough, since only the first tie is asked for and the walk is never
  // continued.
  std::uint8_t cursor[8] = {};
  std::uint64_t tied = 0;
  std::uint64_t r = srv_AssignedObjectsGetWithFilter2(c.t(), MODE_FIRST, para, srv_SelectAssignedParasAndCtrlVariables,
                                                      cursor, &tied, 0);
  std::uint32_t e = errorId(r);
  // Having no tie is a regular answer here, not a failure, and makes the parameter free.
  if (e == SRV_ASSIGNED_NONE || e == SRV_UDA_NOT_FOUND) {
    *candidate = true;
    return 0;
  }
  // RES_LAST_ITEM still delivers an object, so it goes on to the check below like a plain success.
  if (e != 0 && e != RES_LAST_ITEM) {
    *at = 42;
    return r;
  }
  // The walk delivers the parameter; the variable is the one tied to it.
  std::uint64_t variable = 0;
  if (std::uint64_t te = tms_PcLinkParentGet(c.t(), LK_CTRL_TIE, tied, &variable); failed(te)) {
    *at = 42;
    return te;
  }
  // The answer has three outcomes: negative is a failure, TMS_FILTER_TAKE means the variable was
  // selected and the parameter is taken, and every other value leaves the parameter free.
  std::int32_t a = srv_SelectEPHParameter(c.t(), variable);
  if (a < 0) {
    *at = 41;
    return filterWord(a);
  }
  *candidate = a != TMS_FILTER_TAKE;
  return 0;
}

// Fills an EmPara from the parameter, its parameter type and the EM parameter
// type. Answers 0 or the failure word with *at set.
std::uint64_t emParaFill(Call& c, std::uint64_t para, std::uint64_t emParaType, EmPara* out, std::uint16_t* at) {
  namespace pt = rec::para_type;
  namespace ept = rec::em_para_type;
  const void* pr = nullptr;
  // The comma expression sets the failure location and then returns the word, so each early return
  // names the step that failed.
  if (std::uint64_t e = tms_ObjectRead(c.t(), para, &pr); failed(e)) return *at = 63, e;
  // The field accessors read at fixed places in the record, so its size is checked before the
  // first one is used.
  if (!recordHolds(para, rec::para::kSize)) return *at = 63, ownWord(RES_DB_INCONSISTENT);
  const std::uint64_t paraType = rec::para::paraTypeId.get(pr);
  const void* tr = nullptr;
  if (std::uint64_t e = tms_ObjectRead(c.t(), paraType, &tr); failed(e)) return *at = 64, e;
  // The id comes out of stored data, so both its kind and its record size are checked before the
  // record is read as a parameter type.
  if (kindOf(paraType) != OK_PARA_TYPE || !recordHolds(paraType, pt::kSize))
    return *at = 64, ownWord(RES_DB_INCONSISTENT);
  // Unlike the two records above, which are reached through pointers, this one is copied into a
  // local buffer.
  std::uint8_t em[SRV_EM_PARA_TYPE_RECORD_SIZE] = {};
  if (std::uint64_t e = srv_emParaTypeGet(c.t(), &emParaType, em); failed(e)) return *at = 65, e;

  pt::name.get(tr, out->paraTypeName, sizeof out->paraTypeName);
  ept::emText.get(em, out->emParaName, sizeof out->emParaName);
  ept::text24.get(em, out->emParaText, 25);
  out->emVarType = ept::paraKind.get(em);
  out->dataType = pt::dataType.get(tr);
  out->paraTypeClass = pt::typeKind.get(tr);
  out->reserved = 0;
  char typeText[32] = {};
  if (std::uint64_t e = srv_DataTypeConvertToString(c.t(), static_cast<std::uint16_t>(out->dataType), typeText);
      failed(e))
    return *at = 66, e;
  // Ends the text even if the name filled the whole buffer, because strlen below depends on a
  // terminator.
  typeText[sizeof typeText - 1] = '\0';
  // The server's name carries a three-character prefix.
  copyTerminated(out->dataTypeName, std::strlen(typeText) > 3 ? typeText + 3 : "", sizeof out->dataTypeName - 1);
  // Without a positive kind the name is not written and stays as the caller left it.
  // isa_EmParasGet zeroes the record first, so it reads as empty.
  if (out->emVarType > 0) {
    char kindText[SRV_EM_VAR_TYPE_NAME_SIZE] = {};
    if (std::uint64_t e = srv_EmVarTypeConvertToString(c.t(), out->emVarType, kindText); failed(e))
      return *at = 68, e;
    copyTerminated(out->emVarTypeName, kindText, sizeof out->emVarTypeName - 1);
  }
  return 0;
}

// The standard kind of a control module's record (0 unless flagged, when
// the flag is asked for).
std::uint64_t standardOf(Call& c, std::uint64_t module, bool needFlag, std::int32_t* kind, std::uint16_t at) {
  // *kind is written only when a value is found, so callers set it to 0 beforehand.
  const void* r = nullptr;
  if (std::uint64_t e = tms_ObjectRead(c.t(), module, &r); failed(e)) return c.callee(e, at);
  if (kindOf(module) != OK_CTRL_MODULE || !recordHolds(module, rec::ctrl_module::kSize))
    return c.fail(RES_DB_INCONSISTENT, at);
  // With needFlag, a module whose flag is not 1 leaves *kind alone; without it the stored kind is
  // delivered whatever the flag says.
  if (!needFlag || rec::ctrl_module::standardFlag.get(r) == 1) *kind = rec::ctrl_module::standardKind.get(r);
  return 0;
}

}  // namespace

extern "C" {

// Finds the control module belonging to the object and delivers its standard kind. Charts, bodies
// and blocks go through their tie, a module is read directly, and a variable climbs the control
// hierarchy. A kind of 0 with RES_OK means that no standard module was found or that the kind
// stored is 0.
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
      [[fallthrough]];
    case OK_CHART:
    case OK_BLOCK: {
      std::uint8_t cursor[8] = {};
      std::uint64_t module = 0;
      std::uint64_t r = srv_AssignedObjectsGetWithFilter2(c.t(), MODE_FIRST, start,
                                                          srv_SelectAssignedChartsAndCtrlModules, cursor, &module, 0);
      std::uint32_t e = errorId(r);
      // An object without a tie is simply not standard: the call succeeds and the kind stays 0.
      if (e == TMS_LINK_NONE || e == SRV_ASSIGNED_NONE || e == SRV_UDA_NOT_FOUND) return c.end(RES_OK, 101);
      if (e != 0 && e != TMS_LINK_LAST && e != RES_LAST_ITEM) return c.callee(r, 23);
      // The walk delivers the chart object; its module is the one tied to it.
      if (kindOf(module) != OK_CTRL_MODULE) {
        std::uint64_t tied = 0;
        if (std::uint64_t te = tms_PcLinkParentGet(c.t(), LK_CTRL_TIE, module, &tied); failed(te))
          return c.callee(te, 21);
        module = tied;
      }
      // kind is still that of the object passed in, so a body asks for the flag just as its chart
      // does. An unflagged module with kind 3 gives 3 when reached from a block but 0 when reached
      // from a chart.
      if (std::uint64_t w = standardOf(c, module, kind != OK_BLOCK, standardKind, 21)) return w;
      break;
    }
    // A module passed directly reports its stored kind without regard to the flag.
    case OK_CTRL_MODULE:
      if (std::uint64_t w = standardOf(c, object, false, standardKind, 41)) return w;
      break;
    case OK_CTRL_VARIABLE: {
      std::uint64_t at = object;
      // The bound ends the climb even if the stored hierarchy should contain a loop.
      for (int guard = 0; guard < 4096; ++guard) {
        std::uint64_t parent = 0;
        std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CTRL_HIERARCHY, at, &parent);
        // The top was reached without a flagged module, so the kind stays 0 and the call still
        // succeeds.
        if (errorId(r) == TMS_NO_PARENT) break;
        if (failed(r)) return c.callee(r, 32);
        if (kindOf(parent) == OK_CTRL_MODULE) {
          std::int32_t found = 0;
          // This also checks the kind and size of the parent's record, which the direct read of
          // the flag below relies on.
          if (std::uint64_t w = standardOf(c, parent, true, &found, 31)) return w;
          const void* pr = nullptr;
          if (std::uint64_t e = tms_ObjectRead(c.t(), parent, &pr); failed(e)) return c.callee(e, 31);
          // found is 0 both for an unflagged module and for a flagged one of kind 0, so the flag
          // itself decides whether the climb ends here.
          if (rec::ctrl_module::standardFlag.get(pr) == 1) {
            *standardKind = found;
            break;
          }
        }
        at = parent;
      }
      break;
    }
    default: return c.fail(RES_WRONG_KIND, 51);
  }
  return c.end(RES_OK, 101);
}

TALVEX_API TvResult isa_DataTypeConvertToIecDataType(int32_t emDataType, int32_t* dataType) {
  Call c(fid(0xc8), 0, TM_READ, Via::Server);  // no handle: no transaction
  if (!dataType) return c.fail(RES_INVALID_VALUE, 3);
  *dataType = 0;
  std::int32_t code = 0;
  // Each failure of the conversion is reported as RES_VALUE_DOES_NOT_FIT, so the server's own
  // error does not reach the caller. The result goes through a local, which leaves *dataType at 0
  // on failure.
  if (failed(srv_EmDataTypeToDataTypeConvert(1, emDataType, "", &code))) return c.fail(RES_VALUE_DOES_NOT_FIT, 1);
  *dataType = code;
  return c.end(RES_OK, 2);
}

// Delivers one EM parameter per call. MODE_FIRST settles the block and starts the walk; every
// other mode continues the thread's walk and ignores the object passed in. Parameters that do not
// qualify are skipped within the call.
TALVEX_API TvResult isa_EmParasGet(int32_t mode, TvObjectId object, TvObjectId* paraId, EmPara* para,
                                   TvTransaction t) {
  Call c(fid(0xb5), t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!paraId || !para) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(para, 0, sizeof *para);
  *paraId = 0;
  if (mode == MODE_FIRST) {
    // The old walk is dropped before the object is examined, so a failed start cannot be followed
    // by steps through the previous block.
    g_emParas = EmParasWalk{};
    std::uint64_t block = object;
    switch (kindOf(object)) {
      case OK_BLOCK: break;
      case OK_CTRL_MODULE: {
        std::uint8_t cursor[8] = {};
        std::uint64_t r = srv_AssignedObjectsGetWithFilter2(c.t(), MODE_FIRST, object,
                                                            srv_SelectAssignedChartsAndCtrlModules, cursor, &block, 0);
        std::uint32_t e = errorId(r);
        if (e == SRV_ASSIGNED_NONE || e == SRV_UDA_NOT_FOUND) return c.fail(RES_NO_ITEM, 11);
        if (e != 0 && e != RES_LAST_ITEM) return c.callee(r, 12);
        // A module tied to a chart has no block whose parameters it could take.
        if (kindOf(block) != OK_BLOCK) return c.fail(RES_NO_ITEM, 11);
        break;
      }
      default: return c.fail(RES_WRONG_KIND, 22);
    }
    g_emParas.started = true;
    g_emParas.object = object;
    g_emParas.block = block;
  } else if (!g_emParas.started) {
    // No walk to continue.
    return c.fail(RES_INVALID_VALUE, 3);
  }

  // Only the first step of a starting call uses MODE_FIRST. If the first two parameters are
  // rejected and the third fits, one call steps first, next, next.
  for (std::int32_t step = mode == MODE_FIRST ? MODE_FIRST : MODE_NEXT;; step = MODE_NEXT) {
    std::uint64_t candidate = 0;
    std::uint64_t w = tms_PcLinkNextWithFilter(c.t(), step, LK_CONTENT, g_emParas.block,
                                               srv_SelectParasWithEmParaType, g_emParas.cursor, &candidate);
    std::uint32_t we = errorId(w);
    if (we == TMS_LINK_NONE) return c.end(RES_NO_ITEM, 71);
    // TMS_LINK_LAST still comes with a candidate, which has to pass the same filters. If it is
    // rejected, RES_LAST_ITEM is never returned, so callers must also accept RES_NO_ITEM as the
    // end of the walk.
    if (we != 0 && we != TMS_LINK_LAST) return c.callee(w, 72);

    std::uint16_t at = 0;
    bool free = false;
    if (std::uint64_t f = freeForEm(c, candidate, &free, &at)) return c.callee(f, at);
    if (!free) continue;
    std::int32_t a = srv_FilterStaticParas(c.t(), candidate);
    if (a < 0) return c.callee(filterWord(a), 51);
    if (a != TMS_FILTER_TAKE) continue;

    // The two filters that follow judge the EM parameter type rather than the parameter, so its id
    // has to be fetched first.
    std::uint64_t emParaType = 0;
    if (std::uint64_t e = srv_ParaEmParaTypeIdGet(c.t(), candidate, &emParaType); failed(e)) return c.callee(e, 60);
    a = srv_FilterEmBlocks(c.t(), emParaType);
    if (a < 0) return c.callee(filterWord(a), 61);
    if (a != TMS_FILTER_TAKE) continue;
    a = srv_FilterEmVartypeCommon(c.t(), emParaType);
    if (a < 0) return c.callee(filterWord(a), 62);
    if (a != TMS_FILTER_TAKE) continue;

    if (std::uint64_t f = emParaFill(c, candidate, emParaType, para, &at)) {
      // The fill may have stopped halfway; clearing the record keeps partial data from reaching
      // the caller.
      std::memset(para, 0, sizeof *para);
      return c.callee(f, at);
    }
    *paraId = candidate;
    return we == TMS_LINK_LAST ? c.end(RES_LAST_ITEM, 92) : c.end(RES_OK, 91);
  }
}

// Delivers one code and its name per call, from the table chosen at MODE_FIRST. Later calls do not
// look at ctrlObject again; they go on with the thread's last walk.
TALVEX_API TvResult isa_EmDataTypesGet(int32_t mode, TvObjectId ctrlObject, int32_t* emDataType, char name[ISA_EM_TYPE_NAME_SIZE],
                                       TvTransaction t) {
  Call c(fid(0xc9), t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!emDataType || !name) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(name, 0, ISA_EM_TYPE_NAME_SIZE);
  *emDataType = 0;
  if (mode == MODE_FIRST) {
    g_emTypes = EmTypesWalk{};
    // The first control element above the object chooses the table.
    std::uint64_t at = ctrlObject, module = 0;
    // The climb begins at the parent, so a control module passed as ctrlObject is not itself
    // considered. It stops at the nearest module above, or after 4096 levels.
    for (int guard = 0; guard < 4096 && !module; ++guard) {
      std::uint64_t parent = 0;
      std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CTRL_HIERARCHY, at, &parent);
      // With no module above the object, the short table set by the reset remains in use.
      if (errorId(r) == TMS_NO_PARENT) break;
      if (failed(r)) return c.callee(r, 32);
      if (kindOf(parent) == OK_CTRL_MODULE) module = parent;
      at = parent;
    }
    if (module) {
      std::int32_t a = srv_SelectCommandOrStatus(c.t(), module);
      if (a < 0) return c.callee(ownWord(static_cast<std::uint32_t>(-static_cast<std::int64_t>(a))), 33);
      if (a == TMS_FILTER_TAKE) {
        // Table and size must change together, since size - 1 is where the walk stops.
        g_emTypes.table = kLongTable;
        g_emTypes.size = sizeof kLongTable / sizeof kLongTable[0];
      }
    }
  }
  // A walk past its end stays at the terminating 0.
  std::size_t position = std::min(g_emTypes.position, g_emTypes.size - 1);
  const std::int32_t code = g_emTypes.table[position];
  // The position stops at the terminator: the short table yields codes on 14 calls, and the 15th
  // and later ones answer RES_NO_ITEM. As the step comes before the name conversion, a code whose
  // name fails is not offered again.
  if (code != 0) ++g_emTypes.position;
  *emDataType = code;
  if (code == 0) return c.end(RES_NO_ITEM, 62);
  if (std::uint64_t r = srv_EmDataTypeConvertToString(c.t(), code, name); failed(r)) return c.callee(r, 51);
  // Bounds the name to 16 characters whatever the server wrote.
  name[16] = '\0';
  return c.end(RES_OK, 61);
}

TALVEX_API TvResult isa_CtrlPathGet(TvObjectId object, TvObjectId baseId, char path[ISA_PATH_SIZE], TvTransaction t) {
  Call c(fid(0xbf), t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!path) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(path, 0, ISA_PATH_SIZE);
  // Objects of the chart side and of the control side are both accepted; other kinds are refused
  // before the server is asked.
  if (!isAnyOf(kindOf(object), {OK_PARA, OK_GLOBAL_VAR, OK_BLOCK, OK_JIX_BODY, OK_MESSAGE, OK_CTRL_MODULE,
                                OK_CTRL_VARIABLE, OK_CTRL_MODULE_ASSIGNMENT}))
    return c.fail(RES_WRONG_CTRL_SUBKIND, 11);
  if (std::uint64_t r = srv_CtrlPathGet(c.t(), object, baseId, path); failed(r)) return c.callee(r, 21);
  // The last usable place is index 2048, so the caller's buffer needs at least 2049 bytes.
  path[2048] = '\0';
  return c.end(RES_OK, 31);
}

TALVEX_API TvResult isa_CtrlPathResolve(TvObjectId start, const char* path, TvObjectId* id, TvTransaction t) {
  Call c(fid(0xc0), t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!path || !id) return c.fail(RES_INVALID_VALUE, 2);
  *id = 0;
  // A body stands for its chart, as in isa_StandardCtrlModuleCheck. start is a by-value parameter,
  // so the caller's id is unaffected.
  if (kindOf(start) == OK_JIX_BODY)
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), start, &start); failed(r)) return c.callee(r, 10);
  // The caller's text, bounded to a path's size.
  char text[2049] = {};
  copyTerminated(text, path, 2048);
  if (std::uint64_t r = srv_CtrlPathAbsoluteResolve(c.t(), text, start, id); failed(r)) return c.callee(r, 21);
  return c.end(RES_OK, 31);
}

// Climbs to the root of the control object's hierarchy and looks up what that root is tied to, so
// an element deep in the hierarchy finds the same chart as its root.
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
    // A root may be tied to something other than a chart; that is reported as an error instead of
    // handing out a wrong kind of id.
    if (kindOf(found) != OK_CHART) return c.fail(RES_INVALID_VALUE, 31);
    *chart = found;
  } else if (e != SRV_ASSIGNED_NONE && e != SRV_UDA_NOT_FOUND) {
    return c.callee(r, 32);
  }
  // A root without a tie also ends here with RES_OK, so callers have to test *chart for 0.
  return c.end(RES_OK, 41);
}

TALVEX_API TvResult isa_CtrlTextualReferenceConnect(TvObjectId id, TvTransaction t) {
  Call c(fid(0xc2), t, TM_WRITE, Via::Server);
  // Set before begun() is asked, so that the locations are already in place on the early return.
  c.endLocations(4093, 4094);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = srv_CtrlTextualReferenceConnect(c.t(), id); failed(r)) return c.callee(r, 11);
  return c.end(RES_OK, 21);
}

}  // extern "C"

}  // namespace talvex::isa::paths
