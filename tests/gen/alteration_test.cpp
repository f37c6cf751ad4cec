// What changed for an object since the last generation: the alteration
// evaluator over every class of object it knows, and the alteration flags of
// the parameters of a block one per call.
#include <cstring>
#include <functional>
#include <string>

#include <talvex/gen_program.h>

#include <morrin/params/parawrite.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/params/values.h>

#include <records/block.h>
#include <records/para.h>
#include <records/para_type.h>

#include "gen_alteration.h"
#include "support/charts.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/paras.h"
#include "support/y5.h"

namespace alteration_test {
namespace {

using talvex::gen::gen_ObjectAlterationGet;
using talvex::gen::indicatorAt;
using talvex::gen::ObjectAlteration;
using tvtest::read;
using tvtest::setAlterationFlag;

// Edits an object's raw record in a transaction of its own: the edit has to run between the write
// call and the commit. If the write call fails, ASSERT_EQ leaves this helper alone and the calling
// test goes on with the record unedited.
void patch(std::uint64_t object, const std::function<void(void*)>& edit) {
  tvtest::Tx tx;
  void* w = nullptr;
  ASSERT_EQ(read(tms_ObjectWrite(tx.h(), object, &w)).id, 0u);
  edit(w);
  tx.commit();
}

// Reads the id out of the raw record bytes with the parameter layout, so the argument must be a
// parameter; another object's bytes would be read just the same and give a meaningless id.
std::uint64_t paraTypeOf(std::uint64_t para) {
  return talvex::rec::para::paraTypeId.get(tvtest::recordBytes(para).data());
}

// The evaluation of an object in a read transaction of the test.
struct Evaluated {
  tvtest::Word word;
  ObjectAlteration a;
};
// Opens a new read transaction per call, so flags set between two calls are seen by the second.
// The status is handed back unchecked, because some tests expect a refusal.
Evaluated evaluate(std::uint64_t object, std::uint64_t reference = 0) {
  tvtest::Tx tx(TM_READ);
  Evaluated e{};
  std::memset(&e.a, 0x5A, sizeof e.a);  // the evaluator zeroes the whole record
  e.word = read(gen_ObjectAlterationGet(tx.h(), object, reference, &e.a));
  return e;
}

// The offsets of the indicators that are set.
std::string setIndicators(const ObjectAlteration& a) {
  std::string s;
  // Walks 22 slots in ascending order, 88 included, so the text can be compared literally:
  // indicators at 8 and 12 give "8 12", and none gives "".
  for (std::size_t offset = 4; offset <= 88; offset += 4)
    if (indicatorAt(const_cast<ObjectAlteration*>(&a), offset)) s += (s.empty() ? "" : " ") + std::to_string(offset);
  return s;
}

// One chart with one block B of one INT input and one INT output. The block is deliberately in no
// task: its evaluation fails until a test gives it a run-sequence element.
class Alteration : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    type = tvtest::makeBlockType(y5.plant.cpu, "AT", {{"IN", SRV_DT_INT, 0, "0"}}, {{"OUT", SRV_DT_INT}});
    chart = tvtest::makeChart(y5.plant.cpu, "CA");
    block = tvtest::makeBlock(chart, type, "B");
    in = tvtest::paraOf(block, "IN");
    out = tvtest::paraOf(block, "OUT");
    // What the fixture made is no change.
    tvtest::resetAlterations(y5.plant.cpu);
  }

  tvtest::Y5Plant y5;
  std::uint64_t type = 0, chart = 0, block = 0, in = 0, out = 0;
};

// One flag of an object of each class sets exactly the indicator its class
// gives it.
TEST_F(Alteration, EachClassTakesItsOwnFlagsIntoItsOwnIndicators) {
  const std::uint64_t task = tvtest::taskOf(y5.program, "CYCLE");
  const std::uint64_t group = tvtest::makeGroup(task);
  const std::uint64_t variable = tvtest::makeGlobalVar(y5.program, "GV_ALT", SRV_DT_INT);
  // The group and the variable were made after the reset in SetUp; without this second reset the
  // check that nothing changed yet could see the flags of their creation.
  tvtest::resetAlterations(y5.plant.cpu);
  struct Case {
    const char* what;
    // The object evaluated and the object that gets the flag. They differ in the first row alone,
    // where the CPU is evaluated but its program is flagged.
    std::uint64_t object, flagged;
    int flag;
    std::int32_t objectClass;
    const char* indicators;
  };
  // The same flag number means something else in each class: flag 0 gives 12 on a block type, 20
  // on a task and 24 on a runtime group. CPU and program share class 9, where flag 29 gives 4 and
  // flag 3 gives 8.
  const Case cases[] = {
      {"CPU as its program", y5.plant.cpu, y5.program, 29, 9, "4"},
      {"program", y5.program, y5.program, 3, 9, "8"},
      {"block type", type, type, 48, 7, "8"},
      {"block type, flag 0", type, type, 0, 7, "12"},
      {"parameter type", paraTypeOf(in), paraTypeOf(in), 9, 8, "4"},
      {"parameter type, flag 11", paraTypeOf(in), paraTypeOf(in), 11, 8, "8"},
      {"task", task, task, 16, 0, "12"},
      {"task, flag 0", task, task, 0, 0, "20"},
      {"runtime group", group, group, 21, 2, "16"},
      {"runtime group, flag 0", group, group, 0, 2, "24"},
      {"global variable", variable, variable, 2, 5, "12"},
      {"global variable, flag 11", variable, variable, 11, 5, "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Evaluated before = evaluate(c.object);
    ASSERT_EQ(before.word.id, RES_OK);
    EXPECT_EQ(before.a.objectClass, c.objectClass);
    EXPECT_EQ(setIndicators(before.a), "") << "nothing changed yet";
    setAlterationFlag(c.flagged, c.flag);
    const Evaluated after = evaluate(c.object);
    ASSERT_EQ(after.word.id, RES_OK);
    EXPECT_EQ(after.a.objectClass, c.objectClass);
    EXPECT_EQ(setIndicators(after.a), c.indicators);
    // Several rows flag the same object in turn. Were flag 29 left on the program, the next row
    // would find "4" before its own flag is set.
    setAlterationFlag(c.flagged, c.flag, false);
  }
}

TEST_F(Alteration, ObjectsOutsideTheClassesGiveAnEmptyRecord) {
  const tvtest::SfcStep sfc = tvtest::makeSfcStep(y5.plant.cpu, "SA");
  tvtest::resetAlterations(y5.plant.cpu);
  // The step carries a flag, so its empty result shows that the class is not evaluated, not merely
  // that nothing changed. Class 0 alone would not tell, since a task reports 0 too.
  setAlterationFlag(sfc.step, 0);
  for (std::uint64_t object : {sfc.step, chart, std::uint64_t{sfc.action}}) {
    const Evaluated e = evaluate(object);
    EXPECT_EQ(e.word.id, RES_OK);
    EXPECT_EQ(e.a.objectClass, 0);
    EXPECT_EQ(setIndicators(e.a), "");
  }
  EXPECT_EQ(evaluate(sfc.chart).a.objectClass, 1) << "an SFC chart is evaluated as its body";
}

TEST_F(Alteration, ABlockReadsItsRunSequenceElementsAndTellsTheReferenceApart) {
  // Evaluated before any runIn call, while the block still has no element to read.
  const Evaluated bare = evaluate(block);
  EXPECT_EQ(bare.word.id, RES_DB_INCONSISTENT) << "a block without run-sequence element";
  EXPECT_EQ(bare.word.location, 19);
  EXPECT_EQ(bare.word.function, talvex::gen::kObjectAlterationGet);

  const std::uint64_t task = tvtest::taskOf(y5.program, "CYCLE");
  // The same block is run twice in one task. Two elements are needed to tell a change of the
  // reference from a change of some other element.
  const std::uint64_t first = tvtest::runIn(task, block), second = tvtest::runIn(task, block);
  // The reported class follows this field: 2 gives class 4 here, and 1 gives class 3 further down.
  // Both times the flags are reset after the patch, so that the edit itself cannot count as a
  // change.
  patch(block, [](void* w) { talvex::rec::block::instanceClass.set(w, 2); });
  tvtest::resetAlterations(y5.plant.cpu);
  Evaluated e = evaluate(block);
  ASSERT_EQ(e.word.id, RES_OK);
  EXPECT_EQ(e.a.objectClass, 4) << "record byte +444 is not 1";
  EXPECT_EQ(setIndicators(e.a), "");

  // One flagged element is looked at three ways. Indicator 8 appears each time, as it covers the
  // elements together; 12 joins it when the flagged element is itself the reference passed in.
  setAlterationFlag(second, 0);
  e = evaluate(block, second);
  EXPECT_EQ(setIndicators(e.a), "8 12") << "the reference element's own change";
  e = evaluate(block, first);
  EXPECT_EQ(setIndicators(e.a), "8") << "another element changed, not the reference";
  e = evaluate(block);
  EXPECT_EQ(setIndicators(e.a), "8") << "without reference +12 stays 0";

  setAlterationFlag(second, 0, false);
  patch(block, [](void* w) { talvex::rec::block::instanceClass.set(w, 1); });
  tvtest::resetAlterations(y5.plant.cpu);
  // Flag 1 in place of flag 0 on the reference element: 8 still appears but 12 does not. The 16
  // comes in with the block's own flag 2.
  setAlterationFlag(second, 1);
  setAlterationFlag(block, 2);
  e = evaluate(block, second);
  EXPECT_EQ(e.a.objectClass, 3) << "record byte +444 is 1";
  EXPECT_EQ(setIndicators(e.a), "8 16") << "flag 1 of an element is no change of the reference";
}

// Adds an SFC chart whose step has an action with one operand reading B.OUT. A flag on that output
// can thus reach the evaluation of the SFC body by way of step, action and operand.
class SfcAlteration : public Alteration {
 protected:
  void SetUp() override {
    Alteration::SetUp();
    sfc = tvtest::makeSfcStep(y5.plant.cpu, "SB");
    operand = tvtest::makeOperand(sfc, SRV_OPERAND_VARIABLE, SRV_DT_INT);
    // The operand must have a source: an unconnected one makes the evaluation of the whole body
    // fail, as the refusal test below shows.
    tvtest::feedOperand(operand, tvtest::variableText(chart, "B", "OUT").c_str(), SRV_DT_INT);
    // The base SetUp reset the flags before the SFC objects existed, so they are cleared once
    // more.
    tvtest::resetAlterations(y5.plant.cpu);
  }
  tvtest::SfcStep sfc;
  std::uint64_t operand = 0;
};

TEST_F(SfcAlteration, AChangedSourceOfAnActionsOperandIsFoundUntilAStepChangeSettlesIt) {
  Evaluated e = evaluate(sfc.body);
  ASSERT_EQ(e.word.id, RES_OK);
  EXPECT_EQ(e.a.objectClass, 1);
  EXPECT_EQ(setIndicators(e.a), "");

  setAlterationFlag(out, 17);  // the parameter the operand reads
  e = evaluate(sfc.chart);
  ASSERT_EQ(e.word.id, RES_OK);
  EXPECT_EQ(setIndicators(e.a), "68");

  // The flag on the output stays set from here on. That 68 disappears is therefore due to the
  // step's flag, which gives 64 and stops the descent to the operand.
  setAlterationFlag(sfc.step, 15);
  e = evaluate(sfc.body);
  EXPECT_EQ(setIndicators(e.a), "64") << "a changed step: its actions are not traversed";
  // The step's flag is taken away before the action's is set, so the 64 that follows can come from
  // the action alone.
  setAlterationFlag(sfc.step, 15, false);
  setAlterationFlag(sfc.action, 0);
  e = evaluate(sfc.body);
  EXPECT_EQ(setIndicators(e.a), "64") << "a changed action: not traversed either";
}

TEST_F(SfcAlteration, BodyStepAndTransitionFlagsAndTheRunSequence) {
  const std::uint64_t task = tvtest::taskOf(y5.program, "CYCLE");
  // Puts the body into a task, which gives the run-sequence element that the last two rows flag.
  const std::uint64_t element = tvtest::runIn(task, sfc.body);
  tvtest::resetAlterations(y5.plant.cpu);
  struct Case {
    const char* what;
    std::uint64_t object;
    int flag;
    // Zero stands for no reference element; the last row alone passes one.
    std::uint64_t reference;
    const char* indicators;
  };
  const std::uint64_t transition = [&] {
    tvtest::Tx tx(TM_READ);
    std::uint8_t cursor[16] = {};
    std::uint64_t id = 0;
    // A non-fatal check, because ASSERT_* returns without a value and cannot be used in a lambda
    // that returns the id. It passes for 0 and for multiples of 165, so the test of the id after
    // the lambda is what proves that a transition was found.
    EXPECT_EQ(read(tms_PcLinkNext(tx.h(), MODE_FIRST, LK_SEQ_TRANSITION, sfc.sequence, cursor, &id)).id % 165, 0u);
    return id;
  }();
  ASSERT_NE(transition, 0u);
  // Different objects may lead to one indicator: body flag 2, step flag 14 and transition flag 9
  // all give 60. Flag 0 of the element gives 84 for the run sequence and 88 as well, because that
  // element is also the reference.
  const Case cases[] = {
      {"body flag 40", sfc.body, 40, 0, "4"},
      {"body flag 44", sfc.body, 44, 0, "56"},
      {"body flag 55", sfc.body, 55, 0, "80"},
      {"body flag 2", sfc.body, 2, 0, "60"},
      {"step flag 14", sfc.step, 14, 0, "60"},
      {"step flag 19", sfc.step, 19, 0, "64"},
      {"transition flag 9", transition, 9, 0, "60"},
      {"transition flag 0", transition, 0, 0, "72"},
      {"element flag 1", element, 1, 0, "84"},
      {"element flag 0, the reference", element, 0, element, "84 88"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setAlterationFlag(c.object, c.flag);
    const Evaluated e = evaluate(sfc.body, c.reference);
    ASSERT_EQ(e.word.id, RES_OK);
    EXPECT_EQ(setIndicators(e.a), c.indicators);
    // Cleared row by row, since all rows evaluate the same body and a flag left over would show in
    // the next result.
    setAlterationFlag(c.object, c.flag, false);
  }
}

TEST_F(SfcAlteration, AnOperandWithoutConnectionOrOfAnUnknownKindIsRefused) {
  // A second operand in the same action, left without a source. The one made in SetUp stays
  // connected, so the failure is due to this one.
  const std::uint64_t loose = tvtest::makeOperand(sfc, SRV_OPERAND_VARIABLE, SRV_DT_INT);
  tvtest::resetAlterations(y5.plant.cpu);
  Evaluated e = evaluate(sfc.body);
  EXPECT_EQ(e.word.id, RES_DB_INCONSISTENT) << "the visitor's failure, kept by the evaluator";
  EXPECT_EQ(e.word.location, 9) << "the traversal of the action";
  EXPECT_EQ(e.word.function, talvex::gen::kObjectAlterationGet);
  {
    // Asks for the operand directly, without the evaluator around it, to see the location the
    // inner function reports: 20 here against 9 above. The block closes this read transaction
    // before patch opens its own.
    tvtest::Tx tx(TM_READ);
    const tvtest::Word w = read(talvex::gen::gen_ParaSourcesAlterationGet(tx.h(), loose));
    EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
    EXPECT_EQ(w.location, 20);
    EXPECT_EQ(read(talvex::gen::gen_ParaSourcesAlterationGet(tx.h(), sfc.step)).id, RES_INVALID_VALUE)
        << "a step is no logic element";
  }
  // Overwrites one byte of the raw record to give the operand a kind that is not known. The later
  // call names this operand directly, so the unconnected one cannot cause the refusal.
  patch(operand, [](void* w) { static_cast<std::uint8_t*>(w)[172] = 9; });
  tvtest::resetAlterations(y5.plant.cpu);
  tvtest::Tx tx(TM_READ);
  const tvtest::Word w = read(talvex::gen::gen_ParaSourcesAlterationGet(tx.h(), operand));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 19);
}

TEST_F(Alteration, HandlesOutsideTheSlotTablesAreRefused) {
  ObjectAlteration a;
  std::memset(&a, 0x5A, sizeof a);
  // A fixed number takes the place of a transaction handle. The record was filled with 0x5A, so a
  // class of 0 shows that it was written although the call was refused.
  const tvtest::Word w = read(gen_ObjectAlterationGet(70, y5.program, 0, &a));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(a.objectClass, 0) << "the record is zeroed first";
  EXPECT_EQ(read(talvex::gen::gen_ChildrenAlterationGet(0xFFFF, in, 0, 0)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(talvex::gen::gen_ParaSourcesAlterationGet(500, in)).id, RES_INVALID_VALUE);
}

// ---- The parameters of a block ------------------------------------------------

struct Item {
  tvtest::Word word;
  std::uint64_t para = 0;
  OutY5ParaAlterationFlags f;
};
// Makes one step of the walk over a block's parameters. The parameter id passed in starts at 0 on
// each call, so MODE_NEXT cannot take its position from there: it depends on the calls made
// before, and a test that wants the second parameter calls MODE_FIRST first. The 0x5A fill makes a
// cleared record distinguishable from an untouched one.
Item next(std::int32_t mode, std::uint64_t block, std::uint16_t t = TV_OWN_TRANSACTION) {
  Item i{};
  std::memset(&i.f, 0x5A, sizeof i.f);
  i.word = read(gen_Y5ParaAlterationFlagsGet(mode, block, &i.para, &i.f, t));
  return i;
}
// Compares every byte, padding included, so a record passes if it was cleared as a whole and not
// field by field.
bool allZero(const OutY5ParaAlterationFlags& f) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(&f);
  for (std::size_t i = 0; i < sizeof f; ++i)
    if (b[i]) return false;
  return true;
}
// Reads the front of the exported record as an evaluator record. This holds as long as the
// exported one begins with the same layout and is at least as large; otherwise the copy would read
// past it.
std::string indicatorsOf(const OutY5ParaAlterationFlags& f) {
  ObjectAlteration a;
  std::memcpy(&a, &f, sizeof a);
  return setIndicators(a);
}

// Adds a block with a single parameter, so that the first call of a walk already returns the last
// item.
class ParaAlterations : public Alteration {
 protected:
  void SetUp() override {
    Alteration::SetUp();
    numberType = tvtest::makeBlockType(y5.plant.cpu, "NT", {{"N", SRV_DT_INT, 0, "0"}}, {});
    numberBlock = tvtest::makeBlock(chart, numberType, "NB");
    number = tvtest::paraOf(numberBlock, "N");
    // A parameter of data type 50 that holds "17" as its own value.
    patch(paraTypeOf(number), [](void* w) { talvex::rec::para_type::dataType.set(w, 50); });
    patch(number, [](void* w) {
      // Bit 0x02 makes the reader take the parameter's own value; with 0x01 it takes the value of
      // the type instead, as the table of number values shows.
      talvex::rec::para::flags.set(w, 0x02);
      talvex::rec::para::value.set(w, "17");
    });
    tvtest::resetAlterations(y5.plant.cpu);
  }
  std::uint64_t numberType = 0, numberBlock = 0, number = 0;
};

TEST_F(ParaAlterations, OneParameterIsTheLastWithItsSummaryNameTypeAndNumberValue) {
  setAlterationFlag(number, 23);
  Item i = next(MODE_FIRST, numberBlock);
  // The last parameter comes with RES_LAST_ITEM and a filled record. RES_NO_ITEM follows one call
  // later, with an empty one.
  ASSERT_EQ(i.word.id, RES_LAST_ITEM);
  EXPECT_EQ(i.word.location, 19);
  EXPECT_EQ(i.para, number);
  EXPECT_EQ(i.f.objectClass, 6);
  EXPECT_EQ(indicatorsOf(i.f), "4");
  EXPECT_EQ(i.f.numberValue, 17);
  // The length bounds the read to 24 characters in case the name fills its field without a
  // terminator; c_str() then ends the comparison at the first zero.
  EXPECT_STREQ(std::string(i.f.name, 24).c_str(), "N");
  EXPECT_EQ(i.f.ioKind, 1);
  EXPECT_EQ(i.f.dataType, 50);
  EXPECT_EQ(i.f.resourcePresent, 0) << "nothing compiled for it";
  EXPECT_EQ(i.f.connectedIn, 0);

  i = next(MODE_NEXT, numberBlock);
  EXPECT_EQ(i.word.id, RES_NO_ITEM);
  EXPECT_EQ(i.word.location, 20);
  EXPECT_TRUE(allZero(i.f));
}

TEST_F(ParaAlterations, TheNumberValueComesFromTheRootsOwnValueItsTypesOrNone) {
  struct Case {
    const char* what;
    std::uint8_t flags;
    const char* own;
    const char* typeValue;
    std::uint16_t dataType;
    std::uint16_t expected;
  };
  // Leading blanks and a sign are accepted and reading stops at the first other character, so "
  // -3x" gives -3, held as 65533. A larger number keeps its low 16 bits: 70000 - 65536 = 4464.
  // Without a source bit, without digits or with data type 53 the result is 0.
  const Case cases[] = {
      {"own value", 0x02, "  -3x", "9", 50, static_cast<std::uint16_t>(-3)},
      {"the type's value", 0x01, "5", "+70000", 52, static_cast<std::uint16_t>(70000)},
      {"neither bit", 0x00, "5", "9", 49, 0},
      {"no digits", 0x02, "abc", "9", 51, 0},
      {"data type outside 49..52", 0x02, "5", "9", 53, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The flags these edits may leave are not reset, since the number value is all that is checked
    // here.
    patch(paraTypeOf(number), [&](void* w) {
      talvex::rec::para_type::dataType.set(w, c.dataType);
      talvex::rec::para_type::iecValue.set(w, c.typeValue);
    });
    patch(number, [&](void* w) {
      talvex::rec::para::flags.set(w, c.flags);
      talvex::rec::para::value.set(w, c.own);
    });
    const Item i = next(MODE_FIRST, numberBlock);
    ASSERT_EQ(i.word.id, RES_LAST_ITEM);
    EXPECT_EQ(i.f.numberValue, c.expected);
  }
}

TEST_F(ParaAlterations, AnInputFedThroughTwoPassThroughConnectionsTakesTheLastOnesFlags) {
  // in <-(8)- b2.IN <-(15)- b3.IN: b3.IN is the last pass-through object.
  const std::uint64_t b2 = tvtest::makeBlock(chart, type, "B2"), b3 = tvtest::makeBlock(chart, type, "B3");
  const std::uint64_t middle = tvtest::paraOf(b2, "IN"), last = tvtest::paraOf(b3, "IN");
  // The source is the first argument: middle feeds in, and last feeds middle.
  tvtest::wire(middle, in, SRV_CONN_INTERFACE);
  tvtest::wire(last, middle, SRV_CONN_INTERFACE_2);
  tvtest::resetAlterations(y5.plant.cpu);

  Item i = next(MODE_FIRST, block);
  ASSERT_EQ(i.word.id, RES_OK);
  ASSERT_EQ(i.para, in);
  EXPECT_EQ(indicatorsOf(i.f), "");
  EXPECT_EQ(i.f.connectedIn, 1);

  // Flags on the middle object must leave no trace. The same two, with 28 added, are then set on
  // the last object and do show, so it is the place in the chain that decides.
  for (int flag : {23, 17}) setAlterationFlag(middle, flag);
  i = next(MODE_FIRST, block);
  EXPECT_EQ(indicatorsOf(i.f), "") << "the middle object is no end of the chain";
  for (int flag : {23, 17, 28}) setAlterationFlag(last, flag);
  i = next(MODE_FIRST, block);
  ASSERT_EQ(i.word.id, RES_OK);
  EXPECT_EQ(indicatorsOf(i.f), "4 8 12");
}

TEST_F(ParaAlterations, AChainThatComesBackEnds) {
  const std::uint64_t b2 = tvtest::makeBlock(chart, type, "B2");
  const std::uint64_t middle = tvtest::paraOf(b2, "IN");
  tvtest::wire(middle, in, SRV_CONN_INTERFACE);
  // Closes the loop: following the sources from in leads to middle and back to in. A walk that did
  // not notice this would not return.
  tvtest::wire(in, middle, SRV_CONN_INTERFACE);
  tvtest::resetAlterations(y5.plant.cpu);
  setAlterationFlag(middle, 17);
  const Item i = next(MODE_FIRST, block);
  ASSERT_EQ(i.word.id, RES_OK);
  EXPECT_EQ(indicatorsOf(i.f), "12");
}

TEST_F(ParaAlterations, AnOutputFollowsWhereItsValueIsPassedOn) {
  const std::uint64_t variable = tvtest::makeGlobalVar(y5.program, "GV_OUT", SRV_DT_INT);
  tvtest::wireWriting(out, variable);
  const std::uint64_t b2 = tvtest::makeBlock(chart, type, "B2");
  // The connection's id is kept so that the connection itself can be flagged below.
  const std::uint64_t connection = tvtest::connect(out, tvtest::paraOf(b2, "IN"));
  tvtest::resetAlterations(y5.plant.cpu);

  Item i = next(MODE_FIRST, block);
  ASSERT_EQ(i.word.id, RES_OK);
  // The input comes first and the output second, so the output is the last item of this block.
  i = next(MODE_NEXT, block);
  ASSERT_EQ(i.word.id, RES_LAST_ITEM);
  ASSERT_EQ(i.para, out);
  EXPECT_EQ(i.f.ioKind, 2);
  EXPECT_EQ(indicatorsOf(i.f), "");
  EXPECT_EQ(i.f.globalVarConnectedOut, 1);
  EXPECT_EQ(i.f.connectedIn, 0);

  setAlterationFlag(variable, 11);
  setAlterationFlag(connection, 4);
  // Starts the walk again; the call after it then lands on the output once more. The result for
  // the input is of no interest.
  next(MODE_FIRST, block);
  i = next(MODE_NEXT, block);
  ASSERT_EQ(i.word.id, RES_LAST_ITEM);
  EXPECT_EQ(indicatorsOf(i.f), "20") << "the global variable; the parameter's own connections are not walked";
  // The flag on the variable is still set, so 4 is added to the 20 already there.
  setAlterationFlag(paraTypeOf(out), 30);
  next(MODE_FIRST, block);
  i = next(MODE_NEXT, block);
  EXPECT_EQ(indicatorsOf(i.f), "4 20") << "the parameter type's flag";
}

TEST_F(ParaAlterations, WrongCallsAreRefused) {
  OutY5ParaAlterationFlags f;
  std::uint64_t para = 0;
  struct Case {
    const char* what;
    std::int32_t mode;
    std::uint64_t object;
    bool nullPara, nullRecord;
    std::uint32_t code;
    std::uint16_t location;
  };
  // A wrong kind of object is refused at location 2 with a code of its own; a missing pointer or
  // an unknown mode is refused at 90.
  const Case cases[] = {
      {"a chart", MODE_FIRST, chart, false, false, RES_NOT_BLOCK, 2},
      {"a block type", MODE_FIRST, type, false, false, RES_NOT_BLOCK, 2},
      {"no record", MODE_FIRST, block, false, true, RES_INVALID_VALUE, 90},
      {"no parameter variable", MODE_FIRST, block, true, false, RES_INVALID_VALUE, 90},
      {"an unknown mode", 7, block, false, false, RES_INVALID_VALUE, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(&f, 0x5A, sizeof f);
    // Calls the export directly, because the helper used elsewhere has no way to pass null
    // pointers.
    const tvtest::Word w = read(gen_Y5ParaAlterationFlagsGet(c.mode, c.object, c.nullPara ? nullptr : &para,
                                                             c.nullRecord ? nullptr : &f, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, c.code);
    EXPECT_EQ(w.location, c.location);
    // Even a refused call clears the record, provided there is one to clear.
    if (!c.nullRecord) {
      EXPECT_TRUE(allZero(f));
    }
  }
}

TEST_F(ParaAlterations, ABlockWithoutParametersEndsAtOnce) {
  // A block whose type has no parameter types.
  const std::uint64_t emptyType = tvtest::makeBlockType(y5.plant.cpu, "ET", {}, {});
  const std::uint64_t empty = tvtest::makeBlock(chart, emptyType, "EB");
  // The very first call gives the same answer, location included, as a call past the last
  // parameter.
  Item i = next(MODE_FIRST, empty);
  EXPECT_EQ(i.word.id, RES_NO_ITEM);
  EXPECT_EQ(i.word.location, 20);
  EXPECT_TRUE(allZero(i.f));
}

TEST_F(ParaAlterations, AFailingStoreCallReachesTheCaller) {
  setAlterationFlag(number, 23);
  // Armed after the flag has been set, so that the failure meets the export and not the
  // preparation.
  quassel_ctl_FailCall("tms_AlterationFlagsGet", 1, RES_NO_MEMORY);
  const Item i = next(MODE_FIRST, numberBlock);
  EXPECT_EQ(i.word.id, RES_NO_MEMORY) << "the store's failure, kept";
  EXPECT_EQ(i.word.location, 3) << "where the export called the evaluator";
  EXPECT_EQ(i.word.function, 0x20456);
}

}  // namespace

namespace {

// A parameter of an unsigned type made and given its value through the
// server: the reader's number value is the value the parameter holds, which
// the server keeps as the bare number; a value beyond the type is refused and
// leaves it.
TEST_F(Alteration, TheNumberValueOfAnUnsignedParameterMadeThroughTheServer) {
  const std::uint64_t type = tvtest::makeBlockType(y5.plant.cpu, "UT", {{"N", 50, 0, "UINT#17"}}, {});
  const std::uint64_t block = tvtest::makeBlock(chart, type, "UB");
  const std::uint64_t n = tvtest::paraOf(block, "N");
  // The first text fits and is stored; the second lies above 65535, the largest UINT, and is
  // refused. Both transactions are committed, so the read below also shows that the refused call
  // left nothing behind.
  for (const auto& [text, answer] : {std::pair{"40000", 0u}, std::pair{"70000", SRV_VALUE_RANGE}}) {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ValueSet(tx.h(), 0, n, text, nullptr, 0, 0, nullptr)).id, answer) << text;
    tx.commit();
  }
  const Item i = next(MODE_FIRST, block);
  ASSERT_EQ(i.word.id, RES_LAST_ITEM);
  EXPECT_EQ(i.para, n);
  EXPECT_EQ(i.f.dataType, 50);
  // 40000 is above 32767, so a signed 16-bit reading would not match. Neither would 17, the type's
  // value, nor 4464, which is 70000 cut to 16 bits.
  EXPECT_EQ(i.f.numberValue, 40000);
}

}  // namespace
}  // namespace alteration_test
