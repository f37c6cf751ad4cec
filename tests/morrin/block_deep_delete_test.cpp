// The two deletes of a block (srv_BlockDelete, srv_JixEleDeepDelete): each
// answers under its own function id, refuses an object that is no block, and
// deletes an unplaced block with the chart's count of unplaced blocks lowered;
// the deep delete refuses another mode before it looks at the object.
#include <cstdint>
#include <functional>

#include <morrin.h>
#include <quassel.h>
#include <quassel/deleted.h>

#include "records/jix_body.h"
#include "support/charts.h"
#include "support/fixture.h"

namespace block_deep_delete_test {
namespace {

using tvtest::read;

// Runs the same checks on both block deletes through one table, whose lambdas bring the two
// signatures to one form and fix the deep delete's mode at 0. Each test makes a block, calls the
// deletes inside a transaction and commits it, then looks at the outcome through the block's live
// object type. The count of unplaced blocks is read from the chart's body record.
struct Delete {
  const char* name;
  std::function<std::uint64_t(std::uint16_t, std::uint64_t)> call;
  std::int32_t function;
};

const Delete kDeletes[] = {
    {"srv_BlockDelete", [](std::uint16_t t, std::uint64_t b) { return srv_BlockDelete(t, b); }, 0xE0244},
    {"srv_JixEleDeepDelete", [](std::uint16_t t, std::uint64_t b) { return srv_JixEleDeepDelete(t, b, 0); }, 0xE024D},
};

class BlockDeepDelete : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    tvtest::Plant plant = tvtest::makePlant();
    chart = tvtest::makeChart(plant.cpu, "Del");
    type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("DT").c_str(), {}, {});
    tvtest::Tx tx(TM_READ);
    // The count is read from the object found over this inverse link, not from the chart's own
    // record.
    ASSERT_EQ(read(tms_InverseLinkGet(tx.h(), ILK_REPLICATION, chart, &body)).id, 0u);
    tx.commit();
  }
  std::uint16_t unplaced() {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(read(tms_ObjectRead(tx.h(), body, &r)).id, 0u);
    // A missing record gives 0xFFFF, which matches neither of the counts expected, 0 and 1.
    std::uint16_t n = r ? talvex::rec::jix_body::unplacedCount.get(r) : 0xFFFF;
    tx.commit();
    return n;
  }

  std::uint64_t chart = 0, type = 0, body = 0;
};

TEST_F(BlockDeepDelete, EachDeleteAnswersUnderItsOwnFunction) {
  for (const Delete& d : kDeletes) {
    SCOPED_TRACE(d.name);
    std::uint64_t block = tvtest::makeBlock(chart, type, tvtest::uniqueName("B").c_str(), 0, 0, 0);  // unplaced
    // In the second round a count of 1 also shows that the first delete had brought it back to 0.
    ASSERT_EQ(unplaced(), 1);
    {
      tvtest::Tx tx;
      // The refusal and the real delete share one transaction, so a refused call must leave it
      // usable.
      tvtest::Word refused = read(d.call(tx.h(), chart));
      EXPECT_EQ(refused.id, RES_NOT_BLOCK);
      EXPECT_EQ(refused.function, d.function);
      tvtest::Word done = read(d.call(tx.h(), block));
      EXPECT_EQ(done.id, 0u);
      tx.commit();
    }
    std::uint16_t kind = OK_NONE;
    tms_LiveObjectTypeGet(block, &kind);
    EXPECT_EQ(kind, OK_NONE);
    EXPECT_EQ(unplaced(), 0);
  }
}

TEST_F(BlockDeepDelete, TheDeepDeleteRefusesAnotherModeFirst) {
  std::uint64_t block = tvtest::makeBlock(chart, type, "Kept");
  tvtest::Tx tx;
  // The chart would be refused as no block with mode 0; getting RES_INVALID_VALUE for it shows
  // that the mode is checked first.
  for (std::uint64_t object : {chart, block}) {
    tvtest::Word w = read(srv_JixEleDeepDelete(tx.h(), object, 2));
    EXPECT_EQ(w.id, RES_INVALID_VALUE);
    EXPECT_EQ(w.function, 0xE024D);
  }
  tx.commit();
  // Starts as OK_NONE, so OK_BLOCK can only come from the call.
  std::uint16_t kind = OK_NONE;
  tms_LiveObjectTypeGet(block, &kind);
  EXPECT_EQ(kind, OK_BLOCK);
}

}  // namespace
}  // namespace block_deep_delete_test
