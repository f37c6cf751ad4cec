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

// The Q2 program with pins and signals on chart Q2C: an interface input CI
// feeding B3.IN and an interface output CO fed by B4.OUT; B4 (a Q2FB that
// runs nowhere) fed by B3.OUT; B1.OUT writing the global variable "DB1.X"
// (a data-block element, operand of area 4); B2.IN fed by a global variable
// without symbol; B5 (a Q2FC that runs nowhere) fed by "GV_IN" (an operand of
// area 1 with 12 and 3 in its fields). Maps made again at the end.
class Q2Signals : public Q2Program {
 protected:
  void SetUp() override;

  std::uint64_t ci = 0, co = 0, b4 = 0, b5 = 0;
  std::uint64_t b1Out = 0, b2In = 0, b3In = 0, b3Out = 0, b4In = 0, b4Out = 0, b5In = 0;
  std::uint64_t gvElement = 0, gvNoSymbol = 0, gvIn = 0;
};

// Has the server make the mapping objects a Q2 CPU's program lacks.
void makeQ2Maps(std::uint64_t cpu);

// The mapping object the server reports for an object (MappingResults +8), 0
// when it has none.
std::uint64_t mapOf(std::uint64_t object);
// Deletes the mapping object that srv_MappingResultsGet names for an object
// (a CPU: its program's), committed: the state of a program or task written
// before the server made the maps with each CPU.
void dropMap(std::uint64_t object);

// A field of an object's stored record, read in a transaction of the test.
template <typename T>
T storedAt(std::uint64_t object, std::size_t offset);

// The 6 bytes at an offset of an object's stored record.
void storedBytes(std::uint64_t object, std::size_t offset, std::uint8_t* out, std::size_t n);

}  // namespace tvtest
