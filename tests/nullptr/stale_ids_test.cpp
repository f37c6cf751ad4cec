// Exports named an id that no object has (the id of a deleted object, whose
// kind the store still knows, or an id never handed out) refuse it before any
// change: a delete of nothing, or a reader of nothing, is not done, and a
// reader answers no "none" for an object that is gone. A few answers for a
// gone object are the export's own (a parameter that is gone is not
// forceable): those rows say so.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include <bostrel.h>
#include <clemmit.h>
#include <dorvaun.h>
#include <morrin.h>
#include <morrin/client/ods.h>
#include <morrin/control/library.h>
#include <quassel.h>
#include <quassel/deleted.h>
#include <talvex/talvex.h>

#include "export_args.h"
#include "host/automation_control.h"
#include "quassel/control.h"
#include "support/charts.h"
#include "support/fixture.h"
#include "support/iec_writes.h"
#include "support/null_table.h"
#include "support/paras.h"
#include "support/projects.h"
#include "support/sfc.h"
#include "support/sfc_logic.h"
#include "support/tasks.h"
#include "support/typelists.h"

namespace stale_ids_test {
namespace {

using W = tvtest::NullWorld;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;
constexpr std::uint32_t kSkip = 0xFFFFFFFFu;  // the id of that kind is not asked

// Ids of objects made and deleted (through the exports where they delete
// them), and one never made.
struct StaleIds {
  TvObjectId block = 0, para = 0, chart = 0, never = 0;
  TvObjectId task = 0, blockType = 0, step = 0, transition = 0, variable = 0;
  TvObjectId action = 0, condition = 0, selection = 0, enumType = 0;
  TvObjectId loop = 0, expression = 0, operand = 0, module = 0;
  TvObjectId emParaType = 0, sequence = 0, trigger = 0;
};

// A control variable below a control module of the CPU, deleted again.
TvObjectId goneVariable(TvObjectId cpu) {
  TvObjectId module = 0, variable = 0;
  {
    tvtest::Tx tx;
    char name[SRV_CTRL_NAME_BUFFER] = "GoneModule";
    EXPECT_EQ(rms_ErrorIdGet(srv_CtrlModuleCreateV802(tx.h(), 0, cpu, name, &module, 0, 0)), 0u);
    char variableName[SRV_CTRL_NAME_BUFFER] = "GoneVariable";
    EXPECT_EQ(rms_ErrorIdGet(srv_CtrlVariableCreateV802(tx.h(), module, 0, 1, variableName, &variable, 0)), 0u);
    tx.commit();
  }
  EXPECT_EQ(isa_CtrlObjectDelete(variable, 0, kOwn), 0u);
  return variable;
}

// A control module of the CPU, deleted again.
TvObjectId goneModule(TvObjectId cpu) {
  TvObjectId module = 0;
  {
    tvtest::Tx tx;
    char name[SRV_CTRL_NAME_BUFFER] = "GoneModule2";
    EXPECT_EQ(rms_ErrorIdGet(srv_CtrlModuleCreateV802(tx.h(), 0, cpu, name, &module, 0, 0)), 0u);
    tx.commit();
  }
  EXPECT_EQ(isa_CtrlObjectDelete(module, 0, kOwn), 0u);
  return module;
}

// An enumeration type of a project's declarations, deleted again (no export
// deletes one: the store does).
TvObjectId goneEnumType() {
  tvtest::makeProject("GoneDecl");
  TvObjectId pool = 0, second = 0, third = 0, folder = 0, type = 0;
  EXPECT_EQ(gl_GlobalDeclCreate("GoneDecl", &pool, &second, &third, kOwn), 0u);
  EXPECT_EQ(gl_EnumTypesCreate(pool, &folder, kOwn), 0u);
  EXPECT_EQ(gl_EnumTypeCreate(folder, "GoneEnum", &type, kOwn), 0u);
  tvtest::Tx tx;
  EXPECT_EQ(rms_ErrorIdGet(tms_ObjectDelete(tx.h(), type)), 0u);
  tx.commit();
  return type;
}

// A setpoint of a block type's EM type on a CPU of its own, deleted again.
TvObjectId goneEmParaType() {
  const tvtest::Plant plant = tvtest::makePlant();
  const TvObjectId type = tvtest::makeBlockType(plant.cpu, "GoneEm", {{"EN", SRV_DT_BOOL}}, {});
  EmName name;
  std::memset(&name, 0, sizeof name);
  std::strcpy(name.name, "GONE_SP");
  EmSetpointRecordV6_2 setpoint;
  std::memset(&setpoint, 0, sizeof setpoint);
  setpoint.dataType = EDT_REAL;
  setpoint.dataTypeGiven = 1;
  std::strcpy(setpoint.text24, "GONE_SP");
  setpoint.text24Given = 1;
  std::strcpy(setpoint.values[0].text, "1.5");
  setpoint.values[0].given = 1;
  TvObjectId id = 0;
  EXPECT_EQ(em_SetpointInsertV6_2(0, type, name, setpoint, 0, &id, kOwn), 0u);
  EXPECT_EQ(em_ParaTypeDelete(0, id, kOwn), 0u);
  return id;
}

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
    // A task of a CPU of its own, which runs nothing.
    const tvtest::Plant plant = tvtest::makePlant();
    EXPECT_EQ(gl_AsTaskIdGet(plant.cpu, "CYCLE", &s.task, kOwn), 0u);
    EXPECT_EQ(gl_AsTaskDelete(s.task, kOwn), 0u);
    s.blockType = tvtest::makeBlockType(w.cpu, "GoneType", {{"IN1", SRV_DT_INT}}, {{"OUT", SRV_DT_INT}});
    EXPECT_EQ(gl_BlockTypeDelete(s.blockType, kOwn), 0u);
    // The step, the transition, the sequence and its trigger go with their
    // chart.
    const tvtest::SfcChart sfc = tvtest::makeSfcChart(w.cpu, "GoneSteps");
    s.step = sfc.start;
    s.transition = sfc.transition;
    s.sequence = sfc.sequence;
    s.trigger = tvtest::addTrigger(sfc.sequence, "GoneTrigger");
    EXPECT_EQ(gl_ChartDelete(2, sfc.chart, kOwn), 0u);
    s.variable = goneVariable(w.cpu);
    // A step's action, a transition's condition and a selective branch, gone
    // with their chart.
    const tvtest::SfcStep logic = tvtest::makeSfcStep(w.cpu, "GoneLogic");
    s.action = logic.action;
    s.condition = tvtest::addCondition(tvtest::addTransition(logic.sequence, logic.step));
    s.expression = tvtest::addExpression(s.condition, 1, 0);
    s.operand = tvtest::addConstant(logic.body, tvtest::addStatement(logic.action, 1), SRV_DT_INT, "5");
    s.selection = tvtest::addSelective(logic.sequence, logic.step, 2);
    s.loop = tvtest::addLoop(logic.sequence, logic.step, 1);
    EXPECT_EQ(gl_ChartDelete(2, logic.chart, kOwn), 0u);
    s.enumType = goneEnumType();
    s.module = goneModule(w.cpu);
    s.emParaType = goneEmParaType();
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
  std::uint32_t variable = kSkip;  // a deleted control variable
  std::uint32_t blockType = kSkip;  // a deleted block type
  std::uint32_t task = kSkip;       // a deleted task
};

char gBuffer[4096];
TvObjectId gId;
std::int32_t gInt;
std::size_t gSize;
intptr_t gMessages;
CtrlEle gEle;
OutBlockResrc gResrc;
OutSfcTopoElement gTopo;
OutSfcTopoElementV6_0 gTopoV6;
OutSfcLanguageElement gLanguage;
std::uint64_t gCursor;

const Case kCases[] = {
    // A control variable that is gone is deleted already: done, nothing
    // changed. Other kinds are no control object.
    {"isa_CtrlObjectDelete", [](const W&, TvObjectId id) { return isa_CtrlObjectDelete(id, 0, kOwn); },
     RES_WRONG_KIND, RES_WRONG_KIND, RES_WRONG_KIND, RES_WRONG_KIND, RES_OK},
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
    // A deleted block type or block is refused where another kind is,
    // also when nothing else is asked.
    {"em_CheckObjectIds", [](const W&, TvObjectId id) { return em_CheckObjectIds(kOwn, id, 0, 0); },
     RES_NOT_BLOCK_TYPE, RES_NOT_BLOCK_TYPE, RES_NOT_BLOCK_TYPE, RES_NOT_BLOCK_TYPE, kSkip, TMS_OBJECT_DELETED},
    {"gl_Y5OnlineOfflineStateGet block",
     [](const W&, TvObjectId id) { return gl_Y5OnlineOfflineStateGet(0, id, &gInt, kOwn); }, TMS_BLOCK_DELETED,
     RES_NOT_BLOCK, RES_NOT_BLOCK, RES_NOT_BLOCK},
    // An instance that is not there is refused also when the parent has no
    // child to read through it.
    {"sfc_LEleGetV8_2 instance",
     [](const W& w, TvObjectId id) {
       std::uint64_t position = 0;
       OutLEleV8_2 out{};
       return sfc_LEleGetV8_2(MODE_FIRST, id, w.sfc, 1, &gInt, &out, &position, 1, kOwn);
     },
     TMS_BLOCK_DELETED, TMS_PARA_DELETED, TMS_OBJECT_DELETED, RES_NOT_FOUND},
    // A deleted owner has no interface items to answer "none" for.
    {"gl_InterfaceItemGet",
     [](const W& w, TvObjectId id) { return gl_InterfaceItemGet(MODE_FIRST, id, w.para, &gId, 0, kOwn); },
     TMS_BLOCK_DELETED, RES_WRONG_KIND, kSkip, RES_WRONG_KIND},
    // A deleted task is no empty selection to move, nor a task to move to.
    {"gl_ProcSeqElemMove source",
     [](const W& w, TvObjectId id) { return gl_ProcSeqElemMove(id, w.task, w.task, w.task, &gInt, kOwn); }, kSkip,
     kSkip, kSkip, RES_WRONG_CONTAINER, kSkip, kSkip, TMS_TASK_DELETED},
    {"gl_ProcSeqElemMove target",
     [](const W& w, TvObjectId id) { return gl_ProcSeqElemMove(w.task, id, w.task, w.task, &gInt, kOwn); }, kSkip,
     kSkip, kSkip, RES_NOT_AS_TASK, kSkip, kSkip, TMS_TASK_DELETED},
    // A run-sequence list naming a deleted object, or a deleted container:
    // the store's answer for it, where a deleted block passed the kind test
    // and was then called an inconsistency.
    {"gl_RunSeqElemsAttach entry",
     [](const W& w, TvObjectId id) {
       const std::uint64_t ids[] = {id};
       const RunSeqObjectList list{ids, 1};
       return gl_RunSeqElemsAttach(&list, w.task, 0, kOwn);
     },
     TMS_BLOCK_DELETED, TMS_PARA_DELETED, TMS_OBJECT_DELETED, RES_KIND_NOT_HANDLED},
    {"gl_RunSeqElemsDetach entry",
     [](const W& w, TvObjectId id) {
       const std::uint64_t ids[] = {id};
       const RunSeqObjectList list{ids, 1};
       return gl_RunSeqElemsDetach(&list, w.task, kOwn);
     },
     TMS_BLOCK_DELETED, TMS_PARA_DELETED, TMS_OBJECT_DELETED, RES_KIND_NOT_HANDLED},
    {"gl_RunSeqElemsAttach container",
     [](const W& w, TvObjectId id) {
       const std::uint64_t ids[] = {w.block};
       const RunSeqObjectList list{ids, 1};
       return gl_RunSeqElemsAttach(&list, id, 0, kOwn);
     },
     TMS_BLOCK_DELETED, kSkip, TMS_OBJECT_DELETED, RES_WRONG_CONTAINER, kSkip, kSkip, TMS_TASK_DELETED},
    {"gl_RunSeqElemsMove source",
     [](const W& w, TvObjectId id) {
       const std::uint64_t ids[] = {w.block};
       const RunSeqObjectList list{ids, 1};
       return gl_RunSeqElemsMove(&list, id, w.task, 0, kOwn);
     },
     kSkip, kSkip, kSkip, RES_WRONG_CONTAINER, kSkip, kSkip, TMS_TASK_DELETED},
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
                    Named{"deleted chart", s.chart, c.chart}, Named{"never made", s.never, c.never},
                    Named{"deleted control variable", s.variable, c.variable},
                    Named{"deleted block type", s.blockType, c.blockType},
                    Named{"deleted task", s.task, c.task}}) {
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

// The run-sequence record of an object that is not there names only the
// object, whether it was never made or is gone (its kind still known).
TEST(StaleIds, AnObjectNotThereHasARecordNamingOnlyIt) {
  const W& w = tvtest::nullWorld();
  const StaleIds& s = stale();
  for (const TvObjectId id : {s.never, s.block, s.chart, s.task, s.step}) {
    OutRunSeqElement record;
    std::memset(&record, 0xAB, sizeof record);
    EXPECT_EQ(rms_ErrorIdGet(gen_Y5MappingObjectsOfConfigObjectGet(w.task, id, &record, kOwn)), 0u) << id;
    EXPECT_EQ(record.objectId, id);
    EXPECT_EQ(record.containerId, 0u) << id;
    EXPECT_EQ(record.level, 0) << id;
    EXPECT_EQ(record.objectClass, 0) << id;
    EXPECT_EQ(record.name[0], '\0') << id;
  }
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
      {"isa_CtrlEleGet", isa_CtrlEleGet(MODE_FIRST, 0, s.chart, &gEle, &gId, kOwn), 12},
      {"jix_BlockResrcGet", jix_BlockResrcGet(s.chart, &gResrc, kOwn), 2},
      {"jix_BlocksMove source", jix_BlocksMove(s.chart, w.chart, &gMessages, kOwn), 11},
      {"jix_BlocksMove target", jix_BlocksMove(w.chart, s.chart, &gMessages, kOwn), 12},
      {"jix_BlocksCopy source", jix_BlocksCopy(s.chart, w.chart, &gMessages, kOwn), 9},
      {"jix_BlocksCopy target", jix_BlocksCopy(w.chart, s.chart, &gMessages, kOwn), 12},
      {"gl_BlocksMoveV7_1 source", gl_BlocksMoveV7_1(s.chart, w.chart, &gMessages, kOwn), 11},
      {"gl_BlocksMoveV7_1 target", gl_BlocksMoveV7_1(w.chart, s.chart, &gMessages, kOwn), 23},
      {"gl_FBehaviourCheck deleted", gl_FBehaviourCheck(s.chart, &gInt, kOwn), 3},
      {"gl_FBehaviourCheckV7_1 never made", gl_FBehaviourCheckV7_1(s.never, &gInt, kOwn), 3},
      // A deleted selective branch, whose kind alone would describe it.
      {"iec_SfcTopoElemRead deleted branch", iec_SfcTopoElemRead(&s.selection, &gTopo, kOwn), 3},
      {"iec_SfcTopoElemReadV6_0 deleted branch", iec_SfcTopoElemReadV6_0(&s.selection, &gTopoV6, kOwn), 3},
      {"iec_SfcLanguageEleGet deleted branch",
       iec_SfcLanguageEleGet(MODE_FIRST, s.selection, &gCursor, &gId, &gLanguage, kOwn), 3},
  };
  for (const At& a : cases) {
    EXPECT_NE(rms_ErrorIdGet(a.result), 0u) << a.function;
    EXPECT_EQ(rms_ErrorLocationGet(a.result), a.location) << a.function;
  }
}


// The scan: every export that takes an object id (the generator's exports
// take it as a 64-bit number), called with the id of a deleted object of each
// kind in that place and with an id never made (the world's objects
// elsewhere, its own transaction), each call in a child process. An id the
// export reads through a parameter (an id or a list of ids it points to, an
// id field of a record or list node it is given) is asked the same way, the
// record's other ids the world's objects. An id never made is refused,
// unless the export answers "none" for a missing object by its own
// description (kNone); a deleted id is refused exactly when the id never made
// is (the code may name the deleted kind); no id is called an inconsistency
// of the store; a refused call leaves the store as it was.

// A scope and a breakpoint of the world's CPU, which the rows of the test
// objects name: made in a row's child, so the world the other tests share
// stays as it is.
struct TestObjects {
  TvObjectId scope = 0, breakpoint = 0;
};

TestObjects makeTestObjects(const W& w) {
  TestObjects o;
  std::uint16_t number = 0;
  if (tst_ScopeDefine(w.cpu, "StaleScope", &o.scope, &number, kOwn) != 0) std::abort();
  const TvObjectId block = tvtest::makeBlock(w.chart, w.blockType, "StaleBreak");
  tvtest::runBlock(w.task, block);
  if (tst_BreakPointDefine(block, w.task, &o.breakpoint, kOwn) != 0) std::abort();
  return o;
}

// The SFC logic and control objects the world has none of, which the rows of
// SFC and control exports name besides the id they ask (an action, a
// boolean expression, a chart's main sequence, a control module): made in the
// row's child, as the test objects are.
struct LogicObjects {
  TvObjectId action = 0, expression = 0, sequence = 0, module = 0;
};

LogicObjects makeLogicObjects(const W& w) {
  LogicObjects o;
  const tvtest::SfcStep sfc = tvtest::makeSfcStep(w.cpu, "StaleLogic");
  o.action = sfc.action;
  o.sequence = sfc.sequence;
  o.expression = tvtest::addExpression(tvtest::addCondition(tvtest::addTransition(sfc.sequence, sfc.step)), 1, 0);
  tvtest::Tx tx;
  char name[SRV_CTRL_NAME_BUFFER] = "StaleModule";
  if (rms_ErrorIdGet(srv_CtrlModuleCreateV802(tx.h(), 0, w.cpu, name, &o.module, 0, 0)) != 0) std::abort();
  tx.commit();
  return o;
}

// The rows that get them: SFC and control exports.
bool takesLogic(const char* function) {
  return std::strncmp(function, "sfc_", 4) == 0 || std::strncmp(function, "isa_", 4) == 0;
}

struct StaleCall {
  tvtest::HandleCall args;
  TvObjectId id;
  // 0: handleArg's arguments; 1: numbers 0 (but the mode); 2: as 1, other ids
  // the SFC chart; 3 (containersMatter's rows): as 0, a container, source or
  // target the world's task and no position; 4 (rows of an export that takes
  // a mode): as 0, mode 0.
  int variant;
  TestObjects tests;
  LogicObjects logic;
};

// An id of a record besides the one a row asks: the world's object by the
// field's name, a parameter for an operand or a variable.
TvObjectId staleObject(const StaleCall& c, const char* name) {
  if (tvtest::named(name, "operand") || tvtest::named(name, "variable")) return c.args.world.para;
  return tvtest::objectFor(c.args.world, name);
}

// A row whose id the export reads through a parameter ("list.ids",
// "object[0]").
bool behindParameter(const char* param) { return std::strpbrk(param, ".[") != nullptr; }

// The rows variant 3 runs: ids behind a parameter, and the exports that
// edit or read a run sequence or a task's objects, whose container (the
// world's chart elsewhere) is refused before the id is read.
bool containersMatter(const char* function, const char* param) {
  return behindParameter(param) || std::strstr(function, "Seq") || std::strstr(function, "AsTask");
}

// An argument besides the id: handleArg's, or for variants 1 and 2 a number 0
// (a kind, a flag, a count of 0 takes other roads through many exports) and
// for variant 2 the SFC chart for every other id (a container with elements,
// an owner of the wrong kind).
template <typename T>
decltype(auto) staleArg(const StaleCall& c, const char* name) {
  using D = std::decay_t<T>;
  if constexpr (!std::is_reference_v<T> && std::is_same_v<D, TvObjectId>) {
    if (c.variant == 2) return D{c.args.world.sfc};
    if (c.variant == 3) {
      for (const char* role : {"container", "source", "target"})
        if (tvtest::named(name, role)) return D{c.args.world.task};
      if (tvtest::named(name, "position")) return D{};
    }
    if (tvtest::named(name, "scope") && c.tests.scope) return D{c.tests.scope};
    if (c.logic.action) {
      const struct {
        const char* word;
        TvObjectId object;
      } logic[] = {{"action", c.logic.action},
                   {"expression", c.logic.expression},
                   {"sequence", c.logic.sequence},
                   {"ctrlobject", c.logic.module}};
      for (const auto& l : logic)
        if (tvtest::named(name, l.word)) return D{l.object};
    }
    if (tvtest::named(name, "breakpoint") && c.tests.breakpoint) return D{c.tests.breakpoint};
  } else if constexpr (!std::is_reference_v<T> && (std::is_arithmetic_v<D> || std::is_enum_v<D>)) {
    if ((c.variant == 1 || c.variant == 2) && !tvtest::named(name, "mode")) return D{};
    if (c.variant == 4 && tvtest::named(name, "mode")) return D{};
  } else if constexpr (std::is_pointer_v<D> && std::is_arithmetic_v<std::remove_pointer_t<D>>) {
    // A count given through a pointer says how many entries a list holds:
    // one, so that the list's id is read.
    if (tvtest::named(name, "count")) {
      auto* one = static_cast<std::remove_cv_t<std::remove_pointer_t<D>>*>(tvtest::room());
      *one = 1;
      return D{one};
    }
  }
  return tvtest::handleArg<T>(c.args, name);
}

// What a record needs besides its ids for the export to read them: a
// trigger on operands, with a second one; a scope that runs in a task.
template <typename R>
void sound(R& r) {
  if constexpr (std::is_same_v<R, OutTrigger> || std::is_same_v<R, OutBreakPointTrigger>) {
    r.kind = 4;
    r.hasOperand2 = 1;
  } else if constexpr (std::is_same_v<R, OutScopePara>) {
    r.taskMode = 1;
  }
}

// A parameter through which the export reads ids: a record (or the first
// entry of a list) made zero, then filled by the row.
template <typename P, typename Fill>
P staleIn(const StaleCall& c, Fill fill) {
  if constexpr (std::is_pointer_v<P>) {
    using R = std::remove_cv_t<std::remove_pointer_t<P>>;
    R* r = static_cast<R*>(tvtest::room());
    sound(*r);
    fill(*r, c);
    return r;
  } else {
    P r{};
    sound(r);
    fill(r, c);
    return r;
  }
}

// A list of one id that a record points to.
const std::uint64_t* staleList(TvObjectId id) {
  auto* ids = static_cast<std::uint64_t*>(tvtest::room());
  ids[0] = id;
  return ids;
}

struct ScanRow {
  const char* function;
  const char* param;
  TvResult (*call)(const StaleCall&);
  bool takesMode;  // the export takes a mode besides the id
};

const ScanRow kScanRows[] = {  // {"name", "param", [](const StaleCall& c) { return name(..., c.id, ...); }, mode}
#define TALVEX_STALE_ROWS
#include "handle_rows.inc"
#undef TALVEX_STALE_ROWS
};

// Exports (and the id) that answer for an object that is not there: success
// for any id (anyId), or for a deleted object of the kind they take while an
// id never made is refused. Some do not read the id at all in the scan's call
// (the arguments before it decide).
struct None {
  const char* function;
  const char* param;
  bool anyId;
  // Only with mode 0: a mode other than the first continues a walk and does
  // not read the id.
  bool otherModes = false;
};
constexpr None kNone[] = {
    // Succeeds for any id once the transaction is open.
    {"gl_ObjectIdToSurrogate", "id", true},
    {"gld_ObjectIdToSurrogate", "id", true},
    // Retired calls that read none of their arguments.
    {"gl_DocumentODSet", "id", true},
    {"gl_SfcAsTaskAssign", "chart", true},
    {"gl_SfcAsTaskAssign", "task", true},
    {"gl_SfcAsTaskDelete", "chart", true},
    {"gl_SfcAsTaskDelete", "task", true},
    // The first id of a list deletion is not used.
    {"gl_TextualReferencesDeleteMany", "unused", true},
    // The owner is read only to find a unit that is not given.
    {"gl_UnitCommentSet", "owner", true},
    // Without the fail-safe tool's library the answer is "not supported"
    // before the parameter is read.
    {"gl_Y5FForceIsSupported", "para", true},
    // An object that is not available is not online: state 0.
    {"gl_Y5OnlineOfflineStateGet", "object", true},
    // With skip set nothing is copied and neither id is read.
    {"typ_SfcBlockTypeCopy", "source", true},
    {"typ_SfcBlockTypeCopy", "target", true},
    // A parameter that is gone is not forceable.
    {"gl_Y5ParaIsForceable", "para", false},
    // A control object already gone is deleted already.
    {"isa_CtrlObjectDelete", "id", false},
    // An object that is not there (never made, or gone) gets a record
    // that names only it.
    {"gen_Y5MappingObjectsOfConfigObjectGet", "object", true},
    // The second id is not used.
    {"gen_Y5TaskFCNumberGet", "unused", true},
    // A mode other than the first continues the walk MODE_FIRST began and
    // leaves the id unread.
    {"gl_Y5TaskAttrGet", "cpu", true, true},
    {"gld_Y5TaskAttrGet", "cpu", true, true},
    {"gl_Y5BlockGroupsGet", "cpu", true, true},
    {"gen_Y5ActionsGet", "owner", true, true},
    {"isa_EmDataTypesGet", "ctrlObject", true, true},
    // With nothing selected in the source the move answers "nothing
    // selected" before a position is read.
    {"gl_ProcSeqElemMove", "first", true},
    {"gl_ProcSeqElemMove", "second", true},
};

const None* noneOf(const ScanRow& row, int variant) {
  for (const None& n : kNone)
    if (std::strcmp(n.function, row.function) == 0 && std::strcmp(n.param, row.param) == 0 &&
        (!n.otherModes || variant == 4))
      return &n;
  return nullptr;
}

bool refused(TvResult r) { return gl_ErrorClassGet(r) != 0; }

struct Asked {
  const char* kind;
  TvObjectId id;
};

std::string word(TvResult r) {
  char text[64];
  std::snprintf(text, sizeof text, "0x%X at %u", rms_ErrorIdGet(r), rms_ErrorLocationGet(r));
  return text;
}

constexpr std::size_t kKinds = 20;
std::array<Asked, kKinds> askedIds() {
  const StaleIds& s = stale();
  return {{{"never made", s.never},
           {"deleted block", s.block},
           {"deleted parameter", s.para},
           {"deleted chart", s.chart},
           {"deleted task", s.task},
           {"deleted block type", s.blockType},
           {"deleted SFC step", s.step},
           {"deleted transition", s.transition},
           {"deleted control variable", s.variable},
           {"deleted action", s.action},
           {"deleted condition", s.condition},
           {"deleted selective branch", s.selection},
           {"deleted enumeration type", s.enumType},
           {"deleted loop", s.loop},
           {"deleted boolean expression", s.expression},
           {"deleted operand", s.operand},
           {"deleted control module", s.module},
           {"deleted EM parameter type", s.emParaType},
           {"deleted sequence", s.sequence},
           {"deleted trigger", s.trigger}}};
}

// A caller's write transaction that a child asks exports in: a refused call
// leaves the store (the transaction's changes so far included) as it was, and
// the transaction still commits.
struct InCaller {
  bool begun = false;
  bool committed = false;
};

// The rows run in slices, so that the test program's shards share them.
constexpr std::size_t kSlice = 100;
constexpr std::size_t kSlices = (std::size(kScanRows) + kSlice - 1) / kSlice;

// A slice of the rows and the variant of the other arguments.
class Scan : public ::testing::TestWithParam<std::tuple<std::size_t, int>> {};

TEST(StaleIds, ScanAsksAnIdOfEachKindThatIsGone) {
  ASSERT_GT(std::size(kScanRows), 1000u) << "the rows were not read from the headers";
  tvtest::Tx tx(TM_READ);
  for (const Asked& a : askedIds())
    EXPECT_EQ(rms_ErrorIdGet(tms_ObjectAvail(tx.h(), a.id)), a.id == stale().never ? RES_NOT_FOUND : RES_OBJECT_GONE)
        << a.kind;
}

TEST_P(Scan, EveryExportRefusesADeletedIdAsOneNeverMade) {
  const W& w = tvtest::nullWorld();
  ASSERT_NE(w.list, 0u) << "the world could not be built";
  const std::array<Asked, kKinds> asked = askedIds();
  // Plain names, not a structured binding: the lambda below captures them.
  const auto slice = std::get<0>(GetParam());
  const auto variant = std::get<1>(GetParam());
  const std::size_t first = slice * kSlice;
  const std::size_t last = std::min(first + kSlice, std::size(kScanRows));
  for (std::size_t i = first; i < last; ++i) {
    const ScanRow& row = kScanRows[i];
    if (variant == 3 && !containersMatter(row.function, row.param)) continue;
    if (variant == 4 && !row.takesMode) continue;
    const char* const variantName[] = {"", ", numbers 0", ", numbers 0, other ids the SFC chart",
                                       ", containers the task", ", mode 0"};
    const std::string name = std::string(row.function) + "(" + row.param + ")" + variantName[variant];
    const None* none = noneOf(row, variant);
    // One child asks every id in turn, the id never made first; a call
    // that is refused leaves the store as it was for the next. Then it asks
    // them again in a write transaction of its own making, which a refusal
    // leaves as it was and which still commits. That second pass doubles a
    // row's cost: it runs for the first variant of the arguments only, and
    // not for the readers (an export named ...Get).
    const bool inCallersToo = variant == 0 && !std::strstr(row.function, "Get");
    struct Outcome {
      TvResult result[kKinds];
      bool changed[kKinds];
      TvResult inCaller[kKinds];
      bool callerChanged[kKinds];
      InCaller caller;
    } o = {};
    std::string fault = tvtest::inChild(
        [&](void* out) {
          Outcome* mine = static_cast<Outcome*>(out);
          const TestObjects tests = std::strncmp(row.function, "tst_", 4) == 0 ? makeTestObjects(w) : TestObjects{};
          const LogicObjects logic = takesLogic(row.function) ? makeLogicObjects(w) : LogicObjects{};
          QuasselDigest before = quassel_ctl_DumpDigest();
          for (std::size_t k = 0; k < kKinds; ++k) {
            mine->result[k] = row.call(StaleCall{tvtest::HandleCall{w, kOwn}, asked[k].id, variant, tests, logic});
            const QuasselDigest after = quassel_ctl_DumpDigest();
            mine->changed[k] = !(after == before);
            before = after;
          }
          if (!inCallersToo) return;
          std::uint16_t t = 0;
          mine->caller.begun = tms_TransactionBegin(0xFFFF, TM_WRITE, &t) == 0;
          if (!mine->caller.begun) return;
          for (std::size_t k = 0; k < kKinds; ++k) {
            mine->inCaller[k] = row.call(StaleCall{tvtest::HandleCall{w, t}, asked[k].id, variant, tests, logic});
            const QuasselDigest after = quassel_ctl_DumpDigest();
            mine->callerChanged[k] = !(after == before);
            before = after;
          }
          mine->caller.committed = tms_TransactionCommit(t) == 0;
        },
        &o, sizeof o);
    if (!fault.empty()) {
      ADD_FAILURE() << name << ": " << fault;
      continue;
    }
    const TvResult never = o.result[0];
    EXPECT_TRUE(refused(never) || (none && none->anyId))
        << name << " answers " << word(never) << " for an id never made";
    EXPECT_TRUE(!inCallersToo || (o.caller.begun && o.caller.committed))
        << name << ": the caller's transaction " << (o.caller.begun ? "no longer commits" : "was not begun");
    for (std::size_t k = 0; k < kKinds; ++k) {
      if (k > 0 && !none) {
        EXPECT_EQ(refused(o.result[k]), refused(never))
            << name << " answers " << word(o.result[k]) << " for a " << asked[k].kind << " but " << word(never)
            << " for an id never made";
      }
      // The store is sound: an object that is gone (or never was) is no
      // inconsistency of it.
      EXPECT_NE(rms_ErrorIdGet(o.result[k]), RES_DB_INCONSISTENT)
          << name << " calls a " << asked[k].kind << " id an inconsistency";
      if (refused(o.result[k])) {
        EXPECT_FALSE(o.changed[k]) << name << " with a " << asked[k].kind << " id changed the store";
      }
      if (refused(o.inCaller[k])) {
        EXPECT_FALSE(o.callerChanged[k]) << name << " with a " << asked[k].kind
                                         << " id changed the caller's transaction";
      }
    }
  }
}

// Ids the scan's world cannot reach: each row builds what its export needs
// to get as far as the id (a live action or expression and an operand text
// that resolves, a selection made in a task), so that the id is what decides.
// The live object the id stands for is asked first and must be taken; then
// the id never made and each deleted one, in a child each, as the scan does.
struct Reach {
  TvObjectId live = 0;  // an object the export takes in the id's place
  TvObjectId a = 0, b = 0, c = 0;
  TvObjectId step = 0;
  std::string chartText, block;
};

// A chart of the world's CPU with a block whose output OUT is an integer, an
// SFC step with an action (a), a transition (c) whose condition holds an
// expression (b): named for the operand texts.
Reach sfcLogic(const W& w, const char* name) {
  Reach r;
  r.live = tvtest::makeBlockType(w.cpu, (std::string(name) + "T").c_str(), {}, {{"OUT", SRV_DT_INT}});
  const TvObjectId chart = tvtest::makeChart(w.cpu, name);
  r.block = "B1";
  tvtest::makeBlock(chart, r.live, r.block.c_str());
  const std::string text = tvtest::variableText(chart, "B1", "OUT");
  r.chartText = text.substr(0, text.rfind('\\'));
  const tvtest::SfcStep sfc = tvtest::makeSfcStep(w.cpu, (std::string(name) + "S").c_str());
  r.a = sfc.action;
  r.c = tvtest::addTransition(sfc.sequence, sfc.step);
  r.b = tvtest::addExpression(tvtest::addCondition(r.c), 1, 0);
  r.step = tvtest::addStep(sfc.sequence, r.c);
  return r;
}

// A pair whose left operand is the block's output (its type the id asked)
// and whose right one a constant.
SfcOperandPair blockOperandPair(const Reach& r, TvObjectId type, std::int32_t code) {
  SfcOperandPair p;
  std::memset(&p, 0, sizeof p);
  p.left.kind = 0;
  std::strncpy(p.left.text, r.chartText.c_str(), 256);
  std::strncpy(p.left.text + 257, r.block.c_str(), 22);
  std::strcpy(p.left.text + 280, "OUT");
  p.left.dataType = SRV_DT_INT;
  p.left.blockType = type;
  p.right.kind = 4;
  std::strcpy(p.right.text, "5");
  p.right.dataType = SRV_DT_INT;
  p.code = code;
  return p;
}

// Two tasks of the world's CPU: the first runs two blocks of a chart, the
// second one (a position to move to), and the first block is selected.
Reach selectedInTask(const W& w) {
  Reach r;
  const TvObjectId chart = tvtest::makeChart(w.cpu, "MOVES");
  const TvObjectId a = tvtest::makeBlock(chart, w.blockType, "MA");
  const TvObjectId b = tvtest::makeBlock(chart, w.blockType, "MB");
  const TvObjectId p = tvtest::makeBlock(chart, w.blockType, "MP");
  r.a = tvtest::taskOfCpu(w.cpu, "TIMED_500MS");
  r.b = tvtest::taskOfCpu(w.cpu, "TIMED_1S");
  tvtest::runBlock(r.a, a);
  tvtest::runBlock(r.a, b);
  tvtest::runBlock(r.b, p);
  r.live = p;
  if (gl_AsTaskObjectSelect(1, r.a, a, kOwn) != 0) std::abort();
  return r;
}

// As selectedInTask, the second task running a group that runs the block
// to insert after.
Reach selectedInGroup(const W& w) {
  Reach r = selectedInTask(w);
  r.c = tvtest::makeRunGroup(r.b, "REACH_G");
  const TvObjectId chart = tvtest::makeChart(w.cpu, "MOVES_G");
  r.live = tvtest::makeBlock(chart, w.blockType, "MG");
  tvtest::runBlock(r.c, r.live);
  return r;
}

// The host model of the world's project with its project library: the
// CPU, the project's environment, the plant holding it and a library
// environment marked as the project's.
Reach projectLibrary(const W& w) {
  Reach r;
  r.live = w.cpu;
  tagTOD cpu{};
  {
    tvtest::Tx tx(TM_READ);
    if (rms_ErrorIdGet(srv_ObjectId_2_OD(tx.h(), w.cpu, &cpu)) != 0) std::abort();
  }
  const std::int32_t cpuOd[6] = {cpu.objectType, cpu.objectId, cpu.unitType, cpu.unitId, cpu.environmentType,
                                 cpu.environmentId};
  const std::int32_t projectOd[6] = {cpu.environmentType, cpu.environmentId, 0, 0, cpu.environmentType,
                                     cpu.environmentId};
  const std::int32_t plantOd[6] = {AUT_TYPE_PLANT, 0x7E01, 0, 0, 0, 0};
  const std::int32_t libraryOd[6] = {AUT_TYPE_LIBRARY, 0x7E02, 0, 0, AUT_TYPE_LIBRARY, 0x7E02};
  for (const std::int32_t* od : {cpuOd, projectOd, plantOd, libraryOd})
    if (host_ctl_ObjectPut(1, od, "Reach") != 0) std::abort();
  auto get = [](const std::int32_t* od) { return AUTGetObject(od[0], od[1], od[2], od[3], od[4], od[5]); };
  AUTOBJECT plant = get(plantOd), project = get(projectOd), library = get(libraryOd);
  AUTSetLongAttribute(library, AUT_ATTR_PROJECT_LIBRARY, 1);
  AUTSetStringAttribute(library, AUT_ATTR_LIBRARY_TEXT, "library");
  if (AUTAddLink(plant, AUT_LINK_PLANT_ENVIRONMENT, project) != 0 ||
      AUTAddLink(plant, AUT_LINK_PLANT_ENVIRONMENT, library) != 0)
    std::abort();
  for (AUTOBJECT o : {plant, project, library}) AUTReleaseObject(o);
  return r;
}

// An SFC chart of the world's CPU with a trigger on its main sequence: the
// live object the row asks in the id's place is picked from it.
Reach sfcElement(const W& w, const char* name, TvObjectId tvtest::SfcChart::*pick) {
  Reach r;
  const tvtest::SfcChart sfc = tvtest::makeSfcChart(w.cpu, name);
  r.live = pick ? sfc.*pick : tvtest::addTrigger(sfc.sequence, "REACH_TR");
  return r;
}

// A caller's tree of one root: an action of the given section, or (section
// 0) a condition with one expression comparing two constants. Zeroed nodes,
// so that the nodes of each generation are built alike.
template <typename Node>
struct OneRoot {
  Node n[3];
  explicit OneRoot(std::int32_t section) {
    std::memset(n, 0, sizeof n);
    if (section) {
      n[0].kind = LEK_ACTION;
      n[0].u.action.attribute = section;
      return;
    }
    n[0].kind = LEK_CONDITION;
    n[0].child = &n[1];
    n[1].kind = LEK_BOOLEAN_EXPRESSION;
    n[1].u.boolean.first = 1;
    n[1].child = &n[2];
    n[2].kind = LEK_COMPARISON;
    std::strcpy(n[2].u.comparison.left, "5");
    std::strcpy(n[2].u.comparison.right, "5");
    n[2].u.comparison.op = 4;
  }
};

// The world's task running two blocks of a chart, the first selected: its
// run entry can be removed, as the other stays.
Reach selectedToRemove(const W& w) {
  Reach r;
  const TvObjectId chart = tvtest::makeChart(w.cpu, "REMOVES");
  r.a = tvtest::makeBlock(chart, w.blockType, "RA");
  r.live = tvtest::taskOfCpu(w.cpu, "TIMED_500MS");
  tvtest::runBlock(r.live, r.a);
  tvtest::runBlock(tvtest::taskOfCpu(w.cpu, "TIMED_1S"), r.a);
  return r;
}

// The transaction the reach rows' calls (and their preparing steps) run in:
// their own, or a caller's open one.
TvTransaction gReachTx = kOwn;

// Selects the block again before each call: a removal may empty the
// selection on its way out.
void reselect(const Reach& r) {
  if (gl_AsTaskObjectSelect(1, r.live, r.a, gReachTx) != 0) std::abort();
}

// An enumeration type of a project's declarations (live).
Reach enumType(const W&) {
  Reach r;
  tvtest::makeProject("ReachDecl");
  TvObjectId pool = 0, second = 0, third = 0, folder = 0;
  if (gl_GlobalDeclCreate("ReachDecl", &pool, &second, &third, kOwn) != 0 ||
      gl_EnumTypesCreate(pool, &folder, kOwn) != 0 || gl_EnumTypeCreate(folder, "ReachEnum", &r.live, kOwn) != 0)
    std::abort();
  return r;
}

// A value of a live enumeration type (live).
Reach enumValue(const W& w) {
  Reach r = enumType(w);
  char name[] = "V1";
  char value[] = "3";
  if (gl_EnumValueCreate(r.live, name, value, &r.live, kOwn) != 0) std::abort();
  return r;
}

// A block type of the world's CPU with EM data (data of version 7000): a
// control strategy (a) and a setpoint (b).
Reach emStrategy(const W& w) {
  Reach r;
  quassel_ctl_ProgramDataVersionSet(tvtest::programOfCpu(w.cpu), 7000);
  r.live = tvtest::makeBlockType(w.cpu, "REACH_EM", {{"EN", SRV_DT_BOOL}}, {});
  EmName name;
  std::memset(&name, 0, sizeof name);
  std::strcpy(name.name, "CS1");
  EmControlStrategyRecordV6_2 strategy;
  std::memset(&strategy, 0, sizeof strategy);
  if (em_ControlStrategyInsertV6_2(0, r.live, name, strategy, 0, &r.a, kOwn) != 0) std::abort();
  std::strcpy(name.name, "SP1");
  EmSetpointRecordV6_2 setpoint;
  std::memset(&setpoint, 0, sizeof setpoint);
  setpoint.dataType = EDT_REAL;
  setpoint.dataTypeGiven = 1;
  std::strcpy(setpoint.text24, "SP1");
  setpoint.text24Given = 1;
  std::strcpy(setpoint.values[0].text, "1.5");
  setpoint.values[0].given = 1;
  if (em_SetpointInsertV6_2(0, r.live, name, setpoint, 0, &r.b, kOwn) != 0) std::abort();
  return r;
}

// As emStrategy, the live object the control strategy (a) or the setpoint
// (b), the block type in c.
Reach emStrategyLive(const W& w) {
  Reach r = emStrategy(w);
  r.c = r.live;
  r.live = r.a;
  return r;
}
Reach emSetpointLive(const W& w) {
  Reach r = emStrategyLive(w);
  r.live = r.b;
  return r;
}

// An SFC chart of the world's CPU whose main sequence has one trigger: the
// sequence (live) stands for its trigger.
Reach sequenceWithTrigger(const W& w) {
  Reach r;
  const tvtest::SfcChart sfc = tvtest::makeSfcChart(w.cpu, "REACH_SEQ");
  tvtest::addTrigger(sfc.sequence, "REACH_TR");
  r.live = sfc.sequence;
  return r;
}

// The world's task running a runtime group (live) that runs a block of a
// chart (a), which also runs in a task of its own: its entry in the group
// can be removed.
Reach selectedInRunGroup(const W& w) {
  Reach r;
  const TvObjectId chart = tvtest::makeChart(w.cpu, "REMOVES_G");
  r.a = tvtest::makeBlock(chart, w.blockType, "RG");
  r.live = tvtest::makeRunGroup(tvtest::taskOfCpu(w.cpu, "TIMED_500MS"), "REACH_RG");
  tvtest::runBlock(r.live, r.a);
  tvtest::runBlock(tvtest::taskOfCpu(w.cpu, "TIMED_1S"), r.a);
  return r;
}

EmName emName(const char* text) {
  EmName n;
  std::memset(&n, 0, sizeof n);
  std::strcpy(n.name, text);
  return n;
}

// A block type of the world's CPU (c, EM data of version 7000) whose EM type
// holds a BOOL setpoint with an entry text (live, also in step), a timer (a)
// and an INT EM parameter (b). The setpoint and the EM parameter have
// block-type parameters.
Reach emKinds(const W& w) {
  Reach r;
  quassel_ctl_ProgramDataVersionSet(tvtest::programOfCpu(w.cpu), 7000);
  r.c = tvtest::makeBlockType(w.cpu, "REACH_EMK", {{"EN", SRV_DT_BOOL}}, {});
  EmSetpointRecordV6_2 setpoint;
  std::memset(&setpoint, 0, sizeof setpoint);
  setpoint.dataType = EDT_BOOL;
  setpoint.dataTypeGiven = 1;
  std::strcpy(setpoint.text24, "ON");
  setpoint.text24Given = 1;
  if (em_SetpointInsertV6_2(0, r.c, emName("ON"), setpoint, 0, &r.live, kOwn) != 0) std::abort();
  EmEnumText entry;
  std::memset(&entry, 0, sizeof entry);
  std::strcpy(entry.text, "Open");
  if (em_EnumInsert(0, r.live, entry, 1, kOwn) != 0) std::abort();
  EmTimerRecord timer;
  std::memset(&timer, 0, sizeof timer);
  std::strcpy(timer.text24, "TIM");
  std::strcpy(timer.value, "T#1S");
  if (em_TimerInsert(0, r.c, emName("T1"), timer, 0, &r.a, kOwn) != 0) std::abort();
  EmParameterRecordV6_2 parameter;
  std::memset(&parameter, 0, sizeof parameter);
  parameter.kind = 3;
  parameter.dataType = EDT_INT;
  std::strcpy(parameter.text24, "P");
  std::strcpy(parameter.value, "4");
  if (em_EMParameterInsertV6_2(0, r.c, emName("P"), parameter, 0, &r.b, kOwn) != 0) std::abort();
  r.step = r.live;
  return r;
}
Reach emTimerLive(const W& w) {
  Reach r = emKinds(w);
  r.live = r.a;
  return r;
}
Reach emParameterLive(const W& w) {
  Reach r = emKinds(w);
  r.live = r.b;
  return r;
}
// As emKinds, the block type live: the container of an update or a read.
Reach emContainerLive(const W& w) {
  Reach r = emKinds(w);
  r.live = r.c;
  return r;
}
// The data of the older setpoint record's version (below 6001).
Reach emOlder(const W& w) {
  Reach r = emKinds(w);
  quassel_ctl_ProgramDataVersionSet(tvtest::programOfCpu(w.cpu), 6000);
  return r;
}
Reach emOlderContainerLive(const W& w) {
  Reach r = emOlder(w);
  r.live = r.c;
  return r;
}

// A record of an update that gives the comment alone.
template <typename Record>
Record commentOnly() {
  Record r;
  std::memset(&r, 0, sizeof r);
  std::strcpy(r.comment, "reached");
  r.commentGiven = 1;
  return r;
}

// A unit of a project's declarations (live).
Reach unitLive(const W&) {
  Reach r;
  tvtest::makeProject("ReachUnits");
  TvObjectId pool = 0, second = 0, third = 0, folder = 0;
  if (gl_GlobalDeclCreate("ReachUnits", &pool, &second, &third, kOwn) != 0 ||
      gl_UnitsCreate(pool, &folder, kOwn) != 0 || gl_UnitCreate(folder, "kg", &r.live, kOwn) != 0)
    std::abort();
  return r;
}

// A chart of the world's CPU (a) and one to take its place (live).
Reach chartsToReplace(const W& w) {
  Reach r;
  r.a = tvtest::makeChart(w.cpu, "REPLACED");
  r.live = tvtest::makeChart(w.cpu, "REPLACING");
  return r;
}

// A member (live) of a function-block type of an IEC CPU.
tvtest::IecDescs gDescs;
Reach iecMember(const W&) {
  Reach r;
  const tvtest::Plant plant = tvtest::makePlant(CF_IEC);
  IecFbTypeDesc d = gDescs.fbType("REACH_T", gDescs.inputs({{"I1", 2}}), gDescs.inputs({{"M", 2}}),
                                  gDescs.outputs({{"X", 2}}));
  TvObjectId type = 0;
  if (iec_FunctionBlockTypeWrite(plant.cpu, &d, &type, kOwn) != 0) std::abort();
  tvtest::Tx tx(TM_READ);
  if (rms_ErrorIdGet(srv_ParaTypeIdGet(tx.h(), "M", type, 0, 0, &r.live, 0)) != 0) std::abort();
  return r;
}

// A block type (live) of a CPU of its own (a), made from the PID list
// that its update takes again.
tvtest::TypeList<TypeInterfaceEntry> gTypeList;
OutFamily gFamily;
Reach pidType(const W&) {
  Reach r;
  const tvtest::Plant plant = tvtest::makePlant();
  r.a = plant.cpu;
  tvtest::mapTaskToOb(plant.cpu, "TIMED_100MS", 35);
  tvtest::pidList(&gTypeList);
  std::memset(&gFamily, 0, sizeof gFamily);
  std::strcpy(gFamily.name, "CONTROL");
  if (typ_Y5BlockTypeCreate(plant.cpu, gFamily, gTypeList.head(), &r.live, kOwn) != 0) std::abort();
  return r;
}

// A block of a chart of the world's CPU (a), running in the world's task
// (live, also in step), which its place in the run sequence names.
Reach blockInTask(const W& w) {
  Reach r;
  const TvObjectId chart = tvtest::makeChart(w.cpu, "PLACES");
  r.a = tvtest::makeBlock(chart, w.blockType, "PA");
  r.live = r.step = w.task;
  tvtest::runBlock(w.task, r.a);
  return r;
}
// As blockInTask, a runtime group of the task (live) and a block running
// in it (b): the group and the position the block goes to.
Reach blockInGroup(const W& w) {
  Reach r = blockInTask(w);
  r.c = tvtest::makeRunGroup(w.task, "PLACES_G");
  const TvObjectId chart = tvtest::makeChart(w.cpu, "PLACES_2");
  r.b = tvtest::makeBlock(chart, w.blockType, "PB");
  tvtest::runBlock(r.c, r.b);
  r.live = r.c;
  return r;
}
Reach blockInGroupAt(const W& w) {
  Reach r = blockInGroup(w);
  r.live = r.b;
  return r;
}

// A block's place asked in the caller's variables: the task, the group and
// the position (each the asked id in turn), with the position given; the
// block's element is moved (2) or a new one made (1).
TvResult blockPlace(const Reach& r, std::int32_t operation, TvObjectId task, TvObjectId group,
                    TvObjectId position) {
  BlockGroupPosControl control;
  std::memset(&control, 0, sizeof control);
  control.operation = operation;
  control.positionGiven = 1;
  BlockGroupPosOut out;
  return jix_BlockGroupPos(r.a, &control, &task, &group, &position, &out, gReachTx);
}

struct ReachRow {
  const char* function;
  Reach (*build)(const W&);
  TvResult (*call)(const Reach&, TvObjectId);
  void (*prepare)(const Reach&) = nullptr;  // before each call, outside what the call is judged by
  // The call's documented answer for an id that is not among those it
  // walks: the same for every asked id, and not a refusal.
  bool answersNone = false;
  // The call empties the server's selection on every way out, a refusal too.
  bool emptiesSelection = false;
};

const ReachRow kReachRows[] = {
    {"sfc_AssignmentStatementInsert(pair.left.blockType)", [](const W& w) { return sfcLogic(w, "REACH_A"); },
     [](const Reach& r, TvObjectId id) {
       SfcOperandPair p = blockOperandPair(r, id, 0);
       TvObjectId after = 0;
       return sfc_AssignmentStatementInsert(r.a, r.a, &p, &after, gReachTx);
     }},
    {"sfc_ComparisonInsert(pair.left.blockType)", [](const W& w) { return sfcLogic(w, "REACH_C"); },
     [](const Reach& r, TvObjectId id) {
       SfcOperandPair p = blockOperandPair(r, id, 2);
       TvObjectId after = 0;
       return sfc_ComparisonInsert(r.b, r.b, &p, &after, gReachTx);
     }},
    // The operand of a comparison in a caller's tree of logic elements.
    {"sfc_TransitionConditionUpdate(tree.child.child.u.comparison.left.blockType)",
     [](const W& w) { return sfcLogic(w, "REACH_T"); },
     [](const Reach& r, TvObjectId id) {
       LEleNode n[3];
       std::memset(n, 0, sizeof n);
       n[0].kind = LEK_CONDITION;
       n[0].child = &n[1];
       n[1].kind = LEK_BOOLEAN_EXPRESSION;
       n[1].u.boolean.first = 1;
       n[1].child = &n[2];
       n[2].kind = LEK_COMPARISON;
       const SfcOperandPair p = blockOperandPair(r, id, 2);
       n[2].u.comparison.left = p.left;
       n[2].u.comparison.right = p.right;
       n[2].u.comparison.op = 2;
       return sfc_TransitionConditionUpdate(r.c, 1, n, gReachTx);
     }},
    // The assigned operand of a statement in a caller's step program.
    {"sfc_StepProgramUpdate(tree.child.u.assignment.left.blockType)",
     [](const W& w) { return sfcLogic(w, "REACH_P"); },
     [](const Reach& r, TvObjectId id) {
       LEleNode n[2];
       std::memset(n, 0, sizeof n);
       n[0].kind = LEK_ACTION;
       n[0].u.action.attribute = 1;
       n[0].child = &n[1];
       n[1].kind = LEK_ASSIGNMENT_STATEMENT;
       const SfcOperandPair p = blockOperandPair(r, id, 0);
       n[1].u.assignment.left = p.left;
       n[1].u.assignment.right = p.right;
       return sfc_StepProgramUpdate(r.step, 1, n, gReachTx);
     }},
    // Trees of the later generations: the element the tree is laid over.
    {"sfc_TransitionConditionUpdateV6_0(transition)",
     [](const W& w) { return sfcElement(w, "REACH_T6", &tvtest::SfcChart::transition); },
     [](const Reach&, TvObjectId id) {
       OneRoot<LEleNodeV6_0> t(0);
       return sfc_TransitionConditionUpdateV6_0(id, 1, t.n, gReachTx);
     }},
    {"sfc_TransitionConditionUpdateV8_2(transition)",
     [](const W& w) { return sfcElement(w, "REACH_T8", &tvtest::SfcChart::transition); },
     [](const Reach&, TvObjectId id) {
       OneRoot<LEleNodeV8_2> t(0);
       return sfc_TransitionConditionUpdateV8_2(id, 1, t.n, gReachTx);
     }},
    {"sfc_StepProgramUpdateV6_0(step)",
     [](const W& w) { return sfcElement(w, "REACH_S6", &tvtest::SfcChart::start); },
     [](const Reach&, TvObjectId id) {
       OneRoot<LEleNodeV6_0> t(1);
       return sfc_StepProgramUpdateV6_0(id, 1, t.n, gReachTx);
     }},
    {"sfc_StepProgramUpdateV8_2(step)",
     [](const W& w) { return sfcElement(w, "REACH_S8", &tvtest::SfcChart::start); },
     [](const Reach&, TvObjectId id) {
       OneRoot<LEleNodeV8_2> t(1);
       return sfc_StepProgramUpdateV8_2(id, 1, t.n, gReachTx);
     }},
    {"sfc_SequenceProgramUpdate(sequence)",
     [](const W& w) { return sfcElement(w, "REACH_Q6", &tvtest::SfcChart::sequence); },
     [](const Reach&, TvObjectId id) {
       OneRoot<LEleNodeV6_0> t(5);
       return sfc_SequenceProgramUpdate(id, 1, t.n, gReachTx);
     }},
    {"sfc_SequenceProgramUpdateV8_2(sequence)",
     [](const W& w) { return sfcElement(w, "REACH_Q8", &tvtest::SfcChart::sequence); },
     [](const Reach&, TvObjectId id) {
       OneRoot<LEleNodeV8_2> t(5);
       return sfc_SequenceProgramUpdateV8_2(id, 1, t.n, gReachTx);
     }},
    {"sfc_TriggerConditionUpdate(trigger)", [](const W& w) { return sfcElement(w, "REACH_R6", nullptr); },
     [](const Reach&, TvObjectId id) {
       OneRoot<LEleNodeV6_0> t(0);
       return sfc_TriggerConditionUpdate(id, 1, t.n, gReachTx);
     }},
    {"sfc_TriggerConditionUpdateV8_2(trigger)", [](const W& w) { return sfcElement(w, "REACH_R8", nullptr); },
     [](const Reach&, TvObjectId id) {
       OneRoot<LEleNodeV8_2> t(0);
       return sfc_TriggerConditionUpdateV8_2(id, 1, t.n, gReachTx);
     }},
    // A selection made in the container the id names.
    {"gl_ProcSeqElemRemove(container)", selectedToRemove,
     [](const Reach&, TvObjectId id) { return gl_ProcSeqElemRemove(id, gReachTx); }, reselect},
    {"gl_ProcSeqElemRemoveV5_3(container)", selectedToRemove,
     [](const Reach&, TvObjectId id) { return gl_ProcSeqElemRemoveV5_3(id, gReachTx); }, reselect, false, true},
    // An enumeration type.
    {"gl_ControlStrategyGet(enumType)", enumType,
     [](const Reach&, TvObjectId id) { return gl_ControlStrategyGet(id, &gInt, gReachTx); }},
    {"gl_ControlStrategySet(enumType)", enumType,
     [](const Reach&, TvObjectId id) { return gl_ControlStrategySet(id, 1, gReachTx); }},
    {"gl_EnumTypeDisplayNameSet(type)", enumType,
     [](const Reach&, TvObjectId id) { return gl_EnumTypeDisplayNameSet(id, "Shown", gReachTx); }},
    {"gl_EnumValueCreate(type)", enumType,
     [](const Reach&, TvObjectId id) {
       char name[] = "V1";
       char value[] = "3";
       return gl_EnumValueCreate(id, name, value, &gId, gReachTx);
     }},
    {"gl_EnumTypeDisplayValueGet(value)", enumValue,
     [](const Reach&, TvObjectId id) { return gl_EnumTypeDisplayValueGet(id, gBuffer, gReachTx); }},
    {"gl_EnumTypeDisplayValueSet(value)", enumValue,
     [](const Reach&, TvObjectId id) { return gl_EnumTypeDisplayValueSet(id, "Shown", gReachTx); }},
    {"gl_EnumTypeValueGet(value)", enumValue,
     [](const Reach&, TvObjectId id) { return gl_EnumTypeValueGet(id, gBuffer, gReachTx); }},
    {"gl_EnumTypeValueSet(value)", enumValue,
     [](const Reach&, TvObjectId id) {
       char text[] = "4";
       return gl_EnumTypeValueSet(id, text, gReachTx);
     }},
    // A block type with a control strategy and a setpoint: each id with the
    // others live.
    {"em_DefaultCSSet(object)", emStrategy,
     [](const Reach& r, TvObjectId id) { return em_DefaultCSSet(id, r.a, gReachTx); }},
    {"em_DefaultCSSet(strategy)", emStrategyLive,
     [](const Reach& r, TvObjectId id) { return em_DefaultCSSet(r.c, id, gReachTx); }, nullptr, true},
    {"em_CSSetpointsSet(object)", emStrategy,
     [](const Reach& r, TvObjectId id) { return em_CSSetpointsSet(id, r.a, r.b, 0, gReachTx); }},
    {"em_CSSetpointsSet(strategy)", emStrategyLive,
     [](const Reach& r, TvObjectId id) { return em_CSSetpointsSet(r.c, id, r.b, 0, gReachTx); }},
    {"em_CSSetpointsSet(setpoint)", emSetpointLive,
     [](const Reach& r, TvObjectId id) { return em_CSSetpointsSet(r.c, r.a, id, 0, gReachTx); }},
    {"em_CSSetpointsGet(strategy[0])", emStrategyLive,
     [](const Reach&, TvObjectId id) { return em_CSSetpointsGet(&gId, &id, MODE_FIRST, 0, gReachTx); }},
    // A parameter type of the EM type read, moved, renamed or deleted (only
    // checked: nothing is changed), and the container it is read for.
    {"em_ParaTypeGetV6_2(paraType)", emSetpointLive,
     [](const Reach& r, TvObjectId id) {
       OutEmParaTypeV6_2 type;
       OutEmParaValuesV6_2 values;
       return em_ParaTypeGetV6_2(r.c, id, &type, &values, gReachTx);
     }},
    {"em_ParaTypeGetV6_2(container)", emStrategy,
     [](const Reach& r, TvObjectId id) {
       OutEmParaTypeV6_2 type;
       OutEmParaValuesV6_2 values;
       return em_ParaTypeGetV6_2(id, r.b, &type, &values, gReachTx);
     }},
    {"em_ControlStrategiesGet(paraType)", emSetpointLive,
     [](const Reach&, TvObjectId id) {
       OutEmParaType out;
       return em_ControlStrategiesGet(0, id, MODE_FIRST, &gId, &out, gReachTx);
     }},
    {"em_ParaTypePositionGet(paraType)", emSetpointLive,
     [](const Reach&, TvObjectId id) {
       std::uint16_t position = 0;
       return em_ParaTypePositionGet(id, &position, gReachTx);
     }},
    {"em_ParaTypeMove(paraType)", emSetpointLive,
     [](const Reach&, TvObjectId id) { return em_ParaTypeMove(1, id, 0, gReachTx); }},
    {"em_ParaTypeMove(position)", emStrategyLive,
     [](const Reach& r, TvObjectId id) { return em_ParaTypeMove(1, r.b, id, gReachTx); }},
    {"em_ParaTypeRename(paraType)", emSetpointLive,
     [](const Reach&, TvObjectId id) {
       EmName name;
       std::memset(&name, 0, sizeof name);
       std::strcpy(name.name, "SP2");
       return em_ParaTypeRename(1, id, name, gReachTx);
     }},
    {"em_ParaTypeDelete(paraType)", emSetpointLive,
     [](const Reach&, TvObjectId id) { return em_ParaTypeDelete(1, id, gReachTx); }},
    {"em_ControlStrategiesGet(container)", emStrategy,
     [](const Reach& r, TvObjectId id) {
       OutEmParaType out;
       return em_ControlStrategiesGet(id, r.b, MODE_FIRST, &gId, &out, gReachTx);
     }},
    {"em_ControlStrategyUpdateV6_2(paraType)", emStrategyLive,
     [](const Reach&, TvObjectId id) {
       EmControlStrategyRecordV6_2 record;
       std::memset(&record, 0, sizeof record);
       return em_ControlStrategyUpdateV6_2(1, id, record, gReachTx);
     }},
    // A new control strategy placed after the one there (only checked).
    {"em_ControlStrategyInsertV6_2(position)", emStrategyLive,
     [](const Reach& r, TvObjectId id) {
       EmName name;
       std::memset(&name, 0, sizeof name);
       std::strcpy(name.name, "CS2");
       EmControlStrategyRecordV6_2 record;
       std::memset(&record, 0, sizeof record);
       return em_ControlStrategyInsertV6_2(1, r.c, name, record, id, &gId, gReachTx);
     }},
    // Mode 0 names the library of the start's project.
    {"jix_CtrlModulesInLibraryGet(start.objectId)", projectLibrary,
     [](const Reach&, TvObjectId id) {
       CtrlModuleVector out;
       CtrlModuleInfo start;
       std::memset(&start, 0, sizeof start);
       start.objectId = id;
       return jix_CtrlModulesInLibraryGet(start, 0, &out, gReachTx);
     }},
    {"gl_ProcSeqElemMove(first)", selectedInTask,
     [](const Reach& r, TvObjectId id) {
       std::int32_t mode = 1;
       return gl_ProcSeqElemMove(r.a, r.b, id, 0, &mode, gReachTx);
     }},
    {"gl_ProcSeqElemCopy(first)", selectedInTask,
     [](const Reach& r, TvObjectId id) {
       std::int32_t mode = 1;
       return gl_ProcSeqElemCopy(r.a, r.b, id, 0, &mode, gReachTx);
     }},
    // Into a group of the target, after an entry of the group.
    {"gl_ProcSeqElemMove(second)", selectedInGroup,
     [](const Reach& r, TvObjectId id) {
       std::int32_t mode = 2;
       return gl_ProcSeqElemMove(r.a, r.b, r.c, id, &mode, gReachTx);
     }},
    {"gl_ProcSeqElemCopy(second)", selectedInGroup,
     [](const Reach& r, TvObjectId id) {
       std::int32_t mode = 2;
       return gl_ProcSeqElemCopy(r.a, r.b, r.c, id, &mode, gReachTx);
     }},
    // The trigger of a sequence, named by the sequence.
    {"sfc_TriggerConditionUpdate(sequence)", sequenceWithTrigger,
     [](const Reach&, TvObjectId id) {
       OneRoot<LEleNodeV6_0> t(0);
       return sfc_TriggerConditionUpdate(id, 1, t.n, gReachTx);
     }},
    {"sfc_TriggerConditionUpdateV8_2(sequence)", sequenceWithTrigger,
     [](const Reach&, TvObjectId id) {
       OneRoot<LEleNodeV8_2> t(0);
       return sfc_TriggerConditionUpdateV8_2(id, 1, t.n, gReachTx);
     }},
    // A selection made in a runtime group.
    {"gl_ProcSeqElemRemove(group container)", selectedInRunGroup,
     [](const Reach&, TvObjectId id) { return gl_ProcSeqElemRemove(id, gReachTx); }, reselect},
    {"gl_ProcSeqElemRemoveV5_3(group container)", selectedInRunGroup,
     [](const Reach&, TvObjectId id) { return gl_ProcSeqElemRemoveV5_3(id, gReachTx); }, reselect, false, true},
    // The entries of a BOOL setpoint's enumeration.
    {"em_EnumsGet(paraType)", emKinds,
     [](const Reach&, TvObjectId id) {
       OutEmEnum e;
       return em_EnumsGet(MODE_FIRST, id, &e, gReachTx);
     }},
    {"em_EnumInsert(paraType)", emKinds,
     [](const Reach&, TvObjectId id) {
       EmEnumText text;
       std::memset(&text, 0, sizeof text);
       std::strcpy(text.text, "Shut");
       return em_EnumInsert(0, id, text, 0, gReachTx);
     }},
    {"em_EnumUpdate(paraType)", emKinds,
     [](const Reach&, TvObjectId id) {
       EmEnumText text;
       std::memset(&text, 0, sizeof text);
       std::strcpy(text.text, "Wide");
       return em_EnumUpdate(0, id, text, 1, gReachTx);
     }},
    {"em_EnumRemove(paraType)", emKinds,
     [](const Reach&, TvObjectId id) {
       EmEnumText text;
       std::memset(&text, 0, sizeof text);
       return em_EnumRemove(0, id, text, 1, gReachTx);
     }},
    // Updates of a setpoint, a timer and an EM parameter: the parameter
    // type (no container), then the block type as container.
    {"em_SetpointUpdateV6_2(paraType)", emKinds,
     [](const Reach&, TvObjectId id) {
       return em_SetpointUpdateV6_2(0, 0, id, commentOnly<EmSetpointRecordV6_2>(), gReachTx);
     }},
    {"em_SetpointUpdateV6_2(container)", emContainerLive,
     [](const Reach& r, TvObjectId id) {
       return em_SetpointUpdateV6_2(0, id, r.step, commentOnly<EmSetpointRecordV6_2>(), gReachTx);
     }},
    {"em_SetpointUpdateV6_1(paraType)", emKinds,
     [](const Reach&, TvObjectId id) {
       return em_SetpointUpdateV6_1(0, 0, id, commentOnly<EmSetpointRecordV6_1>(), gReachTx);
     }},
    {"em_SetpointUpdateV6_1(container)", emContainerLive,
     [](const Reach& r, TvObjectId id) {
       return em_SetpointUpdateV6_1(0, id, r.step, commentOnly<EmSetpointRecordV6_1>(), gReachTx);
     }},
    {"em_SetpointUpdate(paraType)", emOlder,
     [](const Reach&, TvObjectId id) { return em_SetpointUpdate(0, 0, id, commentOnly<EmSetpointRecord>(), gReachTx); }},
    {"em_SetpointUpdate(container)", emOlderContainerLive,
     [](const Reach& r, TvObjectId id) {
       return em_SetpointUpdate(0, id, r.step, commentOnly<EmSetpointRecord>(), gReachTx);
     }},
    {"em_TimerUpdate(paraType)", emTimerLive,
     [](const Reach&, TvObjectId id) { return em_TimerUpdate(0, 0, id, commentOnly<EmTimerRecord>(), gReachTx); }},
    {"em_TimerUpdate(container)", emContainerLive,
     [](const Reach& r, TvObjectId id) { return em_TimerUpdate(0, id, r.a, commentOnly<EmTimerRecord>(), gReachTx); }},
    {"em_EMParameterUpdateV6_2(paraType)", emParameterLive,
     [](const Reach&, TvObjectId id) {
       EmParameterRecordV6_2 p = commentOnly<EmParameterRecordV6_2>();
       p.kind = 3;
       return em_EMParameterUpdateV6_2(0, 0, id, p, gReachTx);
     }},
    {"em_EMParameterUpdateV6_2(container)", emContainerLive,
     [](const Reach& r, TvObjectId id) {
       EmParameterRecordV6_2 p = commentOnly<EmParameterRecordV6_2>();
       p.kind = 3;
       return em_EMParameterUpdateV6_2(0, id, r.b, p, gReachTx);
     }},
    {"em_EMParameterUpdateV6_1(paraType)", emParameterLive,
     [](const Reach&, TvObjectId id) {
       EmParameterRecordV6_1 p = commentOnly<EmParameterRecordV6_1>();
       p.kind = 3;
       return em_EMParameterUpdateV6_1(0, 0, id, p, gReachTx);
     }},
    {"em_EMParameterUpdateV6_1(container)", emContainerLive,
     [](const Reach& r, TvObjectId id) {
       EmParameterRecordV6_1 p = commentOnly<EmParameterRecordV6_1>();
       p.kind = 3;
       return em_EMParameterUpdateV6_1(0, id, r.b, p, gReachTx);
     }},
    {"em_EMParameterUpdate(paraType)", emParameterLive,
     [](const Reach&, TvObjectId id) {
       EmParameterRecord p = commentOnly<EmParameterRecord>();
       p.kind = 3;
       return em_EMParameterUpdate(0, 0, id, p, gReachTx);
     }},
    {"em_EMParameterUpdate(container)", emContainerLive,
     [](const Reach& r, TvObjectId id) {
       EmParameterRecord p = commentOnly<EmParameterRecord>();
       p.kind = 3;
       return em_EMParameterUpdate(0, id, r.b, p, gReachTx);
     }},
    // The block-type parameters bound to a setpoint, for the block type.
    {"em_BlockTypeParasGet(paraType)", emKinds,
     [](const Reach&, TvObjectId id) {
       OutEmBlockPara out;
       return em_BlockTypeParasGet(MODE_FIRST, 0, id, &gId, &out, gReachTx);
     }},
    {"em_BlockTypeParasGet(container)", emContainerLive,
     [](const Reach& r, TvObjectId id) {
       OutEmBlockPara out;
       return em_BlockTypeParasGet(MODE_FIRST, id, r.step, &gId, &out, gReachTx);
     }},
    // Ids read through a pointer that the export also writes: a unit given
    // by id, the chart that takes another's place, the variable type
    // renamed, the type an update starts from, and the place a block goes.
    {"gl_UnitCommentGet(*unit)", unitLive,
     [](const Reach&, TvObjectId id) {
       TvObjectId unit = id;
       return gl_UnitCommentGet(0, nullptr, &unit, gBuffer, gReachTx);
     }},
    {"gl_ChartReplace(*replacement)", chartsToReplace,
     [](const Reach& r, TvObjectId id) {
       TvObjectId replacement = id;
       return gl_ChartReplace(r.a, &replacement, &gMessages, gReachTx);
     }},
    {"iec_VarTypeUpdate(*varType)", iecMember,
     [](const Reach&, TvObjectId id) {
       TvObjectId varType = id;
       char name[IEC_VAR_NAME_SIZE] = "RENAMED";
       return iec_VarTypeUpdate(&varType, name, gReachTx);
     }},
    {"typ_Y5BlockTypeUpdateV6_0(*type)", pidType,
     [](const Reach& r, TvObjectId id) {
       TvObjectId type = id;
       return typ_Y5BlockTypeUpdateV6_0(r.a, gFamily, gTypeList.head(), &type, &gMessages, gReachTx);
     }},
    {"jix_BlockGroupPos(*task) moving", blockInTask,
     [](const Reach& r, TvObjectId id) { return blockPlace(r, 2, id, 0, 0); }},
    {"jix_BlockGroupPos(*task) inserting", blockInTask,
     [](const Reach& r, TvObjectId id) { return blockPlace(r, 1, id, 0, 0); }},
    {"jix_BlockGroupPos(*group)", blockInGroup,
     [](const Reach& r, TvObjectId id) { return blockPlace(r, 2, r.step, id, 0); }},
    {"jix_BlockGroupPos(*positionObject)", blockInGroupAt,
     [](const Reach& r, TvObjectId id) { return blockPlace(r, 2, r.step, r.c, id); }},
};


// Each row's call asks every kind of id in turn, in its own transaction and
// then in a caller's.
TEST(StaleIds, IdsTheWorldDoesNotReachAreRefusedAsNeverMade) {
  const W& w = tvtest::nullWorld();
  ASSERT_NE(w.list, 0u) << "the world could not be built";
  const std::array<Asked, kKinds> asked = askedIds();
  for (const ReachRow& row : kReachRows) {
    struct Outcome {
      TvResult live;
      TvResult result[kKinds];
      bool changed[kKinds];
      TvResult inCaller[kKinds];
      bool callerChanged[kKinds];
      InCaller caller;
    } o = {};
    const std::string fault = tvtest::inChild(
        [&](void* out) {
          Outcome* mine = static_cast<Outcome*>(out);
          const Reach r = row.build(w);
          for (std::size_t k = 0; k < kKinds; ++k) {
            if (row.prepare) row.prepare(r);
            const QuasselDigest before = quassel_ctl_DumpDigest();
            mine->result[k] = row.call(r, asked[k].id);
            mine->changed[k] = !(quassel_ctl_DumpDigest() == before);
          }
          std::uint16_t t = 0;
          mine->caller.begun = tms_TransactionBegin(0xFFFF, TM_WRITE, &t) == 0;
          if (mine->caller.begun) {
            gReachTx = t;
            for (std::size_t k = 0; k < kKinds; ++k) {
              if (row.prepare) row.prepare(r);
              const std::string before = quassel_ctl_Dump();
              mine->inCaller[k] = row.call(r, asked[k].id);
              mine->callerChanged[k] = !(quassel_ctl_Dump() == before);
            }
            gReachTx = kOwn;
            mine->caller.committed = tms_TransactionCommit(t) == 0;
          }
          if (row.prepare) row.prepare(r);
          mine->live = row.call(r, r.live);
        },
        &o, sizeof o);
    ASSERT_EQ(fault, "") << row.function;
    EXPECT_EQ(rms_ErrorIdGet(o.live), 0u) << row.function << " does not get as far as the id: " << word(o.live);
    EXPECT_TRUE(o.caller.begun && o.caller.committed)
        << row.function << ": the caller's transaction " << (o.caller.begun ? "no longer commits" : "was not begun");
    if (row.answersNone) {
      for (std::size_t k = 0; k < kKinds; ++k) {
        EXPECT_EQ(o.result[k], o.result[0]) << row.function << " answers " << word(o.result[k]) << " for a "
                                            << asked[k].kind << " but " << word(o.result[0]) << " for an id never made";
        EXPECT_EQ(rms_ErrorIdGet(o.inCaller[k]), rms_ErrorIdGet(o.result[k]))
            << row.function << " answers otherwise in a caller's transaction, " << asked[k].kind;
      }
      continue;
    }
    EXPECT_TRUE(refused(o.result[0])) << row.function << " answers " << word(o.result[0]) << " for an id never made";
    for (std::size_t k = 0; k < kKinds; ++k) {
      EXPECT_EQ(refused(o.result[k]), refused(o.result[0]))
          << row.function << " answers " << word(o.result[k]) << " for a " << asked[k].kind << " but "
          << word(o.result[0]) << " for an id never made";
      EXPECT_NE(rms_ErrorIdGet(o.result[k]), RES_DB_INCONSISTENT) << row.function << ", " << asked[k].kind;
      EXPECT_EQ(o.inCaller[k], o.result[k]) << row.function << " in a caller's transaction answers "
                                            << word(o.inCaller[k]) << " for a " << asked[k].kind << " but "
                                            << word(o.result[k]) << " in its own";
      if (refused(o.result[k]) && !row.emptiesSelection) {
        EXPECT_FALSE(o.changed[k]) << row.function << " with a " << asked[k].kind;
      }
      if (refused(o.inCaller[k]) && !row.emptiesSelection) {
        EXPECT_FALSE(o.callerChanged[k]) << row.function << " with a " << asked[k].kind
                                         << " changed the caller's transaction";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(StaleIds, Scan,
                         ::testing::Combine(::testing::Range<std::size_t>(0, kSlices), ::testing::Values(0, 1, 2, 3, 4)));

}  // namespace
}  // namespace stale_ids_test
