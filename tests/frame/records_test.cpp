// Stored-record layouts: documented offsets and widths, and the field accessors
// working on a plain byte buffer (unaligned numbers, fixed-width texts).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "records/all.h"

namespace records_test {
namespace {

using namespace talvex::rec;

// Holds the stored-record descriptors to literal offsets, widths, kinds and sizes, then uses their
// accessors on plain byte vectors. The layout tests compare tables of descriptor values with the
// wanted numbers. The access tests fill a buffer with a known byte, set one field and look at the
// raw bytes as well as the value read back, so that a write outside the field shows up. No
// database is involved.
struct Layout {
  const char* field;
  std::size_t off, width;
  std::size_t wantOff, wantWidth;
};

// A template because the descriptors differ in type; it needs only their off and width.
template <typename F>
Layout row(const char* field, const F& f, std::size_t wantOff, std::size_t wantWidth) {
  return {field, f.off, f.width, wantOff, wantWidth};
}

// Array fields are checked at a high index, where a wrong element stride would have added up. A
// field's offset plus width can also be held against the record size in the next test:
// block.blockTypeId is 472 + 8 = 480, the full size of block.
TEST(RecordLayout, DocumentedOffsetsAndWidths) {
  const Layout rows[] = {
      row("chart.name", chart::name, 133, 22),
      row("chart.chartNumberMax", chart::chartNumberMax, 128, 2),
      row("chart.chartKind", chart::chartKind, 222, 1),
      row("jix_body.unplacedCount", jix_body::unplacedCount, 111, 2),
      row("jix_body.stamp", jix_body::stamp, 210, 6),
      row("jix_body.interfaceId", jix_body::interfaceId, 240, 8),
      row("sfc_body.name", sfc_body::name, 793, 22),
      row("sfc_body.interfaceId", sfc_body::interfaceId, 976, 8),
      row("block.name", block::name, 252, 16),
      row("block.instanceClass", block::instanceClass, 444, 1),
      row("block.blockTypeId", block::blockTypeId, 472, 8),
      row("block_type.name", block_type::name, 234, 24),
      row("block_type.interfaceStamp", block_type::interfaceStamp, 466, 6),
      row("para.paraTypeId", para::paraTypeId, 232, 8),
      row("para_type.length", para_type::length, 181, 2),
      row("program.forcingSupported", program::forcingSupported, 245, 1),
      row("cpu.name", cpu::name, 401, 24),
      row("ctrl_module.functionName", ctrl_module::functionName, 372, 64),
      row("ctrl_module.functionTypeName", ctrl_module::functionTypeName, 509, 64),
      row("y5_db.number", y5_db::number, 78, 2),
      row("db_named_object.poolName", db_named_object::poolName, 779, 24),
      row("db_named_object.redirectId", db_named_object::redirectId, 803, 8),
      row("footer.texts[29]", footer::texts[29], 949, 4),
      row("footer_texts.slots[9]", footer_texts::slots[9], 821, 40),
  };
  for (const Layout& r : rows) {
    EXPECT_EQ(r.off, r.wantOff) << r.field;
    EXPECT_EQ(r.width, r.wantWidth) << r.field;
  }
}

// Each wanted size is a multiple of 8, which is why 460 becomes 464 and 450 becomes 456.
TEST(RecordLayout, KindsAndSizes) {
  struct KindSize {
    const char* record;
    std::uint16_t kind;
    std::size_t size;
    std::uint16_t wantKind;
    std::size_t wantSize;
  };
  const KindSize rows[] = {
      {"chart", chart::kKind, chart::kSize, 20, 232},
      {"jix_body", jix_body::kKind, jix_body::kSize, 26, 248},
      {"sfc_body", sfc_body::kKind, sfc_body::kSize, 28, 984},
      {"block", block::kKind, block::kSize, 23, 480},
      {"block_type", block_type::kKind, block_type::kSize, 22, 488},
      {"para_type", para_type::kKind, para_type::kSize, 12, 464},  // 460 rounded up
      {"cpu", cpu::kKind, cpu::kSize, 32, 456},                    // 450 rounded up
      {"data_type", data_type::kKind, data_type::kSize, 70, 496},
      {"ctrl_module", ctrl_module::kKind, ctrl_module::kSize, 109, 1912},
      {"footer", footer::kKind, footer::kSize, 68, 1024},
  };
  for (const KindSize& r : rows) {
    EXPECT_EQ(r.kind, r.wantKind) << r.record;
    EXPECT_EQ(r.size, r.wantSize) << r.record;
  }
}

// A 24-character pool name fills its field exactly and leaves the id after it intact.
TEST(RecordLayout, PoolNameEndsWhereRedirectIdBegins) {
  // end() is one past the last byte: 779 + 24 = 803, the offset of the id.
  EXPECT_EQ(db_named_object::poolName.end(), db_named_object::redirectId.off);
  std::vector<std::uint8_t> rec(db_named_object::kSize, 0);
  // Set before the text, so that a terminator written after the 24th character would clear the
  // id's first byte, 0x88, and be noticed.
  db_named_object::redirectId.set(rec.data(), 0x1122334455667788ull);
  ASSERT_TRUE(db_named_object::poolName.set(rec.data(), "ABCDEFGHIJKLMNOPQRSTUVWX"));
  EXPECT_EQ(db_named_object::redirectId.get(rec.data()), 0x1122334455667788ull);
  // No NUL follows the text here, so the length has to stop at the field's width and not run on
  // into the id.
  EXPECT_EQ(db_named_object::poolName.length(rec.data()), 24u);
}

TEST(RecordAccess, FullWidthTextRoundTripsAndLongerIsRefused) {
  // The filler is neither NUL nor a letter of the name, so a changed neighbour at byte 132 or 155
  // stands out.
  std::vector<std::uint8_t> rec(chart::kSize, 0xAA);
  const char* full = "ABCDEFGHIJKLMNOPQRSTUV";  // 22 characters, the whole field
  ASSERT_TRUE(chart::name.set(rec.data(), full));

  // 22 characters and the terminator, which the stored field itself has no room for.
  char out[23];
  std::memset(out, 'x', sizeof out);
  EXPECT_TRUE(chart::name.get(rec.data(), out, sizeof out));
  EXPECT_STREQ(out, full);
  EXPECT_TRUE(chart::name.equals(rec.data(), full));
  // The bytes on either side of the field are untouched.
  EXPECT_EQ(rec[chart::name.off - 1], 0xAA);
  EXPECT_EQ(rec[chart::name.end()], 0xAA);

  // One character too many: refused, the stored name stays.
  EXPECT_FALSE(chart::name.set(rec.data(), "ABCDEFGHIJKLMNOPQRSTUVW"));
  EXPECT_TRUE(chart::name.equals(rec.data(), full));

  // A buffer without room for the terminator gets a terminated prefix and false.
  char small[22];
  // 22 bytes hold 21 characters and the terminator, one short of the stored name.
  EXPECT_FALSE(chart::name.get(rec.data(), small, sizeof small));
  EXPECT_EQ(std::strlen(small), 21u);

  // A shorter name pads the rest of the field with NULs.
  ASSERT_TRUE(chart::name.set(rec.data(), "AB"));
  // Covers bytes 135 to 154. Without the padding, the C to V of the earlier name would still
  // follow AB and be read as part of it.
  for (std::size_t i = chart::name.off + 2; i < chart::name.end(); ++i) EXPECT_EQ(rec[i], 0) << i;
  EXPECT_EQ(chart::name.length(rec.data()), 2u);
}

TEST(RecordAccess, UnalignedNumbersAreLittleEndian) {
  // Keeps the test meaningful: at an even offset the 16-bit access would no longer be an unaligned
  // one.
  static_assert(jix_body::posX.off % 2 == 1);
  std::vector<std::uint8_t> body(jix_body::kSize, 0xEE);
  jix_body::posX.set(body.data(), 0x1234);
  EXPECT_EQ(body[101], 0x34);
  EXPECT_EQ(body[102], 0x12);
  EXPECT_EQ(body[100], 0xEE);
  EXPECT_EQ(body[103], 0xEE);
  EXPECT_EQ(jix_body::posX.get(body.data()), 0x1234);

  static_assert(program::scopeValue1.off % 4 != 0);
  std::vector<std::uint8_t> rec(program::kSize, 0xEE);
  // A negative value also checks the sign: -2 is 0xFFFFFFFE, stored from byte 389 as FE FF FF FF.
  program::scopeValue1.set(rec.data(), -2);
  const std::array<std::uint8_t, 4> minusTwo{0xFE, 0xFF, 0xFF, 0xFF};
  EXPECT_TRUE(std::equal(minusTwo.begin(), minusTwo.end(), rec.begin() + 389));
  EXPECT_EQ(program::scopeValue1.get(rec.data()), -2);

  static_assert(jix_body::runSeqContainer.off % 8 != 0);
  // Eight different bytes, so any swap in the order shows: the lowest, 08, lands at 69 and the
  // highest, 01, at 76.
  jix_body::runSeqContainer.set(body.data(), 0x0102030405060708ull);
  EXPECT_EQ(body[69], 0x08);
  EXPECT_EQ(body[76], 0x01);
  EXPECT_EQ(body[77], 0xEE);  // the next field is untouched
  EXPECT_EQ(jix_body::runSeqContainer.get(body.data()), 0x0102030405060708ull);
}

}  // namespace
}  // namespace records_test
