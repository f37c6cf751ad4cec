// Subroutine calls of SFC operands and the pools of SFC types: the control
// module an operand calls, the control modules a subroutine invokes, the
// parameters of an invocation with their operands resolved for code, and the
// pool entries of an SFC type and of its instances with the DBs they use.
#include <talvex/gen_sfc_attrs.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/blocks/blocks.h>
#include <morrin/core/filters.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/sfc/sfc_functions.h>
#include <quassel.h>
#include <records/block.h>
#include <records/ctrl_module.h>
#include <records/ctrl_variable.h>
#include <records/pool_entry.h>
#include <records/prim_expr.h>
#include <records/y5_db.h>

#include "gen_calls.h"
#include "gen_operand.h"
#include "gen_std_functions.h"
#include "gen_walks.h"
#include "gl_error.h"

namespace talvex::gen::sfc_pools {
namespace {

namespace cm = rec::ctrl_module;
namespace cv = rec::ctrl_variable;
namespace pe = rec::pool_entry;

// Each id goes to the Call that one exported function opens; the function picks the id, and the
// shared readers below only see the Call.
constexpr std::int32_t kProcedureGet = 0x2083E, kInvocationsGet = 0x2083F, kParametersGet = 0x20840,
                       kTypePoolGet = 0x20843, kInstancePoolGet = 0x20844;
// Recorded when the output record or list pointer is null. readParameters also ends with 90 on
// success, so the place has to be read together with the result.
constexpr std::uint16_t kBadArgumentAt = 90;
// The pool indexes an instance can use.
constexpr std::uint16_t kPoolSlots = 64;

// Where the steps of a parameter's operand record their failures.
constexpr gen::OperandSteps kParameterSteps = {
    15, 22, 23, 0, 20, 21, 40, 49, 0,  0,  27, 28, 24, 0,  25, 26, 30, 34,
    31, 33, 32, 60, 55, 0,  61, 65, 70, 71, 78, 75, 76, 77, 79, 80, 81, 82};

// The first object assigned to an operand or pin that a filter takes; 0 when
// none is. Answers the server's failure.
std::uint64_t assignedGet(std::uint16_t t, std::uint64_t object, std::int32_t (*filter)(std::uint16_t, std::uint64_t),
                          std::uint64_t* assigned) {
  *assigned = 0;
  // The cursor is local because only the first step is ever taken; further assigned objects are
  // not looked at.
  std::uint8_t cursor[8] = {};
  std::uint64_t r = srv_AssignedObjectsGetWithFilter2(t, MODE_FIRST, object, filter, cursor, assigned, 0);
  // RES_LAST_ITEM still comes with an object, the only or final one, so it counts as found just
  // like 0.
  const std::uint32_t e = errorId(r);
  if (e == 0 || e == RES_LAST_ITEM) return 0;
  *assigned = 0;
  // These three ids all mean that nothing is assigned. They become success with a zero object, so
  // a caller has to test the object as well as the result.
  if (e == TMS_LINK_NONE || e == SRV_ASSIGNED_NONE || e == TMS_NOT_FOUND_SUBSTRING) return 0;
  // The raw result goes back without a place, because each caller records it through c.callee with
  // a number of its own.
  return r;
}

// A 64-byte stored text copied whole.
void copy64(char* out, const void* record, const rec::Text& field) { std::memcpy(out, field.raw(record), 64); }

// One step of a filtered walk over the control hierarchy: 0 with a child,
// RES_NO_ITEM when none is left, or the failure.
struct HierarchyWalk {
  // The cursor carries the position between calls, so one HierarchyWalk serves one parent and one
  // filter; a new walk needs a new object.
  std::uint8_t cursor[16] = {};
  // started chooses between MODE_FIRST and MODE_NEXT, and last remembers that the previous step
  // already delivered the final child.
  bool started = false, last = false;
  std::uint64_t next(std::uint16_t t, std::uint64_t parent, TmsFilter filter, std::uint64_t* child) {
    *child = 0;
    // Ends the walk without another server call. With two children the calls answer 0, then 0 with
    // last set, then RES_NO_ITEM.
    if (last) return RES_NO_ITEM;
    std::uint64_t r =
        tms_PcLinkNextWithFilter(t, started ? MODE_NEXT : MODE_FIRST, LK_CTRL_HIERARCHY, parent, filter, cursor, child);
    // Set before the answer is examined, so a later call continues with MODE_NEXT whatever the
    // first step gave.
    started = true;
    const std::uint32_t e = errorId(r);
    // An empty parent and a filter that finds no further match look the same to the caller.
    if (e == TMS_LINK_NONE || e == TMS_LINK_END_FILTERED) return RES_NO_ITEM;
    // TMS_LINK_LAST arrives together with a valid child, so this step still returns 0 and only the
    // next one reports the end.
    if (e == TMS_LINK_LAST) last = true;
    else if (e != TMS_LINK_CHILD) return r;
    return 0;
  }
};

// Fills the record from the first expression or control module assigned to the operand. The object
// id is delivered for either kind, but the name and operandField only for a module. The caller has
// zeroed the record, so fields not reached here stay zero.
std::uint64_t readProcedure(Call& c, std::uint64_t operand, OutY5ProcedureV8_2* out) {
  const std::uint16_t t = c.t();
  if (std::uint64_t r = assignedGet(t, operand, srv_SelectAssignedPrimExprsAndCtrlModules, &out->object); failed(r))
    return c.callee(r, 10);
  // An assigned expression is not a module and has no module name to read; it is delivered by its
  // id alone and still ends with RES_OK.
  if (out->object && kindOf(out->object) == OK_CTRL_MODULE) {
    const void* m = nullptr;
    // Only the name is needed, so the record has to reach no further than the end of that field.
    if (std::uint64_t r = recordRead(t, out->object, OK_CTRL_MODULE, cm::name.end(), &m)) return c.callee(r, 5);
    copy64(out->name, m, cm::name);
    const void* p = nullptr;
    // This reads the operand's own record, not that of the module it calls; operandField describes
    // the operand.
    if (std::uint64_t r = recordRead(t, operand, OK_PRIM_EXPR, rec::prim_expr::kSize, &p)) return c.callee(r, 6);
    out->operandField = rec::prim_expr::dataType.get(p);
  }
  return out->object ? c.end(RES_OK, 15) : c.end(RES_NO_ITEM, 16);
}

// Walks the children of a module that pass the subroutine filter and appends one record for each
// standard function, command or status call. A failure stops the walk at once and leaves the
// records added before it in the list, so the list is complete only when the result is RES_OK.
std::uint64_t readInvocations(Call& c, std::uint64_t module, GenFunctionInvocationVectorV8_2* list) {
  const std::uint16_t t = c.t();
  HierarchyWalk walk;
  for (;;) {
    std::uint64_t child = 0;
    std::uint64_t r = walk.next(t, module, srv_SelectCtrlModuleWhichIsAssignedToSubRoutine, &child);
    // Tested before failed so that the normal end of the walk is never recorded as a failure.
    if (errorId(r) == RES_NO_ITEM) break;
    if (failed(r)) return c.callee(r, 30);
    const void* m = nullptr;
    if (std::uint64_t w = recordRead(t, child, OK_CTRL_MODULE, cm::kSize, &m)) return c.callee(w, 5);
    // Starts zeroed, because the branches below fill different fields and the others must read as
    // zero.
    OutY5FunctionInvocationV8_2 rec{};
    rec.module = child;
    // A standard function is recognised by its flag alone; subKind is consulted only for the other
    // modules.
    if (cm::standardFunction.get(m)) {
      copy64(rec.standardName, m, cm::name);
      copy64(rec.functionName, m, cm::functionTypeName);
      std::int32_t value = 0, found = 0;
      // A nonzero answer is a failure, but found being 0 is not: the record is then still added,
      // with standard 0 and notStandard 1.
      if (gen::StandardFunctionOperatorGet(t, rec.functionName, rec.operatorText, &value, &found))
        return c.fail(RES_INVALID_VALUE, 6);
      rec.operatorValue = static_cast<std::uint32_t>(value);
      rec.standard = static_cast<std::uint32_t>(found);
      rec.notStandard = found ? 0 : 1;
    } else {
      // Children of subKind 0, 2 and 3 give two records: the first is passed over, the second
      // becomes a command and the third a status.
      switch (cm::subKind.get(m)) {
        case 0:
        case 1:
        case 4:
          // This continues the outer loop and so skips the Add below, whereas the break of the
          // other cases only leaves the switch and reaches it.
          continue;
        case 2:
          rec.command = 1;
          copy64(rec.commandName, m, cm::name);
          break;
        case 3:
          rec.status = 1;
          copy64(rec.statusName, m, cm::name);
          break;
        default:
          // A subKind above 4 ends the whole call instead of being skipped, so a new kind has to
          // be given a case here.
          return c.fail(RES_DB_INCONSISTENT, 20);
      }
    }
    list->Add(rec);
  }
  return c.end(RES_OK, 40);
}

// The operand part of one parameter.
std::uint64_t parameterOperand(Call& c, std::uint64_t variable, OutY5FunctionParameterV8_2* rec) {
  const std::uint16_t t = c.t();
  std::uint64_t operand = 0;
  std::uint64_t r = assignedGet(t, variable, srv_SelectAssignedPrimExprsAndCtrlVariables, &operand);
  if (failed(r)) return c.callee(r, 13);
  // A parameter must have an operand, unlike in readProcedure, where a missing object is the
  // ordinary answer RES_NO_ITEM.
  if (!operand) return c.fail(RES_INVALID_VALUE, 12);
  // The filter also accepts control variables, so the kind has to be checked before the record is
  // read as an expression.
  if (kindOf(operand) != OK_PRIM_EXPR) return c.fail(RES_INVALID_VALUE, 11);
  const void* p = nullptr;
  if (std::uint64_t w = recordRead(t, operand, OK_PRIM_EXPR, rec::prim_expr::kSize, &p)) return c.callee(w, 10);
  const std::uint8_t kind = rec::prim_expr::operandKind.get(p);
  const std::uint16_t word = rec::prim_expr::attr2.get(p);
  rec->operandWord = word;
  // Kinds 0 to 11 are accepted. Kind 11 needs the extra lookup below, and all of them then go
  // through resolveOperand.
  if (kind > 11) return c.fail(RES_INVALID_VALUE, 61);
  if (kind == 11) {
    // A standard function's result: the function of the module the variable
    // belongs to.
    if (!rec->module) return c.fail(RES_INVALID_VALUE, 48);
    const void* m = nullptr;
    if (std::uint64_t w = recordRead(t, rec->module, OK_CTRL_MODULE, cm::kSize, &m)) return c.callee(w, 45);
    // Kind 11 stands for a function result, so a module that is not a standard function
    // contradicts it and is refused.
    if (!cm::standardFunction.get(m)) return c.fail(RES_INVALID_VALUE, 47);
    copy64(rec->moduleName, m, cm::name);
    copy64(rec->functionName, m, cm::functionTypeName);
    std::int32_t value = 0, found = 0;
    if (gen::StandardFunctionOperatorGet(t, rec->functionName, rec->operatorText, &value, &found))
      return c.fail(RES_INVALID_VALUE, 46);
    rec->operatorValue = static_cast<std::uint32_t>(value);
    rec->found = static_cast<std::uint32_t>(found);
    rec->notFound = found ? 0 : 1;
  }
  // The job tells resolveOperand where to start, which operand to resolve and where to put the
  // results. Most slots point straight into the record; three go through locals and are copied
  // afterwards.
  gen::OperandJob job;
  job.generation = gen::Generation::V8_2;
  job.start = variable;
  job.id = operand;
  job.at = &kParameterSteps;
  job.parameter = true;
  job.slot.operand = &rec->operand;
  job.slot.valueText = rec->valueText;
  // The slot takes a signed 32-bit integer while the record's field is assigned as unsigned, so a
  // local stands between them; ioType and structElement work the same way.
  std::int32_t sfcBody = 0;
  job.slot.sfcBody = &sfcBody;
  job.slot.sfcChart = &rec->sfcChart;
  job.slot.paraSizeByte = &rec->sizeByte;
  job.slot.paraOffset = &rec->byteOffset;
  job.slot.paraBit = &rec->bit;
  std::int32_t ioType = 0, structElement = 0;
  job.slot.paraIoType = &ioType;
  job.slot.structElement = &structElement;
  // The result is kept until the end so that the copies below run in either case. On failure
  // readParameters returns without adding the record.
  r = gen::resolveOperand(c, job);
  rec->sfcBody = static_cast<std::uint32_t>(sfcBody);
  rec->ioType = static_cast<std::uint32_t>(ioType);
  rec->structElement = static_cast<std::uint32_t>(structElement);
  // The operand kind lies in the second word; the first repeats the word at 154.
  const std::int32_t resolvedKind = rec->operand.kind;
  // The resolved kind has to be saved before the next line overwrites operand.kind. With a
  // resolved kind of 5 and a word of 2, reserved4 ends up holding 5 and kind holds 2.
  std::memcpy(rec->operand.reserved4, &resolvedKind, 4);
  rec->operand.kind = word;
  return r;
}

// Appends one record for each control variable below the invocation, in the order of the walk. The
// variable's own fields come first, then parameterOperand adds the operand; a failure in either
// ends the call with the earlier records still in the list.
std::uint64_t readParameters(Call& c, std::uint64_t invocation, GenFunctionParameterVectorV8_2* list) {
  const std::uint16_t t = c.t();
  HierarchyWalk walk;
  for (;;) {
    std::uint64_t variable = 0;
    std::uint64_t r = walk.next(t, invocation, srv_SelectCtrlVariable, &variable);
    if (errorId(r) == RES_NO_ITEM) break;
    if (failed(r)) return c.callee(r, 85);
    const void* v = nullptr;
    if (std::uint64_t w = recordRead(t, variable, OK_CTRL_VARIABLE, cv::kSize, &v)) return c.callee(w, 5);
    OutY5FunctionParameterV8_2 rec{};
    // Must be set before parameterOperand runs, which reads rec.module to find the standard
    // function of a kind 11 operand.
    rec.module = cv::moduleId.get(v);
    rec.variable = variable;
    copy64(rec.name, v, cv::name);
    rec.byte996 = cv::attrByte996.get(v);
    rec.pinKind = cv::pinKind.get(v);
    rec.byte538 = cv::attrByte538.get(v);
    rec.byte536 = cv::attrByte536.get(v);
    rec.attribute = cv::attribute.get(v);
    // parameterOperand has recorded its own place, so its result is passed on unchanged.
    if (std::uint64_t w = parameterOperand(c, variable, &rec)) return w;
    list->Add(rec);
  }
  return c.end(RES_OK, 90);
}

// The object a type or block is mapped onto, which must be of a kind.
struct MappedAt {
  // Place numbers for the three ways mappedOf can fail, so that a caller making several lookups
  // can tell them apart. With {5, 7, 6} a failed read gives 5, a missing mapping 7 and a wrong
  // kind 6.
  std::uint16_t mapping, unmapped, wrongKind;
};
std::uint64_t mappedOf(Call& c, std::uint64_t object, std::uint16_t kind, const MappedAt& at, std::uint64_t* mapped) {
  // The mapping is fetched as raw bytes; the flag is taken from offset 0 and the mapped id from
  // offset 8.
  alignas(8) std::uint8_t m[SRV_MAPPING_RESULTS_SIZE] = {};
  if (std::uint64_t r = srv_MappingResultsGet(c.t(), object, m, 0); failed(r)) return c.callee(r, at.mapping);
  std::int32_t isMapped = 0;
  std::memcpy(&isMapped, m, 4);
  std::memcpy(mapped, m + 8, 8);
  // The flag is tested before the kind, because the id means something only when the object is
  // mapped. The id has already been written by then, so callers must not use it after a failure.
  if (!isMapped) return c.fail(RES_DB_INCONSISTENT, at.unmapped);
  if (kindOf(*mapped) != kind) return c.fail(RES_INVALID_VALUE, at.wrongKind);
  return 0;
}

// One step over the children of a pool over its link: 0 with an entry,
// RES_NO_ITEM at the end, or the failure.
struct PoolWalk {
  // Position of one walk. The link and the parent are passed on every step and have to stay the
  // same until the walk ends.
  std::uint8_t cursor[16] = {};
  bool started = false, last = false;
  std::uint64_t next(std::uint16_t t, std::uint16_t link, std::uint64_t parent, std::uint64_t* child) {
    *child = 0;
    // The last entry was delivered by the previous step, so the end is reported without asking the
    // server again.
    if (last) return RES_NO_ITEM;
    std::uint64_t r = tms_PcLinkNext(t, started ? MODE_NEXT : MODE_FIRST, link, parent, cursor, child);
    started = true;
    const std::uint32_t e = errorId(r);
    // No filter is used here, so an empty pool has this single answer, unlike in HierarchyWalk.
    if (e == TMS_LINK_NONE) return RES_NO_ITEM;
    if (e == TMS_LINK_LAST) last = true;
    else if (e != TMS_LINK_CHILD) return r;
    return 0;
  }
};

// Goes from the SFC type to the FB it is mapped onto and lists the pool entries linked to that FB,
// each with its name and pool index. An FB without entries gives an empty list and RES_OK.
std::uint64_t typePool(Call& c, std::uint64_t type, GenPoolDbInfoVectorV8_2* list) {
  const std::uint16_t t = c.t();
  std::uint64_t poolFb = 0;
  if (std::uint64_t r = mappedOf(c, type, OK_Y5_FB, {5, 7, 6}, &poolFb)) return r;
  PoolWalk walk;
  for (;;) {
    std::uint64_t entry = 0;
    std::uint64_t r = walk.next(t, LK_POOL_FB, poolFb, &entry);
    if (errorId(r) == RES_NO_ITEM) break;
    if (failed(r)) return c.callee(r, 15);
    const void* e = nullptr;
    if (std::uint64_t w = recordRead(t, entry, 0, pe::kSize, &e)) return c.callee(w, 10);
    OutY5PoolDbInfoV8_2 rec{};
    std::memcpy(rec.name, pe::name.raw(e), sizeof rec.name);
    rec.index = pe::slot.get(e);
    list->Add(rec);
  }
  return c.end(RES_OK, 20);
}

// The id and number of a DB into an instance's record.
std::uint64_t dbInto(Call& c, std::uint64_t db, OutY5InstancePoolDbInfoV8_2* rec, std::uint16_t at) {
  // The caller passes the place, since instancePool uses this for the type's DB (21) and for the
  // instance's own DB (24).
  const void* d = nullptr;
  if (std::uint64_t w = recordRead(c.t(), db, OK_Y5_DB, rec::y5_db::kSize, &d)) return c.callee(w, at);
  rec->db = db;
  rec->dbNumber = rec::y5_db::number.get(d);
  return 0;
}

// Works in two passes: the first notes which DB the instance's own pool has at each index, the
// second walks the type's pool and compares. If the type has DB A at index 3 and the instance has
// B, the record keeps index 3 and the type's name but carries the id and number of B.
std::uint64_t instancePool(Call& c, std::uint64_t instance, GenInstancePoolDbInfoVectorV8_2* list) {
  const std::uint16_t t = c.t();
  // The DB the instance uses at each pool index.
  std::uint64_t used[kPoolSlots] = {};
  const void* b = nullptr;
  // The block's record is needed only for the id of its type, which leads to the type's pool.
  if (std::uint64_t r = recordRead(t, instance, OK_BLOCK, rec::block::blockTypeId.end(), &b)) return c.callee(r, 3);
  std::uint64_t poolFb = 0, instanceDb = 0;
  if (std::uint64_t r = mappedOf(c, rec::block::blockTypeId.get(b), OK_Y5_FB, {4, 6, 5}, &poolFb)) return r;
  if (std::uint64_t r = mappedOf(c, instance, OK_Y5_DB, {10, 12, 11}, &instanceDb)) return r;
  std::uint64_t pool = 0;
  // The instance's pool is not linked to the block itself; it is reached backwards from the DB the
  // instance is mapped onto.
  std::uint64_t r = tms_InverseLinkGet(t, ILK_POOL, instanceDb, &pool);
  if (errorId(r) == TMS_INVERSE_NONE) return c.fail(RES_DB_INCONSISTENT, 13);
  if (failed(r)) return c.callee(r, 14);
  PoolWalk own;
  for (;;) {
    std::uint64_t entry = 0;
    r = own.next(t, LK_POOL_DB, pool, &entry);
    if (errorId(r) == RES_NO_ITEM) break;
    if (failed(r)) return c.callee(r, 16);
    const void* e = nullptr;
    if (std::uint64_t w = recordRead(t, entry, 0, pe::kSize, &e)) return c.callee(w, 15);
    const std::uint16_t index = pe::slot.get(e);
    // The index comes from stored data and addresses a fixed array, so anything above 63 must be
    // refused before the write.
    if (index >= kPoolSlots) return c.fail(RES_DB_INCONSISTENT, 17);
    // If two entries share an index, the later one in the walk replaces the earlier.
    used[index] = pe::dbId.get(e);
  }
  // The type's pool decides which records are delivered and in what order; an instance entry at an
  // index the type lacks produces none.
  PoolWalk types;
  for (;;) {
    std::uint64_t entry = 0;
    r = types.next(t, LK_POOL_FB, poolFb, &entry);
    if (errorId(r) == RES_NO_ITEM) break;
    if (failed(r)) return c.callee(r, 27);
    const void* e = nullptr;
    if (std::uint64_t w = recordRead(t, entry, 0, pe::kSize, &e)) return c.callee(w, 20);
    OutY5InstancePoolDbInfoV8_2 rec{};
    const std::uint16_t index = pe::slot.get(e);
    rec.index = index;
    std::memcpy(rec.name, pe::name.raw(e), sizeof rec.name);
    // Checked again for the type's entry, because used is read with this index below.
    if (index >= kPoolSlots) return c.fail(RES_DB_INCONSISTENT, 28);
    // The type's DB is filled in first and remains when the instance uses the same one.
    if (std::uint64_t w = dbInto(c, pe::dbId.get(e), &rec, 21)) return w;
    if (used[index] != rec.db) {
      // The instance uses a DB of its own here: the instance's entry, tied to
      // that DB, must stand for the same entry of the type.
      if (!used[index]) return c.fail(RES_DB_INCONSISTENT, 26);
      // Holds the pool entry here and hides the walk of the same name above.
      std::uint64_t own = 0;
      r = tms_InverseLinkGet(t, ILK_POOL, used[index], &own);
      if (errorId(r) == TMS_INVERSE_NONE) return c.fail(RES_DB_INCONSISTENT, 22);
      if (failed(r)) return c.callee(r, 23);
      const void* o = nullptr;
      if (std::uint64_t w = recordRead(t, own, 0, pe::kSize, &o)) return c.callee(w, 25);
      // The names are compared as raw bytes over the full field width, so bytes after the end of
      // the text count as well.
      if (pe::slot.get(o) != index || std::memcmp(pe::name.raw(o), pe::name.raw(e), pe::name.width) != 0)
        return c.fail(RES_DB_INCONSISTENT, 25);
      // Replaces only the DB id and number; index and name stay those of the type's entry.
      if (std::uint64_t w = dbInto(c, used[index], &rec, 24)) return w;
    }
    list->Add(rec);
  }
  return c.end(RES_OK, 30);
}

}  // namespace

extern "C" {

// The record is zeroed before the call begins, so the caller finds no old data even when the
// transaction cannot start.
TALVEX_API uint64_t gen_Y5ProcedureGetV8_2(uint64_t operand, OutY5ProcedureV8_2* procedure, uint16_t t) {
  if (procedure) std::memset(procedure, 0, sizeof *procedure);
  Call c(kProcedureGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  // A null pointer is refused only after the call has begun, because the failure is recorded
  // through the Call.
  if (!procedure) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (kindOf(operand) != OK_PRIM_EXPR) return c.fail(RES_WRONG_KIND, 2);
  return readProcedure(c, operand, procedure);
}

TALVEX_API uint64_t gen_Y5FunctionInvocationsGetV8_2(uint64_t module, GenFunctionInvocationVectorV8_2* invocations,
                                                     uint16_t t) {
  // The list is emptied first, so repeated calls do not accumulate records and an early failure
  // leaves it empty.
  if (invocations) invocations->Clear();
  Call c(kInvocationsGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!invocations) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (kindOf(module) != OK_CTRL_MODULE) return c.fail(RES_WRONG_KIND, 2);
  return readInvocations(c, module, invocations);
}

TALVEX_API uint64_t gen_Y5FunctionParametersGetV8_2(uint64_t invocation, GenFunctionParameterVectorV8_2* parameters,
                                                    uint16_t t) {
  if (parameters) parameters->Clear();
  Call c(kParametersGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!parameters) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  // The start object here is one invocation, such as a module id delivered by
  // gen_Y5FunctionInvocationsGetV8_2, not the module that contains the invocations.
  if (kindOf(invocation) != OK_CTRL_MODULE) return c.fail(RES_WRONG_KIND, 2);
  return readParameters(c, invocation, parameters);
}

TALVEX_API uint64_t gen_Y5SfcTypePoolDBInfosGetV8_2(uint64_t sfcType, GenPoolDbInfoVectorV8_2* entries, uint16_t t) {
  if (entries) entries->Clear();
  Call c(kTypePoolGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!entries) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  // Takes the SFC type; an instance is a block and belongs to the next function.
  if (kindOf(sfcType) != OK_BLOCK_TYPE) return c.fail(RES_WRONG_KIND, 2);
  return typePool(c, sfcType, entries);
}

TALVEX_API uint64_t gen_Y5SfcTypeInstancePoolDBInfosGetV8_2(uint64_t instance, GenInstancePoolDbInfoVectorV8_2* entries,
                                                            uint16_t t) {
  if (entries) entries->Clear();
  Call c(kInstancePoolGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!entries) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  // Takes the instance block; instancePool finds its type from the block's record.
  if (kindOf(instance) != OK_BLOCK) return c.fail(RES_WRONG_KIND, 2);
  return instancePool(c, instance, entries);
}

}  // extern "C"

}  // namespace talvex::gen::sfc_pools
