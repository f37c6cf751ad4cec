// The resource walk: one record per used controller resource, in the order of
// the program's charts, SFC types and tasks, with the texts a report prints.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <morrin.h>
#include <morrin/client/selection.h>
#include <quassel.h>
#include <records/block_type.h>
#include <records/para_type.h>
#include <talvex/talvex.h>

#include "quassel/control.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/items.h"
#include "support/lst.h"
#include "support/tasks.h"
#include "support/y5.h"

namespace resource_walk_test {
namespace {

using tvtest::read;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

std::vector<OutResource> g_records;
int g_answer = 0;        // the answer given from the g_answerFrom-th record on
std::size_t g_answerFrom = 0;

int collect(OutResource* r) {
  g_records.push_back(*r);
  // The record is the callback's own copy: changing it changes nothing else.
  std::memset(r, 0xA5, sizeof *r);
  return g_records.size() > g_answerFrom ? g_answer : 0;
}

int countOf(const std::string& counts, const char* name) {
  std::string key = std::string(name) + " ";
  std::size_t at = counts.find(key);
  return at == std::string::npos ? 0 : std::stoi(counts.substr(at + key.size()));
}

class ResourceWalk : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    g_records.clear();
    g_answer = 0;
    g_answerFrom = 0;
  }
  // The logical path of an object as the server gives it (from the CPU on).
  static std::string pathOf(std::uint64_t object) {
    tvtest::Tx tx(TM_READ);
    std::int32_t form = 2;
    char first[SRV_LOGICAL_PATH_FIRST_SIZE] = {}, path[SRV_LOGICAL_PATH_SIZE] = {}, name[SRV_LOGICAL_PATH_NAME_SIZE] = {};
    std::uint8_t flag = 0;
    EXPECT_EQ(read(srv_LogicalPathGet(tx.h(), object, &form, first, path, name, &flag, 1, 0)).id, 0u);
    return path;
  }
  // Sets a block type's kind (1: function block) in transaction t, or in a
  // transaction of its own committed here (t 0).
  static void setTypeKind(std::uint64_t type, std::uint8_t kind, TvTransaction t = 0) {
    std::optional<tvtest::Tx> own;
    if (!t) t = own.emplace().h();
    void* r = nullptr;
    ASSERT_EQ(tvtest::idOf(tms_ObjectWrite(t, type, &r)), 0u);
    talvex::rec::block_type::typeKind.set(r, kind);
    if (own) own->commit();
  }
  static std::string nameOf(std::uint64_t object) {
    tvtest::Tx tx(TM_READ);
    char name[SRV_OBJECT_NAME_SIZE] = {};
    EXPECT_EQ(read(srv_ObjectNameGet(tx.h(), object, name)).id, 0u);
    return name;
  }
};

struct Expected {
  std::int32_t recordKind;
  std::int32_t resourceKind;
  std::uint16_t number;
  std::int32_t qualifier;
};

TEST_F(ResourceWalk, DeliversEveryResourceOfTheProgramInWalkOrder) {
  tvtest::ResourceProgram p = tvtest::makeResourceProgram();
  ASSERT_EQ(read(lst_ObjectsWithY5ResourcesTravers(p.y5.plant.cpu, collect, kOwn)).id, RES_OK);

  const Expected expected[] = {
      {RRK_BLOCK, 4, 12, 2},                // B's instance DB with its usage state
      {RRK_BLOCK, 6, 13, 4},                // its further DB
      {RRK_PARA, 3, 40, 0},                 // EN's element
      {RRK_SFC_CHART, 4, 21, 5},            // S: its three DBs, then its mapped object
      {RRK_SFC_CHART, 7, 22, 6},
      {RRK_SFC_CHART, 8, 23, 7},
      {RRK_SFC_CHART, 6, 21, 5},
      {RRK_TASK, 0, p.obNumber, 0},         // CYCLE: its OB, its FC, its variable
      {RRK_TASK, 1, 30, 0},
      {RRK_TASK, 3, 41, 0},
      {RRK_PROC_GROUP, 2, 31, 0},           // G: its FC, its enable variable
      {RRK_PROC_GROUP, 3, 42, 0},
  };
  ASSERT_EQ(g_records.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g_records[i].recordKind, expected[i].recordKind);
    EXPECT_EQ(g_records[i].address.resourceKind, expected[i].resourceKind);
    EXPECT_EQ(g_records[i].address.number, expected[i].number);
    EXPECT_EQ(g_records[i].address.qualifier, expected[i].qualifier);
  }
  // No record stands for a function-block chart itself.
  for (const OutResource& r : g_records)
    if (r.objectId == p.c1) {
      EXPECT_TRUE(r.recordKind == RRK_BLOCK || r.recordKind == RRK_PARA);
    }

  // B: its chart, names and path (the chart's path and the empty address of a
  // root chart's body); the further record names the DB's sequence.
  const std::string c1Path = pathOf(p.c1);
  const OutResource& b = g_records[0];
  EXPECT_EQ(b.objectId, p.c1);
  EXPECT_STREQ(b.body.block.name, "B");
  EXPECT_EQ(std::string(b.body.block.typeName), nameOf(p.blockType));
  EXPECT_EQ(std::string(b.body.block.path), c1Path);
  EXPECT_STREQ(b.body.block.instanceOwnerName, "");
  const OutResource& bDb = g_records[1];
  EXPECT_EQ(std::string(bDb.body.block.instanceOwnerName), nameOf(p.sequenceQ));
  EXPECT_STREQ(bDb.body.block.name, "B");

  // EN: a block's parameter with the element's place.
  const OutResource& en = g_records[2];
  EXPECT_EQ(en.objectId, p.c1);
  EXPECT_STREQ(en.body.para.name, "EN");
  EXPECT_EQ(en.body.para.ownerIsBlock, 1);
  EXPECT_STREQ(en.body.para.ownerName, "B");
  EXPECT_EQ(std::string(en.body.para.ownerTypeName), nameOf(p.blockType));
  EXPECT_EQ(std::string(en.body.para.path), c1Path);
  EXPECT_EQ(en.address.byteOffset, 4);
  EXPECT_EQ(en.address.bitNumber, 1);
  EXPECT_EQ(en.address.typeCode, SRV_DT_BOOL);

  // S: the chart, its path and name.
  EXPECT_EQ(g_records[3].objectId, p.s.chart);
  // The chart's name once, after the levels above it.
  const std::string sPath = g_records[3].body.path.path;
  EXPECT_EQ(sPath, pathOf(p.s.chart));
  EXPECT_EQ(sPath.find("\\S"), sPath.size() - 2) << sPath;

  // The task and the group: names, the group's "EN", the variables' places.
  EXPECT_EQ(g_records[7].objectId, p.task);
  EXPECT_STREQ(g_records[7].body.runObject.name, "CYCLE");
  EXPECT_STREQ(g_records[7].body.runObject.enableParaName, "");
  EXPECT_EQ(g_records[9].address.byteOffset, 8);
  EXPECT_EQ(g_records[9].address.bitNumber, 2);
  EXPECT_EQ(g_records[10].objectId, p.group);
  EXPECT_STREQ(g_records[10].body.runObject.name, "G");
  EXPECT_STREQ(g_records[10].body.runObject.enableParaName, "EN");
  EXPECT_EQ(g_records[11].address.byteOffset, 6);
}

TEST_F(ResourceWalk, NestedChartIsWalkedOnceUnderItsRootChart) {
  tvtest::ResourceProgram p = tvtest::makeResourceProgram();
  // The project's chart list names the nested chart N as well as C1, which
  // holds it: its block must still be reported once.
  std::uint64_t nested = tvtest::makeChart(p.y5.plant.cpu, "N", p.c1);
  std::uint64_t b3 = tvtest::makeBlock(nested, p.blockType, "B3");
  tvtest::makeY5Db(p.y5.program, 50, 0, b3);
  ASSERT_EQ(read(lst_ObjectsWithY5ResourcesTravers(p.y5.plant.cpu, collect, kOwn)).id, RES_OK);
  std::vector<OutResource> b3Records;
  for (const OutResource& r : g_records)
    if (r.recordKind == RRK_BLOCK && std::string(r.body.block.name) == "B3") b3Records.push_back(r);
  ASSERT_EQ(b3Records.size(), 1u);
  EXPECT_EQ(b3Records[0].address.number, 50);
  EXPECT_EQ(b3Records[0].objectId, nested);
  EXPECT_EQ(std::string(b3Records[0].body.block.path), pathOf(p.c1) + "\\N");
  EXPECT_EQ(g_records.size(), 13u);
}

TEST_F(ResourceWalk, RefusesObjectsOtherThanAY5Cpu) {
  tvtest::Plant q2 = tvtest::makePlant(CF_Q2);
  tvtest::Word w = read(lst_ObjectsWithY5ResourcesTravers(q2.cpu, collect, kOwn));
  EXPECT_EQ(w.id, 0x100D6u);
  EXPECT_EQ(w.location, 16);
  std::uint64_t chart = tvtest::makeChart(q2.cpu, "X");
  w = read(lst_ObjectsWithY5ResourcesTravers(chart, collect, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 3);
  w = read(lst_ObjectsWithY5ResourcesTravers(0, collect, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_TRUE(g_records.empty());
}

TEST_F(ResourceWalk, ProgramWithoutResourcesGivesNoRecord) {
  tvtest::Y5Plant y5 = tvtest::makeY5Plant();
  tvtest::makeChart(y5.plant.cpu, "EMPTY");
  EXPECT_EQ(read(lst_ObjectsWithY5ResourcesTravers(y5.plant.cpu, collect, kOwn)).id, RES_OK);
  EXPECT_TRUE(g_records.empty());
}

TEST_F(ResourceWalk, CallbackAnswersEndTheWalk) {
  tvtest::ResourceProgram p = tvtest::makeResourceProgram();
  struct Case {
    int answer;
    std::uint32_t id;
    std::uint16_t location;
    bool commits;
  } cases[] = {{1, RES_STOPPED, 21, true}, {2, RES_ABORTED, 22, true}, {5, RES_INVALID_VALUE, 23, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    g_records.clear();
    g_answer = c.answer;
    morrin_ctl_CallCounting(1);
    tvtest::Word w = read(lst_ObjectsWithY5ResourcesTravers(p.y5.plant.cpu, collect, kOwn));
    std::string counts = morrin_ctl_CallCounts();
    morrin_ctl_CallCounting(0);
    EXPECT_EQ(w.id, c.id);
    EXPECT_EQ(w.location, c.location);
    EXPECT_EQ(g_records.size(), 1u);  // the first answer ends the walk
    EXPECT_EQ(countOf(counts, "srv_TransactionCommit"), c.commits ? 1 : 0);
    EXPECT_EQ(countOf(counts, "srv_TransactionAbort"), c.commits ? 0 : 1);
  }
  // In a caller's transaction nothing is ended and the transaction stays usable.
  g_records.clear();
  g_answer = 1;
  tvtest::Tx tx(TM_READ);
  EXPECT_EQ(read(lst_ObjectsWithY5ResourcesTravers(p.y5.plant.cpu, collect, tx.h())).id, RES_STOPPED);
  g_answer = 0;
  g_records.clear();
  EXPECT_EQ(read(lst_ObjectsWithY5ResourcesTravers(p.y5.plant.cpu, collect, tx.h())).id, RES_OK);
  EXPECT_EQ(g_records.size(), 12u);
  tx.commit();
}

TEST_F(ResourceWalk, TaskThatRunsNothingGivesNoRecord) {
  tvtest::ResourceProgram p = tvtest::makeResourceProgram();
  // TIMED_1S has its OB (the program mapped it) but runs nothing.
  std::uint64_t timed = tvtest::taskOf(p.y5.program, "TIMED_1S");
  {
    tvtest::Tx tx(TM_READ);
    SrvMappingResults m{};
    ASSERT_EQ(read(srv_MappingResultsGet(tx.h(), timed, &m, 0)).id, 0u);
    ASSERT_NE(m.mapped, 0);
  }
  ASSERT_EQ(read(lst_ObjectsWithY5ResourcesTravers(p.y5.plant.cpu, collect, kOwn)).id, RES_OK);
  for (const OutResource& r : g_records) EXPECT_NE(r.objectId, timed);
  // Once it runs a block, its records follow.
  tvtest::runBlock(timed, p.block);
  g_records.clear();
  ASSERT_EQ(read(lst_ObjectsWithY5ResourcesTravers(p.y5.plant.cpu, collect, kOwn)).id, RES_OK);
  int timedRecords = 0;
  for (const OutResource& r : g_records) timedRecords += r.objectId == timed ? 1 : 0;
  EXPECT_EQ(timedRecords, 3);
}

TEST_F(ResourceWalk, BlockWithMoreFurtherDbsThanTheMappingHoldsIsRefused) {
  tvtest::ResourceProgram p = tvtest::makeResourceProgram();
  for (std::uint16_t n = 0; n < 32; ++n) tvtest::makeY5Db(p.y5.program, static_cast<std::uint16_t>(100 + n), 1, p.block);
  // 33 further DBs: the mapping lists 32 of them.
  g_records.clear();
  tvtest::Word w = read(lst_ObjectsWithY5ResourcesTravers(p.y5.plant.cpu, collect, kOwn));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 23);
  // The block's first record went out before the count was looked at.
  ASSERT_EQ(g_records.size(), 1u);
  EXPECT_EQ(g_records[0].address.number, 12);
}

// The parameters of a function block count only as EN or ENO (or connected
// structures); those of a function count whenever mapped. The walk reads the
// block's kind once per walk: a type changed between walks changes the next.
TEST_F(ResourceWalk, BlockParametersCountByTheKindOfTheirBlock) {
  tvtest::ResourceProgram p = tvtest::makeResourceProgram();
  const std::uint64_t type =
      tvtest::makeBlockType(p.y5.plant.cpu, tvtest::uniqueName("T").c_str(), {{"EN"}, {"IN"}}, {{"ENO"}, {"OUT"}});
  tvtest::mapBlockType(type, OK_Y5_FB, 8);
  const std::uint64_t block = tvtest::makeBlock(p.c1, type, "K");
  std::uint16_t number = 60;
  for (const char* name : {"EN", "IN", "ENO", "OUT"})
    tvtest::makeDbElement(tvtest::makeY5Db(p.y5.program, number++), tvtest::paraOf(block, name), 2);
  auto paraNamesOfK = [&] {
    g_records.clear();
    EXPECT_EQ(read(lst_ObjectsWithY5ResourcesTravers(p.y5.plant.cpu, collect, kOwn)).id, RES_OK);
    std::string names;
    for (const OutResource& r : g_records)
      if (r.recordKind == RRK_PARA && std::strcmp(r.body.para.ownerName, "K") == 0) names += r.body.para.name + std::string(" ");
    return names;
  };
  const struct {
    std::uint8_t typeKind;
    const char* names;
  } cases[] = {{1, "EN ENO "}, {2, "EN IN ENO OUT "}, {1, "EN ENO "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typeKind);
    setTypeKind(type, c.typeKind);
    EXPECT_EQ(paraNamesOfK(), c.names);
  }
}

// A function block with an instance DB and parameters that give no record
// before, between and after those that do (EN, ENO), each with a DB element.
struct MixedBlock {
  std::uint64_t type = 0, block = 0;
};
MixedBlock makeMixedBlock(const tvtest::ResourceProgram& p) {
  MixedBlock m;
  m.type = tvtest::makeBlockType(p.y5.plant.cpu, tvtest::uniqueName("T").c_str(), {{"A"}, {"EN"}, {"IN"}},
                                 {{"X"}, {"ENO"}, {"OUT"}});
  tvtest::mapBlockType(m.type, OK_Y5_FB, 8);
  m.block = tvtest::makeBlock(p.c1, m.type, "K");
  tvtest::makeY5Db(p.y5.program, 59, 0, m.block);
  std::uint16_t number = 60;
  for (const char* name : {"A", "EN", "IN", "X", "ENO", "OUT"})
    tvtest::makeDbElement(tvtest::makeY5Db(p.y5.program, number++), tvtest::paraOf(m.block, name), 2);
  return m;
}

// The names of K's parameter records in g_records, in walk order.
std::string recordedParasOfK() {
  std::string names;
  for (const OutResource& r : g_records)
    if (r.recordKind == RRK_PARA && std::strcmp(r.body.para.ownerName, "K") == 0) names += r.body.para.name + std::string(" ");
  return names;
}

// Whether a block is a function block is told from its type as it stands
// once the block's own record was delivered: a change of the type's kind the
// callback makes at that record, in the caller's transaction, decides which
// parameters after it count; the walk after the abort sees the kind as it
// was.
TEST_F(ResourceWalk, BlockKindIsReadAfterTheBlockRecordWasDelivered) {
  tvtest::ResourceProgram p = tvtest::makeResourceProgram();
  const MixedBlock m = makeMixedBlock(p);
  static TvTransaction s_t = 0;
  static std::uint64_t s_type = 0;
  static std::uint8_t s_to = 0;
  s_type = m.type;
  const struct {
    std::uint8_t from, to;
    const char* during;
    const char* after;
  } cases[] = {{1, 2, "A EN IN X ENO OUT ", "EN ENO "}, {2, 1, "EN ENO ", "A EN IN X ENO OUT "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    setTypeKind(m.type, c.from);
    s_to = c.to;
    ASSERT_EQ(read(gl_TransactionBegin(&s_t, kOwn)).id, RES_OK);
    g_records.clear();
    auto changeAtK = [](OutResource* r) {
      g_records.push_back(*r);
      if (r->recordKind == RRK_BLOCK && std::strcmp(r->body.block.name, "K") == 0) setTypeKind(s_type, s_to, s_t);
      return 0;
    };
    EXPECT_EQ(read(lst_ObjectsWithY5ResourcesTravers(p.y5.plant.cpu, changeAtK, s_t)).id, RES_OK);
    EXPECT_EQ(recordedParasOfK(), c.during);
    EXPECT_EQ(read(gl_TransactionAbort(s_t)).id, RES_OK);

    g_records.clear();
    EXPECT_EQ(read(lst_ObjectsWithY5ResourcesTravers(p.y5.plant.cpu, collect, kOwn)).id, RES_OK);
    EXPECT_EQ(recordedParasOfK(), c.after);
  }
}

// Which parameters of a function block count is told from their parameter
// types, which the blocks of one type share: a type's name changed by the
// callback at the first parameter record of K, in the caller's transaction,
// decides for K's parameters after it and for those of L, a block of the same
// type, though a walk just before told them from the type as it was; the
// walks after the abort see the name as it was.
TEST_F(ResourceWalk, ParameterTypeChangedDuringTheWalkDecidesForTheParametersAfter) {
  tvtest::ResourceProgram p = tvtest::makeResourceProgram();
  const MixedBlock m = makeMixedBlock(p);
  setTypeKind(m.type, 1);
  const std::uint64_t second = tvtest::makeBlock(p.c1, m.type, "L");
  tvtest::makeY5Db(p.y5.program, 69, 0, second);
  std::uint16_t number = 70;
  for (const char* name : {"A", "EN", "IN", "X", "ENO", "OUT"})
    tvtest::makeDbElement(tvtest::makeY5Db(p.y5.program, number++), tvtest::paraOf(second, name), 2);
  // The count of parameter records of K and of L, in walk order.
  auto counts = [] {
    std::string out;
    for (const char* owner : {"K", "L"}) {
      int n = 0;
      for (const OutResource& r : g_records)
        n += r.recordKind == RRK_PARA && std::strcmp(r.body.para.ownerName, owner) == 0;
      out += std::string(owner) + "=" + std::to_string(n) + " ";
    }
    return out;
  };
  static TvTransaction s_t = 0;
  static std::uint64_t s_paraType = 0;
  static const char* s_name = nullptr;
  static bool s_renamed = false;
  const struct {
    const char* type;  // the parameter type renamed
    const char* to;
    const char* during;
  } cases[] = {{"IN", "EN", "K=3 L=3 "}, {"ENO", "OUT", "K=1 L=1 "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    s_paraType = tvtest::paraTypeOf(m.type, c.type);
    s_name = c.to;
    s_renamed = false;
    g_records.clear();
    ASSERT_EQ(read(lst_ObjectsWithY5ResourcesTravers(p.y5.plant.cpu, collect, kOwn)).id, RES_OK);
    ASSERT_EQ(counts(), "K=2 L=2 ");
    ASSERT_EQ(read(gl_TransactionBegin(&s_t, kOwn)).id, RES_OK);
    g_records.clear();
    auto renameAtK = [](OutResource* r) {
      g_records.push_back(*r);
      if (r->recordKind == RRK_PARA && std::strcmp(r->body.para.ownerName, "K") == 0 && !s_renamed) {
        s_renamed = true;
        void* w = nullptr;
        EXPECT_EQ(tvtest::idOf(tms_ObjectWrite(s_t, s_paraType, &w)), 0u);
        if (w) talvex::rec::para_type::name.set(w, s_name);
      }
      return 0;
    };
    EXPECT_EQ(read(lst_ObjectsWithY5ResourcesTravers(p.y5.plant.cpu, renameAtK, s_t)).id, RES_OK);
    EXPECT_EQ(counts(), c.during);
    EXPECT_EQ(read(gl_TransactionAbort(s_t)).id, RES_OK);
    for (int walk = 0; walk < 2; ++walk) {
      g_records.clear();
      ASSERT_EQ(read(lst_ObjectsWithY5ResourcesTravers(p.y5.plant.cpu, collect, kOwn)).id, RES_OK);
      EXPECT_EQ(counts(), "K=2 L=2 ") << walk;
    }
  }
}

// Every store read of the walk that fails ends it as a failure, the reads
// that only tell which parameters of a function block give no record
// included: none is taken for "no record" or for success. A failed record
// read ends it as that failure; a failed kind look-up may end it as the
// refusal of the kind it could not tell.
TEST_F(ResourceWalk, FailedStoreReadsReachTheCaller) {
  tvtest::ResourceProgram p = tvtest::makeResourceProgram();
  const MixedBlock m = makeMixedBlock(p);
  setTypeKind(m.type, 1);
  ASSERT_EQ(read(lst_ObjectsWithY5ResourcesTravers(p.y5.plant.cpu, collect, kOwn)).id, RES_OK);
  ASSERT_EQ(recordedParasOfK(), "EN ENO ");
  const struct {
    const char* function;
    bool itsOwnFailure;
  } cases[] = {{"tms_ObjectRead", true}, {"tms_ObjectTypeGet", false}};
  for (const auto& c : cases) {
    const char* f = c.function;
    quassel_ctl_CallCounting(1);
    ASSERT_EQ(read(lst_ObjectsWithY5ResourcesTravers(p.y5.plant.cpu, collect, kOwn)).id, RES_OK);
    const int calls = countOf(quassel_ctl_CallCounts(), f);
    quassel_ctl_CallCounting(0);
    ASSERT_GT(calls, 0) << f;
    for (int n = 1; n <= calls; ++n) {
      SCOPED_TRACE(std::string(f) + " " + std::to_string(n));
      quassel_ctl_FailCall(f, n, RES_NO_MEMORY);
      const tvtest::Word w = read(lst_ObjectsWithY5ResourcesTravers(p.y5.plant.cpu, collect, kOwn));
      quassel_ctl_Reset();
      if (c.itsOwnFailure) {
        EXPECT_EQ(w.id, RES_NO_MEMORY);
      }
      EXPECT_NE(w.id & 0xFFFF0000u, 0u) << w.id;
    }
  }
}

// The records of the objects in one chart body carry the body's path; a
// rename of the chart, between walks or by the callback during one, shows in
// every record after it.
TEST_F(ResourceWalk, PathsFollowARenameOfTheirChart) {
  tvtest::ResourceProgram p = tvtest::makeResourceProgram();
  const std::uint64_t nested = tvtest::makeChart(p.y5.plant.cpu, "N", p.c1);
  const std::uint64_t b3 = tvtest::makeBlock(nested, p.blockType, "B3");
  const std::uint64_t b4 = tvtest::makeBlock(nested, p.blockType, "B4");
  tvtest::makeY5Db(p.y5.program, 50, 0, b3);
  tvtest::makeY5Db(p.y5.program, 51, 0, b4);
  tvtest::makeDbElement(tvtest::makeY5Db(p.y5.program, 52), tvtest::paraOf(b3, "EN"), 3);
  // "B3", "B3.EN", "B4" with their paths, in walk order.
  auto pathsInN = [] {
    std::vector<std::string> out;
    for (const OutResource& r : g_records) {
      if (r.recordKind == RRK_BLOCK && (std::strcmp(r.body.block.name, "B3") == 0 || std::strcmp(r.body.block.name, "B4") == 0))
        out.push_back(std::string(r.body.block.name) + " " + r.body.block.path);
      if (r.recordKind == RRK_PARA && std::strcmp(r.body.para.ownerName, "B3") == 0)
        out.push_back(std::string("B3.") + r.body.para.name + " " + r.body.para.path);
    }
    return out;
  };
  const std::string c1Path = pathOf(p.c1);
  ASSERT_EQ(read(lst_ObjectsWithY5ResourcesTravers(p.y5.plant.cpu, collect, kOwn)).id, RES_OK);
  EXPECT_EQ(pathsInN(), (std::vector<std::string>{"B3 " + c1Path + "\\N", "B3.EN " + c1Path + "\\N",
                                                  "B4 " + c1Path + "\\N"}));

  ASSERT_EQ(read(gl_ChartRename(nested, "M", kOwn)).id, RES_OK);
  g_records.clear();
  ASSERT_EQ(read(lst_ObjectsWithY5ResourcesTravers(p.y5.plant.cpu, collect, kOwn)).id, RES_OK);
  EXPECT_EQ(pathsInN(), (std::vector<std::string>{"B3 " + c1Path + "\\M", "B3.EN " + c1Path + "\\M",
                                                  "B4 " + c1Path + "\\M"}));

  // In the caller's transaction, the callback renames the chart at B3's
  // record: its parameter and B4, read after, carry the new name.
  static TvTransaction s_t = 0;
  static std::uint64_t s_chart = 0;
  s_chart = nested;
  ASSERT_EQ(read(gl_TransactionBegin(&s_t, kOwn)).id, RES_OK);
  g_records.clear();
  auto renameAtB3 = [](OutResource* r) {
    g_records.push_back(*r);
    if (r->recordKind == RRK_BLOCK && std::strcmp(r->body.block.name, "B3") == 0) {
      EXPECT_EQ(read(gl_ChartRename(s_chart, "R", s_t)).id, RES_OK);
    }
    return 0;
  };
  EXPECT_EQ(read(lst_ObjectsWithY5ResourcesTravers(p.y5.plant.cpu, renameAtB3, s_t)).id, RES_OK);
  EXPECT_EQ(pathsInN(), (std::vector<std::string>{"B3 " + c1Path + "\\M", "B3.EN " + c1Path + "\\R",
                                                  "B4 " + c1Path + "\\R"}));
  EXPECT_EQ(read(gl_TransactionAbort(s_t)).id, RES_OK);
}

// The records of a block's parameters name the block and its type as they
// stand when the records are made: a change the callback makes at the
// block's own record shows in the records of its parameters after it, and a
// walk after the change was undone shows the block as it was.
TEST_F(ResourceWalk, ParameterRecordsFollowAChangeOfTheirBlock) {
  tvtest::ResourceProgram p = tvtest::makeResourceProgram();
  const std::uint64_t b3 = tvtest::makeBlock(p.c1, p.blockType, "B3");
  tvtest::makeY5Db(p.y5.program, 50, 0, b3);
  tvtest::makeDbElement(tvtest::makeY5Db(p.y5.program, 52), tvtest::paraOf(b3, "EN"), 3);
  const std::uint64_t other = tvtest::makeBlockType(p.y5.plant.cpu, "T2", {{"EN"}}, {{"ENO"}});
  tvtest::mapBlockType(other, OK_Y5_FB, 9);
  const std::string typeName = nameOf(p.blockType);
  // The records of B3 and its parameters: names and type names.
  auto recordsOfB3 = [] {
    auto b3 = [](const char* name) { return std::strcmp(name, "B3") == 0 || std::strcmp(name, "B9") == 0; };
    std::vector<std::string> out;
    for (const OutResource& r : g_records) {
      if (r.recordKind == RRK_BLOCK && b3(r.body.block.name))
        out.push_back(std::string("block ") + r.body.block.name + " " + r.body.block.typeName);
      if (r.recordKind == RRK_PARA && b3(r.body.para.ownerName))
        out.push_back(std::string(r.body.para.name) + " of " + r.body.para.ownerName + " " + r.body.para.ownerTypeName);
    }
    return out;
  };
  static TvTransaction s_t = 0;
  static std::uint64_t s_block = 0, s_other = 0;
  static int s_change = 0;
  static bool s_changed = false;
  s_block = b3;
  s_other = other;
  const struct {
    const char* what;
    std::vector<std::string> during;
  } cases[] = {{"rename", {"block B3 " + typeName, "EN of B9 " + typeName}},
               {"type", {"block B3 " + typeName, "EN of B3 T2"}}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    s_change = static_cast<int>(i);
    s_changed = false;
    ASSERT_EQ(read(gl_TransactionBegin(&s_t, kOwn)).id, RES_OK);
    g_records.clear();
    auto changeAtB3 = [](OutResource* r) {
      g_records.push_back(*r);
      if (r->recordKind == RRK_BLOCK && std::strcmp(r->body.block.name, "B3") == 0 && !s_changed) {
        s_changed = true;
        intptr_t messages = 0;
        EXPECT_EQ(read(s_change == 0 ? jix_BlockRename(s_block, "B9", s_t)
                                     : jix_BlockTypeOfBlockReplace(s_block, s_other, &messages, s_t))
                      .id,
                  RES_OK);
        if (messages) srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
      }
      return 0;
    };
    EXPECT_EQ(read(lst_ObjectsWithY5ResourcesTravers(p.y5.plant.cpu, changeAtB3, s_t)).id, RES_OK);
    EXPECT_EQ(recordsOfB3(), cases[i].during);
    EXPECT_EQ(read(gl_TransactionAbort(s_t)).id, RES_OK);

    g_records.clear();
    ASSERT_EQ(read(lst_ObjectsWithY5ResourcesTravers(p.y5.plant.cpu, collect, kOwn)).id, RES_OK);
    EXPECT_EQ(recordsOfB3(), (std::vector<std::string>{"block B3 " + typeName, "EN of B3 " + typeName}));
  }
}

TEST_F(ResourceWalk, FurtherDbWithoutOwnerIsRefused) {
  tvtest::ResourceProgram p = tvtest::makeResourceProgram();
  tvtest::setDbSequence(p.furtherDb, 0);
  tvtest::Word w = read(lst_ObjectsWithY5ResourcesTravers(p.y5.plant.cpu, collect, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 23);
  EXPECT_EQ(g_records.size(), 1u);
}

TEST_F(ResourceWalk, FailedServerCallsReachTheCaller) {
  tvtest::ResourceProgram p = tvtest::makeResourceProgram();
  for (const char* f : {"srv_MappingResultsGet", "srv_LogicalPathGet", "srv_ObjectSymbolicAddressGet",
                        "srv_ObjectNameGet"}) {
    SCOPED_TRACE(f);
    morrin_ctl_FailCall(f, 1, RES_NO_MEMORY);
    g_records.clear();
    tvtest::Word w = read(lst_ObjectsWithY5ResourcesTravers(p.y5.plant.cpu, collect, kOwn));
    morrin_ctl_Reset();
    EXPECT_EQ(w.id, RES_NO_MEMORY);
    EXPECT_EQ(w.location, 23);
  }
}

}  // namespace
}  // namespace resource_walk_test
