// An element of a parameter DB with the parameter it is mapped from, read in
// one call: the generator's DB element walk asks this of every element. Asked
// one by one (the mapped object, then the parameter's facts, then the end of
// its passed-on chain), the element and the parameter were looked up again by
// each call and the parameter's connections gathered into a vector. The
// parameter's facts are read as srv_Y5ParaElementGet reads them
// (y5_para_parts.h), from the element at hand.
#include "quassel.h"
#include "morrin/generation/y5_elements.h"
#include "morrin/params/y5_db_para.h"
#include "morrin/params/y5_para_parts.h"

#include <cstring>

#include "common/byte_clear.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/y5_db_elem.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t { F_Y5_DB_PARA = 0xE7A60 };

// The end of the chain of passed-on inputs from a root parameter. A
// parameter that no connection feeds and that feeds none ends its own chain:
// told by two look-ups, without srv_RootIdOfPassedOnInVarOrInOutVarGet and
// the list of connections it gathers. A connected one is left to that call;
// a failed look-up fails the read.
std::uint64_t dbParaPassedOnEnd(std::uint16_t t, std::uint64_t root, std::uint64_t* end) {
  std::uint64_t feeding = 0;
  // The root was just read: most parameters have no connection, which the
  // parameter itself tells.
  const std::uint32_t fed = eid(tms_InverseLinkOfReadGet(t, ILK_CONNECTION_SINK, root, &feeding));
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

}  // namespace

extern "C" {

uint64_t srv_Y5DbParaElementGet(uint16_t t, uint64_t element, SrvY5DbParaElement* out) {
  MORRIN_INJECT("srv_Y5DbParaElementGet", F_Y5_DB_PARA);
  if (!out) return fail(TMS_BAD_ARGUMENT, F_Y5_DB_PARA);
  talvex::standin::clearBytes(out, sizeof *out);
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
  Y5ParaRead how;
  how.functionId = F_Y5_DB_PARA;
  how.element = element;
  how.elementRecord = er;
  how.passedOnEnd = dbParaPassedOnEnd;
  return y5ParaPartsGet(t, out->config, how, &out->para);
}

}  // extern "C"

}  // namespace talvex::morrin
