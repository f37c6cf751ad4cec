// String helpers.
#include <gtest/gtest.h>

#include <cstring>

#include "dl_string.h"

namespace string_test {
namespace {

using namespace talvex;

TEST(StringCopyN, PadsShortSourcesAndLeavesLongOnesUnterminated) {
  char buf[12];
  // The filler makes each written byte visible: "abc" must become three letters and five zeros,
  // and buf[8], just past the count, must keep its 'Z'.
  std::memset(buf, 'Z', sizeof buf);
  dl_StringCopyN(buf, "abc", 8);
  EXPECT_EQ(std::memcmp(buf, "abc\0\0\0\0\0", 8), 0);
  EXPECT_EQ(buf[8], 'Z');
  std::memset(buf, 'Z', sizeof buf);
  dl_StringCopyN(buf, "0123456789", 8);
  EXPECT_EQ(std::memcmp(buf, "01234567", 8), 0);
  EXPECT_EQ(buf[8], 'Z');  // no terminator written
}

TEST(StringCompare, CaseAndLength) {
  const struct {
    const char *a, *b;
    bool equal, equalNoCase;
  } cases[] = {
      {"Chart1", "Chart1", true, true},   {"Chart1", "CHART1", false, true}, {"Chart1", "Chart", false, false},
      {"\xC4rger", "\xE4rger", false, true},  // Ä / ä in the ANSI code page
      {"a\xD7", "a\xF7", false, false},       // × and ÷ are not a case pair
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dl_StringCompare(c.a, c.b) == 0, c.equal) << c.a << " " << c.b;
    EXPECT_EQ(dl_StringCompareNoCase(c.a, c.b) == 0, c.equalNoCase) << c.a << " " << c.b;
  }
  EXPECT_LT(dl_StringCompare("A", "B"), 0);
  EXPECT_GT(dl_StringCompare("b", "a"), 0);
  // 0x7F is 127 and 0x80 is 128; read as signed char the second would be -128 and the order would
  // turn round.
  EXPECT_LT(dl_StringCompare("\x7F", "\x80"), 0);  // bytes compare unsigned
  // The first five bytes are "Chart" in both; the sixth, '1' against '2', decides the next check.
  EXPECT_EQ(dl_StringCompareN("Chart1", "Chart2", 5), 0);
  EXPECT_NE(dl_StringCompareN("Chart1", "Chart2", 6), 0);
}

TEST(CodePage, AnsiToWideAndBack) {
  char16_t wide[16];
  EXPECT_EQ(dl_AnsiToWide(wide, "", 16), 0);
  EXPECT_EQ(wide[0], u'\0');
  // The answer counts characters without the terminator: six letters, a space and the euro sign
  // make 8.
  EXPECT_EQ(dl_AnsiToWide(wide, "M\xFC" "ller \x80", 16), 8);  // ü and the euro sign
  EXPECT_EQ(wide[1], u'\u00FC');
  EXPECT_EQ(wide[7], u'\u20AC');
  EXPECT_EQ(dl_AnsiToWide(wide, "toolong", 4), -1);
  // With room 0 the call only measures, so a null destination is accepted here.
  EXPECT_EQ(dl_AnsiToWide(nullptr, "abc", 0), 3);

  char ansi[16];
  std::memset(ansi, 'Z', sizeof ansi);
  EXPECT_EQ(dl_WideToAnsi(ansi, u"M\u00FCller \u20AC", 16), 8);
  EXPECT_STREQ(ansi, "M\xFCller \x80");
  // Filled again because the earlier conversion left 'M' in ansi[0], which would hide whether the
  // measuring call wrote.
  std::memset(ansi, 'Z', sizeof ansi);
  EXPECT_EQ(dl_WideToAnsi(ansi, u"abc", 0), 3);  // measures, writes nothing
  EXPECT_EQ(ansi[0], 'Z');
  EXPECT_EQ(dl_WideToAnsi(ansi, u"abcdef", 3), -1);
  EXPECT_EQ(dl_WideToAnsi(ansi, u"x\u4E2Dy", 16), 3);  // no such character: the default one
  EXPECT_STREQ(ansi, "x?y");
}

TEST(FileBaseName, PartAfterTheLastSeparator) {
  const struct {
    const char *path, *base;
  } cases[] = {{"a/b\\c:d", "d"}, {"dir/sub/", ""}, {"name.cpp", "name.cpp"}, {"C:file", "file"}, {"x\\y", "y"}};
  char out[64];
  // Slash, backslash and colon all separate: in "a/b\c:d" the colon comes last, leaving "d", while
  // a trailing slash leaves an empty name.
  for (const auto& c : cases) EXPECT_STREQ(dl_FileBaseNameCopy(out, c.path), c.base) << c.path;
}

}  // namespace
}  // namespace string_test
