// The parameter type behind a parameter and the name it gives, shared by the
// parameter readers of every family.
#pragma once

#include <cstdint>
#include <string>

namespace talvex::morrin {

// The parameter type of a parameter (the object itself for a parameter type).
std::uint32_t typeRecordOf(std::uint16_t t, std::uint64_t object, const void** type, const void** para = nullptr);
// The name in a parameter type record.
std::string nameOf(const void* type);

}  // namespace talvex::morrin
