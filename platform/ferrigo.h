// Ferrigo: the common display utilities. The progress display a long search
// shows while it runs.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FerrigoProgressBar FerrigoProgressBar;

// A progress display, not yet shown. Null when it cannot be made.
FerrigoProgressBar* CThreadProgressBar_Create(void);
// Shows the display for a CPU with a header and an action text (each cut to
// 63 characters) over the owner window. Answers 0, or -1 for a null display
// or one that is shown already.
int32_t CThreadProgressBar_Init(FerrigoProgressBar* bar, uint64_t cpu, const char* header, const char* action,
                                intptr_t window, uint16_t t);
// Moves a shown display on by one step. Answers 0, or -1 when it is not shown.
int32_t CThreadProgressBar_Step(FerrigoProgressBar* bar);
// The EM data type (1 to 11) a type name stands for: the long names "BOOL",
// "INT", "DINT", "REAL", "STRING", "PI", "PO", "TKEY", "SOURCE", "DEST", "VIA"
// or their short names "BO", "I", "DI", "R", "S", "PI", "PO", "TK", "SR",
// "DS", "VI", compared exactly. Answers 0 with the code, or -1 (code 0) for
// any other text.
int32_t EMDataTypeFromString(const char* name, int32_t* code);

// Closes the display (when it is shown) and frees it. A null display is passed over.
void CThreadProgressBar_Destroy(FerrigoProgressBar* bar);

#ifdef __cplusplus
}
#endif
