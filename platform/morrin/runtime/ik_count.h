// How much inter-controller communication a CPU's program is configured for:
// its IK configurations (children of the program over LK_IK_CONFIG), their
// communication objects (LK_IK_OBJECT) and the objects' connection ends
// (LK_IK_CONNECTION), with the load of those ends against the CPU's
// communication capacity.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The load of the counted ends exceeds the CPU's communication capacity.
#define SRV_IK_CAPACITY_EXCEEDED 0x100BEu

// Which connection ends srv_IkConnectionCount_V7_1_2 counts.
#define SRV_IK_COUNT_SENDING 1    // ends marked sending (record +175)
#define SRV_IK_COUNT_RECEIVING 2  // ends marked receiving (record +176)
#define SRV_IK_COUNT_ALL 3        // both

// The communication capacity of a CPU before its program's percentage is
// applied, from the CPU module's version and two capability flags of its
// module (srv_OmaCPUInfoGet form 0): up to version 4.0 21504; above 4.5 61440;
// in between 61440 without the first flag, else, for a module whose name holds
// "CPU K73", 21504, otherwise 30720 with the second flag and 61440 without.
#define SRV_IK_CAPACITY_SMALL 21504
#define SRV_IK_CAPACITY_MEDIUM 30720
#define SRV_IK_CAPACITY_LARGE 61440

// Counts the inter-controller communication of the program of object (a CPU,
// its program or any object of the CPU). reservedA to reservedD: 0 (else
// RES_INVALID_VALUE); selector: SRV_IK_COUNT_... (else RES_INVALID_VALUE).
// Outputs, each cleared first and filled also when the capacity is exceeded:
//   configurations  the IK configurations of the program;
//   objects         the communication objects below them;
//   ends            their connection ends that the selector names;
//   unpartnered     of those, the ends whose partner end in the other
//                   controller is gone;
//   load            the summed load of the counted ends (the first value of
//                   srv_ParaParaIkConnectionInfoGetDirty for the end's
//                   parameter), cut toward zero;
//   capacity        the CPU's base capacity times the program's
//                   communication percentage (record +243) / 100.
// Answers 0; SRV_IK_CAPACITY_EXCEEDED when load exceeds capacity;
// RES_WRONG_KIND for an object of no CPU; RES_DB_INCONSISTENT for a child of
// the wrong kind below the program, an end without its parameter; the store's
// failures as they come.
uint64_t srv_IkConnectionCount_V7_1_2(uint16_t t, uint64_t object, int32_t reservedA, int32_t reservedB,
                                      int32_t reservedC, int32_t reservedD, int32_t selector,
                                      int32_t* configurations, int32_t* objects, int32_t* ends,
                                      int32_t* unpartnered, int32_t* load, int32_t* capacity);

#ifdef __cplusplus
}
#endif
