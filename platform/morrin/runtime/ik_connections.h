// Connections between the programs of two CPUs (inter-controller connections)
// and the server's readers of them.
//
// How one is stored: a connection made with srv_ConnectionCreate and type
// SRV_CONN_IK (connections.h) from an output of one Y5 CPU to an input of
// another consists of two ends (OK_IK_CONNECTION, record ik_connection.h): the
// sending end, owned by the source and its child over LK_CONNECTION, and the
// receiving end, owned by the sink and tied to it over ILK_CONNECTION_SINK
// (its fallback source names the source). The two ends are partners over
// ILK_IK_PARTNER. Deleting either parameter deletes its end only: the other
// end stays, without partner, until its own parameter goes.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define SRV_EXTERN_STATE_SIZE 16  // the caller's iteration buffer of either reader
#define SRV_EXTERN_CONNECTION_SIZE 976
#define SRV_EXTERN_CPU_CONNECTION_SIZE 640
// Delivered: the connection's other end (the end in the other CPU) is gone.
#define SRV_IK_PARTNER_GONE 195u

// Selectors of both readers.
#define SRV_EXTERN_ALL 0       // connections leaving and entering the CPU
#define SRV_EXTERN_LEAVING 1   // those whose source lies in the CPU
#define SRV_EXTERN_ENTERING 2  // those whose sink lies in the CPU

// The connection ends of a program, one per call (MODE_FIRST, then MODE_NEXT
// with the same state): the record (976 bytes, cleared first) gets the end's
// direction, its own and the other parameter with their names, paths and
// CPUs; object gets the other parameter. Answers 0; SRV_IK_PARTNER_GONE with
// the own side filled and object 0 when the other end is gone; RES_NO_ITEM
// (36) at the end; RES_WRONG_KIND when program is no program; RES_INVALID_VALUE
// for another selector or mode; TMS_BAD_CURSOR for MODE_NEXT on a state no
// MODE_FIRST started.
uint64_t srv_ExternConnectionsGet(uint16_t t, int32_t mode, uint64_t program, void* state, void* record,
                                  int32_t selector, uint64_t* object);

// The CPUs the connections of a CPU lead to or come from, one per call
// (MODE_FIRST, then MODE_NEXT with the same state), in the order of their ids:
// the record (640 bytes, cleared first) counts the connections leaving to and
// entering from that CPU and names both CPUs. The connection ends whose other
// end is gone come last in one record without partner CPU, answered with
// SRV_IK_PARTNER_GONE. Answers 0; SRV_IK_PARTNER_GONE; RES_NO_ITEM (36) at the
// end; RES_NOT_CPU when cpu is no CPU; RES_INVALID_VALUE for another selector or
// mode; TMS_BAD_CURSOR for MODE_NEXT on a state no MODE_FIRST started.
uint64_t srv_ExternCpuConnectionsGet(uint16_t t, int32_t mode, uint64_t cpu, void* state, void* record,
                                     int32_t selector);

// Filters over parameters (non-zero: take it). An input or in/out whose
// chart partner is a parameter: the source of the connection feeding it, else
// the sink of its first global-variable connection or of its first connection.
int32_t srv_SelectInInoutParasWithJixAccesses(uint16_t t, uint64_t id);
// A parameter with an inter-controller connection end (as sink or source).
int32_t srv_SelectParasWithJixIkAccesses(uint16_t t, uint64_t id);

// What the inter-controller connection of a parameter runs in, read as the
// store holds it now (no transaction handle; open transactions' changes are
// seen): the number of the OB of the task that runs the parameter's block
// (0: none), its interval in ms and in seconds. reservedA, reservedB: 0.
// Answers 0; SRV_IK_PARTNER_GONE (values filled) when an IK connection end of
// the parameter has lost its partner; RES_NOT_PARA for another object.
uint64_t srv_ParaParaIkConnectionInfoGetDirty(uint64_t para, int32_t reservedA, int32_t reservedB, float* cycle,
                                              uint16_t* cycleMs, int32_t* taskNumber);

#ifdef __cplusplus
}

#include "../../records/record_access.h"

// The record of srv_ExternConnectionsGet.
namespace talvex::rec::extern_connection {
inline constexpr I32 direction{0};       // 1 leaves the CPU (its source is here), 2 enters it
inline constexpr I32 partnerPresent{4};  // 1 the other end is there, 0 it is gone
inline constexpr Id ownPara{8};
inline constexpr Id otherPara{16};       // 0 when the other end is gone
inline constexpr Text ownCpu{24, 22};
inline constexpr Text otherCpu{47, 22};
inline constexpr Text ownParaName{70, 24};
inline constexpr Text otherParaName{95, 24};
inline constexpr Text ownPath{120, 256};    // chart\block.parameter
inline constexpr Text otherPath{377, 256};
static_assert(otherPath.end() <= SRV_EXTERN_CONNECTION_SIZE);
}  // namespace talvex::rec::extern_connection

// The record of srv_ExternCpuConnectionsGet.
namespace talvex::rec::extern_cpu_connection {
inline constexpr I32 leaving{0};      // connections from this CPU to the other
inline constexpr I32 entering{4};     // connections from the other CPU to this one
inline constexpr Id otherCpuId{8};    // 0: the ends whose other end is gone
inline constexpr Text ownCpu{16, 22};
inline constexpr Text otherCpu{39, 22};
static_assert(otherCpu.end() <= SRV_EXTERN_CPU_CONNECTION_SIZE);
}  // namespace talvex::rec::extern_cpu_connection
#endif
