// The database file of a project folder: the store's rows kept in one SQLite
// file, written at every committed change before the change counts as done.
// A commit appends one entry to the file's log (all rows it changed, in one
// blob). Beside the file an image of the tables holds every row in checked
// pages of objects and key lists, from which an open loads them (or hands
// them out a part at a time), then puts the log over them. A close leaves
// the commits beside the image, settled: the log as one entry, the records
// of objects the image holds as standing rewrites under it, which a page
// built on first use reads for itself. Once the log grows to a share of the
// image (at a commit or at the close), or the standing rewrites to half of
// it, they are folded into the tables under a new image and emptied.
// The folder is locked (an advisory lock) while its database is open, so that
// one process at a time writes it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "image_pages.h"
#include "lazy_source.h"
#include "store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace talvex::quassel {

class ProjectFile : public CommitSink {
 public:
  // Opens the database kept in folder (an absolute path), creating the folder
  // and the file on first use, and loads it into store, which must be empty.
  // Answers 0 or the error id that tells why the folder cannot be used; a file
  // that is refused is left as it was.
  // With lazy, the folder's rows are not loaded when its image can hand them
  // out a part at a time (an image of pages and key lists that meta names,
  // and a log of nothing but rewritten records and key rows): *lazy gets that
  // source, and the store is left empty for Store::loadLazily. Otherwise
  // *lazy stays null and the store is loaded as without it.
  static std::uint32_t open(const std::string& folder, Store& store, std::unique_ptr<ProjectFile>* file,
                            std::unique_ptr<LazySource>* lazy = nullptr);
  ~ProjectFile() override;

  std::uint32_t write(const Store& store, const WriteSet& rows) override;

 private:
  ProjectFile() = default;
  std::uint32_t load(Store& store, std::unique_ptr<LazySource>* lazy);
  // The tables' rows with the whole log over them, checked as the open loads
  // them, in a store of their own: what a lazy open's source reads once a
  // part of the image is found damaged (the image then no longer stands).
  std::uint32_t tablesLoad(std::unique_ptr<Store>* out);
  std::uint32_t prepare();
  std::uint32_t convertOlderData(Store& store);
  // One SQLite transaction of the rows into the tables, with a new data
  // version when given (a file without a log).
  std::uint32_t writeRows(const Store& store, const WriteSet& rows, const char* newDataVersion);
  // Appends the log entry of the rows, with a new data version (in the same
  // transaction) when given.
  std::uint32_t appendEntry(const Store& store, const WriteSet& rows, const char* newDataVersion);
  // Writes the rows of the log's entries that the tables do not hold yet into
  // the tables and empties the log, in one SQLite transaction. With a stamp,
  // the transaction puts stamp and imageSum into meta as those of the image
  // written for the tables (synced under its temporary name before); without
  // one, no image stands and the log served the tables alone.
  // With closing (a compaction at the close), meta marks the new image as
  // one no undo can reach past (the open then trusts that the records the
  // log rewrites below its next id are of objects it holds).
  std::uint32_t fold(const std::array<unsigned char, 16>* stamp, std::uint64_t imageSum, bool closing = false);
  // A new image of the store, the log folded under it, the image put in
  // place; the file made anew from the store when the fold met a damaged page.
  std::uint32_t compact(const Store& store, bool closing = false);
  // On close: a new image when none stands; otherwise the commits settled
  // beside the image (settle), then folded under a new image when the log is
  // a sizeable share of the image or the standing rewrites half of it.
  void close();
  // On close, while an image stands: the log as one entry, its records of
  // objects the image holds (below its next id, when a close wrote it) taken
  // out as standing rewrites, so that the next open reads a log of what the
  // session made, moved and deleted, and a page its own standing rewrites
  // when it is read. The rows come from the entries there were at the open
  // and from the store for the rows the session wrote (it holds no change
  // not committed): its cost follows the session's rows and what the log
  // held at the open, not its commits. One SQLite transaction.
  std::uint32_t settle(const Store& store, bool closing);
  // Whether the close must mark the image as one a close wrote (settle).
  bool markDue(const Store& store) const;
  // The bytes of entries since the last settle past which a commit settles.
  std::size_t settleBound() const;
  // Whether the settled log or the standing rewrites passed their share of
  // the image: then the store is compacted.
  bool pastShare() const;
  void forgetSession();
  // The standing rewrites of page p (a lazy open's source reads them).
  std::uint32_t standingOf(std::uint64_t p, image_pages::StandingRecords* out);
  // Makes the file anew from the store when its tables were found damaged:
  // the new image (under its temporary name), the new file, the image put in
  // place.
  std::uint32_t rebuild(const Store& store);

  // What a lazy open's source reaches the tables through (tablesLoad): the
  // file while it lasts, nothing once it is gone (a part damaged in the
  // image is then refused).
  struct Reach {
    std::shared_ptr<ProjectFile*> file;
    ~Reach() {
      if (file) *file = nullptr;
    }
  } reach_;
  int folderFd_ = -1;  // holds the lock
  bool sound_ = false;  // loaded and found sound: closing may checkpoint
  bool lazyOpened_ = false;  // opened over its image's source: sound at the first change written
  const Store* store_ = nullptr;  // the store loaded from the file
  std::string folder_;            // the folder, an absolute path
  bool imageStands_ = false;      // meta names an image in the folder (the log goes over it)
  std::size_t imageBytes_ = 0;    // the size of that image, as the log's bounds weigh it
  std::array<unsigned char, 16> stamp_{};  // its stamp and checksum, as meta holds them
  std::uint64_t imageSum_ = 0;
  std::int64_t foldedSeq_ = 0;    // the newest entry of the log the tables hold (0: none)
  std::size_t unfoldedBytes_ = 0; // the size of the entries after it
  std::string dataVersion_;       // the data version meta held when loaded
  sqlite3* db_ = nullptr;
  std::uint64_t writtenNextId_ = 0;  // next_id in the meta table
  std::int64_t format_ = 0;     // the file's layout (kFormat in durable.cpp)
  std::size_t logBytes_ = 0;    // the size of the log's entries (all made since the image)
  std::size_t unsettledBytes_ = 0;  // the size of the entries after the last settle's
  std::size_t unsettledEntries_ = 0;  // and their number
  std::size_t logEntries_ = 0;  // the entries the log held at the open (or the last settle left)
  std::int64_t logEnd_ = 0;     // the seq of the last of them (0: none)
  std::size_t standingBytes_ = 0;  // what the standing rewrites took when written (meta)
  std::uint64_t imageNext_ = 0;    // the next id of the image of pages (0: none)
  bool closedImage_ = false;       // that image was written by a close (meta's image_closed)
  bool compactedAtCommit_ = false; // by a commit of this session, and no compaction since
  std::set<std::uint64_t> goneSettled_;  // objects deleted by this session before a settle at a commit
  bool goneLost_ = false;          // some of those could not be noted: a compaction at a commit gets no mark
  std::set<std::uint64_t> goneAtImage_;  // objects deleted by this session when it compacted
  WriteSet session_;               // the rows written since the open (or the last compaction)
  bool sessionLost_ = false;       // some could not be noted: the close settles nothing
  sqlite3_stmt* standingSt_ = nullptr;
  enum Statement {
    kBegin, kCommit, kRollback, kObjectSet, kObjectDelete, kLinkSet, kLinkDelete, kInverseSet, kInverseDelete,
    kKeySet, kKeyDelete, kMetaSet, kImageForget, kLogAppend, kLogEmpty, kStatements
  };
  sqlite3_stmt* st_[kStatements] = {};
};

// Whether a plain file name is one of the database's own files in the folder
// (the client's file functions leave them alone).
bool databaseFileName(std::string_view name);

}  // namespace talvex::quassel

// Test control: the image version compactions write (1: the rows of each
// table under one checksum, as earlier versions wrote it; 2: pages and key
// lists as written before: parts of 1,024 ids each, key lists without
// blocks; 3: pages, key lists and their blocks without name indexes; 4:
// with them, without the lists naming each page's objects; otherwise the
// current version, the default).
extern "C" void quassel_ctl_ImageVersionSet(int version);
