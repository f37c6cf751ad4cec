// The library's exception classes. Header-only and exported, so that a client
// that grows a DlVector in its own code raises and catches the same types.
#pragma once

#include <cstdint>
#include <cstdio>

namespace talvex {

#define TALVEX_EXCEPTION __attribute__((visibility("default")))

// Exception base: the base name of the raising source file (the part after
// its last '/', '\' or ':') and the line as decimal text.
class TALVEX_EXCEPTION DLErrorBase {
 public:
  DLErrorBase(const char* file, int line) {
    const char* base = file ? file : "";
    for (const char* p = base; *p; ++p)
      if (*p == '/' || *p == '\\' || *p == ':') base = p + 1;
    std::snprintf(file_, sizeof file_, "%s", base);  // cut, never overrun
    std::snprintf(line_, sizeof line_, "%d", line);
  }
  virtual const char* Name() const = 0;
  const char* File() const { return file_; }
  int Line() const {
    int v = 0;
    std::sscanf(line_, "%d", &v);
    return v;
  }

 protected:
  ~DLErrorBase() = default;  // never deleted through the base

 private:
  char file_[200];
  char line_[12];
};

// Raised by the containers and allocators: 1 an allocation failed, 2 a removal
// reaches past the end, 3 an index is out of range.
class TALVEX_EXCEPTION DLGlobalError final : public DLErrorBase {
 public:
  DLGlobalError(const char* file, int line, std::int32_t value) : DLErrorBase(file, line), value_(value) {}
  const char* Name() const override { return "DLGlobalError"; }
  std::int32_t Value() const { return value_; }

 private:
  std::int32_t value_;
};

}  // namespace talvex
