// What the views of a block ask of the server: the filters of the alarm walk
// and of a plug's sinks, and the block a parameter belongs to.
#include "morrin/blocks/views.h"

#include <cstring>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/para.h"
#include "records/para_type.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t { F_VAR_PARENT = 0xE1123 };

// The parameter type record of a parameter; null (and 0) for other objects.
std::uint32_t paraTypeRecord(std::uint16_t t, std::uint64_t id, const void** pt) {
  *pt = nullptr;
  std::uint16_t kind = 0;
  if (std::uint32_t e = kindGet(id, &kind)) return e;
  if (kind != OK_PARA) return 0;
  const void* p = nullptr;
  if (std::uint32_t e = readRec(t, id, OK_PARA, rec::para::kSize, &p)) return e;
  std::uint64_t type = rec::para::paraTypeId.get(p);
  std::uint16_t typeKind = 0;
  if (std::uint32_t e = kindGet(type, &typeKind)) return e;
  if (typeKind != OK_PARA_TYPE) return 0;
  return readRec(t, type, OK_PARA_TYPE, rec::para_type::kSize, pt);
}

}  // namespace

extern "C" {

int32_t srv_SelectAlarms(uint16_t t, uint64_t id) {
  const void* pt = nullptr;
  std::uint32_t e = paraTypeRecord(t, id, &pt);
  return filterAnswer(e, pt && rec::para_type::failSafeMark.get(pt) != 0);
}

int32_t srv_FilterPrimExprs(uint16_t, uint64_t id) {
  std::uint16_t kind = 0;
  std::uint32_t e = kindGet(id, &kind);
  return filterAnswer(e, kind != OK_PRIM_EXPR);
}

uint64_t srv_VarParentIdGet(uint16_t t, uint64_t para, uint64_t* parent) {
  MORRIN_INJECT("srv_VarParentIdGet", F_VAR_PARENT);
  if (!parent) return answer(TMS_BAD_ARGUMENT, F_VAR_PARENT);
  *parent = 0;
  std::uint16_t kind = 0;
  if (std::uint32_t e = kindGet(para, &kind)) return answer(e, F_VAR_PARENT);
  if (kind != OK_PARA) return answer(RES_NOT_PARA, F_VAR_PARENT);
  std::uint64_t at = para;
  while (kind == OK_PARA) {
    std::uint64_t up = 0;
    if (std::uint32_t e = parentGet(t, LK_CONTENT, at, &up)) return answer(e, F_VAR_PARENT);
    if (!up) return answer(RES_DB_INCONSISTENT, F_VAR_PARENT);
    if (std::uint32_t e = kindGet(up, &kind)) return answer(e, F_VAR_PARENT);
    at = up;
  }
  *parent = at;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
