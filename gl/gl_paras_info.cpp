// Parameter identity and information: a block's parameters by name and in
// order, a parameter's value as text, its owner, and the record of the names
// and paths that place it in the project with the ids of its owner, chart and
// CPU.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/params/para_info.h>
#include <morrin/charts/placement.h>
#include <morrin/core/versions.h>
#include <quassel.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/jix_body.h>
#include <records/para.h>
#include <records/para_type.h>
#include <records/prim_expr.h>
#include <records/sfc_body.h>

#include "gl_error.h"
#include "gl_paras.h"
#include "record_read.h"
#include "text_copy.h"

namespace talvex::paras {

// Looks up parameters of blocks and block types, reads values as text, and collects the names,
// paths and ids that place a parameter in the project. Each exported function builds a Serial and
// passes on to a helper, which opens a Call on transaction t and ends it with a result code and a
// location number. The two walks keep their cursors per thread, so MODE_NEXT must come from the
// thread that made the MODE_FIRST. For SFC operands, resolve follows the connection back to the
// parameter that feeds it. gl_ParaGetRec chains several helpers on one transaction to trace a
// chart's parameter to its source.
bool resolve(Call& c, std::uint64_t object, bool typesAllowed, std::uint64_t* resolved) {
  std::uint16_t kind = kindOf(object);
  if (kind == OK_PARA || (kind == OK_PARA_TYPE && typesAllowed)) {
    *resolved = object;
    return true;
  }
  // The comma expression records the result on c and then yields false, so a caller has only to
  // return c.result(), as paraValueGet does.
  if (kind != OK_PRIM_EXPR) return c.fail(RES_NOT_PARA, 9), false;
  const void* rec = nullptr;
  if (std::uint64_t r = recordRead(c.t(), object, OK_PRIM_EXPR, rec::prim_expr::kSize, &rec); failed(r))
    return c.callee(r, 2), false;
  // Tested before the link look-up so that a constant gets its own result, not the one for an
  // operand left unconnected.
  if (rec::prim_expr::operandKind.get(rec) == 4) return c.fail(RES_NOT_SUPPORTED, 8), false;
  std::uint64_t connection = 0;
  // The operand is the sink end of its connection, hence the inverse link; the connection's parent
  // is then its source.
  std::uint64_t r = tms_InverseLinkGet(c.t(), ILK_CONNECTION_SINK, object, &connection);
  // The specific error id has to be tested before failed(), or the case could end up as a plain
  // callee failure at 3.
  if (errorId(r) == TMS_INVERSE_NONE) return c.fail(RES_INVALID_VALUE, 7), false;
  if (failed(r)) return c.callee(r, 3), false;
  std::uint64_t source = 0;
  r = tms_PcLinkParentGet(c.t(), LK_CONNECTION, connection, &source);
  if (errorId(r) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, 5), false;
  if (failed(r)) return c.callee(r, 6), false;
  // Only the two paths that return true write *resolved; after a failure the caller's variable is
  // as it was.
  if (kindOf(source) != OK_PARA) return c.fail(RES_NOT_SUPPORTED, 4), false;
  *resolved = source;
  return true;
}

}  // namespace talvex::paras

namespace talvex::gl::paras_info {
namespace {


// Function ids recorded with the results. The gl_ and gld_ forms of a function share one id, and
// kParaDataAndIdsGet serves both gl_PrivParaDataAndIdsGet and the wrapper around it.
constexpr std::int32_t kParaIdGet = 0x3102B;
constexpr std::int32_t kParasGet = 0x3051E;
constexpr std::int32_t kParasWithNameGet = 0x3051F;
constexpr std::int32_t kParaValueGet2 = 0x3052B;
constexpr std::int32_t kParaValueGet3 = 0x3052D;
constexpr std::int32_t kParaBlockGet = 0x30516;
constexpr std::int32_t kParaGet = 0x30514;
constexpr std::int32_t kParaGetRec = 0x30517;
constexpr std::int32_t kParaDataAndIdsGet = 0x30515;
constexpr std::int32_t kParaDataTypeGet = 0x30518;

// The walk of one iterator: its 16-byte cursor and whether MODE_FIRST started it.
struct Walk {
  // Written by the link or name search between steps; nothing here looks into its bytes.
  std::uint8_t cursor[16] = {};
  // Cleared when the search finds no more or fails, so that a further MODE_NEXT is refused at 4
  // and does not go on from a stale cursor.
  bool started = false;
};
// One walk per thread and function. A gl_ParasWithNameGet loop can run inside a gl_ParasGet loop,
// but a second gl_ParasGet loop nested in the first would overwrite the outer cursor.
alignas(8) thread_local Walk g_paras, g_parasWithName;

// A MODE argument: MODE_FIRST, or MODE_NEXT after a MODE_FIRST.
bool modeValid(std::int32_t mode, const Walk& w) { return mode == MODE_FIRST || (mode == MODE_NEXT && w.started); }

// Finds a parameter of owner by its name. The name is expanded in a local copy, so the caller's
// string is left alone, and *para stays 0 unless the search succeeds.
std::uint64_t paraIdGet(std::uint64_t owner, const char* name, std::uint64_t* para, std::uint16_t t) {
  Call c(kParaIdGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!name || !para) return c.fail(RES_INVALID_VALUE, 8);
  *para = 0;
  // 256 characters pass, 257 or more are refused. The scan stops after 257, so a very long name is
  // not read to its end.
  if (strnlen(name, 257) > 256) return c.fail(RES_PARA_NAME_TOO_LONG, 2);
  char buffer[257] = {};
  std::memcpy(buffer, name, strnlen(name, 256));
  if (std::uint64_t r = srv_Expand(buffer, 0, sizeof buffer); failed(r)) return c.callee(r, 6);
  // srv_Expand is given the whole buffer, so the last byte is set to 0 again before the name is
  // used as a string.
  buffer[256] = '\0';
  std::uint64_t id = 0;
  std::uint64_t r = srv_ParaIdGet(c.t(), buffer, owner, 0, &id);
  // The expected refusals get locations of their own; whatever else goes wrong shares location 6
  // with a failed srv_Expand.
  switch (errorId(r)) {
    case 0:
      *para = id;
      return c.end(RES_OK, 7);
    case SRV_NOT_FOUND:
      return c.fail(RES_PARA_NOT_FOUND, 3);
    case SRV_NAME_REFUSED_B:
      return c.fail(SRV_NAME_REFUSED_B, 4);
    case SRV_NAME_TOO_LONG:
      return c.fail(SRV_NAME_TOO_LONG, 5);
    default:
      return c.callee(r, 6);
  }
}

// Delivers one parameter of the block per call. The block's kind is checked only on MODE_FIRST,
// yet the block is handed to the link search on each step, so MODE_NEXT needs it too.
std::uint64_t parasGet(std::int32_t mode, std::uint64_t block, std::uint64_t* para, OutParaShortInfo* info,
                       std::uint16_t t) {
  Call c(kParasGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!para || !info) return c.fail(RES_INVALID_VALUE, 3);
  // Cleared before the mode is checked, so a refused step or the end of the walk leaves zeros and
  // not the parameter of the step before.
  std::memset(info, 0, sizeof *info);
  *para = 0;
  if (!modeValid(mode, g_paras)) return c.fail(RES_INVALID_VALUE, 4);
  if (mode == MODE_FIRST) {
    g_paras = Walk{};
    if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 2);
    // Set only after the kind check: a MODE_FIRST on a wrong object leaves no walk for MODE_NEXT
    // to continue.
    g_paras.started = true;
  }
  std::uint64_t child = 0;
  std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_CONTENT, block, g_paras.cursor, &child);
  if (errorId(r) == TMS_LINK_NONE) {
    g_paras.started = false;  // a walk that ended is started again by MODE_FIRST
    return c.end(RES_NO_PARA, 21);
  }
  // TMS_LINK_LAST still brings a child, so that parameter is delivered with RES_OK like the
  // others. The caller learns of the end only from RES_NO_PARA, once a step finds no link.
  if (failed(r) && errorId(r) != TMS_LINK_LAST) {
    g_paras.started = false;
    return c.callee(r, 31);
  }
  std::uint8_t buffer[SRV_PARA_SHORT_INFO_SIZE] = {};
  if (r = srv_ParaShortInfoGet(c.t(), child, buffer); failed(r)) return c.callee(r, 15);
  // The server's record is taken apart by byte offset: ioKind at 0, dataType at 4, a two-byte
  // length at 8 and 24 bytes of name at 24. Bytes 10 to 23 are not passed on.
  std::memcpy(&info->ioKind, buffer + 0, 4);
  std::memcpy(&info->dataType, buffer + 4, 4);
  std::memcpy(&info->length, buffer + 8, 2);
  std::memcpy(info->name, buffer + 24, 24);
  *para = child;
  return c.end(RES_OK, 12);
}

// Walks the parameters of a block or block type that go by the given name, with a position
// separate from that of gl_ParasGet. The name goes to the server on each step, so it is required
// with MODE_NEXT as well.
std::uint64_t parasWithNameGet(std::int32_t mode, std::uint64_t owner, const char* name, std::uint64_t* para,
                               std::uint16_t t) {
  Call c(kParasWithNameGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!name || !para) return c.fail(RES_INVALID_VALUE, 3);
  *para = 0;
  if (!modeValid(mode, g_parasWithName)) return c.fail(RES_INVALID_VALUE, 4);
  if (mode == MODE_FIRST) {
    g_parasWithName = Walk{};
    std::uint16_t kind = kindOf(owner);
    if (kind != OK_BLOCK && kind != OK_BLOCK_TYPE) return c.fail(RES_NOT_BLOCK, 2);
    g_parasWithName.started = true;
  }
  std::uint64_t id = 0;
  std::uint64_t r = srv_ParasWithNameGet(c.t(), mode, owner, name, g_parasWithName.cursor, &id);
  if (failed(r)) g_parasWithName.started = false;  // ended or broken: MODE_FIRST starts again
  // The end of the walk is a normal answer, so it is picked out before the general failure test.
  if (errorId(r) == RES_NO_PARA) return c.end(RES_NO_PARA, 21);
  if (failed(r)) return c.callee(r, 31);
  *para = id;
  return c.ok();
}

// Serves both value functions, which differ in function id and in who chooses the notation. The
// text is fetched into a local buffer, converted there and copied out at the end, so value is
// untouched when a step fails.
std::uint64_t paraValueGet(std::int32_t fid, std::uint64_t object, std::int32_t notation, char* value,
                           std::uint16_t t) {
  Call c(fid, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!value) return c.fail(RES_INVALID_VALUE, 10);
  std::uint64_t target = 0;
  // Parameter types are allowed here. When resolve returns false, c already holds the result to
  // hand back.
  if (!paras::resolve(c, object, true, &target)) return c.result();
  char buffer[257] = {};
  std::uint64_t r = srv_ParaValueGet(c.t(), target, buffer);
  // These two keep the server's own error id, so the caller can tell them from a general callee
  // failure at 28.
  if (isAnyOf(errorId(r), {SRV_VALUE_NOT_SETTABLE, SRV_VALUE_UNCHANGED})) return c.fail(errorId(r), 27);
  if (failed(r)) return c.callee(r, 28);
  r = srv_ValueFromIecConvert(c.t(), target, notation, buffer);
  // Error id 0x10259 does not stop the call: the text then in the buffer is delivered with RES_OK.
  if (failed(r) && errorId(r) != 0x10259) return c.callee(r, 25);
  buffer[256] = '\0';
  // Copies the text and its end only, at most 257 bytes; what lies behind it in the caller's array
  // stays.
  std::memcpy(value, buffer, std::strlen(buffer) + 1);
  return c.end(RES_OK, 26);
}

// Climbs the content links from a parameter to the first object that is not one. The gl_ and gld_
// forms differ only in the transaction mode passed as mode.
std::uint64_t paraBlockGet(std::uint64_t para, std::uint64_t* owner, std::int32_t mode, std::uint16_t t) {
  Call c(kParaBlockGet, t, mode, Via::Store);
  if (!c.begun()) return c.result();
  if (!owner) return c.fail(RES_INVALID_VALUE, 7);
  *owner = 0;
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  std::uint64_t up = para;
  // A parameter can lie inside another, so one step may not be enough. For an element in a
  // structure in a structure of a block, the loop runs three times and stops at the block.
  do {
    std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, up, &up);
    if (errorId(r) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, 3);
    if (failed(r)) return c.callee(r, 4);
  } while (kindOf(up) == OK_PARA);
  // A chart is met as its body; the caller is given the body's replication id instead. A block's
  // id is delivered as found.
  if (kindOf(up) == OK_JIX_BODY || kindOf(up) == OK_SFC_BODY)
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), up, &up); failed(r)) return c.callee(r, 5);
  *owner = up;
  return c.end(RES_OK, 6);
}

// Fills the record from the inside out: the parameter, its owner, then the chart body above the
// owner. Fields are written as they are found, so a failure part way leaves the earlier ones
// filled.
std::uint64_t paraGet(std::uint64_t para, OutParaData* out, std::uint16_t t) {
  Call c(kParaGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 3);
  std::memset(out, 0, sizeof *out);
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  char name[SRV_PARA_NAME_MAX + 1] = {};
  if (std::uint64_t r = srv_ParaNameGet(c.t(), para, name); failed(r)) return c.callee(r, 11);
  // Copies the whole zero-filled buffer, so paraName has to hold SRV_PARA_NAME_MAX + 1 bytes.
  std::memcpy(out->paraName, name, sizeof name);
  char comment[81] = {};
  if (std::uint64_t r = srv_ParaCommGet(c.t(), para, comment); failed(r)) return c.callee(r, 12);
  std::memcpy(out->comment, comment, 80);
  char path[SRV_PATH_SIZE] = {};
  std::uint64_t pathObject = 0;
  if (std::uint64_t r = srv_ObjectPathGet(c.t(), para, path, &pathObject); failed(r)) return c.callee(r, 13);
  // A path that copyFits does not take fails the call, at the same location as the path look-up.
  if (!copyFits(out->path, sizeof out->path, path)) return c.fail(RES_INVALID_VALUE, 13);
  // When the path look-up names a parameter, the search for the owner starts from that one; an
  // object of another kind is ignored and para itself is used.
  std::uint64_t from = kindOf(pathObject) == OK_PARA ? pathObject : para;

  std::uint64_t owner = 0;
  if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, from, &owner); failed(r)) return c.callee(r, 20);
  const void* rec = nullptr;
  // A block supplies its own name and that of its type, a chart body only its own. For other
  // owners both fields stay empty.
  if (kindOf(owner) == OK_BLOCK) {
    if (std::uint64_t r = recordRead(c.t(), owner, OK_BLOCK, rec::block::kSize, &rec); failed(r))
      return c.callee(r, 21);
    rec::block::name.get(rec, out->ownerName, 17);
    // The type id must be taken out now, because the next read points rec at the block type's
    // record.
    std::uint64_t type = rec::block::blockTypeId.get(rec);
    if (std::uint64_t r = recordRead(c.t(), type, OK_BLOCK_TYPE, rec::block_type::kSize, &rec); failed(r))
      return c.callee(r, 22);
    rec::block_type::name.get(rec, out->blockTypeName, 25);
  } else if (kindOf(owner) == OK_JIX_BODY) {
    if (std::uint64_t r = recordRead(c.t(), owner, OK_JIX_BODY, rec::jix_body::kSize, &rec); failed(r))
      return c.callee(r, 25);
    rec::jix_body::name.get(rec, out->ownerName, 23);
  }
  std::uint64_t body = 0;
  // The body above the owner gives chartName and chartPath. An owner with no parent ends the call
  // here, whereas gl_PrivParaDataAndIdsGet carries on with empty chart fields.
  if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, owner, &body); failed(r)) return c.callee(r, 27);
  if (std::uint64_t r = recordRead(c.t(), body, OK_JIX_BODY, rec::jix_body::kSize, &rec); failed(r))
    return c.callee(r, 28);
  rec::jix_body::name.get(rec, out->chartName, 23);
  char bodyPath[256] = {};
  std::uint64_t chart = 0;
  if (std::uint64_t r = srv_ObjectPathGet(c.t(), body, bodyPath, &chart); failed(r)) return c.callee(r, 31);
  if (!copyFits(out->chartPath, sizeof out->chartPath, bodyPath)) return c.fail(RES_INVALID_VALUE, 31);
  return c.end(RES_OK, 41);
}

}  // namespace
}  // namespace talvex::gl::paras_info

namespace talvex {

// Goes from the parameter's record to that of its parameter type, where the code is stored. *code
// is 0 if either read fails.
std::uint64_t gl_PrivParaDataTypeGet(std::uint64_t para, std::int32_t* code, std::uint16_t t) {
  using namespace gl::paras_info;
  Call c(kParaDataTypeGet, t, TM_READ, Via::Store);
  c.endLocations(5, 6);
  if (!c.begun()) return c.result();
  if (!code) return c.fail(RES_INVALID_VALUE, 7);
  *code = 0;
  const void* rec = nullptr;
  if (std::uint64_t r = recordRead(c.t(), para, OK_PARA, rec::para::kSize, &rec); failed(r))
    return c.callee(r, 2);
  std::uint64_t type = rec::para::paraTypeId.get(rec);
  if (std::uint64_t r = recordRead(c.t(), type, OK_PARA_TYPE, rec::para_type::kSize, &rec); failed(r))
    return c.callee(r, 3);
  *code = rec::para_type::dataType.get(rec);
  return c.end(RES_OK, 4);
}

// Takes the steps of paraGet for parameters and parameter types alike and adds the ids. It opens
// no Call, so the two lambdas below build the result word, and the transaction stays in the
// caller's hands on success and failure.
std::uint64_t gl_PrivParaDataAndIdsGet(std::uint16_t t, std::uint64_t object, OutParaData* out, std::uint64_t* owner,
                                    std::uint64_t* chart, std::uint64_t* cpu) {
  using namespace gl::paras_info;
  std::uint64_t w = 0;
  auto fail = [&](std::uint32_t code, std::uint16_t location) {
    rms_ResultSet(code, location, kParaDataAndIdsGet, &w);
    return w;
  };
  // Starts from the failed call's result word and records this function on top, where fail starts
  // from 0.
  auto callee = [&](std::uint64_t r, std::uint16_t location) {
    w = r;
    rms_ResultSet(RES_CALLEE_FAILED, location, kParaDataAndIdsGet, &w);
    return w;
  };
  if (!out || !owner || !chart || !cpu) return fail(RES_INVALID_VALUE, 4);
  std::memset(out, 0, sizeof *out);
  *owner = *chart = *cpu = 0;
  std::uint16_t kind = kindOf(object);
  if (kind != OK_PARA && kind != OK_PARA_TYPE) return fail(RES_NOT_PARA, 3);
  const void* rec = nullptr;
  // The record's content is not used; the read only has to succeed before names are asked for.
  if (std::uint64_t r =
          recordRead(t, object, kind, kind == OK_PARA ? rec::para::kSize : rec::para_type::kSize, &rec);
      failed(r))
    return callee(r, 2);
  char name[SRV_PARA_NAME_MAX + 1] = {};
  if (std::uint64_t r = srv_ParaNameGet(t, object, name); failed(r)) return callee(r, 11);
  std::memcpy(out->paraName, name, sizeof name);
  char comment[81] = {};
  if (std::uint64_t r = srv_ParaCommGet(t, object, comment); failed(r)) return callee(r, 12);
  std::memcpy(out->comment, comment, 80);

  char path[SRV_PATH_SIZE] = {};
  std::uint64_t pathObject = 0;
  // The link that leads to the owner depends on the kind: LK_CONTENT for a parameter,
  // LK_TYPE_MEMBER for a parameter type.
  std::uint16_t link = LK_CONTENT;
  if (kind == OK_PARA_TYPE) {
    link = LK_TYPE_MEMBER;
    if (std::uint64_t r = srv_ParaVarPathGet(t, object, path, &pathObject); failed(r)) return callee(r, 14);
    if (!copyFits(out->path, sizeof out->path, path)) return fail(RES_INVALID_VALUE, 14);
    // From here on owner and CPU are sought from the path's object, while name and comment have
    // already been taken from the object given.
    if (kindOf(pathObject) == OK_PARA_TYPE) object = pathObject;
  } else {
    if (std::uint64_t r = srv_ObjectPathGet(t, object, path, &pathObject); failed(r)) return callee(r, 13);
    if (!copyFits(out->path, sizeof out->path, path)) return fail(RES_INVALID_VALUE, 13);
    if (kindOf(pathObject) == OK_PARA) object = pathObject;
  }

  if (std::uint64_t r = tms_PcLinkParentGet(t, link, object, owner); failed(r)) return callee(r, 20);
  std::uint16_t ownerKind = kindOf(*owner);
  // The owner's kind decides which names are filled. An SFC body puts its name in chartName, not
  // ownerName, and no chart above it is looked up.
  switch (ownerKind) {
    case OK_BLOCK_TYPE:
      if (std::uint64_t r = recordRead(t, *owner, OK_BLOCK_TYPE, rec::block_type::kSize, &rec); failed(r))
        return callee(r, 24);
      rec::block_type::name.get(rec, out->blockTypeName, 25);
      break;
    case OK_BLOCK: {
      if (std::uint64_t r = recordRead(t, *owner, OK_BLOCK, rec::block::kSize, &rec); failed(r))
        return callee(r, 22);
      rec::block::name.get(rec, out->ownerName, 17);
      std::uint64_t type = rec::block::blockTypeId.get(rec);
      if (std::uint64_t r = recordRead(t, type, OK_BLOCK_TYPE, rec::block_type::kSize, &rec); failed(r))
        return callee(r, 23);
      rec::block_type::name.get(rec, out->blockTypeName, 25);
      break;
    }
    case OK_JIX_BODY:
      if (std::uint64_t r = recordRead(t, *owner, OK_JIX_BODY, rec::jix_body::kSize, &rec); failed(r))
        return callee(r, 25);
      rec::jix_body::name.get(rec, out->ownerName, 23);
      break;
    case OK_SFC_BODY:
      if (std::uint64_t r = recordRead(t, *owner, OK_SFC_BODY, rec::sfc_body::kSize, &rec); failed(r))
        return callee(r, 27);
      rec::sfc_body::name.get(rec, out->chartName, 23);
      break;
    default:
      break;
  }

  if (ownerKind == OK_BLOCK || ownerKind == OK_JIX_BODY) {
    std::uint64_t body = 0;
    std::uint64_t r = tms_PcLinkParentGet(t, link, *owner, &body);
    // An owner with nothing above it is no error here: chartName, chartPath and *chart just stay
    // empty or 0.
    if (failed(r) && errorId(r) != TMS_NO_PARENT) return callee(r, 41);
    if (!failed(r)) {
      if (r = recordRead(t, body, OK_JIX_BODY, rec::jix_body::kSize, &rec); failed(r)) return callee(r, 31);
      rec::jix_body::name.get(rec, out->chartName, 23);
      if (r = srv_ReplicationIdGet(t, body, chart); failed(r)) return callee(r, 32);
      char bodyPath[256] = {};
      std::uint64_t bodyChart = 0;
      if (r = srv_ObjectPathGet(t, body, bodyPath, &bodyChart); failed(r)) return callee(r, 33);
      if (!copyFits(out->chartPath, sizeof out->chartPath, bodyPath)) return fail(RES_INVALID_VALUE, 33);
    }
  }
  // Has to come after the record reads and the parent look-up, which need the body's id and not
  // its replication id.
  if (ownerKind == OK_JIX_BODY || ownerKind == OK_SFC_BODY)
    if (std::uint64_t r = srv_ReplicationIdGet(t, *owner, owner); failed(r)) return callee(r, 43);

  // The CPU is reached through the program that represents the object; the program's replication
  // id is what *cpu receives.
  std::uint64_t program = 0;
  if (std::uint64_t r = dots_RepresentativeIdGet2(t, object, TMS_REPRESENTATIVE_PROGRAM, &program); failed(r))
    return callee(r, 51);
  if (std::uint64_t r = srv_ReplicationIdGet(t, program, cpu); failed(r)) return callee(r, 52);
  // Success uses the same lambda, which records RES_OK at 101.
  return fail(RES_OK, 101);
}

}  // namespace talvex

namespace talvex::gl::paras_info {
namespace {

// Gives gl_PrivParaDataAndIdsGet the transaction it expects. On success the inner location, 101,
// is passed on as this call's own; a failure inside is recorded as a callee failure at 2.
std::uint64_t paraDataAndIdsGet(std::uint64_t object, OutParaData* out, std::uint64_t* owner, std::uint64_t* chart,
                                std::uint64_t* cpu, std::int32_t mode, std::uint16_t t) {
  Call c(kParaDataAndIdsGet, t, mode, Via::Store);
  if (!c.begun()) return c.result();
  std::uint64_t r = gl_PrivParaDataAndIdsGet(c.t(), object, out, owner, chart, cpu);
  std::uint32_t id = errorId(r);
  if (id == 0 || id == RES_NO_PARA) return c.end(id, rms_ErrorLocationGet(r));
  return c.callee(r, 2);
}

// Delivers the record of paraGet, but for a parameter whose root belongs to a chart it describes
// the connected source instead. A parameter with any other root owner is described as given.
std::uint64_t paraGetRec(std::uint64_t para, OutParaData* out, std::uint16_t t) {
  Call c(kParaGetRec, t, TM_READ, Via::Store);
  c.endLocations(11, 12);
  if (!c.begun()) return c.result();
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  if (!out) return c.fail(RES_INVALID_VALUE, 13);
  std::uint64_t root = 0, rootOwner = 0;
  // The connection is looked up for the root, so an element of a structure is followed through the
  // connection of the whole structure.
  if (std::uint64_t r = srv_RootParaIdOfStructElemGet(c.t(), para, &root, &rootOwner); failed(r))
    return c.callee(r, 3);
  if (kindOf(rootOwner) == OK_JIX_BODY) {
    std::uint64_t source = 0;
    std::int32_t unused = 0;
    if (std::uint64_t r = srv_ConnectingSourceGet(c.t(), root, &source, &unused); failed(r)) return c.callee(r, 4);
    std::int32_t code = 0;
    // The type is needed to choose: a source that is not a structure is described itself.
    if (std::uint64_t r = gl_PrivParaDataTypeGet(source, &code, c.t()); failed(r)) return c.callee(r, 6);
    if (code != SRV_DT_STRUCT) {
      para = source;
    } else {
      // A structure stands for its first element; one that is its only
      // element (165: delivered, and the last) counts like any other.
      std::uint8_t cursor[16] = {};
      std::uint64_t element = 0;
      std::uint64_t r = tms_PcLinkNext(c.t(), MODE_FIRST, LK_CONTENT, source, cursor, &element);
      if (errorId(r) == TMS_LINK_NONE) return c.fail(RES_INVALID_VALUE, 7);
      if (failed(r) && errorId(r) != TMS_LINK_LAST) return c.callee(r, 8);
      para = element;
    }
  }
  // Runs on the transaction of c, like the look-ups before it, and records its own result under
  // kParaGet.
  if (std::uint64_t r = paraGet(para, out, c.t()); failed(r)) return c.callee(r, 9);
  return c.end(RES_OK, 10);
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_ParaIdGet(TvObjectId owner, const char* name, TvObjectId* para, TvTransaction t) {
  // Declared before the helper runs, so it outlives the Call opened in there.
  const talvex::Serial serial;
  return paraIdGet(owner, name, para, t);
}

TALVEX_API TvResult gl_ParasGet(int32_t mode, TvObjectId block, TvObjectId* para, OutParaShortInfo* info,
                                TvTransaction t) {
  const talvex::Serial serial;
  return parasGet(mode, block, para, info, t);
}

TALVEX_API TvResult gl_ParasWithNameGet(int32_t mode, TvObjectId owner, const char* name, TvObjectId* para,
                                        TvTransaction t) {
  const talvex::Serial serial;
  return parasWithNameGet(mode, owner, name, para, t);
}

TALVEX_API TvResult gl_ParaValueGet2(TvObjectId para, char value[GL_PARA_VALUE_SIZE], TvTransaction t) {
  const talvex::Serial serial;
  return paraValueGet(kParaValueGet2, para, SRV_NOTATION_TOOLS, value, t);
}

TALVEX_API TvResult gl_ParaValueGet3(TvObjectId para, int32_t notation, char value[GL_PARA_VALUE_SIZE], TvTransaction t) {
  const talvex::Serial serial;
  return paraValueGet(kParaValueGet3, para, notation, value, t);
}

TALVEX_API TvResult gl_ParaBlockGet(TvObjectId para, TvObjectId* owner, TvTransaction t) {
  const talvex::Serial serial;
  return paraBlockGet(para, owner, TM_READ, t);
}

TALVEX_API TvResult gld_ParaBlockGet(TvObjectId para, TvObjectId* owner, TvTransaction t) {
  const talvex::Serial serial;
  return paraBlockGet(para, owner, TM_READ_LIGHT, t);
}

TALVEX_API TvResult gl_ParaGet(TvObjectId para, OutParaData* data, TvTransaction t) { const talvex::Serial serial; return paraGet(para, data, t); }

TALVEX_API TvResult gl_ParaGetRec(TvObjectId para, OutParaData* data, TvTransaction t) {
  const talvex::Serial serial;
  return paraGetRec(para, data, t);
}

TALVEX_API TvResult gl_ParaDataAndIdsGet(TvObjectId para, OutParaData* data, TvObjectId* owner, TvObjectId* chart,
                                         TvObjectId* cpu, TvTransaction t) {
  const talvex::Serial serial;
  return paraDataAndIdsGet(para, data, owner, chart, cpu, TM_READ, t);
}

TALVEX_API TvResult gld_ParaDataAndIdsGet(TvObjectId para, OutParaData* data, TvObjectId* owner, TvObjectId* chart,
                                          TvObjectId* cpu, TvTransaction t) {
  const talvex::Serial serial;
  return paraDataAndIdsGet(para, data, owner, chart, cpu, TM_READ_LIGHT, t);
}

}  // extern "C"

}  // namespace talvex::gl::paras_info
