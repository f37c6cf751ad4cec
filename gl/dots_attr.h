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
// The value text of a named attribute of an attribute class (1 named
// attributes, 2 the user-defined attributes, among them the Y5 ones) copied
// into a buffer of *size bytes.
inline std::uint64_t dots_ObjectAttrRead(std::uint16_t t, std::uint64_t object, std::int32_t set, const char* name,
                                         std::int32_t* type, char* buffer, std::uint16_t* size) {
  return dots_ObjectAttrRead2(t, object, set, name, type, buffer, size);
}

}  // namespace talvex
