// The scope in which the generator looks up (or creates) a Y5 block given by
// code and number: the CPU container of an object.
#pragma once

#include <cstdint>

#include <talvex/kinds.h>
#include <talvex/results.h>

#include <morrin.h>
#include <morrin/projects.h>
#include <quassel.h>

#include "dots_representative.h"
#include "gl_error.h"

namespace talvex::gen {

// Where the resolution of a CPU container records its failures.
struct ContainerAt {
  std::uint16_t cpu, chart, noRepresentative, representative;
};

// The container of a look-up by number: a CPU's program; for a chart its
// body and then, as for any other object, the CPU it belongs to (the program
// its representative of kind 2 names, answered as that program's CPU). An
// object without program is RES_WRONG_KIND at at.noRepresentative.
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
