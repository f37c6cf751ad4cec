// Test objects of a program: recorder scopes with their channels, the trigger
// operands of scopes and breakpoints, and breakpoints on run-sequence
// elements.
//
// A scope (OK_SCOPE) is a child of the program over LK_CPU_SCOPE, named
// uniquely among the program's scopes (srv_ObjectNameExist, kind OK_SCOPE,
// container the program) and numbered. Its channels (OK_SCOPE_CHANNEL) are its
// children over LK_CPU_SCOPE, found by channel number through an index, and
// children of the test variable they watch (a parameter or global variable)
// over LK_SCOPE_CHANNEL. A trigger operand (OK_TRIGGER_OPERAND) ties a scope or
// breakpoint (over ILK_OPERAND_1 or ILK_OPERAND_2) to its variable (its parent
// over LK_SCOPE_CHANNEL). A breakpoint (OK_BREAKPOINT) is a child of the
// program over LK_CPU_BREAKPOINT, tied to one run-sequence element over
// ILK_BREAKPOINT_BLOCK.
#pragma once

#include <stdint.h>

// Kinds of the server's own test objects (values chosen by this server).
#define OK_SCOPE_CHANNEL 38    // a channel of a scope
#define OK_TRIGGER_OPERAND 40  // a trigger operand of a scope or breakpoint

#ifdef __cplusplus
extern "C" {
#endif

// ---- Scopes ----------------------------------------------------------------------

// ScopeCreateRecord (packed): name char[49] at 0, scope number uint16 at 49, a
// byte at 51 and a uint16 at 52 (1 and 2 as the callers pass them).
#define SRV_SCOPE_CREATE_SIZE 54
// The number a new scope of a program gets: the caller's number when no scope
// of the program bears it, else (and for 0) the lowest number from 1 that none
// bears; value gets what srv_ScopeCreate takes with it. Answers 0;
// RES_WRONG_KIND for a program of another kind; TMS_BAD_ARGUMENT a null
// output; RES_NO_MEMORY when every number is taken.
uint64_t srv_ScopeNumberGenerate(uint16_t t, uint64_t program, uint16_t* number, uint64_t* value);
// Creates a scope under a program from a ScopeCreateRecord; value: what
// srv_ScopeNumberGenerate gave (its number must be the record's). Answers 0;
// RES_WRONG_KIND; RES_INVALID_VALUE for a value that does not match the
// record; 0x10020 when a scope of the program bears the name; the name check's
// answers.
uint64_t srv_ScopeCreate(uint16_t t, uint64_t program, uint64_t value, const void* record, uint64_t* scope);
// Deletes a scope with its channels and trigger operands. RES_NOT_SCOPE for
// another kind.
uint64_t srv_ScopeDeepDelete(uint16_t t, uint64_t scope);

// ---- Channels --------------------------------------------------------------------

// ChannelCreateRecord (packed): channel number uint16 at 0, byte1 at 2, real1
// at 3, real2 at 7 (raw float bits), byte2 at 11, real3 at 12, real4 at 16,
// byte3 at 20, long1 int32 at 21, word1 uint16 at 25.
#define SRV_CHANNEL_CREATE_SIZE 27
// The channel of a scope with a number; 0x10001 when there is none.
uint64_t srv_ChannelIdGet(uint16_t t, uint64_t scope, uint16_t number, uint64_t* channel);
// 0 when no channel of the scope bears the number, 0x10002 when one does.
uint64_t srv_ChannelNumberCheck(uint16_t t, uint16_t number, uint64_t scope);
// Creates a channel of a scope watching a variable (a parameter or global
// variable) from a ChannelCreateRecord. Answers 0; RES_NOT_SCOPE; RES_NOT_PARA
// for a variable of another kind; 0x10002 for a number in use.
uint64_t srv_ChannelCreate(uint16_t t, uint64_t scope, uint64_t variable, const void* record, uint64_t* channel);
// Deletes a channel. RES_WRONG_KIND for another kind.
uint64_t srv_ChannelDelete(uint16_t t, uint64_t channel);

// ---- Trigger operands ------------------------------------------------------------

// Creates the first (second 0) or second (second 1) trigger operand of a scope
// or breakpoint on a variable. Answers 0; RES_WRONG_KIND for an owner of
// another kind; RES_NOT_PARA for a variable of another kind; 0x10002 when the
// owner already has that operand.
uint64_t srv_TriggerOperandCreate(uint16_t t, uint64_t variable, uint64_t owner, int32_t second);
// Deletes a trigger operand with its links. RES_WRONG_KIND for another kind.
uint64_t srv_TriggerOperandDelete(uint16_t t, uint64_t operand);

// ---- Breakpoints -----------------------------------------------------------------

// Creates a breakpoint of a program on a run-sequence element; record: one
// byte, the initial state (3). Answers 0; RES_WRONG_KIND for a program or
// element of another kind; 0x10002 when the element has a breakpoint.
uint64_t srv_BreakPointCreate(uint16_t t, uint64_t program, uint64_t element, const void* record,
                              uint64_t* breakpoint);
// Deletes a breakpoint with its trigger operands. RES_NOT_BREAKPOINT for
// another kind.
uint64_t srv_BreakPointDeepDelete(uint16_t t, uint64_t breakpoint);

// Selections of breakpoints by their state byte (BreakPointRecord +84): bit 0
// (1) active, bit 1 (2) enabled (clear: disabled), bit 2 (4) stopped.
#define SRV_BREAKPOINT_ACTIVE 0x01
#define SRV_BREAKPOINT_ENABLED 0x02
#define SRV_BREAKPOINT_STOPPED 0x04
int32_t srv_SelectActiveBreakPoints(uint16_t t, uint64_t id);
int32_t srv_SelectEnabledBreakPoints(uint16_t t, uint64_t id);
int32_t srv_SelectDisabledBreakPoints(uint16_t t, uint64_t id);
int32_t srv_SelectStoppedBreakPoints(uint16_t t, uint64_t id);

#ifdef __cplusplus
}
#endif
