// Operand attributes: the sub-kind and operator-station name of the variable
// an operand reads, in four reader generations (also through an SFC
// instance), and the setters of a comparison's OS comment and a constant's
// value; every refusal leaves the store as it was.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <morrin.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/client/selection.h>
#include <morrin/sfc/sfc_tree.h>
#include <morrin/params/values.h>
#include <morrin/core/varstring.h>
#include <quassel.h>
#include <records/block_type.h>
#include <records/comparison.h>
#include <records/para_type.h>
#include <records/prim_expr.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/paras.h"
#include "support/sfc.h"
#include "support/sfc_logic.h"
#include "support/tasks.h"

namespace operand_attrs_test {
namespace {

using tvtest::read;
// Passed as the transaction to the sfc_ calls, which are made while no tvtest::Tx is open in the
// test. The srv_, tms_ and dots_ calls take the handle of a scoped Tx instead.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// One reading of an operand: the result, its sub-kind and name.
struct Seen {
  std::uint32_t id = 0;
  std::uint32_t location = 0;
  // Starts at -1, which is none of the sub-kinds 0 to 8 expected in these tests.
  std::int32_t subKind = -1;
  std::string name;
};

// Base fills its own output structure, while the other three share OutPrimExprAttrV6_0. V6_1 adds
// the instance argument, and V7_1 adds the choice of the long form.
enum class R { Base, V6_0, V6_1, V7_1 };

// An object's name as the server gives it.
std::string nameOf(std::uint64_t object) {
  tvtest::Tx tx(TM_READ);
  char name[SRV_OBJECT_NAME_SIZE] = {};
  EXPECT_EQ(read(srv_ObjectNameGet(tx.h(), object, name)).id, 0u);
  // The length is bounded by the buffer, so a name that fills it without a terminator is still
  // read correctly.
  return std::string(name, strnlen(name, sizeof name));
}

// Calls the chosen reader and returns its result without asserting on it, so the same helper
// serves successes and refusals. The instance reaches only V6_1 and V7_1, and longForm only V7_1;
// for the other readers these arguments have no effect.
Seen readAttr(R r, std::uint64_t operand, std::uint64_t instance = 0, std::int32_t longForm = 0) {
  Seen s;
  tvtest::Word w;
  if (r == R::Base) {
    OutPrimExprAttr out;
    // The filler makes a field the reader did not write stand out: an untouched sub-kind reads as
    // 0x5A5A5A5A, not as a plausible 0, and an untouched name as a run of 'Z'.
    std::memset(&out, 0x5A, sizeof out);
    w = read(sfc_PrimExprAttributesGet(operand, &out, kOwn));
    s.subKind = out.subKind;
    s.name.assign(out.osName, strnlen(out.osName, sizeof out.osName));
  } else {
    OutPrimExprAttrV6_0 out;
    std::memset(&out, 0x5A, sizeof out);
    // Base was handled above, so exactly one of these three conditions holds and w is set by one
    // call.
    if (r == R::V6_0) w = read(sfc_PrimExprAttributesGetV6_0(operand, &out, kOwn));
    if (r == R::V6_1) w = read(sfc_PrimExprAttributesGetV6_1(operand, instance, &out, kOwn));
    if (r == R::V7_1) w = read(sfc_PrimExprAttributesGetV7_1(operand, instance, longForm, &out, kOwn));
    s.subKind = out.subKind;
    s.name.assign(out.osName, strnlen(out.osName, sizeof out.osName));
  }
  s.id = w.id;
  s.location = w.location;
  return s;
}

// Chart S1 with one operand of each kind under an action of its start step, and a comparison in
// the condition of its transition. ParaChart supplies the plant, the block chart and B1.OUT, which
// is why its SetUp must run first.
class OperandAttrs : public tvtest::ParaChart {
 protected:
  void SetUp() override {
    ParaChart::SetUp();
    sfc = tvtest::makeSfcChart(plant.cpu, "S1");
    {
      tvtest::Tx tx(TM_READ);
      // The CPU's representative program owns the global variable made next, so it has to be
      // looked up before it.
      ASSERT_EQ(read(dots_RepresentativeIdGet2(tx.h(), plant.cpu, TMS_REPRESENTATIVE_PROGRAM, &program)).id, 0u);
    }
    g1 = tvtest::makeGlobalVar(program, "G1", SRV_DT_INT);
    group = tvtest::makeRunGroup(tvtest::taskOfCpu(plant.cpu, "CYCLE"), "RG1");
    std::uint64_t action = tvtest::addAction(sfc.start, 2);
    std::uint64_t st1 = tvtest::addStatement(action, 1);
    // The third argument is the sub-kind that the readers must report later: 1 for a global
    // variable, 0 for a block parameter, 2 for a runtime group and 3 for an SFC chart.
    global = tvtest::addVariable(sfc.body, st1, 1, SRV_DT_INT, g1);
    constant = tvtest::addConstant(sfc.body, st1, SRV_DT_INT, "5");
    std::uint64_t st2 = tvtest::addStatement(action, 1);
    para = tvtest::addVariable(sfc.body, st2, 0, SRV_DT_REAL, b1Out);
    groupOperand = tvtest::addVariable(sfc.body, st2, 2, SRV_DT_BOOL, group);
    std::uint64_t st3 = tvtest::addStatement(action, 1);
    // The variable is the body of the very chart that holds the operand, so the expected name is
    // that of S1 itself.
    chartOperand = tvtest::addVariable(sfc.body, st3, 3, SRV_DT_BOOL, sfc.body);
    text = tvtest::addTextRef(sfc.body, st3, SRV_DT_INT, "abc");
    std::uint64_t condition = tvtest::addCondition(sfc.transition);
    std::uint64_t expression = tvtest::addExpression(condition, 1, 9);
    // Compares B1.OUT with 3.5. With both sides filled, the server can generate a comment for it,
    // which the comment test relies on.
    comparison = tvtest::addComparison(expression, 2, 4);
    tvtest::addVariable(sfc.body, comparison, 0, SRV_DT_REAL, b1Out);
    tvtest::addConstant(sfc.body, comparison, SRV_DT_REAL, "3.5");
  }

  tvtest::SfcChart sfc;
  std::uint64_t program = 0, g1 = 0, group = 0;
  std::uint64_t global = 0, constant = 0, para = 0, groupOperand = 0, chartOperand = 0, text = 0, comparison = 0;
};

// The sub-kind the operand is made with; every reader names the variable
// from the CPU's level down: a global variable and a runtime group by the
// CPU's name, a block's parameter through its chart, an SFC chart by its own
// level (the base reader adds ".EN" to a group and a chart).
TEST_F(OperandAttrs, EveryReaderNamesTheVariableByItsSubKind) {
  const std::string cpu = nameOf(plant.cpu);
  // The table below keeps only c_str() pointers into these strings, so they must outlive it and
  // stay unchanged.
  const std::string cpuG1 = cpu + "/G1", cpuBlock = cpu + "/C1/B1.OUT", cpuGroup = cpu + "/RG1",
                    cpuGroupEn = cpu + "/RG1.EN", cpuChart = cpu + "/S1", cpuChartEn = cpu + "/S1.EN";
  struct Case {
    const char* what;
    std::uint64_t operand;
    std::int32_t subKind;
    const char* base;   // sfc_PrimExprAttributesGet
    const char* newer;  // V6_0, V6_1 and V7_1 alike
  } cases[] = {
      {"global variable", global, 1, cpuG1.c_str(), cpuG1.c_str()},
      {"constant", constant, 4, "", ""},
      {"block parameter", para, 0, cpuBlock.c_str(), cpuBlock.c_str()},
      {"runtime group", groupOperand, 2, cpuGroupEn.c_str(), cpuGroup.c_str()},
      {"SFC chart", chartOperand, 3, cpuChartEn.c_str(), cpuChart.c_str()},
  };
  for (const Case& c : cases) {
    Seen base = readAttr(R::Base, c.operand);
    EXPECT_EQ(base.id, RES_OK) << c.what << " at " << base.location;
    EXPECT_EQ(base.subKind, c.subKind) << c.what;
    EXPECT_EQ(base.name, c.base) << c.what;
    for (R r : {R::V6_0, R::V6_1, R::V7_1}) {
      Seen s = readAttr(r, c.operand);
      EXPECT_EQ(s.id, RES_OK) << c.what << " reader " << int(r) << " at " << s.location;
      EXPECT_EQ(s.subKind, c.subKind) << c.what << " reader " << int(r);
      EXPECT_EQ(s.name, c.newer) << c.what << " reader " << int(r);
    }
  }
}

// The newer readers accept sub-kind 8 and give an empty name. The base reader refuses it, but only
// after writing the sub-kind; as readAttr fills the output beforehand, the 8 must come from the
// reader.
TEST_F(OperandAttrs, ATextIsReportedWithoutNameOnlyByTheNewerReaders) {
  for (R r : {R::V6_0, R::V6_1, R::V7_1}) {
    Seen s = readAttr(r, text);
    EXPECT_EQ(s.id, RES_OK) << int(r);
    EXPECT_EQ(s.subKind, 8) << int(r);
    EXPECT_EQ(s.name, "") << int(r);
  }
  Seen base = readAttr(R::Base, text);
  EXPECT_EQ(base.id, RES_INVALID_VALUE);
  EXPECT_EQ(base.subKind, 8);  // what was read before the refusal stays
}

TEST_F(OperandAttrs, ReadersRefuseWhatTheyCannotName) {
  // An operand with no connection, and operands of sub-kinds 9 and 10.
  std::uint64_t st = tvtest::addStatement(tvtest::addAction(sfc.start, 3), 1);
  // Unlike addVariable, addOperand is given no variable, so the sub-kind says global variable
  // while nothing is connected. The base reader answers this with RES_INVALID_VALUE, the newer
  // ones with RES_DB_INCONSISTENT.
  std::uint64_t loose = tvtest::addOperand(sfc.body, st, 1, SRV_DT_INT);
  std::uint64_t formal = tvtest::addOperand(sfc.body, st, 9, SRV_DT_INT);
  std::uint64_t beyond = tvtest::addOperand(sfc.body, st, 10, SRV_DT_INT);
  // Taken after the odd operands are made, so the comparison at the end covers the readers alone.
  const std::string before = quassel_ctl_Dump();
  struct Case {
    const char* what;
    R reader;
    std::uint64_t operand;
    std::uint32_t code;
  } cases[] = {
      {"base, no operand", R::Base, st, RES_NOT_PRIM_EXPR},
      {"V6_0, no operand", R::V6_0, sfc.body, RES_NOT_PRIM_EXPR},
      {"V6_1, no operand", R::V6_1, comparison, RES_NOT_PRIM_EXPR},
      {"V7_1, no operand", R::V7_1, 0, RES_NOT_PRIM_EXPR},
      {"base, no connection", R::Base, loose, RES_INVALID_VALUE},
      {"V6_0, no connection", R::V6_0, loose, RES_DB_INCONSISTENT},
      {"V6_1, no connection", R::V6_1, loose, RES_DB_INCONSISTENT},
      {"V7_1, no connection", R::V7_1, loose, RES_DB_INCONSISTENT},
      {"V6_0, formal parameter", R::V6_0, formal, RES_INVALID_VALUE},
      {"V7_1, formal parameter", R::V7_1, formal, RES_INVALID_VALUE},
      {"V6_1, sub-kind 10", R::V6_1, beyond, RES_INVALID_VALUE},
      {"V7_1, sub-kind 10", R::V7_1, beyond, RES_INVALID_VALUE},
  };
  for (const Case& c : cases) EXPECT_EQ(readAttr(c.reader, c.operand).id, c.code) << c.what;
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

// An operand of an SFC type reads the type's interface parameter SP, which
// the instance I1 on chart C1 has fed by B1.OUT.
class InstanceAttrs : public OperandAttrs {
 protected:
  // Makes a block type with parameter SP, gives it an SFC body, puts an operand in that body and
  // connects it to SP. Only then is the instance made from the finished type and its own SP wired
  // to B1.OUT.
  void SetUp() override {
    OperandAttrs::SetUp();
    type = tvtest::makeBlockType(plant.cpu, "SEQT", {{"SP", SRV_DT_REAL}}, {});
    std::uint64_t sequence = 0;
    {
      tvtest::Tx tx;
      void* w = nullptr;
      ASSERT_EQ(read(tms_ObjectWrite(tx.h(), type, &w)).id, 0u);
      // The class is set before the body is created, in the same transaction, so srv_SfcBodyCreate
      // already finds it in the record.
      talvex::rec::block_type::typeClass.set(w, 1);
      ASSERT_EQ(read(srv_SfcBodyCreate(tx.h(), type, 0, &sequence)).id, 0u);
      std::uint8_t cursor[8] = {};
      // Walks the type's members to find SP. The cursor keeps the position between calls and so
      // lives outside the loop. TMS_LINK_LAST still delivers a member, which is examined before
      // the loop ends; any other nonzero code ends it at once.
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
    // The walk ends quietly when no member is called SP, so the result is checked here before
    // anything is connected to it.
    ASSERT_NE(sp, 0u);
    std::uint64_t step = tvtest::elementsOf(sequence).at(0);
    std::uint64_t statement = tvtest::addStatement(tvtest::addAction(step, 2), 1);
    // The operand is made unconnected; srv_Connect below ties it to the type's parameter with a
    // request whose first four bytes hold the connection kind and whose rest is zero.
    typeOperand = tvtest::addOperand(type, statement, 7, SRV_DT_REAL);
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
    // The process id keeps test processes that run side by side from sharing a settings file. The
    // file itself is written only by longComment.
    settings = ::testing::TempDir() + "operand_attrs_" + std::to_string(::getpid()) + ".ini";
  }
  // The environment variable belongs to the whole process, so it is removed to keep the setting
  // from reaching later tests. A test that never wrote the file is fine too, as the result of
  // remove is ignored.
  void TearDown() override {
    ::unsetenv("TALVEX_SETTINGS");
    std::remove(settings.c_str());
    OperandAttrs::TearDown();
  }
  // Replaces the whole settings file and points the environment at it. The stream is a temporary
  // that closes at the end of its statement, so the text is on disk before the next reader call.
  void longComment(int value) {
    std::ofstream(settings) << "[user\\Software\\Vendrel\\Tervik\\2.0\\Ferrigo\\Wendask\\Settings]\nLong_OS_Comment="
                            << value << "\n";
    ::setenv("TALVEX_SETTINGS", settings.c_str(), 1);
  }
  std::uint64_t type = 0, sp = 0, typeOperand = 0, instance = 0;
  std::string settings;
};

TEST_F(InstanceAttrs, TheLongFormNamesTheVariableWiredToTheInstance) {
  // Short form: the instance's OS name, "." and the interface parameter.
  Seen shortForm = readAttr(R::V7_1, typeOperand, instance, 0);
  ASSERT_EQ(shortForm.id, RES_OK) << shortForm.location;
  EXPECT_EQ(shortForm.subKind, 7);
  // The short form starts with the project's name, whereas the long form checked below starts with
  // the CPU's.
  EXPECT_EQ(shortForm.name, nameOf(plant.project) + "/" + nameOf(plant.cpu) + "/C1/I1.SP");
  // Without an instance the parameter's own name.
  EXPECT_EQ(readAttr(R::V7_1, typeOperand, 0, 1).name, "SP");
  // Long form: B1.OUT, a block parameter, named through its block.
  Seen longForm = readAttr(R::V7_1, typeOperand, instance, 1);
  ASSERT_EQ(longForm.id, RES_OK) << longForm.location;
  EXPECT_EQ(longForm.subKind, 0);
  EXPECT_EQ(longForm.name, nameOf(plant.cpu) + "/C1/B1.OUT");
  // V6_1 takes the choice from the user's setting and derives the sub-kind.
  longComment(1);
  Seen v61 = readAttr(R::V6_1, typeOperand, instance);
  ASSERT_EQ(v61.id, RES_OK) << std::hex << v61.location;
  EXPECT_EQ(v61.subKind, 0);
  EXPECT_EQ(v61.name, nameOf(plant.cpu) + "/C1/B1.OUT");
  // Switching back within the same test shows that V6_1 reads the setting anew for a call and does
  // not keep the earlier 1.
  longComment(0);
  Seen v61short = readAttr(R::V6_1, typeOperand, instance);
  EXPECT_EQ(v61short.subKind, 7);
  EXPECT_EQ(v61short.name, shortForm.name);
}

TEST_F(InstanceAttrs, TheLongFormRefusesWrongOperandsAndInstances) {
  // V6_1 has no argument for the long form, so its rows need the setting; the V7_1 rows get the 1
  // passed to readAttr.
  longComment(1);
  struct Case {
    const char* what;
    R reader;
    std::uint64_t operand, instance;
  } cases[] = {
      {"V7_1, sub-kind 0 with an instance", R::V7_1, para, instance},
      {"V7_1, instance no block", R::V7_1, typeOperand, b1Out},
      {"V6_1, sub-kind 1 with an instance", R::V6_1, global, instance},
      {"V6_1, instance no block", R::V6_1, typeOperand, chart},
  };
  for (const Case& c : cases) EXPECT_EQ(readAttr(c.reader, c.operand, c.instance, 1).id, RES_INVALID_VALUE) << c.what;
}

// A stored comparison comment: its length in the record and the stored text.
struct Stored {
  std::uint16_t length = 0;
  std::string text;
};
Stored storedComment(std::uint64_t comparison) {
  Stored s;
  tvtest::Tx tx(TM_READ);
  const void* r = nullptr;
  EXPECT_EQ(read(tms_ObjectRead(tx.h(), comparison, &r)).id, 0u);
  // EXPECT_EQ does not leave the function, so a failed read would otherwise go on with a null
  // record.
  if (!r) return s;
  s.length = talvex::rec::comparison::commentLen.get(r);
  if (s.length) {
    // One zero byte more than the stored length ends the text even when it uses the full length.
    std::vector<char> text(s.length + 1u, 0);
    EXPECT_EQ(read(srv_VarStringGet(tx.h(), comparison, s.length, text.data())).id, 0u);
    s.text.assign(text.data(), strnlen(text.data(), s.length));
  }
  return s;
}

TEST_F(OperandAttrs, ComparisonCommentIsStoredUnlessItIsTheGeneratedOne) {
  char comment[513] = "Level|high";
  ASSERT_EQ(read(sfc_ComparisonAttributesSet(comparison, comment, kOwn)).id, RES_OK);
  Stored s = storedComment(comparison);
  // Five characters, the separator and four more: '|' is replaced by a single line feed, so the
  // length stays 10.
  EXPECT_EQ(s.length, 10u);
  EXPECT_EQ(s.text, "Level\nhigh");          // stored in the server's form
  EXPECT_STREQ(comment, "Level|high");        // the caller's text is left alone

  // The comment the server shows by itself is not stored, nor is an empty one.
  char shown[SRV_OS_COMMENT_SIZE] = {};
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_OsCommentGenerateV8_2(tx.h(), comparison, 0, 0, shown, nullptr, 0)).id, 0u);
  }
  // Were the generated comment empty, the second pass of the loop would only repeat the first.
  ASSERT_NE(shown[0], '\0');
  // The cast gives both list elements one type; without it the list would mix const char* and
  // char* and the loop would not compile.
  for (const char* text : {"", static_cast<const char*>(shown)}) {
    // A real comment is stored again before each pass, so the length 0 afterwards shows that the
    // setter removed it and not that there was none.
    char again[513] = "Level|high";
    ASSERT_EQ(read(sfc_ComparisonAttributesSet(comparison, again, kOwn)).id, RES_OK);
    ASSERT_EQ(storedComment(comparison).length, 10u);
    char given[513] = {};
    std::strcpy(given, text);
    ASSERT_EQ(read(sfc_ComparisonAttributesSet(comparison, given, kOwn)).id, RES_OK) << text;
    Stored after = storedComment(comparison);
    EXPECT_EQ(after.length, 0u) << text;
    EXPECT_EQ(after.text, "") << text;
  }
}

TEST_F(OperandAttrs, ComparisonCommentRefusalsChangeNothing) {
  char comment[513] = "Level|high";
  ASSERT_EQ(read(sfc_ComparisonAttributesSet(comparison, comment, kOwn)).id, RES_OK);
  std::uint64_t old = 0;
  {
    tvtest::Tx tx;
    // This comparison is created directly in the store under the program, not by addComparison in
    // an expression of the chart. The setter is expected to refuse it with RES_ACCESS_DENIED.
    ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_COMPARISON, 8, program, &old)).id, 0u);
    tx.commit();
  }
  const std::string before = quassel_ctl_Dump();
  char unended[600];
  // No zero byte anywhere in the 600, so the setter has to give up at its limit instead of looking
  // for the end.
  std::memset(unended, 'x', sizeof unended);
  char other[513] = "Other";
  EXPECT_EQ(read(sfc_ComparisonAttributesSet(global, other, kOwn)).id, RES_NOT_COMPARISON);
  EXPECT_EQ(read(sfc_ComparisonAttributesSet(comparison, unended, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(sfc_ComparisonAttributesSet(old, other, kOwn)).id, RES_ACCESS_DENIED);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

std::string valueOf(std::uint64_t operand) {
  tvtest::Tx tx(TM_READ);
  char buffer[257] = {};
  EXPECT_EQ(read(srv_ValueGet(tx.h(), operand, buffer, 0, 0)).id, 0u);
  return buffer;
}

TEST_F(OperandAttrs, ConstantValueIsSetAndGivenBackWhenItFits) {
  char value[257] = "7";
  ASSERT_EQ(read(sfc_ConstantSet(constant, value, kOwn)).id, RES_OK);
  EXPECT_EQ(valueOf(constant), "7");  // stored in the chart's notation, as the tree writer stores it
  EXPECT_STREQ(value, "7");           // the converted text does not fit the caller's text

  const std::string before = quassel_ctl_Dump();
  char notConstant[257] = "8";
  // Two different checks: global is an operand but no constant, while a comparison is no operand
  // at all and gets the other code.
  EXPECT_EQ(read(sfc_ConstantSet(global, notConstant, kOwn)).id, RES_NOT_CONSTANT);
  EXPECT_EQ(read(sfc_ConstantSet(comparison, notConstant, kOwn)).id, RES_NOT_PRIM_EXPR);
  char bad[257] = "abc";
  // Only the range of the code is checked, not one particular constant. The caller's text must
  // also come back unconverted.
  EXPECT_GE(read(sfc_ConstantSet(constant, bad, kOwn)).id, 0x10000u);
  EXPECT_STREQ(bad, "abc");
  char unended[300];
  std::memset(unended, '1', sizeof unended);
  EXPECT_EQ(read(sfc_ConstantSet(constant, unended, kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  EXPECT_EQ(valueOf(constant), "7");

  // A caller's text with room for the stored form gets it back.
  char roomy[257] = "  12     ";
  ASSERT_EQ(read(sfc_ConstantSet(constant, roomy, kOwn)).id, RES_OK);
  EXPECT_EQ(valueOf(constant), "12");
  // Room is measured by the length of the text passed in, not by the 257-byte array. The nine
  // characters with blanks hold the six of "INT#12", whereas the single "7" above could not take
  // its typed form and stayed as it was.
  EXPECT_STREQ(roomy, "INT#12");  // the converted text
  // A typed text is stored in the same form.
  char typed[257] = "INT#13";
  ASSERT_EQ(read(sfc_ConstantSet(constant, typed, kOwn)).id, RES_OK);
  // The type prefix is dropped in the store, so "INT#13" and a plain 13 end up the same.
  EXPECT_EQ(valueOf(constant), "13");
}

}  // namespace
}  // namespace operand_attrs_test
