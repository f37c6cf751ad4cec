// The Y5 program in the server: compiled blocks keyed by number, the mapping
// results of tasks, groups, blocks and elements, alteration flags, load
// states, and the difference compiler with its tables.
#include <cstring>
#include <string>
#include <vector>

#include <quassel/key_batch.h>

#include "support/fixture.h"
#include "support/y5.h"

namespace y5_program_test {
namespace {

using tvtest::read;

// The ids and key texts of a key list under an owner, in key order.
std::vector<std::pair<std::string, std::uint64_t>> keyList(std::uint64_t owner, std::uint16_t kind) {
  // Reads through a read transaction of its own, so a test commits what it changed before it asks
  // for the list. An owner without keys of this kind gives an empty vector.
  tvtest::Tx tx(TM_READ);
  std::vector<std::pair<std::string, std::uint64_t>> out;
  // The cursor carries the position from one call to the next, so it is declared outside the loop
  // and starts zeroed, while key and id are fresh in each round.
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    char key[TMS_KEY_MAX + 1] = {};
    std::uint64_t id = 0;
    std::uint32_t e = read(tms_KeyNext(tx.h(), mode, owner, kind, "", cursor, key, &id)).id;
    // TMS_KEY_END comes without an entry, so it has to leave the loop before the append below. An
    // empty list ends here in the first round.
    if (e == TMS_KEY_END) break;
    EXPECT_TRUE(e == TMS_KEY_ITEM || e == TMS_KEY_LAST) << e;
    out.emplace_back(key, id);
    // TMS_KEY_LAST delivers an entry and ends the walk as well, which is why this test stands
    // after the append. An unexpected code also leaves here, so a failing call cannot loop
    // forever.
    if (e != TMS_KEY_ITEM) break;
  }
  return out;
}

// Fixture with a fresh plant for each test. The tests work in its program and mostly hang their
// blocks on the CYCLE task.
class Y5Program : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    cycle = tvtest::taskOf(y5.program, "CYCLE");
    // Seeds and logs are held behind the morrin_ctl calls and not in this object, so they are
    // cleared before a test counts on them. One test compares the logged compiler calls as a whole
    // text.
    morrin_ctl_DifferenceSeedsClear();
    morrin_ctl_GenerationLogsClear();
  }
  void TearDown() override {
    // A seed names a program and a block of the test that planted it, so it is dropped before the
    // base fixture is torn down.
    morrin_ctl_DifferenceSeedsClear();
    Fixture::TearDown();
  }
  // A task of the program made bare, without the OB a new CPU's tasks have.
  std::uint64_t bareTask() {
    // Creates the task, links it into the program's run sequence and commits, so that transactions
    // opened by the caller can work with it. Nothing is compiled for it, and its mapping results
    // therefore say not mapped.
    tvtest::Tx tx;
    std::uint64_t task = 0;
    EXPECT_EQ(read(tms_ObjectCreate(tx.h(), OK_AS_TASK, 512, y5.program, &task)).id, 0u);
    EXPECT_EQ(read(tms_PcLinkInsert(tx.h(), LK_RUN_SEQ, task, 0, y5.program, 0)).id, 0u);
    tx.commit();
    return task;
  }
  // The OB a task of a new CPU comes with.
  std::uint64_t obOf(std::uint64_t task) {
    tvtest::Tx tx(TM_READ);
    SrvMappingResults m{};
    EXPECT_EQ(read(srv_MappingResultsGet(tx.h(), task, &m, 0)).id, 0u);
    // The task's mapped object is its OB, even when an FC is generated for the task too. The
    // zeroed struct makes the result 0 if the call fills nothing in.
    return m.mappedObjectId;
  }
  tvtest::Y5Plant y5;
  std::uint64_t cycle = 0;
};

// The blocks are made as 12, 3 and 100 so that creation order differs from number order. Keys are
// numbers padded to five digits, which makes text order equal number order: "00003", "00012",
// "00100". Unpadded, "100" would sort before "12" and "12" before "3".
TEST_F(Y5Program, BlocksAreKeyedByNumberInNumberOrder) {
  std::uint64_t db12 = tvtest::makeY5Db(y5.program, 12);
  std::uint64_t db3 = tvtest::makeY5Db(y5.program, 3);
  // The last argument is the DB's kind. Kind 2 is a pool DB, which appears both in the list of all
  // DBs and in the pool list checked below.
  std::uint64_t pool = tvtest::makeY5Db(y5.program, 100, 2);
  std::uint64_t fc7 = tvtest::makeY5Block(y5.program, OK_Y5_FC, 7, cycle);
  std::uint64_t ob1 = tvtest::makeY5Block(y5.program, OK_Y5_OB, 1, cycle);
  std::uint64_t type = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN"}}, {{"OUT"}});
  std::uint64_t fb = tvtest::mapBlockType(type, OK_Y5_FB, 40);

  using Keys = std::vector<std::pair<std::string, std::uint64_t>>;
  EXPECT_EQ(keyList(y5.program, KK_Y5_DB), (Keys{{"00003", db3}, {"00012", db12}, {"00100", pool}}));
  EXPECT_EQ(keyList(y5.program, KK_Y5_POOL_DB), (Keys{{"00100", pool}}));
  EXPECT_EQ(keyList(y5.program, KK_Y5_FC), (Keys{{"00007", fc7}}));
  EXPECT_EQ(keyList(y5.program, KK_Y5_FB), (Keys{{"00040", fb}}));

  // The key data carries the number; the configuration object holds the block.
  tvtest::Tx tx(TM_READ);
  std::uint8_t data[TMS_KEY_DATA] = {};
  std::uint64_t found = 0;
  ASSERT_EQ(read(tms_KeyFind(tx.h(), y5.program, KK_Y5_DB, "00012", data, &found)).id, 0u);
  std::uint16_t number = 0;
  // The number sits in the first two bytes of the key data. It is copied out because a byte array
  // need not be aligned for a 16-bit read.
  std::memcpy(&number, data, 2);
  EXPECT_EQ(found, db12);
  EXPECT_EQ(number, 12);
  std::uint64_t config = 0;
  ASSERT_EQ(read(srv_ConfigObjectIdGet(tx.h(), ob1, &config)).id, 0u);
  EXPECT_EQ(config, cycle);
  // This DB was made without a configuration object, and that is reported as a code of its own and
  // not as success with id 0.
  EXPECT_EQ(read(srv_ConfigObjectIdGet(tx.h(), db12, &config)).id, SRV_NOT_FOUND);

  // A type mapped anew keeps one key: the old resource's goes with it.
  tx.abort();
  std::uint64_t fb2 = tvtest::mapBlockType(type, OK_Y5_FB, 41);
  EXPECT_EQ(keyList(y5.program, KK_Y5_FB), (Keys{{"00041", fb2}}));
  // Deleting the type takes its resource's key with it.
  {
    tvtest::Tx del;
    ASSERT_EQ(read(srv_BlockTypeDeepDelete(del.h(), type, 0)).id, 0u);
    del.commit();
  }
  EXPECT_EQ(keyList(y5.program, KK_Y5_FB), Keys{});
}

TEST_F(Y5Program, RefusedBlocksChangeNothing) {
  // The dump taken here is compared with one taken after the commit at the end. Committing
  // matters: an abort would also remove anything a refused call had left behind, and the
  // comparison would prove nothing.
  std::string before = quassel_ctl_Dump();
  tvtest::Tx tx;
  std::uint64_t id = 0;
  // Each row has one thing wrong: a CPU in place of the program, a DB kind given to the call for
  // code blocks, a kind that is no Y5 block, and a configuration id that names no object.
  struct Case {
    std::uint64_t program;
    std::uint16_t kind;
    std::uint64_t config;
    std::uint32_t code;
  } cases[] = {
      {y5.plant.cpu, OK_Y5_FC, 0, RES_WRONG_KIND},
      {y5.program, OK_Y5_DB, 0, RES_INVALID_VALUE},
      {y5.program, OK_BLOCK, 0, RES_INVALID_VALUE},
      {y5.program, OK_Y5_FC, 999999, RES_INVALID_VALUE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(srv_Y5BlockCreate(tx.h(), c.program, c.kind, 1, c.config, &id)).id, c.code) << c.kind;
    // One id variable serves all rows, so an id handed out by any refused call would show up here.
    EXPECT_EQ(id, 0u);
  }
  EXPECT_EQ(read(srv_Y5DbCreate(tx.h(), y5.program, 1, 16, 0, &id)).id, RES_INVALID_VALUE);
  tx.commit();
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(Y5Program, MappingResultsByKindOfObject) {
  // CYCLE already has the OB it came with. This one replaces it, which the count of two at the end
  // of the test confirms.
  std::uint64_t ob = tvtest::makeY5Block(y5.program, OK_Y5_OB, 35, cycle);
  std::uint64_t fc = tvtest::makeY5Block(y5.program, OK_Y5_FC, 210, cycle);
  std::uint64_t group = 0, element = 0, groupFc = 0;
  {
    tvtest::Tx tx;
    // A runtime group in the task with an FC generated for it.
    ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_PROC_GROUP, 512, y5.program, &group)).id, 0u);
    ASSERT_EQ(read(tms_PcLinkInsert(tx.h(), LK_RUN_SEQ, group, 0, cycle, 0)).id, 0u);
    ASSERT_EQ(read(srv_Y5BlockCreate(tx.h(), y5.program, OK_Y5_FC, 211, group, &groupFc)).id, 0u);
    // A run-sequence element whose mapping object is that FC's own.
    ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_PROC_SEQ_ELEM, 256, y5.program, &element)).id, 0u);
    std::uint64_t elementFc = 0;
    ASSERT_EQ(read(srv_Y5BlockCreate(tx.h(), y5.program, OK_Y5_FC, 212, element, &elementFc)).id, 0u);
    // The state is set on the FC but read back below through the run-sequence element, whose
    // results take it from the FC generated for it.
    ASSERT_EQ(read(srv_StatesSet(tx.h(), elementFc, 3)).id, 0u);
    tx.commit();
  }
  std::uint64_t type = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN"}}, {{"OUT"}});
  // Number 9 and mapping kind 3 are chosen to differ, so the checks below would notice the two
  // fields being swapped.
  std::uint64_t sfb = tvtest::mapBlockType(type, OK_Y5_SFB, 9, 3);

  tvtest::Tx tx(TM_READ);
  // One struct is reused for all queries. Which member of part applies depends on the kind of
  // object asked about, so each check reads the member belonging to that kind.
  SrvMappingResults m;
  ASSERT_EQ(read(srv_MappingResultsGet(tx.h(), cycle, &m, 0)).id, 0u);
  EXPECT_EQ(m.mapped, 1);
  // Both the OB and the FC have CYCLE as their configuration object. The OB is reported as the
  // mapped object, the FC separately in the task's part with its own number.
  EXPECT_EQ(m.mappedObjectId, ob);
  EXPECT_EQ(m.part.task.number, 35);
  EXPECT_EQ(m.part.task.fcId, fc);
  EXPECT_EQ(m.part.task.fcNumber, 210);

  ASSERT_EQ(read(srv_MappingResultsGet(tx.h(), group, &m, 0)).id, 0u);
  EXPECT_EQ(m.mappedObjectId, groupFc);
  EXPECT_EQ(m.part.group.fcNumber, 211);

  ASSERT_EQ(read(srv_MappingResultsGet(tx.h(), element, &m, 0)).id, 0u);
  EXPECT_EQ(m.mapped, 1);
  EXPECT_EQ(m.part.element.state, 3);

  // A block type keeps its resource kind at +16 and its number at +20.
  ASSERT_EQ(read(srv_MappingResultsGet(tx.h(), type, &m, 0)).id, 0u);
  EXPECT_EQ(m.mappedObjectId, sfb);
  EXPECT_EQ(m.mappingKind, 3);
  EXPECT_EQ(m.part.blockType.resourceKind, SRV_RESOURCE_SFB);
  EXPECT_EQ(m.part.blockType.resourceNumber, 9);

  // The program: its mapping object; a task without blocks: not mapped.
  ASSERT_EQ(read(srv_MappingResultsGet(tx.h(), y5.program, &m, 0)).id, 0u);
  EXPECT_EQ(m.mappedObjectId, y5.mapping);
  // The bare task is made and committed while this read transaction is already open, and the query
  // must still find it.
  ASSERT_EQ(read(srv_MappingResultsGet(tx.h(), bareTask(), &m, 0)).id, 0u);
  EXPECT_EQ(m.mapped, 0);
  EXPECT_EQ(m.mappedObjectId, 0u);
  // The OB made for CYCLE took the place of the one it came with.
  EXPECT_EQ(read(srv_MappingResultsGet(tx.h(), tvtest::taskOf(y5.program, "STARTUP"), &m, 0)).id, 0u);
  EXPECT_EQ(m.part.task.number, 100);
  // Counts the resources linked to CYCLE: OB 35 and FC 210 make two. Had the original OB stayed
  // linked, there would be three.
  std::uint32_t obs = 0;
  ASSERT_EQ(read(tms_PcLinkCount(tx.h(), LK_RESOURCE_OWNER, cycle, &obs)).id, 0u);
  EXPECT_EQ(obs, 2u) << "its OB and its FC";
}

TEST_F(Y5Program, AlterationFlagsAreJournaledAndResetPerProgram) {
  std::uint64_t fc = tvtest::makeY5Block(y5.program, OK_Y5_FC, 1, cycle);
  // A second plant with its own program shows that the reset stops at the program it is given.
  tvtest::Y5Plant other = tvtest::makeY5Plant();
  std::uint64_t otherTask = tvtest::taskOf(other.program, "CYCLE");
  tvtest::setAlterationFlag(fc, 0);
  // Flags are numbered 0 to 63. This sets the highest one, and the end of the test checks that 64
  // and -1 are refused.
  tvtest::setAlterationFlag(cycle, 63);
  tvtest::setAlterationFlag(otherTask, 5);

  auto flag = [](std::uint64_t id, std::int32_t n) {
    tvtest::Tx tx(TM_READ);
    // Starts at -1, so a call that leaves the result unwritten cannot pass for a cleared flag.
    std::int32_t set = -1;
    EXPECT_EQ(read(tms_AlterationFlagGet(tx.h(), id, n, &set)).id, 0u);
    return set;
  };
  EXPECT_EQ(flag(fc, 0), 1);
  EXPECT_EQ(flag(fc, 1), 0);
  EXPECT_EQ(flag(cycle, 63), 1);

  {
    tvtest::Tx tx;
    ASSERT_EQ(read(tms_AlterationFlagsResetAll(tx.h(), y5.program)).id, 0u);
    std::int32_t set = -1;
    // Read in the same transaction as the reset, which must see its own change before the abort
    // undoes it.
    ASSERT_EQ(read(tms_AlterationFlagGet(tx.h(), fc, 0, &set)).id, 0u);
    EXPECT_EQ(set, 0);
    tx.abort();
  }
  EXPECT_EQ(flag(fc, 0), 1) << "the abort brings the flags back";

  {
    tvtest::Tx tx;
    ASSERT_EQ(read(tms_AlterationFlagsResetAll(tx.h(), y5.program)).id, 0u);
    tx.commit();
  }
  EXPECT_EQ(flag(fc, 0), 0);
  EXPECT_EQ(flag(cycle, 63), 0);
  EXPECT_EQ(flag(otherTask, 5), 1) << "another program keeps its flags";

  tvtest::Tx tx;
  std::int32_t set = 0;
  EXPECT_EQ(read(tms_AlterationFlagGet(tx.h(), fc, 64, &set)).id, TMS_BAD_ARGUMENT);
  EXPECT_EQ(read(tms_AlterationFlagGet(tx.h(), fc, -1, &set)).id, TMS_BAD_ARGUMENT);
  // The reset takes a program. The CPU above it is refused and not treated as a request to reset
  // everything below.
  EXPECT_EQ(read(tms_AlterationFlagsResetAll(tx.h(), y5.plant.cpu)).id, RES_WRONG_KIND);
}

TEST_F(Y5Program, DifferenceCompilerListsAlteredBlocksWithTheirCodes) {
  std::uint64_t group = 0;
  std::uint64_t sfcBody = 0;
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_PROC_GROUP, 512, y5.program, &group)).id, 0u);
    ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_SFC_BODY, 1024, y5.program, &sfcBody)).id, 0u);
    tx.commit();
  }
  std::uint64_t type = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN"}}, {{"OUT"}});
  // One row for each block that must be listed. The block and the flagged object differ where a
  // block is altered through its configuration object, such as a task, group or type.
  struct Case {
    const char* what;
    std::uint64_t block;
    std::uint64_t flagged;  // the object whose flag is set
    std::int32_t code;
    std::uint16_t number;
  };
  std::uint64_t taskFc = tvtest::makeY5Block(y5.program, OK_Y5_FC, 10, cycle);
  std::uint64_t groupFc = tvtest::makeY5Block(y5.program, OK_Y5_FC, 11, group);
  std::uint64_t typeFc = tvtest::mapBlockType(type, OK_Y5_FC, 12);
  std::uint64_t bodyFc = tvtest::makeY5Block(y5.program, OK_Y5_FC, 13, sfcBody);
  // Made without a configuration object and with number 1, the same number as the OB of CYCLE. The
  // two share code and number on purpose, to test the lookup when there is a tie.
  std::uint64_t ob = tvtest::makeY5Block(y5.program, OK_Y5_OB, 1);
  std::uint64_t cycleOb = obOf(cycle);
  std::uint64_t fb = tvtest::makeY5Block(y5.program, OK_Y5_FB, 2);
  std::uint64_t sfb = tvtest::makeY5Block(y5.program, OK_Y5_SFB, 3);
  std::uint64_t sfc = tvtest::makeY5Block(y5.program, OK_Y5_SFC, 4);
  std::uint64_t db0 = tvtest::makeY5Db(y5.program, 20, 0);
  std::uint64_t db1 = tvtest::makeY5Db(y5.program, 21, 1);
  std::uint64_t db2 = tvtest::makeY5Db(y5.program, 22, 2);
  std::uint64_t db3 = tvtest::makeY5Db(y5.program, 23, 3);
  std::uint64_t db9 = tvtest::makeY5Db(y5.program, 24, 9);
  tvtest::makeY5Db(y5.program, 25, 0);  // not altered
  const Case cases[] = {
      {"FC of a task (flag on the task)", taskFc, cycle, 22, 10},
      {"FC of a runtime group (flag on the group)", groupFc, group, 23, 11},
      {"FC of a block type (flag on the type)", typeFc, type, 21, 12},
      {"FC of an SFC body that does not name it", bodyFc, bodyFc, 25, 13},
      {"OB", ob, ob, 30, 1},
      {"OB of a task (flag on the task)", cycleOb, cycle, 30, 1},
      {"FB", fb, fb, 11, 2},
      {"SFB", sfb, sfb, 10, 3},
      {"SFC without configuration object", sfc, sfc, 20, 4},
      {"parameter DB", db0, db0, 2, 20},
      {"sequence DB", db1, db1, 4, 21},
      {"pool DB", db2, db2, 3, 22},
      {"DB of kind 3", db3, db3, 5, 23},
      {"inter-controller DB of kind 9", db9, db9, 45, 24},
  };
  tvtest::resetAlterations(y5.plant.cpu);  // the making above is no change
  // CYCLE is flagged by two rows, for its FC and for its OB. A flag on a task thus has to list
  // both blocks compiled from it.
  for (const Case& c : cases) tvtest::setAlterationFlag(c.flagged, 7);

  tvtest::Tx tx;
  std::uint64_t block = 0;
  std::int32_t code = 0;
  std::uint16_t number = 0;
  // The compiler needs its tables first. The order is init, compile, then walk or retrieve, and
  // reject at the end; outside that span the calls answer SRV_NO_DIFFERENCE_TABLES.
  EXPECT_EQ(read(srv_DifferenceCompiler(tx.h(), y5.program, 0, 0, 0)).id, SRV_NO_DIFFERENCE_TABLES);
  ASSERT_EQ(read(srv_DifferenceCompilerTablesInit(tx.h())).id, 0u);
  ASSERT_EQ(read(srv_DifferenceCompiler(tx.h(), y5.program, 0, 0, 0)).id, 0u);
  std::vector<std::uint64_t> listed;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = read(srv_AlteredY5BlockNext(tx.h(), mode, &block, &code, &number)).id;
    // The end code comes without a block, so the loop stops before appending.
    if (e == SRV_NO_MORE_ALTERED) break;
    ASSERT_EQ(e, 0u);
    listed.push_back(block);
  }
  // Exactly one entry per row: the unaltered DB 25 must be absent, and no block may be listed
  // twice.
  EXPECT_EQ(listed.size(), std::size(cases));
  // By code and number: the first listed block of that code and number (the
  // two OBs here share code 30 and number 1).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::uint64_t first = 0;
    // Works out the expected answer from the listing order. For code 30 and number 1 both OBs
    // match, and whichever was listed first is kept because first is set only once.
    for (std::uint64_t b : listed)
      for (const Case& other : cases)
        if (!first && other.block == b && other.code == c.code && other.number == c.number) first = b;
    ASSERT_NE(first, 0u);
    std::uint64_t found = 0;
    ASSERT_EQ(read(srv_AlteredY5BlockRetrieve(tx.h(), c.code, c.number, &found)).id, 0u);
    EXPECT_EQ(found, first);
  }
  // A listed number under another code, and a code with a number nothing has.
  std::uint64_t found = 77;
  // Code 4 exists with number 21 and number 20 exists with code 2, so each half is known but the
  // pair is not. The starting value 77 shows that a miss sets the result to 0.
  EXPECT_EQ(read(srv_AlteredY5BlockRetrieve(tx.h(), 4, 20, &found)).id, SRV_NOT_ALTERED);
  EXPECT_EQ(found, 0u);
  EXPECT_EQ(read(srv_AlteredY5BlockRetrieve(tx.h(), 2, 999, &found)).id, SRV_NOT_ALTERED);
  ASSERT_EQ(read(srv_DifferenceCompilerTablesReject(tx.h())).id, 0u);
  EXPECT_EQ(read(srv_AlteredY5BlockNext(tx.h(), MODE_FIRST, &block, &code, &number)).id, SRV_NO_DIFFERENCE_TABLES);
  EXPECT_EQ(morrin_ctl_DifferenceTablesLive(), 0u);
}

TEST_F(Y5Program, SeededEntriesFollowTheFoundOnesAndTheFilteredResetKeepsTheRest) {
  std::uint64_t fc = tvtest::makeY5Block(y5.program, OK_Y5_FC, 10, cycle);
  std::uint64_t db = tvtest::makeY5Db(y5.program, 5);
  std::uint64_t untouched = tvtest::makeY5Db(y5.program, 6);
  tvtest::resetAlterations(y5.plant.cpu);  // the making above is no change
  tvtest::setAlterationFlag(cycle, 1);
  tvtest::setAlterationFlag(untouched, 1);
  // Made after the reset above and flagged below. With no compiled block it adds nothing to the
  // list, which later shows what the filtered reset leaves alone.
  std::uint64_t startup = bareTask();  // flagged, but nothing of it compiled
  std::uint64_t cycleOb = obOf(cycle);
  tvtest::setAlterationFlag(startup, 2);
  // No flag is set on this DB, so the seed with code 2 is the only reason for it to be listed.
  morrin_ctl_DifferenceSeed(y5.program, db, 2);
  tvtest::Tx tx;
  ASSERT_EQ(read(srv_DifferenceCompilerTablesInit(tx.h())).id, 0u);
  ASSERT_EQ(read(srv_DifferenceCompiler(tx.h(), y5.program, 4, 5, 77)).id, 0u);
  std::string args = std::to_string(y5.program) + " 4 5 77\n";
  // The whole log is compared, so this also checks that the compiler ran exactly once, with its
  // arguments passed through in order.
  EXPECT_EQ(morrin_ctl_DifferenceCompilerCalls(), args);

  std::uint64_t block = 0;
  std::int32_t code = 0;
  std::uint16_t number = 0;
  std::vector<std::pair<std::uint64_t, std::int32_t>> listed;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    if (read(srv_AlteredY5BlockNext(tx.h(), mode, &block, &code, &number)).id) break;
    listed.emplace_back(block, code);
  }
  // The order counts: the blocks found through flags come first, the seeded DB last. The flag on
  // CYCLE gives two entries, its OB with code 30 and its FC with code 22.
  EXPECT_EQ(listed,
            (std::vector<std::pair<std::uint64_t, std::int32_t>>{{cycleOb, 30}, {fc, 22}, {untouched, 2}, {db, 2}}));

  // Filter 1 clears the flags of the listed blocks and their configuration
  // objects only; the tables must name a compiled program.
  ASSERT_EQ(read(srv_AlterationFlagsReset(tx.h(), 1)).id, 0u);
  std::int32_t set = -1;
  ASSERT_EQ(read(tms_AlterationFlagGet(tx.h(), cycle, 1, &set)).id, 0u);
  // CYCLE is not itself a listed block. Its flag goes because it is the configuration object of
  // two that are.
  EXPECT_EQ(set, 0);
  ASSERT_EQ(read(tms_AlterationFlagGet(tx.h(), startup, 2, &set)).id, 0u);
  EXPECT_EQ(set, 1);
  ASSERT_EQ(read(srv_DifferenceCompilerTablesReject(tx.h())).id, 0u);
  EXPECT_EQ(read(srv_AlterationFlagsReset(tx.h(), 0)).id, SRV_NO_DIFFERENCE_TABLES);
}

TEST_F(Y5Program, LoadStatesAndDependenciesFollowTheTransaction) {
  std::uint64_t fc = tvtest::makeY5Block(y5.program, OK_Y5_FC, 10, cycle);
  std::uint64_t db = tvtest::makeY5Db(y5.program, 5);
  std::uint64_t gone = tvtest::makeY5Db(y5.program, 6);
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(tms_KeySet(tx.h(), fc, KK_Y5_DEPENDENCY, "a", db)).id, 0u);
    ASSERT_EQ(read(tms_KeySet(tx.h(), fc, KK_Y5_DEPENDENCY, "b", gone)).id, 0u);
    // The target of "b" is deleted in the transaction that sets the key, while "a" keeps pointing
    // at a live DB.
    ASSERT_EQ(read(tms_ObjectDelete(tx.h(), gone)).id, 0u);
    tx.commit();
  }
  std::int32_t state = -1;
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_StatesSet(tx.h(), fc, 3)).id, 0u);
    ASSERT_EQ(read(srv_StatesGet(tx.h(), fc, &state)).id, 0u);
    EXPECT_EQ(state, 3);
    // Run here only to be aborted. The state set above goes back to 0, and the update has to be
    // made again below for its effect to last.
    ASSERT_EQ(read(srv_Y5DependenciesOnLoadingUpdate(tx.h(), y5.program)).id, 0u);
    tx.abort();
  }
  tvtest::Tx tx;
  ASSERT_EQ(read(srv_StatesGet(tx.h(), fc, &state)).id, 0u);
  EXPECT_EQ(state, 0) << "the abort takes the state back";
  // An id that names no object is refused, and the transaction stays usable for the update that
  // follows.
  EXPECT_EQ(read(srv_StatesSet(tx.h(), 999999, 3)).id, RES_NOT_FOUND);
  ASSERT_EQ(read(srv_Y5DependenciesOnLoadingUpdate(tx.h(), y5.program)).id, 0u);
  tx.commit();
  using Keys = std::vector<std::pair<std::string, std::uint64_t>>;
  EXPECT_EQ(keyList(fc, KK_Y5_DEPENDENCY), (Keys{{"a", db}})) << "the dependency on a deleted block is gone";
}

// The update goes through every DB of a program, however many: dependencies
// on deleted blocks go from DBs at the start, the middle and the end of a
// long list (many times the store's batch of key entries) and from an FC,
// those on live blocks stay.
TEST_F(Y5Program, DependencyUpdateReachesEveryBlockOfALongList) {
  std::vector<std::uint64_t> dbs;
  // Three full batches and five more, numbered upward from 200, so the order in the vector is also
  // the key order of the program's DB list.
  for (std::uint16_t i = 0; i < 3 * TMS_KEY_BATCH_MAX + 5; ++i)
    dbs.push_back(tvtest::makeY5Db(y5.program, static_cast<std::uint16_t>(200 + i)));
  std::uint64_t fc = tvtest::makeY5Block(y5.program, OK_Y5_FC, 10, cycle);
  std::uint64_t gone = tvtest::makeY5Db(y5.program, 7);
  // Counting batches from the first DB, these are the first entry of the first batch, the first
  // and last of the second, and the last of the incomplete one, where a walk that loses or skips
  // entries between batches would show. The FC is in a different key list.
  const std::vector<std::uint64_t> holders = {dbs.front(), dbs[TMS_KEY_BATCH_MAX], dbs[2 * TMS_KEY_BATCH_MAX - 1],
                                              dbs.back(), fc};
  {
    tvtest::Tx tx;
    for (std::uint64_t h : holders) {
      // Each holder gets one dependency on a live DB and one on the DB deleted below, so the final
      // check catches both an entry left behind and one removed by mistake.
      ASSERT_EQ(read(tms_KeySet(tx.h(), h, KK_Y5_DEPENDENCY, "a", dbs[1])).id, 0u);
      ASSERT_EQ(read(tms_KeySet(tx.h(), h, KK_Y5_DEPENDENCY, "b", gone)).id, 0u);
    }
    ASSERT_EQ(read(tms_ObjectDelete(tx.h(), gone)).id, 0u);
    tx.commit();
  }
  tvtest::Tx tx;
  ASSERT_EQ(read(srv_Y5DependenciesOnLoadingUpdate(tx.h(), y5.program)).id, 0u);
  tx.commit();
  using Keys = std::vector<std::pair<std::string, std::uint64_t>>;
  for (std::uint64_t h : holders) EXPECT_EQ(keyList(h, KK_Y5_DEPENDENCY), (Keys{{"a", dbs[1]}})) << h;
}

}  // namespace
}  // namespace y5_program_test
