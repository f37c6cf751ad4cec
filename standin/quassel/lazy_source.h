// What a store reads its objects and key lists from when it builds them on
// first use instead of loading everything at once: a source that hands out
// one page of objects (the ids of one page, kLazyPageBits below) or one key
// list at a time, each checked as it is read, with the log's rows already
// over it. The source of a project folder is its image (durable.cpp); the
// store (store.cpp) builds a page or a list from it the first time a read
// needs it, and everything when a change or a walk over every object needs
// it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include <talvex/results.h>

#include "key_list.h"

namespace talvex::quassel {

// The pages a source is cut into (ids >> kLazyPageBits): what a read of
// one object builds, so a few times the objects a look-up needs, well below
// the object table's pages.
constexpr std::uint64_t kLazyPageBits = 6;
// What LazySource::eachKey answers when the entries it handed are to be
// dropped and the list read again (no error id has this value).
constexpr std::uint32_t kLazyReadAgain = 0xFFFFFFFFu;

// An object's place in a list of one link kind: as its slot holds it.
struct PartChild {
  std::uint16_t link = 0;
  std::uint64_t parent = 0, prev = 0, next = 0;
};
// The head of an object's list of children of one link kind.
struct PartHead {
  std::uint16_t link = 0;
  std::uint64_t first = 0, last = 0;
  std::uint32_t count = 0;
};
// One direction of an inverse link, as kept for the object it starts at.
struct PartInverse {
  std::uint16_t kind = 0;
  std::uint64_t other = 0;
};
// One live object of a page. Its record, places, heads and inverse links lie
// in the page's arrays, each in the order the object's own sequence has them
// (the first place is the one its slot keeps inline).
struct PartObject {
  std::uint64_t id = 0;
  std::uint16_t kind = 0;
  std::uint64_t owner = 0;
  std::uint32_t recordAt = 0, recordSize = 0;  // in PageContents::records
  std::uint32_t childAt = 0, childCount = 0;   // in PageContents::children
  std::uint32_t headAt = 0, headCount = 0;     // in PageContents::heads
  std::uint32_t inverseAt = 0, inverseCount = 0;  // in PageContents::inverses
};
// An allocator whose resize leaves new bytes as they are, not zeroed: for
// a buffer whose every byte the writer sets itself (a page's records, which
// the decoder writes whole), so that growing it costs no pass over it.
template <typename T>
struct UnsetAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <typename U>
  UnsetAllocator(const UnsetAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using PageRecords = std::vector<std::uint8_t, UnsetAllocator<std::uint8_t>>;

// The live objects of one page, by id. Its records' room is kept between
// pages (clear() keeps it): a reader that builds page after page into the
// same contents writes into memory it has used before.
struct PageContents {
  std::vector<PartObject> objects;
  std::vector<PartChild> children;
  std::vector<PartHead> heads;
  std::vector<PartInverse> inverses;
  PageRecords records;
  void clear() {
    objects.clear();
    children.clear();
    heads.clear();
    inverses.clear();
    records.clear();
  }
};

// One entry of a key list.
struct PartKey {
  std::uint32_t textAt = 0, textSize = 0;  // in KeyListContents::texts
  std::uint64_t id = 0;
  KeyData data{};  // all zero: no data
};
// The entries of one key list (kind, owner), ordered by text, then id.
struct KeyListContents {
  std::vector<PartKey> entries;
  std::vector<char> texts;
  void clear() {
    entries.clear();
    texts.clear();
  }
};

// Takes one entry of a key list as the source reads it
// (LazySource::eachKey): 0 to go on, or an error id that ends the read.
struct KeyPut {
  void* to;
  std::uint32_t (*put)(void* to, std::string_view text, std::uint64_t id, const KeyData& data);
  std::uint32_t operator()(std::string_view text, std::uint64_t id, const KeyData& data) const {
    return put(to, text, id, data);
  }
};

// A look-up of the children of one link kind by a text field of their record
// (for example the blocks of a chart by name): objects of kind with a record
// of at least minSize bytes, keyed by their parent over link and the text at
// offset (up to its first NUL, at most width bytes).
struct FieldIndexDef {
  std::uint16_t kind;
  std::uint16_t link;
  std::uint32_t offset;
  std::uint32_t width;
  std::uint32_t minSize;
  bool emptyToo;  // false: objects whose text is empty are left out (flag indexes)
  // A record byte the index keeps beside each entry (kNoFlag: none), so that
  // a look-up that needs it reads no record.
  std::uint32_t flagOffset = kNoFlag;
  static constexpr std::uint32_t kNoFlag = 0xFFFFFFFFu;
};

// The children of one parent over the link of a name index (FieldIndexDef)
// as an image written it holds them: every child of the index's kind with
// its text, flag byte and whether the index keys it at all (a record too
// short, or an empty text the index leaves out, keys nothing), ordered by
// text, then id.
struct NameRow {
  std::uint64_t id = 0;
  std::uint32_t textAt = 0;  // in NameRows::texts
  std::uint8_t textSize = 0, flag = 0;
  bool keyed = false;
};
struct NameRows {
  std::vector<NameRow> rows;
  std::vector<char> texts;
  // The ids whose rows may no longer be as the image holds them (the log or
  // a standing rewrite changed the object, or the log moved it under the
  // parent): to be judged from the object itself.
  std::vector<std::uint64_t> recheck;
  void clear() {
    rows.clear();
    texts.clear();
    recheck.clear();
  }
};

class LazySource {
 public:
  virtual ~LazySource() = default;
  // The live objects the source holds.
  virtual std::uint64_t objectCount() const = 0;
  // One past the last page that holds an object (pages from 0 up to it may be empty).
  virtual std::uint64_t pageEnd() const = 0;
  // The objects of page p (none: out empty), checked as they are read:
  // 0, TMS_DB_DAMAGED when the part is damaged, or the error id of a read
  // that failed. A call that fails leaves out empty.
  virtual std::uint32_t page(std::uint64_t p, PageContents* out) = 0;
  // The pages that hold an object of kind, ascending, in *out; false when
  // the source cannot tell (the store then builds every page to know).
  virtual bool pagesOfKind(std::uint16_t kind, std::vector<std::uint64_t>* out) const {
    (void)kind;
    out->clear();
    return false;
  }
  // Whether the source holds a key list (owner, kind) with an entry; asked
  // before every look-up of a list the store has not built, so it costs no read.
  virtual bool hasKeyList(std::uint64_t owner, std::uint16_t kind) const = 0;
  // Whether owner owns any key list (of any kind) in the source.
  virtual bool ownsKeyLists(std::uint64_t owner) const = 0;
  // The entries of key list (owner, kind), checked as they are read; as page().
  virtual std::uint32_t keyList(std::uint64_t owner, std::uint16_t kind, KeyListContents* out) = 0;
  // The same entries handed to put one by one in their order, as they are
  // read, so that the store builds the list without a copy of it: 0, or as
  // keyList() (then after some entries may have been handed), or
  // kLazyReadAgain when the source met damage part way that it reads past
  // from elsewhere: the store drops the entries handed and asks again. By
  // default keyList() into room, then each entry.
  virtual std::uint32_t eachKey(std::uint64_t owner, std::uint16_t kind, const KeyPut& put, KeyListContents* room) {
    if (std::uint32_t e = keyList(owner, kind, room)) return e;
    for (const PartKey& k : room->entries) {
      if (k.textAt > room->texts.size() || k.textSize > room->texts.size() - k.textAt) return TMS_DB_DAMAGED;
      if (std::uint32_t e = put(std::string_view(room->texts.data() + k.textAt, k.textSize), k.id, k.data)) return e;
    }
    return 0;
  }
  // The entry (text, id) of key list (owner, kind): *found, its data in
  // *data; 0 or as keyList(). A source may read only the part of the list
  // that would hold it; by default the whole list is read.
  // Whether keyRow() on list (owner, kind) reads about as much as the whole
  // list does (more than one block of it), so that a caller asking for many
  // of its entries one at a time does better to read the list once.
  virtual bool keyRowReadsList(std::uint64_t, std::uint16_t) const { return false; }
  virtual std::uint32_t keyRow(std::uint64_t owner, std::uint16_t kind, std::string_view text, std::uint64_t id,
                               bool* found, KeyData* data, KeyListContents* room) {
    struct Look {
      std::string_view text;
      std::uint64_t id;
      bool* found;
      KeyData* data;
      static std::uint32_t put(void* to, std::string_view t, std::uint64_t x, const KeyData& d) {
        Look& l = *static_cast<Look*>(to);
        if (x == l.id && t == l.text) {
          *l.found = true;
          *l.data = d;
        }
        return 0;
      }
    } look{text, id, found, data};
    std::uint32_t e = kLazyReadAgain;
    for (int tries = 0; e == kLazyReadAgain && tries < 2; ++tries) {
      *found = false;
      e = hasKeyList(owner, kind) ? eachKey(owner, kind, KeyPut{&look, Look::put}, room) : 0;
    }
    if (e) *found = false;
    return e == kLazyReadAgain ? TMS_DB_DAMAGED : e;
  }
  // The children of parent over def's link as the source's name index for
  // def holds them (out->rows), with the ids whose rows the log or the
  // standing rewrites changed since, and those the log moved under parent
  // (out->recheck); the objects of the pages the store has built (built(p))
  // it judges itself, so their rows are not looked into here. *held false
  // when the source keeps no index for def: the store then reads the
  // parent's list. 0, or as keyList() (a damaged index part is answered from
  // the tables, as a damaged list is).
  virtual std::uint32_t nameRows(const FieldIndexDef& def, std::uint64_t parent,
                                 const std::function<bool(std::uint64_t page)>& built, NameRows* out, bool* held) {
    (void)def;
    (void)parent;
    (void)built;
    out->clear();
    *held = false;
    return 0;
  }
  // Every key list the source holds, in the order an eager load adds them:
  // by kind, then owner.
  virtual void forEachKeyList(const std::function<void(std::uint64_t owner, std::uint16_t kind)>& f) const = 0;
  // The key lists (kind, owner) of the source that may hold an entry naming
  // object id, the alteration flags' rows among them: every one that holds
  // one, and perhaps a few that no longer do, appended to *out with *known
  // true; *known false when the source cannot tell (the store then builds
  // every part to know). 0, or as page() (a part that fails its checksum
  // answers *known false: the build of every part meets it).
  virtual std::uint32_t listsNaming(std::uint64_t id, std::vector<std::pair<std::uint16_t, std::uint64_t>>* out,
                                    bool* known) {
    (void)id;
    (void)out;
    *known = false;
    return 0;
  }
  // The kinds of the key lists owner owns in the source (the flags' among
  // them), appended to *out, ascending. By default a walk over every list.
  virtual void listKindsOf(std::uint64_t owner, std::vector<std::uint16_t>* out) const {
    if (!ownsKeyLists(owner)) return;
    forEachKeyList([&](std::uint64_t o, std::uint16_t kind) {
      if (o == owner) out->push_back(kind);
    });
  }
};

}  // namespace talvex::quassel
