// Fixture builders for SFC charts: a new SFC chart with its main sequence, the
// topology elements the server adds after an element, a sequence trigger, and
// a readable picture of a sequence's topology taken through sfc_TopographyGet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tvtest {

// A new SFC chart (made by gl_ChartCreate) and its main sequence: start step,
// transition, end step.
struct SfcChart {
  std::uint64_t chart = 0, body = 0, sequence = 0, start = 0, transition = 0, end = 0;
};
SfcChart makeSfcChart(std::uint64_t cpu, const char* name);

// Elements made by the server after an element of a sequence (0: at its
// beginning), each in a transaction of its own.
std::uint64_t addStep(std::uint64_t sequence, std::uint64_t after);
std::uint64_t addTransition(std::uint64_t sequence, std::uint64_t after);
std::uint64_t addLoop(std::uint64_t sequence, std::uint64_t after, std::uint16_t branches = 1);
std::uint64_t addSimultaneous(std::uint64_t sequence, std::uint64_t after, std::uint16_t branches = 2);
std::uint64_t addSelective(std::uint64_t sequence, std::uint64_t after, std::uint16_t branches = 2);
// A jump after an element, aimed at target (0: none).
std::uint64_t addJump(std::uint64_t sequence, std::uint64_t after, std::uint64_t target);
// The trigger of a named sequence, with a name.
std::uint64_t addTrigger(std::uint64_t sequence, const char* name);
// The topology children of a sequence, branch or branch element, in order.
std::vector<std::uint64_t> elementsOf(std::uint64_t parent);

// The topology below a sequence (or branch element) as text, read through
// sfc_TopographyGet: "<" start step, ">" end step, "S" other steps, "T"
// transitions, each branch in brackets; branch elements as SIM[...], SEL[...],
// LOOP[...], JUMP[...] around their branches: "< T SIM[(S) (S)] T >"; a
// top-level sequence started from its body as SEQ[...].
// Elements are separated by blanks.
std::string shape(std::uint64_t parent);

}  // namespace tvtest
