// Chart-level settings of SFCs: the operating parameters of SFC charts, types
// and instances on Y5 CPUs (kept by the server per object and index as IEC
// value texts), the operator-station areas of an SFC chart and the alarm kinds
// of SFC charts and CPUs with their default.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Indexes 1 to 9; object: an SFC body, an SFC type (a block type of SFC kind)
// or a block. Get fills text (SRV_BIN_BUFFER bytes, ended) with the stored
// text, "0" for a parameter never set; Set stores text (ended within
// SRV_BIN_BUFFER bytes). reserved: 0. RES_INVALID_VALUE for another index or a
// text that does not end; RES_WRONG_KIND for another object.
uint64_t srv_Y5SfcOperationParaGet(uint16_t t, uint64_t object, int32_t index, int32_t reserved, char* text);
uint64_t srv_Y5SfcOperationParaSet(uint16_t t, uint64_t object, int32_t index, int32_t reserved, const char* text);

// The operator-station areas a chart may be assigned to, into record
// (SRV_HELMO_AREA_SIZE bytes, cleared first): i32 +0 a word handed on, u16 +4
// the number of areas, i32[5] +8 one value per area, from +28 five texts of
// SRV_HELMO_AREA_TEXT bytes (text i at +28 + 201 i, each ended). The count is
// the areas the chart has; the record holds the first five. A chart without
// areas: all zero. RES_NOT_CHART for another object.
#define SRV_HELMO_AREA_TEXT 201u
#define SRV_HELMO_AREA_SLOTS 5u
#define SRV_HELMO_AREA_SIZE (28u + SRV_HELMO_AREA_SLOTS * SRV_HELMO_AREA_TEXT)
uint64_t srv_HelmoAreaTextsGet(uint16_t t, uint64_t chart, void* record);

// The alarm kind of an SFC chart or a CPU: 0 until one is set. Exchange puts
// the new kind in place of the one the object had; journaled. RES_WRONG_KIND
// for other objects.
uint64_t srv_SfcAlarmKindGet(uint16_t t, uint64_t object, int32_t* kind);
uint64_t srv_SfcAlarmKindExchange(uint16_t t, uint64_t object, int32_t kind);
// The default alarm kind of the database (0 until set), journaled. t may be
// 0xFFFF: the call then runs in a transaction of its own.
uint64_t srv_SfcDefaultAlarmKindGet(uint16_t t, int32_t* kind);
uint64_t srv_SfcDefaultAlarmKindSet(uint16_t t, int32_t kind);

#ifdef __cplusplus
}
#endif
