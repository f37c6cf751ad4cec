// What the pin writers and the interface-item writers share: the attribute
// records and their storage, and the checks and making of connections.
#pragma once

#include <cstdint>

#include "morrin/core/connection_records.h"  // connected

namespace talvex::morrin {

// Checks a ParaAttrSetRecord (and, for interface items, its extension):
// 0, SRV_ATTR_RANGE, SRV_ATTR_TOO_LARGE (items: SRV_ATTR_RANGE) or
// SRV_ATTR_TEXT_TOO_LONG. nothing gets whether no set field is given.
std::uint32_t attrCheck(const void* record, bool item, bool* nothing);
// Stores the attributes the record sets (second slots of 13 and 14 when
// notify is 1) and ext1 .. ext6 when ext is given.
std::uint32_t attrApply(std::uint16_t t, std::uint64_t para, const void* record, std::int32_t notify, const void* ext);
// The stored attributes as a ParaAttrSetRecord (608 bytes, cleared first).
std::uint32_t attrRead(std::uint16_t t, std::uint64_t para, void* record);

// The checks of a connection of a kind from source to sink (the codes of
// srv_ParaConnectSet).
std::uint32_t connectCheck(std::uint16_t t, std::int32_t kind, std::uint64_t sink, std::uint64_t source);
// Makes an interface assignment (checked before) of a connection type.
std::uint32_t assign(std::uint16_t t, std::uint64_t sink, std::uint64_t source, std::uint8_t type,
                     std::uint64_t* connection);

}  // namespace talvex::morrin
