// Readers of a compiled Y5 program: the master DB of an object, the alteration
// state of a chart, the SCD check (whether a chart's blocks occupy their
// runtime groups alone) and the pool DBs in use.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstdlib>
#include <cstring>

#include <morrin.h>
#include <morrin/runtime/runseq.h>
#include <morrin/generation/y5.h>
#include <quassel.h>
#include <records/y5_db.h>

#include "DlVector.h"
#include "dots_representative.h"
#include "gl_error.h"
#include "gl_statics.h"
#include "server_id_list.h"

namespace talvex::gl::scd {
namespace {

constexpr std::int32_t kMasterDb = 0x31CE8, kPoolDbs = 0x31CE9, kChartAltered = 0x31CF2, kScdCheck = 0x31CF3;

// The store's answer when an object has no representative of the kind asked.
constexpr std::uint32_t kNoRepresentative = 0x50046;

// The key walk of the pool-DB reader resumes from here.
alignas(8) thread_local std::uint8_t poolKeyCursor[TMS_KEY_CURSOR];

// A link walk's answer: a child delivered (more may follow), the last child,
// the end, or a failure.
enum class Step { Child, Last, End, Failed };
Step stepOf(std::uint64_t r) {
  switch (errorId(r)) {
    case TMS_LINK_CHILD:
      return Step::Child;
    case TMS_LINK_LAST:
      return Step::Last;
    case TMS_LINK_NONE:
    case TMS_LINK_END_FILTERED:
      return Step::End;
    default:
      return Step::Failed;
  }
}

// Appends the blocks of a chart body and of its nested charts, depth first,
// each nested chart's blocks where the chart stands among its parent's
// objects. 0 or the failed callee's word.
std::uint64_t gl_PrivChartDependencyWalk(std::uint16_t t, std::uint64_t body, ServerIdList& blocks) {
  alignas(8) std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint64_t r =
        tms_PcLinkNextWithFilter(t, mode, LK_CONTENT, body, srv_SelectRealJixObjectsWithPosition, cursor, &child);
    Step s = stepOf(r);
    if (s == Step::End) return 0;
    if (s == Step::Failed) return r;
    std::uint16_t kind = kindOf(child);
    if (kind == OK_BLOCK) blocks.Append(child);
    if (kind == OK_JIX_BODY)
      if (std::uint64_t w = gl_PrivChartDependencyWalk(t, child, blocks)) return w;
    if (s == Step::Last) return 0;
  }
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_Y5MasterDbGet(TvObjectId object, uint16_t* masterDb, uint64_t* masterDbId, TvTransaction t) {
  Call c(kMasterDb, t, TM_READ, Via::Store);
  if (masterDb) *masterDb = 0;
  if (!c.begun()) return c.result();
  if (!masterDb) return c.fail(RES_INVALID_VALUE, 6);
  std::uint64_t asked = object;
  switch (kindOf(object)) {
    case OK_CHART:
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &asked); failed(r)) return c.callee(r, 3);
      break;
    case OK_CPU: {
      std::uint64_t program = 0;
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &program); failed(r)) return c.callee(r, 2);
      break;
    }
    default: {
      std::uint64_t program = 0;
      std::uint64_t r = dots_RepresentativeIdGet(c.t(), object, TMS_REPRESENTATIVE_PROGRAM, &program);
      if (errorId(r) == kNoRepresentative) return c.fail(RES_WRONG_KIND, 4);
      if (failed(r)) return c.callee(r, 5);
      break;
    }
  }
  if (std::uint64_t r = srv_Y5MasterDbGet(c.t(), asked, masterDb, masterDbId); failed(r)) return c.callee(r, 10);
  return c.end(RES_OK, 21);
}

TALVEX_API TvResult gl_Y5ChartAlterationFlagGet(TvObjectId chart, int32_t* bodyAltered, int32_t* blocksAltered,
                                                int32_t* runsAltered, TvTransaction t) {
  Call c(kChartAltered, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!bodyAltered || !blocksAltered || !runsAltered) return c.fail(RES_INVALID_VALUE, 5);
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
  if (std::uint64_t r = srv_Y5ChartAlterationFlagGet(c.t(), chart, bodyAltered, blocksAltered, runsAltered);
      failed(r))
    return c.callee(r, 3);
  return c.end(RES_OK, 4);
}

TALVEX_API TvResult gl_Y5Chart4SCDCheck(TvObjectId chart, int32_t* suitable, TvTransaction t) {
  Call c(kScdCheck, t, TM_READ, Via::Server);
  if (suitable) *suitable = 0;
  if (!c.begun()) return c.result();
  if (!suitable) return c.fail(RES_INVALID_VALUE, 2);
  ServerIdList blocks, groups, entries, runs;
  OrderedIndexScd& entryIndex = scdCheckIndexA;
  OrderedIndexScd& groupIndex = scdCheckIndexB;
  entryIndex.Destroy();
  groupIndex.Destroy();
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 5);
  std::uint64_t body = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &body); failed(r)) return c.callee(r, 5);
  if (std::uint64_t w = gl_PrivChartDependencyWalk(c.t(), body, blocks)) return c.callee(w, 5);
  *suitable = 1;

  // A refused insertion would leave an id out of its set and turn the answer
  // into a wrong one: it fails the check instead.
  constexpr std::uint16_t kNoRoom = 50;
  const std::int32_t none = 0;
  std::int32_t seen = 0;  // group-list ids already in the group index
  for (std::int32_t b = 0; b < blocks.Size() && *suitable; ++b) {
    entries.Clear();
    if (std::uint64_t r = srv_ProcGroupIdsDependsOnObjectGet(c.t(), blocks.At(b), 0, &groups, &entries); failed(r))
      return c.callee(r, 35);
    for (std::int32_t i = 0; i < entries.Size(); ++i)
      if (entryIndex.Insert(entries.At(i), none, nullptr) != 0) return c.fail(RES_NO_MEMORY, kNoRoom);
    for (; seen < groups.Size(); ++seen) {
      const std::uint64_t group = groups.At(seen);
      if (groupIndex.Insert(group, none, nullptr) != 0) return c.fail(RES_NO_MEMORY, kNoRoom);
      if (kindOf(group) == OK_AS_TASK) {
        *suitable = 0;
        break;
      }
    }
  }
  if (*suitable) {
    for (std::int32_t g = 0; g < groups.Size(); ++g) {
      std::int32_t found = 0;
      std::int32_t value = 0;
      groupIndex.Remove(groups.At(g), &value, &found);
      if (!found) continue;  // walked at its first occurrence
      alignas(8) std::uint8_t cursor[16] = {};
      for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
        std::uint64_t child = 0;
        std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_RUN_SEQ, groups.At(g), cursor, &child);
        Step s = stepOf(r);
        if (s == Step::End) break;
        if (s == Step::Failed) return c.callee(r, 40);
        if (kindOf(child) == OK_PROC_SEQ_ELEM) runs.Append(child);
        if (s == Step::Last) break;
      }
    }
    for (std::int32_t i = 0; i < runs.Size(); ++i) {
      std::int32_t found = 0;
      std::int32_t value = 0;
      entryIndex.Remove(runs.At(i), &value, &found);
      if (!found) {
        *suitable = 0;
        break;
      }
    }
    if (*suitable && !entryIndex.IsEmpty()) *suitable = 0;
  }
  return c.end(RES_OK, 45);
}

TALVEX_API TvResult gl_Y5InUsePoolDbNumbersGet(TvObjectId cpu, GlPoolDbVector* numbers, TvTransaction t) {
  if (numbers) numbers->Clear();
  PoolDbNumber element;
  std::memset(&element, 0, sizeof element);
  Call c(kPoolDbs, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!numbers) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 10);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 20);
  std::memset(poolKeyCursor, 0, sizeof poolKeyCursor);
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    char key[TMS_KEY_MAX + 1] = {};
    std::uint64_t db = 0;
    std::uint64_t r = tms_KeyNext(c.t(), mode, program, KK_Y5_POOL_DB, "", poolKeyCursor, key, &db);
    std::uint32_t e = errorId(r);
    if (e == 21 || e == 29) return c.fail(RES_NO_ITEM, 50);
    if (e != 0 && e != 22) return c.callee(r, 60);
    const void* record = nullptr;
    if (std::uint64_t w = tms_ObjectRead(c.t(), db, &record); failed(w)) return c.callee(w, 30);
    if (kindOf(db) != OK_Y5_DB || !recordHolds(db, rec::y5_db::origin.end())) return c.fail(RES_DB_INCONSISTENT, 30);
    if (rec::y5_db::dbKind.get(record) != 2) return c.fail(RES_INVALID_VALUE, 40);
    const std::uint8_t usage = rec::y5_db::origin.get(record);
    if (usage != 0 && usage != 3) {
      // The key text is the DB's number in decimal digits.
      const unsigned long number = std::strtoul(key, nullptr, 10);
      numbers->Add(element);
      PoolDbNumber& added = numbers->At(numbers->Size() - 1);
      added.id = db;
      added.number = static_cast<std::uint16_t>(number);
    }
    if (e != 0) break;
  }
  return c.end(RES_OK, 70);
}

}  // extern "C"

}  // namespace talvex::gl::scd
