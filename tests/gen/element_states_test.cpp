// The states of DB elements a user's change leaves: the DBs and elements are
// made as a user makes them (the installed server header), loaded as a
// generation leaves them, then each change is made through an export and the
// difference run reads what it delivers: the DBs the difference compiler
// lists and, for each, the elements gen_Y5DbElemsGet hands over in difference
// mode with their states.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <talvex/gen.h>
#include <talvex/gl.h>
#include <talvex/iec.h>
#include <talvex/jix.h>
#include <talvex/jix_pins.h>
#include <talvex/modes.h>
#include <talvex/platform/server.h>

#include <morrin.h>

#include "quassel/control.h"
#include "records/y5_db_elem.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/y5.h"

namespace element_states_test {
namespace {

using tvtest::read;
constexpr TvTransaction kOwn = 0xFFFF;

// The elements a difference-mode walk of a DB delivers: "<element>:<state>".
struct Delivered {
  std::uint64_t element;
  std::int32_t state;
  bool operator==(const Delivered&) const = default;
};
using Elements = std::vector<Delivered>;

Elements differenceWalk(std::uint64_t db, std::uint16_t t) {
  Elements seen;
  OutY5DbElem e;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    const tvtest::Word w = read(gen_Y5DbElemsGet(mode, db, &e, 1, t));
    if (w.id == RES_NO_ITEM) break;
    if (w.id != RES_OK && w.id != RES_LAST_ITEM) {
      ADD_FAILURE() << "gen_Y5DbElemsGet failed " << w.id << " at " << w.location;
      break;
    }
    seen.push_back({e.elementId, e.state});
    if (w.id == RES_LAST_ITEM) break;
  }
  return seen;
}

// A difference run: the DBs the difference compiler lists, each with the
// elements it delivers.
struct DifferenceRun {
  std::vector<std::uint64_t> dbs;
  std::vector<Elements> elements;
};
DifferenceRun g_run;
std::uint64_t g_cpu = 0;
int32_t listedDb(uint16_t, const OutY5DbInfo* db) {
  g_run.dbs.push_back(db->dbId);
  return 0;
}
int32_t differenceRun(uint16_t t, intptr_t) {
  const tvtest::Word w = read(gen_Y5DifferenceDbCodeGenerator(g_cpu, 1, 1, listedDb, t));
  EXPECT_EQ(w.id, RES_OK) << "at " << w.location << " of " << std::hex << w.function;
  for (std::uint64_t db : g_run.dbs) g_run.elements.push_back(differenceWalk(db, t));
  return 0;
}
DifferenceRun differences(std::uint64_t cpu) {
  g_run = DifferenceRun{};
  g_cpu = cpu;
  EXPECT_EQ(read(gen_Y5DifferenceCompiler(cpu, differenceRun, 0, kOwn)).id, RES_OK);
  return g_run;
}

// The state byte of an element as it is stored.
int stateOf(std::uint64_t element) {
  const std::vector<std::uint8_t> r = tvtest::recordBytes(element);
  return r.size() > talvex::rec::y5_db_elem::alteration.off ? r[talvex::rec::y5_db_elem::alteration.off] : -1;
}

// A Y5 CPU with chart C1 of blocks M1 and M2 (type MT: inputs IN1, IN2,
// output OUT), M1's instance DB 30 with the elements of IN1 and IN2, and the
// pool DB 40 whose slot 0 M2.IN1 occupies; everything loaded.
class ElementStates : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    cpu = y5.plant.cpu;
    type = tvtest::makeBlockType(cpu, "MT", {{"IN1", SRV_DT_INT, 0, "0"}, {"IN2", SRV_DT_INT, 0, "0"}},
                                 {{"OUT", SRV_DT_INT}});
    tvtest::mapBlockType(type, OK_Y5_FB, 5);  // an instance DB names its FB
    chart = tvtest::makeChart(cpu, "C1");
    m1 = tvtest::makeBlock(chart, type, "M1");
    m2 = tvtest::makeBlock(chart, type, "M2");
    in1 = tvtest::paraOf(m1, "IN1");
    in2 = tvtest::paraOf(m1, "IN2");
    db = tvtest::makeY5Db(y5.program, 30, 0, m1);
    pool = tvtest::makeY5Db(y5.program, 40, 2);
    tvtest::Tx tx;
    EXPECT_EQ(read(srv_Y5DbElementCreate(tx.h(), db, in1, 0, &e1)).id, 0u);
    EXPECT_EQ(read(srv_Y5DbElementCreate(tx.h(), db, in2, 2, &e2)).id, 0u);
    EXPECT_EQ(read(srv_Y5DbElementCreate(tx.h(), pool, tvtest::paraOf(m2, "IN1"), 0, &slot)).id, 0u);
    tx.commit();
    load();
  }
  // What a generation and its load leave: no flag, no element state.
  void load() {
    tvtest::resetAlterations(cpu);
    for (std::uint64_t d : {db, pool}) ASSERT_EQ(read(gen_Y5BlockLoad(d, kOwn)).id, RES_OK);
  }

  tvtest::Y5Plant y5;
  std::uint64_t cpu = 0, type = 0, chart = 0, m1 = 0, m2 = 0, in1 = 0, in2 = 0, db = 0, pool = 0;
  std::uint64_t e1 = 0, e2 = 0, slot = 0;
};

// The road: each change, made through an export after a load, leaves the
// states the difference run hands over; the next load takes them back.
TEST_F(ElementStates, TheDifferenceRunDeliversWhatEachChangeLeaves) {
  // A new element, made before the load, was loaded with it.
  for (std::uint64_t e : {e1, e2, slot}) EXPECT_EQ(stateOf(e), 0) << e;
  EXPECT_TRUE(differences(cpu).dbs.empty());

  std::uint64_t added = 0;
  struct Case {
    const char* what;
    std::function<TvResult()> change;
    std::vector<std::uint64_t> dbs;  // the DBs to walk
    std::vector<std::function<Elements()>> expected;
    bool listed;  // whether the difference compiler lists the DBs
  };
  const Case cases[] = {
      {"M1.IN1's value",
       [&] {
         char text[257] = "5";
         return gl_ParaValueSet(in1, text, 0, kOwn);
       },
       {db},
       {[&] { return Elements{{e1, SRV_Y5_ELEM_ALTERED}}; }},
       true},
      {"a connection added to M1.IN2",
       [&] {
         InParaConnect request;
         std::memset(&request, 0, sizeof request);
         request.kind = 1;
         TvObjectId connection = 0;
         return jix_ParaConnectSet(in2, tvtest::paraOf(m2, "OUT"), &request, nullptr, &connection, kOwn);
       },
       {db},
       {[&] { return Elements{{e2, SRV_Y5_ELEM_ALTERED}}; }},
       true},
      {"that connection removed",
       [&] {
         InConnectOp op{0, 1};
         return jix_ParaConnectDelete(in2, tvtest::paraOf(m2, "OUT"), &op, kOwn);
       },
       {db},
       {[&] { return Elements{{e2, SRV_Y5_ELEM_ALTERED}}; }},
       true},
      {"an element made for M1.OUT",
       [&] {
         tvtest::Tx tx;
         const TvResult r = srv_Y5DbElementCreate(tx.h(), db, tvtest::paraOf(m1, "OUT"), 4, &added);
         tx.commit();
         return r;
       },
       {db},
       {[&] { return Elements{{added, SRV_Y5_ELEM_NEW}}; }},
       false},
      {"M2 deleted: the pool slot of its input",
       [&] { return iec_BlockDelete(m2, kOwn); },
       {pool},
       {[&] { return Elements{{slot, SRV_Y5_ELEM_DELETED}}; }},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(read(c.change()).id, RES_OK);
    if (c.listed) {
      const DifferenceRun run = differences(cpu);
      ASSERT_EQ(run.dbs, c.dbs);
      EXPECT_EQ(run.elements[0], c.expected[0]());
    }
    tvtest::Tx tx(TM_READ);
    for (std::size_t i = 0; i < c.dbs.size(); ++i) EXPECT_EQ(differenceWalk(c.dbs[i], tx.h()), c.expected[i]());
    tx.abort();
    // The load takes the states back: the next walk delivers nothing.
    load();
    tvtest::Tx after(TM_READ);
    for (std::uint64_t d : c.dbs) EXPECT_TRUE(differenceWalk(d, after.h()).empty());
  }
}

// A state goes with its change: a state that cannot be written fails the
// change, an abort takes it back, an undo and a redo take it and bring it.
TEST_F(ElementStates, StatesComeAndGoWithTheirChange) {
  auto value = [&] {
    OutParaValue out;
    EXPECT_EQ(read(gl_ParaValueGetV7_1(in1, &out, kOwn)).id, 0u);
    return std::string(out.value);
  };
  const std::string before = value();
  char text[257] = "7";
  quassel_ctl_FailCall("quassel_ElementStateMark", 1, RES_NO_MEMORY);
  const tvtest::Word refused = read(gl_ParaValueSet(in1, text, 0, kOwn));
  quassel_ctl_Reset();
  EXPECT_NE(refused.id, 0u) << "the state could not be written";
  EXPECT_EQ(value(), before);
  EXPECT_EQ(stateOf(e1), 0);

  TvTransaction t = 0;
  ASSERT_EQ(read(gl_TransactionBegin(&t, kOwn)).id, 0u);
  std::strcpy(text, "8");
  ASSERT_EQ(read(gl_ParaValueSet(in1, text, 0, t)).id, 0u);
  EXPECT_EQ(stateOf(e1), SRV_Y5_ELEM_ALTERED);
  ASSERT_EQ(read(gl_TransactionAbort(t)).id, 0u);
  EXPECT_EQ(stateOf(e1), 0) << "aborted with the change";

  std::strcpy(text, "9");
  ASSERT_EQ(read(gl_ParaValueSet(in1, text, 0, kOwn)).id, 0u);
  EXPECT_EQ(stateOf(e1), SRV_Y5_ELEM_ALTERED);
  std::uint32_t done = 0;
  ASSERT_EQ(read(gl_UndoRedo(TMS_UNDO, 1, &done)).id, 0u);
  EXPECT_EQ(stateOf(e1), 0) << "undone with the change";
  ASSERT_EQ(read(gl_UndoRedo(TMS_REDO, 1, &done)).id, 0u);
  EXPECT_EQ(stateOf(e1), SRV_Y5_ELEM_ALTERED) << "redone with the change";
}

// Which state a later change leaves on an element that has one: an altered
// element stays new or deleted; a deletion wins over the others.
TEST_F(ElementStates, ALaterChangeKeepsOrOverridesTheState) {
  char text[257] = "3";
  std::uint64_t fresh = 0;  // a second element of M1.IN1, in the pool
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_Y5DbElementCreate(tx.h(), pool, in1, 1, &fresh)).id, 0u);
    tx.commit();
  }
  ASSERT_EQ(stateOf(fresh), SRV_Y5_ELEM_NEW);
  struct Case {
    const char* what;
    std::function<TvResult()> change;
    int freshState, e1State, e2State;
  } cases[] = {
      {"M1.IN1's value: the loaded element altered, the new one stays new",
       [&] { return gl_ParaValueSet(in1, text, 0, kOwn); }, SRV_Y5_ELEM_NEW, SRV_Y5_ELEM_ALTERED, 0},
      {"again: altered stays altered", [&] { return gl_ParaValueSet(in1, text, 0, kOwn); }, SRV_Y5_ELEM_NEW,
       SRV_Y5_ELEM_ALTERED, 0},
      {"M1 deleted: new, altered and loaded elements all deleted", [&] { return iec_BlockDelete(m1, kOwn); },
       SRV_Y5_ELEM_DELETED, SRV_Y5_ELEM_DELETED, SRV_Y5_ELEM_DELETED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(read(c.change()).id, RES_OK);
    EXPECT_EQ(stateOf(fresh), c.freshState);
    EXPECT_EQ(stateOf(e1), c.e1State);
    EXPECT_EQ(stateOf(e2), c.e2State);
  }
}

}  // namespace
}  // namespace element_states_test
