// Closing a project folder: the commits stay in the log over the image, the
// tables and the image untouched, until a close (or a commit) compacts; the
// compaction folds the log into the tables under a new image (the standing
// rewrites stand over them), and a
// writer killed at any write of either close leaves every commit. A damaged
// page of the tables that no fold touches, behind the image, never locks the
// folder out, whoever is killed on the way.
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <quassel/durable.h>

#include "counter_items.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/project_files.h"

namespace project_folder_close_test {
namespace {

namespace fs = std::filesystem;
using namespace tvproject;
using tvtest::bytesOf;
using tvtest::writeFile;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

// The library's own file system (registered once a folder was opened).
constexpr const char* kOurFiles = "talvex-unix";
// A record of varied bytes this large makes the image large beside one
// commit's log entry, as in a real plant.
constexpr std::uint32_t kBulk = 256 * 1024;
// Commits of one item each over a folder whose image holds a rewritten
// record of 16 KB: so many that their entries (about 130 bytes each) pass
// an eighth of the image but not the record's bytes, and so many more that
// they pass those.
constexpr std::uint32_t kBelowRewrites = 100;
constexpr std::uint32_t kPastRewrites = 48;
// The share of the image past which the log's settled entry has a close compact.
constexpr std::size_t kCloseShareOfImage = 4;

// Commits items from to to, one transaction each; false when one was refused.
bool commitItems(std::uint64_t counter, std::uint32_t from, std::uint32_t to) {
  for (std::uint32_t n = from; n <= to; ++n)
    if (id(commitItem(counter, n))) return false;
  return true;
}

// Writes the bulk object's record (of size bytes) anew with bytes drawn from seed.
bool writeBulk(std::uint64_t bulk, std::uint8_t seed, std::uint32_t size = kBulk) {
  TvTransaction t = 0;
  if (id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION))) return false;
  void* record = nullptr;
  if (id(tms_ObjectWrite(t, bulk, &record))) {
    gl_TransactionAbort(t);
    return false;
  }
  for (std::uint32_t i = 8; i < size; ++i)
    static_cast<unsigned char*>(record)[i] = static_cast<unsigned char>((i * 131 + seed * 17 + (i >> 9)) % 251 + 1);
  return id(gl_TransactionCommit(t)) == 0;
}

// Makes an object of size varied bytes drawn from seed, in one transaction:
// rows made, which a settle leaves in the log's settled entry.
bool makeLarge(std::uint32_t size, std::uint8_t seed) {
  TvTransaction t = 0;
  std::uint64_t o = 0;
  void* record = nullptr;
  if (id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION))) return false;
  if (id(tms_ObjectCreate(t, kItemKind, size, 0, &o)) || id(tms_ObjectWrite(t, o, &record))) {
    gl_TransactionAbort(t);
    return false;
  }
  for (std::uint32_t i = 8; i < size; ++i)
    static_cast<unsigned char*>(record)[i] = static_cast<unsigned char>((i * 53 + seed * 29 + (i >> 10)) % 251 + 1);
  return id(gl_TransactionCommit(t)) == 0;
}

class FolderClose : public tvtest::ProjectFilesFixture {
 protected:
  void open() { ASSERT_EQ(id(gl_TaskConnect(folder_.c_str())), 0u); }
  void close() { ASSERT_EQ(id(gl_TaskDisconnect()), 0u); }
  std::string image() const { return file_ + ".image"; }
  // A writer that commits item n and dies without closing.
  void dies(std::uint32_t n) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(id(gl_TaskConnect(folder_.c_str())) == 0 && id(commitItem(counter_, n)) == 0 ? 0 : 3);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer could not commit";
  }

  // The counter and the bulk object, with a plant around them when asked
  // (a chart of blocks connected through their parameters: rows in every
  // table), closed: the first close writes the image.
  void build(bool plant, std::uint32_t bulkSize = kBulk) {
    open();
    if (plant) {
      tvtest::Plant p = tvtest::makePlant(CF_Y5);
      const std::uint64_t type = tvtest::makeBlockType(p.cpu, "PUMP", {{"IN1"}, {"IN2", SRV_DT_INT}}, {{"OUT"}});
      const std::uint64_t chart = tvtest::makeChart(p.cpu, "FIC_101", 0, 1, "feed line");
      const std::uint64_t a = tvtest::makeBlock(chart, type, "P1", 0, 3, 4);
      const std::uint64_t b = tvtest::makeBlock(chart, type, "P2", 0, 9, 4);
      tvtest::connect(tvtest::paraOf(a, "OUT"), tvtest::paraOf(b, "IN1"));
    }
    TvTransaction t = 0;
    ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
    ASSERT_EQ(id(tms_ObjectCreate(t, kItemKind, 16, 0, &counter_)), 0u);
    ASSERT_EQ(id(tms_ObjectCreate(t, kItemKind, bulkSize, 0, &bulk_)), 0u);
    ASSERT_EQ(id(gl_TransactionCommit(t)), 0u);
    ASSERT_TRUE(writeBulk(bulk_, 0, bulkSize));
    close();
    ASSERT_TRUE(fs::exists(image()));
    keep();
  }

  // The answer of a query of one number on the closed folder's file, read
  // only (-1: it could not be read).
  long long number(const char* sql) const {
    sqlite3* db = nullptr;
    long long n = -1;
    if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY, kOurFiles) == SQLITE_OK)
      sqlite3_exec(db, sql, [](void* out, int, char** v, char**) {
        *static_cast<long long*>(out) = v[0] ? std::atoll(v[0]) : -1;
        return 0;
      }, &n, nullptr);
    sqlite3_close(db);
    return n;
  }
  long long tableObjects() const { return number("SELECT count(*) FROM objects"); }
  long long logEntries() const { return number("SELECT count(*) FROM log"); }
  long long standing() const { return number("SELECT count(*) FROM rewrites"); }

  // The folder's files kept, and set back to what was kept.
  void keep() {
    file = bytesOf(file_);
    img = bytesOf(image());
  }
  void restore() const {
    for (const char* gone : {"-wal", "-shm", ".image.new"}) fs::remove(file_ + gone);
    writeFile(file_, file);
    writeFile(image(), img);
  }

  std::uint64_t counter_ = 0, bulk_ = 0;
  std::string file, img;
};

// A close leaves the session's commits beside the image: the tables and the
// image stay as they were (the close writes no page of them, however many
// commits it follows). A few commits stay in the log as they are, one entry
// each, the close writing nothing of its own; once the commits since the
// last settle pass its bound, the commit that passes it settles them: the
// log then holds one entry (the items made) and the few commits after it,
// and the counter's record, written by every commit, stands once as a
// rewrite of an object the image holds. The next open puts both over the
// image. The bulk record written anew (its rewrite more than half the image)
// compacts nothing; once the log's settled entry is a sizeable share of the
// image (a large object made, past the standing rewrites' bytes, and so
// settled by the close), the close compacts: a new image, the log
// folded into the tables and emptied, the rewrites standing over them.
TEST_F(FolderClose, CommitsStayInTheLogOverTheImageUntilACompactionFoldsThemAll) {
  ASSERT_NO_FATAL_FAILURE(build(false));
  const long long objects = tableObjects();
  ASSERT_GT(objects, 0);
  ASSERT_EQ(logEntries(), 0) << "the first close wrote the image and emptied the log";

  struct Session {
    std::uint32_t commits;
    bool settled;  // the commits passed the bound of a commit's settle
  };
  std::uint32_t n = 0;
  for (const Session s : {Session{1, false}, Session{8, false}, Session{400, true}, Session{1, true}}) {
    SCOPED_TRACE(s.commits);
    open();
    ASSERT_TRUE(commitItems(counter_, n + 1, n + s.commits));
    n += s.commits;
    close();
    EXPECT_EQ(bytesOf(image()), img) << "the image stands: no compaction";
    EXPECT_EQ(tableObjects(), objects) << "the close left the commits in the log";
    if (s.settled) {
      EXPECT_LT(logEntries(), static_cast<long long>(n)) << "settled by the commits";
      EXPECT_EQ(standing(), 1) << "the counter's record";
    } else {
      EXPECT_EQ(logEntries(), static_cast<long long>(n)) << "one entry a commit, none settled";
      EXPECT_EQ(standing(), 0);
    }
    open();
    EXPECT_EQ(items(counter_), oneTo(n)) << "the open puts the log over the image";
    close();
  }

  open();
  ASSERT_TRUE(writeBulk(bulk_, 3));
  std::string dump = quassel_ctl_Dump();
  close();
  EXPECT_EQ(bytesOf(image()), img) << "the rewrites stand: no compaction";
  EXPECT_EQ(tableObjects(), objects);
  EXPECT_EQ(standing(), 2) << "the counter's record and the bulk record";
  open();
  EXPECT_EQ(quassel_ctl_Dump(), dump);
  // Larger than the standing rewrites, the bound of the close's settle.
  ASSERT_TRUE(makeLarge(2 * kBulk, 5));
  dump = quassel_ctl_Dump();
  close();
  EXPECT_NE(bytesOf(image()), img) << "a new image";
  EXPECT_EQ(tableObjects(), objects + n + 1) << "the compaction folds the log into the tables";
  EXPECT_EQ(logEntries(), 0);
  EXPECT_EQ(standing(), 2) << "the rewrites stand";
  open();
  EXPECT_EQ(quassel_ctl_Dump(), dump);
  close();
}

// The compaction's fold empties the log before it writes the rows the log
// held: the pages the log's entries took (a large object's record fills
// whole pages) take the object's row in the tables, so that the file grows
// by about the log's pages, not by the log's and the rows' both, and the
// fold leaves few pages free. The tables alone (no image) then answer as
// the image does.
TEST_F(FolderClose, TheFoldWritesTheLogsRowsOnThePagesTheLogFreed) {
  ASSERT_NO_FATAL_FAILURE(build(false));
  const long long pages = number("PRAGMA page_count");
  ASSERT_GT(pages, 0);
  open();
  constexpr std::uint32_t kLarge = 2 * kBulk;
  ASSERT_TRUE(makeLarge(kLarge, 9));
  const std::string dump = quassel_ctl_Dump();
  close();
  ASSERT_NE(bytesOf(image()), img) << "the close compacted";
  ASSERT_EQ(logEntries(), 0);
  const long long grown = (number("PRAGMA page_count") - pages) * 4096;
  // The record on the pages the log's entry took: the file grows by about
  // kLarge bytes (the entry's pages), not by those and the row's pages too,
  // the entry's left free.
  EXPECT_GE(grown, static_cast<long long>(kLarge));
  EXPECT_LT(grown, static_cast<long long>(kLarge) * 5 / 4);
  EXPECT_LT(number("PRAGMA freelist_count") * 4096, static_cast<long long>(kLarge) / 4);
  open();
  EXPECT_EQ(quassel_ctl_Dump(), dump);
  close();
  fs::remove(image());
  open();
  EXPECT_EQ(quassel_ctl_Dump(), dump) << "the tables alone hold every row";
  close();
}

// A record rewritten and settled stands as a rewrite of most of the image.
// The commits after it stay in the log as they are once their entries pass
// an eighth of the image, opens and closes between them, until they hold as
// many bytes as the standing rewrites (a settle writes the rewrites' pages
// anew); the commit that passes that settles them: the log then holds one
// entry (the items made) and the commits after it, and the counter's record
// stands beside the bulk's (the close then compacts: the items made are a
// sizeable share of so small an image). A writer killed at any write of the
// commits that pass the bound, of their settle and of the close loses no
// commit that returned and holds none that did not; after it a writer that
// commits and dies without closing loses nothing either; an open of the
// image's pages and one of the tables alone answer alike, killed or not.
TEST_F(FolderClose, PastAnEighthOfTheImageTheCommitsSettleOnceTheyOutgrowTheStandingRewrites) {
  constexpr std::uint32_t kSmallBulk = 16 * 1024;
  ASSERT_NO_FATAL_FAILURE(build(false, kSmallBulk));
  open();
  ASSERT_TRUE(writeBulk(bulk_, 3, kSmallBulk));
  close();
  ASSERT_EQ(standing(), 1) << "the bulk record, settled by the close";
  const long long eighth = static_cast<long long>(fs::file_size(image()) / 8);
  const long long rewrites = number("SELECT sum(length(record) + 24) FROM rewrites");
  // Every item, read from an open of the image's pages and from one of the
  // tables alone (the folder's files as they were after both). (A writer
  // killed while its close compacts may leave no image that stands: the
  // first open then reads the tables too.)
  auto bothOpens = [&](std::uint32_t n, bool imageStands = true) {
    const auto files = folderFiles(file_);
    auto tables = files;
    tables.erase(".image");
    for (const bool lazy : {true, false}) {
      SCOPED_TRACE(lazy ? "the image's pages" : "the tables");
      folderFilesRestore(file_, lazy ? files : tables);
      ASSERT_NO_FATAL_FAILURE(open());
      if (imageStands || !lazy) {
        EXPECT_EQ(quassel_ctl_Lazy() != 0, lazy);
      }
      EXPECT_EQ(items(counter_), oneTo(n));
      ASSERT_NO_FATAL_FAILURE(close());
    }
    folderFilesRestore(file_, files);
  };

  struct Session {
    std::uint32_t commits;
    bool settled;  // the commits passed the standing rewrites' bytes
  };
  std::uint32_t n = 0;
  std::map<std::string, std::string> below;  // the files after the commits that stay in the log
  for (const Session s : {Session{kBelowRewrites, false}, Session{kPastRewrites, true}}) {
    SCOPED_TRACE(s.commits);
    if (s.settled) below = folderFiles(file_);
    open();
    ASSERT_TRUE(commitItems(counter_, n + 1, n + s.commits));
    n += s.commits;
    // The log as the commits left it (read beside the open folder).
    if (s.settled) {
      EXPECT_LT(logEntries(), static_cast<long long>(s.commits)) << "settled by a commit of the session";
      EXPECT_EQ(standing(), 2) << "the counter's record beside the bulk's";
    } else {
      const long long entries = number("SELECT sum(length(entry)) FROM log");
      ASSERT_GT(entries, eighth) << "the commits are past an eighth of the image";
      ASSERT_LT(entries, rewrites) << "and below the standing rewrites' bytes";
      EXPECT_EQ(logEntries(), static_cast<long long>(n)) << "one entry a commit, none settled";
      EXPECT_EQ(standing(), 1);
    }
    close();
    if (!s.settled) {
      EXPECT_TRUE(bytesOf(image()) == img) << "the image stands: no compaction";
      EXPECT_EQ(logEntries(), static_cast<long long>(n)) << "the close left the commits as they are";
    }
    ASSERT_NO_FATAL_FAILURE(bothOpens(n));
  }

  // The commits that pass the bound, the writer killed on the way: each
  // commit that returned is written down beside the folder.
  const std::uint32_t first = kBelowRewrites + 1;
  const std::string returned = folder_ + ".returned";
  auto note = [&](std::uint32_t m) {
    std::FILE* f = std::fopen(returned.c_str(), "w");
    const bool ok = f && std::fprintf(f, "%u\n", m) > 0;
    return f && std::fclose(f) == 0 && ok;
  };
  killAtEveryWrite({[&] {
                      folderFilesRestore(file_, below);
                      return note(first - 1) && id(gl_TaskConnect(folder_.c_str())) == 0;
                    },
                    [&] {
                      for (std::uint32_t m = first; m <= n; ++m)
                        if (id(commitItem(counter_, m)) || !note(m)) return false;
                      return id(gl_TaskDisconnect()) == 0;
                    },
                    [&] {
                      std::uint32_t done = 0;
                      if (std::FILE* f = std::fopen(returned.c_str(), "r")) {
                        EXPECT_EQ(std::fscanf(f, "%u", &done), 1);
                        std::fclose(f);
                      }
                      const auto killed = folderFiles(file_);
                      ASSERT_NO_FATAL_FAILURE(open());
                      const std::vector<std::uint32_t> now = items(counter_);
                      ASSERT_NO_FATAL_FAILURE(close());
                      folderFilesRestore(file_, killed);
                      const std::uint32_t held = static_cast<std::uint32_t>(now.size());
                      EXPECT_TRUE(held == done || held == done + 1) << held << " items, " << done << " returned";
                      EXPECT_EQ(now, oneTo(held));
                      // The next writer commits one more item and dies too.
                      ASSERT_NO_FATAL_FAILURE(dies(held + 1));
                      ASSERT_NO_FATAL_FAILURE(bothOpens(held + 1, false));
                    }},
                   [](std::uint64_t w, std::uint64_t total) { return w <= 2 || w % 7 == 0 || w == total; });
}

// A writer killed at any write of a close that leaves its commits in the
// log, of one that settles them, and of one that compacts: every commit is
// there at the next open. Unkilled, each close did what its case says.
TEST_F(FolderClose, AWriterKilledWhileItClosesLeavesEveryCommitWhetherTheCloseCompactsOrNot) {
  ASSERT_NO_FATAL_FAILURE(build(false));
  const long long objects = tableObjects();
  // A new object of size varied bytes, in a transaction of its own.
  auto made = [](std::uint32_t size) {
    TvTransaction t = 0;
    std::uint64_t o = 0;
    if (id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION))) return false;
    if (id(tms_ObjectCreate(t, kItemKind, size, 0, &o))) {
      gl_TransactionAbort(t);
      return false;
    }
    return id(gl_TransactionCommit(t)) == 0 && writeBulk(o, 7, size);
  };
  struct Case {
    const char* what;
    std::uint32_t commits;  // made in the session before its close
    std::uint32_t made;     // then an object of this many varied bytes (0: none)
    bool bulk;              // and the bulk record written anew (a rewrite past half the image)
    bool settles;           // the close settles (the commits were few, their entries large)
    bool compacts;          // the close compacts (the settled entry past its share of the image)
  };
  const Case cases[] = {{"one commit, left in the log", 1, 0, false, false, false},
                        {"many commits, left in the log", 48, 0, false, false, false},
                        {"few commits of many bytes, settled by the close", 8, 48 * 1024, false, true, false},
                        {"few commits and a large record written anew, settled", 8, 0, true, true, false},
                        {"few commits and a large object made, settled and compacted", 8, 160 * 1024, false, true,
                         true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto session = [&] {
      return commitItems(counter_, 1, c.commits) && (!c.made || made(c.made)) && (!c.bulk || writeBulk(bulk_, 5));
    };
    killAtEveryWrite({[&] { return id(gl_TaskConnect(folder_.c_str())) == 0 && session(); },
                  [&] { return id(gl_TaskDisconnect()) == 0; },
                  [&] {
                    ASSERT_NO_FATAL_FAILURE(open());
                    EXPECT_EQ(items(counter_), oneTo(c.commits));
                    ASSERT_NO_FATAL_FAILURE(close());
                    restore();
                  },
                  40});
    open();
    ASSERT_TRUE(session());
    close();
    EXPECT_EQ(tableObjects(), objects + (c.compacts ? c.commits + 1 : 0));
    EXPECT_EQ(bytesOf(image()) != img, c.compacts) << "a compaction exactly when the settled log is large";
    EXPECT_EQ(logEntries(), c.compacts ? 0 : c.settles ? 1 : c.commits + (c.made ? 2 : 0));
    EXPECT_EQ(standing(), c.settles ? (c.bulk ? 2 : 1) : 0) << "the counter's record (and the bulk's), once settled";
    restore();
  }
}

// The lists naming each page's objects, which an image holds beside its rows
// (an index of its key lists that only a deletion reads), move no bound of
// the log: a close compacts after the same session over the image of the
// same store with or without them alike. The store: a chart of many named
// blocks (key entries of small records: the lists a sizeable share of the
// image). The session makes one object of varied bytes, so that the log's
// settled entry is past a quarter of the image's rows but not of the image
// with the lists, or below both.
TEST_F(FolderClose, TheListsNamingTheImagesObjectsMoveNoBoundOfTheLog) {
  constexpr int kBlocks = 240;
  // The folder built anew with an image of the version asked (0: the
  // default, with the lists; 4: without them); the image's bytes.
  auto built = [&](int version) -> std::size_t {
    folderFilesRestore(file_, {});
    quassel_ctl_ImageVersionSet(version);
    open();
    const tvtest::Plant p = tvtest::makePlant(CF_Y5);
    const std::uint64_t type = tvtest::makeBlockType(p.cpu, "VALVE", {{"IN1"}}, {{"OUT"}});
    const std::uint64_t chart = tvtest::makeChart(p.cpu, "FIC_200", 0, 1, "many blocks");
    for (int b = 0; b < kBlocks; ++b)
      tvtest::makeBlock(chart, type, ("V" + std::to_string(b)).c_str(), 0, static_cast<std::uint16_t>(1 + b % 40),
                        static_cast<std::uint16_t>(1 + b / 40));
    close();
    quassel_ctl_ImageVersionSet(0);
    return bytesOf(image()).size();
  };
  const std::size_t rows = built(4), withLists = built(0);
  ASSERT_GT(withLists, rows + 8 * 1024) << "the lists take a sizeable share of the image";
  // The settled entry's bytes (the object's record and a few ids and sizes)
  // a quarter of the image's rows, and half a quarter of the lists' bytes
  // past or below it: far more than the few bytes by which the image of a
  // store built anew differs.
  const std::uint32_t band = static_cast<std::uint32_t>((withLists - rows) / 4);
  struct Case {
    const char* what;
    int version;
    bool past;  // the settled entry past a quarter of the image's rows
  };
  const Case cases[] = {
      {"without the lists, past a quarter", 4, true},
      {"with the lists, past a quarter of the rows", 0, true},
      {"without the lists, below a quarter", 4, false},
      {"with the lists, below a quarter", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint32_t quarter = static_cast<std::uint32_t>(built(4) / kCloseShareOfImage);
    if (c.version != 4) {
      ASSERT_GT(built(c.version), rows + 8 * 1024);
    }
    const std::uint32_t size = c.past ? quarter + band / 2 : quarter - band / 2;
    const std::string before = bytesOf(image());
    const long long objects = tableObjects();
    open();
    ASSERT_TRUE(makeLarge(size, 7));
    const std::string dump = quassel_ctl_Dump();
    close();
    EXPECT_EQ(bytesOf(image()) != before, c.past) << "a new image";
    EXPECT_EQ(tableObjects(), objects + (c.past ? 1 : 0)) << "the object folded into the tables";
    EXPECT_EQ(logEntries(), c.past ? 0 : 1) << "the settled entry";
    open();
    EXPECT_EQ(quassel_ctl_Dump(), dump);
    close();
  }
}

// A writer killed at any write of a close leaves the frames it wrote after
// the last commit in the WAL. A later writer commits over the first of them
// and dies before its own close: the frames left behind its commit are no
// damage. Each case is killed at every write of its close, whole and cut at
// a page; after each kill a process commits one more item and dies, and two
// opens after it (the first one's close folding what it must) hold every
// commit that returned.
TEST_F(FolderClose, AWriterWhoDiesAfterAKilledCloseLocksNobodyOut) {
  // Objects of varied bytes, each filling most of a page of the tables, made
  // in one transaction: a fold of them writes a page for each.
  auto fillers = [](std::uint32_t n, std::uint8_t seed) {
    TvTransaction t = 0;
    if (id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION))) return false;
    for (std::uint32_t k = 0; k < n; ++k) {
      std::uint64_t filler = 0;
      void* record = nullptr;
      if (id(tms_ObjectCreate(t, kItemKind, 3000, 0, &filler)) || id(tms_ObjectWrite(t, filler, &record))) {
        gl_TransactionAbort(t);
        return false;
      }
      for (std::uint32_t i = 8; i < 3000; ++i)
        static_cast<unsigned char*>(record)[i] = static_cast<unsigned char>((i * 7 + k * 13 + seed) % 251);
    }
    return id(gl_TransactionCommit(t)) == 0;
  };
  // A session's commits: items 1 to n, then fillers or an object as large as
  // the bulk record made.
  auto commits = [&](std::uint32_t n, bool filled, std::uint32_t bulkSize) {
    return commitItems(counter_, 1, n) && (filled ? fillers(4, 1) : makeLarge(bulkSize, 3));
  };
  struct Case {
    const char* what;
    std::uint32_t bulkSize;  // of the folder built for the case: its image about as large
    int version;             // of the image built (0: the default, pages)
    bool deadWriter;         // a writer that made the commits died before the session
    bool compacts;           // unkilled, the close writes a new image (else it leaves the log)
    bool fillerAfter = false;  // the session over the dead writer's log makes a filler
    bool standingBefore = false;  // a session before it left the bulk record standing as a rewrite
  };
  // A large image: the fillers are a small share of it, and their close
  // compacts nothing.
  const Case cases[] = {
      {"a close that leaves its commits in the log", 128 * 1024, 0, false, false},
      {"a close that compacts after a large object made", 16 * 1024, 0, false, true},
      // The compaction folds the log under the rewrites, which stand.
      {"a close that compacts with rewrites standing", 16 * 1024, 0, false, true, false, true},
      // An image of the first version is loaded whole: the open loads the
      // dead writer's commits, and its close leaves them in the log.
      {"an open over a dead writer's log, then its close", 128 * 1024, 1, true, false},
      // Its commit settles the dead writer's entries (read back from the
      // log) with the session's filler (from the store), the bound of a
      // commit's settle set to one entry: the counter's record goes out of
      // the log as a standing rewrite, the rest into one entry.
      {"an open of pages over a dead writer's log, then a commit that settles it", 128 * 1024, 0, true, false, true},
  };
  constexpr std::uint32_t kItems = 4;
  // The writes killed: the first ones (the image, the first frames' headers
  // and pages), then every fifth (frames' headers and pages in turn, the
  // checkpoint's pages of the file), and the last.
  auto tried = [](std::uint64_t n, std::uint64_t total) { return n <= 4 || n % 5 == 0 || n == total; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folderFilesRestore(file_, {});
    quassel_ctl_ImageVersionSet(c.version);
    ASSERT_NO_FATAL_FAILURE(build(false, c.bulkSize));
    quassel_ctl_ImageVersionSet(0);
    const bool filled = c.bulkSize > 64 * 1024;
    if (c.deadWriter) {
      pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0)
        ::_exit(id(gl_TaskConnect(folder_.c_str())) == 0 && commits(kItems, filled, c.bulkSize) ? 0 : 3);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    if (c.standingBefore) {
      open();
      ASSERT_TRUE(writeBulk(bulk_, 9, c.bulkSize));
      close();
      ASSERT_EQ(standing(), 1) << "the bulk record settled by the close";
    }
    const std::map<std::string, std::string> start = folderFiles(file_);
    const long long objects = tableObjects();
    // (The filler's commit settles: the bound set for it alone.)
    auto settling = [&] {
      quassel_ctl_SettleBoundSet(0, 1);
      const bool ok = fillers(1, 9);
      quassel_ctl_SettleBoundSet(0, 0);
      return ok;
    };
    auto before = [&] {
      return id(gl_TaskConnect(folder_.c_str())) == 0 &&
             (c.deadWriter ? !c.fillerAfter || settling() : commits(kItems, filled, c.bulkSize));
    };
    auto work = [&] { return id(gl_TaskDisconnect()) == 0; };
    // Unkilled, the close does what the case says.
    ASSERT_TRUE(before() && work());
    EXPECT_EQ(bytesOf(image()) != start.at(".image"), c.compacts);
    if (c.compacts) {
      EXPECT_GE(tableObjects(), objects + kItems) << "the compaction took the commits into the tables";
    } else {
      EXPECT_EQ(tableObjects(), objects) << "the close left the commits in the log";
    }
    if (c.standingBefore) {
      EXPECT_EQ(standing(), 2) << "the bulk's and the counter's records stand over the new image";
    }
    if (c.fillerAfter) {
      EXPECT_EQ(logEntries(), 1) << "the dead writer's entries and the session's settled into one by the commit";
      EXPECT_EQ(standing(), 1) << "the counter's record";
    }
    folderFilesRestore(file_, start);
    killAtEveryWrite({c.deadWriter ? std::function<bool()>([] { return true; }) : before,
                      c.deadWriter ? std::function<bool()>([&] { return before() && work(); }) : work,
                      [&] {
                        ASSERT_NO_FATAL_FAILURE(dies(kItems + 1));
                        for (int round = 0; round < 2; ++round) {
                          SCOPED_TRACE(round ? "the second open" : "the first open");
                          ASSERT_NO_FATAL_FAILURE(open());
                          EXPECT_EQ(items(counter_), oneTo(kItems + 1));
                          ASSERT_NO_FATAL_FAILURE(close());
                        }
                        folderFilesRestore(file_, start);
                      }},
                     tried);
  }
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

// A page of the tables that no fold touches (the inverse links: the items'
// commits never change them) is damaged while the image stands. The user
// works on: the closes leave the commits in the log. A later session is killed at any write of its commits and
// of its close, which compacts (a new image, the log folded under it): each
// open after it loads every commit that returned, and the folder keeps
// working (its own close leaves the log or compacts past the damage). The
// tables alone (the image gone) are refused and left as they were.
TEST_F(FolderClose, ATablePageDamagedBehindTheImageNeverLocksTheFolderOut) {
  ASSERT_NO_FATAL_FAILURE(build(true));
  const std::uint32_t root = rootPage(file_, "inverses");
  ASSERT_GT(root, 1u);
  std::string damaged = bytesOf(file_);
  damaged[std::size_t(root - 1) * 4096 + 2000] ^= 0x10;
  writeFile(file_, damaged);
  const long long objects = tableObjects();

  open();
  ASSERT_EQ(id(commitItem(counter_, 1)), 0u);
  close();
  EXPECT_EQ(tableObjects(), objects) << "left in the log";
  open();
  EXPECT_EQ(items(counter_), oneTo(1));
  ASSERT_TRUE(commitItems(counter_, 2, 48));
  close();
  EXPECT_EQ(tableObjects(), objects) << "left in the log";
  EXPECT_EQ(bytesOf(image()), img);
  keep();

  // Killed: the commits up to 64, a large object made, the close.
  std::uint32_t lowest = 64;
  killAtEveryWrite({[&] { return id(gl_TaskConnect(folder_.c_str())) == 0; },
                [&] { return commitItems(counter_, 49, 64) && makeLarge(kBulk, 7) && id(gl_TaskDisconnect()) == 0; },
                [&] {
                  ASSERT_NO_FATAL_FAILURE(open());
                  const std::vector<std::uint32_t> found = items(counter_);
                  EXPECT_GE(found.size(), 48u);
                  EXPECT_EQ(found, oneTo(static_cast<std::uint32_t>(found.size())));
                  lowest = std::min<std::uint32_t>(lowest, static_cast<std::uint32_t>(found.size()));
                  const std::string dump = quassel_ctl_Dump();
                  ASSERT_NO_FATAL_FAILURE(close());
                  ASSERT_NO_FATAL_FAILURE(open());
                  EXPECT_EQ(quassel_ctl_Dump(), dump) << "the folder opens again after its own close";
                  ASSERT_NO_FATAL_FAILURE(close());
                  restore();
                },
                24});
  EXPECT_LT(lowest, 64u) << "kills fell among the commits";

  // Unkilled: the close compacts past the damage.
  open();
  ASSERT_TRUE(commitItems(counter_, 49, 64));
  ASSERT_TRUE(makeLarge(kBulk, 7));
  const std::string dump = quassel_ctl_Dump();
  close();
  EXPECT_NE(bytesOf(image()), img) << "a new image";
  EXPECT_EQ(logEntries(), 0);
  open();
  EXPECT_EQ(quassel_ctl_Dump(), dump);
  close();

  // The tables alone hold the damaged page: refused, the files unchanged.
  const std::string copy = base_ + "/tables";
  fs::create_directories(copy);
  fs::copy_file(file_, copy + "/charts.db");
  const std::string tables = bytesOf(copy + "/charts.db");
  EXPECT_EQ(id(gl_TaskConnect(copy.c_str())), TMS_DB_DAMAGED);
  EXPECT_EQ(bytesOf(copy + "/charts.db"), tables);
}

}  // namespace
}  // namespace project_folder_close_test
