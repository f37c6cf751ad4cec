// The import/export client's own attributes: the object walk, and the chart
// and block info records it reads and sets.
#include <cstring>
#include <string>
#include <vector>

#include <talvex/iea.h>

#include "quassel/control.h"
#include "records/as_task.h"
#include "records/block.h"
#include "records/proc_group.h"
#include "records/y5_db.h"
#include "support/charts.h"
#include "support/connections.h"
#include "support/exchange.h"
#include "support/fixture.h"

namespace ptv_test {
namespace {

using tvtest::read;

// What the walk's callback saw, and what it answers at which call.
struct Seen {
  std::vector<std::uint64_t> ids;
  // No list of ids grows to SIZE_MAX, so by default collect answers 0 at each call and the walk
  // runs to its end.
  std::size_t answerAt = SIZE_MAX;
  std::int32_t answer = 0;
};
// The walk's user value carries the address of a Seen. The id is stored before the count is
// compared, so answerAt counts from 1: with answerAt = 1 the very first call already returns
// answer, and the calls before answerAt return 0.
int32_t collect(uint16_t, intptr_t user, uint64_t object) {
  auto* s = reinterpret_cast<Seen*>(user);
  s->ids.push_back(object);
  return s->ids.size() == s->answerAt ? s->answer : 0;
}

class Ptv : public tvtest::ExchangeChart {
 protected:
  // Runs one walk with collect and returns what it saw. Only the message id comes out through
  // code; a test that also checks the location, or wants another answer than 0, has to call
  // iea_PtvObjectsGet itself.
  Seen walk(std::uint64_t start, int selector, std::uint32_t* code, std::uint16_t t = TV_OWN_TRANSACTION) {
    Seen s;
    *code = read(iea_PtvObjectsGet(start, selector, collect, reinterpret_cast<intptr_t>(&s), t)).id;
    return s;
  }
};

TEST_F(Ptv, WalkBySelector) {
  std::uint32_t code = 0;
  Seen blocks = walk(c1, 22, &code);
  EXPECT_EQ(code, RES_OK);
  EXPECT_EQ(blocks.ids, (std::vector<std::uint64_t>{b1, b2}));  // no descent into blocks or their parameters

  Seen paras = walk(c1, 1, &code);
  EXPECT_EQ(code, RES_OK);
  // The order counts here: sA and sB come directly after b1S and before b1Out.
  std::vector<std::uint64_t> b1Paras{b1In1, b1S, sA, sB, b1Out};
  // The comparison below takes five ids from the front, so a shorter list has to end the test
  // first. The list may be longer, as the chart holds more than this one block.
  ASSERT_GE(paras.ids.size(), b1Paras.size());
  EXPECT_EQ(std::vector<std::uint64_t>(paras.ids.begin(), paras.ids.begin() + 5), b1Paras);

  // No filter: the body (handed over as its chart) first, then everything below.
  Seen all = walk(c1, 3, &code);
  EXPECT_EQ(code, RES_OK);
  ASSERT_FALSE(all.ids.empty());
  EXPECT_EQ(all.ids[0], c1);
  EXPECT_EQ(all.ids[1], b1);
  // For the nested chart and the structure's element only their presence is checked, not their
  // place in the walk.
  EXPECT_NE(std::find(all.ids.begin(), all.ids.end(), nested), all.ids.end());
  EXPECT_NE(std::find(all.ids.begin(), all.ids.end(), sB), all.ids.end());
  // Selector 4 has to give the same ids as selector 3, and in the same order, since vectors
  // compare element by element.
  EXPECT_EQ(walk(c1, 4, &code).ids, all.ids);

  // A block as start.
  Seen own = walk(b1, 1, &code);
  // Started at the block, the walk gives exactly its five parameters; started at the chart, they
  // were only the front of a longer list.
  EXPECT_EQ(own.ids, b1Paras);
}

TEST_F(Ptv, WalkAnswersAndRefusals) {
  // Each answer other than 0 ends the walk with a result of its own: 1 stops it, 2 aborts it, and
  // 7, which is none of the known answers, is reported as an invalid value. The location tells the
  // three apart as well.
  struct Case {
    std::int32_t answer;
    std::uint32_t id;
    std::uint16_t location;
  } cases[] = {{1, RES_STOPPED, 21}, {2, RES_ABORTED, 22}, {7, RES_INVALID_VALUE, 23}};
  for (const Case& k : cases) {
    Seen s;
    s.answerAt = 1;
    s.answer = k.answer;
    auto w = read(iea_PtvObjectsGet(c1, 22, collect, reinterpret_cast<intptr_t>(&s), TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, k.id) << k.answer;
    EXPECT_EQ(w.location, k.location) << k.answer;
    // The chart has two blocks for selector 22, so a single id shows that the second was not
    // handed over after the answer.
    EXPECT_EQ(s.ids.size(), 1u) << k.answer;
  }
  std::uint32_t code = 0;
  // Selector 0 is refused before the callback is called, hence the empty list.
  Seen none = walk(c1, 0, &code);
  EXPECT_EQ(code, RES_INVALID_VALUE);
  EXPECT_TRUE(none.ids.empty());
  // The user value 0 would reach collect as a null Seen, so this call depends on the start object
  // being refused before the first callback.
  auto w = read(iea_PtvObjectsGet(program, 22, collect, 0, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_SCOPE);
  EXPECT_EQ(w.location, 2);
  EXPECT_EQ(read(iea_PtvObjectsGet(c1, 22, nullptr, 0, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
}

TEST_F(Ptv, StoppedWalkEndsItsOwnTransactionOnly) {
  tvtest::Tx tx;
  // Counted after tx was opened, so the caller's transaction is included and the number must be
  // the same after each walk.
  std::uint64_t open = quassel_ctl_OpenTransactions();
  Seen s;
  s.answerAt = 1;
  s.answer = 1;
  std::uint16_t seenT = 0;
  auto w = read(iea_PtvObjectsGet(c1, 22, collect, reinterpret_cast<intptr_t>(&s), tx.h()));
  EXPECT_EQ(w.id, RES_STOPPED);
  (void)seenT;
  EXPECT_EQ(quassel_ctl_OpenTransactions(), open);  // the walk's own one is gone
  std::int32_t mode = 0;
  // Asking for the mode through the caller's handle shows more than the count does: this very
  // transaction is still open, and still for writing.
  EXPECT_EQ(rms_ErrorIdGet(tms_TransactionModeGet(tx.h(), &mode)), 0u);  // the caller's is still open
  EXPECT_EQ(mode, TM_WRITE);
  // And a complete walk inside it commits into it.
  std::uint32_t code = 0;
  // The two ids are b1 and b2. The same handle is used again after the stopped walk, so that walk
  // must have left it usable.
  EXPECT_EQ(walk(c1, 22, &code, tx.h()).ids.size(), 2u);
  EXPECT_EQ(code, RES_OK);
  EXPECT_EQ(quassel_ctl_OpenTransactions(), open);
  tx.commit();
}

TEST_F(Ptv, ChartInfoSetThenGet) {
  InPtvChartInfo in;
  // With all bytes zero each set flag is down, and only the fields whose flag is raised below are
  // to change.
  std::memset(&in, 0, sizeof in);
  in.setIeaId = 1;
  in.ieaId = 42;
  in.setPtvType = 1;
  std::strcpy(in.ptvType, "T1");
  in.setComment = 1;
  std::strcpy(in.comment, "chart comment");
  ASSERT_EQ(read(iea_PtvChartInfoSet(c1, &in, TV_OWN_TRANSACTION)).id, RES_OK);
  OutPtvChartInfo out;
  ASSERT_EQ(read(iea_PtvChartInfoGet(c1, 1, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(out.infoKind, 1);
  EXPECT_EQ(out.chartKind, 1);
  EXPECT_EQ(out.ieaId, 42);
  EXPECT_STREQ(out.ptvType, "T1");
  EXPECT_STREQ(out.name, "C1");
  // The text set as comment comes back under the name propertyText.
  EXPECT_STREQ(out.propertyText, "chart comment");
  EXPECT_EQ(out.hasSubCharts, 1);
  // Info kind 2 carries the type but not the id.
  ASSERT_EQ(read(iea_PtvChartInfoGet(c1, 2, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  // out still holds 42 from the call before, so the 0 shows that the reader writes the field even
  // when the info kind does not carry it.
  EXPECT_EQ(out.ieaId, 0);
  EXPECT_STREQ(out.ptvType, "T1");

  // 0 and the empty text remove the attributes.
  std::memset(&in, 0, sizeof in);
  // The memset has left ieaId 0 and ptvType empty. With their flags raised these are values to
  // store, whereas the comment, whose flag stays down, is not touched.
  in.setIeaId = 1;
  in.setPtvType = 1;
  ASSERT_EQ(read(iea_PtvChartInfoSet(c1, &in, TV_OWN_TRANSACTION)).id, RES_OK);
  ASSERT_EQ(read(iea_PtvChartInfoGet(c1, 1, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(out.ieaId, 0);
  EXPECT_STREQ(out.ptvType, "");

  ASSERT_EQ(read(iea_PtvChartInfoGet(nested, 0, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(out.hasParent, 1);
  // A block is no chart for the reader or the writer, although both take the same sort of object
  // id.
  EXPECT_EQ(read(iea_PtvChartInfoGet(b1, 1, &out, TV_OWN_TRANSACTION)).id, RES_NOT_CHART);
  EXPECT_EQ(read(iea_PtvChartInfoSet(b1, &in, TV_OWN_TRANSACTION)).id, RES_NOT_CHART);
}

TEST_F(Ptv, ChartRenameRefusedChangesNothing) {
  InPtvChartInfo in;
  std::memset(&in, 0, sizeof in);
  in.setName = 1;
  std::strcpy(in.name, "C2");  // taken
  // The id travels in the same call as the refused name. If the fields were stored one by one
  // without taking them back, the 5 would be found afterwards.
  in.setIeaId = 1;
  in.ieaId = 5;
  auto w = read(iea_PtvChartInfoSet(c1, &in, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 65568u);
  EXPECT_EQ(w.location, 11);
  OutPtvChartInfo out;
  ASSERT_EQ(read(iea_PtvChartInfoGet(c1, 1, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_STREQ(out.name, "C1");
  EXPECT_EQ(out.ieaId, 0);
  // A name longer than the field: refused before any change.
  std::memset(&in, 0, sizeof in);
  in.setName = 1;
  // Each byte of the field is filled, so there is no terminating zero in it. The length has to be
  // checked within the field's size, or the search for the end would run on into what follows.
  std::memset(in.name, 'N', sizeof in.name);
  EXPECT_EQ(read(iea_PtvChartInfoSet(c1, &in, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
}

TEST_F(Ptv, ChartGroupReductionFollowsTheScanRule) {
  std::uint64_t task = 0, group = 0;
  {
    // A runtime group of the task bearing the chart's name in the program's
    // name index.
    tvtest::Tx tx;
    // Both objects are built in the same steps: create, link into the run sequence of the parent,
    // then write the record. The task hangs below the program and the group below the task.
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectCreate(tx.h(), OK_AS_TASK, talvex::rec::as_task::kSize, program, &task)), 0u);
    ASSERT_EQ(rms_ErrorIdGet(tms_PcLinkInsert(tx.h(), LK_RUN_SEQ, task, 0, program, 0)), 0u);
    void* tw = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), task, &tw)), 0u);
    talvex::rec::as_task::sampleTime.set(tw, 100);
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectCreate(tx.h(), OK_PROC_GROUP, talvex::rec::proc_group::kSize, task, &group)), 0u);
    ASSERT_EQ(rms_ErrorIdGet(tms_PcLinkInsert(tx.h(), LK_RUN_SEQ, group, 0, task, 0)), 0u);
    void* w = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), group, &w)), 0u);
    // The name is written twice, into the group's record and, with the next call, as a key of the
    // program that leads from "C1" to the group.
    talvex::rec::proc_group::name.set(w, "C1");
    ASSERT_EQ(rms_ErrorIdGet(tms_KeySet(tx.h(), program, KK_PROC_GROUP, "C1", group)), 0u);
    // Committed before the calls below, as each of them works in a transaction of its own.
    tx.commit();
  }
  InPtvChartInfo in;
  std::memset(&in, 0, sizeof in);
  in.setGroup = 1;
  in.groupReduction = 4;
  ASSERT_EQ(read(iea_PtvChartInfoSet(c1, &in, TV_OWN_TRANSACTION)).id, RES_OK);
  OutPtvChartInfo out;
  ASSERT_EQ(read(iea_PtvChartInfoGet(c1, 0, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(out.groupReduction, 4);
  // The task's sample time comes back as it was written; the reduction of 4 is not multiplied into
  // it.
  EXPECT_EQ(out.samplingInterval, 100);
  // 4 is 100 in binary and has one bit set, 6 is 110 and has two. The second is refused and the
  // stored 4 stays.
  in.groupReduction = 6;  // two bits
  auto w = read(iea_PtvChartInfoSet(c1, &in, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0x10011u);
  ASSERT_EQ(read(iea_PtvChartInfoGet(c1, 0, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(out.groupReduction, 4);
}

TEST_F(Ptv, BlockInfoKind10NamesResourceAndInstanceBlock) {
  // The mapping is made on the type, not on one block, which is why b1 and b2 both show "FB7"
  // below.
  tvtest::mapBlockType(type, OK_Y5_FB, 7);
  std::uint64_t db = 0;
  {
    tvtest::Tx tx;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectCreate(tx.h(), OK_Y5_DB, talvex::rec::y5_db::kSize, b1, &db)), 0u);
    // This link ties the data block to b1. Its number 12 then appears as "DB12" for b1 alone.
    ASSERT_EQ(rms_ErrorIdGet(tms_PcLinkInsert(tx.h(), LK_RESOURCE_OWNER, db, 0, b1, 0)), 0u);
    void* w = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), db, &w)), 0u);
    talvex::rec::y5_db::number.set(w, 12);
    tx.commit();
  }
  OutPtvBlockInfo out;
  ASSERT_EQ(read(iea_PtvBlockInfoGet(b1, 10, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(out.infoKind, 10);
  EXPECT_STREQ(out.name, "B1");
  EXPECT_STREQ(out.typeName, "PT");
  // The text is the type's comment; once a block is given its own, that one is shown instead, as
  // BlockInfoSetThenGet checks.
  EXPECT_STREQ(out.comment, "type comment");
  EXPECT_STREQ(out.part.k10.resource, "FB7");
  EXPECT_STREQ(out.part.k10.instanceDb, "DB12");
  // B2 has no instance data block of its own.
  ASSERT_EQ(read(iea_PtvBlockInfoGet(b2, 10, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_STREQ(out.part.k10.resource, "FB7");
  EXPECT_STREQ(out.part.k10.instanceDb, "");
  // Mapping kind 1: no resource text; the instance block's text is "DB" and
  // the low 16 bits of the block's mapped object.
  tvtest::mapBlockType(type, OK_Y5_FB, 7, 1);
  ASSERT_EQ(read(iea_PtvBlockInfoGet(b1, 10, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_STREQ(out.part.k10.resource, "");
  // The number 12 in the record no longer counts here. An object id of 0x10005, for example, would
  // give "DB5".
  EXPECT_EQ(std::string(out.part.k10.instanceDb), "DB" + std::to_string(db & 0xFFFF));
}

TEST_F(Ptv, BlockInfoOfChartsAndOtherKinds) {
  std::uint64_t sfc = tvtest::makeChart(plant.cpu, "S1", 0, 2);
  OutPtvBlockInfo out;
  auto w = read(iea_PtvBlockInfoGet(sfc, 1, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_BLOCK);
  // The chart and the parameter are refused with the same id; only the location, 4 or 5, tells
  // which check answered.
  EXPECT_EQ(w.location, 4);
  w = read(iea_PtvBlockInfoGet(b1In1, 1, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_BLOCK);
  EXPECT_EQ(w.location, 5);
  // A nested chart is accepted where a block is expected, and objectClass 1 marks it; an ordinary
  // block has 0.
  ASSERT_EQ(read(iea_PtvBlockInfoGet(nested, 5, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_STREQ(out.name, "N");
  EXPECT_EQ(out.part.k5.objectClass, 1);
}

TEST_F(Ptv, BlockInfoSetThenGet) {
  {
    // The block group is read only for a block that refers to a resource.
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(rms_ErrorIdGet(tms_ObjectWrite(tx.h(), b1, &w)), 0u);
    talvex::rec::block::resourceRef.set(w, 1);
    tx.commit();
  }
  InPtvBlockInfo in;
  std::memset(&in, 0, sizeof in);
  in.setIeaId = 1;
  in.ieaId = 9;
  in.setSymbol = 1;
  std::strcpy(in.symbol, "SYM");
  in.setPtvName = 1;
  std::strcpy(in.ptvName, "PN");
  in.setBlockGroup = 1;
  std::strcpy(in.blockGroup, "G1");
  in.setComment = 1;
  std::strcpy(in.comment, "own comment");
  ASSERT_EQ(read(iea_PtvBlockInfoSet(b1, &in, TV_OWN_TRANSACTION)).id, RES_OK);
  OutPtvBlockInfo out;
  ASSERT_EQ(read(iea_PtvBlockInfoGet(b1, 1, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(out.part.k1.ieaId, 9);
  EXPECT_STREQ(out.part.k1.symbol, "SYM");
  EXPECT_STREQ(out.part.k1.ptvName, "PN");
  EXPECT_STREQ(out.blockGroup, "G1");
  EXPECT_STREQ(out.comment, "own comment");
  EXPECT_EQ(out.part.k1.objectClass, 0);

  // Empty texts remove what they name.
  std::memset(&in, 0, sizeof in);
  // Only these two flags are raised, so the id 9 from the first call must survive, as the last
  // check shows.
  in.setSymbol = 1;
  in.setPtvName = 1;
  ASSERT_EQ(read(iea_PtvBlockInfoSet(b1, &in, TV_OWN_TRANSACTION)).id, RES_OK);
  ASSERT_EQ(read(iea_PtvBlockInfoGet(b1, 1, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_STREQ(out.part.k1.symbol, "");
  EXPECT_STREQ(out.part.k1.ptvName, "");
  EXPECT_EQ(out.part.k1.ieaId, 9);
}

TEST_F(Ptv, BlockRenameRefusedChangesNothing) {
  // The caller's own transaction is used throughout, so that the changed objects can be counted in
  // it before and after the refused call.
  tvtest::Tx tx;
  std::uint32_t before = 0;
  // With no buffer and a size of 0 only the number of changed objects is asked for.
  ASSERT_EQ(rms_ErrorIdGet(tms_ChangedObjectsGet(tx.h(), TMS_CHANGES_ALL, nullptr, 0, &before)), 0u);
  InPtvBlockInfo in;
  std::memset(&in, 0, sizeof in);
  in.setName = 1;
  std::strcpy(in.name, "B1");  // B1 stands on the chart already
  in.setComment = 1;
  std::strcpy(in.comment, "not kept");
  auto w = read(iea_PtvBlockInfoSet(b2, &in, tx.h()));
  EXPECT_EQ(w.id, 65568u);
  EXPECT_EQ(w.location, 11);
  std::uint32_t after = 0;
  ASSERT_EQ(rms_ErrorIdGet(tms_ChangedObjectsGet(tx.h(), TMS_CHANGES_ALL, nullptr, 0, &after)), 0u);
  // An equal count shows that nothing was written at all, not merely that the name and the comment
  // read back as before.
  EXPECT_EQ(after, before);
  OutPtvBlockInfo out;
  ASSERT_EQ(read(iea_PtvBlockInfoGet(b2, 0, &out, tx.h())).id, RES_OK);
  EXPECT_STREQ(out.name, "B2");
  EXPECT_STREQ(out.comment, "type comment");
  EXPECT_EQ(read(iea_PtvBlockInfoSet(c1, &in, tx.h())).id, RES_NOT_BLOCK);
}

// A chart named like a task of its CPU has no runtime group of its own: the
// task holding the name is no group to read or to set.
TEST_F(Ptv, AChartNamedLikeATaskHasNoGroup) {
  std::uint64_t chart = tvtest::makeChart(plant.cpu, "CYCLE");
  OutPtvChartInfo out;
  // The record is filled with 0x5A first, so the zeros checked below must have been written by the
  // reader.
  std::memset(&out, 0x5A, sizeof out);
  ASSERT_EQ(read(iea_PtvChartInfoGet(chart, 1, &out, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_STREQ(out.name, "CYCLE");
  EXPECT_EQ(out.groupPhase, 0);
  EXPECT_EQ(out.groupReduction, 0);
  EXPECT_EQ(out.samplingInterval, 0);
  InPtvChartInfo in;
  std::memset(&in, 0, sizeof in);
  in.setGroup = 1;
  in.groupReduction = 2;
  // With no group to take the reduction, the call still succeeds instead of reporting an error.
  EXPECT_EQ(read(iea_PtvChartInfoSet(chart, &in, TV_OWN_TRANSACTION)).id, RES_OK);
}

}  // namespace
}  // namespace ptv_test
