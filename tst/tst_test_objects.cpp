// Steps shared by the scope and breakpoint exports: time stamps, records,
// the test-variable check and the trigger operands.
#include "tst_test_objects.h"

#include <talvex/kinds.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/runtime/scopes.h>
#include <quassel.h>
#include <records/block.h>
#include <records/jix_body.h>

namespace talvex::tst::test_objects {
namespace {

// The store's answers for a read of a parameter, a global variable or any
// other object that was deleted.
constexpr std::uint32_t kParaGone = 0x2019D, kGlobalVarGone = 0x201A3, kObjectGone = 0x20190;

}  // namespace
}  // namespace talvex::tst::test_objects

namespace talvex::tstobj {

std::uint64_t stamp(Call& c, std::uint64_t object, std::uint16_t at) {
  if (std::uint64_t r = srv_TimestampUpdate(c.t(), object, 0, 0); failed(r)) return c.callee(r, at);
  return 0;
}

// The result is cleared before the query, so an older id in the caller's variable does not pass
// for an answer.
std::uint64_t programOf(Call& c, std::uint64_t cpu, std::uint16_t at, std::uint64_t* program) {
  *program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, program); failed(r)) return c.callee(r, at);
  return 0;
}

std::uint64_t readOf(Call& c, std::uint64_t id, std::size_t end, std::uint16_t at, const void** record) {
  if (std::uint64_t r = tms_ObjectRead(c.t(), id, record); failed(r)) return c.callee(r, at);
  // The length is tested after the read, so record may already be set when this fails; use it only
  // on a 0 result.
  if (!recordHolds(id, end)) return c.fail(RES_DB_INCONSISTENT, at);
  return 0;
}

std::uint64_t writeOf(Call& c, std::uint64_t id, std::size_t end, std::uint16_t at, void** record) {
  // The length is tested before write access is asked for, so a record that is too short is not
  // opened for writing.
  if (!recordHolds(id, end)) return c.fail(RES_DB_INCONSISTENT, at);
  if (std::uint64_t r = tms_ObjectWrite(c.t(), id, record); failed(r)) return c.callee(r, at);
  return 0;
}

std::uint64_t variableCheck(Call& c, std::uint64_t variable, std::uint32_t code, const VariableAt& at, bool strict) {
  const std::uint16_t kind = kindOf(variable);
  if (kind != OK_PARA && kind != OK_GLOBAL_VAR) return c.fail(RES_NOT_PARA, at.notVariable);
  const void* record = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), variable, &record); failed(r)) {
    namespace own = tst::test_objects;
    // These three answers mean the variable is gone and take the caller's code; other failures are
    // passed on as the callee's.
    if (isAnyOf(errorId(r), {own::kParaGone, own::kGlobalVarGone, own::kObjectGone})) return c.fail(code, at.gone);
    return c.callee(r, at.record);
  }
  // A global variable is accepted at this point; the owner walk below is for parameters.
  if (kind != OK_PARA) return 0;
  // The owner: an element of a structured parameter belongs to the owner of
  // the parameter it is part of.
  std::uint64_t owner = variable;
  std::uint16_t ownerKind = OK_PARA;
  // Climbs one parent per pass. For an element of a structured parameter in a block, pass one
  // reaches the parameter, pass two reaches the block, and the loop ends.
  while (ownerKind == OK_PARA) {
    std::uint64_t parent = 0;
    std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, owner, &parent);
    // Tested ahead of failed(), so a parameter without a parent is accepted and not reported as a
    // failed query.
    if (errorId(r) == TMS_NO_PARENT) return 0;
    if (failed(r)) return c.callee(r, at.ownerQuery);
    owner = parent;
    ownerKind = kindOf(owner);
  }
  std::size_t flagEnd = 0;
  std::size_t flagAt = 0;
  if (ownerKind == OK_BLOCK) {
    flagAt = rec::block::marker.off;
    flagEnd = rec::block::marker.end();
  } else if (ownerKind == OK_JIX_BODY) {
    flagAt = rec::jix_body::marker.off;
    flagEnd = rec::jix_body::marker.end();
  } else {
    // An owner of another kind has no flag looked at and lets the variable through.
    return 0;
  }
  const void* ownerRecord = nullptr;
  // With flagEnd as the limit, readOf refuses a record that stops short of the flag, which keeps
  // the index below inside the record.
  if (std::uint64_t w = readOf(c, owner, flagEnd, at.ownerRead, &ownerRecord)) return w;
  const std::uint8_t flag = static_cast<const std::uint8_t*>(ownerRecord)[flagAt];
  // Flag 0 passes and flag 1 refuses in both modes; a flag of 2 refuses only when strict.
  if (strict ? flag != 0 : flag == 1) return c.fail(code, at.ownerFlag);
  return 0;
}

std::uint64_t operandsReplace(Call& c, std::uint64_t owner, bool create1, std::uint64_t operand1, bool create2,
                              std::uint64_t operand2, const ReplaceAt& at) {
  const struct {
    std::uint16_t link, deleteAt, queryAt;
  } old[] = {{ILK_OPERAND_1, at.delete1, at.query1}, {ILK_OPERAND_2, at.delete2, at.query2}};
  // Both old operands go before a new one is created, whatever the create flags say, so a false
  // flag leaves the owner without that operand.
  for (const auto& o : old) {
    std::uint64_t operand = 0;
    std::uint64_t r = tms_InverseLinkGet(c.t(), o.link, owner, &operand);
    if (errorId(r) == TMS_LINK_NONE) continue;
    if (failed(r)) return c.callee(r, o.queryAt);
    if (std::uint64_t w = srv_TriggerOperandDelete(c.t(), operand); failed(w)) return c.callee(w, o.deleteAt);
  }
  if (create1)
    if (std::uint64_t r = srv_TriggerOperandCreate(c.t(), operand1, owner, 0); failed(r)) return c.callee(r, at.create1);
  if (create2)
    if (std::uint64_t r = srv_TriggerOperandCreate(c.t(), operand2, owner, 1); failed(r)) return c.callee(r, at.create2);
  return 0;
}

std::uint64_t operandOf(Call& c, std::uint64_t owner, std::uint16_t link, const OperandAt& at,
                        std::uint64_t* variable) {
  *variable = 0;
  std::uint64_t operand = 0;
  std::uint64_t r = tms_InverseLinkGet(c.t(), link, owner, &operand);
  // at.missing is both switch and location: 0 gives success with *variable still 0, while 12, say,
  // ends the call with RES_INVALID_VALUE at 12.
  if (errorId(r) == TMS_LINK_NONE) return at.missing ? c.fail(RES_INVALID_VALUE, at.missing) : 0;
  if (failed(r)) return c.callee(r, at.query);
  r = tms_PcLinkParentGet(c.t(), LK_SCOPE_CHANNEL, operand, variable);
  // An operand that exists but has no parent counts as inconsistent data, unlike the missing
  // operand above.
  if (errorId(r) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, at.noParent);
  if (failed(r)) return c.callee(r, at.parentQuery);
  return 0;
}

}  // namespace talvex::tstobj
