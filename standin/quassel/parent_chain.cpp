// An object's chain of parents over one link kind, read in one store call.
#include <quassel.h>
#include <quassel/parent_chain.h>

#include <talvex/results.h>

#include "../common/inject.h"
#include "answer.h"
#include "control.h"
#include "store.h"

using talvex::quassel::Object;
using talvex::quassel::store;

namespace {

enum : std::int32_t { F_PARENT_CHAIN = 0xF0120 };

std::uint64_t answer(std::uint32_t id) { return talvex::quassel::answer(id, F_PARENT_CHAIN); }

}  // namespace

extern "C" uint64_t tms_ParentChainGet(uint16_t t, uint16_t link, uint64_t from, uint16_t stopKind1,
                                       uint16_t stopKind2, TmsChainLevel* levels, uint32_t max, uint32_t* count) {
  QUASSEL_INJECT("tms_ParentChainGet", F_PARENT_CHAIN);
  if (count) *count = 0;
  const auto& s = store();
  if (std::uint32_t e = s.checkRead(t)) return answer(e);
  if (!levels || !count || max == 0) return answer(TMS_BAD_ARGUMENT);
  std::uint32_t n = 0;
  std::uint64_t id = from;
  while (n < max) {
    // Links of objects that are no longer live still lead up, as
    // tms_PcLinkParentGet's do.
    const auto* node = s.node(link, id);
    if (!node || !node->parent) break;
    id = node->parent;
    TmsChainLevel& level = levels[n++];
    const Object* o = s.find(id);
    level.id = id;
    level.kind = o ? o->kind : 0;
    level.record = o ? o->record.data() : nullptr;
    level.size = o ? static_cast<std::uint32_t>(o->record.size()) : 0;
    if (level.kind && (level.kind == stopKind1 || level.kind == stopKind2)) break;
  }
  *count = n;
  // A chain cut short by a part of the store that could not be built.
  return talvex::quassel::damageOr0(F_PARENT_CHAIN);
}
