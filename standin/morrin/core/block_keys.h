// The keys that file each block under its block type (KK_BLOCK_OF_TYPE): a
// key's text is the type's name, its value part the block's name and chart
// body (srv_BlockOfTypeKeyText, blocks.h).
#pragma once

#include <cstdint>

namespace talvex::morrin {

// Files every block key of a block type whose text is oldName under newName
// (same value parts).
std::uint32_t blockKeysRename(std::uint16_t t, std::uint64_t blockType, const char* oldName, const char* newName);

}  // namespace talvex::morrin
