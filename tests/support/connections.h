// A chart with three blocks of one type and global variables in the CPU's
// program, for the connection checks and readers; run-sequence builders.
#pragma once

#include <cstdint>

#include "charts.h"
#include "client.h"

namespace tvtest {

// Blocks B1, B2, B3 of type "CT" (inputs IN REAL, IN2 INT; output OUT REAL)
// on chart C1; B1.OUT feeds B3.IN. Global variables GV_A and GV_B (REAL).
class ConnectionChart : public FreshDatabase {
 protected:
  void SetUp() override;

  Plant plant;
  std::uint64_t program = 0, type = 0, chart = 0, b1 = 0, b2 = 0, b3 = 0;
  std::uint64_t b1Out = 0, b2In = 0, b2In2 = 0, b3In = 0, gvA = 0, gvB = 0;
};

// A global variable of a program with a symbol and data type.
std::uint64_t makeGlobalVar(std::uint64_t program, const char* symbol, std::uint16_t dataType);
// Connects an input parameter to the global variable of a symbol (made, of
// the input's data type, when there is none).
void connectGlobal(std::uint64_t sink, const char* symbol);
// A bare connection from source to sink as the server stores one (a child of
// the source over LK_CONNECTION, tied to the sink), without any check: for
// ends the server's connect calls do not make (an output writing a global
// variable, program or interface item).
std::uint64_t wire(std::uint64_t source, std::uint64_t sink, std::uint8_t type = 1);
// A connection from a parameter that writes a global variable, as the server
// stores one: wire() from the parameter, filed under the variable over
// LK_GLOBAL_VAR_CONNECTION.
std::uint64_t wireWriting(std::uint64_t para, std::uint64_t variable);
// A runtime task of a program, and a runtime group of a task.
std::uint64_t makeTask(std::uint64_t program);
std::uint64_t makeGroup(std::uint64_t task);
// A run-sequence element of a block (or SFC body) at the end of a task or group.
std::uint64_t runIn(std::uint64_t container, std::uint64_t object);

}  // namespace tvtest
