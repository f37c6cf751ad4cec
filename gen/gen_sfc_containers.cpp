// The SFC containers of a Y5 program as the generator reads them: the SFC
// types of the program and their instances, the SFC charts of a CPU, the
// alarm kind and interpreter check of an SFC chart, and the FC numbers the
// generator asks the server to hand out and take back.
#include <talvex/gen.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/core/filters.h>
#include <morrin/sfc/sfc_gen.h>
#include <morrin/sfc/sfc_params.h>
#include <morrin/sfc/sfc_tree.h>
#include <morrin/blocks/types.h>
#include <quassel.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/chart.h>
#include <records/sfc_body.h>

#include "gen_calls.h"
#include "gen_sfc_shared.h"
#include "gen_walks.h"
#include "gl_error.h"

namespace talvex::gen::sfc_containers {
namespace {

using gen::isChild;

// Function ids, handed to Call so that a result can be told by the export it came from. The two FC
// get exports share kFcGet and the two release exports share kFcRelease.
constexpr std::int32_t kSfcTypesGet = 0x2073A;
constexpr std::int32_t kSfcTypeInstancesGet = 0x2073B;
constexpr std::int32_t kFcGet = 0x2073D;
constexpr std::int32_t kFcRelease = 0x2073E;
constexpr std::int32_t kSfcsGet = 0x2076C;
constexpr std::int32_t kSfcInterpreterCheck = 0x21072;

// Where a refused argument (a null record, an unknown mode, MODE_NEXT without
// a walk) is recorded.
constexpr std::uint16_t kBadArgumentAt = 90;

// The position of one walk between calls. started keeps a MODE_NEXT from handing the store a
// cursor that no MODE_FIRST step has filled.
struct KeyWalk {
  bool started = false;
  alignas(8) std::uint8_t cursor[TMS_KEY_CURSOR] = {};
};
// One walk per export and thread, so walks of different exports can be interleaved, while a second
// MODE_FIRST of the same export drops the earlier walk. The owner is not kept here: a caller
// passes the same CPU or type from MODE_FIRST to the end.
alignas(8) thread_local KeyWalk g_types, g_instances, g_sfcs;

// The u64 at a byte offset of a mapping record.
std::uint64_t mappingId(const SrvMappingResults& m, std::size_t offset) {
  std::uint64_t v = 0;
  // Copied bytewise, as the offset is a plain byte count and not a typed member. The caller keeps
  // offset + 8 within the record.
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&m) + offset, sizeof v);
  return v;
}

// One step of a key walk: *none when the walk is at its end (answers 29, and
// 21 where the walk starts at a key text), *last with the last item.
std::uint64_t nextKey(Call& c, std::int32_t mode, std::uint64_t owner, std::uint16_t keyKind, const char* key,
                      TmsFilter filter, KeyWalk& walk, std::uint64_t* id, bool* last, bool* none,
                      std::uint16_t failAt, bool notFoundIsEnd = false) {
  *none = *last = false;
  *id = 0;
  // The outcome is in the error id of r even when an item was found, so r must be sorted by its
  // code and not merely tested for failure.
  std::uint64_t r = tms_KeyNextWithFilter(c.t(), mode, owner, keyKind, key, filter, walk.cursor, nullptr, id);
  // Set whatever the step answered, so a MODE_NEXT after an empty or failed first step goes on to
  // the store instead of being refused in walkFront.
  if (mode == MODE_FIRST) walk.started = true;
  const std::uint32_t e = errorId(r);
  // Two codes mean the end for every walk. "Not found" joins them only where the caller asks for
  // it; otherwise it is a failure recorded at failAt.
  if (e == TMS_KEY_END || e == TMS_LINK_END_FILTERED || (notFoundIsEnd && e == TMS_KEY_NOT_FOUND)) {
    *id = 0;
    *none = true;
    return 0;
  }
  if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return c.callee(r, failAt);
  *last = e == TMS_KEY_LAST;
  // Zero stands for both an item and the end, so callers test none before they use id.
  return 0;
}

// The common front of the walks: a null record or an unknown mode is refused,
// MODE_FIRST clears the walk (it counts as started once its first step ran),
// MODE_NEXT needs a started one.
std::uint64_t walkFront(Call& c, const void* out, std::int32_t mode, KeyWalk& walk) {
  if (!out || (mode != MODE_FIRST && mode != MODE_NEXT)) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (mode == MODE_FIRST) {
    // Cleared before the caller's kind checks: a MODE_FIRST with a wrong start object fails there
    // and leaves started false, so a following MODE_NEXT is refused at 90. A null record or
    // unknown mode returns earlier and leaves the walk as it was.
    walk = KeyWalk{};
  } else if (!walk.started) {
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  }
  return 0;
}

// Delivers one SFC type per call. The start object is a CPU, but the types are keyed under the
// program that is its replication, so the program is looked up again on every step.
std::uint64_t sfcType(Call& c, std::int32_t mode, std::uint64_t cpu, OutY5SfcType* out) {
  const std::uint16_t t = c.t();
  if (std::uint64_t r = walkFront(c, out, mode, g_types)) return r;
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_WRONG_KIND, 2);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(t, cpu, &program); failed(r)) return c.callee(r, 3);
  if (kindOf(program) != OK_PROGRAM) return c.fail(RES_WRONG_KIND, 11);
  std::uint64_t type = 0;
  bool last = false, none = false;
  if (std::uint64_t r = nextKey(c, mode, program, KK_BLOCK_TYPE, "", srv_SelectBlockTypesWithSfcBody, g_types,
                                &type, &last, &none, 10))
    return r;
  // Must come before the record read, since type is 0 at the end of the walk.
  if (none) return c.end(RES_NO_SFC_TYPE, 9);
  const void* bt = nullptr;
  if (std::uint64_t r = recordRead(t, type, OK_BLOCK_TYPE, rec::block_type::kSize, &bt); failed(r))
    return c.callee(r, 4);
  out->typeId = type;
  gen::fieldCopy(rec::block_type::name, bt, out->name, sizeof out->name);
  // The final 0 allows an empty type: it is delivered with a sequenceCount of 0.
  if (std::uint64_t r = gen::sequencesCount(c, type, &out->sequenceCount, 5, 0)) return r;
  SrvMappingResults m{};
  if (std::uint64_t r = srv_MappingResultsGet(t, type, &m, 0); failed(r)) return c.callee(r, 6);
  out->poolFbId = m.mappedObjectId;
  out->mappingId80 = mappingId(m, 80);
  out->mappingId64 = mappingId(m, 64);
  // The last type comes with a filled record and its own code, so a caller handles the record
  // before it stops on RES_LAST_SFC_TYPE.
  return last ? c.end(RES_LAST_SFC_TYPE, 8) : c.end(RES_OK, 7);
}

// Delivers one block of the type per call. The blocks are keyed under the type by its name, which
// is why the type record is read before each step.
std::uint64_t sfcTypeInstance(Call& c, std::int32_t mode, std::uint64_t type, OutY5SfcTypeInstance* out) {
  const std::uint16_t t = c.t();
  if (std::uint64_t r = walkFront(c, out, mode, g_instances)) return r;
  if (kindOf(type) != OK_BLOCK_TYPE) return c.fail(RES_WRONG_KIND, 2);
  const void* bt = nullptr;
  if (std::uint64_t r = recordRead(t, type, OK_BLOCK_TYPE, rec::block_type::kSize, &bt); failed(r))
    return c.callee(r, 3);
  char typeName[25] = {};
  rec::block_type::name.get(bt, typeName, sizeof typeName);
  std::uint64_t block = 0;
  bool last = false, none = false;
  // The true at the end makes a type name without any key an empty walk, answered with
  // RES_NO_BLOCK, instead of a failure at 11.
  if (std::uint64_t r = nextKey(c, mode, type, KK_BLOCK_OF_TYPE, typeName, srv_FilterVirtualObjects, g_instances,
                                &block, &last, &none, 11, true))
    return r;
  if (none) return c.end(RES_NO_BLOCK, 10);
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_DB_INCONSISTENT, 4);
  const void* b = nullptr;
  if (std::uint64_t r = recordRead(t, block, OK_BLOCK, rec::block::kSize, &b); failed(r)) return c.callee(r, 5);
  out->blockId = block;
  gen::fieldCopy(rec::block::name, b, out->name, sizeof out->name);
  // The sequences are counted under the type; a type without any cannot
  // have a usable instance.
  if (std::uint64_t r = gen::sequencesCount(c, type, &out->sequenceCount, 7, 6)) return r;
  return last ? c.end(RES_LAST_ITEM_BLOCK, 9) : c.end(RES_OK, 8);
}

// Delivers one SFC chart of a CPU per call. It checks its arguments itself instead of using
// walkFront, because the selector decides whether MODE_FIRST may clear the walk.
std::uint64_t sfcChart(Call& c, std::int32_t mode, std::uint64_t cpu, std::int32_t selector, OutY5Sfc* out) {
  const std::uint16_t t = c.t();
  if (!out || (mode != MODE_FIRST && mode != MODE_NEXT)) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  // 0 and 1 are treated alike from here on. Any other value passes the argument, CPU and program
  // checks and then ends with RES_OK and the record still zeroed.
  const bool selected = selector == 0 || selector == 1;
  if (mode == MODE_FIRST && selected) g_sfcs = KeyWalk{};
  if (mode == MODE_NEXT && !g_sfcs.started) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(t, cpu, &program); failed(r)) return c.callee(r, 3);
  if (kindOf(program) != OK_PROGRAM) return c.fail(RES_DB_INCONSISTENT, 4);
  // Another selector leaves the walk where it is.
  if (!selected) return c.end(RES_OK, 30);
  // Repeated on each step, MODE_NEXT included, and placed ahead of the filtered key step so that
  // the selection is on this CPU when the filter runs.
  if (std::uint64_t r = srv_SetCpuForSelection(t, cpu); failed(r)) return c.callee(r, 5);
  std::uint64_t chart = 0;
  bool last = false, none = false;
  if (std::uint64_t r =
          nextKey(c, mode, cpu, KK_CHART, "", srv_SelectRealSfcsFromCpu, g_sfcs, &chart, &last, &none, 29))
    return r;
  if (none) return c.end(RES_NO_SFC, 28);
  // The key walk yields charts, while the name, SFC kind, mapping and sequences belong to the body
  // that is the chart's replication. Only chartId is taken from the chart.
  std::uint64_t body = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(t, chart, &body); failed(r)) return c.callee(r, 6);
  if (kindOf(body) != OK_SFC_BODY) return c.fail(RES_INVALID_VALUE, 7);
  const void* b = nullptr;
  if (std::uint64_t r = recordRead(t, body, OK_SFC_BODY, rec::sfc_body::kSize, &b); failed(r)) return c.callee(r, 9);
  out->chartId = chart;
  gen::fieldCopy(rec::sfc_body::name, b, out->name, sizeof out->name);
  out->always3 = 3;
  if (std::uint64_t r = srv_SfcTypeGet(t, body, &out->sfcKind); failed(r)) return c.callee(r, 10);
  SrvMappingResults m{};
  if (std::uint64_t r = srv_MappingResultsGet(t, body, &m, 0); failed(r)) return c.callee(r, 16);
  out->mappingId24 = mappingId(m, 24);
  out->mappingId56 = mappingId(m, 56);
  out->mappingId40 = mappingId(m, 40);
  // A cursor of its own, as this is a test for a first child and not a walk: one step is made and
  // element is not used.
  std::uint8_t cursor[16] = {};
  std::uint64_t element = 0;
  std::uint64_t r = tms_PcLinkNext(t, MODE_FIRST, LK_PROC_SEQ_ELEM, body, cursor, &element);
  // "No link" is a normal answer and leaves hasRunSequence at the 0 the export wrote; any other
  // code that is not a child is a failure.
  if (isChild(errorId(r))) out->hasRunSequence = 1;
  else if (errorId(r) != TMS_LINK_NONE) return c.callee(r, 25);
  if (std::uint64_t w = gen::sequencesCount(c, body, &out->sequenceCount, 26, 0)) return w;
  // Both outcomes are recorded at 27, so here the code alone tells the last chart from the others.
  return last ? c.end(RES_LAST_SFC, 27) : c.end(RES_OK, 27);
}

// Reads the alarm kind from the chart and the check values from its SFC body, so the chart is
// first proven to be an SFC (chartKind 2) with a body behind it.
std::uint64_t interpreterCheck(Call& c, std::uint64_t chart, std::int32_t* alarmKind, std::int32_t* check1,
                               std::int32_t* check2) {
  const std::uint16_t t = c.t();
  if (!alarmKind || !check1 || !check2) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 6);
  const void* ch = nullptr;
  if (std::uint64_t r = recordRead(t, chart, OK_CHART, rec::chart::kSize, &ch); failed(r)) return c.callee(r, 2);
  if (rec::chart::chartKind.get(ch) != 2) return c.fail(RES_NOT_SFC, 3);
  std::uint64_t body = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(t, chart, &body); failed(r)) return c.callee(r, 4);
  if (kindOf(body) != OK_SFC_BODY) return c.fail(RES_NOT_CHART, 5);
  // Gathered in locals and stored together after both server calls: if the second one fails, the
  // alarm kind already read is not handed out and the outputs stay 0.
  std::int32_t alarm = 0, first = 0, second = 0;
  if (std::uint64_t r = srv_SfcAlarmKindGet(t, chart, &alarm); failed(r)) return c.callee(r, 7);
  if (std::uint64_t r = srv_Y5SfcInterpreterCheck(t, body, &first, &second, 0); failed(r)) return c.callee(r, 8);
  *alarmKind = alarm;
  *check1 = first;
  *check2 = second;
  return c.end(RES_OK, 9);
}

using FcGet = std::uint64_t (*)(std::uint16_t, std::uint64_t, std::uint32_t, std::uint32_t);
using FcRelease = std::uint64_t (*)(std::uint16_t, std::uint64_t, std::uint32_t);

// Common body of both get exports, which differ only in the server function passed in. The caller
// receives a result code and no number, as neither signature has an output for one.
std::uint64_t fcGet(FcGet server, std::uint64_t fc, std::uint32_t requester, std::uint32_t lowest, std::uint16_t t) {
  Call c(kFcGet, t, TM_WRITE, Via::Store);
  if (!c.begun()) return c.result();
  if (kindOf(fc) != OK_Y5_FC) return c.fail(RES_WRONG_KIND, 2);
  if (std::uint64_t r = server(c.t(), fc, requester, lowest); failed(r)) return c.callee(r, 3);
  return c.end(RES_OK, 4);
}

// The counterpart of fcGet, with the same kind check at 2 but its own locations for a server
// failure (6) and success (7).
std::uint64_t fcRelease(FcRelease server, std::uint64_t fc, std::uint32_t number, std::uint16_t t) {
  Call c(kFcRelease, t, TM_WRITE, Via::Store);
  if (!c.begun()) return c.result();
  if (kindOf(fc) != OK_Y5_FC) return c.fail(RES_WRONG_KIND, 2);
  if (std::uint64_t r = server(c.t(), fc, number); failed(r)) return c.callee(r, 6);
  return c.end(RES_OK, 7);
}

}  // namespace

}  // namespace talvex::gen::sfc_containers

namespace talvex::gen {

// Starts the Call's nested transaction. It must run before the handle is taken from c.t(), since
// the guard can change it; sfcType and sfcTypeInstance therefore fetch t after this has returned.
std::uint64_t nestedRead(Call& c) {
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  return 0;
}

// Counts the LK_ELEMENT children of holder that pass the sequence filter; the difference iterators
// use it too. count must not be null. A noneAt of 0 accepts an empty holder, any other value makes
// it a failure recorded there.
std::uint64_t sequencesCount(Call& c, std::uint64_t holder, std::uint16_t* count, std::uint16_t failAt,
                             std::uint16_t noneAt) {
  *count = 0;
  std::uint8_t cursor[16] = {};
  // Left only by a return. With three sequences, MODE_FIRST counts 1, the next step 2, and the
  // third answers TMS_LINK_LAST, is counted as 3 and ends the loop.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint64_t r = tms_PcLinkNextWithFilter(c.t(), mode, LK_ELEMENT, holder, srv_FilterSeqTriggersAndActions,
                                               cursor, &child);
    const std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE || e == TMS_LINK_END_FILTERED) {
      // Only an end on the first step means there were none; on a later step at least one sequence
      // has been counted.
      if (noneAt && mode == MODE_FIRST) return c.fail(RES_INVALID_VALUE, noneAt);
      return 0;
    }
    if (!isChild(e)) return c.callee(r, failAt);
    // Tested before the increment: 65535 sequences still fit, and one more fails instead of
    // wrapping the 16-bit count to 0.
    if (*count == 0xFFFF) return c.fail(RES_DB_INCONSISTENT, failAt);
    ++*count;
    // Checked after counting, because the last link still carries a sequence.
    if (e == TMS_LINK_LAST) return 0;
  }
}

}  // namespace talvex::gen

namespace talvex::gen::sfc_containers {

extern "C" {

TALVEX_API uint64_t gen_Y5SfcTypesGet(int32_t mode, uint64_t cpu, OutY5SfcType* type, uint16_t t) {
  // Zeroed before the Call begins, so the record is defined even when the begin fails. A null
  // pointer is let through here and refused in walkFront. A failure halfway can leave some fields
  // filled, so the result decides whether they count.
  if (type) std::memset(type, 0, sizeof *type);
  Call c(kSfcTypesGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = gen::nestedRead(c)) return r;
  return sfcType(c, mode, cpu, type);
}

TALVEX_API uint64_t gen_Y5SfcTypeInstancesGet(int32_t mode, uint64_t sfcType, OutY5SfcTypeInstance* instance,
                                              uint16_t t) {
  if (instance) std::memset(instance, 0, sizeof *instance);
  Call c(kSfcTypeInstancesGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = gen::nestedRead(c)) return r;
  return sfcTypeInstance(c, mode, sfcType, instance);
}

TALVEX_API uint64_t gen_Y5SfcsGet(int32_t mode, uint64_t cpu, int32_t selector, OutY5Sfc* sfc, uint16_t t) {
  // The zeroing also supplies values: hasRunSequence is only ever set to 1 later, and an
  // unselected selector returns RES_OK without writing the record.
  if (sfc) std::memset(sfc, 0, sizeof *sfc);
  Call c(kSfcsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  // No nestedRead here, unlike in the two type exports: the steps run directly under the handle
  // the Call began with.
  return sfcChart(c, mode, cpu, selector, sfc);
}

TALVEX_API uint64_t gen_Y5SfcInterpreterCheck(uint64_t chart, int32_t* alarmKind, int32_t* check1, int32_t* check2,
                                              uint16_t t) {
  // Each output is cleared on its own, since some may be null; interpreterCheck then refuses the
  // call if any of the three is.
  if (alarmKind) *alarmKind = 0;
  if (check1) *check1 = 0;
  if (check2) *check2 = 0;
  Call c(kSfcInterpreterCheck, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  return interpreterCheck(c, chart, alarmKind, check1, check2);
}

// Passes its server function to fcGet. As the function id and locations are shared with the other
// get export, a recorded failure does not tell which of the two was called.
TALVEX_API uint64_t gen_Y5NextActionOrTransitionFcGet(uint64_t fc, uint32_t requester, uint32_t lowest, uint16_t t) {
  return fcGet(srv_Y5NextActionOrTransitionFcGet, fc, requester, lowest, t);
}

TALVEX_API uint64_t gen_Y5NextActionOrTransitionFcRelease(uint64_t fc, uint32_t number, uint16_t t) {
  return fcRelease(srv_Y5NextActionOrTransitionFcRelease, fc, number, t);
}

TALVEX_API uint64_t gen_Y5NextProcGroupOrTaskFcGet(uint64_t fc, uint32_t requester, uint32_t lowest, uint16_t t) {
  return fcGet(srv_Y5NextProcGroupOrTaskFcGet, fc, requester, lowest, t);
}

TALVEX_API uint64_t gen_Y5NextProcGroupOrTaskFcRelease(uint64_t fc, uint32_t number, uint16_t t) {
  return fcRelease(srv_Y5NextProcGroupOrTaskFcRelease, fc, number, t);
}

}  // extern "C"

}  // namespace talvex::gen::sfc_containers
