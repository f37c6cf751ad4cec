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
// a flag byte leaves out the objects without the flag). Answers the index
// number.
int quassel_idx_FieldIndex(std::uint16_t kind, std::uint16_t link, std::uint32_t offset, std::uint32_t width,
                           std::uint32_t minSize, bool emptyToo);
// The objects of an index under parent whose text equals text[0..length):
// their number in count and the first of them by id in first (0: none).
// Answers 0 or the store's refusal of the transaction (TMS_BAD_HANDLE).
std::uint32_t quassel_idx_FieldFind(std::uint16_t t, int index, std::uint64_t parent, const char* text,
                                    std::size_t length, std::uint64_t* first, std::size_t* count);
// The objects of an index under parent whose text is not empty: their number.
std::uint32_t quassel_idx_FieldFilled(std::uint16_t t, int index, std::uint64_t parent, std::size_t* count);
// The objects of an index under parent whose text equals text[0..length), in
// no particular order.
std::uint32_t quassel_idx_FieldList(std::uint16_t t, int index, std::uint64_t parent, const char* text,
                                    std::size_t length, std::vector<std::uint64_t>* ids);
// The current database's store and its change generation: while both stay
// equal, no record, link, key or object of the store changed.
void quassel_idx_Generation(const void** store, std::uint64_t* generation);
// Tells the store's walks that a criterion a filter reads outside the store
// (the selection CPU, a parameter value, a number range) changed: an answer
// a walk kept from a filter is not used after it.
void quassel_idx_FilterCriteriaChanged();
}
