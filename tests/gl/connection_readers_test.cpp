// Connection readers: the sinks a parameter or global variable feeds, the
// source feeding a parameter and the blocks feeding a block, limited to a task,
// and in/out parameters fed from their own block.
#include <cstring>
#include <string>
#include <vector>

#include <morrin/params/connections.h>
#include <records/para.h>
#include <records/para_type.h>
#include <records/program.h>

#include "support/connections.h"
#include "support/paras.h"

namespace connection_readers_test {
namespace {

using tvtest::read;

// The fixture starts with B1.OUT already feeding B3.IN, and the expected orders in these tests
// build on that connection.
class ConnectionReaders : public tvtest::ConnectionChart {};

TEST_F(ConnectionReaders, SinksOfAnOutputOnePerCallEachFormWithItsOwnWalk) {
  tvtest::connect(b1Out, b2In);  // B1.OUT now feeds B3.IN, then B2.IN
  TvObjectId sink = 0, other = 0;
  // Sinks come in the order in which they were connected, so B3.IN is first.
  ASSERT_EQ(read(gl_ConnectionSinksGet(MODE_FIRST, b1Out, &sink, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(sink, b3In);
  // The second form walks on its own while the first one is half way.
  ASSERT_EQ(read(gl_ConnectionSinksGetV7_1(MODE_FIRST, b1Out, &other, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(other, b3In);
  // The last sink is delivered together with RES_LAST_PARA, so a caller must use the output with
  // that code too. Only the call after it answers RES_NO_PARA.
  TvResult r = gl_ConnectionSinksGet(MODE_NEXT, b1Out, &sink, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_LAST_PARA);
  EXPECT_EQ(read(r).function, 0x306AE);
  EXPECT_EQ(sink, b2In);
  EXPECT_EQ(read(gl_ConnectionSinksGet(MODE_NEXT, b1Out, &sink, TV_OWN_TRANSACTION)).id, RES_NO_PARA);
  // This walk still stands at its first sink, although the other form has already run to its end.
  r = gl_ConnectionSinksGetV7_1(MODE_NEXT, b1Out, &other, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_LAST_PARA);
  EXPECT_EQ(read(r).function, 0x306AF);
  EXPECT_EQ(other, b2In);
  // A global variable's sinks; an output feeding nothing has none.
  tvtest::connectGlobal(b2In2, "GV_INT");
  TvObjectId variable = 0;
  ASSERT_EQ(read(gl_GlobalVarIdGet(plant.cpu, "GV_INT", &variable, TV_OWN_TRANSACTION)).id, RES_OK);
  // With a single sink the first call is also the last, so MODE_FIRST answers RES_LAST_PARA at
  // once.
  EXPECT_EQ(read(gl_ConnectionSinksGet(MODE_FIRST, variable, &sink, TV_OWN_TRANSACTION)).id, RES_LAST_PARA);
  EXPECT_EQ(sink, b2In2);
  EXPECT_EQ(read(gl_ConnectionSinksGet(MODE_FIRST, tvtest::paraOf(b3, "OUT"), &sink, TV_OWN_TRANSACTION)).id,
            RES_NO_PARA);
}

TEST_F(ConnectionReaders, SinksRefuseWrongStartsAndNullOutputs) {
  TvObjectId sink = 0;
  // Holds the result of a call that was already made, not the arguments for one.
  struct Case {
    const char* what;
    TvResult result;
    std::uint32_t id;
  };
  const std::string before = quassel_ctl_Dump();
  // The calls run while this array is filled, from top to bottom as in any braced list. The second
  // row depends on that, because it continues after the start refused in the first, so the order
  // of the rows matters.
  const Case cases[] = {
      {"block as source", gl_ConnectionSinksGet(MODE_FIRST, b1, &sink, TV_OWN_TRANSACTION), RES_BAD_SOURCE},
      // The refused start leaves no walk to continue.
      {"next after refused first", gl_ConnectionSinksGet(MODE_NEXT, b1Out, &sink, TV_OWN_TRANSACTION),
       RES_INVALID_VALUE},
      {"unknown mode", gl_ConnectionSinksGetV7_1(9, b1Out, &sink, TV_OWN_TRANSACTION), RES_INVALID_VALUE},
      {"null sink", gl_ConnectionSinksGetV7_1(MODE_FIRST, b1Out, nullptr, TV_OWN_TRANSACTION), RES_INVALID_VALUE},
      {"id 0", gl_ConnectionSinksGetV7_1(MODE_FIRST, 0, &sink, TV_OWN_TRANSACTION), RES_BAD_SOURCE},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.result).id, c.id) << c.what;
  // Both dumps enclose the array, so the comparison covers each call made in it.
  EXPECT_EQ(quassel_ctl_Dump(), before);
  // Makes the server function fail, to show that its code reaches the caller unchanged, with the
  // location of the call in the reader.
  morrin_ctl_FailCall("srv_ConnectSinksGet", 1, RES_NO_MEMORY);
  TvResult r = gl_ConnectionSinksGet(MODE_FIRST, b1Out, &sink, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NO_MEMORY);
  EXPECT_EQ(read(r).location, 13u);
}

// Adds to the chart a helper that collects a whole walk, so a test can compare the sources of a
// block as one list.
class BlockSources : public tvtest::ConnectionChart {
 public:
  // One answer of a walk: the code, the source block (0 for global variables), the number of
  // connections from it and the run-sequence group through which the task runs it (0 for none).
  struct Entry {
    std::uint32_t id;
    TvObjectId block;
    std::uint16_t count;
    TvObjectId group;
  };

 protected:
  // Every entry of a walk, up to the end code.
  std::vector<Entry> walk(std::uint64_t block, std::uint64_t task, bool light = false) {
    std::vector<Entry> entries;
    // The limit of 10 entries stops a walk that never reports its end, so the test fails on the
    // comparison instead of hanging.
    for (std::int32_t mode = MODE_FIRST; entries.size() < 10; mode = MODE_NEXT) {
      Entry e{};
      // Both forms take the same arguments and are expected to give the same entries, so one
      // helper serves the two.
      TvResult r = light ? gld_BlockSourcesGet(mode, block, task, &e.block, &e.count, &e.group, TV_OWN_TRANSACTION)
                         : gl_BlockSourcesGet(mode, block, task, &e.block, &e.count, &e.group, TV_OWN_TRANSACTION);
      e.id = read(r).id;
      entries.push_back(e);
      // The entry is stored before this check, so the list also holds the one with the end code.
      // That matters because RES_LAST_ITEM_BLOCK still carries a source.
      if (e.id != RES_OK) break;
    }
    return entries;
  }
};

// Comparing two vectors of entries needs this operator for their elements.
bool operator==(const BlockSources::Entry& a, const BlockSources::Entry& b) {
  return a.id == b.id && a.block == b.block && a.count == b.count && a.group == b.group;
}
// Lets a failed comparison print the entries as numbers.
std::ostream& operator<<(std::ostream& os, const BlockSources::Entry& e) {
  return os << "{" << e.id << ", " << e.block << ", " << e.count << ", " << e.group << "}";
}

TEST_F(BlockSources, CountsPerSourceBlockAndGlobalVariablesUnderZero) {
  // B4 gets two kinds of source: IN is fed by B1 and IN2 by a global variable.
  const std::uint64_t b4 = tvtest::makeBlock(chart, type, "B4");
  tvtest::connect(b1Out, tvtest::paraOf(b4, "IN"));
  tvtest::connectGlobal(tvtest::paraOf(b4, "IN2"), "GV_INT");
  using E = Entry;
  EXPECT_EQ(walk(b3, 0), (std::vector<E>{{RES_LAST_ITEM_BLOCK, b1, 1, 0}}));
  // B1 comes first with one connection. The global variable follows under block 0, also with count
  // 1, and as the last entry it carries the end code.
  EXPECT_EQ(walk(b4, 0, true), (std::vector<E>{{RES_OK, b1, 1, 0}, {RES_LAST_ITEM_BLOCK, 0, 1, 0}}));
  // After the last entry the walk answers RES_NO_BLOCK with zeroed outputs.
  Entry e{0, 99, 99, 99};
  EXPECT_EQ(read(gl_BlockSourcesGet(MODE_NEXT, b4, 0, &e.block, &e.count, &e.group, TV_OWN_TRANSACTION)).id,
            RES_NO_BLOCK);
  // One sum checks all three outputs. They were set to 99 before the call, so an output left
  // untouched would show.
  EXPECT_EQ(e.block + e.count + e.group, 0u);
  // A block fed by nothing.
  EXPECT_EQ(walk(b1, 0), (std::vector<E>{{RES_NO_BLOCK, 0, 0, 0}}));
}

TEST_F(BlockSources, TaskLimitsParameterSourcesButNotGlobalVariables) {
  const std::uint64_t b4 = tvtest::makeBlock(chart, type, "B4");
  tvtest::connect(b1Out, tvtest::paraOf(b4, "IN"));
  tvtest::connectGlobal(tvtest::paraOf(b4, "IN2"), "GV_INT");
  // The three tasks differ in how they run B1: direct runs it itself, grouped runs it through a
  // group, and idle does not run it.
  const std::uint64_t direct = tvtest::makeTask(program), grouped = tvtest::makeTask(program),
                      idle = tvtest::makeTask(program);
  const std::uint64_t group = tvtest::makeGroup(grouped);
  tvtest::runIn(direct, b1);
  tvtest::runIn(group, b1);
  using E = Entry;
  EXPECT_EQ(walk(b4, direct), (std::vector<E>{{RES_OK, b1, 1, 0}, {RES_LAST_ITEM_BLOCK, 0, 1, 0}}));
  // The same source as for direct, but the entry now names the group in which the task runs B1.
  EXPECT_EQ(walk(b4, grouped), (std::vector<E>{{RES_OK, b1, 1, group}, {RES_LAST_ITEM_BLOCK, 0, 1, 0}}));
  // B1 drops out because idle does not run it. The global variable belongs to no task and stays,
  // which makes it the first and last entry.
  EXPECT_EQ(walk(b4, idle), (std::vector<E>{{RES_LAST_ITEM_BLOCK, 0, 1, 0}}));
  // B3 is fed by B1 alone, so nothing is left for this task.
  EXPECT_EQ(walk(b3, idle), (std::vector<E>{{RES_NO_BLOCK, 0, 0, 0}}));

  // The source of one parameter, as seen from each task.
  const std::uint64_t in = tvtest::paraOf(b4, "IN"), in2 = tvtest::paraOf(b4, "IN2");
  TvObjectId variable = 0;
  ASSERT_EQ(read(gl_GlobalVarIdGet(plant.cpu, "GV_INT", &variable, TV_OWN_TRANSACTION)).id, RES_OK);
  struct Case {
    std::uint64_t para, task, source, group;
  };
  // For one parameter the task works differently than for a block. IN2 shows its global variable
  // with task 0 but has no source with the task direct, whereas the block walk above kept the
  // variable.
  const Case cases[] = {
      {in, 0, b1Out, 0},         {in, direct, b1Out, 0}, {in, grouped, b1Out, group},
      {in, idle, 0, 0},          {in2, 0, variable, 0},  {in2, direct, 0, 0},
      {tvtest::paraOf(b1, "IN"), 0, 0, 0},
  };
  for (const Case& c : cases) {
    TvObjectId source = 99, g = 99;
    // Having no source is not an error. The call answers RES_OK and sets source and group to 0, in
    // place of the 99 set before.
    EXPECT_EQ(read(gl_ConnectingSourceGet(c.para, c.task, &source, &g, TV_OWN_TRANSACTION)).id, RES_OK);
    EXPECT_EQ(source, c.source) << c.para << " in " << c.task;
    EXPECT_EQ(g, c.group) << c.para << " in " << c.task;
  }
}

TEST_F(BlockSources, RunSequenceElementOutsideAnyTaskIsInconsistent) {
  const std::uint64_t task = tvtest::makeTask(program);
  tvtest::runIn(object(OK_CHART), b1);  // an element under something that is no task or group
  TvObjectId source = 0, group = 0;
  // B3.IN is fed by B1, so whether the source counts for this task depends on where B1 is run, and
  // that leads to the misplaced element.
  TvResult r = gl_ConnectingSourceGet(b3In, task, &source, &group, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_DB_INCONSISTENT);
  EXPECT_EQ(source, 0u);
  std::uint16_t count = 0;
  // The block walk meets the same element on its first call and reports the same code.
  r = gl_BlockSourcesGet(MODE_FIRST, b3, task, &source, &count, &group, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_DB_INCONSISTENT);
  EXPECT_EQ(read(r).location, 2u);
}

TEST_F(BlockSources, WrongKindsAndNullOutputsAreRefused) {
  TvObjectId source = 0, group = 0;
  std::uint16_t count = 0;
  const std::uint64_t task = tvtest::makeTask(program);
  const std::string before = quassel_ctl_Dump();
  struct Case {
    const char* what;
    TvResult result;
    std::uint32_t id;
  };
  // The calls run while the array is filled, between the two dumps. Each row has one wrong
  // argument and is otherwise valid, so the code belongs to that argument.
  const Case cases[] = {
      {"parameter as block", gl_BlockSourcesGet(MODE_FIRST, b1Out, 0, &source, &count, &group, TV_OWN_TRANSACTION),
       RES_NOT_BLOCK},
      {"Jix chart", gl_BlockSourcesGet(MODE_FIRST, chart, 0, &source, &count, &group, TV_OWN_TRANSACTION),
       RES_NOT_SFC},
      {"block as task", gl_BlockSourcesGet(MODE_FIRST, b3, b1, &source, &count, &group, TV_OWN_TRANSACTION),
       RES_NOT_AS_TASK},
      {"null count", gld_BlockSourcesGet(MODE_FIRST, b3, task, &source, nullptr, &group, TV_OWN_TRANSACTION),
       RES_INVALID_VALUE},
      {"source of a block", gl_ConnectingSourceGet(b1, 0, &source, &group, TV_OWN_TRANSACTION), RES_NOT_PARA},
      {"source in a block", gl_ConnectingSourceGet(b3In, b1, &source, &group, TV_OWN_TRANSACTION), RES_NOT_AS_TASK},
      {"null group", gl_ConnectingSourceGet(b3In, 0, &source, nullptr, TV_OWN_TRANSACTION), RES_INVALID_VALUE},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.result).id, c.id) << c.what;
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(ConnectionReaders, InOutParameterFedFromItsOwnBlock) {
  // The type is made with X as a plain input and Q as an output. X is changed afterwards in the
  // store.
  const std::uint64_t io = tvtest::makeBlockType(plant.cpu, "IO", {{"X", SRV_DT_REAL}}, {{"Q", SRV_DT_REAL}});
  const std::uint64_t d1 = tvtest::makeBlock(chart, io, "D1"), d2 = tvtest::makeBlock(chart, io, "D2"),
                      d3 = tvtest::makeBlock(chart, io, "D3");
  // X becomes an in/out parameter.
  {
    tvtest::Tx tx;
    const void* p = nullptr;
    // The parameter is read only to find the id of its type, where the direction is kept.
    ASSERT_EQ(read(tms_ObjectRead(tx.h(), tvtest::paraOf(d1, "X"), &p)).id, 0u);
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), talvex::rec::para::paraTypeId.get(p), &w)).id, 0u);
    // The change goes into the type record that D1.X refers to, not into D1.X itself.
    talvex::rec::para_type::direction.set(w, 3);
    tx.commit();
  }
  // Q of D1 feeds the X of its own block and also the X of D2, so both are connected but only the
  // first stays within one block.
  tvtest::connect(tvtest::paraOf(d1, "Q"), tvtest::paraOf(d1, "X"));
  tvtest::connect(tvtest::paraOf(d1, "Q"), tvtest::paraOf(d2, "X"));
  struct Case {
    const char* what;
    std::uint64_t para;
    std::int32_t connected;
  };
  // Only D1.X gives 1. D2.X has the same source, but it lies in another block, and B3.IN is a
  // plain input.
  const Case cases[] = {
      {"fed from its own block", tvtest::paraOf(d1, "X"), 1},
      {"fed from another block", tvtest::paraOf(d2, "X"), 0},
      {"not fed", tvtest::paraOf(d3, "X"), 0},
      {"an input fed from elsewhere", b3In, 0},
  };
  for (const Case& c : cases) {
    // Starts at 7, which is neither of the expected answers, so an output left unwritten is
    // noticed.
    std::int32_t connected = 7;
    EXPECT_EQ(read(gl_ConnectedINOUTParaCheck(c.para, &connected, TV_OWN_TRANSACTION)).id, RES_OK) << c.what;
    EXPECT_EQ(connected, c.connected) << c.what;
  }
  std::int32_t connected = 7;
  EXPECT_EQ(read(gl_ConnectedINOUTParaCheck(d1, &connected, TV_OWN_TRANSACTION)).id, RES_NOT_PARA);
  // A refused call sets the output to 0 as well, in place of the 0 or 1 it held before.
  EXPECT_EQ(connected, 0);
  EXPECT_EQ(read(gl_ConnectedINOUTParaCheck(b3In, nullptr, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
  morrin_ctl_FailCall("srv_ConnectSourcesGet", 1, RES_NO_MEMORY);
  TvResult r = gl_ConnectedINOUTParaCheck(tvtest::paraOf(d1, "X"), &connected, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NO_MEMORY);
  // This parameter gave 1 above, so the 0 shows that a failure resets the output.
  EXPECT_EQ(connected, 0);
}

TEST_F(ConnectionReaders, OutputsReachingGlobalVariablesAndPrograms) {
  // B1.OUT writes GV_A directly and, through an output item of chart C2 that
  // passes the value on, GV_B and the program; the item's value passed on to
  // another item (Z) that writes nothing counts nothing.
  const std::uint64_t c2 = tvtest::makeChart(plant.cpu, "C2");
  const std::uint64_t item = tvtest::makeInterfaceItem(c2, "Y", 2, SRV_DT_REAL);
  const std::uint64_t ring = tvtest::makeInterfaceItem(c2, "Z", 2, SRV_DT_REAL);
  // The count for B1 adds up to 3: GV_A directly is 1, GV_B through the item Y is 2 and the
  // program through Y is 3. Z is reached as well but writes nothing further, so it adds nothing.
  tvtest::wire(b1Out, gvA, 2);
  tvtest::wire(b1Out, item);
  tvtest::wire(item, gvB, 2);
  tvtest::wire(item, program, 2);
  tvtest::wire(item, ring);
  struct Case {
    const char* what;
    std::uint64_t block;
    std::uint16_t count;
  };
  const Case cases[] = {{"writer", b1, 3}, {"writes nothing", b2, 0}};
  for (const Case& c : cases) {
    std::uint16_t count = 99;
    EXPECT_EQ(read(gl_BlockOutVarsWithGlobalVarConnectedCheck(c.block, &count, TV_OWN_TRANSACTION)).id, RES_OK)
        << c.what;
    EXPECT_EQ(count, c.count) << c.what;
    // Set back to 99 so that the second form has to write the count itself.
    count = 99;
    EXPECT_EQ(read(gld_BlockOutVarsWithGlobalVarConnectedCheck(c.block, &count, TV_OWN_TRANSACTION)).id, RES_OK)
        << c.what;
    EXPECT_EQ(count, c.count) << c.what;
  }
  std::uint16_t count = 99;
  TvResult r = gl_BlockOutVarsWithGlobalVarConnectedCheck(chart, &count, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_SFC);
  EXPECT_EQ(read(r).location, 2u);
  // The refusal cleared the 99.
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(read(gl_BlockOutVarsWithGlobalVarConnectedCheck(b1Out, &count, TV_OWN_TRANSACTION)).id, RES_NOT_BLOCK);
  morrin_ctl_FailCall("srv_PassedOnOutVarsTraversInPreorder", 1, RES_NO_MEMORY);
  r = gl_BlockOutVarsWithGlobalVarConnectedCheck(b1, &count, TV_OWN_TRANSACTION);
  // Here the code of the failed server function is not passed on. The caller gets
  // RES_CALLEE_FAILED instead of RES_NO_MEMORY.
  EXPECT_EQ(read(r).id, RES_CALLEE_FAILED);
  EXPECT_EQ(read(r).location, 2u);
}

// The connections of a global variable: those that write it, then those that
// read it, each with the data of the parameter at the other end.
class GlobalVarConnections : public tvtest::ConnectionChart {
 public:
  // What one call should answer. The direction is 2 for a connection that writes the variable, 1
  // for one that reads it and 0 after the end.
  struct Step {
    std::uint32_t id;
    TvObjectId para;
    std::int32_t direction;
  };
  // Walks the variable to its end, checking each call against the steps.
  void walk(TvObjectId variable, const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      TvObjectId para = 99;
      OutGlobalVarConnection out;
      // Fills the record with a pattern, so that each field or reserved byte the call does not set
      // shows up. It is done anew for each call, the one after the end included.
      std::memset(&out, 0x5A, sizeof out);
      TvResult r = gl_GlobalVarConnectionsGet(i == 0 ? MODE_FIRST : MODE_NEXT, variable, 0, &para, &out,
                                              TV_OWN_TRANSACTION);
      EXPECT_EQ(read(r).id, steps[i].id) << "call " << i;
      EXPECT_EQ(para, steps[i].para) << "call " << i;
      EXPECT_EQ(out.direction, steps[i].direction) << "call " << i;
      // The reserved bytes must be zero in each answer, even when there is no connection left.
      for (std::size_t b = 0; b < sizeof out.reserved; ++b) ASSERT_EQ(out.reserved[b], 0) << "call " << i;
    }
  }
};

TEST_F(GlobalVarConnections, WritersFirstThenReadersWithTheirEnds) {
  // A variable has at most one writer (one feeder per end); readers follow.
  const TvObjectId b4In = tvtest::paraOf(tvtest::makeBlock(chart, type, "B4"), "IN");
  // Files the connection under the variable as well as under its source, which the walk needs to
  // find the writer.
  tvtest::wireWriting(b1Out, gvA);
  tvtest::connectGlobal(b2In, "GV_A");
  tvtest::connectGlobal(b4In, "GV_A");
  // The writer comes first, then the readers in the order of their connection. The last reader
  // carries RES_LAST_CONNECTION with valid data, and one more call finds nothing and zeroes the
  // outputs.
  walk(gvA, {{RES_OK, b1Out, 2}, {RES_OK, b2In, 1}, {RES_LAST_CONNECTION, b4In, 1}, {RES_NO_CONNECTION, 0, 0}});
  // Only read, only written, not connected at all.
  tvtest::connectGlobal(b2In2, "GV_I");
  TvObjectId gvI = 0;
  ASSERT_EQ(read(gl_GlobalVarIdGet(plant.cpu, "GV_I", &gvI, TV_OWN_TRANSACTION)).id, RES_OK);
  walk(gvI, {{RES_LAST_CONNECTION, b2In2, 1}, {RES_NO_CONNECTION, 0, 0}});
  tvtest::wireWriting(b1Out, gvB);
  // A lone writer is answered with RES_OK and not with RES_LAST_CONNECTION, so a caller learns of
  // the end only from the next call.
  walk(gvB, {{RES_OK, b1Out, 2}, {RES_NO_CONNECTION, 0, 0}});
  const TvObjectId gvC = tvtest::makeGlobalVar(program, "GV_C", SRV_DT_REAL);
  walk(gvC, {{RES_NO_CONNECTION, 0, 0}});
}

TEST_F(GlobalVarConnections, RecordHoldsTheOtherEndsData) {
  tvtest::wireWriting(b1Out, gvA);
  tvtest::connectGlobal(b2In, "GV_A");
  struct Case {
    TvObjectId para;
    const char* name;
    const char* owner;
    const char* path;
  };
  // The rows follow the order of the walk, writer before reader. The path joins chart, block and
  // parameter, as in C1\B1.OUT.
  const Case cases[] = {{b1Out, "OUT", "B1", "C1\\B1.OUT"}, {b2In, "IN", "B2", "C1\\B2.IN"}};
  TvObjectId para = 0;
  OutGlobalVarConnection out;
  for (std::size_t i = 0; i < 2; ++i) {
    TvResult r = gl_GlobalVarConnectionsGet(i == 0 ? MODE_FIRST : MODE_NEXT, gvA, 0, &para, &out, TV_OWN_TRANSACTION);
    // The writer comes with RES_OK and the reader, being the last, with RES_LAST_CONNECTION. Both
    // carry a filled record.
    ASSERT_TRUE(read(r).id == RES_OK || read(r).id == RES_LAST_CONNECTION);
    const Case& c = cases[i];
    EXPECT_EQ(para, c.para);
    EXPECT_EQ(out.connectionClass, 1) << c.name;
    EXPECT_STREQ(out.paraName, c.name);
    EXPECT_STREQ(out.ownerName, c.owner);
    EXPECT_STREQ(out.blockTypeName, "CT");
    EXPECT_STREQ(out.chartName, "C1");
    EXPECT_STREQ(out.path, c.path);
    EXPECT_NE(out.cpuName[0], 0) << c.name;
    EXPECT_EQ(out.pad0, 0);
    EXPECT_EQ(out.pad6, 0);
  }
}

TEST_F(GlobalVarConnections, RefusalsAndServerFailures) {
  tvtest::connectGlobal(b2In, "GV_A");
  TvObjectId para = 5;
  OutGlobalVarConnection out{};
  struct Case {
    const char* what;
    std::int32_t mode;
    TvObjectId variable;
    std::int32_t option;
    // These choose a null pointer for the parameter or the record, as the calls are made later in
    // the loop and not in the table.
    bool nullPara, nullOut;
    std::uint32_t id;
    std::uint32_t location;
  };
  // The order matters: the second row asks for the next connection after the first row's start was
  // refused, and there must be no walk left to continue.
  const Case cases[] = {
      {"parameter as variable", MODE_FIRST, b2In, 0, false, false, RES_NOT_PARA, 2},
      {"next after refused first", MODE_NEXT, gvA, 0, false, false, RES_INVALID_VALUE, 4},
      {"unknown mode", 9, gvA, 0, false, false, RES_INVALID_VALUE, 4},
      {"null parameter", MODE_FIRST, gvA, 0, true, false, RES_INVALID_VALUE, 3},
      {"null record", MODE_FIRST, gvA, 0, false, true, RES_INVALID_VALUE, 3},
      // The option reaches the server, which refuses one it does not know.
      {"unknown option", MODE_FIRST, gvA, 7, false, false, RES_INVALID_VALUE, 10},
  };
  const std::string before = quassel_ctl_Dump();
  for (const Case& c : cases) {
    TvResult r = gl_GlobalVarConnectionsGet(c.mode, c.variable, c.option, c.nullPara ? nullptr : &para,
                                            c.nullOut ? nullptr : &out, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, c.id) << c.what;
    EXPECT_EQ(read(r).location, c.location) << c.what;
    EXPECT_EQ(read(r).function, 0x3107C) << c.what;
  }
  // None of the refused calls may change the store.
  EXPECT_EQ(quassel_ctl_Dump(), before);
  // The server knows these options. GV_A has one reader and no writer, and each of them finds that
  // reader as the last connection.
  for (std::int32_t option : {1, 2, 3}) {
    EXPECT_EQ(read(gl_GlobalVarConnectionsGet(MODE_FIRST, gvA, option, &para, &out, TV_OWN_TRANSACTION)).id,
              RES_LAST_CONNECTION)
        << option;
    EXPECT_EQ(para, b2In);
  }
  morrin_ctl_FailCall("srv_ConnectedParaGet", 1, RES_NO_MEMORY);
  TvResult r = gl_GlobalVarConnectionsGet(MODE_FIRST, gvA, 0, &para, &out, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NO_MEMORY);
  EXPECT_EQ(read(r).location, 10u);
  // A failure clears what the loop above left in the outputs, where para still held B2.IN.
  EXPECT_EQ(para, 0u);
  EXPECT_EQ(out.direction, 0);
}

// The conversion of a resource's global-variable links to the later form,
// in which the connections that write a variable are found under it.
TEST_F(GlobalVarConnections, LinkUpdateFilesWritersUnderTheirVariables) {
  // Stored in the first form: the writing connection is known only to its
  // source, so the variable shows its reader alone.
  tvtest::wire(b1Out, gvA);
  tvtest::connectGlobal(b2In, "GV_A");
  walk(gvA, {{RES_LAST_CONNECTION, b2In, 1}, {RES_NO_CONNECTION, 0, 0}});
  // Any object of the CPU names its resource.
  ASSERT_EQ(read(gl_GlobalVarLinkUpdate(b3In, TV_OWN_TRANSACTION)).id, RES_OK);
  // The same two connections now give both ends, and the writer has moved in front of the reader.
  walk(gvA, {{RES_OK, b1Out, 2}, {RES_LAST_CONNECTION, b2In, 1}, {RES_NO_CONNECTION, 0, 0}});
  // Converted once: a second run changes nothing, even for a writer added
  // since in the first form.
  tvtest::wire(tvtest::paraOf(b2, "OUT"), gvB);
  // Taken after the new writer was wired, so the comparison below covers that connection too.
  const std::string converted = quassel_ctl_Dump();
  ASSERT_EQ(read(gl_GlobalVarLinkUpdate(plant.cpu, TV_OWN_TRANSACTION)).id, RES_OK);
  // An equal dump means that the new writer of GV_B was not filed under its variable either.
  EXPECT_EQ(quassel_ctl_Dump(), converted);
}

TEST_F(GlobalVarConnections, LinkUpdateInACallersTransactionAndOnFailures) {
  tvtest::wire(b1Out, gvA);
  const std::string before = quassel_ctl_Dump();
  {
    tvtest::Tx tx;
    // Run with the caller's handle, the conversion is not committed by the call. The abort below
    // takes it back completely.
    ASSERT_EQ(read(gl_GlobalVarLinkUpdate(chart, tx.h())).id, RES_OK);
    tx.abort();
  }
  EXPECT_EQ(quassel_ctl_Dump(), before);
  struct Case {
    const char* what;
    TvObjectId object;
    const char* failing;  // server function made to fail (null: none)
    std::uint32_t id;
    std::uint32_t location;
  };
  // Location 2 stands for finding the resource and 3 for converting it. The rows fail ever later
  // on that path, the last one while a link is being filed.
  const Case cases[] = {
      {"object of no CPU", 0, nullptr, RES_NOT_FOUND, 2},
      {"resource look-up fails", b1, "srv_ResrcIdFromNeighbourIdGet", RES_NO_MEMORY, 2},
      {"conversion fails", b1, "srv_RepresentativeConvert", RES_NO_MEMORY, 3},
      // A failure in the middle of the conversion leaves nothing half done.
      {"filing fails", b1, "tms_PcLinkInsert", RES_NO_MEMORY, 3},
  };
  for (const Case& c : cases) {
    // The function to fail lies in one of two layers, each with its own switch. A name that starts
    // with tms_ belongs to the store and goes to quassel_ctl_FailCall, the others to
    // morrin_ctl_FailCall.
    if (c.failing && std::string(c.failing).rfind("tms_", 0) == 0)
      quassel_ctl_FailCall(c.failing, 1, c.id);
    else if (c.failing)
      morrin_ctl_FailCall(c.failing, 1, c.id);
    TvResult r = gl_GlobalVarLinkUpdate(c.object, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, c.id) << c.what;
    EXPECT_EQ(read(r).function, 0x31072) << c.what;
    EXPECT_EQ(read(r).location, c.location) << c.what;
    // Each failure leaves the store as it was, so the next row starts from the same unconverted
    // state.
    EXPECT_EQ(quassel_ctl_Dump(), before) << c.what;
  }
  // A resource stored in a form the conversion does not start from is left
  // as it is.
  {
    tvtest::Tx tx;
    void* w = nullptr;
    // The form of the links is recorded in the program object, so that is the record to change.
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), program, &w)).id, 0u);
    talvex::rec::program::linkVersion.set(w, "V002.000");
    tx.commit();
  }
  // Taken after the version was changed, so the comparison shows only what the refused conversion
  // does.
  const std::string other = quassel_ctl_Dump();
  TvResult r = gl_GlobalVarLinkUpdate(b1, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_INVALID_VERSION);
  // The version is refused at the location of the conversion, so the resource had already been
  // found through B1.
  EXPECT_EQ(read(r).location, 3u);
  EXPECT_EQ(quassel_ctl_Dump(), other);
}

}  // namespace
}  // namespace connection_readers_test
