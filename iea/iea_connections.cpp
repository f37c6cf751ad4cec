// Connections for the import/export client: the partner of a parameter as a
// readable path, connections made and removed singly and pin by pin, and the
// checks of a connection or a value before it is written.
#include "iea_common.h"
#include "records/para.h"
#include "records/para_type.h"

namespace talvex::iea::connections {

namespace {

namespace cr = rec::connect_record;

// Both the server's answer for "no connection" and the result the path calls give when no
// parameter is connected.
constexpr std::uint32_t kNoPartner = 33;
constexpr std::uint32_t kManyPartners = 185;
// The connects and the two connection checks do not hand this id out; they answer kRefused in its
// place.
constexpr std::uint32_t kSamePin = SRV_CONN_SAME_PIN;     // 65730: a pin to itself
constexpr std::uint32_t kRefused = SRV_CONN_REFUSED;      // 65741

// The direction of a parameter's type (byte +167); locations of the two reads.
std::uint64_t typeDirection(std::uint16_t t, std::uint64_t para, std::int32_t* direction, std::uint16_t* location) {
  // The parameter's record yields the id of its type, whose record holds the direction. The
  // parameter's own type is read, without climbing to an outermost parameter as rootDirection
  // does.
  const void* p = nullptr;
  if (std::uint64_t r = recordRead(t, para, OK_PARA, rec::para::kSize, &p); failed(r)) return *location = 10, r;
  const void* pt = nullptr;
  if (std::uint64_t r = recordRead(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, rec::para_type::kSize, &pt);
      failed(r))
    return *location = 11, r;
  *direction = rec::para_type::direction.get(pt);
  return 0;
}

// Fills the partner's path record: the partner's path (which ends with its
// name), its block's name and the path of the chart holding that block.
// chartOptional: a block without a parent leaves the chart field empty.
std::uint64_t fillPartner(std::uint16_t t, std::uint64_t partner, bool chartOptional, OutIeaConnectedParaPath* out,
                          std::uint16_t* location) {
  // out is filled field by field, so a failure can leave it half written. Both callers therefore
  // pass a local record and copy it out only on success.
  char name[SRV_OBJECT_NAME_SIZE] = {};
  if (std::uint64_t r = srv_ObjectNameGet(t, partner, name); failed(r)) return *location = 51, r;
  char path[SRV_PATH_SIZE] = {};
  std::uint64_t pathObject = 0;
  if (std::uint64_t r = srv_ObjectPathGet(t, partner, path, &pathObject); failed(r)) return *location = 52, r;
  copyText(out->partner, path, 256);
  // The block: the owner of the outermost parameter above an element.
  std::uint64_t block = partner;
  // Climbs until the owner is no longer a parameter. A partner that is not an element needs one
  // step. The limit of 64 ends a cyclic chain with RES_DB_INCONSISTENT.
  for (int steps = 0; kindOf(block) == OK_PARA; ++steps) {
    if (steps >= 64) return *location = 61, ownWord(RES_DB_INCONSISTENT);
    std::uint64_t up = 0;
    std::uint64_t r = tms_PcLinkParentGet(t, LK_CONTENT, block, &up);
    if (errorId(r) == TMS_NO_PARENT) return *location = 61, ownWord(RES_DB_INCONSISTENT);
    if (failed(r)) return *location = 61, r;
    block = up;
  }
  char blockName[SRV_OBJECT_NAME_SIZE] = {};
  if (std::uint64_t r = srv_ObjectNameGet(t, block, blockName); failed(r)) return *location = 62, r;
  dl_StringCopyN(out->block, blockName, 23);
  // Ends the field whatever the bounded copy left there, so a block name keeps at most 22
  // characters.
  out->block[22] = 0;
  std::uint64_t body = block;
  // An owner of another kind than OK_BLOCK stands for the chart itself: body stays equal to block,
  // and its own path goes into the chart field.
  if (kindOf(block) == OK_BLOCK) {
    std::uint64_t r = tms_PcLinkParentGet(t, LK_CONTENT, block, &body);
    // The partner's path and the block name are already filled here, so the record is usable
    // without a chart.
    if (errorId(r) == TMS_NO_PARENT && chartOptional) return 0;
    if (failed(r)) return *location = 71, r;
  }
  char bodyName[SRV_OBJECT_NAME_SIZE] = {};
  if (std::uint64_t r = srv_ObjectNameGet(t, body, bodyName); failed(r)) return *location = 72, r;
  char chartPath[SRV_PATH_SIZE] = {};
  if (std::uint64_t r = srv_ObjectPathGet(t, body, chartPath, &pathObject); failed(r)) return *location = 73, r;
  copyText(out->chart, chartPath, 513);
  return 0;
}

// Where a MODE_FIRST/MODE_NEXT walk stands. Parameter and direction are kept from the first call,
// so the later ones ignore the para argument they are given.
struct PathCursor {
  std::uint64_t para = 0;  // 0 before the first MODE_FIRST
  std::int32_t direction = 0;
  alignas(8) std::uint8_t state[16] = {};
};
// One walk per thread: a new MODE_FIRST on the same thread drops the walk in progress, and a walk
// cannot be continued from another thread.
alignas(8) thread_local PathCursor g_path;

// Copies the caller's connect record into the server's request.
void fillRequest(std::uint8_t* record, const IeaConnect& in) {
  // The record must come in zeroed. The texts are copied without a terminator, and the limits
  // leave at least one zero byte before the next field: 51 bytes from offset 16 end at 66, so byte
  // 67 stays 0 ahead of the text at 68.
  cr::kind.set(record, in.type);
  cr::variant.set(record, in.value[0]);
  cr::value3.set(record, in.value[1]);
  cr::globalVarState.set(record, in.value[2]);
  std::memcpy(record + 16, in.text1, strnlen(in.text1, 51));
  std::memcpy(record + 68, in.text2, strnlen(in.text2, 80));
  std::memcpy(record + 149, in.text3, strnlen(in.text3, 49));
  std::memcpy(record + 199, in.text4, strnlen(in.text4, 22));
  std::memcpy(record + 224, in.text5, strnlen(in.text5, 512));
}

// Copies the server's answer back (the 512-byte text stays the caller's).
void copyBack(const std::uint8_t* record, IeaConnect* out) {
  // Overwrites the caller's type and values with what the server left in the record, so the caller
  // sees the connection as the server answered it.
  out->type = cr::kind.get(record);
  out->value[0] = cr::variant.get(record);
  out->value[1] = cr::value3.get(record);
  out->value[2] = cr::globalVarState.get(record);
  copyText(out->text1, reinterpret_cast<const char*>(record + 16), 50);
  copyText(out->text2, reinterpret_cast<const char*>(record + 68), 80);
  copyText(out->text3, reinterpret_cast<const char*>(record + 149), 49);
  copyText(out->text4, reinterpret_cast<const char*>(record + 199), 22);
}

// Gates the multi-connect only; iea_ParaConnectSet does not ask it.
bool knownType(std::int32_t type) { return isAnyOf(static_cast<std::uint32_t>(type), {1, 2, 3, 8, 9, 14, 15}); }

// The single connect of both setters: answers the call's end.
std::uint64_t connectOne(Call& c, std::uint64_t sink, std::uint64_t source, IeaConnect* connect,
                         std::int32_t* serverOutput, std::uint64_t* resultId, std::uint16_t refusedAt,
                         std::uint16_t otherAt, std::uint16_t okAt) {
  static std::uint8_t record[SRV_CONNECT_RECORD_SIZE];
  // The record is static and still holds the previous call's bytes, which fillRequest would not
  // overwrite where the new texts are shorter.
  std::memset(record, 0, sizeof record);
  fillRequest(record, *connect);
  std::int32_t ignored = 0;
  std::uint64_t made = 0;
  // The single setter passes no serverOutput; its number then lands in a local that is dropped.
  std::uint64_t r = srv_ParaConnectSet(c.t(), sink, source, 0, record, serverOutput ? serverOutput : &ignored, &made);
  // Tested ahead of the general failure check, since this id is translated and gets a location of
  // its own.
  if (errorId(r) == kSamePin) return c.fail(kRefused, refusedAt);
  if (failed(r)) return c.callee(r, otherAt);
  // Reached only on success, so after a refusal the caller's connect record is as it was passed
  // in.
  copyBack(record, connect);
  *resultId = made;
  return c.end(RES_OK, okAt);
}

// A parameter's value is judged by the server under checkMode. A process group is judged here: it
// must not be the sink of a connection, and only six fixed words are accepted, with checkMode
// playing no part.
std::uint64_t valueCheck(std::int32_t fnId, std::uint64_t object, std::int32_t checkMode, IeaValueCheck* check,
                         std::uint16_t th) {
  Call c(fnId, th, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!check || !check->value) return c.fail(RES_INVALID_VALUE, 2);
  std::uint16_t kind = kindOf(object);
  if (kind != OK_PARA && kind != OK_PROC_GROUP) return c.fail(RES_NOT_PARA, 2);
  // The caller's buffer holds IEA_VALUE_TEXT_SIZE bytes: at most 256 characters.
  if (strnlen(check->value, IEA_VALUE_TEXT_SIZE) >= IEA_VALUE_TEXT_SIZE) return c.fail(RES_INVALID_VALUE, 2);
  char text[IEA_VALUE_TEXT_SIZE] = {};
  copyText(text, check->value, 256);
  if (std::uint64_t r = srv_Expand(text, 0, sizeof text); failed(r)) return c.callee(r, 12);
  // The expansion works in place on the whole buffer, so the end is set again before the text is
  // used as a string.
  text[256] = 0;
  std::uint16_t t = c.t();
  if (kind == OK_PARA) {
    std::uint64_t r = srv_ValueCheck(t, object, text, checkMode);
    std::uint32_t e = errorId(r);
    // The listed ids are verdicts on the value and end the call with that id as its result; any
    // other id is a failure of the check itself.
    if (!isAnyOf(e, {0, RES_OUT_OF_RANGE, RES_VALUE_NOT_SETTABLE, RES_VALUE_NOT_WRITABLE, RES_VALUE_SYNTAX, RES_TEXT_TOO_LONG})) return c.callee(r, 12);
    // Only an accepted value is written back in its expanded form; a rejected one leaves the
    // caller's text as it was.
    if (e == 0) copyText(check->value, IEA_VALUE_TEXT_SIZE, text, 256);
    return c.end(e, 11);
  }
  std::uint64_t other = 0;
  std::uint64_t r = tms_InverseLinkGet(t, ILK_CONNECTION_SINK, object, &other);
  // Finding the link means that a connection already supplies the value. Only TMS_INVERSE_NONE
  // lets the check go on to the text.
  if (errorId(r) == 0) return c.fail(RES_VALUE_NOT_SETTABLE, 21);
  if (errorId(r) != TMS_INVERSE_NONE) return c.callee(r, 22);
  for (const char* word : {"TRUE", "true", "FALSE", "false", "0", "1"}) {
    if (dl_StringCompare(text, word) == 0) return c.end(RES_OK, 23);
  }
  // A text outside the list, such as "2", ends here.
  return c.end(RES_OUT_OF_RANGE, 24);
}

}  // namespace

extern "C" {

TALVEX_API uint64_t iea_ConnectedParaPathGet(uint64_t para, uint64_t* partner, OutIeaConnectedParaPath* out,
                                             uint16_t th) {
  Call c(fid(0x140), th, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!partner || !out) return c.fail(RES_INVALID_VALUE, 4);
  // Cleared before the kind check, so from here on a failing call leaves an empty record and
  // partner 0.
  std::memset(out, 0, sizeof *out);
  *partner = 0;
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 4);
  std::uint16_t t = c.t();
  std::int32_t direction = 0;
  std::uint16_t location = 0;
  if (std::uint64_t r = typeDirection(t, para, &direction, &location); failed(r)) return c.callee(r, location);
  alignas(8) std::uint8_t state[16] = {};
  std::uint64_t found = 0;
  std::int32_t type = 0, kind = 0;
  // Directions 1 and 3 look for the source that feeds the parameter, direction 2 for the sinks it
  // feeds. Any other direction is refused with location 41.
  if (direction == 1 || direction == 3) {
    std::uint64_t r = srv_ConnectSourcesGet(t, MODE_FIRST, para, srv_FilterTextualRefs, state, &found, &type, &kind);
    std::uint32_t e = errorId(r);
    // 0 means that a second source follows, and this call can name only one.
    if (e == 0) return c.fail(RES_INVALID_VALUE, 21);
    if (e == kNoPartner) return c.end(kNoPartner, 23);
    if (e != SRV_LAST_CONNECTION) return c.callee(r, 24);
    if (kind == OK_IK_CONNECTION) return c.fail(RES_INVALID_VALUE, 43);
    // A source that is no parameter, such as a global variable, is an ordinary "no partner" and
    // not a failure.
    if (kind != OK_PARA) return c.end(kNoPartner, 22);
  } else if (direction == 2) {
    int paras = 0, sinks = 0;
    std::uint64_t last = 0;
    // Visits sinks of any kind but looks for exactly one parameter. One global variable and one
    // parameter give that parameter; a second parameter stops the walk with kManyPartners.
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t r = srv_ConnectSinksGet(t, mode, para, srv_NoFilter, state, &found, &type, &kind, 0);
      std::uint32_t e = errorId(r);
      if (e == kNoPartner) break;
      if (e != 0 && e != SRV_LAST_CONNECTION) return c.callee(r, 38);
      ++sinks;
      if (kind == OK_PARA) {
        last = found;
        if (++paras > 1) return c.end(kManyPartners, e == SRV_LAST_CONNECTION ? 33 : 31);
      }
      if (e == SRV_LAST_CONNECTION) break;
    }
    // sinks only separates the two empty outcomes: 37 for no connection at all, 32 for connections
    // of which none leads to a parameter.
    if (sinks == 0) return c.end(kNoPartner, 37);
    if (paras == 0) return c.end(kNoPartner, 32);
    found = last;
  } else {
    return c.fail(RES_NOT_PARA, 41);
  }
  if (!found) return c.end(kNoPartner, 39);
  OutIeaConnectedParaPath rec;
  std::memset(&rec, 0, sizeof rec);
  if (std::uint64_t r = fillPartner(t, found, false, &rec, &location); failed(r)) return c.callee(r, location);
  std::memcpy(out, &rec, sizeof rec);
  *partner = found;
  return c.end(RES_OK, 81);
}

TALVEX_API uint64_t iea_ConnectedParaPathGetV6_1(int32_t mode, uint64_t para, uint64_t* partner,
                                                 OutIeaConnectedParaPath* out, uint16_t th) {
  // Delivers one partner per call, so a parameter with several sinks is listed by one MODE_FIRST
  // and then MODE_NEXT calls. A block without a parent is accepted here, with an empty chart
  // field.
  Call c(fid(0x141), th, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!partner || !out) return c.fail(RES_INVALID_VALUE, 4);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, 4);
  std::memset(out, 0, sizeof *out);
  *partner = 0;
  std::uint16_t t = c.t();
  std::uint16_t location = 0;
  if (mode == MODE_FIRST) {
    // Reset before the checks, and para is set only after they have passed. A failed MODE_FIRST
    // thus leaves para at 0, and a following MODE_NEXT is refused instead of continuing an older
    // walk.
    g_path = PathCursor{};
    if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 4);
    std::int32_t direction = 0;
    if (std::uint64_t r = typeDirection(t, para, &direction, &location); failed(r)) return c.callee(r, location);
    if (direction < 1 || direction > 3) return c.fail(RES_NOT_PARA, 41);
    g_path.para = para;
    g_path.direction = direction;
  } else if (g_path.para == 0) {
    return c.fail(RES_INVALID_VALUE, 4);  // no walk was started
  }
  std::uint64_t found = 0;
  std::int32_t type = 0, kind = 0;
  if (g_path.direction == 1 || g_path.direction == 3) {
    std::uint64_t r =
        srv_ConnectSourcesGet(t, mode, g_path.para, srv_FilterTextualRefs, g_path.state, &found, &type, &kind);
    std::uint32_t e = errorId(r);
    if (e == 0) return c.fail(RES_INVALID_VALUE, 21);
    if (e == kNoPartner) return c.end(kNoPartner, 23);
    if (e != SRV_LAST_CONNECTION) return c.callee(r, 24);
    if (kind == OK_IK_CONNECTION) return c.fail(RES_INVALID_VALUE, 43);
    if (kind != OK_PARA) return c.end(kNoPartner, 22);
  } else {
    // Skips sinks that are no parameters within the same call. For a global variable, parameter A
    // and parameter B, the first call passes over the variable and answers A, the next one answers
    // B.
    for (;; mode = MODE_NEXT) {
      std::uint64_t r = srv_ConnectSinksGet(t, mode, g_path.para, srv_NoFilter, g_path.state, &found, &type, &kind, 0);
      std::uint32_t e = errorId(r);
      if (e == kNoPartner) return c.end(kNoPartner, 37);
      if (e != 0 && e != SRV_LAST_CONNECTION) return c.callee(r, 38);
      // Must come before the test for the last connection, or a parameter in the last place would
      // be lost.
      if (kind == OK_PARA) break;
      if (e == SRV_LAST_CONNECTION) return c.end(kNoPartner, 32);
    }
  }
  OutIeaConnectedParaPath rec;
  std::memset(&rec, 0, sizeof rec);
  if (std::uint64_t r = fillPartner(t, found, true, &rec, &location); failed(r)) return c.callee(r, location);
  std::memcpy(out, &rec, sizeof rec);
  *partner = found;
  return c.end(RES_OK, 81);
}

// Checks the kinds the type demands, then calls the guard, stamps the sink and connects. The kind
// checks come first so that a wrong pair is refused before anything is written.
TALVEX_API uint64_t iea_ParaConnectSet(uint64_t sink, uint64_t source, IeaConnect* connect, uint64_t* resultId,
                                       uint16_t th) {
  Call c(fid(0x14A), th, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!connect || !resultId) return c.fail(RES_INVALID_VALUE, 2);
  *resultId = 0;
  std::int32_t type = connect->type;
  std::uint16_t sinkKind = kindOf(sink);
  if ((type == 1 || type == 3) && sinkKind != OK_PARA && sinkKind != OK_PROC_GROUP) return c.fail(RES_NOT_PARA, 2);
  if ((type == 2 || type == 8 || type == 15) && sinkKind != OK_PARA) return c.fail(RES_NOT_PARA, 3);
  // A type 9 connection is made without a source object, so whatever the caller passed is replaced
  // by 0.
  if (type == 9) source = 0;
  if (isAnyOf(static_cast<std::uint32_t>(type), {1, 3, 8, 15}) && kindOf(source) != OK_PARA)
    return c.fail(RES_WRONG_KIND, 4);
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 20);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), sink, 1, 0); failed(r)) return c.callee(r, 20);
  return connectOne(c, sink, source, connect, nullptr, resultId, 20, 21, 31);
}

// Works like iea_ParaConnectSet with stricter checks, and splits at the end: types 1 and 14 go to
// the server's multi-connect, the others through connectOne.
TALVEX_API uint64_t iea_ParaMultiConnectSet(uint64_t sink, uint64_t source, IeaConnect* connect,
                                            int32_t* serverOutput, uint64_t* resultId, uint16_t th) {
  Call c(fid(0x14C), th, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!connect || !serverOutput || !resultId) return c.fail(RES_INVALID_VALUE, 2);
  *resultId = 0;
  std::int32_t type = connect->type;
  // An unknown type would connect nothing: refused before any change.
  if (!knownType(type)) return c.fail(RES_INVALID_VALUE, 8);
  std::uint16_t sinkKind = kindOf(sink);
  if ((type == 1 || type == 3 || type == 14) && sinkKind != OK_PARA && sinkKind != OK_PROC_GROUP)
    return c.fail(RES_NOT_PARA, 2);
  if ((type == 2 || type == 8 || type == 15) && sinkKind != OK_PARA) return c.fail(RES_NOT_PARA, 3);
  if (type == 9) source = 0;
  std::uint16_t t = c.t();
  if (isAnyOf(static_cast<std::uint32_t>(type), {1, 3, 8, 14, 15})) {
    if (kindOf(source) != OK_PARA) return c.fail(RES_WRONG_KIND, 4);
    const void* p = nullptr;
    if (std::uint64_t r = recordRead(t, source, OK_PARA, rec::para::kSize, &p); failed(r)) return c.callee(r, 5);
    const void* pt = nullptr;
    if (std::uint64_t r = recordRead(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, rec::para_type::kSize, &pt);
        failed(r))
      return c.callee(r, 6);
    // A parameter can act as a source only when its type has direction 2. Types 2 and 9 skip this
    // block, since they do not require a parameter as source.
    if (rec::para_type::direction.get(pt) != 2) return c.fail(0x10070, 7);
  }
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 31);
  t = c.t();
  if (std::uint64_t r = srv_TimestampUpdate(t, sink, 1, 0); failed(r)) return c.callee(r, 31);
  // Only the type goes into the request on this path, and nothing is copied back: *resultId stays
  // 0 and the caller's connect record is unchanged, while serverOutput takes the server's number.
  if (type == 1 || type == 14) {
    static std::uint8_t record[SRV_CONNECT_RECORD_SIZE];
    std::memset(record, 0, sizeof record);
    cr::kind.set(record, type);
    std::uint64_t r = srv_ParaMultiConnectSet(t, sink, source, record, serverOutput);
    std::uint32_t e = errorId(r);
    if (e == kSamePin) return c.fail(kRefused, 41);
    // These ids are refusals of the connection and reach the caller unchanged with location 42. An
    // id outside the list and both ranges, such as 66150, is reported as a callee failure with
    // location 43.
    if (isAnyOf(e, {SRV_NAME_REFUSED_B, RES_VALUE_NOT_SETTABLE, 65666, 65667, SRV_NAME_TOO_LONG, 65732, RES_CONNECTION_REFUSED, RES_TEXT_TOO_LONG}) || (e >= 66141 && e <= 66145) ||
        (e >= 66156 && e <= 66163))
      return c.fail(e, 42);
    if (failed(r)) return c.callee(r, 43);
    return c.end(RES_OK, 61);
  }
  return connectOne(c, sink, source, connect, serverOutput, resultId, 51, 52, 61);
}

// The kind of the sink decides which sources are allowed and which object gets the timestamp; the
// connection type then picks the delete call.
TALVEX_API uint64_t iea_ParaConnectDelete(uint64_t sink, uint64_t source, IeaConnect* connect, uint16_t th) {
  Call c(fid(0x14B), th, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!connect) return c.fail(RES_INVALID_VALUE, 41);
  std::uint16_t sinkKind = kindOf(sink);
  // Source 0 means that none was named, which is allowed for a parameter or a process group as
  // sink, so its kind is not asked for.
  std::uint16_t sourceKind = source ? kindOf(source) : 0;
  std::uint64_t stamped = sink;
  if (sinkKind == OK_PARA) {
    if (source && !isAnyOf(sourceKind, {OK_PARA, OK_GLOBAL_VAR, OK_PROC_GROUP})) return c.fail(RES_BAD_SOURCE, 2);
  } else if (sinkKind == OK_PROC_GROUP) {
    if (source && sourceKind != OK_PARA) return c.fail(RES_BAD_SOURCE, 3);
  } else if (sinkKind == OK_GLOBAL_VAR) {
    if (!source) return c.end(0x10052, 4);
    if (sourceKind != OK_PARA) return c.fail(RES_BAD_SOURCE, 5);
    // With a global variable as sink, the parameter is on the source side, and it is the parameter
    // that gets stamped.
    stamped = source;
  } else {
    return c.fail(RES_BAD_SINK, 6);
  }
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 7);
  std::uint16_t t = c.t();
  if (std::uint64_t r = srv_TimestampUpdate(t, stamped, 1, 0); failed(r))
    return c.callee(r, sinkKind == OK_GLOBAL_VAR ? 8 : 7);
  std::int32_t type = connect->type;
  if (type == 1 || type == 2 || type == 3 || type == 9) {
    std::uint64_t r = srv_ConnectDelete(t, sink, source, 0, 0, 0, 0);
    if (isAnyOf(errorId(r), {33, 65618})) return c.fail(errorId(r), 12);
    if (failed(r)) return c.callee(r, 13);
  } else if (type == 8 || type == 15) {
    // Interface assignments have a delete call of their own; the other accepted types share
    // srv_ConnectDelete.
    std::uint64_t r = srv_ParaInterfaceAssignmentDelete(t, sink, source);
    if (isAnyOf(errorId(r), {33, 65618})) return c.fail(errorId(r), 22);
    if (failed(r)) return c.callee(r, 23);
  } else {
    return c.fail(RES_INVALID_VALUE, 41);
  }
  return c.end(RES_OK, 51);
}

// Takes types 1 and 14, the two that iea_ParaMultiConnectSet connects pin by pin. A source of 0 is
// let through, and mode goes to the server as given.
TALVEX_API uint64_t iea_ParaMultiConnectDelete(uint64_t sink, uint64_t source, IeaConnect* connect, int32_t mode,
                                               uint16_t th) {
  Call c(fid(0x14D), th, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!connect) return c.fail(RES_INVALID_VALUE, 4);
  if (kindOf(sink) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  if (source && kindOf(source) != OK_PARA) return c.fail(RES_NOT_PARA, 3);
  if (connect->type != 1 && connect->type != 14) return c.fail(RES_INVALID_VALUE, 4);
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 11);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), sink, 1, 0); failed(r)) return c.callee(r, 11);
  if (std::uint64_t r = srv_ParaMultiConnectDelete(c.t(), sink, source, mode); failed(r)) return c.callee(r, 21);
  return c.end(RES_OK, 31);
}

// Equals iea_ParaValueCheckV7_1 with checkMode 1, under its own function id.
TALVEX_API uint64_t iea_ParaValueCheck(uint64_t object, IeaValueCheck* check, uint16_t t) {
  return valueCheck(fid(0x154), object, 1, check, t);
}

TALVEX_API uint64_t iea_ParaValueCheckV7_1(uint64_t object, int32_t checkMode, IeaValueCheck* check, uint16_t t) {
  return valueCheck(fid(0x155), object, checkMode, check, t);
}

// Derives the connection type from the two kinds, as the caller names none: parameter to parameter
// is 1, a global variable on either side is 2, a process group as sink is 3. Other pairs are
// refused before the server is asked.
TALVEX_API uint64_t iea_ConnectCheck(uint64_t sink, uint64_t source, uint16_t th) {
  Call c(fid(0x15E), th, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  std::uint16_t sinkKind = kindOf(sink), sourceKind = kindOf(source);
  static std::uint8_t record[SRV_CONNECT_RECORD_SIZE];
  std::memset(record, 0, sizeof record);
  if (sinkKind == OK_PARA) {
    if (sourceKind == OK_PARA) {
      cr::kind.set(record, 1);
    } else if (sourceKind == OK_GLOBAL_VAR) {
      cr::kind.set(record, 2);
      // The variant tells on which side the variable stands: 1 as the source, 2 as the sink.
      cr::variant.set(record, 1);
    } else {
      return c.fail(RES_BAD_SOURCE, 10);
    }
  } else if (sinkKind == OK_GLOBAL_VAR) {
    if (sourceKind != OK_PARA) return c.fail(RES_BAD_SOURCE, 11);
    cr::kind.set(record, 2);
    cr::variant.set(record, 2);
  } else if (sinkKind == OK_PROC_GROUP) {
    if (sourceKind != OK_PARA) return c.fail(RES_BAD_SOURCE, 12);
    cr::kind.set(record, 3);
  } else {
    return c.fail(RES_BAD_SINK, 13);
  }
  std::uint64_t r = srv_ConnectCheck(c.t(), sink, source, record, 0, 1, 0);
  std::uint32_t e = errorId(r);
  // RES_VALUE_NOT_SETTABLE counts as a pass here, so the caller sees plain RES_OK for it.
  if (e == 0 || e == RES_VALUE_NOT_SETTABLE) return c.end(RES_OK, 21);
  // A pin to itself is what the connect itself refuses.
  if (e == kSamePin) return c.fail(kRefused, 32);
  // Refusals keep their id and get location 32; other ids, for example 66144, end as a callee
  // failure with location 33.
  if (isAnyOf(e, {65666, 65732, RES_CONNECTION_REFUSED, RES_STRING_LENGTH_REFUSED, 66143, 66145}) || (e >= 66155 && e <= 66163)) return c.fail(e, 32);
  return c.callee(r, 33);
}

// Checks a connection to a variable given by name, not by object, so no second kind has to be
// tested. The answers are sorted as in iea_ConnectCheck, but with a different list of refusal ids.
TALVEX_API uint64_t iea_GlobalVarConnectCheck(uint64_t para, GlConnect connect, uint16_t th) {
  Call c(fid(0x15F), th, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  static std::uint8_t record[SRV_CONNECT_RECORD_SIZE];
  std::memset(record, 0, sizeof record);
  cr::kind.set(record, 2);
  // Offset 16 is the field that fillRequest fills from text1. The copy brings no terminator and
  // relies on the zeroed record.
  std::memcpy(record + 16, connect.globalVar, strnlen(connect.globalVar, sizeof connect.globalVar));
  std::uint64_t r = srv_ParaGlobalVarConnectCheck(c.t(), para, record, 0);
  std::uint32_t e = errorId(r);
  if (e == 0 || e == RES_VALUE_NOT_SETTABLE) return c.end(RES_OK, 51);
  if (e == kSamePin) return c.fail(kRefused, 52);
  if (isAnyOf(e, {SRV_NAME_REFUSED_B, 65666, SRV_NAME_TOO_LONG, RES_CONNECTION_REFUSED, RES_TEXT_TOO_LONG}) || (e >= 66141 && e <= 66145) || (e >= 66156 && e <= 66163))
    return c.fail(e, 52);
  return c.callee(r, 53);
}

}  // extern "C"

}  // namespace talvex::iea::connections
