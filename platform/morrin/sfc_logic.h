// The logic of SFC charts as far as the parameter readers and writers need it:
// steps of a sequence, actions of a step, operands (OK_PRIM_EXPR) of an
// action, and an operand's access to a parameter or global variable.
//
// Elements hang under their parent over LK_ELEMENT in order: steps under the
// SFC chart body (or a sequence), actions under a step, operands under an
// action. An operand that reads a variable is fed by a connection of type
// SRV_CONN_SFC_ACCESS (connections.h) whose parent over LK_CONNECTION is the
// parameter or global variable and whose ILK_CONNECTION_SINK partner is the
// operand.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Answers.
#define SRV_SFC_WRONG_PARENT 0x1F701u   // the parent cannot hold an element of that kind
#define SRV_SFC_WRONG_POSITION 0x1F702u // the element to follow is no child of the parent

// Operand kinds (PrimExprRecord +172) the server knows: a variable (the
// access sets it from the caller's base kind) and a constant.
#define SRV_OPERAND_VARIABLE 0
#define SRV_OPERAND_CONSTANT 4

// A step of an SFC chart body or sequence, after the element follow (0: first).
uint64_t srv_StepCreate(uint16_t t, uint64_t sequence, uint64_t follow, uint64_t* step);
// An action of a step, after predecessor (0: first).
uint64_t srv_ActionCreate(uint16_t t, uint64_t parent, uint64_t predecessor, uint64_t* action);

// PrimExprCreateInfo (5 bytes, packed): u8 +0 operand kind, u16 +1 data type
// code, u16 +3 string length (for codes 33 and 64, else 0).
#define SRV_PRIM_EXPR_CREATE_INFO_SIZE 5
// An operand under parent (a logic element of an SFC chart, such as an action)
// after predecessor (0: first); container is the parent itself or an element
// above it up to the SFC chart body (SRV_SFC_WRONG_PARENT otherwise).
uint64_t srv_PrimExprCreate(uint16_t t, uint64_t container, uint64_t parent, uint64_t predecessor, const void* info,
                            uint64_t* operand);

// Binds an operand to the variable a text names: "chart path\block.parameter"
// (the chart path as srv_ChartIdGet resolves it within the operand's project)
// or the symbol of a global variable of the operand's program. kindHint 1 reads
// the text as a parameter path, 2 as a global variable, 0 as a path when it
// holds a '.'. The operand gets baseKind as its operand kind and dataType as
// its data type; its constant bytes are cleared. Answers 0; SRV_NOT_FOUND when
// nothing bears the text; SRV_CONN_TYPES_DIFFER (parawrite.h) when the
// variable's data type is another; SRV_CONN_DIRECTION when a parameter is no
// output; RES_INVALID_VALUE when blockType is not 0 and not the block's type;
// SRV_CONN_FED when the operand is already bound.
uint64_t srv_SfcAccess(uint16_t t, uint64_t operand, int32_t baseKind, const char* text, uint16_t dataType,
                       uint64_t blockType, int32_t kindHint);

#ifdef __cplusplus
}
#endif
