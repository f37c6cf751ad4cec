// The EM type's attributes and the order of its parameter types: batch
// attributes, default control strategy, setpoints of a control strategy,
// contact block types, rename, move, delete, enumeration removal, names and
// prefixes.
#include <gtest/gtest.h>

#include "em_fixture.h"
#include "records/block_type.h"

namespace attributes_order_test {
namespace {

using namespace emtest;
using tvtest::read;

class EmAttributes : public EmFixture {
 protected:
  void SetUp() override {
    EmFixture::SetUp();
    cs1 = cs("CS1");
    cs2 = cs("CS2");
    cs3 = cs("CS3");
    sp1 = sp("SP1", EDT_REAL, "SP1", "1.5");
  }
  std::string strategiesOf(std::uint64_t container, std::uint64_t para, tvtest::Word* end) {
    std::string seen;
    TvObjectId id = 0;
    OutEmParaType out;
    for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
      auto w = read(em_ControlStrategiesGet(container, para, mode, &id, &out, kOwn));
      if (w.id != 0) {
        *end = w;
        return seen;
      }
      seen += std::string(out.name) + " ";
    }
  }
  std::uint64_t cs1 = 0, cs2 = 0, cs3 = 0, sp1 = 0;
};

TEST_F(EmAttributes, SetpointTakenOutOfAControlStrategy) {
  std::string stamp = stampOf(bt);
  ASSERT_EQ(read(em_CSSetpointsSet(bt, cs2, sp1, 0, kOwn)).id, 0u);
  EXPECT_NE(stampOf(bt), stamp);
  tvtest::Word end{};
  EXPECT_EQ(strategiesOf(0, sp1, &end), "CS1 CS3 ");
  EXPECT_EQ(end.id, RES_NO_ITEM);
  EXPECT_EQ(end.location, 21);
  // The setpoints of a control strategy.
  auto listOf = [&](std::uint64_t strategy) {
    std::string seen;
    TvObjectId found = 0;
    for (int mode = MODE_FIRST; read(em_CSSetpointsGet(&found, &strategy, mode, 0, kOwn)).id == 0; mode = MODE_NEXT)
      seen += std::to_string(found == sp1) + " ";
    return seen;
  };
  EXPECT_EQ(listOf(cs3), "1 ");
  EXPECT_EQ(listOf(cs2), "");
  // For one block only: the block's own mask.
  ASSERT_EQ(read(em_CSSetpointsSet(block, cs1, sp1, 0, kOwn)).id, 0u);
  EXPECT_EQ(strategiesOf(block, sp1, &end), "CS3 ");
  EXPECT_EQ(strategiesOf(0, sp1, &end), "CS1 CS3 ");
  // A control strategy as the setpoint, and a setpoint as the control strategy.
  auto w = read(em_CSSetpointsSet(bt, cs2, cs1, 1, kOwn));
  EXPECT_EQ(w.id, RES_STRING_LENGTH_REFUSED);
  EXPECT_EQ(w.location, 15);
  w = read(em_CSSetpointsGet(nullptr, &sp1, MODE_FIRST, 0, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 10);
}

TEST_F(EmAttributes, DefaultControlStrategyByVersion) {
  version(6999);
  auto w = read(em_DefaultCSSet(bt, cs2, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 3);
  TvObjectId id = 77;
  w = read(em_DefaultCSGet(bt, &id, kOwn));
  EXPECT_EQ(w.id, 0u);  // old data: no default, and no failure
  EXPECT_EQ(id, 0u);
  version(7000);
  ASSERT_EQ(read(em_DefaultCSSet(bt, cs2, kOwn)).id, 0u);
  std::int32_t number = 0;
  ASSERT_EQ(read(em_DefaultCSNumberGet(bt, &number, kOwn)).id, 0u);
  EXPECT_EQ(number, 2);
  ASSERT_EQ(read(em_DefaultCSGet(bt, &id, kOwn)).id, 0u);
  EXPECT_EQ(id, cs2);
  // A block reads its block type's; a number past the control strategies fails at 60.
  ASSERT_EQ(read(em_DefaultCSGet(block, &id, kOwn)).id, 0u);
  EXPECT_EQ(id, cs2);
  ASSERT_EQ(read(em_DefaultCSNumberSet(bt, 5, kOwn)).id, 0u);
  w = read(em_DefaultCSGet(bt, &id, kOwn));
  EXPECT_EQ(w.id, RES_CALLEE_FAILED);  // the walk's end is a failure here, of failure class
  EXPECT_EQ(w.location, 60);
  // Id 0 stores 0; an id that is no control strategy walks to the end; an EM type ends at 70.
  ASSERT_EQ(read(em_DefaultCSSet(bt, 0, kOwn)).id, 0u);
  ASSERT_EQ(read(em_DefaultCSNumberGet(bt, &number, kOwn)).id, 0u);
  EXPECT_EQ(number, 0);
  w = read(em_DefaultCSSet(bt, sp1, kOwn));
  EXPECT_EQ(w.location, 50);
  w = read(em_DefaultCSSet(emType(), cs1, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 70);
  // A block type without EM data.
  std::uint64_t other = tvtest::makeBlockType(plant.cpu, "PUMP", {{"EN", SRV_DT_BOOL}}, {});
  w = read(em_DefaultCSGet(other, &id, kOwn));
  EXPECT_EQ(w.id, RES_NO_ITEM);
  EXPECT_EQ(w.location, 20);
}

TEST_F(EmAttributes, DeleteMoveAndRename) {
  // Moving before itself is refused; position 0 is the front.
  auto w = read(em_ParaTypeMove(0, sp1, sp1, kOwn));
  EXPECT_EQ(w.id, 0x100CAu);
  EXPECT_EQ(w.location, 20);
  ASSERT_EQ(read(em_ParaTypeMove(0, sp1, 0, kOwn)).id, 0u);
  EXPECT_EQ(list(256), "SP1,CS1,CS2,CS3");
  ASSERT_EQ(read(em_ParaTypeMove(0, cs1, cs3, kOwn)).id, 0u);
  EXPECT_EQ(list(256), "SP1,CS2,CS3,CS1");
  w = read(em_ParaTypeMove(0, cs1, chart, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 15);

  // A rename to the current name changes nothing, not even a stamp.
  std::string stamp = stampOf(bt);
  ASSERT_EQ(read(em_ParaTypeRename(0, sp1, name("SP1"), kOwn)).id, 0u);
  EXPECT_EQ(stampOf(bt), stamp);
  w = read(em_ParaTypeRename(0, sp1, name("CS2"), kOwn));
  EXPECT_EQ(w.id, 0x10003u);
  EXPECT_EQ(w.location, 30);
  ASSERT_EQ(read(em_ParaTypeRename(1, sp1, name("Setpoint"), kOwn)).id, 0u);
  EXPECT_EQ(list(2), "SP1");
  ASSERT_EQ(read(em_ParaTypeRename(0, sp1, name("Setpoint"), kOwn)).id, 0u);
  EXPECT_EQ(list(2), "Setpoint");
  EXPECT_NE(stampOf(bt), stamp);
}

TEST_F(EmAttributes, DeletingTheLastParameterTypeRemovesTheEmType) {
  std::uint64_t other = tvtest::makeBlockType(plant.cpu, "PUMP", {{"EN", SRV_DT_BOOL}}, {});
  std::uint64_t pump = tvtest::makeBlock(chart, other, "P1");
  TvObjectId only = 0;
  auto r = setpoint(EDT_INT, "LEVEL", "3");
  ASSERT_EQ(read(em_SetpointInsertV6_2(0, other, name("Level"), r, 0, &only, kOwn)).id, 0u);
  ASSERT_NE(tvtest::paraOf(pump, "LEVEL"), 0u);
  TvObjectId em = 0;
  ASSERT_EQ(read(em_EMTypeGet(other, &em, kOwn)).id, 0u);
  // Check-only leaves both.
  ASSERT_EQ(read(em_ParaTypeDelete(1, only, kOwn)).id, 0u);
  TvObjectId still = 0;
  EXPECT_EQ(read(em_EMTypeGet(other, &still, kOwn)).id, 0u);
  EXPECT_EQ(still, em);
  ASSERT_EQ(read(em_ParaTypeDelete(0, only, kOwn)).id, 0u);
  auto w = read(em_EMTypeGet(other, &still, kOwn));
  EXPECT_EQ(w.id, RES_NO_ITEM);
  // The bound parameter left the block with it.
  TvObjectId para = 0;
  EXPECT_NE(read(gl_ParaIdGet(pump, "LEVEL", &para, kOwn)).id, 0u);
  // Deleting one of several keeps the EM type.
  ASSERT_EQ(read(em_ParaTypeDelete(0, cs2, kOwn)).id, 0u);
  EXPECT_EQ(list(256), "CS1,CS3,SP1");
  w = read(em_ParaTypeDelete(0, bt, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 10);
}

TEST_F(EmAttributes, EnumRemoval) {
  std::uint64_t on = sp("ON", EDT_BOOL, "ON");
  EmEnumText text{};
  std::strcpy(text.text, "Closed");
  ASSERT_EQ(read(em_EnumInsert(0, on, text, 0, kOwn)).id, 0u);
  auto w = read(em_EnumRemove(0, sp1, text, 0, kOwn));
  EXPECT_EQ(w.id, RES_NOT_SUPPORTED);
  EXPECT_EQ(w.location, 15);
  w = read(em_EnumRemove(0, cs1, text, 0, kOwn));
  EXPECT_EQ(w.location, 17);
  ASSERT_EQ(read(em_EnumRemove(1, on, text, 0, kOwn)).id, 0u);
  OutEmEnum e;
  ASSERT_EQ(read(em_EnumsGet(MODE_FIRST, on, &e, kOwn)).id, 0u);
  EXPECT_STREQ(e.text, "Closed");
  ASSERT_EQ(read(em_EnumRemove(0, on, text, 0, kOwn)).id, 0u);
  ASSERT_EQ(read(em_EnumsGet(MODE_FIRST, on, &e, kOwn)).id, 0u);
  EXPECT_STREQ(e.text, "FALSE");
}

TEST_F(EmAttributes, BatchAttributes) {
  std::int32_t value = 9;
  auto w = read(em_BatchCategorySet(bt, 4, kOwn));
  EXPECT_EQ(w.id, 0x10016u);  // a function-block type
  EXPECT_EQ(w.location, 25);
  ASSERT_EQ(read(em_BatchAttrManualSet(bt, 1, kOwn)).id, 0u);
  ASSERT_EQ(read(em_BatchAttrManualGet(bt, &value, kOwn)).id, 0u);
  EXPECT_EQ(value, 1);
  {
    tvtest::Tx tx;
    void* rec = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), bt, &rec)).id, 0u);
    talvex::rec::block_type::typeClass.set(rec, 1);
    tx.commit();
  }
  ASSERT_EQ(read(em_BatchCategorySet(bt, 0x1234, kOwn)).id, 0u);
  ASSERT_EQ(read(em_BatchCategoryGet(bt, &value, kOwn)).id, 0u);
  EXPECT_EQ(value, 0x1234);
  w = read(em_BatchCategoryGet(block, &value, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(value, 0);
}

TEST_F(EmAttributes, ContactBlockTypes) {
  ASSERT_EQ(read(em_ContactBlockTypeUpdate(bt, "VALVE", kOwn)).id, 0u);
  ASSERT_EQ(read(em_ContactBlockTypeUpdate(block, "GONE", kOwn)).id, 0u);
  char n[52];
  std::string seen;
  for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t r = em_ContactBlockTypesGet(mode, block, 0, n, kOwn);
    std::uint32_t id = read(r).id;
    if (id == 30) break;
    ASSERT_TRUE(id == 0 || id == 0x10046) << std::hex << id;
    seen += std::string(n) + (id ? "? " : " ");
  }
  EXPECT_EQ(seen, "VALVE GONE? ");
  std::uint64_t other = tvtest::makeBlockType(plant.cpu, "PUMP", {{"EN", SRV_DT_BOOL}}, {});
  auto w = read(em_ContactBlockTypesGet(MODE_FIRST, other, 0, n, kOwn));
  EXPECT_EQ(w.id, 30u);
  EXPECT_EQ(w.location, 20);
}

TEST_F(EmAttributes, NamesAndPrefixes) {
  char text[51] = "SP";
  ASSERT_EQ(read(em_NameGenerate(bt, text, 1, kOwn)).id, 0u);
  EXPECT_STREQ(text, "SP2");  // SP1 is taken
  char prefix[25] = "";
  ASSERT_EQ(read(em_PrefixGenerate(block, prefix, 8, kOwn)).id, 0u);
  EXPECT_STREQ(prefix, "VALVE");
  // Without EM data the name stays and the prefix is the server's without EM type.
  std::uint64_t other = tvtest::makeBlockType(plant.cpu, "PUMP", {{"EN", SRV_DT_BOOL}}, {});
  char keep[51] = "Keep";
  ASSERT_EQ(read(em_NameGenerate(other, keep, 1, kOwn)).id, 0u);
  EXPECT_STREQ(keep, "Keep");
  char p2[25] = "ABC";
  ASSERT_EQ(read(em_PrefixGenerate(other, p2, 2, kOwn)).id, 0u);
  EXPECT_STREQ(p2, "AB");
}

}  // namespace
}  // namespace attributes_order_test
