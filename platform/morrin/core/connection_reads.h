// Reads of connections: the walks over the connections of one end, the text
// of a textual reference, whether a parameter is connected, and the source an
// interface item is joined to (where connections live: connections.h of the
// parameters).
#pragma once

#include <stdint.h>

#include "conn_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SRV_ITEM_CONNECTED 0x1001Eu       // the item is connected: it keeps its type and cannot go

// Walks over the connections of one end, one per call (MODE_FIRST, then
// MODE_NEXT), with the caller's 16-byte state and a filter on the other end.
// Answers: 0 a connection delivered and more follow; SRV_LAST_CONNECTION
// delivered and the last; SRV_NO_MORE_CONNECTIONS none (more);
// SRV_NO_CONNECTION_ENDS at MODE_FIRST for an object that cannot have
// connections of that side. The outputs get the other end, the connection
// type (low 7 bits) and the other end's kind; the two int32 outputs may be
// null.
#define SRV_LAST_CONNECTION 162u
#define SRV_NO_CONNECTION_ENDS 195u
// The sinks a source (parameter, parameter type, global variable, operand)
// feeds, in the order made; over an inter-controller connection the input in
// the other CPU (an end whose partner is gone is passed over). visibleOnly
// non-zero passes over connections drawn invisibly.
uint64_t srv_ConnectSinksGet(uint16_t t, int32_t mode, uint64_t source, int32_t (*filter)(uint16_t, uint64_t),
                             void* state, uint64_t* sink, int32_t* connectionType, int32_t* sinkKind,
                             int32_t visibleOnly);
// The source feeding a sink (parameter, global variable, operand, runtime
// group): at most one; a textual reference is delivered as its connection
// (type SRV_CONN_TEXTUAL_REF), an input fed from another CPU as the receiving
// inter-controller connection end (kind OK_IK_CONNECTION, type SRV_CONN_IK),
// whether or not its partner is still there. The filter is asked about the
// source.
uint64_t srv_ConnectSourcesGet(uint16_t t, int32_t mode, uint64_t sink, int32_t (*filter)(uint16_t, uint64_t),
                               void* state, uint64_t* source, int32_t* connectionType, int32_t* sourceKind);

// Every object.
int32_t srv_DummySelect(uint16_t t, uint64_t id);
// The text of a textual reference (512 bytes, NUL-terminated).
uint64_t srv_TextualRefGet(uint16_t t, uint64_t connection, char* text);
// 0 when neither the parameter nor any of its elements is connected;
// SRV_ITEM_CONNECTED when one is.
uint64_t srv_ConnectExist(uint16_t t, uint64_t para, int32_t a);  // also for a global variable

// The parameter that a chart's interface item (or an element of one) is
// joined to: the source of the connection feeding it (for an input fed from
// another CPU the output at the partner end of the inter-controller
// connection, type SRV_CONN_IK; none when that end is gone), else the
// parameter its interface assignment leads to, else the global variable
// feeding it. type (may be null) gets that connection's type. SRV_NO_CONNECTION (conn_types.h) when the item is joined to nothing.
uint64_t srv_ConnectingSourceGet(uint16_t t, uint64_t item, uint64_t* source, int32_t* type);

#ifdef __cplusplus
}
#endif
