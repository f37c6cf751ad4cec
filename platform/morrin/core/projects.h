// The server's projects and CPUs: creation, rename, lists, the objects that
// hang on a CPU (its program, property object, resource object and tasks), and
// what an object's CPU says of it (its library flag and CPU family).
#pragma once

#include <stdint.h>

#include <talvex/platform/server.h>

#ifdef __cplusplus
extern "C" {
#endif

// Creates a project. name: the project name buffer (104 bytes; the name is its
// first 24 bytes, NUL-padded). The project's path is its name. a and b are the
// caller's server arguments; this server keeps neither. Answers 0x10002 when a
// project of that name exists, the name check's code for a malformed name.
uint64_t srv_ProjectCreate(uint16_t t, int32_t a, const char* name, int32_t b);

// The CPU create record: name (24 bytes, NUL-padded) at 0, family byte at 24,
// CPU value (uint16) at 25; 329 bytes.
#define SRV_CPU_CREATE_RECORD_SIZE 329
#define SRV_CPU_CREATE_NAME 0
#define SRV_CPU_CREATE_FAMILY 24
#define SRV_CPU_CREATE_VALUE 25

// Creates a CPU in a project with its replication, the program (ILK_REPLICATION),
// its property object (ILK_PROPERTY, empty comment) and its resource object
// (ILK_RESOURCE), links it last under the project over LK_PROJECT_CPU and enters
// its name into the project's name index. a is the caller's server argument and
// the CPU value is the server's; neither is kept. cpu gets the new CPU,
// program (may be null) its program. Answers 0x10020 when the project holds a
// CPU of that name, the name check's code for a malformed name.
uint64_t srv_CpuWithReplicationCreate(uint16_t t, uint64_t project, int32_t a, const void* record, uint64_t* cpu,
                                      uint64_t* program);

// Creates the runtime tasks a CPU of the Y5 or Q2 family starts with, as
// children of its program over LK_RUN_SEQ: Y5 CYCLE, TIMED_100MS, TIMED_500MS,
// TIMED_1S and STARTUP, each with its OB (tasks.h); Q2 TASK_FAST and
// TASK_SLOW. Answers 0x10002 when the program already has tasks.
uint64_t srv_CpuInitY5Tasks(uint16_t t, uint64_t cpu);
uint64_t srv_CpuInitQ2Tasks(uint16_t t, uint64_t cpu);

// Renames a CPU and its program together and moves its entry in the name
// index. name: a buffer whose first 24 bytes hold the new name. Answers the
// name check's codes, 0x10020 when another CPU of the project holds the name.
uint64_t srv_CpuWithReplicationCompleteRename(uint16_t t, uint64_t cpu, const char* name);

// Lists the CPUs of the project whose name (its path) is given, in their order
// under the project: MODE_FIRST starts, MODE_NEXT continues. Answers 0 (a CPU,
// more follow), 170 (a CPU, the last), 45 (no (more) CPU, cpu 0) and 25 (no
// project of that name). The position is kept by the server between calls;
// a CPU that went away meanwhile ends the list.
uint64_t srv_CpuIdsGet(uint16_t t, int32_t mode, const char* name, uint64_t* cpu);

// The replication link is read with srv_ReplicationIdGet (<talvex/platform/server.h>).

// The CPU an object belongs to: a CPU itself, the replication of the object's
// program otherwise. A project answers its first CPU, or 0 when it has none.
// 0x50046 when the object belongs to no CPU.
uint64_t srv_RelatedCpuIdGet(uint16_t t, uint64_t object, uint64_t* cpu);

// The object's property object, 0 when it has none.
uint64_t srv_PropertyIdGet(uint16_t t, uint64_t object, uint64_t* property);

// The controller resource of the CPU an object belongs to: the CPU's program,
// whose record holds the resource fields (records/resource.h).
uint64_t srv_ResrcIdFromNeighbourIdGet(uint16_t t, uint64_t object, uint64_t* resource);

// Whether an object lies in a library CPU (the CPU record's library flag).
uint64_t srv_IsLibraryObject(uint16_t t, uint64_t object, int32_t* isLibrary);
// The CPU family (CpuFamily) of the CPU an object belongs to.
uint64_t srv_CPUFamilyGet(uint16_t t, uint64_t id, int32_t* family);

#ifdef __cplusplus
}
#endif
