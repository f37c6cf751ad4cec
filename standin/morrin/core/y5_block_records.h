// What the server's Y5 files share of the compiled blocks of a program: the
// record size and key kind of each block kind and a block's number
// (y5_blocks.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace talvex::morrin {

// The record size of a Y5 block kind (OB, FC, FB, SFB, SFC, DB); 0 for others.
std::size_t y5RecordSize(std::uint16_t kind);
// The program's key kind of a Y5 block kind (KK_Y5_DB, _FB, _FC); 0 unkeyed.
std::uint16_t y5KeyKind(std::uint16_t kind);
// The number of a Y5 block from its record: 0 or the error id of the read.
std::uint32_t y5NumberGet(std::uint16_t t, std::uint64_t block, std::uint16_t* number);

}  // namespace talvex::morrin
