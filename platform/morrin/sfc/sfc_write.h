// What the writers of SFC logic ask the server beyond the element makers: the
// variables an operand text names (sfc_logic.h, parawrite.h), global
// variables made for unknown names, formal parameters, the checks of base
// operands, stored OS comments, subroutine names and the change records of
// SFC types.
#pragma once

#include <stdint.h>

#include <morrin/iec/iec_writes.h>

#ifdef __cplusplus
extern "C" {
#endif

// srv_VarPath2ObjectId (parawrite.h) started at an SFC chart body resolves an
// operand text: "chart path\block.parameter[.element]" a parameter (the chart
// path from the body's CPU down, as srv_VarPathGet gives it, or one that
// begins with a CPU of the body's project), else the
// symbol of a global variable of the body's program, the name of a runtime
// group of it, or the name of an SFC chart of the CPU (its body). A text that
// names nothing answers RES_NOT_FOUND (0x10001); when it may be the name of a
// new global variable (a plain name that is no value), creation gets the
// program and the creation record: the global-variable record of
// srv_GlobalVarCreate (iec_writes.h, SRV_GLOBAL_VAR_RECORD_SIZE bytes) with the
// name and the data type BOOL.

// The formal parameter (an interface item of the chart body an element lies
// in) named name: 0 and its id, 36 when there is none.
#define SRV_NO_FORMAL_PARA 36u
uint64_t srv_FormalParameter2ObjectId(uint16_t t, uint64_t element, const char* name, uint64_t* para);
// The technological block of an element: the one block of the chart body it
// lies in; 36 when the body holds no block or more than one.
uint64_t srv_TechnologicalBlockDetermine(uint16_t t, uint64_t element, uint64_t* block);
// Binding an operand to a formal parameter: srv_CtrlEleUpdate (ctrl_objects.h)
// with the operand as its chart object.
// Deletes an operand with what binds it.
uint64_t srv_PrimExprDelete(uint16_t t, uint64_t operand);

// Whether comment is the OS comment the comparison shows by itself (case
// blind): same gets 1 when it is. At most 512 bytes of comment are read.
uint64_t srv_OsCommentsCompare(uint16_t t, uint64_t comparison, const char* comment, int32_t* same);
// Renames the subroutine an operand calls (name at most 64 characters).
// RES_SUBROUTINE_NAME_USED when another subroutine of the sequence bears it.
uint64_t srv_SubRoutineRename(uint16_t t, uint64_t sequence, uint64_t operand, uint64_t subroutine,
                              const char* name);

// The check of a base operand (BaseOperand's text area, from its +4) for an
// element: kind 0 a parameter (chart path char[257] +0, from the element's CPU
// down or beginning with a CPU of its project, block char[23] +257,
// parameter char[257] +280), 1 a global variable (char[52] +0), 2 a runtime
// group and 3 an SFC chart (char[23] +0); kind 5 (a parameter of a chart's
// interface) as kind 0. The answer (SRV_VAR_NAME_ANSWER_SIZE
// bytes, zeroed first) gets char[52] +0 the canonical name (kind 0: the text
// srv_SfcAccess reads, "chart path\block.parameter"), i32 +52 the kind hint
// srv_SfcAccess takes, u64 +56 the variable. RES_NOT_FOUND when nothing bears
// the name; the name check's codes for a malformed one; RES_NOT_SUPPORTED for
// another kind.
#define SRV_VAR_NAME_ANSWER_SIZE 220
uint64_t srv_VarNameCheck(uint16_t t, uint64_t element, int32_t kind, const char* area, void* answer);

// Whether the variable a base operand's text area names (kinds and layout as
// srv_VarNameCheck; kind 5, a parameter of a chart's interface, as kind 0)
// exists for an element: 0 and the variable; SRV_VAR_UNDEFINED when nothing
// bears the name, SRV_VAR_NO_PROGRAM when the element lies in no CPU's
// program (kinds 1 to 3 look there), SRV_VAR_OTHER_KIND when the name of kind
// 2 or 3 names an object of the other kind. RES_NOT_SUPPORTED for another kind.
#define SRV_VAR_UNDEFINED 90u
#define SRV_VAR_NO_PROGRAM 91u
#define SRV_VAR_OTHER_KIND 92u
uint64_t srv_VarDefined(uint16_t t, uint64_t element, int32_t kind, const char* text, uint64_t* variable);
// Whether the symbol table a global variable's name would go into exists for
// an element: the global variables of the program of the element's CPU.
// 0 when it does; SRV_NO_SYMBOL_TABLE when the element lies in no CPU,
// SRV_NO_SYMBOL_TABLE_2 when the CPU has no program; the name check's codes
// for a name that cannot be a symbol (at most 51 characters).
#define SRV_NO_SYMBOL_TABLE 20u
#define SRV_NO_SYMBOL_TABLE_2 21u
uint64_t srv_GlobalVarSymbolTableExist(uint16_t t, uint64_t element, const char* name);

// The change record of an element of an SFC type (SRV_SIM_MAPPING_SIZE bytes),
// kept beside the element with its simulation-mapping notices.
uint64_t srv_Y5ChainDbElemStatesSet(uint16_t t, uint64_t element, const void* record);

#ifdef __cplusplus
}
#endif
