// The check of an id that must name a live object: the id of a deleted
// object (its kind is still known) or one never handed out names nothing.
#pragma once

#include <cstdint>

#include "gl_error.h"

namespace talvex {

// 0 when id names a live object. Otherwise the call ends: with code at
// location when no object has the id (deleted, never made, or 0), or as the
// failed look-up's callee failure at location.
std::uint64_t refuseStale(Call& c, std::uint64_t id, std::uint32_t code, std::uint16_t location);

// 0 when id names a live object. Otherwise the call ends with the store's own
// answer to a read of it at location: the deleted kind's code for an object
// that was deleted, RES_NOT_FOUND for an id never handed out (or 0).
std::uint64_t refuseGone(Call& c, std::uint64_t id, std::uint16_t location);

// 0 unless id names an object that was deleted (the store still knows its
// kind); then as refuseGone. An id never handed out passes, for the caller's
// own check of the kind to refuse as before.
std::uint64_t refuseDeleted(Call& c, std::uint64_t id, std::uint16_t location);

}  // namespace talvex
