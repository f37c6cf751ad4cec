// Chart footers: the footer and footer-texts objects made and deleted with
// their texts, the texts read back, and a chart's path.
#include <cstring>
#include <string>

#include <records/footer.h>
#include <records/jix_body.h>
#include <talvex/gl_blocks.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/paras.h"

namespace footers_test {
namespace {

using tvtest::read;
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

class Footers : public tvtest::ParaChart {
 protected:
  // The footer object of the chart's body and its footer-texts object.
  std::pair<std::uint64_t, std::uint64_t> objects() {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(read(tms_ObjectRead(tx.h(), body, &r)).id, 0u);
    std::uint64_t footer = talvex::rec::jix_body::footerId.get(r);
    std::uint64_t texts = 0;
    if (footer) {
      EXPECT_EQ(read(tms_ObjectRead(tx.h(), footer, &r)).id, 0u);
      texts = talvex::rec::footer::textsId.get(r);
    }
    return {footer, texts};
  }
};

TEST_F(Footers, ObjectsLiveExactlyWhileTheirTextsDo) {
  // Only the first long text: both objects are made, the short texts stay empty.
  OutFooter in{};
  std::strcpy(in.long706, "long text");
  ASSERT_EQ(read(gl_FooterSet(chart, &in, kOwn)).id, 0u);
  auto [footer, texts] = objects();
  ASSERT_NE(footer, 0u);
  ASSERT_NE(texts, 0u);
  EXPECT_EQ(tvtest::kindOf(footer), OK_FOOTER);
  EXPECT_EQ(tvtest::kindOf(texts), OK_FOOTER_TEXTS);
  OutFooter out;
  ASSERT_EQ(read(gl_FooterGet(chart, &out, kOwn)).id, 0u);
  EXPECT_STREQ(out.long706, "long text");
  EXPECT_STREQ(out.short257[0], "");

  // Clearing the long group deletes the footer-texts object only.
  OutFooter shortOnly{};
  std::strcpy(shortOnly.short257[2], "short");
  std::strcpy(shortOnly.short809, "v1");
  ASSERT_EQ(read(gl_FooterSet(chart, &shortOnly, kOwn)).id, 0u);
  auto [footer2, texts2] = objects();
  EXPECT_EQ(footer2, footer);
  EXPECT_EQ(texts2, 0u);
  EXPECT_EQ(tvtest::kindOf(texts), 0u);
  ASSERT_EQ(read(gl_FooterGet(chart, &out, kOwn)).id, 0u);
  EXPECT_STREQ(out.short257[2], "short");
  EXPECT_STREQ(out.short809, "v1");
  EXPECT_STREQ(out.long706, "");

  // All empty deletes both; the owner's link is 0.
  OutFooter empty{};
  ASSERT_EQ(read(gl_FooterSet(chart, &empty, kOwn)).id, 0u);
  EXPECT_EQ(objects(), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));
  EXPECT_EQ(tvtest::kindOf(footer), 0u);
}

TEST_F(Footers, EveryFieldKeepsItsCharactersAndNoMore) {
  OutFooter in;
  std::memset(&in, 'x', sizeof in);  // no field is ended: each is cut to what is kept
  ASSERT_EQ(read(gl_FooterSet(pid, &in, kOwn)).id, 0u);
  // The caller's fields were normalised in place.
  EXPECT_EQ(std::string(in.short257[0]), std::string(32, 'x'));
  OutFooter out;
  std::memset(&out, 1, sizeof out);
  ASSERT_EQ(read(gl_FooterGet(pid, &out, kOwn)).id, 0u);
  EXPECT_EQ(out.path[0], '\0');  // a block type has no path
  struct Case {
    const char* text;
    std::size_t length;
  };
  for (const Case& k : {Case{out.short257[0], 32}, Case{out.short257[3], 32}, Case{out.short389[1], 27},
                        Case{out.short501[3], 15}, Case{out.short565, 12}, Case{out.short578, 28},
                        Case{out.short607[2], 7}, Case{out.short631[0], 9}, Case{out.short661[1], 8},
                        Case{out.short688[2], 5}, Case{out.long706, 49}, Case{out.short756, 15},
                        Case{out.short772, 15}, Case{out.short788, 20}, Case{out.short809, 4},
                        Case{out.long814[0], 40}, Case{out.long814[9], 40}}) {
    EXPECT_EQ(std::string(k.text), std::string(k.length, 'x')) << k.length;
  }
}

TEST_F(Footers, ChartPathAndWrongOwners) {
  OutFooter in{};
  std::strcpy(in.short257[0], "A");
  ASSERT_EQ(read(gl_FooterSet(chart, &in, kOwn)).id, 0u);
  OutFooter out;
  ASSERT_EQ(read(gld_FooterGet(chart, &out, kOwn)).id, 0u);
  char path[260] = {}, first[26] = {}, name[52] = {};
  std::uint8_t flag = 0;
  std::int32_t form = 2;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_LogicalPathGet(tx.h(), chart, &form, first, path, name, &flag, 1, 0)).id, 0u);
  }
  ASSERT_NE(path[0], '\0');
  EXPECT_EQ(std::string(out.path), std::string(path) + name);
  EXPECT_STREQ(out.short257[0], "A");

  std::string before = quassel_ctl_Dump();
  for (std::uint64_t wrong : {b1, body, b1In1, plant.cpu}) {
    EXPECT_EQ(read(gl_FooterSet(wrong, &in, kOwn)).id, RES_NOT_SUPPORTED) << wrong;
    EXPECT_EQ(read(gl_FooterGet(wrong, &out, kOwn)).id, RES_NOT_SUPPORTED) << wrong;
  }
  // A failure while the objects are made leaves nothing behind.
  OutFooter both{};
  std::strcpy(both.long814[3], "L");
  morrin_ctl_FailCall("srv_FooterCreate", 1, RES_NO_MEMORY);
  EXPECT_EQ(read(gl_FooterSet(chart, &both, kOwn)).id, RES_NO_MEMORY);
  morrin_ctl_Reset();
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

}  // namespace
}  // namespace footers_test
