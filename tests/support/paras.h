// A chart with two blocks of a "PID" type, one wired to the other, for the
// parameter readers and writers; structured parameters; and a least SFC
// chart whose step has an action with operands fed by parameters.
#pragma once

#include <cstdint>
#include <vector>

#include "charts.h"
#include "client.h"

namespace tvtest {

// Type "PID" (inputs IN1 REAL, IN2 INT; output OUT REAL) with blocks B1 and
// B2 on chart C1; B1.OUT wired to B2.IN1. Type "TXT" has a STRING[32] input S.
class ParaChart : public FreshDatabase {
 protected:
  void SetUp() override;

  Plant plant;
  std::uint64_t pid = 0, txt = 0;
  std::uint64_t chart = 0, body = 0;
  std::uint64_t b1 = 0, b2 = 0, t1 = 0;
  std::uint64_t b1In1 = 0, b1In2 = 0, b1Out = 0, b2In1 = 0;
};

// Turns a parameter into a structure (data type 43) with count elements of an
// element parameter type, as a type update builds them; the elements in order.
std::vector<std::uint64_t> makeStructure(std::uint64_t para, std::uint64_t elementType, int count);

// An interface item of a Jix chart (itemClass 1 input, 2 output).
std::uint64_t makeInterfaceItem(std::uint64_t chart, const char* name, std::int32_t itemClass,
                                std::int32_t dataType);

// A new SFC chart (its main sequence) whose start step holds one action.
struct SfcStep {
  std::uint64_t chart = 0, body = 0, sequence = 0, step = 0, action = 0;
};
SfcStep makeSfcStep(std::uint64_t cpu, const char* name);
// An operand of the action (operand kind, data type), after the last one.
std::uint64_t makeOperand(const SfcStep& sfc, std::uint8_t operandKind, std::uint16_t dataType);
// Binds an operand to a variable named by a text ("chart path\block.parameter"
// or a global variable's symbol).
void feedOperand(std::uint64_t operand, const char* text, std::uint16_t dataType);
// The text that names a block's parameter from an SFC operand.
std::string variableText(std::uint64_t chart, const char* block, const char* para);

}  // namespace tvtest
