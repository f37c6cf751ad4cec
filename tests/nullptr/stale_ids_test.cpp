// Exports named an id that no object has (the id of a deleted object, whose
// kind the store still knows, or an id never handed out) refuse it before any
// change: a delete of nothing, or a reader of nothing, is not done, and a
// reader answers no "none" for an object that is gone. A few answers for a
// gone object are the export's own (a parameter that is gone is not
// forceable): those rows say so.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <quassel/deleted.h>
#include <talvex/talvex.h>

#include "support/charts.h"
#include "support/null_table.h"

namespace stale_ids_test {
namespace {

using W = tvtest::NullWorld;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;
constexpr std::uint32_t kSkip = 0xFFFFFFFFu;  // the id of that kind is not asked

// Ids of objects made and deleted through the exports, and one never made.
struct StaleIds {
  TvObjectId block = 0, para = 0, chart = 0, never = 0;
};

const StaleIds& stale() {
  static const StaleIds ids = [] {
    const W& w = tvtest::nullWorld();
    StaleIds s;
    s.block = tvtest::makeBlock(w.chart, w.blockType, "Gone");
    s.para = tvtest::paraOf(s.block, "IN1");
    EXPECT_EQ(iec_BlockDelete(s.block, kOwn), 0u);
    s.chart = tvtest::makeChart(w.cpu, "GoneChart");
    EXPECT_EQ(gl_ChartDelete(2, s.chart, kOwn), 0u);
    s.never = 0x7FFFFFFF00ull;
    return s;
  }();
  return ids;
}

// One export asked with each stale id: the error id it answers for a deleted
// block, parameter and chart and for an id never made.
struct Case {
  const char* function;
  std::uint64_t (*call)(const W&, TvObjectId);
  std::uint32_t block, para, chart, never;
};

char gBuffer[4096];
TvObjectId gId;
std::int32_t gInt;
std::size_t gSize;
intptr_t gMessages;
CtrlEle gEle;
OutBlockResrc gResrc;

const Case kCases[] = {
    {"isa_CtrlObjectDelete", [](const W&, TvObjectId id) { return isa_CtrlObjectDelete(id, 0, kOwn); },
     RES_WRONG_KIND, RES_WRONG_KIND, RES_WRONG_KIND, RES_WRONG_KIND},
    {"gen_Y5ParaChangesGet", [](const W&, TvObjectId id) { return gen_Y5ParaChangesGet(id, &gInt, kOwn); },
     RES_INVALID_VALUE, RES_INVALID_VALUE, kSkip, RES_INVALID_VALUE},
    {"gen_ObjectIsAsTask", [](const W&, TvObjectId id) { return gen_ObjectIsAsTask(id, &gInt, kOwn); },
     RES_INVALID_VALUE, RES_INVALID_VALUE, kSkip, RES_INVALID_VALUE},
    {"gen_ObjectIsIkObject", [](const W&, TvObjectId id) { return gen_ObjectIsIkObject(id, &gInt, kOwn); },
     RES_INVALID_VALUE, RES_INVALID_VALUE, kSkip, RES_INVALID_VALUE},
    {"typ_SfcBlockTypeCopy", [](const W& w, TvObjectId id) { return typ_SfcBlockTypeCopy(id, w.cpu, 0, 0, kOwn); },
     RES_NOT_BLOCK_TYPE, RES_NOT_BLOCK_TYPE, kSkip, RES_NOT_BLOCK_TYPE},
    {"isa_CtrlSignalConnectorDelete",
     [](const W& w, TvObjectId id) { return isa_CtrlSignalConnectorDelete(w.para, id, kOwn); }, RES_CALLEE_FAILED,
     RES_CALLEE_FAILED, kSkip, RES_CALLEE_FAILED},
    // A deleted block is "no longer there"; another id names no block.
    {"iec_BlockDelete", [](const W&, TvObjectId id) { return iec_BlockDelete(id, kOwn); }, RES_NOT_FOUND, RES_NOT_BLOCK,
     kSkip, RES_NOT_BLOCK},
    {"gl_TextBlockDelete", [](const W&, TvObjectId id) { return gl_TextBlockDelete(id, kOwn); }, RES_NOT_CHART,
     RES_NOT_CHART, kSkip, RES_NOT_CHART},
    {"gl_BlockTypeDelete", [](const W&, TvObjectId id) { return gl_BlockTypeDelete(id, kOwn); }, RES_NOT_BLOCK_TYPE,
     RES_NOT_BLOCK_TYPE, kSkip, RES_NOT_BLOCK_TYPE},
    {"jix_WatchListDelete", [](const W&, TvObjectId id) { return jix_WatchListDelete(id, kOwn); }, RES_WRONG_KIND,
     RES_WRONG_KIND, kSkip, RES_WRONG_KIND},
    // A parameter that is gone is not forceable; an id never made is no
    // parameter at all: the store's answer is passed on.
    {"gl_Y5ParaIsForceable", [](const W&, TvObjectId id) { return gl_Y5ParaIsForceable(id, &gInt, kOwn); }, kSkip,
     RES_OK, kSkip, RES_NOT_FOUND},
    // The opaque data blocks of a deleted chart have no owner left.
    {"iec_BlobWrite", [](const W&, TvObjectId id) { return iec_BlobWrite(id, "x", 1, kOwn); }, RES_NOT_FOUND,
     RES_NOT_FOUND, TMS_OBJECT_DELETED, RES_NOT_FOUND},
    {"iec_BlobRead", [](const W&, TvObjectId id) { return iec_BlobRead(id, gBuffer, sizeof gBuffer, &gSize, kOwn); },
     RES_NOT_FOUND, RES_NOT_FOUND, TMS_OBJECT_DELETED, RES_NOT_FOUND},
    {"iec_BlobDelete", [](const W&, TvObjectId id) { return iec_BlobDelete(id, kOwn); }, RES_NOT_FOUND, RES_NOT_FOUND,
     TMS_OBJECT_DELETED, RES_NOT_FOUND},
    // Readers whose walk over the links of a gone object found none.
    {"gl_ChartPathGet", [](const W&, TvObjectId id) { return gl_ChartPathGet(id, gBuffer, gBuffer + 2048, kOwn); },
     TMS_BLOCK_DELETED, TMS_PARA_DELETED, TMS_OBJECT_DELETED, RES_WRONG_KIND},
    {"jix_ObjectParentGet", [](const W&, TvObjectId id) { return jix_ObjectParentGet(id, &gId, kOwn); },
     TMS_BLOCK_DELETED, TMS_PARA_DELETED, TMS_OBJECT_DELETED, RES_WRONG_KIND},
    {"gl_ObjectCommentGet", [](const W&, TvObjectId id) { return gl_ObjectCommentGet(id, gBuffer, kOwn); },
     RES_NOT_FOUND, RES_NOT_FOUND, TMS_OBJECT_DELETED, RES_NOT_SUPPORTED},
    {"gl_UdasGet", [](const W&, TvObjectId id) { OutUda u{}; return gl_UdasGet(MODE_FIRST, id, 0, &u, kOwn); },
     RES_NOT_FOUND, RES_NOT_FOUND, TMS_OBJECT_DELETED, RES_NOT_FOUND},
    {"jix_ParaDataGet", [](const W&, TvObjectId id) { OutPara p{}; return jix_ParaDataGet(id, &p, kOwn); }, kSkip,
     TMS_PARA_DELETED, kSkip, RES_NOT_PARA},
    {"gl_InterfaceItemAttributesGet",
     [](const W&, TvObjectId id) { OutInterfaceItemAttr a{}; return gl_InterfaceItemAttributesGet(id, &a, kOwn); },
     kSkip, TMS_PARA_DELETED, kSkip, RES_WRONG_KIND},
    {"gl_ConnectionSinksGet", [](const W&, TvObjectId id) { return gl_ConnectionSinksGet(MODE_FIRST, id, &gId, kOwn); },
     kSkip, TMS_PARA_DELETED, kSkip, RES_BAD_SOURCE},
    {"iec_SourcesGet",
     [](const W&, TvObjectId id) { return iec_SourcesGet(MODE_FIRST, id, &gId, &gInt, &gInt, &gInt, kOwn); }, kSkip,
     TMS_PARA_DELETED, kSkip, RES_BAD_SINK},
    {"jix_BlocksGet",
     [](const W&, TvObjectId id) {
       OutBlock b{};
       TvObjectId group = 0, type = 0;
       return jix_BlocksGet(MODE_FIRST, id, 0, 0, &gId, &group, &type, &b, kOwn);
     },
     kSkip, kSkip, TMS_OBJECT_DELETED, RES_NOT_CHART},
    // Named by the CPU a look-up by name starts from: no CPU is no "none".
    {"gl_BlockTypeIdGet", [](const W&, TvObjectId id) { return gl_BlockTypeIdGet(id, "Adder", &gId, kOwn); },
     TMS_BLOCK_DELETED, kSkip, TMS_OBJECT_DELETED, RES_NOT_FOUND},
    {"isa_AssignedCtrlObjectGet",
     [](const W&, TvObjectId id) { return isa_AssignedCtrlObjectGet(id, &gId, gBuffer, kOwn); }, TMS_BLOCK_DELETED,
     TMS_PARA_DELETED, TMS_OBJECT_DELETED, RES_WRONG_KIND},
    // The control objects of a chart, the resources of a block: a deleted
    // chart has none to deliver and is no chart to answer "no block" for.
    {"isa_CtrlEleGet",
     [](const W&, TvObjectId id) { return isa_CtrlEleGet(MODE_FIRST, 0, id, &gEle, &gId, kOwn); }, RES_WRONG_KIND,
     RES_WRONG_KIND, TMS_OBJECT_DELETED, RES_WRONG_KIND},
    {"jix_BlockResrcGet", [](const W&, TvObjectId id) { return jix_BlockResrcGet(id, &gResrc, kOwn); },
     TMS_BLOCK_DELETED, RES_NOT_BLOCK, TMS_OBJECT_DELETED, RES_NOT_BLOCK},
    // Moves and copies of the selection: a deleted source or target chart is
    // no empty selection.
    {"jix_BlocksMove source", [](const W& w, TvObjectId id) { return jix_BlocksMove(id, w.chart, &gMessages, kOwn); },
     RES_BAD_SOURCE, RES_BAD_SOURCE, TMS_OBJECT_DELETED, RES_BAD_SOURCE},
    {"jix_BlocksMove target", [](const W& w, TvObjectId id) { return jix_BlocksMove(w.chart, id, &gMessages, kOwn); },
     RES_BAD_SINK, RES_BAD_SINK, TMS_OBJECT_DELETED, RES_BAD_SINK},
    {"jix_BlocksCopy source", [](const W& w, TvObjectId id) { return jix_BlocksCopy(id, w.chart, &gMessages, kOwn); },
     RES_BAD_SOURCE, RES_BAD_SOURCE, TMS_OBJECT_DELETED, RES_BAD_SOURCE},
    {"jix_BlocksCopy target", [](const W& w, TvObjectId id) { return jix_BlocksCopy(w.chart, id, &gMessages, kOwn); },
     RES_BAD_SINK, RES_BAD_SINK, TMS_OBJECT_DELETED, RES_BAD_SINK},
    {"gl_BlocksMoveV7_1 source",
     [](const W& w, TvObjectId id) { return gl_BlocksMoveV7_1(id, w.chart, &gMessages, kOwn); }, RES_BAD_SOURCE,
     RES_BAD_SOURCE, TMS_OBJECT_DELETED, RES_BAD_SOURCE},
    {"gl_BlocksMoveV7_1 target",
     [](const W& w, TvObjectId id) { return gl_BlocksMoveV7_1(w.chart, id, &gMessages, kOwn); }, RES_BAD_SINK,
     RES_BAD_SINK, TMS_OBJECT_DELETED, RES_BAD_SINK},
    // The fail-safe checks answer "no fail-safe behaviour" for an object of
    // another kind, never for an object that is not there.
    {"gl_FBehaviourCheck", [](const W&, TvObjectId id) { return gl_FBehaviourCheck(id, &gInt, kOwn); },
     TMS_BLOCK_DELETED, TMS_PARA_DELETED, TMS_OBJECT_DELETED, RES_NOT_FOUND},
    {"gld_FBehaviourCheck", [](const W&, TvObjectId id) { return gld_FBehaviourCheck(id, &gInt, kOwn); },
     TMS_BLOCK_DELETED, TMS_PARA_DELETED, TMS_OBJECT_DELETED, RES_NOT_FOUND},
    {"gl_FBehaviourCheckV7_1", [](const W&, TvObjectId id) { return gl_FBehaviourCheckV7_1(id, &gInt, kOwn); },
     TMS_BLOCK_DELETED, TMS_PARA_DELETED, TMS_OBJECT_DELETED, RES_NOT_FOUND},
    {"gld_FBehaviourCheckV7_1", [](const W&, TvObjectId id) { return gld_FBehaviourCheckV7_1(id, &gInt, kOwn); },
     TMS_BLOCK_DELETED, TMS_PARA_DELETED, TMS_OBJECT_DELETED, RES_NOT_FOUND},
    // The newest check leaves every id to the server, which refuses an
    // object it does not hold.
    {"gl_FBehaviourCheckV8_2", [](const W&, TvObjectId id) { return gl_FBehaviourCheckV8_2(id, &gInt, kOwn); },
     RES_NOT_FOUND, RES_NOT_FOUND, RES_NOT_FOUND, RES_NOT_FOUND},
};

std::vector<tvtest::NullRow> rows() {
  const StaleIds& s = stale();
  std::vector<tvtest::NullRow> r;
  for (const Case& c : kCases) {
    struct Named {
      const char* kind;
      TvObjectId id;
      std::uint32_t expected;
    };
    for (Named n : {Named{"deleted block", s.block, c.block}, Named{"deleted parameter", s.para, c.para},
                    Named{"deleted chart", s.chart, c.chart}, Named{"never made", s.never, c.never}}) {
      if (n.expected == kSkip) continue;
      const TvObjectId id = n.id;
      auto call = c.call;
      r.push_back({strdup((std::string(c.function) + ", " + n.kind).c_str()), n.expected,
                   [call, id](const W& w) { return call(w, id); }});
    }
  }
  return r;
}

TEST(StaleIds, AreRefusedBeforeAnyChange) {
  const std::vector<tvtest::NullRow> table = rows();
  tvtest::expectNullRows(table);
  for (const tvtest::NullRow& row : table) std::free(const_cast<char*>(row.name));
}

// The refusal names the step that reads the id: where the chart is first
// asked about, before the walk that would have found nothing in it.
TEST(StaleIds, AreRefusedAtTheStepThatReadsThem) {
  const W& w = tvtest::nullWorld();
  const StaleIds& s = stale();
  struct At {
    const char* function;
    std::uint64_t result;
    std::uint32_t location;
  };
  const At cases[] = {
      {"isa_CtrlEleGet", isa_CtrlEleGet(MODE_FIRST, 0, s.chart, &gEle, &gId, kOwn), 23},
      {"jix_BlockResrcGet", jix_BlockResrcGet(s.chart, &gResrc, kOwn), 2},
      {"jix_BlocksMove source", jix_BlocksMove(s.chart, w.chart, &gMessages, kOwn), 11},
      {"jix_BlocksMove target", jix_BlocksMove(w.chart, s.chart, &gMessages, kOwn), 12},
      {"jix_BlocksCopy source", jix_BlocksCopy(s.chart, w.chart, &gMessages, kOwn), 9},
      {"jix_BlocksCopy target", jix_BlocksCopy(w.chart, s.chart, &gMessages, kOwn), 12},
      {"gl_BlocksMoveV7_1 source", gl_BlocksMoveV7_1(s.chart, w.chart, &gMessages, kOwn), 11},
      {"gl_BlocksMoveV7_1 target", gl_BlocksMoveV7_1(w.chart, s.chart, &gMessages, kOwn), 23},
      {"gl_FBehaviourCheck deleted", gl_FBehaviourCheck(s.chart, &gInt, kOwn), 3},
      {"gl_FBehaviourCheckV7_1 never made", gl_FBehaviourCheckV7_1(s.never, &gInt, kOwn), 3},
  };
  for (const At& a : cases) {
    EXPECT_NE(rms_ErrorIdGet(a.result), 0u) << a.function;
    EXPECT_EQ(rms_ErrorLocationGet(a.result), a.location) << a.function;
  }
}

}  // namespace
}  // namespace stale_ids_test
