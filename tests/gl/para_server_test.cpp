// The server beneath the parameter functions: the wired mark of an input's
// flag byte, the names of the data type codes and the fuller value setter.
#include <cstring>
#include <set>
#include <string>

#include <morrin.h>
#include <records/para.h>

#include "support/paras.h"

namespace para_server_test {
namespace {

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

class ParaServer : public tvtest::ParaChart {
 protected:
  std::uint8_t flags(std::uint64_t para) {
    tvtest::Tx tx(TM_READ);
    const void* rec = nullptr;
    EXPECT_EQ(id(tms_ObjectRead(tx.h(), para, &rec)), 0u);
    return rec ? talvex::rec::para::flags.get(rec) : 0xFF;
  }
};

TEST_F(ParaServer, AnInputIsMarkedWiredExactlyWhileAConnectionFeedsIt) {
  EXPECT_EQ(flags(b1In2) & 0x97, 0);     // a value of its own, not wired
  EXPECT_EQ(flags(b2In1) & 0x97, 0x04);  // fed by B1.OUT
  EXPECT_EQ(flags(b1Out) & 0x97, 0);
  {
    tvtest::Tx tx;
    ASSERT_EQ(id(srv_ValueSet(tx.h(), 0, b1In1, "1", nullptr, 0, 0, nullptr)), 0u);
    ASSERT_EQ(id(srv_ValueReset(tx.h(), b1In1, 0)), 0u);  // the value comes from the type
    tx.commit();
  }
  EXPECT_EQ(flags(b1In1) & 0x97, 0x01);
  const std::uint64_t wire = tvtest::connect(tvtest::paraOf(b2, "OUT"), b1In1);
  EXPECT_EQ(flags(b1In1) & 0x97, 0x04);  // wired: nothing else under the mask
  {
    tvtest::Tx tx;
    ASSERT_EQ(id(srv_ConnectionDelete(tx.h(), wire)), 0u);
    tx.commit();
  }
  EXPECT_EQ(flags(b1In1) & 0x97, 0x01);  // unwired: its value from the type again
  // Deleting the block that feeds an input unwires it.
  {
    tvtest::Tx tx;
    ASSERT_EQ(id(srv_BlockDelete(tx.h(), b1)), 0u);
    tx.commit();
  }
  EXPECT_EQ(flags(b2In1) & 0x97, 0);
}

TEST_F(ParaServer, EveryDataTypeCodeOfAParameterTypeHasAName) {
  std::set<std::string> names;
  tvtest::Tx tx(TM_READ);
  int codes = 0;
  for (int lo_hi[][2] = {{1, 8}, {16, 22}, {33, 35}, {43, 44}, {49, 52}, {64, 72}, {80, 85}}; auto& range : lo_hi) {
    for (int code = range[0]; code <= range[1]; ++code, ++codes) {
      char text[32] = {};
      ASSERT_EQ(id(srv_DataTypeConvertToString(tx.h(), static_cast<std::uint16_t>(code), text)), 0u) << code;
      EXPECT_EQ(std::string(text).rfind("DT_", 0), 0u) << code;
      EXPECT_GT(std::strlen(text), 3u) << code;
      EXPECT_LE(std::strlen(text), 3u + 16u) << code;  // fits the readers' type text
      names.insert(text);
    }
  }
  EXPECT_EQ(names.size(), static_cast<std::size_t>(codes));  // each its own name
  for (int code : {0, 9, 36, 86}) {
    char text[32] = {};
    EXPECT_EQ(id(srv_DataTypeConvertToString(tx.h(), static_cast<std::uint16_t>(code), text)), RES_INVALID_VALUE)
        << code;
  }
}

// A parameter's attributes show its data type by name: a failed naming is
// the read's failure, never an empty type text with success.
TEST_F(ParaServer, AFailedDataTypeNameFailsTheParameterRead) {
  tvtest::Tx tx(TM_READ);
  alignas(8) std::uint8_t attributes[SRV_PARA_ATTRIBUTES_SIZE] = {};
  ASSERT_EQ(id(srv_ParaGet(tx.h(), b1In2, attributes)), 0u);
  morrin_ctl_FailCall("srv_DataTypeConvertToString", 1, 0x10077);
  const std::uint64_t r = srv_ParaGet(tx.h(), b1In2, attributes);
  morrin_ctl_Reset();
  EXPECT_EQ(id(r), 0x10077u);
}

TEST_F(ParaServer, TheValueSetterUsesEveryArgument) {
  tvtest::Tx tx;
  char previous[8] = {};
  std::int32_t changed = -1;
  // The context must own the object.
  EXPECT_EQ(id(srv_ValueSet(tx.h(), b2, b1In2, "5", previous, sizeof previous, 0, &changed)), RES_INVALID_VALUE);
  ASSERT_EQ(id(srv_ValueSet(tx.h(), b1, b1In2, "5", previous, sizeof previous, 0, &changed)), 0u);
  EXPECT_STREQ(previous, "INT#0");
  EXPECT_EQ(changed, 1);
  ASSERT_EQ(id(srv_ValueSet(tx.h(), b1, b1In2, "5", previous, 4, 0, &changed)), 0u);
  EXPECT_STREQ(previous, "INT");  // cut to the room given
  EXPECT_EQ(changed, 0);
  // A wired input takes a value only with a non-zero flag.
  EXPECT_EQ(id(srv_ValueSet(tx.h(), 0, b2In1, "1.5", nullptr, 0, 0, nullptr)), SRV_VALUE_NOT_SETTABLE);
  EXPECT_EQ(id(srv_ValueSet(tx.h(), 0, b2In1, "1.5", nullptr, 0, 1, nullptr)), 0u);
  EXPECT_EQ(id(srv_ValueSet(tx.h(), 0, b2In1, nullptr, nullptr, 0, 1, nullptr)), TMS_BAD_ARGUMENT);
}

}  // namespace
}  // namespace para_server_test
