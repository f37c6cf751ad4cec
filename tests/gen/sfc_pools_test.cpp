// Subroutine calls of SFC operands and the pools of SFC types: the control
// module an operand calls, the modules a subroutine invokes, the parameters of
// an invocation with their operands, and the pool entries of a type and of
// its instances.
#include <cstring>
#include <string>
#include <vector>

#include <talvex/gen_sfc_attrs.h>

#include <morrin/sfc/sfc_pools.h>
#include <morrin/params/values.h>

#include <records/ctrl_module.h>
#include <records/prim_expr.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/sfc.h"
#include "support/sfc_functions.h"
#include "support/sfc_logic.h"
#include "support/y5.h"
#include "support/y5_resources.h"

namespace sfc_pools_test {
namespace {

using tvtest::read;
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;
namespace cm = talvex::rec::ctrl_module;

// Provides a plant, an SFC chart "CALLS" and one statement on its start step to which a calling
// operand can be attached. Tests add control modules, variables and operands through the support
// functions, then read them back with kOwn, so whatever they build has to be committed first.
class SfcCalls : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    sfc = tvtest::makeSfcChart(y5.plant.cpu, "CALLS");
    statement = tvtest::addStatement(tvtest::addAction(sfc.start, 2), 1);
  }
  void TearDown() override {
    // Drops the call failure that a test may have set with morrin_ctl_FailCall, so that it cannot
    // strike in the next test.
    morrin_ctl_Reset();
    Fixture::TearDown();
  }
  // Runs change on the writable record of an object and commits. The record pointer belongs to
  // this transaction, so change must not keep it. The return type has to stay void because
  // ASSERT_EQ returns without a value; a failure there leaves edit but not the calling test.
  template <typename F>
  void edit(std::uint64_t id, F change) {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), id, &w)).id, 0u);
    change(w);
    tx.commit();
  }
  // A control module under parent in the control hierarchy, after its
  // last child.
  std::uint64_t child(std::uint64_t parent, const char* name, std::uint8_t subKind, bool standard = false,
                      const char* function = "") {
    const std::uint64_t m = tvtest::addCtrlModule(y5.program, name, subKind, standard, function);
    edit(m, [function](void* w) { cm::functionTypeName.set(w, function); });
    tvtest::Tx tx;
    EXPECT_EQ(read(tms_PcLinkInsert(tx.h(), LK_CTRL_HIERARCHY, m, 0, parent, 0)).id, 0u);
    tx.commit();
    return m;
  }
  tvtest::Y5Plant y5;
  tvtest::SfcChart sfc;
  std::uint64_t statement = 0;
};

TEST_F(SfcCalls, TheProcedureAnOperandCalls) {
  const std::uint64_t type = tvtest::addCtrlModule(y5.program, "FT_ADD", 0, true, "ADD");
  tvtest::addCtrlVariable(type, "IN1", 1);
  const tvtest::Invocation inv = tvtest::addInvocation(sfc.body, sfc.sequence, statement, "SR1", type);
  OutY5ProcedureV8_2 p;
  // With the filler in place, the checks for 0 and for an empty name pass only if the reader
  // itself clears those fields.
  std::memset(&p, 0x5A, sizeof p);
  ASSERT_EQ(read(gen_Y5ProcedureGetV8_2(inv.operand, &p, kOwn)).id, RES_OK);
  EXPECT_EQ(p.object, inv.subroutine);
  EXPECT_STREQ(p.name, "SR1");
  EXPECT_EQ(p.operandField, 2u) << "the operand's word at 173";
  // The OR of the four bytes is 0 only when each of them is 0.
  EXPECT_EQ(p.reserved72[0] | p.reserved72[1] | p.reserved72[2] | p.reserved72[3], 0);

  // This operand has a statement of its own but no invocation. The reader answers RES_NO_ITEM and
  // still overwrites the record, so a caller does not see the procedure of an earlier call.
  const std::uint64_t plain = tvtest::addOperand(sfc.body, tvtest::addStatement(tvtest::addAction(sfc.end, 2), 1), 0, 2);
  std::memset(&p, 0x5A, sizeof p);
  tvtest::Word w = read(gen_Y5ProcedureGetV8_2(plain, &p, kOwn));
  EXPECT_EQ(w.id, RES_NO_ITEM) << "an operand calling nothing";
  EXPECT_EQ(w.location, 16);
  EXPECT_EQ(p.object, 0u);
  EXPECT_STREQ(p.name, "");
  w = read(gen_Y5ProcedureGetV8_2(sfc.sequence, &p, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 2);

  // The set failure stands for a database error below the reader. Its code must come through
  // unchanged, with location 10 naming the place where the reader met it.
  morrin_ctl_FailCall("srv_AssignedObjectsGetWithFilter2", 1, RES_DB_INCONSISTENT);
  w = read(gen_Y5ProcedureGetV8_2(inv.operand, &p, kOwn));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 10);
}

TEST_F(SfcCalls, TheModulesASubroutineInvokes) {
  // Of the seven children, three are to be listed: the standard function of sub-kind 0, the
  // command of sub-kind 2 and the status of sub-kind 3. The plain module of sub-kind 0 and those
  // of sub-kinds 1 and 4 are passed over without an error.
  const std::uint64_t sub = tvtest::addCtrlModule(y5.program, "SUB", 0, false, "");
  const std::uint64_t add = child(sub, "ADD_1", 0, true, "ADD");
  child(sub, "PLAIN_1", 0);
  child(sub, "EQUIP_1", 1);
  const std::uint64_t command = child(sub, "CMD_1", 2);
  child(sub, "PHASE_1", 4);
  const std::uint64_t status = child(sub, "STAT_1", 3);
  // A copy made for a pin of another invocation is not invoked by the subroutine.
  const std::uint64_t nested = child(sub, "NESTED_1", 2);
  // NESTED_1 has the same sub-kind as CMD_1, so nestedCopyVar is the one thing that keeps it out
  // of the list.
  edit(nested, [add](void* w) { cm::nestedCopyVar.set(w, tvtest::addCtrlVariable(add, "PIN", 1)); });

  GenFunctionInvocationVectorV8_2 list;
  list.Add(OutY5FunctionInvocationV8_2{});  // emptied at entry
  ASSERT_EQ(read(gen_Y5FunctionInvocationsGetV8_2(sub, &list, kOwn)).id, RES_OK);
  ASSERT_EQ(list.Size(), 3);
  EXPECT_EQ(list[0].module, add);
  EXPECT_EQ(list[0].standard, 1u);
  EXPECT_EQ(list[0].notStandard, 0u);
  EXPECT_STREQ(list[0].functionName, "ADD");
  // The operator text is looked up by function name, here "+" for ADD. The module's own name goes
  // into the field for its kind: standardName, commandName or statusName.
  EXPECT_STREQ(list[0].operatorText, "+");
  EXPECT_STREQ(list[0].standardName, "ADD_1");
  EXPECT_EQ(list[0].command, 0u);
  EXPECT_EQ(list[1].module, command);
  EXPECT_EQ(list[1].command, 1u);
  EXPECT_STREQ(list[1].commandName, "CMD_1");
  EXPECT_EQ(list[1].standard, 0u);
  EXPECT_STREQ(list[1].operatorText, "");
  EXPECT_EQ(list[2].module, status);
  EXPECT_EQ(list[2].status, 1u);
  EXPECT_STREQ(list[2].statusName, "STAT_1");
  EXPECT_EQ(list[2].command, 0u);

  // A name missing from the operator table, and a sub-kind past the known
  // ones: the records so far stay.
  struct Case {
    const char* what;
    std::uint8_t subKind;
    bool standard;
    const char* function;
    std::uint32_t id;
    std::uint16_t location;
  };
  // MULT fails the lookup by name, which applies to standard functions. Sub-kind 5 is an error,
  // whereas sub-kinds 1 and 4 above are merely skipped.
  const Case cases[] = {
      {"MULT is no standard function", 0, true, "MULT", RES_INVALID_VALUE, 6},
      {"sub-kind 5", 5, false, "", RES_DB_INCONSISTENT, 20},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint64_t bad = tvtest::addCtrlModule(y5.program, ("BAD_SUB" + std::to_string(n)).c_str(), 0, false, "");
    // The valid child comes first, so a list of size 1 afterwards shows that the error ended the
    // reading without discarding what had been collected.
    child(bad, ("OK_ADD" + std::to_string(n)).c_str(), 0, true, "ADD");
    // The counter moves on at its last use in the round, so the names of one round share a number:
    // BAD_SUB0, OK_ADD0 and BAD0, then BAD_SUB1, OK_ADD1 and BAD1.
    child(bad, ("BAD" + std::to_string(n++)).c_str(), c.subKind, c.standard, c.function);
    tvtest::Word w = read(gen_Y5FunctionInvocationsGetV8_2(bad, &list, kOwn));
    EXPECT_EQ(w.id, c.id);
    EXPECT_EQ(w.location, c.location);
    ASSERT_EQ(list.Size(), 1);
    EXPECT_STREQ(list[0].operatorText, "+");
  }
  tvtest::Word w = read(gen_Y5FunctionInvocationsGetV8_2(sfc.body, &list, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 2);
  EXPECT_EQ(list.Size(), 0) << "emptied before the kind check";
}

TEST_F(SfcCalls, TheParametersOfAnInvocation) {
  const std::uint64_t call = tvtest::addCtrlModule(y5.program, "CALL_ADD", 0, true, "ADD");
  edit(call, [](void* w) { cm::functionTypeName.set(w, "ADD"); });
  const std::uint64_t in1 = tvtest::addCtrlVariable(call, "IN1", 1);
  const std::uint64_t in2 = tvtest::addCtrlVariable(call, "IN2", 1);
  const std::uint64_t in3 = tvtest::addCtrlVariable(call, "IN3", 1);
  // The three pins get three sorts of operand, which the reader reports as kinds 4 for the
  // constant, 11 for the function result and 8 for the textual reference. The kind decides which
  // of the output fields are filled.
  const std::uint64_t constant = tvtest::addConstant(sfc.body, in1, SRV_DT_INT, "17");
  const std::uint64_t result = tvtest::addOperand(sfc.body, in2, 11, SRV_DT_INT);
  const std::uint64_t reference = tvtest::addTextRef(sfc.body, in3, SRV_DT_INT, "OTHER.VALUE");

  GenFunctionParameterVectorV8_2 list;
  ASSERT_EQ(read(gen_Y5FunctionParametersGetV8_2(call, &list, kOwn)).id, RES_OK);
  ASSERT_EQ(list.Size(), 3);
  const OutY5FunctionParameterV8_2& c = list[0];
  EXPECT_EQ(c.variable, in1);
  EXPECT_STREQ(c.name, "IN1");
  EXPECT_EQ(c.module, call);
  EXPECT_EQ(c.byte996, 6u);
  EXPECT_EQ(c.byte538, 5u);
  EXPECT_EQ(c.pinKind, 1u);
  EXPECT_EQ(c.operandWord, 300u);
  std::int32_t kind = -1;
  // The kind is a 32-bit number kept in a field of another type, so its bytes are copied out
  // instead of being read through a cast pointer.
  std::memcpy(&kind, c.operand.reserved4, 4);
  EXPECT_EQ(kind, 4) << "the operand kind in the second word";
  EXPECT_EQ(c.operand.kind, 300) << "the first word repeats the word at 154";
  EXPECT_EQ(c.operand.object, constant);
  EXPECT_EQ(c.operand.resourcePresent, 0);
  EXPECT_EQ(c.operand.form, 3);
  EXPECT_STREQ(c.valueText, "17");
  EXPECT_EQ(c.found, 0u);
  EXPECT_STREQ(c.moduleName, "") << "only a standard-function result names its module";

  const OutY5FunctionParameterV8_2& r = list[1];
  std::memcpy(&kind, r.operand.reserved4, 4);
  EXPECT_EQ(kind, 11);
  EXPECT_EQ(r.operand.object, result);
  // A function result takes its operator, function name and module name from the called module,
  // and sets found. The constant before it leaves found at 0.
  EXPECT_EQ(r.found, 1u);
  EXPECT_EQ(r.notFound, 0u);
  EXPECT_STREQ(r.operatorText, "+");
  EXPECT_STREQ(r.functionName, "ADD");
  EXPECT_STREQ(r.moduleName, "CALL_ADD");
  EXPECT_STREQ(r.valueText, "") << "a function result has no value text";

  const OutY5FunctionParameterV8_2& t = list[2];
  std::memcpy(&kind, t.operand.reserved4, 4);
  EXPECT_EQ(kind, 8);
  EXPECT_EQ(t.operand.head, 1);
  EXPECT_EQ(t.operand.form, 3);
  // The text of a reference goes into textualRef and valueText stays empty; for the constant
  // above, "17" is in valueText. Both report form 3, so the form alone does not tell them apart.
  EXPECT_STREQ(t.operand.textualRef, "OTHER.VALUE");
  EXPECT_EQ(reference, t.operand.object);
  EXPECT_STREQ(t.valueText, "");

  // Refused operands and modules: the parameters before them stay.
  struct Case {
    const char* what;
    std::uint8_t operandKind;
    bool standard;
    std::uint32_t id;
    std::uint16_t location;
  };
  // Kinds 9 and 12 are refused as such, at locations of their own. Kind 11 is valid in itself and
  // fails here because the module is not standard, though its function name is ADD as before.
  const Case cases[] = {
      {"operand kind 9", 9, true, RES_INVALID_VALUE, 60},
      {"operand kind 12", 12, true, RES_INVALID_VALUE, 61},
      {"a function result of a module that is no standard function", 11, false, RES_INVALID_VALUE, 47},
  };
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::uint64_t m = tvtest::addCtrlModule(y5.program, ("CALL" + std::to_string(n++)).c_str(), 0, k.standard,
                                                  "ADD");
    edit(m, [](void* w) { cm::functionTypeName.set(w, "ADD"); });
    // Pin A is sound and comes before the refused pin B, so one record with the value "1" must
    // remain.
    tvtest::addConstant(sfc.body, tvtest::addCtrlVariable(m, "A", 1), SRV_DT_INT, "1");
    const std::uint64_t op = tvtest::addOperand(sfc.body, tvtest::addCtrlVariable(m, "B", 1), 0, SRV_DT_INT);
    // The operand is created with kind 0 and its record is then overwritten, which puts the kind
    // under test straight into the database.
    edit(op, [&k](void* w) { talvex::rec::prim_expr::operandKind.set(w, k.operandKind); });
    tvtest::Word w = read(gen_Y5FunctionParametersGetV8_2(m, &list, kOwn));
    EXPECT_EQ(w.id, k.id);
    EXPECT_EQ(w.location, k.location);
    ASSERT_EQ(list.Size(), 1);
    EXPECT_STREQ(list[0].valueText, "1");
  }
  // A pin without operand.
  const std::uint64_t bare = tvtest::addCtrlModule(y5.program, "CALL_BARE", 0, true, "ADD");
  tvtest::addCtrlVariable(bare, "LONELY", 1);
  tvtest::Word w = read(gen_Y5FunctionParametersGetV8_2(bare, &list, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 12);
  // The list still held a record from the last case, so size 0 also shows that it is emptied on
  // entry.
  EXPECT_EQ(list.Size(), 0);
}

TEST_F(SfcCalls, ParametersFedByConnections) {
  const std::uint64_t type = tvtest::makeBlockType(y5.plant.cpu, "FEED_T", {{"IN", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}});
  const std::uint64_t block = tvtest::makeBlock(tvtest::makeChart(y5.plant.cpu, "FEEDS"), type, "F1");
  const std::uint64_t source = tvtest::paraOf(block, "OUT");
  const std::uint64_t db = tvtest::makeY5Db(y5.program, 12);
  // Gives the two sources their addresses: OUT at byte 6 and the chart body at byte 8, bit 1, both
  // in DB 12. The checks below expect these numbers in the operands, so the addresses have to
  // exist before the parameters are read.
  tvtest::compileInto(db, source, 6);
  tvtest::compileInto(db, sfc.body, 8, 1);  // the SFC chart's enable
  const std::uint64_t call = tvtest::addCtrlModule(y5.program, "CALL_FED", 0, true, "ADD");
  // The pins differ in operand kind and source: P has kind 0 and is fed by a block output, E has
  // kind 3 and is fed by the SFC chart body, and K has kind 7 with the same source as P.
  tvtest::addVariable(sfc.body, tvtest::addCtrlVariable(call, "P", 1), 0, SRV_DT_INT, source);
  tvtest::addVariable(sfc.body, tvtest::addCtrlVariable(call, "E", 1), 3, SRV_DT_BOOL, sfc.body);
  tvtest::addVariable(sfc.body, tvtest::addCtrlVariable(call, "K", 1), 7, SRV_DT_INT, source);

  GenFunctionParameterVectorV8_2 list;
  const tvtest::Word got = read(gen_Y5FunctionParametersGetV8_2(call, &list, kOwn));
  ASSERT_EQ(got.id, RES_OK) << got.location << " after " << list.Size();
  ASSERT_EQ(list.Size(), 3);
  const OutY5FunctionParameterV8_2& p = list[0];
  EXPECT_EQ(p.operand.object, source) << "the connection's source";
  EXPECT_EQ(p.operand.resourcePresent, 1);
  EXPECT_EQ(p.operand.form, 1);
  EXPECT_EQ(p.operand.part.elementV8.dbNumber, 12);
  EXPECT_EQ(p.operand.part.elementV8.byteOffset, 6);
  EXPECT_EQ(p.sfcBody, 0u);

  const OutY5FunctionParameterV8_2& e = list[1];
  EXPECT_EQ(e.sfcBody, 1u) << "fed by an SFC chart body";
  // The operand names the body as its source, while sfcChart names the chart that the body belongs
  // to.
  EXPECT_EQ(e.sfcChart, sfc.chart);
  EXPECT_EQ(e.operand.object, sfc.body);
  EXPECT_EQ(e.operand.resourcePresent, 1);
  EXPECT_EQ(e.operand.part.elementV8.bit, 1);

  const OutY5FunctionParameterV8_2& k = list[2];
  std::int32_t kind = -1;
  std::memcpy(&kind, k.operand.reserved4, 4);
  EXPECT_EQ(kind, 7);
  EXPECT_EQ(k.operand.object, source);
  EXPECT_EQ(k.operand.form, 1) << "a connected parameter is mirrored in the form-1 fields";
  EXPECT_EQ(k.operand.part.elementV8.paraFlag, 1);
  // K reports its offset twice, in the record itself and in the element part. Both must give byte
  // 6, the place of OUT in DB 12.
  EXPECT_EQ(k.byteOffset, 6);
  EXPECT_EQ(k.operand.part.elementV8.byteOffset, 6);
  EXPECT_EQ(k.sizeByte, 2) << "an INT: the low byte of its size";
  EXPECT_EQ(k.operand.part.elementV8.size, 2) << "and the full size";
}

// Provides a block type whose pool has three entries, and builds instances with pools of their
// own. The instance reader compares both pools, so a test makes a good or a bad case by choosing
// the entries it adds to the instance.
class SfcPools : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    type = tvtest::makeBlockType(y5.plant.cpu, "POOL_T", {{"IN", SRV_DT_INT}}, {});
    // The type's entries hang on the function block it is mapped to, while the readers are given
    // the type or an instance. A type without this mapping has no pool to read, as the BARE_T case
    // shows.
    poolFb = tvtest::mapBlockType(type, OK_Y5_FB, 7);
    chart = tvtest::makeChart(y5.plant.cpu, "POOLS");
    // Entry i gets DB number 200 + i, so the DBs are 200, 201 and 202.
    // AnInstanceReportsTheDbsItUses counts on this row.
    for (std::uint16_t i = 0; i < 3; ++i) typeDbs.push_back(tvtest::makeY5Db(y5.program, 200 + i, 2));
    entry(poolFb, "FIRST", 0, typeDbs[0]);
    entry(poolFb, "SECOND", 5, typeDbs[1]);
    // Index 63 is the highest one accepted, since InconsistentPoolsAreRefused has 64 refused. The
    // gaps between 0, 5 and 63 show that an entry's index is not its position in the list.
    entry(poolFb, "THIRD", 63, typeDbs[2]);
  }
  void TearDown() override {
    morrin_ctl_Reset();
    Fixture::TearDown();
  }
  // Adds a pool entry that ties a name and an index to a DB. The parent is either the type's
  // function block or the pool object of an instance.
  std::uint64_t entry(std::uint64_t parent, const char* name, std::uint16_t index, std::uint64_t db) {
    tvtest::Tx tx;
    std::uint64_t id = 0;
    EXPECT_EQ(read(srv_PoolEntryCreate(tx.h(), parent, name, index, db, &id)).id, 0u);
    tx.commit();
    return id;
  }
  // An instance of the type with its DB and pool object; its entries use the
  // type's DBs unless a DB is given for an index.
  struct Instance {
    std::uint64_t block = 0, db = 0, pool = 0;
  };
  // The steps depend on each other: the DB is made for the block, and the pool object is obtained
  // from the DB. The entries are left to the caller, which adds them with entry().
  Instance instance(const char* name, std::uint16_t dbNumber) {
    Instance in;
    in.block = tvtest::makeBlock(chart, type, name);
    in.db = tvtest::makeY5Db(y5.program, dbNumber, 0, in.block);
    tvtest::Tx tx;
    // This call is what gives the instance DB its pool object; the LONE case below leaves it out
    // and is refused for want of one.
    EXPECT_EQ(read(srv_SfcInstancePoolGet(tx.h(), in.db, &in.pool)).id, 0u);
    tx.commit();
    return in;
  }
  tvtest::Y5Plant y5;
  std::uint64_t type = 0, poolFb = 0, chart = 0;
  std::vector<std::uint64_t> typeDbs;
};

TEST_F(SfcPools, TheEntriesOfATypesPool) {
  GenPoolDbInfoVectorV8_2 list;
  ASSERT_EQ(read(gen_Y5SfcTypePoolDBInfosGetV8_2(type, &list, kOwn)).id, RES_OK);
  ASSERT_EQ(list.Size(), 3);
  const char* names[] = {"FIRST", "SECOND", "THIRD"};
  const std::uint32_t indexes[] = {0, 5, 63};
  for (int i = 0; i < 3; ++i) {
    // The name is read up to 24 characters at most, so the comparison does not depend on a
    // terminating zero.
    EXPECT_EQ(std::string(list[i].name, strnlen(list[i].name, 24)), names[i]);
    EXPECT_EQ(list[i].index, indexes[i]);
  }
  // BARE_T is never mapped to a function block. The list still holds three records from the call
  // before, so size 0 shows that they are removed even when the call fails.
  const std::uint64_t unmapped = tvtest::makeBlockType(y5.plant.cpu, "BARE_T", {}, {});
  tvtest::Word w = read(gen_Y5SfcTypePoolDBInfosGetV8_2(unmapped, &list, kOwn));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 7);
  EXPECT_EQ(list.Size(), 0);
  w = read(gen_Y5SfcTypePoolDBInfosGetV8_2(chart, &list, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 2);
}

TEST_F(SfcPools, AnInstanceReportsTheDbsItUses) {
  const Instance same = instance("SAME", 300);
  for (std::size_t i = 0; i < 3; ++i) {
    static const char* const names[] = {"FIRST", "SECOND", "THIRD"};
    static const std::uint16_t indexes[] = {0, 5, 63};
    entry(same.pool, names[i], indexes[i], typeDbs[i]);
  }
  GenInstancePoolDbInfoVectorV8_2 list;
  ASSERT_EQ(read(gen_Y5SfcTypeInstancePoolDBInfosGetV8_2(same.block, &list, kOwn)).id, RES_OK);
  ASSERT_EQ(list.Size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list[i].db, typeDbs[static_cast<std::size_t>(i)]);
    EXPECT_EQ(list[i].dbNumber, 200 + i);
  }
  EXPECT_EQ(list[1].index, 5u);
  EXPECT_STREQ(list[2].name, "THIRD");

  // At index 5 another instance uses a DB of its own.
  const Instance other = instance("OTHER", 301);
  // DB 250 replaces the type's DB 201 at index 5. The reader must report the DB of the instance's
  // entry there and not the one the type names, while indexes 0 and 63 still lead to the type's
  // DBs.
  const std::uint64_t ownDb = tvtest::makeY5Db(y5.program, 250, 2);
  entry(other.pool, "FIRST", 0, typeDbs[0]);
  entry(other.pool, "SECOND", 5, ownDb);
  entry(other.pool, "THIRD", 63, typeDbs[2]);
  ASSERT_EQ(read(gen_Y5SfcTypeInstancePoolDBInfosGetV8_2(other.block, &list, kOwn)).id, RES_OK);
  ASSERT_EQ(list.Size(), 3);
  EXPECT_EQ(list[0].db, typeDbs[0]);
  EXPECT_EQ(list[1].db, ownDb);
  EXPECT_EQ(list[1].dbNumber, 250);
  EXPECT_EQ(list[1].index, 5u);
  EXPECT_EQ(list[2].db, typeDbs[2]);
}

TEST_F(SfcPools, InconsistentPoolsAreRefused) {
  struct Case {
    const char* what;
    const char* secondName;
    std::uint16_t secondIndex;
    std::uint16_t location;
    int appended;
  };
  // The number of records shows when a fault is noticed. Index 64 is refused before anything is
  // appended, although FIRST is valid, so the instance's indexes are checked ahead of the output.
  // A wrong name at index 5 shows up during the comparison with the type, after FIRST has been
  // appended.
  const Case cases[] = {
      {"an instance entry of index 64", "SECOND", 64, 17, 0},
      {"an instance entry that names another entry", "OTHER", 5, 25, 1},
  };
  // The rounds use instance DBs 400 and 401 and own DBs 450 and 451, which keeps them apart from
  // 200 to 202 of the type and from 420 to 422 used further down.
  std::uint16_t number = 400;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Instance in = instance(("BAD" + std::to_string(number)).c_str(), number);
    const std::uint64_t ownDb = tvtest::makeY5Db(y5.program, static_cast<std::uint16_t>(number + 50), 2);
    ++number;
    entry(in.pool, "FIRST", 0, typeDbs[0]);
    entry(in.pool, c.secondName, c.secondIndex, ownDb);
    entry(in.pool, "THIRD", 63, typeDbs[2]);
    GenInstancePoolDbInfoVectorV8_2 list;
    tvtest::Word w = read(gen_Y5SfcTypeInstancePoolDBInfosGetV8_2(in.block, &list, kOwn));
    EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
    EXPECT_EQ(w.location, c.location);
    EXPECT_EQ(list.Size(), c.appended);
  }
  // An index the instance does not use at all.
  const Instance gap = instance("GAP", 420);
  // The type also has entries at 5 and 63. FIRST matches and is appended, then index 5 finds
  // nothing on the instance and the reading stops with one record.
  entry(gap.pool, "FIRST", 0, typeDbs[0]);
  GenInstancePoolDbInfoVectorV8_2 list;
  tvtest::Word w = read(gen_Y5SfcTypeInstancePoolDBInfosGetV8_2(gap.block, &list, kOwn));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 26);
  EXPECT_EQ(list.Size(), 1);
  // A type entry of index 64.
  entry(poolFb, "LATE", 64, typeDbs[0]);
  const Instance late = instance("LATE_I", 421);
  // The instance itself is complete, so the fault lies in the type alone. It comes up after the
  // three good entries have been appended.
  entry(late.pool, "FIRST", 0, typeDbs[0]);
  entry(late.pool, "SECOND", 5, typeDbs[1]);
  entry(late.pool, "THIRD", 63, typeDbs[2]);
  w = read(gen_Y5SfcTypeInstancePoolDBInfosGetV8_2(late.block, &list, kOwn));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 28);
  EXPECT_EQ(list.Size(), 3);
  // An instance DB without pool object.
  const std::uint64_t lone = tvtest::makeBlock(chart, type, "LONE");
  // The DB is made directly and not through instance(), which would also have obtained the pool
  // object.
  tvtest::makeY5Db(y5.program, 422, 0, lone);
  w = read(gen_Y5SfcTypeInstancePoolDBInfosGetV8_2(lone, &list, kOwn));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 13);
}

}  // namespace
}  // namespace sfc_pools_test
