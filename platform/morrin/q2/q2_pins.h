// What the Q2 generator's parameter and signal readers ask of the server:
// filters over a block's or chart body's parameters, the operand of a global
// variable and the operand area in the online form.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Filters of walks over parameters (OK_PARA; anything else is skipped). The
// direction is the parameter type's (ParaTypeRecord +167: 1 input, 2 output,
// 3 in/out).
// Parameters of a Jix chart body's interface (their owner over LK_CONTENT is
// an OK_JIX_BODY).
int32_t srv_SelectJixInterfaceVars(uint16_t t, uint64_t id);
// Interface parameters of a Jix chart body that have a mapping object (a
// child over LK_RESOURCE_OWNER).
int32_t srv_SelectJixInterfaceVarsWithMappingResults(uint16_t t, uint64_t id);
// Outputs and in/outs, and inputs while a connection feeds them (flag byte
// +175 bit value 4), of a function call.
int32_t srv_FilterWithOutVarsConnectedFunctionInVars(uint16_t t, uint64_t id);
// Inputs and in/outs whose passed-on root (srv_RootIdOfPassedOnInVarOrInOutVarGet)
// is fed by a global variable.
int32_t srv_SelectWithGlobVarConnectedInVars(uint16_t t, uint64_t id);
// Inputs and in/outs of a block fed by a parameter of a Jix chart's interface.
int32_t srv_SelectPassedOnInVars(uint16_t t, uint64_t id);
// Outputs and in/outs of a block that feed a parameter of a Jix chart's interface.
int32_t srv_SelectPassedOnOutVars(uint16_t t, uint64_t id);

// The operand object of a global variable (its OK_Y5_OPERAND child over
// LK_RESOURCE_OWNER) into operand, and its fields into record
// (SRV_OPERAND_RECORD_SIZE bytes, cleared first): +0 int32 the area code
// (OperandObjectRecord +87), +4 uint16 (+88), +6 uint16 (+90), +8 uint8 (+92).
// 0, or 21 when the variable has none; RES_WRONG_KIND for another object.
#define SRV_OPERAND_RECORD_SIZE 12
uint64_t srv_OperandGet(uint16_t t, uint64_t variable, uint64_t* operand, void* record);

// An operand area code (0 to 12) in the form the online access names it:
// 0 none -> 0; 1 input -> 0x81; 2 output -> 0x82; 3 memory -> 0x83; 4 data
// block -> 0x84; 5 to 12 (timers, counters and the system areas) -> 0x85 to
// 0x8C. RES_INVALID_VALUE for any other code.
uint64_t srv_Y5DbOpAreaToY5OmaOpArea(uint16_t t, int32_t area, int32_t* online);

#ifdef __cplusplus
}
#endif
