// Connections made, removed and checked by the import/export client, and the
// partner of a parameter as a readable path.
#include <cstring>
#include <string>
#include <vector>

#include <morrin.h>
#include <morrin/params/connections.h>
#include <talvex/iea.h>

#include "quassel/control.h"
#include "records/ik_connection.h"
#include "support/connections.h"
#include "support/exchange.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace connections_test {
namespace {

using tvtest::read;

// The tests connect, disconnect and check parameters through the iea client on a ready chart with
// blocks B1 and B2, then read the partner back through the same client. Most results are a pair of
// error id and location, where the location tells apart refusals that share an id. Output ids are
// often preset to a non-zero value, so that an expected 0 proves the call wrote it. The request
// record is filled anew before most calls, since a connect copies the server's record back into
// it.
class Connections : public tvtest::ExchangeChart {
 protected:
  // The source feeding a parameter (0: none), read through the client's reader.
  std::uint64_t partnerOf(std::uint64_t para, std::uint32_t* code = nullptr) {
    OutIeaConnectedParaPath out;
    TvObjectId partner = 0;
    // Only the id is kept. Callers who need to tell "no partner" from another failure pass code,
    // as both give 0 here.
    std::uint32_t id = read(iea_ConnectedParaPathGet(para, &partner, &out, TV_OWN_TRANSACTION)).id;
    if (code) *code = id;
    return partner;
  }
  // Clears the whole record, so every text is empty and only the type is set.
  static IeaConnect request(std::int32_t type) {
    IeaConnect c;
    std::memset(&c, 0, sizeof c);
    c.type = type;
    return c;
  }
};

TEST_F(Connections, ConnectThenReadThePartnerPath) {
  IeaConnect c = request(1);
  // A marker in a field that the copy back must leave alone.
  std::strcpy(c.text5, "not returned");
  TvObjectId made = 0;
  ASSERT_EQ(read(iea_ParaConnectSet(b2In1, b1Out, &c, &made, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_NE(made, 0u);
  EXPECT_EQ(c.type, 1);  // copied back from the server's record
  EXPECT_STREQ(c.text5, "not returned");

  OutIeaConnectedParaPath out;
  // 0x5A is the letter Z, so a field the call did not write would show as a run of Z.
  std::memset(&out, 0x5A, sizeof out);
  TvObjectId partner = 0;
  auto w = read(iea_ConnectedParaPathGet(b2In1, &partner, &out, TV_OWN_TRANSACTION));
  ASSERT_EQ(w.id, RES_OK);
  EXPECT_EQ(partner, b1Out);
  std::string path = out.partner;
  // The tail compared is seven characters long, the backslash included. What stands before it
  // depends on the names of the project and the CPU.
  EXPECT_EQ(path.substr(path.size() - 7), "\\B1.OUT") << path;
  EXPECT_STREQ(out.block, "B1");
  std::string chart = out.chart;
  EXPECT_EQ(chart.substr(chart.size() - 3), "\\C1") << chart;

  // From the output side: one parameter sink, the same reader finds B2.IN1.
  ASSERT_EQ(read(iea_ConnectedParaPathGet(b1Out, &partner, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(partner, b2In1);
  EXPECT_STREQ(out.block, "B2");

  // A second parameter sink: more than one partner.
  std::uint64_t b3 = tvtest::makeBlock(c1, type, "B3");
  tvtest::connect(b1Out, tvtest::paraOf(b3, "IN1"));
  w = read(iea_ConnectedParaPathGet(b1Out, &partner, &out, TV_OWN_TRANSACTION));
  // The single-partner reader does not pick one of two sinks: it fails and clears the partner.
  EXPECT_EQ(w.id, 185u);
  EXPECT_EQ(w.location, 33);
  EXPECT_EQ(partner, 0u);
}

TEST_F(Connections, PartnerPathWithoutPartnersAndOfOtherKinds) {
  struct Case {
    std::uint64_t para;
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {
      {b2In1, 33, 23},         // an input fed by nothing
      {b2Out, 33, 37},         // an output feeding nothing
      {b1, RES_NOT_PARA, 4},   // not a parameter
  };
  for (const Case& k : cases) {
    OutIeaConnectedParaPath out;
    // Preset to 7 to show that each failure sets the partner to 0.
    TvObjectId partner = 7;
    auto w = read(iea_ConnectedParaPathGet(k.para, &partner, &out, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, k.id) << k.para;
    EXPECT_EQ(w.location, k.location) << k.para;
    EXPECT_EQ(partner, 0u);
  }
  // An input fed by a global variable has no parameter partner.
  tvtest::connectGlobal(b2In1, "GV_A");
  std::uint32_t code = 0;
  EXPECT_EQ(partnerOf(b2In1, &code), 0u);
  // The same id as for an input fed by nothing, so the id alone does not tell the two apart.
  EXPECT_EQ(code, 33u);
}

TEST_F(Connections, AnInputFedFromAnotherControllerHasNoPathToName) {
  // The end of an inter-controller connection feeds B2's IN1.
  std::uint64_t end = 0;
  {
    // The end is created as a bare record under the CPU, without a partner in another CPU. The
    // transaction is committed before the end is wired to the input.
    tvtest::Tx tx;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectCreate(tx.h(), OK_IK_CONNECTION, talvex::rec::ik_connection::kSize, plant.cpu,
                                              &end)),
              0u);
    tx.commit();
  }
  tvtest::wire(end, b2In1);
  OutIeaConnectedParaPath out;
  TvObjectId partner = 7;
  auto w = read(iea_ConnectedParaPathGet(b2In1, &partner, &out, TV_OWN_TRANSACTION));
  // Not id 33: the input does have a source, but that source is no parameter whose path could be
  // given.
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 43);
  EXPECT_EQ(partner, 0u);
  w = read(iea_ConnectedParaPathGetV6_1(MODE_FIRST, b2In1, &partner, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 43);
}

// An inter-controller connection made by the server: output X.OUT of a second
// Y5 CPU feeds B2's IN1. What feeds the input in this CPU is the receiving
// end, so the partner path has no parameter to name; the parameter joined to
// it across the CPUs is still given by the connecting source and by the
// listing's textual reference.
TEST_F(Connections, AnInputFedOverARealInterControllerConnection) {
  const std::uint64_t otherCpu = tvtest::makeCpu(plant.project, tvtest::uniqueName("O").c_str(), CF_Y5);
  const std::uint64_t otherType = tvtest::makeBlockType(otherCpu, "OT", {}, {{"OUT", SRV_DT_REAL}});
  const std::uint64_t x = tvtest::makeBlock(tvtest::makeChart(otherCpu, "KX"), otherType, "X");
  const std::uint64_t xOut = tvtest::paraOf(x, "OUT");
  {
    tvtest::Tx tx;
    std::uint64_t end = 0;
    // The server makes the connection across the two CPUs in one call, from X.OUT to IN1 of B2.
    ASSERT_EQ(read(srv_ConnectionCreate(tx.h(), xOut, b2In1, SRV_CONN_IK, &end)).id, 0u);
    tx.commit();
  }
  // The server's source walk and the parameter joined to the input.
  auto sourceOf = [&](std::uint64_t* source, std::int32_t* type, std::int32_t* kind) {
    tvtest::Tx tx(TM_READ);
    // The walk's state lives only for this call. That is enough because just the first source is
    // asked for.
    std::uint8_t state[16] = {};
    return read(srv_ConnectSourcesGet(tx.h(), MODE_FIRST, b2In1, srv_FilterTextualRefs, state, source, type, kind)).id;
  };
  auto joinedTo = [&] {
    // Preset to 9, so that the 0 expected once X is gone must have been written.
    TvObjectId source = 9, group = 9;
    EXPECT_EQ(read(gl_ConnectingSourceGet(b2In1, 0, &source, &group, TV_OWN_TRANSACTION)).id, RES_OK);
    return source;
  };
  auto partnerText = [&] {
    OutIeaParaV6_0 out;
    TvObjectId para = 0;
    // Walks B2's parameters until IN1 turns up. The bound of 20 keeps a walk that never delivers
    // it from running on, and the check after the loop then fails.
    for (int mode = MODE_FIRST, i = 0; i < 20; mode = MODE_NEXT, ++i) {
      std::memset(&out, 0x5A, sizeof out);
      EXPECT_EQ(read(iea_ParasGetV6_0(mode, b2, 1, &para, &out, TV_OWN_TRANSACTION)).id, RES_OK);
      if (para == b2In1) break;
    }
    EXPECT_EQ(para, b2In1);
    // Holds in both phases of the test: after X is deleted the receiving end still counts as one
    // connection, although the text is empty.
    EXPECT_EQ(out.paraConnections, 1);
    return std::string(out.partnerText);
  };
  auto expectNoPath = [&](const char* what) {
    OutIeaConnectedParaPath out;
    TvObjectId partner = 7;
    auto w = read(iea_ConnectedParaPathGet(b2In1, &partner, &out, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, RES_INVALID_VALUE) << what;
    EXPECT_EQ(w.location, 43) << what;
    EXPECT_EQ(partner, 0u) << what;
    // Set again, so that the second reader has to clear it by itself.
    partner = 7;
    w = read(iea_ConnectedParaPathGetV6_1(MODE_FIRST, b2In1, &partner, &out, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, RES_INVALID_VALUE) << what;
    EXPECT_EQ(w.location, 43) << what;
  };

  std::uint64_t source = 0;
  std::int32_t type = 0, kind = 0;
  // The first call already reports the last connection, so the input has exactly one source.
  ASSERT_EQ(sourceOf(&source, &type, &kind), SRV_LAST_CONNECTION);
  EXPECT_EQ(kind, OK_IK_CONNECTION);
  EXPECT_EQ(type, SRV_CONN_IK);
  EXPECT_EQ(tvtest::kindOf(source), OK_IK_CONNECTION);
  expectNoPath("partner present");
  EXPECT_EQ(joinedTo(), xOut);
  const std::string text = partnerText();
  EXPECT_NE(text.find("X.OUT"), std::string::npos) << text;
  // From the output's side the sink in this CPU is named.
  TvObjectId partner = 0;
  OutIeaConnectedParaPath out;
  ASSERT_EQ(read(iea_ConnectedParaPathGet(xOut, &partner, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  // Seen from the output, the reader goes past the connection's ends and gives the parameter
  // itself, unlike from the input's side.
  EXPECT_EQ(partner, b2In1);
  EXPECT_STREQ(out.block, "B2");

  // X goes: the receiving end still feeds the input, without partner.
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_BlockDelete(tx.h(), x)).id, 0u);
    tx.commit();
  }
  ASSERT_EQ(sourceOf(&source, &type, &kind), SRV_LAST_CONNECTION);
  EXPECT_EQ(kind, OK_IK_CONNECTION);
  expectNoPath("partner gone");
  // With X deleted, the source id and the partner text are empty, yet the partner path fails just
  // as before. Only these two show that the partner is gone.
  EXPECT_EQ(joinedTo(), 0u);
  EXPECT_EQ(partnerText(), "");
}

TEST_F(Connections, IteratingPathDeliversEverySinkThenEnds) {
  std::uint64_t b3 = tvtest::makeBlock(c1, type, "B3");
  std::uint64_t b4 = tvtest::makeBlock(c1, type, "B4");
  // The sinks are connected in this order, and the walk has to deliver them in the same order.
  std::vector<std::uint64_t> sinks{b2In1, tvtest::paraOf(b3, "IN1"), tvtest::paraOf(b4, "IN1")};
  for (std::uint64_t s : sinks) tvtest::connect(b1Out, s);
  std::vector<std::uint64_t> got;
  OutIeaConnectedParaPath out;
  TvObjectId partner = 0;
  std::uint32_t end = 0;
  // The bound of 10 ends the loop if the walk never reports its end; the count and the end code
  // then fail the test.
  for (int mode = MODE_FIRST, i = 0; i < 10; mode = MODE_NEXT, ++i) {
    end = read(iea_ConnectedParaPathGetV6_1(mode, b1Out, &partner, &out, TV_OWN_TRANSACTION)).id;
    if (end != RES_OK) break;
    got.push_back(partner);
  }
  EXPECT_EQ(got, sinks);
  EXPECT_EQ(end, 33u);
  EXPECT_EQ(partner, 0u);
  EXPECT_EQ(read(iea_ConnectedParaPathGetV6_1(MODE_FIRST, b1, &partner, &out, TV_OWN_TRANSACTION)).id, RES_NOT_PARA);
  // The walk has ended and the start on a block was refused, so there is nothing for a next call
  // to continue.
  EXPECT_EQ(read(iea_ConnectedParaPathGetV6_1(MODE_NEXT, b1Out, &partner, &out, TV_OWN_TRANSACTION)).id,
            RES_INVALID_VALUE);
}

TEST_F(Connections, ConnectRefusalsLeaveNothingConnected) {
  struct Case {
    std::int32_t type;
    std::uint64_t sink, source;
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {
      {1, b2In1, b1, RES_WRONG_KIND, 4},     // a block as source
      {2, b1, b1Out, RES_NOT_PARA, 3},       // a global-variable connection into a block
      {1, c1, b1Out, RES_NOT_PARA, 2},       // a chart as sink
      {1, b1Out, b1Out, RES_CONNECTION_REFUSED, 20},       // a pin to itself
  };
  for (const Case& k : cases) {
    IeaConnect c = request(k.type);
    // Preset to 99; a refused connect must set it to 0.
    TvObjectId made = 99;
    auto w = read(iea_ParaConnectSet(k.sink, k.source, &c, &made, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, k.id) << k.type << " " << k.sink;
    EXPECT_EQ(w.location, k.location) << k.type << " " << k.sink;
    EXPECT_EQ(made, 0u);
  }
  // Checked after all the cases, since one of them names this input as its sink.
  EXPECT_EQ(partnerOf(b2In1), 0u);
  EXPECT_EQ(read(iea_ParaConnectSet(b2In1, b1Out, nullptr, nullptr, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
}

TEST_F(Connections, ConnectInCallersTransactionRefusedLeavesItUntouched) {
  tvtest::Tx tx;
  std::uint32_t before = 0;
  // With no buffer and size 0 the call gives only the number of changed objects.
  ASSERT_EQ(rms_ErrorIdGet(tms_ChangedObjectsGet(tx.h(), TMS_CHANGES_ALL, nullptr, 0, &before)), 0u);
  IeaConnect c = request(1);
  TvObjectId made = 0;
  // Connecting a pin to itself is refused inside the caller's transaction, which stays open and
  // usable: the count is read from it again below.
  EXPECT_EQ(read(iea_ParaConnectSet(b1Out, b1Out, &c, &made, tx.h())).id, RES_CONNECTION_REFUSED);
  std::uint32_t after = 0;
  ASSERT_EQ(rms_ErrorIdGet(tms_ChangedObjectsGet(tx.h(), TMS_CHANGES_ALL, nullptr, 0, &after)), 0u);
  EXPECT_EQ(after, before);  // the time stamp went with the refusal
}

TEST_F(Connections, MultiConnectChecksTheSourceAndType) {
  IeaConnect c = request(1);
  std::int32_t output = 0;
  TvObjectId made = 0;
  auto w = read(iea_ParaMultiConnectSet(b2In1, b1In1, &c, &output, &made, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0x10070u);  // an input as source
  EXPECT_EQ(w.location, 7);
  // The request is filled anew, as the call before it may have changed it.
  c = request(5);
  w = read(iea_ParaMultiConnectSet(b2In1, b1Out, &c, &output, &made, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);  // a type that connects nothing
  c = request(1);
  ASSERT_EQ(read(iea_ParaMultiConnectSet(b2In1, b1Out, &c, &output, &made, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(partnerOf(b2In1), b1Out);
  // And pin by pin away again.
  ASSERT_EQ(read(iea_ParaMultiConnectDelete(b2In1, b1Out, &c, 0, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(partnerOf(b2In1), 0u);
  // The second removal finds nothing to remove.
  auto gone = read(iea_ParaMultiConnectDelete(b2In1, b1Out, &c, 0, TV_OWN_TRANSACTION));
  EXPECT_EQ(gone.id, 33u);  // the server's "no such connection", passed on
  EXPECT_EQ(gone.location, 21);
  c = request(2);
  w = read(iea_ParaMultiConnectDelete(b2In1, b1Out, &c, 0, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  // Type 2 is refused at location 4, before the search for a connection that ends at location 21
  // above.
  EXPECT_EQ(w.location, 4);
}

TEST_F(Connections, DisconnectByTypeAndKinds) {
  tvtest::connect(b1Out, b2In1);
  IeaConnect c = request(5);
  auto w = read(iea_ParaConnectDelete(b2In1, b1Out, &c, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 41);
  // The refused type must leave the existing connection in place.
  EXPECT_EQ(partnerOf(b2In1), b1Out);

  std::uint64_t gv = tvtest::makeGlobalVar(program, "GV_X", SRV_DT_REAL);
  struct Case {
    std::uint64_t sink, source;
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {
      {b2In1, b1, RES_BAD_SOURCE, 2},
      {gv, 0, 0x10052u, 4},
      {gv, b1, RES_BAD_SOURCE, 5},
      {b1, b1Out, RES_BAD_SINK, 6},
  };
  for (const Case& k : cases) {
    // A valid type in every case, so that the refusal comes from the kinds of sink and source.
    c = request(1);
    w = read(iea_ParaConnectDelete(k.sink, k.source, &c, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, k.id) << k.sink;
    EXPECT_EQ(w.location, k.location) << k.sink;
  }
  c = request(1);
  ASSERT_EQ(read(iea_ParaConnectDelete(b2In1, b1Out, &c, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(partnerOf(b2In1), 0u);
  w = read(iea_ParaConnectDelete(b2In1, b1Out, &c, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 33u);
  // The same id as iea_ParaMultiConnectDelete gives for a missing connection, but at this
  // function's own location.
  EXPECT_EQ(w.location, 12);
}

TEST_F(Connections, ValueCheckOfARuntimeGroup) {
  std::uint64_t group = tvtest::makeGroup(tvtest::makeTask(program));
  // The words pass in all capitals or all small letters, but not mixed: "FALSE" and "true" do,
  // "True" does not.
  struct Case {
    const char* text;
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {{"true", RES_OK, 23}, {"1", RES_OK, 23}, {"FALSE", RES_OK, 23}, {"on", 0x1000Du, 24},
               {"True", 0x1000Du, 24}};
  for (const Case& k : cases) {
    char text[IEA_VALUE_TEXT_SIZE] = {};
    std::strcpy(text, k.text);
    IeaValueCheck check{0, text};
    auto w = read(iea_ParaValueCheck(group, &check, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, k.id) << k.text;
    // The location is compared for refused texts only.
    if (k.id != RES_OK) {
      EXPECT_EQ(w.location, k.location) << k.text;
    }
    // For a group the text stays as given even when it passes, unlike a parameter's value.
    EXPECT_STREQ(text, k.text);
  }
  // A refused text is an answer, committed: a commit that fails shows.
  {
    char text[IEA_VALUE_TEXT_SIZE] = "on";
    IeaValueCheck check{0, text};
    quassel_ctl_FailCall("tms_TransactionCommit", 1, 0x10999);
    auto w = read(iea_ParaValueCheck(group, &check, TV_OWN_TRANSACTION));
    // Reset before the checks, so that the planted failure cannot reach later calls.
    quassel_ctl_Reset();
    EXPECT_EQ(w.id, 0x10999u);
    EXPECT_EQ(w.location, 4094);
  }
  // Its enable wired: no text passes.
  tvtest::wire(b1Out, group);
  // The same text that passed above, so the refusal comes from the wiring alone.
  char text[IEA_VALUE_TEXT_SIZE] = "true";
  IeaValueCheck check{0, text};
  auto w = read(iea_ParaValueCheck(group, &check, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0x1001Eu);
  EXPECT_EQ(w.location, 21);
}

TEST_F(Connections, ValueCheckOfAParameterNormalisesOnlyWhatPasses) {
  char text[IEA_VALUE_TEXT_SIZE] = "REAL#2.5";
  IeaValueCheck check{0, text};
  ASSERT_EQ(read(iea_ParaValueCheckV7_1(b2In1, 0, &check, TV_OWN_TRANSACTION)).id, RES_OK);
  // The type prefix is removed in the caller's own buffer, which therefore has to be writable.
  EXPECT_STREQ(text, "2.5");
  std::strcpy(text, "abc");
  auto w = read(iea_ParaValueCheck(b2In1, &check, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_VALUE_SYNTAX);
  EXPECT_EQ(w.location, 11);
  EXPECT_STREQ(text, "abc");
  // More than 256 characters: refused, the caller's text untouched.
  std::memset(text, 'x', sizeof text);
  // With all 257 bytes filled, the length can only be found by a search that stops at the buffer's
  // end.
  text[sizeof text - 1] = 'y';  // no terminator in the buffer's 257 bytes
  w = read(iea_ParaValueCheck(b2In1, &check, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(text[0], 'x');
  // The text is still the unterminated one, yet the answer is about the kind of object, so the
  // kind is checked before the text.
  EXPECT_EQ(read(iea_ParaValueCheck(b1, &check, TV_OWN_TRANSACTION)).id, RES_NOT_PARA);
  IeaValueCheck empty{0, nullptr};
  EXPECT_EQ(read(iea_ParaValueCheck(b2In1, &empty, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
}

TEST_F(Connections, ConnectChecksByKinds) {
  EXPECT_EQ(read(iea_ConnectCheck(b2In1, b1Out, TV_OWN_TRANSACTION)).id, RES_OK);
  // The check gives the connect's id for a pin joined to itself, but location 32 where the connect
  // gives 20.
  auto w = read(iea_ConnectCheck(b1Out, b1Out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_CONNECTION_REFUSED);  // what the connect itself refuses
  EXPECT_EQ(w.location, 32);
  std::uint64_t gv = tvtest::makeGlobalVar(program, "GV_C", SRV_DT_REAL);
  struct Case {
    std::uint64_t sink, source;
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {
      {b2In1, b1, RES_BAD_SOURCE, 10},
      {gv, gv, RES_BAD_SOURCE, 11},
      {b1, b1Out, RES_BAD_SINK, 13},
  };
  for (const Case& k : cases) {
    w = read(iea_ConnectCheck(k.sink, k.source, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, k.id) << k.sink;
    EXPECT_EQ(w.location, k.location) << k.sink;
  }
  // All other fields stay zero; the variable is named by its text and not by its id.
  GlConnect g{};
  std::strcpy(g.globalVar, "GV_C");
  EXPECT_EQ(read(iea_GlobalVarConnectCheck(b2In1, g, TV_OWN_TRANSACTION)).id, RES_OK);
  w = read(iea_GlobalVarConnectCheck(b1, g, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_PARA);
  EXPECT_EQ(w.location, 2);
}

}  // namespace
}  // namespace connections_test
