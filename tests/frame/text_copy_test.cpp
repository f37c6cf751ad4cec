// The bounded text copies every module uses: a text cut into a zero-filled
// field, a text cut and terminated, and a whole text or a refusal. Each field
// starts filled with '#', so that a byte written where it should not be (or
// not written where it should be) shows in the comparison of the whole field.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "text_copy.h"

namespace text_copy_test {
namespace {

constexpr std::size_t kRoom = 8;

// The field as a string of all its bytes, a zero shown as '.'.
std::string bytes(const char* field, std::size_t size) {
  std::string s(field, size);
  for (char& c : s)
    if (c == '\0') c = '.';
  return s;
}

TEST(TextCopy, CutIntoAZeroFilledField) {
  struct Case {
    const char* what;
    const char* text;
    std::size_t size;
    std::size_t n;
    const char* field;  // all kRoom bytes afterwards
  } cases[] = {
      {"short text, rest zero", "ab", 6, 5, "ab....##"},
      {"cut at n", "abcdef", 6, 3, "abc...##"},
      {"n beyond the field: cut to size - 1", "abcdefgh", 6, 100, "abcde.##"},
      {"null text: field zero", nullptr, 6, 5, "......##"},
      {"empty field: nothing written", "abc", 0, 5, "########"},
  };
  for (const Case& k : cases) {
    char field[kRoom];
    std::memset(field, '#', sizeof field);
    talvex::copyText(field, k.size, k.text, k.n);
    EXPECT_EQ(bytes(field, sizeof field), k.field) << k.what;
  }
  // Without n, as much as the field holds.
  char field[kRoom];
  std::memset(field, '#', sizeof field);
  talvex::copyText(field, 6, "abcdefgh");
  EXPECT_EQ(bytes(field, sizeof field), "abcde.##");
}

TEST(TextCopy, ArrayFormTakesTheFieldSize) {
  char field[5];
  std::memset(field, '#', sizeof field);
  talvex::copyText(field, "abcdefg");
  EXPECT_EQ(bytes(field, sizeof field), "abcd.");
  talvex::copyText(field, "abcdefg", 2);
  EXPECT_EQ(bytes(field, sizeof field), "ab...");
}

TEST(TextCopy, CutAndTerminated) {
  // A source of four bytes without a terminator: the copy reads no further
  // than n (the sanitizer build catches a read past it).
  const char unterminated[4] = {'w', 'x', 'y', 'z'};
  struct Case {
    const char* what;
    const char* text;
    std::size_t n;
    const char* field;
  } cases[] = {
      {"short text: terminated, rest untouched", "ab", 5, "ab.#####"},
      {"cut at n and terminated", "abcdef", 3, "abc.####"},
      {"unterminated source read up to n", unterminated, 4, "wxyz.###"},
      {"null text: empty", nullptr, 5, ".#######"},
  };
  for (const Case& k : cases) {
    char field[kRoom];
    std::memset(field, '#', sizeof field);
    talvex::copyTerminated(field, k.text, k.n);
    EXPECT_EQ(bytes(field, sizeof field), k.field) << k.what;
  }
}

TEST(TextCopy, WholeTextOrRefused) {
  struct Case {
    const char* what;
    const char* text;
    std::size_t width;
    bool copied;
    const char* field;
  } cases[] = {
      {"fits, rest zero", "abc", 6, true, "abc...##"},
      {"width - 1 characters fit", "abcde", 6, true, "abcde.##"},
      {"width characters are refused, field zero", "abcdef", 6, false, "......##"},
      {"null text refused, field zero", nullptr, 6, false, "......##"},
  };
  for (const Case& k : cases) {
    char field[kRoom];
    std::memset(field, '#', sizeof field);
    EXPECT_EQ(talvex::copyFits(field, k.width, k.text), k.copied) << k.what;
    EXPECT_EQ(bytes(field, sizeof field), k.field) << k.what;
  }
  char four[4];
  EXPECT_TRUE(talvex::copyFits(four, "abc"));
  EXPECT_EQ(bytes(four, sizeof four), "abc.");
  EXPECT_FALSE(talvex::copyFits(four, "abcd"));
  EXPECT_EQ(bytes(four, sizeof four), "....");
}

}  // namespace
}  // namespace text_copy_test
