// The representative of an object, as the object library finds it.
#include "dots_representative.h"

#include <quassel.h>

namespace talvex {

std::uint64_t dots_RepresentativeIdGet(std::uint16_t t, std::uint64_t id, std::int32_t kind,
                                       std::uint64_t* representative) {
  return dots_RepresentativeIdGet2(t, id, kind, representative);
}

}  // namespace talvex
