// System blocks of a Y5 program: the server's block libraries, OB_BEGIN, the
// task an OB name stands for and a CPU's hardware. The system blocks made,
// found and removed by name on charts are in charts/sysblocks.cpp.
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/core/value_types.h"
#include "morrin/runtime/runseq.h"
#include "morrin/runtime/runseq_edit.h"
#include "morrin/generation/sysblocks.h"
#include "morrin/generation/y5.h"
#include "morrin/client/ods.h"
#include "morrin/core/paths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/generation/scope_model.h"
#include "morrin/generation/sysblocks_model.h"
#include "records/as_task.h"
#include "records/block.h"
#include "records/block_type.h"
#include "records/cpu.h"
#include "records/y5_db.h"
#include "records/y5_ob.h"

namespace talvex::morrin {
namespace {

// Each entry point passes its own number to MORRIN_INJECT and to fail. The numbers count up from
// 0xE4C01, so F_CPU_INFO is 0xE4C04, and a name put in the middle would shift those after it.
enum : std::int32_t {
  F_OB_BEGIN = 0xE4C01,
  F_OB_AS_TASK,
  F_CPU_CLASS,
  F_CPU_INFO,
  F_CHECK_LINE,
  F_MASTER_DB,
};

// What the server's libraries hold.
const std::vector<LibraryType>& libraries() {
  // Built on the first call and not changed afterwards, so the pointers libraryType hands out stay
  // valid. CPU_RT stands in two libraries with different pins, so the library name decides which
  // row is meant.
  static const std::vector<LibraryType> kTypes = {
      {"Ostra Library V70", "CPU_RT", {{"CPU_RT_DATA", 1, SRV_DT_INT}, {"ERROR", 2, SRV_DT_BOOL}}},
      {"Ostra Basislibrary V71",
       "CPU_RT",
       {{"CPU_RT_DATA", 1, SRV_DT_INT}, {"CYCLE_TIME", 1, SRV_DT_INT}, {"ERROR", 2, SRV_DT_BOOL}}},
      {"", "FRC_JIX", {{"FORCE_ON", 1, SRV_DT_BOOL}, {"ACTIVE", 2, SRV_DT_BOOL}}},
      {"", "IK_ALARM", {{"ALARM", 2, SRV_DT_BOOL}}},
      {"", "PA_CPU", {{"PA_DATA", 1, SRV_DT_INT}, {"ERROR", 2, SRV_DT_BOOL}}},
  };
  return kTypes;
}
}  // namespace

// The library is compared exactly, so "" matches the rows with an empty name and not every
// library: ("", "PA_CPU") finds a row, ("", "CPU_RT") gives null. With an empty type the first row
// of the library wins.
const LibraryType* libraryType(const std::string& library, const std::string& type) {
  for (const LibraryType& l : libraries())
    if (library == l.library && (type.empty() || type == l.type)) return &l;
  return nullptr;
}

std::string textOf(const char* text, std::size_t width) { return std::string(text, strnlen(text, width)); }

// The kind is checked before the replication id is followed, and again on what came back. After
// RES_DB_INCONSISTENT *program may hold an id that is no program, so callers must go by the return
// value.
std::uint32_t sysblocksProgramGet(std::uint16_t t, std::uint64_t cpu, std::uint64_t* program) {
  *program = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(cpu, &k)) return e;
  if (k != OK_CPU) return RES_NOT_CPU;
  if (std::uint32_t e = eid(srv_ReplicationIdGet(t, cpu, program))) return e;
  return kindOf(*program) == OK_PROGRAM ? 0 : RES_DB_INCONSISTENT;
}

// A block type of the program by name (0: none).
std::uint32_t typeFind(std::uint16_t t, std::uint64_t program, const std::string& name, std::uint64_t* type) {
  *type = 0;
  std::uint32_t e = eid(tms_KeyFind(t, program, KK_BLOCK_TYPE, name.c_str(), nullptr, type));
  // A missing key is a normal answer here: it becomes type 0 without an error, so the caller picks
  // its own, as srv_ObBeginGet does with SRV_NO_OB_BEGIN.
  if (e == TMS_KEY_NOT_FOUND) {
    *type = 0;
    return 0;
  }
  return e;
}

// The task of a program named by text, 0 when none.
std::uint32_t taskFind(std::uint16_t t, std::uint64_t program, const std::string& name, std::uint64_t* task) {
  *task = 0;
  // Takes OB followed by one to five digits. OB35 is searched by number; OB, OB1A and OB100000
  // fail the test and are looked up as task names below. The length limit also keeps the number
  // within a long.
  if (name.size() > 2 && name.compare(0, 2, "OB") == 0 &&
      name.find_first_not_of("0123456789", 2) == std::string::npos && name.size() <= 7) {
    const long wanted = std::strtol(name.c_str() + 2, nullptr, 10);
    std::vector<std::uint64_t> tasks;
    if (std::uint32_t e = childrenGet(t, LK_RUN_SEQ, program, &tasks)) return e;
    // The number stands in the OB, not in the task, so the OBs linked to each task by
    // LK_RESOURCE_OWNER are read. strtol drops leading zeros, so OB035 finds OB 35.
    for (std::uint64_t candidate : tasks) {
      if (kindOf(candidate) != OK_AS_TASK) continue;
      std::vector<std::uint64_t> owned;
      if (std::uint32_t e = childrenGet(t, LK_RESOURCE_OWNER, candidate, &owned)) return e;
      for (std::uint64_t ob : owned) {
        if (kindOf(ob) != OK_Y5_OB) continue;
        const void* r = nullptr;
        if (std::uint32_t e = readRec(t, ob, OK_Y5_OB, rec::y5_ob::kSize, &r)) return e;
        if (rec::y5_ob::number.get(r) == wanted) {
          *task = candidate;
          return 0;
        }
      }
    }
    return 0;
  }
  std::uint32_t e = eid(tms_KeyFind(t, program, KK_AS_TASK_NAME, name.c_str(), nullptr, task));
  if (e == TMS_KEY_NOT_FOUND) {
    *task = 0;
    return 0;
  }
  return e;
}

namespace {

std::uint32_t sysblocksAttrNumber(std::uint16_t t, std::uint64_t object, const char* name, std::int32_t* value) {
  *value = 0;
  std::uint32_t e = eid(srv_AttrGet(t, object, name, value));
  if (e == SRV_ATTR_ABSENT) {
    *value = 0;
    return 0;
  }
  return e;
}

}  // namespace

// Without the test for empty, libraryType would take "" as any type and return the first system
// row, and an empty name would pass as a system type.
bool isSystemLibraryType(const std::string& name) { return !name.empty() && libraryType("", name) != nullptr; }

extern "C" {

// Goes from the CPU to its program, from there to the type named OB_BEGIN, and takes the first
// block keyed under that type. A type without a block gives the same SRV_NO_OB_BEGIN as a missing
// type.
uint64_t srv_ObBeginGet(uint16_t t, uint64_t cpu, uint64_t* block, uint64_t* blockType) {
  MORRIN_INJECT("srv_ObBeginGet", F_OB_BEGIN);
  if (!block || !blockType) return fail(TMS_BAD_ARGUMENT, F_OB_BEGIN);
  *block = *blockType = 0;
  std::uint64_t program = 0, type = 0;
  if (std::uint32_t e = sysblocksProgramGet(t, cpu, &program)) return fail(e, F_OB_BEGIN);
  if (std::uint32_t e = typeFind(t, program, "OB_BEGIN", &type)) return fail(e, F_OB_BEGIN);
  if (!type) return fail(SRV_NO_OB_BEGIN, F_OB_BEGIN);
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  std::uint64_t first = 0;
  std::uint32_t e = eid(tms_KeyNext(t, MODE_FIRST, type, KK_BLOCK_OF_TYPE, "", cursor, nullptr, &first));
  if (e == TMS_KEY_END) return fail(SRV_NO_OB_BEGIN, F_OB_BEGIN);
  // A found block comes with either status, TMS_KEY_LAST marking the last entry; leaving that one
  // out would refuse a type that has a single block.
  if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return fail(e, F_OB_BEGIN);
  *block = first;
  *blockType = type;
  return 0;
}

uint64_t srv_Y5ObAsTaskConvert(uint16_t t, uint64_t program, const char* name, uint64_t* task) {
  MORRIN_INJECT("srv_Y5ObAsTaskConvert", F_OB_AS_TASK);
  if (!name || !task) return fail(TMS_BAD_ARGUMENT, F_OB_AS_TASK);
  *task = 0;
  // Reading one character beyond the limit exposes a name that is too long: it arrives with
  // SRV_TASK_NAME_MAX + 1 characters and is refused instead of being cut short.
  const std::string text = textOf(name, SRV_TASK_NAME_MAX + 1);
  if (text.empty() || text.size() > SRV_TASK_NAME_MAX) return fail(RES_INVALID_VALUE, F_OB_AS_TASK);
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(program, &k)) return fail(e, F_OB_AS_TASK);
  // A CPU is exchanged for its program. The id goes in by value, so clearing the output first does
  // not lose it. k keeps the kind of the caller's object, which is why the next check must accept
  // OK_CPU too.
  if (k == OK_CPU)
    if (std::uint32_t e = sysblocksProgramGet(t, program, &program)) return fail(e, F_OB_AS_TASK);
  if (k != OK_CPU && k != OK_PROGRAM) return fail(RES_WRONG_KIND, F_OB_AS_TASK);
  std::uint64_t found = 0;
  if (std::uint32_t e = taskFind(t, program, text, &found)) return fail(e, F_OB_AS_TASK);
  if (!found) return fail(SRV_TASK_UNKNOWN, F_OB_AS_TASK);
  *task = found;
  return 0;
}

uint64_t srv_Y5CPUClassGet(uint16_t t, uint64_t cpu, int32_t* cpuClass) {
  MORRIN_INJECT("srv_Y5CPUClassGet", F_CPU_CLASS);
  if (!cpuClass) return fail(TMS_BAD_ARGUMENT, F_CPU_CLASS);
  *cpuClass = 0;
  if (kindOf(cpu) != OK_CPU) return fail(RES_NOT_CPU, F_CPU_CLASS);
  return fail(sysblocksAttrNumber(t, cpu, SRV_CPU_CLASS_ATTR, cpuClass), F_CPU_CLASS);
}

uint64_t srv_OmaCPUInfoGet(uint16_t t, const OD* od, int32_t* flagA, int32_t* flagB, char* description, void* info,
                           int32_t form) {
  MORRIN_INJECT("srv_OmaCPUInfoGet", F_CPU_INFO);
  if (!od || !flagA || !flagB || !description || !info) return fail(TMS_BAD_ARGUMENT, F_CPU_INFO);
  *flagA = *flagB = 0;
  description[0] = '\0';
  if (form != 0 && form != 1) return fail(RES_INVALID_VALUE, F_CPU_INFO);
  // Form 1 hands over a bare int32_t for the length, form 0 a whole record.
  SrvCpuInfo filled{};
  auto deliver = [&]() {
    if (form == 1)
      std::memcpy(info, &filled.length, sizeof filled.length);
    else
      std::memcpy(info, &filled, sizeof filled);
  };
  // Delivers the zeros first, so info is defined even when a step below fails. In form 1 a copy of
  // the whole record would overrun the caller's int32_t.
  deliver();
  std::uint64_t cpu = 0;
  // A descriptor that names no CPU's offline resource is a refusal, not the
  // look-up's "none".
  if (std::uint64_t r = srv_ResourceOfflineOD2CpuId(t, od, &cpu); eid(r))
    return fail(eid(r) == RES_NO_CPU ? RES_NOT_CPU : eid(r), F_CPU_INFO);
  const char* nameA = form == 1 ? SRV_CPU_CLASS_ATTR : SRV_CPU_COMM_A_ATTR;
  const char* nameB = form == 1 ? SRV_CPU_LINE_ATTR : SRV_CPU_COMM_B_ATTR;
  if (std::uint32_t e = sysblocksAttrNumber(t, cpu, nameA, flagA)) return fail(e, F_CPU_INFO);
  if (std::uint32_t e = sysblocksAttrNumber(t, cpu, nameB, flagB)) return fail(e, F_CPU_INFO);
  if (form == 0) {
    char version[64] = {};
    std::uint32_t e = eid(srv_AttrTextGet(t, cpu, SRV_CPU_VERSION_ATTR, version, sizeof version));
    if (e != 0 && e != SRV_ATTR_ABSENT) return fail(e, F_CPU_INFO);
    // strtod reads the leading number: "7.1" gives 7.1, while a text such as "V7" gives 0, the
    // same as no version at all.
    if (e == 0) filled.version = std::strtod(version, nullptr);
  }
  std::uint32_t e = eid(srv_AttrTextGet(t, cpu, SRV_CPU_DESCRIPTION_ATTR, description, SRV_CPU_INFO_SIZE));
  if (e == SRV_ATTR_ABSENT) {
    description[0] = '\0';
    // The flags and, in form 0, the version have been read by now, so they are still handed over,
    // with SRV_NO_CPU_INFO and a length of 0.
    deliver();
    return fail(SRV_NO_CPU_INFO, F_CPU_INFO);
  }
  if (e) {
    description[0] = '\0';
    return fail(e, F_CPU_INFO);
  }
  filled.length = static_cast<std::int32_t>(strnlen(description, SRV_CPU_INFO_SIZE));
  deliver();
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
