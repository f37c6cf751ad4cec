// The makers of connections: between two parameters (of one CPU, or an
// inter-controller connection between two Y5 CPUs) and from a textual
// reference.
#pragma once

#include <stdint.h>

#include "../core/conn_types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Connects an output (or in/out) parameter to an input (or in/out) parameter
// of the same CPU (type SRV_CONN_PARA, optionally with SRV_CONN_INVISIBLE), or
// of another Y5 CPU (type SRV_CONN_IK: an inter-controller connection, stored
// as ik_connections.h tells; connection gets its sending end).
// Answers: 0; RES_BAD_SOURCE the source is not an output or in/out parameter;
// RES_BAD_SINK the sink is not an input or in/out parameter, or is already fed;
// RES_TYPES_DIFFER the data types differ; RES_WRONG_CONTAINER the CPUs differ
// (SRV_CONN_PARA) or are the same (SRV_CONN_IK); RES_WRONG_CPU_FAMILY a CPU of
// an inter-controller connection is not a Y5 CPU; RES_INVALID_VALUE another
// type.
uint64_t srv_ConnectionCreate(uint16_t t, uint64_t source, uint64_t sink, uint8_t type, uint64_t* connection);
// Connects a textual reference: the sink (an input or in/out parameter, or an
// operand of SFC logic) is fed by a text naming the source.
uint64_t srv_TextualRefCreate(uint16_t t, uint64_t sink, const char* text, uint64_t* connection);

#ifdef __cplusplus
}
#endif
