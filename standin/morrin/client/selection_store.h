// The selection's entries as the server's element-set operations read them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talvex::morrin {

struct SelectionEntry {
  std::uint64_t entry;   // the entry object
  std::uint64_t object;  // the selected object (it exists)
  std::uint64_t ordinal;
  std::uint64_t copy;    // its copy after an element-set copy, or 0
};

// The entries of live selected objects, in the order of selection.
std::vector<SelectionEntry> selectionEntries(std::uint16_t t);
// Notes the copy of a selected object on its entry.
std::uint32_t selectionCopySet(std::uint16_t t, std::uint64_t entry, std::uint64_t copy);
// Deletes every entry.
std::uint32_t selectionClear(std::uint16_t t);

// Adds a message to the list of the running operation (srv_ErrorMessageListGet).
void messageNote(std::uint64_t object, const std::string& text);

}  // namespace talvex::morrin
