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

#include <morrin/sfc_gen.h>
#include <morrin/y5.h>
#include <records/y5_db.h>

#include "morrin/control.h"
#include "quassel/control.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/sfc.h"
#include "support/sfc_gen.h"
#include "support/y5.h"

namespace {

using tvtest::read;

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
  explicit Difference(std::uint64_t program) {
    EXPECT_EQ(read(srv_DifferenceCompilerTablesInit(tx_.h())).id, 0u);
    EXPECT_EQ(read(srv_DifferenceCompiler(tx_.h(), program, 0, 0, 0)).id, 0u);
  }
  ~Difference() { srv_DifferenceCompilerTablesReject(tx_.h()); }
  std::uint16_t h() const { return tx_.h(); }
  // The altered blocks in the order the tables list them.
  std::vector<std::uint64_t> listed() const {
    std::vector<std::uint64_t> blocks;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t block = 0;
      std::int32_t code = 0;
      std::uint16_t number = 0;
      if (read(srv_AlteredY5BlockNext(tx_.h(), mode, &block, &code, &number)).id) break;
      blocks.push_back(block);
    }
    return blocks;
  }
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
  std::int32_t flag24 = 7, flag25 = 7, flagSequenceDb = 7;
  tvtest::Word word{};
};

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
  std::uint64_t alteredDb(std::uint16_t number, std::uint8_t dbKind, std::uint64_t config) {
    std::uint64_t db = tvtest::makeY5Db(y5.program, number, dbKind, config);
    tvtest::setAlterationFlag(db, 1);
    return db;
  }
  // The chart's body mapped (a DB of its own) with its two further FCs.
  struct Further {
    std::uint64_t fc24 = 0, fc25 = 0;
  };
  Further furtherBlocks(const tvtest::SfcChart& s, std::uint16_t number) {
    tvtest::makeY5Db(y5.program, number, 0, s.body);
    Further f;
    f.fc24 = tvtest::makeY5Block(y5.program, OK_Y5_FC, number + 1, s.body);
    f.fc25 = tvtest::makeY5Block(y5.program, OK_Y5_FC, number + 2, s.body);
    tvtest::setBodyMapping(s.body, 0, f.fc24, f.fc25);
    return f;
  }
  tvtest::Y5Plant y5;
};

TEST_F(SfcDifferences, AChartWithThreeAlteredSequenceDbsComesOnceWithItsFlagsAndFurtherBlockState) {
  tvtest::SfcChart s = tvtest::makeSfcChart(y5.plant.cpu, "S");
  std::uint64_t q2 = tvtest::addSequence(s.body);
  std::uint64_t q3 = tvtest::addSequence(s.body);
  Further f = furtherBlocks(s, 40);
  alteredDb(61, 1, s.sequence);
  alteredDb(62, 1, q2);
  alteredDb(63, 1, q3);
  tvtest::setAlterationFlag(f.fc24, 1);

  Difference d(y5.program);
  const std::int32_t before25 = d.state(f.fc25);
  ASSERT_NE(d.state(f.fc24), 3);
  SfcItem i = nextSfc(MODE_FIRST, y5.plant.cpu, d.h());
  ASSERT_EQ(i.word.id, RES_OK);
  EXPECT_EQ(i.word.location, 45);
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
  EXPECT_EQ(std::memcmp(&full, &i.sfc, sizeof full), 0);

  i = nextSfc(MODE_NEXT, y5.plant.cpu, d.h());
  EXPECT_EQ(i.word.id, RES_NO_SFC);
  EXPECT_EQ(i.word.location, 24);
  EXPECT_TRUE(allZero(&i.sfc, sizeof i.sfc));
  EXPECT_EQ(i.flag24 | i.flag25 | i.flagSequenceDb, 0);
  // The iteration is over.
  i = nextSfc(MODE_NEXT, y5.plant.cpu, d.h());
  EXPECT_EQ(i.word.id, RES_INVALID_VALUE);
  EXPECT_EQ(i.word.location, 90);
}

TEST_F(SfcDifferences, ChartsComeInAscendingBodyIdNotInTheOrderTheirBlocksAreListed) {
  tvtest::SfcChart a = tvtest::makeSfcChart(y5.plant.cpu, "A");
  tvtest::SfcChart b = tvtest::makeSfcChart(y5.plant.cpu, "B");
  ASSERT_LT(a.body, b.body);
  std::uint64_t dbOfB = alteredDb(70, 1, b.sequence);
  Further f = furtherBlocks(a, 80);
  tvtest::setAlterationFlag(f.fc25, 1);

  Difference d(y5.program);
  std::vector<std::uint64_t> listed = d.listed();
  ASSERT_EQ(listed.size(), 2u);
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
  EXPECT_EQ(i.flag24 | i.flag25, 0);
  EXPECT_EQ(i.flagSequenceDb, 1);

  // MODE_FIRST in the middle of an iteration starts a new one (the old
  // index goes: the leak check sees it).
  i = nextSfc(MODE_FIRST, y5.plant.cpu, d.h());
  EXPECT_EQ(i.sfc.chartId, a.chart);
  i = nextSfc(MODE_FIRST, y5.plant.cpu, d.h());
  EXPECT_EQ(i.sfc.chartId, a.chart);
  EXPECT_EQ(nextSfc(MODE_NEXT, y5.plant.cpu, d.h()).sfc.chartId, b.chart);
  EXPECT_EQ(nextSfc(MODE_NEXT, y5.plant.cpu, d.h()).word.id, RES_NO_SFC);
}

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
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    tvtest::Word w = read(gen_Y5DifferenceSfcCodeGenerator(MODE_FIRST, y5.plant.cpu, n == 0 ? nullptr : &sfc,
                                                           n == 1 ? nullptr : &flag, n == 2 ? nullptr : &flag,
                                                           n == 3 ? nullptr : &flag, d.h()));
    EXPECT_EQ(w.id, RES_INVALID_VALUE);
    EXPECT_EQ(w.location, 90);
  }
}

TEST_F(SfcDifferences, AFailedDeliveryUndoesTheLoadStatesInTheCallersTransaction) {
  tvtest::SfcChart s = tvtest::makeSfcChart(y5.plant.cpu, "S");
  Further f = furtherBlocks(s, 40);
  tvtest::setAlterationFlag(f.fc24, 1);
  Difference d(y5.program);
  const std::int32_t before = d.state(f.fc24);
  ASSERT_NE(before, 3);
  morrin_ctl_FailCall("srv_SfcTypeGet", 1, RES_NO_MEMORY);
  SfcItem i = nextSfc(MODE_FIRST, y5.plant.cpu, d.h());
  EXPECT_EQ(i.word.id, RES_NO_MEMORY);
  EXPECT_EQ(i.word.location, 29);
  EXPECT_EQ(d.state(f.fc24), before);
  EXPECT_EQ(nextSfc(MODE_NEXT, y5.plant.cpu, d.h()).word.location, 90);
  // Repeated, it goes through.
  i = nextSfc(MODE_FIRST, y5.plant.cpu, d.h());
  EXPECT_EQ(i.word.id, RES_OK);
  EXPECT_EQ(d.state(f.fc24), 3);
}

}  // namespace
