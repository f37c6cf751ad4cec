// What the Y5 and Q2 type updates share.
#pragma once

#include <cstdint>

#include <talvex/gl_types.h>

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

}  // namespace talvex::typ
