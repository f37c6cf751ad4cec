// Runtime groups nested in groups: the list editors take a nested group as
// container (its task is the task of its outermost group); the IEC view knows
// a group only as an entry of a task and refuses a nested group as
// inconsistent, both as a group asked for its task and as an entry of a
// group's walk.
#include <cstring>
#include <string>
#include <vector>

#include <talvex/iec.h>
#include <talvex/platform/server.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/fixture.h"
#include "support/runseq.h"
#include "support/tasks.h"

namespace nested_groups_test {
namespace {

using tvtest::read;
constexpr TvTransaction kOwn = 0xFFFF;

// Task TIMED_500MS runs the group OUTER holding the group INNER, which holds
// the group DEEP; chart C1 holds B1 to B4, CYCLE runs B4.
class NestedGroups : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    plant = tvtest::makePlant(CF_Y5);
    const std::uint64_t type = tvtest::makeBlockType(plant.cpu, "TT", {{"IN"}}, {{"OUT"}});
    const std::uint64_t chart = tvtest::makeChart(plant.cpu, "C1");
    for (int i = 0; i < 4; ++i) b[i] = tvtest::makeBlock(chart, type, ("B" + std::to_string(i + 1)).c_str());
    task = tvtest::taskOfCpu(plant.cpu, "TIMED_500MS");
    outer = group("OUTER", task);
    inner = group("INNER", outer);
    deep = group("DEEP", inner);
    tvtest::runBlock(tvtest::taskOfCpu(plant.cpu, "CYCLE"), b[3]);
  }
  // A group made through the library after the task's first entry, then
  // nested by the server first into parent (the task: left where it is).
  std::uint64_t group(const char* name, std::uint64_t parent) {
    GroupAttributes a{};
    std::strncpy(a.name, name, sizeof a.name - 1);
    a.reduction = 1;
    TvObjectId made = 0;
    std::uint16_t attribute = 0;
    EXPECT_EQ(read(gl_GroupCreate(task, 0, &a, &made, &attribute, kOwn)).id, 0u) << name;
    if (parent != task) {
      TvTransaction t = 0;
      EXPECT_EQ(read(gl_TransactionBegin(&t, kOwn)).id, 0u);
      EXPECT_EQ(read(srv_ObjectAsTaskAssign(t, made, task, parent, SRV_ASSIGN_INTO_GROUP)).id, 0u) << name;
      EXPECT_EQ(read(gl_TransactionCommit(t)).id, 0u);
    }
    return made;
  }
  // What iec_ProcessingGroupBlocksGet (or its V6_0 form) delivers for a group,
  // with the end code of each call.
  std::vector<std::string> blocksOf(std::uint64_t g, bool v60 = false) {
    std::vector<std::string> out;
    for (std::int32_t mode = MODE_FIRST; out.size() < 20; mode = MODE_NEXT) {
      TvObjectId element = 0;
      std::int32_t kind = 0;
      const tvtest::Word w = read(v60 ? iec_ProcessingGroupBlocksGetV6_0(mode, ISEL_ALL, g, &element, &kind, kOwn)
                                      : iec_ProcessingGroupBlocksGet(mode, ISEL_ALL, g, &element, &kind, kOwn));
      if (w.id == RES_NO_ITEM) return out;
      std::string name = "?";
      for (int i = 0; i < 4; ++i)
        if (element == b[i]) name = "B" + std::to_string(i + 1);
      if (w.id != RES_OK && w.id != RES_LAST_ITEM) name = "failed " + std::to_string(w.id) + " at " + std::to_string(w.location);
      out.push_back(name + (w.id == RES_LAST_ITEM ? "." : ""));
      if (w.id != RES_OK) return out;
    }
    return out;
  }
  std::uint32_t attach(std::vector<std::uint64_t> ids, std::uint64_t container, std::uint64_t position = 0) {
    const RunSeqObjectList list = {ids.data(), static_cast<std::int32_t>(ids.size())};
    return read(gl_RunSeqElemsAttach(&list, container, position, kOwn)).id;
  }

  tvtest::Plant plant;
  std::uint64_t b[4] = {}, task = 0, outer = 0, inner = 0, deep = 0;
};

TEST_F(NestedGroups, TheIecViewGivesTheTaskOfAGroupInATaskAndRefusesANestedOne) {
  struct Case {
    const char* what;
    std::uint64_t group;
    std::uint32_t id;
  };
  for (const Case& c : {Case{"OUTER", outer, RES_OK}, Case{"INNER", inner, RES_DB_INCONSISTENT},
                        Case{"DEEP", deep, RES_DB_INCONSISTENT}}) {
    TvObjectId found = 0;
    const tvtest::Word w = read(iec_ProcessingGroupTaskGet(c.group, &found, kOwn));
    EXPECT_EQ(w.id, c.id) << c.what;
    EXPECT_EQ(found, c.id == RES_OK ? task : 0u) << c.what;
    if (c.id != RES_OK) {
      EXPECT_EQ(w.location, 3) << c.what;
    }
    EXPECT_EQ(read(gld_ProcessingGroupTaskGet(c.group, &found, kOwn)).id, c.id) << c.what;
  }
  // A group that stands in no run sequence has no task.
  const std::uint64_t loose = [&] {
    TvTransaction t = 0;
    EXPECT_EQ(read(gl_TransactionBegin(&t, kOwn)).id, 0u);
    std::uint8_t r[SRV_PROC_GROUP_CREATE_SIZE] = {};
    std::memcpy(r + SRV_PGC_NAME, "LOOSE", 5);
    const std::uint16_t reduction = 1;
    std::memcpy(r + SRV_PGC_REDUCTION, &reduction, 2);
    std::uint64_t made = 0;
    EXPECT_EQ(read(srv_ProcGroupCreate(t, task, r, &made)).id, 0u);
    EXPECT_EQ(read(gl_TransactionCommit(t)).id, 0u);
    return made;
  }();
  TvObjectId found = 0;
  const tvtest::Word w = read(iec_ProcessingGroupTaskGet(loose, &found, kOwn));
  EXPECT_EQ(w.id, TMS_NO_PARENT);
  EXPECT_EQ(w.location, 3);
}

TEST_F(NestedGroups, TheListEditorsTakeANestedGroupAsContainer) {
  using Ids = std::vector<std::uint64_t>;
  // B1 and B2 into INNER, B3 into DEEP, B4 (also in CYCLE) into OUTER.
  ASSERT_EQ(attach({b[0], b[1]}, inner), 0u);
  ASSERT_EQ(attach({b[2]}, deep), 0u);
  ASSERT_EQ(attach({b[3]}, outer, inner), 0u);
  EXPECT_EQ(tvtest::runOrder(task), (Ids{outer}));
  EXPECT_EQ(tvtest::runOrder(outer), (Ids{inner, b[3]}));
  EXPECT_EQ(tvtest::runOrder(inner), (Ids{b[0], b[1], deep}));
  EXPECT_EQ(tvtest::runOrder(deep), (Ids{b[2]}));
  // The IEC view walks a group's blocks up to a group nested in it, which it
  // refuses as inconsistent; a group without nested groups it walks whole.
  EXPECT_EQ(blocksOf(inner), (std::vector<std::string>{"B1", "B2", "failed 262144 at 8"}));
  EXPECT_EQ(blocksOf(inner, true), (std::vector<std::string>{"B1", "B2", "failed 262144 at 8"}));
  EXPECT_EQ(blocksOf(outer), (std::vector<std::string>{"failed 262144 at 8"}));
  EXPECT_EQ(blocksOf(deep), (std::vector<std::string>{"B3."}));
  EXPECT_EQ(blocksOf(deep, true), (std::vector<std::string>{"B3"}));
  // A position in the nested group; a group is no entry for a group.
  const std::uint64_t spare = group("SPARE", task);
  EXPECT_EQ(attach({spare}, inner), RES_NOT_ALLOWED);
  EXPECT_EQ(attach({b[2]}, inner), RES_ALREADY_IN_TASK) << "B3 runs in the task already";
  EXPECT_EQ(tvtest::runOrder(inner), (Ids{b[0], b[1], deep}));

  // Moved from the nested group into the outermost, after B4.
  const std::uint64_t one[1] = {b[1]};
  const RunSeqObjectList list = {one, 1};
  ASSERT_EQ(read(gl_RunSeqElemsMove(&list, inner, outer, b[3], kOwn)).id, 0u);
  EXPECT_EQ(tvtest::runOrder(inner), (Ids{b[0], deep}));
  EXPECT_EQ(tvtest::runOrder(outer), (Ids{inner, b[3], b[1]}));
  // B4 runs in CYCLE as well: it may leave OUTER; B3 may not leave DEEP.
  const std::uint64_t four[1] = {b[3]};
  const RunSeqObjectList fourList = {four, 1};
  ASSERT_EQ(read(gl_RunSeqElemsDetach(&fourList, outer, kOwn)).id, 0u);
  EXPECT_EQ(tvtest::runOrder(outer), (Ids{inner, b[1]}));
  const std::uint64_t three[1] = {b[2]};
  const RunSeqObjectList threeList = {three, 1};
  EXPECT_EQ(read(gl_RunSeqElemsDetach(&threeList, deep, kOwn)).id, RES_LAST_ENTRY);
  EXPECT_EQ(tvtest::runOrder(deep), (Ids{b[2]}));
}

}  // namespace
}  // namespace nested_groups_test
