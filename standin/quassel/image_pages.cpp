// The image of a project folder's store cut into pages of objects and key
// lists (image_pages.h): writing it from a store, reading its header and
// directories, reading and checking one part, and the source that hands the
// parts out with the log's rows over them.
#include "image_pages.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <string_view>
#include <unordered_set>

#include <talvex/results.h>

#include "store.h"

namespace talvex::quassel::image_pages {

namespace {

constexpr char kMagic[8] = {'T', 'V', 'X', 'I', 'M', 'A', 'G', 'E'};
constexpr std::uint64_t kIdLimit = std::uint64_t{1} << 63;  // ids as the tables hold them
constexpr std::size_t kRecordMax = std::size_t{1} << 30;
constexpr std::size_t kKeyMax = 64;
constexpr std::uint32_t kRecordBytesUnknown = 0xFFFFFFFFu;  // a page's records take more
constexpr std::size_t kAheadBytes = 256 * 1024;  // what an eager load reads at once
std::size_t blockBytes = kBlockBytes;            // what the writer cuts key lists by (a test may ask for less)

// ---- writing ----

struct Writer {
  std::vector<unsigned char>& bytes;
  template <typename T>
  void put(T v) {
    put(&v, sizeof v);
  }
  void put(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  void count(std::size_t n) {
    for (; n >= 0x80; n >>= 7) bytes.push_back(static_cast<unsigned char>(n | 0x80));
    bytes.push_back(static_cast<unsigned char>(n));
  }
  // A record as runs of (zero bytes, other bytes), its size written before.
  void runs(const std::uint8_t* p, std::size_t size) {
    for (std::size_t at = 0; at < size;) {
      std::size_t zeros = 0;
      while (at + zeros < size && p[at + zeros] == 0) ++zeros;
      at += zeros;
      // Other bytes up to the next run of four zeros.
      std::size_t other = 0;
      while (at + other < size && !(at + other + 4 <= size && std::memcmp(p + at + other, "\0\0\0\0", 4) == 0))
        ++other;
      count(zeros);
      count(other);
      put(p + at, other);
      at += other;
    }
  }
};

// ---- reading ----

struct Reader {
  const unsigned char* at;
  const unsigned char* end;
  bool ok = true;
  const unsigned char* take(std::size_t n) {
    if (!ok || static_cast<std::size_t>(end - at) < n) {
      ok = false;
      return nullptr;
    }
    const unsigned char* p = at;
    at += n;
    return p;
  }
  template <typename T>
  T get() {
    T v{};
    if (const unsigned char* p = take(sizeof v)) std::memcpy(&v, p, sizeof v);
    return v;
  }
  std::uint64_t id() {
    const auto v = get<std::uint64_t>();
    if (v >= kIdLimit) ok = false;
    return v;
  }
  std::size_t count() {
    std::size_t n = 0;
    for (int shift = 0; ok && shift < 35; shift += 7) {
      const auto b = get<std::uint8_t>();
      n |= std::size_t(b & 0x7F) << shift;
      if (!(b & 0x80)) return n;
    }
    ok = false;
    return 0;
  }
  // A count of things of at least `least` bytes each that follow: no more than
  // the bytes left could hold.
  std::size_t countOf(std::size_t least) {
    const std::size_t n = count();
    if (n > static_cast<std::size_t>(end - at) / least) ok = false;
    return ok ? n : 0;
  }
  // The runs of a record into out: its first keep bytes (of size) written,
  // zeros and other bytes alike, none past keep (the runs are checked to the
  // end all the same).
  void runs(std::uint8_t* out, std::size_t size, std::size_t keep) {
    for (std::size_t done = 0; ok && done < size;) {
      const std::size_t zeros = count(), other = count();
      if (!ok || zeros + other == 0 || zeros > size - done || other > size - done - zeros) {
        ok = false;
        return;
      }
      if (done < keep) std::memset(out + done, 0, std::min(zeros, keep - done));
      done += zeros;
      if (const unsigned char* p = take(other))
        if (done < keep) std::memcpy(out + done, p, std::min(other, keep - done));
      done += other;
    }
  }
};

// Whether the lists naming a page's objects (the bytes from at to end of
// its part, version 5 on) are as the writer puts them: their count, then
// as many (id, kind, owner), each id on the page, each owner an id, in
// ascending order, each once. Those naming object id are appended to *out
// (when out).
bool namingFits(const unsigned char* at, const unsigned char* end, std::uint64_t page, std::uint64_t id,
                std::vector<std::pair<std::uint16_t, std::uint64_t>>* out) {
  Reader r{at, end};
  const auto n = r.get<std::uint32_t>();
  constexpr std::size_t kBytes = 8 + 2 + 8;
  if (!r.ok || n != static_cast<std::size_t>(r.end - r.at) / kBytes || (r.end - r.at) % kBytes) return false;
  std::uint64_t lastId = 0, lastOwner = 0;
  std::uint16_t lastKind = 0;
  for (std::uint32_t k = 0; k < n && r.ok; ++k) {
    const std::uint64_t named = r.id();
    const auto kind = r.get<std::uint16_t>();
    const std::uint64_t owner = r.id();
    if (!r.ok || named == 0 || named >> kLazyPageBits != page || owner == 0) return false;
    if (k && (named < lastId || (named == lastId && (kind < lastKind || (kind == lastKind && owner <= lastOwner)))))
      return false;
    lastId = named;
    lastKind = kind;
    lastOwner = owner;
    if (out && named == id) out->emplace_back(kind, owner);
  }
  return r.ok && r.at == r.end;
}

bool entryLess(std::string_view a, std::uint64_t aId, std::string_view b, std::uint64_t bId) {
  const int c = a.compare(b);
  return c < 0 || (c == 0 && aId < bId);
}

// The bytes a kind's entry takes with its page bits.
std::uint64_t kindBytes(const Header& h) { return sizeof(KindEntry) + 8 * kindWords(h.pageEnd); }

// The bytes an entry of each directory takes, and the directories' size.
std::size_t dirBytes(const Header& h) {
  return h.pages * sizeof(PageEntry) + h.lists * sizeof(ListEntry) + h.owners * sizeof(std::uint64_t) +
         h.kinds * kindBytes(h) + h.blocks * sizeof(BlockEntry) + h.blockTexts + h.names * sizeof(NameDefEntry) +
         h.nameLists * sizeof(NameListEntry);
}

// The header's size for an image of version v.
std::uint32_t headerBytesOf(std::uint32_t v) {
  return v == kVersionWide ? kWideHeaderBytes : v == kVersionBlocks ? kBlocksHeaderBytes : sizeof(Header);
}

NameDefEntry nameDefOf(const FieldIndexDef& def) {
  NameDefEntry e{};
  e.kind = def.kind;
  e.link = def.link;
  e.offset = def.offset;
  e.width = def.width;
  e.minSize = def.minSize;
  e.flagOffset = def.flagOffset;
  e.emptyToo = def.emptyToo ? 1 : 0;
  return e;
}

std::uint32_t readAt(int fd, unsigned char* into, std::size_t n, std::uint64_t from) {
  for (std::size_t got = 0; got < n;) {
    const ssize_t r = ::pread(fd, into + got, n - got, static_cast<off_t>(from + got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return TMS_FILE_IO;
    if (r == 0) return TMS_DB_DAMAGED;  // the file ends before: cut while it was read
    got += static_cast<std::size_t>(r);
  }
  return 0;
}

// sumOf taken over bytes handed in as they are read (n of them in all).
class Summer {
 public:
  explicit Summer(std::size_t n) : lane_{0x54565842ull, 0x9E3779B97F4A7C15ull, 0x632BE59BD9B4E019ull, n} {}
  void feed(const unsigned char* p, std::size_t n) {
    if (carried_) {
      const std::size_t take = std::min(n, sizeof carry_ - carried_);
      std::memcpy(carry_ + carried_, p, take);
      carried_ += take;
      p += take;
      n -= take;
      if (carried_ < sizeof carry_) return;
      block(carry_);
      carried_ = 0;
    }
    for (; n >= 32; p += 32, n -= 32) block(p);
    std::memcpy(carry_, p, n);
    carried_ = n;
  }
  std::uint64_t end() const {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (std::size_t at = 0; at < carried_; ++at) h = (h ^ carry_[at]) * 0x100000001B3ull;
    for (std::uint64_t l : lane_) h = (h ^ l) * 0x100000001B3ull;
    return h;
  }

 private:
  void block(const unsigned char* p) {
    for (int k = 0; k < 4; ++k) {
      std::uint64_t w;
      std::memcpy(&w, p + 8 * k, 8);
      lane_[k] = (lane_[k] ^ w) * 0xFF51AFD7ED558CCDull;
      lane_[k] ^= lane_[k] >> 32;
    }
  }
  std::uint64_t lane_[4];
  unsigned char carry_[32];
  std::size_t carried_ = 0;
};

constexpr std::size_t kStreamBytes = 64 * 1024;  // what a large part is read by
constexpr std::size_t kEntryMost = 1 + 255 + 8 + 1 + sizeof(KeyData);  // the bytes of a key entry at most

// A part read from its start to its end through a buffer of kStreamBytes
// and more, summed as it is read.
class PartStream {
 public:
  PartStream(int fd, std::vector<unsigned char>& buffer, std::uint64_t partsBegin, std::uint64_t partsEnd,
             std::uint64_t at, std::uint64_t size, std::uint32_t* e)
      : fd_(fd), buffer_(buffer), fileAt_(at), left_(size), sum_(size) {
    *e = 0;
    if (at < partsBegin || at > partsEnd || size > partsEnd - at) *e = TMS_DB_DAMAGED;
    try {
      buffer_.resize(kStreamBytes + kEntryMost);
    } catch (const std::bad_alloc&) {
      *e = RES_NO_MEMORY;
    }
  }
  std::uint64_t left() const { return left_; }                   // not read from the file yet
  std::uint64_t remaining() const { return have() + left_; }     // not taken yet
  std::size_t have() const { return end_ - at_; }                // read, not taken yet
  const unsigned char* data() const { return buffer_.data() + at_; }
  void skip(std::size_t n) { at_ += n; }
  // At least n bytes read and not taken (n at most kStreamBytes): 0,
  // TMS_DB_DAMAGED when the part ends before, or a failed read's error id.
  std::uint32_t fill(std::size_t n) {
    if (have() >= n) return 0;
    if (n > remaining()) return TMS_DB_DAMAGED;
    std::memmove(buffer_.data(), buffer_.data() + at_, have());
    end_ -= at_;
    at_ = 0;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left_, buffer_.size() - end_));
    if (std::uint32_t e = readAt(fd_, buffer_.data() + end_, want, fileAt_)) return e;
    sum_.feed(buffer_.data() + end_, want);
    end_ += want;
    fileAt_ += want;
    left_ -= want;
    return 0;
  }
  std::uint64_t sum() const { return sum_.end(); }  // once every byte was read

 private:
  int fd_;
  std::vector<unsigned char>& buffer_;
  std::uint64_t fileAt_, left_;
  std::size_t at_ = 0, end_ = 0;
  Summer sum_;
};

}  // namespace

std::uint64_t sumOf(const unsigned char* p, std::size_t n) {
  Summer sum(n);
  sum.feed(p, n);
  return sum.end();
}

std::vector<unsigned char> imageOf(const Store& store, const Stamp& stamp, std::uint64_t* sum, std::uint32_t version,
                                   std::uint64_t* namingBytes) {
  if (namingBytes) *namingBytes = 0;
  // The layout asked: the current one, or the wide one written before (a
  // part of several pages, key lists without blocks).
  const bool wide = version == kVersionWide;
  const std::uint64_t partBits = wide ? kWidePageBits : kLazyPageBits;
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof h.magic);
  h.version = wide                       ? kVersionWide
              : version == kVersionBlocks ? kVersionBlocks
              : version == kVersionNames  ? kVersionNames
                                          : kVersion;
  const bool named = h.version >= kVersion;
  h.headerBytes = headerBytesOf(h.version);
  h.stamp = stamp;
  h.nextId = store.nextId();
  std::vector<unsigned char> bytes;
  bytes.reserve(sizeof h + store.objectCount() * 64);
  Writer w{bytes};
  w.put(&h, h.headerBytes);
  std::vector<PageEntry> pages;
  std::vector<ListEntry> lists;
  std::map<std::uint16_t, std::vector<std::uint64_t>> kindPages;  // by kind, its pages (ascending, once each)

  // The page parts: each object's fields and counts, its record, then its
  // places, heads and inverse directions.
  std::vector<unsigned char> tail;
  Writer t{tail};
  std::uint32_t inPage = 0;
  std::size_t countAt = 0;
  // The key lists naming the page's objects (id, kind, owner), written at its end.
  struct Naming {
    std::uint64_t id;
    std::uint16_t kind;
    std::uint64_t owner;
    bool operator<(const Naming& b) const {
      return id != b.id ? id < b.id : kind != b.kind ? kind < b.kind : owner < b.owner;
    }
    bool operator==(const Naming& b) const { return id == b.id && kind == b.kind && owner == b.owner; }
  };
  std::vector<Naming> naming;
  auto endPage = [&] {
    if (pages.empty()) return;
    PageEntry& e = pages.back();
    std::memcpy(bytes.data() + countAt, &inPage, sizeof inPage);
    if (named) {
      std::sort(naming.begin(), naming.end());
      naming.erase(std::unique(naming.begin(), naming.end()), naming.end());
      e.namedAt = static_cast<std::uint32_t>(bytes.size() - e.offset);
      w.put(static_cast<std::uint32_t>(naming.size()));
      for (const Naming& n : naming) {
        w.put(n.id);
        w.put(n.kind);
        w.put(n.owner);
      }
      naming.clear();
    }
    e.size = static_cast<std::uint32_t>(bytes.size() - e.offset);
    if (named && namingBytes) *namingBytes += e.size - e.namedAt;
    e.objects = inPage;
    e.sum = sumOf(bytes.data() + e.offset, e.size);
  };
  store.forEachObject([&](const Object& o) {
    const std::uint64_t page = o.id >> partBits;
    if (pages.empty() || pages.back().page != page) {
      endPage();
      pages.push_back({page, bytes.size(), 0, 0, 0, 0, 0});
      w.put(page);
      countAt = bytes.size();
      inPage = 0;
      w.put(inPage);
    }
    ++inPage;
    ++h.objects;
    // (Past what 32 bits hold it stays at their most: not known.)
    std::uint32_t& recordBytes = pages.back().recordBytes;
    recordBytes = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{recordBytes} + o.record.size(), kRecordBytesUnknown));
    std::vector<std::uint64_t>& ofKind = kindPages[o.kind];
    if (ofKind.empty() || ofKind.back() != page) ofKind.push_back(page);
    const ObjectExtra* x = o.extra();
    tail.clear();
    std::size_t places = 0, heads = 0, inverses = 0;
    auto place = [&](std::uint16_t link, const LinkNode& n) {
      t.put(link);
      t.put(n.parent);
      t.put(n.prev);
      t.put(n.next);
      ++places;
    };
    auto head = [&](std::uint16_t link, const ListHead& l) {
      t.put(link);
      t.put(l.first);
      t.put(l.last);
      t.put(l.count);
      ++heads;
    };
    // Places, then heads, each in the object's own order (the inline one first).
    if (o.childOf.parent) place(o.childLink, o.childOf);
    if (x)
      for (const ChildSlot& c : x->moreChildOf) place(c.link, c.node);
    if (o.parentOf.count) head(o.parentLink, o.parentOf);
    if (x)
      for (const HeadSlot& s : x->moreParentOf) head(s.link, s.head);
    if (x)
      for (std::uint16_t kind : x->inverseKinds)
        if (const std::uint64_t other = store.inverse(kind, o.id)) {
          t.put(kind);
          t.put(other);
          ++inverses;
        }
    if (named) {
      if (const KeyEntry* k = o.keyed()) {
        naming.push_back({o.id, k->list()->kind(), k->list()->owner()});
        for (const KeyEntry* more : o.moreKeyed()) naming.push_back({o.id, more->list()->kind(), more->list()->owner()});
      }
      if (const std::uint64_t flagsOwner = store.flagsOwnerOf(o.id))
        naming.push_back({o.id, Store::kFlagsKind, flagsOwner});
    }
    w.put(o.id);
    w.put(o.kind);
    w.put(o.owner);
    w.count(places);
    w.count(heads);
    w.count(inverses);
    w.count(o.record.size());
    w.runs(o.record.data(), o.record.size());
    w.put(tail.data(), tail.size());
  });
  endPage();
  h.pageEnd = pages.empty() ? 0 : pages.back().page + 1;

  std::vector<std::uint64_t> owners;
  std::vector<BlockEntry> blocks;
  std::string blockTexts;
  store.forEachKeyList([&](std::uint64_t owner, std::uint16_t kind, const KeyList& list) {
    ListEntry e{};
    e.kind = kind;
    e.owner = owner;
    e.offset = bytes.size();
    w.put(kind);
    w.put(owner);
    const std::size_t countAt = bytes.size();
    w.put(std::uint32_t{0});
    std::uint32_t n = 0;
    // The list's blocks, kept when its part comes to more than one block.
    const std::size_t firstBlock = blocks.size(), textsBefore = blockTexts.size();
    auto endBlock = [&] {
      if (blocks.size() == firstBlock || blocks.back().size) return;
      BlockEntry& b = blocks.back();
      b.size = static_cast<std::uint32_t>(bytes.size() - b.offset);
      b.sum = sumOf(bytes.data() + b.offset, b.size);
    };
    for (const KeyEntry& k : list) {
      const std::string_view text = k.key();
      if (blocks.size() == firstBlock || bytes.size() - blocks.back().offset >= blockBytes) {
        endBlock();
        BlockEntry b{};
        b.kind = kind;
        b.textSize = static_cast<std::uint8_t>(text.size());
        b.owner = owner;
        b.offset = bytes.size();
        b.textAt = static_cast<std::uint32_t>(blockTexts.size());
        b.firstId = k.id();
        blockTexts.append(text);
        blocks.push_back(b);
      }
      ++blocks.back().entries;
      w.put(static_cast<std::uint8_t>(text.size()));
      w.put(text.data(), text.size());
      w.put(k.id());
      const KeyData data = k.data();
      const bool any = std::any_of(data.begin(), data.end(), [](std::uint8_t b) { return b != 0; });
      w.put(static_cast<std::uint8_t>(any));
      if (any) w.put(data.data(), data.size());
      ++n;
    }
    std::memcpy(bytes.data() + countAt, &n, sizeof n);
    e.entries = n;
    e.size = static_cast<std::uint32_t>(bytes.size() - e.offset);
    e.sum = sumOf(bytes.data() + e.offset, e.size);
    endBlock();
    if (wide || blocks.size() - firstBlock < 2) {
      blocks.resize(firstBlock);
      blockTexts.resize(textsBefore);
    }
    h.keyEntries += n;
    lists.push_back(e);
    owners.push_back(owner);
  });
  std::sort(owners.begin(), owners.end());
  owners.erase(std::unique(owners.begin(), owners.end()), owners.end());

  // The name indexes the store keeps in images: per index, every child of
  // its kind over its link, by parent, then text, then id.
  std::vector<NameDefEntry> names;
  std::vector<NameListEntry> nameLists;
  if (h.version >= kVersionNames) {
    struct Row {
      std::uint64_t parent, id;
      std::string_view text;
      std::uint8_t flag;
      bool keyed;
    };
    std::vector<Row> rows;
    const std::vector<FieldIndexDef>& defs = Store::keptFieldDefs();
    for (std::size_t i = 0; i < defs.size(); ++i) {
      const FieldIndexDef& def = defs[i];
      names.push_back(nameDefOf(def));
      rows.clear();
      store.forEachObject([&](const Object& o) {
        if (o.kind != def.kind) return;
        const LinkNode* n = store.node(def.link, o.id);
        if (!n || !n->parent) return;
        Row r{n->parent, o.id, {}, 0, false};
        std::uint64_t parent = 0;
        r.keyed = store.fieldText(def, o.id, &parent, &r.text, &r.flag);
        if (!r.keyed) r.flag = 0;
        rows.push_back(r);
      });
      std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.parent != b.parent) return a.parent < b.parent;
        return entryLess(a.text, a.id, b.text, b.id);
      });
      for (std::size_t k = 0; k < rows.size();) {
        NameListEntry e{};
        e.index = static_cast<std::uint32_t>(i);
        e.parent = rows[k].parent;
        e.offset = bytes.size();
        w.put(e.index);
        w.put(e.parent);
        w.put(std::uint32_t{0});
        std::size_t end = k;
        for (; end < rows.size() && rows[end].parent == e.parent; ++end) {
          const Row& r = rows[end];
          w.put(static_cast<std::uint8_t>(r.text.size()));
          w.put(r.text.data(), r.text.size());
          w.put(r.id);
          w.put(r.flag);
          w.put(static_cast<std::uint8_t>(r.keyed));
        }
        e.entries = static_cast<std::uint32_t>(end - k);
        std::memcpy(bytes.data() + e.offset + 4 + 8, &e.entries, sizeof e.entries);
        e.size = static_cast<std::uint32_t>(bytes.size() - e.offset);
        e.sum = sumOf(bytes.data() + e.offset, e.size);
        nameLists.push_back(e);
        k = end;
      }
    }
  }

  h.pages = pages.size();
  h.lists = lists.size();
  h.owners = owners.size();
  h.kinds = kindPages.size();
  h.blocks = blocks.size();
  h.blockTexts = blockTexts.size();
  h.names = names.size();
  h.nameLists = nameLists.size();
  h.dirAt = bytes.size();
  w.put(pages.data(), pages.size() * sizeof(PageEntry));
  w.put(lists.data(), lists.size() * sizeof(ListEntry));
  w.put(owners.data(), owners.size() * sizeof(std::uint64_t));
  std::vector<std::uint64_t> bits(kindWords(h.pageEnd));
  for (const auto& [kind, on] : kindPages) {
    w.put(KindEntry{kind, 0, static_cast<std::uint32_t>(on.size())});
    std::fill(bits.begin(), bits.end(), 0);
    for (std::uint64_t page : on) bits[page / 64] |= std::uint64_t{1} << (page % 64);
    w.put(bits.data(), bits.size() * sizeof(std::uint64_t));
  }
  w.put(blocks.data(), blocks.size() * sizeof(BlockEntry));
  w.put(blockTexts.data(), blockTexts.size());
  w.put(names.data(), names.size() * sizeof(NameDefEntry));
  w.put(nameLists.data(), nameLists.size() * sizeof(NameListEntry));
  std::memcpy(bytes.data(), &h, h.headerBytes);
  // The checksum of the header and the directories, taken as one run of bytes.
  std::vector<unsigned char> summed(bytes.data(), bytes.data() + h.headerBytes);
  summed.insert(summed.end(), bytes.begin() + static_cast<std::ptrdiff_t>(h.dirAt), bytes.end());
  *sum = sumOf(summed.data(), summed.size());
  w.put(*sum);
  return bytes;
}

// ---- the image opened ----

Image::~Image() {
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<Image> Image::open(int fd, const Stamp& stamp, std::uint64_t metaSum, std::uint32_t* refused) {
  *refused = 0;
  std::unique_ptr<Image> image(new (std::nothrow) Image());
  if (!image) {
    ::close(fd);
    *refused = RES_NO_MEMORY;
    return nullptr;
  }
  image->fd_ = fd;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  const auto size = static_cast<std::uint64_t>(st.st_size);
  Header& h = image->header_;
  if (size < kWideHeaderBytes + 8 || readAt(fd, reinterpret_cast<unsigned char*>(&h), kWideHeaderBytes, 0) != 0)
    return nullptr;
  if (std::memcmp(h.magic, kMagic, sizeof h.magic) != 0 ||
      (h.version != kVersion && h.version != kVersionNames && h.version != kVersionBlocks &&
       h.version != kVersionWide) ||
      h.headerBytes != headerBytesOf(h.version) || h.stamp != stamp)
    return nullptr;
  if (h.version != kVersionWide &&
      (size < h.headerBytes + 8 ||
       readAt(fd, reinterpret_cast<unsigned char*>(&h) + kWideHeaderBytes, h.headerBytes - kWideHeaderBytes,
              kWideHeaderBytes) != 0))
    return nullptr;
  image->partShift_ = h.version == kVersionWide ? kWidePageBits - kLazyPageBits : 0;
  // The directories' size from the counts, none of them past the file.
  if (h.pages > size / sizeof(PageEntry) || h.lists > size / sizeof(ListEntry) ||
      h.owners > size / sizeof(std::uint64_t) || h.pageEnd > size * 8 || h.kinds > size / kindBytes(h) ||
      h.blocks > size / sizeof(BlockEntry) || h.blockTexts > size || h.names > size / sizeof(NameDefEntry) ||
      h.nameLists > size / sizeof(NameListEntry) || h.dirAt < h.headerBytes || h.dirAt > size ||
      size - h.dirAt != dirBytes(h) + 8)
    return nullptr;
  // The directories and their checksum read straight into their room (not
  // zeroed first: the read fills it), the header summed before them.
  auto& dir = image->dir_;
  const std::size_t headerBytes = h.headerBytes;
  const std::size_t dirs = static_cast<std::size_t>(dirBytes(h));
  try {
    dir.resize(dirs + 8);
  } catch (const std::bad_alloc&) {
    *refused = RES_NO_MEMORY;
    return nullptr;
  }
  if (std::uint32_t e = readAt(fd, dir.data(), dirs + 8, h.dirAt)) {
    if (e != TMS_DB_DAMAGED) *refused = e;
    return nullptr;
  }
  std::uint64_t stored = 0;
  std::memcpy(&stored, dir.data() + dirs, 8);
  Summer summed(headerBytes + dirs);
  summed.feed(reinterpret_cast<const unsigned char*>(&h), headerBytes);
  summed.feed(dir.data(), dirs);
  if (stored != summed.end()) return nullptr;
  if (stored != metaSum) {
    *refused = TMS_DB_DAMAGED;
    return nullptr;
  }
  dir.resize(dirs);
  image->fileBytes_ = size;
  // The directories in their order (what the look-ups' binary searches need):
  // an image that holds them otherwise was not written by us.
  for (std::size_t i = 1; i < h.pages; ++i)
    if (image->pageEntry(i - 1).page >= image->pageEntry(i).page) {
      *refused = TMS_DB_DAMAGED;
      return nullptr;
    }
  for (std::size_t i = 1; i < h.lists; ++i) {
    const ListEntry a = image->listEntry(i - 1), b = image->listEntry(i);
    if (std::make_pair(a.kind, a.owner) >= std::make_pair(b.kind, b.owner)) {
      *refused = TMS_DB_DAMAGED;
      return nullptr;
    }
  }
  const unsigned char* owners = image->dir_.data() + h.pages * sizeof(PageEntry) + h.lists * sizeof(ListEntry);
  for (std::size_t i = 1; i < h.owners; ++i) {
    std::uint64_t a, b;
    std::memcpy(&a, owners + (i - 1) * 8, 8);
    std::memcpy(&b, owners + i * 8, 8);
    if (a >= b) {
      *refused = TMS_DB_DAMAGED;
      return nullptr;
    }
  }
  if ((h.pages && image->pageEntry(h.pages - 1).page + 1 != h.pageEnd) || (!h.pages && h.pageEnd)) {
    *refused = TMS_DB_DAMAGED;
    return nullptr;
  }
  // The kind directory: kinds ascending, each on the pages its count says,
  // every one of them a page of the directory, and every page of the
  // directory held by some kind.
  image->kindsAt_ = static_cast<std::size_t>(owners - image->dir_.data()) + h.owners * sizeof(std::uint64_t);
  const std::size_t words = static_cast<std::size_t>(kindWords(h.pageEnd));
  std::vector<std::uint64_t> any(words), held(words);
  for (std::size_t i = 0; i < h.pages; ++i) {
    const std::uint64_t page = image->pageEntry(i).page;
    held[page / 64] |= std::uint64_t{1} << (page % 64);
  }
  for (std::size_t i = 0; i < h.kinds; ++i) {
    const unsigned char* at = image->dir_.data() + image->kindsAt_ + i * kindBytes(h);
    KindEntry e;
    std::memcpy(&e, at, sizeof e);
    std::uint64_t pages = 0;
    for (std::size_t w = 0; w < words; ++w) {
      std::uint64_t bits;
      std::memcpy(&bits, at + sizeof e + 8 * w, 8);
      if (bits & ~held[w]) pages = ~std::uint64_t{0};  // a page that is not in the directory
      if (pages != ~std::uint64_t{0}) pages += static_cast<std::uint64_t>(__builtin_popcountll(bits));
      any[w] |= bits;
    }
    KindEntry before{};
    if (i) std::memcpy(&before, at - kindBytes(h), sizeof before);
    if (e.zero != 0 || e.pages == 0 || pages != e.pages || (i && before.kind >= e.kind)) {
      *refused = TMS_DB_DAMAGED;
      return nullptr;
    }
  }
  if (any != held) {
    *refused = TMS_DB_DAMAGED;
    return nullptr;
  }
  image->blocksAt_ = image->kindsAt_ + h.kinds * kindBytes(h);
  image->namesAt_ = image->blocksAt_ + h.blocks * sizeof(BlockEntry) + h.blockTexts;
  if (!image->blocksFit() || !image->namesFit()) {
    *refused = TMS_DB_DAMAGED;
    return nullptr;
  }
  return image;
}

BlockEntry Image::blockEntry(std::size_t i) const {
  BlockEntry b;
  std::memcpy(&b, dir_.data() + blocksAt_ + i * sizeof b, sizeof b);
  return b;
}

std::string_view Image::blockText(const BlockEntry& b) const {
  return std::string_view(reinterpret_cast<const char*>(dir_.data()) + blocksAt_ +
                              header_.blocks * sizeof(BlockEntry) + b.textAt,
                          b.textSize);
}

bool Image::blocksFit() const {
  // Each list's blocks follow one another from just after its part's head
  // to the part's end, their keys in the list's order, at least two of them.
  for (std::size_t i = 0; i < header_.blocks;) {
    const BlockEntry first = blockEntry(i);
    const std::ptrdiff_t at = findList(first.kind, first.owner);
    if (at < 0) return false;
    const ListEntry list = listEntry(static_cast<std::size_t>(at));
    std::uint64_t next = list.offset + 2 + 8 + 4, entries = 0;
    std::size_t k = i;
    for (; k < header_.blocks; ++k) {
      const BlockEntry b = blockEntry(k);
      if (b.kind != first.kind || b.owner != first.owner) break;
      if (b.zero != 0 || b.offset != next || b.entries == 0 || b.size < 10 * std::uint64_t{b.entries} ||
          b.textSize > kKeyMax || b.firstId == 0 || b.firstId >= kIdLimit || b.textAt > header_.blockTexts ||
          b.textSize > header_.blockTexts - b.textAt)
        return false;
      if (k > i) {
        const BlockEntry a = blockEntry(k - 1);
        const int c = textCompare(blockText(a), blockText(b));
        if (c > 0 || (c == 0 && a.firstId >= b.firstId)) return false;
      }
      next += b.size;
      entries += b.entries;
    }
    if (k - i < 2 || next != list.offset + list.size || entries != list.entries) return false;
    i = k;
  }
  return true;
}

NameDefEntry Image::nameDef(std::size_t i) const {
  NameDefEntry e;
  std::memcpy(&e, dir_.data() + namesAt_ + i * sizeof e, sizeof e);
  return e;
}

NameListEntry Image::nameListEntry(std::size_t i) const {
  NameListEntry e;
  std::memcpy(&e, dir_.data() + namesAt_ + header_.names * sizeof(NameDefEntry) + i * sizeof e, sizeof e);
  return e;
}

bool Image::namesFit() const {
  for (std::size_t i = 0; i < header_.names; ++i) {
    const NameDefEntry d = nameDef(i);
    if (d.zero[0] || d.zero[1] || d.zero[2] || d.emptyToo > 1 || d.width > 255) return false;
  }
  for (std::size_t i = 0; i < header_.nameLists; ++i) {
    const NameListEntry e = nameListEntry(i);
    if (e.index >= header_.names || e.zero != 0 || e.parent == 0 || e.parent >= kIdLimit ||
        e.offset < header_.headerBytes || e.offset > header_.dirAt || e.size > header_.dirAt - e.offset ||
        e.size < 4 + 8 + 4 + 11 * std::uint64_t{e.entries} || e.entries == 0)
      return false;
    if (i) {
      const NameListEntry a = nameListEntry(i - 1);
      if (std::make_pair(a.index, a.parent) >= std::make_pair(e.index, e.parent)) return false;
    }
  }
  return true;
}

std::ptrdiff_t Image::findNameIndex(const FieldIndexDef& def) const {
  const NameDefEntry want = nameDefOf(def);
  for (std::size_t i = 0; i < header_.names; ++i) {
    const NameDefEntry d = nameDef(i);
    if (std::memcmp(&d, &want, sizeof d) == 0) return static_cast<std::ptrdiff_t>(i);
  }
  return -1;
}

std::uint32_t Image::nameList(std::size_t index, std::uint64_t parent, NameRows* out, bool* sumFailed) {
  out->rows.clear();
  out->texts.clear();
  *sumFailed = false;
  std::size_t lo = 0, hi = header_.nameLists;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const NameListEntry e = nameListEntry(mid);
    if (std::make_pair(std::uint64_t{e.index}, e.parent) < std::make_pair(std::uint64_t{index}, parent)) lo = mid + 1;
    else hi = mid;
  }
  if (lo == header_.nameLists) return 0;
  const NameListEntry e = nameListEntry(lo);
  if (e.index != index || e.parent != parent) return 0;
  const NameDefEntry def = nameDef(index);
  std::uint32_t err;
  const unsigned char* p = part(e.offset, e.size, &err);
  if (!p) return err;
  if (sumOf(p, e.size) != e.sum) {
    *sumFailed = true;
    return TMS_DB_DAMAGED;
  }
  // Its entries: the head the directory's, each entry's text within the
  // index's width, each after the one before.
  Reader r{p, p + e.size};
  const auto headIndex = r.get<std::uint32_t>();
  const auto headParent = r.get<std::uint64_t>();
  const auto count = r.get<std::uint32_t>();
  if (headIndex != e.index || headParent != e.parent || count != e.entries) r.ok = false;
  try {
    for (std::uint32_t k = 0; r.ok && k < count; ++k) {
      NameRow row;
      row.textSize = r.get<std::uint8_t>();
      const unsigned char* t = r.take(row.textSize);
      row.id = r.id();
      row.flag = r.get<std::uint8_t>();
      const auto keyed = r.get<std::uint8_t>();
      if (!r.ok || keyed > 1 || row.id == 0 || row.textSize > def.width || (!keyed && (row.textSize || row.flag))) {
        r.ok = false;
        break;
      }
      row.keyed = keyed != 0;
      row.textAt = static_cast<std::uint32_t>(out->texts.size());
      if (!out->rows.empty()) {
        const NameRow& was = out->rows.back();
        const std::string_view a(out->texts.data() + was.textAt, was.textSize);
        if (!entryLess(a, was.id, std::string_view(reinterpret_cast<const char*>(t), row.textSize), row.id)) {
          r.ok = false;
          break;
        }
      }
      out->texts.insert(out->texts.end(), t, t + row.textSize);
      out->rows.push_back(row);
    }
  } catch (const std::bad_alloc&) {
    out->rows.clear();
    out->texts.clear();
    return RES_NO_MEMORY;
  }
  if (!r.ok || r.at != r.end) {
    out->rows.clear();
    out->texts.clear();
    return TMS_DB_DAMAGED;
  }
  return 0;
}

std::size_t Image::kindAt(std::uint16_t kind) const {
  const std::uint64_t step = kindBytes(header_);
  std::size_t lo = 0, hi = header_.kinds;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    std::uint16_t k;
    std::memcpy(&k, dir_.data() + kindsAt_ + mid * step, sizeof k);
    if (k < kind) lo = mid + 1;
    else if (k > kind) hi = mid;
    else return kindsAt_ + mid * step;
  }
  return std::string_view::npos;
}

bool Image::kindOnPage(std::size_t at, std::uint64_t p) const {
  if (p >= header_.pageEnd) return false;
  std::uint64_t bits;
  std::memcpy(&bits, dir_.data() + at + sizeof(KindEntry) + 8 * (p / 64), 8);
  return (bits >> (p % 64)) & 1;
}

void Image::pagesOfKind(std::uint16_t kind, std::vector<std::uint64_t>* out) const {
  out->clear();
  const std::size_t at = kindAt(kind);
  if (at == std::string_view::npos) return;
  for (std::uint64_t w = 0; w < kindWords(header_.pageEnd); ++w) {
    std::uint64_t bits;
    std::memcpy(&bits, dir_.data() + at + sizeof(KindEntry) + 8 * w, 8);
    for (; bits; bits &= bits - 1) {
      // Each page of a part's ids (a part of the wide version holds several).
      const std::uint64_t part = w * 64 + static_cast<std::uint64_t>(__builtin_ctzll(bits));
      for (std::uint64_t q = 0; q < (std::uint64_t{1} << partShift_); ++q) out->push_back((part << partShift_) | q);
    }
  }
}

bool Image::kindsFit(std::uint64_t p, const std::vector<std::uint16_t>& kinds) const {
  // Each kind of the part's objects (each once) with the part's bit.
  for (std::uint16_t kind : kinds) {
    const std::size_t at = kindAt(kind);
    if (at == std::string_view::npos || !kindOnPage(at, p)) return false;
  }
  std::size_t withBit = 0;
  for (std::size_t i = 0; i < header_.kinds; ++i) withBit += kindOnPage(kindsAt_ + i * kindBytes(header_), p);
  return withBit == kinds.size();
}

std::uint64_t Image::namingBytes() const {
  std::uint64_t n = 0;
  if (namesKnown())
    for (std::size_t i = 0; i < header_.pages; ++i) {
      const PageEntry e = pageEntry(i);
      n += e.size - std::min(e.namedAt, e.size);
    }
  return n;
}

PageEntry Image::pageEntry(std::size_t i) const {
  PageEntry e;
  std::memcpy(&e, dir_.data() + i * sizeof e, sizeof e);
  return e;
}
ListEntry Image::listEntry(std::size_t i) const {
  ListEntry e;
  std::memcpy(&e, dir_.data() + header_.pages * sizeof(PageEntry) + i * sizeof e, sizeof e);
  return e;
}

std::ptrdiff_t Image::findPage(std::uint64_t p) const {
  p >>= partShift_;
  std::size_t lo = 0, hi = header_.pages;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (pageEntry(mid).page < p) lo = mid + 1;
    else hi = mid;
  }
  return lo < header_.pages && pageEntry(lo).page == p ? static_cast<std::ptrdiff_t>(lo) : -1;
}

std::ptrdiff_t Image::findList(std::uint16_t kind, std::uint64_t owner) const {
  const auto want = std::make_pair(kind, owner);
  std::size_t lo = 0, hi = header_.lists;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const ListEntry e = listEntry(mid);
    if (std::make_pair(e.kind, e.owner) < want) lo = mid + 1;
    else hi = mid;
  }
  if (lo == header_.lists) return -1;
  const ListEntry e = listEntry(lo);
  return e.kind == kind && e.owner == owner ? static_cast<std::ptrdiff_t>(lo) : -1;
}

bool Image::ownsLists(std::uint64_t owner) const {
  const unsigned char* owners = dir_.data() + header_.pages * sizeof(PageEntry) + header_.lists * sizeof(ListEntry);
  std::size_t lo = 0, hi = header_.owners;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    std::uint64_t v;
    std::memcpy(&v, owners + mid * 8, 8);
    if (v < owner) lo = mid + 1;
    else if (v > owner) hi = mid;
    else return true;
  }
  return false;
}

const unsigned char* Image::part(std::uint64_t at, std::uint64_t n, std::uint32_t* e) {
  *e = 0;
  if (at < header_.headerBytes || at > header_.dirAt || n > header_.dirAt - at) {
    *e = TMS_DB_DAMAGED;
    return nullptr;
  }
  if (at >= windowAt_ && at - windowAt_ + n <= windowBytes_) return window_.get() + (at - windowAt_);
  // One buffer, grown only for a larger part: fresh memory costs a fault per
  // page, more than reading into memory already used.
  const std::uint64_t want = ahead_ ? std::min<std::uint64_t>(std::max<std::uint64_t>(n, kAheadBytes), header_.dirAt - at) : n;
  if (want > windowRoom_) {
    window_.reset(new (std::nothrow) unsigned char[want]);
    windowRoom_ = window_ ? want : 0;
    if (!window_) {
      windowBytes_ = 0;
      *e = RES_NO_MEMORY;
      return nullptr;
    }
  }
  windowAt_ = at;
  windowBytes_ = 0;
  if ((*e = readAt(fd_, window_.get(), want, at))) return nullptr;
  windowBytes_ = want;
  return window_.get();
}

std::uint32_t Image::partsHold() {
  for (std::size_t i = 0; i < header_.pages + header_.lists; ++i)
    if (std::uint32_t e = i < header_.pages ? partHolds(false, i) : partHolds(true, i - header_.pages)) return e;
  return 0;
}

std::uint32_t Image::partHolds(bool list, std::size_t i) {
  if (list) {
    const ListEntry e = listEntry(i);
    return sumHolds(e.offset, e.size, e.sum);
  }
  const PageEntry e = pageEntry(i);
  return sumHolds(e.offset, e.size, e.sum);
}

std::uint32_t Image::sumHolds(std::uint64_t at, std::uint64_t size, std::uint64_t sum) {
  std::uint32_t err;
  if (size <= kAheadBytes) {
    const unsigned char* p = part(at, size, &err);
    if (!p) return err;
    return sumOf(p, size) == sum ? 0 : TMS_DB_DAMAGED;
  }
  // A large part (a long key list) is summed as it streams through a
  // buffer of its own: a buffer its size would cost more in fresh memory
  // than the reading itself.
  PartStream in(fd_, stream_, header_.headerBytes, header_.dirAt, at, size, &err);
  if (err) return err;
  while (in.left()) {
    if ((err = in.fill(std::min<std::uint64_t>(in.left(), kStreamBytes)))) return err;
    in.skip(in.have());
  }
  return in.sum() == sum ? 0 : TMS_DB_DAMAGED;
}

std::uint32_t Image::page(std::size_t i, PageContents* out) { return decode(i, out, true, kWholePart); }
std::uint32_t Image::page(std::size_t i, std::uint64_t p, PageContents* out) { return decode(i, out, true, p); }
std::uint32_t Image::pageShape(std::size_t i, std::uint64_t p, PageContents* out) { return decode(i, out, false, p); }

namespace {
std::uint64_t pagesDecoded = 0;  // for the tests' control
std::uint64_t keyBytesRead = 0;  // the same: bytes of key list parts read
}  // namespace

std::uint32_t Image::decode(std::size_t i, PageContents* out, bool records, std::uint64_t only) {
  // (A part of this version holds one page: only is its page.)
  if (partShift_ && only != kWholePart) return slice(i, out, records, only);
  ++pagesDecoded;
  out->clear();
  const PageEntry entry = pageEntry(i);
  std::uint32_t e;
  const unsigned char* p = part(entry.offset, entry.size, &e);
  if (!p) return e;
  if (sumOf(p, entry.size) != entry.sum) return TMS_DB_DAMAGED;
  // The objects end where the lists naming them begin (version 5 on: a
  // count of 4 bytes at least), else with the part.
  const bool named = namesKnown();
  if (named ? entry.size < 16 || entry.namedAt < 12 || entry.namedAt > entry.size - 4 : entry.namedAt != 0)
    return TMS_DB_DAMAGED;
  Reader r{p, p + (named ? entry.namedAt : entry.size)};
  const auto page = r.get<std::uint64_t>();
  const auto n = r.get<std::uint32_t>();
  // No object takes fewer than 8 + 2 + 8 + 4 bytes.
  if (!r.ok || page != entry.page || n != entry.objects || n == 0 || n > entry.size / 22) return TMS_DB_DAMAGED;
  std::size_t used = 0;  // the records' bytes decoded
  // The kinds of the part's objects, each once (a part holds a few), kept or not.
  std::vector<std::uint16_t>& kinds = partKinds_;
  kinds.clear();
  try {
    out->objects.reserve(n);
    // Room for the records at once (a page's records take several times its
    // part's bytes); the sizes decoded must come to what the entry says.
    // The room grows by half again past what is asked, so that pages read
    // one after the other into the same contents seldom move it to memory
    // not used before (whose pages the kernel must first zero).
    if (records) {
      const std::size_t want = std::min<std::size_t>(entry.recordBytes, std::size_t{n} * 64 * 1024);
      if (want > out->records.capacity()) out->records.reserve(want + want / 2);
    }
    std::uint64_t before = 0;
    for (std::uint32_t k = 0; k < n && r.ok; ++k) {
      PartObject o;
      o.id = r.id();
      o.kind = r.get<std::uint16_t>();
      o.owner = r.id();
      const std::size_t places = r.countOf(2 + 3 * 8), heads = r.countOf(2 + 2 * 8 + 4), inverses = r.countOf(2 + 8);
      const std::size_t size = r.count();
      if (!r.ok || o.id == 0 || o.id >> (kLazyPageBits + partShift_) != page || (k && o.id <= before) ||
          size > kRecordMax || size < 2 || o.owner == o.id)
        return out->clear(), TMS_DB_DAMAGED;
      before = o.id;
      if (std::find(kinds.begin(), kinds.end(), o.kind) == kinds.end()) kinds.push_back(o.kind);
      // The record's first bytes (its kind) whether it is kept or not.
      std::uint8_t lead[2] = {0, 0};
      if (records) {
        o.recordAt = static_cast<std::uint32_t>(out->records.size());
        out->records.resize(out->records.size() + size);  // not zeroed: the runs write every byte
        r.runs(out->records.data() + o.recordAt, size, size);
        std::memcpy(lead, out->records.data() + o.recordAt, sizeof lead);
      } else {
        r.runs(lead, size, sizeof lead);
      }
      o.recordSize = static_cast<std::uint32_t>(size);
      used += size;
      o.childAt = static_cast<std::uint32_t>(out->children.size());
      o.childCount = static_cast<std::uint32_t>(places);
      for (std::size_t j = 0; j < places && r.ok; ++j) {
        PartChild c;
        c.link = r.get<std::uint16_t>();
        c.parent = r.id();
        c.prev = r.id();
        c.next = r.id();
        if (c.parent == 0) r.ok = false;
        out->children.push_back(c);
      }
      o.headAt = static_cast<std::uint32_t>(out->heads.size());
      o.headCount = static_cast<std::uint32_t>(heads);
      for (std::size_t j = 0; j < heads && r.ok; ++j) {
        PartHead h;
        h.link = r.get<std::uint16_t>();
        h.first = r.id();
        h.last = r.id();
        h.count = r.get<std::uint32_t>();
        if (h.count == 0 || h.first == 0 || h.last == 0) r.ok = false;
        out->heads.push_back(h);
      }
      o.inverseAt = static_cast<std::uint32_t>(out->inverses.size());
      o.inverseCount = static_cast<std::uint32_t>(inverses);
      for (std::size_t j = 0; j < inverses && r.ok; ++j) {
        PartInverse v;
        v.kind = r.get<std::uint16_t>();
        v.other = r.id();
        if (v.other == 0) r.ok = false;
        out->inverses.push_back(v);
      }
      std::uint16_t recordKind = 0;
      if (r.ok) std::memcpy(&recordKind, lead, sizeof recordKind);
      if (recordKind != o.kind) r.ok = false;
      out->objects.push_back(o);
    }
  } catch (const std::bad_alloc&) {
    out->clear();
    return RES_NO_MEMORY;
  }
  if (!r.ok || r.at != r.end || (named && !namingFits(p + entry.namedAt, p + entry.size, page, 0, nullptr)) ||
      (entry.recordBytes != kRecordBytesUnknown && used != entry.recordBytes) || !kindsFit(page, kinds)) {
    out->clear();
    return TMS_DB_DAMAGED;
  }
  return 0;
}

std::uint32_t Image::listsNaming(std::uint64_t id, std::vector<std::pair<std::uint16_t, std::uint64_t>>* out) {
  const std::uint64_t p = id >> kLazyPageBits;
  const std::ptrdiff_t i = findPage(p);
  if (i < 0) return 0;
  const PageEntry entry = pageEntry(static_cast<std::size_t>(i));
  std::uint32_t e;
  const unsigned char* at = part(entry.offset, entry.size, &e);
  if (!at) return e;
  if (sumOf(at, entry.size) != entry.sum || entry.size < 16 || entry.namedAt < 12 || entry.namedAt > entry.size - 4)
    return TMS_DB_DAMAGED;
  try {
    if (!namingFits(at + entry.namedAt, at + entry.size, p, id, out)) return TMS_DB_DAMAGED;
  } catch (const std::bad_alloc&) {
    return RES_NO_MEMORY;
  }
  return 0;
}

std::uint32_t Image::slice(std::size_t i, PageContents* out, bool records, std::uint64_t only) {
  out->clear();
  // The part decoded whole once for its pages read one after the other (a
  // walk over every page reads each part's pages in turn).
  if (wideAt_ != i || (records && !wideRecords_)) {
    wideAt_ = kNoPart;
    if (std::uint32_t e = decode(i, &wide_, records, kWholePart)) return e;
    wideAt_ = i;
    wideRecords_ = records;
  }
  const PageContents& w = wide_;
  auto o = std::lower_bound(w.objects.begin(), w.objects.end(), only << kLazyPageBits,
                            [](const PartObject& a, std::uint64_t id) { return a.id < id; });
  try {
    for (; o != w.objects.end() && o->id >> kLazyPageBits == only; ++o) {
      PartObject x = *o;
      x.childAt = static_cast<std::uint32_t>(out->children.size());
      x.headAt = static_cast<std::uint32_t>(out->heads.size());
      x.inverseAt = static_cast<std::uint32_t>(out->inverses.size());
      out->children.insert(out->children.end(), w.children.begin() + o->childAt, w.children.begin() + o->childAt + o->childCount);
      out->heads.insert(out->heads.end(), w.heads.begin() + o->headAt, w.heads.begin() + o->headAt + o->headCount);
      out->inverses.insert(out->inverses.end(), w.inverses.begin() + o->inverseAt,
                           w.inverses.begin() + o->inverseAt + o->inverseCount);
      x.recordAt = 0;
      if (records) {
        x.recordAt = static_cast<std::uint32_t>(out->records.size());
        out->records.insert(out->records.end(), w.records.begin() + o->recordAt, w.records.begin() + o->recordAt + o->recordSize);
      }
      out->objects.push_back(x);
    }
  } catch (const std::bad_alloc&) {
    out->clear();
    return RES_NO_MEMORY;
  }
  return 0;
}

template <typename Visit>
std::uint32_t Image::keysOf(std::size_t i, Visit& f) {
  // Streamed: a list may be far larger than a page, and is read through a
  // buffer of bounded size; its checksum is known once its last byte is read.
  const ListEntry entry = listEntry(i);
  keyBytesRead += entry.size;
  std::uint32_t e;
  PartStream in(fd_, stream_, header_.headerBytes, header_.dirAt, entry.offset, entry.size, &e);
  if (e || (e = in.fill(std::min<std::uint64_t>(in.remaining(), 2 + 8 + 4)))) return e;
  Reader r{in.data(), in.data() + in.have()};
  const auto kind = r.get<std::uint16_t>();
  const auto owner = r.get<std::uint64_t>();
  const auto n = r.get<std::uint32_t>();
  // No entry takes fewer than 1 + 8 + 1 bytes.
  if (!r.ok || kind != entry.kind || owner != entry.owner || n != entry.entries || n == 0 || n > entry.size / 10)
    return TMS_DB_DAMAGED;
  in.skip(static_cast<std::size_t>(r.at - in.data()));
  // The entry before, for the order: its text where the stream holds it,
  // copied aside only before a refill moves the stream's bytes.
  char was[256];
  const char* wasAt = was;
  std::size_t wasSize = 0;
  std::uint64_t wasId = 0;
  KeyData data{};
  for (std::uint32_t k = 0; k < n; ++k) {
    // The stream refills only when what it holds may end inside this entry.
    if (in.have() < kEntryMost) {
      if (wasAt != was) {
        std::memcpy(was, wasAt, wasSize);
        wasAt = was;
      }
      if ((e = in.fill(static_cast<std::size_t>(std::min<std::uint64_t>(in.remaining(), kEntryMost))))) return e;
    }
    r = Reader{in.data(), in.data() + in.have()};
    const auto size = r.get<std::uint8_t>();
    const unsigned char* text = r.take(size);
    const std::uint64_t id = r.id();
    const auto hasData = r.get<std::uint8_t>();
    if (hasData > 1 || size > kKeyMax || id == 0) r.ok = false;
    if (hasData) {
      if (const unsigned char* d = r.take(data.size())) std::memcpy(data.data(), d, data.size());
    } else {
      data = KeyData{};
    }
    if (!r.ok) return TMS_DB_DAMAGED;
    const std::string_view now(reinterpret_cast<const char*>(text), size);
    if (k) {
      const int order = textCompare(std::string_view(wasAt, wasSize), now);
      if (order > 0 || (order == 0 && wasId >= id)) return TMS_DB_DAMAGED;
    }
    if (std::uint32_t e2 = f(now, id, data)) return e2;
    wasAt = now.data();
    wasSize = size;
    wasId = id;
    in.skip(static_cast<std::size_t>(r.at - in.data()));
  }
  if (in.remaining() != 0) return TMS_DB_DAMAGED;
  return in.sum() == entry.sum ? 0 : TMS_DB_DAMAGED;
}

std::uint32_t Image::eachKey(std::size_t i, const KeyVisit& f) { return keysOf(i, f); }

std::uint32_t Image::keyList(std::size_t i, KeyListContents* out) {
  out->clear();
  std::uint32_t e = 0;
  try {
    // Room for every entry and text at once: the texts take what the part
    // leaves after its head and the entries' other bytes (10 at least each).
    const ListEntry entry = listEntry(i);
    const std::uint64_t fixed = 2 + 8 + 4 + std::uint64_t{10} * entry.entries;
    out->entries.reserve(entry.entries);
    out->texts.reserve(static_cast<std::size_t>(entry.size > fixed ? std::min<std::uint64_t>(entry.size - fixed, fileBytes_) : 0));
    auto put = [out](std::string_view text, std::uint64_t id, const KeyData& data) -> std::uint32_t {
      PartKey& key = out->entries.emplace_back();
      key.textAt = static_cast<std::uint32_t>(out->texts.size());
      key.textSize = static_cast<std::uint32_t>(text.size());
      key.id = id;
      key.data = data;
      out->texts.resize(out->texts.size() + text.size());
      if (!text.empty()) std::memcpy(out->texts.data() + key.textAt, text.data(), text.size());
      return 0;
    };
    e = keysOf(i, put);
  } catch (const std::bad_alloc&) {
    e = RES_NO_MEMORY;
  }
  if (e) out->clear();
  return e;
}

bool Image::keyEntryReadsWhole(std::size_t i) const {
  const ListEntry list = listEntry(i);
  if (list.size <= kBlockBytes) return false;
  // The first block at or after the list's: one of the list's when it has any.
  std::size_t lo = 0, hi = header_.blocks;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const BlockEntry b = blockEntry(mid);
    if (b.kind < list.kind || (b.kind == list.kind && b.owner < list.owner)) lo = mid + 1;
    else hi = mid;
  }
  return lo == header_.blocks || blockEntry(lo).kind != list.kind || blockEntry(lo).owner != list.owner;
}

std::uint32_t Image::keyEntry(std::size_t i, std::string_view text, std::uint64_t id, bool* found, KeyData* data,
                              bool* blockDamaged) {
  *found = false;
  *blockDamaged = false;
  const ListEntry list = listEntry(i);
  // The last block whose first key is at or before (text, id), among the list's.
  auto before = [&](const BlockEntry& b) {
    if (b.kind != list.kind) return b.kind < list.kind;
    if (b.owner != list.owner) return b.owner < list.owner;
    const int c = textCompare(blockText(b), text);
    return c < 0 || (c == 0 && b.firstId <= id);
  };
  std::size_t lo = 0, hi = header_.blocks;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (before(blockEntry(mid))) lo = mid + 1;
    else hi = mid;
  }
  const bool listBlocked = (lo < header_.blocks && blockEntry(lo).kind == list.kind && blockEntry(lo).owner == list.owner) ||
                           (lo > 0 && blockEntry(lo - 1).kind == list.kind && blockEntry(lo - 1).owner == list.owner);
  if (!listBlocked) {
    // A list of one block's size or less (or an image without blocks): read whole.
    auto look = [&](std::string_view t, std::uint64_t x, const KeyData& d) -> std::uint32_t {
      if (x == id && t == text) {
        *found = true;
        *data = d;
      }
      return 0;
    };
    const std::uint32_t e = keysOf(i, look);
    if (e) *found = false;
    return e;
  }
  if (lo == 0 || blockEntry(lo - 1).kind != list.kind || blockEntry(lo - 1).owner != list.owner)
    return 0;  // before the list's first entry
  const BlockEntry b = blockEntry(lo - 1);
  const bool last = lo == header_.blocks || blockEntry(lo).kind != list.kind || blockEntry(lo).owner != list.owner;
  const BlockEntry after = last ? BlockEntry{} : blockEntry(lo);
  keyBytesRead += b.size;
  std::uint32_t e;
  const unsigned char* p = part(b.offset, b.size, &e);
  if (!p) return e;
  if (sumOf(p, b.size) != b.sum) {
    *blockDamaged = true;
    return TMS_DB_DAMAGED;
  }
  // Its entries as keysOf() checks them, the first the directory's, each
  // after the one before, the last before the next block's first.
  Reader r{p, p + b.size};
  std::string_view was;
  std::uint64_t wasId = 0;
  for (std::uint32_t k = 0; k < b.entries; ++k) {
    const auto size = r.get<std::uint8_t>();
    const unsigned char* t = r.take(size);
    const std::uint64_t x = r.id();
    const auto hasData = r.get<std::uint8_t>();
    if (hasData > 1 || size > kKeyMax || x == 0) r.ok = false;
    KeyData d{};
    if (hasData)
      if (const unsigned char* q = r.take(d.size())) std::memcpy(d.data(), q, d.size());
    if (!r.ok) return *found = false, TMS_DB_DAMAGED;
    const std::string_view now(reinterpret_cast<const char*>(t), size);
    if (k == 0) {
      if (now != blockText(b) || x != b.firstId) return *found = false, TMS_DB_DAMAGED;
    } else {
      const int c = textCompare(was, now);
      if (c > 0 || (c == 0 && wasId >= x)) return *found = false, TMS_DB_DAMAGED;
    }
    if (x == id && now == text) {
      *found = true;
      *data = d;
    }
    was = now;
    wasId = x;
  }
  if (r.at != r.end) return *found = false, TMS_DB_DAMAGED;
  if (!last) {
    const int c = textCompare(was, blockText(after));
    if (c > 0 || (c == 0 && wasId >= after.firstId)) return *found = false, TMS_DB_DAMAGED;
  }
  return 0;
}

// ---- the log's records ----

std::size_t packedBytes(const unsigned char* p, const unsigned char* end, std::size_t size, std::uint8_t head[2]) {
  head[0] = head[1] = 0;
  Reader r{p, end};
  r.runs(head, size, std::min<std::size_t>(size, 2));
  return r.ok ? static_cast<std::size_t>(r.at - p) : kNotPacked;
}

void Cover::unpack(const PackedRecord& r, PageRecords& out) const {
  const std::size_t at = out.size();
  out.resize(at + r.size);  // not zeroed: the runs write every byte
  Reader in{packed.data() + r.packedAt, packed.data() + r.packedAt + r.packedBytes};
  in.runs(out.data() + at, r.size, r.size);
}

// ---- the source ----

namespace {

class ImageSource final : public LazySource {
 public:
  ImageSource(std::unique_ptr<Image> image, Cover cover, bool rewritesHeld, TablesLoad tables, StandingLoad standing)
      : image_(std::move(image)),
        cover_(std::move(cover)),
        rewritesHeld_(rewritesHeld),
        tables_(std::move(tables)),
        standing_(std::move(standing)) {}

  // What the cover does to the key lists, decided once: lists it empties,
  // owners whose every list it empties, owners of lists only it holds.
  std::uint32_t settle() {
    for (auto& [list, changes] : cover_.keys) {
      const std::ptrdiff_t at = image_->findList(list.first, list.second);
      std::size_t removed = 0;
      bool added = false;
      for (auto& [key, data] : changes) {
        if (data) added = true;
        else ++removed;
      }
      bool empty;
      if (added) {
        empty = false;
      } else if (at < 0) {
        empty = true;
      } else if (image_->listEntry(static_cast<std::size_t>(at)).entries > removed) {
        empty = false;
      } else {
        // The cover may remove every entry: the list read to tell.
        KeyListContents l;
        if (std::uint32_t e = keyList(list.second, list.first, &l)) return e;
        empty = l.entries.empty();
      }
      if (empty) emptied_.insert(list);
      else if (at < 0) addedOwners_.insert(list.second);
    }
    for (const auto& list : emptied_) {
      if (!image_->ownsLists(list.second)) continue;
      // Whether the owner keeps a list of another kind (in the image or the cover).
      bool keeps = addedOwners_.count(list.second) > 0;
      for (std::size_t i = 0; !keeps && i < image_->listCount(); ++i) {
        const ListEntry e = image_->listEntry(i);
        keeps = e.owner == list.second && !emptied_.count({e.kind, e.owner});
      }
      if (!keeps) lostOwners_.insert(list.second);
    }
    return 0;
  }

  std::unique_ptr<Image> takeImage() { return std::move(image_); }

  std::uint64_t objectCount() const override { return objects_; }
  std::uint64_t pageEnd() const override { return pageEnd_; }

  std::uint32_t page(std::uint64_t p, PageContents* out) override {
    out->clear();
    if (!fromTables_) {
      const std::uint32_t e = imagePage(p, out);
      if (e != TMS_DB_DAMAGED || !damaged(false, image_->findPage(p))) return e;
      if (std::uint32_t t = toTables()) return t;
    }
    out->clear();
    try {
      pageOf(*fromTables_, p, out);
    } catch (const std::bad_alloc&) {
      out->clear();
      return RES_NO_MEMORY;
    }
    return 0;
  }

  bool pagesOfKind(std::uint16_t kind, std::vector<std::uint64_t>* out) const override {
    image_->pagesOfKind(kind, out);
    if (derivedKinds_.empty()) return true;
    // The pages the cover changed hold the kinds their derived objects have.
    out->erase(std::remove_if(out->begin(), out->end(), [&](std::uint64_t p) { return derivedKinds_.count(p) > 0; }),
               out->end());
    for (const auto& [p, kinds] : derivedKinds_)
      if (std::binary_search(kinds.begin(), kinds.end(), kind)) out->push_back(p);
    std::sort(out->begin(), out->end());
    return true;
  }

  bool hasKeyList(std::uint64_t owner, std::uint16_t kind) const override {
    const std::pair<std::uint16_t, std::uint64_t> list{kind, owner};
    if (emptied_.count(list)) return false;
    return image_->findList(kind, owner) >= 0 || cover_.keys.count(list);
  }
  bool ownsKeyLists(std::uint64_t owner) const override {
    if (addedOwners_.count(owner)) return true;
    return image_->ownsLists(owner) && !lostOwners_.count(owner);
  }

  std::uint32_t keyList(std::uint64_t owner, std::uint16_t kind, KeyListContents* out) override {
    out->clear();
    if (!fromTables_) {
      const std::uint32_t e = imageKeyList(owner, kind, out);
      if (e != TMS_DB_DAMAGED || !damaged(true, image_->findList(kind, owner))) return e;
      if (std::uint32_t t = toTables()) return t;
    }
    out->clear();
    try {
      keyListOf(*fromTables_, owner, kind, out);
    } catch (const std::bad_alloc&) {
      out->clear();
      return RES_NO_MEMORY;
    }
    return 0;
  }

  // As keyList(), without the copies: the image's entries streamed with the
  // cover's merged in on the way. A list found damaged part way has its
  // entries read again from the tables.
  std::uint32_t eachKey(std::uint64_t owner, std::uint16_t kind, const KeyPut& put, KeyListContents*) override {
    if (!fromTables_) {
      const std::uint32_t e = imageEachKey(owner, kind, put);
      if (e != TMS_DB_DAMAGED || !damaged(true, image_->findList(kind, owner))) return e;
      const std::uint32_t t = toTables();
      return t ? t : kLazyReadAgain;
    }
    std::uint32_t e = 0;
    fromTables_->keyRowsOf(owner, kind, [&](std::string_view text, std::uint64_t id, const KeyData& data) {
      if (!e) e = put(text, id, data);
    });
    return e;
  }

  // One entry: the cover's row of it when it has one, else the image's
  // (one block of a large list read); a block damaged since it was written
  // is answered from the tables, as a damaged list is.
  bool keyRowReadsList(std::uint64_t owner, std::uint16_t kind) const override {
    if (fromTables_) return false;
    const std::ptrdiff_t at = image_->findList(kind, owner);
    return at >= 0 && image_->keyEntryReadsWhole(static_cast<std::size_t>(at));
  }

  std::uint32_t keyRow(std::uint64_t owner, std::uint16_t kind, std::string_view text, std::uint64_t id, bool* found,
                       KeyData* data, KeyListContents*) override {
    *found = false;
    if (!hasKeyList(owner, kind)) return 0;
    if (const auto c = cover_.keys.find({kind, owner}); c != cover_.keys.end()) {
      if (const auto k = c->second.find(CoverKey(std::string(text), id)); k != c->second.end()) {
        if (k->second) {
          *found = true;
          *data = *k->second;
        }
        return 0;
      }
    }
    if (!fromTables_) {
      const std::ptrdiff_t at = image_->findList(kind, owner);
      if (at < 0) return 0;
      bool blockDamaged = false;
      const std::uint32_t e = image_->keyEntry(static_cast<std::size_t>(at), text, id, found, data, &blockDamaged);
      if (e != TMS_DB_DAMAGED || (!blockDamaged && !damaged(true, at))) return e;
      *found = false;
      if (std::uint32_t t = toTables()) return t;
    }
    *found = fromTables_->keyRowData(owner, kind, text, id, data);
    return 0;
  }

  std::uint32_t nameRows(const FieldIndexDef& def, std::uint64_t parent,
                         const std::function<bool(std::uint64_t page)>& built, NameRows* out, bool* held) override {
    out->clear();
    *held = false;
    const std::ptrdiff_t index = image_->findNameIndex(def);
    if (index < 0 || !parent) return 0;
    *held = true;
    if (!fromTables_) {
      bool sumFailed = false;
      const std::uint32_t e = image_->nameList(static_cast<std::size_t>(index), parent, out, &sumFailed);
      if (!e) return coverOverNames(def, parent, built, out);
      if (e != TMS_DB_DAMAGED || !sumFailed) return e;
      if (std::uint32_t t = toTables()) return t;
    }
    // The tables hold every row with the log and the standing rewrites over
    // them: nothing the store has not changed itself is to be judged again.
    out->clear();
    try {
      const ListHead* h = fromTables_->head(def.link, parent);
      for (std::uint64_t c = h ? h->first : 0; c;) {
        const LinkNode* n = fromTables_->node(def.link, c);
        if (!n) break;
        const auto* o = fromTables_->find(c);
        if (o && o->kind == def.kind) {
          NameRow row;
          row.id = c;
          std::uint64_t p = 0;
          std::string_view text;
          row.keyed = fromTables_->fieldText(def, c, &p, &text, &row.flag);
          if (row.keyed) {
            row.textAt = static_cast<std::uint32_t>(out->texts.size());
            row.textSize = static_cast<std::uint8_t>(text.size());
            out->texts.insert(out->texts.end(), text.begin(), text.end());
          } else {
            row.flag = 0;
          }
          out->rows.push_back(row);
        }
        c = n->next;
      }
    } catch (const std::bad_alloc&) {
      out->clear();
      return RES_NO_MEMORY;
    }
    return 0;
  }

  std::uint32_t listsNaming(std::uint64_t id, std::vector<std::pair<std::uint16_t, std::uint64_t>>* out,
                            bool* known) override {
    *known = false;
    // The tables' store, once a part was damaged, keeps no such index.
    if (fromTables_ || !image_->namesKnown()) return 0;
    if (const std::uint32_t e = image_->listsNaming(id, out)) {
      if (e == TMS_DB_DAMAGED && damaged(false, image_->findPage(id >> kLazyPageBits))) return 0;
      return e;
    }
    try {
      // The cover's key rows by the id they name, each list once (an entry
      // the cover removed names its list too: the store finds none there).
      // A flags' row has the id as its text: looked up in each flags' list
      // of the cover (a few: one per program) instead of being gathered.
      if (!coverNamersIndexed_) {
        coverFlagLists_.clear();
        coverNamers_.clear();
        std::size_t rows = 0;
        for (const auto& [list, changes] : cover_.keys)
          if (list.first == Store::kFlagsKind) coverFlagLists_.emplace_back(list, &changes);
          else rows += changes.size();
        coverNamers_.reserve(rows);
        for (const auto& [list, changes] : cover_.keys)
          if (list.first != Store::kFlagsKind)
            for (const auto& change : changes) coverNamers_.emplace_back(change.first.second, list);
        std::sort(coverNamers_.begin(), coverNamers_.end());
        coverNamers_.erase(std::unique(coverNamers_.begin(), coverNamers_.end()), coverNamers_.end());
        coverNamersIndexed_ = true;
      }
      for (auto it = std::lower_bound(coverNamers_.begin(), coverNamers_.end(),
                                      std::make_pair(id, std::pair<std::uint16_t, std::uint64_t>{}));
           it != coverNamers_.end() && it->first == id; ++it)
        out->push_back(it->second);
      if (!coverFlagLists_.empty()) {
        const CoverKey row{idKey(id), id};
        for (const auto& [list, changes] : coverFlagLists_)
          if (changes->count(row)) out->push_back(list);
      }
    } catch (const std::bad_alloc&) {
      return RES_NO_MEMORY;
    }
    *known = true;
    return 0;
  }

  void listKindsOf(std::uint64_t owner, std::vector<std::uint16_t>* out) const override {
    if (!ownsKeyLists(owner)) return;
    // The kinds of the image's lists, found once; then one look-up per kind.
    if (!listKindsFound_) {
      for (std::size_t i = 0; i < image_->listCount(); ++i) {
        const std::uint16_t kind = image_->listEntry(i).kind;
        if (listKinds_.empty() || listKinds_.back() != kind) listKinds_.push_back(kind);
      }
      listKindsFound_ = true;
    }
    const std::size_t from = out->size();
    for (std::uint16_t kind : listKinds_)
      if (image_->findList(kind, owner) >= 0 && hasKeyList(owner, kind)) out->push_back(kind);
    for (const auto& [list, changes] : cover_.keys)
      if (list.second == owner && image_->findList(list.first, owner) < 0 && hasKeyList(owner, list.first))
        out->push_back(list.first);
    std::sort(out->begin() + static_cast<std::ptrdiff_t>(from), out->end());
  }

  void forEachKeyList(const std::function<void(std::uint64_t owner, std::uint16_t kind)>& f) const override {
    auto c = cover_.keys.begin();
    for (std::size_t i = 0; i <= image_->listCount(); ++i) {
      const bool last = i == image_->listCount();
      const ListEntry e = last ? ListEntry{} : image_->listEntry(i);
      for (; c != cover_.keys.end() && (last || c->first < std::make_pair(e.kind, e.owner)); ++c)
        if (!emptied_.count(c->first)) f(c->first.second, c->first.first);
      if (last) break;
      if (c != cover_.keys.end() && c->first == std::make_pair(e.kind, e.owner)) ++c;
      if (!emptied_.count({e.kind, e.owner})) f(e.owner, e.kind);
    }
  }

  // Puts the cover's object, place and inverse rows over the image: reads the
  // pages of the objects they name and of those whose places or lists they
  // change, and derives those objects (the pages they lie on are put
  // together from the image's page and them when asked for, page()). *fit
  // false when the rows do not fit the image as an eager load takes them
  // (that load then decides).
  std::uint32_t derive(bool* fit) {
    *fit = false;
    objects_ = image_->header().objects;
    pageEnd_ = image_->pageEnd();
    if (std::uint32_t e = rewritesOfImage()) return e;
    const bool fits = deriveRows();
    if (error_) return error_;
    if (!fits) return 0;
    countPages();
    std::map<std::uint64_t, PageContents>().swap(seen_);
    base_ = PageContents();
    std::map<Row, std::vector<std::uint64_t>>().swap(leaving_);
    std::map<Row, std::vector<std::uint64_t>>().swap(joining_);
    *fit = true;
    return 0;
  }

 private:
  // Whether part at of a directory (-1: none) fails its checksum: damaged
  // since it was written, so that the tables answer for it.
  bool damaged(bool list, std::ptrdiff_t at) {
    return at >= 0 && image_->partHolds(list, static_cast<std::size_t>(at)) == TMS_DB_DAMAGED;
  }
  // The tables' rows loaded, once: 0, or why they could not be (damage of
  // theirs is remembered; a failed read is tried again at the next ask).
  std::uint32_t toTables() {
    if (fromTables_) return 0;
    if (tablesError_) return tablesError_;
    std::uint32_t e = tables_ ? tables_(&fromTables_) : TMS_DB_DAMAGED;
    if (!e && !fromTables_) e = TMS_DB_DAMAGED;
    if (e) {
      fromTables_.reset();
      if (e == TMS_DB_DAMAGED) tablesError_ = e;
    }
    return e;
  }

  // What changed since the image under the rows of a name list (out): the
  // rows of objects the cover made, rewrote, moved or deleted and those with
  // a standing rewrite (read for the pages the store has not built), and
  // the children the cover moved under parent, all to be judged again.
  std::uint32_t coverOverNames(const FieldIndexDef& def, std::uint64_t parent,
                               const std::function<bool(std::uint64_t page)>& built, NameRows* out) {
    try {
      if (!coverIndexed_) {
        for (const auto& [id, r] : cover_.records) coverTouched_.insert(id);
        for (std::uint64_t id : cover_.gone) coverTouched_.insert(id);
        for (const auto& [row, to] : cover_.links) {
          coverTouched_.insert(row.second);
          if (to) coverJoined_[{row.first, to->parent}].push_back(row.second);
        }
        coverIndexed_ = true;
      }
      if (const auto j = coverJoined_.find({def.link, parent}); j != coverJoined_.end())
        out->recheck.insert(out->recheck.end(), j->second.begin(), j->second.end());
      // The rows of pages not built, by page (a row of a built page the store judges itself).
      std::vector<std::pair<std::uint64_t, std::uint64_t>> byPage;
      for (const NameRow& r : out->rows) {
        if (coverTouched_.count(r.id)) out->recheck.push_back(r.id);
        else if (!built(r.id >> kLazyPageBits)) byPage.emplace_back(r.id >> kLazyPageBits, r.id);
      }
      if (!standing_ || byPage.empty()) return 0;
      std::sort(byPage.begin(), byPage.end());
      for (std::size_t k = 0; k < byPage.size();) {
        const std::uint64_t p = byPage[k].first;
        std::size_t end = k;
        while (end < byPage.size() && byPage[end].first == p) ++end;
        StandingRecords& rows = standingRows_;
        rows.clear();
        if (std::uint32_t e = standing_(p, &rows)) {
          out->clear();
          return e;
        }
        for (const auto& [id, r] : rows)
          if (std::binary_search(byPage.begin() + static_cast<std::ptrdiff_t>(k),
                                 byPage.begin() + static_cast<std::ptrdiff_t>(end), std::make_pair(p, id)))
            out->recheck.push_back(id);
        k = end;
      }
    } catch (const std::bad_alloc&) {
      out->clear();
      return RES_NO_MEMORY;
    }
    return 0;
  }

  // Page p as the image and the cover give it.
  std::uint32_t imagePage(std::uint64_t p, PageContents* out) {
    if (derivedKinds_.count(p)) return derivedPage(p, out);
    const std::ptrdiff_t at = image_->findPage(p);
    if (at < 0) return 0;
    if (std::uint32_t e = image_->page(static_cast<std::size_t>(at), p, out)) return e;
    if (std::uint32_t e = putStanding(p, out)) return e;
    return putRewrites(p, out);
  }

  // The standing rewrites of page p put over its objects as the image holds
  // them (out), each checked against its object; the cover's rows go over
  // them after.
  std::uint32_t putStanding(std::uint64_t p, PageContents* out) {
    if (!standing_) return 0;
    StandingRecords& rows = standingRows_;
    rows.clear();
    try {
      if (std::uint32_t e = standing_(p, &rows)) {
        out->clear();
        return e;
      }
      for (const auto& [id, r] : rows) {
        auto o = std::lower_bound(out->objects.begin(), out->objects.end(), id,
                                  [](const PartObject& a, std::uint64_t x) { return a.id < x; });
        std::uint16_t recordKind = 0;
        if (r.record.size() >= 2) std::memcpy(&recordKind, r.record.data(), sizeof recordKind);
        if (o == out->objects.end() || o->id != id || o->kind != r.kind || r.record.size() < 2 ||
            r.record.size() > kRecordMax || recordKind != r.kind || r.owner == id || r.owner >= kIdLimit) {
          out->clear();
          return TMS_DB_DAMAGED;
        }
        o->owner = r.owner;
        o->recordAt = static_cast<std::uint32_t>(out->records.size());
        o->recordSize = static_cast<std::uint32_t>(r.record.size());
        out->records.insert(out->records.end(), r.record.begin(), r.record.end());
      }
    } catch (const std::bad_alloc&) {
      out->clear();
      return RES_NO_MEMORY;
    }
    return 0;
  }

  // List (owner, kind) as the image and the cover give it.
  std::uint32_t imageKeyList(std::uint64_t owner, std::uint16_t kind, KeyListContents* out) {
    const std::ptrdiff_t at = image_->findList(kind, owner);
    const auto c = cover_.keys.find({kind, owner});
    // A list the cover leaves alone straight into out (whose room a caller
    // reading list after list keeps).
    if (c == cover_.keys.end()) return at >= 0 ? image_->keyList(static_cast<std::size_t>(at), out) : 0;
    KeyListContents base;
    if (at >= 0)
      if (std::uint32_t e = image_->keyList(static_cast<std::size_t>(at), &base)) return e;
    // The image's entries and the cover's, merged in the list's order.
    try {
      auto put = [&](std::string_view text, std::uint64_t id, const KeyData& data) {
        PartKey k;
        k.textAt = static_cast<std::uint32_t>(out->texts.size());
        k.textSize = static_cast<std::uint32_t>(text.size());
        k.id = id;
        k.data = data;
        out->texts.insert(out->texts.end(), text.begin(), text.end());
        out->entries.push_back(k);
      };
      auto b = base.entries.begin();
      auto textOf = [&](const PartKey& k) { return std::string_view(base.texts.data() + k.textAt, k.textSize); };
      for (const auto& [key, data] : c->second) {
        for (; b != base.entries.end() && entryLess(textOf(*b), b->id, key.first, key.second); ++b)
          put(textOf(*b), b->id, b->data);
        if (b != base.entries.end() && textOf(*b) == key.first && b->id == key.second) ++b;  // replaced or removed
        if (data) put(key.first, key.second, *data);
      }
      for (; b != base.entries.end(); ++b) put(textOf(*b), b->id, b->data);
    } catch (const std::bad_alloc&) {
      out->clear();
      return RES_NO_MEMORY;
    }
    return 0;
  }

  // List (owner, kind) as the image and the cover give it, handed to put.
  std::uint32_t imageEachKey(std::uint64_t owner, std::uint16_t kind, const KeyPut& put) {
    const std::ptrdiff_t at = image_->findList(kind, owner);
    const auto c = cover_.keys.find({kind, owner});
    if (c == cover_.keys.end()) {
      if (at < 0) return 0;
      return image_->keysOf(static_cast<std::size_t>(at), put);
    }
    auto k = c->second.begin();
    const auto end = c->second.end();
    // The cover's entries before (text, id), and the one equal to it (which
    // replaces or removes the image's); whether it was there.
    auto coverTo = [&](std::string_view text, std::uint64_t id, std::uint32_t* e) {
      for (; k != end && entryLess(k->first.first, k->first.second, text, id); ++k)
        if (k->second)
          if ((*e = put(k->first.first, k->first.second, *k->second))) return false;
      if (k == end || k->first.first != text || k->first.second != id) return false;
      if (k->second) *e = put(k->first.first, k->first.second, *k->second);
      ++k;
      return true;
    };
    std::uint32_t e = 0;
    if (at >= 0) {
      auto merged = [&](std::string_view text, std::uint64_t id, const KeyData& data) -> std::uint32_t {
        std::uint32_t fault = 0;
        const bool replaced = coverTo(text, id, &fault);
        if (fault || replaced) return fault;
        return put(text, id, data);
      };
      if ((e = image_->keysOf(static_cast<std::size_t>(at), merged))) return e;
    }
    for (; k != end; ++k)
      if (k->second)
        if ((e = put(k->first.first, k->first.second, *k->second))) return e;
    return 0;
  }

  // An object as the cover leaves it: its image state with the cover's rows over it.
  struct Object {
    bool alive = false, inImage = false;
    std::uint16_t kind = 0;
    std::uint64_t owner = 0;  // its record: the cover's when it holds one, else the image's
    std::vector<PartChild> places;
    std::vector<PartHead> heads;
    std::vector<PartInverse> inverses;
  };
  using Row = std::pair<std::uint16_t, std::uint64_t>;

  // The image's object id (null: none, or its page could not be read:
  // error_ holds why), its page's contents in *in: its objects with their
  // places, heads and inverse directions, not its records (which take most
  // of a page's memory, and fresh memory costs a fault per page): the page's
  // shape read through one buffer, base_, and kept at its size.
  const PartObject* imageObject(std::uint64_t id, const PageContents** in) {
    if (id == 0) return nullptr;
    const std::uint64_t p = id >> kLazyPageBits;
    auto it = seen_.find(p);
    if (it == seen_.end()) {
      PageContents c;
      const std::ptrdiff_t at = image_->findPage(p);
      if (at >= 0) {
        if (std::uint32_t e = image_->pageShape(static_cast<std::size_t>(at), p, &base_)) {
          if (!error_) error_ = e;
        } else {
          try {
            c.objects = base_.objects;
            c.children = base_.children;
            c.heads = base_.heads;
            c.inverses = base_.inverses;
          } catch (const std::bad_alloc&) {
            if (!error_) error_ = RES_NO_MEMORY;
            c.clear();
          }
        }
      }
      it = seen_.emplace(p, std::move(c)).first;
    }
    const PageContents& c = it->second;
    auto o = std::lower_bound(c.objects.begin(), c.objects.end(), id,
                              [](const PartObject& a, std::uint64_t x) { return a.id < x; });
    if (o == c.objects.end() || o->id != id) return nullptr;
    *in = &c;
    return &*o;
  }
  // The image's place of id in a list of link kind link, head of its list of
  // that kind, direction of inverse kind: null when it has none.
  const PartChild* imagePlace(std::uint16_t link, std::uint64_t id) {
    const PageContents* c = nullptr;
    const PartObject* o = imageObject(id, &c);
    for (std::uint32_t a = 0; o && a < o->childCount; ++a)
      if (c->children[o->childAt + a].link == link) return &c->children[o->childAt + a];
    return nullptr;
  }
  const PartHead* imageHead(std::uint16_t link, std::uint64_t id) {
    const PageContents* c = nullptr;
    const PartObject* o = imageObject(id, &c);
    for (std::uint32_t a = 0; o && a < o->headCount; ++a)
      if (c->heads[o->headAt + a].link == link) return &c->heads[o->headAt + a];
    return nullptr;
  }
  const PartInverse* imageInverse(std::uint16_t kind, std::uint64_t id) {
    const PageContents* c = nullptr;
    const PartObject* o = imageObject(id, &c);
    for (std::uint32_t a = 0; o && a < o->inverseCount; ++a)
      if (c->inverses[o->inverseAt + a].kind == kind) return &c->inverses[o->inverseAt + a];
    return nullptr;
  }

  // The object id as the cover leaves it (taken from the image and the
  // cover's rows the first time): null when neither holds it.
  Object* object(std::uint64_t id) {
    if (auto it = objectsOf_.find(id); it != objectsOf_.end()) return &it->second;
    const PageContents* c = nullptr;
    const PartObject* o = imageObject(id, &c);
    const auto made = cover_.records.find(id);
    if (!o && made == cover_.records.end()) return nullptr;
    Object x;
    x.inImage = o != nullptr;
    if (o) {
      x.kind = o->kind;
      x.owner = o->owner;
      x.places.assign(c->children.begin() + o->childAt, c->children.begin() + o->childAt + o->childCount);
      x.heads.assign(c->heads.begin() + o->headAt, c->heads.begin() + o->headAt + o->headCount);
      x.inverses.assign(c->inverses.begin() + o->inverseAt, c->inverses.begin() + o->inverseAt + o->inverseCount);
      x.alive = true;
    }
    if (made != cover_.records.end()) {
      x.kind = made->second.kind;
      x.owner = made->second.owner;
      x.alive = true;
    }
    if (cover_.gone.count(id)) x.alive = false;
    return &objectsOf_.emplace(id, std::move(x)).first->second;
  }
  bool alive(std::uint64_t id) {
    const Object* o = object(id);
    return o && o->alive;
  }
  // Sets (or, none, takes out) the entry of one link or inverse kind in an
  // object's sequence, keeping the others where they are.
  template <typename T, typename K>
  static void put(std::vector<T>& in, K key, const std::optional<T>& value) {
    auto it = std::find_if(in.begin(), in.end(), [&](const T& x) { return keyOf(x) == key; });
    if (it != in.end()) {
      if (value) *it = *value;
      else in.erase(it);
    } else if (value) {
      in.push_back(*value);
    }
  }
  static std::uint16_t keyOf(const PartChild& x) { return x.link; }
  static std::uint16_t keyOf(const PartHead& x) { return x.link; }
  static std::uint16_t keyOf(const PartInverse& x) { return x.kind; }

  // The cover's records of objects the image holds with the same kind:
  // put over the image's pages as they are read (a page the other rows
  // change aside), their pages read here one at a time to tell, none kept.
  // When the image holds every object below its next id that the cover
  // gives a record (rewritesHeld_), no page is read: each such record is
  // checked against its object when its page is read (putRewrites), so the
  // open costs the log's rows, not the pages they lie on.
  std::uint32_t rewritesOfImage() {
    if (rewritesHeld_) {
      const std::uint64_t imageNext = image_->header().nextId;
      for (auto& [id, r] : cover_.records)
        if (id < imageNext) r.rewrite = true;
      return 0;
    }
    PageContents& contents = base_;
    for (auto it = cover_.records.begin(); it != cover_.records.end();) {
      const std::uint64_t p = it->first >> kLazyPageBits;
      const std::ptrdiff_t at = image_->findPage(p);
      if (at >= 0)
        if (std::uint32_t e = image_->pageShape(static_cast<std::size_t>(at), p, &contents)) return e;
      for (; it != cover_.records.end() && it->first >> kLazyPageBits == p; ++it) {
        if (at < 0) continue;
        auto o = std::lower_bound(contents.objects.begin(), contents.objects.end(), it->first,
                                  [](const PartObject& a, std::uint64_t id) { return a.id < id; });
        if (o != contents.objects.end() && o->id == it->first && o->kind == it->second.kind)
          it->second.rewrite = true;
      }
    }
    return 0;
  }
  // The rewritten records of the objects of a page read from the image put
  // over them (their owners too), those of derived objects aside.
  std::uint32_t putRewrites(std::uint64_t p, PageContents* out) const {
    auto it = cover_.records.lower_bound(p << kLazyPageBits);
    const auto end = cover_.records.lower_bound((p + 1) << kLazyPageBits);
    try {
      for (; it != end; ++it) {
        if (!it->second.rewrite || objectsOf_.count(it->first)) continue;
        auto o = std::lower_bound(out->objects.begin(), out->objects.end(), it->first,
                                  [](const PartObject& a, std::uint64_t id) { return a.id < id; });
        if (o == out->objects.end() || o->id != it->first || o->kind != it->second.kind) {
          out->clear();
          return TMS_DB_DAMAGED;  // told at open: only a changed part gets here
        }
        o->owner = it->second.owner;
        o->recordAt = static_cast<std::uint32_t>(out->records.size());
        o->recordSize = it->second.size;
        cover_.unpack(it->second, out->records);
      }
    } catch (const std::bad_alloc&) {
      out->clear();
      return RES_NO_MEMORY;
    }
    return 0;
  }

  bool deriveRows() {
    // Objects made or rewritten: what every object is (a record that begins
    // with its kind, an owner other than itself).
    for (const auto& [id, r] : cover_.records) {
      std::uint16_t recordKind = 0;
      std::memcpy(&recordKind, r.head, sizeof recordKind);
      if (id == 0 || id >= kIdLimit || r.size < 2 || r.size > kRecordMax || recordKind != r.kind ||
          r.owner == id || (!r.rewrite && !object(id)))
        return false;
    }
    // Objects deleted: each of their places and inverse directions goes with
    // them, and their lists empty (below). One the image lacks was made and
    // deleted since: nothing to take out.
    std::set<Row> lists;  // (link kind, parent) whose lists change
    for (std::uint64_t id : cover_.gone) {
      Object* o = object(id);
      if (error_) return false;
      if (!o || !o->inImage) continue;
      for (const PartChild& x : o->places) {
        const auto row = cover_.links.find({x.link, id});
        if (row == cover_.links.end() || row->second) return false;
      }
      for (const PartInverse& x : o->inverses) {
        const auto row = cover_.inverses.find({x.kind, id});
        if (row == cover_.inverses.end() || row->second) return false;
      }
      for (const PartHead& x : o->heads) lists.insert({x.link, id});
    }
    // Places: each child leaves its old place and takes its new one.
    for (const auto& [row, to] : cover_.links) {
      const auto [link, child] = row;
      Object* o = object(child);
      if (error_) return false;
      if (!o) {
        if (to) return false;  // a child neither holds
        continue;
      }
      if (const PartChild* was = imagePlace(link, child)) {
        lists.insert({link, was->parent});
        leaving_[{link, was->parent}].push_back(child);
      }
      if (to) {
        lists.insert({link, to->parent});
        joining_[{link, to->parent}].push_back(child);
      }
      put<PartChild>(o->places, link, std::nullopt);
    }
    for (const Row& list : lists)
      if (!deriveList(list.first, list.second) || error_) return false;
    // Inverse links: each direction set has its other one, each one cut
    // leaves none pointing back.
    for (const auto& [row, to] : cover_.inverses) {
      const auto [kind, id] = row;
      if (to) {
        if (*to == id || !alive(id) || !alive(*to)) return false;
        const auto back = cover_.inverses.find({kind, *to});
        const PartInverse* image = imageInverse(kind, *to);
        if (back != cover_.inverses.end() ? back->second != id : !(image && image->other == id)) return false;
      }
      if (const PartInverse* was = imageInverse(kind, id); was && (!to || *to != was->other))
        if (!cover_.inverses.count({kind, was->other})) return false;  // the other end still points here
      if (error_) return false;
      if (Object* o = object(id))
        put<PartInverse>(o->inverses, kind, to ? std::optional<PartInverse>(PartInverse{kind, *to}) : std::nullopt);
    }
    return !error_;
  }

  // The list of link kind link under parent as the cover leaves it: its
  // children that the cover moves (left or joined, or placed anew in it)
  // take their new places with their prev pointers, the children after the
  // places they left or before which they came take theirs, and the parent
  // its head. Whether it is one chain from its parent is told without
  // reading the children the cover leaves where they were: they lie in runs
  // between the children it moved, each run whole.
  bool deriveList(std::uint16_t link, std::uint64_t parent) {
    const PartHead* head = imageHead(link, parent);
    const std::uint64_t first = head ? head->first : 0, last = head ? head->last : 0;
    const std::uint32_t count = head ? head->count : 0;
    auto changed = [&](std::uint64_t id) { return cover_.links.count({link, id}) > 0; };
    // The children the cover moves that the list held (old) or holds (now).
    const auto left = leaving_.find({link, parent}), joined = joining_.find({link, parent});
    const std::vector<std::uint64_t> none;
    const std::vector<std::uint64_t>& old = left == leaving_.end() ? none : left->second;
    const std::vector<std::uint64_t>& now = joined == joining_.end() ? none : joined->second;
    std::map<std::uint64_t, std::uint64_t> nextOf;  // of the children it holds now
    for (std::uint64_t child : now) {
      if (child == parent || !alive(child)) return false;
      nextOf[child] = cover_.links.at({link, child})->next;
    }
    if (error_ || old.size() > count || (!head && !old.empty())) return false;
    const std::uint64_t size = count - old.size() + now.size();
    if (size > 0 && (!alive(parent) || size > 0xFFFFFFFFu)) return false;
    const std::set<std::uint64_t> oldSet(old.begin(), old.end());

    // The runs of children it leaves in place begin after the first, or
    // after a child it moved (their heads); each ends before a child it
    // moved, or at the last. A run's tail still points at the moved child
    // after it, which must then stay in the list.
    std::map<std::uint64_t, std::uint64_t> prevOf;  // the new prev of a child whose prev changes
    std::set<std::uint64_t> heads;                  // the heads of the runs left in place
    // A head is a child of the list in the image (else the image's list is
    // not what its places say).
    auto gapHead = [&](std::uint64_t h) {
      const PartChild* at = imagePlace(link, h);
      if (changed(h) || !at || at->parent != parent) return false;
      heads.insert(h);
      return true;
    };
    if (first && !changed(first) && !gapHead(first)) return false;
    for (std::uint64_t x : old) {
      const PartChild* was = imagePlace(link, x);
      if (was->next && !oldSet.count(was->next) && !gapHead(was->next)) return false;
      if (was->prev && !oldSet.count(was->prev)) {
        if (changed(was->prev) || !nextOf.count(x)) return false;
        prevOf[x] = was->prev;
      }
    }
    // Each child it holds now points at a child of the list: one it moved
    // there, or the head of a run (any other one has its prev already).
    for (std::uint64_t x : now) {
      const std::uint64_t n = nextOf[x];
      if (!n) continue;
      if (n == x || (!nextOf.count(n) && !heads.count(n))) return false;
      if (!prevOf.emplace(n, x).second) return false;  // a second prev
    }
    // One first (no prev) and one last (no next).
    std::vector<std::uint64_t> firsts, lasts;
    for (std::uint64_t x : now) {
      if (!prevOf.count(x)) firsts.push_back(x);
      if (!nextOf[x]) lasts.push_back(x);
    }
    for (std::uint64_t h : heads)
      if (!prevOf.count(h)) firsts.push_back(h);
    if (last && !changed(last)) lasts.push_back(last);
    if (size == 0 ? !firsts.empty() || !lasts.empty() : firsts.size() != 1 || lasts.size() != 1) return false;
    if (size > 0 && !oneChain(link, old, oldSet, now, nextOf, heads, first, firsts[0])) return false;
    if (error_) return false;

    // The new places, prev pointers and head.
    for (std::uint64_t x : now) {
      const auto p = prevOf.find(x);
      put<PartChild>(object(x)->places, link, PartChild{link, parent, p == prevOf.end() ? 0 : p->second, nextOf[x]});
    }
    for (std::uint64_t h : heads) {
      const auto p = prevOf.find(h);
      const std::uint64_t prev = p == prevOf.end() ? 0 : p->second;
      const PartChild was = *imagePlace(link, h);
      if (was.prev == prev) continue;
      Object* o = object(h);
      if (!o) return false;
      put<PartChild>(o->places, link, PartChild{link, parent, prev, was.next});
    }
    std::optional<PartHead> listHead;
    if (size) listHead = PartHead{link, firsts[0], lasts[0], static_cast<std::uint32_t>(size)};
    if (Object* o = object(parent)) put<PartHead>(o->heads, link, listHead);
    return !error_;
  }

  // Whether the list is one chain from its first child. The children the
  // cover leaves in place lie in gaps between runs of children it moved
  // (children next to each other in the image's list), each gap whole and
  // ending at the first of the run after it: in the order of the runs,
  // which the image does not tell without reading the list. When each run
  // entered from the gap before it leads, through the children the cover
  // placed, to the gap after it, the order of the runs changes nothing and
  // one order is tried; else each order the runs may have had is (a few
  // runs at most; more: false, and the eager load decides).
  bool oneChain(std::uint16_t link, const std::vector<std::uint64_t>& old, const std::set<std::uint64_t>& oldSet,
                const std::vector<std::uint64_t>& now, const std::map<std::uint64_t, std::uint64_t>& nextOf,
                const std::set<std::uint64_t>& heads, std::uint64_t first, std::uint64_t start) {
    struct Run {
      std::uint64_t first, last, after;  // after: the head of the gap after it (0: none, it ends the list)
    };
    std::vector<Run> runs;
    for (std::uint64_t x : old) {
      const PartChild* was = imagePlace(link, x);
      if (was->prev && oldSet.count(was->prev)) continue;  // not a run's first
      Run r{x, x, 0};
      for (std::size_t steps = 0;; ++steps) {
        const PartChild* at = imagePlace(link, r.last);
        if (!at->next || !oldSet.count(at->next)) {
          r.after = at->next;
          break;
        }
        if (steps > old.size()) return false;  // a ring in the image's list
        r.last = at->next;
      }
      runs.push_back(r);
    }
    const bool gapFirst = first && !oldSet.count(first);  // the list begins with a gap
    std::map<std::uint64_t, std::size_t> runBefore;  // a gap's head: the run before it
    for (std::size_t i = 0; i < runs.size(); ++i)
      if (runs[i].after) runBefore[runs[i].after] = i;
    // Where the children the cover placed lead from x: the gap head or end they reach.
    auto through = [&](std::uint64_t x) {
      for (std::size_t steps = 0; x && steps <= now.size(); ++steps) {
        const auto n = nextOf.find(x);
        if (n == nextOf.end()) return x;
        x = n->second;
      }
      return x;
    };
    bool free = true;
    for (const Run& r : runs)
      if ((gapFirst || r.first != first) && through(r.first) != r.after) free = false;
    if (!free && runs.size() > 6) return false;
    std::vector<std::size_t> order(runs.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // One order first: the run holding the first child (when it moved)
    // first, the one that ends the list last.
    std::stable_partition(order.begin(), order.end(),
                          [&](std::size_t i) { return !gapFirst && runs[i].first == first; });
    std::stable_partition(order.begin(), order.end(), [&](std::size_t i) { return runs[i].after != 0; });
    if (!free) std::sort(order.begin(), order.end());
    const std::size_t units = now.size() + heads.size();
    bool any = false;
    do {
      // An order the image's list can have had: the first child's run first
      // when it moved, the run that ends the list last.
      bool possible = runs.empty() || gapFirst || runs[order.front()].first == first;
      for (std::size_t i = 0; possible && i + 1 < order.size(); ++i) possible = runs[order[i]].after != 0;
      if (!possible) continue;
      std::vector<std::size_t> at(runs.size());
      for (std::size_t i = 0; i < order.size(); ++i) at[order[i]] = i;
      // Where a gap leads: to the first of the run after it.
      auto exitOf = [&](std::uint64_t head) -> std::uint64_t {
        const std::size_t next = head == first && gapFirst ? 0 : at[runBefore.at(head)] + 1;
        return next < order.size() ? runs[order[next]].first : 0;
      };
      std::set<std::uint64_t> seen;
      for (std::uint64_t x = start; x;) {
        if ((!nextOf.count(x) && !heads.count(x)) || !seen.insert(x).second) return false;
        const auto n = nextOf.find(x);
        x = n != nextOf.end() ? n->second : exitOf(x);
      }
      if (seen.size() != units) return false;
      any = true;
      if (free) break;
    } while (std::next_permutation(order.begin(), order.end()));
    return any;
  }

  // What the derived objects make of the pages they lie on, told at open
  // without putting those pages together: the kinds each holds, the live
  // objects and the end of the pages.
  void countPages() {
    std::int64_t delta = 0;
    for (auto it = objectsOf_.begin(); it != objectsOf_.end();) {
      const std::uint64_t p = it->first >> kLazyPageBits;
      const std::vector<PartObject>& base = seen_[p].objects;
      std::vector<std::uint16_t>& kinds = derivedKinds_[p];
      auto b = base.begin();
      for (; it != objectsOf_.end() && it->first >> kLazyPageBits == p; ++it) {
        for (; b != base.end() && b->id < it->first; ++b) kinds.push_back(b->kind);
        if (b != base.end() && b->id == it->first) ++b;
        const Object& x = it->second;
        delta += static_cast<std::int64_t>(x.alive) - static_cast<std::int64_t>(x.inImage);
        if (x.alive) kinds.push_back(x.kind);
      }
      for (; b != base.end(); ++b) kinds.push_back(b->kind);
      if (!kinds.empty()) pageEnd_ = std::max(pageEnd_, p + 1);
      std::sort(kinds.begin(), kinds.end());
      kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
      kinds.shrink_to_fit();
    }
    objects_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(objects_) + delta);
  }

  // A page the derived objects lie on, whole: the image's page read into
  // out (the reader's room, which serves every page it builds) and the
  // derived objects put over it there. A derived object's places, heads and
  // inverse directions, and a record the cover gives it, go after the
  // page's own; a record it keeps from the image stays where it lies.
  std::uint32_t derivedPage(std::uint64_t p, PageContents* out) {
    const std::ptrdiff_t at = image_->findPage(p);
    if (at >= 0) {
      if (std::uint32_t e = image_->page(static_cast<std::size_t>(at), p, out)) return e;
      if (std::uint32_t e = putStanding(p, out)) return e;
    }
    std::vector<PartObject>& merged = merged_;
    merged.clear();
    try {
      merged.reserve(out->objects.size() + 16);
      auto b = out->objects.begin();
      const auto end = objectsOf_.lower_bound((p + 1) << kLazyPageBits);
      for (auto it = objectsOf_.lower_bound(p << kLazyPageBits); it != end; ++it) {
        for (; b != out->objects.end() && b->id < it->first; ++b) merged.push_back(*b);
        const bool inImage = b != out->objects.end() && b->id == it->first;
        const PartObject was = inImage ? *b++ : PartObject{};
        const Object& x = it->second;
        if (!x.alive) continue;
        PartObject o;
        o.id = it->first;
        o.kind = x.kind;
        o.owner = x.owner;
        // Its record: the cover's, else the image's (which then holds it:
        // it did when the page was read at open).
        if (const auto made = cover_.records.find(it->first); made != cover_.records.end()) {
          o.recordAt = static_cast<std::uint32_t>(out->records.size());
          o.recordSize = made->second.size;
          cover_.unpack(made->second, out->records);
        } else if (inImage) {
          // The image's record and owner, or a standing rewrite's (put over
          // the page above).
          o.owner = was.owner;
          o.recordAt = was.recordAt;
          o.recordSize = was.recordSize;
        } else {
          out->clear();
          return TMS_DB_DAMAGED;
        }
        o.childAt = static_cast<std::uint32_t>(out->children.size());
        o.childCount = static_cast<std::uint32_t>(x.places.size());
        out->children.insert(out->children.end(), x.places.begin(), x.places.end());
        o.headAt = static_cast<std::uint32_t>(out->heads.size());
        o.headCount = static_cast<std::uint32_t>(x.heads.size());
        out->heads.insert(out->heads.end(), x.heads.begin(), x.heads.end());
        o.inverseAt = static_cast<std::uint32_t>(out->inverses.size());
        o.inverseCount = static_cast<std::uint32_t>(x.inverses.size());
        out->inverses.insert(out->inverses.end(), x.inverses.begin(), x.inverses.end());
        merged.push_back(o);
      }
      merged.insert(merged.end(), b, out->objects.end());
    } catch (const std::bad_alloc&) {
      out->clear();
      return RES_NO_MEMORY;
    }
    out->objects.swap(merged);
    // The rewritten records of the page's other objects.
    return putRewrites(p, out);
  }

 public:
 private:
  std::unique_ptr<Image> image_;
  Cover cover_;
  std::set<std::pair<std::uint16_t, std::uint64_t>> emptied_;
  std::set<std::uint64_t> addedOwners_, lostOwners_;
  // The objects as the cover leaves them (derived at open), and the pages
  // they lie on with the kinds each holds then (ascending); the live objects
  // and the end of the pages with them.
  std::map<std::uint64_t, Object> objectsOf_;
  std::map<std::uint64_t, std::vector<std::uint16_t>> derivedKinds_;
  std::uint64_t objects_ = 0, pageEnd_ = 0;
  // The buffer the image's pages are read through at open (their shapes),
  // and the objects of a page put together with derived ones.
  PageContents base_;
  std::vector<PartObject> merged_;
  // While deriving: the image's pages read (without their records), the
  // children the cover moves out of and into each list (link kind, parent),
  // and the first failed read.
  std::map<std::uint64_t, PageContents> seen_;
  std::map<Row, std::vector<std::uint64_t>> leaving_, joining_;
  std::uint32_t error_ = 0;
  // Whether every cover record below the image's next id is of an object
  // the image holds (told by the caller).
  bool rewritesHeld_ = false;
  // The tables' rows, loaded once a part is found damaged: every part is
  // handed out from them from then on; or why they could not be.
  TablesLoad tables_;
  std::unique_ptr<Store> fromTables_;
  std::uint32_t tablesError_ = 0;
  // The standing rewrites of a page (none: no reader), read when the page is.
  StandingLoad standing_;
  StandingRecords standingRows_;
  // The objects the cover changes (made, rewritten, moved, deleted), and the
  // children it puts under each (link kind, parent): gathered at the first
  // look-up by name.
  bool coverIndexed_ = false;
  std::unordered_set<std::uint64_t> coverTouched_;
  std::map<std::pair<std::uint16_t, std::uint64_t>, std::vector<std::uint64_t>> coverJoined_;
  // The cover's key rows as (the id named, its list), ascending: gathered at
  // the first deletion.
  bool coverNamersIndexed_ = false;
  std::vector<std::pair<std::uint64_t, std::pair<std::uint16_t, std::uint64_t>>> coverNamers_;
  // The cover's flags' lists (kind, owner), each with its rows.
  std::vector<std::pair<std::pair<std::uint16_t, std::uint64_t>, const std::map<CoverKey, std::optional<KeyData>>*>>
      coverFlagLists_;
  // The kinds of the image's key lists, each once: gathered at the first ask.
  mutable bool listKindsFound_ = false;
  mutable std::vector<std::uint16_t> listKinds_;
};

}  // namespace

std::uint32_t makeSource(std::unique_ptr<Image>& image, Cover cover, bool rewritesHeld, TablesLoad tables,
                         std::unique_ptr<LazySource>* out, StandingLoad standing) {
  out->reset();
  auto source = std::make_unique<ImageSource>(std::move(image), std::move(cover), rewritesHeld, std::move(tables),
                                              std::move(standing));
  bool fit = false;
  std::uint32_t e = source->derive(&fit);
  if (!e && fit) e = source->settle();
  if (e || !fit) {
    image = source->takeImage();
    return e;
  }
  *out = std::move(source);
  return 0;
}

void pageOf(const Store& store, std::uint64_t p, PageContents* out) {
  out->clear();
  const std::uint64_t end = (p + 1) << kLazyPageBits;
  for (std::uint64_t id = std::max<std::uint64_t>(p << kLazyPageBits, 1); id < end; ++id) {
    const Object* o = store.find(id);
    if (!o) continue;
    PartObject x;
    x.id = id;
    x.kind = o->kind;
    x.owner = o->owner;
    x.recordAt = static_cast<std::uint32_t>(out->records.size());
    x.recordSize = static_cast<std::uint32_t>(o->record.size());
    out->records.insert(out->records.end(), o->record.data(), o->record.data() + o->record.size());
    // Places, then heads, each in the object's own order (the inline one
    // first), then inverse directions: as imageOf writes them.
    const ObjectExtra* more = o->extra();
    x.childAt = static_cast<std::uint32_t>(out->children.size());
    auto place = [&](std::uint16_t link, const LinkNode& n) {
      out->children.push_back({link, n.parent, n.prev, n.next});
    };
    if (o->childOf.parent) place(o->childLink, o->childOf);
    if (more)
      for (const ChildSlot& c : more->moreChildOf) place(c.link, c.node);
    x.childCount = static_cast<std::uint32_t>(out->children.size() - x.childAt);
    x.headAt = static_cast<std::uint32_t>(out->heads.size());
    auto head = [&](std::uint16_t link, const ListHead& l) { out->heads.push_back({link, l.first, l.last, l.count}); };
    if (o->parentOf.count) head(o->parentLink, o->parentOf);
    if (more)
      for (const HeadSlot& h : more->moreParentOf) head(h.link, h.head);
    x.headCount = static_cast<std::uint32_t>(out->heads.size() - x.headAt);
    x.inverseAt = static_cast<std::uint32_t>(out->inverses.size());
    if (more)
      for (std::uint16_t kind : more->inverseKinds)
        if (const std::uint64_t other = store.inverse(kind, id)) out->inverses.push_back({kind, other});
    x.inverseCount = static_cast<std::uint32_t>(out->inverses.size() - x.inverseAt);
    out->objects.push_back(x);
  }
}

void keyListOf(const Store& store, std::uint64_t owner, std::uint16_t kind, KeyListContents* out) {
  out->clear();
  store.keyRowsOf(owner, kind, [&](std::string_view text, std::uint64_t id, const KeyData& data) {
    PartKey& e = out->entries.emplace_back();
    e.textAt = static_cast<std::uint32_t>(out->texts.size());
    e.textSize = static_cast<std::uint32_t>(text.size());
    e.id = id;
    e.data = data;
    out->texts.insert(out->texts.end(), text.begin(), text.end());
  });
}

}  // namespace talvex::quassel::image_pages

extern "C" std::uint64_t quassel_ctl_ImagePagesRead(void) { return talvex::quassel::image_pages::pagesDecoded; }
extern "C" std::uint64_t quassel_ctl_ImageKeyBytesRead(void) { return talvex::quassel::image_pages::keyBytesRead; }
extern "C" void quassel_ctl_ImageBlockBytesSet(std::uint64_t bytes) {
  talvex::quassel::image_pages::blockBytes = bytes ? static_cast<std::size_t>(bytes) : talvex::quassel::image_pages::kBlockBytes;
}
