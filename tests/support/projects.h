// Fixture builders for projects and CPUs, made through the exports as a client
// makes them. Each fails the running test when the export refuses.
#pragma once

#include <cstdint>

namespace tvtest {

// A new project of that name (its path); its id.
std::uint64_t makeProject(const char* name);
// A new CPU of a family (CF_Y5, CF_Q2, CF_IEC, CF_Y5_B) in a project; its id.
std::uint64_t makeCpu(std::uint64_t project, const char* name, int family);

}  // namespace tvtest
