// Variable resources of a Y5 program: where a variable lives in the
// controller, and whether the value read online belongs to what is shown
// offline (the variable's resource is loaded and unchanged since loading).
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/sfc/sfc_elements.h>
#include <quassel.h>
#include <records/operand_object.h>
#include <records/para.h>
#include <records/para_type.h>
#include <records/prim_expr.h>
#include <records/program.h>

#include "dots_representative.h"
#include "stale_id.h"
#include "y5_resources.h"
#include "gl_error.h"

namespace talvex::gl::y5_var_resources {
namespace {

using y5res::ResourceRecord;

// Ids the calls are opened under. The two family-neutral readers share kFamilyNeutral and differ
// only in the mode they pass.
constexpr std::int32_t kVarResrc = 0x31b5a, kOnlineOffline = 0x31d4c, kFamilyNeutral = 0x30011;
// Position number reported when the caller passes no output pointer; the same for each entry point
// below.
constexpr std::uint16_t kNullAt = 90;
constexpr std::uint32_t kNoResource = SRV_NO_Y5_RESOURCE;  // 99: the object has no resource
constexpr std::int32_t kStructType = SRV_DT_STRUCT, kTextualRefType = 35;
// The assignment walk's answer for an object that takes no assignments.
constexpr std::uint32_t kNotAssignable = SRV_UDA_NOT_FOUND;

// ---- gl_Y5VarResrcGet ---------------------------------------------------------------

std::uint64_t varResrc(Call& c, std::uint64_t object, OutY5Resrc* out, std::int32_t* additional) {
  // A chart has no resource of its own here: the SFC body behind it is asked instead, and from
  // then on object and kind both mean the body. The other accepted kinds are asked directly.
  std::uint16_t kind = kindOf(object);
  if (kind == OK_CHART) {
    std::uint64_t body = 0;
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &body); failed(r)) return c.callee(r, 2);
    if (kindOf(body) != OK_SFC_BODY) return c.fail(RES_INVALID_VALUE, 3);
    object = body;
    kind = OK_SFC_BODY;
  } else if (!isAnyOf(kind, {OK_PARA, OK_PRIM_EXPR, OK_AS_TASK, OK_GLOBAL_VAR, OK_PROC_GROUP, OK_IK_CONNECTION})) {
    return c.fail(RES_WRONG_KIND, 4);
  }
  std::int32_t family = 0;
  if (std::uint64_t r = srv_CPUFamilyGet(c.t(), object, &family); failed(r)) return c.callee(r, 5);
  if (!y5res::isY5Family(family)) return c.fail(RES_WRONG_CPU_FAMILY, 6);

  // The record is a raw byte image whose layout depends on source(), so an offset used below is
  // valid only inside the case that reads it.
  ResourceRecord res;
  std::uint64_t r = srv_Y5ResourceGet(c.t(), object, res.bytes, 1);
  // Having no resource is not an error for this reader: the result is built on RES_OK and the
  // caller's record stays all zero, as the entry point cleared it.
  if (errorId(r) == kNoResource) return c.fail(RES_OK, 10);
  if (failed(r)) return c.callee(r, 11);
  // A parameter of data type 35 is fed by a textual reference: the variable
  // it names holds the value.
  if (res.none() == 0 && res.source() == 1 && kind == OK_PARA && res.dataType() == kTextualRefType) {
    std::uint64_t source = 0;
    std::uint64_t s = y5res::textualSource(c.t(), object, &source);
    if (y5res::delivered(s)) {
      // Reads into the same record, so everything below, the none() test and the switch included,
      // works on the named variable and no longer on the parameter.
      std::uint64_t w = srv_Y5ResourceGet(c.t(), source, res.bytes, 1);
      if (errorId(w) == kNoResource) return c.fail(RES_OK, 7);
      if (failed(w)) return c.callee(w, 8);
    } else if (errorId(s) != SRV_NO_CONNECTION) {
      // SRV_NO_CONNECTION is let through: without a textual reference the parameter's own record,
      // still in res, is used.
      return c.callee(s, 9);
    }
  }
  if (res.none() != 0) return c.fail(RES_NO_RESOURCE, 12);

  // Three layouts lead to one output. Source 0 points to an operand object that has to be read as
  // well; sources 1 and 2 carry the whole address in the record, at different offsets.
  switch (res.source()) {
    case 0: {
      *additional = res.at<std::int32_t>(876);
      const void* o = nullptr;
      if (std::uint64_t w = tms_ObjectRead(c.t(), res.operand(), &o); failed(w)) return c.callee(w, 13);
      // The stored record must be long enough for the operand layout before any of its fields is
      // read; a shorter one is reported as an inconsistent database.
      if (!recordHolds(res.operand(), rec::operand_object::kSize)) return c.fail(RES_DB_INCONSISTENT, 13);
      namespace oo = rec::operand_object;
      const std::uint8_t area = oo::area.get(o);
      if (area > 12) return c.fail(RES_INVALID_VALUE, 14);
      // The area code is handed out unchanged as the kind, and it decides which other fields are
      // filled. Area 0 fills none, 7 to 12 only the number; whatever is not filled stays 0 from
      // the entry point's clearing.
      out->kind = area;
      if (area >= 1 && area <= 3) {
        out->number = oo::areaWord1.get(o);
        out->dataType = oo::areaWord2.get(o);
        out->length = oo::areaByte1.get(o);
        out->aux = oo::areaByte2.get(o);
      } else if (area == 4) {
        // The address inside the DB comes with the resource record itself.
        out->number = oo::areaWord1.get(o);
        out->dataType = res.at<std::int32_t>(864);
        out->length = res.at<std::uint8_t>(868);
        out->offset = res.at<std::uint16_t>(870);
        out->bit = res.at<std::uint8_t>(872);
      } else if (area == 5 || area == 6) {
        out->number = oo::areaWord1.get(o);
        out->dataType = oo::areaWord2.get(o);
        out->length = oo::areaByte1.get(o);
      } else if (area >= 7) {
        out->number = oo::areaWord1.get(o);
      }
      break;
    }
    case 1:
      // Kind 4 is the same code as area 4 of source 0, so a caller handles both alike and the
      // STRING adjustment below applies to both.
      out->kind = 4;
      *additional = res.at<std::int32_t>(544);
      out->number = res.at<std::uint16_t>(280);
      out->dataType = res.dataType();
      out->length = res.at<std::uint8_t>(282);
      out->offset = res.at<std::uint16_t>(284);
      out->bit = res.at<std::uint8_t>(286);
      break;
    case 2:
      out->kind = 4;
      *additional = res.at<std::int32_t>(540);
      // Same fields as source 1, but the number sits at 272 instead of 280 and the rest is shifted
      // too. Offset 280 is the bit here and the number there, so the two cases cannot be merged.
      out->number = res.at<std::uint16_t>(272);
      out->dataType = res.dataType();
      out->length = res.at<std::uint8_t>(276);
      out->offset = res.at<std::uint16_t>(278);
      out->bit = res.at<std::uint8_t>(280);
      break;
    default:
      return c.fail(RES_INVALID_VALUE, 15);
  }
  // A STRING's length counts its two header bytes (sources 0 and 1); a length
  // that would wrap the byte is refused.
  if (out->kind == 4 && out->dataType == SRV_DT_STRING && res.source() != 2) {
    // A stored length of 20 becomes 22 and 253 becomes 255, the largest a byte holds; 254 would
    // become 256 and wrap to 0.
    if (out->length > 253) return c.fail(RES_INVALID_VALUE, 17);
    out->length = static_cast<std::uint8_t>(out->length + 2);
  }
  return c.end(RES_OK, 16);
}

// ---- gl_Y5OnlineOfflineStateGet -----------------------------------------------------

// The load state of an object: 0 (loaded or not in *isLoaded) or the call's
// ended word.
std::uint64_t loadedGet(Call& c, std::uint64_t object, std::uint16_t at, bool* isLoaded) {
  // On a failed call *isLoaded is left untouched, so callers must test the returned word before
  // they look at the flag.
  std::int32_t state = 0;
  if (std::uint64_t r = srv_Y5LoadStateGet(c.t(), object, &state); failed(r)) return c.callee(r, at);
  *isLoaded = y5res::loaded(state);
  return 0;
}

// One run of the state query. The steps replace object as they resolve it: a control variable by
// its operand, a type by the block's parameter, a chart by its body; later steps see only the
// replacement. *state must arrive as 1, because the steps only ever clear it to 0.
struct OnlineOffline {
  Call& c;
  std::int32_t* state;
  std::uint64_t object;
  std::uint64_t block;
  SrvMappingResults mapping{};  // of a parameter (or its structure or root)
  bool haveMapping = false;
  // The call has ended (a success word is 0, so the steps below tell "go on"
  // from "ended" by this flag).
  bool ended = false;

  // Ends the call as a success with state 0. The returned word is 0 as well, so a caller that
  // tested only the word would run on into the next step and end the call twice.
  std::uint64_t offline(std::uint16_t at) {
    *state = 0;
    ended = true;
    return c.end(RES_OK, at);
  }
  // Also clears the state, but answers with the error id of a missing resource. That word is not
  // 0, so it stops the callers by itself and ended need not be set.
  std::uint64_t noResource(std::uint16_t at) {
    *state = 0;
    return c.end(kNoResource, at);
  }

  std::uint64_t run() {
    if (block != 0 && kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 2);
    std::uint64_t avail = tms_ObjectAvail(c.t(), object);
    // An object that no longer exists is an answer, not an error: the call succeeds with state 0.
    if (isAnyOf(errorId(avail), {RES_OBJECT_GONE, RES_NOT_FOUND})) return offline(3);
    if (failed(avail)) return c.callee(avail, 4);
    if (kindOf(object) == OK_CTRL_VARIABLE) {
      // A control variable stands for the operand assigned to it.
      alignas(8) std::uint8_t cursor[16] = {};
      std::uint64_t assigned = 0;
      // Only the first assigned object is asked for. Answer 166 counts as a delivery just like 0.
      std::uint64_t r = srv_AssignedObjectsGetWithFilter2(c.t(), MODE_FIRST, object,
                                                          srv_SelectAssignedPrimExprsAndCtrlVariables, cursor,
                                                          &assigned, 0);
      if (isAnyOf(errorId(r), {SRV_ASSIGNED_NONE, kNotAssignable})) return c.fail(RES_WRONG_KIND, 101);
      if (!isAnyOf(errorId(r), {0, 166})) return c.callee(r, 102);
      // The filter's name also admits control variables, but a chain is not followed: anything
      // other than an operand is refused.
      if (kindOf(assigned) != OK_PRIM_EXPR) return c.fail(RES_INVALID_VALUE, 100);
      object = assigned;
    }
    // Asked only after a control variable was replaced, so the family is that of the assigned
    // operand.
    std::int32_t family = 0;
    if (std::uint64_t r = srv_CPUFamilyGet(c.t(), object, &family); failed(r)) return c.callee(r, 5);
    // Family 1 ends here with the state still 1, without any look at resources or load states.
    if (family == 1) return c.end(RES_OK, 6);
    if (!y5res::isY5Family(family)) return c.fail(RES_WRONG_CPU_FAMILY, 7);
    if (block)
      if (std::uint64_t w = throughBlock(); w || ended) return w;
    return byKind();
  }

  // A parameter type or an operand of a type resolved through the block; 0
  // to go on, or the call's ended word.
  std::uint64_t throughBlock() {
    if (kindOf(object) == OK_PRIM_EXPR) {
      const void* p = nullptr;
      if (std::uint64_t r = tms_ObjectRead(c.t(), object, &p); failed(r)) return c.callee(r, 8);
      if (!recordHolds(object, rec::prim_expr::operandKind.end())) return c.fail(RES_DB_INCONSISTENT, 8);
      const std::uint8_t operandKind = rec::prim_expr::operandKind.get(p);
      // Kind 7 names its target by text, and that target must be a parameter type, which the next
      // step turns into a parameter. Kinds 10 and 11 go on as the operand itself; all others have
      // no resource to report.
      if (operandKind == 7) {
        std::uint64_t source = 0;
        std::uint64_t s = y5res::textualSource(c.t(), object, &source);
        if (errorId(s) == SRV_NO_CONNECTION) return noResource(10);
        if (!y5res::delivered(s)) return c.callee(s, 11);
        if (kindOf(source) != OK_PARA_TYPE) return c.fail(RES_INVALID_VALUE, 9);
        object = source;
      } else if (operandKind != 10 && operandKind != 11) {
        return noResource(12);
      }
    }
    if (kindOf(object) == OK_PARA_TYPE) {
      std::uint64_t para = 0;
      // A type has no value of its own. The block selects the parameter that belongs to this type,
      // and that parameter goes through all the checks in parameter().
      std::uint64_t r = srv_ParaTypeParaIdGet(c.t(), object, block, 0, 0, &para, nullptr);
      if (errorId(r) == SRV_NO_PARA_OF_TYPE) return c.fail(RES_INVALID_VALUE, 13);
      if (failed(r)) return c.callee(r, 14);
      object = para;
    }
    return 0;
  }

  std::uint64_t byKind() {
    switch (kindOf(object)) {
      case OK_PARA:
        // Both tests are needed: w catches failures, ended catches a successful end with state 0,
        // whose word is 0.
        if (std::uint64_t w = parameter(); w || ended) return w;
        break;
      case OK_PRIM_EXPR:
      case OK_AS_TASK:
      case OK_GLOBAL_VAR:
      case OK_PROC_GROUP:
        break;
      case OK_CHART: {
        std::uint64_t body = 0;
        if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &body); failed(r)) return c.callee(r, 15);
        if (kindOf(body) != OK_SFC_BODY) return c.fail(RES_INVALID_VALUE, 16);
        object = body;
        break;
      }
      default:
        return c.fail(RES_WRONG_KIND, 32);
    }
    return resourceStep();
  }

  // The parameter's own checks: alteration flags and the load states of its
  // compiled objects. 0 to go on to the resource, or the call's ended word.
  std::uint64_t parameter() {
    const void* p = nullptr;
    if (std::uint64_t r = tms_ObjectRead(c.t(), object, &p); failed(r)) return c.callee(r, 17);
    if (!recordHolds(object, rec::para::paraTypeId.end())) return c.fail(RES_DB_INCONSISTENT, 17);
    const std::uint64_t type = rec::para::paraTypeId.get(p);
    if (!type) return c.fail(RES_INVALID_VALUE, 20);
    const void* pt = nullptr;
    if (std::uint64_t r = tms_ObjectRead(c.t(), type, &pt); failed(r)) return c.callee(r, 18);
    if (!recordHolds(type, rec::para_type::dataType.end())) return c.fail(RES_DB_INCONSISTENT, 18);
    // looked is the object whose flags and mapping are examined. It differs from object only for a
    // structure, where it is the first element; resourceStep() still asks for the resource of the
    // structure itself.
    std::uint64_t looked = object, structure = 0;
    if (rec::para_type::dataType.get(pt) == kStructType) {
      // A structure: its first element stands for the value.
      structure = object;
      alignas(8) std::uint8_t attributes[SRV_PARA_ATTRIBUTES_SIZE];
      if (std::uint64_t r = srv_StructFirstValueGet(c.t(), object, attributes, &looked); failed(r))
        return c.callee(r, 19);
    }
    const void* e = nullptr;
    if (std::uint64_t r = tms_ObjectRead(c.t(), looked, &e); failed(r)) return c.callee(r, 21);
    // One set flag is enough to end with state 0, before any mapping or load state is fetched.
    for (std::int32_t flag : {18, 24, 28}) {
      std::int32_t set = 0;
      if (std::uint64_t r = tms_AlterationFlagGet(c.t(), looked, flag, &set); failed(r)) return c.callee(r, 21);
      if (set) return offline(22);
    }
    if (std::uint64_t r = srv_MappingResultsGet(c.t(), looked, &mapping, 0); failed(r)) return c.callee(r, 23);
    haveMapping = true;
    const std::uint64_t compiled[2] = {mapping.part.para.compiledA, mapping.part.para.compiledB};
    // Position numbers for each compiled object: the first for a failed load state call, the
    // second for "not loaded". For compiledB these are 26 and 27.
    const std::uint16_t at[2][2] = {{24, 25}, {26, 27}};
    for (int i = 0; i < 2; ++i) {
      // An id of 0 means there is nothing to check, so a parameter with neither object passes this
      // loop.
      if (!compiled[i]) continue;
      bool isLoaded = false;
      if (std::uint64_t w = loadedGet(c, compiled[i], at[i][0], &isLoaded)) return w;
      if (!isLoaded) return offline(at[i][1]);
    }
    if (mapping.mappedObjectId == 0) {
      // Nothing mapped for the value itself: the structure's or the root
      // parameter's mapping decides.
      std::uint64_t other = structure;
      if (!other) {
        std::uint64_t root = 0, owner = 0;
        if (std::uint64_t r = srv_RootParaIdOfStructElemGet(c.t(), looked, &root, &owner); failed(r))
          return c.callee(r, 28);
        // A parameter that is its own root has no other mapping to turn to; the one already read
        // stays, with its mapped object 0.
        if (root != looked) other = root;
      }
      // Overwrites the member mapping, which forcing() later compares with the loaded object. The
      // load checks above have already used the element's own values.
      if (other)
        if (std::uint64_t r = srv_MappingResultsGet(c.t(), other, &mapping, 0); failed(r)) return c.callee(r, 29);
    }
    return 0;
  }

  std::uint64_t resourceStep() {
    ResourceRecord res;
    std::uint64_t r = srv_Y5ResourceGet(c.t(), object, res.bytes, 1);
    if (errorId(r) == kNoResource) return noResource(33);
    if (failed(r)) return c.callee(r, 34);
    // Same redirection as in varResrc(), so that the address and the state are taken from the same
    // variable. Here a variable without a resource is reported as such instead of ending in
    // success.
    if (res.none() == 0 && res.source() == 1 && kindOf(object) == OK_PARA && res.dataType() == kTextualRefType) {
      std::uint64_t source = 0;
      std::uint64_t s = y5res::textualSource(c.t(), object, &source);
      if (y5res::delivered(s)) {
        std::uint64_t w = srv_Y5ResourceGet(c.t(), source, res.bytes, 1);
        if (errorId(w) == kNoResource) return noResource(36);
        if (failed(w)) return c.callee(w, 37);
      } else if (errorId(s) != SRV_NO_CONNECTION) {
        return c.callee(s, 35);
      }
    }
    if (res.none() != 0) {
      *state = 0;
      return c.fail(RES_NO_RESOURCE, 38);
    }
    switch (res.source()) {
      // Source 0 has no load state to check; the state stays 1.
      case 0:
        break;
      case 1: {
        bool isLoaded = false;
        // Without a state object isLoaded stays false and the state becomes 0. Source 2 treats the
        // same gap as invalid data.
        if (res.stateObject())
          if (std::uint64_t w = loadedGet(c, res.stateObject(), 39, &isLoaded)) return w;
        if (!isLoaded) *state = 0;
        break;
      }
      case 2: {
        if (!res.stateObject()) return c.fail(RES_INVALID_VALUE, 46);
        bool isLoaded = false;
        if (std::uint64_t w = loadedGet(c, res.stateObject(), 41, &isLoaded)) return w;
        if (!isLoaded) {
          *state = 0;
          break;
        }
        // Any parameter that gets here has been through parameter(), so mapping is filled. The
        // other kinds never read one and are finished once they are loaded.
        if (kindOf(object) == OK_PARA)
          if (std::uint64_t w = forcing(res.stateObject())) return w;
        break;
      }
      default:
        return c.fail(RES_INVALID_VALUE, 47);
    }
    return c.end(RES_OK, 48);
  }

  // A loaded parameter that may be forced: the program's forcing byte tells
  // whether the loaded object or the mapped one holds the online value.
  std::uint64_t forcing(std::uint64_t stateObject) {
    std::int32_t enabled = 0;
    std::uint64_t r = srv_AttrGet(c.t(), object, "forceEnable", &enabled);
    // An object without the attribute, or with it switched off, cannot be forced; the state stays
    // 1 as the load check left it.
    if (errorId(r) == SRV_ATTR_ABSENT) return 0;
    if (failed(r)) return c.callee(r, 42);
    if (!enabled) return 0;
    std::uint64_t program = 0, cpu = 0;
    if (std::uint64_t w = dots_RepresentativeIdGet(c.t(), object, TMS_REPRESENTATIVE_PROGRAM, &program); failed(w))
      return c.callee(w, 43);
    if (std::uint64_t w = srv_RelatedCpuIdGet(c.t(), program, &cpu); failed(w)) return c.callee(w, 44);
    const void* pr = nullptr;
    if (std::uint64_t w = tms_ObjectRead(c.t(), program, &pr); failed(w)) return c.callee(w, 45);
    if (!recordHolds(program, rec::program::forcingSupported.end())) return c.fail(RES_DB_INCONSISTENT, 45);
    std::int32_t altered = 0;
    if (std::uint64_t w = tms_AlterationFlagGet(c.t(), cpu, 9, &altered); failed(w)) return c.callee(w, 45);
    const std::uint8_t forcingByte = rec::program::forcingSupported.get(pr);
    const std::uint64_t mapped = haveMapping ? mapping.mappedObjectId : 0;
    // A set alteration flag on the CPU clears the state at once. Otherwise it stays 1 in two
    // cases: the byte is nonzero and the mapped object is the loaded one, or the byte is 0 and
    // they differ. With byte 0 and both ids equal the state becomes 0.
    if (altered)
      *state = 0;
    else if (mapped != stateObject ? forcingByte != 0 : forcingByte == 0)
      *state = 0;
    return 0;
  }
};

// The shared worker of the family-neutral readers: state 1 outside the Y5
// families; 0 or the result word to pass on.
std::uint64_t gl_PrivOnlineOfflineStateGet(std::uint64_t object, std::uint64_t block, std::int32_t* state,
                                           std::uint16_t t) {
  std::uint64_t result = 0;
  *state = 1;
  std::int32_t family = 0;
  if (std::uint64_t r = srv_CPUFamilyGet(t, object, &family); failed(r)) {
    result = r;
    rms_ResultSet(RES_CALLEE_FAILED, 21, kFamilyNeutral, &result);
    return result;
  }
  // Decided before the Y5 reader is called, because that one refuses most foreign families with
  // RES_WRONG_CPU_FAMILY, while here they succeed with state 1.
  if (!y5res::isY5Family(family)) return 0;
  std::uint64_t r = gl_Y5OnlineOfflineStateGet(object, block, state, t);
  // A missing resource keeps its own id, so it can be told apart from the failures that are
  // wrapped as RES_CALLEE_FAILED.
  if (errorId(r) == kNoResource) {
    rms_ResultSet(kNoResource, 22, kFamilyNeutral, &result);
    return result;
  }
  if (failed(r)) {
    result = r;
    rms_ResultSet(RES_CALLEE_FAILED, 23, kFamilyNeutral, &result);
    return result;
  }
  return 0;
}

std::uint64_t familyNeutral(std::uint64_t object, std::uint64_t block, std::int32_t* state, std::uint16_t t,
                            std::int32_t mode) {
  // Set before the call is opened, so that a caller finds 1 even when the call does not begin.
  if (state) *state = 1;
  Call c(kFamilyNeutral, t, mode, Via::Server);
  if (!c.begun()) return c.result();
  if (!state) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (std::uint64_t w = gl_PrivOnlineOfflineStateGet(object, block, state, c.t()); failed(w)) return c.callee(w, 2);
  return c.end(RES_OK, 31);
}

}  // namespace

extern "C" {

TALVEX_API TvResult gl_Y5VarResrcGet(TvObjectId object, OutY5Resrc* resource, int32_t* additional,
                                     TvTransaction t) {
  // Cleared before anything can fail: a call that does not begin, or a missing second pointer,
  // still leaves zeros in what was passed.
  if (resource) std::memset(resource, 0, sizeof *resource);
  if (additional) *additional = 0;
  Call c(kVarResrc, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!resource || !additional) return c.fail(RES_INVALID_VALUE, kNullAt);
  // varResrc() fills the record field by field and may refuse late, for example a STRING length
  // above 253, when kind, number and length are already written. Hence the second clearing below.
  std::uint64_t w = varResrc(c, object, resource, additional);
  // A failure leaves the caller a cleared record.
  if (failed(w)) {
    std::memset(resource, 0, sizeof *resource);
    *additional = 0;
  }
  return w;
}

TALVEX_API TvResult gl_Y5OnlineOfflineStateGet(TvObjectId object, TvObjectId block, int32_t* state,
                                               TvTransaction t) {
  // The starting value the run relies on: OnlineOffline clears the state but never sets it to 1.
  if (state) *state = 1;
  Call c(kOnlineOffline, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!state) return c.fail(RES_INVALID_VALUE, kNullAt);
  // A deleted block resolves nothing: refused where another kind is.
  if (kindOf(block) == OK_BLOCK)
    if (std::uint64_t w = refuseDeleted(c, block, 2)) return w;
  // The four values follow the member order of the struct; the remaining members keep their
  // defaults, no mapping and not ended.
  OnlineOffline run{c, state, object, block};
  return run.run();
}

TALVEX_API TvResult gl_OnlineOfflineStateGet(TvObjectId object, TvObjectId block, int32_t* state, TvTransaction t) {
  return familyNeutral(object, block, state, t, TM_READ);
}

TALVEX_API TvResult gld_OnlineOfflineStateGet(TvObjectId object, TvObjectId block, int32_t* state, TvTransaction t) {
  return familyNeutral(object, block, state, t, TM_READ_LIGHT);
}

}  // extern "C"

}  // namespace talvex::gl::y5_var_resources
