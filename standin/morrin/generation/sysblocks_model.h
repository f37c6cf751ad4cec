// What the system blocks made on charts (charts/sysblocks.cpp) share with the
// system blocks of a Y5 program (sysblocks.cpp): the server's block libraries
// and the look-ups by name in a CPU's program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Shared inside the server library only: kept out of its exported symbols.
#pragma GCC visibility push(hidden)
namespace talvex::morrin {

// A parameter type of a library's block type, and the block type.
struct PinDef {
  const char* name;
  std::int32_t paraClass;  // 1 input, 2 output
  std::uint16_t dataType;
};
struct LibraryType {
  const char* library;  // the library that holds it ("" the system library)
  const char* type;
  std::vector<PinDef> pins;
};

// The block type a library holds (type empty: the library's one type), or
// null.
const LibraryType* libraryType(const std::string& library, const std::string& type);
// A caller's text of at most width characters.
std::string textOf(const char* text, std::size_t width);
// The program of a CPU: 0, RES_NOT_CPU or the error id of the look-up.
std::uint32_t sysblocksProgramGet(std::uint16_t t, std::uint64_t cpu, std::uint64_t* program);
// A block type of the program by name (0: none).
std::uint32_t typeFind(std::uint16_t t, std::uint64_t program, const std::string& name, std::uint64_t* type);
// The task of a program named by text ("OB<n>" also the task mapped onto OB
// n), 0 when none.
std::uint32_t taskFind(std::uint16_t t, std::uint64_t program, const std::string& name, std::uint64_t* task);

}  // namespace talvex::morrin
#pragma GCC visibility pop
