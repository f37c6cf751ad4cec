// Fixture builders for the Y5 program of a CPU: the CPU with its program and
// mapping object, compiled blocks and DBs keyed under the program and held by
// their configuration objects, alteration flags, and reads of the generation
// state's record. Built through the server; each fails the running test when
// it is refused.
#pragma once

#include <cstdint>
#include <vector>

#include "charts.h"

namespace tvtest {

// A Y5 CPU with its program (and the runtime tasks a new Y5 program starts
// with) and the program's mapping object.
struct Y5Plant {
  Plant plant;
  std::uint64_t program = 0;
  std::uint64_t mapping = 0;  // OK_Y5_MAPPING_RESULTS
};
Y5Plant makeY5Plant();

// A runtime task of a program by name (the Y5 program starts with "CYCLE",
// "TIMED_100MS", "TIMED_500MS", "TIMED_1S" and "STARTUP").
std::uint64_t taskOf(std::uint64_t program, const char* name);

// A compiled block (OK_Y5_OB, _FC, _FB, _SFB, _SFC) of the program with its
// number, held by a configuration object (0: none).
std::uint64_t makeY5Block(std::uint64_t program, std::uint16_t kind, std::uint16_t number, std::uint64_t config = 0);
// A DB of the program with its number and DB kind.
std::uint64_t makeY5Db(std::uint64_t program, std::uint16_t number, std::uint8_t dbKind = 0, std::uint64_t config = 0);

// Clears every alteration flag of a CPU's program through
// gl_Y5CollectiveAlterationFlagReset, as a successful generation leaves it:
// the fixture's own making is then no change.
void resetAlterations(std::uint64_t cpu);

// Sets (or clears) an alteration flag of an object, committed.
void setAlterationFlag(std::uint64_t object, std::int32_t flag, bool on = true);

// The bytes of an object's stored record as they stand (empty when it cannot
// be read).
std::vector<std::uint8_t> recordBytes(std::uint64_t object);

}  // namespace tvtest
