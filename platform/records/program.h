// ProgramRecord: a program (OK_PROGRAM), the replication of a CPU.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::program {

inline constexpr std::uint16_t kKind = OK_PROGRAM;

inline constexpr U8 commPercent{243};       // communication share applied to capacity
inline constexpr U8 forcingLoaded{244};     // copy of forcingSupported made when forcing is loaded
inline constexpr U8 forcingSupported{245};  // low byte of the value stored
inline constexpr U8 auditTrail{261};        // controller resource: audit-trail flag
inline constexpr U8 marginA{279};           // first margin of Jix charts (0: default 2)
inline constexpr U16 marginB{280};          // second margin (0: default 50)
inline constexpr U16 esUpdateCycle{282};    // controller resource: ES updating cycle (0 reads as 20)
inline constexpr Text name{333, 24};
inline constexpr U8 enumerationEnabled{384};
inline constexpr U8 scopeWindow{388};       // scope window byte
inline constexpr I32 scopeValue1{389};      // scope window values
inline constexpr I32 scopeValue2{393};
inline constexpr I32 scopeValue3{397};
inline constexpr I32 scopeValue4{401};
inline constexpr I32 scopeValue5{405};
inline constexpr I32 scopeValue6{409};
inline constexpr Stamp genStamp{413};       // last code generation
inline constexpr Stamp alterStamp{419};     // last alteration; also the CPU's stamp
inline constexpr Stamp structStamp{425};    // last structure alteration
inline constexpr Id activeScope{472};       // 0 none
// The program is the CPU's controller resource (srv_ResrcIdFromNeighbourIdGet):
inline constexpr Id lastWatchList{480};     // watch list used last
inline constexpr U8 zelkMode{488};          // central editing mode of a Y5 controller (0 off)
inline constexpr U8 ikConsistency{489};     // inter-controller consistency switch (0 or 1)
inline constexpr U32 alarmCounter{490};     // alarm messages of the CPU's blocks
// The version form the resource's global-variable links are stored in
// (srv_RepresentativeConvert); both empty: the first form, "V001.000" "V000".
inline constexpr Text linkVersion{494, 9};
inline constexpr Text linkSubVersion{503, 5};
inline constexpr U8 ctrlGenerics{508};      // library: 1 once its control generics are prepared
inline constexpr Bytes groupPosDefault{509, 40};  // the CPU's default insertion position (resource kind 4)
inline constexpr Id runSeqPtrTask{549};       // run-sequence insertion pointer: the task,
inline constexpr Id runSeqPtrContainer{557};  // the task or group it points into,
inline constexpr Id runSeqPtrObject{565};     // the object to follow (0: the start)
inline constexpr U8 runSeqPtrSet{573};        // 1: the pointer was set
// The data version the program's data keeps (srv_DataVersionSet): 1000 to
// 9999 ("V6.9.99" is 6999); 0 the store's own.
inline constexpr U16 dataVersion{574};

inline constexpr std::size_t kSize = roundSize(576);  // largest offset + width in use
static_assert(dataVersion.end() <= kSize);

}  // namespace talvex::rec::program
