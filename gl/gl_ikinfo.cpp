// Readers of the inter-controller (IK) communication of a Y5 CPU: the
// server's connection count passed through, and the per-configuration
// picture of the connection ends by task with the load against the CPU's
// communication capacity.
#include <talvex/gl_ikinfo.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <morrin.h>
#include <morrin/runtime/ik_count.h>
#include <morrin/generation/sysblocks.h>
#include <quassel.h>
#include <records/ik_connection.h>
#include <records/program.h>

#include "gl_error.h"

namespace talvex::gl::ikinfo {
namespace {

constexpr std::int32_t kConnectionsInfo = 0x31CCA;
constexpr std::int32_t kTaskConnectionsInfo = 0x31CCB;

constexpr std::uint16_t kNullAt = 90;
// The data version up to which a project has no IK information to report.
constexpr std::uint16_t kLastVersionWithoutInfo = 7002;
// More ends of one direction on one IK object than the controller carries.
constexpr std::uint32_t kEndsPerObjectMax = 200;
constexpr std::uint16_t kFirstTask = 30;
constexpr std::uint16_t kLastTask = 38;

enum class Step { Child, Last, End, Failed };
Step stepOf(std::uint64_t r) {
  switch (errorId(r)) {
    case 0:
      return Step::Child;
    case 165:
      return Step::Last;
    case 35:
      return Step::End;
    default:
      return Step::Failed;
  }
}

// The CPU's communication capacity before the percentage, from its module's
// version, name and two capability flags.
std::uint32_t baseCapacity(double version, std::int32_t flagA, std::int32_t flagB, const char* module) {
  if (version <= 4.0) return 21504;
  if (version > 4.5) return 61440;
  if (!flagA) return 61440;
  if (std::strstr(module, "CPU K73")) return 21504;
  return flagB ? 30720 : 61440;
}

// What one IK object adds to its task's entry.
struct ObjectEnds {
  std::uint32_t sending = 0, receiving = 0;
  std::uint16_t sizeSum = 0;
};

// The partner's path of an IK configuration into the record (empty without
// partner): 0 or the call's failure word.
std::uint64_t partnerPath(Call& c, std::uint64_t configuration, char* path) {
  std::uint64_t partner = 0;
  std::uint64_t r = tms_InverseLinkGet(c.t(), ILK_IK_PARTNER, configuration, &partner);
  const std::uint32_t e = errorId(r);
  // No partner (never one, or the partner configuration went): no path. A
  // configuration the link does not know is a fault of the store.
  if (e == TMS_INVERSE_NO_PARTNER) return 0;
  if (e == TMS_INVERSE_NONE) return c.fail(RES_INVALID_VALUE, 35);
  if (e != 0) return c.callee(r, 45);
  if (!partner) return 0;
  std::uint64_t partnerCpu = 0;
  if (std::uint64_t q = srv_RelatedCpuIdGet(c.t(), partner, &partnerCpu); failed(q)) return c.callee(q, 25);
  std::int32_t form = 1;
  char first[SRV_LOGICAL_PATH_FIRST_SIZE] = {};
  char second[SRV_LOGICAL_PATH_SIZE] = {};
  char name[SRV_LOGICAL_PATH_NAME_SIZE] = {};
  char flag[1] = {};
  if (std::uint64_t q = srv_LogicalPathGet(c.t(), partnerCpu, &form, first, second, name, flag, 1, 0); failed(q))
    return c.callee(q, 30);
  // The first text followed directly by the second, cut to the field.
  first[sizeof first - 1] = '\0';
  second[sizeof second - 1] = '\0';
  const std::size_t field = sizeof(IkTaskConnectionInfo::partnerPath) - 1;
  const std::size_t a = std::min(strnlen(first, sizeof first), field);
  const std::size_t b = std::min(strnlen(second, sizeof second), field - a);
  std::memcpy(path, first, a);
  std::memcpy(path + a, second, b);
  path[a + b] = '\0';
  return 0;
}

}  // namespace

extern "C" {

TALVEX_API TvResult gld_Y5IKConnectionsInformationGet(TvObjectId object, int32_t* configurations, int32_t* objects,
                                                      int32_t* ends, int32_t* unpartnered, int32_t* load,
                                                      int32_t* capacity, TvTransaction t) {
  Call c(kConnectionsInfo, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!configurations || !objects || !ends || !unpartnered || !load || !capacity)
    return c.fail(RES_INVALID_VALUE, kNullAt);
  std::uint64_t r = srv_IkConnectionCount_V7_1_2(c.t(), object, 0, 0, 0, 0, SRV_IK_COUNT_ALL, configurations,
                                                 objects, ends, unpartnered, load, capacity);
  if (errorId(r) == SRV_IK_CAPACITY_EXCEEDED) return c.fail(GL_IK_CAPACITY_EXCEEDED, 5);
  if (failed(r)) return c.callee(r, 10);
  return c.end(RES_OK, 15);
}

TALVEX_API TvResult gld_Y5IKTaskConnectionsInformationGet(TvObjectId cpu, uint16_t* recordCount,
                                                          uint16_t* connectionEnds, int32_t* capacity, int32_t* load,
                                                          int32_t* complete, uint16_t* index,
                                                          GlIkTaskConnectionVector* records, TvTransaction t) {
  if (recordCount) *recordCount = 0;
  if (connectionEnds) *connectionEnds = 0;
  if (capacity) *capacity = 0;
  if (load) *load = 0;
  if (complete) *complete = 1;
  Call c(kTaskConnectionsInfo, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!recordCount || !connectionEnds || !capacity || !load || !complete || !index || !records)
    return c.fail(RES_INVALID_VALUE, kNullAt);
  records->Clear();
  *index = 0;
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 10);
  std::uint16_t version = 0;
  if (std::uint64_t r = srv_DataVersionGet(c.t(), cpu, &version, nullptr); failed(r)) return c.callee(r, 11);
  if (version <= kLastVersionWithoutInfo) return c.fail(RES_OK, 12);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 15);
  if (kindOf(program) != OK_PROGRAM) return c.fail(RES_WRONG_KIND, 130);

  float loadTotal = 0;
  bool overflow = false;
  alignas(8) std::uint8_t configCursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t configuration = 0;
    std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_IK_CONFIG, program, configCursor, &configuration);
    const Step step = stepOf(r);
    if (step == Step::End) break;
    if (step == Step::Failed) return c.callee(r, 120);
    if (kindOf(configuration) != OK_IK_CONFIG) return c.fail(RES_INVALID_VALUE, 20);

    IkTaskConnectionInfo fresh;
    std::memset(&fresh, 0, sizeof fresh);
    if (std::uint64_t f = partnerPath(c, configuration, fresh.partnerPath); failed(f)) return f;
    for (std::uint16_t k = 0; k <= kLastTask - kFirstTask; ++k)
      std::snprintf(fresh.tasks[k].taskName, sizeof fresh.tasks[k].taskName, "OB%u",
                    static_cast<unsigned>(kFirstTask + k));
    records->Add(fresh);

    // A configuration without IK objects keeps its zero counts.
    alignas(8) std::uint8_t objectCursor[16] = {};
    for (std::int32_t objectMode = MODE_FIRST;; objectMode = MODE_NEXT) {
      std::uint64_t object = 0;
      std::uint64_t o = tms_PcLinkNext(c.t(), objectMode, LK_IK_OBJECT, configuration, objectCursor, &object);
      const Step objectStep = stepOf(o);
      if (objectStep == Step::End) break;
      if (objectStep == Step::Failed) return c.callee(o, 111);
      if (kindOf(object) != OK_IK_OBJECT) return c.fail(RES_INVALID_VALUE, 110);

      // The task that runs the IK object, and the OB that task is mapped to.
      std::uint64_t task = 0;
      std::uint64_t p = tms_PcLinkParentGet(c.t(), LK_IK_BLOCK, object, &task);
      if (errorId(p) == 27) return c.fail(RES_INVALID_VALUE, 50);
      if (failed(p)) return c.callee(p, 55);
      const void* taskRecord = nullptr;
      if (std::uint64_t q = tms_ObjectRead(c.t(), task, &taskRecord); failed(q)) return c.callee(q, 60);
      SrvMappingResults mapping{};
      if (std::uint64_t q = srv_MappingResultsGet(c.t(), task, &mapping, 0); failed(q)) return c.callee(q, 65);
      const std::uint16_t taskNumber = mapping.mapped ? mapping.part.task.number : 0;

      ObjectEnds n;
      alignas(8) std::uint8_t endCursor[16] = {};
      for (std::int32_t endMode = MODE_FIRST;; endMode = MODE_NEXT) {
        std::uint64_t end = 0;
        std::uint64_t w = tms_PcLinkNext(c.t(), endMode, LK_IK_CONNECTION, object, endCursor, &end);
        const Step endStep = stepOf(w);
        if (endStep == Step::End) break;
        if (endStep == Step::Failed) return c.callee(w, 71);
        if (kindOf(end) != OK_IK_CONNECTION) return c.fail(RES_INVALID_VALUE, 70);
        const void* er = nullptr;
        if (std::uint64_t q = tms_ObjectRead(c.t(), end, &er); failed(q)) return c.callee(q, 75);
        if (!recordHolds(end, rec::ik_connection::receiving.end())) return c.fail(RES_DB_INCONSISTENT, 75);
        const bool sending = rec::ik_connection::sending.get(er) != 0;
        const bool receiving = rec::ik_connection::receiving.get(er) != 0;
        // The parameter of the end: its sink for a receiving end (also when
        // both marks are set), its source for a sending one.
        std::uint64_t para = 0;
        if (receiving) {
          std::uint64_t q = tms_InverseLinkGet(c.t(), ILK_CONNECTION_SINK, end, &para);
          if (errorId(q) == 35) return c.fail(RES_DB_INCONSISTENT, 78);
          if (failed(q)) return c.callee(q, 79);
        } else if (sending) {
          std::uint64_t q = tms_PcLinkParentGet(c.t(), LK_CONNECTION, end, &para);
          if (errorId(q) == 27) return c.fail(RES_DB_INCONSISTENT, 76);
          if (failed(q)) return c.callee(q, 77);
        } else {
          // Neither direction marked: the end names no parameter.
          return c.fail(RES_DB_INCONSISTENT, 81);
        }
        if (sending) ++n.sending;
        if (receiving) ++n.receiving;
        float endLoad = 0;
        std::uint16_t size = 0;
        std::int32_t serverTask = 0;
        std::uint64_t q = srv_ParaParaIkConnectionInfoGetDirty(para, 0, 0, &endLoad, &size, &serverTask);
        if (errorId(q) == SRV_IK_PARTNER_GONE)
          *complete = 0;
        else if (failed(q))
          return c.callee(q, 80);
        if (sending) n.sizeSum = static_cast<std::uint16_t>(n.sizeSum + size);
        loadTotal += endLoad;
        *connectionEnds = static_cast<std::uint16_t>(*connectionEnds + 1);
        if (endStep == Step::Last) break;
      }
      if (n.sending > kEndsPerObjectMax || n.receiving > kEndsPerObjectMax) overflow = true;
      // An object whose task is mapped to no OB, or to one outside OB30 to
      // OB38, has no entry to go to.
      if (taskNumber < kFirstTask || taskNumber > kLastTask) return c.fail(RES_INVALID_VALUE, 100);
      // A later IK object of the same task replaces what an earlier one put
      // in its entry.
      IkTaskConnectionEntry& entry = records->At(*index).tasks[taskNumber - kFirstTask];
      entry.sendingEnds = static_cast<std::uint16_t>(n.sending);
      entry.receivingEnds = static_cast<std::uint16_t>(n.receiving);
      entry.sizeSum = n.sizeSum;
      if (objectStep == Step::Last) break;
    }
    *index = static_cast<std::uint16_t>(*index + 1);
    if (step == Step::Last) break;
  }
  *recordCount = *index;

  OD od{};
  if (std::uint64_t r = srv_ODGet(c.t(), cpu, &od); failed(r)) return c.callee(r, 140);
  std::int32_t flagA = 0, flagB = 0;
  char module[SRV_CPU_INFO_SIZE] = {};
  SrvCpuInfo info{};
  if (std::uint64_t r = srv_OmaCPUInfoGet(c.t(), &od, &flagA, &flagB, module, &info, 0);
      failed(r) && errorId(r) != SRV_NO_CPU_INFO)
    return c.callee(r, 145);
  module[sizeof module - 1] = '\0';
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 150);
  const void* pr = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), program, &pr); failed(r)) return c.callee(r, 155);
  if (kindOf(program) != OK_PROGRAM || !recordHolds(program, rec::program::commPercent.end()))
    return c.fail(RES_DB_INCONSISTENT, 155);
  const std::uint32_t percent = rec::program::commPercent.get(pr);
  const std::uint32_t room = percent * baseCapacity(info.version, flagA, flagB, module) / 100u;
  *capacity = static_cast<std::int32_t>(room);
  *load = static_cast<std::int32_t>(loadTotal);
  if (loadTotal > static_cast<float>(room)) return c.fail(GL_IK_CAPACITY_EXCEEDED, 160);
  if (overflow) return c.fail(GL_IK_CAPACITY_EXCEEDED, 170);
  return c.end(RES_OK, 200);
}

}  // extern "C"

}  // namespace talvex::gl::ikinfo
