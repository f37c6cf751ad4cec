// Enumeration types and values: the folder, types and values with their value
// notations, display texts, the type and value readers, control strategies and
// the check of a pool's types.
#include <cstring>
#include <string>
#include <vector>

#include <morrin/declarations/declarations.h>
#include <talvex/gl_declarations.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/projects.h"

namespace declarations_enums_test {
namespace {

using tvtest::read;

using tvtest::kindOf;

// Exercises the creation, change and walking of enumeration types and their values. The fixture
// makes project P1 and a declaration pool of the same name; tests add the folder, then types in
// it, then values in a type, since each call needs the id from the step before. Readers are driven
// as walks, with MODE_FIRST and then MODE_NEXT, where RES_LAST_ITEM still delivers an item and
// RES_NO_ITEM delivers none. Refusals are checked by their codes and often by an unchanged object
// count.
class Enums : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    project = tvtest::makeProject("P1");
    std::uint64_t second = 0, third = 0;
    ASSERT_EQ(read(gl_GlobalDeclCreate("P1", &pool, &second, &third, TV_OWN_TRANSACTION)).id, 0u);
  }
  // Call this once per test at most: a pool takes a single folder, and a second creation returns
  // RES_EXISTS.
  std::uint64_t makeFolder() {
    std::uint64_t folder = 0;
    EXPECT_EQ(read(gl_EnumTypesCreate(pool, &folder, TV_OWN_TRANSACTION)).id, 0u);
    return folder;
  }
  std::uint64_t makeType(std::uint64_t folder, const char* name) {
    std::uint64_t type = 0;
    EXPECT_EQ(read(gl_EnumTypeCreate(folder, name, &type, TV_OWN_TRANSACTION)).id, 0u) << name;
    return type;
  }
  // Copies both texts into zeroed, writable buffers one byte larger than the copied length, so
  // they are always terminated. Longer texts are cut silently here, so tests of the length limits
  // call gl_EnumValueCreate directly.
  std::uint64_t makeValue(std::uint64_t type, const char* name, const char* text) {
    char n[17] = {}, v[257] = {};
    std::strncpy(n, name, 16);
    std::strncpy(v, text, 256);
    std::uint64_t value = 0;
    EXPECT_EQ(read(gl_EnumValueCreate(type, n, v, &value, TV_OWN_TRANSACTION)).id, 0u) << name;
    return value;
  }
  std::uint64_t project = 0;
  std::uint64_t pool = 0;
};

TEST_F(Enums, FolderOnceTypesValuesAndTheirWalk) {
  std::uint64_t folder = 0, again = 3;
  ASSERT_EQ(read(gl_EnumTypesCreate(pool, &folder, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(kindOf(folder), OK_ENUM_TYPES_FOLDER);
  EXPECT_EQ(read(gl_EnumTypesCreate(pool, &again, TV_OWN_TRANSACTION)).id, RES_EXISTS);
  // The preset 3 has become 0, so a refused creation clears the caller's id.
  EXPECT_EQ(again, 0u);

  std::uint64_t mode = makeType(folder, "Mode");
  std::uint64_t on = makeValue(mode, "On", "16#1");
  std::uint64_t off = makeValue(mode, "Off", "0");
  ASSERT_NE(on, 0u);
  ASSERT_NE(off, 0u);

  OutEnumValue out{};
  // With two values, the first step returns 0, the second fills the record and already says
  // RES_LAST_ITEM, and only the third returns RES_NO_ITEM. A loop that stopped at RES_LAST_ITEM
  // before using the record would lose the final value.
  auto w1 = read(gl_EnumValuesGetV7_1(MODE_FIRST, mode, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w1.id, 0u);
  // The record carries the number and its notation separately: "16#1" is parsed to 1, while
  // iecValue keeps the text.
  EXPECT_EQ(out.value, 1);
  EXPECT_STREQ(out.iecValue, "16#1");
  auto w2 = read(gl_EnumValuesGetV7_1(MODE_NEXT, mode, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w2.id, RES_LAST_ITEM);
  EXPECT_EQ(out.value, 0);
  EXPECT_STREQ(out.iecValue, "0");
  EXPECT_EQ(read(gl_EnumValuesGetV7_1(MODE_NEXT, mode, &out, TV_OWN_TRANSACTION)).id, RES_NO_ITEM);

  // The notation decides the stored data type code.
  char text[257] = {};
  ASSERT_EQ(read(gl_EnumTypeValueGet(on, text, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_STREQ(text, "16#1");
  ASSERT_EQ(read(gl_EnumTypeValueGet(off, text, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_STREQ(text, "0");

  // A value id given to the type walk's first step is refused; its next step
  // takes the object as it is.
  EXPECT_EQ(read(gl_EnumValuesGetV7_1(MODE_FIRST, on, &out, TV_OWN_TRANSACTION)).id, RES_WRONG_KIND);

  std::uint64_t found = 0;
  ASSERT_EQ(read(gl_EnumTypeIdGet("Mode", project, &found, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(found, mode);
  EXPECT_EQ(read(gl_EnumTypeIdGet("Nope", project, &found, TV_OWN_TRANSACTION)).id, RES_NO_ENUM_TYPE);
  // Works upwards as well: given a type, it returns the folder that holds it.
  ASSERT_EQ(read(gl_EnumTypesIdGet(mode, &found, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(found, folder);
}

TEST_F(Enums, NamesRefusedWithoutLeavingAnObject) {
  std::uint64_t folder = makeFolder();
  std::uint64_t mode = makeType(folder, "Mode");
  makeValue(mode, "On", "1");
  std::uint64_t objects = quassel_ctl_ObjectCount();

  std::uint64_t type = 0;
  // The raw result is kept because the error text arguments are fetched from it: argument 0 is the
  // refused 17-character name, argument 1 the limit of 16.
  std::uint64_t r = gl_EnumTypeCreate(folder, "ABCDEFGHIJKLMNOPQ", &type, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NAME_TOO_LONG);
  EXPECT_STREQ(rms_ErrorTextArgGet(r, 0), "ABCDEFGHIJKLMNOPQ");
  EXPECT_STREQ(rms_ErrorTextArgGet(r, 1), "16");
  EXPECT_EQ(read(gl_EnumTypeCreate(folder, "Mode", &type, TV_OWN_TRANSACTION)).id, RES_EXISTS);
  // The dot is refused with a server code, while the length and duplicate checks above give RES
  // codes.
  EXPECT_EQ(read(gl_EnumTypeCreate(folder, "a.b", &type, TV_OWN_TRANSACTION)).id, SRV_NAME_REFUSED);

  struct Case {
    const char* name;
    const char* text;
    std::uint32_t id;
  } cases[] = {
      {"On", "2", RES_EXISTS},             // a value of that name is there
      {"X", "abc", RES_INVALID_VALUE},     // no number
      {"X", "16#1G", RES_INVALID_VALUE},   // no hexadecimal number
      {"X", "4294967296", SRV_VALUE_RANGE},  // past 32 bits
      {"ABCDEFGHIJKLMNOPQ", "1", RES_NAME_TOO_LONG},
  };
  for (const Case& c : cases) {
    // 40 bytes leave room for the 17-character name, so the over-long text reaches the call uncut.
    char name[40] = {}, text[257] = {};
    std::strcpy(name, c.name);
    std::strcpy(text, c.text);
    std::uint64_t value = 0;
    EXPECT_EQ(read(gl_EnumValueCreate(mode, name, text, &value, TV_OWN_TRANSACTION)).id, c.id) << c.name << c.text;
    // Checked after every case, so a creation that fails late, for instance on the number, must
    // also have taken back the value object.
    EXPECT_EQ(quassel_ctl_ObjectCount(), objects) << c.name << c.text;
    EXPECT_STREQ(name, c.name);  // the caller's buffers are not padded
  }
  // One character more than the 256 that fit into the 257-byte text buffers used elsewhere. It
  // consists of digits only, so no stray character accounts for the refusal.
  std::string longText(257, '1');
  char name[17] = "Y";
  std::uint64_t value = 0;
  EXPECT_EQ(read(gl_EnumValueCreate(mode, name, longText.data(), &value, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gl_EnumValueCreate(folder, name, name, &value, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
  EXPECT_EQ(quassel_ctl_ObjectCount(), objects);
}

TEST_F(Enums, BasedNumberGivenAsDecimalIsStoredAsHexadecimal) {
  std::uint64_t mode = makeType(makeFolder(), "Mode");
  // Binary 101 is 5. The base 2 notation isn't kept, and the text comes back as "16#5".
  std::uint64_t v = makeValue(mode, "Bits", "2#101");
  char text[257] = {};
  ASSERT_EQ(read(gl_EnumTypeValueGet(v, text, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_STREQ(text, "16#5");
  // Setting: a numeric value another value holds is refused.
  makeValue(mode, "Nine", "9");
  // Values are compared as numbers, not as texts: "16#9" collides with the "9" stored for Nine.
  char nine[257] = "16#9";
  auto w = read(gl_EnumTypeValueSet(v, nine, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, SRV_ENUM_VALUE_TAKEN);
  char seven[257] = "7";
  ASSERT_EQ(read(gl_EnumTypeValueSet(v, seven, TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(read(gl_EnumTypeValueGet(v, text, TV_OWN_TRANSACTION)).id, 0u);
  // Setting replaces the notation along with the number: the value read as "16#5" before and is
  // now plain decimal.
  EXPECT_STREQ(text, "7");
}

TEST_F(Enums, AValueWithoutNumberReadsEmpty) {
  std::uint64_t mode = makeType(makeFolder(), "Mode");
  std::uint64_t value = 0;
  {
    tvtest::Tx tx;
    // Created through the server call, which takes no number text, whereas gl_EnumValueCreate
    // requires one.
    ASSERT_EQ(read(srv_EnumValueCreate(tx.h(), mode, mode, &value)).id, 0u);
    tx.commit();
  }
  // The preset "junk" shows that the getter really writes an empty string and doesn't just leave
  // the buffer alone.
  char text[257] = "junk";
  ASSERT_EQ(read(gl_EnumTypeValueGet(value, text, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_STREQ(text, "");
}

TEST_F(Enums, DisplayTexts) {
  std::uint64_t mode = makeType(makeFolder(), "Mode");
  std::uint64_t on = makeValue(mode, "On", "1");
  // Types and values have separate setter and getter pairs with the same signature, so one loop
  // covers both. The member other is an object of the opposite kind, which the setter must refuse.
  struct Case {
    TvResult (*set)(TvObjectId, const char*, TvTransaction);
    TvResult (*get)(TvObjectId, char*, TvTransaction);
    std::uint64_t object, other;
  } cases[] = {
      {gl_EnumTypeDisplayNameSet, gl_EnumTypeDisplayNameGet, mode, on},
      {gl_EnumTypeDisplayValueSet, gl_EnumTypeDisplayValueGet, on, mode},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(read(c.set(c.object, "Shown", TV_OWN_TRANSACTION)).id, 0u);
    char text[17] = {};
    ASSERT_EQ(read(c.get(c.object, text, TV_OWN_TRANSACTION)).id, 0u);
    EXPECT_STREQ(text, "Shown");
    // The 17-character text is refused with the server's SRV_NAME_TOO_LONG here, while creating a
    // type with such a name gives RES_NAME_TOO_LONG.
    EXPECT_EQ(read(c.set(c.object, "ABCDEFGHIJKLMNOPQ", TV_OWN_TRANSACTION)).id, SRV_NAME_TOO_LONG);
    EXPECT_EQ(read(c.set(c.object, "a:b", TV_OWN_TRANSACTION)).id, SRV_NAME_REFUSED);
    EXPECT_EQ(read(c.set(c.other, "Other", TV_OWN_TRANSACTION)).id, RES_WRONG_KIND);
    EXPECT_EQ(read(c.set(c.object, nullptr, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
    // Read again after the four refused calls, to show that none of them touched the stored text.
    ASSERT_EQ(read(c.get(c.object, text, TV_OWN_TRANSACTION)).id, 0u);
    EXPECT_STREQ(text, "Shown");
  }
  OutEnumValue out{};
  // The type has a single value, so the very first step already returns RES_LAST_ITEM.
  ASSERT_EQ(read(gl_EnumValuesGetV7_1(MODE_FIRST, mode, &out, TV_OWN_TRANSACTION)).id, RES_LAST_ITEM);
  EXPECT_STREQ(out.text, "Shown");
}

TEST_F(Enums, TypeReadersAndControlStrategies) {
  std::uint64_t folder = makeFolder();
  std::uint64_t a = makeType(folder, "A");
  std::uint64_t b = makeType(folder, "B");
  std::uint64_t s = makeType(folder, "S");
  {
    tvtest::Tx tx;
    // Marks S as a control strategy. It lies in the same folder as A and B, so the readers below
    // have to tell them apart by this mark alone.
    ASSERT_EQ(read(srv_ControlStrategySet(tx.h(), s, 1)).id, 0u);
    tx.commit();
  }
  // Runs a whole walk with either reader and collects the names. Type and name are fresh in each
  // round, so the reader keeps the position between calls itself. The item that comes with
  // RES_LAST_ITEM is collected too, and the loop ends at RES_NO_ITEM.
  auto names = [&](auto reader) {
    std::vector<std::string> out;
    for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t type = 0;
      char name[255] = {};
      auto w = read(reader(mode, project, &type, name, TV_OWN_TRANSACTION));
      if (w.id == RES_NO_ITEM) break;
      EXPECT_TRUE(w.id == 0 || w.id == RES_LAST_ITEM) << w.id;
      // EXPECT doesn't stop the loop, so without this break an unexpected error could repeat
      // forever.
      if (w.id != 0 && w.id != RES_LAST_ITEM) break;
      out.push_back(name);
    }
    return out;
  };
  EXPECT_EQ(names(gl_EnumTypesGet), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(names(gl_ControlStrategiesGet), (std::vector<std::string>{"S"}));

  ASSERT_EQ(read(gl_EnumTypeDisplayNameSet(b, "Bee", TV_OWN_TRANSACTION)).id, 0u);
  // Selection 0 lists everything, 1 leaves out the control strategies and 2 lists nothing else.
  struct Case {
    int selection;
    std::vector<std::uint64_t> types;
  } cases[] = {{0, {a, b, s}}, {1, {a, b}}, {2, {s}}};
  for (const Case& c : cases) {
    std::vector<std::uint64_t> got;
    for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t type = 0;
      OutEnumTypeInfo info{};
      auto w = read(gl_EnumTypesInfoGet(mode, project, c.selection, &type, &info, TV_OWN_TRANSACTION));
      if (w.id != 0 && w.id != RES_LAST_ITEM) {
        EXPECT_EQ(w.id, RES_NO_ITEM);
        break;
      }
      got.push_back(type);
      if (type == b) {
        EXPECT_STREQ(info.displayName, "Bee");
      }
      EXPECT_EQ(info.controlStrategy, type == s ? 1 : 0);
    }
    EXPECT_EQ(got, c.types) << c.selection;
  }
  std::uint64_t type = 0;
  OutEnumTypeInfo info{};
  // 3 lies just past the accepted selections 0 to 2.
  EXPECT_EQ(read(gl_EnumTypesInfoGet(MODE_FIRST, project, 3, &type, &info, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
}

TEST_F(Enums, SpValOfTheEnumBlockTypeListsStrategiesToo) {
  std::uint64_t folder = makeFolder();
  makeType(folder, "A");
  std::uint64_t s = makeType(folder, "S");
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ControlStrategySet(tx.h(), s, 1)).id, 0u);
    tx.commit();
  }
  // The folder holds one ordinary type and one strategy, so a count of 2 means the strategy was
  // listed and 1 means it was left out.
  struct Case {
    const char* blockType;
    const char* para;
    std::size_t count;
  } cases[] = {
      {"IEPAR_ENUM", "sp_val", 2},  // the parameter type's name in any case
      {"iepar_enum", "SP_VAL", 1},  // the block type's name exactly
      {"IEPAR_ENUM", "SP_VAL2", 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets a CPU of its own, numbered by n, because the name IEPAR_ENUM occurs twice in
    // the table.
    std::uint64_t cpu = tvtest::makeCpu(project, ("CPU" + std::to_string(++n)).c_str(), 0);
    std::uint64_t bt = tvtest::makeBlockType(cpu, c.blockType, {{c.para}}, {});
    std::uint64_t paraType = 0;
    {
      tvtest::Tx tx(TM_READ);
      std::vector<std::uint64_t> children;
      ASSERT_EQ(tmsChildren(tx.h(), LK_TYPE_MEMBER, bt, &children), 0u);
      // Keeps the last member found; the block type is made with the one parameter from the table,
      // and the kind is checked right after.
      for (std::uint64_t child : children) paraType = child;
    }
    ASSERT_EQ(kindOf(paraType), OK_PARA_TYPE);
    std::size_t listed = 0;
    for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t type = 0;
      char name[255] = {};
      // The walk starts from the parameter type instead of the project, which is how the reader
      // learns which parameter the list is for.
      auto w = read(gl_EnumTypesGet(mode, paraType, &type, name, TV_OWN_TRANSACTION));
      // An error ends the walk just as RES_NO_ITEM does. It still can't pass unnoticed at the
      // first step, since no case expects a count of 0.
      if (w.id != 0 && w.id != RES_LAST_ITEM) break;
      ++listed;
    }
    EXPECT_EQ(listed, c.count) << c.blockType << " " << c.para;
  }
}

TEST_F(Enums, ProjectWithoutPool) {
  std::uint64_t other = tvtest::makeProject("P2");
  std::uint64_t type = 5, folder = 5;
  char name[255] = {};
  OutEnumTypeInfo info{};
  EXPECT_EQ(read(gl_EnumTypesGet(MODE_FIRST, other, &type, name, TV_OWN_TRANSACTION)).id, RES_NO_ITEM);
  EXPECT_EQ(read(gl_ControlStrategiesGet(MODE_FIRST, other, &type, name, TV_OWN_TRANSACTION)).id, RES_NO_ITEM);
  // Selection 3 is invalid, yet the answer is RES_NO_ITEM: the absent pool is noticed before the
  // selection is judged. With a pool, the same selection gives RES_INVALID_VALUE.
  EXPECT_EQ(read(gl_EnumTypesInfoGet(MODE_FIRST, other, 3, &type, &info, TV_OWN_TRANSACTION)).id, RES_NO_ITEM);
  EXPECT_EQ(read(gl_EnumTypesIdGet(other, &folder, TV_OWN_TRANSACTION)).id, RES_NO_DECL_FOLDER);
  // The preset 5 is cleared although the call failed.
  EXPECT_EQ(folder, 0u);
  // Looking up a name without a pool gives the same code as an unknown name in an existing one.
  EXPECT_EQ(read(gl_EnumTypeIdGet("A", other, &type, TV_OWN_TRANSACTION)).id, RES_NO_ENUM_TYPE);
}

TEST_F(Enums, CheckOfThePoolsTypes) {
  std::uint64_t folder = makeFolder();
  std::uint64_t mode = makeType(folder, "Mode");
  makeValue(mode, "On", "1");
  EXPECT_EQ(read(gl_EnumTypesCheck(pool, 0, TV_OWN_TRANSACTION)).id, 0u);
  std::uint64_t empty = makeType(folder, "Empty");
  (void)empty;
  // With 0 as second argument a type without values passes; with 1 the same pool is refused
  // because of Empty.
  EXPECT_EQ(read(gl_EnumTypesCheck(pool, 0, TV_OWN_TRANSACTION)).id, 0u);
  auto w = read(gl_EnumTypesCheck(pool, 1, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NO_ITEM);  // the server's refusal of a type without values
  EXPECT_EQ(w.location, 3);
  EXPECT_EQ(read(gl_EnumTypesCheck(folder, 0, TV_OWN_TRANSACTION)).id, RES_WRONG_KIND);
}

TEST_F(Enums, ACallersTransactionKeepsTheObjectUntilItAborts) {
  // The folder is made before the transaction opens and counted in objects, so the abort below
  // takes back only the type.
  std::uint64_t folder = makeFolder();
  std::uint64_t objects = quassel_ctl_ObjectCount();
  tvtest::Tx tx;
  std::uint64_t type = 0;
  ASSERT_EQ(read(gl_EnumTypeCreate(folder, "T", &type, tx.h())).id, 0u);
  std::uint64_t found = 0;
  // The lookup uses the caller's handle, so it sees the type that isn't committed yet. It also
  // accepts the pool as a starting point, where other tests pass the project.
  ASSERT_EQ(read(gl_EnumTypeIdGet("T", pool, &found, tx.h())).id, 0u);
  EXPECT_EQ(found, type);
  tx.abort();
  // The creation didn't commit on its own: with the caller's abort, the type and everything made
  // along with it are gone.
  EXPECT_EQ(quassel_ctl_ObjectCount(), objects);
  EXPECT_EQ(read(gl_EnumTypeIdGet("T", pool, &found, TV_OWN_TRANSACTION)).id, RES_NO_ENUM_TYPE);
}

}  // namespace
}  // namespace declarations_enums_test
