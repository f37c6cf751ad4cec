// The readers' record read: one checked store read in the usual case,
// with the answers the readers have always given where a check refuses, and a
// failed read passed on whatever code it carries.
#include "record_read.h"

#include "quassel/control.h"
#include "support/fixture.h"

namespace record_read_test {
namespace {

using tvtest::Tx;

class RecordRead : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    block = object(OK_BLOCK, 100);
  }
  std::uint64_t block = 0;
};

TEST_F(RecordRead, ChecksGiveTheReadersAnswers) {
  Tx tx(TM_READ);
  constexpr std::uint64_t kGone = ~std::uint64_t{0} >> 8;
  const void* plain = nullptr;
  ASSERT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), block, &plain)), 0u);
  const std::uint64_t goneWord = tms_ObjectRead(tx.h(), kGone, &plain);
  const std::uint64_t badHandleWord = tms_ObjectRead(0, block, &plain);
  ASSERT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), block, &plain)), 0u);
  std::uint64_t inconsistent = 0;
  rms_ResultSet(RES_DB_INCONSISTENT, 1, 0, &inconsistent);
  struct Case {
    const char* what;
    std::uint16_t t;
    std::uint64_t object;
    std::uint16_t kind;
    std::size_t size;
    std::uint64_t word;
  } cases[] = {
      {"the whole record", tx.h(), block, OK_BLOCK, 100, 0},
      {"any kind", tx.h(), block, 0, 8, 0},
      {"no such object: the store's word", tx.h(), kGone, OK_BLOCK, 1, goneWord},
      {"another kind", tx.h(), block, OK_CHART, 1, inconsistent},
      {"one byte short", tx.h(), block, OK_BLOCK, 101, inconsistent},
      {"bad handle", 0, block, OK_BLOCK, 100, badHandleWord},
      {"bad handle, another kind", 0, block, OK_CHART, 1, badHandleWord},
  };
  for (const Case& c : cases) {
    const void* record = &c;
    EXPECT_EQ(talvex::recordRead(c.t, c.object, c.kind, c.size, &record), c.word) << c.what;
    EXPECT_EQ(record, c.word ? nullptr : plain) << c.what;
  }
}

TEST_F(RecordRead, AFailedReadStaysAFailureWhateverItsCode) {
  Tx tx(TM_READ);
  // The codes of the checks themselves too: a read that fails with one of
  // them is not taken for a refused check that a second read would pass.
  for (std::uint32_t code : {0x60778u, RES_NOT_FOUND, RES_WRONG_KIND, RES_DB_INCONSISTENT}) {
    SCOPED_TRACE(code);
    const void* record = nullptr;
    quassel_ctl_FailCall("tms_ObjectRead", 1, code);
    EXPECT_EQ(rms_ErrorIdGet(talvex::recordRead(tx.h(), block, OK_BLOCK, 100, &record)), code);
    EXPECT_EQ(record, nullptr);
    quassel_ctl_Reset();
    EXPECT_EQ(rms_ErrorIdGet(talvex::recordRead(tx.h(), block, OK_BLOCK, 100, &record)), 0u);
    EXPECT_NE(record, nullptr);
  }
}

}  // namespace
}  // namespace record_read_test
