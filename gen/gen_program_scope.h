// How the block-population readers find the program they read: a CPU's
// program, and the container of a look-up by number (a chart, a CPU or any
// object of a CPU).
#pragma once

#include <cstdint>

#include <talvex/kinds.h>
#include <talvex/results.h>

#include <morrin.h>
#include <morrin/charts/projects.h>
#include <quassel.h>

#include "dots_representative.h"
#include "gl_error.h"

namespace talvex::gen {

// The program of a CPU: RES_NOT_CPU at 2, a failed replication at 3, a
// replication that is no program RES_DB_INCONSISTENT at 4.
inline std::uint64_t programOf(Call& c, std::uint64_t cpu, std::uint64_t* program) {
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, program); failed(r)) return c.callee(r, 3);
  if (kindOf(*program) != OK_PROGRAM) return c.fail(RES_DB_INCONSISTENT, 4);
  return 0;
}

// Where the resolution of a CPU container records its failures.
struct ContainerAt {
  std::uint16_t cpu, chart, noRepresentative, representative;
};
inline constexpr ContainerAt kContainerAt{2, 3, 4, 5};

// The container of a look-up by number: a CPU's program; for a chart its
// body and then, as for any other object, the CPU it belongs to.
inline std::uint64_t containerOf(Call& c, std::uint64_t object, const ContainerAt& at, std::uint64_t* container) {
  const std::uint16_t t = c.t();
  *container = 0;
  if (kindOf(object) == OK_CPU) {
    if (std::uint64_t r = srv_ReplicationIdGet(t, object, container); failed(r)) return c.callee(r, at.cpu);
    return 0;
  }
  if (kindOf(object) == OK_CHART)
    if (std::uint64_t r = srv_ReplicationIdGet(t, object, &object); failed(r)) return c.callee(r, at.chart);
  std::uint64_t program = 0;
  std::uint64_t r = dots_RepresentativeIdGet(t, object, TMS_REPRESENTATIVE_PROGRAM, &program);
  if (errorId(r) == DOTS_NO_REPRESENTATIVE) return c.fail(RES_WRONG_KIND, at.noRepresentative);
  if (failed(r)) return c.callee(r, at.representative);
  if (std::uint64_t w = srv_RelatedCpuIdGet(t, program, container); failed(w)) return c.callee(w, at.representative);
  return 0;
}

}  // namespace talvex::gen
