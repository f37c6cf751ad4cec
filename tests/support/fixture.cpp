/*
 * Gives tests their transactions and the reset of the store and server controls around each test.
 * Tx keeps the handle and whether it is still open, and its destructor aborts what was neither
 * committed nor aborted, also on an early return.
 */
#include "fixture.h"

namespace tvtest {

Word read(std::uint64_t result) {
  return {rms_ErrorIdGet(result), rms_ErrorLocationGet(result), rms_ErrorFunctionIdGet(result)};
}

Tx::Tx(std::int32_t mode) {
  std::uint64_t r = tms_TransactionBegin(0xFFFF, mode, &h_);
  EXPECT_EQ(rms_ErrorIdGet(r), 0u);
  open_ = rms_ErrorIdGet(r) == 0;
}
Tx::~Tx() {
  if (open_) tms_TransactionAbort(h_);
}
void Tx::commit() {
  ASSERT_TRUE(open_);
  // Cleared before the call, so the destructor does not abort the handle a second time when the
  // commit is refused.
  open_ = false;
  EXPECT_EQ(rms_ErrorIdGet(tms_TransactionCommit(h_)), 0u);
}
void Tx::abort() {
  ASSERT_TRUE(open_);
  open_ = false;
  EXPECT_EQ(rms_ErrorIdGet(tms_TransactionAbort(h_)), 0u);
}

void Fixture::SetUp() {
  quassel_ctl_Reset();
  morrin_ctl_Reset();
}

void Fixture::TearDown() {
  quassel_ctl_Reset();
  morrin_ctl_Reset();
  // Every call leaves its own transaction closed: a new one gets handle 1.
  std::uint16_t h = 0;
  EXPECT_EQ(rms_ErrorIdGet(tms_TransactionBegin(0xFFFF, TM_READ, &h)), 0u);
  EXPECT_EQ(h, 1u) << "a transaction was left open";
  tms_TransactionAbort(h);
}

std::uint64_t Fixture::object(std::uint16_t kind, std::uint32_t size, std::uint64_t owner) {
  Tx tx;
  std::uint64_t id = 0;
  EXPECT_EQ(rms_ErrorIdGet(tms_ObjectCreate(tx.h(), kind, size, owner, &id)), 0u);
  tx.commit();
  return id;
}

}  // namespace tvtest
