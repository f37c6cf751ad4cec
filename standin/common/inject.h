// Failure injection for the platform libraries' test control interfaces.
//
// A test arms "fail the N-th call of function F with error id E"; the platform
// function asks hit(F) at its entry and, when armed, answers a result word with
// that error id instead of doing its work.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>

namespace talvex::standin {

class FailureInjector {
 public:
  FailureInjector() = default;
  // *active (when given) is kept true while a call is armed or calls are
  // counted and false otherwise, so that a library's functions can test one
  // flag of their own at entry and ask hit() only when it is set.
  explicit FailureInjector(bool* active) : active_(active) {}

  // The nth call (1 = the next one) of fn from now on fails with errorId.
  void arm(const char* fn, int nth, std::uint32_t errorId) {
    if (!fn || nth < 1) return;
    armed_[fn] = Shot{nth, errorId};
    noteActive();
  }
  void clear() {
    armed_.clear();
    noteActive();
  }
  // While counting, every call of every function is counted by name.
  void count(bool on) {
    counting_ = on;
    counts_.clear();
    noteActive();
  }
  // "name count" lines, by name.
  const std::string& counts() {
    std::map<std::string, std::uint64_t> sorted(counts_.begin(), counts_.end());
    countText_.clear();
    for (const auto& [name, n] : sorted) countText_ += name + " " + std::to_string(n) + "\n";
    return countText_;
  }
  // Counts a call of fn; answers the error id to fail with, or 0. Every
  // platform call asks, so the common case (nothing armed, no counting) is
  // a test inline and the rest stays out of line.
  std::uint32_t hit(const char* fn) {
    if (!counting_ && armed_.empty()) return 0;
    return counted(fn);
  }

 private:
  __attribute__((noinline)) std::uint32_t counted(const char* fn) {
    if (counting_) ++counts_[fn];
    if (armed_.empty()) return 0;
    auto it = armed_.find(fn);
    if (it == armed_.end()) return 0;
    if (--it->second.remaining > 0) return 0;
    std::uint32_t id = it->second.errorId;
    armed_.erase(it);
    noteActive();
    return id;
  }

  void noteActive() {
    if (active_) *active_ = counting_ || !armed_.empty();
  }

  struct Shot {
    int remaining;
    std::uint32_t errorId;
  };
  std::unordered_map<std::string, Shot> armed_;
  bool counting_ = false;
  std::unordered_map<std::string, std::uint64_t> counts_;
  std::string countText_;
  bool* active_ = nullptr;
};

}  // namespace talvex::standin
