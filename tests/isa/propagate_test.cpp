// A control variable tied to a parameter takes the parameter's attributes
// again when a connection to another variable is deleted, and the server
// call that does it copies what it is asked to.
#include <gtest/gtest.h>

#include <cstring>

#include <morrin.h>
#include <morrin/control/ctrl_connect.h>
#include <records/ctrl_variable.h>

#include "isa_fixture.h"

namespace propagate_test {
namespace {

using namespace isatest;
using tvtest::read;
namespace cv = talvex::rec::ctrl_variable;

// Checks how a control variable tied to a parameter takes over that parameter's data type,
// direction and comment, first through the deletion of a connection and then through the server
// call itself. The fixture gives V values that differ from those of EN in all three attributes, so
// each result shows whether it was copied or kept. The attribute structures are cleared as a whole
// before use, which leaves only the attributes set to ATTR_WRITE to be written. The server tests
// use a transaction for each row, so that no row sees what another one changed.
template <typename T>
T zeroed() {
  T r;
  std::memset(&r, 0, sizeof r);
  return r;
}

class Propagate : public IsaFixture {
 protected:
  void SetUp() override {
    IsaFixture::SetUp();
    module = make(0, c1, COK_CTRL_MODULE, "M");
    en = tvtest::paraOf(block, "EN");
    // Made without a parameter, given an INT data type and the direction
    // in/out, then tied to the BOOL input EN.
    v = make(module, 0, COK_CTRL_VARIABLE, "V");
    other = make(module, 0, COK_CTRL_VARIABLE, "W");
    auto a = zeroed<CtrlVariableAttr>();
    // Each attribute has a state beside its value, and both are set for the three that are to be
    // written.
    a.DataType.state = ATTR_WRITE;
    a.DataType.value = 2;
    a.Direction.state = ATTR_WRITE;
    a.Direction.value = 3;
    std::strcpy(a.Comment.value, "own comment");
    a.Comment.state = ATTR_WRITE;
    EXPECT_EQ(read(isa_CtrlVariableAttrSet(v, &a, kOwn)).id, 0u);
    EXPECT_EQ(read(gl_ObjectCommentSet(en, "the enable", kOwn)).id, 0u);
    // The tie has to come last: it leaves V's own values in place, so type 2, direction 3 and the
    // comment still differ from EN's 1, 1 and "the enable" when a test starts.
    EXPECT_EQ(read(isa_CtrlObjectToJixObjectAssign(v, en, 1, kOwn)).id, 0u);
  }
  CtrlVariableAttr attributes(std::uint64_t id) {
    auto got = zeroed<CtrlVariableAttr>();
    // This reads in a transaction of its own, for results that are already committed.
    EXPECT_EQ(read(isa_CtrlVariableAttrGet(id, &got, kOwn)).id, 0u);
    return got;
  }
  std::uint64_t module = 0, en = 0, v = 0, other = 0;
};

TEST_F(Propagate, DeletingAConnectionGivesTheTiedVariableItsParametersDataType) {
  // A check of the starting point: the tie alone did not change the data type, so a later 1 comes
  // from the delete.
  ASSERT_EQ(attributes(v).DataType.value, 2);
  const std::int32_t otherType = attributes(other).DataType.value;
  // The connection is needed only so that it can be deleted. V stays tied to EN throughout.
  ASSERT_EQ(read(isa_ConnectSet(v, other, kOwn)).id, 0u);
  ASSERT_EQ(read(isa_ConnectDelete(v, other, kOwn)).id, 0u);
  CtrlVariableAttr got = attributes(v);
  EXPECT_EQ(got.DataType.value, 1) << "BOOL, as a variable made for EN gets it";
  EXPECT_EQ(got.Direction.value, 3) << "the direction the user gave stays";
  EXPECT_STREQ(got.Comment.value, "own comment") << "so does the comment";
  // The untied far end has nothing to take: the delete still succeeds.
  EXPECT_EQ(attributes(other).DataType.value, otherType);
}

TEST_F(Propagate, TheServerCopiesTheAttributesItIsAskedFor) {
  struct Case {
    const char* what;
    std::uint8_t which;
    std::int32_t dataType, direction;
    const char* comment;
  };
  const Case cases[] = {
      {"0: the data type", 0, 1, 3, "own comment"},
      {"the data type", SRV_PROPAGATE_DATA_TYPE, 1, 3, "own comment"},
      {"the direction", SRV_PROPAGATE_DIRECTION, 2, 1, "own comment"},
      {"the comment", SRV_PROPAGATE_COMMENT, 2, 3, "the enable"},
      {"all", SRV_PROPAGATE_ALL, 1, 1, "the enable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_JixObjectToCtrlVariableAttrPropagateAndWrite(tx.h(), c.which, v, 0)).id, 0u);
    auto got = zeroed<CtrlVariableAttr>();
    // The handle of the open transaction is passed, as the change is not committed and has to be
    // read where it was made.
    ASSERT_EQ(read(isa_CtrlVariableAttrGet(v, &got, tx.h())).id, 0u);
    EXPECT_EQ(got.DataType.value, c.dataType);
    EXPECT_EQ(got.Direction.value, c.direction);
    EXPECT_STREQ(got.Comment.value, c.comment);
    // Taking the change back lets the next row start from V's own values again.
    tx.abort();
  }
}

TEST_F(Propagate, TheServerRefusesWhatItCannotCopy) {
  const std::uint64_t wide = make(module, 0, COK_CTRL_VARIABLE, "D");
  // The tie to WIDE is allowed although its data type fits no variable, so the refusal comes only
  // when the type is to be copied.
  ASSERT_EQ(read(isa_CtrlObjectToJixObjectAssign(wide, tvtest::paraOf(block, "WIDE"), 1, kOwn)).id, 0u);
  struct Case {
    const char* what;
    std::uint8_t which;
    std::uint64_t variable;
    std::int32_t reserved;
    std::uint32_t id;
  };
  // In each row one thing is wrong and the rest is valid. W serves as a variable without a
  // parameter, and the module as an object of the wrong kind.
  const Case cases[] = {
      {"an unknown bit", 8, v, 0, TMS_BAD_ARGUMENT},
      {"reserved not 0", 0, v, 1, TMS_BAD_ARGUMENT},
      {"tied to no parameter", 0, other, 0, SRV_CTRL_BAD_ATTR},
      {"a module", 0, module, 0, RES_WRONG_KIND},
      {"a data type no variable takes", 0, wide, 0, SRV_CTRL_DATA_TYPE_REFUSED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvtest::Tx tx;
    EXPECT_EQ(read(srv_JixObjectToCtrlVariableAttrPropagateAndWrite(tx.h(), c.which, c.variable, c.reserved)).id,
              c.id);
  }
  // V still has its own 2 after the two rows that named it with bad arguments.
  EXPECT_EQ(attributes(v).DataType.value, 2) << "nothing written";
}

}  // namespace
}  // namespace propagate_test
