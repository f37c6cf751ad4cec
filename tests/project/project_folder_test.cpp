// A database kept in a project folder: what a commit wrote is there after a
// reconnect, in a new process and after a crash; refused changes and aborted
// transactions never reach the file; one process at a time; damaged and
// foreign files are refused and left as they were.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <quassel/durable.h>
#include <quassel/record_bytes.h>
#include <quassel/resize.h>
#include <records/block.h>

#include "summary.h"
#include "counter_items.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/pins.h"
#include "support/project_files.h"
#include "support/projects.h"
#include "support/q2.h"
#include "support/tasks.h"

namespace project_folder_test {
namespace {

namespace fs = std::filesystem;
using namespace tvproject;
using tvtest::read;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }


using tvtest::bytesOf;
using tvtest::writeFile;

// The library's own file system (registered once a folder was opened).
constexpr const char* kOurFiles = "talvex-unix";

std::string textOf(std::uint64_t result) {
  char text[300] = {};
  EXPECT_EQ(id(gl_ErrorTextGet(result, text, sizeof text)), 0u);
  return text;
}

// Runs a command and gives what it printed.
std::string run(const std::string& command, int* status) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  *status = ::pclose(p);
  return out;
}


class ProjectFolder : public tvtest::ProjectFilesFixture {
 protected:
  void open() { ASSERT_EQ(id(gl_TaskConnect(folder_.c_str())), 0u); }
  void reopen() {
    ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
    open();
  }
  // What a second process finds in the folder: its exit status and output.
  std::string probe(int* status, const char* project = "-", const char* cpu = "-") {
    return run(std::string(TALVEX_PROJECT_PROBE) + " '" + folder_ + "' '" + project + "' '" + cpu + "'", status);
  }

};

// ---- round trip ------------------------------------------------------------------------

TEST_F(ProjectFolder, APlantBuiltInAFolderReadsTheSameAfterReconnectAndInANewProcess) {
  open();
  char folder[512] = {};
  ASSERT_EQ(id(rms_DataFolderGet(folder, sizeof folder)), 0u);
  EXPECT_EQ(folder, folder_) << "the folder is the database's data folder";
  EXPECT_TRUE(fs::is_regular_file(file_));

  const char* projectName = "PLANT";
  const char* cpuName = "AS_1";
  tvtest::Plant plant;
  plant.project = tvtest::makeProject(projectName);
  plant.cpu = tvtest::makeCpu(plant.project, cpuName, CF_Y5);
  std::uint64_t type = tvtest::makeBlockType(plant.cpu, "PUMP", {{"IN1"}, {"IN2", SRV_DT_INT}}, {{"OUT"}});
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "FIC_101", 0, 1, "feed line");
  std::uint64_t nested = tvtest::makeChart(plant.cpu, "FIC_101_SUB", chart);
  tvtest::makeChart(plant.cpu, "SEQ_1", 0, 2);
  std::uint64_t a = tvtest::makeBlock(chart, type, "P1", 0, 3, 4);
  std::uint64_t b = tvtest::makeBlock(chart, type, "P2", 0, 9, 4);
  tvtest::makeBlock(nested, type, "P3");
  tvtest::connect(tvtest::paraOf(a, "OUT"), tvtest::paraOf(b, "IN1"));
  // A block deleted again: its rows go from the file too.
  std::uint64_t gone = tvtest::makeBlock(chart, type, "P4", 0, 20, 4);
  {
    tvtest::Tx tx;
    ASSERT_EQ(id(tms_ObjectDelete(tx.h(), gone)), 0u);
    tx.commit();
  }

  const std::string readers = tvproject::readerSummary(projectName, cpuName);
  const std::string image = tvproject::storeImage();
  ASSERT_NE(readers.find("FIC_101_SUB"), std::string::npos) << readers;
  ASSERT_EQ(readers.find("end 0x"), std::string::npos) << readers;

  reopen();
  EXPECT_EQ(tvproject::readerSummary(projectName, cpuName), readers);
  EXPECT_EQ(tvproject::storeImage(), image);

  // A new process reads the same, and with the folder given relative to its
  // working directory.
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  int status = -1;
  EXPECT_EQ(probe(&status, projectName, cpuName), readers + image);
  EXPECT_EQ(status, 0);
  std::string command = "cd '" + base_ + "' && " + TALVEX_PROJECT_PROBE + " ./plant/ '" + projectName + "' '" +
                        cpuName + "'";
  EXPECT_EQ(run(command, &status), readers + image);
  EXPECT_EQ(status, 0);
}

// The records an open loads lie in the store's own arena until the store
// goes: a loaded record is written in place, moved out when it grows past its
// slot, and deleted like any; after the close the arena is gone with it.
TEST_F(ProjectFolder, LoadedRecordsLiveInTheStoresArenaUntilTheStoreGoes) {
  open();
  const std::uint64_t counter = makeCounter();
  for (std::uint32_t n = 1; n <= 40; ++n) ASSERT_EQ(id(commitItem(counter, n)), 0u);
  reopen();
  ASSERT_EQ(items(counter), oneTo(40));

  auto recordOf = [](std::uint64_t object) {
    TvTransaction t = 0;
    EXPECT_EQ(id(tms_TransactionBegin(TV_OWN_TRANSACTION, TM_READ, &t)), 0u);
    const void* record = nullptr;
    EXPECT_EQ(id(tms_ObjectRead(t, object, &record)), 0u);
    tms_TransactionAbort(t);
    return record;
  };
  const void* loaded = recordOf(counter);
  EXPECT_TRUE(talvex::quassel::RecordPool::inArena(loaded));

  // The counter's record grows past its slot (it moves to the pool, its
  // bytes kept), an item goes, and a new one comes: all written through.
  TvTransaction t = 0;
  ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
  ASSERT_EQ(quassel_ext_RecordResize(t, counter, 600), 0u);
  std::uint8_t cursor[16] = {};
  std::uint64_t first = 0;
  ASSERT_EQ(id(tms_PcLinkNext(t, MODE_FIRST, kItemLink, counter, cursor, &first)), 0u);
  ASSERT_EQ(id(tms_ObjectDelete(t, first)), 0u);
  ASSERT_EQ(id(addItem(counter, 41, t)), 0u);
  ASSERT_EQ(id(gl_TransactionCommit(t)), 0u);
  EXPECT_FALSE(talvex::quassel::RecordPool::inArena(recordOf(counter)));
  std::vector<std::uint32_t> expected = oneTo(41);
  expected.erase(expected.begin());
  EXPECT_EQ(items(counter), expected);
  EXPECT_EQ(counterValue(counter), 41u);
  const std::string dump = quassel_ctl_Dump();

  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  EXPECT_FALSE(talvex::quassel::RecordPool::inArena(loaded)) << "the arena went with the store";
  open();
  EXPECT_EQ(quassel_ctl_Dump(), dump);
}

// What the changes after an open give loaded objects (a second list, an
// inverse link, a key list of their own, a second key entry naming them, key
// data on loaded and new entries) is freed when the store goes, while what the open loaded goes with
// the arena; an aborted part leaves nothing, and the next open finds exactly
// what was committed. (A debug build stops at the store's end when a loaded
// object still holds memory it would not free; the sanitizer build reports a
// leak.)
TEST_F(ProjectFolder, ChangesToLoadedObjectsAreKeptAndFreedWithTheStore) {
  constexpr std::uint16_t kOtherLink = kItemLink + 1;
  constexpr std::uint16_t kPairs = 0x7F03;
  constexpr std::uint16_t kNames = 0x7F04, kMoreNames = 0x7F05;
  open();
  const std::uint64_t counter = makeCounter();
  for (std::uint32_t n = 1; n <= 12; ++n) ASSERT_EQ(id(commitItem(counter, n)), 0u);
  auto data = [](std::uint8_t v) {
    std::array<std::uint8_t, TMS_KEY_DATA> d{};
    d.fill(v);
    return d;
  };
  {
    // A list holding data before the close: its first entry had none when made.
    tvtest::Tx tx;
    ASSERT_EQ(id(tms_KeySet(tx.h(), counter, kNames, "first", counter)), 0u);
    ASSERT_EQ(id(tms_KeyUpdate(tx.h(), counter, kNames, "first", counter, data(1).data())), 0u);
    ASSERT_EQ(id(tms_KeySet(tx.h(), counter, kNames, "second", counter)), 0u);
    ASSERT_EQ(id(tms_KeyUpdate(tx.h(), counter, kNames, "second", counter, data(2).data())), 0u);
    tx.commit();
  }
  reopen();
  std::vector<std::uint64_t> item;
  {
    TvTransaction t = 0;
    ASSERT_EQ(id(tms_TransactionBegin(TV_OWN_TRANSACTION, TM_READ, &t)), 0u);
    std::uint8_t cursor[16] = {};
    std::uint64_t child = 0;
    for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
      const std::uint64_t r = tms_PcLinkNext(t, mode, kItemLink, counter, cursor, &child);
      if (id(r) != 0 && id(r) != TMS_LINK_LAST) break;
      item.push_back(child);
      if (id(r) == TMS_LINK_LAST) break;
    }
    tms_TransactionAbort(t);
  }
  ASSERT_EQ(item.size(), 12u);

  // Each change reaches loaded objects that nothing else changes.
  auto changeLoaded = [&](TvTransaction t, std::size_t from) {
    const std::uint64_t* x = &item[from];
    ASSERT_EQ(id(tms_PcLinkInsert(t, kOtherLink, x[0], 0, counter, 0)), 0u);
    ASSERT_EQ(id(tms_PcLinkInsert(t, kOtherLink, x[1], 0, counter, 0)), 0u);
    ASSERT_EQ(id(tms_InverseLinkSet(t, kPairs, x[2], x[3])), 0u);
    ASSERT_EQ(id(tms_KeySet(t, x[4], kNames, "a", counter)), 0u);
    ASSERT_EQ(id(tms_KeySet(t, counter, kMoreNames, "b", x[5])), 0u);
    ASSERT_EQ(id(tms_KeySet(t, counter, kNames, "third", x[5])), 0u);
    ASSERT_EQ(id(tms_KeyUpdate(t, counter, kMoreNames, "b", x[5], data(7).data())), 0u);
    ASSERT_EQ(id(tms_KeyUpdate(t, counter, kNames, "first", counter, data(9).data())), 0u);
    ASSERT_EQ(id(tms_KeyUpdate(t, counter, kNames, "third", x[5], data(3).data())), 0u);
  };
  const std::string loaded = quassel_ctl_Dump();
  {
    tvtest::Tx tx;
    changeLoaded(tx.h(), 6);  // aborted: everything as loaded
  }
  EXPECT_EQ(quassel_ctl_Dump(), loaded);
  {
    tvtest::Tx tx;
    changeLoaded(tx.h(), 0);
    tx.commit();
  }
  const std::string changed = quassel_ctl_Dump();
  EXPECT_NE(changed, loaded);
  {
    TvTransaction t = 0;
    ASSERT_EQ(id(tms_TransactionBegin(TV_OWN_TRANSACTION, TM_READ, &t)), 0u);
    std::array<std::uint8_t, TMS_KEY_DATA> got{};
    std::uint64_t found = 0;
    for (auto [key, want, v] : {std::tuple{"first", counter, 9}, {"second", counter, 2}, {"third", item[5], 3}}) {
      ASSERT_EQ(id(tms_KeyFind(t, counter, kNames, key, got.data(), &found)), 0u) << key;
      EXPECT_EQ(found, want) << key;
      EXPECT_EQ(got, data(static_cast<std::uint8_t>(v))) << key;
    }
    tms_TransactionAbort(t);
  }

  reopen();
  EXPECT_EQ(quassel_ctl_Dump(), changed);
}

TEST_F(ProjectFolder, UndoAndRedoAreWrittenLikeCommits) {
  open();
  std::uint64_t counter = makeCounter();
  for (std::uint32_t n = 1; n <= 3; ++n) ASSERT_EQ(id(commitItem(counter, n)), 0u);
  std::uint32_t done = 0;
  ASSERT_EQ(id(tms_ObjectUndoRedo(TV_OWN_TRANSACTION, TMS_UNDO, 2, &done)), 0u);
  ASSERT_EQ(done, 2u);
  std::string undone = tvproject::storeImage();
  reopen();
  EXPECT_EQ(tvproject::storeImage(), undone);
  EXPECT_EQ(items(counter), oneTo(1));
  // The history is the process's: a reopened database starts without one.
  EXPECT_EQ(id(gl_UndoRedo(TMS_REDO, 1, &done)), TMS_NO_UNDO_STEP);

  ASSERT_EQ(id(commitItem(counter, 2)), 0u);
  ASSERT_EQ(id(gl_UndoRedo(TMS_UNDO, 1, &done)), 0u);
  ASSERT_EQ(id(gl_UndoRedo(TMS_REDO, 1, &done)), 0u);
  std::string redone = tvproject::storeImage();
  reopen();
  EXPECT_EQ(tvproject::storeImage(), redone);
  EXPECT_EQ(items(counter), oneTo(2));
}

// ---- crashes -------------------------------------------------------------------------------

// A child commits item after item and reports each number once its commit
// returned; it is killed after a number of reports and a delay. The folder
// then holds every reported commit, at most one more whose report was not
// sent, and never part of one.
TEST_F(ProjectFolder, AKilledWriterLeavesExactlyItsReturnedCommits) {
  open();
  std::uint64_t counter = makeCounter();
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  struct Point {
    int reports;
    int delayMicroseconds;
  };
  const Point points[] = {{0, 0}, {1, 150}, {4, 0}, {9, 700}, {16, 2500}};
  std::uint32_t expectedAtLeast = 0;
  for (const Point& p : points) {
    int pipeFd[2];
    ASSERT_EQ(::pipe(pipeFd), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFd[0]);
      if (id(gl_TaskConnect(folder_.c_str())) != 0) ::_exit(3);
      for (std::uint32_t n = counterValue(counter) + 1;; ++n) {
        if (id(commitItem(counter, n)) != 0) ::_exit(4);
        if (::write(pipeFd[1], &n, sizeof n) != sizeof n) ::_exit(5);
      }
    }
    ::close(pipeFd[1]);
    std::uint32_t last = expectedAtLeast, n = 0;
    int reports = 0;
    while (reports < p.reports && ::read(pipeFd[0], &n, sizeof n) == sizeof n) {
      last = n;
      ++reports;
    }
    if (p.delayMicroseconds) ::usleep(p.delayMicroseconds);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself: " << WEXITSTATUS(status);
    while (::read(pipeFd[0], &n, sizeof n) == sizeof n) last = n;  // reports sent before the kill
    ::close(pipeFd[0]);

    ASSERT_NO_FATAL_FAILURE(open());
    std::uint32_t found = counterValue(counter);
    EXPECT_GE(found, last) << "a returned commit is missing (kill after " << p.reports << " reports)";
    EXPECT_LE(found, last + 1) << "more commits than the writer made";
    EXPECT_EQ(items(counter), oneTo(found)) << "the counter and its items disagree: half a transaction";
    expectedAtLeast = found;
    ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  }
  open();
}


// A writer killed while it closes the folder (the log folded, the image
// written, the WAL checkpointed into the file), at any of its writes: every
// commit is there on the next open.
TEST_F(ProjectFolder, AWriterKilledWhileItClosesLeavesEveryCommit) {
  open();
  std::uint64_t counter = makeCounter();
  for (std::uint32_t n = 1; n <= 30; ++n) ASSERT_EQ(id(commitItem(counter, n)), 0u);
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  std::uint32_t committed = 30;
  killAtEveryWrite({[&] { return id(gl_TaskConnect(folder_.c_str())) == 0 && id(commitItem(counter, committed + 1)) == 0; },
                    [&] { return id(gl_TaskDisconnect()) == 0; },
                    [&] {
                      ++committed;
                      ASSERT_NO_FATAL_FAILURE(open());
                      EXPECT_EQ(counterValue(counter), committed);
                      EXPECT_EQ(items(counter), oneTo(committed));
                      ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
                    }});
}

// A folder a killed writer left (its commits in the log and the WAL) is
// folded by the next open; that opener, killed at any write of its open or
// its close, leaves every commit for the one after it.
TEST_F(ProjectFolder, AnOpenerKilledWhileItFoldsADeadWritersLogLeavesEveryCommit) {
  open();
  std::uint64_t counter = makeCounter();
  for (std::uint32_t n = 1; n <= 10; ++n) ASSERT_EQ(id(commitItem(counter, n)), 0u);
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (id(gl_TaskConnect(folder_.c_str())) != 0) ::_exit(3);
    for (std::uint32_t n = 11; n <= 25; ++n)
      if (id(commitItem(counter, n)) != 0) ::_exit(4);
    ::_exit(0);  // no disconnect: the log and the WAL keep the commits
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  fs::remove(file_ + "-shm");
  const std::string file = bytesOf(file_), wal = bytesOf(file_ + "-wal"), image = bytesOf(file_ + ".image");
  ASSERT_FALSE(wal.empty());
  auto restore = [&] {
    writeFile(file_, file);
    writeFile(file_ + "-wal", wal);
    writeFile(file_ + ".image", image);
    fs::remove(file_ + "-shm");
    fs::remove(file_ + ".image.new");
    return true;
  };
  restore();
  // The opener builds its store from the image's parts with the log over
  // them, and its close writes nothing until a change is written: it adds
  // item 26, and its close then folds the log.
  killAtEveryWrite({[&] { return true; },
                    [&] {
                      return id(gl_TaskConnect(folder_.c_str())) == 0 && id(commitItem(counter, 26)) == 0 &&
                             id(gl_TaskDisconnect()) == 0;
                    },
                    [&] {
                      ASSERT_NO_FATAL_FAILURE(open());
                      const std::uint32_t now = counterValue(counter);
                      EXPECT_TRUE(now == 25u || now == 26u) << now;
                      EXPECT_EQ(items(counter), oneTo(now));
                      ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
                      restore();
                    }});
}

// A commit that takes the log past its bound folds it into the tables before
// it returns. A writer killed at any write of that commit (its log entry, the
// fold, a checkpoint on the way) leaves the commit before it, or this one
// whole. Each commit rewrites a large object that holds the commit's number
// in every byte, so that thirteen fill the log and the fourteenth folds it.
TEST_F(ProjectFolder, AWriterKilledWhileACommitFoldsTheLogLosesNothing) {
  constexpr std::uint32_t kLarge = 300000;
  open();
  std::uint64_t counter = makeCounter(), large = 0;
  TvTransaction t = 0;
  ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
  ASSERT_EQ(id(tms_ObjectCreate(t, kItemKind, kLarge, 0, &large)), 0u);
  ASSERT_EQ(id(gl_TransactionCommit(t)), 0u);
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  const std::string file = bytesOf(file_), image = bytesOf(file_ + ".image");
  auto byteOf = [](std::uint32_t n, std::uint32_t i) { return static_cast<unsigned char>((n * 7 + i) % 251 + 1); };
  // Item n, and the large record filled for n, in one transaction.
  auto commit = [&](std::uint32_t n) {
    TvTransaction tx = 0;
    if (id(gl_TransactionBegin(&tx, TV_OWN_TRANSACTION))) return false;
    void* record = nullptr;
    if (id(addItem(counter, n, tx)) || id(tms_ObjectWrite(tx, large, &record))) {
      gl_TransactionAbort(tx);
      return false;
    }
    auto* bytes = static_cast<unsigned char*>(record);
    for (std::uint32_t i = 8; i < kLarge; ++i) bytes[i] = byteOf(n, i);
    return id(gl_TransactionCommit(tx)) == 0;
  };
  // The log's entries in the file, read beside the open folder.
  auto logEntries = [&] {
    sqlite3* db = nullptr;
    long long n = -1;
    if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY, kOurFiles) == SQLITE_OK)
      sqlite3_exec(db, "SELECT count(*) FROM log", [](void* out, int, char** v, char**) {
        *static_cast<long long*>(out) = std::atoll(v[0]);
        return 0;
      }, &n, nullptr);
    sqlite3_close(db);
    return n;
  };
  killAtEveryWrite({[&] {
                      if (id(gl_TaskConnect(folder_.c_str()))) return false;
                      for (std::uint32_t n = 1; n <= 13; ++n)
                        if (!commit(n)) return false;
                      return logEntries() == 13;
                    },
                    [&] { return commit(14) && logEntries() == 0; },  // no disconnect: the fold was the commit's
                    [&] {
                      ASSERT_NO_FATAL_FAILURE(open());
                      const std::uint32_t found = counterValue(counter);
                      EXPECT_TRUE(found == 13 || found == 14) << found;
                      EXPECT_EQ(items(counter), oneTo(found));
                      TvTransaction tx = 0;
                      ASSERT_EQ(id(tms_TransactionBegin(TV_OWN_TRANSACTION, TM_READ, &tx)), 0u);
                      const void* record = nullptr;
                      ASSERT_EQ(id(tms_ObjectRead(tx, large, &record)), 0u);
                      std::uint32_t wrong = 0;
                      for (std::uint32_t i = 8; i < kLarge; ++i)
                        wrong += static_cast<const unsigned char*>(record)[i] != byteOf(found, i);
                      EXPECT_EQ(wrong, 0u) << "the large record is of the same commit as the counter";
                      tms_TransactionAbort(tx);
                      ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
                      writeFile(file_, file);
                      writeFile(file_ + ".image", image);
                      for (const char* gone : {"-wal", "-shm", ".image.new"}) fs::remove(file_ + gone);
                    },
                    4});
}

// ---- injected file faults --------------------------------------------------------------------

TEST_F(ProjectFolder, AFailedWriteOrSyncFailsTheCommitAndKeepsTheLastWrittenState) {
  struct Fault {
    const char* what;
    void (*arm)(int);
    int nth;
  };
  const Fault faults[] = {{"first write", quassel_ctl_FailFileWrite, 1},
                          {"second write", quassel_ctl_FailFileWrite, 2},
                          {"first sync", quassel_ctl_FailFileSync, 1}};
  open();
  std::uint64_t counter = makeCounter();
  std::uint32_t n = 0;
  for (const Fault& f : faults) {
    ASSERT_EQ(id(commitItem(counter, ++n)), 0u) << f.what;
    const std::string dump = quassel_ctl_Dump();
    f.arm(f.nth);
    TvResult r = commitItem(counter, n + 1);
    EXPECT_EQ(read(r).id, TMS_DB_WRITE_FAILED) << f.what;
    EXPECT_EQ(read(r).location, 4094u) << f.what;
    EXPECT_NE(textOf(r).find("could not be written"), std::string::npos) << textOf(r);
    EXPECT_EQ(quassel_ctl_Dump(), dump) << f.what << ": memory keeps the last written state";
    EXPECT_EQ(quassel_ctl_JournalSize(), 0u);
    reopen();
    EXPECT_EQ(quassel_ctl_Dump(), dump) << f.what;
    EXPECT_EQ(counterValue(counter), n);
    // The file takes the next commit.
    ASSERT_EQ(id(commitItem(counter, ++n)), 0u) << f.what;
    reopen();
    EXPECT_EQ(items(counter), oneTo(n)) << f.what;
  }
  // An undo that cannot be written is put back.
  ASSERT_EQ(id(commitItem(counter, ++n)), 0u);
  const std::string before = quassel_ctl_Dump();
  quassel_ctl_FailFileSync(1);
  std::uint32_t done = 0;
  EXPECT_EQ(id(tms_ObjectUndoRedo(TV_OWN_TRANSACTION, TMS_UNDO, 1, &done)), TMS_DB_WRITE_FAILED);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  EXPECT_EQ(id(tms_ObjectUndoRedo(TV_OWN_TRANSACTION, TMS_UNDO, 1, &done)), 0u) << "the step is still there";
  EXPECT_EQ(counterValue(counter), n - 1);
  reopen();
  EXPECT_EQ(items(counter), oneTo(n - 1));
}

// A writer whose commit failed at the sync and that then dies: the failed
// commit must not come back when the file is opened again.
TEST_F(ProjectFolder, ACommitThatFailedStaysOutAfterTheWriterDies) {
  open();
  std::uint64_t counter = makeCounter();
  ASSERT_EQ(id(commitItem(counter, 1)), 0u);
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  for (void (*arm)(int) : {quassel_ctl_FailFileSync, quassel_ctl_FailFileWrite}) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (id(gl_TaskConnect(folder_.c_str())) != 0) ::_exit(3);
      arm(1);
      if (id(commitItem(counter, 2)) != TMS_DB_WRITE_FAILED) ::_exit(4);
      ::_exit(0);  // no disconnect: the file is left as a crash leaves it
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(items(counter), oneTo(1));
    EXPECT_EQ(counterValue(counter), 1u);
    ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  }
  open();
}

// ---- aborted transactions ------------------------------------------------------------------------

TEST_F(ProjectFolder, AbortedTransactionsWriteNothing) {
  open();
  std::uint64_t counter = makeCounter();
  ASSERT_EQ(id(commitItem(counter, 1)), 0u);
  const std::string fileBefore = bytesOf(file_), walBefore = bytesOf(file_ + "-wal");

  // A caller's transaction aborted: not a byte of the files changes.
  TvTransaction t = 0;
  ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
  ASSERT_EQ(id(addItem(counter, 2, t)), 0u);
  ASSERT_EQ(id(gl_TransactionAbort(t)), 0u);
  // A callback transaction that answers "abort", and an export refused.
  auto callback = [](TvTransaction h, void* user) -> std::int32_t {
    return id(addItem(*static_cast<std::uint64_t*>(user), 2, h)) == 0 ? 2 : 0;
  };
  EXPECT_EQ(id(gl_DoTransaction(callback, &counter, TV_OWN_TRANSACTION)), RES_ABORTED);
  EXPECT_EQ(bytesOf(file_), fileBefore);
  EXPECT_EQ(bytesOf(file_ + "-wal"), walBefore);

  // A nested transaction aborted under a parent that commits: only the
  // parent's change is written.
  TvTransaction inner = 0;
  ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
  ASSERT_EQ(id(addItem(counter, 2, t)), 0u);
  ASSERT_EQ(id(gl_TransactionBegin(&inner, t)), 0u);
  ASSERT_EQ(id(addItem(counter, 3, inner)), 0u);
  ASSERT_EQ(id(gl_TransactionAbort(inner)), 0u);
  ASSERT_EQ(id(gl_TransactionCommit(t)), 0u);
  const std::string image = tvproject::storeImage();
  reopen();
  EXPECT_EQ(items(counter), oneTo(2));
  EXPECT_EQ(counterValue(counter), 2u);
  EXPECT_EQ(quassel_ctl_Dump() + "x", image.substr(0, image.rfind("next id")) + "x");
}

// ---- one writer ---------------------------------------------------------------------------------

TEST_F(ProjectFolder, ASecondProcessIsRefusedWhileTheFolderIsOpen) {
  open();
  tvtest::makePlant(CF_Y5);
  int status = -1;
  std::string out = probe(&status);
  EXPECT_NE(status, 0);
  char expected[32];
  std::snprintf(expected, sizeof expected, "connect 0x%X\n", TMS_DB_LOCKED);
  EXPECT_EQ(out, expected);
  EXPECT_NE(textOf(TMS_DB_LOCKED).find("open in another process"), std::string::npos);
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  out = probe(&status);
  EXPECT_EQ(status, 0) << out;

  // The other way round: while a child holds the folder, this process is
  // refused and stays where it was; once the child let go, it gets in.
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    char c = id(gl_TaskConnect(folder_.c_str())) == 0 ? 'y' : 'n';
    if (::write(ready[1], &c, 1) != 1) ::_exit(3);
    ::read(release[0], &c, 1);  // until the parent closes its end
    ::_exit(id(gl_TaskDisconnect()) == 0 ? 0 : 4);
  }
  ::close(ready[1]);
  ::close(release[0]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  ASSERT_EQ(id(gl_TaskConnect("waiting")), 0u);
  std::uint64_t marker = makeCounter();
  TvResult r = gl_TaskConnect(folder_.c_str());
  EXPECT_EQ(read(r).id, TMS_DB_LOCKED);
  EXPECT_EQ(read(r).location, 1u);
  EXPECT_EQ(counterValue(marker), 0u);
  ::close(release[1]);
  int childStatus = 0;
  ASSERT_EQ(::waitpid(child, &childStatus, 0), child);
  EXPECT_TRUE(WIFEXITED(childStatus) && WEXITSTATUS(childStatus) == 0);
  ::close(ready[0]);
  open();
}

// ---- names -----------------------------------------------------------------------------------------

TEST_F(ProjectFolder, FolderNamesAndTheDatabaseFilesOfTheFolder) {
  // A relative path is taken from the working directory; a trailing
  // separator and "." steps name the same folder.
  std::string cwd = fs::current_path().string();
  ASSERT_EQ(::chdir(base_.c_str()), 0);
  EXPECT_EQ(id(gl_TaskConnect("./plant/")), 0u);
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
  std::uint64_t counter = makeCounter();
  EXPECT_EQ(id(gl_TaskConnect((base_ + "/./plant").c_str())), 0u) << "the same folder: nothing to do";
  EXPECT_EQ(counterValue(counter), 0u);
  // The client's files live beside the database but never touch its files.
  for (const char* name :
       {"charts.db", "charts.db-wal", "charts.db-shm", "charts.db.new", "charts.db.image", "charts.db.image.new"}) {
    EXPECT_EQ(read(gl_FileDelete(name)).id, TMS_BAD_FILE_NAME) << name;
    EXPECT_EQ(read(gl_FileCreate(name)).id, TMS_BAD_FILE_NAME) << name;
  }
  EXPECT_EQ(id(gl_FileCreate("notes.txt")), 0u);
  EXPECT_TRUE(fs::exists(folder_ + "/notes.txt"));
  // A path that is a file, not a folder.
  EXPECT_EQ(read(gl_TaskConnect((folder_ + "/notes.txt").c_str())).id, TMS_DB_BAD_PATH);
  EXPECT_EQ(counterValue(counter), 0u) << "a refused folder leaves the client where it was";
  // Named and unnamed in-memory databases are still there beside folders.
  ASSERT_EQ(id(gl_TaskConnect("memory")), 0u);
  EXPECT_EQ(counterValue(counter), ~0u);
  open();
  EXPECT_EQ(counterValue(counter), 0u);
}

// ---- bad files ---------------------------------------------------------------------------------------

// Runs SQL on a database file. Through the library's own file system (vfs
// "talvex-unix", registered once a folder was opened) the change is written
// as the library writes, page checksums included; through SQLite's default one
// it is what another program would write.
void sqliteExec(const std::string& path, const char* sql, const char* vfs = nullptr) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// The bytes with one of them changed.
std::string flipped(std::string bytes, std::size_t at) {
  bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
  return bytes;
}

// The numbers (from 1) of the pages of a database file that hold rows: all
// but those on its list of free pages (pages the emptied log gave back),
// which nothing reads.
std::vector<std::uint32_t> pagesInUse(const std::string& bytes) {
  auto be32 = [&](std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
  };
  const std::size_t pageSize = 4096;
  std::vector<bool> free(bytes.size() / pageSize + 1, false);
  for (std::uint32_t trunk = be32(32); trunk != 0 && trunk < free.size(); trunk = be32((trunk - 1) * pageSize)) {
    free[trunk] = true;
    const std::uint32_t leaves = be32((trunk - 1) * pageSize + 4);
    for (std::uint32_t i = 0; i < leaves && i < pageSize / 4 - 2; ++i)
      if (std::uint32_t leaf = be32((trunk - 1) * pageSize + 8 + 4 * i); leaf < free.size()) free[leaf] = true;
  }
  std::vector<std::uint32_t> used;
  for (std::uint32_t page = 1; page < free.size(); ++page)
    if (!free[page]) used.push_back(page);
  return used;
}

TEST_F(ProjectFolder, BadDatabaseFilesAreRefusedAndLeftAsTheyWere) {
  // A real database of some size to spoil.
  open();
  std::uint64_t counter = makeCounter();
  for (std::uint32_t n = 1; n <= 300; ++n) ASSERT_EQ(id(commitItem(counter, n)), 0u);
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  // These are damages of the file: its image, which would stand in for the
  // tables, is taken away.
  fs::remove(file_ + ".image");
  const std::string good = bytesOf(file_);
  ASSERT_GT(good.size(), 8192u);
  const std::vector<std::uint32_t> used = pagesInUse(good);
  ASSERT_GT(used.size(), 4u);
  const std::size_t middlePage = (used[used.size() / 2] - 1) * std::size_t{4096};
  const std::size_t lastPage = (used.back() - 1) * std::size_t{4096};
  std::string outside = base_ + "/elsewhere.db";
  writeFile(outside, good);

  struct Case {
    const char* what;
    std::function<void()> spoil;
    std::uint32_t code;
    const char* text;
  };
  std::mt19937 random(7);
  std::string noise(16384, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  const Case cases[] = {
      {"truncated to half", [&] { writeFile(file_, good.substr(0, good.size() / 2)); }, TMS_DB_DAMAGED,
       "damaged or truncated"},
      {"truncated inside a page", [&] { writeFile(file_, good.substr(0, 5000)); }, TMS_DB_DAMAGED, "damaged"},
      {"emptied", [&] { writeFile(file_, ""); }, TMS_DB_DAMAGED, "damaged"},
      {"random bytes", [&] { writeFile(file_, noise); }, TMS_DB_DAMAGED, "damaged"},
      {"another application's database",
       [&] {
         fs::remove(file_);
         sqliteExec(file_, "CREATE TABLE t(a); INSERT INTO t VALUES(1);");
       },
       TMS_DB_FOREIGN, "another application"},
      {"a newer format",
       [&] {
         writeFile(file_, good);
         sqliteExec(file_, "PRAGMA user_version=5;");
       },
       TMS_DB_NEWER_FORMAT, "newer version"},
      {"a newer data version",
       [&] {
         writeFile(file_, good);
         sqliteExec(file_, "UPDATE meta SET value='9.0.0' WHERE name='data_version';", kOurFiles);
       },
       TMS_DB_NEWER_FORMAT, "newer version"},
      {"rows that do not fit together",
       [&] {
         writeFile(file_, good);
         sqliteExec(file_, "UPDATE links SET next = 999999 WHERE child = (SELECT max(child) FROM links);",
                    kOurFiles);
       },
       TMS_DB_DAMAGED, "damaged"},
      {"an object whose kind is not the one its record begins with",
       [&] {
         writeFile(file_, good);
         sqliteExec(file_, "UPDATE objects SET kind = 32000 WHERE id = (SELECT max(id) FROM objects);", kOurFiles);
       },
       TMS_DB_DAMAGED, "damaged"},
      // Another program's changes leave the pages' checksums behind.
      {"a link row deleted by another program",
       [&] {
         writeFile(file_, good);
         sqliteExec(file_, "DELETE FROM links WHERE child = (SELECT max(child) FROM links);");
       },
       TMS_DB_DAMAGED, "damaged"},
      {"a record cut short by another program",
       [&] {
         writeFile(file_, good);
         sqliteExec(file_, "UPDATE objects SET record = substr(record, 1, 4) WHERE id = (SELECT max(id) FROM objects);");
       },
       TMS_DB_DAMAGED, "damaged"},
      {"one byte changed in the second page", [&] { writeFile(file_, flipped(good, 4096 + 700)); }, TMS_DB_DAMAGED,
       "damaged"},
      {"one byte changed in a middle page", [&] { writeFile(file_, flipped(good, middlePage + 33)); },
       TMS_DB_DAMAGED, "damaged"},
      {"one byte changed in the last page", [&] { writeFile(file_, flipped(good, lastPage + 4096 - 300)); },
       TMS_DB_DAMAGED, "damaged"},
      {"a symbolic link out of the folder",
       [&] {
         fs::remove(file_);
         fs::create_symlink(outside, file_);
       },
       TMS_DB_BAD_PATH, "symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(file_);
    fs::remove(file_ + "-wal");
    fs::remove(file_ + "-shm");
    c.spoil();
    const std::string spoiled = bytesOf(file_);
    const std::string outsideBefore = bytesOf(outside);
    ASSERT_EQ(id(gl_TaskConnect("before")), 0u);
    std::uint64_t marker = makeCounter();
    TvResult r = gl_TaskConnect(folder_.c_str());
    EXPECT_EQ(read(r).id, c.code);
    EXPECT_EQ(read(r).function, 0x30001);
    EXPECT_NE(textOf(r).find(c.text), std::string::npos) << textOf(r);
    EXPECT_EQ(bytesOf(file_), spoiled) << "the file is left as it was";
    EXPECT_EQ(bytesOf(outside), outsideBefore);
    EXPECT_FALSE(fs::exists(file_ + "-wal") && fs::file_size(file_ + "-wal") > 0);
    EXPECT_EQ(counterValue(marker), 0u) << "the client stays where it was";
  }
  // The good file again opens, and rows that were refused never half-loaded
  // anything.
  fs::remove(file_);
  writeFile(file_, good);
  open();
  EXPECT_EQ(items(counter), oneTo(300));
}

// A writer that died after its commits leaves them in the WAL beside the
// file. Damage there would make SQLite drop committed work without a word: a
// damaged WAL is refused and left as it was; a sound one gives every commit.
TEST_F(ProjectFolder, ADamagedWalIsRefusedAndLeftAsItWas) {
  open();
  std::uint64_t counter = makeCounter();
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (id(gl_TaskConnect(folder_.c_str())) != 0) ::_exit(3);
    for (std::uint32_t n = 1; n <= 20; ++n)
      if (id(commitItem(counter, n)) != 0) ::_exit(4);
    ::_exit(0);  // no disconnect: the commits stay in the WAL
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string wal = file_ + "-wal";
  const std::string goodFile = bytesOf(file_), goodWal = bytesOf(wal);
  const std::size_t frame = 24 + 4096;
  ASSERT_GT(goodWal.size(), 32 + 10 * frame) << "the commits are in the WAL";

  struct Case {
    const char* what;
    std::string wal;
  };
  const Case cases[] = {
      {"a byte changed in an early frame's page", flipped(goodWal, 32 + 2 * frame + 24 + 500)},
      {"a byte changed in an early frame's header", flipped(goodWal, 32 + 2 * frame + 2)},
      {"a byte changed in an early frame's salt", flipped(goodWal, 32 + 2 * frame + 9)},
      {"a byte changed in the WAL's header", flipped(goodWal, 20)},
      {"shorter than its header", goodWal.substr(0, 20)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(file_, goodFile);
    writeFile(wal, c.wal);
    fs::remove(file_ + "-shm");
    TvResult r = gl_TaskConnect(folder_.c_str());
    EXPECT_EQ(read(r).id, TMS_DB_DAMAGED);
    EXPECT_EQ(bytesOf(file_), goodFile) << "the file is left as it was";
    EXPECT_EQ(bytesOf(wal), c.wal) << "the WAL is left as it was";
  }
  // The sound WAL: every commit is there.
  writeFile(file_, goodFile);
  writeFile(wal, goodWal);
  fs::remove(file_ + "-shm");
  open();
  EXPECT_EQ(counterValue(counter), 20u);
  EXPECT_EQ(items(counter), oneTo(20));
}

// A writer killed while it writes a commit's frames leaves the WAL ending in
// that commit's frames, the last one possibly cut short anywhere: inside its
// header, or inside its page (the files end where a page of the cache was
// being copied). That commit never returned: the folder opens with every
// commit before it, whichever of its frames the cut falls into.
TEST_F(ProjectFolder, AWalEndingInAFrameCutShortOpensWithEveryCommit) {
  open();
  std::uint64_t counter = makeCounter();
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  const std::string wal = file_ + "-wal";
  // The child commits 20 items, waits for a word, commits the 21st and ends
  // without a disconnect; the files are taken between the two.
  int go[2], done[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(done), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (id(gl_TaskConnect(folder_.c_str())) != 0) ::_exit(3);
    for (std::uint32_t n = 1; n <= 20; ++n)
      if (id(commitItem(counter, n)) != 0) ::_exit(4);
    char c = 0;
    if (::write(done[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) ::_exit(5);
    ::_exit(id(commitItem(counter, 21)) == 0 ? 0 : 6);
  }
  char c = 0;
  ASSERT_EQ(::read(done[0], &c, 1), 1);
  const std::string file = bytesOf(file_), image = bytesOf(file_ + ".image"), wal20 = bytesOf(wal);
  ASSERT_EQ(::write(go[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int fd : {go[0], go[1], done[0], done[1]}) ::close(fd);
  const std::string wal21 = bytesOf(wal);
  const std::size_t frame = 24 + 4096;
  ASSERT_EQ(wal21.compare(0, wal20.size(), wal20), 0) << "the 21st commit's frames follow the others";
  ASSERT_EQ((wal21.size() - wal20.size()) % frame, 0u);
  const std::size_t frames = (wal21.size() - wal20.size()) / frame;
  ASSERT_GE(frames, 1u);

  auto opensWith = [&](const std::string& walBytes, std::uint32_t expected) {
    writeFile(file_, file);
    writeFile(file_ + ".image", image);
    writeFile(wal, walBytes);
    fs::remove(file_ + "-shm");
    TvResult r = gl_TaskConnect(folder_.c_str());
    ASSERT_EQ(read(r).id, 0u);
    EXPECT_EQ(counterValue(counter), expected);
    EXPECT_EQ(items(counter), oneTo(expected));
    ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  };
  // Every frame of the last commit cut inside its header and at each step of
  // 512 bytes of its page (0: the header alone).
  std::vector<std::size_t> cuts = {1, 8, 16, 23};
  for (std::size_t step = 0; step < 4096; step += 512) cuts.push_back(24 + step);
  for (std::size_t f = 0; f < frames; ++f)
    for (std::size_t cut : cuts) {
      SCOPED_TRACE("frame " + std::to_string(f) + " of the last commit cut after " + std::to_string(cut) + " bytes");
      ASSERT_NO_FATAL_FAILURE(opensWith(wal21.substr(0, wal20.size() + f * frame + cut), 20));
    }
  // The whole commit is there.
  opensWith(wal21, 21);
}

// Each commit is one entry of the file's log, folded into the tables when the
// file is closed. A writer that died leaves its entries: they load over the
// tables, and an entry that does not check, or one missing that later entries
// build on, is refused and the file left as it was.
TEST_F(ProjectFolder, TheLogOfADeadWriterLoadsAndADamagedLogIsRefused) {
  open();
  std::uint64_t counter = makeCounter();
  for (std::uint32_t n = 1; n <= 5; ++n) ASSERT_EQ(id(commitItem(counter, n)), 0u);
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (id(gl_TaskConnect(folder_.c_str())) != 0) ::_exit(3);
    for (std::uint32_t n = 6; n <= 12; ++n)
      if (id(commitItem(counter, n)) != 0) ::_exit(4);
    ::_exit(0);  // no disconnect: the log keeps the commits
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The WAL folded into the file (as another program's open would do), the
  // log still holding the dead writer's seven entries.
  sqliteExec(file_, "PRAGMA wal_checkpoint(TRUNCATE);", kOurFiles);
  const std::string good = bytesOf(file_);

  struct Case {
    const char* what;
    const char* sql;
  };
  const Case cases[] = {
      {"an entry cut short", "UPDATE log SET entry = substr(entry, 1, length(entry) - 1) WHERE seq = "
                             "(SELECT max(seq) FROM log);"},
      {"a byte of an entry changed", "UPDATE log SET entry = substr(entry, 1, 20) || x'5A' || substr(entry, 22) "
                                     "WHERE seq = (SELECT min(seq) FROM log);"},
      {"an entry that is not a blob", "UPDATE log SET entry = 'text' WHERE seq = (SELECT min(seq) FROM log);"},
      {"the entry of the first item gone, the next item's rows linking to it",
       "DELETE FROM log WHERE seq = (SELECT min(seq) FROM log);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(file_, good);
    fs::remove(file_ + "-wal");
    fs::remove(file_ + "-shm");
    sqliteExec(file_, c.sql, kOurFiles);
    const std::string spoiled = bytesOf(file_);
    EXPECT_EQ(read(gl_TaskConnect(folder_.c_str())).id, TMS_DB_DAMAGED);
    EXPECT_EQ(bytesOf(file_), spoiled) << "the file is left as it was";
  }
  writeFile(file_, good);
  fs::remove(file_ + "-wal");
  fs::remove(file_ + "-shm");
  open();
  EXPECT_EQ(counterValue(counter), 12u);
  EXPECT_EQ(items(counter), oneTo(12));
  // Opened over the image's parts, the store is taken as sound once a change
  // is written: then the close folds the log into the tables, which alone
  // hold every item.
  ASSERT_EQ(id(commitItem(counter, 13)), 0u);
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  sqliteExec(file_, "DELETE FROM log;", kOurFiles);
  open();
  EXPECT_EQ(items(counter), oneTo(13));
}

// A file the version before the log wrote (format 2: the tables alone) opens
// with every row, gets its log (and its table of standing rewrites), and
// takes commits through it. A file of the log alone (format 3) opens with
// every commit of its log and gets that table at the first close that
// settles its log.
TEST_F(ProjectFolder, AFileWithoutALogOpensAndGetsOne) {
  open();
  std::uint64_t counter = makeCounter();
  for (std::uint32_t n = 1; n <= 3; ++n) ASSERT_EQ(id(commitItem(counter, n)), 0u);
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  sqliteExec(file_,
             "DROP TABLE log; DROP TABLE rewrites; PRAGMA user_version=2;"
             " UPDATE meta SET value = 2 WHERE name = 'format';",
             kOurFiles);
  auto format = [&] {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db,
                           "SELECT (SELECT value FROM meta WHERE name = 'format') || ' ' || user_version || ' ' || "
                           "(SELECT count(*) FROM sqlite_master WHERE name = 'log') FROM pragma_user_version",
                           -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
  };
  ASSERT_EQ(format(), "2 2 0");
  open();
  EXPECT_EQ(items(counter), oneTo(3));
  ASSERT_EQ(id(commitItem(counter, 4)), 0u);
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  EXPECT_EQ(format(), "4 4 1");
  open();
  EXPECT_EQ(items(counter), oneTo(4));
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);

  // A record of varied bytes that makes the image large beside a commit's
  // entry, so that a settle takes the log instead of a compaction; its close
  // compacts, so the table format 3 lacks is empty when it is dropped.
  open();
  {
    TvTransaction t = 0;
    ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
    std::uint64_t bulk = 0;
    void* record = nullptr;
    ASSERT_EQ(id(tms_ObjectCreate(t, kItemKind, 64 * 1024, 0, &bulk)), 0u);
    ASSERT_EQ(id(tms_ObjectWrite(t, bulk, &record)), 0u);
    for (std::uint32_t i = 8; i < 64 * 1024; ++i)
      static_cast<unsigned char*>(record)[i] = static_cast<unsigned char>(i % 251 + 1);
    ASSERT_EQ(id(gl_TransactionCommit(t)), 0u);
  }
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  sqliteExec(file_, "DROP TABLE rewrites; PRAGMA user_version=3; UPDATE meta SET value = 3 WHERE name = 'format';",
             kOurFiles);
  ASSERT_EQ(format(), "3 3 1");
  open();
  EXPECT_EQ(items(counter), oneTo(4));
  ASSERT_EQ(id(commitItem(counter, 5)), 0u);
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  EXPECT_EQ(format(), "3 3 1") << "a commit below the bound of a settle stays in the log as it is";
  // The commits settle the log (the bound of a commit's settle set to one entry).
  quassel_ctl_SettleBoundSet(0, 1);
  open();
  EXPECT_EQ(items(counter), oneTo(5));
  for (std::uint32_t n = 6; n <= 7; ++n) ASSERT_EQ(id(commitItem(counter, n)), 0u);
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  quassel_ctl_SettleBoundSet(0, 0);
  EXPECT_EQ(format(), "4 4 1");
  open();
  EXPECT_EQ(items(counter), oneTo(7));
  EXPECT_EQ(counterValue(counter), 7u) << "the counter's record, a standing rewrite";
}

TEST_F(ProjectFolder, AFolderWithoutWriteAccessIsRefused) {
  open();
  makeCounter();
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  const std::string before = bytesOf(file_);
  std::string fresh = base_ + "/locked/new";
  fs::create_directories(base_ + "/locked");
  // Permissions do not bind the superuser: the check then runs in a child
  // that gave up its rights.
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(base_ + "/locked", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
  fs::permissions(base_, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  int pipeFd[2];
  ASSERT_EQ(::pipe(pipeFd), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFd[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
    std::uint32_t codes[2] = {id(gl_TaskConnect(folder_.c_str())), id(gl_TaskConnect(fresh.c_str()))};
    ::_exit(::write(pipeFd[1], codes, sizeof codes) == sizeof codes ? 0 : 4);
  }
  ::close(pipeFd[1]);
  std::uint32_t codes[2] = {};
  EXPECT_EQ(::read(pipeFd[0], codes, sizeof codes), static_cast<ssize_t>(sizeof codes));
  ::close(pipeFd[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(codes[0], TMS_DB_NO_WRITE_ACCESS);
  EXPECT_EQ(codes[1], TMS_DB_NO_WRITE_ACCESS);
  EXPECT_NE(textOf(TMS_DB_NO_WRITE_ACCESS).find("may not be written"), std::string::npos);
  EXPECT_EQ(bytesOf(file_), before);
  EXPECT_FALSE(fs::exists(fresh));
  fs::permissions(base_ + "/locked", fs::perms::owner_all);
}

// ---- older data ----------------------------------------------------------------------------------------

TEST_F(ProjectFolder, OlderDataIsConvertedOnOpenAndWrittenBack) {
  open();
  const char* projectName = "PLANT";
  const char* cpuName = "AS_1";
  tvtest::Plant plant;
  plant.project = tvtest::makeProject(projectName);
  plant.cpu = tvtest::makeCpu(plant.project, cpuName, CF_Y5);
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "FIC_1");
  std::uint32_t size = 0;
  ASSERT_EQ(id(tms_ObjectSizeGet(chart, &size)), 0u);
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  // The chart's record as an older version wrote it: shorter, and the data
  // version below the current one.
  char sql[256];
  std::snprintf(sql, sizeof sql,
                "UPDATE objects SET record = substr(record, 1, %u) WHERE id = %llu;"
                "UPDATE meta SET value = '8.0.4' WHERE name = 'data_version';",
                size - 16, static_cast<unsigned long long>(chart));
  sqliteExec(file_, sql, kOurFiles);

  open();
  std::uint32_t converted = 0;
  ASSERT_EQ(id(tms_ObjectSizeGet(chart, &converted)), 0u);
  EXPECT_EQ(converted, size);
  EXPECT_EQ(id(gl_ConvertCheck(chart, TV_OWN_TRANSACTION)), 0u);
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  std::snprintf(sql, sizeof sql,
                "SELECT length(record), (SELECT value FROM meta WHERE name = 'data_version') FROM objects "
                "WHERE id = %llu",
                static_cast<unsigned long long>(chart));
  ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
  EXPECT_EQ(static_cast<std::uint32_t>(sqlite3_column_int(s, 0)), size) << "the conversion is in the file";
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)), "8.0.5");
  sqlite3_finalize(s);
  sqlite3_close(db);
  open();
}

}  // namespace

// ---- programs written before their CPUs carried their mapping objects ----------------

namespace {

// The rows of the objects table of a kind.
int objectRows(const std::string& file, int kind) {
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return -1;
  sqlite3_stmt* s = nullptr;
  int n = -1;
  const std::string sql = "SELECT count(*) FROM objects WHERE kind = " + std::to_string(kind);
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    n = sqlite3_column_int(s, 0);
  sqlite3_finalize(s);
  sqlite3_close(db);
  return n;
}

// The live objects of a kind in the folder that is open.
int objectsOfKind(int kind) {
  TvTransaction t = 0;
  if (id(tms_TransactionBegin(TV_OWN_TRANSACTION, TM_READ, &t))) return -1;
  std::int32_t n = -1;
  if (id(tms_ObjectsCount(t, 0, static_cast<std::uint16_t>(kind), &n))) n = -1;
  tms_TransactionAbort(t);
  return n;
}

TEST_F(ProjectFolder, ProgramsWrittenWithoutTheirMappingObjectsGetThemWhenOpened) {
  open();
  const std::uint64_t project = tvtest::makeProject("PLANT");
  const std::uint64_t y5 = tvtest::makeCpu(project, "AS_Y5", CF_Y5);
  const std::uint64_t q2 = tvtest::makeCpu(project, "AS_Q2", CF_Q2);
  const std::uint64_t fast = tvtest::taskOfCpu(q2, "TASK_FAST");
  // The file as it was written before the maps were made with each CPU.
  tvtest::dropMap(y5);
  tvtest::dropMap(q2);
  tvtest::dropMap(fast);
  std::int32_t out = -1;
  ASSERT_NE(id(gen_Y5CodeGenerationModeCheck(y5, &out, TV_OWN_TRANSACTION)), 0u);
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  ASSERT_EQ(objectRows(file_, OK_Y5_MAPPING_RESULTS), 0);
  ASSERT_EQ(objectRows(file_, OK_Q2_TASK_MAP), 1);

  // A fault while the maps are added fails the open: the client stays in the
  // database it was in and the file is as it was.
  ASSERT_EQ(id(gl_TaskConnect("i76-elsewhere")), 0u);
  tvtest::makeProject("ELSEWHERE");
  quassel_ctl_FailFileWrite(1);
  EXPECT_NE(id(gl_TaskConnect(folder_.c_str())), 0u);
  quassel_ctl_FailFileWrite(0);
  TvObjectId elsewhere = 0;
  EXPECT_EQ(id(gl_ProjectIdGet("ELSEWHERE", elsewhere, TV_OWN_TRANSACTION)), 0u);
  EXPECT_NE(elsewhere, 0u);
  EXPECT_EQ(objectRows(file_, OK_Y5_MAPPING_RESULTS), 0);
  EXPECT_EQ(objectRows(file_, OK_Q2_MAPPING_RESULTS), 0);

  // Opened: every program has its maps, written to the file, and no undo
  // step takes them away.
  open();
  std::uint32_t steps = 0;
  EXPECT_EQ(gl_UndoRedoAvail(TMS_UNDO, 1, &steps), 0);
  out = -1;
  ASSERT_EQ(id(gen_Y5CodeGenerationModeCheck(y5, &out, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(out, 1);
  ASSERT_EQ(id(gen_Y5LoadingModeCheck(y5, &out, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(out, 1);
  ASSERT_EQ(id(gen_Y5GenDateSet(y5, TV_OWN_TRANSACTION)), 0u);
  const std::uint16_t range = 40;
  EXPECT_EQ(id(gen_Q2RangeOfNumbersSet(q2, &range, TV_OWN_TRANSACTION)), 0u);
  const Q2BpId bp{2, 2};
  EXPECT_EQ(id(gen_Q2TaskBpIdSet(fast, &bp, TV_OWN_TRANSACTION)), 0u);
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  // Opened again: the maps are there, nothing more to add (the open and its
  // close write nothing), and what was set is kept.
  const auto files = tvproject::folderFiles(file_);
  open();
  EXPECT_EQ(objectsOfKind(OK_Y5_MAPPING_RESULTS), 1);
  EXPECT_EQ(objectsOfKind(OK_Q2_MAPPING_RESULTS), 1);
  EXPECT_EQ(objectsOfKind(OK_Q2_TASK_MAP), 2);
  std::uint16_t back = 0;
  EXPECT_EQ(id(gen_Q2RangeOfNumbersGet(q2, &back, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(back, 40);
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  EXPECT_EQ(tvproject::folderFiles(file_), files);
  open();
}

// ---- a file larger than one chunk of the loading reads ------------------------------

// The file is read in chunks of some hundred kilobytes while it loads: every
// page of a file several chunks long comes back as written, and a page changed
// far inside it is still found.
TEST_F(ProjectFolder, ALargeFileLoadsWholeAndADamagedPageFarInsideIsRefused) {
  open();
  const std::uint64_t counter = makeCounter();
  constexpr std::uint32_t kItems = 800, kSize = 1500;  // about 1.2 MB of records
  TvTransaction t = 0;
  ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
  for (std::uint32_t n = 1; n <= kItems; ++n) {
    std::uint64_t item = 0;
    void* record = nullptr;
    ASSERT_EQ(id(tms_ObjectCreate(t, kItemKind, kSize, counter, &item)), 0u);
    ASSERT_EQ(id(tms_ObjectWrite(t, item, &record)), 0u);
    for (std::uint32_t at = 8; at + 4 <= kSize; at += 4) std::memcpy(static_cast<char*>(record) + at, &n, 4);
    ASSERT_EQ(id(tms_PcLinkInsert(t, kItemLink, item, 0, counter, 0)), 0u);
  }
  ASSERT_EQ(id(gl_TransactionCommit(t)), 0u);
  const std::string image = quassel_ctl_Dump();
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  const std::string good = bytesOf(file_);
  ASSERT_GT(good.size(), 1000000u);

  fs::remove(file_ + ".image");  // the rows come from the tables, not from their image
  open();
  EXPECT_EQ(quassel_ctl_Dump(), image) << "every record and link as it was written";
  EXPECT_EQ(items(counter), oneTo(kItems));
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);

  for (std::size_t at : {good.size() / 2 + 1000, good.size() - 4096 + 2000}) {
    SCOPED_TRACE(at);
    writeFile(file_, flipped(good, at));
    fs::remove(file_ + "-wal");
    fs::remove(file_ + "-shm");
    fs::remove(file_ + ".image");  // the tables are read: the image would stand in for them
    EXPECT_EQ(read(gl_TaskConnect(folder_.c_str())).id, TMS_DB_DAMAGED);
    EXPECT_EQ(bytesOf(file_), flipped(good, at)) << "the file is left as it was";
  }
  writeFile(file_, good);
  open();
  EXPECT_EQ(items(counter), oneTo(kItems));
}
}  // namespace

namespace {

// A block's virtual mark, which gl_BlockIdGet filters on and the name index
// keeps beside the name, is the record's after the folder is opened again.
TEST_F(ProjectFolder, ABlockMarkedVirtualStaysUnfoundByNameAfterReconnect) {
  open();
  tvtest::Plant plant;
  plant.project = tvtest::makeProject("PLANT");
  plant.cpu = tvtest::makeCpu(plant.project, "AS_1", CF_Y5);
  std::uint64_t type = tvtest::makeBlockType(plant.cpu, "PUMP", {{"IN1"}}, {{"OUT"}});
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "FIC_101");
  std::uint64_t block = tvtest::makeBlock(chart, type, "P1");
  auto named = [&] {
    BlockIdNameRecord record{};
    std::strncpy(record.name, "P1", sizeof record.name - 1);
    TvObjectId found = 0;
    std::uint32_t e = id(gl_BlockIdGet(chart, &record, &found, TV_OWN_TRANSACTION));
    EXPECT_TRUE(e == 0 || e == RES_BLOCK_NOT_FOUND) << e;
    return e == 0 ? found : 0;
  };
  auto mark = [&](std::uint8_t marker) {
    tvtest::Tx tx;
    void* r = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(tx.h(), block, &r)), 0u);
    talvex::rec::block::marker.set(r, marker);
    tx.commit();
  };
  EXPECT_EQ(named(), block);
  mark(1);
  EXPECT_EQ(named(), 0u);
  reopen();
  EXPECT_EQ(named(), 0u);
  mark(0);
  reopen();
  EXPECT_EQ(named(), block);
  mark(1);
  reopen();
  EXPECT_EQ(named(), 0u);
}

}  // namespace

// ---- the image beside the file -------------------------------------------------------------

namespace {

// The image as the library writes it beside the file: a header of 64 bytes
// (magic, version, at 16 the stamp that meta holds while the image stands
// for the tables, at 32 the numbers of object, link, inverse and key rows),
// the rows of each table in turn (numbers in the machine's order; an object's
// record as the length of its runs, then the runs), and a checksum of every
// byte before it.
constexpr std::size_t kHeaderBytes = 64, kStampAt = 16, kCountsAt = 32;
constexpr std::size_t kLinkRow = 2 + 3 * 8, kInverseRow = 2 + 2 * 8, kKeyData = 32;

std::uint64_t imageSum(const std::string& bytes, std::size_t n) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::uint64_t lane[4] = {0x54565842ull, 0x9E3779B97F4A7C15ull, 0x632BE59BD9B4E019ull, n};
  std::size_t at = 0;
  for (; at + 32 <= n; at += 32)
    for (int k = 0; k < 4; ++k) {
      std::uint64_t w;
      std::memcpy(&w, p + at + 8 * k, 8);
      lane[k] = (lane[k] ^ w) * 0xFF51AFD7ED558CCDull;
      lane[k] ^= lane[k] >> 32;
    }
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (; at < n; ++at) h = (h ^ p[at]) * 0x100000001B3ull;
  for (std::uint64_t l : lane) h = (h ^ l) * 0x100000001B3ull;
  return h;
}

bool sumHolds(const std::string& bytes) {
  if (bytes.size() < kHeaderBytes + 8) return false;
  std::uint64_t stored;
  std::memcpy(&stored, bytes.data() + bytes.size() - 8, 8);
  return stored == imageSum(bytes, bytes.size() - 8);
}

// The bytes with their checksum made right again.
std::string resealed(std::string bytes) {
  const std::uint64_t sum = imageSum(bytes, bytes.size() - 8);
  std::memcpy(bytes.data() + bytes.size() - 8, &sum, 8);
  return bytes;
}

std::uint64_t word(const std::string& bytes, std::size_t at) {
  std::uint64_t v;
  std::memcpy(&v, bytes.data() + at, 8);
  return v;
}
void setWord(std::string& bytes, std::size_t at, std::uint64_t v) { std::memcpy(bytes.data() + at, &v, 8); }

// Where the rows of each table begin in an image, and the end of the rows.
struct Layout {
  std::uint64_t count[4];  // objects, links, inverses, keys
  std::size_t objects, links, inverses, keys, end;
  std::size_t firstObjectEnd;  // where the second object's row begins
};
Layout layoutOf(const std::string& b) {
  Layout l{};
  for (int i = 0; i < 4; ++i) l.count[i] = word(b, kCountsAt + 8 * i);
  std::size_t at = kHeaderBytes;
  auto count = [&] {
    std::size_t n = 0;
    for (int shift = 0;; shift += 7) {
      const auto c = static_cast<unsigned char>(b.at(at++));
      n |= std::size_t(c & 0x7F) << shift;
      if (!(c & 0x80)) return n;
    }
  };
  l.objects = at;
  for (std::uint64_t i = 0; i < l.count[0]; ++i) {
    at += 8 + 2 + 8;  // id, kind, owner
    at += count();    // the record as runs of zero and other bytes, after their length
    if (i == 0) l.firstObjectEnd = at;
  }
  l.links = at;
  at += l.count[1] * kLinkRow;
  l.inverses = at;
  at += l.count[2] * kInverseRow;
  l.keys = at;
  for (std::uint64_t i = 0; i < l.count[3]; ++i) at += 8 + 2 + 1 + static_cast<unsigned char>(b.at(at + 10)) + 8 + kKeyData;
  l.end = at;
  return l;
}

// These tests read and craft the image of the first version (one stream of
// rows under one checksum), which compactions write while they run; the image
// of pages and key lists has its own tests (image_pages_test.cpp).
class FolderImage : public ProjectFolder {
 protected:
  FolderImage() { quassel_ctl_ImageVersionSet(1); }
  ~FolderImage() override { quassel_ctl_ImageVersionSet(0); }
  std::string image() const { return folder_ + "/charts.db.image"; }

  // The stamp (or the image's checksum) meta holds (empty: none). Read only,
  // so that a WAL left by a close that failed is not checkpointed here.
  std::string metaStamp(const char* name = "image") const {
    sqlite3* db = nullptr;
    std::string out;
    sqlite3_stmt* s = nullptr;
    const std::string sql = std::string("SELECT value FROM meta WHERE name = '") + name + "'";
    if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY, kOurFiles) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW && sqlite3_column_type(s, 0) == SQLITE_BLOB)
      out.assign(static_cast<const char*>(sqlite3_column_blob(s, 0)),
                 static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
    sqlite3_finalize(s);
    sqlite3_close(db);
    return out;
  }
  // Whether the image in the folder stands for the tables: whole, carrying
  // the stamp meta holds, and of the checksum meta holds.
  bool imageStands() const {
    const std::string b = bytesOf(image());
    return sumHolds(b) && b.substr(kStampAt, 16) == metaStamp() && b.substr(b.size() - 8) == metaStamp("image_sum");
  }
  // Meta names the image's checksum as its own: an image made by hand passes
  // for the one the last fold was made for.
  void bindImage() {
    const std::string b = bytesOf(image());
    char hex[17] = {};
    for (int i = 0; i < 8; ++i)
      std::snprintf(hex + 2 * i, 3, "%02X", static_cast<unsigned char>(b[b.size() - 8 + static_cast<std::size_t>(i)]));
    const std::string sql = std::string("UPDATE meta SET value = x'") + hex + "' WHERE name = 'image_sum';";
    sqliteExec(file_, sql.c_str(), kOurFiles);
  }

  // Rows in all four tables: a plant with a chart, blocks connected through
  // their parameters (links, inverse links and keys by name), and a counter
  // with items.
  void build() {
    tvtest::Plant plant = tvtest::makePlant(CF_Y5);
    std::uint64_t type = tvtest::makeBlockType(plant.cpu, "PUMP", {{"IN1"}, {"IN2", SRV_DT_INT}}, {{"OUT"}});
    std::uint64_t chart = tvtest::makeChart(plant.cpu, "FIC_101", 0, 1, "feed line");
    std::uint64_t a = tvtest::makeBlock(chart, type, "P1", 0, 3, 4);
    std::uint64_t b = tvtest::makeBlock(chart, type, "P2", 0, 9, 4);
    tvtest::connect(tvtest::paraOf(a, "OUT"), tvtest::paraOf(b, "IN1"));
    counter_ = makeCounter();
    for (std::uint32_t n = 1; n <= 5; ++n) ASSERT_EQ(id(commitItem(counter_, n)), 0u);
  }
  // What the tables alone load: a copy of the file without the image, opened
  // in a folder of its own.
  std::string tablesDump() {
    const std::string copy = base_ + "/tables";
    fs::remove_all(copy);
    fs::create_directories(copy);
    for (const char* name : {"/charts.db", "/charts.db-wal"})
      if (fs::exists(folder_ + name)) fs::copy_file(folder_ + name, copy + name);
    std::string dump;
    EXPECT_EQ(id(gl_TaskConnect(copy.c_str())), 0u);
    dump = quassel_ctl_Dump();
    EXPECT_EQ(id(gl_TaskDisconnect()), 0u);
    return dump;
  }
  // One commit of a change that is a sizeable share of what the folder holds
  // (a record of 16 KiB of varied bytes, made by the first call and written
  // anew by each later one), so that the close writes the image afresh.
  void commitLarge(std::uint8_t seed) {
    constexpr std::uint32_t kSize = 16 * 1024;
    TvTransaction t = 0;
    ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
    void* record = nullptr;
    if (!large_) {
      ASSERT_EQ(id(tms_ObjectCreate(t, kItemKind, kSize, 0, &large_)), 0u);
    }
    ASSERT_EQ(id(tms_ObjectWrite(t, large_, &record)), 0u);
    for (std::uint32_t i = 8; i < kSize; ++i) static_cast<unsigned char*>(record)[i] = static_cast<unsigned char>((i * 31 + seed) % 251 + 1);
    ASSERT_EQ(id(gl_TransactionCommit(t)), 0u);
  }
  // The folder's files set back to bytes kept before.
  void restore(const std::string& file, const std::string& img) {
    fs::remove(file_ + "-wal");
    fs::remove(file_ + "-shm");
    writeFile(file_, file);
    fs::remove(image());
    writeFile(image(), img);
  }

  std::uint64_t counter_ = 0;
  std::uint64_t large_ = 0;  // the object commitLarge writes
};

// Closing writes the image; the next open loads every row from it, and the
// store holds what it held. An open that changed nothing leaves the image
// alone, and the rows do come from the image: a key's data changed in it
// (its checksum made right) is what the store then holds.
TEST_F(FolderImage, AFolderReopensThroughItsImageWithEveryRow) {
  open();
  build();
  const std::string dump = quassel_ctl_Dump();
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  ASSERT_TRUE(imageStands());
  const std::string good = bytesOf(image());
  const Layout l = layoutOf(good);
  for (std::uint64_t n : l.count) EXPECT_GT(n, 0u) << "rows of every table";
  EXPECT_EQ(l.end, good.size() - 8);

  open();
  EXPECT_EQ(quassel_ctl_Dump(), dump);
  EXPECT_EQ(items(counter_), oneTo(5));
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  EXPECT_EQ(bytesOf(image()), good) << "nothing changed: the image is not written again";
  EXPECT_EQ(tablesDump(), dump) << "the tables alone load the same";

  const std::string goodFile = bytesOf(file_);
  std::string changed = good;
  changed[good.size() - 8 - kKeyData] ^= 0x5A;
  writeFile(image(), resealed(changed));
  bindImage();
  open();
  EXPECT_NE(quassel_ctl_Dump(), dump);
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);

  // A small commit goes into the log, and at the close into the tables; the
  // image stays as it was, and the next open puts the log over its rows.
  restore(goodFile, good);
  open();
  ASSERT_EQ(id(commitItem(counter_, 6)), 0u);
  const std::string after = quassel_ctl_Dump();
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  EXPECT_TRUE(imageStands());
  EXPECT_EQ(bytesOf(image()), good) << "a small change leaves the image as it was";
  open();
  EXPECT_EQ(quassel_ctl_Dump(), after);
  EXPECT_EQ(items(counter_), oneTo(6));
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  EXPECT_EQ(tablesDump(), after);
  const std::string afterFile = bytesOf(file_);
  writeFile(image(), resealed(changed));
  bindImage();
  open();
  EXPECT_NE(quassel_ctl_Dump(), after) << "the rows come from the image";
  EXPECT_EQ(items(counter_), oneTo(6)) << "with the log over them";
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);

  // A change that is a sizeable share of the folder has the close write the
  // image afresh, and fold the log under it.
  restore(afterFile, good);
  open();
  ASSERT_NO_FATAL_FAILURE(commitLarge(1));
  const std::string larger = quassel_ctl_Dump();
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  EXPECT_TRUE(imageStands());
  EXPECT_NE(bytesOf(image()), good);
  open();
  EXPECT_EQ(quassel_ctl_Dump(), larger);
  EXPECT_EQ(items(counter_), oneTo(6));
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  EXPECT_EQ(tablesDump(), larger);
}

// An image that does not stand for the tables is passed over: the tables are
// read, the folder holds what they hold, and the close writes the image
// afresh.
TEST_F(FolderImage, AnImageThatDoesNotStandForTheTablesIsPassedOver) {
  // Another folder's image, and this folder's image before its last commit.
  const std::string other = base_ + "/other";
  ASSERT_EQ(id(gl_TaskConnect(other.c_str())), 0u);
  build();
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  const std::string foreign = bytesOf(other + "/charts.db.image");
  ASSERT_TRUE(sumHolds(foreign));
  open();
  build();
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  const std::string older = bytesOf(image());
  open();
  ASSERT_EQ(id(commitItem(counter_, 6)), 0u);
  const std::string dump = quassel_ctl_Dump();
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  const std::string goodFile = bytesOf(file_), goodImage = bytesOf(image());
  ASSERT_TRUE(imageStands());

  struct Case {
    const char* what;
    std::function<void()> spoil;
    bool tablesChanged;  // the tables no longer hold what the image was made of
  };
  auto put = [&](const std::string& bytes) { writeFile(image(), bytes); };
  const Case cases[] = {
      {"no image", [&] { fs::remove(image()); }, false},
      {"the image of the tables before their last fold (the writer died before writing the new one)",
       [&] { put(older); }, false},
      {"the image of another folder", [&] { put(foreign); }, false},
      {"cut to half", [&] { put(goodImage.substr(0, goodImage.size() / 2)); }, false},
      {"without its last byte", [&] { put(goodImage.substr(0, goodImage.size() - 1)); }, false},
      {"its header alone", [&] { put(goodImage.substr(0, kHeaderBytes)); }, false},
      {"empty", [&] { put(""); }, false},
      {"a byte of a row changed", [&] { put(flipped(goodImage, goodImage.size() / 2)); }, false},
      {"a byte of a key's data changed", [&] { put(flipped(goodImage, goodImage.size() - 8 - 3)); }, false},
      {"a row count changed", [&] { put(flipped(goodImage, kCountsAt + 8)); }, false},
      {"its checksum changed", [&] { put(flipped(goodImage, goodImage.size() - 1)); }, false},
      {"a symbolic link to a copy of it",
       [&] {
         fs::remove(image());
         writeFile(base_ + "/copy.image", goodImage);
         fs::create_symlink(base_ + "/copy.image", image());
       },
       false},
      {"a key's data changed in the tables by another program's SQL",
       [&] {
         const std::string sql = "UPDATE keys SET data = x'5A" + std::string(62, '0') +
                                 "' WHERE (owner, kind, key, id) = (SELECT owner, kind, key, id FROM keys "
                                 "ORDER BY owner, kind, key, id LIMIT 1);";
         sqliteExec(file_, sql.c_str(), kOurFiles);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restore(goodFile, goodImage);
    c.spoil();
    const std::string expected = c.tablesChanged ? tablesDump() : dump;
    if (c.tablesChanged) {
      EXPECT_NE(expected, dump);
    }
    open();
    EXPECT_EQ(quassel_ctl_Dump(), expected);
    EXPECT_EQ(items(counter_), oneTo(6));
    ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(image())));
    EXPECT_TRUE(imageStands()) << "the close wrote the image afresh";
    EXPECT_EQ(tablesDump(), expected);
    open();
    EXPECT_EQ(quassel_ctl_Dump(), expected);
    ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  }
  EXPECT_EQ(bytesOf(base_ + "/copy.image"), goodImage) << "a link's target is never written";
}

// An image with a right checksum is still outside input: a row that the
// tables could not hold together (an image made by hand) refuses the folder as
// the same row in the tables does, and the files are left as they were.
TEST_F(FolderImage, AnImageWithARightChecksumButABadRowIsRefusedAsTheTablesAre) {
  open();
  build();
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  const std::string goodFile = bytesOf(file_), goodImage = bytesOf(image());
  const Layout l = layoutOf(goodImage);

  struct Case {
    const char* what;
    std::function<std::string(std::string)> edit;  // of the image; resealed after
    const char* sql;  // the same damage in the tables (null: the tables cannot hold it)
  };
  auto inserted = [](std::string b, std::size_t at, const std::string& bytes) { return b.insert(at, bytes); };
  const Case cases[] = {
      {"an object whose kind is not the one its record begins with",
       [&](std::string b) {
         b[l.objects + 8] = 0;
         b[l.objects + 9] = 0x7D;
         return b;
       },
       "UPDATE objects SET kind = 32000 WHERE id = (SELECT min(id) FROM objects);"},
      {"an object owned by itself",
       [&](std::string b) {
         setWord(b, l.objects + 10, word(b, l.objects));
         return b;
       },
       "UPDATE objects SET owner = id WHERE id = (SELECT min(id) FROM objects);"},
      {"a link whose next child is not there",
       [&](std::string b) {
         setWord(b, l.links + 2 + 16, 999999);
         return b;
       },
       "UPDATE links SET next = 999999 WHERE (kind, child) = (SELECT kind, child FROM links ORDER BY kind, child "
       "LIMIT 1);"},
      {"a link whose child is 0",
       [&](std::string b) {
         setWord(b, l.links + 2, 0);
         return b;
       },
       "UPDATE links SET child = 0 WHERE (kind, child) = (SELECT kind, child FROM links ORDER BY kind, child "
       "LIMIT 1);"},
      {"an inverse link without its other direction",
       [&](std::string b) {
         b.erase(l.inverses, kInverseRow);
         setWord(b, kCountsAt + 16, l.count[2] - 1);
         return b;
       },
       "DELETE FROM inverses WHERE (kind, id) = (SELECT kind, id FROM inverses ORDER BY kind, id LIMIT 1);"},
      {"a key naming an object that is not there",
       [&](std::string b) {
         setWord(b, l.end - kKeyData - 8, 999999);
         return b;
       },
       "UPDATE keys SET id = 999999 WHERE (owner, kind, key, id) = (SELECT owner, kind, key, id FROM keys "
       "ORDER BY owner, kind, key, id LIMIT 1);"},
      {"an id of 2^63", [&](std::string b) {
         setWord(b, l.objects, word(b, l.objects) | std::uint64_t{1} << 63);
         return b;
       },
       nullptr},
      {"one object's row twice",
       [&](std::string b) {
         setWord(b, kCountsAt, l.count[0] + 1);
         return inserted(b, l.objects, b.substr(l.objects, l.firstObjectEnd - l.objects));
       },
       nullptr},
      {"one link's row twice",
       [&](std::string b) {
         setWord(b, kCountsAt + 8, l.count[1] + 1);
         return inserted(b, l.links, b.substr(l.links, kLinkRow));
       },
       nullptr},
      {"more rows counted than there are",
       [&](std::string b) {
         setWord(b, kCountsAt + 24, l.count[3] + 1);
         return b;
       },
       nullptr},
      {"bytes after the last row", [&](std::string b) { return inserted(b, l.end, std::string(5, '\0')); }, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restore(goodFile, resealed(c.edit(goodImage)));
    bindImage();
    const std::string crafted = bytesOf(image()), boundFile = bytesOf(file_);
    ASSERT_TRUE(imageStands());
    EXPECT_EQ(read(gl_TaskConnect(folder_.c_str())).id, TMS_DB_DAMAGED);
    EXPECT_EQ(bytesOf(file_), boundFile) << "the file is left as it was";
    EXPECT_EQ(bytesOf(image()), crafted) << "the image is left as it was";
    if (!c.sql) continue;
    restore(goodFile, goodImage);
    fs::remove(image());
    sqliteExec(file_, c.sql, kOurFiles);
    EXPECT_EQ(read(gl_TaskConnect(folder_.c_str())).id, TMS_DB_DAMAGED) << "the tables with the same damage";
  }
  restore(goodFile, goodImage);
  open();
  EXPECT_EQ(items(counter_), oneTo(5));
}

// Meta names the image by its stamp and its checksum: an older image (or a
// crafted one) given the current stamp, its checksum made right, is refused
// and the files are left as they were.
TEST_F(FolderImage, AnOlderImageGivenTheCurrentStampIsRefused) {
  open();
  build();
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  const std::string older = bytesOf(image());
  open();
  ASSERT_EQ(id(commitItem(counter_, 6)), 0u);
  ASSERT_NO_FATAL_FAILURE(commitLarge(1));
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  const std::string goodFile = bytesOf(file_), goodImage = bytesOf(image());
  ASSERT_TRUE(imageStands());
  ASSERT_NE(goodImage, older);
  std::string restamped = older;
  restamped.replace(kStampAt, 16, goodImage.substr(kStampAt, 16));
  restamped = resealed(restamped);
  ASSERT_TRUE(sumHolds(restamped));
  writeFile(image(), restamped);
  EXPECT_EQ(read(gl_TaskConnect(folder_.c_str())).id, TMS_DB_DAMAGED);
  EXPECT_EQ(bytesOf(file_), goodFile) << "the file is left as it was";
  EXPECT_EQ(bytesOf(image()), restamped) << "the image is left as it was";
  // Its own image opens the folder with every commit.
  writeFile(image(), goodImage);
  open();
  EXPECT_EQ(items(counter_), oneTo(6));
}

// The tables are damaged (a page that does not check) while the image stands
// for them, and a writer dies with commits in the log: the next session's
// close, which compacts (a large change), meets the damage as it folds the
// log and makes the file anew from the image and the log, which hold every
// row. The folder then opens from its tables alone.
TEST_F(FolderImage, TablesFoundDamagedWhileTheImageStandsAreMadeAnewFromIt) {
  open();
  build();
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (id(gl_TaskConnect(folder_.c_str())) != 0) ::_exit(3);
    for (std::uint32_t n = 6; n <= 9; ++n)
      if (id(commitItem(counter_, n)) != 0) ::_exit(4);
    ::_exit(0);  // no disconnect: the log keeps the commits
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(imageStands());
  // The page of the objects table, which the fold writes, spoilt in the file.
  long long root = 0;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY, kOurFiles), SQLITE_OK);
    sqlite3_exec(db, "SELECT rootpage FROM sqlite_schema WHERE name = 'objects'", [](void* out, int, char** v, char**) {
      *static_cast<long long*>(out) = std::atoll(v[0]);
      return 0;
    }, &root, nullptr);
    sqlite3_close(db);
  }
  ASSERT_GT(root, 1);
  writeFile(file_, flipped(bytesOf(file_), static_cast<std::size_t>(root - 1) * 4096 + 2000));
  open();
  EXPECT_EQ(items(counter_), oneTo(9));
  ASSERT_NO_FATAL_FAILURE(commitLarge(1));
  const std::string dump = quassel_ctl_Dump();
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  EXPECT_TRUE(imageStands());
  EXPECT_EQ(tablesDump(), dump) << "the tables alone hold every row";
  open();
  EXPECT_EQ(quassel_ctl_Dump(), dump);
}

// The root page of a table of the file.
std::uint32_t rootPage(const std::string& file, const char* table) {
  sqlite3* db = nullptr;
  long long root = 0;
  const std::string sql = std::string("SELECT rootpage FROM sqlite_schema WHERE name = '") + table + "'";
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, kOurFiles) == SQLITE_OK)
    sqlite3_exec(db, sql.c_str(), [](void* out, int, char** v, char**) {
      *static_cast<long long*>(out) = std::atoll(v[0]);
      return 0;
    }, &root, nullptr);
  sqlite3_close(db);
  return static_cast<std::uint32_t>(root);
}

// A page of the tables that no fold touches is damaged while the image
// stands for them. The user works on, a session is killed, and the folder
// opens with every commit from the image and the log; closes leave the
// commits in the log, and a new image is written when enough changed (its
// fold into the tables passes the damage).
// The tables alone (the image gone) are refused: the image stood for them.
TEST_F(FolderImage, ADamagedPageBehindTheImageHidesNoCommitAndRefusesNothing) {
  open();
  build();
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  ASSERT_TRUE(imageStands());
  // The inverse links: the items' commits never change them.
  const std::uint32_t root = rootPage(file_, "inverses");
  ASSERT_GT(root, 1u);
  writeFile(file_, flipped(bytesOf(file_), std::size_t(root - 1) * 4096 + 2000));
  const std::string firstImage = bytesOf(image());

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (id(gl_TaskConnect(folder_.c_str())) != 0) ::_exit(3);
    for (std::uint32_t n = 6; n <= 9; ++n)
      if (id(commitItem(counter_, n)) != 0) ::_exit(4);
    ::_exit(0);  // killed: no disconnect, the log keeps the commits
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  open();
  EXPECT_EQ(items(counter_), oneTo(9));
  ASSERT_EQ(id(commitItem(counter_, 10)), 0u);
  const std::string dump = quassel_ctl_Dump();
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  EXPECT_TRUE(imageStands()) << "the close left the commits in the log and kept the image";
  EXPECT_EQ(bytesOf(image()), firstImage);

  // The tables alone: refused.
  const std::string copy = base_ + "/tables";
  fs::create_directories(copy);
  for (const char* name : {"/charts.db", "/charts.db-wal"})
    if (fs::exists(folder_ + name)) fs::copy_file(folder_ + name, copy + name);
  EXPECT_EQ(read(gl_TaskConnect(copy.c_str())).id, TMS_DB_DAMAGED);

  open();
  EXPECT_EQ(quassel_ctl_Dump(), dump);
  ASSERT_NO_FATAL_FAILURE(commitLarge(1));
  const std::string larger = quassel_ctl_Dump();
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  EXPECT_TRUE(imageStands());
  EXPECT_NE(bytesOf(image()), firstImage) << "a new image for the larger change";
  open();
  EXPECT_EQ(quassel_ctl_Dump(), larger);
  EXPECT_EQ(items(counter_), oneTo(10));
}

// A page that a fold touches is damaged while the image stands: the close
// that compacts (after a large change) meets it as it folds the log and makes
// the file anew from the store. A writer killed at any write of that close
// leaves a folder that opens with every commit.
TEST_F(FolderImage, AWriterKilledWhileItMakesTheFileAnewLosesNothing) {
  open();
  build();
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  const std::uint32_t root = rootPage(file_, "objects");
  ASSERT_GT(root, 1u);
  writeFile(file_, flipped(bytesOf(file_), std::size_t(root - 1) * 4096 + 2000));
  const std::string file = bytesOf(file_), img = bytesOf(image());
  auto session = [&] {
    if (id(gl_TaskConnect(folder_.c_str())) != 0 || id(commitItem(counter_, 6)) != 0) return false;
    commitLarge(1);
    return !::testing::Test::HasFatalFailure();
  };
  killAtEveryWrite({session,
                    [&] { return id(gl_TaskDisconnect()) == 0; },
                    [&] {
                      ASSERT_NO_FATAL_FAILURE(open());
                      EXPECT_EQ(items(counter_), oneTo(6));
                      ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
                      EXPECT_TRUE(imageStands());
                      fs::remove(image() + ".new");
                      restore(file, img);
                    },
                    60});
  // Not killed: the tables alone hold every row after the close.
  open();
  ASSERT_EQ(id(commitItem(counter_, 6)), 0u);
  ASSERT_NO_FATAL_FAILURE(commitLarge(1));
  const std::string dump = quassel_ctl_Dump();
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  EXPECT_TRUE(imageStands());
  EXPECT_EQ(tablesDump(), dump);
}

// A writer killed after the fold named the new image and before the image was
// renamed into place leaves it under its temporary name: the next open loads
// it from there and puts it in place. An image under that name that meta does
// not name is passed over.
TEST_F(FolderImage, ANewImageLeftUnderItsTemporaryNameIsFound) {
  open();
  build();
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  const std::string older = bytesOf(image());
  open();
  ASSERT_EQ(id(commitItem(counter_, 6)), 0u);
  ASSERT_NO_FATAL_FAILURE(commitLarge(1));
  const std::string dump = quassel_ctl_Dump();
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  const std::string newer = bytesOf(image()), goodFile = bytesOf(file_);
  ASSERT_NE(newer, older);

  restore(goodFile, older);
  writeFile(image() + ".new", newer);
  open();
  EXPECT_EQ(quassel_ctl_Dump(), dump);
  EXPECT_EQ(items(counter_), oneTo(6));
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  EXPECT_EQ(bytesOf(image()), newer) << "put in place";
  EXPECT_FALSE(fs::exists(image() + ".new"));

  restore(goodFile, newer);
  writeFile(image() + ".new", older);
  open();
  EXPECT_EQ(quassel_ctl_Dump(), dump);
  ASSERT_EQ(id(gl_TaskDisconnect()), 0u);
  EXPECT_EQ(bytesOf(image()), newer);
}

// A close that writes a new image writes it first (synced under its
// temporary name), then folds the log under it, then renames it into place:
// a write or a sync that fails on the way, wherever it falls, still answers
// the disconnect with success and leaves an image standing (the one there
// was, with the log over it, or the new one), and the next open finds every
// commit.
TEST_F(FolderImage, AFailedWriteWhileClosingLosesNothing) {
  open();
  build();
  reopen();
  ASSERT_TRUE(imageStands());
  std::uint32_t n = 5;
  for (void (*arm)(int) : {quassel_ctl_FailFileWrite, quassel_ctl_FailFileSync}) {
    bool imageKept = false, imageWritten = false;
    for (int nth = 1; nth <= 200 && !imageWritten; ++nth) {
      SCOPED_TRACE(nth);
      ASSERT_EQ(id(commitItem(counter_, ++n)), 0u);
      ASSERT_NO_FATAL_FAILURE(commitLarge(static_cast<std::uint8_t>(n)));
      const std::string dump = quassel_ctl_Dump(), before = bytesOf(image());
      arm(nth);
      EXPECT_EQ(id(gl_TaskDisconnect()), 0u);
      arm(0);
      EXPECT_TRUE(imageStands());
      if (bytesOf(image()) == before) imageKept = true;
      else imageWritten = true;
      open();
      EXPECT_EQ(quassel_ctl_Dump(), dump);
      EXPECT_EQ(items(counter_), oneTo(n));
      reopen();  // a close without a fault writes what a failed one left, so each round starts alike
    }
    EXPECT_TRUE(imageKept) << "a fault fell on the close's writes";
    EXPECT_TRUE(imageWritten) << "the faults went past the image's write";
  }
}

}  // namespace
}  // namespace project_folder_test
