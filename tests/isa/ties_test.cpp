// Ties of control objects to chart objects: the readers in both directions
// with their paths and selections, making ties afterwards, and the
// process-tag type names.
#include <gtest/gtest.h>

#include "isa_fixture.h"
#include "quassel/control.h"

namespace ties_test {
namespace {

using namespace isatest;
using tvtest::read;

class Ties : public IsaFixture {
 protected:
  void SetUp() override {
    IsaFixture::SetUp();
    module = make(0, c1, COK_CTRL_MODULE, "M");
    en = tvtest::paraOf(block, "EN");
    variable = make(module, en, COK_CTRL_VARIABLE, "V");
  }
  std::uint64_t module = 0, en = 0, variable = 0;
};

TEST_F(Ties, ControlObjectOfAChartObject) {
  struct Case {
    const char* what;
    std::uint64_t object;
    std::uint32_t code;
    std::uint64_t ctrl;
    const char* path;
  } cases[] = {
      {"a tied parameter", 0, 0, 0, "/M/V"},
      {"the tied chart", 0, 0, 0, "/M"},
      {"an untied block", 0, SRV_ASSIGNED_NONE, 0, ""},
  };
  cases[0].object = en;
  cases[0].ctrl = variable;
  cases[1].object = c1;
  cases[1].ctrl = module;
  cases[2].object = block;
  for (const Case& k : cases) {
    TvObjectId ctrl = 99;
    char path[2049];
    std::memset(path, 'x', sizeof path);
    std::uint64_t r = isa_AssignedCtrlObjectGet(k.object, &ctrl, path, kOwn);
    EXPECT_EQ(read(r).id, k.code) << k.what;
    EXPECT_EQ(ctrl, k.ctrl) << k.what;
    EXPECT_STREQ(path, k.path) << k.what;
    EXPECT_EQ(path[2048], '\0') << k.what;
  }
  // A step is no kind of this reader; the filtered one takes it.
  std::uint64_t c3 = tvtest::makeChart(cpu2, "C3");
  host_ctl_ThcRelate(kFolderThc, c3);
  std::uint64_t equip = make(0, c3, COK_EQUIP_MODULE, "EQ");
  std::uint64_t command = make(equip, 0, COK_COMMAND, "CMD");
  std::uint64_t step = 0;
  {
    tvtest::Tx tx(TM_READ);
    std::uint8_t cursor[8] = {};
    ASSERT_EQ(rms_ErrorIdGet(tms_PcLinkNext(tx.h(), MODE_FIRST, LK_CTRL_TIE, command, cursor, &step)), 165u);
  }
  TvObjectId ctrl = 0;
  char path[2049] = {};
  std::uint64_t r = isa_AssignedCtrlObjectGet(step, &ctrl, path, kOwn);
  EXPECT_EQ(read(r).id, RES_WRONG_KIND);
  EXPECT_EQ(read(r).location, 11);
  r = isa_AssignedCtrlObjectGetWithFilter(MODE_FIRST, step, 9, &ctrl, path, kOwn);
  EXPECT_EQ(read(r).id, RES_LAST_ITEM);
  EXPECT_EQ(ctrl, command);
  EXPECT_STREQ(path, "/EQ/CMD");
  // The wrong selection finds nothing; an unknown one walks unfiltered.
  r = isa_AssignedCtrlObjectGetWithFilter(MODE_FIRST, step, 10, &ctrl, path, kOwn);
  EXPECT_EQ(read(r).id, SRV_ASSIGNED_NONE);
  EXPECT_EQ(ctrl, 0u);
  EXPECT_STREQ(path, "");
  for (std::int32_t filter : {0, 7, 12}) {
    r = isa_AssignedCtrlObjectGetWithFilter(MODE_FIRST, step, filter, &ctrl, path, kOwn);
    EXPECT_EQ(read(r).id, RES_LAST_ITEM) << filter;
    EXPECT_EQ(ctrl, command) << filter;
  }
}

TEST_F(Ties, ChartObjectsOfAControlObject) {
  TvObjectId object = 0;
  char path[2049] = {};
  std::uint64_t r = isa_AssignedObjectsGet(MODE_FIRST, module, &object, path, kOwn);
  EXPECT_EQ(read(r).id, RES_LAST_ITEM);
  EXPECT_EQ(object, c1);
  EXPECT_STREQ(path, "C1");
  r = isa_AssignedObjectsGetWithFilter(MODE_FIRST, variable, 2, &object, path, kOwn);
  EXPECT_EQ(read(r).id, RES_LAST_ITEM);
  EXPECT_EQ(object, en);
  EXPECT_STREQ(path, "B1.EN");
  r = isa_AssignedObjectsGetWithFilter(MODE_FIRST, variable, 3, &object, path, kOwn);
  EXPECT_EQ(read(r).id, SRV_ASSIGNED_NONE);
  r = isa_AssignedObjectsGet(MODE_FIRST, c1, &object, path, kOwn);
  EXPECT_EQ(read(r).id, RES_WRONG_KIND);
  EXPECT_EQ(read(r).location, 11);
}

TEST_F(Ties, TiesMadeAfterwards) {
  std::uint64_t message = make(module, 0, COK_MESSAGE, "ALM");
  std::uint64_t out = tvtest::paraOf(block, "OUT");
  ASSERT_EQ(read(isa_CtrlObjectToJixObjectAssign(message, out, 1, kOwn)).id, 0u);
  TvObjectId object = 0;
  char path[2049] = {};
  ASSERT_EQ(read(isa_AssignedObjectsGetWithFilter(MODE_FIRST, message, 3, &object, path, kOwn)).id, RES_LAST_ITEM);
  EXPECT_EQ(object, out);
  struct Case {
    const char* what;
    std::uint64_t ctrl, object;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"a parameter tied already", variable, out, 0x10014, 13},
      {"a module for a parameter", module, tvtest::paraOf(block, "WIDE"), 0x10231, 13},
      {"a CPU", module, cpu2, 0x1025C, 6},
  };
  for (const Case& k : cases) {
    std::uint64_t r = isa_CtrlObjectToJixObjectAssign(k.ctrl, k.object, 1, kOwn);
    EXPECT_EQ(read(r).id, k.code) << k.what;
    EXPECT_EQ(read(r).location, k.location) << k.what;
  }
  // Untying frees the parameter.
  ASSERT_EQ(read(isa_CtrlObjectToJixObjectAssign(message, out, 0, kOwn)).id, 0u);
  EXPECT_EQ(read(isa_AssignedObjectsGetWithFilter(MODE_FIRST, message, 3, &object, path, kOwn)).id,
            SRV_ASSIGNED_NONE);
  // One attribute of the module tied to the block, once.
  std::uint64_t sub = make(module, block, COK_CTRL_MODULE, "SUB");
  ASSERT_EQ(read(isa_CtrlObjectAttrToJixObjectAttrAssign(sub, 3, block, 1, kOwn)).id, 0u);
  std::uint64_t r = isa_CtrlObjectAttrToJixObjectAttrAssign(module, 3, block, 1, kOwn);
  EXPECT_EQ(read(r).id, 0x10014u);
  EXPECT_EQ(read(r).location, 11);
  TvObjectId ctrl = 0;
  ASSERT_EQ(read(isa_AssignedCtrlObjectGetWithFilter(MODE_FIRST, block, 6, &ctrl, path, kOwn)).id, RES_LAST_ITEM);
  EXPECT_EQ(ctrl, sub);
  EXPECT_EQ(read(isa_AssignedCtrlObjectGetWithFilter(MODE_FIRST, block, 4, &ctrl, path, kOwn)).id,
            SRV_ASSIGNED_NONE);
}

// An alarm parameter takes one message per signal: the first is its tied
// control object, the others follow it; untying or deleting the first hands
// the place on, and the parameter stays closed to variables while it carries
// a message.
TEST_F(Ties, SeveralMessagesOnOneParameter) {
  std::uint64_t out = tvtest::paraOf(block, "OUT");
  std::uint64_t m1 = make(module, out, COK_MESSAGE, "SIG1");
  std::uint64_t m2 = make(module, out, COK_MESSAGE, "SIG2");
  std::uint64_t m3 = make(module, out, COK_MESSAGE, "SIG3");
  ASSERT_NE(m3, 0u);
  auto tiedTo = [](std::uint64_t message) {
    TvObjectId object = 0;
    char path[2049] = {};
    std::uint32_t r = read(isa_AssignedObjectsGetWithFilter(MODE_FIRST, message, 3, &object, path, kOwn)).id;
    return r == RES_LAST_ITEM ? object : 0;
  };
  auto first = [&] {
    tvtest::Tx tx(TM_READ);
    std::uint64_t ctrl = 0;
    std::uint32_t r = rms_ErrorIdGet(tms_PcLinkParentGet(tx.h(), LK_CTRL_TIE, out, &ctrl));
    return r == 0 ? ctrl : 0;
  };
  for (std::uint64_t m : {m1, m2, m3}) EXPECT_EQ(tiedTo(m), out) << m;
  EXPECT_EQ(first(), m1);
  auto variableRefused = [&] {
    CtrlEle e = ele(COK_CTRL_VARIABLE, "VX");
    TvObjectId id = 0;
    tvtest::Word w = read(isa_CtrlObjectCreate(module, out, &e, &id, kOwn));
    EXPECT_EQ(w.id, 0x10014u);
    EXPECT_EQ(w.location, 90);
  };
  variableRefused();

  // Untying the first: the second takes its place, the third stays.
  ASSERT_EQ(read(isa_CtrlObjectToJixObjectAssign(m1, out, 0, kOwn)).id, 0u);
  EXPECT_EQ(tiedTo(m1), 0u);
  EXPECT_EQ(first(), m2);
  EXPECT_EQ(tiedTo(m3), out);
  // Deleting the second: the third; untying the third as it stands frees the
  // parameter.
  ASSERT_EQ(read(isa_CtrlObjectDelete(m2, 0, kOwn)).id, 0u);
  EXPECT_EQ(first(), m3);
  variableRefused();
  ASSERT_EQ(read(isa_CtrlObjectToJixObjectAssign(m3, out, 0, kOwn)).id, 0u);
  EXPECT_EQ(first(), 0u);
  EXPECT_EQ(tiedTo(m3), 0u);
  EXPECT_NE(make(module, out, COK_CTRL_VARIABLE, "VX"), 0u);
}

// A message is no further message of a parameter tied to a variable, and the
// undo of a further tie takes it back.
TEST_F(Ties, FurtherMessagesOnlyBesideAMessage) {
  CtrlEle e = ele(COK_MESSAGE, "M2");
  TvObjectId id = 0;
  tvtest::Word w = read(isa_CtrlObjectCreate(module, en, &e, &id, kOwn));
  EXPECT_EQ(w.id, 0x10014u);
  EXPECT_EQ(w.location, 90);
  std::uint64_t out = tvtest::paraOf(block, "OUT");
  make(module, out, COK_MESSAGE, "SIG1");
  const std::string before = quassel_ctl_Dump();
  std::uint64_t m2 = make(module, out, COK_MESSAGE, "SIG2");
  ASSERT_NE(m2, 0u);
  std::uint32_t done = 0;
  ASSERT_EQ(read(gl_UndoRedo(TMS_UNDO, 1, &done)).id, 0u);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(Ties, ProcTagTypeNames) {
  std::uint64_t a = make(module, 0, COK_CTRL_MODULE, "A");
  std::uint64_t b = make(module, 0, COK_CTRL_MODULE, "B");
  make(module, 0, COK_CTRL_MODULE, "NOTYPE");
  for (auto [id, type] : {std::pair{a, "MOTOR"}, std::pair{b, "VALVE"}}) {
    CtrlModuleAttr attr{};
    attr.TypeName.state = ATTR_WRITE;
    std::strcpy(attr.TypeName.value, type);
    ASSERT_EQ(read(isa_CtrlModuleAttrSet(id, &attr, kOwn)).id, 0u);
  }
  std::vector<std::string> names;
  std::uint32_t last = 0;
  for (std::int32_t mode = MODE_FIRST; names.size() < 10; mode = MODE_NEXT) {
    CtrlEle e{};
    last = read(isa_CtrlObjectProcTagTypeNamesGet(mode, module, &e, 0, kOwn)).id;
    if (last != 0 && last != RES_LAST_ITEM) break;
    names.push_back(e.name);
    if (last == RES_LAST_ITEM) break;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"MOTOR", "VALVE"}));
  EXPECT_EQ(last, RES_LAST_ITEM);
  CtrlEle e{};
  EXPECT_EQ(read(isa_CtrlObjectProcTagTypeNamesGet(MODE_FIRST, a, &e, 0, kOwn)).id, RES_NO_ITEM);
  EXPECT_STREQ(e.name, "");
  std::uint64_t r = isa_CtrlObjectProcTagTypeNamesGet(MODE_FIRST, variable, &e, 0, kOwn);
  EXPECT_EQ(read(r).id, RES_WRONG_KIND);
  EXPECT_EQ(read(r).location, 11);
}


// Several messages on one parameter are each delivered by the reader of their
// control parent, in the order they were made, also after the first is
// untied; the reader of the chart delivers the control modules the chart's
// objects stand for (M for the chart, the block's SUB reported as its parent
// M), not the messages of a parameter.
TEST_F(Ties, EveryMessageOfOneParameterIsDelivered) {
  std::uint64_t sub = make(module, block, COK_CTRL_MODULE, "SUB");
  std::uint64_t out = tvtest::paraOf(block, "OUT");
  std::uint64_t m1 = make(sub, out, COK_MESSAGE, "SIG1");
  std::uint64_t m2 = make(sub, out, COK_MESSAGE, "SIG2");
  std::uint64_t m3 = make(sub, out, COK_MESSAGE, "SIG3");
  using Names = std::vector<std::string>;
  Walk w = walk(sub, 0);
  EXPECT_EQ(w.ids, (std::vector<std::uint64_t>{m1, m2, m3}));
  EXPECT_EQ(w.last, RES_LAST_ITEM);
  ASSERT_EQ(read(isa_CtrlObjectToJixObjectAssign(m1, out, 0, kOwn)).id, 0u);
  EXPECT_EQ(walk(sub, 0).names, (Names{"SIG1", "SIG2", "SIG3"})) << "untied, still the module's child";
  ASSERT_EQ(read(isa_CtrlObjectDelete(m2, 0, kOwn)).id, 0u);
  EXPECT_EQ(walk(sub, 0).names, (Names{"SIG1", "SIG3"}));
  EXPECT_EQ(walk(0, c1).ids, (std::vector<std::uint64_t>{module, module}));
}

// A message made with a chart and no control parent stands for the chart as
// a whole: it lies under the chart's CPU, the chart's reader delivers it as a
// message, and the chart takes no second control object while it is tied.
// A chart object carrying a message counts as assigned to a control object.
TEST_F(Ties, AMessageWithoutParentStandsForItsChart) {
  std::uint64_t c3 = tvtest::makeChart(cpu2, "C3");
  host_ctl_ThcRelate(kFolderThc, c3);
  std::uint64_t alarm = make(0, c3, COK_MESSAGE, "CHART_ALARM");
  ASSERT_NE(alarm, 0u);
  Walk w = walk(0, c3);
  EXPECT_EQ(w.ids, std::vector<std::uint64_t>{alarm});
  EXPECT_EQ(w.names, std::vector<std::string>{"CHART_ALARM"});
  EXPECT_EQ(w.last, RES_LAST_ITEM);
  CtrlEle e{};
  TvObjectId id = 0;
  ASSERT_EQ(read(isa_CtrlEleGet(MODE_FIRST, 0, c3, &e, &id, kOwn)).id, RES_LAST_ITEM);
  EXPECT_EQ(e.kind, COK_MESSAGE);
  TvObjectId object = 0;
  char path[2049] = {};
  EXPECT_EQ(read(isa_AssignedObjectsGet(MODE_FIRST, alarm, &object, path, kOwn)).id, RES_LAST_ITEM);
  EXPECT_EQ(object, c3);
  for (std::int32_t kind : {COK_MESSAGE, COK_CTRL_MODULE}) {
    CtrlEle more = ele(kind, "MORE");
    tvtest::Word refused = read(isa_CtrlObjectCreate(0, c3, &more, &id, kOwn));
    EXPECT_EQ(refused.id, 0x10014u) << kind;
    EXPECT_EQ(refused.location, 90) << kind;
  }
  // A message on a block, below the chart's module, makes the block assigned.
  make(module, block, COK_MESSAGE, "BLOCK_ALARM");
  TvObjectId runGroup = 0, typeLink = 0;
  OutJixObject out{};
  ASSERT_EQ(read(jix_JixObjectGet(block, &runGroup, &typeLink, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(out.assigned, 1);
  // Deleted, the message frees the chart for a module.
  ASSERT_EQ(read(isa_CtrlObjectDelete(alarm, 0, kOwn)).id, 0u);
  EXPECT_EQ(walk(0, c3).last, RES_NO_ITEM);
  std::uint64_t m3 = make(0, c3, COK_CTRL_MODULE, "M3");
  EXPECT_EQ(walk(0, c3).ids, std::vector<std::uint64_t>{m3});
}
}  // namespace
}  // namespace ties_test
