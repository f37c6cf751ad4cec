// The report lists and reads of a CPU: the project, block types and their
// blocks, run sequences of tasks and runtime groups, a group, an SFC chart, a
// block, global variables, SFC charts, runtime groups and size estimates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <morrin.h>
#include <morrin/client/selection.h>
#include <talvex/lst_lists.h>
#include <talvex/talvex.h>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "quassel/deleted.h"
#include "records/block_type.h"
#include "records/chart.h"
#include "records/cpu.h"
#include "records/hier_node.h"
#include "records/jix_body.h"
#include "support/charts.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/tasks.h"
#include "support/y5.h"

namespace report_lists_test {
namespace {

using tvtest::read;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

class ReportLists : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    cpu = y5.plant.cpu;
    pid = tvtest::makeBlockType(cpu, "PID", {{"SP", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}});
    c1 = tvtest::makeChart(cpu, "C1", 0, 1, "first chart");
    c2 = tvtest::makeChart(cpu, "C2");
    b1 = tvtest::makeBlock(c1, pid, "B1");
    b2 = tvtest::makeBlock(c1, pid, "B2");
    b3 = tvtest::makeBlock(c2, pid, "B3");
    sfc = tvtest::makeChart(cpu, "S", 0, 2);
    cycle = tvtest::taskOf(y5.program, "CYCLE");
  }
  void TearDown() override {
    morrin_ctl_Reset();
    Fixture::TearDown();
  }
  static std::string logicalPath(std::uint64_t object) {
    tvtest::Tx tx(TM_READ);
    std::int32_t form = 2;
    char first[SRV_LOGICAL_PATH_FIRST_SIZE] = {}, path[SRV_LOGICAL_PATH_SIZE] = {},
                                              name[SRV_LOGICAL_PATH_NAME_SIZE] = {};
    std::uint8_t flag = 0;
    EXPECT_EQ(read(srv_LogicalPathGet(tx.h(), object, &form, first, path, name, &flag, 1, 0)).id, 0u);
    return std::string(path) + "|" + name;
  }
  static std::uint64_t bodyOf(std::uint64_t chart) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t b = 0;
    EXPECT_EQ(read(srv_ReplicationIdGet(tx.h(), chart, &b)).id, 0u);
    return b;
  }

  tvtest::Y5Plant y5;
  std::uint64_t cpu = 0, pid = 0, c1 = 0, c2 = 0, b1 = 0, b2 = 0, b3 = 0, sfc = 0, cycle = 0;
};

// One step of a list: the answer word and the object delivered.
struct Item {
  std::uint32_t answer;
  std::uint16_t location;
  std::uint64_t id;
  std::int32_t kind = 0;
};
bool operator==(const Item& a, const Item& b) {
  return a.answer == b.answer && a.id == b.id && a.kind == b.kind;
}
std::ostream& operator<<(std::ostream& os, const Item& i) {
  return os << "{" << std::hex << i.answer << std::dec << " @" << i.location << " id " << i.id << " kind " << i.kind
            << "}";
}

// Reads a list to its first answer other than RES_OK and RES_LAST_ITEM (at
// most 20 calls).
template <typename F>
std::vector<Item> walk(F step) {
  std::vector<Item> out;
  for (std::int32_t mode = MODE_FIRST; out.size() < 20; mode = MODE_NEXT) {
    Item i = step(mode);
    out.push_back(i);
    if (i.answer != 0 && i.answer != RES_LAST_ITEM) break;
  }
  return out;
}

Item item(std::uint64_t r, std::uint64_t id, std::int32_t kind = 0) {
  tvtest::Word w = read(r);
  return {w.id, w.location, id, kind};
}

TEST_F(ReportLists, TaskElementsWithTheirKinds) {
  tvtest::runBlock(cycle, b1);
  const std::uint64_t g = tvtest::makeRunGroup(cycle, "G");
  tvtest::runSfc(cycle, sfc);
  std::vector<Item> got = walk([&](std::int32_t mode) {
    TvObjectId object = 99;
    std::int32_t kind = -1;
    const TvResult r = lst_TaskElementsGet(mode, cycle, &object, &kind, kOwn);
    return item(r, object, kind);
  });
  const std::vector<Item> want = {{0, 0, b1, TEK_BLOCK},
                                   {0, 0, g, TEK_GROUP},
                                   {RES_LAST_ITEM, 0, sfc, TEK_SFC},
                                   {RES_NO_ITEM, 0, 0, 0}};
  ASSERT_GE(got.size(), 4u);
  std::vector<Item> tail(got.end() - 4, got.end());
  for (Item& i : tail)
    if (i.answer == RES_NO_ITEM) i.kind = 0;  // the kind is not set with the end
  EXPECT_EQ(tail, want);
  // One more call: nothing left.
  TvObjectId object = 99;
  std::int32_t kind = 0;
  TvResult rend = lst_TaskElementsGet(MODE_NEXT, cycle, &object, &kind, kOwn);
  Item end = item(rend, object);
  EXPECT_EQ(end.answer, RES_NO_ITEM);
  EXPECT_EQ(end.location, 9);
  EXPECT_EQ(end.id, 0u);
  // Refusals: not a task; MODE_NEXT then has no walk.
  TvResult rw = lst_TaskElementsGet(MODE_FIRST, g, &object, &kind, kOwn);
  Item w = item(rw, object);
  EXPECT_EQ(w.answer, RES_NOT_TASK_ANCHOR);
  EXPECT_EQ(w.location, 2);
  {
    const TvResult again = lst_TaskElementsGet(MODE_NEXT, cycle, &object, &kind, kOwn);
    w = item(again, object);
  }
  EXPECT_EQ(w.answer, RES_INVALID_VALUE);
}

TEST_F(ReportLists, TaskObjectWalksWithTheCallersStatesInterleave) {
  tvtest::runBlock(cycle, b1);
  const std::uint64_t g = tvtest::makeRunGroup(cycle, "G");
  tvtest::runBlock(g, b2);
  tvtest::runBlock(g, b3);
  tvtest::runSfc(g, sfc);
  std::uint8_t sa[LST_TASK_OBJECTS_STATE_SIZE] = {}, sb[LST_TASK_OBJECTS_STATE_SIZE] = {};
  std::vector<Item> a, b;
  // Alternate the two walks step by step until both have ended.
  for (std::int32_t mode = MODE_FIRST; a.size() + b.size() < 30; mode = MODE_NEXT) {
    bool going = false;
    if (a.empty() || a.back().answer == 0) {
      TvObjectId o = 0;
      std::int32_t k = 0;
      const TvResult r = lst_TaskObjectsGet(mode, cycle, sa, &o, &k, kOwn);
      a.push_back(item(r, o, k));
      going = true;
    }
    if (b.empty() || b.back().answer == 0) {
      TvObjectId o = 0;
      std::int32_t k = 0;
      const TvResult r = lst_TaskObjectsGet(mode, g, sb, &o, &k, kOwn);
      b.push_back(item(r, o, k));
      going = true;
    }
    if (!going) break;
  }
  ASSERT_GE(a.size(), 2u);
  EXPECT_EQ(a[a.size() - 2], (Item{0, 0, b1, TEK_BLOCK}));
  EXPECT_EQ(a.back(), (Item{RES_LAST_ITEM, 0, g, TEK_GROUP}));
  const std::vector<Item> wantB = {
      {0, 0, b2, TEK_BLOCK}, {0, 0, b3, TEK_BLOCK}, {RES_LAST_ITEM, 0, sfc, TEK_SFC}};
  EXPECT_EQ(b, wantB);

  // A chart is neither task nor group; a state of another walk is refused by
  // the store.
  TvObjectId o = 0;
  std::int32_t k = 0;
  TvResult rw = lst_TaskObjectsGet(MODE_FIRST, c1, sa, &o, &k, kOwn);
  Item w = item(rw, o);
  EXPECT_EQ(w.answer, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 2);
  ASSERT_EQ(read(lst_TaskObjectsGet(MODE_FIRST, g, sb, &o, &k, kOwn)).id, 0u);
  {
    const TvResult again = lst_TaskObjectsGet(MODE_NEXT, cycle, sb, &o, &k, kOwn);
    w = item(again, o);
  }
  EXPECT_NE(w.answer, 0u);
  EXPECT_EQ(w.location, 10);
  EXPECT_EQ(read(lst_TaskObjectsGet(MODE_FIRST, g, nullptr, &o, &k, kOwn)).id, RES_INVALID_VALUE);
}

TEST_F(ReportLists, GroupBlocksEndAtAnElementThatRunsNoBlock) {
  const std::uint64_t g = tvtest::makeRunGroup(cycle, "G");
  tvtest::runBlock(g, b2);
  tvtest::runBlock(g, b3);
  auto groupWalk = [](std::uint64_t group) {
    return walk([&](std::int32_t mode) {
      TvObjectId block = 99;
      const TvResult r = lst_ProcessingGroupBlocksGet(mode, group, &block, kOwn);
    return item(r, block);
    });
  };
  std::vector<Item> got = groupWalk(g);
  EXPECT_EQ(got, (std::vector<Item>{{0, 0, b2}, {RES_LAST_ITEM, 0, b3}, {RES_NO_ITEM, 0, 0}}));
  TvObjectId block = 99;
  TvResult rend = lst_ProcessingGroupBlocksGet(MODE_NEXT, g, &block, kOwn);
  Item end = item(rend, block);
  EXPECT_EQ(end.answer, RES_NO_ITEM);
  EXPECT_EQ(end.location, 10);

  // An SFC chart in the run sequence is no block: the walk ends there.
  const std::uint64_t g2 = tvtest::makeRunGroup(cycle, "G2");
  tvtest::runBlock(g2, b1);
  tvtest::runSfc(g2, sfc);
  tvtest::runBlock(g2, b2);
  got = groupWalk(g2);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (Item{0, 0, b1}));
  EXPECT_EQ(got[1].answer, RES_DB_INCONSISTENT);
  EXPECT_EQ(got[1].location, 6);
  // So does a nested group.
  const std::uint64_t g3 = tvtest::makeRunGroup(cycle, "G3");
  {
    tvtest::Tx tx;
    std::uint64_t old = 0;
    ASSERT_EQ(read(tms_PcLinkDelete(tx.h(), LK_RUN_SEQ, g2, &old)).id, 0u);
    ASSERT_EQ(read(tms_PcLinkInsert(tx.h(), LK_RUN_SEQ, g2, 0, g3, 0)).id, 0u);
    tx.commit();
  }
  got = groupWalk(g3);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].answer, RES_DB_INCONSISTENT);
  EXPECT_EQ(got[0].location, 7);

  TvResult rw = lst_ProcessingGroupBlocksGet(MODE_FIRST, cycle, &block, kOwn);
  Item w = item(rw, block);
  EXPECT_EQ(w.answer, RES_NOT_PROC_GROUP);
  EXPECT_EQ(w.location, 2);
  {
    const TvResult again = lst_ProcessingGroupBlocksGet(MODE_NEXT, g, &block, kOwn);
    w = item(again, block);
  }
  EXPECT_EQ(w.answer, RES_INVALID_VALUE);
}

TEST_F(ReportLists, BlockTypesWithTheirMappingAndReferenceListState) {
  tvtest::mapBlockType(pid, OK_Y5_FB, 7);
  const std::uint64_t fc = tvtest::makeBlockType(cpu, "FCT", {{"IN", SRV_DT_INT}}, {}, 2);
  tvtest::mapBlockType(fc, OK_Y5_FC, 3);
  const std::uint64_t plain = tvtest::makeBlockType(cpu, "PLAIN", {{"IN", SRV_DT_INT}}, {});
  const std::uint64_t flagged = tvtest::makeBlockType(cpu, "FLAGGED", {{"IN", SRV_DT_INT}}, {});
  tvtest::mapBlockType(flagged, OK_Y5_FB, 9);
  tvtest::makeBlock(c2, flagged, "F1");
  {
    tvtest::Tx tx;
    void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), flagged, &r)).id, 0u);
    talvex::rec::block_type::operatorFlag.set(r, 1);
    tx.commit();
  }
  struct Seen {
    std::string y5Name;
    std::int32_t state;
    std::uint32_t answer;
  };
  std::map<std::uint64_t, Seen> seen;
  std::vector<Item> got = walk([&](std::int32_t mode) {
    OutLstBlockTypeV5_2 r;
    std::memset(&r, 'x', sizeof r);
    TvObjectId type = 99;
    // MODE_NEXT keeps the CPU given first: any id will do.
    TvResult ri = lst_BlockTypesGetV5_2(mode, mode == MODE_FIRST ? cpu : c1, &type, &r, kOwn);
    Item i = item(ri, type);
    if (i.answer == 0 || i.answer == RES_LAST_ITEM) seen[type] = {r.y5Name, r.refListState, i.answer};
    return i;
  });
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[got.size() - 2].answer, RES_LAST_ITEM);
  EXPECT_EQ(got.back().answer, RES_NO_ITEM);
  EXPECT_EQ(got.back().location, 33);
  EXPECT_EQ(got.back().id, 0u);
  struct Want {
    std::uint64_t type;
    const char* y5Name;
    std::int32_t state;
  };
  const Want want[] = {
      {pid, "FB7", 3},      // mapped, blocks of it exist
      {fc, "FC3", 2},       // mapped, no block
      {plain, "", 1},       // not mapped: no check
      {flagged, "FB9", 1},  // byte +448 set: no check
  };
  for (const Want& w : want) {
    SCOPED_TRACE(w.y5Name);
    ASSERT_TRUE(seen.count(w.type));
    EXPECT_EQ(seen[w.type].y5Name, w.y5Name);
    EXPECT_EQ(seen[w.type].state, w.state);
  }
  // The server answers that a type keeps no reference list: state 0.
  morrin_ctl_FailCall("srv_BlockTypeReflistInfoGet", 1, 61);
  seen.clear();
  walk([&](std::int32_t mode) {
    OutLstBlockTypeV5_2 r;
    TvObjectId type = 0;
    TvResult ri = lst_BlockTypesGetV5_2(mode, cpu, &type, &r, kOwn);
    Item i = item(ri, type);
    if (i.answer == 0 || i.answer == RES_LAST_ITEM) seen[type] = {r.y5Name, r.refListState, i.answer};
    return i;
  });
  int zero = 0;
  for (auto& [id, s] : seen) zero += s.state == 0;
  EXPECT_EQ(zero, 1);

  // The old reader: names; MODE_NEXT with an id that has no program fails.
  OutLstBlockType r;
  TvObjectId type = 0;
  ASSERT_EQ(read(lst_BlockTypesGet(MODE_FIRST, cpu, &type, &r, kOwn)).id, 0u);
  EXPECT_TRUE(seen.count(type));
  EXPECT_NE(r.name[0], '\0');
  TvResult rw = lst_BlockTypesGet(MODE_NEXT, b1, &type, &r, kOwn);
  Item w = item(rw, type);
  EXPECT_NE(w.answer, 0u);
  EXPECT_EQ(w.location, 3);
  {
    const TvResult again = lst_BlockTypesGet(MODE_FIRST, c1, &type, &r, kOwn);
    w = item(again, type);
  }
  EXPECT_EQ(w.answer, RES_NOT_CPU);
  EXPECT_EQ(w.location, 2);
}

TEST_F(ReportLists, BlocksOfATypeAndObjectsOfACpu) {
  std::vector<Item> got = walk([&](std::int32_t mode) {
    TvObjectId block = 99;
    const TvResult r = lst_BlockTypeBlocksGet(mode, pid, &block, kOwn);
    return item(r, block);
  });
  ASSERT_EQ(got.size(), 4u);
  std::vector<std::uint64_t> blocks = {got[0].id, got[1].id, got[2].id};
  std::sort(blocks.begin(), blocks.end());
  EXPECT_EQ(blocks, (std::vector<std::uint64_t>{b1, b2, b3}));
  EXPECT_EQ(got[2].answer, RES_LAST_ITEM);
  EXPECT_EQ(got[3].answer, RES_NO_ITEM);
  EXPECT_EQ(got[3].location, 18);
  TvObjectId block = 0;
  EXPECT_EQ(item(lst_BlockTypeBlocksGet(MODE_FIRST, b1, &block, kOwn), block).answer, RES_NOT_BLOCK_TYPE);

  // Runtime groups and SFC charts of the CPU; not those of another CPU.
  const std::uint64_t g = tvtest::makeRunGroup(cycle, "G");
  const std::uint64_t s2 = tvtest::makeChart(cpu, "S2", 0, 2);
  const tvtest::Plant other = tvtest::makePlant(CF_Y5);
  tvtest::makeChart(other.cpu, "SX", 0, 2);
  got = walk([&](std::int32_t mode) {
    TvObjectId chart = 99;
    const TvResult r = lst_SfcsGet(mode, cpu, &chart, kOwn);
    return item(r, chart);
  });
  EXPECT_EQ(got, (std::vector<Item>{{0, 0, sfc}, {RES_LAST_ITEM, 0, s2}, {RES_NO_ITEM, 0, 0}}));
  got = walk([&](std::int32_t mode) {
    TvObjectId group = 99;
    const TvResult r = lst_ProcessingGroupsGet(mode, cpu, &group, kOwn);
    return item(r, group);
  });
  ASSERT_GE(got.size(), 2u);
  bool found = false;
  for (const Item& i : got) found = found || i.id == g;
  EXPECT_TRUE(found);
  EXPECT_EQ(got.back().answer, RES_NO_ITEM);
  EXPECT_EQ(got.back().location, 20);
  TvObjectId id = 0;
  EXPECT_EQ(item(lst_SfcsGet(MODE_FIRST, c1, &id, kOwn), id).answer, RES_NOT_CPU);
  EXPECT_EQ(item(lst_ProcessingGroupsGet(MODE_FIRST, c1, &id, kOwn), id).answer, RES_NOT_CPU);
}

TEST_F(ReportLists, GlobalVariablesWithSymbolAddressAndType) {
  const std::uint64_t a = tvtest::makeGlobalVar(y5.program, "GV_A", SRV_DT_REAL);
  const std::uint64_t b = tvtest::makeGlobalVar(y5.program, "GV_B", SRV_DT_BOOL);
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_AttrSet(tx.h(), a, "address", "DB1.DBD4")).id, 0u);
    tx.commit();
  }
  std::vector<OutLstGlobalVar> records;
  std::vector<Item> got = walk([&](std::int32_t mode) {
    OutLstGlobalVar r;
    std::memset(&r, 'x', sizeof r);
    TvObjectId v = 99;
    TvResult ri = lst_GlobalVarsGet(mode, cpu, &v, &r, kOwn);
    Item i = item(ri, v);
    if (i.answer == 0 || i.answer == RES_LAST_ITEM) records.push_back(r);
    return i;
  });
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].id, a);
  EXPECT_EQ(got[1], (Item{RES_LAST_ITEM, 0, b}));
  EXPECT_EQ(got[2].location, 28);
  EXPECT_STREQ(records[0].symbol, "GV_A");
  EXPECT_STREQ(records[0].address, "DB1.DBD4");
  EXPECT_STREQ(records[0].dataType, "REAL");
  EXPECT_STREQ(records[1].symbol, "GV_B");
  EXPECT_STREQ(records[1].address, "");
  EXPECT_STREQ(records[1].dataType, "BOOL");
  // A variable without a symbol is still delivered; another failure is one.
  morrin_ctl_FailCall("srv_GlobalVarSymbolGet", 1, 21);
  OutLstGlobalVar r;
  TvObjectId v = 0;
  ASSERT_EQ(read(lst_GlobalVarsGet(MODE_FIRST, cpu, &v, &r, kOwn)).id, 0u);
  EXPECT_STREQ(r.symbol, "");
  EXPECT_STREQ(r.dataType, "REAL");
  morrin_ctl_FailCall("srv_GlobalVarSymbolGet", 1, 0x5000A);
  TvResult rw = lst_GlobalVarsGet(MODE_NEXT, cpu, &v, &r, kOwn);
  Item w = item(rw, v);
  EXPECT_EQ(w.answer, 0x5000Au);
  EXPECT_EQ(w.location, 10);
}

TEST_F(ReportLists, SingleReads) {
  // The project.
  OutLstProject project;
  std::memset(&project, 'x', sizeof project);
  ASSERT_EQ(read(lst_ProjectRead(y5.plant.project, &project, kOwn)).id, 0u);
  {
    tvtest::Tx tx(TM_READ);
    char name[SRV_OBJECT_NAME_SIZE] = {};
    ASSERT_EQ(read(srv_ObjectNameGet(tx.h(), y5.plant.project, name)).id, 0u);
    EXPECT_STREQ(project.name, name);
  }
  tvtest::Word w = read(lst_ProjectRead(cpu, &project, kOwn));
  EXPECT_EQ(w.id, RES_NOT_PROJECT);
  EXPECT_EQ(w.location, 2);
  EXPECT_EQ(project.name[0], '\0');

  // A runtime group.
  const std::uint64_t g = tvtest::makeRunGroup(cycle, "G", "", 3, 4);
  OutLstProcGroup group;
  std::memset(&group, 'x', sizeof group);
  ASSERT_EQ(read(lst_ProcessingGroupRead(g, &group, kOwn)).id, 0u);
  EXPECT_STREQ(group.name, "G");
  EXPECT_EQ(group.phaseOffset, 3);
  EXPECT_EQ(group.reductionFactor, 4);
  EXPECT_EQ(group.managed, 0);
  w = read(lst_ProcessingGroupRead(cycle, &group, kOwn));
  EXPECT_EQ(w.id, RES_NOT_PROC_GROUP);
  EXPECT_EQ(w.location, 2);

  // An SFC chart, read as the chart and as the element that runs it.
  const std::uint64_t element = tvtest::runSfc(cycle, sfc, 2, 5);
  for (std::uint64_t object : {sfc, element}) {
    OutLstSfc s;
    std::memset(&s, 'x', sizeof s);
    ASSERT_EQ(read(lst_SfcRead(object, &s, kOwn)).id, 0u);
    EXPECT_EQ(s.chartId, sfc);
    // The chart's logical path, which ends with its name once.
    std::string path = logicalPath(sfc);
    EXPECT_EQ(std::string(s.path), path.substr(0, path.find('|')));
    EXPECT_EQ(s.phaseOffset, object == element ? 2 : 0);
    EXPECT_EQ(s.reductionFactor, object == element ? 5 : 0);
  }
  OutLstSfc s;
  w = read(lst_SfcRead(c1, &s, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 10);
  w = read(lst_SfcRead(b1, &s, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 9);
}

TEST_F(ReportLists, BlockReadWithPathsOfItsRootChart) {
  const std::uint64_t inner = tvtest::makeChart(cpu, "IN", c1);
  const std::uint64_t nested = tvtest::makeBlock(inner, pid, "N1");
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ObjectCommentSet(tx.h(), nested, "nested block")).id, 0u);
    tx.commit();
  }
  OutLstBlock r;
  std::memset(&r, 'x', sizeof r);
  ASSERT_EQ(read(lst_BlockRead(nested, &r, kOwn)).id, 0u);
  EXPECT_STREQ(r.name, "N1");
  EXPECT_STREQ(r.typeName, "PID");
  EXPECT_STREQ(r.comment, "nested block");
  EXPECT_EQ(r.blockId, nested);
  EXPECT_EQ(r.chartId, inner);
  EXPECT_EQ(r.rootChartId, c1);
  EXPECT_EQ(r.listFlag, 0);
  EXPECT_EQ(r.reserved, 0u);
  char address[SRV_SYMBOLIC_ADDRESS_SIZE] = {};
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ObjectSymbolicAddressGet(tx.h(), bodyOf(inner), address, 0)).id, 0u);
  }
  std::string root = logicalPath(c1);
  EXPECT_EQ(std::string(r.path), root.substr(0, root.find('|')) + address);
  tvtest::Word w = read(lst_BlockRead(c1, &r, kOwn));
  EXPECT_EQ(w.id, RES_NOT_BLOCK);
  EXPECT_EQ(w.location, 2);
}

// The blocks of a chart read one after the other in the caller's
// transaction take the chart's path as it stands: after the chart is renamed
// between two reads, and after the rename is aborted; a block of another
// chart has that chart's path.
TEST_F(ReportLists, BlockReadsFollowARenameOfTheirChartInTheCallersTransaction) {
  auto pathOf = [](std::uint64_t block, TvTransaction t) {
    OutLstBlock r;
    EXPECT_EQ(read(lst_BlockRead(block, &r, t)).id, 0u);
    return std::string(r.path);
  };
  auto endsWith = [](const std::string& path, const std::string& chart) {
    return path.size() >= chart.size() + 1 && path.compare(path.size() - chart.size() - 1, std::string::npos,
                                                          "\\" + chart) == 0;
  };
  const std::string before = pathOf(b1, kOwn);
  ASSERT_TRUE(endsWith(before, "C1")) << before;
  TvTransaction t = 0;
  ASSERT_EQ(read(gl_TransactionBegin(&t, kOwn)).id, 0u);
  EXPECT_EQ(pathOf(b1, t), before);
  ASSERT_EQ(read(gl_ChartRename(c1, "RENAMED", t)).id, 0u);
  const std::string renamed = pathOf(b2, t);
  EXPECT_TRUE(endsWith(renamed, "RENAMED")) << renamed;
  EXPECT_EQ(pathOf(b1, t), renamed);
  EXPECT_TRUE(endsWith(pathOf(b3, t), "C2"));
  ASSERT_EQ(read(gl_TransactionAbort(t)).id, 0u);
  EXPECT_EQ(pathOf(b2, kOwn), before);
}

// What the reads of a block and the list of a type's blocks take from the
// type (its name) and from the chart body (its fail-safe byte) follows a
// rename of the type and a write of the body between two reads in the
// caller's transaction, and their abort.
TEST_F(ReportLists, BlockReadsAndTypeListsFollowChangesOfTheTypeAndBodyInTheCallersTransaction) {
  auto blockRead = [](std::uint64_t block, TvTransaction t) {
    OutLstBlock r{};
    EXPECT_EQ(read(lst_BlockRead(block, &r, t)).id, 0u);
    return std::make_pair(std::string(r.typeName), r.fBehaviour);
  };
  auto typeBlocks = [&](TvTransaction t) {
    std::vector<std::uint64_t> ids;
    for (const Item& i : walk([&](std::int32_t mode) {
           TvObjectId block = 0;
           const TvResult r = lst_BlockTypeBlocksGet(mode, pid, &block, t);
           return item(r, block);
         }))
      if (i.answer == 0 || i.answer == RES_LAST_ITEM) ids.push_back(i.id);
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  const std::vector<std::uint64_t> all{b1, b2, b3};
  const std::uint64_t body = bodyOf(c1);
  struct Case {
    const char* change;
    std::function<void(TvTransaction)> make;
    std::pair<std::string, std::int32_t> changed;  // what a block of C1 reads after the change
  } cases[] = {
      {"type renamed", [&](TvTransaction t) { ASSERT_EQ(read(gl_ObjectRename(pid, "REG", t)).id, 0u); },
       {"REG", 0}},
      {"body made fail-safe",
       [&](TvTransaction t) {
         void* w = nullptr;
         ASSERT_EQ(read(tms_ObjectWrite(t, body, &w)).id, 0u);
         talvex::rec::jix_body::behaviour.set(w, 1);
       },
       {"PID", 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.change);
    TvTransaction t = 0;
    ASSERT_EQ(read(gl_TransactionBegin(&t, kOwn)).id, 0u);
    TvObjectId first = 0;
    ASSERT_EQ(read(lst_BlockTypeBlocksGet(MODE_FIRST, pid, &first, t)).id, 0u);
    EXPECT_EQ(blockRead(b1, t), std::make_pair(std::string("PID"), 0));
    k.make(t);
    // Between two steps of the walk and two reads of blocks of one body.
    TvObjectId next = 0;
    EXPECT_EQ(read(lst_BlockTypeBlocksGet(MODE_NEXT, pid, &next, t)).id, 0u);
    EXPECT_EQ(blockRead(b2, t), k.changed);
    EXPECT_EQ(blockRead(b1, t), k.changed);
    EXPECT_EQ(blockRead(b3, t).first, k.changed.first);
    EXPECT_EQ(typeBlocks(t), all);
    ASSERT_EQ(read(gl_TransactionAbort(t)).id, 0u);
    EXPECT_EQ(blockRead(b2, kOwn), std::make_pair(std::string("PID"), 0));
    EXPECT_EQ(typeBlocks(kOwn), all);
  }
}

// What the read of a block takes from the block itself (name, comment,
// marker, chart) follows a write of that block between two reads and two
// steps of the walk over its type, in the caller's transaction, and the
// abort of it; a write of another block's parameter leaves the answers as
// they were.
TEST_F(ReportLists, BlockReadsFollowWritesOfTheBlockInTheCallersTransaction) {
  struct Facts {
    std::uint32_t answer = 0;
    std::string name, comment, path;
    std::int32_t marker = 0;
    std::uint64_t chart = 0;
    bool operator==(const Facts& o) const {
      return answer == o.answer && name == o.name && comment == o.comment && path == o.path && marker == o.marker &&
             chart == o.chart;
    }
  };
  auto blockRead = [](std::uint64_t block, TvTransaction t) {
    OutLstBlock r{};
    const std::uint32_t answer = read(lst_BlockRead(block, &r, t)).id;
    return Facts{answer, r.name, r.comment, r.path, r.marker, r.chartId};
  };
  const Facts b1Before = blockRead(b1, kOwn), b2Before = blockRead(b2, kOwn);
  ASSERT_EQ(b2Before.name, "B2");
  ASSERT_EQ(b2Before.chart, c1);
  const std::uint64_t other = tvtest::makeBlock(c2, pid, "B4");
  const Facts otherBefore = blockRead(other, kOwn);
  struct Case {
    const char* change;
    std::function<void(TvTransaction)> make;
    Facts changed;  // what B2 reads after the change
  } cases[] = {
      {"renamed", [&](TvTransaction t) { ASSERT_EQ(read(gl_ObjectRename(b2, "B2X", t)).id, 0u); },
       {0, "B2X", b2Before.comment, b2Before.path, 0, c1}},
      {"comment set", [&](TvTransaction t) { ASSERT_EQ(read(gl_ObjectCommentSet(b2, "a new comment", t)).id, 0u); },
       {0, "B2", "a new comment", b2Before.path, 0, c1}},
      {"marker written",
       [&](TvTransaction t) {
         void* w = nullptr;
         ASSERT_EQ(read(tms_ObjectWrite(t, b2, &w)).id, 0u);
         static_cast<std::uint8_t*>(w)[445] = 1;
       },
       {0, "B2", b2Before.comment, b2Before.path, 1, c1}},
      {"deleted", [&](TvTransaction t) { ASSERT_EQ(read(srv_BlockDelete(t, b2)).id, 0u); },
       {TMS_BLOCK_DELETED, "", "", "", 0, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.change);
    TvTransaction t = 0;
    ASSERT_EQ(read(gl_TransactionBegin(&t, kOwn)).id, 0u);
    TvObjectId first = 0;
    ASSERT_EQ(read(lst_BlockTypeBlocksGet(MODE_FIRST, pid, &first, t)).id, 0u);
    EXPECT_EQ(blockRead(b1, t), b1Before);
    EXPECT_EQ(blockRead(b2, t), b2Before);
    // A write of another object's record keeps what the reads kept: they
    // answer as before.
    char value[] = "7";
    ASSERT_EQ(read(gl_ParaValueSet2(tvtest::paraOf(other, "SP"), value, t)).id, 0u);
    EXPECT_EQ(blockRead(b1, t), b1Before);
    EXPECT_EQ(blockRead(b2, t), b2Before);
    k.make(t);
    TvObjectId next = 0;
    EXPECT_EQ(read(lst_BlockTypeBlocksGet(MODE_NEXT, pid, &next, t)).id, 0u);
    const Facts changed = blockRead(b2, t);
    if (k.changed.answer != 0) {
      EXPECT_EQ(changed.answer, k.changed.answer);
    } else {
      EXPECT_EQ(changed, k.changed);
    }
    EXPECT_EQ(blockRead(b1, t), b1Before);
    ASSERT_EQ(read(gl_TransactionAbort(t)).id, 0u);
    EXPECT_EQ(blockRead(b2, kOwn), b2Before);
    EXPECT_EQ(blockRead(b1, kOwn), b1Before);
    EXPECT_EQ(blockRead(other, kOwn), otherBefore);
  }
}

// What a block's read answers of the charts above it.
struct BlockPlace {
  std::uint32_t answer = 0;
  std::string path;
  std::uint64_t chart = 0, root = 0;
  std::int32_t fBehaviour = 0;
  bool operator==(const BlockPlace& o) const {
    return answer == o.answer && path == o.path && chart == o.chart && root == o.root && fBehaviour == o.fBehaviour;
  }
};
std::ostream& operator<<(std::ostream& os, const BlockPlace& f) {
  return os << "{" << std::hex << f.answer << std::dec << " " << f.path << " chart " << f.chart << " root " << f.root
            << " fail-safe " << f.fBehaviour << "}";
}

// What the read of a block takes from the charts above it (its path, chart
// and root chart, and its body's fail-safe byte) follows a change of any of
// them between two steps of the walk over its type and two reads in the
// caller's transaction, and the abort of it. Parameter values set before and
// after the change, which rewrite the records of the bodies holding them,
// leave the answers as they stand.
TEST_F(ReportLists, BlockReadsFollowChangesOfTheChartsAboveThemBetweenParameterWrites) {
  const std::uint64_t inner = tvtest::makeChart(cpu, "IN", c1);
  const std::uint64_t nested = tvtest::makeBlock(inner, pid, "N1");
  const std::uint64_t innerBody = bodyOf(inner);
  auto blockRead = [](std::uint64_t block, TvTransaction t) {
    OutLstBlock r{};
    const std::uint32_t answer = read(lst_BlockRead(block, &r, t)).id;
    return BlockPlace{answer, r.path, r.chartId, r.rootChartId, r.fBehaviour};
  };
  // The facts with one level of the path renamed.
  auto replaced = [](const BlockPlace& f, const std::string& from, const std::string& to) {
    BlockPlace g = f;
    std::string path;
    bool found = false;
    std::size_t begin = 0;
    for (std::size_t end = 0; end != std::string::npos; begin = end + 1) {
      end = f.path.find('\\', begin);
      std::string level = f.path.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
      if (!found && level == from) {
        level = to;
        found = true;
      }
      path += (begin ? "\\" : "") + level;
    }
    EXPECT_TRUE(found) << f.path << " has no level " << from;
    g.path = path;
    return g;
  };
  auto setValue = [](std::uint64_t block, const char* text, TvTransaction t) {
    char value[GL_PARA_VALUE_SIZE] = {};
    std::snprintf(value, sizeof value, "%s", text);
    ASSERT_EQ(read(gl_ParaValueSet2(tvtest::paraOf(block, "SP"), value, t)).id, 0u);
  };
  auto writeRecord = [](TvTransaction t, std::uint64_t object, const std::function<void(void*)>& change) {
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(t, object, &w)).id, 0u);
    change(w);
  };
  const BlockPlace nestedBefore = blockRead(nested, kOwn), b1Before = blockRead(b1, kOwn);
  ASSERT_EQ(nestedBefore, (BlockPlace{0, nestedBefore.path, inner, c1, 0}));
  ASSERT_EQ(b1Before, (BlockPlace{0, b1Before.path, c1, c1, 0}));
  ASSERT_NE(nestedBefore.path.find("\\C1\\IN"), std::string::npos) << nestedBefore.path;
  char cpuName[SRV_OBJECT_NAME_SIZE] = {};
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ObjectNameGet(tx.h(), cpu, cpuName)).id, 0u);
  }
  const std::string cpuLevel = std::string(cpuName) + "\\";
  ASSERT_EQ(b1Before.path.find(cpuLevel), 0u) << b1Before.path;
  // A folder of the plant, which takes the CPU's place in the path of a chart
  // filed in it.
  ASSERT_EQ(read(gl_HierCreate(y5.plant.project, "AREA", y5.plant.project, 0, kOwn)).id, 0u);
  HierCursor cursor{};
  TvObjectId area = 0;
  OutObject listed;
  ASSERT_EQ(read(gl_HiersGet(MODE_FIRST, y5.plant.project, 4, &cursor, &area, &listed, kOwn)).id, RES_LAST_ITEM);
  struct Case {
    const char* change;
    std::function<void(TvTransaction)> make;
    BlockPlace nested, b1;  // what the two blocks read after the change
  } cases[] = {
      {"root chart renamed", [&](TvTransaction t) { ASSERT_EQ(read(gl_ChartRename(c1, "R1", t)).id, 0u); },
       replaced(nestedBefore, "C1", "R1"), replaced(b1Before, "C1", "R1")},
      {"CPU renamed", [&](TvTransaction t) { ASSERT_EQ(read(gl_CpuRename(cpu, "OTHERCPU", t)).id, 0u); },
       replaced(nestedBefore, cpuName, "OTHERCPU"), replaced(b1Before, cpuName, "OTHERCPU")},
      // The names in the records alone (the renames above write keys too).
      {"root chart's name written",
       [&](TvTransaction t) { writeRecord(t, c1, [](void* w) { talvex::rec::chart::name.set(w, "R1"); }); },
       replaced(nestedBefore, "C1", "R1"), replaced(b1Before, "C1", "R1")},
      {"CPU's name written",
       [&](TvTransaction t) { writeRecord(t, cpu, [](void* w) { talvex::rec::cpu::name.set(w, "OTHERCPU"); }); },
       replaced(nestedBefore, cpuName, "OTHERCPU"), replaced(b1Before, cpuName, "OTHERCPU")},
      {"root chart filed in a folder",
       [&](TvTransaction t) { ASSERT_EQ(read(gl_ObjectHierAssign(c1, area, t)).id, 0u); },
       replaced(nestedBefore, cpuName, "AREA"), replaced(b1Before, cpuName, "AREA")},
      {"root chart filed in a folder, read, and the folder's name written",
       [&](TvTransaction t) {
         ASSERT_EQ(read(gl_ObjectHierAssign(c1, area, t)).id, 0u);
         EXPECT_EQ(blockRead(nested, t), replaced(nestedBefore, cpuName, "AREA"));
         writeRecord(t, area, [](void* w) { talvex::rec::hier_node::name.set(w, "PLACE"); });
       },
       replaced(nestedBefore, cpuName, "PLACE"), replaced(b1Before, cpuName, "PLACE")},
      {"nested chart moved under another chart",
       [&](TvTransaction t) { ASSERT_EQ(read(gl_ObjectHierMove(inner, c2, t)).id, 0u); },
       [&] {
         BlockPlace f = replaced(nestedBefore, "C1", "C2");
         f.root = c2;
         return f;
       }(),
       b1Before},
      {"nested chart moved to the top", [&](TvTransaction t) { ASSERT_EQ(read(gl_ObjectHierMove(inner, 0, t)).id, 0u); },
       BlockPlace{0, cpuLevel + "IN", inner, inner, 0}, b1Before},
      {"nested chart deleted", [&](TvTransaction t) { ASSERT_EQ(read(gl_ChartDelete(2, inner, t)).id, 0u); },
       BlockPlace{TMS_BLOCK_DELETED, "", 0, 0, 0}, b1Before},
      // The body's name alone, as a chart's rename writes it with the chart's.
      {"nested body's name written",
       [&](TvTransaction t) {
         writeRecord(t, innerBody, [](void* w) { talvex::rec::jix_body::name.set(w, "INX"); });
       },
       replaced(nestedBefore, "IN", "INX"), b1Before},
      {"nested body made fail-safe",
       [&](TvTransaction t) {
         writeRecord(t, innerBody, [](void* w) { talvex::rec::jix_body::behaviour.set(w, 1); });
       },
       [&] {
         BlockPlace f = nestedBefore;
         f.fBehaviour = 1;
         return f;
       }(),
       b1Before},
      {"nothing but parameter values", [](TvTransaction) {}, nestedBefore, b1Before},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.change);
    TvTransaction t = 0;
    ASSERT_EQ(read(gl_TransactionBegin(&t, kOwn)).id, 0u);
    TvObjectId first = 0;
    ASSERT_EQ(read(lst_BlockTypeBlocksGet(MODE_FIRST, pid, &first, t)).id, 0u);
    EXPECT_EQ(blockRead(nested, t), nestedBefore);
    EXPECT_EQ(blockRead(b1, t), b1Before);
    setValue(nested, "7", t);
    setValue(b1, "8", t);
    EXPECT_EQ(blockRead(nested, t), nestedBefore);
    EXPECT_EQ(blockRead(b1, t), b1Before);
    k.make(t);
    TvObjectId next = 0;
    EXPECT_EQ(read(lst_BlockTypeBlocksGet(MODE_NEXT, pid, &next, t)).id, 0u);
    const BlockPlace changed = blockRead(nested, t);
    if (k.nested.answer != 0) {
      EXPECT_EQ(changed.answer, k.nested.answer);
    } else {
      EXPECT_EQ(changed, k.nested);
    }
    EXPECT_EQ(blockRead(b1, t), k.b1);
    // A value set after the change leaves the answers as they stand now.
    setValue(b2, "9", t);
    EXPECT_EQ(blockRead(b1, t), k.b1);
    if (k.nested.answer == 0) {
      setValue(nested, "10", t);
      EXPECT_EQ(blockRead(nested, t), k.nested);
    }
    ASSERT_EQ(read(gl_TransactionAbort(t)).id, 0u);
    EXPECT_EQ(blockRead(nested, kOwn), nestedBefore);
    EXPECT_EQ(blockRead(b1, kOwn), b1Before);
  }
}

// What a walk of a task's run sequence keeps (its elements, what each runs
// and its kind) follows an element added and a block deleted between two
// steps and between two walks in the caller's transaction, and their abort.
TEST_F(ReportLists, TaskElementWalksFollowChangesOfTheRunSequenceInTheCallersTransaction) {
  tvtest::runBlock(cycle, b1);
  tvtest::runBlock(cycle, b2);
  tvtest::runSfc(cycle, sfc);
  const std::uint64_t lastElement = tvtest::lastEntry(cycle);
  using Runs = std::vector<std::pair<std::uint64_t, std::int32_t>>;
  // The steps of a walk from mode on to its end: what they delivered, and
  // the answer that ended it with its location.
  struct Walk {
    Runs runs;
    std::uint32_t end = 0;
    std::uint16_t at = 0;
    bool operator==(const Walk& o) const { return runs == o.runs && end == o.end && at == o.at; }
  };
  auto steps = [&](std::int32_t mode, TvTransaction t) {
    Walk w;
    for (; w.runs.size() < 20; mode = MODE_NEXT) {
      TvObjectId object = 99;
      std::int32_t kind = -1;
      const tvtest::Word r = read(lst_TaskElementsGet(mode, cycle, &object, &kind, t));
      if (r.id != 0 && r.id != RES_LAST_ITEM) {
        w.end = r.id;
        w.at = r.location;
        EXPECT_EQ(object, 0u);
        break;
      }
      w.runs.emplace_back(object, kind);
    }
    return w;
  };
  auto whole = [](Runs runs) { return Walk{std::move(runs), RES_NO_ITEM, 9}; };
  const Walk before = whole({{b1, TEK_BLOCK}, {b2, TEK_BLOCK}, {sfc, TEK_SFC}});
  EXPECT_EQ(steps(MODE_FIRST, kOwn), before);
  EXPECT_EQ(steps(MODE_FIRST, kOwn), before);
  struct Case {
    const char* change;
    std::function<void(TvTransaction)> make;
    Walk changed;  // a whole walk after the change
    Walk next;     // the steps after the first one, which came before the change
  } cases[] = {
      {"a block run at the end",
       [&](TvTransaction t) {
         SrvRunSeqPosition control{1, 0, 0, 0};
         std::int32_t place = 0;
         std::uint64_t element = 0;
         ASSERT_EQ(read(srv_ProcSeqElemCreateV6_0(t, b3, y5.program, &control, cycle, lastElement, &place, &element,
                                                   0, 0))
                       .id,
                   0u);
       },
       whole({{b1, TEK_BLOCK}, {b2, TEK_BLOCK}, {sfc, TEK_SFC}, {b3, TEK_BLOCK}}),
       whole({{b2, TEK_BLOCK}, {sfc, TEK_SFC}, {b3, TEK_BLOCK}})},
      {"a block deleted", [&](TvTransaction t) { ASSERT_EQ(read(srv_BlockDelete(t, b2)).id, 0u); },
       whole({{b1, TEK_BLOCK}, {sfc, TEK_SFC}}), whole({{sfc, TEK_SFC}})},
      // The element the walk stands on goes: the store no longer knows the
      // walk's place.
      {"the first block deleted", [&](TvTransaction t) { ASSERT_EQ(read(srv_BlockDelete(t, b1)).id, 0u); },
       whole({{b2, TEK_BLOCK}, {sfc, TEK_SFC}}), Walk{{}, TMS_BAD_CURSOR, 10}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.change);
    TvTransaction t = 0;
    ASSERT_EQ(read(gl_TransactionBegin(&t, kOwn)).id, 0u);
    EXPECT_EQ(steps(MODE_FIRST, t), before);
    // Between the first step and the next ones.
    TvObjectId first = 0;
    std::int32_t kind = 0;
    ASSERT_EQ(read(lst_TaskElementsGet(MODE_FIRST, cycle, &first, &kind, t)).id, 0u);
    EXPECT_EQ(first, b1);
    k.make(t);
    EXPECT_EQ(steps(MODE_NEXT, t), k.next);
    // Whole walks after the change, the second as the first.
    EXPECT_EQ(steps(MODE_FIRST, t), k.changed);
    EXPECT_EQ(steps(MODE_FIRST, t), k.changed);
    ASSERT_EQ(read(gl_TransactionAbort(t)).id, 0u);
    EXPECT_EQ(steps(MODE_FIRST, kOwn), before);
    EXPECT_EQ(steps(MODE_FIRST, kOwn), before);
  }
}

// A store stamp, which tells whether what a read keeps still holds, fails:
// the read fails there, in its own transaction, whether it would have used
// what it keeps or read anew.
TEST_F(ReportLists, AFailedStoreStampFailsTheReadsThatKeepAnswers) {
  tvtest::runBlock(cycle, b1);
  constexpr std::uint32_t kPlanted = 0x5000D;
  struct Case {
    const char* call;
    const char* fails;  // the stamp question that fails
    int nth;            // which of the call's questions of it
    std::uint16_t location;
  } cases[] = {{"lst_BlockTypeBlocksGet", "tms_ChangeStampGet", 1, 11},
               {"lst_BlockRead", "tms_ChangeStampGet", 1, 31},
               {"lst_BlockRead", "tms_ChangeStampGet", 2, 32},
               {"lst_BlockRead", "tms_RecordsStampGet", 1, 33},
               {"lst_BlockRead", "tms_RecordsStampGet", 2, 34},
               {"lst_TaskElementsGet", "tms_ShapeStampGet", 1, 12}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.call) + " " + k.fails + " " + std::to_string(k.nth));
    // A write first: nothing either read keeps holds.
    {
      tvtest::Tx tx;
      for (std::uint64_t written : {b3, c2}) {
        void* w = nullptr;
        ASSERT_EQ(read(tms_ObjectWrite(tx.h(), written, &w)).id, 0u);
      }
      tx.commit();
    }
    quassel_ctl_FailCall(k.fails, k.nth, kPlanted);
    TvObjectId block = 0;
    OutLstBlock out{};
    std::int32_t kind = 0;
    const std::string call = k.call;
    const tvtest::Word w = call == "lst_BlockRead"         ? read(lst_BlockRead(b1, &out, kOwn))
                           : call == "lst_TaskElementsGet" ? read(lst_TaskElementsGet(MODE_FIRST, cycle, &block, &kind, kOwn))
                                                           : read(lst_BlockTypeBlocksGet(MODE_FIRST, pid, &block, kOwn));
    quassel_ctl_Reset();
    EXPECT_EQ(w.id, kPlanted);
    EXPECT_EQ(w.location, k.location);
    // And the next reads answer as ever.
    EXPECT_EQ(read(lst_BlockRead(b1, &out, kOwn)).id, 0u);
    EXPECT_STREQ(out.name, "B1");
    EXPECT_EQ(read(lst_TaskElementsGet(MODE_FIRST, cycle, &block, &kind, kOwn)).id, RES_LAST_ITEM);
    EXPECT_EQ(block, b1);
  }
}

// A failed read of a record fails the read of a block, whichever read it
// is: when the facts of the block's body are read anew (with what they are
// made of), and when the facts kept are checked against the bodies' records
// after a parameter value rewrote them. Where the reads end, the block is
// read as ever.
TEST_F(ReportLists, AFailedRecordReadFailsTheBlockReadWhereverItComes) {
  const std::uint64_t inner = tvtest::makeChart(cpu, "IN", c1);
  const std::uint64_t nested = tvtest::makeBlock(inner, pid, "N1");
  constexpr std::uint32_t kPlanted = 0x5000D;
  struct Case {
    const char* state;
    std::function<void(tvtest::Tx&)> write;  // committed between a read and the one that fails
    std::uint16_t location;                   // where a failure of the block read's own record read lands
  } cases[] = {
      {"read anew",
       [&](tvtest::Tx& tx) {
         void* w = nullptr;
         ASSERT_EQ(read(tms_ObjectWrite(tx.h(), c2, &w)).id, 0u);
       },
       36},
      {"kept and checked",
       [&](tvtest::Tx& tx) {
         char value[GL_PARA_VALUE_SIZE] = "5";
         ASSERT_EQ(read(gl_ParaValueSet2(tvtest::paraOf(nested, "SP"), value, tx.h())).id, 0u);
       },
       35},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.state);
    std::vector<std::uint16_t> locations;
    int n = 1;
    for (; n < 100; ++n) {
      OutLstBlock out{};
      ASSERT_EQ(read(lst_BlockRead(nested, &out, kOwn)).id, 0u);
      {
        tvtest::Tx tx;
        k.write(tx);
        tx.commit();
      }
      quassel_ctl_FailCall("tms_ObjectRead", n, kPlanted);
      const tvtest::Word w = read(lst_BlockRead(nested, &out, kOwn));
      quassel_ctl_Reset();
      if (w.id == 0) {
        // Fewer reads than n: the answer is whole.
        EXPECT_STREQ(out.name, "N1");
        EXPECT_EQ(out.chartId, inner);
        EXPECT_EQ(out.rootChartId, c1);
        break;
      }
      EXPECT_EQ(w.id, kPlanted) << "read " << n;
      locations.push_back(w.location);
    }
    EXPECT_LT(n, 100);
    EXPECT_NE(std::find(locations.begin(), locations.end(), k.location), locations.end());
  }
}

TEST_F(ReportLists, SizeEstimatesFollowMadeDeletedAndUndoneObjects) {
  auto estimate = [&](std::int32_t kind) {
    std::int32_t count = -1;
    tvtest::Word w = read(lst_ListSizeEstimate(cpu, kind, &count, kOwn));
    return std::make_pair(w, count);
  };
  EXPECT_EQ(estimate(6).second, 3);  // B1, B2, B3
  const std::int32_t paraTypes = estimate(9).second;
  EXPECT_GE(paraTypes, 2);
  const std::uint64_t b4 = tvtest::makeBlock(c2, pid, "B4");
  EXPECT_EQ(estimate(6).second, 4);
  {
    // Deleted in a transaction: not counted there, counted again after the abort.
    tvtest::Tx tx;
    tvtest::Word del = read(srv_BlockDelete(tx.h(), b4));
    ASSERT_EQ(del.id, 0u);
    std::int32_t inside = -1;
    ASSERT_EQ(read(lst_ListSizeEstimate(cpu, 6, &inside, tx.h())).id, 0u);
    EXPECT_EQ(inside, 3);
  }
  EXPECT_EQ(estimate(6).second, 4);
  // Another CPU's blocks are not counted.
  const tvtest::Plant other = tvtest::makePlant(CF_Y5);
  const std::uint64_t otherType = tvtest::makeBlockType(other.cpu, "T", {{"IN", SRV_DT_INT}}, {});
  tvtest::makeBlock(tvtest::makeChart(other.cpu, "D"), otherType, "X");
  EXPECT_EQ(estimate(6).second, 4);

  for (std::int32_t kind : {0, 11, -1}) {
    SCOPED_TRACE(kind);
    auto [w, count] = estimate(kind);
    EXPECT_EQ(w.id, RES_UNKNOWN_LIST_KIND);
    EXPECT_EQ(w.location, 40);
    EXPECT_EQ(count, 0);
  }
  std::int32_t count = -1;
  tvtest::Word w = read(lst_ListSizeEstimate(c1, 6, &count, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 20);
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace report_lists_test
