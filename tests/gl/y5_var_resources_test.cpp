// Variable resources of a Y5 program: where a variable lives in the
// controller (by the form of the server's answer), a parameter fed by a
// textual reference, and whether the online value belongs to the offline
// program (alteration flags, load states, forcing).
#include <cstring>

#include "morrin/core/control.h"
#include "records/global_var.h"
#include "records/operand_object.h"
#include "records/para.h"
#include "support/charts.h"
#include "support/connections.h"
#include "support/y5_resources.h"

namespace y5_var_resources_test {
namespace {

using tvtest::read;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

class Y5VarResources : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    p = tvtest::makeResourcePlant();
  }
  // A global variable with a data type and a STRING length.
  std::uint64_t globalVar(const char* symbol, std::uint16_t dataType, std::int16_t length = 0) {
    std::uint64_t gv = tvtest::makeGlobalVar(p.y5.program, symbol, dataType);
    tvtest::Tx tx;
    void* w = nullptr;
    EXPECT_EQ(read(tms_ObjectWrite(tx.h(), gv, &w)).id, 0u);
    talvex::rec::global_var::typeDetail.set(w, length);
    tx.commit();
    return gv;
  }
  tvtest::ResourcePlant p;
};

struct Got {
  tvtest::Word word;
  OutY5Resrc res;
  std::int32_t additional;
};
Got resourceOf(std::uint64_t object) {
  Got g{};
  std::memset(&g.res, 0x5A, sizeof g.res);
  g.additional = -1;
  g.word = read(gl_Y5VarResrcGet(object, &g.res, &g.additional, kOwn));
  return g;
}

TEST_F(Y5VarResources, ParameterWithoutResourceIsKindZero) {
  Got g = resourceOf(p.in);
  EXPECT_EQ(g.word.id, 0u);
  OutY5Resrc zero{};
  EXPECT_EQ(std::memcmp(&g.res, &zero, sizeof zero), 0);
  EXPECT_EQ(g.additional, 0);
}

// Each form of the server's answer fills the record its own way; a STRING
// counts its two header bytes except in the block-address form.
TEST_F(Y5VarResources, AddressesByForm) {
  tvtest::compileInto(p.db, p.in, 4);
  tvtest::compileInto(p.db, p.text, 20);
  tvtest::compileInto(p.db, p.flag, 6, 3);
  tvtest::setAttr(p.text, "Y5_additional", "7");
  const std::uint64_t gvDb = globalVar("GV_DB", SRV_DT_STRING, 10);
  tvtest::makeY5Db(p.y5.program, 33, 0, gvDb);
  const std::uint64_t gv1 = globalVar("GV_1", SRV_DT_INT);
  tvtest::makeOperand(gv1, 1, 500, 2, 2, 9);
  const std::uint64_t gv4 = globalVar("GV_4", SRV_DT_STRING, 10);
  tvtest::makeOperand(gv4, 4, 41, SRV_DT_STRING, 10, 16, 0);
  tvtest::setAttr(gv4, "Y5_additional", "-3");
  const std::uint64_t gv7 = globalVar("GV_7", SRV_DT_INT);
  tvtest::makeOperand(gv7, 7, 12, 99, 99);
  struct Case {
    const char* what;
    std::uint64_t object;
    OutY5Resrc want;
    std::int32_t additional;
  };
  const Case cases[] = {
      {"INT element", p.in, {4, 10, SRV_DT_INT, 2, 0, 4, 0}, 0},
      {"STRING element: +2", p.text, {4, 10, SRV_DT_STRING, 12, 0, 20, 0}, 7},
      {"BOOL element: bit", p.flag, {4, 10, SRV_DT_BOOL, 0, 0, 6, 3}, 0},
      {"block of its own: no +2", gvDb, {4, 33, SRV_DT_STRING, 10, 0, 0, 0}, 0},
      {"operand area 1", gv1, {1, 500, 2, 2, 9, 0, 0}, 0},
      {"operand area 4: +2", gv4, {4, 41, SRV_DT_STRING, 12, 0, 16, 0}, -3},
      {"operand area 7: number only", gv7, {7, 12, 0, 0, 0, 0, 0}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Got g = resourceOf(k.object);
    ASSERT_EQ(g.word.id, 0u);
    EXPECT_EQ(g.res.kind, k.want.kind);
    EXPECT_EQ(g.res.number, k.want.number);
    EXPECT_EQ(g.res.dataType, k.want.dataType);
    EXPECT_EQ(g.res.length, k.want.length);
    EXPECT_EQ(g.res.aux, k.want.aux);
    EXPECT_EQ(g.res.offset, k.want.offset);
    EXPECT_EQ(g.res.bit, k.want.bit);
    EXPECT_EQ(g.additional, k.additional);
  }
}

TEST_F(Y5VarResources, RefusalsLeaveAClearedRecord) {
  const std::uint64_t longString = globalVar("GV_L", SRV_DT_STRING, 254);
  tvtest::makeOperand(longString, 4, 41, SRV_DT_STRING, 254, 0, 0);
  const std::uint64_t badArea = globalVar("GV_X", SRV_DT_INT);
  const std::uint64_t operand = tvtest::makeOperand(badArea, 1, 1, 1, 1);
  {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), operand, &w)).id, 0u);
    talvex::rec::operand_object::area.set(w, 13);
    tx.commit();
  }
  const std::uint64_t jixChart = tvtest::makeChart(p.y5.plant.cpu, tvtest::uniqueName("J").c_str());
  struct Case {
    const char* what;
    std::uint64_t object;
    std::uint32_t id;
    std::uint16_t location;
  };
  const Case cases[] = {
      {"length would wrap", longString, RES_INVALID_VALUE, 17},
      {"area above 12", badArea, RES_INVALID_VALUE, 14},
      {"a Jix chart", jixChart, RES_INVALID_VALUE, 3},
      {"a block", p.block, RES_WRONG_KIND, 4},
      {"no object", 0, RES_WRONG_KIND, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Got g = resourceOf(k.object);
    EXPECT_EQ(g.word.id, k.id);
    EXPECT_EQ(g.word.location, k.location);
    OutY5Resrc zero{};
    EXPECT_EQ(std::memcmp(&g.res, &zero, sizeof zero), 0);
    EXPECT_EQ(g.additional, 0);
  }
  std::int32_t additional = 0;
  OutY5Resrc res{};
  EXPECT_EQ(read(gl_Y5VarResrcGet(p.in, nullptr, &additional, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gl_Y5VarResrcGet(p.in, &res, nullptr, kOwn)).id, RES_INVALID_VALUE);
}

TEST_F(Y5VarResources, ElementOfADeletedDbHasNoUsableAddress) {
  tvtest::compileInto(p.db, p.in, 4);
  tvtest::markDeleted(p.db);
  Got g = resourceOf(p.in);
  EXPECT_EQ(g.word.id, RES_NO_RESOURCE);
  EXPECT_EQ(g.word.location, 12);
  EXPECT_EQ(g.res.kind, 0);
  EXPECT_EQ(g.res.number, 0);
}

TEST_F(Y5VarResources, SecondFamilyIsRefused) {
  tvtest::ResourcePlant q2 = tvtest::makeResourcePlant(CF_Q2);
  Got g = resourceOf(q2.in);
  EXPECT_EQ(g.word.id, RES_WRONG_CPU_FAMILY);
  EXPECT_EQ(g.word.location, 6);
}

// A parameter of data type 35 is fed by a textual reference: the variable the
// reference names holds the value; without a reference its own address stays.
TEST_F(Y5VarResources, TextualReferenceLeadsToTheNamedVariable) {
  tvtest::compileInto(p.db, p.ref, 30);
  Got own = resourceOf(p.ref);
  ASSERT_EQ(own.word.id, 0u);
  EXPECT_EQ(own.res.kind, 4);
  EXPECT_EQ(own.res.offset, 30);
  EXPECT_EQ(own.res.dataType, 35);

  const std::uint64_t named = globalVar("GV_T", SRV_DT_INT);
  tvtest::makeOperand(named, 2, 77, 2, 2, 5);
  tvtest::textualRef(p.ref, "GV_T");
  Got g = resourceOf(p.ref);
  ASSERT_EQ(g.word.id, 0u);
  EXPECT_EQ(g.res.kind, 2);
  EXPECT_EQ(g.res.number, 77);
  EXPECT_EQ(g.res.aux, 5);
}

TEST_F(Y5VarResources, TextualReferenceNamingNothingHasNoResource) {
  tvtest::compileInto(p.db, p.ref, 30);
  tvtest::textualRef(p.ref, "NOT_THERE");
  Got g = resourceOf(p.ref);
  EXPECT_EQ(g.word.id, 0u);
  EXPECT_EQ(g.res.kind, 0);
}

TEST_F(Y5VarResources, ServerFailureIsPassedOn) {
  tvtest::compileInto(p.db, p.in, 4);
  morrin_ctl_FailCall("srv_Y5ResourceGet", 1, RES_NO_MEMORY);
  Got g = resourceOf(p.in);
  EXPECT_EQ(g.word.id, RES_NO_MEMORY);
  EXPECT_EQ(g.word.location, 11);
  EXPECT_EQ(g.res.kind, 0);
}

// ---- online/offline state -------------------------------------------------------

struct State {
  tvtest::Word word;
  std::int32_t state;
};
State stateOf(std::uint64_t object, std::uint64_t block = 0) {
  State s{};
  s.state = -1;
  s.word = read(gl_Y5OnlineOfflineStateGet(object, block, &s.state, kOwn));
  return s;
}

TEST_F(Y5VarResources, AlteredParameterIsOfflineWithoutAskingForItsResource) {
  tvtest::compileInto(p.db, p.in, 4);
  tvtest::setAlterationFlag(p.in, 24);
  morrin_ctl_FailCall("srv_Y5ResourceGet", 1, RES_NO_MEMORY);
  State s = stateOf(p.in);
  EXPECT_EQ(s.word.id, 0u);
  EXPECT_EQ(s.state, 0);
  morrin_ctl_Reset();
}

// A parameter compiled into a DB element: the element's own load state and
// that of the DB (the object whose load state decides) must both be loaded.
TEST_F(Y5VarResources, LoadStatesDecide) {
  const std::uint64_t element = tvtest::compileInto(p.db, p.in, 4);
  struct Case {
    std::int32_t elementState, dbState;
    std::int32_t want;
  };
  const Case cases[] = {
      {2, 2, 1}, {4, 4, 1}, {3, 2, 0}, {0, 2, 0}, {2, 3, 0}, {2, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.elementState << "/" << k.dbState);
    tvtest::setLoadState(element, k.elementState);
    tvtest::setLoadState(p.db, k.dbState);
    State s = stateOf(p.in);
    EXPECT_EQ(s.word.id, 0u);
    EXPECT_EQ(s.state, k.want);
  }
}

TEST_F(Y5VarResources, GlobalVariableOperandKeepsStateOne) {
  const std::uint64_t gv = globalVar("GV_S", SRV_DT_INT);
  tvtest::makeOperand(gv, 1, 1, 2, 2);
  State s = stateOf(gv);
  EXPECT_EQ(s.word.id, 0u);
  EXPECT_EQ(s.state, 1);
}

TEST_F(Y5VarResources, NoResourceIsCode99WithStateZero) {
  State s = stateOf(p.in);
  EXPECT_EQ(s.word.id, 99u);
  EXPECT_EQ(s.word.location, 33);
  EXPECT_EQ(s.state, 0);
  // Code 99 commits: the caller's transaction stays usable and nothing is
  // left open.
  tvtest::Tx tx(TM_READ);
  std::int32_t state = -1;
  EXPECT_EQ(read(gl_Y5OnlineOfflineStateGet(p.in, 0, &state, tx.h())).id, 99u);
  EXPECT_EQ(read(gl_Y5OnlineOfflineStateGet(p.flag, 0, &state, tx.h())).id, 99u);
}

TEST_F(Y5VarResources, GoneObjectIsOffline) {
  const std::uint64_t gv = globalVar("GV_G", SRV_DT_INT);
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(tms_ObjectDelete(tx.h(), gv)).id, 0u);
    tx.commit();
  }
  State s = stateOf(gv);
  EXPECT_EQ(s.word.id, 0u);
  EXPECT_EQ(s.state, 0);
}

// Through a block: a parameter type stands for the block's parameter of that
// type; a block without one, or a block argument that is no block, is refused.
TEST_F(Y5VarResources, ParameterTypeResolvedThroughTheBlock) {
  const std::uint64_t element = tvtest::compileInto(p.db, p.in, 4);
  tvtest::setLoadState(element, 2);
  tvtest::setLoadState(p.db, 2);
  std::uint64_t paraType = 0;
  {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectRead(tx.h(), p.in, &r)).id, 0u);
    paraType = talvex::rec::para::paraTypeId.get(r);
  }
  State s = stateOf(paraType, p.block);
  EXPECT_EQ(s.word.id, 0u);
  EXPECT_EQ(s.state, 1);

  const std::uint64_t otherType = tvtest::makeBlockType(p.y5.plant.cpu, tvtest::uniqueName("OT").c_str(),
                                                        {{"X", SRV_DT_INT}}, {});
  const std::uint64_t other = tvtest::makeBlock(p.chart, otherType, "B2");
  s = stateOf(paraType, other);
  EXPECT_EQ(s.word.id, RES_INVALID_VALUE);
  EXPECT_EQ(s.word.location, 13);
  s = stateOf(paraType, p.chart);
  EXPECT_EQ(s.word.id, RES_NOT_BLOCK);
  EXPECT_EQ(s.word.location, 2);
}

// A forced parameter compiled into a block of its own: the program's forcing
// byte and the CPU's alteration flag 9 decide whether the online value is
// the offline one.
TEST_F(Y5VarResources, ForcingDecidesForALoadedParameter) {
  const std::uint64_t fc = tvtest::makeY5Block(p.y5.program, OK_Y5_FC, 60, p.flag);
  tvtest::setLoadState(fc, 2);
  tvtest::setAttr(p.flag, "forceEnable", "1");
  EXPECT_EQ(stateOf(p.flag).state, 1);
  ASSERT_EQ(read(gl_ForcingSupportedSet(p.y5.plant.cpu, 1, kOwn)).id, 0u);
  EXPECT_EQ(stateOf(p.flag).state, 0);
  ASSERT_EQ(read(gl_ForcingSupportedSet(p.y5.plant.cpu, 0, kOwn)).id, 0u);
  tvtest::setAlterationFlag(p.y5.plant.cpu, 9);
  State s = stateOf(p.flag);
  EXPECT_EQ(s.word.id, 0u);
  EXPECT_EQ(s.state, 0);
  // Without the attribute the forcing does not matter.
  tvtest::setAttr(p.flag, "forceEnable", "0");
  EXPECT_EQ(stateOf(p.flag).state, 1);
}

TEST_F(Y5VarResources, FamilyNeutralReaders) {
  tvtest::ResourcePlant q2 = tvtest::makeResourcePlant(CF_Q2);
  std::int32_t state = -1;
  tvtest::Word w = read(gl_OnlineOfflineStateGet(q2.in, 0, &state, kOwn));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(state, 1);
  // The Y5 function answers the second family too, but the neutral one does
  // not ask it: a failure injected there stays unseen.
  morrin_ctl_FailCall("srv_Y5ResourceGet", 1, RES_NO_MEMORY);
  state = -1;
  w = read(gld_OnlineOfflineStateGet(q2.in, 0, &state, kOwn));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(state, 1);
  morrin_ctl_Reset();
  // A Y5 parameter without resource: the worker's 99 reaches the caller at 2.
  state = -1;
  w = read(gl_OnlineOfflineStateGet(p.in, 0, &state, kOwn));
  EXPECT_EQ(w.id, 99u);
  EXPECT_EQ(w.location, 2);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(read(gl_OnlineOfflineStateGet(p.in, 0, nullptr, kOwn)).id, RES_INVALID_VALUE);
}

}  // namespace
}  // namespace y5_var_resources_test
