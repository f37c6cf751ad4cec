// EM types and parameter types: the id check of the inserts, the EM type of a
// block type, the ordered and filtered walk, the data-type names, the inserts
// (check-only and real) and the readers of one parameter type.
#include <gtest/gtest.h>

#include "em_fixture.h"

namespace insert_read_test {
namespace {

using namespace emtest;
using tvtest::read;

class EmInsertRead : public EmFixture {};

TEST_F(EmInsertRead, CheckOnlyInsertChangesNothingAndRealInsertMakesTheEmType) {
  TvObjectId id = 99, em = 99;
  std::string stamp = stampOf(bt);
  // A check on a block type without EM data passes and makes nothing.
  EXPECT_EQ(read(em_SetpointInsertV6_2(1, bt, name("SP1"), setpoint(EDT_REAL, "SP1"), 0, &id, kOwn)).id, 0u);
  EXPECT_EQ(id, 0u);
  auto w = read(em_EMTypeGet(bt, &em, kOwn));
  EXPECT_EQ(w.id, RES_NO_ITEM);
  EXPECT_EQ(w.location, 5);
  EXPECT_EQ(em, 0u);
  EXPECT_EQ(stampOf(bt), stamp);
  // The first real insert makes the EM type and moves the block type's stamp.
  std::uint64_t cs1 = cs("CS1");
  ASSERT_NE(cs1, 0u);
  EXPECT_NE(stampOf(bt), stamp);
  EXPECT_EQ(read(em_EMTypeGet(bt, &em, kOwn)).id, 0u);
  EXPECT_NE(em, 0u);
  TvObjectId viaBlock = 0;
  EXPECT_EQ(read(em_EMTypeGet(block, &viaBlock, kOwn)).id, 0u);
  EXPECT_EQ(viaBlock, em);
}

TEST_F(EmInsertRead, RealSetpointIsReadBackAndBoundOnEveryBlock) {
  std::uint64_t cs1 = cs("CS1"), cs2 = cs("CS2"), cs3 = cs("CS3");
  ASSERT_TRUE(cs1 && cs2 && cs3);
  std::string stamp = stampOf(bt);
  auto r = setpoint(EDT_REAL, "SP1", "12.5");
  std::strcpy(r.values[1].text, "0");
  std::strcpy(r.values[2].text, "100");
  std::strcpy(r.displayText, "Disp");
  r.displayTextGiven = 1;
  std::strcpy(r.shortText, "bar");
  TvObjectId sp1 = 0;
  ASSERT_EQ(read(em_SetpointInsertV6_2(0, bt, name("SP1"), r, 0, &sp1, kOwn)).id, 0u);
  EXPECT_NE(stampOf(bt), stamp);
  OutEmParaTypeV6_2 t;
  OutEmParaValuesV6_2 v;
  ASSERT_EQ(read(em_ParaTypeGetV6_2(0, sp1, &t, &v, kOwn)).id, 0u);
  EXPECT_STREQ(t.name, "SP1");
  EXPECT_EQ(t.kind, EPK_SETPOINT);
  EXPECT_EQ(t.dataType, EDT_REAL);
  EXPECT_EQ(t.realNumber, 2);  // not given: a real insert sets 2
  EXPECT_STREQ(t.displayText, "Disp");
  EXPECT_STREQ(t.text24, "SP1");
  EXPECT_EQ(v.mask, 7u);  // valid for the three control strategies there were
  EXPECT_STREQ(v.value1, "12.5");
  EXPECT_STREQ(v.value3, "100");
  EXPECT_STREQ(v.shortText, "bar");
  EXPECT_EQ(v.shortTextState, EVS_SET);
  EXPECT_EQ(v.flagD, 1);

  // The block carries the bound parameters, with their binding kinds.
  std::string seen;
  TvObjectId para = 0;
  OutEmBlockPara p;
  for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
    auto w = read(em_BlockTypeParasGet(mode, block, sp1, &para, &p, kOwn));
    if (w.id == RES_NO_ITEM) break;
    ASSERT_EQ(w.id, 0u);
    EXPECT_NE(para, 0u);
    TvObjectId back = 0;
    EXPECT_EQ(read(em_ParaEmParaGet(&para, &back, kOwn)).id, 0u);  // a block parameter leads back
    EXPECT_EQ(back, sp1);
    seen += std::string(p.name) + ":" + std::to_string(p.bindingKind) + " ";
  }
  EXPECT_EQ(seen, "SP1:1 SP1_LO:2 SP1_HI:3 ");
  // A block made afterwards gets them too; its value is the type's.
  std::uint64_t later = tvtest::makeBlock(chart, bt, "V2");
  OutEmParaValuesV6_2 bv;
  ASSERT_EQ(read(em_ParaTypeGetV6_2(later, sp1, &t, &bv, kOwn)).id, 0u);
  EXPECT_STREQ(bv.value1, "12.5");
  // Read for a block, a set text reports 1 until the block changes it.
  EXPECT_EQ(bv.shortTextState, EVS_SET);
}

TEST_F(EmInsertRead, WalkKeepsOrderAndFilters) {
  std::uint64_t cs1 = cs("CS1");
  sp("SPA", EDT_INT, "SPA", "3");
  cs("CS2");
  TvObjectId op = 0;
  ASSERT_EQ(read(em_OPTextInsert(0, bt, name("OP1"), text(5), 0, &op, kOwn)).id, 0u);
  // Placed after a position of its kind; one of another kind is refused.
  TvObjectId sp2 = 0;
  auto w0 = read(em_SetpointInsertV6_2(0, bt, name("SPB"), setpoint(EDT_BOOL, "SPB"), cs1, &sp2, kOwn));
  EXPECT_EQ(w0.id, 0x100CAu);
  EXPECT_EQ(w0.location, 10);
  ASSERT_EQ(read(em_ParaTypesGet(MODE_FIRST, 2, bt, &sp2, kOwn)).id, 0u);
  ASSERT_EQ(read(em_SetpointInsertV6_2(0, bt, name("SPB"), setpoint(EDT_BOOL, "SPB"), sp2, &sp2, kOwn)).id, 0u);
  EXPECT_EQ(list(256), "CS1,SPA,SPB,CS2,OP1");
  EXPECT_EQ(list(1), "CS1,CS2");
  EXPECT_EQ(list(2), "SPA,SPB");
  EXPECT_EQ(list(8), "OP1");
  uint16_t position = 0;
  EXPECT_EQ(read(em_ParaTypePositionGet(op, &position, kOwn)).id, 0u);
  EXPECT_EQ(position, 5);
  // Started on the EM type itself, on a block, and with filters refused untouched.
  TvObjectId id = 0;
  EXPECT_EQ(read(em_ParaTypesWithFilterGet(MODE_FIRST, 256, emType(), &id, kOwn)).id, 0u);
  EXPECT_EQ(id, cs1);
  EXPECT_EQ(read(em_ParaTypesGet(MODE_FIRST, 256, block, &id, kOwn)).id, 0u);
  for (std::int32_t bad : {0, 12, 255, 257}) {
    auto w = read(em_ParaTypesGet(MODE_FIRST, bad, bt, &id, kOwn));
    EXPECT_EQ(w.id, RES_INVALID_VALUE) << bad;
    EXPECT_EQ(w.location, 1) << bad;
  }
  auto w = read(em_ParaTypesWithFilterGet(MODE_FIRST, 1, chart, &id, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 30);
}

TEST_F(EmInsertRead, WalkOnTypeWithoutEmDataEndsAtOnce) {
  TvObjectId id = 5;
  auto w = read(em_ParaTypesGet(MODE_FIRST, 256, block, &id, kOwn));
  EXPECT_EQ(w.id, RES_NO_ITEM);
  EXPECT_EQ(w.location, 20);
}

TEST_F(EmInsertRead, CheckObjectIds) {
  std::uint64_t cs1 = cs("CS1");
  tvtest::Tx tx(TM_READ);
  struct Case {
    std::uint64_t type, para;
    int kind;
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {
      {bt, 0, 7, 0, 0},                             // no parameter type: only the block type is checked
      {bt, cs1, EPK_CONTROL_STRATEGY, 0, 0},
      {block, 0, 1, RES_NOT_BLOCK_TYPE, 10},
      {bt, block, 1, RES_WRONG_KIND, 11},
      {bt, cs1, EPK_SETPOINT, 0x100CA, 13},
  };
  for (const Case& k : cases) {
    auto w = read(em_CheckObjectIds(tx.h(), k.type, k.para, k.kind));
    EXPECT_EQ(w.id, k.id) << k.kind;
    if (k.id) {
      EXPECT_EQ(w.location, k.location);
    }
  }
}

TEST_F(EmInsertRead, DataTypeNames) {
  struct Case {
    int code;
    const char* shortName;
    const char* longName;
    std::uint32_t id;
  } cases[] = {{1, "BO", "BOOL", 0}, {2, "I", "INT", 0},   {5, "S", "STRING", 0}, {9, "SR", "SOURCE", 0},
               {11, "VI", "VIA", 0}, {0, "--", "---", 0x10071}, {12, "--", "---", 0x10071}, {-3, "--", "---", 0x10071}};
  for (const Case& k : cases) {
    OutEmDataTypeName n;
    std::memset(&n, 0x7F, sizeof n);
    auto w = read(em_DataTypeConvertToString(k.code, &n));
    EXPECT_EQ(w.id, k.id) << k.code;
    EXPECT_STREQ(n.shortName, k.shortName);
    EXPECT_STREQ(n.longName, k.longName);
  }
}

TEST_F(EmInsertRead, OpTextNumbersAndPositions) {
  struct Case {
    int number;
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {{0, 0x103E7, 15}, {32768, 0x103E7, 15}, {1, 0, 0}, {32767, 0, 0}};
  int n = 0;
  for (const Case& k : cases) {
    TvObjectId id = 0;
    std::string nm = "OP" + std::to_string(n++);
    std::string stamp = stampOf(bt);
    auto w = read(em_OPTextInsert(0, bt, name(nm.c_str()), text(k.number), 0, &id, kOwn));
    EXPECT_EQ(w.id, k.id) << k.number;
    if (k.id) {
      EXPECT_EQ(w.location, k.location);
      EXPECT_EQ(stampOf(bt), stamp);  // refused before any time stamp
    }
  }
  // The same number twice: the server's refusal at 50.
  TvObjectId id = 0;
  auto w = read(em_PosiTextInsert(0, bt, name("P1"), text(4), 0, &id, kOwn));
  EXPECT_EQ(w.id, 0u);
  w = read(em_PosiTextInsert(0, bt, name("P2"), text(4), 0, &id, kOwn));
  EXPECT_EQ(w.id, 0x103EAu);  // the server's refusal, kept
  EXPECT_EQ(w.location, 50);
}

TEST_F(EmInsertRead, PositionOfAnotherBlockTypeIsRefused) {
  std::uint64_t other = tvtest::makeBlockType(plant.cpu, "PUMP", {{"EN", SRV_DT_BOOL}}, {});
  TvObjectId foreign = 0;
  ASSERT_EQ(read(em_SetpointInsertV6_2(0, other, name("X"), setpoint(EDT_INT, "X"), 0, &foreign, kOwn)).id, 0u);
  cs("CS1");
  TvObjectId id = 0;
  auto w = read(em_SetpointInsertV6_2(0, bt, name("SP"), setpoint(EDT_INT, "SP"), foreign, &id, kOwn));
  EXPECT_EQ(w.id, 0x100CAu);
  EXPECT_EQ(w.location, 24);
  EXPECT_EQ(list(256), "CS1");
  // A position while the EM type is being made: nothing of the insert stays.
  std::uint64_t third = tvtest::makeBlockType(plant.cpu, "TANK", {{"EN", SRV_DT_BOOL}}, {});
  w = read(em_SetpointInsertV6_2(0, third, name("Y"), setpoint(EDT_INT, "Y"), foreign, &id, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 21);
  TvObjectId em = 0;
  EXPECT_EQ(read(em_EMTypeGet(third, &em, kOwn)).id, RES_NO_ITEM);
}

TEST_F(EmInsertRead, OlderRecordsAndDataTypes) {
  cs("CS1");
  TvObjectId id = 0;
  // TKEY is too new for the older setpoint record.
  auto older = zeroed<EmSetpointRecord>();
  older.dataType = EDT_TKEY;
  older.dataTypeGiven = 1;
  std::strcpy(older.text24, "OLD");
  version(6000);
  auto w = read(em_SetpointInsert(0, bt, name("OLD"), older, 0, &id, kOwn));
  EXPECT_EQ(w.id, 0x10071u);
  EXPECT_EQ(w.location, 40);
  // A mask in an insert is refused.
  older.dataType = EDT_INT;
  older.maskGiven = 1;
  w = read(em_SetpointInsert(0, bt, name("OLD"), older, 0, &id, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 15);
  older.maskGiven = 0;
  older.flagA = 1;
  ASSERT_EQ(read(em_SetpointInsert(0, bt, name("OLD"), older, 0, &id, kOwn)).id, 0u);
  const TvObjectId oldId = id;
  OutEmParaType t;
  OutEmParaValues v;
  ASSERT_EQ(read(em_ParaTypeGet(0, id, &t, &v, kOwn)).id, 0u);
  EXPECT_EQ(t.flagA, 1);
  EXPECT_EQ(t.dataType, EDT_INT);
  EXPECT_EQ(v.mask, 1u);
  // Data of version 6001 on refuses the older record and reader.
  version(6001);
  w = read(em_SetpointInsert(0, bt, name("NEW"), older, 0, &id, kOwn));
  EXPECT_EQ(w.id, 0x100D3u);
  EXPECT_EQ(w.location, 5);
  w = read(em_ParaTypeGet(0, oldId, &t, &v, kOwn));
  EXPECT_EQ(w.id, 0x100D3u);
  // V6_2 takes TKEY.
  ASSERT_EQ(read(em_SetpointInsertV6_2(0, bt, name("TK"), setpoint(EDT_TKEY, "TK"), 0, &id, kOwn)).id, 0u);
  // Out of range for V6_2.
  w = read(em_SetpointInsertV6_2(0, bt, name("BAD"), setpoint(12, "BAD"), 0, &id, kOwn));
  EXPECT_EQ(w.id, 0x10071u);
}

TEST_F(EmInsertRead, Create0x103F2IsAcceptedOnlyWithoutText24InACheck) {
  cs("CS1");
  TvObjectId id = 0;
  auto r = setpoint(EDT_INT, "");
  r.text24Given = 0;
  auto w = read(em_SetpointInsertV6_2(1, bt, name("SP"), r, 0, &id, kOwn));
  EXPECT_EQ(w.id, 0u);
  r.text24Given = 1;
  w = read(em_SetpointInsertV6_2(1, bt, name("SP"), r, 0, &id, kOwn));
  EXPECT_EQ(w.id, 0x103F2u);
  EXPECT_EQ(w.location, 51);
  // A real insert always gives text24.
  r.text24Given = 0;
  w = read(em_SetpointInsertV6_2(0, bt, name("SP"), r, 0, &id, kOwn));
  EXPECT_EQ(w.location, 51);
  EXPECT_EQ(list(256), "CS1");
}

TEST_F(EmInsertRead, EmParametersTimersAndBlocks) {
  auto p = zeroed<EmParameterRecordV6_1>();
  p.kind = 4;
  p.dataType = EDT_DINT;
  std::strcpy(p.text24, "PAR");
  std::strcpy(p.value, "70000");
  TvObjectId par = 0;
  ASSERT_EQ(read(em_EMParameterInsertV6_1(0, bt, name("Parameter with a long name"), p, 0, &par, kOwn)).id, 0u);
  OutEmParaTypeV6_2 t;
  OutEmParaValuesV6_2 v;
  ASSERT_EQ(read(em_ParaTypeGetV6_2(0, par, &t, &v, kOwn)).id, 0u);
  EXPECT_EQ(t.kind, 4);
  EXPECT_STREQ(t.displayText, "Parameter with a long na");  // no display text: the name's first 24
  EXPECT_STREQ(v.value1, "70000");
  EXPECT_EQ(v.flagD, 1);
  // A value that is no DINT is refused by the server's check of the bound parameters.
  std::strcpy(p.value, "abc");
  std::strcpy(p.text24, "PAR2");
  auto w = read(em_EMParameterInsertV6_1(0, bt, name("P2"), p, 0, &par, kOwn));
  EXPECT_EQ(w.id, 0x103EBu);
  EXPECT_EQ(w.location, 61);

  auto timer = zeroed<EmTimerRecord>();
  std::strcpy(timer.text24, "TIM");
  std::strcpy(timer.value, "T#5S");
  TvObjectId tm = 0;
  ASSERT_EQ(read(em_TimerInsert(0, bt, name("T1"), timer, 0, &tm, kOwn)).id, 0u);
  OutEmParaValuesV6_2 tv;
  ASSERT_EQ(read(em_ParaTypeGetV6_2(block, tm, &t, &tv, kOwn)).id, 0u);
  EXPECT_STREQ(tv.value1, "T#5S");

  auto b = zeroed<EmBlockRecord>();
  std::strcpy(b.text24, "BLK");
  std::strcpy(b.blockTypeName, "NOSUCH");
  TvObjectId blk = 0;
  w = read(em_BlockInsert(0, bt, name("B1"), b, 0, &blk, kOwn));
  EXPECT_EQ(w.id, RES_BLOCK_TYPE_NOT_FOUND);
  EXPECT_EQ(w.location, 40);
  std::strcpy(b.blockTypeName, "VALVE");
  ASSERT_EQ(read(em_BlockInsert(0, bt, name("B1"), b, 0, &blk, kOwn)).id, 0u);
  ASSERT_EQ(read(em_ParaTypeGetV6_2(0, blk, &t, &v, kOwn)).id, 0u);
  EXPECT_STREQ(t.blockTypeName, "VALVE");
}

TEST_F(EmInsertRead, EnumerationEntries) {
  std::uint64_t on = sp("ON", EDT_BOOL, "ON");
  std::uint64_t num = sp("NUM", EDT_INT, "NUM");
  std::uint64_t real = sp("R", EDT_REAL, "R");
  EmEnumText entry{};
  std::strcpy(entry.text, "Open");
  auto w = read(em_EnumInsert(0, num, entry, 1, kOwn));
  EXPECT_EQ(w.id, RES_NOT_SUPPORTED);
  EXPECT_EQ(w.location, 15);
  EmEnumText empty{};
  w = read(em_EnumInsert(0, on, empty, 1, kOwn));
  EXPECT_EQ(w.id, 0x10291u);
  EXPECT_EQ(w.location, 5);
  ASSERT_EQ(read(em_EnumInsert(0, on, entry, 1, kOwn)).id, 0u);
  std::string seen;
  OutEmEnum e;
  for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
    auto r = read(em_EnumsGet(mode, on, &e, kOwn));
    if (r.id == RES_NO_ITEM) break;
    ASSERT_EQ(r.id, 0u);
    seen += std::string(e.text) + "=" + std::to_string(e.value) + " ";
  }
  EXPECT_EQ(seen, "FALSE=0 Open=1 ");
  w = read(em_EnumsGet(MODE_FIRST, real, &e, kOwn));
  EXPECT_EQ(w.id, RES_NO_ITEM);
  EXPECT_EQ(w.location, 15);
  w = read(em_EnumsGet(MODE_FIRST, num, &e, kOwn));
  EXPECT_EQ(w.id, RES_NO_ITEM);
  EXPECT_EQ(w.location, 20);
}

TEST_F(EmInsertRead, V6_1ReadLeavesRecordsOnFailure) {
  std::uint64_t s = sp("SP", EDT_INT, "SP", "4");
  OutEmParaTypeV6_1 t;
  OutEmParaValuesV6_1 v;
  std::memset(&t, 0x5A, sizeof t);
  std::memset(&v, 0x5A, sizeof v);
  auto w = read(em_ParaTypeGetV6_1(chart, s, &t, &v, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(reinterpret_cast<unsigned char*>(&t)[0], 0x5A);
  EXPECT_EQ(reinterpret_cast<unsigned char*>(&v)[100], 0x5A);
  ASSERT_EQ(read(em_ParaTypeGetV6_1(0, s, &t, &v, kOwn)).id, 0u);
  EXPECT_STREQ(t.name, "SP");
  EXPECT_STREQ(v.value1, "4");
}

TEST_F(EmInsertRead, ControlStrategiesOfASetpoint) {
  cs("CS1");
  cs("CS2");
  std::uint64_t s = sp("SP", EDT_INT, "SP");
  std::uint64_t cs3 = cs("CS3");  // made after the setpoint: not in its mask
  std::string seen;
  TvObjectId id = 0;
  OutEmParaType out;
  for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
    auto w = read(em_ControlStrategiesGet(0, s, mode, &id, &out, kOwn));
    if (w.id == RES_NO_ITEM) {
      EXPECT_EQ(w.location, 21);
      break;
    }
    ASSERT_EQ(w.id, 0u);
    seen += std::string(out.name) + " ";
    EXPECT_NE(id, cs3);
  }
  EXPECT_EQ(seen, "CS1 CS2 ");
  // A control strategy keeps no values.
  auto w = read(em_ControlStrategiesGet(0, cs3, MODE_FIRST, &id, &out, kOwn));
  EXPECT_EQ(w.id, RES_NO_ITEM);
  EXPECT_EQ(w.location, 9);
}

}  // namespace
}  // namespace insert_read_test
