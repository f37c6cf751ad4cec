// Connections of control objects: variables wired to variables, modules to
// assignments, textual references, signal connectors, and the optional
// control modules of a module.
#include <gtest/gtest.h>

#include <records/ctrl_variable.h>

#include "isa_fixture.h"

namespace connections_test {
namespace {

using namespace isatest;
using tvtest::read;
namespace cv = talvex::rec::ctrl_variable;

// Both variables sit below the same module and are tied to no block parameter. Their paths are
// therefore /M/V1 and /M/V2, the texts the connection lists are compared with.
class Connections : public IsaFixture {
 protected:
  void SetUp() override {
    IsaFixture::SetUp();
    module = make(0, c1, COK_CTRL_MODULE, "M");
    v1 = make(module, 0, COK_CTRL_VARIABLE, "V1");
    v2 = make(module, 0, COK_CTRL_VARIABLE, "V2");
  }
  // Every connection of an object as "kind:text".
  std::vector<std::string> listed(std::uint64_t object, std::int32_t connectionClass = 0) {
    std::vector<std::string> out;
    // The limit of 50 makes a walk that doesn't end show up as a wrong list instead of a hanging
    // test.
    for (std::int32_t mode = MODE_FIRST; out.size() < 50; mode = MODE_NEXT) {
      CtrlReference ref;
      // Filled with a nonzero pattern, so a kind or text the call leaves unwritten spoils the
      // comparison instead of passing as empty.
      std::memset(&ref, 0x55, sizeof ref);
      std::uint32_t e = read(isa_ConnectionsGet(mode, connectionClass, object, 0, &ref, 0, kOwn)).id;
      if (e != 0 && e != 165) {
        EXPECT_EQ(e, 35u);
        break;
      }
      // The entry is kept before the test for 165, because that answer still delivers the last
      // connection. With a single connection the first call answers 165 and the list has one
      // entry; 35 ends the walk without an entry.
      out.push_back(std::to_string(ref.kind) + ":" + ref.text);
      if (e == 165) break;
    }
    return out;
  }
  std::uint64_t module = 0, v1 = 0, v2 = 0;
};

// A wire belongs to both ends: each variable lists the path of the other, and a delete may name
// the two in either order. The steps depend on each other, as the second connect and the second
// delete are refused only because the first ones went through.
TEST_F(Connections, VariablesWiredAndUnwired) {
  ASSERT_EQ(read(isa_ConnectSet(v1, v2, kOwn)).id, 0u);
  EXPECT_EQ(listed(v1), (std::vector<std::string>{"17:/M/V2"}));
  EXPECT_EQ(listed(v2), (std::vector<std::string>{"17:/M/V1"}));
  std::uint64_t r = isa_ConnectSet(v1, v2, kOwn);
  EXPECT_EQ(read(r).id, 0x1001Eu);
  EXPECT_EQ(read(r).location, 21);
  struct Case {
    const char* what;
    std::uint64_t first, second;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"variable then module", v1, module, RES_BAD_SOURCE, 12},
      {"a chart first", c1, v1, RES_BAD_SINK, 10},
      {"module then variable", module, v1, RES_BAD_SOURCE, 16},
      {"a variable to itself", v1, v1, RES_CONNECTION_REFUSED, 21},
  };
  // Id and location are both compared, since neither is enough alone: RES_BAD_SOURCE comes from 12
  // or 16 depending on the order of the ends, and location 21 serves both the repeated wire and
  // the variable wired to itself.
  for (const Case& k : cases) {
    r = isa_ConnectSet(k.first, k.second, kOwn);
    EXPECT_EQ(read(r).id, k.code) << k.what;
    EXPECT_EQ(read(r).location, k.location) << k.what;
  }
  // Deleted from the other end: both ends lose it; a second delete finds none.
  ASSERT_EQ(read(isa_ConnectDelete(v2, v1, kOwn)).id, 0u);
  EXPECT_TRUE(listed(v1).empty());
  EXPECT_TRUE(listed(v2).empty());
  r = isa_ConnectDelete(v2, v1, kOwn);
  EXPECT_EQ(read(r).id, 33u);
  EXPECT_EQ(read(r).location, 22);
  // A deleted variable takes its connections along.
  ASSERT_EQ(read(isa_ConnectSet(v1, v2, kOwn)).id, 0u);
  ASSERT_EQ(read(isa_CtrlObjectDelete(v2, 0, kOwn)).id, 0u);
  EXPECT_TRUE(listed(v1).empty());
}

// Follows one connection through everything that shows it: the walk below the equipment module,
// the assignment's DisplayName and the module's Connected value. After the delete the assignment
// falls back to its own name.
TEST_F(Connections, ModuleAndAssignment) {
  std::uint64_t c3 = tvtest::makeChart(cpu2, "C3");
  host_ctl_ThcRelate(kFolderThc, c3);
  std::uint64_t equip = make(0, c3, COK_EQUIP_MODULE, "EQ");
  std::uint64_t assignment = make(equip, 0, COK_CTRL_MODULE_ASSIGNMENT);
  ASSERT_EQ(read(isa_ConnectSet(assignment, module, kOwn)).id, 0u);
  // The assignment reads under the module's name.
  Walk w = walk(equip, 0);
  EXPECT_EQ(w.names, (std::vector<std::string>{"M (ASSIGN1)"}));
  CtrlModuleAssignmentAttr attr{};
  ASSERT_EQ(read(isa_CtrlModuleAssignmentAttrGet(assignment, &attr, kOwn)).id, 0u);
  EXPECT_STREQ(attr.DisplayName.value, "M (ASSIGN1)");
  // The module's Connected attribute tells.
  CtrlModuleAttr m{};
  ASSERT_EQ(read(isa_CtrlModuleAttrGet(module, &m, kOwn)).id, 0u);
  EXPECT_EQ(m.Connected, 2);
  // Second id 0: the object the server names as connected.
  ASSERT_EQ(read(isa_ConnectDelete(module, 0, kOwn)).id, 0u);
  EXPECT_EQ(walk(equip, 0).names, (std::vector<std::string>{"ASSIGN1"}));
  std::uint64_t r = isa_ConnectDelete(module, 0, kOwn);
  EXPECT_EQ(read(r).id, SRV_CTRL_NO_CONNECTION);  // the server's answer, kept
  EXPECT_EQ(read(r).location, 13);
}

TEST_F(Connections, LongDisplayNamesAreCut) {
  // The full display name would be 64 letters plus the 10 characters of " (ASSIGN1)", 74 in all.
  // Only the 64 letters are left after the cut, so nothing of the suffix may appear.
  std::string long64(64, 'L');
  std::uint64_t c5 = tvtest::makeChart(cpu2, "C5");
  host_ctl_ThcRelate(kFolderThc, c5);
  std::uint64_t longModule = make(0, c5, COK_CTRL_MODULE, long64.c_str());
  std::uint64_t c3 = tvtest::makeChart(cpu2, "C3");
  host_ctl_ThcRelate(kFolderThc, c3);
  std::uint64_t equip = make(0, c3, COK_EQUIP_MODULE, "EQ");
  std::uint64_t assignment = make(equip, 0, COK_CTRL_MODULE_ASSIGNMENT);
  // The module comes first here and the assignment second, the reverse of ModuleAndAssignment;
  // both orders are accepted.
  ASSERT_EQ(read(isa_ConnectSet(longModule, assignment, kOwn)).id, 0u);
  CtrlEle e{};
  TvObjectId id = 0;
  // The assignment is the only child, so the first call already answers RES_LAST_ITEM.
  ASSERT_EQ(read(isa_CtrlEleGet(MODE_FIRST, equip, 0, &e, &id, kOwn)).id, RES_LAST_ITEM);
  EXPECT_EQ(std::string(e.name), long64);  // cut to the field, terminated
  EXPECT_EQ(e.kind, COK_CTRL_MODULE_ASSIGNMENT);
}

TEST_F(Connections, References) {
  CtrlReference ref{};
  ref.kind = 21;
  std::strcpy(ref.text, "Plant\\Unit.Value");
  ASSERT_EQ(read(isa_ReferenceSet(v1, &ref, kOwn)).id, 0u);
  // The class narrows the list: 2 delivers the textual reference, 1 leaves it out, and the signal
  // connector test uses 3 for its entries.
  EXPECT_EQ(listed(v1, 2), (std::vector<std::string>{"21:Plant\\Unit.Value"}));
  EXPECT_TRUE(listed(v1, 1).empty());
  struct Case {
    const char* what;
    std::uint64_t variable;
    std::int32_t kind;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"kind 23", v1, 23, RES_NOT_SUPPORTED, 15},
      {"the same again", v1, 21, 0x1001E, 21},
      {"a module", module, 21, RES_BAD_SINK, 10},
  };
  for (const Case& k : cases) {
    // Works on a copy so that ref keeps its kind and text for the later steps. The row "the same
    // again" is refused only because the reference was set above.
    CtrlReference x = ref;
    x.kind = k.kind;
    std::uint64_t r = isa_ReferenceSet(k.variable, &x, kOwn);
    EXPECT_EQ(read(r).id, k.code) << k.what;
    EXPECT_EQ(read(r).location, k.location) << k.what;
  }
  // With signal class 0 stored in the variable, a reference of kind 22 is refused. v2 is used so
  // that v1 keeps the reference deleted below.
  store(v2, cv::signalClass, std::uint8_t{0});
  ref.kind = 22;
  std::uint64_t r = isa_ReferenceSet(v2, &ref, kOwn);
  EXPECT_EQ(read(r).id, 0x100BDu);
  EXPECT_EQ(read(r).location, 14);
  // The delete reads the caller's text up to its terminator only: a short
  // text at the end of an allocation is safe.
  const char* text = "Plant\\Unit.Value";
  // Holds the 16 characters and the terminator, 17 bytes and no more, so reading further would
  // leave the allocation, where a memory checker can notice it.
  std::vector<char> exact(text, text + std::strlen(text) + 1);
  ASSERT_EQ(read(isa_ReferenceDelete(v1, exact.data(), kOwn)).id, 0u);
  EXPECT_TRUE(listed(v1).empty());
  r = isa_ReferenceDelete(v1, exact.data(), kOwn);
  EXPECT_EQ(read(r).id, 33u);
}

TEST_F(Connections, SignalConnectors) {
  struct Case {
    const char* given;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"\"SIG1\"", 0, 0},
      {"\"SIG1", 0x10258, 1},
      {"SIG2", 0, 0},
      {"SIG2", 0x1001E, 22},
  };
  // The rows run in order on the same variable. Surrounding quotes are removed from the stored
  // name, an opening quote without its partner is refused, and the second SIG2 fails because the
  // row before created it.
  for (const Case& k : cases) {
    std::uint64_t r = isa_CtrlSignalConnectorCreate(v1, k.given, 0, kOwn);
    EXPECT_EQ(read(r).id, k.code) << k.given;
    if (k.code) {
      EXPECT_EQ(read(r).location, k.location) << k.given;
    }
  }
  std::vector<std::string> names;
  std::vector<std::uint64_t> ids;
  for (std::int32_t mode = MODE_FIRST; names.size() < 10; mode = MODE_NEXT) {
    char name[25];
    std::memset(name, 'x', sizeof name);
    TvObjectId connector = 0;
    std::uint32_t e = read(isa_CtrlSignalConnectorsGet(mode, v1, name, &connector, kOwn)).id;
    // Leaves before anything is stored, so names and ids stay the same length and ids[0] belongs
    // to names[0].
    if (e != 0 && e != RES_LAST_ITEM) break;
    names.push_back(name);
    ids.push_back(connector);
    if (e == RES_LAST_ITEM) break;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"SIG1", "SIG2"}));
  EXPECT_EQ(listed(v1, 3), (std::vector<std::string>{"24:SIG1", "24:SIG2"}));
  // Has to be an ASSERT, because ids[0] is used right after it.
  ASSERT_EQ(ids.size(), 2u);
  ASSERT_EQ(read(isa_CtrlSignalConnectorDelete(v1, ids[0], kOwn)).id, 0u);
  EXPECT_EQ(listed(v1, 3), (std::vector<std::string>{"24:SIG2"}));
  std::uint64_t r = isa_CtrlSignalConnectorDelete(v1, ids[0], kOwn);
  EXPECT_EQ(read(r).id, RES_CALLEE_FAILED);  // the deleted connector: a failure, of failure class
  EXPECT_EQ(read(r).location, 11);
  // A variable whose signal class has no signal link has none.
  store(v2, cv::signalClass, std::uint8_t{0});
  char name[25] = {};
  // Starts at 9 so that the 0 checked below must come from the call.
  TvObjectId connector = 9;
  EXPECT_EQ(read(isa_CtrlSignalConnectorsGet(MODE_FIRST, v2, name, &connector, kOwn)).id, RES_NO_ITEM);
  EXPECT_EQ(connector, 0u);
}

// FIXED is created between the two optional modules, so the result shows that it is skipped and
// that the others keep their order of creation.
TEST_F(Connections, OptionalModules) {
  std::uint64_t a = make(module, 0, COK_CTRL_MODULE, "OPT_A");
  make(module, 0, COK_CTRL_MODULE, "FIXED");
  std::uint64_t b = make(module, 0, COK_CTRL_MODULE, "OPT_B");
  for (std::uint64_t id : {a, b}) {
    CtrlModuleAttr attr{};
    attr.Optional.state = ATTR_WRITE;
    attr.Optional.value = 1;
    ASSERT_EQ(read(isa_CtrlModuleAttrSet(id, &attr, kOwn)).id, 0u);
  }
  IsaOptionalCtrlModuleVector modules;
  std::uint16_t count = 0;
  ASSERT_EQ(read(isa_OptionalCtrlModulesGet(module, &modules, &count, kOwn)).id, 0u);
  ASSERT_EQ(count, 2);
  ASSERT_EQ(modules.Size(), 2);
  EXPECT_STREQ(modules[0].name, "OPT_A");
  EXPECT_STREQ(modules[1].name, "OPT_B");
  EXPECT_EQ(modules[0].values[1], 1);
  // None: 36 with an empty vector; a variable: refused, the vector emptied.
  std::uint16_t none = 5;
  EXPECT_EQ(read(isa_OptionalCtrlModulesGet(a, &modules, &none, kOwn)).id, RES_NO_ITEM);
  EXPECT_EQ(none, 0);
  EXPECT_EQ(modules.Size(), 0);
  // Fills the vector with two entries again; otherwise the refused call below would find it empty
  // already and prove nothing.
  ASSERT_EQ(read(isa_OptionalCtrlModulesGet(module, &modules, &count, kOwn)).id, 0u);
  std::uint64_t r = isa_OptionalCtrlModulesGet(v1, &modules, &count, kOwn);
  EXPECT_EQ(read(r).id, RES_WRONG_KIND);
  EXPECT_EQ(read(r).location, 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(modules.Size(), 0);
}

TEST_F(Connections, LibraryObjectCheck) {
  // The preset 7 makes sure that the 0 is the call's own answer.
  std::int32_t library = 7;
  ASSERT_EQ(read(isa_LibraryObjectCheck(module, &library, kOwn)).id, 0u);
  EXPECT_EQ(library, 0);
}

}  // namespace
}  // namespace connections_test
