// A parameter of a parameter DB read at once for the generator's DB element
// walk: its place in the DB, name, structure root, the end of its passed-on
// chain and its value in the controller notation. The walk asks this of every
// element; read one by one, the parameter and its type were read five times
// and the value text copied through strings twice.
#include "quassel.h"
#include "morrin/generation/y5_elements.h"
#include "morrin/params/y5_para_element.h"
#include "morrin/params/para_info.h"
#include "morrin/params/values.h"

#include <cstring>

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
std::uint64_t placeOf(std::uint16_t t, std::uint64_t para, const void* type, SrvY5ParaElement* out) {
  std::uint8_t cursor[16] = {};
  std::uint64_t element = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    const std::uint32_t e = eid(tms_PcLinkNext(t, mode, LK_RESOURCE_OWNER, para, cursor, &child));
    if (e == TMS_LINK_NONE || (e == RES_NOT_FOUND && mode == MODE_FIRST)) break;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return fail(e, F_Y5_PARA_ELEMENT);
    if (kindOf(child) == OK_Y5_DB_ELEMENT) {
      element = child;
      break;
    }
    if (e == TMS_LINK_LAST) break;
  }
  if (!element) return srv_Y5ParaOffsetGet(t, para, &out->dataType, &out->size, &out->offset, &out->bit);
  const void* er = nullptr;
  if (std::uint32_t e = readRec(t, element, OK_Y5_DB_ELEMENT, rec::y5_db_elem::kSize, &er))
    return fail(e, F_Y5_PARA_ELEMENT);
  out->dataType = rec::para_type::dataType.get(type);
  out->size = sizeOfType(rec::para_type::dataType.get(type), rec::para_type::length.get(type));
  out->offset = rec::y5_db_elem::position.get(er);
  out->bit = rec::y5_db_elem::bit.get(er);
  return 0;
}

// The parts in turn; out->failedPart names the one that failed.
std::uint64_t readParts(std::uint16_t t, std::uint64_t para, SrvY5ParaElement* out) {
  namespace pt = rec::para_type;
  out->failedPart = SRV_Y5_PARA_PART_PLACE;
  const void* p = nullptr;
  const void* type = nullptr;
  if (std::uint32_t e = readRec(t, para, OK_PARA, rec::para::kSize, &p)) return fail(e, F_Y5_PARA_ELEMENT);
  if (std::uint32_t e = readRec(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, pt::kSize, &type))
    return fail(e, F_Y5_PARA_ELEMENT);
  if (std::uint64_t r = placeOf(t, para, type, out); eid(r)) return r;
  // (The records read stay where they are for the transaction: p and type
  // are used on below.)

  out->failedPart = SRV_Y5_PARA_PART_NAME;
  pt::name.get(type, out->name, sizeof out->name);

  out->failedPart = SRV_Y5_PARA_PART_ROOT;
  std::uint64_t root = para;
  for (;;) {
    std::uint64_t up = 0;
    if (std::uint32_t e = parentGet(t, LK_CONTENT, root, &up)) return fail(e, F_Y5_PARA_ELEMENT);
    if (kindOf(up) != OK_PARA) {
      out->rootOwner = up;
      break;
    }
    root = up;
  }
  out->root = root;

  out->failedPart = SRV_Y5_PARA_PART_PASSED_ON;
  if (std::uint64_t r = srv_RootIdOfPassedOnInVarOrInOutVarGet(t, root, &out->passedOnEnd); eid(r)) return r;
  out->failedPart = SRV_Y5_PARA_PART_END;
  // Mostly the chain ends at the parameter itself, whose record is at hand.
  const void* end = p;
  if (out->passedOnEnd != para)
    if (std::uint32_t e = readRec(t, out->passedOnEnd, OK_PARA, rec::para::flags.end(), &end))
      return fail(e, F_Y5_PARA_ELEMENT);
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
    if (fallback.size() >= sizeof out->value) return fail(SRV_VALUE_TOO_LONG, F_Y5_PARA_ELEMENT);
    std::memcpy(out->value, fallback.data(), fallback.size() + 1);
  }
  out->failedPart = SRV_Y5_PARA_PART_CONVERT;
  if (std::uint32_t e = storedValueShow(dataType, SRV_NOTATION_Y5, out->value)) return fail(e, F_Y5_PARA_ELEMENT);
  out->failedPart = 0;
  return 0;
}

}  // namespace

extern "C" {

uint64_t srv_Y5ParaElementGet(uint16_t t, uint64_t para, SrvY5ParaElement* out) {
  MORRIN_INJECT("srv_Y5ParaElementGet", F_Y5_PARA_ELEMENT);
  if (!out) return fail(TMS_BAD_ARGUMENT, F_Y5_PARA_ELEMENT);
  std::memset(out, 0, sizeof *out);
  if (kindOf(para) != OK_PARA) {
    out->failedPart = SRV_Y5_PARA_PART_PLACE;
    return fail(kindOf(para) == OK_NONE ? RES_NOT_FOUND : RES_NOT_PARA, F_Y5_PARA_ELEMENT);
  }
  return readParts(t, para, out);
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
