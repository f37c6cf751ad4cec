// Text blocks: created from the library's creation record under a Jix chart
// body, an SFC chart body or a sequence, deleted, and their texts replaced.
#include "quassel.h"
#include "morrin/charts/textblocks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/q2/q2_store.h"
#include "morrin/core/model.h"
#include "morrin/sfc/sfc_store.h"
#include "quassel/resize.h"
#include "records/text_block.h"

namespace talvex::morrin {
namespace {

// Creates and deletes text blocks and replaces variable-length texts. A text block's record is a
// fixed part followed directly by its text, so a new text means resizing the record before
// writing. Creation makes the object with the fixed part only, links it to its parent, sets the
// text and then fills the fields from the caller's record. Each entry point does its writing in
// one nested transaction, and an error returns before the commit.
enum : std::int32_t { F_TEXT_BLOCK_CREATE = 0xE1140, F_TEXT_BLOCK_DELETE, F_VAR_STRING_SET };

constexpr std::uint32_t kRecordTextMax = 256;

template <typename T>
T field(const void* record, std::size_t off) {
  // Copied bytewise, since a field may lie at an offset that does not suit the alignment of its
  // type.
  T v;
  std::memcpy(&v, static_cast<const std::uint8_t*>(record) + off, sizeof v);
  return v;
}

// Sets the text of a text block: the record grows or shrinks to its fixed
// fields plus the text.
std::uint32_t setText(std::uint16_t t, std::uint64_t textBlock, std::uint32_t length, const char* text) {
  namespace tb = rec::text_block;
  // Must come before the write below, which asks for the full new size.
  if (std::uint32_t e = quassel_ext_RecordResize(t, textBlock, static_cast<std::uint32_t>(tb::kSize) + length))
    return e;
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, textBlock, OK_TEXT_BLOCK, tb::kSize + length, &w)) return e;
  // The stored length has 16 bits. Both callers keep to that: creation reads a 16-bit length and
  // srv_VarStringSet refuses more than 0xFFFF.
  tb::textLength.set(w, static_cast<std::uint16_t>(length));
  // Skipped for an empty text, for which the pointer may be null.
  if (length) std::memcpy(static_cast<std::uint8_t*>(w) + tb::kSize, text, length);
  return 0;
}

}  // namespace

extern "C" {

uint64_t srv_TextBlockCreate(uint16_t t, uint64_t parent, const void* record, uint64_t* textBlock) {
  MORRIN_INJECT("srv_TextBlockCreate", F_TEXT_BLOCK_CREATE);
  namespace tb = rec::text_block;
  if (!record || !textBlock) return answer(TMS_BAD_ARGUMENT, F_TEXT_BLOCK_CREATE);
  *textBlock = 0;
  std::uint16_t kind = 0;
  if (std::uint32_t e = kindGet(parent, &kind)) return answer(e, F_TEXT_BLOCK_CREATE);
  if (kind != OK_JIX_BODY && kind != OK_SFC_BODY && kind != OK_SEQ)
    return answer(RES_WRONG_CONTAINER, F_TEXT_BLOCK_CREATE);
  // The record holds the first 256 characters of the text at most; a longer
  // length keeps its place, zero-filled, until the text is set
  // (srv_VarStringSet).
  const std::uint16_t length = field<std::uint16_t>(record, SRV_TBC_LENGTH);
  // A length of 300 makes a buffer of 300 zeros, of which the copy fills the first 256; the last
  // 44 stay zero.
  std::vector<char> text(length, '\0');
  if (length)
    std::memcpy(text.data(), static_cast<const char*>(record) + SRV_TBC_TEXT, std::min<std::size_t>(length, kRecordTextMax));
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_TEXT_BLOCK_CREATE);
  std::uint64_t id = 0;
  // Created without room for text; setText enlarges the record afterwards.
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_TEXT_BLOCK, tb::kSize, parent, &id)))
    return answer(e, F_TEXT_BLOCK_CREATE);
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_TEXT_BLOCK, id, 0, parent, 0)))
    return answer(e, F_TEXT_BLOCK_CREATE);
  if (std::uint32_t e = setText(n.t(), id, length, text.data()))
    return answer(e, F_TEXT_BLOCK_CREATE);
  // The record is fetched again after the resize, so the field writes do not depend on where it
  // lay before. Only the fixed part is asked for, and the text behind it is left as it is.
  void* w = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, OK_TEXT_BLOCK, tb::kSize, &w)) return answer(e, F_TEXT_BLOCK_CREATE);
  tb::value1.set(w, field<std::uint16_t>(record, SRV_TBC_VALUE1));
  tb::value2.set(w, field<std::uint16_t>(record, SRV_TBC_VALUE2));
  tb::posX.set(w, field<std::uint16_t>(record, SRV_TBC_POS_X));
  tb::posY.set(w, field<std::uint16_t>(record, SRV_TBC_POS_Y));
  tb::chartNumber.set(w, field<std::uint16_t>(record, SRV_TBC_CHART_NUMBER));
  tb::textByte.set(w, field<std::uint8_t>(record, SRV_TBC_TEXT_BYTE));
  // This is a field of fixed width inside the record, separate from the variable text, and is
  // copied as raw bytes.
  std::memcpy(static_cast<std::uint8_t*>(w) + tb::text.off, static_cast<const std::uint8_t*>(record) + SRV_TBC_FIELD,
              tb::text.width);
  tb::value3.set(w, field<std::uint16_t>(record, SRV_TBC_VALUE3));
  tb::long1.set(w, field<std::int32_t>(record, SRV_TBC_LONG1));
  tb::long2.set(w, field<std::int32_t>(record, SRV_TBC_LONG2));
  if (std::uint32_t e = n.commit()) return answer(e, F_TEXT_BLOCK_CREATE);
  *textBlock = id;
  return 0;
}

uint64_t srv_TextBlockDelete(uint16_t t, uint64_t textBlock) {
  MORRIN_INJECT("srv_TextBlockDelete", F_TEXT_BLOCK_DELETE);
  namespace tb = rec::text_block;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, textBlock, OK_TEXT_BLOCK, tb::kSize, &r)) return answer(e, F_TEXT_BLOCK_DELETE);
  // Read before the deletion, as the record is gone by the time the transaction ends.
  bool unplaced = tb::posUndefined.get(r) != 0;
  std::uint64_t parent = 0;
  if (std::uint32_t e = parentGet(t, LK_TEXT_BLOCK, textBlock, &parent)) return answer(e, F_TEXT_BLOCK_DELETE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_TEXT_BLOCK_DELETE);
  std::uint32_t e = 0;
  if (parent) e = eid(tms_PcLinkDelete(n.t(), LK_TEXT_BLOCK, textBlock, nullptr));
  // The count is lowered only for a Jix body; a text block under an SFC body or a sequence leaves
  // without touching one.
  if (!e && parent && unplaced && kindOf(parent) == OK_JIX_BODY) e = addUnplaced(n.t(), parent, -1);
  // Attributes go while the object they belong to still exists.
  if (!e) e = deleteAttributes(n.t(), textBlock);
  if (!e) e = eid(tms_ObjectDelete(n.t(), textBlock));
  if (!e) e = n.commit();
  return e ? answer(e, F_TEXT_BLOCK_DELETE) : 0;
}

uint64_t srv_VarStringSet(uint16_t t, uint64_t object, uint32_t length, const char* text) {
  MORRIN_INJECT("srv_VarStringSet", F_VAR_STRING_SET);
  // A null text is fine with length 0 and sets an empty text. The upper limit matches the 16-bit
  // length kept in a text block.
  if ((!text && length) || length > 0xFFFF) return answer(TMS_BAD_ARGUMENT, F_VAR_STRING_SET);
  std::uint16_t kind = 0;
  if (std::uint32_t e = kindGet(object, &kind)) return answer(e, F_VAR_STRING_SET);
  if (kind != OK_TEXT_BLOCK && kind != OK_STEP && kind != OK_COMPARISON && kind != OK_Q2_MAPPING_RESULTS)
    return answer(RES_WRONG_KIND, F_VAR_STRING_SET);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_VAR_STRING_SET);
  // A step keeps its variable text beside it (sfc_tree.cpp), a comparison its
  // stored OS comment (sfc_elements.cpp).
  // A program's Q2 mapping object keeps its configuration text in its record
  // (q2_program.cpp).
  std::uint32_t e = kind == OK_STEP                 ? stepVarTextSet(n.t(), object, length, text)
                    : kind == OK_COMPARISON         ? comparisonCommentSet(n.t(), object, length, text)
                    : kind == OK_Q2_MAPPING_RESULTS ? q2ConfigTextSet(n.t(), object, length, text)
                                                    : setText(n.t(), object, length, text);
  if (e) return answer(e, F_VAR_STRING_SET);
  // The text counts as set only once this succeeds, whichever of the four kinds was written.
  if (std::uint32_t e = n.commit()) return answer(e, F_VAR_STRING_SET);
  return 0;
}


}  // extern "C"

}  // namespace talvex::morrin
