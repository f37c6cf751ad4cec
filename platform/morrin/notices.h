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

#ifdef __cplusplus
}
#endif
