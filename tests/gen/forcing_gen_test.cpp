// Forcing as the generator sees it: the forced parameters of a program's
// active pool DB with where their values live and who runs them, and the
// forcing-loaded switch with the online state of the pooled parameters.
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <talvex/gen.h>

#include <morrin/generation/y5.h>

#include <records/para.h>
#include <records/program.h>
#include <records/y5_db.h>

#include "support/charts.h"
#include "support/connections.h"
#include "support/fixture.h"
#include "support/tasks.h"
#include "support/y5.h"

namespace forcing_gen_test {
namespace {

using tvtest::read;

void patch(std::uint64_t object, const std::function<void(void*)>& edit) {
  tvtest::Tx tx;
  void* w = nullptr;
  ASSERT_EQ(read(tms_ObjectWrite(tx.h(), object, &w)).id, 0u);
  edit(w);
  tx.commit();
}

void attr(std::uint64_t object, const char* name, const char* value) {
  tvtest::Tx tx;
  ASSERT_EQ(read(srv_AttrSet(tx.h(), object, name, value)).id, 0u);
  tx.commit();
}

// An attribute's value; -1 when the attribute was never set.
std::int32_t attrOf(std::uint64_t object, const char* name) {
  tvtest::Tx tx(TM_READ);
  std::int32_t v = 0;
  std::uint32_t e = read(srv_AttrGet(tx.h(), object, name, &v)).id;
  return e == SRV_ATTR_ABSENT ? -1 : v;
}

std::uint64_t element(std::uint64_t db, std::uint64_t config, std::uint16_t position) {
  tvtest::Tx tx;
  std::uint64_t e = 0;
  EXPECT_EQ(read(srv_Y5DbElementCreate(tx.h(), db, config, position, &e)).id, 0u);
  tx.commit();
  return e;
}

class ForcedParas : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    type = tvtest::makeBlockType(y5.plant.cpu, "FT", {{"EN"}, {"IN", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}});
    chart = tvtest::makeChart(y5.plant.cpu, "CF");
    // Two tasks, each generated into an FC of its own.
    task1 = tvtest::taskOf(y5.program, "CYCLE");
    task2 = tvtest::taskOf(y5.program, "TIMED_100MS");
    fc1 = tvtest::makeY5Block(y5.program, OK_Y5_FC, 40, task1);
    fc2 = tvtest::makeY5Block(y5.program, OK_Y5_FC, 41, task2);
    paraDb = tvtest::makeY5Db(y5.program, 7);
  }

  // A block whose input "IN" is forced: force-enabled and active, fed by a
  // global variable, compiled into DB 7 at byte position, run in task1.
  std::uint64_t forcedBlock(const char* name, std::uint64_t source, std::uint16_t position) {
    const std::uint64_t b = tvtest::makeBlock(chart, type, name);
    const std::uint64_t in = tvtest::paraOf(b, "IN");
    tvtest::wire(source, in);
    attr(in, "forceEnable", "1");
    attr(in, "forceActive", "1");
    element(paraDb, in, position);
    tvtest::runBlock(task1, b);
    return b;
  }
  // The active pool DB of the program with its count of examined elements.
  std::uint64_t pool(std::uint16_t number, std::uint16_t count) {
    const std::uint64_t db = tvtest::makeY5Db(y5.program, number, 2);
    patch(db, [&](void* w) {
      talvex::rec::y5_db::origin.set(w, 1);
      talvex::rec::y5_db::usedCount.set(w, count);
    });
    return db;
  }
  void forcing(std::uint8_t supported, std::uint8_t loaded) {
    patch(y5.program, [&](void* w) {
      talvex::rec::program::forcingSupported.set(w, supported);
      talvex::rec::program::forcingLoaded.set(w, loaded);
    });
  }
  std::uint8_t loaded() {
    return tvtest::recordBytes(y5.program).at(talvex::rec::program::forcingLoaded.off);
  }

  tvtest::Y5Plant y5;
  std::uint64_t type = 0, chart = 0, task1 = 0, task2 = 0, fc1 = 0, fc2 = 0, paraDb = 0;
};

TEST_F(ForcedParas, OneRecordPerRunSequenceElementWithTheWholeTextInTheLongerForm) {
  const std::string symbol = "GV_THIRTY_CHARACTERS_LONG_0123";
  ASSERT_EQ(symbol.size(), 30u);
  const std::uint64_t gv = tvtest::makeGlobalVar(y5.program, symbol.c_str(), SRV_DT_INT);
  const std::uint64_t b = forcedBlock("B", gv, 6);
  tvtest::runBlock(task2, b);
  const std::uint64_t in = tvtest::paraOf(b, "IN");
  element(pool(12, 1), in, 0);
  forcing(1, 0);

  GenForcedParaVector list;
  std::uint16_t count = 99;
  ASSERT_EQ(read(gen_Y5ForcedParasGet(y5.plant.cpu, &count, &list, TV_OWN_TRANSACTION)).id, RES_OK);
  ASSERT_EQ(count, 2);
  ASSERT_EQ(list.Size(), 2);
  const ForcedParaRecord& first = list[0];
  EXPECT_EQ(first.paraId, in);
  EXPECT_EQ(first.rootId, in);
  EXPECT_STREQ(first.name, "IN");
  EXPECT_EQ(first.ownerFlag, 1) << "the block's type is a function block";
  EXPECT_EQ(first.forceActive, 1);
  EXPECT_EQ(first.dataType, SRV_DT_INT) << "the data type of the resource the value comes from";
  EXPECT_EQ(std::string(first.text), symbol.substr(0, 24));
  EXPECT_EQ(reinterpret_cast<const char*>(&first)[92], '\0') << "the 24 characters end at 92";
  EXPECT_EQ(first.runner, fc1);
  EXPECT_EQ(first.runnerNumber, 40);
  EXPECT_EQ(list[1].runner, fc2);
  EXPECT_EQ(list[1].runnerNumber, 41);
  // The two records differ only in who runs the element.
  ForcedParaRecord second = list[1];
  second.runner = first.runner;
  second.runnerNumber = first.runnerNumber;
  EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);

  GenForcedParaVectorV8_1 longer;
  ASSERT_EQ(read(gen_Y5ForcedParasGet_V8_1(y5.plant.cpu, &count, &longer, TV_OWN_TRANSACTION)).id, RES_OK);
  ASSERT_EQ(longer.Size(), 2);
  EXPECT_EQ(std::string(longer[0].text), symbol);
  EXPECT_EQ(longer[0].ioType, 1) << "an input";
  EXPECT_EQ(longer[0].runner, fc1);
  EXPECT_EQ(longer[1].runner, fc2);
  EXPECT_EQ(longer[0].dataType, SRV_DT_INT);
}

// A value compiled into blocks of its own (a resource of form 2): the byte
// offset and bit follow from the number the resource gives by data type.
TEST_F(ForcedParas, TheAddressOfACompiledValueFollowsItsDataType) {
  struct Case {
    std::uint16_t dataType, number, byteOffset;
    std::uint8_t bit;
  };
  // Code 3 has no rule: it keeps what the parameter's mapping gave, the byte
  // offset of its element at position 6 of its parameter DB.
  const Case cases[] = {{1, 13, 1, 5}, {2, 9, 9, 0}, {4, 3, 6, 0}, {7, 3, 12, 0}, {3, 3, 6, 0}};
  forcing(1, 1);
  const std::uint64_t db = pool(12, static_cast<std::uint16_t>(std::size(cases)));
  std::uint16_t position = 0;
  for (const Case& k : cases) {
    const std::string symbol = "GV" + std::to_string(k.dataType);
    const std::uint64_t gv = tvtest::makeGlobalVar(y5.program, symbol.c_str(), k.dataType);
    tvtest::makeY5Block(y5.program, OK_Y5_FC, static_cast<std::uint16_t>(200 + k.dataType), gv);
    tvtest::makeY5Block(y5.program, OK_Y5_FC, k.number, gv);
    const std::uint64_t b = forcedBlock(("B" + symbol).c_str(), gv, 6);
    element(db, tvtest::paraOf(b, "IN"), position++);
  }
  GenForcedParaVector list;
  std::uint16_t count = 0;
  ASSERT_EQ(read(gen_Y5ForcedParasGet(y5.plant.cpu, &count, &list, TV_OWN_TRANSACTION)).id, RES_OK);
  ASSERT_EQ(count, std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& k = cases[i];
    SCOPED_TRACE(k.dataType);
    EXPECT_EQ(list[static_cast<std::int32_t>(i)].dataType, k.dataType);
    EXPECT_EQ(list[static_cast<std::int32_t>(i)].dbNumber, 200 + k.dataType) << "the first compiled block";
    EXPECT_EQ(list[static_cast<std::int32_t>(i)].byteOffset, k.byteOffset);
    EXPECT_EQ(list[static_cast<std::int32_t>(i)].bit, k.bit);
  }
}

TEST_F(ForcedParas, OnlyTheCountedParametersOfThePoolAreExamined) {
  const std::uint64_t gv = tvtest::makeGlobalVar(y5.program, "GV", SRV_DT_INT);
  const std::uint64_t b1 = forcedBlock("B1", gv, 2), b2 = forcedBlock("B2", gv, 4), b3 = forcedBlock("B3", gv, 8);
  // Not selected (no "forceEnable"), and unconnected: both count, give nothing.
  const std::uint64_t quiet = tvtest::makeBlock(chart, type, "Q");
  tvtest::runBlock(task1, quiet);
  const std::uint64_t db = pool(12, 3);
  element(db, 0, 0);  // a free slot: passed over, not counted
  element(db, tvtest::paraOf(b1, "IN"), 1);
  attr(tvtest::paraOf(quiet, "IN"), "forceEnable", "1");
  element(db, tvtest::paraOf(quiet, "IN"), 2);
  element(db, tvtest::paraOf(b2, "IN"), 3);
  element(db, tvtest::paraOf(b3, "IN"), 4);
  forcing(0, 1);

  GenForcedParaVector list;
  std::uint16_t count = 0;
  ASSERT_EQ(read(gen_Y5ForcedParasGet(y5.plant.cpu, &count, &list, TV_OWN_TRANSACTION)).id, RES_OK);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(list[0].paraId, tvtest::paraOf(b1, "IN"));
  EXPECT_EQ(list[1].paraId, tvtest::paraOf(b2, "IN")) << "the third counted parameter is not examined";

  patch(db, [](void* w) { talvex::rec::y5_db::usedCount.set(w, 2); });
  ASSERT_EQ(read(gen_Y5ForcedParasGet(y5.plant.cpu, &count, &list, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(count, 1) << "B1 and the unconnected parameter";

  // Neither switch set: no pool is looked at; the list is emptied.
  forcing(0, 0);
  count = 7;
  ASSERT_EQ(read(gen_Y5ForcedParasGet(y5.plant.cpu, &count, &list, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(list.Size(), 0);
}

TEST_F(ForcedParas, RefusalsAndAParameterWithoutAPlace) {
  const std::uint64_t gv = tvtest::makeGlobalVar(y5.program, "GV", SRV_DT_INT);
  const std::uint64_t b = forcedBlock("B", gv, 2);
  GenForcedParaVector list;
  ForcedParaRecord stale{};
  list.Add(stale);
  std::uint16_t count = 5;
  tvtest::Word w = read(gen_Y5ForcedParasGet(chart, &count, &list, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 5);
  EXPECT_EQ(count, 5) << "written only on success";
  EXPECT_EQ(list.Size(), 0) << "emptied at entry";
  EXPECT_EQ(read(gen_Y5ForcedParasGet(y5.plant.cpu, nullptr, &list, TV_OWN_TRANSACTION)).id, RES_INVALID_VALUE);
  EXPECT_EQ(read(gen_Y5ForcedParasGet_V8_1(y5.plant.cpu, &count, nullptr, TV_OWN_TRANSACTION)).id,
            RES_INVALID_VALUE);

  // "EN" without a place of its own gives a record without an address; any
  // other parameter without one is an inconsistency of the database.
  const std::uint64_t en = tvtest::paraOf(b, "EN");
  tvtest::wire(gv, en);
  attr(en, "forceEnable", "1");
  const std::uint64_t db = pool(12, 1);
  element(db, en, 0);
  forcing(1, 1);
  ASSERT_EQ(read(gen_Y5ForcedParasGet(y5.plant.cpu, &count, &list, TV_OWN_TRANSACTION)).id, RES_OK);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(list[0].paraId, en);
  EXPECT_EQ(list[0].dbNumber, 0);
  EXPECT_EQ(list[0].byteOffset, 0);

  const std::uint64_t other = tvtest::makeBlock(chart, type, "U");
  const std::uint64_t in = tvtest::paraOf(other, "IN");
  tvtest::wire(gv, in);
  attr(in, "forceEnable", "1");
  tvtest::runBlock(task1, other);
  patch(db, [](void* w2) { talvex::rec::y5_db::usedCount.set(w2, 2); });
  element(db, in, 1);
  w = read(gen_Y5ForcedParasGet(y5.plant.cpu, &count, &list, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT) << "the collector's refusal";
  EXPECT_EQ(w.location, 75) << "recorded by the list reader over the collector's";
  EXPECT_EQ(list.Size(), 1) << "what was appended before stays";
}

TEST_F(ForcedParas, LoadingBringsTheOnlineStateInLine) {
  const std::uint64_t gv = tvtest::makeGlobalVar(y5.program, "GV", SRV_DT_INT);
  struct Case {
    const char* name;
    bool wired;
    const char* active;
    const char* online;  // null: never set
    std::int32_t after;  // -1: still never set
  };
  const Case cases[] = {
      {"ON", true, "1", "0", 1},     // wired and active: switched on
      {"OFF", false, "1", "1", 0},   // active but not wired: switched off
      {"KEEP", true, "1", "1", 1},   // already in line
      {"IDLE", false, "0", nullptr, -1},  // nothing to change: not written
  };
  const std::uint64_t db = pool(12, 4);
  std::uint16_t position = 0;
  std::vector<std::uint64_t> paras;
  for (const Case& k : cases) {
    const std::uint64_t b = tvtest::makeBlock(chart, type, k.name);
    const std::uint64_t in = tvtest::paraOf(b, "IN");
    tvtest::wire(gv, in);
    if (k.wired)
      patch(in, [](void* w) {
        talvex::rec::para::flags.set(w, static_cast<std::uint8_t>(talvex::rec::para::flags.get(w) | 0x04));
      });
    attr(in, "forceActive", k.active);
    if (k.online) attr(in, "forceActiveOnline", k.online);
    element(db, in, position++);
    paras.push_back(in);
  }
  forcing(0, 1);
  ASSERT_EQ(read(gen_ForcingLoadedSet(tvtest::paraOf(tvtest::makeBlock(chart, type, "ANY"), "IN"),
                                      TV_OWN_TRANSACTION))
                .id,
            RES_OK)
      << "any object of the CPU";
  EXPECT_EQ(loaded(), 0) << "a copy of the supported switch";
  for (std::size_t i = 0; i < paras.size(); ++i)
    EXPECT_EQ(attrOf(paras[i], "forceActiveOnline"), cases[i].after) << cases[i].name;

  forcing(1, 0);
  ASSERT_EQ(read(gen_ForcingLoadedSet(y5.plant.cpu, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(loaded(), 1);

  // A failure leaves nothing of the call: the own transaction is aborted.
  forcing(0, 1);
  patch(paras[1], [](void* w) {
    talvex::rec::para::flags.set(w, static_cast<std::uint8_t>(talvex::rec::para::flags.get(w) | 0x04));
  });
  element(db, y5.program, 9);  // a pooled object that is no parameter
  patch(db, [](void* w) { talvex::rec::y5_db::usedCount.set(w, 5); });
  tvtest::Word w = read(gen_ForcingLoadedSet(y5.plant.cpu, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 45);
  EXPECT_EQ(loaded(), 1);
  EXPECT_EQ(attrOf(paras[1], "forceActiveOnline"), 0) << "the switch-on was undone";
}

}  // namespace
}  // namespace forcing_gen_test
