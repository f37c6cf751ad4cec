// The automation services' memory: every array they hand out is tracked, and
// only such arrays are freed.
#include <nurvell.h>

#include <cstdlib>
#include <unordered_set>

#include "control.h"

#include <talvex/results.h>

namespace {
std::unordered_set<void*>& live() {
  static std::unordered_set<void*> s;
  return s;
}
constexpr std::uint64_t kNotOurs = TMS_BAD_ARGUMENT;  // the block was not handed out here
}  // namespace

extern "C" {

void* AI_MemoryAllocate(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (p) live().insert(p);
  return p;
}

uint64_t AI_MemoryDeallocate(void* block) {
  if (!block) return 0;
  if (live().erase(block) == 0) return kNotOurs;
  std::free(block);
  return 0;
}

std::uint64_t host_ctl_LiveBlocks(void) { return live().size(); }

}
