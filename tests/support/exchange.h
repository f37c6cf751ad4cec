// A plant for the import/export readers: a Jix chart C1 holding blocks B1, B2
// of a commented block type and a nested chart N, a second chart C2; B1 has a
// structured input S with elements a and b (element types of no direction, as
// a structure's members are); global variables of the program.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "charts.h"
#include "client.h"

namespace tvtest {

// Type "PT" (comment "type comment"; inputs IN1 REAL, S INT turned into a
// structure on B1; output OUT REAL).
class ExchangeChart : public FreshDatabase {
 protected:
  void SetUp() override;

  Plant plant;
  std::uint64_t program = 0, type = 0, c1 = 0, c1Body = 0, c2 = 0, nested = 0, nestedBody = 0;
  std::uint64_t b1 = 0, b2 = 0;
  std::uint64_t b1In1 = 0, b1S = 0, b1Out = 0, sA = 0, sB = 0, b2In1 = 0, b2Out = 0;
};

// A parameter type of no direction (a structure member) owned by a block
// type, with a name and data type.
std::uint64_t makeMemberType(std::uint64_t blockType, const char* name, std::uint16_t dataType);
// Turns a parameter into a structure whose elements have the member types
// given, in order; the elements.
std::vector<std::uint64_t> makeStructureOf(std::uint64_t para, std::initializer_list<std::uint64_t> memberTypes);

}  // namespace tvtest
