// The server's object walk with a filter, and the pieces the reader of jump
// connections is built from: the connections it looks at, the source
// parameter of a sink, the parameters of blocks (with a jump attribute or
// not) and the search for the first final sink of a connection.
//
// A jump end is a parameter of a block whose parameter type carries the
// attribute "BLK_Jump" with a non-zero low byte (srv_AttrGet); a jump
// connection is a connection between parameters of blocks, possibly passed on
// through interface items of charts, of which at least one end is a jump end.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SRV_BLK_JUMP_ATTR "BLK_Jump"

// The objects of a kind below a container (their owner chain reaches it) that
// the filter takes, one per call. The server keeps the position of this one
// walk: MODE_FIRST starts it over, MODE_NEXT goes on. Answers 0 with the
// object; RES_NO_ITEM (36) at the end (object 0); TMS_BAD_CURSOR for
// MODE_NEXT before any MODE_FIRST; a failed filter ends the walk with the
// failure it met.
uint64_t srv_ObjectsGetWithFilter(uint16_t t, int32_t mode, uint64_t container, int32_t kind,
                                  int32_t (*filter)(uint16_t, uint64_t), uint64_t* object);

// Connections between parameters (type SRV_CONN_PARA, drawn visibly or
// invisibly) that a parameter feeds: the candidates of a jump connection.
int32_t srv_SelectBlk_JumpConnection(uint16_t t, uint64_t id);
// Parameters of blocks (the owner above their structure elements is a block).
int32_t srv_SelectBlockParas(uint16_t t, uint64_t id);
// Parameters of blocks whose parameter type carries a jump attribute.
int32_t srv_SelectBlockParasWithBlk_Jump(uint16_t t, uint64_t id);

// The parameter that feeds a sink directly (the source of its connection).
// Answers 0; SRV_NO_CONNECTION (33) with source 0 when no parameter feeds it
// (nothing, a global variable or a textual reference).
uint64_t srv_ConnectSourceParaGet(uint16_t t, uint64_t sink, uint64_t* source);

// A visitor of srv_FirstSinkFindInPreorder: called for a sink the search
// takes; answers 1 to end the search, 0 to go on, TMS_FILTER_FAILED(e) when it
// failed.
typedef int32_t (*SrvSinkVisitor)(uint16_t t, uint64_t para, uint64_t* sink, int32_t* found);
// The visitor of the jump search: keeps the first sink it is given (sink,
// found 1) and ends the search.
int32_t srv_Blk_JumpConnectFound(uint16_t t, uint64_t para, uint64_t* sink, int32_t* found);

// Looks for the first final sink below start: start itself, then in preorder
// the sinks that each object passes its value on to (the sinks of its
// connections). An object that select takes is handed to the visitor; one
// that final takes (and select does not) is an end the search does not pass;
// any other object (an interface item of a chart) passes its value on and its
// sinks are searched. Each object is met once. sink and found are set to 0
// first and are the visitor's to set. Answers 0 (found or not); the failure
// of a filter, the visitor or a read.
uint64_t srv_FirstSinkFindInPreorder(uint16_t t, uint64_t start, uint64_t* sink, int32_t* found,
                                     int32_t (*select)(uint16_t, uint64_t), int32_t (*final)(uint16_t, uint64_t),
                                     SrvSinkVisitor visitor);

#ifdef __cplusplus
}
#endif
