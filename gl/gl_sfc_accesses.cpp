// SFC accesses of variables: the operands of step actions and transition
// conditions that read or write a variable, and a walk over the parameters
// that have such accesses.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstdio>
#include <cstring>

#include <harlune.h>
#include <morrin.h>
#include <morrin/params/connections.h>
#include <morrin/params/parawrite.h>
#include <morrin/charts/projects.h>
#include <morrin/sfc/sfc_logic.h>
#include <quassel.h>
#include <records/chart.h>
#include <records/step.h>
#include <records/transition.h>

#include "gl_error.h"
#include "text_copy.h"

namespace talvex::gl::sfc_accesses {
namespace {

constexpr std::int32_t kVarSfcAccessesGet = 0x30708;
constexpr std::int32_t kVarSfcAccessesGetV6_0 = 0x30709;
constexpr std::int32_t kParasWithSfcAccessesTravers = 0x30546;

// The sizes are fixed because callers own these structures. The V6_0 worker also relies on the
// server's record being 72 bytes long, as it copies the fields by byte offset.
static_assert(sizeof(OutVarSfcAccess) == 52);
static_assert(sizeof(OutVarSfcAccessV6_0) == 72);
static_assert(SRV_SFC_ACCESS_SIZE == sizeof(OutVarSfcAccessV6_0));

// The server's position in each walk: one for the plain reader, one shared by
// the two V6_0 forms.
alignas(8) thread_local std::uint8_t g_accessWalk[16];
// The position outlives the call: MODE_FIRST starts a walk and MODE_NEXT continues it, which must
// happen on the same thread. Two walks of the same form cannot be interleaved on one thread, since
// the second would take over the position of the first.
alignas(8) thread_local std::uint8_t g_accessWalkV6_0[16];

// MODE_FIRST: a chart stands for its body; the variable must be one of the
// kinds an SFC operand can access. 0, or the failure already recorded.
std::uint64_t checkVariable(Call& c, std::uint64_t* variable) {
  // The id is exchanged in place, so the caller continues with the body. The kind test below then
  // sees the body, and a chart whose body is not an SFC body is refused.
  if (kindOf(*variable) == OK_CHART) {
    std::uint64_t body = 0;
    std::uint64_t r = srv_ReplicationIdGet(c.t(), *variable, &body);
    if (failed(r)) return c.callee(r, 2);
    *variable = body;
  }
  const std::uint16_t kind = kindOf(*variable);
  if (!isAnyOf(kind, {OK_PARA, OK_GLOBAL_VAR, OK_PROC_GROUP, OK_SFC_BODY})) {
    return c.fail(RES_WRONG_KIND, 3);  // a failure word is never 0
  }
  return 0;
}

// Delivers one access per call. It takes the next operand from the connection walk, finds the step
// or transition that holds it, derives the name and the kind of access, and finally looks up the
// chart of the SFC.
std::uint64_t varSfcAccessesGet(std::int32_t mode, std::uint64_t variable, std::uint64_t* sfcChart,
                                OutVarSfcAccess* out, std::uint16_t t) {
  Call c(kVarSfcAccessesGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!sfcChart || !out) return c.fail(RES_INVALID_VALUE, 1);
  std::memset(out, 0, sizeof *out);
  *sfcChart = 0;
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, 1);
  // The kind is checked only at the start of a walk; later calls rely on the position kept in
  // g_accessWalk.
  if (mode == MODE_FIRST)
    if (checkVariable(c, &variable)) return c.result();

  std::uint64_t operand = 0;
  std::int32_t connectionType = 0, sinkKind = 0;
  std::uint64_t r = srv_ConnectSinksGet(c.t(), mode, variable, srv_SelectPrimExprs, g_accessWalk, &operand,
                                        &connectionType, &sinkKind, 0);
  // Kept apart because r is overwritten by the calls below, while the last return still has to
  // know whether this was the last connection.
  const std::uint32_t walk = errorId(r);
  if (walk == SRV_NO_CONNECTION) return c.end(RES_NO_ITEM, 5);
  if (walk == SRV_NO_CONNECTION_ENDS) {
    // An object that cannot have connections: the server's word is the result
    // as it stands, the own transaction committed.
    TvResult ended = c.end(SRV_NO_CONNECTION_ENDS, 6);
    return errorId(ended) == SRV_NO_CONNECTION_ENDS ? r : ended;
  }
  // SRV_LAST_CONNECTION still comes with an operand, so it is processed like any other item.
  if (walk != 0 && walk != SRV_LAST_CONNECTION) return c.callee(r, 4);

  std::uint64_t topo = 0;
  r = srv_LEleTopoEleGet(c.t(), operand, &topo, &out->topoKind);
  if (errorId(r) == SRV_NO_TOPO_ELEMENT) return c.fail(RES_DB_INCONSISTENT, 7);
  if (failed(r)) return c.callee(r, 8);
  const void* rec = nullptr;
  if (r = tms_ObjectRead(c.t(), topo, &rec); failed(r)) return c.callee(r, 9);

  char name[32] = {};
  if (out->topoKind == 0) {
    if (!recordHolds(topo, rec::step::kSize)) return c.fail(RES_DB_INCONSISTENT, 10);
    rec::step::name.get(rec, name, sizeof name);
    // A step without a name gets a substitute chosen by its kind: a message text for kinds 0 and
    // 1, the number for kind 2. An unnamed step of kind 2 with number 7 is reported as "7".
    if (!name[0]) {
      switch (rec::step::stepKind.get(rec)) {
        case 0:
          GetMessageTextOP(HARLUNE_MSG_START_STEP, name, 17);
          break;
        case 1:
          GetMessageTextOP(HARLUNE_MSG_END_STEP, name, 17);
          break;
        case 2:
          std::snprintf(name, sizeof name, "%u", static_cast<unsigned>(rec::step::number.get(rec)));
          break;
        default:
          return c.fail(RES_INVALID_VALUE, 11);
      }
    }
    // The target of an assignment is the first element of its statement.
    std::uint64_t statement = 0, first = 0;
    r = tms_PcLinkParentGet(c.t(), LK_ELEMENT, operand, &statement);
    if (failed(r) || !statement) return c.fail(RES_DB_INCONSISTENT, 12);
    // A cursor of its own, so that looking up the first element does not disturb the position of
    // the outer walk.
    std::uint8_t cursor[16] = {};
    r = tms_PcLinkNext(c.t(), MODE_FIRST, LK_ELEMENT, statement, cursor, &first);
    // Both ids count as a child found. With any other answer there is no first element to compare
    // with.
    if (!isAnyOf(errorId(r), {TMS_LINK_CHILD, TMS_LINK_LAST})) return c.fail(RES_DB_INCONSISTENT, 13);
    // In a statement with the elements X and Y, in this order, the operand X gives 2 and the
    // operand Y gives 1.
    out->access = first == operand ? 2 : 1;
  } else if (out->topoKind == 1) {
    if (!recordHolds(topo, rec::transition::kSize)) return c.fail(RES_DB_INCONSISTENT, 14);
    rec::transition::name.get(rec, name, sizeof name);
    if (!name[0])
      std::snprintf(name, sizeof name, "%u", static_cast<unsigned>(rec::transition::number.get(rec)));
    // A transition condition has no assignment target, so its operands are reported as 1 without
    // looking at the statement.
    out->access = 1;
  } else {
    return c.fail(RES_DB_INCONSISTENT, 15);
  }
  // Must happen before the chart is read, because the same buffer is filled again with the chart's
  // name.
  copyTerminated(out->topoName, name, 16);

  std::uint64_t body = 0, chart = 0;
  // The way leads from the element to its SFC body and from there to the chart, whose record
  // supplies the name.
  if (r = srv_TopoEleSfcGet(c.t(), topo, &body); failed(r)) return c.callee(r, 16);
  if (r = srv_ReplicationIdGet(c.t(), body, &chart); failed(r)) return c.callee(r, 17);
  *sfcChart = chart;
  if (r = tms_ObjectRead(c.t(), chart, &rec); failed(r)) return c.callee(r, 18);
  if (!recordHolds(chart, rec::chart::name.end())) return c.fail(RES_DB_INCONSISTENT, 19);
  rec::chart::name.get(rec, name, sizeof name);
  copyTerminated(out->sfcName, name, 22);
  // RES_LAST_ITEM comes with a completely filled item, so a caller has to use it before ending its
  // loop.
  return walk == SRV_LAST_CONNECTION ? c.end(RES_LAST_ITEM, 20) : c.ok();
}

// The worker of both V6_0 forms: 0, the end code it recorded, or a failure.
std::uint64_t privVarSfcAccessesGetV6_0(Call& c, std::int32_t mode, std::uint64_t variable, std::int32_t option,
                                        OutVarSfcAccessV6_0* out) {
  std::memset(out, 0, sizeof *out);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, 1);
  if (mode == MODE_FIRST)
    if (checkVariable(c, &variable)) return c.result();
  std::uint8_t record[SRV_SFC_ACCESS_SIZE] = {};
  std::uint64_t r = srv_VarSfcAccessesGet(c.t(), mode, variable, g_accessWalkV6_0, option, record);
  const std::uint32_t e = errorId(r);
  // Only these two ids come with an item. In the other cases the caller's structure stays zeroed.
  if (e == 0 || e == RES_LAST_ITEM) {
    // The fields are copied one by one from fixed offsets of the byte record: the element kind at
    // 24, its name at 28, its number at 28 + 23 = 51 and the access at 51 + 17 = 68, which ends at
    // 72. Byte 23 is skipped.
    std::memcpy(out->sfcName, record, 23);
    std::memcpy(&out->topoKind, record + 24, 4);
    std::memcpy(out->topoName, record + 28, 23);
    std::memcpy(out->topoNumber, record + 51, 17);
    std::memcpy(&out->access, record + 68, 4);
  }
  if (e == 0) return c.ok();
  // Both ends of the walk keep their id, so the caller can tell a last item from no item at all.
  if (e == RES_LAST_ITEM || e == RES_NO_ITEM) return c.end(e, 4);
  return c.callee(r, 5);
}

// Opens the call for both V6_0 exports, which differ only in the transaction mode. The null check
// belongs here because the worker clears the structure at once.
std::uint64_t varSfcAccessesGetV6_0(std::int32_t mode, std::uint64_t variable, std::int32_t option,
                                    OutVarSfcAccessV6_0* out, std::uint16_t t, std::int32_t transactionMode) {
  Call c(kVarSfcAccessesGetV6_0, t, transactionMode, Via::Store);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 2);
  return privVarSfcAccessesGetV6_0(c, mode, variable, option, out);
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_VarSfcAccessesGet(int32_t mode, TvObjectId variable, TvObjectId* sfcChart,
                                         OutVarSfcAccess* access, TvTransaction t) {
  return varSfcAccessesGet(mode, variable, sfcChart, access, t);
}

TALVEX_API TvResult gl_VarSfcAccessesGetV6_0(int32_t mode, TvObjectId variable, int32_t option,
                                             OutVarSfcAccessV6_0* access, TvTransaction t) {
  return varSfcAccessesGetV6_0(mode, variable, option, access, t, TM_READ);
}

TALVEX_API TvResult gld_VarSfcAccessesGetV6_0(int32_t mode, TvObjectId variable, int32_t option,
                                              OutVarSfcAccessV6_0* access, TvTransaction t) {
  return varSfcAccessesGetV6_0(mode, variable, option, access, t, TM_READ_LIGHT);
}

TALVEX_API TvResult gl_ParasWithSfcAccessesTravers(TvObjectId para, GlParaSfcAccessVisit visit, TvTransaction t) {
  Call c(kParasWithSfcAccessesTravers, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!visit) return c.fail(RES_INVALID_VALUE, 1);
  // The walk starts from a parameter only; a chart or body is not exchanged for one here.
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 2);
  std::uint64_t r = srv_ParasWithSfcAccessesTraversInPreorder(c.t(), para, visit);
  switch (errorId(r)) {
    case 0:
      return c.ok();
    // A stopped or aborted walk ends with that same id instead of being reported as the failure of
    // a called function, so the caller can recognise it.
    case RES_STOPPED:
    case RES_ABORTED:
      return c.end(errorId(r), 3);
    default:
      return c.callee(r, 4);
  }
}

}  // extern "C"

}  // namespace talvex::gl::sfc_accesses
