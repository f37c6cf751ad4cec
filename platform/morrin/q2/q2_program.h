// The mapping objects of a Q2 program: what the server keeps for the Q2 code
// generator (the program's generation state, a map per task, per
// run-sequence element, per runtime group and per parameter of a block that
// runs) and how srv_MappingResultsGet reports them.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Makes the mapping objects a Q2 program lacks, each a child over
// LK_RESOURCE_OWNER of the object it maps (all owned by the program): the
// program's OK_Q2_MAPPING_RESULTS object, an OK_Q2_TASK_MAP per task, an
// OK_Q2_BLOCK_MAP per run-sequence element of a task (at any depth of its
// runtime groups), and a variable map (OK_KIND_56) per runtime group of a
// task, per parameter of a block that runs in a task and per global variable
// of the program; srv_ODGet of a variable map gives the descriptor kept in it. Objects that have
// their map keep it. RES_NOT_CPU for another object, RES_WRONG_CPU_FAMILY for
// a CPU not of family CF_Q2; in a transaction nested in t.
//
// What srv_MappingResultsGet reports from these maps (mapped 1, +8 the map):
// a program (or its CPU): +278 the 6-byte generation date of its mapping
// object; a task: +16 the task number (map +151), +17 and +19 the breakpoint
// id (map +135, +137), +34 the first part of its variable id (map +141); a
// run-sequence element: +16 and +18 its first breakpoint id (map +44, +46);
// a runtime group: +26 the first part of its variable id (map +46); a
// parameter or global variable: the map alone; a block: +8 the map of its first run-sequence
// element.
uint64_t srv_Q2ProgramMapsMake(uint16_t t, uint64_t cpu);
#define SRV_Q2_MAPPING_PROGRAM_STAMP 278
#define SRV_Q2_MAPPING_TASK_NUMBER 16
#define SRV_Q2_MAPPING_TASK_BP16 17
#define SRV_Q2_MAPPING_TASK_BP32 19
#define SRV_Q2_MAPPING_TASK_VAR16 34
#define SRV_Q2_MAPPING_ELEMENT_BP16 16
#define SRV_Q2_MAPPING_ELEMENT_BP32 18
#define SRV_Q2_MAPPING_GROUP_VAR16 26

// Sets the configuration data of a Q2 program back: for a CPU or its program,
// the configuration word of the program's mapping object becomes the low 16
// bits of argument, its configuration value 0 and its configuration text all
// zero. RES_NOT_FOUND for no object, RES_WRONG_KIND for another kind,
// RES_DB_INCONSISTENT for a program without a Q2 mapping object.
uint64_t srv_Q2ConfigDataInit(uint16_t t, uint64_t object, int32_t argument);

// srv_VarStringSet and srv_VarStringGet (textblocks.h, varstring.h) also take
// a program's Q2 mapping object: its configuration text, at most
// SRV_Q2_CONFIG_TEXT bytes (RES_INVALID_VALUE above), kept in its record; a
// shorter text leaves the rest of the field zero.
#define SRV_Q2_CONFIG_TEXT 1501
// Filter of the walks over a Jix chart body's contents: the real blocks
// (srv_FilterVirtualObjects) whose block-type id (BlockRecord +472) names a
// block type.
int32_t srv_SelectJixBlockTypes(uint16_t t, uint64_t id);


#ifdef __cplusplus
}
#endif
