// The server's names, authors and versions of objects, the data version and
// the variable names of objects.
//
// Where they live:
//   - names: the name field of the object's record (a parameter's name is its
//     parameter type's); renames keep the server's name index in step;
//   - a block type's version: its record's version field (5 characters);
//     every other version and every author: named attributes of the object
//     ("author", "version"; values.h).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Renames an object whose name is kept in its record: block types, sequences,
// watch lists, runtime groups, hierarchy folders and elements, enumeration
// types and values, units, equipment property types and properties, control
// modules and variables, declaration pools, messages. The name is checked
// (names.h) and must be free among the objects the name index keeps beside it
// (0x10020). A chart is renamed as srv_ChartWithReplicationCompleteRename
// does. a, b, c: accepted as the callers pass them (0).
uint64_t srv_ObjectRename(uint16_t t, const char* name, uint64_t object, int32_t a, int32_t b, int32_t c);
// The same with the name check and the uniqueness check in one call, for the
// kinds whose dependants carry the name (enumeration types and values, units,
// equipment property types and properties). A chart body renames its chart
// with it (srv_ChartWithReplicationCompleteRename), a block is renamed in its
// chart body (srv_BlockRename; 16 characters).
uint64_t srv_ObjectCompleteRename(uint16_t t, const char* name, uint64_t object, int32_t a, int32_t b);
// Whether srv_ObjectCompleteRename(name, object) would pass its checks, with
// nothing changed: 0, SRV_NAME_IN_USE (0x10020) when another object holds the
// name, or the refusal the rename would answer.
uint64_t srv_ObjectCompleteRenameCheck(uint16_t t, const char* name, uint64_t object);

// Checks a proposed name for a new object of a kind under owner: *generate is
// set to 1 when the name is taken (0x10020 is answered too) or empty, so that
// the caller has a name generated; info (SRV_NAME_CHECK_INFO bytes) gets the
// id of the holder (uint64 at 0) and the name checked (at 8, up to 68 bytes).
#define SRV_NAME_CHECK_INFO 104
uint64_t srv_ObjectNameCheck(uint16_t t, uint64_t owner, uint16_t kind, const char* name, void* info,
                             int32_t* generate);

// Renames a block of a Jix chart body. The request (SRV_BLOCK_RENAME_SIZE bytes): the new
// name (16 bytes) at 0, the old name (16 bytes) at 17; the old name must be
// the block's (else RES_INVALID_VALUE).
#define SRV_BLOCK_RENAME_SIZE 56
uint64_t srv_BlockRename(uint16_t t, const void* request, uint64_t body, uint64_t block);

// Author (40 characters; text of 41 bytes) and version (text of
// SRV_VERSION_SIZE bytes; a block type keeps 5 characters, other objects 8)
// of an object. An object without one reads as an empty text. A text longer
// than the object keeps is refused (RES_INVALID_VALUE).
#define SRV_AUTHOR_SIZE 41
#define SRV_VERSION_SIZE 9
uint64_t srv_ObjectAuthorGet(uint16_t t, uint64_t object, char* text);
uint64_t srv_ObjectAuthorSet(uint16_t t, uint64_t object, const char* text);
uint64_t srv_ObjectVersionGet(uint16_t t, uint64_t object, char* text);
uint64_t srv_ObjectVersionSet(uint16_t t, uint64_t object, const char* text);

// The variable path of a parameter (or parameter type): "chart\block.parameter"
// ("block type.parameter type" for a type) into path (SRV_PATH_SIZE bytes);
// pathObject (may be null) gets the object the path leads to: the parameter
// or parameter type itself. RES_NOT_PARA for other kinds.
#define SRV_PATH_SIZE 513
#define SRV_PARA_NAME_SIZE 68
uint64_t srv_ParaVarPathGet(uint16_t t, uint64_t para, char* path, uint64_t* pathObject);

// The data-management variable name of an object (SRV_DM_NAME_SIZE bytes):
// for a parameter "CPU.chart.block.parameter", for a block "CPU.chart.block",
// for a chart "CPU.chart"; other objects have none (an empty name).
#define SRV_DM_NAME_SIZE 268
uint64_t srv_DMVarNameGet(uint16_t t, uint64_t object, char* name);

#ifdef __cplusplus
}
#endif
