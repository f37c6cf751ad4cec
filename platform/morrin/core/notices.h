// The server's modify notices.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Tells listeners that an operation (its name, at most 63 characters) changed
// the program of a CPU. The notice is kept in the store inside transaction t:
// it is done when t is committed, and an abort takes it back with the change.
uint64_t srv_OnOffModifyDone(uint16_t t, uint64_t cpu, const char* operation);
// Announces an object to the listeners of its CPU before a change (kind: what
// the announcement is; 3 a fail-safe chart about to be deleted). Kept as a
// modify notice "OBJECT_NOTIFY <kind> <object's name>" for the object's CPU;
// the object must exist (its name is read).
uint64_t srv_ObjectNotify(uint16_t t, uint64_t object, int32_t kind);

#ifdef __cplusplus
}
#endif
