// A resource as the IEC view sees it: a family with a function-block type and
// a function type, a type without family, a STRUCT variable type, global
// variables, a task with a runtime group and an SFC chart in its run
// sequence, a Jix chart with blocks and a nested chart with an interface
// item, a textual reference and an SFC operand that reads a block's output.
#pragma once

#include <cstdint>

#include "charts.h"
#include "client.h"
#include "paras.h"

namespace tvtest {

// On an IEC CPU (which has no tasks of its own):
//   family F1 { A: FB type (inputs IN1 REAL, IN2 INT, S STRUCT of two INT
//               members M1 and M2; output OUT REAL),
//               B: function type (input X REAL; output Y REAL) }
//   C: function type without family (input I BOOL)
//   global variables GV_A and GV_B (REAL)
//   chart C1 { B1 of A, B2 of B, nested chart N with input item PIN }
//   task T { group G { B1, B2 }, SFC chart S }
//   B1.OUT feeds B2.X; B1.IN1 is fed by the textual reference "REF_TEXT";
//   the operand of S's action reads B1.OUT.
class IecWorld : public FreshDatabase {
 protected:
  void SetUp() override;

  Plant plant;
  std::uint64_t program = 0, family = 0, typeA = 0, typeB = 0, typeC = 0;
  std::uint64_t structType = 0, varTypeS = 0, member1 = 0, member2 = 0;
  std::uint64_t gvA = 0, gvB = 0;
  std::uint64_t chart = 0, body = 0, b1 = 0, b2 = 0, nested = 0, nestedBody = 0, pin = 0;
  std::uint64_t b1In1 = 0, b1Out = 0, b2X = 0;
  std::uint64_t task = 0, group = 0, b1Element = 0, b2Element = 0, sfcElement = 0;
  SfcStep sfc;
  std::uint64_t operand = 0, textRef = 0;
};

// The parameter type of a parameter.
std::uint64_t paraTypeOf(std::uint64_t para);

}  // namespace tvtest
