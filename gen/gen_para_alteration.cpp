// The alteration flags of the parameters of a block for a difference
// generation: per parameter its alteration summary with its name, type,
// mapping, resource and connections.
#include <talvex/gen_program.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cctype>
#include <cstring>

#include <morrin.h>
#include <morrin/params/connections.h>
#include <morrin/client/exchange.h>
#include <morrin/core/filters.h>
#include <morrin/generation/gen_calls.h>
#include <morrin/params/para_info.h>
#include <morrin/blocks/types.h>
#include <morrin/params/values.h>
#include <morrin/generation/y5_elements.h>
#include <morrin/generation/y5_walks.h>
#include <quassel.h>
#include <records/para.h>
#include <records/para_type.h>

#include "gen_alteration.h"
#include "gen_calls.h"
#include "gen_walks.h"
#include "gl_error.h"

namespace talvex::gen::para_alteration {
namespace {

using gen::copyResource;
using gen::deliveredType;
using gen::ResourceCopy;

// Walks the parameters of a block, delivering one per call with its alteration summary and
// details. The walk's position lies in a per-thread cursor that MODE_FIRST resets and MODE_NEXT
// continues. The output is zeroed first and then filled step by step, so a failure can leave the
// earlier fields set. The order of steps matters: ioKind and mapped must be in place before
// paraResource, which reads the one and may clear the other.
constexpr std::int32_t kParaAlterationFlagsGet = 0x20456;
constexpr std::uint16_t kBadArgumentAt = 90;
// Room for 256 characters and the closing zero.
constexpr std::size_t kValueText = 257;

// The flag separates a zeroed cursor that was never used from a running walk, which the bytes
// alone could not show.
struct Cursor {
  bool started = false;
  alignas(8) std::uint8_t bytes[16] = {};
};
// One walk per thread: MODE_FIRST for a second block discards the position in the first.
alignas(8) thread_local Cursor g_paraAlterations;

// The decimal integer at the start of a text (white space skipped, an
// optional sign; reading stops at the first non-digit; no digits give 0),
// kept to its low 16 bits.
std::uint16_t leadingInteger(const char* text) {
  const char* p = text;
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  std::uint32_t value = 0;
  // Unsigned arithmetic wraps without undefined behaviour on long digit runs, and the low 16 bits
  // stay right because 65536 divides 2^32: "70000" gives 4464.
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<std::uint32_t>(*p - '0');
  // Negative numbers come out in two's complement, so "-12" gives 65524.
  return static_cast<std::uint16_t>(negative ? 0u - value : value);
}

// The integer value of the root of the chain of passed-on inputs of a
// parameter: the root's own value (flags bit 2), its type's (bit 1) or none.
std::uint64_t numberValue(Call& c, std::uint64_t para, std::uint16_t* value) {
  const std::uint16_t t = c.t();
  *value = 0;
  std::uint64_t root = 0;
  if (std::uint64_t r = srv_RootIdOfPassedOnInVarOrInOutVarGet(t, para, &root); failed(r)) return c.callee(r, 6);
  const void* rr = nullptr;
  if (std::uint64_t r = tms_ObjectRead(t, root, &rr); failed(r)) return c.callee(r, 7);
  // A root that is not a parameter, or whose record is too short, is not an error; the value stays
  // 0.
  if (kindOf(root) != OK_PARA || !recordHolds(root, rec::para::paraTypeId.end())) return 0;
  const std::uint8_t flags = rec::para::flags.get(rr);
  std::uint64_t valueObject = 0;
  // The root's own value wins over the type's: flags 3 and 2 read the root, 1 reads the type, and
  // 0 leaves no value.
  if (flags & 0x02) valueObject = root;
  else if (flags & 0x01) valueObject = rec::para::paraTypeId.get(rr);
  if (!valueObject) return 0;
  char text[kValueText] = {};
  if (std::uint64_t r = srv_ValueGet(t, valueObject, text, 0, 0); failed(r)) return c.callee(r, 8);
  text[kValueText - 1] = 0;
  *value = leadingInteger(text);
  return 0;
}

// The server's resource of the parameter into out (resourcePresent 0 when it
// has none); a resource that lies with the connection source is taken from
// there.
std::uint64_t paraResource(Call& c, std::uint64_t block, std::uint64_t para, OutY5ParaAlterationFlags* out) {
  const std::uint16_t t = c.t();
  alignas(8) std::uint8_t q[SRV_Y5_RESOURCE_SIZE] = {};
  out->resourcePresent = 1;
  std::uint64_t r = srv_Y5ResourceGet(t, para, q, 1);
  if (errorId(r) == SRV_NO_Y5_RESOURCE) {
    out->resourcePresent = 0;
    return 0;
  }
  if (failed(r)) return c.callee(r, 16);
  std::int32_t head = 0, form = 0, marker = 0;
  // The buffer is read at fixed offsets, which must agree with the layout srv_Y5ResourceGet fills;
  // memcpy avoids reading typed fields through a byte buffer.
  std::memcpy(&head, q, 4);
  std::memcpy(&form, q + 264, 4);
  std::memcpy(&marker, q + 268, 4);
  // This combination sends the search to the connection source. From here on the parameter counts
  // as unmapped, even if the caller had set mapped to 1.
  if (head == 0 && form == 1 && marker == 35) {
    out->mapped = 0;
    std::uint8_t state[16] = {};
    std::uint64_t source = 0;
    std::int32_t type = 0, kind = 0;
    r = srv_ConnectSourcesGet(t, MODE_FIRST, para, srv_FilterTextualRefs, state, &source, &type, &kind);
    const std::uint32_t e = errorId(r);
    if (e == SRV_NO_CONNECTION) {
      out->resourcePresent = 0;
      return 0;
    }
    // SRV_LAST_CONNECTION still delivers a source, as when there is just one connection, so it is
    // accepted like 0.
    if (e != 0 && e != SRV_LAST_CONNECTION) return c.callee(r, 12);
    // Cleared so that nothing of the parameter's own resource can remain beside what the source
    // delivers.
    std::memset(q, 0, sizeof q);
    r = srv_Y5ResourceGet(t, source, q, 1);
    if (errorId(r) == SRV_NO_Y5_RESOURCE) {
      out->resourcePresent = 0;
      return 0;
    }
    if (failed(r)) return c.callee(r, 11);
    std::uint64_t owner = 0;
    std::memcpy(&form, q + 264, 4);
    std::memcpy(&owner, q + 272, 8);
    // The source's resource names this same parameter as owner, so following it would lead back to
    // the start; it is reported as no resource.
    if (form == 1 && owner == para) {
      out->resourcePresent = 0;
      return 0;
    }
  }
  ResourceCopy how;
  how.form1 = how.form2 = true;
  // Values of ioKind outside 1 to 3 become access kind 0. The caller must have stored ioKind
  // already, or this would be 0 for every parameter.
  how.accessKind = out->ioKind >= 1 && out->ioKind <= 3 ? out->ioKind : 0;
  how.deltaObject = block;
  how.wrongFormAt = 15;
  how.deltaNoAt = 13;
  how.deltaFailAt = 14;
  return copyResource(c, q, &out->resource, how);
}

// A predicate of the server asked directly: 1 taken, 0 not; a failure at at.
std::uint64_t predicate(Call& c, std::int32_t (*select)(std::uint16_t, std::uint64_t), std::uint64_t para,
                        std::int32_t* answer, std::uint16_t at) {
  // A negative answer is a negated error code: -5 becomes a result with code 5, which callee then
  // records. Zero and positive answers become 0 and 1.
  const std::int32_t f = select(c.t(), para);
  if (f < 0) {
    std::uint64_t w = 0;
    rms_ResultSet(static_cast<std::uint32_t>(-f), 0, 0, &w);
    return c.callee(w, at);
  }
  *answer = f ? 1 : 0;
  return 0;
}

std::uint64_t paraAlterationFlags(Call& c, std::int32_t mode, std::uint64_t block, std::uint64_t* paraOut,
                                  OutY5ParaAlterationFlags* out) {
  const std::uint16_t t = c.t();
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_NOT_BLOCK, 2);
  Cursor& cursor = g_paraAlterations;
  if (mode == MODE_FIRST) {
    cursor = Cursor{};
    cursor.started = true;
  } else if (!cursor.started) {
    // MODE_NEXT before a first MODE_FIRST on this thread has no position to continue from.
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  }
  std::uint64_t para = 0;
  std::uint64_t r = tms_PcLinkNextWithFilter(t, mode, LK_CONTENT, block, srv_NoFilter, cursor.bytes, &para);
  const std::uint32_t e = errorId(r);
  // An empty block and a walk run to its end both finish here, before *paraOut is written.
  if (e == TMS_LINK_NONE || e == TMS_LINK_END_FILTERED) return c.end(RES_NO_ITEM, 20);
  if (!gen::isChild(e)) return c.callee(r, 21);
  const bool last = e == TMS_LINK_LAST;
  *paraOut = para;
  gen::ObjectAlteration alteration{};
  std::uint64_t w = gen::gen_ObjectAlterationGet(t, para, 0, &alteration);
  // The summary is copied to the start of out, so OutY5ParaAlterationFlags must begin with the
  // layout of ObjectAlteration. The copy comes before the failure test, so a failing call still
  // delivers what was filled in.
  std::memcpy(out, &alteration, sizeof alteration);
  if (failed(w)) return c.callee(w, 3);
  const void* p = nullptr;
  if (std::uint64_t x = recordRead(t, para, OK_PARA, rec::para::paraTypeId.end(), &p); failed(x))
    return c.callee(x, 4);
  const std::uint64_t typeId = rec::para::paraTypeId.get(p);
  std::int32_t inverted = 0;
  if (std::uint64_t x = srv_AttrGet(t, para, "inverted", &inverted); failed(x)) {
    // A parameter without the attribute counts as not inverted; other failures end the call.
    if (errorId(x) != SRV_ATTR_ABSENT) return c.callee(x, 9);
    inverted = 0;
  }
  out->inverted = inverted;
  const void* type = nullptr;
  if (std::uint64_t x = recordRead(t, typeId, OK_PARA_TYPE, rec::para_type::dataType.end(), &type); failed(x))
    return c.callee(x, 5);
  out->ioKind = rec::para_type::direction.get(type);
  const std::uint16_t dataType = rec::para_type::dataType.get(type);
  out->dataType = deliveredType(dataType);
  // The number is fetched for data types 49 to 52; for the others it stays 0 from the initial
  // clearing.
  if (dataType >= 49 && dataType <= 52)
    if (std::uint64_t x = numberValue(c, para, &out->numberValue)) return x;
  char name[SRV_PARA_NAME_MAX + 1] = {};
  if (std::uint64_t x = srv_ParaNameGet(t, para, name); failed(x)) return c.callee(x, 9);
  // Copies the full field width, not up to the terminator, so the local buffer must be at least as
  // large as the field; the zeroed rest clears the tail.
  std::memcpy(out->name, name, sizeof out->name);
  SrvMappingResults mr;
  {
    alignas(8) std::uint8_t buffer[SRV_MAPPING_RESULTS_SIZE] = {};
    if (std::uint64_t x = srv_MappingResultsGet(t, para, buffer, 0); failed(x)) return c.callee(x, 10);
    // The server fills a buffer of its own stated size, from which the leading part that
    // SrvMappingResults describes is taken.
    std::memcpy(&mr, buffer, sizeof mr);
  }
  out->mapped = mr.mapped && mr.mappedObjectId ? 1 : 0;
  if (std::uint64_t x = paraResource(c, block, para, out)) return x;
  if (std::uint64_t x = predicate(c, srv_SelectWithGlobVarConnectedOutVars, para, &out->globalVarConnectedOut, 17))
    return x;
  if (std::uint64_t x = predicate(c, srv_SelectConnectedInVars, para, &out->connectedIn, 18)) return x;
  // The last parameter is delivered complete with RES_LAST_ITEM, so a caller must use it before
  // ending its loop.
  return c.end(last ? RES_LAST_ITEM : RES_OK, 19);
}

}  // namespace

extern "C" {

TALVEX_API uint64_t gen_Y5ParaAlterationFlagsGet(int32_t mode, uint64_t block, uint64_t* para,
                                                 OutY5ParaAlterationFlags* out, uint16_t t) {
  // Done before the Call opens, so a call that cannot begin or has bad arguments also leaves zeros
  // in out; *para is not touched then.
  if (out) std::memset(out, 0, sizeof *out);
  Call c(kParaAlterationFlagsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!out || !para || (mode != MODE_FIRST && mode != MODE_NEXT))
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return paraAlterationFlags(c, mode, block, para, out);
}

}  // extern "C"

}  // namespace talvex::gen::para_alteration
