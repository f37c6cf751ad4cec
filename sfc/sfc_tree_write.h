// The writers of logic-element trees: the walks of the three generations,
// their node writers, the element writers and the operand resolution, writing
// and update they share. Internal: each records its result under a function id
// of its own, so a failure deep in a walk reaches the export's caller with the
// failing writer's code.
#pragma once

#include <cstddef>
#include <cstdint>

#include <talvex/sfc.h>

namespace talvex::sfc {

// The context of one level of a walk (ids the writers need).
struct TreeContext {
  std::uint64_t container = 0;    // the SFC body, SFC type or chart body (V6_0, V8_2)
  std::uint64_t sequence = 0;     // where subroutines go (V8_2)
  std::uint64_t element = 0;      // the step or transition, 0 for sequences and triggers
  std::uint64_t parent = 0;
  std::uint64_t predecessor = 0;  // equal to parent for the first child
};

// How far a walk follows the caller's pointers: deeper levels and more
// siblings (or nodes in all) than these are refused, so that a tree with
// cyclic pointers ends.
inline constexpr int kTreeMaxDepth = 32;
inline constexpr std::uint32_t kTreeMaxNodes = 65536;

// Node writers (the dispatchers): (transaction, node, context, out id, changed).
using NodeWriter = std::uint64_t (*)(std::uint16_t, LEleNode*, const TreeContext&, std::uint64_t*, std::int32_t*);
using NodeWriterV6_0 = std::uint64_t (*)(std::uint16_t, LEleNodeV6_0*, const TreeContext&, std::uint64_t*,
                                         std::int32_t*);
using NodeWriterV8_2 = std::uint64_t (*)(std::uint16_t, LEleNodeV8_2*, const TreeContext&, std::uint64_t*,
                                         std::int32_t*);

std::uint64_t sfc_LEleWrite(std::uint16_t t, LEleNode* node, const TreeContext& c, std::uint64_t* out,
                            std::int32_t* changed);
std::uint64_t sfc_LEleWriteV6_0(std::uint16_t t, LEleNodeV6_0* node, const TreeContext& c, std::uint64_t* out,
                                std::int32_t* changed);
std::uint64_t sfc_LEleWriteV8_2(std::uint16_t t, LEleNodeV8_2* node, const TreeContext& c, std::uint64_t* out,
                                std::int32_t* changed);

// The walks: the node, its siblings' children below it, in pre-order. The
// context's parent and predecessor place the node.
std::uint64_t sfc_LEleTreeWalk(std::uint16_t t, LEleNode* node, std::uint64_t parent, std::uint64_t predecessor,
                               std::uint64_t* out, std::int32_t* changed, NodeWriter writer);
std::uint64_t sfc_LEleTreeWalkV6_0(std::uint16_t t, LEleNodeV6_0* node, std::uint64_t container,
                                   std::uint64_t element, std::uint64_t parent, std::uint64_t predecessor,
                                   std::uint64_t* out, std::int32_t* changed, NodeWriterV6_0 writer);
std::uint64_t sfc_LEleTreeWalkV8_2(std::uint16_t t, LEleNodeV8_2* node, std::uint64_t container,
                                   std::uint64_t sequence, std::uint64_t element, std::uint64_t parent,
                                   std::uint64_t predecessor, std::uint64_t* out, std::int32_t* changed,
                                   NodeWriterV8_2 writer);

// Checks a tree's shape as its walk would meet it, writing nothing: 0, or the
// walk's refusal of a tree too deep or too large (cyclic pointers among them),
// recorded under the walk's function id at the walk's location. The walks
// check first themselves; a caller that changes other things before a walk
// checks every tree it will walk before it changes anything.
std::uint64_t sfc_LEleTreeShapeCheck(const LEleNode* node);
std::uint64_t sfc_LEleTreeShapeCheck(const LEleNodeV6_0* node);
std::uint64_t sfc_LEleTreeShapeCheck(const LEleNodeV8_2* node);

// The subroutines of the left and right operand of the statement or
// comparison the V8_2 writers wrote last, and the one a function invocation
// node works under. Cleared by every V8_2 statement and comparison writer.
struct SubroutineStatics {
  std::uint64_t left = 0, right = 0, current = 0;
};
SubroutineStatics& subroutineStatics();

// Operand resolution (function ids 0x704A6 and 0x704A7).
std::uint64_t sfc_OperandResolve(std::uint16_t t, std::uint64_t container, std::uint64_t element, const char* left,
                                 std::int32_t leftIsCall, std::int32_t leftCallType, const char* right,
                                 std::int32_t rightIsCall, std::int32_t rightCallType, SfcOperandInfo* leftOut,
                                 SfcOperandInfo* rightOut);
std::uint64_t sfc_OperandResolveV8_2(std::uint16_t t, std::uint64_t container, std::uint64_t element,
                                     const char* text, std::int32_t expectedType, std::uint16_t expectedDetail,
                                     std::int32_t isCall, std::int32_t callType, SfcOperandInfo* out);

// Operand writing and update.
std::uint64_t sfc_OperandWriteV8_2(std::uint16_t t, const SfcOperandInfo& info, std::int32_t first,
                                   std::int32_t second, std::uint64_t container, std::uint64_t sequence,
                                   std::uint64_t parent, std::uint64_t predecessor, std::uint64_t* out,
                                   std::uint64_t* subroutine);
std::uint64_t sfc_OperandWriteV6_0(std::uint16_t t, const SfcOperandInfo& info, std::uint64_t container,
                                   std::uint64_t parent, std::uint64_t predecessor, std::uint64_t* out);
// answer: the base operand's name-check answer (SRV_VAR_NAME_ANSWER_SIZE bytes).
std::uint64_t sfc_OperandWrite(std::uint16_t t, BaseOperand operand, const std::uint8_t* answer,
                               std::uint64_t parent, std::uint64_t predecessor, std::uint64_t* out);
std::uint64_t sfc_OperandUpdateV8_2(std::uint16_t t, const SfcOperandInfo& info, std::int32_t first,
                                    std::int32_t second, std::uint64_t container, std::uint64_t sequence,
                                    std::uint64_t parent, std::uint64_t predecessor, std::uint64_t* out,
                                    std::uint64_t* subroutine, std::int32_t* changed);
std::uint64_t sfc_OperandUpdateV6_0(std::uint16_t t, const SfcOperandInfo& info, std::uint64_t container,
                                    std::uint64_t parent, std::uint64_t predecessor, std::uint64_t* out,
                                    std::int32_t* changed);
std::uint64_t sfc_OperandUpdate(std::uint16_t t, BaseOperand operand, const std::uint8_t* answer,
                                std::uint64_t parent, std::uint64_t predecessor, std::uint64_t* out,
                                std::int32_t* changed);

// Function invocation nodes (V8_2 kinds 6 and 7) and their finders.
std::uint64_t sfc_CtrlModuleCopyWriteV8_2(std::uint16_t t, LEleNodeV8_2* node, const TreeContext& c,
                                          std::uint64_t* out, std::int32_t* changed);
std::uint64_t sfc_CtrlVariableCopyWriteV8_2(std::uint16_t t, LEleNodeV8_2* node, const TreeContext& c,
                                            std::uint64_t* out, std::int32_t* changed);
// The copy under subroutine that belongs to parent (a statement, comparison or
// pin); for a pin also the subroutine's last child (where a new copy goes).
std::uint64_t sfc_CtrlModuleCopyFind(std::uint16_t t, std::uint64_t subroutine, std::uint64_t parent,
                                     std::uint64_t* copy, std::uint64_t* last);
// The pin of module named as in payload, whether it stands right after
// predecessor, and module's first pin.
std::uint64_t sfc_CtrlVariableCopyFind(std::uint16_t t, const LEleVariableCopyV8_2& payload, std::uint64_t module,
                                       std::uint64_t predecessor, std::uint64_t* variable, std::int32_t* inPosition,
                                       std::uint64_t* first);

// The result of an internal function under its own id.
class Recorder {
 public:
  explicit Recorder(std::int32_t fid) : fid_(fid) {}
  // An own code at a location.
  std::uint64_t fail(std::uint32_t code, std::uint16_t location) const;
  // A called function's failure: its code is kept, the location added.
  std::uint64_t callee(std::uint64_t result, std::uint16_t location) const;
  // Success at a location (4095 unless told).
  std::uint64_t ok(std::uint16_t location = 4095) const;

 private:
  std::int32_t fid_;
};

// Pads a base operand's texts in place and checks it by name with the server
// (answer: SRV_VAR_NAME_ANSWER_SIZE bytes); a global variable's name comes
// back canonical. Locations from first: first + 0 .. 7 the server's own
// refusals, first + 8 other failures.
std::uint64_t checkBaseOperand(const Recorder& f, std::uint16_t t, std::uint64_t parent, BaseOperand* op,
                               std::uint8_t* answer, std::uint16_t first);

// Whether a caller's text holds its end within width bytes.
bool textEnds(const char* text, std::size_t width);

}  // namespace talvex::sfc
