// Object naming, authors and versions: name readers, the existence check,
// author and version texts.
#include <talvex/gl_naming.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <harlune.h>
#include <morrin.h>
#include <morrin/client/selection.h>
#include <morrin/core/versions.h>
#include <quassel.h>
#include <records/block_type.h>

#include "lookup_workers.h"
#include "gl_error.h"

namespace talvex::gl::naming_readers {
namespace {

// Reads object names, authors and version texts, tells whether an object exists, and writes
// authors and versions. The exported functions work through a Call, either their own or the one in
// nameGet, objectCheck or versionWrite, and return its result at once when it has not begun. After
// the argument and kind checks they need, they pass c.t() to the server calls and leave through
// ok, end, fail or callee. Texts pass through zero-filled local buffers, which bounds the copies
// into and out of the caller's memory.
constexpr std::int32_t kAuthorGet = 0x30FB4;
constexpr std::int32_t kAuthorSet = 0x30FB5;
constexpr std::int32_t kVersionGet = 0x30FB9;
constexpr std::int32_t kVersionSet = 0x30FBA;
constexpr std::int32_t kVersionCheckAndSet = 0x30FBB;
constexpr std::int32_t kVersionCheckAndSetV71 = 0x30FBC;
constexpr std::int32_t kNameGet = 0x30FD2;
constexpr std::int32_t kNameGetV71 = 0x30FD3;
constexpr std::int32_t kNameGetV80 = 0x30FD9;
constexpr std::int32_t kObjectCheck = 0x30FBE;

// Holds 40 bytes of author text and a zero; the getter and the setter both stop copying one byte
// short of it.
constexpr std::size_t kAuthorBuffer = 41;
constexpr std::size_t kNameBuffer = 52;
constexpr std::size_t kNameBufferV71 = 513;
constexpr const char* kDefaultVersion = "0.1";

// Gate for nameGet and for the branch of gl_ObjectNameGetV7_1 that does not deal with parameters.
// A kind missing from the list is refused by both; gl_ObjectNameGetV8_0 does not consult it.
bool nameKind(std::uint16_t k) {
  return isAnyOf(k, {12, 13, 16, 18, 19, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30, 31, 32, 37, 63, 85, 86, 89, 91, 93,
                     94, 95, 96, 97, 98, 99, 100, 101, 109, 110, 114});
}

// Reads a number as C's atoi does: leading digits, none gives 0.
long leadingDecimal(const char* s) {
  // The limit ends the loop before v can overflow: 99999 may still take one more digit, so the
  // result is at most 999999. Such a value exceeds both ranges in gl_PrivVersionNormalise and is
  // refused there.
  long v = 0;
  while (*s >= '0' && *s <= '9' && v < 100000) v = v * 10 + (*s++ - '0');
  return v;
}

// Reads exactly n characters, so the caller must know that they exist. One character that is not a
// hex digit makes the whole part -1, which gl_PrivVersionNormalise then refuses.
long hexPart(const char* s, std::size_t n) {
  long v = 0;
  for (std::size_t i = 0; i < n; ++i) {
    char ch = s[i];
    int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : -1;
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

}  // namespace

// Writes the normalised form of a version text ("%02X%03X") into out (at
// least 6 bytes); 1 when it did.
int gl_PrivVersionNormalise(const char* text, char* out) {
  // The -1 start values make a text with neither a point nor five characters fail the range check
  // below.
  long major = -1, minor = -1;
  if (const char* point = std::strchr(text, '.')) {
    // A point selects decimal reading: "1.10" gives 1 and 10, hence "0100A". Without a point, five
    // characters are read as two plus three hex digits, so "0100A" comes back unchanged.
    major = leadingDecimal(text);
    minor = leadingDecimal(point + 1);
  } else if (std::strlen(text) == 5) {
    major = hexPart(text, 2);
    minor = hexPart(text + 2, 3);
  }
  // The limits are the largest values that two and three hex digits can show, FF and FFF. A
  // refused text leaves out untouched, so the caller must deal with its old content.
  if (major < 0 || major > 255 || minor < 0 || minor > 4095) return 0;
  std::snprintf(out, 6, "%02X%03X", static_cast<unsigned>(major & 0xFF), static_cast<unsigned>(minor & 0xFFF));
  return 1;
}

namespace {

TvResult nameGet(TvObjectId object, char* name, std::int32_t mode, TvTransaction t) {
  // Clearing comes before the Call, so a failure at any later step leaves an empty name rather
  // than stale text.
  if (name) std::memset(name, 0, kNameBuffer);
  Call c(kNameGet, t, mode, Via::Store);
  if (!c.begun()) return c.result();
  if (!name) return c.fail(RES_INVALID_VALUE, 3);
  if (!nameKind(kindOf(object))) {
    // RES_NOT_SUPPORTED goes only into the record; the caller receives RES_CALLEE_FAILED.
    // gl_ObjectNameGetV7_1 returns RES_NOT_SUPPORTED itself for such a kind.
    c.record(RES_NOT_SUPPORTED, 11);
    return c.fail(RES_CALLEE_FAILED, 2);
  }
  char local[SRV_OBJECT_NAME_SIZE] = {};
  if (std::uint64_t r = srv_ObjectNameGet(c.t(), object, local); failed(r)) return c.callee(r, 2);
  // At most 51 bytes are copied, so the last byte cleared above remains as terminator even for a
  // longer server name.
  std::memcpy(name, local, strnlen(local, kNameBuffer - 1));
  c.record(RES_OK, 30);
  return c.ok();
}

// Asks twice: first whether the object is available, then whether the virtual-object filter lets
// it through. An object the filter skips is reported as RES_NOT_FOUND, just like an absent one.
TvResult objectCheck(TvObjectId object, std::int32_t mode, TvTransaction t) {
  Call c(kObjectCheck, t, mode, Via::Store);
  if (!c.begun()) return c.result();
  std::uint64_t r = tms_ObjectAvail(c.t(), object);
  // This test must precede the general failure test, which would otherwise turn a plain "not
  // there" answer into a callee failure.
  if (isAnyOf(errorId(r), {RES_OBJECT_GONE, RES_NOT_FOUND})) return c.end(RES_NOT_FOUND, 11);
  if (failed(r)) return c.callee(r, 2);
  const std::int32_t real = srv_FilterVirtualObjects(c.t(), object);
  if (real < 0) return c.callee(talvex::lookup::filterFailure(real, 23, kObjectCheck), 23);
  if (real == TMS_FILTER_SKIP) return c.end(RES_NOT_FOUND, 23);
  c.record(RES_OK, 22);
  return c.ok();
}

// The common part of the three version writers: kinds, block-type class, time
// stamp, the caller's text brought to its width in a copy, the check against
// an old version and the write.
TvResult versionWrite(std::int32_t fid, TvObjectId object, char* version, std::size_t width, bool compare,
                      std::initializer_list<std::uint32_t> kinds, TvTransaction t) {
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!version) return c.fail(RES_INVALID_VALUE, 6);
  std::uint16_t kind = kindOf(object);
  if (!isAnyOf(kind, kinds)) return c.fail(RES_NOT_SUPPORTED, 2);
  if (kind == OK_BLOCK_TYPE) {
    const void* r = nullptr;
    if (std::uint64_t rr = tms_ObjectRead(c.t(), object, &r); failed(rr)) return c.callee(rr, 3);
    std::uint32_t size = 0;
    // The record must reach the end of typeClass before the field is read; a shorter one counts as
    // an inconsistent database.
    if (failed(tms_ObjectSizeGet(object, &size)) || size < rec::block_type::typeClass.end()) return c.fail(RES_DB_INCONSISTENT, 3);
    if (rec::block_type::typeClass.get(r) != 1) return c.fail(RES_NOT_SUPPORTED, 4);
  }
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), object, 0, 0); failed(r)) return c.callee(r, 5);
  // The caller's text in a copy of its width: its buffer is not padded.
  char text[16] = {};
  // Width 6 takes at most 5 bytes and width 9 at most 8, so the zero-filled copy stays terminated.
  std::memcpy(text, version, strnlen(version, width - 1));
  // An empty text is replaced by one space, so the version check below does not receive an empty
  // string.
  if (text[0] == '\0') std::strcpy(text, " ");
  char old[SRV_VERSION_SIZE + 8] = {};
  // Without compare, the version check gets this default as its old version, whatever the object
  // has stored.
  std::strcpy(old, kDefaultVersion);
  if (compare) {
    char stored[SRV_VERSION_SIZE] = {};
    if (std::uint64_t r = srv_ObjectVersionGet(c.t(), object, stored); failed(r)) return c.callee(r, 7);
    // An object without a version is compared as "0.1", which normalises to "00001".
    if (stored[0] == '\0') std::strcpy(stored, kDefaultVersion);
    // A stored version that has no normalised form sets no lower bound.
    if (!gl_PrivVersionNormalise(stored, old)) old[0] = '\0';
  }
  char out[HARLUNE_VERSION_OUT] = {};
  if (!CheckAndStandardiseVersion(text, old, out)) {
    // The refused text goes with the result as its message argument.
    std::uint64_t w = c.fail(RES_INVALID_VERSION, 8);
    return rms_ResultSet2(RES_INVALID_VERSION, 8, fid, &w, text, nullptr, nullptr, nullptr);
  }
  // What is stored is the standardised form in out, not the text the caller passed.
  if (std::uint64_t r = srv_ObjectVersionSet(c.t(), object, out); failed(r)) return c.callee(r, 11);
  c.record(RES_OK, 20);
  return c.ok();
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_ObjectAuthorGet(TvObjectId object, char author[GL_AUTHOR_SIZE], TvTransaction t) {
  Call c(kAuthorGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!author) return c.fail(RES_INVALID_VALUE, 3);
  if (!isAnyOf(kindOf(object), {20, 22, 32, 94, 97, 99, 100, 101})) return c.fail(RES_NOT_SUPPORTED, 2);
  // The buffer is cleared only after the argument and kind checks, so those refusals leave the
  // caller's text as it was.
  std::memset(author, 0, kAuthorBuffer);
  char text[SRV_AUTHOR_SIZE] = {};
  if (std::uint64_t r = srv_ObjectAuthorGet(c.t(), object, text); failed(r)) return c.callee(r, 11);
  std::memcpy(author, text, strnlen(text, kAuthorBuffer - 1));
  c.record(RES_OK, 20);
  return c.ok();
}

TALVEX_API TvResult gl_ObjectAuthorSet(TvObjectId object, char author[GL_AUTHOR_SIZE], TvTransaction t) {
  Call c(kAuthorSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!author) return c.fail(RES_INVALID_VALUE, 3);
  if (!isAnyOf(kindOf(object), {20, 22, 32, 94, 97, 99, 100, 101})) return c.fail(RES_NOT_SUPPORTED, 2);
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), object, 0, 0); failed(r)) return c.callee(r, 5);
  char text[SRV_AUTHOR_SIZE] = {};
  // Reads no more than 40 bytes, so a full-width author needs no terminator; longer text is cut
  // without an error.
  std::memcpy(text, author, strnlen(author, kAuthorBuffer - 1));
  if (std::uint64_t r = srv_ObjectAuthorSet(c.t(), object, text); failed(r)) return c.callee(r, 11);
  c.record(RES_OK, 20);
  return c.ok();
}

TALVEX_API TvResult gl_ObjectVersionGet(TvObjectId object, char version[GL_VERSION_SIZE], TvTransaction t) {
  Call c(kVersionGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!version) return c.fail(RES_INVALID_VALUE, 3);
  if (!isAnyOf(kindOf(object), {20, 22, 94, 97, 99, 109})) return c.fail(RES_NOT_SUPPORTED, 2);
  std::memset(version, 0, 6);
  char text[SRV_VERSION_SIZE] = {};
  if (std::uint64_t r = srv_ObjectVersionGet(c.t(), object, text); failed(r)) return c.callee(r, 11);
  std::memcpy(version, text, strnlen(text, 5));
  // An object with no stored version reads as "0.1", the same default versionWrite uses for its
  // comparison.
  if (version[0] == '\0') std::strcpy(version, kDefaultVersion);
  c.record(RES_OK, 20);
  return c.ok();
}

TALVEX_API TvResult gl_ObjectVersionSet(TvObjectId object, char version[GL_VERSION_SIZE], TvTransaction t) {
  const talvex::Serial serial;
  return versionWrite(kVersionSet, object, version, 6, false, {20, 94, 97, 99, 109, 22}, t);
}

// Unlike its two siblings, this entry does not take kind 109.
TALVEX_API TvResult gl_ObjectVersionCheckAndSet(TvObjectId object, char version[GL_VERSION_SIZE], TvTransaction t) {
  const talvex::Serial serial;
  return versionWrite(kVersionCheckAndSet, object, version, 6, true, {20, 94, 97, 99, 22}, t);
}

TALVEX_API TvResult gl_ObjectVersionCheckAndSetV71(TvObjectId object, char version[GL_VERSION_V71_SIZE], TvTransaction t) {
  const talvex::Serial serial;
  return versionWrite(kVersionCheckAndSetV71, object, version, 9, true, {20, 94, 97, 99, 109, 22}, t);
}

TALVEX_API TvResult gl_ObjectNameGet(TvObjectId object, char name[GL_OBJECT_NAME_SIZE], TvTransaction t) {
  const talvex::Serial serial;
  return nameGet(object, name, TM_READ, t);
}

TALVEX_API TvResult gld_ObjectNameGet(TvObjectId object, char name[GL_OBJECT_NAME_SIZE], TvTransaction t) {
  const talvex::Serial serial;
  return nameGet(object, name, TM_READ_LIGHT, t);
}

TALVEX_API TvResult gl_ObjectNameGetV7_1(TvObjectId object, char name[GL_OBJECT_NAME_V7_1_SIZE], TvTransaction t) {
  if (name) std::memset(name, 0, kNameBufferV71);
  Call c(kNameGetV71, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!name) return c.fail(RES_INVALID_VALUE, 3);
  std::uint16_t kind = kindOf(object);
  // Parameters and parameter types yield a path instead of an object name, which is why the buffer
  // here is 513 bytes wide.
  if (kind == OK_PARA_TYPE || kind == OK_PARA) {
    char path[SRV_PATH_SIZE] = {};
    std::uint64_t pathObject = 0;
    if (std::uint64_t r = srv_ParaVarPathGet(c.t(), object, path, &pathObject); failed(r)) return c.callee(r, 12);
    std::memcpy(name, path, strnlen(path, kNameBufferV71 - 1));
  } else if (nameKind(kind)) {
    char local[SRV_OBJECT_NAME_SIZE] = {};
    if (std::uint64_t r = srv_ObjectNameGet(c.t(), object, local); failed(r)) return c.callee(r, 11);
    std::memcpy(name, local, strnlen(local, sizeof local - 1));
  } else {
    return c.fail(RES_NOT_SUPPORTED, 21);
  }
  c.record(RES_OK, 30);
  return c.ok();
}

// Makes no kind check of its own and does not clear the buffer first: on failure the caller's
// bytes stay unchanged, on success only the name and its terminator are written.
TALVEX_API TvResult gl_ObjectNameGetV8_0(TvObjectId object, char name[GL_OBJECT_NAME_V8_0_SIZE], TvTransaction t) {
  Call c(kNameGetV80, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (!name) return c.fail(RES_INVALID_VALUE, 3);
  char local[SRV_OBJECT_NAME_SIZE] = {};
  if (std::uint64_t r = srv_ObjectNameGet(c.t(), object, local); failed(r)) return c.callee(r, 21);
  std::size_t n = strnlen(local, sizeof local - 1);
  std::memcpy(name, local, n);
  name[n] = '\0';
  c.record(RES_OK, 30);
  return c.ok();
}

TALVEX_API TvResult gl_ObjectCheck(TvObjectId object, TvTransaction t) { const talvex::Serial serial; return objectCheck(object, TM_READ, t); }

TALVEX_API TvResult gld_ObjectCheck(TvObjectId object, TvTransaction t) {
  const talvex::Serial serial;
  return objectCheck(object, TM_READ_LIGHT, t);
}

}  // extern "C"

}  // namespace talvex::gl::naming_readers
