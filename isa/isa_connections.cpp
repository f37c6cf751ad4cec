// Connections of control objects: control variables and modules wired to each
// other, textual references, the walk over an object's connections, the
// optional control modules of a module, the library-object test and signal
// connectors.
#include "isa_common.h"
#include "stale_id.h"

#include <morrin/control/ctrl_connect.h>
#include <records/ctrl_connection.h>
#include <records/ctrl_variable.h>
#include <records/signal_connector.h>

#include <vector>

namespace talvex::isa::connections {
namespace {

// The position of the walk in isa_CtrlSignalConnectorsGet, which hands these bytes to the link
// read at every step. They outlive a single call, so a caller can fetch one connector at a time,
// but there is one set per thread: a walk has to be continued on the thread that began it.
alignas(8) thread_local std::uint8_t g_signalCursor[16];

// The server's check of a connection: its refusals recorded unchanged.
std::uint64_t connectCheck(Call& c, std::uint64_t first, std::uint64_t second, const std::uint8_t* request,
                           std::uint16_t passedAt) {
  // Answers 0 when the server has no objection, so callers return at once on anything else. With
  // passedAt 21, a listed refusal is recorded at position 21 under its own code, and any other
  // failure goes through callee at 22.
  std::uint64_t r = srv_CtrlConnectCheckV811(c.t(), first, second, request);
  if (!failed(r)) return 0;
  if (isAnyOf(errorId(r), {RES_VALUE_NOT_SETTABLE, 0x100BD, RES_CONNECTION_REFUSED, RES_VALUE_SYNTAX, 0x100DC, 0x1026B, 0x10270}))
    return c.fail(errorId(r), passedAt);
  return c.callee(r, static_cast<std::uint16_t>(passedAt + 1));
}

// The kind occupies the first four bytes of the request. It is copied bytewise because the request
// is a plain byte buffer, not an object of a type with an integer member.
void setKind(std::uint8_t* request, std::int32_t kind) { std::memcpy(request, &kind, 4); }

}  // namespace

extern "C" {

// The first object's kind selects the connection kind, the second must fit it, and two server
// checks have to pass before srv_ConnectV811 writes anything. A bad first object is answered as a
// bad sink, a bad second one as a bad source.
TALVEX_API TvResult isa_ConnectSet(TvObjectId firstId, TvObjectId secondId, TvTransaction t) {
  Call c(fid(0x33), t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::vector<std::uint8_t> request(SRV_CONNECT_RECORD, 0);
  std::int32_t kind = 0;
  switch (kindOf(firstId)) {
    case OK_CTRL_VARIABLE: kind = 17; break;
    case OK_CTRL_MODULE:
    case OK_CTRL_MODULE_ASSIGNMENT: kind = 19; break;
    default: return c.fail(RES_BAD_SINK, 10);
  }
  std::uint16_t second = kindOf(secondId);
  if (kind == 17 && second != OK_CTRL_VARIABLE) return c.fail(RES_BAD_SOURCE, 12);
  // Modules and module assignments may be mixed freely: either can stand on either side of a kind
  // 19 connection.
  if (kind == 19 && second != OK_CTRL_MODULE && second != OK_CTRL_MODULE_ASSIGNMENT) return c.fail(RES_BAD_SOURCE, 16);
  setKind(request.data(), kind);
  if (std::uint64_t w = connectCheck(c, firstId, secondId, request.data(), 21)) return w;
  // A second check, on the two objects alone without the request. Its refusal keeps its own code
  // at 33, while other failures are recorded as a callee's at 34.
  std::uint64_t r = srv_CtrlEleConnectCheck(c.t(), firstId, secondId);
  if (errorId(r) == RES_CONNECTION_REFUSED) return c.fail(RES_CONNECTION_REFUSED, 33);
  if (failed(r)) return c.callee(r, 34);
  r = srv_ConnectV811(c.t(), firstId, secondId, request.data(), 0, 0);
  if (errorId(r) == RES_VALUE_NOT_SETTABLE) return c.fail(RES_VALUE_NOT_SETTABLE, 31);
  if (failed(r)) return c.callee(r, 32);
  return c.end(RES_OK, 41);
}

// Pairs follow the same rules as in isa_ConnectSet, except that a module or assignment may be
// given with secondId 0. The kind is not sent to the server here; it only decides whether the
// variable's attributes are updated after the delete.
TALVEX_API TvResult isa_ConnectDelete(TvObjectId firstId, TvObjectId secondId, TvTransaction t) {
  Call c(fid(0x34), t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::int32_t kind = 0;
  switch (kindOf(firstId)) {
    case OK_CTRL_VARIABLE:
      if (kindOf(secondId) != OK_CTRL_VARIABLE) return c.fail(RES_BAD_SOURCE, 12);
      kind = 17;
      break;
    case OK_CTRL_MODULE:
    case OK_CTRL_MODULE_ASSIGNMENT:
      if (secondId == 0) {
        // Fills in the partner the caller left out. The lookup writes to this function's own copy
        // of secondId, so the caller does not learn which object it was.
        if (std::uint64_t r = srv_ConnectedCtrlObjectGet(c.t(), firstId, &secondId); failed(r))
          return c.callee(r, 13);
      } else if (kindOf(secondId) != OK_CTRL_MODULE && kindOf(secondId) != OK_CTRL_MODULE_ASSIGNMENT) {
        return c.fail(RES_BAD_SOURCE, 14);
      }
      kind = 19;
      break;
    default: return c.fail(RES_BAD_SINK, 15);
  }
  // Left all zero because the two ids name the connection; isa_ReferenceDelete uses the same
  // record to carry a text instead.
  SrvCtrlDeleteRecord request;
  std::memset(&request, 0, sizeof request);
  std::uint64_t r = srv_ConnectDeleteV811(c.t(), firstId, secondId, request, 0, 0, 0, 0, 0);
  if (isAnyOf(errorId(r), {33, 0x10052})) return c.fail(errorId(r), 22);
  if (failed(r)) return c.callee(r, 23);
  if (kind == 17) {
    // The delete happened: a refusal to bring the attributes up to date is no
    // failure of it.
    r = srv_JixObjectToCtrlVariableAttrPropagateAndWrite(c.t(), 0, firstId, 0);
    if (failed(r) && !isAnyOf(errorId(r), {0x100BD, RES_VALUE_NOT_WRITABLE, RES_CONNECTION_REFUSED, RES_VALUE_SYNTAX, 0x10231})) return c.callee(r, 31);
  }
  return c.end(RES_OK, 41);
}

// Answers one connection per call, with mode steering the walk. The reference is cleared first, so
// on "none" or a later failure the caller finds an empty text and kind 0 instead of values from an
// earlier call.
TALVEX_API TvResult isa_ConnectionsGet(int32_t mode, int32_t connectionClass, TvObjectId object, int32_t connOption1,
                                       CtrlReference* reference, int32_t connOption2, TvTransaction t) {
  Call c(fid(0x35), t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!reference) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(reference, 0, sizeof *reference);
  // An object that is not there has no connections to answer "none" for.
  if (object)
    if (std::uint64_t w = refuseGone(c, object, 31)) return w;
  // A class outside 1 to 9 is not refused but passed on as 0: 9 stays 9, while 10 and -1 both
  // become 0.
  std::int32_t cls = connectionClass >= 1 && connectionClass <= 9 ? connectionClass : 0;
  char text[2049] = {};
  std::int32_t kind = 0;
  std::uint64_t r = srv_CtrlConnectionsGetV811(c.t(), mode, cls, object, connOption1, text, connOption2, &kind);
  std::uint32_t e = errorId(r);
  // TMS_LINK_LAST still delivers an entry, so it is copied out like a plain success. The code
  // itself is handed on, which lets the caller stop without asking once more.
  if (e == 0 || e == TMS_LINK_LAST) {
    copyTerminated(reference->text, text, 2048);
    reference->kind = kind;
    return c.end(e, 21);
  }
  if (e == TMS_LINK_NONE) return c.end(TMS_LINK_NONE, 21);
  return c.callee(r, 31);
}

// Ties a variable to a source named by text instead of by id, which is why the second object is 0
// in both the check and the connect call.
TALVEX_API TvResult isa_ReferenceSet(TvObjectId variable, const CtrlReference* reference, TvTransaction t) {
  Call c(fid(0x36), t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!reference) return c.fail(RES_INVALID_VALUE, 2);
  std::vector<std::uint8_t> request(SRV_CONNECT_RECORD, 0);
  if (kindOf(variable) != OK_CTRL_VARIABLE) return c.fail(RES_BAD_SINK, 10);
  const void* stored = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), variable, &stored); failed(r)) return c.callee(r, 11);
  // The record's size is confirmed before signalClass is read from it, since a short record might
  // not reach that field.
  if (!recordHolds(variable, rec::ctrl_variable::kSize)) return c.fail(RES_DB_INCONSISTENT, 11);
  const std::int32_t kind = reference->kind;
  if (kind < 20 || kind > 22) return c.fail(RES_NOT_SUPPORTED, 15);
  const std::uint8_t signalClass = rec::ctrl_variable::signalClass.get(stored);
  // The position tells which reference kind met the unsuitable signal class: kind 20 gives 12, 21
  // gives 13 and 22 gives 14. This relies on the range test above having already limited kind to
  // 20 to 22.
  if (signalClass < 1 || signalClass > 3) return c.fail(0x100BD, static_cast<std::uint16_t>(12 + (kind - 20)));
  setKind(request.data(), kind);
  // Each reference kind has its own text slot in the request. The other two stay zero from the
  // vector's construction.
  std::size_t slot = kind == 20 ? SRV_CONNECT_TEXT_20 : kind == 21 ? SRV_CONNECT_TEXT_21 : SRV_CONNECT_TEXT_22;
  copyTerminated(reinterpret_cast<char*>(request.data() + slot), reference->text, 2048);
  if (std::uint64_t w = connectCheck(c, variable, 0, request.data(), 21)) return w;
  std::uint64_t r = srv_ConnectV811(c.t(), variable, 0, request.data(), 0, 0);
  if (errorId(r) == RES_VALUE_NOT_SETTABLE) return c.fail(RES_VALUE_NOT_SETTABLE, 31);
  if (failed(r)) return c.callee(r, 32);
  return c.end(RES_OK, 41);
}

// Here the text identifies the reference to remove, so no second object is passed. Unlike
// isa_ConnectDelete for variables, no attribute propagation follows the delete.
TALVEX_API TvResult isa_ReferenceDelete(TvObjectId variable, const char* text, TvTransaction t) {
  Call c(fid(0x37), t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!text) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(variable) != OK_CTRL_VARIABLE) return c.fail(RES_BAD_SINK, 15);
  if (std::uint64_t w = refuseDeleted(c, variable, 15)) return w;
  SrvCtrlDeleteRecord request;
  std::memset(&request, 0, sizeof request);
  // Up to the caller's terminator, at most 2048 bytes.
  std::memcpy(request.bytes, text, strnlen(text, 2048));
  std::uint64_t r = srv_ConnectDeleteV811(c.t(), variable, 0, request, 0, 0, 0, 0, 0);
  if (isAnyOf(errorId(r), {33, 0x10052})) return c.fail(errorId(r), 22);
  if (failed(r)) return c.callee(r, 23);
  return c.end(RES_OK, 41);
}

// Asks the server twice: first for the number of modules, then for the entries. The caller's
// vector and count are emptied beforehand and filled only after both calls agree, so a failure in
// between leaves them empty.
TALVEX_API TvResult isa_OptionalCtrlModulesGet(TvObjectId ctrlModule, IsaOptionalCtrlModuleVector* modules,
                                               uint16_t* count, TvTransaction t) {
  Call c(fid(0x03), t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!modules || !count) return c.fail(RES_INVALID_VALUE, 2);
  modules->EnsureInit();
  modules->Clear();
  *count = 0;
  if (kindOf(ctrlModule) != OK_CTRL_MODULE) return c.fail(RES_WRONG_KIND, 1);
  // The operation's own vector, filled by the server and released on every
  // way out.
  IsaOptionalCtrlModuleVector own;
  std::int32_t n = 0;
  // A null buffer with capacity 0 makes this the counting call; only n is used from it.
  std::uint64_t r = srv_OptionalCtrlModulesGet(c.t(), ctrlModule, nullptr, 0, &n);
  if (errorId(r) == SRV_OPTIONAL_NONE) return c.end(RES_NO_ITEM, 6);
  if (errorId(r) == 0x10028) return c.fail(0x10028, 7);
  if (failed(r)) return c.callee(r, 8);
  OptionalCtrlModule zero;
  std::memset(&zero, 0, sizeof zero);
  // The vector must really hold n entries before the second call, because the server writes
  // through the address of the first one.
  for (std::int32_t i = 0; i < n; ++i) own.Add(zero);
  std::int32_t again = 0;
  r = srv_OptionalCtrlModulesGet(c.t(), ctrlModule, &own[0], n, &again);
  if (failed(r)) return c.callee(r, 8);
  // A different number the second time means that own may be partly filled or incomplete, so none
  // of it is copied out.
  if (again != n) return c.fail(RES_DB_INCONSISTENT, 8);
  for (std::int32_t i = 0; i < n; ++i) {
    OptionalCtrlModule e;
    std::memset(&e, 0, sizeof e);
    // Copying 64 bytes into a zeroed entry leaves any remaining bytes of the name field zero.
    std::memcpy(e.name, own[i].name, 64);
    std::memcpy(e.values, own[i].values, sizeof e.values);
    e.extra1 = own[i].extra1;
    e.extra2 = own[i].extra2;
    modules->Add(e);
  }
  *count = static_cast<std::uint16_t>(n);
  return c.end(RES_OK, 5);
}

TALVEX_API TvResult isa_LibraryObjectCheck(TvObjectId id, int32_t* isLibrary, TvTransaction t) {
  Call c(fid(0x65), t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!isLibrary) return c.fail(RES_INVALID_VALUE, 2);
  *isLibrary = 0;
  // The server writes its answer straight into the caller's variable, which was set to 0
  // beforehand.
  if (std::uint64_t r = srv_IsLibraryObject(c.t(), id, isLibrary); failed(r)) return c.callee(r, 11);
  return c.ok();
}

// The name is prepared in two stages: up to 51 characters are taken with their quotation marks,
// then at most 24 of what remains after the marks are removed go to the server.
TALVEX_API TvResult isa_CtrlSignalConnectorCreate(TvObjectId variable, const char* signalName, int32_t connectorMode,
                                                  TvTransaction t) {
  Call c(fid(0x79), t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!signalName) return c.fail(RES_INVALID_VALUE, 2);
  char buffer[52] = {};
  copyTerminated(buffer, signalName, 51);
  std::size_t n = std::strlen(buffer);
  // An opening mark must have its closing one within the 51 characters. A quoted name of 60
  // characters loses its end in the copy and is refused here, as is a lone quotation mark, where n
  // is 1 and the same character would otherwise count as both.
  if (n > 0 && buffer[0] == '"' && (n < 2 || buffer[n - 1] != '"')) return c.fail(RES_TEXT_TOO_LONG, 1);
  if (std::uint64_t r = srv_StringQuotationMarksRemove(c.t(), buffer); failed(r)) return c.callee(r, 2);
  char name[25] = {};
  copyTerminated(name, buffer, 24);
  std::vector<std::uint8_t> request(SRV_CONNECT_RECORD, 0);
  // Kind 24 is used only for the check; the create call takes the name and connector mode
  // directly. No second object exists yet, hence the 0.
  setKind(request.data(), 24);
  if (std::uint64_t w = connectCheck(c, variable, 0, request.data(), 11)) return w;
  std::uint64_t r = srv_CtrlSignalConnectorCreate(c.t(), variable, name, connectorMode, 0);
  switch (errorId(r)) {
    case 0: return c.end(RES_OK, 21);
    case RES_VALUE_NOT_SETTABLE: return c.fail(RES_VALUE_NOT_SETTABLE, 22);
    case 0x100DC: return c.fail(0x100DC, 23);
    case 26: return c.fail(26, 24);
    case 0x1001C: return c.fail(0x1001C, 25);
    default: return c.callee(r, 26);
  }
}

TALVEX_API TvResult isa_CtrlSignalConnectorDelete(TvObjectId variable, TvObjectId connector, TvTransaction t) {
  Call c(fid(0x7a), t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t r = srv_CtrlSignalConnectorDelete(c.t(), variable, connector);
  // The server's "no such connection" is an information code: a connector
  // that is not there (a stale id) is a failure of the delete, recorded as
  // RES_CALLEE_FAILED itself so that no class test reads it as done.
  if (failed(r) && (errorId(r) & 0xFFFF0000u) == 0) return c.fail(RES_CALLEE_FAILED, 11);
  if (failed(r)) return c.callee(r, 11);
  return c.end(RES_OK, 21);
}

// Each call moves along the variable's links until it meets a signal connector, then answers its
// id and name. The thread's cursor keeps the place for the next call.
TALVEX_API TvResult isa_CtrlSignalConnectorsGet(int32_t mode, TvObjectId variable, char name[ISA_CONNECTOR_NAME_SIZE], TvObjectId* connector,
                                                TvTransaction t) {
  Call c(fid(0x7b), t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!name || !connector) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(name, 0, ISA_CONNECTOR_NAME_SIZE);
  *connector = 0;
  const void* stored = nullptr;
  // The read comes before the kind test, so a variable that cannot be read is answered with the
  // read's failure, not as a wrong kind.
  if (std::uint64_t r = tms_ObjectRead(c.t(), variable, &stored); failed(r)) return c.callee(r, 11);
  if (kindOf(variable) != OK_CTRL_VARIABLE || !recordHolds(variable, rec::ctrl_variable::kSize))
    return c.fail(RES_WRONG_KIND, 11);
  const std::uint8_t signalClass = rec::ctrl_variable::signalClass.get(stored);
  // The signal class decides which link leads to the connections: 1 and 3 share one, 2 has
  // another. Any other class has none to follow and ends as an empty walk.
  std::uint16_t link = 0;
  if (signalClass == 1 || signalClass == 3) link = LK_GLOBAL_VAR_CONNECTION;
  else if (signalClass == 2) link = LK_CONNECTION;
  else return c.end(RES_NO_ITEM, 31);
  // The caller's mode applies to the first step only. Repeating it after a skipped connection
  // could start the walk over, so later steps use MODE_NEXT.
  for (std::int32_t walk = mode;; walk = MODE_NEXT) {
    std::uint64_t connection = 0;
    std::uint64_t r = tms_PcLinkNextWithFilter(c.t(), walk, link, variable, srv_NoFilter, g_signalCursor, &connection);
    std::uint32_t e = errorId(r);
    // A connection skipped earlier in this call may have left its far end in *connector, so the id
    // is cleared again before answering that there is no item.
    if (e == TMS_LINK_NONE || e == TMS_LINK_END_FILTERED) {
      *connector = 0;
      return c.end(RES_NO_ITEM, 31);
    }
    if (e != 0 && e != TMS_LINK_LAST) return c.callee(r, 23);
    const std::uint32_t answer = e == TMS_LINK_LAST ? RES_LAST_ITEM : RES_OK;
    bool found = false;
    if (kindOf(connection) == OK_CTRL_CONNECTION) {
      const void* cr = nullptr;
      if (std::uint64_t re = tms_ObjectRead(c.t(), connection, &cr); failed(re)) return c.callee(re, 21);
      if (!recordHolds(connection, rec::ctrl_connection::kSize)) return c.fail(RES_DB_INCONSISTENT, 21);
      *connector = rec::ctrl_connection::farEndId.get(cr);
      // Connections can end at other kinds of object; those are passed over without touching the
      // name.
      if (kindOf(*connector) == OK_SIGNAL_CONNECTOR) {
        const void* sr = nullptr;
        if (std::uint64_t re = tms_ObjectRead(c.t(), *connector, &sr); failed(re)) return c.callee(re, 22);
        if (!recordHolds(*connector, rec::signal_connector::kSize)) return c.fail(RES_DB_INCONSISTENT, 22);
        rec::signal_connector::name.get(sr, name, 25);
        found = true;
      }
    }
    if (found || answer != RES_OK) return c.end(answer, 31);
  }
}

}  // extern "C"

}  // namespace talvex::isa::connections
