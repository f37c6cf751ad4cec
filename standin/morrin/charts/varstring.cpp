// Texts of variable length kept beside the records of chart objects.
#include "quassel.h"
#include "morrin/core/varstring.h"

#include <cstring>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/q2/q2_store.h"
#include "records/text_block.h"
#include "morrin/sfc/sfc_store.h"

namespace talvex::morrin {
namespace {
enum : std::int32_t { F_VAR_STRING_GET = 0xE1100 };
}  // namespace

extern "C" {

// Answers by the object's kind: steps, comparisons and mapping results have readers of their own,
// and just a text block is read here, from the record itself.
uint64_t srv_VarStringGet(uint16_t t, uint64_t object, uint32_t count, char* text) {
  MORRIN_INJECT("srv_VarStringGet", F_VAR_STRING_GET);
  if (!text && count) return answer(TMS_BAD_ARGUMENT, F_VAR_STRING_GET);
  if (kindOf(object) == OK_STEP) return answer(stepVarTextGet(t, object, count, text), F_VAR_STRING_GET);
  if (kindOf(object) == OK_COMPARISON) return answer(comparisonCommentGet(t, object, count, text), F_VAR_STRING_GET);
  if (kindOf(object) == OK_Q2_MAPPING_RESULTS) return answer(q2ConfigTextGet(t, object, count, text), F_VAR_STRING_GET);
  if (kindOf(object) != OK_TEXT_BLOCK) return answer(RES_WRONG_KIND, F_VAR_STRING_GET);
  const void* r = nullptr;
  if (std::uint64_t e = tms_ObjectRead(t, object, &r); eid(e)) return e;
  std::uint32_t size = 0;
  if (std::uint64_t e = tms_ObjectSizeGet(object, &size); eid(e)) return e;
  std::uint32_t length = rec::text_block::textLength.get(r);
  // The text lies directly behind the fixed part of the record, so the object must hold kSize plus
  // length bytes; otherwise the copy below would run past its end.
  if (size < rec::text_block::kSize + length) return answer(RES_DB_INCONSISTENT, F_VAR_STRING_GET);
  // count is the room in text and is cut to the stored length. No closing zero is added: with 10
  // characters stored and count 4, the first four bytes are copied.
  if (count > length) count = length;
  std::memcpy(text, static_cast<const std::uint8_t*>(r) + rec::text_block::kSize, count);
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
