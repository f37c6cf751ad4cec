// The filtered child walk's step, shared by tms_PcLinkNextWithFilter and the
// store functions that take the same step as part of a larger one.
#pragma once

#include <quassel.h>

#include <cstdint>

namespace talvex::quassel {

// The function id of tms_PcLinkNextWithFilter's result words.
inline constexpr std::int32_t kFilteredStepFid = 0xF0014;

struct Object;

// One step of tms_PcLinkNextWithFilter after its entry check: the same work
// and the same answer word. *delivered (when asked) gets the live object of
// the child delivered, where the step found it and the store is unchanged
// since (else null: the caller looks it up itself).
std::uint64_t filteredStep(std::uint16_t t, std::int32_t mode, std::uint16_t link, std::uint64_t parent,
                           TmsFilter filter, void* cursor, std::uint64_t* child,
                           const Object** delivered = nullptr);

}  // namespace talvex::quassel
