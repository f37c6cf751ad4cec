// The database file of a project folder beside SQLite doing the same work
// directly: a top-level commit of 10 changed objects against a 10-row SQLite
// transaction (both WAL, synchronous=FULL), and the reopen of a database of
// 1,000,000 objects against a full read of the same file's tables.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <quassel.h>
#include <talvex/talvex.h>

#include "quassel/control.h"

namespace {

// The SQLite side of the commit comparison binds the same kind and a blob of the same length as
// the objects made by fill, so both sides write records of equal size.
constexpr std::uint16_t kKind = 0x7F10;
constexpr std::uint16_t kLink = 0x7F11;
constexpr std::uint32_t kRecord = 200;

// Answers a path one level below a fresh unique directory, or an empty string when mkdtemp fails.
// mkdtemp fills in the X characters in place, hence the writable array. The last level is only
// named here, not created; clean-up removes parent_path, which takes the unique directory with it.
std::string tempFolder(const char* name) {
  char pattern[] = "/tmp/talvex-bench-XXXXXX";
  if (!::mkdtemp(pattern)) return {};
  return std::string(pattern) + "/" + name;
}

bool ok(std::uint64_t r) { return rms_ErrorIdGet(r) == 0; }

// n objects of 200 bytes, each a child of one of parents objects, committed
// in one transaction; the ids in order.
std::vector<std::uint64_t> fill(std::size_t n, std::size_t parents) {
  std::vector<std::uint64_t> ids;
  TvTransaction t = 0;
  if (!ok(gl_TransactionBegin(&t, TV_OWN_TRANSACTION))) return ids;
  std::vector<std::uint64_t> heads;
  for (std::size_t i = 0; i < n; ++i) {
    // The owners are the first objects made. Object 0 has none; while heads still grows, i equals
    // its size, so i % size is 0 and the other owners hang under object 0. With 10 parents, object
    // 13 then goes under heads[3].
    std::uint64_t owner = heads.empty() ? 0 : heads[i % heads.size()];
    std::uint64_t id = 0;
    if (!ok(tms_ObjectCreate(t, kKind, kRecord, owner, &id))) break;
    void* record = nullptr;
    tms_ObjectWrite(t, id, &record);
    std::memcpy(static_cast<char*>(record) + 8, &i, sizeof i);
    if (owner) tms_PcLinkInsert(t, kLink, id, 0, owner, 0);
    if (heads.size() < parents) heads.push_back(id);
    ids.push_back(id);
  }
  gl_TransactionCommit(t);
  return ids;
}

void BM_ProjectCommitOf10ChangedObjects(benchmark::State& state) {
  std::string folder = tempFolder("plant");
  if (!ok(gl_TaskConnect(folder.c_str()))) {
    state.SkipWithError("connect");
    return;
  }
  std::vector<std::uint64_t> ids = fill(1000, 10);
  std::uint64_t round = 0;
  for (auto _ : state) {
    TvTransaction t = 0;
    gl_TransactionBegin(&t, TV_OWN_TRANSACTION);
    for (int i = 0; i < 10; ++i) {
      void* record = nullptr;
      // Round 0 writes objects 0 to 9, round 1 objects 10 to 19, and with 1,000 ids round 100
      // starts over at 0, so the ten of one commit are distinct. The round goes to bytes 16 to 23,
      // clear of the index that fill put in bytes 8 to 15.
      tms_ObjectWrite(t, ids[(round * 10 + i) % ids.size()], &record);
      std::memcpy(static_cast<char*>(record) + 16, &round, sizeof round);
    }
    if (!ok(gl_TransactionCommit(t))) state.SkipWithError("commit");
    ++round;
  }
  gl_TaskDisconnect();
  std::filesystem::remove_all(std::filesystem::path(folder).parent_path());
}
BENCHMARK(BM_ProjectCommitOf10ChangedObjects)->Unit(benchmark::kMicrosecond);

void BM_SqliteTransactionOf10Rows(benchmark::State& state) {
  std::string folder = tempFolder("direct");
  // SQLite creates the database file but not its directory.
  std::filesystem::create_directories(folder);
  sqlite3* db = nullptr;
  sqlite3_open((folder + "/direct.db").c_str(), &db);
  sqlite3_exec(db,
               "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
               "CREATE TABLE objects(id INTEGER PRIMARY KEY, kind INTEGER, owner INTEGER, record BLOB);",
               nullptr, nullptr, nullptr);
  std::vector<unsigned char> record(kRecord, 0);
  sqlite3_stmt* put = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO objects VALUES(?1, ?2, ?3, ?4)", -1, &put, nullptr);
  // Replacing by id keeps the table at 1,000 rows however many rounds run. The blob is bound
  // without a copy, so record must keep its buffer until the step has returned.
  auto row = [&](std::uint64_t id) {
    sqlite3_bind_int64(put, 1, static_cast<sqlite3_int64>(id));
    sqlite3_bind_int(put, 2, kKind);
    sqlite3_bind_int64(put, 3, 1);
    sqlite3_bind_blob(put, 4, record.data(), static_cast<int>(record.size()), SQLITE_STATIC);
    sqlite3_step(put);
    sqlite3_reset(put);
  };
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (std::uint64_t id = 1; id <= 1000; ++id) row(id);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  std::uint64_t round = 0;
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int i = 0; i < 10; ++i) {
      std::memcpy(record.data() + 16, &round, sizeof round);
      row(1 + (round * 10 + i) % 1000);
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) state.SkipWithError("commit");
    ++round;
  }
  // The statement has to go first: sqlite3_close refuses with SQLITE_BUSY while one is still open.
  sqlite3_finalize(put);
  sqlite3_close(db);
  std::filesystem::remove_all(std::filesystem::path(folder).parent_path());
}
BENCHMARK(BM_SqliteTransactionOf10Rows)->Unit(benchmark::kMicrosecond);

// One project of 1,000,000 objects (each a child of one of 1,000 parents)
// shared by the two reopen benchmarks.
struct BigProject {
  std::string folder = tempFolder("big");
  BigProject() {
    if (ok(gl_TaskConnect(folder.c_str()))) {
      fill(1000000, 1000);
      gl_TaskDisconnect();
    }
  }
  ~BigProject() {
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(folder).parent_path(), ec);
  }
};
const std::string& bigProject() {
  // Built on the first call, so the million objects are made only if a reopen benchmark runs, and
  // before its timed loop. The folder goes when the program exits.
  static BigProject big;
  return big.folder;
}

void BM_ProjectReopenOf1MObjects(benchmark::State& state) {
  const std::string& folder = bigProject();
  for (auto _ : state) {
    if (!ok(gl_TaskConnect(folder.c_str()))) state.SkipWithError("connect");
    state.PauseTiming();
    if (quassel_ctl_ObjectCount() != 1000000) state.SkipWithError("count");
    gl_TaskDisconnect();  // frees the store: not part of opening
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ProjectReopenOf1MObjects)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same file read directly: every row of the objects and links tables.
void BM_SqliteFullReadOf1MObjects(benchmark::State& state) {
  const std::string& folder = bigProject();
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2((folder + "/charts.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::uint64_t sum = 0, rows = 0;
    for (const char* sql : {"SELECT id, kind, owner, record FROM objects", "SELECT kind, parent, child, next FROM links"}) {
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
      while (sqlite3_step(s) == SQLITE_ROW) {
        sum += static_cast<std::uint64_t>(sqlite3_column_int64(s, 0) + sqlite3_column_int64(s, 2));
        sum += static_cast<std::uint64_t>(sqlite3_column_bytes(s, 3));
        ++rows;
      }
      sqlite3_finalize(s);
    }
    sqlite3_close(db);
    benchmark::DoNotOptimize(sum);
    // rows counts both queries together, so this is a lower bound and not an exact count.
    if (rows < 1000000) state.SkipWithError("rows");
  }
}
BENCHMARK(BM_SqliteFullReadOf1MObjects)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
