// The SFC-operand part of an access record: the control variable an operand is
// assigned to, the step, transition, trigger or sequence it lies in, its
// place in the statement or comparison, and the chart or SFC type around it.
#include <talvex/lst.h>

#include <cstring>

#include <morrin.h>
#include <morrin/control/assigned.h>
#include <morrin/core/filters.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/params/values.h>
#include <quassel.h>
#include <records/action.h>
#include <records/ctrl_module.h>
#include <records/ctrl_variable.h>
#include <records/seq.h>
#include <records/step.h>
#include <records/transition.h>

#include "lst_access.h"
#include "lst_common.h"

namespace talvex::lst {
namespace operands {
namespace {

// Answer of the assigned-object look-up with no object at all.
constexpr std::uint32_t kNothingAssigned = SRV_UDA_NOT_FOUND;
// The wrong-kind answer of the access reports: a topology element of a kind
// they do not handle.
constexpr std::uint32_t kWrongTopology = 0x10016;
// Bound on the climb from a topology element to its chart.
constexpr int kClimbMax = 256;

// The three names of the control variable an operand is assigned to.
struct VariableNames {
  char parent[65] = {}, module[65] = {}, variable[65] = {};
};

class OperandFill {
 public:
  OperandFill(Result& res, std::uint16_t t, std::uint64_t operand, OutAccess* a, const OperandLocs& at)
      : res_(res), t_(t), operand_(operand), a_(a), o_(a->accessor.operand), at_(at) {}
  std::uint64_t run();

 private:
  std::uint64_t assignedNames();
  std::uint64_t actionType(const TopoLocs& at);
  std::uint64_t assignedValue(const TopoLocs& at);
  std::uint64_t chart(std::uint64_t topo, std::int32_t topoKind, std::uint16_t link);

  Result& res_;
  std::uint16_t t_;
  std::uint64_t operand_;
  OutAccess* a_;
  decltype(OutAccess::accessor.operand)& o_;
  const OperandLocs& at_;
  std::uint64_t element_ = 0;  // the logic element (statement or comparison)
  std::uint64_t placed_ = 0;   // the operand, or for an assigned one its root
  std::uint8_t cursor_[16] = {};
  VariableNames names_;
};

std::uint64_t OperandFill::assignedNames() {
  const AssignedLocs& at = at_.assigned;
  std::uint8_t cursor[8] = {};
  std::uint64_t variable = 0;
  std::uint64_t r = srv_AssignedObjectsGetWithFilter2(t_, MODE_FIRST, operand_,
                                                      srv_SelectAssignedPrimExprsAndCtrlVariables, cursor, &variable, 0);
  std::uint32_t e = errorId(r);
  if (e == SRV_ASSIGNED_NONE || e == kNothingAssigned) return res_.at(RES_INVALID_VALUE, at.nothingAssigned);
  if (e != 0 && e != RES_LAST_ITEM) return res_.callee(r, at.otherResult);
  // A look-up that worked but names no control variable.
  if (kindOf(variable) != OK_CTRL_VARIABLE) return res_.at(RES_INVALID_VALUE, at.otherKind);
  const void* v = nullptr;
  if (r = recordRead(t_, variable, OK_CTRL_VARIABLE, rec::ctrl_variable::kSize, &v); failed(r))
    return res_.callee(r, at.variableRecord);
  rec::ctrl_variable::name.get(v, names_.variable, sizeof names_.variable);
  std::uint64_t module = 0, parent = 0;
  r = parentOver(t_, LK_CTRL_HIERARCHY, variable, &module);
  if (errorId(r) == kNoParent) return res_.at(RES_INVALID_VALUE, at.moduleMissing);
  if (failed(r)) return res_.callee(r, at.moduleLookup);
  const void* m = nullptr;
  if (r = recordRead(t_, module, 0, rec::ctrl_module::kSize, &m); failed(r)) return res_.callee(r, at.moduleRecord);
  rec::ctrl_module::name.get(m, names_.module, sizeof names_.module);
  r = parentOver(t_, LK_CTRL_HIERARCHY, module, &parent);
  if (errorId(r) == kNoParent) return res_.at(RES_INVALID_VALUE, at.parentMissing);
  if (failed(r)) return res_.callee(r, at.parentLookup);
  if (r = recordRead(t_, parent, 0, rec::ctrl_module::kSize, &m); failed(r)) return res_.callee(r, at.parentRecord);
  rec::ctrl_module::name.get(m, names_.parent, sizeof names_.parent);
  return 0;
}

std::uint64_t OperandFill::actionType(const TopoLocs& at) {
  std::uint64_t action = 0;
  std::uint64_t r = parentOver(t_, LK_ELEMENT, element_, &action);
  if (errorId(r) == kNoParent) return res_.at(RES_DB_INCONSISTENT, at.action);
  if (failed(r)) return res_.callee(r, at.action);
  const void* ar = nullptr;
  if (r = recordRead(t_, action, OK_ACTION, rec::action::kSize, &ar); failed(r)) return res_.callee(r, at.actionRecord);
  o_.actionType = rec::action::actionKind.get(ar);
  return 0;
}

// The value a writing operand is assigned: the statement's next operand.
std::uint64_t OperandFill::assignedValue(const TopoLocs& at) {
  std::uint64_t value = 0;
  std::uint64_t r = tms_PcLinkNext(t_, MODE_NEXT, LK_ELEMENT, element_, cursor_, &value);
  if (errorId(r) == kLinkNone) return 0;  // a statement without a value: nothing to show
  if (!delivered(errorId(r))) return res_.callee(r, at.nextChild);
  char text[257] = {};
  if (r = srv_ValueGet(t_, value, text, 0, 0); failed(r)) return res_.callee(r, at.value);
  copyText(o_.valueText, sizeof o_.valueText, text, 256);
  return 0;
}

// The chart or SFC type the topology element lies in: its parent over the
// case's link, then upwards over LK_ELEMENT past sequences, branches and
// loops until an SFC chart body or SFC type. A sequence met on the way names
// the record's sequence.
std::uint64_t OperandFill::chart(std::uint64_t topo, std::int32_t topoKind, std::uint16_t link) {
  std::uint64_t owner = topo;
  if (topoKind != SRV_TOPO_SEQ) {
    std::uint64_t r = parentOver(t_, link, topo, &owner);
    if (errorId(r) == kNoParent) return res_.at(RES_DB_INCONSISTENT, at_.chartParent);
    if (failed(r)) return res_.callee(r, at_.chartParent);
  }
  for (int depth = 0; kindOf(owner) != OK_SFC_BODY && kindOf(owner) != OK_BLOCK_TYPE; ++depth) {
    if (kindOf(owner) == OK_SEQ && !o_.sequenceName[0]) {
      const void* s = nullptr;
      if (std::uint64_t r = recordRead(t_, owner, OK_SEQ, rec::seq::kSize, &s); failed(r))
        return res_.callee(r, at_.seqRecord);
      rec::seq::name.get(s, o_.sequenceName, sizeof o_.sequenceName);
    }
    if (depth >= kClimbMax) return res_.at(RES_DB_INCONSISTENT, at_.climb);
    std::uint64_t up = 0;
    std::uint64_t r = parentOver(t_, LK_ELEMENT, owner, &up);
    if (errorId(r) == kNoParent) return res_.at(RES_DB_INCONSISTENT, at_.climb);
    if (failed(r)) return res_.callee(r, at_.climb);
    owner = up;
  }
  // An SFC type stands for itself; an SFC chart body for its chart.
  if (kindOf(owner) == OK_BLOCK_TYPE) {
    a_->chartId = owner;
  } else if (std::uint64_t r = srv_ReplicationIdGet(t_, owner, &a_->chartId); failed(r)) {
    return res_.callee(r, at_.replication);
  }
  if (at_.typeReport) return 0;
  // The chart's path and name, within the field.
  std::int32_t form = 2;
  char work[SRV_LOGICAL_PATH_FIRST_SIZE] = {}, path[SRV_LOGICAL_PATH_SIZE] = {}, name[SRV_LOGICAL_PATH_NAME_SIZE] = {};
  std::uint8_t flag = 0;
  // The levels above the chart, which its name then follows.
  if (std::uint64_t r =
          srv_LogicalPathGet(t_, a_->chartId, &form, work, path, name, &flag, 1, SRV_LOGICAL_PATH_PARENTS);
      failed(r))
    return res_.callee(r, at_.path);
  composePath(o_.path, path, {name});
  return 0;
}

std::uint64_t OperandFill::run() {
  // a. An operand assigned to a control variable (no parent of its own):
  // the variable's names.
  std::uint64_t r = parentOver(t_, LK_ELEMENT, operand_, &element_);
  const bool assigned = errorId(r) == kNoParent;
  if (assigned) {
    if (r = assignedNames(); failed(r)) return r;
  } else if (failed(r)) {
    return res_.callee(r, at_.assigned.firstParent);
  }
  // b. Its topology element.
  std::uint64_t topo = 0;
  std::int32_t topoKind = 0;
  r = srv_LEleTopoEleGet(t_, operand_, &topo, &topoKind);
  if (errorId(r) == SRV_NO_TOPO_ELEMENT) return res_.at(RES_DB_INCONSISTENT, at_.topoMissing);
  if (failed(r)) return res_.callee(r, at_.topoFailed);
  o_.topologyKind = topoKind;
  const TopoLocs* at = topoKind == SRV_TOPO_STEP         ? &at_.step
                       : topoKind == SRV_TOPO_TRANSITION ? &at_.transition
                       : topoKind == SRV_TOPO_SEQ_TRIGGER ? &at_.trigger
                       : topoKind == SRV_TOPO_SEQ         ? &at_.seq
                                                          : nullptr;
  if (!at) return res_.at(kWrongTopology, at_.otherTopo);
  // c. The logic element (for an assigned operand: its root's parent) and
  // whether the operand is its first child.
  placed_ = operand_;
  if (assigned) {
    if (r = srv_PrimExprRootGet(t_, operand_, &placed_); failed(r)) return res_.callee(r, at->root);
    r = parentOver(t_, LK_ELEMENT, placed_, &element_);
    if (errorId(r) == kNoParent) return res_.at(RES_DB_INCONSISTENT, at->rootParent);
    if (failed(r)) return res_.callee(r, at->rootParent);
  }
  bool isFirst = false;
  if (at->firstChild) {
    std::uint64_t first = 0;
    r = tms_PcLinkNext(t_, MODE_FIRST, LK_ELEMENT, element_, cursor_, &first);
    if (!delivered(errorId(r))) return res_.callee(r, at->firstChild);
    isFirst = first == placed_;
    if (!at_.typeReport) o_.operandPosition = isFirst ? 0 : 1;
  }
  std::uint16_t link = LK_ELEMENT;
  switch (topoKind) {
    case SRV_TOPO_STEP: {
      a_->accessKind = isFirst ? 2 : 1;
      if (at_.typeReport && isFirst)
        if (r = assignedValue(*at); failed(r)) return r;
      if (r = actionType(*at); failed(r)) return r;
      if (r = assignLine(t_, element_, &o_.lineNumber); failed(r)) return res_.callee(r, at->line);
      const void* s = nullptr;
      if (r = recordRead(t_, topo, OK_STEP, rec::step::kSize, &s); failed(r)) return res_.callee(r, at->record);
      if (!stepNameText(s, o_.elementName, sizeof o_.elementName)) return res_.at(RES_INVALID_VALUE, at->naming);
      link = LK_SEQ_STEP;
      break;
    }
    case SRV_TOPO_TRANSITION: {
      a_->accessKind = 1;
      if (r = comparisonLine(t_, element_, &o_.lineNumber); failed(r)) return res_.callee(r, at->line);
      const void* s = nullptr;
      if (r = recordRead(t_, topo, OK_TRANSITION, rec::transition::kSize, &s); failed(r))
        return res_.callee(r, at->record);
      transitionNameText(s, o_.elementName, sizeof o_.elementName);
      link = LK_SEQ_TRANSITION;
      break;
    }
    case SRV_TOPO_SEQ_TRIGGER:
      a_->accessKind = 1;
      if (r = comparisonLine(t_, element_, &o_.lineNumber); failed(r)) return res_.callee(r, at->line);
      break;
    default: {  // an action of a named sequence
      a_->accessKind = isFirst ? 2 : 1;
      if (at_.typeReport && isFirst)
        if (r = assignedValue(*at); failed(r)) return r;
      if (r = actionType(*at); failed(r)) return r;
      if (r = assignLine(t_, element_, &o_.lineNumber); failed(r)) return res_.callee(r, at->line);
      const void* s = nullptr;
      if (r = recordRead(t_, topo, OK_SEQ, rec::seq::kSize, &s); failed(r)) return res_.callee(r, at->record);
      rec::seq::name.get(s, o_.sequenceName, sizeof o_.sequenceName);
      break;
    }
  }
  // d. The names of the assigned variable.
  if (assigned) {
    copyText(o_.moduleParentName, sizeof o_.moduleParentName, names_.parent, 64);
    copyText(o_.moduleName, sizeof o_.moduleName, names_.module, 64);
    copyText(o_.variableName, sizeof o_.variableName, names_.variable, 64);
  }
  // e. and f. The chart.
  return chart(topo, topoKind, link);
}

}  // namespace
}  // namespace operands

std::uint64_t fillOperand(Result& res, std::uint16_t t, std::uint64_t operand, OutAccess* a, const OperandLocs& at) {
  return operands::OperandFill(res, t, operand, a, at).run();
}

}  // namespace talvex::lst
