// The filters of a Jix chart body's content: real blocks, nested Jix charts
// and text blocks (the "copied" twin takes virtual ones too). Each kind of
// object, a nested body by the chart it leads to, a record too short and a
// failed store call have their fixed answers; a read that fails is also
// noted on the transaction, which then cannot commit.
#include <morrin/core/filters.h>

#include <string>

#include <records/block.h>
#include <records/chart.h>

#include "support/call_counts.h"
#include "support/fixture.h"

namespace jix_object_filter_test {
namespace {

using tvtest::Tx;

using tvtest::idOf;

class JixObjectFilter : public tvtest::Fixture {
 protected:
  // An object of kind with a record of size bytes whose byte at flagAt (0:
  // none) is set.
  std::uint64_t made(std::uint16_t kind, std::uint32_t size, std::uint32_t flagAt = 0) {
    const std::uint64_t id = object(kind, size);
    if (flagAt) {
      Tx tx;
      void* w = nullptr;
      EXPECT_EQ(idOf(tms_ObjectWrite(tx.h(), id, &w)), 0u);
      static_cast<std::uint8_t*>(w)[flagAt] = 1;
      tx.commit();
    }
    return id;
  }
  // A nested chart body whose replication link leads to target (0: none).
  std::uint64_t bodyOf(std::uint64_t target) {
    const std::uint64_t body = object(OK_JIX_BODY, 64);
    if (target) {
      Tx tx;
      EXPECT_EQ(idOf(tms_InverseLinkSet(tx.h(), ILK_REPLICATION, body, target)), 0u);
      tx.commit();
    }
    return body;
  }
  // A Jix chart, virtual or not; one with a record cut short before its kind.
  std::uint64_t chart(bool isVirtual) {
    namespace ch = talvex::rec::chart;
    const std::uint64_t c = made(OK_CHART, ch::kSize, isVirtual ? ch::virtualFlag.off : 0);
    Tx tx;
    void* w = nullptr;
    EXPECT_EQ(idOf(tms_ObjectWrite(tx.h(), c, &w)), 0u);
    ch::chartKind.set(w, 1);
    tx.commit();
    return c;
  }
  std::uint64_t shortChart() { return made(OK_CHART, talvex::rec::chart::chartKind.off); }
  std::uint64_t deleted(std::uint16_t kind) {
    const std::uint64_t id = object(kind, 64);
    Tx tx;
    EXPECT_EQ(idOf(tms_ObjectDelete(tx.h(), id)), 0u);
    tx.commit();
    return id;
  }
};

TEST_F(JixObjectFilter, AnswersByKindVirtualFlagAndTheNestedChart) {
  namespace block = talvex::rec::block;
  constexpr std::int32_t kTake = TMS_FILTER_TAKE, kSkip = TMS_FILTER_SKIP;
  const std::int32_t kShort = TMS_FILTER_FAILED(RES_DB_INCONSISTENT);
  struct Case {
    const char* what;
    std::uint64_t id;
    std::int32_t real;    // srv_SelectRealJixObjectsWithPosition
    std::int32_t copied;  // srv_SelectRealCopiedJixObjectsWithPosition
  } cases[] = {
      {"a real block", made(OK_BLOCK, block::kSize), kTake, kTake},
      {"a virtual block", made(OK_BLOCK, block::kSize, block::marker.off), kSkip, kTake},
      {"a block with a short record", made(OK_BLOCK, block::marker.off + 1), kShort, kTake},
      {"a body of a real chart", bodyOf(chart(false)), kTake, kTake},
      {"a body of a virtual chart", bodyOf(chart(true)), kSkip, kTake},
      {"a body of a chart with a short record", bodyOf(shortChart()), kShort, kTake},
      {"a body without a chart", bodyOf(0), kTake, kTake},
      {"a body linked to a block", bodyOf(made(OK_BLOCK, block::kSize, block::marker.off)), kTake, kTake},
      {"a text block", made(OK_TEXT_BLOCK, 8), kTake, kTake},
      {"a parameter", made(OK_PARA, 8), kSkip, kSkip},
      {"a deleted block", deleted(OK_BLOCK), kSkip, kSkip},
      {"id 0", 0, kSkip, kSkip},
      {"an id never made", ~std::uint64_t{0} >> 8, kSkip, kSkip},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool copied : {false, true}) {
      SCOPED_TRACE(copied ? "copied" : "real");
      std::uint16_t h = 0;
      ASSERT_EQ(idOf(tms_TransactionBegin(0xFFFF, TM_READ, &h)), 0u);
      const std::int32_t expected = copied ? c.copied : c.real;
      const std::int32_t answer =
          copied ? srv_SelectRealCopiedJixObjectsWithPosition(h, c.id) : srv_SelectRealJixObjectsWithPosition(h, c.id);
      EXPECT_EQ(answer, expected);
      // Only a failed read is noted: the commit then fails with it.
      EXPECT_EQ(idOf(tms_TransactionCommit(h)), expected < 0 ? RES_DB_INCONSISTENT : 0u);
    }
  }
}

// Every store call a filter makes, failed in turn, fails the filter with that
// failure: never a skip or a take.
TEST_F(JixObjectFilter, EachFailedStoreCallFailsTheFilter) {
  namespace block = talvex::rec::block;
  constexpr std::uint32_t kFault = 0x60777;
  const struct {
    const char* what;
    std::uint64_t id;
  } objects[] = {
      {"a real block", made(OK_BLOCK, block::kSize)},
      {"a virtual block", made(OK_BLOCK, block::kSize, block::marker.off)},
      {"a body of a real chart", bodyOf(chart(false))},
      {"a body of a virtual chart", bodyOf(chart(true))},
      {"a text block", made(OK_TEXT_BLOCK, 8)},
  };
  for (const auto& o : objects) {
    for (bool copied : {false, true}) {
      SCOPED_TRACE(std::string(o.what) + (copied ? ", copied" : ", real"));
      auto filter = [&](std::uint16_t t) {
        return copied ? srv_SelectRealCopiedJixObjectsWithPosition(t, o.id)
                      : srv_SelectRealJixObjectsWithPosition(t, o.id);
      };
      Tx tx(TM_READ);
      std::int32_t clean = 0;
      const tvtest::CallCounts calls = tvtest::countStoreCalls([&] { clean = filter(tx.h()); });
      ASSERT_GE(clean, 0);
      // Each call of each function, failed in turn.
      ASSERT_FALSE(calls.byName.empty());
      for (const auto& [function, n] : calls.byName) {
        for (long nth = 1; nth <= n; ++nth) {
          SCOPED_TRACE(function + " " + std::to_string(nth));
          quassel_ctl_FailCall(function.c_str(), nth, kFault);
          EXPECT_EQ(filter(tx.h()), TMS_FILTER_FAILED(kFault));
          quassel_ctl_Reset();
        }
      }
      EXPECT_EQ(filter(tx.h()), clean);
    }
  }
}

}  // namespace
}  // namespace jix_object_filter_test
