// Chart reading: the blocks and nested charts of a Jix chart.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <records/block.h>
#include <records/block_type.h>
#include <records/jix_body.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace blocks_read_test {
namespace {

using tvtest::read;

// Checks how the contents of a chart are read through jix_BlocksGet, which hands out one object
// per call, and through jix_BlockGet, which reads one block by its id. The fixture plants a chart
// with B1 on chart number 0 and B2 on chart number 1, both of the same type. The tests then add
// blocks, texts, attributes or links in a transaction, commit it and read the result back. An
// iteration starts with MODE_FIRST and goes on with MODE_NEXT, and its position is kept between
// the calls on the reader's side. walk() runs such an iteration to its end and keeps the code of
// each call.
class BlocksRead : public tvtest::Fixture {
 protected:
  // The order of creation matters: the tests expect B1 before B2 in a walk. The positions are not
  // 0/0, because a block at 0/0 is reported as unplaced. The type's name is made unique, so the
  // tests compare just its first three letters.
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("ADD").c_str(),
                                 {{"IN", SRV_DT_INT}, {"EN", SRV_DT_BOOL}}, {{"OUT", SRV_DT_INT}});
    chart = tvtest::makeChart(plant.cpu, "Blocks");
    b1 = tvtest::makeBlock(chart, type, "B1", 0, 10, 20);
    b2 = tvtest::makeBlock(chart, type, "B2", 1, 30, 40);
  }

  // What one call of the iteration gave: the object it named, the name in its record and the
  // result code. The call that ends the iteration gets an item too, so a walk over two blocks
  // yields three items.
  struct Item {
    std::uint64_t object;
    std::string name;
    std::uint32_t code;
  };
  // Every call of one iteration with its code, up to the end.
  std::vector<Item> walk(std::uint64_t of, std::uint16_t chartNumber, std::int32_t copied = 0) {
    std::vector<Item> items;
    // The bound of 20 calls keeps a reader that does not reach its end from hanging the test. A
    // chart with 20 or more matching objects would be cut off here without its closing item.
    for (int mode = MODE_FIRST, i = 0; i < 20; mode = MODE_NEXT, ++i) {
      OutBlock out;
      // Reset before each call, so an object of 0 in the last item belongs to that call and is not
      // left over from the one before.
      TvObjectId object = 0, runGroup = 0, typeLink = 0;
      TvResult r = jix_BlocksGet(mode, of, chartNumber, copied, &object, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION);
      items.push_back({object, out.name, read(r).id});
      // RES_LAST_ITEM_BLOCK still delivers an object, so the walk goes on for one more call. That
      // call gives the code that ends the list, such as RES_NO_BLOCK.
      if (read(r).id != RES_OK && read(r).id != RES_LAST_ITEM_BLOCK) break;
    }
    return items;
  }

  tvtest::Plant plant;
  std::uint64_t type = 0, chart = 0, b1 = 0, b2 = 0;
};

// Chart number 0xFFFF takes in the objects of both chart numbers. B2 closes the chart and comes
// with RES_LAST_ITEM_BLOCK; the call after it finds nothing and leaves object at 0.
TEST_F(BlocksRead, WalksEveryChartNumberThenEnds) {
  auto items = walk(chart, 0xFFFF);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].object, b1);
  EXPECT_EQ(items[0].code, RES_OK);
  EXPECT_EQ(items[1].object, b2);
  EXPECT_EQ(items[1].code, RES_LAST_ITEM_BLOCK);
  EXPECT_EQ(items[2].code, RES_NO_BLOCK);
  EXPECT_EQ(items[2].object, 0u);
}

// With a chart number given, the last-item code depends on the chart's last object and not on the
// last match. B2 is both, so the walk over chart number 1 announces its end; the walk over 0
// cannot, as B2 still follows B1.
TEST_F(BlocksRead, OneChartNumber) {
  auto items = walk(chart, 1);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].object, b2);
  EXPECT_EQ(items[0].name, "B2");
  EXPECT_EQ(items[0].code, RES_LAST_ITEM_BLOCK);
  EXPECT_EQ(items[1].code, RES_NO_BLOCK);

  // The last object lies on another chart number: the last match comes with
  // RES_OK and the next call ends.
  items = walk(chart, 0);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].object, b1);
  EXPECT_EQ(items[0].code, RES_OK);
  EXPECT_EQ(items[1].code, RES_NO_BLOCK);
}

TEST_F(BlocksRead, ChartNumberLimits) {
  // The maximum itself is accepted, one above it is out of range.
  auto items = walk(chart, 1);
  EXPECT_EQ(items.front().code, RES_LAST_ITEM_BLOCK);
  OutBlock out;
  TvObjectId object = 0, runGroup = 0, typeLink = 0;
  TvResult r = jix_BlocksGet(MODE_FIRST, chart, 2, 0, &object, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_OUT_OF_RANGE);
  // The result carries the number of the reporting function beside the code, and callers can see
  // it, so it is checked as well.
  EXPECT_EQ(read(r).function, 0x10191);
}

// Reads B1 field by field. A field expected to be 0 or empty proves that the reader wrote it,
// since the record is filled with 0x77 beforehand.
TEST_F(BlocksRead, BlockRecord) {
  OutBlock out;
  std::memset(&out, 0x77, sizeof out);
  // Both ids start at 5 to tell a cleared output from an untouched one: typeLink must come back as
  // 0, runGroup must still be 5.
  TvObjectId object = 0, runGroup = 5, typeLink = 5;
  TvResult r = jix_BlocksGet(MODE_FIRST, chart, 0, 0, &object, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION);
  ASSERT_EQ(read(r).id, RES_OK);
  EXPECT_EQ(out.kind, 1);
  EXPECT_EQ(out.isChart, 0);
  EXPECT_STREQ(out.name, "B1");
  EXPECT_EQ(out.posX, 10);
  EXPECT_EQ(out.posY, 20);
  EXPECT_EQ(out.chartNumber, 0);
  EXPECT_EQ(out.posUndefined, 0);
  EXPECT_EQ(out.blockClass, 1);
  EXPECT_EQ(std::string(out.typeName).substr(0, 3), "ADD");
  // Two visible inputs on the input side, one output.
  EXPECT_EQ(out.ioExtent3, 2);
  EXPECT_EQ(out.ioExtent4, 1);
  // The lengths are those of the longest parameter name on each side: on the input side "IN" and
  // "EN" both have 2 characters, on the output side "OUT" has 3.
  EXPECT_EQ(out.paraTypeLen1, 2);  // "IN", "EN"
  EXPECT_EQ(out.paraTypeLen2, 3);  // "OUT"
  EXPECT_EQ(out.readBack, 1);      // the type has no "Y5_read_back"
  EXPECT_EQ(out.comment[0], '\0');
  EXPECT_EQ(out.typeLinkPresent, 0);
  EXPECT_EQ(typeLink, 0u);
  EXPECT_EQ(runGroup, 5u);  // no run-sequence element: left as it was
  EXPECT_EQ(out.generationState, 0);
}

// Shows which object each field is read from: mc and blockGroup from the block, mcBlock from the
// type, and readBack from both, with the type deciding.
TEST_F(BlocksRead, AttributesOfBlockAndType) {
  {
    tvtest::Tx tx;
    ASSERT_EQ(rms_ErrorIdGet(srv_AttrSet(tx.h(), b1, "Y5_m_c", "3")), 0u);
    ASSERT_EQ(rms_ErrorIdGet(srv_AttrSet(tx.h(), b1, "Y5_read_back", "1")), 0u);
    // The text has 26 letters and the record shows the first 24, so "Y" and "Z" are cut off.
    ASSERT_EQ(rms_ErrorIdGet(srv_AttrSet(tx.h(), b1, "Y5_block_group", "ABCDEFGHIJKLMNOPQRSTUVWXYZ")), 0u);
    ASSERT_EQ(rms_ErrorIdGet(srv_AttrSet(tx.h(), type, "Y5_read_back", "FALSE")), 0u);
    ASSERT_EQ(rms_ErrorIdGet(srv_AttrSet(tx.h(), type, "m_cBlock", "9")), 0u);
    // The commit comes before the read because jix_BlocksGet is called with TV_OWN_TRANSACTION and
    // does not take part in tx.
    tx.commit();
  }
  OutBlock out;
  TvObjectId object = 0, runGroup = 0, typeLink = 0;
  ASSERT_EQ(read(jix_BlocksGet(MODE_FIRST, chart, 0, 0, &object, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION)).id,
            RES_OK);
  EXPECT_EQ(out.mc, 3);
  EXPECT_EQ(out.mcBlock, 9);
  // The type's "FALSE" wins over the block's own value.
  EXPECT_EQ(out.readBack, 0);
  EXPECT_EQ(out.readBackValue, 0);
  EXPECT_STREQ(out.blockGroup, "ABCDEFGHIJKLMNOPQRSTUVWX");  // 24 characters
}

// The number attributes read as the server reads an attribute as a number
// (srv_AttrGet), by the walk and by the single-object reader alike: plain
// numbers, signs, spaces, trailing text, no digits, and values beyond 32 and
// 64 bits.
TEST_F(BlocksRead, AttributeNumbersAsTheServerReadsThem) {
  // The edges lie around the integer widths: 2147483648 is one above the largest 32-bit value and
  // -2147483649 one below the smallest. 4294967301 is 2^32 + 5 and would turn into 5 if its upper
  // half were dropped. 1234567890123456789 still fits 64 bits, 99999999999999999999 does not. The
  // last text is long, yet its value is just 42.
  const char* const texts[] = {"0",          "42",          "-17",          "+8",
                               "  12",       "7up",         "-",            "",
                               "0x1F",       "2147483648",  "-2147483649",  "4294967301",
                               "123456789012345678",        "-123456789012345678",
                               "1234567890123456789",       "99999999999999999999",
                               "-99999999999999999999",     "000000000000000000000042"};
  for (const char* text : texts) {
    SCOPED_TRACE(std::string("\"") + text + "\"");
    // The expected numbers are not written into the test. srv_AttrGet supplies them within the
    // transaction that stores the text, so the test demands agreement with the server and does not
    // itself say what "7up" or an overflowing text yields.
    std::int32_t mc = 0, mes = 0, readBack = 0, mcBlock = 0;
    {
      tvtest::Tx tx;
      for (const char* name : {"Y5_m_c", "Y5_mes", "Y5_read_back"})
        ASSERT_EQ(rms_ErrorIdGet(srv_AttrSet(tx.h(), b1, name, text)), 0u) << name;
      // m_cBlock is set on the type, where the reader looks for it; the other three attributes are
      // set on the block. Each round overwrites the texts of the round before.
      ASSERT_EQ(rms_ErrorIdGet(srv_AttrSet(tx.h(), type, "m_cBlock", text)), 0u);
      ASSERT_EQ(rms_ErrorIdGet(srv_AttrGet(tx.h(), b1, "Y5_m_c", &mc)), 0u);
      ASSERT_EQ(rms_ErrorIdGet(srv_AttrGet(tx.h(), b1, "Y5_mes", &mes)), 0u);
      ASSERT_EQ(rms_ErrorIdGet(srv_AttrGet(tx.h(), b1, "Y5_read_back", &readBack)), 0u);
      ASSERT_EQ(rms_ErrorIdGet(srv_AttrGet(tx.h(), type, "m_cBlock", &mcBlock)), 0u);
      tx.commit();
    }
    OutBlock walked, one;
    TvObjectId object = 0, runGroup = 0, typeLink = 0;
    ASSERT_EQ(read(jix_BlocksGet(MODE_FIRST, chart, 0, 0, &object, &runGroup, &typeLink, &walked,
                                 TV_OWN_TRANSACTION)).id,
              RES_OK);
    // Guards the comparison below: the expected values were read from B1, so the walk must have
    // delivered B1 as its first object on chart number 0.
    ASSERT_EQ(object, b1);
    ASSERT_EQ(read(jix_BlockGet(b1, &runGroup, &typeLink, &one, TV_OWN_TRANSACTION)).id, RES_OK);
    // Both readers must give the same numbers, so a change to how one of them parses a text has to
    // be made in the other too.
    for (const OutBlock* out : {&walked, &one}) {
      EXPECT_EQ(out->mc, mc);
      EXPECT_EQ(out->mes, mes);
      EXPECT_EQ(out->readBackValue, readBack);
      EXPECT_EQ(out->mcBlock, mcBlock);
    }
  }
}

// Texts that fill their stored fields arrive whole and terminated over an out
// full of other bytes; a block without a comment shows its type's.
TEST_F(BlocksRead, FullWidthTexts) {
  // The name has exactly 16 characters and both comments have 80. The type's comment ends in a
  // capital T, so a text that lost its last character differs from the expected one.
  const std::string name = "NAME_OF_16_CHARS";
  const std::string comment(80, 'c'), typeComment = std::string(79, 't') + "T";
  std::uint64_t b3 = tvtest::makeBlock(chart, type, name.c_str(), 0, 50, 60);
  {
    tvtest::Tx tx;
    void* w = nullptr;
    // tms_ObjectWrite hands out a pointer to the record, through which the field is set. The same
    // w then serves for the type, so the block's field must be set before the second call.
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), b3, &w)), 0u);
    ASSERT_TRUE(talvex::rec::block::comment.set(w, comment.c_str()));
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), type, &w)), 0u);
    ASSERT_TRUE(talvex::rec::block_type::comment.set(w, typeComment.c_str()));
    tx.commit();
  }
  // Two sources of the comment: b3 has one of its own, b1 has none and must show that of its type.
  struct Case {
    std::uint64_t block;
    std::string name, comment;
  } cases[] = {{b3, name, comment}, {b1, "B1", typeComment}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The walk's step that delivers the block, over an out full of other bytes.
    OutBlock walked, one;
    TvObjectId object = 0, runGroup = 0, typeLink = 0;
    // Walks until the wanted block turns up. For b3 that takes three steps, past B1 and B2; for b1
    // the first step is enough and the iteration stays unfinished, which the next MODE_FIRST must
    // cope with.
    for (int mode = MODE_FIRST, i = 0; i < 10 && object != c.block; mode = MODE_NEXT, ++i) {
      std::memset(&walked, 0x77, sizeof walked);
      std::uint32_t e =
          read(jix_BlocksGet(mode, chart, 0xFFFF, 0, &object, &runGroup, &typeLink, &walked, TV_OWN_TRANSACTION)).id;
      // b3 is the chart's last object and so comes with RES_LAST_ITEM_BLOCK, which counts as a
      // delivery here.
      ASSERT_TRUE(e == RES_OK || e == RES_LAST_ITEM_BLOCK) << e;
    }
    ASSERT_EQ(object, c.block);
    std::memset(&one, 0x77, sizeof one);
    ASSERT_EQ(read(jix_BlockGet(c.block, &runGroup, &typeLink, &one, TV_OWN_TRANSACTION)).id, RES_OK);
    for (const OutBlock* out : {&walked, &one}) {
      // strnlen stops at the end of the field. A missing terminator therefore shows as a text that
      // is too long, and the check does not read on into the next field.
      EXPECT_EQ(std::string(out->name, strnlen(out->name, sizeof out->name)), c.name);
      EXPECT_EQ(std::string(out->comment, strnlen(out->comment, sizeof out->comment)), c.comment);
      EXPECT_EQ(out->typeName[sizeof out->typeName - 1], '\0');
      EXPECT_EQ(std::string(out->typeName).substr(0, 3), "ADD");
      // The fields are cleared beyond their texts.
      EXPECT_EQ(std::memcmp(out->comment + c.comment.size(), std::string(sizeof out->comment - c.comment.size(), '\0').data(),
                            sizeof out->comment - c.comment.size()),
                0);
      // The block has no Y5_block_group attribute, so the field must be emptied and not keep the
      // 0x77 bytes.
      EXPECT_EQ(out->blockGroup[0], '\0');
    }
  }
}

// Texts that end on either side of the eight-byte words the walk reads them
// in, with bytes above 0x7F, arrive whole, with their fields cleared beyond
// them; a block without a comment shows its type's.
TEST_F(BlocksRead, TextsEndingAroundWordEdges) {
  // Lengths of 8, 23 and 24 characters: the first and last end exactly on an eight-byte edge, the
  // middle one a byte before it.
  const std::string type8 = "TYPE0008", type23 = "TYPE_OF_23_CHARACTERS_X", type24 = type23 + "Y";
  // The literals are split after \x80 because a hex escape takes in as many hex digits as follow,
  // and "abcdef" consists of nothing else. The first comment has 9 bytes, one past a word; the
  // second has 8 and fills a word exactly.
  const std::string comment9 = "\xC4\xD6\x80" "abcdef", comment8 = "\xFF\x01\x7F\x80wxyz";
  // The ids are filled in by the loop below. This has to happen before the blocks are made, as the
  // cases refer to these entries and take the id from there.
  struct Type {
    std::string name, comment;
    std::uint64_t id;
  } types[] = {{type8, comment9, 0}, {type23, "", 0}, {type24, comment8, 0}};
  for (Type& y : types) y.id = tvtest::makeBlockType(plant.cpu, y.name.c_str(), {{"IN", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}});
  // The names have 7, 8, 9, 15, 1 and 16 characters. The comments shown have 9, 8, 1, 16, 79 and 7
  // bytes, the first two of them taken from the types. The type without a comment is used just for
  // blocks that have their own, so an expected comment is not empty in any case.
  struct Case {
    std::string name;
    const Type& type;
    std::string comment;  // the block's own ("": its type's shows)
    std::uint64_t block;
  } cases[] = {
      {"NAME7CH", types[0], "", 0},
      {"NAME8CHR", types[2], "", 0},
      {"NAME9CHRS", types[1], "\x80", 0},
      {"NAME_OF_15_CHRS", types[0], "\xE9" "bcdefghijklmnop", 0},
      {"B", types[1], std::string(79, '\xB5'), 0},
      {"NAME_16_CHARS_AB", types[2], std::string(7, 'q'), 0},
  };
  std::uint16_t x = 50;
  // x grows by 20 before each block is made, so the six blocks stand at 70, 90 and so on up to
  // 170, none of them at 0/0.
  for (Case& c : cases) c.block = tvtest::makeBlock(chart, c.type.id, c.name.c_str(), 0, x += 20, 80);
  {
    tvtest::Tx tx;
    void* w = nullptr;
    for (const Case& c : cases) {
      ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), c.block, &w)), 0u);
      ASSERT_TRUE(talvex::rec::block::comment.set(w, c.comment.c_str()));
    }
    for (const Type& y : types) {
      ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), y.id, &w)), 0u);
      ASSERT_TRUE(talvex::rec::block_type::comment.set(w, y.comment.c_str()));
    }
    tx.commit();
  }
  // A field as its text and NULs to its end.
  auto padded = [](const std::string& text, std::size_t size) { return text + std::string(size - text.size(), '\0'); };
  // One walk collects the records of the whole chart by object id, B1 and B2 included. That makes
  // eight blocks, well within the bound of 20 calls.
  std::map<std::uint64_t, OutBlock> walked;
  TvObjectId object = 0, runGroup = 0, typeLink = 0;
  for (int mode = MODE_FIRST, i = 0; i < 20; mode = MODE_NEXT, ++i) {
    // Each call gets a freshly filled record, so bytes that one step cleared cannot hide what the
    // next one failed to write.
    OutBlock out;
    std::memset(&out, 0x77, sizeof out);
    std::uint32_t e =
        read(jix_BlocksGet(mode, chart, 0xFFFF, 0, &object, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION)).id;
    ASSERT_TRUE(e == RES_OK || e == RES_LAST_ITEM_BLOCK) << e;
    walked[object] = out;
    // Leaves right after the last block was stored. A further call would return RES_NO_BLOCK and
    // fail the assertion above.
    if (e == RES_LAST_ITEM_BLOCK) break;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(walked.count(c.block), 1u);
    OutBlock one;
    std::memset(&one, 0x77, sizeof one);
    ASSERT_EQ(read(jix_BlockGet(c.block, &runGroup, &typeLink, &one, TV_OWN_TRANSACTION)).id, RES_OK);
    // The same rule as in the reader: a block's own comment wins, and an empty one gives way to
    // that of the type.
    const std::string comment = c.comment.empty() ? c.type.comment : c.comment;
    for (const OutBlock* out : {&walked[c.block], &one}) {
      // The whole field is compared, embedded NULs included, so a stray byte behind the text fails
      // the test. padded() needs a text no longer than the field; otherwise the unsigned
      // subtraction wraps round to a huge length.
      EXPECT_EQ(std::string(out->name, sizeof out->name), padded(c.name, sizeof out->name));
      EXPECT_EQ(std::string(out->typeName, sizeof out->typeName), padded(c.type.name, sizeof out->typeName));
      EXPECT_EQ(std::string(out->comment, sizeof out->comment), padded(comment, sizeof out->comment));
    }
  }
}

// A chart inside a chart is delivered by the same iteration as the blocks, in its place among
// them. It is told apart by kind 3 and isChart 1, where a block has 1 and 0.
TEST_F(BlocksRead, NestedChartIsReportedWithItsChartId) {
  ChartCreateInputV804 in;
  // Clears the fields that are not set below. Among them is the graphic type, whose 0 is what the
  // reader later reports as 2.
  std::memset(&in, 0, sizeof in);
  std::strcpy(in.name, "Nested");
  std::strcpy(in.comment, "inside");
  in.kind = 1;
  in.posX = 7;
  in.posY = 8;
  in.chartNumber = 1;
  TvObjectId nested = 0;
  ASSERT_EQ(gl_ChartCreateV804(plant.cpu, chart, &in, &nested, TV_OWN_TRANSACTION), 0u);
  auto items = walk(chart, 1);
  // B2, the nested chart and the closing call. B2 is no longer the chart's last object.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1].object, nested);
  EXPECT_EQ(items[1].name, "Nested");

  OutBlock out;
  TvObjectId object = 0, runGroup = 9, typeLink = 9;
  ASSERT_EQ(read(jix_BlocksGet(MODE_FIRST, chart, 1, 0, &object, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION)).id,
            RES_OK);
  ASSERT_EQ(read(jix_BlocksGet(MODE_NEXT, chart, 1, 0, &object, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION)).id,
            RES_LAST_ITEM_BLOCK);
  EXPECT_EQ(object, nested);
  EXPECT_EQ(out.kind, 3);
  EXPECT_EQ(out.isChart, 1);
  EXPECT_EQ(out.posX, 7);
  EXPECT_EQ(out.posY, 8);
  EXPECT_EQ(out.graphicType, 2);  // 0 in the body reads as 2
  EXPECT_STREQ(out.comment, "inside");
  // The call for B2 leaves runGroup alone, as B2 has no run-sequence element, so it is the call
  // for the nested chart that turns the 9 into 0.
  EXPECT_EQ(runGroup, 0u);
  EXPECT_EQ(typeLink, 0u);
}

// A block whose marker is 1 is passed over unless the caller sets the copied argument, here the
// third one of walk().
TEST_F(BlocksRead, VirtualObjectsOnlyWhenCopied) {
  std::uint64_t copy = tvtest::makeBlock(chart, type, "B3", 0);
  {
    tvtest::Tx tx;
    void* rec = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), copy, &rec)), 0u);
    talvex::rec::block::marker.set(rec, 1);  // virtual
    tx.commit();
  }
  EXPECT_EQ(walk(chart, 0xFFFF).size(), 3u);     // B1, B2, end
  EXPECT_EQ(walk(chart, 0xFFFF, 1).size(), 4u);  // B1, B2, B3, end
}

// An empty chart is no error: the first call already returns RES_NO_BLOCK. The calls after it are
// refused, and the dump taken before and after shows that they left nothing behind.
TEST_F(BlocksRead, EmptyChartAndBadInput) {
  std::uint64_t empty = tvtest::makeChart(plant.cpu, "Empty");
  auto items = walk(empty, 0xFFFF);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].code, RES_NO_BLOCK);

  OutBlock out;
  TvObjectId object = 0, runGroup = 0, typeLink = 0;
  std::string before = quassel_ctl_Dump();
  // A block is given where a chart is expected. walk() has run its iteration to the end, so none
  // is open when the MODE_NEXT below is tried.
  EXPECT_EQ(read(jix_BlocksGet(MODE_FIRST, b1, 0xFFFF, 0, &object, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION)).id,
            RES_NOT_CHART);
  // The refused start left no iteration behind.
  EXPECT_EQ(read(jix_BlocksGet(MODE_NEXT, chart, 0xFFFF, 0, &object, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION)).id,
            RES_INVALID_VALUE);
  EXPECT_EQ(read(jix_BlocksGet(MODE_FIRST, chart, 0xFFFF, 0, nullptr, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION)).id,
            RES_INVALID_VALUE);
  EXPECT_EQ(read(jix_BlocksGet(MODE_FIRST, chart, 0xFFFF, 0, &object, &runGroup, &typeLink, nullptr, TV_OWN_TRANSACTION)).id,
            RES_INVALID_VALUE);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

// The number of linked message objects decides: with one, messageLinked is 1; with a second, the
// read of the same block fails with RES_INVALID_VALUE.
TEST_F(BlocksRead, MessageObjectsDecide) {
  // One message object: flagged; two: the block is refused.
  std::uint64_t m1 = object(OK_ALARM_MESSAGE, 64, b1);
  {
    tvtest::Tx tx;
    ASSERT_EQ(rms_ErrorIdGet(tms_PcLinkInsert(tx.h(), LK_BLOCK_MESSAGE, m1, 0, b1, 0)), 0u);
    tx.commit();
  }
  OutBlock out;
  // The trailing underscore keeps the fixture's object() callable, which is needed again further
  // down to make the second message object.
  TvObjectId object_ = 0, runGroup = 0, typeLink = 0;
  ASSERT_EQ(read(jix_BlocksGet(MODE_FIRST, chart, 0, 0, &object_, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION)).id,
            RES_OK);
  EXPECT_EQ(out.messageLinked, 1);
  std::uint64_t m2 = object(OK_ALARM_MESSAGE, 64, b1);
  {
    tvtest::Tx tx;
    ASSERT_EQ(rms_ErrorIdGet(tms_PcLinkInsert(tx.h(), LK_BLOCK_MESSAGE, m2, 0, b1, 0)), 0u);
    tx.commit();
  }
  EXPECT_EQ(read(jix_BlocksGet(MODE_FIRST, chart, 0, 0, &object_, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION)).id,
            RES_INVALID_VALUE);
}

// A position of 0/0 means that the block has not been placed. The block's record reports it
// through posUndefined and the chart's body through a count, which must agree.
TEST_F(BlocksRead, UnplacedBlocksAreCountedByTheirChart) {
  std::uint64_t loose = tvtest::makeBlock(chart, type, "Loose", 0, 0, 0);
  OutBlock out;
  TvObjectId object_ = 0, runGroup = 0, typeLink = 0;
  ASSERT_EQ(read(jix_BlocksGet(MODE_FIRST, chart, 0, 0, &object_, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION)).id,
            RES_OK);
  ASSERT_EQ(read(jix_BlocksGet(MODE_NEXT, chart, 0, 0, &object_, &runGroup, &typeLink, &out, TV_OWN_TRANSACTION)).id,
            RES_LAST_ITEM_BLOCK);
  EXPECT_EQ(object_, loose);
  EXPECT_EQ(out.posUndefined, 1);
  tvtest::Tx tx(TM_READ);
  // The count is not in the chart object itself but in the body that srv_ReplicationIdGet names
  // for it. B1 and B2 have positions, so the loose block alone makes it 1.
  std::uint64_t body = 0;
  ASSERT_EQ(rms_ErrorIdGet(srv_ReplicationIdGet(tx.h(), chart, &body)), 0u);
  const void* rec = nullptr;
  ASSERT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), body, &rec)), 0u);
  EXPECT_EQ(talvex::rec::jix_body::unplacedCount.get(rec), 1);
}

// A chart has no place in the run sequence and is refused by its kind. A block may have one but
// need not, so a block without an element is a success.
TEST_F(BlocksRead, RunSequencePositionNeedsABlockOrSfc) {
  TvObjectId task = 0, group = 0;
  OutProcSeqPos pos;
  EXPECT_EQ(read(jix_BlockMainProcSeqPosGet(chart, &task, &group, &pos, TV_OWN_TRANSACTION)).id, RES_WRONG_KIND);
  // The fill makes the checks below meaningful: the name must start with a terminator and
  // generationState must be 0, so these fields of pos may not keep 0x33 when the block has no
  // element.
  std::memset(&pos, 0x33, sizeof pos);
  // A block without a run-sequence element: RES_OK, nothing written.
  EXPECT_EQ(jix_BlockMainProcSeqPosGet(b1, &task, &group, &pos, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(task, 0u);
  EXPECT_EQ(pos.runTaskName[0], '\0');
  EXPECT_EQ(pos.generationState, 0);
}

}  // namespace
}  // namespace blocks_read_test
