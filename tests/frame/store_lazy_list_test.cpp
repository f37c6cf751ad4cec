// A large key list built on first use, entry by entry as its source reads
// it: the changes and reads of its entries leave the store (after an abort,
// an undo and a redo, then everything built) the one the same steps leave on
// a store loaded whole; entries the store cannot take, or a source that fails
// part way, leave no list behind, refuse every read and change that needs
// it, and touch nothing.
#include "support/fixture.h"
#include "support/lazy_rows.h"

#include <quassel/lazy_source.h>
#include <quassel/store.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace store_lazy_list_test {
namespace {

using talvex::quassel::KeyData;
using talvex::quassel::KeyListContents;
using talvex::quassel::KeyPut;
using talvex::quassel::PartKey;
using talvex::quassel::Store;
using tvtest::Fixture;
using tvtest::Rows;
using tvtest::TestSource;
using tvtest::Tx;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }
Store& current() { return talvex::quassel::store(); }

constexpr std::uint16_t kNames = 211, kOther = 212;  // key kinds
constexpr std::uint32_t kEntries = 2500;              // objects and entries of the big list: three pages

std::string textOf(std::uint32_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "n%05u", n);
  return text;
}

// A source that hands the entries of the big list's kind and then fails, as
// one whose part does not check once its last byte is read.
class FailingSource : public TestSource {
 public:
  using TestSource::TestSource;
  std::size_t handed = 0;
  std::uint32_t error = TMS_FILE_IO;
  std::uint32_t eachKey(std::uint64_t owner, std::uint16_t kind, const KeyPut& put, KeyListContents* room) override {
    if (kind != kNames) return TestSource::eachKey(owner, kind, put, room);
    if (std::uint32_t e = keyList(owner, kind, room)) return e;
    for (std::size_t i = 0; i < handed && i < room->entries.size(); ++i) {
      const PartKey& k = room->entries[i];
      if (std::uint32_t e = put(std::string_view(room->texts.data() + k.textAt, k.textSize), k.id, k.data)) return e;
    }
    return error;
  }
};

class StoreLazyList : public Fixture {
 public:
  void SetUp() override {
    Fixture::SetUp();
    ASSERT_EQ(id(tms_DatabaseConnect(("lazy-list-original-" + std::to_string(++databases_)).c_str())), 0u);
    Tx tx;
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_CPU, 48, 0, &root_)), 0u);
    for (std::uint32_t n = 0; n < kEntries; ++n) {
      std::uint64_t x = 0;
      ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_BLOCK, 48, root_, &x)), 0u);
      named_.push_back(x);
      ASSERT_EQ(id(tms_KeySet(tx.h(), root_, kNames, textOf(n).c_str(), x)), 0u);
      if (n % 7 == 3) {  // some entries carry data, of several widths
        char data[TMS_KEY_DATA] = {};
        std::memset(data, 'd', 1 + n % TMS_KEY_DATA);
        ASSERT_EQ(id(tms_KeyUpdate(tx.h(), root_, kNames, textOf(n).c_str(), x, data)), 0u);
      }
    }
    ASSERT_EQ(id(tms_KeySet(tx.h(), root_, kOther, "only", named_[0])), 0u);
    tx.commit();
    rows_ = std::make_unique<Rows>(current());
    ASSERT_EQ(rows_->lists.at({kNames, root_}).entries.size(), kEntries);
  }
  void TearDown() override {
    EXPECT_EQ(id(tms_DatabaseDisconnect()), 0u);
    Fixture::TearDown();
  }

  // A new empty store, current, given the rows as its source (lazy), or
  // loaded whole from them first.
  FailingSource& fresh(bool lazy) {
    auto source = std::make_unique<FailingSource>(*rows_);
    source->error = 0;
    source->handed = ~std::size_t{0};
    return tvtest::freshStore("lazy-list", std::move(source), lazy);
  }

  // The big list as a walk reads it: each entry's text, object and data.
  std::string walk() {
    Tx tx(TM_READ);
    std::string out;
    std::uint8_t cursor[TMS_KEY_CURSOR] = {};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      char key[TMS_KEY_MAX + 1] = {};
      std::uint64_t named = 0;
      const std::uint32_t e = id(tms_KeyNext(tx.h(), mode, root_, kNames, "", cursor, key, &named));
      if (e != 0 && e != TMS_KEY_LAST) {
        out += "end " + std::to_string(e);
        break;
      }
      char data[TMS_KEY_DATA] = {};
      std::uint64_t found = 0;
      out += std::string(key) + "=" + std::to_string(named);
      if (id(tms_KeyFind(tx.h(), root_, kNames, key, data, &found)) == 0 && found == named && data[0])
        out += ":" + std::string(data, strnlen(data, sizeof data));
      out += "\n";
      if (e == TMS_KEY_LAST) break;
    }
    return out;
  }

  std::uint64_t root_ = 0;
  std::vector<std::uint64_t> named_;
  std::unique_ptr<Rows> rows_;
  static inline int databases_ = 0;
};

// ---- changes and reads of a big list built on first use ----

struct Step {
  const char* name;
  std::function<void(const StoreLazyList&, std::uint16_t t)> apply;
};

void put(std::uint16_t t, std::uint64_t owner, const std::string& text, std::uint64_t named, const char* data) {
  ASSERT_EQ(id(tms_KeySet(t, owner, kNames, text.c_str(), named)), 0u);
  if (data) {
    char d[TMS_KEY_DATA] = {};
    std::memcpy(d, data, std::min(std::strlen(data), sizeof d));
    ASSERT_EQ(id(tms_KeyUpdate(t, owner, kNames, text.c_str(), named, d)), 0u);
  }
}

const std::vector<Step>& steps() {
  static const std::vector<Step> table = {
      {"entries added before the first, amid the others and after the last",
       [](const StoreLazyList& f, std::uint16_t t) {
         put(t, f.root_, "a", f.named_[9], nullptr);
         for (std::uint32_t n = 1000; n < 1100; ++n) put(t, f.root_, textOf(n) + "x", f.named_[n], "amid");
         put(t, f.root_, "z", f.named_[0], "the last, with data");
       }},
      {"data set on entries, wider than any the list held, and taken off",
       [](const StoreLazyList& f, std::uint16_t t) {
         char wide[TMS_KEY_DATA];
         std::memset(wide, 'w', sizeof wide);
         for (std::uint32_t n : {0u, 3u, 1250u, kEntries - 1}) {
           ASSERT_EQ(id(tms_KeyUpdate(t, f.root_, kNames, textOf(n).c_str(), f.named_[n], wide)), 0u);
         }
         const char none[TMS_KEY_DATA] = {};
         ASSERT_EQ(id(tms_KeyUpdate(t, f.root_, kNames, textOf(10).c_str(), f.named_[10], none)), 0u);
       }},
      {"the first, the last and a run of entries amid them removed",
       [](const StoreLazyList& f, std::uint16_t t) {
         for (std::uint32_t n : {0u, kEntries - 1}) {
           ASSERT_EQ(id(tms_KeyDelete(t, f.root_, kNames, textOf(n).c_str(), f.named_[n])), 0u);
         }
         for (std::uint32_t n = 700; n < 900; ++n) {
           ASSERT_EQ(id(tms_KeyDelete(t, f.root_, kNames, textOf(n).c_str(), f.named_[n])), 0u);
         }
       }},
      {"entries read, then one removed and added again with another object",
       [](const StoreLazyList& f, std::uint16_t t) {
         std::uint64_t found = 0;
         char data[TMS_KEY_DATA] = {};
         ASSERT_EQ(id(tms_KeyFind(t, f.root_, kNames, textOf(3).c_str(), data, &found)), 0u);
         EXPECT_EQ(found, f.named_[3]);
         EXPECT_EQ(data[0], 'd');
         EXPECT_EQ(id(tms_KeyFind(t, f.root_, kNames, "n0000", data, &found)), TMS_KEY_NOT_FOUND);
         ASSERT_EQ(id(tms_KeyDelete(t, f.root_, kNames, textOf(5).c_str(), f.named_[5])), 0u);
         put(t, f.root_, textOf(5), f.named_[6], "again");
       }},
  };
  return table;
}

enum class End { Open, Aborted, Undone, Redone };

class StoreLazyListSteps : public StoreLazyList, public ::testing::WithParamInterface<std::size_t> {
 public:
  struct Seen {
    std::string walk, dump;
    std::uint64_t lists = 0;
    bool lazy = false;
  };
  Seen run(const Step& s, bool lazy, End end) {
    Seen seen;
    fresh(lazy);
    Tx tx;
    s.apply(*this, tx.h());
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
    seen.walk = walk();
    seen.lazy = quassel_ctl_Lazy() != 0;
    seen.lists = quassel_ctl_LazyListsBuilt();
    EXPECT_EQ(current().loadAll(), 0u);
    seen.dump = quassel_ctl_Dump();
    if (end == End::Open) tx.abort();
    return seen;
  }
};

TEST_P(StoreLazyListSteps, EachEndLeavesTheStoreTheSameStepsLeaveOnAStoreLoadedWhole) {
  const Step& s = steps()[GetParam()];
  SCOPED_TRACE(s.name);
  fresh(false);
  const std::string original = quassel_ctl_Dump();
  for (End end : {End::Open, End::Aborted, End::Undone, End::Redone}) {
    SCOPED_TRACE("end " + std::to_string(static_cast<int>(end)));
    const Seen eager = run(s, false, end);
    const Seen lazy = run(s, true, end);
    EXPECT_TRUE(lazy.lazy) << "still building on first use";
    EXPECT_EQ(lazy.lists, 1u) << "the big list alone";
    EXPECT_EQ(lazy.walk, eager.walk);
    EXPECT_EQ(lazy.dump, eager.dump);
    EXPECT_EQ(eager.dump == original, end == End::Aborted || end == End::Undone);
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, StoreLazyListSteps, ::testing::Range<std::size_t>(0, steps().size()));

// ---- entries the store cannot take ----

// Each case spoils the big list as its source hands it out. Every read or
// change that needs the list answers the error (again when asked again), the
// change touches nothing, no list is left built, the other list still
// reads, and building everything answers the error too.
TEST_F(StoreLazyList, AListWhoseEntriesCannotBeTakenIsRefusedWholeAndTouchesNothing) {
  struct Case {
    const char* name;
    std::function<void(KeyListContents&, FailingSource&)> spoil;
    std::uint32_t error;
  };
  auto last = [](KeyListContents& l, const std::string& text) {  // the last entry's text replaced
    l.entries.back().textAt = static_cast<std::uint32_t>(l.texts.size());
    l.entries.back().textSize = static_cast<std::uint32_t>(text.size());
    l.texts.insert(l.texts.end(), text.begin(), text.end());
  };
  const Case cases[] = {
      {"two entries out of order", [](KeyListContents& l, auto&) { std::swap(l.entries[1700], l.entries[1701]); },
       TMS_DB_DAMAGED},
      {"an entry twice", [](KeyListContents& l, auto&) { l.entries[1701] = l.entries[1700]; }, TMS_DB_DAMAGED},
      {"an entry naming no object", [](KeyListContents& l, auto&) { l.entries[2000].id = 0; }, TMS_DB_DAMAGED},
      {"a text longer than a key", [&](KeyListContents& l, auto&) { last(l, std::string(TMS_KEY_MAX + 1, 'z')); },
       TMS_DB_DAMAGED},
      {"a text outside the list's texts", [](KeyListContents& l, auto&) { l.entries.back().textAt += 3; },
       TMS_DB_DAMAGED},
      {"no entry at all", [](KeyListContents& l, auto&) { l.entries.clear(); }, TMS_DB_DAMAGED},
      {"the source failing after most entries",
       [](KeyListContents&, FailingSource& src) {
         src.handed = kEntries - 10;
         src.error = TMS_FILE_IO;
       },
       TMS_FILE_IO},
  };
  // The longest text that may stand (as long as a key may be) is taken.
  {
    FailingSource& src = fresh(true);
    last(src.rows.lists.at({kNames, root_}), std::string(TMS_KEY_MAX, 'z'));
    std::uint64_t found = 0;
    Tx tx(TM_READ);
    EXPECT_EQ(id(tms_KeyFind(tx.h(), root_, kNames, std::string(TMS_KEY_MAX, 'z').c_str(), nullptr, &found)), 0u);
    EXPECT_EQ(found, named_.back());
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FailingSource& src = fresh(true);
    c.spoil(src.rows.lists.at({kNames, root_}), src);
    // (Asked again, a list left half built would answer: the entry asked
    // for is among those handed before the fault.)
    for (int again = 0; again < 2; ++again) {
      std::uint64_t found = 0;
      {
        Tx tx(TM_READ);
        EXPECT_EQ(id(tms_KeyFind(tx.h(), root_, kNames, textOf(3).c_str(), nullptr, &found)), c.error);
      }
      Tx tx;
      EXPECT_EQ(id(tms_KeySet(tx.h(), root_, kNames, "n00003x", named_[3])), c.error);
      EXPECT_EQ(id(tms_KeyDelete(tx.h(), root_, kNames, textOf(3).c_str(), named_[3])), c.error);
      EXPECT_EQ(quassel_ctl_JournalSize(), 0u) << "nothing changed";
      tx.commit();
      EXPECT_EQ(quassel_ctl_LazyListsBuilt(), 0u) << "no list left built";
    }
    std::uint64_t found = 0;
    {
      Tx tx(TM_READ);
      EXPECT_EQ(id(tms_KeyFind(tx.h(), root_, kOther, "only", nullptr, &found)), 0u);
      EXPECT_EQ(found, named_[0]);
    }
    EXPECT_EQ(quassel_ctl_LazyListsBuilt(), 1u);
    EXPECT_NE(quassel_ctl_Lazy(), 0);
    EXPECT_EQ(current().loadAll(), c.error);
    EXPECT_NE(quassel_ctl_Lazy(), 0);
    Tx tx(TM_READ);
    EXPECT_EQ(id(tms_KeyFind(tx.h(), root_, kNames, textOf(3).c_str(), nullptr, &found)), c.error);
  }
}

}  // namespace
}  // namespace store_lazy_list_test
