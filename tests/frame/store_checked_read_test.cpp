// The record read with its kind and size checks in one call: the checks come
// in a fixed order before the read, and a failure armed for the record read
// is met only when the checks pass.
#include <quassel/checked_read.h>

#include "quassel/control.h"
#include "support/fixture.h"

namespace store_checked_read_test {
namespace {

using tvtest::Tx;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

class CheckedRead : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    block = object(OK_BLOCK, 100);
  }
  std::uint64_t block = 0;
};

TEST_F(CheckedRead, EachCheckAnswersItsCodeInOrderAndLeavesNoRecord) {
  Tx tx(TM_READ);
  constexpr std::uint64_t kGone = ~std::uint64_t{0} >> 8;
  struct Case {
    const char* what;
    std::uint16_t t;
    std::uint64_t object;
    std::uint16_t kind;
    std::uint32_t minSize;
    std::uint32_t answer;
  } cases[] = {
      {"the whole record", tx.h(), block, OK_BLOCK, 100, 0},
      {"any kind", tx.h(), block, 0, 1, 0},
      {"id 0", tx.h(), 0, 0, 0, RES_NOT_FOUND},
      {"no such object", tx.h(), kGone, OK_BLOCK, 1, RES_NOT_FOUND},
      {"another kind", tx.h(), block, OK_CHART, 1, RES_WRONG_KIND},
      {"one byte short", tx.h(), block, OK_BLOCK, 101, RES_DB_INCONSISTENT},
      // The object checks come before the transaction's.
      {"gone, bad handle", 0, kGone, OK_BLOCK, 1, RES_NOT_FOUND},
      {"short, bad handle", 0, block, OK_BLOCK, 101, RES_DB_INCONSISTENT},
      {"bad handle", 0, block, OK_BLOCK, 100, TMS_BAD_HANDLE},
  };
  const void* plain = nullptr;
  ASSERT_EQ(id(tms_ObjectRead(tx.h(), block, &plain)), 0u);
  for (const Case& c : cases) {
    const void* record = &c;
    EXPECT_EQ(id(tms_ObjectReadChecked(c.t, c.object, c.kind, c.minSize, &record)), c.answer) << c.what;
    EXPECT_EQ(record, c.answer ? nullptr : plain) << c.what;
  }
  EXPECT_EQ(id(tms_ObjectReadChecked(tx.h(), block, OK_BLOCK, 1, nullptr)), TMS_BAD_ARGUMENT);
}

TEST_F(CheckedRead, AnArmedReadFailureIsMetOnlyAfterTheChecks) {
  Tx tx(TM_READ);
  const void* record = nullptr;
  quassel_ctl_FailCall("tms_ObjectRead", 1, 0x60777);
  // Refused by a check: no read took place, so the shot stays armed.
  EXPECT_EQ(id(tms_ObjectReadChecked(tx.h(), block, OK_CHART, 1, &record)), RES_WRONG_KIND);
  EXPECT_EQ(id(tms_ObjectReadChecked(tx.h(), block, OK_BLOCK, 1, &record)), 0x60777u);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(id(tms_ObjectReadChecked(tx.h(), block, OK_BLOCK, 1, &record)), 0u);
  EXPECT_NE(record, nullptr);
}

}  // namespace
}  // namespace store_checked_read_test
