// The migration's alarm list owns its texts: the leak checker of the test
// build fails the run if the destructor leaves any behind.
#include <gtest/gtest.h>

#include "MigrationAlarmList.h"

namespace alarm_list_test {
namespace {

TEST(MigrationAlarmList, KeepsCopiesAndFreesThemOnDestruction) {
  char name[] = "TIC101_HI";
  {
    talvex::MigrationAlarmList list;
    ASSERT_TRUE(list.Add(name, "level high", 1, 2, 3));
    ASSERT_TRUE(list.Add("TIC101_LO", nullptr, 4, 5, 6));
    name[0] = 'X';  // the list holds its own copy
    ASSERT_EQ(list.Size(), 2);
    EXPECT_STREQ(list.At(0).name, "TIC101_HI");
    EXPECT_STREQ(list.At(0).text, "level high");
    EXPECT_STREQ(list.At(1).text, "");
    EXPECT_EQ(list.At(1).values[2], 6);
  }
  talvex::MigrationAlarmList empty;  // an empty list frees nothing
  EXPECT_EQ(empty.Size(), 0);
}

}  // namespace
}  // namespace alarm_list_test
