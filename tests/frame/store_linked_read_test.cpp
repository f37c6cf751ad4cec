// The checked read of the object an inverse link leads to: the link first,
// then the checks of the plain checked read on the other object, which is
// named whenever the link exists.
#include <quassel/checked_read.h>
#include <quassel/linked_read.h>

#include "quassel/control.h"
#include "support/fixture.h"

namespace store_linked_read_test {
namespace {

using tvtest::Tx;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

// Each test starts with from linked to body over ILK_REPLICATION, and alone with no such link. The
// 100 bytes of body are the bound the size cases lean on: asking for 100 passes, asking for 101 is
// refused.
class LinkedRead : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    from = object(OK_CHART, 64);
    body = object(OK_JIX_BODY, 100);
    alone = object(OK_CHART, 64);
    Tx tx;
    EXPECT_EQ(id(tms_InverseLinkSet(tx.h(), ILK_REPLICATION, from, body)), 0u);
    tx.commit();
  }
  std::uint64_t from = 0, body = 0, alone = 0;
};

TEST_F(LinkedRead, LinkThenTheChecksOfTheOtherObject) {
  Tx tx(TM_READ);
  struct Case {
    const char* what;
    std::uint16_t t;
    std::uint64_t object;
    std::uint16_t kind;
    std::uint32_t minSize;
    std::uint32_t answer;
    std::uint64_t other;
  } cases[] = {
      {"the whole record", tx.h(), from, OK_JIX_BODY, 100, 0, body},
      {"any kind", tx.h(), from, 0, 1, 0, body},
      {"no link", tx.h(), alone, OK_JIX_BODY, 1, TMS_INVERSE_NONE, 0},
      {"id 0", tx.h(), 0, OK_JIX_BODY, 1, TMS_INVERSE_NONE, 0},
      {"another kind", tx.h(), from, OK_SFC_BODY, 1, RES_WRONG_KIND, body},
      {"one byte short", tx.h(), from, OK_JIX_BODY, 101, RES_DB_INCONSISTENT, body},
      // The transaction is checked before the link.
      {"bad handle", 0, from, OK_JIX_BODY, 1, TMS_BAD_HANDLE, 0},
      {"bad handle, no link", 0, alone, OK_JIX_BODY, 1, TMS_BAD_HANDLE, 0},
  };
  // The outputs start as 99 and the address of the case, values no answer expects, so a call that
  // leaves either of them unwritten fails the comparison.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::uint64_t other = 99;
    const void* record = &c;
    EXPECT_EQ(id(tms_InverseReadChecked(c.t, ILK_REPLICATION, c.object, c.kind, c.minSize, &other, &record)),
              c.answer);
    EXPECT_EQ(other, c.other);
    // Stays null for a refused case, so the comparison at the end also demands a null record
    // there, even where the other object is named, as with another kind.
    const void* plain = nullptr;
    if (c.answer == 0) {
      ASSERT_EQ(id(tms_ObjectReadChecked(tx.h(), body, c.kind, c.minSize, &plain)), 0u);
    }
    EXPECT_EQ(record, plain);
  }
  // The link, the object and the handle are all good here, so only the null output pointer can
  // cause each refusal.
  std::uint64_t other = 0;
  const void* record = nullptr;
  EXPECT_EQ(id(tms_InverseReadChecked(tx.h(), ILK_REPLICATION, from, 0, 1, nullptr, &record)), TMS_BAD_ARGUMENT);
  EXPECT_EQ(id(tms_InverseReadChecked(tx.h(), ILK_REPLICATION, from, 0, 1, &other, nullptr)), TMS_BAD_ARGUMENT);
}

TEST_F(LinkedRead, FollowsTheLinkThroughChangeAndUndoAndMeetsAnArmedFailure) {
  {
    // The read runs in the transaction that removed the link, so it must see the uncommitted
    // removal. The successful read at the end of the test shows that the abort restored the link.
    Tx tx;
    ASSERT_EQ(id(tms_InverseLinkDelete(tx.h(), ILK_REPLICATION, from)), 0u);
    std::uint64_t other = 0;
    const void* record = nullptr;
    EXPECT_EQ(id(tms_InverseReadChecked(tx.h(), ILK_REPLICATION, from, 0, 1, &other, &record)), TMS_INVERSE_NONE);
    tx.abort();
  }
  Tx tx(TM_READ);
  std::uint64_t other = 0;
  const void* record = nullptr;
  // Armed for the next call only: the first read answers the given code and leaves both outputs
  // empty, and the identical second read succeeds.
  quassel_ctl_FailCall("tms_InverseReadChecked", 1, 0x60777);
  EXPECT_EQ(id(tms_InverseReadChecked(tx.h(), ILK_REPLICATION, from, 0, 1, &other, &record)), 0x60777u);
  EXPECT_EQ(other, 0u);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(id(tms_InverseReadChecked(tx.h(), ILK_REPLICATION, from, 0, 1, &other, &record)), 0u);
  EXPECT_EQ(other, body);
  EXPECT_NE(record, nullptr);
}

}  // namespace
}  // namespace store_linked_read_test
