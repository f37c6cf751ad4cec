// Committing to a project folder: each commit's log entry keeps every byte of
// the records it holds, whatever their runs of zeros; the WAL is checkpointed
// while it is small and then written from its start again, so that it does
// not grow with the number of commits; and a writer killed at any write of a
// session whose commits cross those checkpoints loses no commit that
// returned.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "counter_items.h"
#include "support/project_files.h"

namespace project_folder_commit_test {
namespace {

namespace fs = std::filesystem;
using namespace tvproject;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

class FolderCommit : public tvtest::ProjectFilesFixture {
 protected:
  void open() { ASSERT_EQ(id(gl_TaskConnect(folder_.c_str())), 0u); }
  void close() { ASSERT_EQ(id(gl_TaskDisconnect()), 0u); }
  std::string wal() const { return file_ + "-wal"; }
  long long walBytes() const {
    struct stat st;
    return ::stat(wal().c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
  }
};

// A record's bytes after its kind, by case.
struct Shape {
  const char* what;
  std::vector<std::uint8_t> bytes;
};
std::vector<std::uint8_t> repeat(std::size_t n, std::uint8_t b) { return std::vector<std::uint8_t>(n, b); }
std::vector<std::uint8_t> joined(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Bytes where about one in rate is not zero, at places drawn from seed.
std::vector<std::uint8_t> sparse(std::size_t n, unsigned rate, unsigned seed) {
  std::vector<std::uint8_t> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    if ((seed >> 16) % rate == 0) out[i] = static_cast<std::uint8_t>((seed >> 8) | 1);
  }
  return out;
}

// Objects whose records hold runs of zeros of every length that matters to
// the log's encoding (a run of zeros is kept as its length once it is four
// long; shorter ones stay among the other bytes), at the start, the middle
// and the end of the record, are committed one per transaction by a writer
// that dies without closing: the next open loads them from the log, each
// record byte for byte.
TEST_F(FolderCommit, EveryRecordComesBackFromTheLogByteForByte) {
  const std::vector<Shape> shapes = {
      {"the kind alone", {}},
      {"all zero", repeat(61, 0)},
      {"no zero", repeat(45, 0xA5)},
      {"one to three zeros between other bytes",
       joined({{7}, repeat(1, 0), {7}, repeat(2, 0), {7}, repeat(3, 0), {7}})},
      {"exactly four zeros in the middle", joined({repeat(5, 3), repeat(4, 0), repeat(5, 3)})},
      {"ends in four zeros", joined({repeat(9, 3), repeat(4, 0)})},
      {"ends in three zeros", joined({repeat(9, 3), repeat(3, 0)})},
      {"ends in one zero", joined({repeat(9, 3), repeat(1, 0)})},
      {"ends in a byte after many zeros", joined({repeat(37, 0), {9}})},
      {"zeros not a whole number of words", joined({{1}, repeat(13, 0), {2}, repeat(7, 0), {3}, repeat(21, 0)})},
      {"a zero after three other bytes, three times", joined({{1, 2, 3, 0}, {1, 2, 3, 0}, {1, 2, 3, 0}, {4}})},
      {"a large sparse record", sparse(6000, 5, 17)},
      {"a large record, mostly other bytes", sparse(3000, 1, 3)},
  };
  open();
  const std::uint64_t counter = makeCounter();
  close();
  open();
  close();  // the image written, the log empty

  std::vector<std::uint64_t> ids(shapes.size());
  int done[2];
  ASSERT_EQ(::pipe(done), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (id(gl_TaskConnect(folder_.c_str())) != 0) ::_exit(3);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      TvTransaction t = 0;
      void* record = nullptr;
      const std::vector<std::uint8_t>& b = shapes[i].bytes;
      if (id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)) ||
          id(tms_ObjectCreate(t, kItemKind, static_cast<std::uint32_t>(2 + b.size()), counter, &ids[i])) ||
          id(tms_ObjectWrite(t, ids[i], &record)))
        ::_exit(4);
      if (!b.empty()) std::memcpy(static_cast<char*>(record) + 2, b.data(), b.size());
      if (id(gl_TransactionCommit(t))) ::_exit(5);
    }
    const auto bytes = static_cast<ssize_t>(ids.size() * sizeof ids[0]);
    ::_exit(::write(done[1], ids.data(), static_cast<std::size_t>(bytes)) == bytes ? 0 : 6);  // no close
  }
  ::close(done[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
  ASSERT_EQ(::read(done[0], ids.data(), ids.size() * sizeof ids[0]),
            static_cast<ssize_t>(ids.size() * sizeof ids[0]));
  ::close(done[0]);

  open();
  TvTransaction t = 0;
  ASSERT_EQ(id(tms_TransactionBegin(TV_OWN_TRANSACTION, TM_READ, &t)), 0u);
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    SCOPED_TRACE(shapes[i].what);
    const void* record = nullptr;
    ASSERT_EQ(id(tms_ObjectRead(t, ids[i], &record)), 0u);
    const std::vector<std::uint8_t>& b = shapes[i].bytes;
    std::uint16_t kind = 0;
    std::memcpy(&kind, record, 2);
    EXPECT_EQ(kind, kItemKind);
    EXPECT_EQ(std::vector<std::uint8_t>(static_cast<const std::uint8_t*>(record) + 2,
                                        static_cast<const std::uint8_t*>(record) + 2 + b.size()),
              b);
  }
  tms_TransactionAbort(t);
  close();
}

// Many small commits in one session: the WAL is checkpointed while it holds
// few pages and then written from its start again, so it never holds more
// than a few dozen pages, however many commits there are; every commit is
// there at the next open, after a close and after a writer that died.
TEST_F(FolderCommit, TheWalStaysSmallOverManyCommits) {
  constexpr std::uint32_t kCommits = 400;
  constexpr long long kFrame = 24 + 4096;
  open();
  const std::uint64_t counter = makeCounter();
  close();
  for (bool dies : {false, true}) {
    SCOPED_TRACE(dies ? "the writer dies" : "the writer closes");
    open();
    const std::uint32_t from = counterValue(counter) + 1;
    close();
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (id(gl_TaskConnect(folder_.c_str())) != 0) ::_exit(3);
      long long most = 0;
      for (std::uint32_t n = from; n < from + kCommits; ++n) {
        if (id(commitItem(counter, n)) != 0) ::_exit(4);
        most = std::max(most, walBytes());
      }
      // Far fewer pages than commits: the WAL was written from its start again.
      if (most > 32 + 96 * kFrame) ::_exit(5);
      if (!dies && id(gl_TaskDisconnect()) != 0) ::_exit(6);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the writer was killed";
    ASSERT_EQ(WEXITSTATUS(status), 0) << (WEXITSTATUS(status) == 5 ? "the WAL grew with the commits" : "");
    open();
    EXPECT_EQ(items(counter), oneTo(from + kCommits - 1));
    close();
  }
}

// A writer killed at any write of a session of small commits that crosses
// several checkpoints of the WAL (and the WAL's new start after each): the
// next open holds every commit that returned before the kill, at most the
// one after it, and never part of one.
TEST_F(FolderCommit, AWriterKilledAcrossTheCheckpointsOfItsCommitsLosesNothing) {
  constexpr std::uint32_t kCommits = 160;
  open();
  const std::uint64_t counter = makeCounter();
  close();
  const std::string file = tvtest::bytesOf(file_), image = tvtest::bytesOf(file_ + ".image");
  const std::string reported = base_ + "/reported";
  // The number of the last commit that returned, written after each (not a
  // write of the database's files: never a kill point).
  auto report = [&](std::uint32_t n) {
    const int fd = ::open(reported.c_str(), O_WRONLY | O_CREAT, 0644);
    const bool ok = fd >= 0 && ::pwrite(fd, &n, sizeof n, 0) == sizeof n;
    if (fd >= 0) ::close(fd);
    return ok;
  };
  killAtEveryWrite({[&] { return report(0) && id(gl_TaskConnect(folder_.c_str())) == 0; },
                    [&] {
                      for (std::uint32_t n = 1; n <= kCommits; ++n)
                        if (id(commitItem(counter, n)) != 0 || !report(n)) return false;
                      return true;
                    },
                    [&] {
                      std::uint32_t last = ~0u;
                      const std::string r = tvtest::bytesOf(reported);
                      ASSERT_EQ(r.size(), sizeof last);
                      std::memcpy(&last, r.data(), sizeof last);
                      ASSERT_NO_FATAL_FAILURE(open());
                      const std::uint32_t found = counterValue(counter);
                      EXPECT_GE(found, last) << "a commit that returned is missing";
                      EXPECT_LE(found, last + 1) << "more commits than the writer made";
                      EXPECT_EQ(items(counter), oneTo(found)) << "half a transaction";
                      ASSERT_NO_FATAL_FAILURE(close());
                      fs::remove(wal());
                      fs::remove(file_ + "-shm");
                      fs::remove(file_ + ".image.new");
                      tvtest::writeFile(file_, file);
                      tvtest::writeFile(file_ + ".image", image);
                    },
                    60});
}

}  // namespace
}  // namespace project_folder_commit_test
