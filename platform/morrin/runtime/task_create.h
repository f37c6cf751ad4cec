// Runtime tasks made in a controller program, and the host descriptor kept
// with a task's mapping object.
#pragma once

#include <stdint.h>

#include <talvex/gl_records.h>

#ifdef __cplusplus
extern "C" {
#endif

// The task record srv_AsTaskCreate reads (107 bytes, zero-filled by the
// caller): char[22] +0 the name, char[80] +22 the comment, u16 +102 the sample
// time and u16 +104 the priority (a Q2 caller leaves the last three zero).
#define SRV_TASK_RECORD_SIZE 107
#define SRV_TASK_RECORD_NAME 0
#define SRV_TASK_RECORD_COMMENT 22
#define SRV_TASK_RECORD_SAMPLE 102
#define SRV_TASK_RECORD_PRIORITY 104
// The task attributes srv_AsTaskCreate reads (80 bytes, zero-filled by the
// caller; null reads as all zero): a Q2 task's type (i32 +0), or a Y5 task's
// OB number (u16 +0; 0 gives the next number above the program's OBs). An IEC
// task uses none.
#define SRV_TASK_ATTRIBUTES_SIZE 80
// Makes a runtime task at the end of a program's tasks (program: the program
// or its CPU), with its mapping object as a child over LK_RESOURCE_OWNER: on a
// Q2 CPU a Q2TaskMapRecord with the task's type, on a Y5 CPU an OB; an IEC
// task gets none. Answers: 0 (task gets the new task); RES_WRONG_KIND for
// another object; the name check's codes (0x1000A, 0x1000B, 0x1008D);
// RES_EXISTS (0x10003) when the program has a task or group of that name;
// RES_WRONG_CPU_FAMILY for a CPU of another family. All or nothing.
uint64_t srv_AsTaskCreate(uint16_t t, uint64_t program, const void* taskRecord, const void* attributes,
                          uint64_t* task);

// The host descriptor kept with a Q2 task's mapping object (the whole OD).
// srv_ODGet (ods.h) reads it back. RES_WRONG_KIND for another object.
uint64_t srv_ODSet(uint16_t t, uint64_t object, const OD* od);

// The key kind under which a Y5 DB keeps its descriptor (srv_ODSet, loading.h).
#define SRV_KK_Y5_DB_OD 264

#ifdef __cplusplus
}
#endif
