// Block views: plugs, signals and alarms walked one per call, and the setters
// of a view (block switches, parameter value, attributes and name, value check).
#include <cstring>
#include <string>
#include <vector>

#include <morrin/params/para_info.h>
#include <morrin/blocks/views.h>
#include <records/para.h>
#include <records/para_type.h>
#include <talvex/gl_blocks.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/connections.h"
#include "support/paras.h"

namespace block_views_test {
namespace {

using tvtest::read;
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

// Commits at once, so the gl_ calls that follow find the attribute stored. A refused call leaves
// this helper only, and the test goes on.
void setAttr(std::uint64_t object, const char* name, const char* text) {
  tvtest::Tx tx;
  ASSERT_EQ(read(srv_AttrSet(tx.h(), object, name, text)).id, 0u) << name;
  tx.commit();
}
// A user-defined attribute of an object (the supplement texts of parameter types).
void setUda(std::uint64_t object, const char* name, const char* value) {
  tvtest::Tx tx;
  std::uint64_t id = 0;
  ASSERT_EQ(read(srv_UdaAdd(tx.h(), object, name, value, &id, 1, 0)).id, 0u) << name;
  tx.commit();
}
std::int32_t numberAttr(std::uint64_t object, const char* name) {
  tvtest::Tx tx(TM_READ);
  // Starts at -1, so a read that failed cannot pass for one of the values 0, 1, 7 or 9 that the
  // tests expect.
  std::int32_t v = -1;
  EXPECT_EQ(read(srv_AttrGet(tx.h(), object, name, &v)).id, 0u) << name;
  return v;
}
// Gives the id of the parameter's type, or 0 when the parameter cannot be read. The record is used
// only while the transaction is open. Texts and alarm marks are stored on the type, so the tests
// need this step to reach them.
std::uint64_t paraTypeOf(std::uint64_t para) {
  tvtest::Tx tx(TM_READ);
  const void* r = nullptr;
  EXPECT_EQ(read(tms_ObjectRead(tx.h(), para, &r)).id, 0u);
  return r ? talvex::rec::para::paraTypeId.get(r) : 0;
}
OD odOf(std::uint64_t object) {
  tvtest::Tx tx(TM_READ);
  OD od{};
  EXPECT_EQ(read(srv_ObjectId_2_OD(tx.h(), object, &od)).id, 0u);
  return od;
}
// Compares the raw bytes, padding included, so it suits only ODs that were built in zeroed
// storage.
bool sameOd(const OD& a, const OD& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// ---- plugs ---------------------------------------------------------------------------

class Plugs : public tvtest::ParaChart {
 protected:
  struct Seen {
    std::vector<std::string> names;
    std::vector<std::int32_t> connected;
    std::uint32_t last = 0;
  };
  // Collects names and connection flags to the end of the walk. RES_LAST_PARA still carries a
  // plug, so the loop asks once more, and last finally holds the code of the call that delivered
  // nothing.
  Seen walk(std::uint64_t start, std::int32_t selector) {
    Seen s;
    for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
      OutPlug out;
      std::uint64_t plug = 0;
      // The selector counts only at MODE_FIRST. The later calls pass 99, which is no valid
      // selector, and must go on with the filter kept from the start. The plug id is set to 0
      // before each call as well, so the position cannot come from the caller.
      auto w = read(gl_PlugsGet(mode, start, mode == MODE_FIRST ? selector : 99, &plug, &out, kOwn));
      s.last = w.id;
      if (w.id != RES_OK && w.id != RES_LAST_PARA) break;
      s.names.push_back(out.name);
      s.connected.push_back(out.connected);
      // Stops a walk that never ends: after 21 names the list is longer than any the tests expect,
      // and the comparison fails.
      if (s.names.size() > 20) break;
    }
    return s;
  }
};

TEST_F(Plugs, WiredInputsAndOutputsReadAsConnected) {
  // B1.OUT feeds B2.IN1: B2.IN1 is wired, IN2 not; B1.OUT has a sink, B2.OUT none.
  for (std::int32_t selector : {2, 20}) {
    Seen second = walk(b2, selector);
    EXPECT_EQ(second.names, (std::vector<std::string>{"IN1", "IN2", "OUT"}));
    EXPECT_EQ(second.connected, (std::vector<std::int32_t>{1, 0, 0}));
    EXPECT_EQ(second.last, RES_NO_PARA);
  }
  // The other end of the same wire, read with selector 4: B1.OUT counts as connected because it
  // has a sink, while both inputs of B1 are open.
  Seen b1s = walk(b1, 4);
  EXPECT_EQ(b1s.connected, (std::vector<std::int32_t>{0, 0, 1}));
}

TEST_F(Plugs, FieldsComeFromTheParameterAndItsType) {
  setAttr(b1In2, "Y5_visible", "1");
  // The supplement flag of a plug follows texts on the parameter's type. Y5_string_1 sets it for
  // IN2, while the unit given to IN1's type must leave it 0.
  setUda(paraTypeOf(b1In2), "Y5_string_1", "more");
  setUda(paraTypeOf(b1In1), "Y5_unit", "mbar");  // not one of the texts the flag looks at
  std::vector<OutPlug> plugs;
  std::vector<std::uint64_t> ids;
  for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
    OutPlug out;
    std::uint64_t plug = 0;
    auto w = read(gl_PlugsGet(mode, b1, 1, &plug, &out, kOwn));
    if (w.id != RES_OK && w.id != RES_LAST_PARA) break;
    plugs.push_back(out);
    ids.push_back(plug);
  }
  // Inputs come before outputs. This has to be an ASSERT, because the checks below index three
  // plugs and a shorter list would be read past its end.
  ASSERT_EQ(ids, (std::vector<std::uint64_t>{b1In1, b1In2, b1Out}));
  // The kind is 1 for an input and 2 for an output, as in the signal records further down.
  EXPECT_EQ(plugs[0].ioKind, 1);
  EXPECT_EQ(plugs[2].ioKind, 2);
  EXPECT_EQ(plugs[0].visible, 0);
  EXPECT_EQ(plugs[1].visible, 1);
  EXPECT_EQ(plugs[0].supplement, 0);
  EXPECT_EQ(plugs[1].supplement, 1);
  EXPECT_EQ(plugs[2].supplement, 0);
}

TEST_F(Plugs, ChartsSelectorsAndModes) {
  // A Jix chart's interface items are its plugs; an SFC chart has none.
  tvtest::makeInterfaceItem(chart, "X_IN", 1, SRV_DT_BOOL);
  // The chart also holds B1 and B2, but only its own interface item is listed and none of the
  // blocks' parameters.
  Seen items = walk(chart, 1);
  EXPECT_EQ(items.names, (std::vector<std::string>{"X_IN"}));
  EXPECT_EQ(items.last, RES_NO_PARA);
  std::uint64_t sfc = tvtest::makeChart(plant.cpu, "S1", 0, 2);
  OutPlug out;
  std::uint64_t plug = 0;
  EXPECT_EQ(read(gl_PlugsGet(MODE_FIRST, sfc, 1, &plug, &out, kOwn)).id, RES_NOT_BLOCK);
  // A parameter is no start for a plug walk, although it belongs to a block. The alarm readers
  // below do accept one.
  EXPECT_EQ(read(gl_PlugsGet(MODE_FIRST, b1In1, 1, &plug, &out, kOwn)).id, RES_NOT_BLOCK);

  // Selectors 1, 2, 4 and 20 are accepted in these tests. The refused ones lie below that range,
  // within it (5) and just above it (21), so a plain range check would not do.
  for (std::int32_t selector : {0, 5, 21, -1}) {
    EXPECT_EQ(read(gl_PlugsGet(MODE_FIRST, b1, selector, &plug, &out, kOwn)).id, RES_INVALID_VALUE) << selector;
    // The refused start leaves no filter for MODE_NEXT.
    EXPECT_EQ(read(gl_PlugsGet(MODE_NEXT, b1, 1, &plug, &out, kOwn)).id, RES_INVALID_VALUE) << selector;
  }
  EXPECT_EQ(read(gl_PlugsGet(3, b1, 1, &plug, &out, kOwn)).id, RES_INVALID_VALUE);
}

// ---- signals -------------------------------------------------------------------------

class Signals : public tvtest::ConnectionChart {
 protected:
  struct Seen {
    std::vector<OutSignal> signals;
    std::vector<std::uint32_t> codes;
  };
  // Keeps the record of the last call too, even when it delivered nothing, so signals and codes
  // have the same length and a test can look at what a refused call left behind. RES_LAST_SIGNAL
  // also ends the loop, and at most six calls are made.
  Seen walk(std::uint64_t para) {
    Seen s;
    for (int mode = MODE_FIRST; s.codes.size() < 6; mode = MODE_NEXT) {
      OutSignal out;
      auto w = read(gl_SignalsGet(mode, para, &out, kOwn));
      s.codes.push_back(w.id);
      s.signals.push_back(out);
      if (w.id != RES_OK) break;
    }
    return s;
  }
};

TEST_F(Signals, AnOutputWiredToTwoGlobalVariables) {
  std::uint64_t b2Out = tvtest::paraOf(b2, "OUT");
  // The order of wiring is the order of delivery: GV_A first, then DB7.Level.
  tvtest::wireWriting(b2Out, gvA);
  std::uint64_t gvC = tvtest::makeGlobalVar(program, "DB7.Level", SRV_DT_REAL);
  tvtest::wireWriting(b2Out, gvC);
  // Only GV_A gets an address. The second variable stays without one, to show that its address
  // field is then empty and not left over from the first signal.
  setAttr(gvA, "address", "MD 12");
  setUda(paraTypeOf(b2Out), "Y5_unit", "m3/h");
  setAttr(b2Out, "inverted", "1");

  Seen s = walk(b2Out);
  ASSERT_EQ(s.codes, (std::vector<std::uint32_t>{RES_OK, RES_LAST_SIGNAL}));
  // The walk ended: a further MODE_NEXT has none.
  OutSignal after;
  // RES_LAST_SIGNAL already closes the walk, so a further call is refused as one without a start
  // and does not answer RES_NO_SIGNAL.
  EXPECT_EQ(read(gl_SignalsGet(MODE_NEXT, b2Out, &after, kOwn)).id, RES_INVALID_VALUE);
  s.codes.clear();
  s = walk(b2Out);
  OutSignal end;
  // A finished walk does not block a new one: MODE_FIRST starts again with the first of the two
  // signals.
  EXPECT_EQ(read(gl_SignalsGet(MODE_FIRST, b2Out, &end, kOwn)).id, RES_OK);
  EXPECT_EQ(read(gl_SignalsGet(MODE_NEXT, b2Out, &end, kOwn)).id, RES_LAST_SIGNAL);

  const OutSignal& a = s.signals[0];
  EXPECT_EQ(a.variable, gvA);
  EXPECT_EQ(a.ioKind, 2);
  EXPECT_EQ(a.dataType, SRV_DT_REAL);
  // The name is read over at most 24 characters, so the check holds even if the field has no
  // terminator.
  EXPECT_EQ(std::string(a.name, strnlen(a.name, 24)), "OUT");
  EXPECT_EQ(a.inverted, 1);
  // The unit comes from the parameter's type. Here it is the supplement text itself, whereas the
  // plug's supplement flag ignores it.
  EXPECT_STREQ(a.supplement, "m3/h");
  EXPECT_EQ(a.hasSymbol, 1);
  EXPECT_STREQ(a.symbol, "GV_A");
  EXPECT_STREQ(a.address, "MD 12");
  EXPECT_EQ(a.addressed, 1);
  EXPECT_EQ(a.dataTypeCode, SRV_DT_REAL);
  EXPECT_EQ(a.dbName[0], '\0');  // no DB element in the symbol
  OD cpuOd{};
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ODGet(tx.h(), plant.cpu, &cpuOd)).id, 0u);
  }
  // The signal's CPU is compared with what the server gives for the plant's CPU, since the test
  // has no fixed value for it.
  EXPECT_TRUE(sameOd(a.cpu, cpuOd));

  const OutSignal& c = s.signals[1];
  EXPECT_EQ(c.variable, gvC);
  EXPECT_STREQ(c.symbol, "DB7.Level");
  EXPECT_EQ(c.address[0], '\0');
  // The symbol is split at the dot: "DB7.Level" gives "DB7" and "Level". GV_A has no dot, so its
  // DB name stayed empty above.
  EXPECT_EQ(std::string(c.dbName), "DB7");
  EXPECT_EQ(std::string(c.dbElement), "Level");
  EXPECT_EQ(c.dbSymbolic, 1);  // both parts there
}

TEST_F(Signals, InputsHaveOneSourceWhenItIsAGlobalVariable) {
  // B3.IN is fed by B1.OUT: no signal, the record stays zero.
  Seen fed = walk(b3In);
  EXPECT_EQ(fed.codes, (std::vector<std::uint32_t>{RES_NO_SIGNAL}));
  OutSignal zero;
  // Cleared with memset and not by an initialiser, because memcmp below looks at padding bytes
  // too.
  std::memset(&zero, 0, sizeof zero);
  EXPECT_EQ(std::memcmp(&fed.signals[0], &zero, sizeof zero), 0);
  // Unwired: none either.
  EXPECT_EQ(walk(b2In2).codes, (std::vector<std::uint32_t>{RES_NO_SIGNAL}));
  // Fed by a global variable: the one signal is the last.
  tvtest::connectGlobal(b2In, "GV_B");
  Seen g = walk(b2In);
  ASSERT_EQ(g.codes, (std::vector<std::uint32_t>{RES_LAST_SIGNAL}));
  EXPECT_EQ(g.signals[0].variable, gvB);
  EXPECT_EQ(g.signals[0].ioKind, 1);

  OutSignal out;
  // A block is refused here although the plug reader starts from one: signals belong to a single
  // parameter.
  EXPECT_EQ(read(gl_SignalsGet(MODE_FIRST, b2, &out, kOwn)).id, RES_NOT_PARA);
  EXPECT_EQ(read(gl_SignalsGet(9, b2In, &out, kOwn)).id, RES_INVALID_VALUE);
}

// Starts from an empty database and not from a ready chart, because the CPU must be made with
// CF_IEC from the outset.
class IecSignals : public tvtest::FreshDatabase {};

TEST_F(IecSignals, AddressFieldsStayEmptyForIecCpus) {
  tvtest::Plant plant = tvtest::makePlant(CF_IEC);
  std::uint64_t type = tvtest::makeBlockType(plant.cpu, "T", {{"IN", SRV_DT_REAL}}, {{"OUT", SRV_DT_REAL}});
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "C");
  std::uint64_t block = tvtest::makeBlock(chart, type, "B");
  std::uint64_t program = 0;
  {
    tvtest::Tx tx(TM_READ);
    // The global variable is created under the program and not under the CPU, so the program's id
    // is fetched first.
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), plant.cpu, &program)).id, 0u);
  }
  std::uint64_t gv = tvtest::makeGlobalVar(program, "DB1.X", SRV_DT_REAL);
  // The address really is stored, so the empty fields below come from the kind of CPU and not from
  // missing data. The DB name is taken from the symbol and is still filled.
  setAttr(gv, "address", "MD 4");
  std::uint64_t out = tvtest::paraOf(block, "OUT");
  tvtest::wireWriting(out, gv);
  OutSignal s;
  ASSERT_EQ(read(gl_SignalsGet(MODE_FIRST, out, &s, kOwn)).id, RES_LAST_SIGNAL);
  EXPECT_EQ(s.variable, gv);
  EXPECT_EQ(s.addressed, 0);
  EXPECT_EQ(s.address[0], '\0');
  OD zero{};
  EXPECT_TRUE(sameOd(s.mapped, zero));
  EXPECT_STREQ(s.dbName, "DB1");
}

// ---- alarms --------------------------------------------------------------------------

class Alarms : public tvtest::ParaChart {
 protected:
  void SetUp() override {
    ParaChart::SetUp();
    // X sits between two alarm parameters and gets no mark, so a walk that failed to skip it would
    // show it in second place. A3 is an output and must be found as well.
    alarmType = tvtest::makeBlockType(plant.cpu, "ALM", {{"A1"}, {"X"}, {"A2"}}, {{"A3"}});
    alarmBlock = tvtest::makeBlock(chart, alarmType, "AB");
    // The alarm parameters' types bear the alarm mark and an alarm type.
    for (const char* n : {"A1", "A2", "A3"}) {
      std::uint64_t type = paraTypeOf(tvtest::paraOf(alarmBlock, n));
      tvtest::Tx tx;
      void* w = nullptr;
      ASSERT_EQ(read(tms_ObjectWrite(tx.h(), type, &w)).id, 0u);
      // Mark and alarm type are stored on the parameter's type, not on the parameter. That is why
      // addAlarms need only point new parameters at A1's type to make alarms of them.
      talvex::rec::para_type::failSafeMark.set(w, 1);
      // The mark is committed before setUda, which opens a transaction of its own on the same
      // type.
      tx.commit();
      setUda(type, "Y5_a_type", "3");
    }
  }
  // An SFC chart whose body holds alarm parameters of the ALM type's A1.
  std::uint64_t sfcWithAlarms(const char* name, int count) {
    std::uint64_t sfc = tvtest::makeChart(plant.cpu, name, 0, 2);
    addAlarms(sfc, count);
    return sfc;
  }
  // Adds alarm parameters of the ALM type's A1 to an SFC chart's body.
  void addAlarms(std::uint64_t sfc, int count) {
    // The type is looked up before the transaction below is opened, because paraTypeOf opens one
    // itself.
    std::uint64_t type = paraTypeOf(tvtest::paraOf(alarmBlock, "A1"));
    tvtest::Tx tx;
    std::uint64_t sfcBody = 0;
    // The alarms belong into the chart's body, a separate object whose id is found through the
    // chart.
    EXPECT_EQ(read(srv_ReplicationIdGet(tx.h(), sfc, &sfcBody)).id, 0u);
    for (int i = 0; i < count; ++i) {
      std::uint64_t p = 0;
      EXPECT_EQ(read(tms_ObjectCreate(tx.h(), OK_PARA, talvex::rec::para::kSize, sfcBody, &p)).id, 0u);
      void* w = nullptr;
      EXPECT_EQ(read(tms_ObjectWrite(tx.h(), p, &w)).id, 0u);
      talvex::rec::para::paraTypeId.set(w, type);
      // Creating the parameter under the body is followed by linking it into the body's content.
      // Each new alarm gets both, in the same transaction.
      EXPECT_EQ(read(tms_PcLinkInsert(tx.h(), LK_CONTENT, p, 0, sfcBody, 0)).id, 0u);
    }
    tx.commit();
  }
  // The result codes of an SFC chart's alarm walk (V6_0_1).
  std::vector<std::uint32_t> sfcWalk(std::uint64_t chart) {
    std::vector<std::uint32_t> codes;
    for (int mode = MODE_FIRST; codes.size() < 8; mode = MODE_NEXT) {
      OutAlarm out;
      std::uint64_t alarm = 0;
      auto w = read(gl_AlarmsGetV6_0_1(mode, chart, &alarm, &out, kOwn));
      codes.push_back(w.id);
      if (w.id != RES_OK) break;
    }
    return codes;
  }
  std::uint64_t alarmType = 0, alarmBlock = 0;
};

TEST_F(Alarms, ABlocksAlarmsInOrderWithTheirTypeAndOwner) {
  std::vector<std::uint32_t> codes;
  std::vector<std::string> names;
  for (int mode = MODE_FIRST; codes.size() < 6; mode = MODE_NEXT) {
    OutAlarm out;
    // The walk starts from X, which is no alarm itself. A parameter only leads to its block, whose
    // alarms are then listed from the first one.
    auto w = read(gl_AlarmsGet(mode, tvtest::paraOf(alarmBlock, "X"), &out, kOwn));
    codes.push_back(w.id);
    if (w.id != RES_OK && w.id != RES_LAST_PARA) break;
    names.push_back(out.typeName);
    EXPECT_EQ(out.alarmType, 3);
    EXPECT_TRUE(sameOd(out.owner, odOf(alarmBlock)));
  }
  // The third alarm is marked with RES_LAST_PARA and the call after it answers RES_NO_PARA. The
  // V6_0_1 reader gives plain RES_OK for the same third alarm, as the next test but one shows.
  EXPECT_EQ(codes, (std::vector<std::uint32_t>{RES_OK, RES_OK, RES_LAST_PARA, RES_NO_PARA}));
  EXPECT_EQ(names, (std::vector<std::string>{"A1", "A2", "A3"}));

  // V6_0 gives the ids; a block start names the block, as does a parameter start.
  std::vector<std::uint64_t> ids;
  for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
    OutAlarm out;
    std::uint64_t alarm = 0;
    auto w = read(gl_AlarmsGetV6_0(mode, alarmBlock, &alarm, &out, kOwn));
    if (w.id != RES_OK && w.id != RES_LAST_PARA) break;
    ids.push_back(alarm);
  }
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{tvtest::paraOf(alarmBlock, "A1"), tvtest::paraOf(alarmBlock, "A2"),
                                             tvtest::paraOf(alarmBlock, "A3")}));
  // A block without alarms, and wrong kinds.
  OutAlarm out;
  // A block without alarms is a valid start with an empty result, while the chart and the CPU are
  // refused for their kind.
  EXPECT_EQ(read(gl_AlarmsGet(MODE_FIRST, b1, &out, kOwn)).id, RES_NO_PARA);
  EXPECT_EQ(read(gl_AlarmsGet(MODE_FIRST, chart, &out, kOwn)).id, RES_NOT_BLOCK);
  std::uint64_t alarm = 0;
  EXPECT_EQ(read(gl_AlarmsGetV6_0(MODE_FIRST, plant.cpu, &alarm, &out, kOwn)).id, RES_NOT_BLOCK);
}

TEST_F(Alarms, AMissingAlarmTypeEndsTheWalkWithItsCode) {
  tvtest::Tx tx;
  std::uint64_t type = paraTypeOf(tvtest::paraOf(alarmBlock, "A2"));
  std::uint64_t id = 0;
  // Removal goes by the attribute's id, so it is looked up by name first. The alarm mark on A2's
  // type stays, which leaves an alarm without an alarm type.
  ASSERT_EQ(read(srv_UdaFind(tx.h(), type, "Y5_a_type", &id, 0)).id, 0u);
  ASSERT_EQ(read(srv_UdaRemove(tx.h(), type, id, 1)).id, 0u);
  tx.commit();
  OutAlarm out;
  EXPECT_EQ(read(gl_AlarmsGet(MODE_FIRST, alarmBlock, &out, kOwn)).id, RES_OK);
  // A1 is still delivered. A2 is then neither skipped nor given a default: the server's code for
  // the absent attribute comes through.
  EXPECT_EQ(read(gl_AlarmsGet(MODE_NEXT, alarmBlock, &out, kOwn)).id, DOTS_ATTR_ABSENT);
}

TEST_F(Alarms, SfcChartsCountedPerChartWithoutReset) {
  std::uint64_t one = sfcWithAlarms("S1", 1);
  std::uint64_t three = sfcWithAlarms("S3", 3);
  OD host{};
  host.objectType = 0x1102099;
  host.objectId = 4711;
  {
    tvtest::Tx tx;
    // This link ties the chart to a foreign object described only by its OD. The walk below
    // expects that OD as the owner of the chart's alarms.
    ASSERT_EQ(read(srv_LinkAdd(tx.h(), three, 0, 88, &host, nullptr, 0)).id, 0u);
    tx.commit();
  }
  auto walk = [&](std::uint64_t chart) {
    std::vector<std::uint32_t> codes;
    for (int mode = MODE_FIRST; codes.size() < 8; mode = MODE_NEXT) {
      OutAlarm out;
      std::uint64_t alarm = 0;
      auto w = read(gl_AlarmsGetV6_0_1(mode, chart, &alarm, &out, kOwn));
      codes.push_back(w.id);
      if (w.id != RES_OK) break;
      EXPECT_STREQ(out.typeName, "A1");
      // Only the second chart has the host link, so the owner is checked for that chart alone.
      if (chart == three) {
        EXPECT_TRUE(sameOd(out.owner, host));
      }
    }
    return codes;
  };
  OutAlarm out;
  std::uint64_t alarm = 0;
  // Mode 4 takes no start object, so 0 is passed. It is called once before the first walk, because
  // the counts of SFC charts outlive the walks.
  ASSERT_EQ(read(gl_AlarmsGetV6_0_1(4, 0, &alarm, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(walk(one), (std::vector<std::uint32_t>{RES_OK, RES_NO_PARA}));
  EXPECT_EQ(walk(three), (std::vector<std::uint32_t>{RES_OK, RES_OK, RES_OK, RES_NO_PARA}));
  // The first chart is walked again after the longer one: its count of 1 must not have been
  // replaced by the other chart's 3.
  EXPECT_EQ(walk(one), (std::vector<std::uint32_t>{RES_OK, RES_NO_PARA}));
  // An SFC chart without alarms counts 0 and ends at once, every time.
  std::uint64_t none = sfcWithAlarms("S0", 0);
  EXPECT_EQ(walk(none), (std::vector<std::uint32_t>{RES_NO_PARA}));
  EXPECT_EQ(walk(none), (std::vector<std::uint32_t>{RES_NO_PARA}));
  // A block's alarms are not bounded by a chart's count.
  std::vector<std::uint32_t> codes;
  for (int mode = MODE_FIRST; codes.size() < 6; mode = MODE_NEXT) {
    auto w = read(gl_AlarmsGetV6_0_1(mode, alarmBlock, &alarm, &out, kOwn));
    codes.push_back(w.id);
    if (w.id != RES_OK) break;
  }
  EXPECT_EQ(codes, (std::vector<std::uint32_t>{RES_OK, RES_OK, RES_OK, RES_NO_PARA}));
  // The end of the walk drops its state, so another MODE_NEXT is refused and does not repeat
  // RES_NO_PARA.
  EXPECT_EQ(read(gl_AlarmsGetV6_0_1(MODE_NEXT, alarmBlock, &alarm, &out, kOwn)).id, RES_INVALID_VALUE);
}

TEST_F(Alarms, TheImportExportObjectWalkClearsTheSfcCount) {
  std::uint64_t sfc = sfcWithAlarms("S2", 1);
  OutAlarm out;
  std::uint64_t alarm = 0;
  ASSERT_EQ(read(gl_AlarmsGetV6_0_1(4, 0, &alarm, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(sfcWalk(sfc), (std::vector<std::uint32_t>{RES_OK, RES_NO_PARA}));
  // A second alarm: the chart's count stands until something clears it.
  addAlarms(sfc, 1);
  // The body now holds two alarms but only one is delivered: the walk is bounded by the count
  // taken at the first visit and not by what is stored.
  EXPECT_EQ(sfcWalk(sfc), (std::vector<std::uint32_t>{RES_OK, RES_NO_PARA}));
  // A callback that does nothing, since only the side effect of the object walk on the counts
  // matters here.
  IeaPtvObjectCallback none = [](std::uint16_t, intptr_t, std::uint64_t) -> std::int32_t { return 0; };
  ASSERT_EQ(read(iea_PtvObjectsGet(chart, 22, none, 0, kOwn)).id, RES_OK);
  EXPECT_EQ(sfcWalk(sfc), (std::vector<std::uint32_t>{RES_OK, RES_OK, RES_NO_PARA})) << "counted anew";
  // A walk refused for its start object clears nothing.
  addAlarms(sfc, 1);
  EXPECT_EQ(read(iea_PtvObjectsGet(plant.cpu, 22, none, 0, kOwn)).id, RES_NOT_SCOPE);
  // Three alarms are stored by now and still two are delivered, so the count from the last
  // successful clearing is in force.
  EXPECT_EQ(sfcWalk(sfc), (std::vector<std::uint32_t>{RES_OK, RES_OK, RES_NO_PARA}));
}

// ---- setters -------------------------------------------------------------------------

class ViewSetters : public tvtest::ParaChart {};

TEST_F(ViewSetters, BlockSwitchesCheckedBeforeAnythingChanges) {
  GlBlockAttr attr{};
  // In the pairs after this one the first number is the set flag and the second the value. Pair 0
  // is different: both numbers are stored, 7 in block.a0 and 9 in block.a1.
  attr.pair[0][0] = 7;  // passed on unchecked
  attr.pair[0][1] = 9;
  attr.pair[1][0] = 1;
  attr.pair[1][1] = 1;
  ASSERT_EQ(read(gl_BlockAttrSet(b1, &attr, kOwn)).id, 0u);
  EXPECT_EQ(numberAttr(b1, "block.a0"), 7);
  EXPECT_EQ(numberAttr(b1, "block.a1"), 9);
  EXPECT_EQ(numberAttr(b1, "Y5_m_c"), 1);

  // Every switch pair reaches the block: the third and the fourth lie
  // between the server's numbered fields.
  GlBlockAttr switches{};
  switches.pair[2][0] = 1;
  switches.pair[2][1] = 1;
  switches.pair[3][0] = 1;
  switches.pair[3][1] = 1;
  ASSERT_EQ(read(gl_BlockAttrSet(b1, &switches, kOwn)).id, 0u);
  EXPECT_EQ(numberAttr(b1, "block.a5"), 1);
  EXPECT_EQ(numberAttr(b1, "block.s32"), 1);
  EXPECT_EQ(numberAttr(b1, "Y5_m_c"), 1) << "a pair whose set flag is 0 keeps its value";
  // The set flag stays 1 while the value goes to 0, which switches block.s32 off. Clearing the
  // flag instead would have left it at 1.
  switches.pair[3][1] = 0;
  ASSERT_EQ(read(gl_BlockAttrSet(b1, &switches, kOwn)).id, 0u);
  EXPECT_EQ(numberAttr(b1, "block.s32"), 0);

  std::string before = quassel_ctl_Dump();
  // Begins at pair 1 because pair 0 is not checked. The value 2 is neither off nor on and must be
  // refused in each of the three, with the dump below showing that nothing was written.
  for (int pair = 1; pair < 4; ++pair) {
    GlBlockAttr bad{};
    bad.pair[pair][0] = 1;
    bad.pair[pair][1] = 2;
    EXPECT_EQ(read(gl_BlockAttrSet(b1, &bad, kOwn)).id, RES_INVALID_VALUE) << pair;
  }
  GlBlockAttr unchecked{};
  // With the set flag 0 the value 5 is not looked at: the call is refused for a parameter because
  // of its kind, and succeeds for the block.
  unchecked.pair[2][0] = 0;
  unchecked.pair[2][1] = 5;
  EXPECT_EQ(read(gl_BlockAttrSet(b1In1, &unchecked, kOwn)).id, RES_NOT_BLOCK);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  EXPECT_EQ(read(gl_BlockAttrSet(b1, &unchecked, kOwn)).id, 0u);
  // The attributes of a block type that has blocks: its code, and kept.
  ASSERT_EQ(read(gl_BlockAttrSet(b1, &attr, kOwn)).id, 0u);
}

TEST_F(ViewSetters, ValueAttributesAndTheValueCheck) {
  GlVarAttr attr{};
  attr.setValue = 1;
  std::strcpy(attr.value, "12");
  attr.setComment = 1;
  std::strcpy(attr.comment, "level");
  ASSERT_EQ(read(gl_VarAttrSet(b1In2, &attr, kOwn)).id, 0u);
  char stored[257] = {};
  char comment[81] = {};
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ParaValueGet(tx.h(), b1In2, stored)).id, 0u);
    ASSERT_EQ(read(srv_ParaCommGet(tx.h(), b1In2, comment)).id, 0u);
  }
  // Stored, and handed back, in the stored notation.
  EXPECT_STREQ(stored, "INT#12");
  EXPECT_STREQ(attr.value, "INT#12");
  EXPECT_STREQ(comment, "level");

  // A wired input takes no value: nothing changes, the caller's text neither.
  std::string before = quassel_ctl_Dump();
  GlVarAttr wired{};
  wired.setValue = 1;
  std::strcpy(wired.value, "5");
  wired.setComment = 1;
  std::strcpy(wired.comment, "never");
  EXPECT_EQ(read(gl_VarAttrSet(b2In1, &wired, kOwn)).id, RES_VALUE_NOT_SETTABLE);
  EXPECT_STREQ(wired.value, "5");
  // A value that is no INT.
  GlVarAttr bad{};
  bad.setValue = 1;
  std::strcpy(bad.value, "abc");
  EXPECT_EQ(read(gl_VarAttrSet(b1In2, &bad, kOwn)).id, SRV_VALUE_SYNTAX);
  EXPECT_EQ(read(gl_VarAttrSet(b1, &bad, kOwn)).id, RES_NOT_PARA);
  // One comparison covers the three refusals above: the wired input, the malformed value and the
  // block given as a parameter.
  EXPECT_EQ(quassel_ctl_Dump(), before);

  // The check changes nothing and answers the server's verdict.
  struct Case {
    std::uint64_t para;
    const char* text;
    std::uint32_t code;
  };
  // The cases cover a good value, bad syntax, a number beyond a 16-bit INT (99999999 against
  // 32767), a wired input and an object that is no parameter.
  for (const Case& k : {Case{b1In2, "42", 0u}, Case{b1In2, "x1", SRV_VALUE_SYNTAX},
                        Case{b1In2, "99999999", SRV_VALUE_RANGE}, Case{b2In1, "1.0", RES_VALUE_NOT_SETTABLE},
                        Case{b1, "1", RES_NOT_PARA}}) {
    char text[GL_VAR_VALUE_SIZE];
    // The buffer is filled with 'z' and strcpy ends only the short text, so the last two bytes can
    // be zero only if the call cleared the rest. The refused values are cleared this way too; for
    // the block nothing is checked.
    std::memset(text, 'z', sizeof text);
    std::strcpy(text, k.text);
    EXPECT_EQ(read(gl_VarValueCheck(k.para, text, kOwn)).id, k.code) << k.text;
    if (k.code != RES_NOT_PARA) {
      EXPECT_EQ(text[256], '\0') << k.text;  // normalised over its 257 bytes
      EXPECT_EQ(text[255], '\0') << k.text;
    }
  }
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(ViewSetters, RenameOfAnInterfaceItem) {
  std::uint64_t item = tvtest::makeInterfaceItem(chart, "OLD_IN", 1, SRV_DT_INT);
  GlVarAttr attr{};
  // The other flags stay 0, so this call changes the name alone and leaves the item's value and
  // comment as they are.
  attr.rename = 1;
  std::strcpy(attr.newName, "NEW_IN");
  ASSERT_EQ(read(gl_VarAttrSet(item, &attr, kOwn)).id, 0u);
  char name[SRV_PARA_NAME_MAX + 1] = {};
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ParaNameGet(tx.h(), item, name)).id, 0u);
  }
  EXPECT_STREQ(name, "NEW_IN");
  // Only a rename flag of 1 renames.
  attr.rename = 2;
  std::strcpy(attr.newName, "OTHER");
  ASSERT_EQ(read(gl_VarAttrSet(item, &attr, kOwn)).id, 0u);
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ParaNameGet(tx.h(), item, name)).id, 0u);
  }
  EXPECT_STREQ(name, "NEW_IN");
}

}  // namespace
}  // namespace block_views_test
