// The SFC runtime of a controller program and its replacement. The runtime
// is made of the program's system block types, those whose names begin with
// '@': the runtime-system type "@SFC_RTS", and the SFC interpreter's own
// types that it references (every other '@' type). Replacing a type renews
// its interface stamp (BlockTypeRecord +466), so that everything generated
// from it counts as out of date; each replaced type is reported in the
// server's message list (srv_ErrorMessageListGet, eleset.h).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// What the interpreter step hands on (24 bytes): the kind the caller gave,
// the number of types it replaced, the program's id in two halves, the CPU's
// family and the caller's flags.
typedef struct SrvSfcDescriptor {
  int32_t kind;
  int32_t replaced;
  uint32_t programLow;
  uint32_t programHigh;
  int32_t family;
  int32_t flags;
} SrvSfcDescriptor;

// The import list (112 bytes): the caller's mode and interpreter number, and
// the interpreter's types that the runtime-system type takes (at most
// SRV_SFC_IMPORT_MAX ids; the companion count tells how many).
#define SRV_SFC_IMPORT_MAX 13
typedef struct SrvSfcImportList {
  int32_t mode;
  uint16_t number;
  uint16_t reserved;
  uint64_t types[SRV_SFC_IMPORT_MAX];
} SrvSfcImportList;

// More system types than an import list holds.
#define SRV_SFC_IMPORT_FULL 0x100CEu

// Replaces the interpreter's types of the program of cpu (every '@' type but
// "@SFC_RTS") and fills descriptor. RES_NOT_CPU for another object.
uint64_t srv_SfcInterpreterAndReferencedBlocktypesReplace(uint16_t t, uint64_t cpu, int32_t kind,
                                                          SrvSfcDescriptor* descriptor, int32_t flags);
// The import list of the program of cpu after the interpreter step that
// filled descriptor: mode and number as given, the interpreter's types;
// count gets their number. RES_INVALID_VALUE when the descriptor names
// another program; SRV_SFC_IMPORT_FULL for more than SRV_SFC_IMPORT_MAX types.
uint64_t srv_SfcBlocktypeImportlistCreate(uint16_t t, int32_t mode, uint16_t number, uint64_t cpu,
                                          SrvSfcDescriptor descriptor, SrvSfcImportList* list, int32_t* count);
// Replaces the runtime-system type rtsType with the types of the list: renews
// its stamp and reports it and each listed type; on a Y5 CPU the list's
// number becomes the program's SFC interpreter FB (srv_Y5FB300Exchange) when
// the program keeps generation data (its Y5 mapping-results object).
// RES_NOT_BLOCK_TYPE for another object; RES_BLOCK_TYPE_NOT_FOUND (0x10046)
// for a type that is no system type; RES_INVALID_VALUE for a count outside
// 0..SRV_SFC_IMPORT_MAX or a listed type that is no type of the same program.
// mode: as the callers pass it (1). All or nothing.
uint64_t srv_SfcBlockTypeReplace(uint16_t t, SrvSfcImportList list, int32_t count, uint64_t rtsType, int32_t mode);

#ifdef __cplusplus
}
#endif
