// The walk of tms_PcLinkChildLinksGet, shared with the chart walk's step that
// gathers the same ids for the child it has just found.
#pragma once

#include <quassel/child_links.h>

#include <cstdint>

#include <talvex/results.h>

#include "store.h"

namespace talvex::quassel {

// The other end of an inverse link: out of line, since few children have
// one, so that the walk below keeps its registers for the common case.
[[gnu::noinline]] inline std::uint64_t inverseEnd(const Store& s, std::uint16_t kind, std::uint64_t id) {
  return s.inverse(kind, id);
}

// For each child of parent (a live object) over link whose kind is kind (0:
// every child): its own children over childLink, then the other end of its
// inverse link of inverseKind (TMS_LINK_KIND_NONE leaves either out). The
// first capacity ids go to ids; *count gets how many there are in all.
// Answers 0, or RES_DB_INCONSISTENT for a child list that leads to no live
// child (*count then 0).
// Inlined into its two callers: the block walk's step takes it for every
// block, and a call of its own costs a good part of the walk over a block's
// few parameters.
[[gnu::always_inline]] inline std::uint32_t childLinks(const Store& s, const Object* parent, std::uint16_t link,
                                                       std::uint16_t kind, std::uint16_t childLink,
                                                       std::uint16_t inverseKind, std::uint64_t* ids,
                                                       std::uint32_t capacity, std::uint32_t* count) {
  *count = 0;
  std::uint32_t n = 0;
  auto add = [&](std::uint64_t id) {
    if (n < capacity) ids[n] = id;
    ++n;
  };
  const auto* h = parent->head(link);
  for (std::uint64_t c = h ? h->first : 0; c;) {
    const Object* o = s.find(c);
    const auto* node = o ? o->node(link) : nullptr;
    if (!node) return RES_DB_INCONSISTENT;  // a linked child is live and linked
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
          if (!gn) return RES_DB_INCONSISTENT;
          g = gn->next;
        }
    // Every object with an inverse link carries extras
    // that lists its inverse link kinds: the rest need no look-up.
    if (inverseKind != TMS_LINK_KIND_NONE && o->hasExtra)
      if (std::uint64_t other = inverseEnd(s, inverseKind, c)) add(other);
    c = next;
  }
  *count = n;
  return 0;
}

}  // namespace talvex::quassel
