// Chart listing: the chart iterators by start object, the bulk reader over
// host descriptors and the bulk block queries.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <records/chart.h>
#include <records/jix_body.h>

#include "host/thc_control.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace charts_listing_test {
namespace {

using tvtest::read;

// The chart readers are stepped with MODE_FIRST and MODE_NEXT and keep their position between
// calls themselves. The tests therefore check the codes at the end of an iteration as closely as
// the records, and host relations are cleared around each test.
class ChartListing : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    host_ctl_ThcReset();
    plant = tvtest::makePlant();
  }
  void TearDown() override {
    host_ctl_ThcReset();
    Fixture::TearDown();
  }

  // Every chart an iteration delivers, by name, and the final code.
  struct Walk {
    // codes has one entry more than names when an iteration ends normally, because the step that
    // finds nothing is recorded too.
    std::vector<std::string> names;
    std::vector<std::uint32_t> codes;
  };
  static Walk walk(std::uint64_t start) {
    Walk w;
    OutChart out;
    TvObjectId chart = 0;
    // The limit of 50 steps ends the test if an iteration never reports its end. No test here
    // makes that many charts.
    for (int mode = MODE_FIRST, i = 0; i < 50; mode = MODE_NEXT, ++i) {
      TvResult r = gl_ChartsGet(mode, start, out, chart, TV_OWN_TRANSACTION);
      w.codes.push_back(read(r).id);
      // RES_LAST_CHART brings a valid chart, so the walk takes it and steps once more. A complete
      // walk thus ends with RES_LAST_CHART followed by RES_NO_CHART.
      if (read(r).id != RES_OK && read(r).id != RES_LAST_CHART) break;
      w.names.push_back(out.name);
    }
    return w;
  }

  tvtest::Plant plant;
};

TEST_F(ChartListing, OneChartFromProjectAndCpu) {
  std::uint64_t made = tvtest::makeChart(plant.cpu, "Only", 0, 1, "the one chart");
  for (std::uint64_t start : {plant.project, plant.cpu}) {
    OutChart out;
    // The fill makes every byte non-zero, so a field the reader fails to write cannot pass as an
    // empty or zero one.
    std::memset(&out, 0x5A, sizeof out);
    TvObjectId chart = 0;
    TvResult r = gl_ChartsGet(MODE_FIRST, start, out, chart, TV_OWN_TRANSACTION);
    // With a single chart the first step is also the last, so RES_OK never appears.
    EXPECT_EQ(read(r).id, RES_LAST_CHART);
    EXPECT_EQ(chart, made);
    EXPECT_STREQ(out.name, "Only");
    EXPECT_EQ(out.kind, 1);
    EXPECT_STREQ(out.comment, "the one chart");
    EXPECT_EQ(out.flag, 0);
    EXPECT_EQ(out.hasSubCharts, 0);
    r = gl_ChartsGet(MODE_NEXT, start, out, chart, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, RES_NO_CHART);
    EXPECT_EQ(read(r).location, 11);
    // The id is cleared with the record, so a caller that ignores the code does not keep working
    // on the previous chart.
    EXPECT_EQ(chart, 0u);
    // The record is zeroed whole at the end: no byte of the 0x5A fill is left.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&out);
    EXPECT_EQ(std::count(bytes, bytes + sizeof out, 0), static_cast<long>(sizeof out));
  }
}

// Five charts on two CPUs, one nested, are walked from each kind of start. Nested charts appear in
// the project and CPU lists like the others, but a chart as start gives only those below it.
TEST_F(ChartListing, ProjectListsEveryCpuCpuListsItsOwn) {
  std::uint64_t other = tvtest::makeCpu(plant.project, tvtest::uniqueName("C").c_str(), 0);
  std::uint64_t a = tvtest::makeChart(plant.cpu, "A");
  tvtest::makeChart(plant.cpu, "B");
  tvtest::makeChart(other, "X");
  std::uint64_t foreign = tvtest::makeChart(other, "Y");
  tvtest::makeChart(other, "Z", foreign);

  Walk project = walk(plant.project);
  EXPECT_EQ(project.names, (std::vector<std::string>{"A", "B", "X", "Y", "Z"}));
  EXPECT_EQ(project.codes.back(), RES_NO_CHART);
  // Five charts give six codes, four RES_OK, then RES_LAST_CHART and RES_NO_CHART, so size minus 2
  // is index 4, the step that delivered Z.
  EXPECT_EQ(project.codes[project.codes.size() - 2], RES_LAST_CHART);

  Walk cpu = walk(plant.cpu);
  EXPECT_EQ(cpu.names, (std::vector<std::string>{"A", "B"}));
  Walk otherCpu = walk(other);
  EXPECT_EQ(otherCpu.names, (std::vector<std::string>{"X", "Y", "Z"}));

  // From a chart of the other CPU: its sub-charts only, nothing of this CPU.
  Walk sub = walk(foreign);
  EXPECT_EQ(sub.names, (std::vector<std::string>{"Z"}));
  // A chart with nothing below it gives the end code on the first step, with no RES_LAST_CHART
  // before it.
  EXPECT_EQ(walk(a).codes, (std::vector<std::uint32_t>{RES_NO_CHART}));
}

// The flag is computed from the charts a reader would show, so making the only nested chart
// virtual changes the answer for its parent too.
TEST_F(ChartListing, SubChartFlagAndVirtualChartsAreFiltered) {
  std::uint64_t outer = tvtest::makeChart(plant.cpu, "Outer");
  std::uint64_t inner = tvtest::makeChart(plant.cpu, "Inner", outer);
  OutChart out;
  TvObjectId chart = 0;
  // RES_OK and not RES_LAST_CHART: the reader already knows on the first step that another chart
  // follows.
  ASSERT_EQ(read(gl_ChartsGet(MODE_FIRST, plant.cpu, out, chart, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(chart, inner);  // keys are ordered by name
  EXPECT_EQ(out.hasSubCharts, 0);
  ASSERT_EQ(read(gl_ChartsGet(MODE_NEXT, plant.cpu, out, chart, TV_OWN_TRANSACTION)).id, RES_LAST_CHART);
  EXPECT_EQ(chart, outer);
  EXPECT_EQ(out.hasSubCharts, 1);

  // A virtual chart is left out by the readers' filters, and its parent no
  // longer counts it as a sub-chart.
  {
    tvtest::Tx tx;
    void* rec = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), inner, &rec)), 0u);
    talvex::rec::chart::virtualFlag.set(rec, 1);
    tx.commit();
  }
  EXPECT_EQ(walk(plant.cpu).names, (std::vector<std::string>{"Outer"}));
  // With Inner filtered out, Outer is the first and the last chart at once. The reader has to look
  // past filtered charts before it can say which is the last.
  ASSERT_EQ(read(gl_ChartsGet(MODE_FIRST, plant.project, out, chart, TV_OWN_TRANSACTION)).id, RES_LAST_CHART);
  EXPECT_EQ(out.hasSubCharts, 0);
  EXPECT_EQ(walk(outer).codes, (std::vector<std::uint32_t>{RES_NO_CHART}));
}

TEST_F(ChartListing, RefusedStartsAndOutputs) {
  std::uint64_t type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN"}}, {});
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "C1");
  std::uint64_t block = tvtest::makeBlock(chart, type, "B1");
  OutChart out;
  // A value no call should return, so that the 0 checked after the refusal must have been written
  // by the reader.
  TvObjectId id = 99;
  std::string before = quassel_ctl_Dump();
  TvResult r = gl_ChartsGet(MODE_FIRST, block, out, id, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_SCOPE);
  EXPECT_EQ(id, 0u);
  // A refused start leaves nothing to continue.
  id = 99;
  r = gl_ChartsGet(MODE_NEXT, plant.project, out, id, TV_OWN_TRANSACTION);
  // A missing iteration is an error, not an end: the code is RES_INVALID_VALUE here and
  // RES_NO_CHART only after charts have run out.
  EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
  EXPECT_EQ(id, 0u);
  // Null outputs.
  EXPECT_EQ(read(gld_ChartsGet(MODE_FIRST, plant.project, nullptr, &id, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gld_ChartsGet(MODE_FIRST, plant.project, &out, nullptr, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gl_ChartsGetV6_0(MODE_FIRST, plant.project, 3, nullptr, &id, TV_OWN_TRANSACTION)).id,
            RES_INVALID_VALUE);
  EXPECT_EQ(read(gl_ChartsAllGet(MODE_FIRST, plant.project, nullptr, &id, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

// gld_ChartsGet takes pointers and gl_ChartsGet references, but both move one shared position: the
// first step through one is continued by the other.
TEST_F(ChartListing, LightTwinSharesTheIteration) {
  tvtest::makeChart(plant.cpu, "L1");
  tvtest::makeChart(plant.cpu, "L2");
  OutChart out;
  TvObjectId chart = 0;
  ASSERT_EQ(read(gld_ChartsGet(MODE_FIRST, plant.cpu, &out, &chart, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_STREQ(out.name, "L1");
  ASSERT_EQ(read(gl_ChartsGet(MODE_NEXT, plant.cpu, out, chart, TV_OWN_TRANSACTION)).id, RES_LAST_CHART);
  EXPECT_STREQ(out.name, "L2");
}

// A step from another CPU goes on over the first CPU's chart list with the
// other CPU as the filter's criterion: none of the rest is the other's.
TEST_F(ChartListing, NextStepFromAnotherCpuFiltersByThatCpu) {
  std::uint64_t other = tvtest::makeCpu(plant.project, tvtest::uniqueName("C").c_str(), 0);
  tvtest::makeChart(plant.cpu, "A");
  tvtest::makeChart(plant.cpu, "B");
  tvtest::makeChart(other, "X");
  OutChart out;
  TvObjectId chart = 0;
  // Both steps run in the same transaction, so the store does not change between them and only the
  // start object differs.
  tvtest::Tx tx(TM_READ);
  ASSERT_EQ(read(gl_ChartsGet(MODE_FIRST, plant.cpu, out, chart, tx.h())).id, RES_OK);
  EXPECT_STREQ(out.name, "A");
  TvResult r = gl_ChartsGet(MODE_NEXT, other, out, chart, tx.h());
  EXPECT_EQ(read(r).id, RES_NO_CHART);
  EXPECT_EQ(chart, 0u);
  // Back on the first CPU from its start: both charts again.
  EXPECT_EQ(walk(plant.cpu).names, (std::vector<std::string>{"A", "B"}));
}

// The CPU of a chart follows its program's link to the CPU: a walk made while
// that link is gone finds no chart of the CPU, and one after the undo finds
// them again.
TEST_F(ChartListing, CpuWalkFollowsTheProgramLinkThroughChangeAndUndo) {
  tvtest::makeChart(plant.cpu, "A");
  tvtest::makeChart(plant.cpu, "B");
  // Walked once before the change, so that anything the reader remembers about the charts' CPU is
  // already in place when the link goes.
  EXPECT_EQ(walk(plant.cpu).names, (std::vector<std::string>{"A", "B"}));
  {
    tvtest::Tx tx;
    std::uint64_t program = 0;
    // Confirms that the link exists, so the deletion below really removes something.
    ASSERT_EQ(read(tms_InverseLinkGet(tx.h(), ILK_REPLICATION, plant.cpu, &program)).id, 0u);
    ASSERT_EQ(read(tms_InverseLinkDelete(tx.h(), ILK_REPLICATION, plant.cpu)).id, 0u);
    OutChart out;
    TvObjectId chart = 0;
    // Called with tx.h(), since the deleted link is visible only inside this uncommitted
    // transaction.
    EXPECT_EQ(read(gl_ChartsGet(MODE_FIRST, plant.cpu, out, chart, tx.h())).id, RES_NO_CHART);
    // The undo, not a commit: the walk after it has to find the charts again, so nothing
    // remembered from the changed state may survive.
    tx.abort();
  }
  EXPECT_EQ(walk(plant.cpu).names, (std::vector<std::string>{"A", "B"}));
}

// Charts of one CPU's list whose owners differ: each is judged by its own
// owner's CPU, also when the walk meets them one after another in an
// unchanged store.
TEST_F(ChartListing, CpuWalkJudgesEachChartByItsOwnOwner) {
  std::uint64_t other = tvtest::makeCpu(plant.project, tvtest::uniqueName("C").c_str(), 0);
  tvtest::makeChart(plant.cpu, "A");
  std::uint64_t b = tvtest::makeChart(plant.cpu, "B");
  tvtest::makeChart(plant.cpu, "C");
  // Sets the starting point: all three belong to the CPU until the owner of B is changed.
  EXPECT_EQ(walk(plant.cpu).names, (std::vector<std::string>{"A", "B", "C"}));
  tvtest::Tx tx;
  std::uint64_t otherProgram = 0;
  ASSERT_EQ(read(tms_InverseLinkGet(tx.h(), ILK_REPLICATION, other, &otherProgram)).id, 0u);
  // Only the owner changes. B keeps its place in the CPU's key list between A and C, so it is met
  // by the walk and has to be rejected by the filter alone.
  ASSERT_EQ(read(tms_ObjectOwnerSet(tx.h(), b, otherProgram)).id, 0u);
  // The second round repeats the walk with nothing changed in between. An answer remembered for
  // one chart must not be applied to its neighbour, in either round.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::string> names;
    OutChart out;
    TvObjectId chart = 0;
    for (int mode = MODE_FIRST, i = 0; i < 10; mode = MODE_NEXT, ++i) {
      std::uint32_t e = read(gl_ChartsGet(mode, plant.cpu, out, chart, tx.h())).id;
      if (e != RES_OK && e != RES_LAST_CHART) break;
      names.push_back(out.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A", "C"}));
  }
  tx.abort();
  EXPECT_EQ(walk(plant.cpu).names, (std::vector<std::string>{"A", "B", "C"}));
}

// Names and comments that fill their fields arrive whole and terminated.
TEST_F(ChartListing, FullWidthNameAndCommentArriveWhole) {
  // 22 and 256 are the full lengths. The output fields have one byte more, 23 and 257, for the
  // terminator.
  const std::string name(22, 'N');
  const std::string comment(256, 'c');
  tvtest::makeChart(plant.cpu, name.c_str(), 0, 1, comment.c_str());
  tvtest::makeChart(plant.cpu, "Z", 0, 1, "");
  for (std::uint64_t start : {plant.cpu, plant.project}) {
    OutChart out;
    std::memset(&out, 0x5A, sizeof out);
    TvObjectId chart = 0;
    ASSERT_EQ(read(gl_ChartsGet(MODE_FIRST, start, out, chart, TV_OWN_TRANSACTION)).id, RES_OK);
    // Building the string with the field's size compares every byte, so a missing terminator or a
    // leftover 0x5A is noticed where a plain string comparison would stop early.
    EXPECT_EQ(std::string(out.name, sizeof out.name), name + '\0');
    EXPECT_EQ(std::string(out.comment, sizeof out.comment), comment + '\0');
    ASSERT_EQ(read(gl_ChartsGet(MODE_NEXT, start, out, chart, TV_OWN_TRANSACTION)).id, RES_LAST_CHART);
    // out is not refilled before this step, so it still held 22 letters N and 256 of the comment.
    // One letter and 22 zeros show that the longer texts before were cleared completely.
    EXPECT_EQ(std::string(out.name, sizeof out.name), "Z" + std::string(22, '\0'));
    EXPECT_EQ(std::string(out.comment, sizeof out.comment), std::string(257, '\0'));
  }
}

// The fail-safe behaviour a chart reader reports is its own body's byte.
TEST_F(ChartListing, FailSafeBehaviourIsTheChartBodys) {
  std::uint64_t safe = tvtest::makeChart(plant.cpu, "Safe");
  tvtest::makeChart(plant.cpu, "Plain");
  {
    tvtest::Tx tx;
    std::uint64_t body = 0;
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), safe, &body)).id, 0u);
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), body, &w)).id, 0u);
    // Written to the body of Safe only. Plain keeps 0, so a reader that took the byte from the
    // wrong body would give both the same value or swap them.
    talvex::rec::jix_body::behaviour.set(w, 1);
    tx.commit();
  }
  // Both starts are tried, since the value has to be right whether the charts are found through
  // the CPU or through the project.
  for (std::uint64_t start : {plant.cpu, plant.project}) {
    std::vector<std::pair<std::string, std::int32_t>> seen;
    OutChart out;
    TvObjectId chart = 0;
    for (int mode = MODE_FIRST, i = 0; i < 10; mode = MODE_NEXT, ++i) {
      std::uint32_t e = read(gl_ChartsGet(mode, start, out, chart, TV_OWN_TRANSACTION)).id;
      if (e != RES_OK && e != RES_LAST_CHART) break;
      seen.emplace_back(out.name, out.fBehaviour);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::int32_t>>{{"Plain", 0}, {"Safe", 1}}));  // by name
  }
}

TEST_F(ChartListing, CallersTransactionIsNeitherCommittedNorAborted) {
  tvtest::Tx tx(TM_READ);
  OutChart out;
  TvObjectId chart = 0;
  // The plant has no chart, so the very first step already reports the end. That is the case in
  // which a reader might be tempted to close the transaction.
  EXPECT_EQ(read(gl_ChartsGet(MODE_FIRST, plant.project, out, chart, tx.h())).id, RES_NO_CHART);
  // Still open: the test's own abort succeeds.
  tx.abort();
}

// The hierarchy record adds the path to name and kind. Besides the overload of gl_ChartsGet,
// gl_ChartsAllGet fills it too, but accepts fewer kinds of start object.
TEST_F(ChartListing, HierarchyFormWithLogicalPath) {
  std::uint64_t outer = tvtest::makeChart(plant.cpu, "Top", 0, 1, "top chart");
  tvtest::makeChart(plant.cpu, "Sub", outer);
  OutHierarchy out;
  TvObjectId chart = 0;
  TvResult r = gl_ChartsGet(MODE_FIRST, outer, out, chart, TV_OWN_TRANSACTION);
  ASSERT_EQ(read(r).id, RES_LAST_CHART);
  // A location is set even though the step delivered a chart, so a non-zero word alone does not
  // mean failure here.
  EXPECT_EQ(read(r).location, 47);
  EXPECT_STREQ(out.name, "Sub");
  EXPECT_EQ(out.kind, 1);
  std::string path = out.logicalPath;
  // Only the tail is compared, because the path's beginning depends on the plant's own names.
  EXPECT_NE(path.find("\\Top\\Sub"), std::string::npos) << path;

  r = gl_ChartsAllGet(MODE_FIRST, plant.cpu, &out, &chart, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_OK);
  // Started at the CPU, the nested chart is listed as well, and before its parent, since Sub sorts
  // before Top.
  EXPECT_STREQ(out.name, "Sub");
  r = gl_ChartsAllGet(MODE_NEXT, plant.cpu, &out, &chart, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_LAST_CHART);
  EXPECT_STREQ(out.name, "Top");
  EXPECT_STREQ(out.comment, "top chart");
  EXPECT_EQ(read(gl_ChartsAllGet(MODE_NEXT, plant.cpu, &out, &chart, TV_OWN_TRANSACTION)).id, RES_NO_CHART);
  // A folder or chart is no start of the key-only reader.
  EXPECT_EQ(read(gl_ChartsAllGet(MODE_FIRST, outer, &out, &chart, TV_OWN_TRANSACTION)).id, RES_NOT_SCOPE);
}

// The kinds argument combines bits: 1 selects charts of kind 1, 2 those of kind 2, and 3 both.
TEST_F(ChartListing, VersionSixByChartKinds) {
  tvtest::makeChart(plant.cpu, "J1", 0, 1);
  tvtest::makeChart(plant.cpu, "S1", 0, 2);
  struct Case {
    std::int32_t kinds;
    std::vector<std::string> want;
  };
  for (const Case& k : {Case{1, {"J1"}}, Case{2, {"S1"}}, Case{3, {"J1", "S1"}}}) {
    for (std::uint64_t start : {plant.project, plant.cpu}) {
      std::vector<std::string> names;
      OutChart out;
      TvObjectId chart = 0;
      // There is no step limit because this version signals the end only with RES_NO_CHART. Any
      // other code but RES_OK ends the test through the assertion.
      for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
        TvResult r = gl_ChartsGetV6_0(mode, start, k.kinds, &out, &chart, TV_OWN_TRANSACTION);
        if (read(r).id == RES_NO_CHART) break;
        ASSERT_EQ(read(r).id, RES_OK);  // never a last-chart code
        names.push_back(out.name);
      }
      EXPECT_EQ(names, k.want) << k.kinds;
      EXPECT_EQ(chart, 0u);
    }
  }
  OutChart out;
  TvObjectId chart = 0;
  // 0 selects no kind and 4 is beyond the two known bits. Both are refused alike, but the location
  // shows the start: 11 for the project and 13 for a CPU.
  for (std::int32_t kinds : {0, 4}) {
    TvResult r = gl_ChartsGetV6_0(MODE_FIRST, plant.project, kinds, &out, &chart, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, RES_NOT_SUPPORTED);
    EXPECT_EQ(read(r).location, 11);
    r = gl_ChartsGetV6_0(MODE_FIRST, plant.cpu, kinds, &out, &chart, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).location, 13);
  }
}

TEST_F(ChartListing, BulkOverThcDescriptors) {
  std::uint64_t a = tvtest::makeChart(plant.cpu, "TA", 0, 1, "first");
  std::uint64_t b = tvtest::makeChart(plant.cpu, "TB", 0, 2);
  // Ties the host's number 7 to chart a. The descriptors below carry only such numbers, so the
  // reader depends on these relations to reach the charts.
  host_ctl_ThcRelate(7, a);
  host_ctl_ThcRelate(8, b);
  GlTodVector descriptors;
  tagTOD d{};
  d.objectType = TOD_TYPE_THC;
  d.objectId = 7;
  descriptors.Add(d);
  d.objectId = 8;
  descriptors.Add(d);
  GlChartVector records;
  GlIdVector ids;
  // Preset to a wrong count, so that the 2 checked below must come from the call.
  std::uint16_t found = 99;
  // The first argument is the number of descriptors to use, the 3 asks for both chart kinds.
  // Records and ids are filled in step: entry 0 of each belongs to descriptor 7, entry 1 to
  // descriptor 8.
  TvResult r = gl_ChartsGetV6_1(2, &descriptors, 0, 3, &found, &records, &ids, TV_OWN_TRANSACTION);
  ASSERT_EQ(r, 0u);
  ASSERT_EQ(found, 2);
  ASSERT_EQ(ids.Size(), 2);
  EXPECT_EQ(ids[0], a);
  EXPECT_EQ(ids[1], b);
  ASSERT_EQ(records.Size(), 2);
  EXPECT_STREQ(records[0].name, "TA");
  EXPECT_STREQ(records[0].comment, "first");
  EXPECT_EQ(records[1].kind, 2);

  // More descriptors asked for than given: refused, nothing appended.
  GlChartVector none;
  GlIdVector noIds;
  // Three are asked for but the vector holds two, so the count is refused at location 3. An empty
  // vector, below, is refused at 2.
  r = gl_ChartsGetV6_1(3, &descriptors, 0, 3, &found, &none, &noIds, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(r).location, 3);
  EXPECT_EQ(noIds.Size(), 0);
  GlTodVector empty;
  r = gl_ChartsGetV6_1(1, &empty, 0, 3, &found, &none, &noIds, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).location, 2);
}

// A descriptor may also name a stored object. It then acts as a start, and the charts below it are
// returned, not the object itself.
TEST_F(ChartListing, BulkBelowADatabaseObject) {
  std::uint64_t top = tvtest::makeChart(plant.cpu, "DTop");
  tvtest::makeChart(plant.cpu, "DSub", top);
  tvtest::makeChart(plant.cpu, "DSfc", top, 2);
  tagTOD d{};
  {
    tvtest::Tx tx(TM_READ);
    OD od;
    ASSERT_EQ(rms_ErrorIdGet(srv_ObjectId_2_OD(tx.h(), top, &od)), 0u);
    // The object descriptor is laid over the front of the general one. d was zeroed before, so the
    // bytes behind it are defined, and OD must never grow larger than tagTOD.
    std::memcpy(&d, &od, sizeof od);
  }
  GlTodVector descriptors;
  descriptors.Add(d);
  GlChartVector records;
  GlIdVector ids;
  std::uint16_t found = 0;
  // Two charts lie below DTop, but kinds is 1, so DSfc with kind 2 is left out and one remains.
  ASSERT_EQ(gl_ChartsGetV6_1(1, &descriptors, 0, 1, &found, &records, &ids, TV_OWN_TRANSACTION), 0u);
  ASSERT_EQ(found, 1);
  EXPECT_STREQ(records[0].name, "DSub");

  // A CPU's descriptor lists the CPU's charts from its project's list.
  GlTodVector cpuDescriptor;
  {
    tvtest::Tx tx(TM_READ);
    OD od;
    ASSERT_EQ(rms_ErrorIdGet(srv_ObjectId_2_OD(tx.h(), plant.cpu, &od)), 0u);
    std::memcpy(&d, &od, sizeof od);
  }
  cpuDescriptor.Add(d);
  GlChartVector cpuRecords;
  GlIdVector cpuIds;
  ASSERT_EQ(gl_ChartsGetV6_1(1, &cpuDescriptor, 0, 3, &found, &cpuRecords, &cpuIds, TV_OWN_TRANSACTION), 0u);
  // DTop, DSub and DSfc: from a CPU the nested charts count as well, and 3 lets both kinds
  // through.
  EXPECT_EQ(found, 3);
}

// The same two blocks are asked for through a host descriptor and directly by chart id. They were
// made with the numbers 0 and 1, by which the fourth argument of gl_BlocksGet selects.
TEST_F(ChartListing, BlockQueries) {
  std::uint64_t type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN"}}, {{"OUT"}});
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "BQ");
  std::uint64_t b1 = tvtest::makeBlock(chart, type, "B1", 0);
  std::uint64_t b2 = tvtest::makeBlock(chart, type, "B2", 1);
  host_ctl_ThcRelate(11, chart);

  GlTodVector descriptors;
  tagTOD d{};
  d.objectType = TOD_TYPE_THC;
  d.objectId = 11;
  descriptors.Add(d);
  GlIdVector ids;
  std::uint16_t found = 0;
  // 0xFFFF matches both numbers, so it acts as "no restriction".
  ASSERT_EQ(gl_BlocksGet(1, &descriptors, 2, 0xFFFF, 0, &found, &ids, TV_OWN_TRANSACTION), 0u);
  ASSERT_EQ(found, 2);
  EXPECT_EQ(ids[0], b1);
  EXPECT_EQ(ids[1], b2);
  GlIdVector one;
  // 1 leaves only B2, the block that was made with that number.
  ASSERT_EQ(gl_BlocksGet(1, &descriptors, 2, 1, 0, &found, &one, TV_OWN_TRANSACTION), 0u);
  ASSERT_EQ(found, 1);
  EXPECT_EQ(one[0], b2);
  // Descriptor 0 must be a Thc object.
  descriptors[0].objectType = 5;
  TvResult r = gl_BlocksGet(1, &descriptors, 2, 0xFFFF, 0, &found, &ids, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(r).location, 5);

  // A new vector, so its size counts the results of the call below and nothing from the earlier
  // queries.
  GlIdVector all;
  ASSERT_EQ(gl_BlocksGet2(chart, 0xFFFF, 0, &found, &all, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(found, 2);
  EXPECT_EQ(all.Size(), 2);
}

TEST_F(ChartListing, DeletingAChartDropsItsThcRelations) {
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "Rel");
  host_ctl_ThcRelate(12, chart);
  // Confirms the starting state; without it a relation that was never made would let the check
  // after the delete pass.
  ASSERT_EQ(host_ctl_ThcRelationCount(chart), 1u);
  ASSERT_EQ(read(gl_ChartDelete(0, chart, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(host_ctl_ThcRelationCount(chart), 0u);
}

// A property record too short to hold a comment leaves the comment empty; a
// failed size look-up of that record is a failure, never an empty comment.
TEST_F(ChartListing, ShortPropertyRecordLeavesTheCommentEmptyAndItsFailedLookUpFails) {
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "Short", 0, 1, "");
  {
    // Replaces the chart's property object by a tiny one. An existing link has to go first, then
    // the new object is created with the chart as owner, linked, and committed for the readers'
    // own transactions.
    tvtest::Tx tx;
    std::uint64_t property = 0;
    ASSERT_EQ(read(srv_PropertyIdGet(tx.h(), chart, &property)).id, 0u);
    if (property) {
      ASSERT_EQ(read(tms_InverseLinkDelete(tx.h(), ILK_PROPERTY, chart)).id, 0u);
    }
    // 8 is the record's size, too small for a comment, so the reader has to compare sizes before
    // it touches that field.
    ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_PROPERTY, 8, chart, &property)).id, 0u);
    ASSERT_EQ(read(tms_InverseLinkSet(tx.h(), ILK_PROPERTY, chart, property)).id, 0u);
    tx.commit();
  }
  OutChart out;
  TvObjectId found = 0;
  TvResult r = gl_ChartsGet(MODE_FIRST, plant.cpu, out, found, TV_OWN_TRANSACTION);
  ASSERT_EQ(read(r).id, RES_LAST_CHART);
  EXPECT_EQ(found, chart);
  EXPECT_STREQ(out.comment, "");

  constexpr std::uint32_t kPlanted = 0x60736;
  // The same chart is read again, now with the size look-up failing. The planted code must reach
  // the caller unchanged.
  quassel_ctl_FailCall("tms_ObjectSizeGet", 1, kPlanted);
  r = gl_ChartsGet(MODE_FIRST, plant.cpu, out, found, TV_OWN_TRANSACTION);
  // Lifted before the result is checked, so the injected failure cannot spill over into later
  // calls.
  quassel_ctl_Reset();
  EXPECT_EQ(read(r).id, kPlanted);
}

// Names and comments of every length around the 8-byte words the reader
// measures them in (and the fields' full widths) arrive whole, terminated and
// zero-padded to the field's end, over every output byte the reader is given.
TEST_F(ChartListing, TextsOfEveryLengthAroundAWordArriveWhole) {
  struct Case {
    std::size_t name, comment;
  };
  // The lengths sit just below, on and just above multiples of 8, such as 7, 8, 9 and 63, 64, 65,
  // where an error in counting whole words would show. 22 and 256 fill the fields, and a comment
  // of length 0 is included.
  const Case cases[] = {{1, 0},   {7, 1},   {8, 7},    {9, 8},    {13, 9},   {14, 15},  {15, 16},
                        {16, 17}, {17, 63}, {21, 64},  {22, 65},  {2, 247},  {3, 248},  {4, 249},
                        {5, 255}, {6, 256}};
  std::map<std::uint64_t, std::pair<std::string, std::string>> made;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // A letter of its own per chart (distinct names), the comment's bytes
    // varying along it.
    std::string name(cases[i].name, char('a' + i));
    std::string comment;
    // The letters run through the alphabet from a start that differs per chart: for i = 2 the
    // comment begins with C and returns to A at k = 24. Since 26 is no multiple of 8, a word
    // copied twice or to the wrong place does not look right by chance.
    for (std::size_t k = 0; k < cases[i].comment; ++k) comment += char('A' + (i + k) % 26);
    // Filed under the chart's id, so the loop below needs no assumption about the order in which
    // charts arrive.
    made[tvtest::makeChart(plant.cpu, name.c_str(), 0, 1, comment.c_str())] = {name, comment};
  }
  for (std::uint64_t start : {plant.cpu, plant.project}) {
    std::size_t seen = 0;
    TvObjectId chart = 0;
    // Allows one chart more than were made. A reader that repeats itself therefore ends the loop
    // and fails the count below instead of running forever.
    for (int mode = MODE_FIRST; seen <= made.size(); mode = MODE_NEXT) {
      OutChart out;
      // Refilled for each chart, so zeros behind a short text come from this step and not from an
      // earlier one.
      std::memset(&out, 0x5A, sizeof out);
      const std::uint32_t id = read(gl_ChartsGet(mode, start, out, chart, TV_OWN_TRANSACTION)).id;
      if (id != RES_OK && id != RES_LAST_CHART) break;
      ++seen;
      auto it = made.find(chart);
      ASSERT_NE(it, made.end());
      const auto& [name, comment] = it->second;
      // The expected field is the text plus zeros up to its full size: a name of 7 letters is
      // followed by 16 zero bytes, 23 in all.
      EXPECT_EQ(std::string(out.name, sizeof out.name), name + std::string(sizeof out.name - name.size(), '\0'));
      EXPECT_EQ(std::string(out.comment, sizeof out.comment),
                comment + std::string(sizeof out.comment - comment.size(), '\0'))
          << comment.size();
      if (id == RES_LAST_CHART) break;
    }
    // Catches an iteration that ended early, which the comparisons inside the loop would not
    // notice.
    EXPECT_EQ(seen, made.size()) << start;
  }
}

}  // namespace
}  // namespace charts_listing_test
