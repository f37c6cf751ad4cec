// The server's name index, shared by the server's files: which key list keeps
// the names of an object kind, and the checks a name must pass.
#pragma once

#include <cstdint>
#include <string>

namespace talvex::morrin {

// The key list of the name index that keeps names of a kind below a container:
// key kind and owner. Answers 0, RES_NOT_SUPPORTED for a kind the index does
// not keep (and for projects, which are looked up by their records), or the
// store's answer when the container has no owner of the level the kind needs.
struct NameKey {
  std::uint16_t keyKind = 0;
  std::uint64_t owner = 0;
};
std::uint32_t nameKey(std::uint16_t t, std::uint16_t kind, std::uint64_t container, NameKey* key);

// The longest name an object kind takes (its record's name field).
std::size_t nameWidth(std::uint16_t kind);

// 0 when the text may be a name of that kind, else the name check's code
// (0x1000A, 0x1000B or 0x1008D). Reads at most nameWidth(kind) + 1 bytes.
std::uint32_t nameRefusal(const char* name, std::uint16_t kind);

// The name as the index keeps it: the text up to its end or the kind's width.
std::string nameText(const char* name, std::uint16_t kind);

// Enters or removes an object's name in the index below a container.
std::uint32_t nameIndexAdd(std::uint16_t t, std::uint16_t kind, std::uint64_t container, const std::string& name,
                           std::uint64_t id);
std::uint32_t nameIndexRemove(std::uint16_t t, std::uint16_t kind, std::uint64_t container, const std::string& name,
                              std::uint64_t id);

// The name an object bears in its record (a parameter's: its type's).
std::uint32_t storedObjectName(std::uint16_t t, std::uint64_t id, std::string* name);

// Kinds whose names are unique among the children of their parent rather than
// kept in key lists: watch lists below their resource (LK_WATCH_ELEMENT) and
// sequences below their parent (LK_ELEMENT). listNamed tells whether the kind
// is one of them; listNameFind looks for the child of container of that kind
// that bears name and answers SRV_NAME_EXISTS (found: the child) or
// SRV_NAME_FREE, or the store's error.
bool listNamed(std::uint16_t kind);
std::uint32_t listNameFind(std::uint16_t t, std::uint16_t kind, std::uint64_t container, const std::string& name,
                           std::uint64_t* found);

// The first block among the content children of a Jix body (in link order)
// whose record bears name (as nameText gives it), or 0. Found through the
// store's index of blocks by chart and name; a failed read of the children
// finds nothing, as the walk over them did. Where marker is given: the found
// block's virtual mark (its record's marker byte) where the index answered
// alone, else -1 (to be read from the record).
std::uint64_t blockNamed(std::uint16_t t, std::uint64_t body, const std::string& name, int* marker = nullptr);

// The error id of a result word.
inline std::uint32_t idOf(std::uint64_t result) { return static_cast<std::uint32_t>(result & 0xFFFFFFFFu); }

}  // namespace talvex::morrin
