// Central editing (ZELK) of a Y5 program as the generator reads it: the ZELK
// mode through any object of the program, the ZELK-flagged FBs and FCs, the
// listed instance DBs of an FB, the server's information on one instance DB,
// the FCs related to an FB's instance DBs (with the server's handling of the
// list it is handed), and the bit ranges the copy table leaves out.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <talvex/gen_zelk.h>

#include <morrin/blocks/instances.h>
#include <morrin/params/values.h>
#include <morrin/generation/y5.h>
#include <morrin/generation/zelk.h>

#include <records/db_named_object.h>
#include <records/para.h>
#include <records/y5_db.h>
#include <records/y5_db_elem.h>
#include <records/y5_fb.h>
#include <records/y5_fc.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/tasks.h"
#include "support/y5.h"

namespace zelk_test {
namespace {

using tvtest::read;
// Passed as the transaction argument, this makes a gen_ function work in a transaction of its own.
// Tests that need a change to stay undecided pass tx.h() instead and then commit or abort it
// themselves.
constexpr std::uint16_t kOwn = TV_OWN_TRANSACTION;
// Error id handed to the FailCall hooks. Finding the same id in a result shows that the generator
// passed the failure on unchanged instead of replacing it with a code of its own.
constexpr std::uint32_t kInjected = 0x600F1;

// Edits an object's record in place and commits at once, so that calls made with kOwn afterwards
// see the change. The ASSERT leaves this helper without calling edit or commit, but the calling
// test goes on after it.
void patch(std::uint64_t object, const std::function<void(void*)>& edit) {
  tvtest::Tx tx;
  void* w = nullptr;
  ASSERT_EQ(read(tms_ObjectWrite(tx.h(), object, &w)).id, 0u);
  edit(w);
  tx.commit();
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A failed read
// therefore yields 0, and a setBool on that id would then report the failure a second time.
std::uint64_t paraTypeOf(std::uint64_t para) {
  tvtest::Tx tx(TM_READ);
  const void* r = nullptr;
  EXPECT_EQ(read(tms_ObjectRead(tx.h(), para, &r)).id, 0u);
  return r ? talvex::rec::para::paraTypeId.get(r) : 0;
}

// Commits before it returns, so the attribute is in place for a generator call that opens its own
// transaction.
void setBool(std::uint64_t object, const char* name, std::int32_t value) {
  tvtest::Tx tx;
  ASSERT_EQ(read(srv_AttrBoolSet(tx.h(), object, name, value)).id, 0u);
  tx.commit();
}

class Zelk : public tvtest::Fixture {
 protected:
  // The plant comes first because the type and the chart hang from its CPU. Mapping the type to FB
  // 12 is what gives its blocks an FB number; that FB carries no ZELK flag. The two strings differ
  // by one character so that the copy-table tests see two different lengths, 64 and 48 bits.
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    type = tvtest::makeBlockType(y5.plant.cpu, "ZT",
                                 {{"B"}, {"S5", SRV_DT_STRING, 5}, {"S4", SRV_DT_STRING, 4}, {"D", SRV_DT_DINT}},
                                 {{"Q", SRV_DT_INT}});
    fb = tvtest::mapBlockType(type, OK_Y5_FB, 12);
    chart = tvtest::makeChart(y5.plant.cpu, "ZC");
  }
  // The injected failures are cleared before the base fixture cleans up. A test that stops early
  // at an ASSERT could otherwise leave one armed, and it would strike a call made during the
  // cleanup.
  void TearDown() override {
    morrin_ctl_Reset();
    quassel_ctl_Reset();
    Fixture::TearDown();
  }
  // An instance DB of a block whose record names an object with the listing
  // value given; kNamesNothing: the DB names no object; kNamesItsBlock: it
  // names its block, as the server makes it.
  static constexpr int kNamesNothing = -1, kNamesItsBlock = -2;
  // With listed at 0 or above, a separate object of kind OK_Y5_DB is made, its listing value is
  // set, and the DB's objectId is pointed at it. With kNamesItsBlock the function returns before
  // the patch, so the record stays as the server wrote it. The value is stored in 16 bits, so
  // 0x100 survives as given.
  std::uint64_t instanceDb(std::uint64_t block, std::uint16_t number, int listed, std::uint8_t dbKind = 0) {
    const std::uint64_t db = tvtest::makeY5Db(y5.program, number, dbKind, block);
    if (listed == kNamesItsBlock) return db;
    std::uint64_t named = 0;
    if (listed >= 0) {
      named = object(OK_Y5_DB, talvex::rec::db_named_object::kSize, y5.program);
      patch(named, [&](void* w) { talvex::rec::db_named_object::listInstanceDb.set(w, static_cast<std::uint16_t>(listed)); });
    }
    // Also runs for kNamesNothing, where named is still 0: the id the server had entered is
    // overwritten with 0, which makes the DB name no object.
    patch(db, [&](void* w) { talvex::rec::y5_db::objectId.set(w, named); });
    return db;
  }
  // An object that belongs to no program.
  std::uint64_t stray() { return object(OK_PARA_TYPE, 64); }
  // Creates the element and sets its bit in one transaction, so no committed state shows it with
  // the wrong bit. A config of 0 makes a slot that belongs to no parameter. Position is in bytes,
  // so position 3 with bit 5 is bit address 29.
  std::uint64_t element(std::uint64_t db, std::uint64_t config, std::uint16_t position, std::uint8_t bit = 0) {
    tvtest::Tx tx;
    std::uint64_t id = 0;
    EXPECT_EQ(read(srv_Y5DbElementCreate(tx.h(), db, config, position, &id)).id, 0u);
    void* w = nullptr;
    EXPECT_EQ(read(tms_ObjectWrite(tx.h(), id, &w)).id, 0u);
    talvex::rec::y5_db_elem::bit.set(w, bit);
    tx.commit();
    return id;
  }
  // Starts from -1, a value the setter refuses, so a getter that reports success without writing
  // its output cannot pass for a real mode.
  std::int32_t modeOf(std::uint64_t object) {
    std::int32_t mode = -1;
    EXPECT_EQ(read(gen_Y5ZELKModeGet(object, &mode, kOwn)).id, RES_OK);
    return mode;
  }

  tvtest::Y5Plant y5;
  std::uint64_t type = 0, fb = 0, chart = 0;
};

// ---- ZELK mode ---------------------------------------------------------------

TEST_F(Zelk, ModeIsKeptPerProgramAndReachedThroughAnyOfItsObjects) {
  // The block, its chart, the CPU and the program serve as four different ways to the same stored
  // mode. Below, the mode is set through one of them and read back through others.
  const std::uint64_t block = tvtest::makeBlock(chart, type, "M");
  EXPECT_EQ(modeOf(y5.program), 0);
  tvtest::Word w = read(gen_Y5ZELKModeSet(y5.plant.cpu, 3, kOwn));
  EXPECT_EQ(w.id, RES_OK);
  EXPECT_EQ(modeOf(y5.program), 3);
  EXPECT_EQ(modeOf(block), 3);
  EXPECT_EQ(modeOf(chart), 3);

  // Another CPU's program keeps its own.
  const tvtest::Y5Plant other = tvtest::makeY5Plant();
  // The second plant is made while the first program's mode is 3, so a mode shared between
  // programs would show up here as 3 instead of 0.
  EXPECT_EQ(modeOf(other.plant.cpu), 0);

  // 255 is the largest mode accepted; 256 is among the refusals tested further down. Setting
  // through the block and reading through the CPU also covers a new pair of objects.
  ASSERT_EQ(read(gen_Y5ZELKModeSet(block, 255, kOwn)).id, RES_OK);
  EXPECT_EQ(modeOf(y5.plant.cpu), 255);
  w = read(gen_Y5ZELKModeReset(chart, kOwn));
  EXPECT_EQ(w.id, RES_OK);
  EXPECT_EQ(modeOf(y5.plant.cpu), 0);
}

TEST_F(Zelk, ModeChangesBelongToTheCallersTransaction) {
  // The committed mode 2 is the reference value. It differs from the 7 set and the 0 left by the
  // reset inside the transaction, so the final check can tell which of the three states survived.
  ASSERT_EQ(read(gen_Y5ZELKModeSet(y5.program, 2, kOwn)).id, RES_OK);
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(gen_Y5ZELKModeSet(y5.program, 7, tx.h())).id, RES_OK);
    std::int32_t inside = 0;
    // Reads with the same transaction handle, which is what makes the uncommitted 7 visible. The
    // CPU is used instead of the program to show that the lookup works inside the caller's
    // transaction too.
    ASSERT_EQ(read(gen_Y5ZELKModeGet(y5.plant.cpu, &inside, tx.h())).id, RES_OK);
    EXPECT_EQ(inside, 7);
    // After this the transaction holds two changes, 2 to 7 and 7 to 0. The abort has to undo both,
    // so the mode must come back as 2 and not as 7.
    ASSERT_EQ(read(gen_Y5ZELKModeReset(y5.program, tx.h())).id, RES_OK);
    tx.abort();
  }
  EXPECT_EQ(modeOf(y5.program), 2) << "the abort restores the mode";
  // A read transaction takes no change.
  tvtest::Tx ro(TM_READ);
  EXPECT_NE(read(gen_Y5ZELKModeSet(y5.program, 5, ro.h())).id, RES_OK);
  ro.abort();
  EXPECT_EQ(modeOf(y5.program), 2);
}

TEST_F(Zelk, ModeRefusalsLeaveItAndThePresetAsTheyWere) {
  ASSERT_EQ(read(gen_Y5ZELKModeSet(y5.program, 4, kOwn)).id, RES_OK);
  struct Case {
    const char* what;
    std::function<std::uint64_t()> call;
    std::uint32_t code;
  };
  // The calls are stored as functions so that each runs when the loop reaches it. Stray objects
  // are made at that moment, and the failing write is armed for its own case alone. A code of 0
  // means that the test accepts any id other than RES_OK.
  const Case cases[] = {
      {"a mode that does not fit the server's byte", [&] { return gen_Y5ZELKModeSet(y5.program, 256, kOwn); },
       RES_INVALID_VALUE},
      {"a negative mode", [&] { return gen_Y5ZELKModeSet(y5.program, -1, kOwn); }, RES_INVALID_VALUE},
      {"set on an object of no program", [&] { return gen_Y5ZELKModeSet(stray(), 1, kOwn); }, 0},
      {"reset on an object of no program", [&] { return gen_Y5ZELKModeReset(stray(), kOwn); }, 0},
      {"reset on no object", [&] { return gen_Y5ZELKModeReset(0, kOwn); }, 0},
      {"a failed write", [&] {
         quassel_ctl_FailCall("tms_ObjectWrite", 1, kInjected);
         return gen_Y5ZELKModeReset(y5.program, kOwn);
       }, kInjected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const tvtest::Word w = read(c.call());
    EXPECT_NE(w.id, RES_OK);
    if (c.code) {
      EXPECT_EQ(w.id, c.code);
    }
    // The location is the number of the step at which the generator function gave up. The refused
    // values, the unknown objects and the failed write are all reported from the same step, 2.
    EXPECT_EQ(w.location, 2);
    // Cleared before modeOf, so that an injection the call did not use up cannot disturb the check
    // that mode 4 is still there.
    quassel_ctl_Reset();
    EXPECT_EQ(modeOf(y5.program), 4);
  }
  // The 9 is neither the stored mode nor 0, so the final check proves that the getter wrote its
  // output although it refused the object.
  std::int32_t mode = 9;
  const tvtest::Word w = read(gen_Y5ZELKModeGet(stray(), &mode, kOwn));
  EXPECT_NE(w.id, RES_OK);
  EXPECT_EQ(w.location, 2);
  EXPECT_EQ(mode, 0) << "set to 0 before anything else";
}

// ---- ZELK-flagged FBs and FCs ---------------------------------------------------

TEST_F(Zelk, FlaggedFbsAndFcsComeInNumberOrderIntoAnEmptiedVector) {
  // Makes a block and sets its flag through the record layout of its kind. For FCs the flag value
  // is 2, so a reader that compared the flag with 1 instead of testing for non-zero would miss FC
  // 300.
  auto flagged = [&](std::uint16_t kind, std::uint16_t number, bool on) {
    const std::uint64_t id = tvtest::makeY5Block(y5.program, kind, number);
    patch(id, [&](void* w) {
      if (kind == OK_Y5_FB) talvex::rec::y5_fb::zelkFlag.set(w, on ? 1 : 0);
      else talvex::rec::y5_fc::zelkFlag.set(w, on ? 2 : 0);
    });
    return id;
  };
  ZelkFbVector fbs;
  ZelkFcVector fcs;
  // A program without flagged blocks: RES_OK and an emptied vector.
  fbs.Add(ZelkFbEntry{77, 1, {}});
  fbs.Add(ZelkFbEntry{78, 2, {}});
  fbs.Add(ZelkFbEntry{79, 3, {}});
  tvtest::Word w = read(gen_Y5ZELKFbsGet(y5.plant.cpu, &fbs, kOwn));
  EXPECT_EQ(w.id, RES_OK);
  EXPECT_EQ(fbs.Size(), 0);

  // The FBs are created in the order 40, 41, 7, so a list in creation order would start with 40.
  // The expected order 7, 40 can only come from sorting or walking by number.
  const std::uint64_t fb40 = flagged(OK_Y5_FB, 40, true);
  flagged(OK_Y5_FB, 41, false);
  const std::uint64_t fb7 = flagged(OK_Y5_FB, 7, true);
  const std::uint64_t fc300 = flagged(OK_Y5_FC, 300, true);
  flagged(OK_Y5_FC, 2, false);
  fbs.Add(ZelkFbEntry{77, 1, {}});
  ASSERT_EQ(read(gen_Y5ZELKFbsGet(chart, &fbs, kOwn)).id, RES_OK);
  ASSERT_EQ(fbs.Size(), 2) << "the entry given is gone, the unflagged FBs 12 and 41 are not listed";
  EXPECT_EQ(fbs[0].fbId, fb7);
  EXPECT_EQ(fbs[0].fbNumber, 7);
  EXPECT_EQ(fbs[1].fbId, fb40);
  EXPECT_EQ(fbs[1].fbNumber, 40);

  fcs.Add(ZelkFcEntry{5, 5, {}});
  ASSERT_EQ(read(gen_Y5ZELKFcsGet(y5.program, &fcs, kOwn)).id, RES_OK);
  ASSERT_EQ(fcs.Size(), 1);
  EXPECT_EQ(fcs[0].fcId, fc300);
  EXPECT_EQ(fcs[0].fcNumber, 300);

  // An object of no program: the server's refusal at 2, the vector emptied.
  fcs.Add(ZelkFcEntry{5, 5, {}});
  w = read(gen_Y5ZELKFcsGet(stray(), &fcs, kOwn));
  EXPECT_NE(w.id, RES_OK);
  EXPECT_EQ(w.location, 2);
  EXPECT_EQ(fcs.Size(), 0);
  // A failed read of a block's record: at 3.
  quassel_ctl_FailCall("tms_ObjectRead", 1, kInjected);
  w = read(gen_Y5ZELKFbsGet(y5.program, &fbs, kOwn));
  EXPECT_EQ(w.id, kInjected);
  EXPECT_EQ(w.location, 3);
  // A failed key walk: at 5.
  quassel_ctl_FailCall("tms_KeyNext", 2, kInjected);
  w = read(gen_Y5ZELKFbsGet(y5.program, &fbs, kOwn));
  EXPECT_EQ(w.id, kInjected);
  EXPECT_EQ(w.location, 5);
  EXPECT_EQ(fbs.Size(), 1) << "what was appended before the failure stays";
}

// ---- Instance DBs of an FB ------------------------------------------------------

TEST_F(Zelk, InstanceDbsOfAnFbAreThoseWhoseNamedObjectListsThem) {
  // Each of these blocks stands for one reason to list or skip its DB. B4 has none at all, which
  // must not end the walk early, since the blocks after it still have DBs to find.
  const std::uint64_t b1 = tvtest::makeBlock(chart, type, "B1");
  const std::uint64_t b2 = tvtest::makeBlock(chart, type, "B2");
  const std::uint64_t b3 = tvtest::makeBlock(chart, type, "B3");
  tvtest::makeBlock(chart, type, "B4");  // no instance DB
  const std::uint64_t b5 = tvtest::makeBlock(chart, type, "B5");
  const std::uint64_t b6 = tvtest::makeBlock(chart, type, "B6");
  const std::uint64_t b7 = tvtest::makeBlock(chart, type, "B7");
  const std::uint64_t db1 = instanceDb(b1, 30, 1);
  instanceDb(b2, 31, 0);          // the named object does not list it
  instanceDb(b3, 32, kNamesNothing);
  instanceDb(b7, 36, kNamesItsBlock);  // a record too short to list it
  instanceDb(b5, 33, 1, 2);       // not a parameter DB
  // The low byte of 0x100 is 0, so a reader that looked at one byte of the 16-bit listing value
  // would leave this DB out. It has to be listed because the whole value is non-zero.
  const std::uint64_t db6 = instanceDb(b6, 34, 0x100);
  // A block of another type with a listed DB.
  const std::uint64_t otherType = tvtest::makeBlockType(y5.plant.cpu, "ZO", {{"I"}}, {});
  // Mapped to FB 13, so DB 35 is a listed instance DB of a different FB. It must stay out of the
  // list for FB 12 although it lies in the same program.
  tvtest::mapBlockType(otherType, OK_Y5_FB, 13);
  instanceDb(tvtest::makeBlock(chart, otherType, "O1"), 35, 1);

  ZelkIdbVector dbs;
  dbs.Add(ZelkIdbEntry{1, 1, {}});
  const tvtest::Word w = read(gen_Y5IDBsOfFbGet(fb, &dbs, kOwn));
  EXPECT_EQ(w.id, RES_OK);
  ASSERT_EQ(dbs.Size(), 2);
  EXPECT_EQ(dbs[0].dbId, db1);
  EXPECT_EQ(dbs[0].dbNumber, 30);
  EXPECT_EQ(dbs[1].dbId, db6);
  EXPECT_EQ(dbs[1].dbNumber, 34);
}

TEST_F(Zelk, InstanceDbsOfAnFbWithoutInstancesAndRefusals) {
  // The FB's block type has no instance: an empty list.
  ZelkIdbVector dbs;
  dbs.Add(ZelkIdbEntry{1, 1, {}});
  tvtest::Word w = read(gen_Y5IDBsOfFbGet(fb, &dbs, kOwn));
  EXPECT_EQ(w.id, RES_OK);
  EXPECT_EQ(dbs.Size(), 0);

  const std::uint64_t block = tvtest::makeBlock(chart, type, "B1");
  // Gives the type one instance with a listed DB. Without an instance, the case that makes the
  // mapping of an instance fail would have nothing to work on.
  instanceDb(block, 30, 1);
  const std::uint64_t loneFb = tvtest::makeY5Block(y5.program, OK_Y5_FB, 50);  // mapped from no block type
  const std::uint64_t fc = tvtest::makeY5Block(y5.program, OK_Y5_FC, 51);
  struct Case {
    const char* what;
    std::uint64_t fb;
    const char* inject;  // a store or server function failing on its first call
    std::uint32_t code;  // 0: any failure
    std::uint16_t location;
  };
  // The locations follow the path through the function: 2 checks that the object is an FB, 3 finds
  // its block type, 15 steps through the instances and 10 asks for an instance's mapping. For the
  // lone FB the error id is left open and just the step is checked.
  const Case cases[] = {
      {"an FC", fc, nullptr, RES_WRONG_KIND, 2},
      {"a block", block, nullptr, RES_WRONG_KIND, 2},
      {"no object", 0, nullptr, RES_WRONG_KIND, 2},
      {"an FB of no block type", loneFb, nullptr, 0, 3},
      {"the block type not found", fb, "srv_ConfigObjectIdGet", kInjected, 3},
      {"the instance walk failing", fb, "tms_KeyNext", kInjected, 15},
      {"the instance's mapping failing", fb, "srv_MappingResultsGet", kInjected, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.inject) {
      // The first letter of the name picks the hook: tms_ functions belong to the store and are
      // failed through quassel_ctl, srv_ functions to the server and through morrin_ctl. A new
      // case with another prefix would need its own branch.
      if (c.inject[0] == 't') quassel_ctl_FailCall(c.inject, 1, kInjected);
      else morrin_ctl_FailCall(c.inject, 1, kInjected);
    }
    // An entry is put in before every case, so the size of 0 afterwards shows that the vector is
    // emptied even when the object is refused at the first check.
    dbs.Add(ZelkIdbEntry{1, 1, {}});
    w = read(gen_Y5IDBsOfFbGet(c.fb, &dbs, kOwn));
    EXPECT_NE(w.id, RES_OK);
    if (c.code) {
      EXPECT_EQ(w.id, c.code);
    }
    EXPECT_EQ(w.location, c.location);
    EXPECT_EQ(dbs.Size(), 0);
    quassel_ctl_Reset();
    morrin_ctl_Reset();
  }
}

// ---- Information on one instance DB ----------------------------------------------

TEST_F(Zelk, InstanceDbInformationPassesTheServersFiveValues) {
  const std::uint64_t block = tvtest::makeBlock(chart, type, "B1");
  const std::uint64_t db = instanceDb(block, 30, 5);
  const std::uint64_t pool = tvtest::makeY5Db(y5.program, 60, 2);
  struct Case {
    const char* what;
    std::uint64_t db;
    std::int32_t kind;
    std::uint16_t number;
    std::uint64_t instance;
    std::int32_t listed;
    std::uint16_t fbNumber;
  };
  // The listing value 5 has to arrive as 5 and not be reduced to 1. The pool DB has no block
  // behind it, so the instance, the listing value and the FB number come back as 0 while the call
  // still succeeds.
  const Case cases[] = {
      {"an instance DB of a block whose type is FB 12", db, 0, 30, block, 5, 12},
      {"a pool DB of no block", pool, 2, 60, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The starting values differ from the zeros expected for the pool DB, so those zeros must have
    // been written by the call.
    std::int32_t kind = -1, listed = -1;
    std::uint16_t number = 1, fbNumber = 1;
    std::uint64_t instance = 1;
    const tvtest::Word w = read(gen_Y5IDBInfoGet(c.db, &kind, &number, &instance, &listed, &fbNumber, kOwn));
    EXPECT_EQ(w.id, RES_OK);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(instance, c.instance);
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(fbNumber, c.fbNumber);
  }

  std::int32_t kind = -1, listed = -1;
  std::uint16_t number = 1, fbNumber = 1;
  std::uint64_t instance = 1;
  // A block instead of a DB: the kind is checked before the server is asked, which is why this
  // fails at 2 and the injected server failure below at 3. The five outputs are set to 0 even so.
  tvtest::Word w = read(gen_Y5IDBInfoGet(block, &kind, &number, &instance, &listed, &fbNumber, kOwn));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 2);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(instance, 0u);
  EXPECT_EQ(listed, 0);
  EXPECT_EQ(fbNumber, 0);
  morrin_ctl_FailCall("srv_Y5IDBInfoGet", 1, kInjected);
  w = read(gen_Y5IDBInfoGet(db, &kind, &number, &instance, &listed, &fbNumber, kOwn));
  EXPECT_EQ(w.id, kInjected);
  EXPECT_EQ(w.location, 3);
}

// ---- FCs related to the instance DBs of an FB --------------------------------------

class ZelkRelated : public Zelk {
 protected:
  // Builds on the FB and type of the base fixture. An FC is tied to a run container by the last
  // argument of makeY5Block, and a block is related to that FC by running in the same container.
  // G, TIMED_1S and H therefore stand for FC 40, 41 and 42.
  void SetUp() override {
    Zelk::SetUp();
    const std::uint64_t cycle = tvtest::taskOfCpu(y5.plant.cpu, "CYCLE");
    const std::uint64_t timed = tvtest::taskOfCpu(y5.plant.cpu, "TIMED_1S");
    const std::uint64_t g = tvtest::makeRunGroup(cycle, "G");
    const std::uint64_t h = tvtest::makeRunGroup(cycle, "H");
    b1 = tvtest::makeBlock(chart, type, "B1");
    b2 = tvtest::makeBlock(chart, type, "B2");
    b3 = tvtest::makeBlock(chart, type, "B3");
    instanceDb(b1, 30, 1);
    instanceDb(b2, 31, 1);
    // B1 runs in G and in TIMED_1S, B2 in G again; B3 has no instance DB and
    // runs in H.
    tvtest::runBlock(g, b1);
    tvtest::runBlock(timed, b1);
    tvtest::runBlock(g, b2);
    tvtest::runBlock(h, b3);
    fcG = tvtest::makeY5Block(y5.program, OK_Y5_FC, 40, g);
    fcTimed = tvtest::makeY5Block(y5.program, OK_Y5_FC, 41, timed);
    fcH = tvtest::makeY5Block(y5.program, OK_Y5_FC, 42, h);
    // 0xC7 has its top bit set. If the byte were widened as a signed value, the result would be
    // negative, while the 3 of the other FC would come through either way.
    patch(fcG, [](void* w) { talvex::rec::y5_fc::blockCode.set(w, 0xC7); });
    patch(fcTimed, [](void* w) { talvex::rec::y5_fc::blockCode.set(w, 3); });
  }
  std::uint64_t b1 = 0, b2 = 0, b3 = 0, fcG = 0, fcTimed = 0, fcH = 0;
};

TEST_F(ZelkRelated, FcsRunningTheInstancesWithDbsEachOnceInTheOrderMet) {
  // Taken before the inner scope opens and compared after it closes, so memory held by the result
  // vector itself is gone by then and cannot be mistaken for a leaked list.
  const std::uint64_t liveBefore = morrin_ctl_LiveBlocks();
  {
    ZelkRelatedFcVector fcs;
    fcs.Add(ZelkRelatedFcEntry{9, 9, {}, 9});
    const tvtest::Word w = read(gen_Y5ZELKFCsRelatedToIDBsOfFBGet(fb, &fcs, kOwn));
    EXPECT_EQ(w.id, RES_OK);
    // B1 leads to FC 40 through G and to FC 41 through TIMED_1S. B2 leads to FC 40 again, which is
    // not added a second time, so two entries remain.
    ASSERT_EQ(fcs.Size(), 2) << "FC 42 runs only B3, which has no instance DB";
    EXPECT_EQ(fcs[0].fcId, fcG);
    EXPECT_EQ(fcs[0].fcNumber, 40);
    EXPECT_EQ(fcs[0].blockCode, 0xC7) << "the byte zero-extended";
    EXPECT_EQ(fcs[1].fcId, fcTimed);
    EXPECT_EQ(fcs[1].fcNumber, 41);
    EXPECT_EQ(fcs[1].blockCode, 3);
  }
  EXPECT_EQ(morrin_ctl_LiveBlocks(), liveBefore)
      << "the instance list handed to the server (three ids: a buffer of its own) is freed once";
}

TEST_F(ZelkRelated, TheListHandedOverIsFreedOnEveryWayOut) {
  const std::uint64_t liveBefore = morrin_ctl_LiveBlocks();
  struct Case {
    const char* what;
    const char* inject;
    std::uint64_t fb;
    std::uint32_t code;
    std::uint16_t location;
  };
  // The fb column is a switch and not an id: 0 passes the fixture's FB, 1 passes block B1 to
  // provoke the kind check. The cases stop before the list is filled, while it is being filled, at
  // the hand-over and after it.
  const Case cases[] = {
      {"the server refuses", "srv_Y5ZELKFCsRelatedToIDBsOfFBGet", 0, kInjected, 10},
      {"the instance walk fails", "tms_KeyNext", 0, kInjected, 7},
      {"an FC's record cannot be read", "tms_ObjectRead", 0, kInjected, 21},
      {"not an FB", nullptr, 1, RES_WRONG_KIND, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      ZelkRelatedFcVector fcs;
      if (c.inject && c.inject[0] == 't') {
        // The walk's third step; the FC read after the block type's.
        quassel_ctl_FailCall(c.inject, c.location == 7 ? 3 : 2, kInjected);
      } else if (c.inject) {
        morrin_ctl_FailCall(c.inject, 1, kInjected);
      }
      const tvtest::Word w = read(gen_Y5ZELKFCsRelatedToIDBsOfFBGet(c.fb ? b1 : fb, &fcs, kOwn));
      EXPECT_EQ(w.id, c.code);
      EXPECT_EQ(w.location, c.location);
      EXPECT_EQ(fcs.Size(), 0);
      quassel_ctl_Reset();
      morrin_ctl_Reset();
    }
    // Compared inside the loop, so a list that is not freed is blamed on the case that caused it,
    // and the next case starts from the same count.
    EXPECT_EQ(morrin_ctl_LiveBlocks(), liveBefore);
  }
}

TEST_F(ZelkRelated, TheServerTakesOverTheListItIsGiven) {
  // Called directly: the list's buffer is freed and the list left empty,
  // also when the call is refused.
  struct Case {
    const char* what;
    std::vector<std::uint64_t> ids;
    std::uint32_t code;
    std::int32_t related;
  };
  // B3 is in the first list, yet two FCs are expected: it is the server that leaves out instances
  // without a DB. In the last case B1 alone would yield FCs, but the wrong id after it makes the
  // whole call fail with an empty result.
  const Case cases[] = {
      {"three instances", {b1, b2, b3}, 0, 2},
      {"one instance in the inline room", {b2}, 0, 1},
      {"an id that is no block", {b1, fb}, RES_WRONG_KIND, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint64_t liveBefore = morrin_ctl_LiveBlocks();
    // The vector has room for one id inside itself, and data points either there or at a separate
    // buffer. One id exercises the inline form, where nothing may be freed, and several ids the
    // form with a buffer.
    SrvIdVector1 in{}, out{};
    in.data = in.inlineRoom;
    in.capacity = 1;
    if (c.ids.size() > 1) {
      // The buffer has to come from the server's own allocator, because the server is the one that
      // frees it. It is sized to the number of ids, so the filling loop below cannot run past it.
      in.data = static_cast<std::uint64_t*>(srv_MemoryAllocate(c.ids.size() * sizeof(std::uint64_t)));
      ASSERT_NE(in.data, nullptr);
      in.capacity = static_cast<std::int32_t>(c.ids.size());
    }
    for (std::uint64_t id : c.ids) in.data[in.count++] = id;
    tvtest::Tx tx(TM_READ);
    const tvtest::Word w = read(srv_Y5ZELKFCsRelatedToIDBsOfFBGet(tx.h(), &in, &out));
    tx.abort();
    EXPECT_EQ(w.id, c.code);
    // After the call the list points back at its inline room and has a count of 0, so the caller
    // holds no pointer to the freed buffer and must not free it again.
    EXPECT_EQ(in.data, in.inlineRoom);
    EXPECT_EQ(in.count, 0);
    EXPECT_EQ(out.count, c.related);
    // The result goes the other way: its buffer belongs to the caller. It is freed only if there
    // is one and it is not the inline room, which was not allocated separately.
    if (out.data && out.data != out.inlineRoom) {
      EXPECT_EQ(read(srv_MemoryDeallocate(out.data)).id, 0u);
    }
    EXPECT_EQ(morrin_ctl_LiveBlocks(), liveBefore);
  }
}

// ---- Boolean attributes on the server ---------------------------------------------

TEST_F(Zelk, BooleanAttributesReadAsTheSetterKeepsThemWithTheTypesAsFallback) {
  // Two parameters of different types are used: B has "off" set both on itself and on its type,
  // while D has "typed" on its type alone. B's type lacks "typed", so that name is truly absent
  // for B.
  const std::uint64_t block = tvtest::makeBlock(chart, type, "A1");
  const std::uint64_t para = tvtest::paraOf(block, "B"), other = tvtest::paraOf(block, "D");
  setBool(para, "on", 1);
  setBool(para, "off", 0);
  setBool(paraTypeOf(para), "off", 1);   // the parameter's own value wins
  setBool(paraTypeOf(other), "typed", 1);
  setBool(block, "typed", 1);
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_AttrSet(tx.h(), para, "number", "12")).id, 0u);
    ASSERT_EQ(read(srv_AttrSet(tx.h(), para, "word", "yes")).id, 0u);
    tx.commit();
  }
  struct Case {
    const char* what;
    std::uint64_t object;
    const char* name;
    std::uint32_t code;
    std::int32_t value;
  };
  // The setter's values and plain texts are read by the same rule: the text 12 counts as 1, and
  // the text yes, not being a number, as 0. An absent attribute is a success with value 0, whereas
  // an object that does not exist is an error.
  const Case cases[] = {
      {"set to 1", para, "on", 0, 1},
      {"set to 0, though its type says 1", para, "off", 0, 0},
      {"a non-zero number", para, "number", 0, 1},
      {"a text that is no number", para, "word", 0, 0},
      {"absent", para, "typed", 0, 0},
      {"absent on the parameter, set on its type", other, "typed", 0, 1},
      {"on an object that is no parameter", block, "typed", 0, 1},
      {"no such object", 0, "on", RES_NOT_FOUND, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tvtest::Tx tx(TM_READ);
    std::int32_t value = 9;
    EXPECT_EQ(read(srv_AttrBoolGet(tx.h(), c.object, c.name, &value)).id, c.code);
    EXPECT_EQ(value, c.value);
  }
  // A failed read is a failure, never "absent".
  morrin_ctl_FailCall("srv_AttrTextGet", 1, kInjected);
  tvtest::Tx tx(TM_READ);
  std::int32_t value = 9;
  EXPECT_EQ(read(srv_AttrBoolGet(tx.h(), para, "typed", &value)).id, kInjected);
  EXPECT_EQ(value, 0);
}

// ---- Copy-table exclusions ---------------------------------------------------------

class ZelkCopyTable : public Zelk {
 protected:
  void SetUp() override {
    Zelk::SetUp();
    block = tvtest::makeBlock(chart, type, "B1");
    db = tvtest::makeY5Db(y5.program, 30, 0, block);
    // The order matters: the tests pick parameters by index, so 0 is B, 1 is S5, 2 is S4, 3 is D
    // and 4 is the output Q.
    for (const char* name : {"B", "S5", "S4", "D", "Q"}) paras.push_back(tvtest::paraOf(block, name));
  }
  // Replaces the whole flags byte, so bits set earlier are lost. Callers pass the complete value
  // they want.
  void flags(std::uint64_t para, std::uint8_t value) {
    patch(para, [&](void* w) { talvex::rec::para::flags.set(w, value); });
  }
  // Puts in an entry of -1 values that must be gone afterwards, then copies whatever the vector
  // holds, also after a failure. The failure test relies on this to count the entries kept.
  std::vector<ZelkCopyTableEntry> table(tvtest::Word* w, std::uint16_t t = kOwn) {
    ZelkCopyTableVector v;
    v.Add(ZelkCopyTableEntry{-1, -1, -1});
    *w = read(gen_Y5ZELKCopyTableAddressesToExcludeGet(db, &v, t));
    std::vector<ZelkCopyTableEntry> out;
    for (std::int32_t i = 0; i < v.Size(); ++i) out.push_back(v[i]);
    return out;
  }
  std::uint64_t block = 0, db = 0;
  std::vector<std::uint64_t> paras;  // B, S5, S4, D, Q
};

TEST_F(ZelkCopyTable, TheAttributeExcludesAnElementByItsTypesBitRange) {
  // S4 of this second block has the same type as S4 of the first. Setting the attribute on one of
  // them shows that it belongs to the parameter object and does not spread through the type.
  const std::uint64_t second = tvtest::makeBlock(chart, type, "B2");
  const std::uint64_t s4b = tvtest::paraOf(second, "S4");
  element(db, paras[0], 3, 5);   // BOOL at byte 3, bit 5
  element(db, paras[1], 10);     // STRING of length byte 5 at byte 10
  element(db, s4b, 10);          // STRING of length byte 4 at byte 10
  element(db, paras[3], 6);      // DINT at byte 6
  element(db, 0, 20);            // a free slot
  element(db, paras[2], 40);     // S4 of the first block, without the attribute
  for (std::uint64_t p : {paras[0], paras[1], s4b, paras[3]}) setBool(p, "tXulNoCopyTableEntry", 1);

  tvtest::Word w{};
  const std::vector<ZelkCopyTableEntry> got = table(&w);
  EXPECT_EQ(w.id, RES_OK);
  struct Expect {
    std::int32_t address, length;
  };
  // An address is the byte position times 8 plus the bit: 3 * 8 + 5 = 29, 10 * 8 = 80, 6 * 8 = 48.
  // The entries follow the order in which the elements were made, so 48 comes last, and the two
  // strings at byte 10 are both listed.
  const Expect expected[] = {{29, 1}, {80, 64}, {80, 48}, {48, 32}};
  ASSERT_EQ(got.size(), std::size(expected));
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].bitAddress, expected[i].address);
    EXPECT_EQ(got[i].bitLength, expected[i].length);
    EXPECT_EQ(got[i].ioType, 0) << "the attribute excludes without asking for the io type";
  }
}

TEST_F(ZelkCopyTable, AnElementWithAValueOfItsOwnIsExcludedUnlessLoaded) {
  const std::uint64_t more = tvtest::makeBlock(chart, type, "B2");
  const std::uint64_t moreB = tvtest::paraOf(more, "B"), moreD = tvtest::paraOf(more, "D");
  struct Case {
    const char* what;
    std::uint64_t para;
    std::uint8_t flags;
    int loaded;  // -1: no attribute
    bool excluded;
    std::int32_t ioType;
  };
  // An element is excluded when it is an input, has its own value (0x02) and is not loaded. In
  // 0x82 and 0x2A the bit 0x02 is still set and the extra bits change nothing. A missing "loaded"
  // counts as not loaded.
  const Case cases[] = {
      {"an input with its own value, no attribute \"loaded\"", paras[0], 0x02, -1, true, 1},
      {"an input with its own value, loaded", paras[3], 0x02, 1, false, 0},
      {"an input with its own value under bit 0x80, not loaded", paras[1], 0x82, 0, true, 1},
      {"bits outside the mask do not count", paras[2], 0x02 | 0x08 | 0x20, 0, true, 1},
      {"an output with its own value", paras[4], 0x02, 0, false, 0},
      {"an input whose value comes from its type", moreB, 0x01, 0, false, 0},
      {"a wired input", moreD, 0x04, 0, false, 0},
  };
  std::uint16_t offset = 0;
  std::vector<ZelkCopyTableEntry> expected;
  for (const Case& c : cases) {
    flags(c.para, c.flags);
    if (c.loaded >= 0) setBool(c.para, "loaded", c.loaded);
    element(db, c.para, offset);
    // The length stays 0 here because it is not compared in the loop; the three lengths are
    // checked one by one at the end. The excluded cases lie at bytes 0, 24 and 36, which gives bit
    // addresses 0, 192 and 288.
    if (c.excluded) expected.push_back(ZelkCopyTableEntry{offset * 8, 0, c.ioType});
    // The steps of 12 bytes are longer than the longest element used, a string of 8 bytes, so no
    // two elements overlap and an address identifies its case.
    offset = static_cast<std::uint16_t>(offset + 12);
  }
  tvtest::Word w{};
  const std::vector<ZelkCopyTableEntry> got = table(&w);
  ASSERT_EQ(w.id, RES_OK);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].bitAddress, expected[i].bitAddress);
    EXPECT_EQ(got[i].ioType, expected[i].ioType);
  }
  EXPECT_EQ(got[0].bitLength, 1) << "a BOOL";
  EXPECT_EQ(got[1].bitLength, 64) << "STRING, length byte 5";
  EXPECT_EQ(got[2].bitLength, 48) << "STRING, length byte 4";
}

TEST_F(ZelkCopyTable, TheAttributeOfTheParameterTypeCountsForItsParameters) {
  setBool(paraTypeOf(paras[3]), "tXulNoCopyTableEntry", 1);
  // The parameter's own attribute wins over its type's.
  setBool(paraTypeOf(paras[0]), "tXulNoCopyTableEntry", 1);
  setBool(paras[0], "tXulNoCopyTableEntry", 0);
  // Value 0x01 means that the value comes from the type, so the rule about own values cannot
  // exclude this element either. If it did appear, the type's attribute would have wrongly beaten
  // the parameter's 0.
  flags(paras[0], 0x01);
  element(db, paras[0], 0);
  element(db, paras[3], 2);
  tvtest::Word w{};
  const std::vector<ZelkCopyTableEntry> got = table(&w);
  ASSERT_EQ(w.id, RES_OK);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].bitAddress, 16);
  EXPECT_EQ(got[0].bitLength, 32);
}

TEST_F(ZelkCopyTable, RefusalsAndFailedCallsKeepWhatWasAppended) {
  flags(paras[0], 0x02);
  flags(paras[3], 0x02);
  element(db, paras[0], 0);  // excluded: not loaded
  element(db, paras[3], 4);  // excluded: not loaded
  struct Case {
    const char* what;
    const char* inject;
    int nth;
    std::uint16_t location;
    std::size_t kept;
  };
  // For an element the attribute is read first, then the io type, then "loaded". The second
  // srv_AttrBoolGet is therefore still about the first element, with nothing kept, while the
  // second io type call is about the second element, with one entry kept.
  const Case cases[] = {
      {"the first attribute read", "srv_AttrBoolGet", 1, 4, 0},
      {"the io type of the second element", "srv_IoTypeOfParaGet", 2, 5, 1},
      {"\"loaded\" of the first element", "srv_AttrBoolGet", 2, 6, 0},
      {"the element walk", "srv_Y5DbParaElementGet", 2, 7, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    morrin_ctl_FailCall(c.inject, c.nth, kInjected);
    tvtest::Word w{};
    const std::vector<ZelkCopyTableEntry> got = table(&w);
    EXPECT_EQ(w.id, kInjected);
    EXPECT_EQ(w.location, c.location);
    EXPECT_EQ(got.size(), c.kept);
    morrin_ctl_Reset();
  }
  // Not a DB: RES_INVALID_VALUE at 2 and an emptied vector.
  for (std::uint64_t id : {fb, block, std::uint64_t{0}}) {
    ZelkCopyTableVector v;
    v.Add(ZelkCopyTableEntry{1, 1, 1});
    const tvtest::Word w = read(gen_Y5ZELKCopyTableAddressesToExcludeGet(id, &v, kOwn));
    EXPECT_EQ(w.id, RES_INVALID_VALUE);
    EXPECT_EQ(w.location, 2);
    EXPECT_EQ(v.Size(), 0);
  }
  // In the caller's transaction, which stays open.
  tvtest::Tx tx(TM_READ);
  tvtest::Word w{};
  // Both elements are listed again once the injections are gone, and the abort that follows still
  // has an open transaction to end.
  EXPECT_EQ(table(&w, tx.h()).size(), 2u);
  EXPECT_EQ(w.id, RES_OK);
  tx.abort();
}

}  // namespace
}  // namespace zelk_test
