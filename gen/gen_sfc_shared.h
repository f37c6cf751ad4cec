// Steps the generator's SFC readers share: the read transaction some of them
// begin inside the caller's, the count of the sequences of an SFC body or
// SFC type, and the fields of a sequence's record with its trigger.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <talvex/gen_sfc.h>

#include "gl_error.h"
#include "records/record_access.h"

namespace talvex::gen {

// Copies a stored text into a record's fixed field of width bytes, NUL-padded:
// a text that fills the field has no terminator (the reader knows the width).
inline void fieldCopy(const rec::Text& field, const void* stored, char* out, std::size_t width) {
  std::size_t n = field.length(stored);
  if (n > width) n = width;
  std::memcpy(out, field.raw(stored), n);
  std::memset(out + n, 0, width - n);
}

// Begins a transaction nested in the caller's (nothing for an own one), which
// the call's end commits or aborts; a failed begin is recorded at 1.
std::uint64_t nestedRead(Call& c);

// Counts the sequences of an SFC body or SFC type (its LK_ELEMENT children
// the server's sequence filter takes). A failed step at failAt; noneAt (not
// 0): a holder without any sequence is refused there with RES_INVALID_VALUE.
std::uint64_t sequencesCount(Call& c, std::uint64_t holder, std::uint16_t* count, std::uint16_t failAt,
                             std::uint16_t noneAt);

// Where the steps of a sequence's trigger fail: more than one trigger, none
// (0: a sequence without a trigger is taken, its trigger id 0 and name empty),
// a failed walk, a failed read, a record that is no trigger.
struct TriggerAt {
  std::uint16_t several, none, walk, read, kind;
};

// Where the steps of the sequence record fail (from its number on).
struct SequenceAt {
  std::uint16_t steps, transitions, start, end, endIndex;
  TriggerAt trigger;
  std::uint16_t noParameter, parameter, offset;
};

// The one trigger of a sequence (exactly one is accepted): its id and its
// 16-byte name.
std::uint64_t triggerOf(Call& c, std::uint64_t sequence, std::uint64_t* trigger, char* name16, const TriggerAt& at);
// The sequence's id, number, name and priority (seq: its stored record), its
// step and transition counts, start and end steps and the end step's index.
std::uint64_t sequenceFields(Call& c, std::uint64_t sequence, const void* seq, OutY5Sequence* out,
                             const SequenceAt& at);
// The owner's trigger parameter "SeqDatStruct.SeqTrig.SeqTrig<number>" of
// the sequence number in out and its place in the data block; a parameter
// that does not exist is RES_INVALID_VALUE at noParameter.
std::uint64_t triggerParameter(Call& c, std::uint64_t owner, OutY5Sequence* out, const SequenceAt& at);

}  // namespace talvex::gen
