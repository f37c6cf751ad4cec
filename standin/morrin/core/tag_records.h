// What the tag readers of core share with the parameter writers above: a
// parameter with its type record, parameters by name, and the tags and paths
// that name them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Shared inside the server library only: kept out of its exported symbols.
#pragma GCC visibility push(hidden)
namespace talvex::morrin {

// A parameter with its type record.
struct ParawritePin {
  const void* para = nullptr;
  const void* type = nullptr;
  std::uint8_t direction = 0;
  std::uint16_t dataType = 0;
  std::int16_t length = 0;
};
std::uint32_t parawritePinOf(std::uint16_t t, std::uint64_t id, ParawritePin* pin);

// A parameter of a body or block by its type's name.
std::uint64_t paraNamed(std::uint16_t t, std::uint64_t owner, const std::string& name);
// The parameter a tag names in a body: "block.parameter[.element...]" or
// "item[.element...]".
std::uint64_t resolveTag(std::uint16_t t, std::uint64_t body, const std::string& tag);
// The tag of a parameter: block and parameter names down to it.
std::uint32_t tagOf(std::uint16_t t, std::uint64_t para, std::string* tag);
// The objects a variable path leads through from a start object (a chart, its
// body or a block): the block when the path names one, then each parameter.
std::uint32_t walkPath(std::uint16_t t, std::uint64_t start, const char* path, std::vector<std::uint64_t>* along);
// A parameter type of a block type by name.
std::uint64_t paraTypeNamed(std::uint16_t t, std::uint64_t blockType, const std::string& name);

}  // namespace talvex::morrin
#pragma GCC visibility pop
