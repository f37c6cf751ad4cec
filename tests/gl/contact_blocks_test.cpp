// The contact blocks of a block: blocks of "Y5_contact" types connected to it.
#include <cstring>
#include <set>
#include <string>

#include <morrin.h>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/charts.h"
#include "support/fixture.h"

namespace contact_blocks_test {
namespace {

using tvtest::read;
// Tests the call that lists the contact blocks connected to a block. The fixture builds one small
// graph of connections over two charts, and both tests query it with a vector that already holds a
// filler element, so leftovers show up. The first test matches each delivered element against a
// table of wanted blocks; the second covers empty results, refusals and an injected server
// failure. Expected counts and directions come straight from the fixture's connections, so a
// change there must be carried into the tables.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// K (a contact type) blocks K1 feeding M's input and K2, K3 fed by M's output;
// P (plain) block P1 fed by M too; L without contacts.
class ContactBlocks : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    std::uint64_t k = tvtest::makeBlockType(plant.cpu, "K", {{"KI"}}, {{"KO"}}, 1);
    std::uint64_t p = tvtest::makeBlockType(plant.cpu, "P", {{"PI"}}, {{"PO"}}, 1);
    {
      tvtest::Tx tx;
      // This attribute on type K is what makes K1, K2 and K3 contact blocks. Type P goes without
      // it, so P1 hangs on the same output as K2 and K3 and still must not be listed.
      ASSERT_EQ(read(srv_ObjectUdaUpdate(tx.h(), k, "Y5_contact", "", 0, 0)).id, 0u);
      tx.commit();
    }
    c1 = tvtest::makeChart(plant.cpu, "C1");
    c2 = tvtest::makeChart(plant.cpu, "C2");
    m = tvtest::makeBlock(c1, p, "M");
    k1 = tvtest::makeBlock(c1, k, "K1");
    k2 = tvtest::makeBlock(c2, k, "K2");
    k3 = tvtest::makeBlock(c1, k, "K3");
    p1 = tvtest::makeBlock(c1, p, "P1");
    l = tvtest::makeBlock(c2, p, "L");
    tvtest::connect(tvtest::paraOf(k1, "KO"), tvtest::paraOf(m, "PI"));
    tvtest::connect(tvtest::paraOf(m, "PO"), tvtest::paraOf(k2, "KI"));
    tvtest::connect(tvtest::paraOf(m, "PO"), tvtest::paraOf(k3, "KI"));
    tvtest::connect(tvtest::paraOf(m, "PO"), tvtest::paraOf(p1, "PI"));
  }
  tvtest::Plant plant;
  std::uint64_t c1 = 0, c2 = 0, m = 0, k1 = 0, k2 = 0, k3 = 0, p1 = 0, l = 0;
};

TEST_F(ContactBlocks, DeliversEachConnectedContactBlockWithItsData) {
  GlContactBlockVector blocks;
  OutContactBlock stale;
  std::memset(&stale, 0x33, sizeof stale);
  blocks.Add(stale);  // a caller's element: replaced by the result
  // 99 cannot be a right answer here, so a count the call failed to write would show.
  std::uint16_t count = 99;
  ASSERT_EQ(read(gl_ContactConnectionBlocksGet(m, blocks, &count, kOwn)).id, RES_OK);
  ASSERT_EQ(count, 3);
  ASSERT_EQ(blocks.count, 3) << "three elements grow the vector past its inline room";
  struct Want {
    std::uint64_t block;
    const char* name;
    const char* chart;
    std::int32_t direction;
  };
  // Direction is seen from M: 1 for K1, which feeds M's input, and 2 for K2 and K3, which read M's
  // output.
  const Want wants[] = {{k1, "K1", "C1", 1}, {k2, "K2", "C2", 2}, {k3, "K3", "C1", 2}};
  // Three elements that each match a wanted block could still hold one block twice; the set would
  // then have fewer than three members.
  std::set<std::uint64_t> seen;
  OutObject project;
  ASSERT_EQ(read(gl_ObjectAttributesGet(plant.project, &project, kOwn)).id, RES_OK);
  for (std::int32_t i = 0; i < blocks.count; ++i) {
    const OutContactBlock& e = blocks.At(i);
    seen.insert(e.block);
    const Want* w = nullptr;
    for (const Want& x : wants)
      if (x.block == e.block) w = &x;
    ASSERT_NE(w, nullptr) << "block " << e.block;
    EXPECT_STREQ(e.name, w->name);
    EXPECT_STREQ(e.typeName, "K");
    EXPECT_STREQ(e.chartName, w->chart);
    EXPECT_EQ(e.direction, w->direction) << w->name;
    OutObject attributes;
    ASSERT_EQ(read(gl_ObjectAttributesGet(e.block, &attributes, kOwn)).id, RES_OK);
    // The expected path is the project's name, a backslash and the path among the contact block's
    // own attributes.
    EXPECT_EQ(std::string(e.chartPath), std::string(project.name) + "\\" + attributes.path) << w->name;
    EXPECT_EQ(e.text25[0], 0);
    EXPECT_EQ(e.text157[0], 0);
  }
  EXPECT_EQ(seen, (std::set<std::uint64_t>{k1, k2, k3}));
}

TEST_F(ContactBlocks, NoneRefusalsAndFailures) {
  GlContactBlockVector blocks;
  OutContactBlock stale;
  std::memset(&stale, 0x33, sizeof stale);
  std::uint16_t count = 99;
  struct Case {
    std::uint64_t id;
    std::uint32_t code;
  };
  // L has no connections at all. K1 is connected, but its one partner M is of the plain type, so
  // its list is empty too.
  const Case cases[] = {{l, RES_OK}, {k1, RES_OK}, {c1, RES_NOT_BLOCK}, {plant.cpu, RES_NOT_BLOCK}};
  for (const Case& k : cases) {
    blocks.Add(stale);
    count = 99;
    EXPECT_EQ(read(gl_ContactConnectionBlocksGet(k.id, blocks, &count, kOwn)).id, k.code) << k.id;
    EXPECT_EQ(count, 0) << k.id;
    EXPECT_EQ(blocks.count, 0) << k.id << ": the caller's vector is cleared";
  }
  blocks.Add(stale);
  count = 99;
  EXPECT_EQ(read(gl_ContactConnectionBlocksGet(m, blocks, nullptr, kOwn)).id, RES_INVALID_VALUE);
  // The loop left the vector empty, so the one element is the filler just added: a null count is
  // refused before the clearing.
  EXPECT_EQ(blocks.count, 1) << "refused before any change";

  std::string before = quassel_ctl_Dump();
  morrin_ctl_FailCall("srv_ContactConnectionBlocksGet", 1, RES_NO_MEMORY);
  tvtest::Word w = read(gl_ContactConnectionBlocksGet(m, blocks, &count, kOwn));
  morrin_ctl_Reset();
  EXPECT_EQ(w.id, RES_NO_MEMORY);
  EXPECT_EQ(w.location, 5);
  EXPECT_EQ(w.function, 0x30730);
  // The filler survived the null count but not this call: a server failure comes after the vector
  // has been cleared.
  EXPECT_EQ(blocks.count, 0);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

}  // namespace
}  // namespace contact_blocks_test
