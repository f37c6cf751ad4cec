// Parameters by name and in order, their short information and names, their
// values as stored, the source that feeds a chart's interface item and the
// simulation mapping kept on a parameter.
#pragma once

#include <stdint.h>

#include "../core/connection_reads.h"  // srv_ConnectingSourceGet
#include "../core/para_names.h"  // srv_ParaIdGet, srv_ParasWithNameGet, srv_ParaNameGet
#include "../core/values.h"  // srv_ParaValueGet
#include "../sfc/sfc_tree.h"  // SRV_SIM_MAPPING_SIZE

#ifdef __cplusplus
extern "C" {
#endif

// The short information of a parameter (or parameter type) into info
// (SRV_PARA_SHORT_INFO_SIZE bytes, cleared first): i32 +0 the I/O kind (1
// input, 2 output, 3 in/out), i32 +4 the data type code, u16 +8 the length of
// a STRING (0 for other data types), char[25] +24 the name, char[81] +74 the
// comment (srv_ParaCommGet). RES_NOT_PARA for other kinds.
#define SRV_PARA_SHORT_INFO_SIZE 156
#define SRV_PARA_SHORT_INFO_NAME_AT 24
#define SRV_PARA_SHORT_INFO_COMMENT_AT 74
uint64_t srv_ParaShortInfoGet(uint16_t t, uint64_t para, void* info);

// Sets the value of a parameter or parameter type from a text in any accepted
// notation: srv_ValueSet with no context and flag 0 (a wired input answers
// SRV_VALUE_NOT_SETTABLE).
uint64_t srv_ParaValueSet(uint16_t t, uint64_t object, const char* text);
// Gives a parameter its type's value again, or a parameter type its data
// type's default: srv_ValueReset with unrestricted 0.
uint64_t srv_ParaValueReset(uint16_t t, uint64_t object);

// The simulation mapping of a parameter: a SRV_SIM_MAPPING_SIZE-byte record
// kept with the parameter. mode 3 stores request (previous, may be null, gets
// the one before, zeros when none); mode 1 reads it into previous (zeros when
// none; request is not read); mode 2 removes it; mode 5 stores the forcing
// request of a parameter (previous, may be null, gets the one before), kept
// apart from the simulation mapping. A block keeps a simulation mapping of
// its own (modes 1 to 3). Steps, named sequences and SFC bodies keep every
// notice stored (mode 3) in order; mode 1 reads the newest, mode 2 removes
// them all. RES_INVALID_VALUE for other modes, RES_NOT_PARA for objects of
// other kinds.
uint64_t srv_SimMapping(uint16_t t, uint64_t para, int32_t mode, const void* request, void* previous);

#ifdef __cplusplus
}
#endif
