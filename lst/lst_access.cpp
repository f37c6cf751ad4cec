// What the parameter-access walks share: the frame of their exports, the walk
// over a CPU's charts down to every parameter, and the texts of a parameter
// (name or variable path, comment, owner, path) for either callback record.
#include <talvex/lst.h>

#include <functional>

#include <cstdio>
#include <cstring>

#include <morrin.h>
#include <morrin/core/filters.h>
#include <morrin/runtime/ik_connections.h>
#include <morrin/params/parawrite.h>
#include <morrin/client/selection.h>
#include <morrin/sfc/sfc_elements.h>
#include <quassel.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/ik_connection.h>
#include <records/jix_body.h>
#include <records/para.h>
#include <records/para_type.h>
#include <records/sfc_body.h>

#include "dots_representative.h"
#include "lst_access.h"
#include "lst_common.h"

namespace talvex::lst {

// The common frame: it begins the call, checks the callback and the CPU, and hands the CPU's
// program to the walk. The walk's error number alone decides how the call ends.
std::uint64_t runAccessExport(std::uint64_t cpu, const void* callback, std::int32_t fid, std::uint16_t t,
                              const std::function<std::uint64_t(std::uint16_t, std::uint64_t)>& walk) {
  Call c(fid, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!callback) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 3);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 10);
  std::uint64_t r = walk(c.t(), program);
  switch (errorId(r)) {
    case 0: return c.end(RES_OK, 20);
    // A stop or an abort is passed on under its own code; other errors become a failed callee.
    case RES_STOPPED: return c.end(RES_STOPPED, 21);
    case RES_ABORTED: return c.end(RES_ABORTED, 22);
    default: return c.callee(r, 23);
  }
}

// Calls itself from the program down to the charts' bodies, their contents and the elements of
// structures. The filter decides which parameters are reported, while the descent takes in the
// others too.
std::uint64_t walkParameters(std::uint16_t t, std::uint64_t object, const ParaWalk& w) {
  Result res(w.fid);
  const std::uint16_t kind = kindOf(object);
  if (kind == OK_PARA) {
    std::int32_t selected = 0;
    if (std::uint64_t r = selectDirect(w.filter, t, object, &selected); failed(r)) return res.callee(r, 5);
    // A parameter that is not selected is skipped only for the report. The switch below still
    // visits its elements, which may be selected themselves.
    if (selected) {
      std::uint64_t r = w.report(t, object);
      // A parameter is reported before its children, so a stop here keeps them from being visited.
      switch (errorId(r)) {
        case 0: break;
        case RES_STOPPED: return res.at(RES_STOPPED, 10);
        case RES_ABORTED: return res.at(RES_ABORTED, 11);
        default: return res.callee(r, 12);
      }
    }
  }
  switch (kind) {
    case OK_PARA:
    case OK_BLOCK:
    case OK_JIX_BODY:
    case OK_SFC_BODY: {
      // Blocks, nested chart bodies, interface parameters and structure
      // elements alike.
      std::uint8_t cursor[16] = {};
      // Each level of the recursion has its own cursor, so a walk inside a child does not disturb
      // this one.
      for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
        std::uint64_t child = 0;
        std::uint64_t r = tms_PcLinkNext(t, mode, LK_CONTENT, object, cursor, &child);
        std::uint32_t e = errorId(r);
        if (e == kLinkNone) break;
        if (!delivered(e)) return res.callee(r, 30);
        // The child's word is returned unchanged. Wrapping it at each level would hide RES_STOPPED
        // and RES_ABORTED from runAccessExport.
        if (std::uint64_t c = walkParameters(t, child, w); failed(c)) return c;
        if (e == kLinkLast) break;
      }
      return res.at(RES_OK, 4095);
    }
    case OK_PROGRAM: {
      std::uint64_t cpu = 0, project = 0;
      if (std::uint64_t r = srv_ReplicationIdGet(t, object, &cpu); failed(r)) return res.callee(r, 20);
      // The chart filter is given no CPU and the key list belongs to the project, so the CPU has
      // to be set before the first key is asked for.
      if (std::uint64_t r = srv_SetCpuForSelection(t, cpu); failed(r)) return res.callee(r, 21);
      if (std::uint64_t r = dots_RepresentativeIdGet(t, cpu, 1, &project); failed(r)) return res.callee(r, 22);
      std::uint8_t cursor[TMS_KEY_CURSOR] = {};
      for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
        std::uint64_t chart = 0;
        std::uint64_t r = tms_KeyNextWithFilterMod(t, mode, project, KK_CHART, "", srv_SelectRealChartsFromCpu, cursor,
                                                   nullptr, &chart);
        std::uint32_t e = errorId(r);
        // Key walks have no answer that marks the last entry, so these two codes end the loop. A
        // program without charts also ends here, with success.
        if (e == kKeyNotThere || e == kKeyEnd) return res.at(RES_OK, 4095);
        if (e != 0) return res.callee(r, 26);
        std::uint64_t body = 0;
        if (std::uint64_t q = srv_ReplicationIdGet(t, chart, &body); failed(q)) return res.callee(q, 25);
        // The key list names nested charts too; they are reached through the
        // chart body that holds them, and walked once.
        bool nested = false;
        if (std::uint64_t q = isNested(t, body, &nested); failed(q)) return res.callee(q, 27);
        if (nested) continue;
        if (std::uint64_t c = walkParameters(t, body, w); failed(c)) return c;
      }
    }
    default: return res.at(RES_INVALID_VALUE, 39);
  }
}

// Points paraTexts at the parameter record, which takes the owner's flag but has no chart id.
ParaTextFields fieldsOf(OutAccessPara& p) {
  return {p.name, sizeof p.name, p.comment, &p.ownerKind, p.ownerName, p.ownerTypeName, p.path, &p.ownerFlag, nullptr};
}

// The same for a parameter inside an access record: here the chart id is wanted and the owner's
// flag is not. The null entries tell paraTexts what to leave out.
ParaTextFields fieldsOf(OutAccess& a) {
  auto& v = a.accessor.para;
  return {v.name, sizeof v.name, v.comment, &v.ownerKind, v.ownerName, v.ownerTypeName, v.path, nullptr, &a.chartId};
}

// Fills the texts through the pointers in fields, with failures recorded at the caller's own
// locations. The path argument is kept between calls, so parameters under the same root chart can
// share one lookup.
std::uint64_t paraTexts(Result& res_, ReportPath& path, std::uint16_t t, std::uint64_t para, const ParaTextLocs& at,
                        const ParaTextFields& fields) {
  const ParaTextFields* out = &fields;
  ReportPath* state_ = &path;
  // 1. The owner.
  std::uint64_t owner = 0;
  std::uint64_t r = parentOver(t, LK_CONTENT, para, &owner);
  if (errorId(r) == kNoParent) return res_.at(RES_DB_INCONSISTENT, at.ownerMissing);
  if (failed(r)) return res_.callee(r, at.ownerFailed);
  // 2. The name, or the variable path of a structure element (whose owner is
  // then the root parameter's).
  std::uint16_t ownerKind = kindOf(owner);
  // A parameter under a parameter is a structure element. srv_VarPathGet delivers its full
  // variable path and also replaces owner, so the kind has to be taken again before the owner's
  // texts are read.
  if (ownerKind == OK_PARA) {
    char path[SRV_VAR_PATH_SIZE] = {};
    std::uint16_t serverKind = 0;
    if (r = srv_VarPathGet(t, para, path, &owner, &serverKind); failed(r)) return res_.callee(r, at.varPath);
    // A variable path may take up to 512 characters, a plain name below just 24; nameSize keeps
    // both within the caller's field.
    copyText(out->name, out->nameSize, path, 512);
    ownerKind = kindOf(owner);
  } else if (ownerKind == OK_BLOCK || ownerKind == OK_JIX_BODY || ownerKind == OK_SFC_BODY) {
    char name[SRV_OBJECT_NAME_SIZE] = {};
    if (r = srv_ObjectNameGet(t, para, name); failed(r)) return res_.callee(r, at.name);
    copyText(out->name, out->nameSize, name, 24);
  } else {
    return res_.at(RES_DB_INCONSISTENT, at.ownerKind);
  }
  // 3. The comment.
  if (out->comment) {
    char comment[81] = {};
    if (r = srv_ParaCommGet(t, para, comment); failed(r)) return res_.callee(r, at.comment);
    copyText(out->comment, 81, comment, 80);
  }
  // 4. The owner's texts.
  const void* o = nullptr;
  // The number stored as owner kind goes with the record layout: 0 for a block, 5 for a Jix chart
  // body, 6 for an SFC body. Only a block has a type name; for the other two that field is left as
  // it was.
  switch (ownerKind) {
    case OK_BLOCK: {
      *out->ownerKind = 0;
      if (r = recordRead(t, owner, OK_BLOCK, rec::block::kSize, &o); failed(r)) return res_.callee(r, at.blockRecord);
      rec::block::name.get(o, out->ownerName, 23);
      if (out->ownerFlag) *out->ownerFlag = rec::block::marker.get(o);
      const void* type = nullptr;
      if (r = recordRead(t, rec::block::blockTypeId.get(o), OK_BLOCK_TYPE, rec::block_type::kSize, &type); failed(r))
        return res_.callee(r, at.blockTypeRecord);
      rec::block_type::name.get(type, out->ownerTypeName, 25);
      break;
    }
    case OK_JIX_BODY:
      *out->ownerKind = 5;
      if (r = recordRead(t, owner, OK_JIX_BODY, rec::jix_body::kSize, &o); failed(r)) return res_.callee(r, at.jixBody);
      rec::jix_body::name.get(o, out->ownerName, 23);
      if (out->ownerFlag) *out->ownerFlag = rec::jix_body::marker.get(o);
      break;
    case OK_SFC_BODY:
      *out->ownerKind = 6;
      if (r = recordRead(t, owner, OK_SFC_BODY, rec::sfc_body::kSize, &o); failed(r)) return res_.callee(r, at.sfcBody);
      rec::sfc_body::name.get(o, out->ownerName, 23);
      if (out->ownerFlag) *out->ownerFlag = rec::sfc_body::marker.get(o);
      break;
    default: break;
  }
  // 5. The chart body to use: the owner's parent, else the owner itself (a
  // root chart names no owner).
  std::uint64_t body = 0;
  // Example: a block in a chart has that chart's body as parent, which becomes the body to use.
  // For a parameter of a root chart the owner is the body itself, and the name copied above is
  // wiped again.
  r = parentOver(t, LK_CONTENT, owner, &body);
  if (errorId(r) == kNoParent) {
    std::memset(out->ownerName, 0, 23);
    body = owner;
  } else if (failed(r)) {
    return res_.callee(r, at.ownerParent);
  }
  // 6. to 8. The path: the root chart's logical path and the body's address.
  char address[SRV_SYMBOLIC_ADDRESS_SIZE] = {};
  if (r = srv_ObjectSymbolicAddressGet(t, body, address, 0); failed(r)) return res_.callee(r, at.symbolic);
  // This is the id of the chart that holds the owner, which for a nested chart is not the root
  // chart looked up next.
  if (out->chartId) {
    if (r = srv_ReplicationIdGet(t, body, out->chartId); failed(r)) return res_.callee(r, at.chartId);
  }
  std::uint64_t root = 0;
  if (r = srv_RootChartIdGet(t, body, &root); failed(r)) return res_.callee(r, at.rootChart);
  // The logical path depends only on the root chart, so it is fetched again just when the root
  // changes. With parameters under the roots R, R and S there are two lookups.
  if (root != state_->root) {
    state_->root = root;
    std::int32_t form = 2;
    char work[SRV_LOGICAL_PATH_FIRST_SIZE] = {};
    char name[SRV_LOGICAL_PATH_NAME_SIZE] = {};
    std::uint8_t flag = 0;
    if (r = srv_LogicalPathGet(t, root, &form, work, state_->path, name, &flag, 1, 0); failed(r)) {
      // The root was stored before the lookup. It is cleared on failure, or the next parameter
      // under this root would take the buffer for a finished path.
      state_->root = 0;
      return res_.callee(r, at.logicalPath);
    }
  }
  // The stored path is copied first and the address appended to the copy, so the stored one stays
  // usable for the next parameter. The field has 257 bytes, 256 characters and the terminator.
  copyText(out->path, 257, state_->path, 256);
  appendText(out->path, 257, address);
  return 0;
}

}  // namespace talvex::lst
