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

#include "dest_block_props.h"
#include "gl_error.h"

namespace talvex::gen::q2dest {
namespace {

// Function ids for the results of the two calls below; kNullAt is the location both use for a null
// props.
constexpr std::int32_t kSet = 0x21A90;
constexpr std::int32_t kGet = 0x21A91;
constexpr std::uint16_t kNullAt = 90;

namespace qp = rec::q2_dest_block_props;

}  // namespace

extern "C" {

TALVEX_API TvResult gen_Q2DestBlockPropertiesSet(TvObjectId chart, const Q2DestBlockProps* props, TvTransaction t) {
  Call c(kSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  // The guard comes before the test of props, so a call it refuses reports that even when props is
  // null.
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 1);
  if (!props) return c.fail(RES_INVALID_VALUE, kNullAt);
  void* p = nullptr;
  // Yields in p the writable record of the chart's properties. The two kinds passed are the one
  // wanted and the one to be replaced, and text2.end() is the length the record must have for the
  // writes below.
  if (std::uint64_t r = destPropsForWrite(c, chart, OK_Q2_DEST_BLOCK_PROPS, OK_Y5_DEST_BLOCK_PROPS,
                                          srv_Q2DestBlockPropertiesCreate, qp::text2.end(), &p);
      failed(r))
    return r;
  // The six fields are written together, so the caller must fill the whole structure; a field left
  // at zero replaces the stored value.
  destPropsText(p, qp::text1, props->text1);
  destPropsText(p, qp::text2, props->text2);
  destPropsText(p, qp::text3, props->text3);
  destPropsText(p, qp::text4, props->text4);
  qp::value1.set(p, props->value1);
  qp::value2.set(p, props->value2);
  return c.end(RES_OK, 12);
}

TALVEX_API TvResult gen_Q2DestBlockPropertiesGet(TvObjectId chart, Q2DestBlockProps* props, TvTransaction t) {
  Call c(kGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 1);
  if (!props) return c.fail(RES_INVALID_VALUE, kNullAt);
  // Cleared only after the checks above, so a call that fails there leaves the caller's structure
  // as it was.
  std::memset(props, 0, sizeof *props);
  const void* p = nullptr;
  if (std::uint64_t r = destPropsForRead(c, chart, OK_Q2_DEST_BLOCK_PROPS, qp::text2.end(), &p); failed(r))
    return r;
  // A chart without properties is not an error: the call succeeds and delivers the zeros set
  // above.
  if (!p) return c.end(RES_OK, 9);
  // Full record widths are copied, so the text members of the structure must be at least as wide
  // as the record's fields.
  std::memcpy(props->text1, qp::text1.raw(p), qp::text1.width);
  std::memcpy(props->text2, qp::text2.raw(p), qp::text2.width);
  std::memcpy(props->text3, qp::text3.raw(p), qp::text3.width);
  std::memcpy(props->text4, qp::text4.raw(p), qp::text4.width);
  qp::value1.get(p, props->value1);
  qp::value2.get(p, props->value2);
  return c.end(RES_OK, 9);
}

}  // extern "C"

}  // namespace talvex::gen::q2dest
