// Tolvane, the controller offline/online access library. Talvex binds it at
// run time: the module file is taken from the folder the Talvex library
// itself was loaded from (never looked up through the search path) and each
// function is bound by name on first use. Its functions are listed in
// tolvane_functions.def.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <talvex/gl_records.h>
#include <talvex/modes.h>     /* Y5BlockType and its values */
#include <talvex/results.h>   /* WRAP_NOT_AVAIL */

// The module's file name in the installation's library folder: its SONAME,
// with the major version of the build (standin/CMakeLists.txt).
#define TOLVANE_MODULE_FILE "libtalvex_tolvane.so.0"

// The address of an element: byte number and bit number, three bytes.
typedef struct __attribute__((packed)) ElAddress {
  uint16_t wByteNo;
  uint8_t yBitNo;
} ElAddress;

// The position of a walk over block dependencies.
typedef struct DependencyIterator {
  uint32_t _node;
  int32_t _index;
} DependencyIterator;

// The task resources of an OB (ModuleTaskResourcesGet, offline and online):
// six bytes, a uint16 at 0 and a uint32 at 2 (unaligned: read it with
// memcpy).
#define Y5_TASK_RESOURCES_SIZE 6
#define Y5_TASK_RESOURCES_VALUE16 0
#define Y5_TASK_RESOURCES_VALUE32 2
typedef struct Y5TaskResources {
  unsigned char bytes[Y5_TASK_RESOURCES_SIZE];
} Y5TaskResources;

// The block reference data of a block (y5off_BlockRefAllCreate), 12 bytes: a
// uint32 value at 0, a 16-bit state word at 8 (a result of the library, read
// through y5off_Result), a flag byte at 10.
#define Y5_BLOCK_REF_INFO_SIZE 12
#define Y5_BLOCK_REF_INFO_VALUE 0
#define Y5_BLOCK_REF_INFO_STATE 8
#define Y5_BLOCK_REF_INFO_FLAG 10
typedef struct Y5BlockRefInfo {
  unsigned char bytes[Y5_BLOCK_REF_INFO_SIZE];
} Y5BlockRefInfo;

#ifdef __cplusplus
static_assert(sizeof(ElAddress) == 3, "an element address is three bytes");
static_assert(sizeof(Y5BlockType) == 4, "a block type is passed as 32 bits");
static_assert(sizeof(DependencyIterator) == 8, "node and index");
static_assert(sizeof(Y5TaskResources) == 6 && sizeof(Y5BlockRefInfo) == 12, "the library's record sizes");
#endif

// The result word: the code in bits 0-12 (0 success), a class in bits 13-19
// and a facility in bits 20-31.
#define Y5_RESULT_CODE_MASK 0x1FFFu

#ifdef __cplusplus
extern "C" {
#endif

#define TV_RESULT_WORD uint32_t
#define TV_RESULT_SHORT uint16_t
#define TV_RESULT_BYTE uint8_t
#define TV_RESULT_ERRH void
#define TV_FN(result, name, params, args, traced) TV_RESULT_##result name params;
#include "tolvane_functions.def"
#undef TV_FN

#ifdef __cplusplus
}
#endif
