// Texts of host objects in several languages, the current language, the
// alarm texts of message objects (OK_ALARM_MESSAGE below a block or an SFC
// chart body over LK_BLOCK_MESSAGE), the server's alarm editors and the
// counters of blocks with the M_c flag and of blocks with alarms.
//
// Host texts are kept by the server in the store (so that an abort takes a
// change back), per host object (its descriptor), text id and language. A
// host object holds texts in at most SRV_TEXT_LANGUAGES_MAX languages, listed
// in the order they were first given a text.
#pragma once

#include <stdint.h>

#include <talvex/gl_records.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SRV_TEXT_SIZE 256          // a text with its terminator
#define SRV_TEXT_LANGUAGES_MAX 10  // languages of one host object
#define SRV_LANGUAGE_DEFAULT 1     // current language of a project that set none
#define SRV_HOST_LINK_ALARM_TEXTS 309     // message object -> host object holding its texts
#define SRV_HOST_LINK_DISPLAY_TEXTS 0x164001  // database object -> host object holding its display texts

// Sets a text of a host object (at most SRV_TEXT_SIZE - 1 characters, else
// RES_INVALID_VALUE); a new language beyond SRV_TEXT_LANGUAGES_MAX is
// refused (RES_INVALID_VALUE). The seventh integer of the descriptor is not read.
uint64_t srv_TextSet(uint16_t t, int32_t textId, tagTOD host, int32_t language, const char* text);
// A text of a host object into text (SRV_TEXT_SIZE bytes, terminated); a text
// never set reads empty.
uint64_t srv_TextGet(uint16_t t, int32_t textId, tagTOD host, int32_t language, char* text);
// The languages a host object holds texts in: count and ids (room for
// SRV_TEXT_LANGUAGES_MAX), in the order they were first given a text.
uint64_t srv_TextLanguagesGet(uint16_t t, tagTOD host, uint16_t* count, int32_t* languages);
// The current language of a database object's project (SRV_LANGUAGE_DEFAULT
// until one is set); the object is named by its descriptor. 0x50046 for a
// descriptor that names no database object.
uint64_t srv_CurrentLanguageGet(uint16_t t, tagTOD object, int32_t* language);
uint64_t srv_CurrentLanguageSet(uint16_t t, tagTOD object, int32_t language);

// Message objects. Creates the message object of a block or SFC chart body:
// single non-zero makes one that carries one alarm (number 0), else sixteen
// (numbers 1 to 16). RES_EXISTS when the owner has one.
uint64_t srv_MessageObjectCreate(uint16_t t, uint64_t owner, int32_t single, uint64_t* message);
// The text id of an alarm number of a message object (RES_INVALID_VALUE for a
// number the object does not carry).
uint64_t srv_AlarmTextIdGet(uint16_t t, uint64_t message, int32_t number, int32_t* textId);
// Writes the text of an alarm number (at most 80 characters are kept) into
// the host object linked to the message object (host link
// SRV_HOST_LINK_ALARM_TEXTS) in its current language. RES_NOT_FOUND when no
// host object is linked; RES_INVALID_VALUE for a number the object does not carry.
uint64_t srv_AlarmTextUpdate(uint16_t t, uint64_t message, int32_t number, const char* text);
// Passes a change of the alarm texts on: the message object's owner takes a
// new time stamp.
uint64_t srv_AlarmModificationPropagate(uint16_t t, uint64_t message);

// The alarm block of a block or an SFC chart as one record (SRV_EDC_ALARM_SIZE
// bytes, laid out as OutEDCAlarmV5_2): the owner's name at +0, the per-alarm
// flags (1 for each alarm the message object carries) at +244, the alarm
// numbers at +308, the text ids at +372, the alarm texts in language at +436.
// output gets the number of alarms (0 without message object).
#define SRV_EDC_ALARM_SIZE 6244
uint64_t srv_EDCAlarmRead(uint16_t t, uint64_t object, int32_t language, int32_t* output, void* record);

// The server's editors of an object's parameter values and of its alarms.
// Each opening is written to the server's log (morrin_ctl_EditorLog).
// RES_NOT_FOUND for an object that does not exist; the alarm editor needs a
// block or SFC chart (RES_WRONG_KIND).
uint64_t srv_PVEdit(uint16_t t, uint64_t object);
uint64_t srv_AlarmEdit(uint16_t t, uint64_t object);

// Counters over the blocks in an object (a block, a chart with the charts
// nested in it, a CPU, a project). M_c blocks are blocks whose M_c switch
// (block attribute a3) is 1; alarm blocks are blocks with a message object.
// The object counters give the number of such blocks and the number of
// blocks looked at (M_c) or of alarms they carry (alarms); the project
// counters the number of such blocks and the number of CPUs looked at.
uint64_t srv_M_cCounterGet(uint16_t t, uint64_t object, int32_t* mcBlocks, int32_t* blocks);
uint64_t srv_AlarmCounterGet(uint16_t t, uint64_t object, int32_t* alarmBlocks, int32_t* alarms);
uint64_t srv_ProjectM_cBlockCounterGet(uint16_t t, uint64_t project, int32_t* mcBlocks, int32_t* cpus);
uint64_t srv_ProjectAlarmBlockCounterGet(uint16_t t, uint64_t project, int32_t* alarmBlocks, int32_t* cpus);

#ifdef __cplusplus
}
#endif
