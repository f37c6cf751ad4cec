// A failed store read inside a server call fails the call: it is never taken
// as "not fail-safe", "nothing more found" or "no folder of that name".
#include <morrin/blocks/blocks.h>
#include <morrin/charts/charts.h>
#include <morrin/charts/hierarchy.h>
#include <morrin/client/search.h>
#include <morrin/params/paras.h>

#include <string>
#include <vector>

#include "support/charts.h"
#include "support/fixture.h"

namespace read_failures_test {
namespace {

using tvtest::Tx;
constexpr std::uint32_t kInjected = 0x10077;

// Each test starts from one plant whose chart C holds two blocks, B1 and B2, of a type with a
// single integer input. The search test counts on exactly these two blocks.
class ServerReadFailures : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN", SRV_DT_INT}}, {});
    chart = tvtest::makeChart(plant.cpu, "C");
    b1 = tvtest::makeBlock(chart, type, "B1");
    b2 = tvtest::makeBlock(chart, type, "B2");
  }
  tvtest::Plant plant;
  std::uint64_t type = 0, chart = 0, b1 = 0, b2 = 0;
};

// Each case fails the first call of one store function, then asks again in the same transaction
// with the failure cleared. The second answer shows that the injected failure alone made the first
// call fail.
TEST_F(ServerReadFailures, FailSafeCheckAnswersTheFailedRead) {
  struct Case {
    const char* what;
    std::uint64_t object;
    const char* function;
  } cases[] = {
      {"chart", chart, "tms_InverseReadChecked"},
      {"block: its body", b1, "tms_PcLinkParentGet"},
      {"block: its body's record", b1, "tms_ObjectRead"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Tx tx(TM_READ);
    std::int32_t behaviour = 7;
    quassel_ctl_FailCall(k.function, 1, kInjected);
    std::uint64_t r = srv_FBehaviourCheck(tx.h(), k.object, &behaviour);
    quassel_ctl_Reset();
    EXPECT_EQ(rms_ErrorIdGet(r), kInjected);
    // Starts at 7 so that the 0 expected below must have been written by the call.
    std::int32_t clean = 7;
    EXPECT_EQ(rms_ErrorIdGet(srv_FBehaviourCheck(tx.h(), k.object, &clean)), 0u);  // without the failure: an answer
    EXPECT_EQ(clean, 0);
  }
}

// A parameter's read takes its owner's name from the block's record: each
// record read of the call failed in turn fails the call, never an answer
// without the name.
TEST_F(ServerReadFailures, ParameterReadFailsWhenItsOwnersRecordCannotBeRead) {
  std::vector<std::uint64_t> paras;
  {
    Tx tx(TM_READ);
    ASSERT_EQ(tmsChildren(tx.h(), LK_CONTENT, b1, &paras), 0u);
  }
  ASSERT_FALSE(paras.empty());
  int failedCalls = 0;
  // The loop may run past the record reads the call makes. For such an nth the failure never fires
  // and the call succeeds, so each round must end either in the injected error or in a complete
  // answer. The reset after the call keeps an unused failure from reaching the next round.
  for (int nth = 1; nth <= 8; ++nth) {
    SCOPED_TRACE(nth);
    Tx tx(TM_READ);
    std::vector<std::uint8_t> out(SRV_PARA_ATTRIBUTES_SIZE);
    quassel_ctl_FailCall("tms_ObjectRead", nth, kInjected);
    const std::uint32_t e = rms_ErrorIdGet(srv_ParaGet(tx.h(), paras[0], out.data()));
    quassel_ctl_Reset();
    if (e == 0) {
      // The owner's name is read as zero-terminated text starting at byte 839 of the answer.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()) + 839), "B1") << "an answer without its owner";
    } else {
      EXPECT_EQ(e, kInjected);
      ++failedCalls;
    }
  }
  // Without this lower bound the test would also pass if no failure ever reached the call.
  EXPECT_GE(failedCalls, 3) << "the parameter's, its type's and its owner's records";
}

TEST_F(ServerReadFailures, ObjectSearchFailsOnAFailedStepOrRead) {
  std::uint64_t program = 0;
  {
    Tx tx(TM_READ);
    ASSERT_EQ(rms_ErrorIdGet(srv_ReplicationIdGet(tx.h(), plant.cpu, &program)), 0u);
  }
  struct Case {
    const char* function;
    int nth;
    std::int32_t scope;
  } cases[] = {{"tms_ObjectsGet", 2, 0}, {"tms_ObjectsGet", 3, 0}, {"tms_ObjectRead", 1, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.function) + " #" + std::to_string(k.nth));
    Tx tx(TM_READ);
    SrvIdVector ids{};
    quassel_ctl_FailCall(k.function, k.nth, kInjected);
    std::uint64_t r = srv_ObjectsSearch(tx.h(), program, OK_BLOCK, k.scope, 0, &ids);
    quassel_ctl_Reset();
    EXPECT_EQ(rms_ErrorIdGet(r), kInjected);
    // A failed search may still leave memory in the vector. The inline room is part of the local
    // struct and must not be handed to srv_MemoryDeallocate.
    if (ids.data && ids.data != ids.inlineRoom) srv_MemoryDeallocate(ids.data);
  }
  Tx tx(TM_READ);
  SrvIdVector ids{};
  ASSERT_EQ(rms_ErrorIdGet(srv_ObjectsSearch(tx.h(), program, OK_BLOCK, 1, 0, &ids)), 0u);
  EXPECT_EQ(ids.count, 2);
  if (ids.data && ids.data != ids.inlineRoom) srv_MemoryDeallocate(ids.data);
}

TEST_F(ServerReadFailures, FolderCreationFailsOverASiblingItCannotRead) {
  // Gives the project a folder A, so that creating B has a sibling to read.
  ASSERT_EQ(rms_ErrorIdGet(gl_HierCreate(plant.project, "A", plant.project, 0, TV_OWN_TRANSACTION)), 0u);
  for (const char* function : {"tms_ObjectRead", "tms_PcLinkNext"}) {
    SCOPED_TRACE(function);
    // Taken before the transaction opens and compared after its abort, so that nothing of the
    // failed creation may remain.
    const std::string before = quassel_ctl_Dump();
    Tx tx;
    std::uint64_t folder = 0;
    quassel_ctl_FailCall(function, 1, kInjected);
    std::uint64_t r = srv_HierNodeCreate(tx.h(), plant.project, "B", 0, &folder);
    quassel_ctl_Reset();
    EXPECT_EQ(rms_ErrorIdGet(r), kInjected);
    EXPECT_EQ(folder, 0u);
    tx.abort();
    EXPECT_TRUE(quassel_ctl_Dump() == before);
  }
  Tx tx;
  std::uint64_t folder = 0;
  // With no failure injected, the name A is found among the siblings and refused.
  EXPECT_EQ(rms_ErrorIdGet(srv_HierNodeCreate(tx.h(), plant.project, "A", 0, &folder)), SRV_HIER_NAME_TAKEN);
}

}  // namespace
}  // namespace read_failures_test
