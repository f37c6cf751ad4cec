// What the children of one object are linked to, gathered in one call.
#include <quassel.h>
#include <quassel/child_links.h>

#include <talvex/results.h>

#include "../common/inject.h"
#include "answer.h"
#include "child_links_walk.h"
#include "control.h"
#include "store.h"

using talvex::quassel::Object;
using talvex::quassel::store;
using talvex::quassel::answer;

namespace {

enum : std::int32_t { F_CHILD_LINKS = 0xF0A01 };

}  // namespace

extern "C" {

uint64_t tms_PcLinkChildLinksGet(uint16_t t, uint16_t link, uint64_t parent, uint16_t kind, uint16_t childLink,
                                 uint16_t inverseKind, uint64_t* ids, uint32_t capacity, uint32_t* count) {
  QUASSEL_INJECT("tms_PcLinkChildLinksGet", F_CHILD_LINKS);
  auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return answer(e, F_CHILD_LINKS);
  // A null ids with capacity 0 is allowed and yields the count alone, from which a caller can size
  // its array.
  if (!count || (!ids && capacity)) return answer(TMS_BAD_ARGUMENT, F_CHILD_LINKS);
  *count = 0;
  const Object* p = s.find(parent);
  if (!p) return answer(RES_NOT_FOUND, F_CHILD_LINKS);
  // With capacity 2 and five ids found, ids gets the first two and *count is 5, so a count above
  // capacity means a cut list. On failure *count stays 0, though ids may already hold entries.
  if (std::uint32_t e = talvex::quassel::childLinks(s, p, link, kind, childLink, inverseKind, ids, capacity, count))
    return answer(e, F_CHILD_LINKS);
  return 0;
}

}  // extern "C"
