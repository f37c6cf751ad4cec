// The SFC runtime's system block types of a program replaced: refused while
// the program holds an SFC type or lacks "@SFC_RTS", else every system type
// renewed, reported in the handed-over messages, and the interpreter set.
#include <cstring>
#include <set>
#include <string>

#include <records/block_type.h>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/charts.h"
#include "support/client.h"

namespace system_types_test {
namespace {

using tvtest::read;
namespace bt = talvex::rec::block_type;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

class SystemTypes : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    plant = tvtest::makePlant(CF_Y5);
    rts = tvtest::makeBlockType(plant.cpu, "@SFC_RTS", {{"IN"}}, {{"OUT"}});
    helper = tvtest::makeBlockType(plant.cpu, "@SFC_STEP", {{"IN"}}, {{"OUT"}});
    plain = tvtest::makeBlockType(plant.cpu, "ADD", {{"IN"}}, {{"OUT"}});
    chart = tvtest::makeChart(plant.cpu, "C1");
  }
  static std::string stamp(std::uint64_t type) {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), type, &r)), 0u);
    char s[6] = {};
    if (r) bt::interfaceStamp.get(r, s);
    return std::string(s, 6);
  }
  static void markSfc(std::uint64_t type) {
    tvtest::Tx tx;
    void* r = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), type, &r)), 0u);
    bt::typeClass.set(r, 1);
    tx.commit();
  }
  tvtest::Plant plant;
  std::uint64_t rts = 0, helper = 0, plain = 0, chart = 0;
};

TEST_F(SystemTypes, EverySystemTypeIsRenewedAndReported) {
  const std::string rtsBefore = stamp(rts), helperBefore = stamp(helper), plainBefore = stamp(plain);
  intptr_t messages = 77;
  // Any object of the CPU names it.
  ASSERT_EQ(read(sfc_SfcSystemBlocktypeReplace(chart, &messages, kOwn)).id, RES_OK);
  EXPECT_NE(stamp(rts), rtsBefore);
  EXPECT_NE(stamp(helper), helperBefore);
  EXPECT_EQ(stamp(plain), plainBefore) << "a type of the user stays as it is";
  ASSERT_NE(messages, 0);
  const auto* list = reinterpret_cast<const SrvMessage*>(messages);
  std::set<std::string> texts;
  for (int i = 0; i < 3; ++i) texts.insert(std::to_string(list[i].object == rts) + list[i].text);
  srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
  EXPECT_EQ(texts, (std::set<std::string>{"1@SFC_RTS: replaced", "0@SFC_STEP: replaced", "0@SFC_STEP: imported"}));
  // The program's generation data, made with the CPU, names the interpreter FB.
  tvtest::Tx tx(TM_READ);
  std::uint64_t sfb = 0;
  EXPECT_EQ(rms_ErrorIdGet(srv_Y5FB300Get(tx.h(), plant.cpu, &sfb)), 0u);
  EXPECT_NE(sfb, 0u);
}

TEST_F(SystemTypes, RefusedWithAnSfcTypeOrWithoutTheRuntimeType) {
  // Without "@SFC_RTS": told so, the messages location cleared.
  const tvtest::Plant bare = tvtest::makePlant(CF_Y5);
  intptr_t messages = 77;
  std::string before = quassel_ctl_Dump();
  EXPECT_EQ(read(sfc_SfcSystemBlocktypeReplace(bare.cpu, &messages, kOwn)).id, 0x10046u);
  EXPECT_EQ(messages, 0);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  // An SFC type in the program: refused before anything, messages untouched.
  markSfc(plain);
  before = quassel_ctl_Dump();
  messages = 77;
  EXPECT_EQ(read(sfc_SfcSystemBlocktypeReplace(plant.cpu, &messages, kOwn)).id, 0x1007Bu);
  EXPECT_EQ(messages, 77);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  EXPECT_EQ(read(sfc_SfcSystemBlocktypeReplace(plant.cpu, nullptr, kOwn)).id, RES_INVALID_VALUE);
}

TEST_F(SystemTypes, AFailingStepLeavesTheTypesAsTheyWere) {
  const std::string before = quassel_ctl_Dump();
  for (const char* step : {"srv_SfcInterpreterAndReferencedBlocktypesReplace", "srv_SfcBlocktypeImportlistCreate",
                           "srv_SfcBlockTypeReplace"}) {
    SCOPED_TRACE(step);
    morrin_ctl_FailCall(step, 1, RES_NO_MEMORY);
    intptr_t messages = 77;
    auto w = read(sfc_SfcSystemBlocktypeReplace(plant.cpu, &messages, kOwn));
    EXPECT_EQ(w.id, RES_NO_MEMORY);
    EXPECT_EQ(messages, 0);
    EXPECT_EQ(quassel_ctl_Dump(), before);
  }
  // With the caller's transaction the caller decides: an abort keeps them.
  {
    tvtest::Tx tx;
    intptr_t messages = 0;
    ASSERT_EQ(read(sfc_SfcSystemBlocktypeReplace(plant.cpu, &messages, tx.h())).id, RES_OK);
    EXPECT_NE(messages, 0);
    srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
  }
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

}  // namespace
}  // namespace system_types_test
