// The function types of SFC logic: the catalogue of a project library's
// standard functions, the interface of one function type, the attributes of
// one pin, and the one-time preparation of the library's control generics.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <morrin.h>
#include <quassel.h>
#include <records/ctrl_module.h>
#include <records/program.h>

#include "host/automation_control.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/sfc_functions.h"

namespace function_types_test {
namespace {

using tvtest::read;
// With this value a call works in a transaction of its own. The preparation of the generics
// depends on that: a call made in a caller's transaction leaves the mark alone.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Each test starts from a plant whose project holds a prepared function library. Expected ids come
// from lib.modules and lib.pins, which are looked up by function name, so the tests compare
// objects and not just texts.
class FunctionTypes : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    lib = tvtest::makeFunctionLibrary(plant.project, plant.cpu);
  }
  // Flattens the entries into strings so that one comparison checks the number of names, their
  // spelling and their order.
  std::vector<std::string> names(SfcFunctionNameVector& v) {
    std::vector<std::string> out;
    for (SfcFunctionNameEntry& e : v) out.push_back(e.name);
    return out;
  }
  // Reads the mark straight from the library resource's record in a read transaction, so looking
  // at it cannot itself trigger the preparation. The tests see 0 before the preparation and 1
  // after it.
  std::uint8_t genericsMark() {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), lib.resource, &r)), 0u);
    return talvex::rec::program::ctrlGenerics.get(r);
  }
  tvtest::Plant plant;
  tvtest::FunctionLibrary lib;
};

TEST_F(FunctionTypes, CatalogueListsTheStandardFunctionsOfTheProjectLibrary) {
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "C1");
  // The library's own CPU, the plant's CPU and a chart below it must all lead to the same
  // catalogue.
  for (std::uint64_t from : {plant.cpu, chart, lib.libraryCpu}) {
    SfcFunctionTypeVector types;
    ASSERT_EQ(read(sfc_FunctionTypesGetV8_2(from, &types, kOwn)).id, RES_OK);
    ASSERT_EQ(types.Size(), 19);
    std::set<std::string> seen;
    for (OutSfcFunctionType& t : types) {
      // The set drops duplicates, so 19 names here together with 19 entries in the vector prove
      // that no function is listed twice.
      seen.insert(t.name);
      EXPECT_EQ(t.module, lib.modules.at(t.name)) << t.name;
      EXPECT_EQ(t.standard, 1u);
      EXPECT_EQ(t.notStandard, 0u);
      EXPECT_EQ(t.command + t.status, 0u);
      // All 16 bytes are copied first and c_str() then ends at the first zero. This ignores
      // padding and also works when the text fills the field without a terminator.
      EXPECT_EQ(std::string(t.typeText, 16).c_str(), "T_" + std::string(t.name));
    }
    EXPECT_EQ(seen.size(), 19u);  // the command and the status are not listed
    // In the order of the library's keys.
    EXPECT_STREQ(types[0].name, "ABS");
    EXPECT_STREQ(types[0].operatorText, "");
    EXPECT_STREQ(types[1].name, "ADD");
    EXPECT_STREQ(types[1].operatorText, "+");
    EXPECT_STREQ(types[18].name, "XOR");
    EXPECT_STREQ(types[18].operatorText, "XOR");
  }
}

TEST_F(FunctionTypes, CatalogueSkipsModulesThatAreNoStandardFunction) {
  // Marked as a standard function under a name the table does not know, and
  // a standard name on a module without the mark.
  tvtest::addCtrlModule(lib.resource, "ZZ1", 0, true, "POW");
  tvtest::addCtrlModule(lib.resource, "ZZ2", 0, false, "ADD");
  SfcFunctionTypeVector types;
  ASSERT_EQ(read(sfc_FunctionTypesGetV8_2(plant.cpu, &types, kOwn)).id, RES_OK);
  // Had either added module been taken up, the size would be 20. The mark and a known name are
  // both needed.
  EXPECT_EQ(types.Size(), 19);
}

TEST_F(FunctionTypes, CatalogueWithoutProjectLibraryOrWithFailedReads) {
  // The fixture's plant already has a library, so the case without one needs a second project.
  tvtest::Plant other = tvtest::makePlant();  // a plant of its own, without a library
  SfcFunctionTypeVector types;
  // A stale entry goes in first. Without it, the size of 0 below would not show that a failing
  // call empties the vector.
  types.Append(OutSfcFunctionType{});
  tvtest::Word w = read(sfc_FunctionTypesGetV8_2(other.cpu, &types, kOwn));
  EXPECT_EQ(w.id, 0x201E1u);  // no project library
  EXPECT_EQ(types.Size(), 0);
  // A failing key walk reaches the caller.
  quassel_ctl_FailCall("tms_KeyNextWithFilter", 1, 0x40000);
  w = read(sfc_FunctionTypesGetV8_2(plant.cpu, &types, kOwn));
  // The injected code must come back unchanged as the id, and the location carried in the same
  // result word is checked with it.
  EXPECT_EQ(w.id, 0x40000u);
  EXPECT_EQ(w.location, 8);
  EXPECT_EQ(read(sfc_FunctionTypesGetV8_2(plant.cpu, nullptr, kOwn)).id, RES_INVALID_VALUE);
}

// The order of the three calls matters. The caller's transaction comes first, while the mark is
// still 0; the own transaction then sets it; only the third call can show that a prepared library
// is read without writing.
TEST_F(FunctionTypes, GenericsArePreparedOnceAndRepeatedReadsWriteNothing) {
  SfcFunctionTypeVector types;
  // In a caller's transaction nothing is prepared.
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(sfc_FunctionTypesGetV8_2(plant.cpu, &types, tx.h())).id, RES_OK);
    tx.commit();
  }
  EXPECT_EQ(genericsMark(), 0);
  ASSERT_EQ(read(sfc_FunctionTypesGetV8_2(plant.cpu, &types, kOwn)).id, RES_OK);
  EXPECT_EQ(genericsMark(), 1);
  // Counting covers just the third call, so the writes of the set-up and of the preparation do not
  // appear. The counts are fetched before counting is switched off again.
  quassel_ctl_CallCounting(1);
  ASSERT_EQ(read(sfc_FunctionTypesGetV8_2(plant.cpu, &types, kOwn)).id, RES_OK);
  std::string counts = quassel_ctl_CallCounts();
  quassel_ctl_CallCounting(0);
  // The blank at the end of each name makes the search match the whole name and not a longer one
  // that begins the same way.
  for (const char* write : {"tms_ObjectWrite ", "tms_ObjectCreate ", "tms_KeySet ", "tms_PcLinkInsert "})
    EXPECT_EQ(counts.find(write), std::string::npos) << counts;
  // The key walk has to show up, otherwise an empty count text would pass the write checks above.
  EXPECT_NE(counts.find("tms_KeyNextWithFilter "), std::string::npos) << counts;
  EXPECT_EQ(types.Size(), 19);
}

TEST_F(FunctionTypes, InterfaceOfStandardFunctionsCommandsAndStatuses) {
  struct Case {
    const char* function;
    std::vector<std::string> related;
    const char* op;
  };
  for (const Case& k : std::vector<Case>{{"ADD", {"MUL"}, "+"},
                                         {"GT", {"GE", "LT", "LE", "EQ", "NE"}, ">"},
                                         {"NAND", {"AND", "OR", "NOR", "XOR"}, "NAND"},
                                         {"DIV", {}, "/"}}) {
    OutSfcFunctionType out;
    // Filled with a pattern so that a field the call leaves unwritten is noticed. A command of 0,
    // for example, can only be read below if the call stored it.
    std::memset(&out, 0x5A, sizeof out);
    SfcFunctionNameVector related;
    SfcFunctionTypeParaVector pins;
    ASSERT_EQ(read(sfc_FunctionTypeInterfaceGetV8_2(lib.modules.at(k.function), &out, &related, &pins, kOwn)).id,
              RES_OK);
    // The related names leave out the function asked for: GT yields the five other comparisons,
    // and DIV has none.
    EXPECT_EQ(names(related), k.related) << k.function;
    EXPECT_EQ(out.module, lib.modules.at(k.function));
    EXPECT_EQ(out.standard, 1u);
    EXPECT_STREQ(out.name, k.function);
    EXPECT_STREQ(out.operatorText, k.op);
    EXPECT_EQ(out.command, 0u);
    EXPECT_EQ(std::string(out.typeText, 16).c_str(), "T_" + std::string(k.function));
    ASSERT_EQ(pins.Size(), 3);
    const char* pinNames[] = {"IN1", "IN2", "OUT"};
    // Index 2 is the output with pin kind 2; the two inputs before it have kind 1. The ids must
    // follow the same order as lib.pins.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(pins[i].variable, lib.pins.at(k.function)[i]);
      EXPECT_STREQ(pins[i].name, pinNames[i]);
      EXPECT_EQ(pins[i].pinKind, i == 2 ? 2u : 1u);
      EXPECT_EQ(pins[i].attribute996, 6u);
      EXPECT_EQ(pins[i].attribute538, 0u);  // not in the interface list
      EXPECT_STREQ(pins[i].text1, "first");
      // The text has exactly 16 characters, so this comparison also proves that a terminating zero
      // follows the sixteenth.
      EXPECT_STREQ(pins[i].text4, "sixteen-chars-xx");
    }
  }
  // A command and a status serve as function types with their names.
  OutSfcFunctionType out{};
  SfcFunctionNameVector related;
  SfcFunctionTypeParaVector pins;
  ASSERT_EQ(read(sfc_FunctionTypeInterfaceGetV8_2(lib.command, &out, &related, &pins, kOwn)).id, RES_OK);
  EXPECT_EQ(out.command, 1u);
  EXPECT_STREQ(out.commandName, "CMD1");
  EXPECT_EQ(out.standard, 0u);
  EXPECT_EQ(out.module, 0u);
  EXPECT_EQ(related.Size(), 0);
  ASSERT_EQ(pins.Size(), 2);
  EXPECT_STREQ(pins[0].name, "EXEC");
  EXPECT_STREQ(pins[1].name, "DONE");
  // The variables still hold the command's result. That command falls back to 0 and the pins go
  // from 2 to none shows that each call replaces what was there.
  ASSERT_EQ(read(sfc_FunctionTypeInterfaceGetV8_2(lib.status, &out, &related, &pins, kOwn)).id, RES_OK);
  EXPECT_EQ(out.command, 0u);
  EXPECT_EQ(out.status, 1u);
  EXPECT_STREQ(out.statusName, "STAT1");
  EXPECT_EQ(pins.Size(), 0);
}

TEST_F(FunctionTypes, InterfaceRefusals) {
  OutSfcFunctionType out{};
  SfcFunctionNameVector related;
  SfcFunctionTypeParaVector pins;
  // A module of the right kind but without the standard mark. It must be refused as not supported,
  // unlike the ids below whose kind is already wrong.
  std::uint64_t plain = tvtest::addCtrlModule(lib.resource, "PLAIN", 0, false, "");
  struct Case {
    std::uint64_t id;
    std::uint32_t code;
  };
  for (const Case& k : {Case{lib.pins.at("ADD")[0], RES_WRONG_KIND}, Case{plant.cpu, RES_WRONG_KIND},
                        Case{0, RES_WRONG_KIND}, Case{plain, RES_NOT_SUPPORTED}}) {
    EXPECT_EQ(read(sfc_FunctionTypeInterfaceGetV8_2(k.id, &out, &related, &pins, kOwn)).id, k.code) << k.id;
    EXPECT_EQ(pins.Size(), 0);
  }
  EXPECT_EQ(read(sfc_FunctionTypeInterfaceGetV8_2(lib.command, &out, nullptr, &pins, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(sfc_FunctionTypeInterfaceGetV8_2(lib.command, nullptr, &related, &pins, kOwn)).id,
            RES_INVALID_VALUE);
}

TEST_F(FunctionTypes, ParameterAttributes) {
  OutSfcFunctionTypePara out;
  std::memset(&out, 0x5A, sizeof out);
  std::uint64_t pin = lib.pins.at("SUB")[2];
  ASSERT_EQ(read(sfc_FunctionTypeParameterAttributesGetV8_2(pin, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(out.variable, pin);
  EXPECT_STREQ(out.name, "OUT");
  EXPECT_EQ(out.pinKind, 2u);
  EXPECT_EQ(out.attribute996, 6u);
  // The read of a single pin delivers this attribute, while the interface call leaves it at 0.
  EXPECT_EQ(out.attribute538, 5u);
  EXPECT_STREQ(out.text1, "first");
  EXPECT_STREQ(out.text2, "");
  EXPECT_STREQ(out.text4, "sixteen-chars-xx");
  // A module is no pin. The refusal also clears the output, which still held the pin's id from the
  // successful read.
  EXPECT_EQ(read(sfc_FunctionTypeParameterAttributesGetV8_2(lib.modules.at("SUB"), &out, kOwn)).id, RES_WRONG_KIND);
  EXPECT_EQ(out.variable, 0u);
  EXPECT_EQ(read(sfc_FunctionTypeParameterAttributesGetV8_2(pin, nullptr, kOwn)).id, RES_INVALID_VALUE);
}

}  // namespace
}  // namespace function_types_test
