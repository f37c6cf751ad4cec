// The driver tool's blocks made in one step (placement in the run sequence,
// partitions, driver mark, generic parameter, tasks of the type), its
// connections, and its links from blocks to host objects.
#include <cstring>
#include <string>
#include <vector>

#include <records/chart.h>
#include <records/jix_body.h>
#include <records/para_type.h>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/connections.h"
#include "support/runseq.h"
#include "support/tasks.h"

namespace driver_blocks_test {
namespace {

using tvtest::read;
// Exercises the gl_Driver calls that create a block at a chosen place of the run sequence, connect
// parameters and link blocks to host objects. DriverBlocks builds a small run sequence, and its
// tests insert blocks into it and inspect the resulting order, the chart and body records and the
// tasks. Refusals are judged by result code and, for most of them, by comparing quassel_ctl_Dump()
// before and after, which must not differ. Connections use a fixture of their own on top of
// ConnectionChart. Except for one call in a caller's transaction, the gl_Driver calls run with
// kOwn.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;
// Expected where a single value is out of range by itself: partition 26, insert mode 0 or 3, or a
// generic value outside the pins allowed.
constexpr std::uint32_t kBadValue = 0x102BC;
// Expected where position, insert mode and task are valid one by one but do not fit together.
constexpr std::uint32_t kMismatch = 0x10013;
constexpr std::uint32_t kRefused = RES_CONNECTION_REFUSED;

// CYCLE runs B0 and group G1, G1 runs BG, and BU sits in the chart without running anywhere. The
// placement cases need each of these, so a change in SetUp alters what their positions mean.
class DriverBlocks : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    plant = tvtest::makePlant(CF_Y5);
    cycle = tvtest::taskOfCpu(plant.cpu, "CYCLE");
    slow = tvtest::taskOfCpu(plant.cpu, "TIMED_1S");
    type = tvtest::makeBlockType(plant.cpu, "DT", {{"IN"}, {"IN2"}}, {{"OUT"}});
    chart = tvtest::makeChart(plant.cpu, "DC");
    inTask = tvtest::makeBlock(chart, type, "B0");
    tvtest::runBlock(cycle, inTask);
    group = tvtest::makeRunGroup(cycle, "G1");
    inGroup = tvtest::makeBlock(chart, type, "BG");
    tvtest::runBlock(group, inGroup);
    unplaced = tvtest::makeBlock(chart, type, "BU");
  }
  // Zeroed as a whole, so comment, mark and generic value are zero unless a test fills them in.
  // The name is copied without a length check and must fit the field.
  static DriverBlockRecord record(const char* name, std::uint16_t partition = 0) {
    DriverBlockRecord r;
    std::memset(&r, 0, sizeof r);
    std::strcpy(r.name, name);
    r.posX = 3;
    r.posY = 4;
    r.partition = partition;
    return r;
  }
  TvResult create(std::uint64_t position, std::int32_t mode, DriverBlockRecord r, TvObjectId* made,
                  std::uint64_t task = 0) {
    return gl_DriverBlockCreate(type, chart, task ? task : cycle, position, mode, &r, made, kOwn);
  }
  // Reads one field in a transaction of its own, so it sees what is committed. It uses EXPECT
  // because ASSERT returns without a value and does not compile in a function that returns one.
  template <typename Field>
  static auto field(std::uint64_t id, const Field& f) {
    tvtest::Tx tx(TM_READ);
    const void* p = nullptr;
    EXPECT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), id, &p)), 0u);
    return f.get(p);
  }
  std::uint64_t body() const {
    tvtest::Tx tx(TM_READ);
    std::uint64_t b = 0;
    EXPECT_EQ(rms_ErrorIdGet(srv_ReplicationIdGet(tx.h(), chart, &b)), 0u);
    return b;
  }

 public:
  // Public because the placement table forms pointers such as &DriverBlocks::cycle. A test class
  // derives from DriverBlocks, and C++ does not let a derived class form a pointer to a protected
  // member through the base's name.
  tvtest::Plant plant;
  std::uint64_t cycle = 0, slow = 0, type = 0, chart = 0, inTask = 0, group = 0, inGroup = 0, unplaced = 0;
};

// Where the new block's element goes for each position and insert mode; a
// position that does not fit leaves the store as it was.
TEST_F(DriverBlocks, TheElementGoesWherePositionAndModeSay) {
  // Most expected places are relative to a neighbour rather than fixed indexes, since blocks of
  // earlier cases stay in the run sequence and shift what follows.
  enum Where { kTaskStart, kAfterB0, kAfterGroup, kGroupStart, kAfterBG, kNowhere };
  // Mode 1 puts the block at the start of the given task or directly behind a block or group of
  // that task. Mode 2 works inside a group: at its start when the group is the position, behind
  // the block when one of its blocks is. The other pairs here give kMismatch, and so does a
  // position outside the given task.
  struct Case {
    const char* what;
    std::uint64_t DriverBlocks::*position;
    std::int32_t mode;
    std::uint32_t code;
    Where where;
    std::uint64_t DriverBlocks::*task = &DriverBlocks::cycle;
  } cases[] = {
      {"the task, mode 1", &DriverBlocks::cycle, 1, RES_OK, kTaskStart},
      {"the task, mode 2", &DriverBlocks::cycle, 2, kMismatch, kNowhere},
      {"another task", &DriverBlocks::slow, 1, kMismatch, kNowhere},
      {"a block of the task, mode 1", &DriverBlocks::inTask, 1, RES_OK, kAfterB0},
      {"a block of the task, mode 2", &DriverBlocks::inTask, 2, kMismatch, kNowhere},
      {"a group of the task, mode 1", &DriverBlocks::group, 1, RES_OK, kAfterGroup},
      {"a group of the task, mode 2", &DriverBlocks::group, 2, RES_OK, kGroupStart},
      {"a block of a group, mode 2", &DriverBlocks::inGroup, 2, RES_OK, kAfterBG},
      {"a block of a group, mode 1", &DriverBlocks::inGroup, 1, kMismatch, kNowhere},
      {"a block running nowhere", &DriverBlocks::unplaced, 1, kMismatch, kNowhere},
      {"a group, another task given", &DriverBlocks::group, 2, kMismatch, kNowhere, &DriverBlocks::slow},
  };
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string name = "DB" + std::to_string(++n);
    const std::string before = quassel_ctl_Dump();
    TvObjectId made = 77;
    ASSERT_EQ(read(create(this->*k.position, k.mode, record(name.c_str()), &made, this->*k.task)).id, k.code);
    if (k.code != RES_OK) {
      EXPECT_EQ(made, 0u);
      EXPECT_EQ(quassel_ctl_Dump(), before);
      continue;
    }
    ASSERT_NE(made, 0u);
    const std::vector<std::uint64_t> task = tvtest::runOrder(cycle), inG = tvtest::runOrder(group);
    // Gives -1 for a block that is not in the list. The expected index is 0 or more in each case,
    // so a missing new block fails the comparison.
    auto at = [](const std::vector<std::uint64_t>& v, std::uint64_t x) {
      for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] == x) return static_cast<int>(i);
      return -1;
    };
    switch (k.where) {
      case kTaskStart: EXPECT_EQ(at(task, made), 0); break;
      case kAfterB0: EXPECT_EQ(at(task, made), at(task, inTask) + 1); break;
      case kAfterGroup: EXPECT_EQ(at(task, made), at(task, group) + 1); break;
      case kGroupStart: EXPECT_EQ(at(inG, made), 0); break;
      case kAfterBG: EXPECT_EQ(at(inG, made), at(inG, inGroup) + 1); break;
      case kNowhere: break;
    }
  }
}

TEST_F(DriverBlocks, RefusalsLeaveTheStoreAsItWas) {
  const std::uint64_t otherCpu = tvtest::makePlant(CF_Y5).cpu;
  const std::uint64_t foreignType = tvtest::makeBlockType(otherCpu, "FT", {{"IN"}}, {{"OUT"}});
  DriverBlockRecord endless = record("X");
  // Fills the field to its last byte, leaving no terminator; such a name is to be refused with
  // RES_INVALID_VALUE, not read on past the field.
  std::memset(endless.name, 'N', sizeof endless.name);
  struct Case {
    const char* what;
    std::uint64_t type, chart, task, position;
    std::int32_t mode;
    DriverBlockRecord r;
    std::uint32_t code;
  } cases[] = {
      {"partition 26", type, chart, cycle, cycle, 1, record("P1", 26), kBadValue},
      {"insert mode 3", type, chart, cycle, cycle, 3, record("P2"), kBadValue},
      {"insert mode 0", type, chart, cycle, cycle, 0, record("P3"), kBadValue},
      {"a chart as type", chart, chart, cycle, cycle, 1, record("P4"), RES_NOT_BLOCK_TYPE},
      {"a block as chart", type, inTask, cycle, cycle, 1, record("P5"), RES_NOT_CHART},
      {"a group as task", type, chart, group, group, 2, record("P6"), RES_NOT_TASK_ANCHOR},
      {"a type as position", type, chart, cycle, type, 1, record("P7"), RES_WRONG_POSITION_KIND},
      {"a Jix chart as position", type, chart, cycle, chart, 1, record("P8"), RES_WRONG_POSITION_KIND},
      {"a bad name", type, chart, cycle, cycle, 1, record("A/B"), 0x1000A},
      {"a name in use", type, chart, cycle, cycle, 1, record("B0"), 0x10003},
      {"a name without end", type, chart, cycle, cycle, 1, endless, RES_INVALID_VALUE},
      {"a type of another CPU", foreignType, chart, cycle, cycle, 1, record("P9"), 0x10082},
  };
  for (Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string before = quassel_ctl_Dump();
    TvObjectId made = 77;
    EXPECT_EQ(read(gl_DriverBlockCreate(k.type, k.chart, k.task, k.position, k.mode, &k.r, &made, kOwn)).id, k.code);
    EXPECT_EQ(made, 0u);
    EXPECT_EQ(quassel_ctl_Dump(), before);
  }
  // In the caller's transaction a refusal after the chart's stamp was taken
  // leaves that transaction as it was.
  const std::string before = quassel_ctl_Dump();
  {
    tvtest::Tx tx;
    DriverBlockRecord r = record("P10", 26);
    TvObjectId made = 0;
    EXPECT_EQ(read(gl_DriverBlockCreate(type, chart, cycle, cycle, 1, &r, &made, tx.h())).id, kBadValue);
    // Committed rather than aborted because an abort would hide anything the refused call had left
    // in the transaction.
    tx.commit();
  }
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(DriverBlocks, PartitionCommentMarkAndAnchorAreKept) {
  DriverBlockRecord r = record("DP", 5);
  std::strcpy(r.comment, "made by the tool");
  // Only the low byte is kept: 0x1A7 goes in and 0xA7 is read back below.
  r.driverCreated = 0x1A7;
  ASSERT_EQ(field(chart, talvex::rec::chart::chartNumberMax), 0);
  TvObjectId made = 0;
  ASSERT_EQ(read(create(inTask, 1, r, &made)).id, RES_OK);
  // The maximum was 0 and partition 5 raises it to 5, in the chart's record and in the body's,
  // which carries its own copy.
  EXPECT_EQ(field(chart, talvex::rec::chart::chartNumberMax), 5);
  EXPECT_EQ(field(body(), talvex::rec::jix_body::chartNumberMax), 5);
  std::int32_t mark = 0;
  ASSERT_EQ(read(gl_BlockIsDriverCreatedGet(made, &mark, kOwn)).id, RES_OK);
  EXPECT_EQ(mark, 0xA7);
  {
    tvtest::Tx tx(TM_READ);
    char text[300] = {};
    ASSERT_EQ(rms_ErrorIdGet(srv_ObjectCommentGet(tx.h(), made, text)), 0u);
    EXPECT_STREQ(text, "made by the tool");
  }
  // The caller's record is only read.
  EXPECT_STREQ(r.name, "DP");
  // The body's insertion anchor has moved on to the new block's element.
  EXPECT_EQ(field(body(), talvex::rec::jix_body::runSeqContainer), cycle);
  ASSERT_NE(field(body(), talvex::rec::jix_body::runSeqPredecessor), 0u);
  // A lower partition leaves the chart's as it is.
  TvObjectId second = 0;
  ASSERT_EQ(read(create(cycle, 1, record("DP2", 2), &second)).id, RES_OK);
  EXPECT_EQ(field(chart, talvex::rec::chart::chartNumberMax), 5);
}

TEST_F(DriverBlocks, TheGenericParameterTakesTheValue) {
  // Input IN of this type stands for two pins at the least.
  const std::uint64_t multi = tvtest::makeBlockType(plant.cpu, "OR", {{"IN"}}, {{"Q"}});
  {
    tvtest::Tx tx;
    std::uint8_t cursor[8] = {};
    std::uint64_t paraType = 0;
    ASSERT_EQ(rms_ErrorIdGet(tms_PcLinkNext(tx.h(), MODE_FIRST, LK_TYPE_MEMBER, multi, cursor, &paraType)), 0u);
    void* p = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), paraType, &p)), 0u);
    talvex::rec::para_type::multiPin.set(p, 1);
    talvex::rec::para_type::pinCount.set(p, 2);
    tx.commit();
  }
  // Takes the pin count from the first limit the check reports. The check's own result is ignored;
  // limits starts at zero, so a call that fills nothing gives 0, which matches neither 4 nor 2.
  auto pins = [](std::uint64_t block) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t generic = 0;
    EXPECT_EQ(rms_ErrorIdGet(srv_GenericParaIdGet(tx.h(), block, &generic)), 0u);
    std::uint16_t limits[4] = {};
    srv_GenericParaCheck(tx.h(), generic, 0, limits);
    return limits[0];
  };
  // The type asks for at least 2 pins, so 2 is just accepted and 1 refused, and 65 is too many.
  // The pins column is compared only where a block was made.
  struct Case {
    std::uint16_t value;
    std::uint32_t code;
    std::uint16_t pins;
  } cases[] = {{4, RES_OK, 4}, {2, RES_OK, 2}, {65, kBadValue, 0}, {1, kBadValue, 0}};
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value);
    DriverBlockRecord r = record(("GV" + std::to_string(++n)).c_str());
    r.genericValue = k.value;
    const std::string before = quassel_ctl_Dump();
    TvObjectId made = 0;
    ASSERT_EQ(read(gl_DriverBlockCreate(multi, chart, cycle, cycle, 1, &r, &made, kOwn)).id, k.code);
    if (k.code == RES_OK)
      EXPECT_EQ(pins(made), k.pins);
    else
      EXPECT_EQ(quassel_ctl_Dump(), before) << "no block is left behind";
  }
}

TEST_F(DriverBlocks, TheBlockAlsoRunsInTheTasksItsTypeNames) {
  {
    tvtest::Tx tx;
    std::uint64_t task = 0;
    ASSERT_EQ(rms_ErrorIdGet(srv_TasklistObjectSet(tx.h(), type, "TIMED_1S", &task)), 0u);
    // CYCLE is also where the block gets placed, so this entry is the one that could give it a
    // second element there; TIMED_1S should add one.
    ASSERT_EQ(rms_ErrorIdGet(srv_TasklistObjectSet(tx.h(), type, "CYCLE", &task)), 0u);
    tx.commit();
  }
  TvObjectId made = 0;
  ASSERT_EQ(read(create(inTask, 1, record("DM"), &made)).id, RES_OK);
  auto count = [&](std::uint64_t task) {
    int c = 0;
    for (std::uint64_t e : tvtest::runOrder(task)) c += e == made;
    return c;
  };
  EXPECT_EQ(count(cycle), 1) << "one element where it was placed, none more";
  EXPECT_EQ(count(slow), 1);
}

class DriverConnections : public tvtest::ConnectionChart {
 protected:
  // The source feeding a sink (0: none).
  static std::uint64_t sourceOf(std::uint64_t sink) {
    tvtest::Tx tx(TM_READ);
    std::uint8_t cursor[16] = {};
    std::uint64_t partner = 0;
    std::uint32_t e = rms_ErrorIdGet(
        srv_ConnectSourcesGet(tx.h(), MODE_FIRST, sink, srv_NoFilter, cursor, &partner, nullptr, nullptr));
    // Id 162 comes with a valid source just as 0 does; treating it as an error would report a fed
    // sink as unfed.
    return e == 0 || e == 162 ? partner : 0;
  }
};

TEST_F(DriverConnections, EndsDecideTheConnection) {
  const std::uint64_t task = tvtest::taskOfCpu(plant.cpu, "CYCLE");
  const std::uint64_t group = tvtest::makeRunGroup(task, "GD");
  const std::uint64_t boolType = tvtest::makeBlockType(plant.cpu, "BT", {{"EN"}}, {{"Q"}});
  const std::uint64_t boolBlock = tvtest::makeBlock(chart, boolType, "BB");
  const std::uint64_t q = tvtest::paraOf(boolBlock, "Q");
  const std::uint64_t b1In = tvtest::paraOf(b1, "IN");
  // The rows run in order on one chart, and what a row connects stays connected. b3In is no sink
  // in an earlier row, so the connection that makes the last row fail comes from the fixture.
  struct Case {
    const char* what;
    std::uint64_t sink, source;
    std::uint32_t code;
  } cases[] = {
      {"output to input", b2In, b1Out, RES_OK},
      {"global variable to input", b1In, gvA, RES_OK},
      {"output writes a global variable", gvB, b1Out, RES_OK},
      {"output enables a group", group, q, RES_OK},
      {"two global variables", gvA, gvB, kRefused},
      {"global variable to a group", group, gvA, kRefused},
      {"input as source", b2In2, b3In, RES_BAD_SOURCE},
      {"block as sink", b2, b1Out, RES_BAD_SINK},
      {"an input fed already", b3In, b1Out, kRefused},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string before = quassel_ctl_Dump();
    const std::int32_t attribute = 0;
    ASSERT_EQ(read(gl_DriverConnectionCreate(k.sink, k.source, &attribute, kOwn)).id, k.code);
    if (k.code == RES_OK)
      EXPECT_EQ(sourceOf(k.sink), k.source);
    else
      EXPECT_EQ(quassel_ctl_Dump(), before);
  }
}

TEST_F(DriverConnections, OnlyAnInputSinkTakesTheAttribute) {
  // An input: the attribute is read (null refused before any change) and set.
  const std::string before = quassel_ctl_Dump();
  EXPECT_EQ(read(gl_DriverConnectionCreate(b2In, b1Out, nullptr, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  const std::int32_t on = 1;
  // The same pair now succeeds, so the refusal before it was due to the null pointer alone.
  ASSERT_EQ(read(gl_DriverConnectionCreate(b2In, b1Out, &on, kOwn)).id, RES_OK);
  std::uint8_t attributes[SRV_PARA_ATTR_SET_SIZE] = {};
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(rms_ErrorIdGet(srv_ParaAttributesGet(tx.h(), b2In, attributes)), 0u);
  }
  EXPECT_EQ(talvex::rec::para_attr_set::value1.get(attributes), 1);
  // A global variable as sink never reads it.
  ASSERT_EQ(read(gl_DriverConnectionCreate(gvB, b1Out, nullptr, kOwn)).id, RES_OK);
  EXPECT_EQ(sourceOf(gvB), b1Out);
}

TEST_F(DriverBlocks, LinksAreAddedOnceListedAndRemoved) {
  const tagTOD first{7, 1, 2, 3, 4, 5, 99}, second{7, 2, 0, 0, 0, 0, 0};
  // Collects the links until an end code. 35 means no link was delivered and the descriptor was
  // cleared; 165 marks the last link, which is delivered and therefore stored first. Any other
  // code except RES_OK ends the walk at once, with the links found so far in out. Ten rounds bound
  // the loop.
  auto links = [&](std::vector<OD>* out) {
    out->clear();
    std::uint8_t iteration[GL_DRIVER_LINK_ITERATION_SIZE] = {};
    for (int mode = MODE_FIRST, n = 0; n < 10; mode = MODE_NEXT, ++n) {
      OD od;
      std::memset(&od, 0x5A, sizeof od);
      std::uint32_t code = read(gl_DriverLinksGet(mode, inTask, iteration, &od, kOwn)).id;
      if (code == 35) {
        EXPECT_EQ(od.objectType, 0);
        EXPECT_EQ(od.environmentId, 0);
        return code;
      }
      if (code != RES_OK && code != 165) return code;
      out->push_back(od);
      if (code == 165) return code;
    }
    // Written 0u because all return statements of a lambda without a return type must deduce the
    // same one.
    return 0u;
  };
  std::vector<OD> found;
  EXPECT_EQ(links(&found), 35u);
  ASSERT_EQ(read(gl_DriverLinkAdd(inTask, first, kOwn)).id, RES_OK);
  ASSERT_EQ(read(gl_DriverLinkAdd(inTask, second, kOwn)).id, RES_OK);
  // The same link again: told with 23, committed, not added twice.
  EXPECT_EQ(read(gl_DriverLinkAdd(inTask, first, kOwn)).id, 23u);
  // Code 23 is not zero, yet the call's own transaction must be closed as after a success.
  EXPECT_EQ(quassel_ctl_OpenTransactions(), 0u);
  EXPECT_EQ(links(&found), 165u);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].objectId, 1);
  EXPECT_EQ(found[0].environmentId, 5);
  EXPECT_EQ(found[1].objectId, 2);
  ASSERT_EQ(read(gl_DriverLinkRemove(inTask, first, kOwn)).id, RES_OK);
  EXPECT_EQ(read(gl_DriverLinkRemove(inTask, first, kOwn)).id, 21u);
  EXPECT_EQ(links(&found), 165u);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].objectId, 2);
  // Only blocks carry them.
  std::uint8_t iteration[GL_DRIVER_LINK_ITERATION_SIZE] = {};
  OD od{};
  EXPECT_EQ(read(gl_DriverLinkAdd(type, first, kOwn)).id, RES_NOT_BLOCK);
  EXPECT_EQ(read(gl_DriverLinkRemove(chart, first, kOwn)).id, RES_NOT_BLOCK);
  EXPECT_EQ(read(gl_DriverLinksGet(MODE_FIRST, group, iteration, &od, kOwn)).id, RES_NOT_BLOCK);
}

}  // namespace
}  // namespace driver_blocks_test
