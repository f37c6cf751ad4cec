// Steps the Q2 generator's exports share: the program of a CPU argument, the
// mapping results of an object and the alteration record of an object, each
// recording its failure on the running frame.
#pragma once

#include <cstdint>

#include <talvex/gen_q2.h>

#include "inner_call.h"

namespace talvex::gen {

// Where a null pointer the call would use is refused (RES_INVALID_VALUE).
constexpr std::uint16_t kQ2NullAt = 90;

// The program of a CPU argument: RES_NOT_CPU at 2, a failed replication read
// at replicationAt, a replication that is no program RES_DB_INCONSISTENT at
// programAt. Answers 0 or the recorded failure's word.
std::uint64_t q2Program(InnerCall& c, std::uint64_t cpu, std::uint64_t* program, std::uint16_t replicationAt = 3,
                        std::uint16_t programAt = 4);

// The mapping results of an object (cleared first; 352 bytes): the presence
// word at +0 and the mapping object at +8. A failed read is recorded at
// location; answers 0 or its word.
struct Q2Mapping {
  std::uint8_t bytes[352];
  std::int32_t present() const;
  std::uint64_t object() const;
  std::uint16_t u16(std::size_t offset) const;
  std::int32_t i32(std::size_t offset) const;
  std::uint8_t u8(std::size_t offset) const;
};
std::uint64_t q2MappingGet(InnerCall& c, std::uint64_t object, Q2Mapping* m, std::uint16_t location);

// The alteration record of an object relative to a run-sequence element
// (0: none); a failure of the evaluation is recorded at location.
std::uint64_t q2AlterationGet(InnerCall& c, std::uint64_t object, std::uint64_t element, AlterationRecord* out,
                              std::uint16_t location);

// Adds the run-sequence objects under container (a program, task, runtime
// group or run-sequence element) to the four counters: tasks, runtime
// groups at any depth, SFC chart bodies and blocks (per run-sequence element).
// Records its own result (0x21900); runs in the caller's transaction.
std::uint64_t gen_RunSeqObjectsCountByKind(std::uint16_t t, std::uint64_t container, std::int32_t* tasks,
                                           std::int32_t* groups, std::int32_t* sfcBodies, std::int32_t* blocks);

}  // namespace talvex::gen
