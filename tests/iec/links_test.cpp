// The IEC view's single-object questions: kinds, the resource path, and the
// type, task, chart, block or variable an object belongs to.
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <quassel/key_batch.h>
#include <records/block.h>

#include "support/connections.h"
#include "support/iec.h"
#include "support/projects.h"

namespace links_test {
namespace {

using tvtest::read;

class IecLinks : public tvtest::IecWorld {
 protected:
  // Counts of the store's commits and aborts from here on.
  void countCalls() { quassel_ctl_CallCounting(1); }
  int calls(const char* name) {
    std::string counts = quassel_ctl_CallCounts();
    std::string key = std::string(name) + " ";
    std::size_t at = counts.find(key);
    return at == std::string::npos ? 0 : std::stoi(counts.substr(at + key.size()));
  }
  void TearDown() override {
    quassel_ctl_CallCounting(0);
    IecWorld::TearDown();
  }
};

TEST_F(IecLinks, TheKindOfEachObjectOfTheView) {
  std::uint64_t element = tvtest::makeStructure(b2X, member1, 1)[0];
  struct Case {
    const char* name;
    std::uint64_t id;
    std::int32_t kind;
  } cases[] = {
      {"resource", plant.cpu, IOT_RESOURCE},
      {"FB type", typeA, IOT_FB_TYPE},
      {"function type", typeB, IOT_FUNCTION_TYPE},
      {"input type", tvtest::paraTypeOf(b1In1), IOT_IN_VAR_TYPE},
      {"output type", tvtest::paraTypeOf(b1Out), IOT_OUT_VAR_TYPE},
      {"member of a STRUCT", member1, IOT_VAR_TYPE_ELEMENT},
      {"global variable", gvA, IOT_GLOBAL_VAR},
      {"group", group, IOT_PROC_GROUP},
      {"Jix chart", chart, IOT_JIX_CHART},
      {"nested chart's body", nestedBody, IOT_JIX_CHART},
      {"SFC chart", sfc.chart, IOT_SFC},
      {"FB instance", b1, IOT_FB_INSTANCE},
      {"function instance", b2, IOT_FUNCTION_INSTANCE},
      {"input", b1In1, IOT_IN_VAR},
      {"output", b1Out, IOT_OUT_VAR},
      {"chart input", pin, IOT_CHART_IN_VAR},
      {"structure element", element, IOT_VAR_ELEMENT},
      {"textual reference", textRef, IOT_TEXTUAL_REF},
  };
  for (const Case& c : cases) {
    std::int32_t kind = -1;
    EXPECT_EQ(read(iec_ObjectTypeGet(c.id, &kind, TV_OWN_TRANSACTION)).id, RES_OK) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
    kind = -1;
    EXPECT_EQ(read(gld_ObjectTypeGet(c.id, &kind, TV_OWN_TRANSACTION)).id, RES_OK) << c.name;
    EXPECT_EQ(kind, c.kind) << c.name;
  }
  std::int32_t kind = -1;
  tvtest::Word w = read(iec_ObjectTypeGet(operand, &kind, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 10);
}

TEST_F(IecLinks, ThePathOfAnyObjectIsThatOfItsResource) {
  char expected[IEC_PATH_SIZE] = {};
  {
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(tms_ObjectPathGet(tx.h(), plant.cpu, expected, sizeof expected)).id, 0u);
  }
  ASSERT_NE(std::strchr(expected, '\\'), nullptr);
  for (std::uint64_t id : {plant.cpu, chart, nested, sfc.chart, b1, b1Out, gvA, typeA}) {
    char path[IEC_PATH_SIZE];
    std::memset(path, 'x', sizeof path);
    EXPECT_EQ(read(iec_PathGet(id, path, TV_OWN_TRANSACTION)).id, RES_OK) << id;
    EXPECT_STREQ(path, expected) << id;
  }
}

TEST_F(IecLinks, TheLongestResourcePathFitsTheDocumentedSize) {
  std::string project(24, 'P'), cpuName(24, 'Q');
  std::uint64_t p = tvtest::makeProject(project.c_str());
  std::uint64_t cpu = tvtest::makeCpu(p, cpuName.c_str(), CF_IEC);
  char path[IEC_PATH_SIZE];
  ASSERT_EQ(read(iec_PathGet(cpu, path, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(std::strlen(path), static_cast<std::size_t>(IEC_PATH_SIZE - 1));
  EXPECT_EQ(std::string(path), project + "\\" + cpuName);
}

TEST_F(IecLinks, BlocksOfATypeAndTheTypeOfABlockOrVariable) {
  std::uint64_t block = 0;
  EXPECT_EQ(read(iec_BlocksGet(MODE_FIRST, typeA, &block, TV_OWN_TRANSACTION)).id, RES_LAST_ITEM);
  EXPECT_EQ(block, b1);
  EXPECT_EQ(read(iec_BlocksGet(MODE_NEXT, typeA, &block, TV_OWN_TRANSACTION)).id, RES_NO_ITEM);
  EXPECT_EQ(block, 0u);
  block = 5;
  EXPECT_EQ(read(iec_BlocksGet(MODE_FIRST, typeC, &block, TV_OWN_TRANSACTION)).id, RES_NO_ITEM);
  EXPECT_EQ(block, 0u);

  std::uint64_t type = 0;
  EXPECT_EQ(read(iec_BlockTypeGet(b2, &type, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(type, typeB);
  EXPECT_EQ(read(iec_VarTypeGet(b1Out, &type, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(type, tvtest::paraTypeOf(b1Out));

  struct Refusal {
    const char* name;
    std::uint64_t result;
    std::uint32_t code;
    std::uint16_t location;
  } refusals[] = {
      {"blocks of a block", iec_BlocksGet(MODE_FIRST, b1, &block, TV_OWN_TRANSACTION), RES_NOT_BLOCK_TYPE, 3},
      {"type of a chart", iec_BlockTypeGet(chart, &type, TV_OWN_TRANSACTION), RES_NOT_BLOCK, 3},
      {"type of a global variable", iec_VarTypeGet(gvA, &type, TV_OWN_TRANSACTION), RES_NOT_PARA, 4},
  };
  for (const Refusal& r : refusals) {
    EXPECT_EQ(read(r.result).id, r.code) << r.name;
    EXPECT_EQ(read(r.result).location, r.location) << r.name;
  }
}

// A next step takes the type's name kept from the step before while the
// store is unchanged, and reads the type again after any change: a type
// deleted between two steps fails the next one as the read of it does.
TEST_F(IecLinks, ANextStepOfTheBlocksOfATypeSeesTheTypeAsItIsNow) {
  const std::uint64_t b3 = tvtest::makeBlock(chart, typeA, "B3", 7, 30, 30);
  struct Case {
    const char* name;
    bool deleteType;
    std::uint32_t code;
    std::uint16_t location;
  } cases[] = {
      {"nothing changed", false, RES_LAST_ITEM, 17},
      {"type deleted", true, 0, 10},  // the code: what the store answers a read of it
  };
  for (const Case& k : cases) {
    tvtest::Tx tx;
    std::uint64_t first = 0, second = 0;
    ASSERT_EQ(read(iec_BlocksGet(MODE_FIRST, typeA, &first, tx.h())).id, RES_OK) << k.name;
    if (k.deleteType) {
      for (std::uint64_t b : {b1, b3}) ASSERT_EQ(read(iec_BlockDelete(b, tx.h())).id, RES_OK) << k.name;
      ASSERT_EQ(read(gl_BlockTypeDelete(typeA, tx.h())).id, RES_OK) << k.name;
      // What a read of the deleted type answers, asked of the store itself.
      const void* r = nullptr;
      tvtest::Word gone = read(tms_ObjectRead(tx.h(), typeA, &r));
      ASSERT_NE(gone.id, 0u) << k.name;
      tvtest::Word w = read(iec_BlocksGet(MODE_NEXT, typeA, &second, tx.h()));
      EXPECT_EQ(w.id, gone.id) << k.name;
      EXPECT_EQ(w.location, k.location) << k.name;
    } else {
      tvtest::Word w = read(iec_BlocksGet(MODE_NEXT, typeA, &second, tx.h()));
      EXPECT_EQ(w.id, k.code) << k.name;
      EXPECT_EQ(w.location, k.location) << k.name;
      EXPECT_EQ((std::set<std::uint64_t>{first, second}), (std::set<std::uint64_t>{b1, b3})) << k.name;
    }
    tx.abort();
  }
}

// The store gives the blocks of a type several at a time, and the reader
// keeps them between its steps while the store is unchanged: a change between
// two steps is seen by the next one, within what was given ahead and past it.
TEST_F(IecLinks, TheBlocksOfATypeFollowChangesBetweenSteps) {
  enum Change { kNone, kDeleteAhead, kDeletePastTheFirstCall, kDeleteDelivered, kAddAhead, kNameAgain };
  struct Case {
    const char* name;
    Change change;
  } cases[] = {
      {"unchanged", kNone},
      {"a block ahead deleted", kDeleteAhead},
      {"a block far ahead deleted", kDeletePastTheFirstCall},
      {"the block delivered last deleted", kDeleteDelivered},
      {"a block added ahead", kAddAhead},
      {"a block renamed to come later", kNameAgain},
  };
  constexpr int kBlocks = 40;  // more than one call of the store gives
  for (const Case& k : cases) {
    // A type of the case's own, its blocks K00..K39 (the walk's order is
    // their names').
    const std::uint64_t type =
        tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("W").c_str(), {{"I", SRV_DT_BOOL}}, {}, 2, 0);
    std::map<std::string, std::uint64_t> blocks;
    for (int i = 0; i < kBlocks; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "K%02d", i);
      blocks[name] = tvtest::makeBlock(chart, type, name, 0, static_cast<std::uint16_t>(1 + 4 * (i % 10)),
                                       static_cast<std::uint16_t>(60 + 4 * (i / 10)));
    }
    std::vector<std::uint64_t> delivered;
    std::uint64_t block = 0;
    ASSERT_EQ(read(iec_BlocksGet(MODE_FIRST, type, &block, TV_OWN_TRANSACTION)).id, RES_OK) << k.name;
    delivered.push_back(block);
    ASSERT_EQ(read(iec_BlocksGet(MODE_NEXT, type, &block, TV_OWN_TRANSACTION)).id, RES_OK) << k.name;
    delivered.push_back(block);
    // What the walk delivers from here on, by name.
    std::map<std::string, std::uint64_t> rest = blocks;
    rest.erase("K00");
    rest.erase("K01");
    auto remove = [&](const char* name) {
      ASSERT_EQ(read(iec_BlockDelete(blocks.at(name), TV_OWN_TRANSACTION)).id, RES_OK) << k.name;
      rest.erase(name);
    };
    switch (k.change) {
      case kNone: break;
      case kDeleteAhead: remove("K05"); break;
      case kDeletePastTheFirstCall: remove("K30"); break;
      case kDeleteDelivered:
        ASSERT_EQ(read(iec_BlockDelete(blocks.at("K01"), TV_OWN_TRANSACTION)).id, RES_OK) << k.name;
        break;
      case kAddAhead: rest["K02A"] = tvtest::makeBlock(chart, type, "K02A", 0, 50, 80); break;
      case kNameAgain: {
        ASSERT_EQ(read(jix_BlockRename(blocks.at("K03"), "K99", TV_OWN_TRANSACTION)).id, RES_OK) << k.name;
        rest.erase("K03");
        rest["K99"] = blocks.at("K03");
        break;
      }
    }
    tvtest::Word w{};
    for (int guard = 0; guard < 2 * kBlocks; ++guard) {
      w = read(iec_BlocksGet(MODE_NEXT, type, &block, TV_OWN_TRANSACTION));
      if (w.id != RES_OK && w.id != RES_LAST_ITEM) break;
      delivered.push_back(block);
      if (w.id == RES_LAST_ITEM) break;
    }
    EXPECT_EQ(w.id, RES_LAST_ITEM) << k.name;
    std::vector<std::uint64_t> expected{blocks.at("K00"), blocks.at("K01")};
    for (const auto& [name, id] : rest) expected.push_back(id);
    EXPECT_EQ(delivered, expected) << k.name;
    EXPECT_EQ(read(iec_BlocksGet(MODE_NEXT, type, &block, TV_OWN_TRANSACTION)).id, RES_NO_ITEM) << k.name;
    EXPECT_EQ(block, 0u) << k.name;
    for (const auto& [name, id] : rest) {
      ASSERT_EQ(read(iec_BlockDelete(id, TV_OWN_TRANSACTION)).id, RES_OK);
    }
    if (k.change != kDeleteDelivered) {
      ASSERT_EQ(read(iec_BlockDelete(blocks.at("K01"), TV_OWN_TRANSACTION)).id, RES_OK);
    }
    ASSERT_EQ(read(iec_BlockDelete(blocks.at("K00"), TV_OWN_TRANSACTION)).id, RES_OK);
  }
}

// In a caller's transaction the reader takes the store's change stamp from
// the check of that handle at each call's entry: a change made in that
// transaction between two steps is seen by the next step, whether it
// removes a block the reader holds ahead, moves one to come next or marks one
// ahead virtual (as the family's other tools mark blocks: the walk passes over
// it); after the abort a new walk delivers every block again.
TEST_F(IecLinks, TheBlocksOfATypeFollowChangesInTheCallersTransaction) {
  enum Change { kDelete, kRename, kVirtual };
  struct Case {
    const char* name;
    Change change;
    char prefix;  // of the case's block names (names are unique in the chart)
  } cases[] = {{"a block ahead deleted", kDelete, 'C'},
               {"a block renamed to come next", kRename, 'D'},
               {"a block ahead marked virtual", kVirtual, 'E'}};
  constexpr int kBlocks = 6;
  for (const Case& k : cases) {
    const std::uint64_t type =
        tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("C").c_str(), {{"I", SRV_DT_BOOL}}, {}, 2, 0);
    std::vector<std::uint64_t> blocks;
    for (int i = 0; i < kBlocks; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "%c%02d", k.prefix, i);
      blocks.push_back(tvtest::makeBlock(chart, type, name, 0, static_cast<std::uint16_t>(1 + 4 * i),
                                         static_cast<std::uint16_t>(120 + 4 * k.prefix - 4 * 'C')));
    }
    // The walk to its end from a first step, in t.
    auto walk = [&](std::uint16_t t, std::vector<std::uint64_t>* delivered, const std::function<void()>& between) {
      std::uint64_t block = 0;
      ASSERT_EQ(read(iec_BlocksGet(MODE_FIRST, type, &block, t)).id, RES_OK) << k.name;
      delivered->push_back(block);
      between();
      tvtest::Word w{};
      for (int guard = 0; guard < 2 * kBlocks; ++guard) {
        w = read(iec_BlocksGet(MODE_NEXT, type, &block, t));
        if (w.id != RES_OK && w.id != RES_LAST_ITEM) break;
        delivered->push_back(block);
        if (w.id == RES_LAST_ITEM) break;
      }
      EXPECT_EQ(w.id, RES_LAST_ITEM) << k.name;
    };
    tvtest::Tx tx;
    std::vector<std::uint64_t> delivered;
    std::vector<std::uint64_t> expected = blocks;
    walk(tx.h(), &delivered, [&] {
      switch (k.change) {
        case kRename: {
          const char again[] = {k.prefix, '0', '0', 'A', '\0'};  // right after the block delivered first
          ASSERT_EQ(read(jix_BlockRename(blocks[4], again, tx.h())).id, RES_OK) << k.name;
          expected.erase(expected.begin() + 4);
          expected.insert(expected.begin() + 1, blocks[4]);
          break;
        }
        case kDelete:
          ASSERT_EQ(read(iec_BlockDelete(blocks[2], tx.h())).id, RES_OK) << k.name;
          expected.erase(expected.begin() + 2);
          break;
        case kVirtual: {
          void* w = nullptr;
          ASSERT_EQ(read(tms_ObjectWrite(tx.h(), blocks[3], &w)).id, 0u) << k.name;
          talvex::rec::block::marker.set(w, 1);
          expected.erase(expected.begin() + 3);
          break;
        }
      }
    });
    EXPECT_EQ(delivered, expected) << k.name;
    tx.abort();
    delivered.clear();
    walk(TV_OWN_TRANSACTION, &delivered, [] {});
    EXPECT_EQ(delivered, blocks) << k.name << ", after the abort";
  }
}

// A failed call of the store reaches the caller, at the first step and at a
// step that asks the store for the blocks after those it gave ahead; the
// walk then goes on from the block delivered last.
TEST_F(IecLinks, AFailedStoreCallOfTheBlocksWalkReachesTheCaller) {
  constexpr std::uint32_t kPlanted = 0x60739;
  // More than one call of the store gives (the walk takes as many as one call
  // can give).
  constexpr int kBlocks = TMS_KEY_BATCH_MAX + 4;
  const std::uint64_t type =
      tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("F").c_str(), {{"I", SRV_DT_BOOL}}, {}, 2, 0);
  std::vector<std::uint64_t> expected;
  for (int i = 0; i < kBlocks; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "F%02d", i);
    expected.push_back(tvtest::makeBlock(chart, type, name, 0, static_cast<std::uint16_t>(1 + 4 * (i % 10)),
                                         static_cast<std::uint16_t>(90 + 4 * (i / 10))));
  }
  std::uint64_t block = 0;
  quassel_ctl_FailCall("tms_KeyBatchWithFilter", 1, kPlanted);
  tvtest::Word w = read(iec_BlocksGet(MODE_FIRST, type, &block, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, kPlanted);
  EXPECT_EQ(w.location, 19);
  std::vector<std::uint64_t> delivered;
  auto step = [&](std::int32_t mode) {
    w = read(iec_BlocksGet(mode, type, &block, TV_OWN_TRANSACTION));
    if (w.id == RES_OK || w.id == RES_LAST_ITEM) delivered.push_back(block);
  };
  step(MODE_FIRST);
  while (delivered.size() < TMS_KEY_BATCH_MAX && w.id == RES_OK) step(MODE_NEXT);
  ASSERT_EQ(delivered.size(), TMS_KEY_BATCH_MAX);
  // The next step asks the store for the blocks after those it gave.
  quassel_ctl_FailCall("tms_KeyBatchWithFilter", 1, kPlanted);
  step(MODE_NEXT);
  EXPECT_EQ(w.id, kPlanted);
  EXPECT_EQ(w.location, 19);
  quassel_ctl_Reset();
  do step(MODE_NEXT);
  while (w.id == RES_OK && delivered.size() <= expected.size());
  EXPECT_EQ(w.id, RES_LAST_ITEM);
  EXPECT_EQ(delivered, expected);
}

TEST_F(IecLinks, TheChartThatHoldsABlockOrNestedChart) {
  countCalls();
  std::uint64_t holder = 0;
  tvtest::Word w = read(iec_BlockJixGet(chart, &holder, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, TMS_NO_PARENT);
  EXPECT_EQ(w.location, 18);
  EXPECT_EQ(calls("tms_TransactionCommit"), 1);
  EXPECT_EQ(calls("tms_TransactionAbort"), 0);

  struct Case {
    const char* name;
    std::uint64_t object;
    std::uint64_t holder;
  } cases[] = {{"nested chart", nested, chart}, {"block", b1, chart}};
  for (const Case& c : cases) {
    holder = 0;
    EXPECT_EQ(read(iec_BlockJixGet(c.object, &holder, TV_OWN_TRANSACTION)).id, RES_OK) << c.name;
    EXPECT_EQ(holder, c.holder) << c.name;
    holder = 0;
    EXPECT_EQ(read(gld_BlockJixGet(c.object, &holder, TV_OWN_TRANSACTION)).id, RES_OK) << c.name;
    EXPECT_EQ(holder, c.holder) << c.name;
  }
  w = read(iec_BlockJixGet(sfc.chart, &holder, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 3);
}

TEST_F(IecLinks, TheBlockOrChartThatHoldsAVariable) {
  std::uint64_t holder = 0;
  EXPECT_EQ(read(iec_VarBlockGet(pin, &holder, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(holder, nested);
  EXPECT_EQ(read(gld_VarBlockGet(b1Out, &holder, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(holder, b1);
  tvtest::Word w = read(iec_VarBlockGet(gvA, &holder, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_PARA);
  EXPECT_EQ(w.location, 3);
}

TEST_F(IecLinks, TheVariableThatHoldsAStructureElement) {
  std::uint64_t element = tvtest::makeStructure(b2X, member1, 2)[1];
  std::uint64_t var = 0;
  std::int32_t kind = -1;
  EXPECT_EQ(read(iec_VarElementVarGet(element, &var, &kind, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(var, b2X);
  EXPECT_EQ(kind, IOT_IN_VAR);
  tvtest::Word w = read(gld_VarElementVarGet(b2X, &var, &kind, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 3);
}

TEST_F(IecLinks, TheTaskOfAGroupAndAGroupNoTaskHolds) {
  std::uint64_t holder = 0;
  EXPECT_EQ(read(iec_ProcessingGroupTaskGet(group, &holder, TV_OWN_TRANSACTION)).id, RES_OK);
  EXPECT_EQ(holder, task);

  std::uint64_t loose = object(OK_PROC_GROUP, 64, program);
  countCalls();
  tvtest::Word w = read(iec_ProcessingGroupTaskGet(loose, &holder, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, TMS_NO_PARENT);
  EXPECT_EQ(w.location, 3);
  EXPECT_EQ(calls("tms_TransactionAbort"), 1);
  w = read(gld_ProcessingGroupTaskGet(task, &holder, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_PROC_GROUP);
  EXPECT_EQ(w.location, 3);
}

TEST_F(IecLinks, WorkersRunInTheCallersTransactionAndLeaveItOpen) {
  tvtest::Tx tx(TM_READ);
  std::uint64_t holder = 0;
  EXPECT_EQ(read(iec_BlockJixGet(b1, &holder, tx.h())).id, RES_OK);
  EXPECT_EQ(holder, chart);
  EXPECT_EQ(read(iec_ProcessingGroupTaskGet(program, &holder, tx.h())).id, RES_NOT_PROC_GROUP);
  EXPECT_EQ(read(iec_VarBlockGet(b1Out, &holder, tx.h())).id, RES_OK);
  EXPECT_EQ(holder, b1);
  EXPECT_EQ(quassel_ctl_OpenTransactions(), 1u);
}

}  // namespace
}  // namespace links_test
