// Projects and CPUs: creation with everything a CPU carries (program, property
// object, resource object, runtime tasks, the program's mapping objects),
// rename, lists, and the relations between a CPU and its objects.
#include "quassel.h"
#include "morrin/core/names.h"
#include "morrin/core/stamps.h"
#include "morrin/core/projects.h"
#include "quassel/deleted.h"
#include "quassel/index.h"

#include <cstring>
#include <string>
#include <vector>

#include "talvex/kinds.h"
#include "talvex/modes.h"
#include "talvex/results.h"

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/core/name_index.h"
#include "quassel/read_generation.h"
#include "records/as_task.h"
#include "records/cpu.h"
#include "records/program.h"
#include "records/program_maps.h"
#include "records/project.h"
#include "records/property.h"
#include "records/resource.h"
#include "records/y5_ob.h"

namespace {

using talvex::morrin::answer;
using talvex::morrin::idOf;
using talvex::morrin::nameIndexAdd;
using talvex::morrin::nameIndexRemove;
using talvex::morrin::nameRefusal;
using talvex::morrin::nameText;
namespace rec = talvex::rec;

enum : std::int32_t {
  F_PROJECT_CREATE = 0xE0110, F_CPU_CREATE, F_Y5_TASKS, F_Q2_TASKS, F_CPU_RENAME, F_CPU_IDS, F_REPLICATION,
  F_RELATED_CPU, F_PROPERTY, F_RESOURCE
};

#define TRY(expr)                                    \
  do {                                               \
    if (std::uint64_t r_ = (expr); idOf(r_)) return r_; \
  } while (0)

// 0 when the object is of the wanted kind; the refusal for another kind or
// none; a failed look-up answers its own word (no kind is taken from it).
std::uint64_t kindIs(std::uint64_t id, std::uint16_t want, std::uint32_t refusal, std::int32_t fid) {
  std::uint16_t k = 0;
  std::uint64_t r = tms_LiveObjectTypeGet(id, &k);
  if (idOf(r) && idOf(r) != RES_NOT_FOUND) return r;
  return k == want ? 0 : answer(refusal, fid);
}

// A name taken from a fixed-width field of the caller (width bytes, maybe
// without a NUL), terminated.
std::string fieldText(const char* field, std::size_t width) { return std::string(field, strnlen(field, width)); }

// Creates an object with a record of its kind's size and opens it for writing.
std::uint64_t createObject(std::uint16_t t, std::uint16_t kind, std::size_t size, std::uint64_t owner,
                           std::uint64_t* id, void** record) {
  TRY(tms_ObjectCreate(t, kind, static_cast<std::uint32_t>(size), owner, id));
  return tms_ObjectWrite(t, *id, record);
}

// The share of the CPU's communication capacity a new program starts with.
constexpr std::uint8_t kCommPercentDefault = 100;

struct TaskPlan {
  const char* name;
  std::uint16_t sampleTime;
  std::uint16_t priority;
  std::uint16_t ob;  // Y5: the number of the task's OB (0: none); a timed OB runs at the sample time
  bool timed;
};
// The tasks a new program of each family starts with.
constexpr TaskPlan kY5Tasks[] = {
    {"CYCLE", 0, 1, 1, false},          {"TIMED_100MS", 100, 2, 30, true}, {"TIMED_500MS", 500, 3, 31, true},
    {"TIMED_1S", 1000, 4, 32, true},    {"STARTUP", 0, 27, 100, false},
};
constexpr TaskPlan kQ2Tasks[] = {{"TASK_FAST", 10, 1, 0, false}, {"TASK_SLOW", 100, 2, 0, false}};

// A Y5 task's OB: its mapping object (owned by the program, the task's child
// over LK_RESOURCE_OWNER) with its number and, when timed, its interval.
std::uint64_t makeOb(std::uint16_t t, std::uint64_t program, std::uint64_t task, const TaskPlan& entry) {
  std::uint64_t ob = 0;
  void* p = nullptr;
  TRY(createObject(t, OK_Y5_OB, rec::y5_ob::kSize, program, &ob, &p));
  rec::y5_ob::number.set(p, entry.ob);
  rec::y5_ob::interval.set(p, entry.timed ? entry.sampleTime : 0);
  return tms_PcLinkInsert(t, LK_RESOURCE_OWNER, ob, 0, task, 0);
}

template <std::size_t N>
std::uint64_t initTasks(std::uint16_t t, std::uint64_t cpu, std::int32_t fid, const TaskPlan (&tasks)[N],
                        bool (*familyFits)(std::uint8_t)) {
  TRY(kindIs(cpu, OK_CPU, RES_NOT_CPU, fid));
  const void* c = nullptr;
  TRY(tms_ObjectRead(t, cpu, &c));
  const std::uint8_t family = rec::cpu::family.get(c);
  if (!familyFits(family)) return answer(RES_WRONG_CPU_FAMILY, fid);
  std::uint64_t program = 0;
  TRY(srv_ReplicationIdGet(t, cpu, &program));
  std::uint64_t r = tms_PcLinkChildCheck(t, LK_RUN_SEQ, program);
  if (idOf(r) == 0) return answer(RES_ALREADY_USED, fid);
  if (idOf(r) != TMS_LINK_NONE) return r;
  std::uint8_t stamp[6];
  TRY(tms_TimeStampGet(stamp));
  for (const TaskPlan& entry : tasks) {
    std::uint64_t task = 0;
    void* p = nullptr;
    TRY(createObject(t, OK_AS_TASK, rec::as_task::kSize, program, &task, &p));
    rec::as_task::name.set(p, entry.name);
    rec::as_task::sampleTime.set(p, entry.sampleTime);
    rec::as_task::priority.set(p, entry.priority);
    rec::as_task::stamp.set(p, stamp);
    TRY(tms_PcLinkInsert(t, LK_RUN_SEQ, task, 0, program, 0));
    if (entry.ob) TRY(makeOb(t, program, task, entry));
    if (std::uint32_t e = nameIndexAdd(t, OK_AS_TASK, program, entry.name, task)) return answer(e, fid, 2);
  }
  // The program's mapping objects (its generation state, its tasks' maps).
  if (std::uint32_t e = talvex::morrin::programMapsEnsure(t, program, family)) return answer(e, fid, 3);
  return srv_TimestampUpdate(t, program, 1, 0);
}

bool isY5(std::uint8_t family) { return family == CF_Y5 || family == CF_Y5_B; }
bool isQ2(std::uint8_t family) { return family == CF_Q2; }

// The server's position in the list of srv_CpuIdsGet. It has to outlive the
// light read transactions of the callers, which cannot write the store; it is
// only a place in a list and is checked against the store on every call.
struct CpuListPosition {
  std::uint64_t project = 0;
  std::uint8_t cursor[8] = {};
};
alignas(8) thread_local CpuListPosition g_cpuList;

}  // namespace

extern "C" {

uint64_t srv_ProjectCreate(uint16_t t, int32_t a, const char* name, int32_t b) {
  MORRIN_INJECT("srv_ProjectCreate", F_PROJECT_CREATE);
  (void)a, (void)b;
  if (!name) return answer(TMS_BAD_ARGUMENT, F_PROJECT_CREATE);
  std::string text = fieldText(name, rec::project::name.width + 1);
  if (std::uint32_t e = nameRefusal(text.c_str(), OK_PROJECT)) return answer(e, F_PROJECT_CREATE);
  std::uint64_t holder = 0;
  std::uint64_t r = srv_ObjectNameExist(t, text.c_str(), OK_PROJECT, 0, &holder);
  if (idOf(r) == SRV_NAME_EXISTS) return answer(RES_ALREADY_USED, F_PROJECT_CREATE);
  if (idOf(r) != SRV_NAME_FREE) return r;
  std::uint64_t project = 0;
  void* p = nullptr;
  TRY(createObject(t, OK_PROJECT, rec::project::kSize, 0, &project, &p));
  rec::project::name.set(p, text.c_str());
  return srv_TimestampUpdate(t, project, 1, 0);
}

uint64_t srv_CpuWithReplicationCreate(uint16_t t, uint64_t project, int32_t a, const void* record, uint64_t* cpu,
                                      uint64_t* program) {
  MORRIN_INJECT("srv_CpuWithReplicationCreate", F_CPU_CREATE);
  (void)a;
  if (!record || !cpu) return answer(TMS_BAD_ARGUMENT, F_CPU_CREATE);
  *cpu = 0;
  if (program) *program = 0;
  TRY(kindIs(project, OK_PROJECT, RES_NOT_PROJECT, F_CPU_CREATE));
  const auto* in = static_cast<const std::uint8_t*>(record);
  std::string name = fieldText(reinterpret_cast<const char*>(in + SRV_CPU_CREATE_NAME), rec::cpu::name.width);
  if (std::uint32_t e = nameRefusal(name.c_str(), OK_CPU)) return answer(e, F_CPU_CREATE);
  std::uint64_t holder = 0;
  std::uint64_t r = srv_ObjectNameExist(t, name.c_str(), OK_CPU, project, &holder);
  if (idOf(r) == SRV_NAME_EXISTS) return answer(SRV_NAME_IN_USE, F_CPU_CREATE);
  if (idOf(r) != SRV_NAME_FREE) return r;

  std::uint64_t c = 0, prog = 0, property = 0;
  void* p = nullptr;
  TRY(createObject(t, OK_CPU, rec::cpu::kSize, project, &c, &p));
  rec::cpu::name.set(p, name.c_str());
  rec::cpu::family.set(p, in[SRV_CPU_CREATE_FAMILY]);
  TRY(createObject(t, OK_PROGRAM, rec::program::kSize, c, &prog, &p));
  rec::program::name.set(p, name.c_str());
  // A new program may use the whole communication capacity of its CPU.
  rec::program::commPercent.set(p, kCommPercentDefault);
  TRY(createObject(t, OK_PROPERTY, rec::property::kSize, c, &property, &p));
  TRY(tms_InverseLinkSet(t, ILK_REPLICATION, c, prog));
  TRY(tms_InverseLinkSet(t, ILK_PROPERTY, c, property));
  TRY(tms_PcLinkInsert(t, LK_PROJECT_CPU, c, 0, project, 0));
  if (std::uint32_t e = nameIndexAdd(t, OK_CPU, project, name, c)) return answer(e, F_CPU_CREATE, 2);
  TRY(srv_TimestampUpdate(t, prog, 1, 0));
  *cpu = c;
  if (program) *program = prog;
  return 0;
}

uint64_t srv_CpuInitY5Tasks(uint16_t t, uint64_t cpu) {
  MORRIN_INJECT("srv_CpuInitY5Tasks", F_Y5_TASKS);
  return initTasks(t, cpu, F_Y5_TASKS, kY5Tasks, isY5);
}

uint64_t srv_CpuInitQ2Tasks(uint16_t t, uint64_t cpu) {
  MORRIN_INJECT("srv_CpuInitQ2Tasks", F_Q2_TASKS);
  return initTasks(t, cpu, F_Q2_TASKS, kQ2Tasks, isQ2);
}

uint64_t srv_CpuWithReplicationCompleteRename(uint16_t t, uint64_t cpu, const char* name) {
  MORRIN_INJECT("srv_CpuWithReplicationCompleteRename", F_CPU_RENAME);
  if (!name) return answer(TMS_BAD_ARGUMENT, F_CPU_RENAME);
  TRY(kindIs(cpu, OK_CPU, RES_NOT_CPU, F_CPU_RENAME));
  std::string text = fieldText(name, rec::cpu::name.width + 1);
  if (std::uint32_t e = nameRefusal(text.c_str(), OK_CPU)) return answer(e, F_CPU_RENAME);
  std::uint64_t project = 0;
  TRY(tms_ObjectOwnerGet(t, cpu, &project));
  std::uint64_t holder = 0;
  std::uint64_t r = srv_ObjectNameExist(t, text.c_str(), OK_CPU, project, &holder);
  if (idOf(r) == SRV_NAME_EXISTS) return holder == cpu ? 0 : answer(SRV_NAME_IN_USE, F_CPU_RENAME);
  if (idOf(r) != SRV_NAME_FREE) return r;

  const void* old = nullptr;
  TRY(tms_ObjectRead(t, cpu, &old));
  std::string oldName = nameText(rec::cpu::name.raw(old), OK_CPU);
  if (std::uint32_t e = nameIndexRemove(t, OK_CPU, project, oldName, cpu)) return answer(e, F_CPU_RENAME, 2);
  if (std::uint32_t e = nameIndexAdd(t, OK_CPU, project, text, cpu)) return answer(e, F_CPU_RENAME, 3);
  void* p = nullptr;
  TRY(tms_ObjectWrite(t, cpu, &p));
  rec::cpu::name.set(p, text.c_str());
  std::uint64_t program = 0;
  TRY(srv_ReplicationIdGet(t, cpu, &program));
  TRY(tms_ObjectWrite(t, program, &p));
  rec::program::name.set(p, text.c_str());
  return 0;
}

uint64_t srv_CpuIdsGet(uint16_t t, int32_t mode, const char* name, uint64_t* cpu) {
  MORRIN_INJECT("srv_CpuIdsGet", F_CPU_IDS);
  if (!cpu || (mode != MODE_FIRST && mode != MODE_NEXT) || (mode == MODE_FIRST && !name))
    return answer(TMS_BAD_ARGUMENT, F_CPU_IDS);
  *cpu = 0;
  if (mode == MODE_FIRST) {
    g_cpuList = CpuListPosition{};
    std::uint64_t project = 0;
    std::uint64_t r = srv_ObjectNameExist(t, name, OK_PROJECT, 0, &project);
    if (idOf(r) == SRV_NAME_FREE || idOf(r) == SRV_NAME_THIRD) return answer(RES_PROJECT_NOT_FOUND, F_CPU_IDS);
    if (idOf(r)) return r;
    g_cpuList.project = project;
  } else if (!g_cpuList.project) {
    return answer(RES_NO_CPU, F_CPU_IDS);
  }
  std::uint64_t r = tms_PcLinkNext(t, mode, LK_PROJECT_CPU, g_cpuList.project, g_cpuList.cursor, cpu);
  switch (idOf(r)) {
    case TMS_LINK_CHILD: return 0;
    case TMS_LINK_LAST: return answer(RES_LAST_CPU, F_CPU_IDS);
    case TMS_LINK_NONE:
    case TMS_BAD_CURSOR:   // the CPU delivered last went away: the list ends
    case RES_NOT_FOUND:    // the project went away
      *cpu = 0;
      g_cpuList.project = 0;
      return answer(RES_NO_CPU, F_CPU_IDS);
    default: return r;
  }
}

uint64_t srv_ReplicationIdGet(uint16_t t, uint64_t object, uint64_t* replication) {
  MORRIN_INJECT("srv_ReplicationIdGet", F_REPLICATION);
  if (!replication) return answer(TMS_BAD_ARGUMENT, F_REPLICATION);
  return tms_InverseLinkGet(t, ILK_REPLICATION, object, replication);
}

uint64_t srv_RelatedCpuIdGet(uint16_t t, uint64_t object, uint64_t* cpu) {
  MORRIN_INJECT("srv_RelatedCpuIdGet", F_RELATED_CPU);
  if (!cpu) return answer(TMS_BAD_ARGUMENT, F_RELATED_CPU);
  *cpu = 0;
  std::uint16_t kind = 0;
  TRY(tms_LiveObjectTypeGet(object, &kind));
  if (kind == OK_CPU) {
    *cpu = object;
    return 0;
  }
  if (kind == OK_PROJECT) {
    std::uint8_t cursor[8] = {};
    std::uint64_t r = tms_PcLinkNext(t, MODE_FIRST, LK_PROJECT_CPU, object, cursor, cpu);
    if (idOf(r) == TMS_LINK_NONE) return 0;  // a project without CPUs: none
    return idOf(r) == TMS_LINK_LAST ? 0 : r;
  }
  std::uint64_t program = 0;
  TRY(dots_RepresentativeIdGet2(t, object, TMS_REPRESENTATIVE_PROGRAM, &program));
  return srv_ReplicationIdGet(t, program, cpu);
}

uint64_t srv_PropertyIdGet(uint16_t t, uint64_t object, uint64_t* property) {
  MORRIN_INJECT("srv_PropertyIdGet", F_PROPERTY);
  if (!property) return answer(TMS_BAD_ARGUMENT, F_PROPERTY);
  std::uint64_t r = tms_InverseLinkGet(t, ILK_PROPERTY, object, property);
  if (idOf(r) == TMS_INVERSE_NONE) {
    *property = 0;
    return 0;
  }
  return r;
}

uint64_t srv_ResrcIdFromNeighbourIdGet(uint16_t t, uint64_t object, uint64_t* resource) {
  MORRIN_INJECT("srv_ResrcIdFromNeighbourIdGet", F_RESOURCE);
  if (!resource) return answer(TMS_BAD_ARGUMENT, F_RESOURCE);
  *resource = 0;
  std::uint64_t cpu = 0;
  TRY(srv_RelatedCpuIdGet(t, object, &cpu));
  if (!cpu) return answer(RES_NO_RESOURCE, F_RESOURCE);
  // The controller resource of a CPU is its program.
  return tms_InverseLinkGet(t, ILK_REPLICATION, cpu, resource);
}

}  // extern "C"

#undef TRY

namespace talvex::morrin {

std::uint32_t programMapsEnsure(std::uint16_t t, std::uint64_t program, std::uint8_t cpuFamily) {
  namespace pm = rec::program_maps;
  const pm::Family family = pm::familyOf(cpuFamily);
  for (const pm::Map& map : pm::kMaps) {
    if (map.family != family) continue;
    std::vector<std::uint64_t> targets;
    if (!map.perTask) {
      targets.push_back(program);
    } else {
      std::vector<std::uint64_t> entries;
      if (std::uint32_t e = childrenGet(t, LK_RUN_SEQ, program, &entries)) return e;
      for (std::uint64_t entry : entries) {
        std::uint16_t kind = 0;
        if (std::uint32_t e = kindGet(entry, &kind)) return e;
        if (kind == OK_AS_TASK) targets.push_back(entry);
      }
    }
    for (std::uint64_t target : targets) {
      bool present = false;
      std::vector<std::uint64_t> children;
      if (std::uint32_t e = childrenGet(t, LK_RESOURCE_OWNER, target, &children)) return e;
      for (std::uint64_t child : children) {
        std::uint16_t kind = 0;
        if (std::uint32_t e = kindGet(child, &kind)) return e;
        present = present || kind == map.kind;
      }
      if (present) continue;
      std::uint64_t id = 0;
      if (std::uint32_t e = eid(tms_ObjectCreate(t, map.kind, static_cast<std::uint32_t>(map.size), program, &id)))
        return e;
      if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_RESOURCE_OWNER, id, 0, target, 0))) return e;
    }
  }
  return 0;
}

namespace {

// The function ids of the CPU facts, numbered among the charts' (charts/charts.cpp).
enum : std::int32_t {
  F_LIBRARY = 0xE020B,
  F_FAMILY,
};

// What the library flag and the family of an object come from: its CPU (0:
// none) and that CPU's record, or whether the object exists at all.
struct CpuFacts {
  std::uint64_t cpu = 0;
  bool live = false;
  bool library = false;
  std::int32_t family = 0;
};

// The CPU of the object asked last, kept while the store is unchanged: its
// generation grows with every change of a record, link, key or object, also
// by abort, undo and load, and differs between stores, so an equal pair means
// the look-up through the object's owners would answer as before. The
// transaction is checked on every call, and the CPU's record is read on every
// call: only the way up to the CPU is saved.
struct KeptCpu {
  const void* store = nullptr;
  std::uint64_t generation = 0;
  std::uint64_t object = 0;
  std::uint64_t cpu = 0;
  bool live = false;
};
KeptCpu g_keptCpu;

// The CPU facts of an object. Answers 0 or the error id of a failed read (a
// failure is never taken for "no CPU"). A failed look-up of the CPU is also
// noted on the transaction (noteFailure), so that a caller that drops the
// answer still cannot commit on it.
std::uint32_t cpuFactsGet(std::uint16_t t, std::uint64_t object, CpuFacts* out) {
  *out = CpuFacts{};
  auto noted = [](std::uint32_t e) {
    noteFailure(e);
    return e;
  };
  const void* store = nullptr;
  std::uint64_t generation = 0;
  if (std::uint32_t e = quassel_idx_ReadGeneration(t, &store, &generation)) return noted(e);
  KeptCpu& k = g_keptCpu;
  CpuFacts f;
  if (object && k.object == object && k.store == store && k.generation == generation) {
    f.cpu = k.cpu;
    f.live = k.live;
  } else {
    if (std::uint32_t e = cpuGet(t, object, &f.cpu)) return noted(e);
    if (f.cpu) {
      f.live = true;
    } else {
      std::uint16_t kind = OK_NONE;
      if (std::uint32_t e = kindGet(object, &kind)) return noted(e);
      f.live = kind != OK_NONE;
    }
    const void* after = nullptr;
    std::uint64_t now = 0;
    quassel_idx_Generation(&after, &now);
    if (object && after == store && now == generation) k = KeptCpu{store, generation, object, f.cpu, f.live};
  }
  if (f.cpu) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, f.cpu, OK_CPU, rec::cpu::kSize, &r)) return e;
    f.library = rec::cpu::library.get(r) != 0;
    f.family = rec::cpu::family.get(r);
  }
  *out = f;
  return 0;
}

}  // namespace

extern "C" {

uint64_t srv_IsLibraryObject(uint16_t t, uint64_t object, int32_t* isLibrary) {
  MORRIN_INJECT("srv_IsLibraryObject", F_LIBRARY);
  if (!isLibrary) return fail(TMS_BAD_ARGUMENT, F_LIBRARY);
  *isLibrary = 0;
  CpuFacts f;
  if (std::uint32_t e = cpuFactsGet(t, object, &f)) return fail(e, F_LIBRARY);
  if (!f.cpu) return f.live ? 0 : fail(RES_NOT_FOUND, F_LIBRARY);
  *isLibrary = f.library ? 1 : 0;
  return 0;
}

uint64_t srv_CPUFamilyGet(uint16_t t, uint64_t id, int32_t* family) {
  MORRIN_INJECT("srv_CPUFamilyGet", F_FAMILY);
  if (!family) return fail(TMS_BAD_ARGUMENT, F_FAMILY);
  *family = 0;
  CpuFacts f;
  if (std::uint32_t e = cpuFactsGet(t, id, &f)) return fail(e, F_FAMILY);
  if (!f.cpu) return fail(f.live ? DOTS_NO_REPRESENTATIVE : RES_NOT_FOUND, F_FAMILY);
  *family = f.family;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
