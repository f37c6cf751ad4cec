// What the Q2 generator's parameter and signal readers ask of the server:
// filters over parameters, a global variable's operand, the online form of an
// operand area.
#include "morrin/generation/y5_elements.h"
#include "morrin/q2/q2_pins.h"
#include "morrin/client/exchange.h"
#include "morrin/core/connection_reads.h"
#include "morrin/core/conn_types.h"

#include <cstring>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/operand_object.h"
#include "records/para.h"
#include "records/para_type.h"

namespace talvex::morrin {
namespace {

// Filters answer through filterAnswer with an error and a verdict, while the two functions
// returning uint64_t answer under these ids, the second being 0xED421. The filters take a
// parameter's facts from paraFacts and, where a connection decides, follow it with sourceOf or a
// walk over the sinks.
enum : std::int32_t { F_OPERAND_GET = 0xED420, F_OP_AREA };

// The facts the filters test about a parameter: its direction, its flag
// byte and its owner's kind. false (facts untouched) for another object.
struct Q2PinsParaFacts {
  std::uint8_t direction = 0;
  std::uint8_t flags = 0;
  std::uint16_t ownerKind = 0;
};
// isPara turns true only after every look-up has succeeded, so a caller must test it before using
// the facts: a failure half-way can leave flags or direction already filled in.
std::uint32_t paraFacts(std::uint16_t t, std::uint64_t id, Q2PinsParaFacts* f, bool* isPara) {
  *isPara = false;
  std::uint16_t k = 0;
  if (std::uint32_t e = kindGet(id, &k)) return e;
  // Another kind of object is no error: the filters get 0 with isPara still false and simply do
  // not take it.
  if (k != OK_PARA) return 0;
  const void* p = nullptr;
  if (std::uint32_t e = readRec(t, id, OK_PARA, rec::para::kSize, &p)) return e;
  f->flags = rec::para::flags.get(p);
  const void* pt = nullptr;
  if (std::uint32_t e = readRec(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, rec::para_type::direction.end(), &pt))
    return e;
  f->direction = rec::para_type::direction.get(pt);
  std::uint64_t owner = 0;
  if (std::uint32_t e = parentGet(t, LK_CONTENT, id, &owner)) return e;
  // Without an owner, ownerKind keeps its initial 0 and the parameter is still reported as one.
  if (owner)
    if (std::uint32_t e = kindGet(owner, &f->ownerKind)) return e;
  *isPara = true;
  return 0;
}

// The source feeding a parameter (0 when none) and the source's owner kind.
std::uint32_t sourceOf(std::uint16_t t, std::uint64_t para, std::uint64_t* source, std::uint16_t* kind,
                       std::uint16_t* ownerKind) {
  *source = 0;
  *kind = 0;
  *ownerKind = 0;
  alignas(8) std::uint8_t state[16] = {};
  std::int32_t type = 0, sourceKind = 0;
  // Only the first source is asked for, with a fresh zeroed state, so further sources of the same
  // parameter play no part in the filters.
  std::uint32_t e = eid(srv_ConnectSourcesGet(t, MODE_FIRST, para, srv_FilterTextualRefs, state, source, &type,
                                             &sourceKind));
  // An unconnected parameter is a normal answer, told to the caller by source 0 and return 0.
  if (e == SRV_NO_CONNECTION || e == SRV_NO_CONNECTION_ENDS) {
    *source = 0;
    return 0;
  }
  // SRV_LAST_CONNECTION still delivers a source, so it counts as success here.
  if (e && e != SRV_LAST_CONNECTION) return e;
  if (std::uint32_t x = kindGet(*source, kind)) return x;
  if (*kind == OK_PARA) {
    std::uint64_t owner = 0;
    if (std::uint32_t x = parentGet(t, LK_CONTENT, *source, &owner)) return x;
    if (owner)
      if (std::uint32_t x = kindGet(owner, ownerKind)) return x;
  }
  return 0;
}

// Direction 3 passes both this test and outward; 1 passes only here and 2 only there.
bool inward(std::uint8_t direction) { return direction == 1 || direction == 3; }
bool outward(std::uint8_t direction) { return direction == 2 || direction == 3; }

}  // namespace

extern "C" {

// Also serves as the sink filter in srv_SelectPassedOnOutVars, so a change here changes which
// outputs count as passed on.
int32_t srv_SelectJixInterfaceVars(uint16_t t, uint64_t id) {
  Q2PinsParaFacts f;
  bool para = false;
  std::uint32_t e = paraFacts(t, id, &f, &para);
  return filterAnswer(e, para && f.ownerKind == OK_JIX_BODY);
}

int32_t srv_SelectJixInterfaceVarsWithMappingResults(uint16_t t, uint64_t id) {
  Q2PinsParaFacts f;
  bool para = false;
  std::uint32_t e = paraFacts(t, id, &f, &para);
  bool take = false;
  if (!e && para && f.ownerKind == OK_JIX_BODY) {
    std::vector<std::uint64_t> maps;
    // One child over LK_RESOURCE_OWNER is enough; its kind is not looked at.
    e = childrenGet(t, LK_RESOURCE_OWNER, id, &maps);
    take = !maps.empty();
  }
  return filterAnswer(e, take);
}

int32_t srv_FilterWithOutVarsConnectedFunctionInVars(uint16_t t, uint64_t id) {
  Q2PinsParaFacts f;
  bool para = false;
  std::uint32_t e = paraFacts(t, id, &f, &para);
  // Directions 2 and 3 pass whatever the flags. Direction 1 needs bit 0x04: flags 0x05 pass, flags
  // 0x03 do not.
  return filterAnswer(e, para && (outward(f.direction) || (f.direction == 1 && (f.flags & 0x04))));
}

int32_t srv_SelectWithGlobVarConnectedInVars(uint16_t t, uint64_t id) {
  Q2PinsParaFacts f;
  bool para = false;
  std::uint32_t e = paraFacts(t, id, &f, &para);
  bool take = false;
  if (!e && para && inward(f.direction)) {
    std::uint64_t root = 0, source = 0;
    std::uint16_t kind = 0, ownerKind = 0;
    // The source is sought at the root of the passed-on chain, not at id, so an input that gets
    // the variable through outer parameters is taken too.
    e = eid(srv_RootIdOfPassedOnInVarOrInOutVarGet(t, id, &root));
    if (!e) e = sourceOf(t, root, &source, &kind, &ownerKind);
    take = !e && kind == OK_GLOBAL_VAR;
  }
  return filterAnswer(e, take);
}

int32_t srv_SelectPassedOnInVars(uint16_t t, uint64_t id) {
  Q2PinsParaFacts f;
  bool para = false;
  std::uint32_t e = paraFacts(t, id, &f, &para);
  bool take = false;
  if (!e && para && f.ownerKind == OK_BLOCK && inward(f.direction)) {
    std::uint64_t source = 0;
    std::uint16_t kind = 0, ownerKind = 0;
    // Here the source of id itself counts, without the walk to the root: it must be a parameter
    // directly owned by a JIX body.
    e = sourceOf(t, id, &source, &kind, &ownerKind);
    take = !e && kind == OK_PARA && ownerKind == OK_JIX_BODY;
  }
  return filterAnswer(e, take);
}

int32_t srv_SelectPassedOnOutVars(uint16_t t, uint64_t id) {
  Q2PinsParaFacts f;
  bool para = false;
  std::uint32_t e = paraFacts(t, id, &f, &para);
  bool take = false;
  if (!e && para && f.ownerKind == OK_BLOCK && outward(f.direction)) {
    // Carries the position of the walk from one srv_ConnectSinksGet call to the next, so it is
    // zeroed once, outside the loop.
    alignas(8) std::uint8_t state[16] = {};
    std::uint64_t sink = 0;
    std::int32_t type = 0, sinkKind = 0;
    for (std::int32_t mode = MODE_FIRST; !take; mode = MODE_NEXT) {
      std::uint32_t x = eid(srv_ConnectSinksGet(t, mode, id, srv_SelectJixInterfaceVars, state, &sink, &type,
                                                &sinkKind, 0));
      if (x == SRV_NO_CONNECTION || x == SRV_NO_CONNECTION_ENDS) break;
      if (x && x != SRV_LAST_CONNECTION) {
        e = x;
        break;
      }
      // Tested before the check for the last connection, because that answer also brings a sink
      // that may be the one sought.
      take = sinkKind == OK_PARA;
      if (x == SRV_LAST_CONNECTION) break;
    }
  }
  return filterAnswer(e, take);
}

uint64_t srv_OperandGet(uint16_t t, uint64_t variable, uint64_t* operand, void* record) {
  MORRIN_INJECT("srv_OperandGet", F_OPERAND_GET);
  if (!operand || !record) return answer(TMS_BAD_ARGUMENT, F_OPERAND_GET);
  *operand = 0;
  // Cleared before the variable is looked at, so each later failure leaves operand 0 and a zeroed
  // record. The caller's buffer must hold SRV_OPERAND_RECORD_SIZE bytes.
  std::memset(record, 0, SRV_OPERAND_RECORD_SIZE);
  std::uint16_t k = 0;
  if (std::uint32_t e = kindGet(variable, &k)) return answer(e, F_OPERAND_GET);
  if (k != OK_GLOBAL_VAR) return answer(k == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_OPERAND_GET);
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_RESOURCE_OWNER, variable, &children)) return answer(e, F_OPERAND_GET);
  for (std::uint64_t child : children) {
    std::uint16_t ck = 0;
    if (std::uint32_t e = kindGet(child, &ck)) return answer(e, F_OPERAND_GET);
    // Children of other kinds are passed over, and the first operand object found is the answer.
    if (ck != OK_Y5_OPERAND) continue;
    namespace oo = rec::operand_object;
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, child, OK_Y5_OPERAND, oo::kSize, &r)) return answer(e, F_OPERAND_GET);
    auto* out = static_cast<std::uint8_t*>(record);
    const std::int32_t area = oo::area.get(r);
    const std::uint16_t w1 = oo::areaWord1.get(r), w2 = oo::areaWord2.get(r);
    const std::uint8_t b1 = oo::areaByte1.get(r);
    // The record is packed by byte offset: area at 0 to 3, the two words at 4 and 6, the byte at
    // 8. Later bytes stay zero, and memcpy asks no alignment of the caller's buffer.
    std::memcpy(out, &area, 4);
    std::memcpy(out + 4, &w1, 2);
    std::memcpy(out + 6, &w2, 2);
    out[8] = b1;
    *operand = child;
    return 0;
  }
  return answer(TMS_KEY_NOT_FOUND, F_OPERAND_GET);
}

uint64_t srv_Y5DbOpAreaToY5OmaOpArea(uint16_t t, int32_t area, int32_t* online) {
  MORRIN_INJECT("srv_Y5DbOpAreaToY5OmaOpArea", F_OP_AREA);
  (void)t;
  if (!online) return answer(TMS_BAD_ARGUMENT, F_OP_AREA);
  *online = 0;
  // Areas 0 to 12 are accepted. 0 stays 0, 1 becomes 0x81 and 12 becomes 0x8C; 13 or a negative
  // area is refused with online left at 0.
  if (area < 0 || area > 12) return answer(RES_INVALID_VALUE, F_OP_AREA);
  *online = area == 0 ? 0 : 0x80 + area;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
