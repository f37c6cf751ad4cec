// Text blocks of Jix charts, SFC charts and sequences: creation from the
// library's creation record, deletion, the text kept after the record, and the
// filter that finds the sequences of an SFC chart body.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The creation record of a text block (332 bytes, zeroed by the caller).
// Several fields stand at odd offsets.
#define SRV_TBC_SIZE 332
#define SRV_TBC_TEXT 0          // char[256], not necessarily ended
#define SRV_TBC_LENGTH 256      // u16: characters of the text
#define SRV_TBC_VALUE1 258      // u16 -> TextBlockRecord +49
#define SRV_TBC_VALUE2 260      // u16 -> +51
#define SRV_TBC_POS_X 263       // u16 -> +53
#define SRV_TBC_POS_Y 265       // u16 -> +55
#define SRV_TBC_CHART_NUMBER 267  // u16 -> +37
#define SRV_TBC_TEXT_BYTE 269   // byte -> +59
#define SRV_TBC_FIELD 270       // char[50] -> +60
#define SRV_TBC_VALUE3 320      // u16 -> +110
#define SRV_TBC_LONG1 322       // i32 -> +39
#define SRV_TBC_LONG2 326       // i32 -> +43

// Creates a text block under parent (a Jix chart body, an SFC chart body or a
// sequence, OK_SEQ) over LK_TEXT_BLOCK from a creation record; the text of
// the record (as long as its length says; the record holds the first 256
// characters at most, a longer length is zero-filled after them until the
// text is set) is stored with it. RES_WRONG_CONTAINER for another parent,
// TMS_BAD_ARGUMENT for a null record.
uint64_t srv_TextBlockCreate(uint16_t t, uint64_t parent, const void* record, uint64_t* textBlock);
// Deletes a text block (RES_WRONG_KIND for any other object).
uint64_t srv_TextBlockDelete(uint16_t t, uint64_t textBlock);
// Replaces the text of a text block by length characters of text (length up
// to 0xFFFF; a null text only with length 0) and sets its text length; for an
// SFC step its variable text (length up to SRV_VAR_STRING_MAX, varstring.h;
// RES_INVALID_VALUE above) with the length in StepRecord +222; for a
// comparison its stored OS comment (up to 0xFFFF) with the length in
// ComparisonRecord +52.
uint64_t srv_VarStringSet(uint16_t t, uint64_t object, uint32_t length, const char* text);
// Elements of an SFC chart body over LK_ELEMENT that are neither sequence
// triggers nor actions (the sequences and steps of its structure); made with
// the SFC tree (sfc_tree.h).
int32_t srv_FilterSeqTriggersAndActions(uint16_t t, uint64_t id);

#ifdef __cplusplus
}
#endif
