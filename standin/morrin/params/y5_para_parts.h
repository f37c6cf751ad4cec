// The facts of a parameter that a DB element stands for, read at once: what
// srv_Y5ParaElementGet gives of a parameter and srv_Y5DbParaElementGet of an
// element's mapped parameter. Both answer through this one reader.
#pragma once

#include <cstdint>

#include "morrin/params/y5_para_element.h"

namespace talvex::morrin {

// How a caller has the parameter's facts read.
struct Y5ParaRead {
  // The function id the reader's own failures are answered under.
  std::int32_t functionId = 0;
  // The DB element the caller walked from (0: none) and its record: the
  // parameter's place mostly comes from that element, whose record is then
  // not read again.
  std::uint64_t element = 0;
  const void* elementRecord = nullptr;
  // The end of the chain of passed-on inputs from a root parameter, answered
  // as srv_RootIdOfPassedOnInVarOrInOutVarGet answers.
  std::uint64_t (*passedOnEnd)(std::uint16_t t, std::uint64_t root, std::uint64_t* end) = nullptr;
};

// Fills *out for a parameter (the caller has found it to be one): its place,
// name, structure root, passed-on end and value. Answers 0 or the failure of
// the part out->failedPart names; a kind look-up that fails fails the read.
std::uint64_t y5ParaPartsGet(std::uint16_t t, std::uint64_t para, const Y5ParaRead& how, SrvY5ParaElement* out);

}  // namespace talvex::morrin
