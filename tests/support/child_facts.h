// The store step of a chart walk as the tests drive it: the query of the
// blocks and a walk of one body that keeps what each block step handed back.
#pragma once

#include <cstdint>
#include <vector>

#include <quassel/child_facts.h>

namespace tvtest {

// A query for blocks (their records, their block type's record) and nested
// Jix bodies' records; no list counted or checked, no parent, no keys. A
// test adds the parts it looks at.
TmsChildQuery blockStepQuery();

// The facts of the blocks of a body (no filter), in walk order, until the
// walk ends or a step fails.
std::vector<TmsChildFacts> blockFacts(std::uint16_t t, std::uint64_t body, const TmsChildQuery& q);

}  // namespace tvtest
