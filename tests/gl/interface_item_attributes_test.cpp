// Attributes of interface items as whole records: what a setter stores comes
// back at the reader's offsets, each version reads and writes only its own
// length, and the reader picks the server's reader by the item's family.
#include "support/items.h"

#include <cstring>
#include <string>
#include <vector>

namespace interface_item_attributes_test {
namespace {

using tvtest::read;

// Copies the four bytes out rather than casting, so neither alignment nor aliasing matters. The
// caller keeps offset + 4 within the record; nothing here checks it.
std::int32_t at(const void* record, std::size_t offset) {
  std::int32_t v;
  std::memcpy(&v, static_cast<const std::uint8_t*>(record) + offset, sizeof v);
  return v;
}

// Text attributes 4 to 7 and the four ext values each carry a number of their own (14 to 17, 31 to
// 34), so a value stored at a neighbour's offset shows up in a comparison.
GlInterfaceItemAttr fullRecord() {
  GlInterfaceItemAttr a{};
  a.set1 = a.set2 = a.set3 = 1;
  a.value1 = a.value2 = a.value3 = 1;
  a.set9 = 1, a.value9 = 100;
  a.set10 = 1, a.value10 = 200;
  a.set4 = 1, a.value4 = 14, std::strcpy(a.text4, "T4");
  a.set5 = 1, a.value5 = 15, std::strcpy(a.text5, "T5");
  a.set6 = 1, a.value6 = 16, std::strcpy(a.text6, "T6");
  a.set7 = 1, a.value7 = 17, std::strcpy(a.text7, "T7");
  a.setComment = 1, std::strcpy(a.comment, "a note");
  a.set8 = 1, std::strcpy(a.text8, "eight");
  a.ext1Set = 1, a.ext1Value = 31;
  a.ext2Set = 1, a.ext2Value = 32;
  a.ext3Set = 1, a.ext3Value = 33;
  a.set11 = 1, a.value11 = 2;
  a.set12 = 1, a.value12 = 1;
  a.ext4Set = 1, a.ext4Value = 34;
  a.set14 = 1, a.value14 = 1;
  a.set13 = 1, a.value13 = 1;
  return a;
}

class ItemAttributes : public tvtest::ItemPlant {
 protected:
  // The attribute record is all zero, so no set flag is on and the tests start from an item
  // without stored attributes. EXPECT is used because ASSERT needs a function returning void;
  // after a failed insert the test runs on.
  std::uint64_t chartItem() {
    GlValue v{SRV_DT_INT, 1, "7"};
    GlInterfaceItemAttr a{};
    TvObjectId item = 0;
    EXPECT_EQ(read(gl_InterfaceItemInsert(0, chart, 1, "LEVEL", SRV_DT_INT, 0, &v, &a, 0, 0, &item,
                                          TV_OWN_TRANSACTION)).id, 0u);
    return item;
  }
};

TEST_F(ItemAttributes, SetV7_1ThenGetV7_1OnAChartItem) {
  const std::uint64_t item = chartItem();
  GlInterfaceItemAttr a = fullRecord();
  // The check run stores nothing.
  const std::string dump = quassel_ctl_Dump();
  ASSERT_EQ(read(gl_InterfaceItemAttributesSetV7_1(1, item, &a, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(quassel_ctl_Dump(), dump);
  ASSERT_EQ(read(gl_InterfaceItemAttributesSetV7_1(0, item, &a, TV_OWN_TRANSACTION)).id, 0u);

  OutInterfaceItemAttrV7_1 out;
  // The fill makes skipped bytes visible: a field the reader does not write still reads as 0xAB
  // instead of a plausible 0.
  std::memset(&out, 0xAB, sizeof out);
  tvtest::Word w = read(gl_InterfaceItemAttributesGetV7_1(item, &out, TV_OWN_TRANSACTION));
  ASSERT_EQ(w.id, 0u);
  const OutInterfaceItemAttr& b = out.base.base.base;
  EXPECT_STREQ(b.name, "LEVEL");
  EXPECT_EQ(b.dataType, SRV_DT_INT);
  EXPECT_STREQ(b.heldValue, "7");
  EXPECT_STREQ(b.value, "7");
  EXPECT_STREQ(b.comment, "a note");
  // Each attribute at its place (offset in the record: value).
  const struct {
    std::size_t offset;
    std::int32_t value;
  } numbers[] = {{592, 1},  {596, 1},  {604, 1},  {612, 100}, {616, 200}, {620, 2},    {624, 1},    {628, 1},
                 {632, 1},  {640, 14}, {664, 15}, {688, 16},  {712, 17},  {736, 1},    {1112, 31},  {1116, 32},
                 {636, 33}, {1120, 34}, {600, 0}};
  // The text attributes lie 24 bytes apart: 14 at 640, 15 at 664, 16 at 688, 17 at 712. The entry
  // at 600 expects 0, which holds only if the reader cleared the 0xAB fill there.
  for (const auto& n : numbers) EXPECT_EQ(at(&out, n.offset), n.value) << "+" << n.offset;
  EXPECT_STREQ(b.texts[0].text, "T4");
  EXPECT_STREQ(b.texts[3].text, "T7");
  EXPECT_STREQ(b.text740, "eight");
  // Every byte not filled is 0: the gaps and the fields nobody stores here.
  std::vector<std::uint8_t> bytes(sizeof out);
  std::memcpy(bytes.data(), &out, sizeof out);
  EXPECT_EQ(bytes[30], 0);
  EXPECT_EQ(bytes[1400], 0);
  // Starts right behind the four-byte value 34 at 1120 and covers the 20 bytes up to 1143.
  for (std::size_t i = 1124; i < 1144; ++i) EXPECT_EQ(bytes[i], 0) << i;
}

TEST_F(ItemAttributes, EachVersionReadsAndWritesOnlyItsLength) {
  const std::uint64_t item = chartItem();
  // The base reader leaves the bytes past 1,120 alone.
  OutInterfaceItemAttrV7_1 out;
  std::memset(&out, 0xAB, sizeof out);
  // The base reader gets the innermost record of a longer one, so the rest of the outer record
  // serves as a guard area that shows any overrun.
  ASSERT_EQ(read(gl_InterfaceItemAttributesGet(item, &out.base.base.base, TV_OWN_TRANSACTION)).id, 0u);
  std::vector<std::uint8_t> bytes(sizeof out);
  std::memcpy(bytes.data(), &out, sizeof out);
  for (std::size_t i = 1120; i < sizeof out; ++i) ASSERT_EQ(bytes[i], 0xAB) << i;
  // The last byte of the base length: 0 here and 0xAB from 1120 on pin the end of the write
  // exactly.
  EXPECT_EQ(bytes[1119], 0);

  // The base setter does not read attribute 11 (+528); V6_1 does, V7_1 also 13.
  GlInterfaceItemAttr a{};
  // One record goes to all three setters with both attributes flagged, so a difference in the
  // outcome can come only from how much of it each setter reads.
  a.set11 = 1, a.value11 = 2;
  a.set13 = 1, a.value13 = 1;
  struct Case {
    const char* what;
    TvResult (*set)(int32_t, TvObjectId, const GlInterfaceItemAttr*, TvTransaction);
    std::int32_t attr11, attr13;
  } cases[] = {{"base", gl_InterfaceItemAttributesSet, 0, 0},
               {"V6_1", gl_InterfaceItemAttributesSetV6_1, 2, 0},
               {"V8_0", gl_InterfaceItemAttributesSetV8_0, 2, 1}};
  for (const Case& k : cases) {
    // Each case gets a new item; otherwise the 2 stored by the V6_1 case would still be there for
    // the next one and hide a setter that stores nothing.
    const std::uint64_t fresh = tvtest::rawPara(tvtest::ItemPlant::sfcBody, tvtest::paraTypeOf(type, "SP"));
    ASSERT_EQ(read(k.set(0, fresh, &a, TV_OWN_TRANSACTION)).id, 0u) << k.what;
    OutInterfaceItemAttrV7_1 r{};
    // Read back with the V8_0 reader in every case, so a 0 at 620 or 632 speaks about the setter
    // and not about a shorter reader.
    ASSERT_EQ(read(gl_InterfaceItemAttributesGetV8_0(fresh, &r, TV_OWN_TRANSACTION)).id, 0u) << k.what;
    EXPECT_EQ(at(&r, 620), k.attr11) << k.what;
    EXPECT_EQ(at(&r, 632), k.attr13) << k.what;
  }
}

TEST_F(ItemAttributes, AWiredInputReadsAsValueKindOneAndTheFamiliesHaveTheirReaders) {
  tvtest::connect(tvtest::paraOf(b1, "OUT"), tvtest::paraOf(b2, "SP"));
  OutInterfaceItemAttrV6_0 r{};
  ASSERT_EQ(read(gl_InterfaceItemAttributesGetV6_0(tvtest::paraOf(b2, "SP"), &r, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(r.base.attr32, 5) << "ParaAttributes +48";
  EXPECT_EQ(r.base.valueKind, 1);
  // The counterpart: SP of b1 has no wire, so the kind must stay 0.
  ASSERT_EQ(read(gl_InterfaceItemAttributesGetV6_0(tvtest::paraOf(b1, "SP"), &r, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(r.base.valueKind, 0);

  // A parameter type, with attributes of its own.
  const std::uint64_t sp = tvtest::paraTypeOf(type, "SP");
  GlInterfaceItemAttr a{};
  a.set4 = 1, a.value4 = 9, std::strcpy(a.text4, "unit");
  // The base setter is enough, as attribute 4 lies within its length.
  ASSERT_EQ(read(gl_InterfaceItemAttributesSet(0, sp, &a, TV_OWN_TRANSACTION)).id, 0u);
  OutInterfaceItemAttr t{};
  ASSERT_EQ(read(gl_InterfaceItemAttributesGet(sp, &t, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_STREQ(t.name, "SP");
  EXPECT_STREQ(t.text1078, "PID") << "the owner's name";
  EXPECT_EQ(t.texts[0].value, 9);
  EXPECT_STREQ(t.texts[0].text, "unit");
  EXPECT_EQ(t.attr572, 1) << "an input";
}

TEST_F(ItemAttributes, RefusalsAndPassedServerAnswers) {
  const std::uint64_t item = chartItem();
  GlInterfaceItemAttr a{};
  a.set11 = 1, a.value11 = 7;  // outside 0..2
  const std::string dump = quassel_ctl_Dump();
  // Needs the V6_1 setter: the base one does not read attribute 11 and would not notice the 7.
  tvtest::Word w = read(gl_InterfaceItemAttributesSetV6_1(0, item, &a, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0x1000Du);
  EXPECT_EQ(w.location, 14);
  w = read(gl_InterfaceItemAttributesSet(0, item, nullptr, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  OutInterfaceItemAttr r{};
  // b1 is a block, not an interface item.
  w = read(gl_InterfaceItemAttributesGet(b1, &r, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 5);
  w = read(gl_InterfaceItemAttributesGet(item, nullptr, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  // The one dump covers all the refused calls above, setters and getters alike.
  EXPECT_EQ(quassel_ctl_Dump(), dump);
}

}  // namespace
}  // namespace interface_item_attributes_test
