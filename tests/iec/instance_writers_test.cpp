// Function-block and function instances written by the IEC view: placed into
// a chart and a run sequence, updated (whole or flagged), deleted; the
// refusals of positions, modes and kinds.
#include <cstring>
#include <string>

#include <records/block.h>
#include <records/jix_body.h>

#include "pendrick/control.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/iec_program.h"
#include "support/iec_writes.h"

namespace instance_writers_test {
namespace {

using tvtest::read;
namespace bl = talvex::rec::block;
namespace jb = talvex::rec::jix_body;
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

// The tests work on the program the base class has built: a chart, a task whose run sequence holds
// a group and an SFC body, and the blocks b1 and b2 in that group. New instances go into the chart
// and the run sequence by one call, and both places are checked.
class IecInstanceWriters : public tvtest::IecProgramWorld {
 protected:
  // Position, chart number, comment and generic count are 0 or empty unless a test sets them, so a
  // plain record makes an unplaced block.
  static IecFbRecord fb(const char* name, std::uint16_t x = 0, std::uint16_t y = 0, std::uint16_t number = 0) {
    IecFbRecord r{};
    tvtest::put(r.name, name);
    r.positionX = x;
    r.positionY = y;
    r.chartNumber = number;
    return r;
  }
  // Type 0 stands for typeA. A refused write fails the expectation but does not end the test.
  std::uint64_t fbWrite(const char* name, std::uint64_t position, std::int32_t mode, std::uint64_t type = 0) {
    IecFbRecord r = fb(name);
    std::uint64_t id = 0;
    EXPECT_EQ(read(iec_FunctionBlockWrite(type ? type : typeA, chart, task, position, mode, &r, &id, kOwn)).id,
              RES_OK);
    return id;
  }
  // Counts the items below the first item of the block. A block without items makes at(0) throw,
  // which fails the test.
  static std::uint16_t pins(std::uint64_t block) { return static_cast<std::uint16_t>(tvtest::itemsUnder(
      tvtest::itemsUnder(block).at(0)).size()); }
};

TEST_F(IecInstanceWriters, PositionAndModeDecideTheRunSequencePlace) {
  // Mode 2 with the group: first in the group.
  std::uint64_t fb1 = fbWrite("FB1", group, 2);
  EXPECT_EQ(tvtest::runEntries(group), (std::vector<std::uint64_t>{fb1, b1, b2}));
  // Mode 2 after a block of the group; mode 1 after the group, and first in the task.
  std::uint64_t fb2 = fbWrite("FB2", b1, 2);
  EXPECT_EQ(tvtest::runEntries(group), (std::vector<std::uint64_t>{fb1, b1, fb2, b2}));
  // In mode 1 the place is in the task: after the named group, or at the front if the task itself
  // is named. From group, sfc.body the sequence becomes group, fb3, sfc.body and then fb4, group,
  // fb3, sfc.body.
  std::uint64_t fb3 = fbWrite("FB3", group, 1);
  std::uint64_t fb4 = fbWrite("FB4", task, 1);
  EXPECT_EQ(tvtest::runEntries(task), (std::vector<std::uint64_t>{fb4, group, fb3, sfc.body}));
  // After an SFC chart of the task.
  std::uint64_t fb5 = fbWrite("FB5", sfc.chart, 1);
  EXPECT_EQ(tvtest::runEntries(task).back(), fb5);
  std::int32_t kind = -1;
  ASSERT_EQ(read(iec_ObjectTypeGet(fb1, &kind, kOwn)).id, RES_OK);
  EXPECT_EQ(kind, IOT_FB_INSTANCE);

  struct Case {
    const char* what;
    std::uint64_t type, position;
    std::int32_t mode;
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {
      {"the task in mode 2", typeA, task, 2, 0x10013, 42},
      {"mode 3", typeA, task, 3, 0x102BC, 25},
      {"a block of the task in mode 2", typeA, fb3, 2, 0x10013, 38},
      {"a block of a group in mode 1", typeA, b1, 1, 0x10013, 40},
      {"another task", typeA, task2, 1, 0x10013, 35},
      {"a Jix chart", typeA, chart, 1, RES_WRONG_POSITION_KIND, 11},
      {"a parameter", typeA, b1In1, 1, RES_WRONG_POSITION_KIND, 12},
      {"a function type", typeB, task, 1, RES_NOT_BLOCK_TYPE, 4},
  };
  // The rows are expected to change nothing, so one dump taken before the loop is valid for each
  // of them.
  const std::string before = quassel_ctl_Dump();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    IecFbRecord r = fb("FBX");
    std::uint64_t id = 0;
    tvtest::Word w = read(iec_FunctionBlockWrite(k.type, chart, task, k.position, k.mode, &r, &id, kOwn));
    EXPECT_EQ(w.id, k.id);
    EXPECT_EQ(w.location, k.location);
    EXPECT_EQ(w.function, 0x50321);
    // The id was 0 before the call and must stay so, as no instance was made.
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(quassel_ctl_Dump(), before);
  }
  // A name the chart holds.
  IecFbRecord r = fb("B1");
  std::uint64_t id = 0;
  tvtest::Word w = read(iec_FunctionBlockWrite(typeA, chart, task, task, 1, &r, &id, kOwn));
  EXPECT_EQ(w.id, 0x10003u);
  EXPECT_EQ(w.location, 45);
}

TEST_F(IecInstanceWriters, FunctionInstanceAndGenericPins) {
  IecFunctionRecord f{};
  tvtest::put(f.name, "F1");
  tvtest::put(f.comment, "a function");
  std::uint64_t f1 = 0;
  // The function call takes typeB, which the function block call refuses in the table above.
  ASSERT_EQ(read(iec_FunctionWrite(typeB, chart, task, task, 1, &f, &f1, kOwn)).id, RES_OK);
  std::int32_t kind = -1;
  ASSERT_EQ(read(iec_ObjectTypeGet(f1, &kind, kOwn)).id, RES_OK);
  EXPECT_EQ(kind, IOT_FUNCTION_INSTANCE);
  EXPECT_EQ(tvtest::runEntries(task).front(), f1);
  char comment[300] = {};
  ASSERT_EQ(read(gl_ObjectCommentGet(f1, comment, kOwn)).id, RES_OK);
  EXPECT_STREQ(comment, "a function");

  // The generic input gets the pins asked for; its own count changes nothing;
  // one the server refuses as too many is 0x102BC.
  IecFbRecord r = fb("G1");
  // The pin count is read back after the write: 5 asked for, 5 found.
  r.genericCount = 5;
  std::uint64_t g1 = 0;
  ASSERT_EQ(read(iec_FunctionBlockWrite(genType, chart, task, task, 1, &r, &g1, kOwn)).id, RES_OK);
  EXPECT_EQ(pins(g1), 5);
  r = fb("G2");
  r.genericCount = 2;  // the count the block has from its type
  std::uint64_t g2 = 0;
  ASSERT_EQ(read(iec_FunctionBlockWrite(genType, chart, task, task, 1, &r, &g2, kOwn)).id, RES_OK);
  r = fb("G3");
  r.genericCount = 500;
  tvtest::Word w = read(iec_FunctionBlockWrite(genType, chart, task, task, 1, &r, &g2, kOwn));
  EXPECT_EQ(w.id, 0x102BCu);
  EXPECT_EQ(w.location, 75);
  // A type without generic parameter ignores the count.
  r = fb("A9");
  r.genericCount = 7;
  EXPECT_EQ(read(iec_FunctionBlockWrite(typeA, chart, task, task, 1, &r, &g2, kOwn)).id, RES_OK);
}

TEST_F(IecInstanceWriters, CreationVetoLeavesNothing) {
  pendrick_ctl_Script(plant.cpu, "OES_ObjectCreate", 1, 0);
  // The dump is taken with the veto already scripted, so it is compared with the state right
  // before the write.
  const std::string before = quassel_ctl_Dump();
  IecFbRecord r = fb("FB1");
  std::uint64_t id = 0;
  tvtest::Word w = read(iec_FunctionBlockWrite(typeA, chart, task, task, 1, &r, &id, kOwn));
  EXPECT_EQ(w.id, RES_STOPPED);
  EXPECT_EQ(w.location, 81);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(IecInstanceWriters, UpdatesChangeWhatTheyAreGiven) {
  std::uint64_t fb1 = fbWrite("FB1", task, 1);
  const std::uint64_t chartBody = body;
  // FB1 was written at (0, 0) and is already in this count, which makes it the base for the
  // changes below.
  const std::uint16_t unplaced = tvtest::storedField(chartBody, jb::unplacedCount);

  // Nothing flagged: nothing changes, not even a stamp.
  IecFbRecordV712 v{};
  tvtest::put(v.name, "IGNORED");
  v.positionX = 9;
  std::string before = quassel_ctl_Dump();
  EXPECT_EQ(iec_FunctionBlockUpdateV712(fb1, &v, kOwn), RES_OK);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  tvtest::Word w{};

  // Placed from (0, 0) to (120, 40): the count of unplaced objects drops.
  v.positionXSet = v.positionYSet = 1;
  v.positionX = 120;
  v.positionY = 40;
  ASSERT_EQ(read(iec_FunctionBlockUpdateV712(fb1, &v, kOwn)).id, RES_OK);
  // The name still reads IGNORED without a flag, so only the position may change.
  EXPECT_EQ(tvtest::storedField(chartBody, jb::unplacedCount), unplaced - 1);
  EXPECT_EQ(tvtest::storedField(fb1, bl::posX), 120);
  char name[52] = {};
  ASSERT_EQ(read(gl_ObjectNameGet(fb1, name, kOwn)).id, RES_OK);
  EXPECT_STREQ(name, "FB1");
  // An unflagged chart number leaves the maxima alone.
  v.chartNumber = 20;
  ASSERT_EQ(read(iec_FunctionBlockUpdateV712(fb1, &v, kOwn)).id, RES_OK);
  EXPECT_LT(tvtest::storedField(chartBody, jb::chartNumberMax), 20);

  // The plain update: renamed, re-commented, unplaced again, renumbered.
  IecFbRecord r = fb("FB9", 0, 7, 12);
  tvtest::put(r.comment, "renamed");
  ASSERT_EQ(read(iec_FunctionBlockUpdate(fb1, &r, kOwn)).id, RES_OK);
  ASSERT_EQ(read(gl_ObjectNameGet(fb1, name, kOwn)).id, RES_OK);
  EXPECT_STREQ(name, "FB9");
  EXPECT_EQ(tvtest::storedField(chartBody, jb::unplacedCount), unplaced);
  EXPECT_EQ(tvtest::storedField(fb1, bl::chartNumber), 12);
  // The maximum belongs to the chart body as a whole, so it is at least 12 and may be higher.
  EXPECT_GE(tvtest::storedField(chartBody, jb::chartNumberMax), 12);

  // Refusals: a name another block holds, a number above 25, a wrong kind.
  r = fb("B1");
  w = read(iec_FunctionBlockUpdate(fb1, &r, kOwn));
  EXPECT_EQ(w.id, 0x10003u);
  EXPECT_EQ(w.location, 30);
  r = fb("FB9", 1, 1, 26);
  w = read(iec_FunctionBlockUpdate(fb1, &r, kOwn));
  EXPECT_EQ(w.id, 0x102BCu);
  EXPECT_EQ(w.location, 20);
  // The record still holds the number 26, yet the answer is about the kind, so the kind is judged
  // first.
  w = read(iec_FunctionBlockUpdate(b2, &r, kOwn));
  EXPECT_EQ(w.id, RES_NOT_BLOCK);
  EXPECT_EQ(w.location, 4);
  IecFunctionRecordV712 fv{};
  // With its flag set, the number is examined and 26 refused; the same call accepts b2 as a
  // function.
  fv.chartNumberSet = 1;
  fv.chartNumber = 26;
  w = read(iec_FunctionUpdateV712(b2, &fv, kOwn));
  EXPECT_EQ(w.id, 0x102BCu);
  EXPECT_EQ(w.location, 71);
}

TEST_F(IecInstanceWriters, DeleteTakesTheBlockWithItsEntries) {
  std::uint64_t fb1 = fbWrite("FB1", group, 2);
  pendrick_ctl_Script(plant.cpu, "OES_ObjectDelete", 2, 0);
  tvtest::Word w = read(iec_BlockDelete(fb1, kOwn));
  EXPECT_EQ(w.id, RES_ABORTED);
  EXPECT_EQ(w.location, 7);
  // The script must be cleared before the second try. That this try succeeds also shows that the
  // aborted one left the block in place.
  pendrick_ctl_Reset();
  ASSERT_EQ(read(iec_BlockDelete(fb1, kOwn)).id, RES_OK);
  EXPECT_EQ(tvtest::kindOf(fb1), 0);
  EXPECT_EQ(tvtest::runEntries(group), (std::vector<std::uint64_t>{b1, b2}));
  w = read(iec_BlockDelete(chart, kOwn));
  EXPECT_EQ(w.id, RES_NOT_BLOCK);
  EXPECT_EQ(w.location, 3);
}

}  // namespace
}  // namespace instance_writers_test
