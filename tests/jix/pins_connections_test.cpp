// Connections set and deleted through the pin editors, as the connection
// readers see them; refused connections change nothing.
#include "support/pins.h"

#include <cstring>
#include <string>
#include <tuple>

namespace pins_connections_test {
namespace {

using tvtest::feeder;
using tvtest::paraOf;
using tvtest::PinChart;
using tvtest::read;

// Drives the jix calls that set, delete, move and check connections between parameters, then looks
// at the outcome from the other side, through jix_InputDataGet, jix_ConnectsGet or feeder(). The
// blocks b1, b2 and b3 and their chart come from PinChart, and paraOf() turns a block and a pin
// name into the id that the calls take. Refusals are pinned down by error id and location, which
// read() takes out of the TvResult. Where a refusal must leave no trace, a quassel_ctl_Dump() from
// before the call is compared with one from after it.
std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

class PinConnections : public PinChart {
 protected:
  // Writes kind into the caller's request when there is one, so a test fills in just the text or
  // notice fields and afterwards finds the call's answers (connectionValue, globalVarState) in the
  // same struct. Within the tests this member hides tvtest::connect, which is why that one is
  // called with its namespace. Mind the order: this helper takes the sink first, tvtest::connect
  // the source first.
  TvResult connect(std::uint64_t sink, std::uint64_t source, std::int32_t kind, TvObjectId* connection,
                   InParaConnect* in = nullptr) {
    InParaConnect local{};
    InParaConnect& request = in ? *in : local;
    request.kind = kind;
    return jix_ParaConnectSet(sink, source, &request, nullptr, connection, TV_OWN_TRANSACTION);
  }
};

TEST_F(PinConnections, AConnectionSetShowsInTheReaders) {
  const std::uint64_t out = paraOf(b2, "OUT"), in1 = paraOf(b1, "IN1");
  TvObjectId connection = 0;
  InParaConnect request{};
  request.modifyNotice = 1;
  // The notice text is compared whole further down, so anything logged before this connect has to
  // go first.
  morrin_ctl_NoticesClear();
  ASSERT_EQ(id(connect(in1, out, 1, &connection, &request)), 0u);
  EXPECT_NE(connection, 0u);
  EXPECT_EQ(request.connectionValue, SRV_CONN_PARA);
  EXPECT_EQ(std::string(morrin_ctl_Notices()), std::to_string(in1) + " JIX_PARA_CONNECT_SET\n");

  // The input's feeder, and the output's connections.
  TvObjectId partnerObject = 0, source = 0;
  OutConnection record{};
  // Asked from the input, the reader gives the feeding pin and, as partner object, the block that
  // owns it. The texts follow the same split: pin name in partnerText1, block name in
  // partnerText2.
  ASSERT_EQ(id(jix_InputDataGet(in1, &partnerObject, &source, &record, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(source, out);
  EXPECT_EQ(partnerObject, b2);
  EXPECT_STREQ(record.partnerText1, "OUT");
  EXPECT_STREQ(record.partnerText2, "B2");
  TvObjectId partner = 0;
  // Asked from the output, the walk ends on its first step: with a single connection the result is
  // RES_LAST_CONNECTION and not 0, yet the partner is filled in. A loop over connections must
  // therefore use the data that comes with this code.
  TvResult r = jix_ConnectsGet(MODE_FIRST, out, &partnerObject, &partner, &record, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_LAST_CONNECTION);
  EXPECT_EQ(partner, in1);
  EXPECT_STREQ(record.partnerText2, "B1");
}

TEST_F(PinConnections, RefusedConnectionsGiveTheirCodeAndChangeNothing) {
  const std::uint64_t out = paraOf(b2, "OUT"), q = paraOf(b2, "Q"), in1 = paraOf(b1, "IN1"),
                      in2 = paraOf(b1, "IN2"), out1 = paraOf(b1, "OUT");
  // Feeds in1 before the table runs. The first row needs an occupied input, and the check after
  // the loop needs a feeder that could have been lost.
  tvtest::connect(out, in1);
  // A pin on a chart of another CPU.
  tvtest::Plant other = tvtest::makePlant(CF_Y5);
  const std::uint64_t otherType = tvtest::makeBlockType(other.cpu, "ADD", {{"IN1", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}});
  const std::uint64_t otherChart = tvtest::makeChart(other.cpu, "C9");
  const std::uint64_t far = paraOf(tvtest::makeBlock(otherChart, otherType, "F1"), "OUT");
  // The location tells refusals with the same code apart: RES_NOT_PARA comes from 2 for a sink of
  // kind 1 and from 3 for a sink of kind 2.
  struct Case {
    const char* what;
    std::uint64_t sink, source;
    std::int32_t kind;
    std::uint32_t code;
    std::uint16_t location;
  };
  const Case cases[] = {
      {"input already connected", in1, paraOf(b3, "OUT"), 1, SRV_CONN_FED, 21},
      {"other CPU", in2, far, 1, SRV_CONN_OTHER_CPU, 21},
      {"sink is an output", out1, out, 1, SRV_CONN_DIRECTION, 21},
      {"source is an input", in2, paraOf(b3, "IN1"), 1, SRV_CONN_DIRECTION, 21},
      {"data types differ", in2, q, 1, SRV_CONN_TYPES_DIFFER, 21},
      {"a pin onto itself", in2, in2, 1, SRV_CONN_REFUSED, 20},  // the server's 65730 is reported as 65741
      {"kind the server has no use for", in2, out, 5, SRV_CONN_REFUSED, 21},
      {"sink no parameter", b1, out, 1, RES_NOT_PARA, 2},
      {"sink of a global variable no parameter", b1, 0, 2, RES_NOT_PARA, 3},
      {"source no parameter", in2, b2, 1, RES_WRONG_KIND, 4},
  };
  for (const Case& k : cases) {
    // Taken anew for every row, so that a difference is blamed on the row that made it.
    const std::string dump = quassel_ctl_Dump();
    // Starts as a nonzero id so that the check for 0 below proves the call clears the output when
    // it refuses.
    TvObjectId connection = 12345;
    TvResult r = connect(k.sink, k.source, k.kind, &connection);
    EXPECT_EQ(read(r).id, k.code) << k.what;
    EXPECT_EQ(read(r).location, k.location) << k.what;
    EXPECT_EQ(read(r).function, 0x10BCC) << k.what;
    EXPECT_EQ(connection, 0u) << k.what;
    EXPECT_EQ(quassel_ctl_Dump(), dump) << k.what;
  }
  EXPECT_EQ(feeder(in1), out);
}

TEST_F(PinConnections, DeleteTakesTheConnectionAway) {
  const std::uint64_t out = paraOf(b2, "OUT"), in1 = paraOf(b1, "IN1");
  tvtest::connect(out, in1);
  InConnectOp op{0, 1};
  ASSERT_EQ(id(jix_ParaConnectDelete(in1, out, &op, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(feeder(in1), 0u);
  // The same pair once more: the first delete left nothing to find, and that is reported as an
  // error instead of passing as an empty success.
  TvResult r = jix_ParaConnectDelete(in1, out, &op, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, SRV_NO_CONNECTION);
  EXPECT_EQ(read(r).location, 12u);
  // No sink: all of the source's connections go.
  tvtest::connect(out, in1);
  // A second sink on the same output, in another block, so that the delete without a sink has more
  // than one connection to take away.
  tvtest::connect(out, paraOf(b3, "IN1"));
  ASSERT_EQ(id(jix_ParaConnectDelete(0, out, &op, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(feeder(in1), 0u);
  EXPECT_EQ(feeder(paraOf(b3, "IN1")), 0u);

  struct Case {
    std::uint64_t sink, source;
    std::int32_t kind;
    std::uint32_t code;
    std::uint16_t location;
  };
  // A block given as source is refused at 2 when a sink is named and at 6 when the sink is 0, so
  // both ways into the delete are covered. The last row is answered with the kind error although
  // in1 and out are no longer connected at this point; SRV_NO_CONNECTION would mean that the kind
  // had been let through.
  for (const Case& k : {Case{in1, b2, 1, RES_BAD_SOURCE, 2}, Case{0, b2, 1, RES_BAD_SOURCE, 6},
                        Case{b1, out, 1, RES_BAD_SINK, 7}, Case{in1, out, 4, RES_INVALID_VALUE, 41}}) {
    InConnectOp request{0, k.kind};
    r = jix_ParaConnectDelete(k.sink, k.source, &request, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, k.code) << k.location;
    EXPECT_EQ(read(r).location, k.location);
  }
}

TEST_F(PinConnections, GlobalVariableByItsSymbol) {
  const std::uint64_t in1 = paraOf(b1, "IN1");
  InParaConnect request{};
  // For kind 2 the symbol in the request names the partner, and the source id is passed as 0.
  std::strcpy(request.symbol, "GV_LEVEL");
  TvObjectId connection = 0;
  // The variable does not exist yet: the check says so, and the connect makes it.
  ASSERT_EQ(id(connect(in1, 0, 2, &connection, &request)), 0u);
  // The state tells whether the variable was there: 2 for this first connect, 1 for the second
  // input further down that uses the same symbol.
  EXPECT_EQ(request.globalVarState, 2);
  EXPECT_EQ(request.connectionValue, SRV_CONN_GLOBAL_VAR);
  TvObjectId partnerObject = 0, source = 0;
  OutConnection record{};
  ASSERT_EQ(id(jix_InputDataGet(in1, &partnerObject, &source, &record, TV_OWN_TRANSACTION)), 0u);
  // The reader hands back the variable's own object as the source, so its object kind is what
  // shows that no pin is feeding the input.
  std::uint16_t kind = 0;
  tms_ObjectTypeGet(source, &kind);
  EXPECT_EQ(kind, OK_GLOBAL_VAR);
  // A second input finds the variable.
  const std::uint64_t in2 = paraOf(b2, "IN1");
  InParaConnect again{};
  std::strcpy(again.symbol, "GV_LEVEL");
  ASSERT_EQ(id(connect(in2, 0, 2, &connection, &again)), 0u);
  EXPECT_EQ(again.globalVarState, 1);
  // Malformed symbols are refused by the check, before any change: the
  // check's own refusals at 13 (committed, nothing was changed), others at 14.
  for (auto [symbol, code, location] : {std::tuple{" lead", SRV_NAME_REFUSED_B, 13}, std::tuple{"a\\b", SRV_NAME_REFUSED, 14}}) {
    const std::string dump = quassel_ctl_Dump();
    InParaConnect bad{};
    std::strcpy(bad.symbol, symbol);
    connection = 77;
    // b3's IN1 has no feeder in this test, so the refusal can come from the symbol alone. The
    // second symbol is a single backslash between two letters once the C++ escape is resolved.
    TvResult r = connect(paraOf(b3, "IN1"), 0, 2, &connection, &bad);
    EXPECT_EQ(read(r).id, code) << symbol;
    EXPECT_EQ(read(r).location, location) << symbol;
    EXPECT_EQ(quassel_ctl_Dump(), dump) << symbol;
  }
}

TEST_F(PinConnections, TextualReferenceBecomesAConnectionWhenItNamesAPin) {
  const std::uint64_t in1 = paraOf(b1, "IN1"), in2 = paraOf(b1, "IN2");
  InParaConnect request{};
  std::strcpy(request.text512, "B2.OUT");
  TvObjectId connection = 0;
  // Kind 9 looks up text512 as block name, dot, pin name. The source argument is a block, which
  // kind 1 refuses with RES_WRONG_KIND, so success here shows that it is not looked at.
  ASSERT_EQ(id(connect(in1, b3 /* ignored */, 9, &connection, &request)), 0u);
  EXPECT_EQ(request.connectionValue, 1);
  EXPECT_EQ(feeder(in1), paraOf(b2, "OUT"));
  // A text that names no pin stays a textual reference.
  InParaConnect loose{};
  std::strcpy(loose.text512, "NOWHERE.OUT");
  // An unresolved text is no error. The caller learns the difference from connectionValue, and the
  // reader returns the text itself in refText.
  ASSERT_EQ(id(connect(in2, 0, 9, &connection, &loose)), 0u);
  EXPECT_EQ(loose.connectionValue, SRV_CONN_TEXTUAL_REF);
  TvObjectId partnerObject = 0, source = 0;
  OutConnection record{};
  ASSERT_EQ(id(jix_InputDataGet(in2, &partnerObject, &source, &record, TV_OWN_TRANSACTION)), 0u);
  EXPECT_STREQ(record.refText, "NOWHERE.OUT");
}

TEST_F(PinConnections, MultiConnectChecksKindsFirst) {
  const std::uint64_t out = paraOf(b2, "OUT"), in1 = paraOf(b1, "IN1");
  InConnectOp op{0, 1};
  struct Case {
    std::uint64_t sink, source;
    std::int32_t kind;
    std::uint32_t code;
    std::uint16_t location;
  };
  // The checks differ from those of jix_ParaConnectSet: a source that is no parameter gives
  // RES_NOT_PARA at 3 here, but RES_WRONG_KIND at 4 there. Kind 2, which the single connect takes
  // for global variables, is not supported.
  for (const Case& k : {Case{b1, out, 1, RES_NOT_PARA, 2}, Case{in1, b2, 1, RES_NOT_PARA, 3},
                        Case{in1, out, 2, RES_NOT_SUPPORTED, 4}}) {
    const std::string dump = quassel_ctl_Dump();
    InConnectOp request{0, k.kind};
    TvResult r = jix_ParaMultiConnectSet(k.sink, k.source, &request, nullptr, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, k.code);
    EXPECT_EQ(read(r).location, k.location);
    EXPECT_EQ(quassel_ctl_Dump(), dump);
  }
  ASSERT_EQ(id(jix_ParaMultiConnectSet(in1, out, &op, nullptr, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(feeder(in1), out);
  // Despite its name, the call does not give an input a second feeder: in1 already has b2's OUT,
  // so b3's OUT is refused with the code and location that the single connect uses.
  TvResult r = jix_ParaMultiConnectSet(in1, paraOf(b3, "OUT"), &op, nullptr, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, SRV_CONN_FED);
  EXPECT_EQ(read(r).location, 21u);
}

TEST_F(PinConnections, MovingConnectionsToAnotherParameter) {
  const std::uint64_t out2 = paraOf(b2, "OUT"), out3 = paraOf(b3, "OUT"), in1 = paraOf(b1, "IN1");
  tvtest::connect(out2, in1);
  // Mode 0 moves only SFC accesses: nothing here; with mode 7 as well.
  for (std::int32_t mode : {0, 7}) {
    ASSERT_EQ(id(jix_ParaConnectsSfcAccessesMove(mode, out2, out3, TV_OWN_TRANSACTION)), 0u);
    EXPECT_EQ(feeder(in1), out2);
  }
  // With mode 1 the input changes its feeder from out2 to out3. The refusals below therefore start
  // from out3, which now holds the connection.
  ASSERT_EQ(id(jix_ParaConnectsSfcAccessesMove(1, out2, out3, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(feeder(in1), out3);
  TvResult r = jix_ParaConnectsSfcAccessesMove(1, out3, paraOf(b2, "Q"), TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, SRV_CONN_MOVE_REFUSED);  // another data type
  EXPECT_EQ(read(r).location, 51u);
  tvtest::Plant other = tvtest::makePlant(CF_Y5);
  const std::uint64_t otherType = tvtest::makeBlockType(other.cpu, "T", {}, {{"OUT", SRV_DT_INT}});
  const std::uint64_t far = paraOf(tvtest::makeBlock(tvtest::makeChart(other.cpu, "C9"), otherType, "F1"), "OUT");
  r = jix_ParaConnectsSfcAccessesMove(1, out3, far, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, SRV_CONN_OTHER_CPU);
  EXPECT_EQ(read(r).location, 20u);
  // Both arguments are wrong here, a block as the origin and a pin of another CPU as the target.
  // Location 10 instead of 20 shows that the origin is checked before the CPUs are compared.
  EXPECT_EQ(read(jix_ParaConnectsSfcAccessesMove(1, b1, far, TV_OWN_TRANSACTION)).location, 10u);
}

TEST_F(PinConnections, InterControllerCheck) {
  const std::uint64_t out = paraOf(b2, "OUT"), in1 = paraOf(b1, "IN1");
  // Both start at 7, a value neither check returns, so the zeros below must have been written by
  // the call.
  std::int32_t crosses = 7, exists = 7;
  ASSERT_EQ(id(jix_ParaIkConnectionCheck(in1, out, &crosses, &exists, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(crosses, 0);
  EXPECT_EQ(exists, 0);
  tvtest::Plant y5 = tvtest::makePlant(CF_Y5), q2 = tvtest::makePlant(CF_Q2);
  // Two foreign plants, one whose connection is accepted and one whose connection is refused. Both
  // must report crosses as 1, so the outputs are filled in even when the result is an error.
  for (auto [plant, code] : {std::pair{y5, 0u}, std::pair{q2, RES_CONNECTION_REFUSED}}) {
    const std::uint64_t type2 = tvtest::makeBlockType(plant.cpu, "T", {{"IN1", SRV_DT_INT}}, {});
    const std::uint64_t far = paraOf(tvtest::makeBlock(tvtest::makeChart(plant.cpu, "C9"), type2, "F1"), "IN1");
    TvResult r = jix_ParaIkConnectionCheck(out, far, &crosses, &exists, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, code);
    EXPECT_EQ(crosses, 1);
    EXPECT_EQ(exists, 0);
    // A success has no refusing place to compare, so the location is looked at for the CF_Q2 plant
    // alone.
    if (code) {
      EXPECT_EQ(read(r).location, 6u);
    }
  }
}

TEST_F(PinConnections, TagsNameParametersBothWays) {
  const std::uint64_t in1 = paraOf(b1, "IN1");
  char tag[SRV_TAG_SIZE];
  ASSERT_EQ(id(jix_ObjectId_2_Tag(in1, tag, TV_OWN_TRANSACTION)), 0u);
  EXPECT_STREQ(tag, "B1.IN1");
  TvObjectId para = 0;
  // A tag is block name, dot, pin name, without the chart; the chart to search is given separately
  // and has to be a chart, as the RES_NOT_CHART check below shows for b1.
  ASSERT_EQ(id(jix_Tag_2_ObjectId(chart, tag, &para, TV_OWN_TRANSACTION)), 0u);
  EXPECT_EQ(para, in1);
  TvResult r = jix_Tag_2_ObjectId(chart, "B1.NONE", &para, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, SRV_TAG_NOT_FOUND);
  EXPECT_EQ(read(r).location, 5u);
  EXPECT_EQ(read(jix_Tag_2_ObjectId(b1, "B1.IN1", &para, TV_OWN_TRANSACTION)).id, RES_NOT_CHART);
  EXPECT_EQ(read(jix_ObjectId_2_Tag(b1, tag, TV_OWN_TRANSACTION)).id, RES_NOT_PARA);
}

}  // namespace
}  // namespace pins_connections_test
