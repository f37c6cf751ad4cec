// The mapping objects a program carries from its creation on, by the family of
// its CPU: a Y5 program its Y5 mapping object (the generation state), a Q2
// program its Q2 mapping object and a Q2 task map for each of its tasks. Each
// is owned by the program and is a child over LK_RESOURCE_OWNER of what it
// maps (the program or the task). The server makes them with the CPU; the
// store adds those that a program written before lacks when it opens the file.
#pragma once

#include <cstddef>
#include <cstdint>

#include <talvex/kinds.h>
#include <talvex/modes.h>

#include "q2_mapping.h"
#include "q2_task_map.h"
#include "y5_mapping.h"

namespace talvex::rec::program_maps {

enum class Family : std::uint8_t { None, Y5, Q2 };

constexpr Family familyOf(std::uint8_t cpuFamily) {
  if (cpuFamily == CF_Y5 || cpuFamily == CF_Y5_B) return Family::Y5;
  if (cpuFamily == CF_Q2) return Family::Q2;
  return Family::None;
}

struct Map {
  Family family;
  std::uint16_t kind;
  std::size_t size;
  bool perTask;  // one under each task of the program's run sequence; else one under the program
};

inline constexpr Map kMaps[] = {
    {Family::Y5, y5_mapping::kKind, y5_mapping::kSize, false},
    {Family::Q2, q2_mapping::kKind, q2_mapping::kSize, false},
    {Family::Q2, q2_task_map::kKind, q2_task_map::kSize, true},
};

}  // namespace talvex::rec::program_maps
