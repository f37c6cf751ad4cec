// The assignment statements of SFC actions and the comparisons of boolean
// expressions with their operands resolved for code, in the three record
// layouts; and the operator texts of the standard functions.
#include <cstring>
#include <string>

#include <talvex/gen.h>

#include <morrin/params/connections.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/sfc/sfc_tree.h>
#include <morrin/params/values.h>
#include <morrin/generation/y5.h>
#include <records/comparison.h>
#include <records/db_named_object.h>
#include <records/global_var.h>
#include <records/prim_expr.h>
#include <records/y5_db.h>
#include <records/y5_fc.h>
#include <records/y5_sfc.h>

#include "gen_std_functions.h"
#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/charts.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/sfc.h"
#include "support/y5.h"

namespace sfc_statements_test {
namespace {

using tvtest::read;

// Fields of packed operand records, read by value.
template <typename T>
T v(T field) {
  // The expectation macros take their arguments by reference, and a field of a packed record may
  // be misaligned for that, so they get this aligned copy instead.
  return field;
}

using StatementsGet = uint64_t (*)(int32_t, uint64_t, OutY5AssignmentStatement*, uint16_t);
using ComparisonsGet = uint64_t (*)(int32_t, uint64_t, OutY5Comparison*, uint16_t);

// Plant and chart for the statement and comparison walks. The three global variables share a data
// type and differ in the resource behind them, so a test gets operand form 0, 1 or 2 by wiring V1,
// VDB or VFC to an operand. The helpers that write commit a transaction of their own, so the walks
// find finished data.
class SfcStatements : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    s = tvtest::makeSfcChart(y5.plant.cpu, "S1");
    // The chart must exist first: the action hangs under its start step, and the zero puts it
    // first there.
    action = made(srv_ActionCreate, s.start, 0);
    // V1: a symbol (form 0). VDB: an element of parameter DB 7 (form 1).
    // VFC: compiled into FC 30 (form 2), whose data lie in pool DB 9 of
    // structures.
    v1 = tvtest::makeGlobalVar(y5.program, "V1", SRV_DT_INT);
    vdb = tvtest::makeGlobalVar(y5.program, "VDB", SRV_DT_INT);
    // Representation 1 goes with the DB element created below. The tests then expect form 1 for
    // VDB, while V1, left as created, comes out as form 0.
    edit(vdb, [](void* w) { talvex::rec::global_var::representation.set(w, 1); });
    const std::uint64_t db7 = tvtest::makeY5Db(y5.program, 7);
    {
      tvtest::Tx tx;
      std::uint64_t element = 0;
      // The non-zero offset makes a field that was never filled visible: the readers must answer
      // DB 7 with byte offset 4. A failed ASSERT in SetUp keeps the test body from running on a
      // half-built plant.
      ASSERT_EQ(read(srv_Y5DbElementCreate(tx.h(), db7, vdb, 4, &element)).id, 0u);
      tx.commit();
    }
    vfc = tvtest::makeGlobalVar(y5.program, "VFC", SRV_DT_INT);
    const std::uint64_t fc = tvtest::makeY5Block(y5.program, OK_Y5_FC, 30, vfc);
    const std::uint64_t pool = tvtest::makeY5Db(y5.program, 9, 2);
    // The pool DB's object names the pool.
    std::uint64_t named = 0;
    {
      tvtest::Tx tx;
      ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_Y5_DB, 810, y5.program, &named)).id, 0u);
      void* w = nullptr;
      ASSERT_EQ(read(tms_ObjectWrite(tx.h(), named, &w)).id, 0u);
      talvex::rec::db_named_object::poolFlag.set(w, 1);
      // Only the five letters are copied, without a terminating zero; the rest of the name field
      // stays as the creation left it.
      std::memcpy(static_cast<char*>(w) + talvex::rec::db_named_object::poolName.off, "POOLA", 5);
      tx.commit();
    }
    // Two links out of the pool DB: the structure data type is why an INT compiled into the FC is
    // reported as a structure element, and the object id leads to the object holding the pool's
    // flag and name.
    edit(pool, [named](void* w) {
      talvex::rec::y5_db::elemDataType.set(w, SRV_DT_STRUCT);
      talvex::rec::y5_db::objectId.set(w, named);
    });
    // This closes the chain that the newest layout follows for VFC: FC 30, its data DB 9, then the
    // named object with "POOLA". Without it the FC number 30 alone would be known.
    edit(fc, [pool](void* w) { talvex::rec::y5_fc::dataDb.set(w, pool); });
  }
  void TearDown() override {
    // Teardown runs in the reverse order of SetUp, with the base fixture last.
    quassel_ctl_Reset();
    morrin_ctl_Reset();
    Fixture::TearDown();
  }
  // Hands the writable record of an object to the change and commits it. An ASSERT in here leaves
  // only this function, not the calling test, so a failed write shows up as a failure while the
  // test goes on.
  template <typename F>
  void edit(std::uint64_t id, F change) {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), id, &w)).id, 0u);
    change(w);
    tx.commit();
  }
  // Works with the creation functions that share this signature: action, condition, expression,
  // comparison and statement. The argument after names the sibling to stand behind, 0 for first
  // place. EXPECT is used since a fatal ASSERT cannot stand in a function that returns a value;
  // after a failure the caller may get id 0.
  std::uint64_t made(std::uint64_t (*create)(std::uint16_t, std::uint64_t, std::uint64_t, std::uint64_t*),
                     std::uint64_t parent, std::uint64_t after) {
    tvtest::Tx tx;
    std::uint64_t id = 0;
    EXPECT_EQ(read(create(tx.h(), parent, after, &id)).id, 0u);
    tx.commit();
    return id;
  }
  // An operand of a statement or comparison with a kind as stored.
  std::uint64_t operand(std::uint64_t parent, std::uint64_t after, std::uint8_t kind,
                        std::uint16_t dataType = SRV_DT_INT) {
    // The creation info is a byte string: the kind, then the data type with its low byte first,
    // then two zeros. A data type 0x0102 would be laid down as 02 01.
    std::uint8_t info[SRV_PRIM_EXPR_CREATE_INFO_SIZE] = {kind, static_cast<std::uint8_t>(dataType),
                                                         static_cast<std::uint8_t>(dataType >> 8), 0, 0};
    tvtest::Tx tx;
    std::uint64_t id = 0;
    EXPECT_EQ(read(srv_PrimExprCreate(tx.h(), s.body, parent, after, info, &id)).id, 0u);
    tx.commit();
    // The kind is written once more straight into the record, so the stored byte is the caller's
    // whatever the creation made of it. The refusal cases with kinds 9 to 12 and 200 depend on
    // that.
    edit(id, [kind](void* w) { talvex::rec::prim_expr::operandKind.set(w, kind); });
    return id;
  }
  std::uint64_t constant(std::uint64_t parent, std::uint64_t after, const char* value) {
    // Kind 4 marks a constant; its text is set in a second transaction once the operand has an id.
    std::uint64_t id = operand(parent, after, 4);
    tvtest::Tx tx;
    EXPECT_EQ(read(srv_ValueSet(tx.h(), 0, id, value, nullptr, 0, 1, nullptr)).id, 0u);
    tx.commit();
    return id;
  }
  // A statement under the action after another (0: first): a target fed by
  // a variable (kind 0 or 1) and a source fed by another, or a constant.
  struct Statement {
    std::uint64_t id = 0, target = 0, source = 0;
  };
  // Order gives the operands their roles: the target is created first and the source behind it.
  // With a constant text the argument sourceFrom is ignored, so callers pass 0 for it.
  Statement statement(std::uint64_t after, std::uint64_t targetFrom, std::uint64_t sourceFrom,
                      const char* constantValue = nullptr) {
    Statement st;
    st.id = made(srv_AssignStateCreate, action, after);
    st.target = operand(st.id, 0, 0);
    tvtest::wire(targetFrom, st.target);
    if (constantValue) {
      st.source = constant(st.id, st.target, constantValue);
    } else {
      st.source = operand(st.id, st.target, 1);
      tvtest::wire(sourceFrom, st.source);
    }
    return st;
  }
  tvtest::Y5Plant y5;
  tvtest::SfcChart s;
  std::uint64_t action = 0, v1 = 0, vdb = 0, vfc = 0;
};

TEST_F(SfcStatements, NewestStatementWithAVariableTargetAndAConstantSource) {
  Statement st = statement(0, v1, 0, "5");
  OutY5AssignmentStatement out;
  // Filling the record with 0x5A shows which fields the call really writes: a zero expected below,
  // such as targetSfcBody, can only come from the call itself.
  std::memset(&out, 0x5A, sizeof out);
  tvtest::Word w = read(gen_Y5AssignmentStatementsGetV8_2(MODE_FIRST, action, &out, TV_OWN_TRANSACTION));
  // A walk over a single statement answers with the "last" code at once, never with RES_OK, so a
  // caller must treat both codes as a filled record.
  ASSERT_EQ(w.id, RES_LAST_STATEMENT);
  EXPECT_EQ(w.location, 114);
  EXPECT_EQ(out.statementId, st.id);

  // The target: the global variable feeding it, its symbol, written.
  EXPECT_EQ(v(out.target.kind), 0);
  // For a fed operand the object is the variable at the other end of the connection; for the
  // constant further down it is the operand itself.
  EXPECT_EQ(v(out.target.object), v1);
  EXPECT_EQ(v(out.target.resourcePresent), 1);
  EXPECT_EQ(v(out.target.form), 0);
  EXPECT_STREQ(out.target.part.symbol.text292, "V1");
  // Access kind 2 stands for a written symbol, 1 for one that is only read, as the comparison test
  // shows.
  EXPECT_EQ(v(out.target.part.symbol.accessKind), 2);
  EXPECT_EQ(v(out.target.dataType), static_cast<std::uint32_t>(SRV_DT_INT));
  EXPECT_EQ(out.targetSfcBody, 0);

  // The constant source: no resource, its text in both notations.
  EXPECT_EQ(v(out.source.kind), 4);
  EXPECT_EQ(v(out.source.object), st.source);
  EXPECT_EQ(v(out.source.resourcePresent), 0);
  EXPECT_EQ(v(out.source.form), 3);
  EXPECT_EQ(out.constant, 1);
  EXPECT_STREQ(out.constantText, "5");
  EXPECT_STREQ(out.sourceValue, "5");

  // After the last statement the walk is used up: a further MODE_NEXT reports that there is none
  // instead of repeating the last one.
  EXPECT_EQ(read(gen_Y5AssignmentStatementsGetV8_2(MODE_NEXT, action, &out, TV_OWN_TRANSACTION)).id,
            RES_NO_STATEMENT);
}

// The same two statements are read by each generation, and the expectations differ only in where a
// resource is stored and how much of it is filled in.
TEST_F(SfcStatements, EachGenerationCopiesResourcesInItsOwnLayout) {
  // The sources are the point here: the first comes from a DB element (form 1), the second from an
  // FC (form 2). Creating the second behind the first fixes the walk order that the loop relies
  // on.
  const Statement fromDb = statement(0, v1, vdb);
  const Statement fromFc = statement(fromDb.id, v1, vfc);
  enum Gen { Base, V7_1, V8_2 };
  struct Reader {
    const char* name;
    StatementsGet get;
    Gen gen;
  } readers[] = {{"base", gen_Y5AssignmentStatementsGet, Base},
                 {"V7_1", gen_Y5AssignmentStatementsGetV7_1, V7_1},
                 {"V8_2", gen_Y5AssignmentStatementsGetV8_2, V8_2}};
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.name);
    OutY5AssignmentStatement out{};
    ASSERT_EQ(read(r.get(MODE_FIRST, action, &out, TV_OWN_TRANSACTION)).id, RES_OK);
    EXPECT_EQ(out.statementId, fromDb.id);
    const OutY5Operand& db = out.source;
    EXPECT_EQ(v(db.form), 1);
    EXPECT_EQ(out.sourceValue[0], '\0') << "a source with a resource has no value text";
    // The base and V7_1 generations share the element layout, while V8_2 has a layout of its own
    // with a parameter flag in it. The member read must match the generation that filled the
    // record.
    switch (r.gen) {
      case Base:
        EXPECT_EQ(v(db.part.element.dbNumber), 7);
        EXPECT_EQ(v(db.part.element.byteOffset), 4);
        EXPECT_EQ(v(db.part.element.deltaMode), 1);
        break;
      case V7_1:
        EXPECT_EQ(v(db.part.element.dbNumber), 7);
        EXPECT_EQ(v(db.part.element.byteOffset), 4);
        EXPECT_EQ(v(db.part.element.deltaMode), 1);
        break;
      case V8_2:
        EXPECT_EQ(v(db.part.elementV8.paraFlag), 0);
        EXPECT_EQ(v(db.part.elementV8.dbNumber), 7);
        EXPECT_EQ(v(db.part.elementV8.byteOffset), 4);
        EXPECT_EQ(v(db.part.elementV8.deltaMode), 1);
        break;
    }

    // The record is reused without clearing, so the form must change from 1 to 2 through the call.
    // This is the second of two statements, hence the "last" code.
    ASSERT_EQ(read(r.get(MODE_NEXT, action, &out, TV_OWN_TRANSACTION)).id, RES_LAST_STATEMENT);
    EXPECT_EQ(out.statementId, fromFc.id);
    const OutY5Operand& fc = out.source;
    EXPECT_EQ(v(fc.form), 2);
    // The depth of information grows with the generation: base gives just the block number 30,
    // V7_1 adds the completed chain and the structure element, and V8_2 adds the pool flag and
    // name.
    switch (r.gen) {
      case Base:
        EXPECT_EQ(v(fc.part.blocks.dbNumber), 30);
        EXPECT_EQ(v(fc.part.blocks.complete), 0) << "the base layout reads no element chain";
        EXPECT_EQ(v(fc.part.blocks.structElement), 0);
        break;
      case V7_1:
        EXPECT_EQ(v(fc.part.blocks.dbNumber), 30);
        EXPECT_EQ(v(fc.part.blocks.complete), 1);
        EXPECT_EQ(v(fc.part.blocks.structElement), 1) << "an INT in a DB of structures";
        EXPECT_EQ(v(fc.part.blocks.dataType), SRV_DT_INT);
        break;
      case V8_2:
        EXPECT_EQ(v(fc.part.blocksV8.dbNumber), 30);
        EXPECT_EQ(v(fc.part.blocksV8.complete), 1);
        EXPECT_EQ(v(fc.part.blocksV8.structElement), 1);
        EXPECT_EQ(v(fc.part.blocksV8.dataType), SRV_DT_INT);
        EXPECT_EQ(v(fc.part.blocksV8.poolFlag), 1);
        EXPECT_STREQ(fc.part.blocksV8.poolName, "POOLA");
        break;
    }
    // Every generation: the target's symbol is written, the source read.
    EXPECT_EQ(v(out.target.part.symbol.accessKind), 2);
  }
}

// The outer expression holds three children in this order: comparison c1, a nested expression,
// comparison c2. The walk must stop at each place and tell a nested expression from the end.
TEST_F(SfcStatements, ComparisonsPassOverNestedExpressionsAndResolveBothOperands) {
  const std::uint64_t condition = made(srv_ConditionCreate, s.transition, 0);
  const std::uint64_t outer = made(srv_ExpressionCreate, condition, 0);
  const std::uint64_t c1 = made(srv_ComparisonCreate, outer, 0);
  const std::uint64_t nested = made(srv_ExpressionCreate, outer, c1);
  const std::uint64_t c2 = made(srv_ComparisonCreate, outer, nested);
  // Two different values, 3 and 6, so that an exchange of the operator and the attribute in the
  // output record would be noticed.
  edit(c1, [](void* w) {
    talvex::rec::comparison::opCode.set(w, 3);
    talvex::rec::comparison::attribute.set(w, 6);
  });
  // c1: a textual reference against a constant; c2: a global variable alone.
  const std::uint64_t ref = operand(c1, 0, 8);
  {
    // A textual reference gets its connection from its own creation function, not from wire; an
    // operand of kind 8 with an ordinary connection is refused, as the refusal test shows.
    tvtest::Tx tx;
    std::uint64_t connection = 0;
    ASSERT_EQ(read(srv_TextualRefCreate(tx.h(), ref, "V1", &connection)).id, 0u);
    tx.commit();
  }
  constant(c1, ref, "7");
  // The second comparison gets one operand only, so its second half must come back empty with form
  // 3, the form for no resource.
  const std::uint64_t fed = operand(c2, 0, 1);
  tvtest::wire(v1, fed);

  OutY5Comparison out;
  std::memset(&out, 0x5A, sizeof out);
  tvtest::Word w = read(gen_Y5ComparisonsGetV8_2(MODE_FIRST, outer, &out, TV_OWN_TRANSACTION));
  ASSERT_EQ(w.id, RES_OK);
  EXPECT_EQ(out.comparisonId, c1);
  EXPECT_EQ(out.byte54, 3u);
  EXPECT_EQ(out.byte55, 6u);
  EXPECT_EQ(v(out.first.kind), 8);
  EXPECT_EQ(v(out.first.head), 1);
  EXPECT_EQ(v(out.first.form), 3);
  EXPECT_STREQ(out.first.textualRef, "V1");
  EXPECT_EQ(out.firstValue[0], '\0') << "a textual reference has no value text";
  EXPECT_EQ(v(out.second.kind), 4);
  EXPECT_STREQ(out.secondValue, "7");

  // Another generation walks on its own.
  OutY5Comparison other{};
  ASSERT_EQ(read(gen_Y5ComparisonsGet(MODE_FIRST, outer, &other, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(other.comparisonId, c1);

  // The nested expression takes up one step of the walk. The code is the same as at the end, and
  // only the location tells them apart: 121 means passed over and go on, 122 means finished. A
  // loop that stops at the code alone would lose c2.
  w = read(gen_Y5ComparisonsGetV8_2(MODE_NEXT, outer, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NO_COMPARISON);
  EXPECT_EQ(w.location, 121);
  // The record still held c1 from the step before, so these zeros show that it is cleared when
  // there is no comparison to report.
  EXPECT_EQ(out.comparisonId, 0u);
  EXPECT_EQ(v(out.first.object), 0u);

  w = read(gen_Y5ComparisonsGetV8_2(MODE_NEXT, outer, &out, TV_OWN_TRANSACTION));
  ASSERT_EQ(w.id, RES_LAST_COMPARISON);
  EXPECT_EQ(out.comparisonId, c2);
  EXPECT_EQ(v(out.first.object), v1);
  EXPECT_EQ(v(out.first.part.symbol.accessKind), 1) << "a comparison only reads";
  EXPECT_EQ(v(out.second.object), 0u) << "a comparison with one operand";
  EXPECT_EQ(v(out.second.form), 3);

  w = read(gen_Y5ComparisonsGetV8_2(MODE_NEXT, outer, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NO_COMPARISON);
  EXPECT_EQ(w.location, 122);
}

TEST_F(SfcStatements, ConnectedParametersKeepTheirPlaceBesideTheOperand) {
  const std::uint64_t type =
      tvtest::makeBlockType(y5.plant.cpu, "TP", {{"IN", SRV_DT_INT}}, {{"OUT", SRV_DT_INT, 0, "3"}});
  const std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "C");
  const std::uint64_t block = tvtest::makeBlock(chart, type, "B");
  const std::uint64_t para = tvtest::paraOf(block, "OUT");
  const std::uint64_t db8 = tvtest::makeY5Db(y5.program, 8);
  {
    tvtest::Tx tx;
    std::uint64_t element = 0;
    // Byte offset 6 in DB 8 is the parameter's place, which the readers must report beside the
    // operand.
    ASSERT_EQ(read(srv_Y5DbElementCreate(tx.h(), db8, para, 6, &element)).id, 0u);
    tx.commit();
  }
  const std::uint64_t st = made(srv_AssignStateCreate, action, 0);
  // Both operands have kind 7 and are wired to the same parameter, so target and source must give
  // the same offset.
  const std::uint64_t target = operand(st, 0, 7);
  tvtest::wire(para, target);
  const std::uint64_t source = operand(st, target, 7);
  tvtest::wire(para, source);

  OutY5AssignmentStatement out{};
  ASSERT_EQ(read(gen_Y5AssignmentStatementsGetV8_2(MODE_FIRST, action, &out, TV_OWN_TRANSACTION)).id,
            RES_LAST_STATEMENT);
  EXPECT_EQ(v(out.target.object), para);
  // A parameter is not counted as a resource. Its place is kept in the targetPara fields: size 2
  // for an INT and byte offset 6.
  EXPECT_EQ(v(out.target.resourcePresent), 0);
  EXPECT_EQ(v(out.target.dataTypeCode), SRV_DT_INT);
  EXPECT_EQ(out.targetParaSize, 2);
  EXPECT_EQ(out.targetParaOffset, 6);
  EXPECT_EQ(out.targetStructElement, 0);
  // The newest layout mirrors the parameter in the form-1 fields.
  EXPECT_EQ(v(out.target.form), 1);
  EXPECT_EQ(v(out.target.part.elementV8.paraFlag), 1);
  EXPECT_EQ(v(out.target.part.elementV8.dbNumber), 0);
  EXPECT_EQ(v(out.target.part.elementV8.dataType), 0);
  EXPECT_EQ(v(out.target.part.elementV8.size), 2);
  EXPECT_EQ(v(out.target.part.elementV8.byteOffset), 6);
  EXPECT_EQ(v(out.target.part.elementV8.deltaMode), 0);
  EXPECT_EQ(out.sourceParaOffset, 6);
  EXPECT_STREQ(out.sourceValue, "3") << "no value of its own: its type's";

  // The base layout keeps the place beside the operand only.
  ASSERT_EQ(read(gen_Y5AssignmentStatementsGet(MODE_FIRST, action, &out, TV_OWN_TRANSACTION)).id,
            RES_LAST_STATEMENT);
  // The record still carries form 1 and the flag from the V8_2 call, so the base reader must put
  // both back and not just skip them.
  EXPECT_EQ(v(out.target.form), 3);
  EXPECT_EQ(v(out.target.part.elementV8.paraFlag), 0);
  EXPECT_EQ(out.targetParaOffset, 6);

  // A comparison keeps the size as one byte.
  const std::uint64_t condition = made(srv_ConditionCreate, s.transition, 0);
  const std::uint64_t expression = made(srv_ExpressionCreate, condition, 0);
  const std::uint64_t comparison = made(srv_ComparisonCreate, expression, 0);
  // One operand is enough for a comparison to be reported; as it is the only one in the
  // expression, the walk answers with the "last" code.
  tvtest::wire(para, operand(comparison, 0, 7));
  OutY5Comparison cmp{};
  ASSERT_EQ(read(gen_Y5ComparisonsGetV7_1(MODE_FIRST, expression, &cmp, TV_OWN_TRANSACTION)).id,
            RES_LAST_COMPARISON);
  EXPECT_EQ(cmp.firstParaSize, 2);
  EXPECT_EQ(cmp.firstParaOffset, 6);
  EXPECT_STREQ(cmp.firstValue, "3");
}

TEST_F(SfcStatements, AnSfcBodyFeedingAnOperandNamesItsChart) {
  // The chart is compiled into Y5 SFC 12, whose data lie in DB 13.
  const std::uint64_t sfc = tvtest::makeY5Block(y5.program, OK_Y5_SFC, 12, s.body);
  const std::uint64_t db13 = tvtest::makeY5Db(y5.program, 13);
  // Number 12 is the block and 13 its data DB. The checks below expect 12 as the resource number,
  // so the DB must not be taken in its place.
  edit(sfc, [db13](void* w) { talvex::rec::y5_sfc::dataDb.set(w, db13); });
  const std::uint64_t st = made(srv_AssignStateCreate, action, 0);
  // The SFC body feeds operands under kind 3 as a target and kind 2 as a source. The same body on
  // both sides must yield the same chart id twice.
  const std::uint64_t target = operand(st, 0, 3, SRV_DT_BOOL);
  tvtest::wire(s.body, target);
  const std::uint64_t source = operand(st, target, 2, SRV_DT_BOOL);
  tvtest::wire(s.body, source);

  OutY5AssignmentStatement out{};
  ASSERT_EQ(read(gen_Y5AssignmentStatementsGetV8_2(MODE_FIRST, action, &out, TV_OWN_TRANSACTION)).id,
            RES_LAST_STATEMENT);
  EXPECT_EQ(v(out.target.object), s.body);
  EXPECT_EQ(out.targetSfcBody, 1);
  EXPECT_EQ(out.targetResourceNumber, 12);
  EXPECT_EQ(out.targetSfcChart, s.chart);
  EXPECT_EQ(v(out.target.form), 2);
  EXPECT_EQ(v(out.target.part.blocksV8.dbNumber), 12);
  EXPECT_EQ(v(out.target.dataType), static_cast<std::uint32_t>(SRV_DT_BOOL));
  EXPECT_EQ(out.sourceSfcBody, 1);
  EXPECT_EQ(out.sourceSfcChart, s.chart);
  EXPECT_EQ(v(out.source.resourcePresent), 1);
}

TEST_F(SfcStatements, RefusedOperandsAndStartObjects) {
  // Each row names the reader, the two stored kinds and the answer. The location tells which check
  // refused: V8_2 rejects target kind 9 at 33, the base reader at 233. Source kind 11 is refused
  // by the two older generations and accepted by V8_2.
  struct Case {
    const char* what;
    StatementsGet get;
    std::uint8_t targetKind, sourceKind;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"target kind 9", gen_Y5AssignmentStatementsGetV8_2, 9, 4, RES_INVALID_VALUE, 33},
      {"target kind 10", gen_Y5AssignmentStatementsGetV8_2, 10, 4, RES_INVALID_VALUE, 32},
      {"target kind 11", gen_Y5AssignmentStatementsGetV8_2, 11, 4, RES_INVALID_VALUE, 31},
      {"target kind 12", gen_Y5AssignmentStatementsGetV8_2, 12, 4, RES_INVALID_VALUE, 34},
      {"source kind 9", gen_Y5AssignmentStatementsGetV8_2, 0, 9, RES_INVALID_VALUE, 91},
      {"source kind 10", gen_Y5AssignmentStatementsGetV8_2, 0, 10, RES_INVALID_VALUE, 90},
      {"source kind 200", gen_Y5AssignmentStatementsGetV8_2, 0, 200, RES_INVALID_VALUE, 92},
      {"source kind 11, base", gen_Y5AssignmentStatementsGet, 0, 11, RES_INVALID_VALUE, 293},
      {"source kind 11, V7_1", gen_Y5AssignmentStatementsGetV7_1, 0, 11, RES_INVALID_VALUE, 293},
      {"source kind 11, V8_2: its own resource", gen_Y5AssignmentStatementsGetV8_2, 0, 11, RES_LAST_STATEMENT, 114},
      {"target kind 9, base", gen_Y5AssignmentStatementsGet, 9, 4, RES_INVALID_VALUE, 233},
      {"textual reference without connection", gen_Y5AssignmentStatementsGetV8_2, 0, 8, RES_DB_INCONSISTENT, 74},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh action per case keeps the walk to a single statement; it is deleted with all it
    // holds at the end of the loop.
    const std::uint64_t owner = made(srv_ActionCreate, s.end, 0);
    const std::uint64_t st = made(srv_AssignStateCreate, owner, 0);
    const std::uint64_t target = operand(st, 0, c.targetKind);
    // Only a target of kind 0 is wired to V1, so that in those rows the answer depends on the
    // source. The sources stay unconnected, which is the very point of the row with kind 8.
    if (c.targetKind == 0) tvtest::wire(v1, target);
    const std::uint64_t source = operand(st, target, c.sourceKind);
    OutY5AssignmentStatement out{};
    tvtest::Word w = read(c.get(MODE_FIRST, owner, &out, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, c.code);
    EXPECT_EQ(w.location, c.location);
    if (c.code == RES_LAST_STATEMENT) {
      EXPECT_EQ(v(out.source.object), source);
      EXPECT_EQ(v(out.source.resourcePresent), 0);
      EXPECT_EQ(out.sourceValue[0], '\0') << "kind 11 never has a value text";
    }
    {
      tvtest::Tx tx;
      ASSERT_EQ(read(srv_LEleDeepDelete(tx.h(), owner)).id, 0u);
      tx.commit();
    }
  }

  // A textual reference's connection of another type.
  const std::uint64_t st = made(srv_AssignStateCreate, action, 0);
  const std::uint64_t target = operand(st, 0, 8);
  // An operand of kind 8 receives an ordinary connection from a global variable here, so the type
  // of the connection is refused, at location 28, and not its absence, which gives 74.
  tvtest::wire(v1, target);
  constant(st, target, "1");
  // A failed statement leaves the walk past it.
  const Statement next = statement(st, v1, 0, "2");
  OutY5AssignmentStatement out{};
  tvtest::Word w = read(gen_Y5AssignmentStatementsGetV8_2(MODE_FIRST, action, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 28);
  // The position moves on before the error is returned: MODE_NEXT yields the second statement, so
  // a caller can report a bad statement and continue.
  ASSERT_EQ(read(gen_Y5AssignmentStatementsGetV8_2(MODE_NEXT, action, &out, TV_OWN_TRANSACTION)).id,
            RES_LAST_STATEMENT);
  EXPECT_EQ(out.statementId, next.id);

  // Start objects of other kinds; a refused MODE_FIRST leaves no walk to go on with.
  OutY5Comparison cmp{};
  // The calls sit in the initializer, and a braced list is evaluated from left to right. The row
  // "then MODE_NEXT" therefore runs right after the refused MODE_FIRST of the same generation;
  // moving rows would change what is tested. The null record row passes an action, yet gets 130
  // and not 2: the record is checked before the start object.
  struct Refusal {
    const char* what;
    tvtest::Word got;
    std::uint32_t code;
    std::uint16_t location;
  } refusals[] = {
      {"statements of a step", read(gen_Y5AssignmentStatementsGetV7_1(MODE_FIRST, s.start, &out, TV_OWN_TRANSACTION)),
       RES_NOT_ACTION, 2},
      {"then MODE_NEXT", read(gen_Y5AssignmentStatementsGetV7_1(MODE_NEXT, action, &out, TV_OWN_TRANSACTION)),
       RES_INVALID_VALUE, 130},
      {"comparisons of an action", read(gen_Y5ComparisonsGetV8_2(MODE_FIRST, action, &cmp, TV_OWN_TRANSACTION)),
       RES_NOT_BOOLEAN_EXPRESSION, 2},
      {"null record", read(gen_Y5ComparisonsGet(MODE_FIRST, action, nullptr, TV_OWN_TRANSACTION)), RES_INVALID_VALUE,
       130},
      {"unknown mode", read(gen_Y5AssignmentStatementsGet(5, action, &out, TV_OWN_TRANSACTION)), RES_INVALID_VALUE,
       130},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(r.got.id, r.code);
    EXPECT_EQ(r.got.location, r.location);
  }
}

// Names match whole and in upper case only: "mul" and "MULT" give 21. A function without an
// operator sign, such as ABS, is still found, but with an empty text, so found and text must be
// read together.
TEST(StandardFunctions, OperatorTextsByName) {
  struct Case {
    const char* name;
    std::uint64_t answer;
    const char* text;  // null: the buffer stays as it was
  } cases[] = {{"MUL", 0, "*"},  {"NAND", 0, "NAND"}, {"NE", 0, "<>"}, {"GE", 0, ">="}, {"ABS", 0, ""},
               {"SQRT", 0, ""},  {"NEG", 0, ""},      {"mul", 21, nullptr}, {"MULT", 21, nullptr},
               {"", 21, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char text[11];
    std::memset(text, 'x', sizeof text);
    // Both start at -1 so that it shows that the call writes them in either case: value becomes 0,
    // and found becomes 1 or 0.
    std::int32_t value = -1, found = -1;
    EXPECT_EQ(talvex::gen::StandardFunctionOperatorGet(0xFFFF, c.name, text, &value, &found), c.answer);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(found, c.text ? 1 : 0);
    // On an unknown name the buffer keeps its "x" filling, so a caller must not read the text
    // without looking at the answer first.
    if (c.text) EXPECT_STREQ(text, c.text);
    else EXPECT_EQ(text[0], 'x');
  }
}

}  // namespace
}  // namespace sfc_statements_test
