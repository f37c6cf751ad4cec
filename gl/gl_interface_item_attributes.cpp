// Attributes of interface items as whole records: the readers in five
// versions whose records grow by appended fields, the setters in four
// versions whose caller record grows the same way.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <quassel.h>

#include "gl_error.h"
#include "gl_interface_item_records.h"

namespace talvex::gl::interface_item_attributes {
namespace {

// Copies between the callers' interface item records and the server's attribute blocks, in both
// directions by byte offset. The reader exports run through attributesGet and the setters through
// attributesSet; each export adds its own function id and a byte length. That length is what tells
// the versions apart: it limits which fields a reader writes and how much of the caller's record a
// setter reads. The setters shape their input with fillAttrRecords, which the inserting export in
// the items namespace uses as well.
constexpr std::int32_t kGet = 0x31F54, kGetV6_0 = 0x31F55, kGetV6_1 = 0x31F56, kGetV7_1 = 0x31F57,
                       kGetV8_0 = 0x31F58;
constexpr std::int32_t kSet = 0x31F5E, kSetV6_1 = 0x31F5F, kSetV7_1 = 0x31F60, kSetV8_0 = 0x31F61;

// One copied field: to the output offset from the ParaAttributes offset, width
// bytes (texts stop at their terminator; the rest of the field stays 0).
struct Copy {
  std::uint16_t to, from, width;
  bool text;
};
// The ranges leave gaps in the output on purpose. Bytes 312 to 566 and 600 to 603 are filled by
// attributesGet itself, and a text that fills its width is ended by the untouched byte behind it:
// 24 bytes to 6..29 leave byte 30 at 0, and 256 bytes to 740..995 leave byte 996 at 0. A new entry
// must keep these bytes free.
constexpr Copy kBase[] = {
    {0, 4, 4, false},      {4, 8, 2, false},       {6, 10, 24, true},      {32, 48, 4, false},
    {36, 56, 4, false},    {40, 60, 4, false},     {44, 76, 4, false},     {48, 80, 4, false},
    {52, 582, 256, true},  {310, 580, 2, false},   {572, 0, 4, false},     {576, 36, 4, false},
    {580, 40, 4, false},   {584, 44, 4, false},    {588, 52, 4, false},    {592, 64, 4, false},
    {596, 68, 4, false},   {604, 72, 4, false},    {608, 84, 4, false},    {612, 88, 4, false},
    {616, 92, 4, false},   {620, 100, 4, false},   {624, 104, 4, false},   {628, 108, 4, false},
    {632, 112, 4, false},  {636, 116, 4, false},   {640, 120, 4, false},   {644, 124, 16, true},
    {664, 144, 4, false},  {668, 148, 16, true},   {688, 168, 4, false},   {692, 172, 16, true},
    {712, 192, 4, false},  {716, 196, 16, true},   {736, 216, 4, false},   {740, 220, 256, true},
    {997, 477, 80, true},  {1078, 839, 24, true},  {1112, 868, 4, false},  {1116, 872, 4, false},
    {1120, 888, 4, false}, {1124, 1176, 4, false}, {1128, 1180, 4, false}, {1132, 1184, 4, false},
    {1136, 1196, 4, false}, {1140, 1200, 4, false}, {1144, 1212, 256, true},
};

// Goes through memcpy because a byte buffer need not be aligned for a 32-bit read. The caller must
// keep off + 4 within the buffer.
std::int32_t i32At(const std::uint8_t* r, std::size_t off) {
  std::int32_t v;
  std::memcpy(&v, r + off, sizeof v);
  return v;
}

// The server's reader for an item by its family; 0 (with the call ended)
// when the call cannot go on.
using Reader = std::uint64_t (*)(std::uint16_t, std::uint64_t, void*);
// Returns 0 with *reader set when a reader was found; otherwise it returns the word of the ended
// call, which attributesGet hands straight back.
std::uint64_t readerOf(Call& c, std::uint64_t item, Reader* reader) {
  std::uint16_t kind = kindOf(item);
  if (kind == OK_PARA_TYPE) {
    *reader = srv_ParaTypeAttributesGet;
    return 0;
  }
  if (kind != OK_PARA) return c.fail(RES_WRONG_KIND, 5);
  std::uint64_t parent = 0;
  // A parameter's own kind does not tell its family, so its parent decides.
  if (std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, item, &parent); failed(r)) return c.callee(r, 3);
  std::uint16_t pk = kindOf(parent);
  // Only the direct parent is looked at: an element whose parent is itself a parameter gets the
  // SFC reader, with no further climb to the chart.
  if (pk == OK_JIX_BODY) {
    *reader = srv_JixParaAttributesGet;
  } else if (pk == OK_SFC_BODY || pk == OK_BLOCK || pk == OK_PARA) {
    *reader = srv_SfcParaAttributesGet;
  } else {
    return c.fail(RES_WRONG_KIND, 5);
  }
  return 0;
}

// The caller's record is first touched after the server's read has succeeded, so the earlier
// failures leave it as it was. Only a failed value conversion returns with the record already
// filled.
std::uint64_t attributesGet(std::int32_t fid, std::uint64_t item, void* record, std::size_t size, std::uint16_t t) {
  Call c(fid, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!record) return c.fail(RES_INVALID_VALUE, 2);
  Reader reader = nullptr;
  if (std::uint64_t w = readerOf(c, item, &reader)) return w;
  std::uint8_t attributes[SRV_PARA_ATTRIBUTES_SIZE] = {};
  if (std::uint64_t r = reader(c.t(), item, attributes); failed(r)) return c.callee(r, 11);
  auto* out = static_cast<std::uint8_t*>(record);
  // The zeroing supplies the terminators and the rest of short texts, since the loop below copies
  // no terminator.
  std::memset(out, 0, size);
  for (const Copy& k : kBase) {
    // A field is copied whole or not at all. With a size of 1112, for example, the text at 1078
    // ends at 1102 and is copied, while the field at 1112 would end at 1116 and is skipped.
    if (k.to + k.width > size) continue;
    std::size_t n = k.text ? strnlen(reinterpret_cast<const char*>(attributes + k.from), k.width) : k.width;
    std::memcpy(out + k.to, attributes + k.from, n);
  }
  // Derived from two source words that the table also copies unchanged, to 32 and 608. The result
  // goes to offset 600 without a size test, so each record type passed in must be at least 604
  // bytes long.
  const std::int32_t word48 = i32At(attributes, 48), word84 = i32At(attributes, 84);
  const std::int32_t valueKind = word48 == 5 || word84 == 1 ? 1 : 0;
  std::memcpy(out + 600, &valueKind, sizeof valueKind);
  // The value in the tools' notation; an empty held text stays empty.
  const char* held = reinterpret_cast<const char*>(out + 52);
  // Reads the text the loop has just placed at 52, so this step has to follow the loop. Byte 308
  // is still 0 and ends a text of full 256 characters.
  if (held[0]) {
    char held257[257] = {};
    std::memcpy(held257, held, strnlen(held, 256));
    char converted[257] = {};
    if (failed(srv_ValueToDravikConvert(i32At(attributes, 4), held257, converted, 256)))
      return c.fail(RES_VALUE_NOT_CONVERTIBLE, 13);
    // At most 255 characters go to 312..566, which leaves byte 567 at 0 as the terminator.
    std::memcpy(out + 312, converted, strnlen(converted, 255));
  }
  return c.end(RES_OK, 21);
}

// One server function both checks and sets, told apart by checkOnly; the same flag picks the read
// or write mode of the transaction.
std::uint64_t attributesSet(std::int32_t fid, std::int32_t checkOnly, std::uint64_t item,
                            const GlInterfaceItemAttr* attributes, std::size_t length, std::uint16_t t) {
  Call c(fid, t, checkOnly ? TM_READ : TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!attributes) return c.fail(RES_INVALID_VALUE, 2);
  std::uint8_t set[SRV_PARA_ATTR_SET_SIZE];
  std::uint8_t ext[SRV_PARA_ATTR_EXT_SIZE];
  // Both buffers are declared without initial values and rely on fillAttrRecords to zero them.
  items::fillAttrRecords(attributes, length, set, ext);
  std::uint64_t r = srv_InterfaceItemAttributesSet(c.t(), checkOnly, item, set, ext, 1);
  // These codes reach the caller unchanged. The test stands before failed(r), which would
  // otherwise turn them into a callee's failure.
  if (isAnyOf(errorId(r), {33, RES_OUT_OF_RANGE, RES_VALUE_NOT_SETTABLE, 0x10070, RES_VALUE_DOES_NOT_FIT, 0x100BE, 0x100C7, 0x100D8, 0x100D9, RES_TEXT_TOO_LONG,
                           0x50064}))
    return c.fail(errorId(r), 14);
  if (failed(r)) return c.callee(r, 15);
  return c.end(RES_OK, 61);
}

}  // namespace
}  // namespace talvex::gl::interface_item_attributes

namespace talvex::items {

void fillAttrRecords(const GlInterfaceItemAttr* attributes, std::size_t length, std::uint8_t* set,
                     std::uint8_t* ext) {
  // The zeroed full-size copy lets the moves below use fixed offsets whatever the length. With 528
  // bytes given, the moves from 528 and 552 read zeros instead of memory beyond the caller's
  // record.
  std::uint8_t a[sizeof(GlInterfaceItemAttr)] = {};
  std::memcpy(a, attributes, length < sizeof a ? length : sizeof a);
  std::memset(set, 0, SRV_PARA_ATTR_SET_SIZE);
  std::memset(ext, 0, SRV_PARA_ATTR_EXT_SIZE);
  // (from, to, width) in bytes.
  struct Move {
    std::uint16_t from, to, width;
  };
  // The first 40 bytes keep their place and the fields from 40 to 244 move up by 8. The last two
  // move down, by 16 and 24. The comment at 156 is left out because it depends on its flag.
  constexpr Move kSetMoves[] = {
      {0, 0, 40},     {40, 48, 8},    {48, 56, 17},   {68, 76, 8},    {76, 84, 17},   {96, 104, 8},
      {104, 112, 17}, {124, 132, 8},  {132, 140, 17}, {152, 160, 4},  {240, 248, 4},  {244, 252, 257},
      {528, 512, 16}, {552, 528, 16},
  };
  for (const Move& m : kSetMoves) std::memcpy(set + m.to, a + m.from, m.width);
  if (gl::interface_item_attributes::i32At(a, 152) != 0) {  // the comment only when its flag is set, padded to 81
    char comment[82] = {};
    std::memcpy(comment, a + 156, 81);
    srv_Expand(comment, 0, 81);
    std::memcpy(set + 164, comment, 81);
  }
  // Bytes 504 to 527 lie just inside the shortest length of 528. The 8 bytes from 544 need a
  // length of 552 and are 0 for the shortest one.
  std::memcpy(ext, a + 504, 24);
  std::memcpy(ext + 48, a + 544, 8);
}

}  // namespace talvex::items

namespace talvex::gl::interface_item_attributes {

extern "C" {

TALVEX_API TvResult gl_InterfaceItemAttributesGet(TvObjectId item, OutInterfaceItemAttr* record, TvTransaction t) {
  return attributesGet(kGet, item, record, sizeof(OutInterfaceItemAttr), t);
}
TALVEX_API TvResult gl_InterfaceItemAttributesGetV6_0(TvObjectId item, OutInterfaceItemAttrV6_0* record,
                                                      TvTransaction t) {
  return attributesGet(kGetV6_0, item, record, sizeof(OutInterfaceItemAttrV6_0), t);
}
TALVEX_API TvResult gl_InterfaceItemAttributesGetV6_1(TvObjectId item, OutInterfaceItemAttrV6_1* record,
                                                      TvTransaction t) {
  return attributesGet(kGetV6_1, item, record, sizeof(OutInterfaceItemAttrV6_1), t);
}
TALVEX_API TvResult gl_InterfaceItemAttributesGetV7_1(TvObjectId item, OutInterfaceItemAttrV7_1* record,
                                                      TvTransaction t) {
  return attributesGet(kGetV7_1, item, record, sizeof(OutInterfaceItemAttrV7_1), t);
}
// Shares the record type and size of V7_1, so only the function id differs.
TALVEX_API TvResult gl_InterfaceItemAttributesGetV8_0(TvObjectId item, OutInterfaceItemAttrV7_1* record,
                                                      TvTransaction t) {
  return attributesGet(kGetV8_0, item, record, sizeof(OutInterfaceItemAttrV7_1), t);
}

TALVEX_API TvResult gl_InterfaceItemAttributesSet(int32_t checkOnly, TvObjectId item,
                                                  const GlInterfaceItemAttr* attributes, TvTransaction t) {
  return attributesSet(kSet, checkOnly, item, attributes, items::kAttrBase, t);
}
TALVEX_API TvResult gl_InterfaceItemAttributesSetV6_1(int32_t checkOnly, TvObjectId item,
                                                      const GlInterfaceItemAttr* attributes, TvTransaction t) {
  return attributesSet(kSetV6_1, checkOnly, item, attributes, items::kAttrV6_1, t);
}
TALVEX_API TvResult gl_InterfaceItemAttributesSetV7_1(int32_t checkOnly, TvObjectId item,
                                                      const GlInterfaceItemAttr* attributes, TvTransaction t) {
  return attributesSet(kSetV7_1, checkOnly, item, attributes, items::kAttrV7_1, t);
}
// Reads the same 568 bytes as the V7_1 setter; only the function id differs.
TALVEX_API TvResult gl_InterfaceItemAttributesSetV8_0(int32_t checkOnly, TvObjectId item,
                                                      const GlInterfaceItemAttr* attributes, TvTransaction t) {
  return attributesSet(kSetV8_0, checkOnly, item, attributes, items::kAttrV7_1, t);
}

}  // extern "C"

}  // namespace talvex::gl::interface_item_attributes
