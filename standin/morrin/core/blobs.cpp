// Opaque data blocks: one block of bytes per owner object, kept as an object of
// its own (OK_BLOB, owned by the owner and tied to it by ILK_BLOB), so that the
// store's journal restores it when the transaction that changed it aborts.
#include "quassel.h"
#include "morrin/core/blobs.h"

#include <cstring>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/blob.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t { F_BLOB_CREATE = 0xE4B00, F_BLOB_GET, F_BLOB_LENGTH, F_BLOB_DELETE };

namespace blobsBl = rec::blob;

// The block of an owner: 0 with its id (0: the owner has none), or the error
// id of a failed look-up (RES_NOT_FOUND for an owner that does not exist).
std::uint32_t blobOf(std::uint16_t t, std::uint64_t owner, std::uint64_t* blob) {
  *blob = 0;
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(owner, &kind)) return e;
  if (kind == OK_NONE) return RES_NOT_FOUND;
  if (std::uint32_t e = eid(tms_ObjectAvail(t, owner))) return e;
  std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_BLOB, owner, blob));
  if (e == TMS_INVERSE_NONE) {
    *blob = 0;
    return 0;
  }
  return e;
}

// The record of a block with its stored length, checked against the record's size.
std::uint32_t blobRead(std::uint16_t t, std::uint64_t blob, const void** r, std::uint32_t* length) {
  if (std::uint32_t e = readRec(t, blob, OK_BLOB, blobsBl::kSize, r)) return e;
  std::uint32_t size = 0;
  if (std::uint32_t e = eid(tms_ObjectSizeGet(blob, &size))) return e;
  *length = blobsBl::length.get(*r);
  if (size < blobsBl::kData || size - blobsBl::kData < *length) return RES_DB_INCONSISTENT;
  return 0;
}

std::uint32_t blobCreate(std::uint16_t t, std::uint64_t owner, const void* data, std::size_t length) {
  if (!data && length) return RES_INVALID_VALUE;
  if (length > SRV_BLOB_MAX) return RES_INVALID_VALUE;
  Nested n(t);
  if (std::uint32_t e = n.begun()) return e;
  std::uint64_t old = 0;
  if (std::uint32_t e = blobOf(n.t(), owner, &old)) return e;
  if (old)
    if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), old))) return e;
  std::uint64_t blob = 0;
  if (std::uint32_t e =
          eid(tms_ObjectCreate(n.t(), OK_BLOB, static_cast<std::uint32_t>(blobsBl::kData + length), owner, &blob)))
    return e;
  void* w = nullptr;
  if (std::uint32_t e = eid(tms_ObjectWrite(n.t(), blob, &w))) return e;
  blobsBl::length.set(w, static_cast<std::uint32_t>(length));
  if (length) std::memcpy(static_cast<std::uint8_t*>(w) + blobsBl::kData, data, length);
  if (std::uint32_t e = eid(tms_InverseLinkSet(n.t(), ILK_BLOB, owner, blob))) return e;
  return n.commit();
}

}  // namespace

namespace blobsBl = talvex::rec::blob;

extern "C" {

uint64_t srv_BlobCreate(uint16_t t, uint64_t owner, const void* data, size_t length) {
  MORRIN_INJECT("srv_BlobCreate", F_BLOB_CREATE);
  return answer(blobCreate(t, owner, data, length), F_BLOB_CREATE);
}

uint64_t srv_BlobGet(uint16_t t, uint64_t owner, void* buffer, size_t size, size_t* length) {
  MORRIN_INJECT("srv_BlobGet", F_BLOB_GET);
  if (!length || (!buffer && size)) return answer(RES_INVALID_VALUE, F_BLOB_GET);
  *length = 0;
  std::uint64_t blob = 0;
  if (std::uint32_t e = blobOf(t, owner, &blob)) return answer(e, F_BLOB_GET);
  if (!blob) return answer(RES_NO_BLOB, F_BLOB_GET);
  const void* r = nullptr;
  std::uint32_t n = 0;
  if (std::uint32_t e = blobRead(t, blob, &r, &n)) return answer(e, F_BLOB_GET);
  *length = n;
  if (size < n) return answer(RES_INVALID_VALUE, F_BLOB_GET, 2);
  if (n) std::memcpy(buffer, static_cast<const std::uint8_t*>(r) + blobsBl::kData, n);
  return 0;
}

uint64_t srv_BlobLengthGet(uint16_t t, uint64_t owner, size_t* length) {
  MORRIN_INJECT("srv_BlobLengthGet", F_BLOB_LENGTH);
  if (!length) return answer(RES_INVALID_VALUE, F_BLOB_LENGTH);
  *length = 0;
  std::uint64_t blob = 0;
  if (std::uint32_t e = blobOf(t, owner, &blob)) return answer(e, F_BLOB_LENGTH);
  if (!blob) return answer(RES_NO_BLOB, F_BLOB_LENGTH);
  const void* r = nullptr;
  std::uint32_t n = 0;
  if (std::uint32_t e = blobRead(t, blob, &r, &n)) return answer(e, F_BLOB_LENGTH);
  *length = n;
  return 0;
}

uint64_t srv_BlobDelete(uint16_t t, uint64_t owner) {
  MORRIN_INJECT("srv_BlobDelete", F_BLOB_DELETE);
  std::uint64_t blob = 0;
  if (std::uint32_t e = blobOf(t, owner, &blob)) return answer(e, F_BLOB_DELETE);
  if (!blob) return answer(RES_NO_BLOB, F_BLOB_DELETE);
  return answer(eid(tms_ObjectDelete(t, blob)), F_BLOB_DELETE);
}

}  // extern "C"

}  // namespace talvex::morrin
