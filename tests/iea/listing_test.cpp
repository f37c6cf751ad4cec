// Charts, chart objects and parameters as flat records, read as the bulk
// import/export client reads them.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <morrin.h>
#include <morrin/charts/placement.h>
#include <morrin/core/versions.h>
#include <talvex/iea.h>

#include "support/connections.h"
#include "support/exchange.h"
#include "support/fixture.h"
#include "support/paras.h"
#include "support/projects.h"
#include "records/para.h"

namespace listing_test {
namespace {

using tvtest::read;

class Listing : public tvtest::ExchangeChart {};

TEST_F(Listing, ChartsFromProjectThenEndLeavesRecordAlone) {
  std::map<std::string, OutIeaChart> seen;
  std::vector<std::uint64_t> ids;
  OutIeaChart out;
  TvObjectId chart = 0;
  std::uint32_t last = 0;
  for (int mode = MODE_FIRST, i = 0; i < 20; mode = MODE_NEXT, ++i) {
    std::memset(&out, 0x5A, sizeof out);
    last = read(iea_ChartsGet(mode, plant.project, &chart, &out, TV_OWN_TRANSACTION)).id;
    if (last != RES_OK) break;
    seen[out.name] = out;
    ids.push_back(chart);
  }
  EXPECT_EQ(last, RES_NO_CHART);
  // The end call leaves the caller's record as it was.
  OutIeaChart untouched;
  std::memset(&untouched, 0x5A, sizeof untouched);
  EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0);
  ASSERT_EQ(seen.size(), 3u);
  ASSERT_TRUE(seen.count("C1") && seen.count("C2") && seen.count("N"));
  EXPECT_EQ(seen["C1"].chartKind, 1);
  EXPECT_EQ(seen["C1"].hasSubCharts, 1);
  EXPECT_EQ(seen["C2"].hasSubCharts, 0);
  EXPECT_NE(std::string(seen["C1"].path).find("C1"), std::string::npos);
  EXPECT_NE(std::string(seen["N"].path).find("C1\\N"), std::string::npos);
  EXPECT_NE(std::find(ids.begin(), ids.end(), c1), ids.end());

  // Below a chart: only the nested chart.
  ASSERT_EQ(read(iea_ChartsGet(MODE_FIRST, c1, &chart, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(chart, nested);
  EXPECT_EQ(read(iea_ChartsGet(MODE_NEXT, c1, &chart, &out, TV_OWN_TRANSACTION)).id, RES_NO_CHART);
}

TEST_F(Listing, ChartReaderRefusesOtherStartsAndAnUnstartedWalk) {
  OutIeaChartV6_0 out;
  TvObjectId chart = 0;
  std::uint64_t task = tvtest::makeTask(program);
  for (std::uint64_t start : {task, b1, std::uint64_t{0}}) {
    auto w = read(iea_ChartsGetV6_0(MODE_FIRST, start, &chart, &out, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, RES_NOT_SCOPE);
    EXPECT_EQ(w.location, 4);
  }
  // The refused start left no walk to continue.
  EXPECT_EQ(read(iea_ChartsGetV6_0(MODE_NEXT, plant.cpu, &chart, &out, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(iea_ChartsGet(MODE_FIRST, plant.cpu, nullptr, nullptr, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
}

TEST_F(Listing, ChartV6CarriesTheBodyAttributes) {
  {
    tvtest::Tx tx;
    ASSERT_EQ(rms_ErrorIdGet(srv_AttrSet(tx.h(), c1Body, "Ptv_IeaId", "42")), 0u);
    ASSERT_EQ(rms_ErrorIdGet(srv_AttrSet(tx.h(), c1Body, "Ptv_Type", "T1")), 0u);
    tx.commit();
  }
  OutIeaChartV6_0 out;
  TvObjectId chart = 0;
  bool found = false;
  for (int mode = MODE_FIRST, i = 0; i < 10; mode = MODE_NEXT, ++i) {
    if (read(iea_ChartsGetV6_0(mode, plant.cpu, &chart, &out, TV_OWN_TRANSACTION)).id != RES_OK) break;
    if (chart != c1) {
      EXPECT_EQ(out.ieaId, 0);
      EXPECT_STREQ(out.ptvType, "");
      continue;
    }
    found = true;
    EXPECT_EQ(out.ieaId, 42);
    EXPECT_STREQ(out.ptvType, "T1");
  }
  EXPECT_TRUE(found);
}

TEST_F(Listing, JixObjectsBlocksThenNestedChart) {
  OutIeaJixObject out;
  TvObjectId object = 0;
  std::vector<std::uint64_t> ids;
  std::vector<std::uint32_t> codes;
  std::vector<OutIeaJixObject> recs;
  for (int mode = MODE_FIRST, i = 0; i < 10; mode = MODE_NEXT, ++i) {
    auto w = read(iea_JixObjectsGet(mode, c1, 0xFFFF, &object, &out, TV_OWN_TRANSACTION));
    codes.push_back(w.id);
    if (w.id != RES_OK && w.id != RES_LAST_ITEM_BLOCK) {
      EXPECT_EQ(w.id, RES_NO_BLOCK);
      EXPECT_EQ(w.location, 51);
      break;
    }
    ids.push_back(object);
    recs.push_back(out);
  }
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[0], b1);
  EXPECT_EQ(ids[1], b2);
  EXPECT_EQ(ids[2], nested);  // the chart, not its body
  EXPECT_EQ(codes[0], RES_OK);
  EXPECT_EQ(codes[2], RES_LAST_ITEM_BLOCK);
  EXPECT_STREQ(recs[0].name, "B1");
  EXPECT_STREQ(recs[0].typeName, "PT");
  EXPECT_STREQ(recs[0].comment, "type comment");  // its own comment is empty
  EXPECT_EQ(recs[0].objectClass, 0);
  EXPECT_STREQ(recs[2].name, "N");
  EXPECT_EQ(recs[2].objectClass, 1);
  EXPECT_STREQ(recs[2].typeName, "");
  EXPECT_EQ(recs[2].instanceClass, 0);
}

// Both blocks share a type: each delivers the type's m_cBlock as the store
// holds it when the block is delivered, also when it changes between two
// blocks of one walk.
TEST_F(Listing, JixObjectsTypeAttributeFollowsItsChanges) {
  auto setMc = [&](const char* value) {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_AttrSet(tx.h(), type, "m_cBlock", value)).id, 0u);
    tx.commit();
  };
  auto step = [&](std::int32_t mode) {
    OutIeaJixObject out;
    TvObjectId object = 0;
    EXPECT_EQ(read(iea_JixObjectsGet(mode, c1, 0xFFFF, &object, &out, TV_OWN_TRANSACTION)).id, RES_OK);
    return out.mcBlock;
  };
  EXPECT_EQ(step(MODE_FIRST), 0);
  EXPECT_EQ(step(MODE_NEXT), 0);
  setMc("1");
  EXPECT_EQ(step(MODE_FIRST), 1);
  setMc("7");
  EXPECT_EQ(step(MODE_NEXT), 7) << "changed between two blocks of one walk";
  setMc(nullptr);
  EXPECT_EQ(step(MODE_FIRST), 0) << "removed";
}

// A block's own "Y5_m_c" and whether it has messages, as the store holds
// them when the walk delivers it: B1 gains both between two walks, B2 keeps
// neither.
TEST_F(Listing, JixObjectsBlockAttributeAndMessages) {
  auto walk = [&] {
    std::map<std::uint64_t, OutIeaJixObject> got;
    OutIeaJixObject out;
    TvObjectId object = 0;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint32_t e = read(iea_JixObjectsGet(mode, c1, 0xFFFF, &object, &out, TV_OWN_TRANSACTION)).id;
      if (e != RES_OK && e != RES_LAST_ITEM_BLOCK) break;
      got[object] = out;
    }
    return got;
  };
  auto before = walk();
  ASSERT_TRUE(before.count(b1) && before.count(b2));
  EXPECT_EQ(before[b1].y5mc, 0);
  EXPECT_EQ(before[b1].hasMessages, 0);
  std::uint64_t message = object(OK_ALARM_MESSAGE, 64, b1);
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_AttrSet(tx.h(), b1, "Y5_m_c", "3")).id, 0u);
    ASSERT_EQ(read(tms_PcLinkInsert(tx.h(), LK_BLOCK_MESSAGE, message, 0, b1, 0)).id, 0u);
    tx.commit();
  }
  auto after = walk();
  EXPECT_EQ(after[b1].y5mc, 3);
  EXPECT_EQ(after[b1].hasMessages, 1);
  EXPECT_EQ(after[b2].y5mc, 0);
  EXPECT_EQ(after[b2].hasMessages, 0);
  EXPECT_STREQ(after[b1].typeName, before[b1].typeName);
  EXPECT_STREQ(after[b1].typeName, "PT");
}

TEST_F(Listing, JixObjectsOwnCommentChartNumbersAndRefusals) {
  {
    tvtest::Tx tx;
    ASSERT_EQ(rms_ErrorIdGet(srv_ObjectCommentSet(tx.h(), b2, "own")), 0u);
    tx.commit();
  }
  OutIeaJixObjectV6_0 out;
  TvObjectId object = 0;
  ASSERT_EQ(read(iea_JixObjectsGetV6_0(MODE_FIRST, c1, 0xFFFF, &object, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  ASSERT_EQ(read(iea_JixObjectsGetV6_0(MODE_NEXT, c1, 0xFFFF, &object, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(object, b2);
  EXPECT_STREQ(out.comment, "own");

  // A chart number above the chart's maximum.
  auto w = read(iea_JixObjectsGet(MODE_FIRST, c1, 7, &object, nullptr, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  OutIeaJixObject o;
  w = read(iea_JixObjectsGet(MODE_FIRST, c1, 7, &object, &o, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0x1000Du);
  EXPECT_EQ(w.location, 5);
  w = read(iea_JixObjectsGet(MODE_FIRST, b1, 0xFFFF, &object, &o, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_CHART);
  EXPECT_EQ(w.location, 2);
  EXPECT_EQ(read(iea_JixObjectsGet(MODE_NEXT, c1, 0xFFFF, &object, &o, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);

  // Chart number 0 (where all three stand): still three, then the end.
  int n = 0;
  for (int mode = MODE_FIRST; n < 10; mode = MODE_NEXT) {
    std::uint32_t id = read(iea_JixObjectsGet(mode, c1, 0, &object, &o, TV_OWN_TRANSACTION)).id;
    if (id == RES_NO_BLOCK) break;
    ASSERT_TRUE(id == RES_OK || id == RES_LAST_ITEM_BLOCK) << id;
    ++n;
  }
  EXPECT_EQ(n, 3);
}

TEST_F(Listing, ParentsOfParameterBlockElementAndChart) {
  struct Case {
    std::uint64_t object;
    std::uint64_t parent, top;
    std::int32_t parentType, topType;
  } cases[] = {
      {b1In1, b1, c1, OET_BLOCK, OET_JIX_CHART},
      {sA, b1, c1, OET_BLOCK, OET_JIX_CHART},  // an element: its structure's owner
      {b1, c1, c1, OET_JIX_CHART, OET_JIX_CHART},
      {nested, c1, c1, OET_JIX_CHART, OET_JIX_CHART},
      {c1, 0, 0, OET_OTHER, OET_OTHER},
  };
  for (const Case& k : cases) {
    TvObjectId parent = 9, top = 9;
    std::int32_t pt = 9, tt = 9;
    auto w = read(iea_ParentIdsGet(k.object, &parent, &top, &pt, &tt, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, RES_OK) << k.object;
    EXPECT_EQ(parent, k.parent) << k.object;
    EXPECT_EQ(top, k.top) << k.object;
    EXPECT_EQ(pt, k.parentType) << k.object;
    EXPECT_EQ(tt, k.topType) << k.object;
  }
  TvObjectId parent = 0, top = 0;
  std::int32_t pt = 0, tt = 0;
  auto w = read(iea_ParentIdsGet(program, &parent, &top, &pt, &tt, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_CHART);
  EXPECT_EQ(w.location, 12);
}

// Every parameter a walk delivers, with its record.
template <typename Out, typename Fn>
std::vector<std::pair<std::uint64_t, Out>> walkParas(Fn fn, std::uint64_t start, int selector,
                                                     std::uint32_t* end) {
  std::vector<std::pair<std::uint64_t, Out>> got;
  Out out;
  TvObjectId para = 0;
  for (int mode = MODE_FIRST, i = 0; i < 40; mode = MODE_NEXT, ++i) {
    *end = read(fn(mode, start, selector, &para, &out, TV_OWN_TRANSACTION)).id;
    if (*end != RES_OK) break;
    got.emplace_back(para, out);
  }
  return got;
}

TEST_F(Listing, ParasStructureElementsFollowTheirStructure) {
  std::uint32_t end = 0;
  auto got = walkParas<OutIeaPara>(iea_ParasGet, b1, 1, &end);
  EXPECT_EQ(end, RES_NO_PARA);
  ASSERT_EQ(got.size(), 5u);
  std::vector<std::uint64_t> order{b1In1, b1S, sA, sB, b1Out};
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(got[i].first, order[i]) << i;
  EXPECT_STREQ(got[2].second.name, "a");
  EXPECT_STREQ(got[3].second.name, "b");
  // The elements' own types have no direction: they take S's (an input).
  EXPECT_EQ(got[1].second.direction, 1);
  EXPECT_EQ(got[2].second.direction, 1);
  EXPECT_EQ(got[3].second.direction, 1);
  EXPECT_EQ(got[4].second.direction, 2);
  EXPECT_NE(std::string(got[2].second.path).find("B1"), std::string::npos);
  EXPECT_EQ(got[0].second.familyWithResources, 1);

  // Plugs: the structure, not its elements.
  auto plugs = walkParas<OutIeaPara>(iea_ParasGet, b1, 2, &end);
  EXPECT_EQ(end, RES_NO_PARA);
  EXPECT_EQ(plugs.size(), 3u);
}

// The facts of the CPU a walk's block lies in (its family and object
// descriptor) are those of that block's CPU, also when walks over blocks of
// two CPUs go in turn.
TEST_F(Listing, ParasCarryTheFactsOfTheirOwnCpu) {
  const std::uint64_t other = tvtest::makeCpu(plant.project, "AS_OTHER", CF_IEC);
  const std::uint64_t otherType = tvtest::makeBlockType(other, "TQ", {{"I", SRV_DT_BOOL}}, {}, 2, 0);
  const std::uint64_t otherBlock = tvtest::makeBlock(tvtest::makeChart(other, "CQ"), otherType, "BQ");
  auto odOf = [](std::uint64_t cpu) {
    tvtest::Tx tx(TM_READ);
    OD od = {};
    EXPECT_EQ(read(srv_ODGet(tx.h(), cpu, &od)).id, 0u);
    return od;
  };
  const OD here = odOf(plant.cpu), there = odOf(other);
  ASSERT_NE(std::memcmp(&here, &there, sizeof here), 0);
  struct Case {
    const char* name;
    std::uint64_t block;
    const OD* od;
    std::int32_t familyWithResources;
  } cases[] = {
      {"first block", b1, &here, 1},  {"block of the other CPU", otherBlock, &there, 0},
      {"second block", b2, &here, 1}, {"the other CPU's again", otherBlock, &there, 0},
  };
  for (const Case& k : cases) {
    OutIeaPara out;
    std::memset(&out, 0, sizeof out);
    TvObjectId para = 0;
    ASSERT_EQ(read(iea_ParasGet(MODE_FIRST, k.block, 1, &para, &out, TV_OWN_TRANSACTION)).id, RES_OK) << k.name;
    EXPECT_EQ(std::memcmp(&out.cpuOd, k.od, sizeof(OD)), 0) << k.name;
    EXPECT_EQ(out.familyWithResources, k.familyWithResources) << k.name;
  }
}

// Each parameter is delivered as the store holds it at that call: its path
// (the chart's and the block's names), value and comment, also when
// they change between two walks or between two parameters of one walk.
TEST_F(Listing, ParasFollowChangesBetweenCalls) {
  auto step = [&](std::int32_t mode, std::uint64_t block, std::uint64_t expected) {
    OutIeaPara out;
    std::memset(&out, 0, sizeof out);
    TvObjectId para = 0;
    EXPECT_EQ(read(iea_ParasGet(mode, block, 1, &para, &out, TV_OWN_TRANSACTION)).id, RES_OK);
    EXPECT_EQ(para, expected);
    return out;
  };
  auto endsWith = [](const char* path, const std::string& tail) {
    const std::string p = path;
    return p.size() > tail.size() && p.compare(p.size() - tail.size(), tail.size(), tail) == 0;
  };
  auto commit = [](std::uint64_t r) { EXPECT_EQ(read(r).id, 0u); };

  OutIeaPara out = step(MODE_FIRST, b1, b1In1);
  EXPECT_TRUE(endsWith(out.path, "\\C1\\B1.IN1")) << out.path;
  EXPECT_EQ(out.position, 1);
  out = step(MODE_FIRST, b2, b2In1);
  EXPECT_TRUE(endsWith(out.path, "\\C1\\B2.IN1")) << out.path;
  out = step(MODE_NEXT, b2, tvtest::paraOf(b2, "S"));
  EXPECT_TRUE(endsWith(out.path, "\\C1\\B2.S")) << out.path;
  EXPECT_EQ(out.position, 2);

  // Renamed between two walks, then between two parameters of one walk.
  commit(gl_ChartRename(c1, "CX", TV_OWN_TRANSACTION));
  out = step(MODE_FIRST, b1, b1In1);
  EXPECT_TRUE(endsWith(out.path, "\\CX\\B1.IN1")) << out.path;
  commit(jix_BlockRename(b1, "BY", TV_OWN_TRANSACTION));
  out = step(MODE_NEXT, b1, b1S);
  EXPECT_TRUE(endsWith(out.path, "\\CX\\BY.S")) << out.path;
  out = step(MODE_NEXT, b1, sA);
  EXPECT_TRUE(endsWith(out.path, "\\CX\\BY.S.a")) << out.path;

  // A value and a comment given between two walks.
  out = step(MODE_FIRST, b2, b2In1);
  EXPECT_STREQ(out.comment, "");
  char value[GL_PARA_VALUE_SIZE] = "2.5";
  commit(gl_ParaValueSet2(b2In1, value, TV_OWN_TRANSACTION));
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_AttrSet(tx.h(), b2In1, "comment", "flow set point")).id, 0u);
    tx.commit();
  }
  out = step(MODE_FIRST, b2, b2In1);
  EXPECT_STREQ(out.value, "2.5");
  EXPECT_STREQ(out.comment, "flow set point");
}

// A parameter's place among its owner's parameters and its data type's text,
// as the list stands at each call: also while two walks go on in turn, and
// when the list or a data type changes between two walks or between two
// parameters of one walk.
TEST_F(Listing, ParaPlacesFollowTheParameterList) {
  tvtest::makeInterfaceItem(c1, "I1", 1, SRV_DT_INT);
  tvtest::makeInterfaceItem(c1, "Q1", 2, SRV_DT_BOOL);
  using Places = std::map<std::string, std::pair<int, std::string>>;  // name: place, type text
  auto walk = [&] {
    std::uint32_t end = 0;
    Places p;
    for (const auto& [id, rec] : walkParas<OutIeaPara>(iea_ParasGet, c1, 1, &end)) p[rec.name] = {rec.position, rec.text220};
    EXPECT_EQ(end, RES_NO_PARA);
    return p;
  };
  auto ok = [](std::uint64_t r) { EXPECT_EQ(read(r).id, 0u); };
  EXPECT_EQ(walk(), (Places{{"I1", {1, "INT"}}, {"Q1", {2, "BOOL"}}}));

  // The chart's items and the block's parameters (a structure's elements
  // counted in the structure), one of each in turn.
  std::vector<int> chartPlaces, blockPlaces;
  for (int mode = MODE_FIRST, i = 0; i < 8; mode = MODE_NEXT, ++i) {
    OutIeaPara a;
    OutIeaParaV6_0 b;
    TvObjectId pa = 0, pb = 0;
    if (read(iea_ParasGet(mode, c1, 1, &pa, &a, TV_OWN_TRANSACTION)).id == RES_OK) chartPlaces.push_back(a.position);
    if (read(iea_ParasGetV6_0(mode, b1, 1, &pb, &b, TV_OWN_TRANSACTION)).id == RES_OK) blockPlaces.push_back(b.position);
  }
  EXPECT_EQ(chartPlaces, (std::vector<int>{1, 2}));
  EXPECT_EQ(blockPlaces, (std::vector<int>{1, 2, 1, 2, 3}));  // IN1, S, S.a, S.b, OUT

  // Added, then moved to the front, then given another data type, each
  // between two walks.
  const std::uint64_t i2 = tvtest::makeInterfaceItem(c1, "I2", 1, SRV_DT_REAL);
  EXPECT_EQ(walk(), (Places{{"I1", {1, "INT"}}, {"Q1", {2, "BOOL"}}, {"I2", {3, "REAL"}}}));
  ok(jix_InterfaceItemMove(0, c1, i2, 1, 0, 0, TV_OWN_TRANSACTION));
  EXPECT_EQ(walk(), (Places{{"I2", {1, "REAL"}}, {"I1", {2, "INT"}}, {"Q1", {3, "BOOL"}}}));
  ok(jix_InterfaceItemDataTypeSet(0, i2, SRV_DT_DINT, 0, TV_OWN_TRANSACTION));
  EXPECT_EQ(walk(), (Places{{"I2", {1, "DINT"}}, {"I1", {2, "INT"}}, {"Q1", {3, "BOOL"}}}));

  // Deleted ahead of the walk's place, between two parameters of one walk.
  OutIeaPara out;
  TvObjectId para = 0;
  ASSERT_EQ(read(iea_ParasGet(MODE_FIRST, c1, 1, &para, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  ASSERT_EQ(read(iea_ParasGet(MODE_NEXT, c1, 1, &para, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_STREQ(out.name, "I1");
  EXPECT_EQ(out.position, 2);
  InInterfaceItemDelete request{0, 2};
  ok(jix_InterfaceItemDelete(0, &request, i2, TV_OWN_TRANSACTION));
  ASSERT_EQ(read(iea_ParasGet(MODE_NEXT, c1, 1, &para, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_STREQ(out.name, "Q1");
  EXPECT_EQ(out.position, 2);
}

TEST_F(Listing, ParasRefuseSelectorsKindsAndUnstartedWalks) {
  OutIeaPara out;
  OutIeaParaV6_0 out6;
  TvObjectId para = 0;
  for (int selector : {0, 6, 17, 99}) {
    auto w = read(iea_ParasGet(MODE_FIRST, b1, selector, &para, &out, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, RES_INVALID_VALUE) << selector;
    EXPECT_EQ(w.location, 5) << selector;
  }
  EXPECT_EQ(read(iea_ParasGet(MODE_NEXT, b1, 1, &para, &out, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(iea_ParasGetV6_0(MODE_FIRST, b1, 17, &para, &out6, TV_OWN_TRANSACTION)).id, RES_OK);
  auto w = read(iea_ParasGet(MODE_FIRST, b1In1, 1, &para, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_BLOCK);
  EXPECT_EQ(w.location, 4);
  w = read(iea_ParasGetV6_0(MODE_FIRST, plant.cpu, 1, &para, &out6, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_BLOCK);
  EXPECT_EQ(w.location, 13);
}

TEST_F(Listing, ParasV6SummarisesConnections) {
  tvtest::connect(b1Out, b2In1);
  std::uint64_t b3 = tvtest::makeBlock(c1, type, "B3");
  tvtest::connect(b1Out, tvtest::paraOf(b3, "IN1"));
  std::uint32_t end = 0;
  auto got = walkParas<OutIeaParaV6_0>(iea_ParasGetV6_0, b1, 1, &end);
  EXPECT_EQ(end, RES_NO_PARA);
  const OutIeaParaV6_0* outRec = nullptr;
  for (auto& [id, rec] : got)
    if (id == b1Out) outRec = &rec;
  ASSERT_NE(outRec, nullptr);
  EXPECT_EQ(outRec->paraConnections, 2);
  EXPECT_STREQ(outRec->partnerText, "");
  EXPECT_EQ(outRec->globalVarConnected, 0);

  // One partner: its textual reference names it.
  auto in = walkParas<OutIeaParaV6_0>(iea_ParasGetV6_0, b2, 1, &end);
  ASSERT_FALSE(in.empty());
  EXPECT_EQ(in[0].first, b2In1);
  EXPECT_EQ(in[0].second.paraConnections, 1);
  EXPECT_NE(std::string(in[0].second.partnerText).find("B1.OUT"), std::string::npos) << in[0].second.partnerText;
}

TEST_F(Listing, ParaFedByGlobalVariable) {
  tvtest::connectGlobal(b2In1, "GV_A");
  std::uint32_t end = 0;
  auto got = walkParas<OutIeaPara>(iea_ParasGet, b2, 1, &end);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0].first, b2In1);
  EXPECT_EQ(got[0].second.globalVarConnected, 1);
  EXPECT_NE(got[0].second.globalVar, 0u);
  EXPECT_STREQ(got[0].second.symbol, "GV_A");
  EXPECT_EQ(got[0].second.hasSymbol, 1);
}

TEST_F(Listing, ParaByName) {
  OutIeaParaIdAndInfo out;
  TvObjectId para = 0;
  ASSERT_EQ(read(iea_ParaIdAndInfoGet(b1, "OUT", &out, &para, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(para, b1Out);
  EXPECT_EQ(out.direction, 2);
  auto w = read(iea_ParaIdAndInfoGet(b1, "NONE", &out, &para, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, SRV_UDA_NOT_FOUND);
  EXPECT_EQ(w.location, 10);
  EXPECT_EQ(para, 0u);
  w = read(iea_ParaIdAndInfoGet(program, "OUT", &out, &para, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_SCOPE);
  std::string longName(300, 'x');
  EXPECT_EQ(read(iea_ParaIdAndInfoGet(b1, longName.c_str(), &out, &para, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
}

// The server's read for a walk gives the record srv_ParaGet gives, whether it
// is handed the owner and the place the walk counted or finds them itself:
// for parameters right under a block and for a structure's elements, with a
// parameter connected and a value stored.
TEST_F(Listing, ParaWalkReadMatchesTheParameterRead) {
  tvtest::connect(b1Out, b2In1);
  char value[GL_PARA_VALUE_SIZE] = "2.5";
  ASSERT_EQ(read(gl_ParaValueSet2(b1In1, value, TV_OWN_TRANSACTION)).id, 0u);
  struct Case {
    std::uint64_t para, owner;
    std::uint16_t place;
  };
  const Case cases[] = {{b1In1, b1, 1}, {b1S, b1, 2}, {sA, b1S, 1}, {sB, b1S, 2}, {b1Out, b1, 3}, {b2In1, b2, 1}};
  tvtest::Tx tx(TM_READ);
  for (const Case& c : cases) {
    std::vector<std::uint8_t> expected(SRV_PARA_ATTRIBUTES_SIZE, 0xAB), given(SRV_PARA_ATTRIBUTES_SIZE, 0xCD),
        found(SRV_PARA_ATTRIBUTES_SIZE, 0xEF);
    ASSERT_EQ(read(srv_ParaGet(tx.h(), c.para, expected.data())).id, 0u);
    ASSERT_EQ(read(srv_ParaWalkGet(tx.h(), c.para, c.owner, c.place, given.data())).id, 0u);
    ASSERT_EQ(read(srv_ParaWalkGet(tx.h(), c.para, 0, 0, found.data())).id, 0u);
    EXPECT_EQ(given, expected) << c.para;
    EXPECT_EQ(found, expected) << c.para;
  }
  EXPECT_EQ(read(srv_ParaWalkGet(tx.h(), b1In1, b1, 1, nullptr)).id, TMS_BAD_ARGUMENT);
  std::vector<std::uint8_t> record(SRV_PARA_ATTRIBUTES_SIZE);
  EXPECT_EQ(read(srv_ParaWalkGet(tx.h(), b1, 0, 0, record.data())).id, RES_NOT_PARA);
}


// A stored REAL is shown as parsing it and printing it to nine significant
// digits shows it (".0" added to a whole number): digits already in that form
// pass as they are, any other form is printed anew.
TEST_F(Listing, ParaRealValuesShowInTheChartNotation) {
  struct Case {
    const char* stored;
    const char* shown;
  };
  const Case cases[] = {
      // Already in the printed form.
      {"1.5", "1.5"}, {"-0.25", "-0.25"}, {"100.0", "100.0"}, {"0.0", "0.0"}, {"-0.0", "-0.0"},
      {"0.0001", "0.0001"}, {"0.000123456789", "0.000123456789"}, {"12345678.9", "12345678.9"},
      {"-9876.1234", "-9876.1234"},
      // Printed anew: a trailing zero, leading zeros, more than nine digits, an
      // exponent, a value below 0.0001, a sign, no whole part.
      {"1.50", "1.5"}, {"0.10", "0.1"}, {"007.5", "7.5"}, {"3.1415926535", "3.14159265"},
      {"123456789.5", "123456790.0"}, {"1234567891.0", "1.23456789e+09"}, {"0.00001", "1e-05"},
      {"1.0e3", "1000.0"}, {"+2.5", "2.5"}, {"-0.000012", "-1.2e-05"}, {"00.5", "0.5"}};
  for (const Case& c : cases) {
    {
      tvtest::Tx tx;
      void* w = nullptr;
      ASSERT_EQ(read(tms_ObjectWrite(tx.h(), b1In1, &w)).id, 0u);
      talvex::rec::para::value.set(w, (std::string("REAL#") + c.stored).c_str());
      tx.commit();
    }
    OutIeaPara out;
    TvObjectId para = 0;
    ASSERT_EQ(read(iea_ParasGet(MODE_FIRST, b1, 1, &para, &out, TV_OWN_TRANSACTION)).id, RES_OK) << c.stored;
    ASSERT_EQ(para, b1In1);
    EXPECT_STREQ(out.value, c.shown) << c.stored;
    EXPECT_EQ(out.valueLength, std::strlen(c.shown)) << c.stored;
  }
}

// A stored value in its own typed form is shown as the chart notation shows
// it: a STRING between its quotes, a BOOL's word, a whole number printed anew
// (no sign or leading zeros of its own); a parameter without a stored value
// shows its data type's default. Each value as the walk delivers it and as
// the server's read of the parameter gives it.
TEST_F(Listing, ParaValuesShowInTheChartNotation) {
  const std::uint64_t typed = tvtest::makeBlockType(
      plant.cpu, "TYPED",
      {{"I", SRV_DT_INT}, {"D", SRV_DT_DINT}, {"X", SRV_DT_BOOL}, {"T", SRV_DT_STRING, 32}, {"R", SRV_DT_REAL}}, {});
  const std::uint64_t block = tvtest::makeBlock(c2, typed, "BT");
  struct Case {
    const char* para;
    const char* stored;  // "": none stored
    const char* shown;
  };
  const Case cases[] = {
      {"I", "INT#-12", "-12"},          {"I", "INT#007", "7"},          {"I", "INT#+5", "5"},
      {"I", "INT#32767", "32767"},      {"I", "", "0"},                 {"D", "DINT#70000", "70000"},
      {"D", "DINT#-2147483648", "-2147483648"},                         {"D", "", "0"},
      {"X", "BOOL#TRUE", "TRUE"},       {"X", "BOOL#FALSE", "FALSE"},   {"X", "", "FALSE"},
      {"T", "STRING#'flow rate'", "flow rate"},                         {"T", "STRING#''", ""},
      {"T", "STRING#'longer than twenty characters'", "longer than twenty characters"},
      {"R", "REAL#2.5", "2.5"},         {"R", "REAL#2.50", "2.5"},      {"R", "", "0.0"}};
  for (const Case& c : cases) {
    const std::uint64_t para = tvtest::paraOf(block, c.para);
    {
      tvtest::Tx tx;
      void* w = nullptr;
      ASSERT_EQ(read(tms_ObjectWrite(tx.h(), para, &w)).id, 0u);
      std::memset(const_cast<char*>(talvex::rec::para::value.raw(w)), 0, talvex::rec::para::value.width);
      talvex::rec::para::value.set(w, c.stored);
      tx.commit();
    }
    OutIeaPara out;
    TvObjectId found = 0;
    std::uint32_t e = read(iea_ParasGet(MODE_FIRST, block, 1, &found, &out, TV_OWN_TRANSACTION)).id;
    while (e == RES_OK && found != para) e = read(iea_ParasGet(MODE_NEXT, block, 1, &found, &out, TV_OWN_TRANSACTION)).id;
    ASSERT_EQ(e, RES_OK) << c.para << " " << c.stored;
    EXPECT_STREQ(out.value, c.shown) << c.stored;
    EXPECT_EQ(out.valueLength, std::strlen(c.shown)) << c.stored;
    // The server's record: the value, and its first twenty characters.
    std::vector<std::uint8_t> record(SRV_PARA_ATTRIBUTES_SIZE, 0xEE);
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ParaGet(tx.h(), para, record.data())).id, 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&record[582]), c.shown) << c.stored;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&record[558])), std::string(c.shown).substr(0, 20)) << c.stored;
  }
}

// A parameter's path that is longer than the record's field holds is cut to
// the field, as the server's path of that parameter cut there, for the first
// parameter of a walk and for those after it.
TEST_F(Listing, ParaPathsPastTheFieldAreCut) {
  // A project and a CPU of the longest names, and charts of the longest
  // names nested as deep as charts go (eight levels): the body's path leaves
  // room for less than a block's and a parameter's name before the field's end.
  const std::uint64_t cpu = tvtest::makeCpu(tvtest::makeProject("PROJECT_OF_A_LONG_NAME_1"), "CPU_OF_THE_LONGEST_NAME_", CF_Y5);
  auto bodyPath = [](std::uint64_t chart) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t body = 0, object = 0;
    EXPECT_EQ(read(srv_ReplicationIdGet(tx.h(), chart, &body)).id, 0u);
    char path[SRV_PATH_SIZE] = {};
    EXPECT_EQ(read(srv_ObjectPathGet(tx.h(), body, path, &object)).id, 0u);
    return std::string(path);
  };
  std::uint64_t chart = 0;
  for (int level = 10; level < 18; ++level)
    chart = tvtest::makeChart(cpu, ("NESTED_CHART_LEVEL_" + std::to_string(level) + "_").c_str(), chart);
  ASSERT_GT(bodyPath(chart).size(), 256u - 41u) << bodyPath(chart);
  const std::uint64_t longType = tvtest::makeBlockType(
      cpu, "LONGNAMES", {{"FIRST_INPUT_OF_LONG_NAME", SRV_DT_INT}, {"NEXT_INPUT_OF_LONG_NAMES", SRV_DT_BOOL}},
      {{"LAST_OUTPUT_OF_LONG_NAME", SRV_DT_INT}});
  const std::uint64_t block = tvtest::makeBlock(chart, longType, "BLOCK_LONG_NAME1");
  std::uint32_t end = 0;
  auto got = walkParas<OutIeaPara>(iea_ParasGet, block, 1, &end);
  EXPECT_EQ(end, RES_NO_PARA);
  ASSERT_EQ(got.size(), 3u);
  tvtest::Tx tx(TM_READ);
  for (const auto& [para, out] : got) {
    char full[SRV_PATH_SIZE] = {};
    std::uint64_t object = 0;
    ASSERT_EQ(read(srv_ObjectPathGet(tx.h(), para, full, &object)).id, 0u);
    ASSERT_GT(std::strlen(full), 256u) << full;
    EXPECT_EQ(std::string(out.path, strnlen(out.path, sizeof out.path)), std::string(full, 256)) << out.name;
  }
}

// A failed store or server call of a walk's step reaches the caller as a
// failure with the callee's error id at the step's location, whether the
// step reads the store's change stamp at its start (nothing changed since
// the walk's start) or, once a step saw a change, where it composes the path.
TEST_F(Listing, ParaWalkStepFailuresReachTheCaller) {
  constexpr std::uint32_t kPlanted = 0x60734;
  struct Case {
    const char* function;
    bool changed;  // a write after the walk's first call
    int nth;
    std::uint16_t location;
  };
  // Unchanged, the step reads the stamp at its start, then the server's read
  // reads it for what it keeps. After a change the server reads it for what
  // it keeps and again to find the parameter's place; the step's own read
  // for the path comes after them.
  const Case cases[] = {{"tms_ChangeStampGet", false, 1, 45}, {"tms_ChangeStampGet", false, 2, 13},
                        {"tms_ChangeStampGet", true, 1, 13},  {"tms_ChangeStampGet", true, 2, 13},
                        {"tms_ChangeStampGet", true, 3, 12},  {"srv_ParaWalkGet", false, 1, 13},
                        {"srv_ParaWalkGet", true, 1, 13}};
  for (const Case& c : cases) {
    // B2: IN1, S, OUT, each right under the block.
    OutIeaPara out;
    TvObjectId para = 0;
    ASSERT_EQ(read(iea_ParasGet(MODE_FIRST, b2, 1, &para, &out, TV_OWN_TRANSACTION)).id, RES_OK);
    if (c.changed) {
      tvtest::Tx tx;
      ASSERT_EQ(read(srv_AttrSet(tx.h(), b1In1, "comment", "changed")).id, 0u);
      tx.commit();
    }
    ASSERT_EQ(read(iea_ParasGet(MODE_NEXT, b2, 1, &para, &out, TV_OWN_TRANSACTION)).id, RES_OK);
    if (c.function[0] == 't') quassel_ctl_FailCall(c.function, c.nth, kPlanted);
    else morrin_ctl_FailCall(c.function, c.nth, kPlanted);
    std::memset(&out, 0x5A, sizeof out);
    para = 7;
    const tvtest::Word w = read(iea_ParasGet(MODE_NEXT, b2, 1, &para, &out, TV_OWN_TRANSACTION));
    quassel_ctl_Reset();
    morrin_ctl_Reset();
    EXPECT_EQ(w.id, kPlanted) << c.function << " " << c.changed << " " << c.nth;
    EXPECT_EQ(w.location, c.location) << c.function << " " << c.changed << " " << c.nth;
    // The refused step left the caller's record and id alone.
    OutIeaPara untouched;
    std::memset(&untouched, 0x5A, sizeof untouched);
    EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0) << c.function;
    EXPECT_EQ(para, 7u);
  }
}

// The server's read for a walk keeps what a parameter's type and owner give
// its record: a change of either between two reads (a block renamed, an
// interface item given another data type, a value written, a block's
// parameter deleted) is in the next read, which still gives the record
// srv_ParaGet gives, in the walk's transaction and in a new one.
TEST_F(Listing, ParaWalkReadFollowsChangesOfTypesAndOwners) {
  const std::uint64_t item = tvtest::makeInterfaceItem(c1, "I1", 1, SRV_DT_INT);
  struct Read {
    std::uint32_t id;
    std::vector<std::uint8_t> record;
  };
  // Both reads of para, each in a read transaction of its own.
  auto both = [&](std::uint64_t para, std::uint64_t owner, std::uint16_t place) {
    std::vector<std::uint8_t> walk(SRV_PARA_ATTRIBUTES_SIZE, 0xCD), plain(SRV_PARA_ATTRIBUTES_SIZE, 0xAB);
    tvtest::Tx tx(TM_READ);
    Read w{read(srv_ParaWalkGet(tx.h(), para, owner, place, walk.data())).id, walk};
    Read p{read(srv_ParaGet(tx.h(), para, plain.data())).id, plain};
    EXPECT_EQ(w.id, p.id) << para;
    if (w.id == 0 && p.id == 0) {
      EXPECT_EQ(w.record, p.record) << para;
    }
    return w;
  };
  auto text = [](const Read& r, std::size_t off) { return std::string(reinterpret_cast<const char*>(&r.record[off])); };
  auto ok = [](std::uint64_t r) { ASSERT_EQ(read(r).id, 0u); };

  EXPECT_EQ(text(both(b1In1, b1, 1), 839), "B1");
  EXPECT_EQ(text(both(b2In1, b2, 1), 839), "B2");
  EXPECT_EQ(text(both(item, c1Body, 1), 220), "INT");
  ok(jix_BlockRename(b1, "BZ", TV_OWN_TRANSACTION));
  EXPECT_EQ(text(both(b1In1, b1, 1), 839), "BZ");
  EXPECT_EQ(text(both(b1Out, b1, 3), 839), "BZ");
  ok(jix_InterfaceItemDataTypeSet(0, item, SRV_DT_DINT, 0, TV_OWN_TRANSACTION));
  EXPECT_EQ(text(both(item, c1Body, 1), 220), "DINT");
  char value[GL_PARA_VALUE_SIZE] = "7";
  ok(gl_ParaValueSet2(item, value, TV_OWN_TRANSACTION));
  EXPECT_EQ(text(both(item, c1Body, 1), 582), "7");
  InInterfaceItemDelete request{0, 1};
  ok(jix_InterfaceItemDelete(0, &request, item, TV_OWN_TRANSACTION));
  EXPECT_NE(both(item, c1Body, 1).id, 0u);

  // Changed and read in one write transaction: each read sees the change.
  tvtest::Tx tx;
  std::vector<std::uint8_t> record(SRV_PARA_ATTRIBUTES_SIZE);
  ASSERT_EQ(read(srv_ParaWalkGet(tx.h(), b2In1, b2, 1, record.data())).id, 0u);
  ASSERT_EQ(read(jix_BlockRename(b2, "BW", tx.h())).id, 0u);
  ASSERT_EQ(read(srv_ParaWalkGet(tx.h(), b2In1, b2, 1, record.data())).id, 0u);
  EXPECT_STREQ(reinterpret_cast<const char*>(&record[839]), "BW");
  tx.abort();
  EXPECT_EQ(text(both(b2In1, b2, 1), 839), "B2");
}

}  // namespace
}  // namespace listing_test
