// What the chart-to-control-module migration asks of the server beyond the
// control-object store: blocks with alarms of the import/export client, the
// texts of an alarm's signals, and the default name of a message.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// selected: 1 for a block one of whose alarm parameters (srv_SelectAlarms)
// carries an attribute of the import/export client ("Ptv_Name",
// "Ptv_Category" or "Ptv_IeaId"), else 0. RES_NOT_BLOCK for another object.
uint64_t srv_SelectBlocksWithPtvAlarm(uint16_t t, uint64_t block, int32_t* selected);

// The sub-alarm record of one signal (1 to 255) of an alarm parameter
// (SRV_SUB_ALARM_SIZE bytes): at +76 its message text (151 characters), at
// +228 its signal text (256 characters). update 0 reads the record (empty
// texts for a signal never written); update 1 stores both texts of the
// caller's record (an empty text removes it). The texts are the parameter's
// named attributes "Y5_sub_alarm_<n>_message" and "Y5_sub_alarm_<n>_text".
// RES_NOT_PARA for an object that is no alarm parameter, RES_INVALID_VALUE
// for signal 0 or an update other than 0 and 1.
#define SRV_SUB_ALARM_SIZE 485
#define SRV_SUB_ALARM_MESSAGE 76
#define SRV_SUB_ALARM_TEXT 228
uint64_t srv_SubAlarmAttributesReadUpdate(uint16_t t, uint64_t alarm, uint8_t signal, int32_t update, void* record);

// The default name of a message (OK_MESSAGE) in a 65-byte field that holds a
// proposal: the proposal (at most 64 characters) when it is not empty, else
// the message's own name.
uint64_t srv_MessageDefaultNameGet(uint16_t t, uint64_t message, char* name);

#ifdef __cplusplus
}
#endif
