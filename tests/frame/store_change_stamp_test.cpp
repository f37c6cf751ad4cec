// The check of a transaction handle that answers the store's change stamp
// with it: the stamp tms_ChangeStampGet answers, moving on with every change,
// and the refusal of a handle that names no open transaction as the mode's
// read answers it.
#include <functional>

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

class RecordsStamp : public tvtest::Fixture {};

// The records stamp of a list of kinds moves with a write of a record of a
// listed kind, with its abort and with any change of the shape; a write of a
// record of another kind, and its abort, leave it. The change stamp moves
// with each.
TEST_F(RecordsStamp, MovesWithWritesOfTheListedKindsAndTheShapeAlone) {
  std::uint64_t project = 0, block = 0;
  {
    Tx tx;
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_PROJECT, 64, 0, &project)), 0u);
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_BLOCK, 480, project, &block)), 0u);
    tx.commit();
  }
  const std::uint16_t projects[] = {OK_PROJECT}, blocks[] = {OK_BLOCK}, both[] = {OK_BLOCK, OK_PROJECT};
  struct Stamps {
    std::uint64_t change = 0, projects = 0, blocks = 0, both = 0, none = 0;
  };
  auto stamps = [&](std::uint16_t h) {
    Stamps s;
    EXPECT_EQ(id(tms_ChangeStampGet(h, &s.change)), 0u);
    EXPECT_EQ(id(tms_RecordsStampGet(h, projects, 1, &s.projects)), 0u);
    EXPECT_EQ(id(tms_RecordsStampGet(h, blocks, 1, &s.blocks)), 0u);
    EXPECT_EQ(id(tms_RecordsStampGet(h, both, 2, &s.both)), 0u);
    EXPECT_EQ(id(tms_RecordsStampGet(h, nullptr, 0, &s.none)), 0u);
    return s;
  };
  auto write = [](std::uint16_t h, std::uint64_t object) {
    void* w = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(h, object, &w)), 0u);
    static_cast<std::uint8_t*>(w)[5] ^= 1;
  };
  struct Case {
    const char* change;
    std::function<void(std::uint16_t)> make;
    bool projects, blocks, shape;  // whether the stamps of those kinds, and of none, move
  } cases[] = {
      {"the project's record written", [&](std::uint16_t h) { write(h, project); }, true, false, false},
      {"the block's record written", [&](std::uint16_t h) { write(h, block); }, false, true, false},
      {"both written, the block twice",
       [&](std::uint16_t h) {
         write(h, block);
         write(h, project);
         write(h, block);
       },
       true, true, false},
      {"an object made",
       [&](std::uint16_t h) {
         std::uint64_t made = 0;
         ASSERT_EQ(id(tms_ObjectCreate(h, OK_PROJECT, 64, 0, &made)), 0u);
       },
       true, true, true},
  };
  // The stamps that moved from one reading to the next, as the case says.
  auto expectMoved = [](const Stamps& from, const Stamps& to, const Case& k) {
    EXPECT_NE(to.change, from.change);
    EXPECT_EQ(to.projects != from.projects, k.projects);
    EXPECT_EQ(to.blocks != from.blocks, k.blocks);
    EXPECT_EQ(to.both != from.both, k.projects || k.blocks);
    EXPECT_EQ(to.none != from.none, k.shape);
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.change);
    Tx tx;
    const Stamps before = stamps(tx.h());
    k.make(tx.h());
    const Stamps made = stamps(tx.h());
    expectMoved(before, made, k);
    // Its abort puts the same records back: the same stamps move again.
    tx.abort();
    Tx next(TM_READ);
    SCOPED_TRACE("the abort");
    expectMoved(made, stamps(next.h()), k);
  }
  // Refusals: no stamp to write, or a count of kinds without them.
  Tx tx(TM_READ);
  std::uint64_t stamp = 0x5AFE;
  EXPECT_EQ(id(tms_RecordsStampGet(tx.h(), blocks, 1, nullptr)), static_cast<std::uint32_t>(TMS_BAD_ARGUMENT));
  EXPECT_EQ(id(tms_RecordsStampGet(tx.h(), nullptr, 1, &stamp)), static_cast<std::uint32_t>(TMS_BAD_ARGUMENT));
  EXPECT_EQ(id(tms_RecordsStampGet(0, blocks, 1, &stamp)), static_cast<std::uint32_t>(TMS_BAD_HANDLE));
  EXPECT_EQ(stamp, 0x5AFEu);
}

}  // namespace
}  // namespace store_change_stamp_test
