// The block a Jix chart becomes, Q2 family: its destination-block properties
// written (creating the chart's block type and the properties object, and
// replacing a Y5 one) and read back, each in a transaction of its own inside
// the caller's.
#include <talvex/gen_q2dest.h>
#include <talvex/kinds.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/charts/dest_props.h>
#include <quassel.h>
#include <records/block_type.h>
#include <records/jix_body.h>
#include <records/q2_dest_block_props.h>

#include "gl_error.h"

namespace talvex {
namespace {

constexpr std::int32_t kSet = 0x21A90;
constexpr std::int32_t kGet = 0x21A91;
constexpr std::uint16_t kNullAt = 90;

namespace qp = rec::q2_dest_block_props;

std::uint64_t chartBody(Call& c, std::uint64_t chart, std::uint64_t* body, const void** record) {
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, body); failed(r)) return c.callee(r, 3);
  if (kindOf(*body) != OK_JIX_BODY) return c.fail(RES_NOT_CHART, 4);
  if (std::uint64_t r = tms_ObjectRead(c.t(), *body, record); failed(r)) return c.callee(r, 5);
  if (!recordHolds(*body, rec::jix_body::interfaceId.end())) return c.fail(RES_DB_INCONSISTENT, 5);
  return 0;
}

// A caller's text into its stored width: at most width characters, brought
// to the width on a copy so that the whole width stays text.
void storeText(void* record, const rec::Text& field, const char* text) {
  char buffer[260] = {};
  std::memcpy(buffer, text, strnlen(text, field.width));
  srv_Expand(buffer, 0, static_cast<std::uint32_t>(field.width + 1));
  std::memcpy(static_cast<std::uint8_t*>(record) + field.off, buffer, field.width);
}

}  // namespace
}  // namespace talvex

using namespace talvex;

extern "C" {

TALVEX_API TvResult gen_Q2DestBlockPropertiesSet(TvObjectId chart, const Q2DestBlockProps* props, TvTransaction t) {
  Call c(kSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 1);
  if (!props) return c.fail(RES_INVALID_VALUE, kNullAt);
  std::uint64_t body = 0;
  const void* b = nullptr;
  if (std::uint64_t r = chartBody(c, chart, &body, &b); failed(r)) return r;
  std::uint64_t type = rec::jix_body::interfaceId.get(b);
  if (type == 0)
    if (std::uint64_t r = srv_JixTypeCreate(c.t(), body, &type); failed(r)) return c.callee(r, 6);
  const void* tr = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), type, &tr); failed(r)) return c.callee(r, 7);
  if (!recordHolds(type, rec::block_type::destBlockPropsId.end())) return c.fail(RES_DB_INCONSISTENT, 7);
  std::uint64_t id = rec::block_type::destBlockPropsId.get(tr);
  if (id != 0) {
    const std::uint16_t kind = kindOf(id);
    if (kind == OK_Y5_DEST_BLOCK_PROPS) {
      if (std::uint64_t r = tms_ObjectDelete(c.t(), id); failed(r)) return c.callee(r, 8);
      id = 0;
    } else if (kind != OK_Q2_DEST_BLOCK_PROPS) {
      return c.fail(RES_DB_INCONSISTENT, 9);
    }
  }
  if (id == 0)
    if (std::uint64_t r = srv_Q2DestBlockPropertiesCreate(c.t(), type, &id); failed(r)) return c.callee(r, 10);
  void* p = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), id, &p); failed(r)) return c.callee(r, 11);
  if (!recordHolds(id, qp::text2.end())) return c.fail(RES_DB_INCONSISTENT, 11);
  storeText(p, qp::text1, props->text1);
  storeText(p, qp::text2, props->text2);
  storeText(p, qp::text3, props->text3);
  storeText(p, qp::text4, props->text4);
  qp::value1.set(p, props->value1);
  qp::value2.set(p, props->value2);
  return c.end(RES_OK, 12);
}

TALVEX_API TvResult gen_Q2DestBlockPropertiesGet(TvObjectId chart, Q2DestBlockProps* props, TvTransaction t) {
  Call c(kGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 1);
  if (!props) return c.fail(RES_INVALID_VALUE, kNullAt);
  std::memset(props, 0, sizeof *props);
  std::uint64_t body = 0;
  const void* b = nullptr;
  if (std::uint64_t r = chartBody(c, chart, &body, &b); failed(r)) return r;
  const std::uint64_t type = rec::jix_body::interfaceId.get(b);
  if (type == 0) return c.end(RES_OK, 9);
  const void* tr = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), type, &tr); failed(r)) return c.callee(r, 6);
  if (!recordHolds(type, rec::block_type::destBlockPropsId.end())) return c.fail(RES_DB_INCONSISTENT, 6);
  const std::uint64_t id = rec::block_type::destBlockPropsId.get(tr);
  if (id == 0) return c.end(RES_OK, 9);
  if (kindOf(id) != OK_Q2_DEST_BLOCK_PROPS) return c.fail(RES_NOT_DEST_BLOCK_PROPS, 7);
  const void* p = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), id, &p); failed(r)) return c.callee(r, 8);
  if (!recordHolds(id, qp::text2.end())) return c.fail(RES_DB_INCONSISTENT, 8);
  std::memcpy(props->text1, qp::text1.raw(p), qp::text1.width);
  std::memcpy(props->text2, qp::text2.raw(p), qp::text2.width);
  std::memcpy(props->text3, qp::text3.raw(p), qp::text3.width);
  std::memcpy(props->text4, qp::text4.raw(p), qp::text4.width);
  qp::value1.get(p, props->value1);
  qp::value2.get(p, props->value2);
  return c.end(RES_OK, 9);
}

}  // extern "C"
