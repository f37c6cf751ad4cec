// Helpers of the server's run-sequence files (runseq.cpp, runseq_edit.cpp).
#pragma once

#include <cstdint>

namespace talvex::morrin {

// The program of an object: a program itself, a CPU's replication, else the
// object's representative (0 when it has none).
std::uint32_t programOfGet(std::uint16_t t, std::uint64_t id, std::uint64_t* program);
// What an object runs as: a block or SFC body itself, a chart its body;
// RES_WRONG_KIND for anything else.
std::uint32_t runObjectGet(std::uint16_t t, std::uint64_t object, std::uint64_t* runs);
// The element of an object (a block, SFC body or chart) that stands directly
// in container; 0 when none does.
std::uint32_t elementInGet(std::uint16_t t, std::uint64_t object, std::uint64_t container, std::uint64_t* element);
// Makes the element of runs (a block or SFC body) of program in parent after
// after (parent itself: at the start; 0: at the end), phase 0 and reduction 1.
std::uint32_t elementMake(std::uint16_t t, std::uint64_t runs, std::uint64_t program, std::uint64_t parent,
                          std::uint64_t after, std::uint64_t* element);

#pragma GCC visibility push(hidden)  // shared inside the server library only
// The key text under which a block type's task list files a task (its id in
// 20 digits, key: 24 bytes); answers 0.
std::uint32_t typeTaskKey(std::uint64_t task, char* key);
#pragma GCC visibility pop

}  // namespace talvex::morrin
