// The EM parameter types behind block parameters: which parameters carry one,
// the EM parameter type a parameter carries, the filters over EM parameter
// types that the control-object tools use, and the names of their kinds.
#include "quassel.h"
#include "morrin/control/em.h"

#include <cstring>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/em_binding.h"
#include "records/em_para_type.h"
#include "records/para.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t { F_PARA_EM_TYPE = 0xE7100, F_VAR_TYPE_NAME };

// The EM parameter type whose first value (role 1) a parameter carries; 0 when
// it carries none.
std::uint32_t emParaTypeOfPara(std::uint16_t t, std::uint64_t para, std::uint64_t* emParaType) {
  *emParaType = 0;
  const void* p = nullptr;
  if (std::uint32_t e = readRec(t, para, OK_PARA, rec::para::kSize, &p)) return e;
  std::uint64_t binding = 0;
  std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_EM_BLOCK_PARA, rec::para::paraTypeId.get(p), &binding));
  if (e) return isNone(e) ? 0 : e;
  const void* b = nullptr;
  if (std::uint32_t re = readRec(t, binding, OK_EM_BINDING, rec::em_binding::kSize, &b)) return re;
  if (rec::em_binding::role.get(b) != 1) return 0;
  std::uint64_t owner = 0;
  if (std::uint32_t pe = parentGet(t, LK_EM_BLOCK_PARA, binding, &owner)) return pe;
  *emParaType = owner;
  return 0;
}

// A filter over the kind byte of an EM parameter type; other objects are
// skipped.
template <typename Take>
std::int32_t emKindFilter(std::uint16_t t, std::uint64_t id, Take take) {
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return filterAnswer(e, false);
  if (k != OK_EM_PARA_TYPE) return TMS_FILTER_SKIP;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, id, OK_EM_PARA_TYPE, rec::em_para_type::kSize, &r)) return filterAnswer(e, false);
  return filterAnswer(0, take(rec::em_para_type::paraKind.get(r)));
}

}  // namespace

extern "C" {

int32_t srv_SelectParasWithEmParaType(uint16_t t, uint64_t id) {
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return filterAnswer(e, false);
  if (k != OK_PARA) return TMS_FILTER_SKIP;
  std::uint64_t emParaType = 0;
  std::uint32_t e = emParaTypeOfPara(t, id, &emParaType);
  return filterAnswer(e, emParaType != 0);
}

// A block parameter answers the EM parameter type whose first value it carries
// (SRV_EM_PARA_NONE when none); a parameter type answers the EM parameter type
// its binding hangs under.
uint64_t srv_ParaEmParaTypeIdGet(uint16_t t, uint64_t para, uint64_t* emParaType) {
  MORRIN_INJECT("srv_ParaEmParaTypeIdGet", F_PARA_EM_TYPE);
  if (!emParaType) return answer(TMS_BAD_ARGUMENT, F_PARA_EM_TYPE);
  *emParaType = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(para, &k)) return answer(e, F_PARA_EM_TYPE);
  if (k == OK_PARA_TYPE) {
    std::uint64_t binding = 0;
    if (std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_EM_BLOCK_PARA, para, &binding)))
      return answer(e, F_PARA_EM_TYPE);
    if (kindOf(binding) != OK_EM_BINDING) return answer(RES_DB_INCONSISTENT, F_PARA_EM_TYPE);
    std::uint64_t em = 0;
    if (std::uint32_t e = parentGet(t, LK_EM_BLOCK_PARA, binding, &em)) return answer(e, F_PARA_EM_TYPE);
    if (kindOf(em) != OK_EM_PARA_TYPE) return answer(RES_DB_INCONSISTENT, F_PARA_EM_TYPE);
    *emParaType = em;
    return 0;
  }
  if (k != OK_PARA) return answer(k == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_PARA_EM_TYPE);
  if (std::uint32_t e = emParaTypeOfPara(t, para, emParaType)) return answer(e, F_PARA_EM_TYPE);
  if (!*emParaType) return answer(SRV_EM_PARA_NONE, F_PARA_EM_TYPE);
  return 0;
}

int32_t srv_FilterEmBlocks(uint16_t t, uint64_t id) {
  return emKindFilter(t, id, [](std::uint8_t kind) { return kind != EPK_BLOCK; });
}

int32_t srv_FilterEmVartypeCommon(uint16_t t, uint64_t id) {
  return emKindFilter(t, id, [](std::uint8_t kind) { return kind >= EPK_SETPOINT && kind <= EPK_EM_PARAMETER_LAST; });
}

uint64_t srv_EmVarTypeConvertToString(uint16_t t, int32_t code, char* name) {
  MORRIN_INJECT("srv_EmVarTypeConvertToString", F_VAR_TYPE_NAME);
  (void)t;
  if (!name) return answer(TMS_BAD_ARGUMENT, F_VAR_TYPE_NAME);
  std::memset(name, 0, SRV_EM_VAR_TYPE_NAME_SIZE);
  static const char* const kNames[] = {"CONTROL_STRATEGY", "SETPOINT",      "EM_PARAMETER_1", "EM_PARAMETER_2",
                                       "EM_PARAMETER_3",   "EM_PARAMETER_4", "TIMER",          "OP_TEXT",
                                       "POSITION_TEXT",    "BLOCK"};
  if (code < EPK_CONTROL_STRATEGY || code > EPK_BLOCK) return answer(RES_INVALID_VALUE, F_VAR_TYPE_NAME);
  const char* text = kNames[code - 1];
  std::memcpy(name, text, std::strlen(text));
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
