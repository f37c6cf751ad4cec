// A Jix chart with two blocks of one block type to edit pins on, in a
// database of its own, and small readers for what the pin editors change.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <talvex/jix_pins.h>

#include "charts.h"
#include "client.h"

namespace tvtest {

class PinChart : public FreshDatabase {
 protected:
  void SetUp() override;

  Plant plant;
  std::uint64_t type = 0;   // inputs IN1, IN2 (INT), EN (BOOL), X (REAL), S (STRING[8]); outputs OUT (INT), Q (BOOL)
  std::uint64_t chart = 0;  // "C1" with the blocks B1, B2 and B3
  std::uint64_t body = 0;
  std::uint64_t b1 = 0, b2 = 0, b3 = 0;
};

// The value of a parameter or item as the editor reads it (chart notation).
std::string valueOf(std::uint64_t para);
// The six bytes of a chart body's time stamp.
std::array<std::uint8_t, 6> bodyStamp(std::uint64_t body, std::uint16_t t = TV_OWN_TRANSACTION);
// The parameter that feeds a parameter (0: none), read with jix_InputDataGet.
std::uint64_t feeder(std::uint64_t para);
// A parameter's stored attributes (the server's 608-byte record).
std::array<std::uint8_t, SRV_PARA_ATTR_SET_SIZE> attributesOf(std::uint64_t para);

}  // namespace tvtest
