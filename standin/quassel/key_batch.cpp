// A filtered key walk taken several entries per call: the entries a reader
// delivers one per call of its own, found in one pass over the list.
#include <quassel.h>
#include <quassel/key_batch.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include "answer.h"
#include "binary_keys.h"
#include "store.h"

namespace talvex::quassel::key_batch {
namespace {

enum : std::int32_t { F_KEY_BATCH = 0xF0A60 };
constexpr std::uint32_t kMaxBatch = TMS_KEY_BATCH_MAX;

// A cursor: [0..7] the id it stands on, [8] state (0 unset, 1 walking,
// 2 ended), [9] key length, [10..] key text, as the store's key walks keep it.
void cursorSet(std::uint8_t* c, std::uint8_t state, std::string_view key, std::uint64_t id) {
  static_assert(10 + TMS_KEY_MAX <= TMS_KEY_CURSOR);
  const std::size_t n = std::min<std::size_t>(key.size(), TMS_KEY_MAX);
  std::memset(c, 0, TMS_KEY_CURSOR);
  std::memcpy(c, &id, 8);
  c[8] = state;
  c[9] = static_cast<std::uint8_t>(n);
  if (n) std::memcpy(c + 10, key.data(), n);  // an ended cursor has no text (and no pointer to it)
}

// True when entry is key itself or a two-part key of that text.
bool keyStarts(std::string_view entry, std::string_view key) {
  if (entry.compare(0, key.size(), key) != 0) return false;
  return entry.size() == key.size() ||
         (entry[key.size()] == TMS_KEY_SEP && key.find(TMS_KEY_SEP) == std::string_view::npos);
}

// Asks the walk's filter about an object: true when the walk passes over it.
// A filter that failed stops the walk: *failure gets its error id.
bool passOver(TmsFilter filter, std::uint16_t t, std::uint64_t id, std::uint32_t* failure) {
  if (!filter || *failure) return false;
  std::int32_t a = filter(t, id);
  if (a < 0) {
    *failure = static_cast<std::uint32_t>(-static_cast<std::int64_t>(a));
    return false;
  }
  return a == TMS_FILTER_SKIP;
}

}  // namespace
}  // namespace talvex::quassel::key_batch

extern "C" {

uint64_t tms_KeyBatchWithFilter(uint16_t t, int32_t mode, uint64_t owner, uint16_t keyKind, const char* key,
                                TmsFilter filter, const void* from, void* cursors, uint64_t* ids, uint16_t* kinds,
                                uint32_t max, uint32_t* count) {
  using namespace talvex::quassel;
  namespace kb = talvex::quassel::key_batch;
  QUASSEL_INJECT("tms_KeyBatchWithFilter", kb::F_KEY_BATCH);
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return answer(e, kb::F_KEY_BATCH);
  if (!cursors || !ids || !kinds || !count || max == 0 || max > kb::kMaxBatch || (mode != MODE_FIRST && mode != MODE_NEXT) ||
      (mode == MODE_NEXT && !from))
    return answer(TMS_BAD_ARGUMENT, kb::F_KEY_BATCH);
  *count = 0;
  auto* out = static_cast<std::uint8_t*>(cursors);
  const std::uint64_t filed = keyOwnerFor(keyKind, owner);
  const KeyList* l = s.keys(filed, keyKind);
  KeyList::const_iterator it;
  if (mode == MODE_FIRST) {
    if (!s.find(filed)) return answer(RES_NOT_FOUND, kb::F_KEY_BATCH);
    // A binary key names no start: its walk begins at the first entry.
    std::string k;
    if (keyKind != KK_Q2_BP_ID && key) k.assign(key, strnlen(key, TMS_KEY_MAX + 1));
    if (k.size() > TMS_KEY_MAX) return answer(TMS_KEY_TOO_LONG, kb::F_KEY_BATCH);
    if (!k.empty()) {
      it = l ? l->lower_bound(k, 0) : KeyList::const_iterator{};
      if (!l || it == l->end() || !kb::keyStarts(it->key(), k)) {
        kb::cursorSet(out, 2, {}, 0);
        return answer(TMS_KEY_NOT_FOUND, kb::F_KEY_BATCH);
      }
    } else {
      it = l ? l->begin() : KeyList::const_iterator{};
    }
  } else {
    const auto* c = static_cast<const std::uint8_t*>(from);
    if (c[8] == 2) return answer(TMS_KEY_END, kb::F_KEY_BATCH);
    if (c[8] != 1) return answer(TMS_BAD_CURSOR, kb::F_KEY_BATCH);
    if (!l) {
      // No list (yet): the cursor keeps its place, as a key walk's does.
      std::memmove(out, c, TMS_KEY_CURSOR);
      return answer(TMS_KEY_END, kb::F_KEY_BATCH);
    }
    std::uint64_t id;
    std::memcpy(&id, c, 8);
    const std::string_view at(reinterpret_cast<const char*>(c + 10), std::min<std::size_t>(c[9], TMS_KEY_MAX));
    it = l->upper_bound(at, id);
  }
  // The batch is found first and written only when the whole pass went
  // well: a failed call leaves the caller's cursors as they were.
  KeyList::const_iterator found[kb::kMaxBatch];
  std::uint32_t failure = 0;
  std::uint32_t n = 0;
  if (l) {
    // The object two entries on, which the filter reads next but one: asked
    // of the processor now, so that a walk over a large store does not wait
    // for each in turn.
    auto ahead = it;
    for (int i = 0; i < 2 && ahead != l->end(); ++i) ++ahead;
    for (; it != l->end(); ++it) {
      if (ahead != l->end()) {
        s.loadPrefetch(ahead->id());
        ++ahead;
      }
      if (kb::passOver(filter, t, it->id(), &failure)) continue;
      if (failure) return word(failure, kb::F_KEY_BATCH, 2);
      if (n == max) break;  // the first entry after the batch: there is more
      found[n++] = it;
    }
  }
  if (n == 0) {
    kb::cursorSet(out, 2, {}, 0);
    return answer(TMS_KEY_END, kb::F_KEY_BATCH);
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    ids[i] = found[i]->id();
    const Object* o = s.find(ids[i]);
    kinds[i] = o ? o->kind : s.deletedKind(ids[i]);
    kb::cursorSet(out + std::size_t(i) * TMS_KEY_CURSOR, 1, found[i]->key(), found[i]->id());
  }
  *count = n;
  return l && it != l->end() ? 0 : answer(TMS_KEY_LAST, kb::F_KEY_BATCH);
}

}  // extern "C"
