// Changes on a store that builds its parts on first use: each builds only
// what it touches (a deletion the key lists the source says name the object;
// every part where the source cannot tell), and the store it leaves (after the
// change, an abort, an undo and a redo, then everything built) is the one the
// same steps leave on a store loaded whole. A change that needs a part that
// cannot be built is refused and touches nothing.
#include "support/fixture.h"
#include "support/lazy_rows.h"

#include <quassel/lazy_source.h>
#include <quassel/store.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace store_lazy_write_test {
namespace {

using talvex::quassel::KeyEntry;
using talvex::quassel::KeyList;
using talvex::quassel::KeyListContents;
using talvex::quassel::kLazyPageBits;
using talvex::quassel::LazySource;
using talvex::quassel::Object;
using talvex::quassel::PageContents;
using talvex::quassel::PartObject;
using talvex::quassel::Store;
using tvtest::Fixture;
using tvtest::Rows;
using tvtest::TestSource;
using tvtest::Tx;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }
constexpr auto pageOf = tvtest::lazyPageOf;
Store& current() { return talvex::quassel::store(); }


constexpr std::uint16_t kMember = 2, kSecond = 3, kTop = 1;  // link kinds
constexpr std::uint16_t kNames = 201, kTyped = 202;          // key kinds
constexpr std::uint16_t kPair = 240;                         // inverse link kind

// Per object, what the store keeps beside the dump: its places and lists in
// their order, its inverse kinds, and (as sets: their order follows the
// order they were built in) the key entries naming it and the key kinds it owns.
std::string shape(const Store& s) {
  std::string out;
  s.forEachObject([&](const Object& o) {
    std::string line;
    if (o.childOf.parent) line += " child " + std::to_string(o.childLink);
    if (o.parentOf.count) line += " head " + std::to_string(o.parentLink);
    std::multiset<std::string> named, owns;
    auto entry = [&](const KeyEntry* e) {
      named.insert(std::to_string(e->list()->kind()) + "/" + std::to_string(e->list()->owner()) + "/" +
                   std::string(e->key()));
    };
    if (const KeyEntry* e = o.keyed()) entry(e);
    for (const KeyEntry* e : o.moreKeyed()) entry(e);
    if (const auto* x = o.extra()) {
      for (const auto& m : x->moreChildOf) line += " child " + std::to_string(m.link);
      for (const auto& m : x->moreParentOf) line += " head " + std::to_string(m.link);
      for (std::uint16_t k : x->inverseKinds) line += " inverse " + std::to_string(k);
      for (std::uint16_t k : x->ownedKeyKinds) owns.insert(std::to_string(k));
    }
    for (const std::string& n : named) line += " named " + n;
    for (const std::string& k : owns) line += " owns " + k;
    if (!line.empty()) out += std::to_string(o.id) + ":" + line + "\n";
  });
  return out;
}

// The objects a case made, named by their order: their ids differ from one
// store to the next (ids are unique in the process).
// (An id stands alone, or as the text of the key entry of its alteration
// flags: 20 digits.)
std::string normal(std::string text, const std::vector<std::uint64_t>& made) {
  for (std::size_t i = 0; i < made.size(); ++i)
    for (const std::string& form : {std::to_string(made[i]), talvex::quassel::idKey(made[i])})
      text = std::regex_replace(text, std::regex("\\b" + form + "\\b"), "made" + std::to_string(i));
  return text;
}

// The fixture's objects: a CPU with two charts, six blocks of one chart on
// three pages, key lists under the CPU and the charts, inverse links within
// a page and across pages.
struct Plant {
  std::uint64_t root = 0, chartA = 0, chartB = 0;
  std::vector<std::uint64_t> blocks;  // children of chartA over kMember: pages 1, 1, 1, 2, 2, 3
};

// One change, made in an open transaction t; it notes the objects it makes.
struct Change {
  const char* name;
  std::function<void(const Plant&, std::uint16_t t, std::vector<std::uint64_t>& made)> apply;
  bool buildsAll = false;  // the change builds every part (a deletion where the source cannot tell what names it)
  bool leavesTrace = true;  // what it changed stands (not taken back by itself)
  bool untold = false;      // the source cannot tell which key lists name an object
};

void write(std::uint16_t t, std::uint64_t object, std::uint8_t value) {
  void* bytes = nullptr;
  ASSERT_EQ(id(tms_ObjectWrite(t, object, &bytes)), 0u);
  static_cast<std::uint8_t*>(bytes)[21] = value;
}

const std::vector<Change>& changes() {
  static const std::vector<Change> table = {
      {"a record written (the flag entry under it in a list of its own)",
       [](const Plant& p, std::uint16_t t, auto&) { write(t, p.blocks[4], 0x5A); }},
      {"a key added to a list of the source, then its data",
       [](const Plant& p, std::uint16_t t, auto&) {
         ASSERT_EQ(id(tms_KeySet(t, p.chartA, kTyped, "b9", p.blocks[1])), 0u);
         const char data[TMS_KEY_DATA] = "new data";
         ASSERT_EQ(id(tms_KeyUpdate(t, p.chartA, kTyped, "b9", p.blocks[1], data)), 0u);
         ASSERT_EQ(id(tms_KeyUpdate(t, p.root, kNames, "B", p.chartB, data)), 0u);
       }},
      {"every key of a list of the source removed, then one added again",
       [](const Plant& p, std::uint16_t t, auto&) {
         ASSERT_EQ(id(tms_KeyDelete(t, p.chartB, kTyped, "b3", p.blocks[3])), 0u);
         ASSERT_EQ(id(tms_KeyDelete(t, p.root, kNames, "A", p.chartA)), 0u);
         ASSERT_EQ(id(tms_KeyDelete(t, p.root, kNames, "B", p.chartB)), 0u);
         ASSERT_EQ(id(tms_KeySet(t, p.root, kNames, "B2", p.chartB)), 0u);
       }},
      {"a key list made, naming an object of an unbuilt page",
       [](const Plant& p, std::uint16_t t, auto&) {
         ASSERT_EQ(id(tms_KeySet(t, p.blocks[2], kNames, "x", p.blocks[5])), 0u);
         ASSERT_EQ(id(tms_KeySet(t, p.blocks[2], kNames, "y", p.blocks[5])), 0u);
         ASSERT_EQ(id(tms_KeyDelete(t, p.blocks[2], kNames, "x", p.blocks[5])), 0u);
       }},
      {"children inserted first and last, their neighbours on other pages",
       [](const Plant& p, std::uint16_t t, auto&) {
         ASSERT_EQ(id(tms_PcLinkInsert(t, kSecond, p.blocks[0], p.chartB, p.chartB, 0)), 0u);
         ASSERT_EQ(id(tms_PcLinkInsert(t, kTop, p.blocks[5], 0, p.root, 0)), 0u);
       }},
      {"a child taken out between pages, one moved after it",
       [](const Plant& p, std::uint16_t t, auto&) {
         ASSERT_EQ(id(tms_PcLinkDelete(t, kMember, p.blocks[2], nullptr)), 0u);
         ASSERT_EQ(id(tms_PcLinkDelete(t, kMember, p.blocks[5], nullptr)), 0u);
         ASSERT_EQ(id(tms_PcLinkInsert(t, kMember, p.blocks[5], p.blocks[3], p.chartA, 0)), 0u);
       }},
      {"an inverse link set, one across pages removed",
       [](const Plant& p, std::uint16_t t, auto&) {
         ASSERT_EQ(id(tms_InverseLinkSet(t, kPair, p.blocks[1], p.blocks[2])), 0u);
         ASSERT_EQ(id(tms_InverseLinkDelete(t, kPair, p.blocks[5])), 0u);
       }},
      {"an object made, appended and keyed in lists of the source and its own",
       [](const Plant& p, std::uint16_t t, std::vector<std::uint64_t>& made) {
         std::uint64_t x = 0;
         ASSERT_EQ(id(tms_ObjectCreate(t, OK_BLOCK, 48, p.chartA, &x)), 0u);
         made.push_back(x);
         ASSERT_EQ(id(tms_PcLinkInsert(t, kMember, x, 0, p.chartA, 0)), 0u);
         ASSERT_EQ(id(tms_KeySet(t, p.chartA, kTyped, "made", x)), 0u);
         ASSERT_EQ(id(tms_KeySet(t, x, kNames, "self", x)), 0u);
         ASSERT_EQ(id(tms_InverseLinkSet(t, kPair, x, p.blocks[1])), 0u);
         write(t, x, 0x11);
       }},
      {"an owner changed",
       [](const Plant& p, std::uint16_t t, auto&) { ASSERT_EQ(id(tms_ObjectOwnerSet(t, p.blocks[5], p.chartB)), 0u); }},
      {"an object keyed in lists of the source deleted",
       [](const Plant& p, std::uint16_t t, auto&) { ASSERT_EQ(id(tms_ObjectDelete(t, p.blocks[3])), 0u); }},
      {"an object keyed in lists of the source deleted, the source not telling which",
       [](const Plant& p, std::uint16_t t, auto&) { ASSERT_EQ(id(tms_ObjectDelete(t, p.blocks[3])), 0u); }, true,
       true, true},
      {"an object with a list of its own and children deleted, one keyed since the open",
       [](const Plant& p, std::uint16_t t, auto&) {
         ASSERT_EQ(id(tms_KeySet(t, p.chartB, kTyped, "c", p.chartA)), 0u);
         ASSERT_EQ(id(tms_ObjectDelete(t, p.chartA)), 0u);
       }},
      {"an object made and keyed while lazy, then deleted",
       [](const Plant& p, std::uint16_t t, std::vector<std::uint64_t>& made) {
         std::uint64_t x = 0;
         ASSERT_EQ(id(tms_ObjectCreate(t, OK_BLOCK, 48, p.chartB, &x)), 0u);
         made.push_back(x);
         ASSERT_EQ(id(tms_KeySet(t, p.root, kNames, "M", x)), 0u);
         ASSERT_EQ(id(tms_KeySet(t, p.chartA, kTyped, "m", x)), 0u);
         ASSERT_EQ(id(tms_KeySet(t, p.blocks[0], kTyped, "m", x)), 0u);
         ASSERT_EQ(id(tms_ObjectDelete(t, x)), 0u);
       },
       false, false},
  };
  return table;
}

// How a run ends before everything is built and compared.
enum class End { Open, Aborted, Undone, Redone };

class StoreLazyWrite : public Fixture {
 public:
  void SetUp() override {
    Fixture::SetUp();
    ASSERT_EQ(id(tms_DatabaseConnect(("lazy-write-original-" + std::to_string(++databases_)).c_str())), 0u);
    Tx tx;
    auto make = [&](std::uint16_t kind, std::uint64_t owner) {
      std::uint64_t x = 0;
      EXPECT_EQ(id(tms_ObjectCreate(tx.h(), kind, 48, owner, &x)), 0u);
      void* bytes = nullptr;
      EXPECT_EQ(id(tms_ObjectWrite(tx.h(), x, &bytes)), 0u);
      static_cast<std::uint8_t*>(bytes)[20] = static_cast<std::uint8_t>(x * 7);
      return x;
    };
    auto nextPage = [&] {
      const std::uint64_t p = pageOf(quassel_ctl_NextId());
      while (pageOf(quassel_ctl_NextId()) == p) make(OK_PROPERTY, 0);
    };
    auto link = [&](std::uint16_t l, std::uint64_t child, std::uint64_t parent) {
      EXPECT_EQ(id(tms_PcLinkInsert(tx.h(), l, child, 0, parent, 0)), 0u);
    };
    nextPage();
    p_.root = make(OK_CPU, 0);
    p_.chartA = make(OK_CHART, p_.root);
    p_.chartB = make(OK_CHART, p_.root);
    link(kTop, p_.chartA, p_.root);
    link(kTop, p_.chartB, p_.root);
    for (int i = 0; i < 3; ++i) p_.blocks.push_back(make(OK_BLOCK, p_.chartA));
    nextPage();
    for (int i = 0; i < 2; ++i) p_.blocks.push_back(make(OK_BLOCK, p_.chartA));
    nextPage();
    p_.blocks.push_back(make(OK_BLOCK, p_.chartA));
    for (std::uint64_t b : p_.blocks) link(kMember, b, p_.chartA);
    link(kSecond, p_.blocks[3], p_.chartB);
    EXPECT_EQ(id(tms_InverseLinkSet(tx.h(), kPair, p_.blocks[0], p_.blocks[5])), 0u);
    EXPECT_EQ(id(tms_InverseLinkSet(tx.h(), kPair, p_.blocks[3], p_.blocks[4])), 0u);
    EXPECT_EQ(id(tms_KeySet(tx.h(), p_.root, kNames, "A", p_.chartA)), 0u);
    EXPECT_EQ(id(tms_KeySet(tx.h(), p_.root, kNames, "B", p_.chartB)), 0u);
    for (std::size_t i = 0; i < p_.blocks.size(); ++i)
      EXPECT_EQ(id(tms_KeySet(tx.h(), p_.chartA, kTyped, ("b" + std::to_string(i)).c_str(), p_.blocks[i])), 0u);
    EXPECT_EQ(id(tms_KeySet(tx.h(), p_.chartB, kTyped, "b3", p_.blocks[3])), 0u);
    tx.commit();
    rows_ = std::make_unique<Rows>(current());
  }
  void TearDown() override {
    EXPECT_EQ(id(tms_DatabaseDisconnect()), 0u);
    Fixture::TearDown();
  }

  // A new empty store, current, given the rows as its source (lazy), or
  // loaded whole from them first (the store an eager load gives).
  TestSource& fresh(bool lazy) {
    return tvtest::freshStore("lazy-write", std::make_unique<TestSource>(*rows_), lazy);
  }

  // What the exports read of the plant (none of it builds everything).
  std::string reads(const std::vector<std::uint64_t>& made) {
    Tx tx(TM_READ);
    std::string out;
    std::vector<std::uint64_t> objects = {p_.root, p_.chartA, p_.chartB};
    objects.insert(objects.end(), p_.blocks.begin(), p_.blocks.end());
    objects.insert(objects.end(), made.begin(), made.end());
    for (std::uint64_t o : objects) {
      const void* bytes = nullptr;
      std::uint64_t owner = 0, other = 0;
      out += std::to_string(o) + " read " + std::to_string(id(tms_ObjectRead(tx.h(), o, &bytes)));
      if (bytes) out += " byte " + std::to_string(static_cast<const std::uint8_t*>(bytes)[21]);
      out += " owner " + std::to_string(id(tms_ObjectOwnerGet(tx.h(), o, &owner))) + "/" + std::to_string(owner);
      out += " pair " + std::to_string(id(tms_InverseLinkGet(tx.h(), kPair, o, &other))) + "/" + std::to_string(other);
      out += "\n";
    }
    const std::pair<std::uint16_t, std::uint64_t> lists[] = {
        {kTop, p_.root}, {kMember, p_.chartA}, {kSecond, p_.chartB}};
    for (auto [link, parent] : lists) {
      out += "children " + std::to_string(link) + "/" + std::to_string(parent) + ":";
      alignas(8) std::uint8_t cursor[8] = {};
      for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
        std::uint64_t c = 0;
        const std::uint32_t e = id(tms_PcLinkNext(tx.h(), mode, link, parent, cursor, &c));
        out += " " + std::to_string(c) + "/" + std::to_string(e);
        if (e != 0) break;
      }
      out += "\n";
    }
    const std::pair<std::uint64_t, std::uint16_t> keyLists[] = {
        {p_.root, kNames}, {p_.chartA, kTyped}, {p_.chartB, kTyped}, {p_.blocks[2], kNames}};
    for (auto [owner, kind] : keyLists) {
      out += "keys " + std::to_string(owner) + "/" + std::to_string(kind) + ":";
      std::uint8_t cursor[TMS_KEY_CURSOR] = {};
      for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
        char key[TMS_KEY_MAX + 1] = {};
        std::uint64_t named = 0;
        const std::uint32_t e = id(tms_KeyNext(tx.h(), mode, owner, kind, "", cursor, key, &named));
        out += " " + std::string(e == 0 || e == TMS_KEY_LAST ? key : "") + "=" + std::to_string(named) + "/" +
               std::to_string(e);
        if (e != 0) break;
      }
      out += "\n";
    }
    return normal(out, made);
  }

  // One run of a change on a fresh store: the change in a transaction, then
  // how the run ends; the answers read before everything is built, then the
  // dump and the shape with everything built.
  struct Seen {
    std::string reads, dump, shape;
    bool lazyAfterChange = false;
    std::uint64_t pagesBuilt = 0;
  };
  Seen run(const Change& c, bool lazy, End end) {
    Seen seen;
    fresh(lazy).tellsNaming = !c.untold;
    std::vector<std::uint64_t> made;
    {
      Tx tx;
      const std::uint64_t pagesBefore = quassel_ctl_LazyPagesBuilt();
      c.apply(p_, tx.h(), made);
      seen.lazyAfterChange = quassel_ctl_Lazy() != 0;
      seen.pagesBuilt = quassel_ctl_LazyPagesBuilt() - pagesBefore;
      if (end == End::Aborted) {
        tx.abort();
      } else if (end != End::Open) {
        tx.commit();
        std::uint32_t done = 0;
        EXPECT_EQ(id(tms_ObjectUndoRedo(0xFFFF, TMS_UNDO, 1, &done)), 0u);
        if (end == End::Redone) {
          EXPECT_EQ(id(tms_ObjectUndoRedo(0xFFFF, TMS_REDO, 1, &done)), 0u);
        }
        EXPECT_EQ(done, 1u);
      }
      if (lazy && !c.buildsAll) {
        EXPECT_NE(quassel_ctl_Lazy(), 0) << "still building on first use";
      }
      seen.reads = reads(made);
      EXPECT_EQ(current().loadAll(), 0u);
      seen.dump = normal(quassel_ctl_Dump(), made);
      seen.shape = normal(shape(current()), made);
      if (end == End::Open) tx.abort();
    }
    return seen;
  }

  Plant p_;
  std::unique_ptr<Rows> rows_;
  static inline int databases_ = 0;
};

class StoreLazyWriteEnds : public StoreLazyWrite, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(StoreLazyWriteEnds, EachEndLeavesTheStoreTheSameStepsLeaveOnAStoreLoadedWhole) {
  const Change& c = changes()[GetParam()];
  SCOPED_TRACE(c.name);
  fresh(false);
  const std::string original = quassel_ctl_Dump();
  const struct {
    End end;
    const char* name;
    bool changed;  // the change stands at the end
  } ends[] = {{End::Open, "in its transaction", true},
              {End::Aborted, "aborted", false},
              {End::Undone, "committed and undone", false},
              {End::Redone, "committed, undone and redone", true}};
  for (const auto& e : ends) {
    SCOPED_TRACE(e.name);
    const Seen eager = run(c, false, e.end);
    const Seen lazy = run(c, true, e.end);
    EXPECT_EQ(lazy.lazyAfterChange, !c.buildsAll);
    if (!c.buildsAll) {
      EXPECT_LE(lazy.pagesBuilt, 3u) << "only the pages it touches";
    }
    EXPECT_EQ(lazy.reads, eager.reads);
    EXPECT_EQ(lazy.dump, eager.dump);
    EXPECT_EQ(lazy.shape, eager.shape);
    EXPECT_EQ(eager.dump != original, e.changed && c.leavesTrace);
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, StoreLazyWriteEnds, ::testing::Range<std::size_t>(0, changes().size()));

// A record write builds its object's page and the pages of its owners (that
// tell where its alteration flags go), and reads its program's flags into
// the flags, building no key list; a key added to a list of the source
// builds that list, none of the pages its entries name. An
// object made takes an id past every id of the source; the source's page
// that id falls in is built first.
TEST_F(StoreLazyWrite, ASmallChangeBuildsOnlyWhatItTouches) {
  fresh(true);
  {
    Tx tx;
    write(tx.h(), p_.blocks[4], 1);
    EXPECT_EQ(quassel_ctl_LazyPagesBuilt(), 2u);
    EXPECT_EQ(quassel_ctl_LazyListsBuilt(), 0u);
    ASSERT_EQ(id(tms_KeySet(tx.h(), p_.chartA, kTyped, "b9", p_.blocks[4])), 0u);
    EXPECT_EQ(quassel_ctl_LazyListsBuilt(), 1u);
    EXPECT_EQ(quassel_ctl_LazyPagesBuilt(), 2u);
    tx.commit();
  }
  EXPECT_NE(quassel_ctl_Lazy(), 0);
  EXPECT_EQ(quassel_ctl_ObjectCount(), rows_->objects);
  std::uint64_t x = 0;
  {
    Tx tx;
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_BLOCK, 48, 0, &x)), 0u);
    EXPECT_GT(x, p_.blocks[5]) << "past every id of the source";
    ASSERT_EQ(pageOf(x), pageOf(p_.blocks[5])) << "on the source's last page";
    EXPECT_EQ(quassel_ctl_LazyPagesBuilt(), 3u);
    EXPECT_EQ(quassel_ctl_ObjectCount(), rows_->objects + 1);
    tx.commit();
  }
  {
    Tx tx(TM_READ);
    const void* bytes = nullptr;
    ASSERT_EQ(id(tms_ObjectRead(tx.h(), p_.blocks[5], &bytes)), 0u);
    EXPECT_EQ(static_cast<const std::uint8_t*>(bytes)[20], static_cast<std::uint8_t>(p_.blocks[5] * 7));
    std::uint16_t kind = 0;
    EXPECT_EQ(id(tms_ObjectTypeGet(x, &kind)), 0u);
    EXPECT_EQ(kind, OK_BLOCK);
  }
  EXPECT_EQ(quassel_ctl_ObjectCount(), rows_->objects + 1);
  EXPECT_EQ(current().loadAll(), 0u);
  EXPECT_EQ(quassel_ctl_ObjectCount(), rows_->objects + 1);
}

// A change that needs a part the source refuses answers its damage and
// touches nothing; changes of sound parts go on working.
TEST_F(StoreLazyWrite, AChangeThatNeedsADamagedPartIsRefusedUntouched) {
  struct Case {
    const char* name;
    int page;  // the page of blocks[page] refused (-1: the key list (chartA, kTyped) instead)
    std::function<std::uint64_t(const Plant&, std::uint16_t)> change;
  };
  const Case cases[] = {
      {"a record of the page written", 3,
       [](const Plant& p, std::uint16_t t) {
         void* bytes = nullptr;
         return tms_ObjectWrite(t, p.blocks[4], &bytes);
       }},
      {"a child taken out next to the page", 3,
       [](const Plant& p, std::uint16_t t) { return tms_PcLinkDelete(t, kMember, p.blocks[2], nullptr); }},
      {"a child inserted next to the page", 3,
       [](const Plant& p, std::uint16_t t) { return tms_PcLinkInsert(t, kSecond, p.blocks[0], p.chartB, p.chartB, 0); }},
      {"a key naming an object of the page", 3,
       [](const Plant& p, std::uint16_t t) { return tms_KeySet(t, p.root, kNames, "C", p.blocks[4]); }},
      {"an owner set to an object of the page", 3,
       [](const Plant& p, std::uint16_t t) { return tms_ObjectOwnerSet(t, p.blocks[0], p.blocks[4]); }},
      {"an object made under an object of the page", 3,
       [](const Plant& p, std::uint16_t t) {
         std::uint64_t x = 0;
         return tms_ObjectCreate(t, OK_BLOCK, 48, p.blocks[3], &x);
       }},
      {"an object made whose id falls in the page", 5,
       [](const Plant&, std::uint16_t t) {
         std::uint64_t x = 0;
         return tms_ObjectCreate(t, OK_BLOCK, 48, 0, &x);
       }},
      {"an inverse link removed whose other end lies in the page", 5,
       [](const Plant& p, std::uint16_t t) { return tms_InverseLinkDelete(t, kPair, p.blocks[0]); }},
      {"a key added to the list", -1,
       [](const Plant& p, std::uint16_t t) { return tms_KeySet(t, p.chartA, kTyped, "b9", p.blocks[0]); }},
      {"a key of the list removed", -1,
       [](const Plant& p, std::uint16_t t) { return tms_KeyDelete(t, p.chartA, kTyped, "b0", p.blocks[0]); }},
      {"an object deleted", -1, [](const Plant& p, std::uint16_t t) { return tms_ObjectDelete(t, p.blocks[0]); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSource& src = fresh(true);
    if (c.page >= 0) src.refusedPages.insert(pageOf(p_.blocks[static_cast<std::size_t>(c.page)]));
    else src.refusedLists.insert({kTyped, p_.chartA});
    Tx tx;
    write(tx.h(), p_.blocks[0], 7);  // a sound part
    const std::uint64_t journal = quassel_ctl_JournalSize();
    EXPECT_EQ(id(c.change(p_, tx.h())), TMS_DB_DAMAGED);
    EXPECT_EQ(quassel_ctl_JournalSize(), journal) << "nothing changed";
    write(tx.h(), p_.blocks[1], 8);  // the sound parts still change
    EXPECT_GT(quassel_ctl_JournalSize(), journal);
    tx.commit();
    EXPECT_NE(quassel_ctl_Lazy(), 0);
    Tx read(TM_READ);
    const void* bytes = nullptr;
    ASSERT_EQ(id(tms_ObjectRead(read.h(), p_.blocks[1], &bytes)), 0u);
    EXPECT_EQ(static_cast<const std::uint8_t*>(bytes)[21], 8);
  }
}

}  // namespace
}  // namespace store_lazy_write_test
