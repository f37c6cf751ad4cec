// What the isa_ functions share: function ids, control object names and kinds
// read from their records, and the chart object's tie.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <talvex/isa.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <bostrel.h>
#include <morrin.h>
#include <morrin/iec/iec.h>
#include <quassel.h>

#include "gl_error.h"
#include "text_copy.h"

namespace talvex::isa {

constexpr std::int32_t fid(std::int32_t number) { return functionId(MOD_ISA, number); }

// The name of a control object (kinds 62, 109, 110, 114) into a 65-byte
// buffer; answers the read's word, RES_DB_INCONSISTENT for a short record.
std::uint64_t ctrlNameRead(std::uint16_t t, std::uint64_t id, char* name);

// The name of the object above by link 42 into a 65-byte buffer (empty when
// there is none). failAt: the read failures' words are answered.
std::uint64_t link42NameRead(std::uint16_t t, std::uint64_t id, char* name);

// The display name of an assignment: the name of the control module whose
// connection ends at it, " (", its own name and ")", cut to 64 characters; its
// own name alone without such a connection. where: 1 the inverse-link read
// failed, 2 the source lookup, 3 the source read.
std::uint64_t assignmentDisplayName(std::uint16_t t, std::uint64_t id, char* name, int* where);

// Whether a stored kind is one of the control objects (62, 109, 110, 114).
bool ctrlKindOf(std::uint16_t kind);

// A word for a failure the library detects itself inside a helper.
std::uint64_t ownWord(std::uint32_t code);

}  // namespace talvex::isa
