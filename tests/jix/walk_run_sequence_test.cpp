// The run-sequence values and breakpoint counts a walk of a chart's blocks
// delivers, for blocks that run nowhere, run in a task, and run there with a
// breakpoint; and that a failed look at a block's run-sequence elements is
// reported at the breakpoint step.
#include <cstring>
#include <map>
#include <string>

#include <morrin/runtime/runseq_edit.h>
#include <talvex/tst_scopes.h>

#include "quassel/control.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace walk_run_sequence_test {
namespace {

using tvtest::read;

class WalkRunSequence : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("WRS").c_str(), {{"IN", SRV_DT_INT}},
                                 {{"OUT", SRV_DT_INT}});
    chart = tvtest::makeChart(plant.cpu, "Walked");
    bare = tvtest::makeBlock(chart, type, "BARE");
    running = tvtest::makeBlock(chart, type, "RUNS");
    stopped = tvtest::makeBlock(chart, type, "STOPS");
    tvtest::Tx tx;
    std::uint64_t program = 0, cycle = 0;
    ASSERT_EQ(rms_ErrorIdGet(srv_ReplicationIdGet(tx.h(), plant.cpu, &program)), 0u);
    std::uint8_t cursor[16] = {};
    ASSERT_EQ(rms_ErrorIdGet(tms_PcLinkNext(tx.h(), MODE_FIRST, LK_RUN_SEQ, program, cursor, &cycle)), TMS_LINK_CHILD);
    for (std::uint64_t block : {running, stopped}) {
      SrvRunSeqPosition control{1, 0, 0, 0};
      std::int32_t place = 0;
      std::uint64_t element = 0;
      ASSERT_EQ(rms_ErrorIdGet(srv_ProcSeqElemCreateV6_0(tx.h(), block, program, &control, cycle, 0, &place, &element,
                                                         0, 0)),
                0u);
    }
    TvObjectId bp = 0;
    ASSERT_EQ(read(tst_BreakPointDefine(stopped, cycle, &bp, tx.h())).id, RES_OK);
    tx.commit();
    // The set-up is what the cases below rest on: one block without elements.
    tvtest::Tx check(TM_READ);
    for (auto [block, want] : {std::pair{bare, 0u}, {running, 1u}, {stopped, 1u}}) {
      std::uint32_t n = 0;
      ASSERT_EQ(rms_ErrorIdGet(tms_PcLinkCount(check.h(), LK_PROC_SEQ_ELEM, block, &n)), 0u);
      ASSERT_EQ(n, want);
    }
  }

  struct Step {
    std::uint32_t id = 0;
    std::uint16_t location = 0;
    OutBlock out{};
  };
  // A whole walk in one read transaction: each delivered block's output, and
  // the step that ended the walk.
  std::map<std::uint64_t, OutBlock> walk(Step* end) {
    std::map<std::uint64_t, OutBlock> delivered;
    tvtest::Tx tx(TM_READ);
    for (int mode = MODE_FIRST, i = 0; i < 10; mode = MODE_NEXT, ++i) {
      Step s;
      TvObjectId object = 0, runGroup = 0, typeLink = 0;
      auto w = read(jix_BlocksGet(mode, chart, 0xFFFF, 0, &object, &runGroup, &typeLink, &s.out, tx.h()));
      s.id = w.id;
      s.location = w.location;
      if (w.id == RES_OK || w.id == RES_LAST_ITEM_BLOCK) delivered[object] = s.out;
      if (w.id != RES_OK) {
        *end = s;
        break;
      }
    }
    return delivered;
  }

  tvtest::Plant plant;
  std::uint64_t type = 0, chart = 0, bare = 0, running = 0, stopped = 0;
};

TEST_F(WalkRunSequence, EachBlockGetsItsOwnRunSequenceAndBreakpoints) {
  Step end;
  auto delivered = walk(&end);
  ASSERT_EQ(end.id, RES_LAST_ITEM_BLOCK);
  ASSERT_EQ(delivered.size(), 3u);
  struct Case {
    std::uint64_t block;
    std::uint16_t breakpoints;
  } cases[] = {{bare, 0}, {running, 0}, {stopped, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("block " + std::to_string(c.block));
    const OutBlock& out = delivered.at(c.block);
    EXPECT_EQ(out.breakpointCount, c.breakpoints);
    // The walk's run-sequence values are the block's own, as the reader of
    // one block's run-sequence position gives them.
    OutProcSeqPos pos{};
    TvObjectId task = 0, group = 0;
    ASSERT_EQ(read(jix_BlockMainProcSeqPosGet(c.block, &task, &group, &pos, TV_OWN_TRANSACTION)).id, RES_OK);
    EXPECT_STREQ(out.runTaskName, pos.runTaskName);
    EXPECT_STREQ(out.runGroupName, pos.runGroupName);
    EXPECT_EQ(out.runPos1, pos.runPos1);
    EXPECT_EQ(out.runPos4, pos.runPos4);
    EXPECT_EQ(out.runPos5, pos.runPos5);
    EXPECT_EQ(out.generationState, pos.generationState);
    EXPECT_EQ(out.runTaskName[0] == '\0', c.block == bare);
  }
  // The two blocks that run stand in the same task; each element went in
  // first (no predecessor), so the later one leads.
  EXPECT_EQ(delivered.at(stopped).runPos4, 1);
  EXPECT_EQ(delivered.at(running).runPos4, 2);
  EXPECT_EQ(delivered.at(running).runPos5, 2);
  EXPECT_EQ(delivered.at(stopped).runPos5, 2);
}

TEST_F(WalkRunSequence, FailedElementLookIsReportedAtTheBreakpointStep) {
  quassel_ctl_FailCall("tms_PcLinkChildCheck", 1, 0x60735u);
  Step end;
  auto delivered = walk(&end);
  quassel_ctl_Reset();
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(end.id, 0x60735u);
  EXPECT_EQ(end.location, 32);
  // Nothing stays of it: the next walk delivers every block.
  delivered = walk(&end);
  EXPECT_EQ(end.id, RES_LAST_ITEM_BLOCK);
  EXPECT_EQ(delivered.size(), 3u);
}

}  // namespace
}  // namespace walk_run_sequence_test
