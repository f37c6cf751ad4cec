// The event dispatcher: listeners' veto hooks around changes of a CPU's
// objects, as Talvex calls them. Every hook answers an int: 0 lets the change go
// on, 1 stops it, 2 aborts it; any other answer is invalid.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Non-zero when a listener handles the hook of that name for the CPU.
int IsSupported(uint64_t cpu, const char* hook);

// Access to a CPU: the listener sets *access non-zero to allow it.
int OES_AccessEnabled(intptr_t window, uint64_t cpu, int32_t* access, uint16_t t);
// After an object was created below parent.
int OES_ObjectCreate(intptr_t window, uint64_t cpu, uint64_t parent, uint64_t object, uint16_t t);
// Before an object is deleted.
int OES_ObjectDelete(intptr_t window, uint64_t cpu, uint64_t object, uint16_t t);
// Before and after an object is copied (target: where the copy goes; source:
// where the object came from).
int OES_ObjectCopyPre(intptr_t window, uint64_t cpu, uint64_t target, uint64_t object, uint16_t t);
int OES_ObjectCopyPost(intptr_t window, uint64_t cpu, uint64_t source, uint64_t object, uint64_t copy, uint16_t t);
// Before and after an object is moved (after: the object as it was and as it now stands).
int OES_ObjectMovePre(intptr_t window, uint64_t cpu, uint64_t target, uint64_t object, uint16_t t);
int OES_ObjectMovePost(intptr_t window, uint64_t cpu, uint64_t source, uint64_t object, uint64_t moved, uint16_t t);
// Before and after a chart is replaced.
int OES_ObjectReplacePre(intptr_t window, uint64_t cpu, uint64_t chart, uint64_t replacement, uint16_t t);
int OES_ObjectReplacePost(intptr_t window, uint64_t cpu, uint64_t replacement, uint16_t t);
// The fail-safe access right of a CPU; asked without IsSupported: with no
// listener it answers 0 (allowed).
int OES_RErav_DoCheckFAccessRight(intptr_t window, uint64_t cpu, uint16_t t);
// Non-zero when the CPU's listeners suppress automatic runtime groups; 0 with
// no listener.
int AutoGroupsSuppressed(uint64_t cpu);

#ifdef __cplusplus
}
#endif
