// An object's kind and, for the kind asked, its checked record in one call:
// the kind as the live kind look-up answers it, the record as the checked
// read hands it out, and each armed failure met where the call it stands for
// would meet it.
#include <quassel/checked_read.h>
#include <quassel/deleted.h>
#include <quassel/typed_read.h>

#include "quassel/control.h"
#include "support/fixture.h"

namespace store_typed_read_test {
namespace {

using tvtest::Tx;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

class TypedRead : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    block = object(OK_BLOCK, 100);
    gone = object(OK_BLOCK, 100);
    Tx tx;
    EXPECT_EQ(id(tms_ObjectDelete(tx.h(), gone)), 0u);
    tx.commit();
  }
  std::uint64_t block = 0, gone = 0;
};

TEST_F(TypedRead, AnswersTheLiveKindAndTheCheckedReadOfTheKindAsked) {
  Tx tx(TM_READ);
  constexpr std::uint64_t kNever = ~std::uint64_t{0} >> 8;
  struct Case {
    const char* what;
    std::uint16_t t;
    std::uint64_t object;
    std::uint16_t kind;
    std::uint32_t minSize;
    std::uint32_t answer;
    std::uint16_t found;
    bool read;  // the record is handed out
  } cases[] = {
      {"the whole record", tx.h(), block, OK_BLOCK, 100, 0, OK_BLOCK, true},
      {"another kind asked", tx.h(), block, OK_CHART, 1, 0, OK_BLOCK, false},
      {"no kind asked", tx.h(), block, 0, 1, 0, OK_BLOCK, false},
      {"one byte short", tx.h(), block, OK_BLOCK, 101, RES_DB_INCONSISTENT, OK_BLOCK, false},
      {"id 0", tx.h(), 0, OK_BLOCK, 1, RES_NOT_FOUND, 0, false},
      {"never made", tx.h(), kNever, OK_BLOCK, 1, RES_NOT_FOUND, 0, false},
      {"deleted", tx.h(), gone, OK_BLOCK, 1, RES_NOT_FOUND, 0, false},
      // The kind alone needs no transaction; the read checks it last.
      {"another kind, bad handle", 0, block, OK_CHART, 1, 0, OK_BLOCK, false},
      {"short, bad handle", 0, block, OK_BLOCK, 101, RES_DB_INCONSISTENT, OK_BLOCK, false},
      {"bad handle", 0, block, OK_BLOCK, 100, TMS_BAD_HANDLE, OK_BLOCK, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::uint16_t found = 99;
    const void* record = &c;
    EXPECT_EQ(id(tms_ObjectTypeReadChecked(c.t, c.object, c.kind, c.minSize, &found, &record)), c.answer);
    EXPECT_EQ(found, c.found);
    // The kind the live look-up gives, and the record of the checked read.
    std::uint16_t live = 99;
    tms_LiveObjectTypeGet(c.object, &live);
    EXPECT_EQ(found, live);
    const void* checked = nullptr;
    const std::uint32_t read = id(tms_ObjectReadChecked(c.t, c.object, c.kind, c.minSize, &checked));
    EXPECT_EQ(record, c.read ? checked : nullptr);
    if (c.found == c.kind && c.kind) {
      EXPECT_EQ(read, c.answer);
    }
  }
  std::uint16_t found = 0;
  const void* record = nullptr;
  EXPECT_EQ(id(tms_ObjectTypeReadChecked(tx.h(), block, OK_BLOCK, 1, nullptr, &record)), TMS_BAD_ARGUMENT);
  EXPECT_EQ(id(tms_ObjectTypeReadChecked(tx.h(), block, OK_BLOCK, 1, &found, nullptr)), TMS_BAD_ARGUMENT);
}

TEST_F(TypedRead, AnArmedKindLookUpFailureComesFirstAndLeavesNothing) {
  Tx tx(TM_READ);
  quassel_ctl_FailCall("tms_ObjectTypeGet", 1, 0x60777);
  std::uint16_t found = 99;
  const void* record = &found;
  EXPECT_EQ(id(tms_ObjectTypeReadChecked(tx.h(), block, OK_BLOCK, 1, &found, &record)), 0x60777u);
  EXPECT_EQ(found, 0u);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(id(tms_ObjectTypeReadChecked(tx.h(), block, OK_BLOCK, 1, &found, &record)), 0u);
  EXPECT_EQ(found, OK_BLOCK);
  EXPECT_NE(record, nullptr);
}

TEST_F(TypedRead, AnArmedReadFailureIsMetOnlyWhereTheRecordIsRead) {
  Tx tx(TM_READ);
  quassel_ctl_FailCall("tms_ObjectRead", 1, 0x60777);
  std::uint16_t found = 0;
  const void* record = nullptr;
  // No read took place: the shot stays armed.
  EXPECT_EQ(id(tms_ObjectTypeReadChecked(tx.h(), block, OK_CHART, 1, &found, &record)), 0u);
  EXPECT_EQ(id(tms_ObjectTypeReadChecked(tx.h(), gone, OK_BLOCK, 1, &found, &record)), RES_NOT_FOUND);
  EXPECT_EQ(id(tms_ObjectTypeReadChecked(tx.h(), block, OK_BLOCK, 101, &found, &record)), RES_DB_INCONSISTENT);
  // The read: the failure, with the kind found and no record.
  EXPECT_EQ(id(tms_ObjectTypeReadChecked(tx.h(), block, OK_BLOCK, 1, &found, &record)), 0x60777u);
  EXPECT_EQ(found, OK_BLOCK);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(id(tms_ObjectTypeReadChecked(tx.h(), block, OK_BLOCK, 1, &found, &record)), 0u);
  EXPECT_NE(record, nullptr);
}

}  // namespace
}  // namespace store_typed_read_test
