// Named attributes of objects: set, read one by one or several at once, and
// deleted or copied with their object; the comment of a parameter, kept as one.
#include "quassel.h"
#include "morrin/core/attr_texts_keys.h"
#include "morrin/core/attributes.h"
#include "quassel/key_count.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/uda_store.h"
#include "morrin/core/model.h"
#include "records/attribute.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t {
  F_VALUES_ATTR_SET = 0xE0347,
  F_VALUES_ATTR_GET,
  F_ATTR_TEXT,
  F_ATTR_TEXTS = 0xE034B,
  F_ATTR_TEXTS_WALK = 0xEE720,
  F_COMM_GET = 0xE0634,
};

// The attribute object of a name: 0 with *attr (0: the object has none), or
// the error id of a failed look-up.
std::uint32_t attributeGet(std::uint16_t t, std::uint64_t object, const char* name, std::uint64_t* attr) {
  *attr = 0;
  std::uint32_t e = eid(tms_KeyFind(t, object, KK_ATTRIBUTE, name, nullptr, attr));
  if (e) *attr = 0;
  return isNone(e) ? 0 : e;
}

}  // namespace

std::uint32_t deleteAttributes(std::uint16_t t, std::uint64_t object) {
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  std::vector<std::uint64_t> ids;
  std::uint64_t id = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = eid(tms_KeyNext(t, mode, object, KK_ATTRIBUTE, "", cursor, nullptr, &id));
    if (e == TMS_KEY_END || e == TMS_KEY_NOT_FOUND) break;  // no (more) attributes
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return e;   // a failed walk is passed on
    ids.push_back(id);
    if (e == TMS_KEY_LAST) break;
  }
  for (std::uint64_t a : ids)
    if (std::uint32_t e = eid(tms_ObjectDelete(t, a))) return e;
  return deleteUdas(t, object);
}

std::uint32_t copyAttributes(std::uint16_t t, std::uint64_t from, std::uint64_t to) {
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  std::vector<std::pair<std::string, std::string>> named;
  std::uint64_t id = 0;
  char key[TMS_KEY_MAX + 1];
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::memset(key, 0, sizeof key);
    std::uint32_t e = eid(tms_KeyNext(t, mode, from, KK_ATTRIBUTE, "", cursor, key, &id));
    if (e == TMS_KEY_END || e == TMS_KEY_NOT_FOUND) break;
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return e;
    const void* r = nullptr;
    if (std::uint32_t re = readRec(t, id, OK_ATTRIBUTE, talvex::rec::attribute::kSize, &r)) return re;
    char value[talvex::rec::attribute::value.width + 1] = {};
    talvex::rec::attribute::value.get(r, value, sizeof value);
    named.emplace_back(key, value);
    if (e == TMS_KEY_LAST) break;
  }
  for (const auto& [name, value] : named)
    if (std::uint32_t e = eid(srv_AttrSet(t, to, name.c_str(), value.c_str()))) return e;
  return 0;
}

namespace {

// The attribute texts of srv_AttrTextsGet and srv_AttrTextsWalkGet. Most
// objects have no attributes at all: a first look tells, and then every name
// is absent without a look-up of its own. That look is one step into the
// object's attribute key list, or with byCount the size of that list (which
// also tells whether the object exists). A caller that holds that size's
// answer hands it in (keysWord non-null: the answer, knownKeys the size);
// such a caller reads only the texts of present names, and the texts of
// absent names are left as they are (a failure still clears them all).
std::uint64_t attrTexts(std::uint16_t t, std::uint64_t object, const char* const* names, std::uint32_t count,
                        char (*texts)[SRV_ATTR_TEXT_SIZE], std::uint32_t* present, bool byCount, std::int32_t fid,
                        const std::uint64_t* keysWord = nullptr, std::uint32_t knownKeys = 0) {
  if (!names || !texts || !present || count > SRV_ATTR_TEXTS_MAX) return fail(TMS_BAD_ARGUMENT, fid);
  for (std::uint32_t i = 0; i < count; ++i)
    if (!names[i]) return fail(TMS_BAD_ARGUMENT, fid);
  *present = 0;
  if (!keysWord) std::memset(texts, 0, static_cast<std::size_t>(count) * SRV_ATTR_TEXT_SIZE);
  if (byCount) {
    std::uint32_t keys = knownKeys;
    const std::uint64_t w = keysWord ? *keysWord : tms_KeyCountGet(t, object, KK_ATTRIBUTE, &keys);
    if (std::uint32_t e = eid(w)) {
      if (keysWord) std::memset(texts, 0, static_cast<std::size_t>(count) * SRV_ATTR_TEXT_SIZE);
      return fail(e, fid);
    }
    if (keys == 0) return 0;
  } else {
    if (kindOf(object) == OK_NONE) return fail(RES_NOT_FOUND, fid);
    std::uint8_t cursor[TMS_KEY_CURSOR] = {};
    std::uint64_t first = 0;
    std::uint32_t e = eid(tms_KeyNext(t, MODE_FIRST, object, KK_ATTRIBUTE, "", cursor, nullptr, &first));
    if (e == TMS_KEY_END || e == TMS_KEY_NOT_FOUND) return 0;
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return fail(e, fid);
  }
  std::uint32_t found = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint64_t attr = 0;
    const void* r = nullptr;
    std::uint32_t f = attributeGet(t, object, names[i], &attr);
    if (!f && attr) f = readRec(t, attr, OK_ATTRIBUTE, rec::attribute::kSize, &r);
    if (f) {
      std::memset(texts, 0, static_cast<std::size_t>(count) * SRV_ATTR_TEXT_SIZE);
      return fail(f, fid);
    }
    if (!attr) continue;
    rec::attribute::value.get(r, texts[i], SRV_ATTR_TEXT_SIZE);
    found |= 1u << i;
  }
  *present = found;
  return 0;
}

// srv_AttrTextsWalkKeysGet past its answer for an object without keys given
// while no fault is armed: the fault hook, and the texts.
[[gnu::noinline]] std::uint64_t attrTextsWalkKeys(std::uint16_t t, std::uint64_t object, const char* const* names,
                                                  std::uint32_t count, char (*texts)[SRV_ATTR_TEXT_SIZE],
                                                  std::uint32_t* present, std::uint64_t keysWord, std::uint32_t keys) {
  MORRIN_INJECT("srv_AttrTextsWalkGet", F_ATTR_TEXTS_WALK);
  // No keys answer every name absent at once, after the checks of the
  // arguments (as attrTexts answers them).
  if (keysWord == 0 && keys == 0 && names && texts && present && count <= SRV_ATTR_TEXTS_MAX) {
    std::uint32_t named = 0;
    while (named < count && names[named]) ++named;
    if (named == count) {
      *present = 0;
      return 0;
    }
  }
  return attrTexts(t, object, names, count, texts, present, true, F_ATTR_TEXTS_WALK, &keysWord, keys);
}

}  // namespace

extern "C" {

uint64_t srv_AttrSet(uint16_t t, uint64_t object, const char* name, const char* text) {
  MORRIN_INJECT("srv_AttrSet", F_VALUES_ATTR_SET);
  namespace at = rec::attribute;
  if (!name || !*name || strnlen(name, at::name.width + 1) > at::name.width)
    return fail(RES_INVALID_VALUE, F_VALUES_ATTR_SET);
  if (text && strnlen(text, at::value.width + 1) > at::value.width) return fail(RES_INVALID_VALUE, F_VALUES_ATTR_SET);
  if (kindOf(object) == OK_NONE) return fail(RES_NOT_FOUND, F_VALUES_ATTR_SET);
  std::uint64_t attr = 0;
  if (std::uint32_t e = attributeGet(t, object, name, &attr)) return fail(e, F_VALUES_ATTR_SET);
  if (!text) {
    if (!attr) return fail(SRV_ATTR_ABSENT, F_VALUES_ATTR_SET);
    return fail(eid(tms_ObjectDelete(t, attr)), F_VALUES_ATTR_SET);
  }
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_VALUES_ATTR_SET);
  if (!attr) {
    if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_ATTRIBUTE, at::kSize, object, &attr)))
      return fail(e, F_VALUES_ATTR_SET);
    if (std::uint32_t e = eid(tms_KeySet(n.t(), object, KK_ATTRIBUTE, name, attr))) return fail(e, F_VALUES_ATTR_SET);
  }
  void* r = nullptr;
  if (std::uint32_t e = writeRec(n.t(), attr, OK_ATTRIBUTE, at::kSize, &r)) return fail(e, F_VALUES_ATTR_SET);
  at::name.set(r, name);
  at::value.set(r, text);
  return fail(n.commit(), F_VALUES_ATTR_SET);
}

uint64_t srv_AttrTextGet(uint16_t t, uint64_t object, const char* name, char* text, size_t size) {
  MORRIN_INJECT("srv_AttrTextGet", F_ATTR_TEXT);
  if (!name || !text || size == 0) return fail(TMS_BAD_ARGUMENT, F_ATTR_TEXT);
  std::memset(text, 0, size);
  if (kindOf(object) == OK_NONE) return fail(RES_NOT_FOUND, F_ATTR_TEXT);
  std::uint64_t attr = 0;
  if (std::uint32_t e = attributeGet(t, object, name, &attr)) return fail(e, F_ATTR_TEXT);
  if (!attr) return fail(SRV_ATTR_ABSENT, F_ATTR_TEXT);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, attr, OK_ATTRIBUTE, rec::attribute::kSize, &r)) return fail(e, F_ATTR_TEXT);
  rec::attribute::value.get(r, text, size);  // cut to the caller's room, terminated
  return 0;
}

uint64_t srv_AttrGet(uint16_t t, uint64_t object, const char* name, int32_t* value) {
  MORRIN_INJECT("srv_AttrGet", F_VALUES_ATTR_GET);
  if (!value) return fail(TMS_BAD_ARGUMENT, F_VALUES_ATTR_GET);
  *value = 0;
  char text[257];
  std::uint64_t r = srv_AttrTextGet(t, object, name, text, sizeof text);
  if (eid(r)) return fail(eid(r), F_VALUES_ATTR_GET);
  *value = static_cast<std::int32_t>(std::strtol(text, nullptr, 10));
  return 0;
}

uint64_t srv_AttrTextsGet(uint16_t t, uint64_t object, const char* const* names, uint32_t count,
                          char (*texts)[SRV_ATTR_TEXT_SIZE], uint32_t* present) {
  MORRIN_INJECT("srv_AttrTextsGet", F_ATTR_TEXTS);
  return attrTexts(t, object, names, count, texts, present, false, F_ATTR_TEXTS);
}

uint64_t srv_AttrTextsWalkGet(uint16_t t, uint64_t object, const char* const* names, uint32_t count,
                              char (*texts)[SRV_ATTR_TEXT_SIZE], uint32_t* present) {
  MORRIN_INJECT("srv_AttrTextsWalkGet", F_ATTR_TEXTS_WALK);
  return attrTexts(t, object, names, count, texts, present, true, F_ATTR_TEXTS_WALK);
}

uint64_t srv_AttrTextsWalkKeysGet(uint16_t t, uint64_t object, const char* const* names, uint32_t count,
                                  char (*texts)[SRV_ATTR_TEXT_SIZE], uint32_t* present, uint64_t keysWord,
                                  uint32_t keys) {
  // An object without attribute keys (most blocks and their types) has none
  // of the names: answered at once, after the checks attrTexts makes of its
  // arguments, which then answers the same. That answer reads nothing and
  // notes nothing, so with no fault armed and no call counted it is given
  // here, without the server call's frame (the rest of the call keeps its
  // own, out of line, so that this answer saves no registers).
  if (keysWord == 0 && keys == 0 && !injectionOn && names && texts && present && count <= SRV_ATTR_TEXTS_MAX) {
    std::uint32_t named = 0;
    while (named < count && names[named]) ++named;
    if (named == count) {
      *present = 0;
      return 0;
    }
  }
  return attrTextsWalkKeys(t, object, names, count, texts, present, keysWord, keys);
}

uint64_t srv_ParaCommGet(uint16_t t, uint64_t para, char* comment) {
  MORRIN_INJECT("srv_ParaCommGet", F_COMM_GET);
  if (!comment) return fail(TMS_BAD_ARGUMENT, F_COMM_GET);
  std::memset(comment, 0, 81);
  std::uint16_t kind = kindOf(para);
  if (kind != OK_PARA && kind != OK_PARA_TYPE) return fail(kind == OK_NONE ? RES_NOT_FOUND : RES_NOT_PARA, F_COMM_GET);
  std::uint64_t r = srv_AttrTextGet(t, para, "comment", comment, 81);
  return eid(r) == SRV_ATTR_ABSENT ? 0 : r;  // no comment: the empty text
}

}  // extern "C"

}  // namespace talvex::morrin
