// Tags and variable paths: tags of parameters and parameter types and the
// objects they name, the objects along a variable path, the path of an SFC
// operand, constants converted into IEC notation, and whether a variable may
// be given a value.
#include <cstring>
#include <string>
#include <utility>

#include <morrin.h>
#include <morrin/core/control.h>
#include <morrin/sfc/sfc_logic.h>

#include "support/paras.h"

namespace tags_paths_test {
namespace {

using tvtest::read;
// Checks the translation between object ids and texts: tags, variable paths and operand paths,
// together with the constant conversion and the programmable check. The tests use the blocks,
// parameters and block type that the ParaChart base provides, and call the gl functions with good
// and bad input. For a failure they compare the parts of the result word: the id, the location and
// in places the function code. Failures armed with morrin_ctl_FailCall show which server function
// a call reaches and that its error is passed on.
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

class TagsPaths : public tvtest::ParaChart {
 protected:
  // Looks up a parameter type of pid by name. A failed lookup is reported with the name and gives
  // 0 or whatever the call stored, as EXPECT_EQ does not leave the function.
  std::uint64_t paraType(const char* name) {
    TvObjectId found = 0;
    EXPECT_EQ(read(gl_ParaIdGet(pid, name, &found, kOwn)).id, 0u) << name;
    return found;
  }
};

TEST_F(TagsPaths, TagsNameParametersAndParameterTypesBothWays) {
  char tag[GL_TAG_SIZE];
  // Filled with x so that the comparison also proves that the call ends the text itself.
  std::memset(tag, 'x', sizeof tag);
  ASSERT_EQ(gl_ObjectId_2_Tag(b1In1, tag, kOwn), 0u);
  EXPECT_STREQ(tag, "B1.IN1");
  ASSERT_EQ(gl_ObjectId_2_Tag(paraType("IN2"), tag, kOwn), 0u);
  EXPECT_STREQ(tag, "PID.IN2");

  struct Case {
    const char* what;
    std::uint64_t container;
    const char* tag;
    std::uint64_t expected;
  };
  // The same function resolves against three kinds of container, and the tag has to fit: a chart
  // needs block and parameter, as in B2.IN1, while a block or block type takes the parameter name
  // alone.
  const Case found[] = {
      {"chart searches its body", chart, "B2.IN1", b2In1},
      {"block", b1, "OUT", b1Out},
      {"block type gives parameter types", pid, "IN1", paraType("IN1")},
  };
  for (const Case& c : found) {
    TvObjectId object = 0;
    EXPECT_EQ(gl_Tag_2_ObjectId(c.container, c.tag, &object, kOwn), 0u) << c.what;
    EXPECT_EQ(object, c.expected) << c.what;
  }
}

TEST_F(TagsPaths, TagsRefuseWrongKindsAndContainers) {
  ASSERT_EQ(gl_HierCreate(plant.project, "F", plant.project, 0, kOwn), 0u);
  HierCursor cursor{};
  TvObjectId folder = 0;
  OutObject o;
  // The result of this call is not looked at; the check on folder below stops the test if no
  // folder came back.
  gl_HiersGet(MODE_FIRST, plant.project, 4, &cursor, &folder, &o, kOwn);
  ASSERT_NE(folder, 0u);

  struct Case {
    const char* what;
    std::uint64_t container;
    const char* tag;
    std::uint32_t id;
    std::uint16_t location;
  };
  const Case cases[] = {
      {"folder", folder, "B1.IN1", RES_WRONG_CONTAINER, 2},
      {"CPU", plant.cpu, "B1.IN1", RES_WRONG_CONTAINER, 2},
      {"a block's parameter", b1In1, "IN1", RES_WRONG_CONTAINER, 2},
      {"unknown tag in a chart", chart, "B9.IN1", SRV_TAG_NOT_FOUND, 5},
      {"parameter tag in a block type", pid, "B1.IN1", SRV_TAG_NOT_FOUND, 7},
  };
  for (const Case& c : cases) {
    // Starts at 99, so the 0 expected after each refusal shows that the call clears the output
    // even when it fails.
    TvObjectId object = 99;
    tvtest::Word w = read(gl_Tag_2_ObjectId(c.container, c.tag, &object, kOwn));
    EXPECT_EQ(w.id, c.id) << c.what;
    EXPECT_EQ(w.location, c.location) << c.what;
    // The function code is compared only for the refusals at location 2, those of a wrong
    // container; the two unknown tags fail at other locations.
    if (c.location == 2) {
      EXPECT_EQ(w.function, 0x31F41) << c.what;
    }
    EXPECT_EQ(object, 0u) << c.what;
  }
  char tag[GL_TAG_SIZE] = {};
  // Neither a block nor a chart has a tag; only parameters and parameter types are accepted.
  for (std::uint64_t wrong : {b1, chart}) {
    tvtest::Word w = read(gl_ObjectId_2_Tag(wrong, tag, kOwn));
    EXPECT_EQ(w.id, RES_WRONG_KIND);
    EXPECT_EQ(w.location, 2);
    EXPECT_EQ(w.function, 0x31F40);
  }
  // The kind check passes for b1In1, so the call gets as far as the server function, whose armed
  // error must come back unchanged.
  morrin_ctl_FailCall("srv_ObjectId_2_Tag", 1, RES_NO_MEMORY);
  tvtest::Word w = read(gl_ObjectId_2_Tag(b1In1, tag, kOwn));
  EXPECT_EQ(w.id, RES_NO_MEMORY) << "the server's word is passed on";
  EXPECT_EQ(w.location, 3);
}

TEST_F(TagsPaths, PluralPathFormsListTheObjectsAlongThePath) {
  using Fn = TvResult (*)(TvObjectId, const char*, TvObjectId*, uint16_t, int32_t*, TvTransaction);
  // The three forms have the same signature, so one table can run the same checks on each of them.
  struct Form {
    const char* name;
    Fn fn;
    const char* server;
  };
  // Each form is paired with the server function it must use, for the armed failure at the end of
  // the loop.
  const Form forms[] = {{"plain", gl_VarPath2ObjectId, "srv_VarPath2ObjectIds"},
                        {"V6_0", gl_VarPath2ObjectIdsV6_0, "srv_VarPath2ObjectIdsV6_0"},
                        {"V7_1", gl_VarPath2ObjectIdsV7_1, "srv_VarPath2ObjectIdsV7_1"}};
  for (const Form& f : forms) {
    TvObjectId ids[4] = {};
    std::int32_t count = 0;
    ASSERT_EQ(f.fn(chart, "B1.OUT", ids, 4, &count, kOwn), 0u) << f.name;
    EXPECT_EQ(count, 2) << f.name;
    EXPECT_EQ(ids[0], b1) << f.name;
    EXPECT_EQ(ids[1], b1Out) << f.name;

    TvObjectId one[1] = {};
    // Room for one id only: the call still succeeds, stores the first object, and reports 2. A
    // caller can tell from a count above its capacity that the list was cut.
    ASSERT_EQ(f.fn(chart, "B1.OUT", one, 1, &count, kOwn), 0u) << f.name;
    EXPECT_EQ(count, 2) << f.name << ": the count tells how many there are";
    EXPECT_EQ(one[0], b1) << f.name;

    // From a block the path starts at the parameter, so the block itself is not listed and the
    // count is 1 instead of 2.
    ASSERT_EQ(f.fn(b2, "IN1", ids, 4, &count, kOwn), 0u) << f.name;
    EXPECT_EQ(count, 1) << f.name;
    EXPECT_EQ(ids[0], b2In1) << f.name;

    tvtest::Word w = read(f.fn(chart, "B1.NOPE", ids, 4, &count, kOwn));
    EXPECT_EQ(w.id, SRV_TAG_NOT_FOUND) << f.name;
    EXPECT_EQ(w.location, 10) << f.name;
    w = read(f.fn(plant.cpu, "B1.OUT", ids, 4, &count, kOwn));
    EXPECT_EQ(w.id, RES_WRONG_KIND) << f.name << ": a CPU is no start";
    EXPECT_EQ(w.location, 10) << f.name;
    // Only this form's own server function is armed. If the form called one of the others, the
    // path would resolve and the check for RES_NO_MEMORY would fail.
    morrin_ctl_FailCall(f.server, 1, RES_NO_MEMORY);
    w = read(f.fn(chart, "B1.OUT", ids, 4, &count, kOwn));
    EXPECT_EQ(w.id, RES_NO_MEMORY) << f.name << ": the form calls its own server function";
  }
}

TEST_F(TagsPaths, SinglePathFormsGiveTheVariableWithItsDataType) {
  using Fn = TvResult (*)(TvObjectId, const char*, char*, TvObjectId*, int32_t*, uint16_t*, int32_t*, int32_t*,
                          int32_t*, TvTransaction);
  // Both versions must give the same answers, so every check runs once for each.
  for (Fn fn : {gl_VarPath2ObjectIdV6_0, gl_VarPath2ObjectIdV7_1}) {
    char text[GL_TAG_SIZE] = {};
    TvObjectId object = 0;
    std::int32_t dataType = -1, kind = 0, direction = 0, depth = 0;
    std::uint16_t length = 77;
    ASSERT_EQ(fn(chart, "B2.IN2", text, &object, &dataType, &length, &kind, &direction, &depth, kOwn), 0u);
    EXPECT_STREQ(text, "B2.IN2");
    EXPECT_EQ(object, tvtest::paraOf(b2, "IN2"));
    EXPECT_EQ(dataType, SRV_DT_INT);
    EXPECT_EQ(kind, OK_PARA);
    EXPECT_EQ(direction, 1);
    // Two objects lie on this path, the block B2 and its parameter IN2.
    EXPECT_EQ(depth, 2);

    // A string parameter, used to check the length output, which is expected to be 32 here.
    ASSERT_EQ(fn(t1, "S", text, &object, &dataType, &length, &kind, &direction, &depth, kOwn), 0u);
    EXPECT_EQ(dataType, SRV_DT_STRING);
    EXPECT_EQ(length, 32);

    // The variable object still holds the id from the call before, so the 0 below proves that a
    // failed lookup clears it.
    tvtest::Word w = read(fn(chart, "B7.IN2", text, &object, &dataType, &length, &kind, &direction, &depth, kOwn));
    EXPECT_EQ(w.id, SRV_TAG_NOT_FOUND);
    EXPECT_EQ(w.location, 10);
    EXPECT_EQ(object, 0u);
  }
}

TEST_F(TagsPaths, TypePathsTurnTheUnknownPathIntoTheNameRefusal) {
  char text[GL_TAG_SIZE] = {};
  TvObjectId object = 0;
  std::int32_t dataType = 0;
  ASSERT_EQ(gl_VarTypePath2ObjectId(pid, "IN2", text, &object, &dataType, kOwn), 0u);
  EXPECT_EQ(object, paraType("IN2"));
  EXPECT_STREQ(text, "PID.IN2");
  EXPECT_EQ(dataType, SRV_DT_INT);

  // The unknown name is answered with the function's own id and code at location 5, not with
  // SRV_TAG_NOT_FOUND as in the path forms above.
  tvtest::Word w = read(gl_VarTypePath2ObjectId(pid, "NOPE", text, &object, &dataType, kOwn));
  EXPECT_EQ(w.id, 0x1000Au);
  EXPECT_EQ(w.location, 5);
  EXPECT_EQ(w.function, 0x3102F);
  // b1 is a block and not a block type, so the start itself is refused.
  w = read(gl_VarTypePath2ObjectId(b1, "IN2", text, &object, &dataType, kOwn));
  EXPECT_EQ(w.id, RES_NOT_BLOCK_TYPE) << "any other answer of the server is passed on";
  EXPECT_EQ(w.location, 10);
}

TEST_F(TagsPaths, ConstantsLongerThan256CharactersNeverReachTheServer) {
  char text[GL_CONSTANT_SIZE];
  std::uint16_t value = 7;
  // Exactly the longest constant that is still let through; the 257 characters below are one too
  // many.
  std::string exact(256, '1');
  std::memset(text, 'x', sizeof text);
  // 256 characters reach the conversion (they are no INT).
  tvtest::Word w = read(gl_ConstantCheck(SRV_DT_INT, 0, exact.c_str(), text, &value, kOwn));
  EXPECT_EQ(w.id, RES_OUT_OF_RANGE);
  EXPECT_EQ(w.location, 10);
  EXPECT_EQ(std::string(text), exact) << "the text comes back even when the conversion fails";

  // An armed failure of the conversion stays unused by a constant that is too long.
  morrin_ctl_FailCall("srv_TextToIecConvert", 1, RES_NO_MEMORY);
  std::string tooLong(257, '1');
  // Set back to 7 so that the 0 checked after the call must come from the call.
  value = 7;
  // The order of the next two calls is the proof: the refusal at location 5 leaves the armed
  // failure unused, and the short constant after it then runs into that failure at location 10.
  w = read(gl_ConstantCheck(SRV_DT_INT, 0, tooLong.c_str(), text, &value, kOwn));
  EXPECT_EQ(w.id, 0x1008Cu);
  EXPECT_EQ(w.location, 5);
  EXPECT_EQ(w.function, 0x31032);
  EXPECT_EQ(value, 0);
  w = read(gl_ConstantCheck(SRV_DT_INT, 0, "5", text, &value, kOwn));
  EXPECT_EQ(w.id, RES_NO_MEMORY);
  EXPECT_EQ(w.location, 10);
  EXPECT_STREQ(text, "5");

  // The failure is used up by now, so the same constant converts: 5 becomes INT#5, and value is 1
  // because the text differs from the input.
  ASSERT_EQ(gl_ConstantCheck(SRV_DT_INT, 0, "5", text, &value, kOwn), 0u);
  EXPECT_STREQ(text, "INT#5");
  EXPECT_EQ(value, 1) << "the conversion changed the text";
}

TEST_F(TagsPaths, ProgrammableVariables) {
  struct Case {
    const char* what;
    std::uint64_t variable;
    std::int32_t programmable;
  };
  // An input may be given a value only while nothing is wired to it; an output may not.
  const Case cases[] = {
      {"free input", b1In1, 1},
      {"wired input", b2In1, 0},
      {"output", b1Out, 0},
  };
  for (const Case& c : cases) {
    // Starts at -1, so neither expected answer, 0 or 1, can be there before the call.
    std::int32_t programmable = -1;
    ASSERT_EQ(gl_VarProgrammableCheck(c.variable, &programmable, kOwn), 0u) << c.what;
    EXPECT_EQ(programmable, c.programmable) << c.what;
  }
  std::int32_t programmable = -1;
  // A block is no variable and is refused, rather than reported as not programmable.
  tvtest::Word w = read(gl_VarProgrammableCheck(b1, &programmable, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 5);
  EXPECT_EQ(w.function, 0x31033);
}

TEST_F(TagsPaths, OperandPathsNameTheAccessedVariable) {
  tvtest::SfcStep sfc = tvtest::makeSfcStep(plant.cpu, "S1");
  // Two operands of the same kind and type, of which only the first is fed with a variable; the
  // second shows what an operand without one gives.
  std::uint64_t fed = tvtest::makeOperand(sfc, SRV_OPERAND_VARIABLE, SRV_DT_REAL);
  tvtest::feedOperand(fed, tvtest::variableText(chart, "B1", "OUT").c_str(), SRV_DT_REAL);
  std::uint64_t unfed = tvtest::makeOperand(sfc, SRV_OPERAND_VARIABLE, SRV_DT_REAL);

  char path[64] = {};
  TvObjectId variable = 0;
  ASSERT_EQ(gl_OperandPathGet(fed, path, sizeof path, 0, &variable, kOwn), 0u);
  EXPECT_STREQ(path, "B1.OUT");
  EXPECT_EQ(variable, b1Out);
  // The separator argument replaces the dot between the names; the 0 in the call above gives the
  // dot.
  ASSERT_EQ(gl_OperandPathGet(fed, path, sizeof path, '/', &variable, kOwn), 0u);
  EXPECT_STREQ(path, "B1/OUT");

  // Two different failures, an operand without a variable and an object that is no operand, which
  // share location and function and differ only in the id.
  const std::pair<std::uint64_t, std::uint32_t> wrongs[] = {{unfed, SRV_TAG_NOT_FOUND}, {b1Out, RES_WRONG_KIND}};
  for (auto [wrong, code] : wrongs) {
    tvtest::Word w = read(gl_OperandPathGet(wrong, path, sizeof path, 0, &variable, kOwn));
    EXPECT_EQ(w.id, code);
    EXPECT_EQ(w.location, 5);
    EXPECT_EQ(w.function, 0x31022);
  }
}

}  // namespace
}  // namespace tags_paths_test
