// An element of a parameter DB with the parameter it is mapped from, read in
// one call: the generator's DB element walk asks this of every element. Asked
// one by one (the mapped object, then the parameter's facts, then the end of
// its passed-on chain), the element and the parameter were looked up again by
// each call and the parameter's connections gathered into a vector.
#include "quassel.h"
#include "morrin/generation/y5_elements.h"
#include "morrin/params/para_info.h"
#include "morrin/params/y5_db_para.h"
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

enum : std::int32_t { F_Y5_DB_PARA = 0xE7A60 };

// The data type whose parameters hold no value.
constexpr std::int32_t kDbParaNoValue = 35;

// The place of a parameter in its DB: from the first DB element that holds
// it and the parameter's type; a parameter no element holds through
// srv_Y5ParaOffsetGet (its resource record). The element walked from is
// mostly that first one, and its record is at hand.
std::uint64_t dbParaPlace(std::uint16_t t, std::uint64_t para, const void* type, std::uint64_t walked,
                      const void* walkedRecord, SrvY5ParaElement* out) {
  std::uint8_t cursor[16] = {};
  std::uint64_t element = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    const std::uint32_t e = eid(tms_PcLinkNext(t, mode, LK_RESOURCE_OWNER, para, cursor, &child));
    if (e == TMS_LINK_NONE || (e == RES_NOT_FOUND && mode == MODE_FIRST)) break;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return fail(e, F_Y5_DB_PARA);
    std::uint16_t kind = OK_NONE;
    if (std::uint32_t k = kindGet(child, &kind)) return fail(k, F_Y5_DB_PARA);
    if (kind == OK_Y5_DB_ELEMENT) {
      element = child;
      break;
    }
    if (e == TMS_LINK_LAST) break;
  }
  if (!element) return srv_Y5ParaOffsetGet(t, para, &out->dataType, &out->size, &out->offset, &out->bit);
  const void* er = walkedRecord;
  if (element != walked)
    if (std::uint32_t e = readRec(t, element, OK_Y5_DB_ELEMENT, rec::y5_db_elem::kSize, &er))
      return fail(e, F_Y5_DB_PARA);
  out->dataType = rec::para_type::dataType.get(type);
  out->size = sizeOfType(rec::para_type::dataType.get(type), rec::para_type::length.get(type));
  out->offset = rec::y5_db_elem::position.get(er);
  out->bit = rec::y5_db_elem::bit.get(er);
  return 0;
}

// The end of the chain of passed-on inputs from a root parameter. A
// parameter that no connection feeds and that feeds none ends its own chain:
// told by two look-ups, without srv_RootIdOfPassedOnInVarOrInOutVarGet and
// the list of connections it gathers. A connected one is left to that call;
// a failed look-up fails the read.
std::uint64_t dbParaPassedOnEnd(std::uint16_t t, std::uint64_t root, std::uint64_t* end) {
  std::uint64_t feeding = 0;
  const std::uint32_t fed = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, root, &feeding));
  if (fed == TMS_INVERSE_NONE) {
    const std::uint32_t feeds = eid(tms_PcLinkChildCheck(t, LK_CONNECTION, root));
    if (feeds == TMS_LINK_NONE) {
      *end = root;
      return 0;
    }
    if (feeds != 0) return fail(feeds, F_Y5_DB_PARA);
  } else if (fed != 0) {
    return fail(fed, F_Y5_DB_PARA);
  }
  return srv_RootIdOfPassedOnInVarOrInOutVarGet(t, root, end);
}

// The parameter's parts in turn; out->failedPart names the one that failed.
std::uint64_t dbParaParts(std::uint16_t t, std::uint64_t para, std::uint64_t element, const void* elementRecord,
                        SrvY5ParaElement* out) {
  namespace pt = rec::para_type;
  out->failedPart = SRV_Y5_PARA_PART_PLACE;
  const void* p = nullptr;
  const void* type = nullptr;
  if (std::uint32_t e = readRec(t, para, OK_PARA, rec::para::kSize, &p)) return fail(e, F_Y5_DB_PARA);
  if (std::uint32_t e = readRec(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, pt::kSize, &type))
    return fail(e, F_Y5_DB_PARA);
  if (std::uint64_t r = dbParaPlace(t, para, type, element, elementRecord, out); eid(r)) return r;

  out->failedPart = SRV_Y5_PARA_PART_NAME;
  pt::name.get(type, out->name, sizeof out->name);

  out->failedPart = SRV_Y5_PARA_PART_ROOT;
  std::uint64_t root = para;
  for (;;) {
    std::uint64_t up = 0;
    if (std::uint32_t e = parentGet(t, LK_CONTENT, root, &up)) return fail(e, F_Y5_DB_PARA);
    std::uint16_t kind = OK_NONE;
    if (std::uint32_t e = kindGet(up, &kind)) return fail(e, F_Y5_DB_PARA);
    if (kind != OK_PARA) {
      out->rootOwner = up;
      break;
    }
    root = up;
  }
  out->root = root;

  out->failedPart = SRV_Y5_PARA_PART_PASSED_ON;
  if (std::uint64_t r = dbParaPassedOnEnd(t, root, &out->passedOnEnd); eid(r)) return r;
  out->failedPart = SRV_Y5_PARA_PART_END;
  // Mostly the chain ends at the parameter itself, whose record is at hand.
  const void* end = p;
  if (out->passedOnEnd != para)
    if (std::uint32_t e = readRec(t, out->passedOnEnd, OK_PARA, rec::para::flags.end(), &end))
      return fail(e, F_Y5_DB_PARA);
  out->passedOnFlags = rec::para::flags.get(end);

  if (out->dataType == kDbParaNoValue) {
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
    if (fallback.size() >= sizeof out->value) return fail(SRV_VALUE_TOO_LONG, F_Y5_DB_PARA);
    std::memcpy(out->value, fallback.data(), fallback.size() + 1);
  }
  out->failedPart = SRV_Y5_PARA_PART_CONVERT;
  if (std::uint32_t e = storedValueShow(dataType, SRV_NOTATION_Y5, out->value)) return fail(e, F_Y5_DB_PARA);
  out->failedPart = 0;
  return 0;
}

}  // namespace

extern "C" {

uint64_t srv_Y5DbParaElementGet(uint16_t t, uint64_t element, SrvY5DbParaElement* out) {
  MORRIN_INJECT("srv_Y5DbParaElementGet", F_Y5_DB_PARA);
  if (!out) return fail(TMS_BAD_ARGUMENT, F_Y5_DB_PARA);
  std::memset(out, 0, sizeof *out);
  out->para.failedPart = SRV_Y5_DB_PARA_PART_ELEMENT;
  const void* er = nullptr;
  if (std::uint32_t e = readRec(t, element, OK_Y5_DB_ELEMENT, rec::y5_db_elem::kSize, &er))
    return fail(e, F_Y5_DB_PARA);
  out->state = rec::y5_db_elem::alteration.get(er);
  out->para.failedPart = SRV_Y5_DB_PARA_PART_CONFIG;
  // The mapped object: the element's owner over LK_RESOURCE_OWNER.
  if (std::uint32_t e = parentGet(t, LK_RESOURCE_OWNER, element, &out->config)) return fail(e, F_Y5_DB_PARA);
  // Its kind (none for none); a look-up that fails fails the read.
  if (std::uint32_t e = kindGet(out->config, &out->configKind)) return fail(e, F_Y5_DB_PARA);
  out->para.failedPart = 0;
  if (out->configKind != OK_PARA) return 0;
  return dbParaParts(t, out->config, element, er, &out->para);
}

}  // extern "C"

}  // namespace talvex::morrin
