// Helpers the generator's walks share: the mapping of a block type, field
// reads from raw records, the names of chart bodies and blocks, and the
// run-sequence workers that the generator's other readers call as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include <talvex/gen.h>
#include <talvex/kinds.h>
#include <talvex/results.h>

#include <morrin.h>
#include <quassel.h>
#include <quassel/change_stamp.h>

#include "gl_error.h"
#include "record_read.h"
#include "worker_result.h"

namespace talvex::gen {

using talvex::Result;

// Facts a walk reads of shared objects (block types, say), kept by object id
// while the store stands as it was: under the change stamp the caller has
// just read (tms_ChangeStampGet), and dropped as a whole when it moves. The
// many objects of a program that share a few such objects then read each of
// them once. A thread keeps its own memo.
template <typename Facts>
class StampMemo {
 public:
  // The facts kept for id under stamp; null when there are none.
  const Facts* find(std::uint64_t stamp, std::uint64_t id) {
    if (stamp_ != stamp) {
      byId_.clear();
      stamp_ = stamp;
    }
    auto at = byId_.find(id);
    return at == byId_.end() ? nullptr : &at->second;
  }
  // Keeps facts for id under the stamp the last find was given; where they
  // are kept, until the stamp moves.
  const Facts* keep(std::uint64_t id, const Facts& facts) { return &(byId_[id] = facts); }

 private:
  std::uint64_t stamp_ = 0;
  std::unordered_map<std::uint64_t, Facts> byId_;
};

// The kinds of the records the mapping of a block type is read from: the
// type's own and those of the resource it maps to and of the DBs an SFC type
// holds. Their records stamp (tms_RecordsStampGet) moves with every change of
// the store's shape and of those records, and stands over writes of other
// records (a parameter's value, an element's state).
inline constexpr std::uint16_t kBlockTypeMappingKinds[] = {OK_BLOCK_TYPE, OK_Y5_FB,  OK_Y5_FC,
                                                           OK_Y5_SFB,     OK_Y5_SFC, OK_Y5_DB};
inline constexpr std::uint32_t kBlockTypeMappingKindCount =
    sizeof kBlockTypeMappingKinds / sizeof kBlockTypeMappingKinds[0];

// The mapping results of a block type (srv_MappingResultsGet, flag 0), kept
// per type while the records it is read from stand as they were: the blocks
// and DBs of a program share a few types. Only a block type's mapping is
// kept (an object's kind stands with the store's shape); a failed read is
// answered as it came and not kept; when the stamp cannot be read, the
// mapping is read for this call alone. *m names the results where they are
// kept (a few hundred bytes, read for a field or two: not copied), valid
// until the thread's next call.
inline std::uint64_t typeMappingGet(std::uint16_t t, std::uint64_t type, const SrvMappingResults** m) {
  thread_local StampMemo<SrvMappingResults> memo;
  thread_local SrvMappingResults alone;
  *m = &alone;
  std::uint64_t stamp = 0;
  if (failed(tms_RecordsStampGet(t, kBlockTypeMappingKinds, kBlockTypeMappingKindCount, &stamp))) {
    alone = SrvMappingResults{};
    return srv_MappingResultsGet(t, type, &alone, 0);
  }
  if (const SrvMappingResults* known = memo.find(stamp, type)) {
    *m = known;
    return 0;
  }
  alone = SrvMappingResults{};
  if (std::uint64_t r = srv_MappingResultsGet(t, type, &alone, 0); failed(r)) return r;
  if (kindOf(type) == OK_BLOCK_TYPE) *m = memo.keep(type, alone);
  return 0;
}

// The DB whose elements a generator most likely walks after those of db: the
// one the last DB walk of this thread handed over after db, while the element
// walks follow the order it handed them in (0: none known), and the one after
// that into *then. A hint for asking the store ahead, never an answer.
std::uint64_t dbHandedAfter(std::uint64_t db, std::uint64_t* then);

// Fields of a byte record at any offset (records of the server and the
// mapping results are packed).
inline std::uint16_t u16At(const std::uint8_t* p, std::size_t at) {
  std::uint16_t v = 0;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}
inline std::int32_t i32At(const std::uint8_t* p, std::size_t at) {
  std::int32_t v = 0;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}
inline std::uint64_t u64At(const std::uint8_t* p, std::size_t at) {
  std::uint64_t v = 0;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}

// The 22-byte name of a chart body (Jix or SFC) into out (23 bytes).
// RES_DB_INCONSISTENT for any other object.
std::uint64_t bodyNameGet(std::uint16_t t, std::uint64_t body, char* out);

// "<body name>.<block name>" of a block into out (size bytes): the chart body
// holding it over LK_CONTENT, read at bodyAt; the block read at blockAt.
// Answers 0 or the failed call's word with the location that failed.
struct BlockNameLocs {
  std::uint16_t parent, body, block;
};
std::uint64_t blockPathGet(std::uint16_t t, std::uint64_t block, char* out, std::size_t size,
                           std::uint16_t* failedAt, const BlockNameLocs& at);

// ---- Run-sequence workers ----------------------------------------------------
//
// Each records its own result under its function id and works in the
// transaction it is given, without a transaction of its own.
constexpr std::int32_t kRunSeqObjectsCount = 0x20C1C;
constexpr std::int32_t kRunSeqObjectsVisit = 0x20C26;
constexpr std::int32_t kRunSeqElementCallback = 0x20C80;
constexpr std::int32_t kRunSeqElementRecordGet = 0x20C81;

// Adds the run-sequence objects below and including the object (elements,
// groups, tasks; never the program) to count.
std::uint64_t gen_RunSeqObjectsCount(std::uint16_t t, std::uint64_t object, std::int32_t* count);
// Post-order walk: every element, group and task below the object, each after
// what it holds, handed to the callback (flag 1).
std::uint64_t gen_RunSeqObjectsVisit(std::uint16_t t, std::uint64_t object, GenRunSeqCallback callback);
// Builds one object's record and calls the callback with it: 0 goes on, 1
// RES_STOPPED at 37, 2 RES_ABORTED at 38, another answer RES_INVALID_VALUE at
// 39; a record that cannot be built fails at 1.
std::uint64_t gen_RunSeqElementCallback(std::uint16_t t, std::uint64_t object, std::int32_t flag,
                                        GenRunSeqCallback callback);
// Fills the record of one run-sequence object (configObject: the object a
// block or SFC chart runs under, 0 when none; flag: stored with a group).
std::uint64_t gen_RunSeqElementRecordGet(std::uint16_t t, std::uint64_t configObject, std::uint64_t object,
                                         std::int32_t flag, OutRunSeqElement* out);

}  // namespace talvex::gen
