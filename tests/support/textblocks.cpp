/*
 * Fills a zeroed record with a text (cut to the field, empty for null), chart number and position
 * and has the library create the block in its own transaction.
 */
#include "support/textblocks.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <talvex/gl.h>

#include "support/fixture.h"

namespace tvtest {

std::uint64_t makeTextBlock(std::uint64_t chart, std::uint16_t chartNumber, std::uint16_t posX, std::uint16_t posY,
                            const char* text) {
  OutTextBlock in{};
  if (text) std::snprintf(in.text, sizeof in.text, "%s", text);
  in.chartNumber = chartNumber;
  in.posX = posX;
  in.posY = posY;
  std::uint64_t id = 0;
  EXPECT_EQ(read(gl_TextBlockCreate(chart, &in, &id, TV_OWN_TRANSACTION)).id, 0u);
  return id;
}

}  // namespace tvtest
