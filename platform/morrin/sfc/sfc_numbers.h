// Line numbers of SFC logic, the root element an operand hangs under, and the
// replacement of what an operand accesses.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The line number of an assignment statement: its place (1 the first) among
// the statements of its action. RES_WRONG_KIND for another object;
// RES_DB_INCONSISTENT when it hangs under no action. Numbers past 255 read 255.
uint64_t srv_AssignStateLineNumberGet(uint16_t t, uint64_t statement, uint8_t* lineNumber);
// The line number of a comparison: its place (1 the first) among the
// comparisons of its condition (or action), counted in the order the logic is
// read (depth first). RES_WRONG_KIND for another object; RES_DB_INCONSISTENT
// when it hangs under no condition or action. Numbers past 255 read 255.
uint64_t srv_ComparisonLineNumberGet(uint16_t t, uint64_t comparison, uint8_t* lineNumber);
// The index of a boolean expression: its place (0 the first) among the
// boolean expressions of its condition (or action), counted depth first as
// the comparisons are. RES_WRONG_KIND for another object; RES_DB_INCONSISTENT
// when it hangs under no condition or action. Indexes past 255 read 255.
uint64_t srv_ExpressionIndexGet(uint16_t t, uint64_t expression, uint8_t* index);
// The root logic element (the action or condition at the top of the logic)
// an element hangs under over LK_ELEMENT. RES_DB_INCONSISTENT when there is
// none.
uint64_t srv_LEleRootGet(uint16_t t, uint64_t element, uint64_t* root);
// Makes an operand (not a constant) access another object: its current
// access (connection or textual reference) is deleted and a new one made to
// replacement, a parameter, a parameter of an SFC type's interface, a global
// variable, a runtime group or an SFC chart body. RES_NOT_FOUND when the
// operand is gone; RES_WRONG_KIND for another operand kind; RES_INVALID_VALUE
// for a constant operand or a replacement of another kind. All or nothing.
uint64_t srv_SfcAccessReplace(uint16_t t, uint64_t operand, uint64_t replacement);

#ifdef __cplusplus
}
#endif
