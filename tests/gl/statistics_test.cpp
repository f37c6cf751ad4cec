// Statistics of a CPU in four record versions: counts of the objects by kind
// with the checks of some kinds, the fields that do not apply to a family,
// the stamps of a Y5 program, and the second pass over the program's
// parameters and data blocks.
#include <cstring>
#include <string>
#include <vector>

#include <morrin/generation/statistics.h>
#include <quassel/counts.h>
#include <talvex/gl_statistics.h>

#include "records/block.h"
#include "records/connection.h"
#include "records/program.h"
#include "records/y5_db.h"
#include "records/y5_mapping.h"
#include "support/fixture.h"
#include "support/sfc_gen.h"
#include "support/tasks.h"
#include "support/y5.h"

namespace statistics_test {
namespace {

using tvtest::read;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;
namespace rec = talvex::rec;

class CpuStatistics : public tvtest::Fixture {
 public:  // the case builders of the tests reach in
  static void poke(std::uint64_t object, std::size_t offset, const void* bytes, std::size_t n) {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), object, &w)).id, 0u);
    std::memcpy(static_cast<std::uint8_t*>(w) + offset, bytes, n);
    tx.commit();
  }
  static void poke16(std::uint64_t object, std::size_t offset, std::uint16_t value) {
    poke(object, offset, &value, 2);
  }
  static void poke8(std::uint64_t object, std::size_t offset, std::uint8_t value) { poke(object, offset, &value, 1); }
  // A store object of a kind owned by owner, its record of size bytes.
  static std::uint64_t storeObject(std::uint16_t kind, std::uint32_t size, std::uint64_t owner) {
    tvtest::Tx tx;
    std::uint64_t id = 0;
    EXPECT_EQ(read(tms_ObjectCreate(tx.h(), kind, size, owner, &id)).id, 0u);
    tx.commit();
    return id;
  }
  static void resourceLink(std::uint64_t child, std::uint64_t owner) {
    tvtest::Tx tx;
    EXPECT_EQ(read(tms_PcLinkInsert(tx.h(), LK_RESOURCE_OWNER, child, 0, owner, 0)).id, 0u);
    tx.commit();
  }
  // The live objects of a kind below an object, from the store's kept counts.
  static std::int32_t kept(std::uint64_t container, std::uint16_t kind) {
    tvtest::Tx tx(TM_READ);
    std::int32_t n = -1;
    EXPECT_EQ(read(tms_ObjectsCount(tx.h(), container, kind, &n)).id, 0u);
    tx.commit();
    return n;
  }
  static bool zero(const TimeStamp& s) {
    const TimeStamp none{};
    return std::memcmp(&s, &none, sizeof s) == 0;
  }
};

// A Y5 CPU with a Jix chart of two FB blocks connected, an FC block, an SFC
// chart, an SFC type, two runtime tasks of which one runs a block, and
// compiled FBs, FCs and DBs.
class Y5Statistics : public CpuStatistics {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    cpu = y5.plant.cpu;
    fbType = tvtest::makeBlockType(cpu, tvtest::uniqueName("FB").c_str(), {{"IN"}}, {{"OUT"}});
    {
      // An in/out after the output.
      tvtest::Tx tx;
      std::uint64_t io = 0;
      ASSERT_EQ(read(tvtest::addParaType(tx.h(), fbType, "IO", 3, SRV_DT_BOOL, 0, nullptr, &io)).id, 0u);
      tx.commit();
    }
    fcType = tvtest::makeBlockType(cpu, tvtest::uniqueName("FC").c_str(), {{"A"}, {"B"}}, {{"Q"}}, 2);
    chart = tvtest::makeChart(cpu, tvtest::uniqueName("C").c_str());
    b1 = tvtest::makeBlock(chart, fbType, "B1");
    b2 = tvtest::makeBlock(chart, fbType, "B2");
    f1 = tvtest::makeBlock(chart, fcType, "F1");
    wire = tvtest::connect(tvtest::paraOf(b1, "OUT"), tvtest::paraOf(b2, "IN"));
    tvtest::connect(tvtest::paraOf(b1, "OUT"), tvtest::paraOf(f1, "A"));
    sfc = tvtest::makeChart(cpu, tvtest::uniqueName("S").c_str(), 0, 2);
    tvtest::makeSfcType(cpu, tvtest::uniqueName("ST").c_str());
    tvtest::runBlock(tvtest::taskOf(y5.program, "CYCLE"), b1);
  }
  tvtest::Y5Plant y5;
  std::uint64_t cpu = 0, fbType = 0, fcType = 0, chart = 0, b1 = 0, b2 = 0, f1 = 0, wire = 0, sfc = 0;
};

TEST_F(Y5Statistics, CountsByKindAgreeWithTheStoresKeptCounts) {
  OutCpuStatisticsV7_1 s;
  std::memset(&s, 0x5A, sizeof s);
  ASSERT_EQ(read(gl_CpuStatisticsGetV7_1(cpu, &s, kOwn)).id, 0u);
  EXPECT_EQ(s.cpuFamily, CF_Y5);
  struct Plain {
    const char* what;
    std::int32_t got;
    std::uint16_t kind;
  };
  const Plain plain[] = {
      {"charts", s.charts, OK_CHART},           {"Jix bodies", s.jixBodies, OK_JIX_BODY},
      {"blocks", s.blocks, OK_BLOCK},           {"parameters", s.paras, OK_PARA},
      {"runtime groups", s.runtimeGroups, OK_PROC_GROUP}, {"sequences", s.sequences, OK_SEQ},
      {"steps", s.steps, OK_STEP},              {"transitions", s.transitions, OK_TRANSITION},
      {"global variables", s.globalVars, OK_GLOBAL_VAR},  {"Y5 DBs", s.y5Dbs, OK_Y5_DB},
  };
  for (const Plain& k : plain) EXPECT_EQ(k.got, kept(cpu, k.kind)) << k.what;
  EXPECT_EQ(s.charts, 2);
  EXPECT_EQ(s.blocks, 3);
  EXPECT_EQ(s.connections, 2);
  // The first version counts the SFC bodies alone.
  OutCpuStatistics base;
  ASSERT_EQ(read(gl_CpuStatisticsGet(cpu, &base, kOwn)).id, 0u);
  EXPECT_EQ(base.sfcBodies, kept(cpu, OK_SFC_BODY));
  // Of the program's five tasks only the one with a run sequence.
  EXPECT_EQ(s.tasks, 1);
  EXPECT_EQ(s.kind56Objects, -1);
  EXPECT_EQ(s.tasksAgain, s.tasks);
  EXPECT_EQ(s.jixBodiesAgain, s.jixBodies);
  EXPECT_EQ(s.blocksAgain, s.blocks);
  // The FC block's three parameters; the FB blocks' parameters are not.
  EXPECT_EQ(s.functionVars, 3);
  // B2.IN is wired (its flag byte has 0x04 set); B1.IN is not.
  EXPECT_EQ(s.markedFbInputs, 1);
  EXPECT_EQ(s.markedFbInOuts, 0);
  EXPECT_EQ(s.fbOutputConnections2, 0);
}

TEST_F(Y5Statistics, WhatTheVersionsCountDifferently) {
  tvtest::makeY5Block(y5.program, OK_Y5_FB, 247);
  tvtest::makeY5Block(y5.program, OK_Y5_FB, 12);
  OutCpuStatistics base;
  OutCpuStatisticsV6_0 v6;
  OutCpuStatisticsV6_0 v6d;
  OutCpuStatisticsV7_0 v70;
  ASSERT_EQ(read(gl_CpuStatisticsGet(cpu, &base, kOwn)).id, 0u);
  ASSERT_EQ(read(gl_CpuStatisticsGetV6_0(cpu, &v6, kOwn)).id, 0u);
  ASSERT_EQ(read(gld_CpuStatisticsGetV6_0(cpu, &v6d, kOwn)).id, 0u);
  ASSERT_EQ(read(gl_CpuStatisticsGetV7_0(cpu, &v70, kOwn)).id, 0u);
  // FB 247 counts only in the first version.
  EXPECT_EQ(base.y5Fbs, 2);
  EXPECT_EQ(v6.y5Fbs, 1);
  EXPECT_EQ(v70.y5Fbs, 1);
  EXPECT_EQ(v70.sfcBodies, v6.sfcBodies);
  EXPECT_EQ(std::memcmp(&v6, &v6d, sizeof v6), 0);
  // One more SFC type raises the SFC bodies from V6_0 on, not in the first.
  tvtest::makeSfcType(cpu, tvtest::uniqueName("ST").c_str());
  OutCpuStatistics baseAfter;
  OutCpuStatisticsV6_0 v6After;
  ASSERT_EQ(read(gl_CpuStatisticsGet(cpu, &baseAfter, kOwn)).id, 0u);
  ASSERT_EQ(read(gl_CpuStatisticsGetV6_0(cpu, &v6After, kOwn)).id, 0u);
  EXPECT_EQ(baseAfter.sfcBodies, base.sfcBodies);
  EXPECT_EQ(v6After.sfcBodies, v6.sfcBodies + 1);
  // The fields they share agree.
  EXPECT_EQ(base.blocks, v70.blocks);
  EXPECT_EQ(base.connections, v6.connections);
  EXPECT_EQ(base.steps, v6.steps);
  EXPECT_EQ(base.pbkBlocks, v6.pbkBlocks);
  EXPECT_EQ(v6.pbkSecond, v70.pbkSecond);
}

TEST_F(Y5Statistics, CompiledBlocksOfY5AndTheStamps) {
  tvtest::makeY5Block(y5.program, OK_Y5_FB, 12);
  const std::uint64_t fc = tvtest::mapBlockType(fcType, OK_Y5_FC, 20);
  tvtest::makeY5Block(y5.program, OK_Y5_FC, 21);  // made for no block type
  tvtest::makeY5Db(y5.program, 30, 0);
  tvtest::makeY5Db(y5.program, 31, 2);
  const std::uint8_t structure[6] = {1, 2, 3, 4, 5, 6};
  const std::uint8_t generation[6] = {7, 8, 9, 10, 11, 12};
  const std::uint8_t loaded[6] = {13, 14, 15, 16, 17, 18};
  poke(y5.program, rec::program::structStamp.off, structure, 6);
  poke(y5.program, rec::program::genStamp.off, generation, 6);
  poke(y5.mapping, rec::y5_mapping::loadStamp.off, loaded, 6);
  ASSERT_NE(fc, 0u);

  OutCpuStatisticsV7_1 s;
  ASSERT_EQ(read(gl_CpuStatisticsGetV7_1(cpu, &s, kOwn)).id, 0u);
  EXPECT_EQ(s.y5Fbs, 1);
  EXPECT_EQ(s.y5Fcs, 1);
  EXPECT_EQ(s.y5Dbs, 2);
  std::uint16_t pbk = 0;
  std::int32_t dbs = 0;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_NumberOfPbkBlocksGet(tx.h(), y5.program, &pbk, &dbs)).id, 0u);
    tx.commit();
  }
  EXPECT_EQ(pbk, 3);
  EXPECT_EQ(dbs, 2);
  EXPECT_EQ(s.pbkBlocks, pbk);
  EXPECT_EQ(s.pbkSecond, dbs);
  EXPECT_EQ(std::memcmp(s.structureStamp.bytes, structure, 6), 0);
  EXPECT_EQ(std::memcmp(s.codeGenerationStamp.bytes, generation, 6), 0);
  EXPECT_EQ(std::memcmp(s.loadedGenerationStamp.bytes, loaded, 6), 0);
  EXPECT_EQ(s.instanceDbs, 1);
  EXPECT_EQ(s.poolDbs, 1);

  OutCpuStatistics base;
  ASSERT_EQ(read(gl_CpuStatisticsGet(cpu, &base, kOwn)).id, 0u);
  EXPECT_EQ(base.pbkBlocks, pbk);
  EXPECT_EQ(std::memcmp(base.loadedGenerationStamp.bytes, loaded, 6), 0);
}

// Pool DBs sized in bits (unit 1) or in elements of a byte size; kind-0 DBs
// of a block sized by the object behind its type's last in/out position, else
// its last output position.
TEST_F(Y5Statistics, DataBlockSizes) {
  const std::uint64_t bits = tvtest::makeY5Db(y5.program, 40, 2);
  poke16(bits, rec::y5_db::elemDataType.off, 1);
  poke16(bits, rec::y5_db::usedCount.off, 64);
  poke16(bits, rec::y5_db::ownerKind.off, 40);
  const std::uint64_t words = tvtest::makeY5Db(y5.program, 41, 2);
  poke16(words, rec::y5_db::elemDataType.off, 2);
  poke8(words, rec::y5_db::elemSize.off, 4);
  poke16(words, rec::y5_db::usedCount.off, 64);
  poke16(words, rec::y5_db::ownerKind.off, 40);

  // B1's type has an in/out: the object behind IO gives 12. F1's type has
  // none: the object behind its last output Q gives 7.
  auto behind = [&](std::uint64_t type, std::uint8_t direction, std::uint16_t size) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t position = 0;
    ASSERT_EQ(read(srv_LastIoPosGet(tx.h(), type, direction, &position)).id, 0u);
    tx.commit();
    ASSERT_NE(position, 0u);
    const std::uint64_t object = storeObject(OK_Y5_DB_ELEMENT, 128, y5.program);
    resourceLink(object, position);
    poke16(object, 117, size);
  };
  behind(fbType, 3, 12);
  behind(fcType, 2, 7);
  tvtest::makeY5Db(y5.program, 42, 0, b1);
  tvtest::makeY5Db(y5.program, 43, 0, f1);
  tvtest::makeY5Db(y5.program, 44, 0);  // owned by no block: adds nothing
  tvtest::makeY5Db(y5.program, 45, 1);  // another DB kind: nothing

  OutCpuStatisticsV7_0 s;
  ASSERT_EQ(read(gl_CpuStatisticsGetV7_0(cpu, &s, kOwn)).id, 0u);
  EXPECT_EQ(s.poolDbs, 2);
  EXPECT_EQ(s.poolDbTotalA, 8 + 256);
  EXPECT_EQ(s.poolDbTotalB, 5 + 160);
  EXPECT_EQ(s.instanceDbs, 3);
  EXPECT_EQ(s.instanceDbSizes, 12 + 7);
}

TEST_F(Y5Statistics, OutputConnectionsOfTypeTwoAndMarkedInOuts) {
  poke8(wire, rec::connection::connType.off, 0x82);  // type 2 with the high bit set
  const std::uint8_t wired = 0x04;
  poke(tvtest::paraOf(b1, "IO"), 175, &wired, 1);
  OutCpuStatisticsV7_1 s;
  ASSERT_EQ(read(gl_CpuStatisticsGetV7_1(cpu, &s, kOwn)).id, 0u);
  EXPECT_EQ(s.fbOutputConnections2, 1);
  EXPECT_EQ(s.markedFbInOuts, 1);
  // A connection of type 7 is not counted at all.
  poke8(wire, rec::connection::connType.off, 0x87);
  OutCpuStatisticsV7_1 again;
  ASSERT_EQ(read(gl_CpuStatisticsGetV7_1(cpu, &again, kOwn)).id, 0u);
  EXPECT_EQ(again.connections, s.connections - 1);
  EXPECT_EQ(again.fbOutputConnections2, 0);
}

TEST(CpuStatisticsFamilies, FieldsThatDoNotApplyToTheFamily) {
  struct Case {
    const char* what;
    int family;
  };
  for (const Case& k : {Case{"IEC", CF_IEC}, Case{"Q2", CF_Q2}}) {
    SCOPED_TRACE(k.what);
    const tvtest::Plant plant = tvtest::makePlant(k.family);
    const std::uint64_t program = tvtest::programOfCpu(plant.cpu);
    const std::uint64_t fcType =
        tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("FC").c_str(), {{"A"}}, {{"Q"}}, 2);
    const std::uint64_t chart = tvtest::makeChart(plant.cpu, tvtest::uniqueName("C").c_str());
    const std::uint64_t block = tvtest::makeBlock(chart, fcType, "F1");
    // Kind-56 objects: counted when their owner's byte +447 is 1.
    const std::uint64_t counted = CpuStatistics::storeObject(56, 16, program);
    CpuStatistics::resourceLink(counted, block);
    CpuStatistics::poke8(block, rec::block::flagB.off, 1);
    CpuStatistics::storeObject(56, 16, program);  // without owner
    OutCpuStatisticsV7_1 s;
    std::memset(&s, 0x5A, sizeof s);
    ASSERT_EQ(read(gl_CpuStatisticsGetV7_1(plant.cpu, &s, kOwn)).id, 0u);
    EXPECT_EQ(s.cpuFamily, k.family);
    for (std::int32_t field : {s.y5Fbs, s.y5Fcs, s.y5Dbs, s.pbkBlocks}) EXPECT_EQ(field, -1);
    EXPECT_EQ(s.kind56Objects, k.family == CF_Q2 ? 1 : -1);
    EXPECT_EQ(s.pbkSecond, 0);
    EXPECT_TRUE(CpuStatistics::zero(s.structureStamp));
    EXPECT_TRUE(CpuStatistics::zero(s.codeGenerationStamp));
    EXPECT_TRUE(CpuStatistics::zero(s.loadedGenerationStamp));
    // The second pass runs for every family.
    EXPECT_EQ(s.functionVars, 2);
    EXPECT_EQ(s.blocksAgain, 1);
  }
}

// A failing step fails the call at the version's location and leaves the
// record as filled so far; a caller's transaction stays open.
TEST_F(Y5Statistics, FailuresAtEachVersionsLocations) {
  struct Case {
    const char* function;
    int version;  // 0 base, 1 V6_0, 2 V7_0, 3 V7_1
    std::uint16_t location;
  };
  const Case cases[] = {
      {"srv_CPUFamilyGet", 0, 5},          {"srv_NumberOfPbkBlocksGet", 0, 41},
      {"srv_NumberOfPbkBlocksGet", 3, 51}, {"srv_MappingResultsGet", 1, 5},
      {"srv_MappingResultsGet", 2, 42},    {"srv_LastIoPosGet", 3, 98},
  };
  tvtest::makeY5Db(y5.program, 42, 0, b1);
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.function) + " v" + std::to_string(k.version));
    morrin_ctl_FailCall(k.function, 1, RES_DB_INCONSISTENT);
    OutCpuStatisticsV7_1 s;
    std::memset(&s, 0x5A, sizeof s);
    tvtest::Word w{};
    switch (k.version) {
      case 0: w = read(gl_CpuStatisticsGet(cpu, reinterpret_cast<OutCpuStatistics*>(&s), kOwn)); break;
      case 1: w = read(gl_CpuStatisticsGetV6_0(cpu, reinterpret_cast<OutCpuStatisticsV6_0*>(&s), kOwn)); break;
      case 2: w = read(gl_CpuStatisticsGetV7_0(cpu, reinterpret_cast<OutCpuStatisticsV7_0*>(&s), kOwn)); break;
      default: w = read(gl_CpuStatisticsGetV7_1(cpu, &s, kOwn)); break;
    }
    morrin_ctl_Reset();
    EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
    EXPECT_EQ(w.location, k.location);
    if (k.location > 6) {
      EXPECT_EQ(s.cpuFamily, CF_Y5);  // filled before the failing step
    }
  }
  // Under a caller's transaction a failure neither commits nor aborts it.
  tvtest::Tx tx(TM_READ);
  morrin_ctl_FailCall("srv_NumberOfPbkBlocksGet", 1, RES_DB_INCONSISTENT);
  OutCpuStatisticsV7_0 s;
  const tvtest::Word w = read(gl_CpuStatisticsGetV7_0(cpu, &s, tx.h()));
  morrin_ctl_Reset();
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(s.charts, 2);  // the counts were filled before the PBK step
  const void* r = nullptr;
  EXPECT_EQ(read(tms_ObjectRead(tx.h(), y5.program, &r)).id, 0u);
  tx.commit();
}

// A failing step of the store's walk or of the id decoding is a failure, not
// the end of the walk.
TEST_F(Y5Statistics, StoreWalkFailuresFailTheCall) {
  struct Case {
    const char* function;
    int nth;
    std::uint16_t location;
  };
  const Case cases[] = {
      {"tms_ObjectsGetAll", 1, 7},   // the CPU's walk
      {"tms_ObjectsGetAll", 4, 8},   // the program's walk (the CPU keeps two objects)
      {"tms_ObjectIdBranch", 1, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.function) + " #" + std::to_string(k.nth));
    quassel_ctl_FailCall(k.function, k.nth, RES_DB_INCONSISTENT);
    OutCpuStatisticsV7_1 s;
    const tvtest::Word w = read(gl_CpuStatisticsGetV7_1(cpu, &s, kOwn));
    quassel_ctl_Reset();
    EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
    EXPECT_EQ(w.location, k.location);
  }
}

TEST_F(Y5Statistics, NotACpuFailsInTheFamilyQuery) {
  OutCpuStatisticsV6_0 s;
  tvtest::Word w = read(gl_CpuStatisticsGetV6_0(0xFFFFFFF0u, &s, kOwn));
  EXPECT_NE(w.id, 0u);
  EXPECT_EQ(w.location, 5);
  OutCpuStatisticsV7_1 v;
  w = read(gl_CpuStatisticsGetV7_1(0xFFFFFFF0u, &v, kOwn));
  EXPECT_NE(w.id, 0u);
  EXPECT_EQ(w.location, 5);
}

}  // namespace
}  // namespace statistics_test
