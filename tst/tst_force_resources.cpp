// Force resources of a parameter (the force-value and force-active slots the
// server reports with its mapping) and the resources of a CPU, an SFC chart
// and a sequence for the online test.
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>
#include <talvex/tst.h>

#include <cstring>

#include <morrin.h>
#include <quassel.h>

#include "y5_resources.h"
#include "gl_error.h"

namespace talvex::tst::force_resources {
namespace {

// Looks up in the server's mapping results where an object's test resources lie, and sets a state
// on a parameter's force slots. The getters clear the caller's output, open a Call, check kind and
// CPU family, read the mapping and copy fields out of it; a CPU or a chart is first exchanged for
// the object srv_ReplicationIdGet names. The helpers that take a Call return 0 to go on, or the
// word of a call they have already ended, which the caller must return as it is. The small numbers
// passed to fail, callee and end mark where a call ended.
constexpr std::int32_t kForceValue = 0x90007, kForceActive = 0x90008, kForceValueModify = 0x9000a,
                       kForceActiveModify = 0x9000b, kCpu = 0x90001, kSfc = 0x90002, kSfcV6 = 0x90003,
                       kSeq = 0x90004;
constexpr std::uint16_t kNullAt = 90;
// The code the force modifiers answer for a parameter without a force slot.
constexpr std::uint32_t kNoForceSlot = SRV_NO_Y5_RESOURCE;  // 99
constexpr std::int32_t kBoolType = 1;

// The server's mapping of an object (option 0, or 1 for force slots).
std::uint64_t mappingOf(Call& c, std::uint64_t object, std::int32_t option, std::uint16_t at,
                        SrvMappingResults* m) {
  if (std::uint64_t r = srv_MappingResultsGet(c.t(), object, m, option); failed(r)) return c.callee(r, at);
  return 0;
}

std::uint64_t familyCheck(Call& c, std::uint64_t object, std::uint16_t readAt, std::uint16_t notY5At) {
  std::int32_t family = 0;
  if (std::uint64_t r = srv_CPUFamilyGet(c.t(), object, &family); failed(r)) return c.callee(r, readAt);
  if (!y5res::isY5Family(family)) return c.fail(RES_WRONG_CPU_FAMILY, notY5At);
  return 0;
}

// ---- force resources -----------------------------------------------------------------

std::uint64_t forceGet(bool value, std::uint64_t para, OutY5TestResrc* out, std::uint16_t t) {
  // Cleared before the Call opens, so the caller finds zeroes after an early return too, even when
  // the call does not begin. A null pointer is passed over here and reported at kNullAt once the
  // call has begun.
  if (out) std::memset(out, 0, sizeof *out);
  Call c(value ? kForceValue : kForceActive, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (kindOf(para) != OK_PARA) return c.fail(RES_WRONG_KIND, 5);
  if (std::uint64_t w = familyCheck(c, para, 6, 7)) return w;
  SrvMappingResults m{};
  if (std::uint64_t w = mappingOf(c, para, 1, value ? 8 : 7, &m)) return w;
  const auto& p = m.part.para;
  // compiledB belongs to the force value and compiledA to the force-active flag. forceModify picks
  // by the same rule, so a change here has to be made there as well.
  const std::uint64_t slot = value ? p.compiledB : p.compiledA;
  // A parameter without a slot is no error: the output stays all zero and the call ends with
  // RES_OK. The caller tells the two cases apart by kind, which is 4 for a filled resource and 0
  // otherwise.
  if (m.mapped && slot != 0) {
    if (value) {
      out->number = p.value100;
      out->dataType = p.dataType112;
      out->length = p.length116;
      out->offset = p.value118;
      out->bit = p.byte120;
    } else {
      // The force-active flag is a single bit.
      if (p.dataType72 != kBoolType) {
        std::memset(out, 0, sizeof *out);
        return c.fail(RES_INVALID_VALUE, 10);
      }
      out->number = p.value60;
      out->dataType = p.dataType72;
      out->length = p.length76;
      out->offset = p.value78;
      out->bit = p.byte80;
    }
    out->kind = 4;
  }
  return c.end(RES_OK, 25);
}

// Finds the slot as forceGet does and sets state 3 on the slot object, not on the parameter. Here
// a missing slot is a failure, kNoForceSlot, because there is nothing to set the state on.
std::uint64_t forceModify(bool value, std::uint64_t object, std::uint16_t t) {
  Call c(value ? kForceValueModify : kForceActiveModify, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint16_t kind = kindOf(object);
  if (kind == OK_CHART) {
    std::uint64_t body = 0;
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &body); failed(r)) return c.callee(r, 3);
    if (kindOf(body) != OK_SFC_BODY) return c.fail(RES_INVALID_VALUE, 4);
    object = body;
  } else if (!isAnyOf(kind, {OK_PARA, OK_PARA_TYPE, OK_PRIM_EXPR, OK_AS_TASK, OK_GLOBAL_VAR, OK_PROC_GROUP})) {
    return c.fail(RES_WRONG_KIND, 5);
  }
  if (std::uint64_t w = familyCheck(c, object, 6, 7)) return w;
  // Of the kinds let through above, those other than OK_PARA end here, charts included. A global
  // variable on a Y5 CPU gets RES_INVALID_VALUE at 25 and on another family RES_WRONG_CPU_FAMILY
  // at 7, while a kind outside the list has already got RES_WRONG_KIND at 5.
  if (kindOf(object) != OK_PARA) return c.fail(RES_INVALID_VALUE, 25);
  SrvMappingResults m{};
  if (std::uint64_t w = mappingOf(c, object, 1, 10, &m)) return w;
  const std::uint64_t slot = value ? m.part.para.compiledB : m.part.para.compiledA;
  if (!m.mapped || slot == 0) return c.fail(kNoForceSlot, 20);
  if (std::uint64_t r = srv_StatesSet(c.t(), slot, 3); failed(r)) return c.callee(r, 15);
  return c.end(RES_OK, 100);
}

// ---- CPU, SFC and sequence resources ---------------------------------------------------

void refAt(const SrvMappingResults& m, std::size_t objectAt, std::size_t numberAt, OutY5ResrcRef* ref) {
  // The offsets count bytes from the start of the mapping results, and both fields must lie inside
  // that struct with the widths OutY5ResrcRef gives them. memcpy puts no demand on alignment or on
  // the type stored there.
  const auto* b = reinterpret_cast<const std::uint8_t*>(&m);
  std::memcpy(&ref->object, b + objectAt, sizeof ref->object);
  std::memcpy(&ref->number, b + numberAt, sizeof ref->number);
}

}  // namespace

extern "C" {

TALVEX_API TvResult tst_Y5ForceValueResrcGet(TvObjectId para, OutY5TestResrc* resource, TvTransaction t) {
  return forceGet(true, para, resource, t);
}

TALVEX_API TvResult tst_Y5ForceActiveResrcGet(TvObjectId para, OutY5TestResrc* resource, TvTransaction t) {
  return forceGet(false, para, resource, t);
}

TALVEX_API TvResult tst_Y5ForceValueResrcModify(TvObjectId para, TvTransaction t) { return forceModify(true, para, t); }

TALVEX_API TvResult tst_Y5ForceActiveResrcModify(TvObjectId para, TvTransaction t) {
  return forceModify(false, para, t);
}

TALVEX_API TvResult tst_Y5CpuResrcGet(TvObjectId cpu, OutY5CpuTestResrc* resource, TvTransaction t) {
  if (resource) std::memset(resource, 0, sizeof *resource);
  Call c(kCpu, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!resource) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_WRONG_KIND, 4);
  std::uint64_t program = 0;
  // The number range is taken from the program's mapping, so the family and the mapping are asked
  // for the program and not for the CPU id the caller passed.
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 2);
  if (std::uint64_t w = familyCheck(c, program, 5, 6)) return w;
  SrvMappingResults m{};
  if (std::uint64_t w = mappingOf(c, program, 0, 7, &m)) return w;
  resource->number = m.part.program.rangeLow;
  resource->kind = 6;
  resource->number2 = m.part.program.rangeHigh;
  return c.end(RES_OK, 8);
}

TALVEX_API TvResult tst_Y5SfcResrcGet(TvObjectId chart, OutY5SfcTestResrc* resources, TvTransaction t) {
  if (resources) std::memset(resources, 0, sizeof *resources);
  Call c(kSfc, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!resources) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (kindOf(chart) != OK_CHART) return c.fail(RES_NOT_CHART, 2);
  std::uint64_t body = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &body); failed(r)) return c.callee(r, 3);
  if (kindOf(body) != OK_SFC_BODY) return c.fail(RES_NOT_CHART, 4);
  if (std::uint64_t w = familyCheck(c, body, 5, 6)) return w;
  SrvMappingResults m{};
  if (std::uint64_t w = mappingOf(c, body, 0, 7, &m)) return w;
  // Offsets of object and number for the four references. For i = 1 the object is copied from byte
  // 24 and the number from byte 32. The gap between the two is 12, 8, 8 and 12 bytes, so the
  // offsets cannot be worked out with a fixed step.
  const std::size_t pairs[4][2] = {{8, 20}, {24, 32}, {40, 48}, {56, 68}};
  for (int i = 0; i < 4; ++i) refAt(m, pairs[i][0], pairs[i][1], &resources->resources[i]);
  return c.end(RES_OK, 8);
}

TALVEX_API TvResult tst_Y5SfcResrcGetV6_0(TvObjectId object, OutY5ResrcRef* resource, TvTransaction t) {
  if (resource) std::memset(resource, 0, sizeof *resource);
  Call c(kSfcV6, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!resource) return c.fail(RES_INVALID_VALUE, kNullAt);
  const std::uint16_t kind = kindOf(object);
  if (kind == OK_CHART) {
    std::uint64_t body = 0;
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), object, &body); failed(r)) return c.callee(r, 2);
    if (kindOf(body) != OK_SFC_BODY) return c.fail(RES_NOT_CHART, 3);
    object = body;
  } else if (kind != OK_BLOCK) {
    return c.fail(RES_NOT_CHART, 4);
  }
  if (std::uint64_t w = familyCheck(c, object, 5, 6)) return w;
  SrvMappingResults m{};
  if (std::uint64_t w = mappingOf(c, object, 0, 7, &m)) return w;
  // kind is still that of the id the caller passed, although object may be the SFC body by now. A
  // block has its reference at 8 and 16, a chart's body at 24 and 32, the pair tst_Y5SfcResrcGet
  // returns as resources[1].
  if (kind == OK_BLOCK)
    refAt(m, 8, 16, resource);
  else
    refAt(m, 24, 32, resource);
  return c.end(RES_OK, 9);
}

TALVEX_API TvResult tst_Y5SeqResrcGet(TvObjectId sequence, OutY5ResrcRef* resource, TvTransaction t) {
  if (resource) std::memset(resource, 0, sizeof *resource);
  Call c(kSeq, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!resource) return c.fail(RES_INVALID_VALUE, kNullAt);
  std::uint64_t object = sequence;
  const std::uint16_t kind = kindOf(sequence);
  if (kind == OK_S_SEQ) {
    // A main step sequence stands for its SFC body.
    std::uint64_t parent = 0;
    std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_ELEMENT, sequence, &parent);
    // A sequence without a parent, or with parent 0, counts as bad input and is sorted out before
    // other link errors, which go on as the store reported them.
    if (errorId(r) == TMS_NO_PARENT || (!failed(r) && parent == 0)) return c.fail(RES_INVALID_VALUE, 3);
    if (failed(r)) return c.callee(r, 4);
    if (kindOf(parent) != OK_SFC_BODY) return c.fail(RES_INVALID_VALUE, 2);
    object = parent;
  } else if (kind != OK_SEQ) {
    return c.fail(RES_NOT_SEQ, 5);
  }
  if (std::uint64_t w = familyCheck(c, object, 6, 7)) return w;
  SrvMappingResults m{};
  if (std::uint64_t w = mappingOf(c, object, 0, 8, &m)) return w;
  // For a main step sequence the mapping is that of the SFC body, and 8 and 20 are the pair
  // tst_Y5SfcResrcGet returns as resources[0]. An OK_SEQ has its number at 16.
  refAt(m, 8, kind == OK_SEQ ? 16 : 20, resource);
  return c.end(RES_OK, 10);
}

}  // extern "C"

}  // namespace talvex::tst::force_resources
