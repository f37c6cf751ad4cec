// The contact blocks of a block, delivered in a vector the caller owns.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstddef>
#include <cstring>

#include <morrin.h>

#include "gl_error.h"

namespace talvex::gl::contact_blocks {
namespace {

constexpr std::int32_t kContactBlocks = 0x30730;

// The server fills a GlContactBlockVector through its address, so the element size, the block and
// direction offsets and the start of the inline storage must match the server's own layout; a
// difference stops the build here.
static_assert(sizeof(OutContactBlock) == SRV_CONTACT_BLOCK_SIZE);
static_assert(offsetof(OutContactBlock, block) == SRV_CONTACT_ID);
static_assert(offsetof(OutContactBlock, direction) == SRV_CONTACT_DIRECTION);
static_assert(sizeof(GlContactBlockVector) == sizeof(SrvContactBlockVector));
static_assert(offsetof(GlContactBlockVector, inlineRoom) == offsetof(SrvContactBlockVector, inlineRoom));

std::uint64_t contactBlocks(std::uint64_t block, GlContactBlockVector& blocks, std::uint16_t* count, std::uint16_t t) {
  Call c(kContactBlocks, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  GlContactBlockVector found;  // the server's result
  // Tested before blocks is touched, so a null count leaves the caller's vector as it was; every
  // failure further down leaves it empty with a count of 0.
  if (!count) return c.fail(RES_INVALID_VALUE, 2);
  blocks.Clear();
  *count = 0;
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 3);
  std::int32_t n = 0;
  std::uint64_t r = srv_ContactConnectionBlocksGet(c.t(), block, 1, &found, &n);
  // Tested ahead of the general failure check, so that a block without contacts ends as success
  // with an empty vector.
  if (errorId(r) == RES_NO_ITEM) return c.end(RES_OK, 4);
  if (failed(r)) return c.callee(r, 5);
  // The count goes out in 16 bits: 65535 still fits, 65536 is refused before anything is copied.
  if (n < 0 || n > 0xFFFF) return c.fail(RES_DB_INCONSISTENT, 6);
  for (std::int32_t i = 0; i < n; ++i) {
    const OutContactBlock& from = found.At(i);
    OutContactBlock zero;
    std::memset(&zero, 0, sizeof zero);
    // What Add returns, less one, is the new element's index; the reference is taken afresh in
    // each pass, after the vector has grown.
    OutContactBlock& to = blocks.At(blocks.Add(zero) - 1);
    std::memcpy(to.typeName, from.typeName, sizeof to.typeName);
    std::memcpy(to.text25, from.text25, sizeof to.text25);
    std::memcpy(to.comment, from.comment, sizeof to.comment);
    std::memcpy(to.text157, from.text157, sizeof to.text157);
    to.block = from.block;
    std::memcpy(to.name, from.name, sizeof to.name);
    std::memcpy(to.chartName, from.chartName, sizeof to.chartName);
    std::memcpy(to.chartPath, from.chartPath, sizeof to.chartPath);
    to.direction = from.direction;
  }
  *count = static_cast<std::uint16_t>(n);
  return c.end(RES_OK, 7);
}

}  // namespace
}  // namespace talvex::gl::contact_blocks

TALVEX_API TvResult gl_ContactConnectionBlocksGet(TvObjectId block, GlContactBlockVector& blocks, uint16_t* count,
                                                  TvTransaction t) {
  const talvex::Serial serial;
  return talvex::gl::contact_blocks::contactBlocks(block, blocks, count, t);
}
