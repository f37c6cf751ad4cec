// The control-object model: creating control objects below parents and for
// chart objects, the kinds a parent takes, variables made for parameters, the
// reader of children and tied objects, deletion and copy.
#include <gtest/gtest.h>
#include <quassel/deleted.h>

#include <records/ctrl_module.h>
#include <records/ctrl_variable.h>

#include "isa_fixture.h"

namespace model_test {
namespace {

using namespace isatest;
using tvtest::read;
namespace cm = talvex::rec::ctrl_module;
namespace cv = talvex::rec::ctrl_variable;

// Calls the exported create, read, delete and copy functions for control objects and checks what
// they return together with what they leave in the database. read() splits a call's 64-bit result
// into an id and a location; comparing both tells refusals apart that share an id, such as 0x1001B
// at 10, 22 and 31. The tests build their trees with make() and then look at them from several
// sides: walk() follows the reader of children or tied objects, modulesUnder() counts what a CPU
// owns, and stored() gets single record fields.
class Model : public IsaFixture {};

// The control modules owned by a CPU (roots and everything below them).
std::size_t modulesUnder(std::uint64_t cpu) {
  tvtest::Tx tx(TM_READ);
  std::size_t n = 0;
  std::uint8_t cursor[8] = {};
  // The first call starts the walk and the later ones continue it from the position kept in
  // cursor, so one buffer has to serve the whole loop.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t id = 0;
    // Any nonzero id ends the count, whatever its reason, and the object of that call is not
    // counted. A CPU without modules gives 0.
    if (rms_ErrorIdGet(tms_ObjectsGet(tx.h(), mode, cpu, OK_CTRL_MODULE, cursor, &id)) != 0) break;
    ++n;
  }
  return n;
}

// With parent 0 the chart alone decides where the module goes, so its CPU, its tie and its folder
// link are each checked.
TEST_F(Model, RootModuleLiesUnderTheChartsCpuTiedAndLinkedToItsFolder) {
  CtrlEle e = ele(COK_CTRL_MODULE, "M");
  TvObjectId m = 0;
  std::uint64_t r = isa_CtrlObjectCreate(0, c1, &e, &m, kOwn);
  ASSERT_EQ(read(r).id, 0u) << read(r).location;
  // The name is an in/out field: a free name comes back as it was given, while an empty or taken
  // one is replaced.
  EXPECT_STREQ(e.name, "M");
  // The CPU of the chart (the project's second), not the project's first.
  EXPECT_EQ(modulesUnder(cpu2), 1u);
  EXPECT_EQ(modulesUnder(cpu1), 0u);
  // Tied to the chart: the chart's control object is M, the only one.
  Walk w = walk(0, c1);
  ASSERT_EQ(w.ids.size(), 1u);
  EXPECT_EQ(w.ids[0], m);
  EXPECT_EQ(w.names[0], "M");
  EXPECT_EQ(w.last, RES_LAST_ITEM);
  // Linked to the chart's folder in the plant hierarchy.
  tvtest::Tx tx(TM_READ);
  std::uint8_t cursor[SRV_LINKS_CURSOR] = {};
  OD target{};
  std::int32_t type = 0, index = 0;
  ASSERT_EQ(rms_ErrorIdGet(srv_LinksGet(tx.h(), MODE_FIRST, m, kHostLink, 0, cursor, &type, &index, &target)),
            165u);  // the one link, the last
  EXPECT_EQ(target.objectType, static_cast<std::int32_t>(TOD_TYPE_THC));
  EXPECT_EQ(target.objectId, kFolderThc);
}

TEST_F(Model, ChartObjectRefusals) {
  make(0, c1, COK_CTRL_MODULE, "M");
  // This chart gets a folder further down, so that the attribute is the only reason left to refuse
  // it.
  std::uint64_t attributed = tvtest::makeChart(cpu2, "PTV");
  {
    tvtest::Tx tx;
    std::uint64_t body = 0;
    // The attribute is set on the object that srv_ReplicationIdGet gives for the chart, not on the
    // chart itself. It must be committed before the create, which works in a transaction of its
    // own.
    ASSERT_EQ(rms_ErrorIdGet(srv_ReplicationIdGet(tx.h(), attributed, &body)), 0u);
    ASSERT_EQ(rms_ErrorIdGet(srv_AttrSet(tx.h(), body, "Ptv_Type", "1")), 0u);
    tx.commit();
  }
  host_ctl_ThcRelate(kFolderThc, attributed);
  struct Case {
    const char* what;
    std::uint64_t parent, chartObject;
    std::int32_t kind;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"a second module for the chart", 0, c1, COK_CTRL_MODULE, 0x10014, 90},
      {"a chart carrying Ptv_Type", 0, attributed, COK_CTRL_MODULE, 0x100D3, 80},
      {"a chart without a plant folder", 0, c2, COK_CTRL_MODULE, 70, 140},
      {"no parent and a block", 0, block, COK_CTRL_MODULE, RES_WRONG_CONTAINER, 15},
      {"kind 0", 0, c2, 0, 0x1001B, 10},
      {"kind 9", 0, c2, 9, 0x1001B, 10},
      {"a CPU as chart object", 0, cpu2, COK_CTRL_MODULE, RES_WRONG_CONTAINER, 15},
  };
  for (const Case& k : cases) {
    CtrlEle e = ele(k.kind, "X");
    // Starting from 7 shows that a refused create sets the id to 0 and does not just leave it
    // alone.
    TvObjectId id = 7;
    std::uint64_t r = isa_CtrlObjectCreate(k.parent, k.chartObject, &e, &id, kOwn);
    EXPECT_EQ(read(r).id, k.code) << k.what;
    EXPECT_EQ(read(r).location, k.location) << k.what;
    EXPECT_EQ(id, 0u) << k.what;
  }
  // The one module is M from the start of the test; none of the refused creates left another.
  EXPECT_EQ(modulesUnder(cpu2), 1u);
}

// Which kinds may lie below which parent. The location tells the parent's case: 22 for a control
// module, 23 for an equipment module, 27 for a command and 31 for a variable.
TEST_F(Model, KindsAParentTakes) {
  std::uint64_t m = make(0, c1, COK_CTRL_MODULE, "M");
  std::uint64_t sub = make(m, 0, COK_CTRL_MODULE, "SUB");
  // An equipment module is a root of a chart of its own.
  std::uint64_t c3 = tvtest::makeChart(cpu2, "C3");
  // Without this relation the create of EQ would end with 70, as for any chart that lies in no
  // plant folder.
  host_ctl_ThcRelate(kFolderThc, c3);
  std::uint64_t equip = make(0, c3, COK_EQUIP_MODULE, "EQ");
  std::uint64_t command = make(equip, 0, COK_COMMAND, "CMD");
  struct Case {
    const char* what;
    std::uint64_t parent;
    std::int32_t kind;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"equipment module below a control module", m, COK_EQUIP_MODULE, 0x1001B, 22},
      {"assignment below a control module", m, COK_CTRL_MODULE_ASSIGNMENT, 0x1001B, 22},
      {"phase below a control module", m, COK_EQUIP_PHASE, 0x1001B, 22},
      {"equipment module below an equipment module", equip, COK_EQUIP_MODULE, 0x1001B, 23},
      {"message below a command", command, COK_MESSAGE, 0x1001B, 27},
      {"module below a variable", 0, COK_CTRL_MODULE, 0, 0},
  };
  std::uint64_t variable = make(m, 0, COK_CTRL_VARIABLE, "V");
  // The last row is completed here because its parent is made only after the table.
  cases[5].parent = variable;
  cases[5].code = 0x1001B;
  cases[5].location = 31;
  for (const Case& k : cases) {
    CtrlEle e = ele(k.kind, "X");
    TvObjectId id = 0;
    std::uint64_t r = isa_CtrlObjectCreate(k.parent, 0, &e, &id, kOwn);
    EXPECT_EQ(read(r).id, k.code) << k.what;
    EXPECT_EQ(read(r).location, k.location) << k.what;
  }
  // A variable below a variable needs a structured parent.
  CtrlEle e = ele(COK_CTRL_VARIABLE, "E");
  TvObjectId id = 0;
  std::uint64_t r = isa_CtrlObjectCreate(variable, 0, &e, &id, kOwn);
  EXPECT_EQ(read(r).id, 0x10071u);
  EXPECT_EQ(read(r).location, 33);
  // Data type 19 makes the variable structured. The same create that was just refused with 0x10071
  // at 33 then succeeds.
  store(variable, cv::dataType, std::uint8_t{19});
  store(variable, cv::direction, std::uint8_t{3});
  std::uint64_t element = make(variable, 0, COK_CTRL_VARIABLE, "E");
  // No direction was given for the element, so the 3 comes from its parent.
  EXPECT_EQ(stored(element, cv::direction), 3);
  // What the parents took, in order.
  Walk w = walk(m, 0);
  // Only the two successful creates appear. A refused X would show up here as a third child.
  EXPECT_EQ(w.ids, (std::vector<std::uint64_t>{sub, variable}));
  Walk below = walk(equip, 0);
  ASSERT_EQ(below.ids.size(), 1u);
  CtrlEle got{};
  TvObjectId got_id = 0;
  // RES_LAST_ITEM on the very first call means that there is exactly one child. It still delivers
  // that child, so the code counts as success here.
  ASSERT_EQ(read(isa_CtrlEleGet(MODE_FIRST, equip, 0, &got, &got_id, kOwn)).id, RES_LAST_ITEM);
  EXPECT_EQ(got.kind, COK_COMMAND);
}

TEST_F(Model, ChildWithoutChartObjectIsMadeForTheParentsCpu) {
  std::uint64_t m = make(0, c1, COK_CTRL_MODULE, "M");
  // Both the chart object and the name are left out: the CPU has to be found through the parent,
  // and the name has to be made up.
  std::uint64_t child = make(m, 0, COK_CTRL_MODULE, "");
  EXPECT_NE(child, 0u);
  // M and its unnamed child.
  EXPECT_EQ(modulesUnder(cpu2), 2u);
  // An empty name gets the kind's default numbered; a taken one a number.
  CtrlEle e = ele(COK_CTRL_MODULE, "CM1");
  TvObjectId id = 0;
  ASSERT_EQ(read(isa_CtrlObjectCreate(m, 0, &e, &id, kOwn)).id, 0u);
  // The unnamed child above already holds CM1. The number is appended to the whole name and does
  // not count up its last digit, so CM1 with 1 becomes CM11 and not CM2.
  EXPECT_STREQ(e.name, "CM11");
}

TEST_F(Model, VariableForAParameterTakesItsNameCommentAndDataType) {
  std::uint64_t m = make(0, c1, COK_CTRL_MODULE, "M");
  std::uint64_t en = tvtest::paraOf(block, "EN");
  {
    tvtest::Tx tx;
    ASSERT_EQ(rms_ErrorIdGet(srv_ObjectCommentSet(tx.h(), en, "enable pin")), 0u);
    tx.commit();
  }
  CtrlEle e = ele(COK_CTRL_VARIABLE, "");
  // A direction that contradicts the parameter is given on purpose. The create overwrites it with
  // 1, since EN is an input.
  e.direction = 3;
  TvObjectId v = 0;
  std::uint64_t r = isa_CtrlObjectCreate(m, en, &e, &v, kOwn);
  ASSERT_EQ(read(r).id, 0u) << read(r).location;
  // The empty name is filled from the parameter, not from a numbered default as it is for a child
  // made without one.
  EXPECT_STREQ(e.name, "EN");
  EXPECT_EQ(e.direction, 1);  // an input
  EXPECT_EQ(stored(v, cv::dataType), 1);  // BOOL
  char comment[257] = {};
  ASSERT_EQ(read(gl_ObjectCommentGet(v, comment, kOwn)).id, 0u);
  EXPECT_STREQ(comment, "enable pin");
  // The module's reader delivers it as its last child.
  CtrlEle got{};
  TvObjectId id = 0;
  // The tie to a parameter does not take the variable out of its module: the variable is read with
  // the module as parent and chart object 0.
  ASSERT_EQ(read(isa_CtrlEleGet(MODE_FIRST, m, 0, &got, &id, kOwn)).id, RES_LAST_ITEM);
  EXPECT_EQ(id, v);
  EXPECT_EQ(got.kind, COK_CTRL_VARIABLE);
  EXPECT_EQ(got.direction, 1);
  // The output maps INT and reads as an output; a DINT has no counterpart.
  CtrlEle out = ele(COK_CTRL_VARIABLE, "OUTV");
  // A name that is given is kept; direction and data type still come from the parameter.
  ASSERT_EQ(read(isa_CtrlObjectCreate(m, tvtest::paraOf(block, "OUT"), &out, &id, kOwn)).id, 0u);
  EXPECT_EQ(out.direction, 2);
  EXPECT_EQ(stored(id, cv::dataType), 20);
  CtrlEle wide = ele(COK_CTRL_VARIABLE, "");
  // The data type has to be mapped while the variable is made, so a type without a counterpart
  // refuses the whole create.
  r = isa_CtrlObjectCreate(m, tvtest::paraOf(block, "WIDE"), &wide, &id, kOwn);
  EXPECT_EQ(read(r).id, RES_VALUE_SYNTAX);
  EXPECT_EQ(read(r).location, 130);
  // A parameter is tied once; a module cannot be tied to one.
  r = isa_CtrlObjectCreate(m, en, &wide, &id, kOwn);
  EXPECT_EQ(read(r).id, 0x10014u);
  CtrlEle module = ele(COK_CTRL_MODULE, "PM");
  // WIDE is still free, as its variable was refused above, so an existing tie cannot be the reason
  // for this refusal.
  r = isa_CtrlObjectCreate(m, tvtest::paraOf(block, "WIDE"), &module, &id, kOwn);
  EXPECT_EQ(read(r).id, RES_WRONG_KIND);
  EXPECT_EQ(read(r).location, 115);
}

// The reader needs a parent or a chart object. Neither gives 11, a chart object of a kind it does
// not read gives 12, and a valid chart with nothing tied gives RES_NO_ITEM, which is an end and
// not a wrong argument.
TEST_F(Model, ReaderRefusalsAndEnds) {
  CtrlEle e{};
  TvObjectId id = 5;
  std::uint64_t r = isa_CtrlEleGet(MODE_FIRST, 0, 0, &e, &id, kOwn);
  EXPECT_EQ(read(r).id, RES_WRONG_KIND);
  EXPECT_EQ(read(r).location, 11);
  r = isa_CtrlEleGet(MODE_FIRST, 0, block, &e, &id, kOwn);
  EXPECT_EQ(read(r).id, RES_WRONG_KIND);
  EXPECT_EQ(read(r).location, 12);
  r = isa_CtrlEleGet(MODE_FIRST, 0, c2, &e, &id, kOwn);
  EXPECT_EQ(read(r).id, RES_NO_ITEM);
  EXPECT_EQ(read(r).location, 71);
  // The id started at 5, so it was cleared and cannot be taken for a delivered object.
  EXPECT_EQ(id, 0u);
}

TEST_F(Model, CommandsAndStatusesCarryTheirElementsAndTheParentsBlockType) {
  std::uint64_t c3 = tvtest::makeChart(cpu2, "C3");
  host_ctl_ThcRelate(kFolderThc, c3);
  std::uint64_t equip = make(0, c3, COK_EQUIP_MODULE, "EQ");
  {
    tvtest::Tx tx;
    // The block type is committed before the command is made. The command is given none itself, so
    // the TECH read from it below stems from the parent.
    ASSERT_EQ(rms_ErrorIdGet(srv_CtrlModuleTechBlockTypeSet(tx.h(), equip, "TECH")), 0u);
    tx.commit();
  }
  std::uint64_t command = make(equip, 0, COK_COMMAND, "CMD");
  std::uint64_t status = make(equip, 0, COK_STATUS, "ST");
  tvtest::Tx tx(TM_READ);
  char tech[25] = {};
  ASSERT_EQ(rms_ErrorIdGet(srv_CtrlModuleTechBlockTypeGet(tx.h(), command, tech)), 0u);
  EXPECT_STREQ(tech, "TECH");
  // One cursor serves three separate walks, which works because each of them begins with
  // MODE_FIRST.
  std::uint8_t cursor[8] = {};
  std::uint64_t step = 0, transition = 0;
  // 165 marks the last link, so on a first call it proves that there is exactly one: a step for
  // the command, a transition for the status.
  EXPECT_EQ(rms_ErrorIdGet(tms_PcLinkNext(tx.h(), MODE_FIRST, LK_CTRL_TIE, command, cursor, &step)), 165u);
  std::uint16_t kind = 0;
  tms_ObjectTypeGet(step, &kind);
  EXPECT_EQ(kind, OK_STEP);
  EXPECT_EQ(rms_ErrorIdGet(tms_PcLinkNext(tx.h(), MODE_FIRST, LK_CTRL_TIE, status, cursor, &transition)), 165u);
  tms_ObjectTypeGet(transition, &kind);
  EXPECT_EQ(kind, OK_TRANSITION);
  std::uint64_t out = 0;
  // The status also has one child in the control hierarchy, a variable that the test did not make
  // itself.
  EXPECT_EQ(rms_ErrorIdGet(tms_PcLinkNext(tx.h(), MODE_FIRST, LK_CTRL_HIERARCHY, status, cursor, &out)), 165u);
  tms_ObjectTypeGet(out, &kind);
  EXPECT_EQ(kind, OK_CTRL_VARIABLE);
}

TEST_F(Model, FailedCreateAfterTheHostLinkLeavesNothing) {
  // The failure is put into a late step of the create, when object, tie and host link already
  // exist, so that all of them have to be taken back.
  morrin_ctl_FailCall("srv_CtrlEleUpdate", 1, 0x5FFFF);
  CtrlEle e = ele(COK_CTRL_MODULE, "M");
  TvObjectId id = 0;
  std::uint64_t r = isa_CtrlObjectCreate(0, c1, &e, &id, kOwn);
  EXPECT_EQ(read(r).id, 0x5FFFFu);
  EXPECT_EQ(read(r).location, 245);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(modulesUnder(cpu2), 0u);
  // The tie is checked apart from the object: if it stayed behind, the chart would refuse its next
  // module with 0x10014.
  EXPECT_EQ(walk(0, c1).last, RES_NO_ITEM);
  // The chart can take its module afterwards.
  make(0, c1, COK_CTRL_MODULE, "M");
}

TEST_F(Model, DeleteTakesEverythingBelowAndAGoneVariableIsDoneAlready) {
  std::uint64_t m = make(0, c1, COK_CTRL_MODULE, "M");
  std::uint64_t sub = make(m, 0, COK_CTRL_MODULE, "S");
  // The variable lies two levels below M and holds a parameter, so deleting M has to reach it and
  // release EN.
  std::uint64_t v = make(sub, tvtest::paraOf(block, "EN"), COK_CTRL_VARIABLE, "V");
  ASSERT_NE(v, 0u);
  ASSERT_EQ(read(isa_CtrlObjectDelete(m, 0, kOwn)).id, 0u);
  EXPECT_EQ(modulesUnder(cpu2), 0u);
  EXPECT_EQ(walk(0, c1).last, RES_NO_ITEM);
  // The parameter is free again.
  make(0, c1, COK_CTRL_MODULE, "M2");
  // A control variable already gone is deleted already: done, nothing changed.
  // A gone module has no record to read: refused there.
  const std::string before = quassel_ctl_Dump();
  std::uint64_t r = isa_CtrlObjectDelete(v, 0, kOwn);
  EXPECT_EQ(read(r).id, RES_OK);
  EXPECT_TRUE(quassel_ctl_Dump() == before);
  r = isa_CtrlObjectDelete(m, 0, kOwn);
  EXPECT_EQ(read(r).id, TMS_OBJECT_DELETED);
  EXPECT_EQ(read(r).location, 11);
  EXPECT_TRUE(quassel_ctl_Dump() == before);
  // A chart is no control object and is refused by kind; the module tied to it stays.
  r = isa_CtrlObjectDelete(c1, 0, kOwn);
  EXPECT_EQ(read(r).id, RES_WRONG_KIND);
  EXPECT_EQ(read(r).location, 24);
  EXPECT_EQ(walk(0, c1).ids.size(), 1u);
  // A sub-kind above 4 is an invalid store value: nothing is deleted.
  std::uint64_t bad = walk(0, c1).ids[0];
  // The value is written straight into the record, as a way to get a sub-kind of 5 into the store.
  store(bad, cm::subKind, std::uint8_t{5});
  r = isa_CtrlObjectDelete(bad, 0, kOwn);
  EXPECT_EQ(read(r).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(r).location, 12);
  EXPECT_EQ(modulesUnder(cpu2), 1u);
}

// The target decides how a copy is attached: to a chart it is tied as its module, below a control
// module it becomes a child.
TEST_F(Model, CopyBringsTheTreeAndItsConnectionsBelowTheTarget) {
  std::uint64_t m = make(0, c1, COK_CTRL_MODULE, "M");
  std::uint64_t v = make(m, 0, COK_CTRL_VARIABLE, "V");
  ASSERT_NE(v, 0u);
  TvObjectId copy = 0;
  // A create for c2 is refused with 70 because it lies in no plant folder; the copy to it goes
  // through.
  std::uint64_t r = isa_CtrlObjectCopy(m, c2, 1, &copy, kOwn);
  ASSERT_EQ(read(r).id, 0u) << read(r).location;
  ASSERT_NE(copy, 0u);
  Walk tied = walk(0, c2);
  ASSERT_EQ(tied.ids.size(), 1u);
  EXPECT_EQ(tied.ids[0], copy);
  Walk below = walk(copy, 0);
  // The child keeps its name V, since nothing below the new root holds it yet.
  EXPECT_EQ(below.names, (std::vector<std::string>{"V"}));
  // Below a module of its own: a free name.
  TvObjectId again = 0;
  // Here the original V is a sibling of the copy, so the copy is named V1.
  ASSERT_EQ(read(isa_CtrlObjectCopy(v, m, 0, &again, kOwn)).id, 0u);
  EXPECT_EQ(walk(m, 0).names, (std::vector<std::string>{"V", "V1"}));
  // Refusals.
  std::uint64_t c3 = tvtest::makeChart(cpu2, "C3");
  host_ctl_ThcRelate(kFolderThc, c3);
  std::uint64_t equip = make(0, c3, COK_EQUIP_MODULE, "EQ");
  std::uint64_t command = make(equip, 0, COK_COMMAND, "CMD");
  // A command is refused even with its own parent as the target, where its kind is allowed.
  r = isa_CtrlObjectCopy(command, equip, 0, &again, kOwn);
  EXPECT_EQ(read(r).id, 0x100C9u);
  EXPECT_EQ(read(r).location, 13);
  // The source is checked by kind at 9, and the target at 14 in the call after the next.
  r = isa_CtrlObjectCopy(c1, m, 0, &again, kOwn);
  EXPECT_EQ(read(r).id, RES_WRONG_KIND);
  EXPECT_EQ(read(r).location, 9);
  r = isa_CtrlObjectCopy(m, block, 0, &again, kOwn);
  EXPECT_EQ(read(r).id, RES_WRONG_CONTAINER);
  EXPECT_EQ(read(r).location, 14);
  r = isa_CtrlObjectCopy(m, m, 0, &again, kOwn);  // below itself
  EXPECT_EQ(read(r).id, SRV_CTRL_COPY_REFUSED);
  EXPECT_EQ(read(r).location, 41);
}

}  // namespace
}  // namespace model_test
