// The parameters and signals of a Q2 program as the generator reads them:
// connection sources by the feeding block's kind, passed-on pins, chart
// interface parameters, inputs fed by global variables with and without
// symbol and operand, the signals an output reaches through the server's
// selection, and the walks' ends and refusals.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <talvex/gen_q2.h>
#include <talvex/jix_pins.h>
#include <talvex/talvex.h>

#include <morrin/client/selection.h>
#include <morrin/params/values.h>

#include "morrin/core/control.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/q2.h"

namespace q2_pins_test {
namespace {

using tvtest::read;
// Checks the calls through which a generator reads the parameters and signals of a Q2 program.
// Most of them are walks: MODE_FIRST starts, MODE_NEXT continues, one code marks the last element
// delivered and another the end. The tests run on the program of the Q2Signals fixture, whose
// connections decide which block shows which kind of source. Signal walks keep their remaining
// targets in the server's selection between calls, so the tests also check that it is empty once a
// walk has ended or failed.
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

// The expected values rest on the fixture's wiring: B2.OUT feeds B1.IN, B3.OUT feeds B4.IN, chart
// input CI feeds B3.IN, and B4.OUT goes to chart output CO. Global variables feed B2.IN and B5.IN,
// and B1.OUT writes one.
class Q2Pins : public tvtest::Q2Signals {
 protected:
  // The parameter of a walk that bears a name, with its word.
  struct Got {
    std::uint32_t code = 0;
    std::uint64_t para = 0;
    OutQ2Para rec{};
  };
  // Runs a parameter reader from MODE_FIRST to its end and keeps the result of each step. The step
  // that ends the walk is kept too, so a block with IN and OUT gives three entries. The limit of
  // ten stops a reader that never reports an end.
  std::vector<Got> walk(TvResult (*reader)(int32_t, TvObjectId, PcLinkIterator*, TvObjectId*, OutQ2Para*, TvTransaction),
                        std::uint64_t object) {
    std::vector<Got> all;
    // One iterator serves the whole walk, since it carries the position from step to step.
    PcLinkIterator p{};
    for (std::int32_t mode = MODE_FIRST; all.size() < 10; mode = MODE_NEXT) {
      Got g;
      const auto w = read(reader(mode, object, &p, &g.para, &g.rec, kOwn));
      g.code = w.id;
      all.push_back(g);
      if (w.id != 0 && w.id != RES_LAST_PARA) break;
    }
    return all;
  }
  // Whether the server's selection is empty.
  bool selectionEmpty() {
    // Looks in a read transaction of its own, so it sees what the reader left behind after its
    // call. An answer other than RES_NO_ITEM counts as not empty.
    tvtest::Tx tx(TM_READ);
    std::uint8_t cursor[8] = {};
    std::uint64_t object = 0;
    return read(srv_SelectedObjectsGet(tx.h(), MODE_FIRST, 0, &object, cursor)).id == RES_NO_ITEM;
  }
};

TEST_F(Q2Pins, ConnectionSourcesByTheFeedingBlock) {
  struct Case {
    const char* what;
    std::uint64_t block;
    std::int32_t kind;
    std::uint64_t source1;
  };
  // B1.IN fed by the call B2 in group G; B4.IN fed by the instance B3.
  const Case cases[] = {{"call", b1, 2, group}, {"instance", b4, 1, b3}};
  for (const Case& c : cases) {
    // For connections between blocks both readers must give the same answer; they differ only for
    // inputs fed through the chart's interface.
    for (auto reader : {gen_Q2ParasGet, gen_Q2BlockParasGet}) {
      const std::vector<Got> got = walk(reader, c.block);
      ASSERT_EQ(got.size(), 3u) << c.what;
      const OutQ2Para& in = got[0].rec;
      EXPECT_EQ(got[0].code, 0u);
      EXPECT_STREQ(in.name, "IN");
      EXPECT_EQ(in.ioType, 1);
      EXPECT_EQ(in.dataType, 4);
      EXPECT_EQ(in.connected, 1) << c.what;
      EXPECT_EQ(in.sourceTypeKind, c.kind) << c.what;
      EXPECT_EQ(in.source1, c.source1) << c.what;
      // source2 has to be read according to the kind: block and parameter ids for a call, the
      // output's name for an instance.
      if (c.kind == 2) {
        EXPECT_EQ(in.source2.call.block, b2);
        EXPECT_EQ(in.source2.call.para, b2Out);
      } else {
        // The length is limited to 24, so a name that fills its field without a terminator is not
        // read beyond it.
        EXPECT_EQ(std::string(in.source2.name, strnlen(in.source2.name, 24)), "OUT");
      }
      EXPECT_EQ(in.alteration.objectClass, 6);
      // The output: no source; the walk's last and its end.
      EXPECT_EQ(got[1].code, RES_LAST_PARA);
      EXPECT_STREQ(got[1].rec.name, "OUT");
      EXPECT_EQ(got[1].rec.ioType, 2);
      EXPECT_EQ(got[1].rec.connected, 0);
      EXPECT_EQ(got[1].rec.source1, 0u);
      EXPECT_EQ(got[2].code, RES_NO_PARA);
    }
  }
}

// B3.IN gets its value from the chart input CI, and here the two readers part: gen_Q2ParasGet
// follows the connection to the interface, gen_Q2BlockParasGet reports the input as not connected.
TEST_F(Q2Pins, AnInputFedByTheChartsInterface) {
  const std::vector<Got> viaRoot = walk(gen_Q2ParasGet, b3);
  ASSERT_FALSE(viaRoot.empty());
  EXPECT_EQ(viaRoot[0].para, b3In);
  EXPECT_EQ(viaRoot[0].rec.connected, 1);
  EXPECT_EQ(viaRoot[0].rec.sourceTypeKind, 0);
  // For source kind 0 source1 is the chart, and the member called block holds the interface
  // parameter CI.
  EXPECT_EQ(viaRoot[0].rec.source1, chart);
  EXPECT_EQ(viaRoot[0].rec.source2.call.block, ci);
  const std::vector<Got> own = walk(gen_Q2BlockParasGet, b3);
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(own[0].rec.connected, 0);
  EXPECT_EQ(own[0].rec.source1, 0u);
  // The passed-on input and its source.
  OutQ2VarAssignment a{};
  TvObjectId para = 0;
  auto w = read(gen_Q2PassedOnInVarsGet(MODE_FIRST, b3, &para, &a, kOwn));
  EXPECT_EQ(w.id, RES_LAST_PARA);
  EXPECT_EQ(para, b3In);
  EXPECT_STREQ(a.name, "IN");
  EXPECT_EQ(a.partner, ci);
  EXPECT_STREQ(a.partnerName, "CI");
  EXPECT_EQ(a.partnerDirection, 1);
  w = read(gen_Q2PassedOnInVarsGet(MODE_NEXT, b3, &para, &a, kOwn));
  EXPECT_EQ(w.id, RES_NO_PARA);
  EXPECT_EQ(w.location, 15);
  // B1.IN is connected too, but to another block, so it does not count as passed on.
  EXPECT_EQ(read(gen_Q2PassedOnInVarsGet(MODE_FIRST, b1, &para, &a, kOwn)).id, RES_NO_PARA);
}

TEST_F(Q2Pins, OutputsPassedOnToTheInterface) {
  TvObjectId para = 0;
  // B4 has a single passed-on output, so the first step already reports it as the last.
  EXPECT_EQ(read(gen_Q2PassedOnOutVarsGet(MODE_FIRST, b4, &para, kOwn)).id, RES_LAST_PARA);
  EXPECT_EQ(para, b4Out);
  EXPECT_EQ(read(gen_Q2PassedOnOutVarsGet(MODE_NEXT, b4, &para, kOwn)).id, RES_NO_PARA);
  // B3.OUT feeds a block and not the interface, which gives an empty walk.
  EXPECT_EQ(read(gen_Q2PassedOnOutVarsGet(MODE_FIRST, b3, &para, kOwn)).id, RES_NO_PARA);
  OutQ2VarAssignment a{};
  // This walk starts from the output parameter and delivers the interface parameters it is
  // assigned to; a block handed in instead is refused below.
  EXPECT_EQ(read(gen_Q2JixInterfaceAssignmentsGet(MODE_FIRST, b4Out, &a, kOwn)).id, RES_LAST_PARA);
  EXPECT_EQ(a.partner, co);
  EXPECT_STREQ(a.partnerName, "CO");
  EXPECT_EQ(a.partnerDirection, 2);
  const auto w = read(gen_Q2JixInterfaceAssignmentsGet(MODE_NEXT, b4Out, &a, kOwn));
  EXPECT_EQ(w.id, RES_NO_PARA);
  EXPECT_EQ(w.location, 12);
  const auto k = read(gen_Q2JixInterfaceAssignmentsGet(MODE_FIRST, b4, &a, kOwn));
  EXPECT_EQ(k.id, RES_NOT_PARA);
  EXPECT_EQ(k.location, 2);
}

TEST_F(Q2Pins, TheChartsInterfaceParameters) {
  PcLinkIterator p{};
  TvObjectId para = 0;
  OutQ2JixPara o{};
  std::vector<std::string> names;
  std::uint32_t code = 0;
  // The loop ends on the first code that is neither 0 nor RES_LAST_PARA, and that code is checked
  // after it. The limit of five keeps a walk without end from hanging the test.
  for (std::int32_t mode = MODE_FIRST; names.size() < 5; mode = MODE_NEXT) {
    code = read(gen_Q2JixParasGet(mode, chart, &p, &para, &o, kOwn)).id;
    if (code != 0 && code != RES_LAST_PARA) break;
    names.push_back(o.name);
    EXPECT_EQ(o.dataType, 4);
    // Direction 1 is an input and 2 an output, the same numbers as in the assignments of the
    // passed-on pins.
    EXPECT_EQ(o.direction, names.back() == "CI" ? 1 : 2);
    EXPECT_NE(o.value[0], 0) << "a value text in the Q2 notation";
  }
  EXPECT_EQ(names, (std::vector<std::string>{"CI", "CO"}));
  EXPECT_EQ(code, RES_NO_PARA);
  const auto w = read(gen_Q2JixParasGet(MODE_FIRST, b1, &p, &para, &o, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CHART);
  EXPECT_EQ(w.location, 4);
}

TEST_F(Q2Pins, ParametersWithValues) {
  PcLinkIterator p{};
  TvObjectId para = 0;
  OutQ2ParaWithResrc o{};
  // A function-block instance has none.
  auto w = read(gen_Q2ParasWithResrcGet(MODE_FIRST, b1, &p, &para, &o, kOwn));
  EXPECT_EQ(w.id, RES_NO_PARA);
  EXPECT_EQ(w.location, 17);
  // A function call: its output (and connected inputs).
  std::vector<std::uint64_t> got;
  for (std::int32_t mode = MODE_FIRST; got.size() < 5; mode = MODE_NEXT) {
    w = read(gen_Q2ParasWithResrcGet(mode, b2, &p, &para, &o, kOwn));
    if (w.id != 0 && w.id != RES_LAST_PARA) break;
    got.push_back(para);
    EXPECT_EQ(o.alteration.objectClass, 6);
  }
  EXPECT_EQ(w.id, RES_NO_PARA);
  // Only the presence of B2.OUT is required, since connected inputs may be delivered along with
  // it.
  EXPECT_NE(std::find(got.begin(), got.end(), b2Out), got.end());
  w = read(gen_Q2ParasWithResrcGet(MODE_FIRST, task, &p, &para, &o, kOwn));
  EXPECT_EQ(w.id, RES_NOT_BLOCK);
  EXPECT_EQ(w.location, 4);
}

TEST_F(Q2Pins, InputsFedByGlobalVariables) {
  struct Case {
    const char* what;
    std::uint64_t block, para, variable;
    std::int32_t hasSymbol;
    const char* symbol;
    std::int32_t opArea, opWord, opByte;
  };
  // The variable without a symbol must give an empty text and zeros for the operand; the other one
  // gives its symbol and the operand parts 0x81, 12 and 3.
  const Case cases[] = {{"without symbol", b2, b2In, gvNoSymbol, 0, "", 0, 0, 0},
                        {"with operand", b5, b5In, gvIn, 1, "GV_IN", 0x81, 12, 3}};
  for (const Case& c : cases) {
    OutQ2Signal s;
    // The pattern is what makes the zeros and the empty symbol meaningful: they have to be written
    // by the call.
    std::memset(&s, 0x5A, sizeof s);
    TvObjectId para = 0;
    const auto w = read(gen_Q2InVarsSignalGet(MODE_FIRST, c.block, &para, &s, kOwn));
    EXPECT_EQ(w.id, RES_LAST_PARA) << c.what;
    EXPECT_EQ(para, c.para) << c.what;
    EXPECT_STREQ(s.name, "IN");
    EXPECT_EQ(s.sourceKind, 5);
    EXPECT_EQ(s.u.globalVar.hasSymbol, c.hasSymbol) << c.what;
    EXPECT_STREQ(s.u.globalVar.symbol, c.symbol) << c.what;
    EXPECT_EQ(s.u.globalVar.opArea, c.opArea) << c.what;
    EXPECT_EQ(s.u.globalVar.opWord, c.opWord) << c.what;
    EXPECT_EQ(s.u.globalVar.opByte, c.opByte) << c.what;
    EXPECT_EQ(s.u.globalVar.dbElement, 0);
    EXPECT_EQ(s.u.globalVar.gvAlteration.objectClass, 5);
    EXPECT_EQ(read(gen_Q2InVarsSignalGet(MODE_NEXT, c.block, &para, &s, kOwn)).id, RES_NO_PARA) << c.what;
  }
  OutQ2Signal s{};
  TvObjectId para = 0;
  // B4.IN is fed by a block, so it does not appear among the inputs fed by global variables.
  EXPECT_EQ(read(gen_Q2InVarsSignalGet(MODE_FIRST, b4, &para, &s, kOwn)).id, RES_NO_PARA);
  const auto k = read(gen_Q2InVarsSignalGet(MODE_FIRST, b4In, &para, &s, kOwn));
  EXPECT_EQ(k.id, RES_NOT_BLOCK);
  EXPECT_EQ(k.location, 2);
}

TEST_F(Q2Pins, TheSignalsOfAnOutput) {
  TvObjectId para = 0;
  EXPECT_EQ(read(gen_Q2OutVarsSignalGet(MODE_FIRST, b1, &para, kOwn)).id, RES_LAST_PARA);
  EXPECT_EQ(para, b1Out);
  // B3.OUT is connected to a block only, which does not make it an output with signals.
  EXPECT_EQ(read(gen_Q2OutVarsSignalGet(MODE_FIRST, b3, &para, kOwn)).id, RES_NO_PARA);

  OutQ2Signal s{};
  auto w = read(gen_Q2SignalsGet(MODE_FIRST, b1Out, &s, kOwn));
  EXPECT_EQ(w.id, RES_LAST_SIGNAL);
  EXPECT_STREQ(s.name, "OUT");
  EXPECT_EQ(s.direction, 2);
  EXPECT_EQ(s.sourceKind, 5);
  EXPECT_EQ(s.u.globalVar.hasSymbol, 1);
  // The variable is an element of a DB: its symbol DB1.X is also delivered in two parts, DB1 and
  // X, with dbElement set to 1. The operand parts are then area 0x84, word 7 and byte 2, the last
  // of them in dbByte.
  EXPECT_STREQ(s.u.globalVar.symbol, "DB1.X");
  EXPECT_EQ(s.u.globalVar.dbElement, 1);
  EXPECT_STREQ(s.u.globalVar.dbText1, "DB1");
  EXPECT_STREQ(s.u.globalVar.dbText2, "X");
  EXPECT_EQ(s.u.globalVar.dbTextFlag, 1);
  EXPECT_EQ(s.u.globalVar.opArea, 0x84);
  EXPECT_EQ(s.u.globalVar.opWord, 7);
  EXPECT_EQ(s.u.globalVar.dbByte, 2);
  // With the last signal delivered nothing may stay selected, or a later use of the selection
  // would find it.
  EXPECT_TRUE(selectionEmpty());
  w = read(gen_Q2SignalsGet(MODE_NEXT, b1Out, &s, kOwn));
  EXPECT_EQ(w.id, RES_NO_SIGNAL);
  // An output that reaches nothing.
  w = read(gen_Q2SignalsGet(MODE_FIRST, b3Out, &s, kOwn));
  EXPECT_EQ(w.id, RES_NO_SIGNAL);
  EXPECT_EQ(w.location, 28);
  w = read(gen_Q2SignalsGet(MODE_FIRST, b1, &s, kOwn));
  EXPECT_EQ(w.id, RES_NOT_PARA);
  EXPECT_EQ(w.location, 2);
}

TEST_F(Q2Pins, AFailedSignalStepEmptiesTheSelection) {
  // Two variables reached: after the first step one waits in the selection.
  const std::uint64_t second = tvtest::makeGlobalVar(program, "GV2", SRV_DT_REAL);
  tvtest::wireWriting(b1Out, second);
  // The wiring has changed, so the maps are made again before the signals are read.
  tvtest::makeQ2Maps(plant.cpu);
  OutQ2Signal s{};
  // Code 0 and not RES_LAST_SIGNAL: the second variable is still waiting.
  ASSERT_EQ(read(gen_Q2SignalsGet(MODE_FIRST, b1Out, &s, kOwn)).id, 0u);
  // Which of the two variables comes first is not laid down, so the name is kept and compared
  // later.
  const std::string first = s.u.globalVar.symbol;
  ASSERT_FALSE(selectionEmpty());
  // The next step fails: the abort would bring the waiting one back, the
  // reader empties the selection all the same.
  morrin_ctl_FailCall("srv_ObjectDeselect", 1, 0x600F1);
  auto w = read(gen_Q2SignalsGet(MODE_NEXT, b1Out, &s, kOwn));
  EXPECT_EQ(w.id, 0x600F1u);
  EXPECT_EQ(w.location, 7);
  EXPECT_TRUE(selectionEmpty());
  // After a failure the walk cannot be continued. The caller gets RES_NO_SIGNAL, which looks like
  // a normal end, and has to start again with MODE_FIRST.
  w = read(gen_Q2SignalsGet(MODE_NEXT, b1Out, &s, kOwn));
  EXPECT_EQ(w.id, RES_NO_SIGNAL) << "nothing is left to deliver";
  // A whole walk delivers both, the last with RES_LAST_SIGNAL.
  ASSERT_EQ(read(gen_Q2SignalsGet(MODE_FIRST, b1Out, &s, kOwn)).id, 0u);
  EXPECT_EQ(std::string(s.u.globalVar.symbol), first);
  ASSERT_EQ(read(gen_Q2SignalsGet(MODE_NEXT, b1Out, &s, kOwn)).id, RES_LAST_SIGNAL);
  EXPECT_NE(first, std::string(s.u.globalVar.symbol));
}

// Gives CI and B3.IN different values and inverts only CI, so each reader shows where it takes
// them from: gen_Q2ParasGet answers 2.5 and inverted, gen_Q2BlockParasGet 7.25 and not inverted.
TEST_F(Q2Pins, APassedOnInputTakesValueAndInversionFromItsRoot) {
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ValueSet(tx.h(), 0, ci, "2.5", nullptr, 0, 1, nullptr)).id, 0u);
    ASSERT_EQ(read(srv_ValueSet(tx.h(), 0, b3In, "7.25", nullptr, 0, 1, nullptr)).id, 0u);
    ASSERT_EQ(read(srv_AttrSet(tx.h(), ci, "inverted", "1")).id, 0u);
    tx.commit();
  }
  const std::vector<Got> viaRoot = walk(gen_Q2ParasGet, b3);
  const std::vector<Got> own = walk(gen_Q2BlockParasGet, b3);
  ASSERT_FALSE(viaRoot.empty());
  ASSERT_FALSE(own.empty());
  EXPECT_STREQ(viaRoot[0].rec.value, "2.5");
  EXPECT_EQ(viaRoot[0].rec.inverted, 1);
  EXPECT_STREQ(own[0].rec.value, "7.25");
  EXPECT_EQ(own[0].rec.inverted, 0);
}

TEST_F(Q2Pins, ReadersRefuseWhatTheyCannotWalk) {
  PcLinkIterator p{};
  TvObjectId para = 0;
  OutQ2Para o{};
  auto w = read(gen_Q2ParasGet(MODE_FIRST, task, &p, &para, &o, kOwn));
  EXPECT_EQ(w.id, RES_NOT_BLOCK);
  EXPECT_EQ(w.location, 2);
  // 3 is neither MODE_FIRST nor MODE_NEXT as far as this reader is concerned, and it is refused
  // although B1 is a valid block.
  EXPECT_EQ(read(gen_Q2ParasGet(3, b1, &p, &para, &o, kOwn)).id, RES_INVALID_VALUE);
  TvObjectId out = 0;
  ASSERT_EQ(read(gen_Q2OutVarsSignalGet(MODE_FIRST, b1, &out, kOwn)).id, RES_LAST_PARA);
  // This reader takes no iterator, so the position and the block of the walk are remembered
  // between calls. Going on with B2 after starting on B1 is therefore an error and does not start
  // a new walk.
  EXPECT_EQ(read(gen_Q2OutVarsSignalGet(MODE_NEXT, b2, &out, kOwn)).id, RES_INVALID_VALUE)
      << "MODE_NEXT over another block than the walk's";
}

// An output that enables a runtime group reaches it: the group is delivered
// as a signal of its own kind.
TEST_F(Q2Pins, AnOutputReachesTheRuntimeGroupItEnables) {
  const std::uint64_t enType = tvtest::makeBlockType(plant.cpu, "Q2EN", {}, {{"EN", SRV_DT_BOOL}}, 1);
  const std::uint64_t en = tvtest::makeBlock(chart, enType, "E1", 0, 80, 1);
  const std::uint64_t enOut = tvtest::paraOf(en, "EN");
  InParaConnect request{};
  request.kind = 3;
  TvObjectId connection = 0;
  // The group is the target and comes first, the output that enables it second.
  ASSERT_EQ(read(jix_ParaConnectSet(group, enOut, &request, nullptr, &connection, kOwn)).id, RES_OK);
  tvtest::makeQ2Maps(plant.cpu);
  OutQ2Signal s;
  // Filled with a pattern, so that the target and its present mark must come from the call.
  std::memset(&s, 0x5A, sizeof s);
  auto w = read(gen_Q2SignalsGet(MODE_FIRST, enOut, &s, kOwn));
  EXPECT_EQ(w.id, RES_LAST_SIGNAL);
  EXPECT_STREQ(s.name, "EN");
  // Source kind 2 means that u.target is the member to read; for global variables it was kind 5
  // with u.globalVar.
  EXPECT_EQ(s.sourceKind, 2);
  EXPECT_EQ(s.u.target.target, group);
  EXPECT_EQ(s.u.target.present, 1);
  EXPECT_TRUE(selectionEmpty());
  EXPECT_EQ(read(gen_Q2SignalsGet(MODE_NEXT, enOut, &s, kOwn)).id, RES_NO_SIGNAL);
}

}  // namespace
}  // namespace q2_pins_test
