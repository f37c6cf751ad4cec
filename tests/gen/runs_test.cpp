// Code-generation runs: what the callback sees, what a successful run leaves,
// what a stopped or failed run leaves, the filtered run inside a caller's
// transaction, the trace lines of the runs and their forwarders.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <talvex/gen.h>
#include <talvex/gl.h>

#include "os/control.h"
#include "sarnet/control.h"
#include "support/fixture.h"
#include "support/y5.h"
#include "support/temp_folder.h"

namespace runs_test {
namespace {

using tvtest::read;
using Lines = std::vector<std::string>;

// The event log of this process: set up before any line is written (the
// event-log library reads its settings at its first line).
struct EventLog {
  std::string dir, file;
  EventLog() {
    dir = tvtest::makeTempFolder("talvex-gen");
    // Without a folder both paths stay empty and the environment variable keeps its old value.
    if (dir.empty()) return;
    file = dir + "/trace.log";
    std::string settings = dir + "/settings.ini";
    std::ofstream out(settings);
    out << "[machine\\" << SARNET_SETTINGS_KEY << "]\n" << SARNET_SETTINGS_LOG_FILE << "=" << file << "\n";
    // The last argument replaces a value the variable already has. The stream is still open here
    // and its text may sit in the buffer until the constructor returns, so nothing may write a log
    // line before then.
    setenv(OS_SETTINGS_FILE_VARIABLE, settings.c_str(), 1);
  }
  ~EventLog() {
    // Both files go first, because rmdir only removes an empty folder.
    std::remove(file.c_str());
    std::remove((dir + "/settings.ini").c_str());
    rmdir(dir.c_str());
  }
  // The lines of the run channel written since the log had mark lines.
  Lines runLines(std::size_t mark) const {
    // The file is read anew at each call. A mark at or past its end gives an empty list.
    Lines all, out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) all.push_back(l);
    const std::string channel = "GENERIERUNG_PERFORM\t";
    // The mark counts the lines of every channel, so it indexes the whole file and the channel is
    // picked out afterwards. "GENERIERUNG_PERFORM\tBEGIN DifferenceParser" comes out as "BEGIN
    // DifferenceParser".
    for (std::size_t i = mark; i < all.size(); ++i)
      if (all[i].rfind(channel, 0) == 0) out.push_back(all[i].substr(channel.size()));
    return out;
  }
  // Counts lines of all channels, which makes the result usable as a mark for runLines. A log that
  // does not exist yet counts as 0.
  std::size_t size() const {
    std::ifstream in(file);
    std::size_t n = 0;
    for (std::string l; std::getline(in, l);) ++n;
    return n;
  }
};
// Built at the first call and destroyed at process exit, when its destructor removes the folder.
EventLog& eventLog() {
  static EventLog log;
  return log;
}
// This initialiser runs before main and so builds the log before a test body can start a run. The
// comma drops the reference, which leaves the value true.
const bool kLogReady = (eventLog(), true);

// The trace of a full run that commits its own transaction. Tests compare against its start: 4
// lines when the callback ends the run, 6 when the caller owns the transaction and the commit pair
// is absent.
const Lines kFullRunLines = {
    "BEGIN DependenciesOnLoadingUpdate", "END DependenciesOnLoadingUpdate", "BEGIN DifferenceParser",
    "END DifferenceParser", "BEGIN AlterationFlagsResetAll", "END AlterationFlagsResetAll",
    "BEGIN TransactionCommit", "END TransactionCommit"};

// What the callback saw, and what it answers.
struct Seen {
  int calls = 0;
  std::uint16_t handle = 0;
  // The -1 here and in upload, like the 99 below, are values no test expects, so a field the
  // callback never filled cannot pass for a real answer.
  std::int32_t handleMode = -1;
  std::int32_t upload = -1;
  std::uint32_t differenceTables = 99;
  std::uint32_t networkTables = 0;
  // Input, not a result: SetUp must fill it before a run, since the callback asks for this CPU's
  // upload flag.
  std::uint64_t cpu = 0;
  std::int32_t answer = 0;
};

// The user argument carries the address of a Seen, which has to outlive the run. Everything is
// read through the run's own handle, so the values show the state in the middle of the run.
std::int32_t callback(std::uint16_t t, intptr_t user) {
  Seen* seen = reinterpret_cast<Seen*>(user);
  ++seen->calls;
  seen->handle = t;
  tms_TransactionModeGet(t, &seen->handleMode);
  seen->differenceTables = morrin_ctl_DifferenceTablesLive();
  seen->networkTables = morrin_ctl_NetworkTablesLive();
  EXPECT_EQ(read(gen_Y5UploadCheck(seen->cpu, &seen->upload, t)).id, 0u);
  return seen->answer;
}

// Gives each test a plant with two seeded differences: an FC that runs in CYCLE, and a DB in no
// task with alteration flag 3 set. The tests tell the effects of a run apart by what happens to
// these two.
class Runs : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    ASSERT_TRUE(kLogReady);
    // Tests compare the recorded calls as whole strings, so nothing from an earlier test may
    // remain.
    morrin_ctl_DifferenceSeedsClear();
    morrin_ctl_GenerationLogsClear();
    y5 = tvtest::makeY5Plant();
    cycle = tvtest::taskOf(y5.program, "CYCLE");
    fc = tvtest::makeY5Block(y5.program, OK_Y5_FC, 10, cycle);
    db = tvtest::makeY5Db(y5.program, 5);
    morrin_ctl_DifferenceSeed(y5.program, fc, 22);
    morrin_ctl_DifferenceSeed(y5.program, db, 2);
    tvtest::setAlterationFlag(db, 3);
    seen.cpu = y5.plant.cpu;
  }
  void TearDown() override {
    // The counts are checked after every test, so a run that keeps a difference or network table
    // fails here even if the test body did not look.
    morrin_ctl_DifferenceSeedsClear();
    EXPECT_EQ(morrin_ctl_DifferenceTablesLive(), 0u);
    EXPECT_EQ(morrin_ctl_NetworkTablesLive(), 0u);
    Fixture::TearDown();
  }
  // Opens a read transaction of its own. If the call fails, the -1 comes back along with the
  // failed expectation.
  std::int32_t state(std::uint64_t object) {
    tvtest::Tx tx(TM_READ);
    std::int32_t s = -1;
    EXPECT_EQ(read(srv_StatesGet(tx.h(), object, &s)).id, 0u);
    return s;
  }
  std::int32_t flag(std::uint64_t object, std::int32_t n) {
    tvtest::Tx tx(TM_READ);
    std::int32_t set = -1;
    EXPECT_EQ(read(tms_AlterationFlagGet(tx.h(), object, n, &set)).id, 0u);
    return set;
  }
  std::string stamps() {
    tvtest::Tx tx(TM_READ);
    // Two stamps of 6 bytes each are joined into 12 characters. The explicit length keeps zero
    // bytes, which would otherwise end the string. Callers split them again with substr(0, 6) and
    // substr(6).
    std::uint8_t a[6] = {}, b[6] = {};
    EXPECT_EQ(read(srv_Y5ModificationTimestampsGet(tx.h(), y5.program, a, b)).id, 0u);
    return std::string(reinterpret_cast<char*>(a), 6) + std::string(reinterpret_cast<char*>(b), 6);
  }
  tvtest::Y5Plant y5;
  std::uint64_t cycle = 0, fc = 0, db = 0;
  // The tests pass this member's address as the user argument. The framework makes a new fixture
  // object per test, so the counters start fresh.
  Seen seen;
};

TEST_F(Runs, FullRunInItsOwnTransaction) {
  std::string stampsBefore = stamps();
  // Taken right before the run, so that lines logged during SetUp stay out of the comparison.
  std::size_t mark = eventLog().size();
  std::uint64_t r = gen_Y5DoCodeGeneration(y5.plant.cpu, callback, reinterpret_cast<intptr_t>(&seen),
                                           TV_OWN_TRANSACTION);
  ASSERT_EQ(read(r).id, 0u);
  // The whole result word is zero, not just the id that read extracts.
  EXPECT_EQ(r, 0u);

  // The callback ran once in the run's live transaction, without the
  // difference tables, before the upload flag was set.
  EXPECT_EQ(seen.calls, 1);
  // The run was given TV_OWN_TRANSACTION but hands the callback the handle of the transaction it
  // opened.
  EXPECT_NE(seen.handle, TV_OWN_TRANSACTION);
  EXPECT_EQ(seen.handleMode, TM_LONG_WRITE);
  EXPECT_EQ(seen.upload, 0);
  EXPECT_EQ(seen.differenceTables, 0u);
  EXPECT_EQ(seen.networkTables, 1u);

  EXPECT_EQ(state(fc), 3) << "an FC of a task is marked";
  EXPECT_EQ(state(db), 0) << "a DB is not";
  EXPECT_EQ(flag(db, 3), 0) << "the program's flags are cleared";
  EXPECT_NE(stamps().substr(0, 6), stampsBefore.substr(0, 6));
  EXPECT_NE(stamps().substr(6), stampsBefore.substr(6));
  std::int32_t mode = -1, upload = -1;
  // The run's transaction has ended by now, so these two calls see what it committed.
  ASSERT_EQ(read(gen_Y5CodeGenerationModeCheck(y5.plant.cpu, &mode, TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(read(gen_Y5UploadCheck(y5.plant.cpu, &upload, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(upload, 1);
  EXPECT_EQ(eventLog().runLines(mark), kFullRunLines);
  // The full run hands on 0 in place of the user pointer. The filtered run passes it through, as
  // the test with the caller's transaction shows.
  EXPECT_EQ(morrin_ctl_DifferenceCompilerCalls(), std::to_string(y5.program) + " 0 0 0\n");
}

TEST_F(Runs, CallbackAnswersOtherThanZeroEndTheRunAndUndoIt) {
  // Answers 1 and 2 have codes of their own. 3 and -1 stand for the rest, above and below the
  // known range, and share one code and location.
  struct Case {
    std::int32_t answer;
    std::uint32_t code;
    std::uint16_t full, filtered;
  } cases[] = {{1, RES_STOPPED, 15, 111}, {2, RES_ABORTED, 16, 112}, {3, RES_INVALID_VALUE, 17, 113},
               {-1, RES_INVALID_VALUE, 17, 113}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    seen.answer = c.answer;
    // Each run owns its transaction and must put the store back, so all cases can share one plant
    // and the dump is compared after both runs.
    std::string before = quassel_ctl_Dump();
    std::size_t mark = eventLog().size();
    tvtest::Word w = read(gen_Y5DoCodeGeneration_V712(y5.plant.cpu, callback, reinterpret_cast<intptr_t>(&seen), 0,
                                                      TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, c.code);
    EXPECT_EQ(w.location, c.full);
    EXPECT_EQ(w.function, 0x20BB8);
    EXPECT_EQ(quassel_ctl_Dump(), before);
    EXPECT_EQ(morrin_ctl_DifferenceTablesLive(), 0u);
    EXPECT_EQ(morrin_ctl_NetworkTablesLive(), 0u);
    Lines lines = eventLog().runLines(mark);
    // The callback is asked after the difference parser and before the flags are reset, so a run
    // it ends shows just the first two pairs.
    EXPECT_EQ(lines, Lines(kFullRunLines.begin(), kFullRunLines.begin() + 4)) << "no reset, no commit";

    w = read(gen_Y5DoFilteredDifferenceCodeGeneration(y5.plant.cpu, callback, 0, reinterpret_cast<intptr_t>(&seen),
                                                      0, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, c.code);
    EXPECT_EQ(w.location, c.filtered);
    EXPECT_EQ(w.function, 0x21069);
    EXPECT_EQ(quassel_ctl_Dump(), before);
  }
}

TEST_F(Runs, FilteredRunInTheCallersTransactionLeavesTheEndToTheCaller) {
  std::string before = quassel_ctl_Dump();
  std::string stampsBefore = stamps();
  std::uint16_t t = 0;
  ASSERT_EQ(read(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)).id, 0u);
  std::size_t mark = eventLog().size();
  auto user = reinterpret_cast<intptr_t>(&seen);
  // 5 and 9 differ so that swapped arguments would show in the call record.
  ASSERT_EQ(read(gen_Y5DoFilteredDifferenceCodeGeneration(y5.plant.cpu, callback, 5, user, 9, t)).id, 0u);
  EXPECT_EQ(seen.handle, t);
  EXPECT_EQ(seen.differenceTables, 1u) << "the filtered run keeps its tables through the callback";
  // The record lists program, last number, first number, user: the call above passes 5, then user,
  // then 9, and is recorded as "9 5 user".
  EXPECT_EQ(morrin_ctl_DifferenceCompilerCalls(),
            std::to_string(y5.program) + " 9 5 " + std::to_string(user) + "\n");
  EXPECT_EQ(std::string(morrin_ctl_AlterationFlagsResetCalls()), "1\n");
  EXPECT_EQ(state(fc), 0) << "no altered-block walk";
  EXPECT_EQ(eventLog().runLines(mark),
            (Lines{"BEGIN DependenciesOnLoadingUpdate", "END DependenciesOnLoadingUpdate", "BEGIN DifferenceParser",
                   "END DifferenceParser", "BEGIN AlterationFlagsReset", "END AlterationFlagsReset"}));
  {
    // Inside the caller's transaction: the listed DB lost its flag, the
    // stamps stayed.
    std::int32_t set = -1;
    // Read through t, because the reset is not committed yet; the flag and stamps helpers open
    // transactions of their own.
    ASSERT_EQ(read(tms_AlterationFlagGet(t, db, 3, &set)).id, 0u);
    EXPECT_EQ(set, 0);
    std::uint8_t a[6], b[6];
    ASSERT_EQ(read(srv_Y5ModificationTimestampsGet(t, y5.program, a, b)).id, 0u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(a), 6) + std::string(reinterpret_cast<char*>(b), 6), stampsBefore);
  }
  // The abort has to take back everything the run did, which holds only if all its changes were
  // made in t.
  ASSERT_EQ(read(gl_TransactionAbort(t)).id, 0u);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(Runs, FullRunInTheCallersTransactionCommitsNothingItself) {
  std::string before = quassel_ctl_Dump();
  std::uint16_t t = 0;
  ASSERT_EQ(read(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)).id, 0u);
  std::size_t mark = eventLog().size();
  ASSERT_EQ(read(gen_Y5DoCodeGeneration(y5.plant.cpu, callback, reinterpret_cast<intptr_t>(&seen), t)).id, 0u);
  // Six of the eight lines: the flags are reset as usual, but the commit pair is left out because
  // t belongs to the caller.
  EXPECT_EQ(eventLog().runLines(mark), Lines(kFullRunLines.begin(), kFullRunLines.begin() + 6));
  std::int32_t upload = -1;
  ASSERT_EQ(read(gen_Y5UploadCheck(y5.plant.cpu, &upload, t)).id, 0u);
  EXPECT_EQ(upload, 1);
  // A failing run in the caller's transaction leaves what it did for the
  // caller to decide, and aborts nothing.
  seen.answer = 1;
  // The callback now ends the second run. The upload flag still reads 1 afterwards, left by the
  // first run in the same transaction; a rollback inside the run would have lost it.
  EXPECT_EQ(read(gen_Y5DoCodeGeneration(y5.plant.cpu, callback, reinterpret_cast<intptr_t>(&seen), t)).id,
            RES_STOPPED);
  ASSERT_EQ(read(gen_Y5UploadCheck(y5.plant.cpu, &upload, t)).id, 0u);
  EXPECT_EQ(upload, 1);
  ASSERT_EQ(read(gl_TransactionAbort(t)).id, 0u);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(Runs, FailuresAreReportedWhereTheyHappenAndChangeNothing) {
  // One row per injected failure. The location tells which step failed, and the two kinds of run
  // number their steps separately: srv_ReplicationIdGet fails at 3 in the full run and at 10 in
  // the filtered one.
  struct Case {
    const char* function;  // injected server (srv_) or store (tms_) failure; null: none
    bool filtered;
    std::uint16_t location;
    int nth = 1;  // the call of the function that fails
  } cases[] = {
      {"srv_ReplicationIdGet", false, 3},
      {"srv_Y5DependenciesOnLoadingUpdate", false, 5},
      {"srv_DifferenceCompiler", false, 6},
      {"srv_StatesSet", false, 7},
      {"srv_AlteredY5BlockNext", false, 8},
      {"tms_AlterationFlagsResetAll", false, 9},
      {"srv_Y5SymbolTableModificationTimestampUpdate", false, 10},
      {"srv_Y5BlockFolderModificationTimestampUpdate", false, 11},
      // The callback's upload check reads the mapping results first.
      {"srv_MappingResultsGet", false, 12, 2},
      {"srv_ReplicationIdGet", true, 10},
      {"srv_Y5DependenciesOnLoadingUpdate", true, 25},
      {"srv_DifferenceCompiler", true, 40},
      {"srv_AlterationFlagsReset", true, 50},
      {"srv_Y5SymbolTableModificationTimestampUpdate", true, 55},
      {"srv_Y5BlockFolderModificationTimestampUpdate", true, 60},
      {"srv_TransactionBegin", false, 1},
      {"srv_TransactionBegin", true, 1},
  };
  // The run must hand this id back unchanged, whichever call produced it.
  const std::uint32_t kInjected = 0x20777;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + (c.filtered ? " (filtered)" : " (full)"));
    std::string before = quassel_ctl_Dump();
    seen.calls = 0;
    // The prefix picks the control that injects the failure: store functions through quassel,
    // server functions through morrin.
    if (std::strncmp(c.function, "tms_", 4) == 0) quassel_ctl_FailCall(c.function, c.nth, kInjected);
    else morrin_ctl_FailCall(c.function, c.nth, kInjected);
    tvtest::Word w = read(c.filtered ? gen_Y5DoFilteredDifferenceCodeGeneration(
                                           y5.plant.cpu, callback, 0, reinterpret_cast<intptr_t>(&seen), 0,
                                           TV_OWN_TRANSACTION)
                                     : gen_Y5DoCodeGeneration(y5.plant.cpu, callback,
                                                              reinterpret_cast<intptr_t>(&seen), TV_OWN_TRANSACTION));
    // Both controls are reset before the checks, so an injected failure that was not used up
    // cannot strike the dump or the next row.
    morrin_ctl_Reset();
    quassel_ctl_Reset();
    EXPECT_EQ(w.id, kInjected);
    EXPECT_EQ(w.location, c.location);
    EXPECT_EQ(w.function, c.filtered ? 0x21069 : 0x20BB8);
    EXPECT_EQ(quassel_ctl_Dump(), before);
    EXPECT_EQ(morrin_ctl_DifferenceTablesLive(), 0u);
    EXPECT_EQ(morrin_ctl_NetworkTablesLive(), 0u);
  }
}

TEST_F(Runs, BadArgumentsAreRefusedBeforeAnyChange) {
  // Must come before the table: its initialisers already make the calls, and the loop further down
  // only examines their results.
  std::string before = quassel_ctl_Dump();
  auto user = reinterpret_cast<intptr_t>(&seen);
  struct Case {
    const char* what;
    std::uint64_t result;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"project, full run", gen_Y5DoCodeGeneration(y5.plant.project, callback, user, TV_OWN_TRANSACTION),
       RES_NOT_CPU, 2},
      {"project, filtered run",
       gen_Y5DoFilteredDifferenceCodeGeneration(y5.plant.project, callback, 0, user, 0, TV_OWN_TRANSACTION),
       RES_NOT_CPU, 5},
      {"no object", gen_Y5DifferenceCompiler(0, callback, user, TV_OWN_TRANSACTION), RES_NOT_CPU, 5},
      {"null callback, full run", gen_Y5DoCodeGeneration(y5.plant.cpu, nullptr, user, TV_OWN_TRANSACTION),
       RES_INVALID_VALUE, 18},
      {"null callback, filtered run", gen_Y5DifferenceCompiler_V712(y5.plant.cpu, nullptr, user, 0, TV_OWN_TRANSACTION),
       RES_INVALID_VALUE, 114},
      // A handle that names no open transaction is refused before the run begins.
      {"closed handle", gen_Y5DoCodeGeneration(y5.plant.cpu, callback, user, 60), TMS_BAD_HANDLE, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvtest::Word w = read(c.result);
    // A row with code 0 would accept any failure id.
    if (c.code) EXPECT_EQ(w.id, c.code);
    else EXPECT_NE(w.id, 0u);
    EXPECT_EQ(w.location, c.location);
  }
  // Covers all rows at once, including those that passed a valid callback.
  EXPECT_EQ(seen.calls, 0);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(Runs, ForwardersPassTheirDefaults) {
  auto user = reinterpret_cast<intptr_t>(&seen);
  // A plain integer as user argument reaches the callback as given.
  GenRunCallback takesSeven = [](std::uint16_t, intptr_t u) -> std::int32_t { return u == 7 ? 0 : 3; };
  ASSERT_EQ(read(gen_Y5DifferenceCompiler(y5.plant.cpu, callback, user, TV_OWN_TRANSACTION)).id, 0u);
  // takesSeven answers 3 to anything but 7, which would end the run with an error, so success
  // proves that the 7 arrived.
  ASSERT_EQ(read(gen_Y5DifferenceCompiler_V712(y5.plant.cpu, takesSeven, 7, 3, TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(read(gen_Y5DoCodeGeneration_V712(y5.plant.cpu, callback, user, 6, TV_OWN_TRANSACTION)).id, 0u);
  std::string p = std::to_string(y5.program);
  // One line per run, in call order. The first shows the forwarder's defaults 0 and 0, the second
  // has 3 from the call and user 7, the third has 6 but no user, as in every full run.
  EXPECT_EQ(morrin_ctl_DifferenceCompilerCalls(),
            p + " 0 0 " + std::to_string(user) + "\n" + p + " 3 0 7\n" + p + " 6 0 0\n");
  // Two lines for three runs: the full run resets all flags by another call and adds none.
  EXPECT_EQ(std::string(morrin_ctl_AlterationFlagsResetCalls()), "0\n0\n");
}

}  // namespace
}  // namespace runs_test
