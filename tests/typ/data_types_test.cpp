// Parameter types of each value data type made from a generator's
// type-interface list: the value given is kept in the stored notation and read
// back in the chart's, and the data type 22 (LREAL) is a value type like the
// others: an input and a function block's output keep their values, an in/out
// (passed by reference) does not take the list's value and keeps the default.
#include <cstring>
#include <string>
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
      if (read(tms_ObjectRead(tx.h(), id, &r)).id || !r) continue;
      const std::uint64_t type = talvex::rec::para::paraTypeId.get(r);
      if (read(tms_ObjectRead(tx.h(), type, &r)).id || !r) continue;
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
}  // namespace data_types_test
