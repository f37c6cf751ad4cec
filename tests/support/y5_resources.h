// Fixture builders for the controller resources of a Y5 program: a block
// whose parameters are compiled into DB elements, global variables with their
// operand objects, load states, textual references and the server's
// additional value. Built through the server; each fails the running test
// when it is refused.
#pragma once

#include <cstdint>

#include "support/fixture.h"
#include "support/y5.h"

namespace tvtest {

// A Y5 CPU with a Jix chart holding block "B1" of a type with the inputs
// "IN" (INT), "S" (STRING[10]), "TR" (data type 35), "FLAG" (BOOL), a
// parameter DB (number 10) and a runtime group; nothing of it altered (as a
// generation leaves it).
struct ResourcePlant {
  Y5Plant y5;
  std::uint64_t type = 0, chart = 0, block = 0, db = 0;
  std::uint64_t in = 0, text = 0, ref = 0, flag = 0;
};
ResourcePlant makeResourcePlant(int family = CF_Y5);

// A DB element of db at a byte offset and bit configured for an object.
std::uint64_t compileInto(std::uint64_t db, std::uint64_t object, std::uint16_t offset, std::uint8_t bit = 0);
// The operand object of an object with its address area and fields (as the
// code generator writes them: u16 +88, u16 +90, u8 +92, then u8 +93 for areas
// 1..3 or u16 +93 and u8 +95 for area 4).
std::uint64_t makeOperand(std::uint64_t object, std::uint8_t area, std::uint16_t word1, std::uint16_t word2,
                          std::uint8_t byte1, std::uint16_t word3 = 0, std::uint8_t byte3 = 0);
// The load state of an object, committed.
void setLoadState(std::uint64_t object, std::int32_t state);
std::int32_t loadStateOf(std::uint64_t object);
// A named attribute (text value) of an object, committed.
void setAttr(std::uint64_t object, const char* name, const char* value);
// A textual reference feeding a sink.
std::uint64_t textualRef(std::uint64_t sink, const char* text);
// Marks a DB deleted (origin SRV_Y5_ORIGIN_DELETED).
void markDeleted(std::uint64_t db);

}  // namespace tvtest
