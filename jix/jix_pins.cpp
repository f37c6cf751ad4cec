// Pin editing and connections: generic parameters, block attributes,
// connections and interface assignments, values, comments and attributes of
// parameters, copying a parameter out to the chart's interface, the
// inter-controller check and the tags of parameters.
#include <talvex/jix.h>
#include <talvex/jix_pins.h>
#include <talvex/kinds.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include <morrin.h>
#include <quassel.h>

#include <gl_error.h>

#include "jix_pins_records.h"
#include "jix_pins_interface.h"
#include "records/para.h"
#include "text_copy.h"

namespace talvex::jix::pins {

using talvex::Call;
using talvex::errorId;
using talvex::failed;
using talvex::Via;

namespace {

using talvex::isAnyOf;
using talvex::kindOf;

// These ids go to the Call object as its first argument, so each entry point below opens with its
// own one.
enum : std::int32_t {
  F_PARAS_GEN_CHECK = 0x10C27, F_PARAS_GEN_CHANGE = 0x10C26, F_BLOCK_ATTR_SET_ALL = 0x100D3,
  F_PARA_CONNECT_SET = 0x10BCC, F_PARA_CONNECT_DELETE = 0x10BCD, F_PARA_CONNECTS_MOVE = 0x10BCE,
  F_PARA_VALUE_SET = 0x10C00, F_PARA_COMM_SET = 0x10BC2, F_PARA_ATTR_SET = 0x10BB8, F_PARA_ATTR_SET_ALL = 0x10BB9,
  F_PARA_INTERFACE_ITEM_COPY = 0x10BE0, F_PARA_MULTI_CONNECT_SET = 0x10BCF, F_PARA_IK_CONNECTION_CHECK = 0x10C28,
  F_OBJECT_ID_2_TAG = 0x107D0, F_TAG_2_OBJECT_ID = 0x11324
};

namespace ps = talvex::rec::para_attr_set;
namespace cr = talvex::rec::connect_record;
namespace pa = talvex::rec::para_attributes;

// Both ends count: within(66145, 66141, 66145) is true, within(66146, 66141, 66145) is false.
bool within(std::uint32_t id, std::uint32_t lo, std::uint32_t hi) { return id >= lo && id <= hi; }

// The server's answers to a connect that the caller is told as they are.
bool connectAnswer(std::uint32_t id) {
  // Codes listed here go back to the caller unchanged with location 21. An id that is missing from
  // the list falls through to the general callee path, so a new server answer has to be added here
  // before callers can rely on it.
  return isAnyOf(id, {SRV_NAME_REFUSED_B, RES_VALUE_NOT_SETTABLE, 65666, 65667, SRV_NAME_TOO_LONG, 65732, RES_CONNECTION_REFUSED, RES_STRING_LENGTH_REFUSED, RES_TEXT_TOO_LONG}) || within(id, 66141, 66145) ||
         within(id, 66156, 66163);
}

// An attribute set's answer 0x20200 is reported as 0x20201 with its limit as
// the message text.
std::uint64_t tooLarge(Call& c, std::uint16_t location) {
  // The failure is entered first and its result word w is then handed to rms_ResultSet2, which
  // attaches the limit text. If fail comes back with some other id, w is returned untouched, so
  // the text is not put on a different error.
  std::uint64_t w = c.fail(RES_ATTR_LIMIT, location);
  if (errorId(w) == RES_ATTR_LIMIT) {
    // Twelve bytes take any 32-bit number: the longest, -2147483648, has 11 characters plus the
    // terminator. The text written here is "8192".
    char limit[12];
    std::snprintf(limit, sizeof limit, "%d", 8192);
    rms_ResultSet2(RES_ATTR_LIMIT, location, c.fid(), &w, limit, nullptr, nullptr, nullptr);
  }
  return w;
}

}  // namespace

extern "C" {

// Asks whether a block's generic parameter may take request->count and changes nothing. The four
// numbers from the server are handed out with both verdicts, OK and RES_VALUE_NOT_SETTABLE; on the
// earlier returns after the null check limits stays zeroed.
TALVEX_API TvResult jix_ParasGenCheck(TvObjectId block, const InGenPara* request, GenParaLimits* limits,
                                      TvTransaction t) {
  Call c(F_PARAS_GEN_CHECK, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 2);
  if (!request || !limits) return c.fail(RES_INVALID_VALUE, 3);
  *limits = GenParaLimits{};
  std::uint64_t generic = 0;
  std::uint64_t r = srv_GenericParaIdGet(c.t(), block, &generic);
  // A block without a generic parameter is reported under its own code through end; other failures
  // of the lookup go through callee.
  if (errorId(r) == SRV_GENERIC_PARA_NONE) return c.end(SRV_GENERIC_PARA_NONE, 11);
  if (failed(r)) return c.callee(r, 12);
  std::uint16_t values[4] = {};
  r = srv_GenericParaCheck(c.t(), generic, request->count, values);
  if (isAnyOf(errorId(r), {SRV_GENERIC_PARA_NONE, RES_OUT_OF_RANGE})) return c.end(errorId(r), 23);
  if (failed(r)) return c.callee(r, 24);
  // Copied one by one because the server fills 16-bit values and the caller's structure has an
  // array of its own.
  for (int i = 0; i < 4; ++i) limits->value[i] = values[i];
  // A count of 0 passes without a comparison. Any other count must reach both values[1] and
  // values[2]: with 2 and 4 there, a count of 3 is answered with RES_VALUE_NOT_SETTABLE and a
  // count of 4 with OK.
  if (request->count == 0 || (request->count >= values[1] && request->count >= values[2])) return c.end(RES_OK, 21);
  return c.end(RES_VALUE_NOT_SETTABLE, 20);
}

// Looks up the block's generic parameter, has the server check the count, then stamps the block
// and sets the count. The check comes first so that a refused count returns before either the time
// stamp or the parameter is touched.
TALVEX_API TvResult jix_ParasGenChange(TvObjectId block, const InGenPara* request, TvTransaction t) {
  Call c(F_PARAS_GEN_CHANGE, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 2);
  if (!request) return c.fail(RES_INVALID_VALUE, 6);
  std::uint64_t generic = 0;
  std::uint64_t r = srv_GenericParaIdGet(c.t(), block, &generic);
  if (errorId(r) == SRV_GENERIC_PARA_NONE) return c.end(SRV_GENERIC_PARA_NONE, 4);
  if (failed(r)) return c.callee(r, 5);
  std::uint16_t values[4] = {};
  r = srv_GenericParaCheck(c.t(), generic, request->count, values);
  if (isAnyOf(errorId(r), {SRV_GENERIC_PARA_NONE, RES_OUT_OF_RANGE, 65574})) return c.end(errorId(r), 13);
  if (failed(r)) return c.callee(r, 14);
  if (r = srv_TimestampUpdate(c.t(), block, 1, 0); failed(r)) return c.callee(r, 3);
  if (r = srv_GenericParaSet(c.t(), generic, request->count); failed(r)) return c.callee(r, 21);
  // The notice is given for the generic parameter, not for the block, and only after the new count
  // has been set.
  if (request->modifyNotice)
    if (r = srv_OnOffModifyDone(c.t(), generic, "JIX_PARAS_GEN_CHANGE"); failed(r)) return c.callee(r, 25);
  return c.end(RES_OK, 31);
}

TALVEX_API TvResult jix_BlockAttrSetAll(TvObjectId object, const InBlockAttrAll* attributes, TvTransaction t) {
  namespace ba = talvex::rec::block_attr_set;
  Call c(F_BLOCK_ATTR_SET_ALL, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  // A block type and a single block are both accepted, and the server call further down is the
  // same for both. It can still answer SRV_NOT_INSTANCE_SPECIFIC, which is passed on under its own
  // code.
  std::uint16_t kind = kindOf(object);
  if (kind != OK_BLOCK_TYPE && kind != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 2);
  if (!attributes) return c.fail(RES_INVALID_VALUE, 5);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), object, 0, 0); failed(r)) return c.callee(r, 3);
  const std::int32_t* a = attributes->a;
  // The numbers work in pairs, a switch followed by its value. The value is checked only when its
  // switch is 1: a[2] = 1 with a[3] = 7 is refused, a[2] = 0 with a[3] = 7 passes this test. The
  // pair a[4] and a[5] follows the same rule.
  if (a[2] == 1 && a[3] != 0 && a[3] != 1) return c.fail(RES_INVALID_VALUE, 6);
  if (a[4] == 1 && a[5] != 0 && a[5] != 1) return c.fail(RES_INVALID_VALUE, 7);
  std::uint8_t record[SRV_BLOCK_ATTR_SET_SIZE] = {};
  // Thirteen numbers, a[0] to a[12], go into the zeroed record through the field accessors. The
  // text follows as a plain block of bytes, so the record's text field must be at least as wide as
  // the caller's array.
  for (int i = 0; i <= 12; ++i) ba::a(i).set(record, a[i]);
  std::memcpy(record + ba::text.off, attributes->text, sizeof attributes->text);
  std::uint64_t r = srv_BlockAttributesSet(c.t(), object, record);
  if (!failed(r)) return c.end(RES_OK, 16);
  if (errorId(r) == SRV_NOT_INSTANCE_SPECIFIC) return c.end(SRV_NOT_INSTANCE_SPECIFIC, 17);
  return c.callee(r, 18);
}

// Makes one connection or interface assignment, depending on request->kind. The request is input
// and output: on success its fields are overwritten with what the server left in the record. Kind
// 2 first has its symbol checked, and kind 9 takes a second step that tries to turn the textual
// reference into a connection.
TALVEX_API TvResult jix_ParaConnectSet(TvObjectId sink, TvObjectId source, InParaConnect* request, void* opaque,
                                       TvObjectId* connection, TvTransaction t) {
  Call c(F_PARA_CONNECT_SET, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  // Every failure that aborts leaves no connection for the caller.
  auto fail = [&](std::uint32_t code, std::uint16_t location) {
    if (connection) *connection = 0;
    return c.fail(code, location);
  };
  auto callee = [&](std::uint64_t r, std::uint16_t location) {
    if (connection) *connection = 0;
    return c.callee(r, location);
  };
  // This test has to precede the reads of request->kind below, and it uses the local fail so that
  // *connection is cleared here too.
  if (!request) return fail(RES_INVALID_VALUE, 5);
  const std::int32_t kind = request->kind;
  const std::uint16_t sinkKind = kindOf(sink), sourceKind = kindOf(source);
  // Kinds 1, 3 and 14 take a parameter or a process group as sink, while kinds 2, 8 and 15 take a
  // parameter only. Kind 9 and unlisted kinds get no sink test here; for them the server's answer
  // decides.
  if ((kind == 1 || kind == 3 || kind == 14) && sinkKind != OK_PARA && sinkKind != OK_PROC_GROUP)
    return fail(RES_NOT_PARA, 2);
  if ((kind == 2 || kind == 8 || kind == 15) && sinkKind != OK_PARA) return fail(RES_NOT_PARA, 3);
  // Kind 9 has no source object yet, so whatever the caller passed is dropped and the server
  // receives 0. Kinds 2 and 9 are accordingly missing from the source test that follows.
  if (kind == 9) source = 0;
  if ((kind == 1 || kind == 3 || kind == 8 || kind == 14 || kind == 15) && sourceKind != OK_PARA)
    return fail(RES_WRONG_KIND, 4);

  char symbol[52];
  // Work goes on in a local copy, so the caller's symbol keeps its text until the connection has
  // been made.
  std::memcpy(symbol, request->symbol, sizeof symbol);
  srv_Expand(symbol, 0, sizeof symbol);
  std::uint64_t r = 0;
  if (kind == 2) {
    char name[64];
    std::int32_t dataType = 0;
    std::uint64_t variable = 0;
    // The name check sorts kind 2 into three cases: id 0 sets globalVarState to 1,
    // SRV_GLOBAL_VAR_NEW sets it to 2, and a refused name ends the call before the sink is
    // stamped. The state is written into the request because the record is filled from there. A
    // refused name goes through end rather than the local fail, so *connection keeps what the
    // caller had in it.
    r = srv_GlobalVarNameCheck(c.t(), sink, symbol, 1, name, &dataType, &variable);
    std::uint32_t id = errorId(r);
    if (id == 0) request->globalVarState = 1;
    else if (id == SRV_GLOBAL_VAR_NEW) request->globalVarState = 2;
    else if (isAnyOf(id, {SRV_NAME_TOO_LONG, SRV_NAME_REFUSED_B, RES_TEXT_TOO_LONG}) || within(id, 66141, 66144)) return c.end(id, 13);
    else return callee(r, 14);
  }
  if (r = srv_TimestampUpdate(c.t(), sink, 1, 0); failed(r)) return callee(r, 15);

  // Starts as zeros, so fields that are not filled below reach the server as 0.
  std::vector<std::uint8_t> record(SRV_CONNECT_RECORD_SIZE, 0);
  void* rec = record.data();
  cr::kind.set(rec, kind);
  cr::variant.set(rec, request->variant);
  cr::value3.set(rec, request->value3);
  cr::globalVarState.set(rec, request->globalVarState);
  // Only 51 of the 52 bytes travel, here and on the way back, so the last byte of request->symbol
  // is never written by this function.
  std::memcpy(record.data() + cr::symbol.off, symbol, 51);
  std::memcpy(record.data() + cr::text80.off, request->text80, sizeof request->text80);
  std::memcpy(record.data() + cr::text49.off, request->text49, sizeof request->text49);
  std::memcpy(record.data() + cr::text22.off, request->text22, sizeof request->text22);
  std::memcpy(record.data() + cr::text512.off, request->text512, sizeof request->text512);
  std::uint64_t made = 0;
  r = srv_ParaConnectSet(c.t(), sink, source, 0, rec, opaque, &made);
  // 65730 is not one of connectAnswer's codes. It is translated to RES_CONNECTION_REFUSED here;
  // otherwise it would leave through callee.
  if (errorId(r) == 65730) return fail(RES_CONNECTION_REFUSED, 20);
  if (connectAnswer(errorId(r))) return fail(errorId(r), 21);
  if (failed(r)) return callee(r, 22);
  // The server works on the record in place, so the fields are read back from it. text512 is input
  // only and is not returned; connectionValue goes the other way and is only ever filled by the
  // server.
  request->kind = cr::kind.get(rec);
  request->variant = cr::variant.get(rec);
  request->value3 = cr::value3.get(rec);
  request->globalVarState = cr::globalVarState.get(rec);
  std::memcpy(request->symbol, record.data() + cr::symbol.off, 51);
  std::memcpy(request->text80, record.data() + cr::text80.off, sizeof request->text80);
  std::memcpy(request->text49, record.data() + cr::text49.off, sizeof request->text49);
  std::memcpy(request->text22, record.data() + cr::text22.off, sizeof request->text22);
  request->connectionValue = cr::connectionValue.get(rec);
  if (connection) *connection = made;
  c.record(RES_OK, 23);

  // The reference made above now exists. This step tries to replace it with a real connection, and
  // its success or failure decides which id and which value the caller gets.
  if (kind == 9) {
    std::uint64_t changed = 0, from = 0;
    std::int32_t value = 0;
    r = srv_TextualRef2ConnectionChange(c.t(), sink, &changed, &from, opaque, &value);
    std::uint32_t id = errorId(r);
    if (id == 0) {
      request->connectionValue = value;
      // The id from the first step is replaced only if the change produced a new one; with changed
      // still 0 the caller keeps the id stored before.
      if (connection && changed) *connection = changed;
    } else if (!(isAnyOf(id, {65537, SRV_NAME_REFUSED_B, RES_VALUE_NOT_SETTABLE, 65666, SRV_NAME_TOO_LONG, 65730, RES_CONNECTION_REFUSED, RES_STRING_LENGTH_REFUSED, RES_TEXT_TOO_LONG, 66267}) ||
                 within(id, 66141, 66145) || within(id, 66156, 66163))) {
      // The codes in the condition above mean that the reference could not be changed, and the
      // call still succeeds with the id and connectionValue of the first step. Any other failure
      // goes through callee, which sets *connection back to 0.
      return callee(r, 32);
    }
    c.record(RES_OK, 31);
  }
  if (request->modifyNotice)
    if (r = srv_OnOffModifyDone(c.t(), sink, "JIX_PARA_CONNECT_SET"); failed(r)) return callee(r, 40);
  return c.ok();
}

// Works in two stages: the kinds of the two objects decide which of them gets the time stamp, then
// request->kind decides whether a connection or an interface assignment is deleted.
TALVEX_API TvResult jix_ParaConnectDelete(TvObjectId sink, TvObjectId source, const InConnectOp* request,
                                          TvTransaction t) {
  Call c(F_PARA_CONNECT_DELETE, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!request) return c.fail(RES_INVALID_VALUE, 8);
  const std::uint16_t sinkKind = kindOf(sink), sourceKind = kindOf(source);
  // Filled by the switch with the object to stamp and the location to report if stamping fails: 9
  // for the sink, 10 or 11 for the source. The default case returns, so neither is used unset.
  std::uint64_t stamped = 0;
  std::uint16_t stampAt = 0;
  switch (sinkKind) {
    // Without a sink the source is the only object known, so it must be a parameter and it takes
    // the stamp.
    case OK_NONE:
      if (sourceKind != OK_PARA) return c.fail(RES_BAD_SOURCE, 6);
      stamped = source, stampAt = 11;
      break;
    case OK_PARA:
      if (!isAnyOf(sourceKind, {OK_NONE, OK_PARA, OK_GLOBAL_VAR, OK_PROC_GROUP})) return c.fail(RES_BAD_SOURCE, 2);
      stamped = sink, stampAt = 9;
      break;
    // The stamp goes to the parameter, which is the source here, and not to the global variable.
    // Without a source there is no parameter to stamp, and the call ends with its own code.
    case OK_GLOBAL_VAR:
      if (sourceKind == OK_NONE) return c.end(RES_GLOBAL_VAR_NEEDS_PARA, 4);
      if (sourceKind != OK_PARA) return c.fail(RES_BAD_SOURCE, 5);
      stamped = source, stampAt = 10;
      break;
    case OK_PROC_GROUP:
      if (sourceKind != OK_NONE && sourceKind != OK_PARA) return c.fail(RES_BAD_SOURCE, 3);
      stamped = sink, stampAt = 9;
      break;
    default:
      return c.fail(RES_BAD_SINK, 7);
  }
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), stamped, 1, 0); failed(r)) return c.callee(r, stampAt);
  switch (request->kind) {
    // These kinds are connections. Kinds 8 and 15 below are interface assignments, which the
    // server deletes through a different call.
    case 1:
    case 2:
    case 3:
    case 9:
    case 14: {
      std::uint64_t r = srv_ConnectDelete(c.t(), sink, source, 0, 0, 0, 0);
      // That there was nothing to delete is still reported as a failure, under the server's own
      // code.
      if (isAnyOf(errorId(r), {SRV_NO_CONNECTION, 65618})) return c.fail(errorId(r), 12);
      if (failed(r)) return c.callee(r, 13);
      break;
    }
    case 8:
    case 15: {
      std::uint64_t r = srv_ParaInterfaceAssignmentDelete(c.t(), sink, source);
      if (isAnyOf(errorId(r), {SRV_NO_CONNECTION, 65618})) return c.fail(errorId(r), 22);
      if (failed(r)) return c.callee(r, 23);
      break;
    }
    default:
      return c.fail(RES_INVALID_VALUE, 41);
  }
  if (request->modifyNotice)
    if (std::uint64_t r = srv_OnOffModifyDone(c.t(), sink, "JIX_PARA_CONNECT_DELETE"); failed(r))
      return c.callee(r, 50);
  return c.end(RES_OK, 51);
}

TALVEX_API TvResult jix_ParaConnectsSfcAccessesMove(int32_t mode, TvObjectId from, TvObjectId to, TvTransaction t) {
  Call c(F_PARA_CONNECTS_MOVE, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(from) != OK_PARA) return c.fail(RES_NOT_PARA, 10);
  if (kindOf(to) != OK_PARA) return c.fail(RES_NOT_PARA, 11);
  // Asked before anything is stamped or moved. Parameters on different CPUs are refused, with
  // TMS_OTHER_CPU reported to the caller as 65666.
  std::uint64_t r = tms_NeighbourCheck(from, to);
  if (errorId(r) == TMS_OTHER_CPU) return c.fail(65666, 20);
  if (failed(r)) return c.callee(r, 21);
  // Only the target is stamped, and only for modes 1 to 3.
  if (mode >= 1 && mode <= 3)
    if (r = srv_TimestampUpdate(c.t(), to, 1, 0); failed(r)) return c.callee(r, 40);
  // A mode outside 0 to 3 is treated as 0. Mode 7, for example, gets no stamp above and reaches
  // the server as 0, exactly like mode 0; the two range tests have to stay in step for that.
  r = srv_ConnectionsAndSfcAccessesMove(c.t(), from, to, mode >= 0 && mode <= 3 ? mode : 0, 1, 0);
  // Two server answers are folded into one: the caller sees 65739 for both.
  if (isAnyOf(errorId(r), {65730, 65739})) return c.fail(65739, 51);
  if (failed(r)) return c.callee(r, 52);
  return c.ok();
}

// Operation 0 resets the value, operation 1 sets it from request->value, and others are refused.
// Setting converts the text to its IEC form, stores it, and converts it back so that the caller
// sees the value as the server shows it.
TALVEX_API TvResult jix_ParaValueSet(TvObjectId para, int32_t unrestricted, InParaValue* request, TvTransaction t) {
  Call c(F_PARA_VALUE_SET, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  if (!request) return c.fail(RES_INVALID_VALUE, 5);
  std::int32_t family = 0;
  std::uint64_t r = srv_CPUFamilyGet(c.t(), para, &family);
  if (failed(r)) return c.callee(r, 3);
  std::int32_t structure = 1;
  // The stamp counts as structural, 1, except on the two Y5 families when the caller asks for a
  // modify notice: there it is 0. On other families the notice makes no difference to the stamp.
  if (family == CF_Y5 || family == CF_Y5_B) structure = request->modifyNotice ? 0 : 1;
  if (r = srv_TimestampUpdate(c.t(), para, structure, 0); failed(r)) return c.callee(r, 4);

  if (request->operation == 0) {
    r = srv_ValueReset(c.t(), para, unrestricted);
    if (isAnyOf(errorId(r), {RES_VALUE_NOT_SETTABLE, RES_VALUE_NOT_WRITABLE})) return c.fail(errorId(r), 47);
    if (failed(r)) return c.callee(r, 48);
    c.record(RES_OK, 45);
  } else if (request->operation == 1) {
    const void* record = nullptr;
    if (r = tms_ObjectRead(c.t(), para, &record); failed(r)) return c.callee(r, 11);
    // The fields are read straight out of the stored object, so its size is compared with the
    // layout first. An object shorter than kSize would be read past its end; it is reported as an
    // inconsistent database instead.
    std::uint32_t size = 0;
    if (failed(tms_ObjectSizeGet(para, &size)) || size < talvex::rec::para::kSize)
      return c.fail(RES_DB_INCONSISTENT, 11);
    // The mask 0x97 keeps bits 0, 1, 2, 4 and 7, and the value is refused when bit 2 is the only
    // one of them set. Flags 0x0C give 0x04 and are refused; flags 0x05 give 0x05 and pass. A
    // nonzero unrestricted skips the test.
    if (!unrestricted && (talvex::rec::para::flags.get(record) & 0x97) == 0x04) return c.fail(RES_VALUE_NOT_SETTABLE, 13);
    const std::uint64_t paraType = talvex::rec::para::paraTypeId.get(record);
    // The caller's text in a buffer of its own: 256 characters at most.
    char buffer[257];
    if (!talvex::copyFits(buffer, sizeof buffer, request->value)) return c.fail(RES_INVALID_VALUE, 12);
    // Measured before srv_Expand and the conversions rewrite the buffer, because this length is
    // what limits the copy back to the caller.
    const std::size_t given = std::strlen(buffer);
    srv_Expand(buffer, 0, sizeof buffer);
    buffer[256] = '\0';
    std::int32_t changed = 0;
    r = srv_ValueToIecConvert(c.t(), paraType, 1, buffer, &changed);
    if (isAnyOf(errorId(r), {RES_OUT_OF_RANGE, RES_VALUE_SYNTAX, RES_TEXT_TOO_LONG})) return c.fail(errorId(r), 24);
    if (failed(r)) return c.callee(r, 25);
    // The buffer now holds the converted form, not the caller's text.
    r = srv_ValueSet(c.t(), 0, para, buffer, nullptr, 0, unrestricted, nullptr);
    if (isAnyOf(errorId(r), {RES_VALUE_NOT_SETTABLE, RES_VALUE_NOT_WRITABLE})) return c.fail(errorId(r), 43);
    if (failed(r)) return c.callee(r, 44);
    r = srv_ValueFromIecConvert(c.t(), paraType, 3, buffer);
    // The value is already set at this point. Answer 66137 from the conversion back is tolerated,
    // and the buffer is then used as it stands.
    if (failed(r) && errorId(r) != 66137) return c.callee(r, 35);
    // The value as the server shows it goes back into the caller's buffer,
    // whose size is known only as far as the text given: a longer form leaves
    // the caller's text as it was.
    std::size_t shown = strnlen(buffer, sizeof buffer - 1);
    // With 5 characters given, a shown form of 3 is copied as 4 bytes including the terminator,
    // while one of 8 is not copied.
    if (shown <= given) std::memcpy(request->value, buffer, shown + 1);
    c.record(RES_OK, 41);
  } else {
    return c.fail(RES_INVALID_VALUE, 51);
  }
  if (request->modifyNotice)
    if (r = srv_OnOffModifyDone(c.t(), para, "JIX_PARA_VALUE_SET"); failed(r)) return c.callee(r, 60);
  return c.ok();
}

// Operation 1 sets the comment and operation 0 resets it. Both then read it back, so the request
// ends up holding the comment that is in force, after a reset as well.
TALVEX_API TvResult jix_ParaCommSet(TvObjectId para, InParaComment* request, TvTransaction t) {
  Call c(F_PARA_COMM_SET, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  if (!request) return c.fail(RES_INVALID_VALUE, 4);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), para, 0, 0); failed(r)) return c.callee(r, 3);
  char comment[81];
  // Copies a fixed 81 bytes, terminator included, whatever the length of the text; the read-back
  // below returns the same 81 bytes.
  std::memcpy(comment, request->comment, sizeof comment);
  srv_Expand(comment, 0, sizeof comment);
  if (request->operation == 1) {
    if (std::uint64_t r = srv_ParaCommSet(c.t(), para, comment); failed(r)) return c.callee(r, 11);
  } else if (request->operation == 0) {
    if (std::uint64_t r = srv_ParaCommReset(c.t(), para); failed(r)) return c.callee(r, 12);
  } else {
    return c.fail(RES_INVALID_VALUE, 13);
  }
  if (std::uint64_t r = srv_ParaCommGet(c.t(), para, comment); failed(r)) return c.callee(r, 21);
  std::memcpy(request->comment, comment, sizeof comment);
  return c.end(RES_OK, 31);
}

// Sets the one attribute that request->selector names. The zeroed record gets that selector's
// switch and value, and the server takes the whole record.
TALVEX_API TvResult jix_ParaAttrSet(TvObjectId para, InParaAttr* request, TvTransaction t) {
  Call c(F_PARA_ATTR_SET, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  if (!request) return c.fail(RES_INVALID_VALUE, 7);
  std::uint8_t record[SRV_PARA_ATTR_SET_SIZE] = {};
  const std::int32_t selector = request->selector, notice = request->modifyNotice;
  if (selector != 3) {
    // Selector 1 stamps with 1, and selector 13 with 1 unless the notice is exactly 1; the others
    // stamp with 0. Selector 3 is left out by the condition above and is not stamped at all.
    std::int32_t structure = selector == 1 ? 1 : selector == 13 ? (notice != 1) : 0;
    if (std::uint64_t r = srv_TimestampUpdate(c.t(), para, structure, 0); failed(r)) return c.callee(r, 3);
  }
  if (selector < 1 || selector > 16) return c.fail(RES_INVALID_VALUE, 8);
  // These selectors are plain on/off values. Selector 11 reads value11 instead and allows 0 to 2.
  if (isAnyOf(static_cast<std::uint32_t>(selector), {1, 2, 3, 12, 13, 14}) && request->value != 0 &&
      request->value != 1)
    return c.fail(RES_INVALID_VALUE, 5);
  if (selector == 11 && (request->value11 < 0 || request->value11 > 2)) return c.fail(RES_INVALID_VALUE, 6);

  // A selector's text is copied at the width its field takes; a longer text is
  // refused, the caller's buffer is only read.
  auto text = [&](const talvex::rec::Text& field) {
    char buffer[257];
    // The field's width is the limit, so a field may be at most 257 bytes wide, the size of the
    // buffer; a wider one would be read past its end by the copy below.
    if (!talvex::copyFits(buffer, field.width, request->text)) return false;
    std::memcpy(record + field.off, buffer, field.width);
    return true;
  };
  bool ok = true;
  switch (selector) {
    case 1: ps::set1.set(record, 1), ps::value1.set(record, request->value); break;
    case 2: ps::set2.set(record, 1), ps::value2.set(record, request->value); break;
    case 3: ps::set3.set(record, 1), ps::value3.set(record, request->value); break;
    case 4: ps::set4.set(record, 1), ps::value4.set(record, request->value), ok = text(ps::text4); break;
    case 5: ps::set5.set(record, 1), ps::value5.set(record, request->value), ok = text(ps::text5); break;
    case 6: ps::set6.set(record, 1), ps::value6.set(record, request->value), ok = text(ps::text6); break;
    case 7: ps::set7.set(record, 1), ps::value7.set(record, request->value), ok = text(ps::text7); break;
    case 8: ps::set8.set(record, 1), ok = text(ps::text8); break;
    case 9: ps::set9.set(record, 1), ps::value9.set(record, request->value9); break;
    case 10: ps::set10.set(record, 1), ps::value10.set(record, request->value10); break;
    case 11: ps::set11.set(record, 1), ps::value11.set(record, request->value11); break;
    case 12: ps::set12.set(record, 1), ps::value12.set(record, request->value); break;
    // With notice 1, selectors 13 and 14 also fill a second pair of fields, the ones ending in b,
    // with the same value.
    case 13:
      ps::set13.set(record, 1), ps::value13.set(record, request->value);
      if (notice == 1) ps::set13b.set(record, 1), ps::value13b.set(record, request->value);
      break;
    case 14:
      ps::set14.set(record, 1), ps::value14.set(record, request->value);
      if (notice == 1) ps::set14b.set(record, 1), ps::value14b.set(record, request->value);
      break;
    // Selectors 15 and 16 have a mode word, set to 3, where the others have a switch, and they
    // carry a text without a number.
    case 15: ps::mode15.set(record, 3), ok = text(ps::text15); break;
    case 16: ps::mode16.set(record, 3), ok = text(ps::text16); break;
  }
  // Tested after the switch, so a text that does not fit returns before the server sees the
  // half-filled record.
  if (!ok) return c.fail(RES_INVALID_VALUE, 9);
  std::uint64_t r = srv_ParaAttributesSet(c.t(), para, record, notice);
  if (isAnyOf(errorId(r), {RES_OUT_OF_RANGE, 65556, RES_VALUE_DOES_NOT_FIT, RES_TEXT_TOO_LONG, SRV_ATTR_NOTHING_SET})) return c.fail(errorId(r), 17);
  if (errorId(r) == SRV_ATTR_TOO_LARGE) return tooLarge(c, 16);
  if (failed(r)) return c.callee(r, 18);
  if (notice)
    if (r = srv_OnOffModifyDone(c.t(), para, "JIX_PARA_ATTR_SET"); failed(r)) return c.callee(r, 60);
  return c.end(RES_OK, 21);
}

// Sets many attributes in one call. Each has a switch of its own in the request, and
// fillAttrRecord turns the request into the server's record; the range checks below read the
// request, not the record.
TALVEX_API TvResult jix_ParaAttrSetAll(TvObjectId para, InParaAttrAll* attributes, TvTransaction t) {
  Call c(F_PARA_ATTR_SET_ALL, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  if (!attributes) return c.fail(RES_INVALID_VALUE, 10);
  const InParaAttrAll& in = *attributes;
  std::uint8_t current[SRV_PARA_ATTR_SET_SIZE];
  if (std::uint64_t r = srv_ParaAttributesGet(c.t(), para, current); failed(r)) return c.callee(r, 3);
  std::uint8_t record[SRV_PARA_ATTR_SET_SIZE] = {};
  const std::int32_t notice = in.modifyNotice;
  talvex::jix::fillAttrRecord(in, record, talvex::jix::AttrWriter::ParaAttrSetAll, notice);

  // set3 is missing from this list, in line with jix_ParaAttrSet, where selector 3 brings no time
  // stamp.
  bool any = false;
  for (std::int32_t set : {in.set1, in.set2, in.set9, in.set10, in.set4, in.set5, in.set6, in.set7, in.setComment,
                           in.set8, in.set11, in.set12, in.set13, in.set14})
    any = any || set == 1;
  any = any || in.set15 == 3 || in.set16 == 3;
  std::int32_t structure = 0;
  if (any) {
    // Later lines override earlier ones. set1 alone gives 1; set13 or set14 with notice 0 gives 1,
    // with notice 1 it gives 0, even if set1 is also on.
    structure = in.set1 == 1 ? 1 : 0;
    if (in.set13 == 1) structure = notice != 1;
    if (in.set14 == 1) structure = notice != 1;
  }
  // Where the structure value comes out as 0, the parameter is stamped only if the caller forces
  // it.
  if (structure || in.forceStamp)
    if (std::uint64_t r = srv_TimestampUpdate(c.t(), para, structure, 0); failed(r)) return c.callee(r, 4);

  // True for a value that must be refused: flag(1, 2) is true, flag(0, 2) is false because the
  // value is not in use.
  auto flag = [](std::int32_t set, std::int32_t v) { return set == 1 && v != 0 && v != 1; };
  if (flag(in.set1, in.attr1)) return c.fail(RES_INVALID_VALUE, 5);
  if (flag(in.set2, in.attr2)) return c.fail(RES_INVALID_VALUE, 6);
  if (flag(in.set3, in.attr3)) return c.fail(RES_INVALID_VALUE, 7);
  if (flag(in.set12, in.attr12) || flag(in.set13, in.attr13) || flag(in.set14, in.attr14))
    return c.fail(RES_INVALID_VALUE, 8);
  if (in.set11 == 1 && (in.attr11 < 0 || in.attr11 > 2)) return c.fail(RES_INVALID_VALUE, 9);

  std::uint64_t r = srv_ParaAttributesSet(c.t(), para, record, notice);
  if (isAnyOf(errorId(r), {RES_OUT_OF_RANGE, 65556, RES_VALUE_DOES_NOT_FIT, RES_TEXT_TOO_LONG})) return c.fail(errorId(r), 17);
  if (errorId(r) == SRV_ATTR_TOO_LARGE) return tooLarge(c, 16);
  // An answer that nothing was set does not end this call, unlike in jix_ParaAttrSet; the comment
  // and the notice below are still dealt with.
  if (failed(r) && errorId(r) != SRV_ATTR_NOTHING_SET) return c.callee(r, 18);
  // The caller gets the comment as the server now holds it, which replaces the text passed in.
  if (in.setComment == 1) {
    char comment[81];
    if (r = srv_ParaCommGet(c.t(), para, comment); failed(r)) return c.callee(r, 31);
    std::memcpy(attributes->comment, comment, sizeof comment);
  }
  if (notice)
    if (r = srv_OnOffModifyDone(c.t(), para, "JIX_PARA_ATTR_SET_ALL"); failed(r)) return c.callee(r, 60);
  return c.end(RES_OK, 53);
}

// Copies a parameter to the chart's interface and, if asked, assigns the two to each other.
// *newItem is 0 from the first checks on and gets the id only near the end, so most failures hand
// out no id.
TALVEX_API TvResult jix_ParaInterfaceItemCopy(TvObjectId chart, TvObjectId para, TvObjectId parentItem,
                                              TvObjectId position, int32_t placement, int32_t connect,
                                              OutPara* record, TvObjectId* newItem, TvTransaction t) {
  Call c(F_PARA_INTERFACE_ITEM_COPY, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
  std::uint64_t body = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &body); failed(r)) return c.callee(r, 3);
  // A chart is accepted only if the object behind it is a JIX body; other charts get the same code
  // as an object that is no chart, told apart by the location.
  if (kindOf(body) != OK_JIX_BODY) return c.fail(RES_NOT_CHART, 4);
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 5);
  if (!record || !newItem) return c.fail(RES_INVALID_VALUE, 8);
  *newItem = 0;
  std::uint64_t owner = 0;
  if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, para, &owner); failed(r)) return c.callee(r, 6);
  // The parameter must belong directly to a block or to the chart body; with any other owner it
  // cannot be copied out.
  if (kindOf(owner) != OK_BLOCK && kindOf(owner) != OK_JIX_BODY) return c.fail(65735, 7);
  // Position and parentItem are both optional, with 0 for none; if given, they must be parameters.
  if (position && kindOf(position) != OK_PARA) return c.fail(RES_WRONG_POSITION_KIND, 9);
  if (parentItem && kindOf(parentItem) != OK_PARA) return c.fail(RES_WRONG_CONTAINER, 10);
  if (parentItem) connect = 0;  // a structure element is never connected

  std::vector<std::uint8_t> attributes(SRV_PARA_ATTRIBUTES_SIZE, 0);
  if (std::uint64_t r = srv_ParaGet(c.t(), para, attributes.data()); failed(r)) return c.callee(r, 11);
  const std::int32_t paraClass = pa::paraClass.get(attributes.data());
  std::int32_t family = 0;
  if (std::uint64_t r = srv_CPUFamilyGet(c.t(), chart, &family); failed(r)) return c.callee(r, 13);
  if (family == CF_Q2 && paraClass == 3) return c.fail(65648, 14);

  std::uint64_t item = 0;
  std::uint64_t r = srv_ParaInterfaceItemCopy(c.t(), 1, chart, para, parentItem, position, placement, &item);
  if (isAnyOf(errorId(r), {24, RES_EXISTS, SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, RES_OUT_OF_RANGE, RES_VALUE_NOT_SETTABLE, RES_VALUE_DOES_NOT_FIT, SRV_NAME_TOO_LONG, RES_CHART_LEVEL_REFUSED, 65738, RES_STRING_LENGTH_REFUSED, RES_TEXT_TOO_LONG}))
    return c.fail(errorId(r), 21);
  if (failed(r)) return c.callee(r, 22);
  if (r = srv_TimestampUpdate(c.t(), para, 0, 0); failed(r)) return c.callee(r, 31);

  bool leftOut = false;
  if (connect == 1) {
    // The direction follows the parameter's class. For class 2 the new item is the sink and the
    // parameter the source; for the others the parameter is the sink and the item the source.
    std::uint64_t sink = para, source = item;
    if (paraClass == 1 || paraClass == 3) {
      const void* a = attributes.data();
      // Classes 1 and 3 can be copied without being connected: if word 25 is 1, or if word 24 is 1
      // while word 13 is 0. With word 24 and word 13 both 1 and word 25 at 0, the connection is
      // made.
      leftOut = pa::attrWord25.get(a) == 1 || (pa::attrWord24.get(a) == 1 && pa::attrWord13.get(a) == 0);
    } else if (paraClass == 2) {
      sink = item, source = para;
    }
    if (!leftOut) {
      std::vector<std::uint8_t> connectRecord(SRV_CONNECT_RECORD_SIZE, 0);
      cr::kind.set(connectRecord.data(), 8);
      // The assignment is checked first, with kind 8 in an otherwise empty record, so that a
      // refusal comes back under a code the caller can act on. The same record then goes to the
      // assignment itself.
      r = srv_ConnectCheck(c.t(), sink, source, connectRecord.data(), 1, 0, 0);
      if (isAnyOf(errorId(r), {65730, 66155})) return c.fail(RES_CONNECTION_REFUSED, 46);
      if (isAnyOf(errorId(r), {RES_VALUE_NOT_SETTABLE, 65666, RES_CONNECTION_REFUSED, RES_STRING_LENGTH_REFUSED, 66143, 66145}) || within(errorId(r), 66156, 66163))
        return c.fail(errorId(r), 47);
      if (failed(r)) return c.callee(r, 48);
      if (r = srv_ParaInterfaceAssign(c.t(), sink, source, connectRecord.data()); failed(r)) return c.callee(r, 52);
    }
  }

  std::memset(record, 0, sizeof *record);
  std::vector<std::uint8_t> itemAttributes(SRV_PARA_ATTRIBUTES_SIZE, 0);
  // Read from the new item, not from the original parameter, and after the assignment, so the
  // caller's record describes the item as it now is.
  if (r = srv_JixParaAttributesGet(c.t(), item, itemAttributes.data()); failed(r)) return c.callee(r, 55);
  if (!talvex::jix::fillItemRecord(itemAttributes.data(), record, talvex::jix::ItemRecord::Copy))
    return c.fail(RES_VALUE_NOT_CONVERTIBLE, 56);
  *newItem = item;
  // There is no request structure here, so the new item's own attribute word decides whether the
  // notice is given.
  if (record->attrWord8)
    if (r = srv_OnOffModifyDone(c.t(), para, "JIX_PARA_INTERFACE_ITEM_COPY"); failed(r)) return c.callee(r, 60);
  // An item left unconnected is a success with its own code: *newItem and the record are filled in
  // both cases.
  return leftOut ? c.end(RES_COPIED_NOT_CONNECTED, 61) : c.end(RES_OK, 60);
}

// Only kinds 1 and 14 are supported, between two parameters. The request is read only, so unlike
// jix_ParaConnectSet nothing from the server's record comes back to the caller.
TALVEX_API TvResult jix_ParaMultiConnectSet(TvObjectId sink, TvObjectId source, const InConnectOp* request,
                                            void* opaque, TvTransaction t) {
  Call c(F_PARA_MULTI_CONNECT_SET, t, TM_LONG_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  // The objects' kinds are checked before anything is changed.
  if (kindOf(sink) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  if (kindOf(source) != OK_PARA) return c.fail(RES_NOT_PARA, 3);
  if (!request) return c.fail(RES_INVALID_VALUE, 5);
  if (request->kind != 1 && request->kind != 14) return c.fail(RES_NOT_SUPPORTED, 4);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), sink, 1, 0); failed(r)) return c.callee(r, 6);
  std::vector<std::uint8_t> record(SRV_CONNECT_RECORD_SIZE, 0);
  cr::kind.set(record.data(), request->kind);
  std::uint64_t r = srv_ParaMultiConnectSet(c.t(), sink, source, record.data(), opaque);
  if (errorId(r) == 65730) return c.fail(RES_CONNECTION_REFUSED, 11);
  // Nearly connectAnswer's list, but RES_STRING_LENGTH_REFUSED is not named here, so the two are
  // not interchangeable.
  if (isAnyOf(errorId(r), {SRV_NAME_REFUSED_B, RES_VALUE_NOT_SETTABLE, 65666, 65667, SRV_NAME_TOO_LONG, 65732, RES_CONNECTION_REFUSED, RES_TEXT_TOO_LONG}) ||
      within(errorId(r), 66141, 66145) || within(errorId(r), 66156, 66163))
    return c.fail(errorId(r), 21);
  if (failed(r)) return c.callee(r, 22);
  if (request->modifyNotice)
    if (r = srv_OnOffModifyDone(c.t(), sink, "JIX_PARA_MULTI_CONNECT_SET"); failed(r)) return c.callee(r, 40);
  return c.end(RES_OK, 23);
}

// Tells whether two objects are on different CPUs and, if so, whether a connection between those
// CPUs exists. Both answers are zeroed before the call begins, so they are defined even when it
// cannot begin.
TALVEX_API TvResult jix_ParaIkConnectionCheck(TvObjectId a, TvObjectId b, int32_t* crossesCpus, int32_t* exists,
                                              TvTransaction t) {
  if (crossesCpus) *crossesCpus = 0;
  if (exists) *exists = 0;
  Call c(F_PARA_IK_CONNECTION_CHECK, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!crossesCpus || !exists) return c.fail(RES_INVALID_VALUE, 7);
  std::uint64_t r = tms_NeighbourCheck(a, b);
  // Objects that pass the neighbour check need no further question, and both answers stay 0.
  if (!failed(r)) return c.ok();
  if (errorId(r) != TMS_OTHER_CPU) return c.callee(r, 2);
  *crossesCpus = 1;
  // Both ends must be on a CF_Y5 CPU. The pair carries the location: 3 and 4 for a, 5 and 6 for b,
  // the higher one meaning a wrong family.
  for (auto [object, at] : {std::pair{a, std::uint16_t{3}}, std::pair{b, std::uint16_t{5}}}) {
    std::int32_t family = 0;
    if (r = srv_CPUFamilyGet(c.t(), object, &family); failed(r)) return c.callee(r, at);
    if (family != CF_Y5) return c.fail(RES_CONNECTION_REFUSED, static_cast<std::uint16_t>(at + 1));
  }
  std::uint64_t connection = 0, from = 0, to = 0;
  std::int32_t count = 0;
  r = srv_CpuCpuIkConnectExist(c.t(), a, b, &connection, &from, &to, &count);
  // RES_VALUE_NOT_SETTABLE is the server's way of saying that there is no connection: exists stays
  // 0 and the call succeeds. The ids and the count it returns are not passed on.
  if (!failed(r)) *exists = 1;
  else if (errorId(r) != RES_VALUE_NOT_SETTABLE) return c.callee(r, 10);
  return c.end(RES_OK, 15);
}

// The array size in the parameter list is not enforced by the language, since the parameter is a
// plain pointer; the caller has to provide JIX_TAG_SIZE bytes.
TALVEX_API TvResult jix_ObjectId_2_Tag(TvObjectId para, char tag[JIX_TAG_SIZE], TvTransaction t) {
  Call c(F_OBJECT_ID_2_TAG, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  if (!tag) return c.fail(RES_INVALID_VALUE, 5);
  if (std::uint64_t r = srv_ObjectId_2_Tag(c.t(), para, tag); failed(r)) return c.callee(r, 3);
  return c.end(RES_OK, 4);
}

TALVEX_API TvResult jix_Tag_2_ObjectId(TvObjectId chart, const char* tag, TvObjectId* para, TvTransaction t) {
  Call c(F_TAG_2_OBJECT_ID, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
  std::uint64_t body = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &body); failed(r)) return c.callee(r, 3);
  if (kindOf(body) != OK_JIX_BODY) return c.fail(RES_NOT_CHART, 4);
  if (!tag || !para) return c.fail(RES_INVALID_VALUE, 7);
  // The tag is looked up in the chart's body, not in the chart object itself, which is why the
  // body is fetched and checked first. OK_PARA is passed along as the kind wanted.
  if (std::uint64_t r = srv_Tag_2_ObjectId(c.t(), body, tag, para, OK_PARA); failed(r)) return c.callee(r, 5);
  return c.end(RES_OK, 6);
}

}  // extern "C"

}  // namespace talvex::jix::pins
