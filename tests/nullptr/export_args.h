// Arguments for the calls the rows written from the interface headers make
// (handle_rows/): each argument by its declared type and parameter name, so
// that a call gets as far as its work where it can, and only the argument a
// test varies (the handle, an id) can stop it.
#pragma once

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

#include <talvex/talvex.h>

#include "support/null_table.h"

namespace tvtest {

// What a row's call gets: the world's objects and the handle to pass.
struct HandleCall {
  const NullWorld& world;
  TvTransaction handle;
};

inline bool named(const char* name, const char* word) {
  std::string n(name);
  std::string w(word);
  for (char& ch : n) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return n.find(w) != std::string::npos;
}

// An object of the world by the parameter's name, so that a call gets as far
// as its work where it can: a CPU for "cpu", a block for "block", ...
inline TvObjectId objectFor(const NullWorld& w, const char* name) {
  const struct {
    const char* word;
    TvObjectId NullWorld::*object;
  } byName[] = {
      {"project", &NullWorld::project}, {"cpu", &NullWorld::cpu},        {"resource", &NullWorld::cpu},
      {"sfc", &NullWorld::sfc},         {"step", &NullWorld::sfc},       {"blocktype", &NullWorld::blockType},
      {"type", &NullWorld::blockType},  {"block", &NullWorld::block},    {"para", &NullWorld::para},
      {"pin", &NullWorld::para},        {"var", &NullWorld::para},       {"item", &NullWorld::item},
      {"task", &NullWorld::task},       {"list", &NullWorld::list},      {"folder", &NullWorld::folder},
      {"hier", &NullWorld::folder},     {"element", &NullWorld::element}, {"body", &NullWorld::body},
  };
  for (const auto& b : byName)
    if (named(name, b.word)) return w.*b.object;
  return w.chart;  // "chart", "object", "container", ...
}

// Zeroed room for an output or input record; each argument gets its own. It
// comes from malloc's family: an export that takes over a caller's list (and
// frees its nodes) may be handed it.
inline void* room() {
  constexpr std::size_t kSize = 64 * 1024;
  void* p = std::aligned_alloc(64, kSize);
  if (!p) std::abort();
  std::memset(p, 0, kSize);
  return p;
}

// An argument of the declared type T for the parameter name: the world's
// object for an id, MODE_FIRST for a mode, 1 for another number, zeroed room
// (a default-made object where the type needs one) for a pointer or a
// reference, null for a callback, a zeroed value for a record passed by value.
template <typename T>
std::conditional_t<std::is_reference_v<T>, T, std::decay_t<T>> handleArg(const HandleCall& c, const char* name) {
  using D = std::decay_t<T>;
  if constexpr (std::is_reference_v<T>) {
    using O = std::remove_reference_t<T>;
    return *new (room()) O();
  } else if constexpr (std::is_pointer_v<D>) {
    using P = std::remove_cv_t<std::remove_pointer_t<D>>;
    if constexpr (std::is_function_v<P>) {
      return nullptr;
    } else if constexpr (std::is_void_v<P> || std::is_trivially_default_constructible_v<P>) {
      return static_cast<D>(room());
    } else {
      return new (room()) P();
    }
  } else if constexpr (std::is_same_v<D, TvObjectId>) {
    return objectFor(c.world, name);
  } else if constexpr (std::is_arithmetic_v<D> || std::is_enum_v<D>) {
    return static_cast<D>(named(name, "mode") ? MODE_FIRST : 1);
  } else {
    return D{};
  }
}

}  // namespace tvtest
