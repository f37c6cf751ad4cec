// Fixture builder for text blocks on a Jix chart, made through
// gl_TextBlockCreate as a client makes them (the server keeps them under the
// chart's body over LK_TEXT_BLOCK).
#pragma once

#include <cstdint>

namespace tvtest {

// A text block on a chart at a chart number and position with a text; its id.
std::uint64_t makeTextBlock(std::uint64_t chart, std::uint16_t chartNumber, std::uint16_t posX = 1,
                            std::uint16_t posY = 1, const char* text = "");

}  // namespace tvtest
