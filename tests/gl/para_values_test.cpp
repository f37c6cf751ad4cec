// Parameter values and attributes: setting, resetting and forcing values of
// parameters, parameter types and the parameters that feed SFC operands,
// reading a value with its data type, and setting one attribute at a time.
#include <array>
#include <cstring>
#include <string>

#include <morrin.h>
#include <morrin/params/para_info.h>
#include <morrin/sfc/sfc_logic.h>
#include <records/para_type.h>
#include <records/global_var.h>
#include <records/program.h>

#include "support/client.h"
#include "support/paras.h"
#include "support/pins.h"

namespace para_values_test {
namespace {

using tvtest::read;

// Keeps only the error id of a result; tests that also need the location go through read.
std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

class ParaValues : public tvtest::ParaChart {
 protected:
  // A failed lookup is recorded but does not stop the test, which then goes on with found; it
  // starts at 0.
  std::uint64_t typeOf(const char* name) {
    TvObjectId found = 0;
    EXPECT_EQ(id(gl_ParaIdGet(pid, name, &found, TV_OWN_TRANSACTION)), 0u) << name;
    return found;
  }
  // A value buffer of the size the setters write back into.
  struct Value {
    // Room for 256 characters and a terminator: the constructor copies at most 256, so the last
    // byte stays zero from the initializer. A longer text would be cut here, which is why the
    // tests of overlong texts use a std::string instead.
    char text[257] = {};
    explicit Value(const char* s) { std::strncpy(text, s, 256); }
  };
  // Reads through the versioned getter, whose notation is shorter than the one the setters write
  // back: "8.0", not "8.000000e+00". Expected values must be written in that form. It takes
  // parameters and parameter types alike.
  std::string chartValue(std::uint64_t object) {
    OutParaValue v;
    EXPECT_EQ(gl_ParaValueGetV7_1(object, &v, TV_OWN_TRANSACTION), 0u);
    return v.value;
  }
};

TEST_F(ParaValues, SetWritesBackTheStoredValueAndReadsWithItsType) {
  Value v("2.5");
  ASSERT_EQ(gl_ParaValueSet(b1In1, v.text, 0, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(v.text, "2.500000e+00");  // the tools' notation of what was stored
  OutParaValue out;
  ASSERT_EQ(gl_ParaValueGetV7_1(b1In1, &out, TV_OWN_TRANSACTION), 0u);
  // The same stored value in two notations: the setter wrote back "2.500000e+00", the versioned
  // getter shows "2.5".
  EXPECT_STREQ(out.value, "2.5");
  EXPECT_STREQ(out.typeText, "REAL");
  ASSERT_EQ(gl_ParaValueGetV7_1(tvtest::paraOf(t1, "S"), &out, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(out.typeText, "STRING[32]");
  // Each setter form, on a parameter and on a parameter type (whose value is
  // the default its blocks take).
  struct Case {
    const char* what;
    std::uint64_t object;
    const char* given;
    const char* shown;
  };
  const Case cases[] = {{"set on type", typeOf("IN2"), "5", "5"}, {"set2 on para", b1In2, "-3", "-3"}};
  for (const Case& c : cases) {
    Value w(c.given);
    // The label in the row picks the export, so rewording "set on type" in the table would
    // silently send that row to gl_ParaValueSet2.
    TvResult r = std::string(c.what) == "set on type" ? gl_ParaValueSet(c.object, w.text, 1, TV_OWN_TRANSACTION)
                                                     : gl_ParaValueSet2(c.object, w.text, TV_OWN_TRANSACTION);
    ASSERT_EQ(r, 0u) << c.what;
    EXPECT_EQ(chartValue(c.object), c.shown) << c.what;
  }
  // A value the data type cannot take is the server's answer, at 23.
  Value bad("abc");
  TvResult r = gl_ParaValueSet(b1In2, bad.text, 0, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, SRV_VALUE_SYNTAX);
  EXPECT_EQ(read(r).location, 23u);
  // On failure the buffer keeps the caller's text; it is written back only on success.
  EXPECT_STREQ(bad.text, "abc");
}

TEST_F(ParaValues, AWiredInputTakesNoValueAndNothingChanges) {
  // The dump and the stamp must be taken before the table below, because its initializers already
  // make the calls under test.
  const std::string before = quassel_ctl_Dump();
  const auto stamp = tvtest::bodyStamp(body);
  Value v("1.5");
  // The fields are the caller's flag, the action (1 sets, 0 resets) and the text.
  GlParaValue request{0, 1, v.text};
  struct Case {
    const char* what;
    TvResult result;
    std::uint16_t location;
  };
  // All four calls run in row order while the array is built; the loop afterwards only compares
  // results. The error id is the same for each, so the location is what tells the exports apart.
  const Case cases[] = {
      {"set", gl_ParaValueSet(b2In1, v.text, 0, TV_OWN_TRANSACTION), 20},
      {"force", gl_ParaValueForce(b2In1, v.text, TV_OWN_TRANSACTION), 22},
      {"set V7_1", gl_ParaValueSetV7_1(b2In1, &request, TV_OWN_TRANSACTION), 13},
      {"set2 (the server refuses)", gl_ParaValueSet2(b2In1, v.text, TV_OWN_TRANSACTION), 27},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.result).id, SRV_VALUE_NOT_SETTABLE) << c.what;
    EXPECT_EQ(read(c.result).location, c.location) << c.what;
  }
  // The four calls share this buffer, so one check shows that none of them wrote to it.
  EXPECT_STREQ(v.text, "1.5");
  EXPECT_EQ(tvtest::bodyStamp(body), stamp);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  // Its value is not shown; its type is.
  OutParaValue out;
  ASSERT_EQ(gl_ParaValueGetV7_1(b2In1, &out, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(out.value[0], '\0');
  EXPECT_STREQ(out.typeText, "REAL");
}

TEST_F(ParaValues, AnAbortOfTheCallersTransactionRestoresValueAndStamp) {
  // Stored in a transaction of its own, so that the abort has a value other than the default to
  // come back to.
  Value v("7.25");
  ASSERT_EQ(gl_ParaValueSet(b1In1, v.text, 0, TV_OWN_TRANSACTION), 0u);
  const std::string before = quassel_ctl_Dump();
  // Clears earlier notices, so that the empty list expected at the end speaks only for the calls
  // made in t.
  morrin_ctl_NoticesClear();
  TvTransaction t = 0;
  ASSERT_EQ(gl_TransactionBegin(&t, TV_OWN_TRANSACTION), 0u);
  Value w("9");
  ASSERT_EQ(gl_ParaValueSet(b1In1, w.text, 0, t), 0u);
  // The first field is the value, the second the selector: this sets selector 12 to 1.
  GlParaAttr attr{1, 12, 0, 0, 0, nullptr};
  ASSERT_EQ(gl_ParaAttrSetV7_1(b1In1, &attr, t), 0u);
  // Action 0 resets, so no text is needed. With it the transaction holds a set, an attribute
  // change and a reset, and the abort has to undo all three.
  GlParaValue request{1, 0, nullptr};
  ASSERT_EQ(gl_ParaValueSetV7_1(b1In2, &request, t), 0u);
  ASSERT_EQ(gl_TransactionAbort(t), 0u);
  EXPECT_EQ(chartValue(b1In1), "7.25");
  EXPECT_EQ(quassel_ctl_Dump(), before);
  EXPECT_EQ(std::string(morrin_ctl_Notices()), "");  // the notice went with the abort
}

TEST_F(ParaValues, ResetsGiveBackTheDefault) {
  struct Case {
    const char* what;
    // The lambdas capture nothing and so convert to a plain function pointer; this gives both
    // reset exports one signature although only the first takes a flag.
    TvResult (*reset)(std::uint64_t);
    // Location of the refusal when the reset is repeated, which differs between the two exports.
    std::uint16_t again;
  };
  const Case cases[] = {
      {"reset", [](std::uint64_t p) { return gl_ParaValueReset(p, 0, TV_OWN_TRANSACTION); }, 30},
      {"reset2", [](std::uint64_t p) { return gl_ParaValueReset2(p, TV_OWN_TRANSACTION); }, 27},
  };
  for (const Case& c : cases) {
    // The parameter comes before its type: its reset must show the type's default, which is still
    // 0 at that point. The type's own turn ends at 0 again, so the second export starts from the
    // same default.
    for (std::uint64_t object : {b1In2, typeOf("IN2")}) {
      Value v("42");
      ASSERT_EQ(gl_ParaValueSet(object, v.text, 0, TV_OWN_TRANSACTION), 0u) << c.what;
      ASSERT_EQ(c.reset(object), 0u) << c.what;
      EXPECT_EQ(chartValue(object), "0") << c.what;
      // A reset that finds nothing to take away is reported as an error, not as success; callers
      // that reset blindly have to expect this id.
      TvResult r = c.reset(object);  // nothing left to reset
      EXPECT_EQ(read(r).id, SRV_VALUE_UNCHANGED) << c.what;
      EXPECT_EQ(read(r).location, c.again) << c.what;
    }
  }
}

TEST_F(ParaValues, ForceSetsTheValueAndTheSimulationMapping) {
  Value v("3");
  ASSERT_EQ(gl_ParaValueForce(b1In2, v.text, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(v.text, "3");
  EXPECT_EQ(chartValue(b1In2), "3");
  std::uint8_t mapping[SRV_SIM_MAPPING_SIZE] = {};
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(id(srv_SimMapping(tx.h(), b1In2, 1, nullptr, mapping)), 0u);
  }
  std::int32_t first = 0;
  // Copied out rather than read through a cast, since a byte array need not be aligned for a
  // 32-bit integer.
  std::memcpy(&first, mapping, 4);
  EXPECT_EQ(first, 1);
  // A parameter type takes a value through gl_ParaValueSet but cannot be forced.
  TvResult r = gl_ParaValueForce(typeOf("IN2"), v.text, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_PARA);
  EXPECT_EQ(read(r).location, 9u);
}

TEST_F(ParaValues, VersionedSetterActionsAndItsNotice) {
  morrin_ctl_NoticesClear();
  Value v("4");
  GlParaValue request{1, 1, v.text};
  ASSERT_EQ(gl_ParaValueSetV7_1(b1In2, &request, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(chartValue(b1In2), "4");
  // Compares the whole list, so a second notice for the same call would fail the test as well as a
  // missing one.
  EXPECT_EQ(std::string(morrin_ctl_Notices()), std::to_string(b1In2) + " GL_PARA_VALUE_SET_V7_1\n");
  morrin_ctl_NoticesClear();
  request = GlParaValue{0, 0, nullptr};  // reset, no notice
  ASSERT_EQ(gl_ParaValueSetV7_1(b1In2, &request, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(chartValue(b1In2), "0");
  EXPECT_EQ(std::string(morrin_ctl_Notices()), "");
  // Refusals change nothing.
  const std::string before = quassel_ctl_Dump();
  // 257 characters, one more than fits a 257-byte buffer together with its terminator.
  const std::string longText(257, '1');
  struct Case {
    const char* what;
    std::uint64_t para;
    GlParaValue request;
    std::uint32_t id;
    std::uint16_t location;
  };
  // Each refusal has a location of its own, which shows that the intended check answered and not
  // another one with the same id. The const_cast only satisfies the field's type; longText is
  // const and must not be written to.
  const Case cases[] = {
      {"action 2", b1In2, {1, 2, v.text}, RES_INVALID_VALUE, 51},
      {"no value", b1In2, {0, 1, nullptr}, RES_INVALID_VALUE, 5},
      {"text too long", b1In2, {0, 1, const_cast<char*>(longText.c_str())}, RES_INVALID_VALUE, 6},
      {"a parameter type", typeOf("IN2"), {0, 1, v.text}, RES_NOT_PARA, 2},
  };
  // The row is copied, so the setter gets a request it may write to without touching the table.
  for (Case c : cases) {
    TvResult r = gl_ParaValueSetV7_1(c.para, &c.request, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, c.id) << c.what;
    EXPECT_EQ(read(r).location, c.location) << c.what;
  }
  EXPECT_EQ(read(gl_ParaValueSetV7_1(b1In2, nullptr, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
  EXPECT_EQ(std::string(morrin_ctl_Notices()), "");
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(ParaValues, BadValueTextsAreRefusedBeforeTheServerIsAsked) {
  const std::string before = quassel_ctl_Dump();
  // Not const here, because the setters take a writable buffer; the check after the loop shows
  // that they left it alone.
  std::string longText(257, '1');
  // A failure planted in the first server call is never met.
  morrin_ctl_FailCall("srv_CPUFamilyGet", 1, RES_DB_INCONSISTENT);
  morrin_ctl_FailCall("srv_TimestampUpdate", 1, RES_DB_INCONSISTENT);
  struct Case {
    const char* what;
    TvResult result;
    std::uint16_t location;
  };
  // The calls run while this array is built, so the planted failures must already be in place. A
  // call that got as far as either server function would answer RES_DB_INCONSISTENT instead of
  // RES_INVALID_VALUE.
  const Case cases[] = {
      {"set, too long", gl_ParaValueSet(b1In2, longText.data(), 0, TV_OWN_TRANSACTION), 14},
      {"set2, too long", gl_ParaValueSet2(b1In2, longText.data(), TV_OWN_TRANSACTION), 14},
      {"force, too long", gl_ParaValueForce(b1In2, longText.data(), TV_OWN_TRANSACTION), 14},
      {"set, null", gl_ParaValueSet(b1In2, nullptr, 0, TV_OWN_TRANSACTION), 12},
      {"force, null", gl_ParaValueForce(b1In2, nullptr, TV_OWN_TRANSACTION), 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.result).id, RES_INVALID_VALUE) << c.what;
    EXPECT_EQ(read(c.result).location, c.location) << c.what;
  }
  EXPECT_EQ(longText, std::string(257, '1'));
  // Takes the planted failures away before the calls below, which are to be refused for the kind
  // of their object.
  morrin_ctl_Reset();
  // Objects of other kinds.
  Value v("1");
  TvResult r = gl_ParaValueSet(b1, v.text, 0, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_PARA);
  EXPECT_EQ(read(r).location, 9u);
  OutParaValue out;
  r = gl_ParaValueGetV7_1(chart, &out, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_PARA);
  EXPECT_EQ(read(r).location, 20u);
  EXPECT_EQ(read(gl_ParaValueGetV7_1(b1In1, nullptr, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

// The structure stamp of the program a parameter lies in.
std::array<std::uint8_t, 6> structureStamp(std::uint64_t para) {
  std::array<std::uint8_t, 6> stamp{};
  tvtest::Tx tx(TM_READ);
  std::uint64_t program = 0;
  // Goes from the parameter to the program that represents it, so callers can pass a parameter of
  // any plant.
  EXPECT_EQ(id(dots_RepresentativeIdGet2(tx.h(), para, TMS_REPRESENTATIVE_PROGRAM, &program)), 0u);
  const void* rec = nullptr;
  EXPECT_EQ(id(tms_ObjectRead(tx.h(), program, &rec)), 0u);
  // The six bytes are copied while the read transaction is still open. If the read failed, the
  // stamp stays all zero and the failed expectation above reports it.
  if (rec) std::memcpy(stamp.data(), static_cast<const std::uint8_t*>(rec) + talvex::rec::program::structStamp.off, 6);
  return stamp;
}

TEST_F(ParaValues, TheCallersFlagSpareAY5ProgramsStructureStamp) {
  // A second plant of the other family in the same database; the Y5 rows use the fixture's own
  // parameter.
  const tvtest::Plant q2 = tvtest::makePlant(CF_Q2);
  const std::uint64_t q2Type = tvtest::makeBlockType(q2.cpu, "PID", {{"IN1", SRV_DT_REAL}}, {{"OUT", SRV_DT_REAL}});
  const std::uint64_t q2Chart = tvtest::makeChart(q2.cpu, "C1");
  const std::uint64_t q2In1 = tvtest::paraOf(tvtest::makeBlock(q2Chart, q2Type, "B1"), "IN1");
  struct Case {
    const char* what;
    std::uint64_t para;
    std::int32_t flag;
    bool structureChanges;
  };
  // Flag 1 spares the structure stamp only on Y5: on Q2 the stamp changes in spite of the flag.
  const Case cases[] = {{"Y5, flag 0", b1In1, 0, true},
                        {"Y5, flag 1", b1In1, 1, false},
                        {"Q2, flag 1", q2In1, 1, true}};
  for (const Case& c : cases) {
    // The stamp is taken anew before each of the three calls. Compared with the first stamp only,
    // a reset that wrongly left the stamp alone would still look like a change, because the set
    // before it had moved it.
    const auto before = structureStamp(c.para);
    Value v("1");
    ASSERT_EQ(gl_ParaValueSet(c.para, v.text, c.flag, TV_OWN_TRANSACTION), 0u) << c.what;
    EXPECT_EQ(structureStamp(c.para) != before, c.structureChanges) << c.what;
    const auto beforeReset = structureStamp(c.para);
    // Must follow the set: without a value to take away the reset would answer
    // SRV_VALUE_UNCHANGED.
    ASSERT_EQ(gl_ParaValueReset(c.para, c.flag, TV_OWN_TRANSACTION), 0u) << c.what;
    EXPECT_EQ(structureStamp(c.para) != beforeReset, c.structureChanges) << c.what;
    Value w("2");
    // The versioned setter carries the same flag as the first field of its request.
    GlParaValue request{c.flag, 1, w.text};
    const auto beforeV71 = structureStamp(c.para);
    ASSERT_EQ(gl_ParaValueSetV7_1(c.para, &request, TV_OWN_TRANSACTION), 0u) << c.what;
    EXPECT_EQ(structureStamp(c.para) != beforeV71, c.structureChanges) << c.what;
  }
}

// A failure of any server step reaches the caller as that step's failure, at
// the step's location, and what the call had changed is undone.
TEST_F(ParaValues, AServerFailureAtEachStepIsReportedAndUndone) {
  constexpr std::uint32_t kPlanted = 0x10999;
  struct Step {
    const char* export_;
    const char* function;
    std::uint16_t location;
  };
  // A location belongs to a step within one export, not to the server function: srv_ValueSet fails
  // at 28 under "set" but at 44 under "set V7_1".
  const Step steps[] = {
      {"set", "srv_CPUFamilyGet", 10},          {"set", "srv_TimestampUpdate", 11},
      {"set", "srv_ValueToIecConvert", 24},     {"set", "srv_ValueSet", 28},
      {"set", "srv_ValueFromIecConvert", 25},   {"force", "srv_SimMapping", 26},
      {"reset", "srv_ValueReset", 31},          {"set V7_1", "srv_OnOffModifyDone", 60},
      {"set V7_1", "srv_ValueSet", 44},         {"attribute", "srv_ParaAttributesSet", 18},
      {"get V7_1", "srv_DataTypeConvertToString", 11}, {"get V7_1", "srv_ValueGet", 30},
  };
  Value seed("6");
  // Gives the parameter a value of its own, so that the reset row has something to remove and a
  // change left behind by any row would show in the dump.
  ASSERT_EQ(gl_ParaValueSet(b1In2, seed.text, 0, TV_OWN_TRANSACTION), 0u);
  morrin_ctl_NoticesClear();
  const std::string before = quassel_ctl_Dump();
  for (const Step& s : steps) {
    // One failure per row, planted just before the call that should meet it.
    morrin_ctl_FailCall(s.function, 1, kPlanted);
    Value v("9");
    GlParaValue request{1, 1, v.text};
    GlParaAttr attr{1, 1, 0, 0, 0, nullptr};
    OutParaValue out;
    const std::string e = s.export_;
    // The last branch takes every label not named before it, so a misspelt export in the table
    // would run the getter.
    TvResult r = e == "set"         ? gl_ParaValueSet(b1In2, v.text, 0, TV_OWN_TRANSACTION)
                 : e == "force"     ? gl_ParaValueForce(b1In2, v.text, TV_OWN_TRANSACTION)
                 : e == "reset"     ? gl_ParaValueReset(b1In2, 0, TV_OWN_TRANSACTION)
                 : e == "set V7_1"  ? gl_ParaValueSetV7_1(b1In2, &request, TV_OWN_TRANSACTION)
                 : e == "attribute" ? gl_ParaAttrSetV7_1(b1In2, &attr, TV_OWN_TRANSACTION)
                                    : gl_ParaValueGetV7_1(b1In2, &out, TV_OWN_TRANSACTION);
    // Cleared after each row, so a planted failure that was not met cannot carry over into the
    // next row's call.
    morrin_ctl_Reset();
    EXPECT_EQ(read(r).id, kPlanted) << e << " " << s.function;
    EXPECT_EQ(read(r).location, s.location) << e << " " << s.function;
    EXPECT_STREQ(v.text, "9") << e << " " << s.function;  // the caller's buffer only on success
    EXPECT_EQ(quassel_ctl_Dump(), before) << e << " " << s.function;
  }
  // The "set V7_1" rows send flag 1 with action 1, the request that leaves a notice when it
  // succeeds; failed calls must leave none.
  EXPECT_EQ(std::string(morrin_ctl_Notices()), "");
}

// Adds nothing to the fixture; it only gives the attribute tests a suite name of their own.
class ParaAttributes : public ParaValues {};

TEST_F(ParaAttributes, SelectorsFillTheirGroup) {
  char text15[] = "tag_0123";
  // Selector 15 takes its content from the text in the last field; the value in front stays 0.
  GlParaAttr attr{0, 15, 0, 0, 0, text15};
  ASSERT_EQ(gl_ParaAttrSetV7_1(b1In1, &attr, TV_OWN_TRANSACTION), 0u);
  auto stored = tvtest::attributesOf(b1In1);
  namespace ps = talvex::rec::para_attr_set;
  // The stored mode is 3 although the caller's value field was 0: the mode does not come from the
  // caller.
  EXPECT_EQ(ps::mode15.get(stored.data()), 3);
  // Ten characters, the most selector 15 holds, plus a terminator.
  char back[11] = {};
  ps::text15.get(stored.data(), back, sizeof back);
  EXPECT_STREQ(back, "tag_0123");
  EXPECT_STREQ(text15, "tag_0123");  // the caller's text is not padded
  // Selector 4 takes a value the server then judges; selector 9 its field.
  char text4[] = "hi";
  attr = GlParaAttr{2, 4, 0, 0, 0, text4};
  ASSERT_EQ(gl_ParaAttrSetV8_0(b1In1, &attr, TV_OWN_TRANSACTION), 0u);
  // 300 does not fit in a byte, so reading it back below also shows that the stored field is wider
  // than that.
  attr = GlParaAttr{0, 9, 300, 0, 0, nullptr};
  ASSERT_EQ(gl_ParaAttrSetV8_0(b1In1, &attr, TV_OWN_TRANSACTION), 0u);
  // Read again, because the earlier copy does not follow the two calls made since.
  stored = tvtest::attributesOf(b1In1);
  EXPECT_EQ(ps::value4.get(stored.data()), 2);
  EXPECT_EQ(ps::value9.get(stored.data()), 300);
}

TEST_F(ParaAttributes, RefusalsLeaveTheStoreAsItWas) {
  const std::string before = quassel_ctl_Dump();
  char longText[] = "0123456789AB";  // 12 characters: selector 15 holds 10
  struct Case {
    const char* what;
    bool v8;
    GlParaAttr attr;
    std::uint32_t id;
    std::uint16_t location;
  };
  // V8_0 does not know selector 15: it answers at 8, like the unknown selectors 0 and 17, before
  // the text counts. V7_1 knows it and refuses the same 12 characters at 7. In the last row
  // longText + 8 is the short text "89AB", so only the value 300 is at fault, and the id is the
  // server's.
  const Case cases[] = {
      {"V8_0 selector 15", true, {0, 15, 0, 0, 0, longText}, RES_INVALID_VALUE, 8},
      {"selector 0", false, {0, 0, 0, 0, 0, nullptr}, RES_INVALID_VALUE, 8},
      {"selector 17", false, {0, 17, 0, 0, 0, nullptr}, RES_INVALID_VALUE, 8},
      {"selector 2 value 2", false, {2, 2, 0, 0, 0, nullptr}, RES_INVALID_VALUE, 5},
      {"selector 13 value -1", true, {-1, 13, 0, 0, 0, nullptr}, RES_INVALID_VALUE, 5},
      {"selector 11 value 3", false, {0, 11, 0, 0, 3, nullptr}, RES_INVALID_VALUE, 6},
      {"selector 15 too long", false, {0, 15, 0, 0, 0, longText}, RES_INVALID_VALUE, 7},
      {"selector 8 without text", false, {0, 8, 0, 0, 0, nullptr}, RES_INVALID_VALUE, 7},
      {"selector 5 value 300", false, {300, 5, 0, 0, 0, longText + 8}, SRV_ATTR_RANGE, 17},
  };
  for (Case c : cases) {
    TvResult r = c.v8 ? gl_ParaAttrSetV8_0(b1In1, &c.attr, TV_OWN_TRANSACTION)
                      : gl_ParaAttrSetV7_1(b1In1, &c.attr, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, c.id) << c.what;
    EXPECT_EQ(read(r).location, c.location) << c.what;
  }
  GlParaAttr attr{1, 1, 0, 0, 0, nullptr};
  // A block is refused for its kind, at 2, although the attribute itself is a valid one.
  EXPECT_EQ(read(gl_ParaAttrSetV7_1(b1, &attr, TV_OWN_TRANSACTION)).location, 2u);
  EXPECT_EQ(read(gl_ParaAttrSetV7_1(b1In1, nullptr, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
  EXPECT_STREQ(longText, "0123456789AB");
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(ParaAttributes, SelectorThreeLeavesTheStampAlone) {
  const auto stamp = tvtest::bodyStamp(body);
  GlParaAttr attr{1, 3, 0, 0, 0, nullptr};
  ASSERT_EQ(gl_ParaAttrSetV7_1(b1In1, &attr, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(tvtest::bodyStamp(body), stamp);
  namespace ps = talvex::rec::para_attr_set;
  EXPECT_EQ(ps::value3.get(tvtest::attributesOf(b1In1).data()), 1);
  // A failed stamp update on any other selector is the callee's at 3.
  morrin_ctl_FailCall("srv_TimestampUpdate", 1, RES_DB_INCONSISTENT);
  attr = GlParaAttr{1, 1, 0, 0, 0, nullptr};
  // Meeting the planted failure shows that selector 1 does go through the stamp update, the step
  // selector 3 leaves out.
  TvResult r = gl_ParaAttrSetV7_1(b1In1, &attr, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_DB_INCONSISTENT);
  EXPECT_EQ(read(r).location, 3u);
}

class ParaOperands : public ParaValues {
 protected:
  void SetUp() override {
    // Must come first: the operands below need the plant, the chart and the block B1 it sets up.
    ParaValues::SetUp();
    sfc = tvtest::makeSfcStep(plant.cpu, "S1");
    // Three operands for the three outcomes: one fed by B1.OUT, one constant, and one of the
    // variable kind with no source yet.
    fed = tvtest::makeOperand(sfc, SRV_OPERAND_VARIABLE, SRV_DT_REAL);
    tvtest::feedOperand(fed, tvtest::variableText(chart, "B1", "OUT").c_str(), SRV_DT_REAL);
    constant = tvtest::makeOperand(sfc, SRV_OPERAND_CONSTANT, SRV_DT_REAL);
    unfed = tvtest::makeOperand(sfc, SRV_OPERAND_VARIABLE, SRV_DT_REAL);
  }
  tvtest::SfcStep sfc;
  std::uint64_t fed = 0, constant = 0, unfed = 0;
};

TEST_F(ParaOperands, AnOperandStandsForTheParameterThatFeedsIt) {
  Value v("1.25");
  ASSERT_EQ(gl_ParaValueSet(b1Out, v.text, 0, TV_OWN_TRANSACTION), 0u);
  char value[257] = {};
  // This getter answers in the exponent notation the setters write back, unlike the versioned
  // getter behind chartValue.
  ASSERT_EQ(gl_ParaValueGet2(fed, value, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(value, "1.250000e+00");
  // Setting through the operand sets the source.
  Value w("8");
  ASSERT_EQ(gl_ParaValueSet(fed, w.text, 0, TV_OWN_TRANSACTION), 0u);
  // Read from B1.OUT itself, not through the operand, to show that the value went to the source.
  EXPECT_EQ(chartValue(b1Out), "8.0");
  struct Case {
    const char* what;
    std::uint64_t operand;
    std::uint32_t id;
    std::uint16_t location;
  };
  const Case cases[] = {{"constant", constant, RES_NOT_SUPPORTED, 8}, {"unfed", unfed, RES_INVALID_VALUE, 7}};
  // Taken after the successful set above, so that it covers only the refusals in the loop.
  const std::string before = quassel_ctl_Dump();
  for (const Case& c : cases) {
    TvResult r = gl_ParaValueGet2(c.operand, value, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, c.id) << c.what;
    EXPECT_EQ(read(r).location, c.location) << c.what;
    // Getter and setter refuse an operand with the same id and location.
    r = gl_ParaValueSet(c.operand, w.text, 0, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, c.id) << c.what;
    EXPECT_EQ(read(r).location, c.location) << c.what;
  }
  EXPECT_EQ(quassel_ctl_Dump(), before);
  // The versioned setter takes parameters only.
  GlParaValue request{0, 1, w.text};
  // Even a fed operand is refused here, at 2, where the versioned setter also refuses a parameter
  // type.
  EXPECT_EQ(read(gl_ParaValueSetV7_1(fed, &request, TV_OWN_TRANSACTION)).location, 2u);
}

TEST_F(ParaOperands, AccessesAreCheckedAndAGlobalVariableIsNoParameter) {
  const std::string outText = tvtest::variableText(chart, "B1", "OUT");
  const std::string inText = tvtest::variableText(chart, "B1", "IN2");
  struct Case {
    const char* what;
    std::uint64_t operand;
    std::string text;
    std::uint16_t dataType;
    std::uint32_t id;
  };
  // Each row breaks one rule only. IN2, for example, is asked for with its own type INT, so that
  // the direction is at fault and not the type; "Speed" is not found because the variable is
  // created only further down.
  const Case cases[] = {
      {"bound already", fed, outText, SRV_DT_REAL, SRV_CONN_FED},
      {"other data type", unfed, outText, SRV_DT_INT, SRV_CONN_TYPES_DIFFER},
      {"an input", unfed, inText, SRV_DT_INT, SRV_CONN_DIRECTION},
      {"no such pin", unfed, tvtest::variableText(chart, "B9", "OUT"), SRV_DT_REAL, SRV_NOT_FOUND},
      {"no such variable", unfed, "Speed", SRV_DT_REAL, SRV_NOT_FOUND},
  };
  const std::string before = quassel_ctl_Dump();
  {
    // This transaction is never committed; the dump compared after the block shows that the
    // refused calls left nothing behind.
    tvtest::Tx tx;
    for (const Case& c : cases)
      EXPECT_EQ(id(srv_SfcAccess(tx.h(), c.operand, SRV_OPERAND_VARIABLE, c.text.c_str(), c.dataType, 0, 0)), c.id)
          << c.what;
    // The block type, when given, must be the block's.
    EXPECT_EQ(id(srv_SfcAccess(tx.h(), unfed, SRV_OPERAND_VARIABLE, outText.c_str(), SRV_DT_REAL, txt, 0)),
              RES_INVALID_VALUE);
    // An operand hangs in the chart that holds its parent.
    std::uint8_t info[SRV_PRIM_EXPR_CREATE_INFO_SIZE] = {SRV_OPERAND_VARIABLE};
    std::uint64_t operand = 0;
    // body is not the chart that holds sfc.action, so the server refuses the pair.
    EXPECT_EQ(id(srv_PrimExprCreate(tx.h(), body, sfc.action, 0, info, &operand)), SRV_SFC_WRONG_PARENT);
    EXPECT_EQ(id(srv_StepCreate(tx.h(), body, 0, &operand)), SRV_SFC_WRONG_PARENT);
  }
  EXPECT_EQ(quassel_ctl_Dump(), before);
  // An operand fed by a global variable has no parameter to stand for.
  std::uint64_t program = 0, variable = 0;
  {
    tvtest::Tx tx;
    ASSERT_EQ(id(srv_ReplicationIdGet(tx.h(), plant.cpu, &program)), 0u);
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_GLOBAL_VAR, talvex::rec::global_var::kSize, program, &variable)), 0u);
    // The key under the program is what makes the variable findable by name; the same text "Speed"
    // was answered with SRV_NOT_FOUND above.
    ASSERT_EQ(id(tms_KeySet(tx.h(), program, KK_GLOBAL_VAR, "Speed", variable)), 0u);
    // Committed before feedOperand runs, since that call is not handed this transaction.
    tx.commit();
  }
  tvtest::feedOperand(unfed, "Speed", SRV_DT_REAL);
  char value[257] = {};
  TvResult r = gl_ParaValueGet2(unfed, value, TV_OWN_TRANSACTION);
  EXPECT_EQ(read(r).id, RES_NOT_SUPPORTED);
  // The id is the same as for a constant operand, but the location is 4 instead of 8, so the two
  // cases stay distinguishable.
  EXPECT_EQ(read(r).location, 4u);
}

TEST_F(ParaOperands, DeletingTheSfcChartTakesItsOperandsAndTheirAccesses) {
  TvResult r = gl_ChartDelete(2, sfc.chart, TV_OWN_TRANSACTION);
  ASSERT_EQ(id(r), 0u);
  EXPECT_EQ(tvtest::kindOf(fed), OK_NONE);
  // B1.OUT keeps no access to an operand that is gone.
  std::uint32_t count = 0;
  {
    tvtest::Tx tx(TM_READ);
    EXPECT_EQ(id(tms_PcLinkCount(tx.h(), LK_CONNECTION, b1Out, &count)), 0u);
  }
  // Before the deletion B1.OUT fed both B2 and the operand; an access left behind would make this
  // 2.
  EXPECT_EQ(count, 1u);  // only the wire to B2
  // The count alone does not say which link survived; this checks that it is the one to B2.
  EXPECT_EQ(tvtest::feeder(b2In1), b1Out);
}

}  // namespace
}  // namespace para_values_test
