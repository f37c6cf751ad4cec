// Variable resources for the online test: the resource of a variable in the
// compiled Y5 program through the server's resource record, in four forms
// (the oldest reader, the readers that resolve a parameter type or an SFC
// operand through a block, the reader that also takes control variables and
// pool operands, and the modifier that marks the resource to be loaded).
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>
#include <talvex/tst.h>

#include <cstring>

#include <morrin.h>
#include <morrin/sfc/sfc_elements.h>
#include <quassel.h>
#include <records/operand_object.h>
#include <records/pool_entry.h>
#include <records/pool_member.h>
#include <records/prim_expr.h>
#include <records/y5_db.h>

#include "y5_resources.h"
#include "gl_error.h"
#include "stale_id.h"

namespace talvex::tst::var_resources {
namespace {

using y5res::ResourceRecord;

// The light-read exports record their results under the same ids as the full-read exports of their
// form.
constexpr std::int32_t kVarResrc = 0x90000, kVarResrcV6 = 0x90005, kVarResrcV8 = 0x9000c, kModify = 0x90006;
constexpr std::uint16_t kNullAt = 90;
constexpr std::uint32_t kNoResource = SRV_NO_Y5_RESOURCE;  // 99
constexpr std::int32_t kTextualRefType = 35;
// The assignment walk's answer for an object that takes no assignments.
constexpr std::uint32_t kNotAssignable = SRV_UDA_NOT_FOUND;
// The textual-reference walk's answer that the newer forms take as "none".
constexpr std::uint32_t kNoSourceToo = 195;
// Values of the operand kind byte that throughBlock() tells apart. With a block given, V8 refuses
// a value outside this list.
constexpr std::uint8_t kConstantOperand = 4, kTextualOperand = 7, kPoolOperand = 10, kPoolOperand2 = 11;
// Size of the slot table and upper bound for a slot number: 0 to 63 are valid.
constexpr std::size_t kPoolSlots = 64;

// The steps branch on this value, not on a location being 0, so a new form needs its own table, a
// case in the constructor and a look at each test of form_.
enum class Form { Oldest, V6, V8, Modify };

// The locations of one form (0: the form has no such step).
struct At {
  // The tables below fill these fields by position. A field added or moved here must be added or
  // moved in all four tables, or later outcomes are recorded at the wrong place.
  std::uint16_t notBlock, chartNoBody, bodyNotSfc, ctrlNotOperand, ctrlWrongKind, ctrlFailed, kind, family, notY5,
      operandRead, sourceNotType, noSource, sourceFailed, constant, operandKind, noParaOfType, paraOfTypeFailed,
      noResource, resourceFailed, requeryFailed, secondNoResource, secondFailed, noneFlag, operandObject, area,
      source, wraps, markOne, markTwo, success;
};
constexpr At kOldest{0, 2, 3,  0,  0, 0, 4, 5,  6,  0,  0,  0,  0, 0, 0,
                          0, 0, 10, 11, 9, 7, 8, 12, 13, 14, 15, 17, 0, 0, 16};
constexpr At kV6{2,  3,  4,  0,  0,  0,  5,  6,  7,  8,  9,  10, 11, 12, 0,
                           13, 14, 18, 19, 17, 15, 16, 20, 21, 22, 23, 24, 0,  0,  25};
// The pool steps, which only this form reaches, write their locations as plain numbers between 21
// and 27 and between 55 and 63; keep those numbers out of this table.
constexpr At kV8{2,  3,  4,  5,  6,  7,  5,  8,  9,  15, 16, 17, 18, 19, 20,
                      28, 29, 33, 34, 32, 30, 31, 40, 50, 51, 64, 65, 0,  0,  70};
// operandObject, area and wraps are 0 because the modifier goes to mark() and does not enter
// fill(); markOne and markTwo are set only here.
constexpr At kModifyAt{2,  3,  4,  0,  0,  0,  5,  6,  7, 8, 9,  10, 11, 12, 0,
                            13, 14, 18, 19, 17, 15, 16, 20, 0, 0, 23, 0,  21, 22, 25};

// The result of a step: go on, or the call ended (with success or failure).
struct Step {
  // Kept apart from the word because a call can end with success: then ended is true and word may
  // be 0, which the word alone could not tell from going on.
  bool ended = false;
  std::uint64_t word = 0;
};
Step goOn() { return {}; }
Step ended(std::uint64_t w) { return {true, w}; }

// One resolution. The oldest reader and the modifier run under the export's
// frame; the two bodies record their own result and leave commit and abort
// to the export.
class Resolution {
 public:
  // A null c selects the body behaviour: results go through rms_ResultSet and the export closes
  // the call. With a Call, the steps end that call themselves.
  Resolution(Form form, std::int32_t fid, std::uint16_t t, Call* c)
      : form_(form),
        fid_(fid),
        t_(t),
        c_(c),
        at_(form == Form::Oldest ? kOldest
            : form == Form::V6   ? kV6
            : form == Form::V8   ? kV8
                                      : kModifyAt) {}

  // Replaces object_ step by step: acceptKind() turns a chart or control variable into what it
  // stands for, throughBlock() turns a type or operand into the block's parameter, and resource()
  // queries what is left. The out pointer must not be null, since later steps clear and fill it
  // without a test.
  std::uint64_t run(std::uint64_t object, std::uint64_t block, OutY5TestResrc* out) {
    out_ = out;
    object_ = object;
    block_ = block;
    const bool withBlock = form_ != Form::Oldest;
    // Block 0 means that no block was given and is accepted; another id must be a block. The
    // oldest form ignores the block.
    if (withBlock && block_ != 0 && kindOf(block_) != OK_BLOCK) return fail(RES_NOT_BLOCK, at_.notBlock);
    if (Step s = acceptKind(); s.ended) return s.word;
    // Taken before throughBlock() can put a parameter into object_, so a parameter found through
    // its type does not take the textual-reference step in resource().
    givenPara_ = kindOf(object_) == OK_PARA;
    std::int32_t family = 0;
    if (std::uint64_t r = srv_CPUFamilyGet(t_, object_, &family); failed(r)) return callee(r, at_.family);
    if (!y5res::isY5Family(family)) return fail(RES_WRONG_CPU_FAMILY, at_.notY5);
    // Without a block, a parameter type or operand goes to the resource query as it is.
    if (withBlock && block_ != 0 && isAnyOf(kindOf(object_), {OK_PARA_TYPE, OK_PRIM_EXPR}))
      if (Step s = throughBlock(); s.ended) return s.word;
    return resource();
  }

 private:
  // ---- frame of the two kinds of callers ----
  std::uint64_t fail(std::uint32_t code, std::uint16_t at) {
    // With a Call, the failure ends it; without one, the result is only recorded and the returned
    // word tells the export to fail.
    if (c_) return c_->fail(code, at);
    std::uint64_t w = 0;
    return rms_ResultSet(code, at, fid_, &w);
  }
  std::uint64_t callee(std::uint64_t r, std::uint16_t at) {
    if (c_) return c_->callee(r, at);
    return rms_ResultSet(RES_CALLEE_FAILED, at, fid_, &r);
  }
  // Success (also "no resource"): the oldest reader aborts its own
  // transaction on "no resource", the others commit.
  std::uint64_t success(std::uint16_t at, bool abortOwn = false) {
    if (c_) return abortOwn ? c_->fail(RES_OK, at) : c_->end(RES_OK, at);
    std::uint64_t w = 0;
    rms_ResultSet(RES_OK, at, fid_, &w);
    // The 0 makes bodyExport() take its success path, also when there was no resource.
    return 0;
  }
  // The cleared record, with kind 0, is how a caller sees that a successful call found nothing.
  std::uint64_t noResource(std::uint16_t at) {
    std::memset(out_, 0, sizeof *out_);
    return success(at, form_ == Form::Oldest);
  }

  Step acceptKind() {
    std::uint16_t kind = kindOf(object_);
    if (kind == OK_CHART) {
      std::uint64_t body = 0;
      if (std::uint64_t r = srv_ReplicationIdGet(t_, object_, &body); failed(r))
        return ended(callee(r, at_.chartNoBody));
      // Only a chart with an SFC body is accepted; from here on the body takes the chart's place,
      // also for the family query.
      if (kindOf(body) != OK_SFC_BODY) return ended(fail(RES_INVALID_VALUE, at_.bodyNotSfc));
      object_ = body;
      return goOn();
    }
    if (form_ == Form::V8 && kind == OK_CTRL_VARIABLE) {
      // A control variable stands for the operand assigned to it.
      alignas(8) std::uint8_t cursor[16] = {};
      std::uint64_t assigned = 0;
      // One call with MODE_FIRST: only the first assigned object is used, and further ones are not
      // looked at.
      std::uint64_t r = srv_AssignedObjectsGetWithFilter2(t_, MODE_FIRST, object_,
                                                          srv_SelectAssignedPrimExprsAndCtrlVariables, cursor,
                                                          &assigned, 0);
      // No assignment and an object that takes none are both refused as a wrong kind, not reported
      // as a failed call.
      if (isAnyOf(errorId(r), {SRV_ASSIGNED_NONE, kNotAssignable}))
        return ended(fail(RES_WRONG_KIND, at_.ctrlWrongKind));
      // Both 0 and 166 count as an answer that delivered an object; its kind is still checked
      // below.
      if (!isAnyOf(errorId(r), {0, 166})) return ended(callee(r, at_.ctrlFailed));
      if (kindOf(assigned) != OK_PRIM_EXPR) return ended(fail(RES_INVALID_VALUE, at_.ctrlNotOperand));
      object_ = assigned;
      return goOn();
    }
    if (isAnyOf(kind, {OK_PARA, OK_PRIM_EXPR, OK_AS_TASK, OK_GLOBAL_VAR, OK_PROC_GROUP})) return goOn();
    // The oldest form has no block step to resolve a type with, so it refuses parameter types.
    if (kind == OK_PARA_TYPE && form_ != Form::Oldest) return goOn();
    return ended(fail(RES_WRONG_KIND, at_.kind));
  }

  // The textual-reference source of the object: "none" and the newer forms'
  // 195 end with success and kind 0.
  Step textualSourceOf() {
    std::uint64_t source = 0;
    std::uint64_t s = y5res::textualSource(t_, object_, &source);
    // 195 needs no test of the form here, because the oldest form does not reach throughBlock();
    // resource() has to make that test.
    if (errorId(s) == SRV_NO_CONNECTION || errorId(s) == kNoSourceToo) return ended(noResource(at_.noSource));
    if (!y5res::delivered(s)) return ended(callee(s, at_.sourceFailed));
    // throughBlock() passes object_ on to the lookup of a type's parameter, so a source of another
    // kind must stop here.
    if (kindOf(source) != OK_PARA_TYPE) return ended(fail(RES_INVALID_VALUE, at_.sourceNotType));
    object_ = source;
    return goOn();
  }

  // A parameter type or an SFC operand resolved through the block.
  Step throughBlock() {
    // A parameter type skips this part and goes straight to the parameter lookup below.
    if (kindOf(object_) == OK_PRIM_EXPR) {
      const void* p = nullptr;
      if (std::uint64_t r = tms_ObjectRead(t_, object_, &p); failed(r)) return ended(callee(r, at_.operandRead));
      if (!recordHolds(object_, rec::prim_expr::operandKind.end()))
        return ended(fail(RES_DB_INCONSISTENT, at_.operandRead));
      const std::uint8_t operandKind = rec::prim_expr::operandKind.get(p);
      // A constant ends the call with success and an empty record.
      if (operandKind == kConstantOperand) return ended(noResource(at_.constant));
      // V6 and the modifier treat every operand that is not a constant as textual. Kind 10, for
      // example, asks for a textual source in V6 but loads the pool slots in V8.
      if (form_ != Form::V8 || operandKind == kTextualOperand) {
        if (Step s = textualSourceOf(); s.ended) return s;
      } else if (operandKind == kPoolOperand || operandKind == kPoolOperand2) {
        // The operand itself, after the pool slots of the instance are known.
        return poolSlotsPrepare();
      } else {
        return ended(fail(RES_INVALID_VALUE, at_.operandKind));
      }
    }
    std::uint64_t para = 0;
    // object_ is a parameter type by now, either the one given or the source of the operand; the
    // result is the matching parameter in the block.
    std::uint64_t r = srv_ParaTypeParaIdGet(t_, object_, block_, 0, 0, &para, nullptr);
    if (errorId(r) == SRV_NO_PARA_OF_TYPE) return ended(fail(RES_INVALID_VALUE, at_.noParaOfType));
    if (failed(r)) return ended(callee(r, at_.paraOfTypeFailed));
    object_ = para;
    return goOn();
  }

  // The pool of the instance: which object each of its slots holds.
  Step poolSlotsPrepare() {
    SrvMappingResults m{};
    if (std::uint64_t r = srv_MappingResultsGet(t_, block_, &m, 0); failed(r)) return ended(callee(r, 21));
    if (!m.mapped) return ended(fail(RES_DB_INCONSISTENT, 23));
    if (kindOf(m.mappedObjectId) != OK_Y5_DB) return ended(fail(RES_INVALID_VALUE, 22));
    std::uint64_t pool = 0;
    std::uint64_t r = tms_InverseLinkGet(t_, ILK_POOL, m.mappedObjectId, &pool);
    // A link query that succeeds with id 0 is treated like a missing link: the mapped data block
    // must have a pool.
    if (errorId(r) == TMS_INVERSE_NONE || (!failed(r) && pool == 0)) return ended(fail(RES_DB_INCONSISTENT, 24));
    if (failed(r)) return ended(callee(r, 25));
    // Zero marks an empty slot, which poolSlotCheck() relies on.
    std::memset(poolSlots_, 0, sizeof poolSlots_);
    alignas(8) std::uint8_t cursor[16] = {};
    // The cursor carries the position from one pass to the next. TMS_LINK_LAST still delivers a
    // child, so that child is stored before the loop ends, while TMS_LINK_NONE delivers nothing
    // and ends it at once.
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t child = 0;
      std::uint64_t w = tms_PcLinkNext(t_, mode, LK_POOL_DB, pool, cursor, &child);
      const std::uint32_t e = errorId(w);
      if (e == TMS_LINK_NONE) break;
      if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return ended(callee(w, 27));
      const void* rec = nullptr;
      if (std::uint64_t x = tms_ObjectRead(t_, child, &rec); failed(x)) return ended(callee(x, 26));
      if (!recordHolds(child, rec::pool_entry::kSize)) return ended(fail(RES_DB_INCONSISTENT, 26));
      const std::uint16_t slot = rec::pool_entry::slot.get(rec);
      // The table has 64 slots: a larger number is no slot of this pool.
      if (slot >= kPoolSlots) return ended(fail(RES_DB_INCONSISTENT, 26));
      // If two entries carry the same slot number, the later one stands.
      poolSlots_[slot] = rec::pool_entry::dbId.get(rec);
      poolFlag_ = rec::pool_entry::flag.get(rec);
      if (e == TMS_LINK_LAST) break;
    }
    return goOn();
  }

  std::uint64_t resource() {
    ResourceRecord res;
    std::uint64_t r = srv_Y5ResourceGet(t_, object_, res.bytes, 1);
    if (errorId(r) == kNoResource) return noResource(at_.noResource);
    if (failed(r)) return callee(r, at_.resourceFailed);
    // Only a parameter that was itself given is followed. A record with source 1 and data type 35
    // is replaced by the record of the object its textual reference names.
    if (res.none() == 0 && res.source() == 1 && res.dataType() == kTextualRefType && givenPara_) {
      // A parameter fed by a textual reference: the variable it names.
      std::uint64_t source = 0;
      std::uint64_t s = y5res::textualSource(t_, object_, &source);
      if (y5res::delivered(s)) {
        object_ = source;
        // Overwrites the first record, so the tests below judge the variable that was named.
        std::uint64_t w = srv_Y5ResourceGet(t_, object_, res.bytes, 1);
        if (errorId(w) == kNoResource) return noResource(at_.secondNoResource);
        if (failed(w)) return callee(w, at_.secondFailed);
      } else if (!(errorId(s) == SRV_NO_CONNECTION || (form_ != Form::Oldest && errorId(s) == kNoSourceToo))) {
        // An answer of no source does not come here: the first record then stays in use. For the
        // oldest form, 195 is not such an answer and is reported as a failure.
        return callee(s, at_.requeryFailed);
      }
    }
    if (res.none() != 0) {
      // For the modifier there is nothing to mark, so this is a success; the readers fail with
      // RES_NO_RESOURCE, unlike the successful end in noResource().
      if (form_ == Form::Modify) return success(at_.noneFlag);
      std::memset(out_, 0, sizeof *out_);
      return fail(RES_NO_RESOURCE, at_.noneFlag);
    }
    if (form_ == Form::Modify) return mark(res);
    return fill(res);
  }

  std::uint64_t mark(const ResourceRecord& res) {
    const std::int32_t source = res.source();
    // Source 0 has no state set here and ends with success.
    if (source == 0) return success(at_.success);
    // Checked before the state object is used, so an unknown source changes nothing.
    if (source != 1 && source != 2) return fail(RES_INVALID_VALUE, at_.source);
    if (std::uint64_t r = srv_StatesSet(t_, res.stateObject(), 3); failed(r))
      return callee(r, source == 1 ? at_.markOne : at_.markTwo);
    return success(at_.success);
  }

  // The source decides where each value lies in the resource record. A failing step can leave the
  // output partly filled; the reading exports clear it when they get a failing word.
  std::uint64_t fill(const ResourceRecord& res) {
    OutY5TestResrc& o = *out_;
    switch (res.source()) {
      case 0: {
        o.additionalValue = res.at<std::int32_t>(876);
        const std::uint64_t operand = res.operand();
        const void* rec = nullptr;
        namespace oo = rec::operand_object;
        if (std::uint64_t r = tms_ObjectRead(t_, operand, &rec); failed(r)) return callee(r, at_.operandObject);
        if (!recordHolds(operand, oo::kSize)) return fail(RES_DB_INCONSISTENT, at_.operandObject);
        const std::uint8_t area = oo::area.get(rec);
        // Areas 0 to 12 are accepted, and the area itself becomes the kind of the answer.
        if (area > 12) return fail(RES_INVALID_VALUE, at_.area);
        o.kind = area;
        // Area 0 delivers only the additional value.
        if (area == 0) break;
        o.number = oo::areaWord1.get(rec);
        // Area 4 takes its type, length and position from the resource record; other areas take
        // what they have from the operand's own record.
        if (area == 4) {
          o.dataType = res.at<std::int32_t>(864);
          o.length = res.at<std::uint8_t>(868);
          o.offset = res.at<std::uint16_t>(870);
          o.bit = res.at<std::uint8_t>(872);
          if (std::uint64_t w = plusTwo()) return w;
        } else if (area <= 6) {
          // Reached for areas 1, 2, 3, 5 and 6, and only 1 to 3 also set aux. Area 5 thus gives
          // number, type and length, while area 9 gives the number alone.
          o.dataType = oo::areaWord2.get(rec);
          o.length = oo::areaByte1.get(rec);
          if (area <= 3) o.aux = oo::areaByte2.get(rec);
        }
        break;
      }
      case 1:
        o.kind = 4;
        o.additionalValue = res.at<std::int32_t>(544);
        o.number = res.at<std::uint16_t>(280);
        o.dataType = res.dataType();
        o.length = res.at<std::uint8_t>(282);
        o.offset = res.at<std::uint16_t>(284);
        o.bit = res.at<std::uint8_t>(286);
        if (std::uint64_t w = plusTwo()) return w;
        break;
      // The layout differs from source 1, so offsets must not be shared: byte 280 starts the
      // number there but holds the bit here.
      case 2:
        o.kind = 4;
        o.additionalValue = res.at<std::int32_t>(540);
        o.number = res.at<std::uint16_t>(272);
        o.dataType = res.dataType();
        o.length = res.at<std::uint8_t>(276);
        o.offset = res.at<std::uint16_t>(278);
        o.bit = res.at<std::uint8_t>(280);
        // The flag is nonzero only after poolSlotsPrepare() has read a pool entry, so other
        // operands skip the check.
        if (form_ == Form::V8 && poolFlag_ != 0)
          if (std::uint64_t w = poolSlotCheck(res)) return w;
        break;
      default:
        std::memset(out_, 0, sizeof *out_);
        return fail(RES_INVALID_VALUE, at_.source);
    }
    return success(at_.success);
  }

  // A STRING counts its two header bytes; a length that would wrap the byte
  // is refused.
  std::uint64_t plusTwo() {
    // Works on the output record, so dataType and length must be filled in before the call.
    if (out_->dataType != SRV_DT_STRING) return 0;
    // 253 becomes 255 and still fits the byte; 254 would become 256 and wrap to 0.
    if (out_->length > 253) {
      std::memset(out_, 0, sizeof *out_);
      return fail(RES_INVALID_VALUE, at_.wraps);
    }
    out_->length = static_cast<std::uint8_t>(out_->length + 2);
    return 0;
  }

  // The pool entry a representative link names: its record, or the failure.
  std::uint64_t representative(std::uint64_t of, std::uint16_t noneAt, std::uint16_t failAt, std::uint16_t readAt,
                               const void** rec) {
    std::uint64_t rep = 0;
    std::uint64_t r = tms_InverseLinkGet(t_, ILK_POOL, of, &rep);
    // A successful answer with id 0 counts as no representative. The caller may use rec only when
    // this method returns 0.
    if (errorId(r) == TMS_INVERSE_NONE || (!failed(r) && rep == 0)) return fail(RES_DB_INCONSISTENT, noneAt);
    if (failed(r)) return callee(r, failAt);
    if (std::uint64_t w = tms_ObjectRead(t_, rep, rec); failed(w)) return callee(w, readAt);
    if (!recordHolds(rep, rec::pool_entry::kSize)) return fail(RES_DB_INCONSISTENT, readAt);
    return 0;
  }

  // A source-2 answer for a pool operand: the slot of the state object's pool
  // entry must hold it, or an object of the same name and slot whose data
  // block number then stands.
  std::uint64_t poolSlotCheck(const ResourceRecord& res) {
    const std::uint64_t state = res.at<std::uint64_t>(544);
    const void* s = nullptr;
    if (std::uint64_t r = tms_ObjectRead(t_, state, &s); failed(r)) return callee(r, 55);
    if (!recordHolds(state, rec::pool_member::poolEntry.end())) return fail(RES_DB_INCONSISTENT, 55);
    const std::uint64_t e = rec::pool_member::poolEntry.get(s);
    const void* p1 = nullptr;
    if (std::uint64_t w = representative(e, 57, 58, 59, &p1)) return w;
    const std::uint16_t slot = rec::pool_entry::slot.get(p1);
    // The slot comes from stored data and indexes the table next, so it is checked against the 64
    // slots first.
    if (slot >= kPoolSlots) return fail(RES_DB_INCONSISTENT, 59);
    const std::uint64_t held = poolSlots_[slot];
    // The slot holds the expected entry, so the number that fill() took from the resource record
    // stands.
    if (held == e) return 0;
    if (held == 0) {
      std::memset(out_, 0, sizeof *out_);
      return fail(RES_DB_INCONSISTENT, 63);
    }
    char name1[25] = {}, name2[25] = {};
    // The name and slot of the first record are copied out before the second one is read, so the
    // comparison does not need p1 to stay valid.
    rec::pool_entry::name.get(p1, name1, sizeof name1);
    const void* p2 = nullptr;
    if (std::uint64_t w = representative(held, 60, 61, 61, &p2)) return w;
    rec::pool_entry::name.get(p2, name2, sizeof name2);
    // With another name or slot, the number from the resource record is kept and the check still
    // succeeds.
    if (std::strcmp(name1, name2) != 0 || rec::pool_entry::slot.get(p2) != slot) return 0;
    const void* db = nullptr;
    if (std::uint64_t r = tms_ObjectRead(t_, held, &db); failed(r)) return callee(r, 62);
    if (!recordHolds(held, rec::y5_db::number.end())) return fail(RES_DB_INCONSISTENT, 62);
    // Example: the state's entry has slot 5, and slot 5 holds another object with the same name
    // and slot; the answer then carries that object's number.
    out_->number = rec::y5_db::number.get(db);
    return 0;
  }

  Form form_;
  std::int32_t fid_;
  std::uint16_t t_;
  Call* c_;
  // Refers to one of the four constant tables, which outlive every Resolution.
  const At& at_;
  OutY5TestResrc* out_ = nullptr;
  std::uint64_t object_ = 0, block_ = 0;
  std::uint64_t poolSlots_[kPoolSlots] = {};
  std::uint8_t poolFlag_ = 0;
  bool givenPara_ = false;  // the object given (a chart taken as its body) is a parameter
};

// An export around one of the two shared bodies.
std::uint64_t bodyExport(Form form, std::int32_t fid, std::int32_t mode, std::uint64_t object, std::uint64_t block,
                         OutY5TestResrc* out, std::uint16_t t) {
  // Cleared before the call begins, so the caller gets an empty record even when beginning fails.
  if (out) std::memset(out, 0, sizeof *out);
  Call c(fid, t, mode, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, kNullAt);
  // A deleted block resolves nothing: refused where another kind is.
  if (kindOf(block) == OK_BLOCK)
    if (std::uint64_t w = refuseDeleted(c, block, 2)) return w;
  // The null Call makes the body record its own result; the export then records a second one for
  // the same function id and ends the call.
  Resolution body(form, fid, c.t(), nullptr);
  if (std::uint64_t w = body.run(object, block, out); failed(w)) {
    // Removes what fill() may have written before it failed.
    std::memset(out, 0, sizeof *out);
    return c.callee(w, 2);
  }
  return c.ok();
}

}  // namespace

extern "C" {

// Here the resolution runs on the export's own Call and ends it on every path, so its word is
// returned without a further commit or abort.
TALVEX_API TvResult tst_Y5VarResrcGet(TvObjectId object, OutY5TestResrc* resource, TvTransaction t) {
  if (resource) std::memset(resource, 0, sizeof *resource);
  Call c(kVarResrc, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!resource) return c.fail(RES_INVALID_VALUE, kNullAt);
  Resolution r(Form::Oldest, kVarResrc, c.t(), &c);
  std::uint64_t w = r.run(object, 0, resource);
  if (failed(w)) std::memset(resource, 0, sizeof *resource);
  return w;
}

TALVEX_API TvResult tst_Y5VarResrcGetV6_0(TvObjectId object, TvObjectId block, OutY5TestResrc* resource,
                                          TvTransaction t) {
  return bodyExport(Form::V6, kVarResrcV6, TM_READ, object, block, resource, t);
}

// Differs from the tst_ export of this form only in the transaction mode, TM_READ_LIGHT.
TALVEX_API TvResult gld_Y5VarResrcGetV6_0(TvObjectId object, TvObjectId block, OutY5TestResrc* resource,
                                          TvTransaction t) {
  return bodyExport(Form::V6, kVarResrcV6, TM_READ_LIGHT, object, block, resource, t);
}

TALVEX_API TvResult tst_Y5VarResrcGetV8_2(TvObjectId object, TvObjectId block, OutY5TestResrc* resource,
                                          TvTransaction t) {
  return bodyExport(Form::V8, kVarResrcV8, TM_READ, object, block, resource, t);
}

TALVEX_API TvResult gld_Y5VarResrcGetV8_2(TvObjectId object, TvObjectId block, OutY5TestResrc* resource,
                                          TvTransaction t) {
  return bodyExport(Form::V8, kVarResrcV8, TM_READ_LIGHT, object, block, resource, t);
}

// Takes a write transaction because mark() sets a state. The block, if it is one, is checked for
// deletion before the resolution starts.
TALVEX_API TvResult tst_Y5VarResrcModify(TvObjectId object, TvObjectId block, TvTransaction t) {
  Call c(kModify, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(block) == OK_BLOCK)
    if (std::uint64_t w = refuseDeleted(c, block, kModifyAt.notBlock)) return w;
  // The shared steps clear an output record, so the modifier gives them this one; its content is
  // not returned.
  OutY5TestResrc scratch{};
  Resolution r(Form::Modify, kModify, c.t(), &c);
  return r.run(object, block, &scratch);
}

}  // extern "C"

}  // namespace talvex::tst::var_resources
