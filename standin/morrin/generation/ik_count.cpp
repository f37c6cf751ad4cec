// The inter-controller communication a CPU's program is configured for: its
// IK configurations, their communication objects and connection ends, and
// the load of those ends against the CPU's communication capacity.
#include "quassel.h"
#include "morrin/runtime/ik_connections.h"
#include "morrin/runtime/ik_count.h"
#include "morrin/generation/sysblocks.h"
#include "morrin/generation/y5_maint.h"
#include "morrin/client/ods.h"
#include "morrin/core/projects.h"

#include <cstring>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/ik_connection.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t { F_IK_COUNT = 0xEB180 };

// Pairs an error id with this function's id. The failure exits of srv_IkConnectionCount_V7_1_2 go
// through here, while the helpers above it return bare error ids.
std::uint64_t failIkCount(std::uint32_t e) { return answer(e, F_IK_COUNT); }

// The CPU and program of an object: 0 or an error id.
std::uint32_t cpuAndProgram(std::uint16_t t, std::uint64_t object, std::uint64_t* cpu, std::uint64_t* program) {
  *cpu = *program = 0;
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(object, &kind)) return e;
  if (kind == OK_NONE) return RES_NOT_FOUND;
  // An object that has no CPU above it is reported as the wrong kind of object, not as a failed
  // look-up; other errors pass through unchanged.
  if (std::uint32_t e = eid(srv_RelatedCpuIdGet(t, object, cpu))) return e == DOTS_NO_REPRESENTATIVE ? RES_WRONG_KIND : e;
  if (kindOf(*cpu) != OK_CPU) return RES_WRONG_KIND;
  if (std::uint32_t e = eid(srv_ReplicationIdGet(t, *cpu, program))) return e;
  // The id found through a CPU must be a program. Anything else means the stored data contradict
  // themselves, so the caller's argument is not blamed.
  return kindOf(*program) == OK_PROGRAM ? 0 : RES_DB_INCONSISTENT;
}

// The base capacity of a CPU from its module's hardware.
std::uint32_t baseCapacity(std::uint16_t t, std::uint64_t cpu, std::uint32_t* base) {
  *base = 0;
  OD od{};
  if (std::uint32_t e = eid(srv_ODGet(t, cpu, &od))) return e;
  std::int32_t flagA = 0, flagB = 0;
  char module[SRV_CPU_INFO_SIZE] = {};
  SrvCpuInfo info{};
  std::uint32_t e = eid(srv_OmaCPUInfoGet(t, &od, &flagA, &flagB, module, &info, 0));
  // Missing CPU information is tolerated: the flags, the module text and info were zeroed
  // beforehand, so the choice below still has defined values to work on.
  if (e != 0 && e != SRV_NO_CPU_INFO) return e;
  const bool k73 = std::strstr(module, "CPU K73") != nullptr;
  // The order of the tests matters. Up to 4.0 the capacity is small and above 4.5 it is large,
  // whatever the flags say; the flags and the module name decide just for the versions between.
  // Version 4.2 with flagA 0 gives large; with flagA 1 a K73 gives small, and another module gives
  // medium if flagB is set, else large.
  if (info.version <= 4.0)
    *base = SRV_IK_CAPACITY_SMALL;
  else if (info.version > 4.5 || flagA == 0)
    *base = SRV_IK_CAPACITY_LARGE;
  else if (k73)
    *base = SRV_IK_CAPACITY_SMALL;
  else
    *base = flagB ? SRV_IK_CAPACITY_MEDIUM : SRV_IK_CAPACITY_LARGE;
  return 0;
}

// Running totals of one walk. The load stays a float so that fractions of single ends add up
// before the export truncates the sum.
struct IkCountCounts {
  std::int32_t configurations = 0, objects = 0, ends = 0, unpartnered = 0;
  float load = 0;
};

// One connection end: counted when the selector names its direction.
std::uint32_t countEnd(std::uint16_t t, std::uint64_t end, std::int32_t selector, IkCountCounts* n) {
  namespace ik = rec::ik_connection;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, end, OK_IK_CONNECTION, ik::kSize, &r)) return e;
  const bool sending = ik::sending.get(r) != 0;
  const bool receiving = ik::receiving.get(r) != 0;
  // The selector is a bit mask, so an end that both sends and receives is still counted once when
  // both directions are asked for.
  const bool counted = ((selector & SRV_IK_COUNT_SENDING) && sending) || ((selector & SRV_IK_COUNT_RECEIVING) && receiving);
  if (!counted) return 0;
  // The end's parameter: the sink for a receiving end, else the source.
  std::uint64_t para = 0;
  // Receiving wins for an end that has both marks: its parameter is then looked up through the
  // sink link. A missing link leaves para at 0, which the next check turns into an inconsistency.
  if (receiving) {
    std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, end, &para));
    if (e != 0 && !isNone(e)) return e;
    if (!para) return RES_DB_INCONSISTENT;
  } else {
    if (std::uint32_t e = parentGet(t, LK_CONNECTION, end, &para)) return e;
    if (!para) return RES_DB_INCONSISTENT;
  }
  float load = 0;
  std::uint16_t size = 0;
  std::int32_t task = 0;
  std::uint32_t e = eid(srv_ParaParaIkConnectionInfoGetDirty(para, 0, 0, &load, &size, &task));
  // An end whose partner is gone is no failure. It raises unpartnered and also ends, so
  // unpartnered is a subset of ends, and the load returned for it is added as well.
  if (e != 0 && e != SRV_IK_PARTNER_GONE) return e;
  if (e == SRV_IK_PARTNER_GONE) ++n->unpartnered;
  n->load += load;
  ++n->ends;
  return 0;
}

// Walks configurations, their objects and the objects' ends. The selector filters ends alone: a
// configuration or object without a matching end still counts. The first error stops the walk, and
// the caller then drops the partial totals.
std::uint32_t countProgram(std::uint16_t t, std::uint64_t program, std::int32_t selector, IkCountCounts* n) {
  std::vector<std::uint64_t> configurations, objects, ends;
  if (std::uint32_t e = childrenGet(t, LK_IK_CONFIG, program, &configurations)) return e;
  for (std::uint64_t configuration : configurations) {
    if (kindOf(configuration) != OK_IK_CONFIG) return RES_DB_INCONSISTENT;
    ++n->configurations;
    if (std::uint32_t e = childrenGet(t, LK_IK_OBJECT, configuration, &objects)) return e;
    for (std::uint64_t object : objects) {
      if (kindOf(object) != OK_IK_OBJECT) return RES_DB_INCONSISTENT;
      ++n->objects;
      if (std::uint32_t e = childrenGet(t, LK_IK_CONNECTION, object, &ends)) return e;
      for (std::uint64_t end : ends) {
        if (kindOf(end) != OK_IK_CONNECTION) return RES_DB_INCONSISTENT;
        if (std::uint32_t e = countEnd(t, end, selector, n)) return e;
      }
    }
  }
  return 0;
}

}  // namespace

extern "C" {

// Resolves the CPU and program, counts, and then compares the load with the share of the CPU's
// capacity set aside for communication. The outputs are zeroed before the remaining checks and
// filled after the last look-up, so an earlier error leaves zeros in them.
uint64_t srv_IkConnectionCount_V7_1_2(uint16_t t, uint64_t object, int32_t reservedA, int32_t reservedB,
                                      int32_t reservedC, int32_t reservedD, int32_t selector,
                                      int32_t* configurations, int32_t* objects, int32_t* ends,
                                      int32_t* unpartnered, int32_t* load, int32_t* capacity) {
  MORRIN_INJECT("srv_IkConnectionCount_V7_1_2", F_IK_COUNT);
  if (!configurations || !objects || !ends || !unpartnered || !load || !capacity) return failIkCount(TMS_BAD_ARGUMENT);
  *configurations = *objects = *ends = *unpartnered = *load = *capacity = 0;
  if (reservedA || reservedB || reservedC || reservedD) return failIkCount(RES_INVALID_VALUE);
  if (selector != SRV_IK_COUNT_SENDING && selector != SRV_IK_COUNT_RECEIVING && selector != SRV_IK_COUNT_ALL)
    return failIkCount(RES_INVALID_VALUE);
  std::uint64_t cpu = 0, program = 0;
  if (std::uint32_t e = cpuAndProgram(t, object, &cpu, &program)) return failIkCount(e);
  IkCountCounts n;
  if (std::uint32_t e = countProgram(t, program, selector, &n)) return failIkCount(e);
  std::uint32_t base = 0;
  if (std::uint32_t e = baseCapacity(t, cpu, &base)) return failIkCount(e);
  std::uint8_t percent = 0;
  if (std::uint32_t e = eid(srv_CommunicationCapacityGet(t, program, &percent))) return failIkCount(e);
  *configurations = n.configurations;
  *objects = n.objects;
  *ends = n.ends;
  *unpartnered = n.unpartnered;
  *load = static_cast<std::int32_t>(n.load);
  // Whole-number division rounds down: 50 percent of a base of 33 gives 1650 / 100 = 16.
  const std::uint32_t room = percent * base / 100u;
  *capacity = static_cast<std::int32_t>(room);
  // The unrounded load is compared, so a load of 16.4 against a room of 16 is exceeded although
  // both outputs read 16. The outputs are already set here, so the caller gets the figures along
  // with this error.
  if (n.load > static_cast<float>(room)) return failIkCount(SRV_IK_CAPACITY_EXCEEDED);
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
