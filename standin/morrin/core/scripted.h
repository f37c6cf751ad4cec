// Answers the tests script through the server's control interface, for the
// server functions that look them up.
#pragma once

#include <cstdint>
#include <string>

namespace talvex::morrin {

// The logical path srv_LogicalPathGet answers for an object instead of the
// one it would build (morrin_ctl_LogicalPathScript), or null.
struct ScriptedLogicalPath {
  std::int32_t form = 0;
  std::string path, name;
};
const ScriptedLogicalPath* scriptedLogicalPath(std::uint64_t object);

// Forgets every scripted answer (morrin_ctl_Reset).
void scriptsClear();

}  // namespace talvex::morrin
