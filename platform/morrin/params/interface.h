// The interface items of a Jix chart: parameters of the chart body (content
// children over LK_CONTENT, owned by the body) whose parameter types belong to
// the chart's interface object (the block type named in the body record), so
// that the chart can be used like a block. Each edit has a check and a change.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "../core/connection_reads.h"  // SRV_ITEM_CONNECTED

#ifdef __cplusplus
extern "C" {
#endif

// Server answers of the interface items (values chosen by the server).
#define SRV_ITEM_NAME_IN_USE 0x10003u     // another item of the same parent bears the name
#define SRV_ITEM_CLASS 0x10070u           // an item class other than 1 input, 2 output, 3 in/out
#define SRV_ITEM_VALUE 0x10071u           // the value does not fit the item's data type
#define SRV_ITEM_LENGTH 0x100BFu          // a STRING length outside 1 .. 254
#define SRV_ITEM_DATA_TYPE 0x100CFu       // a data type the items do not take
#define SRV_ITEM_POSITION 0x100CAu        // the position or reference is no item of that parent
#define SRV_ITEM_MOVE 0x100CBu            // the move would put an item inside itself
#define SRV_ITEM_NOT_ITEM 0x100CCu        // the parameter is no interface item
#define SRV_ITEM_NO_STRUCTURE 0x100C7u    // the parent item is no structure

#define SRV_JIX_PARA_INSERT_SIZE 300

// Checks and makes a new item under parent (the chart body, or a structure
// item) after position (0: at the end; parent itself: at the front) from a
// JixParaInsertRecord and the
// attributes of a ParaAttrSetRecord and ParaAttrExtRecord (parawrite.h).
// A structure item (data type STRUCT, no value: SRV_ITEM_VALUE otherwise) gets
// a STRUCT type of its own, held by the chart's interface object; the
// parameter types of the items under it are that type's members, those of the
// body's items the interface object's. A structure keeps its data type, and no
// item becomes a structure later (SRV_ITEM_DATA_TYPE). An item of a declared
// type (SRV_DT_NAMED, values.h) names a STRUCT data type declared in the
// chart's CPU by its type text, attribute 8 (SRV_ITEM_DATA_TYPE when it names
// none, also when an attribute set changes it), and has no value.
// Answers the name check's codes (0x1000A, 0x1008D), SRV_ITEM_NAME_IN_USE,
// SRV_ITEM_CLASS, SRV_ITEM_DATA_TYPE, SRV_ITEM_LENGTH, SRV_ITEM_POSITION,
// SRV_ITEM_NO_STRUCTURE, the value answers of values.h and the attribute
// answers of parawrite.h. An element under a structure item may give class 0:
// it takes the structure's class.
uint64_t srv_JixParaInsertCheck(uint16_t t, uint64_t parent, uint64_t position, const void* insert,
                                const void* attributes, const void* ext);
uint64_t srv_JixParaInsert(uint16_t t, uint64_t parent, uint64_t position, const void* insert, const void* attributes,
                           const void* ext, uint64_t* item);
// An item may go unless it is connected (SRV_ITEM_CONNECTED) or is no item
// (SRV_ITEM_NOT_ITEM). Delete takes its connections, elements, attributes and
// its parameter type along (mode: 0).
uint64_t srv_JixParaDeleteCheck(uint16_t t, uint64_t item);
uint64_t srv_JixParaDelete(uint16_t t, uint64_t item, int32_t mode);
// Moves an item among the items of its parent (or into another structure
// item of the chart, or to the body: the chart or its body as second); its
// parameter type moves to the new parent's type. placement SRV_MOVE_AFTER: after first (0: to the front);
// SRV_MOVE_BEFORE: before first; second, when not 0, is the new parent
// structure item.
#define SRV_MOVE_AFTER 1
#define SRV_MOVE_BEFORE 2
uint64_t srv_JixParaMoveCheck(uint16_t t, uint64_t item, int32_t placement, uint64_t first, uint64_t second);
uint64_t srv_JixParaMove(uint16_t t, uint64_t item, int32_t placement, uint64_t first, uint64_t second);
// The item's attributes as ParaAttributes (paras.h, srv_ParaGet).
uint64_t srv_JixParaAttributesGet(uint16_t t, uint64_t item, void* attributes);
// Checks and sets an item's attributes (parawrite.h records).
uint64_t srv_JixParaAttributesCheck(uint16_t t, uint64_t item, const void* attributes, const void* ext);
uint64_t srv_JixParaAttributesSet(uint16_t t, uint64_t item, const void* attributes, const void* ext);
// Checks and sets a new name (24 characters; name checks as for parameter
// types, SRV_ITEM_NAME_IN_USE when another item of the parent bears it).
uint64_t srv_JixParaNameCheck(uint16_t t, uint64_t item, const char* name, int32_t mode);
uint64_t srv_JixParaRename(uint16_t t, uint64_t item, const char* name);
// Checks and sets a new data type; the value becomes the new type's default.
// SRV_ITEM_CONNECTED for a connected item, SRV_ITEM_DATA_TYPE, SRV_ITEM_LENGTH.
uint64_t srv_JixParaDataTypeCheck(uint16_t t, uint64_t item, int32_t dataType, uint16_t length);
uint64_t srv_JixParaDataTypeSet(uint16_t t, uint64_t item, int32_t dataType, uint16_t length);
// Checks and sets the value of an item from a text in any accepted notation
// (values.h answers; SRV_VALUE_NOT_SETTABLE for a wired input).
uint64_t srv_JixParaValueCheck(uint16_t t, uint64_t item, const char* value);
uint64_t srv_JixParaValueSet(uint16_t t, uint64_t item, const char* value);
// Lists the items under parent (the chart body or a structure item): MODE_FIRST
// starts, MODE_NEXT continues. selection 0: all, 1 inputs, 2 outputs, 3
// in/outs. Answers 0 (an item, more follow), RES_LAST_PARA (the last),
// RES_NO_PARA (no more; item 0). The position is kept by the server between
// calls and checked against the store on each.
uint64_t srv_JixParasGet(uint16_t t, int32_t mode, uint64_t parent, uint64_t* item, int32_t selection);

// Converts a value text for a data type (and STRING length) in buffer (257
// bytes) in place into the stored notation; changed (may be null) gets 1 when
// the text changed. Answers of values.h; STRUCT takes only the empty text
// (SRV_ITEM_VALUE). Data type 0 leaves the text as it is and answers whether
// it is a value at all: a number, TRUE or FALSE, or a text in single quotes
// (SRV_VALUE_SYNTAX otherwise, SRV_VALUE_TOO_LONG for an empty text).
uint64_t srv_TextToIecConvert(uint16_t t, int32_t dataType, uint16_t length, char* buffer, int32_t* changed);
// Shows a value text given in the chart notation in the tools' notation
// (values.h, notation 3) in out (size bytes).
uint64_t srv_ValueToDravikConvert(int32_t dataType, const char* value, char* out, size_t size);
// Copies a parameter out to the chart's interface as a new item (its type's
// name, direction, data type, length and the parameter's value); mode 1.
// Answers as srv_JixParaInsert, and SRV_ITEM_NAME_IN_USE when the chart has an
// item of that name.
uint64_t srv_ParaInterfaceItemCopy(uint16_t t, int32_t mode, uint64_t chart, uint64_t para, uint64_t parent,
                                   uint64_t position, int32_t placement, uint64_t* item);

#ifdef __cplusplus
}

#include "../../records/record_access.h"

// JixParaInsertRecord.
namespace talvex::rec::jix_para_insert {
inline constexpr Text name{0, 25};
inline constexpr I32 itemClass{28};
inline constexpr I32 dataType{32};
inline constexpr Text value{36, 256};  // a text of 256 characters fills it
inline constexpr U16 length{294};
inline constexpr std::size_t kSize = SRV_JIX_PARA_INSERT_SIZE;
static_assert(length.end() <= kSize);
}  // namespace talvex::rec::jix_para_insert
#endif
