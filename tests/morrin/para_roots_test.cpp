// The root of a structure's element: a failed read on the way up (the
// element's kind, a parent, a parent's kind, the root's owner) fails the call;
// it never answers a root of 0 with success.
#include <morrin/core/para_roots.h>

#include <string>

#include "support/exchange.h"

namespace para_roots_test {
namespace {

using tvtest::Tx;
constexpr std::uint32_t kInjected = 0x10077;

class ParaRoots : public tvtest::ExchangeChart {};

TEST_F(ParaRoots, AFailedReadOnTheWayUpFailsTheCall) {
  {
    Tx tx(TM_READ);
    std::uint64_t root = 0, owner = 0;
    ASSERT_EQ(rms_ErrorIdGet(srv_RootParaIdOfStructElemGet(tx.h(), sA, &root, &owner)), 0u);
    EXPECT_EQ(root, b1S);
    EXPECT_EQ(owner, b1);
  }
  // The element's parent is the structure, whose parent is the block: kinds
  // are read of the element, the structure and the block; parents of the
  // element, the structure, and the structure again as the root's owner.
  const struct {
    const char* function;
    int nth;
  } cases[] = {
      {"tms_ObjectTypeGet", 1}, {"tms_ObjectTypeGet", 2},   {"tms_ObjectTypeGet", 3},
      {"tms_PcLinkParentGet", 1}, {"tms_PcLinkParentGet", 2}, {"tms_PcLinkParentGet", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " #" + std::to_string(c.nth));
    Tx tx(TM_READ);
    std::uint64_t root = 7, owner = 7;
    quassel_ctl_FailCall(c.function, c.nth, kInjected);
    const std::uint64_t r = srv_RootParaIdOfStructElemGet(tx.h(), sA, &root, &owner);
    quassel_ctl_Reset();
    EXPECT_EQ(rms_ErrorIdGet(r), kInjected);
    EXPECT_EQ(root, 0u);
    EXPECT_EQ(owner, 0u);
  }
}

// Whether an element's value is hidden: neither the element nor its
// structure is fed by a connection here, so every read below is made; a
// failed one (the kind, either connection, a parent or kind on the way up)
// fails the call, never answers "not wired".
TEST_F(ParaRoots, AFailedReadFailsTheSuppressCheck) {
  {
    Tx tx(TM_READ);
    std::int32_t suppressed = 7;
    ASSERT_EQ(rms_ErrorIdGet(srv_ValueSuppressCheck(tx.h(), sA, &suppressed)), 0u);
    EXPECT_EQ(suppressed, 0);
  }
  const struct {
    const char* function;
    int nth;
  } cases[] = {
      {"tms_ObjectTypeGet", 1},   {"tms_ObjectTypeGet", 2},   {"tms_InverseLinkGet", 1},
      {"tms_InverseLinkGet", 2},  {"tms_PcLinkParentGet", 1}, {"tms_PcLinkParentGet", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " #" + std::to_string(c.nth));
    Tx tx(TM_READ);
    std::int32_t suppressed = 7;
    quassel_ctl_FailCall(c.function, c.nth, kInjected);
    const std::uint64_t r = srv_ValueSuppressCheck(tx.h(), sA, &suppressed);
    quassel_ctl_Reset();
    EXPECT_EQ(rms_ErrorIdGet(r), kInjected);
    EXPECT_EQ(suppressed, 0);
  }
}

}  // namespace
}  // namespace para_roots_test
