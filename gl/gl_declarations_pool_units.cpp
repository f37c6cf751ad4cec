// The declaration pool of a project and its units: creating and finding the
// pool, the units folder and units, listing the units (a built-in list where a
// project has none), and a unit's comment.
#include <talvex/gl_declarations.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstdio>
#include <cstring>

#include <morrin.h>
#include <morrin/declarations/declarations.h>
#include <quassel.h>
#include <records/unit.h>

#include "gl_declarations_steps.h"
#include "gl_error.h"

namespace talvex::gl::declarations_pool_units {
namespace {

// Finds or creates a project's declaration pool by trying numbered paths below the project path,
// creates the units folder and its units, and reads units and their comments. The exports work
// through a Call: one that has not begun returns its result at once, and failures carry a location
// number. Creation and look-up build their paths with the same helper, so they agree on the slots.
// Listing units keeps its place in a thread-local cursor, so MODE_FIRST must come before MODE_NEXT
// on the same thread.
constexpr std::int32_t kGlobalDeclCreate = 0x30226;
constexpr std::int32_t kGlobalDeclCreateV612 = 0x30227;
constexpr std::int32_t kGlobalDeclIdGet = 0x3022b;
constexpr std::int32_t kUnitsCreate = 0x30294;
constexpr std::int32_t kUnitCreate = 0x30295;
constexpr std::int32_t kUnitsIdGet = 0x30296;
constexpr std::int32_t kUnitsGet = 0x30297;
constexpr std::int32_t kUnitCommentGet = 0x3029e;
constexpr std::int32_t kUnitCommentSet = 0x3029f;

constexpr std::size_t kPoolPathBuffer = 2048;
// The suffix for slot 10 is 11 characters long, so 2036 + 11 + 1 fills the 2048-byte buffer
// exactly. A longer suffix or a three-digit slot number needs a lower limit.
constexpr std::size_t kProjectPathMax = 2036;  // leaves room for "\ES_GLOB\10" and the terminator
constexpr int kPoolSlots = 10;

// The built-in unit lists, each ended by an empty entry. The first list's
// texts are bytes of the Western European code page (0xB0 degree, written
// "\260" so that the C stays a letter of its own; 0xB3 cube).
constexpr const char* kWesternUnits[] = {
    "\260C",    "%",    "bar",    "kg/m\xB3", "kg/L",     "kg/s",   "kg/min",      "kg/h",
    "kg/d",     "L/min", "mbar",  "min",      "m/s",      "m/h",    "m\xB3",       "m\xB3/s",
    "m\xB3/min", "m\xB3/h", "m\xB3/d", "ppm", "1/min",    "",
};
constexpr const char* kAsciiUnits[] = {
    "degC", "bar",  "kg/m3", "kg/L",  "kg/s",   "kg/min", "kg/h",  "kg/d", "L/min", "mbar", "min",
    "m/s",  "m/h",  "m3",    "m3/s",  "m3/min", "m3/h",   "m3/d",  "ppm",  "1/min", "",
};
// The counts include the closing empty entry. The ASCII list has no "%", so its later entries sit
// one index lower: "bar" is at 2 in the first list and at 1 in the second.
static_assert(sizeof kWesternUnits / sizeof kWesternUnits[0] == 22);
static_assert(sizeof kAsciiUnits / sizeof kAsciiUnits[0] == 21);

// Place of a unit listing between calls. A pool of 0 means the built-in list is being delivered:
// western picks which one and position is the index of the next entry. Otherwise iterator holds
// the place in the pool's key walk.
struct UnitsCursor {
  std::uint64_t pool = 0;
  std::int32_t western = 0;
  std::size_t position = 0;
  std::uint8_t iterator[TMS_KEY_CURSOR] = {};
};
alignas(8) thread_local UnitsCursor unitsCursor;

// The pool path of slot n (1 to 10) in a zeroed buffer.
void poolPath(char (&buffer)[kPoolPathBuffer], const char* projectPath, int n) {
  std::memset(buffer, 0, sizeof buffer);
  std::snprintf(buffer, sizeof buffer, "%s\\ES_GLOB\\%d", projectPath, n);
}

// Looks through all ten slots for an existing pool before it creates one, and then always creates
// at slot 1. The four output pointers are required, since the server call fills them.
TvResult globalDeclCreate(std::int32_t fid, const char* projectPath, TvObjectId* pool, TvObjectId* second,
                          TvObjectId* third, TvObjectId* fourth, TvTransaction t) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!projectPath || !pool || !second || !third || !fourth) return c.fail(RES_INVALID_VALUE, 2);
  *pool = 0;
  // Reads at most 2037 bytes of the path: 2036 characters pass, 2037 are refused. This keeps
  // poolPath from cutting a path short and probing the wrong one.
  if (strnlen(projectPath, kProjectPathMax + 1) > kProjectPathMax) return c.fail(RES_INVALID_VALUE, 3);
  char path[kPoolPathBuffer];
  for (int n = 1; n <= kPoolSlots; ++n) {
    poolPath(path, projectPath, n);
    std::uint64_t r = dots_RepresentativeIdGet1(c.t(), path, TMS_REPRESENTATIVE_PROJECT, pool);
    std::uint32_t e = errorId(r);
    // A successful look-up means the slot is taken. What it stored in *pool is left there, while
    // the other outcomes of the probe set *pool back to 0.
    if (e == 0) return c.fail(RES_EXISTS, 4);
    if (e == DOTS_PATH_NOT_REGISTERED || e == DOTS_PATH_NOT_REGISTERED_2) continue;
    *pool = 0;
    if (e == DOTS_NO_REPRESENTATIVE) return c.fail(RES_INVALID_VALUE, 5);
    return c.callee(r, 6);
  }
  *pool = 0;
  // The loop leaves the path of slot 10 in the buffer, so it has to be built again for slot 1.
  poolPath(path, projectPath, 1);
  if (std::uint64_t r = srv_GlobalDeclCreate(c.t(), path, pool, second, third, fourth); failed(r)) return c.callee(r, 7);
  if (std::uint64_t r = srv_GlobalDeclProjectRelationAdd(c.t(), *pool); failed(r)) {
    if (errorId(r) == SRV_NO_PROJECT) return c.fail(RES_INVALID_VALUE, 8);
    return c.callee(r, 9);
  }
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), *pool, 0, 0); failed(r)) return c.callee(r, 10);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), *second, 0, 0); failed(r)) return c.callee(r, 11);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), *third, 0, 0); failed(r)) return c.callee(r, 12);
  return c.ok();
}

}  // namespace

extern "C" {

// Shares the worker with the V6_1_2 export but reports under its own function code. The local
// fourth id is needed because the worker refuses a null pointer there.
TALVEX_API TvResult gl_GlobalDeclCreate(const char* projectPath, TvObjectId* pool, TvObjectId* second,
                                        TvObjectId* third, TvTransaction t) {
  const talvex::Serial serial;
  TvObjectId fourth = 0;  // not handed out in this generation
  return globalDeclCreate(kGlobalDeclCreate, projectPath, pool, second, third, &fourth, t);
}

TALVEX_API TvResult gl_GlobalDeclCreateV6_1_2(const char* projectPath, TvObjectId* pool, TvObjectId* second,
                                              TvObjectId* third, TvObjectId* fourth, TvTransaction t) {
  const talvex::Serial serial;
  return globalDeclCreate(kGlobalDeclCreateV612, projectPath, pool, second, third, fourth, t);
}

// Returns the pool in the lowest slot that has one; higher slots are then not looked at.
TALVEX_API TvResult gl_GlobalDeclIdGet(const char* projectPath, TvObjectId* pool, TvTransaction t) {
  Call c(kGlobalDeclIdGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!projectPath || !pool) return c.fail(RES_INVALID_VALUE, 2);
  *pool = 0;
  if (strnlen(projectPath, kProjectPathMax + 1) > kProjectPathMax) return c.fail(RES_INVALID_VALUE, 3);
  char path[kPoolPathBuffer];
  for (int n = 1; n <= kPoolSlots; ++n) {
    poolPath(path, projectPath, n);
    std::uint64_t r = dots_RepresentativeIdGet1(c.t(), path, TMS_REPRESENTATIVE_PROJECT, pool);
    std::uint32_t e = errorId(r);
    if (e == 0) return c.ok();
    *pool = 0;
    // Unlike in creation, a path without a representative counts as an empty slot here, and the
    // search goes on. Other errors end it.
    if (e != DOTS_PATH_NOT_REGISTERED && e != DOTS_PATH_NOT_REGISTERED_2 && e != DOTS_NO_REPRESENTATIVE)
      return c.callee(r, 4);
    // Recorded once for each empty slot passed: with the pool in slot 3, two records come before
    // the successful end.
    c.record(RES_NO_DECL_POOL, 5);
  }
  return c.end(RES_NO_DECL_POOL, 5);
}

TALVEX_API TvResult gl_UnitsCreate(TvObjectId pool, TvObjectId* folder, TvTransaction t) {
  Call c(kUnitsCreate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  return declFolderCreate(c, pool, OK_UNITS_FOLDER, srv_UnitsCreate, folder);
}

TALVEX_API TvResult gl_UnitCreate(TvObjectId folder, const char* name, TvObjectId* unit, TvTransaction t) {
  Call c(kUnitCreate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  return declMemberCreate(c, folder, OK_UNITS_FOLDER, name, srv_UnitCreate, unit);
}

TALVEX_API TvResult gl_UnitsIdGet(TvObjectId object, TvObjectId* folder, TvTransaction t) {
  Call c(kUnitsIdGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  return declFolderOfObject(c, object, OK_UNITS_FOLDER, RES_NO_DECL_FOLDER, folder);
}

// Delivers one unit per call. The last one comes with RES_LAST_ITEM, and a further MODE_NEXT gives
// RES_NO_ITEM. The object matters only on MODE_FIRST, which stores the pool and the language
// choice in the cursor.
TALVEX_API TvResult gl_UnitsGet(int32_t mode, TvObjectId object, TvObjectId* unit, char name[GL_UNIT_NAME_SIZE], TvTransaction t) {
  Call c(kUnitsGet, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!unit || !name) return c.fail(RES_INVALID_VALUE, 2);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, 2);
  *unit = 0;
  std::memset(name, 0, kDeclName + 1);
  UnitsCursor& s = unitsCursor;
  if (mode == MODE_FIRST) {
    s.position = 0;
    s.pool = 0;
    if (std::uint64_t r = srv_RepresentativeIdOfGlobalDeclPoolGet(c.t(), object, &s.pool); failed(r))
      return c.callee(r, 3);
    if (std::uint64_t r = srv_CheckForWesternEuropeanLanguage(c.t(), object, &s.western); failed(r)) {
      // Without this reset a following MODE_NEXT would walk the pool with an iterator that
      // MODE_FIRST never started.
      s.pool = 0;
      return c.callee(r, 4);
    }
  }
  if (s.pool) {
    std::uint64_t id = 0;
    std::uint64_t r = tms_KeyNext(c.t(), mode, s.pool, KK_UNIT, "", s.iterator, nullptr, &id);
    std::uint32_t e = errorId(r);
    // TMS_KEY_LAST still delivers a unit, so it is read like a plain success and only changes the
    // final result.
    if (e == 0 || e == TMS_KEY_LAST) {
      if (kindOf(id) != OK_UNIT) return c.fail(RES_DB_INCONSISTENT, 5);
      const void* rec = nullptr;
      if (std::uint64_t rr = tms_ObjectRead(c.t(), id, &rec); failed(rr)) return c.callee(rr, 6);
      if (!recordHolds(id, rec::unit::name.end())) return c.fail(RES_DB_INCONSISTENT, 6);
      *unit = id;
      std::memcpy(name, rec::unit::name.raw(rec), rec::unit::name.width);
      return c.end(e == TMS_KEY_LAST ? RES_LAST_ITEM : RES_OK, 7);
    }
    // On the first call the end means a pool without units; on a later call it means the units are
    // used up, and the built-in list must not follow them.
    if (e == TMS_KEY_END) {
      if (mode != MODE_FIRST) return c.end(RES_NO_ITEM, 8);
      s.pool = 0;  // a pool without units: the built-in list
    } else if (e == TMS_KEY_NOT_FOUND) {
      return c.fail(RES_DB_INCONSISTENT, 9);
    } else {
      return c.callee(r, 10);
    }
  }
  const char* const* list = s.western ? kWesternUnits : kAsciiUnits;
  std::size_t entries = s.western ? sizeof kWesternUnits / sizeof kWesternUnits[0]
                                  : sizeof kAsciiUnits / sizeof kAsciiUnits[0];
  if (s.position >= entries || list[s.position][0] == '\0') return c.end(RES_NO_ITEM, 11);
  std::strncpy(name, list[s.position], kDeclName);
  ++s.position;
  // Looks one entry ahead to flag the last text: after "1/min" at index 20 of the first list,
  // position is 21, the empty entry, so the result is RES_LAST_ITEM.
  bool last = s.position >= entries || list[s.position][0] == '\0';
  return c.end(last ? RES_LAST_ITEM : RES_OK, 12);
}

// A nonzero *unit is used as it is, and owner and name are ignored. With 0 the unit is looked up
// by name under owner, and its id is handed back in *unit.
TALVEX_API TvResult gl_UnitCommentGet(TvObjectId owner, const char* name, TvObjectId* unit, char comment[GL_UNIT_COMMENT_SIZE],
                                      TvTransaction t) {
  Call c(kUnitCommentGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!unit || !comment) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(comment, 0, kDeclComment + 1);
  if (*unit == 0) {
    char buffer[kDeclName + 1] = {};
    if (!name) return c.fail(RES_INVALID_VALUE, 2);
    if (!copyDeclName(buffer, name)) return nameTooLong(c, name, 3);
    if (std::uint64_t r = srv_UnitIdGet(c.t(), owner, buffer, unit); failed(r)) return c.callee(r, 4);
  }
  // Read into a local first, so the caller's comment stays empty if the server call fails. The
  // copy takes 256 bytes and leaves the zeroed byte 257 as terminator.
  char text[kDeclComment + 1] = {};
  if (std::uint64_t r = srv_ObjectCommentGet(c.t(), *unit, text); failed(r)) return c.callee(r, 5);
  std::memcpy(comment, text, kDeclComment);
  return c.ok();
}

// Chooses the unit as gl_UnitCommentGet does, but unit is passed by value, so an id found by name
// does not reach the caller.
TALVEX_API TvResult gl_UnitCommentSet(TvObjectId owner, const char* name, TvObjectId unit, const char* comment,
                                      TvTransaction t) {
  Call c(kUnitCommentSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!comment) return c.fail(RES_INVALID_VALUE, 2);
  char text[kDeclComment + 1] = {};
  // A comment of 256 characters fits; a longer one is refused, not cut. The check also bounds the
  // strlen copy below.
  if (strnlen(comment, kDeclComment + 1) > kDeclComment) return c.fail(RES_INVALID_VALUE, 2);
  std::memcpy(text, comment, std::strlen(comment));
  if (unit == 0) {
    char buffer[kDeclName + 1] = {};
    if (!name) return c.fail(RES_INVALID_VALUE, 2);
    if (!copyDeclName(buffer, name)) return nameTooLong(c, name, 3);
    if (std::uint64_t r = srv_UnitIdGet(c.t(), owner, buffer, &unit); failed(r)) return c.callee(r, 4);
  }
  if (std::uint64_t r = srv_ObjectCommentSet(c.t(), unit, text); failed(r)) return c.callee(r, 5);
  return c.ok();
}

}  // extern "C"

}  // namespace talvex::gl::declarations_pool_units
