// Interface items of a Jix chart whose type is a STRUCT data type declared in
// the CPU, named by the item's type text: made by the IEC view and by the
// chart editor, read back, and refused when the text names no such type.
#include <cstring>
#include <string>

#include <morrin/params/interface.h>
#include <morrin/params/values.h>
#include <talvex/gl_declarations.h>
#include <talvex/jix.h>
#include <talvex/jix_pins.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/iec_program.h"
#include "support/iec_writes.h"

namespace declared_type_items_test {
namespace {

using tvtest::read;
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

// This fixture gives a test a fresh database holding an IEC plant, the name of a STRUCT data type
// known to its CPU, and an empty chart C1. The tests vary only the type text and the value around
// that setup.
class DeclaredTypeItems : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    plant = tvtest::makePlant(CF_IEC);
    // A function-block type with a STRUCT input declares a STRUCT data type
    // in the CPU's program.
    int members = descs.elements({{"LEVEL", SRV_DT_INT}, {"ALARM", SRV_DT_BOOL}});
    IecFbTypeDesc d = descs.fbType("TANK", descs.inputs({{"S", SRV_DT_STRUCT, 0, members}}), nullptr, nullptr);
    std::uint64_t type = 0;
    ASSERT_EQ(read(iec_FunctionBlockTypeWrite(plant.cpu, &d, &type, kOwn)).id, RES_OK);
    OutDataType dt{};
    TvObjectId cursor = 0;
    // The test does not guess the type's name but asks for it. The database is fresh and TANK is
    // the only type written so far, so the first data type read is the one that input S declared.
    ASSERT_EQ(gl_ErrorClassGet(gl_DataTypesGet(MODE_FIRST, plant.cpu, &dt, &cursor, kOwn)), 0);
    declared = dt.name;
    // An empty name would let the later comparisons with text1 pass on blank text. A failed ASSERT
    // in SetUp also keeps the test body from running.
    ASSERT_FALSE(declared.empty());
    chart = tvtest::makeChart(plant.cpu, "C1");
  }
  // Zeroes the whole structure first, so set8 and text8 are the only attributes that carry
  // anything into the call.
  static InParaAttrAll typeText(const char* text) {
    InParaAttrAll a;
    std::memset(&a, 0, sizeof a);
    a.set8 = 1;
    // At most one byte less than the field is copied, so the zeroed last byte stays as terminator
    // and a longer text is cut.
    std::strncpy(a.text8, text, sizeof a.text8 - 1);
    return a;
  }
  // Both the item and its value are typed SRV_DT_NAMED, which leaves the type text and the value
  // to decide the outcome. The new id is dropped; tests look the item up through itemNamed.
  TvResult insert(const char* name, const InParaAttrAll& attributes, const char* value = "") {
    InValue v{SRV_DT_NAMED, 1, value};
    InParaAttrAll a = attributes;
    TvObjectId made = 0;
    return jix_InterfaceItemInsert(0, chart, 1, name, SRV_DT_NAMED, 0, &v, &a, 0, 0, &made, kOwn);
  }
  // Returns 0 when no item has the name, so it serves to prove both presence and absence.
  std::uint64_t itemNamed(const char* name) {
    for (std::uint64_t item : tvtest::itemsUnder(tvtest::bodyOfChart(chart))) {
      OutPara p{};
      if (read(jix_InterfaceItemAttributesGet(item, &p, kOwn)).id == 0 && std::string(p.name) == name) return item;
    }
    return 0;
  }

  tvtest::Plant plant;
  tvtest::IecDescs descs;
  std::string declared;
  std::uint64_t chart = 0;
};

TEST_F(DeclaredTypeItems, TheEditorMakesAnItemOfADeclaredTypeAndReadsItBack) {
  ASSERT_EQ(read(insert("V", typeText(declared.c_str()))).id, RES_OK);
  const std::uint64_t item = itemNamed("V");
  ASSERT_NE(item, 0u);
  OutPara p{};
  ASSERT_EQ(read(jix_InterfaceItemAttributesGet(item, &p, kOwn)).id, RES_OK);
  EXPECT_EQ(p.dataType, SRV_DT_NAMED);
  EXPECT_EQ(std::string(p.text1), declared) << "the type text names the declared type";
  // Its type text may name the declared type again, but nothing else.
  InParaAttrAll same = typeText(declared.c_str());
  EXPECT_EQ(read(jix_InterfaceItemAttributesSet(0, item, &same, kOwn)).id, RES_OK);
  InParaAttrAll other = typeText("NO_SUCH_TYPE");
  EXPECT_EQ(read(jix_InterfaceItemAttributesSet(0, item, &other, kOwn)).id, SRV_ITEM_DATA_TYPE);
  // Read again after the refusal, to show that the refused text did not replace the stored one.
  ASSERT_EQ(read(jix_InterfaceItemAttributesGet(item, &p, kOwn)).id, RES_OK);
  EXPECT_EQ(std::string(p.text1), declared);
}

TEST_F(DeclaredTypeItems, AnItemWhoseTextNamesNoDeclaredTypeIsRefused) {
  InParaAttrAll none;
  // Here set8 stays 0, so the first case gives no type text at all, which is not the same as
  // giving an empty one.
  std::memset(&none, 0, sizeof none);
  struct Case {
    const char* what;
    InParaAttrAll attributes;
    const char* value;
    std::uint32_t id;
  };
  const Case cases[] = {
      {"no type text", none, "", SRV_ITEM_DATA_TYPE},
      {"a text naming nothing", typeText("NO_SUCH_TYPE"), "", SRV_ITEM_DATA_TYPE},
      {"a block type's name", typeText("TANK"), "", SRV_ITEM_DATA_TYPE},
      {"a value of its own", typeText(declared.c_str()), "1", SRV_ITEM_VALUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvtest::Word w = read(insert("V", c.attributes, c.value));
    EXPECT_EQ(w.id, c.id);
    // The row with the value "1" names a proper type and is checked by its id alone.
    if (c.value[0] == '\0') {
      EXPECT_EQ(w.location, 14) << "the server's check";
    }
    // The rows share the name V, so an item left behind by one would disturb the next.
    EXPECT_EQ(itemNamed("V"), 0u);
  }
}

TEST_F(DeclaredTypeItems, TheIecViewWritesAChartVariableOfADeclaredType) {
  tvtest::ChartVars v;
  IecJixRecord r = tvtest::jixRecord("C2");
  r.inVars = v.inputs({{"T", IEC_CODE_TYPE_TEXT}});
  tvtest::put(r.inVars->typeText, declared.c_str());
  std::uint64_t c2 = 0;
  ASSERT_EQ(read(iec_JixWrite(plant.cpu, &r, &c2, kOwn)).id, RES_OK);
  std::vector<std::uint64_t> items = tvtest::itemsUnder(tvtest::bodyOfChart(c2));
  ASSERT_EQ(items.size(), 1u);
  OutPara p{};
  ASSERT_EQ(read(jix_InterfaceItemAttributesGet(items[0], &p, kOwn)).id, RES_OK);
  EXPECT_EQ(p.dataType, IEC_CODE_TYPE_TEXT);
  EXPECT_EQ(std::string(p.text1), declared);
}

}  // namespace
}  // namespace declared_type_items_test
