// A parameter of a parameter DB read at once for the generator's DB element
// walk: its place in the DB, name, structure root, the end of its passed-on
// chain and its value in the controller notation. The walk asks this of every
// element; read one by one, the parameter and its type were read five times
// and the value text copied through strings twice. The reader of these facts
// (y5_para_parts.h) serves srv_Y5DbParaElementGet too.
#include "quassel.h"
#include "morrin/generation/y5_elements.h"
#include "morrin/params/y5_para_element.h"
#include "morrin/params/y5_para_parts.h"
#include "morrin/params/para_info.h"
#include "morrin/params/values.h"

#include <cstring>
#include <string>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/para.h"
#include "records/para_type.h"
#include "records/y5_db_elem.h"
#include "morrin/generation/y5_model.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t { F_Y5_PARA_ELEMENT = 0xE7390 };

// The data type whose parameters hold no value.
constexpr std::int32_t kNoValue = 35;

// The place of a parameter in its DB, as srv_Y5ParaOffsetGet gives it: from
// the first DB element that holds the parameter and the parameter's type; a
// parameter no element holds through srv_Y5ParaOffsetGet itself (its
// resource record).
std::uint64_t placeOf(std::uint16_t t, std::uint64_t para, const void* type, const Y5ParaRead& how,
                      SrvY5ParaElement* out) {
  std::uint8_t cursor[16] = {};
  std::uint64_t element = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    const std::uint32_t e = eid(tms_PcLinkNext(t, mode, LK_RESOURCE_OWNER, para, cursor, &child));
    if (e == TMS_LINK_NONE || (e == RES_NOT_FOUND && mode == MODE_FIRST)) break;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return fail(e, how.functionId);
    std::uint16_t kind = OK_NONE;
    if (std::uint32_t k = kindGet(child, &kind)) return fail(k, how.functionId);
    if (kind == OK_Y5_DB_ELEMENT) {
      element = child;
      break;
    }
    if (e == TMS_LINK_LAST) break;
  }
  if (!element) return srv_Y5ParaOffsetGet(t, para, &out->dataType, &out->size, &out->offset, &out->bit);
  const void* er = how.elementRecord;
  if (element != how.element || !er)
    if (std::uint32_t e = readRec(t, element, OK_Y5_DB_ELEMENT, rec::y5_db_elem::kSize, &er))
      return fail(e, how.functionId);
  out->dataType = rec::para_type::dataType.get(type);
  out->size = sizeOfType(rec::para_type::dataType.get(type), rec::para_type::length.get(type));
  out->offset = rec::y5_db_elem::position.get(er);
  out->bit = rec::y5_db_elem::bit.get(er);
  return 0;
}

}  // namespace

// The parts in turn; out->failedPart names the one that failed.
std::uint64_t y5ParaPartsGet(std::uint16_t t, std::uint64_t para, const Y5ParaRead& how, SrvY5ParaElement* out) {
  namespace pt = rec::para_type;
  const std::int32_t fid = how.functionId;
  out->failedPart = SRV_Y5_PARA_PART_PLACE;
  const void* p = nullptr;
  const void* type = nullptr;
  if (std::uint32_t e = readRec(t, para, OK_PARA, rec::para::kSize, &p)) return fail(e, fid);
  if (std::uint32_t e = readRec(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, pt::kSize, &type))
    return fail(e, fid);
  if (std::uint64_t r = placeOf(t, para, type, how, out); eid(r)) return r;
  // (The records read stay where they are for the transaction: p and type
  // are used on below.)

  out->failedPart = SRV_Y5_PARA_PART_NAME;
  pt::name.get(type, out->name, sizeof out->name);

  out->failedPart = SRV_Y5_PARA_PART_ROOT;
  std::uint64_t root = para;
  for (;;) {
    std::uint64_t up = 0;
    if (std::uint32_t e = parentGet(t, LK_CONTENT, root, &up)) return fail(e, fid);
    std::uint16_t kind = OK_NONE;
    if (std::uint32_t e = kindGet(up, &kind)) return fail(e, fid);
    if (kind != OK_PARA) {
      out->rootOwner = up;
      break;
    }
    root = up;
  }
  out->root = root;

  out->failedPart = SRV_Y5_PARA_PART_PASSED_ON;
  if (std::uint64_t r = how.passedOnEnd(t, root, &out->passedOnEnd); eid(r)) return r;
  out->failedPart = SRV_Y5_PARA_PART_END;
  // Mostly the chain ends at the parameter itself, whose record is at hand.
  const void* end = p;
  if (out->passedOnEnd != para)
    if (std::uint32_t e = readRec(t, out->passedOnEnd, OK_PARA, rec::para::flags.end(), &end))
      return fail(e, fid);
  out->passedOnFlags = rec::para::flags.get(end);

  if (out->dataType == kNoValue) {
    out->failedPart = 0;
    return 0;
  }
  // The value as srv_ParaValueGet gives it: the parameter's own or its
  // type's, a data type's default for none.
  out->failedPart = SRV_Y5_PARA_PART_VALUE;
  if (valueFromType(p)) pt::iecValue.get(type, out->value, sizeof out->value);
  else rec::para::value.get(p, out->value, sizeof out->value);
  const std::uint16_t dataType = pt::dataType.get(type);
  if (!out->value[0]) {
    const std::string fallback = iecDefault(dataType);
    if (fallback.size() >= sizeof out->value) return fail(SRV_VALUE_TOO_LONG, fid);
    std::memcpy(out->value, fallback.data(), fallback.size() + 1);
  }
  out->failedPart = SRV_Y5_PARA_PART_CONVERT;
  if (std::uint32_t e = storedValueShow(dataType, SRV_NOTATION_Y5, out->value)) return fail(e, fid);
  out->failedPart = 0;
  return 0;
}

extern "C" {

uint64_t srv_Y5ParaElementGet(uint16_t t, uint64_t para, SrvY5ParaElement* out) {
  MORRIN_INJECT("srv_Y5ParaElementGet", F_Y5_PARA_ELEMENT);
  if (!out) return fail(TMS_BAD_ARGUMENT, F_Y5_PARA_ELEMENT);
  std::memset(out, 0, sizeof *out);
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(para, &kind)) {
    out->failedPart = SRV_Y5_PARA_PART_PLACE;
    return fail(e, F_Y5_PARA_ELEMENT);
  }
  if (kind != OK_PARA) {
    out->failedPart = SRV_Y5_PARA_PART_PLACE;
    return fail(kind == OK_NONE ? RES_NOT_FOUND : RES_NOT_PARA, F_Y5_PARA_ELEMENT);
  }
  Y5ParaRead how;
  how.functionId = F_Y5_PARA_ELEMENT;
  how.passedOnEnd = srv_RootIdOfPassedOnInVarOrInOutVarGet;
  return y5ParaPartsGet(t, para, how, out);
}

int32_t srv_FilterY5DbElemsOfNonPoolDb(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    if (kindOf(id) != OK_Y5_DB_ELEMENT) return false;
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, id, OK_Y5_DB_ELEMENT, rec::y5_db_elem::kSize, &r)) {
      noteFailure(e);
      return false;
    }
    return true;
  });
}

}  // extern "C"

}  // namespace talvex::morrin
