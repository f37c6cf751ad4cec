// What runs in a task: the entries of a task's or runtime group's run
// sequence in their four record forms, and one object's entry.
#include <cstring>
#include <string>
#include <vector>

#include <morrin.h>
#include <morrin/client/selection.h>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/tasks.h"

namespace task_contents_test {
namespace {

using tvtest::read;
constexpr TvTransaction kOwn = 0xFFFF;

template <typename Record>
bool allZero(const Record& r) {
  const auto* p = reinterpret_cast<const unsigned char*>(&r);
  for (std::size_t i = 0; i < sizeof r; ++i)
    if (p[i]) return false;
  return true;
}

// A Y5 CPU whose task TIMED_500MS runs block B1 (its comment empty: its type
// "TT" has one), runtime group G (phase 1, reduction 4, holding B2) and SFC
// chart S (phase 2, reduction 8), in that order.
class TaskContents : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    plant = tvtest::makePlant(CF_Y5);
    type = tvtest::makeBlockType(plant.cpu, "TT", {{"IN"}}, {{"OUT"}});
    {
      tvtest::Tx tx;
      ASSERT_EQ(read(srv_ObjectCommentSet(tx.h(), type, "type comment")).id, 0u);
      tx.commit();
    }
    chart = tvtest::makeChart(plant.cpu, "C1");
    b1 = tvtest::makeBlock(chart, type, "B1");
    b2 = tvtest::makeBlock(chart, type, "B2");
    sfc = tvtest::makeChart(plant.cpu, "S", 0, 2, "sfc comment");
    task = tvtest::taskOfCpu(plant.cpu, "TIMED_500MS");
    e1 = tvtest::runBlock(task, b1);
    group = tvtest::makeRunGroup(task, "G", "group comment", 1, 4);
    e2 = tvtest::runBlock(group, b2);
    tvtest::runSfc(task, sfc, 2, 8);
  }
  tvtest::Plant plant;
  std::uint64_t type = 0, chart = 0, b1 = 0, b2 = 0, sfc = 0, task = 0, e1 = 0, e2 = 0, group = 0;
};

TEST_F(TaskContents, ATaskListsItsBlockGroupAndSfcChartInRunOrder) {
  std::uint64_t it = 0;
  OutAsTaskObjectV6_1_1 r;
  TvObjectId object = 0;
  ASSERT_EQ(read(gl_AsTaskObjectsGetV6_1_1(MODE_FIRST, task, &it, &object, &r, kOwn)).id, RES_OK);
  EXPECT_EQ(object, b1);
  EXPECT_EQ(r.head.kind, TV_RUN_ENTRY_BLOCK);
  EXPECT_STREQ(r.head.name, "B1");
  EXPECT_STREQ(r.head.comment, "type comment");
  EXPECT_STREQ(r.head.typeName, "TT");
  EXPECT_STREQ(r.head.chartName, "C1");
  EXPECT_NE(std::string(r.head.chartPath).find("C1"), std::string::npos) << r.head.chartPath;
  EXPECT_NE(std::string(r.head.logicalPath).find("C1"), std::string::npos) << r.head.logicalPath;
  EXPECT_EQ(r.sampleTime, 500);
  EXPECT_EQ(r.phase, 0);
  EXPECT_EQ(r.enable, 0);

  ASSERT_EQ(read(gl_AsTaskObjectsGetV6_1_1(MODE_NEXT, task, &it, &object, &r, kOwn)).id, RES_OK);
  EXPECT_EQ(object, group);
  EXPECT_EQ(r.head.kind, TV_RUN_ENTRY_GROUP);
  EXPECT_STREQ(r.head.name, "G");
  EXPECT_STREQ(r.head.comment, "group comment");
  EXPECT_EQ(r.head.hasEntries, 1);
  EXPECT_EQ(r.head.connected, 0);
  EXPECT_EQ(r.head.typeName[0], '\0');
  EXPECT_EQ(r.phase, 1);
  EXPECT_EQ(r.reduction, 4);
  EXPECT_EQ(r.sampleTime, 500);

  // A walk of the group with its own iterator, between two steps of the task's.
  std::uint64_t inner = 0;
  OutAsTaskObjectV6_1_1 g;
  TvObjectId member = 0;
  ASSERT_EQ(read(gl_AsTaskObjectsGetV6_1_1(MODE_FIRST, group, &inner, &member, &g, kOwn)).id, RES_LAST_ITEM);
  EXPECT_EQ(member, b2);
  EXPECT_STREQ(g.head.name, "B2");
  EXPECT_EQ(g.sampleTime, 500);
  EXPECT_EQ(read(gl_AsTaskObjectsGetV6_1_1(MODE_NEXT, group, &inner, &member, &g, kOwn)).id, RES_NO_ITEM);
  EXPECT_EQ(member, b2) << "the end leaves the object output";

  ASSERT_EQ(read(gl_AsTaskObjectsGetV6_1_1(MODE_NEXT, task, &it, &object, &r, kOwn)).id, RES_LAST_ITEM);
  EXPECT_EQ(object, sfc);
  EXPECT_EQ(r.head.kind, TV_RUN_ENTRY_SFC);
  EXPECT_STREQ(r.head.name, "S");
  EXPECT_STREQ(r.head.comment, "sfc comment");
  EXPECT_EQ(r.phase, 2);
  EXPECT_EQ(r.reduction, 8);
  EXPECT_NE(std::string(r.head.logicalPath).find("S"), std::string::npos);
  EXPECT_EQ(r.head.chartName[0], '\0');

  EXPECT_EQ(read(gl_AsTaskObjectsGetV6_1_1(MODE_NEXT, task, &it, &object, &r, kOwn)).id, RES_NO_ITEM);
  EXPECT_EQ(object, sfc);
  EXPECT_TRUE(allZero(r));
}

// The four forms put the tail fields at their own offsets: a group's switches
// and flags and the task's sample time.
TEST_F(TaskContents, EveryFormCarriesTheGroupFieldsItHas) {
  {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), group, &w)).id, 0u);
    auto* rec = static_cast<std::uint8_t*>(w);
    rec[233] = 3;       // first optimizer switch
    rec[234] = 5;       // second
    rec[236] = 1;       // driver attributes present
    rec[474] = 1;       // enable
    rec[472] = 0x34;    // attribute word
    tx.commit();
  }
  auto second = [&](auto list, auto* record) {
    std::uint64_t it = 0;
    TvObjectId object = 0;
    EXPECT_EQ(read(list(MODE_FIRST, task, &it, &object, record, kOwn)).id, RES_OK);
    EXPECT_EQ(read(list(MODE_NEXT, task, &it, &object, record, kOwn)).id, RES_OK);
    EXPECT_EQ(object, group);
  };
  OutAsTaskObject r0;
  second(gl_AsTaskObjectsGet, &r0);
  EXPECT_EQ(r0.head.attribute, 0x34);
  EXPECT_EQ(r0.sampleTime, 500);
  EXPECT_EQ(r0.phase, 1);
  EXPECT_EQ(r0.reduction, 4);
  OutAsTaskObjectV6_1 r1;
  second(gl_AsTaskObjectsGetV6_1, &r1);
  EXPECT_EQ(r1.optimizer1, 3);
  EXPECT_EQ(r1.optimizer2, 5);
  EXPECT_EQ(r1.driverAttrs, 1);
  EXPECT_EQ(r1.sampleTime, 500);
  EXPECT_EQ(r1.reduction, 4);
  OutAsTaskObjectV6_1_1 r2;
  second(gld_AsTaskObjectsGetV6_1_1, &r2);
  EXPECT_EQ(r2.enable, 1);
  EXPECT_EQ(r2.optimizer1, 3);
  EXPECT_EQ(r2.driverAttrs, 1);
  EXPECT_EQ(r2.phase, 1);
  OutAsTaskObjectV8_2 r3;
  std::uint64_t it = 0;
  TvObjectId object = 0, chartOut = 4242;
  ASSERT_EQ(read(gl_AsTaskObjectsGetV8_2(MODE_FIRST, task, &it, &object, &chartOut, &r3, kOwn)).id, RES_OK);
  EXPECT_EQ(chartOut, chart) << "a block sets its chart";
  chartOut = 4242;
  ASSERT_EQ(read(gl_AsTaskObjectsGetV8_2(MODE_NEXT, task, &it, &object, &chartOut, &r3, kOwn)).id, RES_OK);
  EXPECT_EQ(chartOut, 4242u) << "a plain group leaves the chart output";
  EXPECT_EQ(r3.enable, 1);
  EXPECT_EQ(r3.optimizer2, 5);
  EXPECT_EQ(r3.managed, 0);
  EXPECT_EQ(r3.driverAttrs, 1);
  EXPECT_EQ(r3.sampleTime, 500);
  EXPECT_EQ(r3.reduction, 4);
  EXPECT_EQ(r3.head.chartName[0], '\0');
}

// A managed chart's groups report the chart, its paths and managed flag and
// set the chart output, whether the root group, a further group or a group
// below one.
TEST_F(TaskContents, AManagedChartsGroupsReportTheirChart) {
  std::uint64_t managed = tvtest::makeChart(plant.cpu, "M1");
  std::uint64_t cycle = tvtest::taskOfCpu(plant.cpu, "CYCLE");
  std::uint64_t root = tvtest::managedGroup(managed, cycle);
  std::uint64_t further = tvtest::managedGroup(managed, task);
  std::uint64_t below = tvtest::managedGroup(managed, task, further);
  EXPECT_NE(root, further);
  EXPECT_EQ(tvtest::managedGroup(managed, cycle), root) << "the chart's group in a task is found again";
  struct Case {
    std::uint64_t in;
    std::uint64_t group;
  };
  for (Case k : {Case{cycle, root}, Case{task, further}, Case{task, below}}) {
    OutAsTaskObjectV8_2 r;
    TvObjectId chartOut = 0;
    auto w = read(gl_AsTaskObjectAttrGetV8_2(k.in, k.group, &chartOut, &r, kOwn));
    ASSERT_EQ(w.id, 0u);
    EXPECT_EQ(chartOut, managed);
    EXPECT_EQ(r.head.kind, TV_RUN_ENTRY_GROUP);
    EXPECT_STREQ(r.head.chartName, "M1");
    EXPECT_EQ(r.managed, 1);
    EXPECT_NE(std::string(r.head.chartPath).find("M1"), std::string::npos);
    EXPECT_NE(std::string(r.head.logicalPath).find("M1"), std::string::npos);
  }
  // The list finds the further group in the task and sets the chart output.
  std::uint64_t it = 0;
  OutAsTaskObjectV8_2 r;
  TvObjectId object = 0, chartOut = 0;
  std::uint32_t code = 0;
  int n = 0;
  do {
    chartOut = 0;
    code = read(gl_AsTaskObjectsGetV8_2(n ? MODE_NEXT : MODE_FIRST, task, &it, &object, &chartOut, &r, kOwn)).id;
  } while (object != further && ++n < 10 && code == RES_OK);
  EXPECT_EQ(object, further);
  EXPECT_EQ(chartOut, managed);
  EXPECT_STREQ(r.head.chartName, "M1");
  // The server refuses a group two levels below the chart's, a parent of no
  // managed chart and a chart that is not managed.
  {
    tvtest::Tx tx;
    std::uint64_t body = 0, plainBody = 0, made = 0;
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), managed, &body)).id, 0u);
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), chart, &plainBody)).id, 0u);
    std::uint8_t stamp[6] = {};
    EXPECT_EQ(read(srv_JixProcGroupAdd(tx.h(), body, task, below, stamp, &made)).id, RES_WRONG_CONTAINER);
    EXPECT_EQ(read(srv_JixProcGroupAdd(tx.h(), body, task, group, stamp, &made)).id, RES_WRONG_CONTAINER);
    EXPECT_EQ(read(srv_JixProcGroupAdd(tx.h(), plainBody, task, 0, stamp, &made)).id, RES_NOT_SUPPORTED);
    EXPECT_EQ(made, 0u);
  }
  // The older form reads the same group without chart data.
  OutAsTaskObjectV6_1_1 old;
  ASSERT_EQ(gl_AsTaskObjectAttrGet(task, further, &old, kOwn), 0u);
  EXPECT_EQ(old.head.chartName[0], '\0');
}

TEST_F(TaskContents, OneObjectsEntryInATask) {
  OutAsTaskObjectV6_1_1 r;
  // A block, the SFC chart (or its body) and the group, each as its entry.
  ASSERT_EQ(gl_AsTaskObjectAttrGet(task, b1, &r, kOwn), 0u);
  EXPECT_EQ(r.head.kind, TV_RUN_ENTRY_BLOCK);
  EXPECT_STREQ(r.head.name, "B1");
  EXPECT_EQ(r.sampleTime, 500);
  ASSERT_EQ(gld_AsTaskObjectAttrGet(task, sfc, &r, kOwn), 0u);
  EXPECT_EQ(r.head.kind, TV_RUN_ENTRY_SFC);
  EXPECT_EQ(r.reduction, 8);
  ASSERT_EQ(gl_AsTaskObjectAttrGet(task, group, &r, kOwn), 0u);
  EXPECT_EQ(r.head.kind, TV_RUN_ENTRY_GROUP);
  // B2 runs in the group, within the task.
  ASSERT_EQ(gl_AsTaskObjectAttrGet(task, b2, &r, kOwn), 0u);
  EXPECT_STREQ(r.head.name, "B2");
  // The V8_2 reader leaves the chart output 0 for a block.
  OutAsTaskObjectV8_2 r8;
  TvObjectId chartOut = 99;
  ASSERT_EQ(gld_AsTaskObjectAttrGetV8_2(task, b1, &chartOut, &r8, kOwn), 0u);
  EXPECT_EQ(chartOut, 0u);
  EXPECT_STREQ(r8.head.chartName, "C1");

  // A block that runs only in another task: 0x1000F, a zero record, and the
  // own transaction committed (none left open; the fixture checks).
  std::uint64_t b3 = tvtest::makeBlock(chart, type, "B3");
  tvtest::runBlock(tvtest::taskOfCpu(plant.cpu, "CYCLE"), b3);
  std::memset(&r, 0x5A, sizeof r);
  auto w = read(gl_AsTaskObjectAttrGet(task, b3, &r, kOwn));
  EXPECT_EQ(w.id, 0x1000Fu);
  EXPECT_TRUE(allZero(r));
  // In a caller's transaction the answer leaves the transaction usable.
  TvTransaction t = 0;
  ASSERT_EQ(gl_TransactionBegin(&t, kOwn), 0u);
  EXPECT_EQ(read(gl_AsTaskObjectAttrGetV8_2(task, b3, &chartOut, &r8, t)).id, 0x1000Fu);
  EXPECT_EQ(gl_TransactionCommit(t), 0u);
}

TEST_F(TaskContents, BadInputGivesACodeAndChangesNothing) {
  std::string before = quassel_ctl_Dump();
  std::uint64_t it = 0;
  TvObjectId object = 0, chartOut = 0;
  OutAsTaskObject r0;
  OutAsTaskObjectV6_1 r1;
  OutAsTaskObjectV6_1_1 r2;
  OutAsTaskObjectV8_2 r3;
  struct Case {
    const char* what;
    TvResult result;
    std::uint32_t code;
  };
  Case cases[] = {
      {"list of a block", gl_AsTaskObjectsGet(MODE_FIRST, b1, &it, &object, &r0, kOwn), RES_WRONG_KIND},
      {"next after the refused start", gl_AsTaskObjectsGet(MODE_NEXT, task, &it, &object, &r0, kOwn),
       RES_INVALID_VALUE},
      {"list of a CPU", gl_AsTaskObjectsGetV6_1(MODE_FIRST, plant.cpu, &it, &object, &r1, kOwn), RES_WRONG_KIND},
      {"list, null iterator", gl_AsTaskObjectsGetV6_1_1(MODE_FIRST, task, nullptr, &object, &r2, kOwn),
       RES_INVALID_VALUE},
      {"list, null object", gld_AsTaskObjectsGetV6_1_1(MODE_FIRST, task, &it, nullptr, &r2, kOwn),
       RES_INVALID_VALUE},
      {"list, null chart", gl_AsTaskObjectsGetV8_2(MODE_FIRST, task, &it, &object, nullptr, &r3, kOwn),
       RES_INVALID_VALUE},
      {"entry of a Jix chart", gl_AsTaskObjectAttrGet(task, chart, &r2, kOwn), RES_WRONG_KIND},
      {"entry of a CPU", gl_AsTaskObjectAttrGet(task, plant.cpu, &r2, kOwn), RES_WRONG_KIND},
      {"entry in a group as task", gld_AsTaskObjectAttrGet(group, b2, &r2, kOwn), RES_NOT_AS_TASK},
      {"entry in a block as task", gl_AsTaskObjectAttrGetV8_2(b1, b1, &chartOut, &r3, kOwn), RES_NOT_AS_TASK},
      {"entry, null record", gl_AsTaskObjectAttrGet(task, b1, nullptr, kOwn), RES_INVALID_VALUE},
      {"entry, null chart", gld_AsTaskObjectAttrGetV8_2(task, b1, nullptr, &r3, kOwn), RES_INVALID_VALUE},
  };
  for (const Case& k : cases) EXPECT_EQ(read(k.result).id, k.code) << k.what;
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

// A container that is gone: RES_CONTAINER_GONE. The two oldest forms abort an
// own transaction on it, the others commit; none leaves one open.
TEST_F(TaskContents, AContainerThatIsGone) {
  std::uint64_t gone = tvtest::makeRunGroup(task, "G2");
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(tms_ObjectDelete(tx.h(), gone)).id, 0u);
    tx.commit();
  }
  std::uint64_t it = 0;
  TvObjectId object = 0, chartOut = 0;
  OutAsTaskObject r0;
  OutAsTaskObjectV6_1 r1;
  OutAsTaskObjectV6_1_1 r2;
  OutAsTaskObjectV8_2 r3;
  EXPECT_EQ(read(gl_AsTaskObjectsGet(MODE_FIRST, gone, &it, &object, &r0, kOwn)).id, RES_CONTAINER_GONE);
  EXPECT_EQ(read(gl_AsTaskObjectsGetV6_1(MODE_FIRST, gone, &it, &object, &r1, kOwn)).id, RES_CONTAINER_GONE);
  EXPECT_EQ(read(gl_AsTaskObjectsGetV6_1_1(MODE_FIRST, gone, &it, &object, &r2, kOwn)).id, RES_CONTAINER_GONE);
  EXPECT_EQ(read(gl_AsTaskObjectsGetV8_2(MODE_FIRST, gone, &it, &object, &chartOut, &r3, kOwn)).id,
            RES_CONTAINER_GONE);
  // Within a caller's transaction the code shows whether the frame took it as
  // an end (the newer forms) or as a failure (the older): either way the
  // caller's transaction stays open and usable.
  TvTransaction t = 0;
  ASSERT_EQ(gl_TransactionBegin(&t, kOwn), 0u);
  EXPECT_EQ(read(gl_AsTaskObjectsGetV8_2(MODE_FIRST, gone, &it, &object, &chartOut, &r3, t)).id, RES_CONTAINER_GONE);
  EXPECT_EQ(gl_TransactionCommit(t), 0u);
}

// An empty task ends at once; an element whose run kind is neither block nor
// SFC chart is an inconsistent store.
TEST_F(TaskContents, AnEmptyTaskAndAnInconsistentElement) {
  std::uint64_t it = 0;
  TvObjectId object = 7;
  OutAsTaskObject r;
  EXPECT_EQ(read(gl_AsTaskObjectsGet(MODE_FIRST, tvtest::taskOfCpu(plant.cpu, "STARTUP"), &it, &object, &r, kOwn)).id,
            RES_NO_ITEM);
  EXPECT_EQ(object, 7u);
  {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), e1, &w)).id, 0u);
    static_cast<std::uint8_t*>(w)[106] = 3;
    tx.commit();
  }
  it = 0;
  EXPECT_EQ(read(gl_AsTaskObjectsGet(MODE_FIRST, task, &it, &object, &r, kOwn)).id, RES_DB_INCONSISTENT);
}

// A failing callee reaches the caller with its error id.
TEST_F(TaskContents, FailuresOfCalleesReachTheCaller) {
  for (const char* function : {"srv_FBehaviourCheck", "srv_ObjectPathGet", "srv_LogicalPathGet",
                               "srv_ReplicationIdGet"}) {
    morrin_ctl_Reset();
    morrin_ctl_FailCall(function, 1, RES_NO_MEMORY);
    std::uint64_t it = 0;
    TvObjectId object = 0, chartOut = 0;
    OutAsTaskObjectV8_2 r;
    auto w = read(gl_AsTaskObjectsGetV8_2(MODE_FIRST, task, &it, &object, &chartOut, &r, kOwn));
    EXPECT_EQ(w.id, RES_NO_MEMORY) << function;
    EXPECT_EQ(w.function, 0x307E7) << function;
  }
}

// The objects a task runs, in run order, as the entry list gives them.
std::vector<std::uint64_t> runOrder(std::uint64_t task) {
  std::vector<std::uint64_t> out;
  std::uint64_t it = 0;
  for (int mode = MODE_FIRST, n = 0; n < 20; mode = MODE_NEXT, ++n) {
    OutAsTaskObject r;
    TvObjectId object = 0;
    std::uint32_t e = read(gl_AsTaskObjectsGet(mode, task, &it, &object, &r, kOwn)).id;
    if (e != RES_OK && e != RES_LAST_ITEM) break;
    out.push_back(object);
    if (e == RES_LAST_ITEM) break;
  }
  return out;
}

// Groups are made with a name free among the program's tasks and groups, and
// placed, moved or left in place in a task's run sequence.
TEST_F(TaskContents, TheServerMakesAndPlacesGroups) {
  auto record = [](const char* name) {
    std::vector<std::uint8_t> r(SRV_PROC_GROUP_CREATE_SIZE, 0);
    std::memcpy(r.data() + SRV_PGC_NAME, name, std::strlen(name));
    std::uint16_t reduction = 2;
    std::memcpy(r.data() + SRV_PGC_REDUCTION, &reduction, 2);
    return r;
  };
  tvtest::Tx tx;
  std::uint64_t g2 = 0;
  EXPECT_EQ(read(srv_ProcGroupCreate(tx.h(), task, record("G").data(), &g2)).id, RES_NAME_IN_USE);
  EXPECT_EQ(read(srv_ProcGroupCreate(tx.h(), task, record("CYCLE").data(), &g2)).id, RES_NAME_IN_USE);
  EXPECT_EQ(read(srv_ProcGroupCreate(tx.h(), b1, record("G2").data(), &g2)).id, RES_NOT_AS_TASK);
  EXPECT_EQ(g2, 0u);
  ASSERT_EQ(read(srv_ProcGroupCreate(tx.h(), task, record("G2").data(), &g2)).id, 0u);
  ASSERT_EQ(read(srv_ObjectAsTaskAssign(tx.h(), g2, task, e1, 0)).id, 0u);
  EXPECT_EQ(read(srv_ObjectAsTaskAssign(tx.h(), g2, task, e1, 0)).id, SRV_ASSIGN_IN_PLACE);
  EXPECT_EQ(read(srv_ObjectAsTaskAssign(tx.h(), g2, task, e1, 2)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(srv_ObjectAsTaskAssign(tx.h(), group, task, e2, 0)).id, RES_WRONG_CONTAINER)
      << "a group into its own run sequence";
  EXPECT_EQ(read(srv_ObjectAsTaskAssign(tx.h(), g2, tvtest::taskOfCpu(plant.cpu, "CYCLE"), e1, 0)).id,
            RES_WRONG_CONTAINER);
  tx.commit();
  EXPECT_EQ(runOrder(task), (std::vector<std::uint64_t>{b1, g2, group, sfc}));
  {
    tvtest::Tx move;
    ASSERT_EQ(read(srv_ObjectAsTaskAssign(move.h(), g2, task, task, 0)).id, 0u);
    move.commit();
  }
  EXPECT_EQ(runOrder(task), (std::vector<std::uint64_t>{g2, b1, group, sfc}));
  // Into the group, after B2.
  {
    tvtest::Tx move;
    ASSERT_EQ(read(srv_ObjectAsTaskAssign(move.h(), g2, task, e2, 0)).id, 0u);
    move.commit();
  }
  EXPECT_EQ(runOrder(task), (std::vector<std::uint64_t>{b1, group, sfc}));
  EXPECT_EQ(runOrder(group), (std::vector<std::uint64_t>{b2, g2}));
}

// The server converts both ways between an object and its element in a task,
// through the object's own elements.
TEST_F(TaskContents, TheServerConvertsBetweenObjectAndElement) {
  tvtest::Tx tx(TM_READ);
  std::uint64_t id = b2;
  ASSERT_EQ(read(srv_ObjectProcSeqElemIdConvert(tx.h(), task, &id)).id, 0u);
  EXPECT_EQ(id, e2);
  id = b2;
  ASSERT_EQ(read(srv_ObjectProcSeqElemIdConvert(tx.h(), group, &id)).id, 0u);
  EXPECT_EQ(id, e2);
  id = e2;
  ASSERT_EQ(read(srv_ObjectProcSeqElemIdConvert(tx.h(), 0, &id)).id, 0u);
  EXPECT_EQ(id, b2);
  id = b1;
  EXPECT_EQ(read(srv_ObjectProcSeqElemIdConvert(tx.h(), group, &id)).id, SRV_RUN_ELEM_NOT_IN_CONTAINER);
  EXPECT_EQ(id, b1);
  id = b1;
  EXPECT_EQ(read(srv_ObjectProcSeqElemIdConvert(tx.h(), tvtest::taskOfCpu(plant.cpu, "CYCLE"), &id)).id,
            SRV_RUN_ELEM_NOT_IN_CONTAINER);
  id = plant.cpu;
  EXPECT_EQ(read(srv_ObjectProcSeqElemIdConvert(tx.h(), task, &id)).id, RES_WRONG_KIND);
}

}  // namespace
}  // namespace task_contents_test
