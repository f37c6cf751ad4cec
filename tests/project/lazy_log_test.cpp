// A project folder whose log (left by a close that keeps its commits there)
// holds objects made and deleted, owners changed, children moved between and
// within lists, and inverse links set and cut: the next open still builds
// its parts on first use, reading at open only the pages those rows touch,
// and answers as the writer's store did and as an open of the tables does.
// A log whose rows do not fit the image is refused as the eager load refuses
// it; a writer killed during such a session loses nothing.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <morrin/core/memory.h>
#include <quassel/counts.h>
#include <quassel/image_pages.h>

#include "counter_items.h"
#include "summary.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/project_files.h"
#include "support/projects.h"

namespace lazy_log_test {
namespace {

namespace fs = std::filesystem;
using tvproject::items;
using tvproject::kItemKind;
using tvproject::kItemLink;

std::uint32_t id(std::uint64_t r) { return gl_ErrorIdGet(r); }

constexpr std::uint16_t kInverseKind = 0x7F20;
constexpr std::uint16_t kKeyKind = 0x7F10;

// A log entry made by hand, as a commit writes one: the next id, then rows
// (a tag, the row's key, its values), then the checksum of the bytes before.
class Entry {
 public:
  explicit Entry(std::uint64_t nextId) { put(nextId); }
  // An object with a record of 16 bytes: its kind, then number at byte 8.
  Entry& object(std::uint64_t object, std::uint16_t kind, std::uint64_t owner, std::uint32_t number) {
    put(std::uint8_t{1}).put(object).put(kind).put(owner);
    put(std::uint8_t{16}).put(std::uint8_t{0}).put(std::uint8_t{16});  // its size, one run of 16 bytes
    return put(kind).put(std::uint16_t{0}).put(std::uint32_t{0}).put(number).put(std::uint32_t{0});
  }
  // An object with the record given, packed as one run of its bytes.
  Entry& object(std::uint64_t object, std::uint16_t kind, std::uint64_t owner, const std::string& record) {
    put(std::uint8_t{1}).put(object).put(kind).put(owner);
    count(record.size()).count(0).count(record.size());
    b_ += record;
    return *this;
  }
  // An object whose record's size and runs are the bytes given, as they are.
  Entry& objectPacked(std::uint64_t object, std::uint16_t kind, std::uint64_t owner, const std::string& packed) {
    put(std::uint8_t{1}).put(object).put(kind).put(owner);
    b_ += packed;
    return *this;
  }
  Entry& objectGone(std::uint64_t object) { return put(std::uint8_t{2}).put(object); }
  Entry& place(std::uint16_t link, std::uint64_t child, std::uint64_t parent, std::uint64_t next) {
    return put(std::uint8_t{3}).put(link).put(child).put(parent).put(next);
  }
  Entry& placeGone(std::uint16_t link, std::uint64_t child) { return put(std::uint8_t{4}).put(link).put(child); }
  Entry& inverse(std::uint16_t kind, std::uint64_t a, std::uint64_t b) {
    return put(std::uint8_t{5}).put(kind).put(a).put(b);
  }
  Entry& inverseGone(std::uint16_t kind, std::uint64_t a) { return put(std::uint8_t{6}).put(kind).put(a); }
  std::string bytes() const {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : b_) h = (h ^ c) * 0x100000001B3ull;
    std::string out = b_;
    out.append(reinterpret_cast<const char*>(&h), sizeof h);
    return out;
  }

 private:
  template <typename T>
  Entry& put(T v) {
    b_.append(reinterpret_cast<const char*>(&v), sizeof v);
    return *this;
  }
  Entry& count(std::size_t n) {
    for (; n >= 0x80; n >>= 7) b_ += static_cast<char>(n | 0x80);
    b_ += static_cast<char>(n);
    return *this;
  }
  std::string b_;
};

// A record of size bytes: kind, zeros, number at byte 8, then bytes that
// tell where they lie (from byte 12 on).
std::string recordOf(std::uint16_t kind, std::uint32_t number, std::size_t size) {
  std::string r(size, '\0');
  std::memcpy(r.data(), &kind, sizeof kind);
  std::memcpy(r.data() + 8, &number, sizeof number);
  for (std::size_t i = 12; i < size; ++i) r[i] = static_cast<char>(i % 251 + 1);
  return r;
}

class LazyLog : public tvtest::ProjectFilesFixture {
 protected:
  void open() { ASSERT_EQ(id(gl_TaskConnect(folder_.c_str())), 0u); }
  void close() { ASSERT_EQ(id(gl_TaskDisconnect()), 0u); }

  // A CPU with three charts (two connected blocks in the first and in the
  // third, one block in the second), then a counter whose items fill a dozen
  // pages of objects after them, then a chart on the last page, two key
  // entries and an inverse link between items on different pages; then more
  // items, so that the next objects made fall on a page the image does not
  // hold. The close compacts to an image of pages.
  void buildAndClose() {
    open();
    project_ = tvtest::makeProject("PLANT");
    cpu_ = tvtest::makeCpu(project_, "AS_1", CF_Y5);
    type_ = tvtest::makeBlockType(cpu_, "PUMP", {{"IN1"}, {"IN2", SRV_DT_INT}}, {{"OUT"}});
    fic101_ = tvtest::makeChart(cpu_, "FIC_101", 0, 1, "feed line");
    fic102_ = tvtest::makeChart(cpu_, "FIC_102", 0, 1, "return line");
    fic103_ = tvtest::makeChart(cpu_, "FIC_103", 0, 1, "to be deleted");
    p1_ = tvtest::makeBlock(fic101_, type_, "P1", 0, 3, 4);
    p2_ = tvtest::makeBlock(fic101_, type_, "P2", 0, 9, 4);
    tvtest::connect(tvtest::paraOf(p1_, "OUT"), tvtest::paraOf(p2_, "IN1"));
    tvtest::makeBlock(fic102_, type_, "P3", 0, 3, 4);
    const std::uint64_t q1 = tvtest::makeBlock(fic103_, type_, "Q1", 0, 3, 4);
    const std::uint64_t q2 = tvtest::makeBlock(fic103_, type_, "Q2", 0, 9, 4);
    tvtest::connect(tvtest::paraOf(q1, "OUT"), tvtest::paraOf(q2, "IN1"));
    counter_ = tvproject::makeCounter();
    addItems(kItems);
    ASSERT_NO_FATAL_FAILURE(collectIds());
    late_ = tvtest::makeChart(cpu_, "LATE_1", 0, 1, "made last");
    {
      tvtest::Tx tx;
      ASSERT_EQ(id(tms_KeySet(tx.h(), counter_, kKeyKind, "FIRST", counter_)), 0u);
      ASSERT_EQ(id(tms_KeySet(tx.h(), counter_, kKeyKind, "SECOND", item(1))), 0u);
      ASSERT_EQ(id(tms_InverseLinkSet(tx.h(), kInverseKind, item(100), item(9000))), 0u);
      tx.commit();
    }
    // The last page nearly full: a few objects made cross into the next.
    const std::uint64_t room = 1024 - quassel_ctl_NextId() % 1024;
    if (room > 12) addItems(static_cast<std::uint32_t>(room - 12));
    lastPage_ = (quassel_ctl_NextId() - 1) >> 10;
    ASSERT_NO_FATAL_FAILURE(collectIds());
    close();
    ASSERT_TRUE(fs::exists(file_ + ".image"));
    base_files_ = tvproject::folderFiles(file_);
  }
  void addItems(std::uint32_t n) {
    TvTransaction t = 0;
    ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
    for (std::uint32_t k = 0; k < n; ++k) ASSERT_EQ(id(tvproject::addItem(counter_, ++count_, t)), 0u);
    ASSERT_EQ(id(gl_TransactionCommit(t)), 0u);
  }
  // The ids of the counter's children in its list's order.
  std::vector<std::uint64_t> children() {
    std::vector<std::uint64_t> out;
    tvtest::Tx tx(TM_READ);
    std::uint8_t cursor[16] = {};
    std::uint64_t child = 0;
    for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
      const std::uint32_t e = id(tms_PcLinkNext(tx.h(), mode, kItemLink, counter_, cursor, &child));
      if (e != 0 && e != TMS_LINK_LAST) break;
      out.push_back(child);
      if (e == TMS_LINK_LAST) break;
    }
    return out;
  }
  // The id of the child at position n (from 1): 0 when there is none.
  std::uint64_t idAt(std::uint32_t n) {
    const auto all = children();
    return n >= 1 && n <= all.size() ? all[n - 1] : 0;
  }
  // The items' ids as built (item n is the n-th).
  void collectIds() {
    ids_ = children();
    ASSERT_EQ(ids_.size(), count_);
  }
  std::uint64_t item(std::uint32_t n) const { return ids_.at(n - 1); }

  // One transaction running f; the error id of the first call that failed,
  // or of the commit.
  static std::uint32_t inTx(const std::function<std::uint64_t(TvTransaction)>& f) {
    TvTransaction t = 0;
    if (std::uint32_t e = id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION))) return e;
    if (std::uint32_t e = id(f(t))) {
      gl_TransactionAbort(t);
      return e;
    }
    return id(gl_TransactionCommit(t));
  }
  // Item n's number (the record's bytes 8 to 11) written as to.
  std::uint32_t renumber(std::uint32_t n, std::uint32_t to) {
    return inTx([&](TvTransaction t) {
      void* record = nullptr;
      const std::uint64_t r = tms_ObjectWrite(t, item(n), &record);
      if (!id(r)) std::memcpy(static_cast<char*>(record) + 8, &to, 4);
      return r;
    });
  }
  // An object of a record of 5 MiB made and committed: the log passes its
  // bound, so the commit compacts.
  static std::uint32_t makeLargeRecord() {
    constexpr std::uint32_t kLarge = 5 << 20;
    return inTx([&](TvTransaction t) {
      std::uint64_t large = 0;
      void* record = nullptr;
      std::uint64_t r = tms_ObjectCreate(t, kItemKind, kLarge, 0, &large);
      if (!id(r)) r = tms_ObjectWrite(t, large, &record);
      for (std::uint32_t i = 8; !id(r) && i < kLarge; ++i)
        static_cast<unsigned char*>(record)[i] = static_cast<unsigned char>(i % 251 + 1);
      return r;
    });
  }
  // The number a query of the folder's file answers (-1: none, or the file
  // could not be read), read through a connection of its own.
  long long number(const char* sql) const {
    sqlite3* db = nullptr;
    long long n = -1;
    if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY, "talvex-unix") == SQLITE_OK)
      sqlite3_exec(db, sql, [](void* out, int, char** v, char**) {
        *static_cast<long long*>(out) = v[0] ? std::atoll(v[0]) : -1;
        return 0;
      }, &n, nullptr);
    sqlite3_close(db);
    return n;
  }
  // The standing rewrites of item n (0 or 1).
  long long standing(std::uint32_t n) const {
    return number(("SELECT count(*) FROM rewrites WHERE id = " + std::to_string(item(n))).c_str());
  }
  // Item n moved in the counter's list after item `after` (0: to the front).
  std::uint32_t moveItem(std::uint32_t n, std::uint32_t after) {
    return inTx([&](TvTransaction t) {
      std::uint64_t parent = 0;
      std::uint64_t r = tms_PcLinkDelete(t, kItemLink, item(n), &parent);
      return id(r) ? r : tms_PcLinkInsert(t, kItemLink, item(n), after ? item(after) : counter_, counter_, 0);
    });
  }
  std::uint32_t deleteItem(std::uint32_t n) {
    return inTx([&](TvTransaction t) { return tms_ObjectDelete(t, item(n)); });
  }

  std::string pathOf(std::uint64_t chart) {
    char path[GL_CHART_PATH_SIZE] = {}, program[GL_PROGRAM_PATH_SIZE] = {};
    gl_ChartPathGet(chart, path, program, TV_OWN_TRANSACTION);
    return path;
  }
  // What the chart at a path answers: its error id and id, as text.
  std::string chartAt(const std::string& path) {
    std::uint64_t chart = 0;
    const std::uint32_t e = id(gl_ChartIdGet(project_, path.c_str(), &chart, TV_OWN_TRANSACTION));
    return std::to_string(e) + " " + std::to_string(chart);
  }
  // What the client reads through the exports: the charts, the items in the
  // counter's list, each item's owner and other end of the inverse link for
  // a few, and the count of items (a walk over every object: built whole).
  std::string answers() {
    std::string out = tvproject::readerSummary("PLANT", "AS_1");
    for (std::uint32_t n : items(counter_)) out += std::to_string(n) + ",";
    out += "\n";
    tvtest::Tx tx(TM_READ);
    for (std::uint32_t n : {20u, 21u, 30u, 40u, 50u, 100u, 9000u}) {
      std::uint64_t owner = 0, other = 0;
      const std::uint32_t e = id(tms_ObjectOwnerGet(tx.h(), item(n), &owner));
      const std::uint32_t f = id(tms_InverseLinkGet(tx.h(), kInverseKind, item(n), &other));
      out += std::to_string(n) + ": " + std::to_string(e) + " " + std::to_string(owner) + " " + std::to_string(f) +
             " " + std::to_string(other) + "\n";
    }
    std::uint32_t listed = 0;
    const std::uint32_t e = id(tms_PcLinkCount(tx.h(), kItemLink, counter_, &listed));
    out += "listed " + std::to_string(e) + " " + std::to_string(listed) + "\n";
    std::int32_t count = 0;
    const std::uint32_t f = id(tms_ObjectsCount(tx.h(), 0, kItemKind, &count));
    out += "items " + std::to_string(f) + " " + std::to_string(count) + "\n";
    return out;
  }

  // The items found by a walk over their kind (which reads the pages that
  // hold one): how many, the sum of their ids, and the answer that ended it.
  static std::string kindWalk() {
    tvtest::Tx tx(TM_READ);
    std::uint8_t cursor[8] = {};
    std::uint64_t found = 0, n = 0, sum = 0;
    std::uint32_t e = 0;
    for (int mode = MODE_FIRST; (e = id(tms_ObjectsGet(tx.h(), mode, 0, kItemKind, cursor, &found))) == 0;
         mode = MODE_NEXT) {
      ++n;
      sum += found;
    }
    return std::to_string(n) + " " + std::to_string(sum) + " " + std::to_string(e);
  }

  // The writer's store after a session: what every later open must show.
  struct State {
    std::string walk;  // kindWalk()
    std::uint64_t objects = 0, nextId = 0;
    std::map<std::string, std::string> charts;  // what each chart path found before answers
    std::string answers, dump;
  };
  State stateNow(const std::vector<std::string>& paths) {
    State s;
    s.objects = quassel_ctl_ObjectCount();
    s.nextId = quassel_ctl_NextId();
    for (const std::string& p : paths) s.charts[p] = chartAt(p);
    s.walk = kindWalk();
    s.answers = answers();
    s.dump = quassel_ctl_Dump();
    return s;
  }

  static constexpr std::uint32_t kItems = 12000;
  std::uint64_t project_ = 0, cpu_ = 0, type_ = 0, fic101_ = 0, fic102_ = 0, fic103_ = 0, late_ = 0;
  std::uint64_t p1_ = 0, p2_ = 0, counter_ = 0, lastPage_ = 0;
  std::uint32_t count_ = 0;  // items made
  std::vector<std::uint64_t> ids_;  // their ids, item n at n - 1
  std::map<std::string, std::string> base_files_;
};

// Sessions through the exports, each on a copy of the same folder and each
// leaving its commits in the log. The next open builds its parts on first
// use (the chart look-ups build a few pages), counts the objects and hands
// out the ids the writer's store would; every answer, the dump (every part
// built) and an open of the tables (the image taken away) are those of the
// writer's store; a close after reads writes nothing, and a change after
// the lazy open is found by the next open.
TEST_F(LazyLog, SessionsThatMakeDeleteAndMoveObjectsOpenLazilyAndAnswerAsTheWriterDid) {
  ASSERT_NO_FATAL_FAILURE(buildAndClose());
  const std::vector<std::string> paths = {pathOf(fic101_), pathOf(fic102_), pathOf(fic103_), pathOf(late_)};
  const std::uint32_t made = count_;  // the items the image holds, the newest on its last page

  struct Case {
    const char* what;
    std::function<std::uint32_t()> session;  // 0 when every change was made
  };
  auto makeBlocks = [&] {
    const std::uint64_t b = tvtest::makeBlock(fic101_, type_, "P7", 0, 15, 4);
    tvtest::makeBlock(fic102_, type_, "P8", 0, 9, 4);
    tvtest::connect(tvtest::paraOf(p2_, "OUT"), tvtest::paraOf(b, "IN1"));
    return 0u;
  };
  auto moveBlock = [&] {
    if (std::uint32_t e = id(gl_ObjectSelect(1, p2_, TV_OWN_TRANSACTION))) return e;
    intptr_t messages = 0;
    const std::uint32_t e = id(gl_BlocksMoveV7_1(fic101_, fic102_, &messages, TV_OWN_TRANSACTION));
    if (messages) srv_MemoryDeallocate(reinterpret_cast<void*>(messages));
    return e;
  };
  auto deleteItems = [&] {
    std::uint32_t e = 0;
    for (std::uint32_t n : {2u, 500u, 7000u, 11000u})
      if (!e) e = deleteItem(n);
    return e;
  };
  auto reorder = [&] {
    std::uint32_t e = moveItem(5, 0);        // to the front
    if (!e) e = moveItem(made, 10);          // the last after item 10
    if (!e) e = moveItem(3000, made - 1);    // to the end
    if (!e) e = moveItem(1, 0);              // the first to the front again
    return e;
  };
  auto linksAndOwners = [&] {
    std::uint32_t e = inTx([&](TvTransaction t) {
      std::uint64_t r = tms_ObjectOwnerSet(t, item(20), item(21));
      if (!id(r)) r = tms_InverseLinkSet(t, kInverseKind, item(30), item(40));
      return id(r) ? r : tms_InverseLinkDelete(t, kInverseKind, item(100));
    });
    // Cut and set to another end in the next commit.
    if (!e)
      e = inTx([&](TvTransaction t) {
        const std::uint64_t r = tms_InverseLinkDelete(t, kInverseKind, item(30));
        return id(r) ? r : tms_InverseLinkSet(t, kInverseKind, item(30), item(50));
      });
    return e;
  };
  const Case cases[] = {
      {"blocks made in two charts and connected", makeBlocks},
      {"items made past the image's last page, one of them deleted again",
       [&] {
         TvTransaction t = 0;
         if (std::uint32_t e = id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION))) return e;
         for (std::uint32_t k = 1; k <= 20; ++k)
           if (std::uint32_t e = id(tvproject::addItem(counter_, made + k, t))) return e;
         if (std::uint32_t e = id(gl_TransactionCommit(t))) return e;
         const std::uint64_t again = idAt(made + 15);
         return inTx([&](TvTransaction u) { return tms_ObjectDelete(u, again); });
       }},
      {"items deleted here and there in the counter's list", deleteItems},
      {"items moved within the list: to the front, the end, and after another", reorder},
      {"a chart deleted with its blocks and their connection",
       [&] { return id(gl_ChartDelete(2, fic103_, TV_OWN_TRANSACTION)); }},
      {"a block moved to another chart", moveBlock},
      {"an owner changed, inverse links set, set to another end and cut", linksAndOwners},
      {"all of these in one session",
       [&] {
         std::uint32_t e = makeBlocks();
         if (!e) e = deleteItems();
         if (!e) e = reorder();
         if (!e) e = moveBlock();
         if (!e) e = linksAndOwners();
         if (!e) e = id(gl_ChartDelete(2, fic103_, TV_OWN_TRANSACTION));
         return e;
       }},
      {"a range of items moved to the end",
       [&] {
         return inTx([&](TvTransaction t) {
           std::uint64_t r = 0, parent = 0;
           for (std::uint32_t n = 200; n <= 210 && !id(r); ++n) r = tms_PcLinkDelete(t, kItemLink, item(n), &parent);
           for (std::uint32_t n = 200; n <= 210 && !id(r); ++n)
             r = tms_PcLinkInsert(t, kItemLink, item(n), 0, counter_, 0);
           return r;
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvproject::folderFilesRestore(file_, base_files_);
    open();
    ASSERT_EQ(c.session(), 0u);
    const State want = stateNow(paths);
    close();
    auto kept = tvproject::folderFiles(file_);
    ASSERT_EQ(kept.at(".image"), base_files_.at(".image")) << "the session's commits stay in the log";

    open();
    EXPECT_NE(quassel_ctl_Lazy(), 0) << "the open builds its parts on first use";
    EXPECT_EQ(quassel_ctl_ObjectCount(), want.objects);
    EXPECT_EQ(quassel_ctl_NextId(), want.nextId);
    for (const auto& [path, found] : want.charts) EXPECT_EQ(chartAt(path), found) << path;
    EXPECT_NE(quassel_ctl_Lazy(), 0) << "the chart look-ups build what they read";
    EXPECT_LE(quassel_ctl_LazyPagesBuilt(), 4u) << "of " << lastPage_ + 1;
    EXPECT_EQ(kindWalk(), want.walk);
    EXPECT_EQ(answers(), want.answers);
    EXPECT_EQ(quassel_ctl_Dump(), want.dump);
    EXPECT_EQ(quassel_ctl_Lazy(), 0);
    close();
    EXPECT_EQ(tvproject::folderFiles(file_), kept) << "a close after reads alone writes nothing";

    // The same folder from its tables and log.
    auto tables = kept;
    tables.erase(".image");
    tvproject::folderFilesRestore(file_, tables);
    open();
    EXPECT_EQ(quassel_ctl_Lazy(), 0);
    EXPECT_EQ(quassel_ctl_NextId(), want.nextId);
    EXPECT_EQ(quassel_ctl_Dump(), want.dump);
    close();

    // A change over the pages the log changed, after a lazy open, found by
    // the next open.
    tvproject::folderFilesRestore(file_, kept);
    open();
    ASSERT_EQ(moveItem(4, 0), 0u);
    ASSERT_EQ(inTx([&](TvTransaction t) { return tvproject::addItem(counter_, 99999, t); }), 0u);
    const std::string dump = quassel_ctl_Dump();
    close();
    open();
    EXPECT_EQ(quassel_ctl_Dump(), dump);
    close();
  }
}

// Records written anew in sessions after a close that compacted (the items'
// numbers on pages all over the image, an owner changed): the next open reads
// no more pages of the image than an open of the folder as the close left it
// (each record goes over its page when the page is built) and answers as the
// writer did. After a compaction at a commit, an undo in the same session can
// bring back an object the image lacks, below its next id: the next open
// answers as the writer did then too, and the object's record is read back.
TEST_F(LazyLog, RecordsTheLogWritesAnewGoOverTheirPagesWhenTheyAreBuilt) {
  ASSERT_NO_FATAL_FAILURE(buildAndClose());
  const std::vector<std::string> paths = {pathOf(fic101_), pathOf(late_)};
  auto pagesReadByOpen = [&] {
    const std::uint64_t before = quassel_ctl_ImagePagesRead();
    open();
    return quassel_ctl_ImagePagesRead() - before;
  };
  const std::uint64_t asBuilt = pagesReadByOpen();
  close();

  open();
  for (std::uint32_t n : {3u, 1500u, 4000u, 6500u, 9000u, 11900u}) ASSERT_EQ(renumber(n, n + 50000), 0u);
  ASSERT_EQ(inTx([&](TvTransaction t) { return tms_ObjectOwnerSet(t, item(7000), item(21)); }), 0u);
  State want = stateNow(paths);
  close();
  ASSERT_EQ(tvproject::folderFiles(file_).at(".image"), base_files_.at(".image")) << "the commits stay in the log";
  EXPECT_EQ(pagesReadByOpen(), asBuilt) << "no page read at open for the records the log writes";
  EXPECT_NE(quassel_ctl_Lazy(), 0);
  for (const auto& [path, found] : want.charts) EXPECT_EQ(chartAt(path), found) << path;
  EXPECT_EQ(kindWalk(), want.walk);
  EXPECT_EQ(answers(), want.answers);
  EXPECT_EQ(quassel_ctl_Dump(), want.dump);
  close();

  // A free object made, then deleted in the commit that compacts (its large
  // record makes the log pass its bound); the undo of that commit brings the
  // object back below the new image's next id, where the image has none.
  open();
  std::uint64_t free = 0, large = 0;
  ASSERT_EQ(inTx([&](TvTransaction t) {
              void* record = nullptr;
              std::uint64_t r = tms_ObjectCreate(t, kItemKind, 16, 0, &free);
              if (!id(r)) r = tms_ObjectWrite(t, free, &record);
              if (!id(r)) std::memcpy(static_cast<char*>(record) + 8, "FREE", 4);
              return r;
            }),
            0u);
  const std::string image = tvtest::bytesOf(file_ + ".image");
  constexpr std::uint32_t kLarge = 5 << 20;
  ASSERT_EQ(inTx([&](TvTransaction t) {
              void* record = nullptr;
              std::uint64_t r = tms_ObjectDelete(t, free);
              if (!id(r)) r = tms_ObjectCreate(t, kItemKind, kLarge, 0, &large);
              if (!id(r)) r = tms_ObjectWrite(t, large, &record);
              for (std::uint32_t i = 8; !id(r) && i < kLarge; ++i)
                static_cast<unsigned char*>(record)[i] = static_cast<unsigned char>(i % 251 + 1);
              return r;
            }),
            0u);
  ASSERT_NE(tvtest::bytesOf(file_ + ".image"), image) << "the commit compacted";
  std::uint32_t done = 0;
  ASSERT_EQ(id(tms_ObjectUndoRedo(0xFFFF, TMS_UNDO, 1, &done)), 0u);
  ASSERT_EQ(done, 1u);
  want = stateNow(paths);
  const std::string kept = tvtest::bytesOf(file_ + ".image");
  close();
  ASSERT_EQ(tvtest::bytesOf(file_ + ".image"), kept) << "the undo stays in the log";
  open();
  EXPECT_NE(quassel_ctl_Lazy(), 0);
  {
    tvtest::Tx tx(TM_READ);
    const void* record = nullptr;
    ASSERT_EQ(id(tms_ObjectRead(tx.h(), free, &record)), 0u);
    EXPECT_EQ(std::memcmp(static_cast<const char*>(record) + 8, "FREE", 4), 0);
    EXPECT_NE(id(tms_ObjectRead(tx.h(), large, &record)), 0u);
  }
  EXPECT_EQ(kindWalk(), want.walk);
  EXPECT_EQ(quassel_ctl_Dump(), want.dump);
  close();
}

// Records written anew settle out of the log (here at each commit, the bound
// of a commit's settle set to one entry), as rewrites of objects the image
// holds that stand under the log of later sessions: a session renumbers and
// deletes items and moves one to another owner, a writer (with the bound the
// store keeps: its few commits stay as they are) renumbers some of the
// same, deletes one whose rewrite stands and dies, and the next session
// renumbers more, its first commit settling the dead writer's entries with
// its own. Each session leaves one log entry and the
// rewrites of the records the image holds; every later open, lazy or from
// the tables, answers as the writer did. A standing rewrite that does not fit the image (crafted into
// a copy) makes the read of its page answer TMS_DB_DAMAGED, every time.
TEST_F(LazyLog, RecordsSettledOutOfTheLogStandUnderTheLogOfLaterSessions) {
  ASSERT_NO_FATAL_FAILURE(buildAndClose());
  const std::vector<std::string> paths = {pathOf(fic101_), pathOf(late_)};

  quassel_ctl_SettleBoundSet(0, 1);
  open();
  for (std::uint32_t n : {3u, 1500u, 9000u}) ASSERT_EQ(renumber(n, n + 50000), 0u);
  ASSERT_EQ(inTx([&](TvTransaction t) { return tms_ObjectOwnerSet(t, item(7000), item(21)); }), 0u);
  ASSERT_EQ(deleteItem(500), 0u);
  ASSERT_EQ(inTx([&](TvTransaction t) { return tvproject::addItem(counter_, count_ + 1, t); }), 0u);
  close();
  EXPECT_EQ(number("SELECT count(*) FROM log"), 1) << "settled into one entry";
  for (std::uint32_t n : {3u, 1500u, 7000u, 9000u}) EXPECT_EQ(standing(n), 1) << n;
  EXPECT_EQ(standing(500), 0) << "deleted: the entry says so";

  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    quassel_ctl_SettleBoundSet(0, 0);
    const bool ok = id(gl_TaskConnect(folder_.c_str())) == 0 && renumber(1500, 61500) == 0 &&
                    renumber(4000, 54000) == 0 && deleteItem(3) == 0;
    ::_exit(ok ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writer could not commit";
  ASSERT_EQ(number("SELECT count(*) FROM log"), 4) << "the dead writer's entries after the settled one";

  open();
  EXPECT_NE(quassel_ctl_Lazy(), 0);
  ASSERT_EQ(renumber(4000, 64000), 0u);
  ASSERT_EQ(renumber(6500, 56500), 0u);
  const State want = stateNow(paths);
  close();
  EXPECT_EQ(number("SELECT count(*) FROM log"), 1);
  for (std::uint32_t n : {1500u, 4000u, 6500u, 7000u, 9000u}) EXPECT_EQ(standing(n), 1) << n;
  EXPECT_EQ(standing(3), 0) << "deleted by the dead writer";
  EXPECT_EQ(tvproject::folderFiles(file_).at(".image"), base_files_.at(".image"));
  const auto settled = tvproject::folderFiles(file_);

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    open();
    EXPECT_NE(quassel_ctl_Lazy(), 0);
    EXPECT_EQ(quassel_ctl_ObjectCount(), want.objects);
    EXPECT_EQ(quassel_ctl_NextId(), want.nextId);
    for (const auto& [path, found] : want.charts) EXPECT_EQ(chartAt(path), found) << path;
    EXPECT_EQ(kindWalk(), want.walk);
    EXPECT_EQ(answers(), want.answers);
    EXPECT_EQ(quassel_ctl_Dump(), want.dump);
    close();
  }
  EXPECT_EQ(tvproject::folderFiles(file_), settled) << "a close after reads alone writes nothing";
  auto tables = settled;
  tables.erase(".image");
  tvproject::folderFilesRestore(file_, tables);
  open();
  EXPECT_EQ(quassel_ctl_Lazy(), 0);
  EXPECT_EQ(quassel_ctl_Dump(), want.dump) << "the tables, the standing rewrites and the log";
  close();

  // A commit that compacts (its large record makes the log pass its bound),
  // then a record written anew: with no undo able to reach past that image
  // once the session ends, its close marks the image as a close's and the
  // record stands as a rewrite of it, beside those that stood before (the
  // compaction folds the log alone into the tables).
  tvproject::folderFilesRestore(file_, settled);
  const long long standingBefore = number("SELECT count(*) FROM rewrites");
  ASSERT_GE(standingBefore, 5);
  open();
  ASSERT_EQ(makeLargeRecord(), 0u);
  ASSERT_NE(tvproject::folderFiles(file_).at(".image"), settled.at(".image")) << "the commit compacted";
  EXPECT_EQ(number("SELECT count(*) FROM rewrites"), standingBefore) << "the rewrites stand under the new image";
  ASSERT_EQ(renumber(2500, 52500), 0u);
  const std::string dump = quassel_ctl_Dump();
  close();
  EXPECT_EQ(number("SELECT count(*) FROM meta WHERE name = 'image_closed' AND"
                   " value = (SELECT value FROM meta WHERE name = 'image')"),
            1);
  EXPECT_EQ(standing(2500), 1);
  open();
  EXPECT_NE(quassel_ctl_Lazy(), 0);
  EXPECT_EQ(quassel_ctl_Dump(), dump);
  close();

  // Standing rewrites crafted into copies of the settled folder.
  const std::uint64_t lacking = item(count_) + 3;  // on the image's last page, which holds none there
  ASSERT_EQ(lacking >> 10, lastPage_);
  struct Case {
    const char* what;
    std::uint64_t object;
    std::uint16_t kind, recordKind;
  };
  constexpr std::uint16_t kOther = kItemKind + 1;
  const Case cases[] = {
      {"an object the image lacks", lacking, kItemKind, kItemKind},
      {"another kind than the image's object", item(8000), kOther, kOther},
      {"a record that does not begin with its kind", item(8000), kItemKind, kOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvproject::folderFilesRestore(file_, settled);
    {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE, "talvex-unix"), SQLITE_OK);
      sqlite3_stmt* s = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO rewrites VALUES(?1, ?2, ?3, ?4)", -1, &s, nullptr),
                SQLITE_OK);
      unsigned char record[16] = {};
      std::memcpy(record, &c.recordKind, 2);
      sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(c.object));
      sqlite3_bind_int(s, 2, c.kind);
      sqlite3_bind_int64(s, 3, static_cast<sqlite3_int64>(counter_));
      sqlite3_bind_blob(s, 4, record, sizeof record, SQLITE_TRANSIENT);
      EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
      sqlite3_finalize(s);
      sqlite3_close(db);
    }
    const auto kept = tvproject::folderFiles(file_);
    open();
    EXPECT_NE(quassel_ctl_Lazy(), 0);
    {
      tvtest::Tx tx(TM_READ);
      std::int32_t count = 0;
      EXPECT_EQ(id(tms_ObjectsCount(tx.h(), 0, kItemKind, &count)), TMS_DB_DAMAGED);
      EXPECT_EQ(id(tms_ObjectsCount(tx.h(), 0, kItemKind, &count)), TMS_DB_DAMAGED) << "and again";
    }
    close();
    EXPECT_EQ(tvproject::folderFiles(file_), kept) << "a refused folder is not written";
  }
}

// After a commit of the session compacted, the commits that settle put the
// records of objects the new image holds out of the log as standing
// rewrites, but not that of an object the session deleted before the
// compaction and brought back by an undo after it: the image lacks it, and
// its record stays in the log (a standing rewrite of it would make its page
// unreadable). The close then leaves the image unmarked. Every later open,
// lazy or not, answers as the writer did.
TEST_F(LazyLog, AnObjectAnUndoBringsBackPastACompactionAtACommitStaysInTheLog) {
  ASSERT_NO_FATAL_FAILURE(buildAndClose());
  const std::vector<std::string> paths = {pathOf(fic101_), pathOf(late_)};
  const auto image = base_files_.at(".image");
  open();
  ASSERT_EQ(deleteItem(500), 0u);
  // A large record: the commit that makes it compacts (the log past its bound).
  ASSERT_EQ(makeLargeRecord(), 0u);
  ASSERT_NE(tvproject::folderFiles(file_).at(".image"), image) << "the commit compacted";
  std::uint32_t done = 0;
  ASSERT_EQ(id(gl_UndoRedo(TMS_UNDO, 2, &done)), 0u);
  ASSERT_EQ(done, 2u) << "the large record and the delete undone";
  // Each commit settles (the bound of a commit's settle set to one entry).
  quassel_ctl_SettleBoundSet(0, 1);
  ASSERT_EQ(renumber(500, 50500), 0u);
  ASSERT_EQ(renumber(1500, 51500), 0u);
  quassel_ctl_SettleBoundSet(0, 0);
  EXPECT_EQ(standing(1500), 1) << "the image holds it";
  EXPECT_EQ(standing(500), 0) << "the image lacks it: its record stays in the log";
  const State want = stateNow(paths);
  close();
  EXPECT_EQ(number("SELECT count(*) FROM meta WHERE name = 'image_closed' AND"
                   " value = (SELECT value FROM meta WHERE name = 'image')"),
            0)
      << "an object the image lacks lives again: no mark";
  const auto written = tvproject::folderFiles(file_);
  for (const bool lazy : {true, false}) {
    SCOPED_TRACE(lazy ? "lazy" : "from the tables");
    auto files = written;
    if (!lazy) files.erase(".image");
    tvproject::folderFilesRestore(file_, files);
    open();
    EXPECT_EQ(quassel_ctl_Lazy() != 0, lazy);
    EXPECT_EQ(quassel_ctl_ObjectCount(), want.objects);
    for (const auto& [path, found] : want.charts) EXPECT_EQ(chartAt(path), found) << path;
    EXPECT_EQ(answers(), want.answers);
    EXPECT_EQ(quassel_ctl_Dump(), want.dump);
    close();
  }
}

// Logs made by hand (their checksums right) whose rows do not fit the
// image, each appended to a copy of the same folder: the open refuses them
// with TMS_DB_DAMAGED, or opens lazily and the read that needs the part
// (at the latest the walk over every object) answers TMS_DB_DAMAGED; an
// open of the tables with the same log refuses it too.
TEST_F(LazyLog, ALogThatDoesNotFitTheImageIsRefused) {
  ASSERT_NO_FATAL_FAILURE(buildAndClose());
  const std::uint64_t next = quassel_ctl_NextId() + 0x1000, missing = next + 5;
  const std::uint64_t last = item(count_);
  enum Outcome { kAtOpen, kAtWalk, kLazy, kEager };  // refused by the open, by the walk; or sound, opened so
  struct Case {
    const char* what;
    Entry entry;
    Outcome outcome;
    std::vector<std::uint32_t> items;  // a sound log's items in the list
    std::uint64_t nextId = 0;          // and the id handed out next
  };
  // Sound, but where the moved range lay in the list cannot be told from its
  // ends alone: the open loads every row.
  std::vector<std::uint32_t> rangeMoved, oneMore;
  for (std::uint32_t n = 1; n <= count_; ++n)
    if (n < 200 || n > 210) rangeMoved.push_back(n);
  for (std::uint32_t n = 200; n <= 210; ++n) rangeMoved.push_back(n);
  for (std::uint32_t n = 1; n <= count_; ++n) oneMore.push_back(n);
  oneMore.push_back(777);
  const std::uint64_t far = next + 0x5000;  // an object past the next id the log names
  const Case cases[] = {
      {"a place under an object neither holds", Entry(next).place(kItemLink, item(7), missing, 0), kAtOpen, {}, 0},
      {"a place of an object neither holds", Entry(next).place(kItemLink, missing, counter_, 0), kAtOpen, {}, 0},
      {"an object deleted whose place stays", Entry(next).objectGone(item(7)), kAtOpen, {}, 0},
      {"a ring apart from the list's chain",
       Entry(next).place(kItemLink, item(10), counter_, item(13)).place(kItemLink, item(12), counter_, item(11)),
       kAtOpen, {}, 0},
      {"a second first and last child", Entry(next).place(kItemLink, item(10), counter_, 0), kAtOpen, {}, 0},
      {"a child after the last that leads back to the first",
       Entry(next).place(kItemLink, last, counter_, item(1)), kAtOpen, {}, 0},
      {"a child twice after another",
       Entry(next).place(kItemLink, item(10), counter_, item(12)), kAtOpen, {}, 0},
      {"an inverse direction without its other one", Entry(next).inverse(kInverseKind, item(10), item(20)), kAtOpen,
       {}, 0},
      {"an inverse link cut at one end only",
       Entry(next).inverseGone(kInverseKind, item(100)), kAtOpen, {}, 0},
      {"a key entry naming an object the log deleted",
       Entry(next).objectGone(item(1)).placeGone(kItemLink, item(1)), kAtWalk, {}, 0},
      {"a range of items moved to the end by the places of its ends",
       Entry(next).place(kItemLink, item(199), counter_, item(211)).place(kItemLink, item(210), counter_, 0)
           .place(kItemLink, last, counter_, item(200)),
       kEager, rangeMoved, next},
      {"an object made past the next id the log names, after the last item",
       Entry(next).object(far, kItemKind, counter_, 777).place(kItemLink, far, counter_, 0)
           .place(kItemLink, last, counter_, far),
       kLazy, oneMore, far + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvproject::folderFilesRestore(file_, base_files_);
    {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE, "talvex-unix"), SQLITE_OK);
      sqlite3_stmt* s = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO log(entry) VALUES(?1)", -1, &s, nullptr), SQLITE_OK);
      const std::string b = c.entry.bytes();
      sqlite3_bind_blob(s, 1, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
      sqlite3_finalize(s);
      sqlite3_close(db);
    }
    const auto kept = tvproject::folderFiles(file_);
    const std::uint32_t e = id(gl_TaskConnect(folder_.c_str()));
    if (c.outcome == kEager || c.outcome == kLazy) {
      ASSERT_EQ(e, 0u);
      EXPECT_EQ(quassel_ctl_Lazy() != 0, c.outcome == kLazy);
      EXPECT_EQ(quassel_ctl_NextId(), c.nextId);
      EXPECT_EQ(items(counter_), c.items);
      close();
      auto tables = kept;
      tables.erase(".image");
      tvproject::folderFilesRestore(file_, tables);
      open();
      EXPECT_EQ(quassel_ctl_NextId(), c.nextId) << "from the tables";
      EXPECT_EQ(items(counter_), c.items);
      close();
      continue;
    }
    if (c.outcome == kAtOpen) {
      EXPECT_EQ(e, TMS_DB_DAMAGED);
    } else {
      ASSERT_EQ(e, 0u);
      EXPECT_NE(quassel_ctl_Lazy(), 0);
      {
        tvtest::Tx tx(TM_READ);
        std::int32_t count = 0;
        EXPECT_EQ(id(tms_ObjectsCount(tx.h(), 0, kItemKind, &count)), TMS_DB_DAMAGED);
        EXPECT_EQ(id(tms_ObjectsCount(tx.h(), 0, kItemKind, &count)), TMS_DB_DAMAGED) << "and again";
      }
      close();
    }
    EXPECT_EQ(tvproject::folderFiles(file_), kept) << "a refused folder is not written";
    auto tables = kept;
    tables.erase(".image");
    tvproject::folderFilesRestore(file_, tables);
    EXPECT_EQ(id(gl_TaskConnect(folder_.c_str())), TMS_DB_DAMAGED) << "the tables with the same log";
  }
}

// Entries that write the same objects again and again: an item's record
// grown, then shrunk (in the settled entry, then in later ones), twice in
// one entry, a free object made, deleted, then made again with a larger
// record, one made and then deleted. Each object is as the last entry that
// names it leaves it, whether the open is lazy or loads the tables; and a
// record whose runs do not make it is refused even when a later entry
// writes the object anew.
TEST_F(LazyLog, LaterEntriesOfAnObjectGoOverItsEarlierOnes) {
  ASSERT_NO_FATAL_FAILURE(buildAndClose());
  const std::uint64_t next = quassel_ctl_NextId(), made = next, gone = next + 1;
  const std::uint64_t five = item(5), six = item(6);
  auto withLog = [&](const std::vector<Entry>& entries) {
    tvproject::folderFilesRestore(file_, base_files_);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE, "talvex-unix"), SQLITE_OK);
    for (const Entry& entry : entries) {
      sqlite3_stmt* s = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO log(entry) VALUES(?1)", -1, &s, nullptr), SQLITE_OK);
      const std::string b = entry.bytes();
      sqlite3_bind_blob(s, 1, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
      EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
      sqlite3_finalize(s);
    }
    sqlite3_close(db);
  };
  const std::vector<Entry> log = {
      Entry(next + 2)
          .object(five, kItemKind, counter_, recordOf(kItemKind, 1, 16))
          .object(made, kItemKind, counter_, recordOf(kItemKind, 2, 24))
          .object(gone, kItemKind, 0, recordOf(kItemKind, 3, 16)),
      Entry(next + 2)
          .object(five, kItemKind, counter_, recordOf(kItemKind, 4, 300))
          .objectGone(made)
          .object(six, kItemKind, counter_, recordOf(kItemKind, 5, 40)),
      Entry(next + 2)
          .object(made, kItemKind, 0, recordOf(kItemKind, 6, 500))
          .object(five, kItemKind, counter_, recordOf(kItemKind, 7, 20))
          .objectGone(gone)
          .object(six, kItemKind, counter_, recordOf(kItemKind, 8, 16))
          .object(six, kItemKind, counter_, recordOf(kItemKind, 9, 64)),
  };
  struct Want {
    std::uint64_t id;
    std::string record;  // empty: no such object
    std::uint64_t owner;
  };
  const Want wants[] = {
      {five, recordOf(kItemKind, 7, 20), counter_},
      {six, recordOf(kItemKind, 9, 64), counter_},
      {made, recordOf(kItemKind, 6, 500), 0},
      {gone, "", 0},
  };
  auto check = [&](const char* how) {
    SCOPED_TRACE(how);
    tvtest::Tx tx(TM_READ);
    for (const Want& w : wants) {
      SCOPED_TRACE(w.id);
      const void* record = nullptr;
      const std::uint32_t e = id(tms_ObjectRead(tx.h(), w.id, &record));
      if (w.record.empty()) {
        EXPECT_NE(e, 0u);
        continue;
      }
      ASSERT_EQ(e, 0u);
      std::uint32_t size = 0;
      ASSERT_EQ(id(tms_ObjectSizeGet(w.id, &size)), 0u);
      ASSERT_EQ(size, w.record.size());
      EXPECT_EQ(std::string(static_cast<const char*>(record), size), w.record);
      std::uint64_t owner = 0;
      EXPECT_EQ(id(tms_ObjectOwnerGet(tx.h(), w.id, &owner)), 0u);
      EXPECT_EQ(owner, w.owner);
    }
  };
  ASSERT_NO_FATAL_FAILURE(withLog(log));
  const auto kept = tvproject::folderFiles(file_);
  open();
  EXPECT_NE(quassel_ctl_Lazy(), 0);
  EXPECT_EQ(quassel_ctl_NextId(), next + 2);
  check("lazy");
  const std::string walk = kindWalk(), all = answers();
  const std::uint64_t objects = quassel_ctl_ObjectCount();
  const std::string dump = quassel_ctl_Dump();
  close();
  auto tables = kept;
  tables.erase(".image");
  tvproject::folderFilesRestore(file_, tables);
  open();
  EXPECT_EQ(quassel_ctl_Lazy(), 0);
  check("from the tables");
  EXPECT_EQ(quassel_ctl_ObjectCount(), objects);
  EXPECT_EQ(kindWalk(), walk);
  EXPECT_EQ(answers(), all);
  EXPECT_EQ(quassel_ctl_Dump(), dump);
  close();

  // The record of item 5 packed wrongly in the first entry, sound in the
  // last: each row but the last ends where a reader that took its runs as
  // they are would go on from.
  struct Bad {
    const char* what;
    std::string packed;  // its size, then its runs
  };
  const std::string five16 = recordOf(kItemKind, 1, 16), five20 = recordOf(kItemKind, 1, 20);
  const Bad bads[] = {
      {"a run of no bytes", std::string("\x10\x00\x00\x00\x10", 5) + five16},
      {"a run past the record's end", std::string("\x10\x00\x14", 3) + five20},
      {"a run cut off by the entry's end", std::string("\x10\x00\x7F", 3) + five16},
  };
  for (const Bad& b : bads) {
    SCOPED_TRACE(b.what);
    std::vector<Entry> damaged = {Entry(next + 2).objectPacked(five, kItemKind, counter_, b.packed)};
    damaged.push_back(log[2]);
    ASSERT_NO_FATAL_FAILURE(withLog(damaged));
    const auto bad = tvproject::folderFiles(file_);
    EXPECT_EQ(id(gl_TaskConnect(folder_.c_str())), TMS_DB_DAMAGED);
    EXPECT_EQ(tvproject::folderFiles(file_), bad) << "a refused folder is not written";
    auto badTables = bad;
    badTables.erase(".image");
    tvproject::folderFilesRestore(file_, badTables);
    EXPECT_EQ(id(gl_TaskConnect(folder_.c_str())), TMS_DB_DAMAGED) << "the tables with the same log";
  }
}

// A writer that opened the folder lazily and made, deleted and moved items
// in one commit, killed at any write of that commit or of the close after
// it: the next open (over a log with those rows) shows the commit whole or
// not at all, and whole once it returned.
TEST_F(LazyLog, AWriterKilledDuringSuchASessionLosesNothing) {
  ASSERT_NO_FATAL_FAILURE(buildAndClose());
  std::vector<std::uint32_t> before;
  for (std::uint32_t n = 1; n <= count_; ++n) before.push_back(n);
  std::vector<std::uint32_t> after;
  after.push_back(9);
  for (std::uint32_t n : before)
    if (n != 5 && n != 9) after.push_back(n);
  after.push_back(count_ + 1);
  auto session = [&] {
    return inTx([&](TvTransaction t) {
      std::uint64_t r = tms_ObjectDelete(t, item(5)), parent = 0;
      if (!id(r)) r = tms_PcLinkDelete(t, kItemLink, item(9), &parent);
      if (!id(r)) r = tms_PcLinkInsert(t, kItemLink, item(9), counter_, counter_, 0);
      return id(r) ? r : tvproject::addItem(counter_, count_ + 1, t);
    }) == 0;
  };
  auto lazyOpen = [&] {
    tvproject::folderFilesRestore(file_, base_files_);
    return id(gl_TaskConnect(folder_.c_str())) == 0 && quassel_ctl_Lazy() != 0;
  };
  auto itemsNow = [&] {
    std::vector<std::uint32_t> now;
    if (id(gl_TaskConnect(folder_.c_str())) != 0) return now;
    now = items(counter_);
    gl_TaskDisconnect();
    return now;
  };
  // Killed during the close that follows the session's commit.
  tvproject::killAtEveryWrite({[&] { return lazyOpen() && session(); },
                               [&] { return id(gl_TaskDisconnect()) == 0; },
                               [&] { EXPECT_EQ(itemsNow(), after); }, 40});
  // Killed during the commit.
  tvproject::killAtEveryWrite({lazyOpen, [&] { return session() && id(gl_TaskDisconnect()) == 0; },
                               [&] {
                                 const auto now = itemsNow();
                                 EXPECT_TRUE(now == before || now == after) << now.size();
                               },
                               40});
}

}  // namespace
}  // namespace lazy_log_test
