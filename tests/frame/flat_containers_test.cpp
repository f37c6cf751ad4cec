// The store's flat containers checked against plain reference models over
// long runs of mixed changes: the sorted id array with holes (the objects of
// an owner, walked in id order), the open-addressing table (the field
// indexes, whose ids of one key keep the order they were added in) and the id
// set (the records a transaction has saved, the objects changed since the
// last index refresh), and the inverse links built on the table.
#include <quassel/inverse_links.h>
#include <quassel/owned_ids.h>
#include <quassel/probe_table.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <tuple>
#include <set>
#include <utility>
#include <vector>

namespace flat_containers_test {
namespace {

using talvex::quassel::OwnedIds;
using talvex::quassel::OwnedMap;
using talvex::quassel::IdSet;
using talvex::quassel::InverseLinks;
using talvex::quassel::ProbeTable;

// The ids an OwnedIds delivers after `after`, as a walk reads them.
std::vector<std::uint64_t> walkFrom(const OwnedIds& ids, std::uint64_t after) {
  std::vector<std::uint64_t> out;
  for (std::size_t i = ids.upperBound(after); i < ids.size(); ++i)
    if (!ids.hole(i)) out.push_back(ids.at(i));
  return out;
}
std::vector<std::uint64_t> walkFrom(const std::set<std::uint64_t>& ids, std::uint64_t after) {
  return {ids.upper_bound(after), ids.end()};
}

TEST(OwnedIds, MatchesAnOrderedSetOverMixedChanges) {
  // Ids drawn from small ranges so that inserts land before, between and
  // after existing ids, on holes and on ids already there.
  for (std::uint64_t range : {8u, 64u, 1000u}) {
    SCOPED_TRACE(range);
    std::mt19937_64 rng(range);
    OwnedIds ids;
    std::set<std::uint64_t> model;
    for (int step = 0; step < 4000; ++step) {
      std::uint64_t id = 1 + rng() % range;
      switch (rng() % 4) {
        case 0:
        case 1:
          ids.insert(id);
          model.insert(id);
          break;
        case 2:
          ids.erase(id);
          model.erase(id);
          break;
        default:
          ids.compact();
          break;
      }
      ASSERT_EQ(ids.empty(), model.empty()) << "step " << step;
      std::uint64_t after = rng() % (range + 2);
      ASSERT_EQ(walkFrom(ids, after), walkFrom(model, after)) << "step " << step << " after " << after;
    }
  }
}

TEST(OwnedIds, HolesAreSqueezedOutAtHalfAndNewIdsAppend) {
  OwnedIds ids;
  for (std::uint64_t id = 1; id <= 10; ++id) ids.insert(id);
  for (std::uint64_t id : {2u, 4u, 6u, 8u}) ids.erase(id);
  ids.compact();  // 4 holes of 10: kept
  EXPECT_EQ(ids.size(), 10u);
  ids.erase(10);
  ids.compact();  // 5 of 10: squeezed out
  EXPECT_EQ(ids.size(), 5u);
  EXPECT_EQ(walkFrom(ids, 0), (std::vector<std::uint64_t>{1, 3, 5, 7, 9}));
  ids.insert(4);   // between two ids, no hole beside: moved in
  ids.insert(11);  // the largest: appended
  ids.insert(11);  // already there: no change
  EXPECT_EQ(walkFrom(ids, 3), (std::vector<std::uint64_t>{4, 5, 7, 9, 11}));
  EXPECT_EQ(ids.size(), 7u);
  for (std::uint64_t id : {1u, 3u, 4u, 5u, 7u, 9u, 11u}) ids.erase(id);
  EXPECT_TRUE(ids.empty());
  ids.compact();
  EXPECT_EQ(ids.size(), 0u);
}

// The owners' arrays by owner answer as a map of sets would over additions,
// removals by owner and by position, walks over every entry and a clear,
// through growth and removals that shift entries back.
TEST(OwnedMap, MatchesAMapOfSetsOverMixedChanges) {
  std::mt19937_64 rng(7);
  OwnedMap map;
  std::map<std::uint64_t, std::set<std::uint64_t>> model;
  auto same = [&] {
    std::map<std::uint64_t, std::set<std::uint64_t>> seen;
    for (auto& [owner, ids] : map) {
      EXPECT_TRUE(seen.emplace(owner, std::set<std::uint64_t>()).second) << "owner " << owner << " twice";
      for (std::size_t i = 0; i < ids.size(); ++i)
        if (!ids.hole(i)) seen[owner].insert(ids.at(i));
    }
    return seen == model && map.size() == model.size();
  };
  for (int step = 0; step < 20000; ++step) {
    const std::uint64_t owner = 1 + rng() % 600;  // dense owners, as object ids are
    switch (rng() % 8) {
      case 0:
        map.erase(owner);
        model.erase(owner);
        break;
      case 1:
        if (auto it = map.find(owner); it != map.end()) {
          map.erase(it);
          model.erase(owner);
        }
        break;
      default: {
        const std::uint64_t id = 1 + rng() % 50;
        map[owner].insert(id);
        model[owner].insert(id);
        break;
      }
    }
    const std::uint64_t asked = 1 + rng() % 700;
    auto it = map.find(asked);
    ASSERT_EQ(it != map.end(), model.count(asked) == 1) << "step " << step;
    if (it != map.end()) {
      ASSERT_EQ(it->first, asked);
    }
    if (step % 1000 == 0) {
      ASSERT_TRUE(same()) << "step " << step;
    }
  }
  ASSERT_TRUE(same());
  map.clear();
  model.clear();
  EXPECT_TRUE(same());
  EXPECT_EQ(map.find(1), map.end());
  map[5].insert(9);  // usable again after a clear
  EXPECT_EQ(map.find(5)->second.at(0), 9u);
}

struct Entry {
  std::uint64_t id = 0;
  std::uint64_t hash = 0;
};
struct EntryHome {
  std::uint64_t operator()(const Entry& e) const { return e.hash; }
};

// The ids of hash in the table, in probe order.
std::vector<std::uint64_t> idsOf(const ProbeTable<Entry, EntryHome>& t, std::uint64_t hash) {
  std::vector<std::uint64_t> out;
  t.probe(hash, [&](const Entry& e) {
    if (e.hash == hash) out.push_back(e.id);
  });
  return out;
}

TEST(ProbeTable, KeepsTheOrderOfEachHashThroughRemovalsAndGrowth) {
  // Few hashes, some equal in their low bits (one home, different hashes)
  // and some at the top of the array (clusters that wrap round its end).
  const std::vector<std::uint64_t> hashes{0, 1, 15, 16, 31, 0x100000001ull, 0xFFFFFFFFFFFFFFFFull, 14};
  std::mt19937_64 rng(7);
  ProbeTable<Entry, EntryHome> table;
  std::vector<Entry> model;  // in the order added
  std::uint64_t nextId = 1;
  for (int step = 0; step < 6000; ++step) {
    bool add = model.size() < 20 || (model.size() < 400 && rng() % 5 < 3);
    if (add) {
      Entry e{nextId++, hashes[rng() % hashes.size()]};
      table.insert(e);
      model.push_back(e);
    } else {
      std::size_t k = rng() % model.size();
      Entry e = model[k];
      Entry* at = table.find(e.hash, [&](const Entry& s) { return s.id == e.id; });
      ASSERT_NE(at, nullptr) << "step " << step;
      table.erase(at);
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(k));
    }
    ASSERT_EQ(table.size(), model.size());
    for (std::uint64_t h : hashes) {
      std::vector<std::uint64_t> want;
      for (const Entry& e : model)
        if (e.hash == h) want.push_back(e.id);
      ASSERT_EQ(idsOf(table, h), want) << "step " << step << " hash " << h;
    }
  }
  // A hash with no entry: the probe passes the others and finds none of its own.
  EXPECT_EQ(table.find(12345, [](const Entry& e) { return e.hash == 12345; }), nullptr);
}

TEST(ProbeTable, AnEmptyTableFindsAndProbesNothing) {
  ProbeTable<Entry, EntryHome> table;
  EXPECT_EQ(table.find(3, [](const Entry&) { return true; }), nullptr);
  EXPECT_TRUE(idsOf(table, 3).empty());
  table.insert({9, 3});
  Entry* at = table.find(3, [](const Entry& e) { return e.id == 9; });
  ASSERT_NE(at, nullptr);
  table.erase(at);
  EXPECT_EQ(table.size(), 0u);
  EXPECT_TRUE(idsOf(table, 3).empty());
}

// Rounds of inserts, merges and clears, some rounds holding more ids than the
// array a clear keeps: after every round the set holds exactly the model's
// ids, and after every clear none of them, whether the clear kept the array
// (a new stamp) or gave it back.
TEST(IdSet, MatchesASetThroughInsertsMergesAndClears) {
  std::mt19937_64 rng(5);
  IdSet set, other;
  std::set<std::uint64_t> model, otherModel;
  const std::uint64_t base = std::uint64_t{1} << 40;  // ids far from 0, as the store's grow
  for (int round = 0; round < 40; ++round) {
    const std::size_t n = round % 4 == 0 ? 3000 : rng() % 300;
    const std::uint64_t range = 2 * n + 2;
    std::size_t wrongAnswers = 0;
    for (std::size_t i = 0; i < n; ++i) {
      std::uint64_t id = base + 1 + rng() % range;
      if (set.insert(id) != model.insert(id).second) ++wrongAnswers;
    }
    for (std::size_t i = 0; i < 50; ++i) {
      std::uint64_t id = base + 1 + rng() % (range + 100);
      if (other.insert(id) != otherModel.insert(id).second) ++wrongAnswers;
    }
    if (round % 3 == 1) {
      set.merge(other);
      model.insert(otherModel.begin(), otherModel.end());
    }
    EXPECT_EQ(wrongAnswers, 0u) << "round " << round;
    ASSERT_EQ(set.size(), model.size()) << "round " << round;
    std::size_t wrongMembers = 0;
    for (std::uint64_t id = base; id <= base + range + 101; ++id)
      if (set.contains(id) != (model.count(id) == 1)) ++wrongMembers;
    EXPECT_EQ(wrongMembers, 0u) << "round " << round;
    if (round % 2 == 0) {
      set.clear();
      EXPECT_TRUE(set.empty());
      EXPECT_LE(set.capacity(), IdSet::kKeptSlots) << "round " << round;
      std::size_t stale = 0;
      for (std::uint64_t id : model)
        if (set.contains(id)) ++stale;
      EXPECT_EQ(stale, 0u) << "round " << round;
      model.clear();
    }
    if (round % 5 == 4) {
      other.clear();
      otherModel.clear();
    }
  }
}

// Inverse links against a map over long runs of adds, sets and removals. The
// keys mix kinds over the same ids, and ids that differ only in their high
// bits (one of them equal to another kind's id with that kind shifted in), so
// that different keys share a hash and must still be told apart; removals
// shift later entries of a cluster back, growth re-adds them.
TEST(InverseLinks, MatchesAMapThroughAddsSetsAndRemovals) {
  const std::vector<std::uint16_t> kinds{0, 1, 2, 0xFFFF};
  std::vector<std::uint64_t> ids;
  for (std::uint64_t i = 1; i <= 60; ++i) ids.push_back(i);
  for (std::uint64_t i = 1; i <= 6; ++i) {
    ids.push_back(i | (std::uint64_t{1} << 48));
    ids.push_back(i | (std::uint64_t{2} << 48));
    ids.push_back(i | (std::uint64_t{0xFFFF} << 48));
  }
  std::mt19937_64 rng(11);
  InverseLinks links;
  std::map<std::pair<std::uint16_t, std::uint64_t>, std::uint64_t> model;
  for (int step = 0; step < 20000; ++step) {
    const std::uint16_t kind = kinds[rng() % kinds.size()];
    const std::uint64_t id = ids[rng() % ids.size()];
    const std::uint64_t other = 1 + rng() % 1000;
    // Mostly adds while small, mostly removals while large: the table grows
    // and empties again several times.
    const bool growing = (step / 4000) % 2 == 0;
    switch (rng() % 6) {
      case 0:
      case 1:
        if (growing) {
          ASSERT_EQ(links.add(kind, id, other), model.emplace(std::make_pair(kind, id), other).second)
              << "step " << step;
        } else {
          links.erase(kind, id);
          model.erase({kind, id});
        }
        break;
      case 2:
        links.set(kind, id, other);
        model[{kind, id}] = other;
        break;
      case 3:
        links.erase(kind, id);
        model.erase({kind, id});
        break;
      default: {
        auto it = model.find({kind, id});
        ASSERT_EQ(links.find(kind, id), it == model.end() ? 0 : it->second) << "step " << step;
      }
    }
    ASSERT_EQ(links.size(), model.size()) << "step " << step;
    if (step % 500 == 0) {
      std::size_t wrong = 0;
      for (std::uint16_t k : kinds)
        for (std::uint64_t i : ids) {
          auto it = model.find({k, i});
          if (links.find(k, i) != (it == model.end() ? 0 : it->second)) ++wrong;
        }
      EXPECT_EQ(wrong, 0u) << "step " << step;
      std::vector<std::tuple<std::uint16_t, std::uint64_t, std::uint64_t>> walked, want;
      links.forEachSorted([&](std::uint16_t k, std::uint64_t i, std::uint64_t o) { walked.emplace_back(k, i, o); });
      for (auto& [key, o] : model) want.emplace_back(key.first, key.second, o);
      EXPECT_EQ(walked, want) << "step " << step;
    }
  }
}

}  // namespace
}  // namespace flat_containers_test
