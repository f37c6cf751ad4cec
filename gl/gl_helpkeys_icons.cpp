// Help keys and icons of block types: the texts that identify a type's online
// help (its 8-character name, family, author text and version, for an SFC type
// also those of its interface block type), and the icon the server keeps for
// a type, set from a file of the data folder, read and deleted.
#include <cstring>
#include <string>

#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <morrin.h>
#include <quassel.h>
#include <records/author_object.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/family.h>

#include "gl_error.h"

namespace talvex::gl::helpkeys_icons {

namespace {

// These numbers identify the exported function to Call. The gl_ and gld_ forms of one function
// share a number and differ only in the mode they pass.
constexpr std::int32_t kHelpKey = 0x3033e;
constexpr std::int32_t kHelpKeyV52 = 0x3033f;
constexpr std::int32_t kHelpKeyV60 = 0x30340;
constexpr std::int32_t kHelpKeyV71 = 0x30341;
constexpr std::int32_t kIconSet = 0x303e8;
constexpr std::int32_t kIconGet = 0x303e9;
constexpr std::int32_t kIconDelete = 0x303ea;

// Author text given for types whose record does not allow renaming; it is copied without a
// terminator.
constexpr const char* kBopAuthor = "JIX_BOP";
// Longest file name accepted from a caller, in characters without the terminator.
constexpr std::size_t kFileNameMax = 260;

namespace bt = rec::block_type;

// Where one help key goes in the caller's record (version: null in OutHelpKey).
struct KeyFields {
  // All four pointers lead straight into the caller's record, so that record must outlive the
  // KeyFields that describes it.
  char* name8;
  char* family;
  char* author;
  char* version;
};

// Overload resolution on the record type picks the form, which lets keyExport and helpKey share
// one body for both record layouts.
KeyFields fieldsOf(OutHelpKey* k) { return {k->name8, k->family, k->author, nullptr}; }
KeyFields fieldsOf(OutHelpKeyV5_2* k) { return {k->name8, k->family, k->author, k->version}; }

// The 8-character name and version of a type's record.
void nameAndVersion(const void* type, const KeyFields& k, bool fallback) {
  // The whole field width is copied and no terminator is added, so the caller's record must have
  // been cleared beforehand.
  std::memcpy(k.name8, bt::headerName.raw(type), bt::headerName.width);
  // A type with an empty header name and the type name MOTOR_CTRL is given as MOTOR_CT. Without
  // fallback the field stays empty.
  if (fallback && k.name8[0] == '\0') std::memcpy(k.name8, bt::name.raw(type), bt::headerName.width);
  if (k.version) std::memcpy(k.version, bt::version.raw(type), bt::version.width);
}

// Reads a block type's record.
std::uint64_t typeRecord(Call& c, std::uint64_t type, const void** r, std::uint16_t location) {
  // The kind and length checks come before a caller reads any field, because the field accessors
  // work on the raw record pointer.
  if (std::uint64_t rr = tms_ObjectRead(c.t(), type, r); failed(rr)) return c.callee(rr, location);
  if (kindOf(type) != OK_BLOCK_TYPE || !recordHolds(type, bt::kSize)) return c.fail(RES_DB_INCONSISTENT, location);
  return 0;
}

// The family name of a type into family (left as it is when the type has
// none); found tells whether it has one.
std::uint64_t familyName(Call& c, std::uint64_t type, char* family, bool* found, std::uint16_t location) {
  *found = false;
  std::uint64_t parent = 0;
  std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_TYPE_MEMBER, type, &parent);
  // This has to be tested before failed(): a type without a family is a normal case and must not
  // end the call with an error.
  if (errorId(r) == TMS_NO_PARENT) return 0;
  if (failed(r)) return c.callee(r, location);
  const void* f = nullptr;
  if (std::uint64_t rr = tms_ObjectRead(c.t(), parent, &f); failed(rr)) return c.callee(rr, location + 1);
  // Only the part up to the end of the name is required, since nothing behind it is read. The
  // family object uses location + 1, so each call of this function takes up two location numbers.
  if (kindOf(parent) != OK_FAMILY || !recordHolds(parent, rec::family::name.end()))
    return c.fail(RES_DB_INCONSISTENT, location + 1);
  std::memcpy(family, rec::family::name.raw(f), rec::family::name.width);
  *found = true;
  return 0;
}

// The help key of a block type or of a block's type. fallback: an empty
// 8-character name is given as the type name's first 8 characters. sfc and
// iface: the V6_0 form's SFC flag and interface key (null otherwise).
std::uint64_t helpKey(Call& c, std::uint64_t object, const KeyFields& key, bool fallback, std::int32_t* sfc,
                      const KeyFields* iface) {
  std::uint64_t type = object;
  std::uint16_t kind = kindOf(object);
  // A block is replaced by its type here. From this point on only type is used, so both kinds of
  // object give the same key.
  if (kind == OK_BLOCK) {
    const void* b = nullptr;
    if (std::uint64_t r = tms_ObjectRead(c.t(), object, &b); failed(r)) return c.callee(r, 3);
    if (!recordHolds(object, rec::block::blockTypeId.end())) return c.fail(RES_DB_INCONSISTENT, 3);
    type = rec::block::blockTypeId.get(b);
  } else if (kind != OK_BLOCK_TYPE) {
    return c.fail(RES_NOT_BLOCK_TYPE, 2);
  }
  std::int32_t cpuFamily = 0;
  if (std::uint64_t r = srv_CPUFamilyGet(c.t(), type, &cpuFamily); failed(r)) return c.callee(r, 4);
  const void* own = nullptr;
  if (std::uint64_t r = typeRecord(c, type, &own, 5)) return r;
  nameAndVersion(own, key, fallback);
  bool withInterface = false;
  std::uint64_t interfaceType = 0;
  std::uint64_t author = 0;
  // For such a type author stays 0 and the interface type is not looked up. In the V6_0 form the
  // SFC flag and the interface key therefore stay zero, whatever the type class is.
  if (bt::renameAllowed.get(own) == 0) {
    std::memcpy(key.author, kBopAuthor, std::strlen(kBopAuthor));
  } else {
    const void* inUse = own;
    // The author of a type of class 1 comes from its interface block type, in every form of the
    // call. Name, version and family in key still come from the type itself.
    if (bt::typeClass.get(own) == 1) {
      if (std::uint64_t r = srv_SfcTypeInterfaceBlockTypeGet(c.t(), type, &interfaceType, 0, 0); failed(r))
        return c.callee(r, 6);
      if (std::uint64_t r = typeRecord(c, interfaceType, &inUse, 7)) return r;
      // Only the V6_0 form passes sfc. It must pass iface along with it, because iface is
      // dereferenced whenever sfc is set.
      if (sfc) {
        *sfc = 1;
        withInterface = true;
        nameAndVersion(inUse, *iface, fallback);
      }
    }
    author = bt::authorId.get(inUse);
  }
  // An author id of 0 means that no author object is read; the author field then keeps what is
  // already in it, either zeros or the fixed text.
  if (author) {
    const void* a = nullptr;
    if (std::uint64_t r = tms_ObjectRead(c.t(), author, &a); failed(r)) return c.callee(r, 8);
    if (!recordHolds(author, rec::author_object::author.end())) return c.fail(RES_DB_INCONSISTENT, 8);
    std::memcpy(key.author, rec::author_object::author.raw(a), rec::author_object::author.width);
    if (withInterface) std::memcpy(iface->author, key.author, rec::author_object::author.width);
  }
  bool found = false;
  if (std::uint64_t r = familyName(c, type, key.family, &found, 9)) return r;
  // The SFC type's family is put into the interface key first as a default. The next lookup
  // overwrites it only if the interface type has a family of its own; otherwise familyName leaves
  // it untouched.
  if (found && withInterface) std::memcpy(iface->family, key.family, rec::family::name.width);
  if (withInterface)
    if (std::uint64_t r = familyName(c, interfaceType, iface->family, &found, 11)) return r;
  return c.ok();
}

// Common body of the exports that fill a single key. The two null arguments to helpKey switch off
// the interface part.
template <typename Key>
std::uint64_t keyExport(std::int32_t fid, std::int32_t mode, std::uint64_t object, Key* key, bool fallback,
                        std::uint16_t t) {
  Call c(fid, t, mode, Via::Server);
  if (!c.begun()) return c.result();
  if (!key) return c.fail(RES_INVALID_VALUE, 2);
  // Clearing comes first because helpKey copies fields without terminators and skips a missing
  // family or author. Without it the caller would see old bytes there.
  std::memset(key, 0, sizeof *key);
  return helpKey(c, object, fieldsOf(key), fallback, nullptr, nullptr);
}

// Whether a caller's file name stays in the data folder: a plain file name,
// or an absolute path of a file directly in the folder.
bool inDataFolder(const char* name) {
  // The scan stops after 261 characters, which is enough to tell a name of exactly 260 characters,
  // accepted, from a longer one, refused.
  std::size_t n = strnlen(name, kFileNameMax + 1);
  if (n == 0 || n > kFileNameMax) return false;
  std::string text(name, n);
  // Both slash styles count as separators, so a backslash path is not mistaken for a plain file
  // name.
  std::size_t slash = text.find_last_of("/\\");
  std::string file = slash == std::string::npos ? text : text.substr(slash + 1);
  // A name ending in a separator leaves an empty file part and is refused, as are the two
  // directory names.
  if (file.empty() || file == "." || file == "..") return false;
  if (slash == std::string::npos) return true;
  char folder[kFileNameMax + 1] = {};
  // If the data folder cannot be determined, a name with a path is refused; a plain name was
  // already accepted above.
  if (failed(rms_DataFolderGet(folder, sizeof folder))) return false;
  std::string dir = text.substr(0, slash);
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  // Trailing slashes are dropped on both sides before comparing, so a folder given as /data/
  // matches the file /data/a.ico.
  std::string own(folder);
  while (own.size() > 1 && own.back() == '/') own.pop_back();
  // The comparison is purely textual. With the folder /data, /data/sub/a.ico is refused, and so is
  // /data/../data/a.ico, although it names the same folder.
  return dir == own;
}

// Common body of both icon reads. The three outputs are cleared before the kind check, so a
// refused object leaves a null pointer and zeros behind.
std::uint64_t iconGet(std::int32_t mode, std::uint64_t object, void** data, std::int32_t* size, std::int32_t* source,
                      std::uint16_t t) {
  Call c(kIconGet, t, mode, Via::Server);
  if (!c.begun()) return c.result();
  if (!data || !size || !source) return c.fail(RES_INVALID_VALUE, 2);
  *data = nullptr;
  *size = 0;
  *source = 0;
  if (!isAnyOf(kindOf(object), {OK_BLOCK_TYPE, OK_BLOCK, OK_KIND_25})) return c.fail(RES_WRONG_KIND, 2);
  if (std::uint64_t r = srv_IconGet(c.t(), object, data, size, source); failed(r)) return c.callee(r, 3);
  return c.ok();
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_BlockTypeHelpKeyGet(TvObjectId object, OutHelpKey* key, TvTransaction t) {
  return keyExport(kHelpKey, TM_READ, object, key, true, t);
}

TALVEX_API TvResult gld_BlockTypeHelpKeyGet(TvObjectId object, OutHelpKey* key, TvTransaction t) {
  return keyExport(kHelpKey, TM_READ_LIGHT, object, key, true, t);
}

TALVEX_API TvResult gl_BlockTypeHelpKeyGetV5_2(TvObjectId object, OutHelpKeyV5_2* key, TvTransaction t) {
  return keyExport(kHelpKeyV52, TM_READ, object, key, true, t);
}

// Unlike the other forms, this one passes false for fallback: a type with an empty header name
// gives an empty 8-character name.
TALVEX_API TvResult gl_BlockTypeHelpKeyGetV7_1(TvObjectId object, OutHelpKeyV5_2* key, TvTransaction t) {
  return keyExport(kHelpKeyV71, TM_READ, object, key, false, t);
}

TALVEX_API TvResult gl_BlockTypeHelpKeyGetV6_0(TvObjectId object, OutHelpKeyV5_2* key, int32_t* sfc,
                                               OutHelpKeyV5_2* interfaceKey, TvTransaction t) {
  Call c(kHelpKeyV60, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!key || !sfc || !interfaceKey) return c.fail(RES_INVALID_VALUE, 2);
  // Both records are cleared before helpKey, which leaves the interface key alone for a type that
  // has no interface type.
  std::memset(key, 0, sizeof *key);
  std::memset(interfaceKey, 0, sizeof *interfaceKey);
  *sfc = 0;
  KeyFields iface = fieldsOf(interfaceKey);
  return helpKey(c, object, fieldsOf(key), true, sfc, &iface);
}

TALVEX_API TvResult gl_IconSet(TvObjectId blockType, const char* iconFile, TvTransaction t) {
  Call c(kIconSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!iconFile) return c.fail(RES_INVALID_VALUE, 2);
  // Setting and deleting need the type itself, whereas reading also accepts a block.
  if (kindOf(blockType) != OK_BLOCK_TYPE) return c.fail(RES_WRONG_KIND, 2);
  // This check must stay ahead of the server call, which is handed the caller's file name
  // unchanged.
  if (!inDataFolder(iconFile)) return c.fail(RES_INVALID_VALUE, 3);
  if (std::uint64_t r = srv_IconFileReadAndCreate(c.t(), blockType, iconFile); failed(r)) return c.callee(r, 4);
  return c.ok();
}

TALVEX_API TvResult gl_IconGet(TvObjectId object, void** data, int32_t* size, int32_t* source, TvTransaction t) {
  return iconGet(TM_READ, object, data, size, source, t);
}

TALVEX_API TvResult gld_IconGet(TvObjectId object, void** data, int32_t* size, int32_t* source, TvTransaction t) {
  return iconGet(TM_READ_LIGHT, object, data, size, source, t);
}

TALVEX_API TvResult gl_IconDelete(TvObjectId blockType, TvTransaction t) {
  Call c(kIconDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(blockType) != OK_BLOCK_TYPE) return c.fail(RES_WRONG_KIND, 2);
  if (std::uint64_t r = srv_IconDelete(c.t(), blockType); failed(r)) return c.callee(r, 3);
  return c.ok();
}

}  // extern "C"

}  // namespace talvex::gl::helpkeys_icons
