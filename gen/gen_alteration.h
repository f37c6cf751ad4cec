// The alteration evaluation of a difference generation: what changed for one
// object since the last generation, as one fixed record, and the two visitors
// it hands to the server's traversals. Used by the parameter alteration
// reader and by the Q2 generator's readers; none of it is exported.
#pragma once

#include <cstddef>
#include <cstdint>

namespace talvex::gen {

constexpr std::int32_t kObjectAlterationGet = 0x20078;
constexpr std::int32_t kParaSourcesAlterationGet = 0x20014;
constexpr std::int32_t kChildrenAlterationGet = 0x20FA0;

// The class of the evaluated object (ObjectAlteration::objectClass).
enum ObjectAlterationClass : std::int32_t {
  kAlterTask = 0,
  kAlterSfcBody = 1,
  kAlterGroup = 2,
  kAlterInstanceBlock = 3,  // a block whose record byte +444 is 1
  kAlterBlock = 4,
  kAlterGlobalVar = 5,
  kAlterPara = 6,
  kAlterBlockType = 7,
  kAlterParaType = 8,
  kAlterProgram = 9,
};

// What changed for one object (92 bytes): its class and 22 indicators of 0 or
// 1 at +4 to +88, whose meaning depends on the class.
struct ObjectAlteration {
  std::int32_t objectClass;
  std::int32_t indicator[22];  // indicator[i] lies at +4 + 4 * i
};
static_assert(sizeof(ObjectAlteration) == 92 && offsetof(ObjectAlteration, indicator) == 4,
              "ObjectAlteration layout");

// The indicator at a byte offset (4, 8, ... 88) of the record.
inline std::int32_t& indicatorAt(ObjectAlteration* a, std::size_t offset) { return a->indicator[(offset - 4) / 4]; }

// Evaluates object (a chart or CPU stands for its replication) in the
// caller's transaction; reference: a run-sequence element whose own change is
// told apart (0: none). Zeroes *out first; answers the result word recorded
// under kObjectAlterationGet (RES_OK at 42). On a failure *out keeps the
// indicators set so far.
std::uint64_t gen_ObjectAlterationGet(std::uint16_t t, std::uint64_t object, std::uint64_t reference,
                                      ObjectAlteration* out);
// Visitor of the logic-tree traversal: sets the transaction's operand-source
// slot when the source feeding an operand changed.
std::uint64_t gen_ParaSourcesAlterationGet(std::uint16_t t, std::uint64_t element);
// Visitor of the passed-on-outputs traversal (called directly too): ORs 1
// into the transaction's connection slot for a changed connection of a
// parameter, into its global-variable slot for a changed global variable.
std::uint64_t gen_ChildrenAlterationGet(std::uint16_t t, std::uint64_t object, std::int32_t unused1,
                                        std::int32_t unused2);

}  // namespace talvex::gen
