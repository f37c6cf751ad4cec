// DlVector: a vector with inline room for N elements, grown in one step to
// twice the needed count, with a bounds-checked accessor and a choice of
// allocator. Its layout crosses the interface: data pointer, int32 capacity,
// int32 count, the one-byte allocator, then the inline room at the next offset
// that suits T. A vector whose bytes are all zero is valid. Elements are plain
// records copied byte for byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "dlAllocBase.h"
#include "gl_alloc.h"

template <typename T, int N, typename A>
class DlVector {
  static_assert(std::is_trivially_copyable_v<T>, "DlVector elements are plain records");
  static_assert(N > 0);

 public:
  class Iterator {
   public:
    Iterator(DlVector* v, std::int32_t i) : v_(v), i_(i) {}
    bool operator!=(const Iterator& o) const { return i_ != o.i_; }
    T& operator*() const { return (*v_)[i_]; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }

   private:
    DlVector* v_;
    std::int32_t i_;
  };

  DlVector() { Init(); }
  DlVector(const DlVector& other) {
    Init();
    Assign(other);
  }
  DlVector& operator=(const DlVector& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  ~DlVector() { Release(); }

  void Init() {
    data = inlineRoom;
    capacity = N;
    count = 0;
    std::memset(static_cast<void*>(inlineRoom), 0, sizeof inlineRoom);
  }
  void EnsureInit() {
    if (data == nullptr) Init();
  }
  // Frees a block of the allocator and returns to the inline room; the count
  // stays.
  void Release() {
    EnsureInit();
    if (data != inlineRoom) alloc.Free(reinterpret_cast<void*&>(data));
    data = inlineRoom;
    capacity = N;
  }
  void Reserve(std::int32_t n) {
    EnsureInit();
    if (capacity >= n) return;
    std::int32_t grown = 2 * n;
    T* block = static_cast<T*>(alloc.Allocate(sizeof(T) * static_cast<std::size_t>(grown)));
    std::memset(static_cast<void*>(block), 0, sizeof(T) * static_cast<std::size_t>(grown));
    std::memcpy(static_cast<void*>(block), static_cast<const void*>(data), sizeof(T) * static_cast<std::size_t>(count));
    if (data != inlineRoom) alloc.Free(reinterpret_cast<void*&>(data));
    data = block;
    capacity = grown;
  }
  // Room for exactly n elements (when there is less), all zero-filled.
  void PrepareExact(std::int32_t n) {
    EnsureInit();
    if (capacity < n) {
      Release();
      data = static_cast<T*>(alloc.Allocate(sizeof(T) * static_cast<std::size_t>(n)));
      capacity = n;
    }
    std::memset(static_cast<void*>(data), 0, sizeof(T) * static_cast<std::size_t>(capacity));
  }
  void Assign(const DlVector& other) {
    DlVector& o = const_cast<DlVector&>(other);
    o.EnsureInit();
    PrepareExact(o.count);
    std::memcpy(static_cast<void*>(data), static_cast<const void*>(o.data), sizeof(T) * static_cast<std::size_t>(o.count));
    count = o.count;
  }
  std::int32_t Add(const T& element) {
    EnsureInit();
    Reserve(count + 1);
    std::memcpy(static_cast<void*>(data + count), static_cast<const void*>(&element), sizeof(T));
    return ++count;
  }
  DlVector& Append(const T& element) {
    Add(element);
    return *this;
  }
  void Clear() {
    EnsureInit();
    count = 0;
  }
  std::int32_t Size() {
    EnsureInit();
    return count;
  }
  bool IsEmpty() { return Size() == 0; }
  T& At(std::int32_t index) {
    EnsureInit();
    if (index < 0 || index >= count) throw talvex::DLGlobalError("DlVector", 239, 3);
    return data[index];
  }
  const T& At(std::int32_t index) const {
    DlVector& self = const_cast<DlVector&>(*this);
    self.EnsureInit();
    if (index < 0 || index >= count) throw talvex::DLGlobalError("DlVector", 228, 3);
    return data[index];
  }
  // The second bounds-testing accessor (its failure names line 228).
  T& GetAt(std::int32_t index) {
    EnsureInit();
    if (index < 0 || index >= count) throw talvex::DLGlobalError("DlVector", 228, 3);
    return data[index];
  }
  T& operator[](std::int32_t index) { return At(index); }
  const T& operator[](std::int32_t index) const { return At(index); }
  void RemoveAt(std::int32_t first, std::int32_t n) {
    EnsureInit();
    if (first < 0 || n < 0 || first + n > count) throw talvex::DLGlobalError("DlVector", 210, 2);
    std::memmove(static_cast<void*>(data + first), static_cast<const void*>(data + first + n),
                 sizeof(T) * static_cast<std::size_t>(count - first - n));
    count -= n;
  }
  Iterator Begin() { return Iterator(this, 0); }
  Iterator End() { return Iterator(this, Size()); }
  Iterator begin() { return Begin(); }
  Iterator end() { return End(); }

  T* data;
  std::int32_t capacity;
  std::int32_t count;
  A alloc;
  T inlineRoom[N];
};
