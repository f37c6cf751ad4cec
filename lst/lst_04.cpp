// The SFC accesses of parameters: every SFC operand connected to a chart
// parameter or to its parameter type, handed to a callback with the
// parameter's texts and the operand's place in the chart.
#include <talvex/lst.h>

#include <charconv>
#include <cstring>

#include <harlune.h>
#include <morrin.h>
#include <morrin/connections.h>
#include <morrin/sfc_elements.h>
#include <morrin/sfc_logic.h>
#include <quassel.h>
#include <records/action.h>
#include <records/block_type.h>
#include <records/ctrl_module.h>
#include <records/ctrl_variable.h>
#include <records/para.h>
#include <records/seq.h>
#include <records/step.h>
#include <records/transition.h>

#include "lst_access.h"
#include "lst_common.h"

namespace talvex::lst {
namespace {

constexpr std::int32_t kSfcTravers = 0x601FE;
constexpr std::int32_t kSfcWalk = 0x601FF;
constexpr std::int32_t kSfcReport = 0x601F4;

// The wrong-kind answer of the access reports: a topology element of a kind
// they do not handle.
constexpr std::uint32_t kWrongTopology = 0x10016;
// Treated like SRV_ASSIGNED_NONE: the operand has no assigned object.
constexpr std::uint32_t kNothingAssigned = 0x1028D;
// Ends the walk over a source's sinks; it is not a failure.
constexpr std::uint32_t kNoSink = 33;

// The values are matched to the fields of ParaTextLocs by position, so their order must follow the
// struct.
constexpr ParaTextLocs kSfcParaLocs{5, 6, 1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 16, 0, 17};

// The path buffer paraTexts works with; sfcReport resets its root for each parameter.
ReportPath g_sfcPath;

// Where each operand step records its failure, by topology kind.
struct TopoLocs {
  // A zero marks a step that the topology kind does not go through. Transitions and triggers have
  // no action, a trigger's record is not read, and only a step's name can fail to form.
  std::uint16_t root, rootParent, firstChild, action, actionRecord, line, record, naming;
};
constexpr TopoLocs kStepLocs{50, 51, 52, 53, 54, 55, 56, 57};
constexpr TopoLocs kTransitionLocs{60, 61, 62, 0, 0, 63, 64, 0};
constexpr TopoLocs kTriggerLocs{70, 71, 72, 0, 0, 73, 0, 0};
constexpr TopoLocs kSeqLocs{80, 81, 82, 83, 84, 85, 86, 0};

// Turns one operand into the accessor half of the callback record. It keeps a reference to the
// report's Result, so failures are recorded under the report's id and that Result must outlive the
// object.
class OperandAccess {
 public:
  OperandAccess(Result& res, std::uint16_t t) : res_(res), t_(t) {}
  // Fills the SFC-operand part of the record for one operand.
  std::uint64_t fill(std::uint64_t operand, OutAccess* a);

 private:
  std::uint64_t assignedNames(std::uint64_t operand, OutAccess* a);

  Result& res_;
  std::uint16_t t_;
};

// Collects three names by climbing: the control variable assigned to the operand, the module
// holding it and that module's parent. Both parents have to exist; a missing one is an error here,
// not an empty name.
std::uint64_t OperandAccess::assignedNames(std::uint64_t operand, OutAccess* a) {
  auto& o = a->accessor.operand;
  std::uint8_t cursor[8] = {};
  std::uint64_t variable = 0;
  // Only the first assigned object is asked for. RES_LAST_ITEM is a hit as well: it says that this
  // object is also the last.
  std::uint64_t r = srv_AssignedObjectsGetWithFilter2(t_, MODE_FIRST, operand,
                                                      srv_SelectAssignedPrimExprsAndCtrlVariables, cursor, &variable, 0);
  std::uint32_t e = errorId(r);
  if (e == SRV_ASSIGNED_NONE || e == kNothingAssigned) return res_.at(RES_INVALID_VALUE, 29);
  if (e != 0 && e != RES_LAST_ITEM) return res_.callee(r, 30);
  // The record is read with the control variable layout next, so an object of another kind is
  // turned away first.
  if (kindOf(variable) != OK_CTRL_VARIABLE) return res_.at(RES_INVALID_VALUE, 26);
  const void* v = nullptr;
  if (r = readRecord(t_, variable, OK_CTRL_VARIABLE, rec::ctrl_variable::kSize, &v); failed(r)) return res_.callee(r, 21);
  rec::ctrl_variable::name.get(v, o.variableName, sizeof o.variableName);
  std::uint64_t module = 0, parent = 0;
  r = parentOver(t_, LK_CTRL_HIERARCHY, variable, &module);
  if (errorId(r) == kNoParent) return res_.at(RES_INVALID_VALUE, 22);
  if (failed(r)) return res_.callee(r, 23);
  const void* m = nullptr;
  if (r = readRecord(t_, module, 0, rec::ctrl_module::kSize, &m); failed(r)) return res_.callee(r, 24);
  rec::ctrl_module::name.get(m, o.moduleName, sizeof o.moduleName);
  r = parentOver(t_, LK_CTRL_HIERARCHY, module, &parent);
  if (errorId(r) == kNoParent) return res_.at(RES_INVALID_VALUE, 25);
  if (failed(r)) return res_.callee(r, 26);
  // This reuses m, which is why the module's name was copied out before.
  if (r = readRecord(t_, parent, 0, rec::ctrl_module::kSize, &m); failed(r)) return res_.callee(r, 27);
  rec::ctrl_module::name.get(m, o.moduleParentName, sizeof o.moduleParentName);
  return 0;
}

// Works from the operand outwards: the names of an assigned variable, the topology element, the
// place in the logic element, the data of the topology kind, then the chart and its path. It
// expects a zeroed record, as an empty sequenceName means that no sequence has been met yet.
std::uint64_t OperandAccess::fill(std::uint64_t operand, OutAccess* a) {
  auto& o = a->accessor.operand;
  // a. An operand assigned to a control variable: the variable's names.
  std::uint64_t element = 0;
  std::uint64_t r = parentOver(t_, LK_ELEMENT, operand, &element);
  // Having no parent over LK_ELEMENT is what marks an operand as assigned to a control variable.
  // For the others the same call has already delivered their logic element.
  const bool assigned = errorId(r) == kNoParent;
  if (assigned) {
    if (r = assignedNames(operand, a); failed(r)) return r;
  } else if (failed(r)) {
    return res_.callee(r, 31);
  }
  // b. Its topology element.
  std::uint64_t topo = 0;
  std::int32_t topoKind = 0;
  r = srv_LEleTopoEleGet(t_, operand, &topo, &topoKind);
  if (errorId(r) == SRV_NO_TOPO_ELEMENT) return res_.at(RES_DB_INCONSISTENT, 40);
  if (failed(r)) return res_.callee(r, 41);
  o.topologyKind = topoKind;
  // The chosen table gives the failure locations for the rest of the method. A kind without a
  // table is refused below, so the switch further down meets just these four.
  const TopoLocs* at = topoKind == SRV_TOPO_STEP ? &kStepLocs : topoKind == SRV_TOPO_TRANSITION ? &kTransitionLocs
                     : topoKind == SRV_TOPO_SEQ_TRIGGER ? &kTriggerLocs : topoKind == SRV_TOPO_SEQ ? &kSeqLocs
                                                                                               : nullptr;
  if (!at) return res_.at(kWrongTopology, 87);
  // c. The logic element (of the root operand for an assigned one) and the
  // operand's place in it.
  std::uint64_t placed = operand;
  if (assigned) {
    // An assigned operand does not hang in the logic element itself, so the root of its expression
    // stands in for it, both to find the element and to compare positions.
    if (r = srv_PrimExprRootGet(t_, operand, &placed); failed(r)) return res_.callee(r, at->root);
    r = parentOver(t_, LK_ELEMENT, placed, &element);
    if (errorId(r) == kNoParent) return res_.at(RES_DB_INCONSISTENT, at->rootParent);
    if (failed(r)) return res_.callee(r, at->rootParent);
  }
  std::uint8_t cursor[16] = {};
  std::uint64_t first = 0;
  r = tms_PcLinkNext(t_, MODE_FIRST, LK_ELEMENT, element, cursor, &first);
  if (!delivered(errorId(r))) return res_.callee(r, at->firstChild);
  // Only the first child is fetched: the operand that equals it has position 0, and another one
  // gets 1 without being searched for.
  const bool isFirst = first == placed;
  o.operandPosition = isFirst ? 0 : 1;
  std::uint16_t link = LK_ELEMENT;
  // Shared by steps and sequences, whose logic elements sit under an action. It takes its
  // locations from the chosen table, and those are zero for the other two kinds.
  auto actionType = [&]() -> std::uint64_t {
    std::uint64_t action = 0;
    std::uint64_t q = parentOver(t_, LK_ELEMENT, element, &action);
    if (failed(q)) return res_.callee(q, at->action);
    const void* ar = nullptr;
    if (q = readRecord(t_, action, OK_ACTION, rec::action::kSize, &ar); failed(q)) return res_.callee(q, at->actionRecord);
    o.actionType = rec::action::actionKind.get(ar);
    return 0;
  };
  switch (topoKind) {
    case SRV_TOPO_STEP: {
      // The position decides the access kind for steps and sequences: the first operand gets 2,
      // another one 1. Transitions and triggers use 1 for both positions, and their line comes
      // from comparisonLine instead of assignLine.
      a->accessKind = isFirst ? 2 : 1;
      if (r = actionType(); failed(r)) return r;
      if (r = assignLine(t_, element, &o.lineNumber); failed(r)) return res_.callee(r, at->line);
      const void* s = nullptr;
      if (r = readRecord(t_, topo, OK_STEP, rec::step::kSize, &s); failed(r)) return res_.callee(r, at->record);
      if (!stepNameText(s, o.elementName, sizeof o.elementName)) return res_.at(RES_INVALID_VALUE, at->naming);
      // A step is tied to its owner by its own link kind, so the climb to the chart has to start
      // over this one.
      link = LK_SEQ_STEP;
      break;
    }
    case SRV_TOPO_TRANSITION: {
      a->accessKind = 1;
      if (r = comparisonLine(t_, element, &o.lineNumber); failed(r)) return res_.callee(r, at->line);
      const void* s = nullptr;
      if (r = readRecord(t_, topo, OK_TRANSITION, rec::transition::kSize, &s); failed(r))
        return res_.callee(r, at->record);
      transitionNameText(s, o.elementName, sizeof o.elementName);
      link = LK_SEQ_TRANSITION;
      break;
    }
    // A trigger gives no element name, and link keeps its initial LK_ELEMENT for the way up.
    case SRV_TOPO_SEQ_TRIGGER:
      a->accessKind = 1;
      if (r = comparisonLine(t_, element, &o.lineNumber); failed(r)) return res_.callee(r, at->line);
      break;
    default: {  // a named sequence
      a->accessKind = isFirst ? 2 : 1;
      if (r = actionType(); failed(r)) return r;
      if (r = assignLine(t_, element, &o.lineNumber); failed(r)) return res_.callee(r, at->line);
      const void* s = nullptr;
      if (r = readRecord(t_, topo, OK_SEQ, rec::seq::kSize, &s); failed(r)) return res_.callee(r, at->record);
      rec::seq::name.get(s, o.sequenceName, sizeof o.sequenceName);
      break;
    }
  }
  // e. The chart: the topology element's parent over the case's link; a named
  // sequence gives its name and stands in a chart body or SFC type. Any other
  // parent is climbed over LK_ELEMENT until a chart body or SFC type.
  std::uint64_t owner = 0;
  // A sequence is its own starting point. Its name is already filled, so the loop below does not
  // read the record again.
  if (topoKind == SRV_TOPO_SEQ) {
    owner = topo;
  } else if (r = parentOver(t_, link, topo, &owner); failed(r)) {
    return errorId(r) == kNoParent ? res_.at(RES_DB_INCONSISTENT, 90) : res_.callee(r, 90);
  }
  for (int guard = 0; kindOf(owner) != OK_SFC_BODY && kindOf(owner) != OK_BLOCK_TYPE; ++guard) {
    // The nearest sequence wins: the first one met on the way up fills the name, and outer ones
    // leave it alone.
    if (kindOf(owner) == OK_SEQ && !o.sequenceName[0]) {
      const void* s = nullptr;
      if (r = readRecord(t_, owner, OK_SEQ, rec::seq::kSize, &s); failed(r)) return res_.callee(r, 95);
      rec::seq::name.get(s, o.sequenceName, sizeof o.sequenceName);
    }
    // Bounds the climb in case the links form a circle: guard values 0 to 256 allow 257 steps up,
    // and the next round reports an inconsistent database.
    if (guard > 256) return res_.at(RES_DB_INCONSISTENT, 96);
    std::uint64_t up = 0;
    r = parentOver(t_, LK_ELEMENT, owner, &up);
    if (errorId(r) == kNoParent) return res_.at(RES_DB_INCONSISTENT, 96);
    if (failed(r)) return res_.callee(r, 96);
    owner = up;
  }
  // An SFC type is reported by its own id, while a chart body is first mapped to its chart.
  if (kindOf(owner) == OK_BLOCK_TYPE) {
    a->chartId = owner;
  } else if (r = srv_ReplicationIdGet(t_, owner, &a->chartId); failed(r)) {
    return res_.callee(r, 100);
  }
  // f. The chart's path and name.
  std::int32_t form = 2;
  char work[SRV_LOGICAL_PATH_FIRST_SIZE] = {}, path[SRV_LOGICAL_PATH_SIZE] = {}, name[SRV_LOGICAL_PATH_NAME_SIZE] = {};
  std::uint8_t flag = 0;
  if (r = srv_LogicalPathGet(t_, a->chartId, &form, work, path, name, &flag, 1, 0); failed(r)) return res_.callee(r, 101);
  copyText(o.path, sizeof o.path, path, 256);
  appendText(o.path, sizeof o.path, name);
  return 0;
}

// Fills the parameter record once, then calls the callback for each operand found, first at the
// parameter and then at its parameter type.
std::uint64_t sfcReport(std::uint16_t t, std::uint64_t para, LstParaAccessCallback callback) {
  Result res(kSfcReport);
  OutAccessPara p{};
  // Zero means that no path is held, so paraTexts looks the logical path up afresh for this
  // parameter.
  g_sfcPath.root = 0;
  if (std::uint64_t r = paraTexts(res, g_sfcPath, t, para, kSfcParaLocs, fieldsOf(p)); failed(r)) return r;
  const void* pr = nullptr;
  if (std::uint64_t r = readRecord(t, para, OK_PARA, rec::para::kSize, &pr); failed(r)) return res.callee(r, 20);
  const std::uint64_t sources[2] = {para, rec::para::paraTypeId.get(pr)};
  OperandAccess operands(res, t);
  for (std::uint64_t source : sources) {
    // A parameter without a parameter type has zero here and contributes only its own sinks.
    if (!source) continue;
    // Each source needs a fresh walk state; the one used for the parameter must not carry over to
    // its type.
    std::uint8_t state[16] = {};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t operand = 0;
      std::int32_t type = 0, kind = 0;
      std::uint64_t r = srv_ConnectSinksGet(t, mode, source, srv_SelectPrimExprs, state, &operand, &type, &kind, 0);
      std::uint32_t e = errorId(r);
      if (e == kNoSink) break;
      if (e != 0 && e != SRV_LAST_CONNECTION) return res.callee(r, 110);
      // Zeroed anew for each operand, so names from the previous one cannot show through where
      // fill leaves a field alone.
      OutAccess a{};
      a.accessorKind = 2;
      if (std::uint64_t q = operands.fill(operand, &a); failed(q)) return q;
      // An answer that ends the walk is already recorded in res, and its word is handed up so that
      // walkParameters can tell a stop from an abort.
      if (answerEnds(res, callback(&p, &a), {105, 106, 107})) return res.word;
      // The last connection still carries an operand, so the loop ends only after it was reported.
      if (e == SRV_LAST_CONNECTION) break;
    }
  }
  return res.at(RES_OK, 4095);
}

}  // namespace
}  // namespace talvex::lst

using namespace talvex;
using namespace talvex::lst;

extern "C" TALVEX_API TvResult lst_ParasWithSfcAccessesTravers(TvObjectId cpu, LstParaAccessCallback callback,
                                                                TvTransaction t) {
  // The callback is not tested here: runAccessExport refuses a null one before the walk starts.
  const ParaWalk walk{kSfcWalk, srv_SelectParasWithSfcRespectivelySfcTypeAccesses,
                      [callback](std::uint16_t h, std::uint64_t para) { return sfcReport(h, para, callback); }};
  // walk is captured by reference, which holds because runAccessExport calls the function before
  // it returns.
  return runAccessExport(cpu, reinterpret_cast<const void*>(callback), kSfcTravers, t,
                         [&walk](std::uint16_t h, std::uint64_t program) { return walkParameters(h, program, walk); });
}
