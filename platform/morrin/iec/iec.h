// The IEC view of the database on the server: the IecObjectType of an object,
// the selection filters the IEC iterators hand to the store's walks, and
// (blobs.h) the opaque data blocks that IEC tools keep on objects.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "../core/blobs.h"

#ifdef __cplusplus
extern "C" {
#endif

// The IecObjectType (<talvex/modes.h>) of an object:
//   CPU                                  0 resource
//   block type (BlockTypeRecord +442)    2 function-block type (1), 3 function type (2)
//   parameter type of a block type       4 input, 5 output, 6 in/out, 42 static
//                                        (ParaTypeRecord +167: 1, 2, 3, 4)
//   parameter type of a STRUCT type      26 element of a variable type
//   global variable                      7
//   runtime group                        9
//   chart, Jix or SFC body               10 Jix chart, 17 SFC chart
//   block (BlockRecord +444)             11 function-block instance (1), 12 function instance (2, 3)
//   parameter, by its owner (parent over LK_CONTENT) and its type's direction:
//     a block                            13 input, 14 output, 15 in/out, 44 static
//     a Jix chart body (interface item)  27 input, 28 output, 29 in/out, 44 static
//     an SFC chart body                  38 input, 39 output, 40 in/out, 43 static
//     a parameter (structure element)    30
//   textual reference (a connection of type 9, the source the connection walks
//   deliver for it)                      46
// Any other object, or a record not of the shape above: RES_WRONG_KIND.
uint64_t srv_IecObjectTypeGet(uint16_t t, uint64_t id, int32_t* iecKind);

// ---- Selection filters of the IEC iterators ---------------------------------
// Predicates (TMS_FILTER_TAKE / SKIP / FAILED) over the stored records. "Real"
// objects are those whose virtual flag is 0 (a block's BlockRecord +445, a
// nested chart's chart record).
// Block types by BlockTypeRecord +442: 1 function block, 2 function.
int32_t srv_SelectFunctionBlockTypes(uint16_t t, uint64_t id);
int32_t srv_SelectFunctionTypes(uint16_t t, uint64_t id);
// SFC templates: block types whose type body (BlockTypeRecord +183) is 1 (SFC).
int32_t srv_SelectBlockTypesFilterSfcTemplate(uint16_t t, uint64_t id);
// Parameter types by direction (ParaTypeRecord +167): 1 input, 2 output, 3 in/out.
int32_t srv_SelectInVarTypes(uint16_t t, uint64_t id);
int32_t srv_SelectOutVarTypes(uint16_t t, uint64_t id);
int32_t srv_SelectInOutVarTypes(uint16_t t, uint64_t id);
// Parameters by their type's direction: 1 input, 3 in/out (outputs:
// srv_SelectOutVars, filters.h).
int32_t srv_SelectInVars(uint16_t t, uint64_t id);
int32_t srv_SelectInOutVars(uint16_t t, uint64_t id);
// (Parameters and parameter types with the attribute "Y5_m_c":
// srv_SelectParasWithY5_m_c, exchange.h.)
// Runtime groups (the other run-sequence children of a task are elements).
int32_t srv_SelectProcGroups(uint16_t t, uint64_t id);
// Run-sequence elements by what they run (their parent over LK_PROC_SEQ_ELEM):
// an SFC chart body; a block of class 1 (BlockRecord +444); a block of class 2 or 3.
int32_t srv_SelectProcSeqElemSfcs(uint16_t t, uint64_t id);
int32_t srv_SelectProcSeqElemFunctionBlocks(uint16_t t, uint64_t id);
int32_t srv_SelectProcSeqElemFunctions(uint16_t t, uint64_t id);
// Content of a Jix chart body: real blocks and real nested Jix charts (text
// blocks and other content are passed over).
int32_t srv_SelectRealJixObjects(uint16_t t, uint64_t id);
// Real blocks; real blocks of class 1; real blocks of class 2 or 3; real
// blocks whose block type is an SFC type (BlockTypeRecord +183 is 1).
int32_t srv_SelectRealBlocks(uint16_t t, uint64_t id);
int32_t srv_SelectRealFunctionBlocks(uint16_t t, uint64_t id);
int32_t srv_SelectRealFunctions(uint16_t t, uint64_t id);
int32_t srv_SelectBlocksWithSfcBody(uint16_t t, uint64_t id);
// Real nested Jix charts (their bodies) in a Jix chart body.
int32_t srv_SelectRealJixs(uint16_t t, uint64_t id);
// Real Jix charts of the selection CPU (srv_SetCpuForSelection) that are
// driver charts: their body holds a block whose block type hangs under the
// family "DRIVER" or "Channel" of the program.
int32_t srv_SelectRealDriverJixsFromCpu(uint16_t t, uint64_t id);
// (Connection ends other than SFC operands: srv_FilterPrimExprs, views.h.)
// (Sources of a sink, textual references included: srv_FilterTextualRefs,
// exchange.h.)

// ---- Connection walks of the IEC view -----------------------------------------
// srv_ConnectSinksGet and srv_ConnectSourcesGet (connections.h) with an option:
// SRV_CONNECT_OPTION_ALL every connection, SRV_CONNECT_OPTION_VISIBLE only the
// connections not drawn invisibly. Any other option: RES_INVALID_VALUE.
#define SRV_CONNECT_OPTION_ALL 0
#define SRV_CONNECT_OPTION_VISIBLE 1
uint64_t srv_ConnectSinksGetV701(uint16_t t, int32_t mode, uint64_t source, int32_t (*filter)(uint16_t, uint64_t),
                                 void* state, uint64_t* sink, int32_t* connectionType, int32_t* sinkKind,
                                 int32_t option);
uint64_t srv_ConnectSourcesGetV701(uint16_t t, int32_t mode, uint64_t sink, int32_t (*filter)(uint16_t, uint64_t),
                                   void* state, uint64_t* source, int32_t* connectionType, int32_t* sourceKind,
                                   int32_t option);

#ifdef __cplusplus
}
#endif
