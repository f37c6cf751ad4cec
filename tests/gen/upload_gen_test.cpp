// Values read back from the controller: the upload into a parameter with its
// load bookkeeping, the resources of a first run, and whether parameters
// changed.
#include <cstring>
#include <functional>
#include <string>

#include <talvex/gen.h>

#include <morrin/params/para_info.h>
#include <morrin/generation/y5.h>

#include <records/para.h>
#include <records/para_type.h>
#include <records/y5_fc.h>

#include "support/charts.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/tasks.h"
#include "support/y5.h"

namespace upload_gen_test {
namespace {

using tvtest::read;

// Edits the raw record of an object in a write transaction of its own, so a test can set fields
// directly. ASSERT_EQ needs a function returning void and leaves only this helper: if the object
// can't be opened, edit is not called, nothing is committed and the calling test runs on.
void patch(std::uint64_t object, const std::function<void(void*)>& edit) {
  tvtest::Tx tx;
  void* w = nullptr;
  ASSERT_EQ(read(tms_ObjectWrite(tx.h(), object, &w)).id, 0u);
  edit(w);
  tx.commit();
}

// Follows the parameter's record to the id of its type. A patch of that type record applies to the
// type and not to the one parameter.
std::uint64_t paraTypeOf(std::uint64_t para) {
  const std::vector<std::uint8_t> r = tvtest::recordBytes(para);
  return talvex::rec::para::paraTypeId.get(r.data());
}
// Reads the upload counter as a single byte straight from the record, so the tests see what was
// stored and not what an upload call reported.
std::uint8_t uploads(std::uint64_t para) {
  return tvtest::recordBytes(para).at(talvex::rec::para::changeCount.off);
}
std::string valueOf(std::uint64_t para) {
  tvtest::Tx tx(TM_READ);
  char text[257] = {};
  // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value. After
  // a failure the text is still returned and the caller's comparison runs too.
  EXPECT_EQ(read(srv_ParaValueGet(tx.h(), para, text)).id, 0u);
  return text;
}
std::int32_t loadState(std::uint64_t object) {
  tvtest::Tx tx(TM_READ);
  // Starts at -1, a value no test here expects, so a call that leaves the state unset is noticed.
  std::int32_t state = -1;
  EXPECT_EQ(read(srv_StatesGet(tx.h(), object, &state)).id, 0u);
  return state;
}
void setLoadState(std::uint64_t object, std::int32_t state) {
  tvtest::Tx tx;
  ASSERT_EQ(read(srv_StatesSet(tx.h(), object, state)).id, 0u);
  tx.commit();
}
// Sets only bit 0x04 and keeps the other flags by or-ing it into the old value. No connection is
// made; the flag alone has to make the upload functions treat the input as wired.
void markWired(std::uint64_t para) {
  patch(para, [](void* w) {
    talvex::rec::para::flags.set(w, static_cast<std::uint8_t>(talvex::rec::para::flags.get(w) | 0x04));
  });
}

// Provides one block with two INT inputs, IN and K, and an INT output. Both inputs take uploads,
// but only IN gets a DB element, and the tests use that difference: K stands for a parameter
// without a mapping.
class Upload : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    type = tvtest::makeBlockType(y5.plant.cpu, "UT", {{"IN", SRV_DT_INT, 0, "0"}, {"K", SRV_DT_INT, 0, "0"}},
                                 {{"OUT", SRV_DT_INT}});
    chart = tvtest::makeChart(y5.plant.cpu, "CU");
    block = tvtest::makeBlock(chart, type, "B");
    in = tvtest::paraOf(block, "IN");
    // Inputs of the type take uploads; IN is compiled into DB 7.
    for (const char* name : {"IN", "K"})
      patch(paraTypeOf(tvtest::paraOf(block, name)), [](void* w) { talvex::rec::para_type::paraFlag.set(w, 1); });
    const std::uint64_t db = tvtest::makeY5Db(y5.program, 7);
    // Opened only after the patches and the DB creation have finished, so it doesn't overlap the
    // transactions patch opens. The new element's id is kept for checking its load state.
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_Y5DbElementCreate(tx.h(), db, in, 4, &element)).id, 0u);
    tx.commit();
  }

  tvtest::Y5Plant y5;
  std::uint64_t type = 0, chart = 0, block = 0, in = 0, element = 0;
};

// The steps build on each other through the stored value and the counter: 7 is written (1), an
// equal 7 is not counted (1), 9 through the older form counts (2), and an equal 9 there counts
// again (3).
TEST_F(Upload, ANewValueIsWrittenCountedAndLoadedAnEqualOneOnlyLoaded) {
  std::int32_t changed = -1;
  std::uint64_t root = 0;
  char value[256];
  std::memset(value, 'x', sizeof value);  // no terminator inside the 256 bytes
  // After the copy, byte 0 is '7', byte 1 is the terminator and the other 254 bytes are still 'x',
  // so reading on past the terminator could not give INT#7.
  std::strcpy(value, "7");
  ASSERT_EQ(read(gen_Y5ParaUploadV5_3(in, value, &changed, &root, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(root, in) << "an unconnected input is its own passed-on root";
  EXPECT_EQ(valueOf(in), "INT#7") << "stored in its IEC notation";
  EXPECT_EQ(uploads(in), 1);
  EXPECT_EQ(loadState(element), 3) << "the mapping's load bookkeeping";

  // Put back to 0, so that the 3 expected below can only come from the second upload.
  setLoadState(element, 0);
  // The text "7" must count as equal to the stored "INT#7", so the comparison can't be one of the
  // plain strings.
  ASSERT_EQ(read(gen_Y5ParaUploadV5_3(in, "7", &changed, &root, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(changed, 0) << "nothing written";
  EXPECT_EQ(uploads(in), 1);
  EXPECT_EQ(loadState(element), 3) << "the load bookkeeping is still done";

  // The older form counts every upload of a function-block instance's input.
  ASSERT_EQ(read(gen_Y5ParaUpload(in, "9", TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(valueOf(in), "INT#9");
  EXPECT_EQ(uploads(in), 2);
  ASSERT_EQ(read(gen_Y5ParaUpload(in, "9", TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(uploads(in), 3) << "counted also when equal";

  // Whether the parameters changed follows the counter.
  std::int32_t paraChanged = -1;
  ASSERT_EQ(read(gen_Y5ParaChangesGet(in, &paraChanged, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(paraChanged, 1);
  ASSERT_EQ(read(gen_Y5ParaChangesGet(element, &paraChanged, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(paraChanged, 1) << "a DB element asks about its parameter";
  // K was never uploaded, so its counter is still 0 and the answer is 0, although IN of the same
  // block has changed.
  ASSERT_EQ(read(gen_Y5ParaChangesGet(tvtest::paraOf(block, "K"), &paraChanged, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(paraChanged, 0);
  // The call for K left 0 here. With -1 the next check proves that the call for the block writes
  // the 0 itself.
  paraChanged = -1;
  ASSERT_EQ(read(gen_Y5ParaChangesGet(block, &paraChanged, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(paraChanged, 0) << "a block is not asked about";
}

TEST_F(Upload, WhatTakesNoUpload) {
  std::int32_t changed = -1;
  std::uint64_t root = 0;
  const std::uint64_t out = tvtest::paraOf(block, "OUT");
  const std::uint64_t k = tvtest::paraOf(block, "K");
  // An output, and an input whose type is a structure: nothing written.
  patch(paraTypeOf(k), [](void* w) { talvex::rec::para_type::dataType.set(w, 43); });
  // Both forms must report success for these parameters and leave the counter at 0. A caller
  // learns from changed, not from the result code, that nothing was uploaded.
  for (std::uint64_t para : {out, k}) {
    ASSERT_EQ(read(gen_Y5ParaUploadV5_3(para, "5", &changed, &root, TV_OWN_TRANSACTION)).id, RES_OK);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(uploads(para), 0);
    ASSERT_EQ(read(gen_Y5ParaUpload(para, "5", TV_OWN_TRANSACTION)).id, RES_OK);
    EXPECT_EQ(uploads(para), 0);
  }

  // A wired input: the newer form refuses, the older one passes over it.
  markWired(in);
  tvtest::Word w = read(gen_Y5ParaUploadV5_3(in, "5", &changed, &root, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0x1001Eu);
  EXPECT_EQ(w.location, 43);
  // IN was not passed to any call before in this test, so the root must have been filled in by the
  // refused call.
  EXPECT_EQ(root, in);
  ASSERT_EQ(read(gen_Y5ParaUpload(in, "5", TV_OWN_TRANSACTION)).id, RES_OK);
  // INT#0 is the initial value "0" from SetUp in its stored notation, so the 5 never reached the
  // parameter.
  EXPECT_EQ(valueOf(in), "INT#0");
  EXPECT_EQ(uploads(in), 0);

  // Not a parameter; a null output.
  w = read(gen_Y5ParaUploadV5_3(block, "5", &changed, &root, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_PARA);
  EXPECT_EQ(w.location, 2);
  EXPECT_EQ(read(gen_Y5ParaUploadV5_3(in, "5", nullptr, &root, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gen_Y5ParaUpload(in, nullptr, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
}

// K has the same upload flag as IN and is not wired, so the missing DB element is what separates
// the two forms here: the older one fails, the newer one succeeds without writing.
TEST_F(Upload, AnUnusableMappingRefusesTheOlderForm) {
  // K has no place in the compiled program.
  const std::uint64_t k = tvtest::paraOf(block, "K");
  tvtest::Word w = read(gen_Y5ParaUpload(k, "3", TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 24);
  // Read in a new transaction after the failed call; a value that had been kept would show as
  // INT#3.
  EXPECT_EQ(valueOf(k), "INT#0") << "the own transaction is aborted";
  // The newer form uploads nothing and succeeds.
  std::int32_t changed = -1;
  std::uint64_t root = 0;
  ASSERT_EQ(read(gen_Y5ParaUploadV5_3(k, "3", &changed, &root, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(valueOf(k), "INT#0");
}

// Provides two tasks, each with an FC holding different resource numbers, so a record shows by its
// numbers which FC it came from. The block is not yet in a task; each test places it with runBlock
// as needed.
class FirstRun : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    type = tvtest::makeBlockType(y5.plant.cpu, "RT", {{"IN", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}});
    chart = tvtest::makeChart(y5.plant.cpu, "CR");
    block = tvtest::makeBlock(chart, type, "B");
    task1 = tvtest::taskOf(y5.program, "CYCLE");
    task2 = tvtest::taskOf(y5.program, "TIMED_100MS");
    fc1 = tvtest::makeY5Block(y5.program, OK_Y5_FC, 40, task1);
    fc2 = tvtest::makeY5Block(y5.program, OK_Y5_FC, 41, task2);
    // The first FC's run uses its first resource, the second FC's its second.
    resources(fc1, 1, {5, 6, 7}, {0, 0, 0});
    resources(fc2, 2, {0, 0, 0}, {8, 9, 10});
  }
  // Chooses the resource with which: 1 sets the first flag, 2 the second, 0 neither. Both
  // descriptors are stored whatever the choice, so a test can give the unchosen one other numbers
  // and notice a wrong pick.
  void resources(std::uint64_t fc, std::uint8_t which, SrvResourceDescriptor a, SrvResourceDescriptor b) {
    patch(fc, [&](void* w) {
      namespace f = talvex::rec::y5_fc;
      f::firstRunA.set(w, which == 1);
      f::firstRunB.set(w, which == 2);
      std::memcpy(f::runResourceA.at(w), &a, sizeof a);
      std::memcpy(f::runResourceB.at(w), &b, sizeof b);
    });
  }
  // Reads two bytes at a byte offset of the record, in the machine's byte order. Copying avoids an
  // unaligned access; at must leave two bytes inside the record, as nothing checks it.
  static std::uint16_t u16(const OutY5Resource& r, std::size_t at) {
    std::uint16_t v = 0;
    std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&r) + at, 2);
    return v;
  }

  tvtest::Y5Plant y5;
  std::uint64_t type = 0, chart = 0, block = 0, task1 = 0, task2 = 0, fc1 = 0, fc2 = 0;
};

TEST_F(FirstRun, ABlockInTwoTasksGivesOneRecordPerTask) {
  tvtest::runBlock(task1, block);
  tvtest::runBlock(task2, block);
  GenResourceVector records;
  // Had this record stayed, the size below would be 3 instead of 2.
  records.Add(OutY5Resource{});  // emptied at entry
  std::int32_t changed = -1;
  ASSERT_EQ(read(gen_Y5FirstRunRessourceGet(task1, block, &records, &changed, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(changed, 0);
  ASSERT_EQ(records.Size(), 2);
  struct Want {
    std::uint32_t third;
    std::uint16_t first, second;
  };
  // In the order of the tasks. The first FC's {5, 6, 7} must come back as 5 at byte 272, 6 at byte
  // 274 and 7 in dataType; the second FC's chosen {8, 9, 10} likewise.
  const Want want[] = {{7, 5, 6}, {10, 8, 9}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].form, 2);
    EXPECT_EQ(static_cast<std::uint32_t>(records[i].dataType), want[i].third);
    EXPECT_EQ(u16(records[i], 272), want[i].first);
    EXPECT_EQ(u16(records[i], 274), want[i].second);
    EXPECT_EQ(records[i].head, 0);
  }

  // Without an object, or with a Jix chart: the given task's record alone.
  ASSERT_EQ(read(gen_Y5FirstRunRessourceGet(task2, 0, &records, nullptr, TV_OWN_TRANSACTION)).id, RES_OK);
  ASSERT_EQ(records.Size(), 1);
  EXPECT_EQ(u16(records[0], 272), 8);
  ASSERT_EQ(read(gen_Y5FirstRunRessourceGet(task1, chart, &records, &changed, TV_OWN_TRANSACTION)).id, RES_OK);
  ASSERT_EQ(records.Size(), 1);
  EXPECT_EQ(u16(records[0], 272), 5);
}

TEST_F(FirstRun, ARuntimeGroupGivesItsOwnFcsResource) {
  const std::uint64_t group = tvtest::makeRunGroup(task1, "G1");
  const std::uint64_t fc = tvtest::makeY5Block(y5.program, OK_Y5_FC, 50, group);
  resources(fc, 2, {1, 2, 3}, {11, 12, 13});
  // The block is placed in the group only, yet the query below names task1. The answer must come
  // from the group's FC, 11, 12 and 13, and not from the 5, 6 and 7 of the task's own FC.
  tvtest::runBlock(group, block);
  GenResourceVector records;
  std::int32_t changed = -1;
  ASSERT_EQ(read(gen_Y5FirstRunRessourceGet(task1, block, &records, &changed, TV_OWN_TRANSACTION)).id, RES_OK);
  ASSERT_EQ(records.Size(), 1) << "the group the element lies in, not the task";
  EXPECT_EQ(records[0].dataType, 13);
  EXPECT_EQ(u16(records[0], 272), 11);
  EXPECT_EQ(u16(records[0], 274), 12);
  // A group the FC of which chooses neither resource.
  resources(fc, 0, {1, 2, 3}, {11, 12, 13});
  tvtest::Word w = read(gen_Y5FirstRunRessourceGet(group, 0, &records, nullptr, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  // Asked for the group directly, without an object, this refusal has location 45; reached through
  // a block, as in Refusals, it has 35. The location tells the two paths apart.
  EXPECT_EQ(w.location, 45);
}

TEST_F(FirstRun, Refusals) {
  GenResourceVector records;
  std::int32_t changed = 0;
  struct Case {
    std::uint64_t runner, object;
    std::uint32_t id;
    std::uint16_t location;
  };
  // Each case spoils one argument and passes valid pointers for both outputs, so the location
  // names the check on the runner or on the object.
  const Case cases[] = {
      {block, 0, RES_INVALID_VALUE, 5},                                    // not a task or group
      {task1, tvtest::paraOf(block, "IN"), RES_INVALID_VALUE, 15},          // neither chart nor block
  };
  for (const Case& k : cases) {
    tvtest::Word w = read(gen_Y5FirstRunRessourceGet(k.runner, k.object, &records, &changed, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, k.id);
    EXPECT_EQ(w.location, k.location);
  }
  EXPECT_EQ(read(gen_Y5FirstRunRessourceGet(task1, block, &records, nullptr, TV_OWN_TRANSACTION)).id,
            RES_INVALID_VALUE);
  EXPECT_EQ(read(gen_Y5FirstRunRessourceGet(task1, 0, nullptr, nullptr, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);

  // An FC that chooses neither resource; the records before stay.
  tvtest::runBlock(task1, block);
  tvtest::runBlock(task2, block);
  // Only the second task's FC loses its choice. The first task's record is added before the second
  // one is refused, which is why one record is left at the end.
  resources(fc2, 0, {1, 1, 1}, {2, 2, 2});
  tvtest::Word w = read(gen_Y5FirstRunRessourceGet(task1, block, &records, &changed, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 35);
  EXPECT_EQ(records.Size(), 1);
}

}  // namespace
}  // namespace upload_gen_test
