// Appending ids to a caller's id vector of the library's layout (SrvIdVector,
// SrvIdVector1: data, capacity, count, allocator, inline room), in memory of
// the server's allocator. The server and the host both hand such vectors back.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "morrin.h"
#include "talvex/results.h"

namespace talvex::standin {
namespace {

// Appends ids to v, a vector with inline room for N ids: an all-zero vector is
// an empty one. A vector whose count is negative or above its capacity is
// refused (TMS_BAD_ARGUMENT); one that would hold more than INT32_MAX / 2 ids
// is refused (RES_NO_MEMORY) before anything is allocated, as its grown
// capacity would not fit the vector's 32-bit capacity. Nothing of v changes
// on a refusal or a failed allocation, except that an all-zero vector is set
// up as the empty one over its inline room first.
template <typename V, std::int32_t N>
std::uint32_t appendIds(V* v, const std::vector<std::uint64_t>& ids) {
  if (!v) return TMS_BAD_ARGUMENT;
  if (v->data == nullptr) {
    v->data = v->inlineRoom;
    v->capacity = N;
    v->count = 0;
  }
  if (v->count < 0 || v->capacity < v->count) return TMS_BAD_ARGUMENT;
  std::size_t need = static_cast<std::size_t>(v->count) + ids.size();
  if (need > static_cast<std::size_t>(INT32_MAX / 2)) return RES_NO_MEMORY;
  if (need > static_cast<std::size_t>(v->capacity)) {
    std::size_t grown = 2 * need;
    auto* block = static_cast<std::uint64_t*>(srv_MemoryAllocate(grown * sizeof(std::uint64_t)));
    if (!block) return RES_NO_MEMORY;
    std::memset(block, 0, grown * sizeof(std::uint64_t));
    std::memcpy(block, v->data, static_cast<std::size_t>(v->count) * sizeof(std::uint64_t));
    if (v->data != v->inlineRoom) srv_MemoryDeallocate(v->data);
    v->data = block;
    v->capacity = static_cast<std::int32_t>(grown);
  }
  for (std::uint64_t id : ids) v->data[v->count++] = id;
  return 0;
}

}  // namespace
}  // namespace talvex::standin
