// Parameter types of each value data type made from a generator's
// type-interface list: the value given is kept in the stored notation and read
// back in the chart's, and the data type 22 (LREAL) is a value type like the
// others: an input and a function block's output keep their values, an in/out
// (passed by reference) does not take the list's value and keeps the default.
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "records/para.h"
#include "records/para_type.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/typelists.h"

namespace data_types_test {
namespace {

using tvtest::read;
using tvtest::TypeList;

constexpr std::int32_t kLreal = 22;

struct TypeCase {
  const char* name;
  std::int32_t dataType;
  const char* given;
  const char* stored;
  const char* shown;  // chart notation
};
const TypeCase kTypes[] = {
    {"B", SRV_DT_BOOL, "TRUE", "BOOL#TRUE", "TRUE"},
    {"I", SRV_DT_INT, "-12", "INT#-12", "-12"},
    {"D", SRV_DT_DINT, "L#70000", "DINT#70000", "70000"},
    {"R", SRV_DT_REAL, "1.5", "REAL#1.5", "1.5"},
    {"LR", kLreal, "2.25", "LREAL#2.25", "2.25"},
    {"S", SRV_DT_STRING, "abc", "STRING#'abc'", "abc"},
};

class DataTypes : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    std::memset(&family, 0, sizeof family);
    std::strcpy(family.name, "VALUES");
  }
  // The parameters of a block of the type, by their type's name.
  struct Pin {
    std::string name, stored, shown;
    std::int32_t dataType = 0;
  };
  std::vector<Pin> pinsOf(std::uint64_t block) {
    tvtest::Tx tx(TM_READ);
    std::vector<std::uint64_t> ids;
    EXPECT_EQ(tmsChildren(tx.h(), LK_CONTENT, block, &ids), 0u);
    std::vector<Pin> out;
    for (std::uint64_t id : ids) {
      const void* r = nullptr;
      if (read(tms_ObjectRead(tx.h(), id, &r)).id || !r) {
        ADD_FAILURE() << "parameter " << id << " cannot be read";
        continue;
      }
      const std::uint64_t type = talvex::rec::para::paraTypeId.get(r);
      if (read(tms_ObjectRead(tx.h(), type, &r)).id || !r) {
        ADD_FAILURE() << "the type of parameter " << id << " cannot be read";
        continue;
      }
      Pin p;
      char n[25] = {};
      talvex::rec::para_type::name.get(r, n, sizeof n);
      p.name = n;
      p.dataType = talvex::rec::para_type::dataType.get(r);
      char buffer[257] = {};
      EXPECT_EQ(read(srv_ValueGet(tx.h(), id, buffer, 0, 0)).id, 0u) << n;
      p.stored = buffer;
      if (buffer[0]) {
        EXPECT_EQ(read(srv_ValueFromIecConvert(tx.h(), id, SRV_NOTATION_CHART, buffer)).id, 0u) << n;
        p.shown = buffer;
      }
      out.push_back(p);
    }
    return out;
  }
  // A type with one input per case, each given its value, and a block of it:
  // each input reads back stored and shown as its case says, and each
  // refusal's value set answers its code. Answers the block (0 when the type
  // was refused).
  struct Refusal {
    const char* para;
    const char* text;
    std::uint32_t answer;
  };
  std::uint64_t keptValues(const char* typeName, std::uint16_t resNumber, const std::vector<TypeCase>& cases,
                           const std::vector<Refusal>& refusals) {
    TypeList<TypeInterfaceEntry> list;
    TypeInterfaceEntry& h = list.add(TEK_HEADER, typeName, 1);
    h.u.header.resKind = 1;
    h.u.header.resNumber = resNumber;
    for (const TypeCase& k : cases) tvtest::setValue(list.add(TEK_INPUT, k.name, k.dataType), k.given);
    std::uint64_t type = 0;
    tvtest::Word w = read(typ_Y5BlockTypeCreate(plant.cpu, family, list.head(), &type, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, 0u) << std::hex << w.id << std::dec << " at " << w.location;
    if (w.id) return 0;
    const std::uint64_t block = tvtest::makeBlock(tvtest::makeChart(plant.cpu, "C"), type, "B1");
    std::vector<Pin> pins = pinsOf(block);
    EXPECT_EQ(pins.size(), cases.size());
    for (std::size_t i = 0; i < std::min(pins.size(), cases.size()); ++i) {
      const TypeCase& k = cases[i];
      SCOPED_TRACE(k.name);
      EXPECT_EQ(pins[i].dataType, k.dataType);
      EXPECT_EQ(pins[i].stored, k.stored);
      EXPECT_EQ(pins[i].shown, k.shown);
    }
    for (const Refusal& k : refusals) {
      SCOPED_TRACE(std::string(k.para) + " " + k.text);
      tvtest::Tx tx;
      EXPECT_EQ(read(srv_ValueSet(tx.h(), 0, tvtest::paraOf(block, k.para), k.text, nullptr, 0, 0, nullptr)).id,
                k.answer);
      tx.commit();
    }
    return block;
  }
  tvtest::Plant plant;
  OutFamily family;
};

TEST_F(DataTypes, EachValueTypeKeepsItsValue) {
  TypeList<TypeInterfaceEntry> list;
  TypeInterfaceEntry& h = list.add(TEK_HEADER, "VALS", 1);
  h.u.header.resKind = 1;
  h.u.header.resNumber = 40;
  for (const TypeCase& k : kTypes) tvtest::setValue(list.add(TEK_INPUT, k.name, k.dataType), k.given);
  // LREAL passed by reference: an in/out takes no value, an output does.
  tvtest::setValue(list.add(TEK_INOUT, "LRIO", kLreal), "3.5");
  tvtest::setValue(list.add(TEK_OUTPUT, "LROUT", kLreal), "-0.5");
  std::uint64_t type = 0;
  tvtest::Word w = read(typ_Y5BlockTypeCreate(plant.cpu, family, list.head(), &type, TV_OWN_TRANSACTION));
  ASSERT_EQ(w.id, 0u) << std::hex << w.id << std::dec << " at " << w.location;
  const std::uint64_t chart = tvtest::makeChart(plant.cpu, "C");
  const std::uint64_t block = tvtest::makeBlock(chart, type, "B1");
  std::vector<Pin> pins = pinsOf(block);
  ASSERT_EQ(pins.size(), std::size(kTypes) + 2);
  for (std::size_t i = 0; i < std::size(kTypes); ++i) {
    const TypeCase& k = kTypes[i];
    SCOPED_TRACE(k.name);
    EXPECT_EQ(pins[i].name, k.name);
    EXPECT_EQ(pins[i].dataType, k.dataType);
    EXPECT_EQ(pins[i].stored, k.stored);
    EXPECT_EQ(pins[i].shown, k.shown);
  }
  EXPECT_EQ(pins[std::size(kTypes)].stored, "LREAL#0.0") << "an LREAL in/out does not take the list's value";
  EXPECT_EQ(pins[std::size(kTypes) + 1].stored, "LREAL#-0.5");
}

// Values of an LREAL checked and converted as the server's value functions
// take them: the 8-byte range, the notations and the default.
TEST_F(DataTypes, LrealValuesAndNotations) {
  TypeList<TypeInterfaceEntry> list;
  TypeInterfaceEntry& h = list.add(TEK_HEADER, "LRT", 1);
  h.u.header.resKind = 1;
  h.u.header.resNumber = 41;
  list.add(TEK_INPUT, "X", kLreal);
  std::uint64_t type = 0;
  ASSERT_EQ(read(typ_Y5BlockTypeCreate(plant.cpu, family, list.head(), &type, TV_OWN_TRANSACTION)).id, 0u);
  const std::uint64_t block = tvtest::makeBlock(tvtest::makeChart(plant.cpu, "C"), type, "B1");
  std::vector<Pin> pins = pinsOf(block);
  ASSERT_EQ(pins.size(), 1u);
  EXPECT_EQ(pins[0].stored, "LREAL#0.0") << "the default";
  const std::uint64_t x = tvtest::paraOf(block, "X");
  struct Case {
    const char* text;
    std::uint32_t answer;
    const char* stored;
  } cases[] = {
      {"1e300", 0, "LREAL#1.0000000000000001e+300"},  // beyond a REAL
      {"LREAL#-4.5", 0, "LREAL#-4.5"},
      {"7", 0, "LREAL#7.0"},
      {"1e400", SRV_VALUE_RANGE, nullptr},
      {"abc", SRV_VALUE_SYNTAX, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    tvtest::Tx tx;
    EXPECT_EQ(read(srv_ValueSet(tx.h(), 0, x, k.text, nullptr, 0, 0, nullptr)).id, k.answer);
    if (k.stored) {
      char buffer[257] = {};
      ASSERT_EQ(read(srv_ValueGet(tx.h(), x, buffer, 0, 0)).id, 0u);
      EXPECT_STREQ(buffer, k.stored);
    }
    tx.commit();
  }
  tvtest::Tx tx(TM_READ);
  char buffer[257] = {};
  ASSERT_EQ(read(srv_ValueGet(tx.h(), x, buffer, 0, 0)).id, 0u);
  EXPECT_STREQ(buffer, "LREAL#7.0");
  ASSERT_EQ(read(srv_ValueFromIecConvert(tx.h(), x, SRV_NOTATION_TOOLS, buffer)).id, 0u);
  EXPECT_STREQ(buffer, "7.000000e+00");
  std::strcpy(buffer, "LREAL#7.0");
  ASSERT_EQ(read(srv_ValueFromIecConvert(tx.h(), x, SRV_NOTATION_GEN, buffer)).id, 0u);
  EXPECT_STREQ(buffer, "7.0");
  char name[32] = {};
  ASSERT_EQ(read(srv_DataTypeConvertToString(tx.h(), kLreal, name)).id, 0u);
  EXPECT_STREQ(name, "DT_LREAL");
}

}  // namespace

namespace {

// Each data type code that the library's parts give a meaning of its own:
// its name, as the readers show it after the "DT_" head, and its default value
// in the chart's notation. 8 is an item of a declared STRUCT type (no value of
// its own), 33 the STRING of the longest length (its values STRING values).
TEST_F(DataTypes, TheCodesTheLibraryUsesAreNamedAsItTakesThem) {
  struct Code {
    std::uint16_t code;
    const char* name;
    const char* defaultShown;
  } const codes[] = {
      {SRV_DT_BOOL, "DT_BOOL", "FALSE"},        {SRV_DT_INT, "DT_INT", "0"},
      {SRV_DT_DINT, "DT_DINT", "0"},            {SRV_DT_REAL, "DT_REAL", "0.0"},
      {SRV_DT_NAMED, "DT_DECLARED_STRUCT", ""}, {kLreal, "DT_LREAL", "0.0"},
      {SRV_DT_STRING_254, "DT_STRING[254]", ""}, {SRV_DT_STRUCT, "DT_STRUCT", ""},
      {SRV_DT_STRING, "DT_STRING", ""},
  };
  tvtest::Tx tx(TM_READ);
  for (const Code& k : codes) {
    SCOPED_TRACE(k.code);
    char name[32] = {};
    ASSERT_EQ(read(srv_DataTypeConvertToString(tx.h(), k.code, name)).id, 0u);
    EXPECT_STREQ(name, k.name);
    char shown[257];
    std::memset(shown, 'x', sizeof shown);
    ASSERT_EQ(read(srv_DatatypeDefaultValueGet(tx.h(), 0, k.code, sizeof shown, shown)).id, 0u);
    EXPECT_STREQ(shown, k.defaultShown);
  }
}

// A parameter of the longest STRING keeps a STRING value, and the readers name
// its type STRING[254].
TEST_F(DataTypes, TheLongestStringIsAString) {
  TypeList<TypeInterfaceEntry> list;
  TypeInterfaceEntry& h = list.add(TEK_HEADER, "S254", 1);
  h.u.header.resKind = 1;
  h.u.header.resNumber = 42;
  tvtest::setValue(list.add(TEK_INPUT, "S", SRV_DT_STRING_254), "abc");
  std::uint64_t type = 0;
  tvtest::Word w = read(typ_Y5BlockTypeCreate(plant.cpu, family, list.head(), &type, TV_OWN_TRANSACTION));
  ASSERT_EQ(w.id, 0u) << std::hex << w.id << std::dec << " at " << w.location;
  const std::uint64_t block = tvtest::makeBlock(tvtest::makeChart(plant.cpu, "C"), type, "B1");
  std::vector<Pin> pins = pinsOf(block);
  ASSERT_EQ(pins.size(), 1u);
  EXPECT_EQ(pins[0].dataType, SRV_DT_STRING_254);
  EXPECT_EQ(pins[0].stored, "STRING#'abc'");
  EXPECT_EQ(pins[0].shown, "abc");
  OutParaValue v{};
  ASSERT_EQ(read(jix_ParaValueGet(tvtest::paraOf(block, "S"), 0, &v, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_STREQ(v.typeText, "STRING[254]");
}

}  // namespace

namespace {

// The whole-number types besides INT and DINT are value types: a type's input
// keeps the value it is given in the stored notation (signed ones with their
// prefix, unsigned ones as the bare number, bit strings in hexadecimal) and
// reads it back in the chart's; a value outside the type's range or not a
// whole number is refused.
TEST_F(DataTypes, WholeNumberTypesKeepTheirValues) {
  const TypeCase wholes[] = {
      {"SI", 20, "-5", "SINT#-5", "-5"},
      {"LI", 21, "-9000000000", "LINT#-9000000000", "-9000000000"},
      {"USI", 49, "200", "200", "200"},
      {"UI", 50, "UINT#40000", "40000", "40000"},
      {"UDI", 51, "16#FFFFFFFF", "4294967295", "4294967295"},
      {"ULI", 52, "18446744073709551615", "18446744073709551615", "18446744073709551615"},
      {"BY", 5, "16#ff", "BYTE#16#FF", "16#FF"},
      {"WO", 6, "WORD#255", "WORD#16#FF", "16#FF"},
      {"DW", 7, "0x1234", "DWORD#16#1234", "16#1234"},
  };
  const std::uint64_t block = keptValues("WHOLE", 43, {std::begin(wholes), std::end(wholes)},
                                           {
                                               {"SI", "-128", 0},
                                               {"SI", "128", SRV_VALUE_RANGE},
                                               {"USI", "-1", SRV_VALUE_RANGE},
                                               {"UI", "65536", SRV_VALUE_RANGE},
                                               {"BY", "256", SRV_VALUE_RANGE},
                                               {"ULI", "18446744073709551616", SRV_VALUE_RANGE},
                                               {"LI", "-9223372036854775808", 0},
                                               {"UI", "1.5", SRV_VALUE_SYNTAX},
                                               {"WO", "abc", SRV_VALUE_SYNTAX},
                                           });
  ASSERT_NE(block, 0u);
  // A bit string in the Q2 notation is a C literal; the default of each is 0.
  tvtest::Tx tx(TM_READ);
  char buffer[257] = "WORD#16#FF";
  ASSERT_EQ(read(srv_ValueFromIecConvert(tx.h(), tvtest::paraOf(block, "WO"), SRV_NOTATION_Q2, buffer)).id, 0u);
  EXPECT_STREQ(buffer, "0xFF");
  for (auto [code, shown] : {std::pair{20, "0"}, std::pair{50, "0"}, std::pair{6, "16#0"}}) {
    char value[257] = {};
    ASSERT_EQ(read(srv_DatatypeDefaultValueGet(tx.h(), 0, static_cast<std::uint16_t>(code), sizeof value, value)).id,
              0u);
    EXPECT_STREQ(value, shown) << code;
  }
}

}  // namespace

namespace {

// The time types are value types: a type's input keeps the value it is given
// as the typed literal with its short prefix, shows it so in the chart and
// takes any of the type's literal forms; a value outside the type's range or
// not of its form is refused.
TEST_F(DataTypes, TimeTypesKeepTheirValues) {
  const TypeCase times[] = {
      {"TI", 16, "T#1h30m", "T#1h30m", "T#1h30m"},
      {"TN", 16, "TIME#-1.5s", "T#-1s500ms", "T#-1s500ms"},
      {"TB", 16, "90061001", "T#1d1h1m1s1ms", "T#1d1h1m1s1ms"},
      {"DA", 17, "DATE#2024-02-29", "D#2024-02-29", "D#2024-02-29"},
      {"TD", 18, "tod#08:30", "TOD#08:30:00", "TOD#08:30:00"},
      {"TO", 18, "TIME_OF_DAY#23:59:59.5", "TOD#23:59:59.500", "TOD#23:59:59.500"},
      {"DT", 19, "DT#2024-02-29-08:30:00", "DT#2024-02-29-08:30:00", "DT#2024-02-29-08:30:00"},
  };
  const std::uint64_t block = keptValues("TIMES", 44, {std::begin(times), std::end(times)},
                                           {
                                               {"TI", "T#24d20h31m23s647ms", 0},
                                               {"TI", "T#24d20h31m23s648ms", SRV_VALUE_RANGE},
                                               {"TN", "T#-24d20h31m23s648ms", 0},
                                               {"TI", "T#30m1h", SRV_VALUE_SYNTAX},
                                               {"TI", "T#1.5h30m", SRV_VALUE_SYNTAX},
                                               {"TI", "T#5x", SRV_VALUE_SYNTAX},
                                               {"DA", "D#2023-02-29", SRV_VALUE_SYNTAX},
                                               {"DA", "D#1989-12-31", SRV_VALUE_RANGE},
                                               {"DA", "D#2168-12-31", 0},
                                               {"TO", "TOD#24:00:00", SRV_VALUE_RANGE},
                                               {"TO", "TOD#12:00:00.1234", SRV_VALUE_SYNTAX},
                                               {"DT", "DT#2090-01-01-00:00:00", SRV_VALUE_RANGE},
                                               {"DT", "DT#2024-01-01", SRV_VALUE_SYNTAX},
                                           });
  ASSERT_NE(block, 0u);
  // Q2 takes a TIME and a TIME_OF_DAY as milliseconds, a DATE as a quoted
  // text; the defaults are the zero duration, midnight and 1990-01-01.
  tvtest::Tx tx(TM_READ);
  for (auto [para, stored, q2] : {std::tuple{"TI", "T#1h30m", "5400000"}, std::tuple{"TO", "TOD#00:00:01", "1000"},
                                  std::tuple{"DA", "D#2024-02-29", "\"2024-02-29\""}}) {
    char buffer[257] = {};
    std::strcpy(buffer, stored);
    ASSERT_EQ(read(srv_ValueFromIecConvert(tx.h(), tvtest::paraOf(block, para), SRV_NOTATION_Q2, buffer)).id, 0u);
    EXPECT_STREQ(buffer, q2) << para;
  }
  for (auto [code, shown] : {std::pair{16, "T#0ms"}, std::pair{17, "D#1990-01-01"}, std::pair{18, "TOD#00:00:00"},
                             std::pair{19, "DT#1990-01-01-00:00:00"}}) {
    char value[257] = {};
    ASSERT_EQ(read(srv_DatatypeDefaultValueGet(tx.h(), 0, static_cast<std::uint16_t>(code), sizeof value, value)).id,
              0u);
    EXPECT_STREQ(value, shown) << code;
  }
}

}  // namespace
}  // namespace data_types_test
