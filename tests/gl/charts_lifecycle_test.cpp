// Chart life cycle: creation in its versions, the listeners' veto, deletion and
// renaming.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>
#include <string>

#include <morrin/charts/eleset.h>
#include <morrin/client/selection.h>
#include <records/chart.h>
#include <records/jix_body.h>
#include <records/property.h>
#include <talvex/gl_select.h>

#include "pendrick/control.h"
#include "support/client.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace charts_lifecycle_test {
namespace {

using tvtest::read;

// Each test calls the gl_Chart functions against a plant of its own, then checks two things: the
// result word, split by read into id, location and function, and what the store holds afterwards.
// For refusals, quassel_ctl_Dump is compared before and after the call, so a leftover of a
// half-done operation fails the test even if the code returned is right.
class ChartLifecycle : public tvtest::Fixture {
 protected:
  // The plant is made last, after the reset, so no answer scripted by an earlier test can
  // interfere with building it.
  void SetUp() override {
    Fixture::SetUp();
    pendrick_ctl_Reset();
    plant = tvtest::makePlant();
  }
  // The reset runs before the base teardown because a handler registered by a test may hold a
  // pointer to a local of that test, and that local is already gone here.
  void TearDown() override {
    pendrick_ctl_Reset();
    Fixture::TearDown();
  }

  // Zeroing comes first, so position and chart number are 0 unless a test sets them, and the byte
  // that the bounded copy never reaches ends the name. An empty name is passed on as it is, which
  // the V804 call takes as a request to generate one.
  static ChartCreateInputV804 input(const char* name, std::int32_t kind = 1) {
    ChartCreateInputV804 in;
    std::memset(&in, 0, sizeof in);
    std::strncpy(in.name, name, sizeof in.name - 1);
    in.kind = kind;
    return in;
  }

  // A record field of a stored object, read in a transaction of the test.
  template <typename F>
  auto field(std::uint64_t id, F f) {
    // The record is read inside this local transaction, so f should return a plain value and not a
    // pointer into rec. The plain auto return type hands the caller its own copy to compare.
    tvtest::Tx tx(TM_READ);
    const void* rec = nullptr;
    EXPECT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), id, &rec)), 0u);
    return f(rec);
  }
  // Chart and body are separate objects tied by the replication link. Position, chart number and
  // the count of unplaced items are in the body's record, so tests that check these go through
  // here first.
  std::uint64_t bodyOf(std::uint64_t chart) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t body = 0;
    EXPECT_EQ(rms_ErrorIdGet(srv_ReplicationIdGet(tx.h(), chart, &body)), 0u);
    return body;
  }

  tvtest::Plant plant;
};

// The chart is checked from the outside in: its kind, then the body and property objects reached
// from its id, then its own record, its parent link and its two key entries.
TEST_F(ChartLifecycle, CreateMakesChartBodyPropertyLinksAndBothKeyLists) {
  ChartCreateInput in;
  std::memset(&in, 0, sizeof in);
  std::strcpy(in.name, "Mixer");
  std::strcpy(in.comment, "tank mixer");
  std::strcpy(in.author, "someone");
  in.kind = 1;
  TvObjectId chart = 0;
  TvResult r = gl_ChartCreate(plant.cpu, 0, &in, &chart, TV_OWN_TRANSACTION);
  ASSERT_EQ(r, 0u);  // a success is the word 0
  ASSERT_NE(chart, 0u);

  tvtest::Tx tx(TM_READ);
  std::uint16_t kind = 0;
  // The type query takes no transaction handle, unlike the record reads below, which go through
  // tx.
  tms_ObjectTypeGet(chart, &kind);
  EXPECT_EQ(kind, OK_CHART);
  std::uint64_t body = 0;
  ASSERT_EQ(rms_ErrorIdGet(srv_ReplicationIdGet(tx.h(), chart, &body)), 0u);
  tms_ObjectTypeGet(body, &kind);
  EXPECT_EQ(kind, OK_JIX_BODY);
  std::uint64_t property = 0;
  ASSERT_EQ(rms_ErrorIdGet(srv_PropertyIdGet(tx.h(), chart, &property)), 0u);
  // rec is reused for two objects. The property's texts must be compared before the read of the
  // chart below points rec at another record.
  const void* rec = nullptr;
  ASSERT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), property, &rec)), 0u);
  // Comment and author come from the property object, while name and kind are in the chart's own
  // record.
  EXPECT_TRUE(talvex::rec::property::text.equals(rec, "tank mixer"));
  EXPECT_TRUE(talvex::rec::property::author.equals(rec, "someone"));
  ASSERT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), chart, &rec)), 0u);
  EXPECT_TRUE(talvex::rec::chart::name.equals(rec, "Mixer"));
  EXPECT_EQ(talvex::rec::chart::chartKind.get(rec), 1);

  std::uint64_t parent = 0;
  // The create call got 0 as the parent chart, so the hierarchy link leads straight to the CPU.
  EXPECT_EQ(rms_ErrorIdGet(tms_PcLinkParentGet(tx.h(), LK_HIERARCHY, chart, &parent)), 0u);
  EXPECT_EQ(parent, plant.cpu);
  std::uint64_t found = 0;
  EXPECT_EQ(rms_ErrorIdGet(tms_KeyFind(tx.h(), plant.project, KK_CHART, "Mixer", nullptr, &found)), 0u);
  EXPECT_EQ(found, chart);
  // Cleared so that the second look-up cannot pass on the id left by the first one.
  found = 0;
  EXPECT_EQ(rms_ErrorIdGet(tms_KeyFind(tx.h(), plant.cpu, KK_CHART, "Mixer", nullptr, &found)), 0u);
  EXPECT_EQ(found, chart);
}

// The event is answered by script with one value per round, and each answer must map to its own
// code and location. The calls use TV_OWN_TRANSACTION, so a refusal has to undo the chart that
// already existed when the event was raised.
TEST_F(ChartLifecycle, HookAnswersDecide) {
  struct Case {
    int answer;
    std::uint32_t code;
    std::uint16_t location;
  };
  // Answers 1 and 2 have codes of their own. 7 stands for an answer that is neither of these nor
  // the accepting 0, and it ends in RES_INVALID_VALUE at location 70.
  for (Case k : {Case{1, RES_STOPPED, 50}, Case{2, RES_ABORTED, 60}, Case{7, RES_INVALID_VALUE, 70}}) {
    pendrick_ctl_Script(plant.cpu, "OES_ObjectCreate", k.answer, 0);
    // Taken after scripting and directly before the call, so the comparison below covers the
    // create alone.
    std::string before = quassel_ctl_Dump();
    ChartCreateInput in;
    std::memset(&in, 0, sizeof in);
    std::strcpy(in.name, "Vetoed");
    in.kind = 1;
    TvObjectId chart = 0;
    TvResult r = gl_ChartCreate(plant.cpu, 0, &in, &chart, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, k.code) << k.answer;
    EXPECT_EQ(read(r).location, k.location) << k.answer;
    // No chart, body, property object, link or key remains.
    EXPECT_EQ(quassel_ctl_Dump(), before) << k.answer;
    // One call per create: a refused creation neither asks again nor raises the event for a second
    // object.
    EXPECT_EQ(pendrick_ctl_Calls(plant.cpu, "OES_ObjectCreate"), 1) << k.answer;
    // Clears the script and the call count. Without it the count checked in the second round would
    // be 2.
    pendrick_ctl_Reset();
  }
}

// A registered handler records what it is given while the create is still running. The values are
// compared only afterwards, when the id of the finished chart is known.
TEST_F(ChartLifecycle, HookSeesTheNewChartUnderItsParent) {
  struct Seen {
    std::uint64_t parent = 0, object = 0;
    std::uint16_t kind = 0;
  } seen;
  // The lambda captures nothing and reaches the local seen through the user pointer, so seen has
  // to live for as long as events can be raised in this test.
  pendrick_ctl_Register(
      plant.cpu, "OES_ObjectCreate",
      [](const PendrickEvent* e, void* user) {
        auto* s = static_cast<Seen*>(user);
        s->parent = e->objects[0];
        s->object = e->objects[1];
        // Asked inside the handler on purpose: OK_CHART here proves that the chart already exists
        // when the listener decides, and is not just announced by id.
        tms_ObjectTypeGet(s->object, &s->kind);
        // 0 accepts the creation. Any other answer scripted in HookAnswersDecide makes the create
        // fail.
        return 0;
      },
      &seen);
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "Seen");
  EXPECT_EQ(seen.object, chart);
  EXPECT_EQ(seen.parent, plant.cpu);
  EXPECT_EQ(seen.kind, OK_CHART);
}

// Each row breaks one condition of an otherwise usable call. Code and location together tell which
// check answered, since several rows share a location and two share a code.
TEST_F(ChartLifecycle, RefusalsChangeNothing) {
  // Serves two rows: its body is the parent of a wrong kind, and its name is the one already in
  // use.
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "Taken");
  struct Case {
    const char* what;
    std::uint64_t cpu;
    std::uint64_t parent;
    const char* name;
    std::int32_t kind;
    std::uint32_t code;
    std::uint16_t location;
  };
  // The names show three different refusals at location 6. The 23 letters are one more than the 22
  // a name may have, "A/B" and the empty name get SRV_NAME_REFUSED, and the leading blank gets
  // SRV_NAME_REFUSED_B.
  const Case cases[] = {
      {"not a CPU", plant.project, 0, "A", 1, RES_WRONG_CONTAINER, 2},
      {"name too long", plant.cpu, 0, "ABCDEFGHIJKLMNOPQRSTUVW", 1, SRV_NAME_TOO_LONG, 6},
      {"malformed name", plant.cpu, 0, "A/B", 1, SRV_NAME_REFUSED, 6},
      {"leading blank", plant.cpu, 0, " AB", 1, SRV_NAME_REFUSED_B, 6},
      {"empty name", plant.cpu, 0, "", 1, SRV_NAME_REFUSED, 6},
      {"kind 3", plant.cpu, 0, "K3", 3, 0x10051, 25},
      {"parent of a wrong kind", plant.cpu, bodyOf(chart), "P", 1, RES_NOT_HIER, 9},
      {"name taken", plant.cpu, 0, "Taken", 1, SRV_NAME_IN_USE, 21},
  };
  for (const Case& k : cases) {
    std::string before = quassel_ctl_Dump();
    ChartCreateInput in;
    std::memset(&in, 0, sizeof in);
    // The field must be wide enough to take all 23 letters of the long name. Cut to 22 it would be
    // a valid name, and the row would no longer reach SRV_NAME_TOO_LONG.
    std::strncpy(in.name, k.name, sizeof in.name - 1);
    in.kind = k.kind;
    TvObjectId out = 0;
    TvResult r = gl_ChartCreate(k.cpu, k.parent, &in, &out, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, k.code) << k.what;
    EXPECT_EQ(read(r).location, k.location) << k.what;
    // The function number is the same for each row, whichever check refused, so it identifies the
    // entry point and not the helper that found the problem.
    EXPECT_EQ(read(r).function, 0x305dc) << k.what;
    EXPECT_EQ(quassel_ctl_Dump(), before) << k.what;
  }
  // Null records: a code, no crash.
  ChartCreateInput in;
  std::memset(&in, 0, sizeof in);
  TvObjectId out = 0;
  EXPECT_EQ(read(gl_ChartCreate(plant.cpu, 0, nullptr, &out, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
  // The zeroed input has an empty name, which the table above shows is refused with
  // SRV_NAME_REFUSED. Getting RES_INVALID_VALUE instead shows that the null output is noticed
  // before the name is looked at.
  EXPECT_EQ(read(gl_ChartCreate(plant.cpu, 0, &in, nullptr, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
}

// The input record is the caller's memory. The create may read the texts up to their terminator
// but must not clean up or pad what follows in the fields.
TEST_F(ChartLifecycle, CallersTextIsNotPadded) {
  ChartCreateInput in;
  // Must precede the assignments: it fills the whole record, kind included, so that a later write
  // of any other value into the unused bytes can be seen.
  std::memset(&in, 'x', sizeof in);
  std::strcpy(in.name, "Pad");
  std::strcpy(in.comment, "c");
  std::strcpy(in.author, "a");
  in.kind = 1;
  TvObjectId chart = 0;
  ASSERT_EQ(read(gl_ChartCreate(plant.cpu, 0, &in, &chart, TV_OWN_TRANSACTION)).id, 0u);
  // The bytes after each text's end are as the caller left them.
  EXPECT_EQ(in.name[4], 'x');
  EXPECT_EQ(in.comment[2], 'x');
  EXPECT_EQ(in.author[2], 'x');
}

// For the V804 call an empty name means "generate one", where gl_ChartCreate refuses it. The
// prefix follows the kind: kind 1 gives JIX1 and kind 2 gives SFC1.
TEST_F(ChartLifecycle, GeneratedNamesAndTheEndOfNames) {
  std::uint64_t parent = tvtest::makeChart(plant.cpu, "Gen");
  ChartCreateInputV804 in = input("");
  TvObjectId chart = 0;
  ASSERT_EQ(read(gl_ChartCreateV804(plant.cpu, 0, &in, &chart, TV_OWN_TRANSACTION)).id, 0u);
  // The generated name is also written back into the caller's record, which is how the caller
  // learns it.
  EXPECT_STREQ(in.name, "JIX1");
  EXPECT_TRUE(field(chart, [](const void* r) { return talvex::rec::chart::name.equals(r, "JIX1"); }));
  in = input("", 2);
  ASSERT_EQ(read(gl_ChartCreateV804(plant.cpu, parent, &in, &chart, TV_OWN_TRANSACTION)).id, 0u);
  // The SFC prefix counts for itself: the JIX1 made before does not push this one to 2.
  EXPECT_STREQ(in.name, "SFC1");

  // A name that cannot be generated is refused, and nothing is created.
  in = input("");
  // The record was rebuilt just above because it still held SFC1, and a filled name would not
  // reach the generator. Kind 9 has no prefix to build a name from.
  in.kind = 9;
  std::string before = quassel_ctl_Dump();
  TvResult r = gl_ChartCreateV804(plant.cpu, 0, &in, &chart, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, 0x10051u);
  // The same code as for kind 3 in the refusal table, but at 55 instead of 25, because here the
  // kind already fails while the name is being made.
  EXPECT_EQ(read(r).location, 55);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

// The generator's own code SRV_NAME_FREE does not reach the caller: it comes back as
// SRV_NAME_REFUSED at location 23.
TEST_F(ChartLifecycle, NoNameLeftToGenerate) {
  // Every name the generator can make from the prefix is taken: "JIX" with a
  // number fills the 22 characters only after 10^18 names, so the generator's
  // refusal is reached through a failure injected into it.
  morrin_ctl_FailCall("srv_ObjectNameGenerate", 1, SRV_NAME_FREE);
  ChartCreateInputV804 in = input("");
  TvObjectId chart = 0;
  std::string before = quassel_ctl_Dump();
  TvResult r = gl_ChartCreateV804(plant.cpu, 0, &in, &chart, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, SRV_NAME_REFUSED);
  EXPECT_EQ(read(r).location, 23);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  // The failed generation leaves the caller's name field empty, so the same record can be passed
  // again as a request for a generated name.
  EXPECT_EQ(in.name[0], '\0');
}

// The table pairs the position given with the position stored. Both versions of the call get the
// same record, and the differences between rows lie in x, y and the chart number.
TEST_F(ChartLifecycle, NestedChartPositions) {
  std::uint64_t parent = tvtest::makeChart(plant.cpu, "Outer");
  struct Case {
    int version;
    std::uint16_t x, y, n;
    std::uint16_t wantX, wantY, wantN;
    bool unplaced;
  };
  // With all three at 0 the chart goes to 1,1. With a chart number but no position, as in 0,0,3,
  // it keeps 0,0 and counts as unplaced. In version 701 an incomplete position such as 5,0 is
  // replaced by 1,1 as a whole, so the 5 is not kept.
  const Case cases[] = {
      {804, 0, 0, 0, 1, 1, 0, false}, {804, 0, 0, 3, 0, 0, 3, true}, {804, 5, 6, 2, 5, 6, 2, false},
      {701, 5, 0, 0, 1, 1, 0, false}, {701, 7, 8, 0, 7, 8, 0, false},
  };
  for (const Case& k : cases) {
    // The five charts stay in one CPU's key list together, so each needs a name of its own or the
    // second would be refused as taken.
    ChartCreateInputV804 in = input(tvtest::uniqueName("N").c_str());
    in.posX = k.x;
    in.posY = k.y;
    in.chartNumber = k.n;
    TvObjectId chart = 0;
    TvResult r = k.version == 804
                     ? gl_ChartCreateV804(plant.cpu, parent, &in, &chart, TV_OWN_TRANSACTION)
                     : gl_ChartCreateV701(plant.cpu, parent, reinterpret_cast<ChartCreateInputV701*>(&in), &chart,
                                          TV_OWN_TRANSACTION);
    ASSERT_EQ(read(r).id, 0u);
    // Position and number are read from the body, while the mark for a missing position is in the
    // chart's record.
    std::uint64_t body = bodyOf(chart);
    namespace jb = talvex::rec::jix_body;
    EXPECT_EQ(field(body, [](const void* b) { return jb::posX.get(b); }), k.wantX);
    EXPECT_EQ(field(body, [](const void* b) { return jb::posY.get(b); }), k.wantY);
    EXPECT_EQ(field(body, [](const void* b) { return jb::chartNumber.get(b); }), k.wantN);
    EXPECT_EQ(field(chart, [](const void* c) { return talvex::rec::chart::posUndefined.get(c); }), k.unplaced ? 1 : 0);
  }
  // The one unplaced nested chart is counted by its parent.
  EXPECT_EQ(field(bodyOf(parent), [](const void* b) { return talvex::rec::jix_body::unplacedCount.get(b); }), 1);
  // The chart's record only says whether anything is unplaced, and the number is in the body. In
  // the merge test at the end, a body count of 2 goes with the same 1 here.
  EXPECT_EQ(field(parent, [](const void* c) { return talvex::rec::chart::unplaced.get(c); }), 1);
}

// The counterpart of HookAnswersDecide: with the caller's handle, a veto is reported but nothing
// is undone, because ending the transaction is the caller's right.
TEST_F(ChartLifecycle, CreateInCallersTransactionStaysForTheCaller) {
  // Answer 1 is the one that gives RES_STOPPED. It has to be scripted before the create raises the
  // event.
  pendrick_ctl_Script(plant.cpu, "OES_ObjectCreate", 1, 0);
  tvtest::Tx tx;
  ChartCreateInput in;
  std::memset(&in, 0, sizeof in);
  std::strcpy(in.name, "Kept");
  in.kind = 1;
  TvObjectId chart = 0;
  TvResult r = gl_ChartCreate(plant.cpu, 0, &in, &chart, tx.h());
  EXPECT_EQ(read(r).id, RES_STOPPED);
  std::uint16_t kind = 0;
  tms_ObjectTypeGet(chart, &kind);
  EXPECT_EQ(kind, OK_CHART);  // the caller decides
  tx.abort();
  // kind still holds OK_CHART from the check above, so OK_NONE can only come from this second
  // query.
  tms_ObjectTypeGet(chart, &kind);
  EXPECT_EQ(kind, OK_NONE);
}

// Mode 0 deletes only an empty chart and refuses the others with 0x1000C, at 6 for contents and at
// 8 for a chart of kind 2. Mode 2 deletes these too, along with what they contain.
TEST_F(ChartLifecycle, DeleteByContentsAndMode) {
  std::uint64_t type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN"}}, {{"OUT"}});
  std::uint64_t empty = tvtest::makeChart(plant.cpu, "Empty");
  std::uint64_t full = tvtest::makeChart(plant.cpu, "Full");
  // Kind 2 with nothing put into it by the test, and still mode 0 refuses it.
  std::uint64_t sfc = tvtest::makeChart(plant.cpu, "Seq", 0, 2);
  std::uint64_t block = tvtest::makeBlock(full, type, "B1");
  std::uint64_t nested = tvtest::makeChart(plant.cpu, "Inner", full);

  // One dump covers the three refusals that follow. Nothing between here and the comparison may
  // succeed in changing the store.
  std::string before = quassel_ctl_Dump();
  TvResult r = gl_ChartDelete(0, full, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, 0x1000Cu);
  EXPECT_EQ(read(r).location, 6);
  r = gl_ChartDelete(0, sfc, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, 0x1000Cu);
  EXPECT_EQ(read(r).location, 8);
  r = gl_ChartDelete(0, block, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_CHART);
  EXPECT_EQ(read(r).location, 2);
  EXPECT_EQ(quassel_ctl_Dump(), before);

  // The same mode 0 that refused the other charts is enough for the empty one.
  EXPECT_EQ(read(gl_ChartDelete(0, empty, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(read(gl_ChartDelete(2, full, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(read(gl_ChartDelete(2, sfc, TV_OWN_TRANSACTION)).id, 0u);
  // block and nested were never deleted by a call of their own. They must have gone with full,
  // which held both.
  for (std::uint64_t gone : {empty, full, sfc, block, nested}) {
    std::uint16_t kind = 0;
    kind = tvtest::kindOf(gone);
    EXPECT_EQ(kind, OK_NONE);
  }
  // The names are free again: both key lists lost them.
  tvtest::Tx tx(TM_READ);
  std::uint64_t found = 0;
  EXPECT_EQ(rms_ErrorIdGet(tms_KeyFind(tx.h(), plant.project, KK_CHART, "Full", nullptr, &found)), TMS_KEY_NOT_FOUND);
  // The nested chart had its own entry in the CPU's list, so deleting the outer chart has to
  // remove the keys of the charts below it as well.
  EXPECT_EQ(rms_ErrorIdGet(tms_KeyFind(tx.h(), plant.cpu, KK_CHART, "Inner", nullptr, &found)), TMS_KEY_NOT_FOUND);
}

// The refused names come first and the valid one last, so the chart is still called Old for each
// refusal and New for the checks after the loop.
TEST_F(ChartLifecycle, Rename) {
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "Old");
  tvtest::makeChart(plant.cpu, "Other");
  struct Case {
    const char* name;
    std::uint32_t code;
    std::uint16_t location;
  };
  for (Case k : {Case{"Other", SRV_NAME_IN_USE, 13}, Case{"", SRV_NAME_REFUSED, 13},
                 Case{"ABCDEFGHIJKLMNOPQRSTUVW", SRV_NAME_TOO_LONG, 13}, Case{"New", 0, 0}}) {
    TvResult r = gl_ChartRename(chart, k.name, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, k.code) << k.name;
    // The three refusals share location 13, so only the code tells a taken name from an empty or
    // an overlong one. The successful row expects 0 for both.
    EXPECT_EQ(read(r).location, k.location) << k.name;
  }
  EXPECT_TRUE(field(chart, [](const void* c) { return talvex::rec::chart::name.equals(c, "New"); }));
  // The name is stored twice, in the chart's record and in its body's, and a rename has to keep
  // the two equal.
  EXPECT_TRUE(field(bodyOf(chart), [](const void* b) { return talvex::rec::jix_body::name.equals(b, "New"); }));
  tvtest::Tx tx(TM_READ);
  std::uint64_t found = 0;
  EXPECT_EQ(rms_ErrorIdGet(tms_KeyFind(tx.h(), plant.cpu, KK_CHART, "New", nullptr, &found)), 0u);
  EXPECT_EQ(found, chart);
  // The new name is looked up in the CPU's list and the old one in the project's, so between them
  // the checks touch both lists the chart is entered in.
  EXPECT_EQ(rms_ErrorIdGet(tms_KeyFind(tx.h(), plant.project, KK_CHART, "Old", nullptr, &found)), TMS_KEY_NOT_FOUND);
  // Ends the test's read transaction before the next calls open transactions of their own.
  tx.abort();
  EXPECT_EQ(read(gl_ChartRename(plant.cpu, "X", TV_OWN_TRANSACTION)).id, RES_NOT_CHART);
  EXPECT_EQ(read(gl_ChartRename(chart, nullptr, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
}

// The hierarchy form takes the name in a buffer of GL_CHART_HIER_NAME_SIZE and reports its own
// locations: a taken name is refused at 21, where gl_ChartRename says 13.
TEST_F(ChartLifecycle, HierRename) {
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "Hier");
  tvtest::makeChart(plant.cpu, "Busy");
  char same[GL_CHART_HIER_NAME_SIZE] = "Hier";
  std::string before = quassel_ctl_Dump();
  TvResult r = gl_ChartHierRename(chart, same, TV_OWN_TRANSACTION);
  EXPECT_EQ(r, 0u);
  EXPECT_EQ(quassel_ctl_Dump(), before);  // no stamp update for the same name
  char busy[GL_CHART_HIER_NAME_SIZE] = "Busy";
  r = gl_ChartHierRename(chart, busy, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, SRV_NAME_IN_USE);
  EXPECT_EQ(read(r).location, 21);
  char bad[GL_CHART_HIER_NAME_SIZE] = "a:b";
  r = gl_ChartHierRename(chart, bad, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, SRV_NAME_REFUSED);
  EXPECT_EQ(read(r).location, 5);
  // The name is one just accepted for a chart, so the refusal is due to the object being a CPU.
  EXPECT_EQ(read(gl_ChartHierRename(plant.cpu, same, TV_OWN_TRANSACTION)).id, RES_NOT_CHART);
}

}  // namespace

namespace {

// These tests work on sets of charts: which ones are copied or deleted follows from the selection
// and a source container, not from a list of ids.
class ChartSets : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
  }
  tvtest::Plant plant;
};

TEST_F(ChartSets, RefusedContainersChangeNothing) {
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "SetChart");
  std::string before = quassel_ctl_Dump();
  struct Case {
    std::uint64_t source, target, cpu;
    std::uint16_t location;
  };
  // Each row gets one argument wrong and the location names it: 2 for the source, 3 for the target
  // and 4 for the CPU.
  for (Case k : {Case{chart, plant.project, plant.cpu, 2}, Case{plant.project, plant.cpu, plant.cpu, 3},
                 Case{plant.project, plant.project, plant.project, 4}}) {
    TvResult r = gl_ChartsCopy(k.source, k.target, k.cpu, TV_OWN_TRANSACTION);
    EXPECT_EQ(tvtest::read(r).id, RES_WRONG_KIND);
    EXPECT_EQ(tvtest::read(r).location, k.location);
  }
  // A chart is no source for the delete either, and it is refused with the same code and location
  // as in the copy.
  TvResult r = gl_ChartsDelete(chart, TV_OWN_TRANSACTION);
  EXPECT_EQ(tvtest::read(r).id, RES_WRONG_KIND);
  EXPECT_EQ(tvtest::read(r).location, 2);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

// The names of the charts in a folder, or of every chart of a CPU.
std::vector<std::string> chartsIn(std::uint64_t start) {
  std::vector<std::string> out;
  // The position is not held by the caller: chart and rec are new in each round, so MODE_NEXT
  // continues from what the library remembers of the last call.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    TvObjectId chart = 0;
    OutChart rec{};
    TvResult r = gld_ChartsGet(mode, start, &rec, &chart, TV_OWN_TRANSACTION);
    if (tvtest::read(r).id != RES_OK && tvtest::read(r).id != RES_LAST_CHART) break;
    // RES_LAST_CHART still delivers a chart, so the name is stored before the loop ends. Any other
    // code means there is none to store.
    out.push_back(rec.name);
    if (tvtest::read(r).id == RES_LAST_CHART) break;
  }
  // std::set_difference in the copy test needs sorted ranges.
  std::sort(out.begin(), out.end());
  return out;
}

// Of three charts two are selected. The copy must add exactly two charts to the target, and the
// delete must then remove the two originals and leave the third.
TEST_F(ChartSets, SelectedChartsOfAFolderOrTheProjectAreCopiedAndDeleted) {
  ASSERT_EQ(gl_HierCreate(plant.project, "F", plant.project, 0, TV_OWN_TRANSACTION), 0u);
  ASSERT_EQ(gl_HierCreate(plant.project, "G", plant.project, 0, TV_OWN_TRANSACTION), 0u);
  std::uint64_t f = 0, g = 0;
  {
    HierCursor cursor{};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      TvObjectId child = 0;
      OutObject rec{};
      TvResult r = gl_HiersGet(mode, plant.project, 4, &cursor, &child, &rec, TV_OWN_TRANSACTION);
      // RES_LAST_ITEM also brings a child, so it does not end the loop. The step after it does,
      // with another code.
      if (tvtest::read(r).id != RES_OK && tvtest::read(r).id != RES_LAST_ITEM) break;
      (std::string(rec.name) == "F" ? f : g) = child;
    }
  }
  // Must hold before the table is built: 0 stands for the project there, so a folder that was not
  // found would silently turn the first case into the second.
  ASSERT_NE(f, 0u);
  ASSERT_NE(g, 0u);
  struct Case {
    const char* what;
    std::uint64_t source, target;  // 0: the project
  } cases[] = {{"folder to folder", f, g}, {"project to project", 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::uint64_t source = k.source ? k.source : plant.project, target = k.target ? k.target : plant.project;
    // The first case leaves its copies and its unselected chart behind, so fixed names would
    // collide in the second one.
    std::string a = tvtest::uniqueName("A"), b = tvtest::uniqueName("B"), c = tvtest::uniqueName("C");
    std::uint64_t ca = tvtest::makeChart(plant.cpu, a.c_str()), cb = tvtest::makeChart(plant.cpu, b.c_str());
    std::uint64_t cc = tvtest::makeChart(plant.cpu, c.c_str());
    // Only the folder case moves the charts into F. In the project case they stay where makeChart
    // put them.
    if (k.source) {
      for (std::uint64_t chart : {ca, cb, cc}) ASSERT_EQ(gl_ObjectHierAssign(chart, f, TV_OWN_TRANSACTION), 0u);
    }
    ASSERT_EQ(gl_ObjectSelect(1, ca, TV_OWN_TRANSACTION), 0u);
    ASSERT_EQ(gl_ObjectSelect(2, cb, TV_OWN_TRANSACTION), 0u);
    // The listing takes a folder or a CPU, so for the project case the CPU stands in as the place
    // where copies show up.
    std::vector<std::string> before = chartsIn(k.target ? k.target : plant.cpu);

    TvResult r = gl_ChartsCopy(source, target, plant.cpu, TV_OWN_TRANSACTION);
    ASSERT_EQ(tvtest::read(r).id, RES_OK) << tvtest::read(r).location;
    std::vector<std::string> after = chartsIn(k.target ? k.target : plant.cpu);
    EXPECT_EQ(after.size(), before.size() + 2);
    std::vector<std::string> added;
    // Leaves just the new names. If before is {A1, B1, C1} and after also has a copy of A1 and one
    // of B1, those two copies remain, with A's copy first because both lists are sorted.
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    ASSERT_EQ(added.size(), 2u);
    // rfind from position 0 is a prefix test: the copy's name must start with the original's, but
    // what is added to make it free is left open.
    EXPECT_EQ(added[0].rfind(a, 0), 0u) << added[0];  // the copy of A under a free name
    EXPECT_EQ(added[1].rfind(b, 0), 0u) << added[1];

    // No new selection is made: the delete works on the two originals, which shows that the copy
    // left them selected.
    r = gl_ChartsDelete(source, TV_OWN_TRANSACTION);
    ASSERT_EQ(tvtest::read(r).id, RES_OK) << tvtest::read(r).location;
    for (std::uint64_t gone : {ca, cb})
      EXPECT_EQ(tvtest::read(gl_ObjectCheck(gone, TV_OWN_TRANSACTION)).id, RES_NOT_FOUND);
    EXPECT_EQ(gl_ObjectCheck(cc, TV_OWN_TRANSACTION), 0u) << "not selected, kept";
  }
}

TEST_F(ChartSets, CopyWithNothingSelected) {
  tvtest::makeChart(plant.cpu, "Unselected");
  {
    tvtest::Tx tx;
    // Committed so that the copy's own transaction sees the empty selection. The dump is taken
    // after it, since this step may itself change the store.
    ASSERT_EQ(rms_ErrorIdGet(srv_ObjectSelectionReset(tx.h())), 0u);
    tx.commit();
  }
  std::string before = quassel_ctl_Dump();
  TvResult r = gl_ChartsCopy(plant.project, plant.project, plant.cpu, TV_OWN_TRANSACTION);
  EXPECT_EQ(tvtest::read(r).id, SRV_NOTHING_SELECTED);
  EXPECT_EQ(tvtest::read(r).location, 12);
  EXPECT_EQ(quassel_ctl_Dump(), before);  // the target's stamp update went with the abort
}

}  // namespace

namespace {

// Kept apart from the rename tests above because here a name in use does not lead to a refusal.
class ChartMerge : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
  }
  tvtest::Plant plant;
};

// Renaming to a name in use normally ends in SRV_NAME_IN_USE. If the chart holding it is virtual,
// its contents move to the renamed chart, the virtual chart disappears, and the other keeps its
// old name.
TEST_F(ChartMerge, HierRenameOntoAVirtualChartTakesItsContent) {
  std::uint64_t type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN"}}, {{"OUT"}});
  std::uint64_t real = tvtest::makeChart(plant.cpu, "Real");
  std::uint64_t virt = tvtest::makeChart(plant.cpu, "Virt");
  std::uint64_t block = tvtest::makeBlock(virt, type, "VB", 0, 0, 0);  // unplaced
  std::uint64_t nested = tvtest::makeChart(plant.cpu, "VN", virt);
  {
    tvtest::Tx tx;
    void* rec = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), virt, &rec)), 0u);
    // The flag is set directly in the record, after the chart has been filled, so the block and
    // nested chart are made while Virt is still an ordinary chart.
    talvex::rec::chart::virtualFlag.set(rec, 1);
    tx.commit();
  }
  char name[GL_CHART_HIER_NAME_SIZE] = "Virt";
  ASSERT_EQ(gl_ChartHierRename(real, name, TV_OWN_TRANSACTION), 0u);

  std::uint16_t kind = 0;
  kind = tvtest::kindOf(virt);
  EXPECT_EQ(kind, OK_NONE);
  tms_ObjectTypeGet(block, &kind);
  EXPECT_EQ(kind, OK_BLOCK);
  tms_ObjectTypeGet(nested, &kind);
  EXPECT_EQ(kind, OK_CHART);
  tvtest::Tx tx(TM_READ);
  std::uint64_t body = 0, parent = 0;
  ASSERT_EQ(rms_ErrorIdGet(srv_ReplicationIdGet(tx.h(), real, &body)), 0u);
  // The two kinds of content hang on different links: a block is tied to the chart's body by
  // LK_CONTENT, a nested chart to the chart itself by LK_HIERARCHY. A move has to change both.
  EXPECT_EQ(rms_ErrorIdGet(tms_PcLinkParentGet(tx.h(), LK_CONTENT, block, &parent)), 0u);
  EXPECT_EQ(parent, body);
  EXPECT_EQ(rms_ErrorIdGet(tms_PcLinkParentGet(tx.h(), LK_HIERARCHY, nested, &parent)), 0u);
  EXPECT_EQ(parent, real);
  const void* rec = nullptr;
  ASSERT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), body, &rec)), 0u);
  // The unplaced block and the nested chart (created without a position) came along.
  EXPECT_EQ(talvex::rec::jix_body::unplacedCount.get(rec), 2);
  // From here rec is the chart's record and no longer the body's, so the count above had to be
  // checked first.
  ASSERT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), real, &rec)), 0u);
  EXPECT_EQ(talvex::rec::chart::unplaced.get(rec), 1);
  EXPECT_TRUE(talvex::rec::chart::name.equals(rec, "Real"));
}

}  // namespace
}  // namespace charts_lifecycle_test
