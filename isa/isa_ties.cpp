// Ties of control objects to chart objects: making a tie (whole objects or one
// attribute), the control object tied to a chart object, the chart objects
// tied to a control object (with a selection), and the process-tag type names
// of a control module.
#include "isa_common.h"
#include "stale_id.h"

#include <morrin/control/ctrl_paths.h>
#include <morrin/sfc/sfc_elements.h>

namespace talvex::isa::ties {
namespace {

// The readers' own cursors (the server's iteration state lives in them).
alignas(8) thread_local std::uint8_t g_ctrlObjectCursor[8];
// Each walking reader has its own cursor, so a walk in one does not disturb a walk in another on
// the same thread. Two walks of the same reader on one thread do share it and must not be
// interleaved.
alignas(8) thread_local std::uint8_t g_objectsCursor[8];
alignas(8) thread_local std::uint8_t g_procTagCursor[8];

// Maps the caller's filter number to a server filter. Numbers without a case, such as 0 and 7,
// select srv_NoFilter and are not refused.
TmsFilter selection(std::int32_t filter) {
  switch (filter) {
    case 1: return srv_SelectAssignedChartsAndCtrlModules;
    case 2: return srv_SelectAssignedParasAndCtrlVariables;
    case 3: return srv_SelectAssignedParasAndMessages;
    case 4: return srv_SelectLinkedAttributName;
    case 5: return srv_SelectLinkedAttributFKZ;
    case 6: return srv_SelectLinkedAttributComment;
    case 8: return srv_SelectLinkedAttributIcon;
    case 9: return srv_SelectAssignedStepsAndCommands;
    case 10: return srv_SelectAssignedTransitionsAndStatus;
    case 11: return srv_SelectAssignedPrimExprsAndFormalParas;
    default: return srv_NoFilter;
  }
}

// A tie reader's answer: 0 or 166 deliver (the text copied, at most 2048
// bytes), 35 and 70 end with 70 and the id 0.
std::uint64_t tieAnswer(Call& c, std::uint64_t r, std::uint64_t* id, char* path, const char* text) {
  std::uint32_t e = errorId(r);
  if (e == 0 || e == RES_LAST_ITEM) {
    // Copies a fixed 2048 bytes whatever the text's length, so text must point to a buffer of at
    // least that size, as both callers provide. The terminator goes behind it, at index 2048.
    std::memcpy(path, text, 2048);
    path[2048] = '\0';
    // Passing e on keeps the difference between a plain success and the last item visible to the
    // caller.
    return c.end(e, 21);
  }
  *id = 0;
  // Two server answers for nothing tied are merged into one, so callers have a single end code to
  // test.
  if (e == TMS_LINK_NONE || e == SRV_ASSIGNED_NONE) return c.end(SRV_ASSIGNED_NONE, 22);
  return c.callee(r, 23);
}

// The filtered readers: the walk over what is tied to start, each delivered
// object's path.
std::uint64_t filteredWalk(Call& c, std::int32_t mode, std::uint64_t start, std::int32_t filter, std::uint8_t* cursor,
                           std::uint64_t* id, char* path, bool toCtrlObject) {
  // The outputs are cleared before the walk, so the end of the walk and each failure leave an
  // empty path and the id 0.
  std::memset(path, 0, ISA_PATH_SIZE);
  *id = 0;
  std::uint64_t found = 0;
  std::uint64_t r = srv_AssignedObjectsGetWithFilter2(c.t(), mode, start, selection(filter), cursor, &found, 0);
  std::uint32_t e = errorId(r);
  if (e == TMS_LINK_NONE || e == SRV_ASSIGNED_NONE || e == SRV_UDA_NOT_FOUND) return c.end(SRV_ASSIGNED_NONE, 22);
  if (e != 0 && e != RES_LAST_ITEM) return c.callee(r, 23);
  if (toCtrlObject && !ctrlKindOf(kindOf(found))) {
    // The walk over a chart object delivers the tied chart object; the
    // control object it is tied to is the answer.
    std::uint64_t ctrl = 0;
    std::uint64_t te = tms_PcLinkParentGet(c.t(), LK_CTRL_TIE, found, &ctrl);
    // A missing parent is not treated as a failure: ctrl stays 0 and the object delivered by the
    // walk is kept.
    if (failed(te) && errorId(te) != TMS_NO_PARENT) return c.callee(te, 23);
    if (ctrl) found = ctrl;
  }
  char text[2049] = {};
  std::int32_t length = 0;
  // The id is set only after the path was obtained, so id and path are delivered together or not
  // at all. The cursor has moved by then, and a following call goes on behind this object.
  if (std::uint64_t pr = srv_ObjectPathGetV8_0(c.t(), found, text, &length, 0); failed(pr)) return c.callee(pr, 61);
  copyTerminated(path, text, 2048);
  *id = found;
  // e is 0 or RES_LAST_ITEM here, so the last object is delivered together with its end mark.
  return c.end(e, 21);
}

}  // namespace
}  // namespace talvex::isa::ties

namespace talvex::isa {

// Lies outside the unnamed namespace because isa_ChartIdFromCtrlObjectGet uses it too. A kind
// added here widens what that function accepts and what filteredWalk takes as a finished answer.
bool ctrlKindOf(std::uint16_t kind) {
  return kind == OK_CTRL_MODULE || kind == OK_CTRL_VARIABLE || kind == OK_MESSAGE ||
         kind == OK_CTRL_MODULE_ASSIGNMENT;
}

}  // namespace talvex::isa

namespace talvex::isa::ties {

extern "C" {

// Ties a whole control object to a chart object. The chart object must first pass the server's
// filter, and only then is the tie written.
TALVEX_API TvResult isa_CtrlObjectToJixObjectAssign(TvObjectId ctrlObject, TvObjectId chartObject, int32_t assignMode,
                                                    TvTransaction t) {
  Call c(fid(0x21), t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::int32_t selected = 0;
  if (std::uint64_t r = srv_FilterWithGlobVarConnectedVars(c.t(), chartObject, &selected); failed(r))
    return c.callee(r, 5);
  // The filter call itself succeeded but did not select the object, so the call is refused before
  // anything is updated.
  if (!selected) return c.fail(0x1025C, 6);
  std::uint64_t r = srv_CtrlEleUpdate(c.t(), ctrlObject, chartObject, assignMode, 0);
  // These errors are reported as this function's own failure at location 13; the remaining ones
  // are passed on as failures of the server call.
  if (isAnyOf(errorId(r), {231, 232, 0x10014, 0x10070, RES_VALUE_DOES_NOT_FIT, 0x100BD, RES_VALUE_SYNTAX, 0x10231, 0x10232}))
    return c.fail(errorId(r), 13);
  if (failed(r)) return c.callee(r, 14);
  return c.end(RES_OK, 21);
}

// The counterpart for a single attribute. It goes straight to the update, without the filter check
// that whole objects pass through.
TALVEX_API TvResult isa_CtrlObjectAttrToJixObjectAttrAssign(TvObjectId ctrlObject, uint8_t attribute,
                                                            TvObjectId chartObject, int32_t assignMode,
                                                            TvTransaction t) {
  Call c(fid(0x22), t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t r = srv_CtrlEleAttrUpdate(c.t(), attribute, ctrlObject, chartObject, assignMode);
  if (isAnyOf(errorId(r), {0x10014, 0x10231})) return c.fail(errorId(r), 11);
  if (failed(r)) return c.callee(r, 12);
  return c.end(RES_OK, 11);
}

TALVEX_API TvResult isa_AssignedCtrlObjectGet(TvObjectId chartObject, TvObjectId* ctrlObject, char path[ISA_PATH_SIZE],
                                              TvTransaction t) {
  Call c(fid(0x1f), t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!ctrlObject || !path) return c.fail(RES_INVALID_VALUE, 2);
  std::uint16_t kind = kindOf(chartObject);
  // The kind is checked before the outputs are cleared, so a refused object leaves the caller's id
  // and path untouched.
  if (kind != OK_PARA && kind != OK_CHART && kind != OK_BLOCK) return c.fail(RES_WRONG_KIND, 11);
  std::memset(path, 0, ISA_PATH_SIZE);
  *ctrlObject = 0;
  // Zero-filled, and exactly the 2048 bytes that tieAnswer copies.
  char text[2048] = {};
  std::uint64_t r = srv_AssignedCtrlObjectGet(c.t(), chartObject, ctrlObject, text);
  return tieAnswer(c, r, ctrlObject, path, text);
}

// The unfiltered reader in the other direction. It hands the server the mode but no cursor, and
// leaves the answer to tieAnswer.
TALVEX_API TvResult isa_AssignedObjectsGet(int32_t mode, TvObjectId ctrlObject, TvObjectId* chartObject, char path[ISA_PATH_SIZE],
                                           TvTransaction t) {
  Call c(fid(0x20), t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!chartObject || !path) return c.fail(RES_INVALID_VALUE, 2);
  std::uint16_t kind = kindOf(ctrlObject);
  if (kind != OK_MESSAGE && kind != OK_CTRL_MODULE && kind != OK_CTRL_VARIABLE) return c.fail(RES_WRONG_KIND, 11);
  // A nonzero word means the object was refused, and it is returned before the outputs are
  // touched.
  if (std::uint64_t w = refuseDeleted(c, ctrlObject, 11)) return w;
  std::memset(path, 0, ISA_PATH_SIZE);
  *chartObject = 0;
  char text[2048] = {};
  std::uint64_t r = srv_AssignedObjectsGet(c.t(), mode, ctrlObject, chartObject, text);
  return tieAnswer(c, r, chartObject, path, text);
}

TALVEX_API TvResult isa_AssignedCtrlObjectGetWithFilter(int32_t mode, TvObjectId chartObject, int32_t filter,
                                                        TvObjectId* ctrlObject, char path[ISA_PATH_SIZE], TvTransaction t) {
  Call c(fid(0x23), t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!ctrlObject || !path) return c.fail(RES_INVALID_VALUE, 2);
  std::uint16_t kind = kindOf(chartObject);
  if (!isAnyOf(kind, {OK_PARA, OK_PRIM_EXPR, OK_CHART, OK_BLOCK, OK_TRANSITION, OK_STEP}))
    return c.fail(RES_WRONG_KIND, 11);
  // The last argument asks for the control side: an object that is not of a control kind is
  // replaced by the parent of its control tie.
  return filteredWalk(c, mode, chartObject, filter, g_ctrlObjectCursor, ctrlObject, path, true);
}

TALVEX_API TvResult isa_AssignedObjectsGetWithFilter(int32_t mode, TvObjectId ctrlObject, int32_t filter,
                                                     TvObjectId* chartObject, char path[ISA_PATH_SIZE], TvTransaction t) {
  Call c(fid(0x24), t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!chartObject || !path) return c.fail(RES_INVALID_VALUE, 2);
  std::uint16_t kind = kindOf(ctrlObject);
  if (kind != OK_MESSAGE && kind != OK_CTRL_MODULE && kind != OK_CTRL_VARIABLE) return c.fail(RES_WRONG_KIND, 11);
  // Here the walk starts at the control object, so what it delivers is returned as found, with no
  // step to a tie's parent.
  return filteredWalk(c, mode, ctrlObject, filter, g_objectsCursor, chartObject, path, false);
}

// Delivers one type name per call. The position lies in the thread's g_procTagCursor, so a walk
// must run to its end before another is started on the same thread.
TALVEX_API TvResult isa_CtrlObjectProcTagTypeNamesGet(int32_t mode, TvObjectId ctrlObject, CtrlEle* ele,
                                                      int32_t selector, TvTransaction t) {
  Call c(fid(0x6f), t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!ele) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(ctrlObject) != OK_CTRL_MODULE) return c.fail(RES_WRONG_KIND, 11);
  std::memset(ele, 0, sizeof *ele);
  std::uint8_t buffer[SRV_PROC_TAG_BUFFER] = {};
  std::uint64_t r = srv_ProcTagTypeNameAttrGet(c.t(), mode, ctrlObject, g_procTagCursor, selector, buffer);
  std::uint32_t e = errorId(r);
  // This walk marks its last item with TMS_LINK_LAST, which still carries a name and is returned
  // to the caller as RES_LAST_ITEM.
  if (e == 0 || e == TMS_LINK_LAST) {
    // The name starts 4 bytes into the server's buffer. The fixed 64 bytes are closed by a
    // terminator at index 64, so a name of full length is still ended.
    std::memcpy(ele->name, buffer + 4, 64);
    ele->name[64] = '\0';
    return e == 0 ? c.end(RES_OK, 22) : c.end(RES_LAST_ITEM, 23);
  }
  if (e == TMS_LINK_NONE) return c.end(RES_NO_ITEM, 24);
  return c.callee(r, 25);
}

}  // extern "C"

}  // namespace talvex::isa::ties

