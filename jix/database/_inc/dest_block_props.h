// The destination-block properties of the block a Jix chart becomes, as the Y5
// and Q2 families keep them: found for reading, made for writing, and the
// texts stored in their fixed-width fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include <records/record_access.h>

#include "gl_error.h"

namespace talvex {

// Creates the properties object of a family for a block type.
using DestPropsCreate = std::uint64_t (*)(std::uint16_t t, std::uint64_t type, std::uint64_t* props);

// The properties object (of kind) of a chart's block type, its record opened
// for writing and at least end bytes long: the chart's block type is created
// when it has none, properties of the other family (otherKind) are deleted
// and the family's are created when missing. Answers 0 or the call's failure
// word (locations 2 to 11).
std::uint64_t destPropsForWrite(Call& c, std::uint64_t chart, std::uint16_t kind, std::uint16_t otherKind,
                                DestPropsCreate create, std::size_t end, void** record);

// The record of a chart's properties object of kind, at least end bytes
// long; a null *record when the chart has no block type or its type no
// properties. Answers 0 or the call's failure word (locations 2 to 8).
std::uint64_t destPropsForRead(Call& c, std::uint64_t chart, std::uint16_t kind, std::size_t end,
                               const void** record);

// A caller's text stored in a fixed-width field: at most width characters,
// brought to the width on a copy (the whole width stays text).
void destPropsText(void* record, const rec::Text& field, const char* text);

}  // namespace talvex
