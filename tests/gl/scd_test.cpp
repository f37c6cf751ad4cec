// Readers of a compiled Y5 program: the master DB of an object, the alteration
// state of a chart, the SCD check of a chart's runtime groups and the pool DBs
// in use.
#include "support/items.h"

#include <functional>
#include <string>
#include <vector>

#include "morrin/core/control.h"
#include "morrin/runtime/ik_comm.h"
#include "records/y5_db.h"
#include "support/charts.h"
#include "support/y5.h"
#include "support/tasks.h"

namespace scd_test {
namespace {

using tvtest::read;

// Adds the CPU's program and its CYCLE task to the plant of the base fixture. DBs are created
// through db(), which commits, so that the readers under test find them from a transaction of
// their own.
class Y5Program : public tvtest::ItemPlant {
 protected:
  void SetUp() override {
    ItemPlant::SetUp();
    program = tvtest::programOfCpu(plant.cpu);
    cycle = tvtest::taskOfCpu(plant.cpu, "CYCLE");
  }
  // Creates the DB and then writes the usage state into the origin field of its record, both in
  // one transaction. The checks are EXPECT because an ASSERT cannot be used in a function that
  // returns a value.
  std::uint64_t db(std::uint16_t number, std::uint8_t dbKind, std::uint8_t usage = 0) {
    tvtest::Tx tx;
    std::uint64_t id = 0;
    EXPECT_EQ(read(srv_Y5DbCreate(tx.h(), program, number, dbKind, 0, &id)).id, 0u);
    void* r = nullptr;
    EXPECT_EQ(read(tms_ObjectWrite(tx.h(), id, &r)).id, 0u);
    talvex::rec::y5_db::origin.set(r, usage);
    tx.commit();
    return id;
  }
  // The chart body is an object with its own id. The alteration test needs that id to flag the
  // body and not the chart.
  std::uint64_t bodyOf(std::uint64_t chartId) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t body = 0;
    EXPECT_EQ(read(srv_ReplicationIdGet(tx.h(), chartId, &body)).id, 0u);
    return body;
  }
  std::uint64_t program = 0, cycle = 0;
};

// ---- Master DB -----------------------------------------------------------------

TEST_F(Y5Program, MasterDbIsTheProgramsLowestDbOfTheMasterKindForEveryObjectOfTheCpu) {
  // Both outputs start at 99, so the zeros below must have been written by the call.
  uint16_t number = 99;
  uint64_t id = 99;
  // None yet: 0 and 0.
  tvtest::Word w = read(gl_Y5MasterDbGet(chart, &number, &id, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(id, 0u);

  db(4, 0);  // an instance DB is no master
  db(9, SRV_Y5_MASTER_DB_KIND);
  // Made after number 9, so the expected 7 depends on the number and not on the order of creation.
  // The instance DB 4 is lower still and must be passed over because of its kind.
  const std::uint64_t master = db(7, SRV_Y5_MASTER_DB_KIND);
  for (std::uint64_t object : {chart, plant.cpu, b1, program, tvtest::paraOf(b1, "SP")}) {
    SCOPED_TRACE(object);
    // Cleared for each object, otherwise the result of the round before would satisfy the checks.
    number = 0;
    id = 0;
    w = read(gl_Y5MasterDbGet(object, &number, &id, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, 0u);
    EXPECT_EQ(number, 7);
    EXPECT_EQ(id, master);
  }
  // The id output may be left out.
  number = 0;
  EXPECT_EQ(read(gl_Y5MasterDbGet(b2, &number, nullptr, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(number, 7);
}

TEST_F(Y5Program, MasterDbRefusals) {
  uint16_t number = 5;
  // A project belongs to no CPU.
  tvtest::Word w = read(gl_Y5MasterDbGet(plant.project, &number, nullptr, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 4);
  // The output had been 5: a refusal for a wrong object still sets the number to 0.
  EXPECT_EQ(number, 0);
  // The number output is required, while the id output may be null.
  w = read(gl_Y5MasterDbGet(chart, nullptr, nullptr, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 6);
  // The server's failure is passed on at 10 with its own id.
  morrin_ctl_FailCall("srv_Y5MasterDbGet", 1, 0x10999);
  w = read(gl_Y5MasterDbGet(chart, &number, nullptr, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0x10999u);
  EXPECT_EQ(w.location, 10);
}

// ---- Chart alteration flags ----------------------------------------------------

TEST_F(Y5Program, ChartAlterationFlagsReportBodyBlocksAndRunEntries) {
  const std::uint64_t sub = tvtest::makeChart(plant.cpu, "SUB", chart);
  const std::uint64_t nested = tvtest::makeBlock(sub, type, "N1");
  // Keeps the id of the run-sequence entry, since an altered entry is flagged separately from the
  // block it runs.
  const std::uint64_t entry = tvtest::runBlock(cycle, nested);
  // Each row flags at most one object and gives the three expected answers, so a flag counted
  // under the wrong heading shows up.
  struct Case {
    const char* what;
    std::uint64_t flagged;  // 0: none
    std::int32_t body, blocks, runs;
  } cases[] = {
      {"nothing altered", 0, 0, 0, 0},
      {"the chart body", bodyOf(chart), 1, 0, 0},
      {"a block of a nested chart", nested, 0, 1, 0},
      {"its run-sequence entry", entry, 0, 0, 1},
      {"a block of another chart", tvtest::makeBlock(tvtest::makeChart(plant.cpu, "OTHER"), type, "X"), 0, 0, 0},
  };
  // Has to follow the table as well, because its last row creates a chart and a block while the
  // table is being built.
  tvtest::resetAlterations(plant.cpu);  // the making above is no change
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The flag is set and read in the same transaction, so the reader sees it uncommitted. The
    // abort at the end of the round takes it back, and the next row starts with nothing altered.
    tvtest::Tx tx;
    if (k.flagged) {
      ASSERT_EQ(read(quassel_ctl_AlterationFlagSet(tx.h(), k.flagged, 5, 1)).id, 0u);
    }
    std::int32_t body = -1, blocks = -1, runs = -1;
    tvtest::Word w = read(gl_Y5ChartAlterationFlagGet(chart, &body, &blocks, &runs, tx.h()));
    EXPECT_EQ(w.id, 0u);
    EXPECT_EQ(body, k.body);
    EXPECT_EQ(blocks, k.blocks);
    EXPECT_EQ(runs, k.runs);
    tx.abort();
  }
}

TEST_F(Y5Program, ChartAlterationFlagRefusals) {
  std::int32_t a = 0, b = 0, c = 0;
  tvtest::Word w = read(gl_Y5ChartAlterationFlagGet(b1, &a, &b, &c, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_CHART);
  EXPECT_EQ(w.location, 2);
  EXPECT_EQ(w.function, 0x31CF2);
  // Only the middle output is null here, and that alone is enough for a refusal.
  w = read(gl_Y5ChartAlterationFlagGet(chart, &a, nullptr, &c, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  morrin_ctl_FailCall("srv_Y5ChartAlterationFlagGet", 1, 0x10999);
  w = read(gl_Y5ChartAlterationFlagGet(chart, &a, &b, &c, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0x10999u);
  EXPECT_EQ(w.location, 3);
}

// ---- SCD check -------------------------------------------------------------------

std::int32_t scd(std::uint64_t chartId) {
  // Starts at -1 so that an unwritten answer is not taken for 0. An unsuitable chart is an answer
  // and not an error, so the call must return 0 in both cases.
  std::int32_t suitable = -1;
  tvtest::Word w = read(gl_Y5Chart4SCDCheck(chartId, &suitable, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  return suitable;
}

// Each case builds its own chart (with blocks A and B, and a nested chart
// with block N) and runtime groups in one plant; the checks run one after the
// other, so a check that left its id sets filled would spoil the next one.
TEST_F(Y5Program, ScdCheckAnswersWhetherTheChartsBlocksOccupyTheirGroupsAlone) {
  // sub and n stay 0 unless build() is asked for a nested chart.
  struct Built {
    std::uint64_t chart, a, b, sub, n;
  };
  // One counter serves charts, groups and foreign charts, which keeps every name unique although
  // all rows share one plant. The second row makes S1, the third S2 and G3, the fourth S4, G5 and
  // F6.
  int serial = 0;
  auto build = [&](bool nested) {
    Built x{};
    ++serial;
    x.chart = tvtest::makeChart(plant.cpu, ("S" + std::to_string(serial)).c_str());
    x.a = tvtest::makeBlock(x.chart, type, "A");
    x.b = tvtest::makeBlock(x.chart, type, "B");
    if (nested) {
      x.sub = tvtest::makeChart(plant.cpu, ("N" + std::to_string(serial)).c_str(), x.chart);
      x.n = tvtest::makeBlock(x.sub, type, "N");
    }
    return x;
  };
  auto group = [&]() { return tvtest::makeRunGroup(cycle, ("G" + std::to_string(++serial)).c_str()); };
  // A block in a new chart of its own, so it belongs to none of the charts being checked.
  auto foreign = [&]() {
    return tvtest::makeBlock(tvtest::makeChart(plant.cpu, ("F" + std::to_string(++serial)).c_str()), type, "F");
  };
  // make is only called when the loop reaches its row. Objects of later rows do not exist yet,
  // while those of earlier rows remain in the CYCLE task.
  struct Case {
    const char* what;
    std::function<std::uint64_t()> make;  // the chart to check
    std::int32_t suitable;
  } cases[] = {
      {"a chart without blocks", [&] { return tvtest::makeChart(plant.cpu, "EMPTY"); }, 1},
      {"blocks that run nowhere", [&] { return build(false).chart; }, 1},
      {"both blocks alone in one group (walked once)",
       [&] {
         Built x = build(false);
         std::uint64_t g = group();
         tvtest::runBlock(g, x.a);
         tvtest::runBlock(g, x.b);
         return x.chart;
       },
       1},
      {"a block of another chart joins the group",
       [&] {
         Built x = build(false);
         std::uint64_t g = group();
         tvtest::runBlock(g, x.a);
         tvtest::runBlock(g, x.b);
         tvtest::runBlock(g, foreign());
         return x.chart;
       },
       0},
      {"a block runs directly in the task",
       [&] {
         // A alone in its group would be fine. B's entry directly in the task, outside any group,
         // decides the answer.
         Built x = build(false);
         tvtest::runBlock(group(), x.a);
         tvtest::runBlock(cycle, x.b);
         return x.chart;
       },
       0},
      {"the nested chart's block shares the group",
       [&] {
         // N counts as one of the chart's own blocks because its chart is nested in x.chart. A
         // group holding A, N and B is therefore still occupied by this chart alone.
         Built x = build(true);
         std::uint64_t g = group();
         tvtest::runBlock(g, x.a);
         tvtest::runBlock(g, x.n);
         tvtest::runBlock(g, x.b);
         return x.chart;
       },
       1},
      {"the nested chart's block has a group of its own",
       [&] {
         Built x = build(true);
         std::uint64_t g = group();
         tvtest::runBlock(g, x.a);
         tvtest::runBlock(g, x.b);
         tvtest::runBlock(group(), x.n);
         return x.chart;
       },
       1},
      {"the nested chart's block runs in the task",
       [&] {
         Built x = build(true);
         tvtest::runBlock(group(), x.a);
         tvtest::runBlock(cycle, x.n);
         return x.chart;
       },
       0},
      {"a block's second entry lies in a group with a foreign block",
       [&] {
         // A's first group holds only A, but its second one also holds a foreign block. The check
         // must look at all groups a block runs in and not stop at the first good one.
         Built x = build(false);
         tvtest::runBlock(group(), x.a);
         std::uint64_t g2 = group();
         tvtest::runBlock(g2, foreign());
         tvtest::runBlock(g2, x.a);
         return x.chart;
       },
       0},
      {"after a refusal the next chart is judged on its own",
       [&] {
         // Same start as the row before, but without the second group. The previous answer was 0,
         // so a 1 here shows that nothing from that check was carried over.
         Built x = build(false);
         tvtest::runBlock(group(), x.a);
         return x.chart;
       },
       1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::uint64_t checked = k.make();
    EXPECT_EQ(scd(checked), k.suitable);
  }
}

TEST_F(Y5Program, ScdCheckRefusalsAndFailures) {
  std::int32_t suitable = -1;
  tvtest::Word w = read(gl_Y5Chart4SCDCheck(b1, &suitable, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_CHART);
  EXPECT_EQ(w.location, 5);
  w = read(gl_Y5Chart4SCDCheck(chart, nullptr, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 2);

  // Gives the chart one block in a group of its own, so that an undisturbed check answers 1 and
  // passes through each of the steps made to fail below.
  const std::uint64_t g = tvtest::makeRunGroup(cycle, "GX");
  tvtest::runBlock(g, b1);
  // The group's run-sequence walk makes the last tms_PcLinkNext call of a
  // check (the server reads links through it too).
  quassel_ctl_CallCounting(1);
  EXPECT_EQ(scd(chart), 1);
  const std::string counts = quassel_ctl_CallCounts();
  quassel_ctl_CallCounting(0);
  // The trailing space keeps the search from matching tms_PcLinkNextWithFilter. The number read
  // after the name becomes the index of the call to fail: a count of 12 would make the 12th call
  // fail.
  const std::string::size_type at = counts.find("tms_PcLinkNext ");
  ASSERT_NE(at, std::string::npos) << counts;
  const int groupWalk = std::stoi(counts.substr(at + std::string("tms_PcLinkNext ").size()));
  // server selects which of the two control interfaces injects the failure. The location tells at
  // which step the check gave up, while the error id must come through unchanged.
  struct Failure {
    bool server;
    const char* function;
    int nth;
    std::uint16_t location;
  } failures[] = {
      {true, "srv_ReplicationIdGet", 1, 5},
      {false, "tms_PcLinkNextWithFilter", 1, 5},
      {true, "srv_ProcGroupIdsDependsOnObjectGet", 1, 35},
      {false, "tms_PcLinkNext", groupWalk, 40},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.function);
    if (f.server) morrin_ctl_FailCall(f.function, f.nth, 0x10999);
    else quassel_ctl_FailCall(f.function, f.nth, 0x10999);
    suitable = -1;
    w = read(gl_Y5Chart4SCDCheck(chart, &suitable, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, 0x10999u);
    EXPECT_EQ(w.location, f.location);
    EXPECT_EQ(w.function, 0x31CF3);
    // Both interfaces are reset whichever was used, so that no injected failure reaches the next
    // row.
    morrin_ctl_Reset();
    quassel_ctl_Reset();
  }
  // After four checks that broke off midway, a normal one must again answer 1.
  EXPECT_EQ(scd(chart), 1);
}

// ---- Pool DBs in use -------------------------------------------------------------

TEST_F(Y5Program, InUsePoolDbsAreListedByNumberWithTheirIds) {
  GlPoolDbVector numbers;
  numbers.Add(PoolDbNumber{1, 1});  // the reader clears what was there

  // No pool DB at all.
  tvtest::Word w = read(gl_Y5InUsePoolDbNumbersGet(plant.cpu, &numbers, TV_OWN_TRANSACTION));
  // A CPU without any pool DB gives RES_NO_ITEM, whereas one whose pool DBs are all unused gives
  // success with an empty list.
  EXPECT_EQ(w.id, RES_NO_ITEM);
  EXPECT_EQ(w.location, 50);
  EXPECT_EQ(numbers.Size(), 0);

  // Only unused ones (usage states 0 and 3): success and nothing listed.
  db(300, 2, 0);
  db(301, 2, 3);
  // Its usage state 1 would count as used for a pool DB, so only its kind keeps it off the list.
  db(5, 0, 1);  // a DB of another kind is not walked
  w = read(gl_Y5InUsePoolDbNumbersGet(plant.cpu, &numbers, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(numbers.Size(), 0);

  // Used ones, more than the vector holds inline, made out of number order.
  std::vector<std::pair<std::uint64_t, std::uint16_t>> want;
  // The usage states 1, 2 and 7 all count as used. DBs 300 and 301 are still there and must be
  // skipped between 210 and 400.
  const std::uint64_t d210 = db(210, 2, 1);
  const std::uint64_t d120 = db(120, 2, 2);
  const std::uint64_t d400 = db(400, 2, 1);
  const std::uint64_t d999 = db(999, 2, 7);
  w = read(gl_Y5InUsePoolDbNumbersGet(plant.cpu, &numbers, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  std::vector<std::pair<std::uint64_t, std::uint16_t>> got;
  for (std::int32_t i = 0; i < numbers.Size(); ++i) got.emplace_back(numbers.At(i).id, numbers.At(i).number);
  want = {{d120, 120}, {d210, 210}, {d400, 400}, {d999, 999}};
  EXPECT_EQ(got, want);
}

TEST_F(Y5Program, InUsePoolDbRefusals) {
  GlPoolDbVector numbers;
  tvtest::Word w = read(gl_Y5InUsePoolDbNumbersGet(chart, &numbers, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 10);
  w = read(gl_Y5InUsePoolDbNumbersGet(plant.cpu, nullptr, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 2);

  // A pool key naming a DB that is no longer of the pool kind.
  const std::uint64_t d = db(50, 2, 1);
  {
    tvtest::Tx tx;
    void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), d, &r)).id, 0u);
    // Only the kind in the record changes. The walk still reaches the DB by its key, finds the
    // wrong kind and refuses instead of listing it.
    talvex::rec::y5_db::dbKind.set(r, 1);
    tx.commit();
  }
  w = read(gl_Y5InUsePoolDbNumbersGet(plant.cpu, &numbers, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 40);

  // The altered DB is still present, yet the injected id is expected and not RES_INVALID_VALUE:
  // the failing key step comes before the record's kind is looked at.
  quassel_ctl_FailCall("tms_KeyNext", 1, 0x10999);
  w = read(gl_Y5InUsePoolDbNumbersGet(plant.cpu, &numbers, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0x10999u);
  EXPECT_EQ(w.location, 60);
}

}  // namespace
}  // namespace scd_test
