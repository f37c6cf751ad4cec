// The declaration pool of a project and its units: creating and finding the
// pool under its ten paths, the units folder, units, the built-in unit lists
// and a unit's comment.
#include <cstring>
#include <string>
#include <vector>

#include <morrin/declarations/declarations.h>
#include <talvex/gl_declarations.h>

#include "support/client.h"
#include "support/projects.h"

namespace declarations_pool_units_test {
namespace {

using tvtest::read;

using tvtest::kindOf;

// Each test starts from a new database holding a single project, P1, and builds only as much of
// the chain as it needs: the project's pool, the pool's units folder, units in that folder, and a
// unit's comment. The id delivered by one creating call is the input of the next, so the order of
// these calls is fixed. The gl_ calls run in transactions of their own, while state set through
// srv_ calls has to be committed in an explicit transaction before they are made. Several refusal
// tests compare the database's object count before and after, so a refused call must also leave
// nothing behind.
class Pool : public tvtest::FreshDatabase {
 protected:
  // No pool is made here, because some tests check the project without one and others create it in
  // their own way.
  void SetUp() override {
    FreshDatabase::SetUp();
    project = tvtest::makeProject("P1");
  }
  // The check is an EXPECT because GoogleTest's ASSERT macros cannot be used in a function that
  // returns a value; after a failure the test therefore goes on with whatever id was delivered.
  std::uint64_t makePool() {
    std::uint64_t pool = 0, second = 0, third = 0;
    EXPECT_EQ(read(gl_GlobalDeclCreate("P1", &pool, &second, &third, TV_OWN_TRANSACTION)).id, 0u);
    return pool;
  }
  std::uint64_t project = 0;
};

TEST_F(Pool, CreatedOnceThenFoundAndReportedAsExisting) {
  // The fourth output starts at 7, so the zero expected below shows that the call wrote it.
  std::uint64_t pool = 0, second = 0, third = 0, fourth = 7;
  ASSERT_EQ(read(gl_GlobalDeclCreateV6_1_2("P1", &pool, &second, &third, &fourth, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(kindOf(pool), OK_GLOBAL_DECL_POOL);
  EXPECT_EQ(kindOf(second), OK_PROPERTY);
  EXPECT_EQ(third, project);
  EXPECT_EQ(fourth, 0u);

  // A second creation answers RES_EXISTS but still delivers the id of the existing pool, so a
  // caller can go on with it. Creating a second units folder differs: there the output is cleared.
  std::uint64_t again = 0;
  auto w = read(gl_GlobalDeclCreate("P1", &again, &second, &third, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_EXISTS);
  EXPECT_EQ(w.location, 4);
  EXPECT_EQ(again, pool);

  std::uint64_t found = 0;
  ASSERT_EQ(read(gl_GlobalDeclIdGet("P1", &found, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(found, pool);
  // Any object of the project leads to it.
  std::uint64_t folder = 0;
  EXPECT_EQ(read(gl_UnitsIdGet(project, &folder, TV_OWN_TRANSACTION)).id, RES_NO_DECL_FOLDER);
}

TEST_F(Pool, RegisteredUnderTheThirdPathIsFoundAfterTwoMisses) {
  std::uint64_t pool = 0, second = 0, third = 0, fourth = 0;
  {
    tvtest::Tx tx;
    // The server call registers the pool directly under the path ending in 3, leaving the paths
    // tried before it empty. It must be committed first, since the look-ups below run in other
    // transactions.
    ASSERT_EQ(read(srv_GlobalDeclCreate(tx.h(), "P1\\ES_GLOB\\3", &pool, &second, &third, &fourth)).id, 0u);
    tx.commit();
  }
  std::uint64_t found = 0;
  ASSERT_EQ(read(gl_GlobalDeclIdGet("P1", &found, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(found, pool);
  std::uint64_t again = 0;
  // Creation has to search the alternative paths as well; otherwise it would make a second pool
  // under the free first path.
  EXPECT_EQ(read(gl_GlobalDeclCreate("P1", &again, &second, &third, TV_OWN_TRANSACTION)).id, RES_EXISTS);
  EXPECT_EQ(again, pool);
}

TEST_F(Pool, MissingPoolAndRefusedPaths) {
  // The output starts at 99, so a zero afterwards proves that the failed look-up cleared it.
  std::uint64_t found = 99;
  auto w = read(gl_GlobalDeclIdGet("P1", &found, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NO_DECL_POOL);
  EXPECT_EQ(found, 0u);

  std::string longPath(2037, 'x');
  std::uint64_t pool = 0, second = 0, third = 0;
  // Taken once before all the refusals, so an object left by one of them would also show in the
  // later comparisons.
  std::uint64_t objects = quassel_ctl_ObjectCount();
  struct Case {
    const char* path;
    std::uint32_t id;
  } cases[] = {
      {longPath.c_str(), RES_INVALID_VALUE},  // longer than a pool path allows
      {"NoSuchProject", RES_INVALID_VALUE},   // names no project: the pool would belong to none
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(gl_GlobalDeclCreate(c.path, &pool, &second, &third, TV_OWN_TRANSACTION)).id, c.id) << c.path;
    EXPECT_EQ(quassel_ctl_ObjectCount(), objects) << c.path;
  }
  EXPECT_EQ(read(gl_GlobalDeclCreate("P1", nullptr, &second, &third, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gl_GlobalDeclIdGet(nullptr, &found, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
  EXPECT_EQ(quassel_ctl_ObjectCount(), objects);
}

TEST_F(Pool, AFailingStepLeavesNoPool) {
  std::uint64_t objects = quassel_ctl_ObjectCount();
  // The failure is injected into a step inside the creation, so the call has to undo the work it
  // had already done in its own transaction.
  morrin_ctl_FailCall("srv_TimestampUpdate", 2, 0x10001);
  std::uint64_t pool = 0, second = 0, third = 0;
  auto w = read(gl_GlobalDeclCreate("P1", &pool, &second, &third, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0x10001u);  // the server's word, with the location of the failing step
  EXPECT_EQ(w.location, 11);
  EXPECT_EQ(quassel_ctl_ObjectCount(), objects);
  // The unchanged count shows that no object remained; this look-up shows that the project does
  // not lead to a half-made pool either.
  std::uint64_t found = 0;
  EXPECT_EQ(read(gl_GlobalDeclIdGet("P1", &found, TV_OWN_TRANSACTION)).id, RES_NO_DECL_POOL);
}

TEST_F(Pool, UnitsFolderUnitsAndTheirWalk) {
  std::uint64_t pool = makePool();
  std::uint64_t folder = 0, again = 5;
  ASSERT_EQ(read(gl_UnitsCreate(pool, &folder, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(kindOf(folder), OK_UNITS_FOLDER);
  // The output held 5 before the call; the refusal clears it instead of delivering the existing
  // folder.
  EXPECT_EQ(read(gl_UnitsCreate(pool, &again, TV_OWN_TRANSACTION)).id, RES_EXISTS);
  EXPECT_EQ(again, 0u);
  std::uint64_t found = 0;
  ASSERT_EQ(read(gl_UnitsIdGet(project, &found, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(found, folder);

  // A pool without units still delivers the built-in list.
  std::uint64_t unit = 9;
  // Room for a unit name of 16 characters and its terminator.
  char name[17] = {};
  ASSERT_EQ(read(gl_UnitsGet(MODE_FIRST, project, &unit, name, TV_OWN_TRANSACTION)).id, 0u);
  // The literal is split because a hexadecimal escape takes every hex digit that follows, so the C
  // would otherwise become part of the number.
  EXPECT_STREQ(name, "\xB0" "C");
  // A built-in entry has no object in the database, so its id is 0.
  EXPECT_EQ(unit, 0u);

  std::uint64_t kg = 0, bar = 0;
  ASSERT_EQ(read(gl_UnitCreate(folder, "kg", &kg, TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(read(gl_UnitCreate(folder, "bar", &bar, TV_OWN_TRANSACTION)).id, 0u);
  std::uint64_t dup = 0;
  EXPECT_EQ(read(gl_UnitCreate(folder, "kg", &dup, TV_OWN_TRANSACTION)).id, RES_EXISTS);

  std::vector<std::string> names;
  std::vector<std::uint32_t> codes;
  // The code is recorded before the loop decides to stop, so the final refusal is kept too.
  // RES_LAST_ITEM still delivers a unit and must not end the loop: the answers are 0 with bar,
  // RES_LAST_ITEM with kg, then RES_NO_ITEM with nothing. Although kg was created first, bar is
  // delivered first.
  for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
    auto w = read(gl_UnitsGet(mode, project, &unit, name, TV_OWN_TRANSACTION));
    codes.push_back(w.id);
    if (w.id != 0 && w.id != RES_LAST_ITEM) break;
    names.push_back(name);
    EXPECT_EQ(kindOf(unit), OK_UNIT);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"bar", "kg"}));
  EXPECT_EQ(codes, (std::vector<std::uint32_t>{0, RES_LAST_ITEM, RES_NO_ITEM}));
}

TEST_F(Pool, UnitNamesRefusedWithoutLeavingAUnit) {
  std::uint64_t pool = makePool();
  std::uint64_t folder = 0;
  ASSERT_EQ(read(gl_UnitsCreate(pool, &folder, TV_OWN_TRANSACTION)).id, 0u);
  std::uint64_t objects = quassel_ctl_ObjectCount();
  struct Case {
    const char* name;
    std::uint32_t id;
  } cases[] = {
      {"ABCDEFGHIJKLMNOPQ", RES_NAME_TOO_LONG},
      {"", SRV_NAME_REFUSED},
      {"a\\b", SRV_NAME_REFUSED},
      {"a.b", SRV_NAME_REFUSED},
      {"a:b", SRV_NAME_REFUSED},
      {" kg", SRV_NAME_REFUSED_B},
  };
  for (const Case& c : cases) {
    std::uint64_t unit = 0;
    // The raw result is kept because the texts of the error are fetched with it below.
    std::uint64_t r = gl_UnitCreate(folder, c.name, &unit, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, c.id) << c.name;
    EXPECT_EQ(quassel_ctl_ObjectCount(), objects) << c.name;
    if (c.id == RES_NAME_TOO_LONG) {
      // The first name has 17 characters, one too many; the error carries the refused name and the
      // limit of 16 as its arguments.
      EXPECT_STREQ(rms_ErrorTextArgGet(r, 0), c.name);
      EXPECT_STREQ(rms_ErrorTextArgGet(r, 1), "16");
    }
  }
  std::uint64_t unit = 0;
  EXPECT_EQ(read(gl_UnitCreate(pool, "kg", &unit, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);  // not a folder
  EXPECT_EQ(read(gl_UnitsCreate(folder, &unit, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);     // not a pool
}

TEST_F(Pool, BuiltInListsByLanguage) {
  struct Case {
    std::uint16_t codePage;
    std::size_t count;
    const char* first;
    bool hasPercent;
  } cases[] = {
      {1252, 21, "\xB0" "C", true},
      {1251, 20, "degC", false},
  };
  for (const Case& c : cases) {
    {
      tvtest::Tx tx;
      // With no pool in the project the walk delivers a built-in list, and the project's code page
      // selects which one.
      ASSERT_EQ(read(srv_ProjectCodePageSet(tx.h(), project, c.codePage)).id, 0u);
      tx.commit();
    }
    std::vector<std::string> names;
    std::uint32_t last = 0;
    for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t unit = 5;
      char name[17] = {};
      auto w = read(gl_UnitsGet(mode, project, &unit, name, TV_OWN_TRANSACTION));
      EXPECT_EQ(unit, 0u);
      if (w.id == RES_NO_ITEM) break;
      ASSERT_TRUE(w.id == 0 || w.id == RES_LAST_ITEM);
      names.push_back(name);
      last = w.id;
      // Stops a walk that never reports its end; the longer list has 21 names.
      ASSERT_LT(names.size(), 30u);
    }
    EXPECT_EQ(names.size(), c.count);
    EXPECT_EQ(names.front(), c.first);
    EXPECT_EQ(names.back(), "1/min");
    EXPECT_EQ(last, RES_LAST_ITEM);
    bool percent = false;
    for (const auto& n : names) percent = percent || n == "%";
    EXPECT_EQ(percent, c.hasPercent);
    if (c.codePage != 1252) {
      // Outside code page 1252 the names must be plain ASCII, which is why the list starts with
      // degC instead of the byte 0xB0 followed by C.
      for (const auto& n : names)
        for (char ch : n) EXPECT_LT(static_cast<unsigned char>(ch), 0x80u) << n;
    }
  }
}

TEST_F(Pool, UnitCommentByIdOrByName) {
  std::uint64_t pool = makePool();
  std::uint64_t folder = 0, kg = 0;
  ASSERT_EQ(read(gl_UnitsCreate(pool, &folder, TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(read(gl_UnitCreate(folder, "kg", &kg, TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(read(gl_UnitCommentSet(project, "kg", 0, "mass", TV_OWN_TRANSACTION)).id, 0u);

  // The id is both input and output: 0 asks for a look-up by project and name, and the unit found
  // is written back.
  std::uint64_t unit = 0;
  char comment[257] = {};
  ASSERT_EQ(read(gl_UnitCommentGet(project, "kg", &unit, comment, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(unit, kg);  // found by name and written back
  EXPECT_STREQ(comment, "mass");

  // A unit given by id: owner and name are not looked at.
  ASSERT_EQ(read(gl_UnitCommentSet(0, nullptr, kg, "kilogram", TV_OWN_TRANSACTION)).id, 0u);
  // The id still holds kg from the earlier read, so the name given here, which no unit has, does
  // not matter.
  ASSERT_EQ(read(gl_UnitCommentGet(0, "nothing", &unit, comment, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_STREQ(comment, "kilogram");

  std::uint64_t none = 0;
  auto missing = read(gl_UnitCommentGet(project, "g", &none, comment, TV_OWN_TRANSACTION));
  EXPECT_EQ(missing.id, SRV_NOT_FOUND);
  EXPECT_EQ(missing.location, 4);
  // One character more than the 256 that fit the comment buffer beside the terminator; the refusal
  // must leave the earlier comment in place.
  std::string longComment(257, 'c');
  EXPECT_EQ(read(gl_UnitCommentSet(0, nullptr, kg, longComment.c_str(), TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
  ASSERT_EQ(read(gl_UnitCommentGet(0, nullptr, &unit, comment, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_STREQ(comment, "kilogram");
}

// A project with units of its own replaces the built-in list, so every name
// of that list (in both languages' forms) can be a unit of the pool; the slash
// they hold is a unit's character only.
TEST_F(Pool, EveryBuiltInUnitNameCanNameAUnit) {
  // Both lists have to be collected before the pool gets units, because from then on the walk no
  // longer delivers built-in names.
  std::vector<std::string> builtIn;
  for (std::uint16_t codePage : {1252, 1251}) {
    {
      tvtest::Tx tx;
      ASSERT_EQ(read(srv_ProjectCodePageSet(tx.h(), project, codePage)).id, 0u);
      tx.commit();
    }
    for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t unit = 0;
      char name[17] = {};
      auto w = read(gl_UnitsGet(mode, project, &unit, name, TV_OWN_TRANSACTION));
      if (w.id == RES_NO_ITEM) break;
      ASSERT_TRUE(w.id == 0 || w.id == RES_LAST_ITEM);
      bool known = false;
      // A name found in both lists is kept once, since creating it twice would answer RES_EXISTS.
      for (const auto& n : builtIn) known = known || n == name;
      if (!known) builtIn.push_back(name);
      ASSERT_LT(builtIn.size(), 60u);
    }
  }
  // The 1252 list alone gives 21 names, so a larger total proves that the other list added forms
  // of its own.
  ASSERT_GT(builtIn.size(), 21u);
  // The project is left at code page 1251 by the loop above, so the names taken from the 1252 list
  // are created under the other code page too.
  std::uint64_t pool = makePool();
  std::uint64_t folder = 0;
  ASSERT_EQ(read(gl_UnitsCreate(pool, &folder, TV_OWN_TRANSACTION)).id, 0u);
  for (const auto& n : builtIn) {
    std::uint64_t unit = 0;
    EXPECT_EQ(read(gl_UnitCreate(folder, n.c_str(), &unit, TV_OWN_TRANSACTION)).id, 0u) << n;
  }
  // The pool's units are what the walk delivers now, each found by its name.
  std::size_t delivered = 0;
  for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t unit = 0;
    char name[17] = {};
    auto w = read(gl_UnitsGet(mode, project, &unit, name, TV_OWN_TRANSACTION));
    if (w.id == RES_NO_ITEM) break;
    ASSERT_TRUE(w.id == 0 || w.id == RES_LAST_ITEM);
    // A built-in entry would come with id 0, so the kind shows that a unit of the pool was
    // delivered.
    EXPECT_EQ(kindOf(unit), OK_UNIT) << name;
    ++delivered;
    ASSERT_LE(delivered, builtIn.size());
  }
  EXPECT_EQ(delivered, builtIn.size());
  // Id 0 forces the look-up by name, so the slash has to be taken as part of the name here as well
  // as at creation.
  ASSERT_EQ(read(gl_UnitCommentSet(project, "m3/h", 0, "volume flow", TV_OWN_TRANSACTION)).id, 0u);
  std::uint64_t found = 0;
  char comment[257] = {};
  EXPECT_EQ(read(gl_UnitCommentGet(project, "m3/h", &found, comment, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(kindOf(found), OK_UNIT);
  EXPECT_STREQ(comment, "volume flow");
  // Other declarations keep refusing the slash.
  std::uint64_t enums = 0, type = 0;
  ASSERT_EQ(read(gl_EnumTypesCreate(pool, &enums, TV_OWN_TRANSACTION)).id, 0u);
  // Counted after the enumeration folder is made, so only an object left by the refused type could
  // change it.
  std::uint64_t objects = quassel_ctl_ObjectCount();
  EXPECT_EQ(read(gl_EnumTypeCreate(enums, "a/b", &type, TV_OWN_TRANSACTION)).id, SRV_NAME_REFUSED);
  EXPECT_EQ(quassel_ctl_ObjectCount(), objects);
}

}  // namespace
}  // namespace declarations_pool_units_test
