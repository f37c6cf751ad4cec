// Function parameters of a block as the server describes them, the outputs of
// blocks and SFC charts that write global variables or programs with their
// resources, and the signals of a parameter: the global variables and
// programs it reaches, directly or through outputs that pass it on.
#include <talvex/gen.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/iec/iec.h>
#include <morrin/params/para_info.h>
#include <morrin/client/selection.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/generation/y5_walks.h>
#include <quassel.h>

#include "gen_calls.h"
#include "gl_error.h"

namespace talvex::gen::block_signals {
namespace {

using gen::copyResource;
using gen::nextChild;
using gen::ResourceCopy;

// Hands out one parameter or one resource per call from walks over a block, an SFC chart or a
// single parameter. MODE_FIRST starts a walk and MODE_NEXT goes on from state held per thread, so
// the calls of one walk belong on one thread, in that order. Three walks keep a small cursor that
// is passed to the server calls; the fourth fills the server's selection at its start and takes
// objects out of it one at a time. The entry points zero the caller's record and open a Call
// before a worker fills it. A "last" code still comes with an item, a "no" code without one.
constexpr std::int32_t kFunctionParasGet = 0x205DC;
constexpr std::int32_t kWithGlobVarConnectedOutVarsGet = 0x20A8C;
constexpr std::int32_t kBlockGenSignalsGet = 0x20AF1;
constexpr std::int32_t kSignalsGet = 0x20AF0;

// Shared by the refusals for a bad mode, a null record and a MODE_NEXT without a started walk, so
// this position alone does not tell them apart.
constexpr std::uint16_t kBadArgumentAt = 90;

bool badMode(std::int32_t mode) { return mode != MODE_FIRST && mode != MODE_NEXT; }

// The zeroed bytes are the working area handed to the server's walk calls; nothing here reads or
// interprets them.
struct Cursor {
  bool started = false;
  alignas(8) std::uint8_t bytes[16] = {};
};
// One cursor per entry point: different walks can be interleaved on a thread, but a second
// MODE_FIRST of the same kind discards the position of the first.
alignas(8) thread_local Cursor g_functionParas, g_globVarOutVars, g_blockSignals;

// The signal walk: the object to deliver next (0: none left); the rest waits
// in the server's selection.
alignas(8) thread_local struct SignalState {
  // Separates a walk that has run out (started, next 0: RES_NO_SIGNAL) from one never begun or
  // ended by a failure (not started: refused).
  bool started = false;
  std::uint64_t next = 0;
} g_signals;

// Starts a walk on MODE_FIRST; MODE_NEXT needs one started.
bool step(Cursor& cursor, std::int32_t mode) {
  if (mode == MODE_FIRST) {
    cursor = Cursor{};
    cursor.started = true;
  }
  return cursor.started;
}

std::uint64_t functionParas(Call& c, std::int32_t mode, std::uint64_t block, OutY5FunctionPara* out,
                            std::int32_t flag) {
  // The kind is checked before step touches the cursor, so a call with a wrong object leaves a
  // running walk where it was.
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 2);
  if (!step(g_functionParas, mode)) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  bool last = false, none = false;
  // nextChild gets the Call and position 44 itself, so its failure word goes back unchanged
  // instead of through c.callee.
  if (std::uint64_t r = nextChild(c, mode, LK_CONTENT, block, srv_FilterRetVal, g_functionParas.bytes, &out->paraId,
                                  &last, &none, 44))
    return r;
  if (none) return c.end(RES_NO_ITEM, 43);
  // The server's record is a flat byte array and is taken apart by offset. The two value texts lie
  // 257 bytes apart (928 + 257 = 1185) but 256 are copied; the last byte of each field stays the
  // zero that the entry point's memset put there.
  std::uint8_t r[SRV_Y5_FUNCTION_PARA_SIZE];
  if (std::uint64_t w = srv_Y5FunctionParasGet(c.t(), block, out->paraId, r, flag); failed(w)) return c.callee(w, 4);
  std::memcpy(&out->paraId, r, 8);
  std::memcpy(&out->ioKind, r + 8, 4);
  std::memcpy(out->name, r + 12, 24);
  std::memcpy(&out->dataType, r + 40, 4);
  std::memcpy(&out->length, r + 44, 2);
  std::memcpy(&out->inverted, r + 48, 4);
  std::memcpy(&out->sourceFlag, r + 52, 4);
  std::memcpy(&out->resourceFlag, r + 56, 4);
  // Taken over in one piece and not through copyResource, so the access kind is whatever the
  // server's record holds.
  std::memcpy(&out->resource, r + 60, sizeof out->resource);
  std::memcpy(&out->textualRefs, r + 924, 4);
  std::memcpy(out->value, r + 928, 256);
  std::memcpy(out->valueY5, r + 1185, 256);
  return last ? c.end(RES_LAST_ITEM, 42) : c.end(RES_OK, 42);
}

std::uint64_t globVarOutVars(Call& c, std::int32_t mode, std::uint64_t blockOrChart, OutY5GlobVarOutVar* out) {
  const std::uint16_t t = c.t();
  std::uint64_t owner = blockOrChart;
  // A chart is replaced by the object srv_ReplicationIdGet returns, which must be an SFC body.
  // From here on owner is both the parent whose outputs are walked and the object asked about
  // delta mode.
  if (kindOf(blockOrChart) == OK_CHART) {
    if (std::uint64_t r = srv_ReplicationIdGet(t, blockOrChart, &owner); failed(r)) return c.callee(r, 2);
    if (kindOf(owner) != OK_SFC_BODY) return c.fail(RES_NOT_BLOCK, 3);
  } else if (kindOf(blockOrChart) != OK_BLOCK) {
    return c.fail(RES_NOT_BLOCK, 4);
  }
  if (!step(g_globVarOutVars, mode)) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  std::uint64_t para = 0;
  bool last = false, none = false;
  if (std::uint64_t r = nextChild(c, mode, LK_CONTENT, owner, srv_SelectWithGlobVarOrProgramConnectedOutVars,
                                  g_globVarOutVars.bytes, &para, &last, &none, 23))
    return r;
  if (none) return c.end(RES_NO_ITEM, 22);
  const void* p = nullptr;
  if (std::uint64_t r = tms_ObjectRead(t, para, &p); failed(r)) return c.callee(r, 6);
  if (kindOf(para) != OK_PARA) return c.fail(RES_DB_INCONSISTENT, 20);
  out->paraId = para;
  char name[SRV_PARA_NAME_MAX + 1] = {};
  if (std::uint64_t r = srv_ParaNameGet(t, para, name); failed(r)) return c.callee(r, 7);
  // The copy is bounded by the field: a shorter name is followed by the zeros of the memset, a
  // name as long as the field fills it without a terminating zero.
  std::memcpy(out->name, name, strnlen(name, sizeof out->name));
  std::uint8_t record[SRV_Y5_RESOURCE_SIZE];
  std::uint64_t r = srv_Y5ResourceGet(t, para, record, 1);
  // Tested ahead of failed(): having no resource is an expected answer that leads to the fallback,
  // not an error to pass on.
  if (errorId(r) == SRV_NO_Y5_RESOURCE) {
    // No resource of its own: that of the first global variable or program
    // it writes.
    std::uint64_t sink = 0;
    if (std::uint64_t w = srv_FirstConnectingSinkOfOutVarFind(t, para, &sink, srv_SelectGlobalVarsAndPrograms);
        failed(w))
      return c.callee(w, 8);
    // The walk selects outputs by such a connection, so finding no sink here contradicts the
    // selection and is refused.
    if (!sink) return c.fail(RES_INVALID_VALUE, 11);
    // Reads into the same record, so the copy below serves both ways. There is no further
    // fallback: a sink without a resource ends in a refusal.
    std::uint64_t w = srv_Y5ResourceGet(t, sink, record, 1);
    if (errorId(w) == SRV_NO_Y5_RESOURCE) return c.fail(RES_INVALID_VALUE, 9);
    if (failed(w)) return c.callee(w, 10);
  } else if (failed(r)) {
    return c.callee(r, 16);
  }
  ResourceCopy how;
  // Accepts forms 1 and 2 besides form 0. The delta settings matter for form 1 alone, where
  // copyResource asks the server about the DB.
  how.form1 = how.form2 = true;
  how.accessKind = 2;
  how.deltaObject = owner;
  how.deltaNoAt = 17;
  how.deltaFailAt = 18;
  how.wrongFormAt = 19;
  if (std::uint64_t w = copyResource(c, record, &out->resource, how)) return w;
  return last ? c.end(RES_LAST_ITEM, 21) : c.end(RES_OK, 21);
}

// A signal's resource: forms 0 and 2, written to.
std::uint64_t signalResource(Call& c, std::uint64_t object, OutY5Resource* out, std::uint16_t noneAt,
                             std::uint16_t failAt, std::uint16_t formAt) {
  std::uint8_t record[SRV_Y5_RESOURCE_SIZE];
  std::uint64_t r = srv_Y5ResourceGet(c.t(), object, record, 1);
  // The three positions come from the caller, so a missing resource, a failed look-up and a wrong
  // form stay distinguishable in its results.
  if (errorId(r) == SRV_NO_Y5_RESOURCE) return c.fail(RES_INVALID_VALUE, noneAt);
  if (failed(r)) return c.callee(r, failAt);
  ResourceCopy how;
  // form1 is not set, so a resource of form 1 is refused at formAt and no delta object is needed.
  how.form2 = true;
  how.accessKind = 2;
  how.wrongFormAt = formAt;
  return copyResource(c, record, out, how);
}

// Delivers the direct sinks of the parameter, one per call, with the server's cursor as the only
// state; signals() below also follows outputs that pass the value on.
std::uint64_t blockSignals(Call& c, std::int32_t mode, std::uint64_t para, OutY5Resource* out) {
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  if (!step(g_blockSignals, mode)) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  std::uint64_t sink = 0;
  std::int32_t type = 0, kind = 0;
  std::uint64_t r = srv_ConnectSinksGet(c.t(), mode, para, srv_SelectGlobalVarsAndPrograms, g_blockSignals.bytes, &sink,
                                        &type, &kind, 0);
  const std::uint32_t e = errorId(r);
  if (e == SRV_NO_CONNECTION) return c.fail(RES_NO_SIGNAL, 8);  // ends the walk; an own transaction is aborted
  // SRV_LAST_CONNECTION still delivers a sink, so it must be let through here; it turns into
  // RES_LAST_SIGNAL once the resource has been copied.
  if (e != 0 && e != SRV_LAST_CONNECTION) return c.callee(r, 9);
  if (std::uint64_t w = signalResource(c, sink, out, 3, 4, 5)) return w;
  return e == SRV_LAST_CONNECTION ? c.end(RES_LAST_SIGNAL, 7) : c.end(RES_OK, 6);
}

// The first object of the server's selection into next (0: the selection is
// empty). The answers of srv_SelectedObjectsGet: 0 or RES_LAST_ITEM an
// object, RES_NO_ITEM none.
std::uint64_t firstSelected(std::uint16_t t, std::uint64_t para, std::uint64_t* next) {
  // A fresh work area with MODE_FIRST asks from the start of the selection again, so no position
  // has to survive between calls. That moves forward only because signals() deselects an object
  // before asking for the next.
  std::uint8_t work[16] = {};
  std::uint64_t r = srv_SelectedObjectsGet(t, MODE_FIRST, para, next, work);
  if (errorId(r) == RES_LAST_ITEM) return 0;
  // next is cleared explicitly because signals() passes in g_signals.next while it still holds the
  // object just delivered; left standing, that object would be delivered again.
  if (errorId(r) == RES_NO_ITEM) {
    *next = 0;
    return 0;
  }
  return r;
}

// MODE_FIRST collects the reachable objects in the selection, then each call delivers one and
// looks ahead. With A and B selected: the first call deselects A, finds B and returns RES_OK; the
// second deselects B, finds nothing and returns RES_LAST_SIGNAL; a third returns RES_NO_SIGNAL.
std::uint64_t signals(Call& c, std::int32_t mode, std::uint64_t para, OutY5Resource* out) {
  const std::uint16_t t = c.t();
  // Every failure leaves the server's selection empty.
  auto refuse = [&](std::uint32_t code, std::uint16_t at) {
    // Clearing the state as well means that a MODE_NEXT after a failure is refused until a new
    // MODE_FIRST.
    g_signals = SignalState{};
    srv_ObjectSelectionReset(t);
    return c.fail(code, at);
  };
  auto pass = [&](std::uint64_t word, std::uint16_t at) {
    g_signals = SignalState{};
    srv_ObjectSelectionReset(t);
    return c.callee(word, at);
  };
  if (kindOf(para) != OK_PARA) return refuse(RES_NOT_PARA, 2);
  if (mode == MODE_FIRST) {
    g_signals = SignalState{};
    // Objects left from an abandoned walk would otherwise be delivered as signals of this
    // parameter.
    if (std::uint64_t r = srv_ObjectSelectionReset(t); failed(r)) return pass(r, 3);
    std::uint16_t reached = 0;
    if (std::uint64_t r = srv_PassedOnOutVarsTraversInPreorder(t, para, &reached, srv_SelectGlobalVarsAndPrograms,
                                                               srv_DummySelect, srv_ObjectSelect);
        failed(r))
      return pass(r, 4);
    g_signals.started = true;
    // With nothing reached, next stays 0 and the call ends below with RES_NO_SIGNAL. A count above
    // 0 with an empty selection is a contradiction and is refused.
    if (reached) {
      std::uint64_t r = firstSelected(t, para, &g_signals.next);
      if (!failed(r) && !g_signals.next) return refuse(RES_INVALID_VALUE, 5);
      if (failed(r)) return pass(r, 6);
    }
  } else if (!g_signals.started) {
    return refuse(RES_INVALID_VALUE, kBadArgumentAt);
  }
  // Ends without touching the state, so further MODE_NEXT calls get the same answer.
  if (!g_signals.next) return c.end(RES_NO_SIGNAL, 14);
  // Kept in a local because g_signals.next is overwritten with the following object before the
  // call returns.
  const std::uint64_t object = g_signals.next;
  if (std::uint64_t r = srv_ObjectDeselect(t, object); failed(r)) return pass(r, 7);
  std::uint8_t record[SRV_Y5_RESOURCE_SIZE];
  std::uint64_t r = srv_Y5ResourceGet(t, object, record, 1);
  if (errorId(r) == SRV_NO_Y5_RESOURCE) return refuse(RES_INVALID_VALUE, 8);
  if (failed(r)) return pass(r, 9);
  // Forms 0 and 2 only; the form is checked first so that the selection is
  // emptied before the refusal.
  std::int32_t form = 0;
  std::memcpy(&form, record + 264, 4);
  if (form != 0 && form != 2) return refuse(RES_INVALID_VALUE, 10);
  ResourceCopy how;
  how.form2 = true;
  how.accessKind = 2;
  how.wrongFormAt = 10;
  // Forms 0 and 2 both make copyResource return 0, so after the check above no failure can slip
  // out here with the selection still filled.
  if (std::uint64_t w = copyResource(c, record, out, how)) return w;
  // The delivered object is no longer selected: the first one left is next.
  r = firstSelected(t, para, &g_signals.next);
  if (failed(r)) return pass(r, 13);
  return g_signals.next ? c.end(RES_OK, 11) : c.end(RES_LAST_SIGNAL, 12);
}

// Common frame of the three read-only walks. The Call is opened before the arguments are checked,
// so that refusals can be reported through it.
template <typename Work>
std::uint64_t frame(std::int32_t fid, std::uint16_t t, std::int32_t mode, const void* out, Work work) {
  Call c(fid, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out || badMode(mode)) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return work(c);
}

}  // namespace

extern "C" {

TALVEX_API uint64_t gen_Y5FunctionParasGet(int32_t mode, uint64_t block, OutY5FunctionPara* para, uint16_t t,
                                           int32_t flag) {
  // Done before anything can fail, so a refused call leaves a zeroed record and not the item of
  // the previous call.
  if (para) std::memset(para, 0, sizeof *para);
  return frame(kFunctionParasGet, t, mode, para,
               [&](Call& c) -> std::uint64_t { return functionParas(c, mode, block, para, flag); });
}

TALVEX_API uint64_t gen_Y5WithGlobVarConnectedOutVarsGet(int32_t mode, uint64_t blockOrChart, OutY5GlobVarOutVar* output,
                                                         uint16_t t) {
  if (output) std::memset(output, 0, sizeof *output);
  return frame(kWithGlobVarConnectedOutVarsGet, t, mode, output,
               [&](Call& c) -> std::uint64_t { return globVarOutVars(c, mode, blockOrChart, output); });
}

TALVEX_API uint64_t gen_Y5BlockGenSignalsGet(int32_t mode, uint64_t parameter, OutY5Resource* resource, uint16_t t) {
  if (resource) std::memset(resource, 0, sizeof *resource);
  return frame(kBlockGenSignalsGet, t, mode, resource,
               [&](Call& c) -> std::uint64_t { return blockSignals(c, mode, parameter, resource); });
}

TALVEX_API uint64_t gen_Y5SignalsGet(int32_t mode, uint64_t parameter, OutY5Resource* resource, uint16_t t) {
  if (resource) std::memset(resource, 0, sizeof *resource);
  // The walk keeps its objects in the server's selection, which lives in the
  // store: an own transaction is begun for writing.
  Call c(kSignalsGet, t, TM_WRITE, Via::Store);
  if (!c.begun()) return c.result();
  if (!resource || badMode(mode)) {
    // Bad arguments also end a running walk. This happens after begun() because the selection
    // lives in the store and resetting it needs the transaction.
    g_signals = SignalState{};
    srv_ObjectSelectionReset(c.t());
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  }
  return signals(c, mode, parameter, resource);
}

}  // extern "C"

}  // namespace talvex::gen::block_signals
