// The resource cross-reference walk: every controller resource a Y5 program
// uses, one record per resource, from the charts, SFC types and tasks of the
// program down to the parameters and SFC operands.
#include <talvex/lst.h>

#include <charconv>
#include <cstring>

#include <harlune.h>
#include <morrin.h>
#include <morrin/core/filters.h>
#include <morrin/generation/forcing.h>
#include <morrin/generation/gen_calls.h>
#include <morrin/iec/iec.h>
#include <morrin/client/selection.h>
#include <morrin/charts/settings.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/sfc/sfc_functions.h>
#include <morrin/sfc/sfc_logic.h>
#include <morrin/sfc/sfc_numbers.h>
#include <morrin/sfc/sfc_tree.h>
#include <morrin/blocks/types.h>
#include <quassel.h>
#include <quassel/change_stamp.h>
#include <quassel/child_facts.h>
#include <quassel/typed_read.h>
#include <records/action.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/ctrl_module.h>
#include <records/ctrl_variable.h>
#include <records/jix_body.h>
#include <records/para.h>
#include <records/para_type.h>
#include <records/prim_expr.h>
#include <records/seq.h>
#include <records/step.h>
#include <records/transition.h>
#include <records/y5_db.h>

#include "dots_representative.h"
#include "lst_common.h"

namespace talvex::lst {
namespace resource_walk {
namespace {

constexpr std::int32_t kTravers = 0x6019A;
constexpr std::int32_t kWalk = 0x6019B;
constexpr std::int32_t kReport = 0x60190;

// A CPU family outside the Y5 family given to the walk.
constexpr std::uint32_t kNotY5 = 0x100D6;
// Answer of the assigned-object look-up with no object at all.
constexpr std::uint32_t kNothingAssigned = SRV_UDA_NOT_FOUND;

// The context of the walk: the chart or SFC type whose contents are being
// reported, with its logical path and name. Set by every top-level chart body
// and SFC type the walk reaches; never cleared.
struct ResourceWalkContext {
  std::uint64_t owner = 0;
  char path[SRV_LOGICAL_PATH_SIZE] = {};
  char name[SRV_LOGICAL_PATH_NAME_SIZE] = {};
};
alignas(8) thread_local ResourceWalkContext g_context;
// Counts the settings of g_context: a fact kept under one count was derived
// from the context as it stands.
thread_local std::uint64_t g_contextCount = 0;

// Where a block or parameter record says its chart body is: the id the body
// replicates and the context path followed by the body's symbolic address.
// Kept for the last body while the store (its change stamp), the transaction
// and the context stand as they were: a block and the parameters reported
// with it, and the blocks after it, share their body.
struct BodyPlace {
  std::uint64_t stamp = 0;
  std::uint64_t contextCount = 0;
  std::uint64_t body = 0;  // 0: nothing kept
  std::uint16_t t = 0;
  std::uint64_t chart = 0;
  char path[257] = {};
};
thread_local BodyPlace g_bodyPlace;

bool reportedKind(std::uint16_t k) {
  switch (k) {
    case OK_PARA: case OK_PRIM_EXPR: case OK_AS_TASK: case OK_BLOCK_TYPE: case OK_BLOCK: case OK_JIX_BODY:
    case OK_PROC_GROUP: case OK_SFC_BODY: case OK_SEQ: return true;
    default: return false;
  }
}

template <typename T>
T field(const SrvMappingResults& m, std::size_t offset) {
  T v{};
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&m) + offset, sizeof v);
  return v;
}

// The name of an object through the server, at most n bytes, into a field.
template <std::size_t N>
std::uint64_t nameInto(std::uint16_t t, std::uint64_t object, char (&out)[N], std::size_t n) {
  char name[SRV_OBJECT_NAME_SIZE] = {};
  std::uint64_t r = srv_ObjectNameGet(t, object, name);
  if (failed(r)) return r;
  copyText(out, N, name, n);
  return 0;
}

// The name of a step as the reports show it; *bad: the naming byte is none of
// those handled.
std::uint64_t stepNameOf(std::uint16_t t, std::uint64_t step, char (&out)[17], bool* bad) {
  *bad = false;
  const void* s = nullptr;
  if (std::uint64_t r = recordRead(t, step, OK_STEP, rec::step::kSize, &s); failed(r)) return r;
  *bad = !stepNameText(s, out, sizeof out);
  return 0;
}

// The name of a transition: its own name, else its number.
std::uint64_t transitionNameOf(std::uint16_t t, std::uint64_t transition, char (&out)[17]) {
  const void* s = nullptr;
  if (std::uint64_t r = recordRead(t, transition, OK_TRANSITION, rec::transition::kSize, &s); failed(r)) return r;
  transitionNameText(s, out, sizeof out);
  return 0;
}

// The block whose parameters the walk is passing, and whether it is a
// function block: read once, at its first parameter, for all of them.
struct BlockAbove {
  std::uint64_t block = 0;
  bool read = false;
  bool functionBlock = false;
  // The facts of the step that delivered the child being reported: its kind
  // and, for a parameter, its record and its parameter type's (null: read
  // them).
  const TmsChildFacts* facts = nullptr;
  // The block's chart body and the records of the block and of its type, as
  // the report of the block (or of a parameter) read them, and the store's
  // change stamp after those reads (kept false: none kept). While the stamp
  // stays, the store changed nothing: the reports of the parameters take
  // them from here rather than reading them again.
  bool kept = false;
  std::uint64_t stamp = 0;
  std::uint64_t body = 0;
  const void* record = nullptr;
  const void* type = nullptr;
  void keep(std::uint16_t t, std::uint64_t chartBody, const void* blockRecord, const void* typeRecord) {
    kept = !failed(tms_ChangeStampGet(t, &stamp));
    body = chartBody;
    record = blockRecord;
    type = typeRecord;
  }
  // True when what was kept still holds.
  bool holds(std::uint16_t t) const {
    std::uint64_t now = 0;
    return kept && !failed(tms_ChangeStampGet(t, &now)) && now == stamp;
  }
};

// The three names of the control variable an operand is assigned to.
struct ModuleNames {
  char parent[65] = {}, module[65] = {}, variable[65] = {};
};

class Report {
 public:
  // kind: the object's kind, as the walk has just looked it up.
  // above: the block the object lies in when the walk came through it.
  // self: for a block, where its report keeps what its parameters' reports
  // share (null: nowhere).
  // container: the object the walk found this one in over LK_CONTENT, its
  // parent over that link (0: not found so).
  Report(std::uint16_t t, std::uint64_t object, std::uint16_t kind, LstResourceCallback callback, BlockAbove* above,
         BlockAbove* self, std::uint64_t container)
      : res_(kReport),
        t_(t),
        object_(object),
        callback_(callback),
        kind_(kind),
        above_(above),
        self_(self),
        container_(container) {}

  std::uint64_t run();

 private:
  std::uint64_t owners(bool* done);
  std::uint64_t selection(bool* done);
  std::uint64_t blockParaSelection(bool* done);
  std::uint64_t firstAddress();
  std::uint64_t texts();
  std::uint64_t blockTexts();
  std::uint64_t paraTexts();
  std::uint64_t operandTexts();
  std::uint64_t assignedNames(std::uint64_t operand, ModuleNames* names);
  std::uint64_t bodyPlace(std::uint64_t body, std::uint64_t* chart, char (&path)[257], std::uint16_t chartAt,
                          std::uint16_t addressAt);
  std::uint64_t pathAfterParent(std::uint64_t topo, std::uint16_t link, char (&path)[257], std::uint16_t nameAt,
                                std::uint16_t noParentAt, std::uint16_t failedAt);
  // A further record for the counter: false when there is none.
  std::uint64_t further(int counter, bool* more);

  Result res_;
  std::uint16_t t_;
  std::uint64_t object_;
  LstResourceCallback callback_;
  std::uint16_t kind_;
  BlockAbove* above_;
  BlockAbove* self_;
  std::uint64_t container_;
  // Cleared only for an object that gets as far as its mapping: most objects
  // the walk passes (the parameters of every block) are turned away before.
  OutResource rec_;
  SrvMappingResults m_;
};

std::uint64_t Report::run() {
  // 1. The object's kind.
  if (!reportedKind(kind_)) return res_.at(RES_INVALID_VALUE, 5);
  bool done = false;
  // 2. Owners set the context.
  if (std::uint64_t r = owners(&done); failed(r) || done) return r;
  // 3. Selections.
  if (std::uint64_t r = selection(&done); failed(r) || done) return r;
  // 4. The mapping (the server clears the whole record first).
  clearBytes(&rec_, sizeof rec_);
  if (std::uint64_t r = srv_MappingResultsGet(t_, object_, &m_, 0); failed(r)) return res_.callee(r, 15);
  if (m_.mapped == 0) return res_.at(RES_OK, 16);
  if (kind_ == OK_PARA && m_.mappedObjectId == 0) return res_.at(RES_OK, 16);
  firstAddress();
  // 5. and 6. The texts.
  if (std::uint64_t r = texts(); failed(r)) return r;
  // 7. Delivery, then the further records. The callback may write into the
  // record it is given: it gets a copy when a further record is made from
  // this one, the record itself when none can be (a parameter, a block with
  // no further data blocks).
  const bool single = kind_ == OK_PARA || (kind_ == OK_BLOCK && field<std::uint16_t>(m_, 18) == 0);
  for (int counter = 1;; ++counter) {
    OutResource copy;
    if (!single) copy = rec_;
    if (answerEnds(res_, callback_(single ? &rec_ : &copy), {64, 65, 66})) return res_.word;
    bool more = false;
    if (std::uint64_t r = further(counter, &more); failed(r)) return r;
    if (!more) return res_.at(RES_OK, 4095);
  }
}

std::uint64_t Report::owners(bool* done) {
  *done = false;
  if (kind_ != OK_JIX_BODY && kind_ != OK_SFC_BODY && kind_ != OK_BLOCK_TYPE) return 0;
  std::uint64_t owner = object_;
  if (kind_ != OK_BLOCK_TYPE) {
    if (kind_ == OK_JIX_BODY) {
      // A nested chart body keeps the context of its root chart.
      std::uint64_t parent = 0;
      std::uint64_t r = parentOver(t_, LK_CONTENT, object_, &parent);
      if (!failed(r)) {
        *done = true;
        return res_.at(RES_OK, 1);
      }
      if (errorId(r) != kNoParent) return res_.callee(r, 2);
    }
    if (std::uint64_t r = srv_ReplicationIdGet(t_, object_, &owner); failed(r)) return res_.callee(r, 3);
  }
  std::int32_t form = 2;
  char work[SRV_LOGICAL_PATH_FIRST_SIZE] = {};
  std::uint8_t flag = 0;
  ++g_contextCount;
  g_context.owner = owner;
  // A function-block chart's path is followed by the symbolic addresses of its
  // bodies, that of an SFC chart or type by its own name: the latter takes
  // the path of the levels above it.
  const std::int32_t shape = kind_ == OK_JIX_BODY ? SRV_LOGICAL_PATH_WHOLE : SRV_LOGICAL_PATH_PARENTS;
  if (std::uint64_t r = srv_LogicalPathGet(t_, owner, &form, work, g_context.path, g_context.name, &flag, 1, shape);
      failed(r))
    return res_.callee(r, kind_ == OK_BLOCK_TYPE ? 200 : 4);
  if (kind_ == OK_JIX_BODY) {
    // Function-block charts give no record of their own.
    *done = true;
    return res_.at(RES_OK, 6);
  }
  return 0;
}

std::uint64_t Report::selection(bool* done) {
  *done = false;
  if (kind_ == OK_PARA && above_) return blockParaSelection(done);
  if (kind_ == OK_PARA) {
    std::int32_t selected = 0;
    if (std::uint64_t r = selectDirect(srv_SelectFunctionBlockVars, t_, object_, &selected); failed(r))
      return res_.callee(r, 9);
    if (!selected) return 0;
    // A function-block variable counts only as EN or ENO, a force-enable flag
    // of a connected in/out structure or a connected structure variable.
    const struct {
      Filter filter;
      std::uint16_t at;
    } further[] = {{srv_SelectFunctionBlockVarENAndENO, 10},
                   {srv_SelectForceEnableFlagsOnFbConnectedInOutStruct, 11},
                   {srv_SelectConnectedCastInAndInoutStructVar, 12}};
    for (const auto& f : further) {
      if (std::uint64_t r = selectDirect(f.filter, t_, object_, &selected); failed(r)) return res_.callee(r, f.at);
      if (selected) return 0;
    }
    *done = true;
    return res_.at(RES_OK, 13);
  }
  if (kind_ == OK_AS_TASK) {
    // A task that runs nothing has no resource.
    std::uint8_t cursor[16] = {};
    std::uint64_t child = 0;
    std::uint64_t r = tms_PcLinkNext(t_, MODE_FIRST, LK_RUN_SEQ, object_, cursor, &child);
    if (errorId(r) == kLinkNone) {
      *done = true;
      return res_.at(RES_OK, 7);
    }
    if (!delivered(errorId(r))) return res_.callee(r, 8);
  }
  return 0;
}

// Whether a parameter type is a structure input or in/out: a parameter of a
// function block of such a type counts when the server tells it is connected.
bool connectableStruct(const void* paraType) {
  const std::uint8_t direction = rec::para_type::direction.get(paraType);
  return rec::para_type::dataType.get(paraType) == SRV_DT_STRUCT && (direction == 1 || direction == 3);
}
// Whether a parameter of a function block with this parameter type may
// count: EN or ENO always, a connectable structure when connected. Every
// other parameter of a function block gives no record.
bool mayCountInFunctionBlock(const void* paraType) {
  return rec::para_type::name.equals(paraType, "EN") || rec::para_type::name.equals(paraType, "ENO") ||
         connectableStruct(paraType);
}

// The selection of a parameter of the block above, with what the block's
// other parameters share read once: a parameter of a function block is a
// function-block variable (its root is itself, its owner the block), one of
// any other block is not. It lies right in the block, never in a structure,
// so it is no force-enable flag of a structure element.
std::uint64_t Report::blockParaSelection(bool* done) {
  BlockAbove& above = *above_;
  if (!above.read) {
    const void* type = above.holds(t_) ? above.type : nullptr;
    if (!type) {
      const void* b = nullptr;
      if (std::uint64_t r = recordRead(t_, above.block, OK_BLOCK, rec::block::kSize, &b); failed(r))
        return res_.callee(r, 9);
      if (std::uint64_t r =
              recordRead(t_, rec::block::blockTypeId.get(b), OK_BLOCK_TYPE, rec::block_type::kSize, &type);
          failed(r))
        return res_.callee(r, 9);
    }
    above.functionBlock = rec::block_type::typeKind.get(type) == 1;
    above.read = true;
  }
  if (!above.functionBlock) return 0;
  // Its type tells the rest from one read: EN or ENO counts; a structure
  // input or in/out counts when connected, which the server tells. The step
  // that delivered the parameter may have read both records: a read it made
  // that failed fails here.
  const TmsChildFacts* f = above.facts;
  const void* para = f ? f->record : nullptr;
  if (f && failed(f->recordWord)) return res_.callee(f->recordWord, 10);
  if (!para)
    if (std::uint64_t r = recordRead(t_, object_, OK_PARA, rec::para::kSize, &para); failed(r))
      return res_.callee(r, 10);
  const void* type = f && f->record ? f->refRecord : nullptr;
  if (f && f->record && failed(f->refWord)) return res_.callee(f->refWord, 10);
  if (!type)
    if (std::uint64_t r =
            recordRead(t_, rec::para::paraTypeId.get(para), OK_PARA_TYPE, rec::para_type::kSize, &type);
        failed(r))
      return res_.callee(r, 10);
  if (rec::para_type::name.equals(type, "EN") || rec::para_type::name.equals(type, "ENO")) return 0;
  if (connectableStruct(type)) {
    std::int32_t selected = 0;
    if (std::uint64_t r = selectDirect(srv_SelectConnectedCastInAndInoutStructVar, t_, object_, &selected); failed(r))
      return res_.callee(r, 12);
    if (selected) return 0;
  }
  *done = true;
  return res_.at(RES_OK, 13);
}

// Where the first address of each reported kind stands in its mapping
// results (kNone: the address has no such field).
constexpr std::size_t kNone = ~std::size_t{0};
struct AddressAt {
  std::uint16_t kind;
  std::int32_t resourceKind;
  std::size_t number, qualifier, byteOffset, typeCode, bitNumber;
};
constexpr AddressAt kAddressAt[] = {
    {OK_BLOCK_TYPE, 9, 20, kNone, kNone, kNone, kNone}, {OK_AS_TASK, 0, 16, 40, kNone, kNone, kNone},
    {OK_PROC_GROUP, 2, 16, 20, kNone, kNone, kNone},    {OK_BLOCK, 4, 16, 344, kNone, kNone, kNone},
    {OK_PARA, 3, 20, 24, 38, 32, 40},                   {OK_SFC_BODY, 4, 32, 36, kNone, kNone, kNone},
    {OK_SEQ, 6, 16, 20, kNone, kNone, kNone},           {OK_PRIM_EXPR, 3, 20, 36, 30, 24, 32},
};

std::uint64_t Report::firstAddress() {
  ResourceAddress& a = rec_.address;
  for (const AddressAt& at : kAddressAt) {
    if (at.kind != kind_) continue;
    a.resourceKind = at.resourceKind;
    a.number = field<std::uint16_t>(m_, at.number);
    if (at.byteOffset != kNone) a.byteOffset = field<std::uint16_t>(m_, at.byteOffset);
    if (at.typeCode != kNone) a.typeCode = field<std::int32_t>(m_, at.typeCode);
    if (at.bitNumber != kNone) a.bitNumber = field<std::uint8_t>(m_, at.bitNumber);
    if (at.qualifier != kNone) a.qualifier = field<std::int32_t>(m_, at.qualifier);
    break;
  }
  return 0;
}

std::uint64_t Report::texts() {
  switch (kind_) {
    case OK_BLOCK_TYPE:
      rec_.recordKind = RRK_SFC_TYPE;
      rec_.objectId = object_;
      if (std::uint64_t r = nameInto(t_, object_, rec_.body.type.name, 24); failed(r)) return res_.callee(r, 17);
      return 0;
    case OK_AS_TASK:
      rec_.recordKind = RRK_TASK;
      rec_.objectId = object_;
      if (std::uint64_t r = nameInto(t_, object_, rec_.body.runObject.name, 22); failed(r)) return res_.callee(r, 18);
      return 0;
    case OK_PROC_GROUP:
      rec_.recordKind = RRK_PROC_GROUP;
      rec_.objectId = object_;
      if (std::uint64_t r = nameInto(t_, object_, rec_.body.runObject.name, 22); failed(r)) return res_.callee(r, 19);
      copyText(rec_.body.runObject.enableParaName, sizeof rec_.body.runObject.enableParaName, "EN", 2);
      return 0;
    case OK_BLOCK: return blockTexts();
    case OK_PARA: return paraTexts();
    case OK_SFC_BODY:
      rec_.recordKind = RRK_SFC_CHART;
      rec_.objectId = g_context.owner;
      composePath(rec_.body.path.path, g_context.path, {g_context.name});
      return 0;
    case OK_SEQ: {
      rec_.recordKind = RRK_SEQ;
      rec_.objectId = g_context.owner;
      char name[23] = {};
      if (std::uint64_t r = nameInto(t_, object_, name, 22); failed(r)) return res_.callee(r, 37);
      composePath(rec_.body.path.path, g_context.path, {g_context.name, "\\", name});
      return 0;
    }
    case OK_PRIM_EXPR: return operandTexts();
    default: return res_.at(RES_INVALID_VALUE, 5);
  }
}

std::uint64_t Report::blockTexts() {
  rec_.recordKind = RRK_BLOCK;
  // A block the walk found in its chart body's contents lies in that body.
  std::uint64_t body = container_;
  std::uint64_t r = 0;
  if (!body) {
    r = parentOver(t_, LK_CONTENT, object_, &body);
    if (errorId(r) == kNoParent) return res_.at(RES_DB_INCONSISTENT, 20);
    if (failed(r)) return res_.callee(r, 21);
  }
  if (r = bodyPlace(body, &rec_.objectId, rec_.body.block.path, 22, 25); failed(r)) return r;
  const void* b = nullptr;
  if (r = recordRead(t_, object_, OK_BLOCK, rec::block::kSize, &b); failed(r)) return res_.callee(r, 23);
  rec::block::name.get(b, rec_.body.block.name, sizeof rec_.body.block.name);
  const void* type = nullptr;
  if (r = recordRead(t_, rec::block::blockTypeId.get(b), OK_BLOCK_TYPE, rec::block_type::kSize, &type); failed(r))
    return res_.callee(r, 24);
  rec::block_type::name.get(type, rec_.body.block.typeName, sizeof rec_.body.block.typeName);
  if (self_) self_->keep(t_, body, b, type);
  return 0;
}

// The chart id (srv_ReplicationIdGet of body, failing at chartAt) and the
// path (the context path and body's symbolic address, failing at addressAt)
// of a record whose fields are still zero.
std::uint64_t Report::bodyPlace(std::uint64_t body, std::uint64_t* chart, char (&path)[257], std::uint16_t chartAt,
                                std::uint16_t addressAt) {
  BodyPlace& kept = g_bodyPlace;
  std::uint64_t stamp = 0;
  const bool stamped = !failed(tms_ChangeStampGet(t_, &stamp));
  if (stamped && kept.body == body && kept.stamp == stamp && kept.t == t_ && kept.contextCount == g_contextCount) {
    *chart = kept.chart;
    std::memcpy(path, kept.path, sizeof path);
    return 0;
  }
  kept.body = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(t_, body, chart); failed(r)) return res_.callee(r, chartAt);
  char address[SRV_SYMBOLIC_ADDRESS_SIZE] = {};
  if (std::uint64_t r = srv_ObjectSymbolicAddressGet(t_, body, address, 0); failed(r))
    return res_.callee(r, addressAt);
  composePath(path, g_context.path, {address});
  // Kept only when the reads left the store as it was.
  std::uint64_t after = 0;
  if (stamped && !failed(tms_ChangeStampGet(t_, &after)) && after == stamp) {
    kept.stamp = stamp;
    kept.contextCount = g_contextCount;
    kept.t = t_;
    kept.chart = *chart;
    std::memcpy(kept.path, path, sizeof path);
    kept.body = body;
  }
  return 0;
}

std::uint64_t Report::paraTexts() {
  rec_.recordKind = RRK_PARA;
  auto& p = rec_.body.para;
  if (std::uint64_t r = nameInto(t_, object_, p.name, 24); failed(r)) return res_.callee(r, 26);
  // A parameter the walk reached through its block lies in that block: the
  // block's records and body as its report or an earlier parameter's read
  // them, while the store is unchanged.
  if (above_ && above_->holds(t_)) {
    p.ownerIsBlock = 1;
    rec::block::name.get(above_->record, p.ownerName, sizeof p.ownerName);
    rec::block_type::name.get(above_->type, p.ownerTypeName, sizeof p.ownerTypeName);
    return bodyPlace(above_->body, &rec_.objectId, p.path, 35, 36);
  }
  std::uint64_t owner = 0;
  std::uint64_t r = parentOver(t_, LK_CONTENT, object_, &owner);
  if (errorId(r) == kNoParent) return res_.at(RES_DB_INCONSISTENT, 32);
  if (failed(r)) return res_.callee(r, 33);
  const void* ownerRecord = nullptr;
  const void* ownerType = nullptr;
  switch (kindOf(owner)) {
    case OK_BLOCK: {
      p.ownerIsBlock = 1;
      if (r = recordRead(t_, owner, OK_BLOCK, rec::block::kSize, &ownerRecord); failed(r)) return res_.callee(r, 27);
      rec::block::name.get(ownerRecord, p.ownerName, sizeof p.ownerName);
      if (r = recordRead(t_, rec::block::blockTypeId.get(ownerRecord), OK_BLOCK_TYPE, rec::block_type::kSize,
                         &ownerType);
          failed(r))
        return res_.callee(r, 28);
      rec::block_type::name.get(ownerType, p.ownerTypeName, sizeof p.ownerTypeName);
      break;
    }
    case OK_JIX_BODY: {
      p.ownerIsBlock = 0;
      const void* b = nullptr;
      if (r = recordRead(t_, owner, OK_JIX_BODY, rec::jix_body::kSize, &b); failed(r)) return res_.callee(r, 29);
      rec::jix_body::name.get(b, p.ownerName, sizeof p.ownerName);
      break;
    }
    case OK_PARA: return res_.at(RES_INVALID_VALUE, 30);
    default: return res_.at(RES_DB_INCONSISTENT, 31);
  }
  // The chart body to use: the owner's own parent, else the owner (a root
  // chart's interface, which names no owner).
  std::uint64_t body = 0;
  r = parentOver(t_, LK_CONTENT, owner, &body);
  if (errorId(r) == kNoParent) {
    std::memset(p.ownerName, 0, sizeof p.ownerName);
    body = owner;
  } else if (failed(r)) {
    return res_.callee(r, 34);
  } else if (above_ && ownerRecord && owner == above_->block) {
    above_->keep(t_, body, ownerRecord, ownerType);
  }
  return bodyPlace(body, &rec_.objectId, p.path, 35, 36);
}

std::uint64_t Report::assignedNames(std::uint64_t operand, ModuleNames* names) {
  std::uint8_t cursor[8] = {};
  std::uint64_t variable = 0;
  std::uint64_t r = srv_AssignedObjectsGetWithFilter2(t_, MODE_FIRST, operand,
                                                      srv_SelectAssignedPrimExprsAndCtrlVariables, cursor, &variable, 0);
  std::uint32_t e = errorId(r);
  if (e == SRV_ASSIGNED_NONE || e == kNothingAssigned) return res_.at(RES_INVALID_VALUE, 111);
  if (e != 0 && e != RES_LAST_ITEM) return res_.callee(r, 112);
  // A look-up that succeeded but names another kind: the server answered
  // something it should not have.
  if (kindOf(variable) != OK_CTRL_VARIABLE) return res_.at(RES_INVALID_VALUE, 110);
  const void* v = nullptr;
  if (r = recordRead(t_, variable, OK_CTRL_VARIABLE, rec::ctrl_variable::kSize, &v); failed(r))
    return res_.callee(r, 103);
  rec::ctrl_variable::name.get(v, names->variable, sizeof names->variable);
  std::uint64_t module = 0;
  r = parentOver(t_, LK_CTRL_HIERARCHY, variable, &module);
  if (errorId(r) == kNoParent) return res_.at(RES_INVALID_VALUE, 104);
  if (failed(r)) return res_.callee(r, 105);
  const void* mr = nullptr;
  if (r = recordRead(t_, module, 0, rec::ctrl_module::kSize, &mr); failed(r)) return res_.callee(r, 106);
  rec::ctrl_module::name.get(mr, names->module, sizeof names->module);
  std::uint64_t parent = 0;
  r = parentOver(t_, LK_CTRL_HIERARCHY, module, &parent);
  if (errorId(r) == kNoParent) return res_.at(RES_INVALID_VALUE, 107);
  if (failed(r)) return res_.callee(r, 108);
  if (r = recordRead(t_, parent, 0, rec::ctrl_module::kSize, &mr); failed(r)) return res_.callee(r, 109);
  rec::ctrl_module::name.get(mr, names->parent, sizeof names->parent);
  return 0;
}

// path = context path, context name, and "\" with the name of the topology
// element's parent when that is a named sequence.
std::uint64_t Report::pathAfterParent(std::uint64_t topo, std::uint16_t link, char (&path)[257],
                                      std::uint16_t nameAt, std::uint16_t noParentAt, std::uint16_t failedAt) {
  composePath(path, g_context.path, {g_context.name});
  std::uint64_t parent = 0;
  std::uint64_t r = parentOver(t_, link, topo, &parent);
  if (errorId(r) == kNoParent) return res_.at(RES_DB_INCONSISTENT, noParentAt);
  if (failed(r)) return res_.callee(r, failedAt);
  if (kindOf(parent) != OK_SEQ) return 0;
  char name[23] = {};
  if (r = nameInto(t_, parent, name, 22); failed(r)) return res_.callee(r, nameAt);
  appendText(path, sizeof path, "\\");
  appendText(path, sizeof path, name);
  return 0;
}

std::uint64_t Report::operandTexts() {
  rec_.objectId = g_context.owner;
  // 1. The logic element; an operand assigned to a control variable has none
  // and stands for its root operand from here on.
  std::uint64_t operand = object_, element = 0;
  bool assigned = false;
  ModuleNames names;
  std::uint64_t r = parentOver(t_, LK_ELEMENT, operand, &element);
  if (errorId(r) == kNoParent) {
    assigned = true;
    std::uint64_t root = 0;
    if (r = srv_PrimExprRootGet(t_, operand, &root); failed(r)) return res_.callee(r, 100);
    operand = root;
    r = parentOver(t_, LK_ELEMENT, operand, &element);
    if (errorId(r) == kNoParent) return res_.at(RES_INVALID_VALUE, 101);
    if (failed(r)) return res_.callee(r, 102);
    // 2. The names of the assigned variable and its modules.
    if (r = assignedNames(object_, &names); failed(r)) return r;
  } else if (failed(r)) {
    return res_.callee(r, 38);
  }
  // 3. Its place in the logic element.
  std::uint8_t cursor[16] = {};
  std::uint64_t first = 0;
  r = tms_PcLinkNext(t_, MODE_FIRST, LK_ELEMENT, element, cursor, &first);
  if (!delivered(errorId(r))) return res_.callee(r, 39);
  const std::int32_t position = first == operand ? 0 : 1;
  // 4. The topology element.
  std::uint64_t topo = 0;
  std::int32_t topoKind = 0;
  r = srv_LEleTopoEleGet(t_, operand, &topo, &topoKind);
  if (errorId(r) == SRV_NO_TOPO_ELEMENT) return res_.at(RES_DB_INCONSISTENT, 40);
  if (failed(r)) return res_.callee(r, 41);
  char* parentName = nullptr;
  char* moduleName = nullptr;
  char* variableName = nullptr;
  auto actionTypeOf = [&](std::int32_t* actionType, std::uint16_t parentAt, std::uint16_t recordAt) -> std::uint64_t {
    std::uint64_t action = 0;
    std::uint64_t q = parentOver(t_, LK_ELEMENT, element, &action);
    if (failed(q)) return res_.callee(q, parentAt);
    const void* a = nullptr;
    if (q = recordRead(t_, action, OK_ACTION, rec::action::kSize, &a); failed(q)) return res_.callee(q, recordAt);
    *actionType = rec::action::actionKind.get(a);
    return 0;
  };
  switch (topoKind) {
    case SRV_TOPO_STEP: {
      rec_.recordKind = RRK_STEP_OPERAND;
      auto& s = rec_.body.stepOperand;
      s.operandPosition = position;
      if (r = actionTypeOf(&s.actionType, 42, 43); failed(r)) return r;
      if (r = assignLine(t_, element, &s.lineNumber); failed(r)) return res_.callee(r, 44);
      bool bad = false;
      if (r = stepNameOf(t_, topo, s.stepName, &bad); failed(r)) return res_.callee(r, 45);
      if (bad) return res_.at(RES_INVALID_VALUE, 46);
      if (r = pathAfterParent(topo, LK_SEQ_STEP, s.path, 47, 48, 49); failed(r)) return r;
      parentName = s.moduleParentName, moduleName = s.moduleName, variableName = s.variableName;
      break;
    }
    case SRV_TOPO_TRANSITION: {
      rec_.recordKind = RRK_TRANSITION_OPERAND;
      auto& s = rec_.body.transitionOperand;
      s.operandPosition = position;
      if (r = comparisonLine(t_, element, &s.lineNumber); failed(r)) return res_.callee(r, 54);
      if (r = transitionNameOf(t_, topo, s.transitionName); failed(r)) return res_.callee(r, 55);
      if (r = pathAfterParent(topo, LK_SEQ_TRANSITION, s.path, 56, 57, 58); failed(r)) return r;
      parentName = s.moduleParentName, moduleName = s.moduleName, variableName = s.variableName;
      break;
    }
    case SRV_TOPO_SEQ_TRIGGER: {
      rec_.recordKind = RRK_TRIGGER_OPERAND;
      auto& s = rec_.body.triggerOperand;
      s.operandPosition = position;
      if (r = comparisonLine(t_, element, &s.lineNumber); failed(r)) return res_.callee(r, 59);
      if (r = pathAfterParent(topo, LK_ELEMENT, s.path, 60, 61, 62); failed(r)) return r;
      parentName = s.moduleParentName, moduleName = s.moduleName, variableName = s.variableName;
      break;
    }
    case SRV_TOPO_SEQ:
    case 10: {
      rec_.recordKind = RRK_SEQ_OPERAND;
      auto& s = rec_.body.seqOperand;
      s.operandPosition = position;
      if (r = actionTypeOf(&s.actionType, 50, 51); failed(r)) return r;
      if (r = assignLine(t_, element, &s.lineNumber); failed(r)) return res_.callee(r, 52);
      composePath(s.path, g_context.path, {g_context.name});
      if (topoKind == SRV_TOPO_SEQ) {
        char name[23] = {};
        if (r = nameInto(t_, topo, name, 22); failed(r)) return res_.callee(r, 53);
        appendText(s.path, sizeof s.path, "\\");
        appendText(s.path, sizeof s.path, name);
      }
      parentName = s.moduleParentName, moduleName = s.moduleName, variableName = s.variableName;
      break;
    }
    default: return res_.at(RES_INVALID_VALUE, 63);
  }
  // 5. The names of the assigned variable.
  if (assigned) {
    copyText(parentName, 65, names.parent, 64);
    copyText(moduleName, 65, names.module, 64);
    copyText(variableName, 65, names.variable, 64);
  }
  return 0;
}

std::uint64_t Report::further(int counter, bool* more) {
  *more = false;
  ResourceAddress& a = rec_.address;
  switch (kind_) {
    case OK_AS_TASK:
      if (counter == 1) {
        a.resourceKind = 1;
        a.number = field<std::uint16_t>(m_, 32);
      } else if (counter == 2) {
        a.resourceKind = 3;
        a.number = field<std::uint16_t>(m_, 60);
        a.byteOffset = field<std::uint16_t>(m_, 70);
        a.typeCode = field<std::int32_t>(m_, 64);
        a.bitNumber = field<std::uint8_t>(m_, 72);
      } else {
        return 0;
      }
      break;
    case OK_PROC_GROUP:
      if (counter != 1) return 0;
      a.resourceKind = 3;
      a.number = field<std::uint16_t>(m_, 36);
      a.byteOffset = field<std::uint16_t>(m_, 46);
      a.typeCode = field<std::int32_t>(m_, 40);
      a.bitNumber = field<std::uint8_t>(m_, 48);
      break;
    case OK_SFC_BODY:
      if (counter == 1) {
        a.resourceKind = 7;
        a.number = field<std::uint16_t>(m_, 48);
        a.qualifier = field<std::int32_t>(m_, 52);
      } else if (counter == 2) {
        a.resourceKind = 8;
        a.number = field<std::uint16_t>(m_, 68);
        a.qualifier = field<std::int32_t>(m_, 64);
      } else if (counter == 3 && field<std::uint64_t>(m_, 8) != 0) {
        a.resourceKind = 6;
        a.number = field<std::uint16_t>(m_, 20);
        a.qualifier = field<std::int32_t>(m_, 16);
      } else {
        return 0;
      }
      break;
    case OK_BLOCK_TYPE:
      if (counter == 1 && (field<std::int32_t>(m_, 64) != 0 || field<std::int32_t>(m_, 68) != 0)) {
        a.resourceKind = 7;
        a.number = field<std::uint16_t>(m_, 72);
        a.qualifier = field<std::int32_t>(m_, 52);
      } else if (counter == 2) {
        a.resourceKind = 8;
        a.number = field<std::uint16_t>(m_, 88);
        a.qualifier = field<std::int32_t>(m_, 64);
      } else {
        return 0;
      }
      break;
    case OK_BLOCK: {
      const std::uint16_t count = field<std::uint16_t>(m_, 18);
      // The mapping record lists at most SRV_MAPPING_LIST_MAX further data
      // blocks: a larger count cannot be read from it.
      if (count > SRV_MAPPING_LIST_MAX) return res_.at(RES_DB_INCONSISTENT, 71);
      if (counter > count) return 0;
      const std::uint64_t db = field<std::uint64_t>(m_, 16 + 8 * static_cast<std::size_t>(counter));
      if (db == 0) return res_.at(RES_INVALID_VALUE, 70);
      const void* d = nullptr;
      if (std::uint64_t r = recordRead(t_, db, OK_Y5_DB, rec::y5_db::kSize, &d); failed(r)) return res_.callee(r, 67);
      const std::uint64_t owner = rec::y5_db::seqId.get(d);
      if (owner == 0) return res_.at(RES_INVALID_VALUE, 69);
      const void* o = nullptr;
      if (std::uint64_t r = recordRead(t_, owner, 0, rec::seq::kSize, &o); failed(r)) return res_.callee(r, 68);
      rec::seq::name.get(o, rec_.body.block.instanceOwnerName, sizeof rec_.body.block.instanceOwnerName);
      a.resourceKind = 6;
      a.number = field<std::uint16_t>(m_, 278 + 2 * static_cast<std::size_t>(counter));
      a.qualifier = rec::y5_db::origin.get(d);
      break;
    }
    default: return 0;
  }
  *more = true;
  return 0;
}

// ---- The walk ----------------------------------------------------------------------

// container: the parent over LK_CONTENT the walk found object in (0: found
// otherwise).
std::uint64_t walk(std::uint16_t t, std::uint64_t object, LstResourceCallback callback, BlockAbove* above = nullptr,
                   std::uint64_t container = 0);

// Walks the children of a parent over a link through a filter (MODE_FIRST,
// then MODE_NEXT): 0 delivers, 35 ends; any other answer fails at 75.
std::uint64_t walkFiltered(Result& res, std::uint16_t t, std::uint16_t link, std::uint64_t parent, Filter filter,
                           LstResourceCallback callback) {
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint64_t r = tms_PcLinkNextWithFilterMod(t, mode, link, parent, filter, cursor, &child);
    std::uint32_t e = errorId(r);
    if (e == kLinkNone) return res.at(RES_OK, 4095);
    if (e != kLinkChild) return res.callee(r, 75);
    if (std::uint64_t w = walk(t, child, callback, nullptr, link == LK_CONTENT ? parent : 0); failed(w)) return w;
  }
}

// The children of a function block the walk goes into: those
// srv_FilterVirtualObjects takes, less the parameters whose records alone
// tell that they give no record (blockParaSelection turns them away at 13
// and the walk has nothing below a parameter). The store asks this filter in
// its step, so most parameters of a block cost no step of their own. A read
// that fails here cannot be answered as a skip: the child is taken, the walk
// of it reads it again and fails where it always has, and the call ends as
// the failure even where that second read succeeds.
std::int32_t functionBlockChildFilter(std::uint16_t t, std::uint64_t id) {
  const std::int32_t taken = srv_FilterVirtualObjects(t, id);
  if (taken != TMS_FILTER_TAKE) return taken;
  std::uint16_t kind = 0;
  const void* para = nullptr;
  std::uint64_t r = tms_ObjectTypeReadChecked(t, id, OK_PARA, rec::para::kSize, &kind, &para);
  if (failed(r)) {
    Call::unseenFailure(r);
    return TMS_FILTER_TAKE;
  }
  if (kind != OK_PARA) return TMS_FILTER_TAKE;
  const void* type = nullptr;
  r = tms_ObjectReadChecked(t, rec::para::paraTypeId.get(para), OK_PARA_TYPE, rec::para_type::kSize, &type);
  if (failed(r)) {
    Call::unseenFailure(r);
    return TMS_FILTER_TAKE;
  }
  return mayCountInFunctionBlock(type) ? TMS_FILTER_TAKE : TMS_FILTER_SKIP;
}

// Walks the children of a block as walkFiltered walks them through
// srv_FilterVirtualObjects, each step handing over with the child its kind
// and, for a parameter, its record and its parameter type's, which the
// selection of a function block's parameter reads. Whether the block is a
// function block is told here, after its own record was delivered, from the
// type its report kept while the store stands as it was then; a function
// block's children are walked through functionBlockChildFilter.
std::uint64_t walkBlock(Result& res, std::uint16_t t, LstResourceCallback callback, BlockAbove* block) {
  static constexpr TmsChildQuery kQuery = [] {
    TmsChildQuery q{};
    q.kinds[0] = OK_PARA;
    q.sizes[0] = rec::para::kSize;
    q.counted = TMS_FACT_LINK_NONE;
    q.checked = TMS_FACT_LINK_NONE;
    q.refOffset = static_cast<std::uint32_t>(rec::para::paraTypeId.off);
    q.refKind = OK_PARA_TYPE;
    q.refSize = rec::para_type::kSize;
    return q;
  }();
  BlockAbove& above = *block;
  if (!above.read && above.holds(t)) {
    above.functionBlock = rec::block_type::typeKind.get(above.type) == 1;
    above.read = true;
  }
  const Filter filter = above.read && above.functionBlock ? functionBlockChildFilter : srv_FilterVirtualObjects;
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    TmsChildFacts facts;
    std::uint64_t r = tms_PcLinkNextWithFacts(t, mode, LK_CONTENT, above.block, filter, cursor, &kQuery, &facts);
    // The last child is answered as such here (165), not as 0: the walk goes
    // on to the end all the same, for a child the callback may have added.
    std::uint32_t e = errorId(r);
    if (e == kLinkNone) return res.at(RES_OK, 4095);
    if (!delivered(e)) return res.callee(r, 75);
    above.facts = &facts;
    std::uint64_t w = walk(t, facts.child, callback, &above);
    above.facts = nullptr;
    if (failed(w)) return w;
  }
}

// Walks every child of a parent over an unfiltered link: 0 delivers and goes
// on, 165 delivers the last, 35 none; others fail at failedAt.
std::uint64_t walkAll(Result& res, std::uint16_t t, std::uint16_t link, std::uint64_t parent, std::uint16_t failedAt,
                      LstResourceCallback callback) {
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint64_t r = tms_PcLinkNext(t, mode, link, parent, cursor, &child);
    std::uint32_t e = errorId(r);
    if (e == kLinkNone) return 0;
    if (!delivered(e)) return res.callee(r, failedAt);
    if (std::uint64_t w = walk(t, child, callback); failed(w)) return w;
    if (e == kLinkLast) return 0;
  }
}

// The charts of the CPU a program belongs to, each walked through its body.
std::uint64_t walkCharts(Result& res, std::uint16_t t, std::uint64_t program, LstResourceCallback callback) {
  std::uint64_t cpu = 0, project = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(t, program, &cpu); failed(r)) return res.callee(r, 20);
  if (std::uint64_t r = srv_SetCpuForSelection(t, cpu); failed(r)) return res.callee(r, 21);
  if (std::uint64_t r = dots_RepresentativeIdGet(t, cpu, 1, &project); failed(r)) return res.callee(r, 22);
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t chart = 0;
    std::uint64_t r = tms_KeyNextWithFilterMod(t, mode, project, KK_CHART, "", srv_SelectRealChartsFromCpu, cursor,
                                               nullptr, &chart);
    std::uint32_t e = errorId(r);
    if (e == kKeyNotThere || e == kKeyEnd) return 0;
    if (e != 0) return res.callee(r, 26);
    std::uint64_t body = 0;
    if (std::uint64_t q = srv_ReplicationIdGet(t, chart, &body); failed(q)) return res.callee(q, 25);
    // The key list names nested charts too; they are reached through the
    // chart body that holds them, and walked once.
    bool nested = false;
    if (std::uint64_t q = isNested(t, body, &nested); failed(q)) return res.callee(q, 27);
    if (nested) continue;
    if (std::uint64_t w = walk(t, body, callback); failed(w)) return w;
  }
}

// The operands assigned to the variables of the sub-modules of the control
// module an operand calls.
std::uint64_t walkModuleOperands(Result& res, std::uint16_t t, std::uint64_t operand, LstResourceCallback callback) {
  const void* o = nullptr;
  if (std::uint64_t r = recordRead(t, operand, OK_PRIM_EXPR, rec::prim_expr::kSize, &o); failed(r))
    return res.callee(r, 60);
  if (rec::prim_expr::operandKind.get(o) != 11 || rec::prim_expr::ref.get(o) == 0) return res.at(RES_OK, 69);
  std::uint8_t cursor[8] = {};
  std::uint64_t module = 0;
  std::uint64_t r = srv_AssignedObjectsGetWithFilter2(t, MODE_FIRST, operand, srv_SelectAssignedPrimExprsAndCtrlModules,
                                                      cursor, &module, 0);
  std::uint32_t e = errorId(r);
  if (e == SRV_ASSIGNED_NONE || e == kNothingAssigned) return res.at(RES_INVALID_VALUE, 66);
  if (e != 0 && e != RES_LAST_ITEM) return res.callee(r, 67);
  if (kindOf(module) != OK_CTRL_MODULE) return res.at(RES_INVALID_VALUE, 61);
  std::uint8_t moduleCursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t sub = 0;
    std::uint64_t q = tms_PcLinkNextWithFilter(t, mode, LK_CTRL_HIERARCHY, module, srv_SelectCtrlModule, moduleCursor,
                                               &sub);
    std::uint32_t qe = errorId(q);
    if (qe == kLinkNone) break;
    if (!delivered(qe)) return res.callee(q, 65);
    std::uint8_t varCursor[16] = {};
    for (std::int32_t vmode = MODE_FIRST;; vmode = MODE_NEXT) {
      std::uint64_t variable = 0;
      std::uint64_t v = tms_PcLinkNextWithFilter(t, vmode, LK_CTRL_HIERARCHY, sub, srv_SelectCtrlVariable, varCursor,
                                                 &variable);
      std::uint32_t ve = errorId(v);
      if (ve == kLinkNone) break;
      if (!delivered(ve)) return res.callee(v, 64);
      std::uint8_t assignedCursor[8] = {};
      std::uint64_t assigned = 0;
      std::uint64_t a = srv_AssignedObjectsGetWithFilter2(t, MODE_FIRST, variable,
                                                          srv_SelectAssignedPrimExprsAndCtrlVariables, assignedCursor,
                                                          &assigned, 0);
      std::uint32_t ae = errorId(a);
      if (ae == 0 || ae == RES_LAST_ITEM) {
        if (kindOf(assigned) != OK_PRIM_EXPR) return res.at(RES_INVALID_VALUE, 62);
        if (std::uint64_t w = walk(t, assigned, callback); failed(w)) return w;
      } else if (ae != SRV_ASSIGNED_NONE && ae != kNothingAssigned) {
        return res.callee(a, 63);
      }
      if (ve == kLinkLast) break;
    }
    if (qe == kLinkLast) break;
  }
  return res.at(RES_OK, 69);
}

std::uint64_t walk(std::uint16_t t, std::uint64_t object, LstResourceCallback callback, BlockAbove* above,
                   std::uint64_t container) {
  Result res(kWalk);
  const std::uint16_t kind = above && above->facts && above->facts->kind ? above->facts->kind : kindOf(object);
  // 2. The object's own records.
  // A block's report keeps for its parameters' reports what they share.
  BlockAbove self;
  self.block = object;
  if (reportedKind(kind)) {
    Report report(t, object, kind, callback, above, kind == OK_BLOCK ? &self : nullptr, container);
    std::uint64_t r = report.run();
    switch (errorId(r)) {
      case 0: break;
      case RES_STOPPED: return res.at(RES_STOPPED, 10);
      case RES_ABORTED: return res.at(RES_ABORTED, 11);
      default: return res.callee(r, 12);
    }
  }
  // 3. Its children.
  switch (kind) {
    case OK_PROGRAM: {
      if (std::uint64_t r = walkCharts(res, t, object, callback); failed(r)) return r;
      std::uint8_t cursor[TMS_KEY_CURSOR] = {};
      for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
        std::uint64_t type = 0;
        std::uint64_t r = tms_KeyNextWithFilterMod(t, mode, object, KK_BLOCK_TYPE, "", srv_SelectBlockTypesWithSfcBody,
                                                   cursor, nullptr, &type);
        std::uint32_t e = errorId(r);
        if (e == kKeyEnd || e == kKeyNotThere) break;
        if (e != 0) return res.callee(r, 30);
        if (std::uint64_t w = walk(t, type, callback); failed(w)) return w;
      }
      return walkFiltered(res, t, LK_RUN_SEQ, object, srv_FilterVirtualObjects, callback);
    }
    case OK_AS_TASK: return walkFiltered(res, t, LK_RUN_SEQ, object, srv_SelectProcGroups, callback);
    case OK_BLOCK: return walkBlock(res, t, callback, &self);
    case OK_JIX_BODY: return walkFiltered(res, t, LK_CONTENT, object, srv_FilterVirtualObjects, callback);
    case OK_SFC_BODY:
      if (std::uint64_t r = walkAll(res, t, LK_SEQ_STEP, object, 40, callback); failed(r)) return r;
      if (std::uint64_t r = walkAll(res, t, LK_SEQ_TRANSITION, object, 45, callback); failed(r)) return r;
      return walkFiltered(res, t, LK_ELEMENT, object, srv_NoFilter, callback);
    case OK_SEQ: {
      if (std::uint64_t r = walkAll(res, t, LK_SEQ_STEP, object, 50, callback); failed(r)) return r;
      if (std::uint64_t r = walkAll(res, t, LK_SEQ_TRANSITION, object, 55, callback); failed(r)) return r;
      std::uint8_t cursor[16] = {};
      std::uint64_t trigger = 0;
      std::uint64_t r = tms_PcLinkNextWithFilterMod(t, MODE_FIRST, LK_ELEMENT, object, srv_SelectSeqTriggers, cursor,
                                                    &trigger);
      std::uint32_t e = errorId(r);
      if (e == kLinkChild) {
        if (std::uint64_t w = walk(t, trigger, callback); failed(w)) return w;
      } else if (e != kLinkNone) {
        return res.callee(r, 56);
      }
      return walkFiltered(res, t, LK_ELEMENT, object, srv_SelectActions, callback);
    }
    case OK_BLOCK_TYPE: case OK_CONDITION: case OK_ASSIGNMENT_STATEMENT: case OK_BOOLEAN_EXPRESSION:
    case OK_COMPARISON: case OK_ACTION: case OK_TRANSITION: case OK_STEP: case OK_SEQ_TRIGGER:
      return walkFiltered(res, t, LK_ELEMENT, object, srv_NoFilter, callback);
    case OK_PRIM_EXPR: return walkModuleOperands(res, t, object, callback);
    case OK_S_SEQ: case OK_T_SEQ: case OK_SIMULTANOUS_SEQ: case OK_SELECTION_SEQ: case OK_LOOP: case OK_PARA:
    case OK_PROC_GROUP: case OK_JUMP:
      return res.at(RES_OK, 70);
    default: return res.at(RES_INVALID_VALUE, 71);
  }
}

}  // namespace
}  // namespace resource_walk

bool stepNameText(const void* step, char* out, std::size_t size) {
  std::memset(out, 0, size);
  if (size == 0) return true;
  const std::size_t n = size < 17 ? size : 17;
  rec::step::name.get(step, out, n);
  if (out[0]) return true;
  switch (rec::step::stepKind.get(step)) {
    case 0: GetMessageTextOP(HARLUNE_MSG_START_STEP, out, static_cast<std::uint32_t>(n)); return true;
    case 1: GetMessageTextOP(HARLUNE_MSG_END_STEP, out, static_cast<std::uint32_t>(n)); return true;
    case 2: std::to_chars(out, out + n - 1, rec::step::number.get(step)); return true;
    default: return false;
  }
}

void transitionNameText(const void* transition, char* out, std::size_t size) {
  std::memset(out, 0, size);
  if (size == 0) return;
  const std::size_t n = size < 17 ? size : 17;
  rec::transition::name.get(transition, out, n);
  if (!out[0]) std::to_chars(out, out + n - 1, rec::transition::number.get(transition));
}

std::uint64_t assignLine(std::uint16_t t, std::uint64_t statement, std::uint16_t* line) {
  std::uint8_t n = 0;
  std::uint64_t r = srv_AssignStateLineNumberGet(t, statement, &n);
  *line = n;
  return r;
}
std::uint64_t comparisonLine(std::uint16_t t, std::uint64_t comparison, std::uint16_t* line) {
  std::uint8_t n = 0;
  std::uint64_t r = srv_ComparisonLineNumberGet(t, comparison, &n);
  *line = n;
  return r;
}

std::uint64_t selectDirect(Filter filter, std::uint16_t t, std::uint64_t id, std::int32_t* selected) {
  *selected = 0;
  std::int32_t answer = filter(t, id);
  if (answer < 0) {
    std::uint64_t w = 0;
    rms_ResultSet(static_cast<std::uint32_t>(-answer), 1, 0, &w);
    return w;
  }
  *selected = answer == TMS_FILTER_TAKE ? 1 : 0;
  return 0;
}

namespace resource_walk {
extern "C" TALVEX_API TvResult lst_ObjectsWithY5ResourcesTravers(TvObjectId cpu, LstResourceCallback callback,
                                                                  TvTransaction t) {
  Call c(kTravers, t, TM_READ_LIGHT, Via::Server);
  if (!c.begun()) return c.result();
  if (!callback) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 3);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 10);
  std::int32_t family = 0;
  if (std::uint64_t r = srv_CPUFamilyGet(c.t(), program, &family); failed(r)) return c.callee(r, 15);
  if (family != CF_Y5 && family != CF_Y5_B) return c.end(kNotY5, 16);
  std::uint64_t r = walk(c.t(), program, callback);
  switch (errorId(r)) {
    case 0: return c.end(RES_OK, 20);
    case RES_STOPPED: return c.end(RES_STOPPED, 21);
    case RES_ABORTED: return c.end(RES_ABORTED, 22);
    default: return c.callee(r, 23);
  }
}
}  // namespace resource_walk

}  // namespace talvex::lst
