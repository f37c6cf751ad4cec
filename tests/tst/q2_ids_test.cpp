// The ids a Q2 generation stored, read back by the online test: variable ids
// through the server, breakpoint ids of tasks and of blocks as they run, a
// task's number, and the block or task a breakpoint id stands for.
#include <cstring>
#include <string>

#include <talvex/gen_q2.h>
#include <talvex/talvex.h>
#include <talvex/tst_q2.h>

#include <morrin/q2/q2_test.h>

#include "quassel/control.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/q2.h"
#include "support/tasks.h"

namespace q2_ids_test {
namespace {

using tvtest::read;
// Most calls here take this value. The test of an unknown id passes a real handle instead, because
// it has to see what becomes of the caller's transaction.
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

// Stores two ids for b1 in its group and one for the task before each test, so the readers have
// something to find.
class Q2TestIds : public tvtest::Q2Program {
 protected:
  void SetUp() override {
    Q2Program::SetUp();
    ASSERT_EQ(read(gen_Q2BlockBpIdSet(b1, group, &first, &second, kOwn)).id, 0u);
    ASSERT_EQ(read(gen_Q2TaskBpIdSet(task, &taskId, kOwn)).id, 0u);
  }
  // The ids differ in both parts, so a mix-up shows. One part32 is negative, which shows whether
  // its sign survives. As members they are initialized before SetUp runs and uses them.
  const Q2BpId first{7, 700}, second{8, -800}, taskId{9, 900};
};

TEST_F(Q2TestIds, BreakpointIdsLeadBackToTheirObjects) {
  struct Case {
    const char* what;
    Q2BpId id;
    // The task column is 0 for the task's own id, since a task does not run in another one.
    std::uint64_t object, task;
  } cases[] = {
      {"B1's second id", second, b1, task},
      {"B1's first id", first, b1, task},
      {"the task's id", taskId, task, 0},
  };
  for (const Case& k : cases) {
    // The 99 is neither an expected object nor the expected 0, so both outputs must have been
    // written by the call.
    TvObjectId object = 99, runIn = 99;
    ASSERT_EQ(read(tst_Q2ObjectIdRelatedToBpIdGet(plant.cpu, &k.id, &object, &runIn, kOwn)).id, 0u) << k.what;
    EXPECT_EQ(object, k.object) << k.what;
    EXPECT_EQ(runIn, k.task) << k.what;
  }
  // The program names the same keys; an id no object carries is 21,
  // committed (the caller's transaction goes on).
  TvObjectId object = 99, runIn = 99;
  ASSERT_EQ(read(tst_Q2ObjectIdRelatedToBpIdGet(program, &taskId, &object, &runIn, kOwn)).id, 0u);
  EXPECT_EQ(object, task);
  const Q2BpId unknown{7, 701};  // part16 of a stored id, another part32
  std::uint16_t h = 0;
  // Opens a transaction owned by the test, so that the failing calls below share it.
  ASSERT_EQ(read(gl_TransactionBeginV6_1(&h, TM_READ, 0xFFFF)).id, 0u);
  tvtest::Word w = read(tst_Q2ObjectIdRelatedToBpIdGet(plant.cpu, &unknown, &object, &runIn, h));
  EXPECT_EQ(w.id, TMS_KEY_NOT_FOUND);
  EXPECT_EQ(w.location, 8);
  EXPECT_EQ(object, 0u);
  // A null output is refused with an error code, in the same transaction, which has to survive
  // this failure as well.
  EXPECT_EQ(read(tst_Q2TaskNoGet(task, nullptr, h)).id, RES_INVALID_VALUE);
  // Committing succeeds only if h is still open, so this is the proof that neither failure ended
  // the caller's transaction.
  EXPECT_EQ(read(gl_TransactionCommit(h)).id, 0u);
}

TEST_F(Q2TestIds, BreakpointIdOfABlockInItsTaskOrGroup) {
  // Naming the task or the group leads to the same answer, and it is b1's first id, not the
  // second.
  for (std::uint64_t anchor : {task, group}) {
    Q2BpId id{};
    ASSERT_EQ(read(tst_Q2BpIdGet(b1, anchor, &id, kOwn)).id, 0u);
    EXPECT_EQ(id.part16, first.part16);
    EXPECT_EQ(id.part32, first.part32);
  }
  Q2BpId id{};
  // For a task itself no anchor is needed: 0 is passed and its own id comes back.
  ASSERT_EQ(read(tst_Q2BpIdGet(task, 0, &id, kOwn)).id, 0u);
  EXPECT_EQ(id.part16, taskId.part16);
  EXPECT_EQ(id.part32, taskId.part32);
  // A code of 0 in this table does not mean success. It marks a case where any error is accepted
  // and only the location is fixed.
  struct Case {
    const char* what;
    std::uint64_t object, anchor;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"a block and a block as task", b1, b3, RES_NOT_TASK_ANCHOR, 5},
      {"a Jix chart", chart, task, RES_NOT_CHART, 7},
      {"a parameter", b1In, task, RES_WRONG_KIND, 6},
      {"a block that runs in another task", b1, slowTask, 0, 4},
  };
  for (const Case& k : cases) {
    tvtest::Word w = read(tst_Q2BpIdGet(k.object, k.anchor, &id, kOwn));
    if (k.code) EXPECT_EQ(w.id, k.code) << k.what;
    else EXPECT_NE(w.id, 0u) << k.what;
    EXPECT_EQ(w.location, k.location) << k.what;
  }
}

TEST_F(Q2TestIds, VariableIdsAndTaskNumber) {
  const Q2VarId v{0x1234, 56, 78};
  ASSERT_EQ(read(gen_Q2VarIdSet(group, &v, kOwn)).id, 0u);
  ASSERT_EQ(read(gen_Q2TaskNoSet(task, 300, kOwn)).id, 0u);
  std::uint8_t record[SRV_Q2_RESOURCE_SIZE];
  // The pattern makes untouched bytes stand out, so the values read below must have been written
  // by the call.
  std::memset(record, 0xEE, sizeof record);
  ASSERT_EQ(read(tst_Q2VarIdGet(group, record, 1, kOwn)).id, 0u);
  std::uint16_t part16 = 0;
  // The parts are copied out at fixed offsets: two bytes at 0, then four bytes each at 4, 8 and
  // 12. Bytes 2 and 3 are not looked at.
  std::int32_t part32 = 0, tail32 = 0, set = 0;
  std::memcpy(&part16, record, 2);
  std::memcpy(&part32, record + 4, 4);
  std::memcpy(&tail32, record + 8, 4);
  std::memcpy(&set, record + 12, 4);
  EXPECT_EQ(part16, 0x1234);
  EXPECT_EQ(part32, 56);
  EXPECT_EQ(tail32, 78);
  // Selector 1 asks for the word at +12 too, which comes back as 1 here; the read with selector 0
  // below leaves it at 0.
  EXPECT_EQ(set, 1);
  // Selector 0 leaves +12 as the reader cleared it.
  std::memset(record, 0xEE, sizeof record);
  ASSERT_EQ(read(tst_Q2VarIdGet(group, record, 0, kOwn)).id, 0u);
  std::memcpy(&set, record + 12, 4);
  EXPECT_EQ(set, 0);
  std::uint8_t number = 0;
  ASSERT_EQ(read(tst_Q2TaskNoGet(task, &number, kOwn)).id, 0u);
  // 300 - 256 = 44. The setter took 300 without an error, so a caller must keep task numbers below
  // 256 to get them back whole.
  EXPECT_EQ(number, 44);  // 300 kept in a byte
  // A parameter of a block that runs nowhere has no variable map: RES_NO_RESOURCE.
  const std::uint64_t loose = tvtest::makeBlock(chart, fbType, "LOOSE");
  tvtest::Word w = read(tst_Q2VarIdGet(tvtest::paraOf(loose, "IN"), record, 0, kOwn));
  EXPECT_EQ(w.id, RES_NO_RESOURCE);
  EXPECT_EQ(w.location, 6);
  // The group was accepted above, but the block itself is not. The kind is refused at an earlier
  // location than the missing variable map.
  w = read(tst_Q2VarIdGet(b1, record, 0, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 2);
}

// Every reader serves Q2 CPUs only.
class Q2TestIdsOfY5 : public tvtest::FreshDatabase {};

TEST_F(Q2TestIdsOfY5, EveryReaderRefusesAY5Cpu) {
  const tvtest::Plant y5 = tvtest::makePlant(CF_Y5);
  // A real task of the Y5 CPU, so the readers are turned away for the family and not for the kind
  // of object.
  const std::uint64_t t = tvtest::taskOfCpu(y5.cpu, "CYCLE");
  std::uint8_t record[SRV_Q2_RESOURCE_SIZE] = {};
  Q2BpId id{1, 1};
  TvObjectId object = 0, runIn = 0;
  std::uint8_t number = 0;
  // The four calls run while the table is being built and their result words are stored in it; the
  // loop below merely decodes them.
  struct Case {
    const char* what;
    std::uint64_t word;
    std::uint16_t location;
  } cases[] = {
      {"variable id", tst_Q2VarIdGet(t, record, 0, kOwn), 4},
      {"breakpoint id", tst_Q2BpIdGet(t, 0, &id, kOwn), 8},
      {"task number", tst_Q2TaskNoGet(t, &number, kOwn), 4},
      {"object of an id", tst_Q2ObjectIdRelatedToBpIdGet(y5.cpu, &id, &object, &runIn, kOwn), 5},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(read(k.word).id, RES_WRONG_CPU_FAMILY) << k.what;
    EXPECT_EQ(read(k.word).location, k.location) << k.what;
  }
}

}  // namespace
}  // namespace q2_ids_test
