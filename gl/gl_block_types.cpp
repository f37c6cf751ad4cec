// Families and the block-type catalogue: the families of a program, the block
// types of a container through the selection filters, process-object counts,
// the family of a type, identity checks and comparisons.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstdio>
#include <cstring>
#include <utility>
#include <type_traits>

#include <morrin.h>
#include <quassel.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/family.h>

#include "gl_error.h"

namespace talvex::gl::block_types {
namespace {

// Ids handed to Call. The gl_ and gld_ variants of one reader share an id and differ in the mode
// they pass, TM_READ or TM_READ_LIGHT.
constexpr std::int32_t kFamiliesGet = 0x302C6;
constexpr std::int32_t kTypesGet = 0x3035C;
constexpr std::int32_t kTypesGetV60 = 0x3035D;
constexpr std::int32_t kTypesGetV61 = 0x3035E;
constexpr std::int32_t kTypesGetV804 = 0x3035F;
constexpr std::int32_t kPoCount = 0x304B2;
constexpr std::int32_t kUxaPoCount = 0x304B3;
constexpr std::int32_t kTypeGet = 0x30320;
constexpr std::int32_t kFamilyGet = 0x302BC;
constexpr std::int32_t kIdentity = 0x30348;
constexpr std::int32_t kCompare = 0x30349;

// The answer of poCount when the object is still no block type after a resource object has been
// replaced by its configuration object.
constexpr std::uint32_t kNotTypeObject = 0x201A6;
constexpr std::uint32_t kNoAssigned = SRV_UDA_NOT_FOUND;
// An answer of tms_ObjectAvail that typesGet, as with RES_NOT_FOUND, takes for a family that is
// gone and not for a failed read.
constexpr std::uint32_t kObjectGone = 0x1005D;

namespace bt = rec::block_type;

// Families and keyed block types are walked under the program, not under the CPU, so callers
// resolve the CPU here and keep the answer in their cursor. The kind of the CPU is not tested
// here: callers check for OK_CPU first.
std::uint64_t program(std::uint16_t t, std::uint64_t cpu, std::uint64_t* prog) {
  return srv_ReplicationIdGet(t, cpu, prog);
}

// ---- Families ----------------------------------------------------------------

struct FamilyCursor {
  // 0 means that no MODE_FIRST has succeeded on this thread, and familiesGet then refuses
  // MODE_NEXT. The end of a walk does not set it back to 0.
  std::uint64_t program = 0;
  std::uint8_t links[16] = {};
};
// One walk per thread, shared by gl_FamiliesGet and gld_FamiliesGet: a second MODE_FIRST on the
// same thread replaces the walk in progress. The alignment also puts links, at offset 8, on an
// 8-byte boundary.
alignas(8) thread_local FamilyCursor g_families;

// Delivers one family per call by stepping through the LK_TYPE_MEMBER links of the program,
// passing over members that are no family and families without a type that passes
// srv_FilterEsSystemBlockTypes. With MODE_NEXT the cpu argument is ignored, because the program
// comes from the cursor.
std::uint64_t familiesGet(std::int32_t mode, std::uint64_t cpu, OutFamily* out, std::uint64_t* family, std::uint16_t t,
                          std::int32_t tm) {
  Call c(kFamiliesGet, t, tm, Via::Store);
  if (!c.begun()) return c.result();
  if (!out || !family) return c.fail(RES_INVALID_VALUE, 2);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, 2);
  // An exhausted walk therefore leaves a zeroed record, whereas *family is written only when a
  // family is delivered and otherwise keeps the caller's value.
  std::memset(out, 0, sizeof *out);
  if (mode == MODE_FIRST) {
    if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 3);
    std::uint64_t prog = 0;
    if (std::uint64_t r = program(c.t(), cpu, &prog); failed(r)) return c.callee(r, 4);
    // The reset waits until the program is known, so a MODE_FIRST refused before this point leaves
    // the earlier walk of the thread as it was.
    g_families = FamilyCursor{};
    g_families.program = prog;
  } else if (!g_families.program) {
    return c.fail(RES_INVALID_VALUE, 2);
  }
  // The first step uses the caller's mode and later rounds use MODE_NEXT, so skipped members cost
  // the caller no extra call.
  for (std::int32_t step = mode;; step = MODE_NEXT) {
    std::uint64_t id = 0;
    std::uint64_t r = tms_PcLinkNext(c.t(), step, LK_TYPE_MEMBER, g_families.program, g_families.links, &id);
    std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE) return c.end(RES_NO_ITEM, 5);
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 6);
    // The last-link answer has to be tested before a member is skipped: a plain continue would
    // step on past the end of the links.
    if (kindOf(id) != OK_FAMILY) {
      if (e == TMS_LINK_LAST) return c.end(RES_NO_ITEM, 5);
      continue;
    }
    const void* f = nullptr;
    if (std::uint64_t rr = tms_ObjectRead(c.t(), id, &f); failed(rr)) return c.callee(rr, 7);
    // A record too short to hold the comment field is reported as inconsistent before any field is
    // read from it.
    if (!recordHolds(id, rec::family::comment.end())) return c.fail(RES_DB_INCONSISTENT, 7);
    rec::family::name.get(f, out->name, sizeof out->name);
    std::memcpy(out->comment, rec::family::comment.raw(f), sizeof out->comment);
    // The probe for a first type needs a cursor of its own. Using g_families.links would lose the
    // position of the walk over the families.
    std::uint8_t local[16] = {};
    std::uint64_t type = 0;
    std::uint64_t fr =
        tms_PcLinkNextWithFilterMod(c.t(), MODE_FIRST, LK_TYPE_MEMBER, id, srv_FilterEsSystemBlockTypes, local, &type);
    // Either link answer proves that a type exists. No link at all, or none that passes the
    // filter, makes the family empty, which is a normal result here and not a failure.
    if (isAnyOf(errorId(fr), {TMS_LINK_CHILD, TMS_LINK_LAST})) out->hasTypes = 1;
    else if (isAnyOf(errorId(fr), {TMS_LINK_NONE, TMS_LINK_END_FILTERED})) out->hasTypes = 0;
    else return c.callee(fr, 8);
    if (out->hasTypes) {
      *family = id;
      // RES_LAST_ITEM appears only if the delivered family is itself the last member. With members
      // type A, family F1 holding types and an empty family F2, the first call answers F1 with
      // RES_OK and the second call ends with RES_NO_ITEM.
      return e == TMS_LINK_LAST ? c.end(RES_LAST_ITEM, 9) : c.end(RES_OK, 9);
    }
    // The name and comment of the empty family are already in the record and must not be left
    // there when the walk ends or moves on.
    std::memset(out, 0, sizeof *out);
    if (e == TMS_LINK_LAST) return c.end(RES_NO_ITEM, 5);
  }
}

// ---- Block types ---------------------------------------------------------------

enum class Reader { Plain, V60, V61, V804 };

// The state of one walk over block types. A walk uses either keys or links, depending on
// containerKind: links for the members of a family, keys for the catalogue of the program. A
// program of 0 means that there is no walk to continue.
struct TypeCursor {
  std::uint64_t program = 0;
  std::uint64_t container = 0;
  std::uint16_t containerKind = 0;  // 0 no family, OK_FAMILY, OK_CPU / OK_CTRL_MODULE every type
  std::uint8_t keys[TMS_KEY_CURSOR] = {};
  std::uint8_t links[16] = {};
};
// Each reader has its own walk per thread, so walks of different readers can be interleaved. The
// gl_ and gld_ entry points of V6_0 share g_v60.
alignas(8) thread_local TypeCursor g_plain, g_v60, g_v61, g_v804;

TypeCursor& cursorOf(Reader reader) {
  switch (reader) {
    case Reader::Plain: return g_plain;
    case Reader::V60: return g_v60;
    case Reader::V61: return g_v61;
    default: return g_v804;
  }
}

using Filter = std::int32_t (*)(std::uint16_t, std::uint64_t);

// Whether the mask selects a type: the filters of its bits in their order.
bool selected(std::uint16_t t, std::uint64_t type, std::uint16_t mask, Reader reader) {
  // The full mask skips the filters altogether, so it also takes types that none of the entries
  // below would select.
  if (mask == 0xFFFF) return true;
  struct Entry {
    std::uint16_t bit;
    Filter filter;
  };
  // The bits are alternatives: a type is taken as soon as one requested filter accepts it. Two
  // entries depend on the reader: V60 tests BTS_JIX_BODY with another filter and has no filter for
  // BTS_FAMILY_BATCH.
  const Entry entries[] = {
      {BTS_OTHER_BODY, srv_SelectBlockTypesWithOtherBody},
      {BTS_SFC_BODY, srv_SelectBlockTypesWithSfcBody},
      {BTS_JIX_BODY, reader == Reader::V60 ? srv_SelectBlockTypesWithJixBody : srv_SelectImportableBlockTypes},
      {BTS_EM_FUNCTION, srv_SelectEMFunctionBlockTypes},
      {BTS_Y5_MACRO, srv_SelectY5Macros},
      {BTS_Y5_TAGCOLLECT, srv_SelectBlockTypesWithY5_tagcollect},
      {BTS_Y5_CONTACT, srv_SelectBlockTypesWithY5_contact},
      {BTS_BATCH_CATEGORY, srv_SelectBlockTypesWithBatchCategory},
      {BTS_FAMILY_BATCH, reader == Reader::V60 ? nullptr : srv_SelectBlockTypesWithFamilyBATCH},
  };
  // The test of e.filter passes over the entry V60 has no filter for; without it a null pointer
  // would be called.
  for (const Entry& e : entries)
    if ((mask & e.bit) && e.filter && e.filter(t, type)) return true;
  return false;
}

// Fills the record fields the plain and the versioned records share.
template <typename Out>
std::uint64_t fill(std::uint16_t t, std::uint64_t type, Out* out, bool always, std::uint16_t* loc) {
  const void* r = nullptr;
  // The comma expression stores the location before it returns the error, so that typesGet can
  // hand both to c.callee. Locations 20 to 23 tell which step of fill failed.
  if (std::uint64_t e = tms_ObjectRead(t, type, &r); failed(e)) return *loc = 20, e;
  // There is no Call at hand here, so the result word is built with rms_ResultSet and returned in
  // the same way as the error of a callee.
  if (!recordHolds(type, bt::kSize)) {
    std::uint64_t w = 0;
    rms_ResultSet(RES_DB_INCONSISTENT, 20, 0, &w);
    return *loc = 20, w;
  }
  out->typeKind = bt::typeKind.get(r);
  // The plain record is filled by the same template; if constexpr drops this line for it, so
  // OutBlockType needs no typeBody member.
  if constexpr (std::is_same_v<Out, OutBlockTypeV6_0>) out->typeBody = bt::typeClass.get(r);
  bt::name.get(r, out->name, sizeof out->name);
  std::memcpy(out->comment, bt::comment.raw(r), sizeof out->comment);
  out->typeByte446 = bt::flagC.get(r);
  out->operatorFlag = bt::operatorFlag.get(r);
  // The sense is reversed: a stored 0 in renameAllowed gives 1 in noAuthorObject.
  out->noAuthorObject = bt::renameAllowed.get(r) == 0 ? 1 : 0;
  // The stored length counts only if both lengths are non-zero. With 12 and 0 the server is asked,
  // although the first one, which is the one delivered, is set.
  std::uint8_t len1 = bt::paraTypeLen1.get(r), len2 = bt::paraTypeLen2.get(r);
  if (len1 && len2) {
    out->paraTypeLen = len1;
  } else {
    std::uint8_t first = 0, second = 0;
    if (std::uint64_t e = srv_ParaTypeLenGet(t, type, &first, &second); failed(e)) return *loc = 21, e;
    out->paraTypeLen = first;
  }
  SrvMappingResults m;
  if (std::uint64_t e = srv_MappingResultsGet(t, type, &m, 0); failed(e)) return *loc = 22, e;
  // For the versioned readers, mapping kinds other than 0 and 3 end the filling here with success.
  // The type is still delivered, and resource and fBehaviour keep the zeros typesGet put there.
  if (!always && m.mappingKind != 0 && m.mappingKind != 3) return 0;
  // A resource name is built only for a mapped type without the operator flag. A mapped OK_Y5_FB
  // with resource number 12 gives "FB12"; an object of a kind not listed leaves the field empty.
  if (out->operatorFlag == 0 && m.mapped) {
    const char* prefix = nullptr;
    switch (kindOf(m.mappedObjectId)) {
      case OK_Y5_FC: prefix = "FC"; break;
      case OK_Y5_FB: prefix = "FB"; break;
      case OK_Y5_SFC: prefix = "SFC"; break;
      case OK_Y5_SFB: prefix = "SFB"; break;
      default: break;
    }
    if (prefix)
      std::snprintf(out->resource, sizeof out->resource, "%s%u", prefix,
                    static_cast<unsigned>(m.part.blockType.resourceNumber));
  }
  if (std::uint64_t e = srv_FBehaviourCheck(t, type, &out->fBehaviour); failed(e)) return *loc = 23, e;
  return 0;
}

// The common walk behind the five block-type entry points. MODE_FIRST checks first and container
// and fixes the program and the source of the types in the reader's cursor; MODE_NEXT ignores both
// arguments and goes on from there. The mask is not stored, so each call applies the one it is
// given.
template <typename Out>
std::uint64_t typesGet(Reader reader, std::int32_t fid, std::int32_t mode, std::uint64_t first, std::uint64_t container,
                       std::uint16_t mask, Out* out, std::uint64_t* cursor, std::uint16_t t, std::int32_t tm) {
  Call c(fid, t, tm, Via::Store);
  if (!c.begun()) return c.result();
  if (!out || !cursor) return c.fail(RES_INVALID_VALUE, 2);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, 2);
  TypeCursor& s = cursorOf(reader);
  std::memset(out, 0, sizeof *out);
  if (mode == MODE_FIRST) {
    std::uint16_t firstKind = kindOf(first);
    // Only the V804 reader accepts a control module in place of the CPU; the others answer
    // RES_NOT_CPU.
    bool module = reader == Reader::V804 && firstKind == OK_CTRL_MODULE;
    if (firstKind != OK_CPU && !module) return c.fail(RES_NOT_CPU, 3);
    std::uint16_t ck = container ? kindOf(container) : 0;
    if (container == 0) {
    } else if (ck == OK_FAMILY || ck == OK_NONE) {
      // A family that is gone: the store no longer finds the object. The
      // older reader ends on it as on an end.
      std::uint64_t r = tms_ObjectAvail(c.t(), container);
      if (isAnyOf(errorId(r), {kObjectGone, RES_NOT_FOUND}))
        return reader == Reader::V60 ? c.end(RES_NO_FAMILY, 4) : c.fail(RES_NO_FAMILY, 4);
      if (failed(r)) return c.callee(r, 4);
      // Tested after the availability, so that an id without a kind is first reported as a missing
      // family. Only one the store still finds is refused as a wrong container.
      if (ck == OK_NONE) return c.fail(RES_WRONG_CONTAINER, 6);
    } else if (ck == OK_CPU || (reader == Reader::V804 && ck == OK_CTRL_MODULE)) {
      // A CPU or module as container asks for every type, so it has to be the very object given as
      // first.
      if (container != first) return c.fail(RES_WRONG_KIND, 5);
    } else {
      return c.fail(RES_WRONG_CONTAINER, 6);
    }
    // After this reset a failure leaves the program at 0, and a following MODE_NEXT is refused.
    // The refusals above leave the earlier walk in place.
    s = TypeCursor{};
    std::uint64_t prog = 0;
    if (!module) {
      if (std::uint64_t r = program(c.t(), first, &prog); failed(r)) return c.callee(r, 7);
    } else {
      std::uint64_t parent = 0;
      std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CTRL_HIERARCHY, first, &parent);
      // A module without a parent is the top of its hierarchy and stands for itself.
      if (errorId(r) == TMS_NO_PARENT) parent = first;
      else if (failed(r)) return c.callee(r, 8);
      std::uint8_t local[16] = {};
      std::uint64_t assigned = 0;
      // One assigned object is enough: the first chart or module found leads to the resource side
      // and from there to the program.
      r = srv_AssignedObjectsGetWithFilter2(c.t(), MODE_FIRST, parent, srv_SelectAssignedChartsAndCtrlModules, local,
                                            &assigned, 0);
      if (isAnyOf(errorId(r), {0, RES_LAST_ITEM})) {
        if (std::uint64_t rr = srv_ResrcIdFromNeighbourIdGet(c.t(), assigned, &prog); failed(rr)) return c.callee(rr, 10);
        // The answer is the CPU's program; a resource object of the CPU leads
        // to it as well.
        if (kindOf(prog) != OK_PROGRAM)
          if (std::uint64_t rr = dots_RepresentativeIdGet2(c.t(), prog, TMS_REPRESENTATIVE_PROGRAM, &prog); failed(rr))
            return c.callee(rr, 10);
      } else if (!isAnyOf(errorId(r), {SRV_ASSIGNED_NONE, kNoAssigned})) {
        return c.callee(r, 9);
      }
      // Nothing assigned means no program and so no types: a regular end, not a failure. The
      // cursor's program stays 0, so this walk cannot be continued.
      if (!prog) {
        *cursor = 0;
        return c.end(RES_NO_TYPE, 11);
      }
    }
    s.program = prog;
    s.container = container;
    // A module container is stored as OK_CPU, because both read the whole catalogue through the
    // default branch below.
    s.containerKind = container == 0 ? 0 : ck == OK_FAMILY ? OK_FAMILY : OK_CPU;
  } else if (!s.program) {
    return c.fail(RES_INVALID_VALUE, 2);
  }
  for (std::int32_t step = mode;; step = MODE_NEXT) {
    std::uint64_t type = 0;
    std::uint64_t r = 0;
    // Without a container the catalogue is walked with a filter for types without a family, a
    // family is walked over its member links, and otherwise all keyed types are taken.
    switch (s.containerKind) {
      case 0:
        r = reader == Reader::Plain
                ? tms_KeyNextWithFilter(c.t(), step, s.program, KK_BLOCK_TYPE, "", srv_SelectBlockTypesWithoutFamily,
                                        s.keys, nullptr, &type)
                : tms_KeyNextWithFilterMod(c.t(), step, s.program, KK_BLOCK_TYPE, "",
                                           srv_SelectBlockTypesWithoutFamily, s.keys, nullptr, &type);
        break;
      case OK_FAMILY:
        r = tms_PcLinkNext(c.t(), step, LK_TYPE_MEMBER, s.container, s.links, &type);
        break;
      default:
        r = tms_KeyNext(c.t(), step, s.program, KK_BLOCK_TYPE, "", s.keys, nullptr, &type);
        break;
    }
    std::uint32_t e = errorId(r);
    bool last = e == TMS_KEY_LAST || e == TMS_LINK_LAST;
    // For the versioned readers an empty mask can select nothing, so the walk ends at the first
    // type found instead of running through the whole catalogue.
    if (isAnyOf(e, {TMS_KEY_END, TMS_LINK_NONE, TMS_LINK_END_FILTERED, SRV_NOT_FOUND}) ||
        (reader != Reader::Plain && mask == 0 && isAnyOf(e, {0, TMS_KEY_LAST, TMS_LINK_LAST}))) {
      *cursor = 0;
      return c.end(RES_NO_TYPE, 12);
    }
    if (!isAnyOf(e, {0, TMS_KEY_LAST, TMS_LINK_LAST})) return c.callee(r, 13);
    // The versioned readers need both tests: even the mask 0xFFFF does not let a type past
    // srv_FilterEsSystemBlockTypes. The plain reader takes every type it finds.
    if (reader != Reader::Plain &&
        (!selected(c.t(), type, mask, reader) || !srv_FilterEsSystemBlockTypes(c.t(), type))) {
      // When the last type is rejected there is nothing left to step to, so the walk ends here
      // with RES_NO_TYPE.
      if (last) {
        *cursor = 0;
        return c.end(RES_NO_TYPE, 12);
      }
      continue;
    }
    std::uint16_t loc = 0;
    if (std::uint64_t fr = fill(c.t(), type, out, reader == Reader::Plain, &loc); failed(fr)) return c.callee(fr, loc);
    *cursor = type;
    // Only the plain reader announces the last type. A caller of the versioned readers gets RES_OK
    // for it and learns of the end from RES_NO_TYPE on the next call.
    return c.end(reader == Reader::Plain && last ? RES_LAST_TYPE : RES_OK, 14);
  }
}

// ---- Process objects -------------------------------------------------------------

std::uint64_t poCount(Call& c, std::uint64_t cpu, std::uint64_t type, std::uint16_t* count) {
  *count = 0;
  // The CPU is only checked for its kind and does not narrow the count, which covers the blocks
  // keyed under the type.
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  if (isAnyOf(kindOf(type), {OK_Y5_FB, OK_Y5_FC, OK_Y5_SFB, OK_Y5_SFC})) {
    std::uint64_t object = type;
    // object starts out as the type itself, so if the call leaves it alone, the kind test below
    // refuses it.
    srv_ConfigObjectIdGet(c.t(), type, &object);  // its answer is not needed: the kind test follows
    type = object;
  }
  if (kindOf(type) != OK_BLOCK_TYPE) return c.fail(kNotTypeObject, 3);
  const void* r = nullptr;
  if (std::uint64_t e = tms_ObjectRead(c.t(), type, &r); failed(e)) return c.callee(e, 4);
  if (!recordHolds(type, bt::kSize)) return c.fail(RES_DB_INCONSISTENT, 4);
  std::uint8_t perBlock = bt::poPerInstance.get(r);
  // Both values end with a count of 0 and RES_OK, without walking the blocks.
  if (perBlock == 0 || perBlock == 255) return c.end(RES_OK, 5);
  // The blocks of a type are keyed under the type itself.
  char name[bt::name.width + 1];
  bt::name.get(r, name, sizeof name);
  std::uint8_t keys[TMS_KEY_CURSOR] = {};
  std::uint64_t blocks = 0, block = 0;
  for (std::int32_t step = MODE_FIRST;; step = MODE_NEXT) {
    std::uint64_t kr = tms_KeyNext(c.t(), step, type, KK_BLOCK_OF_TYPE, name, keys, nullptr, &block);
    std::uint32_t e = errorId(kr);
    if (isAnyOf(e, {SRV_NOT_FOUND, TMS_KEY_END})) break;
    if (!isAnyOf(e, {TMS_KEY_ITEM, TMS_KEY_LAST})) return c.callee(kr, 6);
    ++blocks;
    // TMS_KEY_LAST still brings a block, so it is counted before the loop is left. The two end
    // answers above bring none.
    if (e == TMS_KEY_LAST) break;
  }
  // Multiplied in 64 bits and checked before it is narrowed: 300 blocks of 200 give 60000, while
  // 400 blocks of 200 give 80000, which is refused with *count still 0.
  std::uint64_t total = blocks * perBlock;
  if (total > 0xFFFF) return c.fail(RES_INVALID_VALUE, 7);
  *count = static_cast<std::uint16_t>(total);
  return c.end(RES_OK, 8);
}

// A block is first replaced by its type, then the parent over LK_TYPE_MEMBER gives the family.
// *family is set last, so after a failure past the argument checks it is 0.
std::uint64_t familyGet(std::uint64_t object, std::uint64_t* family, char* name, std::uint16_t t, std::int32_t tm) {
  Call c(kFamilyGet, t, tm, Via::Store);
  if (!c.begun()) return c.result();
  if (!family || !name) return c.fail(RES_INVALID_VALUE, 2);
  // The caller's buffer must have room for 52 bytes, although the read below is limited to 25.
  std::memset(name, 0, 52);
  *family = 0;
  std::uint64_t type = object;
  if (kindOf(object) == OK_BLOCK) {
    const void* r = nullptr;
    if (std::uint64_t e = tms_ObjectRead(c.t(), object, &r); failed(e)) return c.callee(e, 3);
    if (!recordHolds(object, rec::block::blockTypeId.end())) return c.fail(RES_DB_INCONSISTENT, 3);
    type = rec::block::blockTypeId.get(r);
  } else if (kindOf(object) != OK_BLOCK_TYPE) {
    return c.fail(RES_WRONG_KIND, 4);
  }
  std::uint64_t parent = 0;
  std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_TYPE_MEMBER, type, &parent);
  // A type without a family is a regular ending: *family is 0 and the name is empty.
  if (errorId(r) == TMS_NO_PARENT) return c.end(TMS_NO_PARENT, 5);
  if (failed(r)) return c.callee(r, 6);
  const void* f = nullptr;
  if (std::uint64_t e = tms_ObjectRead(c.t(), parent, &f); failed(e)) return c.callee(e, 7);
  if (kindOf(parent) != OK_FAMILY || !recordHolds(parent, rec::family::name.end()))
    return c.fail(RES_DB_INCONSISTENT, 7);
  rec::family::name.get(f, name, 25);
  *family = parent;
  return c.end(RES_OK, 8);
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_FamiliesGet(int32_t mode, TvObjectId cpu, OutFamily* record, TvObjectId* family,
                                   TvTransaction t) {
  const talvex::Serial serial;
  return familiesGet(mode, cpu, record, family, t, TM_READ);
}
TALVEX_API TvResult gld_FamiliesGet(int32_t mode, TvObjectId cpu, OutFamily* record, TvObjectId* family,
                                    TvTransaction t) {
  const talvex::Serial serial;
  return familiesGet(mode, cpu, record, family, t, TM_READ_LIGHT);
}

// The mask passed here has no effect, since typesGet applies masks only for the other readers.
TALVEX_API TvResult gl_BlockTypesGet(int32_t mode, TvObjectId cpu, TvObjectId container, OutBlockType* record,
                                     TvObjectId* type, TvTransaction t) {
  const talvex::Serial serial;
  return typesGet(Reader::Plain, kTypesGet, mode, cpu, container, 0xFFFF, record, type, t, TM_READ);
}

TALVEX_API TvResult gl_BlockTypesGetV6_0(int32_t mode, TvObjectId cpu, TvObjectId container, uint16_t mask,
                                         OutBlockTypeV6_0* record, TvObjectId* type, TvTransaction t) {
  const talvex::Serial serial;
  return typesGet(Reader::V60, kTypesGetV60, mode, cpu, container, mask, record, type, t, TM_READ);
}
TALVEX_API TvResult gld_BlockTypesGetV6_0(int32_t mode, TvObjectId cpu, TvObjectId container, uint16_t mask,
                                          OutBlockTypeV6_0* record, TvObjectId* type, TvTransaction t) {
  const talvex::Serial serial;
  return typesGet(Reader::V60, kTypesGetV60, mode, cpu, container, mask, record, type, t, TM_READ_LIGHT);
}
TALVEX_API TvResult gl_BlockTypesGetV6_1(int32_t mode, TvObjectId cpu, TvObjectId container, uint16_t mask,
                                         OutBlockTypeV6_0* record, TvObjectId* type, TvTransaction t) {
  const talvex::Serial serial;
  return typesGet(Reader::V61, kTypesGetV61, mode, cpu, container, mask, record, type, t, TM_READ);
}
TALVEX_API TvResult gl_BlockTypesGetV8_04(int32_t mode, TvObjectId cpuOrModule, TvObjectId container, uint16_t mask,
                                          OutBlockTypeV6_0* record, TvObjectId* type, TvTransaction t) {
  const talvex::Serial serial;
  return typesGet(Reader::V804, kTypesGetV804, mode, cpuOrModule, container, mask, record, type, t, TM_READ);
}

TALVEX_API TvResult gl_BlockTypePoCountGet(TvObjectId cpu, TvObjectId type, uint16_t* count, TvTransaction t) {
  Call c(kPoCount, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!count) return c.fail(RES_INVALID_VALUE, 2);
  return poCount(c, cpu, type, count);
}

// Adds up the counts of the types that BTS_JIX_BODY selects under the object's CPU. It walks with
// gl_BlockTypesGetV6_1 and so replaces a V6_1 walk the caller has open on the same thread.
TALVEX_API TvResult gl_UxaBlocksPoCountGet(TvObjectId object, uint16_t* count, TvTransaction t) {
  Call c(kUxaPoCount, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!count) return c.fail(RES_INVALID_VALUE, 2);
  *count = 0;
  TvObjectId cpu = 0;
  OutCpu info;
  if (std::uint64_t r = gl_CpuIdGet(object, cpu, info, c.t()); failed(r)) return c.callee(r, 3);
  // Every inner failure is reported, and the sum may not wrap.
  std::uint32_t sum = 0;
  OutBlockTypeV6_0 record;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    TvObjectId type = 0;
    std::uint64_t r = gl_BlockTypesGetV6_1(mode, cpu, cpu, BTS_JIX_BODY, &record, &type, c.t());
    if (errorId(r) == RES_NO_TYPE) break;
    if (!isAnyOf(errorId(r), {RES_OK, RES_LAST_TYPE})) return c.callee(r, 4);
    std::uint16_t one = 0;
    if (std::uint64_t pr = gl_BlockTypePoCountGet(cpu, type, &one, c.t()); failed(pr)) return c.callee(pr, 5);
    sum += one;
    // Checked after each addition: 65000 plus 1000 is refused at once. The sum before the check is
    // at most 131070, so it cannot wrap in 32 bits.
    if (sum > 0xFFFF) return c.fail(RES_INVALID_VALUE, 6);
  }
  *count = static_cast<std::uint16_t>(sum);
  return c.end(RES_OK, 7);
}

// Copies the type id out of the block's record; the type object itself is not looked up.
TALVEX_API TvResult gl_BlockTypeGet(TvObjectId block, TvObjectId* type, TvTransaction t) {
  Call c(kTypeGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!type) return c.fail(RES_INVALID_VALUE, 2);
  *type = 0;
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 2);
  const void* r = nullptr;
  if (std::uint64_t e = tms_ObjectRead(c.t(), block, &r); failed(e)) return c.callee(e, 3);
  if (!recordHolds(block, rec::block::blockTypeId.end())) return c.fail(RES_DB_INCONSISTENT, 3);
  *type = rec::block::blockTypeId.get(r);
  return c.end(RES_OK, 4);
}

TALVEX_API TvResult gl_FamilyGet(TvObjectId typeOrBlock, TvObjectId* family, char name[GL_FAMILY_NAME_SIZE], TvTransaction t) {
  const talvex::Serial serial;
  return familyGet(typeOrBlock, family, name, t, TM_READ);
}
TALVEX_API TvResult gld_FamilyGet(TvObjectId typeOrBlock, TvObjectId* family, char name[GL_FAMILY_NAME_SIZE], TvTransaction t) {
  const talvex::Serial serial;
  return familyGet(typeOrBlock, family, name, t, TM_READ_LIGHT);
}

TALVEX_API TvResult gl_BlockTypeIdentityCheck(TvObjectId cpu, int32_t description, TvTransaction t) {
  Call c(kIdentity, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  std::uint64_t prog = 0;
  if (std::uint64_t r = program(c.t(), cpu, &prog); failed(r)) return c.callee(r, 3);
  std::uint64_t r = srv_BlockTypeIdentityCheck(c.t(), prog, description);
  std::uint32_t e = errorId(r);
  if (e == 0) return c.end(RES_OK, 4);
  // These answers are results of the check itself and are reported under their own id; all others
  // are passed on as failures of the callee.
  if (e == SRV_NAME_REFUSED_B || e == RES_TYPE_NOT_FOUND || (e >= 0x1006E && e <= 0x10075) || e == 0x1025E)
    return c.fail(e, 5);
  return c.callee(r, 6);
}

// Works in three stages: both types must pass the SFC test, then the time stamps are collected,
// then the server compares the types. The comparison runs whatever the stamps say, so sameStamps
// and identical are independent answers.
TALVEX_API TvResult gl_BlockTypesCompare(TvObjectId typeA, TvObjectId typeB, OutBlockTypesCompare* record,
                                         TvTransaction t) {
  Call c(kCompare, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!record) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(record, 0, sizeof *record);
  for (TvObjectId type : {typeA, typeB}) {
    std::int32_t sfc = 0;
    if (kindOf(type) != OK_BLOCK_TYPE) return c.fail(RES_NOT_SUPPORTED, 3);
    if (std::uint64_t r = srv_SfcTypeGet(c.t(), type, &sfc); failed(r)) return c.callee(r, 4);
    if (sfc != 3) return c.fail(RES_NOT_SUPPORTED, 3);
  }
  // The pair holds a pointer into the record, so each stamp is written straight into its field.
  for (auto [type, stamp] : {std::pair{typeA, record->stampA}, std::pair{typeB, record->stampB}}) {
    std::uint64_t r = srv_ModificationTimestampGet(c.t(), type, stamp);
    if (errorId(r) == RES_NOT_SUPPORTED) return c.fail(RES_INVALID_VALUE, 5);
    if (failed(r)) return c.callee(r, 6);
  }
  // Alarm stamps are read only if the modification stamps agree; otherwise they stay zero.
  // sameStamps needs both pairs to be equal.
  if (std::memcmp(record->stampA, record->stampB, 6) == 0) {
    std::uint8_t work[6];
    for (auto [type, stamp] : {std::pair{typeA, record->alarmStampA}, std::pair{typeB, record->alarmStampB}}) {
      std::uint64_t r = srv_AlarmModificationTimestampGet(c.t(), type, stamp, work, 1);
      if (errorId(r) == SRV_NO_ALARM_STAMP) return c.fail(SRV_NO_ALARM_STAMP, 7);
      if (failed(r)) return c.callee(r, 8);
    }
    if (std::memcmp(record->alarmStampA, record->alarmStampB, 6) == 0) record->sameStamps = 1;
  }
  std::uint64_t r = srv_BlockTypesCompare(c.t(), typeA, typeB);
  std::uint32_t e = errorId(r);
  if (e == 0) record->identical = 1;
  // A difference found is a regular ending: with 146, for example, the caller gets that id,
  // identical 0 and the stamps already filled in.
  if (isAnyOf(e, {0, 146, 147, 148, RES_TYPE_ATTR_DIFFERS, 0x101F1, RES_TYPE_MC_DIFFERS, RES_TYPE_INTERFACE_DIFFERS}))
    return c.end(e, 9);
  return c.callee(r, 10);
}

}  // extern "C"

}  // namespace talvex::gl::block_types
