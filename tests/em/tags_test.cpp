// Tags of EM parameter types: the text an EM parameter type is named by, and
// the EM parameter type a tag names inside an EM type.
#include <cstring>
#include <utility>

#include <morrin.h>
#include <talvex/gl_paths.h>

#include "em_fixture.h"

namespace tags_test {
namespace {

using emtest::kOwn;

class EmTags : public emtest::EmFixture {};

TEST_F(EmTags, AnEmParameterTypeIsNamedByItsTagBothWays) {
  std::uint64_t open = cs("OPEN_STRATEGY");
  std::uint64_t flow = sp("FLOW_SETPOINT_WITH_A_LONG_NAME_OF_40_CHR", SRV_DT_REAL, "FLOW");
  std::uint64_t em = emType();
  ASSERT_NE(em, 0u);

  char tag[GL_TAG_SIZE];
  for (auto [id, name] : {std::pair{open, "OPEN_STRATEGY"}, std::pair{flow, "FLOW_SETPOINT_WITH_A_LONG_NAME_OF_40_CHR"}}) {
    std::memset(tag, 'x', sizeof tag);
    ASSERT_EQ(gl_ErrorIdGet(gl_ObjectId_2_Tag(id, tag, kOwn)), 0) << name;
    EXPECT_STREQ(tag, name);
    TvObjectId found = 0;
    ASSERT_EQ(gl_ErrorIdGet(gl_Tag_2_ObjectId(em, tag, &found, kOwn)), 0) << name;
    EXPECT_EQ(found, id) << name;
  }
}

TEST_F(EmTags, AnUnknownTagInAnEmTypeIsNotFound) {
  cs("OPEN");
  TvObjectId found = 99;
  std::uint64_t r = gl_Tag_2_ObjectId(emType(), "CLOSE", &found, kOwn);
  EXPECT_EQ(gl_ErrorIdGet(r), SRV_TAG_NOT_FOUND);
  EXPECT_EQ(tvtest::read(r).location, 8);
  EXPECT_EQ(found, 0u);
  // A block type's parameter name is no EM parameter type's tag.
  EXPECT_EQ(gl_ErrorIdGet(gl_Tag_2_ObjectId(emType(), "EN", &found, kOwn)), SRV_TAG_NOT_FOUND);
}

}  // namespace
}  // namespace tags_test
