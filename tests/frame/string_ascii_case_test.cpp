// The case-blind equality over the letters A to Z only, beside the one over
// the whole code page: the type and chart texts that use it keep the upper half
// of the code page as it is.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "dl_string.h"

namespace string_ascii_case_test {
namespace {

TEST(StringAsciiCase, LettersAToZOnlyOverTheWholeLength) {
  struct Case {
    std::string_view a, b;
    bool ascii;     // equalsAsciiNoCase
    bool codePage;  // dl_StringCompareNoCase == 0
  } cases[] = {
      {"EN", "en", true, true},
      {"False", "FALSE", true, true},
      {"false", "fals", false, false},         // lengths differ
      {"\xC4rger", "\xE4rger", false, true},   // Ä / ä: a pair in the code page only
      {"[x]", "{X}", false, false},            // '[' and '{' are 32 apart, yet no letters
      {"@", "`", false, false},
      {"", "", true, true},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(talvex::equalsAsciiNoCase(k.a, k.b), k.ascii) << k.a << " / " << k.b;
    EXPECT_EQ(talvex::equalsAsciiNoCase(k.b, k.a), k.ascii) << k.b << " / " << k.a;
    EXPECT_EQ(talvex::dl_StringCompareNoCase(std::string(k.a).c_str(), std::string(k.b).c_str()) == 0, k.codePage)
        << k.a << " / " << k.b;
  }
  // A zero inside a text counts as a byte like any other.
  EXPECT_FALSE(talvex::equalsAsciiNoCase(std::string_view("a\0b", 3), std::string_view("a\0c", 3)));
  EXPECT_TRUE(talvex::equalsAsciiNoCase(std::string_view("A\0B", 3), std::string_view("a\0b", 3)));
}

}  // namespace
}  // namespace string_ascii_case_test
