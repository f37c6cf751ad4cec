// Name selections, the run-sequence selection, the object search with its
// progress display, the store path and the CPU family of objects.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <morrin/client/selection.h>

#include "ferrigo/control.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace select_test {
namespace {

using tvtest::read;
constexpr TvTransaction kOwn = 0xFFFF;

// Gives each test a new plant and an empty display log. The tests build objects through the
// support helpers, call the exports and compare the answers with ids the helpers returned or with
// what the server reads back in a transaction of the test's own.
class Select : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    // The search tests compare the whole log text, so output of an earlier test must be gone.
    ferrigo_ctl_Reset();
    plant = tvtest::makePlant();
  }
  struct Item {
    std::uint32_t code;
    std::string name;
    TvObjectId id;
  };
  // Every item of a walk up to its end word.
  std::vector<Item> walk(int type, const char* criteria, TvObjectId owner, const char* typeName, tvtest::Word* end) {
    // Runs MODE_FIRST once and then MODE_NEXT until a word comes that carries no item. That word
    // goes to *end, be it the normal end or an error, so callers must check its id. After 50 items
    // without one the test fails and *end stays untouched.
    std::vector<Item> out;
    for (int mode = MODE_FIRST, n = 0; n < 50; mode = MODE_NEXT, ++n) {
      char name[52];
      TvObjectId id = 0;
      auto w = read(gl_Select(mode, type, criteria, owner, typeName, name, &id, kOwn));
      // RES_LAST_ITEM still delivers an item, so it is stored like code 0 and the walk makes one
      // more call to fetch the end word.
      if (w.id != 0 && w.id != RES_LAST_ITEM) {
        *end = w;
        return out;
      }
      out.push_back({w.id, name, id});
    }
    ADD_FAILURE() << "the walk did not end";
    return out;
  }
  // Reads the program belonging to a CPU in a short transaction of its own, which may run while
  // the caller holds another, as the run-sequence test does.
  static std::uint64_t programOf(std::uint64_t cpu) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t p = 0;
    srv_ReplicationIdGet(tx.h(), cpu, &p);
    return p;
  }

  tvtest::Plant plant;
};

TEST_F(Select, BlocksOfANamedBlockTypeWhoseNamesStartWithTheCriteria) {
  std::string t1 = tvtest::uniqueName("TA"), t2 = tvtest::uniqueName("TB");
  std::uint64_t type1 = tvtest::makeBlockType(plant.cpu, t1.c_str(), {{"IN"}}, {{"OUT"}});
  std::uint64_t type2 = tvtest::makeBlockType(plant.cpu, t2.c_str(), {{"IN"}}, {{"OUT"}});
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "C");
  std::uint64_t x1 = tvtest::makeBlock(chart, type1, "X1");
  std::uint64_t x2 = tvtest::makeBlock(chart, type1, "X2");
  tvtest::makeBlock(chart, type1, "Z1");
  std::uint64_t x3 = tvtest::makeBlock(chart, type2, "X3");
  tvtest::Word end{};
  // Three calls are made: X1 comes with code 0, X2 with RES_LAST_ITEM, then RES_NO_ITEM from
  // location 22.
  std::vector<Item> got = walk(1, "X", chart, t1.c_str(), &end);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].id, x1);
  EXPECT_EQ(got[0].name, "X1");
  EXPECT_EQ(got[0].code, 0u);
  EXPECT_EQ(got[1].id, x2);
  EXPECT_EQ(got[1].code, RES_LAST_ITEM);
  EXPECT_EQ(end.id, RES_NO_ITEM);
  EXPECT_EQ(end.location, 22);
  EXPECT_EQ(end.function, 0x31450);

  // No type name: the blocks of every block type, type after type, never the
  // last-item code; the owner may be the CPU.
  got = walk(1, "X", plant.cpu, "", &end);
  // X3 joins the list now that no type is named. X2 comes with code 0 here, though it was the last
  // item of its own type in the first walk.
  std::vector<TvObjectId> ids;
  for (const Item& i : got) {
    ids.push_back(i.id);
    EXPECT_EQ(i.code, 0u);
  }
  EXPECT_EQ(ids, (std::vector<TvObjectId>{x1, x2, x3}));
  EXPECT_EQ(end.id, RES_NO_ITEM);
  EXPECT_EQ(end.location, 18);

  // A block type the program does not have.
  char name[52];
  TvObjectId id = 0;
  auto w = read(gl_Select(MODE_FIRST, 1, "", plant.cpu, "NOSUCHTYPE", name, &id, kOwn));
  EXPECT_EQ(w.id, RES_BLOCK_TYPE_NOT_FOUND);
  EXPECT_EQ(w.location, 23);
}

TEST_F(Select, ChartsByLeadingCharactersAndTheKindTheTypeAsksFor) {
  std::uint64_t pa = tvtest::makeChart(plant.cpu, "PA");
  std::uint64_t pb = tvtest::makeChart(plant.cpu, "PB", 0, 2);  // an SFC chart
  tvtest::makeChart(plant.cpu, "Q");
  struct Case {
    int type;
    std::vector<TvObjectId> want;
  };
  // Type 2 takes both kinds, 3 leaves the SFC chart out and 4 takes nothing else; Q fails on the
  // leading P each time.
  for (const Case& k : {Case{2, {pa, pb}}, Case{3, {pa}}, Case{4, {pb}}}) {
    SCOPED_TRACE(k.type);
    tvtest::Word end{};
    std::vector<Item> got = walk(k.type, "P", plant.cpu, "", &end);
    std::vector<TvObjectId> ids;
    for (const Item& i : got) ids.push_back(i.id);
    EXPECT_EQ(ids, k.want);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().code, RES_LAST_ITEM);
    EXPECT_EQ(end.id, RES_NO_ITEM);
  }
}

TEST_F(Select, RefusesAnUnknownTypeAndAWalkNeverStarted) {
  // The old text shows that a refused call empties the name buffer instead of leaving it alone.
  char name[52] = "old";
  TvObjectId id = 0;
  auto w = read(gl_Select(MODE_FIRST, 7, "", plant.cpu, "", name, &id, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 8);
  EXPECT_STREQ(name, "");
  // No walk of this owner was started: nothing is delivered (a cursor never
  // set is refused at 24, an ended one answers the end at 22).
  tvtest::makeChart(plant.cpu, "N1");
  w = read(gl_Select(MODE_NEXT, 2, "", plant.cpu, "", name, &id, kOwn));
  // Codes 0 and RES_LAST_ITEM are the two that carry an item, and N1 would match the empty
  // criteria, so both must be ruled out.
  EXPECT_NE(w.id, 0u);
  EXPECT_NE(w.id, RES_LAST_ITEM);
  EXPECT_TRUE(w.location == 24 || w.location == 22) << w.location;
  EXPECT_EQ(id, 0u);
  EXPECT_STREQ(name, "");
}

TEST_F(Select, RunSequenceSelectionIsBoundedAndKeepsToOneContainer) {
  std::uint64_t group = 0, otherGroup = 0, element = 0, otherElement = 0;
  {
    tvtest::Tx tx;
    std::uint64_t program = programOf(plant.cpu);
    ASSERT_EQ(tms_ObjectCreate(tx.h(), OK_PROC_GROUP, 64, program, &group), 0u);
    ASSERT_EQ(tms_ObjectCreate(tx.h(), OK_PROC_GROUP, 64, program, &otherGroup), 0u);
    ASSERT_EQ(tms_ObjectCreate(tx.h(), OK_PROC_SEQ_ELEM, 64, program, &element), 0u);
    ASSERT_EQ(tms_ObjectCreate(tx.h(), OK_PROC_SEQ_ELEM, 64, program, &otherElement), 0u);
    ASSERT_EQ(tms_PcLinkInsert(tx.h(), LK_RUN_SEQ, element, 0, group, 0), 0u);
    ASSERT_EQ(tms_PcLinkInsert(tx.h(), LK_RUN_SEQ, otherElement, 0, otherGroup, 0), 0u);
    tx.commit();
  }
  // A first argument of 1 starts a selection and 0 adds to the current one.
  ASSERT_EQ(gl_AsTaskObjectSelect(1, group, element, kOwn), 0u);
  // With the call above, the 999 of this loop make 1000 entries, the most that fit; the next is
  // refused. The element is the same each time, so repeats count towards the bound. Both export
  // families add to one selection.
  for (int i = 2; i <= 1000; ++i) ASSERT_EQ(gld_AsTaskObjectSelect(0, group, element, kOwn), 0u) << i;
  auto w = read(gl_AsTaskObjectSelect(0, group, element, kOwn));
  EXPECT_EQ(w.id, RES_SELECTION_FULL);
  EXPECT_EQ(w.location, 15);
  // The selection is full here as well, yet the answer is RES_NOT_ALLOWED: the container is
  // checked before the room left.
  w = read(gl_AsTaskObjectSelect(0, otherGroup, otherElement, kOwn));
  EXPECT_EQ(w.id, RES_NOT_ALLOWED);
  EXPECT_EQ(w.location, 11);
  w = read(gl_AsTaskObjectSelect(0, group, plant.cpu, kOwn));
  EXPECT_EQ(w.id, RES_NOT_SUPPORTED);  // the worker's refusal, reported by the export at 2
  EXPECT_EQ(w.location, 2);
  // A new selection starts again; only its element is selected.
  ASSERT_EQ(gl_AsTaskObjectSelect(1, otherGroup, otherElement, kOwn), 0u);
  EXPECT_EQ(gl_AsTaskObjectSelect(0, otherGroup, otherElement, kOwn), 0u);
  tvtest::Tx tx(TM_READ);
  std::uint8_t cursor[8] = {};
  TvObjectId selected = 0;
  // The element was handed in twice, but the first object read is already the last: the server's
  // list holds it once.
  EXPECT_EQ(rms_ErrorIdGet(srv_SelectedObjectsGet(tx.h(), MODE_FIRST, 0, &selected, cursor)), RES_LAST_ITEM);
  EXPECT_EQ(selected, otherElement);
}

TEST_F(Select, SearchFillsTheIdsWhileTheProgressDisplayIsShown) {
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "S1");
  OD od{};
  ASSERT_EQ(gl_ObjectId_2_OD(plant.cpu, &od, kOwn), 0u);
  GlKindVector kinds;
  kinds.Add(OK_JIX_BODY);
  GlIdVector result;
  result.Add(12345);  // cleared first
  ASSERT_EQ(gl_ObjectsSearch(&od, &kinds, 0, 0, &result, kOwn), 0u);
  ASSERT_EQ(result.Size(), 1);
  EXPECT_EQ(result.At(0), chart);  // a chart body is reported as its chart
  std::string shown = "show " + std::to_string(plant.cpu) + " Searching for ob|Searching for ob\nclose 0\n";
  EXPECT_EQ(std::string(ferrigo_ctl_Log()), shown);
  EXPECT_EQ(ferrigo_ctl_Live(), 0);

  // {46} alone: every kind but 16 and 46; the program comes back as its CPU.
  kinds.Clear();
  kinds.Add(46);
  ASSERT_EQ(gld_ObjectsSearch(&od, &kinds, 0, 0, &result, kOwn), 0u);
  // The vector is rewritten by the call. Kinds 0 to 56 are 57 numbers; less 16 and 46 that leaves
  // 55, with 0 at index 0 and 56 at index 54.
  ASSERT_EQ(kinds.Size(), 55);
  EXPECT_EQ(kinds.At(0), 0);
  EXPECT_EQ(kinds.At(54), 56);
  for (std::int32_t i = 0; i < kinds.Size(); ++i) EXPECT_TRUE(kinds.At(i) != 16 && kinds.At(i) != 46);
  std::vector<TvObjectId> ids;
  for (std::int32_t i = 0; i < result.Size(); ++i) ids.push_back(result.At(i));
  EXPECT_NE(std::find(ids.begin(), ids.end(), plant.cpu), ids.end());
  EXPECT_NE(std::find(ids.begin(), ids.end(), chart), ids.end());
  EXPECT_EQ(std::find(ids.begin(), ids.end(), programOf(plant.cpu)), ids.end());
}

TEST_F(Select, SearchRefusesADescriptorOfAnotherKindAndKeepsPartialResultsOfAFailure) {
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "S1");
  OD od{};
  ASSERT_EQ(gl_ObjectId_2_OD(chart, &od, kOwn), 0u);
  GlKindVector kinds;
  kinds.Add(OK_CHART);
  GlIdVector result;
  auto w = read(gl_ObjectsSearch(&od, &kinds, 0, 0, &result, kOwn));
  EXPECT_EQ(w.id, 0x50046u);
  EXPECT_EQ(w.location, 5);
  EXPECT_EQ(std::string(ferrigo_ctl_Log()), "");  // made, never shown, gone
  EXPECT_EQ(ferrigo_ctl_Live(), 0);

  ASSERT_EQ(gl_ObjectId_2_OD(plant.cpu, &od, kOwn), 0u);
  kinds.Add(OK_JIX_BODY);
  // The vector now holds two kinds and the server is asked once for each; the second request fails
  // after the chart was found for OK_CHART.
  morrin_ctl_FailCall("srv_ObjectsSearch", 2, RES_NO_MEMORY);
  w = read(gl_ObjectsSearch(&od, &kinds, 0, 0, &result, kOwn));
  EXPECT_EQ(w.location, 5);
  EXPECT_NE(w.id, 0u);
  ASSERT_EQ(result.Size(), 1);
  EXPECT_EQ(result.At(0), chart);  // the first kind's find stays
  EXPECT_NE(std::string(ferrigo_ctl_Log()).find("close"), std::string::npos);
}

TEST_F(Select, PathOfACpuIsItsProgramsAndOtherKindsAreRefused) {
  char path[208];
  ASSERT_EQ(gl_PathGet(plant.cpu, path, sizeof path, kOwn), 0u);
  char want[208] = {};
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(tms_ObjectPathGet(tx.h(), programOf(plant.cpu), want, sizeof want), 0u);
  }
  EXPECT_STREQ(path, want);
  // Two empty strings would also be equal, so the comparison alone does not show that a path was
  // written.
  EXPECT_NE(std::string(path), "");
  char light[208];
  ASSERT_EQ(gld_PathGet(plant.project, light, sizeof light, kOwn), 0u);
  EXPECT_NE(std::string(light), "");
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "P1");
  // The worker's refusal ends the export at the export's own location.
  for (auto* get : {&gl_PathGet, &gld_PathGet}) {
    auto w = read(get(chart, path, sizeof path, kOwn));
    EXPECT_EQ(w.id, RES_WRONG_KIND);
    EXPECT_EQ(w.location, 11);
  }
  // Neither byte is a terminator beforehand, so a '\0' in the first one was written by the refused
  // call.
  char tiny[2] = {'x', 'y'};
  auto w = read(gl_PathGet(plant.cpu, tiny, sizeof tiny, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(tiny[0], '\0');  // never written past its size
}

TEST_F(Select, CpuFamilyOfAnObjectOfEachFamily) {
  for (int family : {0, 1, 2, 3}) {
    SCOPED_TRACE(family);
    std::uint64_t cpu = tvtest::makeCpu(plant.project, tvtest::uniqueName("CPU").c_str(), family);
    std::uint64_t chart = tvtest::makeChart(cpu, tvtest::uniqueName("F").c_str());
    // 0 is a valid family, so only a start value outside the range shows that the call wrote its
    // answer.
    std::int32_t got = -1, light = -1;
    EXPECT_EQ(gl_CPUFamilyGet(chart, &got, kOwn), 0u);
    EXPECT_EQ(gld_CPUFamilyGet(cpu, &light, kOwn), 0u);
    EXPECT_EQ(got, family);
    EXPECT_EQ(light, family);
  }
  std::int32_t got = -1;
  EXPECT_NE(gl_CPUFamilyGet(plant.project, &got, kOwn), 0u);
}

}  // namespace
}  // namespace select_test
