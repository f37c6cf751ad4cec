// The server's side of the generator's compile-scope readers: the CPU of an
// object with the CPU's program.
#include <morrin.h>
#include <morrin/blocks.h>
#include <morrin/compile_scope.h>
#include <morrin/projects.h>

#include "inject.h"
#include "model.h"

#include <cstring>
#include <vector>

#include "y5_model.h"

namespace {
// The values count up from 0xEB200 in declaration order, so F_DEPENDING_CHARTS is 0xEB205; a new
// id belongs at the end, since one put in the middle would shift all that follow.
enum : std::int32_t { F_CPU_AND_PROGRAM = 0xEB200, F_F_COMPILE_SET, F_F_COMPILE_GET, F_STAMP_SET, F_STAMP_GET, F_DEPENDING_CHARTS };

constexpr char kRunningKey[] = "running";
constexpr char kStampKey[] = "stamp";

// Writes two 32-bit values as the data of the one entry of a key under an
// owner (made when missing): 0 or the error id.
std::uint32_t keepPair(std::uint16_t t, std::uint64_t owner, std::uint16_t keyKind, const char* key,
                       std::int32_t a, std::int32_t b) {
  // The find, the set and the update all run on n.t(), and only the commit at the end completes
  // them; an error kept in e skips the later steps and the commit.
  talvex::morrin::Nested n(t);
  if (n.begun()) return n.begun();
  std::uint64_t holder = 0;
  std::uint32_t e = talvex::morrin::eid(tms_KeyFind(n.t(), owner, keyKind, key, nullptr, &holder));
  // A missing key is no failure: it is created with the owner as its own holder, and the result of
  // that call replaces the not-found id. Other find errors stay in e.
  if (e == TMS_KEY_NOT_FOUND) e = talvex::morrin::eid(tms_KeySet(n.t(), owner, keyKind, key, owner));
  // Zeroed first, so the bytes behind the pair are stored as zeros. a takes bytes 0 to 3 and b
  // bytes 4 to 7, the same places readPair copies from.
  std::uint8_t data[TMS_KEY_DATA] = {};
  std::memcpy(data, &a, 4);
  std::memcpy(data + 4, &b, 4);
  if (!e) e = talvex::morrin::eid(tms_KeyUpdate(n.t(), owner, keyKind, key, owner, data));
  if (!e) e = n.commit();
  return e;
}

// Reads the pair back (0 and 0 when the key is not there): 0 or the error id.
std::uint32_t readPair(std::uint16_t t, std::uint64_t owner, std::uint16_t keyKind, const char* key,
                       std::int32_t* a, std::int32_t* b) {
  *a = 0;
  *b = 0;
  std::uint8_t data[TMS_KEY_DATA] = {};
  std::uint64_t holder = 0;
  std::uint32_t e = talvex::morrin::eid(tms_KeyFind(t, owner, keyKind, key, data, &holder));
  // A key that was never written reads as success with 0 and 0, so callers cannot tell it from a
  // stored pair of zeros.
  if (e == TMS_KEY_NOT_FOUND) return 0;
  if (e) return e;
  std::memcpy(a, data, 4);
  std::memcpy(b, data + 4, 4);
  return 0;
}
}  // namespace

using namespace talvex::morrin;

extern "C" {

uint64_t srv_RelatedCpuIdAndReplicationIdGet(uint16_t t, uint64_t object, uint64_t* cpu, uint64_t* program) {
  MORRIN_INJECT("srv_RelatedCpuIdAndReplicationIdGet", F_CPU_AND_PROGRAM);
  if (!cpu || !program) return answer(TMS_BAD_ARGUMENT, F_CPU_AND_PROGRAM);
  *cpu = 0;
  *program = 0;
  std::uint64_t found = 0;
  // Errors of the inner calls go back unchanged instead of through answer, so they keep whatever
  // those calls put into them. Both outputs are filled only after both lookups succeed; on a
  // failure the caller sees 0 in each.
  if (std::uint64_t r = srv_RelatedCpuIdGet(t, object, &found); eid(r)) return r;
  std::uint64_t replication = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(t, found, &replication); eid(r)) return r;
  *cpu = found;
  *program = replication;
  return 0;
}

uint64_t srv_FCompileRunningSet(uint16_t t, uint64_t object, int32_t value) {
  MORRIN_INJECT("srv_FCompileRunningSet", F_F_COMPILE_SET);
  std::uint64_t program = 0;
  // The value is kept under the program that represents the object, not under the object itself.
  // Objects with the same program therefore share one value, and the getter must resolve the same
  // representative to find it.
  if (std::uint64_t r = dots_RepresentativeIdGet2(t, object, TMS_REPRESENTATIVE_PROGRAM, &program); eid(r)) return r;
  return answer(keepPair(t, program, SRV_KK_F_COMPILE_RUNNING, kRunningKey, value, 0), F_F_COMPILE_SET);
}

uint64_t srv_FCompileRunningGet(uint16_t t, uint64_t object, int32_t* value) {
  MORRIN_INJECT("srv_FCompileRunningGet", F_F_COMPILE_GET);
  if (!value) return answer(TMS_BAD_ARGUMENT, F_F_COMPILE_GET);
  *value = 0;
  std::uint64_t program = 0;
  if (std::uint64_t r = dots_RepresentativeIdGet2(t, object, TMS_REPRESENTATIVE_PROGRAM, &program); eid(r)) return r;
  // The setter stores 0 as the second half of the pair; readPair still needs somewhere to put it.
  std::int32_t unused = 0;
  return answer(readPair(t, program, SRV_KK_F_COMPILE_RUNNING, kRunningKey, value, &unused), F_F_COMPILE_GET);
}

uint64_t srv_Y5ChartTimeStampSet(uint16_t t, uint64_t chart, int32_t value, int32_t form) {
  MORRIN_INJECT("srv_Y5ChartTimeStampSet", F_STAMP_SET);
  // An id of no kind is reported as not found, an existing kind other than a chart as not a chart.
  if (kindOf(chart) != OK_CHART) return answer(kindOf(chart) == OK_NONE ? RES_NOT_FOUND : RES_NOT_CHART, F_STAMP_SET);
  if (form != 0 && form != 1) return answer(RES_INVALID_VALUE, F_STAMP_SET);
  return answer(keepPair(t, chart, SRV_KK_CHART_STAMP, kStampKey, value, form), F_STAMP_SET);
}

uint64_t srv_Y5ChartTimeStampGet(uint16_t t, uint64_t chart, int32_t* value, int32_t* form) {
  MORRIN_INJECT("srv_Y5ChartTimeStampGet", F_STAMP_GET);
  if (!value || !form) return answer(TMS_BAD_ARGUMENT, F_STAMP_GET);
  *value = 0;
  *form = 0;
  if (kindOf(chart) != OK_CHART) return answer(kindOf(chart) == OK_NONE ? RES_NOT_FOUND : RES_NOT_CHART, F_STAMP_GET);
  // A chart without a stamp gives value 0 and form 0 with no error.
  return answer(readPair(t, chart, SRV_KK_CHART_STAMP, kStampKey, value, form), F_STAMP_GET);
}

uint64_t srv_ChartIdsDependsOnObjectGet(uint16_t t, uint64_t object, void* vector, int32_t once) {
  MORRIN_INJECT("srv_ChartIdsDependsOnObjectGet", F_DEPENDING_CHARTS);
  auto* charts = static_cast<SrvIdVector*>(vector);
  if (!charts) return answer(TMS_BAD_ARGUMENT, F_DEPENDING_CHARTS);
  if (once != 0 && once != 1) return answer(RES_INVALID_VALUE, F_DEPENDING_CHARTS);
  const std::uint16_t kind = kindOf(object);
  if (kind == OK_NONE) return answer(RES_NOT_FOUND, F_DEPENDING_CHARTS);
  // The object's kind decides the route: a chart, or the chart of a body, goes straight into
  // found, while blocks are resolved to charts in the loop below. A kind with no route leaves both
  // lists empty, and nothing is added.
  std::vector<std::uint64_t> blocks;
  std::vector<std::uint64_t> found;
  if (kind == OK_CHART) found.push_back(object);
  if (kind == OK_JIX_BODY || kind == OK_SFC_BODY) {
    std::uint64_t chart = 0;
    if (std::uint32_t e = chartGet(t, object, &chart)) return answer(e, F_DEPENDING_CHARTS);
    if (chart) found.push_back(chart);
  }
  if (kind == OK_BLOCK) blocks.push_back(object);
  // A block type stands for the blocks listed under its key, so one type can lead to many charts,
  // and to the same chart several times.
  if (kind == OK_BLOCK_TYPE)
    if (std::uint32_t e = keysGet(t, object, KK_BLOCK_OF_TYPE, &blocks)) return answer(e, F_DEPENDING_CHARTS);
  for (std::uint64_t block : blocks) {
    std::uint64_t body = 0, chart = 0;
    if (std::uint32_t e = parentGet(t, LK_CONTENT, block, &body)) return answer(e, F_DEPENDING_CHARTS);
    // A block without a content parent, or a body without a chart, is passed over rather than
    // treated as an error.
    if (!body) continue;
    if (std::uint32_t e = chartGet(t, body, &chart)) return answer(e, F_DEPENDING_CHARTS);
    if (chart) found.push_back(chart);
  }
  // The caller's count is checked before the loop below uses it to index data.
  if (charts->data && (charts->count < 0 || charts->count > charts->capacity))
    return answer(TMS_BAD_ARGUMENT, F_DEPENDING_CHARTS);
  std::vector<std::uint64_t> add;
  for (std::uint64_t chart : found) {
    bool held = false;
    // With once set, a chart is dropped if the caller's vector or this call's own additions
    // already hold it. For a vector holding A and found charts A, B, B, only one B is added; with
    // once 0 all three are appended.
    if (once) {
      // An all-zero vector (data null) holds nothing.
      for (std::int32_t i = 0; charts->data && i < charts->count && !held; ++i) held = charts->data[i] == chart;
      for (std::uint64_t a : add) held = held || a == chart;
    }
    if (!held) add.push_back(chart);
  }
  return answer(appendIds(charts, add), F_DEPENDING_CHARTS);
}

}  // extern "C"
