// A walk over an object's resource children (LK_RESOURCE_OWNER) that steps a
// store cursor and stops where its caller has found what it looks for: the
// mapping of one object reads a few children, and a list of them made on
// every call cost more than the reads.
#pragma once

#include <cstdint>

#include "quassel.h"
#include "morrin/core/model.h"

namespace talvex::morrin {

// Calls each(child, &stop) for the resource children of object in order until
// it sets stop, answers an error id (the walk's answer then) or the list ends.
// Answers 0 (an object that does not exist has none, as childrenGet tells) or
// the error id of a failed step or of each.
template <typename Each>
std::uint32_t eachResourceChild(std::uint16_t t, std::uint64_t object, Each each) {
  std::uint8_t cursor[16] = {};
  std::uint64_t child = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    const std::uint32_t e = eid(tms_PcLinkNext(t, mode, LK_RESOURCE_OWNER, object, cursor, &child));
    if (e == TMS_LINK_NONE || e == RES_NOT_FOUND) return 0;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return e;
    bool stop = false;
    if (std::uint32_t x = each(child, &stop)) return x;
    if (stop) return 0;
    if (e == TMS_LINK_LAST) return 0;
  }
}

}  // namespace talvex::morrin
