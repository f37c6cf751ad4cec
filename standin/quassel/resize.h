// A change the store makes for the server beside the tms_ functions: a record
// that grows or shrinks (texts of variable length kept after a record's fixed
// fields).
#pragma once

#include <cstdint>

extern "C" {
// Gives an object's record a new size (at least 2 bytes; new bytes zero),
// journaled like any write. Addresses of the record handed out before are
// stale afterwards. Answers 0 or the store's error id (a read transaction,
// an unknown object).
std::uint32_t quassel_ext_RecordResize(std::uint16_t t, std::uint64_t id, std::uint32_t size);
}
