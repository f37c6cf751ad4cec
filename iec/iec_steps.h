// Steps the IEC view's readers share: the answers of the store's walks, the
// selections of the iterators, and the words of workers that run inside an
// export's frame.
#pragma once

#include <cstdint>
#include <cstddef>
#include <initializer_list>

#include <morrin.h>
#include <quassel.h>
#include <talvex/iec.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include "gl_error.h"

namespace talvex::iec {

// Where the readers refuse a null pointer they would use.
inline constexpr std::uint16_t kNullAt = 90;

// What one step of a walk of the store answered.
enum class Got { Item, Last, None, Failed };

// A link walk: 0 a child, 165 the last child, 35 no (more) child.
inline Got linkGot(std::uint64_t r) {
  switch (errorId(r)) {
    case TMS_LINK_CHILD: return Got::Item;
    case TMS_LINK_LAST: return Got::Last;
    case TMS_LINK_NONE: return Got::None;
    default: return Got::Failed;
  }
}

// A key walk: 0 an item, 22 the last item, 21 or 29 no (more) item.
inline Got keyGot(std::uint64_t r) {
  switch (errorId(r)) {
    case TMS_KEY_ITEM: return Got::Item;
    case TMS_KEY_LAST: return Got::Last;
    case TMS_KEY_NOT_FOUND:
    case TMS_KEY_END: return Got::None;
    default: return Got::Failed;
  }
}

// One accepted selection of an iterator: its filter and the IEC kind it
// presets (kNoPreset: the kind is asked per item).
inline constexpr std::int32_t kNoPreset = -1;
struct Selection {
  std::int32_t value;
  TmsFilter filter;
  std::int32_t preset;
};

// The entry of a selection in an iterator's table, or null when the iterator
// does not accept it.
template <std::size_t N>
const Selection* choose(const Selection (&accepted)[N], std::int32_t value) {
  for (const Selection& s : accepted)
    if (s.value == value) return &s;
  return nullptr;
}

// The result word of a worker that records its own result under fid.
inline std::uint64_t word(std::uint32_t code, std::uint16_t location, std::int32_t fid) {
  std::uint64_t w = 0;
  rms_ResultSet(code, location, fid, &w);
  return w;
}
// A worker's word for a callee's failure: the callee's word, the location added.
inline std::uint64_t calleeWord(std::uint64_t callee, std::uint16_t location, std::int32_t fid) {
  std::uint64_t w = callee;
  rms_ResultSet(RES_CALLEE_FAILED, location, fid, &w);
  return w;
}

}  // namespace talvex::iec
