// The behaviour of a program's OBs in inter-controller communication: the
// server determines it from the communication objects the OBs' tasks run and
// keeps it with each OB.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The nine values of an OB's communication behaviour, in their order.
typedef struct SrvY5ObIkBehaviour {
  uint16_t obNumber;     // the OB's number when determined
  uint16_t sampleTime;   // the sampling interval of its task (0: not timed)
  uint32_t listed;       // non-zero: the OB is listed in the master DB's header
  uint32_t sending;      // communication objects its task runs that send
  uint32_t receiving;    // communication objects its task runs that receive
  uint32_t commOb;       // 1 for the controller's communication OB
  uint32_t reserved[3];  // not used by this server: 0
} SrvY5ObIkBehaviour;

// The communication behaviour of a resource: an OB its own (all 0 before it
// was determined); an FC, FB, SFC or SFB whose configuration object is a task
// the behaviour of that task's OB, otherwise all 0. The outputs are set in
// the order of SrvY5ObIkBehaviour (any may be null except none: all are
// written). Answers 0; RES_WRONG_KIND for other kinds; TMS_BAD_ARGUMENT for a
// null output.
uint64_t srv_Y5ObIKBehaviorGet(uint16_t t, uint64_t resource, uint16_t* obNumber, uint16_t* sampleTime,
                               uint32_t* listed, uint32_t* sending, uint32_t* receiving, uint32_t* commOb,
                               uint32_t* reserved1, uint32_t* reserved2, uint32_t* reserved3);

#ifdef __cplusplus
}
#endif
