// State readers and stamps of a Y5 program: the collective alteration flag and
// its reset, load states, fail-safe flags, a block type's interface stamp and
// function-block descriptor, and the block-folder stamp.
#include <cstring>

#include <morrin/generation/y5_state.h>
#include <talvex/gl_y5state.h>

#include "pendrick/control.h"
#include "support/fixture.h"
#include "support/y5.h"

namespace y5state_test {
namespace {

using tvtest::read;

// Checks the state calls of a Y5 program against stored records and against the server's own
// answers. A fixture supplies one plant, chart and block type; tests alter flags, mappings or raw
// record bytes, commit, and then read back through the public calls. Time stamps are taken as
// six-byte copies before and after an action and compared bytewise. Several tests pass a caller's
// transaction instead of letting the call open one, to show what an abort undoes and what a failed
// call leaves behind in it.
struct Stamps {
  std::uint8_t symbolTable[6];
  std::uint8_t blockFolder[6];
};

class Y5ProgramState : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    chart = tvtest::makeChart(y5.plant.cpu, tvtest::uniqueName("C").c_str());
    type = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN"}}, {{"OUT"}});
  }

  // Both stamps are copied out in one read transaction, so a result stays valid for comparison
  // after the program has changed.
  Stamps stamps() {
    tvtest::Tx tx(TM_READ);
    Stamps s{};
    EXPECT_EQ(read(srv_Y5ModificationTimestampsGet(tx.h(), y5.plant.cpu, s.symbolTable, s.blockFolder)).id, 0u);
    return s;
  }
  // Reads in a transaction of its own. To see changes not yet committed, a test must call the
  // reader directly with its own handle, as the failing reset does below.
  std::int32_t collectiveFlag() {
    std::int32_t flag = -1;
    EXPECT_EQ(read(gl_Y5CollectiveAlterationFlagGet(y5.plant.cpu, &flag, TV_OWN_TRANSACTION)).id, 0u);
    return flag;
  }
  // Writes bytes into an object's stored record, committed.
  void poke(std::uint64_t object, std::size_t offset, const void* bytes, std::size_t n) {
    tvtest::Tx tx;
    void* w = nullptr;
    // A failed assertion leaves only this helper, and the test goes on. The caller must keep
    // offset plus n within the record, as nothing here checks it.
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), object, &w)).id, 0u);
    std::memcpy(static_cast<std::uint8_t*>(w) + offset, bytes, n);
    tx.commit();
  }

  tvtest::Y5Plant y5;
  std::uint64_t chart = 0;
  std::uint64_t type = 0;
};

TEST_F(Y5ProgramState, CollectiveFlagFollowsTheProgramsAlterationFlagsAndTheResetMovesBothStamps) {
  tvtest::setAlterationFlag(y5.program, 0, false);
  {
    // Flags left over from building the plant could make the collective flag 1 from the start. The
    // reset is committed because collectiveFlag reads in another transaction.
    tvtest::Tx tx;
    ASSERT_EQ(read(tms_AlterationFlagsResetAll(tx.h(), y5.program)).id, 0u);
    tx.commit();
  }
  EXPECT_EQ(collectiveFlag(), 0);
  // The flag is set on the chart but asked for at the CPU, which is what makes it collective.
  tvtest::setAlterationFlag(chart, 3);
  EXPECT_EQ(collectiveFlag(), 1);

  const Stamps before = stamps();
  auto w = read(gl_Y5CollectiveAlterationFlagReset(y5.plant.cpu, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(collectiveFlag(), 0);
  const Stamps after = stamps();
  EXPECT_NE(std::memcmp(before.symbolTable, after.symbolTable, 6), 0);
  EXPECT_NE(std::memcmp(before.blockFolder, after.blockFolder, 6), 0);
}

TEST_F(Y5ProgramState, ResetFailingAtAStampKeepsTheFlagsUnlessTheCallerOwnsTheTransaction) {
  // The flags are reset before either stamp is moved, so both failures find the reset already
  // done; locations 6 and 7 tell which stamp failed.
  struct Case {
    const char* server;
    std::uint16_t location;
  } cases[] = {{"srv_Y5SymbolTableModificationTimestampUpdate", 6},
               {"srv_Y5BlockFolderModificationTimestampUpdate", 7}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.server);
    tvtest::setAlterationFlag(chart, 3);
    morrin_ctl_FailCall(k.server, 1, RES_DB_INCONSISTENT);
    auto w = read(gl_Y5CollectiveAlterationFlagReset(y5.plant.cpu, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
    EXPECT_EQ(w.location, k.location);
    EXPECT_EQ(collectiveFlag(), 1) << "the own transaction was aborted";

    tvtest::Tx tx;
    morrin_ctl_FailCall(k.server, 1, RES_DB_INCONSISTENT);
    EXPECT_EQ(read(gl_Y5CollectiveAlterationFlagReset(y5.plant.cpu, tx.h())).location, k.location);
    std::int32_t flag = -1;
    // Read through the same handle, since the reset is not committed. A caller that gets this
    // failure has to abort by itself, or it would commit cleared flags without both stamps having
    // moved.
    ASSERT_EQ(read(gl_Y5CollectiveAlterationFlagGet(y5.plant.cpu, &flag, tx.h())).id, 0u);
    EXPECT_EQ(flag, 0) << "the reset stays in the caller's transaction";
    tx.abort();
  }
}

TEST_F(Y5ProgramState, CpuReadersRefuseOtherObjects) {
  std::int32_t value = 0;
  // The calls run while the array is being initialised, in row order; the loop only decodes the
  // stored result words. The chart belongs to the CPU but does not stand in for it.
  struct Case {
    const char* name;
    std::uint64_t word;
  } cases[] = {
      {"flag get", gl_Y5CollectiveAlterationFlagGet(chart, &value, TV_OWN_TRANSACTION)},
      {"flag reset", gl_Y5CollectiveAlterationFlagReset(chart, TV_OWN_TRANSACTION)},
      {"load state", gl_Y5LoadStateGet(chart, &value, TV_OWN_TRANSACTION)},
  };
  for (const Case& k : cases) {
    auto w = read(k.word);
    EXPECT_EQ(w.id, RES_NOT_CPU) << k.name;
    EXPECT_EQ(w.location, 2) << k.name;
  }
}

TEST_F(Y5ProgramState, LoadStateOfV7_1TakesAnyObjectAndAgreesWithTheServer) {
  for (std::uint64_t object : {y5.plant.cpu, chart}) {
    // The two start values differ, so the comparison cannot succeed when neither call writes its
    // output.
    std::int32_t expected = -1, got = -2;
    {
      tvtest::Tx tx(TM_READ);
      ASSERT_EQ(read(srv_Y5LoadStateGet(tx.h(), object, &expected)).id, 0u);
    }
    auto w = read(gl_Y5LoadStateGetV7_1(object, &got, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, 0u);
    EXPECT_EQ(got, expected);
  }
  // The failure goes to the reader without the version suffix, which asks the same server function
  // and passes its error on at location 3.
  morrin_ctl_FailCall("srv_Y5LoadStateGet", 1, RES_DB_INCONSISTENT);
  std::int32_t state = 0;
  auto w = read(gl_Y5LoadStateGet(y5.plant.cpu, &state, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 3);
}

TEST_F(Y5ProgramState, FbDescriptorIsCopiedOnlyWhenFound) {
  OD sentinel;
  // The filler pattern makes any write into the descriptor show up in a bytewise comparison.
  std::memset(&sentinel, 0x5A, sizeof sentinel);
  OD od = sentinel;
  std::int32_t found = -1;
  ASSERT_EQ(read(gl_Y5FbODGet(type, &found, &od, 0, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(std::memcmp(&od, &sentinel, sizeof od), 0) << "an unmapped type leaves the descriptor alone";

  const std::uint64_t sfb = tvtest::mapBlockType(type, OK_Y5_SFB, 12);
  ASSERT_EQ(read(gl_Y5FbODGet(type, &found, &od, 0, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(found, 0) << "selector 0 asks for an FB only";

  // Selector 1 accepts the SFB that selector 0 has just passed over; the mapping is the same in
  // both calls.
  ASSERT_EQ(read(gl_Y5FbODGet(type, &found, &od, 1, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(found, 1);
  OD expected{};
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ObjectId_2_OD(tx.h(), sfb, &expected)).id, 0u);
  }
  // The descriptor still held the filler before this call, so a partial copy would fail the
  // comparison.
  EXPECT_EQ(std::memcmp(&od, &expected, sizeof od), 0);

  auto w = read(gl_Y5FbODGet(chart, &found, &od, 0, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_BLOCK_TYPE);
  EXPECT_EQ(w.location, 2);
}

TEST_F(Y5ProgramState, InterfaceStampIsTheTypesStoredStamp) {
  // Six different bytes, so a shifted or reordered copy would not match.
  const std::uint8_t stamp[6] = {1, 2, 3, 4, 5, 6};
  poke(type, 466, stamp, 6);
  TimeStamp got{};
  auto w = read(gl_Y5InterfaceTimeStampGet(type, &got, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(std::memcmp(got.bytes, stamp, 6), 0);
  EXPECT_EQ(read(gl_Y5InterfaceTimeStampGet(chart, &got, TV_OWN_TRANSACTION)).id, RES_NOT_BLOCK_TYPE);
}

TEST_F(Y5ProgramState, FFlagsAreClearedFirstAndFollowTheFailSafeType) {
  // Both variants share one signature and must overwrite the 77 with 0 for a type that is not
  // fail-safe.
  for (auto fn : {gl_Y5FFlagGet, gl_Y5FFlagGetV7_1}) {
    std::int32_t flag = 77;
    ASSERT_EQ(read(fn(type, &flag, TV_OWN_TRANSACTION)).id, 0u);
    EXPECT_EQ(flag, 0);
  }
  const std::uint8_t failSafe = 1;
  poke(type, 445, &failSafe, 1);
  std::int32_t flag = 0;
  ASSERT_EQ(read(gl_Y5FFlagGetV7_1(type, &flag, TV_OWN_TRANSACTION)).id, 0u);
  // Only a nonzero flag is required, not the value 1.
  EXPECT_NE(flag, 0);

  morrin_ctl_FailCall("srv_FBehaviourCheck", 1, RES_DB_INCONSISTENT);
  // The type is fail-safe by now, so the 0 expected below comes from clearing the output before
  // the server is asked, not from the type.
  flag = 77;
  auto w = read(gl_Y5FFlagGet(type, &flag, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 3);
  EXPECT_EQ(flag, 0);
}

TEST_F(Y5ProgramState, BlockFolderCompareTellsAChangeSinceLoading) {
  // The stamp at loading made equal to the block-folder stamp: no change.
  const Stamps s = stamps();
  // Offset 192 of the mapping record holds the stamp at loading; copying the current block-folder
  // stamp there makes the two equal.
  poke(y5.mapping, 192, s.blockFolder, 6);
  std::int32_t changed = -1;
  auto w = read(gl_Y5BlockFolderModificationTimestampCompare(y5.plant.cpu, &changed, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(changed, 0);

  w = read(gl_Y5BlockFolderModificationTimestampUpdate(y5.plant.cpu, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  // The update moves the block-folder stamp while the one at loading stays, so they differ. The
  // program is passed here where the CPU was passed before, and both are accepted.
  ASSERT_EQ(read(gl_Y5BlockFolderModificationTimestampCompare(y5.program, &changed, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(changed, 1);

  // An update aborted with the caller's transaction leaves the stamp as it was.
  const Stamps before = stamps();
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(gl_Y5BlockFolderModificationTimestampUpdate(y5.plant.cpu, tx.h())).id, 0u);
    tx.abort();
  }
  EXPECT_EQ(std::memcmp(stamps().blockFolder, before.blockFolder, 6), 0);

  // A chart is neither CPU nor program, and both calls refuse it with the same id and location.
  for (auto word : {gl_Y5BlockFolderModificationTimestampUpdate(chart, TV_OWN_TRANSACTION),
                    gl_Y5BlockFolderModificationTimestampCompare(chart, &changed, TV_OWN_TRANSACTION)}) {
    auto f = read(word);
    EXPECT_EQ(f.id, RES_WRONG_KIND);
    EXPECT_EQ(f.location, 2);
  }
}

}  // namespace
}  // namespace y5state_test
