// What the in-place type updates of the IEC view add to the server's type
// services (typewrite.h) and message list (core/messages.h): the fields of the two
// update records that those records keep in their padding, named by offset,
// and the two calls the updates make besides the type writers'.
#pragma once

#include <stdint.h>
#include <string.h>

#include "../core/messages.h"
#include "typewrite.h"

#ifdef __cplusplus
extern "C" {
#endif

// TypeChangeRecord: +12 the parameter type's direction changed, +16 its
// layout in the blocks changed (with +4, and for a move between input and
// in-out of a function-block type).
#define SRV_CHANGE_DIRECTION_CHANGED 12
#define SRV_CHANGE_LAYOUT_CHANGED 16
// BlocksUpdateRecord: +21148 only comments or supplement texts changed,
// +21156 a comment or supplement text changed.
#define SRV_BLOCKS_SUPPLEMENT_ONLY 21148
#define SRV_BLOCKS_SUPPLEMENT_CHANGED 21156
#define SRV_PT_PLACE_FIRST 1

// srv_ParaTypeUpdate (typewrite.h) as the updates rely on it: with a =
// SRV_PT_PLACE_FIRST, previous the owner itself places the parameter type
// first (with a = 0 it keeps its stored place), so that the described ones
// stand at the front in order; a STRUCT (43) whose
// record names no data type at +54 keeps the one it has.

// The update's messages go to the list through srv_ErrorMessageWrite (core/messages.h): 66076 with the name that
// begins the type's record.
// The users of a STRUCT data type brought up to date after it was linked to a
// parameter type: users gets its use count. RES_WRONG_KIND for another object.
uint64_t srv_DataTypeUserUpdate(uint16_t t, uint64_t dataType, int32_t* users);

#ifdef __cplusplus
}

// The padding fields as int32 words.
inline int32_t srvWordAt(const void* record, size_t at) {
  int32_t v = 0;
  memcpy(&v, static_cast<const uint8_t*>(record) + at, 4);
  return v;
}
inline void srvWordSet(void* record, size_t at, int32_t v) { memcpy(static_cast<uint8_t*>(record) + at, &v, 4); }

static_assert(SRV_CHANGE_LAYOUT_CHANGED + 4 <= offsetof(TypeChangeRecord, oldValue), "in the change record's padding");
static_assert(SRV_BLOCKS_SUPPLEMENT_ONLY >= offsetof(BlocksUpdateRecord, typeChanged) + 4 &&
                  SRV_BLOCKS_SUPPLEMENT_CHANGED + 4 <= sizeof(BlocksUpdateRecord),
              "in the summary's padding");
#endif
