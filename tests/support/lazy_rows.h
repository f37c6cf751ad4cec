// The rows of a store cut into the parts a lazy store builds from (pages of
// objects, key lists), and a source that hands them out, for the tests of
// building on first use.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <quassel.h>
#include <quassel/lazy_source.h>
#include <quassel/store.h>

namespace tvtest {

using talvex::quassel::KeyListContents;
using talvex::quassel::kLazyPageBits;
using talvex::quassel::LazySource;
using talvex::quassel::PageContents;
using talvex::quassel::PartObject;

inline std::uint64_t lazyPageOf(std::uint64_t object) { return object >> kLazyPageBits; }

// The rows of a store as a source hands them out: pages by number, key lists
// by (kind, owner). Taken from a store built through the tms_ functions.
struct Rows {
  std::map<std::uint64_t, PageContents> pages;
  std::map<std::pair<std::uint16_t, std::uint64_t>, KeyListContents> lists;
  std::uint64_t objects = 0;
  std::uint64_t pageEnd = 0;

  explicit Rows(const talvex::quassel::Store& s) {
    s.forEachObject([&](const talvex::quassel::Object& o) {
      PageContents& c = pages[lazyPageOf(o.id)];
      PartObject x;
      x.id = o.id;
      x.kind = o.kind;
      x.owner = o.owner;
      x.recordAt = static_cast<std::uint32_t>(c.records.size());
      x.recordSize = static_cast<std::uint32_t>(o.record.size());
      c.records.insert(c.records.end(), o.record.data(), o.record.data() + o.record.size());
      x.childAt = static_cast<std::uint32_t>(c.children.size());
      if (o.childOf.parent) c.children.push_back({o.childLink, o.childOf.parent, o.childOf.prev, o.childOf.next});
      x.headAt = static_cast<std::uint32_t>(c.heads.size());
      if (o.parentOf.count) c.heads.push_back({o.parentLink, o.parentOf.first, o.parentOf.last, o.parentOf.count});
      x.inverseAt = static_cast<std::uint32_t>(c.inverses.size());
      if (const auto* e = o.extra()) {
        for (const auto& m : e->moreChildOf) c.children.push_back({m.link, m.node.parent, m.node.prev, m.node.next});
        for (const auto& m : e->moreParentOf) c.heads.push_back({m.link, m.head.first, m.head.last, m.head.count});
        for (std::uint16_t k : e->inverseKinds) c.inverses.push_back({k, s.inverse(k, o.id)});
      }
      x.childCount = static_cast<std::uint32_t>(c.children.size()) - x.childAt;
      x.headCount = static_cast<std::uint32_t>(c.heads.size()) - x.headAt;
      x.inverseCount = static_cast<std::uint32_t>(c.inverses.size()) - x.inverseAt;
      c.objects.push_back(x);
      ++objects;
      pageEnd = lazyPageOf(o.id) + 1;
    });
    s.forEachKeyList([&](std::uint64_t owner, std::uint16_t kind, const talvex::quassel::KeyList& l) {
      KeyListContents& c = lists[{kind, owner}];
      for (const talvex::quassel::KeyEntry& e : l) {
        c.entries.push_back({static_cast<std::uint32_t>(c.texts.size()), static_cast<std::uint32_t>(e.key().size()),
                             e.id(), e.data()});
        c.texts.insert(c.texts.end(), e.key().begin(), e.key().end());
      }
    });
  }
  // The place of object over link as its page holds it.
  talvex::quassel::PartChild& child(std::uint64_t object, std::uint16_t link) {
    PageContents& c = pages.at(lazyPageOf(object));
    for (const PartObject& o : c.objects)
      if (o.id == object)
        for (std::uint32_t a = 0; a < o.childCount; ++a)
          if (c.children[o.childAt + a].link == link) return c.children[o.childAt + a];
    throw std::logic_error("no such place");
  }
};

// A source over a copy of rows; pages and lists named here are refused as
// damaged.
class TestSource : public LazySource {
 public:
  explicit TestSource(Rows r) : rows(std::move(r)) {}
  Rows rows;
  std::set<std::uint64_t> refusedPages;
  std::set<std::pair<std::uint16_t, std::uint64_t>> refusedLists;

  std::uint64_t objectCount() const override { return rows.objects; }
  std::uint64_t pageEnd() const override { return rows.pageEnd; }
  std::uint32_t page(std::uint64_t p, PageContents* out) override {
    out->clear();
    if (refusedPages.count(p)) return TMS_DB_DAMAGED;
    if (auto it = rows.pages.find(p); it != rows.pages.end()) *out = it->second;
    return 0;
  }
  bool hasKeyList(std::uint64_t owner, std::uint16_t kind) const override { return rows.lists.count({kind, owner}) != 0; }
  bool ownsKeyLists(std::uint64_t owner) const override {
    for (const auto& [k, l] : rows.lists)
      if (k.second == owner) return true;
    return false;
  }
  std::uint32_t keyList(std::uint64_t owner, std::uint16_t kind, KeyListContents* out) override {
    out->clear();
    if (refusedLists.count({kind, owner})) return TMS_DB_DAMAGED;
    if (auto it = rows.lists.find({kind, owner}); it != rows.lists.end()) *out = it->second;
    return 0;
  }
  void forEachKeyList(const std::function<void(std::uint64_t, std::uint16_t)>& f) const override {
    for (const auto& [k, l] : rows.lists) f(k.second, k.first);
  }
  // Whether it tells the lists naming an object (else the store builds every
  // part to know), found by a walk over every entry.
  bool tellsNaming = true;
  std::uint32_t listsNaming(std::uint64_t id, std::vector<std::pair<std::uint16_t, std::uint64_t>>* out,
                            bool* known) override {
    *known = tellsNaming;
    if (tellsNaming)
      for (const auto& [k, l] : rows.lists)
        for (const talvex::quassel::PartKey& e : l.entries)
          if (e.id == id) {
            out->push_back(k);
            break;
          }
    return 0;
  }
};

// Connects a new empty store of its own (named name and a number), current
// from then on, hands it source and, unless lazy, loads it whole from it:
// the store an eager load of the same rows gives. Answers the source.
template <typename Source>
Source& freshStore(const std::string& name, std::unique_ptr<Source> source, bool lazy) {
  static int stores = 0;
  EXPECT_EQ(rms_ErrorIdGet(tms_DatabaseConnect((name + "-" + std::to_string(++stores)).c_str())), 0u);
  Source& at = *source;
  talvex::quassel::Store& s = talvex::quassel::store();
  EXPECT_EQ(s.loadLazily(std::move(source)), 0u);
  if (!lazy) {
    EXPECT_EQ(s.loadAll(), 0u);
  }
  return at;
}

}  // namespace tvtest
