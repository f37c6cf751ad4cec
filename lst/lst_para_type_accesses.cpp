// The SFC accesses of the parameter types of a CPU's SFC types: every SFC
// operand connected to a parameter type's equipment-module partner, handed
// to a callback with the parameter type's texts.
#include <talvex/lst.h>

#include <cstring>

#include <morrin.h>
#include <morrin/params/connections.h>
#include <morrin/control/em.h>
#include <morrin/params/parawrite.h>
#include <morrin/client/selection.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/blocks/type_items.h>
#include <morrin/blocks/types.h>
#include <quassel.h>
#include <records/block_type.h>
#include <records/em_para_type.h>
#include <records/para_type.h>

#include "lst_access.h"
#include "lst_common.h"

namespace talvex::lst::para_type_accesses {
namespace {

// Each of these goes to the Result or export that reports under it. typeTexts and fillOperand
// write into the Result of typeReport, so their failures carry kTypeReport, while typeWalk opens a
// Result of its own at each level.
constexpr std::int32_t kTypeTravers = 0x60230;
constexpr std::int32_t kTypeWalk = 0x60231;
constexpr std::int32_t kTypeReport = 0x60226;

// The walk's bound on nested structure types (a structure that holds itself
// would never end).
constexpr int kDepthMax = 64;

// The closing true is typeReport: fillOperand then leaves out the chart's path and
// operandPosition, and fetches the assigned value for a first-child operand of a step or sequence.
// A zero in the firstChild place makes the operand count as not first, which is how transitions
// and triggers get access kind 1.
constexpr OperandLocs kTypeOperandLocs{
    {221, 222, 223, 224, 225, 226, 226, 227, 229, 230, 231},
    101, 102, 161,
    {110, 111, 112, 121, 122, 125, 126, 128, 115, 117},
    {130, 131, 0, 0, 0, 133, 134, 0, 0, 0},
    {140, 141, 0, 0, 0, 142, 0, 0, 0, 0},
    {150, 151, 152, 155, 156, 157, 158, 0, 155, 157},
    171, 191, 192, 181, 0, true};

// The parameter type's record: its name or variable path, category, type
// byte, EM text and owning block type's name.
std::uint64_t typeTexts(Result& res, std::uint16_t t, std::uint64_t paraType, OutAccessParaType* p) {
  // 2. The owner, and the name by the owner's kind.
  std::uint64_t owner = 0;
  std::uint64_t r = parentOver(t, LK_TYPE_MEMBER, paraType, &owner);
  if (errorId(r) == kNoParent) return res.at(RES_DB_INCONSISTENT, 51);
  if (failed(r)) return res.callee(r, 61);
  const std::uint16_t ownerKind = kindOf(owner);
  // The defaults suit a parameter type that is its own record. A typeOwner still 0 after the
  // switch means that no block type's name is read below.
  std::uint64_t recordObject = paraType, typeOwner = 0;
  char path[SRV_VAR_PATH_SIZE] = {};
  std::uint64_t pathOwner = 0;
  std::uint16_t pathOwnerKind = 0;
  switch (ownerKind) {
    case OK_BLOCK_TYPE: {
      char name[SRV_OBJECT_NAME_SIZE] = {};
      if (r = srv_ObjectNameGet(t, paraType, name); failed(r)) return res.callee(r, 11);
      copyText(p->name, sizeof p->name, name, 24);
      typeOwner = owner;
      break;
    }
    // The path names the member, but the record read below is the root parameter type's, so the
    // type byte and category reported for a member are those of its root.
    case OK_STRUCT_TYPE:
      // A member of a structure: its path, and the root parameter type of the
      // structure with the block type that owns it.
      if (r = srv_VarPathGet(t, paraType, path, &pathOwner, &pathOwnerKind); failed(r)) return res.callee(r, 21);
      copyText(p->name, sizeof p->name, path, 512);
      if (r = srv_RootParaTypeIdOfStructElemGet(t, paraType, &recordObject, &typeOwner); failed(r))
        return res.callee(r, 22);
      break;
    // A parameter type under another one gets its path only. typeOwner stays 0, so typeName keeps
    // the empty text the caller's zeroed record began with.
    case OK_PARA_TYPE:
      if (r = srv_VarPathGet(t, paraType, path, &pathOwner, &pathOwnerKind); failed(r)) return res.callee(r, 31);
      copyText(p->name, sizeof p->name, path, 512);
      break;
    default: return res.at(RES_DB_INCONSISTENT, 41);
  }
  // 3. Type byte and category from the record object.
  const void* pt = nullptr;
  if (r = recordRead(t, recordObject, OK_PARA_TYPE, rec::para_type::kSize, &pt); failed(r)) return res.callee(r, 42);
  p->typeByte = rec::para_type::direction.get(pt);
  // Kinds 0 and 1 map to 12 and 11, outside the 1 to 10 that an equipment-module parameter brings
  // itself. With kind 2, a paraKind of 7 gives category 7, while 0 or 11 leaves the category at 0.
  switch (rec::para_type::typeKind.get(pt)) {
    case 0: p->category = 12; break;
    case 1: p->category = 11; break;
    case 2: {
      std::uint64_t em = 0;
      if (r = srv_ParaEmParaTypeIdGet(t, recordObject, &em); failed(r)) return res.callee(r, 43);
      const void* e = nullptr;
      if (r = recordRead(t, em, OK_EM_PARA_TYPE, rec::em_para_type::kSize, &e); failed(r)) return res.callee(r, 44);
      rec::em_para_type::emText.get(e, p->emText, sizeof p->emText);
      const std::uint8_t kind = rec::em_para_type::paraKind.get(e);
      if (kind >= 1 && kind <= 10) p->category = kind;
      break;
    }
    default: break;
  }
  // 4. The owning block type's name.
  if (typeOwner) {
    const void* bt = nullptr;
    if (r = recordRead(t, typeOwner, OK_BLOCK_TYPE, rec::block_type::kSize, &bt); failed(r)) return res.callee(r, 81);
    rec::block_type::name.get(bt, p->typeName, sizeof p->typeName);
  }
  return 0;
}

// Reads the texts once and hands the same record to the callback with each operand found. The
// texts come first, so a failure there ends the report even if no operand is connected.
std::uint64_t typeReport(std::uint16_t t, std::uint64_t paraType, LstParaTypeAccessCallback callback) {
  Result res(kTypeReport);
  // 1. and 2. to 4. The parameter type's record.
  OutAccessParaType p{};
  if (std::uint64_t r = typeTexts(res, t, paraType, &p); failed(r)) return r;
  // 5. The equipment-module partner whose sinks are reported; none: no
  // callback.
  std::uint64_t source = 0;
  std::uint64_t r = tms_InverseLinkGet(t, ILK_EM_BLOCK_PARA, paraType, &source);
  if (failed(r) && errorId(r) != kLinkNone) return res.callee(r, 100);
  // Only kLinkNone reaches this line as a failure; it and a zero partner both count as a normal
  // end.
  if (failed(r) || source == 0) return res.at(RES_OK, 4095);
  // 6. to 9. One callback per operand.
  alignas(8) std::uint8_t state[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t operand = 0;
    std::int32_t type = 0, kind = 0;
    // The state carries the place in the sink list from one step to the next, so it must outlive
    // the loop body.
    r = srv_ConnectSinksGet(t, mode, source, srv_SelectPrimExprs, state, &operand, &type, &kind, 0);
    const std::uint32_t e = errorId(r);
    if (e == SRV_NO_CONNECTION) return res.at(RES_OK, 4095);
    if (e != 0 && e != SRV_LAST_CONNECTION) return res.callee(r, 221);
    // A fresh record per operand matters: fillOperand sets only the fields that fit the operand's
    // place, and takes a sequence name from the climb only if none is there yet. A reused record
    // would show the previous operand's names.
    OutAccess a{};
    a.accessorKind = 4;
    if (std::uint64_t q = fillOperand(res, t, operand, &a, kTypeOperandLocs); failed(q)) return q;
    if (answerEnds(res, callback(&p, &a), {211, 212, 213})) return res.word;
    // The last-connection answer still delivers an operand, so the end is tested only after the
    // callback has had it.
    if (e == SRV_LAST_CONNECTION) return res.at(RES_OK, 4095);
  }
}

// Descends from a program to its block types, their parameter types and the members of structures,
// depth first. A program starts at depth 0, its types stand at 1 and their parameters at 2; depth
// 64 is still walked and 65 is refused as inconsistent.
std::uint64_t typeWalk(std::uint16_t t, std::uint64_t object, LstParaTypeAccessCallback callback, int depth) {
  Result res(kTypeWalk);
  if (depth > kDepthMax) return res.at(RES_DB_INCONSISTENT, 38);
  const std::uint16_t kind = kindOf(object);
  std::uint64_t container = object;
  switch (kind) {
    case OK_PARA_TYPE: {
      // 1. The parameter type itself; a structure's members follow.
      std::int32_t selected = 0;
      if (std::uint64_t r = selectDirect(srv_SelectParaTypesWithSfcAccesses, t, object, &selected); failed(r))
        return res.callee(r, 5);
      // The selection decides only whether this parameter type is reported. Its members are walked
      // either way, since each is tested for itself.
      if (selected) {
        std::uint64_t r = typeReport(t, object, callback);
        // Stopped and aborted are passed on as such, so that the export's caller can tell them
        // from a failure.
        switch (errorId(r)) {
          case 0: break;
          case RES_STOPPED: return res.at(RES_STOPPED, 10);
          case RES_ABORTED: return res.at(RES_ABORTED, 11);
          default: return res.callee(r, 12);
        }
      }
      const void* pt = nullptr;
      if (std::uint64_t r = recordRead(t, object, OK_PARA_TYPE, rec::para_type::kSize, &pt); failed(r))
        return res.callee(r, 27);
      // A structured parameter's members hang under its structure type, so the walk moves there;
      // without one it looks under the parameter type itself.
      if (std::uint64_t structure = rec::para_type::structTypeId.get(pt)) container = structure;
      [[fallthrough]];
    }
    case OK_BLOCK_TYPE: {
      // 2. The members over LK_TYPE_MEMBER.
      std::uint8_t cursor[16] = {};
      // The cursor belongs to this level, so the recursion below cannot disturb the place in this
      // list.
      for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
        std::uint64_t child = 0;
        std::uint64_t r = tms_PcLinkNext(t, mode, LK_TYPE_MEMBER, container, cursor, &child);
        const std::uint32_t e = errorId(r);
        if (e == kLinkNone) break;
        if (!delivered(e)) return res.callee(r, 30);
        // A failed word from below goes up unchanged and keeps the place where it arose.
        if (std::uint64_t c = typeWalk(t, child, callback, depth + 1); failed(c)) return c;
        if (e == kLinkLast) break;
      }
      return res.at(RES_OK, 4095);
    }
    case OK_PROGRAM: {
      // 3. The SFC types of the program.
      std::uint8_t cursor[TMS_KEY_CURSOR] = {};
      for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
        std::uint64_t type = 0;
        // The filter passes only block types with an SFC body; a program without any ends at once
        // with RES_OK.
        std::uint64_t r = tms_KeyNextWithFilterMod(t, mode, object, KK_BLOCK_TYPE, "", srv_SelectBlockTypesWithSfcBody,
                                                   cursor, nullptr, &type);
        const std::uint32_t e = errorId(r);
        if (e == kKeyNotThere || e == kKeyEnd) return res.at(RES_OK, 4095);
        if (e != 0) return res.callee(r, 26);
        if (std::uint64_t c = typeWalk(t, type, callback, depth + 1); failed(c)) return c;
      }
    }
    default: return res.at(RES_INVALID_VALUE, 39);
  }
}

}  // namespace

extern "C" TALVEX_API TvResult lst_SfcParaTypesWithSfcAccessesTravers(TvObjectId cpu,
                                                                       LstParaTypeAccessCallback callback,
                                                                       TvTransaction t) {
  // The callback's address goes along untyped, while the walk receives the typed callback through
  // the capture.
  return runAccessExport(cpu, reinterpret_cast<const void*>(callback), kTypeTravers, t,
                         [callback](std::uint16_t h, std::uint64_t program) {
                           return typeWalk(h, program, callback, 0);
                         });
}

}  // namespace talvex::lst::para_type_accesses
