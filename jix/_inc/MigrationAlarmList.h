// The alarm list that the control-module migration collects: one element per
// alarm with its name, its message text and three integers. The migration
// keeps it as a function-local static, so its destructor runs at unload and
// frees every text and then the element array.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace talvex {

struct AlarmInfo {
  char* name;
  char* text;
  std::int32_t values[3];
};

class MigrationAlarmList {
 public:
  MigrationAlarmList() = default;
  MigrationAlarmList(const MigrationAlarmList&) = delete;
  MigrationAlarmList& operator=(const MigrationAlarmList&) = delete;
  ~MigrationAlarmList() { Clear(); }

  // Appends a copy of name and text; false (nothing added) when memory runs out.
  bool Add(const char* name, const char* text, std::int32_t a, std::int32_t b, std::int32_t c) {
    char* n = copy(name);
    char* t = copy(text);
    auto* grown = static_cast<AlarmInfo*>(std::realloc(elements_, sizeof(AlarmInfo) * (count_ + 1)));
    if (!n || !t || !grown) {
      std::free(n);
      std::free(t);
      if (grown) elements_ = grown;
      return false;
    }
    elements_ = grown;
    elements_[count_++] = AlarmInfo{n, t, {a, b, c}};
    return true;
  }
  std::int32_t Size() const { return count_; }
  const AlarmInfo& At(std::int32_t i) const { return elements_[i]; }

  // Frees the name and text of each element, then the array.
  void Clear() {
    if (!elements_) return;
    for (std::int32_t i = 0; i < count_; ++i) {
      std::free(elements_[i].name);
      std::free(elements_[i].text);
    }
    std::free(elements_);
    elements_ = nullptr;
    count_ = 0;
  }

 private:
  static char* copy(const char* s) {
    std::size_t n = s ? std::strlen(s) : 0;
    auto* p = static_cast<char*>(std::malloc(n + 1));
    if (p) {
      if (n) std::memcpy(p, s, n);
      p[n] = '\0';
    }
    return p;
  }

  AlarmInfo* elements_ = nullptr;
  std::int32_t count_ = 0;
};

}  // namespace talvex
