// The object store: transactions and their journal, links, keys, inverse
// links, representatives and the refusals of bad input.
#include "support/fixture.h"
#include "support/temp_folder.h"

#include <quassel/counts.h>
#include <quassel/deleted.h>
#include <quassel/index.h>
#include <quassel/read_generation.h>
#include <quassel/resize.h>
#include <quassel/walks.h>

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace store_test {
namespace {

using tvtest::Fixture;
using tvtest::Tx;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

constexpr std::uint16_t kLink = LK_CONTENT;
constexpr std::uint16_t kKey = KK_CHART;

class Store : public Fixture {
 protected:
  // A parent with three children a, b, c over kLink, keyed "b1", "b2" under the parent.
  void SetUp() override {
    Fixture::SetUp();
    parent = object(OK_CHART, 240);
    Tx tx;
    for (std::uint64_t* c : {&a, &b, &c}) {
      ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_BLOCK, 480, parent, c)), 0u);
      ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), kLink, *c, 0, parent, 0)), 0u);
    }
    ASSERT_EQ(id(tms_KeySet(tx.h(), parent, kKey, "b1", a)), 0u);
    ASSERT_EQ(id(tms_KeySet(tx.h(), parent, kKey, "b2", b)), 0u);
    tx.commit();
  }
  std::uint64_t parent = 0, a = 0, b = 0, c = 0;
};

// Changes of every sort the journal must undo.
void changeEverything(std::uint16_t t, std::uint64_t parent, std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  std::uint64_t fresh = 0;
  ASSERT_EQ(id(tms_ObjectCreate(t, OK_PARA, 64, a, &fresh)), 0u);
  ASSERT_EQ(id(tms_PcLinkInsert(t, kLink, fresh, a, parent, 0)), 0u);  // after a
  ASSERT_EQ(id(tms_KeySet(t, parent, kKey, "b0", fresh)), 0u);
  ASSERT_EQ(id(tms_InverseLinkSet(t, ILK_CONNECTION_SINK, fresh, c)), 0u);
  void* rec = nullptr;
  ASSERT_EQ(id(tms_ObjectWrite(t, a, &rec)), 0u);
  std::memset(static_cast<char*>(rec) + 252, 'X', 16);
  ASSERT_EQ(id(tms_ObjectWrite(t, a, &rec)), 0u);  // written twice: one snapshot
  static_cast<char*>(rec)[300] = 7;
  std::uint64_t old = 0;
  ASSERT_EQ(id(tms_PcLinkDelete(t, kLink, b, &old)), 0u);
  EXPECT_EQ(old, parent);
  ASSERT_EQ(id(tms_PcLinkInsert(t, kLink, b, parent, parent, 0)), 0u);  // b moved first
  ASSERT_EQ(id(tms_KeyDelete(t, parent, kKey, "b1", a)), 0u);
  std::uint8_t data[TMS_KEY_DATA] = {1, 2, 3};
  ASSERT_EQ(id(tms_KeyUpdate(t, parent, kKey, "b2", b, data)), 0u);
  ASSERT_EQ(id(tms_ObjectDelete(t, c)), 0u);  // takes its links and inverse link along
  ASSERT_EQ(id(tms_ObjectOwnerSet(t, b, a)), 0u);
}

TEST_F(Store, AbortRestoresEveryObjectLinkAndKeyExactly) {
  const std::string before = quassel_ctl_Dump();
  const std::uint64_t objects = quassel_ctl_ObjectCount();
  Tx tx;
  changeEverything(tx.h(), parent, a, b, c);
  ASSERT_NE(quassel_ctl_Dump(), before);
  tx.abort();
  EXPECT_EQ(quassel_ctl_Dump(), before);
  EXPECT_EQ(quassel_ctl_ObjectCount(), objects);
  EXPECT_EQ(quassel_ctl_JournalSize(), 0u);
}

TEST_F(Store, NestedAbortIsUndoneAndTheParentsOwnChangesStay) {
  Tx tx;
  void* rec = nullptr;
  ASSERT_EQ(id(tms_ObjectWrite(tx.h(), a, &rec)), 0u);
  static_cast<char*>(rec)[252] = 'P';
  const std::string parentState = quassel_ctl_Dump();

  std::uint16_t inner = 0;
  ASSERT_EQ(id(tms_TransactionBegin(tx.h(), TM_WRITE, &inner)), 0u);
  changeEverything(inner, parent, a, b, c);
  ASSERT_EQ(id(tms_TransactionAbort(inner)), 0u);
  EXPECT_EQ(quassel_ctl_Dump(), parentState);
  tx.commit();

  const void* r = nullptr;
  Tx reader(TM_READ);
  ASSERT_EQ(id(tms_ObjectRead(reader.h(), a, &r)), 0u);
  EXPECT_EQ(static_cast<const char*>(r)[252], 'P');
  EXPECT_EQ(id(tms_ObjectAvail(reader.h(), c)), 0u);
}

TEST_F(Store, NestedCommitFoldsIntoTheParentsAbort) {
  const std::string before = quassel_ctl_Dump();
  Tx tx;
  std::uint16_t inner = 0;
  ASSERT_EQ(id(tms_TransactionBegin(tx.h(), TM_WRITE, &inner)), 0u);
  changeEverything(inner, parent, a, b, c);
  ASSERT_EQ(id(tms_TransactionCommit(inner)), 0u);
  tx.abort();
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

// The next transaction on a handle must save again the records an earlier
// one on the same handle saved, or its abort would not restore them: after a
// few records, after as many as the kept set of saved records holds, and
// after so many that the set was given back.
TEST_F(Store, ATransactionOnAHandleUsedBeforeSavesEveryRecordItWrites) {
  for (std::size_t n : {3u, 600u, 1500u}) {
    SCOPED_TRACE(n);
    std::vector<std::uint64_t> ids(n);
    {
      Tx tx;
      for (std::uint64_t& x : ids) ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_PARA, 16, parent, &x)), 0u);
      tx.commit();
    }
    auto writeAll = [&](std::uint16_t t, std::uint8_t value) {
      for (std::uint64_t x : ids) {
        void* rec = nullptr;
        ASSERT_EQ(id(tms_ObjectWrite(t, x, &rec)), 0u);
        static_cast<std::uint8_t*>(rec)[8] = value;
      }
    };
    std::uint16_t first = 0;
    {
      Tx tx;
      first = tx.h();
      writeAll(tx.h(), 1);
      tx.commit();
    }
    {
      Tx tx;
      ASSERT_EQ(tx.h(), first);  // the same handle again
      writeAll(tx.h(), 2);
      tx.abort();
    }
    Tx reader(TM_READ);
    std::size_t notRestored = 0;
    for (std::uint64_t x : ids) {
      const void* rec = nullptr;
      ASSERT_EQ(id(tms_ObjectRead(reader.h(), x, &rec)), 0u);
      if (static_cast<const std::uint8_t*>(rec)[8] != 1) ++notRestored;
    }
    EXPECT_EQ(notRestored, 0u);
  }
}

// The store calls reach the store of the database connected now, through
// every change of it: a named database, an unnamed one (dropped when left),
// the default one, and a project folder's, which is made anew from its file
// on each connection. An object is found in the database it was made in and
// in no other.
TEST_F(Store, StoreCallsFollowEveryChangeOfTheConnectedDatabase) {
  auto found = [](std::uint64_t x) {
    std::uint16_t kind = 0;
    return id(tms_ObjectTypeGet(x, &kind)) == 0 && kind == OK_PARA;
  };
  auto make = [](std::uint64_t* x) {
    Tx tx;
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_PARA, 16, 0, x)), 0u);
    tx.commit();
  };
  const std::string base = tvtest::makeTempFolder("talvex-store");
  ASSERT_FALSE(base.empty());
  const std::string folder = base + "/plant";

  std::uint64_t inDefault = 0, inNamed = 0, inUnnamed = 0, inFolder = 0;
  make(&inDefault);
  struct Case {
    const char* connect;  // null: disconnect
    std::uint64_t* makeHere;
  };
  const Case cases[] = {{"StoreFollowsA", &inNamed}, {"", &inUnnamed}, {"StoreFollowsA", nullptr},
                        {folder.c_str(), &inFolder},  {nullptr, nullptr},     {folder.c_str(), nullptr},
                        {nullptr, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connect ? c.connect : "(disconnect)");
    ASSERT_EQ(id(c.connect ? tms_DatabaseConnect(c.connect) : tms_DatabaseDisconnect()), 0u);
    if (c.makeHere) make(c.makeHere);
    const std::string where = c.connect ? c.connect : "";
    EXPECT_EQ(found(inDefault), c.connect == nullptr);
    EXPECT_EQ(found(inNamed), where == "StoreFollowsA");
    EXPECT_EQ(found(inUnnamed), c.makeHere == &inUnnamed);
    EXPECT_EQ(found(inFolder), where == folder);
  }
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
}

// The store's state record, read inline by the server, gives the pair
// quassel_idx_Generation gives: through every change of the connected
// database (each with a store of its own) and every change of its content,
// an aborted one included.
TEST_F(Store, TheStateRecordGivesTheConnectedStoreAndItsGeneration) {
  struct State {
    const void* store = nullptr;
    std::uint64_t generation = 0;
  };
  auto called = [] {
    State s;
    quassel_idx_Generation(&s.store, &s.generation);
    return s;
  };
  auto agrees = [&](const char* when) -> State {
    SCOPED_TRACE(when);
    const State want = called();
    const QuasselGeneration now = quassel_idx_GenerationNow();
    EXPECT_EQ(now.store, want.store);
    EXPECT_EQ(now.generation, want.generation);
    EXPECT_EQ(quassel_idx_state.store, want.store);
    if (quassel_idx_state.store) {
      EXPECT_EQ(*quassel_idx_state.generation, want.generation);
    }
    return want;
  };
  const std::string base = tvtest::makeTempFolder("talvex-state");
  ASSERT_FALSE(base.empty());
  const std::string folder = base + "/plant";
  const char* const connects[] = {"StateFollowsA", "", "StateFollowsB", folder.c_str(), nullptr,
                                  "StateFollowsA", nullptr};
  std::vector<const void*> stores{agrees("start").store};
  for (const char* connect : connects) {
    SCOPED_TRACE(connect ? connect : "(disconnect)");
    ASSERT_EQ(id(connect ? tms_DatabaseConnect(connect) : tms_DatabaseDisconnect()), 0u);
    const State before = agrees("connected");
    stores.push_back(before.store);
    std::uint64_t x = 0;
    {
      Tx tx;
      ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_PARA, 16, 0, &x)), 0u);
      tx.commit();
    }
    const State written = agrees("written");
    EXPECT_EQ(written.store, before.store);
    EXPECT_NE(written.generation, before.generation);
    {
      Tx tx;
      ASSERT_EQ(id(tms_ObjectDelete(tx.h(), x)), 0u);
      EXPECT_NE(agrees("deleted, not committed").generation, written.generation);
      tx.abort();
    }
    EXPECT_NE(agrees("aborted").generation, written.generation);
  }
  // Each database has its store; connecting to one again finds the same.
  EXPECT_NE(stores[1], stores[0]);   // named A, default
  EXPECT_NE(stores[2], stores[1]);   // unnamed
  EXPECT_NE(stores[3], stores[1]);   // named B
  EXPECT_NE(stores[4], stores[3]);   // the folder's
  EXPECT_EQ(stores[5], stores[0]);   // default again
  EXPECT_EQ(stores[6], stores[1]);   // named A again
  EXPECT_EQ(stores[7], stores[0]);
  std::error_code ec;
  std::filesystem::remove_all(base, ec);
}

// The shape generation stays through a write of a record's bytes, its
// resize and a key's data (and their abort), and grows with every change of
// the objects, links, keys or inverse links, in the writing transaction
// already, and again when such a change is aborted.
TEST_F(Store, TheShapeGrowsWithEveryChangeButARecordsBytesOrAKeysData) {
  auto shape = [] {
    const void* store = nullptr;
    std::uint64_t now = 0;
    quassel_idx_ShapeNow(&store, &now);
    EXPECT_NE(store, nullptr);
    return now;
  };
  auto read = [&] {
    Tx tx;
    const void* store = nullptr;
    std::uint64_t now = 0;
    EXPECT_EQ(quassel_idx_ReadShape(tx.h(), &store, &now), 0u);
    tx.abort();
    return now;
  };
  std::uint8_t data[TMS_KEY_DATA] = {4, 5, 6};
  struct Change {
    const char* what;
    bool shapes;
    std::function<void(std::uint16_t)> make;
  };
  const Change changes[] = {
      {"a record written", false,
       [&](std::uint16_t t) {
         void* rec = nullptr;
         ASSERT_EQ(id(tms_ObjectWrite(t, a, &rec)), 0u);
         static_cast<char*>(rec)[300] ^= 1;
       }},
      {"a record resized", false, [&](std::uint16_t t) { ASSERT_EQ(id(quassel_ext_RecordResize(t, b, 600)), 0u); }},
      {"a key's data", false, [&](std::uint16_t t) { ASSERT_EQ(id(tms_KeyUpdate(t, parent, kKey, "b2", b, data)), 0u); }},
      {"a block's record written, which sets its alteration flag", false,
       [&](std::uint16_t t) {
         std::uint64_t flags = 0;
         ASSERT_EQ(id(tms_AlterationFlagsGet(t, c, &flags)), 0u);
         ASSERT_EQ(flags & (std::uint64_t{1} << 24), 0u);
         void* rec = nullptr;
         ASSERT_EQ(id(tms_ObjectWrite(t, c, &rec)), 0u);
         ASSERT_EQ(id(tms_AlterationFlagsGet(t, c, &flags)), 0u);
         ASSERT_NE(flags & (std::uint64_t{1} << 24), 0u) << "the store set the write's flag";
       }},
      {"an object made", true,
       [&](std::uint16_t t) {
         std::uint64_t x = 0;
         ASSERT_EQ(id(tms_ObjectCreate(t, OK_PARA, 64, a, &x)), 0u);
       }},
      {"a child unlinked", true,
       [&](std::uint16_t t) {
         std::uint64_t old = 0;
         ASSERT_EQ(id(tms_PcLinkDelete(t, kLink, c, &old)), 0u);
       }},
      {"a key added", true, [&](std::uint16_t t) { ASSERT_EQ(id(tms_KeySet(t, parent, kKey, "b3", c)), 0u); }},
      {"an inverse link", true,
       [&](std::uint16_t t) { ASSERT_EQ(id(tms_InverseLinkSet(t, ILK_CONNECTION_SINK, a, c)), 0u); }},
      {"an object deleted", true, [&](std::uint16_t t) { ASSERT_EQ(id(tms_ObjectDelete(t, c)), 0u); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    for (bool commit : {false, true}) {
      const std::uint64_t before = shape();
      EXPECT_EQ(read(), before);
      Tx tx;
      change.make(tx.h());
      const std::uint64_t inside = shape();
      EXPECT_EQ(inside != before, change.shapes) << "in the writing transaction";
      if (!commit) {
        tx.abort();
        EXPECT_EQ(shape() != inside, change.shapes) << "aborted";
        continue;
      }
      tx.commit();
      EXPECT_EQ(shape() != before, change.shapes) << "committed";
    }
  }
}

// A record given a new size and then written is put back whole by the
// abort, size and bytes, whether the new size keeps it in its slot, moves it
// to a slot of another size, or beyond the slots; also when the resize was
// committed into the aborted transaction from a nested one.
TEST_F(Store, AbortPutsBackARecordThatWasResizedAndWritten) {
  for (std::uint32_t size : {470u, 2000u, 8000u, 32u}) {
    for (bool nested : {false, true}) {
      SCOPED_TRACE(testing::Message() << size << (nested ? " nested" : ""));
      const std::string before = quassel_ctl_Dump();
      Tx tx;
      std::uint16_t t = tx.h();
      if (nested) {
        ASSERT_EQ(id(tms_TransactionBegin(tx.h(), TM_WRITE, &t)), 0u);
      }
      void* rec = nullptr;
      ASSERT_EQ(id(tms_ObjectWrite(t, a, &rec)), 0u);
      static_cast<char*>(rec)[20] = 'W';  // saved before the resize
      ASSERT_EQ(quassel_ext_RecordResize(t, a, size), 0u);
      ASSERT_EQ(id(tms_ObjectWrite(t, a, &rec)), 0u);
      std::memset(rec, 'Z', size);
      if (nested) {
        ASSERT_EQ(id(tms_TransactionCommit(t)), 0u);
      }
      tx.abort();
      EXPECT_EQ(quassel_ctl_Dump(), before);
    }
  }
}

TEST_F(Store, RecordAddressStaysValidAndIdsAreNeverReused) {
  Tx tx;
  const void* r1 = nullptr;
  void* r2 = nullptr;
  ASSERT_EQ(id(tms_ObjectRead(tx.h(), a, &r1)), 0u);
  ASSERT_EQ(id(tms_ObjectWrite(tx.h(), a, &r2)), 0u);
  EXPECT_EQ(r1, r2);
  std::uint64_t x = 0, y = 0;
  ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_PARA, 16, 0, &x)), 0u);
  tx.abort();
  Tx tx2;
  ASSERT_EQ(id(tms_ObjectCreate(tx2.h(), OK_PARA, 16, 0, &y)), 0u);
  EXPECT_GT(y, x);
  std::uint16_t kind = 0;
  EXPECT_EQ(id(tms_ObjectTypeGet(x, &kind)), RES_NOT_FOUND);
}

TEST_F(Store, LinkWalkAnswersChildChildLastThenNone) {
  Tx tx(TM_READ);
  std::uint64_t cursor = 0, child = 0;
  const struct {
    std::int32_t mode;
    std::uint32_t answer;
    std::uint64_t child;
  } steps[] = {{MODE_FIRST, 0, a}, {MODE_NEXT, 0, b}, {MODE_NEXT, TMS_LINK_LAST, c}, {MODE_NEXT, TMS_LINK_NONE, 0},
               {MODE_FIRST, 0, a}};
  for (const auto& s : steps) {
    EXPECT_EQ(id(tms_PcLinkNext(tx.h(), s.mode, kLink, parent, &cursor, &child)), s.answer);
    EXPECT_EQ(child, s.child);
  }
  std::uint64_t p = 0;
  EXPECT_EQ(id(tms_PcLinkParentGet(tx.h(), kLink, b, &p)), 0u);
  EXPECT_EQ(p, parent);
  EXPECT_EQ(id(tms_PcLinkParentGet(tx.h(), kLink, parent, &p)), TMS_NO_PARENT);
}

std::uint64_t g_refused = 0;
int32_t refuseOne(uint16_t, uint64_t obj) { return obj != g_refused; }

TEST_F(Store, FilteredWalksSkipWhatTheFilterRefuses) {
  Tx tx(TM_READ);
  std::uint64_t cursor = 0, child = 0;
  g_refused = c;  // the last child is refused: b becomes the last
  EXPECT_EQ(id(tms_PcLinkNextWithFilter(tx.h(), MODE_FIRST, kLink, parent, refuseOne, &cursor, &child)), 0u);
  EXPECT_EQ(child, a);
  EXPECT_EQ(id(tms_PcLinkNextWithFilter(tx.h(), MODE_NEXT, kLink, parent, refuseOne, &cursor, &child)),
            TMS_LINK_LAST);
  EXPECT_EQ(child, b);
  EXPECT_EQ(id(tms_PcLinkNextWithFilter(tx.h(), MODE_NEXT, kLink, parent, refuseOne, &cursor, &child)),
            TMS_LINK_NONE);
  // The Mod walk answers 0 for the last as well.
  g_refused = a;
  EXPECT_EQ(id(tms_PcLinkNextWithFilterMod(tx.h(), MODE_FIRST, kLink, parent, refuseOne, &cursor, &child)), 0u);
  EXPECT_EQ(child, b);
  EXPECT_EQ(id(tms_PcLinkNextWithFilterMod(tx.h(), MODE_NEXT, kLink, parent, refuseOne, &cursor, &child)), 0u);
  EXPECT_EQ(child, c);
  EXPECT_EQ(id(tms_PcLinkNextWithFilterMod(tx.h(), MODE_NEXT, kLink, parent, refuseOne, &cursor, &child)),
            TMS_LINK_NONE);
}

// Counts the filter's questions per object; refuses objects whose record has
// a non-zero byte at kRefuseAt.
constexpr std::size_t kRefuseAt = 300;
std::map<std::uint64_t, int> g_asked;
int32_t refuseMarked(uint16_t t, uint64_t obj) {
  ++g_asked[obj];
  const void* rec = nullptr;
  if (rms_ErrorIdGet(tms_ObjectRead(t, obj, &rec)) != 0) return TMS_FILTER_FAILED(RES_NOT_FOUND);
  return static_cast<const std::uint8_t*>(rec)[kRefuseAt] ? TMS_FILTER_SKIP : TMS_FILTER_TAKE;
}
void markRefused(std::uint16_t t, std::uint64_t obj, std::uint8_t value) {
  void* rec = nullptr;
  ASSERT_EQ(id(tms_ObjectWrite(t, obj, &rec)), 0u);
  static_cast<std::uint8_t*>(rec)[kRefuseAt] = value;
}

TEST_F(Store, FilteredWalkAsksTheFilterOnceAboutEachChild) {
  Tx tx;
  markRefused(tx.h(), b, 1);
  g_asked.clear();
  std::uint64_t cursor = 0, child = 0;
  EXPECT_EQ(id(tms_PcLinkNextWithFilter(tx.h(), MODE_FIRST, kLink, parent, refuseMarked, &cursor, &child)), 0u);
  EXPECT_EQ(child, a);
  EXPECT_EQ(id(tms_PcLinkNextWithFilter(tx.h(), MODE_NEXT, kLink, parent, refuseMarked, &cursor, &child)),
            TMS_LINK_LAST);
  EXPECT_EQ(child, c);
  EXPECT_EQ(id(tms_PcLinkNextWithFilter(tx.h(), MODE_NEXT, kLink, parent, refuseMarked, &cursor, &child)),
            TMS_LINK_NONE);
  EXPECT_EQ(g_asked, (std::map<std::uint64_t, int>{{a, 1}, {b, 1}, {c, 1}}));
}

TEST_F(Store, FilteredWalkAsksAgainAfterTheStoreChanged) {
  // Between two steps: the child the last step looked ahead to becomes
  // refused, or a child inserted behind the delivered one becomes the next.
  std::uint64_t fresh = 0;
  {
    Tx tx;
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_BLOCK, 480, parent, &fresh)), 0u);
    tx.commit();
  }
  const struct {
    const char* change;
    std::vector<std::uint64_t> walk;
  } cases[] = {{"refuse b", {a, c}}, {"insert after a", {a, fresh, b, c}}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.change);
    Tx tx;
    std::uint64_t cursor = 0, child = 0;
    std::vector<std::uint64_t> seen;
    ASSERT_EQ(id(tms_PcLinkNextWithFilter(tx.h(), MODE_FIRST, kLink, parent, refuseMarked, &cursor, &child)), 0u);
    seen.push_back(child);
    if (k.walk[1] == fresh) ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), kLink, fresh, a, parent, 0)), 0u);
    else markRefused(tx.h(), b, 1);
    std::uint64_t r = 0;
    while ((r = id(tms_PcLinkNextWithFilter(tx.h(), MODE_NEXT, kLink, parent, refuseMarked, &cursor, &child))) !=
           TMS_LINK_NONE) {
      ASSERT_TRUE(r == 0 || r == TMS_LINK_LAST) << std::hex << r;
      seen.push_back(child);
    }
    EXPECT_EQ(seen, k.walk);
    tx.abort();
  }
}

// A filter over a criterion kept outside the store: refuses g_criterion.
std::uint64_t g_criterion = 0;
int32_t refuseCriterion(uint16_t t, uint64_t obj) {
  ++g_asked[obj];
  (void)t;
  return obj == g_criterion ? TMS_FILTER_SKIP : TMS_FILTER_TAKE;
}

// The filtered key walk over a, b, c keyed "b1", "b2", "b3": the objects it
// delivers after its first step when something changes in between, and how
// often the filter was asked about each.
TEST_F(Store, FilteredKeyWalkAsksOnceAndAgainAfterAChange) {
  std::uint64_t fresh = 0;
  {
    Tx tx;
    ASSERT_EQ(id(tms_KeySet(tx.h(), parent, kKey, "b3", c)), 0u);
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_BLOCK, 480, parent, &fresh)), 0u);
    tx.commit();
  }
  const struct {
    const char* change;
    std::vector<std::uint64_t> walk;
    std::map<std::uint64_t, int> asked;
  } cases[] = {
      {"none", {a, b, c}, {{a, 1}, {b, 1}, {c, 1}}},
      // b was looked ahead to: asked again after the change.
      {"refuse b by its record", {a, c}, {{a, 1}, {b, 2}, {c, 1}}},
      {"refuse b by the criterion", {a, c}, {{a, 1}, {b, 2}, {c, 1}}},
      {"key added after a", {a, fresh, b, c}, {{a, 1}, {b, 2}, {c, 1}, {fresh, 1}}},
      {"b's key removed", {a, c}, {{a, 1}, {b, 1}, {c, 1}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.change);
    Tx tx;
    std::uint8_t cursor[TMS_KEY_CURSOR] = {};
    std::uint64_t obj = 0;
    std::vector<std::uint64_t> seen;
    g_asked.clear();
    g_criterion = 0;
    quassel_idx_FilterCriteriaChanged();
    int32_t (*filter)(uint16_t, uint64_t) =
        std::string(k.change) == "refuse b by its record" ? refuseMarked : refuseCriterion;
    ASSERT_EQ(id(tms_KeyNextWithFilter(tx.h(), MODE_FIRST, parent, kKey, "", filter, cursor, nullptr, &obj)), 0u);
    seen.push_back(obj);
    const std::string change = k.change;
    if (change == "refuse b by its record") {
      markRefused(tx.h(), b, 1);
    } else if (change == "refuse b by the criterion") {
      g_criterion = b;
      quassel_idx_FilterCriteriaChanged();
    } else if (change == "key added after a") {
      ASSERT_EQ(id(tms_KeySet(tx.h(), parent, kKey, "b10", fresh)), 0u);
    } else if (change == "b's key removed") {
      ASSERT_EQ(id(tms_KeyDelete(tx.h(), parent, kKey, "b2", b)), 0u);
    }
    std::uint32_t r = 0;
    while ((r = id(tms_KeyNextWithFilter(tx.h(), MODE_NEXT, parent, kKey, "", filter, cursor, nullptr, &obj))) !=
           TMS_KEY_END) {
      ASSERT_TRUE(r == 0 || r == TMS_KEY_LAST) << std::hex << r;
      seen.push_back(obj);
      ASSERT_LE(seen.size(), 5u);
    }
    EXPECT_EQ(seen, k.walk);
    EXPECT_EQ(g_asked, k.asked);
    tx.abort();
  }
  g_criterion = 0;
}

// Two walks of one cursor with different filters, and a cursor moved by its
// owner between two steps: each step answers from its own filter and from the
// position the cursor holds.
TEST_F(Store, FilteredKeyWalkFollowsItsFilterAndCursor) {
  {
    Tx tx;
    ASSERT_EQ(id(tms_KeySet(tx.h(), parent, kKey, "b3", c)), 0u);
    tx.commit();
  }
  Tx tx(TM_READ);
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  std::uint8_t atB[TMS_KEY_CURSOR] = {};
  std::uint64_t obj = 0;
  g_criterion = b;  // the first step looks ahead past b to c
  ASSERT_EQ(id(tms_KeyNextWithFilter(tx.h(), MODE_FIRST, parent, kKey, "", refuseCriterion, cursor, nullptr, &obj)),
            0u);
  ASSERT_EQ(obj, a);
  // Another filter over the same cursor, which takes b: the look-ahead of the
  // first is not used.
  ASSERT_EQ(id(tms_KeyNextWithFilter(tx.h(), MODE_NEXT, parent, kKey, "", refuseMarked, cursor, nullptr, &obj)), 0u);
  EXPECT_EQ(obj, b);
  std::memcpy(atB, cursor, sizeof atB);
  ASSERT_EQ(id(tms_KeyNextWithFilter(tx.h(), MODE_NEXT, parent, kKey, "", refuseMarked, cursor, nullptr, &obj)),
            TMS_KEY_LAST);
  EXPECT_EQ(obj, c);
  // The cursor set back to b by its owner: the walk goes on after b.
  std::memcpy(cursor, atB, sizeof atB);
  ASSERT_EQ(id(tms_KeyNextWithFilter(tx.h(), MODE_NEXT, parent, kKey, "", refuseMarked, cursor, nullptr, &obj)),
            TMS_KEY_LAST);
  EXPECT_EQ(obj, c);
  g_criterion = 0;
}

// Objects of a kind within a container: owned by it directly or further down,
// delivered in id order; more of them than fit one page of the kind's set.
TEST_F(Store, KindWalkDeliversTheObjectsInsideAContainerInIdOrder) {
  const std::uint64_t outside = object(OK_CHART, 64);
  const std::uint64_t below = object(OK_CHART, 64, parent);
  std::vector<std::uint64_t> inside;
  {
    Tx tx;
    for (int i = 0; i < 1500; ++i) {
      const std::uint64_t owner = i % 3 == 0 ? parent : i % 3 == 1 ? below : outside;
      std::uint64_t x = 0;
      ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_PARA, 16, owner, &x)), 0u);
      if (owner != outside) inside.push_back(x);
    }
    tx.commit();
  }
  auto walk = [&](std::uint16_t t) {
    std::vector<std::uint64_t> seen;
    std::uint64_t cursor = 0, x = 0;
    for (std::int32_t mode = MODE_FIRST; id(tms_ObjectsGet(t, mode, parent, OK_PARA, &cursor, &x)) == 0;
         mode = MODE_NEXT)
      seen.push_back(x);
    return seen;
  };
  Tx tx;
  EXPECT_EQ(walk(tx.h()), inside);
  // Deleted ones drop out, the rest keep their order.
  std::vector<std::uint64_t> kept;
  for (std::size_t i = 0; i < inside.size(); ++i) {
    if (i % 5 == 0 || i + 1 == inside.size()) ASSERT_EQ(id(tms_ObjectDelete(tx.h(), inside[i])), 0u);
    else kept.push_back(inside[i]);
  }
  EXPECT_EQ(walk(tx.h()), kept);
  tx.abort();
  Tx again(TM_READ);
  EXPECT_EQ(walk(again.h()), inside);
}

// The counts below an object and the walk over what it keeps, first asked
// after a committed step deleted an object (which still keeps what lies
// below it) and moved another: they answer as if kept up all along, and so
// do they after the step is undone and redone.
TEST_F(Store, CountsAndKeptObjectsFirstAskedAfterADeleteFollowUndoAndRedo) {
  std::vector<std::uint64_t> paras(3);
  {
    Tx tx;
    for (std::uint64_t& x : paras) ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_PARA, 16, a, &x)), 0u);
    tx.commit();
  }
  {
    Tx tx;
    ASSERT_EQ(id(tms_ObjectDelete(tx.h(), a)), 0u);
    ASSERT_EQ(id(tms_ObjectOwnerSet(tx.h(), b, c)), 0u);
    tx.commit();
  }
  struct Seen {
    std::int32_t blocks = -1, paras = -1;
    std::vector<std::uint64_t> kept;
    bool operator==(const Seen& o) const { return blocks == o.blocks && paras == o.paras && kept == o.kept; }
  };
  auto look = [&] {
    Tx tx(TM_READ);
    Seen s;
    EXPECT_EQ(id(tms_ObjectsCount(tx.h(), parent, OK_BLOCK, &s.blocks)), 0u);
    EXPECT_EQ(id(tms_ObjectsCount(tx.h(), parent, OK_PARA, &s.paras)), 0u);
    std::uint64_t cursor = 0, x = 0;
    for (std::int32_t mode = MODE_FIRST; id(tms_ObjectsGetAll(tx.h(), mode, parent, &cursor, &x)) == 0; mode = MODE_NEXT)
      s.kept.push_back(x);
    return s;
  };
  // a is dead: neither it nor what it keeps is counted or walked below parent;
  // b is walked below c, which parent keeps.
  const Seen deleted{2, 0, {c, b}};
  const Seen whole{3, 3, {a, paras[0], paras[1], paras[2], b, c}};
  EXPECT_EQ(look(), deleted);
  std::uint32_t done = 0;
  for (const auto& [operation, expected] : {std::pair{TMS_UNDO, &whole}, {TMS_REDO, &deleted}, {TMS_UNDO, &whole}}) {
    ASSERT_EQ(id(tms_ObjectUndoRedo(0xFFFF, operation, 1, &done)), 0u);
    ASSERT_EQ(done, 1u);
    const Seen got = look();
    EXPECT_EQ(got.blocks, expected->blocks) << (operation == TMS_UNDO ? "undo" : "redo");
    EXPECT_EQ(got.paras, expected->paras) << (operation == TMS_UNDO ? "undo" : "redo");
    EXPECT_EQ(got.kept, expected->kept) << (operation == TMS_UNDO ? "undo" : "redo");
  }
}

TEST_F(Store, KeyWalkAnswersItemLastEndAndNotFound) {
  Tx tx(TM_READ);
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  char key[TMS_KEY_MAX + 1];
  std::uint64_t obj = 0;
  EXPECT_EQ(id(tms_KeyNext(tx.h(), MODE_FIRST, parent, kKey, "", cursor, key, &obj)), 0u);
  EXPECT_EQ(obj, a);
  EXPECT_STREQ(key, "b1");
  EXPECT_EQ(id(tms_KeyNext(tx.h(), MODE_NEXT, parent, kKey, "", cursor, key, &obj)), TMS_KEY_LAST);
  EXPECT_EQ(obj, b);
  EXPECT_EQ(id(tms_KeyNext(tx.h(), MODE_NEXT, parent, kKey, "", cursor, key, &obj)), TMS_KEY_END);
  EXPECT_EQ(id(tms_KeyNext(tx.h(), MODE_FIRST, parent, kKey, "zz", cursor, key, &obj)), TMS_KEY_NOT_FOUND);
  EXPECT_EQ(id(tms_KeyNext(tx.h(), MODE_FIRST, parent, kKey, "b2", cursor, key, &obj)), TMS_KEY_LAST);
  EXPECT_EQ(obj, b);
  EXPECT_EQ(id(tms_KeyFind(tx.h(), parent, kKey, "b1", nullptr, &obj)), 0u);
  EXPECT_EQ(obj, a);
  EXPECT_EQ(id(tms_KeyFind(tx.h(), parent, kKey, "B1", nullptr, &obj)), TMS_KEY_NOT_FOUND);
  EXPECT_EQ(obj, 0u);
}

TEST_F(Store, TwoPartKeysAreWalkedByTheirTextAndFoundWhole) {
  // Under a fresh owner: "T" with values "v2" (a) and "v1" (c), "TU" (b) whose
  // text only begins like "T", "T" without a value part (parent).
  const std::uint64_t owner = object(OK_CHART, 240);
  const std::string sep(1, TMS_KEY_SEP);
  const std::string tv2 = "T" + sep + "v2", tv1 = "T" + sep + "v1";
  {
    Tx tx;
    ASSERT_EQ(id(tms_KeySet(tx.h(), owner, kKey, tv2.c_str(), a)), 0u);
    ASSERT_EQ(id(tms_KeySet(tx.h(), owner, kKey, "TU", b)), 0u);
    ASSERT_EQ(id(tms_KeySet(tx.h(), owner, kKey, tv1.c_str(), c)), 0u);
    tx.commit();
  }
  Tx tx(TM_READ);
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  char key[TMS_KEY_MAX + 1];
  std::uint64_t obj = 0;
  // The text alone starts at its first value; the entries of "TU" follow.
  ASSERT_EQ(id(tms_KeyNext(tx.h(), MODE_FIRST, owner, kKey, "T", cursor, key, &obj)), 0u);
  EXPECT_EQ(obj, c);
  EXPECT_EQ(std::string(key), tv1) << "the whole key is delivered";
  ASSERT_EQ(id(tms_KeyNext(tx.h(), MODE_NEXT, owner, kKey, "", cursor, key, &obj)), 0u);
  EXPECT_EQ(obj, a);
  ASSERT_EQ(id(tms_KeyNext(tx.h(), MODE_NEXT, owner, kKey, "", cursor, key, &obj)), TMS_KEY_LAST);
  EXPECT_EQ(obj, b);
  // A text that only begins like the keys' text, or a value part alone, is no key.
  struct Row {
    std::string key;
    std::uint32_t walk;   // MODE_FIRST from this key
    std::uint32_t find;   // tms_KeyFind of this key
    std::uint64_t found;
  } rows[] = {
      {tv2, 0, 0, a},
      {"TU", TMS_KEY_LAST, 0, b},
      {"T", 0, TMS_KEY_NOT_FOUND, 0},
      {"T" + sep, TMS_KEY_NOT_FOUND, TMS_KEY_NOT_FOUND, 0},
      {"T" + sep + "v", TMS_KEY_NOT_FOUND, TMS_KEY_NOT_FOUND, 0},
      {"v1", TMS_KEY_NOT_FOUND, TMS_KEY_NOT_FOUND, 0},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(id(tms_KeyNext(tx.h(), MODE_FIRST, owner, kKey, r.key.c_str(), cursor, key, &obj)), r.walk) << r.key;
    EXPECT_EQ(id(tms_KeyFind(tx.h(), owner, kKey, r.key.c_str(), nullptr, &obj)), r.find) << r.key;
    EXPECT_EQ(obj, r.found) << r.key;
  }
}

TEST_F(Store, DeletedObjectLeavesNoLinkKeyOrInverseLinkBehind) {
  Tx tx;
  ASSERT_EQ(id(tms_InverseLinkSet(tx.h(), ILK_CONNECTION_SINK, a, b)), 0u);
  ASSERT_EQ(id(tms_ObjectDelete(tx.h(), a)), 0u);
  std::uint64_t other = 0, cursor = 0, child = 0;
  EXPECT_EQ(id(tms_InverseLinkGet(tx.h(), ILK_CONNECTION_SINK, b, &other)), TMS_INVERSE_NONE);
  EXPECT_EQ(id(tms_KeyFind(tx.h(), parent, kKey, "b1", nullptr, &other)), TMS_KEY_NOT_FOUND);
  EXPECT_EQ(id(tms_PcLinkNext(tx.h(), MODE_FIRST, kLink, parent, &cursor, &child)), 0u);
  EXPECT_EQ(child, b);
  const void* rec = nullptr;
  EXPECT_EQ(id(tms_ObjectRead(tx.h(), a, &rec)), TMS_BLOCK_DELETED);
  EXPECT_EQ(rec, nullptr);
}

// A deleted object keeps its kind: the kind check passes, and a read, a
// write or a read of its links answers by the kind that the object is gone. An id never made, or
// made by a transaction that was aborted, answers as missing.
TEST_F(Store, DeletedObjectsAnswerByTheirKind) {
  struct Case {
    std::uint16_t kind;
    std::uint32_t gone;
  };
  const Case cases[] = {{OK_PARA, TMS_PARA_DELETED},   {OK_GLOBAL_VAR, TMS_GLOBAL_VAR_DELETED},
                        {OK_BLOCK, TMS_BLOCK_DELETED}, {OK_AS_TASK, TMS_TASK_DELETED},
                        {OK_SCOPE, TMS_SCOPE_DELETED}, {OK_CHART, TMS_OBJECT_DELETED}};
  auto answers = [](std::uint64_t x, std::uint16_t kind, std::uint32_t gone, std::uint32_t avail) {
    Tx tx;
    std::uint16_t k = 0;
    EXPECT_EQ(id(tms_ObjectTypeGet(x, &k)), kind ? 0u : RES_NOT_FOUND);
    EXPECT_EQ(k, kind);
    const void* rec = &k;
    EXPECT_EQ(id(tms_ObjectRead(tx.h(), x, &rec)), gone);
    EXPECT_EQ(rec, nullptr);
    void* w = &k;
    EXPECT_EQ(id(tms_ObjectWrite(tx.h(), x, &w)), gone);
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(id(tms_ObjectAvail(tx.h(), x)), avail);
    // Its links are gone with it: what it was linked to is unknown, not
    // "none"; an id never made has none either (0 names no object: none).
    std::uint64_t other = 7;
    EXPECT_EQ(id(tms_PcLinkParentGet(tx.h(), kLink, x, &other)), x ? gone : TMS_NO_PARENT);
    EXPECT_EQ(other, 0u);
    other = 7;
    EXPECT_EQ(id(tms_InverseLinkGet(tx.h(), ILK_CONNECTION_SINK, x, &other)), x ? gone : TMS_INVERSE_NONE);
    EXPECT_EQ(other, 0u);
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    std::uint64_t x = object(k.kind, 64, parent);
    {
      Tx tx;
      ASSERT_EQ(id(tms_ObjectDelete(tx.h(), x)), 0u);
      std::uint16_t inside = 0;
      EXPECT_EQ(id(tms_ObjectTypeGet(x, &inside)), 0u);
      EXPECT_EQ(inside, k.kind);
      tx.commit();
    }
    answers(x, k.kind, k.gone, RES_OBJECT_GONE);
  }
  // Never made, and made by an aborted transaction.
  std::uint64_t aborted = 0;
  {
    Tx tx;
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_BLOCK, 64, parent, &aborted)), 0u);
    ASSERT_EQ(id(tms_ObjectDelete(tx.h(), aborted)), 0u);
  }
  answers(aborted, 0, RES_NOT_FOUND, RES_NOT_FOUND);
  answers(quassel_ctl_NextId() + 10, 0, RES_NOT_FOUND, RES_NOT_FOUND);
  answers(0, 0, RES_NOT_FOUND, RES_NOT_FOUND);
}

// The kind outlives the object's memory: a deletion undone brings the object
// back whole; an object freed once no step of the history can bring it back
// still answers by its kind.
TEST_F(Store, DeletedKindsSurviveUndoAndTheFreeingOfTheObject) {
  {
    Tx tx;
    ASSERT_EQ(id(tms_ObjectDelete(tx.h(), a)), 0u);
    tx.commit();
  }
  std::uint32_t done = 0;
  ASSERT_EQ(id(tms_ObjectUndoRedo(0xFFFF, TMS_UNDO, 1, &done)), 0u);
  ASSERT_EQ(done, 1u);
  {
    Tx tx;
    const void* rec = nullptr;
    EXPECT_EQ(id(tms_ObjectRead(tx.h(), a, &rec)), 0u);
    ASSERT_NE(rec, nullptr);
  }
  // A creation undone, then a new change: the redo step that held the object
  // goes, and the object is freed.
  std::uint64_t x = object(OK_AS_TASK, 64, parent);
  ASSERT_EQ(id(tms_ObjectUndoRedo(0xFFFF, TMS_UNDO, 1, &done)), 0u);
  object(OK_PARA, 64, parent);
  std::uint16_t kind = 0;
  EXPECT_EQ(id(tms_ObjectTypeGet(x, &kind)), 0u);
  EXPECT_EQ(kind, OK_AS_TASK);
  Tx tx;
  const void* rec = nullptr;
  EXPECT_EQ(id(tms_ObjectRead(tx.h(), x, &rec)), TMS_TASK_DELETED);
}

// The history keeps the last 100 committed steps: past them the oldest step
// goes, so undo takes back exactly the newest 100, newest first, and redo
// brings them back in their order.
TEST_F(Store, TheHistoryKeepsTheNewestStepsAndDropsTheOldest) {
  constexpr int kSteps = 105, kKept = 100;
  std::vector<std::uint64_t> made;
  for (int i = 0; i < kSteps; ++i) made.push_back(object(OK_BLOCK, 64, parent));
  auto alive = [&](std::uint64_t x) {
    Tx tx;
    const void* rec = nullptr;
    return id(tms_ObjectRead(tx.h(), x, &rec)) == 0;
  };
  std::uint32_t done = 0;
  ASSERT_EQ(id(tms_ObjectUndoRedo(0xFFFF, TMS_UNDO, 1, &done)), 0u);
  EXPECT_FALSE(alive(made.back()));  // the newest goes first
  EXPECT_TRUE(alive(made[kSteps - 2]));
  ASSERT_EQ(id(tms_ObjectUndoRedo(0xFFFF, TMS_UNDO, kSteps, &done)), 0u);
  EXPECT_EQ(done, static_cast<std::uint32_t>(kKept - 1));
  for (int i = 0; i < kSteps; ++i) EXPECT_EQ(alive(made[i]), i < kSteps - kKept) << i;
  EXPECT_EQ(id(tms_ObjectUndoRedo(0xFFFF, TMS_UNDO, 1, &done)), TMS_NO_UNDO_STEP);
  ASSERT_EQ(id(tms_ObjectUndoRedo(0xFFFF, TMS_REDO, 1, &done)), 0u);
  EXPECT_TRUE(alive(made[kSteps - kKept]));  // the oldest kept comes back first
  EXPECT_FALSE(alive(made[kSteps - kKept + 1]));
  ASSERT_EQ(id(tms_ObjectUndoRedo(0xFFFF, TMS_REDO, kSteps, &done)), 0u);
  EXPECT_EQ(done, static_cast<std::uint32_t>(kKept - 1));
  for (std::uint64_t x : made) EXPECT_TRUE(alive(x));
}

// The history's steps are kept in slots used again and again: after far more
// steps than it keeps, of every size (more entries than a small step's room
// too), with steps undone and a new commit that drops what could be redone,
// undo takes back exactly the newest 100 steps, each to the state before it
// (objects, links, keys and alteration flags), and redo brings each back.
TEST_F(Store, StepsReusedAfterUndoAndANewCommitUndoAndRedoTheNewestExactly) {
  constexpr std::size_t kKept = 100, kKeys = 70;
  std::vector<std::uint64_t> made{a, b, c}, alive{a, b, c};
  auto state = [&] {
    std::string s = quassel_ctl_Dump();
    Tx tx(TM_READ);
    for (std::uint64_t x : made) {  // the live ones (the dump names them)
      std::uint64_t flags = 0;
      if (id(tms_AlterationFlagsGet(tx.h(), x, &flags)) == 0) s += std::to_string(x) + ':' + std::to_string(flags) + ' ';
    }
    return s;
  };
  bool keysIn = false;
  // Step i: a record written (the store sets its flag 24 when clear), an
  // object made, linked and keyed (its flags and its parent's set), the
  // newest object deleted (its flags dropped with it; a record written while
  // only three live), or kKeys keys added or taken away at once.
  auto change = [&](int i) {
    Tx tx;
    const std::uint64_t x = alive[static_cast<std::size_t>(i) % alive.size()];
    switch (i % 4) {
      case 0: {
        void* rec = nullptr;
        ASSERT_EQ(id(tms_ObjectWrite(tx.h(), x, &rec)), 0u);
        static_cast<std::uint8_t*>(rec)[8 + i % 32] ^= static_cast<std::uint8_t>(i | 1);
        break;
      }
      case 1: {
        std::uint64_t fresh = 0;
        ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_BLOCK, 64, parent, &fresh)), 0u);
        ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), kLink, fresh, 0, parent, 0)), 0u);
        ASSERT_EQ(id(tms_KeySet(tx.h(), parent, kKey, ("n" + std::to_string(i)).c_str(), fresh)), 0u);
        made.push_back(fresh);
        alive.push_back(fresh);
        break;
      }
      case 2:
        if (alive.size() > 3) {
          ASSERT_EQ(id(tms_ObjectDelete(tx.h(), alive.back())), 0u);
          alive.pop_back();
        } else {  // every step changes something, so that each is one of the history's
          void* rec = nullptr;
          ASSERT_EQ(id(tms_ObjectWrite(tx.h(), x, &rec)), 0u);
          static_cast<std::uint8_t*>(rec)[40] ^= 1;
        }
        break;
      default:
        for (std::size_t k = 0; k < kKeys; ++k) {
          const std::string key = "k" + std::to_string(k);
          if (keysIn) ASSERT_EQ(id(tms_KeyDelete(tx.h(), parent, kKey, key.c_str(), a)), 0u);
          else ASSERT_EQ(id(tms_KeySet(tx.h(), parent, kKey, key.c_str(), a)), 0u);
        }
        keysIn = !keysIn;
    }
    tx.commit();
  };
  auto available = [](std::int32_t operation) {
    std::uint32_t n = 0;
    tms_ObjectUndoRedoAvail(0xFFFF, operation, 1, &n);
    return n;
  };
  auto stepOnce = [](std::int32_t operation) {
    std::uint32_t done = 0;
    EXPECT_EQ(id(tms_ObjectUndoRedo(0xFFFF, operation, 1, &done)), 0u);
    return done;
  };
  std::vector<std::string> states{state()};  // states[k]: after the k-th step that stands
  int i = 0;
  for (; i < 130; ++i) {
    ASSERT_NO_FATAL_FAILURE(change(i));
    states.push_back(state());
  }
  // Seven undone, then a new step: the seven can no longer be redone.
  for (int k = 0; k < 7; ++k) {
    ASSERT_EQ(stepOnce(TMS_UNDO), 1u);
    states.pop_back();
    ASSERT_EQ(state(), states.back()) << "undo " << k;
  }
  EXPECT_EQ(available(TMS_REDO), 7u);
  alive.clear();  // as the undos left them
  for (std::uint64_t x : made) {
    Tx tx(TM_READ);
    const void* rec = nullptr;
    if (id(tms_ObjectRead(tx.h(), x, &rec)) == 0) alive.push_back(x);
  }
  for (; i < 191; ++i) {
    ASSERT_NO_FATAL_FAILURE(change(i));
    states.push_back(state());
  }
  EXPECT_EQ(available(TMS_REDO), 0u);
  EXPECT_EQ(id(tms_ObjectUndoRedo(0xFFFF, TMS_REDO, 1, nullptr)), TMS_NO_UNDO_STEP);
  ASSERT_EQ(available(TMS_UNDO), kKept);
  const std::size_t last = states.size() - 1;
  for (std::size_t k = 1; k <= kKept; ++k) {
    ASSERT_EQ(stepOnce(TMS_UNDO), 1u);
    ASSERT_EQ(state(), states[last - k]) << "undo " << k;
  }
  EXPECT_EQ(id(tms_ObjectUndoRedo(0xFFFF, TMS_UNDO, 1, nullptr)), TMS_NO_UNDO_STEP);
  for (std::size_t k = kKept; k > 0; --k) {
    ASSERT_EQ(stepOnce(TMS_REDO), 1u);
    ASSERT_EQ(state(), states[last - k + 1]) << "redo " << k;
  }
  EXPECT_EQ(available(TMS_REDO), 0u);
  EXPECT_EQ(available(TMS_UNDO), kKept);
}

// A committed step keeps, per key entry, only the change that undoes it: an
// entry added and then given data, an entry whose data changed several times,
// and one removed, added again and given data all come back exactly through
// undo, redo and undo again, and the step still names the objects it touched
// in the order it touched them.
TEST_F(Store, KeyDataChangedAgainInAStepUndoesAndRedoesExactly) {
  auto data = [](std::uint8_t first) {
    std::array<std::uint8_t, TMS_KEY_DATA> d{};
    d[0] = first;
    d[TMS_KEY_DATA - 1] = static_cast<std::uint8_t>(first + 1);
    return d;
  };
  {
    Tx tx;  // an entry with data of its own before the step
    ASSERT_EQ(id(tms_KeyUpdate(tx.h(), parent, kKey, "b2", b, data(5).data())), 0u);
    tx.commit();
  }
  const std::string before = quassel_ctl_Dump();
  {
    Tx tx;
    ASSERT_EQ(id(tms_KeySet(tx.h(), parent, kKey, "c1", c)), 0u);  // added, then its data set twice
    ASSERT_EQ(id(tms_KeyUpdate(tx.h(), parent, kKey, "c1", c, data(1).data())), 0u);
    ASSERT_EQ(id(tms_KeyUpdate(tx.h(), parent, kKey, "c1", c, data(2).data())), 0u);
    ASSERT_EQ(id(tms_KeyUpdate(tx.h(), parent, kKey, "b2", b, data(3).data())), 0u);  // data changed twice
    ASSERT_EQ(id(tms_KeyUpdate(tx.h(), parent, kKey, "b2", b, data(4).data())), 0u);
    ASSERT_EQ(id(tms_KeyUpdate(tx.h(), parent, kKey, "b1", a, data(6).data())), 0u);  // data, out, in, data
    ASSERT_EQ(id(tms_KeyDelete(tx.h(), parent, kKey, "b1", a)), 0u);
    ASSERT_EQ(id(tms_KeySet(tx.h(), parent, kKey, "b1", a)), 0u);
    ASSERT_EQ(id(tms_KeyUpdate(tx.h(), parent, kKey, "b1", a, data(7).data())), 0u);
    tx.commit();
  }
  const std::string after = quassel_ctl_Dump();
  ASSERT_NE(after, before);
  std::uint64_t changed[8] = {};
  std::uint32_t count = 0;
  ASSERT_EQ(id(tms_ChangedObjectsGet(0xFFFF, TMS_CHANGES_ALL, changed, 8, &count)), 0u);
  EXPECT_EQ(std::vector<std::uint64_t>(changed, changed + count), (std::vector<std::uint64_t>{parent, c, b, a}));
  std::uint32_t done = 0;
  for (const auto& [operation, expected] : {std::pair{TMS_UNDO, &before}, {TMS_REDO, &after}, {TMS_UNDO, &before}}) {
    ASSERT_EQ(id(tms_ObjectUndoRedo(0xFFFF, operation, 1, &done)), 0u);
    ASSERT_EQ(done, 1u);
    EXPECT_EQ(quassel_ctl_Dump(), *expected) << (operation == TMS_UNDO ? "undo" : "redo");
  }
  Tx tx;
  std::uint8_t found[TMS_KEY_DATA] = {};
  std::uint64_t named = 0;
  ASSERT_EQ(id(tms_KeyFind(tx.h(), parent, kKey, "b2", found, &named)), 0u);
  EXPECT_EQ(named, b);
  EXPECT_EQ(found[0], 5);
  EXPECT_EQ(id(tms_KeyFind(tx.h(), parent, kKey, "c1", found, &named)), TMS_KEY_NOT_FOUND);
}

// An entry's data narrowed and widened step by step, past what its block
// holds and back: each undo and redo brings back the data of its step, byte
// for byte, as the key look-up and the dump read it.
TEST_F(Store, KeyDataAcrossWidthsUndoesAndRedoesExactly) {
  auto data = [](std::size_t width, std::uint8_t seed) {
    std::array<std::uint8_t, TMS_KEY_DATA> d{};
    for (std::size_t i = 0; i < width; ++i) d[i] = static_cast<std::uint8_t>(seed + i + 1);
    return d;
  };
  const std::size_t widths[] = {8, 32, 1, 0, 20, 8};
  std::vector<std::array<std::uint8_t, TMS_KEY_DATA>> held{data(0, 0)};
  std::vector<std::string> dumps{quassel_ctl_Dump()};
  std::uint8_t seed = 0;
  for (std::size_t w : widths) {
    Tx tx;
    held.push_back(data(w, seed += 40));
    ASSERT_EQ(id(tms_KeyUpdate(tx.h(), parent, kKey, "b2", b, held.back().data())), 0u);
    tx.commit();
    dumps.push_back(quassel_ctl_Dump());
  }
  auto expectAt = [&](std::size_t step, const char* what) {
    Tx tx;
    std::array<std::uint8_t, TMS_KEY_DATA> found{};
    std::uint64_t named = 0;
    ASSERT_EQ(id(tms_KeyFind(tx.h(), parent, kKey, "b2", found.data(), &named)), 0u);
    EXPECT_EQ(named, b);
    EXPECT_EQ(found, held[step]) << what << " to step " << step;
    EXPECT_EQ(quassel_ctl_Dump(), dumps[step]) << what << " to step " << step;
  };
  expectAt(std::size(widths), "made");
  std::uint32_t done = 0;
  for (std::size_t step = std::size(widths); step-- > 0;) {
    ASSERT_EQ(id(tms_ObjectUndoRedo(0xFFFF, TMS_UNDO, 1, &done)), 0u);
    expectAt(step, "undone");
  }
  for (std::size_t step = 1; step <= std::size(widths); ++step) {
    ASSERT_EQ(id(tms_ObjectUndoRedo(0xFFFF, TMS_REDO, 1, &done)), 0u);
    expectAt(step, "redone");
  }
}

// Whether a parent has children, asked per link kind: the object's first list
// answers as well as the lists it keeps beside it, a kind it has none of and
// an object without lists answer the same word, and the handle and an armed
// failure are checked first.
TEST_F(Store, ChildCheckAnswersForEveryListOfTheParent) {
  constexpr std::uint16_t kOther = LK_HIERARCHY, kThird = LK_RUN_SEQ, kNone = LK_SEQ_STEP;
  std::uint64_t d = object(OK_PARA, 32), e = object(OK_PARA, 32);
  {
    Tx tx;
    ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), kOther, d, 0, parent, 0)), 0u);
    ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), kThird, e, 0, parent, 0)), 0u);
    tx.commit();
  }
  Tx tx;
  const std::uint64_t noneWord = tms_PcLinkChildCheck(tx.h(), kLink, a);  // a has no children
  EXPECT_EQ(id(noneWord), TMS_LINK_NONE);
  const struct {
    const char* what;
    std::uint16_t link;
    std::uint64_t parent;
    std::uint64_t word;
  } cases[] = {
      {"first list", kLink, parent, 0},
      {"second list", kOther, parent, 0},
      {"third list", kThird, parent, 0},
      {"a kind it has no list of", kNone, parent, noneWord},
      {"no object", kLink, 0, noneWord},
      {"a child's own kind", kOther, d, noneWord},
  };
  for (const auto& c : cases) EXPECT_EQ(tms_PcLinkChildCheck(tx.h(), c.link, c.parent), c.word) << c.what;
  EXPECT_EQ(id(tms_PcLinkChildCheck(0, kLink, parent)), TMS_BAD_HANDLE);
  quassel_ctl_FailCall("tms_PcLinkChildCheck", 2, 0x60777);
  EXPECT_EQ(tms_PcLinkChildCheck(tx.h(), kLink, parent), 0u);
  EXPECT_EQ(id(tms_PcLinkChildCheck(tx.h(), kLink, parent)), 0x60777u);
  EXPECT_EQ(tms_PcLinkChildCheck(tx.h(), kLink, parent), 0u);
  // With the first list gone the others still answer, the first no longer.
  std::uint64_t old = 0;
  for (std::uint64_t c : {a, b, c}) ASSERT_EQ(id(tms_PcLinkDelete(tx.h(), kLink, c, &old)), 0u);
  EXPECT_EQ(tms_PcLinkChildCheck(tx.h(), kLink, parent), noneWord);
  for (std::uint16_t link : {kOther, kThird}) EXPECT_EQ(tms_PcLinkChildCheck(tx.h(), link, parent), 0u) << link;
  tx.abort();
  EXPECT_EQ(tms_PcLinkChildCheck(Tx(TM_READ).h(), kLink, parent), 0u);
}

// An object that is a child in several link kinds, has children in several
// and is named by several key entries: taking the first of each away leaves
// the others in place; deleting it leaves nothing; an abort brings all back.
TEST_F(Store, AnObjectInSeveralListsAndKeysLeavesEachOneAndComesBackWhole) {
  constexpr std::uint16_t kOther = LK_HIERARCHY, kThird = LK_RUN_SEQ;
  std::uint64_t x = 0, d = 0, e = 0;
  {
    Tx tx;
    for (std::uint64_t* o : {&x, &d, &e}) ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_PARA, 32, 0, o)), 0u);
    ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), kLink, x, 0, parent, 0)), 0u);
    ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), kOther, x, 0, a, 0)), 0u);
    ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), kThird, x, 0, b, 0)), 0u);
    ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), kOther, d, 0, x, 0)), 0u);
    ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), kThird, e, 0, x, 0)), 0u);
    for (const char* k : {"x1", "x2", "x3"}) ASSERT_EQ(id(tms_KeySet(tx.h(), parent, kKey, k, x)), 0u);
    tx.commit();
  }
  const std::string before = quassel_ctl_Dump();
  Tx tx;
  std::uint64_t p = 0, found = 0, cursor = 0, child = 0;
  // The first of each goes; the rest answer as before.
  ASSERT_EQ(id(tms_PcLinkDelete(tx.h(), kLink, x, &p)), 0u);
  ASSERT_EQ(id(tms_PcLinkDelete(tx.h(), kOther, d, &p)), 0u);
  ASSERT_EQ(id(tms_KeyDelete(tx.h(), parent, kKey, "x1", x)), 0u);
  EXPECT_EQ(id(tms_PcLinkParentGet(tx.h(), kLink, x, &p)), TMS_NO_PARENT);
  const struct {
    std::uint16_t link;
    std::uint64_t parent;
  } parents[] = {{kOther, a}, {kThird, b}};
  for (const auto& k : parents) {
    EXPECT_EQ(id(tms_PcLinkParentGet(tx.h(), k.link, x, &p)), 0u);
    EXPECT_EQ(p, k.parent);
  }
  EXPECT_EQ(id(tms_PcLinkNext(tx.h(), MODE_FIRST, kThird, x, &cursor, &child)), TMS_LINK_LAST);
  EXPECT_EQ(child, e);
  EXPECT_EQ(id(tms_PcLinkChildCheck(tx.h(), kOther, x)), TMS_LINK_NONE);
  EXPECT_EQ(id(tms_KeyFind(tx.h(), parent, kKey, "x3", nullptr, &found)), 0u);
  EXPECT_EQ(found, x);
  // Deleting it takes the rest along.
  ASSERT_EQ(id(tms_ObjectDelete(tx.h(), x)), 0u);
  for (const auto& k : parents) EXPECT_EQ(id(tms_PcLinkChildCheck(tx.h(), k.link, k.parent)), TMS_LINK_NONE);
  EXPECT_EQ(id(tms_PcLinkParentGet(tx.h(), kThird, e, &p)), TMS_NO_PARENT);
  for (const char* k : {"x2", "x3"})
    EXPECT_EQ(id(tms_KeyFind(tx.h(), parent, kKey, k, nullptr, &found)), TMS_KEY_NOT_FOUND) << k;
  tx.abort();
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(Store, RepresentativesFollowTheOwners) {
  std::uint64_t project = object(OK_PROJECT, 400);
  std::uint64_t cpu = object(OK_CPU, 460, project);
  std::uint64_t program = object(OK_PROGRAM, 440, cpu);
  std::uint64_t chart = object(OK_CHART, 240, program);
  {
    Tx tx;
    ASSERT_EQ(id(tms_InverseLinkSet(tx.h(), ILK_REPLICATION, cpu, program)), 0u);
    tx.commit();
  }
  Tx tx(TM_READ);
  std::uint64_t rep = 0;
  EXPECT_EQ(id(dots_RepresentativeIdGet2(tx.h(), chart, 1, &rep)), 0u);
  EXPECT_EQ(rep, project);
  EXPECT_EQ(id(dots_RepresentativeIdGet2(tx.h(), chart, 2, &rep)), 0u);
  EXPECT_EQ(rep, program);
  EXPECT_EQ(id(dots_RepresentativeIdGet2(tx.h(), cpu, 2, &rep)), 0u);
  EXPECT_EQ(rep, program);
  EXPECT_EQ(id(dots_RepresentativeIdGet2(tx.h(), project, 2, &rep)), DOTS_NO_REPRESENTATIVE);
}

TEST_F(Store, BadInputIsRefusedAndChangesNothing) {
  const std::string before = quassel_ctl_Dump();
  std::uint64_t cursor = 0, child = 0, out = 0;
  void* rec = nullptr;
  {
    Tx reader(TM_READ);
    EXPECT_EQ(id(tms_ObjectWrite(reader.h(), a, &rec)), TMS_READ_ONLY);
    EXPECT_EQ(id(tms_ObjectCreate(reader.h(), OK_PARA, 16, 0, &out)), TMS_READ_ONLY);
    EXPECT_EQ(id(tms_PcLinkDelete(reader.h(), kLink, a, nullptr)), TMS_READ_ONLY);
    // MODE_NEXT without MODE_FIRST, and a cursor of another parent's walk.
    EXPECT_EQ(id(tms_PcLinkNext(reader.h(), MODE_NEXT, kLink, parent, &cursor, &child)), TMS_BAD_CURSOR);
    ASSERT_EQ(id(tms_PcLinkNext(reader.h(), MODE_FIRST, kLink, parent, &cursor, &child)), 0u);
    EXPECT_EQ(id(tms_PcLinkNext(reader.h(), MODE_NEXT, kLink, a, &cursor, &child)), TMS_BAD_CURSOR);
    EXPECT_EQ(id(tms_PcLinkNext(reader.h(), 7, kLink, parent, &cursor, &child)), TMS_BAD_ARGUMENT);
    EXPECT_EQ(id(tms_PcLinkNext(reader.h(), MODE_FIRST, kLink, parent, nullptr, &child)), TMS_BAD_ARGUMENT);
    EXPECT_EQ(id(tms_ObjectRead(reader.h(), a, nullptr)), TMS_BAD_ARGUMENT);
    EXPECT_EQ(id(tms_KeyFind(reader.h(), parent, kKey, nullptr, nullptr, &out)), TMS_BAD_ARGUMENT);
    EXPECT_EQ(id(tms_ObjectRead(reader.h(), 999999, const_cast<const void**>(&rec))), RES_NOT_FOUND);
  }
  const void* r = nullptr;
  EXPECT_EQ(id(tms_ObjectRead(60, a, &r)), TMS_BAD_HANDLE);
  EXPECT_EQ(id(tms_TransactionCommit(60)), TMS_BAD_HANDLE);
  EXPECT_EQ(id(tms_TransactionBegin(60, TM_READ, nullptr)), TMS_BAD_ARGUMENT);
  Tx tx;
  EXPECT_EQ(id(tms_PcLinkInsert(tx.h(), kLink, a, 0, parent, 0)), TMS_EXISTS);  // already a child
  EXPECT_EQ(id(tms_PcLinkInsert(tx.h(), kLink, parent, c, b, 0)), TMS_BAD_ARGUMENT);  // c is not b's child
  EXPECT_EQ(id(tms_KeySet(tx.h(), parent, kKey, "b1", a)), TMS_EXISTS);
  EXPECT_EQ(id(tms_KeySet(tx.h(), parent, kKey, std::string(65, 'k').c_str(), a)), TMS_KEY_TOO_LONG);
  EXPECT_EQ(id(tms_ObjectOwnerSet(tx.h(), parent, a)), TMS_BAD_ARGUMENT);  // a cycle of owners
  // A write through a handle whose nested transaction is open is refused.
  std::uint16_t inner = 0;
  ASSERT_EQ(id(tms_TransactionBegin(tx.h(), TM_WRITE, &inner)), 0u);
  EXPECT_EQ(id(tms_ObjectWrite(tx.h(), a, &rec)), TMS_NESTED_OPEN);
  EXPECT_EQ(id(tms_TransactionCommit(tx.h())), TMS_NESTED_OPEN);
  ASSERT_EQ(id(tms_TransactionCommit(inner)), 0u);
  tx.abort();
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(Store, ResultWordsKeepTheCalleesIdThroughCalleeFailed) {
  std::uint64_t r = 0;
  rms_ResultSet(RES_NOT_FOUND, 3, 0x3012e, &r);
  EXPECT_EQ(rms_ErrorIdGet(r), RES_NOT_FOUND);
  EXPECT_EQ(rms_ErrorClassGet(r), 0x10000u);
  rms_ResultSet(RES_CALLEE_FAILED, 14, 0x10203, &r);
  EXPECT_EQ(rms_ErrorIdGet(r), RES_NOT_FOUND);
  EXPECT_EQ(rms_ErrorLocationGet(r), 14u);
  EXPECT_EQ(rms_ErrorFunctionIdGet(r), 0x10203);
  rms_ResultSet(RES_CANCELLED, 4095, 0xC0064, &r);
  EXPECT_EQ(rms_ErrorIdGet(r), RES_CANCELLED);
  EXPECT_EQ(rms_ErrorClassGet(r), 0u);
  EXPECT_EQ(rms_ErrorLocationGet(r), 4095u);
  rms_ResultSet(RES_OK, 9, 0x30001, &r);
  EXPECT_EQ(r, 0u);
  rms_ResultSet2(0x10006, 11, 0x3012d, &r, "CPU1", nullptr, nullptr, nullptr);
  EXPECT_STREQ(rms_ErrorTextArgGet(r, 0), "CPU1");
  EXPECT_EQ(rms_ErrorTextArgGet(r, 1), nullptr);
}

TEST_F(Store, InjectedFailureHitsTheNthCallOnly) {
  quassel_ctl_FailCall("tms_ObjectAvail", 2, 0x10777);
  Tx tx(TM_READ);
  EXPECT_EQ(id(tms_ObjectAvail(tx.h(), a)), 0u);
  EXPECT_EQ(id(tms_ObjectAvail(tx.h(), a)), 0x10777u);
  EXPECT_EQ(id(tms_ObjectAvail(tx.h(), a)), 0u);
}

// Many inverse links of two kinds, enough that the store's table of them
// grows several times. Removals and new links inside an aborted transaction,
// and inside a committed one that is then undone, leave the dump exactly as
// it was; every link answers from both of its ends; the dump lists the links
// ordered by kind, then id.
TEST_F(Store, ManyInverseLinksComeBackWholeAfterAbortAndUndo) {
  constexpr int kObjects = 300;
  std::vector<std::uint64_t> o(kObjects);
  struct Pair {
    std::uint16_t kind;
    std::uint64_t x, y;
  };
  std::vector<Pair> pairs;
  {
    Tx tx;
    for (std::uint64_t& x : o) ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_PARA, 16, parent, &x)), 0u);
    for (int i = 0; i < kObjects; i += 2) pairs.push_back({ILK_CONNECTION_SINK, o[i], o[i + 1]});
    for (int i = 0; i < kObjects / 2; ++i) pairs.push_back({ILK_PROPERTY, o[i], o[kObjects - 1 - i]});
    for (const Pair& p : pairs) ASSERT_EQ(id(tms_InverseLinkSet(tx.h(), p.kind, p.x, p.y)), 0u);
    tx.commit();
  }
  auto linksAnswer = [&](std::uint16_t t, const std::vector<Pair>& want) {
    std::size_t wrong = 0;
    for (const Pair& p : want) {
      std::uint64_t fromX = 0, fromY = 0;
      if (id(tms_InverseLinkGet(t, p.kind, p.x, &fromX)) != 0 || fromX != p.y) ++wrong;
      if (id(tms_InverseLinkGet(t, p.kind, p.y, &fromY)) != 0 || fromY != p.x) ++wrong;
    }
    return wrong;
  };
  const std::string before = quassel_ctl_Dump();
  {
    // The dump's inverse lines: one per direction, ordered by (kind, id).
    // Links left by earlier tests of the same program are listed too: only
    // this test's objects are counted.
    std::vector<std::pair<unsigned, unsigned long long>> listed;
    std::size_t ours = 0;
    std::size_t at = 0;
    while ((at = before.find("inverse ", at)) != std::string::npos) {
      unsigned kind = 0;
      unsigned long long x = 0, y = 0;
      ASSERT_EQ(std::sscanf(before.c_str() + at, "inverse %u %llu -> %llu", &kind, &x, &y), 3);
      listed.emplace_back(kind, x);
      if (std::find(o.begin(), o.end(), x) != o.end()) ++ours;
      at += 8;
    }
    EXPECT_EQ(ours, 2 * pairs.size());
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end());
  }
  {
    Tx tx;
    EXPECT_EQ(linksAnswer(tx.h(), pairs), 0u);
  }

  // Every third link removed, and the freed connection ends linked anew in
  // another order; the rest keep answering.
  auto change = [&](std::uint16_t t, std::vector<Pair>& kept, std::vector<Pair>& added) {
    std::vector<std::uint64_t> freed;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      const Pair& p = pairs[i];
      if (i % 3 != 0) {
        kept.push_back(p);
        continue;
      }
      ASSERT_EQ(id(tms_InverseLinkDelete(t, p.kind, i % 2 ? p.x : p.y)), 0u);
      std::uint64_t other = 0;
      EXPECT_EQ(id(tms_InverseLinkGet(t, p.kind, p.x, &other)), TMS_INVERSE_NONE);
      EXPECT_EQ(id(tms_InverseLinkGet(t, p.kind, p.y, &other)), TMS_INVERSE_NONE);
      if (p.kind == ILK_CONNECTION_SINK) freed.insert(freed.end(), {p.x, p.y});
    }
    for (std::size_t i = 0; i + 3 < freed.size(); i += 4) {
      for (const Pair& p : {Pair{ILK_CONNECTION_SINK, freed[i], freed[i + 3]},
                            Pair{ILK_CONNECTION_SINK, freed[i + 1], freed[i + 2]}}) {
        ASSERT_EQ(id(tms_InverseLinkSet(t, p.kind, p.x, p.y)), 0u);
        added.push_back(p);
      }
    }
    EXPECT_EQ(linksAnswer(t, kept), 0u);
    EXPECT_EQ(linksAnswer(t, added), 0u);
  };
  {
    Tx tx;
    std::vector<Pair> kept, added;
    change(tx.h(), kept, added);
    ASSERT_FALSE(added.empty());
    tx.abort();
  }
  EXPECT_EQ(quassel_ctl_Dump(), before);
  {
    Tx tx;
    std::vector<Pair> kept, added;
    change(tx.h(), kept, added);
    tx.commit();
  }
  EXPECT_NE(quassel_ctl_Dump(), before);
  std::uint32_t done = 0;
  ASSERT_EQ(id(tms_ObjectUndoRedo(0xFFFF, TMS_UNDO, 1, &done)), 0u);
  ASSERT_EQ(done, 1u);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  Tx tx;
  EXPECT_EQ(linksAnswer(tx.h(), pairs), 0u);
}

// An object's inverse links of each kind answer from both ends through every
// change that makes, removes or brings them back: a link set, removed, its
// end deleted, each in the caller's transaction and after an abort, a
// committed removal undone and redone, and a second kind beside the first.
// Only the kind asked for answers; the other answers "none". The look-up
// that asks the object first answers as the table's, at every step.
TEST_F(Store, InverseLinksAnswerThroughEveryChangeOfTheirEnds) {
  const std::uint64_t x = object(OK_PARA, 64, parent);
  const std::uint64_t y = object(OK_PARA, 64, parent);
  const std::uint64_t z = object(OK_PARA, 64, parent);
  // What x answers for the connection and the property kind (0: none), and
  // y and z back.
  auto answers = [&](std::uint16_t t, std::uint64_t sink, std::uint64_t property) {
    for (const auto& [kind, want, back] :
         {std::tuple{ILK_CONNECTION_SINK, sink, y}, std::tuple{ILK_PROPERTY, property, z}}) {
      for (auto get : {tms_InverseLinkGet, tms_InverseLinkOfReadGet}) {
        SCOPED_TRACE(testing::Message() << kind << (get == tms_InverseLinkGet ? " table" : " object first"));
        std::uint64_t other = 7;
        EXPECT_EQ(id(get(t, kind, x, &other)), want ? 0u : TMS_INVERSE_NONE);
        EXPECT_EQ(other, want);
        other = 7;
        EXPECT_EQ(id(get(t, kind, back, &other)), want ? 0u : TMS_INVERSE_NONE);
        EXPECT_EQ(other, want ? x : 0u);
      }
    }
  };
  auto undo = [](std::int32_t operation) {
    std::uint32_t done = 0;
    ASSERT_EQ(id(tms_ObjectUndoRedo(0xFFFF, operation, 1, &done)), 0u);
    ASSERT_EQ(done, 1u);
  };
  {
    Tx tx;
    answers(tx.h(), 0, 0);
    ASSERT_EQ(id(tms_InverseLinkSet(tx.h(), ILK_CONNECTION_SINK, x, y)), 0u);
    answers(tx.h(), y, 0);
    tx.abort();
  }
  {
    Tx tx;
    answers(tx.h(), 0, 0);
    ASSERT_EQ(id(tms_InverseLinkSet(tx.h(), ILK_CONNECTION_SINK, y, x)), 0u);
    tx.commit();
  }
  // A removal and a deletion of one end, each aborted: the link is back.
  for (bool deleteEnd : {false, true}) {
    SCOPED_TRACE(deleteEnd);
    Tx tx;
    answers(tx.h(), y, 0);
    if (deleteEnd) ASSERT_EQ(id(tms_ObjectDelete(tx.h(), y)), 0u);
    else ASSERT_EQ(id(tms_InverseLinkDelete(tx.h(), ILK_CONNECTION_SINK, x)), 0u);
    for (auto get : {tms_InverseLinkGet, tms_InverseLinkOfReadGet}) {
      std::uint64_t other = 7;
      EXPECT_EQ(id(get(tx.h(), ILK_CONNECTION_SINK, x, &other)), TMS_INVERSE_NONE);
      EXPECT_EQ(other, 0u);
    }
    tx.abort();
  }
  {
    Tx tx;
    answers(tx.h(), y, 0);
    ASSERT_EQ(id(tms_InverseLinkSet(tx.h(), ILK_PROPERTY, x, z)), 0u);
    answers(tx.h(), y, z);
    ASSERT_EQ(id(tms_InverseLinkDelete(tx.h(), ILK_CONNECTION_SINK, y)), 0u);
    answers(tx.h(), 0, z);
    tx.commit();
  }
  undo(TMS_UNDO);
  {
    Tx tx;
    answers(tx.h(), y, 0);
  }
  undo(TMS_REDO);
  Tx tx;
  answers(tx.h(), 0, z);
}

// Flag changes are journaled apart from the other changes, each in its place
// among them: an abort undoes an object's flag changes newest first, a nested
// abort only those made inside it, the changed objects come in the order the
// changes were made, and undo and redo bring back the state before and after.
TEST_F(Store, FlagChangesAreUndoneAndListedInTheirPlaceAmongTheOtherChanges) {
  auto flagsIn = [](std::uint16_t t, std::uint64_t object) {
    std::uint64_t flags = 0;
    EXPECT_EQ(id(tms_AlterationFlagsGet(t, object, &flags)), 0u);
    return flags;
  };
  auto flagsOf = [&](std::uint64_t object) {
    Tx tx(TM_READ);
    return flagsIn(tx.h(), object);
  };
  auto changed = [](std::uint16_t t) {
    std::uint64_t ids[8] = {};
    std::uint32_t count = 0;
    EXPECT_EQ(id(tms_ChangedObjectsGet(t, TMS_CHANGES_ALL, ids, 8, &count)), 0u);
    return std::vector<std::uint64_t>(ids, ids + std::min<std::uint32_t>(count, 8));
  };
  auto bit = [](int flag) { return std::uint64_t{1} << flag; };
  auto write = [](std::uint16_t t, std::uint64_t object) {
    void* rec = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(t, object, &rec)), 0u);
    static_cast<std::uint8_t*>(rec)[8] ^= 1;
  };
  const std::uint64_t a0 = flagsOf(a), b0 = flagsOf(b), c0 = flagsOf(c);
  ASSERT_EQ(a0 & (bit(1) | bit(24)), 0u);
  ASSERT_EQ(c0 & bit(1), 0u);
  const std::uint64_t a1 = a0 | bit(1) | bit(24);
  const std::string before = quassel_ctl_Dump();
  // c put in a's sequence (a's flag 1, with no entry of a's), b's record and
  // its flag, a's record and its flag 24: undone newest first, a's flags
  // come back as they were (oldest first would leave flag 1 set).
  auto change = [&](std::uint16_t t) {
    ASSERT_EQ(id(tms_PcLinkInsert(t, LK_PROC_SEQ_ELEM, c, 0, a, 0)), 0u);
    write(t, b);
    write(t, a);
  };
  {
    Tx tx;
    change(tx.h());
    ASSERT_EQ(flagsIn(tx.h(), a), a1);
    ASSERT_NE(flagsIn(tx.h(), b), b0);
    tx.abort();
  }
  EXPECT_EQ(flagsOf(a), a0);
  EXPECT_EQ(flagsOf(b), b0);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  std::string after;
  {
    Tx tx;
    change(tx.h());
    const std::string outer = quassel_ctl_Dump();
    std::uint16_t nested = 0;
    ASSERT_EQ(id(tms_TransactionBegin(tx.h(), TM_WRITE, &nested)), 0u);
    write(nested, a);  // a's record again: its flag is set already
    // b put in c's sequence (c's flag 1), an object made and put in a's
    // content (its own flag, and a's flag 2).
    ASSERT_EQ(id(tms_PcLinkInsert(nested, LK_PROC_SEQ_ELEM, b, 0, c, 0)), 0u);
    std::uint64_t fresh = 0;
    ASSERT_EQ(id(tms_ObjectCreate(nested, OK_PARA, 64, a, &fresh)), 0u);
    ASSERT_EQ(id(tms_PcLinkInsert(nested, kLink, fresh, 0, a, 0)), 0u);
    ASSERT_NE(flagsIn(nested, a) & bit(2), 0u);
    ASSERT_NE(flagsIn(nested, c) & bit(1), 0u);
    EXPECT_EQ(changed(nested), (std::vector<std::uint64_t>{c, a, b, fresh}));
    ASSERT_EQ(id(tms_TransactionAbort(nested)), 0u);
    EXPECT_EQ(quassel_ctl_Dump(), outer);
    EXPECT_EQ(flagsIn(tx.h(), a), a1);
    EXPECT_EQ(flagsIn(tx.h(), c), c0);
    // a's flag change comes before b's record, and c's link before both.
    EXPECT_EQ(changed(tx.h()), (std::vector<std::uint64_t>{c, a, b}));
    tx.commit();
    after = quassel_ctl_Dump();
  }
  EXPECT_EQ(changed(0xFFFF), (std::vector<std::uint64_t>{c, a, b}));
  std::uint32_t done = 0;
  for (const auto& [operation, expected] : {std::pair{TMS_UNDO, &before}, {TMS_REDO, &after}, {TMS_UNDO, &before}}) {
    ASSERT_EQ(id(tms_ObjectUndoRedo(0xFFFF, operation, 1, &done)), 0u);
    ASSERT_EQ(done, 1u);
    EXPECT_EQ(quassel_ctl_Dump(), *expected) << (operation == TMS_UNDO ? "undo" : "redo");
    EXPECT_EQ(flagsOf(a), operation == TMS_UNDO ? a0 : a1);
  }
}

// Records of one program's objects written one after another (the owner
// found once for them all): each write sets its object's flag in the
// caller's transaction and journals it as the first write does, with the
// objects still listed under the program since their flags were cleared, and
// let go of by a walk over the program since: a nested abort undoes only its
// own, an abort all, an undo and a redo bring back the state before and
// after, and the program's walk delivers exactly the objects with flags.
TEST_F(Store, FlagsOfOneProgramsObjectsWrittenOneAfterAnotherAreJournaledLikeTheFirst) {
  const std::uint64_t program = object(OK_PROGRAM, 64);
  std::vector<std::uint64_t> blocks(3);
  {
    Tx tx;
    for (std::uint64_t& o : blocks) ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_BLOCK, 480, program, &o)), 0u);
    tx.commit();
  }
  auto flagsIn = [&](std::uint16_t t) {
    std::vector<std::uint64_t> v;
    for (std::uint64_t o : blocks) {
      std::uint64_t f = 0;
      EXPECT_EQ(id(tms_AlterationFlagsGet(t, o, &f)), 0u);
      v.push_back(f);
    }
    return v;
  };
  auto walked = [&](std::uint16_t t) {
    std::vector<std::uint64_t> ids;
    EXPECT_EQ(quassel_idx_AlteredObjects(t, program, &ids), 0u);
    return ids;
  };
  auto write = [](std::uint16_t t, std::uint64_t object) {
    void* rec = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(t, object, &rec)), 0u);
    static_cast<std::uint8_t*>(rec)[8] ^= 1;
  };
  const std::uint64_t w = std::uint64_t{1} << 24;  // a block's record written
  const std::vector<std::uint64_t> none(3, 0), written(3, w);
  for (int clears : {1, 2}) {
    SCOPED_TRACE(clears == 1 ? "cleared once: listed still" : "cleared twice: let go of by the walk");
    for (int i = 0; i < clears; ++i) {
      Tx tx;
      ASSERT_EQ(id(tms_AlterationFlagsResetAll(tx.h(), program)), 0u);
      tx.commit();
    }
    const std::string before = quassel_ctl_Dump();
    {
      Tx tx;
      write(tx.h(), blocks[0]);
      std::uint16_t nested = 0;
      ASSERT_EQ(id(tms_TransactionBegin(tx.h(), TM_WRITE, &nested)), 0u);
      write(nested, blocks[1]);
      write(nested, blocks[2]);
      EXPECT_EQ(flagsIn(nested), written);
      EXPECT_EQ(walked(nested), blocks);
      ASSERT_EQ(id(tms_TransactionAbort(nested)), 0u);
      EXPECT_EQ(flagsIn(tx.h()), (std::vector<std::uint64_t>{w, 0, 0})) << "after the nested abort";
      EXPECT_EQ(walked(tx.h()), std::vector<std::uint64_t>{blocks[0]});
      tx.abort();
    }
    EXPECT_EQ(quassel_ctl_Dump(), before) << "after the abort";
    {
      Tx tx;
      for (std::uint64_t o : blocks) write(tx.h(), o);
      tx.commit();
    }
    const std::string after = quassel_ctl_Dump();
    std::uint32_t done = 0;
    for (const auto& [operation, expected] : {std::pair{TMS_UNDO, &before}, {TMS_REDO, &after}}) {
      ASSERT_EQ(id(tms_ObjectUndoRedo(0xFFFF, operation, 1, &done)), 0u);
      ASSERT_EQ(done, 1u);
      EXPECT_EQ(quassel_ctl_Dump(), *expected) << (operation == TMS_UNDO ? "undo" : "redo");
      Tx tx(TM_READ);
      EXPECT_EQ(flagsIn(tx.h()), operation == TMS_UNDO ? none : written);
      EXPECT_EQ(walked(tx.h()), operation == TMS_UNDO ? std::vector<std::uint64_t>{} : blocks);
    }
  }
}

// A program's objects whose flags were cleared and are set again by writes:
// in the transaction that cleared them, and after a walk over the program let
// go of them while another program's object was set again in between (so
// that the program's objects are listed again after the other's), or while
// a walk over the other program came between two writes of the program's
// objects (the program's owner still known, the other's list the one walked
// last). After each change, its abort, and its undo and redo, every object's
// flags and each program's walk are exactly those of the state they stand for.
TEST_F(Store, FlagsClearedAndSetAgainByWritesComeBackExactlyUnderTheirProgram) {
  const std::uint64_t p = object(OK_PROGRAM, 64), q = object(OK_PROGRAM, 64);
  std::vector<std::uint64_t> inP(2), inQ(1);
  {
    Tx tx;
    for (std::uint64_t& o : inP) ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_BLOCK, 480, p, &o)), 0u);
    for (std::uint64_t& o : inQ) ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_BLOCK, 480, q, &o)), 0u);
    tx.commit();
  }
  struct State {
    std::vector<std::uint64_t> flags, walkP, walkQ;
    bool operator==(const State&) const = default;
  };
  auto state = [&](std::uint16_t t) {
    State s;
    for (const std::vector<std::uint64_t>* objects : {&inP, &inQ})
      for (std::uint64_t o : *objects) {
        std::uint64_t f = 0;
        EXPECT_EQ(id(tms_AlterationFlagsGet(t, o, &f)), 0u);
        s.flags.push_back(f);
      }
    EXPECT_EQ(quassel_idx_AlteredObjects(t, p, &s.walkP), 0u);
    EXPECT_EQ(quassel_idx_AlteredObjects(t, q, &s.walkQ), 0u);
    return s;
  };
  auto stateNow = [&] {
    Tx tx(TM_READ);
    return state(tx.h());
  };
  auto write = [](std::uint16_t t, std::uint64_t object) {
    void* rec = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(t, object, &rec)), 0u);
    static_cast<std::uint8_t*>(rec)[8] ^= 1;
  };
  auto reset = [](std::uint16_t t, std::uint64_t program) {
    ASSERT_EQ(id(tms_AlterationFlagsResetAll(t, program)), 0u);
  };
  const std::uint64_t made = 1, w = std::uint64_t{1} << 24;  // a block made, its record written
  struct Case {
    const char* name;
    std::function<void()> before;  // committed first
    std::function<void(std::uint16_t)> change;
    State expected;
  };
  const Case cases[] = {
      {"cleared and one set again in the same transaction", [] {},
       [&](std::uint16_t t) {
         reset(t, p);
         write(t, inP[1]);
       },
       State{{0, w, made}, {inP[1]}, {inQ[0]}}},
      {"set again after the walks let go of them, the other program's first",
       [&] {
         Tx tx;
         reset(tx.h(), p);
         reset(tx.h(), q);
         tx.commit();
         EXPECT_EQ(stateNow(), (State{{0, 0, 0}, {}, {}}));  // the walks let go of every object
       },
       [&](std::uint16_t t) {
         write(t, inQ[0]);
         write(t, inP[1]);
         write(t, inP[0]);
       },
       State{{w, w, w}, inP, inQ}},
      {"set again after the walks let go of them, the other program walked between two writes",
       [&] {
         Tx tx;
         reset(tx.h(), p);
         reset(tx.h(), q);
         tx.commit();
         EXPECT_EQ(stateNow(), (State{{0, 0, 0}, {}, {}}));
       },
       [&](std::uint16_t t) {
         write(t, inP[1]);
         std::vector<std::uint64_t> walkedQ;
         EXPECT_EQ(quassel_idx_AlteredObjects(t, q, &walkedQ), 0u);
         EXPECT_TRUE(walkedQ.empty());
         write(t, inP[0]);
       },
       State{{w, w, 0}, inP, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    const State before = stateNow();
    const std::string dump = quassel_ctl_Dump();
    {
      Tx tx;
      c.change(tx.h());
      EXPECT_EQ(state(tx.h()), c.expected) << "in the transaction";
      tx.abort();
    }
    EXPECT_EQ(stateNow(), before) << "after the abort";
    EXPECT_EQ(quassel_ctl_Dump(), dump) << "after the abort";
    {
      Tx tx;
      c.change(tx.h());
      tx.commit();
    }
    EXPECT_EQ(stateNow(), c.expected) << "committed";
    std::uint32_t done = 0;
    for (int k = 0; k < 2; ++k) {
      const bool undo = k == 0;
      ASSERT_EQ(id(tms_ObjectUndoRedo(0xFFFF, undo ? TMS_UNDO : TMS_REDO, 1, &done)), 0u);
      ASSERT_EQ(done, 1u);
      EXPECT_EQ(stateNow(), undo ? before : c.expected) << (undo ? "undone" : "redone");
    }
  }
}

}  // namespace
}  // namespace store_test
