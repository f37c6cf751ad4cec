// A Q2 program for the Q2 generator's tests: a Q2 CPU whose task T runs a
// runtime group G {B1 function-block instance, B2 function call} and the
// function-block instance B3, B1.IN fed by B2.OUT, with the mapping objects
// the server keeps for a Q2 program; readers of those maps.
#pragma once

#include <cstdint>

#include "charts.h"
#include "client.h"

namespace tvtest {

class Q2Program : public FreshDatabase {
 protected:
  void SetUp() override;

  Plant plant;  // the Q2 CPU
  std::uint64_t program = 0, task = 0, slowTask = 0, group = 0, chart = 0;
  std::uint64_t fbType = 0, fcType = 0;   // "Q2FB" (IN, OUT REAL), "Q2FC" (IN, OUT REAL; a function)
  std::uint64_t b1 = 0, b2 = 0, b3 = 0;   // B1, B2 in G; B3 directly in T
  std::uint64_t e1 = 0, e2 = 0, e3 = 0;   // their run-sequence elements
  std::uint64_t b1In = 0, b2Out = 0;
};

// Has the server make the mapping objects a Q2 CPU's program lacks.
void makeQ2Maps(std::uint64_t cpu);

// The mapping object the server reports for an object (MappingResults +8), 0
// when it has none.
std::uint64_t mapOf(std::uint64_t object);

// A field of an object's stored record, read in a transaction of the test.
template <typename T>
T storedAt(std::uint64_t object, std::size_t offset);

// The 6 bytes at an offset of an object's stored record.
void storedBytes(std::uint64_t object, std::size_t offset, std::uint8_t* out, std::size_t n);

}  // namespace tvtest
