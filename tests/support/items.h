// A block type "PID" with blocks B1 and B2 on a Jix chart, an SFC chart with
// one interface parameter, and readers for the interface items of an owner.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "charts.h"
#include "client.h"

namespace tvtest {

class ItemPlant : public FreshDatabase {
 protected:
  void SetUp() override;

  Plant plant;
  std::uint64_t type = 0;   // "PID": inputs SP (INT), PV (INT); output OUT (INT)
  std::uint64_t chart = 0;  // Jix chart "C1" with the blocks B1 and B2
  std::uint64_t b1 = 0, b2 = 0;
  std::uint64_t sfcChart = 0, sfcBody = 0, sfcItem = 0;  // an SFC chart and its interface parameter "S1"
};

// The items of an owner (chart, block type or block) read with
// gl_InterfaceItemGet to the end; the test fails unless the walk ends with
// RES_LAST_PARA on the last item and then RES_NO_PARA with item 0.
std::vector<std::uint64_t> itemsOf(std::uint64_t owner, std::uint64_t parent = 0);
// The names of items, read with gl_InterfaceItemAttributesGet.
std::vector<std::string> itemNames(const std::vector<std::uint64_t>& items);
// A parameter type of a block type by name (0 and a failure when none).
std::uint64_t paraTypeOf(std::uint64_t blockType, const char* name);
// A bare parameter of a parameter type under parent (an SFC chart body, or a
// parameter as a structure element), made through the store.
std::uint64_t rawPara(std::uint64_t parent, std::uint64_t paraType);

}  // namespace tvtest
