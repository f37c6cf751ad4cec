// What the generator compiles and the checks around it: the product check and
// the environment attribute of an object, the identity check of block types,
// whether an object is a task or a communication object, the blocks of a
// chart (nested charts at their place), the tasks that run a block or last
// loaded it, the charts that share an SFC type, the system and fail-safe
// relevant charts, the driver wizard's check, and what a generation marks:
// the task alteration of charts, the struct pool DBs and the connection
// numbers of the communication between two controllers.
#include <talvex/gen_loading.h>
#include <talvex/gen_scope.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <bostrel.h>
#include <morrin.h>
#include <morrin/blocks/blocks.h>
#include <morrin/generation/compile_scope.h>
#include <morrin/charts/dest_props.h>
#include <morrin/core/filters.h>
#include <morrin/client/ods.h>
#include <morrin/charts/projects.h>
#include <morrin/blocks/types.h>
#include <quassel.h>
#include <records/block.h>
#include <records/ik_config.h>
#include <records/ik_connection.h>
#include <records/ik_object.h>
#include <records/mapped_objects.h>
#include <records/y5_db.h>

#include "gen_program_scope.h"
#include "gen_walks.h"
#include "gl_error.h"
#include "stale_id.h"

namespace talvex::gen::scope {
namespace {

constexpr std::int32_t kCheckForOstra = 0x20005, kCheckForSmartEnv = 0x20007, kIdentityCheck = 0x2000A,
                       kObjectIsAsTask = 0x2119F, kObjectIsIkObject = 0x211A0, kBlocks4Chart = 0x2119B,
                       kTasks4Block = 0x2119C, kLastLoadedTask = 0x2119D, kHadrelIdsUpdate = 0x21194,
                       kFCompileRunningSet = 0x21196, kFCompileRunningGet = 0x21195, kChartTimeStampSet = 0x21197, kChartIdsDependsOnObject = 0x21198;
constexpr std::int32_t kDriverWizardCheck = 0x20006, kStructPoolDbsUpdate = 0x20BC4,
                       kAlterationOnTaskForCharts = 0x21199, kChartsWithSameSfcType = 0x2119E,
                       kSystemAndFRelevantCharts = 0x2119A;

constexpr std::uint16_t kBadArgumentAt = 90;
constexpr std::uint32_t kWrongObject = 0x10016;  // an argument of the wrong kind in the list readers
constexpr std::uint32_t kNoEnvironment = 0x2014E;  // the environment has no automation object
constexpr std::int32_t kSmartEnvAttribute = 8226;
// The server's SFC kind of a block whose type is an SFC type (srv_SfcTypeGet).
constexpr std::int32_t kSfcInstanceKind = 4;

using Ids = std::vector<std::uint64_t>;

// The children of a parent over a link kind, in order: 0 or the walk's word.
std::uint64_t childrenOf(std::uint16_t t, std::uint16_t link, std::uint64_t parent, Ids* out) {
  alignas(8) std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint64_t r = tms_PcLinkNext(t, mode, link, parent, cursor, &child);
    const std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE) return 0;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return r;
    out->push_back(child);
    if (e == TMS_LINK_LAST) return 0;
  }
}

void addOnce(GenIdVector* v, std::uint64_t id) {
  for (std::int32_t i = 0; i < v->Size(); ++i)
    if ((*v)[i] == id) return;
  v->Add(id);
}

// The blocks of a chart body in walk order; a nested chart (its body, or the
// chart whose body it is) is collected at the place where it is met. Records
// under the function id of gen_Y5Blocks4ChartGet (RES_OK at 140); the exports
// that call it record RES_CALLEE_FAILED over a failure.
std::uint64_t blocksOfChartCollect(std::uint16_t t, std::uint64_t body, Ids* blocks, int depth = 0) {
  gen::Result res(kBlocks4Chart);
  if (depth > 64) return res.at(RES_DB_INCONSISTENT, 100);
  alignas(8) std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint64_t r =
        tms_PcLinkNextWithFilter(t, mode, LK_CONTENT, body, srv_SelectRealJixObjectsWithPosition, cursor, &child);
    const std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE || e == TMS_LINK_END_FILTERED) return res.at(RES_OK, 140);
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return res.callee(r, 130);
    const std::uint16_t kind = kindOf(child);
    if (kind == OK_BLOCK) {
      blocks->push_back(child);
    } else if (kind == OK_JIX_BODY || kind == OK_CHART) {
      std::uint64_t nested = child;
      if (kind == OK_CHART)
        if (std::uint64_t w = srv_ReplicationIdGet(t, child, &nested); failed(w)) return res.callee(w, 100);
      if (std::uint64_t w = blocksOfChartCollect(t, nested, blocks, depth + 1); failed(w)) return res.callee(w, 100);
    }
    if (e == TMS_LINK_LAST) return res.at(RES_OK, 140);
  }
}

// The run-sequence elements of a block: RES_OK, 0x10016 at 5 for another
// object, the walk's failure at 10.
std::uint64_t elementsOfBlock(Call& c, std::uint64_t block, Ids* elements) {
  if (kindOf(block) != OK_BLOCK) return c.fail(kWrongObject, 5);
  if (std::uint64_t r = childrenOf(c.t(), LK_PROC_SEQ_ELEM, block, elements)) return c.callee(r, 10);
  return 0;
}

// Writes the two connection numbers into a configuration, its communication
// objects and their connection ends (ours: first at +173/+252/+173; the
// partner's: swapped). at: where opening the three records and the two walks
// record their failures.
struct NumbersAt {
  std::uint16_t config, object, connection, connectionWalk, objectWalk;
};
std::uint64_t numbersWrite(Call& c, std::uint64_t config, std::uint16_t high, std::uint16_t low, const NumbersAt& at) {
  // The two number fields of one record (each kind keeps them at its own offsets).
  auto set = [&](std::uint64_t id, const rec::U16& first, const rec::U16& second, std::uint16_t failAt) {
    void* w = nullptr;
    if (std::uint64_t r = tms_ObjectWrite(c.t(), id, &w); failed(r)) return c.callee(r, failAt);
    if (!recordHolds(id, first.end())) return c.fail(RES_DB_INCONSISTENT, failAt);
    first.set(w, high);
    second.set(w, low);
    return std::uint64_t{0};
  };
  if (std::uint64_t w = set(config, rec::ik_config::number1, rec::ik_config::number2, at.config)) return w;
  Ids objects;
  if (std::uint64_t r = childrenOf(c.t(), LK_IK_OBJECT, config, &objects)) return c.callee(r, at.objectWalk);
  for (std::uint64_t object : objects) {
    if (std::uint64_t w = set(object, rec::ik_object::number1, rec::ik_object::number2, at.object)) return w;
    Ids ends;
    if (std::uint64_t r = childrenOf(c.t(), LK_IK_CONNECTION, object, &ends)) return c.callee(r, at.connectionWalk);
    for (std::uint64_t end : ends)
      if (std::uint64_t w = set(end, rec::ik_connection::number1, rec::ik_connection::number2, at.connection))
        return w;
  }
  return 0;
}

}  // namespace

extern "C" {

TALVEX_API uint64_t gen_CheckForOstra(uint64_t object, int32_t* out, uint16_t t) {
  Call c(kCheckForOstra, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  *out = 0;
  std::int32_t unused = 0;
  if (std::uint64_t r = srv_CheckForOstra(c.t(), object, out, &unused); failed(r)) return c.callee(r, 11);
  return c.ok();
}

TALVEX_API uint64_t gen_FCompileRunningSet(uint64_t object, int32_t value, uint16_t t) {
  Call c(kFCompileRunningSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = srv_FCompileRunningSet(c.t(), object, value); failed(r)) return c.callee(r, 3);
  return c.ok();
}

TALVEX_API uint64_t gen_FCompileRunningGet(uint64_t object, int32_t* out, uint16_t t) {
  Call c(kFCompileRunningGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (std::uint64_t r = srv_FCompileRunningGet(c.t(), object, out); failed(r)) return c.callee(r, 3);
  return c.ok();
}

TALVEX_API uint64_t gen_Y5ChartTimeStampSet(uint64_t chart, int32_t value, uint16_t t) {
  Call c(kChartTimeStampSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = srv_Y5ChartTimeStampSet(c.t(), chart, value, 1); failed(r)) return c.callee(r, 3);
  return c.ok();
}

TALVEX_API uint64_t gen_CheckForSmartEnv(uint64_t object, int32_t* out, uint16_t t) {
  Call c(kCheckForSmartEnv, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  *out = 0;
  // The host's object set (not the set of changed objects).
  std::int32_t objectSet = 0;
  if (std::uint64_t r = srv_HostObjectSetGet(c.t(), &objectSet); failed(r)) return c.callee(r, 4);
  OD od{};
  if (std::uint64_t r = srv_ODGet(c.t(), object, &od); failed(r)) return c.callee(r, 7);
  AUTOBJECT environment = AUTOSGetObject(objectSet, od.environmentType, od.environmentId, 0, 0, 0, 0);
  if (!environment) return c.fail(kNoEnvironment, 15);
  std::int32_t value = 0;
  if (AUTGetLongAttribute(environment, kSmartEnvAttribute, &value) >= 0) *out = value != 0 ? 1 : 0;
  AUTReleaseObject(environment);
  return c.ok();
}

TALVEX_API uint64_t gen_BlockTypeIdentityCheck(uint64_t object, int32_t value, uint16_t t) {
  Call c(kIdentityCheck, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  std::uint64_t replication = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &replication); failed(r)) return c.callee(r, 10);
  std::uint64_t r = srv_BlockTypeIdentityCheck(c.t(), replication, value);
  if (!failed(r)) return c.ok();
  static constexpr struct {
    std::uint32_t code;
    std::uint16_t location;
  } kVerdicts[] = {{0x10046, 11}, {SRV_NAME_REFUSED_B, 12}, {0x1006E, 13}, {0x1006F, 14}, {0x10070, 15}, {RES_VALUE_DOES_NOT_FIT, 16},
                   {0x10072, 17}, {0x10073, 18}, {0x1025E, 19}, {0x10074, 20}, {0x10075, 21}};
  for (const auto& v : kVerdicts)
    if (errorId(r) == v.code) return c.fail(v.code, v.location);
  return c.callee(r, 22);
}

TALVEX_API uint64_t gen_ObjectIsAsTask(uint64_t object, int32_t* out, uint16_t t) {
  Call c(kObjectIsAsTask, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  *out = 0;
  // A stale id names no object of any kind: refused, not judged.
  if (std::uint64_t w = refuseStale(c, object, RES_INVALID_VALUE, 10)) return w;
  std::uint64_t judged = object;
  if (kindOf(object) == OK_Y5_FC)
    if (std::uint64_t r = srv_ConfigObjectIdGet(c.t(), object, &judged); failed(r)) return c.callee(r, 20);
  *out = kindOf(judged) == OK_AS_TASK ? 1 : 0;
  return c.ok();
}

TALVEX_API uint64_t gen_ObjectIsIkObject(uint64_t object, int32_t* out, uint16_t t) {
  Call c(kObjectIsIkObject, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  *out = 0;
  if (std::uint64_t w = refuseStale(c, object, RES_INVALID_VALUE, 10)) return w;
  const std::uint16_t kind = kindOf(object);
  if (kind == OK_Y5_DB) {
    const void* record = nullptr;
    if (std::uint64_t r = tms_ObjectRead(c.t(), object, &record); failed(r)) return c.callee(r, 20);
    if (!recordHolds(object, rec::y5_db::dbKind.end())) return c.fail(RES_DB_INCONSISTENT, 20);
    const std::uint8_t dbKind = rec::y5_db::dbKind.get(record);
    *out = dbKind >= 4 && dbKind <= 15 ? 1 : 0;
  } else if (isAnyOf(kind, {OK_IK_CONNECTION, OK_IK_CONFIG, OK_IK_OBJECT})) {
    *out = 1;
  }
  return c.ok();
}

TALVEX_API uint64_t gen_Y5HadrelIdsUpdate(uint64_t first, uint64_t second, uint16_t firstNumber,
                                          uint16_t secondNumber, uint16_t t) {
  Call c(kHadrelIdsUpdate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t cpu = 0, firstProgram = 0, secondProgram = 0;
  if (std::uint64_t r = srv_RelatedCpuIdAndReplicationIdGet(c.t(), first, &cpu, &firstProgram); failed(r))
    return c.callee(r, 11);
  if (std::uint64_t r = srv_RelatedCpuIdAndReplicationIdGet(c.t(), second, &cpu, &secondProgram); failed(r))
    return c.callee(r, 12);
  Ids configs;
  if (std::uint64_t r = childrenOf(c.t(), LK_IK_CONFIG, firstProgram, &configs)) return c.callee(r, 24);
  std::uint64_t own = 0, partner = 0;
  for (std::uint64_t config : configs) {
    std::uint64_t other = 0;
    std::uint64_t r = tms_InverseLinkGet(c.t(), ILK_IK_PARTNER, config, &other);
    // A partner that is gone leaves no pair; a configuration never linked to
    // a partner is not a configuration of a connection between controllers.
    if (errorId(r) == TMS_INVERSE_NO_PARTNER) continue;
    if (errorId(r) == TMS_INVERSE_NONE) return c.fail(RES_INVALID_VALUE, 22);
    if (failed(r)) return c.callee(r, 23);
    // The partner stands under its program.
    std::uint64_t parent = 0;
    if (std::uint64_t w = tms_PcLinkParentGet(c.t(), LK_IK_CONFIG, other, &parent); failed(w)) return c.callee(w, 21);
    if (parent == secondProgram) {
      own = config;
      partner = other;
      break;
    }
  }
  if (own) {
    if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 31);
    if (std::uint64_t r = numbersWrite(c, own, firstNumber, secondNumber, NumbersAt{31, 42, 43, 44, 45})) return r;
    if (std::uint64_t r = numbersWrite(c, partner, secondNumber, firstNumber, NumbersAt{51, 52, 53, 54, 55})) return r;
  }
  return c.end(RES_OK, 61);
}

TALVEX_API uint64_t gen_Y5DriverWizardRelevantDifferencesCheck(uint64_t cpu, int32_t* out, uint16_t t) {
  Call c(kDriverWizardCheck, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  // 1 stands until the server has answered: a failed check asks for the wizard.
  *out = 1;
  std::uint64_t program = 0;
  if (std::uint64_t r = gen::programOf(c, cpu, &program)) return r;
  std::int32_t differences = 1;
  if (std::uint64_t r = srv_DriverWizardRelevantDifferencesCheck(c.t(), program, &differences); failed(r))
    return c.callee(r, 5);
  *out = differences;
  return c.ok();
}

TALVEX_API uint64_t gen_Y5StructPoolDBsWithIkRessourceUpdate(uint64_t cpu, uint16_t t) {
  Call c(kStructPoolDbsUpdate, t, TM_WRITE, Via::Store);
  if (!c.begun()) return c.result();
  std::uint64_t program = 0;
  if (std::uint64_t r = gen::programOf(c, cpu, &program)) return r;
  if (std::uint64_t r = srv_Y5StructPoolDBsWithIkRessourceUpdate(c.t(), program); failed(r)) return c.callee(r, 10);
  return c.ok();
}

TALVEX_API uint64_t gen_AlterationOnTaskForChartsSet(uint64_t object, uint16_t t) {
  Call c(kAlterationOnTaskForCharts, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = srv_AlterationOnTaskForChartsSet(c.t(), object); failed(r)) return c.callee(r, 3);
  return c.ok();
}

TALVEX_API uint64_t gen_Y5Blocks4ChartGet(uint64_t chart, GenIdVector* blocks, uint16_t t) {
  Call c(kBlocks4Chart, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!blocks) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  blocks->Clear();
  std::uint64_t body = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &body); failed(r)) return c.callee(r, 5);
  if (kindOf(body) != OK_JIX_BODY && kindOf(body) != OK_SFC_BODY) return c.fail(kWrongObject, 5);
  Ids found;
  if (std::uint64_t r = blocksOfChartCollect(c.t(), body, &found); failed(r)) return c.callee(r, 10);
  for (std::uint64_t id : found) blocks->Add(id);
  return c.ok();
}

TALVEX_API uint64_t gen_Y5Tasks4BlockGet(uint64_t block, GenIdVector* tasks, uint16_t t) {
  Call c(kTasks4Block, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!tasks) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  tasks->Clear();
  Ids elements;
  if (std::uint64_t r = elementsOfBlock(c, block, &elements)) return r;
  for (std::uint64_t element : elements) {
    std::uint64_t runner = 0;
    std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_RUN_SEQ, element, &runner);
    if (errorId(r) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, 20);
    if (failed(r)) return c.callee(r, 30);
    addOnce(tasks, runner);
  }
  return c.ok();
}

TALVEX_API uint64_t gen_Y5lastLoadedTaskIdGet(uint64_t block, GenIdVector* tasks, uint16_t t) {
  Call c(kLastLoadedTask, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!tasks) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  tasks->Clear();
  Ids elements;
  if (std::uint64_t r = elementsOfBlock(c, block, &elements)) return r;
  for (std::uint64_t element : elements) {
    SrvMappingResults m{};
    if (std::uint64_t r = srv_MappingResultsGet(c.t(), element, &m, 0); failed(r)) return c.callee(r, 15);
    if (!m.mapped) continue;
    const void* record = nullptr;
    if (std::uint64_t r = tms_ObjectRead(c.t(), m.mappedObjectId, &record); failed(r)) return c.callee(r, 20);
    if (!recordHolds(m.mappedObjectId, rec::run_seq_elem_mapped::lastTask.end())) continue;
    std::uint64_t task = rec::run_seq_elem_mapped::lastTask.get(record);
    if (task) {
      std::uint64_t r = tms_ObjectAvail(c.t(), task);
      if (isAnyOf(errorId(r), {RES_OBJECT_GONE, RES_NOT_FOUND})) task = 0;
      else if (failed(r)) return c.callee(r, 25);
    }
    if (task) addOnce(tasks, task);
  }
  return c.ok();
}

TALVEX_API uint64_t gen_Y5ChartIdsDependsOnObjectGet(uint64_t object, GenIdVector* charts, uint16_t t) {
  Call c(kChartIdsDependsOnObject, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!charts) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  // The server fills a working vector; its ids are then appended to the
  // caller's, which keeps what it held.
  GenIdVector working;
  if (std::uint64_t r = srv_ChartIdsDependsOnObjectGet(c.t(), object, &working, 1); failed(r)) return c.callee(r, 30);
  for (std::int32_t i = 0; i < working.Size(); ++i) charts->Add(working[i]);
  return c.ok();
}

TALVEX_API uint64_t gen_Y5ChartsWithSameSfcTypeGet(uint64_t chart, GenIdVector* charts, uint16_t t) {
  Call c(kChartsWithSameSfcType, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!charts) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  charts->Clear();
  if (kindOf(chart) != OK_CHART) return c.fail(kWrongObject, 5);
  std::uint64_t cpu = 0, program = 0;
  if (std::uint64_t r = srv_RelatedCpuIdAndReplicationIdGet(c.t(), chart, &cpu, &program); failed(r))
    return c.callee(r, 6);
  std::uint64_t body = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &body); failed(r)) return c.callee(r, 5);
  Ids found;
  if (std::uint64_t r = blocksOfChartCollect(c.t(), body, &found); failed(r)) return c.callee(r, 10);
  // The block type of a block, read at 21.
  auto typeOf = [&](std::uint64_t block, std::uint64_t* type) {
    const void* record = nullptr;
    if (std::uint64_t r = tms_ObjectRead(c.t(), block, &record); failed(r)) return c.callee(r, 21);
    if (!recordHolds(block, rec::block::blockTypeId.end())) return c.fail(RES_DB_INCONSISTENT, 21);
    *type = rec::block::blockTypeId.get(record);
    return std::uint64_t{0};
  };
  for (std::uint64_t block : found) {
    std::int32_t sfcKind = 0;
    if (std::uint64_t r = srv_SfcTypeGet(c.t(), block, &sfcKind); failed(r)) return c.callee(r, 1);
    if (sfcKind != kSfcInstanceKind) continue;
    std::uint64_t type = 0;
    if (std::uint64_t w = typeOf(block, &type)) return w;
    // Every block of the program of that type has the server append the
    // type's charts, each chart once (the caller's vector may hold it from an
    // earlier block already).
    alignas(8) std::uint8_t cursor[8] = {};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t other = 0;
      std::uint64_t r = tms_ObjectsGet(c.t(), mode, program, OK_BLOCK, cursor, &other);
      if (errorId(r) == TMS_WALK_END) break;
      if (failed(r)) return c.callee(r, 24);
      std::uint64_t otherType = 0;
      if (std::uint64_t w = typeOf(other, &otherType)) return w;
      if (otherType != type) continue;
      if (std::uint64_t w = srv_ChartIdsDependsOnObjectGet(c.t(), type, charts, 1); failed(w)) return c.callee(w, 21);
    }
  }
  return c.ok();
}

TALVEX_API uint64_t gen_Y5SystemAndFRelevantChartIdsGet(uint64_t object, GenIdVector* charts, uint16_t t) {
  Call c(kSystemAndFRelevantCharts, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!charts) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  std::uint64_t cpu = 0;
  if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), object, &cpu); failed(r)) return c.callee(r, 10);
  alignas(8) std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t chart = 0;
    std::uint64_t r = tms_KeyNextWithFilter(c.t(), mode, cpu, KK_CHART, "", srv_SelectSystemAndFRelevantCharts, cursor,
                                            nullptr, &chart);
    const std::uint32_t e = errorId(r);
    if (e == TMS_KEY_END) break;
    if (e == TMS_KEY_NOT_FOUND) return c.fail(RES_INVALID_VALUE, 20);
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return c.callee(r, 30);
    charts->Add(chart);
    if (e == TMS_KEY_LAST) break;
  }
  return c.ok();
}

}  // extern "C"

}  // namespace talvex::gen::scope
