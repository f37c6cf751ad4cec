// The client's connection: the database it works on, its registration as an
// application, online mode, server verbs, the sets of changed objects, time
// stamp conversions and the version check of SFC libraries.
//
// The connection's state (the database, the registration, the CPUs in online
// mode) belongs to the connection, not to the database: no transaction changes
// it and an abort does not restore it.
#pragma once

#include <stdint.h>

#include <talvex/export.h>

#ifdef __cplusplus
extern "C" {
#endif

struct GlObjectSet;
struct GlSystemTime;

// Server answers of the client functions (values chosen by the server).
#define SRV_APP_REGISTERED 0x106E0u      // the client is already registered as an application
#define SRV_APP_NOT_REGISTERED 0x106E1u  // the client is not registered as an application
#define SRV_NOT_ONLINE 0x106E2u          // the CPU is not in online mode
#define SRV_VERB_UNKNOWN 0x106E3u        // no server verb of that number
#define SRV_VERSION_DIFFERS 0x106E4u     // the SFC type's version does not meet the one asked for
#define SRV_BAD_TIME 0x106E5u            // a date or time outside its calendar range

// Connects the client to a database: name selects a named in-memory database
// (created empty on first use); null or empty makes a new unnamed one (see
// tms_DatabaseConnect). A new connection starts unregistered with no CPU in
// online mode. Refused while a transaction is open.
uint64_t srv_TaskConnect(const char* database);
// Ends the connection: the client's registration and online modes end and the
// default database becomes current again.
uint64_t srv_TaskDisconnect(void);
// Registers the connected client as an application, and ends that.
uint64_t srv_RegisterApp(void);
uint64_t srv_UnregisterApp(void);

// Online mode of a CPU for this client. mode: SRV_ONLINE_TEST or
// SRV_ONLINE_PROCESS; previous gets the mode the CPU had (0: offline). A CPU
// in online mode may be switched to the other mode. End answers SRV_NOT_ONLINE
// for a CPU that is offline. RES_NOT_CPU when the object is not a CPU.
#define SRV_ONLINE_TEST 1
#define SRV_ONLINE_PROCESS 2
uint64_t srv_OnlineModeBegin(uint16_t t, uint64_t cpu, int32_t mode, int32_t* previous);
uint64_t srv_OnlineModeEnd(uint16_t t, uint64_t cpu, int32_t* previous);

// Runs a server verb in transaction t. verb chooses; a1 and a2 are the low and
// high halves of an object id:
//   SRV_VERB_OBJECT_CHECK: the object exists (RES_NOT_FOUND when not) and,
//     when a3 is not 0, is of kind a3 (RES_WRONG_KIND when not);
//   SRV_VERB_WRITE_CHECK: the object may be written in t (the store's answers
//     of tms_ObjectWriteCheck: a read transaction is refused).
// Arguments a verb does not use must be 0 (RES_INVALID_VALUE otherwise).
#define SRV_VERB_OBJECT_CHECK 1
#define SRV_VERB_WRITE_CHECK 2
uint64_t srv_DoVerb(uint16_t t, int32_t verb, int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5,
                    uint16_t a6);

// The objects changed in transaction t: all that its outermost transaction
// changed so far, or for t = 0xFFFF what the newest committed transaction
// changed. The ids are in server memory (free with srv_MemoryDeallocate);
// an empty set has none.
uint64_t srv_ObjectSetGet(uint16_t t, struct GlObjectSet* set);
// The objects changed at t's own level, not yet passed on to the transaction
// around it (for a top-level transaction all it changed); for t = 0xFFFF the
// empty set.
uint64_t srv_UnsyncObjectSetGet(uint16_t t, struct GlObjectSet* set);

// Time stamps of the IEC form (6 bytes: the 32-bit milliseconds since midnight,
// then the 16-bit days since 1990-01-01) from and to a system time. Answers
// SRV_BAD_TIME for a system time outside 1990-01-01 to 2169-06-06 or with a
// field out of range, and for an IEC stamp with more than a day's
// milliseconds; the output is then zeroed.
uint64_t TimestampSYStoIEC(TimeStamp* iec, struct GlSystemTime system);
uint64_t TimestampIECtoSYS(struct GlSystemTime* system, const TimeStamp* iec);

// Checks an SFC type's version (a block type of type class 1) against a
// version text ("major.minor", major 0 to 255 and minor 0 to 4095, or the
// stored form of five hexadecimal digits). mode SRV_VERSION_EQUAL: the stored
// version must equal it; SRV_VERSION_AT_LEAST: it must be at least as new. A
// type without a stored version has "0.1". Answers 0, SRV_VERSION_DIFFERS,
// RES_INVALID_VERSION for a text of another form, RES_NOT_SFC for an object
// that is not an SFC type, RES_INVALID_VALUE for another mode.
#define SRV_VERSION_EQUAL 0
#define SRV_VERSION_AT_LEAST 1
uint64_t srv_SfcLibVersionCheck(uint16_t t, uint64_t sfcType, uint16_t mode, const char* version);

#ifdef __cplusplus
}
#endif
