// Two threads walking one reader at the same time, their calls taken in turn
// (thread A one step, then thread B one step, ...): each thread's walk has a
// cursor of its own, so each delivers the whole set in order and ends with
// the reader's own end code, whatever the other thread's walk does between
// its steps (a MODE_FIRST of the other thread restarts only that thread's
// walk).
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <records/y5_mapping.h>
#include <talvex/talvex.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"
#include "support/y5.h"

namespace interleaved_walks_test {
namespace {

using tvtest::read;
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

// One step of a reader's walk from start: the result word, the delivered id in *id.
using Step = std::function<std::uint64_t(std::int32_t mode, std::uint64_t start, std::uint64_t* id)>;

struct Reader {
  const char* name;
  Step step;
  std::uint32_t last;  // an item delivered, the last one (0: the reader does not tell)
  std::uint32_t end;   // no (more) items
};

// What a walk delivered and the code that ended it (the end code, the last
// code, or the first code that is neither an item nor an end).
struct Walk {
  std::vector<std::uint64_t> items;
  std::uint32_t ended = 0;
  bool operator==(const Walk&) const = default;
};

// Steps the walk of one thread; true once it has ended.
bool stepOnce(const Reader& r, std::uint64_t start, Walk* w) {
  std::uint64_t id = 0;
  const std::uint32_t e = read(r.step(w->items.empty() && !w->ended ? MODE_FIRST : MODE_NEXT, start, &id)).id;
  if (e == RES_OK || (r.last && e == r.last)) w->items.push_back(id);
  if (e == RES_OK && w->items.size() < 100) return false;
  w->ended = e;
  return true;
}

Walk walkAlone(const Reader& r, std::uint64_t start) {
  Walk w;
  while (!stepOnce(r, start, &w)) {
  }
  return w;
}

// Two walks in lockstep: thread 0 makes one call, then thread 1 one call,
// and so on; a thread whose walk has ended leaves the other to go on alone.
std::vector<Walk> walkInTurns(const Reader& r, std::uint64_t startA, std::uint64_t startB) {
  std::mutex m;
  std::condition_variable cv;
  int turn = 0;
  bool done[2] = {false, false};
  std::vector<Walk> walks(2);
  auto run = [&](int me, std::uint64_t start) {
    for (bool ended = false; !ended;) {
      {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return turn == me || done[1 - me]; });
      }
      ended = stepOnce(r, start, &walks[me]);
      {
        std::lock_guard<std::mutex> lock(m);
        done[me] = ended;
        turn = 1 - me;
      }
      cv.notify_all();
    }
  };
  std::thread a(run, 0, startA);
  std::thread b(run, 1, startB);
  a.join();
  b.join();
  return walks;
}

// Sets the FC numbers a program's system FCs take (the rest are user FCs).
void fcArea(std::uint64_t mapping, std::uint16_t low, std::uint16_t high) {
  tvtest::Tx tx;
  void* w = nullptr;
  ASSERT_EQ(read(tms_ObjectWrite(tx.h(), mapping, &w)).id, 0u);
  talvex::rec::y5_mapping::fcLow.set(w, low);
  talvex::rec::y5_mapping::fcHigh.set(w, high);
  tx.commit();
}

// The world the readers walk: a Y5 CPU with charts (one of them with blocks),
// block types and user FCs; a second CPU with charts of its own; an IEC CPU
// with block types; a second Y5 CPU whose FC area differs, with user FCs.
class InterleavedWalks : public tvtest::Fixture {
 protected:
  void SetUp() override {
    tvtest::Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    const std::uint64_t cpu = y5.plant.cpu;
    for (const char* n : {"CA", "CB", "CC", "CD"}) charts.push_back(tvtest::makeChart(cpu, n));
    other = tvtest::makeCpu(y5.plant.project, "OTHER", 0);
    ASSERT_NE(other, 0u);
    for (const char* n : {"OA", "OB", "OC"}) tvtest::makeChart(other, n);
    const std::uint64_t type = tvtest::makeBlockType(cpu, "T1", {{"IN"}}, {{"OUT"}});
    tvtest::makeBlockType(cpu, "T2", {{"IN"}}, {{"OUT"}});
    tvtest::makeBlockType(cpu, "T3", {{"IN"}}, {{"OUT"}});
    std::uint16_t x = 1;
    for (const char* n : {"B1", "B2", "B3", "B4"}) tvtest::makeBlock(charts[0], type, n, 0, x += 4, 1);
    // The user FCs lie outside the area of the program's system FCs: the
    // walk's filter takes the area set when the walk starts.
    fcArea(y5.mapping, 1, 10);
    for (std::uint16_t n : {3, 5, 20, 22, 24}) tvtest::makeY5Block(y5.program, OK_Y5_FC, n);
    y5b = tvtest::makeY5Plant();
    fcArea(y5b.mapping, 20, 30);
    for (std::uint16_t n : {3, 5, 7, 22}) tvtest::makeY5Block(y5b.program, OK_Y5_FC, n);
    iec = tvtest::makeCpu(y5.plant.project, "IEC", CF_IEC);
    ASSERT_NE(iec, 0u);
    for (const char* n : {"IA", "IB", "IC"}) tvtest::makeBlockType(iec, n, {{"IN"}}, {{"OUT"}});
  }

  tvtest::Y5Plant y5, y5b;
  std::vector<std::uint64_t> charts;
  std::uint64_t other = 0, iec = 0;
};

// One reader of each kind of walk, with the starts the two threads walk from.
struct Case {
  Reader reader;
  std::uint64_t startA, startB;
};

TEST_F(InterleavedWalks, EachThreadsWalkDeliversTheWholeSetInOrder) {
  const std::uint64_t cpu = y5.plant.cpu;
  const std::vector<Case> cases = {
      // A key walk over the CPU's charts, through the server's CPU filter.
      {{"gl_ChartsGet over a CPU",
        [](std::int32_t mode, std::uint64_t start, std::uint64_t* id) {
          OutChart rec{};
          return gl_ChartsGet(mode, start, rec, *id, kOwn);
        },
        RES_LAST_CHART, RES_NO_CHART},
       cpu, cpu},
      // The same filtered walk over two CPUs: each thread's filter keeps its own CPU.
      {{"gl_ChartsGet over two CPUs",
        [](std::int32_t mode, std::uint64_t start, std::uint64_t* id) {
          OutChart rec{};
          return gl_ChartsGet(mode, start, rec, *id, kOwn);
        },
        RES_LAST_CHART, RES_NO_CHART},
       cpu, other},
      {{"jix_ChartsGet over two CPUs",
        [](std::int32_t mode, std::uint64_t start, std::uint64_t* id) {
          OutJixChart rec{};
          return jix_ChartsGet(mode, start, &rec, id, kOwn);
        },
        RES_LAST_CHART, RES_NO_CHART},
       cpu, other},
      // A link walk over a chart's blocks.
      {{"jix_BlocksGet",
        [](std::int32_t mode, std::uint64_t start, std::uint64_t* id) {
          TvObjectId runGroup = 0, typeLink = 0;
          OutBlock block{};
          return jix_BlocksGet(mode, start, 0xFFFF, 0, id, &runGroup, &typeLink, &block, kOwn);
        },
        RES_LAST_ITEM_BLOCK, RES_NO_BLOCK},
       charts[0], charts[0]},
      // A generator reader: a filtered key walk over the user FCs of two
      // programs, whose filters take the FC area each walk started with.
      {{"gen_Y5UserFcsGet",
        [](std::int32_t mode, std::uint64_t start, std::uint64_t* id) {
          Y5BlockRef ref{};
          const std::uint64_t r = gen_Y5UserFcsGet(mode, start, &ref, kOwn);
          *id = ref.id;
          return r;
        },
        RES_LAST_DEPENDENCY, RES_NO_DEPENDENCY},
       cpu, y5b.plant.cpu},
      // A list reader.
      {{"lst_BlockTypesGet",
        [](std::int32_t mode, std::uint64_t start, std::uint64_t* id) {
          OutLstBlockType out{};
          return lst_BlockTypesGet(mode, start, id, &out, kOwn);
        },
        RES_LAST_ITEM, RES_NO_ITEM},
       cpu, cpu},
      // An IEC iterator.
      {{"iec_BlockTypesGet",
        [](std::int32_t mode, std::uint64_t start, std::uint64_t* id) {
          std::int32_t kind = 0;
          return iec_BlockTypesGet(mode, ISEL_ALL, start, id, &kind, kOwn);
        },
        RES_LAST_ITEM, RES_NO_ITEM},
       iec, iec},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.reader.name);
    const Walk aloneA = walkAlone(k.reader, k.startA);
    const Walk aloneB = walkAlone(k.reader, k.startB);
    // The walk alone is the reference: a few items, then the reader's own end.
    ASSERT_GE(aloneA.items.size(), 3u);
    ASSERT_GE(aloneB.items.size(), 3u);
    ASSERT_TRUE(aloneA.ended == k.reader.end || aloneA.ended == k.reader.last) << aloneA.ended;
    const std::vector<Walk> walks = walkInTurns(k.reader, k.startA, k.startB);
    EXPECT_EQ(walks[0].items, aloneA.items);
    EXPECT_EQ(walks[0].ended, aloneA.ended);
    EXPECT_EQ(walks[1].items, aloneB.items);
    EXPECT_EQ(walks[1].ended, aloneB.ended);
  }
  EXPECT_EQ(quassel_ctl_OpenTransactions(), 0u);
}

// A MODE_FIRST of another thread between two steps restarts only that
// thread's walk: the first thread's next step goes on where it was.
TEST_F(InterleavedWalks, AnotherThreadsFirstStepLeavesTheWalkWhereItWas) {
  OutChart rec{};
  TvObjectId first = 0, second = 0;
  ASSERT_EQ(read(gl_ChartsGet(MODE_FIRST, y5.plant.cpu, rec, first, kOwn)).id, RES_OK);
  std::thread b([&] {
    OutChart r{};
    TvObjectId id = 0;
    EXPECT_EQ(read(gl_ChartsGet(MODE_FIRST, other, r, id, kOwn)).id, RES_OK);
  });
  b.join();
  ASSERT_EQ(read(gl_ChartsGet(MODE_NEXT, y5.plant.cpu, rec, second, kOwn)).id, RES_OK);
  const Walk alone = walkAlone({"gl_ChartsGet",
                                [](std::int32_t mode, std::uint64_t start, std::uint64_t* id) {
                                  OutChart r{};
                                  return gl_ChartsGet(mode, start, r, *id, kOwn);
                                },
                                RES_LAST_CHART, RES_NO_CHART},
                               y5.plant.cpu);
  ASSERT_GE(alone.items.size(), 2u);
  EXPECT_EQ(first, alone.items[0]);
  EXPECT_EQ(second, alone.items[1]);
}

}  // namespace
}  // namespace interleaved_walks_test
