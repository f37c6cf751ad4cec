// CtrlVariableRecord: a control variable (OK_CTRL_VARIABLE), a pin of a control module.
#pragma once

#include "record_access.h"
#include <talvex/kinds.h>

namespace talvex::rec::ctrl_variable {

inline constexpr std::uint16_t kKind = OK_CTRL_VARIABLE;

inline constexpr U8 attribute{494};    // variable attribute
inline constexpr Id moduleId{496};     // control module
inline constexpr Text text1{504, 16};
inline constexpr Text text2{520, 16};
inline constexpr U8 attrByte536{536};
inline constexpr U8 attrByte538{538};
inline constexpr Text name{603, 64};
inline constexpr Text text3{947, 16};
inline constexpr Text text4{963, 16};
inline constexpr U8 pinKind{995};
inline constexpr U8 attrByte996{996};
inline constexpr U8 formalParam{997};  // 1: usable as a formal parameter
// The fields below are placed by our choice (the control-object tools name
// them without offsets).
inline constexpr U8 signalClass{998};  // 1, 3: signal connections over link 21; 2: over link 0
inline constexpr U8 dataType{999};     // control-variable data type code (19: structured)
inline constexpr U8 direction{1000};   // 1 input, 2 output, 3 in/out
// The attribute record as the attribute requests carry it, kept whole; the
// name lives in `name`.
inline constexpr Bytes attributes{1008, 892};

inline constexpr std::size_t kSize = roundSize(1900);  // largest offset + width in use
static_assert(attributes.end() <= kSize);

// The control-variable data type code for a parameter type's data type code;
// false for a data type a control variable cannot take.
inline bool dataTypeOfParaType(std::uint16_t code, std::uint8_t* mapped) {
  static constexpr std::uint16_t kFrom[] = {0, 1, 2, 4, 5, 6, 7, 8, 17, 33, 35, 43, 64, 254, 255};
  static constexpr std::uint8_t kTo[] = {0, 1, 20, 17, 2, 18, 3, 4, 21, 5, 3, 19, 5, 1, 4};
  for (std::size_t i = 0; i < sizeof kFrom / sizeof kFrom[0]; ++i)
    if (kFrom[i] == code) {
      *mapped = kTo[i];
      return true;
    }
  return false;
}

}  // namespace talvex::rec::ctrl_variable
