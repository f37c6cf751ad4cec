// Fixture builders for the logic of SFC steps and transitions, made through
// the server: actions, assignment statements, conditions, boolean
// expressions, comparisons and operands (constants, variables, textual
// references), stored comparison comments, and function invocations
// (subroutine, copy of a function type, pins with their operands).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tvtest {

// Elements after the last child of their parent; each in a transaction of its own.
std::uint64_t addAction(std::uint64_t parent, std::uint8_t attribute);
std::uint64_t addStatement(std::uint64_t action, std::uint8_t attribute);
std::uint64_t addCondition(std::uint64_t transition);
std::uint64_t addExpression(std::uint64_t parent, std::uint8_t first, std::uint8_t second);
std::uint64_t addComparison(std::uint64_t expression, std::uint8_t op, std::uint8_t attribute);
// An operand of a statement, comparison or pin (container: the SFC body).
std::uint64_t addOperand(std::uint64_t body, std::uint64_t parent, std::uint8_t subKind, std::uint16_t dataType);
// A constant operand holding a value text.
std::uint64_t addConstant(std::uint64_t body, std::uint64_t parent, std::uint16_t dataType, const char* value);
// An operand fed by a variable (a parameter, global variable, runtime group or
// SFC body) through srv_Connect of the kind that suits it.
std::uint64_t addVariable(std::uint64_t body, std::uint64_t parent, std::uint8_t subKind, std::uint16_t dataType,
                          std::uint64_t variable);
// An operand fed by a textual reference.
std::uint64_t addTextRef(std::uint64_t body, std::uint64_t parent, std::uint16_t dataType, const char* text);
// Stores (or with an empty text removes) a comparison's OS comment.
void setComment(std::uint64_t comparison, const std::string& text);

// A function invocation of a statement or comparison: a subroutine operand
// named name calling functionType (a control module of the library), a copy
// of the type under the subroutine and one pin per pin of the type, each
// pin with an empty operand of kind 10 (pinOperands gets them).
struct Invocation {
  std::uint64_t operand = 0, subroutine = 0, copy = 0;
  std::vector<std::uint64_t> pins, pinOperands;
};
Invocation addInvocation(std::uint64_t body, std::uint64_t sequence, std::uint64_t parent, const char* name,
                         std::uint64_t functionType);
// A nested invocation for a pin of an invocation: the pin's operand becomes
// kind 11 and a copy of functionType made for the pin hangs under the
// subroutine, with its pins and their operands.
Invocation addNestedInvocation(std::uint64_t body, const Invocation& outer, std::size_t pin,
                               std::uint64_t functionType);

}  // namespace tvtest
