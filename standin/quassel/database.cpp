// The databases of the process: the default one, named ones and unnamed ones,
// each an in-memory store with a data folder of its own, and the database of a
// project folder, whose store is loaded from the folder's database file and
// written back at each commit.
#include <quassel.h>

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <talvex/kinds.h>
#include <talvex/results.h>

#include "answer.h"
#include "database.h"
#include "durable.h"
#include "index.h"
#include "lazy_source.h"
#include "model_checks_load.h"
#include "program_maps_add.h"
#include "store.h"

namespace talvex::quassel {

namespace {

constexpr std::int32_t F_CONNECT = 0xE0702, F_DISCONNECT = 0xE0703, F_FOLDER = 0xE0704;
constexpr std::size_t kNameMax = 64;
constexpr std::size_t kPathMax = 4000;

// The process's temporary folder, talvex-<pid>-XXXXXX in the temporary
// folder: made when a database's data folder is first needed, removed with
// everything in it when the process ends (the databases it serves live in
// memory only). A process that ends without its static destructors (killed,
// _exit, a forked child that made it) leaves it behind; the next process that
// makes one removes every such folder whose owner is gone, so they do not
// pile up. The owner holds a lock on the folder's ".owner" file while it
// lives (the system drops it whatever way the process ends); a folder without
// that file is its owner's while the pid in its name lives.
class ProcessFolder {
 public:
  const std::string& path() {
    if (path_.empty()) make();
    return path_;
  }
  // Only the process that made the folder removes it: a forked child that
  // ends leaves its parent's folder alone.
  ~ProcessFolder() {
    if (path_.empty() || owner_ != getpid()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
    if (lock_ >= 0) ::close(lock_);
  }

 private:
  static constexpr const char* kPrefix = "talvex-";
  static constexpr const char* kLockFile = ".owner";

  void make() {
    std::error_code ec;
    std::string base = std::filesystem::temp_directory_path(ec).string();
    if (ec || base.empty()) base = "/tmp";
    sweep(base);
    std::string pattern = base + "/" + kPrefix + std::to_string(getpid()) + "-XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    const std::string lock = pattern + "/" + kLockFile;
    lock_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_ >= 0 && ::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
      ::close(lock_);
      lock_ = -1;
    }
    path_ = pattern;
    owner_ = getpid();
  }

  // The pid a name of our pattern carries (talvex-<digits>-<6 characters>),
  // else 0.
  static pid_t pidOf(const std::string& name) {
    const std::size_t prefix = std::strlen(kPrefix);
    if (name.compare(0, prefix, kPrefix) != 0) return 0;
    std::size_t i = prefix;
    long long pid = 0;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9' && pid < (1LL << 31)) pid = pid * 10 + (name[i++] - '0');
    if (i == prefix || i >= name.size() || name[i] != '-' || name.size() - i - 1 != 6) return 0;
    return pid > 0 && pid < (1LL << 31) ? static_cast<pid_t>(pid) : 0;
  }

  // Removes the folders of our pattern in base whose owner is gone: real
  // folders (never a symbolic link) of this user, whose lock is free, or
  // without a lock file, whose pid no process has. Its own lock is held while
  // a folder is removed, so two processes never remove one together.
  static void sweep(const std::string& base) {
    std::error_code ec;
    std::filesystem::directory_iterator it(base, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      const pid_t pid = pidOf(name);
      if (!pid || pid == getpid()) continue;
      const std::string folder = it->path().string();
      struct stat st {};
      if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
      const int lock = ::open((folder + "/" + kLockFile).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      bool gone = false;
      if (lock >= 0) gone = ::flock(lock, LOCK_EX | LOCK_NB) == 0;
      else gone = errno == ENOENT && ::kill(pid, 0) != 0 && errno == ESRCH;
      if (gone) {
        std::error_code rec;
        std::filesystem::remove_all(folder, rec);  // removes links, never what they name
      }
      if (lock >= 0) ::close(lock);
    }
  }

  std::string path_;
  pid_t owner_ = 0;
  int lock_ = -1;
};
ProcessFolder& processFolder() {
  static ProcessFolder f;
  return f;
}

struct Database {
  std::string name;  // empty: the default or an unnamed database
  bool unnamed = false;
  std::string folderName;  // its data folder's name in the process folder
  std::string folder;      // the data folder once made; a project database's own folder
  std::unique_ptr<Store> store = std::make_unique<Store>();
  std::unique_ptr<ProjectFile> file;  // a project folder's database: its file
  ~Database() {
    if (file) store->setCommitSink(nullptr);
    file.reset();  // closes the file and unlocks the folder
  }
};

class Databases {
 public:
  Databases() : default_(make("default")) { setCurrent(default_.get()); }
  ~Databases() {
    currentStore = nullptr;
    quassel_idx_state = QuasselStoreState{nullptr, nullptr};
  }
  Database& current() { return *current_; }

  std::uint32_t connect(const char* name) {
    if (current_->store->anyOpen()) return TMS_TRANSACTION_OPEN;
    std::size_t n = name ? strnlen(name, kNameMax + 1) : 0;
    if (n == 0) {
      auto db = make("unnamed-" + std::to_string(++unnamedCount_));
      db->unnamed = true;
      leaveFor(db.get());
      unnamed_ = std::move(db);
      setCurrent(unnamed_.get());
      return 0;
    }
    if (std::memchr(name, '/', n)) return connectProject(name);
    std::string_view text(name, n);
    if (!validName(text)) return TMS_BAD_ARGUMENT;
    auto it = named_.find(std::string(text));
    if (it == named_.end()) {
      auto db = make("db-" + std::string(text));
      db->name = text;
      it = named_.emplace(std::string(text), std::move(db)).first;
    }
    leaveFor(it->second.get());
    setCurrent(it->second.get());
    return 0;
  }

  // A name holding a '/' is the path of a project folder (absolute, or
  // relative to the working directory).
  std::uint32_t connectProject(const char* name) {
    std::size_t n = strnlen(name, kPathMax + 1);
    if (n > kPathMax) return TMS_BAD_ARGUMENT;
    std::filesystem::path path(std::string(name, n));
    std::error_code ec;
    if (path.is_relative()) path = std::filesystem::current_path(ec) / path;
    if (ec) return TMS_FILE_IO;
    std::string folder = path.lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (project_ && current_ == project_.get() && project_->folder == folder) return 0;
    auto db = std::make_unique<Database>();
    db->folder = folder;
    // Opened before the current database is left: a refused folder leaves
    // the client where it was.
    std::unique_ptr<LazySource> lazy;
    if (std::uint32_t e = ProjectFile::open(folder, *db->store, &db->file, &lazy)) return e;
    std::vector<std::uint64_t> projects;  // the owners of CPU name keys, when lazy
    if (lazy) {
      lazy->forEachKeyList([&](std::uint64_t owner, std::uint16_t kind) {
        if (kind == KK_CPU_NAME) projects.push_back(owner);
      });
      // The store builds its parts from the folder's image as reads first
      // need them, each checked against the model as it is built: what the
      // eager open checks over every row, part by part.
      db->store->setPartChecks(model_checks::objectPartCheck, model_checks::keyListPartCheck);
      if (std::uint32_t e = db->store->loadLazily(std::move(lazy))) return e;
    }
    db->store->setCommitSink(db->file.get());
    if (db->store->lazy()) {
      // Programs that lack their mapping objects (an image written from a
      // store that lost them) get them as after an eager open. Every CPU is
      // named under its project (the model checks each CPU's key as its
      // page is built): only the CPUs, their programs and tasks are read,
      // and the store builds everything only when a map is added.
      std::vector<std::uint64_t> cpus;
      for (std::uint64_t project : projects) {
        lazyDamageMet = 0;
        const KeyList* names = db->store->keys(project, KK_CPU_NAME);
        if (!names) return lazyDamageMet ? lazyDamageMet : TMS_DB_DAMAGED;
        for (const KeyEntry& name : *names) cpus.push_back(name.id());
      }
      lazyDamageMet = 0;
      if (std::uint32_t e = addProgramMaps(*db->store, cpus)) {
        db->store->setCommitSink(nullptr);
        return e;
      }
    }
    leaveFor(db.get());
    project_ = std::move(db);
    setCurrent(project_.get());
    return 0;
  }

  std::uint32_t disconnect() {
    if (current_->store->anyOpen()) return TMS_TRANSACTION_OPEN;
    leaveFor(default_.get());
    setCurrent(default_.get());
    return 0;
  }

 private:
  static bool validName(std::string_view name) {
    if (name.size() > kNameMax || name.front() == '.') return false;
    for (char c : name) {
      bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                c == '-' || c == '.';
      if (!ok) return false;
    }
    return true;
  }

  // A database of the process; its data folder is made when first needed.
  static std::unique_ptr<Database> make(const std::string& folderName) {
    auto db = std::make_unique<Database>();
    db->folderName = folderName;
    return db;
  }

  // An unnamed database that stops being current is dropped with its folder:
  // nothing can reach it again. A project database is closed (its folder
  // stays): it is loaded again from its file when connected again.
  void leaveFor(const Database* next) {
    if (current_ == next) return;
    if (project_ && current_ == project_.get()) {
      setCurrent(default_.get());
      project_.reset();
      return;
    }
    if (!current_->unnamed) return;
    std::error_code ec;
    if (!current_->folder.empty()) std::filesystem::remove_all(current_->folder, ec);
    setCurrent(default_.get());
    unnamed_.reset();
  }

  // The one place the current database changes: store() reads its store
  // through currentStore without a call, and the server reads the store's
  // state through quassel_idx_state.
  void setCurrent(Database* db) {
    current_ = db;
    currentStore = db->store.get();
    quassel_idx_state = QuasselStoreState{currentStore, currentStore->generationAt()};
  }

  std::unique_ptr<Database> default_;
  Database* current_ = nullptr;
  std::unique_ptr<Database> unnamed_;  // the unnamed database in use, if any
  std::unique_ptr<Database> project_;  // the project folder's database in use, if any
  std::map<std::string, std::unique_ptr<Database>> named_;
  std::uint64_t unnamedCount_ = 0;
};

Databases& databases() {
  static Databases d;
  return d;
}

}  // namespace

Store* currentStore = nullptr;

Store& connectedStore() { return *databases().current().store; }

// The current database's data folder, made on the first call that needs it.
const std::string& dataFolder() {
  Database& db = databases().current();
  if (db.folder.empty()) {
    db.folder = processFolder().path() + "/" + db.folderName;
    std::error_code ec;
    std::filesystem::create_directories(db.folder, ec);
  }
  return db.folder;
}

}  // namespace talvex::quassel

using talvex::quassel::databases;
using talvex::quassel::F_CONNECT;
using talvex::quassel::F_DISCONNECT;
using talvex::quassel::F_FOLDER;
using talvex::quassel::answer;

extern "C" {

// Set by Databases::setCurrent, cleared with the databases.
QuasselStoreState quassel_idx_state = {nullptr, nullptr};

uint64_t tms_DatabaseConnect(const char* name) { return answer(databases().connect(name), F_CONNECT); }

uint64_t tms_DatabaseDisconnect(void) { return answer(databases().disconnect(), F_DISCONNECT); }

uint64_t rms_DataFolderGet(char* buffer, uint32_t size) {
  const std::string& folder = talvex::quassel::dataFolder();
  if (!buffer || size <= folder.size()) return answer(TMS_BAD_ARGUMENT, F_FOLDER);
  std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  return 0;
}

}  // extern "C"
