// Dorvaun's counted strings and the counted-string forms of the automation
// model's text readers.
#include <dorvaun.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>

namespace {

// Stores each string as one malloc block: a size_t length, the text bytes, then a closing zero,
// with data_ pointing at the length. A null data_ reads as the empty string. Assign builds every
// new block; copying, formatting and the two AUT readers all go through it. The readers adapt
// calls that fill a fixed buffer by retrying with larger ones.
std::size_t lengthOf(const char* data) {
  std::size_t n = 0;
  if (data) std::memcpy(&n, data, sizeof n);
  return n;
}

// Reads a text of unknown length through a buffer reader that answers -1
// when it does not fit: the buffer grows until it fits or the text is absent.
template <typename Reader>
int32_t readGrowing(Reader read, CBstr& out) {
  out.Empty();
  // Sizes double from 256 to 1048576 bytes. The reader's -1 does not tell a short buffer from an
  // absent text, so an absent one takes all 13 tries. A 300-byte name fails at 256 and fits at
  // 512.
  for (std::size_t size = 256; size <= (std::size_t{1} << 20); size *= 2) {
    char* buffer = static_cast<char*>(std::malloc(size));
    if (!buffer) return -1;
    std::int32_t n = read(buffer, static_cast<std::int32_t>(size));
    if (n >= 0) out.Assign(buffer, static_cast<std::size_t>(n));
    std::free(buffer);
    if (n >= 0) return 0;
  }
  return -1;
}

}  // namespace

CBstr::CBstr() = default;

CBstr::CBstr(const char* text) { Assign(text, text ? std::strlen(text) : 0); }

CBstr::CBstr(const CBstr& other) { Assign(other.Text(), other.Length()); }

CBstr& CBstr::operator=(const CBstr& other) {
  if (this != &other) Assign(other.Text(), other.Length());
  return *this;
}

CBstr::~CBstr() { Empty(); }

void CBstr::Assign(const char* text, std::size_t length) {
  if (!text) length = 0;
  char* data = static_cast<char*>(std::malloc(sizeof(std::size_t) + length + 1));
  if (!data) throw std::bad_alloc();
  std::memcpy(data, &length, sizeof length);
  if (length) std::memcpy(data + sizeof length, text, length);
  data[sizeof length + length] = '\0';
  // The old block goes only after the copy, so text may point into it, and a failed allocation
  // leaves the old value in place.
  Empty();
  data_ = data;
}

void CBstr::Empty() {
  std::free(data_);
  data_ = nullptr;
}

std::size_t CBstr::Length() const { return lengthOf(data_); }

const char* CBstr::Text() const { return data_ ? data_ + sizeof(std::size_t) : ""; }

std::size_t CBstr::CopyTo(char* destination, std::size_t max) const {
  if (!destination) return 0;
  const char* text = Text();
  std::size_t length = Length(), copied = 0;
  std::mbstate_t state{};
  while (copied < length) {
    std::size_t n = std::mbrlen(text + copied, length - copied, &state);
    if (n == 0 || n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) {
      n = 1;  // a zero byte or a byte of no character: taken alone
      state = std::mbstate_t{};
    }
    // Stops before a character that would cross max, so none is split: two 2-byte characters with
    // max 3 give 2 bytes. The closing zero comes on top, so destination needs max + 1 bytes.
    if (copied + n > max) break;
    copied += n;
  }
  std::memcpy(destination, text, copied);
  destination[copied] = '\0';
  return copied;
}

int32_t AUTGetName(AUTOBJECT object, CBstr& name) {
  return readGrowing([object](char* b, std::int32_t size) { return AUTGetName(object, b, size); }, name);
}

int32_t AUTGetStringAttribute(AUTOBJECT object, int32_t attribute, CBstr& value) {
  return readGrowing(
      [object, attribute](char* b, std::int32_t size) { return AUTGetStringAttribute(object, attribute, b, size); },
      value);
}

void CBstr::Format(const char* format, ...) {
  Empty();
  if (!format) return;
  va_list args;
  va_start(args, format);
  // The measuring pass uses up args; the writing pass needs its own copy.
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (n > 0) {
    char* buffer = static_cast<char*>(std::malloc(static_cast<std::size_t>(n) + 1));
    if (buffer && std::vsnprintf(buffer, static_cast<std::size_t>(n) + 1, format, again) == n)
      Assign(buffer, static_cast<std::size_t>(n));
    std::free(buffer);
  }
  va_end(again);
}
