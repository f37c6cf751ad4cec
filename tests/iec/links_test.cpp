// The IEC view's single-object questions: kinds, the resource path, and the
// type, task, chart, block or variable an object belongs to.
#include <cstring>
#include <set>
#include <string>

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
