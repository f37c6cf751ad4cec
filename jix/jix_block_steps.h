// The block and chart steps that the readers of one chart object share
// (jix_BlocksGet, jix_BlockGet, jix_JixObjectGet). Each step answers 0 or a
// failing word and names the location of a failure in *loc; the callers give
// the locations, since each export numbers its steps its own way.
#pragma once

#include <cstdint>

#include <talvex/jix.h>

#include <quassel/child_facts.h>

namespace talvex::jix {

// From this data version on, a Y5 element has mapping results.
inline constexpr std::uint16_t kDataVersionMapped = 8006;

// An attribute of the server read as a number; an absent one reads 0.
std::uint64_t attrNumber(std::uint16_t t, std::uint64_t object, const char* name, std::int32_t* value);

// The four geometry values: ioExtent1 = b1 + b3, ioExtent2 = b2, ioExtent3 =
// a1 + a3, ioExtent4 = a2; when one lies outside 0..160 the server counts the
// pins instead (c6 added to ioExtent1 only when addC6).
std::uint64_t geometry(std::uint16_t t, std::uint64_t object, const std::int32_t a[3], const std::int32_t b[3],
                       bool addC6, std::int16_t extent[4]);

// The first run-sequence element of a block or SFC body: task, group, the
// five values and, for a family given (not 0), the generation state. No
// element leaves everything 0 and *found false.
struct RunSeq {
  char taskName[23];
  char groupName[23];
  std::uint16_t pos[5];
  std::int32_t generationState;
};
struct RunSeqLocs {
  std::uint16_t link, assign, mapping, version, inconsistent;
};
// The element and its assignment only.
std::uint64_t runSequenceElement(std::uint16_t t, std::uint64_t object, std::uint64_t* task, std::uint64_t* runGroup,
                                 std::uint64_t* element, RunSeq* out, const RunSeqLocs& locs, std::uint16_t* loc);
// The generation state of an element for a CPU family. A mapped data version
// without mapping results sets *inconsistent (the caller reports
// RES_DB_INCONSISTENT at locs.inconsistent).
std::uint64_t generationState(std::uint16_t t, std::uint64_t element, std::int32_t cpuFamily, std::int32_t* state,
                              bool* inconsistent, const RunSeqLocs& locs, std::uint16_t* loc);

// The block steps that fill OutBlock. hasAssignment gets whether the block
// record names an assignment; typeLink the block type's linked object.
struct BlockLocs {
  std::uint16_t record, name, comment, paraLen, mc, mes, readBackValue, messageMany, message, group, typeRecord,
      mcBlock, typeReadBack, breakpoints, linked, fBehaviour, invisible, geometry;
};
// An own refusal (a message link that is no single one) is answered as 0
// with *ownCode set. A caller that has just read the block's record (of its
// kind and size) passes it in record, which then is not read again.
// runElements (when given) gets whether the block has run-sequence elements
// at all; without any, its breakpoint count is 0 without asking the server,
// and its run-sequence step would find nothing. walkBody: in a walk's step,
// the Jix body walked (the block's parent); the step then asks the server's
// walk forms of the attribute and invisible-connection checks (the same
// answers from fewer store calls; a failed read there is answered at once)
// and reads the fail-safe byte of that body itself. 0: a single-object reader.
// facts: what the walk's store step gathered for the block (jix_blocks_read.cpp's query:
// the size of its message list, whether it has run-sequence elements, the
// block type's and the body's records); the step reads none of that again.
// A failed count or check is answered where the step made that call; a
// record whose read failed is read here again, as without facts. The parts
// the step left to the reader (facts->late) are taken where the step would
// make their calls, so their faults are met there and only there. Every
// caller passes an out that is still cleared: the texts are copied into it
// without padding them again.
std::uint64_t blockSteps(std::uint16_t t, std::uint64_t block, const BlockLocs& locs, std::uint64_t* typeLink,
                         bool* hasAssignment, OutBlock* out, std::uint16_t* loc, std::uint32_t* ownCode,
                         const void* record = nullptr, bool* runElements = nullptr, std::uint64_t walkBody = 0,
                         TmsChildFacts* facts = nullptr);

// The chart steps that fill OutBlock for a nested Jix chart from its body and
// its chart (the chart record gives the position-undefined flag).
struct ChartLocs {
  std::uint16_t record, mc, fBehaviour, interface, paraLen, property, invisible, geometry, chartRecord;
};
// record: the body's record when the caller has just read it, as for
// blockSteps; walk: a walk's step, which has that record and asks the walk
// forms of the checks, as blockSteps does.
std::uint64_t chartSteps(std::uint16_t t, std::uint64_t body, std::uint64_t chart, const ChartLocs& locs,
                         bool* hasAssignment, OutBlock* out, std::uint16_t* loc, const void* record = nullptr,
                         bool walk = false);

// The messages under a block (LK_BLOCK_MESSAGE): exactly one sets *linked;
// more than one is no state a reader can report (*inconsistent).
std::uint64_t messageLink(std::uint16_t t, std::uint64_t block, std::int32_t* linked, bool* inconsistent);

// The block's "Y5_block_group" into field (size bytes, at most 24 characters);
// an absent attribute leaves it empty.
std::uint64_t blockGroup(std::uint16_t t, std::uint64_t block, char* field, std::size_t size);

// The 32-bit value after the kind code of a block type's linked object.
std::uint64_t linkedValue(std::uint16_t t, std::uint64_t linked, std::int32_t* value);

}  // namespace talvex::jix
