// What the generator's compile-scope readers ask of the server beyond the
// object navigation: the CPU of an object together with the CPU's program.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// The CPU an object belongs to (a CPU itself) and its replication, the
// program. 0x50046 when the object belongs to no CPU; TMS_BAD_ARGUMENT a null
// output.
uint64_t srv_RelatedCpuIdAndReplicationIdGet(uint16_t t, uint64_t object, uint64_t* cpu, uint64_t* program);

#ifdef __cplusplus
}
#endif
