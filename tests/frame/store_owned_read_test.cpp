// The checked record read that also hands out the object's owner: the same
// checks in the same order as the plain checked read, the owner only with a
// record, and an armed failure met before any check.
#include <quassel/checked_read.h>
#include <quassel/owned_read.h>

#include "quassel/control.h"
#include "support/fixture.h"

namespace store_owned_read_test {
namespace {

using tvtest::Tx;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

// The block is owned by the program, and loose has no owner. That gives a successful read with
// owner 0, and loose also serves later as the new owner of the block.
class OwnedRead : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    owner = object(OK_PROGRAM, 64);
    block = object(OK_BLOCK, 100, owner);
    loose = object(OK_BLOCK, 100);
  }
  std::uint64_t owner = 0, block = 0, loose = 0;
};

TEST_F(OwnedRead, AnswersAsTheCheckedReadAndGivesTheOwnerOnlyWithTheRecord) {
  Tx tx(TM_READ);
  // All bits set but the top eight, an id that none of the fixture's objects is expected to have.
  constexpr std::uint64_t kGone = ~std::uint64_t{0} >> 8;
  // The last three cases fix the order of the checks by breaking two things at once. With handle
  // 0, a missing object still answers RES_NOT_FOUND and a short record RES_DB_INCONSISTENT;
  // TMS_BAD_HANDLE comes out only when the object, kind and size all pass.
  struct Case {
    const char* what;
    std::uint16_t t;
    std::uint64_t object;
    std::uint16_t kind;
    std::uint32_t minSize;
    std::uint32_t answer;
    std::uint64_t owner;
  } cases[] = {
      {"the whole record", tx.h(), block, OK_BLOCK, 100, 0, owner},
      {"any kind", tx.h(), block, 0, 1, 0, owner},
      {"no owner", tx.h(), loose, OK_BLOCK, 100, 0, 0},
      {"id 0", tx.h(), 0, 0, 0, RES_NOT_FOUND, 0},
      {"no such object", tx.h(), kGone, OK_BLOCK, 1, RES_NOT_FOUND, 0},
      {"another kind", tx.h(), block, OK_CHART, 1, RES_WRONG_KIND, 0},
      {"one byte short", tx.h(), block, OK_BLOCK, 101, RES_DB_INCONSISTENT, 0},
      {"gone, bad handle", 0, kGone, OK_BLOCK, 1, RES_NOT_FOUND, 0},
      {"short, bad handle", 0, block, OK_BLOCK, 101, RES_DB_INCONSISTENT, 0},
      {"bad handle", 0, block, OK_BLOCK, 100, TMS_BAD_HANDLE, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Neither start value is an expected answer: a refused call has to overwrite the 99 with owner
    // 0.
    const void* record = &c;
    std::uint64_t found = 99;
    EXPECT_EQ(id(tms_ObjectReadCheckedWithOwner(c.t, c.object, c.kind, c.minSize, &record, &found)), c.answer);
    EXPECT_EQ(found, c.owner);
    // The same record and the same answer as the plain checked read.
    const void* plain = &c;
    // Both pointers start at the same address, so this holds on refusals only if the two calls
    // treat their record output alike. The case's own handle is passed, so the bad handle cases
    // are compared too.
    EXPECT_EQ(id(tms_ObjectReadChecked(c.t, c.object, c.kind, c.minSize, &plain)), c.answer);
    EXPECT_EQ(record, plain);
  }
  const void* record = nullptr;
  std::uint64_t found = 0;
  EXPECT_EQ(id(tms_ObjectReadCheckedWithOwner(tx.h(), block, OK_BLOCK, 1, nullptr, &found)), TMS_BAD_ARGUMENT);
  EXPECT_EQ(id(tms_ObjectReadCheckedWithOwner(tx.h(), block, OK_BLOCK, 1, &record, nullptr)), TMS_BAD_ARGUMENT);
}

TEST_F(OwnedRead, FollowsAChangeOfOwnerAndItsUndo) {
  Tx tx;
  const void* record = nullptr;
  std::uint64_t found = 0;
  // The new owner is read back before any commit, so the answer must come from the changed state
  // and not from the one the transaction began with.
  ASSERT_EQ(id(tms_ObjectOwnerSet(tx.h(), block, loose)), 0u);
  ASSERT_EQ(id(tms_ObjectReadCheckedWithOwner(tx.h(), block, OK_BLOCK, 1, &record, &found)), 0u);
  EXPECT_EQ(found, loose);
  tx.abort();
  Tx again(TM_READ);
  ASSERT_EQ(id(tms_ObjectReadCheckedWithOwner(again.h(), block, OK_BLOCK, 1, &record, &found)), 0u);
  EXPECT_EQ(found, owner);
}

TEST_F(OwnedRead, AnArmedFailureAnswersBeforeTheChecksAndLeavesNothing) {
  Tx tx(TM_READ);
  // The 2 lets one call through: the first read succeeds and the second meets the failure.
  quassel_ctl_FailCall("tms_ObjectReadCheckedWithOwner", 2, 0x60777);
  const void* record = nullptr;
  std::uint64_t found = 0;
  EXPECT_EQ(id(tms_ObjectReadCheckedWithOwner(tx.h(), block, OK_BLOCK, 1, &record, &found)), 0u);
  EXPECT_NE(record, nullptr);
  // Non-empty start values show that the failing call clears both outputs. It also asks for
  // OK_CHART, which would answer RES_WRONG_KIND for this block, so getting the armed code proves
  // that the failure comes before the kind check.
  const void* failedRecord = &found;
  std::uint64_t failedOwner = 7;
  EXPECT_EQ(id(tms_ObjectReadCheckedWithOwner(tx.h(), block, OK_CHART, 1, &failedRecord, &failedOwner)), 0x60777u);
  EXPECT_EQ(failedRecord, nullptr);
  EXPECT_EQ(failedOwner, 0u);
  quassel_ctl_Reset();
  EXPECT_EQ(id(tms_ObjectReadCheckedWithOwner(tx.h(), block, OK_BLOCK, 1, &record, &found)), 0u);
  EXPECT_EQ(found, owner);
}

}  // namespace
}  // namespace store_owned_read_test
