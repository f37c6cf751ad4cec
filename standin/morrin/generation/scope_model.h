// Helpers of other server files that the compile-scope functions share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talvex::morrin {

// Whether a block's type hangs under the program's "DRIVER" or "Channel"
// family (iec.cpp). A value helper: a failed read answers false and is noted.
bool isDriverBlock(std::uint16_t t, std::uint64_t block);
// The blocks of a chart body and of its nested charts, depth first
// (y5_master.cpp): 0 or the error id of the failed walk.
std::uint32_t chartBodyBlocks(std::uint16_t t, std::uint64_t body, std::vector<std::uint64_t>* blocks);
// Whether a block-type name is one of the types the server's system library
// holds ("FRC_JIX", "IK_ALARM", "PA_CPU"; sysblocks.cpp).
bool isSystemLibraryType(const std::string& name);

}  // namespace talvex::morrin
