// The image of a project folder's store cut into parts that are read one at
// a time: one part per page of ids (ids >> kLazyPageBits: every live object's whole
// slot state: kind, owner, record, its places in lists with their prev and
// next, the heads of its own lists, its inverse link directions) and one part
// per key list (its entries in list order). A header and a directory of the
// parts (where each lies, its size and its checksum) are read at open and
// checked by one checksum, which meta names; each part is checked by the
// directory's checksum of it when it is read.
//
// Layout (numbers in the machine's order):
//   header   Header (96 bytes)
//   parts    the page parts by page, then the key list parts by (kind, owner)
//   pages    one PageEntry per page that holds an object, by page (with the
//            bytes its records take decoded: room made for them at once)
//   lists    one ListEntry per key list with an entry, by (kind, owner)
//   owners   the owners of those key lists, ascending, each once
//   kinds    one KindEntry per kind of live object, by kind, each followed by
//            the bits of the pages that hold an object of it (bit p of word
//            p / 64; as many words as pageEnd needs)
//   blocks   one BlockEntry per block of the large key lists, by (kind,
//            owner, first key), then the first keys' texts (blockTexts bytes)
//   sum      the checksum of the header and the five directories
// A page part: its page (8 bytes), its object count (4), then per object its
// id, kind, owner, the counts of its places, heads and inverse directions and
// its record's size (each as a base-128 count), the record as runs (zeros,
// then other bytes, each run's lengths as counts), its places (link, parent,
// prev, next), heads (link, first, last, count) and inverse directions (kind,
// other end). A key list part: kind, owner, entry count, then per entry its
// text's size (1 byte), the text, the id, 1 when data follows (32 bytes), else 0.
// The entries of a key list part of more than kBlockBytes are cut into
// blocks of about that size (whole entries each; the part's head, before the
// first entry, is in none): each block has its own checksum and its first
// key in the block directory, so that one entry is found by reading and
// checking one block, not the whole part (whose checksum stays for the
// readers of the whole list). Version 2 (a header of 104 bytes, no blocks)
// still opens; its lists are read whole.
//
// From version 4 on, the name indexes the store keeps in images
// (Store::fieldIndexKeep) follow the key list parts: one part per index
// and parent, holding every child of the index's kind over its link
// (NameRow: text, id, flag byte, whether the index keys it), ordered by
// text, then id; after the block texts come their directories:
//   names    one NameDefEntry per index, in the order the store keeps them
//   nameLists one NameListEntry per (index, parent), by (index, parent)
// A name part: its index (4 bytes), parent (8), entry count (4), then per
// entry its text's size (1 byte), the text, the id, the flag byte and 1
// when the index keys it (else 0, and no text). A version-3 image (a header
// of 120 bytes) holds none: its look-ups by name read the parent's list.
//
// From version 5 on, each page part ends with the key lists that name its
// objects: a count (4 bytes), then per key entry that names an object of
// the page (alteration flags' rows among them) the object's id (8), the
// list's kind (2) and owner (8), by (id, kind, owner), each list once per
// object; the page's entry says where this begins in its part (namedAt).
// So a deletion finds every entry naming the object in the lists these name,
// without reading any other list. A version-4 image (the same header) holds
// none: a deletion there builds every part first.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lazy_source.h"

namespace talvex::quassel {
class Store;
}

namespace talvex::quassel::image_pages {

// The version written: a page part holds the objects of one page of the
// source (ids >> kLazyPageBits), and a key list of more than kBlockBytes is
// cut into blocks, each checked on its own. The wide version before it
// (kVersionWide) holds those of 1 << kWidePageBits ids in each part (several
// pages) and no blocks: it is read too, each page decoded out of its part,
// each key list read whole.
constexpr std::uint32_t kVersion = 5;
constexpr std::uint32_t kVersionNames = 4;   // without the lists naming each page's objects: read too
constexpr std::uint32_t kVersionBlocks = 3;  // without name indexes: read too
constexpr std::uint32_t kVersionWide = 2;
constexpr std::uint64_t kWidePageBits = 10;
static_assert(kWidePageBits >= kLazyPageBits, "a part of the wide version holds whole pages");
constexpr std::size_t kBlockBytes = 4096;  // a key list block's bytes, about
using Stamp = std::array<unsigned char, 16>;

struct Header {
  char magic[8];
  std::uint32_t version;      // kVersion (kVersionWide: read too)
  std::uint32_t headerBytes;  // sizeof(Header)
  Stamp stamp;                // the stamp meta holds while the tables hold these rows
  std::uint64_t objects;      // live objects
  std::uint64_t pageEnd;      // one past the last page that holds one
  std::uint64_t nextId;       // the store's next id when the image was made
  std::uint64_t pages, lists, owners;  // entries of each directory
  std::uint64_t dirAt;        // where the directories begin (the parts end)
  std::uint64_t keyEntries;   // entries of all key lists
  std::uint64_t kinds;        // entries of the kind directory
  // From version 3 on (a header of version 2 ends before them: both 0).
  std::uint64_t blocks;      // entries of the block directory
  std::uint64_t blockTexts;  // the bytes of the first keys' texts after them
  // From version 4 on (a header of version 3 ends before them: both 0).
  std::uint64_t names;      // entries of the name index directory
  std::uint64_t nameLists;  // entries of the name list directory
};
static_assert(sizeof(Header) == 136, "the header has no padding");
constexpr std::uint32_t kWideHeaderBytes = 104;    // a header of version 2
constexpr std::uint32_t kBlocksHeaderBytes = 120;  // a header of version 3

struct PageEntry {
  std::uint64_t page, offset;
  std::uint32_t size, objects;
  std::uint64_t sum;
  std::uint32_t recordBytes;  // the bytes of the page's records, decoded
  // From version 5 on, where the lists naming the page's objects begin in
  // its part (before it: 0).
  std::uint32_t namedAt;
};
static_assert(sizeof(PageEntry) == 40, "a page entry has no padding");
struct ListEntry {
  std::uint16_t kind, zero;
  std::uint32_t entries;
  std::uint64_t owner, offset;
  std::uint32_t size, zero2;
  std::uint64_t sum;
};
static_assert(sizeof(ListEntry) == 40, "a list entry has no padding");
// A block of a key list's part: where it lies, its entries, its checksum
// and its first entry's key (id, and text in the block texts).
struct BlockEntry {
  std::uint16_t kind;
  std::uint8_t textSize, zero;
  std::uint32_t entries;
  std::uint64_t owner, offset;
  std::uint32_t size, textAt;
  std::uint64_t sum, firstId;
};
static_assert(sizeof(BlockEntry) == 48, "a block entry has no padding");
// A name index an image keeps: the FieldIndexDef it was written for.
struct NameDefEntry {
  std::uint16_t kind, link;
  std::uint32_t offset, width, minSize, flagOffset;
  std::uint8_t emptyToo, zero[3];
};
static_assert(sizeof(NameDefEntry) == 24, "a name index entry has no padding");
// The part of one parent's children in name index `index`.
struct NameListEntry {
  std::uint32_t index, entries;
  std::uint64_t parent, offset;
  std::uint32_t size, zero;
  std::uint64_t sum;
};
static_assert(sizeof(NameListEntry) == 40, "a name list entry has no padding");
// A kind's entry; its page bits follow it.
struct KindEntry {
  std::uint16_t kind, zero;
  std::uint32_t pages;  // the pages whose bit is set
};
static_assert(sizeof(KindEntry) == 8, "a kind entry has no padding");
// The words of page bits after each kind entry of an image whose pages end at pageEnd.
constexpr std::uint64_t kindWords(std::uint64_t pageEnd) { return (pageEnd + 63) / 64; }

// The checksum of bytes (parts, and the header with the directories): four
// lanes over 8-byte words, each step a bijection of its lane, so that one
// changed word always changes the sum.
std::uint64_t sumOf(const unsigned char* p, std::size_t n);

// The image of the store's live objects and key lists under stamp; its
// header's checksum (what meta names) in *sum, and (when namingBytes is
// given) the bytes of the lists naming each page's objects in it there (as
// Image::namingBytes counts them).
// Of version kVersion, or kVersionNames, kVersionBlocks or kVersionWide
// when asked (for the tests of folders written before).
std::vector<unsigned char> imageOf(const Store& store, const Stamp& stamp, std::uint64_t* sum,
                                   std::uint32_t version = kVersion, std::uint64_t* namingBytes = nullptr);

// An image file opened: its header and directories read and checked, no
// part read yet. It owns the descriptor.
class Image {
 public:
  // The image on fd (taken over) when it is of this version, carries stamp
  // and its header and directories check: *refused 0. Null when it is not
  // (another version, another stamp, cut short, damaged: *refused 0, the
  // tables are read), or when its checksum is not metaSum (*refused
  // TMS_DB_DAMAGED: an image that is not the one meta names, given its
  // stamp), or when reading it failed (*refused the error id).
  static std::unique_ptr<Image> open(int fd, const Stamp& stamp, std::uint64_t metaSum, std::uint32_t* refused);
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  const Header& header() const { return header_; }
  // One past the last page (of the source, ids >> kLazyPageBits) whose part
  // holds an object; the page field of the header and the directories is
  // that of a part (pages of 1 << kWidePageBits ids in the wide version).
  std::uint64_t pageEnd() const { return header_.pageEnd << partShift_; }
  std::size_t fileBytes() const { return fileBytes_; }
  // The bytes of the lists naming each page's objects, counts among them
  // (version 5 on; before it 0): an index of the key lists' entries, read
  // only by a deletion.
  std::uint64_t namingBytes() const;
  std::size_t pageCount() const { return header_.pages; }
  std::size_t listCount() const { return header_.lists; }
  PageEntry pageEntry(std::size_t i) const;
  ListEntry listEntry(std::size_t i) const;
  // The index of the part that holds page p / of list (kind, owner) in its directory; -1: none.
  std::ptrdiff_t findPage(std::uint64_t p) const;
  std::ptrdiff_t findList(std::uint16_t kind, std::uint64_t owner) const;
  bool ownsLists(std::uint64_t owner) const;
  // The pages that hold an object of kind, ascending (none: empty).
  void pagesOfKind(std::uint16_t kind, std::vector<std::uint64_t>* out) const;

  // Reads and decodes part i of its directory, checked: 0, TMS_DB_DAMAGED,
  // or the error id of a failed read; out empty after a failure. With p,
  // the objects of page p alone (the part i that findPage(p) names, read
  // and checked whole).
  std::uint32_t page(std::size_t i, PageContents* out);
  std::uint32_t page(std::size_t i, std::uint64_t p, PageContents* out);
  // The same part read and checked as page() does, the objects of page p
  // with their places, heads and inverse directions handed out but not
  // their records (out->records empty, each object's recordAt 0): for a
  // reader that needs only the shape of a page, without the memory its
  // records take.
  std::uint32_t pageShape(std::size_t i, std::uint64_t p, PageContents* out);
  // Whether the image says which key lists name each object (version 5 on).
  bool namesKnown() const { return header_.version >= kVersion; }
  // The key lists (kind, owner) that name object id as the image holds them,
  // read from the end of its page's part (checked whole; none when no part
  // holds its page): appended to *out; 0, TMS_DB_DAMAGED or a read's error
  // id. Only when namesKnown().
  std::uint32_t listsNaming(std::uint64_t id, std::vector<std::pair<std::uint16_t, std::uint64_t>>* out);
  std::uint32_t keyList(std::size_t i, KeyListContents* out);
  // The entry (text, id) of list i: *found, its data in *data. A list cut
  // into blocks has the one block that would hold it read and checked (its
  // checksum, its entries in order from the directory's first key to before
  // the next block's); another is read whole as keysOf() reads it. 0,
  // TMS_DB_DAMAGED (*blockDamaged when the block's checksum failed: damaged
  // since it was written), or a read's error id.
  std::uint32_t keyEntry(std::size_t i, std::string_view text, std::uint64_t id, bool* found, KeyData* data,
                         bool* blockDamaged);
  // Whether keyEntry() on list i reads more than one block's bytes: a list
  // of more than kBlockBytes without blocks (an image written before lists
  // were cut into blocks), which it reads whole for any one entry.
  bool keyEntryReadsWhole(std::size_t i) const;
  // The entries of list i handed to f one by one as they are decoded (f
  // answers 0 or an error id that ends the walk), the list read through a
  // buffer of bounded size; checked as keyList() checks them, its checksum
  // once its last byte is read: a damaged list may end the walk after some
  // entries (keyList() then hands out none).
  using KeyVisit = std::function<std::uint32_t(std::string_view text, std::uint64_t id, const KeyData& data)>;
  std::uint32_t eachKey(std::size_t i, const KeyVisit& f);
  // The same with f called in place, not through a std::function (for
  // image_pages.cpp, where it is defined).
  template <typename Visit>
  std::uint32_t keysOf(std::size_t i, Visit& f);
  // Whether every part's checksum holds (parts read in file order, in large
  // reads): 0, TMS_DB_DAMAGED or a read's error id.
  std::uint32_t partsHold();
  // The name index the image keeps for def: its number (-1: none, as in
  // an image of an earlier version).
  std::ptrdiff_t findNameIndex(const FieldIndexDef& def) const;
  // The children of parent in name index `index` as the image holds them
  // (none: out->rows empty), their part read and checked: 0, TMS_DB_DAMAGED
  // (*sumFailed when the part's checksum failed: damaged since it was
  // written), or a read's error id; out->rows empty after a failure.
  std::uint32_t nameList(std::size_t index, std::uint64_t parent, NameRows* out, bool* sumFailed);
  // Whether the checksum of one part holds (page i of its directory, or key
  // list i with list): 0, TMS_DB_DAMAGED or a read's error id. A part that
  // checks but does not decode was written so, not damaged since.
  std::uint32_t partHolds(bool list, std::size_t i);
  // Parts read one after the other (the eager load) are read several at a time, in large reads.
  void readAhead(bool on) { ahead_ = on; }

 private:
  Image() = default;
  // page() and pageShape(): records, whether the records are kept; only,
  // the page whose objects are handed out (kWholePart: every one of the part).
  static constexpr std::uint64_t kWholePart = ~std::uint64_t{0};
  std::uint32_t decode(std::size_t i, PageContents* out, bool records, std::uint64_t only);
  // decode() of one page of a part of the wide version: the part decoded
  // whole into wide_ (kept for its next page asked), that page's objects
  // copied out of it.
  std::uint32_t slice(std::size_t i, PageContents* out, bool records, std::uint64_t only);
  // The bytes of a part (n of them at offset at): null when it lies outside
  // the parts (*e TMS_DB_DAMAGED) or its read failed (*e the error id).
  const unsigned char* part(std::uint64_t at, std::uint64_t n, std::uint32_t* e);
  // The kind directory: where kind's entry lies in dir_ (npos: none), and
  // whether its bit of page p is set.
  std::size_t kindAt(std::uint16_t kind) const;
  bool kindOnPage(std::size_t at, std::uint64_t p) const;
  // Whether the kinds of a part's objects (each once) are those its bits in
  // the kind directory say: each has the part's bit, and each kind with it
  // has an object there.
  bool kindsFit(std::uint64_t p, const std::vector<std::uint16_t>& kinds) const;

  int fd_ = -1;
  Header header_{};
  std::uint64_t partShift_ = 0;  // a part holds the pages of its page field << partShift_, and the next ones
  std::vector<std::uint16_t> partKinds_;  // decode's room for the kinds of a part
  static constexpr std::size_t kNoPart = ~std::size_t{0};
  PageContents wide_;             // the part of the wide version decoded last, whole
  std::size_t wideAt_ = kNoPart;  // its index in the directory (kNoPart: none)
  bool wideRecords_ = false;      // whether its records were kept
  std::size_t fileBytes_ = 0;
  std::vector<unsigned char, UnsetAllocator<unsigned char>> dir_;  // the four directories
  std::size_t kindsAt_ = 0;         // where the kind directory begins in it
  std::size_t blocksAt_ = 0;        // where the block directory begins in it
  BlockEntry blockEntry(std::size_t i) const;
  std::string_view blockText(const BlockEntry& b) const;
  // The name directories: where they begin in dir_, an entry of each, and
  // whether they are in their order with each part within the parts.
  std::size_t namesAt_ = 0;
  NameDefEntry nameDef(std::size_t i) const;
  NameListEntry nameListEntry(std::size_t i) const;
  bool namesFit() const;
  // Whether the block directory is in its order, each block within its
  // list's part and of its text within the texts.
  bool blocksFit() const;
  std::vector<unsigned char> stream_;  // the buffer a key list is read through
  // Whether the part of n bytes at at has the checksum sum (as partHolds).
  std::uint32_t sumHolds(std::uint64_t at, std::uint64_t n, std::uint64_t sum);
  std::unique_ptr<unsigned char[]> window_;  // bytes read of the parts
  std::uint64_t windowRoom_ = 0, windowBytes_ = 0;  // its size, and the bytes it holds
  std::uint64_t windowAt_ = 0;                      // from this offset
  bool ahead_ = false;
};

// The log's rows that the source puts over the image's parts, each row in
// its state after the last entry that touched it: objects made or rewritten
// (their kind, owner and record), objects deleted, places in lists (a
// child's parent and next per link kind; none: out of the list), inverse
// link directions (none: cut), and key rows (an entry added or its data
// replaced; none: removed).
struct CoverRecord {
  std::uint16_t kind = 0;
  std::uint64_t owner = 0;
  std::vector<std::uint8_t> record;
};
// A record of the cover kept as the log wrote it (its size, then runs of
// zero bytes and other bytes: a count of each, then the other bytes), its
// runs checked when the log was read, and unpacked only when a page that
// holds it is built: an open reads every record the log holds, a look-up
// needs a few.
struct PackedRecord {
  std::uint16_t kind = 0;
  std::uint64_t owner = 0;
  std::uint32_t size = 0;  // the record's bytes unpacked
  std::uint8_t head[2] = {0, 0};  // its first two (every record begins with its kind)
  std::size_t packedAt = 0, packedBytes = 0;  // its runs in Cover::packed
  // Set by the source: a record of an object the image holds with the same
  // kind, put over the object's page as it is read.
  bool rewrite = false;
};
// The bytes the runs of a record of size bytes take from p (up to end),
// checked as the log's reader checks them (each run holds a byte, none goes
// past the record's end, the last one ends it); the record's first two
// bytes in head (zeros past its end). kNotPacked when they do not check.
constexpr std::size_t kNotPacked = ~std::size_t{0};
std::size_t packedBytes(const unsigned char* p, const unsigned char* end, std::size_t size, std::uint8_t head[2]);
struct CoverPlace {
  std::uint64_t parent = 0, next = 0;
};
using CoverKey = std::pair<std::string, std::uint64_t>;  // text, id: the list's order
using CoverRow = std::pair<std::uint16_t, std::uint64_t>;  // (link or inverse kind, id)
// The cover's records by id, ascending: a sorted array (one block, no
// node per record), looked up as a map.
class CoverRecords {
 public:
  using Item = std::pair<std::uint64_t, PackedRecord>;
  using iterator = std::vector<Item>::iterator;
  using const_iterator = std::vector<Item>::const_iterator;
  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  bool empty() const { return items_.empty(); }
  std::size_t size() const { return items_.size(); }
  void reserve(std::size_t n) { items_.reserve(n); }
  // Appends the record of id, past every id held.
  void append(std::uint64_t id, const PackedRecord& r) { items_.emplace_back(id, r); }
  const_iterator lower_bound(std::uint64_t id) const {
    return std::lower_bound(items_.begin(), items_.end(), id, [](const Item& a, std::uint64_t x) { return a.first < x; });
  }
  const_iterator find(std::uint64_t id) const {
    const auto it = lower_bound(id);
    return it != items_.end() && it->first == id ? it : items_.end();
  }

 private:
  std::vector<Item> items_;
};
struct Cover {
  PageRecords packed;  // the runs of the records
  CoverRecords records;
  std::set<std::uint64_t> gone;
  std::map<CoverRow, std::optional<CoverPlace>> links;        // by (link kind, child)
  std::map<CoverRow, std::optional<std::uint64_t>> inverses;  // by (inverse kind, id): the other end
  std::map<std::pair<std::uint16_t, std::uint64_t>, std::map<CoverKey, std::optional<KeyData>>> keys;  // by (kind, owner)
  // Record r unpacked at the end of out.
  void unpack(const PackedRecord& r, PageRecords& out) const;
};

// The source over an image with the log's rows over it. The objects the
// cover's rows name, their old and new neighbours and parents are read here
// (the shape of their pages, not the records) and derived at once (places
// with their prev pointers, the heads of the lists they leave or join,
// inverse directions, the kinds of each page); a page they lie on is put
// together from the image's page and them each time it is asked for, so
// that the source hands out what an eager load of the same rows builds; the key lists whose entries it may remove all of are read to
// tell whether they stay. Null in *out when the cover does not fit the image
// as an eager load would take it (a row naming an object neither holds, a
// list that is not one chain from its parent, an inverse direction without
// its other one, a list reordered in too many places to tell without reading
// it whole): the open then loads everything, which refuses what is damage,
// and image is left to it. An error id when a read failed (image left too).
//
// The image is derived from the tables, which hold the same rows. A part
// whose checksum fails (damaged since it was written) is read from them
// instead: tables loads the tables' rows with the whole log over them into
// a store of their own (0, or TMS_DB_DAMAGED for damage they cannot explain,
// or the error id of a failed read), and from then on the source hands out
// every part from that store, as an eager load of the tables builds it. A
// key list met damaged part way answers kLazyReadAgain (lazy_source.h).
//
// With rewritesHeld (the caller knows that every object below the image's
// next id that the cover gives a record is one the image holds, with that
// kind), the pages of those records are not read at open: each record is
// checked against its object when its page is read (a page where it does not
// fit answers TMS_DB_DAMAGED), so the open costs the cover's rows.
//
// Standing rewrites are records of objects the image holds that closes took
// out of the log (older than every row of the cover): standing hands out
// those of one page (0, or the error id of a failed read), and each goes
// over its object when the page is read, before the cover's rows. A record
// that does not fit the image's object (none there, another kind, a record
// that does not begin with it, an owner that is the object) makes the page
// answer TMS_DB_DAMAGED. Without standing, there are none.
using TablesLoad = std::function<std::uint32_t(std::unique_ptr<Store>* out)>;
using StandingRecords = std::vector<std::pair<std::uint64_t, CoverRecord>>;  // by id
using StandingLoad = std::function<std::uint32_t(std::uint64_t page, StandingRecords* out)>;
std::uint32_t makeSource(std::unique_ptr<Image>& image, Cover cover, bool rewritesHeld, TablesLoad tables,
                         std::unique_ptr<LazySource>* out, StandingLoad standing = {});

// The parts of a loaded store: page p's live objects as an image's page
// holds them (the same order of objects, places, heads and inverse
// directions), and the entries of key list (owner, kind).
void pageOf(const Store& store, std::uint64_t p, PageContents* out);
void keyListOf(const Store& store, std::uint64_t owner, std::uint16_t kind, KeyListContents* out);

}  // namespace talvex::quassel::image_pages

// Test control: the pages of an image read and decoded so far by this
// process, and the bytes of key list parts read.
extern "C" std::uint64_t quassel_ctl_ImagePagesRead(void);
extern "C" std::uint64_t quassel_ctl_ImageKeyBytesRead(void);
// Test control: the bytes of the blocks the images written from then on cut
// key lists by (0: kBlockBytes), so that a small folder's lists have blocks.
extern "C" void quassel_ctl_ImageBlockBytesSet(std::uint64_t bytes);
