// Enumeration readers: the element walks of an owner's values, the conversions
// between values and texts, their answers and locations, and the walk's block
// that the server grows and unload frees.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <morrin/declarations/declarations.h>
#include <records/project.h>
#include <talvex/gl_declarations.h>

#include "support/paras.h"

namespace declarations_readers_test {
namespace {

using tvtest::read;

class Readers : public tvtest::ParaChart {
 protected:
  void SetUp() override {
    ParaChart::SetUp();
    char name[25] = {};
    {
      tvtest::Tx tx(TM_READ);
      const void* r = nullptr;
      ASSERT_EQ(read(tms_ObjectRead(tx.h(), plant.project, &r)).id, 0u);
      talvex::rec::project::name.get(r, name, sizeof name);
    }
    std::uint64_t second = 0, third = 0;
    ASSERT_EQ(read(gl_GlobalDeclCreate(name, &pool, &second, &third, TV_OWN_TRANSACTION)).id, 0u);
    ASSERT_EQ(read(gl_EnumTypesCreate(pool, &folder, TV_OWN_TRANSACTION)).id, 0u);
    mode = makeType("Mode");
    on = makeValue(mode, "On", "16#1");
    off = makeValue(mode, "Off", "0");
    ASSERT_EQ(read(gl_EnumTypeDisplayValueSet(on, "Running", TV_OWN_TRANSACTION)).id, 0u);
    other = makeType("Other");
    makeValue(other, "Far", "77");
    ASSERT_EQ(read(gl_EnumTypeUpdate(b1In1, "Mode", TV_OWN_TRANSACTION)).id, 0u);
  }
  std::uint64_t makeType(const char* name) {
    std::uint64_t type = 0;
    EXPECT_EQ(read(gl_EnumTypeCreate(folder, name, &type, TV_OWN_TRANSACTION)).id, 0u);
    return type;
  }
  std::uint64_t makeValue(std::uint64_t type, const char* name, const char* text) {
    char n[17] = {}, v[257] = {};
    std::strncpy(n, name, 16);
    std::strncpy(v, text, 256);
    std::uint64_t value = 0;
    EXPECT_EQ(read(gl_EnumValueCreate(type, n, v, &value, TV_OWN_TRANSACTION)).id, 0u);
    return value;
  }
  // The names an element walk delivers, and its last answer.
  std::vector<std::string> walk(std::uint64_t owner, std::int32_t elemKind, const char* typeName,
                                std::uint32_t* end) {
    std::vector<std::string> names;
    for (int m = MODE_FIRST; names.size() < 100; m = MODE_NEXT) {
      OutEnumElem element{};
      std::uint64_t id = 0;
      auto w = read(gl_EnumElemsGet(m, owner, elemKind, typeName, &element, &id, TV_OWN_TRANSACTION));
      *end = w.id;
      if (w.id != 0) break;
      EXPECT_EQ(id, element.id);
      names.push_back(element.name);
    }
    return names;
  }
  std::uint64_t pool = 0, folder = 0, mode = 0, on = 0, off = 0, other = 0;
};

TEST_F(Readers, ElementWalks) {
  std::uint32_t end = 0;
  struct Case {
    std::uint64_t owner;
    std::int32_t elemKind;
    const char* typeName;
    std::vector<std::string> names;
  } cases[] = {
      {b1In1, 0, "", {"On", "Off"}},               // the bound parameter's type
      {b1In1, 0, "Other", {"Far"}},                // a type named instead of the owner's
      {b1In1, 6, "Mode", {"On"}},                  // only the hexadecimal values; the owner is dropped
      {b1In1, 35, "Other", {"Far"}},               // 35 with an owner counts as 0
      {0, 35, "", {}},                             // 35 with nothing to name a project
      {b1In1, OK_ENUM_TYPE, "", {"Mode", "Other"}}, // the types of the owner's project
  };
  for (const Case& c : cases) {
    EXPECT_EQ(walk(c.owner, c.elemKind, c.typeName, &end), c.names) << c.elemKind << " " << c.typeName;
    EXPECT_EQ(end, RES_NO_ITEM) << c.elemKind << " " << c.typeName;
  }
  std::vector<std::string> names;
  for (int m = MODE_FIRST;; m = MODE_NEXT) {
    OutEnumElem element{};
    std::uint32_t id = read(gl_EnumsGet(m, mode, &element, TV_OWN_TRANSACTION)).id;
    if (id != 0) break;
    names.push_back(element.text[0] ? element.text : element.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Running", "Off"}));
}

TEST_F(Readers, TypeNameAndServerFailures) {
  OutEnumElem element{};
  std::uint64_t id = 0;
  auto w = read(gl_EnumElemsGet(MODE_FIRST, b1In1, 0, "Nope", &element, &id, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NO_ENUM_TYPE);
  EXPECT_EQ(w.location, 10);
  EXPECT_EQ(w.function, 0x3025a);
  // A parameter without binding has no values to walk.
  w = read(gl_EnumElemsGet(MODE_FIRST, b2In1, 0, "", &element, &id, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, SRV_UDA_NOT_FOUND);
  EXPECT_EQ(w.location, 40);
  // A failed final commit: the callee's word at the last recorded location.
  morrin_ctl_FailCall("srv_TransactionCommit", 1, 0x10001);
  w = read(gl_EnumElemsGet(MODE_FIRST, b1In1, 0, "", &element, &id, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0x10001u);
  EXPECT_EQ(w.location, 30);
  morrin_ctl_FailCall("srv_TransactionBegin", 1, 0x10001);
  w = read(gld_EnumElemsGet(MODE_FIRST, b1In1, 0, "", &element, &id, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0x10001u);
  EXPECT_EQ(w.location, 0);
  EXPECT_EQ(read(gl_EnumElemsGet(MODE_FIRST, b1In1, 0, "", nullptr, &id, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
}

// Every reader that takes a type name looks it up whatever its length: a
// name past 16 characters names no type (the types' names have 16 at most),
// even where a type's name is its first 16, and a failed look-up of it is the
// server's failure.
std::uint64_t g_owner = 0;  // the readers' owner: a parameter of the project

TEST_F(Readers, ATypeNameLongerThanATypesNameNamesNoType) {
  g_owner = b2In1;
  const std::uint64_t sixteen = makeType("ABCDEFGHIJKLMNOP");
  makeValue(sixteen, "Low", "3");
  using Reader = std::uint64_t (*)(const char* typeName);
  struct Case {
    const char* reader;
    std::int32_t function;
    Reader call;
  } cases[] = {
      {"gl_EnumElemsGet", 0x3025a,
       [](const char* n) {
         OutEnumElem e{};
         std::uint64_t id = 0;
         return gl_EnumElemsGet(MODE_FIRST, g_owner, 0, n, &e, &id, TV_OWN_TRANSACTION);
       }},
      {"gld_EnumElemsGetV7_1", 0x3025b,
       [](const char* n) {
         OutEnumElem e{};
         std::uint64_t id = 0;
         return gld_EnumElemsGetV7_1(MODE_FIRST, g_owner, 0, n, 0, &e, &id, TV_OWN_TRANSACTION);
       }},
      {"gl_EnumTextToValueV6_1", 0x3025c,
       [](const char* n) {
         std::int32_t v = 0;
         return gl_EnumTextToValueV6_1(g_owner, 0, n, "Low", &v, TV_OWN_TRANSACTION);
       }},
      {"gld_EnumTextToValueV6_1", 0x3025c,
       [](const char* n) {
         std::int32_t v = 0;
         return gld_EnumTextToValueV6_1(g_owner, 0, n, "Low", &v, TV_OWN_TRANSACTION);
       }},
      {"gl_EnumTextToValueV7_1", 0x3025d,
       [](const char* n) {
         std::int32_t v = 0;
         return gl_EnumTextToValueV7_1(g_owner, 0, n, 0, "Low", &v, TV_OWN_TRANSACTION);
       }},
      {"gl_EnumValueToTextV6_1", 0x3025e,
       [](const char* n) {
         char text[17] = {};
         return gl_EnumValueToTextV6_1(g_owner, 0, n, "3", text, TV_OWN_TRANSACTION);
       }},
      {"gld_EnumValueToTextV7_1", 0x3025f,
       [](const char* n) {
         char text[17] = {};
         return gld_EnumValueToTextV7_1(g_owner, 0, n, 0, "3", text, TV_OWN_TRANSACTION);
       }},
  };
  // The owner, a parameter bound to no type, names the project the name is
  // looked up in.
  const std::string longName = "ABCDEFGHIJKLMNOPQ", longer = "ABCDEFGHIJKLMNOP" + std::string(40, 'X');
  for (const Case& c : cases) {
    auto w = read(c.call("ABCDEFGHIJKLMNOP"));
    EXPECT_NE(w.id, RES_NO_ENUM_TYPE) << c.reader << ": the 16-character name is found";
    EXPECT_NE(w.id, RES_NAME_TOO_LONG) << c.reader;
    for (const std::string& name : {longName, longer, std::string(17, 'Z')}) {
      w = read(c.call(name.c_str()));
      EXPECT_EQ(w.id, RES_NO_ENUM_TYPE) << c.reader << " " << name;
      EXPECT_EQ(w.location, 10) << c.reader << " " << name;
      EXPECT_EQ(w.function, c.function) << c.reader << " " << name;
    }
    morrin_ctl_FailCall("srv_EnumTypeIdGet", 1, 0x10001);
    w = read(c.call(longer.c_str()));
    morrin_ctl_Reset();
    EXPECT_EQ(w.id, 0x10001u) << c.reader << ": the long name is looked up";
    EXPECT_EQ(w.location, 20) << c.reader;
  }
}

TEST_F(Readers, TextsAndValues) {
  std::int32_t value = -1;
  ASSERT_EQ(read(gl_EnumTextToValue(b1In1, "Running", &value, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(value, 1);
  ASSERT_EQ(read(gld_EnumTextToValue(b1In1, "Off", &value, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(value, 0);
  auto w = read(gl_EnumTextToValue(b1In1, "Nope", &value, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, SRV_VALUE_SYNTAX);
  EXPECT_EQ(w.location, 20);
  // No binding: the server's answer is the reader's own, committed.
  w = read(gld_EnumTextToValue(b2In1, "Off", &value, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, SRV_UDA_NOT_FOUND);
  EXPECT_EQ(w.location, 10);
  w = read(gl_EnumTextToValue(b1, "Off", &value, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 50);

  char text[17] = {};
  ASSERT_EQ(read(gl_EnumValueToText(b1In1, 1, text, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_STREQ(text, "Running");
  ASSERT_EQ(read(gl_EnumTextToValueV6_1(b1In1, 0, "Other", "Far", &value, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(value, 77);

  struct Case {
    const char* iec;
    std::uint32_t id;
    std::uint16_t location;
    const char* text;
  } cases[] = {
      {"16#1", 0, 30, "Running"},
      {"0", 0, 30, "Off"},
      {"abc", SRV_VALUE_SYNTAX, 70, ""},
      {"99999999999", SRV_VALUE_RANGE, 70, ""},
      {"5", SRV_UDA_NOT_FOUND, 30, ""},
  };
  for (const Case& c : cases) {
    char out[17] = "junk";
    auto r = read(gl_EnumValueToTextV6_1(b1In1, 0, "", c.iec, out, TV_OWN_TRANSACTION));
    EXPECT_EQ(r.id, c.id) << c.iec;
    if (c.id != 0) {
      EXPECT_EQ(r.location, c.location) << c.iec;
    }
    EXPECT_STREQ(out, c.text) << c.iec;
  }
  // 35 with an owner: the first generation narrows it to the owner's type,
  // V7_1 passes it on and finds a value of any type of the project.
  EXPECT_EQ(read(gl_EnumValueToTextV6_1(b1In1, 35, "", "77", text, TV_OWN_TRANSACTION)).id, SRV_UDA_NOT_FOUND);
  ASSERT_EQ(read(gld_EnumValueToTextV7_1(b1In1, 35, "", 0, "77", text, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_STREQ(text, "Far");
  ASSERT_EQ(read(gl_EnumValueToTextV7_1(b1In1, 0, "", 1, "16#1", text, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_STREQ(text, "On");  // extra: the value's name
  ASSERT_EQ(read(gl_EnumTextToValueV7_1(b1In1, 0, "", 1, "running", &value, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(value, 1);  // extra: any letter case
}

// The walk's block grows past its inline room in the server's memory; unload
// gives that memory back. Checked in a child process, after the library's
// static objects are destroyed.
std::uint64_t liveBeforeWalk = 0;
void checkAfterUnload() { _exit(morrin_ctl_LiveBlocks() == liveBeforeWalk ? 0 : 3); }

TEST_F(Readers, AGrownWalkBlockIsFreedAtUnload) {
  std::uint64_t big = makeType("Big");
  for (int i = 0; i < 30; ++i) makeValue(big, ("V" + std::to_string(i)).c_str(), std::to_string(100 + i).c_str());
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    liveBeforeWalk = morrin_ctl_LiveBlocks();
    std::atexit(checkAfterUnload);
    int delivered = 0;
    for (int m = MODE_FIRST;; m = MODE_NEXT) {
      OutEnumElem element{};
      std::uint64_t id = 0;
      if (read(gld_EnumElemsGetV7_1(m, big, 0, "", 1, &element, &id, TV_OWN_TRANSACTION)).id != 0) break;
      if (element.value != 100 + delivered) _exit(4);
      ++delivered;
    }
    if (delivered != 30) _exit(5);
    if (morrin_ctl_LiveBlocks() != liveBeforeWalk + 1) _exit(6);
    std::exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace declarations_readers_test
