// Editing one block of a chart: creation, rename, comment, overlap position,
// graphic type, shortening, block type replacement, and a virtual block
// placed through a move.
#include <cstring>
#include <string>

#include <morrin/blocks/block_edit.h>
#include <morrin/charts/eleset.h>
#include <morrin/charts/placement.h>
#include <morrin/blocks/typewrite.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/chart.h>
#include <records/jix_body.h>

#include "support/charts.h"
#include "support/client.h"
#include "support/fixture.h"
#include "support/projects.h"
#include "support/runseq.h"
#include "support/tasks.h"
#include "morrin/core/control.h"
#include "quassel/control.h"

namespace editing_block_test {
namespace {

using tvtest::read;
namespace bl = talvex::rec::block;
// Passed where a transaction handle is expected: the call then opens and ends a transaction of its
// own, so its outcome can be read back as soon as it returns.
constexpr TvTransaction kOwn = 0xFFFF;

// Each test starts with two charts in one CPU. B1 and B2 sit in chart while other stays empty, so
// a test that moves a single block there can expect exactly one object in it. The static helpers
// open a read transaction of their own for each lookup, so they show the store as it stands at
// that moment.
class BlockEditing : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    // Later checks count on this shape: IN, EN and OUT make the paraCount of 3, and the two inputs
    // are the two rows that shortening ends at.
    type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("ADD").c_str(), {{"IN", SRV_DT_INT}, {"EN"}},
                                 {{"OUT", SRV_DT_INT}});
    chart = tvtest::makeChart(plant.cpu, "Plant");
    other = tvtest::makeChart(plant.cpu, "Other");
    b1 = tvtest::makeBlock(chart, type, "B1", 0, 10, 20);
    b2 = tvtest::makeBlock(chart, type, "B2", 0, 30, 40);
  }

  // An id whose object has been deleted is expected to answer OK_NONE, which is how the tests see
  // that something is gone.
  static bool exists(std::uint64_t id) { return tvtest::kindOf(id) != OK_NONE; }
  // A copy of an object's record as it stands.
  static std::string record(std::uint64_t id) {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    std::uint32_t size = 0;
    // A failed read gives an empty string, so a caller that takes fields from the result must know
    // that the object exists. The explicit size keeps zero bytes inside the record, which lets two
    // records be compared whole.
    if (tms_ObjectRead(tx.h(), id, &r) != 0 || tms_ObjectSizeGet(id, &size) != 0) return {};
    return std::string(static_cast<const char*>(r), size);
  }
  static std::string text(const std::string& rec, const talvex::rec::Text& field) {
    char buf[300] = {};
    field.get(rec.data(), buf, sizeof buf);
    return buf;
  }
  // A chart's blocks hang below its body, not below the chart itself, so content() is given
  // bodyOf(chart). The id stays 0 if the lookup sets nothing.
  static std::uint64_t bodyOf(std::uint64_t c) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t b = 0;
    srv_ReplicationIdGet(tx.h(), c, &b);
    return b;
  }
  static std::vector<std::uint64_t> content(std::uint64_t parent) {
    tvtest::Tx tx(TM_READ);
    std::vector<std::uint64_t> out;
    std::uint8_t cur[16] = {};
    std::uint64_t child = 0;
    // The cursor in cur carries the place from one call to the next, so it must live across the
    // whole loop; MODE_FIRST is used for the first round alone.
    for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint32_t e = rms_ErrorIdGet(tms_PcLinkNext(tx.h(), mode, LK_CONTENT, parent, cur, &child));
      // Code 165 arrives together with the last child, so that child is still taken before the
      // loop ends. Three children give 0, 0, 165 and three entries. Another nonzero code brings no
      // child and ends the walk at once.
      if (e != 0 && e != 165) break;
      out.push_back(child);
      if (e == 165) break;
    }
    return out;
  }
  // The body's unplaced and virtual counts against its objects' flags.
  static void expectCountsTrue(std::uint64_t c) {
    // The same facts are kept in two places: the body holds the numbers, the chart's record holds
    // a flag. Both are compared with a fresh count over the objects.
    std::string body = record(bodyOf(c)), ch = record(c);
    unsigned unplaced = 0, virtuals = 0;
    for (std::uint64_t o : content(bodyOf(c))) {
      std::string r = record(o);
      std::uint16_t k = 0;
      tms_ObjectTypeGet(o, &k);
      if (k == OK_BLOCK) {
        // The two flags are counted apart, so a block that is both unplaced and virtual adds one
        // to each sum.
        unplaced += bl::posUndefined.get(r.data()) ? 1 : 0;
        virtuals += bl::marker.get(r.data()) ? 1 : 0;
      } else if (k == OK_JIX_BODY) {  // a nested chart: its flags are in its chart's record
        std::uint64_t owner = 0;
        {
          // The inner scope ends this read transaction before record() opens the next one.
          tvtest::Tx tx(TM_READ);
          // A failed ASSERT leaves this helper only; the calling test runs on.
          ASSERT_EQ(tms_ObjectOwnerGet(tx.h(), o, &owner), 0u);
        }
        std::string cr = record(owner);
        ASSERT_FALSE(cr.empty());
        unplaced += talvex::rec::chart::posUndefined.get(cr.data()) ? 1 : 0;
        virtuals += talvex::rec::chart::virtualFlag.get(cr.data()) ? 1 : 0;
      }
    }
    EXPECT_EQ(talvex::rec::jix_body::unplacedCount.get(body.data()), unplaced);
    EXPECT_EQ(talvex::rec::jix_body::virtualCount.get(body.data()), virtuals);
    // The chart keeps a yes or no, not a number: two unplaced objects give a count of 2 in the
    // body and a flag of 1 here.
    EXPECT_EQ(talvex::rec::chart::unplaced.get(ch.data()), unplaced ? 1u : 0u);
  }
  static void creation(JixBlockCreateInput* in, const char* name, std::uint16_t chartNumber, std::uint16_t x,
                       std::uint16_t y) {
    // Clearing the whole input first also ends the name, since memcpy below copies the letters
    // without their terminating zero.
    std::memset(in, 0, sizeof *in);
    std::memcpy(in->name, name, std::strlen(name));
    in->chartNumber = chartNumber;
    in->posX = x;
    in->posY = y;
  }

  tvtest::Plant plant;
  std::uint64_t type = 0, chart = 0, other = 0, b1 = 0, b2 = 0;
};

TEST_F(BlockEditing, CreateMakesAnUnplacedOrPlacedBlockAndKeepsTheCountsTrue) {
  JixBlockCreateInput in;
  JixBlockCreateResult out;
  // With x at 0 the block counts as unplaced although y is 4; the result still hands back the y it
  // was given.
  creation(&in, "N1", 0, 0, 4);
  auto w = read(jix_BlockCreate(chart, type, &in, 0, 0, 0, 0, &out, kOwn));
  ASSERT_EQ(w.id, 0u);
  std::uint64_t block = 0;
  // The id is read a second time through its published byte offset, so a struct layout that drifts
  // from SRV_JIX_BLOCK_RESULT_BLOCK shows up in the comparison below. memcpy does this without
  // asking for alignment.
  std::memcpy(&block, reinterpret_cast<const std::uint8_t*>(&out) + SRV_JIX_BLOCK_RESULT_BLOCK, 8);
  EXPECT_EQ(out.block, block);
  EXPECT_STREQ(out.name, "N1");
  EXPECT_EQ(out.posY, 4u);
  ASSERT_TRUE(exists(block));
  EXPECT_EQ(text(record(block), bl::name), "N1");
  EXPECT_EQ(out.posUndefined, 1);
  EXPECT_EQ(out.paraCount, 3u);
  expectCountsTrue(chart);
  // The count check would also hold if everything were 0, so the flag is pinned to 1 as well.
  EXPECT_EQ(talvex::rec::chart::unplaced.get(record(chart).data()), 1u);
}

TEST_F(BlockEditing, CreateRefusesAChartNumberAboveTheMaximumAndTakenNamesWithoutWritingTheResult) {
  struct Case {
    const char* name;
    std::uint16_t chartNumber;
    std::uint64_t first;
    std::uint32_t code;
  };
  // Each case has one fault. N2 asks for chart number 1 while the chart's maximum is 0, B1 is the
  // name of a block from SetUp, and N3 passes a block type where the chart belongs.
  for (Case k : {Case{"N2", 1, chart, RES_OUT_OF_RANGE}, Case{"B1", 0, chart, 0x10020},
                 Case{"N3", 0, type, RES_NOT_CHART}}) {
    SCOPED_TRACE(k.name);
    JixBlockCreateInput in;
    JixBlockCreateResult out;
    // A pattern the call would hardly write by itself: a single byte touched in the result of a
    // refused call breaks the loop at the end.
    std::memset(&out, 0xAB, sizeof out);
    creation(&in, k.name, k.chartNumber, 5, 5);
    std::size_t before = content(bodyOf(chart)).size();
    auto w = read(jix_BlockCreate(k.first, type, &in, 0, 0, 0, 0, &out, kOwn));
    EXPECT_EQ(w.id, k.code);
    EXPECT_EQ(w.location, 2);
    EXPECT_EQ(content(bodyOf(chart)).size(), before);
    for (std::size_t i = 0; i < sizeof out; ++i) ASSERT_EQ(reinterpret_cast<const std::uint8_t*>(&out)[i], 0xAB);
  }
  // The refused number 1 must not have raised the maximum either.
  EXPECT_EQ(talvex::rec::chart::chartNumberMax.get(record(chart).data()), 0u);
}

TEST_F(BlockEditing, RenameChangesTheNameAndRefusesTheNameOfAnotherBlock) {
  char name[] = "Mixer";
  auto w = read(jix_BlockRename(b1, name, kOwn));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(text(record(b1), bl::name), "Mixer");
  EXPECT_STREQ(name, "Mixer");  // the caller's text is not padded

  std::string before = record(b1);
  char taken[] = "B2";
  w = read(jix_BlockRename(b1, taken, kOwn));
  EXPECT_EQ(w.id, 0x10020u);
  // A taken name is reported at location 21, a malformed one at location 8 in the next test, so
  // the two refusals can be told apart by place as well as by code.
  EXPECT_EQ(w.location, 21);
  EXPECT_EQ(record(b1), before);
}

TEST_F(BlockEditing, RenameToTheSameNameSucceedsAtOnceAndBadNamesAreRefused) {
  std::string before = record(b1);
  // The body's record is compared too, because an edit that does real work would leave its time
  // stamp there.
  std::string stampBefore = record(bodyOf(chart));
  char same[] = "B1";
  auto w = read(jix_BlockRename(b1, same, kOwn));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(record(b1), before);
  EXPECT_EQ(record(bodyOf(chart)), stampBefore);  // no time stamp taken

  struct Case {
    const char* name;
    std::uint32_t code;
    std::uint16_t location;
  };
  // The empty name and the one with an asterisk share a code, while the 17 letters from A to Q
  // draw a different one for length.
  for (Case k : {Case{"", 0x1000A, 8}, Case{"A*B", 0x1000A, 8}, Case{"ABCDEFGHIJKLMNOPQ", 0x1008D, 8}}) {
    SCOPED_TRACE(k.name);
    char buf[32] = {};
    std::strcpy(buf, k.name);
    w = read(jix_BlockRename(b1, buf, kOwn));
    EXPECT_EQ(w.id, k.code);
    EXPECT_EQ(w.location, k.location);
    EXPECT_EQ(record(b1), before);
  }
  char name[] = "X";
  EXPECT_EQ(read(jix_BlockRename(chart, name, kOwn)).id, RES_NOT_BLOCK);
}

TEST_F(BlockEditing, CommentSetStoresItAndAnEmptyCommentShowsTheBlockTypesComment) {
  {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(tms_ObjectWrite(tx.h(), type, &w), 0u);
    // The type needs a comment of its own, committed before the calls below, or there would be
    // nothing to show in place of an empty one.
    talvex::rec::block_type::comment.set(w, "adds two values");
    tx.commit();
  }
  // The call may write into this buffer, so it has the full 81 bytes: 80 characters and the
  // terminating zero.
  char comment[81] = "first stage";
  auto w = read(jix_BlockCommSet(b1, comment, kOwn));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(text(record(b1), bl::comment), "first stage");

  char empty[81] = {};
  // Byte 0 stays zero, so the text is empty whatever follows it; byte 80 also stays zero.
  std::memset(empty + 1, 'z', 79);  // past the end: left alone
  EXPECT_EQ(read(jix_BlockCommSet(b1, empty, kOwn)).id, 0u);
  // The stored comment is really empty. The type's text goes back to the caller's buffer alone, so
  // it is not copied into the block.
  EXPECT_EQ(text(record(b1), bl::comment), "");
  EXPECT_STREQ(empty, "adds two values");

  // One character more than the 80 that fit.
  std::string tooLong(81, 'c');
  EXPECT_EQ(read(jix_BlockCommSet(b1, tooLong.data(), kOwn)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(jix_BlockCommSet(type, comment, kOwn)).id, RES_NOT_BLOCK);
}

TEST_F(BlockEditing, OverlapPositionAndGraphicTypeGoToTheRightRecord) {
  std::uint64_t sub = tvtest::makeChart(plant.cpu, "Sub", chart);
  EXPECT_EQ(read(jix_JixObjectOverlapPositionSet(b1, 7, kOwn)).id, 0u);
  EXPECT_EQ(bl::overlapPos.get(record(b1).data()), 7u);
  EXPECT_EQ(read(jix_JixObjectOverlapPositionSet(sub, 9, kOwn)).id, 0u);
  // A block keeps the value in its own record, whereas for a chart it lands in the record of the
  // chart's body.
  EXPECT_EQ(talvex::rec::jix_body::overlapPos.get(record(bodyOf(sub)).data()), 9u);
  auto w = read(jix_JixObjectOverlapPositionSet(type, 1, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 4);

  std::uint8_t g = 2;
  EXPECT_EQ(read(jix_BlockGrafTypeChange(b1, &g, kOwn)).id, 0u);
  EXPECT_EQ(bl::graphicType.get(record(b1).data()), 2u);
  // A value other than the block's 2, so that the check on the body cannot be met by a leftover
  // from the call before.
  g = 3;
  EXPECT_EQ(read(jix_BlockGrafTypeChange(sub, &g, kOwn)).id, 0u);
  EXPECT_EQ(talvex::rec::jix_body::graphicType.get(record(bodyOf(sub)).data()), 3u);
  g = 2;
  // A block type is accepted here, although the overlap call above refuses the same id with
  // RES_WRONG_KIND.
  EXPECT_EQ(read(jix_BlockGrafTypeChange(type, &g, kOwn)).id, 0u);
  EXPECT_EQ(talvex::rec::block_type::graphicType.get(record(type).data()), 2u);
  w = read(jix_BlockGrafTypeChange(plant.cpu, &g, kOwn));
  EXPECT_EQ(w.id, RES_NOT_BLOCK);
  EXPECT_EQ(w.location, 4);
}

TEST_F(BlockEditing, ShortenReportsTheInformationAndCommitsTheChange) {
  {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(tms_ObjectWrite(tx.h(), b1, &w), 0u);
    bl::geomA1.set(w, 6);  // six input rows shown for two inputs
    tx.commit();
  }
  auto w = read(jix_BlockShorten(b1, kOwn));
  // The nonzero code is information, not a failure: the rows have gone from 6 to 2 and the change
  // is stored. A caller that treats every nonzero id as an error would misread it.
  EXPECT_EQ(w.id, 0x100C3u);
  EXPECT_EQ(w.location, 11);
  EXPECT_EQ(bl::geomA1.get(record(b1).data()), 2u);
  EXPECT_EQ(read(jix_BlockShorten(b1, kOwn)).id, 0u);  // as short as it goes
  EXPECT_EQ(read(jix_BlockShorten(chart, kOwn)).location, 2);
}

TEST_F(BlockEditing, TypeReplacementKeepsNamesakesAndReportsTheParametersThatWent) {
  // The parameter ids are taken before the replacement, since the test is about which of these
  // very objects survive it.
  std::uint64_t in = tvtest::paraOf(b1, "IN");
  std::uint64_t wire = tvtest::connect(tvtest::paraOf(b2, "OUT"), in);
  std::uint64_t en = tvtest::paraOf(b1, "EN");
  // Against the old type, K is new, EN is missing and IN moves from first to second place. That
  // gives K, IN, OUT afterwards, with the old IN object at index 1.
  std::uint64_t sub = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("SUB").c_str(),
                                            {{"K", SRV_DT_REAL}, {"IN", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}});
  intptr_t messages = 0;
  auto w = read(jix_BlockTypeOfBlockReplace(b1, sub, &messages, kOwn));
  ASSERT_EQ(w.id, 0u);
  EXPECT_EQ(bl::blockTypeId.get(record(b1).data()), sub);
  std::vector<std::uint64_t> paras = content(b1);
  ASSERT_EQ(paras.size(), 3u);
  EXPECT_EQ(paras[1], in);  // kept, in the new type's order, with its connection
  EXPECT_TRUE(exists(wire));
  EXPECT_FALSE(exists(en));
  ASSERT_NE(messages, 0);
  const auto* m = reinterpret_cast<const SrvMessage*>(messages);
  EXPECT_EQ(m->object, b1);
  EXPECT_NE(std::string(m->text).find("B1.EN"), std::string::npos);
  // The message memory belongs to the caller once the call has returned it, and goes back through
  // the server's own deallocator.
  srv_MemoryDeallocate(reinterpret_cast<void*>(messages));

  // A value that is no real pointer, to show that a refused call leaves the output alone. It must
  // not be freed.
  messages = 77;
  w = read(jix_BlockTypeOfBlockReplace(b2, chart, &messages, kOwn));
  EXPECT_EQ(w.id, RES_NOT_BLOCK_TYPE);
  EXPECT_EQ(w.location, 12);
  EXPECT_EQ(messages, 77);  // untouched
  // A wrong first argument is reported at location 11, a wrong second one at 12.
  EXPECT_EQ(read(jix_BlockTypeOfBlockReplace(type, sub, &messages, kOwn)).location, 11);
}

TEST_F(BlockEditing, AVirtualBlockMovedIntoAChartIsReplacedByARealOneAndTheCountsStayTrue) {
  std::uint64_t v = tvtest::makeBlock(chart, type, "V1", 0, 0, 0);
  {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(tms_ObjectWrite(tx.h(), v, &w), 0u);
    // Writing the marker straight into the record bypasses the upkeep of the counts, so the body
    // has to be recounted in the same transaction before the commit.
    bl::marker.set(w, 1);
    std::uint64_t body = 0;
    srv_ReplicationIdGet(tx.h(), chart, &body);
    ASSERT_EQ(srv_PlacementRecount(tx.h(), body), 0u);
    tx.commit();
  }
  expectCountsTrue(chart);
  JixPosition p{8, 9, 0};
  auto w = read(jix_BlockMoveAndPosSet(v, other, &p, kOwn));
  // RES_DONE_WITH_NOTICE means the move went through. The block in the target is a new object with
  // its own id, which is why it is looked up through the target's content and not through v.
  ASSERT_EQ(w.id, RES_DONE_WITH_NOTICE);
  EXPECT_EQ(w.location, 191);
  EXPECT_FALSE(exists(v));
  std::vector<std::uint64_t> there = content(bodyOf(other));
  ASSERT_EQ(there.size(), 1u);
  std::string r = record(there[0]);
  EXPECT_EQ(text(r, bl::name), "V1");
  EXPECT_EQ(bl::blockTypeId.get(r.data()), type);
  EXPECT_EQ(bl::marker.get(r.data()), 0u);
  EXPECT_EQ(bl::posX.get(r.data()), 8u);
  // Both charts are checked, as the source loses a virtual block and the target gains a real one.
  expectCountsTrue(chart);
  expectCountsTrue(other);
}

TEST_F(BlockEditing, MovingTheLastObjectOutDeletesOnlyAMarkedChartThatIsReallyEmpty) {
  std::uint64_t sub = tvtest::makeChart(plant.cpu, "Sub", chart);
  std::uint64_t keep = tvtest::makeChart(plant.cpu, "Keep", chart);
  std::uint64_t s1 = tvtest::makeBlock(sub, type, "S1", 0, 1, 1);
  std::uint64_t k1 = tvtest::makeBlock(keep, type, "K1", 0, 1, 1);
  // The second block makes the difference between the two marked charts: Keep still has content
  // after K1 leaves, Sub has none after S1 leaves.
  tvtest::makeBlock(keep, type, "K2", 0, 1, 1);
  for (std::uint64_t c : {sub, keep}) {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(tms_ObjectWrite(tx.h(), bodyOf(c), &w), 0u);
    // The marker sits in the body's record, not in the chart's.
    talvex::rec::jix_body::marker.set(w, 1);
    tx.commit();
  }
  JixPosition p{2, 2, 0};
  EXPECT_EQ(read(jix_BlockMoveAndPosSet(k1, other, &p, kOwn)).id, RES_DONE_WITH_NOTICE);
  EXPECT_TRUE(exists(keep));  // still holds K2
  EXPECT_EQ(read(jix_BlockMoveAndPosSet(s1, other, &p, kOwn)).id, RES_DONE_WITH_NOTICE);
  EXPECT_FALSE(exists(sub));
  // Deletion stops at Sub; the chart around it still holds B1, B2 and Keep.
  EXPECT_TRUE(exists(chart));
  expectCountsTrue(chart);
  expectCountsTrue(other);
}

// A move refused after it has begun changing things (the block standing for a
// virtual one cannot take its name in the target) answers an information
// code. It leaves nothing behind: the own transaction is aborted, and in a
// caller's transaction the store is as before the call, so a caller that
// commits on that code commits no part of the move.
TEST_F(BlockEditing, AMoveRefusedWithAnInformationCodeLeavesNothingAlsoInTheCallersTransaction) {
  std::uint64_t v = tvtest::makeBlock(chart, type, "V1", 0, 0, 0);
  // This block already bears the name V1 in the target, which is what makes the move fail after it
  // has begun.
  std::uint64_t taken = tvtest::makeBlock(other, type, "V1", 0, 5, 5);
  {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(tms_ObjectWrite(tx.h(), v, &w), 0u);
    bl::marker.set(w, 1);
    ASSERT_EQ(srv_PlacementRecount(tx.h(), bodyOf(chart)), 0u);
    tx.commit();
  }
  struct Case {
    const char* name;
    bool callers;
    bool callerAborts;
  };
  // The rounds share v and the target, which works because every round must leave the store as it
  // found it.
  for (const Case& k : {Case{"own transaction", false, false}, Case{"caller commits", true, false},
                        Case{"caller aborts", true, true}}) {
    SCOPED_TRACE(k.name);
    const std::string before = quassel_ctl_Dump();
    JixPosition p{8, 9, 0};
    tvtest::Word w{};
    if (k.callers) {
      tvtest::Tx tx;
      w = read(jix_BlockMoveAndPosSet(v, other, &p, tx.h()));
      // Compared before the caller ends its transaction, so the undoing is seen to come from the
      // call itself and not from the abort.
      EXPECT_TRUE(quassel_ctl_Dump() == before) << "changed inside the caller's transaction";
      std::int32_t mode = -1;
      EXPECT_EQ(tms_TransactionModeGet(tx.h(), &mode), 0u);  // and that transaction is still open
      if (k.callerAborts) tx.abort();
      else tx.commit();
    } else {
      w = read(jix_BlockMoveAndPosSet(v, other, &p, kOwn));
    }
    EXPECT_EQ(w.id, 10u);
    EXPECT_EQ(w.location, 94);
    EXPECT_TRUE(quassel_ctl_Dump() == before) << "store changed";
    EXPECT_TRUE(exists(v));
    EXPECT_EQ(content(bodyOf(other)), std::vector<std::uint64_t>{taken});
    EXPECT_EQ(bl::marker.get(record(v).data()), 1u);
    expectCountsTrue(chart);
    expectCountsTrue(other);
  }
  // The same move in a caller's transaction that goes through is kept by the
  // caller's commit (the changes are folded into it, not lost).
  {
    tvtest::Tx tx;
    // With the namesake gone, the same move can succeed.
    ASSERT_EQ(srv_BlockDelete(tx.h(), taken), 0u);
    tx.commit();
  }
  {
    tvtest::Tx tx;
    JixPosition p{8, 9, 0};
    EXPECT_EQ(read(jix_BlockMoveAndPosSet(v, other, &p, tx.h())).id, RES_DONE_WITH_NOTICE);
    tx.commit();
  }
  EXPECT_FALSE(exists(v));
  std::vector<std::uint64_t> there = content(bodyOf(other));
  ASSERT_EQ(there.size(), 1u);
  EXPECT_EQ(text(record(there[0]), bl::name), "V1");
  expectCountsTrue(other);
}

// The real block that replaces a virtual one has to run: it goes to the end of
// the program's first task (into the chart's group there when the chart is
// managed), and into every further task its block type lists.
TEST_F(BlockEditing, TheBlockStandingForAVirtualOneIsEnteredIntoTheRunSequence) {
  const std::uint64_t cycle = tvtest::taskOfCpu(plant.cpu, "CYCLE");
  const std::uint64_t startup = tvtest::taskOfCpu(plant.cpu, "STARTUP");
  // B1 goes into CYCLE first so that the end of the task can be told from its start: the expected
  // order is B1, then the new block.
  tvtest::runBlock(cycle, b1);
  {
    tvtest::Tx tx;
    std::uint64_t listed = 0;
    ASSERT_EQ(read(srv_TasklistObjectSet(tx.h(), type, "STARTUP", &listed)).id, 0u);
    EXPECT_EQ(listed, startup);
    tx.commit();
  }
  // Returns a committed virtual block with true counts. It uses EXPECT because ASSERT would need a
  // function that returns void.
  auto makeVirtual = [&](const char* name) {
    std::uint64_t v = tvtest::makeBlock(chart, type, name, 0, 0, 0);
    tvtest::Tx tx;
    void* w = nullptr;
    EXPECT_EQ(tms_ObjectWrite(tx.h(), v, &w), 0u);
    bl::marker.set(w, 1);
    EXPECT_EQ(srv_PlacementRecount(tx.h(), bodyOf(chart)), 0u);
    tx.commit();
    return v;
  };
  auto placed = [&](const char* name) {
    for (std::uint64_t id : content(bodyOf(other)))
      if (text(record(id), bl::name) == name) return id;
    // 0 stands for no block of that name, and the callers check for it.
    return std::uint64_t{0};
  };

  const std::uint64_t v1 = makeVirtual("V1");
  JixPosition p{8, 9, 0};
  ASSERT_EQ(read(jix_BlockMoveAndPosSet(v1, other, &p, kOwn)).id, RES_DONE_WITH_NOTICE);
  const std::uint64_t real1 = placed("V1");
  ASSERT_NE(real1, 0u);
  EXPECT_EQ(tvtest::runOrder(cycle), (std::vector<std::uint64_t>{b1, real1}));
  EXPECT_EQ(tvtest::runOrder(startup), (std::vector<std::uint64_t>{real1}));

  // A failure entering it undoes the whole move.
  const std::uint64_t v2 = makeVirtual("V2");
  const std::string before = quassel_ctl_Dump();
  // Makes the step that enters the block into the further tasks fail, at a point where the move
  // has already changed the store.
  morrin_ctl_FailCall("srv_ProcSeqElemMultipleCreate", 1, RES_NO_MEMORY);
  auto w = read(jix_BlockMoveAndPosSet(v2, other, &p, kOwn));
  EXPECT_EQ(w.id, RES_NO_MEMORY);
  EXPECT_EQ(w.location, 93);
  EXPECT_TRUE(quassel_ctl_Dump() == before) << "store changed";

  // Into a managed chart: its group in the first task takes it.
  ASSERT_EQ(read(gl_ManagedJixAttrSet(other, 1, kOwn)).id, RES_OK);
  // The same v2 can be moved again because the failed attempt left it in place.
  ASSERT_EQ(read(jix_BlockMoveAndPosSet(v2, other, &p, kOwn)).id, RES_DONE_WITH_NOTICE);
  const std::uint64_t real2 = placed("V2");
  ASSERT_NE(real2, 0u);
  const std::vector<std::uint64_t> entries = tvtest::runOrder(cycle);
  // B1, the first real block and the chart's group. The block moved before the chart became
  // managed keeps its own entry in CYCLE; the second one is found inside the group.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(tvtest::kindOf(entries[2]), OK_PROC_GROUP);
  EXPECT_EQ(tvtest::runOrder(entries[2]), (std::vector<std::uint64_t>{real2}));
  // No group is made in the further task: there the second block follows the first directly.
  EXPECT_EQ(tvtest::runOrder(startup), (std::vector<std::uint64_t>{real1, real2}));
}

// The server makes the further elements of a block's type itself.
TEST_F(BlockEditing, FurtherElementsFollowTheTypesTaskList) {
  const std::uint64_t cycle = tvtest::taskOfCpu(plant.cpu, "CYCLE");
  const std::uint64_t startup = tvtest::taskOfCpu(plant.cpu, "STARTUP");
  const std::uint64_t slow = tvtest::taskOfCpu(plant.cpu, "TIMED_1S");
  // b2 is in STARTUP beforehand, so a call that ignored existing entries would list it twice.
  tvtest::runBlock(startup, b2);
  tvtest::Tx tx;
  std::uint64_t listed = 0;
  for (const char* name : {"STARTUP", "TIMED_1S"})
    ASSERT_EQ(read(srv_TasklistObjectSet(tx.h(), type, name, &listed)).id, 0u) << name;
  // Giving CYCLE as the container does not enter the block there; the last check finds that task
  // empty.
  ASSERT_EQ(read(srv_ProcSeqElemMultipleCreate(tx.h(), b2, plant.cpu, cycle)).id, 0u);
  ASSERT_EQ(read(srv_ProcSeqElemMultipleCreate(tx.h(), b2, plant.cpu, 0)).id, 0u) << "again: nothing more";
  tvtest::Plant second = tvtest::makePlant();
  struct Case {
    const char* what;
    std::uint64_t object, program, container;
    std::uint32_t id;
  } refused[] = {
      {"not a block", chart, plant.cpu, 0, RES_NOT_BLOCK},
      {"another CPU", b2, second.cpu, 0, RES_WRONG_CONTAINER},
      {"a container of another CPU", b2, plant.cpu, tvtest::taskOfCpu(second.cpu, "CYCLE"), RES_WRONG_CONTAINER},
      {"a container that is no task", b2, plant.cpu, b1, RES_WRONG_CONTAINER},
  };
  for (const Case& k : refused)
    EXPECT_EQ(read(srv_ProcSeqElemMultipleCreate(tx.h(), k.object, k.program, k.container)).id, k.id) << k.what;
  // The refused calls ran in this same transaction, so anything they had added would be committed
  // with it and appear in the orders below.
  tx.commit();
  EXPECT_EQ(tvtest::runOrder(startup), (std::vector<std::uint64_t>{b2}));
  EXPECT_EQ(tvtest::runOrder(slow), (std::vector<std::uint64_t>{b2}));
  EXPECT_TRUE(tvtest::runOrder(cycle).empty());
}

}  // namespace
}  // namespace editing_block_test
