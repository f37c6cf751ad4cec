// The communication model between controllers: communication configurations
// of a program (OK_IK_CONFIG, children of the program over LK_IK_CONFIG, each
// paired with at most one partner configuration of another program over
// ILK_IK_PARTNER), communication objects of a configuration (OK_IK_OBJECT,
// children over LK_IK_OBJECT, each run by a runtime task: the task is its
// parent over LK_IK_BLOCK) and the connection ends they transfer
// (OK_IK_CONNECTION, children of an object over LK_IK_CONNECTION; records in
// records/ik_*.h). Configurations, objects and ends carry the head of their
// MappingResults (srv_MappingResultsGet reports it).
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The bytes of a MappingResults an IK object keeps: mapped, kind and the
// entries 0 to 13 (entry k: u64 id at +8+16k, u16 number at +16+16k).
#define SRV_IK_MAPPING_SIZE 232
// The DB kinds (Y5DbRecord +77) of the communication DBs the server makes: a
// program's master DB, each configuration's send DB, receive DB and status
// DB. All lie in 4 to 15, the kinds the generator's DB walks take as
// communication DBs.
#define SRV_Y5_MASTER_DB_KIND 4
#define SRV_Y5_IK_SEND_DB_KIND 5
#define SRV_Y5_IK_RECEIVE_DB_KIND 6
#define SRV_Y5_IK_STATUS_DB_KIND 11
// Directions of a communication object (IkObjectRecord +254).
#define SRV_IK_SENDS 1
#define SRV_IK_RECEIVES 2

// A new configuration of a program. Answers 0; RES_WRONG_KIND when program is
// no program.
uint64_t srv_IkConfigCreate(uint16_t t, uint64_t program, uint64_t* config);
// Pairs two configurations of different programs over ILK_IK_PARTNER (each
// may have one partner). Answers 0; RES_WRONG_KIND for another object;
// RES_INVALID_VALUE when either has a partner already or both lie in one
// program.
uint64_t srv_IkPartnerSet(uint16_t t, uint64_t config, uint64_t partner);
// A new communication object of a configuration run by a task of the same
// program, sending, receiving or both (SRV_IK_SENDS | SRV_IK_RECEIVES).
// Answers 0; RES_WRONG_KIND for a config or task of another kind;
// RES_INVALID_VALUE for another direction.
uint64_t srv_IkObjectCreate(uint16_t t, uint64_t config, uint64_t task, int32_t direction, uint64_t* object);
// Hangs a connection end (OK_IK_CONNECTION) under a communication object,
// after its last end. Answers 0; RES_WRONG_KIND for other kinds;
// RES_INVALID_VALUE when the end hangs under an object already.
uint64_t srv_IkConnectionEndAdd(uint16_t t, uint64_t object, uint64_t end);
// Stores the head of the MappingResults of a configuration, object or end
// (SRV_IK_MAPPING_SIZE bytes). Answers 0; RES_WRONG_KIND for other kinds.
uint64_t srv_IkMappingSet(uint16_t t, uint64_t object, const void* mapping);

// Filters: sending objects and source-side ends; receiving objects and
// sink-side ends.
int32_t srv_SelectIKSender(uint16_t t, uint64_t id);
int32_t srv_SelectIKReceiver(uint16_t t, uint64_t id);

// The length in bytes of a structured parameter in its DB: from the first
// byte of its elements (over LK_CONTENT, at any depth, each with its place
// from srv_Y5ParaOffsetGet, generation/y5_elements.h) to the end of the last,
// a bit taking its byte. SRV_NO_Y5_RESOURCE (core/y5_blocks.h) when no element
// has a place; RES_NOT_PARA for another object. Defined with the places it
// spans, in generation/y5_elements.cpp.
uint64_t srv_Y5StructLengthGet(uint16_t t, uint64_t para, uint16_t* size);
// The capacity in bytes of a structured parameter's data (dataType 43): its
// length in the DB (srv_Y5StructLengthGet). Answers 0; RES_INVALID_VALUE for
// another data type; the length's failures.
uint64_t srv_Y5StructDataCapacityGet(uint16_t t, uint64_t para, int32_t dataType, uint16_t* capacity);

// Determines and stores the communication behaviour of a program's OBs
// (srv_Y5ObIKBehaviorGet, ik_behaviour.h): for each OB its number, the sample
// time of its task, the counts of sending and receiving communication objects
// the task runs, whether it is the communication OB (Y5ObRecord +76), and as
// the third value 1 when the OB takes part in the master DB header (+75) and
// its task runs a communication object. Answers 0; RES_WRONG_KIND when
// program is no program.
uint64_t srv_Y5ObsIKBehaviorDetermine(uint16_t t, uint64_t program);

// Whether a parameter can take part in an inter-controller connection: the
// values of BOOL, INT, DINT, REAL and structured parameters travel between
// controllers, texts and other data types do not. Answers 0 (connectable);
// SRV_IK_NOT_CONNECTABLE; RES_NOT_PARA for another object.
#define SRV_IK_NOT_CONNECTABLE 65741u
uint64_t srv_Y5IKIsConnectable(uint16_t t, uint64_t para);

// Marks the communication DBs of the program an object belongs to to be
// generated: their load state becomes 3 (srv_StatesSet, core/load_states.h),
// so that the next generation and load takes them. master 1 takes the master
// DBs (SRV_Y5_MASTER_DB_KIND), transfer 1 the send and receive DBs (DB kinds 5 to 10 and
// 12 to 15); 0 leaves them. Answers 0; RES_INVALID_VALUE for a value other
// than 0 and 1; the failures of finding the program.
uint64_t srv_Y5IKMasterDbAndSendDbAndReceiveDbSetToBeGenerated(uint16_t t, uint64_t object, int32_t master,
                                                               int32_t transfer);
// Updates the communication status blocks (DB kind 11) of the program an
// object belongs to: each gets a fresh time stamp (Y5DbRecord +90). Answers 0;
// the failures of finding the program.
uint64_t srv_Y5IKStatusBlocksUpdate(uint16_t t, uint64_t object);

// The open connections of a controller (a program): its inter-controller
// connection ends whose other end is gone, one per call (MODE_FIRST, then
// MODE_NEXT for the same controller). record (SRV_OPEN_IK_CONNECTION_SIZE
// bytes, cleared first): i32 +0 direction (1 the end sends, 2 it receives),
// char[25] +6 the own parameter's name, char[256] +32 its path
// ("chart\block.parameter"), char[22] +289 the own CPU's name; the other
// fields stay 0 (this server keeps nothing of the gone side). value gets 0 (the
// other end is not there), para the own parameter. Answers 0 with one;
// RES_NO_ITEM (36) when none is left; RES_WRONG_KIND when controller is no
// program; RES_INVALID_VALUE for another mode or MODE_NEXT without MODE_FIRST.
#define SRV_OPEN_IK_CONNECTION_SIZE 488
uint64_t srv_OpenIkConnectionsGet(uint16_t t, int32_t mode, uint64_t controller, int32_t* value, void* record,
                                  uint64_t* para);

#ifdef __cplusplus
}
#endif
