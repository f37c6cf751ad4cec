// Runtime tasks: the task lists of a CPU, one task's attributes, sample time
// and priority, the last-element update and the managed state of Jix charts.
#include <cstring>
#include <string>
#include <vector>

#include <morrin.h>
#include <quassel/versions.h>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/tasks.h"

namespace tasks_test {
namespace {

using tvtest::read;
constexpr TvTransaction kOwn = 0xFFFF;

template <typename Record>
struct Step {
  std::uint32_t code;
  TvObjectId task;
  Record record;
};

// Every step of a task list up to (and with) its end word; at most 20.
template <typename Record, typename List>
std::vector<Step<Record>> walk(List list, TvObjectId cpu) {
  std::vector<Step<Record>> out;
  for (int mode = MODE_FIRST, n = 0; n < 20; mode = MODE_NEXT, ++n) {
    Step<Record> s{};
    std::memset(&s.record, 0x5A, sizeof s.record);
    s.task = 77;
    s.code = read(list(mode, cpu, &s.task, &s.record, kOwn)).id;
    out.push_back(s);
    if (s.code != RES_OK && s.code != RES_LAST_TASK) break;
  }
  return out;
}

template <typename Record>
bool allZero(const Record& r) {
  const auto* p = reinterpret_cast<const unsigned char*>(&r);
  for (std::size_t i = 0; i < sizeof r; ++i)
    if (p[i]) return false;
  return true;
}

class Tasks : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    plant = tvtest::makePlant(CF_Y5);
    type = tvtest::makeBlockType(plant.cpu, "TT", {{"IN"}}, {{"OUT"}});
    chart = tvtest::makeChart(plant.cpu, "C1");
    b1 = tvtest::makeBlock(chart, type, "B1");
    cycle = tvtest::taskOfCpu(plant.cpu, "CYCLE");
    tvtest::runBlock(cycle, b1);
  }
  tvtest::Plant plant;
  std::uint64_t type = 0, chart = 0, b1 = 0, cycle = 0;
};

// A Y5 CPU lists its five tasks with their OBs; the task running B1 shows it
// runs something; the end comes as RES_NO_TASK with task 0 and a zero record.
TEST_F(Tasks, TheListOfAY5CpuGivesEveryTaskWithItsObAndEnds) {
  for (auto list : {gl_AsTasksGet, gld_AsTasksGet}) {
    auto steps = walk<OutAsTask>(list, plant.cpu);
    ASSERT_EQ(steps.size(), 6u);
    const char* names[] = {"CYCLE", "TIMED_100MS", "TIMED_500MS", "TIMED_1S", "STARTUP"};
    const std::uint16_t obs[] = {1, 30, 31, 32, 100};
    const std::uint16_t sampleTimes[] = {0, 100, 500, 1000, 0};
    for (int i = 0; i < 5; ++i) {
      const OutAsTask& r = steps[i].record;
      EXPECT_EQ(steps[i].code, i == 4 ? RES_LAST_TASK : RES_OK) << i;
      EXPECT_STREQ(r.name, names[i]);
      EXPECT_EQ(r.obNumber, obs[i]) << names[i];
      EXPECT_EQ(r.sampleTime, sampleTimes[i]) << names[i];
      EXPECT_EQ(r.hasEntries, i == 0 ? 1 : 0) << names[i];
      EXPECT_EQ(r.taskFlag, 0);
      EXPECT_EQ(r.reserved[0] | r.reserved[1], 0);
    }
    EXPECT_EQ(steps[0].task, cycle);
    EXPECT_EQ(steps[5].code, RES_NO_TASK);
    EXPECT_EQ(steps[5].task, 0u);
    EXPECT_TRUE(allZero(steps[5].record));
  }
}

TEST_F(Tasks, TheUsedTasksAreThoseThatRunSomething) {
  auto steps = walk<OutAsTask>(gl_UsedAsTasksGet, plant.cpu);
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].code, RES_LAST_TASK);
  EXPECT_EQ(steps[0].task, cycle);
  EXPECT_STREQ(steps[0].record.name, "CYCLE");
  EXPECT_EQ(steps[0].record.obNumber, 1);
  EXPECT_EQ(steps[1].code, RES_NO_TASK);
  // A second task that runs something joins the list, in the program's order.
  tvtest::runBlock(tvtest::taskOfCpu(plant.cpu, "TIMED_1S"), tvtest::makeBlock(chart, type, "B2"));
  steps = walk<OutAsTask>(gl_UsedAsTasksGet, plant.cpu);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_STREQ(steps[0].record.name, "CYCLE");
  EXPECT_EQ(steps[0].code, RES_OK);
  EXPECT_STREQ(steps[1].record.name, "TIMED_1S");
  EXPECT_EQ(steps[1].code, RES_LAST_TASK);
}

// On a Q2 CPU the OB field stays 0 and the mapping is never asked for: a
// failure injected into it changes nothing.
TEST_F(Tasks, AQ2CpuHasNoObAndTheMappingIsNotAsked) {
  auto q2 = tvtest::makePlant(CF_Q2);
  morrin_ctl_FailCall("srv_MappingResultsGet", 1, 0x10001);
  auto steps = walk<OutAsTaskV7_1>(gl_AsTasksGetV7_1, q2.cpu);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_STREQ(steps[0].record.name, "TASK_FAST");
  EXPECT_EQ(steps[0].record.sampleTime, 10);
  EXPECT_EQ(steps[0].record.obNumber, 0);
  EXPECT_EQ(steps[1].code, RES_LAST_TASK);
  EXPECT_EQ(steps[1].record.obNumber, 0);
  EXPECT_EQ(steps[2].code, RES_NO_TASK);
  // The armed failure is still there: the list never called the mapping.
  std::uint8_t mapping[SRV_MAPPING_RESULTS_SIZE];
  tvtest::Tx tx(TM_READ);
  EXPECT_EQ(read(srv_MappingResultsGet(tx.h(), cycle, mapping, 0)).id, 0x10001u);
}

// Below data version 7000 the versioned lists of a Y5 program report the
// sampling interval of the task's OB as its sample time; the single-task
// readers and the plain list always report the task's own.
TEST_F(Tasks, OldY5ProgramsListTheSamplingIntervalAsSampleTime) {
  std::uint64_t timed = tvtest::taskOfCpu(plant.cpu, "TIMED_100MS");
  ASSERT_EQ(gl_AsTaskSampleTimeSet(timed, 250, kOwn), 0u);
  struct Case {
    std::uint16_t version;
    std::uint16_t listed;
  };
  for (Case k : {Case{6999, 100}, Case{7000, 250}, Case{8005, 250}}) {
    quassel_ctl_ProgramDataVersionSet(tvtest::programOfCpu(plant.cpu), k.version);
    auto v6 = walk<OutAsTaskV6_1>(gl_AsTasksGetV6_1, plant.cpu);
    auto v7 = walk<OutAsTaskV7_1>(gld_AsTasksGetV7_1, plant.cpu);
    auto plain = walk<OutAsTask>(gl_AsTasksGet, plant.cpu);
    ASSERT_EQ(v6.size(), 6u);
    ASSERT_EQ(v7.size(), 6u);
    EXPECT_EQ(v6[1].task, timed);
    EXPECT_EQ(v6[1].record.sampleTime, k.listed) << k.version;
    EXPECT_EQ(v7[1].record.sampleTime, k.listed) << k.version;
    EXPECT_EQ(plain[1].record.sampleTime, 250) << k.version;
    EXPECT_EQ(v6[1].record.obNumber, 30);
    EXPECT_EQ(v7[1].record.obNumber, 30);
    OutAsTaskV6_1 one;
    ASSERT_EQ(gl_AsTaskAttrGet(timed, &one, kOwn), 0u);
    EXPECT_EQ(one.sampleTime, 250) << k.version;
    EXPECT_EQ(one.obNumber, 30);
  }
}

// The data version a program keeps shows in both of the server's answers.
TEST_F(Tasks, TheDataVersionOfAProgramShowsInItsTextAndNumber) {
  std::uint64_t program = tvtest::programOfCpu(plant.cpu);
  struct Case {
    std::uint16_t set;
    const char* text;
  };
  for (Case k : {Case{6999, "V6.9.99"}, Case{7000, "V7.0.0"}, Case{8005, "V8.0.5"}}) {
    quassel_ctl_ProgramDataVersionSet(program, k.set);
    char text[81] = {};
    ASSERT_EQ(gl_DataVersionGet(b1, text, kOwn), 0u);
    EXPECT_STREQ(text, k.text);
    tvtest::Tx tx(TM_READ);
    std::uint16_t version = 0;
    char digits[16] = {};
    ASSERT_EQ(read(srv_DataVersionGet(tx.h(), cycle, &version, digits)).id, 0u);
    EXPECT_EQ(version, k.set);
    EXPECT_EQ(std::to_string(k.set), digits);
  }
  // Another program keeps the default.
  auto other = tvtest::makePlant(CF_Y5);
  quassel_ctl_ProgramDataVersionSet(program, 6999);
  char text[81] = {};
  ASSERT_EQ(gl_DataVersionGet(other.cpu, text, kOwn), 0u);
  EXPECT_STREQ(text, "V8.0.5");
}

// The answers of the sampling interval: 66257 and 66258 count as success and
// their interval is taken; any other failure is the callee's.
TEST_F(Tasks, TheSamplingIntervalAnswersThatCountAsSuccess) {
  quassel_ctl_ProgramDataVersionSet(tvtest::programOfCpu(plant.cpu), 6999);
  struct Case {
    std::uint32_t injected;
    std::uint32_t expected;
  };
  for (Case k : {Case{SRV_INTERVAL_NO_OB, RES_OK}, Case{SRV_INTERVAL_NOT_TIMED, RES_OK},
                 Case{RES_NO_MEMORY, RES_NO_MEMORY}}) {
    morrin_ctl_Reset();
    morrin_ctl_FailCall("srv_TaskSamplingIntervalGet", 1, k.injected);
    OutAsTaskV6_1 r;
    TvObjectId task = 0;
    auto w = read(gl_AsTasksGetV6_1(MODE_FIRST, plant.cpu, &task, &r, kOwn));
    EXPECT_EQ(w.id, k.expected) << k.injected;
    if (k.expected == RES_OK) {
      EXPECT_EQ(task, cycle);
      EXPECT_EQ(r.obNumber, 1);
    } else {
      EXPECT_EQ(w.function, 0x30803);
      EXPECT_EQ(w.location, 13);
    }
  }
  // A real answer of the server: the task's own sample time stands when it
  // has no OB; a non-timed OB has interval 0.
  tvtest::Tx tx(TM_READ);
  std::int32_t interval = 7;
  EXPECT_EQ(read(srv_TaskSamplingIntervalGet(tx.h(), cycle, &interval)).id, SRV_INTERVAL_NOT_TIMED);
  EXPECT_EQ(interval, 0);
  EXPECT_EQ(read(srv_TaskSamplingIntervalGet(tx.h(), tvtest::taskOfCpu(plant.cpu, "TIMED_1S"), &interval)).id, 0u);
  EXPECT_EQ(interval, 1000);
  auto q2 = tvtest::makePlant(CF_Q2);
  EXPECT_EQ(read(srv_TaskSamplingIntervalGet(tx.h(), tvtest::taskOfCpu(q2.cpu, "TASK_SLOW"), &interval)).id,
            SRV_INTERVAL_NO_OB);
  EXPECT_EQ(interval, 100);
}

TEST_F(Tasks, OneTasksAttributesWithSwitchesAndObNumber) {
  OutAsTaskV7_1 r;
  ASSERT_EQ(gl_AsTaskAttrGetV7_1(cycle, &r, kOwn), 0u);
  EXPECT_STREQ(r.name, "CYCLE");
  EXPECT_EQ(r.priority, 1);
  EXPECT_EQ(r.hasEntries, 1);
  EXPECT_EQ(r.obNumber, 1);
  EXPECT_EQ(r.zero, 0);
  OutAsTaskV6_1 light;
  ASSERT_EQ(gld_AsTaskAttrGet(tvtest::taskOfCpu(plant.cpu, "STARTUP"), &light, kOwn), 0u);
  EXPECT_STREQ(light.name, "STARTUP");
  EXPECT_EQ(light.priority, 27);
  EXPECT_EQ(light.hasEntries, 0);
  EXPECT_EQ(light.obNumber, 100);
}

// Sample time and priority take any 16-bit value; an aborted transaction of
// the caller takes the change back.
TEST_F(Tasks, SampleTimeAndPriorityAreStoredAndUndoneByAnAbort) {
  struct Case {
    TvResult (*set)(TvObjectId, uint16_t, TvTransaction);
    std::uint16_t OutAsTaskV6_1::*field;
    std::uint16_t before;
  };
  for (Case k : {Case{gl_AsTaskSampleTimeSet, &OutAsTaskV6_1::sampleTime, 100},
                 Case{gl_AsTaskPrioritySet, &OutAsTaskV6_1::priority, 2}}) {
    std::uint64_t task = tvtest::taskOfCpu(plant.cpu, "TIMED_100MS");
    OutAsTaskV6_1 r;
    for (std::uint16_t value : {std::uint16_t{0}, std::uint16_t{65535}, k.before}) {
      ASSERT_EQ(k.set(task, value, kOwn), 0u);
      ASSERT_EQ(gl_AsTaskAttrGet(task, &r, kOwn), 0u);
      EXPECT_EQ(r.*k.field, value);
    }
    TvTransaction t = 0;
    ASSERT_EQ(gl_TransactionBegin(&t, kOwn), 0u);
    ASSERT_EQ(k.set(task, 7, t), 0u);
    ASSERT_EQ(gl_AsTaskAttrGet(task, &r, t), 0u);
    EXPECT_EQ(r.*k.field, 7);
    ASSERT_EQ(gl_TransactionAbort(t), 0u);
    ASSERT_EQ(gl_AsTaskAttrGet(task, &r, kOwn), 0u);
    EXPECT_EQ(r.*k.field, k.before);
  }
}

// Ids of other kinds, null outputs and a MODE_NEXT without an accepted start
// give a result code and leave the store as it was.
TEST_F(Tasks, BadInputIsRefusedWithNothingChanged) {
  std::uint64_t sfc = tvtest::makeChart(plant.cpu, "S1", 0, 2);
  std::string before = quassel_ctl_Dump();
  OutAsTask r;
  OutAsTaskV6_1 r6;
  OutAsTaskV7_1 r7;
  TvObjectId task = 0;
  std::int32_t first = 0, managed = 0;
  struct Case {
    const char* what;
    TvResult result;
    std::uint32_t code;
  };
  // MODE_FIRST on a wrong start first, so that the following MODE_NEXT finds no
  // accepted start.
  Case cases[] = {
      {"list of a chart", gl_AsTasksGet(MODE_FIRST, chart, &task, &r, kOwn), RES_NOT_CPU},
      {"next after a refused start", gl_AsTasksGet(MODE_NEXT, 0, &task, &r, kOwn), RES_INVALID_VALUE},
      {"used list of a task", gl_UsedAsTasksGet(MODE_FIRST, cycle, &task, &r, kOwn), RES_NOT_CPU},
      {"V6_1 list of nothing", gl_AsTasksGetV6_1(MODE_FIRST, 0, &task, &r6, kOwn), RES_NOT_CPU},
      {"V7_1 list, null record", gl_AsTasksGetV7_1(MODE_FIRST, plant.cpu, &task, nullptr, kOwn), RES_INVALID_VALUE},
      {"list, null task", gld_AsTasksGet(MODE_FIRST, plant.cpu, nullptr, &r, kOwn), RES_INVALID_VALUE},
      {"attributes of a CPU", gl_AsTaskAttrGet(plant.cpu, &r6, kOwn), RES_NOT_AS_TASK},
      {"attributes of a block", gl_AsTaskAttrGetV7_1(b1, &r7, kOwn), RES_NOT_AS_TASK},
      {"attributes, null record", gld_AsTaskAttrGet(cycle, nullptr, kOwn), RES_INVALID_VALUE},
      {"sample time of a chart", gl_AsTaskSampleTimeSet(chart, 5, kOwn), RES_NOT_AS_TASK},
      {"priority of a CPU", gl_AsTaskPrioritySet(plant.cpu, 5, kOwn), RES_NOT_AS_TASK},
      {"last elements of a task", gl_AsTasksLastElemUpdate(cycle, kOwn), RES_NOT_CPU},
      {"managed state of a block", gl_ManagedJixAttrGet(b1, &first, &managed, kOwn), RES_NOT_SUPPORTED},
      {"managed state, null output", gl_ManagedJixAttrGet(chart, nullptr, &managed, kOwn), RES_INVALID_VALUE},
      {"managed of a CPU", gl_ManagedJixAttrSet(plant.cpu, 1, kOwn), RES_NOT_SUPPORTED},
      {"managed of an SFC chart", gl_ManagedJixAttrSet(sfc, 1, kOwn), RES_NOT_SUPPORTED},
  };
  for (const Case& k : cases) EXPECT_EQ(read(k.result).id, k.code) << k.what;
  EXPECT_EQ(quassel_ctl_Dump(), before);
  OutAsTaskV6_1 r2;
  ASSERT_EQ(gl_AsTaskAttrGet(cycle, &r2, kOwn), 0u);
  EXPECT_EQ(r2.sampleTime, 0);
  EXPECT_EQ(r2.priority, 1);
}

TEST_F(Tasks, AManagedFlagIsWrittenOnlyIntoAJixBody) {
  std::uint64_t sfc = tvtest::makeChart(plant.cpu, "S1", 0, 2);
  std::string before = quassel_ctl_Dump();
  EXPECT_EQ(read(gl_ManagedJixAttrSet(sfc, 1, kOwn)).id, RES_NOT_SUPPORTED);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  std::int32_t first = 9, managed = 9;
  ASSERT_EQ(gl_ManagedJixAttrGet(sfc, &first, &managed, kOwn), 0u);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(managed, 0);
  // A Jix chart and its body: set through one, read through the other.
  std::uint64_t body = 0;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), chart, &body)).id, 0u);
  }
  ASSERT_EQ(gl_ManagedJixAttrSet(chart, 1, kOwn), 0u);
  ASSERT_EQ(gl_ManagedJixAttrGet(body, &first, &managed, kOwn), 0u);
  EXPECT_EQ(managed, 1);
  EXPECT_EQ(first, 0);
  ASSERT_EQ(gl_ManagedJixAttrSet(body, 0, kOwn), 0u);
  ASSERT_EQ(gl_ManagedJixAttrGet(chart, &first, &managed, kOwn), 0u);
  EXPECT_EQ(managed, 0);
}

// The server notes each task's last entry; a CPU without tasks answers
// RES_NO_TASK and commits.
TEST_F(Tasks, TheLastElementOfEveryTaskIsUpdated) {
  std::uint64_t b2 = tvtest::makeBlock(chart, type, "B2");
  std::uint64_t second = tvtest::runBlock(cycle, b2);
  ASSERT_EQ(gl_AsTasksLastElemUpdate(plant.cpu, kOwn), 0u);
  auto lastOf = [](std::uint64_t task) {
    tvtest::Tx tx(TM_READ);
    const void* rec = nullptr;
    EXPECT_EQ(read(tms_ObjectRead(tx.h(), task, &rec)).id, 0u);
    std::uint64_t id = 0;
    std::memcpy(&id, static_cast<const std::uint8_t*>(rec) + 504, 8);
    return id;
  };
  EXPECT_EQ(lastOf(cycle), second);
  EXPECT_EQ(lastOf(tvtest::taskOfCpu(plant.cpu, "STARTUP")), 0u);
  auto iec = tvtest::makePlant(CF_IEC);
  EXPECT_EQ(read(gl_AsTasksLastElemUpdate(iec.cpu, kOwn)).id, RES_NO_TASK);
  // A failing update ends the walk as the callee's failure, nothing kept.
  std::uint64_t third = tvtest::runBlock(cycle, tvtest::makeBlock(chart, type, "B3"));
  morrin_ctl_FailCall("srv_LastTaskElementUpdate", 2, RES_NO_MEMORY);
  EXPECT_EQ(read(gl_AsTasksLastElemUpdate(plant.cpu, kOwn)).id, RES_NO_MEMORY);
  EXPECT_EQ(lastOf(cycle), second);
  ASSERT_EQ(gl_AsTasksLastElemUpdate(plant.cpu, kOwn), 0u);
  EXPECT_EQ(lastOf(cycle), third);
}

TEST_F(Tasks, RetiredCallsAnswerOk) {
  std::string before = quassel_ctl_Dump();
  EXPECT_EQ(read(gl_SfcAsTaskAssign(chart, cycle, kOwn)).id, RES_OK);
  EXPECT_EQ(read(gl_SfcAsTaskDelete(0, 0, 12345)).id, RES_OK);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

// A failure of a store or server call on the way reaches the caller with the
// callee's error id at the step's location; nothing changes.
TEST_F(Tasks, FailuresOfCalleesReachTheCaller) {
  struct Case {
    const char* function;
    bool morrin;
    std::uint16_t location;
  };
  for (Case k : {Case{"srv_CPUFamilyGet", true, 4}, Case{"srv_DataVersionGet", true, 5},
                 Case{"tms_PcLinkNextWithFilter", false, 8}, Case{"srv_FBehaviourCheck", true, 10},
                 Case{"tms_PcLinkChildCheck", false, 11}, Case{"srv_MappingResultsGet", true, 12}}) {
    morrin_ctl_Reset();
    quassel_ctl_Reset();
    std::string before = quassel_ctl_Dump();
    if (k.morrin) {
      morrin_ctl_FailCall(k.function, 1, RES_NO_MEMORY);
    } else {
      quassel_ctl_FailCall(k.function, 1, RES_NO_MEMORY);
    }
    OutAsTaskV7_1 r;
    TvObjectId task = 0;
    auto w = read(gl_AsTasksGetV7_1(MODE_FIRST, plant.cpu, &task, &r, kOwn));
    EXPECT_EQ(w.id, RES_NO_MEMORY) << k.function;
    EXPECT_EQ(w.location, k.location) << k.function;
    EXPECT_EQ(w.function, 0x30804) << k.function;
    EXPECT_EQ(quassel_ctl_Dump(), before) << k.function;
  }
}

}  // namespace
}  // namespace tasks_test
