// Renaming a block to the name another block of its chart bears: refused
// and nothing changes; the chart's name check sees both blocks.
#include <cstring>

#include <talvex/gl_naming.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace names_block_rename_test {
namespace {

using tvtest::read;

class NamesRename : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    type = tvtest::makeBlockType(plant.cpu, "MUL", {{"A"}}, {{"Q"}});
    chart = tvtest::makeChart(plant.cpu, "Main");
  }
  tvtest::Plant plant;
  std::uint64_t type = 0, chart = 0;
};

TEST_F(NamesRename, RenamingABlockToTheNameOfAnotherBlockOfTheChartChangesNothing) {
  std::uint64_t first = tvtest::makeBlock(chart, type, "Mul1");
  std::uint64_t second = tvtest::makeBlock(chart, type, "Mul2");
  TvResult r = gl_ObjectRename(second, "Mul1", TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, 0x10020u);
  OutObject o;
  ASSERT_EQ(gl_ObjectAttributesGet(second, &o, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(o.name, "Mul2");
  ASSERT_EQ(gl_ObjectAttributesGet(first, &o, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(o.name, "Mul1");
  // The name check of the chart sees both blocks.
  JixObjectNameRecord rec{};
  rec.objectKind = 1;
  std::strcpy(rec.name, "Mul2");
  ASSERT_EQ(jix_JixObjectCheck(chart, &rec, TV_OWN_TRANSACTION), 0u);
  EXPECT_STRNE(rec.name, "Mul2");
}

}  // namespace
}  // namespace names_block_rename_test
