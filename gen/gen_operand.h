// The operands of SFC statements and comparisons resolved for code.
#pragma once

#include <cstdint>

#include <talvex/gen.h>

#include "gl_error.h"

namespace talvex::gen {

// The three record layouts the statement and comparison readers fill.
enum class Generation { Base, V7_1, V8_2 };

// Where each step of one operand's resolution records its failure.
struct OperandSteps {
  std::uint16_t read, sourceNone, sourceFail, mapping, replication, sourceResource, own4, own11, constGet,
      constConvert, paraNone, paraFail, offset, structLength, ioType, root, refLink, refNone, refRead, refType,
      refText, kind9, kind10, kind11, above11, dataType, deltaNo, deltaFail, elementZero, elementRead, secondRead,
      poolRead, form, valuePara, valueGet, valueConvert;
};

// One operand and the record fields that take it. A target has no value
// text; the fields kept beside the operand are null where the record has none.
struct OperandSlot {
  OutY5Operand* operand = nullptr;
  char* valueText = nullptr;            // source role: 256 bytes
  std::int32_t* sfcBody = nullptr;
  std::uint64_t* sfcChart = nullptr;
  std::uint16_t* resourceNumber = nullptr;  // a statement's target
  std::uint16_t* paraSize = nullptr;        // statements: a structure's length for a structure
  std::uint8_t* paraSizeByte = nullptr;     // comparisons: the size's low byte
  std::uint16_t* paraOffset = nullptr;
  std::uint8_t* paraBit = nullptr;
  std::int32_t* paraIoType = nullptr;
  std::int32_t* structElement = nullptr;
  std::int32_t* constant = nullptr;     // a statement's source
  char* constantText = nullptr;
};

struct OperandJob {
  Generation generation = Generation::V8_2;
  bool target = false;       // the target of a statement; every other operand is read
  std::uint64_t start = 0;   // the action or boolean expression the reader was called with
  std::uint64_t id = 0;      // the operand
  OperandSlot slot;
  const OperandSteps* at = nullptr;
  // The operand of a function parameter: kind 10 stands for the operand's own
  // resource (read at kind10, without value text), a connected parameter keeps
  // its full size, and the delta mode is asked for the operand object.
  bool parameter = false;
};

// Resolves one operand into its slot; a failure is recorded on c at the
// step's location and returned (fields written before it stay).
std::uint64_t resolveOperand(Call& c, const OperandJob& job);

}  // namespace talvex::gen
