// Values of parameters, parameter types and constant operands of SFC logic,
// their notations and checks.
//
// Data types (the code of a parameter type, para_type::dataType) and their
// notations. The stored value is kept in the IEC notation; the others are
// views of it:
//
//   type      code  stored (IEC)      notation 2 (chart)  notation 3 (tools)
//   BOOL         1  BOOL#TRUE         TRUE / FALSE        1 / 0
//   INT          2  INT#-12           -12                 -12
//   DINT         3  DINT#70000        70000               L#70000
//   REAL         4  REAL#1.5          1.5                 1.500000e+00
//   LREAL       22  LREAL#1.5         1.5                 1.500000e+00
//   STRING[n]   64  STRING#'text'     text                'text'
//
// Notation 1 is the stored text itself. A value text given in notation 2 or 3
// (or as stored) is accepted by srv_ValueToIecConvert.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "value_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// The stored (IEC) value text of a parameter or parameter type into buffer
// (257 bytes); for a constant operand of SFC logic its value as written. a, b: as the callers pass them (0, 0).
uint64_t srv_ValueGet(uint16_t t, uint64_t object, char* buffer, int32_t a, int32_t b);
// Sets the value of a parameter or parameter type from a text in any accepted
// notation; a constant operand of SFC logic keeps the text as written (trimmed
// unless a STRING) once it converts. context: 0, or the block, block type or chart body the object must
// belong to (RES_INVALID_VALUE otherwise). previous (may be null) gets the
// stored text before the change, cut to previousSize bytes and terminated.
// flag 0 refuses a wired input with SRV_VALUE_NOT_SETTABLE; any other flag
// sets its value too (it shows once the input is unwired). changed (may be
// null) gets 1 when the stored text differs from the one before. Answers as
// srv_ValueToIecConvert.
uint64_t srv_ValueSet(uint16_t t, uint64_t context, uint64_t object, const char* text, char* previous,
                      uint32_t previousSize, int32_t flag, int32_t* changed);
// Converts the stored text in buffer (257 bytes) in place into a notation for
// the data type of object (a parameter or parameter type).
uint64_t srv_ValueFromIecConvert(uint16_t t, uint64_t object, int32_t notation, char* buffer);
// Converts a value text in buffer (257 bytes) in place into the stored
// notation for the data type of object; the notation argument names what the
// caller shows and is accepted for any value. result (may be null) gets 1 when
// the text changed.
uint64_t srv_ValueToIecConvert(uint16_t t, uint64_t object, int32_t notation, char* buffer, int32_t* result);
// A value text of the Q2 notation in buffer (257 bytes) converted in place
// into the stored notation of a data type. Answers as srv_ValueToIecConvert.
uint64_t srv_Q2CToIecConvert(uint16_t t, uint16_t dataType, char* buffer);
// Checks a value text for a parameter: 0 (the text is rewritten in the chart
// notation), SRV_VALUE_SYNTAX, SRV_VALUE_RANGE, SRV_VALUE_TOO_LONG,
// SRV_VALUE_NOT_SETTABLE; checkMode 1 also answers SRV_VALUE_UNCHANGED when the
// value equals the stored one.
uint64_t srv_ValueCheck(uint16_t t, uint64_t para, char* text, int32_t checkMode);
// The default value of a data type in the chart notation (size bytes); the
// empty text for STRUCT, which has no value of its own.
uint64_t srv_DatatypeDefaultValueGet(uint16_t t, uint64_t object, uint16_t dataType, size_t size, char* value);
// The data type as text, "DT_" followed by its name ("DT_BOOL", "DT_STRING"),
// into text (32 bytes), for every code a parameter type may carry: 1-8, 16-22,
// 33-35, 43, 44, 49-52, 64-72 and 80-85 (names chosen by the server).
// RES_INVALID_VALUE for any other code.
uint64_t srv_DataTypeConvertToString(uint16_t t, uint16_t dataType, char* text);

// The stored (IEC) value text of a parameter or parameter type into buffer
// (257 bytes); a parameter whose value comes from its type gives the type's.
// RES_NOT_PARA for other kinds.
uint64_t srv_ParaValueGet(uint16_t t, uint64_t object, char* buffer);

#ifdef __cplusplus
}
#endif
