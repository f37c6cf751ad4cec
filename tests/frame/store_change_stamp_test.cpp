// The check of a transaction handle that answers the store's change stamp
// with it: the stamp tms_ChangeStampGet answers, moving on with every change,
// and the refusal of a handle that names no open transaction as the mode's
// read answers it.
#include "quassel/change_stamp.h"
#include "support/fixture.h"

namespace store_change_stamp_test {
namespace {

using tvtest::Tx;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

class TransactionStamp : public tvtest::Fixture {};

TEST_F(TransactionStamp, AnswersTheChangeStampAndFollowsEachChange) {
  Tx tx;
  std::uint64_t checked = 0, plain = 0;
  ASSERT_EQ(id(tms_TransactionStampGet(tx.h(), &checked)), 0u);
  ASSERT_EQ(id(tms_ChangeStampGet(tx.h(), &plain)), 0u);
  EXPECT_EQ(checked, plain);
  std::uint64_t made = 0;
  ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_PROJECT, 64, 0, &made)), 0u);
  std::uint64_t after = 0;
  ASSERT_EQ(id(tms_TransactionStampGet(tx.h(), &after)), 0u);
  ASSERT_EQ(id(tms_ChangeStampGet(tx.h(), &plain)), 0u);
  EXPECT_NE(after, checked);
  EXPECT_EQ(after, plain);
  // The abort of the change is a change too.
  tx.abort();
  Tx next(TM_READ);
  std::uint64_t undone = 0;
  ASSERT_EQ(id(tms_TransactionStampGet(next.h(), &undone)), 0u);
  EXPECT_NE(undone, after);
}

// A handle that names no open transaction is refused as tms_TransactionModeGet
// refuses it, and the stamp is not written.
TEST_F(TransactionStamp, RefusesAHandleThatNamesNoOpenTransaction) {
  std::uint16_t ended = 0;
  {
    Tx tx(TM_READ);
    ended = tx.h();
    tx.commit();
  }
  const std::uint16_t handles[] = {0, ended, 69, 70, 0xFFFF};
  for (std::uint16_t h : handles) {
    SCOPED_TRACE(h);
    std::uint64_t stamp = 0x5AFE;
    std::int32_t mode = 0;
    EXPECT_EQ(id(tms_TransactionStampGet(h, &stamp)), static_cast<std::uint32_t>(TMS_BAD_HANDLE));
    EXPECT_EQ(id(tms_TransactionModeGet(h, &mode)), static_cast<std::uint32_t>(TMS_BAD_HANDLE));
    EXPECT_EQ(stamp, 0x5AFEu);
  }
  Tx tx(TM_READ);
  EXPECT_EQ(id(tms_TransactionStampGet(tx.h(), nullptr)), static_cast<std::uint32_t>(TMS_BAD_ARGUMENT));
}

}  // namespace
}  // namespace store_change_stamp_test
