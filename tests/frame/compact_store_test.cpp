// The store's compact per-object parts: record bytes cut from pooled slots,
// counts per (object, kind) in one flat table, owner lists that keep a few
// ids in place, key lists of pooled entries in sorted arrays, and the packed
// object whose small fields share the spare bytes of its record and list head.
#include <quassel/key_list.h>
#include <quassel/kind_counts.h>
#include <quassel/owned_ids.h>
#include <quassel/record_bytes.h>
#include <quassel/store.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace compact_store_test {
namespace {

using talvex::quassel::KeyChangeRef;
using talvex::quassel::KeyData;
using talvex::quassel::KeyEntry;
using talvex::quassel::KeyList;
using talvex::quassel::KindCountTable;
using talvex::quassel::ListHead;
using talvex::quassel::Object;
using talvex::quassel::OwnedIds;
using talvex::quassel::RecordBytes;
using talvex::quassel::RecordPool;

std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t seed) {
  std::vector<std::uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(seed + i * 7);
  return v;
}

// Many records of mixed sizes (small, pooled, beyond the pool) made, changed
// and freed in random order: every live record keeps its own bytes, so no two
// slots overlap and a freed slot is handed out again only once.
TEST(RecordBytes, LiveRecordsKeepTheirBytesThroughMixedChanges) {
  std::mt19937_64 rng(11);
  const std::size_t sizes[] = {1, 2, 15, 16, 17, 480, 496, 4095, 4096, 4097, 9000};
  std::vector<std::pair<RecordBytes, std::vector<std::uint8_t>>> live;
  for (int step = 0; step < 4000; ++step) {
    unsigned op = static_cast<unsigned>(rng() % 4);
    if (live.size() < 8 || op == 0) {
      std::size_t n = sizes[rng() % std::size(sizes)];
      auto want = pattern(n, static_cast<std::uint8_t>(step));
      RecordBytes r;
      r = want;
      live.emplace_back(std::move(r), std::move(want));
    } else if (op == 1) {
      std::size_t k = rng() % live.size();
      live.erase(live.begin() + static_cast<std::ptrdiff_t>(k));
    } else if (op == 2) {  // a new size: the first bytes stay, new ones are zero
      auto& [r, want] = live[rng() % live.size()];
      std::size_t n = sizes[rng() % std::size(sizes)];
      r.resize(n);
      want.resize(n, 0);
    } else {  // rewritten in place
      auto& [r, want] = live[rng() % live.size()];
      want = pattern(want.size(), static_cast<std::uint8_t>(step * 3));
      std::copy(want.begin(), want.end(), r.data());
    }
    if (step % 50 == 0) {
      for (const auto& [r, want] : live) ASSERT_TRUE(r == want) << "step " << step << " size " << want.size();
    }
  }
  for (const auto& [r, want] : live) EXPECT_TRUE(r == want);
}

TEST(RecordBytes, AnAddressChangesOnlyWithTheSizeClass) {
  RecordBytes r;
  r.assign(480, 0);
  std::uint8_t* at = r.data();
  r.data()[0] = 9;
  r.assign(480, 0);  // same size: same place
  EXPECT_EQ(r.data(), at);
  EXPECT_EQ(r.data()[0], 0);
  r.data()[473] = 4;
  r.resize(474);  // the same 480-byte slot: same place
  EXPECT_EQ(r.data(), at);
  r.resize(480, 2);
  EXPECT_EQ(r.data(), at);
  EXPECT_EQ(r[473], 4);
  EXPECT_EQ(r[474], 2);  // the bytes that came back are the new ones, not the old
  r.data()[469] = 7;
  r.resize(470);  // the next smaller class (472 bytes): another place, the bytes kept
  EXPECT_NE(r.data(), at);
  EXPECT_EQ(r[469], 7);
  r.resize(480, 0);
  at = r.data();
  r.data()[479] = 5;
  r.resize(600, 1);
  EXPECT_NE(r.data(), at);
  ASSERT_EQ(r.size(), 600u);
  EXPECT_EQ(r[479], 5);
  EXPECT_EQ(r[480], 1);
  EXPECT_EQ(r[599], 1);
  r.resize(3);
  EXPECT_EQ(r.copy(), (std::vector<std::uint8_t>{0, 0, 0}));
  RecordBytes moved(std::move(r));
  EXPECT_EQ(moved.size(), 3u);
  EXPECT_EQ(r.size(), 0u);  // NOLINT(bugprone-use-after-move): a moved-from record is empty
  EXPECT_EQ(r.data(), nullptr);
}

TEST(RecordPool, AFreedSlotIsReusedByItsClassAndSlotsAreAligned) {
  // The footprint is the size rounded up to whole granules of 8 bytes, at least 16 bytes.
  const std::pair<std::size_t, std::size_t> cases[] = {{1, 16},   {16, 16},     {17, 24},     {24, 24},
                                                       {25, 32},  {490, 496},   {4096, 4096}, {4097, 4097}};
  for (auto [size, footprint] : cases) EXPECT_EQ(RecordPool::footprint(size), footprint) << size;
  std::uint8_t* a = RecordPool::take(490);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % RecordPool::kGranule, 0u);
  RecordPool::give(a, 490);
  std::uint8_t* b = RecordPool::take(489);  // the same class (496 bytes)
  EXPECT_EQ(b, a);
  std::uint8_t* c = RecordPool::take(489);
  EXPECT_NE(c, b);
  RecordPool::give(b, 489);
  RecordPool::give(c, 489);
}

TEST(KindCountTable, MatchesAMapOverMixedChanges) {
  std::mt19937_64 rng(5);
  KindCountTable table;
  std::map<std::pair<std::uint64_t, std::uint16_t>, std::int64_t> model;
  auto kindsOf = [&](std::uint64_t id) {
    std::set<std::pair<std::uint16_t, std::int64_t>> want;
    for (auto& [k, n] : model)
      if (k.first == id && n != 0) want.emplace(k.second, n);
    return want;
  };
  for (int step = 0; step < 20000; ++step) {
    std::uint64_t id = 1 + rng() % 40;
    auto kind = static_cast<std::uint16_t>(1 + rng() % 6);
    if (rng() % 50 == 0) {
      table.erase(id);
      for (auto it = model.begin(); it != model.end();) it = it->first.first == id ? model.erase(it) : std::next(it);
    } else {
      std::int64_t delta = static_cast<std::int64_t>(rng() % 7) - 3;
      table.add(id, kind, delta);
      model[{id, kind}] += delta;
    }
    std::int64_t want = model.count({id, kind}) ? model[{id, kind}] : 0;
    ASSERT_EQ(table.get(id, kind), want) << "step " << step;
    std::vector<std::pair<std::uint16_t, std::int64_t>> got;
    table.of(id, &got);
    std::set<std::pair<std::uint16_t, std::int64_t>> gotSet(got.begin(), got.end());
    ASSERT_EQ(gotSet, kindsOf(id)) << "step " << step;
  }
  // Only counts that are not zero take a slot.
  std::size_t nonZero = 0;
  for (auto& [k, n] : model) nonZero += n != 0;
  EXPECT_EQ(table.size(), nonZero);
}

// A key list against an ordered map through adds, removals and data changes
// that split, fill and join its arrays: the same entries in the same order
// (texts compared as unsigned bytes, NUL and 0xFF included, then ids), the
// same answers to bounds and finds, the data of each entry, and every entry
// still at the address it was added at.
TEST(KeyList, MatchesAnOrderedMapThroughAddsRemovalsAndDataChanges) {
  std::mt19937_64 rng(23);
  KeyList list(7, 13);
  using Key = std::pair<std::string, std::uint64_t>;
  std::map<Key, std::pair<KeyData, const KeyEntry*>> model;
  const char letters[] = {'\0', 'A', 'B', 'a', '\\', '\x7F', '\x80', '\xFF'};
  auto randomKey = [&] {
    std::string k(rng() % 5, ' ');
    for (char& c : k) c = letters[rng() % std::size(letters)];
    if (rng() % 40 == 0) k.assign(64, letters[rng() % std::size(letters)]);
    return Key{k, 1 + rng() % 4};
  };
  auto randomData = [&] {
    KeyData d{};
    if (rng() % 3) d[rng() % d.size()] = static_cast<std::uint8_t>(1 + rng() % 255);
    return d;
  };
  auto check = [&](int step) {
    ASSERT_EQ(list.size(), model.size()) << "step " << step;
    auto m = model.begin();
    for (const KeyEntry& e : list) {
      ASSERT_NE(m, model.end());
      ASSERT_EQ(Key(std::string(e.key()), e.id()), m->first) << "step " << step;
      ASSERT_EQ(&e, m->second.second) << "step " << step;
      ASSERT_EQ(e.list(), &list);
      ASSERT_EQ(e.data(), m->second.first) << "step " << step;
      ++m;
    }
    ASSERT_EQ(m, model.end());
    for (int probe = 0; probe < 8; ++probe) {
      Key k = randomKey();
      auto lo = model.lower_bound(k), hi = model.upper_bound(k);
      auto gotLo = list.lower_bound(k.first, k.second), gotHi = list.upper_bound(k.first, k.second);
      ASSERT_EQ(gotLo == list.end() ? nullptr : &*gotLo, lo == model.end() ? nullptr : lo->second.second);
      ASSERT_EQ(gotHi == list.end() ? nullptr : &*gotHi, hi == model.end() ? nullptr : hi->second.second);
      ASSERT_EQ(list.entry(k.first, k.second), model.count(k) ? model[k].second : nullptr);
    }
  };
  for (int step = 0; step < 12000; ++step) {
    // Mostly adds at first, mostly removals later, so that arrays fill, split and join.
    const bool growing = step < 6000;
    const unsigned op = static_cast<unsigned>(rng() % 10);
    Key k = randomKey();
    if (op < (growing ? 6u : 2u)) {
      KeyData d = randomData();
      const KeyEntry* e = list.insert(k.first, k.second, d);
      if (model.count(k)) {
        ASSERT_EQ(e, nullptr) << "step " << step;
      } else {
        ASSERT_NE(e, nullptr) << "step " << step;
        model[k] = {d, e};
      }
    } else if (op < 8 && !model.empty()) {
      auto it = model.lower_bound(k);
      if (it == model.end()) it = model.begin();
      list.erase(it->second.second);
      model.erase(it);
    } else if (!model.empty()) {
      auto it = model.lower_bound(k);
      if (it == model.end()) it = std::prev(model.end());
      KeyData d = randomData();
      list.setData(it->second.second, d);
      it->second.first = d;
    }
    if (step % 97 == 0 || step > 11900) check(step);
    if (HasFatalFailure()) return;
  }
  // Entries added after every other one each take the next place.
  KeyList ordered(1, 2);
  for (std::uint64_t id = 1; id <= 300; ++id) ASSERT_NE(ordered.insert("k", id, KeyData{}), nullptr);
  std::uint64_t want = 1;
  for (const KeyEntry& e : ordered) EXPECT_EQ(e.id(), want++);
  EXPECT_EQ(want, 301u);
}

KeyData dataOfWidth(std::size_t width, std::uint8_t seed) {
  KeyData d{};
  for (std::size_t i = 0; i < width; ++i) d[i] = static_cast<std::uint8_t>(seed + i);
  if (width) d[width - 1] = static_cast<std::uint8_t>(0x80 | seed);  // the last byte is never zero
  return d;
}

// An entry keeps in its block as much data as its slot leaves after the text;
// data that reaches past that goes to the list's table, and back into the
// block once it is narrow again. Every change reads back whole, for keys of
// every length.
TEST(KeyList, DataOfEveryWidthReadsBackWholeInTheBlockOrApart) {
  const std::size_t widths[] = {8, 32, 1, 0, 17, 9, 32, 0, 4};
  for (std::size_t textSize : {0, 5, 14, 20, 21, 40, 255}) {
    SCOPED_TRACE("text of " + std::to_string(textSize) + " bytes");
    KeyList list(3, 206);
    const std::string text(textSize, 'k');
    const KeyEntry* e = list.insert(text, 1, KeyData{});
    ASSERT_NE(e, nullptr);
    // Made before any data: no more room than its slot leaves after the text.
    const std::size_t made = e->bytes();
    EXPECT_EQ(made, RecordPool::footprint(std::max<std::size_t>(KeyEntry::kTextAt + textSize, sizeof(KeyEntry))));
    std::uint8_t seed = 1;
    for (std::size_t w : widths) {
      const KeyData d = dataOfWidth(w, seed++);
      list.setData(e, d);
      EXPECT_EQ(e->data(), d) << "width " << w;
      EXPECT_EQ(e->hasData(), w != 0) << "width " << w;
      EXPECT_EQ(e->bytes(), made) << "an entry stays in its block";
      EXPECT_EQ(list.entry(text, 1), e);
    }
    // The list held data 32 bytes wide: an entry made now has room for all of it.
    const KeyEntry* wide = list.insert(text, 2, KeyData{});
    ASSERT_NE(wide, nullptr);
    EXPECT_GE(wide->bytes(), KeyEntry::kTextAt + textSize + sizeof(KeyData));
    const KeyData full = dataOfWidth(32, 40);
    list.setData(wide, full);
    EXPECT_EQ(wide->data(), full);
    EXPECT_EQ(e->data(), dataOfWidth(4, 9));
    // An entry whose data lies apart goes; the other keeps its own.
    list.setData(e, full);
    list.erase(e);
    EXPECT_EQ(wide->data(), full);
    EXPECT_EQ(list.size(), 1u);
  }
}

// The flags of an object (8 bytes of data under a 20-digit text) cost a
// 48-byte entry whether they are given as it is made or set after it, and no
// slot in a table: an entry is as wide as the data its list holds.
TEST(KeyList, NarrowDataTakesNoWiderEntry) {
  KeyList list(3, 206);
  const KeyData flags = dataOfWidth(8, 3);
  char text[24];
  for (std::uint64_t id = 1; id <= 200; ++id) {
    std::snprintf(text, sizeof text, "%020llu", static_cast<unsigned long long>(id));
    const KeyEntry* e = list.insert(text, id, id % 2 ? flags : KeyData{});
    ASSERT_NE(e, nullptr);
    list.setData(e, flags);
    ASSERT_EQ(e->bytes(), 48u) << id;
    ASSERT_EQ(e->data(), flags);
  }
  EXPECT_FALSE(list.hasDataTable());
}

// Entries appended in their order make the list inserting them makes: the
// same entries in the same blocks (room for the widest data held so far),
// and the two lists go on alike through later changes.
TEST(KeyList, AppendedInOrderItIsTheListInsertsGive) {
  std::mt19937_64 rng(41);
  struct Entry {
    std::string text;
    std::uint64_t id;
    KeyData data;
  };
  std::vector<Entry> entries;
  std::set<std::pair<std::string, std::uint64_t>> seen;
  const std::size_t widths[] = {0, 0, 1, 8, 8, 9, 17, 32};
  while (entries.size() < 700) {
    std::string text(rng() % 3 == 0 ? rng() % 70 : 20, 'a');
    for (char& c : text) c = "07az\x80\xff"[rng() % 6];
    const std::uint64_t id = 1 + rng() % 5;
    if (!seen.insert({text, id}).second) continue;
    // Data only after the first hundred entries: the room grows as the list goes.
    const std::size_t width = entries.size() < 100 ? 0 : widths[rng() % std::size(widths)];
    entries.push_back({text, id, dataOfWidth(width, static_cast<std::uint8_t>(rng()))});
  }
  std::vector<Entry> ordered = entries;
  std::sort(ordered.begin(), ordered.end(), [](const Entry& a, const Entry& b) {
    return a.text != b.text ? a.text < b.text : a.id < b.id;
  });
  // The width of the data that arrives first decides the room of the later
  // entries: put a wide one early in the order too.
  std::swap(ordered[150].data, ordered[400].data);
  KeyList inserted(5, 9), appended(5, 9);
  for (const Entry& e : ordered) {
    ASSERT_NE(inserted.insert(e.text, e.id, e.data), nullptr);
    const KeyEntry* a = appended.append(e.text, e.id, e.data);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(appended.back(), a);
  }
  auto same = [&](const char* when) {
    SCOPED_TRACE(when);
    ASSERT_EQ(appended.size(), inserted.size());
    auto i = inserted.begin();
    for (const KeyEntry& a : appended) {
      ASSERT_EQ(a.key(), i->key());
      ASSERT_EQ(a.id(), i->id());
      ASSERT_EQ(a.data(), i->data());
      ASSERT_EQ(a.hasData(), i->hasData());
      ASSERT_EQ(a.bytes(), i->bytes()) << "the same block";
      ASSERT_EQ(appended.entry(a.key(), a.id()), &a);
      ++i;
    }
    ASSERT_EQ(i, inserted.end());
    ASSERT_EQ(appended.hasDataTable(), inserted.hasDataTable());
  };
  same("built");
  for (int step = 0; step < 400; ++step) {
    const Entry& e = ordered[rng() % ordered.size()];
    const unsigned op = static_cast<unsigned>(rng() % 3);
    const KeyEntry* a = appended.entry(e.text, e.id);
    const KeyEntry* i = inserted.entry(e.text, e.id);
    ASSERT_EQ(a == nullptr, i == nullptr);
    if (op == 0 && a) {
      appended.erase(a);
      inserted.erase(i);
    } else if (op == 1 && a) {
      const KeyData d = dataOfWidth(rng() % 33, static_cast<std::uint8_t>(step));
      appended.setData(a, d);
      inserted.setData(i, d);
    } else {
      const std::string text = e.text + "m";
      const KeyData d = dataOfWidth(rng() % 33, static_cast<std::uint8_t>(step));
      ASSERT_EQ(appended.insert(text, e.id, d) == nullptr, inserted.insert(text, e.id, d) == nullptr);
    }
  }
  same("changed");
}

// The width of data (its bytes up to the last that is not zero) and the
// order of texts (bytes unsigned, then length), each against the plain form.
TEST(KeyList, DataWidthAndTextOrderAgreeWithTheirPlainForms) {
  for (std::size_t last = 0; last <= 32; ++last)
    for (std::uint8_t low : {std::uint8_t{0}, std::uint8_t{1}}) {
      KeyData d{};
      if (last) d[last - 1] = 0x80;
      d[0] = static_cast<std::uint8_t>(d[0] | low);
      std::size_t plain = d.size();
      while (plain && d[plain - 1] == 0) --plain;
      EXPECT_EQ(talvex::quassel::dataWidth(d), plain) << "last " << last << " low " << int{low};
    }
  std::mt19937_64 rng(5);
  const char bytes[] = {'\0', '0', 'a', '\x7f', '\x80', '\xff'};
  auto sign = [](int c) { return (c > 0) - (c < 0); };
  for (int i = 0; i < 20000; ++i) {
    std::string a(rng() % 24, ' ');
    for (char& c : a) c = bytes[rng() % std::size(bytes)];
    std::string b = a.substr(0, rng() % (a.size() + 1));
    b.resize(rng() % 24, bytes[rng() % std::size(bytes)]);
    if (rng() % 4 == 0 && !b.empty()) b[rng() % b.size()] = bytes[rng() % std::size(bytes)];
    ASSERT_EQ(sign(talvex::quassel::textCompare(a, b)), sign(std::string_view(a).compare(b))) << i;
    ASSERT_EQ(sign(talvex::quassel::textCompare(b, a)), -sign(std::string_view(a).compare(b))) << i;
  }
}

std::vector<std::uint64_t> idsOf(const OwnedIds& ids) {
  std::vector<std::uint64_t> out;
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (!ids.hole(i)) out.push_back(ids.at(i));
  return out;
}

// From a few ids to many and back to a few, and moved while small and large.
TEST(OwnedIds, GrowsShrinksAndMovesKeepingTheIds) {
  OwnedIds ids;
  for (std::uint64_t id : {5u, 3u, 9u}) ids.insert(id);
  EXPECT_EQ(idsOf(ids), (std::vector<std::uint64_t>{3, 5, 9}));
  OwnedIds small(std::move(ids));
  EXPECT_EQ(idsOf(small), (std::vector<std::uint64_t>{3, 5, 9}));
  EXPECT_TRUE(ids.empty());  // NOLINT(bugprone-use-after-move)
  std::vector<std::uint64_t> want{3, 5, 9};
  for (std::uint64_t id = 20; id < 60; id += 2) {
    small.insert(id);
    want.push_back(id);
  }
  small.insert(4);  // into the middle of a grown array
  want.insert(want.begin() + 1, 4);
  EXPECT_EQ(idsOf(small), want);
  OwnedIds big;
  big = std::move(small);
  EXPECT_EQ(idsOf(big), want);
  // Down to two ids: squeezed into a smaller block.
  for (std::uint64_t id : want)
    if (id != 9 && id != 40) big.erase(id);
  big.compact();
  EXPECT_EQ(big.size(), 2u);
  EXPECT_EQ(idsOf(big), (std::vector<std::uint64_t>{9, 40}));
  big.insert(1);
  big.insert(41);
  EXPECT_EQ(idsOf(big), (std::vector<std::uint64_t>{1, 9, 40, 41}));
}

// The small fields live in the spare bytes of the record and the list head:
// writing those (a list head assigned whole, a record given a new size) must
// leave them as they were.
TEST(Object, SmallFieldsSurviveWritesToTheFieldsTheyShare) {
  Object o;
  o.kind = 0x1234;
  o.childLink = 0x5678;
  o.parentLink = 0x9ABC;
  o.alive = true;
  ListHead& head = o.parentOf;  // as addHead hands it out
  head = ListHead{7, 8, 0xFFFFFFFFu};
  o.parentOf = ListHead{};
  head = ListHead{1, 2, 3};
  o.record.assign(480, 0xFF);
  o.record.resize(496, 0xFF);
  o.record = std::vector<std::uint8_t>(2, 0xEE);
  EXPECT_EQ(o.kind, 0x1234);
  EXPECT_EQ(o.childLink, 0x5678);
  EXPECT_EQ(o.parentLink, 0x9ABC);
  EXPECT_TRUE(o.alive);
  EXPECT_EQ(o.parentOf.count, 3u);
  EXPECT_EQ(o.record.size(), 2u);
  Object moved = std::move(o);
  EXPECT_EQ(moved.parentLink, 0x9ABC);
  EXPECT_EQ(moved.kind, 0x1234);
  EXPECT_EQ(moved.parentOf.last, 2u);
}

// What few objects have is kept apart, reached through the object: it follows
// an object that moves, and goes with an object that is overwritten or freed
// (the leak check of the sanitizer build sees one that stays behind).
TEST(Object, ItsExtrasFollowAMoveAndGoWithTheObject) {
  Object a;
  EXPECT_EQ(a.extra(), nullptr);
  a.more().inverseKinds.push_back(7);
  a.addNode(3).parent = 1;  // inline
  a.addNode(4).parent = 2;  // a second link kind: kept in the extras
  ASSERT_NE(a.extra(), nullptr);
  Object b(std::move(a));
  EXPECT_EQ(a.extra(), nullptr);  // NOLINT(bugprone-use-after-move)
  ASSERT_NE(b.extra(), nullptr);
  EXPECT_EQ(b.extra()->inverseKinds, (std::vector<std::uint16_t>{7}));
  ASSERT_NE(b.node(4), nullptr);
  EXPECT_EQ(b.node(4)->parent, 2u);
  Object c;
  c.more().inverseKinds.push_back(9);
  c = std::move(b);  // c's own extras go, b's move over
  EXPECT_EQ(b.extra(), nullptr);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(c.extra()->inverseKinds, (std::vector<std::uint16_t>{7}));
  EXPECT_EQ(c.lastChildLink(), 4);
  c.dropNode(c.node(3));  // the extra node moves inline
  EXPECT_EQ(c.childLink, 4);
  EXPECT_EQ(c.childOf.parent, 2u);
  EXPECT_EQ(c.node(3), nullptr);
  c = Object{};  // as a freed slot is reset
  EXPECT_EQ(c.extra(), nullptr);
  EXPECT_EQ(c.node(4), nullptr);
}

// The field that holds an object's first key entry holds its extras while it
// has some: the key entries keep their order as extras come and go, and the
// parent lists keep theirs past the few kept in place, through removals.
TEST(Object, KeyEntriesAndListsKeepTheirOrderAsExtrasComeAndGo) {
  KeyList list(7, 13);
  const KeyEntry* k1 = list.insert("A", 1, KeyData{});
  const KeyEntry* k2 = list.insert("B", 1, KeyData{});
  Object o;
  o.addKeyed(k1);
  EXPECT_EQ(o.extra(), nullptr);
  EXPECT_EQ(o.lastKeyed(), k1);
  o.addHead(1).count = 1;  // in place
  for (std::uint16_t link = 2; link <= 5; ++link) o.addHead(link).count = link;  // in the extras, past the few
  ASSERT_NE(o.extra(), nullptr);
  EXPECT_EQ(o.lastKeyed(), k1);  // the first key entry moved into the extras
  o.addKeyed(k2);
  EXPECT_EQ(o.lastKeyed(), k2);
  for (std::uint16_t link = 1; link <= 5; ++link) {
    ASSERT_NE(o.head(link), nullptr) << link;
    EXPECT_EQ(o.head(link)->count, link);
  }
  o.dropHead(o.head(3));
  o.dropHead(o.head(1));  // the next one comes in place
  EXPECT_EQ(o.parentLink, 2);
  EXPECT_EQ(o.head(3), nullptr);
  EXPECT_EQ(o.lastParentLink(), 5);
  EXPECT_EQ(o.head(4)->count, 4u);
  o.dropKeyed(k1);
  EXPECT_TRUE(o.hasKeyed());
  EXPECT_EQ(o.lastKeyed(), k2);
  Object moved(std::move(o));
  EXPECT_EQ(moved.lastKeyed(), k2);
  EXPECT_EQ(moved.head(5)->count, 5u);
  moved = Object{};
  EXPECT_FALSE(moved.hasKeyed());
}

// An object named by two key entries and nothing more keeps them in a pair
// block, not in a whole set of extras: it reads like the extras (same order,
// first and last), turns into them with the order kept once the object needs
// anything else, and goes back to no block when either entry goes.
TEST(Object, ASecondKeyEntryAloneTakesAPairThatBecomesExtrasWhenNeeded) {
  KeyList list(7, 13);
  const KeyEntry* k1 = list.insert("A", 1, KeyData{});
  const KeyEntry* k2 = list.insert("B", 1, KeyData{});
  const KeyEntry* k3 = list.insert("C", 1, KeyData{});
  auto more = [](const Object& o) {
    std::vector<const KeyEntry*> v;
    for (const KeyEntry* e : o.moreKeyed()) v.push_back(e);
    return v;
  };
  // Which entry goes decides which stays first.
  for (const KeyEntry* gone : {k1, k2}) {
    Object o;
    o.addKeyed(k1);
    o.addKeyed(k2);
    EXPECT_EQ(o.extra(), nullptr);  // a pair, not extras
    EXPECT_NE(o.extraBlock(), nullptr);
    EXPECT_TRUE(o.hasExtra);
    EXPECT_EQ(o.keyed(), k1);
    EXPECT_EQ(o.lastKeyed(), k2);
    EXPECT_EQ(more(o), (std::vector<const KeyEntry*>{k2}));
    Object moved(std::move(o));
    EXPECT_EQ(o.keyed(), k1);  // NOLINT(bugprone-use-after-move): the first entry stays, as without extras
    EXPECT_FALSE(o.hasExtra);  // NOLINT(bugprone-use-after-move)
    moved.dropKeyed(k3);  // not one of its entries: nothing changes
    EXPECT_EQ(moved.lastKeyed(), k2);
    moved.dropKeyed(gone);
    EXPECT_FALSE(moved.hasExtra);
    EXPECT_EQ(moved.extraBlock(), nullptr);
    EXPECT_EQ(moved.keyed(), gone == k1 ? k2 : k1);
    EXPECT_TRUE(more(moved).empty());
  }
  // A third entry, or anything else, turns the pair into extras in the same order.
  Object third;
  third.addKeyed(k1);
  third.addKeyed(k2);
  third.addKeyed(k3);
  ASSERT_NE(third.extra(), nullptr);
  EXPECT_EQ(third.keyed(), k1);
  EXPECT_EQ(more(third), (std::vector<const KeyEntry*>{k2, k3}));
  Object linked;
  linked.addKeyed(k2);
  linked.addKeyed(k1);
  linked.addNode(3).parent = 1;
  linked.addNode(4).parent = 2;  // a second link kind needs the extras
  ASSERT_NE(linked.extra(), nullptr);
  EXPECT_EQ(linked.keyed(), k2);
  EXPECT_EQ(more(linked), (std::vector<const KeyEntry*>{k1}));
  EXPECT_EQ(linked.node(4)->parent, 2u);
  linked.dropKeyed(k2);
  EXPECT_EQ(linked.keyed(), k1);
  EXPECT_TRUE(more(linked).empty());
}

// A journal entry's key change keeps its text and data in one block shared
// by the entry's copies: every copy reads the same, data all zero keeps no
// bytes and reads zero, and the block counts the copies that name it through
// copies, moves and assignments (it goes when the count comes to 0; the
// sanitizer build sees a block freed twice or left behind).
TEST(KeyChange, ItsBlockIsSharedByCopiesAndCountsThem) {
  KeyData data{};
  data[0] = 9;
  data[31] = 4;
  const std::string text = "00000000000000000042";  // longer than a short string keeps in place
  for (const KeyData& kept : {data, KeyData{}}) {
    KeyChangeRef a(7, 13, text, 42, kept);
    const auto* block = a.change;
    EXPECT_EQ(block->refs, 1u);
    KeyChangeRef b = a;
    KeyChangeRef c(1, 2, "other", 3);
    c = b;  // c's own block goes; a's is shared three times
    EXPECT_EQ(block->refs, 3u);
    KeyChangeRef d(std::move(a));  // a move takes the name along
    EXPECT_EQ(block->refs, 3u);
    EXPECT_EQ(a.change, nullptr);  // NOLINT(bugprone-use-after-move)
    for (const KeyChangeRef* r : {&b, &c, &d}) {
      ASSERT_EQ(r->change, block);
      EXPECT_EQ((*r)->owner, 7u);
      EXPECT_EQ((*r)->kind, 13);
      EXPECT_EQ((*r)->id, 42u);
      EXPECT_EQ((*r)->key.view(), text);
      EXPECT_EQ(static_cast<KeyData>((*r)->data), kept);
    }
    EXPECT_EQ(kept == KeyData{}, d->data.at == nullptr);
    const KeyChangeRef& same = c;
    c = same;  // assigned to itself: the count stays
    EXPECT_EQ(block->refs, 3u);
    b = KeyChangeRef(5, 6, "x", 8);
    EXPECT_EQ(block->refs, 2u);
    d = std::move(b);
    EXPECT_EQ(block->refs, 1u);
    EXPECT_EQ(c->key.view(), text);
  }
}

}  // namespace
}  // namespace compact_store_test
