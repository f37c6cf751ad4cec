// Text blocks: creation, change, deletion, reading and the walks, in the
// fixed-record form and the form with the caller's buffer, on Jix charts, SFC
// charts and sequences.
#include <cstring>
#include <string>
#include <vector>

#include <talvex/gl_blocks.h>

#include <morrin/sfc/sfc_tree.h>

#include <quassel/deleted.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/paras.h"
#include "support/textblocks.h"

namespace text_blocks_test {
namespace {

using tvtest::read;
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

class TextBlocks : public tvtest::ParaChart {
 protected:
  void setChartNumberMax(std::uint16_t max) {
    tvtest::Tx tx;
    void* rec = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), chart, &rec)).id, 0u);
    std::memcpy(static_cast<std::uint8_t*>(rec) + 128, &max, 2);
    tx.commit();
  }
  OutTextBlockV5_2 v52(char* buffer, std::uint16_t length) {
    OutTextBlockV5_2 r{};
    r.buffer = buffer;
    r.length = length;
    return r;
  }
  // The ids a V5_2 walk delivers, with the end code of the walk.
  std::vector<std::uint64_t> walkV52(std::uint64_t start, std::uint16_t number, std::uint32_t* last = nullptr) {
    std::vector<std::uint64_t> ids;
    for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
      OutTextBlockV5_2 out = v52(nullptr, 0);
      std::uint64_t id = 0;
      auto w = read(gl_TextBlocksGetV5_2(mode, start, number, &out, &id, kOwn));
      if (last) *last = w.id;
      if (w.id != RES_OK && w.id != RES_LAST_ITEM_BLOCK) break;
      ids.push_back(id);
      if (ids.size() > 20) break;
    }
    return ids;
  }
};

TEST_F(TextBlocks, FieldsTravelThroughCreateSetAndGet) {
  OutTextBlock in{};
  std::strcpy(in.text, "Hello chart");
  in.value1 = 11;
  in.value2 = 12;
  in.readOnly = 77;  // ignored by the writers
  in.posX = 5;
  in.posY = 6;
  in.chartNumber = 1;
  in.textByte = 9;
  std::strcpy(in.field, "field text");
  in.value3 = 13;
  in.long1 = -14;
  in.long2 = 15;
  std::uint64_t id = 0;
  ASSERT_EQ(read(gl_TextBlockCreate(chart, &in, &id, kOwn)).id, 0u);
  ASSERT_EQ(tvtest::kindOf(id), OK_TEXT_BLOCK);

  OutTextBlock out;
  std::memset(&out, 0x55, sizeof out);
  ASSERT_EQ(read(gl_TextBlockGet(id, &out, kOwn)).id, 0u);
  EXPECT_STREQ(out.text, "Hello chart");
  EXPECT_EQ(out.value1, 11);
  EXPECT_EQ(out.value2, 12);
  EXPECT_EQ(out.readOnly, 0);
  EXPECT_EQ(out.posX, 5);
  EXPECT_EQ(out.posY, 6);
  EXPECT_EQ(out.chartNumber, 1);
  EXPECT_EQ(out.textByte, 9);
  EXPECT_STREQ(out.field, "field text");
  EXPECT_EQ(out.value3, 13);
  EXPECT_EQ(out.long1, -14);
  EXPECT_EQ(out.long2, 15);

  // The V5_2 reader sees the same fields.
  char buffer[32];
  OutTextBlockV5_2 o52 = v52(buffer, sizeof buffer);
  ASSERT_EQ(read(gl_TextBlockGetV5_2(id, &o52, kOwn)).id, 0u);
  EXPECT_EQ(o52.length, 11);
  EXPECT_EQ(std::string(buffer, 11), "Hello chart");
  EXPECT_EQ(o52.posX, 5);
  EXPECT_EQ(o52.chartNumber, 1);
  EXPECT_STREQ(o52.field, "field text");
  EXPECT_EQ(o52.long1, -14);

  // The V5_2 setter writes every field, the overlap position too.
  char text[] = "second";
  OutTextBlockV5_2 set = v52(text, 6);
  set.posX = 50;
  set.overlapPos = 3;
  std::strcpy(set.field, "F2");
  ASSERT_EQ(read(gl_TextBlockSetV5_2(id, &set, kOwn)).id, 0u);
  o52 = v52(buffer, sizeof buffer);
  ASSERT_EQ(read(gl_TextBlockGetV5_2(id, &o52, kOwn)).id, 0u);
  EXPECT_EQ(std::string(buffer, o52.length), "second");
  EXPECT_EQ(o52.posX, 50);
  EXPECT_EQ(o52.overlapPos, 3);
  EXPECT_STREQ(o52.field, "F2");
}

TEST_F(TextBlocks, LongTextsAreBoundedWhereTheirFieldIs) {
  std::string long300(300, 'a');
  for (int i = 0; i < 300; ++i) long300[i] = static_cast<char>('a' + i % 26);
  OutTextBlockV5_2 in = v52(long300.data(), 300);
  std::uint64_t id = 0;
  ASSERT_EQ(read(gl_TextBlockCreateV5_2(chart, &in, &id, kOwn)).id, 0u);

  // The walk with size 0 asks for the length.
  OutTextBlockV5_2 out = v52(nullptr, 0);
  std::uint64_t got = 0;
  ASSERT_EQ(read(gl_TextBlocksGetV5_2(MODE_FIRST, chart, 0xFFFF, &out, &got, kOwn)).id, RES_LAST_ITEM_BLOCK);
  EXPECT_EQ(got, id);
  EXPECT_EQ(out.length, 300);

  // A 100-byte buffer takes 100 characters and no more.
  char buffer[104];
  std::memset(buffer, 'Z', sizeof buffer);
  out = v52(buffer, 100);
  ASSERT_EQ(read(gl_TextBlockGetV5_2(id, &out, kOwn)).id, 0u);
  EXPECT_EQ(out.length, 100);
  EXPECT_EQ(std::string(buffer, 100), long300.substr(0, 100));
  EXPECT_EQ(std::string(buffer + 100, 4), "ZZZZ");
  // The single reader does not answer sizes.
  out = v52(buffer, 0);
  ASSERT_EQ(read(gl_TextBlockGetV5_2(id, &out, kOwn)).id, 0u);
  EXPECT_EQ(out.length, 0);

  // The fixed record takes 256 characters, terminated.
  OutTextBlock fixed;
  ASSERT_EQ(read(gl_TextBlockGet(id, &fixed, kOwn)).id, 0u);
  EXPECT_EQ(std::string(fixed.text), long300.substr(0, 256));

  // A fixed-record text that fills its field is stored as 256 characters;
  // an empty one sets the length 0.
  OutTextBlock set{};
  std::memset(set.text, 'q', sizeof set.text);
  ASSERT_EQ(read(gl_TextBlockSet(id, &set, kOwn)).id, 0u);
  std::uint8_t iterator[16] = {};
  std::uint64_t tb = 0;
  std::uint16_t length = 0;
  ASSERT_EQ(read(gl_TextBlockIdsGet(MODE_FIRST, chart, 0xFFFF, iterator, &tb, &length, kOwn)).id,
            RES_LAST_ITEM_BLOCK);
  EXPECT_EQ(length, 256);
  ASSERT_EQ(read(gl_TextBlockGet(id, &fixed, kOwn)).id, 0u);
  EXPECT_EQ(std::string(fixed.text), std::string(256, 'q'));
  set.text[0] = '\0';
  ASSERT_EQ(read(gl_TextBlockSet(id, &set, kOwn)).id, 0u);
  ASSERT_EQ(read(gl_TextBlockGet(id, &fixed, kOwn)).id, 0u);
  EXPECT_STREQ(fixed.text, "");
  ASSERT_EQ(read(gl_TextBlockIdsGet(MODE_FIRST, chart, 0xFFFF, iterator, &tb, &length, kOwn)).id,
            RES_LAST_ITEM_BLOCK);
  EXPECT_EQ(length, 0);
}

TEST_F(TextBlocks, TheCreationRecordCarriesTheCallersLength) {
  // The server makes the text block with the caller's length before the text
  // is set: where setting the text fails in a caller's transaction that the
  // caller commits, the text block keeps that length (its text still unset).
  std::string text(300, 'x');
  struct Case {
    const char* what;
    bool v60;
  };
  for (const Case& c : {Case{"V5_2", false}, Case{"V6_0", true}}) {
    SCOPED_TRACE(c.what);
    const std::uint64_t fresh = tvtest::makeChart(plant.cpu, c.v60 ? "LEN60" : "LEN52");
    OutTextBlockV5_2 in = v52(text.data(), 300);
    std::uint64_t id = 0;
    TvTransaction t = 0;
    ASSERT_EQ(read(gl_TransactionBegin(&t, kOwn)).id, 0u);
    morrin_ctl_FailCall("srv_VarStringSet", 1, RES_NO_MEMORY);
    const tvtest::Word w = read(c.v60 ? gl_TextBlockCreateV6_0(fresh, &in, &id, t)
                                      : gl_TextBlockCreateV5_2(fresh, &in, &id, t));
    morrin_ctl_Reset();
    EXPECT_EQ(w.id, RES_NO_MEMORY);
    ASSERT_EQ(read(gl_TransactionCommit(t)).id, 0u);
    std::uint8_t iterator[16] = {};
    std::uint64_t left = 0;
    std::uint16_t length = 0;
    ASSERT_EQ(read(gl_TextBlockIdsGet(MODE_FIRST, fresh, 0xFFFF, iterator, &left, &length, kOwn)).id,
              RES_LAST_ITEM_BLOCK);
    EXPECT_EQ(length, 300);
  }
}

TEST_F(TextBlocks, WalkByChartNumber) {
  setChartNumberMax(4);
  std::uint64_t t1 = tvtest::makeTextBlock(chart, 1, 1, 1, "one");
  std::uint64_t t2 = tvtest::makeTextBlock(chart, 2, 1, 1, "two");
  std::uint64_t t3 = tvtest::makeTextBlock(chart, 2, 1, 1, "three");
  struct Case {
    std::uint16_t number;
    std::vector<std::uint64_t> ids;
    std::uint32_t lastCode;  // the code that comes with the last delivery
  };
  for (const Case& k : std::vector<Case>{{2, {t2, t3}, RES_LAST_ITEM_BLOCK},
                                         {1, {t1}, RES_OK},
                                         {0xFFFF, {t1, t2, t3}, RES_LAST_ITEM_BLOCK},
                                         {3, {}, 0}}) {
    std::vector<std::uint64_t> ids;
    std::vector<std::string> texts;
    std::uint32_t lastCode = 0;
    for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
      OutTextBlock out;
      std::uint64_t id = 0;
      auto w = read(gl_TextBlocksGet(mode, chart, k.number, &out, &id, kOwn));
      if (w.id == RES_NO_BLOCK) {
        EXPECT_EQ(id, 0u);
        break;
      }
      ASSERT_TRUE(w.id == RES_OK || w.id == RES_LAST_ITEM_BLOCK) << std::hex << w.id;
      ids.push_back(id);
      texts.push_back(out.text);
      lastCode = w.id;
      if (w.id == RES_LAST_ITEM_BLOCK) break;
    }
    EXPECT_EQ(ids, k.ids) << k.number;
    if (!k.ids.empty()) {
      EXPECT_EQ(lastCode, k.lastCode) << k.number;
    }
  }
  // The V5_2 walk compares chart numbers alike.
  EXPECT_EQ(walkV52(chart, 2), (std::vector<std::uint64_t>{t2, t3}));

  // A number past the chart's maximum.
  OutTextBlock out;
  std::uint64_t id = 0;
  auto w = read(gl_TextBlocksGet(MODE_FIRST, chart, 5, &out, &id, kOwn));
  EXPECT_EQ(w.id, RES_OUT_OF_RANGE);
  std::uint32_t last = 0;
  EXPECT_TRUE(walkV52(chart, 5, &last).empty());
  EXPECT_EQ(last, RES_OUT_OF_RANGE);
  std::uint8_t iterator[16] = {};
  std::uint16_t length = 0;
  EXPECT_EQ(read(gl_TextBlockIdsGet(MODE_FIRST, chart, 5, iterator, &id, &length, kOwn)).id, RES_OUT_OF_RANGE);
}

TEST_F(TextBlocks, DeleteAndWrongKinds) {
  std::uint64_t t1 = tvtest::makeTextBlock(chart, 0, 1, 1, "x");
  std::uint64_t t2 = tvtest::makeTextBlock(chart, 0, 1, 1, "y");
  ASSERT_EQ(read(gl_TextBlockDelete(t1, kOwn)).id, 0u);
  EXPECT_EQ(tvtest::kindOf(t1), 0u);
  EXPECT_EQ(walkV52(chart, 0xFFFF), (std::vector<std::uint64_t>{t2}));

  std::string before = quassel_ctl_Dump();
  OutTextBlock fixed{};
  OutTextBlockV5_2 rec = v52(nullptr, 0);
  std::uint64_t id = 0;
  for (std::uint64_t wrong : {b1, body}) {
    EXPECT_EQ(read(gl_TextBlockDelete(wrong, kOwn)).id, RES_NOT_CHART) << wrong;
    EXPECT_EQ(read(gl_TextBlockSet(wrong, &fixed, kOwn)).id, RES_NOT_CHART) << wrong;
    EXPECT_EQ(read(gl_TextBlockGet(wrong, &fixed, kOwn)).id, RES_NOT_CHART) << wrong;
    EXPECT_EQ(read(gl_TextBlockSetV5_2(wrong, &rec, kOwn)).id, RES_NOT_CHART) << wrong;
    EXPECT_EQ(read(gl_TextBlockGetV5_2(wrong, &rec, kOwn)).id, RES_NOT_CHART) << wrong;
  }
  // A deleted text block keeps its kind: the server finds nothing to change
  // and the store's read says the object is gone.
  EXPECT_EQ(read(gl_TextBlockDelete(t1, kOwn)).id, RES_NOT_FOUND);
  EXPECT_EQ(read(gl_TextBlockSet(t1, &fixed, kOwn)).id, RES_NOT_FOUND);
  EXPECT_EQ(read(gl_TextBlockGet(t1, &fixed, kOwn)).id, TMS_OBJECT_DELETED);
  EXPECT_EQ(read(gl_TextBlockSetV5_2(t1, &rec, kOwn)).id, RES_NOT_FOUND);
  EXPECT_EQ(read(gl_TextBlockGetV5_2(t1, &rec, kOwn)).id, TMS_OBJECT_DELETED);
  for (std::uint64_t wrong : {b1, body, t2}) {
    EXPECT_EQ(read(gl_TextBlockCreate(wrong, &fixed, &id, kOwn)).id, RES_NOT_CHART) << wrong;
    EXPECT_EQ(read(gl_TextBlockCreateV5_2(wrong, &rec, &id, kOwn)).id, RES_NOT_CHART) << wrong;
    EXPECT_EQ(read(gl_TextBlockCreateV6_0(wrong, &rec, &id, kOwn)).id, RES_WRONG_CONTAINER) << wrong;
    EXPECT_EQ(read(gl_TextBlocksGetV5_2(MODE_FIRST, wrong, 0xFFFF, &rec, &id, kOwn)).id, RES_NOT_CHART) << wrong;
  }
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(TextBlocks, BadInputChangesNothing) {
  std::uint64_t t1 = tvtest::makeTextBlock(chart, 0, 1, 1, "keep");
  std::string before = quassel_ctl_Dump();
  std::uint64_t id = 0;
  // A length without a buffer.
  OutTextBlockV5_2 rec{};
  rec.length = 12;
  EXPECT_EQ(read(gl_TextBlockCreateV5_2(chart, &rec, &id, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gl_TextBlockCreateV6_0(chart, &rec, &id, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gl_TextBlockSetV5_2(t1, &rec, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gl_TextBlockGetV5_2(t1, &rec, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gl_TextBlocksGetV5_2(MODE_FIRST, chart, 0xFFFF, &rec, &id, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(quassel_ctl_Dump(), before);

  // MODE_NEXT after a walk ended (none begun) and modes that are neither.
  EXPECT_EQ(walkV52(chart, 0xFFFF).size(), 1u);
  OutTextBlockV5_2 out{};
  EXPECT_EQ(read(gl_TextBlocksGetV5_2(MODE_NEXT, chart, 0xFFFF, &out, &id, kOwn)).id, RES_INVALID_VALUE);
  OutTextBlock fixed;
  EXPECT_EQ(read(gl_TextBlocksGet(7, chart, 0xFFFF, &fixed, &id, kOwn)).id, RES_INVALID_VALUE);
  std::uint8_t iterator[16] = {};
  std::uint16_t length = 0;
  EXPECT_EQ(read(gl_TextBlockIdsGet(7, chart, 0xFFFF, iterator, &id, &length, kOwn)).id, RES_INVALID_VALUE);

  // A failure after the creation leaves nothing behind.
  char text[] = "abc";
  OutTextBlockV5_2 in{};
  in.buffer = text;
  in.length = 3;
  morrin_ctl_FailCall("srv_VarStringSet", 1, RES_NO_MEMORY);
  auto w = read(gl_TextBlockCreateV5_2(chart, &in, &id, kOwn));
  morrin_ctl_Reset();
  EXPECT_EQ(w.id, RES_NO_MEMORY);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

// An SFC chart whose body holds a step sequence and a named sequence.
class SfcTextBlocks : public TextBlocks {
 protected:
  void SetUp() override {
    TextBlocks::SetUp();
    sfc = tvtest::makeChart(plant.cpu, "SFC1", 0, 2);
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), sfc, &sfcBody)).id, 0u);
    // The cases build the body's elements themselves: the main sequence a new
    // chart starts with is taken away first.
    std::uint8_t cursor[8] = {};
    std::uint64_t main = 0;
    ASSERT_EQ(read(tms_PcLinkNext(tx.h(), MODE_FIRST, LK_ELEMENT, sfcBody, cursor, &main)).id, TMS_LINK_LAST);
    ASSERT_EQ(read(srv_TopoEleDeepDelete(tx.h(), main)).id, 0u);
    tx.commit();
  }
  // An element of a kind appended under parent (or put first).
  std::uint64_t element(std::uint16_t kind, std::uint64_t parent, bool first = false) {
    std::uint64_t id = object(kind, 64, parent);
    tvtest::Tx tx;
    EXPECT_EQ(read(tms_PcLinkInsert(tx.h(), LK_ELEMENT, id, first ? parent : 0, parent, 0)).id, 0u);
    tx.commit();
    return id;
  }
  std::uint64_t sfc = 0, sfcBody = 0;
};

TEST_F(SfcTextBlocks, CreationFindsTheSequenceOfAStepSequence) {
  // Triggers and actions are passed over: the sequence is the first element.
  element(OK_SEQ_TRIGGER, sfcBody);
  element(OK_ACTION, sfcBody);
  std::uint64_t seq = element(OK_SEQ, sfcBody);
  std::uint64_t sseq = element(OK_S_SEQ, sfcBody);
  char text[] = "in sequence";
  OutTextBlockV5_2 in = v52(text, 11);
  in.chartNumber = 7;
  std::uint64_t id = 0;
  ASSERT_EQ(read(gl_TextBlockCreateV6_0(sseq, &in, &id, kOwn)).id, 0u);
  std::uint64_t owner = 0;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(tms_PcLinkParentGet(tx.h(), LK_TEXT_BLOCK, id, &owner)).id, 0u);
  }
  EXPECT_EQ(owner, seq);
  std::uint64_t direct = 0;
  ASSERT_EQ(read(gl_TextBlockCreateV6_0(seq, &in, &direct, kOwn)).id, 0u);
  // An SFC chart itself is no parent of the V6_0 creator.
  std::uint64_t none = 0;
  EXPECT_EQ(read(gl_TextBlockCreateV6_0(sfc, &in, &none, kOwn)).id, RES_WRONG_CONTAINER);

  // The walks from the chart reach the sequence; the id walk does not compare
  // chart numbers there, the V5_2 walk does.
  EXPECT_EQ(walkV52(sfc, 0xFFFF), (std::vector<std::uint64_t>{id, direct}));
  EXPECT_EQ(walkV52(sfc, 7), (std::vector<std::uint64_t>{id, direct}));
  EXPECT_TRUE(walkV52(sfc, 3).empty());
  std::vector<std::uint64_t> ids;
  std::uint8_t iterator[16] = {};
  for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t tb = 0;
    std::uint16_t length = 0;
    auto w = read(gl_TextBlockIdsGet(mode, sfc, 3, iterator, &tb, &length, kOwn));
    if (w.id != RES_OK && w.id != RES_LAST_ITEM_BLOCK) {
      EXPECT_EQ(w.id, RES_NO_BLOCK);
      break;
    }
    EXPECT_EQ(length, 11);
    ids.push_back(tb);
  }
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{id, direct}));
}

TEST_F(SfcTextBlocks, StepSequenceFirstLeavesTheBodyAndOtherElementsAreRefused) {
  std::uint64_t sseq = element(OK_S_SEQ, sfcBody);
  element(OK_SEQ, sfcBody);
  // A text block kept by the body itself, as the server makes one.
  std::uint64_t id = 0;
  {
    tvtest::Tx tx;
    std::uint8_t record[SRV_TBC_SIZE] = {};
    ASSERT_EQ(read(srv_TextBlockCreate(tx.h(), sfcBody, record, &id)).id, 0u);
    tx.commit();
  }
  // The walks from the chart and from the step sequence read the body.
  EXPECT_EQ(walkV52(sfc, 0xFFFF), (std::vector<std::uint64_t>{id}));
  EXPECT_EQ(walkV52(sseq, 0xFFFF), (std::vector<std::uint64_t>{id}));
  // The creator wants a sequence first: a step sequence there is refused.
  char text[] = "on body";
  OutTextBlockV5_2 in = v52(text, 7);
  std::uint64_t none = 0;
  std::string before = quassel_ctl_Dump();
  EXPECT_EQ(read(gl_TextBlockCreateV6_0(sseq, &in, &none, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(quassel_ctl_Dump(), before);

  element(OK_STEP, sfcBody, true);  // a step before any sequence
  std::uint32_t last = 0;
  EXPECT_TRUE(walkV52(sfc, 0xFFFF, &last).empty());
  EXPECT_EQ(last, RES_INVALID_VALUE);

  // A step sequence outside any SFC body.
  std::uint64_t loose = element(OK_S_SEQ, body);
  EXPECT_EQ(read(gl_TextBlockCreateV6_0(loose, &in, &none, kOwn)).id, RES_WRONG_CONTAINER);
  last = 0;
  EXPECT_TRUE(walkV52(loose, 0xFFFF, &last).empty());
  EXPECT_EQ(last, RES_NOT_CHART);
}

}  // namespace
}  // namespace text_blocks_test
