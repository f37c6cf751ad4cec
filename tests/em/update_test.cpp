// Updating EM parameter types: for the block type, for one block (values only),
// check-only, the older setpoint record's mask, and the families without
// container.
#include <gtest/gtest.h>

#include "em_fixture.h"

namespace update_test {
namespace {

using namespace emtest;
using tvtest::read;

// Runs the EM update calls against a small plant and checks the id and location of each result,
// then reads the data back to see what was stored. The fixture adds control strategies and a REAL
// setpoint SP1 worth 1.5 to what EmFixture provides. An update reaches the type when the container
// is 0, the block type or its EM type, and a single block when the container is that block. Stamps
// taken before and after an update show whether it counted as a change.
class EmUpdate : public EmFixture {
 protected:
  void SetUp() override {
    EmFixture::SetUp();
    cs1 = cs("CS1");
    cs2 = cs("CS2");
    cs3 = cs("CS3");
    sp1 = sp("SP1", EDT_REAL, "SP1", "1.5");
  }
  // Container 0 reads the type's own values, a block reads the values as they stand for that
  // block. A failed read is recorded but does not stop the test, so look at that failure before
  // any value mismatch that follows it.
  OutEmParaValuesV6_2 values(std::uint64_t container, std::uint64_t para) {
    OutEmParaTypeV6_2 t;
    OutEmParaValuesV6_2 v;
    EXPECT_EQ(read(em_ParaTypeGetV6_2(container, para, &t, &v, kOwn)).id, 0u);
    return v;
  }
  OutEmParaTypeV6_2 type(std::uint64_t para) {
    OutEmParaTypeV6_2 t;
    OutEmParaValuesV6_2 v;
    EXPECT_EQ(read(em_ParaTypeGetV6_2(0, para, &t, &v, kOwn)).id, 0u);
    return t;
  }
  std::uint64_t cs1 = 0, cs2 = 0, cs3 = 0, sp1 = 0;
};

TEST_F(EmUpdate, BlockValueChangesTheBlockOnlyAndTypeFieldsAreRefused) {
  std::string typeStamp = stampOf(bt);
  std::string blockStamp = stampOf(chart);  // a block's stamp is its chart's
  // A zeroed record has every given flag at 0, so an update touches only the fields a test fills
  // and flags afterwards.
  auto r = zeroed<EmSetpointRecordV6_2>();
  std::strcpy(r.values[0].text, "7.25");
  r.values[0].given = 1;
  ASSERT_EQ(read(em_SetpointUpdateV6_2(0, block, sp1, r, kOwn)).id, 0u);
  EXPECT_STREQ(values(block, sp1).value1, "7.25");
  EXPECT_STREQ(values(0, sp1).value1, "1.5");  // the type keeps its own
  EXPECT_EQ(stampOf(bt), typeStamp);
  EXPECT_NE(stampOf(chart), blockStamp);
  // The block's parameter carries the value.
  char buffer[257] = {};
  EXPECT_EQ(read(gl_ParaValueGet3(tvtest::paraOf(block, "SP1"), 2, buffer, kOwn)).id, 0u);
  EXPECT_STREQ(buffer, "7.25");

  // With the comment too: refused, nothing changed.
  std::strcpy(r.values[0].text, "9");
  // The value is still flagged from the first call, so this record pairs a field a block may
  // change with one it may not. Reading 7.25 afterwards, not 9, shows that the permitted half was
  // not applied either.
  std::strcpy(r.comment, "no");
  r.commentGiven = 1;
  auto w = read(em_SetpointUpdateV6_2(0, block, sp1, r, kOwn));
  EXPECT_EQ(w.id, 0x100C5u);
  EXPECT_EQ(w.location, 20);
  EXPECT_STREQ(values(block, sp1).value1, "7.25");
}

// A short text, unlike the comment, may be set for one block. The state tells where it comes from:
// the block reports its own container while the type still reports not set.
TEST_F(EmUpdate, BlockStatesReadTwoForTheBlock) {
  auto r = zeroed<EmSetpointRecordV6_2>();
  std::strcpy(r.shortText, "own");
  r.shortTextRequest = 1;
  ASSERT_EQ(read(em_SetpointUpdateV6_2(0, block, sp1, r, kOwn)).id, 0u);
  auto v = values(block, sp1);
  EXPECT_STREQ(v.shortText, "own");
  EXPECT_EQ(v.shortTextState, EVS_BLOCK_CONTAINER);
  EXPECT_EQ(values(0, sp1).shortTextState, EVS_NOT_SET);
}

TEST_F(EmUpdate, TypeUpdateCheckOnlyAndDataTypeChange) {
  auto r = zeroed<EmSetpointRecordV6_2>();
  std::strcpy(r.values[0].text, "not a number");
  r.values[0].given = 1;
  // The leading 1 asks for a check only. The value is still tested against the stored type REAL,
  // so a bad text is reported just as a real update would report it.
  auto w = read(em_SetpointUpdateV6_2(1, 0, sp1, r, kOwn));
  EXPECT_EQ(w.id, 0x103EBu);
  EXPECT_EQ(w.location, 40);
  // A check that passes changes nothing.
  std::strcpy(r.values[0].text, "3");
  std::string stamp = stampOf(bt);
  EXPECT_EQ(read(em_SetpointUpdateV6_2(1, 0, sp1, r, kOwn)).id, 0u);
  EXPECT_STREQ(values(0, sp1).value1, "1.5");
  EXPECT_EQ(stampOf(bt), stamp);
  // The data type set to the stored one is no change; a new one rebinds the
  // parameters (INT keeps its limits, BOOL has none).
  r = zeroed<EmSetpointRecordV6_2>();
  r.dataType = EDT_BOOL;
  r.dataTypeGiven = 1;
  // The new value travels with the new data type because the stored 1.5 is no BOOL.
  std::strcpy(r.values[0].text, "TRUE");
  r.values[0].given = 1;
  ASSERT_EQ(read(em_SetpointUpdateV6_2(0, bt, sp1, r, kOwn)).id, 0u);
  EXPECT_EQ(type(sp1).dataType, EDT_BOOL);
  std::string names;
  TvObjectId para = 0;
  OutEmBlockPara p;
  // The first pass asks for the first parameter and later passes for the next. Any result other
  // than 0 ends the loop, a failure included, so the collected names are compared afterwards to
  // prove that it ran.
  for (int mode = MODE_FIRST; read(em_BlockTypeParasGet(mode, 0, sp1, &para, &p, kOwn)).id == 0; mode = MODE_NEXT) {
    names += std::string(p.name) + " ";
    EXPECT_EQ(p.attrNumber1, SRV_DT_BOOL);  // the data type byte of the bound parameter type
  }
  EXPECT_EQ(names, "SP1 ");
}

TEST_F(EmUpdate, OlderSetpointMaskAddRemoveAndBlockBounds) {
  version(6000);
  auto r = zeroed<EmSetpointRecord>();
  // With maskRemove the mask lists the bits to clear: 2 takes out the middle bit and leaves 5,
  // binary 101. With maskAdd the same 2 is put back, 5 | 2 = 7.
  r.mask = 2;
  r.maskRemove = 1;
  ASSERT_EQ(read(em_SetpointUpdate(0, 0, sp1, r, kOwn)).id, 0u);
  OutEmParaType t;
  OutEmParaValues v;
  ASSERT_EQ(read(em_ParaTypeGet(0, sp1, &t, &v, kOwn)).id, 0u);
  EXPECT_EQ(v.mask, 5u);
  r.maskRemove = 0;
  r.maskAdd = 1;
  ASSERT_EQ(read(em_SetpointUpdate(0, 0, sp1, r, kOwn)).id, 0u);
  ASSERT_EQ(read(em_ParaTypeGet(0, sp1, &t, &v, kOwn)).id, 0u);
  EXPECT_EQ(v.mask, 7u);
  // For a block the mask must lie within the type's.
  r.maskAdd = 0;
  // maskGiven replaces the whole mask instead of changing bits, so the type now holds 1. The block
  // then asks for 2, a bit the type lacks, and is refused.
  r.maskGiven = 1;
  r.mask = 1;
  ASSERT_EQ(read(em_SetpointUpdate(0, 0, sp1, r, kOwn)).id, 0u);
  r.mask = 2;
  auto w = read(em_SetpointUpdate(0, block, sp1, r, kOwn));
  EXPECT_EQ(w.id, 0x103FCu);
  EXPECT_EQ(w.location, 29);
  version(6001);
  // The container is 0 again, so the block's bound plays no part: this refusal comes from the
  // version, as the older record was accepted under 6000.
  w = read(em_SetpointUpdate(0, 0, sp1, r, kOwn));
  EXPECT_EQ(w.id, 0x100D3u);
  EXPECT_EQ(w.location, 3);
}

TEST_F(EmUpdate, ContainersOfOtherKindsOrTypesAreRefused) {
  std::uint64_t other = tvtest::makeBlockType(plant.cpu, "PUMP", {{"EN", SRV_DT_BOOL}}, {});
  std::uint64_t otherBlock = tvtest::makeBlock(chart, other, "P1");
  auto r = zeroed<EmSetpointRecordV6_2>();
  std::strcpy(r.values[0].text, "2");
  r.values[0].given = 1;
  // The chart is no possible container at all. The other two are a block type and a block, but not
  // of the type that owns SP1. The id is the same for all three, so only the location tells the
  // checks apart.
  struct Case {
    std::uint64_t container;
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {{chart, RES_WRONG_KIND, 11}, {other, RES_WRONG_KIND, 16}, {otherBlock, RES_WRONG_KIND, 16}};
  for (const Case& k : cases) {
    auto w = read(em_SetpointUpdateV6_2(0, k.container, sp1, r, kOwn));
    EXPECT_EQ(w.id, k.id);
    EXPECT_EQ(w.location, k.location);
  }
  // Through its EM type and with container 0 the parameter type's block type is used.
  ASSERT_EQ(read(em_SetpointUpdateV6_2(0, emType(), sp1, r, kOwn)).id, 0u);
  EXPECT_STREQ(values(0, sp1).value1, "2");
  // Here the block type stands in the parameter type's place, which is refused at a location of
  // its own.
  auto w = read(em_SetpointUpdateV6_2(0, 0, bt, r, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 5);
}

TEST_F(EmUpdate, NothingGivenStillAsksTheServerAndTouchesNoStamp) {
  std::string stamp = stampOf(bt);
  EXPECT_EQ(read(em_SetpointUpdateV6_2(0, 0, sp1, zeroed<EmSetpointRecordV6_2>(), kOwn)).id, 0u);
  EXPECT_EQ(stampOf(bt), stamp);
}

TEST_F(EmUpdate, EnumerationNameRemovesTheShortText) {
  std::uint64_t n = sp("N", EDT_INT, "N");
  auto r = zeroed<EmSetpointRecordV6_2>();
  std::strcpy(r.shortText, "kg");
  r.shortTextRequest = 1;
  ASSERT_EQ(read(em_SetpointUpdateV6_2(0, 0, n, r, kOwn)).id, 0u);
  EXPECT_EQ(values(0, n).shortTextState, EVS_SET);
  // Starting from a zeroed record drops the short text request, so the short text can only vanish
  // because the enumeration name was set.
  r = zeroed<EmSetpointRecordV6_2>();
  std::strcpy(r.enumName, "Modes");
  r.enumNameRequest = 1;
  ASSERT_EQ(read(em_SetpointUpdateV6_2(0, 0, n, r, kOwn)).id, 0u);
  auto v = values(0, n);
  EXPECT_STREQ(v.enumName, "Modes");
  EXPECT_EQ(v.enumNameState, EVS_SET);
  EXPECT_EQ(v.shortTextState, EVS_NOT_SET);
  // An empty name with request 1 removes it.
  r.enumName[0] = '\0';
  ASSERT_EQ(read(em_SetpointUpdateV6_2(0, 0, n, r, kOwn)).id, 0u);
  EXPECT_EQ(values(0, n).enumNameState, EVS_NOT_SET);
}

TEST_F(EmUpdate, ControlStrategyTimerAndTextUpdates) {
  auto c = zeroed<EmControlStrategyRecordV6_2>();
  std::strcpy(c.displayText, "Manual");
  c.displayTextGiven = 1;
  ASSERT_EQ(read(em_ControlStrategyUpdateV6_2(0, cs2, c, kOwn)).id, 0u);
  EXPECT_STREQ(type(cs2).displayText, "Manual");

  auto tr = zeroed<EmTimerRecord>();
  std::strcpy(tr.text24, "TIM");
  std::strcpy(tr.value, "T#1S");
  TvObjectId timer = 0;
  ASSERT_EQ(read(em_TimerInsert(0, bt, name("T1"), tr, 0, &timer, kOwn)).id, 0u);
  // The comment alone is passed but moves no stamp.
  std::string stamp = stampOf(bt);
  tr = zeroed<EmTimerRecord>();
  std::strcpy(tr.comment, "new comment");
  tr.commentGiven = 1;
  ASSERT_EQ(read(em_TimerUpdate(0, 0, timer, tr, kOwn)).id, 0u);
  EXPECT_STREQ(type(timer).comment, "new comment");
  EXPECT_EQ(stampOf(bt), stamp);
  // The same comment record aimed at a block is refused with the id the setpoint gave, at the
  // timer call's own location.
  auto w = read(em_TimerUpdate(0, block, timer, tr, kOwn));
  EXPECT_EQ(w.id, 0x100C5u);
  EXPECT_EQ(w.location, 15);

  TvObjectId op1 = 0, op2 = 0;
  ASSERT_EQ(read(em_OPTextInsert(0, bt, name("OP1"), text(1), 0, &op1, kOwn)).id, 0u);
  ASSERT_EQ(read(em_OPTextInsert(0, bt, name("OP2"), text(2), 0, &op2, kOwn)).id, 0u);
  stamp = stampOf(bt);
  // 32768 is one above the largest signed 16-bit number.
  w = read(em_OPTextUpdate(0, op2, text(32768), kOwn));
  EXPECT_EQ(w.id, 0x103E7u);
  EXPECT_EQ(w.location, 7);
  EXPECT_EQ(stampOf(bt), stamp);
  // OP1 already uses number 1, so OP2 may not take it; 9 is free and is accepted.
  w = read(em_OPTextUpdate(0, op2, text(1), kOwn));
  EXPECT_EQ(w.id, 0x103EAu);
  EXPECT_EQ(w.location, 20);
  ASSERT_EQ(read(em_OPTextUpdate(0, op2, text(9), kOwn)).id, 0u);
  EXPECT_EQ(type(op2).kindNumber, 9);
  // A position text update of an OP text: the server refuses the kind.
  w = read(em_PosiTextUpdate(0, op2, text(3), kOwn));
  EXPECT_EQ(w.id, 0x103FEu);
  EXPECT_EQ(w.location, 21);
}

TEST_F(EmUpdate, EmParameterUpdatesAndBlockRebind) {
  auto p = zeroed<EmParameterRecordV6_2>();
  p.kind = 3;
  p.dataType = EDT_INT;
  std::strcpy(p.text24, "P");
  // No given flag is set for the insert, yet the type reads 4 below. The update further down does
  // set valueGiven.
  std::strcpy(p.value, "4");
  TvObjectId par = 0;
  ASSERT_EQ(read(em_EMParameterInsertV6_2(0, bt, name("P"), p, 0, &par, kOwn)).id, 0u);
  auto u = zeroed<EmParameterRecordV6_1>();
  u.kind = 3;
  std::strcpy(u.value, "11");
  u.valueGiven = 1;
  ASSERT_EQ(read(em_EMParameterUpdateV6_1(0, block, par, u, kOwn)).id, 0u);
  EXPECT_STREQ(values(block, par).value1, "11");
  EXPECT_STREQ(values(0, par).value1, "4");
  // valueGiven is still set, so one field that belongs to the type is enough to have the whole
  // block update refused.
  u.text24Given = 1;
  auto w = read(em_EMParameterUpdateV6_1(0, block, par, u, kOwn));
  EXPECT_EQ(w.id, 0x100C5u);

  // A block parameter type rebound to another block type.
  std::uint64_t other = tvtest::makeBlockType(plant.cpu, "MOTOR", {{"EN", SRV_DT_BOOL}}, {});
  (void)other;
  // The record names its block type by text, so MOTOR only has to exist before the update; its id
  // is not needed.
  auto b = zeroed<EmBlockRecord>();
  std::strcpy(b.text24, "BLK");
  std::strcpy(b.blockTypeName, "VALVE");
  TvObjectId blk = 0;
  ASSERT_EQ(read(em_BlockInsert(0, bt, name("B"), b, 0, &blk, kOwn)).id, 0u);
  b = zeroed<EmBlockRecord>();
  std::strcpy(b.blockTypeName, "MOTOR");
  b.blockTypeNameGiven = 1;
  b.rebind = 1;
  ASSERT_EQ(read(em_BlockUpdate(0, blk, b, kOwn)).id, 0u);
  EXPECT_STREQ(type(blk).blockTypeName, "MOTOR");
  char buffer[257] = {};
  // The block's parameter is found under the text BLK, not the name B. Reading MOTOR there shows
  // that the rebind also reached the block that already existed.
  EXPECT_EQ(read(gl_ParaValueGet3(tvtest::paraOf(block, "BLK"), 2, buffer, kOwn)).id, 0u);
  EXPECT_STREQ(buffer, "MOTOR");
  // The flags stay set and only the name changes, to a block type this test never makes.
  std::strcpy(b.blockTypeName, "NONE");
  w = read(em_BlockUpdate(0, blk, b, kOwn));
  EXPECT_EQ(w.id, RES_BLOCK_TYPE_NOT_FOUND);
  EXPECT_EQ(w.location, 13);
}

}  // namespace
}  // namespace update_test
