// The block a Jix chart becomes, Y5 family: its destination-block properties
// read and written (each in a transaction of its own inside the caller's),
// the reference information of a block type in a program and the product
// family check of an object's controller.
#include <talvex/gl_y5upkeep.h>
#include <talvex/kinds.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/charts/dest_props.h>
#include <quassel.h>
#include <records/block_type.h>
#include <records/jix_body.h>
#include <records/y5_dest_block_props.h>

#include "dest_block_props.h"
#include "dots_representative.h"
#include "gl_error.h"

namespace talvex::gl::y5dest {
namespace {

constexpr std::int32_t kPropsGet = 0x31bc6;
constexpr std::int32_t kPropsSet = 0x31bc8;
constexpr std::int32_t kRefGet = 0x31b6e;
constexpr std::int32_t kOstra = 0x3014f;

constexpr std::uint16_t kNullAt = 90;

namespace dp = rec::y5_dest_block_props;

// Begins the transaction of the call's own inside a caller's: answers 0 or
// the failure word (recorded at 1).
std::uint64_t inner(Call& c) {
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 1);
  return 0;
}

// A stored text into a caller's field one byte longer, terminated.
void loadText(const void* record, const rec::Text& field, char* out) {
  std::memcpy(out, field.raw(record), field.width);
  out[field.width] = '\0';
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_Y5DestBlockPropertiesGet(TvObjectId chart, OutY5DestBlockProps* props, TvTransaction t) {
  Call c(kPropsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = inner(c); failed(r)) return r;
  if (!props) return c.fail(RES_INVALID_VALUE, kNullAt);
  std::memset(props, 0, sizeof *props);
  props->flagA = 1;
  props->flagC = 1;
  const void* p = nullptr;
  if (std::uint64_t r = destPropsForRead(c, chart, OK_Y5_DEST_BLOCK_PROPS, dp::flagD.end(), &p); failed(r)) return r;
  if (!p) return c.end(RES_OK, 9);
  props->flagA = dp::flagA.get(p);
  props->flagB = dp::flagB.get(p);
  props->flagC = dp::flagC.get(p);
  props->value16 = dp::value16.get(p);
  loadText(p, dp::text8, props->text8);
  loadText(p, dp::text24, props->text24);
  loadText(p, dp::text40, props->text40);
  loadText(p, dp::text51, props->text51);
  props->flagD = dp::flagD.get(p);
  return c.end(RES_OK, 9);
}

TALVEX_API TvResult gl_Y5DestBlockPropertiesSet(TvObjectId chart, const OutY5DestBlockProps* props,
                                                TvTransaction t) {
  Call c(kPropsSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = inner(c); failed(r)) return r;
  if (!props) return c.fail(RES_INVALID_VALUE, kNullAt);
  void* p = nullptr;
  if (std::uint64_t r = destPropsForWrite(c, chart, OK_Y5_DEST_BLOCK_PROPS, OK_Q2_DEST_BLOCK_PROPS,
                                          srv_Y5DestBlockPropertiesCreate, dp::flagD.end(), &p);
      failed(r))
    return r;
  dp::flagA.set(p, static_cast<std::uint8_t>(props->flagA));
  dp::flagB.set(p, static_cast<std::uint8_t>(props->flagB));
  dp::flagC.set(p, static_cast<std::uint8_t>(props->flagC));
  dp::value16.set(p, props->value16);
  destPropsText(p, dp::text8, props->text8);
  destPropsText(p, dp::text24, props->text24);
  destPropsText(p, dp::text40, props->text40);
  destPropsText(p, dp::text51, props->text51);
  dp::flagD.set(p, static_cast<std::uint8_t>(props->flagD));
  return c.end(RES_OK, 12);
}

TALVEX_API TvResult gl_Y5BlockTypeRefGet(TvObjectId object, int32_t code, uint16_t number, int32_t* info,
                                         TvTransaction t) {
  Call c(kRefGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!info) return c.fail(RES_INVALID_VALUE, kNullAt);
  *info = 0;
  if (std::uint64_t r = srv_BlockTypeRefInfoGet(c.t(), object, code, number, info); failed(r)) return c.callee(r, 2);
  return c.end(RES_OK, 4);
}

TALVEX_API TvResult gl_CheckForOstra(TvObjectId object, int32_t* answer, TvTransaction t) {
  Call c(kOstra, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!answer) return c.fail(RES_INVALID_VALUE, kNullAt);
  *answer = 0;
  std::uint64_t target = object;
  if (kindOf(object) != OK_CPU) {
    // Any other object stands for the program of its CPU; a chart for its body.
    std::uint64_t lookup = object;
    if (kindOf(object) == OK_CHART)
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &lookup); failed(r)) return c.callee(r, 2);
    std::uint64_t program = 0, cpu = 0;
    if (std::uint64_t r = dots_RepresentativeIdGet(c.t(), lookup, TMS_REPRESENTATIVE_PROGRAM, &program); failed(r))
      return c.callee(r, 3);
    if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), program, &cpu); failed(r)) return c.callee(r, 3);
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &target); failed(r)) return c.callee(r, 4);
  }
  std::int32_t unused = 0;
  if (std::uint64_t r = srv_CheckForOstra(c.t(), target, answer, &unused); failed(r)) return c.callee(r, 5);
  return c.end(RES_OK, 6);
}

}  // extern "C"

}  // namespace talvex::gl::y5dest
