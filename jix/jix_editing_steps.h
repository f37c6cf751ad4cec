// Helpers the editing files share: the veto walks over the selection, the
// name-conflict scan and the position-flag reset.
#pragma once

#include <cstdint>

#include "gl_error.h"

namespace talvex::jix {

// The end of a step: stop set when the call must return word.
struct Stop {
  bool stop = false;
  std::uint64_t word = 0;
};

enum class Hook { Delete, MovePre, MovePost, CopyPre, CopyPost };

// Locations of a veto walk: hook answers 1, 2, other, the walk's failure, and
// the copy-link failure (CopyPost only).
struct HookAt {
  std::uint16_t stopped, aborted, other, walk, copyLink = 0;
};

// Asks the listeners of a hook about every selected chart, chart body and
// block (when the CPU's listeners support the hook). arg: the target (Pre),
// the source (Post); unused for Delete.
Stop vetoWalk(Call& c, Hook hook, std::uint64_t cpu, std::uint64_t chartArg, std::uint64_t arg, HookAt at);

// Scans the selection for names already present in the container; sets
// conflict at the first one. bodyRefused: a selected chart body is of a wrong
// kind.
Stop nameScan(Call& c, std::uint64_t chartArg, std::uint64_t container, bool* conflict, std::uint16_t readAt,
              std::uint16_t queryAt, std::uint16_t kindAt);

// Clears the position-undefined flags of a container's content and counts the
// body's placement anew.
Stop positionReset(Call& c, std::uint64_t container, std::uint16_t replAt, std::uint16_t readAt, std::uint16_t writeAt,
                   std::uint16_t walkAt);

}  // namespace talvex::jix
