// Jix charts written by the IEC view: creation with interface variables and
// structures, nesting with numbers and placement, renaming, deletion with the
// fail-safe announcement, and the refusals.
#include <cstring>
#include <string>

#include <morrin/params/para_info.h>
#include <records/chart.h>
#include <records/jix_body.h>

#include "pendrick/control.h"
#include "support/charts.h"
#include "support/client.h"
#include "support/iec_program.h"
#include "support/iec_writes.h"

namespace jix_writers_test {
namespace {

using tvtest::read;
namespace ch = talvex::rec::chart;
namespace jb = talvex::rec::jix_body;
// Given as the transaction argument so that each view call runs in a transaction of its own. The
// helpers below then read the outcome through separate transactions, which see it only once the
// call has committed.
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

// Each test starts from a fresh database with one plant, whose cpu is the parent of the top-level
// charts. Tests check results in two ways: by reading stored items and fields back, and by
// comparing whole store dumps around a refused call.
class IecJixWriters : public tvtest::FreshDatabase {
 protected:
  void SetUp() override {
    FreshDatabase::SetUp();
    plant = tvtest::makePlant(CF_IEC);
  }
  // Two tests script answers with pendrick_ctl_Script. They are cleared here, before the database
  // goes, so that a script does not reach the next test.
  void TearDown() override {
    pendrick_ctl_Reset();
    FreshDatabase::TearDown();
  }
  // A parent of 0 selects the plant's cpu, giving a top-level chart. EXPECT is used because ASSERT
  // cannot return from a function with a result, so a failed write is reported and the test goes
  // on with whatever id holds, 0 if it was not set.
  std::uint64_t chart(const char* name, std::uint64_t parent = 0) {
    IecJixRecord r = tvtest::jixRecord(name);
    std::uint64_t id = 0;
    EXPECT_EQ(read(iec_JixWrite(parent ? parent : plant.cpu, &r, &id, kOwn)).id, RES_OK);
    return id;
  }
  // The short information of a parameter: data type code and length.
  static std::pair<std::int32_t, std::uint16_t> typeOf(std::uint64_t para) {
    tvtest::Tx tx(TM_READ);
    std::uint8_t info[SRV_PARA_SHORT_INFO_SIZE] = {};
    EXPECT_EQ(read(srv_ParaShortInfoGet(tx.h(), para, info)).id, 0u);
    std::int32_t code = 0;
    std::uint16_t length = 0;
    // The information is a plain byte buffer: the code takes bytes 4 to 7 and the length bytes 8
    // and 9. Copying avoids reading wider types through a pointer that may not be aligned.
    std::memcpy(&code, info + 4, 4);
    std::memcpy(&length, info + 8, 2);
    return {code, length};
  }
  // The text comes back with its type in front, so an INT given "3" reads as "INT#3".
  static std::string valueOf(std::uint64_t para) {
    tvtest::Tx tx(TM_READ);
    char value[257] = {};
    EXPECT_EQ(read(srv_ValueGet(tx.h(), para, value, 0, 0)).id, 0u);
    return value;
  }

  tvtest::Plant plant;
};

TEST_F(IecJixWriters, ChartIsCreatedWithItsVariablesInListOrder) {
  tvtest::ChartVars v;
  // Element lists are built from the inside out, because an entry refers to its sub-list by the
  // number elements() returned. Here inner {p,q} goes into e2 of outer, and outer goes into b; -1
  // marks an entry without a sub-list.
  int inner = v.elements({{"p", SRV_DT_INT}, {"q", SRV_DT_BOOL}});
  int outer = v.elements({{"e1", SRV_DT_INT, -1, "7"}, {"e2", IEC_CODE_STRUCT, inner}, {"e3", SRV_DT_REAL}});
  IecJixRecord r = tvtest::jixRecord("C1");
  tvtest::put(r.comment, "top chart");
  r.inVars = v.inputs({{"a", SRV_DT_INT, -1, "3"}, {"b", IEC_CODE_STRUCT, outer}});
  r.inOutVars = v.inputs({{"m", SRV_DT_BOOL}});
  r.outVars = v.outputs({{"x", SRV_DT_REAL}, {"y", SRV_DT_INT}});
  std::uint64_t c1 = 0;
  ASSERT_EQ(read(iec_JixWrite(plant.cpu, &r, &c1, kOwn)).id, RES_OK);
  ASSERT_NE(c1, 0u);
  // The three lists end up in one row under the body: inputs, then in-outs, then outputs. Hence
  // the indexes used below: 0 is a, 1 is b, 2 is m, 3 is x and 4 is y.
  EXPECT_EQ(tvtest::itemTree(tvtest::bodyOfChart(c1)), "a,b{e1,e2{p,q},e3},m,x,y");
  std::vector<std::uint64_t> items = tvtest::itemsUnder(tvtest::bodyOfChart(c1));
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(valueOf(items[0]), "INT#3");
  // The element's own value, and a default for an element given none.
  std::vector<std::uint64_t> elements = tvtest::itemsUnder(items[1]);
  ASSERT_EQ(elements.size(), 3u);
  EXPECT_EQ(valueOf(elements[0]), "INT#7");
  EXPECT_EQ(valueOf(elements[2]), "REAL#0.0");
  std::int32_t kind = -1;
  EXPECT_EQ(read(iec_ObjectTypeGet(items[0], &kind, kOwn)).id, RES_OK);
  EXPECT_EQ(kind, IOT_CHART_IN_VAR);
  EXPECT_EQ(read(iec_ObjectTypeGet(items[2], &kind, kOwn)).id, RES_OK);
  EXPECT_EQ(kind, IOT_CHART_IN_OUT_VAR);
  EXPECT_EQ(read(iec_ObjectTypeGet(items[4], &kind, kOwn)).id, RES_OK);
  EXPECT_EQ(kind, IOT_CHART_OUT_VAR);
  // elements[1] is e2, which has elements of its own and still counts as an element, not as a
  // chart input.
  EXPECT_EQ(read(iec_ObjectTypeGet(elements[1], &kind, kOwn)).id, RES_OK);
  EXPECT_EQ(kind, IOT_VAR_ELEMENT);
  // The caller's record is read, never written.
  EXPECT_STREQ(r.name, "C1");
  EXPECT_STREQ(r.comment, "top chart");
}

TEST_F(IecJixWriters, LengthAndValueRulesOfTypeCodes) {
  tvtest::ChartVars v;
  IecJixRecord r = tvtest::jixRecord("C1");
  // '!' goes with length 254 whatever the caller's length; '@' keeps it.
  r.inVars = v.inputs({{"s", IEC_CODE_STRING254, -1, "", 12}, {"t", IEC_CODE_STRING, -1, "ab", 8}});
  std::uint64_t c1 = 0;
  ASSERT_EQ(read(iec_JixWrite(plant.cpu, &r, &c1, kOwn)).id, RES_OK);
  std::vector<std::uint64_t> items = tvtest::itemsUnder(tvtest::bodyOfChart(c1));
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(typeOf(items[0]).first, IEC_CODE_STRING254);
  EXPECT_EQ(typeOf(items[1]), (std::pair<std::int32_t, std::uint16_t>{IEC_CODE_STRING, 8}));
  // The value keeps its own two characters and is not padded to the declared length of 8.
  EXPECT_EQ(valueOf(items[1]), "STRING#'ab'");
  // A value longer than the STRING's length is refused by the conversion.
  r = tvtest::jixRecord("C2");
  // Six characters against a length of 3.
  r.inVars = v.inputs({{"t", IEC_CODE_STRING, -1, "abcdef", 3}});
  tvtest::Word w = read(iec_JixWrite(plant.cpu, &r, &c1, kOwn));
  EXPECT_EQ(w.id, 0x10258u);
  EXPECT_EQ(w.location, 42);
}

TEST_F(IecJixWriters, VetoOfTheNewChartLeavesNothingBehind) {
  tvtest::ChartVars v;
  IecJixRecord r = tvtest::jixRecord("C1");
  r.inVars = v.inputs({{"a", SRV_DT_INT}});
  // The scripted 2 surfaces as RES_ABORTED; the 1 scripted for OES_ObjectDelete in
  // DeleteVetoAndWrongKinds surfaces as RES_STOPPED.
  pendrick_ctl_Script(plant.cpu, "OES_ObjectCreate", 2, 0);
  // Taken just before the write, so that a leftover chart, body or variable would show as a
  // difference.
  std::string before = quassel_ctl_Dump();
  std::uint64_t c1 = 0;
  tvtest::Word w = read(iec_JixWrite(plant.cpu, &r, &c1, kOwn));
  EXPECT_EQ(w.id, RES_ABORTED);
  EXPECT_EQ(w.location, 72);
  EXPECT_EQ(w.function, 0x501F5);
  EXPECT_EQ(c1, 0u);
  EXPECT_EQ(quassel_ctl_Dump(), before);
  // One call only: after the veto of the chart there is no second attempt and no question about
  // its variable a.
  EXPECT_EQ(pendrick_ctl_Calls(plant.cpu, "OES_ObjectCreate"), 1);
}

TEST_F(IecJixWriters, NestedChartNumberAndPlacement) {
  std::uint64_t c1 = chart("C1");
  std::uint64_t body1 = tvtest::bodyOfChart(c1);
  // The numbers are x, y and the chart number. A nested chart counts as placed only when both
  // coordinates are nonzero: 0,5 is unplaced, 3,5 placed and 3,0 unplaced again.
  IecJixRecord r = tvtest::jixRecord("N1", 0, 5, 25);
  std::uint64_t n1 = 0;
  ASSERT_EQ(read(iec_JixWrite(c1, &r, &n1, kOwn)).id, RES_OK);
  // The highest number in use is kept twice, in the parent chart and in its body, and the two must
  // agree. Placement is split likewise: a flag in the chart, a count in the body.
  EXPECT_EQ(tvtest::storedField(c1, ch::chartNumberMax), 25);
  EXPECT_EQ(tvtest::storedField(body1, jb::chartNumberMax), 25);
  EXPECT_NE(tvtest::storedField(c1, ch::unplaced), 0);
  EXPECT_EQ(tvtest::storedField(body1, jb::unplacedCount), 1);

  // Placed: the count and the flag go.
  r = tvtest::jixRecord("N1", 3, 5, 25);
  ASSERT_EQ(read(iec_JixUpdate(n1, &r, kOwn)).id, RES_OK);
  EXPECT_EQ(tvtest::storedField(c1, ch::unplaced), 0);
  EXPECT_EQ(tvtest::storedField(body1, jb::unplacedCount), 0);
  EXPECT_EQ(tvtest::storedField(tvtest::bodyOfChart(n1), jb::posX), 3);

  // Unplaced again: back they come.
  r = tvtest::jixRecord("N1", 3, 0, 25);
  ASSERT_EQ(read(iec_JixUpdate(n1, &r, kOwn)).id, RES_OK);
  EXPECT_NE(tvtest::storedField(c1, ch::unplaced), 0);
  EXPECT_EQ(tvtest::storedField(body1, jb::unplacedCount), 1);

  // Number 26 is refused, for a top-level chart too, and changes nothing.
  std::string before = quassel_ctl_Dump();
  // The placement 1,1 and the name N9 are acceptable, which leaves the number as the one reason to
  // refuse; 25 was accepted above. The location tells the paths apart: 20 from an update, 10 from
  // a write.
  r = tvtest::jixRecord("N9", 1, 1, 26);
  tvtest::Word w = read(iec_JixUpdate(n1, &r, kOwn));
  EXPECT_EQ(w.id, 0x102BCu);
  EXPECT_EQ(w.location, 20);
  w = read(iec_JixUpdate(c1, &r, kOwn));
  EXPECT_EQ(w.id, 0x102BCu);
  EXPECT_EQ(w.location, 20);
  std::uint64_t n2 = 0;
  w = read(iec_JixWrite(c1, &r, &n2, kOwn));
  EXPECT_EQ(w.id, 0x102BCu);
  EXPECT_EQ(w.location, 10);
  EXPECT_EQ(quassel_ctl_Dump(), before);
}

TEST_F(IecJixWriters, RenameKeepsOrRefusesNames) {
  std::uint64_t c1 = chart("C1");
  chart("C2");
  // A chart's own name must not count as taken when the update gives it again, or a change of
  // comment alone would fail.
  IecJixRecord r = tvtest::jixRecord("C1");
  tvtest::put(r.comment, "same name, new comment");
  ASSERT_EQ(read(iec_JixUpdate(c1, &r, kOwn)).id, RES_OK);
  r = tvtest::jixRecord("C2");
  tvtest::Word w = read(iec_JixUpdate(c1, &r, kOwn));
  EXPECT_EQ(w.id, 0x10003u);
  EXPECT_EQ(w.location, 35);
  r = tvtest::jixRecord("C3");
  ASSERT_EQ(read(iec_JixUpdate(c1, &r, kOwn)).id, RES_OK);
  char name[52] = {};
  ASSERT_EQ(read(gl_ObjectNameGet(c1, name, kOwn)).id, RES_OK);
  EXPECT_STREQ(name, "C3");
  // A new chart of a taken name.
  std::uint64_t again = 0;
  // C2 is still held by the second chart. The code is the same as for the refused rename, but the
  // location is 20 here and 35 there.
  r = tvtest::jixRecord("C2");
  w = read(iec_JixWrite(plant.cpu, &r, &again, kOwn));
  EXPECT_EQ(w.id, 0x10003u);
  EXPECT_EQ(w.location, 20);
}

TEST_F(IecJixWriters, FailSafeChartIsAnnouncedBeforeItsDelete) {
  std::uint64_t safe = chart("@F1");
  {
    tvtest::Tx tx;
    void* b = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), tvtest::bodyOfChart(safe), &b)).id, 0u);
    // The flag is set straight in the stored body and committed, so that the delete, running in
    // its own transaction, finds it.
    jb::behaviour.set(b, 1);
    tx.commit();
  }
  // A second plant lets another chart carry the same name @F1 without the flag. Its silent delete
  // shows that the behaviour field decides on the announcement, not the name.
  tvtest::Plant other = tvtest::makePlant(CF_IEC);
  IecJixRecord r = tvtest::jixRecord("@F1");
  std::uint64_t plain = 0;
  ASSERT_EQ(read(iec_JixWrite(other.cpu, &r, &plain, kOwn)).id, RES_OK);
  // Drops notices left from the set-up, so that the comparison below covers the delete alone.
  morrin_ctl_NoticesClear();
  ASSERT_EQ(read(iec_JixDelete(safe, kOwn)).id, RES_OK);
  EXPECT_EQ(std::string(morrin_ctl_Notices()), std::to_string(plant.cpu) + " OBJECT_NOTIFY 3 @F1\n");
  EXPECT_EQ(tvtest::kindOf(safe), 0);
  morrin_ctl_NoticesClear();
  ASSERT_EQ(read(iec_JixDelete(plain, kOwn)).id, RES_OK);
  EXPECT_EQ(std::string(morrin_ctl_Notices()), "");
  EXPECT_EQ(tvtest::kindOf(plain), 0);
}

TEST_F(IecJixWriters, DeleteVetoAndWrongKinds) {
  std::uint64_t c1 = chart("C1");
  pendrick_ctl_Script(plant.cpu, "OES_ObjectDelete", 1, 0);
  tvtest::Word w = read(iec_JixDelete(c1, kOwn));
  EXPECT_EQ(w.id, RES_STOPPED);
  EXPECT_EQ(w.location, 6);
  // A kind of 0 is what a deleted chart gives, so a nonzero one shows that the vetoed chart is
  // still there.
  EXPECT_NE(tvtest::kindOf(c1), 0);
  w = read(iec_JixDelete(plant.cpu, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CHART);
  EXPECT_EQ(w.location, 4);
  IecJixRecord r = tvtest::jixRecord("X");
  w = read(iec_JixUpdate(plant.cpu, &r, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CHART);
  EXPECT_EQ(w.location, 4);
}

// Refusals before anything changes: a code, never a crash.
TEST_F(IecJixWriters, BadInputIsRefusedUnchanged) {
  tvtest::ChartVars v;
  IecJixRecord withInput = tvtest::jixRecord("C1");
  withInput.inVars = v.inputs({{"a", SRV_DT_INT}});
  std::uint64_t c1 = 0;
  ASSERT_EQ(read(iec_JixWrite(plant.cpu, &withInput, &c1, kOwn)).id, RES_OK);
  std::uint64_t variable = tvtest::itemsUnder(tvtest::bodyOfChart(c1)).at(0);
  // A variable whose structures nest `levels` levels, the variable counted.
  auto nestedVar = [&v](int levels) {
    // The variable is level 1 and d the innermost; the loop adds levels - 2 structures between
    // them. For 8 that is a, six times s, then d; for 9 it is seven times s.
    int list = v.elements({{"d", SRV_DT_INT}});
    for (int level = 2; level < levels; ++level) list = v.elements({{"s", IEC_CODE_STRUCT, list}});
    return v.inputs({{"a", IEC_CODE_STRUCT, list}});
  };
  IecChartInVarRecord* looped = v.inputs({{"a", SRV_DT_INT}, {"b", SRV_DT_INT}});
  // b now points back to a, so a walk that waits for a null next pointer would not end. The
  // element list below loops on a single entry.
  looped->next->next = looped;
  IecChartInVarRecord* loopedElements = v.inputs({{"a", IEC_CODE_STRUCT, v.elements({{"e", SRV_DT_INT}})}});
  loopedElements->elements->next = loopedElements->elements;
  IecChartInVarRecord* unterminated = v.inputs({{"a", SRV_DT_INT}});
  // Fills the whole array and leaves no zero byte, so reading it as a string would run past its
  // end.
  std::memset(unterminated->comment, 'c', sizeof unterminated->comment);

  // The location tells which check refused: 4 for the parent, 90 for a null pointer argument, 92
  // for the contents of the lists.
  struct Case {
    const char* what;
    std::uint64_t parent;
    IecChartInVarRecord* inVars;
    bool nullRecord;
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {
      {"a parent of another kind", variable, nullptr, false, RES_WRONG_CONTAINER, 4},
      {"no record", plant.cpu, nullptr, true, RES_INVALID_VALUE, 90},
      {"a looping list", plant.cpu, looped, false, RES_INVALID_VALUE, 92},
      {"a looping element list", plant.cpu, loopedElements, false, RES_INVALID_VALUE, 92},
      {"structures nested nine levels", plant.cpu, nestedVar(9), false, RES_INVALID_VALUE, 92},
      {"a comment without terminator", plant.cpu, unterminated, false, RES_INVALID_VALUE, 92},
  };
  // One dump serves all the cases, since none of them may change the store.
  std::string before = quassel_ctl_Dump();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    IecJixRecord r = tvtest::jixRecord("NEW");
    r.inVars = k.inVars;
    std::uint64_t id = 0;
    tvtest::Word w = read(iec_JixWrite(k.parent, k.nullRecord ? nullptr : &r, &id, kOwn));
    EXPECT_EQ(w.id, k.id);
    EXPECT_EQ(w.location, k.location);
    EXPECT_EQ(quassel_ctl_Dump(), before);
  }
  IecJixRecord r = tvtest::jixRecord("NEW");
  std::uint64_t id = 0;
  EXPECT_EQ(read(iec_JixWrite(plant.cpu, &r, nullptr, kOwn)).location, 90);
  // Eight levels are the most.
  r.inVars = nestedVar(8);
  ASSERT_EQ(read(iec_JixWrite(plant.cpu, &r, &id, kOwn)).id, RES_OK);
  EXPECT_EQ(tvtest::itemTree(tvtest::bodyOfChart(id)), "a{s{s{s{s{s{s{d}}}}}}}");
}

}  // namespace
}  // namespace jix_writers_test
