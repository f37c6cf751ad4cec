// SFC accesses of variables: which step actions and transition conditions
// read or write a parameter, in both record forms, and the walk over the
// parameters that SFC operands access.
#include <cstring>
#include <string>
#include <vector>

#include <morrin.h>
#include <morrin/params/connections.h>
#include <morrin/sfc/sfc_logic.h>
#include <records/step.h>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/connections.h"
#include "support/paras.h"

namespace sfc_accesses_test {
namespace {

// Cuts a result word down to its error id, so it compares with a bare RES_ or SRV_ code. Tests
// that also check the location or function go through tvtest::read.
std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

// Step S1 (action: B1.OUT := B1.OUT-fed operand), then a transition whose
// condition reads B1.OUT. B2.IN1 feeds nothing.
class SfcAccesses : public tvtest::ParaChart {
 protected:
  void SetUp() override {
    ParaChart::SetUp();
    // Everything below hangs on the plant and chart of ParaChart, so the base SetUp has to run
    // first.
    sfc = tvtest::makeSfcStep(plant.cpu, "S1");
    const std::string out = tvtest::variableText(chart, "B1", "OUT");
    // Target and source are fed by the same B1.OUT, so one step both writes and reads the
    // parameter. The walks expect the write first, then the read, then the condition, which is the
    // order of creation here.
    target = tvtest::makeOperand(sfc, SRV_OPERAND_VARIABLE, SRV_DT_REAL);
    tvtest::feedOperand(target, out.c_str(), SRV_DT_REAL);
    source = tvtest::makeOperand(sfc, SRV_OPERAND_VARIABLE, SRV_DT_REAL);
    tvtest::feedOperand(source, out.c_str(), SRV_DT_REAL);
    {
      tvtest::Tx tx;
      ASSERT_EQ(id(srv_TransitionCreate(tx.h(), sfc.sequence, sfc.step, &transition)), 0u);
      // Byte 0 holds the operand kind, bytes 1 and 2 the data type, and the rest stays zero. The
      // type starts at an odd offset, hence memcpy instead of a store through a 16-bit pointer.
      std::uint8_t info[SRV_PRIM_EXPR_CREATE_INFO_SIZE] = {SRV_OPERAND_VARIABLE};
      const std::uint16_t real = SRV_DT_REAL;
      std::memcpy(info + 1, &real, 2);
      ASSERT_EQ(id(srv_PrimExprCreate(tx.h(), sfc.body, transition, 0, info, &condition)), 0u);
      // The condition has to be committed before feedOperand, which is not given this
      // transaction's handle.
      tx.commit();
    }
    tvtest::feedOperand(condition, out.c_str(), SRV_DT_REAL);
  }

  // Sets a step's stored name and step kind.
  void setStep(const char* name, std::uint8_t kind) {
    // Writes straight into the stored record, so a test can also set an empty name or a kind such
    // as 7 that the reader refuses.
    tvtest::Tx tx;
    void* r = nullptr;
    ASSERT_EQ(id(tms_ObjectWrite(tx.h(), sfc.step, &r)), 0u);
    talvex::rec::step::name.set(r, name);
    talvex::rec::step::stepKind.set(r, kind);
    tx.commit();
  }

  tvtest::SfcStep sfc;
  // Operand and transition ids, 0 until SetUp has filled them. The target counts as access 2
  // (write), source and condition as access 1 (read).
  std::uint64_t target = 0, source = 0, transition = 0, condition = 0;
};

// The walk's callback gets no context argument, so visit leaves its trace in globals. They outlive
// a walk and must be reset before a walk whose visits are compared.
std::vector<TvObjectId> g_visited;
// What visit returns to the walk: 0 goes on, 1 ends it with RES_STOPPED, 2 with RES_ABORTED.
std::int32_t g_answer = 0;
// Notes the parameter before answering, so a walk that is stopped still shows where it stopped.
std::int32_t visit(TvTransaction, TvObjectId para) {
  g_visited.push_back(para);
  return g_answer;
}

TEST_F(SfcAccesses, ListsEachOperandWithItsPlaceAndAccess) {
  setStep("FILL", 2);
  struct Expect {
    std::uint32_t result;
    std::int32_t topoKind;
    const char* name;
    std::int32_t access;
  };
  // The assignment target writes; the right side and the condition read. The
  // unnamed transition (second element of the body) shows its number.
  const Expect expected[] = {
      {RES_OK, 0, "FILL", 2}, {RES_OK, 0, "FILL", 1}, {RES_LAST_ITEM, 1, "2", 1}};
  // No argument carries the position of the walk, so it has to start with MODE_FIRST and go on
  // with MODE_NEXT for the same variable.
  std::int32_t mode = MODE_FIRST;
  for (const Expect& e : expected) {
    OutVarSfcAccess a;
    // The fill pattern keeps leftover zeros from passing as results: topoKind 0 and the ends of
    // both strings must really be written by the call.
    std::memset(&a, 0x5A, sizeof a);
    TvObjectId chartOut = 0;
    ASSERT_EQ(id(gl_VarSfcAccessesGet(mode, b1Out, &chartOut, &a, TV_OWN_TRANSACTION)), e.result) << e.name;
    EXPECT_EQ(chartOut, sfc.chart);
    EXPECT_STREQ(a.sfcName, "S1");
    EXPECT_EQ(a.topoKind, e.topoKind);
    EXPECT_STREQ(a.topoName, e.name);
    EXPECT_EQ(a.access, e.access);
    mode = MODE_NEXT;
  }
  OutVarSfcAccess a{};
  TvObjectId chartOut = 0;
  // The third item already came with RES_LAST_ITEM and full data. One more MODE_NEXT is allowed
  // and finds RES_NO_ITEM.
  EXPECT_EQ(id(gl_VarSfcAccessesGet(MODE_NEXT, b1Out, &chartOut, &a, TV_OWN_TRANSACTION)), RES_NO_ITEM);
  // The walk committed its own transactions: nothing stays open.
  EXPECT_EQ(id(gl_VarSfcAccessesGet(MODE_FIRST, b1Out, &chartOut, &a, TV_OWN_TRANSACTION)), RES_OK);
}

TEST_F(SfcAccesses, AnUnnamedStepShowsItsNumberOrTheTextOfItsKind) {
  struct Case {
    std::uint8_t kind;
    std::uint32_t result;
    const char* name;
  };
  // Without a name the step kind decides: 0 and 1 give a fixed text, 2 gives the step's number,
  // here 1, and 7 is refused.
  const Case cases[] = {
      {0, RES_OK, "Start step"}, {1, RES_OK, "End step"}, {2, RES_OK, "1"}, {7, RES_INVALID_VALUE, ""}};
  for (const Case& c : cases) {
    setStep("", c.kind);
    // A zeroed record lets the empty name expected for kind 7 hold even if the failing call writes
    // nothing. The unary plus below prints the kind as a number, not as a character.
    OutVarSfcAccess a{};
    TvObjectId chartOut = 0;
    EXPECT_EQ(id(gl_VarSfcAccessesGet(MODE_FIRST, b1Out, &chartOut, &a, TV_OWN_TRANSACTION)), c.result) << +c.kind;
    EXPECT_STREQ(a.topoName, c.name) << +c.kind;
  }
}

TEST_F(SfcAccesses, OnlyVariablesAndSfcChartsAreAsked) {
  std::uint64_t jixChart = chart;
  struct Case {
    const char* what;
    std::uint64_t object;
    std::uint32_t result;
    std::uint32_t resultV6_0;
  };
  // An SFC chart body feeds the operands bound to it: one without any has
  // no item in either form.
  const Case cases[] = {
      {"block", b1, RES_WRONG_KIND, RES_WRONG_KIND},
      {"chart of block kind", jixChart, RES_WRONG_KIND, RES_WRONG_KIND},
      {"SFC chart without accesses", sfc.chart, RES_NO_ITEM, RES_NO_ITEM},
      {"parameter without accesses", b2In1, RES_NO_ITEM, RES_NO_ITEM},
      {"nothing", 0, RES_WRONG_KIND, RES_WRONG_KIND},
  };
  // Each object goes through both record forms, the second with option 0, which filters nothing
  // out.
  for (const Case& c : cases) {
    OutVarSfcAccess a{};
    TvObjectId chartOut = 0;
    EXPECT_EQ(id(gl_VarSfcAccessesGet(MODE_FIRST, c.object, &chartOut, &a, TV_OWN_TRANSACTION)), c.result)
        << c.what;
    OutVarSfcAccessV6_0 v{};
    EXPECT_EQ(id(gl_VarSfcAccessesGetV6_0(MODE_FIRST, c.object, 0, &v, TV_OWN_TRANSACTION)), c.resultV6_0)
        << c.what;
  }
  OutVarSfcAccess a{};
  TvObjectId chartOut = 0;
  // B1.OUT does have accesses, so the refusal comes from mode 7 alone.
  EXPECT_EQ(id(gl_VarSfcAccessesGet(7, b1Out, &chartOut, &a, TV_OWN_TRANSACTION)), RES_INVALID_VALUE);
}

TEST_F(SfcAccesses, TheServerFormFiltersByOptionAndSharesOneWalk) {
  struct Case {
    std::int32_t option;
    std::vector<std::int32_t> accesses;  // in order; the last one ends with RES_LAST_ITEM
  };
  // Option 0 lists all three accesses, 1 only the write, 2 only the two reads. The end follows the
  // filter: with option 1 the first call already returns RES_LAST_ITEM.
  const Case cases[] = {{0, {2, 1, 1}}, {1, {2}}, {2, {1, 1}}};
  for (const Case& c : cases) {
    std::int32_t mode = MODE_FIRST;
    for (std::size_t i = 0; i < c.accesses.size(); ++i) {
      OutVarSfcAccessV6_0 v;
      std::memset(&v, 0x5A, sizeof v);
      // The gl_ and gld_ forms take turns on the same walk.
      auto get = i % 2 ? gld_VarSfcAccessesGetV6_0 : gl_VarSfcAccessesGetV6_0;
      const bool last = i + 1 == c.accesses.size();
      ASSERT_EQ(id(get(mode, b1Out, c.option, &v, TV_OWN_TRANSACTION)), last ? RES_LAST_ITEM : RES_OK)
          << c.option << " " << i;
      EXPECT_EQ(v.access, c.accesses[i]);
      EXPECT_STREQ(v.sfcName, "S1");
      // This form keeps number and name apart. The unnamed step gives number 1 and an empty name,
      // where the plain form would put the number into topoName.
      EXPECT_STREQ(v.topoNumber, v.topoKind == 0 ? "1" : "2");
      EXPECT_STREQ(v.topoName, "");
      mode = MODE_NEXT;
    }
    OutVarSfcAccessV6_0 v{};
    // The walk is used up for both forms: with option 1 its single item came from the gl_ form,
    // and the gld_ form then finds nothing.
    EXPECT_EQ(id(gld_VarSfcAccessesGetV6_0(MODE_NEXT, b1Out, c.option, &v, TV_OWN_TRANSACTION)), RES_NO_ITEM);
  }
  OutVarSfcAccessV6_0 v{};
  // Option 9 is outside the filters 0 to 2. The whole word is kept because id and location are
  // both checked.
  std::uint64_t r = gl_VarSfcAccessesGetV6_0(MODE_FIRST, b1Out, 9, &v, TV_OWN_TRANSACTION);
  // A called function's failure keeps its code and carries this call's location.
  EXPECT_EQ(tvtest::read(r).id, RES_INVALID_VALUE);
  EXPECT_EQ(tvtest::read(r).location, 5u);
}

TEST_F(SfcAccesses, FailuresOfTheServerReachTheCaller) {
  struct Case {
    const char* call;
    std::uint32_t injected;
    std::uint32_t result;
    std::uint16_t location;
  };
  // Only a missing topology element is translated, to RES_DB_INCONSISTENT; other codes pass
  // unchanged. The location tells the two outcomes of srv_LEleTopoEleGet apart, 7 for the
  // translated and 8 for the passed one.
  const Case cases[] = {
      {"srv_ConnectSinksGet", RES_NO_MEMORY, RES_NO_MEMORY, 4},
      {"srv_LEleTopoEleGet", SRV_NO_TOPO_ELEMENT, RES_DB_INCONSISTENT, 7},
      {"srv_LEleTopoEleGet", RES_NO_MEMORY, RES_NO_MEMORY, 8},
      {"srv_TopoEleSfcGet", RES_NO_MEMORY, RES_NO_MEMORY, 16},
  };
  for (const Case& c : cases) {
    morrin_ctl_FailCall(c.call, 1, c.injected);
    OutVarSfcAccess a{};
    TvObjectId chartOut = 0;
    TvResult r = gl_VarSfcAccessesGet(MODE_FIRST, b1Out, &chartOut, &a, TV_OWN_TRANSACTION);
    EXPECT_EQ(tvtest::read(r).id, c.result) << c.call;
    EXPECT_EQ(tvtest::read(r).location, c.location) << c.call;
  }
  // The parameter walk rests on a different server call, so it needs its own injected failure.
  morrin_ctl_FailCall("srv_ParasWithSfcAccessesTraversInPreorder", 1, RES_NO_MEMORY);
  TvResult r = gl_ParasWithSfcAccessesTravers(b1Out, visit, TV_OWN_TRANSACTION);
  EXPECT_EQ(tvtest::read(r).id, RES_NO_MEMORY);
  EXPECT_EQ(tvtest::read(r).location, 4u);
}

TEST_F(SfcAccesses, TheParameterWalkCallsBackForAccessedParameters) {
  struct Case {
    std::uint64_t para;
    std::int32_t answer;
    std::uint32_t result;
    std::vector<TvObjectId> visited;
  };
  // B1.OUT is visited once although three operands access it. A parameter without accesses is a
  // success with no visit, while a block is refused before any callback.
  const Case cases[] = {
      {b1Out, 0, RES_OK, {b1Out}},
      {b1Out, 1, RES_STOPPED, {b1Out}},
      {b1Out, 2, RES_ABORTED, {b1Out}},
      {b2In1, 0, RES_OK, {}},
      {b1, 0, RES_NOT_PARA, {}},
  };
  for (const Case& c : cases) {
    // Without this the B2.IN1 case would still see B1.OUT from the round before.
    g_visited.clear();
    g_answer = c.answer;
    EXPECT_EQ(id(gl_ParasWithSfcAccessesTravers(c.para, visit, TV_OWN_TRANSACTION)), c.result) << c.answer;
    EXPECT_EQ(g_visited, c.visited);
  }
}

TEST_F(SfcAccesses, AGlobalVariableReadInAStepIsListed) {
  std::uint64_t program = 0;
  {
    // The read transaction only serves to get the program's id and is scoped to end before the
    // variable is made.
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(id(srv_ReplicationIdGet(tx.h(), plant.cpu, &program)), 0u);
  }
  const std::uint64_t gv = tvtest::makeGlobalVar(program, "LEVEL", SRV_DT_REAL);
  const std::uint64_t read = tvtest::makeOperand(sfc, SRV_OPERAND_VARIABLE, SRV_DT_REAL);
  // The operand is bound by text, so this has to be the name the variable was created with.
  tvtest::feedOperand(read, "LEVEL", SRV_DT_REAL);
  OutVarSfcAccess a{};
  TvObjectId chartOut = 0;
  // A single operand reads the variable, so the first item is also the last.
  ASSERT_EQ(id(gl_VarSfcAccessesGet(MODE_FIRST, gv, &chartOut, &a, TV_OWN_TRANSACTION)), RES_LAST_ITEM);
  EXPECT_EQ(chartOut, sfc.chart);
  EXPECT_EQ(a.topoKind, 0);
  EXPECT_EQ(a.access, 1);
  // The parameter walk takes parameters only.
  EXPECT_EQ(id(gl_ParasWithSfcAccessesTravers(gv, visit, TV_OWN_TRANSACTION)), RES_NOT_PARA);
}

// The server's answer that the object can have no connections ends the plain
// reader with the server's word as it came, committed.
TEST_F(SfcAccesses, NoConnectionEndsPassesTheServersWordOn) {
  morrin_ctl_FailCall("srv_ConnectSinksGet", 1, SRV_NO_CONNECTION_ENDS);
  // The count taken here is compared after both calls below, so neither may leave a transaction
  // open.
  const auto open = quassel_ctl_OpenTransactions();
  OutVarSfcAccess a{};
  TvObjectId chartOut = 0;
  tvtest::Word w = tvtest::read(gl_VarSfcAccessesGet(MODE_FIRST, b1Out, &chartOut, &a, TV_OWN_TRANSACTION));
  // Clears the injected failure, so the next call fails for its mode 7 alone and yields a word the
  // reader recorded itself, to compare functions with.
  morrin_ctl_Reset();
  EXPECT_EQ(w.id, SRV_NO_CONNECTION_ENDS);
  EXPECT_NE(w.function, tvtest::read(gl_VarSfcAccessesGet(7, b1Out, &chartOut, &a, TV_OWN_TRANSACTION)).function)
      << "the word is the server's, not one the reader recorded";
  EXPECT_EQ(quassel_ctl_OpenTransactions(), open);
}

}  // namespace
}  // namespace sfc_accesses_test
