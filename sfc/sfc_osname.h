// The operator-station name of an object, built from its logical path.
#pragma once

#include <cstdint>

namespace talvex::sfc {

// Builds the operator-station (OS) name of object into osName (257 bytes,
// ended). pathForm (set to 0 by the caller) gets the form of the server's
// logical path: 1, the path's levels, or 2. newForm chooses the marker
// trimming of form-1 paths (the levels before a level ending in '/' or a
// double backslash go, but the one just before it); without it the last
// levels are kept. appendName adds the object's name, appendText the extra
// text (extra: up to 512 characters; null for none); both together are
// refused. Answers the result word recorded under the builder's own id.
std::uint64_t sfc_OsNameBuild(std::uint16_t t, std::uint64_t object, std::int32_t* pathForm, std::int32_t newForm,
                              std::int32_t appendName, std::int32_t appendText, const char* extra, char* osName);

// The size of an OS name field with its terminator.
inline constexpr int kOsNameSize = 257;

}  // namespace talvex::sfc
