// The IEC view's connections: the sinks a source feeds, the sources of a sink
// (textual references included in the versioned readers), the variable an
// SFC operand reads, and the SFC operands that read a variable.
#include <talvex/iec.h>

#include <cstring>

#include <morrin.h>
#include <morrin/params/connections.h>
#include <morrin/iec/iec.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/params/values.h>
#include <quassel.h>
#include <records/prim_expr.h>

#include "gl_error.h"
#include "iec_steps.h"

namespace talvex::iec::connections {
namespace {

// Walks connections one step per call and turns the server's answers into the IEC view's results,
// kinds and connection classes. A walk starts with MODE_FIRST, which checks the kind of the start
// object; later calls continue from a thread-local state, so they must come from the same thread
// and use the same reader. The last connection is delivered together with its end mark, as
// RES_LAST_ITEM, while RES_NO_ITEM comes without a usable object. The lookup of an SFC operand's
// variable is the exception: it needs a single call and keeps no state.
constexpr std::int32_t kSinksGet = 0x50BB8;
constexpr std::int32_t kSinksGetV701 = 0x50BB9;
constexpr std::int32_t kSourcesGet = 0x50C1C;
constexpr std::int32_t kSourcesGetV60 = 0x50C1D;
constexpr std::int32_t kSourcesGetV701 = 0x50C1E;
constexpr std::int32_t kPrimExprVarGet = 0x50C26;
constexpr std::int32_t kProgrammedAccessesGet = 0x50C80;

// The server's connection types that the IEC view shows as system connections.
bool systemType(std::int32_t type) { return type == 8 || type == 15; }

// The sink's attribute "inverted" (a sink without it is not inverted).
std::uint64_t invertedOf(std::uint16_t t, std::uint64_t sink, std::int32_t* inverted) {
  *inverted = 0;
  // The absent attribute is an ordinary case here, not an error, so callers can pass on each
  // failure they get from this function.
  std::uint64_t r = srv_AttrGet(t, sink, "inverted", inverted);
  if (errorId(r) == SRV_ATTR_ABSENT) {
    *inverted = 0;
    return 0;
  }
  return r;
}

// The server's connection walk state of each first/next reader, and the kind
// of the sink the source readers tested at their last MODE_FIRST.
struct WalkState {
  std::uint8_t state[16] = {};
  // Kept because the later calls of a walk don't test the sink again, yet must still know whether
  // to ask for its "inverted" attribute.
  std::uint16_t sinkKind = 0;
};
// One state per reader and thread: walks of different readers can be interleaved, but a second
// walk of the same reader on a thread overwrites the first. iec_SourcesGet and gld_SourcesGet
// share g_sources, so they count as one reader.
alignas(8) thread_local WalkState g_sinks, g_sinksV701, g_sources, g_sourcesV60, g_sourcesV701, g_accesses;

// ---- Sinks ---------------------------------------------------------------------------

std::uint64_t sinksGet(bool v701, std::int32_t option, std::int32_t mode, std::uint64_t source, std::uint64_t* sink,
                       std::int32_t* iecKind, std::int32_t* connClass, std::int32_t* inverted, std::uint16_t t) {
  WalkState& w = v701 ? g_sinksV701 : g_sinks;
  Call c(v701 ? kSinksGetV701 : kSinksGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!sink || !iecKind || !connClass || !inverted) return c.fail(RES_INVALID_VALUE, kNullAt);
  *inverted = 0;
  // The source is tested at the start of a walk; follow-up calls skip this and rely on the state.
  if (mode == MODE_FIRST && !isAnyOf(kindOf(source), {OK_PARA, OK_GLOBAL_VAR})) return c.fail(RES_BAD_SOURCE, 3);
  std::int32_t type = 0, sinkKind = 0;
  // The option reaches the server in the V701 branch; the other reader passes a fixed 0.
  std::uint64_t r = v701 ? srv_ConnectSinksGetV701(c.t(), mode, source, srv_FilterPrimExprs, w.state, sink, &type,
                                                   &sinkKind, option)
                         : srv_ConnectSinksGet(c.t(), mode, source, srv_FilterPrimExprs, w.state, sink, &type,
                                               &sinkKind, 0);
  std::uint32_t e = errorId(r);
  if (e == SRV_NO_CONNECTION) return c.end(RES_NO_ITEM, 17);
  // SRV_LAST_CONNECTION has a nonzero id but comes with a valid sink, so it must go on to fill the
  // outputs. For a source with two sinks the server's answers 0 and SRV_LAST_CONNECTION become
  // RES_OK at 12 and RES_LAST_ITEM at 13.
  if (e != 0 && e != SRV_LAST_CONNECTION) return c.callee(r, 19);
  if (std::uint64_t k = srv_IecObjectTypeGet(c.t(), *sink, iecKind); failed(k)) return c.callee(k, 10);
  // For system connections inverted stays at the 0 set above; the attribute is read for other
  // connections that end at a parameter.
  if (systemType(type)) {
    *connClass = ICC_INTERFACE_OLD;
  } else {
    *connClass = ICC_OTHER;
    if (sinkKind == OK_PARA)
      if (std::uint64_t a = invertedOf(c.t(), *sink, inverted); failed(a)) return c.callee(a, 11);
  }
  return e == SRV_LAST_CONNECTION ? c.end(RES_LAST_ITEM, 13) : c.end(RES_OK, 12);
}

// ---- Sources -------------------------------------------------------------------------

// The sink check of a MODE_FIRST call; the kind is kept for the calls that follow.
bool sinkAccepted(WalkState& w, std::int32_t mode, std::uint64_t sink) {
  if (mode != MODE_FIRST) return true;
  std::uint16_t kind = kindOf(sink);
  // A refused sink returns before the kind is stored, so w keeps the kind of the previous walk.
  if (!isAnyOf(kind, {OK_PARA, OK_GLOBAL_VAR, OK_PROC_GROUP})) return false;
  w.sinkKind = kind;
  return true;
}

// The output that feeds a sink from another CPU, given the receiving end of the
// connection that the server delivers as the sink's source: the parameter of
// its partner end. 0 when the partner end is gone (the server's sink walk
// passes such an end over, and so do the source readers).
std::uint64_t ikSourceGet(std::uint16_t t, std::uint64_t end, std::uint64_t* source) {
  *source = 0;
  std::uint64_t partner = 0;
  std::uint64_t r = tms_InverseLinkGet(t, ILK_IK_PARTNER, end, &partner);
  // No partner is a normal outcome: the function returns 0 for success and leaves source at 0,
  // which the callers report as RES_NO_ITEM.
  if (isAnyOf(errorId(r), {TMS_INVERSE_NONE, TMS_INVERSE_NO_PARTNER})) return 0;
  if (failed(r)) return r;
  // The link can still name a partner that no longer exists, so its availability is tested before
  // its parent is asked for.
  r = tms_ObjectAvail(t, partner);
  if (isAnyOf(errorId(r), {RES_OBJECT_GONE, RES_NOT_FOUND})) return 0;
  if (failed(r)) return r;
  r = tms_PcLinkParentGet(t, LK_CONNECTION, partner, source);
  if (errorId(r) == TMS_NO_PARENT) return 0;
  // A nonzero result that is not a failure is reduced to 0, so callers see either success or a
  // failure.
  return failed(r) ? r : 0;
}

// The worker of iec_SourcesGet and gld_SourcesGet: records its own result and
// works in the transaction it is given.
std::uint64_t sourcesWorker(std::uint16_t t, std::int32_t mode, std::uint64_t sink, std::uint64_t* source,
                            std::int32_t* iecKind, std::int32_t* connClass, std::int32_t* inverted) {
  word(RES_OK, 0, kSourcesGet);
  *inverted = 0;
  if (!sinkAccepted(g_sources, mode, sink)) return word(RES_BAD_SINK, 3, kSourcesGet);
  std::int32_t type = 0, scratch = 0;
  std::uint64_t r = srv_ConnectSourcesGet(t, mode, sink, srv_FilterTextualRefs, g_sources.state, source, &type, &scratch);
  std::uint32_t e = errorId(r);
  if (e == SRV_NO_CONNECTION) return word(RES_NO_ITEM, 15, kSourcesGet);
  if (e != 0 && e != SRV_LAST_CONNECTION) return calleeWord(r, 17, kSourcesGet);
  // For this type the server delivers the receiving end in place of the output. It is replaced
  // before the type lookup below, so that iecKind describes the object the caller really gets.
  if (type == SRV_CONN_IK) {
    std::uint64_t sending = 0;
    if (std::uint64_t k = ikSourceGet(t, *source, &sending); failed(k)) return calleeWord(k, 18, kSourcesGet);
    *source = sending;
    if (!sending) return word(RES_NO_ITEM, 16, kSourcesGet);  // an input has one source
  }
  if (std::uint64_t k = srv_IecObjectTypeGet(t, *source, iecKind); failed(k)) return calleeWord(k, 9, kSourcesGet);
  if (systemType(type)) {
    *connClass = ICC_INTERFACE_OLD;
  } else if (type == SRV_CONN_TEXTUAL_REF) {
    // This reader has no output for a reference text, so such a connection ends in an error;
    // sourcesGetV is the one that delivers it.
    return word(RES_NOT_REPRESENTABLE, 10, kSourcesGet);
  } else {
    *connClass = ICC_OTHER;
    // Tests the kind saved at MODE_FIRST, not the sink of this call.
    if (g_sources.sinkKind == OK_PARA)
      if (std::uint64_t a = invertedOf(t, sink, inverted); failed(a)) return calleeWord(a, 11, kSourcesGet);
  }
  return e == SRV_LAST_CONNECTION ? word(RES_LAST_ITEM, 13, kSourcesGet) : word(RES_OK, 12, kSourcesGet);
}

// tm is the one difference between the two exported callers: iec_SourcesGet reads with TM_READ,
// gld_SourcesGet with TM_READ_LIGHT.
std::uint64_t sourcesGet(std::int32_t tm, std::int32_t mode, std::uint64_t sink, std::uint64_t* source,
                         std::int32_t* iecKind, std::int32_t* connClass, std::int32_t* inverted, std::uint16_t t) {
  Call c(kSourcesGet, t, tm, Via::Store);
  if (!c.begun()) return c.result();
  if (!source || !iecKind || !connClass || !inverted) return c.fail(RES_INVALID_VALUE, kNullAt);
  std::uint64_t w = sourcesWorker(c.t(), mode, sink, source, iecKind, connClass, inverted);
  std::uint32_t e = errorId(w);
  // These three ids are normal answers and keep the worker's own location, such as 13 for the last
  // item. Others, for example RES_BAD_SINK recorded at 3, go through callee with location 9.
  if (isAnyOf(e, {RES_OK, RES_NO_ITEM, RES_LAST_ITEM})) return c.end(e, rms_ErrorLocationGet(w));
  return c.callee(w, 9);
}

// Differs from sourcesWorker in asking the server without a filter, so textual references turn up,
// and in reporting through info. System connections are classed as ICC_INTERFACE here, not as
// ICC_INTERFACE_OLD.
std::uint64_t sourcesGetV(bool v701, std::int32_t option, std::int32_t mode, std::uint64_t sink,
                          std::uint64_t* source, std::int32_t* iecKind, std::int32_t* connClass, IecSourceInfo* info,
                          std::uint16_t t) {
  WalkState& w = v701 ? g_sourcesV701 : g_sourcesV60;
  Call c(v701 ? kSourcesGetV701 : kSourcesGetV60, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!source || !iecKind || !connClass || !info) return c.fail(RES_INVALID_VALUE, kNullAt);
  // Clears the whole record first: the inverted flag and the reference text are each filled for
  // one class of connection and must read as zero for the rest.
  std::memset(info, 0, sizeof *info);
  if (!sinkAccepted(w, mode, sink)) return c.fail(RES_BAD_SINK, 3);
  std::int32_t type = 0, scratch = 0;
  std::uint64_t r = v701 ? srv_ConnectSourcesGetV701(c.t(), mode, sink, srv_NoFilter, w.state, source, &type,
                                                     &scratch, option)
                         : srv_ConnectSourcesGet(c.t(), mode, sink, srv_NoFilter, w.state, source, &type, &scratch);
  std::uint32_t e = errorId(r);
  if (e == SRV_NO_CONNECTION) return c.end(RES_NO_ITEM, 31);
  if (e != 0 && e != SRV_LAST_CONNECTION) return c.callee(r, 41);
  if (type == SRV_CONN_IK) {
    std::uint64_t sending = 0;
    if (std::uint64_t k = ikSourceGet(c.t(), *source, &sending); failed(k)) return c.callee(k, 43);
    *source = sending;
    // Ends the walk even if the server's answer was 0, since no further source is to be expected
    // for this sink.
    if (!sending) return c.end(RES_NO_ITEM, 42);  // an input has one source
  }
  if (systemType(type)) {
    *connClass = ICC_INTERFACE;
    if (std::uint64_t k = srv_IecObjectTypeGet(c.t(), *source, iecKind); failed(k)) return c.callee(k, 10);
  } else if (type == SRV_CONN_TEXTUAL_REF) {
    *connClass = ICC_TEXTUAL_REF;
    char text[sizeof info->textualRef] = {};
    if (std::uint64_t k = srv_TextualRefGet(c.t(), *source, text); failed(k)) return c.callee(k, 11);
    // The text goes through a zeroed local buffer with a forced last zero, so the caller's field
    // ends in a terminator whatever the server wrote.
    text[sizeof text - 1] = '\0';
    // A reference has no object to hand out. The source id is cleared after the text has been
    // fetched with it, and the kind tells the caller to look in info.
    std::memcpy(info->textualRef, text, sizeof info->textualRef);
    *source = 0;
    *iecKind = IOT_TEXTUAL_REF;
  } else {
    *connClass = ICC_OTHER;
    if (std::uint64_t k = srv_IecObjectTypeGet(c.t(), *source, iecKind); failed(k)) return c.callee(k, 12);
    // A global variable or a group as sink is not asked for the attribute; its inverted flag stays
    // 0.
    if (w.sinkKind == OK_PARA)
      if (std::uint64_t a = invertedOf(c.t(), sink, &info->inverted); failed(a)) return c.callee(a, 13);
  }
  return e == SRV_LAST_CONNECTION ? c.end(RES_LAST_ITEM, 22) : c.end(RES_OK, 21);
}

// ---- SFC operands --------------------------------------------------------------------

std::uint64_t primExprVarGet(std::uint64_t operand, std::uint64_t* var, std::int32_t* iecKind, std::uint16_t t) {
  Call c(kPrimExprVarGet, t, TM_READ, Via::Store, 10);
  if (!c.begun()) return c.result();
  if (!var || !iecKind) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (kindOf(operand) != OK_PRIM_EXPR) return c.fail(RES_NOT_PRIM_EXPR, 20);
  const void* r = nullptr;
  if (std::uint64_t e = tms_ObjectRead(c.t(), operand, &r); failed(e)) return c.callee(e, 30);
  // Makes sure the stored record reaches to the end of operandKind before that field is read; a
  // shorter record is reported as RES_DB_INCONSISTENT.
  if (!recordHolds(operand, rec::prim_expr::operandKind.end())) return c.fail(RES_DB_INCONSISTENT, 30);
  // A constant reads no variable, so the connection walk is skipped.
  if (rec::prim_expr::operandKind.get(r) == SRV_OPERAND_CONSTANT) return c.fail(RES_OPERAND_NO_VARIABLE, 40);
  // Local, because no second call follows this walk.
  std::uint8_t state[16] = {};
  std::int32_t type = 0, scratch = 0;
  std::uint64_t w =
      srv_ConnectSourcesGet(c.t(), MODE_FIRST, operand, srv_FilterTextualRefs, state, var, &type, &scratch);
  // An operand is expected to read exactly one variable. SRV_LAST_CONNECTION on the first call
  // means just that: one connection and none after it. A plain 0 says that more would follow, so
  // it is refused as RES_INVALID_VALUE.
  switch (errorId(w)) {
    case SRV_LAST_CONNECTION:
      if (std::uint64_t k = srv_IecObjectTypeGet(c.t(), *var, iecKind); failed(k)) return c.callee(k, 60);
      return c.end(RES_OK, 80);
    case 0: return c.fail(RES_INVALID_VALUE, 50);
    case SRV_NO_CONNECTION: return c.fail(RES_OPERAND_NO_VARIABLE, 55);
    default: return c.callee(w, 70);
  }
}

std::uint64_t programmedAccessesGet(std::int32_t mode, std::uint64_t var, std::uint64_t* operand, std::uint16_t t) {
  Call c(kProgrammedAccessesGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!operand) return c.fail(RES_INVALID_VALUE, kNullAt);
  // Accepts SFC bodies and groups too, which sinksGet refuses as a source. The server may answer
  // for them that there are no connection ends, and that becomes RES_NO_ITEM below.
  if (mode == MODE_FIRST && !isAnyOf(kindOf(var), {OK_PARA, OK_GLOBAL_VAR, OK_SFC_BODY, OK_PROC_GROUP}))
    return c.fail(RES_WRONG_KIND, 3);
  // The two null arguments are the connection type and the sink kind, which this reader does not
  // report.
  std::uint64_t r = srv_ConnectSinksGet(c.t(), mode, var, srv_SelectPrimExprs, g_accesses.state, operand, nullptr,
                                        nullptr, 0);
  switch (errorId(r)) {
    case 0: return c.end(RES_OK, 12);
    case SRV_LAST_CONNECTION: return c.end(RES_LAST_ITEM, 13);
    // The server answers that an SFC chart body or runtime group has no
    // connection ends of its own: nothing reads it.
    case SRV_NO_CONNECTION:
    case SRV_NO_CONNECTION_ENDS: return c.end(RES_NO_ITEM, 17);
    default: return c.callee(r, 19);
  }
}

}  // namespace

extern "C" {

TALVEX_API TvResult iec_SinksGet(int32_t mode, TvObjectId source, TvObjectId* sink, int32_t* iecKind,
                                 int32_t* connClass, int32_t* inverted, TvTransaction t) {
  // Without an option parameter of its own, this reader passes 0, and sinksGet doesn't read it in
  // that case.
  return sinksGet(false, 0, mode, source, sink, iecKind, connClass, inverted, t);
}
TALVEX_API TvResult iec_SinksGetV7_01(int32_t mode, TvObjectId source, TvObjectId* sink, int32_t* iecKind,
                                      int32_t* connClass, int32_t* inverted, int32_t option, TvTransaction t) {
  return sinksGet(true, option, mode, source, sink, iecKind, connClass, inverted, t);
}
TALVEX_API TvResult iec_SourcesGet(int32_t mode, TvObjectId sink, TvObjectId* source, int32_t* iecKind,
                                   int32_t* connClass, int32_t* inverted, TvTransaction t) {
  return sourcesGet(TM_READ, mode, sink, source, iecKind, connClass, inverted, t);
}
// Reports under the function id of iec_SourcesGet and continues the same walk state, so a walk
// begun with one of the two can be carried on by the other on the same thread.
TALVEX_API TvResult gld_SourcesGet(int32_t mode, TvObjectId sink, TvObjectId* source, int32_t* iecKind,
                                   int32_t* connClass, int32_t* inverted, TvTransaction t) {
  return sourcesGet(TM_READ_LIGHT, mode, sink, source, iecKind, connClass, inverted, t);
}
TALVEX_API TvResult iec_SourcesGetV6_0(int32_t mode, TvObjectId sink, TvObjectId* source, int32_t* iecKind,
                                       int32_t* connClass, IecSourceInfo* info, TvTransaction t) {
  return sourcesGetV(false, 0, mode, sink, source, iecKind, connClass, info, t);
}
TALVEX_API TvResult iec_SourcesGetV7_01(int32_t mode, TvObjectId sink, TvObjectId* source, int32_t* iecKind,
                                        int32_t* connClass, IecSourceInfo* info, int32_t option, TvTransaction t) {
  return sourcesGetV(true, option, mode, sink, source, iecKind, connClass, info, t);
}
TALVEX_API TvResult iec_PrimExprId_2_VarId(TvObjectId operand, TvObjectId* var, int32_t* iecKind, TvTransaction t) {
  return primExprVarGet(operand, var, iecKind, t);
}
TALVEX_API TvResult iec_ProgrammedAccessesGet(int32_t mode, TvObjectId var, TvObjectId* operand, int32_t reserved,
                                              TvTransaction t) {
  (void)reserved;  // not read
  return programmedAccessesGet(mode, var, operand, t);
}

}  // extern "C"

}  // namespace talvex::iec::connections
