// Dorvaun: the host's counted strings. A CBstr owns a copy of a text of any
// length (its length is kept with it, so it may hold zero bytes); the texts of
// automation objects (bostrel.h) are handed out as CBstr values.
#pragma once

#ifdef __cplusplus

#include <cstddef>
#include <cstdint>

#include "bostrel.h"

class CBstr {
 public:
  CBstr();
  explicit CBstr(const char* text);
  CBstr(const CBstr& other);
  CBstr& operator=(const CBstr& other);
  ~CBstr();

  // Replaces the text by length bytes of text (null: empty).
  void Assign(const char* text, std::size_t length);
  void Empty();
  std::size_t Length() const;
  // The text, terminated ("" when empty).
  const char* Text() const;
  // Copies at most max bytes into destination (max + 1 bytes) without cutting
  // a character of the process's multibyte code page in two, and terminates
  // it; answers the bytes copied.
  std::size_t CopyTo(char* destination, std::size_t max) const;
  // Replaces the text by the printf-style formatting of the arguments; the
  // text is left empty when the formatting fails.
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  char* data_ = nullptr;  // length (size_t), then the bytes and a zero
};

// An object's name and string attribute as counted strings: 0, or -1 when the
// object is not live or has no such attribute (the string is then empty).
int32_t AUTGetName(AUTOBJECT object, CBstr& name);
int32_t AUTGetStringAttribute(AUTOBJECT object, int32_t attribute, CBstr& value);

#endif
