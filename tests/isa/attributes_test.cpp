// Attributes of control objects: a get reads what a set wrote, the states a
// get reports by the object's place, and the requests the sets refuse or trim.
#include <gtest/gtest.h>

#include <records/ctrl_module.h>

#include "isa_fixture.h"

namespace attributes_test {
namespace {

using namespace isatest;
using tvtest::read;
namespace cm = talvex::rec::ctrl_module;

// Clears the whole record bytewise, so no attribute starts with a chance state or text. A test
// then marks just the attributes it wants written with ATTR_WRITE. The type must be a plain record
// for which clearing its bytes is allowed.
template <typename T>
T zeroed() {
  T r;
  std::memset(&r, 0, sizeof r);
  return r;
}

// Gives each test a root module on c1, an equipment module on a chart C3 of its own and a command
// below that equipment module. The sets and gets run with kOwn, so a value read back has gone
// through the stored object and not through a transaction shared by the two calls.
class Attributes : public IsaFixture {
 protected:
  void SetUp() override {
    IsaFixture::SetUp();
    module = make(0, c1, COK_CTRL_MODULE, "M");
    std::uint64_t c3 = tvtest::makeChart(cpu2, "C3");
    // C3 gets its folder before the equipment module is created on it, as the base fixture does
    // for c1.
    host_ctl_ThcRelate(kFolderThc, c3);
    equip = make(0, c3, COK_EQUIP_MODULE, "EQ");
    command = make(equip, 0, COK_COMMAND, "CMD");
  }
  // Reads through the module get only; equipment modules and commands have gets of their own. A
  // refused get is reported with its location, and the test goes on with the record as the call
  // left it.
  CtrlModuleAttr moduleAttr(std::uint64_t id) {
    auto a = zeroed<CtrlModuleAttr>();
    std::uint64_t r = isa_CtrlModuleAttrGet(id, &a, kOwn);
    EXPECT_EQ(read(r).id, 0u) << read(r).location;
    return a;
  }
  std::uint64_t module = 0, equip = 0, command = 0;
};

// The state decides what a set takes: fields in state ATTR_WRITE are stored, while Version carries
// a text but another state and reads back empty. Written attributes come back as ATTR_WRITABLE,
// not as the ATTR_WRITE of the request.
TEST_F(Attributes, ModuleGetReadsWhatTheSetWrote) {
  auto a = zeroed<CtrlModuleAttr>();
  a.Comment.state = ATTR_WRITE;
  std::strcpy(a.Comment.value, "valve group");
  a.Author.state = ATTR_WRITE;
  std::strcpy(a.Author.value, "ops");
  a.Name.state = ATTR_WRITE;
  std::strcpy(a.Name.value, "M2");
  a.Version.state = ATTR_WRITABLE;  // not asked for: stays as it was
  std::strcpy(a.Version.value, "9.9");
  ASSERT_EQ(read(isa_CtrlModuleAttrSet(module, &a, kOwn)).id, 0u);
  CtrlModuleAttr got = moduleAttr(module);
  EXPECT_STREQ(got.Comment.value, "valve group");
  EXPECT_EQ(got.Comment.state, ATTR_WRITABLE);
  EXPECT_STREQ(got.Author.value, "ops");
  EXPECT_STREQ(got.Name.value, "M2");
  EXPECT_STREQ(got.Version.value, "");
  // The name is the object's own: the reader of the chart shows it.
  EXPECT_EQ(walk(0, c1).names, (std::vector<std::string>{"M2"}));
  // A root module that is no library object: RootInfo and HMIIcon writable,
  // Optional not applicable, the access values of a chart without property.
  EXPECT_EQ(got.RootInfo.state, ATTR_WRITABLE);
  EXPECT_EQ(got.HMIIcon.state, ATTR_WRITABLE);
  EXPECT_EQ(got.Optional.state, ATTR_NONE);
  EXPECT_EQ(got.Access1, 2);
  EXPECT_EQ(got.Access4, 2);
  // Nothing is connected to this module; once an assignment is connected, the same attribute reads
  // 2 in the connections tests.
  EXPECT_EQ(got.Connected, 0);
}

// The three steps share one module and build on each other: writing a name raises the flag to 1,
// writing the flag as 0 clears the name, and a sub module freezes both. The sub module has to come
// last, because after it neither attribute can be written.
TEST_F(Attributes, TypeNameAndTypeFlagFollowEachOther) {
  auto a = zeroed<CtrlModuleAttr>();
  a.TypeName.state = ATTR_WRITE;
  std::strcpy(a.TypeName.value, "VALVE_T");
  ASSERT_EQ(read(isa_CtrlModuleAttrSet(module, &a, kOwn)).id, 0u);
  CtrlModuleAttr got = moduleAttr(module);
  EXPECT_STREQ(got.TypeName.value, "VALVE_T");
  EXPECT_EQ(got.TypeFlag.value, 1);
  EXPECT_EQ(got.TypeFlag.state, ATTR_WRITABLE);
  // A TypeFlag of 0 empties the name.
  a = zeroed<CtrlModuleAttr>();
  // The value stays 0 from zeroed(), so setting the state alone asks for a TypeFlag of 0.
  a.TypeFlag.state = ATTR_WRITE;
  ASSERT_EQ(read(isa_CtrlModuleAttrSet(module, &a, kOwn)).id, 0u);
  got = moduleAttr(module);
  EXPECT_STREQ(got.TypeName.value, "");
  EXPECT_EQ(got.TypeFlag.value, 0);
  // With a sub control module neither is written, and both read read-only.
  make(module, 0, COK_CTRL_MODULE, "SUB");
  a = zeroed<CtrlModuleAttr>();
  a.TypeName.state = ATTR_WRITE;
  std::strcpy(a.TypeName.value, "OTHER");
  a.TypeFlag.value = 1;
  // The set still answers 0 although it drops the name. A caller learns of a trimmed request by
  // reading the attributes again, not from the result.
  ASSERT_EQ(read(isa_CtrlModuleAttrSet(module, &a, kOwn)).id, 0u);
  got = moduleAttr(module);
  EXPECT_STREQ(got.TypeName.value, "");
  EXPECT_EQ(got.TypeFlag.value, 0);
  EXPECT_EQ(got.TypeName.state, ATTR_READ_ONLY);
  EXPECT_EQ(got.TypeFlag.state, ATTR_READ_ONLY);
}

TEST_F(Attributes, EquipmentChildReadsLocked) {
  std::uint64_t child = make(equip, 0, COK_CTRL_MODULE, "CH");
  // The flag is put straight into the stored record, so the get is tested on it without going
  // through a set.
  store(child, cm::emChildFlag, std::uint8_t{1});
  CtrlModuleAttr got = moduleAttr(child);
  EXPECT_EQ(got.Optional.state, ATTR_READ_ONLY);
  EXPECT_EQ(got.TypeFlag.state, ATTR_READ_ONLY);
  EXPECT_EQ(got.TypeName.state, ATTR_READ_ONLY);
  EXPECT_EQ(got.Access2, 1);
  EXPECT_EQ(got.Access3, 1);
  EXPECT_EQ(got.Access5, 1);
  EXPECT_EQ(got.Access1, 2);
  EXPECT_EQ(got.Category.state, ATTR_WRITABLE);  // no type of its own
  // The reader of the equipment module reports the child's flag.
  CtrlEle e{};
  TvObjectId id = 0;
  ASSERT_EQ(read(isa_CtrlEleGet(MODE_FIRST, equip, 0, &e, &id, kOwn)).id, 0u);  // the command first
  // RES_LAST_ITEM arrives together with the last element, so id and e are filled here. The
  // equipment module has two children, the command from SetUp and then this one, which makes the
  // second call the last.
  ASSERT_EQ(read(isa_CtrlEleGet(MODE_NEXT, equip, 0, &e, &id, kOwn)).id, RES_LAST_ITEM);
  EXPECT_EQ(id, child);
  EXPECT_EQ(e.emChildFlag, 1);
}

// The sub-kinds share one attribute record but have a get each, so the table carries the function
// to call next to the object and the values expected from it.
TEST_F(Attributes, SubKindGetsReportTheirOwnAccess) {
  struct Case {
    const char* what;
    TvResult (*get)(TvObjectId, CtrlModuleAttr*, TvTransaction);
    std::uint64_t id;
    // The index is one below the attribute's number: access[0] belongs to Access1 and access[3] to
    // Access4.
    std::int32_t access[5];
    bool typeInfoState;
  } cases[] = {
      {"equipment module", isa_EquipModuleAttrGet, equip, {2, 2, 2, 1, 1}, true},
      {"command", isa_CommandAttrGet, command, {0, 1, 1, 1, 1}, false},
  };
  for (const Case& k : cases) {
    auto a = zeroed<CtrlModuleAttr>();
    ASSERT_EQ(read(k.get(k.id, &a, kOwn)).id, 0u) << k.what;
    EXPECT_EQ(a.Access1, k.access[0]) << k.what;
    EXPECT_EQ(a.Access2, k.access[1]) << k.what;
    EXPECT_EQ(a.Access4, k.access[3]) << k.what;
    EXPECT_EQ(a.TypeInfoState, k.typeInfoState ? ATTR_WRITABLE : ATTR_NONE) << k.what;
    EXPECT_EQ(a.Name.state, ATTR_WRITABLE) << k.what;
  }
  // A get of the wrong sub-kind is the server's refusal, kept.
  auto a = zeroed<CtrlModuleAttr>();
  std::uint64_t r = isa_CommandAttrGet(equip, &a, kOwn);
  EXPECT_EQ(read(r).id, RES_WRONG_KIND);
  // The location tells refusals with the same id apart: this get gives RES_WRONG_KIND at 21, while
  // isa_CtrlAttrSet gives it at 11 for a chart.
  EXPECT_EQ(read(r).location, 21);
}

// One set serves several sub-kinds and picks the handling by the sub-kind in the stored record.
// The same request is used for the command through the general set and for the equipment module
// through its own.
TEST_F(Attributes, CtrlAttrSetDispatchesBySubKind) {
  auto a = zeroed<CtrlModuleAttr>();
  a.Comment.state = ATTR_WRITE;
  std::strcpy(a.Comment.value, "open the valve");
  a.SampleTime.state = ATTR_WRITE;
  std::strcpy(a.SampleTime.value, "1s");
  ASSERT_EQ(read(isa_CtrlAttrSet(command, &a, kOwn)).id, 0u);
  auto got = zeroed<CtrlModuleAttr>();
  ASSERT_EQ(read(isa_CommandAttrGet(command, &got, kOwn)).id, 0u);
  EXPECT_STREQ(got.Comment.value, "open the valve");
  auto eq = zeroed<CtrlModuleAttr>();
  ASSERT_EQ(read(isa_EquipModuleAttrSet(equip, &a, kOwn)).id, 0u);
  ASSERT_EQ(read(isa_EquipModuleAttrGet(equip, &eq, kOwn)).id, 0u);
  EXPECT_STREQ(eq.SampleTime.value, "1s");
  std::uint64_t r = isa_CtrlAttrSet(c1, &a, kOwn);
  EXPECT_EQ(read(r).id, RES_WRONG_KIND);
  EXPECT_EQ(read(r).location, 11);
  // No create call is used to get this sub-kind; 7 is written into the record to reach the answer
  // for a value the set doesn't handle. It spoils the command, so it has to stay the last step.
  store(command, cm::subKind, std::uint8_t{7});
  r = isa_CtrlAttrSet(command, &a, kOwn);
  EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(r).location, 81);
}

TEST_F(Attributes, VariableDirectionIsCheckedBeforeTheServer) {
  // EN is declared as BOOL by the fixture's block type, which the data type check at the end
  // relies on.
  std::uint64_t v = make(module, tvtest::paraOf(block, "EN"), COK_CTRL_VARIABLE, "V");
  auto a = zeroed<CtrlVariableAttr>();
  a.Direction.state = ATTR_WRITE;
  a.Direction.value = 5;
  // Were the server asked, its injected failure would be the answer.
  morrin_ctl_FailCall("srv_CtrlVariableAttrSetV811", 1, 0x5FFFF);
  std::uint64_t r = isa_CtrlVariableAttrSet(v, &a, kOwn);
  EXPECT_EQ(read(r).id, 0x100BDu);
  EXPECT_EQ(read(r).location, 11);
  // The armed failure has not been used up, since the direction check answered first. Without the
  // reset it would hit the next set, which does reach the server.
  morrin_ctl_Reset();
  a.Direction.state = ATTR_WRITABLE;  // not written: any value passes
  EXPECT_EQ(read(isa_CtrlVariableAttrSet(v, &a, kOwn)).id, 0u);
  a.Direction.state = ATTR_WRITE;
  a.Direction.value = 3;
  a.Value.state = ATTR_WRITE;
  std::strcpy(a.Value.value, "TRUE");
  ASSERT_EQ(read(isa_CtrlVariableAttrSet(v, &a, kOwn)).id, 0u);
  auto got = zeroed<CtrlVariableAttr>();
  ASSERT_EQ(read(isa_CtrlVariableAttrGet(v, &got, kOwn)).id, 0u);
  EXPECT_EQ(got.Direction.value, 3);
  EXPECT_STREQ(got.Value.value, "TRUE");
  EXPECT_STREQ(got.Name.value, "V");
  // Tied to a BOOL parameter: its data type is read-only.
  EXPECT_EQ(got.DataType.state, ATTR_READ_ONLY);
  EXPECT_EQ(got.DataType.value, 1);
}

TEST_F(Attributes, StructuredVariableAndItsElement) {
  std::uint64_t v = make(module, 0, COK_CTRL_VARIABLE, "S");
  // The data type goes into the record before the element is created below the variable.
  store(v, talvex::rec::ctrl_variable::dataType, std::uint8_t{19});
  std::uint64_t element = make(v, 0, COK_CTRL_VARIABLE, "E");
  auto parent = zeroed<CtrlVariableAttr>();
  ASSERT_EQ(read(isa_CtrlVariableAttrGet(v, &parent, kOwn)).id, 0u);
  EXPECT_EQ(parent.Value.state, ATTR_READ_ONLY);
  EXPECT_EQ(parent.DataType.state, ATTR_READ_ONLY);
  EXPECT_EQ(parent.Direction.state, ATTR_WRITABLE);
  EXPECT_EQ(parent.VarExt8, 1);
  auto child = zeroed<CtrlVariableAttr>();
  ASSERT_EQ(read(isa_CtrlVariableAttrGet(element, &child, kOwn)).id, 0u);
  // The element mirrors its parent: the parent's Value is read-only and its Direction writable,
  // the element's the other way round.
  EXPECT_EQ(child.Direction.state, ATTR_READ_ONLY);
  EXPECT_EQ(child.VariableType.state, ATTR_READ_ONLY);
  EXPECT_EQ(child.Value.state, ATTR_WRITABLE);
  EXPECT_EQ(child.VarExt4, 1);
}

TEST_F(Attributes, MessageAndAssignment) {
  std::uint64_t msg = make(module, 0, COK_MESSAGE, "ALARM");
  auto a = zeroed<MessageAttr>();
  a.MsgAttr6.state = ATTR_WRITE;
  std::strcpy(a.MsgAttr6.value, "pressure high");
  a.MsgAttr4.state = ATTR_WRITE;  // never passed on
  std::strcpy(a.MsgAttr4.value, "X");
  ASSERT_EQ(read(isa_MessageAttrSet(msg, &a, kOwn)).id, 0u);
  auto got = zeroed<MessageAttr>();
  ASSERT_EQ(read(isa_MessageAttrGet(msg, &got, kOwn)).id, 0u);
  // MsgAttr1 was not part of the set; it reads the name given when the message was created.
  EXPECT_STREQ(got.MsgAttr1.value, "ALARM");
  EXPECT_STREQ(got.MsgAttr6.value, "pressure high");
  EXPECT_STREQ(got.MsgAttr4.value, "");
  EXPECT_EQ(got.MsgAccess, 2);

  // Created with an empty name, the assignment still reads a name below, ASSIGN1.
  std::uint64_t assignment = make(equip, 0, COK_CTRL_MODULE_ASSIGNMENT, "");
  auto as = zeroed<CtrlModuleAssignmentAttr>();
  as.Comment.state = ATTR_WRITE;
  std::strcpy(as.Comment.value, "for the dosing unit");
  ASSERT_EQ(read(isa_CtrlModuleAssignmentAttrSet(assignment, &as, kOwn)).id, 0u);
  auto asGot = zeroed<CtrlModuleAssignmentAttr>();
  ASSERT_EQ(read(isa_CtrlModuleAssignmentAttrGet(assignment, &asGot, kOwn)).id, 0u);
  EXPECT_STREQ(asGot.Comment.value, "for the dosing unit");
  EXPECT_STREQ(asGot.Name.value, "ASSIGN1");
  EXPECT_STREQ(asGot.DisplayName.value, "ASSIGN1");  // not connected: its own name
  EXPECT_EQ(asGot.DisplayName.state, ATTR_WRITABLE);
}

}  // namespace
}  // namespace attributes_test
