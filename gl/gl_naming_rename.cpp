// Object naming: renames by object kind, and free names for new objects.
#include <talvex/gl_naming.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>
#include <initializer_list>

#include <morrin.h>
#include <morrin/charts/charts.h>
#include <morrin/charts/eleset.h>
#include <morrin/core/names.h>
#include <morrin/charts/projects.h>
#include <morrin/core/versions.h>
#include <quassel.h>
#include <records/block.h>
#include <records/block_type.h>

#include "gl_error.h"

namespace talvex::gl::naming_rename {

// Clears bytes n - 1 and n of destination and copies at most n bytes of
// source into it: the text ends at byte n at the latest.
void dl_StringCopyTerminated(char* destination, const char* source, std::size_t n) {
  // Needs n of at least 1 and n + 1 writable bytes. Bytes between the end of a shorter source and
  // n - 1 keep their old content, so the destination must already be zeroed, as cut is in
  // checkAndGenerate.
  destination[n - 1] = '\0';
  destination[n] = '\0';
  std::memcpy(destination, source, strnlen(source, n));
}

namespace {

constexpr std::int32_t kRename = 0x30FD6;
constexpr std::int32_t kRenameV60 = 0x30FD7;
constexpr std::int32_t kRenameV80 = 0x30FD8;
constexpr std::int32_t kGenerate = 0x30FD4;
constexpr std::int32_t kCheckAndGenerate = 0x30FD5;
constexpr std::int32_t kCheckAndGenerateV804 = 0x30FDC;

constexpr std::size_t kNameIn = 51;          // bytes read of a caller's name
constexpr std::uint32_t kNameGenFailed = 190;  // the generator found no name

// The three versions of the rename differ in the kinds they take, the
// mapping of 0x10211 and a few locations.
enum class Version { First, V60, V80 };

// Carries one rename through the method chosen by kind. It only refers to the Call and the two
// name buffers owned by rename(), so it must not outlive that function. Its methods return the
// final result word, except unique, where 0 means go on.
struct Rename {
  Call& c;
  Version v;
  std::uint64_t id;
  const char* name;    // the prepared copy, 52 bytes
  const char* second;  // the second copy for charts and CPUs

  bool first() const { return v == Version::First; }
  std::uint16_t successAt() const { return first() ? 100 : 110; }
  std::uint64_t success() {
    return c.end(RES_OK, successAt());
  }
  // Answers of a name-checking server call: the refusals pass, 0x10211 of the
  // first version becomes 0x1000A (refusedAt 0: no mapping), others fail.
  std::uint64_t refused(std::uint64_t r, std::initializer_list<std::uint32_t> pass, std::uint16_t passAt,
                        std::uint16_t refusedAt, std::uint16_t otherAt) {
    // The pass list is tested first and keeps the server's own error id. Only then does the
    // mapping apply, and whatever remains becomes a callee failure.
    std::uint32_t e = errorId(r);
    if (isAnyOf(e, pass)) return c.fail(e, passAt);
    if (refusedAt && e == SRV_NAME_REFUSED_OTHER) return c.fail(SRV_NAME_REFUSED, refusedAt);
    return c.callee(r, otherAt);
  }
  // The uniqueness of the name under a container: free, or held by the object
  // itself; 121 (a malformed name) is an invalid value.
  std::uint64_t unique(std::uint16_t kind, std::uint64_t container, std::uint16_t takenAt) {
    // The server reports the holder's id in found, which lets an object keep a name it already
    // has. Failures use takenAt and the two numbers after it: 52 covers 52 to 54, so the caller
    // continues at 55.
    std::uint64_t found = 0;
    std::uint64_t r = srv_ObjectNameExist(c.t(), name, kind, container, &found);
    std::uint32_t e = errorId(r);
    if (e == SRV_NAME_FREE || (e == SRV_NAME_EXISTS && found == id)) return 0;
    if (e == SRV_NAME_EXISTS) return c.fail(SRV_NAME_IN_USE, takenAt);
    if (e == SRV_NAME_THIRD) return c.fail(RES_INVALID_VALUE, takenAt + 1);
    return c.callee(r, takenAt + 2);
  }

  // One server call does the whole rename, so there is no separate identity check, time stamp or
  // name check as in blockOrType or sequence.
  std::uint64_t chartOrCpu(bool chart) {
    std::uint64_t r = chart ? srv_ChartWithReplicationCompleteRename(c.t(), id, second)
                            : srv_CpuWithReplicationCompleteRename(c.t(), id, second);
    if (!failed(r)) return success();
    std::uint16_t passAt = chart ? 13 : first() ? 18 : 15;
    std::uint16_t otherAt = chart ? 14 : first() ? 19 : 16;
    // Zero switches the mapping off, so in the later versions 0x10211 ends as a callee failure at
    // otherAt.
    std::uint16_t refusedAt = first() ? (chart ? 12 : 17) : 0;
    return refused(r, {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_IN_USE, SRV_NAME_TOO_LONG}, passAt, refusedAt,
                   otherAt);
  }

  std::uint64_t blockOrType(std::uint16_t kind) {
    std::uint64_t r = srv_ObjectNameIdentityCheck(c.t(), id, name);
    // An unchanged name is a success and returns before the time stamp is touched.
    if (errorId(r) == SRV_NAME_IDENTICAL) return success();
    // Has to stand before the general failure test, which would turn this refusal into a callee
    // failure.
    if (first() && errorId(r) == SRV_NAME_REFUSED_OTHER) return c.fail(SRV_NAME_REFUSED, 20);
    if (failed(r)) return c.callee(r, 21);
    if (std::uint64_t s = srv_TimestampUpdate(c.t(), id, 0, 0); failed(s)) return c.callee(s, 22);
    r = srv_NameCheck(c.t(), name, kind, id, 0, 0, 0);
    if (failed(r))
      return refused(r, {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG}, 26, first() ? 23 : 0, 27);
    return kind == OK_BLOCK ? block() : blockType();
  }

  std::uint64_t block() {
    // The body reached over the content link is the scope for both the existence query and the
    // rename.
    std::uint64_t body = 0;
    if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, id, &body); failed(r)) return c.callee(r, 30);
    const void* record = nullptr;
    std::uint32_t size = 0;
    if (std::uint64_t r = tms_ObjectRead(c.t(), id, &record); failed(r)) return c.callee(r, 32);
    if (failed(tms_ObjectSizeGet(id, &size)) || size < rec::block::kSize) return c.fail(RES_DB_INCONSISTENT, 32);
    // The name takes bytes 0 to 15 and byte 16 stays zero; the type id fills the last eight bytes,
    // 112 to 119.
    unsigned char request[120] = {};
    std::memcpy(request, name, strnlen(name, 16));
    std::uint64_t type = rec::block::blockTypeId.get(record);
    std::memcpy(request + 112, &type, sizeof type);
    std::uint64_t found = 0;
    std::uint64_t r = srv_BlockJixExist(c.t(), request, body, &found);
    if (failed(r)) {
      // These answers are not failures in themselves: they are tolerated when found is this very
      // block. With another id, or with found still 0, the name counts as in use.
      if (!isAnyOf(errorId(r), {10, 120, 121, SRV_NAME_IN_USE})) return c.callee(r, 39);
      if (found != id) return c.fail(SRV_NAME_IN_USE, 38);
    }
    unsigned char renameRequest[SRV_BLOCK_RENAME_SIZE] = {};
    std::memcpy(renameRequest, name, strnlen(name, 16));
    // The new name lies at the start of the request and the current one, taken from the record, at
    // byte 17. The record must therefore be read before srv_BlockRename.
    rec::block::name.get(record, reinterpret_cast<char*>(renameRequest) + 17, 17);
    if (std::uint64_t rr = srv_BlockRename(c.t(), renameRequest, body, id); failed(rr)) return c.callee(rr, 40);
    return success();
  }

  std::uint64_t blockType() {
    const void* record = nullptr;
    std::uint32_t size = 0;
    if (std::uint64_t r = tms_ObjectRead(c.t(), id, &record); failed(r)) return c.callee(r, 50);
    // The size must cover renameAllowed before the field is read, as a shorter record would be
    // read past its end.
    if (failed(tms_ObjectSizeGet(id, &size)) || size < rec::block_type::renameAllowed.end())
      return c.fail(RES_DB_INCONSISTENT, 50);
    if (rec::block_type::renameAllowed.get(record) != 1) return c.fail(RES_NOT_SUPPORTED, 51);
    // The type's own id serves as the container here, unlike sequence and watchList, which look
    // under the parent.
    if (std::uint64_t r = unique(OK_BLOCK_TYPE, id, 52); failed(r)) return r;
    if (std::uint64_t r = srv_ObjectRename(c.t(), name, id, 0, 0, 0); failed(r)) return c.callee(r, 55);
    return success();
  }

  // Works in a fixed order: identity, time stamp, name check, uniqueness under the parent, rename.
  // A name already taken is thus noticed only after the time stamp call.
  std::uint64_t sequence() {
    std::uint64_t r = srv_ObjectNameIdentityCheck(c.t(), id, name);
    if (errorId(r) == SRV_NAME_IDENTICAL) return success();
    if (failed(r)) return c.callee(r, 60);
    if (std::uint64_t s = srv_TimestampUpdate(c.t(), id, 0, 0); failed(s)) return c.callee(s, 62);
    r = srv_NameCheck(c.t(), name, OK_SEQ, id, 0, 0, 0);
    if (failed(r))
      return refused(r, {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG}, 66, first() ? 65 : 0, 67);
    std::uint64_t parent = 0;
    if (std::uint64_t p = tms_PcLinkParentGet(c.t(), LK_ELEMENT, id, &parent); failed(p)) return c.callee(p, 71);
    if (std::uint64_t u = unique(OK_SEQ, parent, 72); failed(u)) return u;
    if (std::uint64_t s = srv_ObjectRename(c.t(), name, id, 0, 0, 0); failed(s)) return c.callee(s, 75);
    return success();
  }

  std::uint64_t watchList() {
    std::uint64_t r = srv_ObjectNameIdentityCheck(c.t(), id, name);
    // The identity answer is only remembered here, because an unchanged watch list name must still
    // pass the uniqueness test under its parent before it counts as success.
    bool unchanged = errorId(r) == SRV_NAME_IDENTICAL;
    if (!unchanged && failed(r)) return c.callee(r, 80);
    std::uint64_t parent = 0;
    if (std::uint64_t p = tms_PcLinkParentGet(c.t(), LK_WATCH_ELEMENT, id, &parent); failed(p))
      return c.callee(p, 81);
    if (std::uint64_t u = unique(OK_WATCH_LIST, parent, 82); failed(u)) return u;
    if (unchanged) return success();
    if (std::uint64_t s = srv_TimestampUpdate(c.t(), id, 0, 0); failed(s)) return c.callee(s, 92);
    r = srv_NameCheck(c.t(), name, OK_WATCH_LIST, id, 0, 0, 0);
    // The mapping of 0x10211 is always on here, although rename() admits watch lists only for the
    // V60 and V80 versions.
    if (failed(r)) return refused(r, {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG}, 96, 95, 97);
    if (std::uint64_t s = srv_ObjectRename(c.t(), name, id, 0, 0, 0); failed(s)) return c.callee(s, 105);
    return success();
  }

  // Serves the admitted kinds without a case of their own in rename(), such as folders and
  // messages. It makes no uniqueness query itself.
  std::uint64_t plain(std::uint16_t kind) {
    std::uint64_t r = srv_ObjectNameIdentityCheck(c.t(), id, name);
    if (errorId(r) == SRV_NAME_IDENTICAL) return success();
    if (failed(r)) return c.callee(r, 80);
    if (std::uint64_t s = srv_TimestampUpdate(c.t(), id, 0, 0); failed(s)) return c.callee(s, 82);
    r = srv_NameCheck(c.t(), name, kind, id, 0, 0, 0);
    if (failed(r)) return refused(r, {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG}, 86, 85, 87);
    if (std::uint64_t s = srv_ObjectRename(c.t(), name, id, 0, 0, 0); failed(s)) return c.callee(s, 95);
    return success();
  }

  // Leaves checking and renaming to one server call. With refusedAt 0, the answer 0x10211 is not
  // mapped and ends as a callee failure at 19.
  std::uint64_t complete() {
    std::uint64_t r = srv_ObjectCompleteRename(c.t(), name, id, 0, 0);
    if (!failed(r)) return success();
    return refused(r, {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_IN_USE, SRV_NAME_TOO_LONG}, 18, 0, 19);
  }
};

TvResult rename(std::int32_t fid, Version v, TvObjectId object, const char* newName, TvTransaction t) {
  // The caller's text in a cleared copy brought to the server's width, and a
  // second copy for the chart and CPU renames.
  char name[68] = {};
  // A null name is skipped here and refused only once the Call has begun, so that the refusal can
  // go through c.fail.
  if (newName) std::memcpy(name, newName, strnlen(newName, kNameIn));
  srv_Expand(name, 0, 52);
  char second[54] = {};
  // Taken after srv_Expand, so both copies hold the expanded text. 51 of 54 bytes are filled,
  // which leaves the terminator in place.
  std::memcpy(second, name, kNameIn);
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!newName) return c.fail(RES_INVALID_VALUE, 3);
  std::uint16_t kind = kindOf(object);
  bool admitted = isAnyOf(kind, {OK_CHART, OK_BLOCK_TYPE, OK_BLOCK, OK_CPU, OK_SEQ});
  if (v != Version::First)
    admitted = admitted || isAnyOf(kind, {OK_WATCH_LIST, OK_GLOBAL_DECL_POOL, OK_ENUM_TYPES_FOLDER, OK_ENUM_TYPE,
                                          OK_ENUM_VALUE, OK_UNITS_FOLDER, OK_UNIT, OK_EQUIP_PROP_TYPES_FOLDER,
                                          OK_EQUIP_PROP_TYPE, OK_EQUIP_PROPS_FOLDER});
  // The V80 set is not a superset of V60: OK_EQUIP_PROP is accepted by V60 alone.
  if (v == Version::V60) admitted = admitted || kind == OK_EQUIP_PROP;
  if (v == Version::V80) admitted = admitted || isAnyOf(kind, {OK_MESSAGE, OK_CTRL_MODULE, OK_CTRL_VARIABLE});
  if (!admitted) return c.fail(RES_NOT_SUPPORTED, 2);
  Rename r{c, v, object, name, second};
  switch (kind) {
    case OK_CHART: return r.chartOrCpu(true);
    case OK_CPU: return r.chartOrCpu(false);
    case OK_BLOCK_TYPE: case OK_BLOCK: return r.blockOrType(kind);
    case OK_SEQ: return r.sequence();
    case OK_WATCH_LIST: return r.watchList();
    case OK_ENUM_TYPE: case OK_ENUM_VALUE: case OK_UNIT: case OK_EQUIP_PROP_TYPE: case OK_EQUIP_PROP:
      return r.complete();
    // The admission test above has already refused unknown kinds, so a kind newly added there
    // lands in plain unless it gets its own case.
    default: return r.plain(kind);
  }
}

// What a new object of an IecObjectType is, where its name must be unique and
// how long it may be.
struct Target {
  std::uint16_t kind = 0;
  // Usually the container the caller gave; for block instances it is the Jix body behind the
  // chart.
  std::uint64_t owner = 0;
  // Used only by checkAndGenerate, to cut a name the server finds too long.
  std::size_t maxLength = 0;
};

// The Jix body of a chart container: 0 with the body, or the failure word.
std::uint64_t jixBodyOf(Call& c, std::uint64_t chart, std::uint64_t* body, std::uint16_t failAt,
                        std::uint16_t sfcAt, std::uint16_t otherAt) {
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, body); failed(r)) return c.callee(r, failAt);
  // The kind of the replicated object decides: an SFC body means the wrong container, anything
  // else but a Jix body an invalid value.
  std::uint16_t k = kindOf(*body);
  if (k == OK_SFC_BODY) return c.fail(RES_WRONG_CONTAINER, sfcAt);
  if (k != OK_JIX_BODY) return c.fail(RES_INVALID_VALUE, otherAt);
  return 0;
}

// Fills out before the container has been checked in most cases, so its content counts only when 0
// is returned.
std::uint64_t target(Call& c, std::int32_t iecType, std::uint64_t object, std::uint64_t container, bool v804,
                     Target* out) {
  std::uint16_t ck = kindOf(container);
  out->owner = container;
  std::uint64_t body = 0;
  switch (iecType) {
    case IOT_FB_TYPE:
    case IOT_FUNCTION_TYPE:
      out->kind = OK_BLOCK_TYPE;
      out->maxLength = 24;
      // Only the V8_04 entry passes an object. For a block type of class 1 the limit drops from 24
      // to 16.
      if (v804 && object && kindOf(object) == OK_BLOCK_TYPE) {
        // An SFC type being named keeps the shorter names of its instances.
        const void* r = nullptr;
        std::uint32_t size = 0;
        if (failed(tms_ObjectRead(c.t(), object, &r)) || failed(tms_ObjectSizeGet(object, &size)) ||
            size < rec::block_type::typeClass.end())
          return c.fail(RES_CALLEE_FAILED, 1);
        if (rec::block_type::typeClass.get(r) == 1) out->maxLength = 16;
      }
      return 0;
    case IOT_PROC_GROUP:
      *out = {OK_PROC_GROUP, container, 22};
      return ck == OK_CPU ? 0 : c.fail(RES_WRONG_CONTAINER, 14);
    case IOT_JIX_CHART:
      *out = {OK_CHART, container, 22};
      if (ck == OK_CPU) return 0;
      if (ck != OK_CHART) return c.fail(RES_WRONG_CONTAINER, 8);
      // A chart inside a chart needs a parent with a Jix body, but the owner stays the parent
      // chart; the body is only checked.
      return jixBodyOf(c, container, &body, 5, 6, 7);
    case IOT_FB_INSTANCE:
    case IOT_FUNCTION_INSTANCE:
      *out = {OK_BLOCK, 0, 16};
      if (ck != OK_CHART) return c.fail(RES_WRONG_CONTAINER, 13);
      if (std::uint64_t r = jixBodyOf(c, container, &body, 10, 11, 12); failed(r)) return r;
      // Replaces the 0 set above: instance names are checked and generated within the body, not
      // within the chart.
      out->owner = body;
      return 0;
    case IOT_SFC:
      *out = {OK_CHART, container, 22};
      return ck == OK_CPU ? 0 : c.fail(RES_WRONG_CONTAINER, 9);
    case 49:
      *out = {OK_ENUM_TYPE, container, 16};
      return ck == OK_ENUM_TYPES_FOLDER ? 0 : c.fail(RES_WRONG_CONTAINER, 15);
    case 50:
      *out = {OK_ENUM_VALUE, container, 16};
      return ck == OK_ENUM_TYPE ? 0 : c.fail(RES_WRONG_CONTAINER, 16);
    case 54:
      *out = {OK_EQUIP_PROP_TYPE, container, 24};
      return ck == OK_EQUIP_PROP_TYPES_FOLDER ? 0 : c.fail(RES_WRONG_CONTAINER, 17);
    default:
      return c.fail(RES_NOT_SUPPORTED, 19);
  }
}

// The generator's step: a free name into the caller's buffer and the commit.
TvResult generate(Call& c, const Target& to, char* buffer, char* name) {
  // The buffer goes in with the proposed name and, on success, holds the generated one.
  std::uint64_t r = srv_ObjectNameGenerate(c.t(), to.owner, to.kind, buffer);
  std::uint32_t e = errorId(r);
  if (e == 0) {
    std::memcpy(name, buffer, kNameIn);
    return c.end(RES_OK, 25);
  }
  // Ends without writing name. After checkAndGenerate the caller already has the checked text;
  // after gl_ObjectNameGenerate its own input stays in place.
  if (e == SRV_NAME_FREE) return c.end(SRV_NAME_FREE, 26);
  if (e == kNameGenFailed || e == SRV_NAME_IN_USE) return c.fail(RES_INVALID_VALUE, 27);
  return c.callee(r, 28);
}

TvResult checkAndGenerate(std::int32_t fid, std::int32_t iecType, std::uint64_t object, std::uint64_t container,
                          char* name, bool v804, TvTransaction t) {
  char buffer[120] = {};
  if (name) std::memcpy(buffer, name, strnlen(name, kNameIn));
  unsigned char info[SRV_NAME_CHECK_INFO] = {};
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!name) return c.fail(RES_INVALID_VALUE, 3);
  Target to;
  if (std::uint64_t r = target(c, iecType, object, container, v804, &to); failed(r)) return r;
  // The V8_04 entry hands over the object being named; the older one passes 0.
  std::uint64_t r = srv_NameCheck(c.t(), buffer, to.kind, v804 ? object : 0, 0, 1, 1);
  std::uint32_t e = errorId(r);
  // Too long is repaired, not refused: a 20-character name for a block instance is cut to 16 and
  // processing goes on.
  if (e == SRV_NAME_TOO_LONG) {
    char cut[120] = {};
    dl_StringCopyTerminated(cut, buffer, to.maxLength);
    std::memcpy(buffer, cut, sizeof buffer);
  } else if (e == SRV_NAME_REFUSED || e == SRV_NAME_REFUSED_OTHER) {
    return c.fail(RES_INVALID_VALUE, 20);
  } else if (e != 0 && e != SRV_NAME_REFUSED_B) {
    return c.callee(r, 21);
  }
  std::int32_t flag = 0;
  r = srv_ObjectNameCheck(c.t(), to.owner, to.kind, buffer, info, &flag);
  // A name in use is the case the generator exists for, so it is let through and flag decides what
  // follows.
  if (failed(r) && errorId(r) != SRV_NAME_IN_USE) return c.callee(r, 23);
  // Written before the generator runs, so the caller keeps the checked, possibly cut text even if
  // no new name comes back.
  std::memcpy(name, buffer, kNameIn);
  if (flag == 1) return generate(c, to, buffer, name);
  return c.end(RES_OK, 22);
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_ObjectRename(TvObjectId object, const char* name, TvTransaction t) {
  const talvex::Serial serial;
  return rename(kRename, Version::First, object, name, t);
}

TALVEX_API TvResult gl_ObjectRenameV6_0(TvObjectId object, const char* name, TvTransaction t) {
  const talvex::Serial serial;
  return rename(kRenameV60, Version::V60, object, name, t);
}

TALVEX_API TvResult gl_ObjectRenameV8_0(TvObjectId object, const char* name, TvTransaction t) {
  const talvex::Serial serial;
  return rename(kRenameV80, Version::V80, object, name, t);
}

// Goes to the generator without asking srv_ObjectNameCheck whether the proposed name is taken, as
// checkAndGenerate does.
TALVEX_API TvResult gl_ObjectNameGenerate(int32_t iecType, TvObjectId container, char name[GL_GENERATED_NAME_SIZE], TvTransaction t) {
  char buffer[120] = {};
  if (name) std::memcpy(buffer, name, strnlen(name, kNameIn));
  Call c(kGenerate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!name) return c.fail(RES_INVALID_VALUE, 3);
  Target to;
  if (std::uint64_t r = target(c, iecType, 0, container, false, &to); failed(r)) return r;
  std::uint64_t r = srv_NameCheck(c.t(), buffer, to.kind, 0, 0, 1, 1);
  std::uint32_t e = errorId(r);
  if (e == SRV_NAME_REFUSED || e == SRV_NAME_REFUSED_OTHER) return c.fail(RES_INVALID_VALUE, 20);
  // A name that is too long is passed on uncut; maxLength plays no part on this path.
  if (!isAnyOf(e, {0, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG})) return c.callee(r, 21);
  return generate(c, to, buffer, name);
}

TALVEX_API TvResult gl_ObjectNameCheckAndGenerate(int32_t iecType, TvObjectId container, char name[GL_GENERATED_NAME_SIZE],
                                                  TvTransaction t) {
  const talvex::Serial serial;
  return checkAndGenerate(kCheckAndGenerate, iecType, 0, container, name, false, t);
}

// The object refines the length limit for block types and goes into the name check;
// gl_ObjectNameCheckAndGenerate does without both.
TALVEX_API TvResult gl_ObjectNameCheckAndGenerateV8_04(int32_t iecType, TvObjectId object, TvObjectId container,
                                                       char name[GL_GENERATED_NAME_SIZE], TvTransaction t) {
  const talvex::Serial serial;
  return checkAndGenerate(kCheckAndGenerateV804, iecType, object, container, name, true, t);
}

}  // extern "C"

}  // namespace talvex::gl::naming_rename
