// The forcing and instance-data lists of a Y5 CPU: the parameters forced
// through the active pool DB with their owners and paths, and the instance
// DBs with the block or SFC chart each belongs to.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <morrin.h>
#include <morrin/charts/placement.h>
#include <morrin/core/versions.h>
#include <talvex/talvex.h>

#include "morrin/core/control.h"
#include "records/block.h"
#include "records/para.h"
#include "records/sfc_body.h"
#include "records/y5_db.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/items.h"
#include "support/paras.h"

namespace force_lists_test {
namespace {

using tvtest::read;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

class ForceLists : public tvtest::ItemPlant {
 protected:
  void SetUp() override {
    ItemPlant::SetUp();
    program = programOf(plant.cpu);
  }
  void TearDown() override {
    morrin_ctl_Reset();
    ItemPlant::TearDown();
  }
  static std::uint64_t programOf(std::uint64_t cpu) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t p = 0;
    EXPECT_EQ(read(srv_ReplicationIdGet(tx.h(), cpu, &p)).id, 0u);
    return p;
  }
  // A DB of a program of a DB kind held by an owner, with its usage state
  // and element count as given.
  static std::uint64_t db(std::uint64_t prog, std::uint16_t number, std::uint8_t kind, std::uint64_t owner = 0,
                          std::uint8_t usage = 1, std::uint16_t count = 0) {
    tvtest::Tx tx;
    std::uint64_t d = 0;
    EXPECT_EQ(read(srv_Y5DbCreate(tx.h(), prog, number, kind, owner, &d)).id, 0u);
    void* r = nullptr;
    EXPECT_EQ(read(tms_ObjectWrite(tx.h(), d, &r)).id, 0u);
    talvex::rec::y5_db::origin.set(r, usage);
    talvex::rec::y5_db::usedCount.set(r, count);
    talvex::rec::y5_db::byte37.set(r, static_cast<std::uint8_t>(number + 1));
    tx.commit();
    return d;
  }
  // An element of a DB configured for an object (0: a free element).
  static void element(std::uint64_t d, std::uint64_t object, std::uint16_t position) {
    tvtest::Tx tx;
    std::uint64_t e = 0;
    EXPECT_EQ(read(srv_Y5DbElementCreate(tx.h(), d, object, position, &e)).id, 0u);
    tx.commit();
  }
  static void attr(std::uint64_t object, const char* name, const char* value) {
    tvtest::Tx tx;
    EXPECT_EQ(read(srv_AttrSet(tx.h(), object, name, value)).id, 0u);
    tx.commit();
  }
  static std::string objectPath(std::uint64_t body) {
    tvtest::Tx tx(TM_READ);
    char path[SRV_PATH_SIZE + 1] = {};
    std::uint64_t object = 0;
    EXPECT_EQ(read(srv_ObjectPathGet(tx.h(), body, path, &object)).id, 0u);
    return path;
  }
  static std::string logicalPath(std::uint64_t object) {
    tvtest::Tx tx(TM_READ);
    std::int32_t form = 2;
    char first[SRV_LOGICAL_PATH_FIRST_SIZE] = {}, path[SRV_LOGICAL_PATH_SIZE] = {},
                                              name[SRV_LOGICAL_PATH_NAME_SIZE] = {};
    std::uint8_t flag = 0;
    EXPECT_EQ(read(srv_LogicalPathGet(tx.h(), object, &form, first, path, name, &flag, 1, 0)).id, 0u);
    return path;
  }
  static std::uint64_t bodyOf(std::uint64_t chartId) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t b = 0;
    EXPECT_EQ(read(srv_ReplicationIdGet(tx.h(), chartId, &b)).id, 0u);
    return b;
  }

  std::uint64_t program = 0;
};

// One call of the force list.
struct ForceStep {
  tvtest::Word word;
  std::uint64_t para;
  OutLstForcePara rec;
};
ForceStep forceStep(std::int32_t mode, std::uint64_t cpu) {
  ForceStep s{};
  std::memset(&s.rec, 'x', sizeof s.rec);
  TvObjectId para = 99;
  s.word = read(lst_ForceParasGet(mode, cpu, &para, &s.rec, kOwn));
  s.para = para;
  return s;
}
// The whole walk up to its first answer other than RES_OK (at most 10 calls).
std::vector<ForceStep> forceWalk(std::uint64_t cpu) {
  std::vector<ForceStep> out;
  for (std::int32_t mode = MODE_FIRST; out.size() < 10; mode = MODE_NEXT) {
    out.push_back(forceStep(mode, cpu));
    if (out.back().word.id != 0) break;
  }
  return out;
}

TEST_F(ForceLists, ParametersOfTheActivePoolDbWithOwnersAndPaths) {
  const std::uint64_t sp = tvtest::paraOf(b1, "SP");
  tvtest::connect(tvtest::paraOf(b2, "OUT"), sp);
  attr(sp, "forceActive", "1");
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ParaCommSet(tx.h(), sp, "Setpoint")).id, 0u);
    ASSERT_EQ(read(srv_ObjectCommentSet(tx.h(), sfcBody, "Sequence comment")).id, 0u);
    void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), b1, &r)).id, 0u);
    talvex::rec::block::comment.set(r, "Block comment");
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), sfcItem, &r)).id, 0u);
    talvex::rec::para::value.set(r, "");  // no value of its own
    tx.commit();
  }
  // An inactive pool DB first, then the active one with three elements (one
  // free), then a DB whose element follows in the key list.
  db(program, 39, 2, 0, 0, 1);
  const std::uint64_t pool = db(program, 40, 2, 0, 1, 3);
  element(pool, sp, 0);
  element(pool, 0, 1);
  element(pool, sfcItem, 2);
  element(db(program, 41, 0), tvtest::paraOf(b2, "SP"), 0);

  std::vector<ForceStep> got = forceWalk(plant.cpu);
  ASSERT_EQ(got.size(), 3u) << std::hex << got.back().word.id << " at " << std::dec << got.back().word.location;
  const OutLstForcePara& a = got[0].rec;
  EXPECT_EQ(got[0].word.id, 0u);
  EXPECT_EQ(got[0].para, sp);
  EXPECT_EQ(a.chartId, chart);
  EXPECT_EQ(a.chartKind, 1);
  EXPECT_STREQ(a.objectPath, (objectPath(bodyOf(chart)) + "C1").c_str());
  EXPECT_STREQ(a.logicalPath, logicalPath(chart).c_str());
  EXPECT_STREQ(a.ownerName, "B1");
  EXPECT_STREQ(a.ownerComment, "Block comment");
  EXPECT_STREQ(a.varPath, "C1\\B1.SP");
  EXPECT_EQ(a.ownerKind, 0);
  EXPECT_STREQ(a.paraComment, "Setpoint");
  EXPECT_EQ(a.dataType, SRV_DT_INT);
  EXPECT_EQ(a.forceActive, 1);
  EXPECT_STREQ(a.value, "INT#0");
  EXPECT_EQ(a.flagged, 1);

  const OutLstForcePara& s = got[1].rec;
  EXPECT_EQ(got[1].word.id, 0u);
  EXPECT_EQ(got[1].para, sfcItem);
  EXPECT_EQ(s.chartId, sfcChart);
  EXPECT_EQ(s.chartKind, 2);
  EXPECT_EQ(s.ownerKind, 6);
  EXPECT_STREQ(s.ownerName, "S");
  EXPECT_STREQ(s.ownerComment, "Sequence comment");
  EXPECT_STREQ(s.objectPath, (objectPath(sfcBody) + "S").c_str());
  EXPECT_EQ(s.forceActive, 0);
  EXPECT_EQ(s.flagged, 0);
  EXPECT_STREQ(s.value, "INT#0");  // no value of its own: the data type's default

  // The element key ran into DB 41's elements: that is the end of DB 40's.
  EXPECT_EQ(got[2].word.id, RES_NO_ITEM);
  EXPECT_EQ(got[2].word.location, 39);
  EXPECT_EQ(got[2].para, 0u);
  // Once more: still the end.
  ForceStep again = forceStep(MODE_NEXT, 0);
  EXPECT_EQ(again.word.id, RES_NO_ITEM);
  EXPECT_EQ(again.word.location, 39);
}

TEST_F(ForceLists, TheElementCountEndsTheWalkAndAStructureElementBelongsToItsBlock) {
  const std::uint64_t pv = tvtest::paraOf(b2, "PV");
  std::vector<std::uint64_t> parts = tvtest::makeStructure(pv, tvtest::paraTypeOf(type, "SP"), 2);
  ASSERT_EQ(parts.size(), 2u);
  const std::uint64_t pool = db(program, 40, 2, 0, 2, 1);
  element(pool, parts[1], 0);
  element(pool, tvtest::paraOf(b1, "SP"), 1);

  std::vector<ForceStep> got = forceWalk(plant.cpu);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].para, parts[1]);
  EXPECT_STREQ(got[0].rec.ownerName, "B2");
  EXPECT_EQ(got[0].rec.ownerKind, 0);
  EXPECT_EQ(got[0].rec.chartId, chart);
  // One element in forcing: B1.SP is not delivered.
  EXPECT_EQ(got[1].word.id, RES_NO_ITEM);
  EXPECT_EQ(got[1].word.location, 30);
}

TEST_F(ForceLists, NoActivePoolDbEndsAtOnceAlsoAfterAnotherCpusWalk) {
  // Another Y5 CPU with a pool DB of two forced parameters: its walk is left
  // after the first one.
  const tvtest::Plant second = tvtest::makePlant(CF_Y5);
  const std::uint64_t otherChart = tvtest::makeChart(second.cpu, "D1");
  const std::uint64_t otherType = tvtest::makeBlockType(second.cpu, "T", {{"IN", SRV_DT_INT}}, {});
  const std::uint64_t blk = tvtest::makeBlock(otherChart, otherType, "X");
  const std::uint64_t pool = db(programOf(second.cpu), 40, 2, 0, 1, 2);
  element(pool, tvtest::paraOf(blk, "IN"), 0);
  element(pool, tvtest::paraOf(blk, "IN"), 1);
  EXPECT_EQ(forceStep(MODE_FIRST, second.cpu).word.id, 0u);

  struct Case {
    const char* what;
    std::uint8_t kind, usage;
    std::uint16_t count;
  };
  const Case cases[] = {
      {"no pool DB", 0, 1, 0},
      {"pool DB not in use", 2, 0, 2},
      {"pool DB deleted", 2, 3, 2},
      {"active pool DB without elements in forcing", 2, 1, 0},
  };
  std::uint16_t number = 50;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::uint64_t d = db(program, number++, k.kind, 0, k.usage, k.count);
    element(d, tvtest::paraOf(b1, "SP"), 0);
    ForceStep s = forceStep(MODE_FIRST, plant.cpu);
    EXPECT_EQ(s.word.id, RES_NO_ITEM);
    EXPECT_EQ(s.word.location, 30);
    EXPECT_EQ(s.para, 0u);
    EXPECT_EQ(forceStep(MODE_NEXT, plant.cpu).word.id, RES_NO_ITEM);
    // The record was cleared.
    EXPECT_EQ(s.rec.ownerName[0], '\0');
    // Nothing else for the next case: the DB leaves the program's pool.
    tvtest::Tx tx;
    void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), d, &r)).id, 0u);
    talvex::rec::y5_db::origin.set(r, 0);
    tx.commit();
  }
}

TEST_F(ForceLists, RefusalsAndFailures) {
  // A non-CPU first; MODE_NEXT then has no walk to go on with.
  ForceStep s = forceStep(MODE_FIRST, chart);
  EXPECT_EQ(s.word.id, RES_NOT_CPU);
  EXPECT_EQ(s.word.location, 11);
  s = forceStep(MODE_NEXT, plant.cpu);
  EXPECT_EQ(s.word.id, RES_INVALID_VALUE);
  EXPECT_EQ(s.word.location, 3);
  EXPECT_EQ(read(lst_ForceParasGet(7, plant.cpu, nullptr, nullptr, kOwn)).id, RES_INVALID_VALUE);

  // An element configured for a block, not a parameter.
  const std::uint64_t pool = db(program, 40, 2, 0, 1, 3);
  element(pool, tvtest::paraOf(b1, "SP"), 0);
  element(pool, b2, 1);
  element(pool, tvtest::paraOf(b2, "SP"), 2);
  // A failed read while filling the first uses it up: the walk goes on with
  // the next element.
  morrin_ctl_FailCall("srv_ParaCommGet", 1, 0x5000A);
  s = forceStep(MODE_FIRST, plant.cpu);
  EXPECT_EQ(s.word.id, 0x5000Au);
  EXPECT_EQ(s.word.location, 40);
  s = forceStep(MODE_NEXT, plant.cpu);
  EXPECT_EQ(s.word.id, RES_INVALID_VALUE);
  EXPECT_EQ(s.word.location, 40);
  EXPECT_EQ(s.para, 0u);
}

// ---- Instance DBs ----------------------------------------------------------------

struct PoStep {
  tvtest::Word word;
  OutLstPoBlockDb rec;
};
std::vector<PoStep> poWalk(std::uint64_t cpu) {
  std::vector<PoStep> out;
  for (std::int32_t mode = MODE_FIRST; out.size() < 12; mode = MODE_NEXT) {
    PoStep s{};
    std::memset(&s.rec, 'x', sizeof s.rec);
    s.word = read(lst_PO_BlocksAndDBsGet(mode, cpu, &s.rec, kOwn));
    out.push_back(s);
    if (s.word.id != 0) break;
  }
  return out;
}

TEST_F(ForceLists, InstanceDbsWithTheirOwnersTypesAndFamilies) {
  const std::uint64_t family = tvtest::makeFamily(plant.cpu, "CONTROL");
  const std::uint64_t fbType = tvtest::makeBlockType(plant.cpu, "MOTOR", {{"ON", SRV_DT_BOOL}}, {}, 1, family);
  tvtest::mapBlockType(fbType, OK_Y5_FB, 7);
  const std::uint64_t motor = tvtest::makeBlock(chart, fbType, "M1");
  attr(motor, "Y5_m_c", "1");
  // The SFC chart's type.
  const std::uint64_t sfcType = tvtest::makeBlockType(plant.cpu, "SEQTYPE", {}, {});
  {
    tvtest::Tx tx;
    void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), sfcBody, &r)).id, 0u);
    talvex::rec::sfc_body::interfaceId.set(r, sfcType);
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), motor, &r)).id, 0u);
    talvex::rec::block::byte198.set(r, 9);
    tx.commit();
  }
  const std::uint64_t dbMotor = db(program, 12, 0, motor);
  const std::uint64_t dbB1 = db(program, 13, 0, b1);
  db(program, 14, 0, sfcBody);
  db(program, 15, 0);          // no owner
  db(program, 16, 2, 0, 1, 0);  // a pool DB: not an instance DB
  db(program, 17, 1, b2);       // a sequence DB: not an instance DB

  std::vector<PoStep> got = poWalk(plant.cpu);
  ASSERT_EQ(got.size(), 5u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(got[i].word.id, 0u) << i;
  const OutLstPoBlockDb& m = got[0].rec;
  EXPECT_EQ(m.ownerKind, 6);
  EXPECT_STREQ(m.typeName, "MOTOR");
  EXPECT_STREQ(m.ownerName, "M1");
  EXPECT_STREQ(m.dbName, "DB12");
  EXPECT_EQ(m.chartId, chart);
  EXPECT_EQ(m.blockTypeId, fbType);
  EXPECT_EQ(m.resourceId, dbMotor);
  EXPECT_EQ(m.blockByte198, 9);
  EXPECT_EQ(m.dbByte37, 13);
  EXPECT_STREQ(m.mcFlag, "1");
  EXPECT_STREQ(m.fbName, "FB7");
  EXPECT_STREQ(m.familyName, "CONTROL");

  const OutLstPoBlockDb& b = got[1].rec;
  EXPECT_EQ(b.ownerKind, 6);
  EXPECT_STREQ(b.ownerName, "B1");
  EXPECT_STREQ(b.typeName, "PID");
  EXPECT_EQ(b.resourceId, dbB1);
  EXPECT_STREQ(b.mcFlag, "0");
  EXPECT_STREQ(b.fbName, "");      // PID is mapped to no function block
  EXPECT_STREQ(b.familyName, "");  // nor in a family

  const OutLstPoBlockDb& s = got[2].rec;
  EXPECT_EQ(s.ownerKind, 11);
  EXPECT_STREQ(s.ownerName, "S");
  EXPECT_STREQ(s.mcFlag, "1");
  EXPECT_STREQ(s.typeName, "SEQTYPE");
  EXPECT_EQ(s.blockTypeId, 0u);
  EXPECT_EQ(s.chartId, sfcChart);
  EXPECT_STREQ(s.dbName, "DB14");

  const OutLstPoBlockDb& n = got[3].rec;
  EXPECT_EQ(n.ownerKind, 0);
  EXPECT_STREQ(n.dbName, "DB15");
  EXPECT_EQ(n.dbByte37, 16);
  EXPECT_STREQ(n.mcFlag, "");
  EXPECT_STREQ(n.ownerName, "");
  EXPECT_EQ(n.chartId, 0u);

  EXPECT_EQ(got[4].word.id, RES_NO_ITEM);
  EXPECT_EQ(got[4].word.location, 20);
}

TEST_F(ForceLists, InstanceDbRefusalsAndFailures) {
  OutLstPoBlockDb rec;
  tvtest::Word w = read(lst_PO_BlocksAndDBsGet(MODE_FIRST, chart, &rec, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 10);
  w = read(lst_PO_BlocksAndDBsGet(MODE_NEXT, plant.cpu, &rec, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 3);

  // A block that lies in no chart body.
  std::uint64_t loose = 0;
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_BLOCK, talvex::rec::block::kSize, program, &loose)).id, 0u);
    tx.commit();
  }
  db(program, 12, 0, loose);
  db(program, 13, 0, b1);
  w = read(lst_PO_BlocksAndDBsGet(MODE_FIRST, plant.cpu, &rec, kOwn));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 20);
  // The walk goes on past it; a failed server call is a failure.
  morrin_ctl_FailCall("srv_MappingResultsGet", 1, 0x5000A);
  w = read(lst_PO_BlocksAndDBsGet(MODE_NEXT, plant.cpu, &rec, kOwn));
  EXPECT_EQ(w.id, 0x5000Au);
  EXPECT_EQ(w.location, 60);
  morrin_ctl_FailCall("srv_ObjectsGetAllWithFilter", 1, 0x5000A);
  w = read(lst_PO_BlocksAndDBsGet(MODE_NEXT, plant.cpu, &rec, kOwn));
  EXPECT_EQ(w.id, 0x5000Au);
  EXPECT_EQ(w.location, 25);
}

}  // namespace
}  // namespace force_lists_test
