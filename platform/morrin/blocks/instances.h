// Services over the instances of a block type: the blocks of a type, a
// block's instance data block, Boolean attributes; the interface block type
// of an SFC type; and the icons the server keeps for block types.
#pragma once

#include <stdint.h>

#include "blocks.h"

#ifdef __cplusplus
extern "C" {
#endif

// The instance data block of a block: *db gets the stored record of the
// block's Y5 data block (OK_Y5_DB, its number at +78), valid for the
// transaction, or null when the block has none. RES_WRONG_KIND for an object
// that is no block, RES_NOT_FOUND for one that does not exist.
uint64_t srv_Block_Y5Db_Get(uint16_t t, uint64_t block, const void** db);

// Appends the blocks of a block type (its KK_BLOCK_OF_TYPE keys, in key
// order) to a caller's id vector. RES_WRONG_KIND for an object that is no
// block type.
uint64_t srv_BlockTypeBlocksGet(uint16_t t, uint64_t type, SrvIdVector* blocks);

// Sets a named Boolean attribute of an object (srv_AttrSet, values.h): value
// non-zero is kept as "1", zero as "0".
uint64_t srv_AttrBoolSet(uint16_t t, uint64_t object, const char* name, int32_t value);

// The interface block type of an SFC type (a block type whose BlockTypeRecord
// +183 is 1), tied to it over ILK_SFC_INTERFACE_TYPE. RES_NOT_FOUND when the
// SFC type has none; RES_WRONG_KIND for a type that is no SFC type. first and
// second are reserved: callers pass 0 (else RES_INVALID_VALUE).
uint64_t srv_SfcTypeInterfaceBlockTypeGet(uint16_t t, uint64_t sfcType, uint64_t* interfaceType, int32_t first,
                                          int32_t second);

// Icons of block types: the bytes of an icon file, kept by the server as an
// object of its own tied to the type (ILK_ICON); the server reads no more of
// the format than that an icon is 1 to SRV_ICON_MAX bytes.
#define SRV_ICON_MAX 65536
// Reads the icon from a file of the database's data folder (the file names
// rms_FileOpen accepts; others are refused with its answer 0x600E1) and keeps
// it for a block type, replacing an icon it had. RES_INVALID_VALUE for an
// empty file or one larger than SRV_ICON_MAX.
uint64_t srv_IconFileReadAndCreate(uint16_t t, uint64_t blockType, const char* file);
// The icon of a block type, of a block (its block type's) or of an object of
// kind 25 (its own): *data gets a copy in server memory (free it with
// srv_MemoryDeallocate) and *size its length, or null and 0 when there is
// none; *source 1 for the object's own icon, 2 for its block type's, 0 for
// none. RES_WRONG_KIND for other kinds.
uint64_t srv_IconGet(uint16_t t, uint64_t object, void** data, int32_t* size, int32_t* source);
// Deletes the icon of a block type (nothing to do when it has none).
uint64_t srv_IconDelete(uint16_t t, uint64_t blockType);

#ifdef __cplusplus
}
#endif
