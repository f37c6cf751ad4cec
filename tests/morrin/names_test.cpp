// The name of an object named only by its key (a runtime group): a failed
// read of its kind, of its owner or of a step of the key walk fails the call with the
// store's word; it never answers an empty name with success.
#include <morrin/core/names.h>

#include <cstring>
#include <string>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/tasks.h"

namespace names_test {
namespace {

using tvtest::Tx;
constexpr std::uint32_t kInjected = 0x10077;

class ObjectNames : public tvtest::Fixture {};

TEST_F(ObjectNames, AFailedOwnerReadOrKeyStepFailsTheKeyNameSearch) {
  const tvtest::Plant plant = tvtest::makePlant();
  const std::uint64_t task = tvtest::taskOfCpu(plant.cpu, "CYCLE");
  ASSERT_NE(task, 0u);
  tvtest::makeRunGroup(task, "GROUP_1");
  // The second of the program's groups in key order: found at the second step.
  const std::uint64_t group = tvtest::makeRunGroup(task, "GROUP_2");
  ASSERT_FALSE(HasFailure());
  {
    Tx tx(TM_READ);
    char name[SRV_OBJECT_NAME_SIZE] = {};
    ASSERT_EQ(rms_ErrorIdGet(srv_ObjectNameGet(tx.h(), group, name)), 0u);
    EXPECT_STREQ(name, "GROUP_2");
  }
  const struct {
    const char* function;
    int nth;
  } cases[] = {{"tms_ObjectTypeGet", 1}, {"tms_ObjectOwnerGet", 1}, {"tms_KeyNext", 1}, {"tms_KeyNext", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " #" + std::to_string(c.nth));
    Tx tx(TM_READ);
    char name[SRV_OBJECT_NAME_SIZE];
    std::memset(name, 'x', sizeof name);
    quassel_ctl_FailCall(c.function, c.nth, kInjected);
    const std::uint64_t r = srv_ObjectNameGet(tx.h(), group, name);
    quassel_ctl_Reset();
    EXPECT_EQ(rms_ErrorIdGet(r), kInjected);
    EXPECT_STREQ(name, "");
  }
}

}  // namespace
}  // namespace names_test
