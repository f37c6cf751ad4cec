/*
 * Gives a key its stored text and the object it is filed under; both functions pass kinds that are
 * not binary through unconverted.
 */
#include "binary_keys.h"

#include <quassel.h>

#include <cstring>

#include <talvex/kinds.h>

#include "store.h"

namespace talvex::quassel {

namespace {
constexpr std::size_t kBinaryKeyBytes = 8;
}  // namespace

std::string keyTextFor(std::uint16_t keyKind, const char* key) {
  if (!key) return std::string();
  if (!binaryKeyKind(keyKind)) return std::string(key, strnlen(key, TMS_KEY_MAX + 1));
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::size_t i = 0; i < kBinaryKeyBytes; ++i) {
    // Unsigned first, so that a byte such as 0xAF indexes digits 10 and 15 ("AF") instead of going
    // negative.
    const auto b = static_cast<std::uint8_t>(key[i]);
    text += kDigits[b >> 4];
    text += kDigits[b & 0x0F];
  }
  return text;
}

std::uint64_t keyOwnerFor(std::uint16_t keyKind, std::uint64_t owner) {
  if (!binaryKeyKind(keyKind)) return owner;
  const Store& s = store();
  for (const Object* o = s.find(owner); o; o = o->owner ? s.find(o->owner) : nullptr) {
    if (o->kind == OK_PROGRAM) return o->id;
    if (o->kind == OK_CPU) {
      const std::uint64_t program = s.inverse(ILK_REPLICATION, o->id);
      // A CPU with no replication ends the climb with the owner given, not the CPU.
      return program ? program : owner;
    }
  }
  return owner;
}

}  // namespace talvex::quassel
