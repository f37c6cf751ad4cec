// Single attributes of a controller program: the block groups of a CPU's
// blocks (a walk over the distinct values of their "Y5_block_group"
// attribute), the server's data type code of an object, the audit-trail flag
// of an object's resource record and the number range of a program of either
// family.
#include <talvex/gl_y5state.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <morrin.h>
#include <morrin/sfc/sfc_elements.h>
#include <quassel.h>
#include <records/block.h>
#include <records/program.h>
#include <records/q2_mapping.h>
#include <records/y5_mapping.h>

#include "gl_error.h"

namespace talvex::gl::y5attrs {
namespace {

constexpr std::int32_t kBlockGroups = 0x31C20;
constexpr std::int32_t kDataTypeCode = 0x30A8D;
constexpr std::int32_t kAuditSet = 0x30168;
constexpr std::int32_t kAuditGet = 0x30169;
constexpr std::int32_t kRangeGet = 0x31518;

constexpr std::uint32_t kUdaNone = SRV_UDA_NOT_FOUND;
constexpr std::uint16_t kNullAt = 90;
constexpr std::size_t kGroupWidth = 24;

// The block-group walk of the process: the distinct names in the order they
// first appeared, the position of the next one to deliver and the two counts.
// A MODE_FIRST call builds it; the call that reports the end drops it.
struct BlockGroups {
  std::vector<std::array<char, 28>> names;
  std::set<std::string> seen;
  std::size_t next = 0;
  bool live = false;
  std::int32_t blocks = 0;
  std::int32_t withResource = 0;

  void clear() {
    names.clear();
    seen.clear();
    next = 0;
    live = false;
    blocks = 0;
    withResource = 0;
  }
};

BlockGroups& groups() {
  alignas(8) static thread_local BlockGroups g;
  return g;
}

// Walks the blocks of the program and collects the group names and counts.
std::uint64_t collectGroups(Call& c, std::uint64_t program) {
  BlockGroups& g = groups();
  std::uint8_t cursor[8] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t block = 0;
    std::uint64_t r = tms_ObjectsGet(c.t(), mode, program, OK_BLOCK, cursor, &block);
    if (errorId(r) == RES_NO_ITEM) return 0;
    if (failed(r)) return c.callee(r, 41);
    const void* record = nullptr;
    if (std::uint64_t rr = tms_ObjectRead(c.t(), block, &record); failed(rr)) return c.callee(rr, 21);
    if (!recordHolds(block, rec::block::resourceRef.end())) return c.fail(RES_DB_INCONSISTENT, 21);
    ++g.blocks;
    if (rec::block::resourceRef.get(record) == 0) continue;
    ++g.withResource;
    std::uint64_t attribute = 0;
    std::uint64_t found = srv_UdaFind(c.t(), block, "Y5_block_group", &attribute, 0);
    if (errorId(found) == kUdaNone) continue;
    if (failed(found)) return c.callee(found, 38);
    char name[25] = {};
    char value[256] = {};
    if (std::uint64_t rv = srv_UdaGet(c.t(), block, attribute, sizeof name, name, 255, value); failed(rv))
      return c.callee(rv, 31);
    // The name field holds 24 characters and its terminator: a longer value is cut.
    std::array<char, 28> group{};
    std::memcpy(group.data(), value, strnlen(value, kGroupWidth));
    std::string key(group.data());
    if (g.seen.insert(key).second) g.names.push_back(group);
  }
}

std::uint64_t resourceOf(Call& c, std::uint64_t object, std::uint64_t* resource) {
  *resource = 0;
  if (std::uint64_t r = srv_ResrcIdFromNeighbourIdGet(c.t(), object, resource); failed(r)) return c.callee(r, 11);
  return 0;
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_Y5BlockGroupsGet(int32_t mode, TvObjectId cpu, OutY5BlockGroup* group, TvTransaction t) {
  Call c(kBlockGroups, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!group) return c.fail(RES_INVALID_VALUE, kNullAt);
  std::memset(group, 0, sizeof *group);
  BlockGroups& g = groups();
  if (mode == MODE_FIRST) {
    if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_SCOPE, 12);
    std::uint64_t program = 0;
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 11);
    g.clear();
    if (std::uint64_t r = collectGroups(c, program); failed(r)) return r;
    g.live = true;
  }
  if (g.live && g.next < g.names.size()) {
    std::memcpy(group->name, g.names[g.next].data(), sizeof group->name);
    ++g.next;
    return c.end(RES_OK, 81);
  }
  // The end (also a continuation without a running walk): the counts of the
  // walk that ends here, then nothing is kept.
  if (g.live) {
    group->blocks = g.blocks;
    group->blocksWithResource = g.withResource;
  }
  g.clear();
  return c.end(RES_NO_ITEM, 82);
}

TALVEX_API TvResult gl_DataTypeCodeGet(TvObjectId object, int32_t* code, int32_t* second, TvTransaction t) {
  Call c(kDataTypeCode, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!code || !second) return c.fail(RES_INVALID_VALUE, kNullAt);
  *code = 0;
  std::uint32_t serverCode = 0;
  std::int16_t detail = 0;
  if (std::uint64_t r = srv_DataTypeCodeGet(c.t(), object, &serverCode, &detail); failed(r)) return c.callee(r, 11);
  *code = static_cast<std::int32_t>(serverCode);
  *second = detail;
  return c.end(RES_OK, 31);
}

TALVEX_API TvResult gl_AuditTrailFlagSet(TvObjectId object, uint8_t flag, TvTransaction t) {
  Call c(kAuditSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t resource = 0;
  if (std::uint64_t r = resourceOf(c, object, &resource); failed(r)) return r;
  if (kindOf(resource) != OK_PROGRAM || !recordHolds(resource, rec::program::auditTrail.end()))
    return c.fail(RES_DB_INCONSISTENT, 21);
  void* record = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), resource, &record); failed(r)) return c.callee(r, 21);
  rec::program::auditTrail.set(record, flag);
  return c.end(RES_OK, 31);
}

TALVEX_API TvResult gl_AuditTrailFlagGet(TvObjectId object, int32_t* flag, TvTransaction t) {
  Call c(kAuditGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!flag) return c.fail(RES_INVALID_VALUE, kNullAt);
  std::uint64_t resource = 0;
  if (std::uint64_t r = resourceOf(c, object, &resource); failed(r)) return r;
  if (kindOf(resource) != OK_PROGRAM || !recordHolds(resource, rec::program::auditTrail.end()))
    return c.fail(RES_DB_INCONSISTENT, 21);
  const void* record = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), resource, &record); failed(r)) return c.callee(r, 21);
  *flag = rec::program::auditTrail.get(record);
  return c.end(RES_OK, 31);
}

TALVEX_API TvResult gl_RangeOfNumbersGet(TvObjectId cpu, uint16_t* range, TvTransaction t) {
  Call c(kRangeGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!range) return c.fail(RES_INVALID_VALUE, kNullAt);
  range[0] = range[1] = 0;
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 3);
  if (kindOf(program) != OK_PROGRAM) return c.fail(RES_DB_INCONSISTENT, 4);
  std::int32_t family = -1;
  if (std::uint64_t r = srv_CPUFamilyGet(c.t(), program, &family); failed(r)) return c.callee(r, 5);
  SrvMappingResults mapping{};
  if (std::uint64_t r = srv_MappingResultsGet(c.t(), program, &mapping, 0); failed(r)) return c.callee(r, 6);
  if (family == CF_Y5 || family == CF_Y5_B) {
    const void* record = nullptr;
    if (std::uint64_t r = tms_ObjectRead(c.t(), mapping.mappedObjectId, &record); failed(r)) return c.callee(r, 7);
    if (kindOf(mapping.mappedObjectId) != OK_Y5_MAPPING_RESULTS ||
        !recordHolds(mapping.mappedObjectId, rec::y5_mapping::blockHigh.end()))
      return c.fail(RES_DB_INCONSISTENT, 7);
    range[0] = rec::y5_mapping::blockLow.get(record);
    range[1] = rec::y5_mapping::blockHigh.get(record);
  } else if (family == CF_Q2) {
    const void* record = nullptr;
    if (std::uint64_t r = tms_ObjectRead(c.t(), mapping.mappedObjectId, &record); failed(r)) return c.callee(r, 8);
    if (kindOf(mapping.mappedObjectId) != OK_Q2_MAPPING_RESULTS ||
        !recordHolds(mapping.mappedObjectId, rec::q2_mapping::numberRange.end()))
      return c.fail(RES_DB_INCONSISTENT, 8);
    // Computed in 16 bits: a range of size 0 reads as (0, 65535).
    range[1] = static_cast<std::uint16_t>(rec::q2_mapping::numberRange.get(record) - 1);
  }
  return c.end(RES_OK, 9);
}

}  // extern "C"

}  // namespace talvex::gl::y5attrs
