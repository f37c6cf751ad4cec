// Upkeep of a Y5 program: compressing its pool DBs, closing up the numbers of
// its DBs and FCs, updating its organisation blocks, giving a block type's FB
// a new number, and the share of the controller's capacity kept for
// inter-controller communication.
#pragma once

#include <stdint.h>

// What the upkeep asks of server functions declared elsewhere:
// srv_FBehaviourCheck of a CPU or program answers as srv_FBehaviourCheckV7_1
// does for the CPU (fail-safe when one of its block types or charts is);
// srv_SeqManagement given a program (mode 0) runs over every SFC body of the
// program; srv_ControlObjectsUpdate takes reserved 1 from the FB renumbering
// and refreshes as with 0.

#ifdef __cplusplus
extern "C" {
#endif

// Each of the four compress steps takes the program (a CPU is taken as its
// program) and answers RES_WRONG_KIND for another object.
//
// Pool DBs (DB kind 2) that are not in use (usage state 0 or 3) and hold no
// elements are deleted with their number keys.
uint64_t srv_Y5PoolDbsCompress(uint16_t t, uint64_t program);
// The program's DBs keep their order and are numbered consecutively from the
// lowest number in use; the keys of their elements follow their numbers.
uint64_t srv_Y5DbsRenumber(uint16_t t, uint64_t program);
// The program's FCs likewise, from the lowest FC number in use.
uint64_t srv_Y5FcsRenumber(uint16_t t, uint64_t program);
// Brings the organisation blocks of the program in line with its CPU: what
// srv_OBMappingRepair repairs for the CPU.
uint64_t srv_Y5ObsUpdate(uint16_t t, uint64_t program);

// Gives the FB a block type is mapped to a new number (its key under the
// program follows). Answers 0 (also when the number is its own);
// SRV_FB_NUMBER_TAKEN when another FB of the program has it; RES_NOT_FOUND
// when the type is mapped to no FB; RES_NOT_BLOCK_TYPE for another object.
#define SRV_FB_NUMBER_TAKEN 0x10003u
uint64_t srv_Y5FbRenumber(uint16_t t, uint64_t blockType, uint16_t number);

// The communication capacity of a program (ProgramRecord +243), a
// percentage stored as a byte without a range check. RES_WRONG_KIND for an
// object that is no program.
uint64_t srv_CommunicationCapacityGet(uint16_t t, uint64_t program, uint8_t* percent);
uint64_t srv_CommunicationCapacitySet(uint16_t t, uint64_t program, uint8_t percent);

#ifdef __cplusplus
}
#endif
