// What the selection filters share with core's virtual-object filter: a
// chart's kind and virtual flag, and the virtual flag of an object of a chart.
#pragma once

#include <cstdint>

// Shared inside the server library only: kept out of its exported symbols.
#pragma GCC visibility push(hidden)
namespace talvex::morrin {

// Reads a chart's record: kind 0 when the object is no chart.
struct ChartFacts {
  std::uint8_t kind = 0;
  bool isVirtual = false;
};
std::uint32_t chartFacts(std::uint16_t t, std::uint64_t id, ChartFacts* f);
// The virtual flag of the chart of a nested chart body (none: not virtual).
std::uint32_t bodyChartVirtual(std::uint16_t t, std::uint64_t body, bool* yes);
// The virtual flag of a chart object (block, nested chart body, text block)
// of kind k.
std::uint32_t isVirtualOfKind(std::uint16_t t, std::uint64_t id, std::uint16_t k, bool* yes);

}  // namespace talvex::morrin
#pragma GCC visibility pop
