// The object library's attribute readers in the two forms the exports call.
#pragma once

#include <cstdint>

#include <quassel.h>

namespace talvex {

// A pointer to the stored value of a named attribute ("paraTypeId" of a
// parameter, "name" of a parameter type).
inline std::uint64_t dots_ObjectAttrRead(std::uint16_t t, std::uint64_t object, const char* name,
                                         const void** value) {
  return dots_ObjectAttrRead1(t, object, name, value);
}
// The value of a named attribute of an attribute set (1 "Ptv_" and
// "forceValue", 2 the Y5 attributes) copied into a buffer of *size bytes.
inline std::uint64_t dots_ObjectAttrRead(std::uint16_t t, std::uint64_t object, std::int32_t set, const char* name,
                                         std::int32_t* type, void* buffer, std::uint16_t* size) {
  return dots_ObjectAttrRead2(t, object, set, name, type, buffer, size);
}

}  // namespace talvex
