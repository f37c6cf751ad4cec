// The logic-element readers: depth-first walks with one position per level,
// the texts of operands, statements and comparisons, function invocations,
// the older record generations and the refusals.
#include <cstring>
#include <string>
#include <vector>

#include <morrin.h>
#include <morrin/sfc/sfc_elements.h>
#include <quassel.h>
#include <records/comparison.h>
#include <records/ctrl_module.h>
#include <records/project.h>
#include <records/block_type.h>
#include <records/para_type.h>
#include <morrin/sfc/sfc_tree.h>
#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <morrin/core/udas.h>
#include <morrin/sfc/sfc_tree.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/paras.h"
#include "support/sfc.h"
#include "support/sfc_functions.h"
#include "support/sfc_logic.h"

namespace logic_readers_test {
namespace {

using tvtest::read;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// One delivered child.
struct Seen {
  std::int32_t code;
  std::uint64_t id;
  std::uint32_t result;
  int depth;
};

class LogicReaders : public tvtest::ParaChart {
 protected:
  void SetUp() override {
    ParaChart::SetUp();
    sfc = tvtest::makeSfcChart(plant.cpu, "S1");
    std::uint64_t program = 0;
    {
      tvtest::Tx tx(TM_READ);
      ASSERT_EQ(read(dots_RepresentativeIdGet2(tx.h(), plant.cpu, TMS_REPRESENTATIVE_PROGRAM, &program)).id, 0u);
    }
    g1 = tvtest::makeGlobalVar(program, "G1", SRV_DT_INT);
    // Step: action 1 holds "G1" := 5.
    action = tvtest::addAction(sfc.start, 2);
    statement = tvtest::addStatement(action, 3);
    left = tvtest::addVariable(sfc.body, statement, 1, SRV_DT_INT, g1);
    right = tvtest::addConstant(sfc.body, statement, SRV_DT_INT, "5");
    // Transition: B1.OUT > 3 with a stored comment.
    condition = tvtest::addCondition(sfc.transition);
    expression = tvtest::addExpression(condition, 1, 9);
    comparison = tvtest::addComparison(expression, 2, 4);
    out = tvtest::addVariable(sfc.body, comparison, 0, SRV_DT_REAL, b1Out);
    three = tvtest::addConstant(sfc.body, comparison, SRV_DT_REAL, "3.5");
    tvtest::setComment(comparison, "Level|high");
  }

  // Walks the children of parent depth first with sfc_LEleGetV8_2, one
  // position per level, records every child and checks that each level ends
  // with RES_LAST_ITEM and then RES_NO_ITEM with its position written back.
  void walk(std::uint64_t parent, int depth, std::vector<Seen>* seen, std::vector<OutLEleV8_2>* records) {
    std::uint64_t position = 0;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      OutLEleV8_2 rec;
      std::int32_t code = -1;
      tvtest::Word w = read(sfc_LEleGetV8_2(mode, 0, parent, 0, &code, &rec, &position, 0, kOwn));
      if (w.id == RES_NO_ITEM) {
        EXPECT_EQ(code, -1);
        EXPECT_NE(mode, MODE_FIRST) << "a parent without children where children were expected";
        return;
      }
      ASSERT_TRUE(w.id == RES_OK || w.id == RES_LAST_ITEM) << std::hex << w.id << " at " << std::dec << w.location;
      seen->push_back({code, rec.id, w.id, depth});
      records->push_back(rec);
      bool leaf = code == LEK_PRIM_EXPR && rec.u.operand.subKind != 11;
      if (!leaf) walk(rec.id, depth + 1, seen, records);
      if (w.id == RES_LAST_ITEM) {
        // A further MODE_NEXT answers RES_NO_ITEM and leaves the record zero.
        OutLEleV8_2 after;
        std::memset(&after, 0x5A, sizeof after);
        std::int32_t unchanged = 77;
        EXPECT_EQ(read(sfc_LEleGetV8_2(MODE_NEXT, 0, parent, 0, &unchanged, &after, &position, 0, kOwn)).id,
                  RES_NO_ITEM);
        EXPECT_EQ(unchanged, 77);
        EXPECT_EQ(after.id, 0u);
        EXPECT_EQ(after.u.raw[0] | after.u.raw[500] | after.u.raw[1039], 0);
        return;
      }
    }
  }

  tvtest::SfcChart sfc;
  std::uint64_t g1 = 0, action = 0, statement = 0, left = 0, right = 0;
  std::uint64_t condition = 0, expression = 0, comparison = 0, out = 0, three = 0;
};

TEST_F(LogicReaders, DepthFirstWalkOfAStepAndATransition) {
  std::vector<Seen> seen;
  std::vector<OutLEleV8_2> recs;
  walk(sfc.start, 0, &seen, &recs);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].code, LEK_ACTION);
  EXPECT_EQ(seen[0].id, action);
  EXPECT_EQ(recs[0].u.action.attribute, 2u);
  EXPECT_EQ(seen[1].code, LEK_ASSIGNMENT_STATEMENT);
  EXPECT_EQ(recs[1].u.statement.attribute, 3u);
  EXPECT_EQ(recs[1].u.statement.generated, 1u);
  EXPECT_STREQ(recs[1].u.statement.osComment, "G1 := 5");
  EXPECT_STREQ(recs[1].u.statement.osComment2, "G1 := 5");  // a global variable's path is its symbol
  // The assigned global variable, then the constant.
  EXPECT_EQ(seen[2].code, LEK_PRIM_EXPR);
  EXPECT_EQ(seen[2].id, left);
  EXPECT_EQ(seen[2].result, RES_OK);
  EXPECT_EQ(recs[2].u.operand.subKind, 1u);
  EXPECT_STREQ(recs[2].u.operand.text, "G1");
  EXPECT_EQ(recs[2].u.operand.dataType, static_cast<std::uint32_t>(SRV_DT_INT));
  EXPECT_EQ(recs[2].u.operand.attr156, 7u);
  EXPECT_EQ(recs[2].u.operand.attr154, 300u);
  EXPECT_EQ(seen[3].id, right);
  EXPECT_EQ(seen[3].result, RES_LAST_ITEM);
  EXPECT_EQ(recs[3].u.operand.subKind, 4u);
  EXPECT_STREQ(recs[3].u.operand.text, "5");
  EXPECT_EQ(recs[3].u.operand.dataType, static_cast<std::uint32_t>(SRV_DT_INT));

  seen.clear();
  recs.clear();
  walk(sfc.transition, 0, &seen, &recs);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].code, LEK_CONDITION);
  EXPECT_EQ(seen[0].id, condition);
  EXPECT_EQ(seen[1].code, LEK_BOOLEAN_EXPRESSION);
  EXPECT_EQ(recs[1].u.boolean.first, 1u);
  EXPECT_EQ(recs[1].u.boolean.second, 9u);
  EXPECT_EQ(seen[2].code, LEK_COMPARISON);
  EXPECT_EQ(recs[2].u.comparison.op, 2u);
  EXPECT_EQ(recs[2].u.comparison.attribute, 4u);
  // The stored comment, in the operator station's separators, twice.
  EXPECT_EQ(recs[2].u.comparison.generated, 0u);
  EXPECT_STREQ(recs[2].u.comparison.text, "Level\nhigh");
  EXPECT_STREQ(recs[2].u.comparison.text2, "Level\nhigh");
  EXPECT_EQ(seen[3].code, LEK_PRIM_EXPR);
  EXPECT_EQ(recs[3].u.operand.subKind, 0u);
  EXPECT_EQ(std::string(recs[3].u.operand.text), "C1\\B1.OUT");
  EXPECT_EQ(recs[3].u.operand.dataType, static_cast<std::uint32_t>(SRV_DT_REAL));
  EXPECT_EQ(recs[3].u.operand.otherCpu, 0u);
  EXPECT_EQ(recs[4].u.operand.subKind, 4u);

  // Without the stored comment both texts are generated.
  tvtest::setComment(comparison, "");
  OutLEleV8_2 rec{};
  std::int32_t code = -1;
  std::uint64_t position = 0;
  ASSERT_EQ(read(sfc_LEleGetV8_2(MODE_FIRST, 0, expression, 0, &code, &rec, &position, 0, kOwn)).id, RES_LAST_ITEM);
  EXPECT_EQ(code, LEK_COMPARISON);
  EXPECT_EQ(rec.u.comparison.generated, 1u);
  EXPECT_EQ(std::string(rec.u.comparison.text), "B1.OUT > " + std::string(recs[4].u.operand.text));
  EXPECT_EQ(std::string(rec.u.comparison.text2), "C1\\B1.OUT > " + std::string(recs[4].u.operand.text));
}

// One child read with a generation's reader; the record as bytes.
struct Read {
  std::uint32_t id = 0;
  std::uint16_t location = 0;
  std::int32_t code = -1;
  std::vector<std::uint8_t> bytes;
  std::uint64_t position = 0;
  std::string text(std::size_t at) const { return reinterpret_cast<const char*>(bytes.data() + at); }
  std::uint32_t u32(std::size_t at) const {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  }
};

enum class G { Base, V5_1, V6_0, V7_0, V7_1, V8_2 };

Read readOne(G g, std::uint64_t parent, std::int32_t mode = MODE_FIRST, std::uint64_t position = 0,
             std::int32_t valueTextMode = 0, std::uint64_t instance = 0, std::int32_t longOsComment = 0) {
  Read r;
  r.position = position;
  std::uint64_t w = 0;
  switch (g) {
    case G::Base: {
      OutLEle o;
      w = sfc_LEleGet(mode, parent, &r.code, &o, &r.position, valueTextMode, kOwn);
      r.bytes.assign(reinterpret_cast<std::uint8_t*>(&o), reinterpret_cast<std::uint8_t*>(&o) + sizeof o);
      break;
    }
    case G::V5_1: {
      OutLEle o;
      w = sfc_LEleGetV5_1(mode, parent, &r.code, &o, &r.position, valueTextMode, kOwn);
      r.bytes.assign(reinterpret_cast<std::uint8_t*>(&o), reinterpret_cast<std::uint8_t*>(&o) + sizeof o);
      break;
    }
    case G::V6_0: {
      OutLEleV6_0 o;
      w = sfc_LEleGetV6_0(mode, instance, parent, &r.code, &o, &r.position, valueTextMode, kOwn);
      r.bytes.assign(reinterpret_cast<std::uint8_t*>(&o), reinterpret_cast<std::uint8_t*>(&o) + sizeof o);
      break;
    }
    case G::V7_0: {
      OutLEleV7_0 o;
      w = sfc_LEleGetV7_0(mode, instance, parent, &r.code, &o, &r.position, valueTextMode, kOwn);
      r.bytes.assign(reinterpret_cast<std::uint8_t*>(&o), reinterpret_cast<std::uint8_t*>(&o) + sizeof o);
      break;
    }
    case G::V7_1: {
      OutLEleV7_1 o;
      w = sfc_LEleGetV7_1(mode, instance, parent, longOsComment, &r.code, &o, &r.position, valueTextMode, kOwn);
      r.bytes.assign(reinterpret_cast<std::uint8_t*>(&o), reinterpret_cast<std::uint8_t*>(&o) + sizeof o);
      break;
    }
    case G::V8_2: {
      OutLEleV8_2 o;
      w = sfc_LEleGetV8_2(mode, instance, parent, longOsComment, &r.code, &o, &r.position, valueTextMode, kOwn);
      r.bytes.assign(reinterpret_cast<std::uint8_t*>(&o), reinterpret_cast<std::uint8_t*>(&o) + sizeof o);
      break;
    }
  }
  tvtest::Word word = read(w);
  r.id = word.id;
  r.location = word.location;
  return r;
}

TEST_F(LogicReaders, InterleavedWalksKeepTheirOwnOrder) {
  std::uint64_t a = 0, b = 0;
  std::int32_t code = 0;
  OutLEleV8_2 rec{};
  std::vector<std::uint64_t> fromStatement, fromComparison;
  std::uint32_t ra = 0, rb = 0;
  for (std::int32_t mode = MODE_FIRST; ra != RES_LAST_ITEM || rb != RES_LAST_ITEM; mode = MODE_NEXT) {
    if (ra != RES_LAST_ITEM) {
      ra = read(sfc_LEleGetV8_2(mode, 0, statement, 0, &code, &rec, &a, 0, kOwn)).id;
      fromStatement.push_back(rec.id);
    }
    if (rb != RES_LAST_ITEM) {
      rb = read(sfc_LEleGetV8_2(mode, 0, comparison, 0, &code, &rec, &b, 0, kOwn)).id;
      fromComparison.push_back(rec.id);
    }
    ASSERT_LE(fromStatement.size(), 2u);
  }
  EXPECT_EQ(fromStatement, (std::vector<std::uint64_t>{left, right}));
  EXPECT_EQ(fromComparison, (std::vector<std::uint64_t>{out, three}));
}

TEST_F(LogicReaders, ConstantValueTexts) {
  // BOOL constants read as TRUE or FALSE by their first character, before any
  // enumeration.
  std::uint64_t st = tvtest::addStatement(action, 1);
  struct Case {
    const char* stored;
    const char* shown;
  };
  std::vector<std::uint64_t> bools;
  const Case cases[] = {{"false", "FALSE"}, {"0", "FALSE"}, {"FALSE", "FALSE"}, {"TRUE", "TRUE"}, {"1", "TRUE"}};
  for (const Case& k : cases) bools.push_back(tvtest::addConstant(sfc.body, st, SRV_DT_BOOL, k.stored));
  std::uint64_t position = 0;
  for (std::size_t i = 0; i < bools.size(); ++i) {
    for (std::int32_t mode : {0, 1, 2}) {
      std::uint64_t p = position;
      Read r = readOne(G::V8_2, st, i ? MODE_NEXT : MODE_FIRST, p, mode);
      ASSERT_TRUE(r.id == RES_OK || r.id == RES_LAST_ITEM) << r.id;
      EXPECT_EQ(r.u32(8), 4u);
      EXPECT_EQ(r.text(16), cases[i].shown) << cases[i].stored << " mode " << mode;
      EXPECT_EQ(r.u32(532), static_cast<std::uint32_t>(SRV_DT_BOOL));
      if (mode == 2) position = r.position;
    }
  }
}

TEST_F(LogicReaders, EnumerationTextsByMode) {
  // An INT constant bound to an enumeration type whose value 1 shows "Running".
  char project[25] = {};
  {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectRead(tx.h(), plant.project, &r)).id, 0u);
    talvex::rec::project::name.get(r, project, sizeof project);
  }
  std::uint64_t pool = 0, second = 0, third = 0, folder = 0, type = 0, on = 0;
  ASSERT_EQ(read(gl_GlobalDeclCreate(project, &pool, &second, &third, kOwn)).id, 0u);
  ASSERT_EQ(read(gl_EnumTypesCreate(pool, &folder, kOwn)).id, 0u);
  ASSERT_EQ(read(gl_EnumTypeCreate(folder, "Mode", &type, kOwn)).id, 0u);
  char onName[17] = "On", onValue[257] = "1";
  ASSERT_EQ(read(gl_EnumValueCreate(type, onName, onValue, &on, kOwn)).id, 0u);
  ASSERT_EQ(read(gl_EnumTypeDisplayValueSet(on, "Running", kOwn)).id, 0u);
  // B1.IN2 (INT) bound to it, assigned the constant 1.
  {
    tvtest::Tx tx;
    std::uint64_t attr = 0;
    ASSERT_EQ(read(srv_UdaAdd(tx.h(), b1In2, "Y5_enum", "Mode", &attr, 1, 0)).id, 0u);
    tx.commit();
  }
  std::uint64_t st = tvtest::addStatement(action, 1);
  tvtest::addVariable(sfc.body, st, 0, SRV_DT_INT, b1In2);
  std::uint64_t value = tvtest::addConstant(sfc.body, st, SRV_DT_INT, "1");
  std::uint64_t position = 0;
  std::int32_t code = 0;
  OutLEleV8_2 first{};
  ASSERT_EQ(read(sfc_LEleGetV8_2(MODE_FIRST, 0, st, 0, &code, &first, &position, 1, kOwn)).id, RES_OK);
  auto valueRead = [&](G g, std::int32_t mode) { return readOne(g, st, MODE_NEXT, position, mode); };
  EXPECT_EQ(valueRead(G::V8_2, 1).u32(0), static_cast<std::uint32_t>(value));
  EXPECT_EQ(valueRead(G::V8_2, 0).text(16), "1");
  EXPECT_EQ(valueRead(G::V8_2, 1).text(16), "Running");
  EXPECT_EQ(valueRead(G::V8_2, 2).text(16), "1");  // enumerations only for BOOL
  EXPECT_EQ(valueRead(G::V5_1, 1).text(16), "Running");
  EXPECT_EQ(valueRead(G::Base, 7).text(16), "Running");  // the base reader's flag
  // The operator station's text shows it too in mode 1.
  EXPECT_EQ(readOne(G::V8_2, action, MODE_NEXT, readOne(G::V8_2, action).position, 1).text(12), "B1.IN2 := Running");
  // A mode outside 0 to 2 refuses a constant and leaves the position.
  for (G g : {G::V5_1, G::V6_0, G::V7_0, G::V7_1, G::V8_2}) {
    Read r = readOne(g, st, MODE_NEXT, position, 3);
    EXPECT_EQ(r.id, RES_INVALID_VALUE);
    EXPECT_EQ(r.position, position);
    EXPECT_EQ(r.code, -1);
  }
  // Not refused where no constant is read.
  EXPECT_EQ(readOne(G::V8_2, sfc.start, MODE_FIRST, 0, 3).id, RES_LAST_ITEM);
}

TEST_F(LogicReaders, TextualReferenceShowsItsText) {
  std::uint64_t st = tvtest::addStatement(action, 1);
  std::uint64_t ref = tvtest::addTextRef(sfc.body, st, SRV_DT_REAL, "Plant\\Tank.Level");
  for (G g : {G::V6_0, G::V7_0, G::V7_1, G::V8_2}) {
    Read r = readOne(g, st);
    ASSERT_EQ(r.id, RES_LAST_ITEM);
    EXPECT_EQ(r.u32(0), static_cast<std::uint32_t>(ref));
    EXPECT_EQ(r.u32(12), 1u);  // marker
    EXPECT_EQ(r.text(16), "Plant\\Tank.Level");
    EXPECT_EQ(r.u32(532), 0u);
  }
}

TEST_F(LogicReaders, OlderGenerationsOfTheSameElements) {
  // A statement: the generations from 7.0 on carry the texts.
  for (G g : {G::Base, G::V5_1, G::V6_0, G::V7_0, G::V7_1, G::V8_2}) {
    Read r = readOne(g, action);
    ASSERT_EQ(r.id, RES_LAST_ITEM);
    EXPECT_EQ(r.code, LEK_ASSIGNMENT_STATEMENT);
    EXPECT_EQ(r.u32(8), 3u);
    bool texts = g == G::V7_0 || g == G::V7_1 || g == G::V8_2;
    EXPECT_EQ(r.text(12), texts ? "G1 := 5" : "") << static_cast<int>(g);
    if (texts) {
      EXPECT_EQ(r.u32(1040), 1u);
    }
    EXPECT_EQ(r.bytes.size(), g == G::V6_0 ? 544u : (g == G::Base || g == G::V5_1) ? 576u : 1048u);
  }
  // A comparison with its stored text: one text before 7.0.
  for (G g : {G::Base, G::V5_1, G::V6_0, G::V7_0, G::V7_1, G::V8_2}) {
    Read r = readOne(g, expression);
    ASSERT_EQ(r.id, RES_LAST_ITEM);
    EXPECT_EQ(r.u32(8), 2u);
    EXPECT_EQ(r.u32(12), 4u);
    EXPECT_EQ(r.text(16), "Level\nhigh");
    bool two = g == G::V7_0 || g == G::V7_1 || g == G::V8_2;
    if (two) {
      EXPECT_EQ(r.text(529), "Level\nhigh");
      EXPECT_EQ(r.u32(1044), 0u);
    }
  }
  // A parameter operand: the base readers name block and parameter apart and
  // put the type of the block at +568.
  for (G g : {G::Base, G::V5_1}) {
    Read r = readOne(g, comparison);
    ASSERT_EQ(r.id, RES_OK);
    EXPECT_EQ(r.u32(8), 0u);
    EXPECT_EQ(r.text(16), "C1");  // the chart the block lies in
    EXPECT_EQ(r.text(273), "B1");
    EXPECT_EQ(r.text(296), "OUT");
    EXPECT_EQ(r.u32(556), static_cast<std::uint32_t>(SRV_DT_REAL));
    EXPECT_EQ(r.u32(568), static_cast<std::uint32_t>(pid));
  }
  // The other-CPU fields of 7.1 sit at +540 and +544; 7.0 has none.
  Read v71 = readOne(G::V7_1, comparison);
  EXPECT_EQ(v71.text(16), "C1\\B1.OUT");
  EXPECT_EQ(v71.u32(540), 0u);
}

TEST_F(LogicReaders, BaseReadersPutTheEnclosingChartsInFront) {
  std::uint64_t outer = tvtest::makeChart(plant.cpu, "Outer");
  std::uint64_t inner = tvtest::makeChart(plant.cpu, "Inner", outer);
  std::uint64_t block = tvtest::makeBlock(inner, pid, "BX");
  std::uint64_t para = tvtest::paraOf(block, "OUT");
  std::uint64_t st = tvtest::addStatement(action, 1);
  tvtest::addVariable(sfc.body, st, 0, SRV_DT_REAL, para);
  for (G g : {G::Base, G::V5_1}) {
    Read r = readOne(g, st);
    ASSERT_EQ(r.id, RES_LAST_ITEM) << r.location;
    EXPECT_EQ(r.text(16), "Outer\\Inner");
    EXPECT_EQ(r.text(273), "BX");
    EXPECT_EQ(r.text(296), "OUT");
  }
  EXPECT_EQ(readOne(G::V8_2, st).text(16), "Outer\\Inner\\BX.OUT");
}

TEST_F(LogicReaders, BaseReadersOnGlobalVariablesAndTheChartItself) {
  std::uint64_t st = tvtest::addStatement(action, 1);
  tvtest::addVariable(sfc.body, st, 3, SRV_DT_BOOL, sfc.body);  // the SFC chart's own enable
  Read chartItself = readOne(G::Base, st);
  ASSERT_EQ(chartItself.id, RES_LAST_ITEM) << chartItself.location;
  EXPECT_EQ(chartItself.text(16), "S1");
  EXPECT_EQ(chartItself.text(39), "EN");
  EXPECT_EQ(chartItself.u32(556), 1u);
  Read v82 = readOne(G::V8_2, st);
  EXPECT_EQ(v82.text(16), "S1");
  EXPECT_EQ(v82.u32(532), 1u);
  // The global variable of the first statement: its symbol and data type.
  Read global = readOne(G::V5_1, statement);
  ASSERT_EQ(global.id, RES_OK) << global.location;
  EXPECT_EQ(global.u32(8), 1u);
  EXPECT_EQ(global.text(16), "G1");
  EXPECT_EQ(global.u32(556), static_cast<std::uint32_t>(SRV_DT_INT));
  EXPECT_EQ(global.text(273), "");
}

TEST_F(LogicReaders, StoredCommentLongerThanItsField) {
  // A stored comment longer than the field: 512 bytes of it, ended.
  std::string comment(70000, 'c');
  comment.resize(0xFFFF);
  tvtest::setComment(comparison, comment);
  for (G g : {G::Base, G::V6_0, G::V8_2}) {
    Read c = readOne(g, expression);
    ASSERT_EQ(c.id, RES_LAST_ITEM);
    EXPECT_EQ(c.text(16), std::string(512, 'c'));
  }
}

TEST_F(LogicReaders, Refusals) {
  std::uint64_t jixChart = chart;  // C1 holds no SFC body
  struct Case {
    G g;
    std::uint64_t parent;
    std::uint32_t code;
  };
  const Case cases[] = {
      {G::V7_1, left, RES_WRONG_SFC_ELEMENT}, {G::V6_0, left, RES_WRONG_SFC_ELEMENT},
      {G::Base, left, RES_WRONG_SFC_ELEMENT}, {G::V5_1, left, RES_WRONG_SFC_ELEMENT},
      {G::V8_2, jixChart, RES_NOT_SFC},       {G::V7_0, jixChart, RES_NOT_SFC},
      {G::V8_2, plant.cpu, RES_WRONG_CONTAINER}, {G::Base, sfc.sequence, RES_WRONG_CONTAINER},
      {G::V7_1, b1Out, RES_WRONG_CONTAINER},
  };
  for (const Case& k : cases) {
    Read r = readOne(k.g, k.parent, MODE_FIRST, 0x77);
    EXPECT_EQ(r.id, k.code) << static_cast<int>(k.g) << " " << k.parent;
    EXPECT_EQ(r.position, 0x77u);
    EXPECT_EQ(r.code, -1);
  }
  // Null records and outputs.
  std::int32_t code = 0;
  std::uint64_t position = 0;
  OutLEleV8_2 rec{};
  EXPECT_EQ(read(sfc_LEleGetV8_2(MODE_FIRST, 0, action, 0, nullptr, &rec, &position, 0, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(sfc_LEleGetV8_2(MODE_FIRST, 0, action, 0, &code, nullptr, &position, 0, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(sfc_LEleGetV8_2(MODE_FIRST, 0, action, 0, &code, &rec, nullptr, 0, kOwn)).id, RES_INVALID_VALUE);
  // An operand without its connection is an inconsistency.
  std::uint64_t st = tvtest::addStatement(action, 1);
  tvtest::addOperand(sfc.body, st, 0, SRV_DT_REAL);
  EXPECT_EQ(readOne(G::V8_2, st).id, RES_DB_INCONSISTENT);
  EXPECT_EQ(readOne(G::Base, st).id, RES_DB_INCONSISTENT);
}

TEST_F(LogicReaders, ChartAndSequenceParentsGiveTheirActions) {
  std::uint64_t chartAction = tvtest::addAction(sfc.body, 5);
  std::uint64_t seqAction = tvtest::addAction(sfc.sequence, 6);
  Read r = readOne(G::V8_2, sfc.chart);
  EXPECT_EQ(r.id, RES_LAST_ITEM);
  EXPECT_EQ(r.u32(0), static_cast<std::uint32_t>(chartAction));
  r = readOne(G::V7_0, sfc.sequence);
  EXPECT_EQ(r.id, RES_LAST_ITEM);  // the topology of the sequence is skipped
  EXPECT_EQ(r.u32(0), static_cast<std::uint32_t>(seqAction));
  EXPECT_EQ(r.u32(8), 6u);
  // A parent without children: RES_NO_ITEM at once, the record zero.
  std::uint64_t empty = tvtest::addAction(sfc.end, 1);
  r = readOne(G::V8_2, empty, MODE_FIRST, 0);
  EXPECT_EQ(r.id, RES_NO_ITEM);
  EXPECT_EQ(r.code, -1);
  EXPECT_EQ(r.u32(0), 0u);
}

class FunctionInvocations : public LogicReaders {
 protected:
  void SetUp() override {
    LogicReaders::SetUp();
    lib = tvtest::makeFunctionLibrary(plant.project, plant.cpu);
    // G1 := ADD(..) with the second pin a nested call of MUL.
    std::uint64_t st = tvtest::addStatement(action, 1);
    call = tvtest::addInvocation(sfc.body, sfc.sequence, st, "SR1", lib.modules.at("ADD"));
    nested = tvtest::addNestedInvocation(sfc.body, call, 1, lib.modules.at("MUL"));
    callStatement = st;
  }
  tvtest::FunctionLibrary lib;
  tvtest::Invocation call, nested;
  std::uint64_t callStatement = 0;
};

TEST_F(FunctionInvocations, WalkThroughACallAndItsPins) {
  Read op = readOne(G::V8_2, callStatement);
  ASSERT_EQ(op.id, RES_LAST_ITEM);
  EXPECT_EQ(op.u32(8), 11u);
  EXPECT_EQ(op.text(16), "SR1");
  // Under the subroutine operand: the copy of ADD.
  OutLEleV8_2 rec{};
  std::int32_t code = -1;
  std::uint64_t position = 0;
  ASSERT_EQ(read(sfc_LEleGetV8_2(MODE_FIRST, 0, call.operand, 0, &code, &rec, &position, 0, kOwn)).id, RES_LAST_ITEM);
  EXPECT_EQ(code, LEK_CTRL_MODULE_COPY);
  EXPECT_EQ(rec.id, call.copy);
  EXPECT_EQ(rec.u.module.found, 1u);
  EXPECT_EQ(rec.u.module.notFound, 0u);
  EXPECT_STREQ(rec.u.module.typeName, "ADD");
  EXPECT_STREQ(rec.u.module.operatorText, "+");
  EXPECT_EQ(rec.u.module.blockType, lib.modules.at("ADD"));
  EXPECT_STREQ(rec.u.module.name, "ADD1");
  // Under the copy its pins, in order.
  position = 0;
  std::vector<std::string> pins;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = read(sfc_LEleGetV8_2(mode, 0, call.copy, 0, &code, &rec, &position, 0, kOwn)).id;
    if (e == RES_NO_ITEM) break;
    ASSERT_TRUE(e == RES_OK || e == RES_LAST_ITEM) << e;
    EXPECT_EQ(code, LEK_CTRL_VARIABLE_COPY);
    EXPECT_EQ(rec.u.variable.attribute996, 6u);
    EXPECT_EQ(rec.u.variable.attribute538, 5u);
    EXPECT_STREQ(rec.u.variable.text1, "first");
    pins.push_back(rec.u.variable.name);
  }
  EXPECT_EQ(pins, (std::vector<std::string>{"IN1", "IN2", "OUT"}));
  // Under a pin its operand as the last child, then nothing.
  position = 0;
  ASSERT_EQ(read(sfc_LEleGetV8_2(MODE_FIRST, 0, call.pins[0], 0, &code, &rec, &position, 0, kOwn)).id, RES_LAST_ITEM);
  EXPECT_EQ(code, LEK_PRIM_EXPR);
  EXPECT_EQ(rec.id, call.pinOperands[0]);
  EXPECT_EQ(rec.u.operand.subKind, 10u);
  EXPECT_EQ(read(sfc_LEleGetV8_2(MODE_NEXT, 0, call.pins[0], 0, &code, &rec, &position, 0, kOwn)).id, RES_NO_ITEM);
  // The second pin's operand calls MUL: under it the nested copy.
  position = 0;
  ASSERT_EQ(read(sfc_LEleGetV8_2(MODE_FIRST, 0, call.pinOperands[1], 0, &code, &rec, &position, 0, kOwn)).id,
            RES_LAST_ITEM);
  EXPECT_EQ(code, LEK_CTRL_MODULE_COPY);
  EXPECT_EQ(rec.id, nested.copy);
  EXPECT_STREQ(rec.u.module.typeName, "MUL");
  EXPECT_STREQ(rec.u.module.operatorText, "*");
  // Older readers know no invocations.
  EXPECT_EQ(readOne(G::V7_1, call.operand).id, RES_WRONG_SFC_ELEMENT);
  EXPECT_EQ(readOne(G::V7_1, call.copy).id, RES_WRONG_CONTAINER);
}

TEST_F(FunctionInvocations, UnknownFunctionTypeReadsNotFound) {
  std::uint64_t st = tvtest::addStatement(action, 1);
  tvtest::Invocation other = tvtest::addInvocation(sfc.body, sfc.sequence, st, "SR2", lib.command);
  OutLEleV8_2 rec{};
  std::int32_t code = -1;
  std::uint64_t position = 0;
  ASSERT_EQ(read(sfc_LEleGetV8_2(MODE_FIRST, 0, other.operand, 0, &code, &rec, &position, 0, kOwn)).id,
            RES_LAST_ITEM);
  EXPECT_STREQ(rec.u.module.typeName, "CMD1");
  EXPECT_EQ(rec.u.module.found, 0u);
  EXPECT_EQ(rec.u.module.notFound, 1u);
  EXPECT_EQ(rec.u.module.blockType, 0u);
  // A subroutine name is used once per sequence.
  std::uint64_t operand = tvtest::addOperand(sfc.body, st, 11, 2), sub = 0;
  tvtest::Tx tx;
  EXPECT_EQ(read(srv_SubRoutineCreate(tx.h(), sfc.sequence, operand, "SR2", &sub)).id, RES_SUBROUTINE_NAME_USED);
}

TEST_F(FunctionInvocations, FunctionTypeCacheIsKeptAndChecked) {
  auto copyOfAdd = [&] {
    OutLEleV8_2 rec{};
    std::int32_t code = -1;
    std::uint64_t position = 0;
    EXPECT_EQ(read(sfc_LEleGetV8_2(MODE_FIRST, 0, call.operand, 0, &code, &rec, &position, 0, kOwn)).id,
              RES_LAST_ITEM);
    return rec.u.module;
  };
  EXPECT_EQ(copyOfAdd().blockType, lib.modules.at("ADD"));
  // Asked again for the same CPU, the library's keys are not walked again: a
  // failure of that walk changes nothing.
  quassel_ctl_FailCall("tms_KeyNextWithFilter", 1, 0x40000);
  OutLEleModuleCopy again = copyOfAdd();
  EXPECT_EQ(again.blockType, lib.modules.at("ADD"));
  EXPECT_EQ(again.found, 1u);
  quassel_ctl_Reset();
  // Once ADD's module is gone its id is not handed out any more.
  std::uint64_t gone = lib.modules.at("ADD");
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(tms_KeyDelete(tx.h(), lib.resource, KK_CTRL_MODULE, "ADD", gone)).id, 0u);
    ASSERT_EQ(read(srv_LEleDeepDelete(tx.h(), gone)).id, 0u);
    tx.commit();
  }
  OutLEleModuleCopy after = copyOfAdd();
  EXPECT_EQ(after.blockType, 0u);
  EXPECT_EQ(after.found, 1u);  // still one of the standard functions
  // A module renamed as another function is no hit either.
  std::uint64_t mul = lib.modules.at("MUL");
  {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), mul, &w)).id, 0u);
    talvex::rec::ctrl_module::functionName.set(w, "DIV");
    tx.commit();
  }
  OutLEleV8_2 rec{};
  std::int32_t code = -1;
  std::uint64_t position = 0;
  ASSERT_EQ(read(sfc_LEleGetV8_2(MODE_FIRST, 0, call.pinOperands[1], 0, &code, &rec, &position, 0, kOwn)).id,
            RES_LAST_ITEM);
  EXPECT_NE(rec.u.module.blockType, mul);
}

TEST_F(FunctionInvocations, DeepDeleteTakesTheCallWithIt) {
  std::uint64_t objects = quassel_ctl_ObjectCount();
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_LEleDeepDelete(tx.h(), callStatement)).id, 0u);
    tx.commit();
  }
  // statement, call operand, subroutine, two copies with 3 pins each and
  // their operands.
  EXPECT_EQ(objects - quassel_ctl_ObjectCount(), 1u + 1u + 1u + 2u * (1u + 3u + 3u));
  EXPECT_EQ(tvtest::kindOf(call.subroutine), 0);
  EXPECT_EQ(tvtest::kindOf(nested.pins[2]), 0);
  // The name is free again.
  std::uint64_t st = tvtest::addStatement(action, 1);
  tvtest::Invocation again = tvtest::addInvocation(sfc.body, sfc.sequence, st, "SR1", lib.modules.at("SUB"));
  // Clearing the step's content takes the subroutines of its operands too.
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_StepDelete1(tx.h(), sfc.start)).id, 0u);
    tx.commit();
  }
  EXPECT_EQ(tvtest::kindOf(again.subroutine), 0);
  EXPECT_EQ(tvtest::kindOf(again.pinOperands[0]), 0);
  std::uint64_t fresh = tvtest::addStatement(tvtest::addAction(sfc.start, 1), 1);
  // The name is free again (the fixture checks that the subroutine is made).
  EXPECT_NE(tvtest::addInvocation(sfc.body, sfc.sequence, fresh, "SR1", lib.modules.at("SUB")).subroutine, 0u);
}

// The logic of an SFC type read for one of its instances: an operand of the
// type's step reads the type's interface parameter SP, which the instance I1
// on chart C1 has fed by B1.OUT.
class InstanceLogic : public LogicReaders {
 protected:
  void SetUp() override {
    LogicReaders::SetUp();
    type = tvtest::makeBlockType(plant.cpu, "SEQT", {{"SP", SRV_DT_REAL}}, {});
    std::uint64_t sequence = 0;
    {
      tvtest::Tx tx;
      void* w = nullptr;
      ASSERT_EQ(read(tms_ObjectWrite(tx.h(), type, &w)).id, 0u);
      talvex::rec::block_type::typeClass.set(w, 1);
      ASSERT_EQ(read(srv_SfcBodyCreate(tx.h(), type, 0, &sequence)).id, 0u);
      std::uint8_t cursor[8] = {};
      for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
        std::uint64_t member = 0;
        std::uint32_t e = read(tms_PcLinkNext(tx.h(), mode, LK_TYPE_MEMBER, type, cursor, &member)).id;
        if (e != 0 && e != TMS_LINK_LAST) break;
        const void* r = nullptr;
        ASSERT_EQ(read(tms_ObjectRead(tx.h(), member, &r)).id, 0u);
        if (talvex::rec::para_type::name.equals(r, "SP")) sp = member;
        if (e == TMS_LINK_LAST) break;
      }
      tx.commit();
    }
    ASSERT_NE(sp, 0u);
    std::uint64_t step = tvtest::elementsOf(sequence).at(0);
    typeStatement = tvtest::addStatement(tvtest::addAction(step, 2), 1);
    typeOperand = tvtest::addOperand(type, typeStatement, 7, SRV_DT_REAL);
    std::vector<std::uint8_t> request(SRV_CONNECT_REQUEST_SIZE, 0);
    std::int32_t kind = SRV_CONNECT_TYPE_PARA;
    std::memcpy(request.data(), &kind, 4);
    {
      tvtest::Tx tx;
      ASSERT_EQ(read(srv_Connect(tx.h(), typeOperand, sp, request.data(), nullptr, 0)).id, 0u);
      tx.commit();
    }
    instance = tvtest::makeBlock(chart, type, "I1");
    tvtest::connect(b1Out, tvtest::paraOf(instance, "SP"));
    folder = ::testing::TempDir() + "lele_settings_" + std::to_string(::getpid()) + ".ini";
  }
  void TearDown() override {
    ::unsetenv("TALVEX_SETTINGS");
    std::remove(folder.c_str());
    LogicReaders::TearDown();
  }
  void longComment(int value) {
    std::ofstream(folder) << "[user\\Software\\Vendrel\\Tervik\\2.0\\Ferrigo\\Wendask\\Settings]\nLong_OS_Comment="
                          << value << "\n";
    ::setenv("TALVEX_SETTINGS", folder.c_str(), 1);
  }
  std::uint64_t type = 0, sp = 0, typeStatement = 0, typeOperand = 0, instance = 0;
  std::string folder;
};

TEST_F(InstanceLogic, OperandsOfTheTypeSeenThroughTheInstance) {
  // Without the long form the operand keeps the type's own path and no data type.
  Read own = readOne(G::V6_0, typeStatement, MODE_FIRST, 0, 0, instance);
  ASSERT_EQ(own.id, RES_LAST_ITEM) << own.location;
  EXPECT_EQ(own.text(16), "SP");
  EXPECT_EQ(own.u32(532), 0u);
  // With it, the instance's external connection: B1.OUT, REAL.
  Read ext = readOne(G::V8_2, typeStatement, MODE_FIRST, 0, 0, instance, 1);
  ASSERT_EQ(ext.id, RES_LAST_ITEM) << ext.location;
  EXPECT_EQ(ext.text(16), "C1\\B1.OUT");
  EXPECT_EQ(ext.u32(8), 0u);  // the server's sub-kind: a parameter
  EXPECT_EQ(ext.u32(532), static_cast<std::uint32_t>(SRV_DT_REAL));
  EXPECT_EQ(ext.u32(548), 0u);  // the same CPU
  // The older readers take the user's setting.
  longComment(1);
  EXPECT_EQ(readOne(G::V7_0, typeStatement, MODE_FIRST, 0, 0, instance).text(16), "C1\\B1.OUT");
  longComment(0);
  EXPECT_EQ(readOne(G::V7_0, typeStatement, MODE_FIRST, 0, 0, instance).text(16), "SP");
  // The long form needs an instance that is a block.
  EXPECT_EQ(readOne(G::V8_2, typeStatement, MODE_FIRST, 0, 0, b1Out, 1).id, RES_INVALID_VALUE);
  // Read through the instance as parent, the type's logic comes with it.
  EXPECT_EQ(readOne(G::V8_2, instance, MODE_FIRST, 0, 0, instance, 1).id, RES_NO_ITEM);  // no body actions
}

}  // namespace
}  // namespace logic_readers_test
