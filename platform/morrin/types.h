// Block types: their selection filters, the mapping onto controller
// resources, fail-safe checks, comparisons, deletion and renaming.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- Mapping results ------------------------------------------------------
//
// The record srv_MappingResultsGet fills (SRV_MAPPING_RESULTS_SIZE bytes, the
// caller's buffer): one header, then a part laid out by the kind of the object
// asked about.
#define SRV_MAPPING_LIST_MAX 32  // at most 32 entries in a list part
typedef struct SrvMappingResults {
  int32_t mapped;          // +0: non-zero when the object has a mapping
  int32_t mappingKind;     // +4: kind of mapping (block type: as stored with it)
  uint64_t mappedObjectId; // +8: the mapped object
  union {                  // +16: by the kind of the object asked about
    struct {               // objects in general
      uint16_t instanceDbNumber; // +16
      uint16_t reserved;
      uint16_t resourceNumber;   // +20
    } common;
    struct {               // a run-sequence element or a task: the kind of its mapping object
      int32_t objectKind;  // +16
    } element;
    struct {                  // a parameter: its compiled objects (data-block elements)
      uint8_t reserved[32];
      uint64_t first;         // +48
      uint8_t reserved2[32];
      uint64_t second;        // +88
    } para;
    struct {               // a block type
      int32_t resourceKind;    // +16: 1 FB, 2 FC, 3 SFB, 4 SFC, 0 none
      uint16_t resourceNumber; // +20
    } blockType;
    struct {               // a parameter type: its address in the compiled block
      uint8_t reserved[6];
      uint16_t address;    // +22
      uint8_t bit;         // +24
    } paraType;
    struct {                  // a task mapped onto a Y5 OB (the mapped object)
      uint16_t number;        // +16: the OB's number
      uint16_t reserved1;
      int32_t reserved2;
      uint64_t mappedObject;  // +24: the OB again, the object whose load state forcing sets
    } task;
    struct {               // an instance with data blocks
      uint16_t instanceDbNumber; // +16
      uint16_t count;            // +18: entries in dbIds
      uint32_t reserved;
      uint64_t dbIds[SRV_MAPPING_LIST_MAX]; // +24
    } instance;
    uint8_t raw[336];
  } part;
} SrvMappingResults;
#ifdef __cplusplus
static_assert(sizeof(SrvMappingResults) == 352, "MappingResults is 352 bytes");
#else
_Static_assert(sizeof(SrvMappingResults) == 352, "MappingResults is 352 bytes");
#endif

// Resource kinds of a block type's mapping (+16).
#define SRV_RESOURCE_FB 1
#define SRV_RESOURCE_FC 2
#define SRV_RESOURCE_SFB 3
#define SRV_RESOURCE_SFC 4

// Maps a block type onto a controller resource: creates the resource object
// (objectKind OK_Y5_FB, OK_Y5_FC, OK_Y5_SFB or OK_Y5_SFC) with its number as
// the type's child over LK_RESOURCE_OWNER and stores the mapping kind with the
// type. A type keeps one resource: an earlier one is deleted. Answers: 0;
// RES_NOT_BLOCK_TYPE; RES_INVALID_VALUE another object kind.
uint64_t srv_BlockTypeResourceMap(uint16_t t, uint64_t blockType, uint16_t objectKind, uint16_t number,
                                  int32_t mappingKind, uint64_t* resource);
// The block type a Y5 resource object (FB, FC, SFB, SFC) is mapped from; for a
// data-block element (OK_Y5_DB_ELEMENT) the object it is configured for (its
// owner over LK_RESOURCE_OWNER; 0 for a free slot); object is left as it is
// for other objects. Answers: 0; 21 none.
uint64_t srv_ConfigObjectIdGet(uint16_t t, uint64_t resource, uint64_t* object);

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
// chart. changed: 1 when a name was changed. options: 0 every chart; 1 only
// real charts (virtual charts are left as they are).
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
// The SFC kind of a block type: 3 for an SFC type (BlockTypeRecord +183 is 1),
// else 0. Answers RES_NOT_BLOCK_TYPE for other objects.
uint64_t srv_SfcTypeGet(uint16_t t, uint64_t blockType, int32_t* kind);
#ifdef __cplusplus
}
#endif
