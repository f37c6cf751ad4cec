// Values of parameters: set and reset in the client's transactions, values
// that do not fit, plain and wired inputs, the value handed back.
#include "support/pins.h"

#include <cstring>
#include <string>

namespace pins_values_test {
namespace {

using tvtest::PinChart;
using tvtest::read;
using tvtest::valueOf;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

class PinValues : public PinChart {
 protected:
  // Sets a value text; the buffer the caller hands over is text.
  TvResult set(std::uint64_t para, std::string& text, std::int32_t unrestricted = 1,
               TvTransaction t = TV_OWN_TRANSACTION, std::int32_t notice = 0) {
    InParaValue request{notice, 1, text.data()};
    return jix_ParaValueSet(para, unrestricted, &request, t);
  }
};

TEST_F(PinValues, AbortKeepsTheOldValueAndCommitTheNew) {
  const std::uint64_t in1 = tvtest::paraOf(b1, "IN1");
  const std::string before = valueOf(in1);
  ASSERT_EQ(before, "0");
  for (bool commit : {false, true}) {
    TvTransaction t = 0;
    ASSERT_EQ(id(gl_TransactionBegin(&t, TV_OWN_TRANSACTION)), 0u);
    std::string five = "5";
    EXPECT_EQ(id(set(in1, five, 1, t)), 0u);
    EXPECT_EQ(valueOf(in1), "5");  // seen inside the transaction
    ASSERT_EQ(id(commit ? gl_TransactionCommit(t) : gl_TransactionAbort(t)), 0u);
    EXPECT_EQ(valueOf(in1), commit ? "5" : before) << (commit ? "commit" : "abort");
  }
}

TEST_F(PinValues, ValuesThatDoNotFitAreRefusedAndChangeNothing) {
  const std::uint64_t in1 = tvtest::paraOf(b1, "IN1");
  const std::uint64_t s = tvtest::paraOf(b1, "S");
  struct Case {
    std::uint64_t para;
    const char* text;
    std::uint32_t code;
  };
  for (const Case& k : {Case{in1, "40000", SRV_VALUE_RANGE}, Case{in1, "five", SRV_VALUE_SYNTAX},
                        Case{in1, "1.5", SRV_VALUE_SYNTAX}, Case{s, "much too long", SRV_VALUE_TOO_LONG}}) {
    const std::string dump = quassel_ctl_Dump();
    std::string text = k.text;
    TvResult r = set(k.para, text);
    EXPECT_EQ(read(r).id, k.code) << k.text;
    EXPECT_EQ(read(r).location, 24u) << k.text;
    EXPECT_EQ(read(r).function, 0x10C00);
    EXPECT_EQ(quassel_ctl_Dump(), dump) << "a refused value leaves everything as it was: " << k.text;
    EXPECT_EQ(text, k.text) << "the caller's text is not touched";
  }
  // A text longer than the 256 characters a value takes.
  std::string longText(300, '1');
  TvResult r = set(in1, longText);
  EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(r).location, 12u);
  EXPECT_EQ(valueOf(in1), "0");
}

TEST_F(PinValues, TheValueComesBackAsTheServerShowsItWhenItFits) {
  const std::uint64_t en = tvtest::paraOf(b1, "EN");
  std::string text = "TRUE";
  ASSERT_EQ(id(set(en, text)), 0u);
  EXPECT_STREQ(text.c_str(), "1");  // the tools' form of TRUE
  EXPECT_EQ(valueOf(en), "TRUE");
  // The tools' form of a REAL is longer than the text given: the caller's
  // buffer, whose size only that text tells, keeps it.
  const std::uint64_t x = tvtest::paraOf(b1, "X");
  std::string real = "1.5";
  ASSERT_EQ(id(set(x, real)), 0u);
  EXPECT_EQ(real, "1.5");
  EXPECT_EQ(valueOf(x), "1.5");
}

TEST_F(PinValues, PlainAndWiredInputs) {
  // An input takes a value while nothing feeds it; a wired one only from an
  // unrestricted set, which keeps the value for when it is unwired.
  const std::uint64_t in1 = tvtest::paraOf(b1, "IN1");
  const std::uint64_t out = tvtest::paraOf(b1, "OUT");
  std::string text = "3";
  ASSERT_EQ(id(set(in1, text, 0)), 0u);
  EXPECT_EQ(valueOf(in1), "3");
  text = "4";
  ASSERT_EQ(id(set(out, text, 0)), 0u);
  EXPECT_EQ(valueOf(out), "4");
  const std::uint64_t wire = tvtest::connect(tvtest::paraOf(b2, "OUT"), in1);
  text = "6";
  TvResult r = set(in1, text, 0);
  EXPECT_EQ(read(r).id, 65566u);
  EXPECT_EQ(read(r).location, 13u);
  ASSERT_EQ(id(set(in1, text, 1)), 0u);
  {
    tvtest::Tx tx;
    ASSERT_EQ(rms_ErrorIdGet(srv_ConnectionDelete(tx.h(), wire)), 0u);
    tx.commit();
  }
  EXPECT_EQ(valueOf(in1), "6");
  text = "7";
  ASSERT_EQ(id(set(in1, text, 0)), 0u);  // unwired again: settable
  EXPECT_EQ(valueOf(in1), "7");
}

TEST_F(PinValues, ResetGivesBackTheTypesValue) {
  const std::uint64_t in2 = tvtest::paraOf(b1, "IN2");
  ASSERT_EQ(valueOf(in2), "7");
  std::string text = "9";
  ASSERT_EQ(id(set(in2, text)), 0u);
  InParaValue reset{0, 0, nullptr};
  ASSERT_EQ(id(jix_ParaValueSet(in2, 0, &reset, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(valueOf(in2), "7");
  TvResult r = jix_ParaValueSet(in2, 0, &reset, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, SRV_COMMENT_RESET);  // already the type's
  EXPECT_EQ(read(r).location, 47u);
}

TEST_F(PinValues, NoticeAndBadRequests) {
  const std::uint64_t in1 = tvtest::paraOf(b1, "IN1");
  morrin_ctl_NoticesClear();
  std::string text = "2";
  ASSERT_EQ(id(set(in1, text, 1, TV_OWN_TRANSACTION, 1)), 0u);
  EXPECT_EQ(std::string(morrin_ctl_Notices()), std::to_string(in1) + " JIX_PARA_VALUE_SET\n");

  InParaValue other{0, 7, text.data()};
  TvResult r = jix_ParaValueSet(in1, 1, &other, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(r).location, 51u);
  r = jix_ParaValueSet(b1, 1, &other, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_PARA);
  EXPECT_EQ(read(r).location, 2u);
  r = jix_ParaValueSet(in1, 1, nullptr, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
  InParaValue noText{0, 1, nullptr};
  EXPECT_EQ(read(jix_ParaValueSet(in1, 1, &noText, TV_OWN_TRANSACTION)).location, 12u);
}

}  // namespace
}  // namespace pins_values_test
