// Jump connections of a program: connections from a block parameter, followed
// through interface items of charts to their first final sink, delivered when
// one of the two ends is a jump end.
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <morrin/params/jumps.h>

#include "support/connections.h"
#include "support/items.h"
#include "support/paras.h"

namespace jump_connections_test {
namespace {

using tvtest::read;

// Block types "JO" (input J, jump value 1), "JI" (output J, jump value 2) and
// "CT" (input IN, output OUT); chart C1 holds the blocks below, chart C2's
// body two interface items X and Y.
class JumpConnections : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    plant = tvtest::makePlant(CF_Y5);
    jo = tvtest::makeBlockType(plant.cpu, "JO", {{"J", SRV_DT_REAL}}, {});
    ji = tvtest::makeBlockType(plant.cpu, "JI", {}, {{"J", SRV_DT_REAL}});
    ct = tvtest::makeBlockType(plant.cpu, "CT", {{"IN", SRV_DT_REAL}}, {{"OUT", SRV_DT_REAL}});
    {
      tvtest::Tx tx;
      ASSERT_EQ(read(srv_AttrSet(tx.h(), tvtest::paraTypeOf(jo, "J"), SRV_BLK_JUMP_ATTR, "1")).id, 0u);
      ASSERT_EQ(read(srv_AttrSet(tx.h(), tvtest::paraTypeOf(ji, "J"), SRV_BLK_JUMP_ATTR, "2")).id, 0u);
      // A jump attribute whose low byte is 0 makes no jump end.
      ASSERT_EQ(read(srv_AttrSet(tx.h(), tvtest::paraTypeOf(ct, "IN"), SRV_BLK_JUMP_ATTR, "256")).id, 0u);
      ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), plant.cpu, &program)).id, 0u);
      tx.commit();
    }
    c1 = tvtest::makeChart(plant.cpu, "C1");
    c2 = tvtest::makeChart(plant.cpu, "C2");
    {
      tvtest::Tx tx;
      ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), c2, &body2)).id, 0u);
      tx.commit();
    }
  }
  std::uint64_t block(std::uint64_t type, const char* name) { return tvtest::makeBlock(c1, type, name); }

  // What one delivery says: the two blocks and the two jump values.
  using Delivery = std::tuple<TvObjectId, TvObjectId, std::uint16_t, std::uint16_t>;
  std::vector<Delivery> walk(TvObjectId start) {
    std::vector<Delivery> out;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      TvObjectId from = 99, to = 99;
      OutBlkJumpConnection c;
      std::memset(&c, 0x5A, sizeof c);
      TvResult r = gl_Blk_JumpConnectionsGet(mode, start, &from, &to, &c, TV_OWN_TRANSACTION);
      if (read(r).id == RES_NO_ITEM) {
        EXPECT_EQ(read(r).location, 10u);
        EXPECT_EQ(from, 0u);
        EXPECT_EQ(to, 0u);
        const OutBlkJumpConnection zero{};
        EXPECT_EQ(std::memcmp(&c, &zero, sizeof c), 0);
        return out;
      }
      EXPECT_EQ(read(r).id, RES_OK) << std::hex << r;
      if (read(r).id != RES_OK || out.size() > 20) return out;
      EXPECT_EQ(c.source.found, 1);
      EXPECT_EQ(c.sink.found, 1);
      out.emplace_back(from, to, c.source.jump, c.sink.jump);
    }
  }

  tvtest::Plant plant;
  std::uint64_t program = 0, jo = 0, ji = 0, ct = 0, c1 = 0, c2 = 0, body2 = 0;
};

TEST_F(JumpConnections, DeliversEachEndWithItsNamesPathsAndJumpValue) {
  const std::uint64_t a = block(ct, "A"), jo1 = block(jo, "JO1"), ji1 = block(ji, "JI1"), b = block(ct, "B");
  tvtest::connect(tvtest::paraOf(a, "OUT"), tvtest::paraOf(jo1, "J"));
  tvtest::connect(tvtest::paraOf(ji1, "J"), tvtest::paraOf(b, "IN"));
  tvtest::connect(tvtest::paraOf(a, "OUT"), tvtest::paraOf(block(ct, "P"), "IN"));  // no jump end
  EXPECT_EQ(walk(plant.cpu), (std::vector<Delivery>{{a, jo1, 0, 1}, {ji1, b, 2, 0}}));
  EXPECT_EQ(walk(program), walk(plant.cpu));

  // Each end holds what the parameter reader gives for its parameter.
  TvObjectId from = 0, to = 0;
  OutBlkJumpConnection c;
  ASSERT_EQ(read(gl_Blk_JumpConnectionsGet(MODE_FIRST, plant.cpu, &from, &to, &c, TV_OWN_TRANSACTION)).id, RES_OK);
  for (auto [end, para] : {std::pair{&c.source, tvtest::paraOf(a, "OUT")}, std::pair{&c.sink, tvtest::paraOf(jo1, "J")}}) {
    OutParaData data;
    TvObjectId owner = 0, chart = 0, cpu = 0;
    ASSERT_EQ(read(gl_ParaDataAndIdsGet(para, &data, &owner, &chart, &cpu, TV_OWN_TRANSACTION)).id, RES_OK);
    EXPECT_STREQ(end->paraName, data.paraName);
    EXPECT_STREQ(end->paraPath, data.path);
    EXPECT_STREQ(end->ownerName, data.ownerName);
    EXPECT_STREQ(end->chartName, "C1");
    EXPECT_STREQ(end->chartPath, data.chartPath);
    EXPECT_NE(end->paraPath[0], 0);
    EXPECT_EQ(end->zero, 0);
  }
  EXPECT_STREQ(c.source.ownerName, "A");
  EXPECT_STREQ(c.sink.paraName, "J");
}

TEST_F(JumpConnections, FollowsInterfaceItemsToTheFirstFinalSink) {
  // A.OUT feeds item X, which feeds B.IN first and JO1.J after it: the jump
  // end is preferred. A2.OUT feeds item Y, which feeds only B2.IN (no jump
  // end): nothing. JI1.J feeds Y2, which feeds B3.IN: the first block
  // parameter is the sink. JI2.J feeds item Z, which feeds nothing: no sink.
  const std::uint64_t itemType = tvtest::paraTypeOf(ct, "IN");
  const std::uint64_t x = tvtest::rawPara(body2, itemType), y = tvtest::rawPara(body2, itemType),
                      y2 = tvtest::rawPara(body2, itemType), z = tvtest::rawPara(body2, itemType);
  const std::uint64_t a = block(ct, "A"), b = block(ct, "B"), jo1 = block(jo, "JO1"), a2 = block(ct, "A2"),
                      b2 = block(ct, "B2"), ji1 = block(ji, "JI1"), b3 = block(ct, "B3"), ji2 = block(ji, "JI2");
  tvtest::wire(tvtest::paraOf(a, "OUT"), x);
  tvtest::wire(x, tvtest::paraOf(b, "IN"));
  tvtest::wire(x, tvtest::paraOf(jo1, "J"));
  tvtest::wire(tvtest::paraOf(a2, "OUT"), y);
  tvtest::wire(y, tvtest::paraOf(b2, "IN"));
  tvtest::wire(tvtest::paraOf(ji1, "J"), y2);
  tvtest::wire(y2, tvtest::paraOf(b3, "IN"));
  tvtest::wire(tvtest::paraOf(ji2, "J"), z);
  // The connections that leave an item have no block source: not delivered
  // on their own.
  EXPECT_EQ(walk(plant.cpu), (std::vector<Delivery>{{a, jo1, 0, 1}, {ji1, b3, 2, 0}}));
}

TEST_F(JumpConnections, RefusalsAndFailures) {
  const std::uint64_t a = block(ct, "A"), jo1 = block(jo, "JO1");
  tvtest::connect(tvtest::paraOf(a, "OUT"), tvtest::paraOf(jo1, "J"));
  TvObjectId from = 0, to = 0;
  OutBlkJumpConnection c;
  struct Case {
    const char* what;
    std::int32_t mode;
    TvObjectId start;
    bool nullFrom, nullTo, nullRecord;
    std::uint32_t id, location;
  };
  const Case cases[] = {
      {"block as start", MODE_FIRST, a, false, false, false, RES_BAD_SOURCE, 2},
      {"next after a refused first", MODE_NEXT, plant.cpu, false, false, false, RES_INVALID_VALUE, 4},
      {"chart as start", MODE_FIRST, c1, false, false, false, RES_BAD_SOURCE, 2},
      {"unknown mode", 7, plant.cpu, false, false, false, RES_INVALID_VALUE, 4},
      {"null source block", MODE_FIRST, plant.cpu, true, false, false, RES_INVALID_VALUE, 3},
      {"null sink block", MODE_FIRST, plant.cpu, false, true, false, RES_INVALID_VALUE, 3},
      {"null record", MODE_FIRST, plant.cpu, false, false, true, RES_INVALID_VALUE, 3},
  };
  const std::string before = quassel_ctl_Dump();
  for (const Case& k : cases) {
    TvResult r = gl_Blk_JumpConnectionsGet(k.mode, k.start, k.nullFrom ? nullptr : &from, k.nullTo ? nullptr : &to,
                                           k.nullRecord ? nullptr : &c, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, k.id) << k.what;
    EXPECT_EQ(read(r).location, k.location) << k.what;
    EXPECT_EQ(read(r).function, 0x3071E) << k.what;
  }
  // Server failures end the call as the callee's, nothing delivered.
  const std::pair<const char*, std::uint32_t> failing[] = {{"srv_ObjectsGetWithFilter", 11},
                                                           {"srv_ConnectSourceParaGet", 13},
                                                           {"srv_FirstSinkFindInPreorder", 30},
                                                           {"srv_AttrGet", 22}};
  for (auto [function, location] : failing) {
    morrin_ctl_FailCall(function, 1, RES_NO_MEMORY);
    from = to = 5;
    TvResult r = gl_Blk_JumpConnectionsGet(MODE_FIRST, plant.cpu, &from, &to, &c, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, RES_NO_MEMORY) << function;
    EXPECT_EQ(read(r).location, location) << function;
    EXPECT_EQ(from, 0u) << function;
    EXPECT_EQ(to, 0u) << function;
    EXPECT_EQ(c.source.found, 0) << function;
  }
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

}  // namespace
}  // namespace jump_connections_test
