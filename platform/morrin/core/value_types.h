// Data type codes of parameters and parameter types, the notations of their
// value texts and the answers of value checks; values.h says what each
// notation looks like.
#pragma once


#ifdef __cplusplus
extern "C" {
#endif

// Data type codes; INT, DINT and REAL: codes chosen by the server.
#define SRV_DT_BOOL 1
#define SRV_DT_INT 2
#define SRV_DT_DINT 3
#define SRV_DT_REAL 4
#define SRV_DT_STRUCT 43
#define SRV_DT_STRING 64
#define SRV_DT_STRING_254 33  // STRING[254]: its values as STRING
// An item of a declared type: its type text (parameter attribute 8) names a
// STRUCT data type declared in the CPU; no value of its own.
#define SRV_DT_NAMED 8
#define SRV_STRING_MAX 254  // longest STRING[n]

// Notations.
#define SRV_NOTATION_IEC 1
#define SRV_NOTATION_CHART 2
#define SRV_NOTATION_TOOLS 3
// The controller notations of type-interface lists. Y5 (4): the chart
// notation (TRUE, -12, 1.5, text). Q2 (6): C literals: true/false, numbers, a
// STRING in double quotes ("a \"b\"": a "b").
#define SRV_NOTATION_Y5 4
#define SRV_NOTATION_Q2 6
// The generator's notation (5): TRUE/FALSE, INT as a number, DINT with
// "L#", REAL as written, STRING in single quotes. A data type without a value
// text (a STRUCT, any type not listed) answers SRV_VALUE_SYNTAX: no text.
#define SRV_NOTATION_GEN 5

// Value answers.
#define SRV_VALUE_SYNTAX 0x100CEu     // the text is not a value of the data type
#define SRV_VALUE_RANGE 0x1000Du      // the value lies outside the data type's range
#define SRV_VALUE_TOO_LONG 0x10258u   // the text is longer than the STRING's length
#define SRV_VALUE_NOT_SETTABLE 0x1001Eu  // a wired input takes no value
#define SRV_VALUE_UNCHANGED 0x100C8u  // check mode 1: the value equals the stored one

#ifdef __cplusplus
}
#endif
