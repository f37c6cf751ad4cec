// Interface items beyond the Jix charts' own (interface.h): the parameter
// types of block types and STRUCT types, the parameters of SFC charts and
// blocks, their attributes as whole records, and the push of a block type's
// change to every block of the type.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- Attributes of interface items -------------------------------------

// ParaAttributes (paras.h, SRV_PARA_ATTRIBUTES_SIZE bytes, cleared first) of
// an item, with the attributes stored on it laid over the record:
//   attribute 1 at +64, 2 at +68, 3 at +72, 9 at +88, 10 at +92, 11 at +100,
//   12 at +104, 14 at +108, 13 at +112; 4 to 7 value and text at +120/+124,
//   +144/+148, +168/+172, +192/+196; 8 (1 when given) at +216 with its text
//   at +220; the item's own comment at +477; the extension pairs 1 to 3 at
//   +868, +872, +116 and pair 4 at +888.
// srv_ParaTypeAttributesGet takes a parameter type (of a block type or a
// STRUCT type); srv_SfcParaAttributesGet a parameter whose parent is an SFC
// chart body, a block or a parameter. srv_JixParaAttributesGet (interface.h)
// lays the attributes over its record the same way.
// Answers: 0; RES_NOT_PARA another object; SRV_ITEM_NOT_ITEM a parameter of
// another parent.
uint64_t srv_ParaTypeAttributesGet(uint16_t t, uint64_t paraType, void* attributes);
uint64_t srv_SfcParaAttributesGet(uint16_t t, uint64_t para, void* attributes);

// Checks and, when checkOnly is 0, stores the attributes of a
// ParaAttrSetRecord and of the extension record's flagged pairs (+0/+4,
// +8/+12, +16/+20, +48/+52) on an item of any family: a parameter type, a
// Jix chart's interface parameter, or a parameter of an SFC chart, a block or
// a structure. mode 1 stores an extension pair only when its flag is 1; mode
// 0 stores no extension. Answers: 0; the attribute answers of parawrite.h;
// RES_NOT_PARA not an item; SRV_ITEM_NOT_ITEM a parameter of no chart or block.
uint64_t srv_InterfaceItemAttributesSet(uint16_t t, int32_t checkOnly, uint64_t item, const void* attributes,
                                        const void* ext, int32_t mode);

// ---- Parameter types of block types and STRUCT types ------------------

// ParaTypeInsertRecord: name +0 (25), item class +28 (1 input, 2 output, 3
// in/out), data type +32, value text +36 (256), length +294, the low bytes of
// three extension values +296..+298 and of attributes 2, 3 and 1
// +299..+301 (a byte of 0 stores nothing), comment +308 (81).
#define SRV_PARA_TYPE_INSERT_SIZE 392
// Checks and makes a parameter type under parent (a block type, a STRUCT type
// or a STRUCT parameter type: its STRUCT type) after position (0: at the end);
// *position then names the member it follows (0: the first). recount 1
// counts the type's parameter types anew. ext: the extension record (read by
// the check only for its presence). Answers: the name check's codes,
// SRV_ITEM_NAME_IN_USE, SRV_ITEM_CLASS, SRV_ITEM_DATA_TYPE, SRV_ITEM_LENGTH,
// SRV_ITEM_POSITION, SRV_ITEM_NO_STRUCTURE, the value answers of values.h,
// RES_WRONG_CONTAINER a parent of another kind, RES_TOO_MANY_PARA_TYPES.
uint64_t srv_ParaTypeInsertCheck(uint16_t t, uint64_t parent, uint64_t position, const void* insert, const void* ext);
uint64_t srv_ParaTypeInsert(uint16_t t, uint64_t parent, uint64_t* position, const void* insert, const void* ext,
                            uint64_t* paraType, int32_t recount);
// erasable 1 unless a parameter of the type (of its root parameter type for a
// STRUCT member) on a block of the type is connected.
uint64_t srv_SelectVarTypesWithPtErasable(uint16_t t, uint64_t paraType, int32_t* erasable);
// Removes a parameter type with its attributes and the parameters of it that
// blocks still hold. keepParas must be 0; recount 1 counts the owner anew.
uint64_t srv_ParaTypeRemove(uint16_t t, uint64_t paraType, int32_t keepParas, int32_t recount);
// Moves a parameter type among the members of its type (parent 0 or naming
// that type): placement SRV_MOVE_AFTER *position (0: to the front) or
// SRV_MOVE_BEFORE it. *position then names the member it follows (0: the
// first), index its place (1 the first). SRV_ITEM_MOVE into another type.
uint64_t srv_ParaTypeMove(uint16_t t, uint64_t paraType, int32_t placement, uint64_t* position, uint64_t parent,
                          int32_t* index, int32_t recount);
// Whether a parameter type of the type (a block type, STRUCT type or STRUCT
// parameter type) may bear name; checkedIn gets the type whose members were
// compared. Name check codes, SRV_ITEM_NAME_IN_USE.
uint64_t srv_ParaTypeNameCheck(uint16_t t, const char* name, uint64_t type, uint64_t* checkedIn);
uint64_t srv_ParaTypeRename(uint16_t t, uint64_t paraType, const char* name);
// Whether a program takes a data type for parameter types: SRV_ITEM_DATA_TYPE
// for a code the notations do not handle and for STRUCT.
uint64_t srv_DataTypeSupportCheck(uint16_t t, uint64_t program, int32_t dataType);
// A new data type (and STRING length). reset 1: the value becomes the new
// type's default; 0: the old value where it converts.
uint64_t srv_ParaTypeDataTypeSet(uint16_t t, uint64_t paraType, int32_t dataType, uint16_t length, int32_t reset);
// Checks and sets the value of a parameter type (the values.h answers).
uint64_t srv_ParaTypeValueCheck(uint16_t t, uint64_t paraType, const char* value);
uint64_t srv_ParaTypeValueSet(uint16_t t, uint64_t paraType, const char* value);
// Item lists as srv_JixParasGet (interface.h): the parameter types of a block
// type, STRUCT type or STRUCT parameter type; the parameters of an SFC chart
// body, a block or a structured parameter (RES_WRONG_CONTAINER otherwise).
uint64_t srv_ParaTypesGet(uint16_t t, int32_t mode, uint64_t parent, uint64_t* item, int32_t selection);
uint64_t srv_SfcParasGet(uint16_t t, int32_t mode, uint64_t parent, uint64_t* item, int32_t selection);
// Checks and sets the value of a parameter of an SFC chart, block or
// structure (values.h answers; SRV_ITEM_NOT_ITEM for a parameter of a Jix
// chart's interface).
uint64_t srv_SfcParaValueCheck(uint16_t t, uint64_t para, const char* value);
uint64_t srv_SfcParaValueSet(uint16_t t, uint64_t para, const char* value);
// The root parameter type above a STRUCT member (the parameter type whose
// data type is the member's STRUCT type, upwards) and the block type that
// owns it. Given a parameter: the parameter its structure elements hang
// under (over LK_CONTENT, upwards; the parameter itself when it is no
// element) and the object that holds that one.
uint64_t srv_RootParaTypeIdOfStructElemGet(uint16_t t, uint64_t paraType, uint64_t* root, uint64_t* blockType);

// The delta load of a block type is jeopardized (1) by a change of its
// interface when the type is mapped onto a controller resource
// (srv_MappingResultsGet) and blocks of it exist; else 0.
uint64_t srv_DiffLoadOfBlockTypeJeopardized(uint16_t t, uint64_t blockType, int32_t* jeopardized);

// BlockTypeChangeRecord: one change of a parameter type (80 bytes), a list
// through next (+72): parameter type +0, position +8, parent +16, index +24,
// inserted +28, deleted +32, moved +40, renamed +44, data type changed +48,
// value does not carry over +60 (i32 flags, 1 = set).
#define SRV_BLOCK_TYPE_CHANGE_SIZE 80
// Brings every block of the block type in line with the changes of the list:
// an inserted parameter type gets a parameter on each block (in the type's
// order), a deleted one (going 1, called before the removal) loses its
// parameters, a moved one puts them in the type's order, a new data type
// gives them the type's value where their own does not carry over (a former
// STRUCT loses its elements). A member of a STRUCT type reaches the elements
// of every STRUCT parameter of that type, at any level, the same way. names 1
// (renames and removals) or any of those changes count the blocks' pins and
// name lengths anew. reserved must be 0.
uint64_t srv_BlockTypeBlocksUpdateV6_0(uint16_t t, uint64_t paraType, void* change, int32_t names, int32_t going,
                                       int32_t reserved);
// Refreshes the control view of a block: work (SRV_CTRL_UPDATE_RECORD_SIZE
// bytes) gets the parameter count and the counts of inputs, outputs and
// in/outs (i32 each), buffer (SRV_CTRL_UPDATE_BUFFER_SIZE) the parameters'
// names, 26 bytes each; write 1 also counts the block's pins anew into its
// record. reserved must be 0.
#define SRV_CTRL_UPDATE_RECORD_SIZE 402
#define SRV_CTRL_UPDATE_BUFFER_SIZE 16640
uint64_t srv_ControlObjectsUpdate(uint16_t t, uint64_t block, void* work, void* buffer, int32_t reserved,
                                  int32_t write);

#ifdef __cplusplus
}

#include "../../records/record_access.h"

namespace talvex::rec {
namespace para_type_insert {
inline constexpr Text name{0, 25};
inline constexpr I32 itemClass{28};
inline constexpr I32 dataType{32};
inline constexpr Text value{36, 256};
inline constexpr U16 length{294};
inline constexpr Text comment{308, 81};
inline constexpr std::size_t kSize = SRV_PARA_TYPE_INSERT_SIZE;
static_assert(comment.end() <= kSize);
}  // namespace para_type_insert
namespace block_type_change {
inline constexpr Id paraType{0};
inline constexpr Id position{8};
inline constexpr Id parent{16};
inline constexpr I32 index{24};
inline constexpr I32 inserted{28};
inline constexpr I32 deleted{32};
inline constexpr I32 moved{40};
inline constexpr I32 renamed{44};
inline constexpr I32 dataTypeChanged{48};
inline constexpr I32 valueLost{60};
inline constexpr std::size_t nextOff = 72;  // a native pointer: the record ends at 80
inline const void* next(const void* r) {
  const void* n = nullptr;
  std::memcpy(&n, static_cast<const unsigned char*>(r) + nextOff, sizeof n);
  return n;
}
static_assert(nextOff + sizeof(void*) == SRV_BLOCK_TYPE_CHANGE_SIZE);
}  // namespace block_type_change
}  // namespace talvex::rec
#endif
