// The texts kept beside SFC elements: a constant operand's value and a
// comparison's OS comment, each an OK_SFC_TEXT object of its role.
#include "quassel.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "morrin/core/model.h"
#include "morrin/core/sfc_texts.h"
#include "records/comparison.h"
#include "records/sfc_text.h"

namespace talvex::morrin {
namespace {

namespace st = rec::sfc_text;

// The text objects of a role beside an element, in order.
std::uint32_t textsOf(std::uint16_t t, std::uint64_t element, std::uint8_t role, std::vector<std::uint64_t>* out) {
  // One LK_SFC_TEXT list holds the texts of an element whatever their role, so the role is tested
  // on each record. On an error, out may hold the ids found so far.
  out->clear();
  std::vector<std::uint64_t> all;
  if (std::uint32_t e = childrenGet(t, LK_SFC_TEXT, element, &all)) return e;
  for (std::uint64_t x : all) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, x, OK_SFC_TEXT, st::kSize, &r)) return e;
    if (st::role.get(r) == role) out->push_back(x);
  }
  return 0;
}

// Replaces the text of a role beside an element (length 0 removes it); id
// gets the new text object (0 when removed).
std::uint32_t textPut(std::uint16_t t, std::uint64_t element, std::uint8_t role, const void* data,
                      std::uint32_t length, std::uint64_t* id) {
  *id = 0;
  std::vector<std::uint64_t> old;
  if (std::uint32_t e = textsOf(t, element, role, &old)) return e;
  // The old texts go first, so a length of 0 needs nothing beyond the return below, with *id still
  // 0.
  for (std::uint64_t x : old)
    if (std::uint32_t e = eid(tms_ObjectDelete(t, x))) return e;
  if (!length) return 0;
  // Read again after the deletes: the new text is linked behind the last remaining text of any
  // role, which must be one that still exists. With none left, 0 is passed as the predecessor.
  std::vector<std::uint64_t> all;
  if (std::uint32_t e = childrenGet(t, LK_SFC_TEXT, element, &all)) return e;
  // The object is created with room for the text on top of the fixed part: 5 bytes of text ask for
  // st::kSize + 5, the same sum textGet checks.
  if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_SFC_TEXT, static_cast<std::uint32_t>(st::kSize) + length, element, id)))
    return e;
  if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_SFC_TEXT, *id, all.empty() ? 0 : all.back(), element, 0))) return e;
  void* r = nullptr;
  if (std::uint32_t e = eid(tms_ObjectWrite(t, *id, &r))) return e;
  st::role.set(r, role);
  st::length.set(r, length);
  std::memcpy(static_cast<std::uint8_t*>(r) + st::kTextAt, data, length);
  return 0;
}

// The bytes of the text of a role (empty when none).
std::uint32_t textGet(std::uint16_t t, std::uint64_t element, std::uint8_t role, std::string* text) {
  text->clear();
  std::vector<std::uint64_t> texts;
  if (std::uint32_t e = textsOf(t, element, role, &texts)) return e;
  if (texts.empty()) return 0;
  const void* r = nullptr;
  if (std::uint32_t e = eid(tms_ObjectRead(t, texts.front(), &r))) return e;
  std::uint32_t size = 0;
  if (std::uint32_t e = eid(tms_ObjectSizeGet(texts.front(), &size))) return e;
  std::uint32_t length = st::length.get(r);
  // The stored length is held against the real object size first, so a damaged length ends in an
  // error and not in a read past the record.
  if (size < st::kSize + length) return RES_DB_INCONSISTENT;
  text->assign(reinterpret_cast<const char*>(r) + st::kTextAt, length);
  return 0;
}

}  // namespace

std::uint32_t operandValueGet(std::uint16_t t, std::uint64_t operand, std::string* value) {
  return textGet(t, operand, st::kOperandValue, value);
}

std::uint32_t operandValueSet(std::uint16_t t, std::uint64_t operand, const std::string& value) {
  std::uint64_t id = 0;
  // An empty value has length 0 and so removes the text; operandValueGet then gives an empty
  // string, the same as for an operand that never had one.
  return textPut(t, operand, st::kOperandValue, value.data(), static_cast<std::uint32_t>(value.size()), &id);
}

std::uint32_t comparisonCommentGet(std::uint16_t t, std::uint64_t comparison, std::uint32_t count, char* text) {
  std::string stored;
  if (std::uint32_t e = textGet(t, comparison, st::kComparisonComment, &stored)) return e;
  // With count 10 and 4 stored bytes, 4 are copied and the other 6 stay as the caller left them.
  // The number copied is not reported.
  std::memcpy(text, stored.data(), std::min<std::size_t>(count, stored.size()));
  return 0;
}

std::uint32_t comparisonCommentSet(std::uint16_t t, std::uint64_t comparison, std::uint32_t length, const char* text) {
  // The record keeps the length in 16 bits, where 0x10000 would become 0. The test comes before
  // textPut, so a refused call leaves the old text in place.
  if (length > 0xFFFF) return RES_INVALID_VALUE;
  std::uint64_t id = 0;
  if (std::uint32_t e = textPut(t, comparison, st::kComparisonComment, text, length, &id)) return e;
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, comparison, OK_COMPARISON, rec::comparison::kSize, &r)) return e;
  // After a removal both length and id are 0, so the record does not go on naming the deleted text
  // object.
  rec::comparison::commentLen.set(r, static_cast<std::uint16_t>(length));
  rec::comparison::commentRef.set(r, id);
  return 0;
}

}  // namespace talvex::morrin
