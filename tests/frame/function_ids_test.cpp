// A failure word names the platform function that failed: functions of
// different source files must not share a function id, or a failure of one
// reads as a failure of the other.
#include <gtest/gtest.h>

#include <morrin/params/connections.h>
#include <morrin/control/ctrl_attrs.h>
#include <morrin/runtime/tasks.h>
#include <quassel.h>
#include <quassel/walks.h>

#include <functional>
#include <set>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/fixture.h"

namespace function_ids_test {
namespace {

using tvtest::Tx;

struct Injected {
  const char* function;
  bool store;  // a store function (else the server's)
  std::function<std::uint64_t(std::uint16_t)> call;
};

TEST(FunctionIds, FunctionsOfDifferentFilesAnswerFailuresUnderTheirOwnIds) {
  Tx tx(TM_READ);
  std::uint8_t state[16] = {};
  std::uint64_t id = 0;
  std::int32_t n = 0;
  // Each group shared one id before: a connection walk, a control-module
  // attribute write and a task read; an alteration-flag read and a store walk.
  const Injected cases[] = {
      {"srv_ConnectSourcesGet", false,
       [&](std::uint16_t t) { return srv_ConnectSourcesGet(t, 0, 1, nullptr, state, &id, &n, &n); }},
      {"srv_CtrlModuleAttrSetV82", false,
       [&](std::uint16_t t) { return srv_CtrlModuleAttrSetV82(t, 1, state, &n, 0); }},
      {"srv_TaskSamplingIntervalGet", false, [&](std::uint16_t t) { return srv_TaskSamplingIntervalGet(t, 1, &n); }},
      {"tms_AlterationFlagGet", true, [&](std::uint16_t t) { return tms_AlterationFlagGet(t, 1, 0, &n); }},
      {"tms_ObjectsGetAll", true, [&](std::uint16_t t) { return tms_ObjectsGetAll(t, 0, 0, state, &id); }},
  };
  std::set<std::int32_t> seen;
  for (const Injected& c : cases) {
    SCOPED_TRACE(c.function);
    if (c.store) quassel_ctl_FailCall(c.function, 1, RES_DB_INCONSISTENT);
    else morrin_ctl_FailCall(c.function, 1, RES_DB_INCONSISTENT);
    std::uint64_t r = c.call(tx.h());
    quassel_ctl_Reset();
    morrin_ctl_Reset();
    ASSERT_EQ(rms_ErrorIdGet(r), static_cast<std::uint32_t>(RES_DB_INCONSISTENT));
    EXPECT_TRUE(seen.insert(rms_ErrorFunctionIdGet(r)).second) << std::hex << rms_ErrorFunctionIdGet(r);
  }
}

}  // namespace
}  // namespace function_ids_test
