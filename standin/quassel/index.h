// Look-ups the store keeps for the server beside the tms_ functions: children
// of a link kind found by a text field of their record, and the store's change
// generation that lets a caller keep an answer while nothing changed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" {
// Registers (once per process) an index of the objects of kind that are
// children over link, keyed by their parent and the text at offset of their
// record (up to its first NUL, at most width bytes; records of at least
// minSize bytes); objects whose text is empty only with emptyToo (an index of
// a flag byte leaves out the objects without the flag). With flagOffset it
// also keeps the record's byte at flagOffset beside each entry, in line with
// the record as the text is. Answers the index number.
#define QUASSEL_IDX_NO_FLAG 0xFFFFFFFFu
int quassel_idx_FieldIndex(std::uint16_t kind, std::uint16_t link, std::uint32_t offset, std::uint32_t width,
                           std::uint32_t minSize, bool emptyToo, std::uint32_t flagOffset = QUASSEL_IDX_NO_FLAG);
// Asks that the images of project folders written from then on keep index
// `index` by parent and text, so that a folder opened to be built on first
// use answers a look-up of a parent's children by name from its image,
// without building the pages of every child. False for an index not
// registered or with a text wider than 255 bytes.
bool quassel_idx_FieldIndexKeep(int index);
// The objects of an index under parent whose text equals text[0..length):
// their number in count and the first of them by id in first (0: none), and
// where flag is given the flag byte the index keeps for first (0: none kept).
// Answers 0, the store's refusal of the transaction (TMS_BAD_HANDLE), or the
// error id of a part of the store that could not be built (nothing found).
std::uint32_t quassel_idx_FieldFind(std::uint16_t t, int index, std::uint64_t parent, const char* text,
                                    std::size_t length, std::uint64_t* first, std::size_t* count,
                                    std::uint8_t* flag = nullptr);
// The objects of an index under parent whose text is not empty: their number.
std::uint32_t quassel_idx_FieldFilled(std::uint16_t t, int index, std::uint64_t parent, std::size_t* count);
// The objects of an index under parent whose text equals text[0..length), in
// id order.
std::uint32_t quassel_idx_FieldList(std::uint16_t t, int index, std::uint64_t parent, const char* text,
                                    std::size_t length, std::vector<std::uint64_t>* ids);
// The current database's store and its change generation: while both stay
// equal, no record, link, key or object of the store changed.
void quassel_idx_Generation(const void** store, std::uint64_t* generation);
// Where the current database's store and its change generation stand, kept
// by the store library whenever the current database changes, so that a
// caller comparing the store's state on every step reads it inline instead of
// calling quassel_idx_Generation. store is null before the databases are made
// and after they are gone; written only by the store library.
struct QuasselStoreState {
  const void* store;
  const std::uint64_t* generation;  // the generation of store
};
extern QuasselStoreState quassel_idx_state;
// The objects whose alteration flags a program keeps (its altered objects,
// the program itself among them when it has flags of its own), ascending.
// Answers 0, the store's refusal of the transaction, or the error id of the
// program's stored flags that could not be read.
std::uint32_t quassel_idx_AlteredObjects(std::uint16_t t, std::uint64_t program, std::vector<std::uint64_t>* ids);
// Clears every alteration flag of id that program keeps, journaled in t:
// 0, RES_NOT_FOUND when it keeps none, or as above.
std::uint32_t quassel_idx_AlterationFlagsClear(std::uint16_t t, std::uint64_t program, std::uint64_t id);
// Tells the store's walks that a criterion a filter reads outside the store
// (the selection CPU, a parameter value, a number range) changed: an answer
// a walk kept from a filter is not used after it.
void quassel_idx_FilterCriteriaChanged();
}

// The pair quassel_idx_Generation gives, as a value.
struct QuasselGeneration {
  const void* store;
  std::uint64_t generation;
};

// The rare case of quassel_idx_GenerationNow (no database made yet): asked
// of the store, out of the common path.
[[gnu::noinline, gnu::cold]] inline QuasselGeneration quassel_idx_GenerationCalled() {
  QuasselGeneration now{nullptr, 0};
  quassel_idx_Generation(&now.store, &now.generation);
  return now;
}

// The pair quassel_idx_Generation gives, read from quassel_idx_state where it
// is set (the common case: no call).
inline QuasselGeneration quassel_idx_GenerationNow() {
  const QuasselStoreState& at = quassel_idx_state;
  if (__builtin_expect(at.store != nullptr, 1)) return QuasselGeneration{at.store, *at.generation};
  return quassel_idx_GenerationCalled();
}
inline void quassel_idx_GenerationRead(const void** store, std::uint64_t* generation) {
  const QuasselGeneration now = quassel_idx_GenerationNow();
  *store = now.store;
  *generation = now.generation;
}
