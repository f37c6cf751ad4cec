// Connections, variable assignments and runtime groups written by the IEC
// view: a sink wired to a source, a global variable or a text, the wire
// removed; a block or chart variable assigned to a chart's interface variable;
// runtime groups made in a task, changed and deleted.
#include <cstring>

#include <records/proc_group.h>

#include "dots_representative.h"
#include "iec_program.h"

namespace talvex::iec::wiring_writers {
namespace {

// Makes, checks and removes wires, chart-interface assignments and runtime groups through server
// calls. The entry points open a Call under their own function id, stop at once if it has not
// begun, and settle the kinds of the ids given before they take the guard; then come a timestamp
// update and the calls that change data. Helpers report trouble as a Fail, which endWith turns
// into the result of the open Call. The small number passed with an error tells where in the
// function it arose, though a few places share one. Wires and assignments both send a zeroed
// connect record through srv_ConnectCheck and then srv_ConnectV811, so both calls see the same
// request.
constexpr std::int32_t kConnect = 0x50258;
constexpr std::int32_t kConnectV712 = 0x50259;
constexpr std::int32_t kConnectionDelete = 0x50262;
constexpr std::int32_t kAssign = 0x50A64;
constexpr std::int32_t kAssignmentDelete = 0x50A65;
constexpr std::int32_t kGroupWrite = 0x50641;
constexpr std::int32_t kGroupUpdate = 0x50642;
constexpr std::int32_t kGroupDelete = 0x50643;

// Several different server codes are folded into this one, so a caller cannot tell from it which
// rule the wire broke.
constexpr std::uint32_t kRefused = RES_CONNECTION_REFUSED;
constexpr std::uint32_t kNotInSequence = 0x10013;
constexpr std::int32_t kSinkGroup = IOT_PROC_GROUP;    // the sink kind 9
constexpr std::int32_t kSourceText = IOT_TEXTUAL_REF;  // the source kind 46 of a delete
// A byte offset into the connect record. With the width below, a text can fill bytes 224 to 736,
// so the record must be at least 737 bytes long.
constexpr std::size_t kTextAt = 224;                   // the text of a textual connection
// Characters without the closing zero; a buffer for the text needs one byte more.
constexpr std::size_t kTextWidth = 513;

namespace cr = rec::connect_record;
namespace ps = rec::para_attr_set;
namespace pg = rec::proc_group;

bool isIn(std::int32_t kind, std::initializer_list<std::int32_t> kinds) {
  for (std::int32_t k : kinds)
    if (k == kind) return true;
  return false;
}

// The SFC input kinds are accepted as sinks here, but kDeleteSinks does not hold them.
constexpr std::initializer_list<std::int32_t> kConnectSinks = {
    IOT_IN_VAR, IOT_IN_OUT_VAR, IOT_CHART_IN_VAR, IOT_CHART_IN_OUT_VAR, IOT_SFC_IN_VAR, IOT_SFC_IN_OUT_VAR,
    IOT_GLOBAL_VAR, kSinkGroup};
constexpr std::initializer_list<std::int32_t> kConnectSources = {IOT_OUT_VAR, IOT_CHART_OUT_VAR, IOT_SFC_OUT_VAR,
                                                                 IOT_GLOBAL_VAR};
constexpr std::initializer_list<std::int32_t> kDeleteSinks = {IOT_IN_VAR,     IOT_IN_OUT_VAR, IOT_CHART_IN_VAR,
                                                              IOT_CHART_IN_OUT_VAR, IOT_GLOBAL_VAR, kSinkGroup};
// A text counts as a source only for a delete, where it is named by an object id. When connecting,
// the text travels in the request and the source kind is not read.
constexpr std::initializer_list<std::int32_t> kDeleteSources = {IOT_OUT_VAR, IOT_CHART_OUT_VAR, IOT_GLOBAL_VAR,
                                                                kSourceText};
constexpr std::initializer_list<std::int32_t> kVariables = {IOT_IN_VAR,       IOT_OUT_VAR,       IOT_IN_OUT_VAR,
                                                            IOT_CHART_IN_VAR, IOT_CHART_OUT_VAR, IOT_CHART_IN_OUT_VAR};
constexpr std::initializer_list<std::int32_t> kChartVariables = {IOT_CHART_IN_VAR, IOT_CHART_OUT_VAR,
                                                                 IOT_CHART_IN_OUT_VAR};

// The kinds of both ends, checked against their lists.
struct Ends {
  // -1 marks an end whose kind was not read, as for the source of a textual connection.
  std::int32_t sink = -1, source = -1;
};
// The sink is judged first, so when both ends are bad the caller gets the sink's error. With
// readSource false the source id is not looked at and ends->source keeps its -1.
Fail endsChecked(std::uint16_t t, std::uint64_t sink, std::uint64_t source, std::initializer_list<std::int32_t> sinks,
                 std::initializer_list<std::int32_t> sources, std::uint32_t badSink, std::uint32_t badSource,
                 bool readSource, Ends* ends) {
  if (Fail f = iecKindOf(t, sink, &ends->sink, 3); f.any()) return f;
  if (!isIn(ends->sink, sinks)) return own(badSink, 4);
  if (!readSource) return {};
  if (Fail f = iecKindOf(t, source, &ends->source, 5); f.any()) return f;
  if (!isIn(ends->source, sources)) return own(badSource, 6);
  return {};
}

// The connection type of a request without text.
Fail typed(const Ends& ends, std::uint8_t* request) {
  // A global variable at one end makes kind 2, and the variant says which end it is: a block
  // output wired to a global gives variant 2, a global wired to a block input gives variant 1.
  const bool globalSink = ends.sink == IOT_GLOBAL_VAR, globalSource = ends.source == IOT_GLOBAL_VAR;
  if (globalSink || globalSource) {
    // Global to global is refused, and so is a global driving a runtime group. Both have to be
    // caught here, because the variant can name only one end.
    if ((globalSink && globalSource) || (globalSource && ends.sink == kSinkGroup)) return own(kRefused, 20);
    cr::kind.set(request, 2);
    cr::variant.set(request, globalSink ? 2 : 1);
    return {};
  }
  // Without a global the variant stays at the 0 of the caller's cleared record.
  cr::kind.set(request, ends.sink == kSinkGroup ? 3 : 1);
  return {};
}

// srv_ConnectV811 with the writers' mapping.
Fail connected(std::uint16_t t, std::uint64_t sink, std::uint64_t source, std::uint8_t* request) {
  // Maps fewer codes than the callers do after srv_ConnectCheck, since that check has already
  // passed when this runs; other failures go through callee.
  std::uint64_t r = srv_ConnectV811(t, sink, source, request, 0, 0);
  if (errorId(r) == RES_VALUE_NOT_SETTABLE) return own(0x10025, 40);
  if (errorId(r) == 0x100C2) return own(kRefused, 41);
  if (failed(r)) return callee(r, 42);
  return {};
}

// Shared by both connect entry points. A null or empty text means a wire between two objects. With
// a text, the source id is still handed to the server, but its kind is not checked.
std::uint64_t connect(std::int32_t fid, std::uint64_t sink, std::uint64_t source, const std::int32_t* attribute,
                      const char* text, std::uint16_t t) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  // Tested only after the Call has begun, so that a null pointer is reported through it. The
  // attribute is required even for sinks that never use it.
  if (!attribute) return c.fail(RES_INVALID_VALUE, kNullAt);
  const bool textual = text && text[0];
  Ends ends;
  if (Fail f = endsChecked(c.t(), sink, source, kConnectSinks, kConnectSources, RES_BAD_SINK, RES_BAD_SOURCE,
                           !textual, &ends);
      f.any())
    return endWith(c, f);
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  std::uint64_t r = srv_TimestampUpdate(c.t(), sink, 1, 0);
  if (failed(r)) return c.callee(r, 10);
  std::uint8_t request[SRV_CONNECT_RECORD_SIZE] = {};
  if (textual) {
    cr::kind.set(request, 9);
    // Copies no closing zero. The cleared record supplies it for shorter texts, and a text of the
    // full 513 characters has none inside its field.
    std::memcpy(request + kTextAt, text, strnlen(text, kTextWidth));
  } else if (Fail f = typed(ends, request); f.any()) {
    return endWith(c, f);
  }
  // Asks for the verdict before anything is wired, with the very record that connected() sends
  // afterwards.
  r = srv_ConnectCheck(c.t(), sink, source, request, 1, 0, 0);
  std::uint32_t e = errorId(r);
  if (e == RES_VALUE_NOT_SETTABLE) return c.fail(0x10025, 20);
  if (isAnyOf(e, {0x100C2, 0x1025F, 0x1026B})) return c.fail(kRefused, 22);
  if (e == 0x100C4) return c.fail(kRefused, 23);
  // These codes reach the caller unchanged. The range starts just after 0x1026B, which the refusal
  // test above has already taken.
  if (isAnyOf(e, {0x10072, 0x10082, RES_CONNECTION_REFUSED}) || (e >= 0x1026C && e <= 0x10273)) return c.fail(e, 32);
  if (failed(r)) return c.callee(r, 33);
  if (Fail f = connected(c.t(), sink, source, request); f.any()) return endWith(c, f);
  // Only plain block and chart inputs take the attribute; for in-out variables, SFC inputs,
  // globals and groups it is ignored.
  if (ends.sink == IOT_IN_VAR || ends.sink == IOT_CHART_IN_VAR) {
    // The first attribute of the sink: its change flag, then the value.
    std::uint8_t attributes[ps::kSize] = {};
    ps::set1.set(attributes, 1);
    ps::value1.set(attributes, *attribute);
    r = srv_ParaAttributesSet(c.t(), sink, attributes, 0);
    e = errorId(r);
    if (isAnyOf(e, {0x10014, RES_OUT_OF_RANGE, RES_TEXT_TOO_LONG})) return c.fail(RES_INVALID_VALUE, 45);
    // Codes 111 and RES_VALUE_DOES_NOT_FIT are let through: the wire is already made, and the call
    // still ends with RES_OK although the attribute was not accepted.
    if (failed(r) && !isAnyOf(e, {111, RES_VALUE_DOES_NOT_FIT})) return c.callee(r, 46);
  }
  return c.end(RES_OK, 50);
}

// The direction of an assignment: an output chart variable is written by the
// variable, any other chart variable feeds it.
struct Wire {
  std::uint64_t sink, source;
};
Fail assignmentEnds(std::uint16_t t, std::uint64_t variable, std::uint64_t chartVariable, Wire* wire) {
  // Holds the variable's kind first and the chart variable's afterwards. The direction is chosen
  // from the second, so the order of the two reads must stay.
  std::int32_t kind = -1;
  if (Fail f = iecKindOf(t, variable, &kind, 3); f.any()) return f;
  // Each end is only looked up in its own list; whether the two kinds suit each other is not
  // compared here.
  if (!isIn(kind, kVariables)) return own(RES_WRONG_KIND, 4);
  if (Fail f = iecKindOf(t, chartVariable, &kind, 5); f.any()) return f;
  if (!isIn(kind, kChartVariables)) return own(RES_WRONG_KIND, 6);
  *wire = kind == IOT_CHART_OUT_VAR ? Wire{chartVariable, variable} : Wire{variable, chartVariable};
  return {};
}

// The scan-property rule of runtime groups.
Fail scanChecked(std::uint16_t reduction, std::uint16_t phase, std::uint16_t atReduction, std::uint16_t atPhase) {
  // A power of two has a single bit set: 8 & 7 is 0 and passes, 6 & 5 is 4 and fails. Zero would
  // pass the bit test too, hence its own condition.
  if (reduction == 0 || (reduction & (reduction - 1)) != 0) return own(0x10011, atReduction);
  // With reduction 4 the phases 0 to 3 are good; with reduction 1 only phase 0 is.
  if (phase >= reduction) return own(0x10012, atPhase);
  return {};
}

// The caller's group record: reduction 0 written back as 1, texts copied.
bool groupInput(IecProcGroupRecord* rec, char* name, char* comment) {
  // Changes the caller's own record, and does so even when the call fails later on.
  if (rec->reduction == 0) rec->reduction = 1;
  // If the name cannot be copied, the comment copy is skipped and its buffer stays unfilled, so
  // callers must test the result before they use either text.
  return padCopy(rec->name, sizeof rec->name, name, 24, 22) &&
         padCopy(rec->comment, sizeof rec->comment, comment, 81, 80);
}

}  // namespace

extern "C" {

TALVEX_API TvResult iec_Connect(TvObjectId sink, TvObjectId source, int32_t* attribute, TvTransaction t) {
  return connect(kConnect, sink, source, attribute, nullptr, t);
}

TALVEX_API TvResult iec_ConnectV712(TvObjectId sink, TvObjectId source, IecConnectRecordV712* rec, TvTransaction t) {
  // Passes a null attribute on, so that connect reports the missing record under this function's
  // id.
  if (!rec) return connect(kConnectV712, sink, source, nullptr, nullptr, t);
  char text[kTextWidth + 1];
  if (!padCopy(rec->text, sizeof rec->text, text, sizeof text, kTextWidth)) {
    // The text fails before connect is entered, so a Call is opened here to carry the error; on
    // the normal path connect opens the only one.
    Call c(kConnectV712, t, TM_WRITE, Via::Server);
    if (!c.begun()) return c.result();
    return c.fail(RES_INVALID_VALUE, kBadTextAt);
  }
  return connect(kConnectV712, sink, source, &rec->attribute, text, t);
}

TALVEX_API TvResult iec_ConnectionDelete(TvObjectId sink, TvObjectId source, TvTransaction t) {
  Call c(kConnectionDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  Ends ends;
  // The source is read in every case here, so a textual connection is removed by giving the id of
  // its text object.
  if (Fail f = endsChecked(c.t(), sink, source, kDeleteSinks, kDeleteSources, RES_BAD_SINK, RES_BAD_SOURCE, true,
                           &ends);
      f.any())
    return endWith(c, f);
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  std::uint64_t r = srv_TimestampUpdate(c.t(), sink, 1, 0);
  if (failed(r)) return c.callee(r, 10);
  r = srv_ConnectDelete(c.t(), sink, source, 0, 0, 0, 0);
  // Passed on as it is. iec_ProcessingGroupDelete, by contrast, takes the same code as no
  // obstacle.
  if (errorId(r) == 33) return c.fail(33, 20);
  if (errorId(r) == 0x10052) return c.fail(RES_INVALID_VALUE, 21);
  if (failed(r)) return c.callee(r, 22);
  return c.end(RES_OK, 30);
}

TALVEX_API TvResult iec_VarJixVarAssign(TvObjectId variable, TvObjectId chartVariable, TvTransaction t) {
  Call c(kAssign, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  Wire wire{};
  if (Fail f = assignmentEnds(c.t(), variable, chartVariable, &wire); f.any()) return endWith(c, f);
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  // Stamps the block or chart variable whichever way the wire runs, so this is not always the
  // sink.
  std::uint64_t r = srv_TimestampUpdate(c.t(), variable, 1, 0);
  if (failed(r)) return c.callee(r, 10);
  std::uint8_t request[SRV_CONNECT_RECORD_SIZE] = {};
  cr::kind.set(request, SRV_CONN_INTERFACE);
  // From here on the ends go in wire order, not in the order of the arguments: for an output chart
  // variable the two are swapped.
  r = srv_ConnectCheck(c.t(), wire.sink, wire.source, request, 1, 0, 0);
  std::uint32_t e = errorId(r);
  if (e == RES_VALUE_NOT_SETTABLE) return c.fail(0x10025, 20);
  if (isAnyOf(e, {0x100C2, 0x1026B})) return c.fail(kRefused, 21);
  if (e == 0x100C4) return c.fail(kRefused, 23);
  if (isAnyOf(e, {0x10072, 0x10082, RES_CONNECTION_REFUSED, 0x1026C})) return c.fail(e, 25);
  // Differs from connect, where 0x1025F becomes a refusal and 0x1026D to 0x10273 are passed on
  // unchanged.
  if (e == 0x1025F || (e >= 0x1026D && e <= 0x10273)) return c.fail(RES_INVALID_VALUE, 30);
  if (failed(r)) return c.callee(r, 33);
  if (Fail f = connected(c.t(), wire.sink, wire.source, request); f.any()) return endWith(c, f);
  return c.end(RES_OK, 50);
}

TALVEX_API TvResult iec_VarJixVarAssignmentDelete(TvObjectId variable, TvObjectId chartVariable, TvTransaction t) {
  Call c(kAssignmentDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  Wire wire{};
  if (Fail f = assignmentEnds(c.t(), variable, chartVariable, &wire); f.any()) return endWith(c, f);
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  std::uint64_t r = srv_TimestampUpdate(c.t(), variable, 1, 0);
  if (failed(r)) return c.callee(r, 10);
  // Must name the ends in the same direction as the assignment was made, which holds because both
  // functions take them from assignmentEnds.
  r = srv_ParaInterfaceAssignmentDelete(c.t(), wire.sink, wire.source);
  if (errorId(r) == 33) return c.fail(33, 20);
  if (errorId(r) == 0x10052) return c.fail(RES_INVALID_VALUE, 21);
  if (failed(r)) return c.callee(r, 22);
  return c.end(RES_OK, 30);
}

TALVEX_API TvResult iec_ProcessingGroupWrite(TvObjectId task, TvObjectId position, IecProcGroupRecord* rec,
                                             TvObjectId* newGroup, TvTransaction t) {
  Call c(kGroupWrite, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!rec || !newGroup) return c.fail(RES_INVALID_VALUE, kNullAt);
  *newGroup = 0;
  char name[24], comment[81];
  // The outcome is kept and reported later, so that a wrong task or position is reported ahead of
  // a bad text.
  const bool textsGood = groupInput(rec, name, comment);
  if (kindOf(task) != OK_AS_TASK) return c.fail(RES_NOT_TASK_ANCHOR, 3);
  switch (kindOf(position)) {
    case OK_AS_TASK:
    case OK_BLOCK:
    case OK_PROC_GROUP: break;
    // A chart can serve as a position only if its IEC kind is SFC, which the object kind alone
    // does not tell.
    case OK_CHART: {
      std::int32_t kind = -1;
      if (Fail f = iecKindOf(c.t(), position, &kind, 4); f.any()) return endWith(c, f);
      if (kind != IOT_SFC) return c.fail(RES_WRONG_POSITION_KIND, 5);
      break;
    }
    default: return c.fail(RES_WRONG_POSITION_KIND, 6);
  }
  if (!textsGood) return c.fail(RES_INVALID_VALUE, kBadTextAt);
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  std::uint64_t r = srv_TimestampUpdate(c.t(), task, 1, 0);
  if (failed(r)) return c.callee(r, 10);
  if (Fail f = nameChecked(c.t(), name, OK_PROC_GROUP, 16, 17, 18); f.any()) return endWith(c, f);
  if (Fail f = scanChecked(rec->reduction, rec->phase, 19, 20); f.any()) return endWith(c, f);
  // A copy, because the conversion below replaces the id in place with that of the element in the
  // task's run sequence.
  std::uint64_t place = position;
  if (kindOf(position) != OK_AS_TASK) {
    r = srv_ObjectProcSeqElemIdConvert(c.t(), task, &place);
    if (isAnyOf(errorId(r), {35, SRV_RUN_ELEM_NOT_IN_CONTAINER})) return c.fail(kNotInSequence, 25);
    if (failed(r)) return c.callee(r, 26);
    std::uint64_t owner = 0;
    if (failed(r = tms_PcLinkParentGet(c.t(), LK_RUN_SEQ, place, &owner))) return c.callee(r, 30);
    // The task must be the direct parent in the run sequence; an element whose parent is a runtime
    // group is turned away even if that group runs in the task.
    if (owner != task) return c.fail(kNotInSequence, 31);
  } else if (position != task) {
    // A task given as the position must be the target task itself; it needs no conversion.
    return c.fail(kNotInSequence, 35);
  }
  std::uint8_t create[SRV_PROC_GROUP_CREATE_SIZE] = {};
  // The length limits keep name and comment within 22 and 80 characters, and the cleared record
  // provides the zeros after shorter ones.
  std::memcpy(create + SRV_PGC_NAME, name, strnlen(name, 22));
  std::memcpy(create + SRV_PGC_COMMENT, comment, strnlen(comment, 80));
  std::memcpy(create + SRV_PGC_PHASE, &rec->phase, 2);
  std::memcpy(create + SRV_PGC_REDUCTION, &rec->reduction, 2);
  std::uint64_t group = 0;
  r = srv_ProcGroupCreate(c.t(), task, create, &group);
  if (isAnyOf(errorId(r), {12, RES_NAME_IN_USE})) return c.fail(RES_EXISTS, 40);
  // Code 100 does not stop the call; the group id is used as after a success.
  if (failed(r) && errorId(r) != 100) return c.callee(r, 41);
  // Creating the group does not yet place it; this step does. *newGroup is filled only afterwards,
  // so a failure here leaves the caller with 0.
  if (failed(r = srv_ObjectAsTaskAssign(c.t(), group, task, place, 0))) return c.callee(r, 50);
  *newGroup = group;
  return c.end(RES_OK, 60);
}

TALVEX_API TvResult iec_ProcessingGroupUpdate(TvObjectId group, IecProcGroupRecord* rec, TvTransaction t) {
  Call c(kGroupUpdate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!rec) return c.fail(RES_INVALID_VALUE, kNullAt);
  char name[24], comment[81];
  const bool textsGood = groupInput(rec, name, comment);
  if (kindOf(group) != OK_PROC_GROUP) return c.fail(RES_NOT_PROC_GROUP, 3);
  if (!textsGood) return c.fail(RES_INVALID_VALUE, kBadTextAt);
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  std::uint64_t r = srv_TimestampUpdate(c.t(), group, 1, 0);
  if (failed(r)) return c.callee(r, 5);
  if (Fail f = nameChecked(c.t(), name, OK_PROC_GROUP, 11, 12, 13); f.any()) return endWith(c, f);
  if (Fail f = scanChecked(rec->reduction, rec->phase, 15, 20); f.any()) return endWith(c, f);
  // The program limits the search for another group of the same name further down.
  std::uint64_t program = 0;
  if (failed(r = dots_RepresentativeIdGet(c.t(), group, TMS_REPRESENTATIVE_PROGRAM, &program))) return c.callee(r, 25);
  r = srv_ObjectNameIdentityCheck(c.t(), group, name);
  // On 141 the search and the rename are both skipped, and only comment, reduction and phase are
  // written.
  if (errorId(r) != 141) {
    if (failed(r)) return c.callee(r, 33);
    std::uint64_t holder = 0;
    r = srv_ObjectNameExist(c.t(), name, OK_PROC_GROUP, program, &holder);
    std::uint32_t e = errorId(r);
    // Finding the group itself under the new name is no clash; only a different holder is.
    if ((e == 0 || e == 121) && holder != 0 && holder != group) return c.fail(RES_EXISTS, 30);
    // Code 24 goes on to the rename just like 0 and 121; any other code ends the call.
    if (e != 0 && e != 121 && e != 24) return c.callee(r, 31);
    if (failed(r = srv_ObjectRename(c.t(), name, group, 0, 0, 0))) return c.callee(r, 32);
  }
  if (failed(r = srv_ObjectCommentSet(c.t(), group, comment))) return c.callee(r, 40);
  void* w = nullptr;
  if (failed(r = tms_ObjectWrite(c.t(), group, &w))) return c.callee(r, 45);
  // Checks that the record is large enough before the setters write at their offsets in it.
  if (!recordHolds(group, pg::kSize)) return c.fail(RES_DB_INCONSISTENT, 45);
  // Reduction and phase go straight into the record rather than through a server call, so
  // scanChecked above has to stay ahead of these lines.
  pg::reduction.set(w, rec->reduction);
  pg::phase.set(w, rec->phase);
  return c.end(RES_OK, 50);
}

TALVEX_API TvResult iec_ProcessingGroupDelete(TvObjectId group, TvTransaction t) {
  Call c(kGroupDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(group) != OK_PROC_GROUP) return c.fail(RES_NOT_PROC_GROUP, 3);
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  std::uint64_t r = srv_TimestampUpdate(c.t(), group, 1, 0);
  if (failed(r)) return c.callee(r, 5);
  std::uint8_t cursor[16] = {};
  std::uint64_t member = 0;
  // One step is enough: any first member, whether or not it is also the last, means the group is
  // not empty and may not be deleted.
  r = tms_PcLinkNext(c.t(), MODE_FIRST, LK_RUN_SEQ, group, cursor, &member);
  switch (linkGot(r)) {
    case Got::Item:
    case Got::Last: return c.fail(0x1000C, 10);
    case Got::None: break;
    case Got::Failed: return c.callee(r, 11);
  }
  // The group can be the sink of a wire, which has to go before the group does. Source 0 names no
  // particular source, and code 33 is accepted so that an unwired group can be deleted too.
  r = srv_ConnectDelete(c.t(), group, 0, 0, 0, 0, 0);
  if (failed(r) && errorId(r) != 33) return c.callee(r, 20);
  std::uint64_t container = 0;
  if (failed(r = srv_ProcGroupDelete(c.t(), group, &container))) return c.callee(r, 30);
  return c.end(RES_OK, 40);
}

}  // extern "C"

}  // namespace talvex::iec::wiring_writers
