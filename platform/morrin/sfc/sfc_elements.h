// The logic elements of SFC charts below actions and conditions: assignment
// statements, boolean expressions, comparisons and their operands, the texts
// that show them, and the function invocations of an operand (a subroutine
// control module holding a copy of a function type, whose pins own operands).
//
// Shape (children over LK_ELEMENT, in order):
//   action -> assignment statements -> two operands (assigned, value)
//   condition -> boolean expressions -> comparisons -> one or two operands
// A subroutine operand (operand kind 11, PrimExprRecord +3 its subroutine)
// calls a function: the subroutine is a control module under the sequence
// over LK_CTRL_HIERARCHY, keyed KK_SUBROUTINE_NAME by its name under that
// sequence (one look-up tells whether a name is taken there) and tied to the
// operand (LK_CTRL_TIE subroutine -> operand). Below
// the subroutine over LK_CTRL_HIERARCHY hang the copies of function types
// (CtrlModuleRecord +509 the type's name; +281 the control variable a nested
// copy serves, 0 for the subroutine's own), below a copy its pins (control
// variables), and each pin owns one operand tied to it (LK_CTRL_TIE pin ->
// operand). An operand of kind 11 under a pin without a subroutine stands for
// a nested call: the copy under the subroutine whose +281 is that pin.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// ---- Creation and deletion ------------------------------------------------------
//
// A boolean expression under a condition or boolean expression, an assignment
// statement under an action, a comparison under a boolean expression, each
// after predecessor (0: first). SRV_SFC_WRONG_PARENT (sfc_logic.h) for another
// parent, SRV_SFC_WRONG_POSITION when predecessor is no child of it.
uint64_t srv_ExpressionCreate(uint16_t t, uint64_t parent, uint64_t predecessor, uint64_t* expression);
uint64_t srv_AssignStateCreate(uint16_t t, uint64_t parent, uint64_t predecessor, uint64_t* statement);
uint64_t srv_ComparisonCreate(uint16_t t, uint64_t parent, uint64_t predecessor, uint64_t* comparison);
// Deletes a logic element (action, statement, condition, expression,
// comparison, operand, function copy or pin) with everything below it: its
// elements, the connections feeding its operands, their texts and values, the
// subroutines its operands call with their copies and pins, and a subroutine's
// name key. RES_WRONG_KIND for another object.
uint64_t srv_LEleDeepDelete(uint16_t t, uint64_t element);

// ---- Binding operands -------------------------------------------------------------
//
// srv_Connect reads the first SRV_CONNECT_REQUEST_SIZE bytes of a
// ConnectRecord (parawrite.h): i32 +0 the connection kind, i32 +4 the side of
// a global variable, char[513] +224 the reference text of a textual reference.
#define SRV_CONNECT_REQUEST_SIZE 1304
#define SRV_CONNECT_PARA 4        // a parameter of a block, chart interface or SFC element
#define SRV_CONNECT_GLOBAL_VAR 5  // a global variable
#define SRV_CONNECT_GROUP 6       // a runtime group or SFC chart
#define SRV_CONNECT_TEXT_REF 9    // a textual reference (object 0)
#define SRV_CONNECT_TYPE_PARA 10  // a parameter (type) of an SFC type's interface
// Binds an operand: kinds 4, 5, 6 and 10 feed it from object (a connection
// under object over LK_CONNECTION, ILK_CONNECTION_SINK to the operand, type
// SRV_CONN_SFC_ACCESS); kind 9 makes a textual reference with the record's
// text (object must be 0). connection (may be null) gets the connection.
// flags: 0. RES_INVALID_VALUE for another kind or flags, an object given to a
// textual reference or none to another kind; SRV_CONN_FED when the operand is
// bound already.
uint64_t srv_Connect(uint16_t t, uint64_t operand, uint64_t object, const void* request, uint64_t* connection,
                     int32_t flags);

// ---- Texts --------------------------------------------------------------------------
//
// srv_ValueSet and srv_ValueGet (values.h) set and read a constant operand's
// value in the notation of its data type (PrimExprRecord +173); the text is
// kept beside the operand. srv_VarStringSet (textblocks.h) and
// srv_VarStringGet (varstring.h) store and read a comparison's stored OS
// comment (its length in ComparisonRecord +52, the text object in +44);
// srv_VarStringReset (sfc_tree.h) removes it.

// The path of a variable as SFC operands name it: a parameter
// "chart\...\chart\block.parameter" (from the CPU down; elements add
// ".element"), a global variable its symbol, a runtime group or SFC chart
// body its name, an SFC type's interface parameter (a parameter type) its
// name. path: SRV_VAR_PATH_SIZE
// bytes, always ended. owner gets the block, chart body, runtime group, SFC
// body or global variable the variable belongs to, ownerKind its kind (23
// block, 26 chart body, 19 global variable, 27 runtime group, 28 SFC body,
// 22 block type).
// RES_WRONG_KIND for another object.
#define SRV_VAR_PATH_SIZE 513
uint64_t srv_VarPathGet(uint16_t t, uint64_t variable, char* path, uint64_t* owner, uint16_t* ownerKind);
// The data type of a variable: code and detail (the length of a STRING) of a
// parameter, parameter type, global variable, control variable or operand; a
// runtime group or SFC chart body is BOOL. RES_WRONG_KIND for another object.
uint64_t srv_DataTypeCodeGet(uint16_t t, uint64_t object, uint32_t* code, int16_t* detail);

// The enumeration text of a constant operand's value: the value of the
// enumeration type bound to the variable (declarations.h) that feeds another
// operand of the constant's statement or comparison, the first such operand
// in order. The record (SRV_ENUM_RECORD_SIZE bytes, cleared first) gets
// char[17] +37 the display text (else the name). SRV_NO_ENUM_TEXT (0x1028D)
// when no operand beside it is fed by a bound variable or its type has no
// such value.
#define SRV_ENUM_RECORD_SIZE 64
#define SRV_NO_ENUM_TEXT 0x1028Du
uint64_t srv_IecValueToEnumText(uint16_t t, uint64_t operand, const char* value, void* record);
// Makes an enumeration record's text fit its 16 characters (cut, ended).
uint64_t srv_EnumCut(uint16_t t, void* record);

// The text an operator station shows for an assignment statement or a
// comparison: text "left := right" or "left > right" (operands by their short
// names: "block.parameter", a symbol, a name, a constant's value), text2 the
// same with full paths. mode: ValueTextMode of the readers (1 and 2 show BOOL
// constants as TRUE or FALSE; 1 shows enumeration texts). instance (may be 0):
// an SFC instance whose operands are shown through its external connections
// when longOsComment is 1. Both texts SRV_OS_COMMENT_SIZE bytes, ended; text2
// may be null. RES_WRONG_KIND for another element.
#define SRV_OS_COMMENT_SIZE 513
uint64_t srv_OsCommentGenerateV8_2(uint16_t t, uint64_t element, uint64_t instance, int32_t longOsComment,
                                   char* text, char* text2, int32_t mode);
uint64_t srv_OsCommentGenerateV7_1(uint16_t t, uint64_t element, uint64_t instance, int32_t longOsComment,
                                   char* text, char* text2, int32_t mode);
uint64_t srv_OsCommentGenerateV7_0(uint16_t t, uint64_t element, uint64_t instance, char* text, char* text2,
                                   int32_t mode);
uint64_t srv_OsCommentGenerate(uint16_t t, uint64_t element, uint64_t instance, int32_t longOsComment, char* text,
                               int32_t mode);

// ---- Reading operands back ---------------------------------------------------------
//
// What an operand holds: kind its operand kind (PrimExprRecord +172);
// typeCode, when 0 on entry, its data type; a constant's value as written
// (value, 257 bytes); an operand fed by a textual reference that text, one fed
// by a variable the variable's path (reference, SRV_VAR_PATH_SIZE bytes), its
// id in source and as the 8 access bytes. Texts and access are zeroed first.
uint64_t srv_SfcAccessGet(uint16_t t, uint64_t operand, int32_t* kind, int32_t* typeCode, char* reference,
                          uint64_t* source, uint8_t* access, char* value);
// The operator-station information of an assignment statement or comparison
// into record (SRV_OS_INFO_SIZE bytes, zeroed first): i32 +0 the length of a
// comparison's stored OS comment (0 for a statement or none), char[512] +4 the
// text the station shows (srv_OsCommentGenerateV8_2 with selector as its mode,
// 0 to 2). RES_WRONG_KIND for another object, RES_INVALID_VALUE for another
// selector.
#define SRV_OS_INFO_SIZE 516
uint64_t srv_OsCommentGet(uint16_t t, uint64_t object, int32_t selector, void* record);

// ---- SFC instances -----------------------------------------------------------------
//
// The I/O type of a parameter of an SFC type's interface (1 input, 2 output,
// 3 in/out, 4 a STRUCT parameter's element), 0 for another variable.
uint64_t srv_IoTypeOfParaGet(uint16_t t, uint64_t para, int32_t* ioType);
// What feeds (or is fed by) the parameter of an SFC instance (a block of the
// SFC type) that stands for the type's interface parameter source: external
// gets the instance parameter's partner (the instance parameter itself when
// it is not connected), scratch (SRV_VAR_PATH_SIZE bytes) and text
// (SRV_VAR_PATH_SIZE bytes) its path, subKind the operand kind it stands for
// (0 parameter, 1 global variable). RES_INVALID_VALUE when instance is no
// block of the type that holds source.
uint64_t srv_ExternConnectionOfSfcInstanceGet(uint16_t t, uint64_t source, uint64_t instance, uint64_t* external,
                                              char* scratch, char* text, uint32_t* subKind);

// ---- Function invocations -------------------------------------------------------------
//
// A subroutine for an operand: a control module of the sequence named name
// (at most 64 characters), keyed under the CPU's program, tied to the operand,
// whose kind becomes 11 and whose +3 the subroutine. RES_SUBROUTINE_NAME_USED
// (0x10003) when a subroutine of the sequence bears the name; RES_INVALID_VALUE
// for an empty name or an operand that is no operand.
uint64_t srv_SubRoutineCreate(uint16_t t, uint64_t sequence, uint64_t operand, const char* name,
                              uint64_t* subroutine);
// A copy of a function type (a control module) under parent (a subroutine)
// after position (parent itself: first): its record with the type's name in
// +509, named "<type name><n>"; the copy of a standard function keeps the
// standard-function byte (+439) and name (+372). options
// (SRV_COPY_OPTIONS_SIZE bytes, may be null): u64 +0 the pin a nested copy
// serves (CtrlModuleRecord +281).
#define SRV_COPY_OPTIONS_SIZE 56
uint64_t srv_CtrlModuleCopy(uint16_t t, uint64_t functionType, uint64_t parent, uint64_t position,
                            const void* options, uint64_t* copy);
// A pin of a copy: a copy of template's record (0: an empty pin) under module
// after predecessor (module itself: first). options: as srv_CtrlModuleCopy,
// unused bytes 0.
uint64_t srv_CtrlVariableCopy(uint16_t t, uint64_t templateVariable, uint64_t module, uint64_t predecessor,
                              const void* options, uint64_t* variable);
// The operand that stands at the root of the invocation an operand of a pin
// belongs to: the subroutine operand of the statement or comparison.
// RES_WRONG_KIND for an object that is no operand of a pin.
uint64_t srv_PrimExprRootGet(uint16_t t, uint64_t operand, uint64_t* root);
// The pin srv_SelectCtrlModuleWhichIsAssignedToFunctionParameter selects for.
uint64_t srv_SetFunctionParameterForSelection(uint16_t t, uint64_t variable);

// Filters over the objects srv_AssignedObjectsGetWithFilter2 (filters.h) gives
// for an operand or pin (the control objects or operands tied to it), and over
// the children of a subroutine:
int32_t srv_SelectAssignedPrimExprsAndCtrlModules(uint16_t t, uint64_t id);   // control modules
int32_t srv_SelectAssignedPrimExprsAndCtrlVariables(uint16_t t, uint64_t id); // operands and pins
int32_t srv_SelectAssignedPrimExprsAndFormalParas(uint16_t t, uint64_t id);   // formal parameters
int32_t srv_SelectCtrlModuleWhichIsAssignedToSubRoutine(uint16_t t, uint64_t id);       // +281 0
int32_t srv_SelectCtrlModuleWhichIsAssignedToFunctionParameter(uint16_t t, uint64_t id); // +281 the pin

#ifdef __cplusplus
}
#endif
