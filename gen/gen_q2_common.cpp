/*
 * Resolves a CPU to its program and fetches an object's mapping results and alteration record into
 * storage the caller supplies. The three steps run on the caller's frame and answer 0 or the word
 * of a failure already recorded there, so a caller can return that word unchanged. Mapping results
 * stay raw bytes; the accessors read them with memcpy, so an offset needs no alignment, but it
 * must leave room for the value inside the 352 bytes.
 */
#include "gen_q2_common.h"

#include <cstring>

#include <morrin.h>
#include <quassel.h>
#include <talvex/kinds.h>

#include "gen_alteration.h"

namespace talvex::gen {

std::uint64_t q2Program(InnerCall& c, std::uint64_t cpu, std::uint64_t* program, std::uint16_t replicationAt,
                        std::uint16_t programAt) {
  *program = 0;
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, program); failed(r)) return c.callee(r, replicationAt);
  if (kindOf(*program) != OK_PROGRAM) return c.fail(RES_DB_INCONSISTENT, programAt);
  return 0;
}

std::int32_t Q2Mapping::present() const { return i32(0); }
std::uint64_t Q2Mapping::object() const {
  std::uint64_t v = 0;
  std::memcpy(&v, bytes + 8, sizeof v);
  return v;
}
std::uint16_t Q2Mapping::u16(std::size_t offset) const {
  std::uint16_t v = 0;
  std::memcpy(&v, bytes + offset, sizeof v);
  return v;
}
std::int32_t Q2Mapping::i32(std::size_t offset) const {
  std::int32_t v = 0;
  std::memcpy(&v, bytes + offset, sizeof v);
  return v;
}
std::uint8_t Q2Mapping::u8(std::size_t offset) const { return bytes[offset]; }

std::uint64_t q2MappingGet(InnerCall& c, std::uint64_t object, Q2Mapping* m, std::uint16_t location) {
  static_assert(sizeof m->bytes == SRV_MAPPING_RESULTS_SIZE);
  std::memset(m->bytes, 0, sizeof m->bytes);
  if (std::uint64_t r = srv_MappingResultsGet(c.t(), object, m->bytes, 0); failed(r)) return c.callee(r, location);
  return 0;
}

std::uint64_t q2AlterationGet(InnerCall& c, std::uint64_t object, std::uint64_t element, AlterationRecord* out,
                              std::uint16_t location) {
  ObjectAlteration a{};
  std::uint64_t r = gen_ObjectAlterationGet(c.t(), object, element, &a);
  static_assert(sizeof a == sizeof *out);
  // Copied before the result is checked, so out is overwritten even when the evaluation fails; the
  // asserted equal sizes make the byte copy fit.
  std::memcpy(out, &a, sizeof a);
  if (failed(r)) return c.callee(r, location);
  return 0;
}

}  // namespace talvex::gen
