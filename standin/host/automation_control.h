// Test control of the host's automation object model.
#pragma once

#include <cstdint>

extern "C" {
// Puts an object with exactly this descriptor (six integers) into an object
// set (created when new), as the host's plant database holds the objects of
// the chart database; a name may be given (null: keep).
std::int32_t host_ctl_ObjectPut(std::int32_t objectSet, const std::int32_t od[6], const char* name);
// Handles handed to callers and not released; arrays not deleted.
std::uint64_t host_ctl_LiveHandles(void);
std::uint64_t host_ctl_LiveArrays(void);
// The nth call (1 = the next) of the named AUT function fails (null or -1).
void host_ctl_FailCall(const char* function, int nth);
// Disarms the failures and makes set 1 current again.
void host_ctl_Reset(void);
}
