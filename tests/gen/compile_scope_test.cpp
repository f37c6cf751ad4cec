// What the generator compiles and the checks around it: the blocks of a
// chart with nested charts, the tasks that run a block or last loaded it, the
// connection numbers between two controllers, the environment attribute,
// whether an object is a task or a communication object, the task alteration
// of charts, the driver wizard's check, the struct pool DBs, the charts that
// share an SFC type and the system and fail-safe relevant charts.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <talvex/gen_loading.h>
#include <talvex/gen_scope.h>

#include <bostrel.h>
#include <morrin/generation/compile_scope.h>
#include <morrin/runtime/ik_comm.h>
#include <morrin/generation/sysblocks.h>
#include <morrin/params/values.h>
#include <morrin/generation/y5.h>

#include <records/ik_config.h>
#include <records/ik_connection.h>
#include <records/block_type.h>
#include <records/ik_object.h>
#include <records/jix_body.h>
#include <records/mapped_objects.h>
#include <records/y5_db.h>

#include "host/automation_control.h"
#include "morrin/core/control.h"
#include "quassel/control.h"
#include "support/charts.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/paras.h"
#include "support/sfc.h"
#include "support/sfc_gen.h"
#include "support/y5.h"

namespace compile_scope_test {
namespace {

using tvtest::read;
// Passed where a generator call takes a transaction handle, this makes the call open its own
// transaction and commit it on success. A test that passes tx.h() instead keeps the changes in its
// own transaction, where an abort undoes them.
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;
using Ids = std::vector<std::uint64_t>;

// Copies the generator's vector into a std::vector, so that one EXPECT_EQ compares length, order
// and content together and prints both lists when they differ.
Ids idsOf(GenIdVector& v) {
  Ids out;
  for (std::int32_t i = 0; i < v.Size(); ++i) out.push_back(v[i]);
  return out;
}

// Hands the writable record of an object to the edit and commits it in a transaction of its own.
// The ASSERT leaves only this helper when the object cannot be opened: the edit is then not run,
// the failure is recorded, and the calling test goes on.
void patch(std::uint64_t object, const std::function<void(void*)>& edit) {
  tvtest::Tx tx;
  void* w = nullptr;
  ASSERT_EQ(read(tms_ObjectWrite(tx.h(), object, &w)).id, 0u);
  edit(w);
  tx.commit();
}

// An object of a kind under a parent over a link, committed.
std::uint64_t makeUnder(std::uint16_t kind, std::uint32_t size, std::uint16_t link, std::uint64_t parent) {
  tvtest::Tx tx;
  std::uint64_t id = 0;
  // EXPECT and not ASSERT, because a fatal assertion needs a function returning void and this one
  // returns the new id.
  EXPECT_EQ(read(tms_ObjectCreate(tx.h(), kind, size, parent, &id)).id, 0u);
  // Naming the parent at creation does not place the object below it for a walk; the link has to
  // be inserted as well. The partner case with partnerPlaced false leaves this step out and gets
  // TMS_NO_PARENT.
  EXPECT_EQ(read(tms_PcLinkInsert(tx.h(), link, id, 0, parent, 0)).id, 0u);
  tx.commit();
  return id;
}

// Which call of tms_InverseLinkGet a connection-number update makes first for
// a configuration's partner: the one after those its finding of the two
// programs makes.
int firstPartnerLookUp(std::uint64_t first, std::uint64_t second) {
  // Counting is on only around the two program look-ups. If they make two calls of
  // tms_InverseLinkGet the result is 3, and if they make none, the name is missing from the counts
  // and the result is 1. An update that found its programs by other calls would shift the injected
  // failure to a wrong look-up.
  quassel_ctl_CallCounting(1);
  {
    tvtest::Tx tx(TM_READ);
    std::uint64_t cpu = 0, program = 0;
    // The ids found are not used, and the second look-up overwrites those of the first. What
    // matters is how many store calls the two look-ups make.
    EXPECT_EQ(read(srv_RelatedCpuIdAndReplicationIdGet(tx.h(), first, &cpu, &program)).id, 0u);
    EXPECT_EQ(read(srv_RelatedCpuIdAndReplicationIdGet(tx.h(), second, &cpu, &program)).id, 0u);
    tx.commit();
  }
  const std::string counts = quassel_ctl_CallCounts();
  quassel_ctl_CallCounting(0);
  // The blank at the end keeps a longer function name with the same beginning from matching, and
  // puts the number right behind the match, where stoi reads up to the first character that is no
  // digit.
  const std::string name = "tms_InverseLinkGet ";
  const std::size_t at = counts.find(name);
  return at == std::string::npos ? 1 : std::stoi(counts.substr(at + name.size())) + 1;
}

// Gives every test a fresh Y5 plant and a plain block type with one INT input and one INT output,
// so that charts can be filled without SFC, driver or fail-safe properties getting in the way.
class CompileScope : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    type = tvtest::makeBlockType(y5.plant.cpu, "ST", {{"IN", SRV_DT_INT, 0, "0"}}, {{"OUT", SRV_DT_INT}});
  }
  void TearDown() override {
    // TearDown also runs when an ASSERT has left the test body early, so an object put into the
    // host by one test is cleared before the next test asks for it.
    host_ctl_Reset();
    Fixture::TearDown();
  }

  tvtest::Y5Plant y5;
  std::uint64_t type = 0;
};

TEST_F(CompileScope, TheBlocksOfAChartComeInWalkOrderWithANestedChartAtItsPlace) {
  const std::uint64_t outer = tvtest::makeChart(y5.plant.cpu, "OUTER");
  const std::uint64_t a = tvtest::makeBlock(outer, type, "A");
  const std::uint64_t inner = tvtest::makeChart(y5.plant.cpu, "INNER", outer);
  const std::uint64_t c = tvtest::makeBlock(inner, type, "C");
  const std::uint64_t d = tvtest::makeBlock(inner, type, "D");
  // B is made after the nested chart, and this tells the two possible orders apart: with INNER
  // expanded at its place the result is A, C, D, B, while nested charts collected at the end would
  // give A, B, C, D.
  const std::uint64_t b = tvtest::makeBlock(outer, type, "B");

  GenIdVector blocks;
  blocks.Add(77);  // emptied first
  ASSERT_EQ(read(gen_Y5Blocks4ChartGet(outer, &blocks, kOwn)).id, RES_OK);
  EXPECT_EQ(idsOf(blocks), (Ids{a, c, d, b}));

  // The vector still holds the four blocks of the first call, so a size of 0 shows that it is
  // emptied even when the chart has nothing to add.
  const std::uint64_t empty = tvtest::makeChart(y5.plant.cpu, "EMPTY");
  ASSERT_EQ(read(gen_Y5Blocks4ChartGet(empty, &blocks, kOwn)).id, RES_OK);
  EXPECT_EQ(blocks.Size(), 0);
}

TEST_F(CompileScope, AFailedWalkOfTheChartIsTheCollectionsFailureAt10) {
  const std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "WALKED");
  tvtest::makeBlock(chart, type, "A");
  // Both collections walk the chart's links, so one injected failure serves both. The function
  // number in the result word tells which entry point reported it, while the id is the store's own
  // error and the location is 10 for both.
  struct Case {
    const char* what;
    std::function<std::uint64_t(GenIdVector*)> call;
    std::int32_t function;
  };
  const Case cases[] = {
      {"blocks of a chart", [&](GenIdVector* v) { return gen_Y5Blocks4ChartGet(chart, v, kOwn); }, 0x2119B},
      {"charts of the same SFC type", [&](GenIdVector* v) { return gen_Y5ChartsWithSameSfcTypeGet(chart, v, kOwn); },
       0x2119E},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The first step of the walk fails, before a block has been delivered. The injection is reset
    // at the end of the round, so that the next case arms its own.
    quassel_ctl_FailCall("tms_PcLinkNextWithFilter", 1, RES_NO_MEMORY);
    GenIdVector v;
    tvtest::Word w = read(k.call(&v));
    EXPECT_EQ(w.id, RES_NO_MEMORY);
    EXPECT_EQ(w.location, 10);
    EXPECT_EQ(w.function, k.function);
    quassel_ctl_Reset();
  }
}

TEST_F(CompileScope, TheTasksOfABlockAreListedOnceEvenInManyRunSequences) {
  const std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "RUNS");
  const std::uint64_t block = tvtest::makeBlock(chart, type, "B");
  const std::uint64_t cycle = tvtest::taskOf(y5.program, "CYCLE");
  const std::uint64_t fast = tvtest::taskOf(y5.program, "TIMED_100MS");
  // The group is a runtime group below TIMED_100MS, yet it is expected as an entry of its own
  // beside that task and is not folded into it.
  const std::uint64_t group = tvtest::makeGroup(fast);
  // 300 run-sequence elements: more than a fixed table of 256 would hold.
  for (int i = 0; i < 300; ++i) tvtest::runIn(i % 3 == 0 ? cycle : i % 3 == 1 ? fast : group, block);

  GenIdVector tasks;
  // The 300 elements fall to the three in turn, 100 each: i = 0 runs in cycle, 1 in fast, 2 in
  // group, 3 in cycle again. The list must shrink to three ids in that order.
  ASSERT_EQ(read(gen_Y5Tasks4BlockGet(block, &tasks, kOwn)).id, RES_OK);
  EXPECT_EQ(idsOf(tasks), (Ids{cycle, fast, group}));

  // The vector goes in with three tasks from the call before, so the size of 0 below shows that it
  // is emptied although the object is refused.
  tvtest::Word w = read(gen_Y5Tasks4BlockGet(chart, &tasks, kOwn));
  EXPECT_EQ(w.id, 0x10016u) << "a chart is no block";
  EXPECT_EQ(w.location, 5);
  EXPECT_EQ(tasks.Size(), 0) << "emptied first";
}

TEST_F(CompileScope, TheLastLoadedTasksPassOverATaskThatIsGone) {
  const std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "LOADED");
  const std::uint64_t block = tvtest::makeBlock(chart, type, "B");
  const std::uint64_t cycle = tvtest::taskOf(y5.program, "CYCLE");
  const std::uint64_t slow = tvtest::taskOf(y5.program, "TIMED_1S");
  const std::uint64_t gone = tvtest::makeTask(y5.program);
  // The cycle task stands here twice to show that a repeated task is listed once, and the gone
  // task stands between the two so that passing it over must not end the walk.
  const std::uint64_t loadedTasks[] = {cycle, gone, cycle, slow};
  std::uint16_t number = 60;
  for (std::uint64_t task : loadedTasks) {
    // Every element runs in the cycle task, whatever task its mapping object records. Finding
    // TIMED_1S in the result therefore proves that the answer comes from lastTask and not from the
    // current run sequence.
    const std::uint64_t element = tvtest::runIn(cycle, block);
    // The element's mapping object records the task it was last loaded into.
    const std::uint64_t mapped = tvtest::makeY5Block(y5.program, OK_Y5_FB, number++, element);
    patch(mapped, [&](void* r) { talvex::rec::run_seq_elem_mapped::lastTask.set(r, task); });
  }
  tvtest::runIn(cycle, block);  // an element without mapping object
  {
    tvtest::Tx tx;
    // Deleted only after its id was written into a mapping object, so that record now names a task
    // that no longer exists.
    ASSERT_EQ(read(tms_ObjectDelete(tx.h(), gone)).id, 0u);
    tx.commit();
  }
  GenIdVector tasks;
  ASSERT_EQ(read(gen_Y5lastLoadedTaskIdGet(block, &tasks, kOwn)).id, RES_OK);
  // From the recorded tasks cycle, gone, cycle, slow remain cycle and slow: the deleted one is
  // dropped without an error and the second cycle is not repeated.
  EXPECT_EQ(idsOf(tasks), (Ids{cycle, slow}));
}

TEST_F(CompileScope, ConnectionNumbersAreWrittenOnBothSidesSwappedOnThePartner) {
  const tvtest::Y5Plant other = tvtest::makeY5Plant();
  namespace cfg = talvex::rec::ik_config;
  namespace obj = talvex::rec::ik_object;
  namespace end = talvex::rec::ik_connection;
  // First under the program: a configuration whose partner is gone (the
  // store answers 195 for it below).
  const std::uint64_t lone = makeUnder(OK_IK_CONFIG, cfg::kSize, LK_IK_CONFIG, y5.program);
  // Each side gets a chain of configuration, object and connection end, because the numbers have
  // to reach all three levels. Only the two configurations are linked as partners; objects and
  // ends are reached through them.
  const std::uint64_t own = makeUnder(OK_IK_CONFIG, cfg::kSize, LK_IK_CONFIG, y5.program);
  const std::uint64_t ownObject = makeUnder(OK_IK_OBJECT, obj::kSize, LK_IK_OBJECT, own);
  const std::uint64_t ownEnd = makeUnder(OK_IK_CONNECTION, end::kSize, LK_IK_CONNECTION, ownObject);
  const std::uint64_t partner = makeUnder(OK_IK_CONFIG, cfg::kSize, LK_IK_CONFIG, other.program);
  const std::uint64_t partnerObject = makeUnder(OK_IK_OBJECT, obj::kSize, LK_IK_OBJECT, partner);
  const std::uint64_t partnerEnd = makeUnder(OK_IK_CONNECTION, end::kSize, LK_IK_CONNECTION, partnerObject);
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(tms_InverseLinkSet(tx.h(), ILK_IK_PARTNER, own, partner)).id, 0u);
    tx.commit();
  }
  // A controller without any configuration, so no configuration of the first controller has its
  // partner there.
  const std::uint64_t third = tvtest::makeY5Plant().plant.cpu;
  const Ids touched{lone, own, ownObject, ownEnd, partner, partnerObject, partnerEnd};
  std::vector<std::vector<std::uint8_t>> before;
  // Whole records are kept and not just the number fields, so that the call without a common pair
  // is caught if it changes any byte of them.
  for (std::uint64_t id : touched) before.push_back(tvtest::recordBytes(id));
  // The look-up to fail is counted before FailCall is entered, since arguments are evaluated
  // first; the counting run therefore cannot use up the injection. The failing look-up is the one
  // for the lone configuration, which stands first under the program.
  quassel_ctl_FailCall("tms_InverseLinkGet", firstPartnerLookUp(y5.plant.cpu, third), TMS_INVERSE_NO_PARTNER);
  ASSERT_EQ(read(gen_Y5HadrelIdsUpdate(y5.plant.cpu, third, 5, 9, kOwn)).id, RES_OK) << "no common pair";
  quassel_ctl_Reset();
  for (std::size_t i = 0; i < touched.size(); ++i) EXPECT_EQ(tvtest::recordBytes(touched[i]), before[i]) << i;

  // Counted again for this pair of controllers, because the number of store calls needed to find
  // the programs belongs to the pair and need not equal that of the call above.
  quassel_ctl_FailCall("tms_InverseLinkGet", firstPartnerLookUp(y5.plant.cpu, other.plant.cpu),
                      TMS_INVERSE_NO_PARTNER);
  const tvtest::Word w = read(gen_Y5HadrelIdsUpdate(y5.plant.cpu, other.plant.cpu, 5, 9, kOwn));
  quassel_ctl_Reset();
  ASSERT_EQ(w.id, RES_OK) << "a configuration whose partner is gone is passed over";
  tvtest::Tx tx(TM_READ);
  // Reads the numbers at fixed byte offsets and not through the record accessors, so a shifted
  // field layout shows up here. The copy through memcpy is needed because offsets such as 173 and
  // 171 are odd and must not be read through a 16-bit pointer.
  auto u16 = [&](std::uint64_t id, std::size_t at) {
    const void* r = nullptr;
    EXPECT_EQ(read(tms_ObjectRead(tx.h(), id, &r)).id, 0u);
    std::uint16_t v = 0;
    std::memcpy(&v, static_cast<const std::uint8_t*>(r) + at, 2);
    return v;
  };
  // firstAt is the offset of a side's own number and secondAt that of its counterpart. The call
  // passes 5 and 9: the own configuration then holds 5 at 173 and 9 at 171, its partner 9 at 173
  // and 5 at 171. In the two IK objects the same pair lies at 252 and 250.
  struct Case {
    const char* what;
    std::uint64_t id;
    std::size_t firstAt, secondAt;
    std::uint16_t first, second;
  };
  const Case cases[] = {
      {"own configuration", own, 173, 171, 5, 9},   {"own object", ownObject, 252, 250, 5, 9},
      {"own end", ownEnd, 173, 171, 5, 9},          {"partner configuration", partner, 173, 171, 9, 5},
      {"partner object", partnerObject, 252, 250, 9, 5}, {"partner end", partnerEnd, 173, 171, 9, 5},
      {"configuration without partner", lone, 173, 171, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(u16(c.id, c.firstAt), c.first);
    EXPECT_EQ(u16(c.id, c.secondAt), c.second);
  }
}

TEST_F(CompileScope, ConnectionNumbersAreRefusedWhereAPartnerCannotBeFollowed) {
  namespace cfg = talvex::rec::ik_config;
  // One row sets up the configuration that stands first under the program and the answer to its
  // partner look-up. A second configuration with a sound partner stands behind it in every row, so
  // the row shows whether the update goes on or stops at the first one.
  struct Case {
    const char* what;
    bool linked;        // the first configuration has a partner
    bool partnerPlaced;  // that partner stands under a program
    std::uint32_t injected;  // the first partner look-up answers this (0: as stored)
    std::uint32_t id;
    std::uint16_t location;
  };
  // The rows with an injected answer all have a linked and placed partner, so that the injected
  // answer alone decides the outcome. The refusals differ in location: 22 for a wrong link, 21 for
  // a partner without a program and 23 for a failed look-up.
  const Case cases[] = {
      {"no partner linked: passed over", false, false, 0, RES_OK, 0},
      {"a link that is no partner link", true, true, TMS_INVERSE_NONE, RES_INVALID_VALUE, 22},
      {"a partner under no program", true, false, 0, TMS_NO_PARENT, 21},
      {"a failed look-up of the partner", true, true, RES_NO_MEMORY, RES_NO_MEMORY, 23},
      {"a partner that is gone", true, true, TMS_INVERSE_NO_PARTNER, RES_OK, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first configuration of the program, then the pair.
    const tvtest::Y5Plant mine = tvtest::makeY5Plant(), other = tvtest::makeY5Plant();
    // Must be created before the pair: the injection hits the first partner look-up, and that has
    // to be the one for this configuration.
    const std::uint64_t first = makeUnder(OK_IK_CONFIG, cfg::kSize, LK_IK_CONFIG, mine.program);
    const std::uint64_t own = makeUnder(OK_IK_CONFIG, cfg::kSize, LK_IK_CONFIG, mine.program);
    const std::uint64_t partner = makeUnder(OK_IK_CONFIG, cfg::kSize, LK_IK_CONFIG, other.program);
    {
      tvtest::Tx tx;
      ASSERT_EQ(read(tms_InverseLinkSet(tx.h(), ILK_IK_PARTNER, own, partner)).id, 0u);
      if (c.linked) {
        std::uint64_t firstPartner = 0;
        // Created with the other program as parent but not yet linked below it. Unless the next
        // step inserts the link, the way from the partner up to its program ends in TMS_NO_PARENT.
        ASSERT_EQ(read(tms_ObjectCreate(tx.h(), OK_IK_CONFIG, cfg::kSize, other.program, &firstPartner)).id, 0u);
        if (c.partnerPlaced) {
          ASSERT_EQ(read(tms_PcLinkInsert(tx.h(), LK_IK_CONFIG, firstPartner, 0, other.program, 0)).id, 0u);
        }
        ASSERT_EQ(read(tms_InverseLinkSet(tx.h(), ILK_IK_PARTNER, first, firstPartner)).id, 0u);
      }
      tx.commit();
    }
    // Taken after the links are committed, so that a difference found later comes from the update
    // alone.
    const std::vector<std::uint8_t> ownBefore = tvtest::recordBytes(own);
    if (c.injected)
      quassel_ctl_FailCall("tms_InverseLinkGet", firstPartnerLookUp(mine.plant.cpu, other.plant.cpu), c.injected);
    const tvtest::Word w = read(gen_Y5HadrelIdsUpdate(mine.plant.cpu, other.plant.cpu, 5, 9, kOwn));
    quassel_ctl_Reset();
    EXPECT_EQ(w.id, c.id);
    // The location is compared for refusals only; a result of RES_OK has no place of failure to
    // check, and its rows carry a filler 0.
    if (c.id != RES_OK) {
      EXPECT_EQ(w.location, c.location);
    }
    // A refusal writes nothing; passed over, the pair behind gets its numbers.
    if (c.id == RES_OK) {
      EXPECT_NE(tvtest::recordBytes(own), ownBefore);
    } else {
      // The refusal comes at the first configuration, and the pair behind it must be left byte for
      // byte as it was, although it could have been numbered on its own.
      EXPECT_EQ(tvtest::recordBytes(own), ownBefore);
    }
  }
}

TEST_F(CompileScope, TheEnvironmentAttributeDecidesTheSmartCheck) {
  // The host identifies an object by six numbers. The same six are used to put the project's
  // object into the host and to fetch it again, so both calls mean one object.
  const std::int32_t envOd[6] = {SRV_OD_TYPE_PROJECT, static_cast<std::int32_t>(y5.plant.project), 0, 0, 0, 0};
  std::int32_t out = -1;
  tvtest::Word w = read(gen_CheckForSmartEnv(y5.plant.cpu, &out, kOwn));
  EXPECT_EQ(w.id, 0x2014Eu) << "no automation object of the environment";
  EXPECT_EQ(w.location, 15);
  // The variable started at -1, so the 0 was written by the call, even though the call failed.
  EXPECT_EQ(out, 0);

  // The object now exists but its attribute has not been set. That is no longer an error: the call
  // succeeds and answers 0, unlike the missing object above.
  ASSERT_EQ(host_ctl_ObjectPut(1, envOd, "ENV"), 0);
  out = -1;
  ASSERT_EQ(read(gen_CheckForSmartEnv(y5.plant.cpu, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(out, 0) << "the attribute cannot be read";

  AUTOBJECT env = AUTGetObject(envOd[0], envOd[1], 0, 0, 0, 0);
  ASSERT_NE(env, nullptr);
  // The value 5 shows that any nonzero attribute is turned into 1 and not passed through. The 0
  // comes second, so it also shows that the answer follows a change of the attribute and is not
  // kept from the call before.
  for (std::int32_t value : {5, 0}) {
    ASSERT_EQ(AUTSetLongAttribute(env, 8226, value), 0);
    out = -1;
    ASSERT_EQ(read(gen_CheckForSmartEnv(y5.plant.cpu, &out, kOwn)).id, RES_OK);
    EXPECT_EQ(out, value ? 1 : 0) << value;
  }
  AUTReleaseObject(env);
}

TEST_F(CompileScope, TasksAndCommunicationObjectsAreRecognised) {
  const std::uint64_t cycle = tvtest::taskOf(y5.program, "CYCLE");
  const std::uint64_t group = tvtest::makeGroup(cycle);
  // The two FCs differ only in the object they belong to, a task or a runtime group. Their
  // expected answers, 1 and 0, therefore come from following the FC to its owner, as the FC kind
  // itself is the same.
  const std::uint64_t taskFc = tvtest::makeY5Block(y5.program, OK_Y5_FC, 70, cycle);
  const std::uint64_t groupFc = tvtest::makeY5Block(y5.program, OK_Y5_FC, 71, group);
  // The two DBs differ in block number and kind; it is the kind, 3 or 4, that separates a DB that
  // is no communication object from one that is.
  const std::uint64_t db3 = tvtest::makeY5Db(y5.program, 30, 3);
  const std::uint64_t db4 = tvtest::makeY5Db(y5.program, 31, 4);
  const std::uint64_t config = makeUnder(OK_IK_CONFIG, talvex::rec::ik_config::kSize, LK_IK_CONFIG, y5.program);
  struct Case {
    const char* what;
    std::function<std::uint64_t(std::int32_t*)> call;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"task", [&](std::int32_t* o) { return gen_ObjectIsAsTask(cycle, o, kOwn); }, 1},
      {"runtime group", [&](std::int32_t* o) { return gen_ObjectIsAsTask(group, o, kOwn); }, 0},
      {"FC of a task", [&](std::int32_t* o) { return gen_ObjectIsAsTask(taskFc, o, kOwn); }, 1},
      {"FC of a group", [&](std::int32_t* o) { return gen_ObjectIsAsTask(groupFc, o, kOwn); }, 0},
      {"DB kind 3", [&](std::int32_t* o) { return gen_ObjectIsIkObject(db3, o, kOwn); }, 0},
      {"DB kind 4", [&](std::int32_t* o) { return gen_ObjectIsIkObject(db4, o, kOwn); }, 1},
      {"configuration", [&](std::int32_t* o) { return gen_ObjectIsIkObject(config, o, kOwn); }, 1},
      {"task as communication", [&](std::int32_t* o) { return gen_ObjectIsIkObject(cycle, o, kOwn); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set to a value that is neither answer, so that a call which leaves the output untouched
    // fails the comparison for 0 as well as for 1.
    std::int32_t out = -1;
    ASSERT_EQ(read(c.call(&out)).id, RES_OK);
    EXPECT_EQ(out, c.expected);
  }
}

TEST_F(CompileScope, TheProductAndIdentityChecksAnswerForTheProgram) {
  std::int32_t out = -1;
  ASSERT_EQ(read(gen_CheckForOstra(y5.plant.cpu, &out, kOwn)).id, RES_OK);
  EXPECT_EQ(out, 1) << "a controller of a Y5 family";
  const std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "CHK");
  out = -1;
  // A refused object still gets a defined answer: the output goes from -1 to 0 along with the
  // error.
  tvtest::Word w = read(gen_CheckForOstra(chart, &out, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 11);
  EXPECT_EQ(out, 0);

  // Description: low 16 bits the type kind (0 any), bits 17.. the number of
  // parameter types (0 any).
  ASSERT_EQ(read(gen_BlockTypeIdentityCheck(y5.plant.cpu, 0, kOwn)).id, RES_OK);
  // 100 << 17 is 13107200. Its low 16 bits are 0, which leaves the type kind open, so the count of
  // 100 parameter types is the only condition and no type meets it.
  w = read(gen_BlockTypeIdentityCheck(y5.plant.cpu, 100 << 17, kOwn));
  EXPECT_EQ(w.id, RES_TYPE_NOT_FOUND) << "no type has 100 parameter types";
  EXPECT_EQ(w.location, 11);
  EXPECT_EQ(w.function, 0x2000A);
}

TEST_F(CompileScope, TheCompileRunningFlagAndTheChartStampAreKeptByTheServer) {
  const std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "STAMPED");
  std::int32_t running = -1;
  ASSERT_EQ(read(gen_FCompileRunningGet(chart, &running, kOwn)).id, RES_OK);
  EXPECT_EQ(running, 0) << "never set";
  ASSERT_EQ(read(gen_FCompileRunningSet(y5.plant.cpu, 1, kOwn)).id, RES_OK);
  ASSERT_EQ(read(gen_FCompileRunningGet(chart, &running, kOwn)).id, RES_OK);
  EXPECT_EQ(running, 1) << "one flag per program, set from the CPU, read from a chart";
  {
    tvtest::Tx tx;
    // The chart leads to the same program flag as the CPU does. Since the caller's transaction is
    // aborted, the 0 written here must not survive, and the read below still finds the 1 set
    // before.
    ASSERT_EQ(read(gen_FCompileRunningSet(chart, 0, tx.h())).id, RES_OK);
    tx.abort();
  }
  ASSERT_EQ(read(gen_FCompileRunningGet(y5.program, &running, kOwn)).id, RES_OK);
  EXPECT_EQ(running, 1) << "an aborted set changes nothing";
  tvtest::Word w = read(gen_FCompileRunningSet(y5.plant.project, 1, kOwn));
  EXPECT_EQ(w.id, 0x50046u) << "a project has no program";
  EXPECT_EQ(w.location, 3);

  ASSERT_EQ(read(gen_Y5ChartTimeStampSet(chart, 1234, kOwn)).id, RES_OK);
  {
    tvtest::Tx tx(TM_READ);
    // Both start at 0, so the 1234 and the form 1 checked below were read from the stamp that the
    // generator call stored.
    std::int32_t value = 0, form = 0;
    ASSERT_EQ(read(srv_Y5ChartTimeStampGet(tx.h(), chart, &value, &form)).id, 0u);
    EXPECT_EQ(value, 1234);
    EXPECT_EQ(form, 1);
  }
  w = read(gen_Y5ChartTimeStampSet(y5.plant.cpu, 1, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CHART);
  EXPECT_EQ(w.location, 3);
}

TEST_F(CompileScope, TheChartsThatDependOnAnObjectAreAppendedBehindWhatTheVectorHeld) {
  const std::uint64_t first = tvtest::makeChart(y5.plant.cpu, "USER1");
  const std::uint64_t b1 = tvtest::makeBlock(first, type, "B1");
  // A second block of the same type on the same chart. Looking up the type reaches USER1 through
  // both blocks, and the chart must still be listed once.
  tvtest::makeBlock(first, type, "B2");
  const std::uint64_t second = tvtest::makeChart(y5.plant.cpu, "USER2");
  tvtest::makeBlock(second, type, "B3");
  const std::uint64_t cycle = tvtest::taskOf(y5.program, "CYCLE");
  struct Case {
    const char* what;
    std::uint64_t object;
    Ids appended;
  };
  const Case cases[] = {
      {"a block type: each chart with its blocks once", type, {first, second}},
      {"a block: its chart", b1, {first}},
      {"a chart: itself", second, {second}},
      {"a task: none", cycle, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GenIdVector charts;
    // This call appends, unlike the block and task collections that empty the vector first, so a
    // caller can gather the charts of several objects. The 5 has to stay in front in every case,
    // also when nothing is added.
    charts.Add(5);  // kept
    ASSERT_EQ(read(gen_Y5ChartIdsDependsOnObjectGet(c.object, &charts, kOwn)).id, RES_OK);
    Ids expected{5};
    expected.insert(expected.end(), c.appended.begin(), c.appended.end());
    EXPECT_EQ(idsOf(charts), expected);
  }
}

// Whether an object carries an alteration flag, read in a transaction.
bool flagged(std::uint16_t t, std::uint64_t object, std::int32_t flag) {
  // With -1 as the start, a failed read counts as not flagged and is reported by the EXPECT as
  // well.
  std::int32_t set = -1;
  EXPECT_EQ(read(tms_AlterationFlagGet(t, object, flag, &set)).id, 0u);
  return set == 1;
}

TEST_F(CompileScope, TheTaskAlterationMarksEveryRunOfTheChartsThatDependOnTheObject) {
  const std::uint64_t cycle = tvtest::taskOf(y5.program, "CYCLE");
  const std::uint64_t fast = tvtest::taskOf(y5.program, "TIMED_100MS");
  // A second type for the block on TA_OTHER, so that marking by the fixture's type must leave that
  // block's run alone.
  const std::uint64_t other = tvtest::makeBlockType(y5.plant.cpu, "OT", {{"IN", SRV_DT_INT}}, {});
  const std::uint64_t outer = tvtest::makeChart(y5.plant.cpu, "TA_OUTER");
  const std::uint64_t a = tvtest::makeBlock(outer, type, "A");
  const std::uint64_t inner = tvtest::makeChart(y5.plant.cpu, "TA_INNER", outer);
  const std::uint64_t c = tvtest::makeBlock(inner, type, "C");
  const std::uint64_t b = tvtest::makeBlock(tvtest::makeChart(y5.plant.cpu, "TA_OTHER"), other, "B");
  const tvtest::SfcChart sfc = tvtest::makeSfcChart(y5.plant.cpu, "TA_SFC");
  // Block A runs in two tasks and has to be marked in both, while C sits in the nested chart. An
  // SFC chart has no run of its own here: it is its body that is run, in s1.
  const std::uint64_t a1 = tvtest::runIn(cycle, a), a2 = tvtest::runIn(fast, a), c1 = tvtest::runIn(fast, c);
  const std::uint64_t b1 = tvtest::runIn(cycle, b), s1 = tvtest::runIn(cycle, sfc.body);
  const Ids elements{a1, a2, c1, b1, s1};
  tvtest::resetAlterations(y5.plant.cpu);  // the making above is no change
  struct Case {
    const char* what;
    std::uint64_t object;
    Ids marked;
  };
  const Case cases[] = {
      {"a chart: its blocks and those of its nested chart", outer, {a1, a2, c1}},
      {"a block type: the charts of its blocks", type, {a1, a2, c1}},
      {"a block: its chart", b, {b1}},
      {"an SFC chart: the runs of its body", sfc.chart, {s1}},
      {"a task: no chart depends on it", cycle, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    tvtest::Tx tx;  // the caller's, aborted after the look
    ASSERT_EQ(read(gen_AlterationOnTaskForChartsSet(k.object, tx.h())).id, RES_OK);
    // All five elements are checked in each case and not just the expected ones, so a mark too
    // many fails the case just like a missing one.
    for (std::uint64_t element : elements) {
      const bool expected = std::find(k.marked.begin(), k.marked.end(), element) != k.marked.end();
      EXPECT_EQ(flagged(tx.h(), element, SRV_TASK_ALTERATION_FLAG), expected) << element;
    }
  }

  // In its own transaction the marks are committed; the reset after a
  // generation clears them.
  ASSERT_EQ(read(gen_AlterationOnTaskForChartsSet(b, kOwn)).id, RES_OK);
  {
    tvtest::Tx tx(TM_READ);
    EXPECT_TRUE(flagged(tx.h(), b1, SRV_TASK_ALTERATION_FLAG));
    EXPECT_FALSE(flagged(tx.h(), a1, SRV_TASK_ALTERATION_FLAG));
  }
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(tms_AlterationFlagsResetAll(tx.h(), y5.program)).id, 0u);
    // Read inside the transaction that did the reset. It is not committed, so the mark on b1 is
    // still in the store afterwards; the checks that follow look at a1.
    EXPECT_FALSE(flagged(tx.h(), b1, SRV_TASK_ALTERATION_FLAG));
  }

  // A mark refused half-way leaves none behind.
  quassel_ctl_FailCall("tms_AlterationFlagSet", 2, RES_NO_MEMORY);
  // The chart has three runs to mark. The first mark is set, the second is refused, and the call
  // must roll back its own transaction so that a1, found unmarked above, is unmarked again.
  tvtest::Word w = read(gen_AlterationOnTaskForChartsSet(outer, kOwn));
  EXPECT_EQ(w.id, RES_NO_MEMORY);
  EXPECT_EQ(w.location, 3);
  EXPECT_EQ(w.function, 0x21199);
  {
    tvtest::Tx tx(TM_READ);
    EXPECT_FALSE(flagged(tx.h(), a1, SRV_TASK_ALTERATION_FLAG)) << "the first mark was undone";
  }
  w = read(gen_AlterationOnTaskForChartsSet(0, kOwn));
  EXPECT_EQ(w.id, RES_NOT_FOUND);
  EXPECT_EQ(w.location, 3);
}

TEST_F(CompileScope, TheDriverWizardRunsWhenADriverChartChanged) {
  const std::uint64_t drivers = tvtest::makeFamily(y5.plant.cpu, "DRIVER");
  // The type belongs to the DRIVER family, and this makes the chart that holds its block a driver
  // chart. The block P on the other chart uses the fixture's type, which is in no such family.
  const std::uint64_t driverType = tvtest::makeBlockType(y5.plant.cpu, "DRV_T", {{"IN", SRV_DT_INT}}, {}, 1, drivers);
  const std::uint64_t d = tvtest::makeBlock(tvtest::makeChart(y5.plant.cpu, "DRV"), driverType, "D");
  const std::uint64_t run = tvtest::runIn(tvtest::taskOf(y5.program, "CYCLE"), d);
  const std::uint64_t p = tvtest::makeBlock(tvtest::makeChart(y5.plant.cpu, "PLAIN"), type, "P");
  tvtest::resetAlterations(y5.plant.cpu);  // the making above is no change
  auto wizard = [&] {
    std::int32_t out = -1;
    EXPECT_EQ(read(gen_Y5DriverWizardRelevantDifferencesCheck(y5.plant.cpu, &out, kOwn)).id, RES_OK);
    return out;
  };
  struct Step {
    const char* what;
    std::uint64_t object;
    std::int32_t flag;
    bool on;
    std::int32_t expected;
  };
  // The steps build on each other and flags stay set until a step clears them. P is still marked
  // when the run's flag is cleared, so the 0 expected there again shows that a change outside the
  // driver charts does not count.
  const Step steps[] = {
      {"nothing changed", 0, 0, false, 0},
      {"a block outside the driver charts changed", p, 0, true, 0},
      {"the driver block's run changed", run, 1, true, 1},
      {"the run is generated again", run, 1, false, 0},
      {"the driver block changed", d, 24, true, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // An object of 0 means that the step changes nothing and just asks.
    if (s.object) tvtest::setAlterationFlag(s.object, s.flag, s.on);
    EXPECT_EQ(wizard(), s.expected);
  }

  // A failed check leaves the answer at 1.
  std::int32_t out = 0;
  // A block is passed where a CPU is required. The output starts at 0 here, so the 1 checked below
  // was set by the failing call and is not left over from the last step.
  tvtest::Word w = read(gen_Y5DriverWizardRelevantDifferencesCheck(d, &out, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 2);
  EXPECT_EQ(out, 1);
  morrin_ctl_FailCall("srv_DriverWizardRelevantDifferencesCheck", 1, RES_NO_MEMORY);
  out = 0;
  w = read(gen_Y5DriverWizardRelevantDifferencesCheck(y5.plant.cpu, &out, kOwn));
  EXPECT_EQ(w.id, RES_NO_MEMORY);
  EXPECT_EQ(w.location, 5);
  EXPECT_EQ(out, 1);
}

// A structured parameter of n INT elements compiled at byte 10 onward of a
// parameter DB (n * 2 bytes), held by an element of a pool DB.
void compileStructure(std::uint64_t para, std::uint64_t elementType, int n, std::uint64_t paraDb,
                      std::uint64_t pool) {
  // For n = 3 the elements lie at bytes 10, 12 and 14 of the parameter DB. The expected capacity
  // is 6 bytes and not 16, so it is measured over the structure itself and not from the start of
  // the DB.
  const std::vector<std::uint64_t> elements = tvtest::makeStructure(para, elementType, n);
  tvtest::Tx tx;
  std::uint64_t made = 0;
  for (std::size_t i = 0; i < elements.size(); ++i)
    ASSERT_EQ(read(srv_Y5DbElementCreate(tx.h(), paraDb, elements[i], static_cast<std::uint16_t>(10 + 2 * i), &made)).id,
              0u);
  // The element in the pool DB ties the parameter to that pool, and it is through such elements
  // that a pool can learn which structures it has to hold.
  ASSERT_EQ(read(srv_Y5DbElementCreate(tx.h(), pool, para, 0, &made)).id, 0u);
  tx.commit();
}

TEST_F(CompileScope, StructPoolDbsGrowToTheStructuresThatTravelBetweenControllers) {
  const tvtest::Y5Plant b = tvtest::makeY5Plant();
  std::uint64_t elementType = 0;
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(tvtest::addParaType(tx.h(), type, "ELEM", 1, SRV_DT_INT, 0, nullptr, &elementType)).id, 0u);
    tx.commit();
  }
  const std::uint64_t sendType =
      tvtest::makeBlockType(y5.plant.cpu, "SEND_T", {{"LOCAL", SRV_DT_STRUCT}}, {{"OUT", SRV_DT_STRUCT}});
  const std::uint64_t rcvType = tvtest::makeBlockType(b.plant.cpu, "RCV_T", {{"IN", SRV_DT_STRUCT}}, {});
  const std::uint64_t sender = tvtest::makeBlock(tvtest::makeChart(y5.plant.cpu, "SENDS"), sendType, "S");
  const std::uint64_t receiver = tvtest::makeBlock(tvtest::makeChart(b.plant.cpu, "RECEIVES"), rcvType, "R");
  const std::uint64_t out = tvtest::paraOf(sender, "OUT"), local = tvtest::paraOf(sender, "LOCAL");
  const std::uint64_t in = tvtest::paraOf(receiver, "IN");
  auto structPool = [](std::uint64_t program, std::uint16_t number, std::uint16_t dataType) {
    const std::uint64_t pool = tvtest::makeY5Db(program, number, 2);
    // The pool starts with an element size of 4 bytes, smaller than the structures placed in it,
    // so that growth to 6 or 8 can be seen. The data type decides whether the update touches the
    // pool at all.
    patch(pool, [&](void* w) {
      talvex::rec::y5_db::elemDataType.set(w, dataType);
      talvex::rec::y5_db::elementSize43.set(w, 4);
    });
    return pool;
  };
  const std::uint64_t paraDbA = tvtest::makeY5Db(y5.program, 30), paraDbB = tvtest::makeY5Db(b.program, 30);
  const std::uint64_t poolA = structPool(y5.program, 20, SRV_DT_STRUCT);
  const std::uint64_t intPool = structPool(y5.program, 21, SRV_DT_INT);
  const std::uint64_t poolB = structPool(b.program, 20, SRV_DT_STRUCT);
  compileStructure(out, elementType, 3, paraDbA, poolA);    // 6 bytes, sent
  compileStructure(local, elementType, 5, paraDbA, poolA);  // 10 bytes, stays in its controller
  compileStructure(in, elementType, 4, paraDbB, poolB);     // 8 bytes, received
  {
    tvtest::Tx tx;
    std::uint64_t sending = 0;
    // The connection makes the 6-byte output and the 8-byte input travel between the controllers.
    // LOCAL stays unconnected, and its 10 bytes would win if the update simply took the largest
    // structure in the pool.
    ASSERT_EQ(read(srv_ConnectionCreate(tx.h(), out, in, SRV_CONN_IK, &sending)).id, 0u);
    tx.commit();
  }
  const std::uint64_t intSender = tvtest::paraOf(tvtest::makeBlock(tvtest::makeChart(y5.plant.cpu, "INTS"), sendType,
                                                                   "S2"),
                                                 "OUT");
  compileStructure(intSender, elementType, 7, paraDbA, intPool);  // a pool of another data type
  // Taken after the 14-byte structure was placed in the INT pool, so only the two updates could
  // still change the record.
  const std::vector<std::uint8_t> intPoolBefore = tvtest::recordBytes(intPool);

  auto sizeAndState = [](std::uint64_t pool) {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(read(tms_ObjectRead(tx.h(), pool, &r)).id, 0u);
    std::int32_t state = -1;
    EXPECT_EQ(read(srv_StatesGet(tx.h(), pool, &state)).id, 0u);
    return std::pair<std::uint16_t, std::int32_t>{talvex::rec::y5_db::elementSize43.get(r), state};
  };
  // A failed capacity read changes nothing.
  morrin_ctl_FailCall("srv_Y5StructDataCapacityGet", 1, RES_NO_MEMORY);
  tvtest::Word w = read(gen_Y5StructPoolDBsWithIkRessourceUpdate(y5.plant.cpu, kOwn));
  EXPECT_EQ(w.id, RES_NO_MEMORY);
  EXPECT_EQ(w.location, 10);
  // Size and state are both as before the call, which rules out a pool that is marked as changed
  // without having grown.
  EXPECT_EQ(sizeAndState(poolA), (std::pair<std::uint16_t, std::int32_t>{4, 0}));

  // The update works for one controller at a time, so each end of the connection needs its own
  // call. Pool A ends at 6 and pool B at 8, each after the structure on its own side.
  ASSERT_EQ(read(gen_Y5StructPoolDBsWithIkRessourceUpdate(y5.plant.cpu, kOwn)).id, RES_OK);
  ASSERT_EQ(read(gen_Y5StructPoolDBsWithIkRessourceUpdate(b.plant.cpu, kOwn)).id, RES_OK);
  EXPECT_EQ(sizeAndState(poolA), (std::pair<std::uint16_t, std::int32_t>{6, 3})) << "the sent structure, not the local one";
  EXPECT_EQ(sizeAndState(poolB), (std::pair<std::uint16_t, std::int32_t>{8, 3})) << "the received structure";
  EXPECT_EQ(tvtest::recordBytes(intPool), intPoolBefore);

  w = read(gen_Y5StructPoolDBsWithIkRessourceUpdate(sender, kOwn));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 2);
}

TEST_F(CompileScope, TheChartsOfAnSfcTypeComeOnceEach) {
  const std::uint64_t sfcType = tvtest::makeSfcType(y5.plant.cpu, "SFC_T");
  const std::uint64_t otherType = tvtest::makeSfcType(y5.plant.cpu, "SFC_U");
  const std::uint64_t first = tvtest::makeChart(y5.plant.cpu, "SAME1");
  tvtest::makeBlock(first, type, "PLAIN");
  tvtest::makeBlock(first, sfcType, "I1");
  tvtest::makeBlock(first, sfcType, "I3", 0, 40, 1);
  // This chart has no SFC block itself, only its nested chart has one. Asked about the holder, the
  // call finds the type through the nested chart, but the answer lists the nested chart and not
  // the holder.
  const std::uint64_t holder = tvtest::makeChart(y5.plant.cpu, "SAME2");
  const std::uint64_t nested = tvtest::makeChart(y5.plant.cpu, "SAME3", holder);
  tvtest::makeBlock(nested, sfcType, "I2");
  const std::uint64_t lone = tvtest::makeChart(y5.plant.cpu, "LONE");
  tvtest::makeBlock(lone, otherType, "U1");
  const std::uint64_t plain = tvtest::makeChart(y5.plant.cpu, "NOSFC");
  tvtest::makeBlock(plain, type, "P");
  // The charts of the type in key order, each once though the type has three
  // blocks, two of them on one chart.
  const Ids both{first, nested};
  struct Case {
    const char* what;
    std::uint64_t chart;
    Ids charts;
  };
  const Case cases[] = {
      {"a chart with an instance", first, both},
      {"a chart whose nested chart holds the instance", holder, both},
      {"the only instance of its type", lone, {lone}},
      {"no SFC instance", plain, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    GenIdVector charts;
    // Must be gone even for the chart without an SFC instance, where the expected list is empty.
    charts.Add(9);  // emptied first
    ASSERT_EQ(read(gen_Y5ChartsWithSameSfcTypeGet(k.chart, &charts, kOwn)).id, RES_OK);
    EXPECT_EQ(idsOf(charts), k.charts);
  }
  GenIdVector charts;
  tvtest::Word w = read(gen_Y5ChartsWithSameSfcTypeGet(y5.plant.cpu, &charts, kOwn));
  EXPECT_EQ(w.id, 0x10016u);
  EXPECT_EQ(w.location, 5);
  // The first read of an SFC type succeeds and the second fails, so the error has to come through
  // from the middle of the collection.
  morrin_ctl_FailCall("srv_SfcTypeGet", 2, RES_NO_MEMORY);
  w = read(gen_Y5ChartsWithSameSfcTypeGet(first, &charts, kOwn));
  EXPECT_EQ(w.id, RES_NO_MEMORY);
  EXPECT_EQ(w.location, 1);
}

TEST_F(CompileScope, SystemAndFailSafeChartsAreListedInKeyOrder) {
  const std::uint64_t cpu = y5.plant.cpu;
  // The letters in front of the chart names follow the order of creation, so key order and
  // expected order agree. This plain chart must not be listed; its block serves as the starting
  // object, from which the call has to find the CPU.
  const std::uint64_t p = tvtest::makeBlock(tvtest::makeChart(cpu, "A_PLAIN"), type, "P");
  const std::uint64_t behaviour = tvtest::makeChart(cpu, "B_BEHAVIOUR");
  std::uint64_t body = 0;
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), behaviour, &body)).id, 0u);
  }
  // The behaviour value is kept in the chart's body and not in the chart, hence the look-up of the
  // body id before it. The read transaction has ended by the time this write opens its own.
  patch(body, [](void* w) { talvex::rec::jix_body::behaviour.set(w, 1); });
  const std::uint64_t failSafeType = tvtest::makeBlockType(cpu, "F_T", {{"IN", SRV_DT_BOOL}}, {});
  // The flag is set on the block type. The chart C_FBLOCK is listed because of the type of a block
  // on it, without any change to the chart itself.
  patch(failSafeType, [](void* w) { talvex::rec::block_type::flagD.set(w, 1); });
  const std::uint64_t failSafeBlock = tvtest::makeChart(cpu, "C_FBLOCK");
  tvtest::makeBlock(failSafeBlock, failSafeType, "F");
  // A system type's block counts for the nested chart that holds it only.
  const std::uint64_t holder = tvtest::makeChart(cpu, "D_HOLDER");
  const std::uint64_t nested = tvtest::makeChart(cpu, "D_NESTED", holder);
  tvtest::makeBlock(nested, tvtest::makeBlockType(cpu, "IK_ALARM", {}, {{"ALARM", SRV_DT_BOOL}}), "AL");
  std::uint64_t system = 0;
  {
    tvtest::Tx tx;
    std::uint64_t block = 0;
    ASSERT_EQ(read(srv_Y5BlockTypeAndInstanceOfPA_CPUCreate(tx.h(), cpu, "PA_CPU", "E_SYSTEM", "PA1", "", &block)).id,
              0u);
    // Searched inside the creating transaction, because the chart E_SYSTEM is not committed yet
    // and a separate transaction could not be relied on to see it.
    ASSERT_EQ(read(tms_KeyFind(tx.h(), cpu, KK_CHART, "E_SYSTEM", nullptr, &system)).id, 0u);
    tx.commit();
  }
  GenIdVector charts;
  charts.Add(5);  // kept
  ASSERT_EQ(read(gen_Y5SystemAndFRelevantChartIdsGet(p, &charts, kOwn)).id, RES_OK);
  // The 5 stays in front, as this call appends. D_HOLDER is missing although its nested chart is
  // listed, and so is A_PLAIN, the chart the question started from.
  EXPECT_EQ(idsOf(charts), (Ids{5, behaviour, failSafeBlock, nested, system}));

  tvtest::Word w = read(gen_Y5SystemAndFRelevantChartIdsGet(object(OK_BLOCK_TYPE), &charts, kOwn));
  EXPECT_EQ(w.id, 0x50046u) << "an object of no CPU";
  EXPECT_EQ(w.location, 10);
  // A read the filter cannot make fails the walk instead of passing a chart over.
  quassel_ctl_FailCall("tms_ObjectRead", 1, RES_NO_MEMORY);
  // Location 30 marks a failure inside the walk over the charts, apart from location 10 above,
  // where no CPU was found to begin with.
  w = read(gen_Y5SystemAndFRelevantChartIdsGet(cpu, &charts, kOwn));
  EXPECT_EQ(w.id, RES_NO_MEMORY);
  EXPECT_EQ(w.location, 30);
}

}  // namespace
}  // namespace compile_scope_test
