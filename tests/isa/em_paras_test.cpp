// The EM parameters a block offers to control objects, and the equipment
// phase made for a block with an SFC body below an equipment module.
#include <gtest/gtest.h>

#include <talvex/em.h>

#include <records/ctrl_module.h>
#include <records/para.h>
#include <records/para_type.h>

#include "isa_fixture.h"
#include "support/sfc_gen.h"

namespace em_paras_test {
namespace {

using namespace isatest;
using tvtest::read;

// Clears the record bytewise, which leaves its Given flags at 0 and its texts empty until a test
// fills them.
template <typename T>
T zeroed() {
  T r;
  std::memset(&r, 0, sizeof r);
  return r;
}

// A name that is too long is cut one short of the field. strncpy adds no terminator in that case;
// the cleared last byte provides it.
EmName emName(const char* text) {
  auto n = zeroed<EmName>();
  std::strncpy(n.name, text, sizeof n.name - 1);
  return n;
}

// One delivered EM parameter and the reader's answer.
struct Got {
  // Just the id of the result, kept for each call because it separates a normal entry (0), the
  // last entry and the end of the walk.
  std::uint32_t answer = 0;
  std::uint64_t id = 0;
  EmPara para{};
};

// The EM parameters are inserted into the block type after the base fixture has already made its
// block from it. The tests rely on the insert reaching that block, as they look up SPV and EMV on
// it.
class EmParas : public IsaFixture {
 protected:
  void SetUp() override {
    IsaFixture::SetUp();
    // Made first, because the EM block inserted below names this type as its blockTypeName.
    seq = tvtest::makeSfcType(cpu2, "SEQ");
    // In type order: a timer and a block (kinds the reader leaves out), a
    // REAL setpoint and an INT EM parameter of the second EM parameter kind.
    auto timer = zeroed<EmTimerRecord>();
    std::strcpy(timer.text24, "TMV");
    timer.text24Given = 1;
    TvObjectId id = 0;
    ASSERT_EQ(read(em_TimerInsert(0, bt, emName("TM"), timer, 0, &id, kOwn)).id, 0u);
    auto blk = zeroed<EmBlockRecord>();
    std::strcpy(blk.text24, "BKV");
    blk.text24Given = 1;
    std::strcpy(blk.blockTypeName, "SEQ");
    blk.blockTypeNameGiven = 1;
    ASSERT_EQ(read(em_BlockInsert(0, bt, emName("BK"), blk, 0, &id, kOwn)).id, 0u);
    auto sp = zeroed<EmSetpointRecordV6_2>();
    sp.dataType = EDT_REAL;
    sp.dataTypeGiven = 1;
    // This text becomes the name of the block's parameter: the tests find it with paraOf(block,
    // "SPV"), while SP1 remains the EM parameter's name.
    std::strcpy(sp.text24, "SPV");
    sp.text24Given = 1;
    ASSERT_EQ(read(em_SetpointInsertV6_2(0, bt, emName("SP1"), sp, 0, &id, kOwn)).id, 0u);
    auto ep = zeroed<EmParameterRecordV6_2>();
    // The reader returns this kind as emVarType 4, with the type name EM_PARAMETER_2.
    ep.kind = 4;
    ep.dataType = EDT_INT;
    ep.dataTypeGiven = 1;
    std::strcpy(ep.text24, "EMV");
    ep.text24Given = 1;
    ASSERT_EQ(read(em_EMParameterInsertV6_2(0, bt, emName("EMP"), ep, 0, &id, kOwn)).id, 0u);
  }

  std::vector<Got> walk(std::uint64_t start) {
    std::vector<Got> out;
    for (std::int32_t mode = MODE_FIRST; out.size() < 20; mode = MODE_NEXT) {
      Got g;
      // Record and id start with values that are neither empty nor zero, so the cleared result
      // expected at the end has to be written by the call.
      std::memset(&g.para, 'x', sizeof g.para);
      TvObjectId id = 99;
      g.answer = read(isa_EmParasGet(mode, start, &id, &g.para, kOwn)).id;
      g.id = id;
      out.push_back(g);
      // Unlike the usual loop, this one goes on after RES_LAST_ITEM and also keeps the answer that
      // ends it. Two delivered parameters therefore give three entries.
      if (g.answer != 0 && g.answer != RES_LAST_ITEM) break;
    }
    return out;
  }

  // An equipment module with a phase for a block with an SFC body.
  std::uint64_t makePhase(const char* name) {
    std::uint64_t c3 = tvtest::makeChart(cpu2, "C3");
    host_ctl_ThcRelate(kFolderThc, c3);
    equip = make(0, c3, COK_EQUIP_MODULE, "EQ");
    sfcBlock = tvtest::makeBlock(c3, seq, "S1");
    sfcBlock2 = tvtest::makeBlock(c3, seq, "S2");
    // Asks for an ordinary control module. The create sees the SFC body of the tied block, makes
    // an equipment phase instead and reports that by changing the kind in e.
    CtrlEle e = ele(COK_CTRL_MODULE, name);
    TvObjectId id = 0;
    EXPECT_EQ(read(isa_CtrlObjectCreate(equip, sfcBlock, &e, &id, kOwn)).id, 0u);
    EXPECT_EQ(e.kind, COK_EQUIP_PHASE);
    return id;
  }
  std::uint64_t seq = 0, equip = 0, sfcBlock = 0, sfcBlock2 = 0;
};

TEST_F(EmParas, BlockOffersItsBoundParametersOfKindsWithADataType) {
  // A class byte of the setpoint's parameter type is passed on as it stands.
  std::uint64_t spType = 0;
  {
    // The change is committed inside this block, before the walk starts, because the walk reads in
    // a transaction of its own.
    tvtest::Tx tx;
    const void* p = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), tvtest::paraOf(block, "SPV"), &p)), 0u);
    spType = talvex::rec::para::paraTypeId.get(p);
    void* w = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), spType, &w)), 0u);
    talvex::rec::para_type::typeKind.set(w, 7);
    tx.commit();
  }
  std::vector<Got> got = walk(block);
  // SPV, EMV and the closing answer; the timer and the block inserted in SetUp don't appear.
  ASSERT_EQ(got.size(), 3u);
  struct Want {
    const char* para;
    const char* emName;
    // A typeClass of -1 means that the class isn't compared. Only the setpoint's type was given a
    // known value, the 7 written above.
    std::int32_t varType, dataType, typeClass;
    const char* dataTypeName;
    const char* varTypeName;
    std::uint32_t answer;
  } want[] = {
      {"SPV", "SP1", EPK_SETPOINT, SRV_DT_REAL, 7, "REAL", "SETPOINT", 0},
      {"EMV", "EMP", 4, SRV_DT_INT, -1, "INT", "EM_PARAMETER_2", RES_LAST_ITEM},
  };
  for (std::size_t i = 0; i < 2; ++i) {
    const Want& k = want[i];
    const EmPara& p = got[i].para;
    EXPECT_EQ(got[i].answer, k.answer) << k.para;
    EXPECT_EQ(got[i].id, tvtest::paraOf(block, k.para)) << k.para;
    EXPECT_STREQ(p.paraTypeName, k.para);
    EXPECT_STREQ(p.emParaName, k.emName);
    EXPECT_STREQ(p.emParaText, k.para);  // the EM parameter type's text24
    EXPECT_EQ(p.emVarType, k.varType) << k.para;
    EXPECT_EQ(p.dataType, k.dataType) << k.para;
    if (k.typeClass >= 0) {
      EXPECT_EQ(p.paraTypeClass, k.typeClass) << k.para;
    }
    EXPECT_EQ(p.reserved, 0);
    EXPECT_STREQ(p.dataTypeName, k.dataTypeName);
    EXPECT_STREQ(p.emVarTypeName, k.varTypeName);
  }
  // The end: id 0 and a zeroed record.
  EXPECT_EQ(got[2].answer, RES_NO_ITEM);
  EXPECT_EQ(got[2].id, 0u);
  const EmPara zero{};
  // Compares all bytes, so each field, not just the first characters of the texts, must have lost
  // its 'x' filling.
  EXPECT_EQ(std::memcmp(&got[2].para, &zero, sizeof zero), 0);
}

// Being tied to a variable isn't enough to take a parameter off the list; what counts is the
// object the variable belongs to. Each of the two parameters is tied to one variable, and only the
// one below the phase disappears.
TEST_F(EmParas, ParameterOfAnEquipmentPhaseVariableIsTaken) {
  std::uint64_t phase = makePhase("PH");
  std::uint64_t module = make(0, c1, COK_CTRL_MODULE, "M");
  // A plain module's variable leaves EMV on offer; the phase's takes SPV.
  make(module, tvtest::paraOf(block, "EMV"), COK_CTRL_VARIABLE, "V1");
  make(phase, tvtest::paraOf(block, "SPV"), COK_CTRL_VARIABLE, "V2");
  std::vector<Got> got = walk(block);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].id, tvtest::paraOf(block, "EMV"));
  // EMV is first and last at once, so the first call already answers RES_LAST_ITEM.
  EXPECT_EQ(got[0].answer, RES_LAST_ITEM);
  EXPECT_EQ(got[1].answer, RES_NO_ITEM);
}

TEST_F(EmParas, ControlModuleWalksItsTiedBlock) {
  std::uint64_t module = make(0, c1, COK_CTRL_MODULE, "M");
  // The block given as chart object is what the walk follows: starting at this module delivers the
  // same parameters as starting at the block itself.
  std::uint64_t onBlock = make(module, block, COK_CTRL_MODULE, "ONB");
  std::uint64_t loose = make(module, 0, COK_CTRL_MODULE, "LOOSE");
  std::vector<Got> got = walk(onBlock);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].id, tvtest::paraOf(block, "SPV"));
  EXPECT_EQ(got[1].id, tvtest::paraOf(block, "EMV"));

  struct Case {
    const char* what;
    std::uint64_t start;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"module tied to a chart", module, RES_NO_ITEM, 11},
      {"module tied to nothing", loose, RES_NO_ITEM, 11},
      {"a parameter", tvtest::paraOf(block, "EN"), RES_WRONG_KIND, 22},
      {"a chart", c1, RES_WRONG_KIND, 22},
  };
  for (const Case& k : cases) {
    EmPara p;
    // Preset to 5 so that the 0 expected after a refusal shows that the call cleared it.
    TvObjectId id = 5;
    std::uint64_t r = isa_EmParasGet(MODE_FIRST, k.start, &id, &p, kOwn);
    EXPECT_EQ(read(r).id, k.code) << k.what;
    EXPECT_EQ(read(r).location, k.location) << k.what;
    EXPECT_EQ(id, 0u) << k.what;
  }
  // After a failed start there is no walk to continue.
  EmPara p;
  TvObjectId id = 0;
  std::uint64_t r = isa_EmParasGet(MODE_NEXT, 0, &id, &p, kOwn);
  EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(r).location, 3);
}

// Each row lets one server call fail the first time it is made. The failure's id must come through
// unchanged, and the location tells which of the three calls it was: 60, 65 or 68.
TEST_F(EmParas, ServerFailuresReachTheCaller) {
  struct Case {
    const char* function;
    std::uint16_t location;
  } cases[] = {
      {"srv_ParaEmParaTypeIdGet", 60},
      {"srv_emParaTypeGet", 65},
      {"srv_EmVarTypeConvertToString", 68},
  };
  for (const Case& k : cases) {
    morrin_ctl_FailCall(k.function, 1, 0x5FFFF);
    EmPara p;
    TvObjectId id = 0;
    std::uint64_t r = isa_EmParasGet(MODE_FIRST, block, &id, &p, kOwn);
    // Reset before the checks, so no injected failure is left over for the next row.
    morrin_ctl_Reset();
    EXPECT_EQ(read(r).id, 0x5FFFFu) << k.function;
    EXPECT_EQ(read(r).location, k.location) << k.function;
    EXPECT_EQ(id, 0u) << k.function;
    // The record isn't initialised here, so an empty name can be relied on only because the call
    // clears the record on failure too.
    EXPECT_EQ(p.paraTypeName[0], '\0') << k.function;
  }
}

TEST_F(EmParas, EquipmentPhaseForABlockWithAnSfcBody) {
  std::uint64_t phase = makePhase("PH");
  // The reads below need a real object, so the test stops here when the phase was not created.
  ASSERT_NE(phase, 0u);
  EXPECT_EQ(stored(phase, talvex::rec::ctrl_module::subKind), CMS_EQUIP_PHASE);
  // Tied to the SFC block, below the equipment module.
  {
    tvtest::Tx tx(TM_READ);
    std::uint64_t tied = 0, parent = 0;
    // Both links are followed from the child upwards: the control object is the parent of the
    // block in the tie, and the equipment module is the parent of the phase in the hierarchy.
    ASSERT_EQ(rms_ErrorIdGet(tms_PcLinkParentGet(tx.h(), LK_CTRL_TIE, sfcBlock, &tied)), 0u);
    EXPECT_EQ(tied, phase);
    ASSERT_EQ(rms_ErrorIdGet(tms_PcLinkParentGet(tx.h(), LK_CTRL_HIERARCHY, phase, &parent)), 0u);
    EXPECT_EQ(parent, equip);
  }
  // An equipment module has one phase.
  CtrlEle e = ele(COK_CTRL_MODULE, "PH2");
  TvObjectId id = 0;
  // Uses the second SFC block, which is tied to nothing yet, so the refusal comes from the phase
  // already there and not from a block in use.
  std::uint64_t r = isa_CtrlObjectCreate(equip, sfcBlock2, &e, &id, kOwn);
  EXPECT_EQ(read(r).id, 0x10224u);
  EXPECT_EQ(read(r).location, 23);
  EXPECT_EQ(id, 0u);
  // A block of an ordinary type gives a plain control module.
  std::uint64_t plain = make(equip, block, COK_CTRL_MODULE, "CM");
  EXPECT_EQ(stored(plain, talvex::rec::ctrl_module::subKind), CMS_CTRL_MODULE);
}

}  // namespace
}  // namespace em_paras_test
