// Single variables added to IEC types at a place, and renamed: where each
// direction lands, the refusals that create nothing, and the type's counters
// and length bytes.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <records/block_type.h>
#include <records/para_type.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/iec_writes.h"

namespace var_writers_test {
namespace {

using tvtest::read;
namespace bt = talvex::rec::block_type;
namespace pt = talvex::rec::para_type;
// Passed as the last argument of the iec_ calls in these tests. No helper keeps a Tx open across
// such a call, so stored data is read back after the write has returned.
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

// Gives a test one plant and one function-block type T whose variables stand in the order I1, I2,
// M, X. The helpers read the stored result back by name or id, so a test can compare the order,
// the counters and single fields after a write.
class IecVarWriters : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    // The plant has to exist before the type, because plant.cpu is the owner the type is written
    // under.
    plant = tvtest::makePlant(CF_IEC);
    // A type with inputs I1, I2, in-out M and output X.
    IecFbTypeDesc d = descs.fbType("T", descs.inputs({{"I1", 2}, {"I2", 2}}), descs.inputs({{"M", 2}}),
                                   descs.outputs({{"X", 2}}));
    // A fatal failure here makes GoogleTest skip the test body, so no test runs with type still 0.
    ASSERT_EQ(read(iec_FunctionBlockTypeWrite(plant.cpu, &d, &type, kOwn)).id, RES_OK);
  }

  // Walks the owner's variables with MODE_FIRST, then MODE_NEXT, and returns their names in stored
  // order. RES_LAST_ITEM still delivers a variable, so its name is recorded before the loop ends.
  // Another code ends the walk at once, and an error therefore shows up as a list that is too
  // short.
  std::vector<std::string> members(std::uint64_t owner) {
    std::vector<std::string> names;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t v = 0;
      std::int32_t kind = 0;
      std::uint32_t e = read(iec_VarTypesGet(mode, ISEL_ALL, owner, &v, &kind, kOwn)).id;
      if (e != RES_OK && e != RES_LAST_ITEM) break;
      // Lives for one round of the loop, so it is closed before the next iec_VarTypesGet.
      tvtest::Tx tx(TM_READ);
      const void* r = nullptr;
      EXPECT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), v, &r)), 0u);
      char name[25] = {};
      pt::name.get(r, name, sizeof name);
      names.push_back(name);
      if (e == RES_LAST_ITEM) break;
    }
    return names;
  }
  // Looks the name up in the fixture's type. A failed lookup is reported without stopping the
  // test, and the id then keeps its start value 0 unless the call wrote one.
  std::uint64_t member(const char* name) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t id = 0;
    EXPECT_EQ(rms_ErrorIdGet(srv_ParaTypeIdGet(tx.h(), name, type, 0, 0, &id, 0)), 0u) << name;
    return id;
  }
  // Reads one field of the stored record. The helper returns a value, so it cannot use ASSERT; a
  // null record yields a value-initialised result instead of being read through.
  template <typename Field>
  auto field(std::uint64_t id, const Field& f) {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), id, &r)), 0u);
    return r ? f.get(r) : decltype(f.get(r)){};
  }

  tvtest::Plant plant;
  std::uint64_t type = 0;
  tvtest::IecDescs descs;
};

// The type as position puts a variable at the front of its own direction's section, while a
// variable as position puts the new one directly behind it. From I1, I2, M, X, the output O goes
// before X, the in-out N before M, I0 before I1, and J behind I1.
TEST_F(IecVarWriters, EachDirectionLandsInItsPlace) {
  std::uint64_t para = 0;
  // An output with the type as position: after M, before X.
  ASSERT_EQ(read(iec_OutVarTypeWrite(type, type, descs.outputs({{"O", 2}}), &para, kOwn)).id, RES_OK);
  EXPECT_EQ(members(type), (std::vector<std::string>{"I1", "I2", "M", "O", "X"}));
  // An in-out with the type as position: after I2.
  ASSERT_EQ(read(iec_InOutVarTypeWrite(type, type, descs.inputs({{"N", 2}}), &para, kOwn)).id, RES_OK);
  EXPECT_EQ(members(type), (std::vector<std::string>{"I1", "I2", "N", "M", "O", "X"}));
  // An input with the type as position: first.
  ASSERT_EQ(read(iec_InVarTypeWrite(type, type, descs.inputs({{"I0", 2}}), &para, kOwn)).id, RES_OK);
  // An input after a given input.
  ASSERT_EQ(read(iec_InVarTypeWrite(type, member("I1"), descs.inputs({{"J", 2}}), &para, kOwn)).id, RES_OK);
  EXPECT_EQ(members(type), (std::vector<std::string>{"I0", "I1", "J", "I2", "N", "M", "O", "X"}));
  // para holds the id from the last write, which is J, an input.
  EXPECT_EQ(field(para, pt::direction), 1);
  // The counters follow: 8 in all, 4 inputs, 2 in-outs, 2 outputs.
  EXPECT_EQ(field(type, bt::paraCount), 8);
  EXPECT_EQ(field(type, bt::inputs), 4);
  EXPECT_EQ(field(type, bt::inOuts), 2);
  EXPECT_EQ(field(type, bt::outputs), 2);
  // In-outs do not count as visible inputs: the value is 4, not 4 + 2.
  EXPECT_EQ(field(type, bt::visibleInputs), 4);
  EXPECT_EQ(field(type, bt::visibleOutputs), 2);
}

// Each case checks both halves of the result, the id and the location, and then that the database
// dump is the same as before the call.
TEST_F(IecVarWriters, RefusalsCreateNothing) {
  std::uint64_t chartType = 0;
  IecFbTypeDesc single = descs.fbType("S1", descs.inputs({{"A", 2}}), nullptr, nullptr);
  // Set on the description before the write, with input A already in place, so that adding B would
  // make a second one.
  single.singleInput = 1;
  std::uint64_t singleType = 0;
  ASSERT_EQ(read(iec_FunctionBlockTypeWrite(plant.cpu, &single, &singleType, kOwn)).id, RES_OK);
  IecFbTypeDesc used = descs.fbType("USED", descs.inputs({{"A", 2}}), nullptr, nullptr);
  ASSERT_EQ(read(iec_FunctionBlockTypeWrite(plant.cpu, &used, &chartType, kOwn)).id, RES_OK);
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "C1");
  // This instance is what locks the type USED. Despite its name, chartType holds that
  // function-block type and not a chart.
  tvtest::makeBlock(chart, chartType, "B1");
  struct Case {
    const char* what;
    std::uint32_t id;
    // Tells apart refusals that share an id: 65555 comes back at 28, 26 and 29 for three different
    // position errors.
    std::uint16_t location;
    // Deferred, so that the lookup of I1 and the write run in the loop below, after the dump has
    // been taken.
    std::function<std::uint64_t(std::uint64_t*)> call;
  };
  std::vector<Case> cases = {
      {"an output after an input", 65555, 28,
       [&](std::uint64_t* p) { return iec_OutVarTypeWrite(type, member("I1"), descs.outputs({{"O", 2}}), p, kOwn); }},
      {"a position of another type", 65555, 26,
       [&](std::uint64_t* p) { return iec_InVarTypeWrite(singleType, member("I1"), descs.inputs({{"O", 2}}), p, kOwn); }},
      {"another type as position", 65555, 29,
       [&](std::uint64_t* p) { return iec_InVarTypeWrite(type, singleType, descs.inputs({{"O", 2}}), p, kOwn); }},
      {"a type with an instance", 65571, 23,
       [&](std::uint64_t* p) { return iec_InVarTypeWrite(chartType, chartType, descs.inputs({{"O", 2}}), p, kOwn); }},
      {"a second input of a single-input type", 65539, 31,
       [&](std::uint64_t* p) { return iec_InVarTypeWrite(singleType, singleType, descs.inputs({{"B", 2}}), p, kOwn); }},
      {"a name the type has", 65539, 20,
       [&](std::uint64_t* p) { return iec_InVarTypeWrite(type, type, descs.inputs({{"M", 2}}), p, kOwn); }},
      {"a STRING without length", RES_STRING_LENGTH_REFUSED, 39,
       [&](std::uint64_t* p) { return iec_OutVarTypeWrite(type, type, descs.outputs({{"O", 64}}), p, kOwn); }},
      {"a block as position", RES_WRONG_POSITION_KIND, 4,
       [&](std::uint64_t* p) { return iec_InVarTypeWrite(type, chart, descs.inputs({{"O", 2}}), p, kOwn); }},
      {"a chart as type", RES_NOT_BLOCK_TYPE, 3,
       [&](std::uint64_t* p) { return iec_InVarTypeWrite(chart, type, descs.inputs({{"O", 2}}), p, kOwn); }},
  };
  for (const Case& c : cases) {
    // Taken anew for each case, so a case that did change something would not make the following
    // ones fail too.
    std::string before = quassel_ctl_Dump();
    std::uint64_t para = 0;
    auto w = read(c.call(&para));
    EXPECT_EQ(w.id, c.id) << c.what;
    EXPECT_EQ(w.location, c.location) << c.what;
    EXPECT_EQ(quassel_ctl_Dump(), before) << c.what;
  }
}

TEST_F(IecVarWriters, OnlyInputsAndInOutsRefreshTheLengthBytes) {
  // The values before the writes. The long output name must leave them alone, the long input name
  // must not.
  std::uint8_t len1 = field(type, bt::paraTypeLen1), len2 = field(type, bt::paraTypeLen2);
  std::uint64_t para = 0;
  ASSERT_EQ(read(iec_OutVarTypeWrite(type, type, descs.outputs({{"A_LONG_OUTPUT_NAME", 2}}), &para, kOwn)).id,
            RES_OK);
  EXPECT_EQ(field(type, bt::paraTypeLen1), len1);
  EXPECT_EQ(field(type, bt::paraTypeLen2), len2);
  ASSERT_EQ(read(iec_InVarTypeWrite(type, type, descs.inputs({{"A_LONG_INPUT_NAME", 2}}), &para, kOwn)).id, RES_OK);
  std::uint8_t fresh1 = 0, fresh2 = 0;
  {
    // Computes the lengths from the type as it now stands. The block closes this transaction
    // before field opens its own.
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(rms_ErrorIdGet(srv_ParaTypeLenGet(tx.h(), type, &fresh1, &fresh2)), 0u);
  }
  EXPECT_EQ(field(type, bt::paraTypeLen1), fresh1);
  EXPECT_EQ(field(type, bt::paraTypeLen2), fresh2);
  // Without this the two comparisons above could also hold if the bytes had not been refreshed at
  // all.
  EXPECT_NE(fresh1, len1);
}

TEST_F(IecVarWriters, AMarkedVariableMarksTheType) {
  std::uint64_t para = 0;
  auto mcBlock = [&] {
    tvtest::Tx tx(TM_READ);
    // Starts at -1, so a call that leaves it unwritten cannot pass for 0 or 1.
    std::int32_t v = -1;
    EXPECT_EQ(rms_ErrorIdGet(srv_AttrGet(tx.h(), type, "m_cBlock", &v)), 0u);
    return v;
  };
  EXPECT_EQ(mcBlock(), 0);
  ASSERT_EQ(read(iec_OutVarTypeWrite(type, type, descs.outputs({{"Q", 2, 0, -1, 1, 1}}), &para, kOwn)).id, RES_OK);
  EXPECT_EQ(mcBlock(), 1);
  // R carries no mark, and adding it must not clear the one that Q left on the type.
  ASSERT_EQ(read(iec_OutVarTypeWrite(type, type, descs.outputs({{"R", 2}}), &para, kOwn)).id, RES_OK);
  EXPECT_EQ(mcBlock(), 1);
}

TEST_F(IecVarWriters, RenamesAVariableType) {
  std::uint64_t m = member("M");
  char same[IEC_VAR_NAME_SIZE] = "M";
  // Renaming to the present name is refused with the same id as a name another variable holds.
  auto w = read(iec_VarTypeUpdate(&m, same, kOwn));
  EXPECT_EQ(w.id, 65539u);
  EXPECT_EQ(w.location, 21);
  // X is an output and M an in-out, so the names must differ across directions too.
  char taken[IEC_VAR_NAME_SIZE] = "X";
  EXPECT_EQ(read(iec_VarTypeUpdate(&m, taken, kOwn)).id, 65539u);
  // Read before the rename, to show that the rename changes the name and neither the data type
  // nor, in the list below, the place.
  std::uint16_t dataType = field(m, pt::dataType);
  char fresh[IEC_VAR_NAME_SIZE] = "MIDDLE";
  ASSERT_EQ(read(iec_VarTypeUpdate(&m, fresh, kOwn)).id, RES_OK);
  EXPECT_EQ(members(type), (std::vector<std::string>{"I1", "I2", "MIDDLE", "X"}));
  EXPECT_EQ(field(m, pt::dataType), dataType);
  char tooLong[IEC_VAR_NAME_SIZE];  // no closing zero inside the buffer
  std::memset(tooLong, 'A', sizeof tooLong);
  EXPECT_EQ(read(iec_VarTypeUpdate(&m, tooLong, kOwn)).id, RES_INVALID_VALUE);
  // fresh is a well-formed name, so this refusal comes from the object's kind. It also comes
  // before the check for a taken name, since the type already has MIDDLE.
  std::uint64_t notPara = type;
  w = read(iec_VarTypeUpdate(&notPara, fresh, kOwn));
  EXPECT_EQ(w.id, RES_NOT_PARA_TYPE);
  EXPECT_EQ(w.location, 3);
}

}  // namespace
}  // namespace var_writers_test
