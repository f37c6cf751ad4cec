// Footers of chart bodies and block types: their footer and footer-texts objects.
#include "quassel.h"
#include "morrin/charts/footers.h"

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/footer.h"
#include "records/footer_texts.h"

namespace talvex::morrin {
namespace {
// Creates a footer or footer-texts object for a chart body or block type: the single entry point
// checks the requested kind and the owner's kind, then picks the record size that goes with the
// kind and has the object created under that owner.
enum : std::int32_t { F_FOOTER_CREATE = 0xE1130 };
}  // namespace

extern "C" {

uint64_t srv_FooterCreate(uint16_t t, uint64_t owner, uint16_t kind, uint64_t* footer) {
  MORRIN_INJECT("srv_FooterCreate", F_FOOTER_CREATE);
  if (!footer) return answer(TMS_BAD_ARGUMENT, F_FOOTER_CREATE);
  *footer = 0;
  if (kind != OK_FOOTER && kind != OK_FOOTER_TEXTS) return answer(RES_WRONG_KIND, F_FOOTER_CREATE);
  std::uint16_t ownerKind = 0;
  if (std::uint32_t e = kindGet(owner, &ownerKind)) return answer(e, F_FOOTER_CREATE);
  if (ownerKind != OK_BLOCK_TYPE && ownerKind != OK_JIX_BODY && ownerKind != OK_SFC_BODY)
    return answer(RES_WRONG_CONTAINER, F_FOOTER_CREATE);
  std::uint32_t size = kind == OK_FOOTER ? static_cast<std::uint32_t>(rec::footer::kSize)
                                         : static_cast<std::uint32_t>(rec::footer_texts::kSize);
  std::uint64_t id = 0;
  // The new id goes through a local, so after a failed creation *footer still holds the 0 set
  // above.
  if (std::uint32_t e = eid(tms_ObjectCreate(t, kind, size, owner, &id))) return answer(e, F_FOOTER_CREATE);
  *footer = id;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
