// Support of the driver-generation tool: opaque driver attributes of runtime
// groups, the groups of a CPU that carry them, and the mark of blocks made by
// the tool.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <quassel.h>
#include <records/block.h>
#include <records/proc_group.h>

#include "lookup_workers.h"
#include "gl_error.h"

namespace talvex::gl::driver_tool {
namespace {

using lookup::writeRecord;

constexpr std::int32_t kAttributesSet = 0x31978;
constexpr std::int32_t kAttributesGet = 0x31979;
constexpr std::int32_t kAttributesDelete = 0x3197A;
constexpr std::int32_t kGroupsWithAttributes = 0x31982;
constexpr std::int32_t kDriverCreatedSet = 0x31996;
constexpr std::int32_t kDriverCreatedGet = 0x31997;

// The group carries no driver attributes (committed like success).
constexpr std::uint32_t kNoDriverAttributes = 0x102A8;
// The store's answer when an object walk ends.
constexpr std::uint32_t kObjectsEnd = 36;

namespace pg = rec::proc_group;

// Writes (attributes given) or clears the driver attributes of a group.
std::uint64_t attributesWrite(std::int32_t fid, std::uint64_t group, const DriverAttributes* attributes,
                              bool clear, std::uint16_t t) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!clear && !attributes) return c.fail(RES_INVALID_VALUE, 90);
  if (kindOf(group) != OK_PROC_GROUP) return c.fail(RES_NOT_PROC_GROUP, 1);
  void* rec = nullptr;
  if (std::uint64_t r = writeRecord(c.t(), group, OK_PROC_GROUP, pg::kSize, &rec); failed(r)) return c.callee(r, 2);
  auto* bytes = static_cast<std::uint8_t*>(rec) + pg::driverAttrs.off;
  if (clear) {
    pg::hasDriverAttrs.set(rec, 0);
    std::memset(bytes, 0, sizeof attributes->bytes);
  } else {
    pg::hasDriverAttrs.set(rec, 1);
    std::memcpy(bytes, attributes->bytes, sizeof attributes->bytes);
  }
  return c.ok();
}

// The reader both exports share: 0, kNoDriverAttributes, or a failure word,
// recorded under the readers' function id in the transaction given.
std::uint64_t privAttributesGet(std::uint16_t t, std::uint64_t group, DriverAttributes* attributes) {
  if (kindOf(group) != OK_PROC_GROUP) return lookup::mark(RES_NOT_PROC_GROUP, 1, kAttributesGet);
  const void* rec = nullptr;
  if (std::uint64_t r = recordRead(t, group, OK_PROC_GROUP, pg::kSize, &rec); failed(r))
    return lookup::markCallee(r, 2, kAttributesGet);
  if (pg::hasDriverAttrs.get(rec) != 1) return lookup::mark(kNoDriverAttributes, 3, kAttributesGet);
  std::memcpy(attributes->bytes, static_cast<const std::uint8_t*>(rec) + pg::driverAttrs.off,
              sizeof attributes->bytes);
  return 0;
}

std::uint64_t attributesGet(std::int32_t txMode, std::uint64_t group, DriverAttributes* attributes,
                            std::uint16_t t) {
  Call c(kAttributesGet, t, txMode, Via::Store);
  if (!c.begun()) return c.result();
  if (!attributes) return c.fail(RES_INVALID_VALUE, 90);
  std::uint64_t w = privAttributesGet(c.t(), group, attributes);
  const std::uint32_t e = errorId(w);
  if (e == 0) return c.ok();
  if (e == kNoDriverAttributes) return c.end(kNoDriverAttributes, 3);
  if (e == RES_NOT_PROC_GROUP) return c.fail(RES_NOT_PROC_GROUP, 1);
  return c.callee(w, 4);
}

// The walk over a program's groups: the store keeps the position in this
// cursor between calls.
struct GroupWalk {
  bool started = false;
  std::uint64_t program = 0;
  std::uint8_t cursor[8] = {};
};
alignas(8) thread_local GroupWalk g_groupWalk;

}  // namespace

extern "C" {

TALVEX_API TvResult gl_ProcGroupDriverAttributesSet(TvObjectId group, const DriverAttributes* attributes,
                                                    TvTransaction t) {
  return attributesWrite(kAttributesSet, group, attributes, false, t);
}

TALVEX_API TvResult gl_ProcGroupDriverAttributesDelete(TvObjectId group, TvTransaction t) {
  return attributesWrite(kAttributesDelete, group, nullptr, true, t);
}

TALVEX_API TvResult gl_ProcGroupDriverAttributesGet(TvObjectId group, DriverAttributes* attributes,
                                                    TvTransaction t) {
  return attributesGet(TM_READ, group, attributes, t);
}

TALVEX_API TvResult gld_ProcGroupDriverAttributesGet(TvObjectId group, DriverAttributes* attributes,
                                                     TvTransaction t) {
  return attributesGet(TM_READ_LIGHT, group, attributes, t);
}

TALVEX_API TvResult gl_ProcGroupsWithDriverAttributesGet(int32_t mode, TvObjectId cpu, TvObjectId* group,
                                                         TvTransaction t) {
  if (group) *group = 0;
  Call c(kGroupsWithAttributes, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!group) return c.fail(RES_INVALID_VALUE, 90);
  GroupWalk& walk = g_groupWalk;
  if (mode == MODE_FIRST) {
    walk = GroupWalk{};
    if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 1);
    std::uint64_t program = 0;
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 2);
    walk.program = program;
    walk.started = true;
  } else if (mode != MODE_NEXT || !walk.started) {
    return c.fail(RES_INVALID_VALUE, 3);
  }
  for (std::int32_t step = mode;; step = MODE_NEXT) {
    std::uint64_t found = 0;
    std::uint64_t r = tms_ObjectsGet(c.t(), step, walk.program, OK_PROC_GROUP, walk.cursor, &found);
    if (errorId(r) == kObjectsEnd) return c.end(RES_NO_ITEM, 4);
    if (failed(r)) return c.callee(r, 5);
    const void* rec = nullptr;
    if (r = recordRead(c.t(), found, OK_PROC_GROUP, pg::kSize, &rec); failed(r)) return c.callee(r, 6);
    if (pg::hasDriverAttrs.get(rec) == 1) {
      *group = found;
      return c.ok();
    }
  }
}

TALVEX_API TvResult gl_BlockIsDriverCreatedSet(TvObjectId block, uint32_t value, TvTransaction t) {
  Call c(kDriverCreatedSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 1);
  void* rec = nullptr;
  if (std::uint64_t r = writeRecord(c.t(), block, OK_BLOCK, rec::block::kSize, &rec); failed(r))
    return c.callee(r, 2);
  rec::block::driverValue.set(rec, static_cast<std::uint8_t>(value));
  return c.ok();
}

TALVEX_API TvResult gl_BlockIsDriverCreatedGet(TvObjectId block, int32_t* value, TvTransaction t) {
  if (value) *value = 0;
  Call c(kDriverCreatedGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!value) return c.fail(RES_INVALID_VALUE, 90);
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 1);
  const void* rec = nullptr;
  if (std::uint64_t r = recordRead(c.t(), block, OK_BLOCK, rec::block::kSize, &rec); failed(r))
    return c.callee(r, 2);
  *value = rec::block::driverValue.get(rec);
  return c.ok();
}

}  // extern "C"

}  // namespace talvex::gl::driver_tool
