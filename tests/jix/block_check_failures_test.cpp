// The server's checks of a block's connections and breakpoints when a step of
// their walks fails: what a failed walk had seen counts for nothing, and the
// failure reaches the transaction, which then cannot commit.
#include <talvex/tst_scopes.h>

#include "quassel/control.h"
#include "support/connections.h"

namespace block_check_failures_test {
namespace {

using tvtest::idOf;

constexpr std::uint32_t kPlanted = 0x60733;

class BlockCheckFailures : public tvtest::ConnectionChart {
 protected:
  void SetUp() override {
    ConnectionChart::SetUp();
    // B2.OUT: an invisible connection first, then a visible one.
    std::uint64_t b2Out = tvtest::paraOf(b2, "OUT");
    tvtest::wire(b2Out, tvtest::paraOf(b3, "IN2"), 1 | SRV_CONN_INVISIBLE);
    tvtest::wire(b2Out, tvtest::paraOf(b1, "IN"), 1);
  }
  // Runs check in a read transaction of its own with the nth walk step
  // failed (0: none); answers its word and the commit's.
  template <typename Check>
  std::pair<std::uint32_t, std::uint32_t> run(int nth, Check check) {
    std::uint16_t t = 0;
    EXPECT_EQ(idOf(tms_TransactionBegin(0xFFFF, TM_READ, &t)), 0u);
    if (nth) quassel_ctl_FailCall("tms_PcLinkNext", nth, kPlanted);
    std::uint32_t answer = idOf(check(t));
    quassel_ctl_Reset();
    return {answer, idOf(tms_TransactionCommit(t))};
  }
};

TEST_F(BlockCheckFailures, AFailedWalkFindsNoInvisibleConnection) {
  // The walk over B2: its parameters IN, IN2, OUT (steps 1, 3, 5), after each
  // the walk of its outgoing connections (2, 4; OUT's: 6 gives the invisible
  // one, 7 the visible one, the last).
  struct Case {
    int nth;
    std::int32_t invisible;
  } cases[] = {
      {0, 1},  // nothing fails
      {1, 0},  // the parameters' walk: nothing is found
      {2, 1},  // IN's connections: OUT's still count
      {3, 0}, {4, 1}, {5, 0},
      {6, 0},  // OUT's connections fail at once
      {7, 0},  // after the invisible one was seen: it does not count either
  };
  for (const Case& c : cases) {
    std::int32_t invisible = -1;
    auto [answer, commit] = run(c.nth, [&](std::uint16_t t) { return srv_BlockInvisibleConnectionCheck(t, b2, &invisible); });
    EXPECT_EQ(answer, 0u) << c.nth;
    EXPECT_EQ(invisible, c.invisible) << c.nth;
    EXPECT_EQ(commit, c.nth ? kPlanted : 0u) << c.nth;
  }
  // The sink's side: B3 is fed invisibly through its IN2.
  std::int32_t invisible = 0;
  auto [answer, commit] = run(0, [&](std::uint16_t t) { return srv_BlockInvisibleConnectionCheck(t, b3, &invisible); });
  EXPECT_EQ(answer, 0u);
  EXPECT_EQ(commit, 0u);
  EXPECT_EQ(invisible, 1);
}

TEST_F(BlockCheckFailures, AFailedWalkOfTheRunSequenceCountsNoBreakpoint) {
  // B1 runs in two tasks with a breakpoint in each: the walk over its two
  // run-sequence elements has two steps.
  for (int i = 0; i < 2; ++i) {
    std::uint64_t task = tvtest::makeTask(program);
    tvtest::runIn(task, b1);
    std::uint64_t breakpoint = 0;
    ASSERT_EQ(idOf(tst_BreakPointDefine(b1, task, &breakpoint, TV_OWN_TRANSACTION)), 0u);
  }
  for (int nth : {0, 1, 2}) {
    std::uint16_t count = 9;
    auto [answer, commit] = run(nth, [&](std::uint16_t t) { return srv_BlockBreakPointsCount(t, b1, &count); });
    EXPECT_EQ(answer, 0u) << nth;
    EXPECT_EQ(count, nth ? 0u : 2u) << nth;  // at 2 the first one was seen
    EXPECT_EQ(commit, nth ? kPlanted : 0u) << nth;
  }
}

}  // namespace
}  // namespace block_check_failures_test
