// The forcing filter over parameters that takes a connected structure input
// or in/out: its answers, and every store call it makes failed in turn, which
// fails the filter with that failure (a failed look-up of a connection never
// counts as "not connected").
#include <morrin/generation/forcing.h>

#include <string>

#include <records/para.h>
#include <records/para_type.h>

#include "support/call_counts.h"
#include "support/fixture.h"

namespace forcing_test {
namespace {

using tvtest::idOf;
using tvtest::Tx;

namespace para = talvex::rec::para;
namespace para_type = talvex::rec::para_type;

class Forcing : public tvtest::Fixture {
 protected:
  // A parameter whose type has the data type and direction given.
  std::uint64_t paraOf(std::uint16_t dataType, std::uint8_t direction) {
    const std::uint64_t type = object(OK_PARA_TYPE, para_type::kSize);
    const std::uint64_t p = object(OK_PARA, para::kSize);
    Tx tx;
    void* w = nullptr;
    EXPECT_EQ(idOf(tms_ObjectWrite(tx.h(), type, &w)), 0u);
    para_type::dataType.set(w, dataType);
    para_type::direction.set(w, direction);
    EXPECT_EQ(idOf(tms_ObjectWrite(tx.h(), p, &w)), 0u);
    para::paraTypeId.set(w, type);
    tx.commit();
    return p;
  }
  // The parameter made the sink of a new connection.
  std::uint64_t fed(std::uint64_t p) {
    const std::uint64_t connection = object(OK_CONNECTION, 64);
    Tx tx;
    EXPECT_EQ(idOf(tms_InverseLinkSet(tx.h(), ILK_CONNECTION_SINK, connection, p)), 0u);
    tx.commit();
    return p;
  }
};

TEST_F(Forcing, AConnectedStructureInputIsTakenAndEachFailedStoreCallFailsTheFilter) {
  constexpr std::uint32_t kFault = 0x60777;
  constexpr std::uint16_t kStruct = 43, kInt = 3;
  const struct {
    const char* what;
    std::uint64_t id;
    std::int32_t answer;
  } cases[] = {
      {"an unconnected structure input", paraOf(kStruct, 1), TMS_FILTER_SKIP},
      {"an unconnected structure in/out", paraOf(kStruct, 3), TMS_FILTER_SKIP},
      {"a fed structure input", fed(paraOf(kStruct, 1)), TMS_FILTER_TAKE},
      {"a fed structure output", fed(paraOf(kStruct, 2)), TMS_FILTER_SKIP},
      {"a fed integer input", fed(paraOf(kInt, 1)), TMS_FILTER_SKIP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Tx tx(TM_READ);
    std::int32_t answer = 0;
    const tvtest::CallCounts calls =
        tvtest::countStoreCalls([&] { answer = srv_SelectConnectedCastInAndInoutStructVar(tx.h(), c.id); });
    EXPECT_EQ(answer, c.answer);
    // Each call of each function, failed in turn.
    ASSERT_FALSE(calls.byName.empty());
    for (const auto& [function, n] : calls.byName) {
      for (long nth = 1; nth <= n; ++nth) {
        SCOPED_TRACE(function + " " + std::to_string(nth));
        quassel_ctl_FailCall(function.c_str(), nth, kFault);
        EXPECT_EQ(srv_SelectConnectedCastInAndInoutStructVar(tx.h(), c.id), TMS_FILTER_FAILED(kFault));
        quassel_ctl_Reset();
      }
    }
    EXPECT_EQ(srv_SelectConnectedCastInAndInoutStructVar(tx.h(), c.id), c.answer);
  }
}

}  // namespace
}  // namespace forcing_test
