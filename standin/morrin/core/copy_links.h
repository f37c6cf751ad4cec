// Copy links: the copy a deep copy made of an object, kept in the store so
// that later steps (jumps aiming at copied targets, the selection's reads,
// the reset) find it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace talvex::morrin {

// A copy link: an object beside the copy naming its source (for the reset),
// and a key under the source naming the copy (for the look-up).
constexpr std::uint32_t kLinkSize = 24;
constexpr std::size_t kLinkSource = 8, kLinkCopy = 16;
constexpr const char* kLinkKey = "C";

// The copy an SFC deep copy or a host chart copy recorded for a source
// object (0: none).
std::uint32_t sfcCopyLinkGet(std::uint16_t t, std::uint64_t source, std::uint64_t* copy);
// Records copy as the newest copy of source (journaled; srv_ObjectCopyLinkReset forgets it).
std::uint32_t sfcCopyLinkSet(std::uint16_t t, std::uint64_t source, std::uint64_t copy);

}  // namespace talvex::morrin
