// The database file of a project folder.
//
// Tables: meta (format, data version, next id, the image's stamp and
// checksum, how far the tables hold the log), objects (id, kind, owner,
// record), links (link kind, child, parent, next child), inverses (kind, id,
// other end; one row per direction), keys (owner, key kind, text, id, entry
// data) and log (one entry per commit since the last compaction). The file is
// in WAL mode with synchronous=FULL: a commit that returned is on disk.
//
// A commit writes one log entry: the state after the commit of every row it
// touched, in one checksummed blob, so that a small commit changes one page
// of the file; the WAL is checkpointed while it is small and then written
// from its start again, so that a commit's sync rarely has to write a new
// size of the WAL too. Beside the file, the image (charts.db.image) holds
// every row of the four tables, cut into checked pages of objects and key lists
// (image_pages.h), so that an open reads one file instead of the tables row
// by row, then puts the whole log over them; or reads only its header and
// directories and hands out one part at a time (with the log over it) to a
// store that builds each when it is first read. An image of the first
// version (each table's rows in turn, one checksum over all) still loads.
// Putting an entry over rows that already hold it changes nothing (an entry
// holds whole rows, and every later change of them is in a later entry), so
// the log goes over the image and over the tables alike, however far each
// holds it.
//
// While an image stands the commits are settled beside it, in one
// transaction, by the commit that takes the entries since the last settle
// past a bound (or by the close, for a few large ones): the records of
// objects the image holds go out of the log into the table of standing
// rewrites (one row per object, replaced when written again), everything
// else the log held stays in it as one entry. The rows come from the entries
// the log held at the open (or the session's last settle) and, for the rows
// the session wrote since, from the store: the session's own entries are not
// read again. Below the bound a close writes nothing but SQLite's checkpoint
// of the WAL. An open then reads that one entry and the entries after it
// (below the bound, whether a writer closed or died), and a page built on first use
// reads its own standing rewrites; an eager load, a fold and the tables read
// in place of a damaged part read them all, under the log. (A mark in meta
// of how far the tables hold the log, which an earlier version wrote at its
// closes, spares the compaction's fold those entries; a settle drops it.)
// Once the settled log holds more than a share of the image's bytes, or the
// standing rewrites half of them (at a close, or after a commit's settle
// for the rewrites), or the log more than kFoldBytes and the image (at a
// commit), or at a close when no image stands, the store
// is compacted: its image under a new random stamp is
// written and synced under a temporary name; one SQLite transaction reads and
// empties the log, folds its rows into the tables (on the pages the log
// freed) and names the new image in meta (stamp and checksum); the image is
// renamed into place. The rewrite of every row
// is so paid for by a share of the store in changes. A crash before that
// transaction leaves the old image standing with the log; a crash after it
// leaves the new one under its temporary name, where an open finds it.
//
// An open loads the image when its checksum (of its header and directories,
// for an image of pages) is right and its stamp is meta's,
// and the tables otherwise (a missing, stale, foreign, cut-short or damaged
// image, or one with a part whose checksum fails); either way the log goes
// over the rows and every row is checked the same way. A lazy open's source
// that meets a damaged part reads the tables instead (tablesLoad), and the
// image then no longer stands: the next close that writes compacts. An
// image with meta's stamp but another checksum is refused as damage (no
// crash leaves one). An open writes nothing of its own: a log left
// by a writer that died is folded by a later compaction. Any change of the tables
// by another writer (an older version of this library, another program) takes
// the stamp out of meta through triggers, so that an image never stands for
// tables it does not hold; our folds name the image again in the same
// transaction, so that no step of ours takes the stamp away without naming
// what replaces it. A fold that meets a damaged page of the tables (at a
// close or a compaction, the store holding every row) makes the file anew
// from the store. A new file is made under a temporary name and renamed into
// place, so a database file is never half made. Files of format 1 have no
// log and no image: a commit writes their tables.
//
// The file's header carries our application id and the format version; they
// are checked from the raw header before SQLite opens the file, so that a file
// we refuse is never written. Every page of a file of format 2 ends in a
// checksum that the file system shim below writes and checks; the WAL is
// checked frame by frame before SQLite reads it; the rows are checked as they
// load; and nothing is checkpointed on close until the whole file loaded.
#include "durable.h"

#include <errno.h>
#include <signal.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <limits>
#include <new>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <talvex/results.h>

#include "control.h"
#include "image_pages.h"
#include "layouts.h"
#include "model_checks_load.h"
#include "program_maps_add.h"

namespace talvex::quassel {

namespace {

constexpr const char* kFileName = "charts.db";
// The image of the tables beside the file, and the name it is written under
// before it is renamed into place.
constexpr const char* kImageName = "charts.db.image";
constexpr const char* kImageTemp = "charts.db.image.new";
// The file layout this library writes: 1 the tables, 2 the tables with a
// checksum in every page, 3 beside them the log. Files of format 1 are read
// and written as they are (without a log); a file of format 2 gets its log
// table, and format 3, when it is first opened; 4 beside the log the
// standing rewrites (records of objects the image holds, taken out of the log
// by closes), which a file of format 3 gets at the first close that keeps
// one. A version that knows format 3 alone refuses a file of format 4 as newer
// instead of reading it without its standing rewrites.
constexpr std::int32_t kFormat = 4;
// A commit folds the log into the tables (under a new image) once its
// entries hold more bytes than this and than the image.
constexpr std::size_t kFoldBytes = 4 << 20;
// The close folds the log (under a new image) when its settled entry holds
// more than a share of the image's bytes (1/kCloseShare), or when no image
// stands. Below that the tables stay as they are while an image stands:
// folding the commits into them would write the tables' pages (megabytes for
// a thousand small commits spread over the store) and spare the open
// nothing. The tables take the log in at the compaction, with the image it
// writes.
constexpr std::size_t kCloseShare = 4;
// A commit checkpoints the WAL once it holds this many pages (SQLite's
// default is a thousand). After a checkpoint the next commit writes the WAL
// from its start again, over pages the file already has: a sync after a write
// that grows a file also writes the file's new size, a second write that the
// commit waits for, while a sync after one that overwrites waits for the
// commit's pages alone. With a small WAL nearly every commit overwrites; each
// checkpoint costs three syncs (the WAL, the database file, the WAL's new
// header) and the pages the commits since the last one changed (the log's
// last pages, written once for many entries).
constexpr int kCheckpointPages = 64;
// A settle replaces the log by one entry, which is then the log's first row:
// its seq is 1. The entries after it are the commits since the last settle.
// (A settle that leaves no entry, or a compaction, leaves the log empty, and
// the next commit's entry gets seq 1: it is weighed as settled, an entry
// early; the next settle takes it in all the same.)
constexpr std::int64_t kSettledSeq = 1;
// The connection's settings: every commit durable when it returns; and
// pages a delete frees are left as they are, not zeroed (SQLite may be built
// to zero them): emptying the log, whose entries take whole pages, would
// otherwise write each of its pages once more, zeros, for no reader. The
// pages freed stay in the file's free list, and the rows written next take
// them.
constexpr const char* kConnectionSettings = "PRAGMA synchronous=FULL; PRAGMA secure_delete=OFF;";
// Work bounded as a checkpoint bounds SQLite's: a commit settles the log
// once the entries since the last settle hold more than a bound: 128 KB,
// but at most an eighth of the image (so that what an open reads of the log
// beside the settled entry stays a small share of what it reads of the
// image); or as many bytes as the standing rewrites take when that is more,
// whatever the image's size, but at most 1 MB (a settle writes the pages of
// the rewrites its records fall on, nearly all of them once the commits
// since the last settle outnumber those pages, so that those writes are
// paid for by as many bytes of commits; the rewrites, which stand whatever
// their size, may come to every record the image holds, and past 1 MB of
// them a settle finds fewer records on each page it writes, as SQLite's
// checkpoint after commits spread over its table does); and no
// less than the settled entry itself (up to 4 MB), which a settle writes
// anew, and which every open reads anyway. Below it a close
// leaves the commits in the log as they are: the next open reads them (no
// more than the bound), and the close writes nothing but SQLite's
// checkpoint of the WAL. So neither a close nor the open after a writer that
// died ever has more than the bound to read or settle, whatever the commits
// before it; and a settle, which writes each record the commits rewrote
// once however often they rewrote it, comes after many commits, not after
// each. A commit settles only after kSettleEntries commits since the last
// settle too: a few large commits are settled by the close, which then
// writes what the session changed, or folded by a compaction at a commit.
constexpr std::size_t kSettleBytes = 128 * 1024;
constexpr std::size_t kSettleShare = 8;
constexpr std::size_t kSettleMost = 1 << 20;
constexpr std::size_t kSettleEntries = 32;
// The bound in force: those above, or what a test set (quassel_ctl_SettleBoundSet).
struct SettleBound {
  std::size_t bytes = kSettleBytes;
  bool fixed = false;  // the bytes alone, whatever the rewrites and the image
  std::size_t entries = kSettleEntries;
};
SettleBound& settleBounds() {
  static SettleBound b;
  return b;
}
constexpr std::uint32_t kApplicationId = 0x54565842;  // "TVXB"
constexpr const char* kVfsName = "talvex-unix";

// ---- injected faults: a file system that wraps the default one -----------------

struct Faults {
  int writeIn = 0;  // the write that fails, counted down; 0: none
  int syncIn = 0;
  std::uint64_t writes = 0;  // writes of the database's files so far
  int killIn = 0;   // the write during which the process is killed; 0: none
  bool killTorn = false;  // that write's bytes before its first page boundary are written first
};
Faults& faults() {
  static Faults f;
  return f;
}
bool due(int& n) { return n > 0 && --n == 0; }

// A process killed during a write of n bytes at offset at: the file gets what
// a killed writer leaves (with killTorn the bytes up to the first boundary of
// a 4 KiB page of the cache inside the write, else none), then the process is
// gone. put writes a leading part of the bytes.
template <typename Put>
void killWhenDue(std::int64_t at, std::size_t n, Put put) {
  ++faults().writes;
  if (!due(faults().killIn)) return;
  const std::int64_t boundary = (at / 4096 + 1) * 4096;
  if (faults().killTorn && boundary < at + static_cast<std::int64_t>(n)) put(static_cast<std::size_t>(boundary - at));
  ::kill(::getpid(), SIGKILL);
  ::_exit(137);  // not reached
}

// Page checksums: a file of format 2 reserves the last 8 bytes of every page
// for a checksum of the page's other bytes. The shim writes it into each page
// written to the main database file (checkpoints copy pages there from the
// WAL, whose frames SQLite checks itself) and checks it on each page read
// from there, so that a changed byte, a page of another file or a row changed
// by any other writer is found when the page is read.
constexpr int kChecksumBytes = 8;

// While the whole file is loaded, the main file is read in large chunks: a
// read that lands at most kAheadGap bytes after the end of the read before
// (a table scan over pages laid out mostly in order) fills a buffer of
// kAheadBytes, and the pages after it are taken from there, each checked as
// if read by itself; a read further away goes to the file alone, so that a
// scan of a table whose pages are spread out reads no more than its pages.
// Any write or truncation empties the buffer.
constexpr std::size_t kAheadBytes = 256 * 1024;
constexpr sqlite3_int64 kAheadGap = 64 * 1024;
struct ReadAhead {
  std::vector<unsigned char> bytes;
  sqlite3_int64 start = 0;  // the file offset of bytes[0]
  std::size_t size = 0;     // bytes held
  sqlite3_int64 lastEnd = -1;  // where the read before ended
};
// The file control that turns the read-ahead on (*arg 1) or off (*arg 0).
constexpr int kReadAheadControl = 0x54560001;

struct ShimFile {
  sqlite3_file base;
  sqlite3_file* real;  // follows this struct in the same allocation
  bool mainDb;
  bool checksums;      // the file's pages carry checksums
  std::uint32_t pageSize;
  ReadAhead* ahead;    // while loading: the read-ahead buffer
};
ShimFile* shim(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f); }
sqlite3_file* real(sqlite3_file* f) { return shim(f)->real; }

// A 64-bit checksum of a page's bytes before its reserved tail: two running
// sums over its 32-bit words, as SQLite sums its WAL frames.
std::uint64_t pageChecksum(const unsigned char* page, std::uint32_t size) {
  std::uint32_t s1 = 0x54565842, s2 = 0x9E3779B9;
  for (std::uint32_t i = 0; i + 8 <= size - kChecksumBytes; i += 8) {
    std::uint32_t a, b;
    std::memcpy(&a, page + i, 4);
    std::memcpy(&b, page + i + 4, 4);
    s1 += a + s2;
    s2 += b + s1;
  }
  return std::uint64_t(s1) << 32 | s2;
}

// What page 1 of a database says about checksums: its page size and reserved
// bytes, and our application id with a format that keeps them.
void readHeader(ShimFile* f, const unsigned char* h) {
  std::uint32_t pageSize = std::uint32_t(h[16]) << 8 | h[17];
  if (pageSize == 1) pageSize = 65536;
  const std::uint32_t appId = std::uint32_t(h[68]) << 24 | std::uint32_t(h[69]) << 16 | std::uint32_t(h[70]) << 8 | h[71];
  const std::uint32_t format = std::uint32_t(h[60]) << 24 | std::uint32_t(h[61]) << 16 | std::uint32_t(h[62]) << 8 | h[63];
  f->pageSize = pageSize;
  f->checksums = appId == 0x54565842 && format >= 2 && h[20] == kChecksumBytes && pageSize >= 512 &&
                 (pageSize & (pageSize - 1)) == 0;
}

bool wholePage(const ShimFile* f, int n, sqlite3_int64 at) {
  return f->checksums && static_cast<std::uint32_t>(n) == f->pageSize && at % f->pageSize == 0;
}

int shimClose(sqlite3_file* f) {
  delete shim(f)->ahead;
  shim(f)->ahead = nullptr;
  return real(f)->pMethods->xClose(real(f));
}
// A read served from the read-ahead buffer, filling it when the read follows
// the one before; SQLITE_NOTFOUND when the read goes to the file as it is.
int readAhead(ShimFile* s, void* b, int n, sqlite3_int64 at) {
  ReadAhead& a = *s->ahead;
  const bool follows = a.lastEnd >= 0 && at >= a.lastEnd && at - a.lastEnd <= kAheadGap;
  a.lastEnd = at + n;
  const auto want = static_cast<std::size_t>(n);
  if (!(at >= a.start && static_cast<std::size_t>(at - a.start) + want <= a.size)) {
    sqlite3_int64 fileSize = 0;
    if (!follows || s->real->pMethods->xFileSize(s->real, &fileSize) != SQLITE_OK) return SQLITE_NOTFOUND;
    const sqlite3_int64 left = fileSize - at;
    if (left < n) return SQLITE_NOTFOUND;
    const auto take = static_cast<std::size_t>(std::min<sqlite3_int64>(left, static_cast<sqlite3_int64>(kAheadBytes)));
    a.size = 0;
    try {
      a.bytes.resize(kAheadBytes);
    } catch (const std::bad_alloc&) {
      return SQLITE_NOTFOUND;  // no room for the buffer: the page alone
    }
    if (int rc = s->real->pMethods->xRead(s->real, a.bytes.data(), static_cast<int>(take), at); rc != SQLITE_OK)
      return rc;
    a.start = at;
    a.size = take;
  }
  std::memcpy(b, a.bytes.data() + (at - a.start), want);
  return SQLITE_OK;
}
int shimRead(sqlite3_file* f, void* b, int n, sqlite3_int64 at) {
  ShimFile* s = shim(f);
  int rc = s->ahead ? readAhead(s, b, n, at) : SQLITE_NOTFOUND;
  if (rc == SQLITE_NOTFOUND) rc = real(f)->pMethods->xRead(real(f), b, n, at);
  if (rc != SQLITE_OK || !s->mainDb) return rc;
  if (at == 0 && n >= 100) readHeader(s, static_cast<const unsigned char*>(b));
  if (wholePage(s, n, at)) {
    const auto* page = static_cast<const unsigned char*>(b);
    std::uint64_t stored;
    std::memcpy(&stored, page + s->pageSize - kChecksumBytes, kChecksumBytes);
    if (stored != pageChecksum(page, s->pageSize)) return SQLITE_IOERR_DATA;
  }
  return rc;
}
int shimWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
  if (due(faults().writeIn)) return SQLITE_IOERR_WRITE;
  ShimFile* s = shim(f);
  if (s->ahead) s->ahead->size = 0;
  if (s->mainDb && at == 0 && n >= 100) readHeader(s, static_cast<const unsigned char*>(b));
  if (s->mainDb && wholePage(s, n, at)) {
    // The caller's page stays as it is: the checksum goes into a copy.
    std::vector<unsigned char> page(static_cast<const unsigned char*>(b), static_cast<const unsigned char*>(b) + n);
    const std::uint64_t sum = pageChecksum(page.data(), s->pageSize);
    std::memcpy(page.data() + s->pageSize - kChecksumBytes, &sum, kChecksumBytes);
    killWhenDue(at, page.size(), [&](std::size_t part) {
      real(f)->pMethods->xWrite(real(f), page.data(), static_cast<int>(part), at);
    });
    return real(f)->pMethods->xWrite(real(f), page.data(), n, at);
  }
  killWhenDue(at, static_cast<std::size_t>(n),
              [&](std::size_t part) { real(f)->pMethods->xWrite(real(f), b, static_cast<int>(part), at); });
  return real(f)->pMethods->xWrite(real(f), b, n, at);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size) {
  if (shim(f)->ahead) shim(f)->ahead->size = 0;
  return real(f)->pMethods->xTruncate(real(f), size);
}
int shimSync(sqlite3_file* f, int flags) {
  if (due(faults().syncIn)) return SQLITE_IOERR_FSYNC;
  return real(f)->pMethods->xSync(real(f), flags);
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int shimLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int shimUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int shimCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int shimFileControl(sqlite3_file* f, int op, void* arg) {
  ShimFile* s = shim(f);
  if (op != kReadAheadControl) return real(f)->pMethods->xFileControl(real(f), op, arg);
  if (!s->mainDb) return SQLITE_NOTFOUND;
  delete s->ahead;
  s->ahead = nullptr;
  if (*static_cast<int*>(arg)) s->ahead = new (std::nothrow) ReadAhead();
  return SQLITE_OK;
}
int shimSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int shimDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int shimShmMap(sqlite3_file* f, int pg, int size, int extend, void volatile** p) {
  return real(f)->pMethods->xShmMap(real(f), pg, size, extend, p);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void shimShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int shimShmUnmap(sqlite3_file* f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
// Pages are never mapped: every page is read through shimRead and its check.
int shimFetch(sqlite3_file*, sqlite3_int64, int, void** p) {
  *p = nullptr;
  return SQLITE_OK;
}
int shimUnfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

const sqlite3_io_methods kShimMethods = {
    3, shimClose, shimRead, shimWrite, shimTruncate, shimSync, shimFileSize, shimLock, shimUnlock,
    shimCheckReservedLock, shimFileControl, shimSectorSize, shimDeviceCharacteristics, shimShmMap, shimShmLock,
    shimShmBarrier, shimShmUnmap, shimFetch, shimUnfetch};

sqlite3_vfs* baseVfs() {
  static sqlite3_vfs* v = sqlite3_vfs_find(nullptr);
  return v;
}

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  auto* s = shim(f);
  s->base.pMethods = nullptr;
  s->real = reinterpret_cast<sqlite3_file*>(s + 1);
  s->mainDb = (flags & SQLITE_OPEN_MAIN_DB) != 0;
  s->checksums = false;
  s->pageSize = 0;
  s->ahead = nullptr;
  int rc = baseVfs()->xOpen(baseVfs(), name, s->real, flags, outFlags);
  if (s->real->pMethods) s->base.pMethods = &kShimMethods;
  if (rc == SQLITE_OK && s->mainDb) {
    // An existing file tells from its first page whether it keeps checksums.
    unsigned char h[100];
    if (s->real->pMethods->xRead(s->real, h, sizeof h, 0) == SQLITE_OK) readHeader(s, h);
  }
  return rc;
}

bool registerVfs() {
  static bool done = [] {
    if (sqlite3_initialize() != SQLITE_OK || !baseVfs()) return false;
    static sqlite3_vfs shim = *baseVfs();
    shim.zName = kVfsName;
    shim.pNext = nullptr;
    shim.szOsFile = static_cast<int>(sizeof(ShimFile)) + baseVfs()->szOsFile;
    shim.xOpen = shimOpen;
    return sqlite3_vfs_register(&shim, 0) == SQLITE_OK;
  }();
  return done;
}

// ---- small helpers ------------------------------------------------------------------

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

std::uint32_t be32(const unsigned char* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// A version text "8.0.5" (a leading V allowed) as its numbers.
std::vector<long> versionParts(const std::string& text) {
  std::vector<long> parts;
  std::size_t i = !text.empty() && (text[0] == 'V' || text[0] == 'v') ? 1 : 0;
  while (i < text.size()) {
    long n = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 9; ++i, ++digits) n = n * 10 + (text[i] - '0');
    if (digits == 0) return {};
    parts.push_back(n);
    if (i < text.size() && text[i] != '.') return {};
    ++i;
  }
  return parts;
}

// Refuses what is not a regular file (a symbolic link above all); missing is fine.
std::uint32_t plainOrMissing(const std::string& path, bool* exists = nullptr, off_t* size = nullptr) {
  struct stat st;
  if (exists) *exists = false;
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? 0 : TMS_FILE_IO;
  if (!S_ISREG(st.st_mode)) return TMS_DB_BAD_PATH;
  if (exists) *exists = true;
  if (size) *size = st.st_size;
  return 0;
}

// Reads the raw header of an existing database file: refuses what is not an
// SQLite file of ours, a newer format and a file shorter than its header says.
std::uint32_t checkHeader(const std::string& path, bool walEmpty) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == EACCES ? TMS_DB_NO_WRITE_ACCESS : errno == ELOOP ? TMS_DB_BAD_PATH : TMS_FILE_IO;
  unsigned char h[100];
  ssize_t n = ::pread(fd, h, sizeof h, 0);
  struct stat st;
  int statRc = ::fstat(fd, &st);
  ::close(fd);
  if (statRc != 0) return TMS_FILE_IO;
  if (n != static_cast<ssize_t>(sizeof h) || std::memcmp(h, "SQLite format 3", 16) != 0) return TMS_DB_DAMAGED;
  std::uint32_t pageSize = std::uint32_t(h[16]) << 8 | h[17];
  if (pageSize == 1) pageSize = 65536;
  if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return TMS_DB_DAMAGED;
  if (be32(h + 68) != kApplicationId) return TMS_DB_FOREIGN;
  std::uint32_t format = be32(h + 60);
  if (format > static_cast<std::uint32_t>(kFormat)) return TMS_DB_NEWER_FORMAT;
  if (format == 0 || h[18] != 2 || h[19] != 2) return TMS_DB_DAMAGED;  // ours are always in WAL mode
  if (format >= 2 && h[20] != kChecksumBytes) return TMS_DB_DAMAGED;     // room for the page checksums
  if (st.st_size % pageSize != 0) return TMS_DB_DAMAGED;
  // The page count in the header holds when it was written with the change
  // counter; with an empty WAL the file must be that long.
  if (walEmpty && be32(h + 92) == be32(h + 24) &&
      static_cast<std::uint64_t>(st.st_size) < std::uint64_t(be32(h + 28)) * pageSize)
    return TMS_DB_DAMAGED;
  return 0;
}

// Checks the WAL beside an existing database file before SQLite reads it.
// The log ends where SQLite's recovery ends it: at the last commit frame of
// the chain of frames that check from the WAL's header on (each frame's
// checksum taken on from the one before it, under the header's salts). What
// lies behind that end never counted as committed, and SQLite drops it:
// - a writer killed during a commit, a fold or the checkpoint of a close
//   leaves the frames it wrote after the last commit, whole ones, then
//   possibly one cut short anywhere (inside its header or its page: a write
//   is cut at a page of the file system's cache);
// - a later writer appends its commit at that end, over the first of those
//   frames; when it dies before its close, the rest of them stay behind its
//   commit, no longer in its chain (their checksums run on from frames it
//   overwrote), and more writers may do the same in turn;
// - frames of an earlier generation (other salts) from before a restart.
// None of these holds a commit frame that checks: a killed writer's frames
// end before its commit frame is whole. So a whole commit frame of the same
// generation behind the end that checks from the frame before it (the
// checksum that frame holds, or the one it should hold) was committed in its
// chain, and the break in front of it is damage: SQLite would drop that
// commit and every one after it without a word. That, and a WAL header that
// does not check, refuse the folder. The WAL is only read.
std::uint32_t checkWal(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? 0 : errno == ELOOP ? TMS_DB_BAD_PATH : TMS_FILE_IO;
  std::vector<unsigned char> wal;
  struct stat st;
  bool read = ::fstat(fd, &st) == 0;
  if (read) {
    wal.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < wal.size()) {
      ssize_t n = ::pread(fd, wal.data() + got, wal.size() - got, static_cast<off_t>(got));
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    read = got == wal.size();
  }
  ::close(fd);
  if (!read) return TMS_FILE_IO;
  if (wal.empty()) return 0;
  if (wal.size() < 32) return TMS_DB_DAMAGED;
  const unsigned char* h = wal.data();
  const std::uint32_t magic = be32(h);
  if ((magic & ~1u) != 0x377f0682 || be32(h + 4) != 3007000) return TMS_DB_DAMAGED;
  const bool bigEndian = magic & 1;
  auto word = [&](const unsigned char* p) {
    return bigEndian ? be32(p) : std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
  };
  struct Sum {
    std::uint32_t s0 = 0, s1 = 0;
    bool operator==(const Sum&) const = default;
  };
  auto sum = [&](const unsigned char* p, std::size_t n, Sum& s) {
    for (std::size_t i = 0; i + 8 <= n; i += 8) {
      s.s0 += word(p + i) + s.s1;
      s.s1 += word(p + i + 4) + s.s0;
    }
  };
  const std::uint32_t pageSize = be32(h + 8);
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) return TMS_DB_DAMAGED;
  Sum headerSum;
  sum(h, 24, headerSum);
  if (headerSum != Sum{be32(h + 24), be32(h + 28)}) return TMS_DB_DAMAGED;
  const std::size_t frameSize = 24 + std::size_t(pageSize);
  auto sameGeneration = [&](const unsigned char* f) { return std::memcmp(f + 8, h + 16, 8) == 0; };
  auto stored = [&](const unsigned char* f) { return Sum{be32(f + 16), be32(f + 20)}; };
  // The checksum of the frame at f, taken on from from.
  auto frameSum = [&](const unsigned char* f, Sum from) {
    sum(f, 8, from);
    sum(f + 24, pageSize, from);
    return from;
  };
  // The chain from the header: it ends at the first frame cut short, of
  // another generation, or that does not check.
  std::size_t at = 32;
  for (Sum chain = headerSum; wal.size() - at >= frameSize; at += frameSize) {
    const unsigned char* f = wal.data() + at;
    if (!sameGeneration(f) || be32(f) == 0) break;
    chain = frameSum(f, chain);
    if (chain != stored(f)) break;
  }
  // Behind it: no commit frame that checks from the frame before it.
  for (; wal.size() - at >= frameSize; at += frameSize) {
    const unsigned char* f = wal.data() + at;
    if (!sameGeneration(f) || be32(f) == 0 || be32(f + 4) == 0) continue;
    if (at == 32) {
      if (frameSum(f, headerSum) == stored(f)) return TMS_DB_DAMAGED;
      continue;
    }
    const unsigned char* before = f - frameSize;
    Sum should = headerSum;  // the checksum the frame before should hold
    if (at - frameSize > 32) should = stored(before - frameSize);
    should = frameSum(before, should);
    if (frameSum(f, stored(before)) == stored(f) || frameSum(f, should) == stored(f)) return TMS_DB_DAMAGED;
  }
  return 0;
}

constexpr const char* kSchema =
    "CREATE TABLE meta(name TEXT PRIMARY KEY, value) WITHOUT ROWID;"
    "CREATE TABLE objects(id INTEGER PRIMARY KEY, kind INTEGER NOT NULL, owner INTEGER NOT NULL,"
    " record BLOB NOT NULL);"
    "CREATE TABLE links(kind INTEGER NOT NULL, child INTEGER NOT NULL, parent INTEGER NOT NULL,"
    " next INTEGER NOT NULL, PRIMARY KEY(kind, child)) WITHOUT ROWID;"
    "CREATE TABLE inverses(kind INTEGER NOT NULL, id INTEGER NOT NULL, other INTEGER NOT NULL,"
    " PRIMARY KEY(kind, id)) WITHOUT ROWID;"
    "CREATE TABLE keys(owner INTEGER NOT NULL, kind INTEGER NOT NULL, key BLOB NOT NULL, id INTEGER NOT NULL,"
    " data BLOB NOT NULL, PRIMARY KEY(owner, kind, key, id)) WITHOUT ROWID;";
constexpr const char* kLogSchema = "CREATE TABLE log(seq INTEGER PRIMARY KEY, entry BLOB NOT NULL);";
constexpr const char* kRewritesSchema =
    "CREATE TABLE rewrites(id INTEGER PRIMARY KEY, kind INTEGER NOT NULL, owner INTEGER NOT NULL,"
    " record BLOB NOT NULL);";

void syncPath(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Makes a new database file at path: built under a temporary name, synced,
// then renamed into place. Empty, or with the rows fill writes in the
// transaction that makes it (fill answers false when that failed) and the
// data version given.
std::uint32_t createFile(const std::string& folder, const std::string& path, std::uint64_t nextId,
                         const std::function<bool(sqlite3*)>& fill = {}, const char* version = nullptr) {
  std::string temp = path + ".new";
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return TMS_FILE_IO;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                           kVfsName);
  bool ok = rc == SQLITE_OK;
  if (ok) {
    // Every page keeps its last bytes for the shim's checksum: set while the
    // file has no page yet.
    int reserve = kChecksumBytes;
    ok = exec(db, "PRAGMA page_size=4096") &&
         sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve) == SQLITE_OK;
  }
  if (ok) {
    char sql[512];
    std::snprintf(sql, sizeof sql,
                  "PRAGMA application_id=%u; PRAGMA user_version=%d; PRAGMA journal_mode=WAL;"
                  " PRAGMA synchronous=FULL;",
                  kApplicationId, kFormat);
    ok = exec(db, sql) && exec(db, "BEGIN") && exec(db, kSchema) && exec(db, kLogSchema) &&
         exec(db, kRewritesSchema);
    std::snprintf(sql, sizeof sql,
                  "INSERT INTO meta VALUES('format', %d), ('data_version', '%s'), ('next_id', %llu);",
                  kFormat, version ? version : dataVersion(), static_cast<unsigned long long>(nextId));
    ok = ok && exec(db, sql) && (!fill || fill(db)) && exec(db, "COMMIT");
  }
  if (sqlite3_close(db) != SQLITE_OK) ok = false;  // checkpoints: the file holds everything
  if (ok) {
    syncPath(temp, O_RDONLY);
    ok = ::rename(temp.c_str(), path.c_str()) == 0;
    syncPath(folder, O_RDONLY | O_DIRECTORY);
  }
  if (!ok) {
    ::unlink(temp.c_str());
    ::unlink((temp + "-wal").c_str());
    ::unlink((temp + "-shm").c_str());
    return TMS_DB_WRITE_FAILED;
  }
  return 0;
}

}  // namespace

bool databaseFileName(std::string_view name) {
  std::string_view base(kFileName);
  if (name.substr(0, base.size()) != base) return false;
  std::string_view rest = name.substr(base.size());
  return rest.empty() || rest == "-wal" || rest == "-shm" || rest == "-journal" || rest == ".new" ||
         rest == ".new-wal" || rest == ".new-shm" || rest == ".new-journal" || rest == ".image" ||
         rest == ".image.new";
}

std::uint32_t ProjectFile::open(const std::string& folder, Store& store, std::unique_ptr<ProjectFile>* file,
                                std::unique_ptr<LazySource>* lazy) {
  file->reset();
  if (lazy) lazy->reset();
  if (!registerVfs()) return TMS_FILE_IO;
  std::unique_ptr<ProjectFile> f(new ProjectFile());

  // The folder: made when missing, then locked.
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) {
    if (errno != ENOENT) return errno == EACCES ? TMS_DB_NO_WRITE_ACCESS : TMS_DB_BAD_PATH;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return ec == std::errc::permission_denied || ec == std::errc::read_only_file_system
                       ? TMS_DB_NO_WRITE_ACCESS
                       : TMS_DB_BAD_PATH;
  }
  f->folderFd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (f->folderFd_ < 0) return errno == EACCES ? TMS_DB_NO_WRITE_ACCESS : TMS_DB_BAD_PATH;
  if (::flock(f->folderFd_, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? TMS_DB_LOCKED : TMS_FILE_IO;

  // The file and its companions are regular files in the folder, never links.
  std::string path = folder + "/" + kFileName;
  bool exists = false, walExists = false;
  off_t walSize = 0;
  for (const char* suffix : {"-wal", "-shm"})
    if (std::uint32_t e = plainOrMissing(path + suffix, suffix[1] == 'w' ? &walExists : nullptr, &walSize)) return e;
  if (std::uint32_t e = plainOrMissing(path, &exists)) return e;
  if (::access(folder.c_str(), W_OK) != 0 || (exists && ::access(path.c_str(), R_OK | W_OK) != 0))
    return TMS_DB_NO_WRITE_ACCESS;
  if (exists) {
    if (std::uint32_t e = checkHeader(path, !walExists || walSize == 0)) return e;
    if (walExists && walSize > 0)
      if (std::uint32_t e = checkWal(path + "-wal")) return e;
  } else if (std::uint32_t e = createFile(folder, path, store.nextId())) {
    return e;
  }

  int rc = sqlite3_open_v2(path.c_str(), &f->db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX, kVfsName);
  if (rc != SQLITE_OK) return rc == SQLITE_CANTOPEN ? TMS_DB_NO_WRITE_ACCESS : TMS_DB_DAMAGED;
  // Until the file is loaded and found sound, closing it must not write it:
  // no checkpoint of its WAL on close.
  if (sqlite3_db_config(f->db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) != SQLITE_OK) return TMS_FILE_IO;
  if (sqlite3_db_readonly(f->db_, "main") == 1) return TMS_DB_NO_WRITE_ACCESS;
  if (!exec(f->db_, kConnectionSettings)) return TMS_DB_DAMAGED;
  if (std::uint32_t e = f->load(store, lazy)) return e;
  if (lazy && *lazy) {
    // The rows stay in the image until the store reads them (the caller
    // hands it the source). What the eager open does over the whole store:
    // - the checks against the model: the store runs them part by part, on
    //   each page and key list as it builds it (the caller sets the checks);
    //   a change builds, and so checks, the parts it changes, and the
    //   compaction builds every part before it writes the image;
    // - the conversion of older data: none is needed, the lazy open is
    //   offered only when the data version is the current one;
    // - the mapping objects of older programs: the caller adds those missing
    //   (database.cpp), reading only the CPUs named under each project, their
    //   programs and tasks; adding one builds every part first;
    // Until the first change the file is not taken as sound: a close writes
    // nothing, and the log stays as a writer that died leaves it. The first
    // change written (write) takes it as sound, the store then holding every
    // part, each checked: the close behaves as after an eager open.
    if (std::uint32_t e = f->prepare()) return e;
    f->folder_ = folder;
    f->store_ = &store;
    f->lazyOpened_ = true;
    *file = std::move(f);
    return 0;
  }
  if (std::uint32_t e = model_checks::loadedRowsCheck(store)) return e;
  if (f->format_ == 2) {
    // The file gets its log.
    char sql[512];
    std::snprintf(sql, sizeof sql,
                  "BEGIN IMMEDIATE; %s %s PRAGMA user_version=%d; INSERT OR REPLACE INTO meta VALUES('format', %d);"
                  " COMMIT;",
                  kLogSchema, kRewritesSchema, kFormat, kFormat);
    if (!exec(f->db_, sql)) {
      exec(f->db_, "ROLLBACK");
      return TMS_DB_WRITE_FAILED;
    }
    f->format_ = kFormat;
  }
  if (std::uint32_t e = f->prepare()) return e;
  // A log left by a writer that died stays where it is: it loaded over the
  // rows like any log, and a compaction folds it when it is large enough.
  f->folder_ = folder;
  if (std::uint32_t e = f->convertOlderData(store)) return e;
  // Programs written before their mapping objects were made with the CPU get
  // them now, written through the file like any change.
  f->store_ = &store;
  store.setCommitSink(f.get());
  std::uint32_t added = addProgramMaps(store);
  store.setCommitSink(nullptr);
  if (added) return added;
  f->sound_ = true;
  *file = std::move(f);
  return 0;
}

ProjectFile::~ProjectFile() {
  if (db_ && sound_) close();
  for (sqlite3_stmt*& s : st_) sqlite3_finalize(s);
  sqlite3_finalize(standingSt_);
  // A sound file is checkpointed on close, so that the WAL is folded in.
  if (db_ && sound_) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  if (db_) sqlite3_close(db_);
  if (folderFd_ >= 0) ::close(folderFd_);  // releases the lock
}

namespace {

// Steps a statement over every row; each is handed to row, which answers 0 or
// an error id that ends the walk.
template <typename F>
std::uint32_t eachRow(sqlite3* db, const char* sql, F row) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
    sqlite3_finalize(s);
    return TMS_DB_DAMAGED;
  }
  std::uint32_t e = 0;
  int rc;
  while (e == 0 && (rc = sqlite3_step(s)) == SQLITE_ROW) e = row(s);
  if (e == 0 && rc != SQLITE_DONE) e = TMS_DB_DAMAGED;
  sqlite3_finalize(s);
  return e;
}

std::uint64_t u64(sqlite3_stmt* s, int col) { return static_cast<std::uint64_t>(sqlite3_column_int64(s, col)); }

bool isId(sqlite3_stmt* s, int col) {
  return sqlite3_column_type(s, col) == SQLITE_INTEGER && sqlite3_column_int64(s, col) >= 0;
}
bool isKind(sqlite3_stmt* s, int col) {
  sqlite3_int64 v = sqlite3_column_int64(s, col);
  return sqlite3_column_type(s, col) == SQLITE_INTEGER && v >= 0 && v <= 0xFFFF;
}

// ---- the log ----------------------------------------------------------------------

// A log entry: the next id after the commit, then one item per row the
// commit touched (a tag, the row's key and, when the row is there, its
// values), then a checksum of the bytes before it. Numbers are in the
// machine's order, as in the records.
enum LogTag : std::uint8_t { kObjectRow = 1, kObjectGone, kLinkRow, kLinkGone, kInverseRow, kInverseGone, kKeyRow, kKeyGone };

// No record is longer than SQLite's longest blob: the table could not hold it.
constexpr std::size_t kRecordMax = 1000000000;

std::uint64_t entrySum(const unsigned char* p, std::size_t n) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

struct EntryWriter {
  std::vector<unsigned char> bytes;  // bytes[0, used) hold the entry so far
  std::size_t used = 0;
  explicit EntryWriter(std::size_t expected) : bytes(std::max<std::size_t>(expected, 16)) {}
  // Room for n more bytes at the end.
  unsigned char* room(std::size_t n) {
    if (bytes.size() - used < n) bytes.resize(std::max(bytes.size() * 2, used + n));
    unsigned char* at = bytes.data() + used;
    used += n;
    return at;
  }
  template <typename T>
  void put(T v) {
    std::memcpy(room(sizeof v), &v, sizeof v);
  }
  void put(const void* p, std::size_t n) {
    if (n) std::memcpy(room(n), p, n);
  }
  void putCount(std::size_t n) {
    unsigned char* at = room(10);  // a 64-bit count takes at most ten bytes
    std::size_t k = 0;
    for (; n >= 0x80; n >>= 7) at[k++] = static_cast<unsigned char>(n | 0x80);
    at[k++] = static_cast<unsigned char>(n);
    used -= 10 - k;
  }
  // A record as its size and runs of (zero bytes, other bytes): records are
  // mostly zero, and the fewer bytes an entry has, the fewer pages a commit
  // writes. A run of other bytes ends where four zero bytes begin (or at the
  // record's end); the zeros are skipped a word at a time.
  void putRecord(const std::uint8_t* p, std::size_t size) {
    putCount(size);
    for (std::size_t at = 0; at < size;) {
      const std::size_t zerosFrom = at;
      for (std::uint64_t w; at + 8 <= size && (std::memcpy(&w, p + at, 8), w == 0);) at += 8;
      while (at < size && p[at] == 0) ++at;
      // The first four zeros at or after at: a window holding a byte that
      // is not zero cannot hold them, nor can any window that holds it.
      std::size_t end = at;
      while (end + 4 <= size) {
        if (p[end + 3]) end += 4;
        else if (p[end + 2]) end += 3;
        else if (p[end + 1]) end += 2;
        else if (p[end]) end += 1;
        else break;
      }
      if (end + 4 > size) end = size;
      putCount(at - zerosFrom);
      putCount(end - at);
      put(p + at, end - at);
      at = end;
    }
  }
  void putKey(std::uint64_t owner, std::uint16_t kind, std::string_view key, std::uint64_t id) {
    put(owner);
    put(kind);
    put(static_cast<std::uint8_t>(key.size()));
    put(key.data(), key.size());
    put(id);
  }
  void putKey(const KeyRow& k) { putKey(k.owner, k.kind, k.key, k.id); }
  // The bytes written, the buffer's spare room given back.
  std::vector<unsigned char> take() {
    bytes.resize(used);
    return std::move(bytes);
  }
};

// The entry of a committed change: the state of every row it touched.
std::vector<unsigned char> logEntry(const Store& store, const WriteSet& rows) {
  // Room for what most entries take (the buffer grows when one takes more).
  EntryWriter w(1024 + 64 * (rows.objects.size() + rows.links.size() + rows.inverses.size() + rows.keys.size()));
  w.put(store.nextId());
  for (std::uint64_t id : rows.objects) {
    const Object* o = store.find(id);
    w.put(o ? kObjectRow : kObjectGone);
    w.put(id);
    if (!o) continue;
    w.put(o->kind);
    w.put(o->owner);
    w.putRecord(o->record.data(), o->record.size());
  }
  for (auto [kind, child] : rows.links) {
    const LinkNode* n = store.node(kind, child);
    w.put(n ? kLinkRow : kLinkGone);
    w.put(kind);
    w.put(child);
    if (!n) continue;
    w.put(n->parent);
    w.put(n->next);
  }
  for (auto [kind, id] : rows.inverses) {
    const std::uint64_t other = store.inverse(kind, id);
    w.put(other ? kInverseRow : kInverseGone);
    w.put(kind);
    w.put(id);
    if (other) w.put(other);
  }
  for (const KeyRow& k : rows.keys) {
    KeyData data{};
    const bool there = store.keyRowData(k.owner, k.kind, k.key, k.id, &data);
    w.put(there ? kKeyRow : kKeyGone);
    w.putKey(k);
    if (there) w.put(data.data(), data.size());
  }
  w.put(entrySum(w.bytes.data(), w.used));
  return w.take();
}

// The rows the log holds, each in its state after the last entry that
// touched it (no value: the row is gone).
struct ObjectRow {
  std::uint16_t kind;
  std::uint64_t owner;
  std::vector<std::uint8_t> record;
};
using RowKey = std::pair<std::uint16_t, std::uint64_t>;  // (kind, id)
using KeyName = std::tuple<std::uint64_t, std::uint16_t, std::string, std::uint64_t>;  // owner, kind, key, id
struct EntryReader;
struct LogRows {
  std::uint64_t nextId = 0;
  std::size_t bytes = 0;    // of the entries read
  std::size_t entries = 0;  // read
  // Ordered, so that a fold writes each table in its order.
  std::map<std::uint64_t, std::optional<ObjectRow>> objects;
  std::map<RowKey, std::optional<std::pair<std::uint64_t, std::uint64_t>>> links;  // parent, next
  std::map<RowKey, std::optional<std::uint64_t>> inverses;
  std::map<KeyName, std::optional<KeyData>> keys;
  bool empty() const { return objects.empty() && links.empty() && inverses.empty() && keys.empty(); }
  // What readEntry puts over the rows, row by row (declared after EntryReader).
  void object(std::uint64_t id, std::uint16_t kind, std::uint64_t owner, EntryReader& r);
  void objectGone(std::uint64_t id) { objects[id] = std::nullopt; }
  void link(const RowKey& row, std::optional<std::pair<std::uint64_t, std::uint64_t>> to) { links[row] = to; }
  void inverse(const RowKey& row, std::optional<std::uint64_t> other) { inverses[row] = other; }
  void key(KeyName&& name, const std::optional<KeyData>& data) { keys[std::move(name)] = data; }
};

struct EntryReader {
  const unsigned char* at;
  const unsigned char* end;
  bool ok = true;
  const unsigned char* take(std::size_t n) {
    if (static_cast<std::size_t>(end - at) < n) {
      ok = false;
      return nullptr;
    }
    const unsigned char* p = at;
    at += n;
    return p;
  }
  template <typename T>
  T get() {
    T v{};
    if (const unsigned char* p = take(sizeof v)) std::memcpy(&v, p, sizeof v);
    return v;
  }
  std::size_t count() {
    std::size_t n = 0;
    for (int shift = 0; ok && shift < 35; shift += 7) {
      const auto b = get<std::uint8_t>();
      n |= std::size_t(b & 0x7F) << shift;
      if (!(b & 0x80)) return n;
    }
    ok = false;
    return 0;
  }
  // A record written by putRecord; no longer than a record may be.
  void record(std::vector<std::uint8_t>& out) {
    const std::size_t size = recordSize();
    if (!ok) return;
    out.resize(size);
    recordRuns(out.data(), size);
  }
  // The size that begins a record written by putRecord.
  std::size_t recordSize() {
    const std::size_t size = count();
    if (size > kRecordMax) ok = false;
    return ok ? size : 0;
  }
  // The runs after it, written into out (size bytes, each one written: the
  // zeros too).
  void recordRuns(std::uint8_t* out, std::size_t size) {
    for (std::size_t at = 0; ok && at < size;) {
      const std::size_t zeros = count(), other = count();
      if (zeros + other == 0 || zeros > size - at || other > size - at - zeros) {
        ok = false;
        return;
      }
      if (zeros) std::memset(out + at, 0, zeros);
      at += zeros;
      if (const unsigned char* p = take(other)) std::memcpy(out + at, p, other);
      at += other;
    }
  }
  // An id as the tables hold them: below 2^63.
  std::uint64_t id() {
    const auto v = get<std::uint64_t>();
    if (v >> 63) ok = false;
    return v;
  }
  KeyName key() {
    const auto owner = id();
    const auto kind = get<std::uint16_t>();
    const auto size = get<std::uint8_t>();
    if (size > 64) ok = false;
    const unsigned char* text = ok ? take(size) : nullptr;
    std::string key = text ? std::string(reinterpret_cast<const char*>(text), size) : std::string();
    return {owner, kind, std::move(key), id()};
  }
};

// Written over the row's slot: a record an earlier entry gave the object
// keeps its room (a commit writes the same few objects again and again: a
// program's, a chart's), so no fresh memory per row.
void LogRows::object(std::uint64_t id, std::uint16_t kind, std::uint64_t owner, EntryReader& r) {
  std::optional<ObjectRow>& o = objects[id];
  if (!o) o.emplace();
  o->kind = kind;
  o->owner = owner;
  r.record(o->record);
}

// The log's rows as a cover the image's parts take as they are read (the
// source of a lazy open): each row in its state after the last entry that
// touched it. Records stay packed as the log wrote them (checked as they
// are read), each object's in one slot of the cover's buffer that a later
// record of the object overwrites when it fits: an open that reads
// thousands of commits of the same few objects unpacks none of them, and
// allocates nothing per row.
struct CoverLog {
  std::uint64_t nextId = 0;
  std::size_t bytes = 0;    // of the entries read
  std::size_t entries = 0;  // read
  image_pages::Cover& cover;
  struct Slot {
    std::uint64_t id = 0;
    image_pages::PackedRecord record;
    std::size_t room = 0;  // the bytes its slot in cover.packed holds
    bool alive = false;
  };
  // The objects the log names, in the order it first names them, and where
  // each lies among them by id: open addressing in a power of two entries
  // (its index + 1; 0: none), at most half of them used. In blocks that
  // stay where they are as more are added (no copy of those before), and
  // no allocation per object.
  std::deque<Slot> objects;
  std::vector<std::uint32_t> byId = std::vector<std::uint32_t>(1024);

  explicit CoverLog(image_pages::Cover& c) : cover(c) {}
  static std::size_t hashOf(std::uint64_t id) {
    id *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(id ^ (id >> 32));
  }
  std::size_t findAt(std::uint64_t id) const {
    const std::size_t mask = byId.size() - 1;
    std::size_t at = hashOf(id) & mask;
    while (byId[at] && objects[byId[at] - 1].id != id) at = (at + 1) & mask;
    return at;
  }
  Slot& slotOf(std::uint64_t id) {
    std::size_t at = findAt(id);
    if (byId[at]) return objects[byId[at] - 1];
    if (2 * (objects.size() + 1) > byId.size()) {
      std::vector<std::uint32_t>(2 * byId.size()).swap(byId);
      for (std::size_t i = 0; i < objects.size(); ++i) byId[findAt(objects[i].id)] = static_cast<std::uint32_t>(i + 1);
      at = findAt(id);
    }
    objects.push_back(Slot{});
    objects.back().id = id;
    byId[at] = static_cast<std::uint32_t>(objects.size());
    return objects.back();
  }
  void object(std::uint64_t id, std::uint16_t kind, std::uint64_t owner, EntryReader& r);
  void objectGone(std::uint64_t id) { slotOf(id).alive = false; }
  void link(const RowKey& row, std::optional<std::pair<std::uint64_t, std::uint64_t>> to) {
    cover.links[row] = to ? std::optional<image_pages::CoverPlace>({to->first, to->second}) : std::nullopt;
  }
  void inverse(const RowKey& row, std::optional<std::uint64_t> other) { cover.inverses[row] = other; }
  void key(KeyName&& name, const std::optional<KeyData>& data) {
    auto& [owner, kind, text, id] = name;
    cover.keys[{kind, owner}][image_pages::CoverKey{std::move(text), id}] = data;
  }
  // The objects into the cover, by id: those made or rewritten, those gone.
  void finish() {
    std::sort(objects.begin(), objects.end(), [](const Slot& x, const Slot& y) { return x.id < y.id; });
    cover.records.reserve(objects.size());
    for (const Slot& slot : objects) {
      if (slot.alive) cover.records.append(slot.id, slot.record);
      else cover.gone.insert(cover.gone.end(), slot.id);
    }
    std::deque<Slot>().swap(objects);
    std::vector<std::uint32_t>().swap(byId);
  }
};

void CoverLog::object(std::uint64_t id, std::uint16_t kind, std::uint64_t owner, EntryReader& r) {
  const std::size_t size = r.recordSize();
  if (!r.ok) return;
  image_pages::PackedRecord record{kind, owner, static_cast<std::uint32_t>(size), {0, 0}, 0, 0};
  const std::size_t n = image_pages::packedBytes(r.at, r.end, size, record.head);
  if (n == image_pages::kNotPacked) {
    r.ok = false;
    return;
  }
  Slot& slot = slotOf(id);
  if (n > slot.room) {
    slot.record.packedAt = cover.packed.size();
    cover.packed.resize(cover.packed.size() + n);
    slot.room = n;
  }
  record.packedAt = slot.record.packedAt;
  record.packedBytes = n;
  if (n) std::memcpy(cover.packed.data() + record.packedAt, r.at, n);
  r.at += n;
  slot.record = record;
  slot.alive = true;
}

// Puts one entry's rows over rows (LogRows or CoverLog); TMS_DB_DAMAGED
// when it does not check.
template <typename Rows>
std::uint32_t readEntry(const unsigned char* bytes, std::size_t size, Rows& rows) {
  if (size < 16) return TMS_DB_DAMAGED;
  std::uint64_t stored;
  std::memcpy(&stored, bytes + size - 8, 8);
  if (stored != entrySum(bytes, size - 8)) return TMS_DB_DAMAGED;
  EntryReader r{bytes, bytes + size - 8};
  rows.nextId = std::max(rows.nextId, r.id());
  while (r.ok && r.at < r.end) {
    switch (r.get<std::uint8_t>()) {
      case kObjectRow: {
        const auto id = r.id();
        const auto kind = r.get<std::uint16_t>();
        const auto owner = r.id();
        if (r.ok) rows.object(id, kind, owner, r);
        break;
      }
      case kObjectGone: {
        const auto id = r.id();
        if (r.ok) rows.objectGone(id);
        break;
      }
      case kLinkRow: {
        const auto kind = r.get<std::uint16_t>();
        const auto child = r.id();
        const auto parent = r.id();
        rows.link({kind, child}, std::make_pair(parent, r.id()));
        break;
      }
      case kLinkGone: {
        const auto kind = r.get<std::uint16_t>();
        rows.link({kind, r.id()}, std::nullopt);
        break;
      }
      case kInverseRow: {
        const auto kind = r.get<std::uint16_t>();
        const auto id = r.id();
        rows.inverse({kind, id}, r.id());
        break;
      }
      case kInverseGone: {
        const auto kind = r.get<std::uint16_t>();
        rows.inverse({kind, r.id()}, std::nullopt);
        break;
      }
      case kKeyRow: {
        KeyName key = r.key();
        KeyData data{};
        if (const unsigned char* p = r.take(data.size())) std::memcpy(data.data(), p, data.size());
        rows.key(std::move(key), data);
        break;
      }
      case kKeyGone:
        rows.key(r.key(), std::nullopt);
        break;
      default:
        return TMS_DB_DAMAGED;
    }
  }
  rows.bytes += size;
  ++rows.entries;
  return r.ok ? 0 : TMS_DB_DAMAGED;
}

// SQLite's page cache held to a few pages while one lives: a scan that reads
// each page of a table once (the log) gains nothing from the pages it would
// leave in the cache, and each of those costs memory the process has not
// touched before (the cache holds about 2 MB by default).
struct FewPagesWhileScanning {
  sqlite3* db;
  sqlite3_int64 was = 0;
  bool held = false;
  explicit FewPagesWhileScanning(sqlite3* d) : db(d) {
    eachRow(db, "PRAGMA cache_size", [&](sqlite3_stmt* s) -> std::uint32_t {
      was = sqlite3_column_int64(s, 0);
      held = true;
      return 0;
    });
    if (held) held = exec(db, "PRAGMA cache_size=32");
  }
  ~FewPagesWhileScanning() {
    if (!held) return;
    char sql[64];
    std::snprintf(sql, sizeof sql, "PRAGMA cache_size=%lld", static_cast<long long>(was));
    exec(db, sql);
  }
  FewPagesWhileScanning(const FewPagesWhileScanning&) = delete;
  FewPagesWhileScanning& operator=(const FewPagesWhileScanning&) = delete;
};

// Reads the entries of the log after seq after (up to seq upTo), oldest
// first; *last gets the seq of the newest, *bytesAfter the size of those
// after seq folded, *settled the size of the entry a settle left (seq
// kSettledSeq).
template <typename Rows>
std::uint32_t readLog(sqlite3* db, Rows& rows, std::int64_t after = 0, std::int64_t* last = nullptr,
                      std::int64_t folded = 0, std::size_t* bytesAfter = nullptr,
                      std::int64_t upTo = std::numeric_limits<std::int64_t>::max(), std::size_t* settled = nullptr) {
  char sql[128];
  std::snprintf(sql, sizeof sql, "SELECT seq, entry FROM log WHERE seq > %lld AND seq <= %lld ORDER BY seq",
                static_cast<long long>(after), static_cast<long long>(upTo));
  return eachRow(db, sql, [&](sqlite3_stmt* s) -> std::uint32_t {
    if (sqlite3_column_type(s, 1) != SQLITE_BLOB) return TMS_DB_DAMAGED;
    const void* bytes = sqlite3_column_blob(s, 1);
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(s, 1));
    const std::int64_t seq = sqlite3_column_int64(s, 0);
    if (last) *last = seq;
    if (bytesAfter && seq > folded) *bytesAfter += size;
    if (settled && seq == kSettledSeq) *settled = size;
    return readEntry(static_cast<const unsigned char*>(bytes), size, rows);
  });
}

// A standing rewrite as the table holds it, checked for the types of its
// columns; handed to f (id, kind, owner, record bytes).
template <typename F>
std::uint32_t standingRow(sqlite3_stmt* s, F f) {
  if (!isId(s, 0) || !isKind(s, 1) || !isId(s, 2) || sqlite3_column_type(s, 3) != SQLITE_BLOB)
    return TMS_DB_DAMAGED;
  const auto* record = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, 3));
  const auto size = static_cast<std::size_t>(sqlite3_column_bytes(s, 3));
  if (size > kRecordMax) return TMS_DB_DAMAGED;
  return f(u64(s, 0), static_cast<std::uint16_t>(sqlite3_column_int(s, 1)), u64(s, 2), record, size);
}

// Puts every standing rewrite into rows (read before the log, whose entries
// are newer and go over them).
std::uint32_t readStanding(sqlite3* db, LogRows& rows) {
  return eachRow(db, "SELECT id, kind, owner, record FROM rewrites", [&](sqlite3_stmt* s) -> std::uint32_t {
    return standingRow(s, [&](std::uint64_t id, std::uint16_t kind, std::uint64_t owner, const std::uint8_t* record,
                              std::size_t size) -> std::uint32_t {
      std::optional<ObjectRow>& o = rows.objects[id];
      o.emplace();
      o->kind = kind;
      o->owner = owner;
      o->record.assign(record, record + size);
      return 0;
    });
  });
}

// One log entry holding rows as they stand (what readEntry reads back into
// the same rows).
std::vector<unsigned char> entryOfRows(const LogRows& rows) {
  EntryWriter w(1024 + 64 * (rows.objects.size() + rows.links.size() + rows.inverses.size() + rows.keys.size()));
  w.put(rows.nextId);
  for (const auto& [id, o] : rows.objects) {
    w.put(o ? kObjectRow : kObjectGone);
    w.put(id);
    if (!o) continue;
    w.put(o->kind);
    w.put(o->owner);
    w.putRecord(o->record.data(), o->record.size());
  }
  for (const auto& [row, to] : rows.links) {
    w.put(to ? kLinkRow : kLinkGone);
    w.put(row.first);
    w.put(row.second);
    if (!to) continue;
    w.put(to->first);
    w.put(to->second);
  }
  for (const auto& [row, other] : rows.inverses) {
    w.put(other ? kInverseRow : kInverseGone);
    w.put(row.first);
    w.put(row.second);
    if (other) w.put(*other);
  }
  for (const auto& [name, data] : rows.keys) {
    const auto& [owner, kind, key, id] = name;
    w.put(data ? kKeyRow : kKeyGone);
    w.putKey(owner, kind, key, id);
    if (data) w.put(data->data(), data->size());
  }
  w.put(entrySum(w.bytes.data(), w.used));
  return w.take();
}

// An object row checked against what every object is: an owner other than
// itself (an owner may be gone: the store keeps the objects it owned) and a
// record that begins with its kind.
std::uint32_t loadCheckedObject(Store& store, std::uint64_t id, std::uint16_t kind, std::uint64_t owner,
                                const void* bytes, std::size_t size) {
  if (size < 2 || owner == id) return TMS_DB_DAMAGED;
  std::uint16_t recordKind = 0;
  std::memcpy(&recordKind, bytes, sizeof recordKind);
  if (recordKind != kind) return TMS_DB_DAMAGED;
  return store.loadObject(id, kind, owner, static_cast<const std::uint8_t*>(bytes), size) ? TMS_DB_DAMAGED : 0;
}
// The same for a row whose record fill writes (answering 0 or an error id)
// into the bytes given: the store's record itself.
template <typename Fill>
std::uint32_t loadCheckedObject(Store& store, std::uint64_t id, std::uint16_t kind, std::uint64_t owner,
                                std::size_t size, Fill& fill) {
  if (size < 2 || owner == id) return TMS_DB_DAMAGED;
  std::uint8_t* bytes = store.loadObjectRoom(id, kind, owner, size);
  if (!bytes) return TMS_DB_DAMAGED;
  if (std::uint32_t e = fill(bytes)) return e;
  std::uint16_t recordKind = 0;
  std::memcpy(&recordKind, bytes, sizeof recordKind);
  return recordKind != kind ? TMS_DB_DAMAGED : 0;
}

// ---- the image ----------------------------------------------------------------------

// The image file: a header, the rows of objects, links, inverses and keys
// (each table's rows one after the other, in the log's encoding: numbers in
// the machine's order, a record as the length of its runs, then the runs),
// and a checksum of every byte before it.
constexpr char kImageMagic[8] = {'T', 'V', 'X', 'I', 'M', 'A', 'G', 'E'};
constexpr std::uint32_t kImageVersion = 1;
using Stamp = std::array<unsigned char, 16>;
struct ImageHeader {
  char magic[8];
  std::uint32_t version;
  std::uint32_t unused;
  Stamp stamp;  // the stamp meta holds while the tables hold these rows
  std::uint64_t objects, links, inverses, keys;  // the rows of each table
};
static_assert(sizeof(ImageHeader) == 64, "the image header has no padding");
// No row takes fewer bytes than this (a link or inverse row: a kind and three
// or two ids; an object row: an id, a kind, an owner and its runs' length).
constexpr std::size_t kImageRowMin = 18;

// A 64-bit checksum of the image, fast enough to run over all of it on each
// open: four lanes over 8-byte words, each step a bijection of its lane, so
// that one changed word always changes the sum; the lanes and the last bytes
// are then mixed the same way. Taken in pieces as the file is read.
class ImageSum {
 public:
  static constexpr std::size_t kBlock = 32;
  explicit ImageSum(std::size_t total) : lane_{0x54565842ull, 0x9E3779B97F4A7C15ull, 0x632BE59BD9B4E019ull, total} {}
  // Whole blocks: n a multiple of kBlock.
  void blocks(const unsigned char* p, std::size_t n) {
    for (std::size_t at = 0; at + kBlock <= n; at += kBlock)
      for (int k = 0; k < 4; ++k) {
        std::uint64_t w;
        std::memcpy(&w, p + at + 8 * k, 8);
        lane_[k] = (lane_[k] ^ w) * 0xFF51AFD7ED558CCDull;
        lane_[k] ^= lane_[k] >> 32;
      }
  }
  // The sum, with the last bytes (fewer than kBlock).
  std::uint64_t end(const unsigned char* p, std::size_t n) const {
    std::uint64_t h = entrySum(p, n);
    for (std::uint64_t l : lane_) h = (h ^ l) * 0x100000001B3ull;
    return h;
  }

 private:
  std::uint64_t lane_[4];
};
std::uint64_t imageSum(const unsigned char* p, std::size_t n) {
  ImageSum sum(n);
  const std::size_t whole = n / ImageSum::kBlock * ImageSum::kBlock;
  sum.blocks(p, whole);
  return sum.end(p + whole, n - whole);
}

// The triggers that take the image's stamp out of meta at any change of the
// rows an image holds, whoever makes it.
std::string imageTriggers() {
  std::string sql;
  for (const char* table : {"objects", "links", "inverses", "keys"})
    for (const char* change : {"INSERT", "UPDATE", "DELETE"}) {
      char one[200];
      std::snprintf(one, sizeof one,
                    "CREATE TRIGGER IF NOT EXISTS image_%s_%c AFTER %s ON %s"
                    " BEGIN DELETE FROM meta WHERE name = 'image'; END;",
                    table, change[0], change, table);
      sql += one;
    }
  return sql;
}

// Those triggers dropped (imageTriggers makes them again).
std::string imageTriggersDropped() {
  std::string sql;
  for (const char* table : {"objects", "links", "inverses", "keys"})
    for (const char change : {'I', 'U', 'D'}) {
      char one[80];
      std::snprintf(one, sizeof one, "DROP TRIGGER IF EXISTS image_%s_%c;", table, change);
      sql += one;
    }
  return sql;
}

// A new stamp: random, so that an image of another folder (or of this one's
// earlier tables) never carries it.
Stamp newStamp() {
  Stamp s{};
  if (::getrandom(s.data(), s.size(), 0) != static_cast<ssize_t>(s.size())) {
    // No random bytes to be had: the clock and the process, which differ
    // between any two folds this machine makes.
    const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                     static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    const auto pid = static_cast<std::uint64_t>(::getpid());
    std::memcpy(s.data(), &now, 8);
    std::memcpy(s.data() + 8, &pid, 8);
  }
  return s;
}

// The image of the store's rows under stamp, as the tables hold them after a
// fold: the live objects, every link node, inverse and key entry (what a
// commit's log entry would write for each).
std::vector<unsigned char> imageOf(const Store& store, const Stamp& stamp) {
  ImageHeader h{};
  std::memcpy(h.magic, kImageMagic, sizeof h.magic);
  h.version = kImageVersion;
  h.stamp = stamp;
  EntryWriter w(sizeof h + store.objectCount() * 64);
  w.put(h);
  EntryWriter runs(4096);
  store.forEachObject([&](const Object& o) {
    w.put(o.id);
    w.put(o.kind);
    w.put(o.owner);
    runs.used = 0;
    runs.putRecord(o.record.data(), o.record.size());
    w.putCount(runs.used);
    w.put(runs.bytes.data(), runs.used);
    ++h.objects;
  });
  store.forEachLink([&](std::uint16_t kind, std::uint64_t child, const LinkNode& n) {
    w.put(kind);
    w.put(child);
    w.put(n.parent);
    w.put(n.next);
    ++h.links;
  });
  store.forEachInverse([&](std::uint16_t kind, std::uint64_t id, std::uint64_t other) {
    w.put(kind);
    w.put(id);
    w.put(other);
    ++h.inverses;
  });
  store.forEachKeyList([&](std::uint64_t owner, std::uint16_t kind, const KeyList& list) {
    for (const KeyEntry& e : list) {
      w.putKey(owner, kind, e.key(), e.id());
      const KeyData data = e.data();
      w.put(data.data(), data.size());
      ++h.keys;
    }
  });
  std::memcpy(w.bytes.data(), &h, sizeof h);
  w.put(imageSum(w.bytes.data(), w.used));
  return w.take();
}

// Writes bytes as the next image under its temporary name, synced, so that
// once meta names it (in the transaction of the fold it was made for) it is
// whole on disk, before it is renamed into place (publishImage). False when
// that failed (the temporary file is then gone).
bool writeImageTemp(int folderFd, const std::vector<unsigned char>& bytes) {
  if (::unlinkat(folderFd, kImageTemp, 0) != 0 && errno != ENOENT) return false;
  int fd = ::openat(folderFd, kImageTemp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = !due(faults().writeIn);
  killWhenDue(0, bytes.size(), [&](std::size_t part) {
    if (::write(fd, bytes.data(), part) < 0) return;
  });
  for (std::size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  ok = ok && !due(faults().syncIn) && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (!ok) ::unlinkat(folderFd, kImageTemp, 0);
  return ok;
}

// An image's bytes as the log's bounds weigh it (kFoldBytes, kCloseShare,
// kSettleShare): its file's, less the lists naming each page's objects (an
// index of the key lists' entries, read only by a deletion, a page at a
// time). So those lists move no bound: the log folds, settles and compacts
// after as many bytes of changes as over an image without them, and no open
// reads a larger settled entry for them.
std::size_t imageWeight(const image_pages::Image& image) {
  return static_cast<std::size_t>(image.fileBytes() - std::min<std::uint64_t>(image.namingBytes(), image.fileBytes()));
}

// The store's image under a new stamp, written and synced under its
// temporary name (writeImageTemp), as a compaction and a rebuild make it.
struct NewImage {
  Stamp stamp{};
  std::uint64_t sum = 0;  // its checksum, which meta names beside the stamp
  std::size_t bytes = 0;  // its size, as the log's bounds weigh it (imageWeight)
};
// The image version compactions write: the pages and key lists of
// image_pages.h; version 1 (the rows of each table, one checksum over all),
// 2 (key lists without blocks) or 3 (no name indexes) only when a test asks for it
// (quassel_ctl_ImageVersionSet).
std::uint32_t& writtenImageVersion() {
  static std::uint32_t version = image_pages::kVersion;
  return version;
}

std::uint32_t writeNewImage(int folderFd, const Store& store, NewImage* out) {
  out->stamp = newStamp();
  std::vector<unsigned char> image;
  std::uint64_t naming = 0;
  try {
    if (writtenImageVersion() == kImageVersion) {
      image = imageOf(store, out->stamp);
      std::memcpy(&out->sum, image.data() + image.size() - sizeof out->sum, sizeof out->sum);
    } else {
      image = image_pages::imageOf(store, out->stamp, &out->sum, writtenImageVersion(), &naming);
    }
  } catch (const std::bad_alloc&) {
    return RES_NO_MEMORY;
  }
  out->bytes = static_cast<std::size_t>(image.size() - naming);
  return writeImageTemp(folderFd, image) ? 0 : TMS_DB_WRITE_FAILED;
}

// The image under its temporary name renamed into place, and the folder
// synced. Until then an open finds it under the temporary name.
bool publishImage(int folderFd) {
  if (::renameat(folderFd, kImageTemp, folderFd, kImageName) != 0) return false;
  ::fsync(folderFd);
  return true;
}

// The image file, read in pieces through a buffer of some kilobytes: a
// buffer the size of the image would cost more in fresh memory than the
// reading itself.
class ImageStream {
 public:
  static constexpr std::size_t kPiece = 64 * 1024;  // a multiple of ImageSum::kBlock
  ImageStream(int fd, std::size_t rowsEnd) : fd_(fd), rowsEnd_(rowsEnd), buffer_(kPiece) {}
  ImageStream(const ImageStream&) = delete;
  ImageStream& operator=(const ImageStream&) = delete;
  ~ImageStream() { ::close(fd_); }

  // The unread bytes in the buffer: at least n of them, read from the file
  // as needed, unless the rows end before (false; so does a failed read).
  bool have(std::size_t n) {
    if (end_ - at_ >= n) return true;
    if (n > left()) return false;
    std::memmove(buffer_.data(), buffer_.data() + at_, end_ - at_);
    end_ -= at_;
    at_ = 0;
    if (buffer_.size() < n) buffer_.resize(n);
    while (end_ < n) {
      const std::size_t want = std::min(buffer_.size() - end_, rowsEnd_ - fileAt_);
      const ssize_t got = ::pread(fd_, buffer_.data() + end_, want, static_cast<off_t>(fileAt_));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {  // a failed read, or a file cut while it is read
        failed_ = true;
        return false;
      }
      end_ += static_cast<std::size_t>(got);
      fileAt_ += static_cast<std::size_t>(got);
    }
    return true;
  }
  const unsigned char* at() const { return buffer_.data() + at_; }
  const unsigned char* end() const { return buffer_.data() + end_; }
  void skip(std::size_t n) { at_ += n; }
  void skipTo(const unsigned char* p) { at_ = static_cast<std::size_t>(p - buffer_.data()); }
  std::size_t left() const { return (end_ - at_) + (rowsEnd_ - fileAt_); }  // of the rows, not yet read
  bool done() const { return left() == 0; }
  std::size_t rowsEnd() const { return rowsEnd_; }
  bool failed() const { return failed_; }

  // Whether every byte before the checksum sums to it (read in a pass of
  // its own, before any row is used). The stream is then at the first row.
  bool sumHolds() {
    ImageSum sum(rowsEnd_);
    std::uint64_t stored = 0;
    if (!readAll(reinterpret_cast<unsigned char*>(&stored), sizeof stored, rowsEnd_)) return false;
    for (std::size_t at = 0;;) {
      const std::size_t piece = std::min(kPiece, rowsEnd_ - at);
      if (!readAll(buffer_.data(), piece, at)) return false;
      if (at + piece < rowsEnd_) {
        sum.blocks(buffer_.data(), piece);  // a whole number of blocks
        at += piece;
        continue;
      }
      // The last piece: its whole blocks, then the bytes after them.
      const std::size_t whole = piece / ImageSum::kBlock * ImageSum::kBlock;
      sum.blocks(buffer_.data(), whole);
      fileAt_ = sizeof(ImageHeader);
      at_ = end_ = 0;
      return stored == sum.end(buffer_.data() + whole, piece - whole);
    }
  }

 private:
  bool readAll(unsigned char* into, std::size_t n, std::size_t from) {
    for (std::size_t got = 0; got < n;) {
      const ssize_t r = ::pread(fd_, into + got, n - got, static_cast<off_t>(from + got));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      got += static_cast<std::size_t>(r);
    }
    return true;
  }

  int fd_;
  std::size_t rowsEnd_;     // where the rows end and the checksum begins
  std::size_t fileAt_ = 0;  // the file offset after the buffer's bytes
  std::vector<unsigned char> buffer_;
  std::size_t at_ = 0, end_ = 0;  // the unread bytes in the buffer
  bool failed_ = false;
};

// The image under name in the folder when it is whole and holds the rows of
// the tables that meta's stamp names, its rows ready to be read; null when there is
// none, or it is of another folder or of older tables, cut short or damaged:
// the tables are then read. (A right checksum does not make its rows sound:
// they are checked as the tables' are.)
//
// Meta names the image by its stamp and by its checksum, written in the
// transaction of the fold that the image was made for: a whole image that
// carries the stamp but not that checksum (an older image, or one made by
// hand, given the current stamp) claims to stand for tables it was not made
// of, which no crash leaves (the stamp is new at every fold, and the image is
// whole and synced before meta names it), so *refused is set to
// TMS_DB_DAMAGED.
std::unique_ptr<ImageStream> openImage(int folderFd, const char* name, const Stamp& stamp, std::uint64_t imageSum,
                                       ImageHeader* header, std::uint32_t* refused) {
  *refused = 0;
  int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(sizeof(ImageHeader) + 8) ||
      ::pread(fd, header, sizeof *header, 0) != static_cast<ssize_t>(sizeof *header)) {
    ::close(fd);
    return nullptr;
  }
  std::uint64_t stored = 0;
  const off_t rowsEnd = st.st_size - 8;
  const bool storedRead = ::pread(fd, &stored, sizeof stored, rowsEnd) == static_cast<ssize_t>(sizeof stored);
  auto image = std::make_unique<ImageStream>(fd, static_cast<std::size_t>(rowsEnd));
  if (std::memcmp(header->magic, kImageMagic, sizeof header->magic) != 0 || header->version != kImageVersion ||
      header->stamp != stamp || !storedRead || !image->sumHolds())
    return nullptr;
  if (stored != imageSum) {
    *refused = TMS_DB_DAMAGED;
    return nullptr;
  }
  return image;
}

// The image under name of either version, when it stands for the tables
// that meta's stamp names: in *v1 (the rows of each table, read as one
// stream) or in *v2 (pages and key lists, image_pages.h). Answers what
// refuses the folder (an image given the stamp but not the checksum meta
// names, a failed read of the second version's directories), else 0.
std::uint32_t openEitherImage(int folderFd, const char* name, const Stamp& stamp, std::uint64_t imageSum,
                              ImageHeader* header, std::unique_ptr<ImageStream>* v1,
                              std::unique_ptr<image_pages::Image>* v2) {
  int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return 0;
  unsigned char head[12];
  std::uint32_t version = 0;
  if (::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head) &&
      std::memcmp(head, kImageMagic, sizeof kImageMagic) == 0)
    std::memcpy(&version, head + 8, sizeof version);
  std::uint32_t refused = 0;
  if (version == image_pages::kVersion || version == image_pages::kVersionNames ||
      version == image_pages::kVersionBlocks || version == image_pages::kVersionWide) {
    *v2 = image_pages::Image::open(fd, stamp, imageSum, &refused);  // takes the descriptor
    return refused;
  }
  ::close(fd);
  *v1 = openImage(folderFd, name, stamp, imageSum, header, &refused);
  return refused;
}

// ---- loading -------------------------------------------------------------------------

// The rows of the tables, read through SQLite. Each walk hands the rows of
// its table to f (which answers 0 or an error id that ends the walk) once
// their values have the types the columns hold.
struct TableRows {
  sqlite3* db;
  std::size_t rowsAtMost;  // no table holds more rows than the file could

  template <typename F>
  std::uint32_t objects(F f) {
    return eachRow(db, "SELECT id, kind, owner, record FROM objects", [&](sqlite3_stmt* s) -> std::uint32_t {
      if (!isId(s, 0) || !isKind(s, 1) || !isId(s, 2) || sqlite3_column_type(s, 3) != SQLITE_BLOB)
        return TMS_DB_DAMAGED;
      const void* record = sqlite3_column_blob(s, 3);
      const auto size = static_cast<std::size_t>(sqlite3_column_bytes(s, 3));
      return f(u64(s, 0), static_cast<std::uint16_t>(sqlite3_column_int(s, 1)), u64(s, 2), size,
               [&](std::uint8_t* out) -> std::uint32_t {
                 if (size) std::memcpy(out, record, size);
                 return 0;
               });
    });
  }
  template <typename F>
  std::uint32_t links(F f) {
    return eachRow(db, "SELECT kind, child, parent, next FROM links", [&](sqlite3_stmt* s) -> std::uint32_t {
      if (!isKind(s, 0) || !isId(s, 1) || !isId(s, 2) || !isId(s, 3)) return TMS_DB_DAMAGED;
      return f(static_cast<std::uint16_t>(sqlite3_column_int(s, 0)), u64(s, 1), u64(s, 2), u64(s, 3));
    });
  }
  template <typename F>
  std::uint32_t inverses(F f) {
    return eachRow(db, "SELECT kind, id, other FROM inverses", [&](sqlite3_stmt* s) -> std::uint32_t {
      if (!isKind(s, 0) || !isId(s, 1) || !isId(s, 2)) return TMS_DB_DAMAGED;
      return f(static_cast<std::uint16_t>(sqlite3_column_int(s, 0)), u64(s, 1), u64(s, 2));
    });
  }
  template <typename F>
  std::uint32_t keys(F f) {
    return eachRow(db, "SELECT owner, kind, key, id, data FROM keys", [&](sqlite3_stmt* s) -> std::uint32_t {
      if (!isId(s, 0) || !isKind(s, 1) || !isId(s, 3) || sqlite3_column_type(s, 4) != SQLITE_BLOB ||
          sqlite3_column_bytes(s, 4) != static_cast<int>(sizeof(KeyData)))
        return TMS_DB_DAMAGED;
      const char* key = static_cast<const char*>(sqlite3_column_blob(s, 2));
      const std::string_view text(key ? key : "", key ? static_cast<std::size_t>(sqlite3_column_bytes(s, 2)) : 0);
      KeyData data;
      std::memcpy(data.data(), sqlite3_column_blob(s, 4), data.size());
      return f(u64(s, 0), static_cast<std::uint16_t>(sqlite3_column_int(s, 1)), text, u64(s, 3), data);
    });
  }
  bool finished() const { return true; }
};

// The rows of an image whose checksum and stamp are right, read in the order
// imageOf wrote them. A row that cannot be read as written (cut inside, an
// id of 2^63 or more, a record other than its length says) is damage, and so
// are bytes left after the last row.
class ImageRows {
 public:
  ImageRows(ImageStream& in, const ImageHeader& h, std::size_t rowsAtMost, const Store& store)
      : rowsAtMost(rowsAtMost), in_(in), h_(h), store_(store) {}
  const std::size_t rowsAtMost;

  template <typename F>
  std::uint32_t objects(F f) {
    for (std::uint64_t i = 0; i < h_.objects; ++i) {
      // An id, a kind, an owner and the length of the record's runs.
      if (!in_.have(std::min<std::size_t>(8 + 2 + 8 + 5, in_.left()))) return damage();
      EntryReader r{in_.at(), in_.end()};
      const auto id = r.id();
      const auto kind = r.get<std::uint16_t>();
      const auto owner = r.id();
      const std::size_t length = r.count();
      if (!r.ok) return damage();
      in_.skipTo(r.at);
      if (!in_.have(length)) return damage();
      // The record is decoded straight into the bytes f gives it (the
      // store's record), with no copy between.
      EntryReader runs{in_.at(), in_.at() + length};
      const std::size_t size = runs.recordSize();
      if (!runs.ok) return damage();
      auto fill = [&](std::uint8_t* out) -> std::uint32_t {
        runs.recordRuns(out, size);
        return runs.ok && runs.at == runs.end ? 0 : damage();
      };
      const std::uint32_t e = f(id, kind, owner, size, fill);
      in_.skip(length);
      if (e) return e;
    }
    return 0;
  }
  template <typename F>
  std::uint32_t links(F f) {
    for (std::uint64_t i = 0; i < h_.links; ++i) {
      if (!in_.have(2 + 3 * 8)) return damage();
      EntryReader r{in_.at(), in_.end()};
      const auto kind = r.get<std::uint16_t>();
      const auto child = r.id();
      const auto parent = r.id();
      const auto next = r.id();
      if (!r.ok) return damage();
      in_.skipTo(r.at);
      if (std::uint32_t e = f(kind, child, parent, next)) return e;
    }
    return 0;
  }
  template <typename F>
  std::uint32_t inverses(F f) {
    for (std::uint64_t i = 0; i < h_.inverses; ++i) {
      if (!in_.have(2 + 2 * 8)) return damage();
      EntryReader r{in_.at(), in_.end()};
      const auto kind = r.get<std::uint16_t>();
      const auto id = r.id();
      const auto other = r.id();
      if (!r.ok) return damage();
      in_.skipTo(r.at);
      if (std::uint32_t e = f(kind, id, other)) return e;
    }
    return 0;
  }
  // Key rows are read a few at a time, and the objects they name fetched
  // into the cache before any of them loads: the entries of a key list are in
  // the order of their texts, so the objects they name lie anywhere.
  template <typename F>
  std::uint32_t keys(F f) {
    struct Row {
      std::uint64_t owner, id;
      std::uint16_t kind;
      std::uint8_t size;
      char text[255];
      KeyData data;
    };
    Row batch[16];
    for (std::uint64_t i = 0; i < h_.keys;) {
      std::size_t n = 0;
      for (; n < std::size(batch) && i < h_.keys; ++n, ++i) {
        // An owner, a kind, the text's size; then the text, an id and the data.
        if (!in_.have(8 + 2 + 1)) return damage();
        Row& row = batch[n];
        row.size = in_.at()[10];
        if (!in_.have(8 + 2 + 1 + row.size + 8 + sizeof(KeyData))) return damage();
        EntryReader r{in_.at(), in_.end()};
        row.owner = r.id();
        row.kind = r.get<std::uint16_t>();
        r.get<std::uint8_t>();
        const unsigned char* text = r.take(row.size);
        row.id = r.id();
        const unsigned char* data = r.take(row.data.size());
        if (!r.ok || !text || !data) return damage();
        std::memcpy(row.text, text, row.size);
        std::memcpy(row.data.data(), data, row.data.size());
        in_.skipTo(r.at);
        store_.loadPrefetch(row.owner);
        store_.loadPrefetch(row.id);
      }
      for (std::size_t k = 0; k < n; ++k) {
        const Row& row = batch[k];
        if (std::uint32_t e = f(row.owner, row.kind, std::string_view(row.text, row.size), row.id, row.data)) return e;
      }
    }
    return 0;
  }
  bool finished() const { return in_.done(); }

 private:
  // A row that is not there as written; a read that failed is no damage of the image.
  std::uint32_t damage() const { return in_.failed() ? TMS_FILE_IO : TMS_DB_DAMAGED; }

  ImageStream& in_;
  const ImageHeader& h_;
  const Store& store_;
};

// The rows of an image of pages and key lists (image_pages.h), read part by
// part in file order, each part checked as it is read: an object's places
// and inverse directions become link and inverse rows (its heads and prev
// pointers are what the store rebuilds from the next pointers).
class PageRows {
 public:
  PageRows(image_pages::Image& image, std::size_t rowsAtMost) : rowsAtMost(rowsAtMost), image_(image) {
    image_.readAhead(true);
  }
  ~PageRows() { image_.readAhead(false); }
  const std::size_t rowsAtMost;

  template <typename F>
  std::uint32_t objects(F f) {
    for (std::size_t i = 0; i < image_.pageCount(); ++i) {
      if (std::uint32_t e = image_.page(i, &page_)) return e;
      for (const PartObject& o : page_.objects) {
        const std::uint8_t* record = page_.records.data() + o.recordAt;
        auto fill = [&](std::uint8_t* out) -> std::uint32_t {
          std::memcpy(out, record, o.recordSize);
          return 0;
        };
        if (std::uint32_t e = f(o.id, o.kind, o.owner, o.recordSize, fill)) return e;
        for (std::uint32_t k = 0; k < o.childCount; ++k) {
          const PartChild& c = page_.children[o.childAt + k];
          if (!kindLinks_ || c.link != kind_) {
            kind_ = c.link;
            kindLinks_ = &links_[kind_];
          }
          kindLinks_->push_back({o.id, c.parent, c.next});
        }
        for (std::uint32_t k = 0; k < o.inverseCount; ++k) {
          const PartInverse& v = page_.inverses[o.inverseAt + k];
          inverses_.push_back({v.kind, o.id, v.other});
        }
      }
    }
    page_ = PageContents{};
    return 0;
  }
  // By link kind, then child: the order the loader takes without sorting
  // (each kind's children come in id order, as the pages hold them).
  template <typename F>
  std::uint32_t links(F f) {
    for (const auto& [kind, links] : links_)
      for (const Link& l : links)
        if (std::uint32_t e = f(kind, l.child, l.parent, l.next)) return e;
    links_.clear();
    return 0;
  }
  template <typename F>
  std::uint32_t inverses(F f) {
    for (const Inverse& v : inverses_)
      if (std::uint32_t e = f(v.kind, v.id, v.other)) return e;
    std::vector<Inverse>().swap(inverses_);
    return 0;
  }
  template <typename F>
  std::uint32_t keys(F f) {
    for (std::size_t i = 0; i < image_.listCount(); ++i) {
      const image_pages::ListEntry entry = image_.listEntry(i);
      if (std::uint32_t e = image_.eachKey(i, [&](std::string_view text, std::uint64_t id, const KeyData& data) {
            return f(entry.owner, entry.kind, text, id, data);
          }))
        return e;
    }
    return 0;
  }
  bool finished() const { return true; }

 private:
  struct Link {
    std::uint64_t child, parent, next;
  };
  struct Inverse {
    std::uint16_t kind;
    std::uint64_t id, other;
  };
  image_pages::Image& image_;
  PageContents page_;
  // By link kind; in blocks, so that growing copies nothing.
  std::map<std::uint16_t, std::deque<Link>> links_;
  std::uint16_t kind_ = 0;                   // the kind of the last link,
  std::deque<Link>* kindLinks_ = nullptr;    // and its links
  std::vector<Inverse> inverses_;
};

// Loads the rows of the tables (or of their image), with the log's rows put
// over them, into the empty store, checking every row on the way, whichever
// the source: each object against what every object is, each parent's list
// of children rebuilt from the next pointers, each inverse link against its
// other direction, each key entry; the store's loaders refuse rows that do
// not fit with those before.
template <typename Rows>
std::uint32_t loadRows(Rows& rows, const LogRows& log, std::uint64_t nextId, Store& store) {
  // Room for the rows: at most one object per id handed out, and no more rows
  // than the source could hold (a damaged next id must not ask for more).
  const std::size_t objectCount = std::min<std::size_t>(nextId, rows.rowsAtMost);
  const std::size_t linkCount = objectCount;
  store.loadReserve(objectCount, linkCount);

  // A row the log names is skipped (read all the same: a row that cannot be
  // read is damage): the log's row is loaded after the others. Each record
  // is written by fill(bytes) into the bytes given, answering 0 or an error id.
  std::vector<std::uint8_t> skipped;
  std::uint32_t e = rows.objects([&](std::uint64_t id, std::uint16_t kind, std::uint64_t owner, std::size_t size,
                                     auto&& fill) -> std::uint32_t {
    if (!log.objects.empty() && log.objects.count(id)) {
      skipped.resize(size);
      return fill(skipped.data());
    }
    return loadCheckedObject(store, id, kind, owner, size, fill);
  });
  if (e) return e;
  for (const auto& [id, o] : log.objects)
    if (o && (e = loadCheckedObject(store, id, o->kind, o->owner, o->record.data(), o->record.size()))) return e;

  // Links: each parent's list rebuilt from its next pointers.
  struct LinkRow {
    std::uint64_t kind, child, parent, next;
  };
  std::vector<LinkRow> links;
  links.reserve(linkCount);
  e = rows.links([&](std::uint16_t kind, std::uint64_t child, std::uint64_t parent,
                     std::uint64_t next) -> std::uint32_t {
    if (child == 0) return TMS_DB_DAMAGED;
    if (log.links.empty() || !log.links.count({kind, child})) links.push_back({kind, child, parent, next});
    return 0;
  });
  if (e) return e;
  for (const auto& [key, to] : log.links) {
    if (key.second == 0) return TMS_DB_DAMAGED;
    if (to) links.push_back({key.first, key.second, to->first, to->second});
  }
  auto byKindAndChild = [](const LinkRow& a, const LinkRow& b) {
    return a.kind < b.kind || (a.kind == b.kind && a.child < b.child);
  };
  if (!std::is_sorted(links.begin(), links.end(), byKindAndChild))  // the table's order already
    std::sort(links.begin(), links.end(), byKindAndChild);
  // One row per (kind, child): the table's key keeps them apart, an image must too.
  for (std::size_t i = 1; i < links.size(); ++i)
    if (!byKindAndChild(links[i - 1], links[i])) return TMS_DB_DAMAGED;
  std::vector<std::uint64_t> ordered;
  std::vector<std::uint32_t> dense;
  std::vector<char> hasPrev;
  constexpr std::uint32_t kNone = ~0u;
  for (std::size_t b = 0, end = 0; b < links.size(); b = end) {
    end = b;
    while (end < links.size() && links[end].kind == links[b].kind) ++end;
    const std::size_t n = end - b;
    const LinkRow* group = links.data() + b;
    // Where a child's row is: a table by id when the ids are dense (they
    // are handed out in order), else a binary search.
    const std::uint64_t low = group[0].child, span = group[n - 1].child - low + 1;
    const bool useDense = span <= 4 * n + 1024;
    if (useDense) {
      dense.assign(span, kNone);
      for (std::size_t i = 0; i < n; ++i) dense[group[i].child - low] = static_cast<std::uint32_t>(i);
    }
    auto indexOf = [&](std::uint64_t child) -> std::size_t {
      if (child < low || child - low >= span) return kNone;
      if (useDense) return dense[child - low];
      auto it = std::lower_bound(group, group + n, child,
                                 [](const LinkRow& r, std::uint64_t c) { return r.child < c; });
      return it != group + n && it->child == child ? static_cast<std::size_t>(it - group) : kNone;
    };
    hasPrev.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
      if (!group[i].next) continue;
      std::size_t at = indexOf(group[i].next);
      if (at == kNone || group[at].parent != group[i].parent || hasPrev[at]) return TMS_DB_DAMAGED;
      hasPrev[at] = 1;
    }
    std::size_t placed = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (hasPrev[i]) continue;
      ordered.clear();
      for (std::size_t at = i; at != kNone; at = group[at].next ? indexOf(group[at].next) : kNone)
        ordered.push_back(group[at].child);
      placed += ordered.size();
      if (store.loadChildren(static_cast<std::uint16_t>(group[i].kind), group[i].parent, ordered))
        return TMS_DB_DAMAGED;
    }
    if (placed != n) return TMS_DB_DAMAGED;  // a ring without a first child
  }
  std::vector<LinkRow>().swap(links);

  // Inverse links: each direction is a row; each must have its other one.
  std::vector<std::tuple<std::uint16_t, std::uint64_t, std::uint64_t>> inverses;
  e = rows.inverses([&](std::uint16_t kind, std::uint64_t id, std::uint64_t other) -> std::uint32_t {
    if (!log.inverses.empty() && log.inverses.count({kind, id})) return 0;
    inverses.emplace_back(kind, id, other);
    return store.loadInverse(kind, id, other) ? TMS_DB_DAMAGED : 0;
  });
  if (e) return e;
  for (const auto& [key, other] : log.inverses) {
    if (!other) continue;
    inverses.emplace_back(key.first, key.second, *other);
    if (store.loadInverse(key.first, key.second, *other)) return TMS_DB_DAMAGED;
  }
  for (auto [kind, id, other] : inverses)
    if (store.inverse(kind, other) != id) return TMS_DB_DAMAGED;

  e = rows.keys([&](std::uint64_t owner, std::uint16_t kind, std::string_view key, std::uint64_t id,
                    const KeyData& data) -> std::uint32_t {
    if (key.size() > 64) return TMS_DB_DAMAGED;
    if (!log.keys.empty() && log.keys.count(KeyName{owner, kind, std::string(key), id})) return 0;
    return store.loadKey(owner, kind, key, id, data) ? TMS_DB_DAMAGED : 0;
  });
  if (e) return e;
  for (const auto& [name, data] : log.keys)
    if (data && store.loadKey(std::get<0>(name), std::get<1>(name), std::get<2>(name), std::get<3>(name), *data))
      return TMS_DB_DAMAGED;
  return rows.finished() ? 0 : TMS_DB_DAMAGED;
}

// The rows of the tables with the log's rows over them, loaded into store
// as loadRows does; the main file is read in large chunks meanwhile.
std::uint32_t loadTables(sqlite3* db, const LogRows& log, std::uint64_t nextId, Store& store) {
  struct AheadWhileLoading {
    sqlite3* db;
    explicit AheadWhileLoading(sqlite3* d) : db(d) { set(1); }
    ~AheadWhileLoading() { set(0); }
    void set(int on) const { sqlite3_file_control(db, "main", kReadAheadControl, &on); }
  } ahead(db);
  sqlite3_int64 pages = 0, pageSize = 0;
  eachRow(db, "PRAGMA page_count", [&](sqlite3_stmt* s) -> std::uint32_t {
    pages = sqlite3_column_int64(s, 0);
    return 0;
  });
  eachRow(db, "PRAGMA page_size", [&](sqlite3_stmt* s) -> std::uint32_t {
    pageSize = sqlite3_column_int64(s, 0);
    return 0;
  });
  TableRows rows{db, static_cast<std::size_t>(std::max<sqlite3_int64>(pages * pageSize / 24, 0))};
  return loadRows(rows, log, nextId, store);
}

}  // namespace

std::uint32_t ProjectFile::tablesLoad(std::unique_ptr<Store>* out) {
  // The image stands no longer: the next close that writes writes a sound
  // one (a compaction), whatever the tables answer.
  imageStands_ = false;
  try {
    LogRows log;
    if (format_ >= 4)
      if (std::uint32_t e = readStanding(db_, log)) return e;
    if (std::uint32_t e = readLog(db_, log)) return e;
    auto store = std::make_unique<Store>();
    {
      const RecordPool::ArenaScope arena = store->loadScope();
      if (std::uint32_t e = loadTables(db_, log, std::max<std::uint64_t>(writtenNextId_, log.nextId), *store))
        return e;
    }
    *out = std::move(store);
  } catch (const std::bad_alloc&) {
    return RES_NO_MEMORY;
  }
  return 0;
}

std::uint32_t ProjectFile::load(Store& store, std::unique_ptr<LazySource>* lazy) {
  std::int64_t format = -1;
  std::string data;
  std::int64_t nextId = -1;
  Stamp stamp{};
  bool stamped = false, summed = false, marked = false;
  std::uint64_t imageSum = 0;
  // How far the tables hold the log: valid while meta's stamp is the one it
  // was written with (a fold by any other writer takes the stamp out).
  Stamp foldedStamp{};
  std::int64_t foldedSeq = 0;
  // The stamp of an image a close wrote (see fold): every object below the
  // image's next id that the log rewrites is then one the image holds.
  Stamp closedStamp{};
  bool closed = false;
  std::uint32_t e = eachRow(db_, "SELECT name, value FROM meta", [&](sqlite3_stmt* s) -> std::uint32_t {
    const char* name = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    if (!name) return TMS_DB_DAMAGED;
    if (std::strcmp(name, "format") == 0) format = sqlite3_column_int64(s, 1);
    else if (std::strcmp(name, "next_id") == 0) nextId = sqlite3_column_int64(s, 1);
    else if (std::strcmp(name, "data_version") == 0 && sqlite3_column_text(s, 1))
      data = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    else if (std::strcmp(name, "image") == 0 && sqlite3_column_type(s, 1) == SQLITE_BLOB &&
             sqlite3_column_bytes(s, 1) == static_cast<int>(stamp.size())) {
      std::memcpy(stamp.data(), sqlite3_column_blob(s, 1), stamp.size());
      stamped = true;
    } else if (std::strcmp(name, "image_sum") == 0 && sqlite3_column_type(s, 1) == SQLITE_BLOB &&
               sqlite3_column_bytes(s, 1) == static_cast<int>(sizeof imageSum)) {
      std::memcpy(&imageSum, sqlite3_column_blob(s, 1), sizeof imageSum);
      summed = true;
    } else if (std::strcmp(name, "image_closed") == 0 && sqlite3_column_type(s, 1) == SQLITE_BLOB &&
               sqlite3_column_bytes(s, 1) == static_cast<int>(closedStamp.size())) {
      std::memcpy(closedStamp.data(), sqlite3_column_blob(s, 1), closedStamp.size());
      closed = true;
    } else if (std::strcmp(name, "rewrites_bytes") == 0 && sqlite3_column_type(s, 1) == SQLITE_INTEGER &&
               sqlite3_column_int64(s, 1) >= 0) {
      standingBytes_ = static_cast<std::size_t>(sqlite3_column_int64(s, 1));
    } else if (std::strcmp(name, "folded") == 0 && sqlite3_column_type(s, 1) == SQLITE_BLOB &&
               sqlite3_column_bytes(s, 1) == static_cast<int>(foldedStamp.size() + sizeof foldedSeq)) {
      const auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(s, 1));
      std::memcpy(foldedStamp.data(), b, foldedStamp.size());
      std::memcpy(&foldedSeq, b + foldedStamp.size(), sizeof foldedSeq);
      marked = true;
    }
    return 0;
  });
  if (e) return e;
  if (format > kFormat) return TMS_DB_NEWER_FORMAT;
  std::vector<long> stored = versionParts(data), current = versionParts(dataVersion());
  if (format < 1 || nextId < 1 || stored.empty()) return TMS_DB_DAMAGED;
  if (stored > current) return TMS_DB_NEWER_FORMAT;
  format_ = format;

  // The rows come from the image when it stands for these tables, else from
  // the tables themselves (read in large chunks). A file written before meta
  // named the image's checksum too has its tables read once.
  ImageHeader header{};
  std::unique_ptr<ImageStream> image;
  std::unique_ptr<image_pages::Image> pages;  // an image of the second version
  // A writer that died between the fold naming a new image and the image's
  // rename left it under its temporary name.
  bool fromTemp = false;
  if (format >= 3 && stamped && summed) {
    if ((e = openEitherImage(folderFd_, kImageName, stamp, imageSum, &header, &image, &pages))) return e;
    if (!image && !pages) {
      if ((e = openEitherImage(folderFd_, kImageTemp, stamp, imageSum, &header, &image, &pages))) return e;
      fromTemp = image || pages;
    }
  }

  // The log's rows go over them, and under the log the standing rewrites
  // (older than every entry), but for the source of a lazy open, whose pages
  // read their own standing rewrites as they are read.
  LogRows log;
  foldedSeq_ = marked && stamped && foldedStamp == stamp && foldedSeq > 0 ? foldedSeq : 0;
  const bool lazyTried = lazy && pages && stored == current;
  if (format >= 4 && !lazyTried && (e = readStanding(db_, log))) return e;
  // The source of a lazy open takes the log's rows as a cover, its records
  // left packed; an eager load takes them as rows.
  image_pages::Cover cover;
  std::size_t settledBytes = 0, readBytes = 0, readEntries = 0;
  std::uint64_t readNext = 0;
  auto readInto = [&](auto& rows) -> std::uint32_t {
    const FewPagesWhileScanning few(db_);  // the whole log is read, each page once
    if (format >= 3)
      if (std::uint32_t fault = readLog(db_, rows, 0, &logEnd_, foldedSeq_, &unfoldedBytes_,
                                        std::numeric_limits<std::int64_t>::max(), &settledBytes))
        return fault;
    readBytes = rows.bytes;
    readEntries = rows.entries;
    readNext = rows.nextId;
    return 0;
  };
  if (lazyTried) {
    try {
      CoverLog rows(cover);
      if ((e = readInto(rows))) return e;
      rows.finish();
    } catch (const std::bad_alloc&) {
      return RES_NO_MEMORY;
    }
  } else if ((e = readInto(log))) {
    return e;
  }
  logBytes_ = readBytes;
  unsettledBytes_ = readBytes - std::min(settledBytes, readBytes);
  unsettledEntries_ = readEntries - (settledBytes > 0 && readEntries > 0 ? 1 : 0);
  logEntries_ = readEntries;
  nextId = std::max(nextId, static_cast<std::int64_t>(readNext));
  // What a close that settles the log may take out of it as standing
  // rewrites: records below the image's next id, when a close wrote the
  // image (every object there below it that a commit writes is one the
  // image holds).
  closedImage_ = closed && stamped && closedStamp == stamp;
  imageNext_ = pages ? pages->header().nextId : 0;

  // The store built from the image part by part as it is first read: when
  // asked for, the data needs no conversion and the log can go over the
  // parts as they are read.
  if (lazyTried) {
    try {
      // The ids handed out go past every object the log made, as after an
      // eager load of its rows.
      std::uint64_t lazyNext = static_cast<std::uint64_t>(nextId);
      if (!cover.records.empty()) lazyNext = std::max(lazyNext, std::prev(cover.records.end())->first + 1);
      const std::size_t bytes = imageWeight(*pages);
      // A part found damaged is read from the tables instead (the source may
      // meet one while it is made), and the image then stands no longer.
      imageStands_ = true;
      writtenNextId_ = static_cast<std::uint64_t>(nextId);
      if (!reach_.file) reach_.file = std::make_shared<ProjectFile*>(this);
      auto tables = [reach = reach_.file](std::unique_ptr<Store>* out) -> std::uint32_t {
        return *reach ? (*reach)->tablesLoad(out) : TMS_DB_DAMAGED;
      };
      // The standing rewrites of a page, read from the file when the page is.
      image_pages::StandingLoad standing;
      bool anyStanding = false;
      if (format >= 4 && (e = eachRow(db_, "SELECT 1 FROM rewrites LIMIT 1", [&](sqlite3_stmt*) -> std::uint32_t {
                            anyStanding = true;
                            return 0;
                          })))
        return e;
      if (anyStanding)
        standing = [reach = reach_.file](std::uint64_t p, image_pages::StandingRecords* out) -> std::uint32_t {
          return *reach ? (*reach)->standingOf(p, out) : TMS_DB_DAMAGED;
        };
      e = image_pages::makeSource(pages, std::move(cover), closed && closedStamp == stamp, tables, lazy,
                                  std::move(standing));
      if (e && e != TMS_DB_DAMAGED) return e;  // a damaged part: the eager load passes the image over
      if (*lazy) {
        imageBytes_ = bytes;
        stamp_ = stamp;
        imageSum_ = imageSum;
        if (fromTemp) publishImage(folderFd_);
        dataVersion_ = data;
        Store::loadNextId(lazyNext);
        writtenNextId_ = static_cast<std::uint64_t>(nextId);
        return 0;
      }
    } catch (const std::bad_alloc&) {
      return RES_NO_MEMORY;
    }
    std::size_t unfolded = 0;
    if (format >= 4 && (e = readStanding(db_, log))) return e;
    if ((e = readLog(db_, log, 0, nullptr, foldedSeq_, &unfolded))) return e;
  }
  // An image of pages whose parts do not all check is passed over as a
  // damaged image of the first version is: the tables are read.
  if (pages) pages->readAhead(true);  // every part is read, in file order
  if (pages && (e = pages->partsHold())) {
    if (e != TMS_DB_DAMAGED) return e;
    pages.reset();
    fromTemp = false;
  }
  try {
    // What loads goes into the store's arena: no heap block per record, and
    // the store's end frees it whole.
    const RecordPool::ArenaScope arena = store.loadScope();
    if (image) {
      // No more rows than the image could hold (a damaged count must not ask for more).
      ImageRows rows(*image, header, (image->rowsEnd() - sizeof(ImageHeader)) / kImageRowMin, store);
      e = loadRows(rows, log, static_cast<std::uint64_t>(nextId), store);
    } else if (pages) {
      // No more objects than the image holds (and its log could add).
      PageRows rows(*pages, static_cast<std::size_t>(std::min<std::uint64_t>(pages->header().objects, pages->fileBytes() / 22)) +
                                 log.objects.size());
      e = loadRows(rows, log, static_cast<std::uint64_t>(nextId), store);
    } else {
      e = loadTables(db_, log, static_cast<std::uint64_t>(nextId), store);
    }
  } catch (const std::bad_alloc&) {
    e = RES_NO_MEMORY;  // rows too large for this machine's memory
  }
  if (e) return e;
  imageStands_ = image || pages;
  imageBytes_ = image ? image->rowsEnd() + sizeof(std::uint64_t) : pages ? imageWeight(*pages) : 0;
  stamp_ = stamp;
  imageSum_ = imageSum;
  // The image found under its temporary name goes into place (when that
  // fails, it is found there again).
  if (fromTemp) publishImage(folderFd_);
  dataVersion_ = data;
  Store::loadNextId(static_cast<std::uint64_t>(nextId));
  writtenNextId_ = static_cast<std::uint64_t>(nextId);
  return 0;
}

std::uint32_t ProjectFile::prepare() {
  static constexpr const char* kSql[kStatements] = {
      "BEGIN IMMEDIATE",
      "COMMIT",
      "ROLLBACK",
      "INSERT OR REPLACE INTO objects VALUES(?1, ?2, ?3, ?4)",
      "DELETE FROM objects WHERE id = ?1",
      "INSERT OR REPLACE INTO links VALUES(?1, ?2, ?3, ?4)",
      "DELETE FROM links WHERE kind = ?1 AND child = ?2",
      "INSERT OR REPLACE INTO inverses VALUES(?1, ?2, ?3)",
      "DELETE FROM inverses WHERE kind = ?1 AND id = ?2",
      "INSERT OR REPLACE INTO keys VALUES(?1, ?2, ?3, ?4, ?5)",
      "DELETE FROM keys WHERE owner = ?1 AND kind = ?2 AND key = ?3 AND id = ?4",
      "INSERT OR REPLACE INTO meta VALUES(?1, ?2)",
      "DELETE FROM meta WHERE name = 'image'",
      "INSERT INTO log(entry) VALUES(?1)",
      "DELETE FROM log",
  };
  // Commits checkpoint the WAL at a small size (kCheckpointPages) and then
  // write it again from its start.
  sqlite3_wal_autocheckpoint(db_, kCheckpointPages);
  // A file of format 1 has no log: its statements stay unprepared.
  const int statements = format_ >= 3 ? kStatements : kLogAppend;
  for (int i = 0; i < statements; ++i)
    if (sqlite3_prepare_v3(db_, kSql[i], -1, SQLITE_PREPARE_PERSISTENT, &st_[i], nullptr) != SQLITE_OK)
      return TMS_DB_DAMAGED;
  return 0;
}

namespace {

// Runs a prepared statement once with its bound values; true when it completed.
bool run(sqlite3_stmt* s) {
  int rc = sqlite3_step(s);
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  return rc == SQLITE_DONE;
}

void bindId(sqlite3_stmt* s, int i, std::uint64_t v) { sqlite3_bind_int64(s, i, static_cast<sqlite3_int64>(v)); }

}  // namespace

std::uint32_t ProjectFile::write(const Store& store, const WriteSet& rows) {
  if (format_ < 3) return writeRows(store, rows, nullptr);
  if (std::uint32_t e = appendEntry(store, rows, nullptr)) return e;
  // The rows the session wrote, which its close settles (as the store then holds them).
  try {
    session_.objects.insert(session_.objects.end(), rows.objects.begin(), rows.objects.end());
    session_.links.insert(session_.links.end(), rows.links.begin(), rows.links.end());
    session_.inverses.insert(session_.inverses.end(), rows.inverses.begin(), rows.inverses.end());
    session_.keys.insert(session_.keys.end(), rows.keys.begin(), rows.keys.end());
  } catch (const std::bad_alloc&) {
    sessionLost_ = true;  // the close then leaves the log as it is
  }
  // A file opened over its image's source is sound once a change is written:
  // the parts the change touched were built and checked before it, and a
  // close that folds or compacts builds and checks every other part first
  // (compact, rebuild).
  if (lazyOpened_) sound_ = true;
  // The change is written. A log past its bound (one that grows with the
  // store, so that the rewrite of every row is paid for by as many bytes of
  // changes) is folded under a new image, unless another transaction holds
  // changes the image must not take in; one that fails leaves the log, to be
  // folded later.
  if (store.openCount() != 1) return 0;
  if (logBytes_ > std::max(kFoldBytes, imageBytes_)) {
    compact(store);
  } else if (imageStands_ && unsettledBytes_ > settleBound() && unsettledEntries_ >= settleBounds().entries) {
    // The commits since the last settle passed their bound: settled now, so
    // that no close (and no open after a writer that died) has more to
    // settle or read. One that fails leaves the log as it is, to be
    // settled by a later commit or the close. The standing rewrites it
    // writes stand (at most one per object, read a page at a time): they
    // call for no compaction. The settled entry, which grows with the
    // objects made, moved and deleted, is weighed by the close (pastShare),
    // so that a session that made many leaves its log folded, not for every
    // open to read.
    settle(store, false);
  }
  return 0;
}

bool ProjectFile::pastShare() const {
  // The log's settled entry, which every open reads whole; the entries since
  // the last settle are bounded apart (settleBound), and the standing
  // rewrites, which an open reads a page at a time, stand whatever their size.
  return (logBytes_ - std::min(unsettledBytes_, logBytes_)) * kCloseShare > imageBytes_;
}

std::size_t ProjectFile::settleBound() const {
  const SettleBound& b = settleBounds();
  if (b.fixed) return b.bytes;
  // A settle writes the settled entry anew too: no sooner than after as many
  // bytes of commits (up to kFoldBytes), so that an entry that grew with
  // objects made costs a share of the commits, as the rewrites do.
  const std::size_t settled = logBytes_ - std::min(unsettledBytes_, logBytes_);
  return std::max({std::min({kSettleMost, imageBytes_ / kSettleShare, b.bytes}), std::min(kSettleMost, standingBytes_),
                   std::min(kFoldBytes, settled)});
}

std::uint32_t ProjectFile::appendEntry(const Store& store, const WriteSet& rows, const char* newDataVersion) {
  std::vector<unsigned char> entry;
  try {
    entry = logEntry(store, rows);
  } catch (const std::bad_alloc&) {
    return TMS_DB_WRITE_FAILED;
  }
  // Alone, one statement: SQLite makes it a transaction of its own; with a
  // new data version, one transaction with the change of meta.
  if (newDataVersion && !run(st_[kBegin])) {
    exec(db_, "ROLLBACK");
    return TMS_DB_WRITE_FAILED;
  }
  sqlite3_bind_blob(st_[kLogAppend], 1, entry.data(), static_cast<int>(entry.size()), SQLITE_STATIC);
  bool ok = run(st_[kLogAppend]);
  if (newDataVersion) {
    if (ok) {
      sqlite3_bind_text(st_[kMetaSet], 1, "data_version", -1, SQLITE_STATIC);
      sqlite3_bind_text(st_[kMetaSet], 2, newDataVersion, -1, SQLITE_STATIC);
      ok = run(st_[kMetaSet]);
    }
    ok = ok && run(st_[kCommit]);
    if (!ok) run(st_[kRollback]);
  }
  if (!ok) return TMS_DB_WRITE_FAILED;
  logBytes_ += entry.size();
  unfoldedBytes_ += entry.size();
  unsettledBytes_ += entry.size();
  ++unsettledEntries_;
  return 0;
}

std::uint32_t ProjectFile::compact(const Store& store, bool closing) {
  // The image of the store (what the tables and the standing rewrites over
  // them hold once the log is folded) under a new stamp, written and synced
  // under its temporary name; then the
  // log folded with that stamp and the image's checksum put into meta; then
  // the image renamed into place. A failure before the fold's commit leaves
  // the image there was standing with the log; a crash after it leaves the
  // new image under its temporary name, where the next open finds it. A
  // store that builds its parts on first use builds them all for the image
  // first; one that cannot (a damaged part) keeps the log as it is.
  if (std::uint32_t e = const_cast<Store&>(store).ensureAll()) return e;
  NewImage image;
  if (std::uint32_t e = writeNewImage(folderFd_, store, &image)) return e;
  const Stamp& stamp = image.stamp;
  const std::uint64_t sum = image.sum;
  if (std::uint32_t e = fold(&stamp, sum, closing)) {
    ::unlinkat(folderFd_, kImageTemp, 0);
    // A page of the tables that does not check, met while the store holds
    // every row: the file is made anew from the store.
    return e == TMS_DB_DAMAGED ? rebuild(store) : e;
  }
  publishImage(folderFd_);
  imageBytes_ = image.bytes;
  // The log is empty and the tables hold every row: the session's rows so
  // far are the image's. At a commit, the objects the session deleted so far
  // are the ones an undo in it may bring back below the image's next id
  // without the image holding them; its close tells by them whether the
  // image may be marked as one no undo reaches past.
  imageNext_ = writtenImageVersion() == kImageVersion ? 0 : store.nextId();
  closedImage_ = closing;
  // (The objects deleted before a settle at a commit of this session are
  // noted by it: it forgets the rows the session wrote.)
  compactedAtCommit_ = !closing && !goneLost_;
  try {
    if (closing) goneAtImage_.clear();
    else {
      for (std::uint64_t id : session_.objects)
        if (!store.find(id)) goneAtImage_.insert(id);
      goneAtImage_.insert(goneSettled_.begin(), goneSettled_.end());
    }
  } catch (const std::bad_alloc&) {
    compactedAtCommit_ = false;  // no mark then
  }
  forgetSession();
  return 0;
}

std::uint32_t ProjectFile::fold(const std::array<unsigned char, 16>* stamp, std::uint64_t imageSum, bool closing) {
  if (!run(st_[kBegin])) {
    exec(db_, "ROLLBACK");
    return TMS_DB_WRITE_FAILED;
  }
  // The entries the tables do not hold yet go under the standing rewrites,
  // which stay (newer than the tables' rows, older than every entry of the
  // log): folding them would write the tables' page of every record written
  // anew since the image, about every page. So each record of the log
  // replaces the standing rewrite of its object where there is one, and goes
  // into the tables where there is none; a deleted object's goes from both.
  // Tables, rewrites and log hold every row before and after.
  bool ok = true;
  LogRows log;
  ok = readLog(db_, log, foldedSeq_) == 0;
  // The log, read, is emptied first: the pages it frees take the rows
  // written after it, instead of pages added at the file's end.
  ok = ok && run(st_[kLogEmpty]) && exec(db_, "DELETE FROM meta WHERE name = 'folded'");
  // A fold under a new image names it in meta at its end, in this
  // transaction: the triggers, which would take the old stamp out at every
  // row written (a statement of their own per row, a third of the time the
  // rows take), are dropped for the transaction and made again at its end.
  if (stamp) ok = ok && exec(db_, imageTriggersDropped().c_str());
  sqlite3_stmt* size = nullptr;
  sqlite3_stmt* replace = nullptr;
  sqlite3_stmt* drop = nullptr;
  std::int64_t standingBytes = static_cast<std::int64_t>(standingBytes_);
  if (ok && format_ >= 4)
    ok = sqlite3_prepare_v2(db_, "SELECT length(record) + 24 FROM rewrites WHERE id = ?1", -1, &size, nullptr) ==
             SQLITE_OK &&
         sqlite3_prepare_v2(db_, "UPDATE rewrites SET kind = ?2, owner = ?3, record = ?4 WHERE id = ?1", -1, &replace,
                            nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db_, "DELETE FROM rewrites WHERE id = ?1", -1, &drop, nullptr) == SQLITE_OK;
  for (const auto& [id, o] : log.objects) {
    if (!ok) break;
    // The bytes of the object's standing rewrite (0: none).
    std::int64_t standing = 0;
    if (size) {
      bindId(size, 1, id);
      const int rc = sqlite3_step(size);
      if (rc == SQLITE_ROW) standing = sqlite3_column_int64(size, 0);
      ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
      sqlite3_reset(size);
    }
    if (ok && standing != 0) {
      sqlite3_stmt* r = o ? replace : drop;
      bindId(r, 1, id);
      if (o) {
        sqlite3_bind_int(r, 2, o->kind);
        bindId(r, 3, o->owner);
        sqlite3_bind_blob(r, 4, o->record.data(), static_cast<int>(o->record.size()), SQLITE_STATIC);
      }
      ok = run(r);
      standingBytes += (o ? static_cast<std::int64_t>(o->record.size()) + 24 : 0) - standing;
      if (o) continue;  // the tables' row stays under the rewrite
    }
    if (!ok) break;
    sqlite3_stmt* s = st_[o ? kObjectSet : kObjectDelete];
    bindId(s, 1, id);
    if (o) {
      sqlite3_bind_int(s, 2, o->kind);
      bindId(s, 3, o->owner);
      sqlite3_bind_blob(s, 4, o->record.data(), static_cast<int>(o->record.size()), SQLITE_STATIC);
    }
    ok = run(s);
  }
  sqlite3_finalize(size);
  sqlite3_finalize(replace);
  sqlite3_finalize(drop);
  standingBytes = std::max<std::int64_t>(standingBytes, 0);
  if (ok && format_ >= 4 && standingBytes != static_cast<std::int64_t>(standingBytes_)) {
    sqlite3_bind_text(st_[kMetaSet], 1, "rewrites_bytes", -1, SQLITE_STATIC);
    sqlite3_bind_int64(st_[kMetaSet], 2, standingBytes);
    ok = run(st_[kMetaSet]);
  }
  for (const auto& [key, to] : log.links) {
    if (!ok) break;
    sqlite3_stmt* s = st_[to ? kLinkSet : kLinkDelete];
    sqlite3_bind_int(s, 1, key.first);
    bindId(s, 2, key.second);
    if (to) {
      bindId(s, 3, to->first);
      bindId(s, 4, to->second);
    }
    ok = run(s);
  }
  for (const auto& [key, other] : log.inverses) {
    if (!ok) break;
    sqlite3_stmt* s = st_[other ? kInverseSet : kInverseDelete];
    sqlite3_bind_int(s, 1, key.first);
    bindId(s, 2, key.second);
    if (other) bindId(s, 3, *other);
    ok = run(s);
  }
  for (const auto& [name, data] : log.keys) {
    if (!ok) break;
    const auto& [owner, kind, key, id] = name;
    sqlite3_stmt* s = st_[data ? kKeySet : kKeyDelete];
    bindId(s, 1, owner);
    sqlite3_bind_int(s, 2, kind);
    sqlite3_bind_blob(s, 3, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    bindId(s, 4, id);
    if (data) sqlite3_bind_blob(s, 5, data->data(), static_cast<int>(data->size()), SQLITE_STATIC);
    ok = run(s);
  }
  if (ok && log.nextId > writtenNextId_) {
    sqlite3_bind_text(st_[kMetaSet], 1, "next_id", -1, SQLITE_STATIC);
    bindId(st_[kMetaSet], 2, log.nextId);
    ok = run(st_[kMetaSet]);
  }
  // The tables changed: without a stamp the triggers took the image's stamp
  // out of meta; with one, meta names the image written for the tables now,
  // and the triggers are made again. Either
  // way the tables hold the whole log, which is emptied (without an image it
  // served the tables alone).
  if (ok && stamp) {
    sqlite3_bind_text(st_[kMetaSet], 1, "image", -1, SQLITE_STATIC);
    sqlite3_bind_blob(st_[kMetaSet], 2, stamp->data(), static_cast<int>(stamp->size()), SQLITE_STATIC);
    ok = run(st_[kMetaSet]);
    sqlite3_bind_text(st_[kMetaSet], 1, "image_sum", -1, SQLITE_STATIC);
    sqlite3_bind_blob(st_[kMetaSet], 2, &imageSum, static_cast<int>(sizeof imageSum), SQLITE_STATIC);
    ok = ok && run(st_[kMetaSet]) && exec(db_, imageTriggers().c_str());
    // An image written by the close holds every object that the sessions
    // after it can rewrite below its next id: an object it lacks was deleted
    // before it, and only an undo in the session that deleted it brings it
    // back (this one ends here). Meta says so beside the stamp, so that an
    // open puts the log's records over their pages without reading them
    // first. A compaction at a commit says nothing: the session may undo past it.
    if (ok && closing) {
      sqlite3_bind_text(st_[kMetaSet], 1, "image_closed", -1, SQLITE_STATIC);
      sqlite3_bind_blob(st_[kMetaSet], 2, stamp->data(), static_cast<int>(stamp->size()), SQLITE_STATIC);
      ok = run(st_[kMetaSet]);
    } else if (ok) {
      ok = exec(db_, "DELETE FROM meta WHERE name = 'image_closed'");
    }
  }
  if (ok && run(st_[kCommit])) {
    writtenNextId_ = std::max(writtenNextId_, log.nextId);
    unfoldedBytes_ = 0;
    logBytes_ = 0;
    unsettledBytes_ = unsettledEntries_ = 0;
    standingBytes_ = static_cast<std::size_t>(standingBytes);
    logEnd_ = 0;
    logEntries_ = 0;
    foldedSeq_ = 0;
    if (stamp) {
      // Meta names the new image: whole and synced under its temporary name,
      // the next open finds it there until it is renamed.
      stamp_ = *stamp;
      imageSum_ = imageSum;
      imageStands_ = true;
    }
    return 0;
  }
  // A page of the tables that does not check, or a tree that does not hold
  // together, is damage; anything else a failed write.
  const int failed = sqlite3_extended_errcode(db_);
  run(st_[kRollback]);
  return failed == SQLITE_IOERR_DATA || (failed & 0xFF) == SQLITE_CORRUPT ? TMS_DB_DAMAGED : TMS_DB_WRITE_FAILED;
}

std::uint32_t ProjectFile::rebuild(const Store& store) {
  // The new file holds the store's rows, with meta naming the image written
  // (and synced, under its temporary name) before it. Until it is renamed
  // into place the old file (with its log) still opens through the image
  // there was; after, the new image opens it (found under its temporary name
  // until it is renamed too), and its own tables without it. (A store that
  // builds its parts on first use builds them all first, as compact does.)
  if (std::uint32_t e = const_cast<Store&>(store).ensureAll()) return e;
  NewImage image;
  if (std::uint32_t e = writeNewImage(folderFd_, store, &image)) return e;
  const Stamp& stamp = image.stamp;
  const std::uint64_t sum = image.sum;
  // Nothing but the file may hold a commit when it is replaced: the WAL is
  // checkpointed into it and emptied first (a WAL left beside the new file
  // would be read as its own).
  if (!exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)")) {
    ::unlinkat(folderFd_, kImageTemp, 0);
    return TMS_DB_WRITE_FAILED;
  }
  for (sqlite3_stmt*& s : st_) {
    sqlite3_finalize(s);
    s = nullptr;
  }
  sqlite3_finalize(standingSt_);
  standingSt_ = nullptr;
  sqlite3_close(db_);
  db_ = nullptr;
  auto fill = [&](sqlite3* db) {
    sqlite3_stmt* st[5] = {};
    const char* sql[5] = {"INSERT INTO objects VALUES(?1, ?2, ?3, ?4)", "INSERT INTO links VALUES(?1, ?2, ?3, ?4)",
                          "INSERT INTO inverses VALUES(?1, ?2, ?3)", "INSERT INTO keys VALUES(?1, ?2, ?3, ?4, ?5)",
                          "INSERT OR REPLACE INTO meta VALUES(?1, ?2)"};
    bool ok = true;
    for (int i = 0; i < 5; ++i) ok = ok && sqlite3_prepare_v2(db, sql[i], -1, &st[i], nullptr) == SQLITE_OK;
    if (ok) {
      store.forEachObject([&](const Object& o) {
        bindId(st[0], 1, o.id);
        sqlite3_bind_int(st[0], 2, o.kind);
        bindId(st[0], 3, o.owner);
        sqlite3_bind_blob(st[0], 4, o.record.data(), static_cast<int>(o.record.size()), SQLITE_STATIC);
        ok = run(st[0]) && ok;
      });
      store.forEachLink([&](std::uint16_t kind, std::uint64_t child, const LinkNode& n) {
        sqlite3_bind_int(st[1], 1, kind);
        bindId(st[1], 2, child);
        bindId(st[1], 3, n.parent);
        bindId(st[1], 4, n.next);
        ok = run(st[1]) && ok;
      });
      store.forEachInverse([&](std::uint16_t kind, std::uint64_t id, std::uint64_t other) {
        sqlite3_bind_int(st[2], 1, kind);
        bindId(st[2], 2, id);
        bindId(st[2], 3, other);
        ok = run(st[2]) && ok;
      });
      store.forEachKeyList([&](std::uint64_t owner, std::uint16_t kind, const KeyList& list) {
        for (const KeyEntry& e : list) {
          const KeyData data = e.data();
          bindId(st[3], 1, owner);
          sqlite3_bind_int(st[3], 2, kind);
          sqlite3_bind_blob(st[3], 3, e.key().data(), static_cast<int>(e.key().size()), SQLITE_TRANSIENT);
          bindId(st[3], 4, e.id());
          sqlite3_bind_blob(st[3], 5, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
          ok = run(st[3]) && ok;
        }
      });
      sqlite3_bind_text(st[4], 1, "image", -1, SQLITE_STATIC);
      sqlite3_bind_blob(st[4], 2, stamp.data(), static_cast<int>(stamp.size()), SQLITE_STATIC);
      ok = ok && run(st[4]);
      sqlite3_bind_text(st[4], 1, "image_sum", -1, SQLITE_STATIC);
      sqlite3_bind_blob(st[4], 2, &sum, static_cast<int>(sizeof sum), SQLITE_STATIC);
      ok = ok && run(st[4]) && exec(db, imageTriggers().c_str());
    }
    for (sqlite3_stmt* s : st) sqlite3_finalize(s);
    return ok;
  };
  const std::string path = folder_ + "/" + kFileName;
  const std::uint32_t made = createFile(folder_, path, writtenNextId_, fill, dataVersion_.c_str());
  if (made) {
    // The old file (its tables and its log) stays, and so does its image.
    ::unlinkat(folderFd_, kImageTemp, 0);
  } else {
    logBytes_ = unfoldedBytes_ = unsettledBytes_ = unsettledEntries_ = standingBytes_ = 0;
    logEnd_ = 0;
    logEntries_ = 0;
    foldedSeq_ = 0;
    format_ = kFormat;
    imageNext_ = writtenImageVersion() == kImageVersion ? 0 : store.nextId();
    closedImage_ = false;  // no mark: the session may undo past it
    compactedAtCommit_ = false;
    forgetSession();
    stamp_ = stamp;
    imageSum_ = sum;
    imageStands_ = true;
    imageBytes_ = image.bytes;
    publishImage(folderFd_);
  }
  // The file in place (the new one, or the old one when it could not be
  // made) is opened again for the commits that follow.
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX,
                      kVfsName) != SQLITE_OK ||
      sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr) != SQLITE_OK ||
      !exec(db_, kConnectionSettings))
    return TMS_DB_WRITE_FAILED;
  if (std::uint32_t e = prepare()) return e;
  return made;
}

void ProjectFile::close() {
  // A file without a log writes its tables at each commit.
  if (format_ < 3 || !store_ || !db_) return;
  const bool committed = store_->journalSize() == 0;
  // A new image when none stands (never of a store with changes not
  // committed: it would hold rows the log does not).
  if (committed && !imageStands_) {
    compact(*store_, true);
    return;
  }
  // While an image stands, the commits stay beside it: the entries since the
  // last settle, no more than its bound (a commit settles past it), which the
  // next open reads; and, settled (settle), the log's first entry and the
  // standing rewrites, which each page reads when it is built. The close
  // settles what the commits left past the bound (a few large ones, or
  // commits that could not settle), else it writes nothing but SQLite's
  // checkpoint of the WAL, whatever the number of commits. The tables take
  // the log in at the compaction, with the image it writes, when the log's
  // settled entry is a sizeable share of the image (what every open reads
  // whole); the standing rewrites stand through it (at most one per object,
  // read a page at a time), whatever their share.
  // Without an image the tables are the base the log goes over: what the log
  // holds goes into them. A page found damaged on the way, while the store
  // holds every row, has the file made anew from the store.
  if (imageStands_) {
    // A settle that failed leaves the log as it was, and nothing more is
    // written. Below the bound of a commit's settle (settleBound) the
    // commits stay in the log as they are, but for the mark of an image
    // a commit of this session wrote, which the settle writes.
    if (!committed) return;
    if ((unsettledBytes_ > settleBound() || markDue(*store_)) && settle(*store_, true)) return;
    if (pastShare()) compact(*store_, true);
    return;
  }
  if (unfoldedBytes_ == 0) return;
  if (fold(nullptr, 0) == TMS_DB_DAMAGED && committed) rebuild(*store_);
}

void ProjectFile::forgetSession() {
  session_ = WriteSet();
  sessionLost_ = false;
}

bool ProjectFile::markDue(const Store& store) const {
  // An image a commit of this session wrote holds every object below its
  // next id once no undo can bring back one it lacks: after this close, when
  // none of the objects the session had deleted at its compactions lives
  // again. The close's settle marks it so (as a compaction at the close
  // would), and its records go out of the log as well.
  if (closedImage_ || !compactedAtCommit_ || imageNext_ == 0 || !imageStands_ || sessionLost_) return false;
  for (std::uint64_t id : goneAtImage_)
    if (id < imageNext_ && store.find(id)) return false;
  return true;
}

std::uint32_t ProjectFile::settle(const Store& store, bool closing) {
  if (sessionLost_) return 0;
  // Only a close marks the image (an undo in the session may still reach past it).
  const bool mark = closing && markDue(store);
  // Nothing to settle: no commit since the open, and a log of one entry at
  // most (what the last close left).
  if (!mark && session_.empty() && logEntries_ <= 1) return 0;
  // Below this id, a record goes out of the log as a standing rewrite. Under
  // an image a commit of this session wrote (not marked yet), the image
  // holds every object below its next id but those the session had deleted
  // when it compacted (an undo in the session may bring them back): their
  // records stay in the log. (No other object below the image's next id
  // comes back: ids are handed out above it, and no undo reaches past the
  // session that deleted an object.)
  const bool allHeld = closedImage_ || mark;
  const std::uint64_t standingBelow = allHeld || compactedAtCommit_ ? imageNext_ : 0;
  if (!run(st_[kBegin])) {
    exec(db_, "ROLLBACK");
    return TMS_DB_WRITE_FAILED;
  }
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* drop = nullptr;
  sqlite3_stmt* size = nullptr;
  std::vector<unsigned char> entry;
  // What the standing rewrites take after the settle (each its record and
  // 24 bytes), from what they took before.
  std::int64_t standingBytes = static_cast<std::int64_t>(standingBytes_);
  LogRows rows;
  bool ok = true;
  try {
    // The entries there were at the open (a dead writer's, the last close's),
    // then the session's rows as the store holds them: the same rows as
    // reading the whole log gives, without reading the session's entries.
    ok = logEnd_ == 0 || readLog(db_, rows, 0, nullptr, 0, nullptr, logEnd_) == 0;
    for (std::uint64_t id : session_.objects) {
      std::optional<ObjectRow>& o = rows.objects[id];
      if (const Object* x = store.find(id)) {
        o.emplace();
        o->kind = x->kind;
        o->owner = x->owner;
        o->record.assign(x->record.data(), x->record.data() + x->record.size());
      } else {
        o.reset();
      }
    }
    for (const auto& [kind, child] : session_.links) {
      const LinkNode* n = store.node(kind, child);
      rows.links[{kind, child}] =
          n ? std::optional<std::pair<std::uint64_t, std::uint64_t>>({n->parent, n->next}) : std::nullopt;
    }
    for (const auto& [kind, id] : session_.inverses) {
      const std::uint64_t other = store.inverse(kind, id);
      rows.inverses[{kind, id}] = other ? std::optional<std::uint64_t>(other) : std::nullopt;
    }
    for (const KeyRow& k : session_.keys) {
      KeyData data{};
      const bool there = store.keyRowData(k.owner, k.kind, k.key, k.id, &data);
      rows.keys[KeyName{k.owner, k.kind, k.key, k.id}] = there ? std::optional<KeyData>(data) : std::nullopt;
    }
    rows.nextId = std::max(rows.nextId, store.nextId());
    // A file of format 3 gets its table of standing rewrites.
    if (ok && format_ < 4) {
      char sql[256];
      std::snprintf(sql, sizeof sql, "%s PRAGMA user_version=%d; INSERT OR REPLACE INTO meta VALUES('format', %d);",
                    kRewritesSchema, kFormat, kFormat);
      ok = exec(db_, sql);
    }
    ok = ok &&
         sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO rewrites VALUES(?1, ?2, ?3, ?4)", -1, &put, nullptr) ==
             SQLITE_OK &&
         sqlite3_prepare_v2(db_, "DELETE FROM rewrites WHERE id = ?1", -1, &drop, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db_, "SELECT length(record) + 24 FROM rewrites WHERE id = ?1", -1, &size, nullptr) ==
             SQLITE_OK;
    // The bytes of the standing rewrite of id there was (0: none).
    auto standingSize = [&](std::uint64_t id) -> std::int64_t {
      bindId(size, 1, id);
      std::int64_t n = sqlite3_step(size) == SQLITE_ROW ? sqlite3_column_int64(size, 0) : 0;
      sqlite3_reset(size);
      return n;
    };
    // Records of objects the image holds become standing rewrites; the
    // other rows stay in the log, as one entry.
    for (auto it = rows.objects.begin(); ok && it != rows.objects.end();) {
      if (it->first >= standingBelow) break;
      if (!allHeld && goneAtImage_.count(it->first)) {
        ++it;
        continue;
      }
      standingBytes -= standingSize(it->first);
      if (const std::optional<ObjectRow>& o = it->second) {
        bindId(put, 1, it->first);
        sqlite3_bind_int(put, 2, o->kind);
        bindId(put, 3, o->owner);
        sqlite3_bind_blob(put, 4, o->record.data(), static_cast<int>(o->record.size()), SQLITE_STATIC);
        ok = run(put);
        standingBytes += static_cast<std::int64_t>(o->record.size()) + 24;
        it = rows.objects.erase(it);
      } else {
        // Deleted: the entry says so, and no standing rewrite stays under it.
        bindId(drop, 1, it->first);
        ok = run(drop);
        ++it;
      }
    }
    if (ok && !rows.empty()) entry = entryOfRows(rows);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  sqlite3_finalize(put);
  sqlite3_finalize(drop);
  sqlite3_finalize(size);
  standingBytes = std::max<std::int64_t>(standingBytes, 0);
  ok = ok && run(st_[kLogEmpty]) && exec(db_, "DELETE FROM meta WHERE name = 'folded'");
  if (ok && !entry.empty()) {
    sqlite3_bind_blob(st_[kLogAppend], 1, entry.data(), static_cast<int>(entry.size()), SQLITE_STATIC);
    ok = run(st_[kLogAppend]) && sqlite3_last_insert_rowid(db_) == kSettledSeq;
  }
  if (ok && rows.nextId > writtenNextId_) {
    sqlite3_bind_text(st_[kMetaSet], 1, "next_id", -1, SQLITE_STATIC);
    bindId(st_[kMetaSet], 2, rows.nextId);
    ok = run(st_[kMetaSet]);
  }
  if (ok && mark) {
    sqlite3_bind_text(st_[kMetaSet], 1, "image_closed", -1, SQLITE_STATIC);
    sqlite3_bind_blob(st_[kMetaSet], 2, stamp_.data(), static_cast<int>(stamp_.size()), SQLITE_STATIC);
    ok = run(st_[kMetaSet]);
  }
  if (ok && standingBytes != static_cast<std::int64_t>(standingBytes_)) {
    sqlite3_bind_text(st_[kMetaSet], 1, "rewrites_bytes", -1, SQLITE_STATIC);
    sqlite3_bind_int64(st_[kMetaSet], 2, standingBytes);
    ok = run(st_[kMetaSet]);
  }
  if (!ok || !run(st_[kCommit])) {
    run(st_[kRollback]);
    return TMS_DB_WRITE_FAILED;
  }
  format_ = std::max<std::int64_t>(format_, kFormat);
  if (mark) closedImage_ = true;
  // The objects the session deleted so far, which a compaction at a later
  // commit of the session needs (compact) once the session's rows are
  // forgotten.
  if (!closing) {
    try {
      for (std::uint64_t id : session_.objects)
        if (!store.find(id)) goneSettled_.insert(id);
    } catch (const std::bad_alloc&) {
      goneLost_ = true;
    }
  }
  standingBytes_ = static_cast<std::size_t>(standingBytes);
  logBytes_ = unfoldedBytes_ = entry.size();
  unsettledBytes_ = unsettledEntries_ = 0;
  // The settle's entry is what a later settle of this session reads back,
  // with the rows written after it from the store.
  logEntries_ = entry.empty() ? 0 : 1;
  logEnd_ = entry.empty() ? 0 : kSettledSeq;
  writtenNextId_ = std::max(writtenNextId_, rows.nextId);
  foldedSeq_ = 0;
  forgetSession();
  return 0;
}

std::uint32_t ProjectFile::standingOf(std::uint64_t p, image_pages::StandingRecords* out) {
  out->clear();
  if (!standingSt_ &&
      sqlite3_prepare_v3(db_, "SELECT id, kind, owner, record FROM rewrites WHERE id >= ?1 AND id < ?2", -1,
                         SQLITE_PREPARE_PERSISTENT, &standingSt_, nullptr) != SQLITE_OK)
    return TMS_DB_DAMAGED;
  bindId(standingSt_, 1, p << kLazyPageBits);
  bindId(standingSt_, 2, (p + 1) << kLazyPageBits);
  std::uint32_t e = 0;
  int rc;
  while (e == 0 && (rc = sqlite3_step(standingSt_)) == SQLITE_ROW)
    e = standingRow(standingSt_, [&](std::uint64_t id, std::uint16_t kind, std::uint64_t owner,
                                     const std::uint8_t* record, std::size_t size) -> std::uint32_t {
      image_pages::CoverRecord r;
      r.kind = kind;
      r.owner = owner;
      r.record.assign(record, record + size);
      out->emplace_back(id, std::move(r));
      return 0;
    });
  if (e == 0 && rc != SQLITE_DONE) e = rc == SQLITE_NOMEM ? RES_NO_MEMORY : TMS_DB_DAMAGED;
  sqlite3_reset(standingSt_);
  if (e) out->clear();
  return e;
}

std::uint32_t ProjectFile::writeRows(const Store& store, const WriteSet& rows, const char* newDataVersion) {
  if (!run(st_[kBegin])) {
    exec(db_, "ROLLBACK");
    return TMS_DB_WRITE_FAILED;
  }
  bool ok = true;
  for (std::uint64_t id : rows.objects) {
    if (!ok) break;
    if (const Object* o = store.find(id)) {
      sqlite3_stmt* s = st_[kObjectSet];
      bindId(s, 1, id);
      sqlite3_bind_int(s, 2, o->kind);
      bindId(s, 3, o->owner);
      sqlite3_bind_blob(s, 4, o->record.data(), static_cast<int>(o->record.size()), SQLITE_STATIC);
      ok = run(s);
    } else {
      bindId(st_[kObjectDelete], 1, id);
      ok = run(st_[kObjectDelete]);
    }
  }
  for (auto [kind, child] : rows.links) {
    if (!ok) break;
    const LinkNode* n = store.node(kind, child);
    sqlite3_stmt* s = st_[n ? kLinkSet : kLinkDelete];
    sqlite3_bind_int(s, 1, kind);
    bindId(s, 2, child);
    if (n) {
      bindId(s, 3, n->parent);
      bindId(s, 4, n->next);
    }
    ok = run(s);
  }
  for (auto [kind, id] : rows.inverses) {
    if (!ok) break;
    std::uint64_t other = store.inverse(kind, id);
    sqlite3_stmt* s = st_[other ? kInverseSet : kInverseDelete];
    sqlite3_bind_int(s, 1, kind);
    bindId(s, 2, id);
    if (other) bindId(s, 3, other);
    ok = run(s);
  }
  for (const KeyRow& k : rows.keys) {
    if (!ok) break;
    KeyData data{};
    const bool there = store.keyRowData(k.owner, k.kind, k.key, k.id, &data);
    sqlite3_stmt* s = st_[there ? kKeySet : kKeyDelete];
    bindId(s, 1, k.owner);
    sqlite3_bind_int(s, 2, k.kind);
    sqlite3_bind_blob(s, 3, k.key.data(), static_cast<int>(k.key.size()), SQLITE_STATIC);
    bindId(s, 4, k.id);
    if (there) sqlite3_bind_blob(s, 5, data.data(), static_cast<int>(data.size()), SQLITE_STATIC);
    ok = run(s);
  }
  if (ok && newDataVersion) {
    sqlite3_bind_text(st_[kMetaSet], 1, "data_version", -1, SQLITE_STATIC);
    sqlite3_bind_text(st_[kMetaSet], 2, newDataVersion, -1, SQLITE_STATIC);
    ok = run(st_[kMetaSet]);
  }
  if (ok && format_ >= 3) {
    ok = run(st_[kImageForget]);  // the tables change: an image of them is stale
    imageStands_ = false;
  }
  std::uint64_t nextId = store.nextId();
  if (ok && nextId != writtenNextId_) {
    sqlite3_bind_text(st_[kMetaSet], 1, "next_id", -1, SQLITE_STATIC);
    bindId(st_[kMetaSet], 2, nextId);
    ok = run(st_[kMetaSet]);
  }
  if (ok && run(st_[kCommit])) {
    writtenNextId_ = nextId;
    return 0;
  }
  // A failed COMMIT has rolled back already; a ROLLBACK then answers an error
  // that changes nothing.
  run(st_[kRollback]);
  return TMS_DB_WRITE_FAILED;
}

// Records of an older data version are brought to their kind's current
// layout, and the converted rows are written with the new data version in one
// transaction.
std::uint32_t ProjectFile::convertOlderData(Store& store) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT value FROM meta WHERE name = 'data_version'", -1, &s, nullptr) != SQLITE_OK)
    return TMS_DB_DAMAGED;
  std::string stored;
  if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0))
    stored = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
  sqlite3_finalize(s);
  if (!(versionParts(stored) < versionParts(dataVersion()))) return 0;
  WriteSet rows;
  store.forEachObject([&](const Object& o) {
    if (o.record.size() < layoutSize(o.kind)) rows.objects.push_back(o.id);
  });
  for (std::uint64_t id : rows.objects) store.loadResize(id, layoutSize(store.find(id)->kind));
  // A file with a log takes them as one entry, beside the new data version,
  // so that the tables (and the image that stands for them) stay as they are.
  const std::uint32_t e = format_ >= 3 ? appendEntry(store, rows, dataVersion()) : writeRows(store, rows, dataVersion());
  if (!e) dataVersion_ = dataVersion();
  return e;
}

}  // namespace talvex::quassel

extern "C" {

void quassel_ctl_FailFileWrite(int nth) { talvex::quassel::faults().writeIn = nth > 0 ? nth : 0; }
void quassel_ctl_FailFileSync(int nth) { talvex::quassel::faults().syncIn = nth > 0 ? nth : 0; }
std::uint64_t quassel_ctl_FileWrites(void) { return talvex::quassel::faults().writes; }
void quassel_ctl_ImageVersionSet(int version) {
  namespace ip = talvex::quassel::image_pages;
  talvex::quassel::writtenImageVersion() = version == 1   ? talvex::quassel::kImageVersion
                                           : version == 2 ? ip::kVersionWide
                                           : version == 3 ? ip::kVersionBlocks
                                           : version == 4 ? ip::kVersionNames
                                                          : ip::kVersion;
}
void quassel_ctl_SettleBoundSet(std::uint64_t bytes, int entries) {
  talvex::quassel::SettleBound& b = talvex::quassel::settleBounds();
  b = talvex::quassel::SettleBound();
  if (entries <= 0) return;
  b.bytes = static_cast<std::size_t>(bytes);
  b.fixed = true;
  b.entries = static_cast<std::size_t>(entries);
}
void quassel_ctl_KillAtFileWrite(int nth, int torn) {
  talvex::quassel::faults().killIn = nth > 0 ? nth : 0;
  talvex::quassel::faults().killTorn = torn != 0;
}

}  // extern "C"
