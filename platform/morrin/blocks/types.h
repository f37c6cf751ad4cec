// Block types: their selection filters, the mapping onto controller
// resources, fail-safe checks, comparisons, deletion and renaming.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <talvex/platform/server.h>

#include "../generation/y5.h"
#include "../runtime/mapping.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- Selection filters over block types -----------------------------------
//
// Predicates (non-zero: take the type) that walks pass to the store and that
// the readers ask directly; each tests the fields named.
// BlockTypeRecord +183 (type body) neither 1 (SFC) nor 2 (Jix).
int32_t srv_SelectBlockTypesWithOtherBody(uint16_t t, uint64_t id);
// BlockTypeRecord +183 is 1, or the type is owned by an SFC body.
int32_t srv_SelectBlockTypesWithSfcBody(uint16_t t, uint64_t id);
// BlockTypeRecord +183 is 2, or the type is owned by a Jix body.
int32_t srv_SelectBlockTypesWithJixBody(uint16_t t, uint64_t id);
// Importable: BlockTypeRecord +447 is 1 (an author object of its own) and the
// operator flag +448 is 0.
int32_t srv_SelectImportableBlockTypes(uint16_t t, uint64_t id);
// BlockTypeRecord +362 (equipment-module function block) is 1 and the type
// kind +442 is 1.
int32_t srv_SelectEMFunctionBlockTypes(uint16_t t, uint64_t id);
// BlockTypeRecord +442 (type kind) is 3, a macro.
int32_t srv_SelectY5Macros(uint16_t t, uint64_t id);
// The type carries the user-defined attribute "Y5_tagcollect" / "Y5_contact".
int32_t srv_SelectBlockTypesWithY5_tagcollect(uint16_t t, uint64_t id);
int32_t srv_SelectBlockTypesWithY5_contact(uint16_t t, uint64_t id);
// BlockTypeRecord +175 (batch category) is not 0.
int32_t srv_SelectBlockTypesWithBatchCategory(uint16_t t, uint64_t id);
// The type hangs under a family named "BATCH" (FamilyRecord +40).
int32_t srv_SelectBlockTypesWithFamilyBATCH(uint16_t t, uint64_t id);
// Not a system type: the name (BlockTypeRecord +234) does not begin with '@'
// (the runtime system's own types, such as "@SFC_RTS").
int32_t srv_FilterEsSystemBlockTypes(uint16_t t, uint64_t id);
// The type hangs under no family (no parent over LK_TYPE_MEMBER).
int32_t srv_SelectBlockTypesWithoutFamily(uint16_t t, uint64_t id);
// Blocks of the type exist (a KK_BLOCK_OF_TYPE key under the type).
int32_t srv_SelectBlockTypesWithInstances(uint16_t t, uint64_t id);

// ---- Checks and comparisons -----------------------------------------------

// Fail-safe behaviour. srv_FBehaviourCheckV7_1 answers for a block type (its
// byte +445: an input carried the fail-safe flag), a parameter (its block or
// type), a chart, body or block (the body's behaviour byte), a run-sequence
// element (the object it runs), a runtime task or group (any element below it)
// and a CPU (any of its block types or charts); other kinds: 0.
// srv_FBehaviourCheckV8_2 takes any existing object the same way.
uint64_t srv_FBehaviourCheckV7_1(uint16_t t, uint64_t object, int32_t* behaviour);
uint64_t srv_FBehaviourCheckV8_2(uint16_t t, uint64_t object, int32_t* behaviour);
// Whether the program holds a block type matching a description: the low 16
// bits the type kind (+442, 0 any), bit 16 the SFC body (+183 is 1), bits 17
// to 31 the number of parameter types (+449, 0 any). Answers 0 a type
// matches; RES_TYPE_NOT_FOUND none does.
uint64_t srv_BlockTypeIdentityCheck(uint16_t t, uint64_t program, int32_t description);
// The modification stamp of a block type (BlockTypeRecord +169).
uint64_t srv_ModificationTimestampGet(uint16_t t, uint64_t blockType, uint8_t* stamp);
// The alarm-modification stamp of a block type, from its resource object (FB
// +199, SFB +87); work receives it too (6 bytes, may be null). flag: as the
// callers pass it. Answers 0; 131466 (0x2018A) the type has no such stamp.
#define SRV_NO_ALARM_STAMP 0x2018Au
uint64_t srv_AlarmModificationTimestampGet(uint16_t t, uint64_t blockType, uint8_t* stamp, uint8_t* work,
                                           int32_t flag);
// Compares two block types: 0 identical (kind, body, parameter types by name,
// direction, data type and length); RES_TYPE_ATTR_DIFFERS the headers differ;
// RES_TYPE_INTERFACE_DIFFERS the parameter types differ.
uint64_t srv_BlockTypesCompare(uint16_t t, uint64_t a, uint64_t b);
// Whether two data types fit: those of two types (parameter types or STRUCT
// types; srv_DataTypesCompare) or of two variables (parameters or global
// variables; srv_VarDataTypesCompare). They fit when their data-type codes
// are equal, a STRUCT by the same STRUCT type, and a STRING by the same length
// (option 1: the first's length is at most the second's). Answers 0 or
// SRV_TYPES_DIFFER; RES_WRONG_KIND for an object of another kind.
#define SRV_TYPES_DIFFER 0x100DDu
uint64_t srv_DataTypesCompare(uint16_t t, uint64_t first, uint64_t second, int32_t option);
uint64_t srv_VarDataTypesCompare(uint16_t t, uint64_t first, uint64_t second, int32_t option);
// 10 when blocks of the type exist, 31 when none.
uint64_t srv_BlockTypeBlockCheck(uint16_t t, uint64_t blockType);

// ---- Deletion and renaming --------------------------------------------------

// Deletes a block type with its parameter types, its resource objects, its
// attributes, its name key and its family link. option 1: only an operator
// type (+448 is 1 and +447 is 0), else 0x10018. Answers 0x1000C while blocks
// of the type exist; nothing is deleted then.
#define SRV_TYPE_IN_USE 0x1000Cu
#define SRV_TYPE_NOT_DELETABLE 0x10018u
uint64_t srv_BlockTypeDeepDelete(uint16_t t, uint64_t blockType, int32_t option);
// The renaming run of a CPU: a block of an operator type (+448 is 1) whose
// name does not begin with "BOP" gets the lowest free name "BOP<n>" of its
// chart. changed: 1 when a name was changed. options: 0 every chart;
// SRV_RENAMING_REAL_ONLY only real charts (virtual charts are left as they
// are); SRV_RENAMING_TYPES_RUN, the flag of the block-type renaming run,
// leaves virtual charts alone as well. Other bits: RES_INVALID_VALUE.
#define SRV_RENAMING_REAL_ONLY 1
#define SRV_RENAMING_TYPES_RUN 4
uint64_t srv_Renaming(uint16_t t, uint64_t cpu, int32_t* changed, int32_t options);
// Whether a global variable may be renamed: answer 0 while connections or
// textual references use it, else 1.
uint64_t srv_GlobalVarRenamingCheck(uint16_t t, uint64_t variable, int32_t* result);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
extern "C" {
#endif
// The SFC kind of an object: 3 for an SFC type (BlockTypeRecord +183 is 1), 4
// for a block of an SFC type (an SFC instance), 1 for an SFC body or a chart
// whose body is one, else 0.
// Answers RES_NOT_BLOCK_TYPE for an id that names nothing.
uint64_t srv_SfcTypeGet(uint16_t t, uint64_t blockType, int32_t* kind);
#ifdef __cplusplus
}
#endif
