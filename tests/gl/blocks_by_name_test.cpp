// Searching the blocks of a CPU by the start of their names, type by type.
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <morrin.h>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/charts.h"
#include "support/fixture.h"

namespace blocks_by_name_test {
namespace {

using tvtest::read;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

struct Hit {
  std::string name;
  std::uint64_t block;
  std::uint32_t code;
};

// Types A (blocks MOTOR1, MOTOR2, VALVE), B (a function: PUMP and a 16-character
// name), C without blocks; charts C1 and C2.
class BlocksByName : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    a = tvtest::makeBlockType(plant.cpu, "A", {{"IN1"}}, {{"OUT"}}, 1);
    b = tvtest::makeBlockType(plant.cpu, "B", {}, {{"Q"}}, 2);
    c = tvtest::makeBlockType(plant.cpu, "C", {}, {{"Q"}});
    c1 = tvtest::makeChart(plant.cpu, "C1");
    c2 = tvtest::makeChart(plant.cpu, "C2");
    motor1 = tvtest::makeBlock(c1, a, "MOTOR1");
    motor2 = tvtest::makeBlock(c2, a, "MOTOR2");
    valve = tvtest::makeBlock(c1, a, "VALVE");
    pump = tvtest::makeBlock(c2, b, "PUMP");
    longName = tvtest::makeBlock(c1, b, "ABCDEFGHIJKLMNOP");
  }
  // Every delivery of one search, and the code that ended it.
  std::vector<Hit> search(const char* name, std::uint32_t* end) {
    std::vector<Hit> hits;
    OutObject out;
    for (std::int32_t mode = MODE_FIRST; hits.size() < 20; mode = MODE_NEXT) {
      TvObjectId block = 99;
      tvtest::Word w = read(gl_BlocksWithNameGet(mode, plant.cpu, name, &out, &block, kOwn));
      if (w.id != RES_OK && w.id != RES_LAST_ITEM_BLOCK) {
        *end = w.id;
        EXPECT_EQ(block, 0u) << "the end gives block 0";
        break;
      }
      hits.push_back({std::string(out.name, strnlen(out.name, 16)), block, w.id});
    }
    return hits;
  }
  tvtest::Plant plant;
  std::uint64_t a = 0, b = 0, c = 0, c1 = 0, c2 = 0;
  std::uint64_t motor1 = 0, motor2 = 0, valve = 0, pump = 0, longName = 0;
};

TEST_F(BlocksByName, DeliversTheBlocksWhoseNamesBeginWithTheName) {
  struct Case {
    const char* name;
    std::set<std::string> expected;
  };
  const Case cases[] = {
      {"", {"MOTOR1", "MOTOR2", "VALVE", "PUMP", "ABCDEFGHIJKLMNOP"}},
      {"MOTOR", {"MOTOR1", "MOTOR2"}},
      {"MOTOR2", {"MOTOR2"}},
      {"P", {"PUMP"}},
      {"ABCDEFGHIJKLMNOPQRS", {"ABCDEFGHIJKLMNOP"}},  // only the first 16 characters count
      {"MOTORS", {}},
      {"motor", {}},
  };
  const std::map<std::string, std::uint64_t> ids = {
      {"MOTOR1", motor1}, {"MOTOR2", motor2}, {"VALVE", valve}, {"PUMP", pump}, {"ABCDEFGHIJKLMNOP", longName}};
  for (const Case& k : cases) {
    std::uint32_t end = 0;
    std::vector<Hit> hits = search(k.name, &end);
    std::set<std::string> names;
    for (const Hit& h : hits) {
      names.insert(h.name);
      EXPECT_EQ(h.block, ids.at(h.name)) << k.name;
    }
    EXPECT_EQ(names, k.expected) << k.name;
    EXPECT_EQ(hits.size(), k.expected.size()) << k.name << ": each block once";
    EXPECT_EQ(end, RES_NO_BLOCK) << k.name;
  }
}

TEST_F(BlocksByName, TheLastBlockOfTheLastTypeIsReportedAsLast) {
  // Types are taken in name order: B is the last type with blocks (C has none).
  std::uint32_t end = 0;
  std::vector<Hit> all = search("", &end);
  ASSERT_EQ(all.size(), 5u);
  for (std::size_t i = 0; i + 1 < all.size(); ++i) EXPECT_EQ(all[i].code, RES_OK) << all[i].name;
  EXPECT_EQ(all.back().code, RES_LAST_ITEM_BLOCK);
  std::set<std::string> lastType = {all[3].name, all[4].name};
  EXPECT_EQ(lastType, (std::set<std::string>{"PUMP", "ABCDEFGHIJKLMNOP"}));

  // A single match that is the last block of the last type: at once last.
  std::string lastName = all.back().name;
  std::vector<Hit> one = search(lastName.c_str(), &end);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].code, RES_LAST_ITEM_BLOCK);
  EXPECT_EQ(end, RES_NO_BLOCK);

  // A match elsewhere: RES_OK, then the search runs out with RES_NO_BLOCK.
  one = search("VALVE", &end);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].code, RES_OK);
  EXPECT_EQ(end, RES_NO_BLOCK);
}

TEST_F(BlocksByName, FillsTheRecordOfTheBlock) {
  {
    tvtest::Tx tx;
    void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), pump, &r)).id, 0u);
    std::memcpy(static_cast<char*>(r) + 284, "pumps the water", 16);
    tx.commit();
  }
  OutObject attributes;
  ASSERT_EQ(read(gl_ObjectAttributesGet(pump, &attributes, kOwn)).id, RES_OK);
  OutObject out;
  std::memset(&out, 0x5A, sizeof out);
  TvObjectId block = 0;
  // A type's blocks come in the order of their keys (block name, then chart
  // body): PUMP follows ABCDEFGHIJKLMNOP and is the last block of the last type.
  ASSERT_EQ(read(gl_BlocksWithNameGet(MODE_FIRST, plant.cpu, "PU", &out, &block, kOwn)).id, RES_LAST_ITEM_BLOCK);
  EXPECT_EQ(block, pump);
  const auto* o = reinterpret_cast<const unsigned char*>(&out);
  EXPECT_STREQ(out.name, "PUMP");
  EXPECT_STREQ(out.comment, "pumps the water");
  EXPECT_EQ(out.kind, OET_BLOCK);
  EXPECT_EQ(out.attribute, 2) << "the block type's kind byte: a function";
  EXPECT_STREQ(out.typeName, "B");
  EXPECT_STREQ(out.parentName, "C2");
  std::string path(reinterpret_cast<const char*>(o + 368), strnlen(reinterpret_cast<const char*>(o + 368), 256));
  OutObject project;
  ASSERT_EQ(read(gl_ObjectAttributesGet(plant.project, &project, kOwn)).id, RES_OK);
  EXPECT_EQ(path, std::string(project.name) + "\\" + attributes.path) << "the chart body's object path, at byte 368";
  // Everything else is cleared.
  for (std::size_t i = 368 + 256; i < sizeof out; ++i) EXPECT_EQ(o[i], 0u) << "byte " << i;
  for (std::size_t i = 4; i < 52; ++i) EXPECT_EQ(o[i], 0u) << "byte " << i;
}

TEST_F(BlocksByName, RefusalsAndEmptyCpus) {
  OutObject out;
  TvObjectId block = 99;
  EXPECT_EQ(read(gl_BlocksWithNameGet(MODE_FIRST, c1, "", &out, &block, kOwn)).id, RES_NOT_CPU);
  EXPECT_EQ(read(gl_BlocksWithNameGet(MODE_FIRST, a, "", &out, &block, kOwn)).id, RES_NOT_CPU);
  EXPECT_EQ(read(gl_BlocksWithNameGet(7, plant.cpu, "", &out, &block, kOwn)).id, RES_INVALID_VALUE);

  // A CPU whose program has no block types, and one whose types have no blocks.
  tvtest::Plant bare = tvtest::makePlant();
  EXPECT_EQ(read(gl_BlocksWithNameGet(MODE_FIRST, bare.cpu, "", &out, &block, kOwn)).id, RES_NO_BLOCK);
  EXPECT_EQ(block, 0u);
  tvtest::makeBlockType(bare.cpu, "T", {}, {{"Q"}});
  block = 99;
  EXPECT_EQ(read(gl_BlocksWithNameGet(MODE_FIRST, bare.cpu, "", &out, &block, kOwn)).id, RES_NO_BLOCK);
  EXPECT_EQ(block, 0u);

  // MODE_NEXT continues the search of the CPU given first, whatever id it gets.
  ASSERT_EQ(read(gl_BlocksWithNameGet(MODE_FIRST, plant.cpu, "MOTOR", &out, &block, kOwn)).id, RES_OK);
  std::set<std::uint64_t> seen = {block};
  ASSERT_EQ(read(gl_BlocksWithNameGet(MODE_NEXT, bare.cpu, nullptr, &out, &block, kOwn)).id, RES_OK);
  seen.insert(block);
  EXPECT_EQ(seen, (std::set<std::uint64_t>{motor1, motor2}));
}

TEST_F(BlocksByName, FailuresOfTheWalksAndReadsReachTheCaller) {
  struct Row {
    bool store;
    const char* function;
    int nth;
    std::uint16_t location;
  };
  const Row rows[] = {
      {false, "srv_ReplicationIdGet", 1, 4},
      {true, "tms_KeyNextWithFilter", 1, 7},
      {true, "tms_KeyNextWithFilter", 2, 10},
      {false, "srv_ObjectPathGet", 1, 14},
  };
  for (const Row& row : rows) {
    std::string before = quassel_ctl_Dump();
    if (row.store)
      quassel_ctl_FailCall(row.function, row.nth, RES_NO_MEMORY);
    else
      morrin_ctl_FailCall(row.function, row.nth, RES_NO_MEMORY);
    OutObject out;
    TvObjectId block = 0;
    tvtest::Word w = read(gl_BlocksWithNameGet(MODE_FIRST, plant.cpu, "", &out, &block, kOwn));
    quassel_ctl_Reset();
    morrin_ctl_Reset();
    EXPECT_EQ(w.id, RES_NO_MEMORY) << row.function << " " << row.nth;
    EXPECT_EQ(w.location, row.location) << row.function << " " << row.nth;
    EXPECT_EQ(w.function, 0x304B1) << row.function;
    EXPECT_EQ(quassel_ctl_Dump(), before) << row.function;
  }
}

}  // namespace
}  // namespace blocks_by_name_test
