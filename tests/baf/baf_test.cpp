// The unit, AF and transfer block readers and the parameter slots of AF and
// transfer blocks, on a Y5 CPU with batch units.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include <talvex/baf.h>
#include <talvex/talvex.h>

#include "support/batch.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/y5.h"

namespace baf_test {
namespace {

using tvtest::read;
// Each test puts blocks of the batch types into one chart of a new plant, walks them with
// MODE_FIRST and then MODE_NEXT, and checks ids, answers and records. The last item comes with its
// data under a RES_LAST_ code, and the call after it reports that nothing is left, so the loops
// accept both 0 and that code. The readers keep their place between calls, which is why a next
// call after a refused start is tested as well. Block walks go through walkBlocks; slot walks have
// their own loops.
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

// The base SetUp has to run first, as the plant is built on what it prepares. The feeder is a
// plain block with a REAL output: it is the source for connections, and having no UNITNAME it also
// serves as the block that is no unit.
class Baf : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    types = tvtest::makeBatchTypes(y5.plant.cpu);
    source = tvtest::makeBlockType(y5.plant.cpu, "SRC", {}, {{"OUT", SRV_DT_REAL}});
    chart = tvtest::makeChart(y5.plant.cpu, "C1");
    feeder = tvtest::makeBlock(chart, source, "F");
  }
  std::uint64_t block(std::uint64_t type, const char* name, const char* unit) {
    return tvtest::makeBatchBlock(chart, type, name, unit);
  }
  // Connects the feeder's output to a parameter; the tests then expect that slot's access field to
  // read 1.
  void feed(std::uint64_t b, const char* para) { tvtest::connect(tvtest::paraOf(feeder, "OUT"), tvtest::paraOf(b, para)); }

  tvtest::Y5Plant y5;
  tvtest::BatchTypes types;
  std::uint64_t source = 0, chart = 0, feeder = 0;
};

// One step of a block walk: the answer, the id and the record's name.
struct Step {
  std::uint32_t answer;
  std::uint64_t id;
  std::string name;
  int slots = 0;
};

// Collects a whole walk, the closing answer included, so n blocks give n + 1 steps. The limit of
// 30 ends the loop should a reader never report the end.
template <typename Rec, typename F>
std::vector<Step> walkBlocks(F reader, std::uint64_t from) {
  std::vector<Step> out;
  for (std::int32_t mode = MODE_FIRST; out.size() < 30; mode = MODE_NEXT) {
    Rec r;
    // Filling the record with 'x' and the id with 77 makes anything the reader leaves unwritten
    // show up in the checks.
    std::memset(&r, 'x', sizeof r);
    TvObjectId id = 77;
    std::uint32_t a = read(reader(mode, from, &id, &r, kOwn)).id;
    // The name is read only when a record was delivered; otherwise it may still be all 'x' with no
    // terminator.
    Step s{a, id, a == 0 || a == RES_LAST_ITEM_BLOCK ? r.name : ""};
    // Of the block records walked here only the AF one is asked for a slot count; the others keep
    // 0.
    if constexpr (std::is_same_v<Rec, OutBafAfBlock>) s.slots = r.slotCount;
    out.push_back(s);
    if (a != 0 && a != RES_LAST_ITEM_BLOCK) break;
  }
  return out;
}

// Gives name:answer:slots for each step, so "A24:160:24 " is a block with 24 slots answered with
// 160, the last-block code, and ":31:0 " is the step that ends the walk without a record.
std::string describe(const std::vector<Step>& steps) {
  std::string s;
  for (const Step& k : steps) s += k.name + ":" + std::to_string(k.answer) + ":" + std::to_string(k.slots) + " ";
  return s;
}

TEST_F(Baf, UnitBlocksOfAProjectWithTheirRecords) {
  std::uint64_t u1 = block(types.unit, "U1BLK", "'U1'");
  std::uint64_t u2 = block(types.unit, "U2BLK", "'U2'");
  // Data block 7 belongs to U1BLK; the record must show it as instanceDbNumber below.
  tvtest::makeY5Db(y5.program, 7, 0, u1);
  block(types.af6, "A6", "'U1'");  // no unit
  std::vector<Step> got = walkBlocks<OutBafUnitBlock>(baf_UnitBlocksGet, y5.plant.project);
  // Two unit blocks and the closing answer; the AF block must not appear although it names unit
  // U1.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].id, u1);
  EXPECT_EQ(got[0].answer, 0u);
  EXPECT_EQ(got[1].id, u2);
  EXPECT_EQ(got[1].answer, RES_LAST_ITEM_BLOCK);
  EXPECT_EQ(got[2].answer, RES_NO_BLOCK);
  EXPECT_EQ(got[2].id, 0u);

  OutBafUnitBlock r;
  TvObjectId id = 0;
  // A new MODE_FIRST starts over, although the walk above has run to its end.
  ASSERT_EQ(read(baf_UnitBlocksGet(MODE_FIRST, y5.plant.project, &id, &r, kOwn)).id, 0u);
  EXPECT_STREQ(r.name, "U1BLK");
  EXPECT_STREQ(r.chartName, "C1");
  EXPECT_NE(std::string(r.dmVarName).find("C1.U1BLK"), std::string::npos) << r.dmVarName;
  EXPECT_STREQ(r.symbolicAddress, "\\U1BLK");
  EXPECT_EQ(r.instanceDbNumber, 7);
  EXPECT_STREQ(r.unitName, "U1");
}

TEST_F(Baf, UnitWalkRefusals) {
  OutBafUnitBlock r;
  // Starts at a nonzero value so that the 0 expected below proves the reader cleared it.
  TvObjectId id = 5;
  std::uint64_t w = baf_UnitBlocksGet(MODE_FIRST, y5.plant.cpu, &id, &r, kOwn);
  // A CPU is not a project. The location tells which check refused: 5 here, 3 for the next call
  // without a walk.
  EXPECT_EQ(read(w).id, RES_NOT_PROJECT);
  EXPECT_EQ(read(w).location, 5);
  EXPECT_EQ(id, 0u);
  // After a refused start there is no walk to continue.
  w = baf_UnitBlocksGet(MODE_NEXT, y5.plant.project, &id, &r, kOwn);
  EXPECT_EQ(read(w).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(w).location, 3);
  // A project without unit blocks.
  EXPECT_EQ(read(baf_UnitBlocksGet(MODE_FIRST, y5.plant.project, &id, &r, kOwn)).id, RES_NO_BLOCK);
}

TEST_F(Baf, AfBlocksComeTypeByTypeAndTheLastOfAllIsMarked) {
  struct Unit {
    const char* name;
    std::vector<std::pair<std::uint64_t*, const char*>> blocks;
  };
  // Pointers to the type ids let the table name a type per block; block() gets the id through
  // *type.
  std::uint64_t* af6 = &types.af6;
  std::uint64_t* af12 = &types.af12;
  std::uint64_t* af16s = &types.af16s;
  std::uint64_t* af24 = &types.af24;
  struct Case {
    const char* unit;
    std::vector<std::pair<std::uint64_t*, const char*>> blocks;  // the unit's AF blocks
    const char* walk;
  } cases[] = {
      {"'U1'", {{af24, "A24"}, {af6, "A6"}}, "A6:0:6 A24:160:24 :31:0 "},
      {"'U2'", {{af16s, "S2"}, {af16s, "S1"}}, "S1:0:16 S2:160:16 :31:0 "},
      {"'U3'", {}, ":31:0 "},
      {"'U4'", {{af12, "T12"}, {af6, "P6"}, {af6, "Q6"}, {af24, "Z24"}}, "P6:0:6 Q6:0:6 T12:0:12 Z24:160:24 :31:0 "},
      {"'U5'", {{af12, "ONLY12"}}, "ONLY12:160:12 :31:0 "},
  };
  std::vector<std::uint64_t> units;
  for (const Case& k : cases) {
    // Character 2 of "'U1'" is the digit, which gives the block name UB1.
    std::string unitBlock = std::string("UB") + k.unit[2];
    units.push_back(block(types.unit, unitBlock.c_str(), k.unit));
    // All units are filled before the first walk, so every walk also has to pass over the blocks
    // of other units.
    for (const auto& [type, name] : k.blocks) block(*type, name, k.unit);
  }
  for (std::size_t i = 0; i < units.size(); ++i)
    EXPECT_EQ(describe(walkBlocks<OutBafAfBlock>(baf_AfBlocksGet, units[i])), cases[i].walk) << cases[i].unit;
}

TEST_F(Baf, AfRecordAndUnnamedUnits) {
  std::uint64_t unit = block(types.unit, "UB", "'U1'");
  std::uint64_t a6 = block(types.af6, "A6", "'U1'");
  tvtest::setStringShown(tvtest::paraOf(a6, "AF_BLOCK"), "'DOSE'");
  tvtest::setStringShown(tvtest::paraOf(a6, "AF_NAME"), "'X'");
  OutBafAfBlock r;
  TvObjectId id = 0;
  // The unit has one AF block, so the very first call already answers with the last-item code.
  ASSERT_EQ(read(baf_AfBlocksGet(MODE_FIRST, unit, &id, &r, kOwn)).id, RES_LAST_ITEM_BLOCK);
  EXPECT_EQ(id, a6);
  EXPECT_STREQ(r.afBlock, "DOSE");
  EXPECT_STREQ(r.afName, "X");
  EXPECT_STREQ(r.chartName, "C1");
  EXPECT_EQ(r.slotCount, 6);
  const std::uint8_t zero[8] = {};
  // The record was not initialised here, so these zeros must come from the reader.
  EXPECT_EQ(std::memcmp(r.reserved, zero, sizeof zero), 0);

  // A unit whose name is empty or "''" has no blocks, though blocks name it so.
  for (const char* name : {"''", ""}) {
    std::uint64_t u = block(types.unit, name[0] ? "UQ" : "UE", name);
    block(types.af6, name[0] ? "AQ" : "AE", name);
    block(types.trans, name[0] ? "TQ" : "TE", name);
    std::uint64_t w = baf_AfBlocksGet(MODE_FIRST, u, &id, &r, kOwn);
    EXPECT_EQ(read(w).id, RES_NO_BLOCK) << name;
    EXPECT_EQ(read(w).location, 60) << name;
    // A walk that found nothing counts as started: the next call repeats RES_NO_BLOCK, where a
    // refused start leads to RES_INVALID_VALUE.
    EXPECT_EQ(read(baf_AfBlocksGet(MODE_NEXT, u, &id, &r, kOwn)).id, RES_NO_BLOCK) << name;
    OutBafTransBlock tr;
    EXPECT_EQ(read(baf_TransBlocksGet(MODE_FIRST, u, &id, &tr, kOwn)).id, RES_NO_BLOCK) << name;
    EXPECT_EQ(id, 0u);
  }
  // A block without UNITNAME is no unit.
  std::uint64_t w = baf_AfBlocksGet(MODE_FIRST, feeder, &id, &r, kOwn);
  // A block without UNITNAME gets past the block check and fails at location 10; the chart is no
  // block at all and is refused earlier, at 5.
  EXPECT_EQ(read(w).id, RES_DB_INCONSISTENT);
  EXPECT_EQ(read(w).location, 10);
  w = baf_AfBlocksGet(MODE_FIRST, chart, &id, &r, kOwn);
  EXPECT_EQ(read(w).id, RES_NOT_BLOCK);
  EXPECT_EQ(read(w).location, 5);
}

TEST_F(Baf, TransferBlocksOfAUnit) {
  std::uint64_t unit = block(types.unit, "UB", "'U1'");
  std::uint64_t t1 = block(types.trans, "T1", "'U1'");
  // Names another unit and was made between the two that match, so the walk has to skip it and go
  // on.
  block(types.trans, "T2", "'U9'");
  std::uint64_t t3 = block(types.trans, "T3", "'U1'");
  std::vector<Step> got = walkBlocks<OutBafTransBlock>(baf_TransBlocksGet, unit);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].id, t1);
  EXPECT_EQ(got[0].answer, 0u);
  EXPECT_EQ(got[1].id, t3);
  EXPECT_EQ(got[1].answer, RES_LAST_ITEM_BLOCK);
  EXPECT_EQ(got[2].answer, RES_NO_BLOCK);
}

TEST_F(Baf, AfSlotsOfAnAf16sBlock) {
  std::uint64_t b = block(types.af16s, "S", "'U1'");
  // Too long for the record on purpose: after the quotes go, the first 17 characters,
  // "LONGER_THAN_17_CH", are expected.
  tvtest::setStringShown(tvtest::paraOf(b, "URP_1"), "'LONGER_THAN_17_CHARS'");
  tvtest::setParaValue(tvtest::paraOf(b, "RP_9_H"), "12.5");
  tvtest::setParaValue(tvtest::paraOf(b, "RP_9_L"), "0.5");
  tvtest::setParaValue(tvtest::paraOf(b, "URP_9"), "3");
  feed(b, "VRP_9");
  feed(b, "PV_2_3");  // slot 9: group 2, member 3
  std::vector<OutBafAfPara> slots;
  std::vector<std::uint32_t> answers;
  for (std::int32_t mode = MODE_FIRST; slots.size() < 20; mode = MODE_NEXT) {
    OutBafAfPara p;
    std::memset(&p, 'x', sizeof p);
    std::uint32_t a = read(baf_AfBlockParasGet(mode, b, &p, kOwn)).id;
    // The answer is stored before the loop can end, so there is one more answer than slots: 17 for
    // 16.
    answers.push_back(a);
    if (a != 0 && a != RES_LAST_PARA) break;
    slots.push_back(p);
  }
  ASSERT_EQ(slots.size(), 16u);
  EXPECT_EQ(answers[15], RES_LAST_PARA);
  EXPECT_EQ(answers[16], RES_NO_PARA);
  // Slot 1: a text, no limits.
  EXPECT_STREQ(slots[0].urpText, "LONGER_THAN_17_CH");
  EXPECT_EQ(slots[0].highLimit, 0.0f);
  EXPECT_EQ(slots[0].lowLimit, 0.0f);
  EXPECT_EQ(slots[0].urpValue, 0.0f);
  EXPECT_EQ(slots[0].vrpAccess, 0);
  // Slot 9: numbers and accesses.
  EXPECT_FLOAT_EQ(slots[8].highLimit, 12.5f);
  EXPECT_FLOAT_EQ(slots[8].lowLimit, 0.5f);
  EXPECT_FLOAT_EQ(slots[8].urpValue, 3.0f);
  EXPECT_STREQ(slots[8].urpText, "");
  EXPECT_EQ(slots[8].vrpAccess, 1);
  EXPECT_EQ(slots[8].pvAccess, 1);
  // Slot 10 has no connection; a numbering off by one would show here.
  EXPECT_EQ(slots[9].vrpAccess, 0);
  EXPECT_EQ(slots[9].pvAccess, 0);
}

TEST_F(Baf, PvParametersOfLaterGroups) {
  std::uint64_t b = block(types.af24, "A", "'U1'");
  // PV names count in groups of six, slot = (group - 1) * 6 + member: PV_3_1 is slot 13 and PV_4_1
  // is slot 19.
  feed(b, "PV_3_1");
  feed(b, "PV_4_1");
  std::vector<int> pv;
  for (std::int32_t mode = MODE_FIRST; pv.size() < 30; mode = MODE_NEXT) {
    OutBafAfPara p;
    std::uint32_t a = read(baf_AfBlockParasGet(mode, b, &p, kOwn)).id;
    if (a != 0 && a != RES_LAST_PARA) break;
    pv.push_back(p.pvAccess);
  }
  ASSERT_EQ(pv.size(), 24u);
  for (int n = 1; n <= 24; ++n) EXPECT_EQ(pv[n - 1], n == 13 || n == 19 ? 1 : 0) << "slot " << n;
}

// Two kinds of refusal are told apart by location: a chart is no block (5), and a block of the
// wrong type fails a later check (8). The second half checks that a server error uses up one slot
// without ending the walk.
TEST_F(Baf, SlotReadersRefuseOtherBlocksAndGoOnAfterAFailedSlot) {
  std::uint64_t unit = block(types.unit, "UB", "'U1'");
  std::uint64_t af = block(types.af6, "A", "'U1'");
  struct Case {
    const char* what;
    std::uint64_t id;
    bool trans;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"AF slots of a unit block", unit, false, RES_NOT_BLOCK, 8},
      {"AF slots of a chart", chart, false, RES_NOT_BLOCK, 5},
      {"transfer slots of an AF block", af, true, RES_NOT_BLOCK, 8},
      {"transfer slots of a chart", chart, true, RES_NOT_BLOCK, 5},
  };
  for (const Case& k : cases) {
    OutBafAfPara p;
    OutBafTransPara tp;
    std::uint64_t w = k.trans ? baf_TransBlockParasGet(MODE_FIRST, k.id, &tp, kOwn)
                              : baf_AfBlockParasGet(MODE_FIRST, k.id, &p, kOwn);
    EXPECT_EQ(read(w).id, k.code) << k.what;
    EXPECT_EQ(read(w).location, k.location) << k.what;
    w = k.trans ? baf_TransBlockParasGet(MODE_NEXT, k.id, &tp, kOwn) : baf_AfBlockParasGet(MODE_NEXT, k.id, &p, kOwn);
    // A refused first call leaves no walk behind, so there is nothing to continue.
    EXPECT_EQ(read(w).id, RES_INVALID_VALUE) << k.what;
  }
  // A failed slot counts as read.
  OutBafAfPara p;
  ASSERT_EQ(read(baf_AfBlockParasGet(MODE_FIRST, af, &p, kOwn)).id, 0u);
  // Armed after slot 1 has been read, so the failure hits the access check of slot 2.
  morrin_ctl_FailCall("srv_VarAccessCheck", 1, 0x5FFFF);
  std::uint64_t w = baf_AfBlockParasGet(MODE_NEXT, af, &p, kOwn);
  // Reset before the reads below, so that no failure is left over for slots 3 to 6.
  morrin_ctl_Reset();
  // The server's code comes through unchanged.
  EXPECT_EQ(read(w).id, 0x5FFFFu);
  EXPECT_EQ(read(w).location, 47);
  int left = 0;
  for (;;) {
    std::uint32_t a = read(baf_AfBlockParasGet(MODE_NEXT, af, &p, kOwn)).id;
    if (a != 0 && a != RES_LAST_PARA) break;
    ++left;
  }
  // Six slots, less the one read and the one that failed; the last of the four comes with
  // RES_LAST_PARA and is counted too.
  EXPECT_EQ(left, 4);  // slots 3 to 6
}

TEST_F(Baf, TransferSlots) {
  std::uint64_t b = block(types.trans, "T", "'U1'");
  // The last slot is the connected one, so its access must be right in the record that carries
  // RES_LAST_PARA.
  feed(b, "TP_20");
  std::vector<std::uint32_t> answers;
  std::vector<int> access;
  for (std::int32_t mode = MODE_FIRST; answers.size() < 25; mode = MODE_NEXT) {
    OutBafTransPara p;
    std::memset(&p, 'x', sizeof p);
    std::uint32_t a = read(baf_TransBlockParasGet(mode, b, &p, kOwn)).id;
    answers.push_back(a);
    if (a != 0 && a != RES_LAST_PARA) break;
    access.push_back(p.access);
    // The record was filled with 'x', so a text without its terminator would run past the field
    // and fail here.
    EXPECT_LT(std::strlen(p.text1), sizeof p.text1);
    EXPECT_LT(std::strlen(p.text2), sizeof p.text2);
  }
  // Twenty slots and the closing answer.
  ASSERT_EQ(answers.size(), 21u);
  EXPECT_EQ(answers[19], RES_LAST_PARA);
  EXPECT_EQ(answers[20], RES_NO_PARA);
  for (int n = 1; n <= 20; ++n) EXPECT_EQ(access[n - 1], n == 20 ? 1 : 0) << n;
}

// The readers hand over a STRING value as it is, whole: the server's value
// text is the string itself, without quotes.
TEST_F(Baf, StringValuesAreReadWhole) {
  struct Case {
    const char* written;
    const char* read;
  } cases[] = {{"'NAME6'", "NAME6"}, {"N", "N"}, {"'SIXTEEN_CHARS_16'", "SIXTEEN_CHARS_16"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.written);
    // Blocks of earlier rounds stay in the chart, so each round needs names of its own.
    std::uint64_t unit = block(types.unit, tvtest::uniqueName("UB").c_str(), k.written);
    std::uint64_t a6 = block(types.af6, tvtest::uniqueName("A").c_str(), k.written);
    tvtest::setStringShown(tvtest::paraOf(a6, "AF_BLOCK"), k.written);
    tvtest::setStringShown(tvtest::paraOf(a6, "AF_NAME"), k.written);
    OutBafUnitBlock u{};
    TvObjectId id = 0;
    // Units of earlier rounds may come first, so the walk goes on until this round's unit turns
    // up. If it is the last one the answer is not RES_OK, but its id is set, and the assertion
    // after the loop still holds.
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint32_t a = read(baf_UnitBlocksGet(mode, y5.plant.project, &id, &u, kOwn)).id;
      if (id == unit || a != RES_OK) break;
    }
    ASSERT_EQ(id, unit);
    EXPECT_STREQ(u.unitName, k.read);
    OutBafAfBlock r{};
    // Each round uses a different unit name, so the unit has exactly one AF block and the first
    // call marks it as the last.
    ASSERT_EQ(read(baf_AfBlocksGet(MODE_FIRST, unit, &id, &r, kOwn)).id, RES_LAST_ITEM_BLOCK);
    EXPECT_EQ(id, a6);
    EXPECT_STREQ(r.afBlock, k.read);
    EXPECT_STREQ(r.afName, k.read);
  }
}

}  // namespace
}  // namespace baf_test
