#include "support/textblocks.h"

#include <gtest/gtest.h>

#include <morrin.h>
#include <quassel.h>
#include <records/text_block.h>
#include <talvex/kinds.h>

#include "support/fixture.h"

namespace tvtest {

std::uint64_t makeTextBlock(std::uint64_t chart, std::uint16_t chartNumber, std::uint16_t posX, std::uint16_t posY) {
  Tx tx;
  std::uint64_t body = chart;
  std::uint16_t kind = 0;
  tms_ObjectTypeGet(chart, &kind);
  if (kind == OK_CHART) {
    EXPECT_EQ(read(srv_ReplicationIdGet(tx.h(), chart, &body)).id, 0u);
  }
  std::uint64_t id = 0;
  EXPECT_EQ(read(tms_ObjectCreate(tx.h(), OK_TEXT_BLOCK, talvex::rec::text_block::kSize, body, &id)).id, 0u);
  void* w = nullptr;
  EXPECT_EQ(read(tms_ObjectWrite(tx.h(), id, &w)).id, 0u);
  talvex::rec::text_block::chartNumber.set(w, chartNumber);
  talvex::rec::text_block::posX.set(w, posX);
  talvex::rec::text_block::posY.set(w, posY);
  EXPECT_EQ(read(tms_PcLinkInsert(tx.h(), LK_TEXT_BLOCK, id, 0, body, 0)).id, 0u);
  tx.commit();
  return id;
}

}  // namespace tvtest
