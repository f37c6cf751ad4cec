// The store's change generation for a reader of a transaction: a server
// function that keeps an answer between calls still refuses a transaction that
// is not open, as the store reads it would have made do.
#pragma once

#include <cstdint>

extern "C" {
// The current database's store and its change generation (as
// quassel_idx_Generation gives them), once the transaction t is found open for
// reading. Answers 0 or the error id of the refusal (TMS_BAD_HANDLE).
std::uint32_t quassel_idx_ReadGeneration(std::uint16_t t, const void** store, std::uint64_t* generation);
// The same for the store's shape generation, which grows with every change
// but one of a record's bytes or a key's data: while it stays, the objects,
// their kinds, links and keys are the same (an answer read from them alone
// holds across record writes).
std::uint32_t quassel_idx_ReadShape(std::uint16_t t, const void** store, std::uint64_t* shape);
// The current store and its shape generation, outside any transaction (to
// see whether the store changed while an answer was read).
void quassel_idx_ShapeNow(const void** store, std::uint64_t* shape);
}
