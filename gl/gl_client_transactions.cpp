// Client services: transactions for the client, callback transactions,
// server verbs, changed-object sets, conversion, undo and redo, online mode
// and the version check of SFC libraries.
#include <talvex/gl.h>
#include <talvex/kinds.h>

#include <morrin.h>
#include <quassel.h>

#include <gl_error.h>

namespace talvex::gl::client_transactions {
namespace {

// Runs client work inside transactions and reports each outcome as a result word with a code and a
// location. The plain begin, commit, abort, object-set and undo entries call the server or the
// store directly and build their words with recorded and calleeFailed. Callback transactions,
// conversion, online mode and the library check hold a Call instead: they test begun, work in
// c.t() and leave through end, fail or callee, which settle the transaction. Verbs manage their
// own inner transaction by hand in doVerb.
enum : std::int32_t {
  F_ONLINE_BEGIN = 0x3000F, F_ONLINE_END = 0x30010, F_DO_VERB = 0x30014, F_DO_VERB_V6_1 = 0x30015,
  F_DO_TRANSACTION = 0x3001E, F_TRANSACTION_BEGIN = 0x3001F, F_TRANSACTION_COMMIT = 0x30020,
  F_TRANSACTION_ABORT = 0x30021, F_OBJECT_SET = 0x30022, F_UNSYNC_OBJECT_SET = 0x30023,
  F_DO_TRANSACTION_V6_1 = 0x30024, F_TRANSACTION_BEGIN_V6_1 = 0x30025, F_DO_LONG_TRANSACTION = 0x30026,
  F_CONVERT_CHECK = 0x30028, F_CONVERT_FORCE = 0x30029, F_SFC_LIB_VERSION_CHECK = 0x3154A,
  F_UNDO_REDO_AVAIL = 0x31644, F_UNDO_REDO = 0x3164E
};

// A word with the entry record and one code at a location.
std::uint64_t recorded(std::int32_t fid, std::uint32_t code, std::uint16_t location) {
  std::uint64_t r = 0;
  rms_ResultSet(RES_OK, 0, fid, &r);
  rms_ResultSet(code, location, fid, &r);
  return r;
}

// A called function's failure with this function's id and location added.
std::uint64_t calleeFailed(std::int32_t fid, std::uint64_t r, std::uint16_t location) {
  // r is a copy, so the entry is added only to the returned word and the caller must use that one.
  rms_ResultSet(RES_CALLEE_FAILED, location, fid, &r);
  return r;
}

// The callback's answer: 0 commits; 1 stops, 2 aborts, any other is refused.
std::uint64_t callbackAnswer(Call& c, std::int32_t answer, std::uint16_t okAt, std::uint16_t stoppedAt,
                             std::uint16_t abortedAt, std::uint16_t otherAt) {
  // The locations are parameters because the two kinds of callback transaction report the same
  // answers at different places: 2 to 5 for doTransaction, 32 to 35 for gl_DoLongTransaction.
  switch (answer) {
    case 0: return c.end(RES_OK, okAt);
    case 1: return c.fail(RES_STOPPED, stoppedAt);
    case 2: return c.fail(RES_ABORTED, abortedAt);
    default: return c.fail(RES_INVALID_VALUE, otherAt);
  }
}

std::uint64_t doTransaction(std::int32_t fid, GlTransactionCallback callback, void* user, std::int32_t mode,
                            std::uint16_t t) {
  Call c(fid, t, mode, Via::Server);
  if (!c.begun()) return c.result();
  // The transaction is already open here, so a missing callback has to leave through fail and not
  // by a plain return.
  if (!callback) return c.fail(RES_INVALID_VALUE, 6);
  // The callback works in the Call's transaction, not in the caller's t. An answer of 1 gives
  // RES_STOPPED at location 3, and an answer of 7 gives RES_INVALID_VALUE at 5.
  return callbackAnswer(c, callback(c.t(), user), 2, 3, 4, 5);
}

// A verb always runs in a transaction of its own, nested in the caller's and
// in its mode (TM_READ at the top level).
std::uint64_t doVerb(std::int32_t fid, std::uint16_t t, std::int32_t verb, std::int32_t a1, std::int32_t a2,
                     std::int32_t a3, std::int32_t a4, std::int32_t a5, std::uint16_t a6) {
  std::uint64_t result = 0;
  rms_ResultSet(RES_OK, 0, fid, &result);
  std::int32_t mode = TM_READ;
  // 0xFFFF means that the caller has no transaction, so there is no mode to look up. Failures here
  // and at the begin below return directly, as no inner transaction is open yet.
  if (t != 0xFFFF) {
    std::uint64_t r = tms_TransactionModeGet(t, &mode);
    if (failed(r)) return calleeFailed(fid, r, 1);
  }
  std::uint16_t inner = 0;
  std::uint64_t r = srv_TransactionBegin(t, mode, &inner);
  if (failed(r)) return calleeFailed(fid, r, 2);
  r = srv_DoVerb(inner, verb, a1, a2, a3, a4, a5, a6);
  if (failed(r)) {
    result = calleeFailed(fid, r, 3);
    // The inner transaction must be ended before returning. If the abort fails too, its word
    // replaces the verb's, so the caller sees location 4095 instead of 3.
    std::uint64_t a = abortSurely(Via::Server, inner);
    if (failed(a)) result = calleeFailed(fid, a, 4095);
    return result;
  }
  r = srv_TransactionCommit(inner, 0);
  // Here the commit's failure is the one reported, at 4094, whatever the abort answers.
  if (failed(r)) {
    abortSurely(Via::Server, inner);  // a failed commit must not leave it open
    return calleeFailed(fid, r, 4094);
  }
  return result;
}

std::uint64_t objectSet(std::int32_t fid, std::uint64_t r) {
  // The comma drops the word that recorded builds: the caller gets r with the callee entry, and of
  // recorded only the effects of its rms_ResultSet calls remain.
  if (failed(r)) return recorded(fid, RES_OK, 0), calleeFailed(fid, r, 1);
  return recorded(fid, RES_OK, 2);
}

// Conversion answers: 0 succeeds at 11; 5 and 0x10001 are this function's
// own codes at 12 and still commit; any other failure aborts.
std::uint64_t convert(std::int32_t fid, TvObjectId object, std::int32_t flags, bool force, std::uint16_t t) {
  Call c(fid, t, TM_WRITE, Via::Store);
  if (!c.begun()) return c.result();
  // The flags reach only the forced conversion; the check ignores them, which is why
  // gl_ConvertCheck can pass 0. Both run in a TM_WRITE transaction.
  std::uint64_t r = force ? tms_ObjectConvertForce(c.t(), object, flags) : tms_ObjectWriteCheck(c.t(), object);
  std::uint32_t id = errorId(r);
  if (id == 0) return c.end(RES_OK, 11);
  // The bare id is passed to end, not r, so the caller gets the code as this function's own and
  // the store's word is dropped. The last exit keeps that word and adds to it.
  if (id == TMS_NEEDS_CONVERSION || id == RES_NOT_FOUND) return c.end(id, 12);
  return c.callee(r, 13);
}

std::uint64_t onlineMode(std::int32_t fid, bool begin, TvObjectId cpu, std::int32_t mode, std::int32_t* previous) {
  // Neither online entry takes a transaction, so the Call is started without an outer one.
  Call c(fid, 0xFFFF, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!previous) return c.fail(RES_INVALID_VALUE, 22);
  std::uint64_t r = begin ? srv_OnlineModeBegin(c.t(), cpu, mode, previous) : srv_OnlineModeEnd(c.t(), cpu, previous);
  if (failed(r)) return c.callee(r, 23);
  return c.end(RES_OK, 21);
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_TransactionBegin(TvTransaction* t, TvTransaction outer) {
  const talvex::Serial serial;
  // The mode is fixed to TM_WRITE, while gl_TransactionBeginV6_1 lets the caller choose. The new
  // transaction outlives this call, and the client has to end it with gl_TransactionCommit or
  // gl_TransactionAbort.
  return forward(F_TRANSACTION_BEGIN, srv_TransactionBegin(outer, TM_WRITE, t));
}
TALVEX_API TvResult gl_TransactionBeginV6_1(TvTransaction* t, int32_t mode, TvTransaction outer) {
  const talvex::Serial serial;
  return forward(F_TRANSACTION_BEGIN_V6_1, srv_TransactionBegin(outer, mode, t));
}

TALVEX_API TvResult gl_TransactionCommit(TvTransaction t) {
  const talvex::Serial serial;
  std::uint64_t r = srv_TransactionCommit(t, 0);
  // No abort follows a failed commit here, unlike in doVerb: the caller owns the transaction and
  // decides how to end it.
  if (failed(r)) return recorded(F_TRANSACTION_COMMIT, RES_OK, 0), calleeFailed(F_TRANSACTION_COMMIT, r, 4094);
  return recorded(F_TRANSACTION_COMMIT, RES_OK, 4095);
}
TALVEX_API TvResult gl_TransactionAbort(TvTransaction t) {
  const talvex::Serial serial;
  // The transaction ends even when the server's abort fails; the failure is
  // still reported.
  std::uint64_t r = abortSurely(Via::Server, t);
  if (failed(r)) return recorded(F_TRANSACTION_ABORT, RES_OK, 0), calleeFailed(F_TRANSACTION_ABORT, r, 4095);
  return recorded(F_TRANSACTION_ABORT, RES_OK, 4095);
}

TALVEX_API TvResult gl_ObjectSetGet(TvTransaction t, GlObjectSet* set) {
  const talvex::Serial serial;
  return objectSet(F_OBJECT_SET, srv_ObjectSetGet(t, set));
}
TALVEX_API TvResult gl_UnsyncObjectSetGet(TvTransaction t, GlObjectSet* set) {
  const talvex::Serial serial;
  return objectSet(F_UNSYNC_OBJECT_SET, srv_UnsyncObjectSetGet(t, set));
}

TALVEX_API TvResult gl_DoTransaction(GlTransactionCallback callback, void* user, TvTransaction t) {
  const talvex::Serial serial;
  return doTransaction(F_DO_TRANSACTION, callback, user, TM_WRITE, t);
}
TALVEX_API TvResult gl_DoTransactionV6_1(GlTransactionCallback callback, void* user, int32_t mode, TvTransaction t) {
  const talvex::Serial serial;
  return doTransaction(F_DO_TRANSACTION_V6_1, callback, user, mode, t);
}

TALVEX_API TvResult gl_DoLongTransaction(TvObjectId cpu, GlTransactionCallback callback, void* user, int32_t mode,
                                         TvTransaction t) {
  // A mode other than the two long ones is refused before the Call exists, so no transaction has
  // been started and a plain word is enough.
  if (mode != TM_LONG && mode != TM_LONG_WRITE)
    return recorded(F_DO_LONG_TRANSACTION, RES_BAD_TRANSACTION_MODE, 1);
  Call c(F_DO_LONG_TRANSACTION, t, mode, Via::Server);
  if (!c.begun()) return calleeFailed(F_DO_LONG_TRANSACTION, c.result(), 11);
  // Preset so that a type lookup that writes nothing is still judged by a defined value; the
  // lookup's own answer is not examined.
  std::uint16_t kind = 0;
  tms_ObjectTypeGet(cpu, &kind);
  if (kind != OK_CPU) return c.fail(RES_NOT_CPU, 21);
  const void* record = nullptr;
  // Only the success of the two reads counts, as the record's content is not used. The CPU and its
  // program must both be readable before the client's callback runs.
  std::uint64_t r = tms_ObjectRead(c.t(), cpu, &record);
  if (failed(r)) return c.callee(r, 22);
  std::uint64_t program = 0;
  r = srv_ReplicationIdGet(c.t(), cpu, &program);
  if (failed(r)) return c.callee(r, 23);
  r = tms_ObjectRead(c.t(), program, &record);
  if (failed(r)) return c.callee(r, 24);
  // Checked last, so an object that is not a CPU is reported at 21 even when the callback is
  // missing as well.
  if (!callback) return c.fail(RES_INVALID_VALUE, 36);
  return callbackAnswer(c, callback(c.t(), user), 32, 33, 34, 35);
}

TALVEX_API TvResult gl_DoVerb(int32_t verb, int32_t a1, int32_t a2, int32_t a3, int32_t a4, TvTransaction t) {
  const talvex::Serial serial;
  return doVerb(F_DO_VERB, t, verb, a1, a2, a3, a4, 0, 0);
}
TALVEX_API TvResult gl_DoVerbV6_1(int32_t verb, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                                  uint16_t a6, TvTransaction t) {
  const talvex::Serial serial;
  return doVerb(F_DO_VERB_V6_1, t, verb, a1, a2, a3, a4, a5, a6);
}

TALVEX_API TvResult gl_ConvertCheck(TvObjectId object, TvTransaction t) {
  const talvex::Serial serial;
  return convert(F_CONVERT_CHECK, object, 0, false, t);
}
TALVEX_API TvResult gl_ConvertForce(TvObjectId object, TvTransaction t) {
  const talvex::Serial serial;
  return convert(F_CONVERT_FORCE, object, 0, true, t);
}
TALVEX_API TvResult gl_ConvertForce_V712(TvObjectId object, int32_t flags, TvTransaction t) {
  const talvex::Serial serial;
  // Shares its id with gl_ConvertForce, so the id in a result word does not tell the two entries
  // apart.
  return convert(F_CONVERT_FORCE, object, flags, true, t);
}

TALVEX_API int gl_UndoRedoAvail(int32_t operation, uint32_t steps, uint32_t* available) {
  const talvex::Serial serial;
  std::uint64_t r = tms_ObjectUndoRedoAvail(0xFFFF, operation, steps, available);
  std::uint32_t id = errorId(r);
  // This entry answers 1 or 0 instead of a result word; the word built by recorded is discarded.
  if (id == 0) return recorded(F_UNDO_REDO_AVAIL, RES_OK, 4095), 1;
  // Having no step is an ordinary no and is not handed to the error handler. Other failures also
  // answer 0, but go through rms_ErrorHandler first, since the return value cannot carry them.
  if (id == TMS_NO_UNDO_STEP) return 0;
  rms_ErrorHandler(calleeFailed(F_UNDO_REDO_AVAIL, r, 1));
  return 0;
}

TALVEX_API TvResult gl_UndoRedo(int32_t operation, uint32_t steps, uint32_t* done) {
  const talvex::Serial serial;
  std::uint64_t r = tms_ObjectUndoRedo(0xFFFF, operation, steps, done);
  std::uint32_t id = errorId(r);
  if (id == 0) return recorded(F_UNDO_REDO, RES_OK, 4095);
  // Starts a fresh word with this code at location 1, while other failures keep the store's word
  // and add an entry at 2.
  if (id == TMS_NO_UNDO_STEP) return recorded(F_UNDO_REDO, TMS_NO_UNDO_STEP, 1);
  return calleeFailed(F_UNDO_REDO, r, 2);
}

TALVEX_API TvResult gl_OnlineModeBegin(TvObjectId cpu, int32_t mode, int32_t* previous) {
  const talvex::Serial serial;
  return onlineMode(F_ONLINE_BEGIN, true, cpu, mode, previous);
}
TALVEX_API TvResult gl_OnlineModeEnd(TvObjectId cpu, int32_t* previous) {
  const talvex::Serial serial;
  return onlineMode(F_ONLINE_END, false, cpu, 0, previous);
}

TALVEX_API TvResult gl_SfcLibVersionCheck(TvObjectId sfcType, uint16_t mode, const char* version, TvTransaction t) {
  Call c(F_SFC_LIB_VERSION_CHECK, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t r = srv_SfcLibVersionCheck(c.t(), sfcType, mode, version);
  if (failed(r)) return c.callee(r, 21);
  return c.end(RES_OK, 31);
}

}  // extern "C"

}  // namespace talvex::gl::client_transactions
