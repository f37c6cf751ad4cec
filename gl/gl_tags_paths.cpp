// Tags and variable paths: the tag of a parameter or parameter type and the
// object a tag names (plain frame); the objects a variable path leads to, the
// path of an SFC operand, constants converted into IEC notation and whether a
// variable may be given a value (exception frame). The server does the work;
// these exports check kinds (tags only), pick the transaction and sort the
// failures.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <quassel.h>

#include "dl_string.h"
#include "gl_dh_error.h"
#include "gl_error.h"

namespace talvex::gl::tags_paths {
namespace {

// Resolves tags and variable paths to object handles, and objects back to tags or paths, and
// checks constants and variables through the server. The two tag exports work on a Call object,
// which begins the transaction and turns each outcome into a result with a location number. The
// others hold a Serial object and run a lambda inside ExceptionFrame, where a null argument or a
// server failure is thrown with its location. The variable path exports just choose a function id
// and a server generation and share varPaths or varPath. Nothing is kept between calls.
constexpr std::int32_t kObjectId2Tag = 0x31F40;
constexpr std::int32_t kTag2ObjectId = 0x31F41;
constexpr std::int32_t kVarPath = 0x3102C;
constexpr std::int32_t kVarPathsV60 = 0x3102D;
constexpr std::int32_t kVarPathsV71 = 0x3102E;
constexpr std::int32_t kTypePath = 0x3102F;
constexpr std::int32_t kVarPathV60 = 0x31030;
constexpr std::int32_t kVarPathV71 = 0x31031;
constexpr std::int32_t kOperandPath = 0x31022;
constexpr std::int32_t kConstantCheck = 0x31032;
constexpr std::int32_t kProgrammable = 0x31033;
constexpr const char* kFile = "gl_21";

constexpr std::uint32_t kTypePathUnknown = 0x10211;  // the server's answer for a type path it does not know
// Replaces the server's kTypePathUnknown answer in gl_VarTypePath2ObjectId.
constexpr std::uint32_t kPathRefused = SRV_NAME_REFUSED;
constexpr std::uint32_t kConstantTooLong = 0x1008C;
// Longest constant that passes the length check, without its terminator: a length of 256 passes
// and 257 is refused with kConstantTooLong.
constexpr std::size_t kConstantMax = 256;

// Throws when a required pointer is null. The lambdas use the same pointers right afterwards, so
// this has to stay their first step. The recorded line is the one in this helper, the same for
// each export; the function id given to the frame tells them apart.
void refuseNull(ApiResultContext& ctx, bool anyNull) {
  if (anyNull) ctx.ThrowCode(kFile, __LINE__, RES_INVALID_VALUE, 1, kActionDecide);
}

// Shared body of the three exports that return several objects. The generation (0, 6 or 7) selects
// the server function and, with it, the guard: 0 goes via the store, the other two via the server.
std::uint64_t varPaths(std::int32_t fid, int generation, TvObjectId start, const char* path, TvObjectId* objects,
                       std::uint16_t capacity, std::int32_t* count, std::uint16_t handle) {
  // Declared ahead of the frame, so it is destroyed after the frame has finished with its
  // transaction.
  const Serial serial;
  const bool server = generation != 0;
  return ExceptionFrame(fid, handle, TM_READ, server ? kGuardViaServer : kGuardViaStore,
                        [&](ApiResultContext& ctx, std::uint16_t t) {
                          // A null objects array is accepted when capacity is 0; with capacity 4,
                          // for instance, it is refused.
                          refuseNull(ctx, !path || !count || (capacity && !objects));
                          // Required by the two newer server functions, but its contents are not
                          // passed on, so it is left uninitialised.
                          alignas(8) std::uint8_t info[SRV_VAR_PATH_INFO_SIZE];
                          std::uint64_t r = 0;
                          if (generation == 0)
                            r = srv_VarPath2ObjectIds(t, start, path, objects, capacity, 0, count);
                          else if (generation == 6)
                            r = srv_VarPath2ObjectIdsV6_0(t, start, path, objects, capacity, 0, info, count);
                          else
                            r = srv_VarPath2ObjectIdsV7_1(t, start, path, objects, capacity, 0, info, count, 0);
                          if (failed(r)) ctx.ThrowResult(kFile, __LINE__, r, 10, kActionDecide);
                        });
}

// Shared body of the two exports that resolve a path to one object. Both server generations fill
// the same info block, from which the data type and length are taken; the other outputs are
// written by the server directly.
std::uint64_t varPath(std::int32_t fid, bool v71, TvObjectId start, const char* path, char* text, TvObjectId* object,
                      std::int32_t* dataType, std::uint16_t* length, std::int32_t* kind, std::int32_t* direction,
                      std::int32_t* depth, std::uint16_t handle) {
  const Serial serial;
  return ExceptionFrame(fid, handle, TM_READ, kGuardViaServer, [&](ApiResultContext& ctx, std::uint16_t t) {
    refuseNull(ctx, !path || !text || !object || !dataType || !length || !kind || !direction || !depth);
    // Zeroed, unlike the block in varPaths, because it is read even after a failure: fields the
    // server did not write then come out as 0.
    alignas(8) std::uint8_t info[SRV_VAR_PATH_INFO_SIZE] = {};
    std::uint64_t r = v71 ? srv_VarPath2ObjectIdV7_1(t, start, path, text, object, kind, direction, info, depth)
                          : srv_VarPath2ObjectId(t, start, path, text, object, kind, direction, info, depth, nullptr, nullptr);
    // The data type and length are handed out whatever the server answered.
    std::uint16_t type = 0;
    // The two 16-bit fields lie at odd offsets, 129 and 131, so they are copied bytewise rather
    // than read through a pointer. The type goes through a 16-bit variable because the caller's
    // dataType is 32 bits wide.
    std::memcpy(&type, info + 129, 2);
    std::memcpy(length, info + 131, 2);
    *dataType = type;
    // Thrown last, so that the data type and length have already reached the caller.
    if (failed(r)) ctx.ThrowResult(kFile, __LINE__, r, 10, kActionDecide);
  });
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_ObjectId_2_Tag(TvObjectId object, char tag[GL_TAG_SIZE], TvTransaction t) {
  Call c(kObjectId2Tag, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!tag) return c.fail(RES_INVALID_VALUE, 2);
  // Parameters, parameter types and EM parameter types are accepted; other kinds are refused
  // before the server is asked.
  if (!isAnyOf(kindOf(object), {OK_PARA_TYPE, OK_PARA, OK_EM_PARA_TYPE})) return c.fail(RES_WRONG_KIND, 2);
  std::uint64_t r = srv_ObjectId_2_Tag(c.t(), object, tag);
  if (failed(r)) return c.callee(r, 3);
  return c.end(RES_OK, 4);
}

// Finds the object a tag names inside a container. The container's kind decides which kind of
// object is expected and which location number a failed search reports.
TALVEX_API TvResult gl_Tag_2_ObjectId(TvObjectId container, const char* tag, TvObjectId* object, TvTransaction t) {
  Call c(kTag2ObjectId, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!tag || !object) return c.fail(RES_INVALID_VALUE, 2);
  *object = 0;
  // Stays the container itself except for a chart, where it is replaced below.
  std::uint64_t searched = container;
  std::uint16_t expected = 0;
  std::uint16_t location = 0;
  switch (kindOf(container)) {
    case OK_CHART: {
      // A chart is searched through the object its replication id leads to, not through its own
      // handle. From there on it is treated like a block: a parameter is expected and a failure
      // reports location 5.
      std::uint64_t r = srv_ReplicationIdGet(c.t(), container, &searched);
      if (failed(r)) return c.callee(r, 3);
      expected = OK_PARA;
      location = 5;
      break;
    }
    case OK_BLOCK:
      expected = OK_PARA;
      location = 5;
      break;
    case OK_BLOCK_TYPE:
      expected = OK_PARA_TYPE;
      location = 7;
      break;
    case OK_EM_TYPE:
      expected = OK_EM_PARA_TYPE;
      location = 8;
      break;
    default:
      return c.fail(RES_WRONG_CONTAINER, 2);
  }
  std::uint64_t r = srv_Tag_2_ObjectId(c.t(), searched, tag, object, expected);
  if (failed(r)) return c.callee(r, location);
  return c.end(RES_OK, 10);
}

TALVEX_API TvResult gl_VarPath2ObjectId(TvObjectId start, const char* path, TvObjectId* objects, uint16_t capacity,
                                        int32_t* count, TvTransaction t) {
  return varPaths(kVarPath, 0, start, path, objects, capacity, count, t);
}
TALVEX_API TvResult gl_VarPath2ObjectIdsV6_0(TvObjectId start, const char* path, TvObjectId* objects, uint16_t capacity,
                                             int32_t* count, TvTransaction t) {
  return varPaths(kVarPathsV60, 6, start, path, objects, capacity, count, t);
}
TALVEX_API TvResult gl_VarPath2ObjectIdsV7_1(TvObjectId start, const char* path, TvObjectId* objects, uint16_t capacity,
                                             int32_t* count, TvTransaction t) {
  return varPaths(kVarPathsV71, 7, start, path, objects, capacity, count, t);
}

TALVEX_API TvResult gl_VarPath2ObjectIdV6_0(TvObjectId start, const char* path, char text[GL_TAG_SIZE], TvObjectId* object,
                                            int32_t* dataType, uint16_t* length, int32_t* kind, int32_t* direction,
                                            int32_t* depth, TvTransaction t) {
  return varPath(kVarPathV60, false, start, path, text, object, dataType, length, kind, direction, depth, t);
}
TALVEX_API TvResult gl_VarPath2ObjectIdV7_1(TvObjectId start, const char* path, char text[GL_TAG_SIZE], TvObjectId* object,
                                            int32_t* dataType, uint16_t* length, int32_t* kind, int32_t* direction,
                                            int32_t* depth, TvTransaction t) {
  return varPath(kVarPathV71, true, start, path, text, object, dataType, length, kind, direction, depth, t);
}

// Resolves a path that starts at a type. Unlike the other path exports it translates one server
// answer into a code of its own.
TALVEX_API TvResult gl_VarTypePath2ObjectId(TvObjectId type, const char* path, char text[GL_TAG_SIZE], TvObjectId* object,
                                            int32_t* dataType, TvTransaction t) {
  const Serial serial;
  return ExceptionFrame(kTypePath, t, TM_READ, kGuardViaStore, [&](ApiResultContext& ctx, std::uint16_t h) {
    refuseNull(ctx, !path || !text || !object || !dataType);
    std::uint64_t r = srv_VarTypePath2ObjectId(h, type, path, text, object, dataType);
    // Has to come before the general check, which would otherwise hand the server's own code out
    // at location 10.
    if (errorId(r) == kTypePathUnknown) ctx.ThrowCode(kFile, __LINE__, kPathRefused, 5, kActionDecide);
    if (failed(r)) ctx.ThrowResult(kFile, __LINE__, r, 10, kActionDecide);
  });
}

TALVEX_API TvResult gl_OperandPathGet(TvObjectId operand, char* path, int32_t size, int32_t separator,
                                      TvObjectId* variable, TvTransaction t) {
  const Serial serial;
  return ExceptionFrame(kOperandPath, t, TM_READ_LIGHT, kGuardViaStore, [&](ApiResultContext& ctx, std::uint16_t h) {
    refuseNull(ctx, !path || !variable);
    std::uint64_t r = srv_OperandPathGet(h, operand, path, size, separator, variable);
    if (failed(r)) ctx.ThrowResult(kFile, __LINE__, r, 5, kActionDecide);
  });
}

// Converts a constant into IEC notation. The text and the conversion value are delivered even when
// the conversion fails; a null argument or an overlong constant ends the call before the text
// buffer is touched.
TALVEX_API TvResult gl_ConstantCheck(int32_t dataType, uint16_t length, const char* constant, char text[GL_CONSTANT_SIZE],
                                     uint16_t* value, TvTransaction t) {
  const Serial serial;
  // The constant is taken and the conversion value cleared before any
  // transaction is begun.
  char copied[kConstantMax + 2] = {};
  // The bound is one above kConstantMax and the array is one byte larger again, which leaves room
  // for an overlong constant to show in the length check.
  if (constant) dl_StringCopyN(copied, constant, kConstantMax + 1);
  if (value) *value = 0;
  return ExceptionFrame(kConstantCheck, t, TM_READ, kGuardViaStore, [&](ApiResultContext& ctx, std::uint16_t h) {
    refuseNull(ctx, !constant || !text || !value);
    if (std::strlen(copied) > kConstantMax) ctx.ThrowCode(kFile, __LINE__, kConstantTooLong, 5, kActionDecide);
    // The server converts in place, so it gets a copy of its own and the captured text stays
    // unchanged.
    char work[kConstantMax + 2] = {};
    std::memcpy(work, copied, sizeof work);
    std::int32_t changed = 0;
    std::uint64_t r = srv_TextToIecConvert(h, dataType, length, work, &changed);
    *value = static_cast<std::uint16_t>(changed);
    // The caller's buffer holds GL_CONSTANT_SIZE bytes: the converted text is
    // copied up to that bound and terminated, whatever the conversion gave.
    std::size_t n = strnlen(work, GL_CONSTANT_SIZE - 1);
    std::memcpy(text, work, n);
    text[n] = '\0';
    if (failed(r)) ctx.ThrowResult(kFile, __LINE__, r, 10, kActionDecide);
  });
}

// Asks the server whether a variable may be given a value; the answer goes straight into the
// caller's variable, which is not cleared beforehand.
TALVEX_API TvResult gl_VarProgrammableCheck(TvObjectId variable, int32_t* programmable, TvTransaction t) {
  const Serial serial;
  return ExceptionFrame(kProgrammable, t, TM_READ, kGuardViaStore, [&](ApiResultContext& ctx, std::uint16_t h) {
    refuseNull(ctx, !programmable);
    std::uint64_t r = srv_VarProgrammableCheck(h, variable, programmable);
    if (failed(r)) ctx.ThrowResult(kFile, __LINE__, r, 5, kActionDecide);
  });
}

}  // extern "C"

}  // namespace talvex::gl::tags_paths
