// What the Y5 and Q2 type updates share.
#pragma once

#include <cstdint>

#include <talvex/gl_types.h>

#include <morrin.h>

#include "gl_error.h"
#include "typ_lists.h"

namespace talvex::typ {

// The change index of one update: made empty and published as the current
// change index while it lives; destroyed and unpublished on every way out.
class ChangeIndexScope {
 public:
  ChangeIndexScope();
  ~ChangeIndexScope();
  ChangeIndexScope(const ChangeIndexScope&) = delete;
  ChangeIndexScope& operator=(const ChangeIndexScope&) = delete;
  bool ok() const { return holder_ != nullptr; }

 private:
  ChangeIndex* holder_ = nullptr;
};

// A number attribute of an object (0 when it has none); answers 1 with the
// failed read's word in failure.
std::uint32_t textOf(std::uint16_t t, std::uint64_t object, const char* name, std::int32_t* value,
                     std::uint64_t* failure);
// The family a header's family record names in the program, made when it is
// missing; 0 for an empty name.
std::uint64_t familyOf(std::uint16_t t, std::uint64_t program, const OutFamily& family, std::uint64_t* id);
// A found parameter type must stand after the last placed one: 0, RES_EXISTS
// or the store's failure.
std::uint64_t orderCheck(std::uint16_t t, std::uint64_t type, std::uint64_t previous, std::uint64_t found);

// The fail-safe access hook, asked for an existing type with fail-safe
// behaviour: a non-zero answer refuses the change (RES_ACCESS_DENIED at
// location).
std::uint64_t accessCheck(Call& c, std::uint64_t type, std::uint64_t cpu, std::uint16_t location);
// The type a header's name field names in the CPU's program (0 when there is
// none); answers the look-up's failure.
std::uint64_t namedType(Call& c, std::uint64_t cpu, const char* field, std::uint64_t* type);

// The supplement texts whose loss a change record names, and where each
// stands in the buffer of srv_SupplementAttrGet.
inline const char* const kRemovedTextNames[4] = {"Y5_unit", "Y5_shortcut", "Y5_string_0", "Y5_string_1"};
inline constexpr std::size_t kSupplementAt[4] = {SRV_SUPPLEMENT_UNIT, SRV_SUPPLEMENT_SHORTCUT,
                                                 SRV_SUPPLEMENT_STRING0, SRV_SUPPLEMENT_STRING1};

}  // namespace talvex::typ
