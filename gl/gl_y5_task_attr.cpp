// The used runtime tasks of a Y5 CPU with what the controller access library
// reports about their OBs: the only user of that library. Every call into it
// goes through the wrappers (platform/tolvane_wrappers.cpp), which bind the
// library on first use and trace each call.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/client/ods.h>
#include <quassel.h>
#include <tolvane.h>

#include "y5_resources.h"
#include "gl_error.h"

namespace talvex::gl::y5_task_attr {
namespace {

constexpr std::int32_t kTaskAttr = 0x31B76;
constexpr std::size_t kTaskSlots = 240;
constexpr std::uint16_t kLinkRunSeq = LK_RUN_SEQ;
constexpr std::uint32_t kProgramNotAvailable = 1025;
constexpr std::int32_t kCpuType = 1;
constexpr std::uint32_t kLastChild = 165;  // the store: a child delivered, the last one

// The walk of one export: kept between calls, all zero at load.
struct TaskAttrIterState {
  std::uint64_t tasks[kTaskSlots];  // the used tasks; 0 ends the list
  std::uint16_t cursor;             // the next task to deliver
  std::int32_t family;              // CpuFamily of the last MODE_FIRST
  std::uint16_t hProg;              // offline program (0: none)
  std::uint16_t hModuleOnl;         // online module (0: none)
  std::int32_t offlineOpen;         // 1 while hProg was opened
  std::int32_t onlineOpen;          // 1 while hModuleOnl was opened
};
alignas(8) thread_local TaskAttrIterState g_taskAttr;
alignas(8) thread_local TaskAttrIterState g_taskAttrLight;

std::uint16_t codeOf(std::uint32_t word) { return y5off_Result(word); }

std::uint32_t readU32(const unsigned char* bytes, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, bytes + at, sizeof v);
  return v;
}
std::uint16_t readU16(const unsigned char* bytes, std::size_t at) {
  std::uint16_t v;
  std::memcpy(&v, bytes + at, sizeof v);
  return v;
}

// Closes what the walk holds open. Their answers change no result; a handle
// that did not close stays marked open, so that a later end or start tries
// again.
void closeHandles(TaskAttrIterState& s) {
  if (s.onlineOpen && codeOf(y5onl_ModuleCommClose(s.hModuleOnl)) == 0) {
    s.hModuleOnl = 0;
    s.onlineOpen = 0;
  }
  if (s.offlineOpen && codeOf(y5off_ProgramClose(s.hProg)) == 0) {
    s.hProg = 0;
    s.offlineOpen = 0;
  }
}

// Collects the tasks of the program that run something; false when there are
// more than the table holds beside its end mark.
bool collectTasks(std::uint16_t t, std::uint64_t program, TaskAttrIterState& s) {
  std::memset(s.tasks, 0, sizeof s.tasks);
  s.cursor = 0;
  unsigned char walk[16] = {};
  std::int32_t mode = MODE_FIRST;
  for (;;) {
    std::uint64_t task = 0;
    std::uint32_t r = errorId(tms_PcLinkNext(t, mode, kLinkRunSeq, program, walk, &task));
    if (r != 0 && r != kLastChild) break;
    mode = MODE_NEXT;
    unsigned char inner[16] = {};
    std::uint64_t element = 0;
    std::uint32_t e = errorId(tms_PcLinkNext(t, MODE_FIRST, kLinkRunSeq, task, inner, &element));
    if (e == 0 || e == kLastChild) {
      if (s.cursor + 1u >= kTaskSlots) return false;
      s.tasks[s.cursor++] = task;
    }
    if (r != 0) break;
  }
  s.cursor = 0;
  return true;
}

std::uint64_t deliver(Call& c, TaskAttrIterState& s, OutTaskAttr* out) {
  if (s.cursor >= kTaskSlots || s.tasks[s.cursor] == 0) return c.end(RES_NO_TASK, 192);
  std::uint64_t task = s.tasks[s.cursor];
  SrvMappingResults mapping{};
  if (std::uint64_t r = srv_MappingResultsGet(c.t(), task, &mapping, 0); failed(r)) return c.callee(r, 54);
  std::uint16_t ob = mapping.part.common.instanceDbNumber;
  out->obNumber = ob;

  if (s.hProg != 0) {
    Y5TaskResources offline{};
    std::uint16_t code = codeOf(y5off_ModuleTaskResourcesGet(s.hProg, ob, &offline));
    if (code == 0) {
      out->offlineValid = 1;
      out->offlineResource16 = readU16(offline.bytes, Y5_TASK_RESOURCES_VALUE16);
      out->offlineResource32 = readU32(offline.bytes, Y5_TASK_RESOURCES_VALUE32);
    } else if (!isAnyOf(code, {1041, 1065, 1075})) {
      return c.fail(RES_INVALID_VALUE, 101);
    }
    Y5BlockRefInfo ref{};
    code = codeOf(y5off_BlockRefAllCreate(s.hProg, Y5BT_OB, ob, &ref));
    if (code == 0) {
      out->blockRefValue = readU32(ref.bytes, Y5_BLOCK_REF_INFO_VALUE);
      std::uint16_t state = codeOf(readU16(ref.bytes, Y5_BLOCK_REF_INFO_STATE));
      if (state == 0 && ref.bytes[Y5_BLOCK_REF_INFO_FLAG] != 1) out->blockRefValid = 1;
    } else if (!isAnyOf(code, {1041, 1065, 1106})) {
      return c.fail(RES_INVALID_VALUE, 111);
    }
  }
  if (s.hModuleOnl != 0) {
    Y5TaskResources online{};
    std::uint16_t code = codeOf(y5onl_ModuleTaskResourcesGet(s.hModuleOnl, ob, &online));
    if (code == 0) {
      out->onlineValid = 1;
      out->onlineResource32 = readU32(online.bytes, Y5_TASK_RESOURCES_VALUE32);
    } else if (!isAnyOf(code, {1031, 1044, 1068, 1248})) {
      return c.fail(RES_INVALID_VALUE, 121);
    }
  }
  bool more = s.cursor + 1u < kTaskSlots && s.tasks[s.cursor + 1] != 0;
  ++s.cursor;
  return more ? c.end(RES_OK, 190) : c.end(RES_LAST_TASK, 191);
}

std::uint64_t start(Call& c, TaskAttrIterState& s, std::uint64_t cpu) {
  if (std::uint64_t r = srv_CPUFamilyGet(c.t(), cpu, &s.family); failed(r)) return c.callee(r, 5);
  if (!y5res::isY5Family(s.family)) return c.fail(RES_NOT_Y5_CPU, 6);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 7);
  // The table keeps its last slot for the end mark.
  if (!collectTasks(c.t(), program, s)) return c.fail(RES_INVALID_VALUE, 8);
  OD od{};
  if (std::uint64_t r = srv_ResourceODGet(c.t(), cpu, &od); failed(r)) return c.callee(r, 20);
  // Handles an unfinished walk left open are closed before new ones open.
  closeHandles(s);
  s.hProg = 0;
  s.hModuleOnl = 0;
  s.offlineOpen = 0;
  s.onlineOpen = 0;
  y5off_Init();
  tagTOD tod{};
  srv_T_Od2TOdConvert(&od, &tod);
  std::uint16_t code = codeOf(y5off_ProgramOpen(&tod, &s.hProg, 0));
  if (code == 0) s.offlineOpen = 1;
  else if (code != kProgramNotAvailable) return c.fail(RES_Y5_ACCESS_FAILED, 31);
  code = codeOf(y5onl_ModuleOpen(&tod, kCpuType, &s.hModuleOnl));
  if (code == 0) s.onlineOpen = 1;
  else if (!isAnyOf(code, {240, 1026, 1029, 1030, 1248})) return c.fail(RES_Y5_ACCESS_FAILED, 32);
  return 0;
}

std::uint64_t taskAttrGet(TaskAttrIterState& s, std::int32_t mode, std::uint64_t cpu, OutTaskAttr* out,
                          std::uint16_t t, std::int32_t tm) {
  const Serial serial;  // the walk's state and the closing calls stay in one caller's hands
  std::uint64_t result = 0;
  {
    Call c(kTaskAttr, t, tm, Via::Server);
    if (!c.begun()) return c.result();
    if (!out) return c.fail(RES_INVALID_VALUE, 2);
    std::memset(out, 0, sizeof *out);
    if (mode == MODE_FIRST) {
      result = start(c, s, cpu);
    } else if (!y5res::isY5Family(s.family)) {
      result = c.fail(RES_NOT_Y5_CPU, 40);
    }
    if (result == 0) result = deliver(c, s, out);
  }
  if (errorId(result) != 0) closeHandles(s);
  return result;
}

}  // namespace
}  // namespace talvex::gl::y5_task_attr::gl::y5_task_attr

TALVEX_API TvResult gl_Y5TaskAttrGet(int32_t mode, TvObjectId cpu, OutTaskAttr* out, TvTransaction t) {
  namespace task_attr = talvex::gl::y5_task_attr;
  return task_attr::taskAttrGet(task_attr::g_taskAttr, mode, cpu, out, t, TM_READ);
}

TALVEX_API TvResult gld_Y5TaskAttrGet(int32_t mode, TvObjectId cpu, OutTaskAttr* out, TvTransaction t) {
  namespace task_attr = talvex::gl::y5_task_attr;
  return task_attr::taskAttrGet(task_attr::g_taskAttrLight, mode, cpu, out, t, TM_READ_LIGHT);
}
