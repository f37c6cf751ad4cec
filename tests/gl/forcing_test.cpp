// Forcing of a Y5 program's parameters: the program switches, the active
// force pool DB (free slots, layout, resets), whether a parameter can be
// forced, and the fail-safe tool's offer read from a library that is only
// inspected.
#include "support/items.h"

#include "harlune/control.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/connections.h"

#include "records/block_type.h"
#include "records/jix_body.h"
#include "records/para.h"
#include "records/para_type.h"
#include "records/y5_db.h"

namespace forcing_test {
namespace {

using tvtest::read;
namespace fs = std::filesystem;

// Builds the pool DBs, slots, attributes and compiled objects that the tests need by writing to
// the store directly. The helpers that write commit a transaction of their own, so a gl_ call made
// afterwards with TV_OWN_TRANSACTION works on stored data, and the reading helpers then look at
// what that call left.
class Forcing : public tvtest::ItemPlant {
 protected:
  void SetUp() override {
    ItemPlant::SetUp();
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), plant.cpu, &program)).id, 0u);
  }
  // A pool DB of the program: active unless said otherwise, with capacity
  // and used slots as given.
  std::uint64_t pool(std::uint16_t number, std::uint16_t capacity, std::uint16_t used, bool active = true) {
    tvtest::Tx tx;
    std::uint64_t db = 0;
    // The 2 sets a pool DB apart from an instance DB, which instanceDb makes with 0 and the block
    // it belongs to.
    EXPECT_EQ(read(srv_Y5DbCreate(tx.h(), program, number, 2, 0, &db)).id, 0u);
    void* r = nullptr;
    EXPECT_EQ(read(tms_ObjectWrite(tx.h(), db, &r)).id, 0u);
    namespace y = talvex::rec::y5_db;
    y::origin.set(r, active ? 1 : 0);
    // In a pool DB the field ownerKind carries the capacity: the layout test stores 100 here and
    // reads back slots 0 to 99.
    y::ownerKind.set(r, capacity);
    // slot() does not touch this count, so a test that adds slots must give the matching number
    // itself; free slots are not part of it.
    y::usedCount.set(r, used);
    tx.commit();
    return db;
  }
  // A slot of a pool DB forcing para (0: a free slot).
  void slot(std::uint64_t db, std::uint64_t para, std::uint16_t position) {
    tvtest::Tx tx;
    std::uint64_t element = 0;
    EXPECT_EQ(read(srv_Y5DbElementCreate(tx.h(), db, para, position, &element)).id, 0u);
    tx.commit();
  }
  void attr(std::uint64_t para, const char* name, const char* value) {
    tvtest::Tx tx;
    EXPECT_EQ(read(srv_AttrSet(tx.h(), para, name, value)).id, 0u);
    tx.commit();
  }
  // An absent attribute reads as 0, so this cannot tell "never set" from "set to 0"; hasAttr can.
  // On another failure the -1 stays unless the call wrote a value.
  std::int32_t attrOf(std::uint64_t para, const char* name) {
    tvtest::Tx tx(TM_READ);
    std::int32_t v = -1;
    std::uint32_t e = read(srv_AttrGet(tx.h(), para, name, &v)).id;
    return e == SRV_ATTR_ABSENT ? 0 : v;
  }
  // Only whether the attribute can be read counts; its text is dropped.
  bool hasAttr(std::uint64_t object, const char* name) {
    tvtest::Tx tx(TM_READ);
    char text[257];
    return read(srv_AttrTextGet(tx.h(), object, name, text, sizeof text)).id == 0;
  }
  // The tests know two answers: 3 for an object marked for loading and 0 for one left unmarked.
  std::int32_t loadState(std::uint64_t object) {
    tvtest::Tx tx(TM_READ);
    std::int32_t state = -1;
    EXPECT_EQ(read(srv_Y5LoadStateGet(tx.h(), object, &state)).id, 0u);
    return state;
  }
  // A Y5 block (FC) or DB element made for a configuration object: what the
  // object is compiled into.
  std::uint64_t compiledFc(std::uint64_t object, std::uint16_t number) {
    tvtest::Tx tx;
    std::uint64_t fc = 0;
    EXPECT_EQ(read(srv_Y5BlockCreate(tx.h(), program, OK_Y5_FC, number, object, &fc)).id, 0u);
    tx.commit();
    return fc;
  }
  // Makes the same kind of element as slot(), but returns its id so that a test can ask for its
  // load state later.
  std::uint64_t compiledElement(std::uint64_t db, std::uint64_t para, std::uint16_t position) {
    tvtest::Tx tx;
    std::uint64_t element = 0;
    EXPECT_EQ(read(srv_Y5DbElementCreate(tx.h(), db, para, position, &element)).id, 0u);
    tx.commit();
    return element;
  }
  std::uint64_t instanceDb(std::uint16_t number, std::uint64_t block) {
    tvtest::Tx tx;
    std::uint64_t db = 0;
    EXPECT_EQ(read(srv_Y5DbCreate(tx.h(), program, number, 0, block, &db)).id, 0u);
    tx.commit();
    return db;
  }
  // A block of "PID" on a fail-safe chart: its parameters are fail-safe.
  std::uint64_t failSafeBlock(const char* chartName) {
    // The fail-safe mark sits on the chart's body, not on the chart, so the body is fetched first.
    // It is committed before the block is made, which therefore starts out on a chart already
    // marked.
    const std::uint64_t fsChart = tvtest::makeChart(plant.cpu, chartName);
    tvtest::Tx tx;
    std::uint64_t body = 0;
    EXPECT_EQ(read(srv_ReplicationIdGet(tx.h(), fsChart, &body)).id, 0u);
    void* r = nullptr;
    EXPECT_EQ(read(tms_ObjectWrite(tx.h(), body, &r)).id, 0u);
    talvex::rec::jix_body::behaviour.set(r, 1);
    tx.commit();
    return tvtest::makeBlock(fsChart, type, "FS1");
  }
  // The count is one byte and wraps from 255 to 0, so a comparison with an expected next value has
  // to be cut to a byte as well.
  std::uint8_t changeCount(std::uint64_t para) {
    tvtest::Tx tx(TM_READ);
    const void* r = nullptr;
    EXPECT_EQ(read(tms_ObjectRead(tx.h(), para, &r)).id, 0u);
    return talvex::rec::para::changeCount.get(r);
  }
  std::uint64_t program = 0;
};

// Goes from no pool DB, to a pool DB without a force block, to both, because the free count needs
// only the pool while the layout is delivered only once the force block exists.
TEST_F(Forcing, FreeSlotsAndTheLayoutOfThePool) {
  std::uint16_t free = 0;
  ASSERT_EQ(read(gl_Y5FreeForceCountGet(b1, &free, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(free, 16384) << "no pool DB";
  OutY5ForcePoolDbInfo info;
  // Filled with a pattern so that the zeros checked below must have been written by the call.
  std::memset(&info, 0xAB, sizeof info);
  ASSERT_EQ(read(gl_Y5ForceActivePoolDbInfoGet(b1, &info, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(info.poolDb, 0u) << "no force block: the record stays zeroed";
  EXPECT_EQ(info.highLast, 0);

  // If this inactive DB were taken into account, its 50 free slots would change the count; the
  // expected 60 is 100 - 40 from DB 12 alone.
  pool(7, 50, 0, false);  // not in use
  const std::uint64_t db = pool(12, 100, 40);
  ASSERT_EQ(read(gl_Y5FreeForceCountGet(b1, &free, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(free, 60);

  // The force block of the CPU, so that the layout is read.
  const std::uint64_t frc = tvtest::makeBlockType(plant.cpu, "FRC_JIX", {{"FORCE_ON", SRV_DT_BOOL}}, {});
  // Chart and block both carry the name @FRC_JIX, and the layout read depends on finding that
  // pair.
  const std::uint64_t frcChart = tvtest::makeChart(plant.cpu, "@FRC_JIX");
  const std::uint64_t frcBlock = tvtest::makeBlock(frcChart, frc, "@FRC_JIX");
  ASSERT_EQ(read(gl_Y5ForceActivePoolDbInfoGet(b1, &info, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(info.poolDb, db);
  EXPECT_EQ(info.number, 12);
  // The capacity of 100 is split into two equal halves: slots 0 to 49 are the low part and 50 to
  // 99 the high part.
  EXPECT_EQ(info.lowFirst, 0);
  EXPECT_EQ(info.lowLast, 49);
  EXPECT_EQ(info.highFirst, 50);
  EXPECT_EQ(info.highLast, 99);
  EXPECT_EQ(info.reserved[5], 0);

  TvObjectId forceOn = 99;
  std::uint64_t group = 0;
  ASSERT_EQ(read(gl_Y5ForceActiveIdFromInstanceOfFRC_JIXGet(plant.cpu, &forceOn, &group, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(forceOn, tvtest::paraOf(frcBlock, "FORCE_ON"));
  // forceOn still holds the valid id from the call before, so the 0 expected below shows that the
  // refused call cleared it.
  tvtest::Word w = read(gl_Y5ForceActiveIdFromInstanceOfFRC_JIXGet(chart, &forceOn, &group, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(forceOn, 0u) << "cleared on every way out";
}

TEST_F(Forcing, TheForceBlockIsFoundByItsNameOnTheForceChart) {
  pool(12, 100, 0);
  const std::uint64_t frc = tvtest::makeBlockType(plant.cpu, "FRC_JIX", {{"FORCE_ON", SRV_DT_BOOL}}, {});
  const std::uint64_t frcChart = tvtest::makeChart(plant.cpu, "@FRC_JIX");
  // A block of the name on another chart, and one of another name on the chart.
  tvtest::makeBlock(chart, frc, "@FRC_JIX");
  // With these two blocks in place, a search by name alone would find the first and a search by
  // chart and type alone the second. Neither may satisfy the call, which needs the name and the
  // chart together.
  const std::uint64_t block = tvtest::makeBlock(frcChart, frc, "FRC1");
  TvObjectId forceOn = 99;
  std::uint64_t group = 0;
  tvtest::Word w = read(gl_Y5ForceActiveIdFromInstanceOfFRC_JIXGet(plant.cpu, &forceOn, &group, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, TMS_KEY_NOT_FOUND) << "the store's answer, passed on as a callee's failure";
  EXPECT_EQ(w.location, 64);
  EXPECT_EQ(forceOn, 0u);

  // Renamed, the block is filed under its new name; the type renamed away and
  // back takes its blocks along.
  ASSERT_EQ(read(jix_BlockRename(block, "@FRC_JIX", TV_OWN_TRANSACTION)).id, 0u);
  // After the type has been renamed twice the block must be found again, which fails if its entry
  // stays filed under the type's passing name.
  ASSERT_EQ(read(gl_ObjectRename(frc, "FRC_OLD", TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(read(gl_ObjectRename(frc, "FRC_JIX", TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(read(gl_Y5ForceActiveIdFromInstanceOfFRC_JIXGet(plant.cpu, &forceOn, &group, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(forceOn, tvtest::paraOf(block, "FORCE_ON"));
}

TEST_F(Forcing, TheSwitchIsStoredUnlessThePoolIsAmbiguous) {
  std::int32_t supported = -1;
  // 0x101 is 257, and only its low byte 1 is kept, so the value read back is 1 and not 257.
  ASSERT_EQ(read(gl_ForcingSupportedSet(b1, 0x101, TV_OWN_TRANSACTION)).id, 0u) << "no pool DB";
  ASSERT_EQ(read(gl_ForcingSupportedGet(b1, &supported, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(supported, 1) << "the low byte";
  std::int32_t flag = -1;
  // Selectors 0 and 3 stay at 0 while selector 1, read below, follows the switch just stored; this
  // shows that the switch sets one flag and not its neighbours.
  for (std::int32_t selector : {0, 3}) {
    ASSERT_EQ(read(gl_ForcingFlagsGet(b1, selector, &flag, TV_OWN_TRANSACTION)).id, 0u);
    EXPECT_EQ(flag, 0) << selector;
  }
  ASSERT_EQ(read(gld_ForcingFlagsGet(b1, 1, &flag, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(flag, 1);

  // One pool DB in use: it is marked for loading.
  const std::uint64_t db = pool(12, 100, 1);
  slot(db, tvtest::paraOf(b1, "SP"), 0);
  // Switching off marks the pool DB just as switching on does in the test of tasks and groups.
  ASSERT_EQ(read(gl_ForcingSupportedSet(b1, 0, TV_OWN_TRANSACTION)).id, 0u);
  {
    tvtest::Tx tx(TM_READ);
    std::int32_t state = 0;
    ASSERT_EQ(read(srv_Y5LoadStateGet(tx.h(), db, &state)).id, 0u);
    EXPECT_EQ(state, 3);
  }
  // Two pool DBs in use: refused, and the switch stays as it was.
  pool(13, 100, 0);
  // Taken after the second pool DB is made, so that the comparison covers the refused call alone.
  const std::string dump = quassel_ctl_Dump();
  tvtest::Word w = read(gl_ForcingSupportedSet(b1, 1, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 20);
  EXPECT_EQ(quassel_ctl_Dump(), dump);
  ASSERT_EQ(read(gl_ForcingSupportedGet(b1, &supported, TV_OWN_TRANSACTION)).id, 0u);
  // The refused call asked for 1, so the 0 from the last successful call shows that nothing was
  // stored.
  EXPECT_EQ(supported, 0);
}

// Sets up one parameter for each way the reset can go: pooled and set, pooled but 0, and set but
// not pooled.
TEST_F(Forcing, EnableResetClearsOnlyThePooledValuesThatWereSet) {
  const std::uint64_t sp1 = tvtest::paraOf(b1, "SP"), pv1 = tvtest::paraOf(b1, "PV"), sp2 = tvtest::paraOf(b2, "SP");
  // The used count 2 stands for the slots of sp1 and pv1; the free slot between them is left out.
  const std::uint64_t db = pool(12, 10, 2);
  slot(db, sp1, 0);
  slot(db, 0, 1);  // a free slot is skipped and not counted
  slot(db, pv1, 2);
  attr(sp1, "forceEnable", "1");
  attr(sp1, "forceActive", "1");
  attr(pv1, "forceEnable", "0");
  attr(sp2, "forceEnable", "1");  // set, but in no slot

  std::int32_t found = -1;
  ASSERT_EQ(read(gl_Y5ForceMinOneParaIsEnabled(b1, 0, &found, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(found, 1);
  // Selector 1 asks for fail-safe parameters only, so sp1, which satisfied selector 0, does not
  // count here.
  ASSERT_EQ(read(gl_Y5ForceMinOneParaIsEnabled(b1, 1, &found, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(found, 0) << "no fail-safe parameter in the pool";

  OutForceAttr before{};
  // Confirms that both values are set beforehand; otherwise the zeros after the reset would prove
  // nothing.
  ASSERT_EQ(read(gl_ForceAttrGet(sp1, &before, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(before.forceEnable, 1);
  EXPECT_EQ(before.forceActive, 1);

  ASSERT_EQ(read(gl_Y5ForceEnableResetAll(b1, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(attrOf(sp1, "forceEnable"), 0);
  // Resetting the enable value takes the active value down with it, though the call names only the
  // enable.
  EXPECT_EQ(attrOf(sp1, "forceActive"), 0);
  EXPECT_TRUE(hasAttr(sp1, "forceMapping")) << "the reset forcing is mapped";
  // hasAttr is needed here, since attrOf would give 0 for a missing forceMapping too.
  EXPECT_FALSE(hasAttr(pv1, "forceMapping")) << "was 0: neither reset nor mapped";
  EXPECT_EQ(attrOf(sp2, "forceEnable"), 1) << "not pooled";
  EXPECT_FALSE(hasAttr(sp2, "forceMapping"));
}

TEST_F(Forcing, TheSwitchMarksTheMappedTasksAndGroupsRunningAPooledBlock) {
  // B1 is pooled and runs in a mapped task, a mapped group of it and an
  // unmapped task; B2 is not pooled and runs in a mapped task of its own.
  const std::uint64_t db = pool(12, 10, 1);
  slot(db, tvtest::paraOf(b1, "SP"), 0);
  const std::uint64_t task = tvtest::makeTask(program), group = tvtest::makeGroup(task);
  const std::uint64_t bare = tvtest::makeTask(program), other = tvtest::makeTask(program);
  // The same block runs in three runners, and only those given an FC below count as mapped; bare
  // gets none and the call must pass over it without an error.
  for (std::uint64_t runner : {task, group, bare}) tvtest::runIn(runner, b1);
  tvtest::runIn(other, b2);
  const std::uint64_t taskFc = compiledFc(task, 5), groupFc = compiledFc(group, 6), otherFc = compiledFc(other, 7);

  ASSERT_EQ(read(gl_ForcingSupportedSet(b1, 1, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(loadState(db), 3);
  EXPECT_EQ(loadState(taskFc), 3);
  EXPECT_EQ(loadState(groupFc), 3);
  // This task is mapped like the first one, so only the block it runs can be the reason that it
  // stays unmarked.
  EXPECT_EQ(loadState(otherFc), 0) << "B2 holds no pool slot";

  // A mapped runner that is neither task nor group: refused, nothing kept.
  tvtest::runIn(b2, b1);
  // The instance DB is what makes B2 a mapped runner; B1, which is pooled, now runs in a block.
  instanceDb(20, b2);
  // The runners that were marked before are part of this dump, so a refusal that had already
  // changed one of them or the switch would show.
  const std::string dump = quassel_ctl_Dump();
  tvtest::Word w = read(gl_ForcingSupportedSet(b1, 0, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 75);
  EXPECT_EQ(quassel_ctl_Dump(), dump);
}

TEST_F(Forcing, LoadStatesOfThePooledParametersCompiledObjects) {
  // SP of B1 is compiled into two elements of B1's instance DB; the fail-safe
  // input SP of FS1 has two elements, each compiled into DB elements.
  const std::uint64_t sp = tvtest::paraOf(b1, "SP");
  const std::uint64_t idb = instanceDb(20, b1);
  // Two elements for one parameter, so that marking only the first one found would leave b at 0.
  const std::uint64_t a = compiledElement(idb, sp, 0), b = compiledElement(idb, sp, 2);
  const std::uint64_t fs = failSafeBlock("FSC");
  const std::uint64_t fsSp = tvtest::paraOf(fs, "SP");
  const std::uint64_t spType = tvtest::paraTypeOf(type, "SP");
  // Both are made directly below fsSp and use its parameter type; fsSp is therefore their common
  // root.
  const std::uint64_t e1 = tvtest::rawPara(fsSp, spType), e2 = tvtest::rawPara(fsSp, spType);
  const std::uint64_t fsDb = instanceDb(21, fs);
  const std::uint64_t c1 = compiledElement(fsDb, e1, 0), c2 = compiledElement(fsDb, e2, 2);

  const std::uint64_t db = pool(12, 10, 2);
  slot(db, sp, 0);
  // Only e1 gets a slot, yet c2, compiled from its sibling e2, is expected to be marked. The call
  // must go from the pooled element up to fsSp and down again to both elements.
  slot(db, e1, 1);  // an element: its root's elements all follow
  ASSERT_EQ(read(gl_Y5ForceDbElemsModifiedLoadStateSet(b1, TV_OWN_TRANSACTION)).id, 0u);
  for (std::uint64_t compiled : {a, b, c1, c2}) EXPECT_EQ(loadState(compiled), 3) << compiled;
  EXPECT_EQ(loadState(db), 0) << "the pool DB itself is not marked here";

  // A pooled parameter compiled into nothing: RES_INVALID_VALUE, nothing kept.
  const std::uint64_t pv = tvtest::paraOf(b1, "PV");
  {
    tvtest::Tx tx;
    void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), db, &r)).id, 0u);
    // Raised by hand to match the third slot added below, since slot() leaves the count alone.
    talvex::rec::y5_db::usedCount.set(r, 3);
    tx.commit();
  }
  // Position 3 leaves position 2 without a slot, so the walk also has to get across a gap.
  slot(db, pv, 3);
  const std::string dump = quassel_ctl_Dump();
  tvtest::Word w = read(gl_Y5ForceDbElemsModifiedLoadStateSet(b1, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 90);
  EXPECT_EQ(quassel_ctl_Dump(), dump);
}

TEST_F(Forcing, TheFailSafeToolsResetClearsOnlyFailSafeForcing) {
  // The two fail-safe blocks are both named FS1 and therefore sit on charts of their own.
  const std::uint64_t fsSp = tvtest::paraOf(failSafeBlock("FSC"), "SP");
  const std::uint64_t sp = tvtest::paraOf(b1, "SP");
  const std::uint64_t fsPv = tvtest::paraOf(failSafeBlock("FSD"), "PV");
  const std::uint64_t db = pool(12, 10, 3);
  slot(db, fsSp, 0);
  slot(db, sp, 1);
  slot(db, fsPv, 2);
  // The fail-safe and the ordinary parameter get the same values, so only their kind can explain
  // why one is cleared and the other kept.
  for (std::uint64_t p : {fsSp, sp}) {
    attr(p, "forceActive", "1");
    attr(p, "forceActiveOnline", "1");
  }
  attr(fsPv, "forceEnable", "1");  // neither active flag set: untouched
  // Read after the attributes are written, so that the differences checked below come from the
  // reset alone.
  const std::uint8_t before = changeCount(fsSp), beforePv = changeCount(fsPv);

  ASSERT_EQ(read(gl_Y5ForceActiveForREravResetAll(b1, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(attrOf(fsSp, "forceActive"), 0);
  EXPECT_EQ(attrOf(fsSp, "forceActiveOnline"), 0);
  // Two flags are cleared but the count goes up by one. The cast keeps the check right at the
  // wrap: 255 + 1 is 256 as an int and 0 as a byte.
  EXPECT_EQ(changeCount(fsSp), static_cast<std::uint8_t>(before + 1));
  EXPECT_EQ(attrOf(sp, "forceActive"), 1) << "not fail-safe";
  EXPECT_EQ(attrOf(sp, "forceActiveOnline"), 1);
  EXPECT_EQ(attrOf(fsPv, "forceEnable"), 1);
  EXPECT_EQ(changeCount(fsPv), beforePv) << "nothing reset, nothing counted";

  // Without an active pool DB there is nothing to do.
  attr(fsSp, "forceActive", "1");
  {
    tvtest::Tx tx;
    void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), db, &r)).id, 0u);
    // With origin 0 the DB is no longer active although its slots remain, so the forceActive just
    // set again has to survive the call.
    talvex::rec::y5_db::origin.set(r, 0);
    tx.commit();
  }
  ASSERT_EQ(read(gl_Y5ForceActiveForREravResetAll(b1, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(attrOf(fsSp, "forceActive"), 1);
}

// Walks the switch through unset, on, refused values, and off again, with a second object as the
// control.
TEST_F(Forcing, TheScdSwitchIsKeptPerObject) {
  std::int32_t enabled = -1;
  ASSERT_EQ(read(gl_ScdEnabledGet(b1, &enabled, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(enabled, 0) << "never set";
  ASSERT_EQ(read(gl_ScdEnabledSet(b1, 1, TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(read(gl_ScdEnabledGet(b1, &enabled, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(enabled, 1);
  ASSERT_EQ(read(gl_ScdEnabledGet(b2, &enabled, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(enabled, 0) << "another object";
  // The server's refusals reach the caller at 21; the switch stays.
  for (std::int32_t value : {2, -1}) {
    tvtest::Word w = read(gl_ScdEnabledSet(b1, value, TV_OWN_TRANSACTION));
    EXPECT_EQ(w.id, RES_INVALID_VALUE) << value;
    EXPECT_EQ(w.location, 21) << value;
  }
  tvtest::Word w = read(gl_ScdEnabledGet(0x7FFFFFFF, &enabled, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_FOUND);
  EXPECT_EQ(w.location, 21);
  // Read again after the refusals: neither 2 nor -1 may have replaced the stored 1.
  ASSERT_EQ(read(gl_ScdEnabledGet(b1, &enabled, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(enabled, 1);
  ASSERT_EQ(read(gl_ScdEnabledSet(b1, 0, TV_OWN_TRANSACTION)).id, 0u);
  ASSERT_EQ(read(gl_ScdEnabledGet(b1, &enabled, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(enabled, 0);
}

TEST_F(Forcing, WhichParametersCanBeForced) {
  // SP: a BOOL input whose type qualifies (+171 = 1); PV: a DINT input.
  const std::uint64_t t = tvtest::makeBlockType(plant.cpu, "FT", {{"B", SRV_DT_BOOL}, {"D", SRV_DT_DINT}}, {});
  {
    tvtest::Tx tx;
    for (const char* name : {"B", "D"}) {
      void* r = nullptr;
      ASSERT_EQ(read(tms_ObjectWrite(tx.h(), tvtest::paraTypeOf(t, name), &r)).id, 0u);
      // Both types get the flag, so the different answers for B and D come from their data types.
      talvex::rec::para_type::forceFlag.set(r, 1);
    }
    tx.commit();
  }
  const std::uint64_t block = tvtest::makeBlock(chart, t, "F1");
  const std::uint64_t b = tvtest::paraOf(block, "B"), d = tvtest::paraOf(block, "D");
  // Each level reuses the type of B, so this is a flagged BOOL as well and only its depth rules it
  // out.
  const std::uint64_t deep = tvtest::rawPara(tvtest::rawPara(b, tvtest::paraTypeOf(t, "B")), tvtest::paraTypeOf(t, "B"));
  const std::uint64_t gone = tvtest::rawPara(block, tvtest::paraTypeOf(t, "B"));
  {
    tvtest::Tx tx;
    std::uint64_t old = 0;
    // The link to the block is taken away before the object itself. The id stays known to the test
    // and is expected to give 0 without an error, unlike an id that was never made.
    ASSERT_EQ(read(tms_PcLinkDelete(tx.h(), LK_CONTENT, gone, &old)).id, 0u);
    ASSERT_EQ(read(tms_ObjectDelete(tx.h(), gone)).id, 0u);
    tx.commit();
  }
  GlValue v{SRV_DT_INT, 1, ""};
  GlInterfaceItemAttr a{};
  TvObjectId item = 0;
  ASSERT_EQ(read(gl_InterfaceItemInsert(0, chart, 1, "LEVEL", SRV_DT_INT, 0, &v, &a, 0, 0, &item,
                                        TV_OWN_TRANSACTION)).id, 0u);
  struct Case {
    const char* what;
    std::uint64_t para;
    std::uint32_t code;
    std::int32_t forceable;
  } cases[] = {
      {"BOOL input", b, 0, 1},
      {"DINT input", d, 0, 0},
      {"two structures deep", deep, 0, 0},
      {"deleted", gone, 0, 0},
      {"never made (the store's answer passed on)", 0x7FFFFFFF00ull, RES_NOT_FOUND, 0},
      {"chart interface item", item, 0, 0},
      {"not a parameter", block, RES_NOT_PARA, 0},
  };
  for (const Case& k : cases) {
    // Starts at -1 so that every row, the two that expect an error included, shows that the call
    // wrote the 0 or 1 itself.
    std::int32_t forceable = -1;
    EXPECT_EQ(read(gl_Y5ParaIsForceable(k.para, &forceable, TV_OWN_TRANSACTION)).id, k.code) << k.what;
    EXPECT_EQ(forceable, k.forceable) << k.what;
  }
}

// The fail-safe tool's offer: a settings file, an installation folder holding
// the tool's library, and a fail-safe block type "FS" with a "DATA" input.
class FailSafeForcing : public Forcing {
 protected:
  void SetUp() override {
    Forcing::SetUp();
    // The settings this program had, put back after the test (another test's
    // event log depends on them).
    if (const char* settings = ::getenv("TALVEX_SETTINGS")) savedSettings = settings;
    // The process id keeps test processes running at the same time apart, and what an earlier
    // process with the same id left behind is removed before the folder is made.
    folder = fs::temp_directory_path() / ("tvfprobe" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "RErav");
    // The two libraries differ in whether they offer the tool's function, which lets a test change
    // that one condition through the settings path.
    fs::copy_file(TALVEX_FPROBE_WITH, folder / "RErav" / "with.so");
    fs::copy_file(TALVEX_FPROBE_WITHOUT, folder / "RErav" / "without.so");
    // The library learns this path from the environment, and a file appearing there would mean
    // that its code ran.
    marker = (folder / "marker").string();
    ::setenv("TALVEX_FPROBE_MARKER", marker.c_str(), 1);
    harlune_ctl_InstallationPathSet(folder.string().c_str());
    // Starts with the conditions outside the block type met: the switch on and a library that has
    // the function. What is still missing is the version, which a test adds with version().
    settings(1, "RErav\\with.so");
    type = tvtest::makeBlockType(plant.cpu, "FS", {{"DATA", SRV_DT_BOOL}}, {});
    tvtest::Tx tx;
    void* r = nullptr;
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), type, &r)).id, 0u);
    talvex::rec::block_type::flagD.set(r, 1);  // an input carried the fail-safe flag
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), tvtest::paraTypeOf(type, "DATA"), &r)).id, 0u);
    talvex::rec::para_type::forceFlag.set(r, 1);
    // A fail-safe chart: its blocks' parameters are fail-safe.
    const std::uint64_t fsChart = tvtest::makeChart(plant.cpu, "FSC");
    std::uint64_t fsBody = 0;
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), fsChart, &fsBody)).id, 0u);
    ASSERT_EQ(read(tms_ObjectWrite(tx.h(), fsBody, &r)).id, 0u);
    talvex::rec::jix_body::behaviour.set(r, 1);
    tx.commit();
    // The block is made after the commit, when the type's flags and the chart's behaviour are
    // already stored.
    data = tvtest::paraOf(tvtest::makeBlock(fsChart, type, "FS1"), "DATA");
  }
  void TearDown() override {
    harlune_ctl_InstallationPathSet(nullptr);
    // An empty savedSettings means there was no value to keep, so the variable is removed rather
    // than set to an empty text.
    if (savedSettings.empty()) ::unsetenv("TALVEX_SETTINGS");
    else ::setenv("TALVEX_SETTINGS", savedSettings.c_str(), 1);
    ::unsetenv("TALVEX_FPROBE_MARKER");
    fs::remove_all(folder);
    // The base comes last, after the environment and the folder that this class added in its own
    // SetUp are undone.
    Forcing::TearDown();
  }
  // Replaces the whole file on each call, so no value from an earlier call remains, and points
  // TALVEX_SETTINGS at it.
  void settings(int forceSwitch, const std::string& path) {
    const fs::path file = folder / "settings.ini";
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the variable names it.
    std::ofstream(file) << "[user\\Software\\Vendrel\\Tervik\\2.0\\Ferrigo\\Brannock]\nFForce=" << forceSwitch
                        << "\n[user\\Software\\Vendrel\\Tervik\\2.0\\Ferrigo\\RErav]\nPath=" << path << "\n";
    ::setenv("TALVEX_SETTINGS", file.string().c_str(), 1);
  }
  // Adds the attribute to the block type, not to the block. It serves for the first value only;
  // the test changes an existing one by finding it and setting its value.
  void version(const char* text) {
    tvtest::Tx tx;
    std::uint64_t id = 0;
    ASSERT_EQ(read(srv_UdaAdd(tx.h(), type, "F_LIBVERSION", text, &id, 1, 0)).id, 0u);
    tx.commit();
  }
  std::string savedSettings;
  fs::path folder;
  std::string marker;
  // This type hides the inherited one, which Forcing::failSafeBlock goes on using; blocks of "FS"
  // are made here in SetUp instead.
  std::uint64_t type = 0, data = 0;
};

// Raises the version step by step until the offer counts, then breaks one of the other conditions
// at a time.
TEST_F(FailSafeForcing, TheToolsOfferDecidesForAFailSafeDataParameter) {
  std::int32_t forceable = -1, supported = -1;
  ASSERT_EQ(read(gl_Y5ParaIsForceable(data, &forceable, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(forceable, 0) << "no F_LIBVERSION counts as 0";
  version("2.0");
  ASSERT_EQ(read(gl_Y5FForceIsSupported(data, &supported, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(supported, 0) << "2.0 is not above 2.0";
  {
    tvtest::Tx tx;
    std::uint64_t id = 0;
    // From here on the version is 2.1, which is above 2.0, so it cannot be the reason for the
    // zeros in the cases further down.
    ASSERT_EQ(read(srv_UdaFind(tx.h(), type, "F_LIBVERSION", &id, 0)).id, 0u);
    ASSERT_EQ(read(srv_UdaValueSet(tx.h(), type, id, "2.1", 1, 0)).id, 0u);
    tx.commit();
  }
  ASSERT_EQ(read(gl_Y5FForceIsSupported(data, &supported, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(supported, 1);
  ASSERT_EQ(read(gl_Y5ParaIsForceable(data, &forceable, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(forceable, 1);
  EXPECT_FALSE(fs::exists(marker)) << "the library's code never ran";

  // Switched off, a library without the function, and paths that lead out of
  // the installation folder: not supported, and still no error.
  const std::string outside = "..\\" + folder.filename().string() + "x\\with.so";
  // The sibling folder's name is the installation folder's plus an x, as tvfprobe42x is to
  // tvfprobe42. Comparing only the beginning of the path text would take it for inside, and the
  // library copied there has the function, so the place alone must decide.
  fs::create_directories(folder.string() + "x");
  // Overwriting is allowed because SetUp clears only the main folder, and a sibling from an
  // earlier run may still hold the library.
  fs::copy_file(TALVEX_FPROBE_WITH, folder.string() + "x/with.so", fs::copy_options::overwrite_existing);
  struct Case {
    int forceSwitch;
    std::string path;
  } cases[] = {{0, "RErav\\with.so"}, {1, "RErav\\without.so"}, {1, "..\\..\\etc\\passwd"}, {1, outside},
               {1, "RErav\\missing.so"}};
  for (const Case& k : cases) {
    settings(k.forceSwitch, k.path);
    // Set back to -1 for each case, so that a 0 left by the case before cannot pass for an answer.
    supported = -1;
    ASSERT_EQ(read(gl_Y5FForceIsSupported(data, &supported, TV_OWN_TRANSACTION)).id, 0u) << k.path;
    EXPECT_EQ(supported, 0) << k.forceSwitch << " " << k.path;
  }
  // The sibling lies beside the main folder, so TearDown would not remove it.
  fs::remove_all(folder.string() + "x");
  // Checked again because the cases above pointed the settings at other libraries too.
  EXPECT_FALSE(fs::exists(marker));
}

}  // namespace
}  // namespace forcing_test
