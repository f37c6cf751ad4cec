// Control paths both ways, the standard control module of an object, the EM
// data types of control variables and the chart of a control object.
#include <gtest/gtest.h>

#include <records/ctrl_module.h>

#include "isa_fixture.h"

namespace paths_test {
namespace {

using namespace isatest;
using tvtest::read;
namespace cm = talvex::rec::ctrl_module;

// Builds one chain for every test, the module M on chart c1, SUB below it and V below that, tied
// to the block's parameter EN, and runs the path, standard module, data type and chart lookups
// against it. V lies two levels below M, so a lookup that starts at V has to climb through SUB
// before it reaches the root and the chart. The base SetUp must run first because it provides c1
// and block, and each object must exist before the next one can be made below it.
class Paths : public IsaFixture {
 protected:
  void SetUp() override {
    IsaFixture::SetUp();
    module = make(0, c1, COK_CTRL_MODULE, "M");
    sub = make(module, 0, COK_CTRL_MODULE, "SUB");
    variable = make(sub, tvtest::paraOf(block, "EN"), COK_CTRL_VARIABLE, "V");
  }
  std::uint64_t module = 0, sub = 0, variable = 0;
};

TEST_F(Paths, PathThenResolveGivesTheObjectBack) {
  struct Case {
    std::uint64_t object, base;
    const char* path;
  } cases[] = {
      {0, 0, "/M/SUB/V"},
      {0, 0, "SUB/V"},
      {0, 0, "/M"},
  };
  cases[0].object = variable;
  cases[1].object = variable;
  cases[1].base = module;
  cases[2].object = module;
  for (const Case& k : cases) {
    char path[2049];
    // The buffer is filled with x, so the comparison holds only if the call terminates the string
    // itself.
    std::memset(path, 'x', sizeof path);
    ASSERT_EQ(read(isa_CtrlPathGet(k.object, k.base, path, kOwn)).id, 0u) << k.path;
    EXPECT_STREQ(path, k.path);
    TvObjectId back = 0;
    // A relative path must be resolved from the base it was made for. An absolute one also works
    // from M although it names M again: /M from M gives M, not a child called M.
    std::uint64_t start = k.base ? k.base : module;
    ASSERT_EQ(read(isa_CtrlPathResolve(start, path, &back, kOwn)).id, 0u) << k.path;
    EXPECT_EQ(back, k.object) << k.path;
  }
  // From the chart (or its body): the path from the tied root.
  TvObjectId back = 0;
  ASSERT_EQ(read(isa_CtrlPathResolve(c1, "/M/SUB", &back, kOwn)).id, 0u);
  EXPECT_EQ(back, sub);
  std::uint64_t body = 0;
  {
    tvtest::Tx tx(TM_READ);
    // srv_ReplicationIdGet gives the body of the chart. Resolving from it has to lead to the same
    // tied root as from the chart.
    ASSERT_EQ(rms_ErrorIdGet(srv_ReplicationIdGet(tx.h(), c1, &body)), 0u);
  }
  ASSERT_EQ(read(isa_CtrlPathResolve(body, "/M/SUB/V", &back, kOwn)).id, 0u);
  EXPECT_EQ(back, variable);
  // The known part /M does not count as a partial result: one unknown name refuses the whole path.
  std::uint64_t r = isa_CtrlPathResolve(module, "/M/NOPE", &back, kOwn);
  EXPECT_EQ(read(r).id, SRV_CTRL_PATH_UNKNOWN);
  EXPECT_EQ(read(r).location, 21);
  // A chart object's own path; a step has none.
  char path[2049] = {};
  ASSERT_EQ(read(isa_CtrlPathGet(tvtest::paraOf(block, "EN"), 0, path, kOwn)).id, 0u);
  // A parameter's path is made of block and parameter joined by a dot, without the leading slash
  // of control paths.
  EXPECT_STREQ(path, "B1.EN");
  std::uint64_t c3 = tvtest::makeChart(cpu2, "C3");
  host_ctl_ThcRelate(kFolderThc, c3);
  std::uint64_t equip = make(0, c3, COK_EQUIP_MODULE, "EQ");
  std::uint64_t command = make(equip, 0, COK_COMMAND, "CMD");
  std::uint64_t step = 0;
  {
    tvtest::Tx tx(TM_READ);
    std::uint8_t cursor[8] = {};
    // The step is not made by the test. It comes with the command and is found through the
    // command's tie.
    ASSERT_EQ(rms_ErrorIdGet(tms_PcLinkNext(tx.h(), MODE_FIRST, LK_CTRL_TIE, command, cursor, &step)), 165u);
  }
  r = isa_CtrlPathGet(step, 0, path, kOwn);
  EXPECT_EQ(read(r).id, 0x1001Bu);
  EXPECT_EQ(read(r).location, 11);
}

TEST_F(Paths, StandardModuleOfAnObject) {
  // The kind is stored once and stays 4 for all rows; only the flag changes, so a 0 in the table
  // means that the kind was held back.
  store(module, cm::standardKind, std::uint8_t{4});
  struct Case {
    const char* what;
    std::uint64_t object;
    std::uint8_t flag;
    std::int32_t kind;
  } cases[] = {
      {"a chart whose module is not flagged", 0, 0, 0},
      {"a chart whose module is flagged", 0, 1, 4},
      {"the module itself", 0, 0, 4},
      {"a variable below a flagged module", 0, 1, 4},
      {"a variable below no flagged module", 0, 0, 0},
  };
  cases[0].object = cases[1].object = c1;
  cases[2].object = module;
  cases[3].object = cases[4].object = variable;
  for (const Case& k : cases) {
    // All rows share one module, so the flag is written anew for each of them. After the loop it
    // is 0.
    store(module, cm::standardFlag, k.flag);
    // 99 is not a result of any row, so a kind the call does not write would be noticed.
    std::int32_t kind = 99;
    ASSERT_EQ(read(isa_StandardCtrlModuleCheck(k.object, &kind, kOwn)).id, 0u) << k.what;
    EXPECT_EQ(kind, k.kind) << k.what;
  }
  // A block answers its module's kind whatever the flag.
  std::uint64_t other = make(module, block, COK_CTRL_MODULE, "B");
  store(other, cm::standardKind, std::uint8_t{7});
  std::int32_t kind = 0;
  ASSERT_EQ(read(isa_StandardCtrlModuleCheck(block, &kind, kOwn)).id, 0u);
  EXPECT_EQ(kind, 7);
  std::uint64_t r = isa_StandardCtrlModuleCheck(cpu2, &kind, kOwn);
  EXPECT_EQ(read(r).id, RES_WRONG_KIND);
  EXPECT_EQ(read(r).location, 51);
}

TEST_F(Paths, EmDataTypesBelowCommandsAndModules) {
  std::uint64_t c3 = tvtest::makeChart(cpu2, "C3");
  host_ctl_ThcRelate(kFolderThc, c3);
  std::uint64_t equip = make(0, c3, COK_EQUIP_MODULE, "EQ");
  std::uint64_t command = make(equip, 0, COK_COMMAND, "CMD");
  std::uint64_t commandVar = make(command, 0, COK_CTRL_VARIABLE, "P");
  struct Case {
    std::uint64_t variable;
    // The choice of types depends on what the variable lies below: 23 for P below a command, 14
    // for V below a module.
    std::size_t count;
  } cases[] = {{commandVar, 23}, {variable, 14}};
  for (const Case& k : cases) {
    std::vector<std::int32_t> codes;
    std::uint32_t last = 0;
    // The limit of 40 lies above both expected counts and stops the loop if the reader never ends.
    for (std::int32_t mode = MODE_FIRST; codes.size() < 40; mode = MODE_NEXT) {
      std::int32_t code = -1;
      char name[17];
      std::memset(name, 'x', sizeof name);
      last = read(isa_EmDataTypesGet(mode, k.variable, &code, name, kOwn)).id;
      // This reader delivers its last type with 0 and ends with RES_NO_ITEM on the following call,
      // so nothing is pushed after a nonzero id.
      if (last != 0) break;
      codes.push_back(code);
      EXPECT_NE(name[0], '\0') << code;
      // The buffer was filled with x, so the last of its 17 characters must have been written,
      // too.
      EXPECT_EQ(name[16], '\0');
    }
    EXPECT_EQ(codes.size(), k.count);
    EXPECT_EQ(last, RES_NO_ITEM);
    EXPECT_EQ(codes.front(), 1);
  }
}

TEST_F(Paths, IecDataTypeOfAnEmDataType) {
  struct Case {
    std::int32_t em;
    std::uint32_t code;
    std::int32_t dataType;
  } cases[] = {{1, 0, SRV_DT_BOOL}, {4, 0, SRV_DT_REAL}, {5, 0, SRV_DT_STRING}, {9, 0x10071, 0}, {0, 0x10071, 0}};
  for (const Case& k : cases) {
    // Starting at -1 shows that the refused codes 9 and 0 set the data type to 0.
    std::int32_t dataType = -1;
    std::uint64_t r = isa_DataTypeConvertToIecDataType(k.em, &dataType);
    EXPECT_EQ(read(r).id, k.code) << k.em;
    EXPECT_EQ(dataType, k.dataType) << k.em;
  }
}

TEST_F(Paths, ChartOfAControlObject) {
  TvObjectId chart = 0;
  // V is tied to a parameter, not to a chart. The chart is found by going up from V to M and
  // taking the chart M is tied to.
  ASSERT_EQ(read(isa_ChartIdFromCtrlObjectGet(variable, &chart, kOwn)).id, 0u);
  EXPECT_EQ(chart, c1);
  std::uint64_t r = isa_ChartIdFromCtrlObjectGet(block, &chart, kOwn);
  EXPECT_EQ(read(r).id, RES_NOT_SUPPORTED);
  // chart still held c1 from the call before, so the refusal cleared it.
  EXPECT_EQ(chart, 0u);
  // A root tied to a block is no chart.
  std::uint64_t c3 = tvtest::makeChart(cpu2, "C3");
  host_ctl_ThcRelate(kFolderThc, c3);
  std::uint64_t equip = make(0, c3, COK_EQUIP_MODULE, "EQ");
  // An equipment module can only be made with a chart here, so it is untied first (0) and then
  // tied to the block (1).
  ASSERT_EQ(read(isa_CtrlObjectToJixObjectAssign(equip, c3, 0, kOwn)).id, 0u);  // untied from its chart
  std::uint64_t b2 = tvtest::makeBlock(c3, bt, "B2");
  ASSERT_EQ(read(isa_CtrlObjectToJixObjectAssign(equip, b2, 1, kOwn)).id, 0u);
  r = isa_ChartIdFromCtrlObjectGet(equip, &chart, kOwn);
  EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(r).location, 31);
}

TEST_F(Paths, TextualReferencesOfAControlObject) {
  // The test covers which objects the call takes: a variable is accepted, a chart is refused by
  // kind.
  std::uint64_t r = isa_CtrlTextualReferenceConnect(variable, kOwn);
  EXPECT_EQ(read(r).id, 0u);
  r = isa_CtrlTextualReferenceConnect(c1, kOwn);
  EXPECT_EQ(read(r).id, RES_WRONG_KIND);
  EXPECT_EQ(read(r).location, 11);
}

}  // namespace
}  // namespace paths_test
