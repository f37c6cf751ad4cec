// Enumeration types and values of a project's declaration pool: creating the
// folder, types and values, their display texts and value texts, listing
// types, control strategies and values, finding the folder and a type, and the
// check of the pool's types.
#include <talvex/gl_declarations.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstdio>
#include <cstring>

#include <morrin.h>
#include <morrin/declarations/declarations.h>
#include <morrin/core/versions.h>
#include <quassel.h>
#include <records/block_type.h>
#include <records/enum_type.h>
#include <records/enum_value.h>
#include <records/para.h>
#include <records/para_type.h>

#include "dl_string.h"
#include "gl_declarations_steps.h"
#include "gl_error.h"

namespace talvex {

// Measures at most kDeclName + 1 characters, so an over-long name is detected without scanning it
// to its end. The zero fill supplies the terminator, even for a name of exactly kDeclName
// characters. On false the buffer is left empty. The name must not be null.
bool copyDeclName(char (&buffer)[kDeclName + 1], const char* name) {
  std::memset(buffer, 0, sizeof buffer);
  std::size_t n = strnlen(name, kDeclName + 1);
  if (n > kDeclName) return false;
  std::memcpy(buffer, name, n);
  return true;
}

// Fails the call with RES_NAME_TOO_LONG and attaches two texts to the result: the name, cut to
// kDeclName + 1 characters, and the limit as a decimal number. A null name gives an empty text.
TvResult nameTooLong(Call& c, const char* name, std::uint16_t location) {
  char text[kDeclName + 2] = {};
  if (name) std::memcpy(text, name, strnlen(name, kDeclName + 1));
  char longest[8] = {};
  std::snprintf(longest, sizeof longest, "%d", static_cast<int>(kDeclName + 1 - 1));
  TvResult r = c.fail(RES_NAME_TOO_LONG, location);
  // The fail call may hand back another result, and the texts belong only to this one, so the id
  // is tested before they are attached.
  if (errorId(r) == RES_NAME_TOO_LONG) rms_ResultSet2(RES_NAME_TOO_LONG, location, c.fid(), &r, text, longest, nullptr, nullptr);
  return r;
}

// Walks the folders linked under the pool until one has the wanted kind. Finding none is RES_OK
// with *found false. Each step overwrites *folder, so without a match it can hold a folder of
// another kind; go by *found, never by *folder.
TvResult declFolderFind(Call& c, std::uint64_t pool, std::uint16_t kind, std::uint64_t* folder, bool* found,
                        std::uint16_t location) {
  *found = false;
  std::uint8_t cursor[16] = {};
  // The cursor is local and starts with MODE_FIRST, so each search covers the pool's folders from
  // the beginning and keeps nothing between calls.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_DECL_FOLDER, pool, cursor, folder);
    std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE) return RES_OK;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, location);
    if (kindOf(*folder) == kind) {
      *found = true;
      return RES_OK;
    }
    // TMS_LINK_LAST still delivers a folder, which is why the kind is compared before the walk
    // stops here.
    if (e == TMS_LINK_LAST) return RES_OK;
  }
}

// Goes from any object to its declaration pool and from there to the pool's folder of the given
// kind. The caller chooses in missing which result id reports an absent folder; an object without
// a pool gets the same answer.
TvResult declFolderOfObject(Call& c, std::uint64_t object, std::uint16_t kind, std::uint32_t missing,
                            std::uint64_t* folder) {
  if (!folder) return c.fail(RES_INVALID_VALUE, 2);
  *folder = 0;
  std::uint64_t pool = 0;
  if (std::uint64_t r = srv_RepresentativeIdOfGlobalDeclPoolGet(c.t(), object, &pool); failed(r)) return c.callee(r, 3);
  bool found = false;
  if (pool)
    if (TvResult r = declFolderFind(c, pool, kind, folder, &found, 4); failed(r)) return r;
  if (found) return c.ok();
  *folder = 0;
  // Reached both for a zero pool and for an unsuccessful search. The search may have left a folder
  // of another kind in *folder, hence the reset just before.
  return c.end(missing, 5);
}

// Gives a newly created object its name and translates the server's refusals into this interface's
// results. Known refusals are recorded at location and unexpected ones at location + 1, so a
// caller must keep two numbers free: declMemberCreate passes 6 and continues with 8.
TvResult renameNew(Call& c, const char* name, std::uint64_t object, std::uint16_t location) {
  std::uint64_t r = srv_ObjectCompleteRename(c.t(), name, object, 0, 0);
  std::uint32_t e = errorId(r);
  if (e == 0) return RES_OK;
  if (e == SRV_NAME_REFUSED || e == SRV_NAME_REFUSED_B) return c.fail(e, location);
  if (e == SRV_NAME_IN_USE) return c.fail(RES_EXISTS, location);
  if (e == SRV_NAME_TOO_LONG) return nameTooLong(c, name, location);
  return c.callee(r, static_cast<std::uint16_t>(location + 1));
}

// Keeps a pool to one folder of each kind by searching before it creates. The creator function is
// a parameter, so the same sequence of check, create and stamp serves any folder kind.
TvResult declFolderCreate(Call& c, std::uint64_t pool, std::uint16_t kind, DeclFolderCreator create,
                          std::uint64_t* folder) {
  if (!folder) return c.fail(RES_INVALID_VALUE, 2);
  *folder = 0;
  if (kindOf(pool) != OK_GLOBAL_DECL_POOL) return c.fail(RES_INVALID_VALUE, 3);
  bool found = false;
  if (TvResult r = declFolderFind(c, pool, kind, folder, &found, 4); failed(r)) return r;
  if (found) {
    *folder = 0;
    // The existing folder's id is not handed out; the caller gets zero together with RES_EXISTS.
    return c.fail(RES_EXISTS, 5);
  }
  if (std::uint64_t r = create(c.t(), pool, 0, folder); failed(r)) return c.callee(r, 6);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), *folder, 0, 0); failed(r)) return c.callee(r, 7);
  return c.ok();
}

// Creates a member, then names it, then stamps it, in that order because renaming and stamping
// need the new id. *member is filled before the last two steps, so a non-zero id does not prove
// success; only the result does.
TvResult declMemberCreate(Call& c, std::uint64_t folder, std::uint16_t kind, const char* name,
                          DeclMemberCreator create, std::uint64_t* member) {
  if (!name || !member) return c.fail(RES_INVALID_VALUE, 2);
  *member = 0;
  if (kindOf(folder) != kind) return c.fail(RES_INVALID_VALUE, 3);
  char buffer[kDeclName + 1] = {};
  // The length is checked before the create call, so a name that is too long fails without a new
  // object.
  if (!copyDeclName(buffer, name)) return nameTooLong(c, name, 4);
  if (std::uint64_t r = create(c.t(), folder, folder, member); failed(r)) return c.callee(r, 5);
  if (TvResult r = renameNew(c, buffer, *member, 6); failed(r)) return r;
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), *member, 0, 0); failed(r)) return c.callee(r, 8);
  return c.ok();
}

// Collects a type's information from three sources: the stored record, the comment and the display
// text. A failure can leave out partly filled. Texts are copied without adding a terminator, so
// the caller has to clear out first, as gl_EnumTypesInfoGet does.
TvResult enumTypeInfoFill(Call& c, std::uint64_t type, OutEnumTypeInfo* out, std::uint16_t location) {
  namespace et = rec::enum_type;
  const void* rec = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), type, &rec); failed(r)) return c.callee(r, location);
  // The kind and the record length are verified before any field is read, since a shorter record
  // would make the copies below run past its end.
  if (kindOf(type) != OK_ENUM_TYPE || !recordHolds(type, et::infoBytes6.end()))
    return c.fail(RES_DB_INCONSISTENT, location);
  std::memcpy(out->name, et::name.raw(rec), et::name.width);
  out->controlStrategy = et::infoByte.get(rec);
  std::memcpy(out->info5, et::infoBytes5.get(rec), et::infoBytes5.width);
  std::memcpy(out->info6, et::infoBytes6.get(rec), et::infoBytes6.width);
  char comment[kDeclComment + 1] = {};
  if (std::uint64_t r = srv_ObjectCommentGet(c.t(), type, comment); failed(r)) return c.callee(r, location);
  std::memcpy(out->comment, comment, kDeclComment);
  char display[kDeclName + 1] = {};
  if (std::uint64_t r = srv_EnumTextGet(c.t(), type, display); failed(r)) return c.callee(r, location);
  std::memcpy(out->displayName, display, kDeclName);
  return RES_OK;
}

}  // namespace talvex

namespace talvex::gl::declarations_enums {

namespace {

// Function numbers handed to Call. The helpers displayGet, displaySet and strategiesOrTypes each
// serve several entry points and therefore take the number as a parameter.
constexpr std::int32_t kEnumTypesCreate = 0x30230;
constexpr std::int32_t kEnumTypeCreate = 0x30231;
constexpr std::int32_t kEnumValueCreate = 0x30232;
constexpr std::int32_t kEnumValuesGet = 0x30264;
constexpr std::int32_t kEnumValuesGetV71 = 0x30265;
constexpr std::int32_t kEnumTypesIdGet = 0x30270;
constexpr std::int32_t kEnumTypeIdGet = 0x30271;
constexpr std::int32_t kDisplayNameGet = 0x30272;
constexpr std::int32_t kDisplayNameSet = 0x30273;
constexpr std::int32_t kDisplayValueGet = 0x30274;
constexpr std::int32_t kDisplayValueSet = 0x30275;
constexpr std::int32_t kValueGet = 0x30276;
constexpr std::int32_t kValueSet = 0x30277;
constexpr std::int32_t kEnumTypesGet = 0x3027b;
constexpr std::int32_t kEnumTypesInfoGet = 0x3027d;
constexpr std::int32_t kEnumTypesCheck = 0x3027e;
constexpr std::int32_t kControlStrategiesGet = 0x30280;

// Number of bytes cleared in the caller's name buffer, which must be at least this large.
constexpr std::size_t kTypeNameOut = 255;
// Size of an IEC text output including its last byte. Copies take kIecOut - 1, that is 32 bytes,
// and leave byte 33 as the caller cleared it.
constexpr std::size_t kIecOut = 33;
constexpr std::uint16_t kHexCode = 6;
constexpr std::uint16_t kDecimalCode = 7;

namespace ev = rec::enum_value;
namespace et = rec::enum_type;

// A value text of at most kDeclValueText characters converted to its numeric
// value and data type code (6 for "16#...", else 7, retried as 6 when the
// decimal reading refuses a based number). Failures are recorded at location.
TvResult valueConvert(Call& c, const char* text, std::int32_t* numeric, std::uint16_t* code, std::uint16_t location) {
  // This bound must come first: the copies below use strlen and rely on a terminator within the
  // first kDeclValueText + 1 characters.
  if (strnlen(text, kDeclValueText + 1) > kDeclValueText) return c.fail(RES_INVALID_VALUE, location);
  *code = dl_StringCompareN(text, "16#", 3) == 0 ? kHexCode : kDecimalCode;
  // The conversion works in place: the text goes in and the binary value comes back in the same
  // buffer. "16#1F" is sent with code 6, "31" with code 7.
  char buffer[SRV_BIN_BUFFER] = {};
  std::memcpy(buffer, text, std::strlen(text));
  std::uint64_t r = srv_IecToY5BinConvert(c.t(), *code, 0, buffer);
  std::uint32_t e = errorId(r);
  if (e == SRV_VALUE_TOO_LONG || e == RES_VALUE_NOT_CONVERTIBLE) {
    // The first attempt may have changed the buffer, so it is cleared and refilled with the text
    // before the second one.
    std::memset(buffer, 0, sizeof buffer);
    std::memcpy(buffer, text, std::strlen(text));
    *code = kHexCode;
    r = srv_IecToY5BinConvert(c.t(), *code, 0, buffer);
    e = errorId(r);
    // After the retry these three refusals keep their own ids. A syntax error from either attempt
    // is instead turned into RES_INVALID_VALUE below.
    if (e == SRV_VALUE_RANGE || e == SRV_VALUE_TOO_LONG || e == RES_VALUE_NOT_CONVERTIBLE) return c.fail(e, location);
  }
  if (e == SRV_VALUE_SYNTAX) return c.fail(RES_INVALID_VALUE, location);
  if (e == SRV_VALUE_RANGE) return c.fail(e, location);
  if (e) return c.callee(r, location);
  // The binary value is taken from the first four bytes of the buffer, in the machine's own byte
  // order; iecText and gl_EnumTypeValueGet put it back the same way.
  std::memcpy(numeric, buffer, sizeof *numeric);
  return RES_OK;
}

// Writes a value's numeric value and data type code, then stamps it.
TvResult valueStore(Call& c, std::uint64_t value, std::int32_t numeric, std::uint16_t code, std::uint16_t location) {
  // The number and its code are written together because readers need the code to turn the number
  // back into text. Failures to open the record are recorded at location and a failed stamp at
  // location + 1, so callers reserve two numbers.
  void* rec = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), value, &rec); failed(r)) return c.callee(r, location);
  if (!recordHolds(value, ev::kSize)) return c.fail(RES_DB_INCONSISTENT, location);
  ev::value.set(rec, numeric);
  ev::dataType.set(rec, code);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), value, 0, 0); failed(r)) return c.callee(r, location + 1);
  return RES_OK;
}

// The IEC text of a value record (kIecOut bytes copied).
TvResult iecText(Call& c, const void* rec, char* out, std::uint16_t location) {
  // Reverses valueConvert: the stored number goes into the start of a zeroed buffer and the
  // conversion replaces it with text, guided by the stored data type code.
  char buffer[SRV_BIN_BUFFER] = {};
  std::int32_t numeric = ev::value.get(rec);
  std::memcpy(buffer, &numeric, sizeof numeric);
  if (std::uint64_t r = srv_Y5BinToIecConvert(c.t(), ev::dataType.get(rec), 0, buffer); failed(r))
    return c.callee(r, location);
  // Only 32 bytes are written, so the caller must have cleared the output for the text to be
  // terminated.
  std::memcpy(out, buffer, kIecOut - 1);
  return RES_OK;
}

// Display texts: read and set.
TvResult displayGet(std::int32_t fid, std::uint16_t kind, TvObjectId object, char* text, TvTransaction t) {
  // Serves types and values alike; the kind parameter stops a value's id from being accepted where
  // a type is expected, and the reverse.
  Call c(fid, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!text) return c.fail(RES_INVALID_VALUE, 2);
  // Cleared before the kind check, so a wrong kind or a failed read leaves an empty string. It
  // also supplies the terminator, since the copy below moves only kDeclName bytes.
  std::memset(text, 0, kDeclName + 1);
  if (kindOf(object) != kind) return c.fail(RES_WRONG_KIND, 3);
  char buffer[kDeclName + 1] = {};
  if (std::uint64_t r = srv_EnumTextGet(c.t(), object, buffer); failed(r)) return c.callee(r, 4);
  std::memcpy(text, buffer, kDeclName);
  return c.ok();
}

// Lets the server check the text as a name for this object before storing it, so a refused text
// never reaches the update.
TvResult displaySet(std::int32_t fid, std::uint16_t kind, TvObjectId object, const char* text, TvTransaction t) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!text) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(object) != kind) return c.fail(RES_WRONG_KIND, 3);
  char buffer[kDeclName + 1] = {};
  // A text too long for the local buffer is reported with the same id and location as the server's
  // own length refusal, so callers see one case.
  if (!copyDeclName(buffer, text)) return c.fail(SRV_NAME_TOO_LONG, 4);
  std::uint64_t r = srv_NameCheck(c.t(), buffer, kind, object, kind == OK_ENUM_TYPE ? 1 : 0, 0, 0);
  std::uint32_t e = errorId(r);
  if (e == SRV_NAME_REFUSED || e == SRV_NAME_REFUSED_B || e == SRV_NAME_TOO_LONG) return c.fail(e, 4);
  if (e) return c.callee(r, 5);
  if (std::uint64_t rr = srv_EnumTextUpdate(c.t(), object, buffer); failed(rr)) return c.callee(rr, 6);
  return c.ok();
}

// Listing cursors of the type readers.
struct TypesCursor {
  // Zero means there is nothing to list; typesStep then answers RES_NO_ITEM without a key search.
  std::uint64_t pool = 0;
  TmsFilter filter = nullptr;
  std::uint8_t iterator[TMS_KEY_CURSOR] = {};
};
// A listing is continued from here by MODE_NEXT, so it must stay on the thread that began it. The
// three readers have separate cursors and can be interleaved, but a second listing through the
// same reader replaces the first.
alignas(8) thread_local TypesCursor enumTypesCursor, enumTypesInfoCursor, strategiesCursor;
// Position of gl_EnumValuesGetV7_1 in a type's values, with the same limits: one listing per
// thread at a time.
alignas(8) thread_local std::uint8_t valuesIterator[16] = {};

// A parameter whose parameter type is named "SP_VAL" (any case) and belongs to
// the block type "IEPAR_ENUM" lists control strategies too.
TvResult wantsStrategies(Call& c, TvObjectId object, bool* yes) {
  *yes = false;
  // A parameter is first replaced by its parameter type; a parameter type is used directly. Any
  // other kind of object leaves the answer at no, without an error.
  std::uint64_t type = object;
  if (kindOf(object) == OK_PARA) {
    const void* p = nullptr;
    if (std::uint64_t r = tms_ObjectRead(c.t(), object, &p); failed(r)) return c.callee(r, 4);
    if (!recordHolds(object, rec::para::paraTypeId.end())) return c.fail(RES_DB_INCONSISTENT, 4);
    type = rec::para::paraTypeId.get(p);
  }
  if (kindOf(type) != OK_PARA_TYPE) return RES_OK;
  const void* pt = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), type, &pt); failed(r)) return c.callee(r, 5);
  if (!recordHolds(type, rec::para_type::name.end())) return c.fail(RES_DB_INCONSISTENT, 5);
  // The stored name is a fixed-width field, and the zeroed buffer provides the terminator. That
  // holds only while the field is at most 24 bytes wide.
  char name[25] = {};
  std::memcpy(name, rec::para_type::name.raw(pt), rec::para_type::name.width);
  if (dl_StringCompareNoCase(name, "SP_VAL") != 0) return RES_OK;
  std::uint64_t owner = 0;
  std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_TYPE_MEMBER, type, &owner);
  // A parameter type without a parent counts as damaged data, whereas a parent that is not a block
  // type below is an ordinary no.
  if (errorId(r) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, 6);
  if (failed(r)) return c.callee(r, 7);
  if (kindOf(owner) != OK_BLOCK_TYPE) return RES_OK;
  const void* bt = nullptr;
  if (std::uint64_t rr = tms_ObjectRead(c.t(), owner, &bt); failed(rr)) return c.callee(rr, 8);
  if (!recordHolds(owner, rec::block_type::name.end())) return c.fail(RES_DB_INCONSISTENT, 8);
  char typeName[25] = {};
  std::memcpy(typeName, rec::block_type::name.raw(bt), rec::block_type::name.width);
  *yes = dl_StringCompare(typeName, "IEPAR_ENUM") == 0;
  return RES_OK;
}

// One step of a type reader: the next type of the cursor's pool through its
// filter. fill gets the type's id and record.
template <typename Fill>
TvResult typesStep(Call& c, std::int32_t mode, TypesCursor& s, TvObjectId* type, Fill fill) {
  // Covers MODE_NEXT on a thread that has not begun a listing, and an object for which no pool was
  // found.
  if (!s.pool) return c.end(RES_NO_ITEM, 10);
  std::uint64_t id = 0;
  std::uint64_t r = tms_KeyNextWithFilter(c.t(), mode, s.pool, KK_ENUM_TYPE, "", s.filter, s.iterator, nullptr, &id);
  std::uint32_t e = errorId(r);
  if (e == TMS_KEY_END) return c.end(RES_NO_ITEM, 11);
  if (e == TMS_KEY_NOT_FOUND) return c.fail(RES_DB_INCONSISTENT, 12);
  // TMS_KEY_LAST is let through because it comes with a valid type.
  if (e != 0 && e != TMS_KEY_LAST) return c.callee(r, 13);
  if (kindOf(id) != OK_ENUM_TYPE) return c.fail(RES_DB_INCONSISTENT, 14);
  *type = id;
  if (TvResult rr = fill(id); failed(rr)) return rr;
  // RES_LAST_ITEM arrives together with a filled item. A caller must use that item before it
  // stops; RES_NO_ITEM is the result that carries none.
  return c.end(e == TMS_KEY_LAST ? RES_LAST_ITEM : RES_OK, 15);
}

// The stored name of a type into a 255-byte output.
TvResult typeNameFill(Call& c, std::uint64_t type, char* name) {
  const void* rec = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), type, &rec); failed(r)) return c.callee(r, 16);
  if (!recordHolds(type, et::name.end())) return c.fail(RES_DB_INCONSISTENT, 16);
  std::memcpy(name, et::name.raw(rec), et::name.width);
  return RES_OK;
}

// MODE_FIRST looks up the pool and picks the filter; MODE_NEXT ignores object and goes on with
// what the cursor remembers. The filter has to be remembered because the check for control
// strategies depends on the object given at the start.
TvResult strategiesOrTypes(std::int32_t fid, std::int32_t mode, TvObjectId object, TvObjectId* type, char* name,
                           TvTransaction t, bool strategies) {
  Call c(fid, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!type || !name) return c.fail(RES_INVALID_VALUE, 2);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, 2);
  *type = 0;
  std::memset(name, 0, kTypeNameOut);
  TypesCursor& s = strategies ? strategiesCursor : enumTypesCursor;
  if (mode == MODE_FIRST) {
    s.pool = 0;
    if (std::uint64_t r = srv_RepresentativeIdOfGlobalDeclPoolGet(c.t(), object, &s.pool); failed(r))
      return c.callee(r, 3);
    if (strategies) {
      s.filter = srv_SelectEnumTypeWhereControlStategyIsTRUE;
    } else {
      s.filter = srv_SelectEnumTypeWhereControlStategyIsFALSE;
      bool all = false;
      if (TvResult r = wantsStrategies(c, object, &all); failed(r)) {
        // Dropping the pool ends the listing, so a later MODE_NEXT gets RES_NO_ITEM instead of
        // walking with a filter that was never settled.
        s.pool = 0;
        return r;
      }
      // Without a filter the walk returns control strategies and ordinary types in a single
      // listing.
      if (all) s.filter = srv_NoFilter;
    }
  }
  if (strategies) s.filter = srv_SelectEnumTypeWhereControlStategyIsTRUE;
  return typesStep(c, mode, s, type, [&](std::uint64_t id) { return typeNameFill(c, id, name); });
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_EnumTypesCreate(TvObjectId pool, TvObjectId* folder, TvTransaction t) {
  Call c(kEnumTypesCreate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  return declFolderCreate(c, pool, OK_ENUM_TYPES_FOLDER, srv_EnumTypesCreate, folder);
}

TALVEX_API TvResult gl_EnumTypeCreate(TvObjectId folder, const char* name, TvObjectId* type, TvTransaction t) {
  Call c(kEnumTypeCreate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  return declMemberCreate(c, folder, OK_ENUM_TYPES_FOLDER, name, srv_EnumTypeCreate, type);
}

// Checks the lengths of both texts before creating anything, then creates, names, converts and
// stores. *value is set by the create step, so callers must judge success by the result and not by
// a non-zero id.
TALVEX_API TvResult gl_EnumValueCreate(TvObjectId type, char* name, char* valueText, TvObjectId* value,
                                       TvTransaction t) {
  Call c(kEnumValueCreate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!name || !valueText || !value) return c.fail(RES_INVALID_VALUE, 2);
  *value = 0;
  if (kindOf(type) != OK_ENUM_TYPE) return c.fail(RES_INVALID_VALUE, 3);
  // The caller's buffers are read, never padded in place.
  char buffer[kDeclName + 1] = {};
  if (!copyDeclName(buffer, name)) return nameTooLong(c, name, 4);
  if (strnlen(valueText, kDeclValueText + 1) > kDeclValueText) return c.fail(RES_INVALID_VALUE, 5);
  if (std::uint64_t r = srv_EnumValueCreate(c.t(), type, type, value); failed(r)) return c.callee(r, 6);
  // Locations are spaced for the helpers: renameNew takes 7 and 8, valueConvert 9, valueStore 10
  // and 11. Inserting a step means renumbering these.
  if (TvResult r = renameNew(c, buffer, *value, 7); failed(r)) return r;
  std::int32_t numeric = 0;
  std::uint16_t code = 0;
  if (TvResult r = valueConvert(c, valueText, &numeric, &code, 9); failed(r)) return r;
  if (TvResult r = valueStore(c, *value, numeric, code, 10); failed(r)) return r;
  return c.ok();
}

TALVEX_API TvResult gl_EnumTypeDisplayNameGet(TvObjectId type, char text[GL_ENUM_TEXT_SIZE], TvTransaction t) {
  // Being a local of the entry point, it outlives the Call inside displayGet and is released only
  // after that has ended.
  const talvex::Serial serial;
  return displayGet(kDisplayNameGet, OK_ENUM_TYPE, type, text, t);
}
TALVEX_API TvResult gl_EnumTypeDisplayNameSet(TvObjectId type, const char* text, TvTransaction t) {
  const talvex::Serial serial;
  return displaySet(kDisplayNameSet, OK_ENUM_TYPE, type, text, t);
}
TALVEX_API TvResult gl_EnumTypeDisplayValueGet(TvObjectId value, char text[GL_ENUM_TEXT_SIZE], TvTransaction t) {
  const talvex::Serial serial;
  return displayGet(kDisplayValueGet, OK_ENUM_VALUE, value, text, t);
}
TALVEX_API TvResult gl_EnumTypeDisplayValueSet(TvObjectId value, const char* text, TvTransaction t) {
  const talvex::Serial serial;
  return displaySet(kDisplayValueSet, OK_ENUM_VALUE, value, text, t);
}

TALVEX_API TvResult gl_EnumTypeValueGet(TvObjectId value, char valueText[GL_ENUM_VALUE_SIZE], TvTransaction t) {
  Call c(kValueGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!valueText) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(valueText, 0, kDeclValueText + 1);
  if (kindOf(value) != OK_ENUM_VALUE) return c.fail(RES_WRONG_KIND, 3);
  const void* rec = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), value, &rec); failed(r)) return c.callee(r, 4);
  if (!recordHolds(value, ev::kSize)) return c.fail(RES_DB_INCONSISTENT, 4);
  std::uint16_t code = ev::dataType.get(rec);
  // A data type code of zero means there is no text form to produce; the result is success with an
  // empty string.
  if (code == 0) return c.ok();
  char buffer[SRV_BIN_BUFFER] = {};
  std::int32_t numeric = ev::value.get(rec);
  std::memcpy(buffer, &numeric, sizeof numeric);
  std::uint64_t r = srv_Y5BinToIecConvert(c.t(), code, 0, buffer);
  std::uint32_t e = errorId(r);
  // These refusals mean that the stored number cannot be shown in its stored data type, and they
  // are folded into one result. Other errors are passed on as failures of the called function.
  if (isAnyOf(e, {SRV_VALUE_SYNTAX, SRV_VALUE_TOO_LONG, SRV_VALUE_RANGE, RES_VALUE_NOT_CONVERTIBLE}))
    return c.fail(RES_INVALID_VALUE, 5);
  if (e) return c.callee(r, 6);
  std::memcpy(valueText, buffer, kDeclValueText);
  return c.ok();
}

TALVEX_API TvResult gl_EnumTypeValueSet(TvObjectId value, char* valueText, TvTransaction t) {
  Call c(kValueSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!valueText) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(value) != OK_ENUM_VALUE) return c.fail(RES_WRONG_KIND, 3);
  std::int32_t numeric = 0;
  std::uint16_t code = 0;
  if (TvResult r = valueConvert(c, valueText, &numeric, &code, 4); failed(r)) return r;
  // The check needs the converted number, not the text, so it follows valueConvert. Two spellings
  // of one number are therefore the same to it: "16#10" and "16" both stand for 16. It must
  // precede valueStore, or a taken number would already be written.
  std::uint64_t r = srv_EnumValueCheck(c.t(), numeric, value);
  if (errorId(r) == SRV_ENUM_VALUE_TAKEN) return c.fail(SRV_ENUM_VALUE_TAKEN, 5);
  if (failed(r)) return c.callee(r, 6);
  if (TvResult rr = valueStore(c, value, numeric, code, 7); failed(rr)) return rr;
  return c.ok();
}

TALVEX_API TvResult gl_EnumTypesGet(int32_t mode, TvObjectId object, TvObjectId* type, char name[GL_ENUM_TYPE_NAME_SIZE], TvTransaction t) {
  const talvex::Serial serial;
  return strategiesOrTypes(kEnumTypesGet, mode, object, type, name, t, false);
}

TALVEX_API TvResult gl_ControlStrategiesGet(int32_t mode, TvObjectId object, TvObjectId* type, char name[GL_ENUM_TYPE_NAME_SIZE],
                                            TvTransaction t) {
  const talvex::Serial serial;
  return strategiesOrTypes(kControlStrategiesGet, mode, object, type, name, t, true);
}

TALVEX_API TvResult gl_EnumTypesInfoGet(int32_t mode, TvObjectId object, int32_t selection, TvObjectId* type,
                                        OutEnumTypeInfo* out, TvTransaction t) {
  Call c(kEnumTypesInfoGet, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!type || !out) return c.fail(RES_INVALID_VALUE, 2);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, 2);
  *type = 0;
  std::memset(out, 0, sizeof *out);
  TypesCursor& s = enumTypesInfoCursor;
  if (mode == MODE_FIRST) {
    s.pool = 0;
    if (std::uint64_t r = srv_RepresentativeIdOfGlobalDeclPoolGet(c.t(), object, &s.pool); failed(r))
      return c.callee(r, 3);
  }
  // Tested before the selection, so without a pool even an unknown selection yields RES_NO_ITEM.
  if (!s.pool) return c.end(RES_NO_ITEM, 10);
  // The filter is set again on every call, unlike in strategiesOrTypes. Callers must repeat the
  // same selection with MODE_NEXT, or the rest of the listing follows another filter.
  switch (selection) {
    case 0: s.filter = srv_NoFilter; break;
    case 1: s.filter = srv_SelectEnumTypeWhereControlStategyIsFALSE; break;
    case 2: s.filter = srv_SelectEnumTypeWhereControlStategyIsTRUE; break;
    default: return c.fail(RES_INVALID_VALUE, 4);
  }
  return typesStep(c, mode, s, type, [&](std::uint64_t id) { return enumTypeInfoFill(c, id, out, 17); });
}

TALVEX_API TvResult gl_EnumValuesGetV7_1(int32_t mode, TvObjectId type, OutEnumValue* out, TvTransaction t) {
  Call c(kEnumValuesGetV71, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 2);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(out, 0, sizeof *out);
  // The kind is checked only at the start of a listing. The type is still passed to every link
  // step, so callers should repeat it with MODE_NEXT.
  if (mode == MODE_FIRST && kindOf(type) != OK_ENUM_TYPE) return c.fail(RES_WRONG_KIND, 3);
  std::uint64_t value = 0;
  std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_ENUM_VALUE, type, valuesIterator, &value);
  std::uint32_t e = errorId(r);
  if (e == TMS_LINK_NONE) return c.end(RES_NO_ITEM, 4);
  if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 5);
  const void* rec = nullptr;
  if (std::uint64_t rr = tms_ObjectRead(c.t(), value, &rec); failed(rr)) return c.callee(rr, 6);
  if (kindOf(value) != OK_ENUM_VALUE || !recordHolds(value, ev::kSize)) return c.fail(RES_DB_INCONSISTENT, 6);
  out->value = ev::value.get(rec);
  // A value without a data type code keeps an empty iecValue, while its number and display text
  // are still returned.
  if (ev::dataType.get(rec) != 0)
    if (TvResult rr = iecText(c, rec, out->iecValue, 7); failed(rr)) return rr;
  char text[kDeclName + 1] = {};
  if (std::uint64_t rr = srv_EnumTextGet(c.t(), value, text); failed(rr)) return c.callee(rr, 8);
  std::memcpy(out->text, text, kDeclName);
  // The last value is delivered with RES_LAST_ITEM, so it has to be processed before the caller's
  // loop ends.
  return c.end(e == TMS_LINK_LAST ? RES_LAST_ITEM : RES_OK, 9);
}

// Keeps no cursor of its own: the mode goes straight to the server, which supplies the next text
// and number for an owner and element kind.
TALVEX_API TvResult gl_EnumValuesGet(int32_t mode, TvObjectId owner, int32_t elemKind, OutEnumValue* out,
                                     TvTransaction t) {
  Call c(kEnumValuesGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 2);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(out, 0, sizeof *out);
  std::uint16_t kind = kindOf(owner);
  std::uint64_t object = owner;
  // For a chart the values are requested under its replication id. The kind tested further down
  // remains that of the owner passed in.
  if (kind == OK_CHART)
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), owner, &object); failed(r)) return c.callee(r, 3);
  char text[kDeclName + 1] = {};
  std::int32_t numeric = 0;
  std::uint64_t r = srv_EnumValuesGet(c.t(), mode, object, elemKind, text, &numeric);
  if (errorId(r) == RES_NO_ITEM) {
    // The server's word is the result as it stands.
    TvResult ended = c.end(RES_NO_ITEM, 4);
    // The Call has to be ended first. Its result replaces the server's only if ending produced a
    // different id.
    return errorId(ended) == RES_NO_ITEM ? r : ended;
  }
  if (failed(r)) return c.callee(r, 5);
  out->value = numeric;
  std::memcpy(out->text, text, kDeclName);
  // Only these kinds have their data type looked up to format the number; for other owners
  // iecValue stays empty. The lookup supplies both codes that the conversion needs.
  if (isAnyOf(kind, {OK_PARA_TYPE, OK_PARA, OK_PRIM_EXPR, OK_GLOBAL_VAR, OK_EQUIP_PROP_TYPE})) {
    std::uint16_t code = 0, second = 0;
    if (std::uint64_t rr = srv_Y5DataTypeGet(c.t(), owner, &code, &second); failed(rr)) return c.callee(rr, 6);
    char buffer[SRV_BIN_BUFFER] = {};
    std::memcpy(buffer, &numeric, sizeof numeric);
    if (std::uint64_t rr = srv_Y5BinToIecConvert(c.t(), code, second, buffer); failed(rr)) return c.callee(rr, 7);
    std::memcpy(out->iecValue, buffer, kIecOut - 1);
  }
  // The last value is not marked here, unlike in gl_EnumValuesGetV7_1, so callers continue until
  // RES_NO_ITEM.
  return c.ok();
}

TALVEX_API TvResult gl_EnumTypesIdGet(TvObjectId object, TvObjectId* folder, TvTransaction t) {
  Call c(kEnumTypesIdGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  return declFolderOfObject(c, object, OK_ENUM_TYPES_FOLDER, RES_NO_DECL_FOLDER, folder);
}

TALVEX_API TvResult gl_EnumTypeIdGet(const char* name, TvObjectId owner, TvObjectId* type, TvTransaction t) {
  Call c(kEnumTypeIdGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!name || !type) return c.fail(RES_INVALID_VALUE, 2);
  *type = 0;
  char buffer[kDeclName + 1] = {};
  if (!copyDeclName(buffer, name)) return nameTooLong(c, name, 2);
  std::uint64_t r = srv_EnumTypeIdGet(c.t(), buffer, owner, type);
  // An unknown name is closed with end and its own result id, apart from real server failures, so
  // callers can test for it.
  if (errorId(r) == SRV_NOT_FOUND) return c.end(RES_NO_ENUM_TYPE, 3);
  if (failed(r)) return c.callee(r, 4);
  return c.ok();
}

TALVEX_API TvResult gl_EnumTypesCheck(TvObjectId pool, int32_t option, TvTransaction t) {
  Call c(kEnumTypesCheck, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (kindOf(pool) != OK_GLOBAL_DECL_POOL) return c.fail(RES_WRONG_KIND, 2);
  // The option is handed to the server unchanged; only the pool's kind is verified here.
  if (std::uint64_t r = srv_EnumTypesCheck(c.t(), pool, option); failed(r)) return c.callee(r, 3);
  return c.ok();
}

}  // extern "C"

}  // namespace talvex::gl::declarations_enums
