// The destination-block properties both families keep for the block a Jix
// chart becomes: the chart's body and block type, the properties object of
// the family found or made.
#include "dest_block_props.h"

#include <cstring>

#include <talvex/kinds.h>
#include <talvex/results.h>

#include <morrin.h>
#include <morrin/charts/dest_props.h>
#include <quassel.h>
#include <records/block_type.h>
#include <records/jix_body.h>

namespace talvex::gl::destprops {
namespace {

// The Jix chart body of a chart, and its record: 0 or the failure word.
std::uint64_t chartBody(Call& c, std::uint64_t chart, std::uint64_t* body, const void** record) {
  // Goes from the chart to its body and checks the kind at both ends, so a chart with another kind
  // of body is also refused as RES_NOT_CHART.
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, body); failed(r)) return c.callee(r, 3);
  if (kindOf(*body) != OK_JIX_BODY) return c.fail(RES_NOT_CHART, 4);
  if (std::uint64_t r = tms_ObjectRead(c.t(), *body, record); failed(r)) return c.callee(r, 5);
  // Both callers read interfaceId from this record, so it has to reach at least the end of that
  // field.
  if (!recordHolds(*body, rec::jix_body::interfaceId.end())) return c.fail(RES_DB_INCONSISTENT, 5);
  return 0;
}

}  // namespace
}  // namespace talvex::gl::destprops

namespace talvex {

// Hands out the writable properties record of one family, creating the block type and the
// properties object where they are missing. The caller's end says how far the record must reach.
std::uint64_t destPropsForWrite(Call& c, std::uint64_t chart, std::uint16_t kind, std::uint16_t otherKind,
                                DestPropsCreate create, std::size_t end, void** record) {
  std::uint64_t body = 0;
  const void* b = nullptr;
  if (std::uint64_t r = gl::destprops::chartBody(c, chart, &body, &b); failed(r)) return r;
  std::uint64_t type = rec::jix_body::interfaceId.get(b);
  if (type == 0)
    if (std::uint64_t r = srv_JixTypeCreate(c.t(), body, &type); failed(r)) return c.callee(r, 6);
  const void* tr = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), type, &tr); failed(r)) return c.callee(r, 7);
  if (!recordHolds(type, rec::block_type::destBlockPropsId.end())) return c.fail(RES_DB_INCONSISTENT, 7);
  std::uint64_t id = rec::block_type::destBlockPropsId.get(tr);
  if (id != 0) {
    const std::uint16_t k = kindOf(id);
    // A block type refers to one properties object. One of the other family is deleted, and
    // clearing id makes the creation below run; a kind of neither family is refused and left
    // alone.
    if (k == otherKind) {
      if (std::uint64_t r = tms_ObjectDelete(c.t(), id); failed(r)) return c.callee(r, 8);
      id = 0;
    } else if (k != kind) {
      return c.fail(RES_DB_INCONSISTENT, 9);
    }
  }
  if (id == 0)
    if (std::uint64_t r = create(c.t(), type, &id); failed(r)) return c.callee(r, 10);
  if (std::uint64_t r = tms_ObjectWrite(c.t(), id, record); failed(r)) return c.callee(r, 11);
  if (!recordHolds(id, end)) return c.fail(RES_DB_INCONSISTENT, 11);
  return 0;
}

// Creates and deletes nothing. A chart without a block type or without properties returns 0 with
// *record null, so the caller must test the record as well as the result.
std::uint64_t destPropsForRead(Call& c, std::uint64_t chart, std::uint16_t kind, std::size_t end,
                               const void** record) {
  *record = nullptr;
  std::uint64_t body = 0;
  const void* b = nullptr;
  if (std::uint64_t r = gl::destprops::chartBody(c, chart, &body, &b); failed(r)) return r;
  const std::uint64_t type = rec::jix_body::interfaceId.get(b);
  if (type == 0) return 0;
  const void* tr = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), type, &tr); failed(r)) return c.callee(r, 6);
  if (!recordHolds(type, rec::block_type::destBlockPropsId.end())) return c.fail(RES_DB_INCONSISTENT, 6);
  const std::uint64_t id = rec::block_type::destBlockPropsId.get(tr);
  if (id == 0) return 0;
  // Here an object of the other family is an error, whereas destPropsForWrite replaces it.
  if (kindOf(id) != kind) return c.fail(RES_NOT_DEST_BLOCK_PROPS, 7);
  const void* p = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), id, &p); failed(r)) return c.callee(r, 8);
  if (!recordHolds(id, end)) return c.fail(RES_DB_INCONSISTENT, 8);
  *record = p;
  return 0;
}

// Text longer than the field is cut to its width. The width may be at most 259, as width + 1 bytes
// of the buffer are given to srv_Expand, and text must not be null. The whole width is written
// back, so old content does not remain behind a shorter text.
void destPropsText(void* record, const rec::Text& field, const char* text) {
  char buffer[260] = {};
  std::memcpy(buffer, text, strnlen(text, field.width));
  srv_Expand(buffer, 0, static_cast<std::uint32_t>(field.width + 1));
  std::memcpy(static_cast<std::uint8_t*>(record) + field.off, buffer, field.width);
}

}  // namespace talvex
