// Runtime groups nested in groups by the server for a client
// (srv_ObjectAsTaskAssign with SRV_ASSIGN_INTO_GROUP).
#include <cstring>
#include <vector>

#include <quassel.h>
#include <talvex/platform/server.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/runseq.h"
#include "support/tasks.h"

namespace group_nesting_test {
namespace {

using tvtest::read;
using tvtest::runOrder;

// The entries of a task's or group's run sequence as the store links them
// (a block's entry is its run-sequence element).
std::vector<std::uint64_t> runSeqChildren(std::uint64_t container) {
  tvtest::Tx tx(TM_READ);
  std::vector<std::uint64_t> out;
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    const std::uint32_t e = read(tms_PcLinkNext(tx.h(), mode, LK_RUN_SEQ, container, cursor, &child)).id;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) break;
    out.push_back(child);
    if (e == TMS_LINK_LAST) break;
  }
  return out;
}

// Task TIMED_500MS runs block B1, the group G (running B2) and the SFC chart S.
class GroupNesting : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant(CF_Y5);
    const std::uint64_t type = tvtest::makeBlockType(plant.cpu, "TT", {{"IN"}}, {{"OUT"}});
    const std::uint64_t chart = tvtest::makeChart(plant.cpu, "C1");
    b1 = tvtest::makeBlock(chart, type, "B1");
    b2 = tvtest::makeBlock(chart, type, "B2");
    sfc = tvtest::makeChart(plant.cpu, "S", 0, 2);
    task = tvtest::taskOfCpu(plant.cpu, "TIMED_500MS");
    e1 = tvtest::runBlock(task, b1);
    group = tvtest::makeRunGroup(task, "G");
    e2 = tvtest::runBlock(group, b2);
    tvtest::runSfc(task, sfc);
  }
  tvtest::Plant plant;
  std::uint64_t b1 = 0, b2 = 0, sfc = 0, task = 0, e1 = 0, e2 = 0, group = 0;
};

// A group goes first into another group's run sequence, empty or not, and is
// nested there; the position must be a group of the task, and no group goes
// into itself or into a group nested in it.
TEST_F(GroupNesting, TheServerNestsAGroupInAGroup) {
  auto make = [](std::uint16_t t, std::uint64_t container, const char* name) {
    std::uint8_t r[SRV_PROC_GROUP_CREATE_SIZE] = {};
    std::memcpy(r + SRV_PGC_NAME, name, std::strlen(name));
    const std::uint16_t reduction = 1;
    std::memcpy(r + SRV_PGC_REDUCTION, &reduction, 2);
    std::uint64_t made = 0;
    EXPECT_EQ(read(srv_ProcGroupCreate(t, container, r, &made)).id, 0u) << name;
    return made;
  };
  std::uint64_t outer = 0, inner = 0;
  {
    tvtest::Tx tx;
    outer = make(tx.h(), task, "OUTER");
    ASSERT_EQ(read(srv_ObjectAsTaskAssign(tx.h(), outer, task, e1, 0)).id, 0u);
    inner = make(tx.h(), outer, "INNER");
    // Into the empty group.
    ASSERT_EQ(read(srv_ObjectAsTaskAssign(tx.h(), inner, task, outer, SRV_ASSIGN_INTO_GROUP)).id, 0u);
    EXPECT_EQ(read(srv_ObjectAsTaskAssign(tx.h(), inner, task, outer, SRV_ASSIGN_INTO_GROUP)).id,
              SRV_ASSIGN_IN_PLACE);
    tx.commit();
  }
  EXPECT_EQ(runOrder(task), (std::vector<std::uint64_t>{b1, outer, group, sfc}));
  EXPECT_EQ(runSeqChildren(outer), (std::vector<std::uint64_t>{inner}));
  // Into a group that runs something: first there.
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ObjectAsTaskAssign(tx.h(), outer, task, group, SRV_ASSIGN_INTO_GROUP)).id, 0u);
    tx.commit();
  }
  EXPECT_EQ(runOrder(task), (std::vector<std::uint64_t>{b1, group, sfc}));
  EXPECT_EQ(runSeqChildren(group), (std::vector<std::uint64_t>{outer, e2}));
  EXPECT_EQ(runSeqChildren(outer), (std::vector<std::uint64_t>{inner}));

  struct Case {
    const char* what;
    std::uint64_t object, position;
    std::uint32_t answer;
  };
  const Case cases[] = {
      {"a position that is no group", inner, e1, RES_WRONG_KIND},
      {"no position", inner, 0, RES_WRONG_KIND},
      {"a group into itself", outer, outer, RES_WRONG_CONTAINER},
      {"a group into the group nested in it", outer, inner, RES_WRONG_CONTAINER},
      {"a group into a group of another task", inner,
       tvtest::makeRunGroup(tvtest::taskOfCpu(plant.cpu, "CYCLE"), "OTHER"), RES_WRONG_CONTAINER},
  };
  for (const Case& c : cases) {
    tvtest::Tx tx;
    EXPECT_EQ(read(srv_ObjectAsTaskAssign(tx.h(), c.object, task, c.position, SRV_ASSIGN_INTO_GROUP)).id, c.answer)
        << c.what;
    tx.abort();
  }
  EXPECT_EQ(runSeqChildren(group), (std::vector<std::uint64_t>{outer, e2}));
  EXPECT_EQ(runSeqChildren(outer), (std::vector<std::uint64_t>{inner}));
}

}  // namespace
}  // namespace group_nesting_test
