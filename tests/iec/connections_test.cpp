// The IEC view's connections: sinks and sources with their classes and the
// inverted flag, textual-reference sources, and the SFC operands that read a
// variable.
#include <cstring>
#include <string>

#include <morrin/iec/iec.h>
#include <morrin/sfc/sfc_logic.h>

#include "support/connections.h"
#include "support/iec.h"

namespace connections_test {
namespace {

using tvtest::read;

class IecConnections : public tvtest::IecWorld {
 protected:
  // Sets the flag on the object itself, not on a connection, and commits it before the readers run
  // in transactions of their own.
  void invert(std::uint64_t para) {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_AttrSet(tx.h(), para, "inverted", "1")).id, 0u);
    tx.commit();
  }
  void TearDown() override {
    morrin_ctl_CallCounting(0);
    IecWorld::TearDown();
  }
};

TEST_F(IecConnections, SinksCarryTheirClassAndOnlyPlainParameterSinksTheirInvertedFlag) {
  // B1.OUT feeds B2.X (plain), C's input through a system connection of
  // server type 8, and the global variable GV_B; all three carry "inverted".
  std::uint64_t sys = tvtest::paraOf(tvtest::makeBlock(chart, typeC, "B3"), "I");
  // The connection type 8 given here is what the reader later reports as ICC_INTERFACE_OLD.
  tvtest::wire(b1Out, sys, 8);
  tvtest::wireWriting(b1Out, gvB);
  for (std::uint64_t sink : {b2X, sys, gvB}) invert(sink);

  struct Seen {
    std::uint64_t sink;
    std::int32_t kind, connClass, inverted;
    // Compares all four members, so a single comparison of the vectors below covers the order of
    // the sinks as well as their values.
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  std::uint32_t e = RES_OK;
  // The last sink arrives together with RES_LAST_ITEM, not after it, so it has to be kept too:
  // three sinks answer OK, OK, LAST_ITEM. The limit of 10 ends the loop should the reader never
  // report the end.
  for (std::int32_t mode = MODE_FIRST; e == RES_OK && seen.size() < 10; mode = MODE_NEXT) {
    // The -1 values are none of the expected ones, so an output the reader leaves unwritten shows
    // up in the comparison.
    Seen s{0, -1, -1, -1};
    e = read(iec_SinksGet(mode, b1Out, &s.sink, &s.kind, &s.connClass, &s.inverted, TV_OWN_TRANSACTION)).id;
    if (e == RES_OK || e == RES_LAST_ITEM) seen.push_back(s);
  }
  EXPECT_EQ(e, RES_LAST_ITEM);
  // All three sinks carry the attribute, yet only the plain parameter reports 1.
  EXPECT_EQ(seen, (std::vector<Seen>{{b2X, IOT_IN_VAR, ICC_OTHER, 1},
                                     {sys, IOT_IN_VAR, ICC_INTERFACE_OLD, 0},
                                     {gvB, IOT_GLOBAL_VAR, ICC_OTHER, 0}}));
}

TEST_F(IecConnections, TheVersionedSinkReaderPassesItsOption) {
  std::uint64_t hidden = tvtest::paraOf(tvtest::makeBlock(chart, typeC, "B3"), "I");
  // The plain type 1 is combined with the invisible bit. b1Out already feeds b2X, so it now has
  // one visible and one invisible sink.
  tvtest::wire(b1Out, hidden, 1 | SRV_CONN_INVISIBLE);
  std::uint64_t sink = 0;
  std::int32_t kind = 0, connClass = 0, inverted = 0;
  // The first answer is enough to tell the options apart. With all sinks the first is followed by
  // another, so RES_OK; with the visible ones b2X is the only one and already the last. Option 7
  // is not known and refused.
  struct Case {
    std::int32_t option;
    std::uint32_t first;
    std::uint16_t location;
  } cases[] = {
      {SRV_CONNECT_OPTION_ALL, RES_OK, 0},
      {SRV_CONNECT_OPTION_VISIBLE, RES_LAST_ITEM, 13},
      {7, RES_INVALID_VALUE, 19},
  };
  for (const Case& c : cases) {
    tvtest::Word w =
        read(iec_SinksGetV7_01(MODE_FIRST, b1Out, &sink, &kind, &connClass, &inverted, c.option, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, c.first) << c.option;
    // A location of 0 in the table means that it is not checked for that case.
    if (c.location) {
      EXPECT_EQ(w.location, c.location) << c.option;
    }
  }
}

TEST_F(IecConnections, APlainSourceAndTheSinksInvertedFlag) {
  invert(b2X);
  std::uint64_t source = 0;
  std::int32_t kind = 0, connClass = 0, inverted = 0;
  EXPECT_EQ(read(iec_SourcesGet(MODE_FIRST, b2X, &source, &kind, &connClass, &inverted, TV_OWN_TRANSACTION)).id,
            RES_LAST_ITEM);
  EXPECT_EQ(source, b1Out);
  EXPECT_EQ(kind, IOT_OUT_VAR);
  EXPECT_EQ(connClass, ICC_OTHER);
  // The flag was set on b2X, the sink whose sources are asked for; it does not come from b1Out.
  EXPECT_EQ(inverted, 1);
  // Set to a value the reader does not give, so the 0 below proves that the flag is cleared even
  // when there is no further source.
  inverted = 5;
  EXPECT_EQ(read(gld_SourcesGet(MODE_NEXT, b2X, &source, &kind, &connClass, &inverted, TV_OWN_TRANSACTION)).id,
            RES_NO_ITEM);
  EXPECT_EQ(inverted, 0);

  IecSourceInfo info;
  // Filled with 0x5A so that the empty text and the zero in the reserved part must come from the
  // reader, not from the caller's memory.
  std::memset(&info, 0x5A, sizeof info);
  EXPECT_EQ(read(iec_SourcesGetV6_0(MODE_FIRST, b2X, &source, &kind, &connClass, &info, TV_OWN_TRANSACTION)).id,
            RES_LAST_ITEM);
  EXPECT_EQ(source, b1Out);
  EXPECT_EQ(connClass, ICC_OTHER);
  EXPECT_EQ(info.inverted, 1);
  EXPECT_EQ(info.textualRef[0], '\0');
  EXPECT_EQ(info.reserved[2], 0);
}

TEST_F(IecConnections, ATextualReferenceSourceIsShownOnlyByTheVersionedReaders) {
  // A textual reference has no source object. The 9 makes sure that the 0 expected below was
  // really written.
  std::uint64_t source = 9;
  std::int32_t kind = 0, connClass = 0;
  IecSourceInfo info{};
  tvtest::Word w = read(iec_SourcesGetV6_0(MODE_FIRST, b1In1, &source, &kind, &connClass, &info, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_LAST_ITEM);
  EXPECT_EQ(w.location, 22);
  EXPECT_EQ(source, 0u);
  EXPECT_EQ(kind, IOT_TEXTUAL_REF);
  EXPECT_EQ(connClass, ICC_TEXTUAL_REF);
  EXPECT_STREQ(info.textualRef, "REF_TEXT");

  source = 9;
  EXPECT_EQ(read(iec_SourcesGetV7_01(MODE_FIRST, b1In1, &source, &kind, &connClass, &info, 0, TV_OWN_TRANSACTION)).id,
            RES_LAST_ITEM);
  EXPECT_STREQ(info.textualRef, "REF_TEXT");

  std::int32_t inverted = 0;
  w = read(iec_SourcesGet(MODE_FIRST, b1In1, &source, &kind, &connClass, &inverted, TV_OWN_TRANSACTION));
  // This reader has only the inverted flag to fill and no place for the reference text, so it
  // reports the source as not representable instead of passing it over.
  EXPECT_EQ(w.id, RES_NOT_REPRESENTABLE);
  EXPECT_EQ(w.location, 9);
  // The refusal must end the reader's own transaction as well.
  EXPECT_EQ(quassel_ctl_OpenTransactions(), 0u);
}

TEST_F(IecConnections, SinksAndSourcesOfTheWrongKindAreRefused) {
  std::uint64_t id = 0;
  std::int32_t kind = 0, connClass = 0, inverted = 0;
  IecSourceInfo info{};
  // The calls run while the table is filled and share their output variables, which is harmless
  // because only the results are compared. Equal codes can come from different places:
  // RES_BAD_SINK is reported at 9 by one reader and at 3 by the other.
  struct Case {
    const char* name;
    std::uint64_t result;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"sinks of a block", iec_SinksGet(MODE_FIRST, b1, &id, &kind, &connClass, &inverted, TV_OWN_TRANSACTION),
       RES_BAD_SOURCE, 3},
      {"sources of a chart", iec_SourcesGet(MODE_FIRST, chart, &id, &kind, &connClass, &inverted, TV_OWN_TRANSACTION),
       RES_BAD_SINK, 9},
      {"versioned sources of a task",
       iec_SourcesGetV6_0(MODE_FIRST, task, &id, &kind, &connClass, &info, TV_OWN_TRANSACTION), RES_BAD_SINK, 3},
      {"operand variable of a parameter", iec_PrimExprId_2_VarId(b1Out, &id, &kind, TV_OWN_TRANSACTION),
       RES_NOT_PRIM_EXPR, 20},
      {"accesses of a block", iec_ProgrammedAccessesGet(MODE_FIRST, b1, &id, 0, TV_OWN_TRANSACTION), RES_WRONG_KIND,
       3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.result).id, c.code) << c.name;
    EXPECT_EQ(read(c.result).location, c.location) << c.name;
  }
}

TEST_F(IecConnections, TheVariableAnOperandReads) {
  std::uint64_t var = 0;
  std::int32_t kind = 0;
  tvtest::Word w = read(iec_PrimExprId_2_VarId(operand, &var, &kind, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_OK);
  EXPECT_EQ(var, b1Out);
  EXPECT_EQ(kind, IOT_OUT_VAR);

  // This operand is of the variable kind but is not connected to one. The location 55 separates it
  // from a constant, which gives the same id at 40.
  std::uint64_t unbound = tvtest::makeOperand(sfc, SRV_OPERAND_VARIABLE, SRV_DT_REAL);
  w = read(iec_PrimExprId_2_VarId(unbound, &var, &kind, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_OPERAND_NO_VARIABLE);
  EXPECT_EQ(w.location, 55);
}

TEST_F(IecConnections, AConstantOperandReadsNoVariableWithoutAskingForSources) {
  std::uint64_t constant = tvtest::makeOperand(sfc, SRV_OPERAND_CONSTANT, SRV_DT_REAL);
  // Counting starts after the operand has been made, so the counts hold only what the call under
  // test does.
  morrin_ctl_CallCounting(1);
  std::uint64_t var = 0;
  std::int32_t kind = 0;
  tvtest::Word w = read(iec_PrimExprId_2_VarId(constant, &var, &kind, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_OPERAND_NO_VARIABLE);
  EXPECT_EQ(w.location, 40);
  // A call that was not made does not appear in the counts text, so the missing name proves that
  // the server was not asked for sources.
  EXPECT_EQ(std::string(morrin_ctl_CallCounts()).find("srv_ConnectSourcesGet"), std::string::npos);
}

TEST_F(IecConnections, TheOperandsThatReadAVariable) {
  std::uint64_t found = 0;
  EXPECT_EQ(read(iec_ProgrammedAccessesGet(MODE_FIRST, b1Out, &found, 0, TV_OWN_TRANSACTION)).id, RES_LAST_ITEM);
  EXPECT_EQ(found, operand);
  // The only operand was already reported as the last one, so going on finds nothing.
  EXPECT_EQ(read(iec_ProgrammedAccessesGet(MODE_NEXT, b1Out, &found, 0, TV_OWN_TRANSACTION)).id, RES_NO_ITEM);
  // An SFC chart body and a runtime group are accepted; nothing reads them here.
  for (std::uint64_t var : {sfc.body, group, gvA}) {
    tvtest::Word w = read(iec_ProgrammedAccessesGet(MODE_FIRST, var, &found, 0, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, RES_NO_ITEM) << var;
    // The id and location show that the object was accepted and the search came up empty; a wrong
    // kind is answered with RES_WRONG_KIND at 3 instead.
    EXPECT_EQ(w.location, 17) << var;
  }
}

TEST_F(IecConnections, AFailingServerWalkIsTheCalleesFailure) {
  // The server's walk is made to fail although b1Out has a sink. The reader has to hand on the
  // server's code and must not turn it into an end of the list.
  morrin_ctl_FailCall("srv_ConnectSinksGet", 1, RES_DB_INCONSISTENT);
  std::uint64_t sink = 0;
  std::int32_t kind = 0, connClass = 0, inverted = 0;
  tvtest::Word w = read(iec_SinksGet(MODE_FIRST, b1Out, &sink, &kind, &connClass, &inverted, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 19);
  // The transaction the reader opened for itself must be gone after a failure too.
  EXPECT_EQ(quassel_ctl_OpenTransactions(), 0u);
}

}  // namespace
}  // namespace connections_test
