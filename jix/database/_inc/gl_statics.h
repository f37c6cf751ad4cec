// Static objects the library constructs at load and destroys at unload, apart
// from the trace channels (es_log.h).
#pragma once

#include <cstdint>

#include "OrderedIndex.h"

namespace talvex {

// The id of the window message "AUT_NOTIFY_MESSAGE", registered at load. The
// library itself does not use it.
extern std::uint32_t autNotifyMessage;

// The two id sets of the SCD check, empty from load; their trees are freed at
// unload.
extern OrderedIndexScd scdCheckIndexA;
extern OrderedIndexScd scdCheckIndexB;

}  // namespace talvex
