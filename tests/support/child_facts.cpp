/*
 * Builds the query for a store step that hands back a child's facts, and walks one body with it. A
 * test takes the query from blockStepQuery, adds the parts it looks at, and gives it to
 * blockFacts, which passes the same query to each step.
 */
#include "support/child_facts.h"

#include <morrin.h>
#include <quassel.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/jix_body.h>

namespace tvtest {

TmsChildQuery blockStepQuery() {
  TmsChildQuery q{};
  q.kinds[0] = OK_BLOCK;
  q.kinds[1] = OK_JIX_BODY;
  q.sizes[0] = static_cast<std::uint32_t>(talvex::rec::block::kSize);
  q.sizes[1] = static_cast<std::uint32_t>(talvex::rec::jix_body::kSize);
  q.counted = TMS_FACT_LINK_NONE;
  q.checked = TMS_FACT_LINK_NONE;
  q.refOffset = static_cast<std::uint32_t>(talvex::rec::block::blockTypeId.off);
  q.refKind = OK_BLOCK_TYPE;
  q.refSize = static_cast<std::uint32_t>(talvex::rec::block_type::kSize);
  return q;
}

std::vector<TmsChildFacts> blockFacts(std::uint16_t t, std::uint64_t body, const TmsChildQuery& q) {
  std::vector<TmsChildFacts> got;
  std::uint8_t cursor[16] = {};
  for (int mode = MODE_FIRST;; mode = MODE_NEXT) {
    TmsChildFacts f;
    const std::uint32_t e =
        rms_ErrorIdGet(tms_PcLinkNextWithFacts(t, mode, LK_CONTENT, body, srv_NoFilter, cursor, &q, &f));
    // The loop goes on past a last child and ends only at a step with some other result, which an
    // error gives too.
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) break;
    if (f.kind == OK_BLOCK) got.push_back(f);
  }
  return got;
}

}  // namespace tvtest
