// A store that builds its pages of objects and its key lists from a source
// the first time a read needs them: what a read builds, answers equal to the
// store the rows came from, everything at once before a change, and damaged
// parts answered as failures while the sound ones keep working.
#include "support/fixture.h"
#include "support/lazy_rows.h"

#include <quassel/counts.h>
#include <quassel/key_count.h>
#include <quassel/lazy_source.h>
#include <quassel/model_checks_load.h>
#include <quassel/store.h>
#include <records/chart.h>

#include "support/charts.h"

#include <functional>
#include <map>
#include <stdexcept>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace store_lazy_test {
namespace {

using talvex::quassel::KeyData;
using talvex::quassel::KeyEntry;
using talvex::quassel::KeyList;
using talvex::quassel::KeyListContents;
using talvex::quassel::KeyPut;
using talvex::quassel::kLazyPageBits;
using talvex::quassel::LazySource;
using talvex::quassel::Object;
using talvex::quassel::PageContents;
using talvex::quassel::PartKey;
using talvex::quassel::PartObject;
using talvex::quassel::Store;
using tvtest::Fixture;
using tvtest::Rows;
using tvtest::TestSource;
using tvtest::Tx;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }
constexpr auto pageOf = tvtest::lazyPageOf;


// Everything a read finds of each object: record, places and lists in their
// order, inverse links; and separately the key entries naming it and the
// key kinds it owns, in their order.
std::string shape(const Store& s) {
  std::string out;
  s.forEachObject([&](const Object& o) {
    out += "object " + std::to_string(o.id) + " " + std::to_string(o.kind) + " " + std::to_string(o.owner) + " " +
           std::to_string(o.record.size()) + ":";
    for (std::size_t i = 0; i < o.record.size(); ++i) out += std::to_string(o.record.data()[i]) + ",";
    auto place = [&](std::uint16_t link, const talvex::quassel::LinkNode& n) {
      out += " child " + std::to_string(link) + "/" + std::to_string(n.parent) + "/" + std::to_string(n.prev) + "/" +
             std::to_string(n.next);
    };
    auto list = [&](std::uint16_t link, const talvex::quassel::ListHead& h) {
      out += " head " + std::to_string(link) + "/" + std::to_string(h.first) + "/" + std::to_string(h.last) + "/" +
             std::to_string(h.count);
    };
    if (o.childOf.parent) place(o.childLink, o.childOf);
    if (o.parentOf.count) list(o.parentLink, o.parentOf);
    if (const auto* e = o.extra()) {
      for (const auto& m : e->moreChildOf) place(m.link, m.node);
      for (const auto& m : e->moreParentOf) list(m.link, m.head);
      for (std::uint16_t k : e->inverseKinds) out += " inverse " + std::to_string(k) + "/" + std::to_string(s.inverse(k, o.id));
    }
    out += "\n";
  });
  return out;
}
std::string keyedShape(const Store& s) {
  std::string out;
  auto entry = [&](const KeyEntry* e) {
    out += " " + std::to_string(e->list()->kind()) + "/" + std::to_string(e->list()->owner()) + "/" +
           std::string(e->key());
  };
  s.forEachObject([&](const Object& o) {
    out += std::to_string(o.id) + ":";
    if (const KeyEntry* e = o.keyed()) entry(e);
    for (const KeyEntry* e : o.moreKeyed()) entry(e);
    if (const auto* x = o.extra())
      for (std::uint16_t k : x->ownedKeyKinds) out += " owns " + std::to_string(k);
    out += "\n";
  });
  return out;
}

constexpr std::uint16_t kMember = 2, kSecond = 3, kTop = 1, kAlso = 4;  // link kinds
constexpr std::uint16_t kNames = 201, kTyped = 202;                    // key kinds
constexpr std::uint16_t kPair = 240;                                   // inverse link kind

// The part checks of the lazily built store: refuse one object, one list.
std::uint64_t g_refusedObject = 0;
std::uint64_t g_refusedListOwner = 0;
std::uint32_t g_objectChecks = 0;
std::uint32_t refuseObject(const Store& s, const Object& o) {
  ++g_objectChecks;
  // A check may read other parts: the owner's page is built for it.
  if (o.owner && !s.find(o.owner)) return RES_NOT_FOUND;
  return o.id == g_refusedObject ? RES_DB_INCONSISTENT : 0;
}
std::uint32_t refuseList(const Store&, const KeyList& l) {
  return l.owner() == g_refusedListOwner ? RES_DB_INCONSISTENT : 0;
}

// The original store (a named database, built through the tms_ functions)
// and, current during the test, a store loaded lazily from its rows.
class StoreLazy : public Fixture {
 public:
  void SetUp() override {
    Fixture::SetUp();
    g_refusedObject = g_refusedListOwner = 0;
    g_objectChecks = 0;
    static int databases = 0;
    ASSERT_EQ(id(tms_DatabaseConnect(("lazy-original-" + std::to_string(++databases)).c_str())), 0u);
    Tx tx;
    auto make = [&](std::uint16_t kind, std::uint64_t owner) {
      std::uint64_t x = 0;
      EXPECT_EQ(id(tms_ObjectCreate(tx.h(), kind, 48, owner, &x)), 0u);
      void* bytes = nullptr;
      EXPECT_EQ(id(tms_ObjectWrite(tx.h(), x, &bytes)), 0u);
      static_cast<std::uint8_t*>(bytes)[20] = static_cast<std::uint8_t>(x * 7);
      return x;
    };
    // Fillers up to the next page, so that what follows spans pages.
    auto nextPage = [&] {
      const std::uint64_t p = pageOf(quassel_ctl_NextId());
      while (pageOf(quassel_ctl_NextId()) == p) make(OK_PROPERTY, 0);
    };
    auto link = [&](std::uint16_t l, std::uint64_t child, std::uint64_t parent) {
      EXPECT_EQ(id(tms_PcLinkInsert(tx.h(), l, child, 0, parent, 0)), 0u);
    };
    nextPage();
    root = make(OK_CPU, 0);
    chartA = make(OK_CHART, root);
    chartB = make(OK_CHART, root);
    link(kTop, chartA, root);
    link(kTop, chartB, root);
    link(kAlso, chartB, root);  // a second list of root, a second place of chartB
    for (int i = 0; i < 3; ++i) blocks.push_back(make(OK_BLOCK, chartA));
    nextPage();
    for (int i = 0; i < 2; ++i) blocks.push_back(make(OK_BLOCK, chartA));
    nextPage();
    blocks.push_back(make(OK_BLOCK, chartA));
    for (std::uint64_t b : blocks) link(kMember, b, chartA);  // one list over three pages
    link(kSecond, blocks[3], chartB);
    EXPECT_EQ(id(tms_InverseLinkSet(tx.h(), kPair, blocks[0], blocks[5])), 0u);  // pages 1 and 3
    EXPECT_EQ(id(tms_InverseLinkSet(tx.h(), kPair, blocks[3], blocks[4])), 0u);  // both on page 2
    EXPECT_EQ(id(tms_KeySet(tx.h(), root, kNames, "A", chartA)), 0u);
    EXPECT_EQ(id(tms_KeySet(tx.h(), root, kNames, "B", chartB)), 0u);
    const char data[TMS_KEY_DATA] = "entry data";
    EXPECT_EQ(id(tms_KeyUpdate(tx.h(), root, kNames, "B", chartB, data)), 0u);
    for (std::size_t i = 0; i < blocks.size(); ++i)
      EXPECT_EQ(id(tms_KeySet(tx.h(), chartA, kTyped, ("b" + std::to_string(i)).c_str(), blocks[i])), 0u);
    EXPECT_EQ(id(tms_KeySet(tx.h(), chartB, kTyped, "b3", blocks[3])), 0u);  // blocks[3] named twice
    tx.commit();
    originalDump = quassel_ctl_Dump();
    originalShape = shape(talvex::quassel::store());
    rows = std::make_unique<Rows>(talvex::quassel::store());
    ASSERT_EQ(id(tms_DatabaseConnect("")), 0u);
  }
  void TearDown() override {
    EXPECT_EQ(id(tms_DatabaseDisconnect()), 0u);
    Fixture::TearDown();
  }
  // Loads the current (empty) store lazily from the rows; the source is
  // handed back for the damage to arm before the first read.
  TestSource& loadLazily(bool checks = false) {
    auto source = std::make_unique<TestSource>(*rows);
    TestSource& at = *source;
    Store& s = talvex::quassel::store();
    if (checks) s.setPartChecks(refuseObject, refuseList);
    EXPECT_EQ(s.loadLazily(std::move(source)), 0u);
    return at;
  }
  static std::vector<std::uint8_t> record(std::uint64_t object, std::uint32_t* error = nullptr) {
    Tx tx(TM_READ);
    const void* bytes = nullptr;
    std::uint32_t e = id(tms_ObjectRead(tx.h(), object, &bytes));
    if (error) *error = e;
    std::uint32_t size = 0;
    if (e || id(tms_ObjectSizeGet(object, &size))) return {};
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    return {b, b + size};
  }
  // The children of parent over link in order, and the answer that ended the walk.
  static std::vector<std::uint64_t> children(std::uint16_t link, std::uint64_t parent, std::uint32_t* end) {
    Tx tx(TM_READ);
    std::vector<std::uint64_t> out;
    alignas(8) std::uint8_t cursor[8] = {};
    for (std::int32_t mode = MODE_FIRST; out.size() < 50; mode = MODE_NEXT) {
      std::uint64_t c = 0;
      std::uint32_t e = id(tms_PcLinkNext(tx.h(), mode, link, parent, cursor, &c));
      if (e != 0 && e != TMS_LINK_LAST) {
        *end = e;
        break;
      }
      out.push_back(c);
      if (e == TMS_LINK_LAST) {
        *end = e;
        break;
      }
    }
    return out;
  }
  static std::uint32_t keyFind(std::uint64_t owner, std::uint16_t kind, const char* key, std::uint64_t* named) {
    Tx tx(TM_READ);
    return id(tms_KeyFind(tx.h(), owner, kind, key, nullptr, named));
  }
  static std::uint32_t inverseOf(std::uint64_t object, std::uint64_t* other) {
    Tx tx(TM_READ);
    return id(tms_InverseLinkGet(tx.h(), kPair, object, other));
  }
  std::string expectedKeyed() {
    // What keyedShape shows of a store loaded eagerly from the rows: the
    // alteration flags' rows go into the flags, not into entries naming objects.
    std::map<std::uint64_t, std::string> named, owns;
    std::map<std::uint64_t, std::set<std::uint16_t>> owned;
    for (const auto& [k, l] : rows->lists)
      for (const auto& e : l.entries) {
        if (k.first == KK_ALTERATION_FLAGS) continue;
        if (owned[k.second].insert(k.first).second) owns[k.second] += " owns " + std::to_string(k.first);
        named[e.id] += " " + std::to_string(k.first) + "/" + std::to_string(k.second) + "/" +
                       std::string(l.texts.data() + e.textAt, e.textSize);
      }
    std::string out;
    for (const auto& [p, c] : rows->pages)
      for (const PartObject& o : c.objects) out += std::to_string(o.id) + ":" + named[o.id] + owns[o.id] + "\n";
    return out;
  }

  std::uint64_t root = 0, chartA = 0, chartB = 0;
  std::vector<std::uint64_t> blocks;  // children of chartA over kMember: 3 on one page, 2 on the next, 1 after
  std::string originalDump, originalShape;
  std::unique_ptr<Rows> rows;
};

TEST_F(StoreLazy, AReadBuildsOnlyThePartItNeedsAndAnswersAsTheOriginal) {
  loadLazily();
  EXPECT_EQ(quassel_ctl_Lazy(), 1);
  EXPECT_EQ(quassel_ctl_LazyPagesBuilt(), 0u);
  EXPECT_EQ(quassel_ctl_ObjectCount(), rows->objects);  // the source's count, nothing built

  // One object: its page only.
  EXPECT_FALSE(record(blocks[4]).empty());
  EXPECT_EQ(quassel_ctl_LazyPagesBuilt(), 1u);
  EXPECT_EQ(record(blocks[4])[20], static_cast<std::uint8_t>(blocks[4] * 7));
  EXPECT_EQ(quassel_ctl_LazyListsBuilt(), 0u);

  // One key list: that list only (no page: the entry names an id).
  std::uint64_t named = 0;
  EXPECT_EQ(keyFind(root, kNames, "B", &named), 0u);
  EXPECT_EQ(named, chartB);
  EXPECT_EQ(quassel_ctl_LazyListsBuilt(), 1u);
  EXPECT_EQ(keyFind(root, kNames, "C", &named), TMS_KEY_NOT_FOUND);
  EXPECT_EQ(keyFind(chartB, kNames, "B", &named), TMS_KEY_NOT_FOUND);  // no such list: nothing built
  EXPECT_EQ(quassel_ctl_LazyListsBuilt(), 1u);
  EXPECT_EQ(quassel_ctl_LazyPagesBuilt(), 1u);

  // A list's size, asked of its owner (which has no other extras).
  {
    Tx tx(TM_READ);
    std::uint32_t n = 0;
    EXPECT_EQ(id(tms_KeyCountGet(tx.h(), chartA, kTyped, &n)), 0u);
    EXPECT_EQ(n, blocks.size());
  }
  // A walk over a list across three pages builds them as it goes.
  std::uint32_t end = 0;
  EXPECT_EQ(children(kMember, chartA, &end), blocks);
  EXPECT_EQ(end, TMS_LINK_LAST);
  EXPECT_EQ(quassel_ctl_LazyPagesBuilt(), 3u);
  // An inverse link whose other end lies in a page built by the look-up.
  std::uint64_t other = 0;
  EXPECT_EQ(inverseOf(blocks[5], &other), 0u);
  EXPECT_EQ(other, blocks[0]);
  EXPECT_EQ(quassel_ctl_ObjectCount(), rows->objects);
  EXPECT_EQ(quassel_ctl_Lazy(), 1);
}

TEST_F(StoreLazy, LoadAllGivesTheStoreAnEagerLoadGives) {
  loadLazily(true);
  EXPECT_EQ(record(blocks[1])[20], static_cast<std::uint8_t>(blocks[1] * 7));  // one page built before
  Store& s = talvex::quassel::store();
  EXPECT_EQ(s.loadAll(), 0u);
  EXPECT_EQ(quassel_ctl_Lazy(), 0);
  EXPECT_EQ(g_objectChecks, rows->objects);  // every object checked once
  EXPECT_EQ(quassel_ctl_Dump(), originalDump);
  EXPECT_EQ(shape(s), originalShape);
  EXPECT_EQ(keyedShape(s), expectedKeyed());
  EXPECT_EQ(quassel_ctl_ObjectCount(), rows->objects);
  // The id sets by kind and the counts below objects, as an eager load leaves them.
  Tx tx(TM_READ);
  std::int32_t n = 0;
  EXPECT_EQ(id(tms_ObjectsCount(tx.h(), chartA, OK_BLOCK, &n)), 0u);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(id(tms_ObjectsCount(tx.h(), 0, OK_CHART, &n)), 0u);
  EXPECT_EQ(n, 2);
}

// A source whose key list (chartA, kTyped), handed out entry by entry, goes
// wrong at one entry (as a list of the image whose checksum fails once its
// last byte is read, after its entries were handed out), and that refuses
// the list read whole.
class CutSource : public TestSource {
 public:
  enum class How { kFails, kBackward, kNoId };
  CutSource(const Rows& r, std::uint64_t owner, std::size_t at, How how)
      : TestSource(r), list_{kTyped, owner}, at_(at), how_(how) {
    refusedLists.insert(list_);
  }
  std::uint32_t eachKey(std::uint64_t owner, std::uint16_t kind, const KeyPut& put,
                        KeyListContents* room) override {
    if (std::make_pair(kind, owner) != list_) return TestSource::eachKey(owner, kind, put, room);
    const KeyListContents& l = rows.lists.at(list_);
    auto text = [&](std::size_t i) {
      return std::string_view(l.texts.data() + l.entries[i].textAt, l.entries[i].textSize);
    };
    for (std::size_t i = 0; i < l.entries.size(); ++i) {
      std::string_view t = text(i);
      std::uint64_t named = l.entries[i].id;
      if (i == at_) {
        if (how_ == How::kFails) return TMS_DB_DAMAGED;
        if (how_ == How::kBackward) t = text(i - 2);  // before the entry handed out last
        if (how_ == How::kNoId) named = 0;
      }
      if (std::uint32_t e = put(t, named, l.entries[i].data)) return e;
    }
    return 0;
  }

 private:
  std::pair<std::uint16_t, std::uint64_t> list_;
  std::size_t at_;
  How how_;
};

// The whole build puts a key list's entries into the store as the source
// hands them out. A list that goes wrong part way through (its read fails,
// an entry comes before the one handed out last, an entry names no object) fails the whole build:
// nothing of the list is left, the part-by-part build that follows names the
// list's failure, and the other lists and every page read as they are.
TEST_F(StoreLazy, AKeyListThatGoesWrongPartWayThroughTheWholeBuildLeavesNothingOfIt) {
  struct Case {
    const char* what;
    CutSource::How how;
  };
  const Case cases[] = {{"the read fails", CutSource::How::kFails},
                        {"an entry out of order", CutSource::How::kBackward},
                        {"an entry names no object", CutSource::How::kNoId}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(id(tms_DatabaseConnect("")), 0u);  // an empty store of its own
    Store& s = talvex::quassel::store();
    s.setPartChecks(refuseObject, refuseList);
    ASSERT_EQ(s.loadLazily(std::make_unique<CutSource>(*rows, chartA, 3, c.how)), 0u);
    EXPECT_EQ(s.loadAll(), TMS_DB_DAMAGED);
    EXPECT_EQ(quassel_ctl_Lazy(), 1);
    EXPECT_EQ(s.lazyPagesBuilt(), rows->pageEnd) << "every page built part by part";
    std::uint64_t named = 0;
    EXPECT_EQ(keyFind(chartA, kTyped, "b0", &named), TMS_DB_DAMAGED) << "no entry of the list is read";
    EXPECT_EQ(keyFind(chartA, kTyped, "b2", &named), TMS_DB_DAMAGED);
    EXPECT_EQ(keyFind(root, kNames, "B", &named), 0u);
    EXPECT_EQ(named, chartB);
    EXPECT_EQ(keyFind(chartB, kTyped, "b3", &named), 0u);
    EXPECT_EQ(named, blocks[3]);
    EXPECT_EQ(record(blocks[5])[20], static_cast<std::uint8_t>(blocks[5] * 7));
    EXPECT_EQ(quassel_ctl_ObjectCount(), rows->objects);
  }
}

TEST_F(StoreLazy, AChangeBuildsWhatItTouchesThenCommitsAbortsAndUndoesAsAlways) {
  loadLazily();
  std::uint64_t made = 0;
  {
    Tx tx;
    EXPECT_EQ(id(tms_ObjectCreate(tx.h(), OK_BLOCK, 48, chartA, &made)), 0u);
    EXPECT_EQ(quassel_ctl_Lazy(), 1);
    EXPECT_EQ(id(tms_PcLinkInsert(tx.h(), kMember, made, blocks[2], chartA, 0)), 0u);
    tx.abort();
  }
  EXPECT_EQ(quassel_ctl_Dump(), originalDump);
  {
    Tx tx;
    EXPECT_EQ(id(tms_PcLinkDelete(tx.h(), kMember, blocks[3], nullptr)), 0u);
    EXPECT_EQ(id(tms_KeyDelete(tx.h(), chartB, kTyped, "b3", blocks[3])), 0u);
    tx.commit();
  }
  std::vector<std::uint64_t> rest = blocks;
  rest.erase(rest.begin() + 3);
  std::uint32_t end = 0;
  EXPECT_EQ(children(kMember, chartA, &end), rest);
  std::uint32_t done = 0;
  EXPECT_EQ(id(tms_ObjectUndoRedo(0xFFFF, TMS_UNDO, 1, &done)), 0u);
  EXPECT_EQ(done, 1u);
  EXPECT_EQ(quassel_ctl_Dump(), originalDump);
}

// The damage a source or a check can hold. Each arms it on the source
// before the first read, names a read that meets it (an object's page, or
// the key list (chartA, kTyped)) and reads of sound parts made before and
// after it.
struct Damage {
  const char* name;
  std::function<void(StoreLazy&, TestSource&)> arm;
  std::function<std::uint64_t(StoreLazy&)> damaged;  // an object in the damaged part (0: the list is)
  std::function<std::uint64_t(StoreLazy&)> sound;    // an object read before it, in a sound part
  std::uint32_t error;
  bool checks = false;  // the part checks are on
};

PartObject& objectIn(Rows& rows, std::uint64_t object) {
  for (PartObject& o : rows.pages.at(pageOf(object)).objects)
    if (o.id == object) return o;
  throw std::logic_error("no such object");
}

const std::vector<Damage>& damages() {
  static const std::vector<Damage> table = {
      {"page refused by the source",
       [](StoreLazy& f, TestSource& src) { src.refusedPages.insert(pageOf(f.blocks[3])); },
       [](StoreLazy& f) { return f.blocks[4]; }, [](StoreLazy& f) { return f.blocks[0]; }, TMS_DB_DAMAGED},
      {"key list refused by the source",
       [](StoreLazy& f, TestSource& src) { src.refusedLists.insert({kTyped, f.chartA}); },
       [](StoreLazy&) { return std::uint64_t{0}; }, [](StoreLazy& f) { return f.blocks[0]; }, TMS_DB_DAMAGED},
      // blocks[3] says its prev is blocks[1], whose next is blocks[2].
      {"a prev whose next is another child",
       [](StoreLazy& f, TestSource& src) { src.rows.child(f.blocks[3], kMember).prev = f.blocks[1]; },
       [](StoreLazy& f) { return f.blocks[3]; }, [](StoreLazy& f) { return f.blocks[0]; }, TMS_DB_DAMAGED},
      // The last child leads back to one before it, which leads back to it:
      // the pages of the loop check with each other, the head's do not.
      {"a list that loops",
       [](StoreLazy& f, TestSource& src) {
         src.rows.child(f.blocks[5], kMember).next = f.blocks[3];
         src.rows.child(f.blocks[3], kMember).prev = f.blocks[5];
       },
       [](StoreLazy& f) { return f.chartA; }, [](StoreLazy& f) { return f.blocks[5]; }, TMS_DB_DAMAGED},
      {"an inverse link without its pair",
       [](StoreLazy& f, TestSource& src) { objectIn(src.rows, f.blocks[5]).inverseCount = 0; },
       [](StoreLazy& f) { return f.blocks[5]; }, [](StoreLazy& f) { return f.blocks[0]; }, TMS_DB_DAMAGED},
      {"an object a part check refuses", [](StoreLazy& f, TestSource&) { g_refusedObject = f.blocks[4]; },
       [](StoreLazy& f) { return f.blocks[3]; }, [](StoreLazy& f) { return f.blocks[0]; }, RES_DB_INCONSISTENT,
       true},
      {"a key list a part check refuses", [](StoreLazy& f, TestSource&) { g_refusedListOwner = f.chartA; },
       [](StoreLazy&) { return std::uint64_t{0}; }, [](StoreLazy& f) { return f.blocks[0]; }, RES_DB_INCONSISTENT,
       true},
  };
  return table;
}

class StoreLazyDamage : public StoreLazy, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(StoreLazyDamage, ReadsNeedingThePartFailChangesFailSoundPartsWork) {
  const Damage& d = damages()[GetParam()];
  SCOPED_TRACE(d.name);
  TestSource& src = loadLazily(d.checks);
  d.arm(*this, src);
  const std::uint64_t sound = d.sound(*this);
  EXPECT_EQ(record(sound)[20], static_cast<std::uint8_t>(sound * 7));
  const std::uint64_t damaged = d.damaged(*this);
  for (int again = 0; again < 2; ++again) {  // the first read that needs it, and a later one
    if (damaged) {
      std::uint32_t e = 0;
      EXPECT_TRUE(record(damaged, &e).empty());
      EXPECT_EQ(e, d.error);
      std::uint16_t kind = 0;
      EXPECT_EQ(id(tms_ObjectTypeGet(damaged, &kind)), d.error);
      std::uint32_t end = 0;
      std::vector<std::uint64_t> walked = children(kMember, chartA, &end);
      EXPECT_EQ(end, d.error);
      EXPECT_LT(walked.size(), blocks.size());
    } else {
      std::uint64_t named = 0;
      EXPECT_EQ(keyFind(chartA, kTyped, "b1", &named), d.error);
    }
  }
  // Other parts keep working.
  EXPECT_EQ(record(sound)[20], static_cast<std::uint8_t>(sound * 7));
  std::uint64_t named = 0;
  EXPECT_EQ(keyFind(root, kNames, "B", &named), 0u);
  EXPECT_EQ(named, chartB);
  // A deletion that needs the damaged part (chartA's: its children and its
  // own key list) answers the damage and changes nothing; so do deletions
  // that build every part (their source cannot tell which lists name them).
  const std::string before = quassel_ctl_Dump();
  {
    Tx tx;
    EXPECT_EQ(id(tms_ObjectDelete(tx.h(), chartA)), d.error);
    EXPECT_EQ(quassel_ctl_JournalSize(), 0u);
    src.tellsNaming = false;
    EXPECT_EQ(id(tms_ObjectDelete(tx.h(), sound)), d.error);
    EXPECT_EQ(id(tms_ObjectDelete(tx.h(), chartB)), d.error);
    EXPECT_EQ(quassel_ctl_JournalSize(), 0u);
    tx.commit();
  }
  EXPECT_EQ(quassel_ctl_Lazy(), 1);
  EXPECT_EQ(quassel_ctl_ObjectCount(), rows->objects);
  EXPECT_EQ(talvex::quassel::store().loadAll(), d.error);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

INSTANTIATE_TEST_SUITE_P(Parts, StoreLazyDamage, ::testing::Range<std::size_t>(0, damages().size()));

// ---- the server's model, checked part by part -------------------------------

// The rows loaded at once, as an open loads every row of a folder's image:
// the objects, each parent's list rebuilt from its children's next pointers
// (the prev and the heads are what such a load rebuilds), inverse directions
// in pairs, the key entries, then (modelChecks) the model checks over every
// part. 0, or TMS_DB_DAMAGED where the load or the checks refuse the rows.
std::uint32_t eagerLoad(const Rows& rows, bool modelChecks = true) {
  Store s;
  struct Place {
    std::uint64_t parent, next;
  };
  std::map<std::uint16_t, std::map<std::uint64_t, Place>> places;  // by link kind, then child
  std::vector<std::tuple<std::uint16_t, std::uint64_t, std::uint64_t>> inverses;
  for (const auto& [p, c] : rows.pages)
    for (const PartObject& o : c.objects) {
      if (s.loadObject(o.id, o.kind, o.owner, c.records.data() + o.recordAt, o.recordSize)) return TMS_DB_DAMAGED;
      for (std::uint32_t a = 0; a < o.childCount; ++a) {
        const auto& x = c.children[o.childAt + a];
        places[x.link][o.id] = {x.parent, x.next};
      }
      for (std::uint32_t a = 0; a < o.inverseCount; ++a)
        inverses.emplace_back(c.inverses[o.inverseAt + a].kind, o.id, c.inverses[o.inverseAt + a].other);
    }
  for (const auto& [link, group] : places) {
    std::set<std::uint64_t> named;  // children some other child names as its next
    for (const auto& [child, at] : group) {
      if (!at.next) continue;
      auto it = group.find(at.next);
      if (it == group.end() || it->second.parent != at.parent || !named.insert(at.next).second) return TMS_DB_DAMAGED;
    }
    std::size_t placed = 0;
    for (const auto& [child, at] : group) {
      if (named.count(child)) continue;
      std::vector<std::uint64_t> ordered;
      for (std::uint64_t c = child; c; c = group.at(c).next) ordered.push_back(c);
      placed += ordered.size();
      if (s.loadChildren(link, at.parent, ordered)) return TMS_DB_DAMAGED;
    }
    if (placed != group.size()) return TMS_DB_DAMAGED;
  }
  for (const auto& [kind, object, other] : inverses)
    if (s.loadInverse(kind, object, other)) return TMS_DB_DAMAGED;
  for (const auto& [kind, object, other] : inverses)
    if (s.inverse(kind, other) != object) return TMS_DB_DAMAGED;
  for (const auto& [k, l] : rows.lists)
    for (const auto& e : l.entries)
      if (s.loadKey(k.second, k.first, std::string_view(l.texts.data() + e.textAt, e.textSize), e.id, e.data))
        return TMS_DB_DAMAGED;
  return modelChecks ? talvex::quassel::model_checks::loadedRowsCheck(s) : 0;
}

constexpr std::uint16_t kFillerLink = 0x7E01;  // a link kind the model leaves alone

// A plant built through the exports in a named database (a CPU, one chart
// on a page of its own, the other chart on the next), and objects the model
// has no rule for: child1 and spare on the first chart's page, child2 on the
// second's, and on a page after them their parent, whose list holds child1
// and child2, those two also joined by an inverse link. Its rows, as a
// source hands them out, load lazily into the current store with the
// server's model checks.
class StoreLazyModel : public Fixture {
 public:
  void SetUp() override {
    Fixture::SetUp();
    static int databases = 0;
    ASSERT_EQ(id(tms_DatabaseConnect(("lazy-model-" + std::to_string(++databases)).c_str())), 0u);
    plant = tvtest::makePlant(CF_Y5);
    auto filler = [&] {
      Tx tx;
      std::uint64_t x = 0;
      EXPECT_EQ(id(tms_ObjectCreate(tx.h(), OK_PROPERTY, 48, 0, &x)), 0u);
      void* bytes = nullptr;
      EXPECT_EQ(id(tms_ObjectWrite(tx.h(), x, &bytes)), 0u);
      static_cast<std::uint8_t*>(bytes)[20] = static_cast<std::uint8_t>(x * 7);
      tx.commit();
      return x;
    };
    auto nextPage = [&] {
      const std::uint64_t p = pageOf(quassel_ctl_NextId());
      while (pageOf(quassel_ctl_NextId()) == p) filler();
    };
    nextPage();
    chartA = tvtest::makeChart(plant.cpu, "FIC_1");
    child1 = filler();
    spare = filler();
    nextPage();
    chartB = tvtest::makeChart(plant.cpu, "FIC_2");
    child2 = filler();
    nextPage();
    parent = filler();
    unused = quassel_ctl_NextId();
    {
      Tx tx;
      EXPECT_EQ(id(tms_PcLinkInsert(tx.h(), kFillerLink, child1, 0, parent, 0)), 0u);
      EXPECT_EQ(id(tms_PcLinkInsert(tx.h(), kFillerLink, child2, child1, parent, 0)), 0u);
      EXPECT_EQ(id(tms_InverseLinkSet(tx.h(), kPair, child1, child2)), 0u);
      tx.commit();
    }
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(quassel_ctl_ModelFaults(), std::string());
    ASSERT_NE(pageOf(plant.cpu), pageOf(chartA));
    ASSERT_EQ(pageOf(spare), pageOf(chartA));
    ASSERT_EQ(pageOf(child2), pageOf(chartA) + 1);
    ASSERT_EQ(pageOf(unused), pageOf(chartA) + 2);
    originalDump = quassel_ctl_Dump();
    rows = std::make_unique<Rows>(talvex::quassel::store());
    ASSERT_EQ(id(tms_DatabaseConnect("")), 0u);
  }
  void TearDown() override {
    EXPECT_EQ(id(tms_DatabaseDisconnect()), 0u);
    Fixture::TearDown();
  }
  // The current (empty) store loaded lazily from rows, checked by the model.
  // (tellsNaming: whether the source tells which lists name an object.)
  static void loadLazily(const Rows& from, bool tellsNaming = true) {
    Store& s = talvex::quassel::store();
    s.setPartChecks(talvex::quassel::model_checks::objectPartCheck, talvex::quassel::model_checks::keyListPartCheck);
    auto source = std::make_unique<TestSource>(from);
    source->tellsNaming = tellsNaming;
    EXPECT_EQ(s.loadLazily(std::move(source)), 0u);
  }
  // A read of a filler: its record's error id, 0 only when it holds what was written.
  static std::uint32_t readFiller(std::uint64_t object) {
    std::uint32_t e = 0;
    const std::vector<std::uint8_t> bytes = StoreLazy::record(object, &e);
    if (e) return e;
    return bytes.size() > 20 && bytes[20] == static_cast<std::uint8_t>(object * 7) ? 0 : RES_NOT_FOUND;
  }
  // A read of the CPU's chart list as a path's look-up reads it, the CPU
  // first (whose kind tells whether the model rules its lists): the first
  // chart found by its name.
  std::uint32_t readChartList() const {
    if (StoreLazy::record(plant.cpu).empty()) return RES_NOT_FOUND;
    std::uint64_t named = 0;
    const std::uint32_t e = StoreLazy::keyFind(plant.cpu, KK_CHART, "FIC_1", &named);
    return e ? e : named == chartA ? 0 : RES_NOT_FOUND;
  }
  // The entry (text, id) of the CPU's chart list in rows; null when none.
  talvex::quassel::PartKey* chartKey(Rows& r, const char* text) {
    KeyListContents& l = r.lists.at({KK_CHART, plant.cpu});
    for (auto& e : l.entries)
      if (std::string_view(l.texts.data() + e.textAt, e.textSize) == text) return &e;
    return nullptr;
  }

  tvtest::Plant plant;
  std::uint64_t chartA = 0, chartB = 0, parent = 0, child1 = 0, child2 = 0, spare = 0, unused = 0;
  std::string originalDump;
  std::unique_ptr<Rows> rows;
};

TEST_F(StoreLazyModel, AKeyListIsBuiltAloneAndEveryPairIsCheckedOnceBothSidesAre) {
  loadLazily(*rows);
  Store& s = talvex::quassel::store();
  // The CPU's chart list: that list only, none of the pages its entries name.
  ASSERT_NE(s.keys(plant.cpu, KK_CHART), nullptr);
  EXPECT_EQ(s.lazyListsBuilt(), 1u);
  EXPECT_EQ(s.lazyPagesBuilt(), 0u);
  EXPECT_EQ(readChartList(), 0u);
  EXPECT_EQ(s.lazyListsBuilt(), 1u);
  // The second chart: its page alone. Its check waits for the pages of its
  // owners and parent and for its own keys; none is built for it.
  const std::size_t before = s.lazyPagesBuilt();
  EXPECT_EQ(readFiller(child2), 0u);
  EXPECT_EQ(s.lazyListsBuilt(), 1u);
  const std::size_t pages = s.lazyPagesBuilt();
  EXPECT_EQ(pages, before + 1);
  EXPECT_FALSE(StoreLazy::record(chartB).empty());
  EXPECT_EQ(s.lazyPagesBuilt(), pages);
  // The rest, all at once: the store the rows came from.
  EXPECT_EQ(s.loadAll(), 0u);
  EXPECT_EQ(quassel_ctl_Lazy(), 0);
  EXPECT_EQ(quassel_ctl_Dump(), originalDump);
  EXPECT_EQ(quassel_ctl_ModelFaults(), std::string());
  EXPECT_EQ(eagerLoad(*rows), 0u);
}

// A chart's page read first: built alone. The checks of its objects wait for
// the pages of the CPU and project above them, which nothing built yet.
TEST_F(StoreLazyModel, APageIsBuiltAloneWhileTheOwnersItsChecksReadAreNot) {
  loadLazily(*rows);
  Store& s = talvex::quassel::store();
  ASSERT_NE(pageOf(chartB), pageOf(plant.cpu));
  EXPECT_EQ(readFiller(child2), 0u);
  EXPECT_EQ(s.lazyPagesBuilt(), 1u);
  EXPECT_EQ(s.lazyListsBuilt(), 0u);
  EXPECT_FALSE(StoreLazy::record(plant.cpu).empty());
  EXPECT_EQ(s.lazyPagesBuilt(), 2u);
  EXPECT_EQ(s.loadAll(), 0u);
  EXPECT_EQ(quassel_ctl_Dump(), originalDump);
  EXPECT_EQ(quassel_ctl_ModelFaults(), std::string());
}

// Damage of a pair of two parts, each part sound by itself. side: the list
// (0) or a filler whose page is the part.
struct PairDamage {
  const char* name;
  std::function<void(StoreLazyModel&, Rows&)> spoil;
  std::function<std::uint64_t(StoreLazyModel&)> sideA, sideB;
  bool eagerSees = true;  // the load of every row refuses it too
};

const std::vector<PairDamage>& pairDamages() {
  auto list = [](StoreLazyModel&) { return std::uint64_t{0}; };
  auto firstPage = [](StoreLazyModel& f) { return f.child1; };
  auto secondPage = [](StoreLazyModel& f) { return f.child2; };
  auto parentPage = [](StoreLazyModel& f) { return f.parent; };
  static const std::vector<PairDamage> table = {
      // child2 says it hangs under spare; child1's next is child2.
      {"a place", [](StoreLazyModel& f, Rows& r) { r.child(f.child2, kFillerLink).parent = f.spare; }, firstPage,
       secondPage},
      // The list's last is child1, whose next is child2. A load of every row
      // rebuilds the heads from the places, so it does not see this.
      {"a head",
       [](StoreLazyModel& f, Rows& r) {
         PageContents& c = r.pages.at(pageOf(f.parent));
         c.heads[objectIn(r, f.parent).headAt].last = f.child1;
       },
       parentPage, firstPage, false},
      // child2 says it is the first (and the list's head agrees), while
      // child1, also first, names child2 as its next: only child1's pairs
      // show it. A load of every row rebuilds prev and heads: it does not.
      {"a list with two firsts",
       [](StoreLazyModel& f, Rows& r) {
         r.child(f.child2, kFillerLink).prev = 0;
         r.pages.at(pageOf(f.parent)).heads[objectIn(r, f.parent).headAt].first = f.child2;
       },
       firstPage, secondPage, false},
      {"an inverse direction",
       [](StoreLazyModel& f, Rows& r) {
         PageContents& c = r.pages.at(pageOf(f.child2));
         c.inverses[objectIn(r, f.child2).inverseAt].other = f.spare;
       },
       firstPage, secondPage},
      {"a key entry naming no object",
       [](StoreLazyModel& f, Rows& r) {
         KeyListContents& l = r.lists.at({KK_CHART, f.plant.cpu});
         l.entries.push_back({static_cast<std::uint32_t>(l.texts.size()), 5, f.unused, {}});
         l.texts.insert(l.texts.end(), {'G', 'H', 'O', 'S', 'T'});
       },
       list, parentPage},
      {"a key entry naming an object of another kind",
       [](StoreLazyModel& f, Rows& r) { f.chartKey(r, "FIC_2")->id = f.child2; }, list, secondPage},
      {"a record's name that its key does not say",
       [](StoreLazyModel& f, Rows& r) {
         PageContents& c = r.pages.at(pageOf(f.chartB));
         std::memcpy(c.records.data() + objectIn(r, f.chartB).recordAt + talvex::rec::chart::name.off, "FIC_9", 5);
       },
       list, secondPage},
      {"an object without the key entry it must have",
       [](StoreLazyModel& f, Rows& r) {
         KeyListContents& l = r.lists.at({KK_CHART, f.plant.cpu});
         l.entries.erase(l.entries.begin() + (f.chartKey(r, "FIC_2") - l.entries.data()));
       },
       list, secondPage},
  };
  return table;
}

class StoreLazyPairDamage : public StoreLazyModel,
                            public ::testing::WithParamInterface<std::tuple<std::size_t, bool>> {};

// Either side built first: its read answers as the sound store does; the
// read that builds the other answers TMS_DB_DAMAGED, and so does every later
// one; the first side still reads; a deletion that builds every part and loadAll answer the damage
// and change nothing. The load of every row refuses the same rows.
TEST_P(StoreLazyPairDamage, TheReadThatBuildsTheSecondSideAnswersTheDamage) {
  const auto [at, bFirst] = GetParam();
  const PairDamage& d = pairDamages()[at];
  SCOPED_TRACE(std::string(d.name) + (bFirst ? ", second side first" : ", first side first"));
  Rows spoiled = *rows;
  d.spoil(*this, spoiled);
  loadLazily(spoiled, false);
  const std::uint64_t first = bFirst ? d.sideB(*this) : d.sideA(*this);
  const std::uint64_t second = bFirst ? d.sideA(*this) : d.sideB(*this);
  auto read = [&](std::uint64_t side) { return side ? readFiller(side) : readChartList(); };
  EXPECT_EQ(read(first), 0u);
  EXPECT_EQ(read(second), TMS_DB_DAMAGED);
  EXPECT_EQ(read(second), TMS_DB_DAMAGED);
  EXPECT_EQ(read(first), 0u);
  {
    Tx tx;
    // A deletion needs every key entry naming the object: where the source
    // cannot tell which lists hold one, it builds every part.
    EXPECT_EQ(id(tms_ObjectDelete(tx.h(), chartA)), TMS_DB_DAMAGED);
    EXPECT_EQ(quassel_ctl_JournalSize(), 0u);
    tx.commit();
  }
  EXPECT_EQ(talvex::quassel::store().loadAll(), TMS_DB_DAMAGED);
  EXPECT_EQ(quassel_ctl_Lazy(), 1);
  EXPECT_EQ(quassel_ctl_ObjectCount(), rows->objects);
  EXPECT_EQ(read(second), TMS_DB_DAMAGED);
  EXPECT_EQ(eagerLoad(spoiled), d.eagerSees ? std::uint32_t{TMS_DB_DAMAGED} : 0u);
  // One side read, the other built with everything at once: refused there.
  ASSERT_EQ(id(tms_DatabaseConnect("")), 0u);
  loadLazily(spoiled);
  EXPECT_EQ(read(first), 0u);
  EXPECT_EQ(talvex::quassel::store().loadAll(), TMS_DB_DAMAGED);
  EXPECT_EQ(read(second), TMS_DB_DAMAGED);
  EXPECT_EQ(read(first), 0u);
  // Built first and at once (loadAll before any read): refused all the same,
  // the part that fails being the one built later part by part (pages in
  // order, then the lists), the other still read.
  ASSERT_EQ(id(tms_DatabaseConnect("")), 0u);
  loadLazily(spoiled);
  EXPECT_EQ(talvex::quassel::store().loadAll(), TMS_DB_DAMAGED);
  EXPECT_EQ(quassel_ctl_Lazy(), 1);
  const std::uint64_t a = d.sideA(*this), b = d.sideB(*this);
  const bool aLater = a == 0 || (b != 0 && pageOf(a) > pageOf(b));
  EXPECT_EQ(read(aLater ? a : b), TMS_DB_DAMAGED);
  EXPECT_EQ(read(aLater ? b : a), 0u);
}

INSTANTIATE_TEST_SUITE_P(Pairs, StoreLazyPairDamage,
                         ::testing::Combine(::testing::Range<std::size_t>(0, pairDamages().size()),
                                            ::testing::Bool()));

// ---- each parent's lists against the children naming it, at the whole build ----

// The list of object's children over link as its page holds it.
talvex::quassel::PartHead& headIn(Rows& rows, std::uint64_t object, std::uint16_t link) {
  PageContents& c = rows.pages.at(pageOf(object));
  const PartObject& o = objectIn(rows, object);
  for (std::uint32_t a = 0; a < o.headCount; ++a)
    if (c.heads[o.headAt + a].link == link) return c.heads[o.headAt + a];
  throw std::logic_error("no such list");
}

// Rows whose every pair checks, while a parent's list and the children that
// name it disagree: only the whole shows it. loadAll answers TMS_DB_DAMAGED,
// before any read or after the pages of the children read by themselves,
// and again later; the store stays lazy, its sound parts read, a deletion
// that builds every part (its source cannot tell which key lists name the
// object) changes nothing. The load of every row sees the rings (a child no chain
// reaches) but not a count: it rebuilds the heads from the next pointers.
// Children naming a parent without such a list fail their pages' pair checks
// already: those pages fail, and loadAll answers that (which page fails when
// one side is read first is the pair tests' matter: built at once only here).
TEST_F(StoreLazy, AListThatLeavesOutChildrenNamingItsParentIsDamageAtTheWholeBuild) {
  // chartA's list over kMember is blocks[0..5], over three pages.
  auto cutAfter = [](StoreLazy& f, Rows& r, std::size_t last) {
    r.child(f.blocks[last], kMember).next = 0;
    headIn(r, f.chartA, kMember).last = f.blocks[last];
    headIn(r, f.chartA, kMember).count = static_cast<std::uint32_t>(last + 1);
  };
  auto ring = [](StoreLazy& f, Rows& r, std::size_t from) {  // blocks[from..5] lead round
    r.child(f.blocks[from], kMember).prev = f.blocks[5];
    r.child(f.blocks[5], kMember).next = f.blocks[from];
  };
  struct Case {
    const char* what;
    std::function<void(StoreLazy&, Rows&)> spoil;
    std::uint32_t error;
    std::uint32_t eager;      // what the load of every row answers
    std::size_t walked;       // the children a walk of chartA's list meets
    bool pagesFail;           // the pages of blocks[3..5] fail their pair checks
  };
  const Case cases[] = {
      {"the sound rows", [](StoreLazy&, Rows&) {}, 0, 0, 6, false},
      {"a ring of two left out of the chain",
       [&](StoreLazy& f, Rows& r) {
         cutAfter(f, r, 3);
         ring(f, r, 4);
       },
       TMS_DB_DAMAGED, TMS_DB_DAMAGED, 4, false},
      {"a ring of three left out of the chain",
       [&](StoreLazy& f, Rows& r) {
         cutAfter(f, r, 2);
         ring(f, r, 3);
       },
       TMS_DB_DAMAGED, TMS_DB_DAMAGED, 3, false},
      // The count is the number of children naming chartA, the chain is shorter.
      {"a ring of two the count takes in",
       [&](StoreLazy& f, Rows& r) {
         cutAfter(f, r, 3);
         ring(f, r, 4);
         headIn(r, f.chartA, kMember).count = 6;
       },
       TMS_DB_DAMAGED, TMS_DB_DAMAGED, 4, false},
      {"a count one more than the chain", [](StoreLazy& f, Rows& r) { ++headIn(r, f.chartA, kMember).count; },
       TMS_DB_DAMAGED, 0, 6, false},
      {"a count one less than the chain", [](StoreLazy& f, Rows& r) { --headIn(r, f.chartA, kMember).count; },
       TMS_DB_DAMAGED, 0, 6, false},
      // chartB has lists of other kinds, none over kMember.
      {"a ring naming a parent without such a list",
       [&](StoreLazy& f, Rows& r) {
         cutAfter(f, r, 3);
         ring(f, r, 4);
         r.child(f.blocks[4], kMember).parent = f.chartB;
         r.child(f.blocks[5], kMember).parent = f.chartB;
       },
       TMS_DB_DAMAGED, TMS_DB_DAMAGED, 3, true},
  };
  for (const Case& c : cases)
    for (bool readFirst : {false, true}) {
      if (readFirst && c.pagesFail) continue;
      SCOPED_TRACE(std::string(c.what) + (readFirst ? ", the children's pages read first" : ", nothing read first"));
      ASSERT_EQ(id(tms_DatabaseConnect("")), 0u);  // an empty store of its own
      TestSource& src = loadLazily(true);
      src.tellsNaming = false;
      c.spoil(*this, src.rows);
      EXPECT_EQ(eagerLoad(src.rows, false), c.eager);
      Store& s = talvex::quassel::store();
      if (readFirst) {
        for (std::size_t i : {3, 4, 5}) {
          std::uint32_t e = 0;
          const std::vector<std::uint8_t> bytes = record(blocks[i], &e);
          EXPECT_EQ(e, 0u);
          EXPECT_EQ(bytes.at(20), static_cast<std::uint8_t>(blocks[i] * 7));
        }
        EXPECT_LT(s.lazyPagesBuilt(), rows->pageEnd);
      }
      EXPECT_EQ(s.loadAll(), c.error);
      if (!c.error) {
        EXPECT_EQ(quassel_ctl_Lazy(), 0);
        EXPECT_EQ(quassel_ctl_Dump(), originalDump);
        continue;
      }
      EXPECT_EQ(quassel_ctl_Lazy(), 1);
      // Every page built but those of the children (pages 2 and 3) when they fail.
      EXPECT_EQ(s.lazyPagesBuilt(), rows->pageEnd - (c.pagesFail ? 2 : 0));
      EXPECT_EQ(s.loadAll(), c.error) << "and again";
      const std::string before = quassel_ctl_Dump();  // what is built: every part
      // Sound parts read; the walk of the list meets its chain.
      EXPECT_EQ(record(blocks[0])[20], static_cast<std::uint8_t>(blocks[0] * 7));
      std::uint64_t named = 0;
      EXPECT_EQ(keyFind(chartA, kTyped, "b5", &named), 0u);
      EXPECT_EQ(named, blocks[5]);
      std::uint32_t end = 0;
      const std::vector<std::uint64_t> walked = children(kMember, chartA, &end);
      EXPECT_EQ(walked, std::vector<std::uint64_t>(blocks.begin(), blocks.begin() + c.walked));
      EXPECT_EQ(end, c.pagesFail ? TMS_DB_DAMAGED : TMS_LINK_LAST);
      // A read over all objects, and a deletion that builds every part, answer the damage.
      {
        Tx tx;
        std::int32_t n = 0;
        EXPECT_EQ(id(tms_ObjectsCount(tx.h(), chartA, OK_BLOCK, &n)), c.error);
        EXPECT_EQ(id(tms_ObjectDelete(tx.h(), blocks[0])), c.error);
        EXPECT_EQ(quassel_ctl_JournalSize(), 0u);
        tx.commit();
      }
      EXPECT_EQ(quassel_ctl_Lazy(), 1);
      EXPECT_EQ(quassel_ctl_ObjectCount(), rows->objects);
      EXPECT_EQ(quassel_ctl_Dump(), before);
    }
}

}  // namespace
}  // namespace store_lazy_test
