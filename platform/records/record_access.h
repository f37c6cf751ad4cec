// Field accessors for stored object records.
//
// A stored record is a byte array handed out by the object store: little-endian,
// unaligned, fixed-width NUL-padded texts, the object kind as uint16 at offset 0.
// Every field is read and written through these accessors (memcpy based), never
// by casting the record to a packed struct.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace talvex::rec {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "stored records are little-endian");

// A number of type T at a fixed offset.
template <typename T>
struct Field {
  std::size_t off;
  static constexpr std::size_t width = sizeof(T);
  T get(const void* rec) const {
    T v;
    std::memcpy(&v, static_cast<const std::uint8_t*>(rec) + off, sizeof v);
    return v;
  }
  void set(void* rec, T v) const { std::memcpy(static_cast<std::uint8_t*>(rec) + off, &v, sizeof v); }
  constexpr std::size_t end() const { return off + sizeof(T); }
};

using U8 = Field<std::uint8_t>;
using U16 = Field<std::uint16_t>;
using U32 = Field<std::uint32_t>;
using U64 = Field<std::uint64_t>;
using I16 = Field<std::int16_t>;
using I32 = Field<std::int32_t>;
using Id = Field<std::uint64_t>;  // object id, 0 = none

// A fixed-width, NUL-padded text. A text that fills its field has no NUL.
struct Text {
  std::size_t off;
  std::size_t width;
  const char* raw(const void* rec) const {
    return reinterpret_cast<const char*>(static_cast<const std::uint8_t*>(rec) + off);
  }
  // Copies the field into out (outSize bytes) and terminates it. Returns false
  // (and still writes a terminated prefix) when outSize < width + 1.
  bool get(const void* rec, char* out, std::size_t outSize) const {
    if (outSize == 0) return false;
    std::size_t n = 0;
    const char* src = raw(rec);
    while (n < width && src[n] != '\0') ++n;
    bool fits = n < outSize;
    if (!fits) n = outSize - 1;
    std::memcpy(out, src, n);
    std::memset(out + n, 0, outSize - n);
    return fits;
  }
  // Length of the stored text (at most width).
  std::size_t length(const void* rec) const {
    const char* src = raw(rec);
    std::size_t n = 0;
    while (n < width && src[n] != '\0') ++n;
    return n;
  }
  // Stores text padded with NULs. Refuses (returns false, no change) a text
  // longer than the field; a null text stores the empty text.
  bool set(void* rec, const char* text) const {
    std::size_t n = text ? std::strlen(text) : 0;
    if (n > width) return false;
    char* dst = reinterpret_cast<char*>(static_cast<std::uint8_t*>(rec) + off);
    if (n) std::memcpy(dst, text, n);
    std::memset(dst + n, 0, width - n);
    return true;
  }
  // Compares the stored text with a terminated text.
  bool equals(const void* rec, const char* text) const {
    std::size_t n = length(rec);
    return text && std::strlen(text) == n && std::memcmp(raw(rec), text, n) == 0;
  }
  constexpr std::size_t end() const { return off + width; }
};

// A 6-byte time stamp: a 32-bit part followed by a 16-bit part, copied whole.
struct Stamp {
  std::size_t off;
  static constexpr std::size_t width = 6;
  void get(const void* rec, void* out6) const {
    std::memcpy(out6, static_cast<const std::uint8_t*>(rec) + off, 6);
  }
  void set(void* rec, const void* in6) const {
    std::memcpy(static_cast<std::uint8_t*>(rec) + off, in6, 6);
  }
  constexpr std::size_t end() const { return off + 6; }
};

// Raw bytes copied whole (paths, opaque blocks).
struct Bytes {
  std::size_t off;
  std::size_t width;
  const std::uint8_t* get(const void* rec) const { return static_cast<const std::uint8_t*>(rec) + off; }
  std::uint8_t* at(void* rec) const { return static_cast<std::uint8_t*>(rec) + off; }
  constexpr std::size_t end() const { return off + width; }
};

// Every record begins with its object kind.
inline constexpr U16 kind{0};

// Rounds a record's largest field end up to a multiple of 8.
constexpr std::size_t roundSize(std::size_t end) { return (end + 7) / 8 * 8; }

}  // namespace talvex::rec
