// Keys whose value is binary rather than text: the key kind KK_Q2_BP_ID,
// whose 8-byte key (uint16 0, uint16, int32) begins with two zero bytes that
// a text key would take for its end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <talvex/kinds.h>

namespace talvex::quassel {

// The stored text of a key: for a binary key kind the 16 upper-case hex
// digits of its 8 bytes (fixed width, ordered as the bytes), otherwise the
// text itself (at most TMS_KEY_MAX + 1 bytes read).
std::string keyTextFor(std::uint16_t keyKind, const char* key);
// Whether a key kind keeps its keys as hex digits (keyTextFor converts them);
// the text of any other kind is the key itself, read without a copy.
inline bool binaryKeyKind(std::uint16_t keyKind) { return keyKind == KK_Q2_BP_ID; }

// The object a key is filed under: for a binary key kind the program of the
// owner given (the owner itself when it is a program; a CPU's replication),
// so that a key set through a task or run-sequence element is found through
// its program; otherwise the owner as given.
std::uint64_t keyOwnerFor(std::uint16_t keyKind, std::uint64_t owner);

// tms_KeyDelete of a binary key with the target id 0 removes every entry of
// that key, whatever object it names (21 when there is none).

}  // namespace talvex::quassel
