// Shared by the parameter readers and writers: the object an SFC operand
// stands for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gl_error.h"

namespace talvex::paras {

// The object a parameter reader or writer works on: a parameter or parameter
// type as given, or for an SFC operand the parameter that feeds it. On failure
// the call's result is recorded (the operand's record at 2, a constant operand
// RES_NOT_SUPPORTED at 8, the connection look-up at 3, no connection
// RES_INVALID_VALUE at 7, the connection's source at 5 (none) or 6, a source
// that is no parameter RES_NOT_SUPPORTED at 4, any other kind RES_NOT_PARA at
// 9; a parameter type is refused like other kinds unless typesAllowed) and
// false is returned.
bool resolve(Call& c, std::uint64_t object, bool typesAllowed, std::uint64_t* resolved);

}  // namespace talvex::paras

struct OutParaData;

namespace talvex {

// The data type code of a parameter's parameter type (plain frame, function id
// 0x30518; a failed commit is recorded at 5, a failed abort at 6).
std::uint64_t gl_PrivParaDataTypeGet(std::uint64_t para, std::int32_t* code, std::uint16_t t);

// Fills the record of a parameter or parameter type with its names and paths
// and gives its owner (block type, block or chart), chart (a block's or nested
// chart's parameter) and CPU. Works inside transaction t, records its result
// under function id 0x30515 and neither commits nor aborts.
std::uint64_t gl_PrivParaDataAndIdsGet(std::uint16_t t, std::uint64_t object, OutParaData* data,
                                       std::uint64_t* owner, std::uint64_t* chart, std::uint64_t* cpu);

}  // namespace talvex
