// The named interface records have one layout in C and in C++.
#include <gtest/gtest.h>

#include <cstddef>

#include <talvex/gl.h>
#include <talvex/jix.h>
#include <talvex/jix_editing.h>

namespace records_c_test {
extern "C" std::size_t records_c_sizes(void);  // records_c_check.c

TEST(InterfaceRecords, CAndCppAgreeOnTheNamedRecords) {
  EXPECT_EQ(records_c_sizes(), sizeof(HierCursor) + sizeof(BlockIdNameRecord) + sizeof(SubstructIterator) +
                                   sizeof(JixBlockCreateInput) + sizeof(JixBlockCreateResult) + sizeof(JixPosition) +
                                   sizeof(OutPosUndefObject) + sizeof(OutStructValue) + sizeof(OutProcSeqPos));
  // The sizes the library reads and writes.
  EXPECT_EQ(sizeof(JixBlockCreateInput), 36u);
  EXPECT_EQ(sizeof(JixBlockCreateResult), 54u);
  EXPECT_EQ(sizeof(BlockIdNameRecord), 48u);
}
}  // namespace records_c_test
