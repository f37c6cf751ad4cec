// The SFC containers as the generator reads them: the SFC charts of a CPU
// with their body's name, kind, sequences, run-sequence use and mapping ids;
// the SFC types of the program and their instances in a read transaction of
// their own; the interpreter check of a chart; the FC number pools.
#include <cstring>
#include <vector>

#include <talvex/gen.h>
#include <talvex/gl.h>
#include <talvex/sfc.h>

#include <morrin/sfc/sfc_gen.h>
#include <morrin/params/values.h>
#include "morrin/core/control.h"
#include "quassel/control.h"
#include <records/sfc_body.h>

#include "support/fixture.h"
#include "support/sfc.h"
#include "support/sfc_gen.h"
#include "support/tasks.h"
#include "support/y5.h"

namespace sfc_containers_test {
namespace {

using tvtest::read;

// Compares byte by byte and stops at the first one set. Given a whole record it covers any padding
// between the fields too, so a record passes only if its complete storage was cleared. A length of
// 0 gives true.
bool allZero(const void* p, std::size_t n) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  for (std::size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

class SfcContainers : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
  }
  void TearDown() override {
    // Both control layers are reset before the base tear-down, so a failure armed with
    // morrin_ctl_FailCall in a test that stopped early at an ASSERT does not reach into the
    // clean-up.
    quassel_ctl_Reset();
    morrin_ctl_Reset();
    Fixture::TearDown();
  }
  tvtest::Y5Plant y5;
};

// Three calls cover the whole protocol of the walk: RES_OK with S1, RES_LAST_SFC with S2, then
// RES_NO_SFC with a zero record. S1 carries the mapping and S2 the second sequence and the task,
// so a value left over from the previous chart shows up.
TEST_F(SfcContainers, ChartsOfACpuComeInKeyOrderWithTheirBodyData) {
  tvtest::SfcChart s1 = tvtest::makeSfcChart(y5.plant.cpu, "S1");
  tvtest::SfcChart s2 = tvtest::makeSfcChart(y5.plant.cpu, "S2");
  // J1 is a chart but no SFC chart. The walk has to pass it over, which shows below in S2 being
  // reported as the last one.
  tvtest::makeChart(y5.plant.cpu, "J1");
  tvtest::addSequence(s2.body);
  tvtest::runSfc(tvtest::taskOf(y5.program, "CYCLE"), s2.chart);
  // The DB and the two FCs come back in this order as mappingId24, mappingId40 and mappingId56.
  std::uint64_t db = tvtest::makeY5Db(y5.program, 40, 0, s1.body);
  std::uint64_t fcA = tvtest::makeY5Block(y5.program, OK_Y5_FC, 41);
  std::uint64_t fcB = tvtest::makeY5Block(y5.program, OK_Y5_FC, 42);
  tvtest::setBodyMapping(s1.body, db, fcA, fcB);

  OutY5Sfc out;
  // The 0x77 fill makes the zero checks on the reserved fields count: a byte the reader leaves
  // alone stays 0x77 and fails them.
  std::memset(&out, 0x77, sizeof out);
  ASSERT_EQ(read(gen_Y5SfcsGet(MODE_FIRST, y5.plant.cpu, 0, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(out.chartId, s1.chart);
  std::vector<std::uint8_t> body = tvtest::recordBytes(s1.body);
  // The name is taken straight from the raw bytes below, so the record must reach at least to the
  // end of that field. The ASSERT stops the test before a read past the vector.
  ASSERT_GE(body.size(), talvex::rec::sfc_body::name.end());
  // A chart name takes up to 22 characters; the zeroed 23rd byte keeps the text terminated for the
  // string comparisons.
  char stored[23] = {};
  talvex::rec::sfc_body::name.get(body.data(), stored, sizeof stored);
  // Without this check the next comparison would also pass on two empty names.
  EXPECT_STRNE(stored, "");
  EXPECT_STREQ(out.name, stored);
  EXPECT_EQ(out.sfcKind, 1);
  // A new chart already has one sequence. S2 got one more through addSequence and therefore
  // reports 2 further down.
  EXPECT_EQ(out.sequenceCount, 1);
  EXPECT_EQ(out.hasRunSequence, 0);
  EXPECT_EQ(out.always3, 3);
  EXPECT_EQ(out.mappingId24, db);
  EXPECT_EQ(out.mappingId40, fcA);
  EXPECT_EQ(out.mappingId56, fcB);
  EXPECT_TRUE(allZero(out.reserved8, sizeof out.reserved8));
  EXPECT_TRUE(allZero(out.reserved160, sizeof out.reserved160));

  // Selector 1 goes on with the walk that selector 0 began. The last chart comes with its own code
  // but still with a full record, so a caller has to handle the record before it stops at
  // RES_LAST_SFC.
  tvtest::Word w = read(gen_Y5SfcsGet(MODE_NEXT, y5.plant.cpu, 1, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_LAST_SFC);
  EXPECT_EQ(w.location, 27);
  EXPECT_EQ(out.chartId, s2.chart);
  EXPECT_EQ(out.sequenceCount, 2);
  EXPECT_EQ(out.hasRunSequence, 1);
  // The record still held S1's DB id from the call before. Zero shows that an unmapped chart
  // overwrites the field instead of leaving it.
  EXPECT_EQ(out.mappingId24, 0u);

  // One call past the last chart gives a separate code and clears the record.
  w = read(gen_Y5SfcsGet(MODE_NEXT, y5.plant.cpu, 0, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NO_SFC);
  EXPECT_EQ(w.location, 28);
  EXPECT_TRUE(allZero(&out, sizeof out));
}

// With selector 2 or -1 the answer is RES_OK and an empty record, so RES_OK alone does not prove
// that a chart was delivered. The position is kept: after S1 and two such calls, the next call
// with selector 0 still brings S2 as the last chart.
TEST_F(SfcContainers, AnotherSelectorAnswersOkWithAZeroRecordAndLeavesTheWalk) {
  tvtest::SfcChart s1 = tvtest::makeSfcChart(y5.plant.cpu, "S1");
  tvtest::SfcChart s2 = tvtest::makeSfcChart(y5.plant.cpu, "S2");
  OutY5Sfc out{};
  ASSERT_EQ(read(gen_Y5SfcsGet(MODE_FIRST, y5.plant.cpu, 0, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(out.chartId, s1.chart);
  for (std::int32_t selector : {2, -1}) {
    SCOPED_TRACE(selector);
    // Filled anew in each pass, or the zeros of the first pass would satisfy the check of the
    // second.
    std::memset(&out, 0x55, sizeof out);
    EXPECT_EQ(read(gen_Y5SfcsGet(MODE_NEXT, y5.plant.cpu, selector, &out, TV_OWN_TRANSACTION)).id, RES_OK);
    EXPECT_TRUE(allZero(&out, sizeof out));
  }
  EXPECT_EQ(read(gen_Y5SfcsGet(MODE_NEXT, y5.plant.cpu, 0, &out, TV_OWN_TRANSACTION)).id, RES_LAST_SFC);
  EXPECT_EQ(out.chartId, s2.chart);
}

// The rows run in order against the same walk state. The second one depends on the first: the
// start on a program was refused, so there is no walk that MODE_NEXT could continue. Keep them
// together when adding rows.
TEST_F(SfcContainers, ChartWalkRefusals) {
  tvtest::makeSfcChart(y5.plant.cpu, "S1");
  OutY5Sfc out{};
  struct Case {
    const char* what;
    std::int32_t mode;
    std::uint64_t cpu;
    OutY5Sfc* record;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"not a CPU", MODE_FIRST, y5.program, &out, RES_NOT_CPU, 2},
      {"MODE_NEXT after a refused start", MODE_NEXT, y5.plant.cpu, &out, RES_INVALID_VALUE, 90},
      {"null record", MODE_FIRST, y5.plant.cpu, nullptr, RES_INVALID_VALUE, 90},
      {"unknown mode", 7, y5.plant.cpu, &out, RES_INVALID_VALUE, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvtest::Word w = read(gen_Y5SfcsGet(c.mode, c.cpu, 0, c.record, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, c.code);
    EXPECT_EQ(w.location, c.location);
  }
}

// The code of a failing inner query must come out of the chart call unchanged, while the location
// tells which query it was: 10, 16 or 5 for the three rows.
TEST_F(SfcContainers, AFailingSubQueryFailsTheChartCall) {
  tvtest::makeSfcChart(y5.plant.cpu, "S1");
  struct Case {
    const char* function;
    std::uint16_t location;
  } cases[] = {{"srv_SfcTypeGet", 10}, {"srv_MappingResultsGet", 16}, {"srv_SetCpuForSelection", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    morrin_ctl_FailCall(c.function, 1, RES_DB_INCONSISTENT);
    OutY5Sfc out{};
    tvtest::Word w = read(gen_Y5SfcsGet(MODE_FIRST, y5.plant.cpu, 0, &out, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
    EXPECT_EQ(w.location, c.location);
    // Clears the armed failure so that the next row meets just its own one.
    morrin_ctl_Reset();
  }
}

// Walks the SFC types first and then the instances of one of them. A new type starts without
// sequences, unlike a new chart: TA reports 2 after two additions and TB reports 0.
TEST_F(SfcContainers, TypesAndInstancesWithTheirSequenceCounts) {
  std::uint64_t two = tvtest::makeSfcType(y5.plant.cpu, "TA");
  tvtest::addSequence(two);
  tvtest::addSequence(two);
  std::uint64_t none = tvtest::makeSfcType(y5.plant.cpu, "TB");
  tvtest::makeBlockType(y5.plant.cpu, "TC", {}, {});  // no SFC type
  // The FB mapped to the type is expected back as poolFbId.
  std::uint64_t fb = tvtest::mapBlockType(two, OK_Y5_FB, 9);

  OutY5SfcType type;
  std::memset(&type, 0x33, sizeof type);
  ASSERT_EQ(read(gen_Y5SfcTypesGet(MODE_FIRST, y5.plant.cpu, &type, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(type.typeId, two);
  EXPECT_STREQ(type.name, "TA");
  EXPECT_EQ(type.sequenceCount, 2);
  EXPECT_EQ(type.poolFbId, fb);
  EXPECT_TRUE(allZero(type.reserved36, sizeof type.reserved36));
  // TB is already the last one, although the block type TC was made after it: a type that is no
  // SFC type neither comes out nor delays the end code.
  tvtest::Word w = read(gen_Y5SfcTypesGet(MODE_NEXT, y5.plant.cpu, &type, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_LAST_SFC_TYPE);
  EXPECT_EQ(w.location, 8);
  EXPECT_EQ(type.typeId, none);
  EXPECT_EQ(type.sequenceCount, 0);
  w = read(gen_Y5SfcTypesGet(MODE_NEXT, y5.plant.cpu, &type, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NO_SFC_TYPE);
  EXPECT_EQ(w.location, 9);

  // The instances are ordinary blocks placed on a Jix chart; the reader finds them by their type,
  // not by a chart.
  std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "J1");
  std::uint64_t i1 = tvtest::makeBlock(chart, two, "I1");
  std::uint64_t i2 = tvtest::makeBlock(chart, two, "I2");
  OutY5SfcTypeInstance inst{};
  ASSERT_EQ(read(gen_Y5SfcTypeInstancesGet(MODE_FIRST, two, &inst, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(inst.blockId, i1);
  EXPECT_STREQ(inst.name, "I1");
  // The two sequences were added to the type, and the instance reports that count.
  EXPECT_EQ(inst.sequenceCount, 2);
  EXPECT_EQ(read(gen_Y5SfcTypeInstancesGet(MODE_NEXT, two, &inst, TV_OWN_TRANSACTION)).id, RES_LAST_ITEM_BLOCK);
  EXPECT_EQ(inst.blockId, i2);
  EXPECT_EQ(read(gen_Y5SfcTypeInstancesGet(MODE_NEXT, two, &inst, TV_OWN_TRANSACTION)).id, RES_NO_BLOCK);

  // An instance of a type without any sequence is refused.
  tvtest::makeBlock(chart, none, "I3");
  // The type walk above listed TB with a count of 0 and no error; it is the instance that is
  // refused, at the first call.
  w = read(gen_Y5SfcTypeInstancesGet(MODE_FIRST, none, &inst, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 6);
}

// The readers are handed the caller's transaction here instead of TV_OWN_TRANSACTION. Whatever
// they open beneath it must be closed again on success and on refusal alike.
TEST_F(SfcContainers, TypeReadersEndTheirNestedTransactionAndLeaveTheCallersOpen) {
  std::uint64_t type = tvtest::makeSfcType(y5.plant.cpu, "TA");
  tvtest::addSequence(type);
  std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "J1");
  tvtest::makeBlock(chart, type, "I1");
  tvtest::Tx tx(TM_READ);
  // Taken while the caller's transaction is open. A higher count after a call would mean a nested
  // transaction left behind, a lower one that the caller's was ended too.
  const std::uint64_t open = quassel_ctl_OpenTransactions();
  OutY5SfcType out{};
  EXPECT_EQ(read(gen_Y5SfcTypesGet(MODE_FIRST, y5.plant.cpu, &out, tx.h())).id, RES_LAST_SFC_TYPE);
  EXPECT_EQ(quassel_ctl_OpenTransactions(), open);
  OutY5SfcTypeInstance inst{};
  EXPECT_EQ(read(gen_Y5SfcTypeInstancesGet(MODE_FIRST, type, &inst, tx.h())).id, RES_LAST_ITEM_BLOCK);
  EXPECT_EQ(quassel_ctl_OpenTransactions(), open);
  // A refusal aborts only the nested transaction.
  EXPECT_EQ(read(gen_Y5SfcTypesGet(MODE_FIRST, chart, &out, tx.h())).id, RES_WRONG_KIND);
  EXPECT_EQ(quassel_ctl_OpenTransactions(), open);
  // The count does not tell whether the handle can still be used, so a query on it and the commit
  // follow.
  std::int32_t mode = 0;
  EXPECT_EQ(read(tms_TransactionModeGet(tx.h(), &mode)).id, 0u);
  tx.commit();
}

TEST_F(SfcContainers, TypeReaderRefusals) {
  // A real SFC type for the last row, so that the null record is the one thing wrong with that
  // call.
  std::uint64_t type = tvtest::makeSfcType(y5.plant.cpu, "TA");
  OutY5SfcType out{};
  OutY5SfcTypeInstance inst{};
  // The calls run while the array is being initialised, in the order of the rows, and the loop
  // below merely compares the results. The MODE_NEXT row relies on this: it has to come directly
  // after a refused start.
  struct Case {
    const char* what;
    tvtest::Word got;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"types of a program", read(gen_Y5SfcTypesGet(MODE_FIRST, y5.program, &out, TV_OWN_TRANSACTION)),
       RES_WRONG_KIND, 2},
      {"types, MODE_NEXT after a refused start",
       read(gen_Y5SfcTypesGet(MODE_NEXT, y5.plant.cpu, &out, TV_OWN_TRANSACTION)), RES_INVALID_VALUE, 90},
      {"types, null record", read(gen_Y5SfcTypesGet(MODE_FIRST, y5.plant.cpu, nullptr, TV_OWN_TRANSACTION)),
       RES_INVALID_VALUE, 90},
      {"instances of a CPU", read(gen_Y5SfcTypeInstancesGet(MODE_FIRST, y5.plant.cpu, &inst, TV_OWN_TRANSACTION)),
       RES_WRONG_KIND, 2},
      {"instances, null record", read(gen_Y5SfcTypeInstancesGet(MODE_FIRST, type, nullptr, TV_OWN_TRANSACTION)),
       RES_INVALID_VALUE, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got.id, c.code);
    EXPECT_EQ(c.got.location, c.location);
  }
}

// The alarm kind belongs to the chart and the interpreter FB to the CPU; the check takes a chart
// and reports both. As long as no FB is set, present and number are 0 and the call still succeeds.
TEST_F(SfcContainers, InterpreterCheckReportsAlarmKindAndInterpreter) {
  tvtest::SfcChart s1 = tvtest::makeSfcChart(y5.plant.cpu, "S1");
  ASSERT_EQ(read(sfc_SfcAlarmKindExchange(s1.chart, 4, TV_OWN_TRANSACTION)).id, RES_OK);
  // Starting from -1, the zeros expected below can come only from the call.
  std::int32_t alarm = -1, present = -1, number = -1;
  ASSERT_EQ(read(gen_Y5SfcInterpreterCheck(s1.chart, &alarm, &present, &number, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(alarm, 4);
  EXPECT_EQ(present, 0);
  EXPECT_EQ(number, 0);
  // Set on the CPU, not on the chart: the next check of S1 finds the interpreter present with
  // number 17.
  ASSERT_EQ(read(gen_Y5SfcInterpreterFbExchange(y5.plant.cpu, 17, TV_OWN_TRANSACTION)).id, RES_OK);
  ASSERT_EQ(read(gen_Y5SfcInterpreterCheck(s1.chart, &alarm, &present, &number, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(present, 1);
  EXPECT_EQ(number, 17);

  std::uint64_t jix = tvtest::makeChart(y5.plant.cpu, "J1");
  struct Case {
    const char* what;
    std::uint64_t chart;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {{"Jix chart", jix, RES_NOT_SFC, 3}, {"SFC body", s1.body, RES_NOT_CHART, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A refused call has to clear the three outputs, so they start at 9 in each pass.
    alarm = present = number = 9;
    tvtest::Word w = read(gen_Y5SfcInterpreterCheck(c.chart, &alarm, &present, &number, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, c.code);
    EXPECT_EQ(w.location, c.location);
    EXPECT_EQ(alarm, 0);
    EXPECT_EQ(present, 0);
    EXPECT_EQ(number, 0);
  }
}

// The third argument of a Get is the number to start from, the second the requester. Requester 100
// asks from 5 and gets 5; 101 also asks from 5 and gets 6 because 5 is taken. The same requester
// gets 1 from the group pool, whose numbers are counted separately.
TEST_F(SfcContainers, FcNumbersAreHandedOutPerPoolAndComeBackAfterRelease) {
  std::uint64_t fc = tvtest::makeY5Block(y5.program, OK_Y5_FC, 60);
  // Looks up the number a requester holds. The lookup succeeds for a requester without a number
  // too and then gives 0, so 0 stands for none. EXPECT is used because an ASSERT cannot return
  // from a lambda that has a result.
  auto held = [&](std::int32_t pool, std::uint32_t requester) {
    tvtest::Tx tx(TM_READ);
    std::uint32_t n = 0;
    EXPECT_EQ(read(srv_Y5FcNumberGet(tx.h(), fc, pool, requester, &n)).id, 0u);
    return n;
  };
  ASSERT_EQ(read(gen_Y5NextActionOrTransitionFcGet(fc, 100, 5, TV_OWN_TRANSACTION)).id, RES_OK);
  ASSERT_EQ(read(gen_Y5NextActionOrTransitionFcGet(fc, 101, 5, TV_OWN_TRANSACTION)).id, RES_OK);
  ASSERT_EQ(read(gen_Y5NextProcGroupOrTaskFcGet(fc, 100, 1, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(held(SRV_FC_POOL_ACTIONS, 100), 5u);
  EXPECT_EQ(held(SRV_FC_POOL_ACTIONS, 101), 6u);
  EXPECT_EQ(held(SRV_FC_POOL_GROUPS, 100), 1u);  // a pool of its own
  // A requester that holds a number keeps it.
  ASSERT_EQ(read(gen_Y5NextActionOrTransitionFcGet(fc, 100, 1, TV_OWN_TRANSACTION)).id, RES_OK);
  // The repeated request started from 1, which is free in this pool, and still left the 5 in
  // place.
  EXPECT_EQ(held(SRV_FC_POOL_ACTIONS, 100), 5u);

  // The release names the number, not the requester: giving back 5 takes it from requester 100.
  ASSERT_EQ(read(gen_Y5NextActionOrTransitionFcRelease(fc, 5, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(held(SRV_FC_POOL_ACTIONS, 100), 0u);
  ASSERT_EQ(read(gen_Y5NextActionOrTransitionFcGet(fc, 102, 5, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(held(SRV_FC_POOL_ACTIONS, 102), 5u);  // the released number comes out again
  // Releasing in the action pool left the group pool's number for the same requester untouched.
  EXPECT_EQ(held(SRV_FC_POOL_GROUPS, 100), 1u);

  // Both Get exports record under one function id, both Release exports under another.
  tvtest::Word a = read(gen_Y5NextActionOrTransitionFcGet(y5.program, 1, 1, TV_OWN_TRANSACTION));
  // A program is no FC, so these calls are refused; the refusals are wanted for the function id
  // that their result words carry.
  tvtest::Word b = read(gen_Y5NextProcGroupOrTaskFcGet(y5.program, 1, 1, TV_OWN_TRANSACTION));
  EXPECT_EQ(a.id, RES_WRONG_KIND);
  EXPECT_EQ(a.location, 2);
  EXPECT_EQ(a.function, b.function);
  tvtest::Word c = read(gen_Y5NextActionOrTransitionFcRelease(y5.program, 1, TV_OWN_TRANSACTION));
  tvtest::Word d = read(gen_Y5NextProcGroupOrTaskFcRelease(y5.program, 1, TV_OWN_TRANSACTION));
  EXPECT_EQ(c.id, RES_WRONG_KIND);
  EXPECT_EQ(d.id, RES_WRONG_KIND);
  EXPECT_EQ(c.function, d.function);
  // A number never handed out: the server's refusal at the export's location.
  tvtest::Word never = read(gen_Y5NextActionOrTransitionFcRelease(fc, 77, TV_OWN_TRANSACTION));
  EXPECT_EQ(never.id, RES_INVALID_VALUE);
  // Location 6 sets this case apart from the wrong object kind, which is refused at 2.
  EXPECT_EQ(never.location, 6);
  EXPECT_NE(a.function, c.function);
}

// Taking a number is part of the caller's transaction. Requester 1 takes 3 and the abort undoes
// it, so requester 2, also asking from 3, gets 3 and not 4.
TEST_F(SfcContainers, FcNumberTakenInAnAbortedCallersTransactionIsFreeAgain) {
  std::uint64_t fc = tvtest::makeY5Block(y5.program, OK_Y5_FC, 61);
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(gen_Y5NextActionOrTransitionFcGet(fc, 1, 3, tx.h())).id, RES_OK);
    tx.abort();
  }
  ASSERT_EQ(read(gen_Y5NextActionOrTransitionFcGet(fc, 2, 3, TV_OWN_TRANSACTION)).id, RES_OK);
  tvtest::Tx tx(TM_READ);
  std::uint32_t n = 0;
  EXPECT_EQ(read(srv_Y5FcNumberGet(tx.h(), fc, SRV_FC_POOL_ACTIONS, 2, &n)).id, 0u);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(read(srv_Y5FcNumberGet(tx.h(), fc, SRV_FC_POOL_ACTIONS, 1, &n)).id, 0u);
  // The variable still held 3 from the lookup before, so the 0 for requester 1 was written by this
  // call.
  EXPECT_EQ(n, 0u);
}

// Names that fill their field reach the generator whole, without a terminator.
TEST_F(SfcContainers, FullWidthNamesOfChartTypeAndInstanceAreCopiedWhole) {
  const char* chartName = "SFC_CHART_OF_22_CHARSX";
  const char* typeName = "SFC_TYPE_NAME_OF_24_CHAR";
  const char* blockName = "INSTANCE_16_CHAR";
  // The lengths are the point of the test: a shorter name would leave room for a terminator and
  // the full-width case would no longer be covered.
  ASSERT_EQ(std::strlen(chartName), 22u);
  ASSERT_EQ(std::strlen(typeName), 24u);
  tvtest::SfcChart s = tvtest::makeSfcChart(y5.plant.cpu, chartName);
  std::uint64_t type = tvtest::makeSfcType(y5.plant.cpu, typeName);
  tvtest::addSequence(type);
  std::uint64_t instance = tvtest::makeBlock(tvtest::makeChart(y5.plant.cpu, "J1"), type, blockName);

  OutY5Sfc sfc;
  std::memset(&sfc, 0x77, sizeof sfc);
  ASSERT_EQ(read(gen_Y5SfcsGet(MODE_FIRST, y5.plant.cpu, 0, &sfc, TV_OWN_TRANSACTION)).id, RES_LAST_SFC);
  ASSERT_EQ(sfc.chartId, s.chart);
  // The string is built with an explicit length because a full field has no terminator; a plain
  // string comparison would read on past the name. It matches only if the field is exactly 22
  // bytes long.
  EXPECT_EQ(std::string(sfc.name, sizeof sfc.name), chartName);
  // The reserved bytes must be zero even when the name fills its field to the last character.
  EXPECT_TRUE(allZero(sfc.reserved122, sizeof sfc.reserved122));

  OutY5SfcType t;
  std::memset(&t, 0x33, sizeof t);
  ASSERT_EQ(read(gen_Y5SfcTypesGet(MODE_FIRST, y5.plant.cpu, &t, TV_OWN_TRANSACTION)).id, RES_LAST_SFC_TYPE);
  ASSERT_EQ(t.typeId, type);
  EXPECT_EQ(std::string(t.name, sizeof t.name), typeName);
  EXPECT_TRUE(allZero(t.reserved32, sizeof t.reserved32));

  OutY5SfcTypeInstance inst;
  std::memset(&inst, 0x44, sizeof inst);
  ASSERT_EQ(read(gen_Y5SfcTypeInstancesGet(MODE_FIRST, type, &inst, TV_OWN_TRANSACTION)).id, RES_LAST_ITEM_BLOCK);
  ASSERT_EQ(inst.blockId, instance);
  EXPECT_EQ(std::string(inst.name, sizeof inst.name), blockName);
  EXPECT_TRUE(allZero(inst.reserved24, sizeof inst.reserved24));
}

}  // namespace
}  // namespace sfc_containers_test
