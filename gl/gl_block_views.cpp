// Block views: a block's plugs, the signals (global variables) a parameter is
// wired to and the alarms of a block or SFC chart, walked one per call; and
// the setters of a view: switch attributes of a block, value, attributes and
// name of a parameter, and the check of a value text.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstdlib>
#include <cstring>

#include <morrin.h>
#include <morrin/client/exchange.h>
#include <morrin/params/para_info.h>
#include <morrin/charts/split.h>
#include <morrin/blocks/typewrite.h>
#include <quassel.h>
#include <records/global_var.h>
#include <records/para.h>
#include <records/para_type.h>

#include "dots_attr.h"
#include "lookup_workers.h"
#include "gl_error.h"
#include "sfc_alarm_count.h"

namespace talvex::gl::block_views {
namespace {

// Ids handed to Call. The three alarm readers have one each, so a result tells which of them was
// called.
constexpr std::int32_t kPlugs = 0x317D4;
constexpr std::int32_t kSignals = 0x31770;
constexpr std::int32_t kAlarms = 0x317E8;
constexpr std::int32_t kAlarmsV60 = 0x317E9;
constexpr std::int32_t kAlarmsV601 = 0x317EA;
constexpr std::int32_t kBlockAttr = 0x3178E;
constexpr std::int32_t kVarAttr = 0x3177A;
constexpr std::int32_t kValueCheck = 0x31784;

// A third mode that only alarmsV601 knows; the other walks refuse it through walkMode.
constexpr std::int32_t kModeReset = 4;
constexpr std::int32_t kHostLinkAlarms = 88;
// The size of each value buffer in these setters. Texts are cut to one character less, which
// leaves room for the terminator.
constexpr std::size_t kValueSize = GL_VAR_VALUE_SIZE;
constexpr std::uint32_t kAttrNoRoom = 0x20109;  // the attribute reader's "no room"

bool walkMode(std::int32_t mode) { return mode == MODE_FIRST || mode == MODE_NEXT; }
// The CPU families for which signals delivers the mapped object and the address; for others those
// fields stay zero.
bool addressedFamily(std::int32_t family) { return family == CF_Y5 || family == CF_Q2 || family == CF_Y5_B; }

// A numeric attribute of an object; an attribute the object does not carry
// reads as 0.
std::uint64_t numberAttr(std::uint16_t t, std::uint64_t object, const char* name, std::int32_t* value) {
  std::uint64_t r = srv_AttrGet(t, object, name, value);
  if (errorId(r) == SRV_ATTR_ABSENT) {
    *value = 0;
    return 0;
  }
  return r;
}

// ---- plugs ---------------------------------------------------------------------------

alignas(8) thread_local struct PlugWalk {
  // One walk per thread. The filter also serves as the mark that a walk has begun, since MODE_NEXT
  // takes it from here and ignores the selector.
  TmsFilter filter = nullptr;  // chosen at MODE_FIRST
  alignas(8) std::uint8_t cursor[16] = {};
} plugWalk;

// Steps to one plug and then gathers its data from the name, the attributes, the parameter record,
// the record of its type and its connections. The start object is not remembered, so the caller
// has to pass the same one on each call of a walk.
std::uint64_t plugs(std::int32_t mode, std::uint64_t start, std::int32_t selector, std::uint64_t* plug, OutPlug* out,
                    std::uint16_t t) {
  // Done before the Call, so that the record is zeroed even if the call cannot begin.
  if (out) std::memset(out, 0, sizeof *out);
  Call c(kPlugs, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!plug || !out) return c.fail(RES_INVALID_VALUE, 2);
  *plug = 0;
  if (!walkMode(mode)) return c.fail(RES_INVALID_VALUE, 3);
  std::uint16_t kind = kindOf(start);
  if (kind == OK_CHART) {
    std::uint64_t body = 0;
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), start, &body); failed(r)) return c.callee(r, 4);
    // Of the charts only one with a Jix body has plugs here, and its body takes the place of the
    // chart as start of the walk.
    if (kindOf(body) != OK_JIX_BODY) return c.fail(RES_NOT_BLOCK, 5);
    start = body;
  } else if (kind != OK_BLOCK) {
    return c.fail(RES_NOT_BLOCK, 6);
  }
  if (mode == MODE_FIRST) {
    switch (selector) {
      case 1: plugWalk.filter = srv_SelectParas; break;
      case 2:
      case 20: plugWalk.filter = srv_SelectPlugs; break;
      case 3: plugWalk.filter = srv_SelectPlugsEdit; break;
      case 4: plugWalk.filter = srv_SelectAllPlugs; break;
      // An unknown selector also drops the filter of an earlier walk, so that a following
      // MODE_NEXT is refused instead of going on with the old choice.
      default: plugWalk.filter = nullptr; return c.fail(RES_INVALID_VALUE, 7);
    }
  } else if (!plugWalk.filter) {
    return c.fail(RES_INVALID_VALUE, 8);  // no walk begun: no filter chosen
  }
  // The answer is kept to the end of the method, where it decides between RES_LAST_PARA and
  // RES_OK.
  std::uint64_t step =
      tms_PcLinkNextWithFilter(c.t(), mode, LK_CONTENT, start, plugWalk.filter, plugWalk.cursor, plug);
  if (errorId(step) == TMS_LINK_NONE) {
    *plug = 0;
    return c.end(RES_NO_PARA, 9);
  }
  // TMS_LINK_LAST still brings a plug, so it must not be taken for a failure.
  if (failed(step) && errorId(step) != TMS_LINK_LAST) return c.callee(step, 10);
  char name[SRV_PARA_NAME_MAX + 1] = {};
  if (std::uint64_t r = srv_ParaNameGet(c.t(), *plug, name); failed(r)) return c.callee(r, 11);
  // One byte less than the field is copied at most; the zeroed record supplies the terminator.
  std::memcpy(out->name, name, strnlen(name, sizeof out->name - 1));
  if (std::uint64_t r = numberAttr(c.t(), *plug, "Y5_visible", &out->visible); failed(r)) return c.callee(r, 12);
  const void* p = nullptr;
  if (std::uint64_t r = recordRead(c.t(), *plug, OK_PARA, rec::para::kSize, &p); failed(r)) return c.callee(r, 13);
  out->plugFirst = rec::para::plugFirst.get(p);
  out->plugSecond = rec::para::plugSecond.get(p);
  // The flags and the type id are copied out before the next recordRead, and p is not used after
  // it, so nothing depends on the first record staying in place.
  std::uint8_t flags = rec::para::flags.get(p);
  std::uint64_t type = rec::para::paraTypeId.get(p);
  const void* pt = nullptr;
  if (std::uint64_t r = recordRead(c.t(), type, OK_PARA_TYPE, rec::para_type::kSize, &pt); failed(r))
    return c.callee(r, 14);
  out->ioKind = rec::para_type::direction.get(pt);
  out->typeParaFlag = rec::para_type::paraFlag.get(pt);
  out->typeForceFlag = rec::para_type::forceFlag.get(pt);
  std::uint8_t supplement[SRV_SUPPLEMENT_SIZE];
  std::uint64_t r = srv_SupplementAttrGet(c.t(), type, supplement);
  if (!failed(r)) {
    // Set when at least one of the two texts begins with a non-zero byte. A type without a
    // supplement is no failure and leaves 0.
    out->supplement = supplement[SRV_SUPPLEMENT_SLOT_STRING0 + SRV_SUPPLEMENT_SLOT_TEXT] != 0 ||
                      supplement[SRV_SUPPLEMENT_SLOT_STRING1 + SRV_SUPPLEMENT_SLOT_TEXT] != 0;
  } else if (errorId(r) != SRV_NO_SUPPLEMENT) {
    return c.callee(r, 15);
  }
  // For ioKind 2 the parameter is connected if a first sink is found; for the others bit 0x04 of
  // the flags decides, so flags 0x05 give 1 and flags 0x03 give 0.
  if (out->ioKind == 2) {
    // A cursor of its own keeps this lookup from moving plugWalk.
    alignas(8) std::uint8_t state[16] = {};
    std::uint64_t sink = 0;
    std::uint64_t s = srv_ConnectSinksGet(c.t(), MODE_FIRST, *plug, srv_FilterPrimExprs, state, &sink, nullptr,
                                          nullptr, 0);
    std::uint32_t id = errorId(s);
    if (id == 0 || id == SRV_LAST_CONNECTION) out->connected = 1;
    else if (id != RES_NO_CONNECTION && id != SRV_NO_CONNECTION_ENDS) return c.callee(s, 16);
  } else {
    out->connected = (flags & 0x04) ? 1 : 0;
  }
  return c.end(errorId(step) == TMS_LINK_LAST ? RES_LAST_PARA : RES_OK, 17);
}

// ---- signals -------------------------------------------------------------------------

alignas(8) thread_local struct SignalWalk {
  // Set once a signal has been delivered and cleared with the last one, so MODE_NEXT after
  // RES_LAST_SIGNAL is refused with RES_INVALID_VALUE instead of ending with RES_NO_SIGNAL.
  bool started = false;
  alignas(8) std::uint8_t cursor[16] = {};
} signalWalk;

// Each call builds the whole record anew: first the data of the parameter, then one step over its
// connections, then the data of the variable found. Only the connection step depends on the mode,
// so the caller passes the same parameter throughout a walk.
std::uint64_t signals(std::int32_t mode, std::uint64_t para, OutSignal* out, std::uint16_t t) {
  if (out) std::memset(out, 0, sizeof *out);
  Call c(kSignals, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 2);
  if (!walkMode(mode) || (mode == MODE_NEXT && !signalWalk.started)) return c.fail(RES_INVALID_VALUE, 3);
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 4);
  // Cleared first, so that a MODE_FIRST that fails further down leaves no walk to continue.
  if (mode == MODE_FIRST) signalWalk.started = false;
  if (std::uint64_t r = numberAttr(c.t(), para, "inverted", &out->inverted); failed(r)) return c.callee(r, 5);
  std::uint8_t supplement[SRV_SUPPLEMENT_SIZE];
  std::uint64_t r = srv_SupplementAttrGet(c.t(), para, supplement);
  if (!failed(r))
    std::memcpy(out->supplement, supplement + SRV_SUPPLEMENT_SLOT_UNIT + SRV_SUPPLEMENT_SLOT_TEXT, sizeof out->supplement);
  else if (errorId(r) != SRV_NO_SUPPLEMENT) return c.callee(r, 6);
  std::uint8_t info[SRV_PARA_SHORT_INFO_SIZE];
  if (std::uint64_t e = srv_ParaShortInfoGet(c.t(), para, info); failed(e)) return c.callee(e, 7);
  // The short info is a byte buffer read by offset: ioKind at 0, dataType at 4 and the name from
  // 24. memcpy avoids any demand on its alignment.
  std::memcpy(&out->ioKind, info + 0, 4);
  std::memcpy(&out->dataType, info + 4, 4);
  std::memcpy(out->name, info + 24, sizeof out->name);
  std::uint64_t cpu = 0;
  std::int32_t family = 0;
  // The family fetched with the CPU is used again below, where it decides whether mapping and
  // address are delivered.
  if (std::uint64_t e = srv_RelatedCpuIdAndCpuFamilyGet(c.t(), para, &cpu, &family); failed(e)) return c.callee(e, 8);
  if (std::uint64_t e = srv_ODGet(c.t(), cpu, &out->cpu); failed(e)) return c.callee(e, 9);
  out->addressed = addressedFamily(family) ? 1 : 0;

  std::int32_t otherKind = 0;
  std::int32_t connectionType = 0;
  std::uint32_t code = RES_OK;
  // With ioKind 2 the parameter may have several sinks, which are walked one per call. Otherwise
  // its source is looked up, and a global variable found there is delivered at once with
  // RES_LAST_SIGNAL.
  if (out->ioKind == 2) {
    std::uint64_t s = srv_ConnectSinksGet(c.t(), mode, para, srv_SelectGlobalVars, signalWalk.cursor, &out->variable,
                                          &connectionType, &otherKind, 0);
    std::uint32_t id = errorId(s);
    if (id == RES_NO_CONNECTION || id == SRV_NO_CONNECTION_ENDS) code = RES_NO_SIGNAL;
    else if (id != 0 && id != SRV_LAST_CONNECTION) return c.callee(s, 10);
    else if (otherKind != OK_GLOBAL_VAR) return c.fail(RES_INVALID_VALUE, 11);
    else code = id == SRV_LAST_CONNECTION ? RES_LAST_SIGNAL : RES_OK;
  } else {
    std::uint64_t s = srv_ConnectSourcesGet(c.t(), mode, para, srv_FilterTextualRefs, signalWalk.cursor,
                                            &out->variable, &connectionType, &otherKind);
    std::uint32_t id = errorId(s);
    // The source may be something other than a global variable. That counts as no signal, whereas
    // the sink branch fails on such a kind because its filter selects global variables.
    if (id == RES_NO_CONNECTION || (id == SRV_LAST_CONNECTION && otherKind != OK_GLOBAL_VAR)) code = RES_NO_SIGNAL;
    else if (id == 0) return c.fail(RES_INVALID_VALUE, 12);  // an input has one source at most
    else if (id != SRV_LAST_CONNECTION) return c.callee(s, 13);
    else code = RES_LAST_SIGNAL;
  }
  if (code == RES_NO_SIGNAL) {
    // The data of the parameter is already in the record and is wiped, so that RES_NO_SIGNAL comes
    // with zeros.
    std::memset(out, 0, sizeof *out);
    signalWalk.started = false;
    return c.end(RES_NO_SIGNAL, 14);
  }
  signalWalk.started = true;
  std::uint64_t variable = out->variable;
  const void* g = nullptr;
  if (std::uint64_t e = recordRead(c.t(), variable, OK_GLOBAL_VAR, rec::global_var::kSize, &g); failed(e))
    return c.callee(e, 15);
  // Assumed first and taken back below if the variable has no symbol; that is no failure, and the
  // rest of the record is still filled.
  out->hasSymbol = 1;
  out->dataTypeCode = rec::global_var::dataType.get(g);
  std::memcpy(out->comment, rec::global_var::comment.raw(g), sizeof out->comment);
  out->representation = rec::global_var::representation.get(g);
  char symbol[52] = {};
  std::uint64_t sy = srv_GlobalVarSymbolGet(c.t(), variable, symbol);
  if (errorId(sy) == SRV_NOT_FOUND) out->hasSymbol = 0;
  else if (failed(sy)) return c.callee(sy, 16);
  std::memcpy(out->symbol, symbol, strnlen(symbol, sizeof out->symbol - 1));

  SrvMappingResults mapping;
  if (std::uint64_t e = srv_MappingResultsGet(c.t(), variable, &mapping, 0); failed(e)) return c.callee(e, 17);
  if (addressedFamily(family)) {
    // A variable without a mapped object leaves out->mapped zeroed, and the address is asked for
    // all the same.
    if (mapping.mappedObjectId) {
      if (std::uint64_t e = srv_ObjectId_2_OD(c.t(), mapping.mappedObjectId, &out->mapped); failed(e))
        return c.callee(e, 18);
    }
    std::uint64_t a = srv_GlobalVarAddressGet(c.t(), variable, 0, out->address);
    // A variable without an address is no failure.
    if (failed(a) && errorId(a) != SRV_NOT_FOUND) return c.callee(a, 19);
  }
  std::uint8_t split[SRV_SYMBOL_SPLIT_SIZE];
  std::uint64_t sp = srv_GlobalVarNameDbElementExtract(c.t(), out->symbol, split);
  if (!failed(sp)) {
    // The split name is read by offset: the first part from 0, the second from 50 and a flag at
    // 100. dbSymbolic has the reverse sense of that flag: 0 gives 1.
    std::memcpy(out->dbName, split, sizeof out->dbName);
    std::memcpy(out->dbElement, split + 50, sizeof out->dbElement);
    std::int32_t flag = 0;
    std::memcpy(&flag, split + 100, sizeof flag);
    out->dbSymbolic = flag == 0 ? 1 : 0;
  } else if (errorId(sp) != SRV_NOT_FOUND) {
    return c.callee(sp, 20);
  }
  if (code == RES_LAST_SIGNAL) signalWalk.started = false;
  return c.end(code, 21);
}

// ---- alarms --------------------------------------------------------------------------

// The alarm type of an alarm's parameter type: its Y5 attribute "Y5_a_type",
// one byte. The answer "no such attribute" becomes the call's result.
std::uint64_t alarmType(Call& c, std::uint64_t type, OutAlarm* out, std::uint16_t location) {
  std::int32_t valueType = 0;
  char value[16] = {};
  // Passed by pointer with the room in value. If the text does not fit, the reader answers
  // kAttrNoRoom, which is reported like a missing attribute.
  std::uint16_t size = sizeof value;
  std::uint64_t r = dots_ObjectAttrRead(c.t(), type, 2, "Y5_a_type", &valueType, value, &size);
  if (isAnyOf(errorId(r), {DOTS_ATTR_ABSENT, kAttrNoRoom})) return c.fail(errorId(r), location);
  if (failed(r)) return c.callee(r, location);
  // Base 0 lets the prefix choose the notation: "12" gives 12 and "0x10" gives 16. The result is
  // cut to one byte, so 300 would give 44, and a text that is no number gives 0.
  out->alarmType = static_cast<std::uint8_t>(std::strtol(value, nullptr, 0));
  return 0;
}

// parent and owner are fixed at MODE_FIRST, so MODE_NEXT does not look at the start object again.
// started guards against a MODE_NEXT without them.
struct AlarmWalk {
  bool started = false;
  alignas(8) std::uint8_t cursor[16] = {};
  std::uint64_t parent = 0;
  std::uint64_t owner = 0;
};
// Two separate walks, so that a caller can use both readers on one thread without one losing the
// place of the other.
alignas(8) thread_local AlarmWalk alarmWalk;     // gl_AlarmsGet
alignas(8) thread_local AlarmWalk alarmWalkV60;  // gl_AlarmsGetV6_0

// The block or chart body whose alarms a start object leads to; its kind (a
// chart's body's kind) in kind, 0 when it leads to none.
std::uint64_t alarmParent(std::uint16_t t, std::uint64_t start, bool charts, std::uint64_t* parent,
                          std::uint16_t* kind) {
  *parent = 0;
  *kind = kindOf(start);
  if (*kind == OK_PARA) {
    if (std::uint64_t r = srv_VarParentIdGet(t, start, parent); failed(r)) return r;
    // A parameter counts only if it belongs directly to a block; kind keeps OK_PARA in that case,
    // which tells the caller how the parent was reached.
    if (kindOf(*parent) != OK_BLOCK) *kind = 0;
    return 0;
  }
  if (*kind == OK_BLOCK) {
    *parent = start;
    return 0;
  }
  // The charts switch is off for gl_AlarmsGet alone, which therefore answers RES_NOT_BLOCK for a
  // chart.
  if (*kind == OK_CHART && charts) {
    if (std::uint64_t r = srv_ReplicationIdGet(t, start, parent); failed(r)) return r;
    *kind = kindOf(*parent);
    if (*kind != OK_SFC_BODY && *kind != OK_JIX_BODY) *kind = 0;
    return 0;
  }
  *kind = 0;
  return 0;
}

// Serves gl_AlarmsGet and gl_AlarmsGetV6_0 with one walk each. With v60 set, charts are accepted,
// the alarm's id is delivered and the owner may be the start object; without it alarmOut may be
// null.
std::uint64_t alarms(AlarmWalk& w, std::int32_t fid, bool v60, std::int32_t mode, std::uint64_t start,
                     std::uint64_t* alarmOut, OutAlarm* out, std::uint16_t t) {
  if (out) std::memset(out, 0, sizeof *out);
  Call c(fid, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!out || (v60 && !alarmOut)) return c.fail(RES_INVALID_VALUE, 2);
  if (!walkMode(mode) || (mode == MODE_NEXT && !w.started)) return c.fail(RES_INVALID_VALUE, 3);
  if (mode == MODE_FIRST) {
    w.started = false;
    std::uint16_t kind = 0;
    if (std::uint64_t r = alarmParent(c.t(), start, v60, &w.parent, &kind); failed(r)) return c.callee(r, 4);
    if (kind == 0) return c.fail(RES_NOT_BLOCK, 5);
    // The owner named in OutAlarm: the block walked, or the start object of a
    // block or chart (a Jix chart too, so that its alarms carry its chart).
    w.owner = (!v60 || kindOf(start) == OK_PARA) ? w.parent : start;
    w.started = true;
  }
  std::uint64_t alarm = 0;
  std::uint64_t step = tms_PcLinkNextWithFilter(c.t(), mode, LK_CONTENT, w.parent, srv_SelectAlarms, w.cursor, &alarm);
  // alarm starts as 0, so the caller does not get an old id back when the step finds nothing.
  if (v60) *alarmOut = alarm;
  if (errorId(step) == TMS_LINK_NONE) {
    // After this ending a further MODE_NEXT is refused. The last alarm itself does not clear the
    // mark.
    w.started = false;
    return c.end(RES_NO_PARA, 6);
  }
  if (failed(step) && errorId(step) != TMS_LINK_LAST) return c.callee(step, 7);
  const void* typeId = nullptr;
  if (std::uint64_t r = dots_ObjectAttrRead(c.t(), alarm, "paraTypeId", &typeId); failed(r)) return c.callee(r, 8);
  std::uint64_t type = 0;
  // The attribute read hands back a pointer to the stored bytes; the id is copied out of them,
  // which needs no alignment.
  std::memcpy(&type, typeId, sizeof type);
  const void* name = nullptr;
  if (std::uint64_t r = dots_ObjectAttrRead(c.t(), type, "name", &name); failed(r)) return c.callee(r, 9);
  std::memcpy(out->typeName, name, strnlen(static_cast<const char*>(name), sizeof out->typeName - 1));
  // alarmType has already ended the call on a failure, so its result is returned as it is and not
  // wrapped a second time.
  if (std::uint64_t r = alarmType(c, type, out, 10); failed(r)) return r;
  if (std::uint64_t r = srv_ObjectId_2_OD(c.t(), w.owner, &out->owner); failed(r)) return c.callee(r, 11);
  return c.end(errorId(step) == TMS_LINK_LAST ? RES_LAST_PARA : RES_OK, 12);
}

// Besides the place in the alarms, this walk keeps a second one in the links to host objects, and
// the numbers that end the walk over an SFC chart.
alignas(8) thread_local struct AlarmWalkV601 {
  bool started = false;
  alignas(8) std::uint8_t cursor[16] = {};
  std::uint64_t parent = 0;
  std::uint16_t kind = 0;         // the start object's kind (a chart's: its body's)
  std::uint64_t owner = 0;
  OD descriptor{};                // the host object linked to the owner last
  alignas(8) std::uint8_t linkCursor[SRV_LINKS_CURSOR] = {};
  std::uint16_t delivered = 0;    // alarms delivered in this walk
  std::uint64_t counted = 0;      // the SFC chart body SfcAlarmCount was counted for
} alarmWalkV601;

// Delivers one alarm per call together with the host object linked to its owner. For SFC charts
// the alarms are counted beforehand and the count limits the walk; blocks and Jix charts end when
// the store has no further link.
std::uint64_t alarmsV601(std::int32_t mode, std::uint64_t start, std::uint64_t* alarmOut, OutAlarm* out,
                         std::uint16_t t) {
  AlarmWalkV601& w = alarmWalkV601;
  if (out) std::memset(out, 0, sizeof *out);
  Call c(kAlarmsV601, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  // Handled before the pointers are checked, so a reset call may pass null for both. The cleared
  // count makes the next call for an SFC chart count again.
  if (mode == kModeReset) {
    SfcAlarmCount = 0;
    return c.ok();
  }
  if (!out || !alarmOut) return c.fail(RES_INVALID_VALUE, 2);
  if (!walkMode(mode) || (mode == MODE_NEXT && !w.started)) return c.fail(RES_INVALID_VALUE, 3);
  *alarmOut = 0;
  if (mode == MODE_FIRST) {
    w.started = false;
    w.delivered = 0;
    if (std::uint64_t r = alarmParent(c.t(), start, true, &w.parent, &w.kind); failed(r)) return c.callee(r, 4);
    if (w.kind == 0) return c.fail(RES_NOT_BLOCK, 5);
    if (kindOf(start) == OK_PARA) w.kind = OK_PARA;
    w.started = true;
  }
  // The alarms of an SFC chart are counted once per chart: again when the
  // count was cleared or belongs to another chart.
  if (w.kind == OK_SFC_BODY && (SfcAlarmCount == 0 || w.counted != w.parent)) {
    std::uint16_t count = 0;
    for (std::int32_t m = MODE_FIRST;; m = MODE_NEXT) {
      std::uint64_t r =
          tms_PcLinkNextWithFilterMod(c.t(), m, LK_CONTENT, w.parent, srv_SelectAlarms, w.cursor, alarmOut);
      if (errorId(r) == TMS_LINK_NONE) break;
      if (failed(r)) return c.callee(r, 6);
      // The count stops at 65535 instead of wrapping to 0, which would read as a cleared count.
      if (count < 0xFFFF) ++count;
    }
    *alarmOut = 0;
    SfcAlarmCount = count;
    w.counted = w.parent;
  }
  // With three alarms counted, the fourth call ends here without asking the store. A chart without
  // alarms ends on its first call, as 0 is not less than 0.
  if (w.kind == OK_SFC_BODY && w.delivered >= SfcAlarmCount) {
    w.started = false;
    return c.end(RES_NO_PARA, 7);
  }
  std::uint64_t step =
      tms_PcLinkNextWithFilterMod(c.t(), mode, LK_CONTENT, w.parent, srv_SelectAlarms, w.cursor, alarmOut);
  if (errorId(step) == TMS_LINK_NONE) {
    *alarmOut = 0;
    w.started = false;
    return c.end(RES_NO_PARA, 8);
  }
  // No answer for a last link is singled out here, so a caller gets RES_OK for each alarm and
  // learns of the end from RES_NO_PARA.
  if (failed(step)) return c.callee(step, 9);
  // Counted as soon as the step succeeds, so an alarm whose details cannot be read still uses up
  // one place of the count.
  ++w.delivered;
  std::uint64_t alarm = *alarmOut;
  const void* p = nullptr;
  if (std::uint64_t r = recordRead(c.t(), alarm, OK_PARA, rec::para::kSize, &p); failed(r)) return c.callee(r, 10);
  std::uint64_t type = rec::para::paraTypeId.get(p);
  const void* pt = nullptr;
  if (std::uint64_t r = recordRead(c.t(), type, OK_PARA_TYPE, rec::para_type::kSize, &pt); failed(r))
    return c.callee(r, 11);
  // Copies the full width of the stored name, so typeName has to be at least that wide.
  std::memcpy(out->typeName, rec::para_type::name.raw(pt), rec::para_type::name.width);
  if (std::uint64_t r = alarmType(c, type, out, 12); failed(r)) return r;
  // The owner whose host object is named: the block walked for a parameter,
  // the start object of a block or chart (Jix charts included).
  if (w.kind == OK_PARA) w.owner = w.parent;
  else if (w.kind == OK_BLOCK || w.kind == OK_SFC_BODY || w.kind == OK_JIX_BODY) w.owner = start;
  std::int32_t linkType = 0, index = 0;
  OD linked{};
  // The links are stepped with the same mode as the alarms, one link per alarm. If the owner has
  // one link and three alarms, the second and third alarm find no further link and carry the first
  // descriptor again.
  std::uint64_t l = srv_LinksGet(c.t(), mode, w.owner, kHostLinkAlarms, 0, w.linkCursor, &linkType, &index, &linked);
  if (failed(l) && !isAnyOf(errorId(l), {TMS_LINK_NONE, TMS_LINK_LAST})) return c.callee(l, 13);
  if (errorId(l) != TMS_LINK_NONE) w.descriptor = linked;  // after "none" the earlier descriptor stays
  out->owner = w.descriptor;
  return c.ok();
}

// ---- setters -------------------------------------------------------------------------

std::uint64_t blockAttrSet(std::uint64_t block, const GlBlockAttr* attr, std::uint16_t t) {
  Call c(kBlockAttr, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!attr) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 3);
  // The three switch pairs are checked before anything changes.
  for (int i = 1; i < 4; ++i)
    if (attr->pair[i][0] == 1 && attr->pair[i][1] != 0 && attr->pair[i][1] != 1) return c.fail(RES_INVALID_VALUE, 4);
  // Runs after the checks and before the attributes are set; if it fails, the attributes are left
  // unchanged.
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), block, 0, 0); failed(r)) return c.callee(r, 5);
  std::uint8_t record[SRV_BLOCK_ATTR_SET_SIZE] = {};
  // Where each pair lies in the server's record, eight bytes apiece. Bytes 16 to 23 belong to no
  // pair and stay zero. The first pair is copied without a range check.
  static constexpr std::size_t kPairAt[4] = {0, 8, 24, 32};
  for (int i = 0; i < 4; ++i) std::memcpy(record + kPairAt[i], attr->pair[i], 8);
  std::uint64_t r = srv_BlockAttributesSet(c.t(), block, record);
  // Ends the call under its own id, apart from the failures passed on below.
  if (errorId(r) == SRV_NOT_INSTANCE_SPECIFIC) return c.end(SRV_NOT_INSTANCE_SPECIFIC, 6);
  if (failed(r)) return c.callee(r, 7);
  return c.ok();
}

// Converts a copy of a value text into the stored notation of a parameter's
// type. Answers 0, or the call's ending for a refusal or a failure.
std::uint64_t convertValue(Call& c, std::uint64_t type, char* text, std::uint16_t location, bool* refused) {
  *refused = false;
  std::uint64_t r = srv_ValueToIecConvert(c.t(), type, 1, text, nullptr);
  if (isAnyOf(errorId(r), {SRV_VALUE_SYNTAX, SRV_VALUE_TOO_LONG, SRV_VALUE_RANGE})) {
    *refused = true;
    // This is the bare id and not a finished result: the caller sees refused set and ends the call
    // itself, with c.fail in varAttrSet and with c.end in valueCheck.
    return errorId(r);
  }
  if (failed(r)) return c.callee(r, location);
  return 0;
}

// Runs in a fixed order: normalise the texts, update the time stamp, set the value, set the
// attributes, rename, and last write the value back to the caller. Each step returns on failure,
// and nothing here undoes the steps before it.
std::uint64_t varAttrSet(std::uint64_t para, GlVarAttr* attr, std::uint16_t t) {
  Call c(kVarAttr, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!attr) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 3);
  // Normalised copies of the caller's texts.
  char value[kValueSize] = {};
  std::memcpy(value, attr->value, strnlen(attr->value, kValueSize - 1));
  if (std::uint64_t r = srv_Expand(value, 0, kValueSize); failed(r)) return c.callee(r, 4);
  // Holds 16 characters and the terminator. The text of the fourth slot is normalised like the
  // value; the other three are taken as given.
  char slot4[17] = {};
  std::memcpy(slot4, attr->slot[3].text, strnlen(attr->slot[3].text, sizeof slot4 - 1));
  if (std::uint64_t r = srv_Expand(slot4, 0, sizeof slot4); failed(r)) return c.callee(r, 5);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), para, 1, 0); failed(r)) return c.callee(r, 6);
  if (attr->setValue) {
    const void* p = nullptr;
    if (std::uint64_t r = recordRead(c.t(), para, OK_PARA, rec::para::kSize, &p); failed(r)) return c.callee(r, 7);
    // Refuses a parameter with bit 0x04 set and the other tested bits clear. Flags 0x0C are
    // refused, since 0x08 is not in the mask, while 0x05 is let through.
    if ((rec::para::flags.get(p) & 0x97) == 4) return c.fail(RES_VALUE_NOT_SETTABLE, 8);
    char converted[kValueSize];
    std::memcpy(converted, value, kValueSize);
    converted[kValueSize - 1] = '\0';
    bool refused = false;
    // A non-zero answer has two meanings: with refused set it is a bare id that still has to end
    // the call, otherwise it is the result of a call already ended.
    if (std::uint64_t r = convertValue(c, rec::para::paraTypeId.get(p), converted, 9, &refused); r)
      return refused ? c.fail(static_cast<std::uint32_t>(r), 9) : r;
    std::uint64_t s = srv_ValueSet(c.t(), 0, para, converted, nullptr, 0, 0, nullptr);
    // A value equal to the stored one also ends the call here, so the attributes and the new name
    // are then not applied.
    if (isAnyOf(errorId(s), {SRV_VALUE_NOT_SETTABLE, SRV_VALUE_UNCHANGED})) return c.fail(errorId(s), 10);
    if (failed(s)) return c.callee(s, 10);
    std::memcpy(value, converted, kValueSize);
  }
  std::uint8_t record[SRV_PARA_ATTR_SET_SIZE] = {};
  std::memcpy(record, attr->attr, sizeof attr->attr);
  for (int i = 0; i < 4; ++i) {
    // Four slots of 28 bytes from offset 48, so the fourth starts at 132 and ends at 160, where
    // the comment switch follows. In each slot the last four bytes stay zero and terminate a text
    // of full 16 characters.
    std::uint8_t* slot = record + 48 + 28 * i;
    const std::int32_t one = 1;
    std::memcpy(slot, &attr->slot[i].set, 4);
    std::memcpy(slot + 4, &one, 4);
    const char* text = i == 3 ? slot4 : attr->slot[i].text;
    std::memcpy(slot + 8, text, strnlen(text, 16));
  }
  std::memcpy(record + 160, &attr->setComment, 4);
  std::memcpy(record + 164, attr->comment, strnlen(attr->comment, sizeof attr->comment - 1));
  std::uint64_t a = srv_ParaAttributesSet(c.t(), para, record, 0);
  std::uint32_t aid = errorId(a);
  // Translated, so that the caller sees the same id as for a value text that cannot be read.
  if (aid == RES_VALUE_DOES_NOT_FIT) return c.fail(SRV_VALUE_SYNTAX, 11);
  if (isAnyOf(aid, {SRV_ATTR_TEXT_TOO_LONG, SRV_VALUE_RANGE, RES_ALREADY_IN_FOLDER})) return c.fail(aid, 11);
  // Having no attribute to set is accepted, so a call that just sets the value or renames goes on.
  if (aid != 0 && aid != SRV_ATTR_NOTHING_SET) return c.callee(a, 12);
  if (attr->rename == 1) {
    char name[54] = {};
    std::memcpy(name, attr->newName, strnlen(attr->newName, sizeof attr->newName));
    // The name is checked before the rename, so that a taken or refused name is reported under its
    // own id.
    std::uint64_t n = srv_JixParaNameCheck(c.t(), para, name, 0);
    if (isAnyOf(errorId(n), {RES_EXISTS, SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG}))
      return c.fail(errorId(n), 13);
    if (failed(n)) return c.callee(n, 13);
    if (std::uint64_t r = srv_JixParaRename(c.t(), para, name); failed(r)) return c.callee(r, 14);
  }
  // Reached when every step has succeeded; the caller then finds the value in the converted
  // notation that was stored.
  if (attr->setValue) std::memcpy(attr->value, value, kValueSize);
  return c.ok();
}

// Runs the same normalising, flag test and conversion as varAttrSet but stores nothing. The
// caller's buffer is rewritten and must hold kValueSize bytes.
std::uint64_t valueCheck(std::uint64_t para, char* value, std::uint16_t t) {
  Call c(kValueCheck, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!value) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 3);
  char text[kValueSize] = {};
  std::memcpy(text, value, strnlen(value, kValueSize - 1));
  if (std::uint64_t r = srv_Expand(text, 0, kValueSize); failed(r)) return c.callee(r, 4);
  // Written back before the tests, so even a refused value comes back normalised. The converted
  // text replaces it only on success.
  std::memcpy(value, text, kValueSize);  // the caller's 257 bytes, normalised
  const void* p = nullptr;
  if (std::uint64_t r = recordRead(c.t(), para, OK_PARA, rec::para::kSize, &p); failed(r)) return c.callee(r, 5);
  // The same test as in varAttrSet, but here the answer is an outcome of the check and ends the
  // call with c.end.
  if ((rec::para::flags.get(p) & 0x97) == 4) return c.end(RES_VALUE_NOT_SETTABLE, 6);
  text[kValueSize - 1] = '\0';
  bool refused = false;
  if (std::uint64_t r = convertValue(c, rec::para::paraTypeId.get(p), text, 7, &refused); r)
    return refused ? c.end(static_cast<std::uint32_t>(r), 7) : r;
  std::memcpy(value, text, kValueSize);
  return c.ok();
}

}  // namespace
}  // namespace talvex::gl::block_views

// The Serial is constructed before the Call inside plugs and so outlives it; the other entry
// points below are built the same way.
TALVEX_API TvResult gl_PlugsGet(int32_t mode, TvObjectId start, int32_t selector, TvObjectId* plug, OutPlug* out,
                                TvTransaction t) {
  const talvex::Serial serial;
  return talvex::gl::block_views::plugs(mode, start, selector, plug, out, t);
}

TALVEX_API TvResult gl_SignalsGet(int32_t mode, TvObjectId para, OutSignal* out, TvTransaction t) {
  const talvex::Serial serial;
  return talvex::gl::block_views::signals(mode, para, out, t);
}

TALVEX_API TvResult gl_AlarmsGet(int32_t mode, TvObjectId start, OutAlarm* out, TvTransaction t) {
  const talvex::Serial serial;
  namespace views = talvex::gl::block_views;
  // The null alarm pointer is accepted because v60 is false.
  return views::alarms(views::alarmWalk, views::kAlarms, false, mode, start, nullptr, out, t);
}

TALVEX_API TvResult gl_AlarmsGetV6_0(int32_t mode, TvObjectId start, TvObjectId* alarm, OutAlarm* out,
                                     TvTransaction t) {
  const talvex::Serial serial;
  namespace views = talvex::gl::block_views;
  return views::alarms(views::alarmWalkV60, views::kAlarmsV60, true, mode, start, alarm, out, t);
}

TALVEX_API TvResult gl_AlarmsGetV6_0_1(int32_t mode, TvObjectId start, TvObjectId* alarm, OutAlarm* out,
                                       TvTransaction t) {
  const talvex::Serial serial;
  return talvex::gl::block_views::alarmsV601(mode, start, alarm, out, t);
}

TALVEX_API TvResult gl_BlockAttrSet(TvObjectId block, const GlBlockAttr* attr, TvTransaction t) {
  const talvex::Serial serial;
  return talvex::gl::block_views::blockAttrSet(block, attr, t);
}

TALVEX_API TvResult gl_VarAttrSet(TvObjectId para, GlVarAttr* attr, TvTransaction t) {
  const talvex::Serial serial;
  return talvex::gl::block_views::varAttrSet(para, attr, t);
}

TALVEX_API TvResult gl_VarValueCheck(TvObjectId para, char value[GL_VAR_VALUE_SIZE], TvTransaction t) {
  const talvex::Serial serial;
  return talvex::gl::block_views::valueCheck(para, value, t);
}
