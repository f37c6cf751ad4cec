// Fixture builder for text blocks on a Jix chart: made through the store, as
// the server keeps them (owned by the chart's body, its children over
// LK_TEXT_BLOCK).
#pragma once

#include <cstdint>

namespace tvtest {

// A text block on a chart (or its body) at a chart number; its id.
std::uint64_t makeTextBlock(std::uint64_t chart, std::uint16_t chartNumber, std::uint16_t posX = 1,
                            std::uint16_t posY = 1);

}  // namespace tvtest
