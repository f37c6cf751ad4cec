// The address of a thread-local, looked up once. A thread-local of a shared
// library costs a call to reach, and the compiler, which takes that address
// for a constant, looks it up again at each use rather than keep it; the
// empty asm makes it a value the compiler keeps in a register.
#pragma once

namespace talvex {

template <typename T>
inline T* threadAddress(T& threadLocal) {
  T* p = &threadLocal;
  asm("" : "+r"(p));
  return p;
}

}  // namespace talvex
