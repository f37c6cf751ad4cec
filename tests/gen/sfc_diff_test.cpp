// The SFC objects of a difference generation: the charts and SFC types whose
// blocks the difference compiler found altered, each once and in ascending id,
// with the same records the full readers give and flags for the altered
// blocks; the altered sequences of a chart or instance; the instances of an
// SFC type and their altered instance DBs; the load state of the further
// blocks; restarts, ends and refusals of the iterations.
#include <cstring>
#include <string>
#include <vector>

#include <talvex/gen.h>
#include <talvex/gen_sfc_diff.h>

#include <morrin/sfc/sfc_gen.h>
#include <morrin/generation/y5.h>
#include <records/y5_db.h>

#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/sfc.h"
#include "support/sfc_gen.h"
#include "support/y5.h"

namespace sfc_diff_test {
namespace {

using tvtest::read;

// Used on records that were filled with 0x5A beforehand, so a true result means the call cleared
// every byte, padding included.
bool allZero(const void* p, std::size_t n) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  for (std::size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

// A write transaction in which the difference compiler ran over a program:
// the altered-block tables live under its handle.
class Difference {
 public:
  // The tables have to exist before the compiler fills them, and both calls need the same handle.
  // Alterations are to be flagged before this object is built, since the compiler runs here.
  // EXPECT is used because an ASSERT cannot return from a constructor.
  explicit Difference(std::uint64_t program) {
    EXPECT_EQ(read(srv_DifferenceCompilerTablesInit(tx_.h())).id, 0u);
    EXPECT_EQ(read(srv_DifferenceCompiler(tx_.h(), program, 0, 0, 0)).id, 0u);
  }
  // Drops the tables while their transaction is still open: the body of a destructor runs before
  // the member tx_ is destroyed.
  ~Difference() { srv_DifferenceCompilerTablesReject(tx_.h()); }
  // The iterators must be given this handle. With TV_OWN_TRANSACTION they find no tables and fail
  // with SRV_NO_DIFFERENCE_TABLES.
  std::uint16_t h() const { return tx_.h(); }
  // The altered blocks in the order the tables list them.
  std::vector<std::uint64_t> listed() const {
    std::vector<std::uint64_t> blocks;
    // The first pass starts the listing and the later ones continue it. Any non-zero code ends the
    // loop, the regular end as well as an error, so a caller should check the size of the result
    // before relying on it.
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t block = 0;
      std::int32_t code = 0;
      std::uint16_t number = 0;
      if (read(srv_AlteredY5BlockNext(tx_.h(), mode, &block, &code, &number)).id) break;
      blocks.push_back(block);
    }
    return blocks;
  }
  // Load state of a block as this transaction sees it. The tests look for 3, which an altered
  // further block has once its chart or type was delivered; an unaltered one keeps the state it
  // had.
  std::int32_t state(std::uint64_t block) const {
    std::int32_t s = -1;
    EXPECT_EQ(read(srv_StatesGet(tx_.h(), block, &s)).id, 0u);
    return s;
  }

 private:
  tvtest::Tx tx_;
};

struct SfcItem {
  OutY5Sfc sfc;
  // The flags are delivered as 0 or 1. Starting at 7 makes a flag that the call did not write
  // visible.
  std::int32_t flag24 = 7, flag25 = 7, flagSequenceDb = 7;
  tvtest::Word word{};
};

// Makes one step of the chart iteration into a new item, so nothing is carried over from the step
// before. The position is not kept in the item: it lives behind the call, and the mode decides
// whether it restarts or moves on.
SfcItem nextSfc(std::int32_t mode, std::uint64_t cpu, std::uint16_t t) {
  SfcItem i;
  std::memset(&i.sfc, 0x5A, sizeof i.sfc);
  i.word = read(gen_Y5DifferenceSfcCodeGenerator(mode, cpu, &i.sfc, &i.flag24, &i.flag25, &i.flagSequenceDb, t));
  return i;
}

struct TypeItem {
  OutY5SfcType type;
  std::int32_t flag11 = 7, flag24 = 7, flag25 = 7, flagInstance = 7;
  tvtest::Word word{};
};

// The same step for SFC types, with two flags of their own: flag11 for the type's FB and
// flagInstance for altered DBs of its instances.
TypeItem nextType(std::int32_t mode, std::uint64_t cpu, std::uint16_t t) {
  TypeItem i;
  std::memset(&i.type, 0x5A, sizeof i.type);
  i.word = read(gen_Y5DifferenceSfcTypeCodeGenerator(mode, cpu, &i.type, &i.flag11, &i.flag24, &i.flag25,
                                                       &i.flagInstance, t));
  return i;
}

class SfcDifferences : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
  }
  void TearDown() override {
    quassel_ctl_Reset();
    morrin_ctl_Reset();
    Fixture::TearDown();
  }
  // Makes a DB for a configuration object and flags it as altered. The object decides who gets the
  // DB: a sequence leads to its chart, an instance block to its type. A later resetAlterations
  // takes the flag away again, so call this after the reset or set the flag once more.
  std::uint64_t alteredDb(std::uint16_t number, std::uint8_t dbKind, std::uint64_t config) {
    std::uint64_t db = tvtest::makeY5Db(y5.program, number, dbKind, config);
    tvtest::setAlterationFlag(db, 1);
    return db;
  }
  // The chart's body mapped (a DB of its own) with its two further FCs.
  struct Further {
    std::uint64_t fc24 = 0, fc25 = 0;
  };
  // Uses three consecutive numbers: 40 gives the DB 40 and the FCs 41 and 42. Leave them free when
  // choosing other numbers in a test.
  Further furtherBlocks(const tvtest::SfcChart& s, std::uint16_t number) {
    tvtest::makeY5Db(y5.program, number, 0, s.body);
    Further f;
    f.fc24 = tvtest::makeY5Block(y5.program, OK_Y5_FC, number + 1, s.body);
    f.fc25 = tvtest::makeY5Block(y5.program, OK_Y5_FC, number + 2, s.body);
    // Only the two FCs go into the mapping; the DB made above is tied to the body by its
    // configuration object instead.
    tvtest::setBodyMapping(s.body, 0, f.fc24, f.fc25);
    return f;
  }
  tvtest::Y5Plant y5;
};

// Three altered sequence DBs and one altered FC belong to the same chart and must collapse into a
// single item. Its flags tell the kinds of altered blocks apart: sequence DB and fc24 set, fc25
// clear.
TEST_F(SfcDifferences, AChartWithThreeAlteredSequenceDbsComesOnceWithItsFlagsAndFurtherBlockState) {
  tvtest::SfcChart s = tvtest::makeSfcChart(y5.plant.cpu, "S");
  std::uint64_t q2 = tvtest::addSequence(s.body);
  std::uint64_t q3 = tvtest::addSequence(s.body);
  Further f = furtherBlocks(s, 40);
  tvtest::resetAlterations(y5.plant.cpu);  // the making above is no change
  alteredDb(61, 1, s.sequence);
  alteredDb(62, 1, q2);
  alteredDb(63, 1, q3);
  tvtest::setAlterationFlag(f.fc24, 1);

  Difference d(y5.program);
  // The state of an unaltered block is not assumed to have a certain value; it is recorded here
  // and compared after the delivery.
  const std::int32_t before25 = d.state(f.fc25);
  // If the FC were in state 3 already, the check after the delivery would prove nothing.
  ASSERT_NE(d.state(f.fc24), 3);
  SfcItem i = nextSfc(MODE_FIRST, y5.plant.cpu, d.h());
  ASSERT_EQ(i.word.id, RES_OK);
  EXPECT_EQ(i.sfc.chartId, s.chart);
  EXPECT_EQ(i.sfc.sequenceCount, 3);
  EXPECT_EQ(i.flagSequenceDb, 1);
  EXPECT_EQ(i.flag24, 1);
  EXPECT_EQ(i.flag25, 0);
  EXPECT_EQ(d.state(f.fc24), 3);
  EXPECT_EQ(d.state(f.fc25), before25);

  // The same record as the full reader's.
  OutY5Sfc full;
  std::memset(&full, 0, sizeof full);
  ASSERT_EQ(read(gen_Y5SfcsGet(MODE_FIRST, y5.plant.cpu, 0, &full, d.h())).id, RES_LAST_SFC);
  // The two records started from different fills, zero here and 0x5A in nextSfc. Equal bytes
  // throughout therefore mean that the difference reader wrote the whole record and left no byte
  // of its fill.
  EXPECT_EQ(std::memcmp(&full, &i.sfc, sizeof full), 0);

  i = nextSfc(MODE_NEXT, y5.plant.cpu, d.h());
  EXPECT_EQ(i.word.id, RES_NO_SFC);
  EXPECT_EQ(i.word.location, 24);
  EXPECT_TRUE(allZero(&i.sfc, sizeof i.sfc));
  // The OR is 0 only if the three flags are, and they started at 7.
  EXPECT_EQ(i.flag24 | i.flag25 | i.flagSequenceDb, 0);
  // The iteration is over.
  i = nextSfc(MODE_NEXT, y5.plant.cpu, d.h());
  // The end code comes once. After it there is no iteration left, and another MODE_NEXT is refused
  // like one that was never started.
  EXPECT_EQ(i.word.id, RES_INVALID_VALUE);
  EXPECT_EQ(i.word.location, 90);
}

// The altered DB of B is made before the FCs of A, so the tables list B's block first. The
// iterator must bring A first all the same, because it goes by body id.
TEST_F(SfcDifferences, ChartsComeInAscendingBodyIdNotInTheOrderTheirBlocksAreListed) {
  tvtest::SfcChart a = tvtest::makeSfcChart(y5.plant.cpu, "A");
  tvtest::SfcChart b = tvtest::makeSfcChart(y5.plant.cpu, "B");
  ASSERT_LT(a.body, b.body);
  std::uint64_t dbOfB = alteredDb(70, 1, b.sequence);
  Further f = furtherBlocks(a, 80);
  tvtest::resetAlterations(y5.plant.cpu);  // the making above is no change
  tvtest::setAlterationFlag(dbOfB, 1);
  tvtest::setAlterationFlag(f.fc25, 1);

  Difference d(y5.program);
  std::vector<std::uint64_t> listed = d.listed();
  ASSERT_EQ(listed.size(), 2u);
  // Makes sure the listing really is in the opposite order; otherwise the test would pass without
  // any sorting.
  ASSERT_EQ(listed.front(), dbOfB);

  SfcItem i = nextSfc(MODE_FIRST, y5.plant.cpu, d.h());
  ASSERT_EQ(i.word.id, RES_OK);
  EXPECT_EQ(i.sfc.chartId, a.chart);
  EXPECT_EQ(i.flag24, 0);
  EXPECT_EQ(i.flag25, 1);
  EXPECT_EQ(i.flagSequenceDb, 0);
  EXPECT_EQ(d.state(f.fc25), 3);
  i = nextSfc(MODE_NEXT, y5.plant.cpu, d.h());
  ASSERT_EQ(i.word.id, RES_OK);
  EXPECT_EQ(i.sfc.chartId, b.chart);
  // A was delivered with flag25 set. The flags are worked out per chart and must not run on into
  // the next item.
  EXPECT_EQ(i.flag24 | i.flag25, 0);
  EXPECT_EQ(i.flagSequenceDb, 1);

  // MODE_FIRST in the middle of an iteration starts a new one (the old
  // index goes: the leak check sees it).
  i = nextSfc(MODE_FIRST, y5.plant.cpu, d.h());
  // The iteration stood at B when it was restarted, and the next restart comes directly after a
  // first item. Both have to begin at A again, and the last one then runs through B to the end.
  EXPECT_EQ(i.sfc.chartId, a.chart);
  i = nextSfc(MODE_FIRST, y5.plant.cpu, d.h());
  EXPECT_EQ(i.sfc.chartId, a.chart);
  EXPECT_EQ(nextSfc(MODE_NEXT, y5.plant.cpu, d.h()).sfc.chartId, b.chart);
  EXPECT_EQ(nextSfc(MODE_NEXT, y5.plant.cpu, d.h()).word.id, RES_NO_SFC);
}

// Goes from an empty difference to the failures of a start. The first Difference has its own scope
// because the alterations made after it need a new run of the compiler.
TEST_F(SfcDifferences, ChartIteratorEndsAndRefusals) {
  tvtest::SfcChart s = tvtest::makeSfcChart(y5.plant.cpu, "S");
  {
    // No altered block: the end code at once, everything zero.
    Difference d(y5.program);
    SfcItem i = nextSfc(MODE_FIRST, y5.plant.cpu, d.h());
    EXPECT_EQ(i.word.id, RES_NO_SFC);
    EXPECT_EQ(i.word.location, 24);
    EXPECT_TRUE(allZero(&i.sfc, sizeof i.sfc));
    EXPECT_EQ(i.flag24 | i.flag25 | i.flagSequenceDb, 0);
  }
  alteredDb(61, 1, s.sequence);
  // An altered sequence DB whose configuration object is a task: no SFC
  // object can own it.
  alteredDb(62, 1, tvtest::taskOf(y5.program, "CYCLE"));
  // An own transaction has no altered-block tables.
  SfcItem own = nextSfc(MODE_FIRST, y5.plant.cpu, TV_OWN_TRANSACTION);
  EXPECT_EQ(own.word.id, SRV_NO_DIFFERENCE_TABLES);
  EXPECT_EQ(own.word.location, 14);
  // The tables now hold the DB of S and the one of the task. The rows below are called in order,
  // and the last one needs the failed start before it: a failure leaves no iteration behind.
  Difference d(y5.program);
  struct Case {
    const char* what;
    std::int32_t mode;
    std::uint64_t cpu;
    std::uint16_t t;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"MODE_NEXT without an iteration", MODE_NEXT, y5.plant.cpu, d.h(), RES_INVALID_VALUE, 90},
      {"not a CPU", MODE_FIRST, y5.program, d.h(), RES_NOT_CPU, 2},
      {"a configuration object of another kind", MODE_FIRST, y5.plant.cpu, d.h(), RES_INVALID_VALUE, 13},
      {"MODE_NEXT after the failure", MODE_NEXT, y5.plant.cpu, d.h(), RES_INVALID_VALUE, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SfcItem i = nextSfc(c.mode, c.cpu, c.t);
    EXPECT_EQ(i.word.id, c.code);
    EXPECT_EQ(i.word.location, c.location);
  }
  OutY5Sfc sfc;
  std::int32_t flag = 0;
  // Each pass makes one output pointer null: the record for n = 0, then the three flags in turn.
  // The same start with valid pointers failed at location 13 above, so 90 shows that the pointers
  // are checked before the altered blocks are looked at.
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    tvtest::Word w = read(gen_Y5DifferenceSfcCodeGenerator(MODE_FIRST, y5.plant.cpu, n == 0 ? nullptr : &sfc,
                                                           n == 1 ? nullptr : &flag, n == 2 ? nullptr : &flag,
                                                           n == 3 ? nullptr : &flag, d.h()));
    EXPECT_EQ(w.id, RES_INVALID_VALUE);
    EXPECT_EQ(w.location, 90);
  }
}

// The delivery runs in the caller's transaction, which stays open after a failure. So a load state
// must not remain changed for a chart that the caller never received.
TEST_F(SfcDifferences, AFailedDeliveryUndoesTheLoadStatesInTheCallersTransaction) {
  tvtest::SfcChart s = tvtest::makeSfcChart(y5.plant.cpu, "S");
  Further f = furtherBlocks(s, 40);
  tvtest::setAlterationFlag(f.fc24, 1);
  Difference d(y5.program);
  const std::int32_t before = d.state(f.fc24);
  ASSERT_NE(before, 3);
  // The injected failure hits a query the delivery needs for its record. It strikes once, which is
  // why the repeated start below succeeds without a reset.
  morrin_ctl_FailCall("srv_SfcTypeGet", 1, RES_NO_MEMORY);
  SfcItem i = nextSfc(MODE_FIRST, y5.plant.cpu, d.h());
  EXPECT_EQ(i.word.id, RES_NO_MEMORY);
  EXPECT_EQ(i.word.location, 29);
  EXPECT_EQ(d.state(f.fc24), before);
  // The failure ended the iteration, so the caller has to begin again with MODE_FIRST and cannot
  // go on to the next chart.
  EXPECT_EQ(nextSfc(MODE_NEXT, y5.plant.cpu, d.h()).word.location, 90);
  // Repeated, it goes through.
  i = nextSfc(MODE_FIRST, y5.plant.cpu, d.h());
  EXPECT_EQ(i.word.id, RES_OK);
  EXPECT_EQ(d.state(f.fc24), 3);
}

// SFC type P with one sequence (trigger "P1") and its instance I1 on a Jix
// chart, mapped through an instance DB of number 50.
class SfcTypeDifferences : public SfcDifferences {
 protected:
  // The base has to run first, as the type, the chart and the DB are made in its plant. The
  // instance needs both the type and the chart, and the instance DB needs the instance.
  void SetUp() override {
    SfcDifferences::SetUp();
    type = tvtest::makeSfcType(y5.plant.cpu, "P");
    sequence = tvtest::addSequence(type);
    tvtest::addTrigger(sequence, "P1");
    chart = tvtest::makeChart(y5.plant.cpu, "J1");
    instance = tvtest::makeBlock(chart, type, "I1");
    instanceDb = tvtest::makeY5Db(y5.program, 50, 0, instance);
  }
  // An altered sequence DB of an instance, serving a sequence of its type.
  std::uint64_t sequenceDb(std::uint64_t block, std::uint64_t served, std::uint16_t number) {
    // The configuration object is the instance, not the sequence, because the sequence belongs to
    // the type and all its instances share it. Which sequence the DB serves is written into the DB
    // record separately below.
    std::uint64_t db = alteredDb(number, 1, block);
    tvtest::Tx tx;
    void* w = nullptr;
    EXPECT_EQ(read(tms_ObjectWrite(tx.h(), db, &w)).id, 0u);
    // The EXPECT above does not stop the function, so a failed write access must not lead to a
    // write through null.
    if (w) talvex::rec::y5_db::seqId.set(w, served);
    tx.commit();
    return db;
  }
  // Reads the sequence's number from byte 275 of its record, for use as the key of a trigger
  // parameter. The record needs at least 276 bytes for that; a shorter one gives 0.
  std::uint8_t seqNumber(std::uint64_t seq) {
    std::vector<std::uint8_t> r = tvtest::recordBytes(seq);
    return r.size() > 275 ? r[275] : 0;
  }
  std::uint64_t type = 0, sequence = 0, chart = 0, instance = 0, instanceDb = 0;
};

// Follows one altered sequence DB through the four iterators: type, instance, sequence and
// instance DB. Each one must deliver a single item with RES_OK and then its end code. Where a full
// reader is compared, the record is the same, though that reader marks the item as the last one.
TEST_F(SfcTypeDifferences, AnAlteredSequenceDbOfAnInstanceBringsTheTypeTheInstanceTheSequenceAndTheDb) {
  std::uint64_t db = sequenceDb(instance, sequence, 51);
  // The parameter row ties the sequence's number to its DB. The sequence delivery further down
  // depends on it.
  tvtest::makeTriggerParameters(y5.plant.cpu, instance, {{seqNumber(sequence), db, 4}});
  tvtest::setAlterationFlag(instanceDb, 1);
  Difference d(y5.program);

  // The type, with the instance flag and the full reader's record.
  TypeItem ti = nextType(MODE_FIRST, y5.plant.cpu, d.h());
  ASSERT_EQ(ti.word.id, RES_OK);
  EXPECT_EQ(ti.type.typeId, type);
  EXPECT_EQ(ti.flagInstance, 1);
  // Only blocks of the instance were altered, so the flags for the type's own blocks stay clear.
  EXPECT_EQ(ti.flag11 | ti.flag24 | ti.flag25, 0);
  OutY5SfcType fullType;
  std::memset(&fullType, 0, sizeof fullType);
  ASSERT_EQ(read(gen_Y5SfcTypesGet(MODE_FIRST, y5.plant.cpu, &fullType, d.h())).id, RES_LAST_SFC_TYPE);
  EXPECT_EQ(std::memcmp(&fullType, &ti.type, sizeof fullType), 0);
  ti = nextType(MODE_NEXT, y5.plant.cpu, d.h());
  EXPECT_EQ(ti.word.id, RES_NO_SFC_TYPE);
  EXPECT_EQ(ti.word.location, 26);
  EXPECT_TRUE(allZero(&ti.type, sizeof ti.type));

  // The instance.
  OutY5SfcTypeInstance inst;
  std::memset(&inst, 0x5A, sizeof inst);
  tvtest::Word w = read(gen_Y5DifferenceSfcTypeInstanceCodeGenerator(MODE_FIRST, type, &inst, d.h()));
  ASSERT_EQ(w.id, RES_OK);
  EXPECT_EQ(inst.blockId, instance);
  EXPECT_STREQ(inst.name, "I1");
  EXPECT_EQ(inst.sequenceCount, 1);
  EXPECT_TRUE(allZero(inst.reserved28, sizeof inst.reserved28));
  w = read(gen_Y5DifferenceSfcTypeInstanceCodeGenerator(MODE_NEXT, type, &inst, d.h()));
  EXPECT_EQ(w.id, RES_NO_BLOCK);
  EXPECT_EQ(w.location, 19);

  // The altered sequence of the instance: the record the sequencer-DB
  // reader gives for the same DB.
  OutY5Sequence seq;
  std::memset(&seq, 0x5A, sizeof seq);
  // The sequence iterator takes an instance block here; for an SFC chart it takes the chart id.
  w = read(gen_Y5DifferenceSequenceCodeGenerator(MODE_FIRST, instance, &seq, d.h()));
  ASSERT_EQ(w.id, RES_OK);
  EXPECT_EQ(seq.sequenceId, sequence);
  EXPECT_EQ(seq.dbId, db);
  // This is the number of the instance DB, 50, and not that of the sequence DB, which is 51.
  EXPECT_EQ(seq.number98, 50);
  EXPECT_STREQ(seq.triggerName, "P1");
  OutY5Sequence full;
  std::memset(&full, 0, sizeof full);
  ASSERT_EQ(read(gen_Y5SequencerDbsOfSfcTypeInstanceGet(MODE_FIRST, instance, &full, d.h())).id, RES_LAST_SEQUENCE);
  EXPECT_EQ(std::memcmp(&full, &seq, sizeof full), 0);
  w = read(gen_Y5DifferenceSequenceCodeGenerator(MODE_NEXT, instance, &seq, d.h()));
  EXPECT_EQ(w.id, RES_NO_SEQUENCE);
  EXPECT_EQ(w.location, 26);

  // The altered instance DB; the number is written only with an item.
  std::uint16_t number = 777;
  w = read(gen_Y5DifferenceSfcTypeInstanceDbsCodeGenerator(MODE_FIRST, type, &number, d.h()));
  ASSERT_EQ(w.id, RES_OK);
  EXPECT_EQ(number, 50);
  number = 777;
  w = read(gen_Y5DifferenceSfcTypeInstanceDbsCodeGenerator(MODE_NEXT, type, &number, d.h()));
  EXPECT_EQ(w.id, RES_NO_BLOCK);
  EXPECT_EQ(w.location, 19);
  EXPECT_EQ(number, 777);
}

// Q has an altered FB and an altered further DB but no instance, so flag11 and flag24 are set and
// flagInstance is clear. P has no altered block and T is no SFC type; neither may come out.
TEST_F(SfcTypeDifferences, TypeFlagsComeFromItsFbAndFurtherBlocksAndOtherTypesArePassedOver) {
  std::uint64_t q = tvtest::makeSfcType(y5.plant.cpu, "Q");
  const std::uint64_t qFb = tvtest::mapBlockType(q, OK_Y5_FB, 30);
  std::uint64_t at72 = tvtest::makeY5Db(y5.program, 91, 0, q);
  std::uint64_t at88 = tvtest::makeY5Db(y5.program, 92, 0, q);
  // The seed gives the DB the code 24, which comes out as flag24. It outlasts the resetAlterations
  // below, unlike an alteration flag, so at72 needs no flag of its own.
  morrin_ctl_DifferenceSeed(y5.program, at72, 24);
  // A block type of another class with an altered FB.
  std::uint64_t plain = tvtest::makeBlockType(y5.plant.cpu, "T", {{"IN"}}, {{"OUT"}});
  const std::uint64_t plainFb = tvtest::mapBlockType(plain, OK_Y5_FB, 31);
  tvtest::resetAlterations(y5.plant.cpu);  // the making above is no change
  tvtest::setAlterationFlag(qFb, 1);
  tvtest::setAlterationFlag(plainFb, 1);

  Difference d(y5.program);
  const std::int32_t before88 = d.state(at88);
  TypeItem ti = nextType(MODE_FIRST, y5.plant.cpu, d.h());
  ASSERT_EQ(ti.word.id, RES_OK);
  EXPECT_EQ(ti.type.typeId, q);
  EXPECT_EQ(ti.flag11, 1);
  EXPECT_EQ(ti.flag24, 1);
  EXPECT_EQ(ti.flag25, 0);
  EXPECT_EQ(ti.flagInstance, 0);
  EXPECT_EQ(d.state(at72), 3);
  // The second further DB was not altered and keeps its state; only the one behind a set flag goes
  // to 3.
  EXPECT_EQ(d.state(at88), before88);
  // The end directly after Q shows that the altered FB of T did not bring a type.
  EXPECT_EQ(nextType(MODE_NEXT, y5.plant.cpu, d.h()).word.id, RES_NO_SFC_TYPE);
}

TEST_F(SfcTypeDifferences, AnInstanceOfATypeWithoutSequencesFailsItsFirstItem) {
  std::uint64_t empty = tvtest::makeSfcType(y5.plant.cpu, "E");
  std::uint64_t block = tvtest::makeBlock(chart, empty, "IE");
  // The type E has no sequence that the DB could serve, hence the 0. The altered DB is still
  // enough to bring the instance into the iteration.
  sequenceDb(block, 0, 52);
  OutY5SfcTypeInstance inst;
  {
    Difference d(y5.program);
    // Asking for the instance needs a sequence count, and a type without sequences makes that fail
    // at location 24. The iteration is gone afterwards, so MODE_NEXT is refused.
    tvtest::Word w = read(gen_Y5DifferenceSfcTypeInstanceCodeGenerator(MODE_FIRST, empty, &inst, d.h()));
    EXPECT_EQ(w.id, RES_INVALID_VALUE);
    EXPECT_EQ(w.location, 24);
    w = read(gen_Y5DifferenceSfcTypeInstanceCodeGenerator(MODE_NEXT, empty, &inst, d.h()));
    EXPECT_EQ(w.id, RES_INVALID_VALUE);
    EXPECT_EQ(w.location, 90);
  }
  // With an altered sequence DB of the other type's instance too, each type
  // gets only its own instances.
  sequenceDb(instance, sequence, 53);
  // A new run of the compiler, since the DB 53 was altered after the first one. The tables now
  // hold altered DBs of IE and I1; asking for type P must bring I1 alone and not stumble over IE.
  Difference d(y5.program);
  tvtest::Word w = read(gen_Y5DifferenceSfcTypeInstanceCodeGenerator(MODE_FIRST, type, &inst, d.h()));
  EXPECT_EQ(w.id, RES_OK);
  EXPECT_EQ(inst.blockId, instance);
  EXPECT_EQ(read(gen_Y5DifferenceSfcTypeInstanceCodeGenerator(MODE_NEXT, type, &inst, d.h())).id, RES_NO_BLOCK);
}

// The instance iterator and the instance DB iterator keep their position in the same place.
// Starting one discards the other, so a caller has to finish the first before beginning the second
// and cannot interleave them.
TEST_F(SfcTypeDifferences, TheInstanceIteratorsShareOneIteration) {
  sequenceDb(instance, sequence, 51);
  tvtest::setAlterationFlag(instanceDb, 1);
  Difference d(y5.program);
  OutY5SfcTypeInstance inst;
  std::uint16_t number = 0;
  ASSERT_EQ(read(gen_Y5DifferenceSfcTypeInstanceCodeGenerator(MODE_FIRST, type, &inst, d.h())).id, RES_OK);
  ASSERT_EQ(read(gen_Y5DifferenceSfcTypeInstanceDbsCodeGenerator(MODE_FIRST, type, &number, d.h())).id, RES_OK);
  EXPECT_EQ(number, 50);
  // The instance iteration was replaced; its refused call leaves the other.
  tvtest::Word w = read(gen_Y5DifferenceSfcTypeInstanceCodeGenerator(MODE_NEXT, type, &inst, d.h()));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 90);
  w = read(gen_Y5DifferenceSfcTypeInstanceDbsCodeGenerator(MODE_NEXT, type, &number, d.h()));
  // The end code, and not a refusal at 90, shows that the DB iteration was still alive after the
  // other iterator's refused call.
  EXPECT_EQ(w.id, RES_NO_BLOCK);
  EXPECT_EQ(w.location, 19);
}

TEST_F(SfcTypeDifferences, StartArgumentRefusals) {
  tvtest::SfcChart s = tvtest::makeSfcChart(y5.plant.cpu, "S");
  Difference d(y5.program);
  OutY5Sequence seq;
  OutY5SfcTypeInstance inst;
  std::uint16_t number = 0;
  // The calls are made while the array is being initialised, in row order, and keep their raw
  // result words; the loop decodes them. The MODE_NEXT row comes after two refused starts, so no
  // iteration is open for it.
  struct Case {
    const char* what;
    std::uint64_t word;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"sequences of a Jix chart", gen_Y5DifferenceSequenceCodeGenerator(MODE_FIRST, chart, &seq, d.h()), RES_NOT_SFC, 3},
      {"sequences of a block type", gen_Y5DifferenceSequenceCodeGenerator(MODE_FIRST, type, &seq, d.h()), RES_NOT_SFC, 4},
      {"sequences, MODE_NEXT without an iteration",
       gen_Y5DifferenceSequenceCodeGenerator(MODE_NEXT, s.chart, &seq, d.h()), RES_INVALID_VALUE, 90},
      {"instances of a block", gen_Y5DifferenceSfcTypeInstanceCodeGenerator(MODE_FIRST, instance, &inst, d.h()),
       RES_NOT_BLOCK_TYPE, 2},
      {"instance DBs of a chart", gen_Y5DifferenceSfcTypeInstanceDbsCodeGenerator(MODE_FIRST, chart, &number, d.h()),
       RES_NOT_BLOCK_TYPE, 2},
      {"types of a program", gen_Y5DifferenceSfcTypeCodeGenerator(MODE_FIRST, y5.program, nullptr, nullptr, nullptr,
                                                                 nullptr, nullptr, d.h()),
       RES_INVALID_VALUE, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvtest::Word w = read(c.word);
    EXPECT_EQ(w.id, c.code);
    EXPECT_EQ(w.location, c.location);
  }
  // The same wrong object as in the last row, now with valid outputs. There the null pointers were
  // reported first, at 90; here the check of the CPU is reached and answers at location 2.
  TypeItem ti = nextType(MODE_FIRST, y5.program, d.h());
  EXPECT_EQ(ti.word.id, RES_NOT_CPU);
  EXPECT_EQ(ti.word.location, 2);
}

// The first part delivers two altered sequences of a chart, the second makes a delivery fail for
// lack of a trigger or of its parameter. The third sequence serves both: first as one whose DB is
// unaltered, later as the one with a trigger but no parameter.
TEST_F(SfcTypeDifferences, AlteredSequencesOfAChartInIdOrderAndTheirTriggerFailures) {
  tvtest::SfcChart s = tvtest::makeSfcChart(y5.plant.cpu, "S");
  std::uint64_t second = tvtest::addSequence(s.body);
  std::uint64_t third = tvtest::addSequence(s.body);  // its DB is not altered
  tvtest::addTrigger(s.sequence, "T1");
  tvtest::addTrigger(second, "T2");
  // The DB of the second sequence is made first, so the order of making differs from the order of
  // sequences expected below.
  std::uint64_t db2 = alteredDb(62, 1, second);
  std::uint64_t db1 = alteredDb(61, 1, s.sequence);
  std::uint64_t db3 = tvtest::makeY5Db(y5.program, 63, 1, third);
  std::vector<std::uint64_t> leaves = tvtest::makeTriggerParameters(
      y5.plant.cpu, s.body, {{seqNumber(s.sequence), db1, 2}, {seqNumber(second), db2, 4}});
  // Two DBs could supply the number of the chart: 30, made for the body, and 35, entered in the
  // mapping. The expected number98 of 35 shows that the mapping decides.
  tvtest::makeY5Db(y5.program, 30, 0, s.body);
  tvtest::setBodyMapping(s.body, tvtest::makeY5Db(y5.program, 35, 0), 0, 0);
  tvtest::resetAlterations(y5.plant.cpu);  // the making above is no change
  tvtest::setAlterationFlag(db1, 1);
  tvtest::setAlterationFlag(db2, 1);
  {
    Difference d(y5.program);
    OutY5Sequence seq;
    tvtest::Word w = read(gen_Y5DifferenceSequenceCodeGenerator(MODE_FIRST, s.chart, &seq, d.h()));
    ASSERT_EQ(w.id, RES_OK);
    EXPECT_EQ(seq.sequenceId, s.sequence);
    EXPECT_EQ(seq.dbId, db1);
    EXPECT_EQ(seq.number98, 35);
    EXPECT_STREQ(seq.triggerName, "T1");
    // No step was added to this sequence, so the two are its start and end steps.
    EXPECT_EQ(seq.stepCount, 2);
    EXPECT_EQ(seq.startStepId, s.start);
    EXPECT_EQ(seq.endStepId, s.end);
    w = read(gen_Y5DifferenceSequenceCodeGenerator(MODE_NEXT, s.chart, &seq, d.h()));
    ASSERT_EQ(w.id, RES_OK);
    EXPECT_EQ(seq.sequenceId, second);
    EXPECT_EQ(seq.dbId, db2);
    EXPECT_STREQ(seq.triggerName, "T2");
    w = read(gen_Y5DifferenceSequenceCodeGenerator(MODE_NEXT, s.chart, &seq, d.h()));
    // The third sequence is missing because its DB was not flagged; being part of the chart is not
    // enough.
    EXPECT_EQ(w.id, RES_NO_SEQUENCE);
    EXPECT_EQ(w.location, 26);
  }
  ASSERT_EQ(leaves.size(), 2u);
  // A sequence without a trigger, one without its trigger parameter: each
  // fails its delivery.
  std::uint64_t fourth = tvtest::addSequence(s.body);
  // The third sequence now has a trigger but still no trigger parameter, while the fourth has no
  // trigger at all. These are the two failures in the table below.
  tvtest::addTrigger(third, "T3");
  const std::uint64_t db4 = tvtest::makeY5Db(y5.program, 64, 1, fourth);
  // Also clears the flags of db1 and db2, so that each pass of the loop works with a single
  // altered DB.
  tvtest::resetAlterations(y5.plant.cpu);  // the making above is no change
  struct Case {
    const char* what;
    std::uint64_t db;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"no trigger", db4, RES_DB_INCONSISTENT, 37},
      {"no trigger parameter", db3, RES_INVALID_VALUE, 44},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvtest::setAlterationFlag(c.db, 1);
    {
      // The inner scope ends the difference, with its tables and transaction, before the flag of
      // the DB is taken back.
      Difference d(y5.program);
      OutY5Sequence seq;
      tvtest::Word w = read(gen_Y5DifferenceSequenceCodeGenerator(MODE_FIRST, s.chart, &seq, d.h()));
      EXPECT_EQ(w.id, c.code);
      EXPECT_EQ(w.location, c.location);
    }
    // Takes the flag back; otherwise the DB of the first row would still be among the altered
    // blocks of the second.
    tvtest::setAlterationFlag(c.db, 1, false);
  }
}

}  // namespace
}  // namespace sfc_diff_test
