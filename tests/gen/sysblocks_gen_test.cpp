// System blocks a generation adds to a Y5 program: the CPU_RT check, its
// creation, its run-sequence update and its connection with OB_BEGIN, and the
// FRC_JIX, IK_ALARM and PA_CPU blocks made or removed from the program's state.
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <talvex/gen.h>

#include <morrin/params/para_info.h>
#include <morrin/generation/sysblocks.h>
#include <morrin/core/versions.h>
#include <quassel/substrings.h>

#include <records/block.h>
#include <records/program.h>
#include <records/y5_db.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/fixture.h"
#include "support/tasks.h"
#include "support/y5.h"

namespace sysblocks_gen_test {
namespace {

using tvtest::read;
// Passed where a generation function is to run in a transaction of its own, so that a refusal can
// take back what the call made.
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

// The entries of a task or runtime group in run order.
std::vector<std::uint64_t> entries(std::uint64_t container) {
  tvtest::Tx tx(TM_READ);
  std::vector<std::uint64_t> out;
  std::uint8_t cursor[16] = {};
  // Code 0 means an entry with more to follow, 165 an entry that is the last one; any other code
  // ends the walk without an entry. The child is therefore stored before 165 is tested, and an
  // empty container gives an empty vector. The cursor carries the position from one call to the
  // next.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    const std::uint32_t e = read(tms_PcLinkNext(tx.h(), mode, LK_RUN_SEQ, container, cursor, &child)).id;
    if (e != 0 && e != 165) break;
    out.push_back(child);
    if (e == 165) break;
  }
  return out;
}

// What a run-sequence element runs (0: none).
std::uint64_t runsOf(std::uint64_t element) {
  tvtest::Tx tx(TM_READ);
  std::uint64_t runs = 0;
  // A failed lookup is folded into 0, so in a run order a 0 stands for an element whose block
  // could not be found.
  if (read(tms_PcLinkParentGet(tx.h(), LK_PROC_SEQ_ELEM, element, &runs)).id) return 0;
  return runs;
}

// What the entries of a task run, in run order.
std::vector<std::uint64_t> runOrder(std::uint64_t task) {
  std::vector<std::uint64_t> out;
  // Entries are run-sequence elements, not blocks. A block that runs twice has two elements and
  // shows up twice in the result.
  for (std::uint64_t e : entries(task)) out.push_back(runsOf(e));
  return out;
}

int timesIn(std::uint64_t task, std::uint64_t block) {
  int n = 0;
  // Counting the hits tells one insertion from a repeated one, which a plain search for the block
  // would not.
  for (std::uint64_t r : runOrder(task)) n += r == block ? 1 : 0;
  return n;
}

std::uint64_t typeNamed(std::uint64_t program, const char* name) {
  tvtest::Tx tx(TM_READ);
  std::uint64_t type = 0;
  // Absence is a normal result here: tests compare with 0 to see that a type was not created or
  // has gone again.
  if (read(tms_KeyFind(tx.h(), program, KK_BLOCK_TYPE, name, nullptr, &type)).id) return 0;
  return type;
}

std::uint64_t paraNamed(std::uint64_t owner, const char* name) {
  tvtest::Tx tx(TM_READ);
  std::uint8_t cursor[SRV_PARA_CURSOR] = {};
  std::uint64_t para = 0;
  // Takes the first parameter of the name and gives 0 if there is none. The owner may be a block
  // type or a block; the tests use both.
  if (read(srv_ParasWithNameGet(tx.h(), MODE_FIRST, owner, name, cursor, &para)).id) return 0;
  return para;
}

// Changes a record directly to bring about states for which the tests use no server call. The edit
// runs inside the transaction and must not keep the pointer beyond it.
void patch(std::uint64_t object, const std::function<void(void*)>& edit) {
  tvtest::Tx tx;
  void* w = nullptr;
  ASSERT_EQ(read(tms_ObjectWrite(tx.h(), object, &w)).id, 0u);
  edit(w);
  tx.commit();
}

void attr(std::uint64_t object, const char* name, const char* value) {
  tvtest::Tx tx;
  ASSERT_EQ(read(srv_AttrSet(tx.h(), object, name, value)).id, 0u);
  tx.commit();
}

// A Y5 program with OB_BEGIN (a block of the type "OB_BEGIN" with the output
// CPU_RT_DATA) running first in the task of OB 1.
class SysBlocks : public tvtest::Fixture {
 protected:
  // OB_BEGIN is not set up here. A test calls addObBegin if it needs the block, and the task of OB
  // 1 is empty until a test runs something in it.
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    cycle = tvtest::taskOf(y5.program, "CYCLE");
    other = tvtest::makeBlockType(y5.plant.cpu, "OTHER", {{"IN", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}});
  }
  // runBlock appends to the task, so this has to be called before other blocks are run if OB_BEGIN
  // is to stand first. Without withPara the type is still named OB_BEGIN but its output has
  // another name, which leaves nothing to connect.
  void addObBegin(bool withPara = true) {
    if (withPara)
      obBeginType = tvtest::makeBlockType(y5.plant.cpu, "OB_BEGIN", {}, {{"CPU_RT_DATA", SRV_DT_INT}});
    else
      obBeginType = tvtest::makeBlockType(y5.plant.cpu, "OB_BEGIN", {}, {{"OTHER_DATA", SRV_DT_INT}});
    obBeginChart = tvtest::makeChart(y5.plant.cpu, "OBBEGIN");
    obBegin = tvtest::makeBlock(obBeginChart, obBeginType, "OBB");
    tvtest::runBlock(cycle, obBegin);
  }
  // A block of the type OTHER in a chart of its own.
  std::uint64_t otherBlock(const char* chart, const char* name) {
    return tvtest::makeBlock(tvtest::makeChart(y5.plant.cpu, chart), other, name);
  }
  // Returns the raw result word, because the argument of an error text is fetched by that word and
  // not by its decoded form. The instance is handed out even after a refusal and is 0 if the call
  // wrote none.
  std::uint64_t create(const char* version, char* created, const char* task = "OB1", const char* type = "CPU_RT",
                       std::uint64_t* instance = nullptr, const char* instanceName = "RT1") {
    std::uint64_t id = 0;
    const std::uint64_t r = gen_Y5BlockTypeAndInstanceOfCPU_RTCreate(y5.plant.cpu, type, "CPURT", instanceName, task,
                                                                     version, &id, created, kOwn);
    if (instance) *instance = id;
    return r;
  }

  tvtest::Y5Plant y5;
  std::uint64_t cycle = 0, other = 0, obBeginType = 0, obBeginChart = 0, obBegin = 0;
};

// ---- The check -------------------------------------------------------------------

TEST_F(SysBlocks, CheckAnswersFromTheDriverFamilyItsAuthorsAndOB_BEGIN) {
  // Location 22 stands for a missing part: no used driver type or no OB_BEGIN. Location 11 is the
  // refusal by author.
  struct Case {
    const char* name;
    const char* channelAuthor;  // a type in "Channel" (null: no such family)
    bool channelUsed;
    const char* driverAuthor;   // a type in "DRIVER" (null: no such family)
    bool driverUsed;
    bool obBegin;
    std::uint32_t code;
    std::uint16_t location;
  };
  // The author rows fix the rule by example: DRIVER45, Kestro61 and the bare DRIVER are refused,
  // while DRIVER62, DRIVER4x and a foreign author pass. The last two rows show that a Channel
  // family, once present, decides alone: an unused type in it fails despite a good DRIVER type,
  // and a used one succeeds despite DRIVER45.
  const Case cases[] = {
      {"no driver family", nullptr, false, nullptr, false, true, RES_NO_BLOCK, 22},
      {"a used driver type and OB_BEGIN", nullptr, false, "DRIVER62", true, true, RES_OK, 21},
      {"no OB_BEGIN", nullptr, false, "DRIVER62", true, false, RES_NO_BLOCK, 22},
      {"the driver type has no instance", nullptr, false, "DRIVER62", false, true, RES_NO_BLOCK, 22},
      {"authored for runtime 45", nullptr, false, "DRIVER45", true, true, RES_NO_BLOCK, 11},
      {"authored for runtime 61", nullptr, false, "Kestro61", true, true, RES_NO_BLOCK, 11},
      {"the prefix alone", nullptr, false, "DRIVER", true, true, RES_NO_BLOCK, 11},
      {"a digit and a letter", nullptr, false, "DRIVER4x", true, true, RES_OK, 21},
      {"another author", nullptr, false, "Someone 12", true, true, RES_OK, 21},
      {"Channel is walked, DRIVER is not", "Channel", false, "DRIVER62", true, true, RES_NO_BLOCK, 22},
      {"Channel with a used type", "Channel", true, "DRIVER45", true, true, RES_OK, 21},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A plant of its own per case, so families and types of an earlier row cannot influence the
    // answer.
    tvtest::Y5Plant p = tvtest::makeY5Plant();
    std::uint64_t task = tvtest::taskOf(p.program, "CYCLE");
    auto family = [&](const char* familyName, const char* author, bool used, const char* typeName) {
      const std::uint64_t f = tvtest::makeFamily(p.plant.cpu, familyName);
      const std::uint64_t type = tvtest::makeBlockType(p.plant.cpu, typeName, {{"IN", SRV_DT_INT}}, {}, 1, f);
      tvtest::Tx tx;
      ASSERT_EQ(read(srv_ObjectAuthorSet(tx.h(), type, author)).id, 0u);
      tx.commit();
      // A type counts as used through an instance in a chart. The unique chart name avoids a clash
      // when a row sets up both families.
      if (used) tvtest::makeBlock(tvtest::makeChart(p.plant.cpu, tvtest::uniqueName("DRV").c_str()), type, "D1");
    };
    if (k.channelAuthor) family("Channel", k.channelAuthor, k.channelUsed, "CHTYPE");
    if (k.driverAuthor) family("DRIVER", k.driverAuthor, k.driverUsed, "DRTYPE");
    if (k.obBegin) {
      const std::uint64_t type = tvtest::makeBlockType(p.plant.cpu, "OB_BEGIN", {}, {{"CPU_RT_DATA", SRV_DT_INT}});
      tvtest::runBlock(task, tvtest::makeBlock(tvtest::makeChart(p.plant.cpu, "OBBEGIN"), type, "OBB"));
    }
    // The 7 must be gone after the call in successful and refused cases alike: the output is set
    // to 0 either way.
    std::uint64_t unused = 7;
    const tvtest::Word w = read(gen_Y5BlockTypeAndInstanceOfCPU_RTCheck(p.plant.cpu, 1, 2, 3, 4, &unused, kOwn));
    EXPECT_EQ(w.id, k.code);
    // A success is compared by its code alone; the location and the function number are checked
    // for refusals.
    if (k.code != RES_OK) {
      EXPECT_EQ(w.location, k.location);
      EXPECT_EQ(w.function, 0x2041A);
    }
    EXPECT_EQ(unused, 0u);
  }
}

// The program is a valid object of the plant but of another kind, so the kind check is what
// refuses it.
TEST_F(SysBlocks, CheckRefusesWhatIsNoCpu) {
  std::uint64_t unused = 7;
  const tvtest::Word w = read(gen_Y5BlockTypeAndInstanceOfCPU_RTCheck(y5.program, 0, 0, 0, 0, &unused, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 2);
}

// ---- Creation ----------------------------------------------------------------------

TEST_F(SysBlocks, CreationImportsTheTypeMakesChartAndInstanceBehindOB_BEGINAndRepeatsWithoutChange) {
  // OB_BEGIN goes in before X1, which makes the expected place of the new instance, between the
  // two, different from both the start and the end.
  addObBegin();
  const std::uint64_t first = otherBlock("OTHERS", "X1");
  tvtest::runBlock(cycle, first);
  // The 9 is neither of the two answers, so the 1 below must have been written by the call. On the
  // repeat the same variable has to turn to 0.
  char created = 9;
  std::uint64_t instance = 0;
  const tvtest::Word w = read(create("7.0", &created, "OB1", "CPU_RT", &instance));
  ASSERT_EQ(w.id, RES_OK);
  EXPECT_EQ(created, 1);
  const std::uint64_t type = typeNamed(y5.program, "CPU_RT");
  ASSERT_NE(type, 0u);
  EXPECT_NE(paraNamed(type, "CPU_RT_DATA"), 0u);
  EXPECT_EQ(paraNamed(type, "CYCLE_TIME"), 0u) << "the library of version 7.0 has no CYCLE_TIME";
  {
    // The read transaction is closed by this block before the run order is read and the store is
    // dumped.
    tvtest::Tx tx(TM_READ);
    std::uint64_t fb = 0;
    ASSERT_EQ(read(srv_Y5BlockIdGet(tx.h(), OK_Y5_FB, 128, y5.program, &fb)).id, 0u);
    EXPECT_NE(fb, 0u) << "the type is mapped onto FB 128";
    const void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectRead(tx.h(), instance, &r)).id, 0u);
    EXPECT_EQ(talvex::rec::block::blockTypeId.get(r), type);
  }
  EXPECT_EQ(runOrder(cycle), (std::vector<std::uint64_t>{obBegin, instance, first}))
      << "right behind OB_BEGIN's element";

  // The dump covers the store's content as text, so equality shows more than the same instance id:
  // no second chart, type or run-sequence element was added either.
  const std::string before = quassel_ctl_Dump();
  std::uint64_t again = 0;
  ASSERT_EQ(read(create("7.0", &created, "OB1", "CPU_RT", &again)).id, RES_OK);
  EXPECT_EQ(created, 0);
  EXPECT_EQ(again, instance);
  EXPECT_EQ(quassel_ctl_Dump(), before) << "a repeat changes nothing";
}

// Only the exact text "7.0" selects the library without CYCLE_TIME. A trailing blank or an empty
// version already falls to the later one, so a caller must pass the version trimmed.
TEST_F(SysBlocks, CreationTakesTheLibraryOfTheVersion) {
  const struct {
    const char* version;
    bool cycleTime;  // only the later library's type has it
  } cases[] = {{"7.0", false}, {"7.1", true}, {"7.0 ", true}, {"", true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string("version '") + k.version + "'");
    tvtest::Y5Plant p = tvtest::makeY5Plant();
    // Some block has to run in the task first, since creation refuses a task that runs nothing.
    tvtest::runBlock(tvtest::taskOf(p.program, "CYCLE"),
                     tvtest::makeBlock(tvtest::makeChart(p.plant.cpu, "OTHERS"),
                                       tvtest::makeBlockType(p.plant.cpu, "OTHER", {{"IN", SRV_DT_INT}}, {}), "X1"));
    char created = 0;
    std::uint64_t instance = 0;
    ASSERT_EQ(read(gen_Y5BlockTypeAndInstanceOfCPU_RTCreate(p.plant.cpu, "CPU_RT", "CPURT", "RT1", "OB1", k.version,
                                                            &instance, &created, kOwn))
                  .id,
              RES_OK);
    EXPECT_EQ(paraNamed(typeNamed(p.program, "CPU_RT"), "CYCLE_TIME") != 0, k.cycleTime);
  }
}

TEST_F(SysBlocks, CreationRefusalsLeaveNothingBehind) {
  // FB 128 taken by another block: refused with the FB named in the text.
  const std::uint64_t taken = tvtest::makeY5Block(y5.program, OK_Y5_FB, 128);
  ASSERT_NE(taken, 0u);
  std::string before = quassel_ctl_Dump();
  char created = 9;
  std::uint64_t instance = 0;
  // The word is kept undecoded because the error text argument is looked up with it afterwards.
  const std::uint64_t word = create("7.0", &created, "OB1", "CPU_RT", &instance);
  tvtest::Word w = read(word);
  EXPECT_EQ(w.id, 0x10204u);
  EXPECT_EQ(w.location, 20);
  ASSERT_NE(rms_ErrorTextArgGet(word, 0), nullptr);
  EXPECT_STREQ(rms_ErrorTextArgGet(word, 0), "FB 136");
  EXPECT_EQ(created, 9) << "not written on a refusal";
  EXPECT_EQ(quassel_ctl_Dump(), before);

  // An empty run sequence cannot take the new instance behind its first
  // element: everything made before goes with the own transaction.
  tvtest::Y5Plant p = tvtest::makeY5Plant();
  // The dump is taken again after the second plant was made; comparing with the earlier one would
  // report the plant itself as a change.
  before = quassel_ctl_Dump();
  w = read(gen_Y5BlockTypeAndInstanceOfCPU_RTCreate(p.plant.cpu, "CPU_RT", "CPURT", "RT1", "OB1", "7.0", &instance,
                                                    &created, kOwn));
  // The refusal comes late, at location 54, after type and chart have been made. The equal dump
  // below shows that they were taken back.
  EXPECT_EQ(w.id, RES_INVALID_VALUE) << "a task that runs nothing";
  EXPECT_EQ(w.location, 54);
  EXPECT_EQ(w.function, 0x2041B);
  EXPECT_EQ(quassel_ctl_Dump(), before);

  // A chart of the name that is an SFC chart.
  tvtest::makeChart(y5.plant.cpu, "CPURT", 0, 2);
  tvtest::runBlock(cycle, otherBlock("OTHERS", "X1"));
  // The type OTHER already exists under this CPU, so the call gets as far as the chart name. With
  // CPU_RT it would be refused earlier, as at the top of this test.
  w = read(gen_Y5BlockTypeAndInstanceOfCPU_RTCreate(y5.plant.cpu, "OTHER", "CPURT", "RT1", "OB1", "7.0", &instance,
                                                    &created, kOwn));
  EXPECT_EQ(w.id, 0x10048u);
  EXPECT_EQ(w.location, 32);

  w = read(gen_Y5BlockTypeAndInstanceOfCPU_RTCreate(y5.program, "CPU_RT", "CPURT", "RT1", "OB1", "7.0", &instance,
                                                    &created, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 11);
}

TEST_F(SysBlocks, CreationReadsNamesUpToTheirWidthAndRefusesALongTaskName) {
  const std::uint64_t first = otherBlock("OTHERS", "X1");
  tvtest::runBlock(cycle, first);
  // A 16-character instance name in a buffer of exactly 16 bytes, no zero.
  const char instanceName[16] = {'R', 'U', 'N', 'T', 'I', 'M', 'E', '_', 'B', 'L', 'O', 'C', 'K', '_', '1', '6'};
  char created = 0;
  std::uint64_t instance = 0;
  ASSERT_EQ(read(create("7.1", &created, "OB1", "CPU_RT", &instance, instanceName)).id, RES_OK);
  ASSERT_EQ(created, 1);
  std::uint64_t again = 0;
  ASSERT_EQ(read(create("7.1", &created, "OB1", "CPU_RT", &again, "RUNTIME_BLOCK_16")).id, RES_OK);
  EXPECT_EQ(created, 0) << "the full-width name is the same name";
  EXPECT_EQ(again, instance);
  EXPECT_EQ(runOrder(cycle), (std::vector<std::uint64_t>{instance, first}))
      << "without OB_BEGIN first, the element goes to the start";

  // A task name of 54 characters is refused as a whole and not cut to a shorter name that might
  // match another task. The dump shows that nothing was made before the check.
  const std::string longTask(54, 'T');
  const std::string before = quassel_ctl_Dump();
  const tvtest::Word w = read(create("7.1", &created, longTask.c_str(), "CPU_RT", &again, "RT2"));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

// ---- Run-sequence update -------------------------------------------------------------

TEST_F(SysBlocks, UpdatePutsTheInstanceIntoTheTasksOfQualifyingOBs) {
  addObBegin();
  char created = 0;
  std::uint64_t instance = 0;
  // Creation puts the instance into the task of OB 1 only; spreading it to the other tasks is the
  // work of the update below.
  ASSERT_EQ(read(create("7.0", &created, "OB1", "CPU_RT", &instance)).id, RES_OK);
  // The tasks' OBs become 2, 35 and 61 (OB 100 stays); each runs something.
  const char* names[] = {"TIMED_100MS", "TIMED_500MS", "TIMED_1S", "STARTUP"};
  const std::uint16_t obs[] = {2, 35, 61, 100};
  std::uint64_t tasks[4] = {};
  for (int i = 0; i < 4; ++i) {
    tasks[i] = tvtest::taskOf(y5.program, names[i]);
    if (obs[i] != 100) tvtest::makeY5Block(y5.program, OK_Y5_OB, obs[i], tasks[i]);
  }
  const std::uint64_t x = otherBlock("OTHERS", "X1");
  // The block X1 in each task serves as a marker: the expected orders show on which side of it the
  // instance was put.
  for (std::uint64_t task : tasks) tvtest::runBlock(task, x);
  // In the task of OB 35 OB_BEGIN's block stands first.
  const std::uint64_t ob35Begin = tvtest::makeBlock(obBeginChart, obBeginType, "OBB35");
  {
    tvtest::Tx tx;
    // This position puts the element in front of X1, where runBlock would have appended it. The
    // update must find OB_BEGIN's block first to insert behind it.
    const SrvRunSeqPosition at{1, 1, 0, 0};
    std::int32_t place = 0;
    std::uint64_t element = 0;
    ASSERT_EQ(read(srv_ProcSeqElemCreateV6_0(tx.h(), ob35Begin, y5.program, &at, tasks[1], 0, &place, &element, 0, 0)).id,
              0u);
    tx.commit();
  }
  const std::vector<std::uint64_t> cycleBefore = runOrder(cycle);

  const tvtest::Word w = read(gen_Y5InstanceOfCPU_RTRunSeqUpdate(y5.plant.cpu, instance, "OB1", kOwn));
  ASSERT_EQ(w.id, RES_OK);
  EXPECT_EQ(timesIn(tasks[0], instance), 0) << "OB 2 is passed over";
  EXPECT_EQ(runOrder(tasks[1]), (std::vector<std::uint64_t>{ob35Begin, instance, x})) << "behind OB_BEGIN's block";
  EXPECT_EQ(timesIn(tasks[2], instance), 0) << "OB 61 is passed over";
  EXPECT_EQ(runOrder(tasks[3]), (std::vector<std::uint64_t>{instance, x})) << "OB 100, at the start";
  // The task named in the call already holds the instance from the creation, and its whole order
  // must stay as it was.
  EXPECT_EQ(runOrder(cycle), cycleBefore) << "the caller's task is passed over";

  // Again: nothing more is inserted.
  ASSERT_EQ(read(gen_Y5InstanceOfCPU_RTRunSeqUpdate(y5.plant.cpu, instance, "OB1", kOwn)).id, RES_OK);
  EXPECT_EQ(timesIn(tasks[1], instance), 1);
  EXPECT_EQ(timesIn(tasks[3], instance), 1);
}

TEST_F(SysBlocks, UpdateRemovesOnlyASecondElementOfTheInstanceStandingFirst) {
  char created = 0;
  std::uint64_t instance = 0;
  // Without OB_BEGIN the task of OB 1 would be empty, and the creation would be refused.
  tvtest::runBlock(cycle, otherBlock("OTHERS", "X0"));
  ASSERT_EQ(read(create("7.0", &created, "OB1", "CPU_RT", &instance)).id, RES_OK);
  const std::uint64_t startup = tvtest::taskOf(y5.program, "STARTUP");
  const std::uint64_t x = otherBlock("MORE", "X1");
  tvtest::runBlock(startup, x);
  // Appended behind X1, so the instance is present but not first. The update neither moves it nor
  // adds another.
  tvtest::runBlock(startup, instance);
  // A block of another type standing first stays.
  ASSERT_EQ(read(gen_Y5InstanceOfCPU_RTRunSeqUpdate(y5.plant.cpu, instance, "OB1", kOwn)).id, RES_OK);
  EXPECT_EQ(runOrder(startup), (std::vector<std::uint64_t>{x, instance}));
  // A second element of the instance put first goes.
  {
    tvtest::Tx tx;
    // The same front position as in the test before, now for the instance itself, which gives the
    // order instance, X1, instance.
    const SrvRunSeqPosition at{1, 1, 0, 0};
    std::int32_t place = 0;
    std::uint64_t element = 0;
    ASSERT_EQ(read(srv_ProcSeqElemCreateV6_0(tx.h(), instance, y5.program, &at, startup, 0, &place, &element, 0, 0)).id,
              0u);
    tx.commit();
  }
  ASSERT_EQ(runOrder(startup), (std::vector<std::uint64_t>{instance, x, instance}));
  ASSERT_EQ(read(gen_Y5InstanceOfCPU_RTRunSeqUpdate(y5.plant.cpu, instance, "OB1", kOwn)).id, RES_OK);
  // Of the two elements the first is dropped and the one behind X1 stays. The instance thus still
  // runs once in the task, but no longer at its start.
  EXPECT_EQ(runOrder(startup), (std::vector<std::uint64_t>{x, instance}));
}

TEST_F(SysBlocks, UpdateRefusals) {
  // The three refusals have separate locations: 11 for an instance that is no block, 22 for a
  // block of another type, 12 for a start object that is no CPU.
  tvtest::Word w = read(gen_Y5InstanceOfCPU_RTRunSeqUpdate(y5.plant.cpu, y5.program, "OB1", kOwn));
  EXPECT_EQ(w.id, RES_NOT_BLOCK);
  EXPECT_EQ(w.location, 11);
  const std::uint64_t x = otherBlock("OTHERS", "X1");
  w = read(gen_Y5InstanceOfCPU_RTRunSeqUpdate(y5.plant.cpu, x, "OB1", kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE) << "no CPU_RT block type";
  EXPECT_EQ(w.location, 22);
  w = read(gen_Y5InstanceOfCPU_RTRunSeqUpdate(y5.program, x, "OB1", kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 12);
}

// ---- Connection with OB_BEGIN ----------------------------------------------------------

TEST_F(SysBlocks, ConnectionJoinsTheParametersAndAppendsBothCharts) {
  addObBegin();
  char created = 0;
  std::uint64_t instance = 0;
  ASSERT_EQ(read(create("7.0", &created, "OB1", "CPU_RT", &instance)).id, RES_OK);
  // The list starts with an unrelated id to show that the call adds to it. The count tells the ids
  // added by this call, 2, and not the size of the list, 3.
  GenIdVector charts;
  charts.Add(42);
  std::int16_t count = -1;
  const tvtest::Word w = read(gen_Y5CPU_RTToOB_BEGINConnect(y5.plant.cpu, &count, &charts, kOwn));
  ASSERT_EQ(w.id, RES_OK);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(charts.Size(), 3);
  EXPECT_EQ(charts[0], 42u) << "appended, not emptied";
  EXPECT_EQ(charts[1], obBeginChart);
  std::uint64_t cpuRtChart = 0;
  {
    tvtest::Tx tx(TM_READ);
    std::uint64_t body = 0;
    // The instance lies in a chart body, and the chart's id is reached from the body in a second
    // step. The list must contain the chart, not the body.
    ASSERT_EQ(read(tms_PcLinkParentGet(tx.h(), LK_CONTENT, instance, &body)).id, 0u);
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), body, &cpuRtChart)).id, 0u);
    EXPECT_EQ(tvtest::kindOf(cpuRtChart), OK_CHART);
    std::uint64_t source = 0;
    std::int32_t type = 0;
    // The direction matters: asked from the CPU_RT instance, the connecting source is OB_BEGIN's
    // output.
    ASSERT_EQ(read(srv_ConnectingSourceGet(tx.h(), paraNamed(instance, "CPU_RT_DATA"), &source, &type)).id, 0u);
    EXPECT_EQ(source, paraNamed(obBegin, "CPU_RT_DATA"));
  }
  EXPECT_EQ(charts[2], cpuRtChart);

  // Connected already: still a success.
  count = -1;
  ASSERT_EQ(read(gen_Y5CPU_RTToOB_BEGINConnect(y5.plant.cpu, &count, &charts, kOwn)).id, RES_OK);
  // A repeat appends both charts once more, 3 + 2 = 5 entries. The call does not look for ids
  // already in the list, so a caller who needs them unique must see to it.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(charts.Size(), 5);
}

TEST_F(SysBlocks, ConnectionWithoutTheParameterConnectsNothing) {
  // Both blocks exist, but OB_BEGIN's type lacks the output CPU_RT_DATA. That is a success with
  // count 0, so the code alone does not tell whether a connection was made.
  addObBegin(false);
  char created = 0;
  ASSERT_EQ(read(create("7.0", &created)).id, RES_OK);
  GenIdVector charts;
  std::int16_t count = -1;
  const tvtest::Word w = read(gen_Y5CPU_RTToOB_BEGINConnect(y5.plant.cpu, &count, &charts, kOwn));
  EXPECT_EQ(w.id, RES_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(charts.Size(), 0);
}

TEST_F(SysBlocks, ConnectionNamesWhatIsMissing) {
  GenIdVector charts;
  std::int16_t count = -1;
  // Nothing has been created yet, so CPU_RT is the first thing missed; the error text names the
  // missing type. The count is set to 0 on this path too.
  std::uint64_t word = gen_Y5CPU_RTToOB_BEGINConnect(y5.plant.cpu, &count, &charts, kOwn);
  EXPECT_EQ(read(word).id, 0x101E9u);
  EXPECT_EQ(read(word).location, 23);
  ASSERT_NE(rms_ErrorTextArgGet(word, 0), nullptr);
  EXPECT_STREQ(rms_ErrorTextArgGet(word, 0), "CPU_RT");
  EXPECT_EQ(count, 0);

  // The block X1 only makes the creation of CPU_RT possible. With CPU_RT there, the same code now
  // comes from the second search, at location 26, and names OB_BEGIN.
  tvtest::runBlock(cycle, otherBlock("OTHERS", "X1"));
  char created = 0;
  ASSERT_EQ(read(create("7.0", &created)).id, RES_OK);
  word = gen_Y5CPU_RTToOB_BEGINConnect(y5.plant.cpu, &count, &charts, kOwn);
  EXPECT_EQ(read(word).id, 0x101E9u);
  EXPECT_EQ(read(word).location, 26);
  ASSERT_NE(rms_ErrorTextArgGet(word, 0), nullptr);
  EXPECT_STREQ(rms_ErrorTextArgGet(word, 0), "OB_BEGIN");
}

// ---- FRC_JIX, IK_ALARM, PA_CPU -----------------------------------------------------------

class SystemBlockManage : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    cycle = tvtest::taskOf(y5.program, "CYCLE");
  }
  void program(std::uint8_t supported, std::uint8_t loaded) {
    patch(y5.program, [&](void* w) {
      talvex::rec::program::forcingSupported.set(w, supported);
      talvex::rec::program::forcingLoaded.set(w, loaded);
    });
  }
  // An active pool DB whose +88 is count.
  void activePool(std::uint16_t count) {
    const std::uint64_t db = tvtest::makeY5Db(y5.program, 12, 2);
    // The kind given at creation makes it a pool DB; origin 1 makes it an active one. A count of 0
    // is still an active pool, but one that is not in use.
    patch(db, [&](void* w) {
      talvex::rec::y5_db::origin.set(w, 1);
      talvex::rec::y5_db::usedCount.set(w, count);
    });
  }
  // The system block's instance running in the task (0: the block is not
  // there whole).
  std::uint64_t present(const char* type, const char* chart, const char* task) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t block = 0;
    // The chart name is passed twice because these blocks are named like their chart. An empty
    // task name looks for an instance that runs in no task, as IK_ALARM does.
    if (read(srv_Y5BlockTypeAndInstanceOfPA_CPUFind(tx.h(), y5.plant.cpu, type, chart, chart, task, &block)).id)
      return 0;
    return block;
  }
  bool typeThere(const char* type) { return typeNamed(y5.program, type) != 0; }
  // How often a server function was called while counting was on.
  static int calls(const char* function) {
    std::istringstream in(morrin_ctl_CallCounts());
    std::string name;
    int n = 0;
    // The counts come as pairs of a name and a number separated by white space. A function that
    // was not called has no pair and counts as 0.
    while (in >> name >> n)
      if (name == function) return n;
    return 0;
  }

  tvtest::Y5Plant y5;
  std::uint64_t cycle = 0;
};

TEST_F(SystemBlockManage, FrcJixFollowsTheForcingBytesThePoolDbAndTheCpuClass) {
  struct Case {
    const char* name;
    std::uint8_t supported, loaded;
    int pool;  // -1 no active pool DB, else its +88
    const char* cpuClass;
    bool exists;
    int creates, deletes;  // the server's creations and deletions in the call
  };
  // The rows read together: with class "2", either byte and an active pool lead to a creation, and
  // the block is deleted if the pool's count is 0, no active pool exists or neither byte is set.
  // The first row goes through both steps, hence 1 and 1. For another class neither server
  // function is called.
  const Case cases[] = {
      {"supported, empty pool: made and removed in one call", 1, 0, 0, "2", false, 1, 1},
      {"loaded and a pool in use", 0, 1, 2, "2", true, 1, 0},
      {"supported and a pool in use", 1, 0, 1, "2", true, 1, 0},
      {"no active pool DB", 1, 1, -1, "2", false, 0, 1},
      {"a CPU of another class", 1, 1, 2, "1", false, 0, 0},
      {"neither byte", 0, 0, 3, "2", false, 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The member is replaced, not a local, because program, activePool and present work on y5.
    y5 = tvtest::makeY5Plant();
    tvtest::runBlock(tvtest::taskOf(y5.program, "CYCLE"),
                     tvtest::makeBlock(tvtest::makeChart(y5.plant.cpu, "OTHERS"),
                                       tvtest::makeBlockType(y5.plant.cpu, "OTHER", {{"IN", SRV_DT_INT}}, {}), "X1"));
    program(k.supported, k.loaded);
    if (k.pool >= 0) activePool(static_cast<std::uint16_t>(k.pool));
    attr(y5.plant.cpu, SRV_CPU_CLASS_ATTR, k.cpuClass);
    morrin_ctl_CallCounting(1);
    const tvtest::Word w = read(gen_Y5BlockTypeAndInstanceOfFRC_JixManage(y5.plant.cpu, 1, kOwn));
    const int creates = calls("srv_Y5BlockTypeAndInstanceOfFRC_JixCreate");
    const int deletes = calls("srv_Y5BlockTypeAndInstanceOfFRC_JixDelete");
    // Counting is switched off before the first ASSERT, so a failed case cannot leave it running
    // for later tests. The counts were fetched above for the same reason.
    morrin_ctl_CallCounting(0);
    ASSERT_EQ(w.id, RES_OK);
    EXPECT_EQ(creates, k.creates);
    EXPECT_EQ(deletes, k.deletes);
    const std::uint64_t block = present("FRC_JIX", "@FRC_JIX", "OB1");
    EXPECT_EQ(block != 0, k.exists);
    EXPECT_EQ(typeThere("FRC_JIX"), k.exists) << "a removed block takes its type along";
    if (k.exists) {
      const std::vector<std::uint64_t> order = runOrder(tvtest::taskOf(y5.program, "CYCLE"));
      // Calling front on an empty vector is undefined, so the emptiness check has to be fatal.
      ASSERT_FALSE(order.empty());
      EXPECT_EQ(order.front(), block) << "the argument 1 puts it first";
    }
  }
}

TEST_F(SystemBlockManage, IkAlarmFollowsTheMasterDb) {
  tvtest::runBlock(cycle, tvtest::makeBlock(tvtest::makeChart(y5.plant.cpu, "OTHERS"),
                                            tvtest::makeBlockType(y5.plant.cpu, "OTHER", {{"IN", SRV_DT_INT}}, {}),
                                            "X1"));
  // Without a master DB the call is a success that does nothing, not an error.
  ASSERT_EQ(read(gen_Y5BlockTypeAndInstanceOfIK_ALARMManage(y5.plant.cpu, 0, kOwn)).id, RES_OK);
  EXPECT_FALSE(typeThere("IK_ALARM")) << "no master DB";
  const std::uint64_t master = tvtest::makeY5Db(y5.program, 20, SRV_Y5_MASTER_DB_KIND);
  const std::vector<std::uint64_t> before = runOrder(cycle);
  const tvtest::Word w = read(gen_Y5BlockTypeAndInstanceOfIK_ALARMManage(y5.plant.cpu, 0, kOwn));
  ASSERT_EQ(w.id, RES_OK);
  EXPECT_NE(present("IK_ALARM", "@IK_ALARM", ""), 0u);
  // The order is compared as a whole, so an element added anywhere in the task of OB 1 would be
  // noticed.
  EXPECT_EQ(runOrder(cycle), before) << "an empty task name: it runs in no task";
  // The DB stays and only loses its master kind, which is enough for the next call to remove the
  // block and its type.
  patch(master, [](void* w) { talvex::rec::y5_db::dbKind.set(w, 0); });
  ASSERT_EQ(read(gen_Y5BlockTypeAndInstanceOfIK_ALARMManage(y5.plant.cpu, 0, kOwn)).id, RES_OK);
  EXPECT_FALSE(typeThere("IK_ALARM"));
  EXPECT_EQ(present("IK_ALARM", "@IK_ALARM", ""), 0u);
}

TEST_F(SystemBlockManage, PaCpuFollowsTheDescriptionTheProductLineAndTheMode) {
  struct Case {
    const char* name;
    const char* description;  // null: none recorded
    const char* line;
    std::int32_t mode;
    bool exists;
  };
  // In mode 0 both attributes decide: the description must contain "CPU K71" and the line must be
  // "1". "CPU K7" is too short to match. Mode 1 creates the block without a description and with
  // line "0", and mode 2 leaves it out even where both attributes fit.
  const Case cases[] = {
      {"K71 of the product line", "Controller CPU K71-2", "1", 0, true},
      {"K71 of another line", "Controller CPU K71-2", "0", 0, false},
      {"another CPU of the line", "Controller CPU K7", "1", 0, false},
      {"no description, mode 1", nullptr, "0", 1, true},
      {"K71 of the line, mode 2", "CPU K71", "1", 2, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    y5 = tvtest::makeY5Plant();
    cycle = tvtest::taskOf(y5.program, "CYCLE");
    tvtest::runBlock(cycle, tvtest::makeBlock(tvtest::makeChart(y5.plant.cpu, "OTHERS"),
                                              tvtest::makeBlockType(y5.plant.cpu, "OTHER", {{"IN", SRV_DT_INT}}, {}),
                                              "X1"));
    // With null the attribute is not set at all, which is a different state from an empty
    // description.
    if (k.description) attr(y5.plant.cpu, SRV_CPU_DESCRIPTION_ATTR, k.description);
    attr(y5.plant.cpu, SRV_CPU_LINE_ATTR, k.line);
    EXPECT_EQ(read(gen_Y5BlockTypeAndInstanceOfPA_CPUFind(y5.plant.cpu, kOwn)).location, 60) << "not there before";
    std::uint64_t instance = 0;
    const tvtest::Word w = read(gen_Y5BlockTypeAndInstanceOfPA_CPUManage(y5.plant.cpu, k.mode, &instance, kOwn));
    ASSERT_EQ(w.id, RES_OK);
    const std::uint64_t block = present("PA_CPU", "@PA_CPU", "OB1");
    EXPECT_EQ(block != 0, k.exists);
    // Both sides are 0 in the rows without a block: the variable starts at 0 and is not written,
    // and present finds nothing.
    EXPECT_EQ(instance, block) << "the new instance, written only after a creation";
    const tvtest::Word found = read(gen_Y5BlockTypeAndInstanceOfPA_CPUFind(y5.plant.cpu, kOwn));
    if (k.exists) {
      EXPECT_EQ(found.id, RES_OK);
    } else {
      EXPECT_EQ(found.id, RES_BLOCK_TYPE_NOT_FOUND) << "the server's code, kept";
      EXPECT_EQ(found.location, 60);
    }
  }
  // Mode 2 removes what is there.
  std::uint64_t instance = 0;
  ASSERT_EQ(read(gen_Y5BlockTypeAndInstanceOfPA_CPUManage(y5.plant.cpu, 1, &instance, kOwn)).id, RES_OK);
  ASSERT_NE(present("PA_CPU", "@PA_CPU", "OB1"), 0u);
  instance = 5;
  ASSERT_EQ(read(gen_Y5BlockTypeAndInstanceOfPA_CPUManage(y5.plant.cpu, 2, &instance, kOwn)).id, RES_OK);
  EXPECT_EQ(present("PA_CPU", "@PA_CPU", "OB1"), 0u);
  EXPECT_FALSE(typeThere("PA_CPU"));
  // The 5 set before the removal is still there, so a caller must not take the output for an
  // instance id after mode 2.
  EXPECT_EQ(instance, 5u);
}

TEST_F(SystemBlockManage, ManageRefusesWhatIsNoCpu) {
  std::uint64_t instance = 0;
  const struct {
    const char* name;
    // Each call runs while the table is built, and the raw word is decoded in the loop below.
    std::uint64_t word;
    std::uint16_t location;
  } cases[] = {
      {"FRC_JIX", gen_Y5BlockTypeAndInstanceOfFRC_JixManage(y5.program, 0, kOwn), 11},
      {"IK_ALARM", gen_Y5BlockTypeAndInstanceOfIK_ALARMManage(y5.program, 0, kOwn), 10},
      {"PA_CPU", gen_Y5BlockTypeAndInstanceOfPA_CPUManage(y5.program, 1, &instance, kOwn), 10},
      {"PA_CPU find", gen_Y5BlockTypeAndInstanceOfPA_CPUFind(y5.program, kOwn), 10},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(read(k.word).id, RES_NOT_CPU) << k.name;
    EXPECT_EQ(read(k.word).location, k.location) << k.name;
  }
}

// Positions count from the start of the text, not from where the search begins: in "CPU K71 CPU
// K71" a search from 1 gives 8. A start behind the end, an empty text and a null text give the
// absent value. So does an empty substring, unlike std::string::find, which would answer 0.
TEST(SubStringFirstPos, FindsTheFirstOccurrenceFromAPosition) {
  const struct {
    const char* text;
    const char* sub;
    std::uint16_t from;
    std::uint16_t at;
  } cases[] = {
      {"Controller CPU K71-2", "CPU K71", 0, 11}, {"CPU K71 CPU K71", "CPU K71", 1, 8},
      {"CPU K7", "CPU K71", 0, TMS_SUBSTRING_ABSENT}, {"", "CPU", 0, TMS_SUBSTRING_ABSENT},
      {"abc", "c", 4, TMS_SUBSTRING_ABSENT}, {"abc", "", 0, TMS_SUBSTRING_ABSENT},
      {nullptr, "a", 0, TMS_SUBSTRING_ABSENT},
  };
  for (const auto& k : cases)
    EXPECT_EQ(rms_SubStringFirstPosGet(k.text, k.sub, k.from), k.at) << (k.text ? k.text : "(null)") << " / " << k.sub;
}

}  // namespace
}  // namespace sysblocks_gen_test
