// Chart reading: parameters, values in their notations, value checks and
// forcing.
#include <cstring>
#include <string>
#include <vector>

#include <records/para.h>
#include <records/para_type.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/projects.h"

namespace paras_read_test {
namespace {

using tvtest::read;

// Gives each test a block M1 with five inputs of different data types and one output. The defaults
// declared for the type are the values the tests expect to read back, so changing one here changes
// the expectations in several tests.
class ParasRead : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    // Each entry holds a name, a data type, a length and a default. The length matters for LABEL,
    // whose type text becomes STRING[32]. OUT has no default and therefore reads as 0.
    type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("MIX").c_str(),
                                 {{"SWITCH", SRV_DT_BOOL, 0, "TRUE"},
                                  {"COUNT", SRV_DT_INT, 0, "-12"},
                                  {"TOTAL", SRV_DT_DINT, 0, "70000"},
                                  {"GAIN", SRV_DT_REAL, 0, "1.5"},
                                  {"LABEL", SRV_DT_STRING, 32, "tank 1"}},
                                 {{"OUT", SRV_DT_INT}});
    chart = tvtest::makeChart(plant.cpu, "Paras");
    block = tvtest::makeBlock(chart, type, "M1");
  }

  // Walks the parameters with one of the two iterators and returns their names, adding "!" to the
  // one that came with RES_LAST_PARA. The mark lets a test see where the end was reported as well
  // as the order.
  std::vector<std::string> names(bool all) {
    std::vector<std::string> out;
    OutPara rec;
    TvObjectId para = 0;
    // The id written by one call is the position for the next, so para must stay untouched between
    // calls. The bound of 20 ends the loop even if the end code does not come.
    for (int mode = MODE_FIRST, i = 0; i < 20; mode = MODE_NEXT, ++i) {
      TvResult r = all ? jix_ParasGetAll(mode, block, &para, &rec, TV_OWN_TRANSACTION)
                       : jix_ParasGet(mode, block, &para, &rec, TV_OWN_TRANSACTION);
      // RES_NO_PARA comes without a parameter, so the loop has to stop before rec is used.
      // RES_LAST_PARA still delivers one, which is why it does not end the loop.
      if (read(r).id == RES_NO_PARA) break;
      EXPECT_TRUE(read(r).id == RES_OK || read(r).id == RES_LAST_PARA) << read(r).id;
      out.push_back(rec.name + std::string(read(r).id == RES_LAST_PARA ? "!" : ""));
    }
    return out;
  }

  tvtest::Plant plant;
  std::uint64_t type = 0, chart = 0, block = 0;
};

TEST_F(ParasRead, VisibleParametersEndWithTheLastCode) {
  EXPECT_EQ(names(false), (std::vector<std::string>{"SWITCH", "COUNT", "TOTAL", "GAIN", "LABEL", "OUT!"}));
  // jix_ParasGetAll reports every parameter with RES_OK; the end shows next.
  EXPECT_EQ(names(true), (std::vector<std::string>{"SWITCH", "COUNT", "TOTAL", "GAIN", "LABEL", "OUT"}));
}

TEST_F(ParasRead, RecordOfOneParameter) {
  OutPara rec;
  // The filler is not zero, so the fields expected to be 0 or empty below must have been written
  // by the call.
  std::memset(&rec, 0x44, sizeof rec);
  std::uint64_t label = tvtest::paraOf(block, "LABEL");
  ASSERT_EQ(jix_ParaDataGet(label, &rec, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(rec.name, "LABEL");
  EXPECT_EQ(rec.dataType, SRV_DT_STRING);
  EXPECT_EQ(rec.paraClass, 1);
  // LABEL is the fifth parameter declared for the type. The length 32 shows up twice, as a number
  // in attrWord1 and inside the type text.
  EXPECT_EQ(rec.paraWord, 5);
  EXPECT_STREQ(rec.valueText, "tank 1");
  EXPECT_STREQ(rec.valueText1, "tank 1");
  EXPECT_STREQ(rec.text1, "STRING[32]");
  EXPECT_STREQ(rec.text3, "M1");
  EXPECT_EQ(rec.attrWord1, 32);
  EXPECT_EQ(rec.valueKind, 0);
  EXPECT_EQ(rec.sfcAccess, 0);
  EXPECT_EQ(rec.assigned, 0);
  EXPECT_EQ(rec.attrWord31, 0);
  EXPECT_EQ(rec.forceValue[0], '\0');

  // Two different refusals: an object that is no parameter, and a valid parameter without a record
  // to fill.
  EXPECT_EQ(read(jix_ParaDataGet(block, &rec, TV_OWN_TRANSACTION)).id, RES_NOT_PARA);
  EXPECT_EQ(read(jix_ParaDataGet(label, nullptr, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
}

TEST_F(ParasRead, ValuesInTheChartNotation) {
  struct Case {
    const char* para;
    const char* value;
    const char* typeText;
  };
  // The chart's notation has no type prefix and no quotes: TRUE rather than BOOL#TRUE, tank 1
  // rather than 'tank 1'.
  for (Case k : {Case{"SWITCH", "TRUE", "BOOL"}, Case{"COUNT", "-12", "INT"}, Case{"TOTAL", "70000", "DINT"},
                 Case{"GAIN", "1.5", "REAL"}, Case{"LABEL", "tank 1", "STRING[32]"}, Case{"OUT", "0", "INT"}}) {
    OutParaValue v;
    std::memset(&v, 0x22, sizeof v);
    // The second argument selects the value: 0 reads the parameter's own value, 1 its force value,
    // as the forcing test does.
    TvResult r = jix_ParaValueGet(tvtest::paraOf(block, k.para), 0, &v, TV_OWN_TRANSACTION);
    ASSERT_EQ(r, 0u) << k.para;
    EXPECT_STREQ(v.value, k.value) << k.para;
    EXPECT_STREQ(v.typeText, k.typeText) << k.para;
  }
  // The stored notation and the tools' notation of the same values.
  tvtest::Tx tx(TM_READ);
  char buffer[257];
  struct Form {
    const char* para;
    int notation;
    const char* text;
  };
  // In the tools' notation a BOOL becomes 1, a DINT gets the prefix L#, a string gets quotes and a
  // REAL is written with six decimals and an exponent.
  for (Form f : {Form{"SWITCH", SRV_NOTATION_IEC, "BOOL#TRUE"}, Form{"SWITCH", SRV_NOTATION_TOOLS, "1"},
                 Form{"TOTAL", SRV_NOTATION_TOOLS, "L#70000"}, Form{"LABEL", SRV_NOTATION_TOOLS, "'tank 1'"},
                 Form{"GAIN", SRV_NOTATION_TOOLS, "1.500000e+00"}}) {
    std::uint64_t p = tvtest::paraOf(block, f.para);
    // The conversion works in place on the text fetched here. The value has to be fetched again
    // for each case, because the buffer still holds the converted text of the previous one.
    ASSERT_EQ(rms_ErrorIdGet(srv_ValueGet(tx.h(), p, buffer, 0, 0)), 0u);
    ASSERT_EQ(rms_ErrorIdGet(srv_ValueFromIecConvert(tx.h(), p, f.notation, buffer)), 0u);
    EXPECT_STREQ(buffer, f.text) << f.para << " " << f.notation;
  }
}

TEST_F(ParasRead, ForceValueAndForcingState) {
  // Three states of the force value follow each other and must be told apart: none at all, present
  // but empty, and 42. COUNT's own value of -12 must not show up in any of them.
  std::uint64_t count = tvtest::paraOf(block, "COUNT");
  OutParaValue v;
  // No force value: RES_OK and an empty record.
  ASSERT_EQ(jix_ParaValueGet(count, 1, &v, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(v.value[0], '\0');
  {
    tvtest::Tx tx;
    // Storing an empty text is not the same as having no force value: from here on the read gives
    // the default 0 instead of an empty text.
    ASSERT_EQ(rms_ErrorIdGet(srv_AttrSet(tx.h(), count, "forceValue", "")), 0u);
    ASSERT_EQ(rms_ErrorIdGet(srv_AttrSet(tx.h(), count, "forceActive", "1")), 0u);
    tx.commit();
  }
  // An empty force value reads as the data type's default.
  ASSERT_EQ(jix_ParaValueGet(count, 1, &v, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(v.value, "0");
  // The type text stays empty for a force value, unlike for the parameter's own value.
  EXPECT_EQ(v.typeText[0], '\0');
  {
    tvtest::Tx tx;
    ASSERT_EQ(rms_ErrorIdGet(srv_AttrSet(tx.h(), count, "forceValue", "42")), 0u);
    tx.commit();
  }
  ASSERT_EQ(jix_ParaValueGet(count, 1, &v, TV_OWN_TRANSACTION), 0u);
  EXPECT_STREQ(v.value, "42");

  OutForceAttr f;
  ASSERT_EQ(jix_ForceAttrGet(count, &f, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(f.forceActive, 1);
  EXPECT_EQ(f.forceEnable, 0);
  // The flag byte marks an input only while it is wired: COUNT is not.
  EXPECT_EQ(f.isPlainInput, 0);
  ASSERT_EQ(jix_ForceAttrGet(tvtest::paraOf(block, "OUT"), &f, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(f.isPlainInput, 0);
  // An output of the same block is enough as a source. Nothing but the connection has changed
  // since the first query, so the flag must come from the wiring.
  tvtest::connect(tvtest::paraOf(block, "OUT"), count);
  ASSERT_EQ(jix_ForceAttrGet(count, &f, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(f.isPlainInput, 1);
  EXPECT_EQ(read(jix_ForceAttrGet(block, &f, TV_OWN_TRANSACTION)).id, RES_NOT_PARA);

  OutPara rec;
  // The full record reports the same force state as the two special queries.
  ASSERT_EQ(jix_ParaDataGet(count, &rec, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(rec.forceActive, 1);
  EXPECT_STREQ(rec.forceValue, "42");
}

TEST_F(ParasRead, ValueCheckAnswers) {
  struct Case {
    const char* para;
    const char* text;
    std::uint32_t code;
    const char* after;  // the caller's text afterwards
  };
  // An accepted text is rewritten in the chart's notation: blanks go, 1 becomes TRUE for a BOOL,
  // and the prefix REAL# is dropped. A refused text must come back untouched. 40000 is a
  // well-formed number but exceeds the INT limit of 32767, hence a range code and not a syntax
  // code.
  const Case cases[] = {
      {"COUNT", " 17 ", 0, "17"},
      {"COUNT", "40000", SRV_VALUE_RANGE, "40000"},
      {"COUNT", "12x", SRV_VALUE_SYNTAX, "12x"},
      {"SWITCH", "1", 0, "TRUE"},
      {"LABEL", "this text is longer than thirty-two characters", SRV_VALUE_TOO_LONG,
       "this text is longer than thirty-two characters"},
      {"GAIN", "REAL#2.25", 0, "2.25"},
  };
  for (const Case& k : cases) {
    char text[257] = {};
    std::strcpy(text, k.text);
    // The record just points to the caller's buffer, so the rewritten text appears there. That is
    // why the case's text is first copied into an array that can be written.
    ValueText v{0, 0, text};
    TvResult r = jix_ParaValueCheck(tvtest::paraOf(block, k.para), 0, &v, TV_OWN_TRANSACTION);
    EXPECT_EQ(read(r).id, k.code) << k.para << " " << k.text;
    EXPECT_STREQ(text, k.after) << k.para;
  }
  // Check mode 1 reports a value equal to the stored one.
  char same[257] = "-12";
  ValueText v{0, 0, same};
  // An unchanged value is reported through a code other than RES_OK, so a caller using mode 1 must
  // not take every non-zero code for an invalid text.
  EXPECT_EQ(read(jix_ParaValueCheck(tvtest::paraOf(block, "COUNT"), 1, &v, TV_OWN_TRANSACTION)).id,
            SRV_VALUE_UNCHANGED);
  ValueText nothing{0, 0, nullptr};
  EXPECT_EQ(read(jix_ParaValueCheck(tvtest::paraOf(block, "COUNT"), 0, &nothing, TV_OWN_TRANSACTION)).id,
            RES_INVALID_VALUE);
}

TEST_F(ParasRead, ScaleValues) {
  std::uint64_t gain = tvtest::paraOf(block, "GAIN");
  // A scale value must be greater than zero, so zero itself is the boundary case. The refused text
  // stays as it was.
  for (const char* notAbove : {"0", "-3.5"}) {
    char text[257] = {};
    std::strcpy(text, notAbove);
    ValueText v{0, 0, text};
    EXPECT_EQ(read(jix_ScaleValueCheck(gain, &v, TV_OWN_TRANSACTION)).id, SRV_VALUE_RANGE) << notAbove;
    EXPECT_STREQ(text, notAbove);
  }
  char text[257] = "2.5";
  ValueText v{0, 0, text};
  EXPECT_EQ(jix_ScaleValueCheck(gain, &v, TV_OWN_TRANSACTION), 0u);
  // Here the accepted text gains the type prefix, whereas jix_ParaValueCheck removes it. The two
  // results are not interchangeable.
  EXPECT_STREQ(text, "REAL#2.5");
}

TEST_F(ParasRead, SmallQueries) {
  std::uint16_t count = 0;
  ASSERT_EQ(jix_BlockParaNumberGet(block, &count, TV_OWN_TRANSACTION), 0u);
  // Five inputs and one output; the count covers both directions.
  EXPECT_EQ(count, 6);
  ASSERT_EQ(jix_BlockParaNumberGet(chart, &count, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(count, 0);  // the chart has no interface items
  EXPECT_EQ(read(jix_BlockParaNumberGet(plant.cpu, &count, TV_OWN_TRANSACTION)).id, RES_WRONG_KIND);

  std::int32_t textClass = 0;
  // Starts at 9 so that the 0 expected below must have been written by the call.
  std::uint16_t length = 9;
  ASSERT_EQ(jix_TextBlockCheckAndLengthGet(chart, &textClass, &length, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(textClass, 10);
  EXPECT_EQ(length, 0);
  ASSERT_EQ(jix_TextBlockCheckAndLengthGet(block, &textClass, &length, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(textClass, 11);
  // The chart created with 2 as its last argument gets a text class of its own, 17 instead of 10,
  // so the answer depends on more than the object being a chart.
  std::uint64_t sfc = tvtest::makeChart(plant.cpu, "Seq", 0, 2);
  ASSERT_EQ(jix_TextBlockCheckAndLengthGet(sfc, &textClass, &length, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(textClass, 17);
  EXPECT_EQ(read(jix_TextBlockCheckAndLengthGet(plant.cpu, &textClass, &length, TV_OWN_TRANSACTION)).id,
            RES_WRONG_KIND);

  // Starts at a value the call is not expected to give, so an untouched result would be noticed.
  std::int32_t convert = 7;
  ASSERT_EQ(jix_DataConversionOnWrite(block, &convert, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(convert, 0);  // written by this server's data version
}

TEST_F(ParasRead, IteratorsRefuseWhatTheyCannotStart) {
  OutPara rec;
  TvObjectId para = 0;
  EXPECT_EQ(read(jix_ParasGet(MODE_FIRST, plant.cpu, &para, &rec, TV_OWN_TRANSACTION)).id, RES_WRONG_KIND);
  // para holds no id from an earlier step here, so there is no position to go on from, and the
  // call is refused instead of starting over.
  EXPECT_EQ(read(jix_ParasGet(MODE_NEXT, block, &para, &rec, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
  // The value 3 starts an iteration of jix_ParasGet.
  EXPECT_EQ(read(jix_ParasGet(3, block, &para, &rec, TV_OWN_TRANSACTION)).id, RES_OK);
  // A start by the value 3 delivers the same first parameter as MODE_FIRST does.
  EXPECT_STREQ(rec.name, "SWITCH");
  // A chart without interface items has no parameters.
  EXPECT_EQ(read(jix_ParasGet(MODE_FIRST, chart, &para, &rec, TV_OWN_TRANSACTION)).id, RES_NO_PARA);
  SubstructIterator iterator{};
  TvObjectId element = 0;
  // A block is refused as no parameter, while COUNT below is a valid root that just has no
  // elements. The codes differ, so a caller can tell a wrong object from an empty structure.
  EXPECT_EQ(read(jix_SubstructGet(MODE_FIRST, block, &iterator, &element, &rec, TV_OWN_TRANSACTION)).id, RES_NOT_PARA);
  // A parameter without elements: no element.
  EXPECT_EQ(read(jix_SubstructGet(MODE_FIRST, tvtest::paraOf(block, "COUNT"), &iterator, &element, &rec,
                                  TV_OWN_TRANSACTION))
                .id,
            RES_NO_PARA);
  OutStructValue sv;
  // The same situation has a code of its own in this call, and the element id is zero.
  EXPECT_EQ(read(jix_StructFirstParaValueGet(tvtest::paraOf(block, "COUNT"), &sv, &element, TV_OWN_TRANSACTION)).id,
            SRV_STRUCT_NO_ELEMENT);
  EXPECT_EQ(element, 0u);
}

}  // namespace

namespace {

// A structured fail-safe parameter S (data type 43) with two elements E1 and
// E2, built in the store as the type updates build them.
class StructuredParas : public ParasRead {
 protected:
  // The base set-up must run first, because the type and the block are added to its plant and
  // chart. X serves as the source of an ordinary parameter type that both elements share.
  void SetUp() override {
    ParasRead::SetUp();
    structType = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("FS").c_str(), {{"S"}, {"X"}}, {{"Q"}});
    sBlock = tvtest::makeBlock(chart, structType, "F1");
    s = tvtest::paraOf(sBlock, "S");
    std::uint64_t elementType = 0;
    tvtest::Tx tx;
    const void* rec = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectRead(tx.h(), tvtest::paraOf(sBlock, "X"), &rec)), 0u);
    elementType = talvex::rec::para::paraTypeId.get(rec);
    // Each element is created with S as its owner and then linked below it. The links are inserted
    // in the order e1, e2, which is the order the iterator test expects. Apart from the type
    // reference the records are left as created, so an element has no direction of its own.
    for (std::uint64_t* e : {&e1, &e2}) {
      ASSERT_EQ(rms_ErrorIdGet(tms_ObjectCreate(tx.h(), OK_PARA, talvex::rec::para::kSize, s, e)), 0u);
      ASSERT_EQ(rms_ErrorIdGet(tms_PcLinkInsert(tx.h(), LK_CONTENT, *e, 0, s, 0)), 0u);
      void* w = nullptr;
      ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), *e, &w)), 0u);
      talvex::rec::para::paraTypeId.set(w, elementType);
    }
    void* w = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), s, &w)), 0u);
    talvex::rec::para::structRef.set(w, elementType);
    // The type's id must be taken before the next write access, which points w at another record.
    std::uint64_t sType = talvex::rec::para::paraTypeId.get(w);
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), sType, &w)), 0u);
    // The data type belongs to the parameter type and not to the parameter, so S becomes a
    // structure through its type's record.
    talvex::rec::para_type::dataType.set(w, SRV_DT_STRUCT);
    // The second element alone is forced. A combination that looked just at the first element, or
    // at S itself, would miss it.
    ASSERT_EQ(rms_ErrorIdGet(srv_AttrSet(tx.h(), e2, "forceActive", "1")), 0u);
    tx.commit();
  }
  std::uint64_t structType = 0, sBlock = 0, s = 0, e1 = 0, e2 = 0;
};

TEST_F(StructuredParas, ElementsTakeTheRootsDirection) {
  SubstructIterator iterator{};
  OutPara rec;
  TvObjectId element = 0;
  ASSERT_EQ(read(jix_SubstructGet(MODE_FIRST, s, &iterator, &element, &rec, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(element, e1);
  EXPECT_EQ(rec.paraClass, 1);  // the element's own class is 0: the root's input direction
  EXPECT_EQ(rec.attrWord12, 1);
  // The last element comes together with RES_LAST_PARA, and one step further gives RES_NO_PARA
  // without an element.
  ASSERT_EQ(read(jix_SubstructGet(MODE_NEXT, s, &iterator, &element, &rec, TV_OWN_TRANSACTION)).id, RES_LAST_PARA);
  EXPECT_EQ(element, e2);
  EXPECT_EQ(rec.forceActive, 1);
  EXPECT_EQ(read(jix_SubstructGet(MODE_NEXT, s, &iterator, &element, &rec, TV_OWN_TRANSACTION)).id, RES_NO_PARA);

  OutStructValue first;
  ASSERT_EQ(jix_StructFirstParaValueGet(s, &first, &element, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(element, e1);
  // The value comes from e1, found through S, and is given without a type prefix.
  EXPECT_STREQ(first.valueText, "FALSE");
}

TEST_F(StructuredParas, ForcingOfTheElementsCombines) {
  OutForceAttr f;
  ASSERT_EQ(jix_ForceAttrGet(s, &f, TV_OWN_TRANSACTION), 0u);
  // The 1 comes from e2 alone, so one forced element is enough. No element has forceEnable set,
  // and the combined value stays 0.
  EXPECT_EQ(f.forceActive, 1);
  EXPECT_EQ(f.forceEnable, 0);
  // jix_ParasGet combines them too; the structure's own attributes say 0.
  OutPara rec;
  TvObjectId para = 0;
  ASSERT_EQ(read(jix_ParasGet(MODE_FIRST, sBlock, &para, &rec, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(para, s);
  EXPECT_EQ(rec.dataType, SRV_DT_STRUCT);
  EXPECT_EQ(rec.forceActive, 1);
  // jix_ParasGetAll does not combine.
  ASSERT_EQ(read(jix_ParasGetAll(MODE_FIRST, sBlock, &para, &rec, TV_OWN_TRANSACTION)).id, RES_OK);
  // The same parameter read through the other iterator shows its own attribute, so the two
  // iterators can disagree about a structure.
  EXPECT_EQ(rec.forceActive, 0);
}

TEST_F(StructuredParas, CountIncludesElements) {
  std::uint16_t count = 0;
  ASSERT_EQ(jix_BlockParaNumberGet(sBlock, &count, TV_OWN_TRANSACTION), 0u);
  EXPECT_EQ(count, 5);  // S, its two elements, X, Q
}

}  // namespace
}  // namespace paras_read_test
