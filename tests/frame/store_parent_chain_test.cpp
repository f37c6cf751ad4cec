// An object's chain of parents over one link kind in one store call: the
// levels nearest first with their kinds and records, the stop kinds, the
// resumption of a chain longer than the caller's room, and the refusals.
#include <quassel/parent_chain.h>

#include <vector>

#include "quassel/control.h"
#include "support/fixture.h"

namespace store_parent_chain_test {
namespace {

using tvtest::Tx;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

// project <- cpu <- folders[0] <- ... <- folders[5] <- chart, over LK_HIERARCHY.
class ParentChain : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    project = object(OK_PROJECT, 40);
    cpu = object(OK_CPU, 48);
    // Each folder gets a size of its own, 32 to 37 bytes, so a level carrying the size of a
    // neighbouring folder is caught.
    for (int i = 0; i < 6; ++i) folders.push_back(object(OK_HIER_NODE, 32 + i));
    chart = object(OK_CHART, 50);
    Tx tx;
    // Links from the top down: each child, once inserted, becomes the parent of the next, so the
    // order of the vector is the order of the chain.
    std::uint64_t parent = project;
    std::vector<std::uint64_t> chain{cpu};
    chain.insert(chain.end(), folders.begin(), folders.end());
    chain.push_back(chart);
    for (std::uint64_t child : chain) {
      ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), LK_HIERARCHY, child, 0, parent, 0)), 0u);
      parent = child;
    }
    tx.commit();
  }
  // The whole chain from an object, in calls of at most room levels each.
  std::vector<TmsChainLevel> chainOf(std::uint16_t t, std::uint64_t from, std::uint16_t stop1, std::uint16_t stop2,
                                     std::uint32_t room, int* calls) {
    std::vector<TmsChainLevel> all;
    *calls = 0;
    // Needs a room of at least 1, since the last level filled is looked at whenever the room is
    // used up.
    for (;;) {
      std::vector<TmsChainLevel> levels(room);
      std::uint32_t count = 99;
      EXPECT_EQ(id(tms_ParentChainGet(t, LK_HIERARCHY, from, stop1, stop2, levels.data(), room, &count)), 0u);
      ++*calls;
      all.insert(all.end(), levels.begin(), levels.begin() + count);
      // A short answer means the chain ran out. A full one may also have ended on a stop kind, and
      // asking again would then climb past it: with room 7 and a stop at the CPU, a second call
      // would add the project. An empty answer meets the first test, so the index never drops
      // below 0.
      if (count < room || levels[count - 1].kind == stop1 || levels[count - 1].kind == stop2) return all;
      // A chain begins with the parent of the object asked about, so resuming from the last level
      // neither repeats nor skips one.
      from = levels[count - 1].id;
    }
  }
  std::uint64_t project = 0, cpu = 0, chart = 0;
  std::vector<std::uint64_t> folders;
};

TEST_F(ParentChain, LevelsComeNearestFirstWithTheirRecordsAndStopAfterAStopKind) {
  Tx tx(TM_READ);
  const std::vector<std::uint64_t> upToCpu{folders[5], folders[4], folders[3], folders[2], folders[1], folders[0], cpu};
  // The expected calls follow from the room. Room 3 gives three folders, three folders, then the
  // CPU alone, a short answer that ends the third call. Room 1 up to the project takes eight calls
  // for eight levels, with no ninth, because the last level is the stop kind.
  struct Case {
    const char* what;
    std::uint16_t stop1, stop2;
    std::uint32_t room;
    int calls;
    bool toProject;  // the project ends the chain, else the CPU
  } cases[] = {
      {"room for all, stop at the CPU", OK_PROJECT, OK_CPU, 16, 1, false},
      {"stop kinds in the other order", OK_CPU, OK_PROJECT, 16, 1, false},
      {"room for three: resumed", OK_PROJECT, OK_CPU, 3, 3, false},
      {"room for exactly the chain", 0, OK_CPU, 7, 1, false},
      {"no stop at the CPU: up to the top", 0, 0, 16, 1, true},
      {"one level a call", OK_PROJECT, 0, 1, 8, true},
  };
  for (const Case& c : cases) {
    int calls = 0;
    std::vector<TmsChainLevel> got = chainOf(tx.h(), chart, c.stop1, c.stop2, c.room, &calls);
    std::vector<std::uint64_t> want = upToCpu;
    if (c.toProject) want.push_back(project);
    ASSERT_EQ(got.size(), want.size()) << c.what;
    EXPECT_EQ(calls, c.calls) << c.what;
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got[i].id, want[i]) << c.what << " level " << i;
      std::uint16_t kind = 0;
      tms_ObjectTypeGet(want[i], &kind);
      EXPECT_EQ(got[i].kind, kind) << c.what << " level " << i;
      const void* record = nullptr;
      ASSERT_EQ(id(tms_ObjectRead(tx.h(), want[i], &record)), 0u);
      std::uint32_t size = 0;
      tms_ObjectSizeGet(want[i], &size);
      // Compares addresses, not bytes: a level must point at the very record a plain read hands
      // out in the same transaction.
      EXPECT_EQ(got[i].record, record) << c.what << " level " << i;
      EXPECT_EQ(got[i].size, size) << c.what << " level " << i;
    }
  }
  // An object without a parent has an empty chain.
  TmsChainLevel level{};
  std::uint32_t count = 7;
  EXPECT_EQ(id(tms_ParentChainGet(tx.h(), LK_HIERARCHY, project, 0, 0, &level, 1, &count)), 0u);
  EXPECT_EQ(count, 0u);
}

TEST_F(ParentChain, ADeletedLevelEndsTheChainBelowItAndAnAbortBringsItBack) {
  TmsChainLevel levels[16];
  std::uint32_t count = 0;
  {
    // Read before the abort, so the cut chain is the uncommitted state. It ends for lack of a
    // parent, since neither stop kind is reached.
    Tx tx;
    ASSERT_EQ(id(tms_ObjectDelete(tx.h(), folders[3])), 0u);
    ASSERT_EQ(id(tms_ParentChainGet(tx.h(), LK_HIERARCHY, chart, OK_PROJECT, OK_CPU, levels, 16, &count)), 0u);
    // The deletion took folders[4] off its parent: the chain ends there.
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(levels[0].id, folders[5]);
    EXPECT_EQ(levels[1].id, folders[4]);
    tx.abort();
  }
  Tx tx(TM_READ);
  ASSERT_EQ(id(tms_ParentChainGet(tx.h(), LK_HIERARCHY, chart, OK_PROJECT, OK_CPU, levels, 16, &count)), 0u);
  // Seven levels again: folders[5] down to folders[0], then the CPU as stop kind. The deleted
  // folders[3] is back at its old place, index 2.
  ASSERT_EQ(count, 7u);
  EXPECT_EQ(levels[2].id, folders[3]);
  EXPECT_EQ(levels[6].id, cpu);
}

TEST_F(ParentChain, RefusalsAndAnInjectedFailureFillNothing) {
  Tx tx(TM_READ);
  TmsChainLevel levels[4] = {};
  std::uint32_t count = 9;
  EXPECT_EQ(id(tms_ParentChainGet(0, LK_HIERARCHY, chart, 0, 0, levels, 4, &count)), TMS_BAD_HANDLE);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(id(tms_ParentChainGet(tx.h(), LK_HIERARCHY, chart, 0, 0, nullptr, 4, &count)), TMS_BAD_ARGUMENT);
  EXPECT_EQ(id(tms_ParentChainGet(tx.h(), LK_HIERARCHY, chart, 0, 0, levels, 4, nullptr)), TMS_BAD_ARGUMENT);
  // The first refusal has already set count to 0, so it is raised again to show that a room of 0
  // clears it too. Such a room is refused, not answered with an empty chain.
  count = 9;
  EXPECT_EQ(id(tms_ParentChainGet(tx.h(), LK_HIERARCHY, chart, 0, 0, levels, 0, &count)), TMS_BAD_ARGUMENT);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(levels[0].id, 0u);
  // The call after the failing one has the same arguments and fills the levels, so the failure is
  // met once and leaves nothing behind.
  quassel_ctl_FailCall("tms_ParentChainGet", 1, 0x60777);
  EXPECT_EQ(id(tms_ParentChainGet(tx.h(), LK_HIERARCHY, chart, 0, 0, levels, 4, &count)), 0x60777u);
  EXPECT_EQ(levels[0].id, 0u);
  EXPECT_EQ(id(tms_ParentChainGet(tx.h(), LK_HIERARCHY, chart, 0, 0, levels, 4, &count)), 0u);
  EXPECT_EQ(levels[0].id, folders[5]);
}

}  // namespace
}  // namespace store_parent_chain_test
