// Projects and CPUs: creation, rename, the CPU lists, the ES updating cycle,
// and the project by path.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <pendrick.h>
#include <quassel.h>
#include <records/cpu.h>
#include <records/property.h>
#include <records/resource.h>

#include "gl_cpu_access.h"
#include "gl_error.h"
#include "record_read.h"

namespace talvex::gl::projects {

namespace {

// Creates projects and CPUs, renames CPUs, walks the CPUs of a project, finds a project by path,
// and reads or sets the ES updating cycle. Each exported function works through a Call on
// transaction t and ends with a result code and a location number. Where a gl_ and a gld_ form
// exist, they share a helper that takes the transaction mode as an argument. The walk by project
// id keeps its cursors per thread, one for each form. The look-up by path also runs accessCheck,
// which records its verdict on the Call before the project's id is handed out.
constexpr std::int32_t kProjectCreate = 0x300c8;
constexpr std::int32_t kCpuCreate = 0x3012c;
constexpr std::int32_t kCpuRename = 0x3012e;
constexpr std::int32_t kCpusGet = 0x3014a;
constexpr std::int32_t kUpdatingCycleSet = 0x30154;
constexpr std::int32_t kUpdatingCycleGet = 0x30155;
constexpr std::int32_t kProjectIdGet = 0x300ca;

constexpr std::size_t kNameMax = 24;        // project and CPU names
constexpr std::uint16_t kDefaultCycle = 20;  // an updating cycle never set

// The caller's name, at most kNameMax characters, in a zeroed buffer of size
// bytes, padded by the server to the fixed width (width bytes with the end).
template <std::size_t N>
std::uint64_t fixedName(const char* name, char (&buffer)[N], std::uint32_t width) {
  // Keeps at least one zero byte behind a name of 24 characters.
  static_assert(N > kNameMax);
  std::memset(buffer, 0, N);
  // Anything past 24 characters is dropped here. Both callers put the full name through
  // srv_NameCheck first.
  std::memcpy(buffer, name, strnlen(name, kNameMax));
  return srv_Expand(buffer, 0, width);
}

// One step of a CPU walk (gl_CpusGet and gld_CpusGet, each with its own walk state).
std::uint64_t cpusStep(std::int32_t mode, std::uint64_t project, std::uint64_t* cpu, OutCpu* out,
                       std::uint16_t t, std::int32_t txMode, std::uint8_t (&cursor)[8]) {
  Call c(kCpusGet, t, txMode, Via::Store);
  if (!c.begun()) return c.result();
  if (kindOf(project) != OK_PROJECT) return c.fail(RES_NOT_PROJECT, 2);
  if (!cpu || !out) return c.fail(RES_INVALID_VALUE, 4);
  std::memset(out, 0, sizeof *out);
  std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_PROJECT_CPU, project, cursor, cpu);
  // Kept apart from r because it is needed again at the end, after the CPU's record has been
  // filled.
  std::uint32_t walk = errorId(r);
  // Reached by an empty project as well as by a step past the last CPU.
  if (walk == TMS_LINK_NONE) {
    *cpu = 0;
    return c.end(RES_NO_CPU, 9);
  }
  if (walk != TMS_LINK_CHILD && walk != TMS_LINK_LAST) return c.callee(r, 10);

  const void* p = nullptr;
  if (std::uint64_t e = recordRead(c.t(), *cpu, 0, rec::cpu::kSize, &p); failed(e)) return c.callee(e, 3);
  rec::cpu::name.get(p, out->name, sizeof out->name);
  out->family = rec::cpu::family.get(p);
  std::uint64_t property = 0;
  if (std::uint64_t e = srv_PropertyIdGet(c.t(), *cpu, &property); failed(e)) return c.callee(e, 5);
  // A CPU may have no property object; its comment then stays empty from the memset.
  if (property) {
    if (std::uint64_t e = recordRead(c.t(), property, 0, rec::property::kSize, &p); failed(e)) return c.callee(e, 6);
    rec::property::text.get(p, out->comment, sizeof out->comment);
  }
  // The last CPU is announced together with its data: three CPUs give RES_OK, RES_OK,
  // RES_LAST_CPU. A caller must therefore still use the record that comes with RES_LAST_CPU.
  return walk == TMS_LINK_LAST ? c.end(RES_LAST_CPU, 8) : c.end(RES_OK, 7);
}

// Separate cursors let a gl_CpusGet and a gld_CpusGet walk run side by side on one thread; two
// walks of the same form would share one.
alignas(8) thread_local std::uint8_t g_cpusCursor[8];
alignas(8) thread_local std::uint8_t g_cpusLightCursor[8];

// The project at a path (gl_ProjectIdGet by path and gld_ProjectIdGet).
std::uint64_t projectByPath(const char* path, std::uint64_t* project, std::uint16_t t, std::int32_t txMode) {
  Call c(kProjectIdGet, t, txMode, Via::Store);
  if (!c.begun()) return c.result();
  if (!path || !project) return c.fail(RES_INVALID_VALUE, 10);
  // Two different error ids both come down to a path without a project, which is reported as an
  // ordinary answer and not as a callee failure.
  std::uint64_t r = dots_RepresentativeIdGet1(c.t(), path, TMS_REPRESENTATIVE_PROJECT, project);
  if (isAnyOf(errorId(r), {DOTS_PATH_NOT_REGISTERED_2, DOTS_NO_REPRESENTATIVE}))
    return c.end(RES_PROJECT_NOT_FOUND, 8);
  if (failed(r)) return c.callee(r, 9);
  std::uint64_t cpu = 0;
  // Access is granted per CPU, so the project's related CPU has to be found before the check.
  if (std::uint64_t e = srv_RelatedCpuIdGet(c.t(), *project, &cpu); failed(e)) return c.callee(e, 2);
  accessCheck(c, cpu);
  // A refused caller learns nothing of the project.
  if (failed(c.result())) *project = 0;
  return c.finish();
}

}  // namespace
}  // namespace talvex::gl::projects

namespace talvex {

// Records on c whether access to the CPU is allowed and leaves ending the call to the caller.
// RES_OK at 7 stands both for a CPU without OES_AccessEnabled support and for a positive answer.
void accessCheck(Call& c, std::uint64_t cpu) {
  if (!IsSupported(cpu, "OES_AccessEnabled")) return c.record(RES_OK, 7);
  std::intptr_t window = 0;
  rms_AppWindowGet(&window);
  std::int32_t allowed = 0;
  // The verdict in allowed counts only when the return value is 0. A refusal there is recorded at
  // 3, one given by return value 1 at 4, so the location tells them apart.
  switch (OES_AccessEnabled(window, cpu, &allowed, c.t())) {
    case 0: return allowed ? c.record(RES_OK, 7) : c.record(RES_ACCESS_DENIED, 3);
    case 1: return c.record(RES_ACCESS_DENIED, 4);
    case 2: return c.record(RES_CANCELLED, 5);
    default: return c.record(RES_INVALID_VALUE, 6);
  }
}

}  // namespace talvex

namespace talvex::gl::projects {

extern "C" {

// Has the name checked, pads it to the fixed width and lets the server create the project. Both
// server arguments are passed on unread.
TALVEX_API TvResult gl_ProjectCreate(int32_t serverArg1, const char* name, int32_t serverArg2, TvTransaction t) {
  Call c(kProjectCreate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!name) return c.fail(RES_INVALID_VALUE, 3);
  std::uint64_t r = srv_NameCheck(c.t(), name, OK_PROJECT, 0, 0, 0, 0);
  if (isAnyOf(errorId(r), {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B})) return c.fail(errorId(r), 4);
  if (failed(r)) return c.callee(r, 6);
  char buffer[104];
  // The width is 25: 24 characters and the end.
  if (std::uint64_t e = fixedName(name, buffer, kNameMax + 1); failed(e)) return c.callee(e, 10);
  r = srv_ProjectCreate(c.t(), serverArg1, buffer, serverArg2);
  // The server's general code is turned into the one that speaks of projects.
  if (errorId(r) == RES_ALREADY_USED) return c.fail(RES_PROJECT_EXISTS, 11);
  if (failed(r)) return c.callee(r, 12);
  return c.end(RES_OK, 50);
}

// Updates the project's timestamp, checks the name, makes sure it is free in the project, creates
// the CPU and sets up its tasks. The look-up and the creation are both given cpu as output, so
// rely on *cpu only after RES_OK.
TALVEX_API TvResult gl_CpuCreate(TvObjectId project, int32_t serverArg, const char* name, const CpuCreateInfo* info,
                                 TvObjectId* cpu, TvTransaction t) {
  Call c(kCpuCreate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(project) != OK_PROJECT) return c.fail(RES_NOT_PROJECT, 2);
  if (!name || !info || !cpu) return c.fail(RES_INVALID_VALUE, 4);
  std::uint64_t r = srv_TimestampUpdate(c.t(), project, 1, 0);
  if (failed(r)) return c.callee(r, 3);
  r = srv_NameCheck(c.t(), name, OK_CPU, 0, 0, 0, 0);
  if (isAnyOf(errorId(r), {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG})) return c.fail(errorId(r), 6);
  if (failed(r)) return c.callee(r, 7);

  // The look-up takes the name without padding; the padded form is made afterwards for the
  // creation record.
  char lookup[68] = {};
  std::memcpy(lookup, name, strnlen(name, kNameMax));
  r = srv_ObjectNameExist(c.t(), lookup, OK_CPU, project, cpu);
  if (errorId(r) == SRV_NAME_EXISTS) return c.fail(RES_CPU_EXISTS, 11);
  // Only SRV_NAME_FREE lets the creation go ahead; whatever else comes back stops here.
  if (errorId(r) != SRV_NAME_FREE) return c.callee(r, 12);

  char fixed[kNameMax + 1];
  if (std::uint64_t e = fixedName(name, fixed, kNameMax + 1); failed(e)) return c.callee(e, 21);
  std::uint8_t record[SRV_CPU_CREATE_RECORD_SIZE] = {};
  // Copies the 24 characters without the end. Bytes of the record not set here stay 0.
  std::memcpy(record + SRV_CPU_CREATE_NAME, fixed, kNameMax);
  // Only the low byte is stored, so a family of 0x0102 would go in as 0x02.
  record[SRV_CPU_CREATE_FAMILY] = static_cast<std::uint8_t>(info->family & 0xFF);
  std::memcpy(record + SRV_CPU_CREATE_VALUE, &info->cpuValue, sizeof info->cpuValue);
  std::uint64_t program = 0;
  r = srv_CpuWithReplicationCreate(c.t(), project, serverArg, record, cpu, &program);
  if (failed(r)) return c.callee(r, 21);

  // Compares the full family value, not the stored byte. A family not named here gets no task
  // set-up.
  if (info->family == CF_Y5 || info->family == CF_Y5_B) {
    if (std::uint64_t e = srv_CpuInitY5Tasks(c.t(), *cpu); failed(e)) return c.callee(e, 31);
  } else if (info->family == CF_Q2) {
    if (std::uint64_t e = srv_CpuInitQ2Tasks(c.t(), *cpu); failed(e)) return c.callee(e, 32);
  }
  return c.end(RES_OK, 50);
}

TALVEX_API TvResult gl_CpuRename(TvObjectId cpu, const char* name, TvTransaction t) {
  char buffer[52] = {};
  // A null name is skipped so that it can be refused at 3 once the Call has begun. A name of 25
  // characters is cut in this copy, but the length test below turns it away before the buffer is
  // used.
  if (name) std::memcpy(buffer, name, strnlen(name, kNameMax));
  Call c(kCpuRename, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  if (!name) return c.fail(RES_INVALID_VALUE, 3);
  // A longer name is refused as the server refuses it, not cut to a name the
  // caller never gave.
  if (strnlen(name, kNameMax + 1) > kNameMax) return c.fail(SRV_NAME_TOO_LONG, 13);
  std::uint64_t r = srv_CpuWithReplicationCompleteRename(c.t(), cpu, buffer);
  // Shares location 13 with the length test above, so a refused name looks the same whichever side
  // found it.
  if (isAnyOf(errorId(r), {SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_IN_USE, SRV_NAME_TOO_LONG}))
    return c.fail(errorId(r), 13);
  if (failed(r)) return c.callee(r, 14);
  return c.end(RES_OK, 41);
}

TALVEX_API TvResult gld_CpusGet(int32_t mode, TvObjectId project, TvObjectId* cpu, OutCpu* record,
                                TvTransaction t) {
  const talvex::Serial serial;
  return cpusStep(mode, project, cpu, record, t, TM_READ_LIGHT, g_cpusLightCursor);
}

// The cycle is stored in a resource, which is found from the object given.
TALVEX_API TvResult gl_UpdatingCycleESSet(TvObjectId object, uint16_t cycle, TvTransaction t) {
  Call c(kUpdatingCycleSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t resource = 0;
  if (std::uint64_t r = srv_ResrcIdFromNeighbourIdGet(c.t(), object, &resource); failed(r)) return c.callee(r, 11);
  const void* check = nullptr;
  // The content read is not used; the read has to succeed before the object is opened for writing.
  if (std::uint64_t r = recordRead(c.t(), resource, 0, rec::resource::kSize, &check); failed(r)) return c.callee(r, 21);
  void* p = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), resource, &p); failed(r)) return c.callee(r, 21);
  rec::resource::esUpdateCycle.set(p, cycle);
  return c.end(RES_OK, 31);
}

TALVEX_API TvResult gl_UpdatingCycleESGet(TvObjectId object, uint16_t* cycle, TvTransaction t) {
  Call c(kUpdatingCycleGet, t, TM_READ_LIGHT, Via::Store);
  if (!c.begun()) return c.result();
  if (!cycle) return c.fail(RES_INVALID_VALUE, 2);
  std::uint64_t resource = 0;
  if (std::uint64_t r = srv_ResrcIdFromNeighbourIdGet(c.t(), object, &resource); failed(r)) return c.callee(r, 11);
  const void* p = nullptr;
  if (std::uint64_t r = recordRead(c.t(), resource, 0, rec::resource::kSize, &p); failed(r)) return c.callee(r, 21);
  // A stored 0 counts as not set: after setting 0 this answers 20, after setting 5 it answers 5.
  std::uint16_t stored = rec::resource::esUpdateCycle.get(p);
  *cycle = stored ? stored : kDefaultCycle;
  return c.end(RES_OK, 31);
}

TALVEX_API TvResult gld_ProjectIdGet(const char* path, TvObjectId* project, TvTransaction t) {
  const talvex::Serial serial;
  return projectByPath(path, project, t, TM_READ_LIGHT);
}

}  // extern "C"

}  // namespace talvex::gl::projects

// Stands outside the extern "C" block because gl_CpusGet has two overloads, which C linkage does
// not permit.
TALVEX_API TvResult gl_CpusGet(int32_t mode, TvObjectId project, TvObjectId& cpu, OutCpu& record, TvTransaction t) {
  const talvex::Serial serial;
  return talvex::gl::projects::cpusStep(mode, project, &cpu, &record, t, TM_READ, talvex::gl::projects::g_cpusCursor);
}

// Walks CPUs by name through the server. No cursor is passed, so this walk does not touch those of
// the walk by project id.
TALVEX_API TvResult gl_CpusGet(int32_t mode, const char* name, TvObjectId& cpu, TvTransaction t) {
  using namespace talvex;
  using namespace talvex::gl::projects;
  // Done before the Call begins, so even a failed start leaves 0.
  cpu = 0;
  Call c(kCpusGet, t, TM_READ_LIGHT, Via::Server);
  // A failed start is recorded once more as a callee failure at 21, where the other functions
  // return c.result() unchanged.
  if (!c.begun()) {
    std::uint64_t w = c.result();
    rms_ResultSet(RES_CALLEE_FAILED, 21, kCpusGet, &w);
    return w;
  }
  // The name is required only to start the walk; MODE_NEXT may come without one.
  if (mode == MODE_FIRST && !name) return c.fail(RES_INVALID_VALUE, 27);
  std::uint64_t r = srv_CpuIdsGet(c.t(), mode, name, &cpu);
  // These four answers keep their code and get a location each; the rest become a callee failure
  // at 26.
  switch (errorId(r)) {
    case RES_OK: return c.end(RES_OK, 22);
    case RES_LAST_CPU: return c.end(RES_LAST_CPU, 23);
    case RES_NO_CPU: return c.end(RES_NO_CPU, 24);
    case RES_PROJECT_NOT_FOUND: return c.end(RES_PROJECT_NOT_FOUND, 25);
    default: return c.callee(r, 26);
  }
}

// Differs from gld_ProjectIdGet only in the transaction mode and in taking a reference; the access
// check applies to both.
TALVEX_API TvResult gl_ProjectIdGet(const char* path, TvObjectId& project, TvTransaction t) {
  const talvex::Serial serial;
  return talvex::gl::projects::projectByPath(path, &project, t, TM_READ);
}
