// The store's change generation for a reader of a transaction.
#include "read_generation.h"

#include <quassel.h>

#include <talvex/results.h>

#include "answer.h"
#include "store.h"

extern "C" {

// Both outputs must be given: they are set to null and 0 before the first check, so each refusal
// leaves them that way.
std::uint32_t quassel_idx_ReadGeneration(std::uint16_t t, const void** s, std::uint64_t* generation) {
  *s = nullptr;
  *generation = 0;
  if (std::uint32_t injected = talvex::quassel::injector().hit("quassel_idx_ReadGeneration")) return injected;
  auto& st = talvex::quassel::store();
  // The transaction is checked before the store and its generation are handed out, so a refused t
  // yields an error id and no generation to compare.
  if (std::uint32_t e = st.checkRead(t)) return e;
  *s = &st;
  *generation = st.generation();
  return 0;
}

std::uint32_t quassel_idx_ReadShape(std::uint16_t t, const void** s, std::uint64_t* shape) {
  *s = nullptr;
  *shape = 0;
  if (std::uint32_t injected = talvex::quassel::injector().hit("quassel_idx_ReadGeneration")) return injected;
  auto& st = talvex::quassel::store();
  if (std::uint32_t e = st.checkRead(t)) return e;
  *s = &st;
  *shape = st.shapeGeneration();
  return 0;
}

// Takes no transaction and has no refusal path, so both outputs are set on return.
void quassel_idx_ShapeNow(const void** s, std::uint64_t* shape) {
  auto& st = talvex::quassel::store();
  *s = &st;
  *shape = st.shapeGeneration();
}

}  // extern "C"
