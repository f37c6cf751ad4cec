// Shared by the interface-item exports: the caller's attribute record shaped
// into the server's two attribute records.
#pragma once

#include <cstddef>
#include <cstdint>

#include <talvex/gl.h>

namespace talvex::items {

// Byte lengths of GlInterfaceItemAttr that the setters read.
constexpr std::size_t kAttrBase = 528;
constexpr std::size_t kAttrV6_1 = 552;
constexpr std::size_t kAttrV7_1 = 568;

// Fills ParaAttrSetRecord (SRV_PARA_ATTR_SET_SIZE bytes) and
// ParaAttrSetExtRecord (SRV_PARA_ATTR_EXT_SIZE bytes), both zeroed first,
// from the first length bytes of the caller's record; nothing past them is
// read.
void fillAttrRecords(const GlInterfaceItemAttr* attributes, std::size_t length, std::uint8_t* set,
                     std::uint8_t* ext);

}  // namespace talvex::items
