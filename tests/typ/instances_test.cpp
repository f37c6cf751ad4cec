// Services over the instances of a block type: the renaming run, instance
// data blocks, a changed default pushed into the blocks and the load state of
// instance parameters.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <morrin/params/para_info.h>

#include "records/para.h"
#include "records/y5_db_elem.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/paras.h"
#include "support/y5.h"

namespace instances_test {
namespace {

using tvtest::read;

constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;

// Type "PID" (IN1 REAL, IN2 INT; OUT REAL) with blocks B1, B2 and B3 on a Y5
// CPU's chart. B1 and B2 take IN1 from the type (flag byte 1, 0x81); B3 holds
// a value of its own (0).
class Instances : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    cpu = y5.plant.cpu;
    type = tvtest::makeBlockType(cpu, "PID", {{"IN1", SRV_DT_REAL}, {"IN2", SRV_DT_INT}}, {{"OUT", SRV_DT_REAL}});
    chart = tvtest::makeChart(cpu, "C1");
    b1 = tvtest::makeBlock(chart, type, "B1");
    b2 = tvtest::makeBlock(chart, type, "B2");
    b3 = tvtest::makeBlock(chart, type, "B3");
    setFlags(tvtest::paraOf(b1, "IN1"), 0x01);
    setFlags(tvtest::paraOf(b2, "IN1"), 0x81);
    setFlags(tvtest::paraOf(b3, "IN1"), 0x00);
    setFlags(tvtest::paraOf(b1, "OUT"), 0x02);
  }
  static void setFlags(std::uint64_t para, std::uint8_t flags) {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), para, &w)).id, 0u);
    talvex::rec::para::flags.set(w, flags);
    tx.commit();
  }
  static std::string value(std::uint64_t para) {
    tvtest::Tx tx(TM_READ);
    char buffer[257] = {};
    EXPECT_EQ(read(srv_ValueGet(tx.h(), para, buffer, 0, 0)).id, 0u);
    return buffer;
  }
  // A named attribute read as a number; -1 when the object has none.
  static std::int32_t attr(std::uint64_t object, const char* name) {
    tvtest::Tx tx(TM_READ);
    std::int32_t v = 0;
    std::uint64_t r = srv_AttrGet(tx.h(), object, name, &v);
    if (read(r).id == SRV_ATTR_ABSENT) return -1;
    EXPECT_EQ(read(r).id, 0u);
    return v;
  }
  // A compiled element for a parameter (held by it over LK_RESOURCE_OWNER).
  std::uint64_t compiledElement(std::uint64_t para, std::uint16_t dbNumber) {
    std::uint64_t db = tvtest::makeY5Db(y5.program, dbNumber);
    tvtest::Tx tx;
    std::uint64_t element = 0;
    EXPECT_EQ(read(srv_Y5DbElementCreate(tx.h(), db, para, 0, &element)).id, 0u);
    tx.commit();
    return element;
  }
  static void loadState(std::uint64_t object, std::int32_t state) {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_StatesSet(tx.h(), object, state)).id, 0u);
    tx.commit();
  }

  tvtest::Y5Plant y5;
  std::uint64_t cpu = 0, type = 0, chart = 0, b1 = 0, b2 = 0, b3 = 0;
};

TEST_F(Instances, DefaultChangeReachesEveryBlockWhoseInputTakesItFromTheType) {
  std::string b3Before = value(tvtest::paraOf(b3, "IN1"));
  std::string outBefore = value(tvtest::paraOf(b1, "OUT"));
  TypIdVector marks;
  std::uint64_t r = typ_BlockTypeApplyParaDefaultChange(type, "IN1", "3.5", &marks, kOwn);
  ASSERT_EQ(read(r).id, 0u);
  for (std::uint64_t b : {b1, b2}) {
    std::uint64_t in1 = tvtest::paraOf(b, "IN1");
    EXPECT_EQ(value(in1), "REAL#3.5");  // the stored notation
    EXPECT_EQ(attr(in1, "loaded"), 1);
  }
  EXPECT_EQ(value(tvtest::paraOf(b3, "IN1")), b3Before);
  EXPECT_EQ(attr(tvtest::paraOf(b3, "IN1"), "loaded"), -1);

  // An output is left as it is.
  ASSERT_EQ(read(typ_BlockApplyParaDefaultChange(b1, "OUT", "7.0", &marks, kOwn)).id, 0u);
  EXPECT_EQ(value(tvtest::paraOf(b1, "OUT")), outBefore);
}

TEST_F(Instances, DefaultChangeWithoutValueOnlyMarksTheParameter) {
  std::uint64_t in1 = tvtest::paraOf(b1, "IN1");
  std::string before = value(in1);
  TypIdVector marks;
  ASSERT_EQ(read(typ_BlockApplyParaDefaultChange(b1, "IN1", nullptr, &marks, kOwn)).id, 0u);
  EXPECT_EQ(attr(in1, "tXulNoCopyTableEntry"), 1);
  EXPECT_EQ(attr(in1, "loaded"), -1);
  EXPECT_EQ(value(in1), before);
}

TEST_F(Instances, MarkedRootsHaveTheirCompiledElementMarkedForLoading) {
  std::uint64_t in1b1 = tvtest::paraOf(b1, "IN1"), in1b2 = tvtest::paraOf(b2, "IN1");
  std::uint64_t e1 = compiledElement(in1b1, 11), e2 = compiledElement(in1b2, 12);
  // A compiled element is new until its block is loaded; the call marks only
  // the marked root's element, and leaves the other's state as it was.
  const auto e2Before = tvtest::recordBytes(e2).at(talvex::rec::y5_db_elem::alteration.off);
  TypIdVector marks;
  marks.Add(in1b1);
  ASSERT_EQ(read(typ_BlockTypeApplyParaDefaultChange(type, "IN1", "2.0", &marks, kOwn)).id, 0u);
  EXPECT_EQ(tvtest::recordBytes(e1).at(talvex::rec::y5_db_elem::alteration.off), 2);
  EXPECT_EQ(tvtest::recordBytes(e2).at(talvex::rec::y5_db_elem::alteration.off), e2Before);
}

// A failure at the second block ends the run and undoes the first block, in
// the call's own transaction and inside a caller's, which stays open.
TEST_F(Instances, FailureAtTheSecondBlockLeavesTheFirstAsBefore) {
  std::uint64_t in1 = tvtest::paraOf(b1, "IN1");
  std::string before = value(in1);
  for (bool callers : {false, true}) {
    SCOPED_TRACE(callers ? "caller's transaction" : "own transaction");
    morrin_ctl_FailCall("srv_ParaValueSet", 2, 0x2BAD);
    TypIdVector marks;
    std::uint64_t r = 0;
    if (callers) {
      tvtest::Tx tx;
      r = typ_BlockTypeApplyParaDefaultChange(type, "IN1", "9.0", &marks, tx.h());
      char buffer[257] = {};
      EXPECT_EQ(read(srv_ValueGet(tx.h(), in1, buffer, 0, 0)).id, 0u);
      EXPECT_EQ(std::string(buffer), before);
      tx.commit();  // the caller's transaction is still usable
    } else {
      r = typ_BlockTypeApplyParaDefaultChange(type, "IN1", "9.0", &marks, kOwn);
    }
    morrin_ctl_Reset();
    EXPECT_EQ(read(r).id, 0x2BADu);
    EXPECT_EQ(read(r).location, 4);
    EXPECT_EQ(value(in1), before);
    EXPECT_EQ(attr(in1, "loaded"), -1);
  }
}

TEST_F(Instances, RenamingRunRefusesAChartAndLeavesTheCallersTransactionOpen) {
  tvtest::Tx tx;
  std::uint64_t r = typ_BlockTypesRenaming(chart, 0, tx.h());
  EXPECT_EQ(read(r).id, RES_NOT_CPU);
  EXPECT_EQ(read(r).location, 2);
  // The caller's transaction goes on: a change made after it is kept.
  ASSERT_EQ(read(srv_ObjectCommentSet(tx.h(), chart, "still open")).id, 0u);
  tx.commit();
  char comment[SRV_COMMENT_SIZE] = {};
  tvtest::Tx check(TM_READ);
  ASSERT_EQ(read(srv_ObjectCommentGet(check.h(), chart, comment)).id, 0u);
  EXPECT_STREQ(comment, "still open");
}

TEST_F(Instances, RenamingRunOnACpuWithEitherOption) {
  for (std::int32_t option : {0, 1, 2}) {
    SCOPED_TRACE(option);
    EXPECT_EQ(read(typ_BlockTypesRenaming(cpu, option, kOwn)).id, 0u);
    tvtest::Tx tx;
    EXPECT_EQ(read(typ_BlockTypesRenaming(cpu, option, tx.h())).id, 0u);
    tx.commit();
  }
}

TEST_F(Instances, InstanceDbNumbersOfTheTypesBlocks) {
  tvtest::makeY5Db(y5.program, 21, 0, b1);
  tvtest::makeY5Db(y5.program, 23, 0, b3);
  TypDbNumberVector numbers;
  numbers.Add(999);  // emptied first
  ASSERT_EQ(read(typ_Y5BlockTypeInstanceDbsGet(type, &numbers, kOwn)).id, 0u);
  std::vector<std::uint16_t> got;
  for (std::int32_t i = 0; i < numbers.Size(); ++i) got.push_back(numbers[i]);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::uint16_t>{21, 23}));

  // A type without blocks, and one whose blocks have no instance DB.
  std::uint64_t lone = tvtest::makeBlockType(cpu, "LONE", {{"X", SRV_DT_BOOL}}, {});
  std::uint64_t plain = tvtest::makeBlockType(cpu, "PLAIN", {{"X", SRV_DT_BOOL}}, {});
  tvtest::makeBlock(chart, plain, "P1");
  for (std::uint64_t t : {lone, plain}) {
    numbers.Add(5);
    ASSERT_EQ(read(typ_Y5BlockTypeInstanceDbsGet(t, &numbers, kOwn)).id, 0u);
    EXPECT_EQ(numbers.Size(), 0);
  }
  EXPECT_EQ(read(typ_Y5BlockTypeInstanceDbsGet(b1, &numbers, kOwn)).id, RES_NOT_BLOCK_TYPE);
}

TEST_F(Instances, LoadStatesOfInstanceParameters) {
  std::uint64_t in1b1 = tvtest::paraOf(b1, "IN1"), in1b2 = tvtest::paraOf(b2, "IN1");
  loadState(in1b1, 2);
  loadState(in1b2, 3);
  std::uint64_t root = 0;
  std::int32_t state = 0;
  ASSERT_EQ(read(typ_BlockParaLoadStateGet(b1, "IN1", &root, &state, kOwn)).id, 0u);
  EXPECT_EQ(root, in1b1);
  EXPECT_EQ(state, 2);

  TypIdVector roots;
  roots.Add(77);  // kept: the vector is appended to
  ASSERT_EQ(read(typ_BlockTypeParaIdsLoadedGet(cpu, "PID", "IN1", &roots, kOwn)).id, 0u);
  ASSERT_EQ(roots.Size(), 2);
  EXPECT_EQ(roots[0], 77u);
  EXPECT_EQ(roots[1], in1b1);

  // An unknown parameter: the server's failure, the root output 0.
  root = 5;
  std::uint64_t r = typ_BlockParaLoadStateGet(b1, "NOPE", &root, &state, kOwn);
  EXPECT_EQ(read(r).id, SRV_NOT_FOUND);
  EXPECT_EQ(read(r).location, 3);
  EXPECT_EQ(root, 0u);
  r = typ_BlockTypeParaIdsLoadedGet(cpu, "NOTYPE", "IN1", &roots, kOwn);
  EXPECT_EQ(read(r).id, SRV_NOT_FOUND);
  EXPECT_EQ(roots.Size(), 2);
}

// Elements of a structured parameter are named by their path; an element of
// a wired structure is left alone, and its load state is its root's.
TEST_F(Instances, ElementsOfAStructureByTheirPath) {
  std::uint64_t elementHolder = tvtest::makeBlockType(cpu, "ELEM", {{"E", SRV_DT_REAL}}, {});
  std::uint64_t elementType = 0;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ParaIdGet(tx.h(), "E", elementHolder, 0, &elementType)).id, 0u);
  }
  std::uint64_t in1 = tvtest::paraOf(b1, "IN1");
  std::uint64_t element = tvtest::makeStructure(in1, elementType, 1).at(0);
  setFlags(element, 0x01);
  TypIdVector marks;
  for (std::uint8_t rootBits : {0x04, 0x00}) {
    SCOPED_TRACE(rootBits);
    setFlags(in1, rootBits);
    std::string before = value(element);
    ASSERT_EQ(read(typ_BlockApplyParaDefaultChange(b1, "IN1.E", "4.5", &marks, kOwn)).id, 0u);
    EXPECT_EQ(value(element), rootBits == 0x04 ? before : "REAL#4.5");
  }
  loadState(in1, 2);
  std::uint64_t root = 0;
  std::int32_t state = 0;
  ASSERT_EQ(read(typ_BlockParaLoadStateGet(b1, "IN1.E", &root, &state, kOwn)).id, 0u);
  EXPECT_EQ(root, in1);
  EXPECT_EQ(state, 2);
  EXPECT_EQ(read(typ_BlockParaLoadStateGet(b1, "IN1.X", &root, &state, kOwn)).id, SRV_NOT_FOUND);
  EXPECT_EQ(read(typ_BlockParaLoadStateGet(b1, "IN1.", &root, &state, kOwn)).id, 0x1000Bu);
}

TEST_F(Instances, OverLongTextsAreRefusedBeforeAnyChange) {
  std::string path(257, 'A'), text(257, '1'), typeName(25, 'T');
  std::uint64_t in1 = tvtest::paraOf(b1, "IN1");
  std::string before = value(in1);
  TypIdVector marks, roots;
  std::uint64_t root = 0;
  std::int32_t state = 0;
  struct Case {
    const char* what;
    std::uint64_t result;
  } cases[] = {
      {"block path", typ_BlockApplyParaDefaultChange(b1, path.c_str(), "1.0", &marks, kOwn)},
      {"block value", typ_BlockApplyParaDefaultChange(b1, "IN1", text.c_str(), &marks, kOwn)},
      {"type path", typ_BlockTypeApplyParaDefaultChange(type, path.c_str(), "1.0", &marks, kOwn)},
      {"type value", typ_BlockTypeApplyParaDefaultChange(type, "IN1", text.c_str(), &marks, kOwn)},
      {"load state path", typ_BlockParaLoadStateGet(b1, path.c_str(), &root, &state, kOwn)},
      {"loaded type name", typ_BlockTypeParaIdsLoadedGet(cpu, typeName.c_str(), "IN1", &roots, kOwn)},
      {"loaded path", typ_BlockTypeParaIdsLoadedGet(cpu, "PID", path.c_str(), &roots, kOwn)},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.result).id, RES_INVALID_VALUE) << c.what;
  EXPECT_EQ(value(in1), before);
  EXPECT_EQ(roots.Size(), 0);
  // 256 characters are still taken (and found to name no parameter).
  EXPECT_EQ(read(typ_BlockApplyParaDefaultChange(b1, path.substr(1).c_str(), "1.0", &marks, kOwn)).id, 0x1008Du);
}

}  // namespace
}  // namespace instances_test
