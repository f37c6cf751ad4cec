// The accesses of one global variable, runtime group or SFC chart, one per
// call: first the parameters that write it, then the parameters and SFC
// operands it feeds, each in the record layout of the access walks.
#include <talvex/lst.h>

#include <cstring>

#include <morrin.h>
#include <morrin/params/connections.h>
#include <morrin/client/exchange.h>
#include <morrin/core/filters.h>
#include <morrin/params/para_info.h>
#include <morrin/params/parawrite.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/sfc/sfc_logic.h>
#include <quassel.h>
#include <records/action.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/jix_body.h>
#include <records/seq.h>
#include <records/sfc_body.h>
#include <records/step.h>
#include <records/transition.h>

#include "lst_common.h"

namespace talvex::lst::accesses_get {
namespace {

constexpr std::int32_t kAccessesGet = 0x60000;

// The wrong-kind answer of the access reports: a topology element of a kind
// they do not handle.
constexpr std::uint32_t kWrongTopology = 0x10016;

// The state of the iteration, kept between the calls of one walk.
struct AccessIterState {
  int phase = 0;        // 0 sources, 1 sinks
  bool first = false;   // the sink list has not been started
  bool second = false;  // the last source still has to be reported as last
  alignas(8) std::uint8_t buffer[16] = {};  // the server's iteration buffer (sources and sinks)
  std::uint64_t sfcBody = 0;     // the SFC chart body of a chart
  bool started = false;          // a MODE_FIRST call has set the object up
};
alignas(8) thread_local AccessIterState g_iter;

// Where the parameter steps record their failures: as a source or as a sink.
struct ParaLocs {
  std::uint16_t info, block, blockType, body, paraOwner, otherKind, ownerMissing, ownerFailed, ownerParent, symbolic,
      chartId, rootChart, logicalPath;
};
constexpr ParaLocs kSourceLocs{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
constexpr ParaLocs kSinkLocs{22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34};

// A parameter accessor: its name and comment, owner, chart and path.
std::uint64_t fillPara(Call& c, std::uint64_t para, OutAccess* out, const ParaLocs& at) {
  auto& v = out->accessor.para;
  const std::uint16_t t = c.t();
  // P1. Name and comment from the short information.
  std::uint8_t info[SRV_PARA_SHORT_INFO_SIZE] = {};
  if (std::uint64_t r = srv_ParaShortInfoGet(t, para, info); failed(r)) return c.callee(r, at.info);
  copyText(v.name, sizeof v.name, reinterpret_cast<const char*>(info + SRV_PARA_SHORT_INFO_NAME_AT), 24);
  copyText(v.comment, sizeof v.comment, reinterpret_cast<const char*>(info + SRV_PARA_SHORT_INFO_COMMENT_AT), 80);
  // P2. The owner.
  std::uint64_t owner = 0;
  std::uint64_t r = parentOver(t, LK_CONTENT, para, &owner);
  if (errorId(r) == kNoParent) return c.fail(RES_DB_INCONSISTENT, at.ownerMissing);
  if (failed(r)) return c.callee(r, at.ownerFailed);
  // P3. The owner's texts.
  const void* o = nullptr;
  switch (kindOf(owner)) {
    case OK_BLOCK: {
      v.ownerKind = 0;
      if (r = recordRead(t, owner, OK_BLOCK, rec::block::kSize, &o); failed(r)) return c.callee(r, at.block);
      rec::block::name.get(o, v.ownerName, sizeof v.ownerName);
      const void* type = nullptr;
      if (r = recordRead(t, rec::block::blockTypeId.get(o), OK_BLOCK_TYPE, rec::block_type::kSize, &type); failed(r))
        return c.callee(r, at.blockType);
      rec::block_type::name.get(type, v.ownerTypeName, sizeof v.ownerTypeName);
      break;
    }
    case OK_JIX_BODY:
      v.ownerKind = 5;
      if (r = recordRead(t, owner, OK_JIX_BODY, rec::jix_body::kSize, &o); failed(r)) return c.callee(r, at.body);
      rec::jix_body::name.get(o, v.ownerName, sizeof v.ownerName);
      break;
    case OK_SFC_BODY:
      v.ownerKind = 6;
      if (r = recordRead(t, owner, OK_SFC_BODY, rec::sfc_body::kSize, &o); failed(r)) return c.callee(r, at.body);
      rec::sfc_body::name.get(o, v.ownerName, sizeof v.ownerName);
      break;
    case OK_PARA: return c.fail(RES_INVALID_VALUE, at.paraOwner);
    default: return c.fail(RES_DB_INCONSISTENT, at.otherKind);
  }
  // P4. The chart body to use: the owner's parent, else the owner itself (a
  // root chart's interface names no owner).
  std::uint64_t body = 0;
  r = parentOver(t, LK_CONTENT, owner, &body);
  if (errorId(r) == kNoParent) {
    std::memset(v.ownerName, 0, sizeof v.ownerName);
    body = owner;
  } else if (failed(r)) {
    return c.callee(r, at.ownerParent);
  }
  // P5. Address, chart and root chart of the body.
  char address[SRV_SYMBOLIC_ADDRESS_SIZE] = {};
  if (r = srv_ObjectSymbolicAddressGet(t, body, address, 0); failed(r)) return c.callee(r, at.symbolic);
  if (r = srv_ReplicationIdGet(t, body, &out->chartId); failed(r)) return c.callee(r, at.chartId);
  std::uint64_t root = 0;
  if (r = srv_RootChartIdGet(t, body, &root); failed(r)) return c.callee(r, at.rootChart);
  // P6. The root chart's logical path followed by the address.
  std::int32_t form = 2;
  char work[SRV_LOGICAL_PATH_FIRST_SIZE] = {}, path[SRV_LOGICAL_PATH_SIZE] = {}, name[SRV_LOGICAL_PATH_NAME_SIZE] = {};
  std::uint8_t flag = 0;
  if (r = srv_LogicalPathGet(t, root, &form, work, path, name, &flag, 1, 0); failed(r))
    return c.callee(r, at.logicalPath);
  composePath(v.path, path, {address});
  return 0;
}

// An SFC operand accessor: its step, transition, trigger or sequence, and the
// chart it lies in.
std::uint64_t fillOperand(Call& c, std::uint64_t operand, OutAccess* out) {
  auto& o = out->accessor.operand;
  const std::uint16_t t = c.t();
  // S1. The topology element.
  std::uint64_t topo = 0;
  std::int32_t topoKind = 0;
  std::uint64_t r = srv_LEleTopoEleGet(t, operand, &topo, &topoKind);
  if (errorId(r) == SRV_NO_TOPO_ELEMENT) return c.fail(RES_DB_INCONSISTENT, 35);
  if (failed(r)) return c.callee(r, 36);
  o.topologyKind = topoKind;
  // The logic element: the operand's parent over LK_ELEMENT.
  auto logicElement = [&](std::uint16_t at, std::uint64_t* element) -> std::uint64_t {
    std::uint64_t q = parentOver(t, LK_ELEMENT, operand, element);
    if (errorId(q) == kNoParent) return c.fail(RES_DB_INCONSISTENT, at);
    return failed(q) ? c.callee(q, at) : 0;
  };
  // Whether the operand is the logic element's first child (written).
  auto writes = [&](std::uint64_t element, std::uint16_t at, bool* first) -> std::uint64_t {
    std::uint8_t cursor[16] = {};
    std::uint64_t child = 0;
    std::uint64_t q = tms_PcLinkNext(t, MODE_FIRST, LK_ELEMENT, element, cursor, &child);
    if (!delivered(errorId(q))) return c.callee(q, at);
    *first = child == operand;
    return 0;
  };
  // The action the statement lies in, and its type.
  auto actionType = [&](std::uint64_t element, std::uint16_t parentAt, std::uint16_t recordAt) -> std::uint64_t {
    std::uint64_t action = 0;
    std::uint64_t q = parentOver(t, LK_ELEMENT, element, &action);
    if (errorId(q) == kNoParent) return c.fail(RES_DB_INCONSISTENT, parentAt);
    if (failed(q)) return c.callee(q, parentAt);
    const void* a = nullptr;
    if (q = recordRead(t, action, OK_ACTION, rec::action::kSize, &a); failed(q)) return c.callee(q, recordAt);
    o.actionType = rec::action::actionKind.get(a);
    return 0;
  };
  // S2. By the topology kind.
  std::uint64_t element = 0;
  std::uint16_t link = LK_ELEMENT;
  bool first = false;
  switch (topoKind) {
    case SRV_TOPO_STEP: {
      if (r = logicElement(37, &element); failed(r)) return r;
      if (r = writes(element, 38, &first); failed(r)) return r;
      out->accessKind = first ? 2 : 1;
      if (r = actionType(element, 39, 40); failed(r)) return r;
      if (r = assignLine(t, element, &o.lineNumber); failed(r)) return c.callee(r, 41);
      const void* s = nullptr;
      if (r = recordRead(t, topo, OK_STEP, rec::step::kSize, &s); failed(r)) return c.callee(r, 42);
      if (!stepNameText(s, o.elementName, sizeof o.elementName)) return c.fail(RES_INVALID_VALUE, 43);
      link = LK_SEQ_STEP;
      break;
    }
    case SRV_TOPO_TRANSITION: {
      out->accessKind = 1;
      if (r = logicElement(44, &element); failed(r)) return r;
      if (r = comparisonLine(t, element, &o.lineNumber); failed(r)) return c.callee(r, 45);
      const void* s = nullptr;
      if (r = recordRead(t, topo, OK_TRANSITION, rec::transition::kSize, &s); failed(r)) return c.callee(r, 46);
      transitionNameText(s, o.elementName, sizeof o.elementName);
      link = LK_SEQ_TRANSITION;
      break;
    }
    case SRV_TOPO_SEQ_TRIGGER:
      out->accessKind = 1;
      if (r = logicElement(51, &element); failed(r)) return r;
      if (r = comparisonLine(t, element, &o.lineNumber); failed(r)) return c.callee(r, 52);
      break;
    case SRV_TOPO_SEQ: {
      if (r = logicElement(47, &element); failed(r)) return r;
      if (r = writes(element, 48, &first); failed(r)) return r;
      out->accessKind = first ? 2 : 1;
      if (r = actionType(element, 49, 50); failed(r)) return r;
      if (r = assignLine(t, element, &o.lineNumber); failed(r)) return c.callee(r, 51);
      const void* s = nullptr;
      if (r = recordRead(t, topo, OK_SEQ, rec::seq::kSize, &s); failed(r)) return c.callee(r, 52);
      rec::seq::name.get(s, o.sequenceName, sizeof o.sequenceName);
      break;
    }
    default: return c.fail(kWrongTopology, 53);
  }
  // S3. The chart owner: the topology element's parent over the case's link;
  // a named sequence gives its name. Any other parent (a branch, a loop) is
  // climbed over LK_ELEMENT up to the chart body or SFC type.
  std::uint64_t owner = 0;
  r = parentOver(t, link, topo, &owner);
  if (errorId(r) == kNoParent) return c.fail(RES_DB_INCONSISTENT, 54);
  if (failed(r)) return c.callee(r, 54);
  for (int depth = 0; kindOf(owner) != OK_SFC_BODY && kindOf(owner) != OK_BLOCK_TYPE; ++depth) {
    if (kindOf(owner) == OK_SEQ && !o.sequenceName[0]) {
      const void* s = nullptr;
      if (r = recordRead(t, owner, OK_SEQ, rec::seq::kSize, &s); failed(r)) return c.callee(r, 55);
      rec::seq::name.get(s, o.sequenceName, sizeof o.sequenceName);
    }
    if (depth > 256) return c.fail(RES_DB_INCONSISTENT, 55);
    std::uint64_t up = 0;
    r = parentOver(t, LK_ELEMENT, owner, &up);
    if (errorId(r) == kNoParent) return c.fail(RES_DB_INCONSISTENT, 55);
    if (failed(r)) return c.callee(r, 55);
    owner = up;
  }
  // S4. The chart (an SFC type stands for itself) with its path and name.
  if (kindOf(owner) == OK_BLOCK_TYPE) {
    out->chartId = owner;
  } else if (r = srv_ReplicationIdGet(t, owner, &out->chartId); failed(r)) {
    return c.callee(r, 56);
  }
  std::int32_t form = 2;
  char work[SRV_LOGICAL_PATH_FIRST_SIZE] = {}, path[SRV_LOGICAL_PATH_SIZE] = {}, name[SRV_LOGICAL_PATH_NAME_SIZE] = {};
  std::uint8_t flag = 0;
  // The levels above the chart, which its name then follows.
  if (r = srv_LogicalPathGet(t, out->chartId, &form, work, path, name, &flag, 1, SRV_LOGICAL_PATH_PARENTS); failed(r))
    return c.callee(r, 57);
  composePath(o.path, path, {name});
  return 0;
}

// Whether a connection walk's answer says that there is nothing (more): no
// connection, or an object that has no connections of that side at all.
bool noConnection(std::uint32_t e) { return e == SRV_NO_CONNECTION || e == SRV_NO_CONNECTION_ENDS; }

std::uint64_t sinksPhase(Call& c, std::int32_t mode, std::uint64_t object, OutAccess* out) {
  if (g_iter.first) mode = MODE_FIRST;
  std::uint64_t sink = 0;
  std::int32_t type = 0, kind = 0;
  std::uint64_t r = srv_ConnectSinksGet(c.t(), mode, object, srv_NoFilter, g_iter.buffer, &sink, &type, &kind, 0);
  const std::uint32_t e = errorId(r);
  if (noConnection(e)) {
    if (!g_iter.first) return c.end(RES_NO_ITEM, 62);
    if (g_iter.second) {
      // The record holds the last source, and no sink follows.
      g_iter.second = false;
      return c.end(RES_LAST_ITEM, 61);
    }
    g_iter.first = false;
    return c.end(RES_NO_ITEM, 62);
  }
  if (e != 0 && e != SRV_LAST_CONNECTION) return c.callee(r, 63);
  if (g_iter.first && g_iter.second) {
    // The record holds the last source and sinks follow: it goes out as an
    // ordinary item, and the next call starts the sink list afresh.
    g_iter.second = false;
    return c.end(RES_OK, 21);
  }
  g_iter.first = false;
  std::memset(out, 0, sizeof *out);
  switch (kindOf(sink)) {
    case OK_PARA:
      out->accessKind = 1;
      out->accessorKind = 1;
      if (std::uint64_t w = fillPara(c, sink, out, kSinkLocs); failed(w)) return w;
      break;
    case OK_PRIM_EXPR:
      out->accessorKind = 2;
      if (std::uint64_t w = fillOperand(c, sink, out); failed(w)) return w;
      break;
    default: return c.fail(RES_INVALID_VALUE, 58);
  }
  return e == SRV_LAST_CONNECTION ? c.end(RES_LAST_ITEM, 59) : c.end(RES_OK, 60);
}

}  // namespace

extern "C" TALVEX_API TvResult lst_AccessesGet(int32_t mode, TvObjectId object, OutAccess* out, TvTransaction t) {
  // 1. The record, cleared; the own transaction.
  Call c(kAccessesGet, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 64);
  std::memset(out, 0, sizeof *out);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, 65);
  // 2. A new iteration: the object must be a global variable, a runtime group
  // or an SFC chart (whose body is remembered).
  if (mode == MODE_FIRST) {
    g_iter = AccessIterState{};
    switch (kindOf(object)) {
      case OK_GLOBAL_VAR:
      case OK_PROC_GROUP: break;
      case OK_CHART: {
        if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &g_iter.sfcBody); failed(r)) return c.callee(r, 2);
        if (kindOf(g_iter.sfcBody) != OK_SFC_BODY) return c.fail(RES_WRONG_KIND, 3);
        break;
      }
      default: return c.fail(RES_WRONG_KIND, 4);
    }
    g_iter.started = true;
  } else if (!g_iter.started) {
    return c.fail(RES_INVALID_VALUE, 66);
  }
  // 3. An SFC chart is walked through its body.
  if (kindOf(object) == OK_CHART) object = g_iter.sfcBody;
  // 4. The sources: the parameters that write the object.
  if (g_iter.phase == 0) {
    std::uint64_t source = 0;
    std::int32_t type = 0, kind = 0;
    std::uint64_t r = srv_ConnectSourcesGet(c.t(), mode, object, srv_FilterTextualRefs, g_iter.buffer, &source, &type,
                                            &kind);
    const std::uint32_t e = errorId(r);
    if (e == 0 || e == SRV_LAST_CONNECTION) {
      if (kindOf(source) != OK_PARA) return c.fail(RES_INVALID_VALUE, 18);
      out->accessKind = 2;
      out->accessorKind = 1;
      if (std::uint64_t w = fillPara(c, source, out, kSourceLocs); failed(w)) return w;
      if (e == 0) return c.end(RES_OK, 19);
      g_iter.phase = 1;
      g_iter.first = true;
      g_iter.second = true;
    } else if (noConnection(e)) {
      g_iter.phase = 1;
      g_iter.first = true;
      g_iter.second = false;
    } else {
      return c.callee(r, 20);
    }
  }
  // 5. The sinks: the parameters and operands it feeds.
  return sinksPhase(c, mode, object, out);
}

}  // namespace talvex::lst::accesses_get
