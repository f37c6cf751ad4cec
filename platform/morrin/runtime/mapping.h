// The mapping results of an object: where the controller program holds what
// a task, group, run-sequence element, block, block type, parameter or
// inter-controller object is mapped onto (its compiled block, DB element or
// Q2 mapping object), as the generators, the online test and the
// communication between controllers read it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- Mapping results ------------------------------------------------------
//
// The record srv_MappingResultsGet fills (SRV_MAPPING_RESULTS_SIZE bytes, the
// caller's buffer): one header, then a part laid out by the kind of the object
// asked about. Offsets in the comments count from the start of the record.
#define SRV_MAPPING_LIST_MAX 32  // at most 32 entries in a list part

// Where a compiled object lives: a block number, an offset and a length.
typedef struct SrvResourceDescriptor {
  uint16_t number;
  uint16_t offset;
  uint32_t length;
} SrvResourceDescriptor;

// One entry of an inter-controller object's list part: an id and a number.
typedef struct SrvMappingEntry {
  uint64_t id;      // +8 + 16k from the record's start
  uint16_t number;  // +16 + 16k
  uint16_t reserved[3];
} SrvMappingEntry;

typedef struct SrvMappingResults {
  int32_t mapped;          // +0: non-zero when the object has a mapping
  int32_t mappingKind;     // +4: kind of mapping (block type: as stored with it)
  uint64_t mappedObjectId; // +8: the mapped object
  union {                  // +16: by the kind of the object asked about
    struct {               // objects in general
      uint16_t instanceDbNumber; // +16: instance DB, sequence DB or OB number
      uint16_t reserved;
      uint16_t resourceNumber;   // +20
    } common;
    struct {               // a run-sequence element
      int32_t state;       // +16: generation state of the element's mapping object
    } element;
    struct {               // a program
      uint16_t rangeLow;         // +16: first block number of its range
      uint16_t reserved18;
      uint16_t elementNumber20;  // +20
      uint16_t rangeHigh;        // +22: last block number of that range
      uint16_t reserved24;
      uint16_t elementNumber26;  // +26
      uint16_t reserved28[2];
      uint16_t elementNumber32;  // +32
    } program;
    struct {               // a block type
      int32_t resourceKind;    // +16: 1 FB, 2 FC, 3 SFB, 4 SFC, 0 none
      uint16_t resourceNumber; // +20
      uint16_t reserved22;
      uint64_t reserved24;
      uint64_t dbElementId;    // +32: a DB element of the type
      uint16_t reserved40[2];
      uint16_t value44;        // +44
      uint16_t reserved46[4];
      uint16_t value54;        // +54
      uint8_t byte56;          // +56
      uint8_t reserved57[7];
      uint64_t objectId64;     // +64
    } blockType;
    struct {               // a parameter type
      uint16_t reserved16[3];
      uint16_t address;    // +22: byte address in the compiled block
      uint8_t bit;         // +24: bit address (data type 1)
    } paraType;
    struct {               // a parameter or parameter element
      uint32_t dbNumber16; // +16: the same DB number as a 32-bit field
      uint16_t dbNumber;   // +20: the DB holding its element (compiledA)
      uint16_t reserved22;
      int32_t form;        // +24: 1 or 2
      uint16_t value28;    // +28
      uint16_t reserved30;
      int32_t dataType;    // +32: data-type code of its parameter type
      uint8_t length;      // +36: its length in bytes, 0 for a bit
      uint8_t reserved37;
      uint16_t byteOffset; // +38: the element's byte offset in the DB
      uint8_t bit;         // +40: the element's bit
      uint8_t reserved41[7];
      // +48, +88: compiled objects whose load state is set (option 0); with
      // option 1 the force-active and force-value slots, each followed by its
      // address: pool DB number, data type, length, byte offset, bit.
      uint64_t compiledA;  // +48
      uint16_t reserved56[2];
      uint16_t value60;    // +60
      uint16_t reserved62[5];
      int32_t dataType72;  // +72
      uint8_t length76;    // +76
      uint8_t reserved77;
      uint16_t value78;    // +78
      uint8_t byte80;      // +80
      uint8_t reserved81[7];
      uint64_t compiledB;  // +88
      uint16_t reserved96[2];
      uint16_t value100;   // +100
      uint16_t reserved102[3];
      uint16_t value108;   // +108
      uint16_t reserved110;
      int32_t dataType112; // +112
      uint8_t length116;   // +116
      uint8_t reserved117;
      uint16_t value118;   // +118
      uint8_t byte120;     // +120
    } para;
    struct {               // a runtime task
      uint16_t number;     // +16: the number of its OB (mappedObjectId)
      uint16_t reserved18[3];
      uint64_t fcId;       // +24: the FC generated for the task
      uint16_t fcNumber;   // +32: that FC's number
      uint16_t reserved34;
      int32_t value36;     // +36
      int32_t value40;     // +40
      uint8_t reserved44[16];
      uint16_t varDbNumber;   // +60: the DB of the task's variable (its DB element)
      uint16_t reserved62;
      int32_t varDataType;    // +64
      uint16_t reserved68;
      uint16_t varByteOffset; // +70
      uint8_t varBit;         // +72
      uint8_t reserved73[19];
      SrvResourceDescriptor resourceA;  // +92
      uint8_t reserved100[24];
      SrvResourceDescriptor resourceB;  // +124
    } task;
    struct {               // a runtime group (mappedObjectId: the FC generated for it)
      uint16_t fcNumber;   // +16
      uint16_t reserved18;
      int32_t fcOrigin;    // +20: the FC's usage state
      uint8_t reserved24[12];
      uint16_t varDbNumber;   // +36: the DB of the group's enable variable (its DB element)
      uint16_t reserved38;
      int32_t varDataType;    // +40
      uint16_t reserved44;
      uint16_t varByteOffset; // +46
      uint8_t varBit;         // +48
      uint8_t reserved49[19];
      SrvResourceDescriptor resourceA;  // +68
      uint8_t reserved76[24];
      SrvResourceDescriptor resourceB;  // +100
    } group;
    struct {               // an SFC type
      uint8_t reserved16[36];
      int32_t originA;     // +52: usage state of the DB at +64
      uint8_t reserved56[8];
      uint64_t idA;        // +64
      uint16_t numberA;    // +72
      uint8_t reserved74[6];
      uint64_t idB;        // +80
      uint16_t numberB;    // +88
    } sfcType;
    struct {               // an SFC body
      int32_t mappedOrigin; // +16: usage state of the mapped object (+8)
      uint16_t mappedNumber; // +20: its number
      uint16_t reserved22;
      uint64_t idA;        // +24
      uint16_t numberA;    // +32
      uint16_t reserved34;
      int32_t originA;     // +36
      uint64_t idB;        // +40
      uint16_t numberB;    // +48
      uint16_t reserved50;
      int32_t originB;     // +52
      uint64_t idC;        // +56
      int32_t originC;     // +64
      uint16_t numberC;    // +68
      uint8_t reserved70[18];
      uint16_t varDbNumber;   // +88: the DB of the body's own variable (its DB element)
      uint16_t reserved90;
      int32_t varDataType;    // +92
      uint8_t varLength;      // +96
      uint8_t reserved97;
      uint16_t varByteOffset; // +98
      uint8_t varBit;         // +100
    } sfcBody;
    struct {               // a named sequence
      uint16_t dbNumber;   // +16: its data block's number
      uint16_t reserved18;
      int32_t dbOrigin;    // +20: that DB's usage state
    } seq;
    struct {               // an instance with data blocks (a block)
      uint16_t instanceDbNumber; // +16
      // +18: the further data blocks the object has. Only the first
      // SRV_MAPPING_LIST_MAX of them are listed; a larger count tells that
      // the list does not hold them all.
      uint16_t count;
      uint32_t reserved;
      uint64_t dbIds[SRV_MAPPING_LIST_MAX];      // +24
      uint16_t dbNumbers[SRV_MAPPING_LIST_MAX];  // +280
      int32_t instanceDbOrigin;                  // +344: the instance DB's usage state
    } instance;
    struct {               // a connection end
      uint16_t reserved16[2];
      uint16_t value20;    // +20
      uint16_t reserved22;
      int32_t dataType;    // +24
      uint16_t length;     // +28
      uint16_t value30;    // +30
      uint8_t byte32;      // +32
      uint8_t reserved33[3];
      int32_t value36;     // +36
    } connectionEnd;
    // Inter-controller configuration and communication objects: entry k
    // overlays the header's +8 for k = 0, so it is read through this list
    // from the record's +8 (entries 0 to 13 for a configuration).
    uint8_t raw[336];
  } part;
} SrvMappingResults;
#ifdef __cplusplus
static_assert(sizeof(SrvMappingResults) == 352, "MappingResults is 352 bytes");
#define SRV_MAPPING_AT(field, offset) static_assert(offsetof(SrvMappingResults, field) == (offset), #field)
#else
_Static_assert(sizeof(SrvMappingResults) == 352, "MappingResults is 352 bytes");
#define SRV_MAPPING_AT(field, offset) _Static_assert(offsetof(SrvMappingResults, field) == (offset), #field)
#endif
SRV_MAPPING_AT(mappedObjectId, 8);
SRV_MAPPING_AT(part.common.resourceNumber, 20);
SRV_MAPPING_AT(part.program.elementNumber26, 26);
SRV_MAPPING_AT(part.program.elementNumber32, 32);
SRV_MAPPING_AT(part.blockType.resourceNumber, 20);
SRV_MAPPING_AT(part.blockType.dbElementId, 32);
SRV_MAPPING_AT(part.blockType.value44, 44);
SRV_MAPPING_AT(part.blockType.value54, 54);
SRV_MAPPING_AT(part.blockType.byte56, 56);
SRV_MAPPING_AT(part.blockType.objectId64, 64);
SRV_MAPPING_AT(part.paraType.address, 22);
SRV_MAPPING_AT(part.paraType.bit, 24);
SRV_MAPPING_AT(part.para.form, 24);
SRV_MAPPING_AT(part.program.rangeLow, 16);
SRV_MAPPING_AT(part.program.rangeHigh, 22);
SRV_MAPPING_AT(part.para.dbNumber16, 16);
SRV_MAPPING_AT(part.para.length, 36);
SRV_MAPPING_AT(part.sfcBody.varDbNumber, 88);
SRV_MAPPING_AT(part.sfcBody.varDataType, 92);
SRV_MAPPING_AT(part.sfcBody.varLength, 96);
SRV_MAPPING_AT(part.sfcBody.varByteOffset, 98);
SRV_MAPPING_AT(part.sfcBody.varBit, 100);
SRV_MAPPING_AT(part.para.value28, 28);
SRV_MAPPING_AT(part.para.compiledA, 48);
SRV_MAPPING_AT(part.para.value60, 60);
SRV_MAPPING_AT(part.para.value78, 78);
SRV_MAPPING_AT(part.para.byte80, 80);
SRV_MAPPING_AT(part.para.compiledB, 88);
SRV_MAPPING_AT(part.para.value100, 100);
SRV_MAPPING_AT(part.para.value108, 108);
SRV_MAPPING_AT(part.para.value118, 118);
SRV_MAPPING_AT(part.para.byte120, 120);
SRV_MAPPING_AT(part.para.dataType72, 72);
SRV_MAPPING_AT(part.para.length76, 76);
SRV_MAPPING_AT(part.para.dataType112, 112);
SRV_MAPPING_AT(part.para.length116, 116);
SRV_MAPPING_AT(part.task.fcId, 24);
SRV_MAPPING_AT(part.task.fcNumber, 32);
SRV_MAPPING_AT(part.task.value36, 36);
SRV_MAPPING_AT(part.task.value40, 40);
SRV_MAPPING_AT(part.task.resourceA, 92);
SRV_MAPPING_AT(part.task.resourceB, 124);
SRV_MAPPING_AT(part.group.resourceA, 68);
SRV_MAPPING_AT(part.group.resourceB, 100);
SRV_MAPPING_AT(part.sfcType.idA, 64);
SRV_MAPPING_AT(part.sfcType.numberA, 72);
SRV_MAPPING_AT(part.sfcType.idB, 80);
SRV_MAPPING_AT(part.sfcType.numberB, 88);
SRV_MAPPING_AT(part.sfcBody.idA, 24);
SRV_MAPPING_AT(part.sfcBody.mappedOrigin, 16);
SRV_MAPPING_AT(part.sfcBody.mappedNumber, 20);
SRV_MAPPING_AT(part.sfcBody.originA, 36);
SRV_MAPPING_AT(part.sfcBody.originB, 52);
SRV_MAPPING_AT(part.sfcBody.originC, 64);
SRV_MAPPING_AT(part.seq.dbNumber, 16);
SRV_MAPPING_AT(part.seq.dbOrigin, 20);
SRV_MAPPING_AT(part.instance.count, 18);
SRV_MAPPING_AT(part.instance.dbIds, 24);
SRV_MAPPING_AT(part.instance.dbNumbers, 280);
SRV_MAPPING_AT(part.instance.instanceDbOrigin, 344);
SRV_MAPPING_AT(part.para.dbNumber, 20);
SRV_MAPPING_AT(part.para.dataType, 32);
SRV_MAPPING_AT(part.para.byteOffset, 38);
SRV_MAPPING_AT(part.para.bit, 40);
SRV_MAPPING_AT(part.task.varDbNumber, 60);
SRV_MAPPING_AT(part.task.varDataType, 64);
SRV_MAPPING_AT(part.task.varByteOffset, 70);
SRV_MAPPING_AT(part.task.varBit, 72);
SRV_MAPPING_AT(part.group.fcOrigin, 20);
SRV_MAPPING_AT(part.group.varDbNumber, 36);
SRV_MAPPING_AT(part.group.varDataType, 40);
SRV_MAPPING_AT(part.group.varByteOffset, 46);
SRV_MAPPING_AT(part.group.varBit, 48);
SRV_MAPPING_AT(part.sfcType.originA, 52);
SRV_MAPPING_AT(part.connectionEnd.value36, 36);
SRV_MAPPING_AT(part.sfcBody.numberA, 32);
SRV_MAPPING_AT(part.sfcBody.idB, 40);
SRV_MAPPING_AT(part.sfcBody.numberB, 48);
SRV_MAPPING_AT(part.sfcBody.idC, 56);
SRV_MAPPING_AT(part.sfcBody.numberC, 68);
SRV_MAPPING_AT(part.instance.dbIds, 24);
SRV_MAPPING_AT(part.connectionEnd.dataType, 24);
SRV_MAPPING_AT(part.connectionEnd.length, 28);
SRV_MAPPING_AT(part.connectionEnd.byte32, 32);

// Resource kinds of a block type's mapping (+16).
#define SRV_RESOURCE_FB 1
#define SRV_RESOURCE_FC 2
#define SRV_RESOURCE_SFB 3
#define SRV_RESOURCE_SFC 4

// The mapping results of an object (SrvMappingResults, above), cleared
// first. A block type: mapped 1, its mapping kind, its resource object, the
// resource kind (1 FB, 2 FC, 3 SFB, 4 SFC) at 16 and number at 20 when it has
// one (srv_BlockTypeResourceMap). A parameter type: mapped 1, its byte
// address at 22 and bit at 24 (its attributes "Y5_address", "Y5_bit"). A task:
// mapped 1 and its OB (OK_Y5_OB, a child over LK_RESOURCE_OWNER; its number
// at 16) or its Q2 task mapping when it has one. A block with an instance data
// block (an OK_Y5_DB child over LK_RESOURCE_OWNER): mapped 1, the DB and its
// number at 16. A program: mapped 1 and its mapping object (OK_Y5_MAPPING_RESULTS
// or OK_Q2_MAPPING_RESULTS). Other objects (run-sequence elements):
// mapped 1, the mapping object (a child over LK_RESOURCE_OWNER of a Y5 or Q2
// mapping kind) and its kind at 16. flag: 0 or 1 as the callers pass it
// (RES_INVALID_VALUE otherwise); 1 for a parameter reports its force slots at
// +48 and +88 (above) in place of its compiled objects.
#define SRV_MAPPING_RESULTS_SIZE 352
uint64_t srv_MappingResultsGet(uint16_t t, uint64_t object, void* results, int32_t flag);

#ifdef __cplusplus
}
#endif
