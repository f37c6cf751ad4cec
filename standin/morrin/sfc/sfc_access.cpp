// Where the operands of SFC charts lie (their step or transition and chart
// body), which operands read or write a variable, and how a parameter is
// accessed over all of them.
#include "quassel.h"
#include "morrin/sfc/sfc_logic.h"
#include "morrin/generation/writeback.h"
#include "morrin/core/connection_reads.h"
#include "morrin/core/conn_types.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/block_type.h"
#include "records/chart.h"
#include "records/para.h"
#include "records/prim_expr.h"
#include "records/step.h"
#include "records/transition.h"

namespace talvex::morrin {
namespace {

// These ids run from 0xE1760 to 0xE1764 in the order given. srv_VarSfcAccessCheck uses the
// separate id below them.
enum : std::int32_t { F_TOPO = 0xE1760, F_TOPO_SFC, F_ACCESSES, F_PARAS_WALK, F_SFC_TREF };
// Among the function ids of what a code generation writes back (writeback.cpp).
enum : std::int32_t { F_SFC_ACCESS_CHECK = 0xE9A41 };

// The step or transition above an element over LK_ELEMENT (0 in *topo: none).
std::uint32_t topoOf(std::uint16_t t, std::uint64_t element, std::uint64_t* topo, std::int32_t* kind) {
  *topo = 0;
  *kind = 0;
  // The climb starts at the parent, so an element that is itself a step or transition does not
  // find itself.
  std::uint64_t at = 0;
  if (std::uint32_t e = parentGet(t, LK_ELEMENT, element, &at)) return e;
  while (at) {
    std::uint16_t k = OK_NONE;
    if (std::uint32_t e = kindGet(at, &k)) return e;
    if (k == OK_STEP || k == OK_TRANSITION) {
      *topo = at;
      *kind = k == OK_STEP ? SRV_TOPO_STEP : SRV_TOPO_TRANSITION;
      return 0;
    }
    // An SFC body ends the search, as steps and transitions lie below it. The result is success
    // with *topo 0, and each caller decides whether that is an error.
    if (k == OK_SFC_BODY) return 0;
    if (std::uint32_t e = parentGet(t, LK_ELEMENT, at, &at)) return e;
  }
  return 0;
}

// How an operand accesses its variable: 2 when it is the target of an
// assignment in a step (the first element of its statement), else 1.
std::uint32_t accessOf(std::uint16_t t, std::uint64_t operand, std::uint64_t* topo, std::int32_t* kind,
                       std::int32_t* access) {
  *access = 1;
  if (std::uint32_t e = topoOf(t, operand, topo, kind)) return e;
  // Here a missing step or transition is an error. An operand in the logic of a sequence trigger
  // therefore has no access kind, while srv_LEleTopoEleGet can still name its holder.
  if (!*topo) return SRV_NO_TOPO_ELEMENT;
  // Under a transition an operand keeps access 1, since assignments are looked for in steps alone.
  if (*kind != SRV_TOPO_STEP) return 0;
  std::uint64_t statement = 0, first = 0;
  if (std::uint32_t e = parentGet(t, LK_ELEMENT, operand, &statement)) return e;
  std::uint8_t cursor[16] = {};
  // Asks for the first child of the operand's statement. In a step with x := y the children are x
  // and y, so x gets access 2 and y keeps 1. An answer other than the two link codes means that
  // the statement has no usable child list.
  std::uint32_t e = eid(tms_PcLinkNext(t, MODE_FIRST, LK_ELEMENT, statement, cursor, &first));
  if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return e ? e : RES_DB_INCONSISTENT;
  if (first == operand) *access = 2;
  return 0;
}

// The common part of the two filters below. The kind is tested first because accessOf would climb
// from an object that is no operand. A failed read is handed back through TMS_FILTER_FAILED, so
// that it is not taken for a skip.
std::int32_t accessFilter(std::uint16_t t, std::uint64_t id, std::int32_t wanted) {
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return TMS_FILTER_FAILED(e);
  if (k != OK_PRIM_EXPR) return TMS_FILTER_SKIP;
  std::uint64_t topo = 0;
  std::int32_t kind = 0, access = 0;
  if (std::uint32_t e = accessOf(t, id, &topo, &kind, &access)) return TMS_FILTER_FAILED(e);
  return access == wanted ? TMS_FILTER_TAKE : TMS_FILTER_SKIP;
}
// A filter receives just the transaction and the id, so the wanted access is fixed by having one
// function for each value.
std::int32_t selectWriting(std::uint16_t t, std::uint64_t id) { return accessFilter(t, id, 2); }
std::int32_t selectReading(std::uint16_t t, std::uint64_t id) { return accessFilter(t, id, 1); }

// Fills an access record for one operand.
std::uint32_t fillAccess(std::uint16_t t, std::uint64_t operand, std::uint8_t* out) {
  // The record is filled by offset: chart name at 0, kind at 24, name of the step or transition at
  // 28, its number as text at 51 and the access at 68. The text may take 17 bytes, 51 to 67, and
  // so ends right before the access. The caller zeroes the record first.
  std::uint64_t topo = 0, body = 0, chart = 0;
  std::int32_t kind = 0, access = 0;
  if (std::uint32_t e = accessOf(t, operand, &topo, &kind, &access)) return e;
  const void* r = nullptr;
  std::uint16_t number = 0;
  if (kind == SRV_TOPO_STEP) {
    if (std::uint32_t e = readRec(t, topo, OK_STEP, rec::step::kSize, &r)) return e;
    rec::step::name.get(r, reinterpret_cast<char*>(out + 28), 23);
    number = rec::step::number.get(r);
  } else {
    if (std::uint32_t e = readRec(t, topo, OK_TRANSITION, rec::transition::kSize, &r)) return e;
    rec::transition::name.get(r, reinterpret_cast<char*>(out + 28), 23);
    number = rec::transition::number.get(r);
  }
  std::snprintf(reinterpret_cast<char*>(out + 51), 17, "%u", static_cast<unsigned>(number));
  std::memcpy(out + 24, &kind, 4);
  std::memcpy(out + 68, &access, 4);
  // The climb restarts from the step or transition to reach the SFC body, because the chart is
  // found through the body. Unlike srv_SfcTRefGet, it does not stop at a block type.
  body = topo;
  while (body && kindOf(body) != OK_SFC_BODY)
    if (std::uint32_t e = parentGet(t, LK_ELEMENT, body, &body)) return e;
  if (!body) return RES_DB_INCONSISTENT;
  if (std::uint32_t e = chartGet(t, body, &chart)) return e;
  if (std::uint32_t e = readRec(t, chart, OK_CHART, rec::chart::kSize, &r)) return e;
  rec::chart::name.get(r, reinterpret_cast<char*>(out), 23);
  return 0;
}

// Whether a parameter feeds at least one SFC operand.
std::uint32_t feedsOperand(std::uint16_t t, std::uint64_t para, bool* yes) {
  *yes = false;
  // Asks for the first matching sink only, since one is enough. SRV_LAST_CONNECTION means that
  // this first one is also the last, so it counts as a hit.
  alignas(8) std::uint8_t state[16] = {};
  std::uint64_t sink = 0;
  std::uint32_t e = eid(srv_ConnectSinksGet(t, MODE_FIRST, para, srv_SelectPrimExprs, state, &sink, nullptr, nullptr, 0));
  if (e == SRV_NO_CONNECTION) return 0;
  if (e && e != SRV_LAST_CONNECTION) return e;
  *yes = true;
  return 0;
}

// Preorder over a parameter and its elements; 0, 125 (stopped) or 126 (aborted).
std::uint32_t parasWalk(std::uint16_t t, std::uint64_t para, SrvParaVisit visit) {
  // The visitor is called for a parameter before its elements, and only if it feeds an operand.
  // The descent does not depend on that: a structure without operands of its own still has its
  // elements examined.
  bool yes = false;
  if (std::uint32_t e = feedsOperand(t, para, &yes)) return e;
  if (yes) {
    // The visitor steers the walk: 0 goes on, 1 stops it, and another value aborts it.
    std::int32_t a = visit(t, para);
    if (a == 1) return RES_STOPPED;
    if (a != 0) return RES_ABORTED;
  }
  std::vector<std::uint64_t> elements;
  if (std::uint32_t e = childrenGet(t, LK_CONTENT, para, &elements)) return e;
  for (std::uint64_t element : elements) {
    if (kindOf(element) != OK_PARA) continue;
    // A stop or abort from a deeper level is passed up like an error, so no later element is
    // visited at any level.
    if (std::uint32_t e = parasWalk(t, element, visit)) return e;
  }
  return 0;
}

// Whether a source feeds at least one SFC operand; a failed walk is noted.
bool feedsOperand(std::uint16_t t, std::uint64_t source) {
  // The form for filters, which answer yes or no: instead of returning an error it notes it and
  // says no. Both codes for missing connections are plain negatives and are not noted.
  alignas(8) std::uint8_t state[16] = {};
  std::uint64_t sink = 0;
  std::uint32_t e = eid(srv_ConnectSinksGet(t, MODE_FIRST, source, srv_SelectPrimExprs, state, &sink, nullptr, nullptr, 0));
  if (e == 0 || e == SRV_LAST_CONNECTION) return true;
  if (e != SRV_NO_CONNECTION && e != SRV_NO_CONNECTION_ENDS) noteFailure(e);
  return false;
}

}  // namespace

extern "C" {

int32_t srv_SelectPrimExprs(uint16_t, uint64_t id) {
  std::uint16_t k = OK_NONE;
  std::uint32_t e = kindGet(id, &k);
  // The read error goes along with the verdict, as k is still OK_NONE after a failed read and
  // would look like an ordinary mismatch.
  return filterAnswer(e, k == OK_PRIM_EXPR);
}

int32_t srv_SelectParasWithSfcRespectivelySfcTypeAccesses(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    if (kindOf(id) != OK_PARA) return false;
    const void* p = nullptr;
    // The lambda can return only yes or no, so the error is noted before it answers no.
    if (std::uint32_t e = readRec(t, id, OK_PARA, rec::para::kSize, &p)) {
      noteFailure(e);
      return false;
    }
    // Operands among the sinks of the parameter or of its parameter type.
    for (std::uint64_t source : {id, rec::para::paraTypeId.get(p)})
      if (source && feedsOperand(t, source)) return true;
    return false;
  });
}

int32_t srv_SelectParaTypesWithSfcAccesses(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    if (kindOf(id) != OK_PARA_TYPE) return false;
    // Operands among the sinks of its equipment-module partner.
    std::uint64_t partner = 0;
    // The parameter type's own sinks are not looked at here, only those of the partner found over
    // the inverse link. Having no partner is a plain no; other errors are noted.
    std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_EM_BLOCK_PARA, id, &partner));
    if (e) {
      if (!isNone(e)) noteFailure(e);
      return false;
    }
    return partner && feedsOperand(t, partner);
  });
}

// Works in two passes. topoOf looks for a step or transition first, and only if it finds none does
// a second climb look for a sequence trigger or a named sequence.
uint64_t srv_LEleTopoEleGet(uint16_t t, uint64_t element, uint64_t* topoElement, int32_t* kind) {
  MORRIN_INJECT("srv_LEleTopoEleGet", F_TOPO);
  if (!topoElement || !kind) return fail(TMS_BAD_ARGUMENT, F_TOPO);
  if (std::uint32_t e = topoOf(t, element, topoElement, kind)) return fail(e, F_TOPO);
  if (*topoElement) return 0;
  // Logic under no step or transition: the trigger or named sequence that
  // holds it.
  std::uint64_t at = 0;
  if (std::uint32_t e = parentGet(t, LK_ELEMENT, element, &at)) return fail(e, F_TOPO);
  // The climb is limited to 256 levels. Running out of levels, passing the root and meeting an SFC
  // body all end in SRV_NO_TOPO_ELEMENT.
  for (int depth = 0; at && depth < 256; ++depth) {
    std::uint16_t k = OK_NONE;
    if (std::uint32_t e = kindGet(at, &k)) return fail(e, F_TOPO);
    if (k == OK_SEQ_TRIGGER || k == OK_SEQ) {
      *topoElement = at;
      *kind = k == OK_SEQ_TRIGGER ? SRV_TOPO_SEQ_TRIGGER : SRV_TOPO_SEQ;
      return 0;
    }
    if (k == OK_SFC_BODY) break;
    if (std::uint32_t e = parentGet(t, LK_ELEMENT, at, &at)) return fail(e, F_TOPO);
  }
  return fail(SRV_NO_TOPO_ELEMENT, F_TOPO);
}

uint64_t srv_TopoEleSfcGet(uint16_t t, uint64_t topoElement, uint64_t* sfcBody) {
  MORRIN_INJECT("srv_TopoEleSfcGet", F_TOPO_SFC);
  if (!sfcBody) return fail(TMS_BAD_ARGUMENT, F_TOPO_SFC);
  *sfcBody = 0;
  std::uint16_t k = kindOf(topoElement);
  if (k != OK_STEP && k != OK_TRANSITION && k != OK_SEQ && k != OK_SEQ_TRIGGER && k != OK_SFC_BODY &&
      k != OK_BLOCK_TYPE)
    return fail(k == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_TOPO_SFC);
  // Up to the SFC body, or the SFC type whose logic it is.
  std::uint64_t at = topoElement;
  // The start itself is tested too, so an SFC body or a block type is its own answer and the loop
  // does not run.
  for (int depth = 0; at && kindOf(at) != OK_SFC_BODY && kindOf(at) != OK_BLOCK_TYPE && depth < 256; ++depth)
    if (std::uint32_t e = parentGet(t, LK_ELEMENT, at, &at)) return fail(e, F_TOPO_SFC);
  // The loop can also end without a container, at the root or at the depth limit, so the kind is
  // tested once more before the id is handed out.
  if (!at || (kindOf(at) != OK_SFC_BODY && kindOf(at) != OK_BLOCK_TYPE)) return fail(SRV_NO_SFC_CONTAINER, F_TOPO_SFC);
  *sfcBody = at;
  return 0;
}

// Gives one access per call. The caller starts with MODE_FIRST, goes on with MODE_NEXT and keeps
// the same state buffer in between. With two operands the first call returns 0 and the second
// RES_LAST_ITEM, whose record is still valid; with none the first call returns RES_NO_ITEM.
uint64_t srv_VarSfcAccessesGet(uint16_t t, int32_t mode, uint64_t variable, void* state, int32_t option,
                               void* record) {
  MORRIN_INJECT("srv_VarSfcAccessesGet", F_ACCESSES);
  if (!state || !record) return fail(TMS_BAD_ARGUMENT, F_ACCESSES);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return fail(TMS_BAD_ARGUMENT, F_ACCESSES);
  // Option 0 takes every operand, 1 the written ones and 2 the read ones. These numbers differ
  // from the access values in the record, where 2 means written and 1 read.
  TmsFilter filter = option == 0 ? srv_SelectPrimExprs : option == 1 ? selectWriting : option == 2 ? selectReading
                                                                                                   : nullptr;
  if (!filter) return fail(RES_INVALID_VALUE, F_ACCESSES);
  auto* out = static_cast<std::uint8_t*>(record);
  // Clearing the record on each call keeps bytes of the previous access out of the gaps and out of
  // shorter names.
  std::memset(out, 0, SRV_SFC_ACCESS_SIZE);
  std::uint64_t operand = 0;
  std::uint32_t e = eid(srv_ConnectSinksGet(t, mode, variable, filter, state, &operand, nullptr, nullptr, 0));
  if (e == SRV_NO_CONNECTION || e == SRV_NO_CONNECTION_ENDS) return fail(RES_NO_ITEM, F_ACCESSES);
  if (e && e != SRV_LAST_CONNECTION) return fail(e, F_ACCESSES);
  if (std::uint32_t fe = fillAccess(t, operand, out)) return fail(fe, F_ACCESSES);
  return e == SRV_LAST_CONNECTION ? fail(RES_LAST_ITEM, F_ACCESSES) : 0;
}

uint64_t srv_VarSfcAccessCheck(uint16_t t, uint64_t para, int32_t* access) {
  MORRIN_INJECT("srv_VarSfcAccessCheck", F_SFC_ACCESS_CHECK);
  if (!access) return answer(TMS_BAD_ARGUMENT, F_SFC_ACCESS_CHECK);
  *access = 0;
  if (kindOf(para) != OK_PARA) return answer(kindOf(para) == OK_NONE ? RES_NOT_FOUND : RES_NOT_PARA, F_SFC_ACCESS_CHECK);
  std::uint8_t state[16] = {};
  std::uint8_t record[SRV_SFC_ACCESS_SIZE];
  std::int32_t seen = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = eid(srv_VarSfcAccessesGet(t, mode, para, state, 0, record));
    if (e == RES_NO_ITEM) break;
    if (e && e != RES_LAST_ITEM) return answer(e, F_SFC_ACCESS_CHECK);
    std::int32_t kind = 0;
    std::memcpy(&kind, record + 68, 4);
    // The accesses are joined as bits, 1 for reading and 2 for writing. For x := x + 1 in a step,
    // the target gives 2 and the second x gives 1, so the result is 3. Without accesses it stays
    // 0.
    seen |= kind == 2 ? 2 : 1;
    // The record of the last item has to be counted before leaving, which is why this test comes
    // after the merge.
    if (e == RES_LAST_ITEM) break;
  }
  *access = seen;
  return 0;
}

uint64_t srv_ParasWithSfcAccessesTraversInPreorder(uint16_t t, uint64_t para, SrvParaVisit visit) {
  MORRIN_INJECT("srv_ParasWithSfcAccessesTraversInPreorder", F_PARAS_WALK);
  if (!visit) return fail(TMS_BAD_ARGUMENT, F_PARAS_WALK);
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(para, &k)) return fail(e, F_PARAS_WALK);
  if (k != OK_PARA) return fail(RES_NOT_PARA, F_PARAS_WALK);
  // A stop asked for by the visitor arrives here as RES_STOPPED, so a caller whose visitor returns
  // 1 has to expect that code as a regular end.
  return fail(parasWalk(t, para, visit), F_PARAS_WALK);
}

// Describes one operand: its access, the step or transition around it, and the chart or SFC type
// that holds it. *sink and *owner are set at the very end, so after a failure past the argument
// check both are 0.
uint64_t srv_SfcTRefGet(uint16_t t, uint64_t operand, void* record, uint64_t* sink, uint64_t* owner) {
  MORRIN_INJECT("srv_SfcTRefGet", F_SFC_TREF);
  if (!record || !sink || !owner) return fail(TMS_BAD_ARGUMENT, F_SFC_TREF);
  auto* out = static_cast<std::uint8_t*>(record);
  std::memset(out, 0, SRV_SFC_TREF_SIZE);
  *sink = 0;
  *owner = 0;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, operand, OK_PRIM_EXPR, rec::prim_expr::kSize, &r)) return fail(e, F_SFC_TREF);
  // Both values are taken out now because r is pointed at other records further down.
  const std::int32_t operandKind = rec::prim_expr::operandKind.get(r);
  const std::uint16_t dataType = rec::prim_expr::dataType.get(r);
  std::uint64_t topo = 0;
  std::int32_t kind = 0, access = 0;
  if (std::uint32_t e = accessOf(t, operand, &topo, &kind, &access)) return fail(e, F_SFC_TREF);
  std::uint16_t number = 0;
  char* name = reinterpret_cast<char*>(out + 36);
  if (kind == SRV_TOPO_STEP) {
    if (std::uint32_t e = readRec(t, topo, OK_STEP, rec::step::kSize, &r)) return fail(e, F_SFC_TREF);
    rec::step::name.get(r, name, 23);
    number = rec::step::number.get(r);
  } else {
    if (std::uint32_t e = readRec(t, topo, OK_TRANSITION, rec::transition::kSize, &r)) return fail(e, F_SFC_TREF);
    rec::transition::name.get(r, name, 23);
    number = rec::transition::number.get(r);
  }
  // Up to the SFC body of a chart, or the SFC type whose logic holds it.
  std::uint64_t body = topo;
  std::uint16_t holderKind = OK_NONE;
  // Both holders end the climb, since a step may belong to a chart's SFC body or directly to an
  // SFC type. The kind found last decides below whose name is read.
  while (body) {
    if (std::uint32_t e = kindGet(body, &holderKind)) return fail(e, F_SFC_TREF);
    if (holderKind == OK_SFC_BODY || holderKind == OK_BLOCK_TYPE) break;
    if (std::uint32_t e = parentGet(t, LK_ELEMENT, body, &body)) return fail(e, F_SFC_TREF);
  }
  if (!body) return fail(RES_DB_INCONSISTENT, F_SFC_TREF);
  if (holderKind == OK_BLOCK_TYPE) {
    // The name at +8 is the SFC type's.
    if (std::uint32_t e = readRec(t, body, OK_BLOCK_TYPE, rec::block_type::kSize, &r)) return fail(e, F_SFC_TREF);
    rec::block_type::name.get(r, reinterpret_cast<char*>(out + 8), 23);
  } else {
    std::uint64_t chart = 0;
    if (std::uint32_t e = chartGet(t, body, &chart)) return fail(e, F_SFC_TREF);
    if (std::uint32_t e = readRec(t, chart, OK_CHART, rec::chart::kSize, &r)) return fail(e, F_SFC_TREF);
    rec::chart::name.get(r, reinterpret_cast<char*>(out + 8), 23);
  }
  // The number has 16 bits in its record but 4 bytes here. Widening it first gives the copy a
  // source of the right size.
  const std::int32_t wide = number;
  std::memcpy(out + 0, &kind, 4);
  std::memcpy(out + 4, &access, 4);
  std::memcpy(out + 32, &operandKind, 4);
  // The text has bytes 59 to 75 to itself, followed by the wide number at 76 and the data type at
  // 82. Bytes 80 and 81 keep the zeros set at the start.
  std::snprintf(reinterpret_cast<char*>(out + 59), 17, "%u", static_cast<unsigned>(number));
  std::memcpy(out + 76, &wide, 4);
  std::memcpy(out + 82, &dataType, 2);
  *sink = operand;
  *owner = body;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
