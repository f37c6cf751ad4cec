// The database file of a project folder: the store's rows kept in one SQLite
// file, written at every committed change before the change counts as done.
// A commit appends one entry to the file's log (all rows it changed, in one
// blob); the log is folded into the tables when it grows past a bound, when
// the file is closed and when it is opened after a writer died. On close an
// image of the tables is written beside the file, from which the next open
// loads every row in one pass.
// The folder is locked (an advisory lock) while its database is open, so that
// one process at a time writes it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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
  static std::uint32_t open(const std::string& folder, Store& store, std::unique_ptr<ProjectFile>* file);
  ~ProjectFile() override;

  std::uint32_t write(const Store& store, const WriteSet& rows) override;

 private:
  ProjectFile() = default;
  std::uint32_t load(Store& store);
  std::uint32_t prepare();
  std::uint32_t convertOlderData(Store& store);
  // One SQLite transaction of the rows into the tables, with a new data
  // version when given.
  std::uint32_t writeRows(const Store& store, const WriteSet& rows, const char* newDataVersion);
  // Writes the rows the log holds into the tables and empties the log, in one
  // SQLite transaction, which also puts stamp and imageSum into meta as the
  // stamp and checksum of the image about to be written (null: no image
  // stands for the tables).
  std::uint32_t fold(const std::array<unsigned char, 16>* stamp = nullptr, std::uint64_t imageSum = 0);
  // On close: the log folded, and the image of the tables written when the
  // one there does not stand for them.
  void close();
  // Makes the file anew from the store (loaded from a sound image and log)
  // when its tables were found damaged: the new file, then its image.
  std::uint32_t rebuild(const std::string& folder, const Store& store);

  int folderFd_ = -1;  // holds the lock
  bool sound_ = false;  // loaded and found sound: closing may checkpoint
  const Store* store_ = nullptr;  // the store loaded from the file
  bool imageCurrent_ = false;     // the image in the folder holds the tables' rows
  bool fromImage_ = false;        // the rows were loaded from the image
  std::string dataVersion_;       // the data version meta held when loaded
  sqlite3* db_ = nullptr;
  std::uint64_t writtenNextId_ = 0;  // next_id in the meta table
  std::int64_t format_ = 0;     // the file's layout (kFormat in durable.cpp)
  std::size_t logBytes_ = 0;    // the size of the log's entries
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
