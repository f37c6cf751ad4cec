// Q2TaskMapRecord: the mapping object of a Q2 task (OK_Q2_TASK_MAP).
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::q2_task_map {

inline constexpr std::uint16_t kKind = OK_Q2_TASK_MAP;

inline constexpr U16 map3{123};       // mapping value 3
inline constexpr U16 map4{125};       // mapping value 4
inline constexpr U16 bpPart16{135};   // breakpoint id
inline constexpr I32 bpPart32{137};
inline constexpr U16 varPart16{141};  // variable id
inline constexpr I32 varPart32{143};
inline constexpr I32 varTail32{147};
inline constexpr U8 taskNumber{151};
inline constexpr U8 taskType{152};    // 2: the type-2 fields apply
inline constexpr U8 map1{153};        // mapping value 1
inline constexpr U16 map2{154};       // mapping value 2
inline constexpr I32 type2Value{156};
inline constexpr Bytes type2Data{160, 24};
inline constexpr Bytes od{184, 24};  // host descriptor of the mapping object (srv_ODSet)

inline constexpr std::size_t kSize = roundSize(208);  // largest offset + width in use
static_assert(od.end() <= kSize);

}  // namespace talvex::rec::q2_task_map
