// The server's side of the generator's compile-scope readers: the CPU of an
// object with the CPU's program.
#include <morrin.h>
#include <morrin/compile_scope.h>
#include <morrin/projects.h>

#include "inject.h"
#include "model.h"

namespace {
enum : std::int32_t { F_CPU_AND_PROGRAM = 0xEB200 };
}  // namespace

using namespace talvex::morrin;

extern "C" {

uint64_t srv_RelatedCpuIdAndReplicationIdGet(uint16_t t, uint64_t object, uint64_t* cpu, uint64_t* program) {
  MORRIN_INJECT("srv_RelatedCpuIdAndReplicationIdGet", F_CPU_AND_PROGRAM);
  if (!cpu || !program) return answer(TMS_BAD_ARGUMENT, F_CPU_AND_PROGRAM);
  *cpu = 0;
  *program = 0;
  std::uint64_t found = 0;
  if (std::uint64_t r = srv_RelatedCpuIdGet(t, object, &found); eid(r)) return r;
  std::uint64_t replication = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(t, found, &replication); eid(r)) return r;
  *cpu = found;
  *program = replication;
  return 0;
}

}  // extern "C"
