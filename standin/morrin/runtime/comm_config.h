// The communication configuration that follows the inter-controller
// connections of a program (comm_config.cpp).
#pragma once

#include <cstdint>

namespace talvex::morrin {

// Brings the communication configuration of the programs two objects belong
// to (other may be 0) in line with their inter-controller connection ends:
// each end with a live partner end hangs under the communication object of
// the task that first runs its block, in the configuration paired with the
// partner's program (made in pairs when missing); an end whose block runs in
// no task yet, or whose partner is gone, stays where it is. An object that
// lost its last end goes, a pair of configurations goes when neither holds an
// object any more, and a program's master DB (SRV_Y5_MASTER_DB_KIND, made for
// its configurations) with its last configuration. The configurations that
// changed then get their DBs, directions, flags, numbers and mappings laid
// out afresh, and the OBs of the programs whose communication objects changed
// their marks (Y5ObRecord +75 and +76); a record is written only where it
// changes. Answers 0 or the
// failure of the store or server call that failed; 0 for an object of no
// program.
std::uint32_t commConfigFollow(std::uint16_t t, std::uint64_t object, std::uint64_t other = 0);

// Takes an inter-controller connection end that is about to be deleted out of
// its communication object, then lets the configuration of its program and
// of its partner's follow without it.
std::uint32_t commConfigEndLeave(std::uint16_t t, std::uint64_t end);

}  // namespace talvex::morrin
