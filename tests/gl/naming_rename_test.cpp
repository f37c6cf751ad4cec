// Renaming objects by kind and proposing free names for new objects.
#include <cstring>
#include <string>

#include <quassel.h>
#include <records/block_type.h>
#include <talvex/gl_naming.h>
#include <talvex/jix_tools.h>

#include "support/charts.h"
#include "support/fixture.h"

namespace naming_rename_test {
namespace {

using tvtest::read;

// Each test starts with one chart holding two blocks, B1 and B2, of the same type. That gives a
// block to rename and a neighbour whose name is already taken; chart and type get unique names.
class Rename : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    chart = tvtest::makeChart(plant.cpu, tvtest::uniqueName("R").c_str());
    type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("T").c_str(), {}, {});
    b1 = tvtest::makeBlock(chart, type, "B1");
    b2 = tvtest::makeBlock(chart, type, "B2");
  }
  // Reads through gl_ObjectNameGet in its own transaction, so it shows the state outside any
  // transaction a test holds open. The filler makes an unwritten buffer visible as a wrong name.
  std::string nameOf(std::uint64_t object) {
    char name[52];
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(read(gl_ObjectNameGet(object, name, TV_OWN_TRANSACTION)).id, 0u);
    return name;
  }
  // Writes the flag straight into the type's record and commits, so that later calls with their
  // own transaction see it. A failed assertion leaves just this helper, before the commit; the
  // calling test goes on.
  void setRenameAllowed(std::uint8_t allowed) {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), type, &w)), 0u);
    talvex::rec::block_type::renameAllowed.set(w, allowed);
    tx.commit();
  }
  // Creation returns no id, so the list is found as the last one under the CPU. This holds as long
  // as nothing else adds a list between the two calls.
  std::uint64_t watchList(const char* name) {
    EXPECT_EQ(read(jix_WatchListCreate(chart, name, 0, TV_OWN_TRANSACTION)).id, 0u);
    std::uint64_t list = 0;
    EXPECT_EQ(read(jix_WatchListLastGet(plant.cpu, &list, TV_OWN_TRANSACTION)).id, 0u);
    return list;
  }
  // Reads the name from the list's attributes instead of going through nameOf.
  std::string listName(std::uint64_t list) {
    OutWatchList out{};
    EXPECT_EQ(read(jix_WatchListAttrGet(list, &out, TV_OWN_TRANSACTION)).id, 0u);
    return out.name;
  }
  tvtest::Plant plant;
  std::uint64_t chart = 0, type = 0, b1 = 0, b2 = 0;
};

TEST_F(Rename, BlockTakesAFreeNameAndKeepsItsOwn) {
  auto w = read(gl_ObjectRename(b1, "Pump", TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(nameOf(b1), "Pump");
  // Its own name again: nothing to do.
  w = read(gl_ObjectRenameV6_0(b1, "Pump", TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(nameOf(b1), "Pump");
}

TEST_F(Rename, BlockNameHeldByAnotherBlockIsRefusedWithoutChange) {
  // The three versions share a signature and must refuse alike. Since a refusal changes nothing,
  // every pass starts from the same two names.
  for (auto fn : {gl_ObjectRename, gl_ObjectRenameV6_0, gl_ObjectRenameV8_0}) {
    auto w = read(fn(b1, "B2", TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, 0x10020u);
    EXPECT_EQ(w.location, 38);
    EXPECT_EQ(nameOf(b1), "B1");
    EXPECT_EQ(nameOf(b2), "B2");
  }
}

TEST_F(Rename, MalformedNamesPassTheServersRefusal) {
  // The code differs with the kind of mistake while the location stays 26, so the cause is told by
  // the code alone. The last name has 17 characters, one more than the 16 a block's name is cut to
  // in the Generate tests.
  struct Case {
    const char* name;
    std::uint32_t code;
  } cases[] = {{"a/b", 0x1000Au}, {"", 0x1000Au}, {" lead", 0x1000Bu}, {"ABCDEFGHIJKLMNOPQ", 0x1008Du}};
  for (const Case& k : cases) {
    auto w = read(gl_ObjectRename(b1, k.name, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, k.code) << k.name;
    EXPECT_EQ(w.location, 26) << k.name;
    EXPECT_EQ(nameOf(b1), "B1") << k.name;
  }
}

TEST_F(Rename, BlockTypeOnlyWhenItsRecordAllowsIt) {
  // The flag is tested before the name: with 0 even a free name is refused at location 51. With 1
  // the call gets as far as the name check, where a taken name gives 0x10020 at 52.
  setRenameAllowed(0);
  auto w = read(gl_ObjectRename(type, "NewType", TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_SUPPORTED);
  EXPECT_EQ(w.location, 51);
  setRenameAllowed(1);
  std::string other = tvtest::uniqueName("T");
  tvtest::makeBlockType(plant.cpu, other.c_str(), {}, {});
  w = read(gl_ObjectRename(type, other.c_str(), TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0x10020u);
  EXPECT_EQ(w.location, 52);
  std::string fresh = tvtest::uniqueName("N");
  ASSERT_EQ(read(gl_ObjectRename(type, fresh.c_str(), TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(nameOf(type), fresh);
}

TEST_F(Rename, ChartNameTakenInTheProject) {
  std::string other = tvtest::uniqueName("R");
  tvtest::makeChart(plant.cpu, other.c_str());
  // The chart's name was generated in SetUp and not stored, so it is read now to prove later that
  // the refusal left it alone.
  std::string before = nameOf(chart);
  auto w = read(gl_ObjectRename(chart, other.c_str(), TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0x10020u);
  // The code is the same as for a taken block name; the location tells the two apart, 13 here
  // against 38 there.
  EXPECT_EQ(w.location, 13);
  EXPECT_EQ(nameOf(chart), before);
  std::string fresh = tvtest::uniqueName("C");
  ASSERT_EQ(read(gl_ObjectRenameV8_0(chart, fresh.c_str(), TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(nameOf(chart), fresh);
}

TEST_F(Rename, WatchListsAreUniqueUnderTheirResource) {
  std::uint64_t l1 = watchList("List1");
  std::uint64_t l2 = watchList("List2");
  // Guards the helper: if the second lookup had returned the first list again, the checks for a
  // taken name would mean nothing.
  ASSERT_NE(l1, l2);
  // The first version does not rename watch lists.
  auto w = read(gl_ObjectRename(l1, "Other", TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_SUPPORTED);
  EXPECT_EQ(w.location, 2);

  w = read(gl_ObjectRenameV6_0(l1, "List2", TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0x10020u);
  EXPECT_EQ(w.location, 82);
  w = read(gl_ObjectRenameV8_0(l1, "a/b", TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);  // a malformed name is neither free nor taken
  EXPECT_EQ(w.location, 83);
  EXPECT_EQ(listName(l1), "List1");

  // The list's own name is in use, but by the list itself, so this counts as success and not as a
  // clash.
  w = read(gl_ObjectRenameV6_0(l1, "List1", TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  ASSERT_EQ(read(gl_ObjectRenameV8_0(l1, "Renamed", TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(listName(l1), "Renamed");
  EXPECT_EQ(listName(l2), "List2");
}

// Location 2 in every case shows that the kind is turned down at the same place, whichever version
// is called. "Name" is well formed, so the refusal cannot come from the text.
TEST_F(Rename, KindsOutsideTheVersionsListAreNotSupported) {
  std::uint64_t property = object(OK_EQUIP_PROP);
  struct Case {
    TvResult (*fn)(TvObjectId, const char*, TvTransaction);
    std::uint64_t object;
  } cases[] = {{gl_ObjectRename, plant.project},
               {gl_ObjectRenameV6_0, plant.project},
               {gl_ObjectRenameV8_0, plant.project},
               {gl_ObjectRename, property},
               {gl_ObjectRenameV8_0, property}};
  for (const Case& k : cases) {
    auto w = read(k.fn(k.object, "Name", TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, RES_NOT_SUPPORTED);
    EXPECT_EQ(w.location, 2);
  }
}

TEST_F(Rename, InsideACallersTransactionTheAbortUndoesIt) {
  tvtest::Tx tx;
  // Passing the caller's handle makes the rename part of that transaction, which stays open
  // afterwards.
  ASSERT_EQ(read(gl_ObjectRename(b1, "Inner", tx.h())).id, 0u);
  char name[52] = {};
  // Reads with the same handle, since the new name is not committed yet.
  ASSERT_EQ(read(gl_ObjectNameGet(b1, name, tx.h())).id, 0u);
  EXPECT_STREQ(name, "Inner");
  tx.abort();
  // Read in a fresh transaction after the abort; "B1" proves that the rename did not commit on its
  // own.
  EXPECT_EQ(nameOf(b1), "B1");
}

// Adds nothing to the fixture; the separate name groups the tests for name proposals in a suite of
// their own.
class Generate : public Rename {};

TEST_F(Generate, ChartNamesCountUpFromTheFirstFreeNumber) {
  std::string prefix = tvtest::uniqueName("G");
  // Occupies number 1, so the proposal has to move on to 2.
  tvtest::makeChart(plant.cpu, (prefix + "1").c_str());
  char name[52] = {};
  std::strcpy(name, prefix.c_str());
  // The buffer is both input and output: it goes in holding the prefix and comes back holding the
  // proposed name.
  auto w = read(gl_ObjectNameGenerate(IOT_JIX_CHART, plant.cpu, name, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(std::string(name), prefix + "2");
}

TEST_F(Generate, ContainersAndTypesAreChecked) {
  std::uint64_t sfc = tvtest::makeChart(plant.cpu, tvtest::uniqueName("S").c_str(), 0, 2);
  // Each row pairs a kind with a container it cannot live in, except the last, whose kind 99 is
  // itself unknown. The location differs per row and so pins down which check refused: a block in
  // an SFC chart stops at 11, a block directly in a CPU at 13.
  struct Case {
    std::int32_t iecType;
    std::uint64_t container;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {IOT_FB_INSTANCE, sfc, RES_WRONG_CONTAINER, 11},      // a block only inside a Jix chart
      {IOT_FB_INSTANCE, plant.cpu, RES_WRONG_CONTAINER, 13},
      {IOT_JIX_CHART, plant.project, RES_WRONG_CONTAINER, 8},
      {IOT_SFC, chart, RES_WRONG_CONTAINER, 9},
      {IOT_PROC_GROUP, chart, RES_WRONG_CONTAINER, 14},
      {99, plant.cpu, RES_NOT_SUPPORTED, 19},
  };
  for (const Case& k : cases) {
    char name[52] = "X";
    auto w = read(gl_ObjectNameGenerate(k.iecType, k.container, name, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, k.code) << k.iecType;
    EXPECT_EQ(w.location, k.location) << k.iecType;
    EXPECT_STREQ(name, "X");
    // A fresh buffer, so the second function gets the same input whatever the first one did to its
    // own.
    char other[52] = "X";
    w = read(gl_ObjectNameCheckAndGenerate(k.iecType, k.container, other, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, k.code) << k.iecType;
    EXPECT_EQ(w.location, k.location) << k.iecType;
  }
}

TEST_F(Generate, AMalformedPrefixIsAnInvalidValue) {
  char name[52] = "a/b";
  auto w = read(gl_ObjectNameGenerate(IOT_JIX_CHART, plant.cpu, name, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 20);
  // The refused prefix is left in the buffer as the caller wrote it.
  EXPECT_STREQ(name, "a/b");
}

TEST_F(Generate, CheckKeepsAFreeNameAndReplacesATakenOne) {
  std::string taken = tvtest::uniqueName("K");
  tvtest::makeChart(plant.cpu, taken.c_str());
  std::string fresh = tvtest::uniqueName("F");
  char name[52] = {};
  std::strcpy(name, fresh.c_str());
  auto w = read(gl_ObjectNameCheckAndGenerate(IOT_JIX_CHART, plant.cpu, name, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(std::string(name), fresh);

  // Clears what is left of the first name before the buffer is used again.
  std::memset(name, 0, sizeof name);
  std::strcpy(name, taken.c_str());
  w = read(gl_ObjectNameCheckAndGenerateV8_04(IOT_JIX_CHART, 0, plant.cpu, name, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  // The taken name itself serves as the prefix, and counting starts at 1.
  EXPECT_EQ(std::string(name), taken + "1");
}

TEST_F(Generate, ATooLongNameIsCutToTheKindsLengthFirst) {
  // Thirty extra letters push the name past the 22 characters a chart's name may have, whatever
  // length uniqueName returns.
  std::string longName = tvtest::uniqueName("L") + std::string(30, 'z');
  char name[52] = {};
  std::strcpy(name, longName.c_str());
  auto w = read(gl_ObjectNameCheckAndGenerate(IOT_JIX_CHART, plant.cpu, name, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  // The result is the bare cut with no number added, because the shortened name is still free.
  EXPECT_EQ(std::string(name), longName.substr(0, 22));
  // A block's name is cut to 16.
  std::memset(name, 0, sizeof name);
  // 22 characters: short enough for a chart, but six too many for a block, so "g_name" falls away.
  std::strcpy(name, "Block_with_a_long_name");
  w = read(gl_ObjectNameCheckAndGenerate(IOT_FB_INSTANCE, chart, name, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(std::string(name), "Block_with_a_lon");
}

}  // namespace
}  // namespace naming_rename_test
