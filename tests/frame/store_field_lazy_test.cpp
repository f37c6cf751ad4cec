// Look-ups by a field index on a store that builds its parts on first use:
// a parent's children are filed when the parent is first asked for, building
// only the pages they lie in, and every answer (before and after changes,
// their abort and undo, and once everything is built) equals the answer of
// the same steps on a store loaded whole. A page the look-up needs that
// cannot be built answers its damage, never "not found".
#include "support/fixture.h"
#include "support/lazy_rows.h"

#include <quassel/index.h>
#include <quassel/lazy_source.h>
#include <quassel/store.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace store_field_lazy_test {
namespace {

using talvex::quassel::Store;
using tvtest::Fixture;
using tvtest::Rows;
using tvtest::TestSource;
using tvtest::Tx;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }
constexpr auto pageOf = tvtest::lazyPageOf;
Store& current() { return talvex::quassel::store(); }

constexpr std::uint16_t kMember = 2;  // the link the indexes key by
constexpr std::uint32_t kName = 24, kNameWidth = 16, kFlag = 44, kSize = 48;

// Names: the index confirms a text of up to 11 bytes by its slot alone and a
// longer one against the record, so both kinds are asked.
const char* const kLong = "a-much-longer-nm";  // 16 bytes: the whole width

void setName(std::uint16_t t, std::uint64_t block, const std::string& name, std::uint8_t flag) {
  void* bytes = nullptr;
  ASSERT_EQ(id(tms_ObjectWrite(t, block, &bytes)), 0u);
  auto* b = static_cast<std::uint8_t*>(bytes);
  std::memset(b + kName, 0, kNameWidth);
  std::memcpy(b + kName, name.data(), name.size() < kNameWidth ? name.size() : kNameWidth);
  b[kFlag] = flag;
}

// The fixture's objects: a CPU with two charts; chartA's blocks on three
// pages, chartB's on two more; each chart on a page of its own.
struct Plant {
  std::uint64_t root = 0, chartA = 0, chartB = 0;
  std::vector<std::uint64_t> a, b;  // the blocks of each chart, in id order
};

class StoreFieldLazy : public Fixture {
 public:
  void SetUp() override {
    Fixture::SetUp();
    named_ = quassel_idx_FieldIndex(OK_BLOCK, kMember, kName, kNameWidth, kSize, false, kFlag);
    all_ = quassel_idx_FieldIndex(OK_BLOCK, kMember, 0, 0, 0, true);
    ASSERT_EQ(id(tms_DatabaseConnect(("field-lazy-original-" + std::to_string(++databases_)).c_str())), 0u);
    Tx tx;
    auto make = [&](std::uint16_t kind, std::uint64_t owner) {
      std::uint64_t x = 0;
      EXPECT_EQ(id(tms_ObjectCreate(tx.h(), kind, kSize, owner, &x)), 0u);
      return x;
    };
    auto nextPage = [&] {
      const std::uint64_t p = pageOf(quassel_ctl_NextId());
      while (pageOf(quassel_ctl_NextId()) == p) make(OK_PROPERTY, 0);
    };
    auto block = [&](std::uint64_t chart, std::vector<std::uint64_t>& into, const std::string& name,
                     std::uint8_t flag) {
      const std::uint64_t x = make(OK_BLOCK, chart);
      setName(tx.h(), x, name, flag);
      EXPECT_EQ(id(tms_PcLinkInsert(tx.h(), kMember, x, 0, chart, 0)), 0u);  // each first: list order is not id order
      into.push_back(x);
    };
    nextPage();
    p_.root = make(OK_CPU, 0);
    nextPage();
    p_.chartA = make(OK_CHART, p_.root);
    nextPage();
    p_.chartB = make(OK_CHART, p_.root);
    nextPage();
    block(p_.chartA, p_.a, "B1", 1);
    block(p_.chartA, p_.a, "B2", 2);
    nextPage();
    block(p_.chartA, p_.a, "B2", 3);  // a name twice
    block(p_.chartA, p_.a, "", 4);    // no name
    nextPage();
    block(p_.chartA, p_.a, kLong, 5);
    block(p_.chartA, p_.a, "B3", 6);
    nextPage();
    block(p_.chartB, p_.b, "B1", 7);
    block(p_.chartB, p_.b, "C1", 8);
    nextPage();
    block(p_.chartB, p_.b, kLong, 9);
    const std::uint64_t other = make(OK_PROPERTY, p_.chartB);  // a child of another kind
    EXPECT_EQ(id(tms_PcLinkInsert(tx.h(), kMember, other, 0, p_.chartB, 0)), 0u);
    tx.commit();
    rows_ = std::make_unique<Rows>(current());
  }
  void TearDown() override {
    EXPECT_EQ(id(tms_DatabaseDisconnect()), 0u);
    Fixture::TearDown();
  }

  // A new empty store, current, given the rows as its source (lazy), or
  // loaded whole from them first.
  TestSource& fresh(bool lazy) {
    TestSource& at = tvtest::freshStore("field-lazy", std::make_unique<TestSource>(*rows_), lazy);
    made_.clear();
    return at;
  }

  // An id as a name that is the same in every store (made objects differ).
  std::string name(std::uint64_t x) const {
    for (std::size_t i = 0; i < made_.size(); ++i)
      if (made_[i] == x) return "made" + std::to_string(i);
    return std::to_string(x);
  }

  // Every answer of the indexes under the charts asked, in t.
  std::string answers(std::uint16_t t, const std::vector<std::uint64_t>& charts) const {
    std::string out;
    for (std::uint64_t chart : charts) {
      out += "chart " + std::to_string(chart) + "\n";
      for (const std::string text : {"B1", "B2", "B3", "C1", "N1", "", "none", kLong}) {
        std::uint64_t first = 0;
        std::size_t count = 0;
        std::uint8_t flag = 0;
        const std::uint32_t e = quassel_idx_FieldFind(t, named_, chart, text.data(), text.size(), &first, &count, &flag);
        out += " '" + text + "' " + std::to_string(e) + ": " + std::to_string(count) + " first " + name(first) +
               " flag " + std::to_string(flag) + " list";
        std::vector<std::uint64_t> ids;
        out += std::to_string(quassel_idx_FieldList(t, named_, chart, text.data(), text.size(), &ids));
        for (std::uint64_t x : ids) out += " " + name(x);
        out += "\n";
      }
      std::size_t filled = 0;
      const std::uint32_t e = quassel_idx_FieldFilled(t, named_, chart, &filled);
      out += " filled " + std::to_string(e) + ": " + std::to_string(filled);
      std::vector<std::uint64_t> ids;
      out += " all " + std::to_string(quassel_idx_FieldList(t, all_, chart, "", 0, &ids)) + ":";
      for (std::uint64_t x : ids) out += " " + name(x);
      out += "\n";
    }
    return out;
  }

  // The changes made while lazy: in the chart already asked for (A) and in
  // the one not asked for yet (B), and between them.
  void change(std::uint16_t t) {
    setName(t, p_.a[0], "B2", 11);  // renamed in A: a third B2
    setName(t, p_.b[1], "B1", 12);  // renamed in B: a second B1
    setName(t, p_.a[1], "B2", 13);  // the flag alone changed
    std::uint64_t x = 0;
    ASSERT_EQ(id(tms_ObjectCreate(t, OK_BLOCK, kSize, p_.chartA, &x)), 0u);  // made in A
    made_.push_back(x);
    setName(t, x, "N1", 14);
    ASSERT_EQ(id(tms_PcLinkInsert(t, kMember, x, 0, p_.chartA, 0)), 0u);
    ASSERT_EQ(id(tms_ObjectCreate(t, OK_BLOCK, kSize, p_.chartB, &x)), 0u);  // made in B
    made_.push_back(x);
    setName(t, x, "B1", 15);
    ASSERT_EQ(id(tms_PcLinkInsert(t, kMember, x, 0, p_.chartB, 0)), 0u);
    // Moved from A to B, and from B to A.
    ASSERT_EQ(id(tms_PcLinkDelete(t, kMember, p_.a[5], nullptr)), 0u);
    ASSERT_EQ(id(tms_PcLinkInsert(t, kMember, p_.a[5], 0, p_.chartB, 0)), 0u);
    ASSERT_EQ(id(tms_PcLinkDelete(t, kMember, p_.b[2], nullptr)), 0u);
    ASSERT_EQ(id(tms_PcLinkInsert(t, kMember, p_.b[2], 0, p_.chartA, 0)), 0u);
    ASSERT_EQ(id(tms_PcLinkDelete(t, kMember, p_.a[2], nullptr)), 0u);  // taken out of A
  }

  // How the changes end before the look-ups that follow them.
  enum class End { Open, Committed, Aborted, Undone };

  // The answers of one run, after each step.
  struct Seen {
    std::vector<std::string> steps;
    bool lazyAfterChange = false;
  };
  Seen run(bool lazy, End end) {
    Seen seen;
    fresh(lazy);
    const std::vector<std::uint64_t> both = {p_.chartA, p_.chartB};
    {
      Tx tx;
      seen.steps.push_back(answers(tx.h(), {p_.chartA}));  // B not asked for yet
      change(tx.h());
      seen.lazyAfterChange = quassel_ctl_Lazy() != 0;
      seen.steps.push_back(answers(tx.h(), both));
      if (end == End::Aborted) tx.abort();
      if (end == End::Committed || end == End::Undone) tx.commit();
      if (end == End::Undone) {
        std::uint32_t done = 0;
        EXPECT_EQ(id(tms_ObjectUndoRedo(0xFFFF, TMS_UNDO, 1, &done)), 0u);
        EXPECT_EQ(done, 1u);
      }
      if (end == End::Open) {
        // A deletion builds what it changes (the source tells which lists
        // name the object): the index answers it among the open changes.
        EXPECT_EQ(id(tms_ObjectDelete(tx.h(), p_.a[3])), 0u);
        EXPECT_EQ(quassel_ctl_Lazy() != 0, lazy);
        seen.steps.push_back(answers(tx.h(), both));
        EXPECT_EQ(id(tms_ObjectDelete(tx.h(), p_.b[0])), 0u);
        seen.steps.push_back(answers(tx.h(), both));
        tx.abort();
      } else {
        Tx read(TM_READ);
        seen.steps.push_back(answers(read.h(), both));
        EXPECT_EQ(current().loadAll(), 0u);
        seen.steps.push_back(answers(read.h(), both));
      }
    }
    return seen;
  }

  Plant p_;
  int named_ = -1, all_ = -1;
  std::unique_ptr<Rows> rows_;
  std::vector<std::uint64_t> made_;
  static inline int databases_ = 0;
};

TEST_F(StoreFieldLazy, AnswersEqualThoseOfAStoreLoadedWhole) {
  struct Case {
    const char* name;
    End end;
  };
  const Case cases[] = {
      {"changes still open", End::Open},
      {"changes committed", End::Committed},
      {"changes aborted", End::Aborted},
      {"changes undone", End::Undone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Seen eager = run(false, c.end);
    const Seen lazy = run(true, c.end);
    EXPECT_TRUE(lazy.lazyAfterChange) << "the changes leave the store building on first use";
    ASSERT_EQ(lazy.steps.size(), eager.steps.size());
    for (std::size_t i = 0; i < eager.steps.size(); ++i) EXPECT_EQ(lazy.steps[i], eager.steps[i]) << "step " << i;
  }
}

// The answers themselves, on the store loaded whole and the lazy one alike.
TEST_F(StoreFieldLazy, FindsByNameUnderTheParentAsked) {
  for (bool lazy : {false, true}) {
    SCOPED_TRACE(lazy ? "lazy" : "loaded whole");
    fresh(lazy);
    Tx tx(TM_READ);
    struct Ask {
      std::uint64_t chart;
      std::string text;
      std::size_t count;
      std::uint64_t first;
      std::uint8_t flag;
    };
    const Ask asks[] = {
        {p_.chartA, "B1", 1, p_.a[0], 1}, {p_.chartA, "B2", 2, p_.a[1], 2}, {p_.chartA, "C1", 0, 0, 0},
        {p_.chartA, "", 0, 0, 0},         {p_.chartA, kLong, 1, p_.a[4], 5}, {p_.chartB, "B1", 1, p_.b[0], 7},
        {p_.chartB, kLong, 1, p_.b[2], 9}, {p_.chartB, "B3", 0, 0, 0},        {p_.root, "B1", 0, 0, 0},
        {0, "B1", 0, 0, 0},
    };
    for (const Ask& a : asks) {
      SCOPED_TRACE(a.text);
      std::uint64_t first = 0;
      std::size_t count = 0;
      std::uint8_t flag = 0;
      EXPECT_EQ(quassel_idx_FieldFind(tx.h(), named_, a.chart, a.text.data(), a.text.size(), &first, &count, &flag), 0u);
      EXPECT_EQ(count, a.count);
      EXPECT_EQ(first, a.first);
      EXPECT_EQ(flag, a.flag);
    }
    std::vector<std::uint64_t> ids;
    EXPECT_EQ(quassel_idx_FieldList(tx.h(), named_, p_.chartA, "B2", 2, &ids), 0u);
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{p_.a[1], p_.a[2]}));
    std::size_t filled = 0;
    EXPECT_EQ(quassel_idx_FieldFilled(tx.h(), named_, p_.chartA, &filled), 0u);
    EXPECT_EQ(filled, 5u);
    EXPECT_EQ(quassel_idx_FieldList(tx.h(), all_, p_.chartB, "", 0, &ids), 0u);
    EXPECT_EQ(ids, p_.b) << "every block, not the child of another kind";
  }
}

// A look-up builds the pages of the parent and its children only.
TEST_F(StoreFieldLazy, ALookUpBuildsOnlyTheParentsPages) {
  fresh(true);
  Tx tx(TM_READ);
  const std::uint64_t before = quassel_ctl_LazyPagesBuilt();
  std::uint64_t first = 0;
  std::size_t count = 0;
  ASSERT_EQ(quassel_idx_FieldFind(tx.h(), named_, p_.chartA, "B3", 2, &first, &count), 0u);
  EXPECT_EQ(first, p_.a[5]);
  std::set<std::uint64_t> pages = {pageOf(p_.chartA)};
  for (std::uint64_t x : p_.a) pages.insert(pageOf(x));
  EXPECT_EQ(quassel_ctl_LazyPagesBuilt() - before, pages.size());
  EXPECT_NE(quassel_ctl_Lazy(), 0);
  // Asked again, and the other index of the same parent: nothing more built.
  ASSERT_EQ(quassel_idx_FieldFind(tx.h(), named_, p_.chartA, "B1", 2, &first, &count), 0u);
  std::vector<std::uint64_t> ids;
  ASSERT_EQ(quassel_idx_FieldList(tx.h(), all_, p_.chartA, "", 0, &ids), 0u);
  EXPECT_EQ(ids, p_.a);
  EXPECT_EQ(quassel_ctl_LazyPagesBuilt() - before, pages.size());
  // The other chart adds its own pages.
  ASSERT_EQ(quassel_idx_FieldFind(tx.h(), named_, p_.chartB, "C1", 2, &first, &count), 0u);
  EXPECT_EQ(first, p_.b[1]);
  pages.insert(pageOf(p_.chartB));
  for (std::uint64_t x : p_.b) pages.insert(pageOf(x));
  EXPECT_EQ(quassel_ctl_LazyPagesBuilt() - before, pages.size());
}

// Once everything is built, a parent not asked for while lazy is found too
// (the index is then built whole), and the one asked before stays right.
TEST_F(StoreFieldLazy, AParentFirstAskedOnceEverythingIsBuilt) {
  fresh(true);
  Tx tx(TM_READ);
  std::uint64_t first = 0;
  std::size_t count = 0;
  ASSERT_EQ(quassel_idx_FieldFind(tx.h(), named_, p_.chartA, "B1", 2, &first, &count), 0u);
  EXPECT_EQ(first, p_.a[0]);
  ASSERT_EQ(current().loadAll(), 0u);
  ASSERT_EQ(quassel_ctl_Lazy(), 0);
  ASSERT_EQ(quassel_idx_FieldFind(tx.h(), named_, p_.chartB, "C1", 2, &first, &count), 0u);
  EXPECT_EQ(first, p_.b[1]);
  EXPECT_EQ(count, 1u);
  std::vector<std::uint64_t> ids;
  ASSERT_EQ(quassel_idx_FieldList(tx.h(), all_, p_.chartB, "", 0, &ids), 0u);
  EXPECT_EQ(ids, p_.b);
  ASSERT_EQ(quassel_idx_FieldFind(tx.h(), named_, p_.chartA, "B2", 2, &first, &count), 0u);
  EXPECT_EQ(first, p_.a[1]);
  EXPECT_EQ(count, 2u);
}

// A page the look-up needs that cannot be built answers its damage on every
// ask (with nothing found), while the other parents answer as before.
TEST_F(StoreFieldLazy, ADamagedPageAnswersItsDamage) {
  struct Case {
    const char* name;
    std::function<std::uint64_t(const Plant&)> refused;
  };
  const Case cases[] = {
      {"a page of the children", [](const Plant& p) { return p.a[3]; }},
      {"the page of the parent", [](const Plant& p) { return p.chartA; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestSource& src = fresh(true);
    src.refusedPages.insert(pageOf(c.refused(p_)));
    Tx tx(TM_READ);
    for (int ask = 0; ask < 2; ++ask) {
      std::uint64_t first = 1;
      std::size_t count = 1;
      std::uint8_t flag = 1;
      EXPECT_EQ(quassel_idx_FieldFind(tx.h(), named_, p_.chartA, "B1", 2, &first, &count, &flag), TMS_DB_DAMAGED);
      EXPECT_EQ(first, 0u);
      EXPECT_EQ(count, 0u);
      EXPECT_EQ(flag, 0u);
      std::size_t filled = 1;
      EXPECT_EQ(quassel_idx_FieldFilled(tx.h(), named_, p_.chartA, &filled), TMS_DB_DAMAGED);
      EXPECT_EQ(filled, 0u);
      std::vector<std::uint64_t> ids = {1};
      EXPECT_EQ(quassel_idx_FieldList(tx.h(), all_, p_.chartA, "", 0, &ids), TMS_DB_DAMAGED);
      EXPECT_TRUE(ids.empty());
    }
    std::uint64_t first = 0;
    std::size_t count = 0;
    EXPECT_EQ(quassel_idx_FieldFind(tx.h(), named_, p_.chartB, "B1", 2, &first, &count), 0u);
    EXPECT_EQ(first, p_.b[0]);
  }
}

}  // namespace
}  // namespace store_field_lazy_test
