// The store's string functions that cut a library path: the last position of
// a substring and cutting a text to a length.
#include <gtest/gtest.h>

#include <cstring>

#include <quassel.h>
#include <talvex/results.h>

namespace string_functions_test {
namespace {

TEST(StoreStrings, LastPositionOfASubstring) {
  struct Case {
    const char* text;
    const char* sub;
    std::uint32_t answer;
    std::int32_t position;
  };
  const Case cases[] = {
      {"P\\ES_GLOB\\A\\ES_GLOB\\B", "\\ES_GLOB\\", 0, 11},  // the last of two
      {"P\\ES_GLOB\\", "\\ES_GLOB\\", 0, 1},
      {"\\ES_LOC\\", "\\ES_LOC\\", 0, 0},
      {"P\\LIB", "\\ES_GLOB\\", TMS_NOT_FOUND_SUBSTRING, -1},
      {"", "x", TMS_NOT_FOUND_SUBSTRING, -1},
      {"abc", "", TMS_BAD_ARGUMENT, 99},  // an empty substring is refused, the position untouched
  };
  for (const Case& k : cases) {
    std::int32_t position = 99;
    EXPECT_EQ(rms_ErrorIdGet(rms_SubStringLastPosGet(k.text, k.sub, &position)), k.answer) << k.text;
    EXPECT_EQ(position, k.position) << k.text;
  }
  std::int32_t position = 0;
  EXPECT_EQ(rms_ErrorIdGet(rms_SubStringLastPosGet(nullptr, "a", &position)), TMS_BAD_ARGUMENT);
  EXPECT_EQ(rms_ErrorIdGet(rms_SubStringLastPosGet("a", "a", nullptr)), TMS_BAD_ARGUMENT);
}

TEST(StoreStrings, CuttingATextToALength) {
  char text[16] = "P\\ES_GLOB\\LIB";
  ASSERT_EQ(rms_ErrorIdGet(rms_StringLenSet(text, 1)), 0u);
  EXPECT_STREQ(text, "P");
  EXPECT_EQ(text[2], 'E');  // only the terminator is written
  ASSERT_EQ(rms_ErrorIdGet(rms_StringLenSet(text, 5)), 0u);  // longer than the text: unchanged
  EXPECT_STREQ(text, "P");
  EXPECT_EQ(rms_ErrorIdGet(rms_StringLenSet(nullptr, 0)), TMS_BAD_ARGUMENT);
}

}  // namespace
}  // namespace string_functions_test
