// Fixture builders for charts, block types, blocks and connections. Charts are
// made through gl_ChartCreate as a client makes them; block types, blocks and
// connections through the server. Each builder fails the running test when it
// is refused.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include <morrin.h>

namespace tvtest {

// A parameter type of a block type: its name, data type (SRV_DT_BOOL,
// SRV_DT_INT, SRV_DT_DINT, SRV_DT_REAL, SRV_DT_STRING), the length of a STRING
// and a default value in the chart notation (null: the data type's default).
struct PinSpec {
  const char* name;
  std::uint16_t dataType = SRV_DT_BOOL;
  std::uint16_t length = 0;
  const char* value = nullptr;
};

// A name no earlier call of this process gave out: prefix followed by a number.
std::string uniqueName(const char* prefix);

// The header record srv_BlockTypeCreate takes: name, type class (1 function
// block, 2 function) and comment, every other byte 0.
BlockTypeSetRecord typeHeader(const char* name, std::uint8_t typeKind = 1, const char* comment = "");

// A block type in the program of a CPU with its input and output parameter
// types in the order given (inputs first). typeKind: 1 function block, 2
// function. family: the family it hangs under (0: none).
std::uint64_t makeBlockType(std::uint64_t cpu, const char* name, std::initializer_list<PinSpec> inputs,
                            std::initializer_list<PinSpec> outputs, std::uint8_t typeKind = 1,
                            std::uint64_t family = 0);

// Maps a block type onto a controller resource through the server: kind
// OK_Y5_FB, OK_Y5_FC, OK_Y5_SFB or OK_Y5_SFC with its number; the resource's id.
// Adds a parameter type at the end of a block type through the server's
// record form, then its default value (chart notation; null or empty: the data
// type's own). Answers the first failed server word, else 0.
std::uint64_t addParaType(std::uint16_t t, std::uint64_t type, const char* name, std::uint8_t direction,
                          std::uint16_t dataType, std::uint16_t length, const char* value, std::uint64_t* paraType);
std::uint64_t mapBlockType(std::uint64_t type, std::uint16_t kind, std::uint16_t number, std::int32_t mappingKind = 0);

// A block-type family in the program of a CPU.
std::uint64_t makeFamily(std::uint64_t cpu, const char* name, const char* comment = "");

// A chart made by gl_ChartCreate under parent (0: directly under the CPU).
// kind: 1 Jix chart, 2 SFC chart.
std::uint64_t makeChart(std::uint64_t cpu, const char* name, std::uint64_t parent = 0, std::int32_t kind = 1,
                        const char* comment = "");

// A block of a block type on a Jix chart at a position and chart number (a
// chart number past the chart's maximum widens the chart).
std::uint64_t makeBlock(std::uint64_t chart, std::uint64_t blockType, const char* name, std::uint16_t chartNumber = 0,
                        std::uint16_t posX = 1, std::uint16_t posY = 1);

// Names the assignment "A1" in the record of each block and creates a control
// module under the CPU's program, in one committed transaction; the module.
std::uint64_t assignBlocks(std::uint64_t cpu, std::initializer_list<std::uint64_t> blocks);

// Connects an output parameter to an input parameter; the connection's id.
std::uint64_t connect(std::uint64_t fromPara, std::uint64_t toPara);

// The parameter of a block (or chart body) bearing a parameter type's name;
// 0 (and a test failure) when there is none.
std::uint64_t paraOf(std::uint64_t block, const char* name);

// A project with one CPU of a family, both named uniquely.
struct Plant {
  std::uint64_t project = 0;
  std::uint64_t cpu = 0;
};
Plant makePlant(int family = 0);

}  // namespace tvtest
