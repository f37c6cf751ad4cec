// The logic of SFC charts as far as the parameter readers and writers need it:
// steps and transitions of a sequence, actions of a step, operands
// (OK_PRIM_EXPR) of an action, and an operand's access to a parameter or
// global variable. The tree they hang in: sfc_tree.h.
//
// Elements hang under their parent over LK_ELEMENT in order: steps and
// transitions under a sequence, actions under a step, operands under an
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

// A step (step kind 2) of a sequence (OK_SEQ, OK_S_SEQ or OK_T_SEQ), after the
// element follow (0: first); numbered in its top-level sequence (sfc_tree.h).
// SRV_SFC_WRONG_PARENT for another parent, SRV_SFC_WRONG_POSITION when follow
// is no child of the sequence.
uint64_t srv_StepCreate(uint16_t t, uint64_t sequence, uint64_t follow, uint64_t* step);
// An action of a step, named sequence, SFC body or SFC type, after predecessor
// (0: first).
uint64_t srv_ActionCreate(uint16_t t, uint64_t parent, uint64_t predecessor, uint64_t* action);

// PrimExprCreateInfo (5 bytes, packed): u8 +0 operand kind, u16 +1 data type
// code, u16 +3 string length (for codes 33 and 64, else 0).
#define SRV_PRIM_EXPR_CREATE_INFO_SIZE 5
// An operand under parent (a logic element of an SFC chart, such as an action)
// after predecessor (0: first); container is the parent itself or an element
// above it up to the SFC chart body or SFC type (SRV_SFC_WRONG_PARENT
// otherwise). The parent may also be a pin of a function invocation (a
// control variable, sfc_elements.h): its one operand, tied to it; container is
// then the SFC body or SFC type, predecessor 0 (SRV_SFC_WRONG_POSITION when the
// pin has an operand already).
uint64_t srv_PrimExprCreate(uint16_t t, uint64_t container, uint64_t parent, uint64_t predecessor, const void* info,
                            uint64_t* operand);

// Binds an operand to the variable a text names: "chart path\block.parameter"
// (the chart path from the operand's CPU down, or one that begins with a CPU
// of the operand's project)
// or the symbol of a global variable of the operand's program. kindHint 1 reads
// the text as a parameter path, 2 as a global variable, 3 as the name of a
// runtime group, 4 as the name of an SFC chart (its body), 0 as a path when it
// holds a '.'. The operand gets baseKind as its operand kind and dataType as
// its data type; its constant bytes are cleared. Answers 0; SRV_NOT_FOUND when
// nothing bears the text; SRV_CONN_TYPES_DIFFER (parawrite.h) when the
// variable's data type is another; SRV_CONN_DIRECTION when a parameter is no
// output; RES_INVALID_VALUE when blockType is not 0 and not the block's type;
// SRV_CONN_FED when the operand is already bound.
uint64_t srv_SfcAccess(uint16_t t, uint64_t operand, int32_t baseKind, const char* text, uint16_t dataType,
                       uint64_t blockType, int32_t kindHint);

// A transition of a sequence, after the element follow (0: first), as
// srv_StepCreate makes a step. Operands of its condition hang under it over
// LK_ELEMENT.
uint64_t srv_TransitionCreate(uint16_t t, uint64_t sequence, uint64_t follow, uint64_t* transition);

// Kinds of topology elements that hold operands.
#define SRV_TOPO_STEP 0
#define SRV_TOPO_TRANSITION 1
#define SRV_TOPO_SEQ_TRIGGER 8  // the condition of a sequence trigger
#define SRV_TOPO_SEQ 9          // an action of a named sequence
// Answer of srv_LEleTopoEleGet: no step or transition above the element.
#define SRV_NO_TOPO_ELEMENT 53u

// The step or transition (first one over LK_ELEMENT upwards) that holds a
// logic element, and its kind (SRV_TOPO_...); logic under none of them: the
// sequence trigger or named sequence that holds it. SRV_NO_TOPO_ELEMENT when
// there is none.
uint64_t srv_LEleTopoEleGet(uint16_t t, uint64_t element, uint64_t* topoElement, int32_t* kind);
// The SFC chart body (or SFC type) a step, transition, sequence trigger or
// sequence lies in; an SFC body or SFC type answers itself.
// SRV_NO_SFC_CONTAINER when it lies in none.
#define SRV_NO_SFC_CONTAINER 40u
uint64_t srv_TopoEleSfcGet(uint16_t t, uint64_t topoElement, uint64_t* sfcBody);

// Filter: operands (OK_PRIM_EXPR).
int32_t srv_SelectPrimExprs(uint16_t t, uint64_t id);
// Parameters with an SFC operand among the sinks of the parameter itself or of
// its parameter type.
int32_t srv_SelectParasWithSfcRespectivelySfcTypeAccesses(uint16_t t, uint64_t id);
// Parameter types whose equipment-module partner (over ILK_EM_BLOCK_PARA)
// feeds an SFC operand.
int32_t srv_SelectParaTypesWithSfcAccesses(uint16_t t, uint64_t id);

// The SFC accesses of one variable (a parameter, global variable, runtime
// group or SFC chart body), one per call (MODE_FIRST, then MODE_NEXT), the
// walk kept in the caller's 16 bytes. option: 0 every access, 1 the writing
// ones (an operand that is the target of a step's assignment), 2 the others.
// The record (SRV_SFC_ACCESS_SIZE bytes) gets: char[23] +0 the SFC chart's
// name; i32 +24 the element kind (SRV_TOPO_...); char[23] +28 the step's or
// transition's name as stored; char[17] +51 its number in decimal; i32 +68 the
// access (2 writing, 1 reading). Answers 0 (more follow), 166 (the last one),
// 36 (none, or no more); RES_INVALID_VALUE for another option.
#define SRV_SFC_ACCESS_SIZE 72
uint64_t srv_VarSfcAccessesGet(uint16_t t, int32_t mode, uint64_t variable, void* state, int32_t option,
                               void* record);

// What a textual reference feeding an SFC operand is attached to. The record
// (SRV_SFC_TREF_SIZE bytes, zeroed first) gets: i32 +0 the element kind
// (SRV_TOPO_...); i32 +4 the access (2 writing, 1 reading); char[23] +8 the
// SFC chart's name; i32 +32 the operand kind; char[23] +36 the step's or
// transition's name; char[17] +59 its number in decimal; i32 +76 the number;
// u16 +82 the operand's data type. sink gets the operand, owner the SFC body
// it lies in. RES_WRONG_KIND for another object; SRV_NO_TOPO_ELEMENT when no
// step or transition holds it.
#define SRV_SFC_TREF_SIZE 84
uint64_t srv_SfcTRefGet(uint16_t t, uint64_t operand, void* record, uint64_t* sink, uint64_t* owner);

// Called for each parameter with SFC accesses: 0 go on, 1 stop, 2 abort.
typedef int32_t (*SrvParaVisit)(uint16_t t, uint64_t para);
// The parameter and its elements (structure elements over LK_CONTENT) in
// preorder; the visit is called for each of them that feeds an SFC operand.
// Answers 0; 125 when a visit answered 1, 126 when it answered 2 (or anything
// else); RES_NOT_PARA for another object.
uint64_t srv_ParasWithSfcAccessesTraversInPreorder(uint16_t t, uint64_t para, SrvParaVisit visit);

// A visitor of the logic-tree traversal: called with the transaction and the
// visited element; a failing answer ends the traversal with it.
typedef uint64_t (*TraversalVisitor)(uint16_t t, uint64_t element);
// The logic elements of the tree rooted at element (conditions, assignment
// statements, boolean expressions, comparisons, operands, actions), each
// after the elements below it over LK_ELEMENT (end order), the root last.
// Children of other kinds are passed over. Answers 0, the visitor's failure,
// or RES_INVALID_VALUE for a root that is no logic element or a null visitor.
uint64_t srv_LEleTraversInEndorder(uint16_t t, uint64_t element, TraversalVisitor visit);

#ifdef __cplusplus
}
#endif
