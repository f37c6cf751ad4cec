// Checks of operand input: a variable given by its parts, a typed path text,
// the name of a new subroutine; and the commands and statuses of SFC logic:
// the step or transition they are assigned to, technological blocks, formal
// parameters and the interface variables that can serve as command or status
// variables.
#include <cstring>
#include <string>
#include <vector>

#include <morrin.h>
#include <morrin/control/ctrl_objects.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/sfc/sfc_write.h>
#include <morrin/client/selection.h>
#include <morrin/charts/projects.h>
#include <morrin/params/values.h>
#include <quassel.h>
#include <records/ctrl_variable.h>
#include <records/para_type.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/items.h"
#include "support/paras.h"
#include "support/sfc.h"
#include "support/sfc_functions.h"
#include "support/sfc_gen.h"
#include "support/sfc_logic.h"
#include "support/tasks.h"

namespace operand_checks_test {
namespace {

using tvtest::read;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Sets one byte of an object's stored record.
void setByte(std::uint64_t id, std::size_t offset, std::uint8_t value) {
  tvtest::Tx tx;
  void* r = nullptr;
  ASSERT_EQ(read(tms_ObjectWrite(tx.h(), id, &r)).id, 0u);
  static_cast<std::uint8_t*>(r)[offset] = value;
  tx.commit();
}

// The parts of a block parameter's text as the editor shows them.
SfcVarSpec parameterSpec(const std::string& text, std::uint32_t subKind = 0) {
  SfcVarSpec wanted{};
  wanted.subKind = subKind;
  const std::size_t slash = text.rfind('\\'), point = text.find('.', slash);
  std::memcpy(wanted.text, text.data(), slash);
  std::memcpy(wanted.text + 257, text.data() + slash + 1, point - slash - 1);
  std::memcpy(wanted.text + 280, text.data() + point + 1, text.size() - point - 1);
  return wanted;
}

SfcVarSpec namedSpec(std::uint32_t subKind, const char* name) {
  SfcVarSpec wanted{};
  wanted.subKind = subKind;
  std::memcpy(wanted.text, name, std::strlen(name));
  return wanted;
}

class OperandChecks : public tvtest::ParaChart {
 protected:
  void SetUp() override {
    ParaChart::SetUp();
    sfc = tvtest::makeSfcChart(plant.cpu, "S1");
    {
      tvtest::Tx tx(TM_READ);
      ASSERT_EQ(read(dots_RepresentativeIdGet2(tx.h(), plant.cpu, TMS_REPRESENTATIVE_PROGRAM, &program)).id, 0u);
    }
    g1 = tvtest::makeGlobalVar(program, "G1", SRV_DT_INT);
    group = tvtest::makeRunGroup(tvtest::taskOfCpu(plant.cpu, "CYCLE"), "RG1");
    action = tvtest::addAction(sfc.start, 2);
  }

  tvtest::SfcChart sfc;
  std::uint64_t program = 0, g1 = 0, group = 0, action = 0;
};

// Each sub-kind found with its data type, block type and variable; names
// that name nothing (or the wrong kind of thing) get the server's answer.
TEST_F(OperandChecks, VarDefinedFindsTheVariableOfEachSubKind) {
  const std::string outText = tvtest::variableText(chart, "B1", "OUT");
  struct Case {
    const char* what;
    SfcVarSpec wanted;
    std::uint32_t code;
    std::uint32_t dataType;
    std::uint64_t blockType, variable;
  } cases[] = {
      {"block parameter", parameterSpec(outText), RES_OK, SRV_DT_REAL, pid, b1Out},
      {"global variable", namedSpec(1, "G1"), RES_OK, SRV_DT_INT, 0, g1},
      {"runtime group", namedSpec(2, "RG1"), RES_OK, 1, 0, group},
      {"SFC chart", namedSpec(3, "S1"), RES_OK, 1, 0, sfc.body},
      {"no such parameter", parameterSpec(tvtest::variableText(chart, "B1", "NOPE")), SRV_VAR_UNDEFINED, 0, 0, 0},
      {"no such group", namedSpec(2, "RG9"), SRV_VAR_UNDEFINED, 0, 0, 0},
      {"a chart's name as a group", namedSpec(2, "S1"), SRV_VAR_OTHER_KIND, 0, 0, 0},
      // The program's symbol table is there, but gives no type for it.
      {"unknown global variable", namedSpec(1, "NOSUCH"), 0x1025F, 0, 0, 0},
  };
  for (Case& k : cases) {
    OutSfcVarDefined out;
    std::memset(&out, 0x5A, sizeof out);
    const tvtest::Word w = read(sfc_VarDefined(action, &k.wanted, &out, kOwn));
    EXPECT_EQ(w.id, k.code) << k.what;
    EXPECT_EQ(out.dataType, k.dataType) << k.what;
    EXPECT_EQ(out.blockType, k.blockType) << k.what;
    EXPECT_EQ(out.variable, k.variable) << k.what;
    EXPECT_EQ(out.marker, 0u) << k.what;
  }
}

// The owner's marker byte shows through; the text fields come back filled
// with zero bytes to their widths.
TEST_F(OperandChecks, VarDefinedShowsTheMarkerAndExpandsTheCallersFields) {
  setByte(g1, 473, 1);
  SfcVarSpec wanted = namedSpec(1, "G1");
  std::memset(wanted.text + 3, 'x', 40);  // beyond the name's end
  OutSfcVarDefined out{};
  EXPECT_EQ(read(sfc_VarDefined(sfc.start, &wanted, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(out.marker, 1u);
  EXPECT_EQ(out.variable, g1);
  for (std::size_t i = 2; i < 52; ++i) EXPECT_EQ(wanted.text[i], '\0') << i;
}

// Refusals: a constant, a sub-kind no variable is given by, an element of a
// kind the check does not take, a malformed name.
TEST_F(OperandChecks, VarDefinedRefusals) {
  struct Case {
    const char* what;
    std::uint64_t element;
    SfcVarSpec wanted;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"constant", action, namedSpec(4, "5"), RES_INVALID_VALUE, 3},
      {"sub-kind 7", action, namedSpec(7, "X"), RES_INVALID_VALUE, 3},
      {"block as element", b1, namedSpec(1, "G1"), RES_NOT_LOGIC_OBJECT, 2},
      {"SFC body as element", sfc.body, namedSpec(1, "G1"), RES_NOT_LOGIC_OBJECT, 2},
      {"name with a star", action, namedSpec(1, "G*1"), SRV_NAME_REFUSED, 4},
      {"name that begins with a blank", action, namedSpec(1, " G1"), SRV_NAME_REFUSED_B, 4},
  };
  for (Case& k : cases) {
    OutSfcVarDefined out;
    std::memset(&out, 0x5A, sizeof out);
    const tvtest::Word w = read(sfc_VarDefined(k.element, &k.wanted, &out, kOwn));
    EXPECT_EQ(w.id, k.code) << k.what;
    EXPECT_EQ(w.location, k.location) << k.what;
    EXPECT_EQ(out.variable, 0u) << k.what;
    EXPECT_EQ(out.dataType, 0u) << k.what;
  }
}

// A path text becomes a variable of its owner's sub-kind, a constant of the
// expected type (or of none when it does not fit), or a textual reference.
TEST_F(OperandChecks, VarPathCheckResolvesVariablesConstantsAndTexts) {
  const std::string outText = tvtest::variableText(chart, "B1", "OUT");
  struct Case {
    const char* what;
    std::string path;
    std::int32_t expected;
    std::uint16_t detail;
    std::uint32_t subKind, dataType;
    std::uint64_t object;
    std::string text;
  } cases[] = {
      {"block parameter", outText, 0, 0, 0, SRV_DT_REAL, b1Out, "C1\\B1.OUT"},
      {"global variable", "G1", 0, 0, 1, SRV_DT_INT, g1, "G1"},
      {"runtime group", "RG1", 0, 0, 2, 1, group, ""},
      {"the SFC chart", "S1", 0, 0, 3, 1, sfc.body, ""},
      {"constant of the expected type", "5", SRV_DT_INT, 0, 4, SRV_DT_INT, 0, "INT#5"},
      {"constant of no type", "5", 0, 0, 4, 0, 0, "5"},
      {"constant that does not fit", "5", SRV_DT_BOOL, 0, 4, 0, 0, "5"},
      {"text where a string is expected", "abc", SRV_DT_STRING_254, 0, 8, 0, 0, "abc"},
      {"quoted text where a string is expected", "'abc'", SRV_DT_STRING_254, 0, 4, SRV_DT_STRING_254, 0,
       "STRING#'abc'"},
      {"text that names nothing", "abc", SRV_DT_INT, 0, 8, 0, 0, "abc"},
  };
  for (const Case& k : cases) {
    OutSfcVarPath out;
    std::memset(&out, 0x5A, sizeof out);
    const tvtest::Word w = read(sfc_VarPathCheck(sfc.start, k.path.c_str(), k.expected, k.detail, &out, kOwn));
    EXPECT_EQ(w.id, RES_OK) << k.what;
    EXPECT_EQ(out.subKind, k.subKind) << k.what;
    EXPECT_EQ(out.dataType, k.dataType) << k.what;
    EXPECT_EQ(out.object, k.object) << k.what;
    if (!k.text.empty()) {
      EXPECT_STREQ(out.text, k.text.c_str()) << k.what;
    }
    // The text field is filled with zero bytes to its end.
    const std::size_t used = strnlen(out.text, sizeof out.text);
    EXPECT_EQ(std::string(out.text + used, sizeof out.text - used), std::string(sizeof out.text - used, '\0'))
        << k.what;
  }
  // A logic element resolves in its step like the step itself.
  OutSfcVarPath out{};
  EXPECT_EQ(read(sfc_VarPathCheck(action, "G1", 0, 0, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(out.object, g1);
}

TEST_F(OperandChecks, VarPathCheckRefusals) {
  const std::string longPath(513, 'a');
  struct Case {
    const char* what;
    std::uint64_t element;
    const char* path;
    std::uint32_t code;
  } cases[] = {
      {"path of 513 characters", sfc.start, longPath.c_str(), RES_INVALID_VALUE},
      {"block as element", b1, "G1", RES_NOT_LOGIC_OBJECT},
      {"Jix chart as element", chart, "G1", RES_NOT_SFC},
  };
  for (const Case& k : cases) {
    OutSfcVarPath out;
    std::memset(&out, 0x5A, sizeof out);
    EXPECT_EQ(read(sfc_VarPathCheck(k.element, k.path, 0, 0, &out, kOwn)).id, k.code) << k.what;
    EXPECT_EQ(out.subKind, 0u) << k.what;
    EXPECT_EQ(out.text[0], '\0') << k.what;
  }
}

// Subroutine names: taken in the same sequence, free in another one and in a
// project without a global resource.
class SubRoutineNames : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    plant = tvtest::makePlant();
    library = tvtest::makeFunctionLibrary(plant.project, plant.cpu, {"ADD"});
  }

  // A subroutine named name in the sequence, called from a statement of an
  // action of step.
  std::uint64_t addSubroutine(const tvtest::SfcChart& s, std::uint64_t sequence, std::uint64_t step,
                              const char* name) {
    std::uint64_t statement = tvtest::addStatement(tvtest::addAction(step, 1), 1);
    return tvtest::addInvocation(s.body, sequence, statement, name, library.modules.at("ADD")).subroutine;
  }

  tvtest::Plant plant;
  tvtest::FunctionLibrary library;
};

TEST_F(SubRoutineNames, ANameIsTakenOnlyInItsOwnSequence) {
  tvtest::SfcChart s = tvtest::makeSfcChart(library.libraryCpu, "S1");
  const std::uint64_t other = tvtest::addSequence(s.body);
  ASSERT_NE(addSubroutine(s, s.sequence, s.start, "SUB1"), 0u);
  const std::vector<std::uint64_t> otherElements = tvtest::elementsOf(other);
  ASSERT_FALSE(otherElements.empty());
  struct Case {
    const char* what;
    std::uint64_t element;
    const char* name;
    std::uint32_t code;
  } cases[] = {
      {"step of the same sequence", s.start, "SUB1", RES_SUBROUTINE_NAME_USED},
      {"transition of the same sequence", s.transition, "SUB1", RES_SUBROUTINE_NAME_USED},
      {"the sequence itself", s.sequence, "SUB1", RES_SUBROUTINE_NAME_USED},
      {"another name", s.start, "SUB2", RES_OK},
      {"a name that begins the same", s.start, "SUB", RES_OK},
      {"step of another sequence", otherElements.front(), "SUB1", RES_OK},
      {"another sequence", other, "SUB1", RES_OK},
  };
  for (const Case& k : cases)
    EXPECT_EQ(read(sfc_SubRoutineNameCheckV8_2(k.element, k.name, kOwn)).id, k.code) << k.what;
  // A logic element stands for its step.
  std::uint64_t action = tvtest::addAction(s.end, 1);
  EXPECT_EQ(read(sfc_SubRoutineNameCheckV8_2(action, "SUB1", kOwn)).id, RES_SUBROUTINE_NAME_USED);
}

TEST_F(SubRoutineNames, ANameIsLookedUpOnceHoweverManySequencesUseIt) {
  tvtest::SfcChart s = tvtest::makeSfcChart(library.libraryCpu, "S1");
  // SUB1 in five other sequences, none in the main sequence.
  std::vector<std::uint64_t> others;
  for (int i = 0; i < 5; ++i) {
    const std::uint64_t other = tvtest::addSequence(s.body);
    const std::vector<std::uint64_t> elements = tvtest::elementsOf(other);
    ASSERT_FALSE(elements.empty());
    ASSERT_NE(addSubroutine(s, other, elements.front(), "SUB1"), 0u);
    others.push_back(other);
  }
  quassel_ctl_CallCounting(1);
  const std::uint32_t free = read(sfc_SubRoutineNameCheckV8_2(s.start, "SUB1", kOwn)).id;
  const std::string counts = quassel_ctl_CallCounts();
  quassel_ctl_CallCounting(0);
  EXPECT_EQ(free, RES_OK);
  EXPECT_NE(counts.find("tms_KeyFind 1\n"), std::string::npos) << counts;
  EXPECT_EQ(counts.find("tms_KeyNext"), std::string::npos) << counts;
  for (std::uint64_t other : others)
    EXPECT_EQ(read(sfc_SubRoutineNameCheckV8_2(other, "SUB1", kOwn)).id, RES_SUBROUTINE_NAME_USED);
  // A failed look-up is the store's failure, not a free name.
  quassel_ctl_FailCall("tms_KeyFind", 1, RES_NO_MEMORY);
  const tvtest::Word w = read(sfc_SubRoutineNameCheckV8_2(s.start, "SUB1", kOwn));
  quassel_ctl_Reset();
  EXPECT_EQ(w.id, RES_NO_MEMORY);
  EXPECT_EQ(w.location, 7);
}

TEST_F(SubRoutineNames, WithoutAGlobalResourceOnlyTheNameCheckCounts) {
  tvtest::SfcChart s = tvtest::makeSfcChart(plant.cpu, "S1");
  ASSERT_NE(addSubroutine(s, s.sequence, s.start, "SUB1"), 0u);
  EXPECT_EQ(read(sfc_SubRoutineNameCheckV8_2(s.start, "SUB1", kOwn)).id, RES_OK);
  const std::string tooLong(65, 'A');
  struct Case {
    const char* what;
    std::uint64_t element;
    const char* name;
    std::uint32_t code;
  } cases[] = {
      {"empty name", s.start, "", SRV_NAME_REFUSED},
      {"name of 65 characters", s.start, tooLong.c_str(), RES_INVALID_VALUE},
      {"SFC body", s.body, "SUB2", RES_NOT_LOGIC_OBJECT},
  };
  for (const Case& k : cases)
    EXPECT_EQ(read(sfc_SubRoutineNameCheckV8_2(k.element, k.name, kOwn)).id, k.code) << k.what;
}

// Commands, statuses and their formal parameters, each with the step or
// transition made for it.
class CommandsAndStatuses : public tvtest::ParaChart {
 protected:
  void SetUp() override {
    ParaChart::SetUp();
    sfc = tvtest::makeSfcChart(plant.cpu, "S0");
    command = make(srv_CommandCreate, "CMD");
    other = make(srv_CommandCreate, "CMD2");
    status = make(srv_StatusCreate, "STAT");
    step = sfc.start;
    otherStep = sfc.end;
    transition = sfc.transition;
    tie(command, step);
    tie(other, otherStep);
    tie(status, transition);
    formal = variable(command, "P1", true);
    plain = variable(command, "P2", false);
    statusFormal = variable(status, "S1", true);
  }

  static void tie(std::uint64_t module, std::uint64_t element) {
    tvtest::Tx tx;
    EXPECT_EQ(read(srv_CtrlEleUpdate(tx.h(), module, element, 1, 0)).id, 0u);
    tx.commit();
  }
  std::uint64_t make(std::uint64_t (*create)(std::uint16_t, std::uint64_t, std::uint64_t, char*, std::uint64_t*,
                                             std::int32_t, std::int32_t),
                     const char* name) {
    tvtest::Tx tx;
    char buffer[SRV_CTRL_NAME_BUFFER] = {};
    std::memcpy(buffer, name, std::strlen(name));
    std::uint64_t id = 0;
    EXPECT_EQ(read(create(tx.h(), 0, plant.cpu, buffer, &id, 0, 0)).id, 0u);
    tx.commit();
    return id;
  }
  std::uint64_t variable(std::uint64_t module, const char* name, bool formalParameter) {
    std::uint64_t id = 0;
    {
      tvtest::Tx tx;
      char buffer[SRV_CTRL_NAME_BUFFER] = {};
      std::memcpy(buffer, name, std::strlen(name));
      EXPECT_EQ(read(srv_CtrlVariableCreateV802(tx.h(), module, plant.cpu, 1, buffer, &id, 0)).id, 0u);
      tx.commit();
    }
    if (formalParameter) setByte(id, talvex::rec::ctrl_variable::formalParam.off, 1);
    return id;
  }

  tvtest::SfcChart sfc;
  std::uint64_t command = 0, other = 0, status = 0, step = 0, otherStep = 0, transition = 0;
  std::uint64_t formal = 0, plain = 0, statusFormal = 0;
};

TEST_F(CommandsAndStatuses, TheStepOfACommandAndTheTransitionOfAStatus) {
  TvObjectId found = 0;
  std::uint8_t buffer[80];
  std::memset(buffer, 0x5A, sizeof buffer);
  EXPECT_EQ(read(sfc_ActionBlockOfCommandGet(command, &found, buffer, kOwn)).id, RES_OK);
  EXPECT_EQ(found, step);
  EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 80), std::vector<std::uint8_t>(80, 0));
  EXPECT_EQ(read(sfc_TransitionConditionOfStatusGet(status, &found, buffer, kOwn)).id, RES_OK);
  EXPECT_EQ(found, transition);

  // Wrong sub-kinds and kinds; a command whose step is untied.
  struct Case {
    const char* what;
    bool commandReader;
    std::uint64_t object;
    std::uint32_t code;
  } cases[] = {
      {"status for the command reader", true, status, RES_WRONG_CTRL_SUBKIND},
      {"command for the status reader", false, command, RES_WRONG_CTRL_SUBKIND},
      {"a control variable", true, formal, RES_NOT_LOGIC_OBJECT},
      {"a step", false, step, RES_NOT_LOGIC_OBJECT},
  };
  for (const Case& k : cases) {
    found = 99;
    const std::uint64_t r = k.commandReader ? sfc_ActionBlockOfCommandGet(k.object, &found, buffer, kOwn)
                                            : sfc_TransitionConditionOfStatusGet(k.object, &found, buffer, kOwn);
    EXPECT_EQ(read(r).id, k.code) << k.what;
    EXPECT_EQ(found, 0u) << k.what;
  }
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_CtrlEleUpdate(tx.h(), command, step, 0, 0)).id, 0u);
    tx.commit();
  }
  found = 99;
  EXPECT_EQ(read(sfc_ActionBlockOfCommandGet(command, &found, buffer, kOwn)).id, RES_NO_ITEM);
  EXPECT_EQ(found, 0u);
}

TEST_F(CommandsAndStatuses, FormalParametersOnlyInTheirOwnStepOrTransition) {
  struct Case {
    const char* what;
    std::uint64_t parameter, element;
    std::uint32_t code;
  } cases[] = {
      {"command's parameter in its step", formal, step, RES_OK},
      {"status's parameter in its transition", statusFormal, transition, RES_OK},
      {"in another command's step", formal, otherStep, RES_PARA_NOT_ADMISSIBLE},
      {"in the status's transition", formal, transition, RES_PARA_NOT_ADMISSIBLE},
      {"in a step of no command", formal, 0, RES_PARA_NOT_ADMISSIBLE},
      {"without the formal-parameter byte", plain, step, RES_PARA_NOT_ADMISSIBLE},
      {"a block for the element", formal, b1, RES_NOT_LOGIC_OBJECT},
      {"a command for the parameter", command, step, RES_NOT_LOGIC_OBJECT},
  };
  const tvtest::SfcChart s = tvtest::makeSfcChart(plant.cpu, "S1");
  for (Case& k : cases) {
    if (!k.element) k.element = s.start;
    EXPECT_EQ(read(sfc_IsFormalParameterAdmissible(k.parameter, k.element, kOwn)).id, k.code) << k.what;
  }
}

// The technological block: the one block of the chart body a step lies in.
TEST_F(CommandsAndStatuses, TechnologicalBlockOfAStep) {
  const std::uint64_t c2 = tvtest::makeChart(plant.cpu, "C2");
  const std::uint64_t t2 = tvtest::makeBlock(c2, pid, "T2");
  std::uint64_t c2Body = 0;
  // Steps whose chart body is C2 (one block) and C1 (two blocks).
  const std::uint64_t inC2 = object(OK_STEP), inC1 = object(OK_STEP);
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), c2, &c2Body)).id, 0u);
    ASSERT_EQ(read(tms_PcLinkInsert(tx.h(), LK_ELEMENT, inC2, 0, c2Body, 0)).id, 0u);
    ASSERT_EQ(read(tms_PcLinkInsert(tx.h(), LK_ELEMENT, inC1, 0, body, 0)).id, 0u);
    tx.commit();
  }
  std::uint64_t record[10];
  std::memset(record, 0x5A, sizeof record);
  EXPECT_EQ(read(sfc_TechnologicalBlockGet(inC2, record, kOwn)).id, RES_OK);
  EXPECT_EQ(record[0], t2);
  for (int i = 1; i < 10; ++i) EXPECT_EQ(record[i], 0u) << i;
  // Two blocks in the body (B1 and B2), or an SFC chart's transition: none.
  EXPECT_EQ(read(sfc_TechnologicalBlockGet(inC1, record, kOwn)).id, RES_NO_ITEM);
  EXPECT_EQ(record[0], 0u);
  EXPECT_EQ(read(sfc_TechnologicalBlockGet(transition, record, kOwn)).id, RES_NO_ITEM);
  EXPECT_EQ(read(sfc_TechnologicalBlockGet(command, record, kOwn)).id, RES_NOT_LOGIC_OBJECT);
}

// The interface variables of an SFC type that can be command or status
// variables: its EM parameter types; of another block type, those with
// "Y5_contact".
TEST_F(CommandsAndStatuses, VarTypesOfAnSfcTypeOneByOne) {
  const std::uint64_t sfcType = tvtest::makeSfcType(plant.cpu, "ST1");
  std::vector<std::uint64_t> types;
  {
    tvtest::Tx tx;
    for (const char* name : {"A", "B", "C"}) {
      std::uint64_t made = 0;
      EXPECT_EQ(read(tvtest::addParaType(tx.h(), sfcType, name, 1, SRV_DT_BOOL, 0, "", &made)).id, 0u);
      types.push_back(made);
    }
    tx.commit();
  }
  auto walk = [](std::uint64_t type) {
    std::vector<std::uint64_t> seen;
    std::int32_t mode = MODE_FIRST;
    for (int i = 0; i < 10; ++i) {
      TvObjectId found = 99;
      std::int32_t iec = 0;
      const std::uint32_t e = read(sfc_VarTypesForCommandOrStatusGet(mode, type, &found, &iec, kOwn)).id;
      if (e == RES_NO_ITEM) {
        EXPECT_EQ(found, 0u);
        EXPECT_EQ(iec, 46);
        break;
      }
      EXPECT_TRUE(e == RES_OK || e == RES_LAST_ITEM) << e;
      seen.push_back(found);
      if (e == RES_LAST_ITEM) break;
      mode = MODE_NEXT;
    }
    return seen;
  };
  EXPECT_TRUE(walk(sfcType).empty());
  setByte(types[0], talvex::rec::para_type::typeKind.off, 2);
  setByte(types[2], talvex::rec::para_type::typeKind.off, 2);
  EXPECT_EQ(walk(sfcType), (std::vector<std::uint64_t>{types[0], types[2]}));
  // A block type that is no SFC type: the parameter types with "Y5_contact".
  tvtest::setAttribute(pid, "Y5_contact", "1");
  EXPECT_TRUE(walk(pid).empty());
  const std::uint64_t in2 = tvtest::paraTypeOf(pid, "IN2");
  tvtest::setAttribute(in2, "Y5_contact", "1");
  EXPECT_EQ(walk(pid), (std::vector<std::uint64_t>{in2}));
  TvObjectId found = 0;
  std::int32_t iec = 0;
  EXPECT_EQ(read(sfc_VarTypesForCommandOrStatusGet(MODE_FIRST, b1, &found, &iec, kOwn)).id, RES_NOT_BLOCK_TYPE);
  EXPECT_EQ(iec, 46);
}

}  // namespace
}  // namespace operand_checks_test
