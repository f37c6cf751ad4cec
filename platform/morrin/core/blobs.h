// Opaque data blocks kept on objects in the database: one per owner, which
// tools such as the IEC view and the run sequences' editors store there.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// One block of bytes per owner object, kept in the database (an abort of the
// transaction that changed it restores it). A new block replaces the owner's
// old one. A block holds at most SRV_BLOB_MAX bytes (0 bytes is a block too).
// Answers: RES_NO_BLOB (65745) when the owner has no block;
// RES_INVALID_VALUE for a null pointer the call needs, a length above
// SRV_BLOB_MAX, or a buffer smaller than the block (nothing is copied, length
// still tells the block's size); RES_NOT_FOUND for an owner that does not
// exist.
#define SRV_BLOB_MAX ((size_t)16 * 1024 * 1024)
// Creates or replaces the owner's block with length bytes of data (data may
// be null when length is 0).
uint64_t srv_BlobCreate(uint16_t t, uint64_t owner, const void* data, size_t length);
// Copies the owner's block into buffer (size bytes); length gets its size.
uint64_t srv_BlobGet(uint16_t t, uint64_t owner, void* buffer, size_t size, size_t* length);
// The size of the owner's block.
uint64_t srv_BlobLengthGet(uint16_t t, uint64_t owner, size_t* length);
// Deletes the owner's block.
uint64_t srv_BlobDelete(uint16_t t, uint64_t owner);

#ifdef __cplusplus
}
#endif
