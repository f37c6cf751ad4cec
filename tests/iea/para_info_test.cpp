// One parameter in the import/export client's views, read and written.
#include <cstring>
#include <string>

#include <talvex/iea.h>
#include <talvex/jix_editing.h>

#include "morrin/core/control.h"
#include "support/connections.h"
#include "support/exchange.h"
#include "support/fixture.h"
#include "support/paras.h"

namespace para_info_test {
namespace {

using tvtest::read;

// Supplies the exchange chart's objects, such as b2In1 and b1, through the base class. The helpers
// below build a request, read a stored comment without going through the info records, and count
// notices.
class ParaInfo : public tvtest::ExchangeChart {
 protected:
  // With every byte zero, all set flags and changeNotice are off and all texts are empty, so a
  // test asks only for what it then switches on.
  static InPtvParaInfo blank() {
    InPtvParaInfo in;
    std::memset(&in, 0, sizeof in);
    return in;
  }
  // The parameter's own comment, as the server keeps it.
  static std::string commentOf(std::uint64_t para) {
    tvtest::Tx tx(TM_READ);
    // Zeroed so that a failed read, which EXPECT_EQ reports without stopping, still returns a
    // terminated string.
    char text[SRV_COMMENT_SIZE] = {};
    EXPECT_EQ(rms_ErrorIdGet(srv_ObjectCommentGet(tx.h(), para, text)), 0u);
    return text;
  }
  // The search resumes one character after each hit, so overlapping hits count too: "aa" occurs
  // twice in "aaa". The text searched for must not be empty, since that would match at every
  // position.
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(ParaInfo, SetThenReadInTheViews) {
  InPtvParaInfo in = blank();
  // Each value travels with its own set flag, and one call carries all four.
  in.setIeaId = 1;
  in.ieaId = 77;
  in.setComment = 1;
  std::strcpy(in.comment, "pin comment");
  in.setPtvName = 1;
  std::strcpy(in.ptvName, "PN");
  in.setPtvCategory = 1;
  std::strcpy(in.ptvCategory, "CAT");
  in.setValue = 1;
  std::strcpy(in.value, "2.5");
  ASSERT_EQ(read(iea_PtvParaInfoSet(b2In1, &in, TV_OWN_TRANSACTION)).id, RES_OK);

  OutPtvParaInfo out;
  ASSERT_EQ(read(iea_PtvParaInfoGet(b2In1, 1, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(out.infoKind, 1);
  EXPECT_STREQ(out.name, "IN1");
  // Checked against the server's own copy, so the test does not rely on the Get call alone to
  // confirm what Set stored.
  EXPECT_EQ(commentOf(b2In1), "pin comment");
  EXPECT_EQ(out.part.k1.ieaId, 77);
  EXPECT_EQ(out.part.k1.direction, 1);
  EXPECT_STREQ(out.part.k1.value, "2.5");
  EXPECT_NE(std::string(out.part.k1.path).find("B2.IN1"), std::string::npos);

  // The kind passed to the call decides which member of part may be read: k1 for kind 1, k3 for
  // kind 3.
  ASSERT_EQ(read(iea_PtvParaInfoGet(b2In1, 3, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_STREQ(out.part.k3.ptvName, "PN");
  EXPECT_STREQ(out.part.k3.ptvCategory, "CAT");
  EXPECT_EQ(out.part.k3.direction, 1);

  // Info kinds without a part: the common fields only.
  for (int kind : {2, 5}) {
    // The non-zero fill makes the zero check below meaningful: zeros in part must have been
    // written by the call, not left over from before.
    std::memset(&out, 0x5A, sizeof out);
    ASSERT_EQ(read(iea_PtvParaInfoGet(b2In1, kind, &out, TV_OWN_TRANSACTION)).id, RES_OK);
    EXPECT_EQ(out.infoKind, kind);
    EXPECT_STREQ(out.name, "IN1");
    bool partZero = true;
    // Folds all bytes into one flag, so a failure is reported once per kind rather than once per
    // byte.
    for (std::uint8_t b : out.part.space) partZero = partZero && b == 0;
    EXPECT_TRUE(partZero) << kind;
  }
  // b1 is no parameter, so both directions must refuse it, even though the request still holds the
  // valid fields from above.
  EXPECT_EQ(read(iea_PtvParaInfoGet(b1, 1, &out, TV_OWN_TRANSACTION)).id, RES_NOT_PARA);
  EXPECT_EQ(read(iea_PtvParaInfoSet(b1, &in, TV_OWN_TRANSACTION)).id, RES_NOT_PARA);
}

TEST_F(ParaInfo, ModifyNoticeOnlyWithTheFlag) {
  // Drops notices logged earlier, so the counts below cover only this test's calls.
  morrin_ctl_NoticesClear();
  InPtvParaInfo in = blank();
  in.setIeaId = 1;
  in.ieaId = 3;
  ASSERT_EQ(read(iea_PtvParaInfoSet(b2In1, &in, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(count(morrin_ctl_Notices(), "IEA_PTV_PARA_INFO_SET"), 0);
  // The same request goes out again with only this flag changed, so the count going from 0 to 1 is
  // due to the flag.
  in.changeNotice = 1;
  ASSERT_EQ(read(iea_PtvParaInfoSet(b2In1, &in, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(count(morrin_ctl_Notices(), "IEA_PTV_PARA_INFO_SET"), 1);
}

TEST_F(ParaInfo, RefusedValueSetsNothing) {
  std::uint64_t b2S = b2In1;  // a REAL
  morrin_ctl_NoticesClear();
  InPtvParaInfo in = blank();
  // The comment is acceptable by itself and shares the call with a bad value, which shows that the
  // request is applied as a whole or not at all.
  in.setComment = 1;
  std::strcpy(in.comment, "not kept");
  in.setValue = 1;
  // The largest finite 32-bit REAL is about 3.4e38, so this text is a well-formed number that
  // still does not fit.
  std::strcpy(in.value, "1e39");  // beyond a REAL
  in.changeNotice = 1;
  auto w = read(iea_PtvParaInfoSet(b2S, &in, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 65549u);
  EXPECT_EQ(w.location, 111);
  OutPtvParaInfo out;
  ASSERT_EQ(read(iea_PtvParaInfoGet(b2S, 3, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(commentOf(b2S), "");
  // Looks for the refused exponent instead of comparing with a fixed text, so the test does not
  // depend on the parameter's initial value.
  EXPECT_EQ(std::string(out.part.k3.value).find("e39"), std::string::npos) << out.part.k3.value;
  EXPECT_EQ(count(morrin_ctl_Notices(), "IEA_PTV_PARA_INFO_SET"), 0);

  // A text longer than its field: refused before any change.
  in = blank();
  in.setValue = 1;
  // Fills the whole array and leaves no terminating zero, which is how a text too long for its
  // field looks to the call.
  std::memset(in.value, '1', sizeof in.value);
  EXPECT_EQ(read(iea_PtvParaInfoSet(b2S, &in, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
}

TEST_F(ParaInfo, ConnectedElementShowsNoValue) {
  tvtest::wire(b2Out, sA);
  OutPtvParaInfo out;
  ASSERT_EQ(read(iea_PtvParaInfoGet(sA, 3, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_STREQ(out.part.k3.value, "");
  EXPECT_EQ(out.part.k3.valueLength, 0);
  EXPECT_EQ(out.part.k3.direction, 1);  // its structure's
  // sB is not wired here and serves as the contrast: its value and length must still be filled.
  ASSERT_EQ(read(iea_PtvParaInfoGet(sB, 3, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_STRNE(out.part.k3.value, "");
  EXPECT_NE(out.part.k3.valueLength, 0);
}

TEST_F(ParaInfo, RenameOnlyForChartInterfaceParameters) {
  std::uint64_t item = tvtest::makeInterfaceItem(c2, "X1", 1, SRV_DT_BOOL);
  InPtvParaInfo in = blank();
  in.setName = 1;
  std::strcpy(in.name, "X2");
  ASSERT_EQ(read(iea_PtvParaInfoSet(item, &in, TV_OWN_TRANSACTION)).id, RES_OK);
  OutPtvParaInfo out;
  ASSERT_EQ(read(iea_PtvParaInfoGet(item, 0, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_STREQ(out.name, "X2");
  // A block's parameter keeps its type's name.
  ASSERT_EQ(read(iea_PtvParaInfoSet(b1In1, &in, TV_OWN_TRANSACTION)).id, RES_OK);
  // The Set call above returns RES_OK although the name is not taken, so only reading it back
  // shows that the rename had no effect.
  ASSERT_EQ(read(iea_PtvParaInfoGet(b1In1, 0, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_STREQ(out.name, "IN1");
}

// The comment of the info records and of the parameter listing is the
// parameter's own, not its block's.
TEST_F(ParaInfo, ThePinsOwnCommentIsRead) {
  // Differs from the pin's comment and belongs to the block that owns the pin, so a mix-up of the
  // two would show in the checks below.
  char blockComment[81] = "the block's comment";
  ASSERT_EQ(read(jix_BlockCommSet(b2, blockComment, TV_OWN_TRANSACTION)).id, RES_OK);
  InPtvParaInfo in = blank();
  in.setComment = 1;
  std::strcpy(in.comment, "pin comment");
  ASSERT_EQ(read(iea_PtvParaInfoSet(b2In1, &in, TV_OWN_TRANSACTION)).id, RES_OK);
  OutPtvParaInfo out;
  for (int kind : {1, 3}) {
    // Refilled on each pass so that the comment read for kind 1 cannot satisfy the check for kind
    // 3.
    std::memset(&out, 0x5A, sizeof out);
    ASSERT_EQ(read(iea_PtvParaInfoGet(b2In1, kind, &out, TV_OWN_TRANSACTION)).id, RES_OK) << kind;
    EXPECT_STREQ(out.comment, "pin comment") << kind;
  }
  // This pin was given no comment, so an empty result shows that the block's comment is not used
  // as a substitute. The record still holds "pin comment" from the loop, so the call itself has to
  // clear it.
  ASSERT_EQ(read(iea_PtvParaInfoGet(b2Out, 3, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_STREQ(out.comment, "");

  OutIeaPara para;
  TvObjectId id = 0;
  bool seen = false;
  // The first call uses MODE_FIRST and later ones MODE_NEXT, with id kept between calls. Any
  // result but RES_OK ends the loop, whether end of list or error, so seen must confirm that b2In1
  // was reached.
  for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = read(iea_ParasGet(mode, b2, 1, &id, &para, TV_OWN_TRANSACTION)).id;
    if (e != RES_OK) break;
    if (id == b2In1) {
      seen = true;
      EXPECT_STREQ(para.comment, "pin comment");
    } else {
      EXPECT_STREQ(para.comment, "") << id;
    }
  }
  EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace para_info_test
