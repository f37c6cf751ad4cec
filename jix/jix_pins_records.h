// Filling the server's parameter write records from the caller's records.
#pragma once

#include <cstdint>

#include <talvex/jix_records.h>

namespace talvex::jix {

// Which writer fills a ParaAttrSetRecord from an InParaAttrAll: each copies
// its own set of attributes.
enum class AttrWriter {
  ParaAttrSetAll,      // 1 to 16; second slots of 13 and 14 when notify is 1; comment as given
  ItemInsert,          // 1 to 10, 13 to 16; comment normalised to 81 when setComment is not 0
  ItemAttributesSet,   // 1 to 14; comment normalised to 81 when setComment is not 0
};

// Fills a zeroed ParaAttrSetRecord (608 bytes). Text fields are copied whole;
// the server refuses a text that does not end inside its field.
void fillAttrRecord(const InParaAttrAll& in, void* record, AttrWriter writer, std::int32_t notify);
// Fills a zeroed ParaAttrExtRecord (56 bytes) from ext1 .. ext6.
void fillExtRecord(const InParaAttrAll& in, void* ext);

}  // namespace talvex::jix
