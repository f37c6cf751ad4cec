// Connections, variable assignments, runtime groups and variable updates
// written by the IEC view.
#include <cstring>
#include <string>

#include <morrin/params/parawrite.h>
#include <records/proc_group.h>
#include <talvex/iec_reads.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/iec_program.h"
#include "support/iec_writes.h"

namespace wiring_writers_test {
namespace {

using tvtest::read;
namespace ps = talvex::rec::para_attr_set;
namespace pg = talvex::rec::proc_group;
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

// Adds writers and readers to the program world with its charts, task, group, global variables and
// blocks. The writers go through the iec_ calls under test or the srv_ layer, and the readers
// fetch stored attributes and values through srv_ calls, so a result is not judged by the call
// that produced it.
class IecWiring : public tvtest::IecProgramWorld {
 protected:
  // Writes an instance of typeA into the chart, with the task as its run position. A failure is
  // reported but does not stop the caller, which then goes on with the returned id.
  std::uint64_t fbWrite(const char* name) {
    IecFbRecord r{};
    tvtest::put(r.name, name);
    std::uint64_t id = 0;
    EXPECT_EQ(read(iec_FunctionBlockWrite(typeA, chart, task, task, 1, &r, &id, kOwn)).id, RES_OK);
    return id;
  }
  // The stored attributes of a parameter.
  static std::vector<std::uint8_t> attributesOf(std::uint64_t para) {
    tvtest::Tx tx(TM_READ);
    std::vector<std::uint8_t> record(ps::kSize);
    EXPECT_EQ(read(srv_ParaAttributesGet(tx.h(), para, record.data())).id, 0u);
    return record;
  }
  // Stores the value together with its set mark, leaving the rest of the record zero. A failed
  // ASSERT returns before the commit and leaves this helper only, not the test that called it.
  static void setAttribute1(std::uint64_t para, std::int32_t value) {
    tvtest::Tx tx;
    std::uint8_t record[ps::kSize] = {};
    ps::set1.set(record, 1);
    ps::value1.set(record, value);
    ASSERT_EQ(read(srv_ParaAttributesSet(tx.h(), para, record, 0)).id, 0u);
    tx.commit();
  }
  // The text comes back with its data type in front: an initial value of 4 on an INT variable
  // reads INT#4.
  static std::string valueOf(std::uint64_t para) {
    tvtest::Tx tx(TM_READ);
    char value[257] = {};
    EXPECT_EQ(read(srv_ValueGet(tx.h(), para, value, 0, 0)).id, 0u);
    return value;
  }
  // The comment is part of the stored attribute record, so it is cut out of that and not read by a
  // call of its own.
  static std::string commentOf(std::uint64_t para) {
    std::vector<std::uint8_t> a = attributesOf(para);
    char text[90] = {};
    ps::comment.get(a.data(), text, sizeof text);
    return text;
  }
  static IecProcGroupRecord groupRecord(const char* name, std::uint16_t reduction, std::uint16_t phase = 0) {
    IecProcGroupRecord r{};
    tvtest::put(r.name, name);
    r.reduction = reduction;
    r.phase = phase;
    return r;
  }
  // A chart variable of C1 made by the single writers.
  std::uint64_t chartOutput(const char* name) {
    IecChartOutVarRecord x{};
    tvtest::put(x.name, name);
    x.typeCode = SRV_DT_REAL;
    std::uint64_t id = 0;
    // The chart itself as position puts the output at the front of the interface.
    EXPECT_EQ(read(iec_JixOutVarWrite(chart, chart, &x, &id, kOwn)).id, RES_OK);
    return id;
  }
};

TEST_F(IecWiring, ConnectionToAnInputSetsItsFirstAttribute) {
  std::uint64_t fb1 = fbWrite("FB1"), fb2 = fbWrite("FB2");
  std::uint64_t out = tvtest::paraOf(fb1, "OUT"), in = tvtest::paraOf(fb2, "IN1");
  // Stored as 1 first, so that the 0 found after the connection can only come from iec_Connect
  // writing its attribute argument.
  setAttribute1(in, 1);
  std::int32_t attribute = 0;
  ASSERT_EQ(read(iec_Connect(in, out, &attribute, kOwn)).id, RES_OK);
  TvObjectId source = 0;
  // Start values of -1 show that the call fills the outputs; inverted, for one, has to come back
  // as 0.
  std::int32_t kind = -1, connClass = -1, inverted = -1;
  // RES_LAST_ITEM on the first call means that the input has exactly one source.
  ASSERT_EQ(read(iec_SourcesGet(MODE_FIRST, in, &source, &kind, &connClass, &inverted, kOwn)).id, RES_LAST_ITEM);
  EXPECT_EQ(source, out);
  EXPECT_EQ(kind, IOT_OUT_VAR);
  std::vector<std::uint8_t> a = attributesOf(in);
  EXPECT_EQ(ps::set1.get(a.data()), 1);
  EXPECT_EQ(ps::value1.get(a.data()), 0);
  EXPECT_EQ(inverted, 0);
  // A second connection to the fed input is refused; the delete removes the
  // first, and a second delete finds none.
  tvtest::Word w = read(iec_Connect(in, out, &attribute, kOwn));
  EXPECT_EQ(w.id, RES_CONNECTION_REFUSED);
  EXPECT_EQ(w.location, 23);
  ASSERT_EQ(read(iec_ConnectionDelete(in, out, kOwn)).id, RES_OK);
  w = read(iec_ConnectionDelete(in, out, kOwn));
  EXPECT_EQ(w.id, 33u);
  EXPECT_EQ(w.location, 20);
}

TEST_F(IecWiring, GlobalVariablesAndTexts) {
  std::uint64_t fb1 = fbWrite("FB1");
  std::uint64_t out = tvtest::paraOf(fb1, "OUT"), in = tvtest::paraOf(fb1, "IN1");
  std::int32_t attribute = 0;
  // The first two rows are pairs whose ends cannot be joined, the last two name the end that is of
  // the wrong kind. In the row with out as sink both ends are wrong, as b2X is an input; the sink
  // is reported, so it is checked before the source.
  struct Case {
    const char* what;
    std::uint64_t sink, source;
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {
      {"two global variables", gvA, gvB, RES_CONNECTION_REFUSED, 20},
      {"a global variable into a runtime group", group, gvA, RES_CONNECTION_REFUSED, 20},
      {"an output as sink", out, b2X, RES_BAD_SINK, 4},
      {"an input as source", in, b2X, RES_BAD_SOURCE, 6},
  };
  // One dump serves the whole loop, since no case may change anything.
  const std::string before = quassel_ctl_Dump();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    tvtest::Word w = read(iec_Connect(k.sink, k.source, &attribute, kOwn));
    EXPECT_EQ(w.id, k.id);
    EXPECT_EQ(w.location, k.location);
    EXPECT_EQ(quassel_ctl_Dump(), before);
  }
  // A block output writes a global variable; a global variable feeds an input.
  ASSERT_EQ(read(iec_Connect(gvA, out, &attribute, kOwn)).id, RES_OK);
  TvObjectId source = 0;
  std::int32_t kind = -1, connClass = -1, inverted = -1;
  // The output is the source and the global variable the sink, so the source is looked up from
  // gvA.
  ASSERT_EQ(read(iec_SourcesGet(MODE_FIRST, gvA, &source, &kind, &connClass, &inverted, kOwn)).id, RES_LAST_ITEM);
  EXPECT_EQ(source, out);
  ASSERT_EQ(read(iec_Connect(in, gvB, &attribute, kOwn)).id, RES_OK);
  ASSERT_EQ(read(iec_SourcesGet(MODE_FIRST, in, &source, &kind, &connClass, &inverted, kOwn)).id, RES_LAST_ITEM);
  EXPECT_EQ(source, gvB);
  EXPECT_EQ(kind, IOT_GLOBAL_VAR);

  // A text connects whatever the source is; the caller's record is not written.
  std::uint64_t in2 = tvtest::paraOf(fb1, "IN2");
  IecConnectRecordV712 rec{};
  tvtest::put(rec.text, "SOMEWHERE");
  ASSERT_EQ(read(iec_ConnectV712(in2, chart, &rec, kOwn)).id, RES_OK);
  EXPECT_STREQ(rec.text, "SOMEWHERE");
  IecSourceInfo info{};
  // This variant also fills an IecSourceInfo, which is where the text of a textual connection is
  // returned.
  ASSERT_EQ(read(iec_SourcesGetV6_0(MODE_FIRST, in2, &source, &kind, &connClass, &info, kOwn)).id, RES_LAST_ITEM);
  EXPECT_EQ(kind, IOT_TEXTUAL_REF);
  EXPECT_STREQ(info.textualRef, "SOMEWHERE");
}

TEST_F(IecWiring, AssignmentDirectionFollowsTheChartVariable) {
  std::uint64_t fb1 = fbWrite("FB1");
  std::uint64_t in = tvtest::paraOf(fb1, "IN1"), out = tvtest::paraOf(fb1, "OUT");
  // One chart output and one chart input of the same type, so that the two assignments below
  // differ in direction alone.
  std::uint64_t x = chartOutput("x");
  IecChartInVarRecord a{};
  tvtest::put(a.name, "a");
  a.typeCode = SRV_DT_REAL;
  std::uint64_t va = 0;
  ASSERT_EQ(read(iec_JixInVarWrite(chart, chart, &a, &va, kOwn)).id, RES_OK);
  // The feeding end of a parameter is found through its inverse link.
  auto fedBy = [](std::uint64_t para) {
    tvtest::Tx tx(TM_READ);
    // Stays 0 when no link is found. The call's own result is not looked at, so 0 stands for a
    // parameter that nothing feeds.
    std::uint64_t feeding = 0;
    tms_InverseLinkGet(tx.h(), ILK_CONNECTION_SINK, para, &feeding);
    return feeding;
  };
  // A chart output is the sink; a chart input feeds the block's input.
  ASSERT_EQ(read(iec_VarJixVarAssign(out, x, kOwn)).id, RES_OK);
  EXPECT_NE(fedBy(x), 0u);
  EXPECT_EQ(fedBy(out), 0u);
  ASSERT_EQ(read(iec_VarJixVarAssign(in, va, kOwn)).id, RES_OK);
  EXPECT_NE(fedBy(in), 0u);
  EXPECT_EQ(fedBy(va), 0u);
  ASSERT_EQ(read(iec_VarJixVarAssignmentDelete(out, x, kOwn)).id, RES_OK);
  EXPECT_EQ(fedBy(x), 0u);
  tvtest::Word w = read(iec_VarJixVarAssignmentDelete(out, x, kOwn));
  EXPECT_EQ(w.id, 33u);
  EXPECT_EQ(w.location, 20);
  // A global variable is not a chart variable. As second argument it is refused at 6, as first
  // argument at 4.
  w = read(iec_VarJixVarAssign(in, gvA, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 6);
  w = read(iec_VarJixVarAssign(gvA, x, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 4);
}

TEST_F(IecWiring, GroupsAreMadeChangedAndDeleted) {
  IecProcGroupRecord r = groupRecord("G2", 0);
  std::uint64_t g2 = 0;
  // With the task itself as position the group goes to the front of the task's run order.
  ASSERT_EQ(read(iec_ProcessingGroupWrite(task, task, &r, &g2, kOwn)).id, RES_OK);
  EXPECT_EQ(r.reduction, 1);  // 0 stands for 1 and is written back
  EXPECT_EQ(tvtest::runEntries(task).front(), g2);
  EXPECT_EQ(tvtest::storedField(g2, pg::reduction), 1);
  // The upper edge that is still accepted: reduction 0x8000 is 32768 and phase 0x7FFF is 32767,
  // one below it.
  IecProcGroupRecord r3 = groupRecord("G3", 0x8000, 0x7FFF);
  std::uint64_t g3 = 0;
  ASSERT_EQ(read(iec_ProcessingGroupWrite(task, group, &r3, &g3, kOwn)).id, RES_OK);
  std::vector<std::uint64_t> order = tvtest::runEntries(task);
  // The task had two entries at first. G2 went in front of them and G3 to index 2, which makes
  // four.
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[2], g3);

  // The accepted reductions in this test are powers of two, and the phase has to stay below the
  // reduction: 3 and 0xFFFF fail the first rule, phase 4 with reduction 4 the second. The
  // remaining rows carry valid numbers, such as reduction 4 with phase 3, so that the position
  // alone is refused.
  struct Case {
    const char* what;
    std::uint64_t position;
    std::uint16_t reduction, phase;
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {
      {"reduction 3", task, 3, 0, 0x10011, 19},
      {"reduction 0xFFFF", task, 0xFFFF, 0, 0x10011, 19},
      {"phase 4 of 4", task, 4, 4, 0x10012, 20},
      {"a block inside a group", b1, 4, 3, 0x10013, 31},
      {"another task", task2, 1, 0, 0x10013, 35},
      {"a Jix chart", chart, 1, 0, RES_WRONG_POSITION_KIND, 5},
      {"a parameter", b1In1, 1, 0, RES_WRONG_POSITION_KIND, 6},
  };
  const std::string before = quassel_ctl_Dump();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Built anew in each round because the call may write into the record, as it did above when it
    // turned reduction 0 into 1.
    IecProcGroupRecord x = groupRecord("GX", k.reduction, k.phase);
    std::uint64_t id = 0;
    tvtest::Word w = read(iec_ProcessingGroupWrite(task, k.position, &x, &id, kOwn));
    EXPECT_EQ(w.id, k.id);
    EXPECT_EQ(w.location, k.location);
    EXPECT_EQ(quassel_ctl_Dump(), before);
  }

  // Update: scan properties written, a name another group holds refused.
  IecProcGroupRecord u = groupRecord("G2", 8, 5);
  tvtest::put(u.comment, "eighth");
  // G2 keeps its own name in this update, which is not treated as a clash; the name G3 below is.
  ASSERT_EQ(read(iec_ProcessingGroupUpdate(g2, &u, kOwn)).id, RES_OK);
  EXPECT_EQ(tvtest::storedField(g2, pg::reduction), 8);
  EXPECT_EQ(tvtest::storedField(g2, pg::phase), 5);
  u = groupRecord("G3", 8, 5);
  tvtest::Word w = read(iec_ProcessingGroupUpdate(g2, &u, kOwn));
  EXPECT_EQ(w.id, 0x10003u);
  EXPECT_EQ(w.location, 30);

  // A group that still runs a block stays, its stamp untouched.
  const std::string held = quassel_ctl_Dump();
  w = read(iec_ProcessingGroupDelete(group, kOwn));
  EXPECT_EQ(w.id, 0x1000Cu);
  EXPECT_EQ(w.location, 10);
  EXPECT_EQ(quassel_ctl_Dump(), held);
  // G2 runs no block, so it can be deleted, and kindOf then gives 0 for its id.
  ASSERT_EQ(read(iec_ProcessingGroupDelete(g2, kOwn)).id, RES_OK);
  EXPECT_EQ(tvtest::kindOf(g2), 0);
  w = read(iec_ProcessingGroupDelete(task, kOwn));
  EXPECT_EQ(w.id, RES_NOT_PROC_GROUP);
  EXPECT_EQ(w.location, 3);
}

TEST_F(IecWiring, ChartVariablesWrittenAtTheirPlace) {
  IecChartInVarRecord a{};
  tvtest::put(a.name, "a");
  a.typeCode = SRV_DT_INT;
  tvtest::put(a.initialValue, "4");
  std::uint64_t va = 0, vb = 0;
  // The chart as position means the front and a variable means directly behind it. So a gives "a",
  // b gives "b,a", c behind vb gives "b,c,a", and the output x goes before them.
  ASSERT_EQ(read(iec_JixInVarWrite(chart, chart, &a, &va, kOwn)).id, RES_OK);
  tvtest::put(a.name, "b");
  ASSERT_EQ(read(iec_JixInVarWrite(chart, chart, &a, &vb, kOwn)).id, RES_OK);
  tvtest::put(a.name, "c");
  std::uint64_t vc = 0;
  ASSERT_EQ(read(iec_JixInVarWrite(chart, vb, &a, &vc, kOwn)).id, RES_OK);
  std::uint64_t x = chartOutput("x");
  EXPECT_EQ(tvtest::itemTree(body), "x,b,c,a");
  EXPECT_EQ(valueOf(va), "INT#4");

  // The first and third rows share an id and are told apart by location, 26 for a foreign variable
  // and 27 for a foreign chart.
  struct Case {
    const char* what;
    std::uint64_t position;
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {
      {"an input of another chart", pin, 0x10013, 26},
      {"an output variable", x, RES_WRONG_POSITION_KIND, 8},
      {"another chart", nested, 0x10013, 27},
      {"a name the chart's interface holds", chart, 0x10003, 36},
  };
  const std::string before = quassel_ctl_Dump();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The name d is free, so the first three cases can fail on their position alone. The last one
    // has a valid position and fails on the name a.
    tvtest::put(a.name, k.id == 0x10003 ? "a" : "d");
    std::uint64_t id = 0;
    tvtest::Word w = read(iec_JixInVarWrite(chart, k.position, &a, &id, kOwn));
    EXPECT_EQ(w.id, k.id);
    EXPECT_EQ(w.location, k.location);
    EXPECT_EQ(quassel_ctl_Dump(), before);
  }

  // Update: renamed, new comment and value; the delete takes it away.
  tvtest::put(a.name, "a2");
  tvtest::put(a.comment, "second");
  tvtest::put(a.initialValue, "9");
  // The record still carries the type code INT from above, so the new value 9 reads back as INT#9.
  // The variable keeps its place in the interface under its new name.
  ASSERT_EQ(read(iec_JixInVarUpdate(va, &a, kOwn)).id, RES_OK);
  EXPECT_EQ(commentOf(va), "second");
  EXPECT_EQ(valueOf(va), "INT#9");
  EXPECT_EQ(tvtest::itemTree(body), "x,b,c,a2");
  // va is an input and so the wrong kind here as well, but the null record is reported first. With
  // a real record the next call gets as far as the kind.
  tvtest::Word w = read(iec_JixOutVarUpdate(va, nullptr, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  IecChartOutVarRecord o{};
  tvtest::put(o.name, "x");
  w = read(iec_JixOutVarUpdate(va, &o, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 4);
  ASSERT_EQ(read(iec_JixVarDelete(va, kOwn)).id, RES_OK);
  EXPECT_EQ(tvtest::itemTree(body), "x,b,c");
  // An input of a block is a parameter too, but not a chart variable, so this delete refuses it.
  w = read(iec_JixVarDelete(b1In1, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 4);
}

TEST_F(IecWiring, InstanceVariableUpdates) {
  // B2.X is fed by B1.OUT: it cannot take a value, its comment and
  // attributes are still set.
  IecInstanceVarRecord r{};
  tvtest::put(r.comment, "fed");
  r.attrFlag1 = 1;
  tvtest::put(r.value, "2.5");
  // Kept for comparison, because the update returns RES_OK even though it drops the value of a
  // connected input.
  const std::string wiredValue = valueOf(b2X);
  ASSERT_EQ(read(iec_InVarUpdate(b2X, &r, kOwn)).id, RES_OK);
  EXPECT_EQ(valueOf(b2X), wiredValue);
  EXPECT_EQ(commentOf(b2X), "fed");
  std::vector<std::uint8_t> a = attributesOf(b2X);
  // attrFlag1 of the caller's record is stored as the second attribute.
  EXPECT_EQ(ps::value2.get(a.data()), 1);

  // A free input takes the value.
  std::uint64_t in2 = tvtest::paraOf(b1, "IN2");
  // The record is reused, so the comment and the flag from above are written to this input as
  // well.
  tvtest::put(r.value, "7");
  ASSERT_EQ(read(iec_InVarUpdate(in2, &r, kOwn)).id, RES_OK);
  EXPECT_EQ(valueOf(in2), "INT#7");
  // An empty value leaves it.
  tvtest::put(r.value, "");
  ASSERT_EQ(read(iec_InVarUpdate(in2, &r, kOwn)).id, RES_OK);
  EXPECT_EQ(valueOf(in2), "INT#7");
  // A value the data type refuses.
  tvtest::put(r.value, "seven");
  // The input is an INT, as the stored INT#7 shows, and the word cannot be read as one.
  tvtest::Word w = read(iec_InVarUpdate(in2, &r, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 21);

  // Elements of a structured variable.
  std::uint64_t s = tvtest::paraOf(b1, "S");
  std::vector<std::uint64_t> elements = tvtest::itemsUnder(s);
  ASSERT_EQ(elements.size(), 2u);
  IecVarElementRecord e{};
  tvtest::put(e.comment, "member");
  tvtest::put(e.initialValue, "3");
  // An element is updated through its own id and takes its value like an input does: 3 reads back
  // as INT#3.
  ASSERT_EQ(read(iec_VarElementUpdate(elements[0], &e, kOwn)).id, RES_OK);
  EXPECT_EQ(valueOf(elements[0]), "INT#3");

  // The record still holds the unusable text seven, yet the answer is the wrong kind: the kind is
  // checked before the value. The next two calls hand an input to the writers for outputs and for
  // elements.
  w = read(iec_InVarUpdate(b1Out, &r, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 4);
  w = read(iec_OutVarUpdate(b1In1, &r, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 4);
  w = read(iec_VarElementUpdate(in2, &e, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 4);
}

// A global variable that an output writes is disconnected from it, and
// deleted with its connection.
TEST_F(IecWiring, AGlobalVariableWrittenByAnOutputIsDisconnectedAndDeleted) {
  std::uint64_t out = tvtest::paraOf(fbWrite("FB1"), "OUT");
  std::int32_t attribute = 0;
  ASSERT_EQ(read(iec_Connect(gvA, out, &attribute, kOwn)).id, RES_OK);
  ASSERT_EQ(read(iec_ConnectionDelete(gvA, out, kOwn)).id, RES_OK);
  // The second delete is the proof that the first one removed the connection.
  tvtest::Word w = read(iec_ConnectionDelete(gvA, out, kOwn));
  EXPECT_EQ(w.id, 33u) << "the connection is gone";
  EXPECT_EQ(w.location, 20);
  // Connected again, so that the delete of the variable meets a live connection and has to take it
  // along.
  ASSERT_EQ(read(iec_Connect(gvA, out, &attribute, kOwn)).id, RES_OK);
  ASSERT_EQ(read(iec_GlobalVarDelete(gvA, kOwn)).id, RES_OK);
  EXPECT_EQ(tvtest::kindOf(gvA), 0);
  tvtest::Tx tx(TM_READ);
  EXPECT_EQ(read(srv_ConnectExist(tx.h(), out, 0)).id, 0u) << "the output writes nothing any more";
}

// A new function-block instance keeps the m_c flag it was written with.
TEST_F(IecWiring, ANewFunctionBlockKeepsItsMcFlag) {
  // Both values are tried, so a flag that came back as a constant would fail in one of the rounds.
  for (std::int32_t flag : {1, 0}) {
    IecFbRecord r{};
    tvtest::put(r.name, flag ? "MC1" : "MC0");
    r.mcFlag = flag;
    std::uint64_t id = 0;
    ASSERT_EQ(read(iec_FunctionBlockWrite(typeA, chart, task, task, 1, &r, &id, kOwn)).id, RES_OK);
    IecBlockDesc d;
    // Fills the description with bytes that are neither 0 nor 1, so a flag of 0 must have been
    // written by the read and cannot be left over from zeroed memory.
    std::memset(&d, 0x5A, sizeof d);
    IecChartName c;
    ASSERT_EQ(read(iec_FunctionBlockRead(id, &d, &c, kOwn)).id, RES_OK);
    EXPECT_EQ(d.mcFlag, flag);
  }
}

}  // namespace
}  // namespace wiring_writers_test
