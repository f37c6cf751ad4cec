// What the IEC record readers share: the two attribute flags and the comment
// of a parameter type's supplement record.
#pragma once

#include <cstddef>
#include <cstdint>

namespace talvex::iec {

// An attribute read as a number; an absent attribute reads as 0 (success).
std::uint64_t attrFlag(std::uint16_t t, std::uint64_t object, const char* name, std::int32_t* value);
// The comment of a parameter type's supplement record into comment (size
// bytes, terminated); no supplement leaves it as it was (success).
std::uint64_t supplementComment(std::uint16_t t, std::uint64_t para, char* comment, std::size_t size);

}  // namespace talvex::iec
