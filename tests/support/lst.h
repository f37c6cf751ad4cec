// Fixture builders for the cross-reference walks: a Y5 program whose objects
// hold compiled blocks, DBs and DB elements (the resources the walks report),
// made through the server; the owner of a sequence DB is set through the store.
#pragma once

#include <cstdint>

#include "support/sfc.h"
#include "support/y5.h"

namespace tvtest {

// An element of a DB at a byte offset and bit, held by an object.
std::uint64_t makeDbElement(std::uint64_t db, std::uint64_t holder, std::uint16_t byteOffset, std::uint8_t bit = 0);
// Sets a DB's usage state (+80).
void setDbOrigin(std::uint64_t db, std::uint8_t origin);
// Names the sequence a sequence DB serves (+58).
void setDbSequence(std::uint64_t db, std::uint64_t sequence);

// A Y5 program with:
// - chart C1 holding block B of an FB-mapped block type with an input EN;
//   B holds its instance DB (number 12, usage state 2) and one further DB
//   (13) that serves the sequence Q of SFC chart S; EN holds an element of
//   DB 40 at byte 4, bit 1;
// - SFC chart S whose body holds DB 21 and is mapped onto DBs 21, 22 and 23
//   (usage states 5, 6, 7);
// - task CYCLE running B, with its OB (made by the program), FC 30 and an
//   element of DB 41 at byte 8, bit 2; runtime group G of CYCLE with FC 31
//   and an element of DB 42 at byte 6.
struct ResourceProgram {
  Y5Plant y5;
  std::uint64_t blockType = 0, c1 = 0, c1Body = 0, block = 0, en = 0;
  std::uint64_t instanceDb = 0, furtherDb = 0;
  SfcChart s;
  std::uint64_t sequenceQ = 0;
  std::uint64_t task = 0, group = 0;
  std::uint16_t obNumber = 0;
};
ResourceProgram makeResourceProgram();

}  // namespace tvtest
