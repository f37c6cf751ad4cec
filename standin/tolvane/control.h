// Test control of the controller access library.
//
// The module models a controller as far as the task-attribute reader uses
// it: programs opened offline by their descriptor (y5off_ProgramOpen,
// y5off_ProgramClose), modules opened online (y5onl_ModuleOpen,
// y5onl_ModuleCommClose), the task resources of OBs offline and online, the
// block reference data of OBs, and y5off_Result (a word's code bits).
// y5off_Init answers success. Every other function of the library answers
// TOLVANE_NOT_PROVIDED (a word with that code; byte functions 0) and changes
// nothing.
//
// Result words carry the code in bits 0-12, class 20 in bits 13-19 for a
// failure, and the facility 0x805 in bits 20-31.
//
// Answers of the model: a handle that is not open gives TOLVANE_BAD_HANDLE, a
// null pointer TOLVANE_BAD_ARGUMENT; an OB without scripted data gives 1041
// (offline task resources, block reference data) or 1044 (online task
// resources). Handles start at 1.
#pragma once

#include <cstdint>

#define TOLVANE_NOT_PROVIDED 2032u
#define TOLVANE_BAD_HANDLE 1108u
#define TOLVANE_BAD_ARGUMENT 1107u

extern "C" {
// Forgets every scripted answer and datum, closes all handles and clears the
// call log.
void tolvane_ctl_Reset(void);
// From now on every call of the function answers the code (0: as modelled)
// without doing anything else.
void tolvane_ctl_AnswerSet(const char* function, std::uint32_t code);
// Task resources of an OB: offline (online 0) or online (online 1).
void tolvane_ctl_TaskResourcesSet(std::int32_t online, std::uint16_t ob, std::uint16_t value16,
                                  std::uint32_t value32);
// Block reference data of an OB: the value, the state word and the flag byte.
void tolvane_ctl_BlockRefSet(std::uint16_t ob, std::uint32_t value, std::uint16_t state, std::uint8_t flag);
// Programs and modules open now.
std::int32_t tolvane_ctl_OpenHandles(void);
// The calls so far, one line each: the function's name and, for the modelled
// ones, their arguments (a descriptor as its six numbers, handles and OB
// numbers in decimal), separated by blanks.
const char* tolvane_ctl_CallLog(void);
}
