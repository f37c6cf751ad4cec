// Shared by the module's sources: the call log and the result words.
#pragma once

#include <cstdint>
#include <string>

// Appends one line to the call log.
__attribute__((visibility("hidden"))) void tolvaneLogCall(const char* line);
__attribute__((visibility("hidden"))) std::string& tolvaneCallLog();

namespace tolvane_model {
// A result word with a code: class 20 for a failure, facility 0x805.
constexpr std::uint32_t word(std::uint32_t code) { return (0x805u << 20) | (code ? (20u << 13) : 0u) | code; }
}  // namespace tolvane_model
