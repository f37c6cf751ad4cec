// The exact key look-up (tms_KeyFind): the entry with the text and the lowest
// id, through every change of the key lists (added, removed, aborted, undone,
// redone, the named object deleted) and after the store is loaded anew from a
// project folder's file.
#include "support/fixture.h"
#include "support/temp_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace store_key_find_test {
namespace {

using tvtest::Fixture;
using tvtest::Tx;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

constexpr std::uint16_t kKey = KK_CHART;

// The id tms_KeyFind answers for a text (0: not found; any other failure fails the test).
std::uint64_t findKey(std::uint64_t owner, std::uint16_t kind, const char* text) {
  Tx tx(TM_READ);
  std::uint64_t found = 7;
  std::uint32_t e = id(tms_KeyFind(tx.h(), owner, kind, text, nullptr, &found));
  EXPECT_TRUE(e == 0 || e == TMS_KEY_NOT_FOUND) << text << ": 0x" << std::hex << e;
  if (e == TMS_KEY_NOT_FOUND) {
    EXPECT_EQ(found, 0u) << text;
  }
  return e ? 0 : found;
}

class KeyFind : public Fixture {
 protected:
  // Under owner: "X" naming x1 and x2 (two entries of one text), "Y" naming y.
  void SetUp() override {
    Fixture::SetUp();
    owner = object(OK_CHART, 240);
    other = object(OK_CHART, 240);
    x1 = object(OK_BLOCK, 64, owner);
    x2 = object(OK_BLOCK, 64, owner);
    y = object(OK_BLOCK, 64, owner);
    Tx tx;
    ASSERT_EQ(id(tms_KeySet(tx.h(), owner, kKey, "X", x2)), 0u);
    ASSERT_EQ(id(tms_KeySet(tx.h(), owner, kKey, "X", x1)), 0u);
    ASSERT_EQ(id(tms_KeySet(tx.h(), owner, kKey, "Y", y)), 0u);
    tx.commit();
  }
  std::uint64_t owner = 0, other = 0, x1 = 0, x2 = 0, y = 0;
};

// The lowest id of a text is found, whatever order the entries came in; the
// same text under another owner, or of another key kind, is another key.
TEST_F(KeyFind, FindsTheLowestIdOfTheTextInItsOwnListOnly) {
  ASSERT_LT(x1, x2);
  EXPECT_EQ(findKey(owner, kKey, "X"), x1);
  EXPECT_EQ(findKey(owner, kKey, "Y"), y);
  EXPECT_EQ(findKey(owner, kKey, "Z"), 0u);
  EXPECT_EQ(findKey(owner, kKey, "x"), 0u);
  EXPECT_EQ(findKey(owner, kKey, ""), 0u);
  EXPECT_EQ(findKey(other, kKey, "X"), 0u);
  EXPECT_EQ(findKey(owner, KK_PROC_GROUP, "X"), 0u);
  {
    Tx tx;
    ASSERT_EQ(id(tms_KeySet(tx.h(), other, kKey, "X", y)), 0u);
    tx.commit();
  }
  EXPECT_EQ(findKey(other, kKey, "X"), y);
  EXPECT_EQ(findKey(owner, kKey, "X"), x1);
}

// Each change, then what the look-up answers for "X" and "Y" after it.
TEST_F(KeyFind, FollowsEveryChangeAbortUndoAndRedo) {
  struct Step {
    const char* what;
    std::function<void()> change;
    std::uint64_t* x;  // expected for "X" (null: not found)
    std::uint64_t* y;  // expected for "Y"
  };
  auto inTx = [](bool commit, std::function<void(std::uint16_t)> f) {
    Tx tx;
    f(tx.h());
    if (commit) tx.commit();
    else tx.abort();
  };
  std::uint32_t done = 0;
  const std::vector<Step> steps = {
      {"the lowest removed", [&] { inTx(true, [&](std::uint16_t t) { ASSERT_EQ(id(tms_KeyDelete(t, owner, kKey, "X", x1)), 0u); }); },
       &x2, &y},
      {"undone", [&] { ASSERT_EQ(id(tms_ObjectUndoRedo(0xFFFF, TMS_UNDO, 1, &done)), 0u); }, &x1, &y},
      {"redone", [&] { ASSERT_EQ(id(tms_ObjectUndoRedo(0xFFFF, TMS_REDO, 1, &done)), 0u); }, &x2, &y},
      {"both removed, aborted",
       [&] {
         inTx(false, [&](std::uint16_t t) {
           ASSERT_EQ(id(tms_KeyDelete(t, owner, kKey, "X", x2)), 0u);
           ASSERT_EQ(id(tms_KeyDelete(t, owner, kKey, "Y", y)), 0u);
           std::uint64_t f = 0;
           EXPECT_EQ(id(tms_KeyFind(t, owner, kKey, "X", nullptr, &f)), TMS_KEY_NOT_FOUND);
           EXPECT_EQ(id(tms_KeyFind(t, owner, kKey, "Y", nullptr, &f)), TMS_KEY_NOT_FOUND);
         });
       },
       &x2, &y},
      {"a lower id added, aborted",
       [&] {
         inTx(false, [&](std::uint16_t t) {
           ASSERT_EQ(id(tms_KeySet(t, owner, kKey, "X", x1)), 0u);
           std::uint64_t f = 0;
           EXPECT_EQ(id(tms_KeyFind(t, owner, kKey, "X", nullptr, &f)), 0u);
           EXPECT_EQ(f, x1);
         });
       },
       &x2, &y},
      {"the named object deleted", [&] { inTx(true, [&](std::uint16_t t) { ASSERT_EQ(id(tms_ObjectDelete(t, y)), 0u); }); },
       &x2, nullptr},
      {"the deletion undone", [&] { ASSERT_EQ(id(tms_ObjectUndoRedo(0xFFFF, TMS_UNDO, 1, &done)), 0u); }, &x2, &y},
      {"the first removal undone too", [&] { ASSERT_EQ(id(tms_ObjectUndoRedo(0xFFFF, TMS_UNDO, 1, &done)), 0u); }, &x1,
       &y},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    EXPECT_EQ(findKey(owner, kKey, "X"), s.x ? *s.x : 0u);
    EXPECT_EQ(findKey(owner, kKey, "Y"), s.y ? *s.y : 0u);
  }
}

// A key kind looked up for the first time after its entries were made and
// changed finds them as they stand.
TEST_F(KeyFind, AKindFirstLookedUpLateFindsWhatItsListsHold) {
  constexpr std::uint16_t kLate = KK_HIER_ELEMENT;
  {
    Tx tx;
    ASSERT_EQ(id(tms_KeySet(tx.h(), owner, kLate, "L", x2)), 0u);
    ASSERT_EQ(id(tms_KeySet(tx.h(), owner, kLate, "L", x1)), 0u);
    ASSERT_EQ(id(tms_KeySet(tx.h(), other, kLate, "M", y)), 0u);
    ASSERT_EQ(id(tms_KeyDelete(tx.h(), owner, kLate, "L", x1)), 0u);
    tx.commit();
  }
  EXPECT_EQ(findKey(owner, kLate, "L"), x2);
  EXPECT_EQ(findKey(other, kLate, "M"), y);
  EXPECT_EQ(findKey(owner, kLate, "M"), 0u);
  {
    Tx tx;
    ASSERT_EQ(id(tms_KeyDelete(tx.h(), owner, kLate, "L", x2)), 0u);
    tx.commit();
  }
  EXPECT_EQ(findKey(owner, kLate, "L"), 0u);
}

// A project folder's store is loaded anew from its file at each connection:
// the keys are found as they were committed, and changes after the load too.
TEST_F(KeyFind, KeysLoadedFromAProjectFolderAreFound) {
  const std::string base = tvtest::makeTempFolder("talvex-keyfind");
  ASSERT_FALSE(base.empty());
  const std::string folder = base + "/plant";
  ASSERT_EQ(id(tms_DatabaseConnect(folder.c_str())), 0u);
  std::uint64_t o = object(OK_CHART, 240), p = object(OK_BLOCK, 64, o), q = object(OK_BLOCK, 64, o);
  {
    Tx tx;
    ASSERT_EQ(id(tms_KeySet(tx.h(), o, kKey, "P", q)), 0u);
    ASSERT_EQ(id(tms_KeySet(tx.h(), o, kKey, "P", p)), 0u);
    ASSERT_EQ(id(tms_KeySet(tx.h(), o, KK_HIER_ELEMENT, "Q", q)), 0u);
    tx.commit();
  }
  EXPECT_EQ(findKey(o, kKey, "P"), p);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_EQ(id(tms_DatabaseDisconnect()), 0u);
    EXPECT_EQ(findKey(o, kKey, "P"), 0u);
    ASSERT_EQ(id(tms_DatabaseConnect(folder.c_str())), 0u);
    EXPECT_EQ(findKey(o, kKey, "P"), round == 0 ? p : q);
    EXPECT_EQ(findKey(o, KK_HIER_ELEMENT, "Q"), q);
    Tx tx;
    ASSERT_EQ(id(tms_KeyDelete(tx.h(), o, kKey, "P", p)), round == 0 ? 0u : TMS_KEY_NOT_FOUND);
    tx.commit();
    EXPECT_EQ(findKey(o, kKey, "P"), q);
  }
  ASSERT_EQ(id(tms_DatabaseDisconnect()), 0u);
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
}

// The first entry of a key walk of owner's kind list (0: the list is empty or
// not there; any other failure fails the test).
std::uint64_t firstKey(std::uint64_t owner, std::uint16_t kind) {
  Tx tx(TM_READ);
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  std::uint64_t found = 0;
  std::uint32_t e = id(tms_KeyNext(tx.h(), MODE_FIRST, owner, kind, "", cursor, nullptr, &found));
  EXPECT_TRUE(e == TMS_KEY_ITEM || e == TMS_KEY_LAST || e == TMS_KEY_END || e == TMS_KEY_NOT_FOUND)
      << "0x" << std::hex << e;
  return e == TMS_KEY_ITEM || e == TMS_KEY_LAST ? found : 0;
}

// An object that owns no key list is answered without a look-up of the lists
// (the store keeps which objects have had one): its first list is found at
// once, whether it was asked for before or not, and an aborted first list
// leaves nothing behind.
TEST_F(KeyFind, AnOwnersFirstKeyListIsFoundAfterLookUpsThatFoundNone) {
  const std::uint64_t fresh = object(OK_CHART, 240);
  EXPECT_EQ(findKey(fresh, kKey, "X"), 0u);
  EXPECT_EQ(firstKey(fresh, kKey), 0u);
  {
    Tx tx;
    ASSERT_EQ(id(tms_KeySet(tx.h(), fresh, kKey, "X", y)), 0u);
    EXPECT_EQ(findKey(fresh, kKey, "X"), y) << "inside the transaction that made it";
    tx.abort();
  }
  EXPECT_EQ(findKey(fresh, kKey, "X"), 0u) << "aborted";
  EXPECT_EQ(firstKey(fresh, kKey), 0u) << "aborted";
  {
    Tx tx;
    ASSERT_EQ(id(tms_KeySet(tx.h(), fresh, KK_PROC_GROUP, "G", x2)), 0u);
    tx.commit();
  }
  EXPECT_EQ(findKey(fresh, KK_PROC_GROUP, "G"), x2);
  EXPECT_EQ(firstKey(fresh, KK_PROC_GROUP), x2);
  EXPECT_EQ(findKey(fresh, kKey, "X"), 0u) << "another kind's list";
  {
    Tx tx;
    ASSERT_EQ(id(tms_KeyDelete(tx.h(), fresh, KK_PROC_GROUP, "G", x2)), 0u);
    tx.commit();
  }
  EXPECT_EQ(findKey(fresh, KK_PROC_GROUP, "G"), 0u) << "its last entry removed";
  EXPECT_EQ(firstKey(fresh, KK_PROC_GROUP), 0u) << "its last entry removed";
  std::uint32_t done = 0;
  ASSERT_EQ(id(tms_ObjectUndoRedo(0xFFFF, TMS_UNDO, 1, &done)), 0u);
  EXPECT_EQ(findKey(fresh, KK_PROC_GROUP, "G"), x2) << "the removal undone";
  EXPECT_EQ(firstKey(fresh, KK_PROC_GROUP), x2) << "the removal undone";
}

}  // namespace
}  // namespace store_key_find_test
