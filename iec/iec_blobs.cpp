// Opaque data blocks that IEC tools keep on objects: their length, content,
// a new content and their removal. The library hands the arguments to the
// server unchanged; a chart or CPU keeps its block on its body or program.
#include <talvex/iec.h>

#include <morrin.h>
#include <morrin/iec/iec.h>

#include "gl_error.h"
#include "iec_steps.h"

namespace talvex::iec::blobs {
namespace {

constexpr std::int32_t kBlobRead = 0x50064;
constexpr std::int32_t kBlobWrite = 0x50065;
constexpr std::int32_t kBlobDelete = 0x50066;
constexpr std::int32_t kBlobLengthGet = 0x50067;

enum class Side { Reader, Writer };

// The object that keeps the block of an object: a chart's body, a CPU's
// program, any other object itself.
std::uint64_t ownerOf(Call& c, std::uint64_t object, std::uint64_t* owner) {
  *owner = object;
  if (isAnyOf(kindOf(object), {OK_CHART, OK_CPU})) return srv_ReplicationIdGet(c.t(), object, owner);
  return 0;
}

// Runs one blob call of the server for the object's owner and ends the frame:
// success and (for the readers) RES_NO_BLOB commit an own transaction; the
// writers abort it on RES_NO_BLOB as on every failure.
template <typename ServerCall>
std::uint64_t blobCall(std::int32_t fid, Side side, std::uint64_t object, std::uint16_t t, ServerCall server) {
  bool reader = side == Side::Reader;
  Call c(fid, t, reader ? TM_READ : TM_WRITE, reader ? Via::Store : Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t owner = 0;
  if (std::uint64_t r = ownerOf(c, object, &owner); failed(r)) return c.callee(r, 2);
  std::uint64_t r = server(c.t(), owner);
  if (!failed(r)) return c.end(RES_OK, reader ? 10 : 40);
  if (errorId(r) == RES_NO_BLOB) return reader ? c.end(RES_NO_BLOB, 11) : c.fail(RES_NO_BLOB, 11);
  return c.callee(r, 12);
}

}  // namespace

extern "C" {

TALVEX_API TvResult iec_BlobLengthGet(TvObjectId object, size_t* length, TvTransaction t) {
  return blobCall(kBlobLengthGet, Side::Reader, object, t,
                  [&](std::uint16_t h, std::uint64_t owner) { return srv_BlobLengthGet(h, owner, length); });
}

TALVEX_API TvResult iec_BlobRead(TvObjectId object, void* buffer, size_t size, size_t* length, TvTransaction t) {
  return blobCall(kBlobRead, Side::Reader, object, t,
                  [&](std::uint16_t h, std::uint64_t owner) { return srv_BlobGet(h, owner, buffer, size, length); });
}

TALVEX_API TvResult iec_BlobWrite(TvObjectId object, const void* data, size_t length, TvTransaction t) {
  return blobCall(kBlobWrite, Side::Writer, object, t,
                  [&](std::uint16_t h, std::uint64_t owner) { return srv_BlobCreate(h, owner, data, length); });
}

TALVEX_API TvResult iec_BlobDelete(TvObjectId object, TvTransaction t) {
  return blobCall(kBlobDelete, Side::Writer, object, t,
                  [&](std::uint16_t h, std::uint64_t owner) { return srv_BlobDelete(h, owner); });
}

}  // extern "C"

}  // namespace talvex::iec::blobs
