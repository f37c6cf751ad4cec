// SFC facts read one record per call: the chart an SFC control block drives,
// runtime-group names, the SFC kind of objects, the abort and exchange data of
// SFC data blocks, the sequence of a data block and the resource attributes in
// their SFC variant.
#include <cstring>
#include <string>

#include <talvex/gen_sfc_attrs.h>

#include <morrin/blocks/blocks.h>
#include <morrin/charts/charts.h>
#include <morrin/params/para_info.h>
#include <morrin/charts/projects.h>
#include <morrin/client/selection.h>
#include <morrin/params/values.h>

#include <records/db_named_object.h>
#include <records/seq.h>
#include <records/y5_db.h>
#include <records/y5_ob.h>
#include <records/y5_sfc.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/sfc.h"
#include "support/tasks.h"
#include "support/y5.h"

namespace sfc_attrs_test {
namespace {

using tvtest::read;
// The gen readers below get this in place of a Tx handle, so whatever a test sets up has to be
// committed, and its Tx closed, before they are called.
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;
namespace dno = talvex::rec::db_named_object;
namespace y5db = talvex::rec::y5_db;

// Fixture with a fresh plant for each test and helpers that patch raw records. Each helper opens
// and commits its own transaction, so its changes are stored by the time it returns.
class SfcAttrs : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
  }
  // Tests plant call failures through morrin_ctl_FailCall. TearDown also runs after a failed
  // ASSERT, so resetting here, ahead of the base class, keeps a planted failure from reaching the
  // next test.
  void TearDown() override {
    morrin_ctl_Reset();
    Fixture::TearDown();
  }
  // Hands change the writable bytes of the record and commits. It returns void because ASSERT_EQ
  // needs that; a failed write leaves only this helper, without touching w, and the calling test
  // runs on.
  template <typename F>
  void edit(std::uint64_t id, F change) {
    tvtest::Tx tx;
    void* w = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), id, &w)).id, 0u);
    change(static_cast<std::uint8_t*>(w));
    tx.commit();
  }
  // The object an SFC data block names, with its texts and values filled.
  std::uint64_t namedObject(std::uint8_t sfcKind) {
    std::uint64_t named = 0;
    tvtest::Tx tx;
    // EXPECT and not ASSERT, since a function that returns a value cannot use the fatal form.
    EXPECT_EQ(read(tms_ObjectCreate(tx.h(), OK_Y5_DB, dno::kSize, y5.program, &named)).id, 0u);
    void* w = nullptr;
    EXPECT_EQ(read(tms_ObjectWrite(tx.h(), named, &w)).id, 0u);
    dno::sfcKind.set(w, sfcKind);
    // The stored texts differ from every name the tests give to real objects, so a result shows
    // whether it came from this record or from the configuration object.
    dno::seqName.set(w, "STORED_SEQ");
    dno::longText.set(w, "stored address");
    dno::typeName.set(w, "STORED_TYPE");
    // All eight bytes differ, so a truncated or byte-swapped copy cannot compare equal.
    dno::value.set(w, 0x1122334455667788ull);
    dno::groupWord1.set(w, 0x1234);
    dno::groupByte1.set(w, 0x56);
    // The top bit is set on purpose: sign extension would turn 0xABCD into 0xFFFFABCD, which the
    // exchange test would notice.
    dno::groupWord2.set(w, 0xABCD);
    dno::groupByte2.set(w, 0x78);
    dno::groupWord3.set(w, 0x9999);
    dno::groupByte3.set(w, 0x9A);
    // Three packed runs of six bytes: a word, a byte, a word, a byte. The first is 0x8001, 0x11,
    // 0x0302, 0x21 in little-endian order. The first word of each run has its top bit set, to
    // expose sign extension when it is widened.
    const std::uint8_t groups[18] = {0x01, 0x80, 0x11, 0x02, 0x03, 0x21, 0x04, 0x90, 0x12, 0x05, 0x06, 0x22,
                                     0x07, 0xA0, 0x13, 0x08, 0x09, 0x23};
    // One copy fills all three groups, which relies on them lying back to back in the record from
    // group1 on.
    std::memcpy(static_cast<std::uint8_t*>(w) + dno::group1.off, groups, sizeof groups);
    tx.commit();
    return named;
  }
  // An SFC data block of a DB kind naming an object, configured for config.
  std::uint64_t sfcDb(std::uint16_t number, std::uint8_t dbKind, std::uint64_t named, std::uint64_t config = 0) {
    // A config of 0 means no configuration object. The named object goes in through a second,
    // separate transaction, because makeY5Db takes only the configuration.
    const std::uint64_t db = tvtest::makeY5Db(y5.program, number, dbKind, config);
    edit(db, [named](std::uint8_t* w) { y5db::objectId.set(w, named); });
    return db;
  }
  // Sets the three values by which the tests tell one sequence from another.
  void nameSequence(std::uint64_t seq, const char* name, std::uint8_t number, std::uint8_t priority) {
    edit(seq, [&](std::uint8_t* w) {
      talvex::rec::seq::name.set(w, name);
      talvex::rec::seq::number.set(w, number);
      talvex::rec::seq::priority.set(w, priority);
    });
  }
  // Yields an id that was once valid, for records that still refer to an object which no longer
  // exists. Creation and deletion are separate steps, so the object really was stored before.
  std::uint64_t deletedObject() {
    const std::uint64_t gone = object(OK_BLOCK, 64, y5.program);
    tvtest::Tx tx;
    EXPECT_EQ(read(tms_ObjectDelete(tx.h(), gone)).id, 0u);
    tx.commit();
    return gone;
  }
  tvtest::Y5Plant y5;
};

// Compares byte by byte, so padding and reserved fields count too. An n of 0 gives true.
bool allZero(const void* p, std::size_t n) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  for (std::size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

TEST_F(SfcAttrs, TheChartAControlBlockDrives) {
  const tvtest::SfcChart sfc = tvtest::makeSfcChart(y5.plant.cpu, "DRIVEN");
  // The type's default value already names the chart, so CTRL needs no value of its own, while
  // OTHER overrides the default below.
  const std::uint64_t withChart =
      tvtest::makeBlockType(y5.plant.cpu, "CTRL_T", {{"CHART", SRV_DT_STRING, 22, "DRIVEN"}}, {});
  const std::uint64_t without = tvtest::makeBlockType(y5.plant.cpu, "PLAIN_T", {{"IN", SRV_DT_INT}}, {});
  const std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "HOLDER");
  const std::uint64_t ctrl = tvtest::makeBlock(chart, withChart, "CTRL");
  const std::uint64_t other = tvtest::makeBlock(chart, withChart, "OTHER");
  const std::uint64_t plain = tvtest::makeBlock(chart, without, "PLAIN");
  {
    tvtest::Tx tx;
    // Changes the parameter of this one block; CTRL keeps the default from the shared type.
    ASSERT_EQ(read(srv_ParaValueSet(tx.h(), tvtest::paraOf(other, "CHART"), "NO_SUCH")).id, 0u);
    tx.commit();
  }

  OutY5SfcCtrlBlockAttr a;
  // The non-zero fill makes any byte the reader leaves alone visible. The same pattern is used
  // before the other zero checks.
  std::memset(&a, 0x5A, sizeof a);
  ASSERT_EQ(read(gen_Y5SfcCtrlBlockAttrGet(ctrl, &a, kOwn)).id, RES_OK);
  EXPECT_STREQ(a.name, "CTRL");
  EXPECT_STREQ(a.chart, "DRIVEN");
  EXPECT_EQ(a.chartId, sfc.chart);

  // The record still holds the chart id from the call before, so a chartId of 0 proves that the
  // reader cleared it. An unknown chart name is no error: the text is still returned.
  tvtest::Word w = read(gen_Y5SfcCtrlBlockAttrGet(other, &a, kOwn));
  EXPECT_EQ(w.id, RES_OK);
  EXPECT_STREQ(a.chart, "NO_SUCH");
  EXPECT_EQ(a.chartId, 0u) << "no chart of that name";

  std::memset(&a, 0x5A, sizeof a);
  ASSERT_EQ(read(gen_Y5SfcCtrlBlockAttrGet(plain, &a, kOwn)).id, RES_OK);
  EXPECT_STREQ(a.name, "PLAIN");
  // The first 16 bytes are skipped because they hold the name; everything behind them has to be
  // zero.
  EXPECT_TRUE(allZero(reinterpret_cast<char*>(&a) + 16, sizeof a - 16)) << "only the name without CHART";

  // A chart is no block. The record still holds PLAIN from the last call, so the zero check shows
  // that it is cleared on refusal as well.
  w = read(gen_Y5SfcCtrlBlockAttrGet(chart, &a, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 2);
  EXPECT_TRUE(allZero(&a, sizeof a));

  // The 1 counts from here, so the next parameter read fails. Location 5 against 2 above tells a
  // failed value read from a refused object kind.
  morrin_ctl_FailCall("srv_ParaValueGet", 1, RES_DB_INCONSISTENT);
  w = read(gen_Y5SfcCtrlBlockAttrGet(ctrl, &a, kOwn));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 5);
}

TEST_F(SfcAttrs, RuntimeGroupNames) {
  const std::uint64_t task = tvtest::taskOf(y5.program, "CYCLE");
  const std::uint64_t group = tvtest::makeRunGroup(task, "GROUP_N");
  const std::uint64_t byGroup = tvtest::makeY5Block(y5.program, OK_Y5_FC, 40, group);
  const std::uint64_t byTask = tvtest::makeY5Block(y5.program, OK_Y5_FC, 41, task);
  char fcName[SRV_OBJECT_NAME_SIZE] = {};
  {
    tvtest::Tx tx(TM_READ);
    // The test does not choose the FC's name, so the expected text is fetched from the server.
    // This has to happen before the cases are built, as they copy fcName.
    ASSERT_EQ(read(srv_ObjectNameGet(tx.h(), byTask, fcName)).id, 0u);
  }
  struct Case {
    const char* what;
    std::uint64_t object;
    std::string name;
  };
  const Case cases[] = {
      {"a runtime group", group, "GROUP_N"},
      {"an FC of a runtime group", byGroup, "GROUP_N"},
      {"an FC of a task names itself", byTask, fcName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Room for 64 characters and the terminator.
    char name[65];
    std::memset(name, 0x5A, sizeof name);
    tvtest::Word w = read(gen_Y5ProcGroupNameGet(c.object, name, kOwn));
    EXPECT_EQ(w.id, RES_OK);
    EXPECT_EQ(std::string(name), c.name);
    // The whole buffer must be cleared, not just terminated: for GROUP_N, 7 characters long, the
    // 58 bytes from index 7 to 64 are zero.
    EXPECT_TRUE(allZero(name + c.name.size(), sizeof name - c.name.size()));
  }
  // Keeps the third case meaningful: if both names were equal, a reader that wrongly returned the
  // group's name would pass.
  EXPECT_NE(std::string(fcName), "GROUP_N");
  char name[65];
  // The task itself is refused, although the FC made for it is accepted above.
  tvtest::Word w = read(gen_Y5ProcGroupNameGet(task, name, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
}

TEST_F(SfcAttrs, TheSfcKindOfObjects) {
  const tvtest::SfcChart sfc = tvtest::makeSfcChart(y5.plant.cpu, "KINDS");
  // Kind 7 differs from the 1 expected of the chart, so the result tells whether the byte of the
  // named object or the chart was used.
  const std::uint64_t named = namedObject(7);
  const std::uint64_t bareDb = sfcDb(60, 1, named);
  const std::uint64_t emptyDb = tvtest::makeY5Db(y5.program, 61, 1);
  // This DB names no object, so its kind can only come through the configured sequence.
  const std::uint64_t dbOfSeq = tvtest::makeY5Db(y5.program, 62, 1, sfc.sequence);
  const std::uint64_t fcAlone = tvtest::makeY5Block(y5.program, OK_Y5_FC, 42);
  // Made directly and not as part of a chart, so the walk from sequence to SFC body finds nothing.
  const std::uint64_t orphan = object(OK_SEQ, talvex::rec::seq::kSize, y5.program);
  struct Case {
    const char* what;
    std::uint64_t object;
    std::int32_t kind;
  };
  const Case cases[] = {
      {"an SFC chart", sfc.chart, 1},
      {"its sequence, through its body", sfc.sequence, 1},
      {"a DB configured for that sequence", dbOfSeq, 1},
      {"a DB without configuration object: its object's byte", bareDb, 7},
      {"a DB naming no object", emptyDb, 0},
      {"an FC without configuration object", fcAlone, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starting from -1 shows that an answer of 0 was written and not just left over.
    std::int32_t kind = -1;
    tvtest::Word w = read(gen_Y5KindOfSfcGet(c.object, &kind, kOwn));
    EXPECT_EQ(w.id, RES_OK);
    EXPECT_EQ(kind, c.kind);
  }
  std::int32_t kind = -1;
  tvtest::Word w = read(gen_Y5KindOfSfcGet(orphan, &kind, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE) << "a sequence without SFC body";
  EXPECT_EQ(w.location, 4);
  // The output is set to 0 even when the call fails, so callers never see the -1.
  EXPECT_EQ(kind, 0);
}

TEST_F(SfcAttrs, AbortDataOfAnInstanceDb) {
  const std::uint64_t type = tvtest::makeBlockType(y5.plant.cpu, "ABORT_T", {{"IN", SRV_DT_INT}}, {});
  const std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "ABORTS");
  const std::uint64_t block = tvtest::makeBlock(chart, type, "INST");
  const std::uint64_t named = namedObject(2);
  // DB kind 0 with the block as configuration object: address and type name should now come from
  // the block, while the SFC kind and the groups still come from the named object.
  const std::uint64_t db = sfcDb(70, 0, named, block);

  OutY5SfcAbortInfo a;
  std::int32_t found = -1;
  tvtest::Word w = read(gen_Y5SfcAbortInfoGet(db, &found, &a, kOwn));
  ASSERT_EQ(w.id, RES_OK);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(a.sfcKind, 2);
  char address[SRV_SYMBOLIC_ADDRESS_SIZE] = {};
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ObjectSymbolicAddressGet(tx.h(), block, address, 0)).id, 0u);
  }
  // Guards the next comparison, which two empty strings would also pass.
  EXPECT_NE(std::string(address), "");
  EXPECT_STREQ(a.address, address);
  EXPECT_STREQ(a.typeName, "ABORT_T");
  EXPECT_EQ(a.dbNumber, 70);
  EXPECT_EQ(a.configId, block);
  // Each stored run of 6 bytes becomes 12. The first, 01 80 11 02 03 21, turns into 01 80 00 00,
  // then 11 and a fill byte, then 02 03, then 21 and three fill bytes. The comparison covers the
  // fill bytes, so the reader has to zero them.
  const std::uint8_t groups[36] = {0x01, 0x80, 0, 0, 0x11, 0, 0x02, 0x03, 0x21, 0, 0, 0,
                                   0x04, 0x90, 0, 0, 0x12, 0, 0x05, 0x06, 0x22, 0, 0, 0,
                                   0x07, 0xA0, 0, 0, 0x13, 0, 0x08, 0x09, 0x23, 0, 0, 0};
  EXPECT_EQ(std::memcmp(a.groups, groups, sizeof groups), 0) << "words widened, bytes in place";

  // Without configuration object, and with a fallback that was deleted: the
  // stored texts.
  const std::uint64_t gone = deletedObject();
  const std::uint64_t bare = sfcDb(71, 0, named);
  // The fallback field holds the id of the deleted object. The reader has to treat it as no
  // configuration at all, neither failing nor reporting the dead id.
  edit(bare, [gone](std::uint8_t* p) { y5db::typeOrConfigId.set(p, gone); });
  ASSERT_EQ(read(gen_Y5SfcAbortInfoGet(bare, &found, &a, kOwn)).id, RES_OK);
  EXPECT_EQ(found, 1);
  EXPECT_STREQ(a.address, "stored address");
  EXPECT_STREQ(a.typeName, "STORED_TYPE");
  EXPECT_EQ(a.configId, 0u);

  // A sequence DB, and a DB naming no object: nothing found.
  for (std::uint64_t none : {sfcDb(72, 1, named), tvtest::makeY5Db(y5.program, 73, 0)}) {
    std::memset(&a, 0x5A, sizeof a);
    ASSERT_EQ(read(gen_Y5SfcAbortInfoGet(none, &found, &a, kOwn)).id, RES_OK);
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(allZero(&a, sizeof a));
  }

  const std::uint64_t byTask = sfcDb(74, 0, named, tvtest::taskOf(y5.program, "CYCLE"));
  w = read(gen_Y5SfcAbortInfoGet(byTask, &found, &a, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE) << "a configuration object neither block nor chart body";
  EXPECT_EQ(w.location, 10);
  EXPECT_EQ(found, 1) << "found is set before the configuration object is looked at";
  // A block is no DB at all. The call before left found at 1, so the 0 below proves that it is
  // reset before the object is checked.
  w = read(gen_Y5SfcAbortInfoGet(block, &found, &a, kOwn));
  EXPECT_EQ(w.id, RES_NOT_Y5_DB);
  EXPECT_EQ(w.location, 2);
  EXPECT_EQ(found, 0);
}

TEST_F(SfcAttrs, ExchangeDataOfASequenceDb) {
  const std::uint64_t outer = tvtest::makeChart(y5.plant.cpu, "OUTER");
  // Placing the chart inside another one gives its body a symbolic address to compare; the guard
  // further down checks that it is not empty.
  const std::uint64_t inner = tvtest::makeChart(y5.plant.cpu, "INNER", outer, 2);
  std::uint64_t body = 0;
  {
    tvtest::Tx tx(TM_READ);
    // Gets from the chart to its body, which is the object the DB is configured for and whose
    // elements are the sequences.
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), inner, &body)).id, 0u);
  }
  const std::vector<std::uint64_t> sequences = tvtest::elementsOf(body);
  // Has to be fatal, because front() on an empty vector is undefined.
  ASSERT_FALSE(sequences.empty());
  const std::uint64_t seq = sequences.front();
  nameSequence(seq, "MAIN_SEQ", 3, 9);
  const std::uint64_t named = namedObject(1);
  const std::uint64_t db = sfcDb(80, 1, named, body);
  // The DB names its sequence directly here; bySeq below leaves this field unset and reaches the
  // sequence through its configuration object.
  edit(db, [seq](std::uint8_t* p) { y5db::seqId.set(p, seq); });

  OutY5SequenceExchangeInfo x;
  std::int32_t found = -1;
  tvtest::Word w = read(gen_Y5SequenceExchangeInfoGet(db, &found, &x, kOwn));
  ASSERT_EQ(w.id, RES_OK);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(x.configId, inner) << "the chart of the body";
  char address[SRV_SYMBOLIC_ADDRESS_SIZE] = {};
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ObjectSymbolicAddressGet(tx.h(), body, address, 0)).id, 0u);
  }
  EXPECT_NE(std::string(address), "") << "a nested chart's body has an address";
  EXPECT_STREQ(x.address, address);
  // Empty although the named object stores STORED_TYPE: the stored text is used only when nothing
  // is configured, as the bare DB below shows.
  EXPECT_STREQ(x.typeName, "");
  EXPECT_STREQ(x.sequenceName, "MAIN_SEQ");
  EXPECT_EQ(x.sfcKind, 1);
  EXPECT_EQ(x.dbNumber, 80);
  EXPECT_EQ(x.value, 0x1122334455667788ull);
  EXPECT_EQ(x.word1, 0x1234);
  EXPECT_EQ(x.byte1, 0x56);
  EXPECT_EQ(x.word2, 0xABCD) << "widened, not sign-extended";
  EXPECT_EQ(x.byte2, 0x78);
  EXPECT_EQ(x.word3, 0x9999);
  EXPECT_EQ(x.byte3, 0x9A);

  // Configured for the sequence itself: the body becomes the configuration
  // object and the sequence the one reported.
  const std::uint64_t bySeq = sfcDb(81, 1, named, seq);
  ASSERT_EQ(read(gen_Y5SequenceExchangeInfoGet(bySeq, &found, &x, kOwn)).id, RES_OK);
  EXPECT_EQ(x.configId, inner);
  EXPECT_STREQ(x.sequenceName, "MAIN_SEQ");

  // Nothing configured: the stored texts.
  const std::uint64_t bare = sfcDb(82, 1, named);
  // With neither configuration nor sequence id, all three texts fall back to the named object, the
  // sequence name included.
  ASSERT_EQ(read(gen_Y5SequenceExchangeInfoGet(bare, &found, &x, kOwn)).id, RES_OK);
  EXPECT_EQ(x.configId, 0u);
  EXPECT_STREQ(x.address, "stored address");
  EXPECT_STREQ(x.typeName, "STORED_TYPE");
  EXPECT_STREQ(x.sequenceName, "STORED_SEQ");

  // A parameter DB: nothing found, the record zeroed.
  std::memset(&x, 0x5A, sizeof x);
  ASSERT_EQ(read(gen_Y5SequenceExchangeInfoGet(sfcDb(83, 0, named), &found, &x, kOwn)).id, RES_OK);
  EXPECT_EQ(found, 0);
  EXPECT_TRUE(allZero(&x, sizeof x));

  // The same parentless sequence is tried by two routes, as configuration object and through the
  // fallback field. Locations 6 and 8 tell them apart.
  const std::uint64_t orphan = object(OK_SEQ, talvex::rec::seq::kSize, y5.program);
  w = read(gen_Y5SequenceExchangeInfoGet(sfcDb(84, 1, named, orphan), &found, &x, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE) << "a configured sequence without parent";
  EXPECT_EQ(w.location, 6);
  const std::uint64_t viaFallback = sfcDb(85, 1, named);
  edit(viaFallback, [orphan](std::uint8_t* p) { y5db::typeOrConfigId.set(p, orphan); });
  w = read(gen_Y5SequenceExchangeInfoGet(viaFallback, &found, &x, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE) << "a sequence named at +42 without parent";
  EXPECT_EQ(w.location, 8);
}

TEST_F(SfcAttrs, TheSequenceOfADb) {
  const tvtest::SfcChart sfc = tvtest::makeSfcChart(y5.plant.cpu, "SEQS");
  nameSequence(sfc.sequence, "FIRST", 4, 7);
  // Differs from FIRST in name, number and priority, so each result shows which of the two
  // sequences was picked.
  const std::uint64_t second = object(OK_SEQ, talvex::rec::seq::kSize, y5.program);
  nameSequence(second, "SECOND", 5, 8);
  const std::uint64_t named = namedObject(1);
  const std::uint64_t byId = sfcDb(90, 1, named, second);
  // Both sources are filled and disagree: the sequence id points to FIRST, the configuration to
  // SECOND. FIRST is expected, so the id takes precedence.
  edit(byId, [&](std::uint8_t* p) { y5db::seqId.set(p, sfc.sequence); });
  // Usage byte 3: the sequence comes only from the configuration object.
  const std::uint64_t byConfig = sfcDb(91, 1, named, second);
  edit(byConfig, [&](std::uint8_t* p) {
    y5db::seqId.set(p, sfc.sequence);
    y5db::origin.set(p, 3);
  });
  // No sequence id is set, so the reader has to move on to the configuration object, which is
  // SECOND.
  const std::uint64_t fallsBack = sfcDb(92, 1, named, second);
  struct Found {
    const char* what;
    std::uint64_t object, seq;
    const char* name;
    std::uint8_t number, priority;
  };
  const Found found[] = {
      {"a sequence", sfc.sequence, sfc.sequence, "FIRST", 4, 7},
      {"a DB naming its sequence", byId, sfc.sequence, "FIRST", 4, 7},
      {"a DB of usage 3", byConfig, second, "SECOND", 5, 8},
      {"a DB naming none: its configuration object", fallsBack, second, "SECOND", 5, 8},
  };
  for (const Found& f : found) {
    SCOPED_TRACE(f.what);
    OutY5SequenceInfo s;
    std::memset(&s, 0x5A, sizeof s);
    tvtest::Word w = read(gen_Y5SequenceInfoGet(f.object, &s, kOwn));
    EXPECT_EQ(w.id, RES_OK);
    EXPECT_EQ(s.found, 1);
    EXPECT_EQ(s.sequenceId, f.seq);
    EXPECT_STREQ(s.name, f.name);
    EXPECT_EQ(s.number, f.number);
    EXPECT_EQ(s.priority, f.priority);
    EXPECT_TRUE(allZero(s.reserved41, sizeof s.reserved41) && allZero(s.reserved4, sizeof s.reserved4));
  }
  struct Refused {
    const char* what;
    std::uint64_t object;
    std::uint32_t id;
    std::uint16_t location;
  };
  // The DB kind is checked before any sequence is looked for: the parameter DB is configured for a
  // valid sequence and is still refused, at location 5 and not 4.
  const Refused refused[] = {
      {"a parameter DB", sfcDb(93, 0, named, second), RES_NOT_Y5_DB, 5},
      {"a sequence DB with neither sequence nor configuration", sfcDb(94, 1, named), RES_INVALID_VALUE, 4},
      {"a sequence DB configured for a task", sfcDb(95, 1, named, tvtest::taskOf(y5.program, "CYCLE")),
       RES_INVALID_VALUE, 4},
      {"a chart", sfc.chart, RES_WRONG_KIND, 6},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    OutY5SequenceInfo s;
    tvtest::Word w = read(gen_Y5SequenceInfoGet(r.object, &s, kOwn));
    EXPECT_EQ(w.id, r.id);
    EXPECT_EQ(w.location, r.location);
    // s is not initialised before the call, so the reader has to write found on the refused paths
    // too.
    EXPECT_EQ(s.found, 0);
  }
}

TEST_F(SfcAttrs, ResourceAttributesInTheSfcVariant) {
  const std::uint64_t kind7 = tvtest::makeY5Db(y5.program, 100, 7);
  const std::uint64_t kind16 = tvtest::makeY5Db(y5.program, 101, 15);
  // The DB is made with kind 15 and then patched in its record to 16, the kind the SFC variant is
  // expected to refuse.
  edit(kind16, [](std::uint8_t* p) { y5db::dbKind.set(p, 16); });
  OutY5ResrcAttr a;
  ASSERT_EQ(read(gen_Y5SfcResrcAttrGet(kind7, &a, kOwn)).id, RES_OK);
  EXPECT_EQ(a.blockCode, 43);
  EXPECT_EQ(a.number, 100);
  EXPECT_EQ(read(gen_Y5ResrcAttrGet(kind7, &a, kOwn)).id, RES_INVALID_VALUE) << "the plain variant refuses it";
  tvtest::Word w = read(gen_Y5SfcResrcAttrGet(kind16, &a, kOwn));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 4);
  w = read(gen_Y5SfcResrcAttrGet(y5.program, &a, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 2);

  // An OB of a task that runs nothing is empty unless it is listed for
  // communication; an FC of that task follows the task's OB.
  const std::uint64_t task = tvtest::taskOf(y5.program, "STARTUP");
  const std::uint64_t ob = tvtest::makeY5Block(y5.program, OK_Y5_OB, 100, task);
  const std::uint64_t fc = tvtest::makeY5Block(y5.program, OK_Y5_FC, 43, task);
  for (std::uint64_t resource : {ob, fc}) {
    ASSERT_EQ(read(gen_Y5SfcResrcAttrGet(resource, &a, kOwn)).id, RES_OK);
    EXPECT_EQ(a.emptyTask, 1);
  }
  // Read as raw bytes, with 8-byte alignment because the server fills it as a record.
  alignas(8) std::uint8_t m[SRV_MAPPING_RESULTS_SIZE] = {};
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_MappingResultsGet(tx.h(), task, m, 0)).id, 0u);
  }
  std::uint64_t taskOb = 0;
  // The id of the task's own OB lies 8 bytes into the mapping results; memcpy reads it without
  // casting the byte buffer.
  std::memcpy(&taskOb, m + 8, 8);
  // Without a mapped OB the edit below would be aimed at object 0.
  ASSERT_NE(taskOb, 0u);
  for (std::uint64_t listed : {ob, taskOb})
    edit(listed, [](std::uint8_t* p) { p[talvex::rec::y5_ob::ikBehaviour.off + 4] = 1; });
  // The OB is judged by its own record and the FC by the OB of its task, which is why both OBs
  // were listed above. Each then stops counting as empty.
  for (std::uint64_t resource : {ob, fc}) {
    ASSERT_EQ(read(gen_Y5SfcResrcAttrGet(resource, &a, kOwn)).id, RES_OK);
    EXPECT_EQ(a.emptyTask, 0);
    ASSERT_EQ(read(gen_Y5ResrcAttrGet(resource, &a, kOwn)).id, RES_OK);
    EXPECT_EQ(a.emptyTask, 1) << "the plain variant does not ask";
  }
  struct Failing {
    std::uint64_t resource;
    std::uint16_t location;
  };
  // The same server call is made on two paths: location 501 when the resource is itself an OB, 502
  // when an FC leads to the task's OB.
  for (const Failing& f : {Failing{ob, 501}, Failing{fc, 502}}) {
    morrin_ctl_FailCall("srv_Y5ObIKBehaviorGet", 1, RES_DB_INCONSISTENT);
    w = read(gen_Y5SfcResrcAttrGet(f.resource, &a, kOwn));
    EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
    EXPECT_EQ(w.location, f.location);
    // Clears the planted failure before the next round plants its own.
    morrin_ctl_Reset();
  }
}

TEST_F(SfcAttrs, TheWrapperKeepsTheCallersBytes) {
  const std::uint64_t sfcBlock = tvtest::makeY5Block(y5.program, OK_Y5_SFC, 7);
  const std::uint64_t paraDb = tvtest::makeY5Db(y5.program, 110, 0);
  const std::uint64_t seqDb = tvtest::makeY5Db(y5.program, 111, 1);
  const std::uint64_t fc = tvtest::makeY5Block(y5.program, OK_Y5_FC, 44);
  // All four records get the same byte, so a value that stays unwritten is due to the kind of
  // resource and not to the content of its record.
  for (std::uint64_t id : {sfcBlock, paraDb, seqDb, fc})
    edit(id, [](std::uint8_t* p) { p[37] = 0xC3; });
  struct Case {
    const char* what;
    std::uint64_t resource;
    bool written;
  };
  const Case cases[] = {
      {"an SFC", sfcBlock, true},
      {"a DB of DB kind 0", paraDb, true},
      {"a DB of DB kind 1", seqDb, false},
      {"an FC", fc, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OutY5ResrcAttrV8_0_3 v;
    // byte37 is wider than the byte it comes from: it reads 0x00C3 when written and keeps 0xEEEE
    // from this fill when not.
    std::memset(&v, 0xEE, sizeof v);
    OutY5ResrcAttr plain;
    ASSERT_EQ(read(gen_Y5SfcResrcAttrGet(c.resource, &plain, kOwn)).id, RES_OK);
    tvtest::Word w = read(gen_Y5SfcResrcAttrGet_V8_0_3(c.resource, &v, kOwn));
    ASSERT_EQ(w.id, RES_OK);
    EXPECT_EQ(v.byte37, c.written ? 0xC3 : 0xEEEE);
    EXPECT_EQ(v.attr.number, plain.number);
    EXPECT_EQ(v.attr.blockCode, plain.blockCode);
    EXPECT_EQ(v.attr.code, plain.code);
    // Covers all 257 bytes of the name, including whatever follows its terminator.
    EXPECT_EQ(std::memcmp(v.attr.name, plain.name, 257), 0);
    // The record is viewed as bytes to check places that no field copy should reach. A wrapper
    // that cleared or copied the structure as a whole would overwrite the 0xEE there.
    const auto* b = reinterpret_cast<const std::uint8_t*>(&v);
    EXPECT_EQ(b[279], 0xEE) << "past the copied name";
    EXPECT_EQ(b[286], 0xEE);
    EXPECT_EQ(b[287], 0xEE);
  }
  OutY5ResrcAttrV8_0_3 v;
  std::memset(&v, 0xEE, sizeof v);
  tvtest::Word w = read(gen_Y5SfcResrcAttrGet_V8_0_3(y5.program, &v, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND) << "the inner reader's refusal";
  // The plain SFC reader reports location 2 for the same program object, so the wrapper keeps the
  // inner code but puts in its own location.
  EXPECT_EQ(w.location, 3);
  // On failure the caller's value stays as it was, unlike in the readers above that clear their
  // output first.
  EXPECT_EQ(v.byte37, 0xEEEE);
}

}  // namespace
}  // namespace sfc_attrs_test
