// The list of messages the server collects during an operation (names given
// anew, the notes of an element set's copy, the messages of the IEC view's
// type updates). The list is the element sets' (charts/eleset.cpp).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Messages the server collects during an operation (names given anew): Init
// empties the list; Get hands it out in server memory as count entries of
// SrvMessage (the caller frees the block with srv_MemoryDeallocate; null and
// 0 when empty) and empties it.
typedef struct SrvMessage {
  uint64_t object;
  char text[120];
} SrvMessage;
uint64_t srv_ErrorMessageListInit(uint16_t t);
// Appends a message to the list: the code in decimal, then the text that
// begins first (a text, or a record whose first field is a name; read up to
// its zero, cut to the message's room) and text1 and text2 where not empty,
// each after a blank. flag: as the callers pass it (0 or 1).
uint64_t srv_ErrorMessageWrite(uint16_t t, uint32_t code, const void* first, const char* text1, const char* text2,
                               int32_t flag);
uint64_t srv_ErrorMessageListGet(uint16_t t, intptr_t* list, int32_t* count);

#ifdef __cplusplus
}
#endif
