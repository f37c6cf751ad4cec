// Object attributes: the kind-independent view of an object, comments of
// objects of almost every kind, and the property block.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <quassel.h>
#include <records/as_task.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/chart.h>
#include <records/cpu.h>
#include <records/family.h>
#include <records/global_var.h>
#include <records/hier_node.h>
#include <records/jix_body.h>
#include <records/proc_group.h>
#include <records/project.h>
#include <records/property.h>
#include <records/sfc_body.h>

#include "lookup_workers.h"
#include "gl_error.h"

namespace talvex::gl::attributes_comments {

using lookup::idOf;
using lookup::mark;
using lookup::markCallee;
namespace {

// Describes objects of many kinds in common output records: their attributes, their comment alone,
// and their property block. For attributes, attributesRead switches on the object's kind, reads
// the matching stored record and follows links for the rest, while comments and properties are
// fetched through server calls. The inner helpers answer 0 or a word marked with location and
// function id, and attributesExport hands such a word to its Call. Output records are zeroed
// first, and several later steps rely on that.
constexpr std::int32_t kAttributesGet = 0x30faa;
constexpr std::int32_t kAttributesGetV701 = 0x30fab;
constexpr std::int32_t kCommentGet = 0x30fc8;
constexpr std::int32_t kCommentSet = 0x30fc9;
constexpr std::int32_t kPropertiesGet = 0x30fda;
constexpr std::int32_t kPropertiesGetV80 = 0x30fdb;

// A byte offset: the value occupies bytes 16 to 19 of the results.
constexpr std::size_t kMappingValueAt = 16;  // int32 in the server's mapping results
constexpr std::size_t kParaCommentWidth = 80;
// Widths count characters without the terminator, so buffers are declared one larger.
constexpr std::size_t kCommentWidth = 256;

// Copies a stored text field into an output field (whole, ended).
void take(const rec::Text& field, const void* record, char* out, std::size_t size) { field.get(record, out, size); }

// The property text of an object with a property object (none: empty).
std::uint64_t propertyComment(std::uint16_t t, std::uint64_t property, char* out, std::size_t size, std::uint16_t loc,
                              std::int32_t fid) {
  // Writes nothing without a property object; the text is empty because attributesRead has already
  // cleared the record.
  if (!property) return 0;
  const void* p = nullptr;
  if (std::uint64_t r = recordRead(t, property, OK_PROPERTY, rec::property::kSize, &p); idOf(r))
    return markCallee(r, loc, fid);
  take(rec::property::text, p, out, size);
  return 0;
}

// The object path of a chart (or its body) into a field, ended: the place it
// lies in followed by its name, the text the look-up by path resolves.
std::uint64_t chartPath(std::uint16_t t, std::uint64_t chartOrBody, const char* name, char* out, std::size_t size,
                        std::uint16_t loc, std::int32_t fid) {
  char path[264];  // the server pads it on success; a failure leaves it unread
  std::uint32_t length = 0;
  if (std::uint64_t r = srv_HierPathGet(t, chartOrBody, path, sizeof path, &length); idOf(r))
    return markCallee(r, loc, fid);
  // At most 22 characters of the name are used, the same limit as the 23-byte name fields of
  // charts and bodies.
  std::size_t n = strnlen(name, 22);
  // The sum must stay below size to leave room for the terminator: with size 30, a path of 20 and
  // a name of 9 fit, a name of 10 is refused rather than cut.
  if (length + n >= size) return mark(RES_INVALID_VALUE, loc, fid);
  copyText(out, size, path, length);
  // Adds no terminator of its own; the byte behind the name must already be zero, which the
  // cleared output record provides.
  std::memcpy(out + length, name, n);
  return 0;
}

std::uint64_t mappingValue(std::uint16_t t, std::uint64_t blockType, std::int32_t* value, std::uint16_t loc,
                           std::int32_t fid) {
  std::uint8_t results[SRV_MAPPING_RESULTS_SIZE] = {};
  if (std::uint64_t r = srv_MappingResultsGet(t, blockType, results, 0); idOf(r)) return markCallee(r, loc, fid);
  // Copied bytewise because the results are a plain byte array.
  std::memcpy(value, results + kMappingValueAt, sizeof *value);
  return 0;
}

// The attribute read of both versions (v701: with the mapping values).
std::uint64_t attributesRead(std::uint16_t t, std::uint64_t id, OutObject* out, bool v701, std::int32_t fid) {
  // The pointer must not be null here; attributesExport checks it before calling.
  std::memset(out, 0, sizeof *out);
  std::uint16_t kind = kindOf(id);
  // The list has to match the cases of the switch below. There is no default case, so a kind added
  // only here would succeed with an empty record.
  if (!isAnyOf(kind, {16, 18, 19, 20, 21, 22, 23, 26, 27, 28, 31, 32})) return mark(RES_WRONG_KIND, 12, fid);
  // Every kind taken here reads its record below, with its checks, in one
  // store call; a read that fails answers at 11.
  const void* r = nullptr;
  // Leaves the record pointer in r for the case that called it, and returns 0 or a word already
  // marked with location 11.
  auto read = [&](std::size_t size) -> std::uint64_t {
    std::uint64_t e = recordRead(t, id, kind, size, &r);
    return idOf(e) ? markCallee(e, 11, fid) : 0;
  };
  std::uint64_t e = 0;
  switch (kind) {
    case OK_HIER_NODE:
      if ((e = read(rec::hier_node::kSize))) return e;
      take(rec::hier_node::name, r, out->name, 25);
      take(rec::hier_node::comment, r, out->comment, 81);
      out->kind = OET_HIER_NODE;
      break;
    case OK_AS_TASK:
      if ((e = read(rec::as_task::kSize))) return e;
      take(rec::as_task::name, r, out->name, 23);
      take(rec::as_task::comment, r, out->comment, 81);
      out->kind = OET_AS_TASK;
      break;
    case OK_GLOBAL_VAR: {
      if ((e = read(rec::global_var::kSize))) return e;
      take(rec::global_var::comment, r, out->comment, 81);
      out->kind = OET_GLOBAL_VAR;
      char name[52] = {};
      // SRV_NOT_FOUND is tolerated, so a variable without a symbol still delivers its comment and
      // kind.
      if (std::uint64_t n = srv_GlobalVarSymbolGet(t, id, name); !isAnyOf(idOf(n), {0, SRV_NOT_FOUND}))
        return markCallee(n, 35, fid);
      // The symbol buffer is larger than what is handed on: at most 24 characters reach the name.
      copyText(out->name, 25, name, 24);
      break;
    }
    case OK_CHART: {
      if ((e = read(rec::chart::kSize))) return e;
      take(rec::chart::name, r, out->name, 23);
      out->subKind = rec::chart::chartKind.get(r);
      out->kind = OET_CHART;
      std::uint64_t property = 0;
      // A chart's property id is asked of the server, whereas the two body kinds below carry it in
      // their own records.
      if (std::uint64_t p = srv_PropertyIdGet(t, id, &property); idOf(p)) return markCallee(p, 25, fid);
      if ((e = propertyComment(t, property, out->comment, kCommentWidth + 1, 27, fid))) return e;
      // Must follow the reading of the name, which chartPath appends to the place.
      if ((e = chartPath(t, id, out->name, out->path, sizeof out->path, 28, fid))) return e;
      break;
    }
    case OK_FAMILY:
      if ((e = read(rec::family::kSize))) return e;
      take(rec::family::name, r, out->name, 25);
      take(rec::family::comment, r, out->comment, 81);
      out->kind = OET_FAMILY;
      break;
    case OK_BLOCK_TYPE: {
      if ((e = read(rec::block_type::kSize))) return e;
      take(rec::block_type::name, r, out->name, 25);
      take(rec::block_type::comment, r, out->comment, 81);
      out->kind = OET_BLOCK_TYPE;
      out->attribute = rec::block_type::typeKind.get(r);
      if (v701) {
        std::int32_t value = 0;
        if ((e = mappingValue(t, id, &value, 20, fid))) return e;
        // For a block type, the first four bytes of typeName carry the mapping value as a raw
        // integer, not as text. A block delivers the same value in mappingValue, because its
        // typeName holds the type's name.
        std::memcpy(out->typeName, &value, sizeof value);
      }
      break;
    }
    case OK_BLOCK: {
      if ((e = read(rec::block::kSize))) return e;
      take(rec::block::name, r, out->name, 17);
      take(rec::block::comment, r, out->comment, 81);
      out->kind = OET_BLOCK;
      out->attribute = rec::block::instanceClass.get(r);
      // The block's record holds only the id of its type, so the type's record is read as well,
      // for its name.
      std::uint64_t type = rec::block::blockTypeId.get(r);
      const void* tr = nullptr;
      if (std::uint64_t x = recordRead(t, type, OK_BLOCK_TYPE, rec::block_type::kSize, &tr); idOf(x))
        return markCallee(x, 15, fid);
      take(rec::block_type::name, tr, out->typeName, sizeof out->typeName);
      std::uint64_t body = 0;
      // The body is found by going up the content link; its name becomes the parent name and also
      // the last part of the path.
      if (std::uint64_t x = tms_PcLinkParentGet(t, LK_CONTENT, id, &body); idOf(x)) return markCallee(x, 16, fid);
      const void* br = nullptr;
      if (std::uint64_t x = recordRead(t, body, OK_JIX_BODY, rec::jix_body::kSize, &br); idOf(x))
        return markCallee(x, 17, fid);
      take(rec::jix_body::name, br, out->parentName, sizeof out->parentName);
      // The chart's path goes to the path field; the sub-kind stays as it is.
      if ((e = chartPath(t, body, out->parentName, out->path, sizeof out->path, 18, fid))) return e;
      // The mapping value is looked up by the type's id, not the block's.
      if (v701 && (e = mappingValue(t, type, &out->mappingValue, 19, fid))) return e;
      break;
    }
    case OK_JIX_BODY:
      if ((e = read(rec::jix_body::kSize))) return e;
      take(rec::jix_body::name, r, out->name, 23);
      // A body answers as a chart: OK_JIX_BODY with sub-kind 1, OK_SFC_BODY with 2. For a chart
      // object the sub-kind is read from its record instead.
      out->kind = OET_CHART;
      out->subKind = 1;
      if ((e = propertyComment(t, rec::jix_body::propertyId.get(r), out->comment, kCommentWidth + 1, 21, fid)))
        return e;
      if ((e = chartPath(t, id, out->name, out->path, sizeof out->path, 23, fid))) return e;
      break;
    case OK_PROC_GROUP:
      if ((e = read(rec::proc_group::kSize))) return e;
      take(rec::proc_group::name, r, out->name, 23);
      take(rec::proc_group::comment, r, out->comment, 81);
      out->kind = OET_PROC_GROUP;
      out->attribute = rec::proc_group::attribute.get(r);  // the low half only
      break;
    case OK_SFC_BODY:
      if ((e = read(rec::sfc_body::kSize))) return e;
      take(rec::sfc_body::name, r, out->name, 23);
      out->kind = OET_CHART;
      out->subKind = 2;
      if ((e = propertyComment(t, rec::sfc_body::propertyId.get(r), out->comment, kCommentWidth + 1, 41, fid)))
        return e;
      // No path is built for this kind, so the path field stays empty.
      break;
    case OK_PROJECT:
      if ((e = read(rec::project::kSize))) return e;
      take(rec::project::name, r, out->name, 25);
      take(rec::project::comment, r, out->comment, 81);
      out->kind = OET_PROJECT;
      break;
    case OK_CPU: {
      if ((e = read(rec::cpu::kSize))) return e;
      take(rec::cpu::name, r, out->name, 25);
      out->kind = OET_CPU;
      std::uint64_t property = 0;
      // The CPU's comment comes from its property object, as a chart's does, and may be 256
      // characters long instead of 80.
      if (std::uint64_t p = srv_PropertyIdGet(t, id, &property); idOf(p)) return markCallee(p, 31, fid);
      if ((e = propertyComment(t, property, out->comment, kCommentWidth + 1, 33, fid))) return e;
      break;
    }
  }
  return 0;
}

// Wraps attributesRead in a Call for the three exported variants, which differ in transaction
// mode, function id and whether mapping values are wanted.
std::uint64_t attributesExport(std::uint64_t id, OutObject* out, std::uint16_t t, std::int32_t mode,
                               std::int32_t fid, bool v701) {
  Call c(fid, t, mode, Via::Store);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 3);
  // Works in c.t(), the Call's transaction, and not in the handle the caller passed.
  std::uint64_t w = attributesRead(c.t(), id, out, v701, fid);
  if (failed(w)) return c.callee(w, 2);
  return c.end(RES_OK, 51);
}

bool isCommentKind(std::uint16_t kind, bool write) {
  // The one kind whose comment can be read but not set.
  if (kind == OK_SEQ_TRIGGER) return !write;
  return isAnyOf(kind, {12, 13, 16, 18, 19, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30, 31, 32, 37, 63, 86, 91, 93, 94,
                        95, 96, 97, 98, 99, 100, 101, 109, 110});
}

// Serves both versions of the output record, which must share the field names used here. The v80
// flag only widens the admitted kinds by 109 and 110.
template <typename Out>
std::uint64_t propertiesRead(std::uint64_t id, Out* out, std::uint16_t t, std::int32_t fid, bool v80) {
  // Done before the Call, so the record is zeroed even when the call does not begin; a null
  // pointer is skipped here and refused below.
  if (out) std::memset(out, 0, sizeof *out);
  Call c(fid, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 3);
  std::uint16_t kind = kindOf(id);
  bool admitted = isAnyOf(kind, {12, 13, 19, 20, 22, 23, 32, 91, 93, 94, 95, 96, 97, 98, 99, 100, 101}) ||
                  (v80 && isAnyOf(kind, {109, 110}));
  if (!admitted) return c.fail(RES_NOT_SUPPORTED, 2);
  // The server fills a flat byte block, from which the fields are picked by offset.
  std::uint8_t record[SRV_PROPERTIES_SIZE] = {};
  if (std::uint64_t r = srv_ObjectPropertiesGet(c.t(), id, record); failed(r)) return c.callee(r, 21);
  copyText(out->comment, sizeof out->comment, reinterpret_cast<const char*>(record + SRV_PROPERTIES_COMMENT), 256);
  copyText(out->author, sizeof out->author, reinterpret_cast<const char*>(record + SRV_PROPERTIES_AUTHOR), 40);
  std::memcpy(out->timeStamp1, record + SRV_PROPERTIES_STAMP1, 6);
  std::memcpy(out->timeStamp2, record + SRV_PROPERTIES_STAMP2, 6);
  std::memcpy(&out->value, record + SRV_PROPERTIES_VALUE, sizeof out->value);
  // For these three kinds name and path come from the logical path; the others take the name from
  // the property block and keep an empty path.
  if (isAnyOf(kind, {OK_CHART, OK_BLOCK, OK_CPU})) {
    std::int32_t selector = 0;
    char first[260] = {}, second[260] = {}, name[260] = {};
    std::uint8_t flag = 0;
    if (std::uint64_t r = srv_LogicalPathGet(c.t(), id, &selector, first, second, name, &flag, 1, 0); failed(r))
      return c.callee(r, 30);
    copyText(out->name, sizeof out->name, name, 24);
    // The two parts may total 256 characters, so path needs 257 bytes: 200 and 56 pass, 200 and 57
    // are refused.
    if (strnlen(first, sizeof first) + strnlen(second, sizeof second) > 256) return c.fail(RES_INVALID_VALUE, 32);
    // Appending works because the memset at the top left path as an empty string.
    std::strcat(out->path, first);
    std::strcat(out->path, second);
  } else {
    copyText(out->name, sizeof out->name, reinterpret_cast<const char*>(record + SRV_PROPERTIES_NAME), 24);
  }
  return c.end(RES_OK, 40);
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_ObjectAttributesGet(TvObjectId object, OutObject* record, TvTransaction t) {
  // Constructed before the Call inside attributesExport and destroyed after it, so it spans the
  // whole read.
  const talvex::Serial serial;
  return attributesExport(object, record, t, TM_READ, kAttributesGet, false);
}

TALVEX_API TvResult gld_ObjectAttributesGet(TvObjectId object, OutObject* record, TvTransaction t) {
  const talvex::Serial serial;
  // Reports under the same function id as gl_ObjectAttributesGet and differs from it only in using
  // the light read mode.
  return attributesExport(object, record, t, TM_READ_LIGHT, kAttributesGet, false);
}

TALVEX_API TvResult gl_ObjectAttributesGetV7_01(TvObjectId object, OutObject* record, TvTransaction t) {
  const talvex::Serial serial;
  return attributesExport(object, record, t, TM_READ, kAttributesGetV701, true);
}

TALVEX_API TvResult gl_ObjectCommentGet(TvObjectId object, char comment[GL_COMMENT_SIZE], TvTransaction t) {
  // The caller's buffer must hold 257 bytes, whatever the object's kind.
  if (comment) std::memset(comment, 0, kCommentWidth + 1);
  Call c(kCommentGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!comment) return c.fail(RES_INVALID_VALUE, 3);
  std::uint16_t kind = kindOf(object);
  if (!isCommentKind(kind, false)) return c.fail(RES_NOT_SUPPORTED, 10);
  std::uint64_t id = object;
  // The comment of a chart or CPU is read from the object its replication id names. The kind is
  // taken again afterwards, because the choice of server call below must fit the new id.
  if (kind == OK_CHART || kind == OK_CPU) {
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &id); failed(r)) return c.callee(r, 15);
    kind = kindOf(id);
  }
  // Parameters and parameter types have a comment call of their own, with 80 characters instead of
  // 256.
  if (kind == OK_PARA_TYPE || kind == OK_PARA) {
    char text[kParaCommentWidth + 1] = {};
    if (std::uint64_t r = srv_ParaCommGet(c.t(), id, text); failed(r)) return c.callee(r, 21);
    copyText(comment, kCommentWidth + 1, text, kParaCommentWidth);
  } else {
    char text[SRV_COMMENT_SIZE] = {};
    if (std::uint64_t r = srv_ObjectCommentGet(c.t(), id, text); failed(r)) return c.callee(r, 22);
    copyText(comment, kCommentWidth + 1, text, kCommentWidth);
  }
  return c.end(RES_OK, 40);
}

TALVEX_API TvResult gl_ObjectCommentSet(TvObjectId object, const char* comment, TvTransaction t) {
  Call c(kCommentSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), object, 0, 0); failed(r)) return c.callee(r, 2);
  std::uint16_t kind = kindOf(object);
  if (!isCommentKind(kind, true)) return c.fail(RES_NOT_SUPPORTED, 10);
  bool para = kind == OK_PARA_TYPE || kind == OK_PARA;
  // A parameter comment of 80 characters is accepted and one of 81 refused; other kinds accept up
  // to 256.
  std::size_t width = para ? kParaCommentWidth : kCommentWidth;
  // The caller's text is read only up to its end; a longer one is refused, not cut.
  if (!comment || strnlen(comment, width + 1) > width) return c.fail(RES_INVALID_VALUE, 11);
  char text[kCommentWidth + 1] = {};
  // At most 256 bytes go into a zeroed buffer of 257, so the text is always terminated.
  std::memcpy(text, comment, strnlen(comment, width));
  if (para) {
    if (std::uint64_t r = srv_ParaCommSet(c.t(), object, text); failed(r)) return c.callee(r, 30);
  } else if (std::uint64_t r = srv_ObjectCommentSet(c.t(), object, text); failed(r)) {
    return c.callee(r, 31);
  }
  return c.end(RES_OK, 40);
}

TALVEX_API TvResult gl_ObjectPropertiesGet(TvObjectId object, OutObjectProperties* record, TvTransaction t) {
  const talvex::Serial serial;
  return propertiesRead(object, record, t, kPropertiesGet, false);
}

TALVEX_API TvResult gl_ObjectPropertiesGetV8_0(TvObjectId object, OutObjectPropertiesV8_0* record,
                                               TvTransaction t) {
  const talvex::Serial serial;
  // The last argument admits kinds 109 and 110, which gl_ObjectPropertiesGet answers with
  // RES_NOT_SUPPORTED.
  return propertiesRead(object, record, t, kPropertiesGetV80, true);
}

}  // extern "C"

}  // namespace talvex::gl::attributes_comments
