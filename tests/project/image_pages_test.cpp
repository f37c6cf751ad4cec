// The image of a project folder cut into pages of objects and key lists: a
// compaction writes it; the open reads its header and directories only, and
// either hands out its parts one at a time (the log's record and key rows
// over them) or loads every row as before; a damaged part is found when it is
// read, and a damaged directory or an image meta does not name when the
// folder opens.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <quassel/durable.h>
#include <quassel/image_pages.h>
#include <quassel/lazy_source.h>
#include <quassel/store.h>

#include "counter_items.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/project_files.h"
#include "support/projects.h"

namespace image_pages_test {
namespace {

namespace fs = std::filesystem;
namespace q = talvex::quassel;
constexpr std::uint64_t kPageIds = std::uint64_t{1} << q::kLazyPageBits;  // the ids of one page
using tvproject::commitItem;
using tvproject::items;
using tvproject::kItemKind;
using tvproject::kItemLink;
using tvtest::bytesOf;
using tvtest::writeFile;

std::uint32_t id(std::uint64_t r) { return gl_ErrorIdGet(r); }

std::string flipped(std::string b, std::size_t at) {
  b.at(at) = static_cast<char>(b.at(at) ^ 0x5A);
  return b;
}

// A store's objects and key lists as text, one line each: an object's kind,
// owner, record, places (link, parent, prev, next), heads (link, first, last,
// count) and inverse directions, each in the object's own order (or sorted,
// for a store whose load put them in another order); a list's entries with
// their data.
struct Snapshot {
  std::map<std::uint64_t, std::string> objects;
  std::map<std::pair<std::uint16_t, std::uint64_t>, std::string> lists;
};

std::string hexOf(const void* p, std::size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    const auto b = static_cast<const unsigned char*>(p)[i];
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

std::string lineOf(std::string fields, std::vector<std::string> places, std::vector<std::string> heads,
                   std::vector<std::string> inverses, bool ordered) {
  for (auto* v : {&places, &heads, &inverses}) {
    if (!ordered) std::sort(v->begin(), v->end());
    for (const std::string& one : *v) fields += one;
  }
  return fields;
}

Snapshot snapshotOf(const q::Store& store, bool ordered = true) {
  Snapshot out;
  store.forEachObject([&](const q::Object& o) {
    std::ostringstream s;
    s << o.kind << ' ' << o.owner << ' ' << hexOf(o.record.data(), o.record.size()) << " |";
    std::vector<std::string> places, heads, inverses;
    const q::ObjectExtra* x = o.extra();
    auto place = [&](std::uint16_t link, const q::LinkNode& n) {
      places.push_back(" c" + std::to_string(link) + ':' + std::to_string(n.parent) + ',' + std::to_string(n.prev) +
                       ',' + std::to_string(n.next));
    };
    auto head = [&](std::uint16_t link, const q::ListHead& h) {
      heads.push_back(" h" + std::to_string(link) + ':' + std::to_string(h.first) + ',' + std::to_string(h.last) +
                      ',' + std::to_string(h.count));
    };
    if (o.childOf.parent) place(o.childLink, o.childOf);
    if (x)
      for (const q::ChildSlot& c : x->moreChildOf) place(c.link, c.node);
    if (o.parentOf.count) head(o.parentLink, o.parentOf);
    if (x)
      for (const q::HeadSlot& h : x->moreParentOf) head(h.link, h.head);
    if (x)
      for (std::uint16_t kind : x->inverseKinds)
        if (std::uint64_t other = store.inverse(kind, o.id))
          inverses.push_back(" i" + std::to_string(kind) + ':' + std::to_string(other));
    out.objects[o.id] = lineOf(s.str(), places, heads, inverses, ordered);
  });
  store.forEachKeyList([&](std::uint64_t owner, std::uint16_t kind, const q::KeyList& list) {
    std::string& s = out.lists[{kind, owner}];
    for (const q::KeyEntry& e : list) {
      const q::KeyData d = e.data();
      s += std::string(e.key()) + '/' + std::to_string(e.id()) + '/' + hexOf(d.data(), d.size()) + ' ';
    }
  });
  return out;
}

// A source's list as it hands it entry by entry: its answer, and the
// entries in the form snapshotOf() writes them.
std::pair<std::uint32_t, std::string> handedOf(q::LazySource& source, std::uint64_t owner, std::uint16_t kind) {
  struct To {
    std::string text;
    static std::uint32_t put(void* to, std::string_view text, std::uint64_t id, const q::KeyData& data) {
      static_cast<To*>(to)->text += std::string(text) + '/' + std::to_string(id) + '/' + hexOf(data.data(), data.size()) + ' ';
      return 0;
    }
  } to;
  q::KeyListContents room;
  const std::uint32_t e = source.eachKey(owner, kind, q::KeyPut{&to, To::put}, &room);
  return {e, to.text};
}

// The objects of page p as a source handed them, into out.
void pageLines(const q::PageContents& page, std::uint64_t p, bool ordered, Snapshot* out) {
  for (const q::PartObject& o : page.objects) {
    EXPECT_EQ(o.id >> q::kLazyPageBits, p);
    std::ostringstream s;
    s << o.kind << ' ' << o.owner << ' ' << hexOf(page.records.data() + o.recordAt, o.recordSize) << " |";
    std::vector<std::string> places, heads, inverses;
    for (std::uint32_t k = 0; k < o.childCount; ++k) {
      const q::PartChild& c = page.children[o.childAt + k];
      places.push_back(" c" + std::to_string(c.link) + ':' + std::to_string(c.parent) + ',' +
                       std::to_string(c.prev) + ',' + std::to_string(c.next));
    }
    for (std::uint32_t k = 0; k < o.headCount; ++k) {
      const q::PartHead& h = page.heads[o.headAt + k];
      heads.push_back(" h" + std::to_string(h.link) + ':' + std::to_string(h.first) + ',' + std::to_string(h.last) +
                      ',' + std::to_string(h.count));
    }
    for (std::uint32_t k = 0; k < o.inverseCount; ++k) {
      const q::PartInverse& v = page.inverses[o.inverseAt + k];
      inverses.push_back(" i" + std::to_string(v.kind) + ':' + std::to_string(v.other));
    }
    out->objects[o.id] = lineOf(s.str(), places, heads, inverses, ordered);
  }
}

// The same from a source, every page and list it hands out.
Snapshot snapshotOf(q::LazySource& source, bool ordered = true) {
  Snapshot out;
  q::PageContents page;
  for (std::uint64_t p = 0; p < source.pageEnd(); ++p) {
    EXPECT_EQ(source.page(p, &page), 0u) << "page " << p;
    pageLines(page, p, ordered, &out);
  }
  EXPECT_EQ(out.objects.size(), source.objectCount());
  q::KeyListContents list;
  std::vector<std::pair<std::uint16_t, std::uint64_t>> order;
  source.forEachKeyList([&](std::uint64_t owner, std::uint16_t kind) { order.emplace_back(kind, owner); });
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << "by kind, then owner";
  for (auto [kind, owner] : order) {
    EXPECT_TRUE(source.hasKeyList(owner, kind));
    EXPECT_TRUE(source.ownsKeyLists(owner));
    EXPECT_EQ(source.keyList(owner, kind, &list), 0u);
    EXPECT_FALSE(list.entries.empty());
    std::string& s = out.lists[{kind, owner}];
    for (const q::PartKey& e : list.entries)
      s += std::string(list.texts.data() + e.textAt, e.textSize) + '/' + std::to_string(e.id) + '/' +
           hexOf(e.data.data(), e.data.size()) + ' ';
    // Handed entry by entry (as the store builds a list), the same entries.
    EXPECT_EQ(handedOf(source, owner, kind), std::make_pair(0u, s)) << "list " << kind << '/' << owner;
  }
  return out;
}

void expectSame(const Snapshot& got, const Snapshot& want) {
  EXPECT_EQ(got.objects.size(), want.objects.size());
  for (const auto& [oid, line] : want.objects) {
    auto it = got.objects.find(oid);
    if (it == got.objects.end()) {
      ADD_FAILURE() << "object " << oid << " missing";
      continue;
    }
    EXPECT_EQ(it->second, line) << "object " << oid;
  }
  EXPECT_EQ(got.lists, want.lists);
}

// The image's header and directories as the test reads them.
struct Parsed {
  q::image_pages::Header header{};
  std::vector<q::image_pages::PageEntry> pages;
  std::vector<q::image_pages::ListEntry> lists;
};
Parsed parse(const std::string& b) {
  Parsed p;
  if (b.size() < sizeof p.header) return p;
  std::memcpy(&p.header, b.data(), sizeof p.header);
  const std::size_t dirBytes = p.header.pages * sizeof(q::image_pages::PageEntry) +
                               p.header.lists * sizeof(q::image_pages::ListEntry);
  if ((p.header.version != q::image_pages::kVersion && p.header.version != q::image_pages::kVersionWide) ||
      p.header.dirAt > b.size() || dirBytes > b.size() - p.header.dirAt) return p;
  p.pages.resize(p.header.pages);
  p.lists.resize(p.header.lists);
  std::memcpy(p.pages.data(), b.data() + p.header.dirAt, p.pages.size() * sizeof(q::image_pages::PageEntry));
  std::memcpy(p.lists.data(), b.data() + p.header.dirAt + p.pages.size() * sizeof(q::image_pages::PageEntry),
              p.lists.size() * sizeof(q::image_pages::ListEntry));
  return p;
}
// The index of the first page whose objects are all items of the counter
// (the ids the plant's objects took before it may reach past its first page).
std::size_t itemsPage(const Parsed& p, std::uint64_t counter) {
  std::size_t i = 0;
  while (i < p.pages.size() && (p.pages[i].page << q::kLazyPageBits) <= counter) ++i;
  return i;
}
// The bytes with the header's checksum (over header and directories) made right.
std::string resealed(std::string b) {
  const Parsed p = parse(b);
  std::string summed = b.substr(0, sizeof p.header) + b.substr(p.header.dirAt, b.size() - 8 - p.header.dirAt);
  const std::uint64_t sum =
      q::image_pages::sumOf(reinterpret_cast<const unsigned char*>(summed.data()), summed.size());
  std::memcpy(b.data() + b.size() - 8, &sum, 8);
  return b;
}

class ImagePages : public tvtest::ProjectFilesFixture {
 protected:
  ~ImagePages() override { quassel_ctl_ImageVersionSet(0); }  // a test may ask for an earlier version
  std::string image() const { return file_ + ".image"; }
  void open() { ASSERT_EQ(id(gl_TaskConnect(folder_.c_str())), 0u); }
  void close() { ASSERT_EQ(id(gl_TaskDisconnect()), 0u); }

  // A plant (CPUs, Jix and SFC charts, blocks connected through their
  // parameters: links, inverse links, keys with data) and a counter with
  // enough items that the objects fill several pages.
  void build() {
    tvtest::Plant plant = tvtest::makePlant(CF_Y5);
    tvtest::makeCpu(plant.project, "AS_2", CF_Q2);
    std::uint64_t type = tvtest::makeBlockType(plant.cpu, "PUMP", {{"IN1"}, {"IN2", SRV_DT_INT}}, {{"OUT"}});
    std::uint64_t chart = tvtest::makeChart(plant.cpu, "FIC_101", 0, 1, "feed line");
    tvtest::makeChart(plant.cpu, "FIC_101_SUB", chart);
    tvtest::makeChart(plant.cpu, "SEQ_1", 0, 2);
    std::uint64_t a = tvtest::makeBlock(chart, type, "P1", 0, 3, 4);
    std::uint64_t b = tvtest::makeBlock(chart, type, "P2", 0, 9, 4);
    tvtest::connect(tvtest::paraOf(a, "OUT"), tvtest::paraOf(b, "IN1"));
    counter_ = tvproject::makeCounter();
    TvTransaction t = 0;
    ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
    for (std::uint32_t n = 1; n <= kItems; ++n) {
      ASSERT_EQ(id(tvproject::addItem(counter_, n, t)), 0u);
      // A key list longer than what a list is read by at once (64 KiB).
      char text[64];
      std::snprintf(text, sizeof text, "ITEM_%05u_OF_A_LIST_LONG_ENOUGH_TO_BE_READ_IN_TURNS", n);
      ASSERT_EQ(id(tms_KeySet(t, counter_, kLongKind, text, counter_ + n)), 0u);
    }
    ASSERT_EQ(id(gl_TransactionCommit(t)), 0u);
    ASSERT_EQ(id(commitKey("FIRST", counter_)), 0u);
    ASSERT_EQ(id(commitKey("SECOND", counter_)), 0u);
  }
  std::uint64_t commitKey(const char* text, std::uint64_t what, bool remove = false) {
    TvTransaction t = 0;
    std::uint64_t r = gl_TransactionBegin(&t, TV_OWN_TRANSACTION);
    if (id(r)) return r;
    r = remove ? tms_KeyDelete(t, counter_, kKeyKind, text, what) : tms_KeySet(t, counter_, kKeyKind, text, what);
    if (id(r)) {
      gl_TransactionAbort(t);
      return r;
    }
    return gl_TransactionCommit(t);
  }
  // One commit that writes a byte of an object's record (12 unless told).
  std::uint64_t commitRecord(std::uint64_t object, std::uint8_t value, std::size_t at = 12) {
    TvTransaction t = 0;
    std::uint64_t r = gl_TransactionBegin(&t, TV_OWN_TRANSACTION);
    if (id(r)) return r;
    void* record = nullptr;
    r = tms_ObjectWrite(t, object, &record);
    if (id(r)) {
      gl_TransactionAbort(t);
      return r;
    }
    static_cast<unsigned char*>(record)[at] = value;
    return gl_TransactionCommit(t);
  }

  // The image's bytes b written with the checksums made right: the part's
  // (partSize bytes at partAt, its sum at sumAt), the header's, and meta's.
  void writeSealed(std::string b, std::size_t partAt, std::size_t partSize, std::size_t sumAt) {
    const std::uint64_t partSum =
        q::image_pages::sumOf(reinterpret_cast<const unsigned char*>(b.data() + partAt), partSize);
    std::memcpy(b.data() + sumAt, &partSum, 8);
    b = resealed(b);
    writeFile(image(), b);
    tvproject::nameImageSum(file_, b);
  }

  // The folder's files, kept and put back.
  std::map<std::string, std::string> files() const { return tvproject::folderFiles(file_); }
  void restore(const std::map<std::string, std::string>& kept) { tvproject::folderFilesRestore(file_, kept); }
  // The first column of the first row a query of the folder's file answers
  // ("": none, or the file could not be read), read only.
  std::string textOf(const std::string& sql) const {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READONLY, "talvex-unix") == SQLITE_OK)
      sqlite3_exec(db, sql.c_str(), [](void* o, int, char** v, char**) {
        if (v[0]) *static_cast<std::string*>(o) = v[0];
        return 1;  // the first row alone
      }, &out, nullptr);
    sqlite3_close(db);
    return out;
  }

  // The folder opened outside the client, lazily when it can be: the error
  // id; the source (null: the rows were loaded into store_) in source_. The
  // file stays open (and the folder locked) until dropSource(): the source
  // reads the standing rewrites of a page from it, and the tables when it
  // meets a damaged part. Without keepFile the file goes at once: the source
  // reads the image by itself, and refuses a damaged part.
  std::uint32_t openLazily(bool keepFile = true) {
    dropSource();
    store_ = std::make_unique<q::Store>();
    const std::uint32_t e = q::ProjectFile::open(folder_, *store_, &file_open_, &source_);
    if (!keepFile) file_open_.reset();
    return e;
  }
  void dropSource() {
    source_.reset();
    file_open_.reset();
  }

  // The client's open of a folder whose image holds a part damaged since it
  // was written (its checksum fails): the store builds the parts as reads
  // first need them, and that one is read from the tables, so that every
  // read answers as the store the folder was written from did (the dump
  // reads every part); a close after reads alone writes nothing.
  void expectTheTablesAnswerTheClient(const std::string& dump) {
    const auto kept = files();
    ASSERT_EQ(id(gl_TaskConnect(folder_.c_str())), 0u);
    EXPECT_NE(quassel_ctl_Lazy(), 0);
    EXPECT_EQ(quassel_ctl_Dump(), dump);
    close();
    EXPECT_EQ(files(), kept);
  }

  // The client's open of a folder whose image holds a part that checks but
  // does not decode (written so, not damaged since): the store builds the
  // parts as reads first need them, so the damage is answered
  // TMS_DB_DAMAGED by the first read that needs the part (the open's own
  // read of the CPUs, or a deletion, which needs every part), never passed
  // over; nothing is written.
  void expectDamageMetByTheClient() {
    const auto kept = files();
    const std::uint32_t e = id(gl_TaskConnect(folder_.c_str()));
    if (e != 0) {
      EXPECT_EQ(e, TMS_DB_DAMAGED);
    } else {
      {
        tvtest::Tx tx;
        EXPECT_EQ(id(tms_ObjectDelete(tx.h(), counter_)), TMS_DB_DAMAGED) << "a deletion needs every part";
      }
      close();
    }
    EXPECT_EQ(files(), kept);
  }

  static constexpr std::uint32_t kItems = 2100;  // with the plant, objects on three pages
  static constexpr std::uint16_t kKeyKind = 0x7F10;
  static constexpr std::uint16_t kLongKind = 0x7F11;
  std::uint64_t counter_ = 0;
  std::unique_ptr<q::Store> store_;
  std::unique_ptr<q::ProjectFile> file_open_;  // before the source, which goes first
  std::unique_ptr<q::LazySource> source_;
};

// A compaction writes the image as pages and key lists; the source over it
// hands out every object and key list exactly as the store held them before
// the close (places with prev, heads, inverse directions, in each object's
// order), and the eager open of the same image gives the same store. The
// same for an image of the wide version (several pages to a part), as
// folders written before hold it: each page is decoded out of its part.
TEST_F(ImagePages, TheSourceHandsOutEveryObjectAndKeyListAsTheStoreHeldThem) {
  namespace ip = q::image_pages;
  for (const std::uint32_t version : {ip::kVersion, ip::kVersionWide}) {
    SCOPED_TRACE(version);
    restore({});
    quassel_ctl_ImageVersionSet(static_cast<int>(version));
    open();
    ASSERT_NO_FATAL_FAILURE(build());
    const Snapshot before = snapshotOf(*q::currentStore);
    const std::string dump = quassel_ctl_Dump();
    close();
    quassel_ctl_ImageVersionSet(0);

    const std::string img = bytesOf(image());
    const Parsed p = parse(img);
    ASSERT_EQ(p.header.version, version);
    EXPECT_GE(p.header.pageEnd, 3u) << "objects on several parts";
    EXPECT_EQ(p.header.objects, before.objects.size());
    bool inverse = false, data = false, moreThanOnePlace = false;
    for (const auto& [oid, line] : before.objects) {
      inverse = inverse || line.find(" i") != std::string::npos;
      moreThanOnePlace = moreThanOnePlace || std::count(line.begin(), line.end(), 'c') > 1;
    }
    for (const auto& [list, line] : before.lists)
      data = data || line.find_first_not_of("0 ", line.rfind('/') + 1) != std::string::npos;
    EXPECT_TRUE(inverse && data) << "the plant has inverse links and key data";
    bool longList = false;
    for (const auto& l : p.lists) longList = longList || (l.kind == kLongKind && l.size > 100 * 1024);
    EXPECT_TRUE(longList) << "a key list read in several turns";

    const auto kept = files();
    ASSERT_EQ(openLazily(), 0u);
    ASSERT_NE(source_, nullptr);
    EXPECT_EQ(store_->objectCount(), 0u) << "nothing loaded";
    const std::uint64_t partBits = version == ip::kVersionWide ? ip::kWidePageBits : q::kLazyPageBits;
    EXPECT_EQ(source_->pageEnd(), p.header.pageEnd << (partBits - q::kLazyPageBits)) << "pages of the source";
    expectSame(snapshotOf(*source_), before);
    EXPECT_FALSE(source_->hasKeyList(counter_, kKeyKind + 7));
    EXPECT_FALSE(source_->ownsKeyLists(kItems * 100));
    q::PageContents page;
    EXPECT_EQ(source_->page(source_->pageEnd() + 5, &page), 0u);
    EXPECT_TRUE(page.objects.empty()) << "a page past the end holds nothing";
    dropSource();
    EXPECT_EQ(files(), kept) << "reading the source writes nothing";

    open();
    EXPECT_EQ(quassel_ctl_Dump(), dump);
    EXPECT_EQ(items(counter_).size(), kItems);
    close();
  }
}

// The log's rows go over the parts as they are read: record rewrites and key
// rows, and objects made or gone, owners, links and inverse links changed
// (the pages they touch derived at open). Each case on a copy of the same
// folder.
TEST_F(ImagePages, TheLogGoesOverThePartsOrTheOpenLoadsEveryRow) {
  open();
  ASSERT_NO_FATAL_FAILURE(build());
  const std::uint64_t first = counter_ + 1;  // the counter's first item
  close();
  const auto base = files();
  ASSERT_EQ(parse(base.at(".image")).header.version, q::image_pages::kVersion);

  struct Case {
    const char* what;
    std::function<std::uint64_t()> change;  // the commits; the last one's result
    bool lazy;
  };
  auto inTx = [](const std::function<std::uint64_t(TvTransaction)>& f) {
    TvTransaction t = 0;
    std::uint64_t r = gl_TransactionBegin(&t, TV_OWN_TRANSACTION);
    if (id(r)) return r;
    r = f(t);
    if (id(r)) {
      gl_TransactionAbort(t);
      return r;
    }
    return gl_TransactionCommit(t);
  };
  const Case cases[] = {
      {"records written over a few commits",
       [&] {
         std::uint64_t r = commitRecord(counter_, 0x41);
         if (!id(r)) r = commitRecord(first + 1500, 0x42);
         return id(r) ? r : commitRecord(counter_, 0x43);
       },
       true},
      {"a key added, one of the image removed, an entry of a list only the log holds",
       [&] {
         std::uint64_t r = commitKey("THIRD", first);
         if (!id(r)) r = commitKey("FIRST", counter_, true);
         if (!id(r)) r = inTx([&](TvTransaction t) { return tms_KeySet(t, first + 7, kKeyKind, "OWN", first); });
         return r;
       },
       true},
      {"entries of a list read in turns added before its first and after its last, one's data replaced",
       [&] {
         return inTx([&](TvTransaction t) {
           const char* before = "A_BEFORE_EVERY_ITEM";
           std::uint64_t r = tms_KeySet(t, counter_, kLongKind, before, first);
           if (!id(r)) r = tms_KeySet(t, counter_, kLongKind, "Z_AFTER_EVERY_ITEM", first + 1);
           char data[TMS_KEY_DATA] = "replaced";
           if (!id(r)) r = tms_KeyUpdate(t, counter_, kLongKind, "ITEM_01000_OF_A_LIST_LONG_ENOUGH_TO_BE_READ_IN_TURNS",
                                         counter_ + 1000, data);
           if (!id(r)) r = tms_KeyUpdate(t, counter_, kLongKind, before, first, data);
           return r;
         });
       },
       true},
      {"every entry of a list removed",
       [&] {
         std::uint64_t r = commitKey("FIRST", counter_, true);
         return id(r) ? r : commitKey("SECOND", counter_, true);
       },
       true},
      {"an object made", [&] { return commitItem(counter_, kItems + 1); }, true},
      {"an object deleted", [&] { return inTx([&](TvTransaction t) { return tms_ObjectDelete(t, first + 3); }); },
       true},
      {"an owner changed",
       [&] { return inTx([&](TvTransaction t) { return tms_ObjectOwnerSet(t, first + 4, first + 5); }); }, true},
      {"a link changed",
       [&] {
         return inTx([&](TvTransaction t) {
           std::uint64_t parent = 0;
           std::uint64_t r = tms_PcLinkDelete(t, kItemLink, first + 9, &parent);
           return id(r) ? r : tms_PcLinkInsert(t, kItemLink, first + 9, 0, counter_, 0);
         });
       },
       true},
      {"an inverse link set",
       [&] { return inTx([&](TvTransaction t) { return tms_InverseLinkSet(t, 0x7F20, first + 10, first + 11); }); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restore(base);
    open();
    ASSERT_EQ(id(c.change()), 0u);
    // The store the client loaded holds each object's lists in the order
    // its load made them, the image in the order its writer had them.
    const Snapshot after = snapshotOf(*q::currentStore, false);
    const std::string dump = quassel_ctl_Dump();
    close();
    ASSERT_EQ(bytesOf(image()), base.at(".image")) << "the commits stay in the log";
    const auto kept = files();
    ASSERT_EQ(openLazily(), 0u);
    EXPECT_EQ(source_ != nullptr, c.lazy);
    if (source_) {
      EXPECT_EQ(store_->objectCount(), 0u);
      expectSame(snapshotOf(*source_, false), after);
    } else {
      EXPECT_EQ(store_->objectCount(), after.objects.size()) << "every row loaded";
    }
    // A lazy open writes nothing; an eager one closes as the client's does.
    if (source_) {
      dropSource();
      store_.reset();
      EXPECT_EQ(files(), kept) << "the open and the reads write nothing";
    }
    store_.reset();
    open();
    EXPECT_EQ(quassel_ctl_Dump(), dump);
    close();
  }
}

// Damage, each on a copy of the folder: a part that does not check answers
// TMS_DB_DAMAGED when the source is read without the file it was opened
// with (the other parts still read), and the client's store, whose source
// reaches the tables through its file, reads that part from them;
// a directory that does not check is passed over at open (the tables are
// read); an image meta does not name, given its stamp, refuses the folder.
// Nothing is written by the source's open or its reads.
TEST_F(ImagePages, DamageIsFoundInThePartItLiesInOrAtOpen) {
  open();
  ASSERT_NO_FATAL_FAILURE(build());
  close();
  const std::string older = bytesOf(image());
  // A second image of the same folder: a byte of the counter's record
  // changed (its page part keeps its size), and a record so large that its
  // commit compacts (the log past its bound), folding the counter's record
  // into the tables: no rewrite stands, and the source reads the image alone.
  open();
  ASSERT_EQ(id(commitRecord(counter_, 0x77, 8)), 0u);
  {
    TvTransaction t = 0;
    ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
    std::uint64_t large = 0;
    const auto size = static_cast<std::uint32_t>(std::max<std::size_t>(older.size(), 5u << 20));
    ASSERT_EQ(id(tms_ObjectCreate(t, kItemKind, size, 0, &large)), 0u);
    void* record = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(t, large, &record)), 0u);
    for (std::uint32_t i = 8; i < size; ++i) static_cast<unsigned char*>(record)[i] = static_cast<unsigned char>(i * 31 % 251 + 1);
    ASSERT_EQ(id(gl_TransactionCommit(t)), 0u);
  }
  const std::string dump = quassel_ctl_Dump();
  close();
  ASSERT_EQ(textOf("SELECT count(*) FROM rewrites"), "0");
  const auto base = files();
  const std::string good = base.at(".image");
  ASSERT_NE(good.substr(16, 16), older.substr(16, 16)) << "a new image under a new stamp";
  const Parsed p = parse(good), o = parse(older);
  ASSERT_GE(p.pages.size(), 2u);
  ASSERT_GE(p.lists.size(), 2u);

  // The counter's page part, of the same size in both images but other bytes.
  const std::uint64_t counterPage = counter_ >> q::kLazyPageBits;
  std::size_t inGood = 0, inOlder = 0;
  while (inGood < p.pages.size() && p.pages[inGood].page != counterPage) ++inGood;
  while (inOlder < o.pages.size() && o.pages[inOlder].page != counterPage) ++inOlder;
  ASSERT_LT(inGood, p.pages.size());
  ASSERT_LT(inOlder, o.pages.size());
  const auto& gp = p.pages[inGood];
  const auto& op = o.pages[inOlder];
  ASSERT_EQ(gp.size, op.size);
  ASSERT_NE(good.substr(gp.offset, gp.size), older.substr(op.offset, op.size));
  const auto& list = p.lists[p.lists.size() / 2];

  struct Case {
    const char* what;
    std::function<std::string()> image;
    std::uint32_t atOpen;  // what the open answers
    bool passedOver;       // the lazy open finds no source: the tables are read
    std::uint64_t badPage = ~0ull;  // the page that answers TMS_DB_DAMAGED
    bool badList = false;           // the list above answers TMS_DB_DAMAGED
  };
  const Case cases[] = {
      {"a byte of a page part flipped", [&] { return flipped(good, gp.offset + gp.size / 2); }, 0, false, gp.page},
      {"a byte of a key list part flipped", [&] { return flipped(good, list.offset + list.size - 3); }, 0, false,
       ~0ull, true},
      {"a byte of the page directory flipped", [&] { return flipped(good, p.header.dirAt + 8); }, 0, true},
      {"a byte of the key list directory flipped",
       [&] { return flipped(good, p.header.dirAt + p.pages.size() * sizeof(q::image_pages::PageEntry) + 4); }, 0,
       true},
      {"the header's object count changed", [&] { return flipped(good, 32); }, 0, true},
      {"the older image given the current stamp",
       [&] {
         std::string b = older;
         b.replace(16, 16, good.substr(16, 16));
         return resealed(b);
       },
       TMS_DB_DAMAGED, true},
      {"a part of the older image put in place of the same page's",
       [&] {
         std::string b = good;
         b.replace(gp.offset, gp.size, older.substr(op.offset, op.size));
         return b;
       },
       0, false, gp.page},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restore(base);
    writeFile(image(), c.image());
    const auto kept = files();
    ASSERT_EQ(openLazily(false), c.atOpen);
    if (!c.atOpen) {
      EXPECT_EQ(source_ == nullptr, c.passedOver);
      if (!source_) {
        EXPECT_EQ(store_->objectCount(), p.header.objects) << "the tables were read";
      }
    }
    if (source_) {
      q::PageContents page;
      for (std::uint64_t n = 0; n < source_->pageEnd(); ++n)
        EXPECT_EQ(source_->page(n, &page), n == c.badPage ? TMS_DB_DAMAGED : 0u) << "page " << n;
      EXPECT_EQ(source_->page(c.badPage == ~0ull ? 0 : c.badPage, &page), c.badPage == ~0ull ? 0u : TMS_DB_DAMAGED)
          << "asked again, the same answer";
      if (c.badPage != ~0ull) {
        EXPECT_TRUE(page.objects.empty() && page.records.empty());
      }
      q::KeyListContents entries;
      std::size_t damaged = 0;
      source_->forEachKeyList([&](std::uint64_t owner, std::uint16_t kind) {
        const std::uint32_t e = source_->keyList(owner, kind, &entries);
        const bool bad = c.badList && owner == list.owner && kind == list.kind;
        EXPECT_EQ(e, bad ? TMS_DB_DAMAGED : 0u) << "list " << kind << '/' << owner;
        EXPECT_EQ(handedOf(*source_, owner, kind).first, e) << "handed entry by entry";
        damaged += e != 0;
      });
      EXPECT_EQ(damaged, c.badList ? 1u : 0u);
    }
    // A source's open and reads, and a refused open, write nothing (an eager
    // open that passed the image over writes it afresh at its close).
    const bool wrote = !source_ && !c.atOpen;
    dropSource();
    store_.reset();
    if (!wrote) {
      EXPECT_EQ(files(), kept) << "the files are left as they were";
    }
    if (c.atOpen) {
      EXPECT_EQ(id(gl_TaskConnect(folder_.c_str())), c.atOpen) << "the client's open refuses it too";
      EXPECT_EQ(files(), kept);
      continue;
    }
    if (!c.passedOver) {
      expectTheTablesAnswerTheClient(dump);
      continue;
    }
    open();
    EXPECT_EQ(quassel_ctl_Dump(), dump) << "the eager open reads the tables";
    close();
  }
}

// A part whose checksum holds (a crafted image: the directory's checksum of
// the part, the header's and meta's made right) but that does not decode is
// damage all the same: the source answers TMS_DB_DAMAGED for it and reads
// the others, and the client meets it at the first read that needs the part.
TEST_F(ImagePages, APartThatChecksButDoesNotDecodeIsDamage) {
  open();
  ASSERT_NO_FATAL_FAILURE(build());
  close();
  const auto base = files();
  const std::string good = base.at(".image");
  const Parsed p = parse(good);
  const std::size_t page = itemsPage(p, counter_);  // items only, ids from its first up
  ASSERT_LT(page + 1, p.pages.size());
  const auto& pe = p.pages[page];
  std::size_t li = 0;
  while (li < p.lists.size() && !(p.lists[li].kind == kKeyKind && p.lists[li].owner == counter_)) ++li;
  ASSERT_LT(li, p.lists.size());
  const auto& le = p.lists[li];
  const std::size_t pageEntryAt = p.header.dirAt + page * sizeof(q::image_pages::PageEntry);
  const std::size_t listEntryAt =
      p.header.dirAt + p.pages.size() * sizeof(q::image_pages::PageEntry) + li * sizeof(q::image_pages::ListEntry);
  auto put64 = [](std::string& b, std::size_t at, std::uint64_t v) { std::memcpy(b.data() + at, &v, 8); };
  auto put32 = [](std::string& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  auto get32 = [](const std::string& b, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  };

  // The page as the sound image gives it, for the edits that keep it sound.
  restore(base);
  ASSERT_EQ(openLazily(), 0u);
  ASSERT_NE(source_, nullptr);
  q::PageContents sound;
  ASSERT_EQ(source_->page(pe.page, &sound), 0u);
  dropSource();
  store_.reset();

  struct Case {
    const char* what;
    std::function<void(std::string&)> edit;  // the part's bytes and the directory's counts
    bool inPage;                               // else in the list
    bool damage = true;                        // else the page reads as the sound one
  };
  const std::uint64_t low = std::uint64_t{pe.page} << q::kLazyPageBits;
  const std::uint32_t mostRecordBytes = pe.objects * 64 * 1024;  // the room made at once, at most
  const Case cases[] = {
      {"ids not ascending", [&](std::string& b) { put64(b, pe.offset + 12, low + kPageIds - 1); }, true},
      {"an id of the next page", [&](std::string& b) { put64(b, pe.offset + 12, low + kPageIds); }, true},
      {"more objects counted than the part holds",
       [&](std::string& b) {
         put32(b, pe.offset + 8, get32(b, pe.offset + 8) + 1);
         put32(b, pageEntryAt + 20, get32(b, pageEntryAt + 20) + 1);
       },
       true},
      {"the page's records counted larger than they decode",
       [&](std::string& b) { put32(b, pageEntryAt + 32, get32(b, pageEntryAt + 32) + 1); }, true},
      {"the page's records counted smaller than they decode",
       [&](std::string& b) { put32(b, pageEntryAt + 32, get32(b, pageEntryAt + 32) - 1); }, true},
      {"the page's records counted past what its objects may take",
       [&](std::string& b) { put32(b, pageEntryAt + 32, mostRecordBytes + 1); }, true},
      {"the page's records not counted (more than the count holds)",
       [&](std::string& b) { put32(b, pageEntryAt + 32, 0xFFFFFFFFu); }, true, false},
      {"the lists naming its objects said to begin inside them",
       [&](std::string& b) { put32(b, pageEntryAt + 36, pe.namedAt - 2); }, true},
      {"more lists naming its objects counted than the part holds",
       [&](std::string& b) { put32(b, pe.offset + pe.namedAt, get32(b, pe.offset + pe.namedAt) + 1); }, true},
      {"entries out of order",
       [&](std::string& b) {
         const std::size_t at = b.find("FIRST", le.offset);
         ASSERT_LT(at, le.offset + le.size);
         b[at] = 'Z';
       },
       false},
      {"more entries counted than the part holds",
       [&](std::string& b) {
         put32(b, le.offset + 10, get32(b, le.offset + 10) + 1);
         put32(b, listEntryAt + 4, get32(b, listEntryAt + 4) + 1);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restore(base);
    std::string b = good;
    c.edit(b);
    // The part's checksum in the directory, the header's, and meta's.
    ASSERT_NO_FATAL_FAILURE(c.inPage ? writeSealed(b, pe.offset, pe.size, pageEntryAt + 24)
                                     : writeSealed(b, le.offset, le.size, listEntryAt + 32));
    const auto kept = files();
    ASSERT_EQ(openLazily(), 0u);
    ASSERT_NE(source_, nullptr);
    q::PageContents contents;
    for (std::uint64_t n = 0; n < source_->pageEnd(); ++n) {
      EXPECT_EQ(source_->page(n, &contents), c.damage && c.inPage && n == pe.page ? TMS_DB_DAMAGED : 0u) << "page " << n;
      if (n != pe.page || c.damage) continue;
      // Each record where the sound page has it, byte for byte.
      ASSERT_EQ(contents.objects.size(), sound.objects.size());
      for (std::size_t i = 0; i < sound.objects.size(); ++i) {
        const q::PartObject &a = contents.objects[i], &w = sound.objects[i];
        ASSERT_EQ(a.id, w.id);
        ASSERT_EQ(a.recordSize, w.recordSize) << a.id;
        EXPECT_EQ(std::memcmp(contents.records.data() + a.recordAt, sound.records.data() + w.recordAt, w.recordSize), 0)
            << a.id;
      }
    }
    q::KeyListContents entries;
    EXPECT_EQ(source_->keyList(counter_, kKeyKind, &entries), c.inPage ? 0u : TMS_DB_DAMAGED);
    EXPECT_EQ(entries.entries.empty(), !c.inPage);
    dropSource();
    store_.reset();
    EXPECT_EQ(files(), kept);
    if (!c.damage) {
      open();
      EXPECT_EQ(items(counter_).size(), kItems) << "the client reads every item";
      close();
      continue;
    }
    expectDamageMetByTheClient();
  }
  restore(base);
  open();
  EXPECT_EQ(items(counter_).size(), kItems);
}

// A long list is read through a bounded buffer, refilled as it goes: an
// entry out of order is found wherever it lies against the refills (each
// entry near the end of the first 64 KiB, where the first refill falls, made
// to sort before the one before it, its part's checksums made right), both
// when the list is handed whole and entry by entry.
TEST_F(ImagePages, AnEntryOutOfOrderIsFoundWhereverTheBufferIsRefilled) {
  open();
  ASSERT_NO_FATAL_FAILURE(build());
  // The long list made longer than two reads of the buffer, so that the
  // first refill overwrites all the buffer held.
  constexpr std::uint32_t kMore = 400;
  {
    tvtest::Tx tx;
    for (std::uint32_t n = kItems + 1; n <= kItems + kMore; ++n) {
      char text[64];
      std::snprintf(text, sizeof text, "ITEM_%05u_OF_A_LIST_LONG_ENOUGH_TO_BE_READ_IN_TURNS", n);
      ASSERT_EQ(id(tms_KeySet(tx.h(), counter_, kLongKind, text, counter_)), 0u);
    }
    tx.commit();
  }
  close();
  const auto base = files();
  const std::string good = base.at(".image");
  const Parsed p = parse(good);
  std::size_t li = 0;
  while (li < p.lists.size() && !(p.lists[li].kind == kLongKind && p.lists[li].owner == counter_)) ++li;
  ASSERT_LT(li, p.lists.size());
  const auto le = p.lists[li];
  const std::size_t listEntryAt =
      p.header.dirAt + p.pages.size() * sizeof(q::image_pages::PageEntry) + li * sizeof(q::image_pages::ListEntry);
  auto textAt = [&](std::uint32_t n) {
    char text[16];
    std::snprintf(text, sizeof text, "ITEM_%05u_", n);
    return good.find(text, le.offset);
  };
  ASSERT_GT(le.size, 2 * 64 * 1024 + 4096);
  {
    ASSERT_EQ(openLazily(), 0u);
    ASSERT_NE(source_, nullptr);
    q::KeyListContents entries;
    EXPECT_EQ(source_->keyList(counter_, kLongKind, &entries), 0u);
    EXPECT_EQ(entries.entries.size(), kItems + kMore);
    EXPECT_EQ(handedOf(*source_, counter_, kLongKind).first, 0u);
    dropSource();
    store_.reset();
  }
  std::size_t tried = 0;
  for (std::uint32_t n = 2; n <= kItems + kMore; ++n) {
    const std::size_t at = textAt(n);
    ASSERT_LT(at, le.offset + le.size);
    const std::size_t inPart = at - le.offset;
    if (inPart + 600 < 64 * 1024 || inPart > 64 * 1024 + 300) continue;
    SCOPED_TRACE("item " + std::to_string(n));
    ++tried;
    std::string b = good;
    char before[16];
    std::snprintf(before, sizeof before, "ITEM_%05u_", n - 2);  // before its predecessor's n - 1
    b.replace(at, std::strlen(before), before);
    restore(base);
    ASSERT_NO_FATAL_FAILURE(writeSealed(b, le.offset, le.size, listEntryAt + 32));
    ASSERT_EQ(openLazily(), 0u);
    ASSERT_NE(source_, nullptr);
    q::KeyListContents entries;
    EXPECT_EQ(source_->keyList(counter_, kLongKind, &entries), TMS_DB_DAMAGED);
    EXPECT_EQ(handedOf(*source_, counter_, kLongKind).first, TMS_DB_DAMAGED);
    EXPECT_EQ(source_->keyList(counter_, kKeyKind, &entries), 0u) << "another list still reads";
    dropSource();
    store_.reset();
  }
  EXPECT_GE(tried, 5u) << "entries on both sides of the first refill";
  restore(base);
}

// A folder whose image is of the first version opens with every commit, and
// its next compaction writes the image of pages. A writer killed at any write
// of that compaction (the new image, the fold, the rename) leaves every
// commit, whichever image the next open finds.
TEST_F(ImagePages, AFolderOfTheFirstImageVersionCompactsToPagesAndAKillLosesNothing) {
  quassel_ctl_ImageVersionSet(1);
  open();
  counter_ = tvproject::makeCounter();
  for (std::uint32_t n = 1; n <= 20; ++n) ASSERT_EQ(id(commitItem(counter_, n)), 0u);
  close();
  quassel_ctl_ImageVersionSet(0);
  const auto base = files();
  ASSERT_EQ(parse(base.at(".image")).header.version, 1u);
  auto versionNow = [&] { return parse(bytesOf(image())).header.version; };
  // One more item, and a record as large as the image, so that the close compacts.
  const auto size = static_cast<std::uint32_t>(base.at(".image").size());
  auto commitAndGrow = [&] {
    std::uint64_t r = commitItem(counter_, 21);
    std::uint64_t large = 0;
    TvTransaction t = 0;
    if (!id(r)) r = gl_TransactionBegin(&t, TV_OWN_TRANSACTION);
    if (!id(r)) r = tms_ObjectCreate(t, kItemKind, size, 0, &large);
    void* record = nullptr;
    if (!id(r)) r = tms_ObjectWrite(t, large, &record);
    if (id(r)) return r;
    for (std::uint32_t i = 8; i < size; ++i) static_cast<unsigned char*>(record)[i] = static_cast<unsigned char>(i % 13 + 1);
    return gl_TransactionCommit(t);
  };

  open();
  EXPECT_EQ(items(counter_), tvproject::oneTo(20)) << "the first version's image loads";
  ASSERT_EQ(id(commitAndGrow()), 0u);
  close();
  EXPECT_EQ(versionNow(), q::image_pages::kVersion) << "the compaction wrote pages";
  open();
  EXPECT_EQ(items(counter_), tvproject::oneTo(21));
  close();

  restore(base);
  tvproject::killAtEveryWrite({[&] { return id(gl_TaskConnect(folder_.c_str())) == 0 && id(commitAndGrow()) == 0; },
                               [&] { return id(gl_TaskDisconnect()) == 0; },
                               [&] {
                                 ASSERT_NO_FATAL_FAILURE(open());
                                 EXPECT_EQ(items(counter_), tvproject::oneTo(21));
                                 close();
                                 EXPECT_EQ(versionNow(), q::image_pages::kVersion) << "the open after the kill compacts";
                                 restore(base);
                               },
                               80});
}

// The pages a log's rows change, on copies of one folder.
// A session that deletes, moves, makes objects and writes records on the
// pages of the first items leaves its rows in the log; the source hands out
// the pages those rows change put together from the image and the rows each
// time one is asked for: read in any order, twice in a row, into one room
// that held another page before, each is what the writer's store held.
// A page the log's structural rows name is read at open to derive them (its
// objects' shape, not their records): it is checked there as when it is
// built, and a part that checks but does not decode is refused by the open
// with TMS_DB_DAMAGED, writing nothing. A page whose records alone the log
// writes anew (under an image a close wrote) is not read at open: such a
// part answers TMS_DB_DAMAGED when it is read, each time. One that decodes
// keeps the open lazy and hands out the page the writer's store held.
TEST_F(ImagePages, APageTheLogChangesIsCheckedWhenReadAndHandedOutAlikeEachTime) {
  open();
  ASSERT_NO_FATAL_FAILURE(build());
  close();
  const auto base = files();
  {
    const Parsed image = parse(base.at(".image"));
    const std::size_t items = itemsPage(image, counter_);
    ASSERT_LT(items + 1, image.pages.size());
    const std::uint64_t low = image.pages[items].page << q::kLazyPageBits;  // items only, from low up
    open();
    {
      tvtest::Tx tx;
      std::uint64_t parent = 0;
      ASSERT_EQ(id(tms_ObjectDelete(tx.h(), low + 3)), 0u);
      ASSERT_EQ(id(tms_PcLinkDelete(tx.h(), kItemLink, low + 9, &parent)), 0u);
      ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), kItemLink, low + 9, 0, counter_, 0)), 0u);
      ASSERT_EQ(id(tms_ObjectOwnerSet(tx.h(), low + 30, low + 31)), 0u);
      tx.commit();
    }
    ASSERT_EQ(id(commitRecord(low + 9, 0x51)), 0u);      // an object the rows moved
    ASSERT_EQ(id(commitRecord(low + 20, 0x52)), 0u);     // another of the same page
    ASSERT_EQ(id(commitRecord((image.pages[items + 1].page << q::kLazyPageBits) + 7, 0x53)), 0u);  // a page left alone
    ASSERT_EQ(id(commitItem(counter_, kItems + 1)), 0u);
    const Snapshot after = snapshotOf(*q::currentStore, false);
    close();
    ASSERT_EQ(openLazily(), 0u);
    ASSERT_NE(source_, nullptr) << "the open stays lazy";
    const std::uint64_t end = source_->pageEnd();
    ASSERT_GE(end, 3u);
    q::PageContents room;
    Snapshot backwards, twice;
    for (std::uint64_t p = end; p-- > 0;) {
      ASSERT_EQ(source_->page(p, &room), 0u) << "page " << p;
      pageLines(room, p, false, &backwards);
    }
    for (std::uint64_t p = 0; p < end; ++p) {
      Snapshot first;
      ASSERT_EQ(source_->page(p, &room), 0u) << "page " << p;
      pageLines(room, p, false, &first);
      ASSERT_EQ(source_->page(p, &room), 0u) << "page " << p;
      pageLines(room, p, false, &twice);
      for (const auto& [oid, line] : first.objects) EXPECT_EQ(twice.objects[oid], line) << "object " << oid;
    }
    EXPECT_EQ(backwards.objects, after.objects);
    EXPECT_EQ(twice.objects, after.objects);
    EXPECT_EQ(after.objects.size(), source_->objectCount());
    dropSource();
    store_.reset();
  }

  restore(base);
  const std::string good = base.at(".image");
  const Parsed p = parse(good);
  const std::size_t page = itemsPage(p, counter_);  // items only, ids from its first up
  ASSERT_LT(page + 1, p.pages.size());
  const auto& pe = p.pages[page];
  const std::uint64_t low = std::uint64_t{pe.page} << q::kLazyPageBits;
  const std::size_t pageEntryAt = p.header.dirAt + page * sizeof(q::image_pages::PageEntry);
  auto put64 = [](std::string& b, std::size_t at, std::uint64_t v) { std::memcpy(b.data() + at, &v, 8); };
  auto put32 = [](std::string& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  auto get32 = [](const std::string& b, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  };

  struct Session {
    const char* what;
    std::function<std::uint64_t()> run;
    bool deletes;  // the object low + 5 (a structural row: the page is read at open)
  };
  const Session sessions[] = {
      {"an object of the page deleted",
       [&] {
         TvTransaction t = 0;
         std::uint64_t r = gl_TransactionBegin(&t, TV_OWN_TRANSACTION);
         if (id(r)) return r;
         r = tms_ObjectDelete(t, low + 5);
         if (id(r)) {
           gl_TransactionAbort(t);
           return r;
         }
         return gl_TransactionCommit(t);
       },
       true},
      {"a record of the page written", [&] { return commitRecord(low + 5, 0x61); }, false},
  };
  struct Edit {
    const char* what;
    std::function<void(std::string&)> edit;
    bool damage = true;
  };
  const Edit edits[] = {
      {"ids not ascending", [&](std::string& b) { put64(b, pe.offset + 12, low + kPageIds - 1); }},
      {"more objects counted than the part holds",
       [&](std::string& b) {
         put32(b, pe.offset + 8, get32(b, pe.offset + 8) + 1);
         put32(b, pageEntryAt + 20, get32(b, pageEntryAt + 20) + 1);
       }},
      {"the page's records counted larger than they decode",
       [&](std::string& b) { put32(b, pageEntryAt + 32, get32(b, pageEntryAt + 32) + 1); }},
      {"the page's records counted smaller than they decode",
       [&](std::string& b) { put32(b, pageEntryAt + 32, get32(b, pageEntryAt + 32) - 1); }},
      {"the page's records not counted (more than the count holds)",
       [&](std::string& b) { put32(b, pageEntryAt + 32, 0xFFFFFFFFu); }, false},
  };
  for (const Session& session : sessions) {
    SCOPED_TRACE(session.what);
    restore(base);
    open();
    ASSERT_EQ(id(session.run()), 0u);
    const Snapshot after = snapshotOf(*q::currentStore, false);
    close();
    const auto logged = files();
    ASSERT_EQ(logged.at(".image"), good) << "the session's rows stay in the log";
    for (const Edit& e : edits) {
      SCOPED_TRACE(e.what);
      restore(logged);
      std::string b = good;
      e.edit(b);
      ASSERT_NO_FATAL_FAILURE(writeSealed(b, pe.offset, pe.size, pageEntryAt + 24));
      const auto kept = files();
      if (e.damage && session.deletes) {
        EXPECT_EQ(openLazily(), TMS_DB_DAMAGED);
        EXPECT_EQ(source_, nullptr);
        store_.reset();
        EXPECT_EQ(files(), kept);
      } else if (e.damage) {
        ASSERT_EQ(openLazily(), 0u);
        ASSERT_NE(source_, nullptr) << "the page is not read at open";
        q::PageContents room;
        EXPECT_EQ(source_->page(pe.page, &room), TMS_DB_DAMAGED);
        EXPECT_EQ(source_->page(pe.page, &room), TMS_DB_DAMAGED) << "and again";
        EXPECT_TRUE(room.objects.empty());
        store_.reset();
        EXPECT_EQ(files(), kept);
      } else {
        ASSERT_EQ(openLazily(), 0u);
        ASSERT_NE(source_, nullptr) << "the open stays lazy";
        q::PageContents room;
        ASSERT_EQ(source_->page(pe.page, &room), 0u);
        Snapshot got;
        pageLines(room, pe.page, false, &got);
        for (const auto& [oid, line] : got.objects) EXPECT_EQ(after.objects.at(oid), line) << "object " << oid;
        EXPECT_EQ(got.objects.count(low + 5), session.deletes ? 0u : 1u);
      }
      dropSource();
      store_.reset();
    }
  }
  restore(base);
  open();
  EXPECT_EQ(items(counter_).size(), kItems);
}

// The rewrites of records of objects the image holds stand, whatever their
// share of the image: a large object's record written anew in each of three
// sessions (each close settles it out of the log: its entry passes the
// bound), with items' records beside it, takes them past half the image's
// bytes, and no commit or close compacts (the image and the tables' row of
// the large object stay as the first close wrote them). Every open answers
// as the last writer did: lazily over the parts, loading every row, and from
// the tables alone.
TEST_F(ImagePages, RewritesPastHalfTheImageStandThroughCommitsAndCloses) {
  open();
  ASSERT_NO_FATAL_FAILURE(build());
  const std::uint64_t first = counter_ + 1;
  constexpr std::uint32_t kLarge = 512 * 1024;
  std::uint64_t large = 0;
  // The large record written with bytes drawn from seed.
  auto writeLarge = [&](std::uint8_t seed) {
    TvTransaction t = 0;
    std::uint64_t r = gl_TransactionBegin(&t, TV_OWN_TRANSACTION);
    if (id(r)) return r;
    if (!large) r = tms_ObjectCreate(t, kItemKind, kLarge, 0, &large);
    void* record = nullptr;
    if (!id(r)) r = tms_ObjectWrite(t, large, &record);
    if (id(r)) {
      gl_TransactionAbort(t);
      return r;
    }
    for (std::uint32_t i = 8; i < kLarge; ++i)
      static_cast<unsigned char*>(record)[i] = static_cast<unsigned char>((i * 37 + seed * 11 + (i >> 8)) % 251 + 1);
    return gl_TransactionCommit(t);
  };
  ASSERT_EQ(id(writeLarge(0)), 0u);
  close();
  const auto base = files();
  const std::string inTables = "SELECT hex(substr(record, 1000, 32)) FROM objects WHERE id = " + std::to_string(large);
  const std::string tablesBefore = textOf(inTables);
  ASSERT_FALSE(tablesBefore.empty());

  Snapshot last;
  std::string dump;
  for (std::uint8_t session = 1; session <= 3; ++session) {
    SCOPED_TRACE(static_cast<int>(session));
    open();
    ASSERT_EQ(id(commitRecord(first + 1500, session)), 0u);
    ASSERT_EQ(id(writeLarge(session)), 0u);
    ASSERT_EQ(id(commitRecord(counter_, session)), 0u);
    ASSERT_EQ(id(commitItem(counter_, kItems + session)), 0u);
    last = snapshotOf(*q::currentStore, false);
    dump = quassel_ctl_Dump();
    close();
    EXPECT_EQ(bytesOf(image()), base.at(".image")) << "no compaction";
    EXPECT_EQ(textOf(inTables), tablesBefore) << "the tables keep the large object's first record";
    EXPECT_GT(std::stoll(textOf("SELECT value FROM meta WHERE name = 'rewrites_bytes'")) * 2,
              static_cast<long long>(base.at(".image").size()))
        << "the standing rewrites hold more than half the image's bytes";
    EXPECT_EQ(textOf("SELECT count(*) FROM rewrites WHERE id IN (" + std::to_string(large) + ", " +
                     std::to_string(first + 1500) + ", " + std::to_string(counter_) + ")"),
              "3");
  }
  const auto written = files();

  open();
  EXPECT_NE(quassel_ctl_Lazy(), 0) << "over the parts";
  EXPECT_EQ(quassel_ctl_Dump(), dump);
  close();
  store_ = std::make_unique<q::Store>();
  ASSERT_EQ(q::ProjectFile::open(folder_, *store_, &file_open_), 0u);
  expectSame(snapshotOf(*store_, false), last);
  dropSource();
  store_.reset();
  auto tables = written;
  tables.erase(".image");
  restore(tables);
  open();
  EXPECT_EQ(quassel_ctl_Lazy(), 0) << "from the tables";
  EXPECT_EQ(quassel_ctl_Dump(), dump);
  close();
}

// A compaction leaves the standing rewrites standing: the records of its log
// replace the rewrites of their objects (a deleted object's goes), and the
// rest stand under the new image. A page part of it damaged since is read
// from the tables with the rewrites and the log over them: every open,
// lazily or loading every row, answers as the writer did.
TEST_F(ImagePages, RewritesStandingPastACompactionGoOverAPartReadFromTheTables) {
  open();
  ASSERT_NO_FATAL_FAILURE(build());
  const std::uint64_t first = counter_ + 1;
  std::uint64_t loose = 0;  // an object deleted once its rewrite stands
  {
    tvtest::Tx tx;
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), kItemKind, 16, 0, &loose)), 0u);
    tx.commit();
  }
  close();
  const std::string older = bytesOf(image());

  // Each commit settles: the records stand as rewrites of the image's objects.
  open();
  quassel_ctl_SettleBoundSet(0, 1);
  for (const auto& [object, value] : std::vector<std::pair<std::uint64_t, std::uint8_t>>{
           {counter_, 0x41}, {first + 1500, 0x42}, {first + 10, 0x43}, {loose, 0x44}})
    ASSERT_EQ(id(commitRecord(object, value)), 0u);
  quassel_ctl_SettleBoundSet(0, 0);
  close();
  const std::string among = "SELECT count(*) FROM rewrites WHERE id IN (" + std::to_string(counter_) + ", " +
                            std::to_string(first + 1500) + ", " + std::to_string(first + 10) + ", " +
                            std::to_string(loose) + ")";
  ASSERT_EQ(textOf(among), "4");

  // Records in the log over two of them (one deleted), then a record so large
  // that its commit compacts (the log past its bound).
  open();
  ASSERT_EQ(id(commitRecord(first + 1500, 0x52)), 0u);
  {
    tvtest::Tx tx;
    ASSERT_EQ(id(tms_ObjectDelete(tx.h(), loose)), 0u);
    tx.commit();
  }
  {
    constexpr std::uint32_t kHuge = 5 << 20;
    tvtest::Tx tx;
    std::uint64_t huge = 0;
    void* record = nullptr;
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), kItemKind, kHuge, 0, &huge)), 0u);
    ASSERT_EQ(id(tms_ObjectWrite(tx.h(), huge, &record)), 0u);
    for (std::uint32_t i = 8; i < kHuge; ++i) static_cast<unsigned char*>(record)[i] = static_cast<unsigned char>(i % 249 + 1);
    tx.commit();
  }
  ASSERT_NE(bytesOf(image()), older) << "the commit compacted";
  EXPECT_EQ(textOf("SELECT count(*) FROM log"), "0");
  EXPECT_EQ(textOf(among), "3") << "the rewrites stand; the deleted object's went";
  EXPECT_EQ(textOf("SELECT hex(substr(record, 13, 1)) FROM rewrites WHERE id = " + std::to_string(first + 1500)), "52")
      << "replaced by the log's record";
  ASSERT_EQ(id(commitRecord(first + 10, 0x63)), 0u);
  const Snapshot want = snapshotOf(*q::currentStore, false);
  const std::string dump = quassel_ctl_Dump();
  close();
  const auto base = files();

  // The part of the page that holds item 1500 (a standing rewrite, and its
  // row of the tables older than it), damaged.
  const Parsed p = parse(base.at(".image"));
  std::size_t at = 0;
  while (at < p.pages.size() && p.pages[at].page != (first + 1500) >> q::kLazyPageBits) ++at;
  ASSERT_LT(at, p.pages.size());
  const std::string damaged = flipped(base.at(".image"), p.pages[at].offset + p.pages[at].size / 2);
  for (const bool lazy : {true, false}) {
    SCOPED_TRACE(lazy ? "lazy" : "every row loaded");
    restore(base);
    writeFile(image(), damaged);
    store_ = std::make_unique<q::Store>();
    ASSERT_EQ(q::ProjectFile::open(folder_, *store_, &file_open_, lazy ? &source_ : nullptr), 0u);
    if (lazy) {
      ASSERT_NE(source_, nullptr);
      expectSame(snapshotOf(*source_, false), want);
    } else {
      expectSame(snapshotOf(*store_, false), want);
    }
    dropSource();
    store_.reset();
  }
  restore(base);
  writeFile(image(), damaged);
  expectTheTablesAnswerTheClient(dump);
}

}  // namespace
}  // namespace image_pages_test
