// The used runtime tasks of a Y5 CPU with what the controller access library
// reports about their OBs, with the library's module beside the Talvex
// library: the controller model's answers are scripted through its control;
// the calls into it are traced, scrambled, on "DAU" and "DAU_PARATRACE".
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "os/control.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/scrambled_log.h"
#include "support/tasks.h"
#include "support/tolvane.h"
#include "support/y5.h"
#include "support/temp_folder.h"

namespace y5_task_attr_test {
namespace {

using tvtest::read;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// The event log of this process, named before any line is written (the
// event-log library reads its settings at its first line). Only the process
// that made its folder removes it: a child forked by another test of this
// program that ends with exit() leaves the folder to the parent.
struct EventLog {
  std::string dir, settings, file;
  pid_t owner = 0;
  EventLog() {
    dir = tvtest::makeTempFolder("talvex-y5task");
    if (dir.empty()) return;
    owner = getpid();
    settings = dir + "/settings.ini";
    file = dir + "/trace.log";
    tvtest::useSettings(settings, file, "");
  }
  ~EventLog() {
    if (dir.empty() || owner != getpid()) return;
    std::remove(file.c_str());
    std::remove(settings.c_str());
    rmdir(dir.c_str());
  }
};
EventLog& eventLog() {
  static EventLog log;
  return log;
}
const bool kLogReady = (eventLog(), true);

using Export = TvResult (*)(int32_t, TvObjectId, OutTaskAttr*, TvTransaction);
struct Twin {
  const char* name;
  Export call;
};
const Twin kTwins[] = {{"gl_Y5TaskAttrGet", gl_Y5TaskAttrGet}, {"gld_Y5TaskAttrGet", gld_Y5TaskAttrGet}};

constexpr std::uint32_t kFailure = 1100;  // a code the reader does not expect

class Y5TaskAttr : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    ASSERT_TRUE(kLogReady);
    tvtest::useSettings(eventLog().settings, eventLog().file, "");
    ctl = tvtest::tolvaneControl(TALVEX_TOLVANE_MODULE);
    ASSERT_TRUE(ctl.ok());
    ctl.reset();
    os_ctl_MessageBoxLogClear();
    y5 = tvtest::makeY5Plant();
  }
  void TearDown() override {
    // No walk may keep the model's handles past a test.
    for (const Twin& twin : kTwins) {
      OutTaskAttr out;
      while (read(twin.call(MODE_NEXT, 0, &out, kOwn)).id == RES_OK) {
      }
    }
    Fixture::TearDown();
  }
  // The task with OB 35, with scripted controller data.
  std::uint64_t ob35(bool data = true) {
    std::uint64_t task = tvtest::makeUsedTask(y5.program, "OB35_TASK", 35);
    if (data) {
      ctl.taskResourcesSet(0, 35, 7, 0x12345678u);
      ctl.taskResourcesSet(1, 35, 9, 0x0A0B0C0Du);
      ctl.blockRefSet(35, 4711, 0, 0);
    }
    return task;
  }

  tvtest::TolvaneControl ctl;
  tvtest::Y5Plant y5;
};

struct Got {
  tvtest::Word word;
  OutTaskAttr out;
};
Got call(Export e, std::int32_t mode, std::uint64_t cpu) {
  Got g{};
  std::memset(&g.out, 0x5A, sizeof g.out);
  g.word = read(e(mode, cpu, &g.out, kOwn));
  return g;
}

void expectOut(const OutTaskAttr& got, const OutTaskAttr& want) {
  EXPECT_EQ(got.obNumber, want.obNumber);
  EXPECT_EQ(got.offlineValid, want.offlineValid);
  EXPECT_EQ(got.offlineResource16, want.offlineResource16);
  EXPECT_EQ(got.offlineResource32, want.offlineResource32);
  EXPECT_EQ(got.blockRefValid, want.blockRefValid);
  EXPECT_EQ(got.blockRefValue, want.blockRefValue);
  EXPECT_EQ(got.onlineValid, want.onlineValid);
  EXPECT_EQ(got.onlineResource32, want.onlineResource32);
}

// ---- the walk -------------------------------------------------------------------

// The default tasks run nothing; the one task that runs a group is delivered
// with its OB and what the controller reports, last, and the handles are
// closed again (module first, then program).
TEST_F(Y5TaskAttr, OneUsedTaskComesWithTheControllersValues) {
  ob35();
  for (const Twin& twin : kTwins) {
    SCOPED_TRACE(twin.name);
    ctl.reset();
    ctl.taskResourcesSet(0, 35, 7, 0x12345678u);
    ctl.taskResourcesSet(1, 35, 9, 0x0A0B0C0Du);
    ctl.blockRefSet(35, 4711, 0, 0);
    Got g = call(twin.call, MODE_FIRST, y5.plant.cpu);
    EXPECT_EQ(g.word.id, RES_LAST_TASK);
    EXPECT_EQ(g.word.location, 191);
    EXPECT_EQ(g.word.function, 0x31B76);
    expectOut(g.out, {35, 7, 4711, 1, 0x12345678u, 1, 0x0A0B0C0Du, 1});
    EXPECT_EQ(ctl.openHandles(), 0);
    // The program is opened by the CPU's resource descriptor.
    OD od{};
    ASSERT_EQ(read(gl_ResourceOfflineODGet(y5.plant.cpu, &od, kOwn)).id, 0u);
    char tod[128];
    std::snprintf(tod, sizeof tod, "%d.%d.%d.%d.%d.%d", od.objectType, od.objectId, od.unitType, od.unitId,
                  od.environmentType, od.environmentId);
    EXPECT_EQ(tvtest::callsWithoutResult(ctl.callLog()),
              std::string("y5off_Init\ny5off_ProgramOpen ") + tod + " 0\ny5onl_ModuleOpen " + tod +
                  " 1\ny5off_ModuleTaskResourcesGet 1 35\ny5off_BlockRefAllCreate 1 1 35\n"
                  "y5onl_ModuleTaskResourcesGet 1 35\ny5onl_ModuleCommClose 1\ny5off_ProgramClose 1\n");
    Got next = call(twin.call, MODE_NEXT, 0);
    EXPECT_EQ(next.word.id, RES_NO_TASK);
    EXPECT_EQ(next.word.location, 192);
    expectOut(next.out, {});
  }
}

TEST_F(Y5TaskAttr, TasksComeInRunOrderWithTheHandlesOpenBetweenCalls) {
  ob35();
  tvtest::makeUsedTask(y5.program, "OB36_TASK", 36);
  ctl.taskResourcesSet(0, 36, 1, 2);
  Got first = call(gl_Y5TaskAttrGet, MODE_FIRST, y5.plant.cpu);
  EXPECT_EQ(first.word.id, RES_OK);
  EXPECT_EQ(first.out.obNumber, 35);
  EXPECT_EQ(ctl.openHandles(), 2);
  // The light twin walks on its own.
  Got light = call(gld_Y5TaskAttrGet, MODE_FIRST, y5.plant.cpu);
  EXPECT_EQ(light.word.id, RES_OK);
  EXPECT_EQ(ctl.openHandles(), 4);
  Got second = call(gl_Y5TaskAttrGet, 7, 0);  // any mode but MODE_FIRST continues
  EXPECT_EQ(second.word.id, RES_LAST_TASK);
  expectOut(second.out, {36, 1, 0, 0, 2, 1, 0, 0});
  EXPECT_EQ(ctl.openHandles(), 2);
  EXPECT_EQ(call(gld_Y5TaskAttrGet, MODE_NEXT, 0).out.obNumber, 36);
  EXPECT_EQ(ctl.openHandles(), 0);
}

TEST_F(Y5TaskAttr, NoUsedTaskOpensAndClosesAgain) {
  Got g = call(gl_Y5TaskAttrGet, MODE_FIRST, y5.plant.cpu);
  EXPECT_EQ(g.word.id, RES_NO_TASK);
  EXPECT_EQ(g.word.location, 192);
  expectOut(g.out, {});
  EXPECT_EQ(tvtest::callsWithoutResult(ctl.callLog()).find("y5onl_ModuleCommClose 1\ny5off_ProgramClose 1\n") ==
                std::string::npos,
            false);
  EXPECT_EQ(ctl.openHandles(), 0);
}

// What the controller answers decides which values come: the answers that
// mean "nothing there" leave a flag 0, and the task still comes.
TEST_F(Y5TaskAttr, ControllerAnswersThatLeaveValuesOut) {
  struct Case {
    const char* what;
    const char* function;  // scripted to answer code
    std::uint32_t code;
    OutTaskAttr want;
  } cases[] = {
      {"no offline program", "y5off_ProgramOpen", 1025, {35, 0, 0, 0, 0, 0, 0x0A0B0C0Du, 1}},
      {"module not reachable", "y5onl_ModuleOpen", 240, {35, 7, 4711, 1, 0x12345678u, 1, 0, 0}},
      {"module busy", "y5onl_ModuleOpen", 1248, {35, 7, 4711, 1, 0x12345678u, 1, 0, 0}},
      {"offline resources none", "y5off_ModuleTaskResourcesGet", 1041, {35, 0, 4711, 1, 0, 0, 0x0A0B0C0Du, 1}},
      {"offline resources 1075", "y5off_ModuleTaskResourcesGet", 1075, {35, 0, 4711, 1, 0, 0, 0x0A0B0C0Du, 1}},
      {"no reference data", "y5off_BlockRefAllCreate", 1106, {35, 7, 0, 0, 0x12345678u, 1, 0x0A0B0C0Du, 1}},
      {"online resources none", "y5onl_ModuleTaskResourcesGet", 1068, {35, 7, 4711, 1, 0x12345678u, 1, 0, 0}},
  };
  ob35(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ctl.reset();
    ctl.taskResourcesSet(0, 35, 7, 0x12345678u);
    ctl.taskResourcesSet(1, 35, 9, 0x0A0B0C0Du);
    ctl.blockRefSet(35, 4711, 0, 0);
    ctl.answerSet(c.function, c.code);
    Got g = call(gl_Y5TaskAttrGet, MODE_FIRST, y5.plant.cpu);
    EXPECT_EQ(g.word.id, RES_LAST_TASK);
    expectOut(g.out, c.want);
    EXPECT_EQ(ctl.openHandles(), 0);
  }
  // Both unavailable: the task still comes with its OB number, all flags 0.
  ctl.reset();
  ctl.answerSet("y5off_ProgramOpen", 1025);
  ctl.answerSet("y5onl_ModuleOpen", 240);
  Got g = call(gl_Y5TaskAttrGet, MODE_FIRST, y5.plant.cpu);
  EXPECT_EQ(g.word.id, RES_LAST_TASK);
  expectOut(g.out, {35, 0, 0, 0, 0, 0, 0, 0});
}

// Reference data count only when their state word is a success and the
// flag byte is not 1; the value comes in any case.
TEST_F(Y5TaskAttr, ReferenceDataValidOnlyWhenCompleteAndSound) {
  struct Case {
    std::uint16_t state;
    std::uint8_t flag;
    std::int32_t valid;
  } cases[] = {{0, 0, 1}, {0, 2, 1}, {0, 1, 0}, {(1u << 13) | 1041u, 0, 0}, {1024, 0, 0}};
  ob35(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.state << "/" << int(c.flag));
    ctl.reset();
    ctl.blockRefSet(35, 99, c.state, c.flag);
    Got g = call(gl_Y5TaskAttrGet, MODE_FIRST, y5.plant.cpu);
    EXPECT_EQ(g.word.id, RES_LAST_TASK);
    EXPECT_EQ(g.out.blockRefValue, 99u);
    EXPECT_EQ(g.out.blockRefValid, c.valid);
  }
}

// An answer the reader does not expect fails the call at its place, closes
// what is open and leaves the fields written before; the task is not
// skipped: the next call offers it again, now without handles.
TEST_F(Y5TaskAttr, UnexpectedAnswersFailAndCloseEverything) {
  struct Case {
    const char* function;
    std::uint32_t id;
    std::uint16_t location;
    OutTaskAttr want;
  } cases[] = {
      {"y5off_ProgramOpen", RES_Y5_ACCESS_FAILED, 31, {}},
      {"y5onl_ModuleOpen", RES_Y5_ACCESS_FAILED, 32, {}},
      {"y5off_ModuleTaskResourcesGet", RES_INVALID_VALUE, 101, {35, 0, 0, 0, 0, 0, 0, 0}},
      {"y5off_BlockRefAllCreate", RES_INVALID_VALUE, 111, {35, 7, 0, 0, 0x12345678u, 1, 0, 0}},
      {"y5onl_ModuleTaskResourcesGet", RES_INVALID_VALUE, 121, {35, 7, 4711, 1, 0x12345678u, 1, 0, 0}},
  };
  ob35(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    ctl.reset();
    ctl.taskResourcesSet(0, 35, 7, 0x12345678u);
    ctl.blockRefSet(35, 4711, 0, 0);
    ctl.answerSet(c.function, kFailure);
    Got g = call(gl_Y5TaskAttrGet, MODE_FIRST, y5.plant.cpu);
    EXPECT_EQ(g.word.id, c.id);
    EXPECT_EQ(g.word.location, c.location);
    expectOut(g.out, c.want);
    EXPECT_EQ(ctl.openHandles(), 0);
  }
  // After a failure on the task itself the next call offers it again.
  Got again = call(gl_Y5TaskAttrGet, MODE_NEXT, 0);
  EXPECT_EQ(again.word.id, RES_LAST_TASK);
  expectOut(again.out, {35, 0, 0, 0, 0, 0, 0, 0});
}

TEST_F(Y5TaskAttr, ACpuOfAnotherFamilyOpensNothing) {
  tvtest::Plant q2 = tvtest::makePlant(CF_Q2);
  Got g = call(gl_Y5TaskAttrGet, MODE_FIRST, q2.cpu);
  EXPECT_EQ(g.word.id, RES_NOT_Y5_CPU);
  EXPECT_EQ(g.word.location, 6);
  expectOut(g.out, {});
  EXPECT_STREQ(ctl.callLog(), "");
  // Continuing uses the family of that start.
  Got next = call(gl_Y5TaskAttrGet, MODE_NEXT, y5.plant.cpu);
  EXPECT_EQ(next.word.id, RES_NOT_Y5_CPU);
  EXPECT_EQ(next.word.location, 40);
}

// A new start closes what an unfinished walk left open before it opens again.
TEST_F(Y5TaskAttr, ANewStartClosesTheHandlesOfAnUnfinishedWalk) {
  ob35();
  tvtest::makeUsedTask(y5.program, "OB36_TASK", 36);
  ASSERT_EQ(call(gl_Y5TaskAttrGet, MODE_FIRST, y5.plant.cpu).word.id, RES_OK);
  ASSERT_EQ(ctl.openHandles(), 2);
  Got again = call(gl_Y5TaskAttrGet, MODE_FIRST, y5.plant.cpu);
  EXPECT_EQ(again.word.id, RES_OK);
  EXPECT_EQ(again.out.obNumber, 35);
  EXPECT_EQ(ctl.openHandles(), 2);
  // A module that refuses to close at the end stays marked open: the next
  // start closes it.
  ctl.answerSet("y5onl_ModuleCommClose", kFailure);
  EXPECT_EQ(call(gl_Y5TaskAttrGet, MODE_NEXT, 0).word.id, RES_LAST_TASK);
  EXPECT_EQ(ctl.openHandles(), 1);
  ctl.answerSet("y5onl_ModuleCommClose", 0);
  EXPECT_EQ(call(gl_Y5TaskAttrGet, MODE_FIRST, y5.plant.cpu).word.id, RES_OK);
  EXPECT_EQ(ctl.openHandles(), 2);
}

// The table holds 239 tasks and its end mark: one more fails the start
// before anything is opened.
TEST_F(Y5TaskAttr, MoreUsedTasksThanTheTableHoldsFailTheStart) {
  tvtest::makeUsedTasks(y5.program, "T", 239);
  Got full = call(gl_Y5TaskAttrGet, MODE_FIRST, y5.plant.cpu);
  EXPECT_EQ(full.word.id, RES_OK);
  std::uint16_t firstOb = full.out.obNumber;
  EXPECT_NE(firstOb, 0);
  int delivered = 1;
  tvtest::Word w = full.word;
  while (w.id == RES_OK) {
    Got g = call(gl_Y5TaskAttrGet, MODE_NEXT, 0);
    w = g.word;
    if (w.id == RES_OK || w.id == RES_LAST_TASK) ++delivered;
  }
  EXPECT_EQ(w.id, RES_LAST_TASK);
  EXPECT_EQ(delivered, 239);

  tvtest::makeUsedTask(y5.program, "ONE_MORE", 0);
  ctl.reset();
  Got over = call(gl_Y5TaskAttrGet, MODE_FIRST, y5.plant.cpu);
  EXPECT_EQ(over.word.id, RES_INVALID_VALUE);
  EXPECT_EQ(over.word.location, 8);
  EXPECT_STREQ(ctl.callLog(), "");
}

// ---- bad input -------------------------------------------------------------------

TEST_F(Y5TaskAttr, ObjectsThatAreNoCpuGiveACodeAndLeaveNothingOpen) {
  std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "C1");
  struct Case {
    const char* what;
    std::uint64_t id;
    std::uint16_t location;
  } cases[] = {{"a chart", chart, 20}, {"an id that never was", 0x7FFFFFF0u, 5}, {"id 0", 0, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Got g = call(gl_Y5TaskAttrGet, MODE_FIRST, c.id);
    EXPECT_NE(g.word.id, 0u);
    EXPECT_EQ(g.word.location, c.location);
    expectOut(g.out, {});
    EXPECT_EQ(ctl.openHandles(), 0);
  }
}

// ---- the trace -------------------------------------------------------------------

// Each call into the library writes BEGIN, its IN lines, its OUT lines and
// END in this order, BEGIN and END on "DAU", the parameter lines on
// "DAU_PARATRACE"; every line reaches the log scrambled.
TEST_F(Y5TaskAttr, CallsAreTracedInOrderOnTheirChannels) {
  ob35();
  std::size_t mark = tvtest::readEventLog(eventLog().file).size();
  ctl.answerSet("y5onl_ModuleTaskResourcesGet", 1024);
  ASSERT_EQ(call(gl_Y5TaskAttrGet, MODE_FIRST, y5.plant.cpu).word.location, 121);
  std::vector<tvtest::LogLine> log = tvtest::readEventLog(eventLog().file);
  std::vector<std::string> lines;
  for (std::size_t i = mark; i < log.size(); ++i) {
    if (log[i].channel != "DAU" && log[i].channel != "DAU_PARATRACE") continue;
    std::string text = tvtest::unscramble(log[i].text);
    EXPECT_EQ(log[i].text.size(), 5 + text.size());
    lines.push_back(log[i].channel + "|" + text);
  }
  OD od{};
  ASSERT_EQ(read(gl_ResourceOfflineODGet(y5.plant.cpu, &od, kOwn)).id, 0u);
  char tod[128];
  std::snprintf(tod, sizeof tod, "OD#%.6x:%.1x:%.6x:%.1x:%.6x:%.1x", od.environmentType, od.environmentId,
                od.unitType, od.unitId, od.objectType, od.objectId);
  auto expectRun = [&](const std::vector<std::string>& run) {
    for (std::size_t i = 0; i + run.size() <= lines.size(); ++i)
      if (std::equal(run.begin(), run.end(), lines.begin() + static_cast<std::ptrdiff_t>(i))) return;
    ADD_FAILURE() << "not traced in order: " << run.front();
  };
  expectRun({"DAU|BEGIN y5off_ProgramOpen", std::string("DAU_PARATRACE|  IN: pjProgObj = ") + tod,
             "DAU_PARATRACE|  IN: phProg = 0x0000", "DAU_PARATRACE|  IN: hObjSetProg = 0x00000000",
             std::string("DAU_PARATRACE|  OUT: pjProgObj = ") + tod, "DAU_PARATRACE|  OUT: phProg = 0x0001",
             "DAU_PARATRACE|  OUT: hObjSetProg = 0x00000000", "DAU|END y5off_ProgramOpen"});
  expectRun({"DAU|BEGIN y5onl_ModuleOpen", std::string("DAU_PARATRACE|  IN: pjProgObj = ") + tod,
             "DAU_PARATRACE|  IN: eCpuType = 0x0001", "DAU_PARATRACE|  IN: phModuleOnl = 0x0000"});
  expectRun({"DAU|BEGIN y5off_BlockRefAllCreate", "DAU_PARATRACE|  IN: hProg = 0x0001",
             "DAU_PARATRACE|  IN: blockType = Y5BT_OB", "DAU_PARATRACE|  IN: blockNumber = 35"});
  expectRun({"DAU|BEGIN y5onl_ModuleTaskResourcesGet", "DAU_PARATRACE|  IN: hModuleOnl = 0x0001",
             "DAU_PARATRACE|  IN: obNumber = 35", "DAU_PARATRACE|  OUT: hModuleOnl = 0x0001",
             "DAU_PARATRACE|  OUT: obNumber = 35", "DAU|END y5onl_ModuleTaskResourcesGet #Y5U_ERROR=Y5U_END"});
  expectRun({"DAU|BEGIN y5off_Result", "DAU|END y5off_Result"});
  expectRun({"DAU|BEGIN y5off_Init", "DAU|END y5off_Init"});

  // Another failing code shows in four hex digits.
  ctl.reset();
  ctl.answerSet("y5off_ProgramOpen", 0x8FE);
  mark = log.size();
  ASSERT_EQ(call(gl_Y5TaskAttrGet, MODE_FIRST, y5.plant.cpu).word.location, 31);
  std::vector<std::string> dau = tvtest::scrambledChannelLines(tvtest::readEventLog(eventLog().file), "DAU", mark);
  EXPECT_NE(std::find(dau.begin(), dau.end(), "END y5off_ProgramOpen #####Y5U_ERROR=0x08FE"), dau.end());
}

}  // namespace
}  // namespace y5_task_attr_test
