// Function types of SFC logic: the global resource of a project library, the
// filters of its walks, the resource at a path and the preparation of the
// library's control generics.
#include "quassel.h"
#include "morrin/core/stamps.h"
#include "morrin/sfc/sfc_functions.h"

#include <cstring>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/cpu.h"
#include "records/program.h"

namespace talvex::morrin {
namespace {

// Leads from an object or a path to a CPU and its program, and marks a library's program once as
// prepared for control generics. The exported look-ups and the preparation draw on the same small
// helpers and return at the first failure with their own function id. What they call a resource
// differs: the look-up from a neighbour yields a program, the one from a path a CPU. Only the
// preparation writes, inside a nested transaction.
enum : std::int32_t { F_GLOBAL_RESOURCE = 0xE2A01, F_RESOURCE_AT_PATH, F_INIT_GENERICS };

// The program of a CPU (its replication), or the error id of the read.
std::uint32_t programOfCpu(std::uint16_t t, std::uint64_t cpu, std::uint64_t* program) {
  return eid(dots_RepresentativeIdGet2(t, cpu, TMS_REPRESENTATIVE_PROGRAM, program));
}

// Whether a CPU is a library (its record's library flag).
std::uint32_t libraryFlag(std::uint16_t t, std::uint64_t cpu, bool* library) {
  const void* r = nullptr;
  // The flag is written only after a good read, so callers start it at false and test the error
  // first.
  if (std::uint32_t e = readRec(t, cpu, OK_CPU, rec::cpu::kSize, &r)) return e;
  *library = rec::cpu::library.get(r) != 0;
  return 0;
}

}  // namespace

extern "C" {

// Goes from the neighbour to its CPU and from there to the CPU's program, which is the result.
// Once the arguments are accepted, *resource stays 0 on every failure.
uint64_t srv_GlobalResourceIdFromNeighbourIdGet(uint16_t t, uint64_t neighbour, uint64_t* resource) {
  MORRIN_INJECT("srv_GlobalResourceIdFromNeighbourIdGet", F_GLOBAL_RESOURCE);
  if (!resource) return fail(TMS_BAD_ARGUMENT, F_GLOBAL_RESOURCE);
  *resource = 0;
  // Tested ahead of cpuGet, so that an id without a kind is told apart from an object that has no
  // CPU or lies outside a library.
  if (kindOf(neighbour) == OK_NONE) return fail(RES_NOT_FOUND, F_GLOBAL_RESOURCE);
  std::uint64_t cpu = 0;
  if (std::uint32_t e = cpuGet(t, neighbour, &cpu)) return fail(e, F_GLOBAL_RESOURCE);
  if (!cpu) return fail(SRV_NO_GLOBAL_RESOURCE, F_GLOBAL_RESOURCE);
  bool library = false;
  if (std::uint32_t e = libraryFlag(t, cpu, &library)) return fail(e, F_GLOBAL_RESOURCE);
  if (!library) return fail(SRV_NO_GLOBAL_RESOURCE, F_GLOBAL_RESOURCE);
  std::uint64_t program = 0;
  std::uint32_t e = programOfCpu(t, cpu, &program);
  // Error 0x50046 and a good read that gives program 0 both mean that there is no program. This
  // must come before the general error test, which would report 0x50046 itself.
  if (e == 0x50046u || (!e && !program)) return fail(SRV_NO_GLOBAL_RESOURCE_2, F_GLOBAL_RESOURCE);
  if (e) return fail(e, F_GLOBAL_RESOURCE);
  *resource = program;
  return 0;
}

// The kind is read from the id alone, so the filter leaves the transaction unnamed.
int32_t srv_SelectCtrlModule(uint16_t, uint64_t id) {
  return guardedFilter([&] { return kindOf(id) == OK_CTRL_MODULE; });
}

int32_t srv_SelectCtrlVariable(uint16_t, uint64_t id) {
  return guardedFilter([&] { return kindOf(id) == OK_CTRL_VARIABLE; });
}

// Selector 0 accepts any CPU, selector 1 only a library. The program found at the path is just a
// step on the way to its CPU.
uint64_t srv_ProjectResrcIdsGet(uint16_t t, int32_t selector, const char* path, uint64_t* resource) {
  MORRIN_INJECT("srv_ProjectResrcIdsGet", F_RESOURCE_AT_PATH);
  if (!path || !resource || (selector != 0 && selector != 1)) return fail(TMS_BAD_ARGUMENT, F_RESOURCE_AT_PATH);
  *resource = 0;
  std::uint64_t program = 0;
  std::uint32_t e = eid(dots_RepresentativeIdGet1(t, path, TMS_REPRESENTATIVE_PROGRAM, &program));
  // No project, no CPU or nothing registered under that name: no resource.
  if (e == 0x201AFu || e == 0x201B0u || e == 0x201F4u || e == 0x50046u) return fail(SRV_NO_RESOURCE, F_RESOURCE_AT_PATH);
  if (e) return fail(e, F_RESOURCE_AT_PATH);
  std::uint64_t cpu = 0;
  if (std::uint32_t f = cpuGet(t, program, &cpu)) return fail(f, F_RESOURCE_AT_PATH);
  if (!cpu) return fail(SRV_NO_RESOURCE, F_RESOURCE_AT_PATH);
  bool library = false;
  if (std::uint32_t f = libraryFlag(t, cpu, &library)) return fail(f, F_RESOURCE_AT_PATH);
  if (selector == 1 && !library) return fail(SRV_NOT_A_RESOURCE, F_RESOURCE_AT_PATH);
  *resource = cpu;
  return 0;
}

uint64_t srv_GlobalInitCtrlGenerics(uint16_t t, uint64_t library, uint64_t target) {
  MORRIN_INJECT("srv_GlobalInitCtrlGenerics", F_INIT_GENERICS);
  std::uint64_t cpu = 0, libraryCpu = 0;
  if (std::uint32_t e = cpuGet(t, target, &cpu)) return fail(e, F_INIT_GENERICS);
  if (std::uint32_t e = cpuGet(t, library, &libraryCpu)) return fail(e, F_INIT_GENERICS);
  // The zero test is needed: two objects without a CPU would both give 0 and pass as equal.
  if (!cpu || cpu != libraryCpu) return fail(RES_INVALID_VALUE, F_INIT_GENERICS);
  bool isLibrary = false;
  if (std::uint32_t e = libraryFlag(t, cpu, &isLibrary)) return fail(e, F_INIT_GENERICS);
  if (!isLibrary) return fail(RES_INVALID_VALUE, F_INIT_GENERICS);
  std::uint64_t program = 0;
  if (std::uint32_t e = programOfCpu(t, cpu, &program)) return fail(e, F_INIT_GENERICS);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, program, OK_PROGRAM, rec::program::kSize, &r)) return fail(e, F_INIT_GENERICS);
  // Prepared once: a repeated preparation (every catalogue read asks for it)
  // writes nothing.
  if (rec::program::ctrlGenerics.get(r)) return 0;
  // The flag and the timestamp are both written through n.t(), and the commit is reached only when
  // both succeeded.
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_INIT_GENERICS);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(n.t(), program, OK_PROGRAM, rec::program::kSize, &w)) return fail(e, F_INIT_GENERICS);
  rec::program::ctrlGenerics.set(w, 1);
  if (std::uint32_t e = eid(srv_TimestampUpdate(n.t(), program, 1, 0))) return fail(e, F_INIT_GENERICS);
  return fail(n.commit(), F_INIT_GENERICS);
}

}  // extern "C"

}  // namespace talvex::morrin
