// Fixtures around the controller access library: its test control (reached
// in the module the library loaded), runtime tasks of a Y5 program that run
// something, and the settings file that names the event log and the language.
#pragma once

#include <cstdint>
#include <string>

namespace tvtest {

// The control functions of a loaded controller access module.
struct TolvaneControl {
  void (*reset)(void) = nullptr;
  void (*answerSet)(const char* function, std::uint32_t code) = nullptr;
  void (*taskResourcesSet)(std::int32_t online, std::uint16_t ob, std::uint16_t value16, std::uint32_t value32) =
      nullptr;
  void (*blockRefSet)(std::uint16_t ob, std::uint32_t value, std::uint16_t state, std::uint8_t flag) = nullptr;
  std::int32_t (*openHandles)(void) = nullptr;
  const char* (*callLog)(void) = nullptr;
  bool ok() const { return reset && answerSet && taskResourcesSet && blockRefSet && openHandles && callLog; }
};
// Loads (or finds loaded) the module at path; fails the running test when it
// lacks its control.
TolvaneControl tolvaneControl(const std::string& path);
// The call log without the lines of y5off_Result, one entry per call.
std::string callsWithoutResult(const char* log);

// A runtime task of a Y5 program with an OB number (0: the next free one)
// that runs a runtime group; the task.
std::uint64_t makeUsedTask(std::uint64_t program, const char* name, std::uint16_t ob);
// count such tasks named prefix0, prefix1, ... made in one transaction.
void makeUsedTasks(std::uint64_t program, const char* prefix, int count);

// Writes a settings file naming the event log (and the language, when not
// empty) and points the settings reader at it.
void useSettings(const std::string& file, const std::string& eventLog, const std::string& language);

}  // namespace tvtest
