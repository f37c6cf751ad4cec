// What the connection readers of core share with the connection writers and
// walks above: the stored text of a textual reference, the walks over one
// end's connections, the connection feeding a sink, and a parameter read with
// its type.
#pragma once

#include <cstddef>
#include <cstdint>

#include "quassel.h"
#include "records/connection.h"

// Shared inside the server library only: kept out of its exported symbols.
#pragma GCC visibility push(hidden)
namespace talvex::morrin {

// A textual reference's text lives in its connection record, after the
// fields the readers know.
inline constexpr rec::Text kRefText{rec::connection::kSize, 512};
inline constexpr std::size_t kConnectionSize = rec::roundSize(kRefText.end());

// One step of the walk over the sinks a source feeds, or over the source
// feeding a sink, answered under the function id fid; visibleOnly passes over
// connections drawn invisibly.
std::uint64_t sinksGet(std::int32_t fid, uint16_t t, int32_t mode, uint64_t source, TmsFilter filter, void* state,
                       uint64_t* sink, int32_t* connectionType, int32_t* sinkKind, bool visibleOnly);
std::uint64_t sourcesGet(std::int32_t fid, uint16_t t, int32_t mode, uint64_t sink, TmsFilter filter,
                         void* state, uint64_t* source, int32_t* connectionType, int32_t* sourceKind,
                         bool visibleOnly);

// The connection feeding a sink, 0 when none (a failed look-up is noted).
std::uint64_t feedingOf(std::uint16_t t, std::uint64_t sink);

// A parameter with its type record.
struct Pin {
  const void* para = nullptr;
  const void* type = nullptr;
  std::uint8_t direction = 0;
  std::uint16_t dataType = 0;
};
// Reads a parameter (and its type) into pin.
std::uint32_t pinOf(std::uint16_t t, std::uint64_t id, Pin* pin);
}  // namespace talvex::morrin
#pragma GCC visibility pop

namespace talvex::morrin {
// Whether a parameter (or one of its elements) is connected.
bool connected(std::uint16_t t, std::uint64_t para);
}  // namespace talvex::morrin
