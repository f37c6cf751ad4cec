// Attributes of interface items as whole records: the read record of a
// parameter type or of an SFC chart's or block's parameter with the stored
// attributes laid over it, and the one setter for items of every family.
#include "morrin/core/attributes.h"
#include "morrin/core/value_types.h"
#include "morrin/control/em.h"
#include "morrin/blocks/type_items.h"
#include "morrin/params/interface.h"
#include "morrin/params/paras.h"
#include "morrin/params/parawrite.h"

#include <cstring>
#include <string>

#include "morrin/core/inject.h"
#include "morrin/params/item_family.h"
#include "morrin/core/model.h"
#include "morrin/params/pinwrite.h"
#include "records/block_type.h"
#include "records/para_type.h"

namespace talvex::morrin {
namespace {

// Builds a complete attribute record by first filling in what the item or its type says, then
// laying the attributes stored on the item over it. Both getters share that second step, overlay,
// which replaces only fields whose stored flag is 1, so the base record must be written first. The
// setter goes the other way: it finds the item's family, checks the incoming record, and then
// writes attributes and optional extension pairs inside one Nested scope that is committed last.
enum : std::int32_t { F_TYPE_ATTR_GET = 0xE2100, F_SFC_ATTR_GET, F_ITEM_ATTR_SET };

namespace pa = rec::para_attributes;
namespace ps = rec::para_attr_set;
namespace pt = rec::para_type;

// The extension pairs of ParaAttrSetExtRecord an item keeps: flag and value
// offsets, and the name they are stored under.
struct ExtPair {
  std::size_t flag, value;
  const char* name;
};
// The order is tied to kExtPlaces: entry i here is stored by extApply and read back by overlay
// into kExtPlaces[i], so itemExt3 lands at offset 116. Reordering or adding a pair means changing
// both tables and the loop count in overlay.
constexpr ExtPair kExtPairs[] = {{0, 4, "itemExt1"}, {8, 12, "itemExt2"}, {16, 20, "itemExt3"}, {48, 52, "itemExt4"}};

// Copying through memcpy lets the offset be unaligned and avoids aliasing trouble on raw record
// bytes.
std::int32_t i32At(const void* r, std::size_t off) {
  std::int32_t v;
  std::memcpy(&v, static_cast<const unsigned char*>(r) + off, sizeof v);
  return v;
}
void i32Put(void* r, std::size_t off, std::int32_t v) { std::memcpy(static_cast<unsigned char*>(r) + off, &v, sizeof v); }

// Where a number attribute of the set record lands in the read record.
struct NumberPlace {
  rec::I32 set, value;
  std::size_t at;
};
// The pairing is not in numeric order throughout: value14 goes to 108 and value13 to 112.
const NumberPlace kNumberPlaces[] = {
    {ps::set1, ps::value1, 64},    {ps::set2, ps::value2, 68},    {ps::set3, ps::value3, 72},
    {ps::set9, ps::value9, 88},    {ps::set10, ps::value10, 92},  {ps::set11, ps::value11, 100},
    {ps::set12, ps::value12, 104}, {ps::set14, ps::value14, 108}, {ps::set13, ps::value13, 112},
};
// The number goes at `at` and its text at `textAt`, four bytes later; `width` caps the characters
// copied.
struct TextPlace {
  rec::I32 set, value;
  rec::Text text;
  std::size_t at, textAt, width;
};
// Each slot spans 24 bytes, a 4-byte number and a 20-byte text area, so the first runs from 120 to
// 143 and the next starts at 144.
const TextPlace kTextPlaces[] = {
    {ps::set4, ps::value4, ps::text4, 120, 124, 16},
    {ps::set5, ps::value5, ps::text5, 144, 148, 16},
    {ps::set6, ps::value6, ps::text6, 168, 172, 16},
    {ps::set7, ps::value7, ps::text7, 192, 196, 16},
};
constexpr std::size_t kExtPlaces[] = {868, 872, 116, 888};

// Lays the attributes stored on an item over its read record.
std::uint32_t overlay(std::uint16_t t, std::uint64_t item, void* out) {
  std::uint8_t stored[SRV_PARA_ATTR_SET_SIZE];
  if (std::uint32_t e = attrRead(t, item, stored)) return e;
  auto* o = static_cast<unsigned char*>(out);
  for (const NumberPlace& n : kNumberPlaces)
    if (n.set.get(stored) == 1) i32Put(out, n.at, n.value.get(stored));
  for (const TextPlace& p : kTextPlaces) {
    if (p.set.get(stored) != 1) continue;
    i32Put(out, p.at, p.value.get(stored));
    char text[20] = {};
    p.text.get(stored, text, sizeof text);
    // The whole 20-byte area is cleared first so that no tail of a longer base text survives; with
    // at most 16 characters copied, a terminating zero always remains.
    std::memset(o + p.textAt, 0, 20);
    std::memcpy(o + p.textAt, text, strnlen(text, p.width));
  }
  if (ps::set8.get(stored) == 1) {
    i32Put(out, 216, 1);
    char text[258] = {};
    ps::text8.get(stored, text, sizeof text);
    std::memset(o + 220, 0, 256);
    // Stopping at 255 characters keeps the last byte of the cleared 256-byte area as the
    // terminator.
    std::memcpy(o + 220, text, strnlen(text, 255));
  }
  if (ps::setComment.get(stored) == 1) {
    char text[82] = {};
    ps::comment.get(stored, text, sizeof text);
    pa::text2.set(out, text);
  }
  for (std::size_t i = 0; i < 4; ++i) {
    std::int32_t v = 0;
    std::uint32_t e = eid(srv_AttrGet(t, item, kExtPairs[i].name, &v));
    // An absent pair is normal and leaves the base value alone; any other error ends the overlay.
    if (e == SRV_ATTR_ABSENT) continue;
    if (e) return e;
    i32Put(out, kExtPlaces[i], v);
  }
  return 0;
}

// The read record of a parameter type: what srv_ParaGet gives a parameter,
// taken from the type itself.
std::uint32_t typeAttributes(std::uint16_t t, std::uint64_t type, void* out) {
  std::memset(out, 0, SRV_PARA_ATTRIBUTES_SIZE);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, type, OK_PARA_TYPE, pt::kSize, &r)) return e == RES_WRONG_KIND ? RES_NOT_PARA : e;
  std::uint64_t owner = 0;
  if (std::uint32_t e = parentGet(t, LK_TYPE_MEMBER, type, &owner)) return e;
  std::vector<std::uint64_t> siblings;
  if (std::uint32_t e = childrenGet(t, LK_TYPE_MEMBER, owner, &siblings)) return e;
  // Positions count from 1 in the order childrenGet returns: the third sibling gets 3. Zero
  // remains if the type is not in the list.
  std::uint16_t position = 0;
  for (std::size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i] == type) position = static_cast<std::uint16_t>(i + 1);
  const std::uint16_t dataType = pt::dataType.get(r);
  // Members of a structure type get class 0 instead of their direction, and attrWord12 is set to 1
  // for them.
  pa::paraClass.set(out, kindOf(owner) == OK_STRUCT_TYPE ? 0 : pt::direction.get(r));
  pa::dataType.set(out, dataType);
  pa::paraWord.set(out, position);
  char name[25];
  pt::name.get(r, name, sizeof name);
  pa::name.set(out, name);
  pa::attrWord1.set(out, pt::length.get(r));
  pa::attrWord5.set(out, pt::visible.get(r));
  pa::attrWord6.set(out, pt::pinCount.get(r));
  pa::attrWord12.set(out, kindOf(owner) == OK_STRUCT_TYPE ? 1 : 0);
  if (kindOf(owner) == OK_BLOCK_TYPE) {
    const void* b = nullptr;
    if (std::uint32_t e = readRec(t, owner, OK_BLOCK_TYPE, rec::block_type::kSize, &b)) return e;
    char typeName[25];
    rec::block_type::name.get(b, typeName, sizeof typeName);
    pa::text3.set(out, typeName);
  }
  if (knownDataType(dataType)) {
    char stored[257];
    pt::iecValue.get(r, stored, sizeof stored);
    std::string shown;
    // An empty stored value is replaced by the data type's default before conversion to chart
    // notation.
    if (std::uint32_t e = fromIec(dataType, stored[0] ? stored : iecDefault(dataType), SRV_NOTATION_CHART, &shown))
      return e;
    pa::valueText.set(out, shown.c_str());
    // Only this copy is shortened: for a 30-character value it holds the first 20, while valueWord
    // still says 30.
    pa::valueText1.set(out, shown.substr(0, 20).c_str());
    pa::valueWord.set(out, static_cast<std::uint16_t>(shown.size()));
  }
  return 0;
}

// Stores the flagged extension pairs.
std::uint32_t extApply(std::uint16_t t, std::uint64_t item, const void* ext) {
  for (const ExtPair& p : kExtPairs)
    if (i32At(ext, p.flag) == 1)
      if (std::uint32_t e = eid(srv_AttrSet(t, item, p.name, std::to_string(i32At(ext, p.value)).c_str()))) return e;
  return 0;
}

}  // namespace

// Makes the file-local overlay callable from other sources; the caller must supply an already
// filled read record.
std::uint32_t itemAttributesOverlay(std::uint16_t t, std::uint64_t item, void* attributes) {
  return overlay(t, item, attributes);
}

extern "C" {

uint64_t srv_ParaTypeAttributesGet(uint16_t t, uint64_t paraType, void* attributes) {
  MORRIN_INJECT("srv_ParaTypeAttributesGet", F_TYPE_ATTR_GET);
  if (!attributes) return fail(TMS_BAD_ARGUMENT, F_TYPE_ATTR_GET);
  if (std::uint32_t e = typeAttributes(t, paraType, attributes)) return fail(e, F_TYPE_ATTR_GET);
  return fail(overlay(t, paraType, attributes), F_TYPE_ATTR_GET);
}

uint64_t srv_SfcParaAttributesGet(uint16_t t, uint64_t para, void* attributes) {
  MORRIN_INJECT("srv_SfcParaAttributesGet", F_SFC_ATTR_GET);
  if (!attributes) return fail(TMS_BAD_ARGUMENT, F_SFC_ATTR_GET);
  // Clearing comes before the family check, so a rejected item leaves the caller with a zeroed
  // record.
  std::memset(attributes, 0, SRV_PARA_ATTRIBUTES_SIZE);
  ItemFamily f = ItemFamily::None;
  if (std::uint32_t e = itemFamily(t, para, &f)) return fail(e, F_SFC_ATTR_GET);
  // An item of no family is reported as not a parameter, while one of another family gets
  // SRV_ITEM_NOT_ITEM.
  if (f != ItemFamily::Sfc) return fail(f == ItemFamily::None ? RES_NOT_PARA : SRV_ITEM_NOT_ITEM, F_SFC_ATTR_GET);
  // The result is returned unwrapped, so it is not restamped with this function's code.
  if (std::uint64_t r = srv_ParaGet(t, para, attributes); eid(r)) return r;
  return fail(overlay(t, para, attributes), F_SFC_ATTR_GET);
}

uint64_t srv_InterfaceItemAttributesSet(uint16_t t, int32_t checkOnly, uint64_t item, const void* attributes,
                                        const void* ext, int32_t mode) {
  MORRIN_INJECT("srv_InterfaceItemAttributesSet", F_ITEM_ATTR_SET);
  // `ext` must be non-null even in mode 0, where its contents are not read.
  if (!attributes || !ext || (mode != 0 && mode != 1)) return fail(TMS_BAD_ARGUMENT, F_ITEM_ATTR_SET);
  ItemFamily f = ItemFamily::None;
  if (std::uint32_t e = itemFamily(t, item, &f)) return fail(e, F_ITEM_ATTR_SET);
  if (f == ItemFamily::None) return fail(RES_NOT_PARA, F_ITEM_ATTR_SET);
  if (f == ItemFamily::Stray) return fail(SRV_ITEM_NOT_ITEM, F_ITEM_ATTR_SET);
  bool nothing = true;
  if (std::uint32_t e = attrCheck(attributes, true, &nothing)) return fail(e, F_ITEM_ATTR_SET);
  // A check-only call ends here, after the family and attribute checks but before anything is
  // written; the extension pairs are not examined.
  if (checkOnly) return 0;
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_ITEM_ATTR_SET);
  if (std::uint32_t e = attrApply(n.t(), item, attributes, 0, nullptr)) return fail(e, F_ITEM_ATTR_SET);
  // Mode 1 adds the extension pairs to the same scope as the attributes, so a failure in either
  // returns before the commit.
  if (mode == 1)
    if (std::uint32_t e = extApply(n.t(), item, ext)) return fail(e, F_ITEM_ATTR_SET);
  return fail(n.commit(), F_ITEM_ATTR_SET);
}

}  // extern "C"

}  // namespace talvex::morrin
