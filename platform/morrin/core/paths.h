// Look-ups by name and path, and the hierarchy paths of charts and folders.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The hierarchy path of a chart, chart body, folder or element, the place it
// lies in: the names of the
// CPU, folders and charts above it (below the project), outermost first, each
// followed by '\'. A chart's path followed by its name is the text
// srv_ChartIdGet resolves. size: the buffer's size; length (may be null) gets
// the path's length. Answers RES_WRONG_KIND for other kinds,
// RES_INVALID_VALUE when the path does not fit.
uint64_t srv_HierPathGet(uint16_t t, uint64_t object, char* path, uint32_t size, uint32_t* length);
// The chart of a project at a chart path (its hierarchy path followed by
// its name; at most 256 characters read). Answers 0; 21 no such chart; the name
// check's 0x1000B and 0x1008D for a name part that no chart may bear.
// With a CPU in place of the project, path is a bare chart name looked up
// among the charts of that CPU.
uint64_t srv_ChartIdGet(uint16_t t, const char* path, uint64_t project, uint64_t* chart);

// Finders by name; each answers 0 or 21 (not found) and writes 0 when none.
// A CPU of a project (24 characters).
uint64_t srv_CpuIdGet(uint16_t t, const char* name, uint64_t project, uint64_t* cpu);
// A block-type family of a program (24 characters; families are members of
// the program over LK_TYPE_MEMBER).
uint64_t srv_FamilyIdGet(uint16_t t, const char* name, uint64_t program, uint64_t* family);
// A block of a Jix chart (the chart or its body; 16 characters), virtual
// blocks included.
uint64_t srv_BlockIdGet(uint16_t t, const char* name, uint64_t chart, uint64_t* block);
// srv_BlockIdGet with, for a found block, what srv_FilterVirtualObjects
// answers for it in *real (null: not asked), read from the name index where
// it keeps it.
uint64_t srv_RealBlockIdGet(uint16_t t, const char* name, uint64_t chart, uint64_t* block, int32_t* real);
// A runtime task and a runtime group of a program (22 characters).
uint64_t srv_AsTaskIdGet(uint16_t t, const char* name, uint64_t program, uint64_t* task);
uint64_t srv_ProcGroupIdGet(uint16_t t, const char* name, uint64_t program, uint64_t* group);

// The symbol of a global variable (its key under its program) into name (52
// bytes, NUL-terminated): 0, or 21 when it has none.
uint64_t srv_GlobalVarSymbolGet(uint16_t t, uint64_t variable, char* name);

// The topmost chart over LK_HIERARCHY above a chart (the chart itself when it
// is not nested). A chart body stands for its chart.
uint64_t srv_RootChartIdGet(uint16_t t, uint64_t chart, uint64_t* root);

#ifdef __cplusplus
}
#endif
