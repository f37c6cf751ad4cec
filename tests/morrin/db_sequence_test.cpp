// The sequence a sequence DB serves, named by the server for a client
// (srv_Y5DbSequenceSet).
#include <talvex/platform/server.h>

#include <morrin.h>
#include <records/y5_db.h>

#include "support/fixture.h"
#include "support/sfc.h"
#include "support/sfc_gen.h"
#include "support/y5.h"

namespace db_sequence_test {
namespace {

using tvtest::read;

// Names a sequence in a DB through srv_Y5DbSequenceSet and follows the id stored in the DB's
// record through a set, several refusals and an abort. storedSequence takes the id from the
// record's bytes, so the checks see what was really written.
class DbSequence : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    sfc = tvtest::makeSfcChart(y5.plant.cpu, "S1");
  }
  std::uint64_t storedSequence(std::uint64_t db) {
    const std::vector<std::uint8_t> r = tvtest::recordBytes(db);
    // A record too short for the layout gives all ones, which is neither 0 nor a sequence of the
    // test.
    return r.size() >= talvex::rec::y5_db::kSize ? talvex::rec::y5_db::seqId.get(r.data()) : ~0ull;
  }
  tvtest::Y5Plant y5;
  tvtest::SfcChart sfc;
};

TEST_F(DbSequence, ASequenceDbNamesItsSequenceAndOtherInputIsRefused) {
  // The third argument sets the kind: 1 gives a DB that can name a sequence, 0 one that is
  // refused.
  const std::uint64_t db = tvtest::makeY5Db(y5.program, 60, 1, sfc.body);
  const std::uint64_t parameterDb = tvtest::makeY5Db(y5.program, 61, 0, sfc.body);
  EXPECT_EQ(storedSequence(db), 0u);
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_Y5DbSequenceSet(tx.h(), db, sfc.sequence)).id, 0u);
    tx.commit();
  }
  EXPECT_EQ(storedSequence(db), sfc.sequence);
  struct Case {
    const char* what;
    std::uint64_t db, sequence;
    std::uint32_t answer;
  };
  // The last row shows that 0 is refused too, so it does not clear a sequence already named.
  const Case cases[] = {
      {"a DB of another kind", parameterDb, sfc.sequence, RES_INVALID_VALUE},
      {"no DB", sfc.body, sfc.sequence, RES_NOT_Y5_DB},
      {"no sequence", db, sfc.start, RES_NOT_SEQ},
      {"nothing", db, 0, RES_NOT_SEQ},
  };
  for (const Case& c : cases) {
    tvtest::Tx tx;
    EXPECT_EQ(read(srv_Y5DbSequenceSet(tx.h(), c.db, c.sequence)).id, c.answer) << c.what;
    tx.commit();
  }
  EXPECT_EQ(storedSequence(db), sfc.sequence);
  EXPECT_EQ(storedSequence(parameterDb), 0u);
  // An abort takes the change back.
  const std::uint64_t second = tvtest::addSequence(sfc.body);
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_Y5DbSequenceSet(tx.h(), db, second)).id, 0u);
    tx.abort();
  }
  EXPECT_EQ(storedSequence(db), sfc.sequence);
}

}  // namespace
}  // namespace db_sequence_test
