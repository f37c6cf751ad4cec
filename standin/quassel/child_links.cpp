// What the children of one object are linked to, gathered in one call.
#include <quassel.h>
#include <quassel/child_links.h>

#include <talvex/results.h>

#include "../common/inject.h"
#include "answer.h"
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
  if (!count || (!ids && capacity)) return answer(TMS_BAD_ARGUMENT, F_CHILD_LINKS);
  *count = 0;
  if (!s.find(parent)) return answer(RES_NOT_FOUND, F_CHILD_LINKS);
  std::uint32_t n = 0;
  auto add = [&](std::uint64_t id) {
    if (n < capacity) ids[n] = id;
    ++n;
  };
  const auto* h = s.head(link, parent);
  for (std::uint64_t c = h ? h->first : 0; c;) {
    const Object* o = s.find(c);
    const auto* node = o ? o->node(link) : nullptr;
    if (!node) return answer(RES_DB_INCONSISTENT, F_CHILD_LINKS);  // a linked child is live and linked
    const std::uint64_t next = node->next;
    if (kind && o->kind != kind) {
      c = next;
      continue;
    }
    if (childLink != TMS_LINK_KIND_NONE)
      if (const auto* ch = o->head(childLink))
        for (std::uint64_t g = ch->first; g;) {
          add(g);
          const auto* gn = s.node(childLink, g);
          if (!gn) return answer(RES_DB_INCONSISTENT, F_CHILD_LINKS);
          g = gn->next;
        }
    // Every object with an inverse link carries the side table of extras
    // that lists its inverse link kinds: the rest need no look-up.
    if (inverseKind != TMS_LINK_KIND_NONE && o->hasExtra)
      if (std::uint64_t other = s.inverse(inverseKind, c)) add(other);
    c = next;
  }
  *count = n;
  return 0;
}

}  // extern "C"
