// The bare objects of the project folder tests: a counter with its items,
// each commit adding item n under the counter and setting it to n in one
// transaction, so that a reopened folder shows whether every commit, and
// only whole ones, survived; and a writer killed at writes of the folder's
// files.
#pragma once

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <talvex/talvex.h>

#include "quassel.h"
#include "quassel/control.h"
#include "support/project_files.h"

namespace tvproject {

inline std::uint32_t itemsId(std::uint64_t r) { return rms_ErrorIdGet(r); }

// The files of a project folder's database file, kept to compare or put back
// (an empty WAL counts as none: opening the file in WAL mode makes one).
inline std::map<std::string, std::string> folderFiles(const std::string& file) {
  std::map<std::string, std::string> out;
  for (const char* name : {"", "-wal", ".image"})
    if (std::filesystem::exists(file + name) && (name[0] != '-' || std::filesystem::file_size(file + name) > 0))
      out[name] = tvtest::bytesOf(file + name);
  return out;
}
inline void folderFilesRestore(const std::string& file, const std::map<std::string, std::string>& kept) {
  for (const char* name : {"", "-wal", "-shm", ".image", ".image.new"}) std::filesystem::remove(file + name);
  for (const auto& [name, bytes] : kept) tvtest::writeFile(file + name, bytes);
}

// Names in meta the checksum an image's bytes end with, as a compaction
// does for the image it writes (the stamp stays): a crafted image then
// stands as the folder's image.
inline void nameImageSum(const std::string& file, const std::string& image) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, "talvex-unix"), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE meta SET value = ?1 WHERE name = 'image_sum'", -1, &s, nullptr),
            SQLITE_OK);
  sqlite3_bind_blob(s, 1, image.data() + image.size() - 8, 8, SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
  EXPECT_EQ(sqlite3_changes(db), 1);
  sqlite3_finalize(s);
  sqlite3_close(db);
}

inline constexpr std::uint16_t kItemKind = 0x7F01;  // bare objects of these tests
inline constexpr std::uint16_t kItemLink = 0x7F02;

// A counter object with its items: each commit adds item n (its record holds
// n) under the counter and sets the counter to n, all in one transaction.
inline std::uint64_t makeCounter() {
  TvTransaction t = 0;
  EXPECT_EQ(itemsId(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
  std::uint64_t counter = 0;
  EXPECT_EQ(itemsId(tms_ObjectCreate(t, kItemKind, 16, 0, &counter)), 0u);
  EXPECT_EQ(itemsId(gl_TransactionCommit(t)), 0u);
  return counter;
}

inline std::uint64_t addItem(std::uint64_t counter, std::uint32_t n, TvTransaction t) {
  std::uint64_t item = 0;
  void* record = nullptr;
  std::uint64_t r = tms_ObjectCreate(t, kItemKind, 16, counter, &item);
  if (itemsId(r) == 0) r = tms_ObjectWrite(t, item, &record);
  if (itemsId(r) == 0) std::memcpy(static_cast<char*>(record) + 8, &n, 4);
  if (itemsId(r) == 0) r = tms_PcLinkInsert(t, kItemLink, item, 0, counter, 0);
  if (itemsId(r) == 0) r = tms_ObjectWrite(t, counter, &record);
  if (itemsId(r) == 0) std::memcpy(static_cast<char*>(record) + 8, &n, 4);
  return r;
}

// One transaction adding item n; the commit's result.
inline std::uint64_t commitItem(std::uint64_t counter, std::uint32_t n) {
  TvTransaction t = 0;
  std::uint64_t r = gl_TransactionBegin(&t, TV_OWN_TRANSACTION);
  if (itemsId(r)) return r;
  r = addItem(counter, n, t);
  if (itemsId(r)) {
    gl_TransactionAbort(t);
    return r;
  }
  return gl_TransactionCommit(t);
}

inline std::uint32_t counterValue(std::uint64_t counter) {
  TvTransaction t = 0;
  EXPECT_EQ(itemsId(tms_TransactionBegin(TV_OWN_TRANSACTION, TM_READ, &t)), 0u);
  const void* record = nullptr;
  std::uint32_t n = ~0u;
  if (itemsId(tms_ObjectRead(t, counter, &record)) == 0) std::memcpy(&n, static_cast<const char*>(record) + 8, 4);
  tms_TransactionAbort(t);
  return n;
}

// The numbers of the items under the counter, in link order.
inline std::vector<std::uint32_t> items(std::uint64_t counter) {
  std::vector<std::uint32_t> out;
  TvTransaction t = 0;
  EXPECT_EQ(itemsId(tms_TransactionBegin(TV_OWN_TRANSACTION, TM_READ, &t)), 0u);
  std::uint8_t cursor[16] = {};
  std::uint64_t child = 0;
  for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t r = tms_PcLinkNext(t, mode, kItemLink, counter, cursor, &child);
    if (itemsId(r) != 0 && itemsId(r) != TMS_LINK_LAST) break;
    const void* record = nullptr;
    std::uint32_t n = ~0u;
    if (itemsId(tms_ObjectRead(t, child, &record)) == 0) std::memcpy(&n, static_cast<const char*>(record) + 8, 4);
    out.push_back(n);
    if (itemsId(r) == TMS_LINK_LAST) break;
  }
  tms_TransactionAbort(t);
  return out;
}

inline std::vector<std::uint32_t> oneTo(std::uint32_t n) {
  std::vector<std::uint32_t> v;
  if (n > 100000) return {n};  // no counter: nothing sensible to expect
  for (std::uint32_t i = 1; i <= n; ++i) v.push_back(i);
  return v;
}

// A writer killed during a write of the database's files, at writes spread
// over what it does after arming (every one when they are few), each time
// twice: before the write, and with the write cut at a page of the cache.
// The work is run once first to count its writes; after each kill the folder
// must open with what check expects, and the work ends by itself when the
// kill is armed past its last write.
struct KillRun {
  std::function<bool()> before;  // in the child, before the kill is armed: false ends it with status 3
  std::function<bool()> work;    // the work during which the kill falls: false ends it with status 4
  std::function<void()> check;   // in the test, after the child ended
  std::uint64_t points = 1000;   // at most so many writes are tried
};
// With tried, the writes tried are those it takes (write n of total), and
// points is not used.
inline void killAtEveryWrite(const KillRun& k,
                             const std::function<bool(std::uint64_t n, std::uint64_t total)>& tried = {}) {
  // Runs the work in a child killed at write n (0: not killed); whether it was.
  auto runChild = [&](std::uint64_t n, int torn, std::uint64_t* writes) {
    int counted[2];
    EXPECT_EQ(::pipe(counted), 0);
    pid_t child = ::fork();
    EXPECT_GE(child, 0);
    if (child == 0) {
      ::close(counted[0]);
      if (!k.before()) ::_exit(3);
      const std::uint64_t start = quassel_ctl_FileWrites();
      quassel_ctl_KillAtFileWrite(static_cast<int>(n), torn);
      if (!k.work()) ::_exit(4);
      const std::uint64_t done = quassel_ctl_FileWrites() - start;
      ::_exit(::write(counted[1], &done, sizeof done) == sizeof done ? 0 : 5);
    }
    ::close(counted[1]);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    if (writes && ::read(counted[0], writes, sizeof *writes) != sizeof *writes) *writes = 0;
    ::close(counted[0]);
    if (WIFSIGNALED(status)) EXPECT_EQ(WTERMSIG(status), SIGKILL);
    else EXPECT_EQ(WEXITSTATUS(status), 0);
    return WIFSIGNALED(status);
  };
  std::uint64_t total = 0;
  ASSERT_FALSE(runChild(0, 0, &total));
  ASSERT_NO_FATAL_FAILURE(k.check());
  ASSERT_GT(total, 0u) << "the work wrote nothing";
  const std::uint64_t step = tried ? 1 : std::max<std::uint64_t>(1, total / k.points);
  for (std::uint64_t n = 1; n <= total; n += step) {
    if (tried && !tried(n, total)) continue;
    for (int torn = 0; torn < 2; ++torn) {
      SCOPED_TRACE("killed at write " + std::to_string(n) + " of " + std::to_string(total) +
                   (torn ? ", cut at a page" : ""));
      EXPECT_TRUE(runChild(n, torn, nullptr));
      ASSERT_NO_FATAL_FAILURE(k.check());
    }
  }
}

}  // namespace tvproject
