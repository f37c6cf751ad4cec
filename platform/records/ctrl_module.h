// CtrlModuleRecord: a control module (OK_CTRL_MODULE); the sub-kind byte makes it an
// equipment module, command, status or equipment phase.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::ctrl_module {

inline constexpr std::uint16_t kKind = OK_CTRL_MODULE;

inline constexpr Id nestedCopyVar{281};     // control variable a nested copy was made for
inline constexpr U8 byteC{305};
// 0 control module, 1 equipment module, 2 command, 3 status, 4 phase
inline constexpr U8 subKind{306};
// Name of the standard function implemented as a function type; readers that do
// not know it take it as the module's plain text.
inline constexpr Text functionName{372, 64};
inline constexpr U8 standardFunction{439};  // 1: SFC standard function type (byte A)
inline constexpr U8 byteB{440};
// Function-type name of a copy of a function type; the generator reads the same
// field as the standard-function name.
inline constexpr Text functionTypeName{509, 64};
inline constexpr Text name{574, 64};        // module or subroutine name
inline constexpr Text typeText{638, 16};    // copied into function-type records

// The fields below are placed by our choice (the control-object tools name
// them without offsets).
inline constexpr U8 emChildFlag{654};       // non-zero: a child that stands for its equipment module
inline constexpr U8 hasVariant{655};        // non-zero: variant holds the module's variant
inline constexpr I32 variant{656};
inline constexpr U8 standardKind{660};      // kind of standard control module
inline constexpr U8 standardFlag{661};      // 1: a standard control module
inline constexpr U8 infoByte2{662};
inline constexpr Text infoText{663, 64};
inline constexpr U8 libraryCopyFlag{727};
inline constexpr U8 ownType{728};           // 1: a type of its own
inline constexpr Text techBlockType{729, 24};  // technological block type name
// The attribute record as the attribute requests carry it (control modules and
// the kinds sharing this record), kept whole; the name lives in `name`.
inline constexpr Bytes attributes{760, 1152};

inline constexpr std::size_t kSize = roundSize(1912);  // largest offset + width in use
static_assert(attributes.end() <= kSize);

}  // namespace talvex::rec::ctrl_module
