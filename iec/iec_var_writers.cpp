// Single variables added to an IEC function-block or function type at a
// chosen place (inputs, in-outs, outputs), and a variable renamed.
#include <cstring>
#include <type_traits>

#include <records/block_type.h>
#include <records/para_type.h>

#include <morrin/iec/iec.h>
#include <morrin/charts/settings.h>

#include "dots_representative.h"
#include "iec_types.h"

namespace talvex::iec::var_writers {
namespace {

constexpr std::int32_t kInVarTypeWrite = 0x50579;
constexpr std::int32_t kInOutVarTypeWrite = 0x50583;
constexpr std::int32_t kOutVarTypeWrite = 0x5058D;
constexpr std::int32_t kVarTypeUpdate = 0x50596;
constexpr std::uint16_t kBadText = 91;

namespace bt = rec::block_type;
namespace pt = rec::para_type;

// What differs between the three writers.
struct Side {
  std::int32_t fid;
  std::uint8_t direction;  // 1 input, 3 in-out, 2 output
  std::uint16_t tooMany, walkRead, walkOther, length, reread, typeOpen;
};
constexpr Side kIn{kInVarTypeWrite, 1, 35, 0, 0, 37, 71, 72};
constexpr Side kInOut{kInOutVarTypeWrite, 3, 31, 35, 36, 37, 71, 72};
constexpr Side kOut{kOutVarTypeWrite, 2, 31, 37, 38, 39, 70, 71};

constexpr VarAt kVarAt{42, 44, 45, 47, 48, 49, 50, 51, 52, 53, 54, 57, 58, 61, 65};

// Whether a member of this direction ends the walk for the new variable's
// place when the position is the type itself.
bool stopsWalk(const Side& side, std::uint8_t direction) {
  if (side.direction == 2) return direction == 2;
  return direction == 2 || direction == 3;
}

template <typename Var>
std::uint64_t varWrite(const Side& side, std::uint64_t blockType, std::uint64_t position, Var* var,
                       std::uint64_t* newPara, std::uint16_t t) {
  Call c(side.fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!var || !newPara) return c.fail(RES_INVALID_VALUE, kNullAt);
  // 2, 3. A function-block or function type, a position of a kind that can be one.
  std::int32_t iecType = 0;
  std::uint64_t r = srv_IecObjectTypeGet(c.t(), blockType, &iecType);
  if (failed(r)) return c.callee(r, 2);
  if (iecType != IOT_FB_TYPE && iecType != IOT_FUNCTION_TYPE) return c.fail(RES_NOT_BLOCK_TYPE, 3);
  if (!isAnyOf(kindOf(position), {OK_PARA_TYPE, OK_BLOCK_TYPE})) return c.fail(RES_WRONG_POSITION_KIND, 4);
  VarSpec s;
  if (!specFrom(*var, &s) || !listBounded(var->udas) || (var->dataTypeCode == 43 && !structBounded(var->structElements)))
    return c.fail(RES_INVALID_VALUE, kBadText);
  // 4. Time stamp, and a type of the IEC family.
  if (failed(r = srv_TimestampUpdate(c.t(), blockType, 0, 0))) return c.callee(r, 5);
  std::int32_t family = 0;
  if (failed(r = srv_CPUFamilyGet(c.t(), blockType, &family))) return c.callee(r, 7);
  if (family != CF_IEC) return c.fail(RES_NOT_SUPPORTED, 8);
  // 5 to 7. Name, data type, and no member of that name.
  if (Fail f = nameChecked(c.t(), s.set.name, OK_PARA_TYPE, 9, 10, 11); f.any()) return endWith(c, f);
  if (Fail f = dataTypeChecked(c.t(), blockType, s.code, 15, 16); f.any()) return endWith(c, f);
  std::uint64_t checked = 0;
  r = srv_ParaTypeNameCheck(c.t(), s.set.name, blockType, &checked);
  if (errorId(r) == RES_EXISTS) return c.fail(RES_EXISTS, 20);
  if (failed(r)) return c.callee(r, 21);
  // 8. No blocks of the type.
  r = srv_BlockTypeBlockCheck(c.t(), blockType);
  if (errorId(r) == 10) return c.fail(65571, 23);
  if (errorId(r) != 31) return c.callee(r, 24);
  // 9. The position: a member of the type of the same direction, or the type.
  if (kindOf(position) == OK_PARA_TYPE) {
    std::uint64_t parent = 0;
    if (failed(r = tms_PcLinkParentGet(c.t(), LK_TYPE_MEMBER, position, &parent))) return c.callee(r, 25);
    if (parent != blockType) return c.fail(65555, 26);
    const void* p = nullptr;
    if (failed(r = tms_ObjectRead(c.t(), position, &p))) return c.callee(r, 27);
    if (!recordHolds(position, pt::kSize)) return c.fail(RES_DB_INCONSISTENT, 27);
    if (pt::direction.get(p) != side.direction) return c.fail(65555, 28);
  } else if (position != blockType) {
    return c.fail(65555, 29);
  }
  // 10. The type's record: the single-input rule and the limit.
  const void* tr = nullptr;
  if (failed(r = tms_ObjectRead(c.t(), blockType, &tr))) return c.callee(r, 30);
  if (!recordHolds(blockType, bt::kSize)) return c.fail(RES_DB_INCONSISTENT, 30);
  std::uint8_t singleInput = bt::flagC.get(tr);
  if (side.direction == 1 && singleInput && bt::inputs.get(tr) > 0) return c.fail(RES_EXISTS, 31);
  if (bt::paraCount.get(tr) >= 8192) return c.fail(RES_TOO_MANY_PARA_TYPES, side.tooMany);
  // What the counters were before: the server counts its own way on creation.
  std::uint16_t counters[7] = {bt::paraCount.get(tr),     bt::inputs.get(tr),         bt::outputs.get(tr),
                               bt::inOuts.get(tr),        bt::visibleInputs.get(tr),  bt::visibleOutputs.get(tr),
                               bt::visibleInOuts.get(tr)};
  std::uint8_t lengthBytes[2] = {bt::paraTypeLen1.get(tr), bt::paraTypeLen2.get(tr)};
  // 11. The type itself as position: after the last member before the first
  // in-out or output (in-outs) or the first output (outputs).
  std::uint64_t previous = position;
  if (side.direction != 1 && position == blockType) {
    std::uint8_t cursor[16] = {};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t member = 0;
      r = tms_PcLinkNext(c.t(), mode, LK_TYPE_MEMBER, blockType, cursor, &member);
      Got got = linkGot(r);
      if (got == Got::None) break;
      if (got == Got::Failed) return c.callee(r, side.walkOther);
      const void* m = nullptr;
      std::uint64_t read = tms_ObjectRead(c.t(), member, &m);
      if (failed(read)) return c.callee(read, side.walkRead);
      if (!recordHolds(member, pt::kSize)) return c.fail(RES_DB_INCONSISTENT, side.walkRead);
      if (stopsWalk(side, pt::direction.get(m))) break;
      previous = member;
      if (got == Got::Last) break;
    }
  }
  // 12. The record: flags, the visible limit, length and structure kind.
  s.set.paraClass = side.direction;
  if constexpr (std::is_same_v<Var, IecOutVarType>) {
    s.set.flag170 = 1;
    s.set.flag171 = 1;
  } else {
    s.set.flag170 = static_cast<std::uint8_t>(var->paramFlag);
    s.set.flag171 = static_cast<std::uint8_t>(var->linkFlag);
  }
  s.set.mc = iecType == IOT_FB_TYPE ? static_cast<std::uint8_t>(var->mcFlag) : 0;
  s.set.flag173 = side.direction == 1 ? singleInput : 0;
  s.set.flag176 = static_cast<std::uint8_t>(var->visibleFlag);
  s.set.dynamic = static_cast<std::uint8_t>(var->dynamicFlag);
  std::uint32_t visibleSide = side.direction == 2 ? counters[5] : counters[4] + counters[6];
  if (visibleSide >= 160) s.set.flag176 = 0;
  s.udas = var->udas;
  std::uint16_t length = 0;
  if (!lengthOf(s.code, var->length, &length)) return c.fail(RES_STRING_LENGTH_REFUSED, side.length);
  s.set.subType = static_cast<std::int16_t>(length);
  // 13, 14. The parameter type after the position; a STRUCT's data type
  // belongs to the CPU that holds the type.
  std::uint64_t cpu = 0;
  if (s.code == 43) {
    std::uint64_t program = 0;
    if (failed(r = dots_RepresentativeIdGet(c.t(), blockType, 2, &program))) return c.callee(r, 56);
    if (failed(r = srv_RelatedCpuIdGet(c.t(), program, &cpu))) return c.callee(r, 56);
  }
  std::uint64_t para = 0;
  if (Fail f = paraTypeMake(c.t(), blockType, previous, s, VarScope{blockType, cpu, true}, kVarAt, &para); f.any())
    return endWith(c, f);
  *newPara = para;
  // 15. Its "Y5_m_c".
  std::int32_t mc = 0;
  r = srv_AttrGet(c.t(), para, "Y5_m_c", &mc);
  if (failed(r) && errorId(r) != SRV_ATTR_ABSENT) return c.callee(r, 69);
  if (failed(r)) mc = 0;
  // 16. The counters; inputs and in-outs refresh the length bytes, an output
  // leaves them as they were.
  if (side.direction != 2) {
    if (failed(r = srv_ParaTypeLenGet(c.t(), blockType, &lengthBytes[0], &lengthBytes[1]))) return c.callee(r, 70);
  }
  const void* pr = nullptr;
  if (failed(r = tms_ObjectRead(c.t(), para, &pr))) return c.callee(r, side.reread);
  bool visible = pt::visible.get(pr) != 0;
  void* w = nullptr;
  if (failed(r = tms_ObjectWrite(c.t(), blockType, &w))) return c.callee(r, side.typeOpen);
  bt::paraCount.set(w, static_cast<std::uint16_t>(counters[0] + 1));
  const rec::U16* count = side.direction == 1 ? &bt::inputs : side.direction == 3 ? &bt::inOuts : &bt::outputs;
  const rec::U16* shown =
      side.direction == 1 ? &bt::visibleInputs : side.direction == 3 ? &bt::visibleInOuts : &bt::visibleOutputs;
  bt::inputs.set(w, counters[1]);
  bt::outputs.set(w, counters[2]);
  bt::inOuts.set(w, counters[3]);
  bt::visibleInputs.set(w, counters[4]);
  bt::visibleOutputs.set(w, counters[5]);
  bt::visibleInOuts.set(w, counters[6]);
  count->set(w, static_cast<std::uint16_t>(count->get(w) + 1));
  if (visible) shown->set(w, static_cast<std::uint16_t>(shown->get(w) + 1));
  bt::paraTypeLen1.set(w, lengthBytes[0]);
  bt::paraTypeLen2.set(w, lengthBytes[1]);
  // 17. A variable marked "Y5_m_c" marks the type; an unmarked one leaves it.
  if (mc && failed(r = srv_AttrSet(c.t(), blockType, "m_cBlock", "1"))) return c.callee(r, 73);
  return c.end(RES_OK, 81);
}

}  // namespace

extern "C" {

TALVEX_API TvResult iec_InVarTypeWrite(TvObjectId blockType, TvObjectId position, IecInVarType* var,
                                       TvObjectId* newPara, TvTransaction t) {
  return varWrite(kIn, blockType, position, var, newPara, t);
}

TALVEX_API TvResult iec_InOutVarTypeWrite(TvObjectId blockType, TvObjectId position, IecInOutVarType* var,
                                          TvObjectId* newPara, TvTransaction t) {
  return varWrite(kInOut, blockType, position, var, newPara, t);
}

TALVEX_API TvResult iec_OutVarTypeWrite(TvObjectId blockType, TvObjectId position, IecOutVarType* var,
                                        TvObjectId* newPara, TvTransaction t) {
  return varWrite(kOut, blockType, position, var, newPara, t);
}

TALVEX_API TvResult iec_VarTypeUpdate(TvObjectId* varType, char name[IEC_VAR_NAME_SIZE], TvTransaction t) {
  Call c(kVarTypeUpdate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!varType || !name) return c.fail(RES_INVALID_VALUE, kNullAt);
  std::uint64_t id = *varType;
  if (kindOf(id) != OK_PARA_TYPE) return c.fail(RES_NOT_PARA_TYPE, 3);
  std::uint64_t owner = 0;
  std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_TYPE_MEMBER, id, &owner);
  if (failed(r)) return c.callee(r, 5);
  if (kindOf(owner) != OK_BLOCK_TYPE) return c.fail(RES_NOT_PARA_TYPE, 4);
  std::uint64_t resource = 0;
  std::int32_t family = 0;
  if (failed(r = srv_ResrcIdFromNeighbourIdAndCpuFamilyGet(c.t(), id, &resource, &family))) return c.callee(r, 6);
  if (family != CF_IEC) return c.fail(RES_NOT_SUPPORTED, 7);
  if (failed(r = srv_TimestampUpdate(c.t(), id, 0, 0))) return c.callee(r, 8);
  // The caller's name: at most 24 characters, padded in a copy.
  char padded[54];
  if (!padCopy(name, 25, padded, sizeof padded, 24)) return c.fail(RES_INVALID_VALUE, kBadText);
  r = srv_NameCheck(c.t(), padded, OK_PARA_TYPE, owner, 0, 0, 0);
  std::uint32_t e = errorId(r);
  if (e == SRV_NAME_REFUSED_B) return c.fail(SRV_NAME_REFUSED_B, 10);
  if (e == SRV_NAME_TOO_LONG) return c.fail(SRV_NAME_TOO_LONG, 11);
  if (isAnyOf(e, {RES_TEXT_TOO_LONG, 66141, 66142, 66143, 66144})) return c.fail(RES_TEXT_TOO_LONG, 12);
  if (e != 0 && e != 190) return c.callee(r, 13);
  std::uint64_t holder = 0;
  r = srv_ParaTypeIdGet(c.t(), padded, owner, 0, 0, &holder, 0);
  if (!failed(r)) return c.fail(RES_EXISTS, 21);  // also the variable's own name
  if (errorId(r) != SRV_NOT_FOUND) return c.callee(r, 22);
  void* w = nullptr;
  if (failed(r = tms_ObjectWrite(c.t(), id, &w))) return c.callee(r, 30);
  if (!recordHolds(id, pt::kSize)) return c.fail(RES_DB_INCONSISTENT, 30);
  char field[24];
  std::memcpy(field, padded, sizeof field);
  std::memcpy(static_cast<std::uint8_t*>(w) + pt::name.off, field, sizeof field);
  return c.end(RES_OK, 40);
}

}  // extern "C"

}  // namespace talvex::iec::var_writers
