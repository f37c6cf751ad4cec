// The Q2 generation run and the program-level state the generator keeps in
// the program's Q2 mapping object: generation date, configuration data,
// runtime optimisation and number range, and the program as one record.
#include <talvex/gen_q2.h>
#include <talvex/kinds.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/q2/q2_program.h>
#include <quassel.h>
#include <records/program.h>
#include <records/q2_mapping.h>

#include "gen_q2_common.h"
#include "inner_call.h"

namespace talvex::gen::q2_run {
namespace {

// Runs a caller's generation callback for a program, and reads or writes generation settings kept
// in the program's mapping object and in the program itself. Each entry point opens an InnerCall
// under its own constant from this list, stops if the call did not begin, and leaves through end,
// fail or callee, or by passing on a helper's failed word. Calls that change data open it with
// TM_WRITE through the server, while the two Get calls use TM_READ through the store. The range
// calls and the optimisation and configuration setters go from CPU to program with gen::q2Program,
// then to the mapping object with mappingOpen.
constexpr std::int32_t kRun = 0x21518;
constexpr std::int32_t kGenDateSet = 0x21388;
constexpr std::int32_t kDestPathSet = 0x21392;
constexpr std::int32_t kConfigDataSet = 0x2139C;
constexpr std::int32_t kConfigDataInit = 0x219C8;
constexpr std::int32_t kOptimizeSet = 0x214B4;
constexpr std::int32_t kRangeSet = 0x21450;
constexpr std::int32_t kRangeGet = 0x21451;
constexpr std::int32_t kProgAttrGet = 0x213A6;

namespace qm = rec::q2_mapping;
using gen::kQ2NullAt;

// The program's mapping object opened for change (write) or read: its
// MappingResults at mappingAt, the object at openAt. Answers 0 or the word.
std::uint64_t mappingOpen(InnerCall& c, std::uint64_t program, bool write, void** w, const void** r,
                          std::uint16_t mappingAt, std::uint16_t openAt, std::uint64_t* id = nullptr,
                          std::size_t need = qm::configValue.end()) {
  // Two steps: fetch the mapping results for the program, then open the object they name. The
  // failed word of q2MappingGet is returned as it is, while a failed tms_ call is wrapped with
  // openAt. A need of 0 skips the length check, which leaves that check to the caller.
  gen::Q2Mapping m;
  if (std::uint64_t x = gen::q2MappingGet(c, program, &m, mappingAt); failed(x)) return x;
  const std::uint64_t map = m.object();
  if (id) *id = map;
  // Only the pointer for the chosen mode is filled, so callers pass nullptr for the other one.
  if (write) {
    if (std::uint64_t x = tms_ObjectWrite(c.t(), map, w); failed(x)) return c.callee(x, openAt);
  } else if (std::uint64_t x = tms_ObjectRead(c.t(), map, r); failed(x)) {
    return c.callee(x, openAt);
  }
  // A record too short for the fields of a program's mapping object is not one.
  if (need && !recordHolds(map, need)) return c.fail(RES_DB_INCONSISTENT, openAt);
  return 0;
}

}  // namespace

extern "C" {

// The program is resolved before the callback is tested, so a bad CPU is reported ahead of a null
// callback. The callback gets the inner call's transaction, not t. Its answer picks the result: 0
// goes on, 1 gives RES_STOPPED, 2 gives RES_ABORTED, and anything else, say 3, gives
// RES_INVALID_VALUE.
TALVEX_API TvResult gen_Q2DoCodeGeneration(TvObjectId cpu, GenRunCallback callback, intptr_t userArgument,
                                           TvTransaction t) {
  InnerCall c(kRun, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t program = 0;
  if (std::uint64_t r = gen::q2Program(c, cpu, &program); failed(r)) return r;
  if (!callback) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  const std::int32_t answer = callback(c.t(), userArgument);
  if (answer == 1) return c.fail(RES_STOPPED, 7);
  if (answer == 2) return c.fail(RES_ABORTED, 8);
  if (answer != 0) return c.fail(RES_INVALID_VALUE, 9);
  // Reached only after answer 0, so a stopped or aborted run does not get its alteration flags
  // reset here.
  if (std::uint64_t r = tms_AlterationFlagsResetAll(c.t(), program); failed(r)) return c.callee(r, 5);
  return c.end(RES_OK, 6);
}

// Stores one date twice, as genDate in the mapping object and as genStamp in the program. Keep
// both writes together, or the two records disagree about the generation date. The null and kind
// checks come before the timestamp update, so a refused argument changes nothing.
TALVEX_API TvResult gen_Q2ProgGenDateSet(TvObjectId cpu, const uint8_t* date, TvTransaction t) {
  InnerCall c(kGenDateSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!date) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), cpu, 0, 0); failed(r)) return c.callee(r, 3);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 4);
  if (kindOf(program) != OK_PROGRAM) return c.fail(RES_DB_INCONSISTENT, 5);
  void* w = nullptr;
  std::uint64_t map = 0;
  // The need of 0 turns off the helper's length check, because the next test makes its own against
  // genDate and answers RES_INVALID_VALUE instead of RES_DB_INCONSISTENT.
  if (std::uint64_t r = mappingOpen(c, program, true, &w, nullptr, 6, 7, &map, 0); failed(r)) return r;
  if (rec::kind.get(w) != OK_Q2_MAPPING_RESULTS || !recordHolds(map, qm::genDate.end()))
    return c.fail(RES_INVALID_VALUE, 8);
  qm::genDate.set(w, date);
  void* p = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), program, &p); failed(r)) return c.callee(r, 9);
  if (!recordHolds(program, rec::program::genStamp.end())) return c.fail(RES_DB_INCONSISTENT, 9);
  rec::program::genStamp.set(p, date);
  return c.end(RES_OK, 10);
}

// A null path is accepted, since no step looks at it. The call updates the CPU's timestamp and
// opens the program for writing, but sets no field in it.
TALVEX_API TvResult gen_Q2ProgDestPathSet(TvObjectId cpu, const char* path, TvTransaction t) {
  (void)path;  // neither read nor kept
  InnerCall c(kDestPathSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), cpu, 0, 0); failed(r)) return c.callee(r, 3);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 4);
  if (kindOf(program) != OK_PROGRAM) return c.fail(RES_DB_INCONSISTENT, 5);
  void* p = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), program, &p); failed(r)) return c.callee(r, 6);
  if (rec::kind.get(p) != OK_PROGRAM) return c.fail(RES_INVALID_VALUE, 7);
  return c.end(RES_OK, 8);
}

TALVEX_API TvResult gen_Q2ProgConfigDataSet(TvObjectId cpu, const Q2ConfigData* data, TvTransaction t) {
  InnerCall c(kConfigDataSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!data) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  std::uint64_t program = 0, map = 0;
  if (std::uint64_t r = gen::q2Program(c, cpu, &program); failed(r)) return r;
  void* w = nullptr;
  // The object's id is asked for as well as the pointer, because the text is stored by id through
  // srv_VarStringSet and not through w.
  if (std::uint64_t r = mappingOpen(c, program, true, &w, nullptr, 5, 6, &map); failed(r)) return r;
  qm::configWord.set(w, data->configWord);
  qm::configValue.set(w, data->configValue);
  // Exactly 1,501 bytes of the text field, whatever text they hold.
  static_assert(sizeof data->configText >= SRV_Q2_CONFIG_TEXT);
  if (std::uint64_t r = srv_VarStringSet(c.t(), map, SRV_Q2_CONFIG_TEXT, data->configText); failed(r))
    return c.callee(r, 7);
  return c.end(RES_OK, 8);
}

// The object's kind is not checked here; object and argument go to the server call unchanged, and
// its failure comes back wrapped.
TALVEX_API TvResult gen_Q2ConfigDataInit(TvObjectId object, int32_t argument, TvTransaction t) {
  InnerCall c(kConfigDataInit, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = srv_Q2ConfigDataInit(c.t(), object, argument); failed(r)) return c.callee(r, 10);
  return c.end(RES_OK, 20);
}

TALVEX_API TvResult gen_Q2OptimizeRuntimeSet(TvObjectId cpu, int32_t flag, TvTransaction t) {
  InnerCall c(kOptimizeSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t program = 0;
  if (std::uint64_t r = gen::q2Program(c, cpu, &program); failed(r)) return r;
  void* w = nullptr;
  if (std::uint64_t r = mappingOpen(c, program, true, &w, nullptr, 5, 6); failed(r)) return r;
  // Only the low byte is kept, and it is not reduced to 0 or 1: 1 stays 1, -1 becomes 255 and 256
  // becomes 0. gen_Q2ProgAttrGet reads the same field back.
  qm::runtimeOpt.set(w, static_cast<std::uint8_t>(flag & 0xFF));
  return c.end(RES_OK, 7);
}

// Reads a single 16-bit value through range, not an array.
TALVEX_API TvResult gen_Q2RangeOfNumbersSet(TvObjectId cpu, const uint16_t* range, TvTransaction t) {
  InnerCall c(kRangeSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!range) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  std::uint64_t program = 0;
  if (std::uint64_t r = gen::q2Program(c, cpu, &program); failed(r)) return r;
  void* w = nullptr;
  if (std::uint64_t r = mappingOpen(c, program, true, &w, nullptr, 5, 6); failed(r)) return r;
  qm::numberRange.set(w, *range);
  // Cleared with every new range, so no earlier auxiliary value stays beside it.
  qm::rangeAux.set(w, 0);
  return c.end(RES_OK, 7);
}

TALVEX_API TvResult gen_Q2RangeOfNumbersGet(TvObjectId cpu, uint16_t* range, TvTransaction t) {
  if (range) *range = 0;  // 0 unless the read succeeds
  InnerCall c(kRangeGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!range) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  std::uint64_t program = 0;
  if (std::uint64_t r = gen::q2Program(c, cpu, &program); failed(r)) return r;
  const void* p = nullptr;
  if (std::uint64_t r = mappingOpen(c, program, false, nullptr, &p, 5, 6); failed(r)) return r;
  // Copied to a local before the call ends, so the record pointer is not used afterwards and the
  // caller sees the value only if end succeeds too.
  const std::uint16_t value = qm::numberRange.get(p);
  std::uint64_t r = c.end(RES_OK, 7);
  if (!failed(r)) *range = value;
  return r;
}

// The output is zeroed before the call opens, so even a call that never begins leaves no stale
// data in it. The fields are then gathered from the alteration data, the program record, the
// mapping results and the mapping object.
TALVEX_API TvResult gen_Q2ProgAttrGet(TvObjectId cpu, OutQ2Prog* out, TvTransaction t) {
  if (out) std::memset(out, 0, sizeof *out);
  InnerCall c(kProgAttrGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, kQ2NullAt);
  std::uint64_t program = 0;
  if (std::uint64_t r = gen::q2Program(c, cpu, &program); failed(r)) return r;
  if (std::uint64_t r = gen::q2AlterationGet(c, program, 0, &out->alteration, 5); failed(r)) return r;
  const void* p = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), program, &p); failed(r)) return c.callee(r, 6);
  if (!recordHolds(program, rec::program::structStamp.end())) return c.fail(RES_DB_INCONSISTENT, 6);
  // Copies the full field width as raw bytes; no terminator is added here.
  std::memcpy(out->name, rec::program::name.raw(p), rec::program::name.width);
  rec::program::structStamp.get(p, out->structureStamp);
  // mappingOpen would not do here, as it keeps the mapping results to itself and the stamp is
  // taken from their bytes.
  gen::Q2Mapping m;
  if (std::uint64_t r = gen::q2MappingGet(c, program, &m, 7); failed(r)) return r;
  std::memcpy(out->mappingStamp, m.bytes + SRV_Q2_MAPPING_PROGRAM_STAMP, sizeof out->mappingStamp);
  const void* q = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), m.object(), &q); failed(r)) return c.callee(r, 8);
  // Having bypassed mappingOpen, this needs its own length check, made just far enough to cover
  // runtimeOpt.
  if (!recordHolds(m.object(), qm::runtimeOpt.end())) return c.fail(RES_DB_INCONSISTENT, 8);
  out->optimizeRuntime = qm::runtimeOpt.get(q);
  return c.end(RES_OK, 9);
}

}  // extern "C"

}  // namespace talvex::gen::q2_run
