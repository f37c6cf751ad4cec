// Fixture builder for the function types of SFC logic: a library CPU that is
// the project library of a plant's CPU (in the host model as well), its
// global resource (the library's program) with the standard functions as
// control modules keyed there, each with pins IN1, IN2 and OUT, and a command
// and a status.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tvtest {

struct FunctionLibrary {
  std::uint64_t libraryCpu = 0;
  std::uint64_t resource = 0;                    // the library's program
  std::map<std::string, std::uint64_t> modules;  // by function name
  std::map<std::string, std::vector<std::uint64_t>> pins;  // IN1, IN2, OUT
  std::uint64_t command = 0, status = 0;         // named "CMD1" and "STAT1"
};

// The names of the standard functions in table order.
const std::vector<std::string>& standardFunctionNames();

// A project library for the CPU of a plant (project and CPU of a plant made
// by makePlant) holding the standard functions named (all when empty), the
// command and the status.
FunctionLibrary makeFunctionLibrary(std::uint64_t project, std::uint64_t cpu,
                                    const std::vector<std::string>& functions = {});

// A control module under a resource (keyed KK_CTRL_MODULE by name) with its
// sub-kind, standard-function byte and names, and its pins.
std::uint64_t addCtrlModule(std::uint64_t resource, const char* name, std::uint8_t subKind, bool standard,
                            const char* functionName);
std::uint64_t addCtrlVariable(std::uint64_t module, const char* name, std::uint8_t pinKind);

}  // namespace tvtest
