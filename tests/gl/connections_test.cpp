// Connections: the check before a connection is made, by ids and by a global
// variable's text.
#include <cstring>
#include <string>

#include <morrin/params/connections.h>
#include <morrin/params/parawrite.h>

#include "support/connections.h"

namespace connections_test {
namespace {

using tvtest::read;

constexpr std::int32_t kConnectCheckId = 0x306A4;
constexpr std::uint16_t kFailedCall = 53;  // where a failed server check is reported

class Connections : public tvtest::ConnectionChart {
 protected:
  static GlConnect text(const char* symbol) {
    GlConnect g;
    std::memset(&g, 0, sizeof g);
    std::strncpy(g.globalVar, symbol, sizeof g.globalVar - 1);
    return g;
  }
};

struct Expect {
  const char* what;
  TvResult result;
  std::uint32_t id;
  std::uint16_t location;
};

void expectAll(const Expect* begin, const Expect* end) {
  for (const Expect* e = begin; e != end; ++e) {
    EXPECT_EQ(read(e->result).id, e->id) << e->what;
    EXPECT_EQ(read(e->result).location, e->location) << e->what;
    // A refusal of the check itself carries its function id; a failed server
    // call keeps the server's word.
    if (e->id != RES_OK && e->location != kFailedCall) {
      EXPECT_EQ(read(e->result).function, kConnectCheckId) << e->what;
    }
  }
}

TEST_F(Connections, CheckByIdsSortsKindsAndServerAnswersWithoutChangingAnything) {
  const std::uint64_t group = object(OK_PROC_GROUP);
  const std::string before = quassel_ctl_Dump();
  const Expect cases[] = {
      {"parameter from parameter", gl_ConnectCheck(b2In, b1Out, TV_OWN_TRANSACTION), RES_OK, 0},
      {"parameter from global variable", gl_ConnectCheck(b2In, gvA, TV_OWN_TRANSACTION), RES_OK, 0},
      {"global variable from parameter", gl_ConnectCheck(gvA, b1Out, TV_OWN_TRANSACTION), RES_OK, 0},
      {"two global variables", gl_ConnectCheck(gvA, gvB, TV_OWN_TRANSACTION), RES_BAD_SOURCE, 12},
      {"group from global variable", gl_ConnectCheck(group, gvA, TV_OWN_TRANSACTION), RES_BAD_SOURCE, 11},
      {"parameter from block", gl_ConnectCheck(b2In, b1, TV_OWN_TRANSACTION), RES_BAD_SOURCE, 10},
      {"sink 0", gl_ConnectCheck(0, b1Out, TV_OWN_TRANSACTION), RES_BAD_SINK, 13},
      {"sink 0 and bad source", gl_ConnectCheck(0, b1, TV_OWN_TRANSACTION), RES_BAD_SINK, 13},
      {"block as sink", gl_ConnectCheck(b1, b1Out, TV_OWN_TRANSACTION), RES_BAD_SINK, 13},
      // The server's own answers.
      {"fed input", gl_ConnectCheck(b3In, b1Out, TV_OWN_TRANSACTION), SRV_CONN_FED, 52},
      {"types differ", gl_ConnectCheck(b2In2, b1Out, TV_OWN_TRANSACTION), SRV_CONN_TYPES_DIFFER, 52},
      {"same pin", gl_ConnectCheck(b1Out, b1Out, TV_OWN_TRANSACTION), RES_CONNECTION_REFUSED, 51},
      {"input as source", gl_ConnectCheck(b2In, b3In, TV_OWN_TRANSACTION), SRV_CONN_DIRECTION, kFailedCall},
      {"output reading a variable", gl_ConnectCheck(b1Out, gvA, TV_OWN_TRANSACTION), SRV_CONN_DIRECTION, kFailedCall},
  };
  expectAll(std::begin(cases), std::end(cases));
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(Connections, CheckByTextSortsServerAnswersItsOwnWay) {
  const std::string before = quassel_ctl_Dump();
  const Expect cases[] = {
      {"existing variable", gl_ConnectCheck(b2In, text("GV_A"), TV_OWN_TRANSACTION), RES_OK, 0},
      {"variable to be made", gl_ConnectCheck(b2In, text("GV_NEW"), TV_OWN_TRANSACTION), RES_OK, 0},
      {"not a parameter", gl_ConnectCheck(b1, text("GV_A"), TV_OWN_TRANSACTION), RES_NOT_PARA, 2},
      {"global variable as parameter", gl_ConnectCheck(gvA, text("GV_B"), TV_OWN_TRANSACTION), RES_NOT_PARA, 2},
      // Fed inputs and differing types are passed on by the check with ids
      // but reported as failed calls here.
      {"fed input", gl_ConnectCheck(b3In, text("GV_A"), TV_OWN_TRANSACTION), SRV_CONN_FED, kFailedCall},
      {"types differ", gl_ConnectCheck(b2In2, text("GV_A"), TV_OWN_TRANSACTION), SRV_CONN_TYPES_DIFFER, kFailedCall},
  };
  expectAll(std::begin(cases), std::end(cases));
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(Connections, ServerCodesAreSortedPerOverload) {
  struct Case {
    std::uint32_t injected;
    std::uint32_t byIds;
    std::uint16_t byIdsAt;
    std::uint32_t byText;
    std::uint16_t byTextAt;
  };
  const Case cases[] = {
      // A failed call keeps the injected code at 53.
      {0x100C2, RES_CONNECTION_REFUSED, 51, RES_CONNECTION_REFUSED, 51},
      {0x1026B, RES_CONNECTION_REFUSED, 51, 0x1026B, 53},
      {0x1000B, 0x1000B, 53, 0x1000B, 52},
      {0x1008D, 0x1008D, 53, 0x1008D, 52},
      {0x100C4, 0x100C4, 52, 0x100C4, 53},
      {RES_STRING_LENGTH_REFUSED, RES_STRING_LENGTH_REFUSED, 52, RES_STRING_LENGTH_REFUSED, 53},
      {0x1025E, 0x1025E, 53, 0x1025E, 52},
      {0x1026C, 0x1026C, 52, 0x1026C, 52},
      {0x10273, 0x10273, 52, 0x10273, 52},
      {0x10274, 0x10274, 53, 0x10274, 53},
  };
  for (const Case& c : cases) {
    morrin_ctl_FailCall("srv_ConnectCheck", 1, c.injected);
    TvResult r = gl_ConnectCheck(b2In, b1Out, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, c.byIds) << std::hex << c.injected;
    EXPECT_EQ(read(r).location, c.byIdsAt) << std::hex << c.injected;
    if (c.byIdsAt != kFailedCall) {
      EXPECT_EQ(read(r).function, kConnectCheckId) << std::hex << c.injected;
    }
    morrin_ctl_FailCall("srv_ParaGlobalVarConnectCheck", 1, c.injected);
    r = gl_ConnectCheck(b2In, text("GV_A"), TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, c.byText) << std::hex << c.injected;
    EXPECT_EQ(read(r).location, c.byTextAt) << std::hex << c.injected;
    if (c.byTextAt != kFailedCall) {
      EXPECT_EQ(read(r).function, kConnectCheckId) << std::hex << c.injected;
    }
  }
}

TEST_F(Connections, CheckInCallersTransactionLeavesItOpen) {
  tvtest::Tx tx(TM_READ);
  EXPECT_EQ(read(gl_ConnectCheck(gvA, gvB, tx.h())).id, RES_BAD_SOURCE);
  EXPECT_EQ(read(gl_ConnectCheck(b1Out, b1Out, tx.h())).id, RES_CONNECTION_REFUSED);
  // The caller's transaction still works after the refusals.
  EXPECT_EQ(read(gl_ConnectCheck(b2In, b1Out, tx.h())).id, RES_OK);
  tx.commit();
}

TEST_F(Connections, CheckByTextHandsAllBytesOverUnchanged) {
  // The symbol of an existing variable is found through its text alone; a
  // 48-character symbol reaches the server whole, whose name check refuses
  // it (passed on at 52).
  GlConnect full;
  std::memset(full.globalVar, 'G', 48);
  full.globalVar[48] = 0;
  TvResult r = gl_ConnectCheck(b2In, full, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, 0x1008Du);
  EXPECT_EQ(read(r).location, 52u);
  // An empty text (49 zero bytes) reaches the server, whose name check
  // answers 0x1000A, not one the check passes on.
  r = gl_ConnectCheck(b2In, text(""), TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, 0x1000Au);
  EXPECT_EQ(read(r).location, kFailedCall);
}

}  // namespace
}  // namespace connections_test
