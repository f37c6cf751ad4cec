// Parameters: the ParaAttributes read record and the queries around
// structured parameters.
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/core/conn_types.h"
#include "morrin/core/value_types.h"
#include "morrin/declarations/declarations.h"
#include "morrin/control/em.h"
#include "morrin/params/attr_texts_keys.h"
#include "morrin/params/para_select.h"
#include "morrin/params/paras.h"
#include "morrin/params/values.h"
#include "morrin/blocks/walk_checks.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "common/byte_clear.h"
#include "morrin/core/inject.h"
#include "quassel/change_stamp.h"
#include "quassel/key_count.h"
#include "morrin/core/model.h"
#include "records/block.h"
#include "records/connection.h"
#include "records/jix_body.h"
#include "records/para.h"
#include "records/para_type.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t {
  F_PARA_GET = 0xE0280,
  F_SFC_ACCESS = 0xE0283,
  F_FPARA_TYPE,
  F_STRUCT_FIRST,
  F_PARAS_PT_GET,
  F_PT_PARA_ID,
  F_VAR_ACCESS,
  F_PARA_WALK_GET,
};

namespace pa = rec::para_attributes;
namespace pt = rec::para_type;

// Into a text field of a record cleared before: the text as Text::set
// stores it (one longer than the field is not stored).
void putText(void* record, const rec::Text& field, const char* text) {
  const std::size_t n = strnlen(text, field.width + 1);
  if (n <= field.width) std::memcpy(static_cast<std::uint8_t*>(record) + field.off, text, n);
}

// The same for a text of n characters.
void putText(void* record, const rec::Text& field, const char* text, std::size_t n) {
  if (n <= field.width) std::memcpy(static_cast<std::uint8_t*>(record) + field.off, text, n);
}

// A text field of a record into out (size bytes), terminated: the text
// Text::get gives (the bytes after the terminator are not cleared).
void takeText(const void* record, const rec::Text& field, char* out, std::size_t size) {
  const std::size_t n = strnlen(field.raw(record), std::min(field.width, size - 1));
  std::memcpy(out, field.raw(record), n);
  out[n] = '\0';
}

// The data type as the reader shows it: "BOOL", "STRING[32]", into text (32
// bytes; empty for a data type without a name). Answers 0, or the error id
// of a failed conversion (never an empty name in its place). The server's
// name of a data type depends on its code alone: the names it gave are kept
// per code (not while calls are counted or armed to fail, which then meet
// every call).
std::uint32_t typeText(std::uint16_t t, const void* typeRec, char* text) {
  std::uint16_t dataType = pt::dataType.get(typeRec);
  std::memset(text, 0, 32);
  if (dataType == SRV_DT_STRING) {
    static constexpr char kString[] = "STRING[";
    std::memcpy(text, kString, sizeof kString - 1);
    char* end = std::to_chars(text + sizeof kString - 1, text + 30, pt::length.get(typeRec)).ptr;
    *end = ']';
    return 0;
  }
  struct KeptName {
    bool known = false;
    char text[32] = {};
  };
  constexpr std::uint16_t kKeptNames = 128;
  thread_local KeptName kept[kKeptNames];
  if (dataType < kKeptNames && kept[dataType].known && !injectionOn) {
    std::memcpy(text, kept[dataType].text, 32);
    return 0;
  }
  char converted[32] = {};
  // A code without a name is refused as an invalid value: an empty text.
  if (std::uint32_t e = eid(srv_DataTypeConvertToString(t, dataType, converted)))
    return e == RES_INVALID_VALUE ? 0 : e;
  std::memcpy(text, converted + 3, sizeof converted - 3);  // past "DT_"
  if (dataType < kKeptNames && !injectionOn) {
    kept[dataType].known = true;
    std::memcpy(kept[dataType].text, text, 32);
  }
  return 0;
}

// The place of a parameter among the parameters of its owner (1 the first).
// A walk over an owner's parameters asks for each in turn: the place of the
// one asked last and the store's cursor after it are kept per owner, while
// the store's change stamp stands, so that the next parameter costs a step
// from there; any other is found by stepping its owner's children from the
// first.
struct KeptPlace {
  std::uint64_t owner = 0;  // 0: none kept
  std::uint64_t para = 0;   // the parameter the cursor stands on
  std::uint64_t stamp = 0;
  std::uint16_t t = 0;
  std::uint16_t position = 0;  // the place of the parameter the cursor stands on
  bool last = false;           // the cursor stands on the owner's last child
  alignas(8) std::uint8_t cursor[16] = {};
};
constexpr std::size_t kKeptPlaces = 4;  // a structure's elements walked between its siblings
struct KeptPlaces {
  KeptPlace places[kKeptPlaces];
  std::size_t next = 0;  // the one to take for an owner not kept
};
thread_local KeptPlaces g_kept;

std::uint32_t placeOf(std::uint16_t t, std::uint64_t owner, std::uint64_t para, std::uint16_t* position) {
  *position = 0;
  std::uint64_t stamp = 0;
  if (std::uint32_t e = eid(tms_ChangeStampGet(t, &stamp))) return e;
  KeptPlace* kept = nullptr;
  KeptPlaces& all = g_kept;  // one look-up of the thread's copy
  for (KeptPlace& k : all.places)
    if (k.owner == owner && k.stamp == stamp && k.t == t) kept = &k;
  // Steps on from a cursor until para: its place, or 0 when the children
  // ended before it.
  auto stepTo = [&](std::int32_t mode, std::uint8_t* cursor, std::uint16_t n, bool* last,
                    std::uint16_t* found) -> std::uint32_t {
    *found = 0;
    for (;; mode = MODE_NEXT) {
      std::uint64_t sibling = 0;
      std::uint32_t e = eid(tms_PcLinkNext(t, mode, LK_CONTENT, owner, cursor, &sibling));
      if (e == TMS_LINK_NONE) return 0;
      if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return e;
      if (kindOf(sibling) == OK_PARA) ++n;
      *last = e == TMS_LINK_LAST;
      if (sibling == para) {
        *found = n;
        return 0;
      }
      if (*last) return 0;
    }
  };
  if (kept && kept->para == para) {
    *position = kept->position;
    return 0;
  }
  alignas(8) std::uint8_t cursor[16];
  bool last = false;
  std::uint16_t found = 0;
  if (kept && !kept->last) {
    std::memcpy(cursor, kept->cursor, sizeof cursor);
    if (std::uint32_t e = stepTo(MODE_NEXT, cursor, kept->position, &last, &found)) return e;
  }
  if (!found) {
    std::memset(cursor, 0, sizeof cursor);
    if (std::uint32_t e = stepTo(MODE_FIRST, cursor, 0, &last, &found)) return e;
  }
  if (!found) return 0;
  if (!kept) {
    kept = &all.places[all.next];
    all.next = (all.next + 1) % kKeptPlaces;
  }
  kept->owner = owner;
  kept->para = para;
  kept->stamp = stamp;
  kept->t = t;
  kept->position = found;
  kept->last = last;
  std::memcpy(kept->cursor, cursor, sizeof cursor);
  *position = found;
  return 0;
}

// What the record takes from a parameter's type: the same for every
// parameter of that type.
struct TypeFacts {
  std::uint8_t direction = 0;
  std::uint16_t dataType = 0;
  std::int16_t length = 0;
  std::uint8_t visible = 0;
  std::uint8_t pinCount = 0;
  char name[25] = {};
  char typeName[32] = {};  // the data type as text (typeText)
  std::size_t nameLength = 0, typeNameLength = 0;
};

// A walk over the parameters of blocks reads many parameters of few types,
// the parameters of one owner after another: the facts of the types and of
// the owner read last are kept, by id, while the store's change stamp stays
// what it was when they were read (and the transaction is the same).
struct WalkKept {
  // A type's entry is the one its id picks (a program's blocks are of a few
  // types with a few parameters each).
  static constexpr std::size_t kTypes = 64;
  struct Type {
    std::uint64_t id = 0;  // 0: none kept
    std::uint64_t stamp = 0;
    std::uint16_t t = 0;
    TypeFacts facts;
  } types[kTypes];
  static std::size_t slot(std::uint64_t id) { return (id ^ (id >> 7)) % kTypes; }
  std::uint64_t owner = 0;   // 0: none kept
  std::uint64_t ownerStamp = 0;
  std::uint16_t ownerT = 0;
  std::uint16_t ownerKind = 0;
  bool ownerNamed = false;  // the owner's name is shown (a block or Jix chart body read)
  char ownerName[81] = {};
  std::size_t ownerNameLength = 0;
};
thread_local WalkKept g_walkKept;

// owner and position: the parameter's owner and its place among the owner's
// parameters when the caller knows them from its walk (owner 0: found here;
// position 0: counted here). kept: the facts a walk keeps (null: everything
// is read here).
std::uint32_t fillAttributes(std::uint16_t t, std::uint64_t para, void* out, std::uint64_t owner = 0,
                             std::uint16_t position = 0, WalkKept* kept = nullptr) {
  const void* p = nullptr;
  if (std::uint32_t e = readRec(t, para, OK_PARA, rec::para::kSize, &p)) return e == RES_WRONG_KIND ? RES_NOT_PARA : e;
  const std::uint64_t typeId = rec::para::paraTypeId.get(p);
  std::uint64_t stamp = 0;
  WalkKept::Type* keptType = nullptr;
  if (kept) {
    if (std::uint32_t e = eid(tms_ChangeStampGet(t, &stamp))) return e;
    WalkKept::Type& k = kept->types[WalkKept::slot(typeId)];
    if (typeId != 0 && k.id == typeId && k.stamp == stamp && k.t == t) keptType = &k;
  }
  TypeFacts typeRead;
  const void* type = nullptr;
  if (!keptType) {
    if (std::uint32_t e = readRec(t, typeId, OK_PARA_TYPE, pt::kSize, &type)) return e;
    typeRead.direction = pt::direction.get(type);
    typeRead.dataType = pt::dataType.get(type);
    typeRead.length = pt::length.get(type);
    typeRead.visible = pt::visible.get(type);
    typeRead.pinCount = pt::pinCount.get(type);
    takeText(type, pt::name, typeRead.name, sizeof typeRead.name);
    typeRead.nameLength = std::strlen(typeRead.name);
  }
  const TypeFacts& tf = keptType ? keptType->facts : typeRead;
  standin::clearBytes(out, SRV_PARA_ATTRIBUTES_SIZE);

  if (!owner) {
    owner = parentOf(t, LK_CONTENT, para);
    position = 0;
  }
  const bool ownerKept = kept && kept->owner == owner && kept->ownerStamp == stamp && kept->ownerT == t;
  const std::uint16_t ownerKind = ownerKept ? kept->ownerKind : kindOf(owner);
  bool element = ownerKind == OK_PARA;
  std::uint64_t feeding = 0;
  std::uint32_t we = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, para, &feeding));
  if (we && !isNone(we)) return we;
  bool isWired = we == 0;
  bool connected = isWired;
  if (!connected) {
    std::uint32_t ce = eid(tms_PcLinkChildCheck(t, LK_CONNECTION, para));
    if (ce && !isNone(ce)) return ce;
    connected = ce == 0;
  }

  pa::paraClass.set(out, element ? 0 : tf.direction);
  pa::dataType.set(out, tf.dataType);
  // The parameter's place among the parameters of its owner.
  if (owner && !position) {
    if (std::uint32_t e = placeOf(t, owner, para, &position)) return e;
  }
  pa::paraWord.set(out, position);
  putText(out, pa::name, tf.name, tf.nameLength);
  pa::attrWord1.set(out, tf.length);
  pa::attrWord2.set(out, connected ? 1 : 0);
  pa::attrWord3.set(out, rec::para::flags.get(p));
  pa::attrWord4.set(out, isWired && tf.direction != 2 ? 5 : 0);
  pa::attrWord5.set(out, tf.visible);
  pa::attrWord6.set(out, tf.pinCount);
  pa::attrWord12.set(out, element ? 1 : 0);
  // The IEC view's words: "Y5_dynamic" of the parameter, the type's visible
  // flag, and the parameter's own flag byte.
  // The attributes the record shows, read in one call (most parameters have
  // none, which that call answers from the size of their key list).
  enum { kDynamic, kComment, kForceEnable, kForceActive, kForceActiveOnline, kForceValue, kNames };
  static constexpr const char* kAttrNames[kNames] = {"Y5_dynamic",  "comment",           "forceEnable",
                                                     "forceActive", "forceActiveOnline", "forceValue"};
  char attrs[kNames][SRV_ATTR_TEXT_SIZE];
  std::uint32_t present = 0;
  // (The walk form with the key count asked first: an object without
  // attribute keys is answered without the lookup's frame.)
  std::uint32_t keys = 0;
  const std::uint64_t keysWord = tms_KeyCountGet(t, para, KK_ATTRIBUTE, &keys);
  if (std::uint32_t e = eid(srv_AttrTextsWalkKeysGet(t, para, kAttrNames, kNames, attrs, &present, keysWord, keys)))
    return e;
  auto number = [&](int i) {
    return present & (1u << i) ? static_cast<std::int32_t>(std::strtol(attrs[i], nullptr, 10)) : 0;
  };
  pa::attrWord(8).set(out, number(kDynamic));
  pa::attrWord(9).set(out, tf.visible);
  pa::attrWord27.set(out, rec::para::flags.get(p));
  if (!keptType) {
    if (std::uint32_t e = typeText(t, type, typeRead.typeName)) return e;
    typeRead.typeNameLength = std::strlen(typeRead.typeName);
    if (kept) kept->types[WalkKept::slot(typeId)] = WalkKept::Type{typeId, stamp, t, typeRead};
  }
  putText(out, pa::text1, tf.typeName, tf.typeNameLength);

  // The parameter's own comment (none: empty, at most 80 characters) and its
  // owner's name.
  char text[81] = {};
  if (present & (1u << kComment)) {
    std::memcpy(text, attrs[kComment], sizeof text - 1);
    putText(out, pa::text2, text);
  }
  if (ownerKept) {
    if (kept->ownerNamed) putText(out, pa::text3, kept->ownerName, kept->ownerNameLength);
  } else {
    // A block or a Jix chart body names the parameter's owner; a failed read
    // of it fails the parameter's read.
    const void* o = nullptr;
    bool named = false;
    if (ownerKind == OK_BLOCK) {
      if (std::uint32_t e = readRec(t, owner, OK_BLOCK, rec::block::kSize, &o)) return e;
      takeText(o, rec::block::name, text, sizeof text);
      named = true;
    } else if (ownerKind == OK_JIX_BODY) {
      if (std::uint32_t e = readRec(t, owner, OK_JIX_BODY, rec::jix_body::kSize, &o)) return e;
      takeText(o, rec::jix_body::name, text, sizeof text);
      named = true;
    }
    if (named) putText(out, pa::text3, text);
    if (kept) {
      kept->owner = owner;
      kept->ownerStamp = stamp;
      kept->ownerT = t;
      kept->ownerKind = ownerKind;
      kept->ownerNamed = named;
      std::memcpy(kept->ownerName, text, sizeof text);
      kept->ownerNameLength = named ? std::strlen(text) : 0;
    }
  }

  // A structure has no value of its own: its elements have.
  if (const std::uint16_t dataType = tf.dataType; knownDataType(dataType)) {
    // The stored value (none: the data type's default), as srv_ValueGet
    // gives it, shown in the chart notation. A value in its own typed form
    // (most are) is shown from the text it is stored as, without a copy.
    const char* raw = rec::para::value.raw(p);
    std::string_view given(raw, strnlen(raw, std::min<std::size_t>(rec::para::value.width, 256)));
    std::string initial;
    if (given.empty()) {
      initial = iecDefault(dataType);
      if (initial.size() > 256) return SRV_VALUE_TOO_LONG;
      given = initial;
    }
    char scratch[64];
    std::string_view shown;
    char stored[257];
    if (!chartViewOfTyped(dataType, given, scratch, &shown)) {
      std::memcpy(stored, given.data(), given.size());
      stored[given.size()] = '\0';
      if (std::uint32_t e = storedValueShow(dataType, SRV_NOTATION_CHART, stored)) return e;
      shown = std::string_view(stored, std::strlen(stored));
    }
    putText(out, pa::valueText, shown.data(), shown.size());
    putText(out, pa::valueText1, shown.data(), std::min<std::size_t>(shown.size(), 20));
    pa::valueWord.set(out, static_cast<std::uint16_t>(shown.size()));
  }

  if (present & (1u << kForceEnable)) pa::forceEnable.set(out, number(kForceEnable));
  if (present & (1u << kForceActive)) pa::forceActive.set(out, number(kForceActive));
  if (present & (1u << kForceActiveOnline)) pa::forceActiveOnline.set(out, number(kForceActiveOnline));
  if (present & (1u << kForceValue)) {
    char* force = attrs[kForceValue];
    force[pa::forceValue.width - 1] = '\0';
    pa::forceValue.set(out, force);
  }
  return 0;
}

std::int32_t sfcAccesses(std::uint16_t t, std::uint64_t para) {
  std::int32_t n = 0;
  auto isAccess = [&](std::uint64_t c) {
    const void* r = nullptr;
    return readRec(t, c, OK_CONNECTION, rec::connection::kSize, &r) == 0 &&
           (rec::connection::connType.get(r) & 0x7F) == SRV_CONN_SFC_ACCESS;
  };
  for (std::uint64_t c : childrenOf(t, LK_CONNECTION, para)) n += isAccess(c);
  std::uint64_t feeding = 0;
  if (eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, para, &feeding)) == 0) n += isAccess(feeding);
  for (std::uint64_t element : childrenOf(t, LK_CONTENT, para))
    if (kindOf(element) == OK_PARA) n += sfcAccesses(t, element);
  return n;
}

}  // namespace

extern "C" {

uint64_t srv_ParaTypeGet(uint16_t t, uint64_t paraType, void* record) {
  MORRIN_INJECT("srv_ParaTypeGet", F_PARAS_PT_GET);
  if (!record) return fail(TMS_BAD_ARGUMENT, F_PARAS_PT_GET);
  std::memset(record, 0, SRV_PARA_TYPE_RECORD_SIZE);
  const void* r = nullptr;
  if (kindOf(paraType) == OK_PARA) {  // a parameter: the record of its type
    if (std::uint32_t e = readRec(t, paraType, OK_PARA, rec::para::kSize, &r)) return fail(e, F_PARAS_PT_GET);
    paraType = rec::para::paraTypeId.get(r);
  }
  if (std::uint32_t e = readRec(t, paraType, OK_PARA_TYPE, pt::kSize, &r)) return fail(e, F_PARAS_PT_GET);
  auto* out = static_cast<std::uint8_t*>(record);
  pt::name.get(r, reinterpret_cast<char*>(out), 25);
  out[25] = pt::direction.get(r);
  out[27] = pt::visible.get(r);
  out[28] = pt::multiPin.get(r);
  char value[SRV_BIN_BUFFER] = {};
  pt::iecValue.get(r, value, sizeof value);
  std::string shown;
  if (fromIec(pt::dataType.get(r), value, SRV_NOTATION_CHART, &shown) != 0) shown = value;
  rec::Text{31, 256}.set(out, shown.substr(0, 256).c_str());
  out[290] = static_cast<std::uint8_t>(pt::dataType.get(r));
  rec::U16{292}.set(out, static_cast<std::uint16_t>(pt::length.get(r)));
  out[319] = pt::forceFlag.get(r);
  out[320] = pt::paraFlag.get(r);
  rec::U16{322}.set(out, pt::pinCount.get(r));
  return 0;
}

uint64_t srv_ParaTypeParaIdGet(uint16_t t, uint64_t paraType, uint64_t block, int32_t reserved, int32_t reserved2,
                               uint64_t* para, uint64_t* owner) {
  MORRIN_INJECT("srv_ParaTypeParaIdGet", F_PT_PARA_ID);
  if (!para || reserved != 0 || reserved2 != 0) return fail(TMS_BAD_ARGUMENT, F_PT_PARA_ID);
  *para = 0;
  if (owner) *owner = 0;
  if (kindOf(paraType) != OK_PARA_TYPE) return fail(RES_NOT_PARA, F_PT_PARA_ID);
  if (kindOf(block) != OK_BLOCK) return fail(RES_WRONG_KIND, F_PT_PARA_ID);
  std::vector<std::uint64_t> paras;
  if (std::uint32_t e = childrenGet(t, LK_CONTENT, block, &paras)) return fail(e, F_PT_PARA_ID);
  for (std::uint64_t p : paras) {
    const void* r = nullptr;
    if (kindOf(p) != OK_PARA) continue;
    if (std::uint32_t e = readRec(t, p, OK_PARA, rec::para::kSize, &r)) return fail(e, F_PT_PARA_ID);
    if (rec::para::paraTypeId.get(r) == paraType) {
      *para = p;
      if (owner) *owner = block;
      return 0;
    }
  }
  return fail(SRV_NO_PARA_OF_TYPE, F_PT_PARA_ID);
}

uint64_t srv_ParaGet(uint16_t t, uint64_t para, void* attributes) {
  MORRIN_INJECT("srv_ParaGet", F_PARA_GET);
  if (!attributes) return fail(TMS_BAD_ARGUMENT, F_PARA_GET);
  return fail(fillAttributes(t, para, attributes), F_PARA_GET);
}

uint64_t srv_ParaWalkGet(uint16_t t, uint64_t para, uint64_t owner, uint16_t position, void* attributes) {
  MORRIN_INJECT("srv_ParaWalkGet", F_PARA_WALK_GET);
  if (!attributes) return fail(TMS_BAD_ARGUMENT, F_PARA_WALK_GET);
  // A walk (its owner given) reads its types and owners again and again:
  // what they give is kept (not while server calls are counted or armed to
  // fail, which then meet every call).
  WalkKept* kept = owner && !injectionOn ? &g_walkKept : nullptr;
  return fail(fillAttributes(t, para, attributes, owner, position, kept), F_PARA_WALK_GET);
}

uint64_t srv_VarAccessCheck(uint16_t t, uint64_t para, int32_t* flag) {
  MORRIN_INJECT("srv_VarAccessCheck", F_VAR_ACCESS);
  if (!flag) return fail(TMS_BAD_ARGUMENT, F_VAR_ACCESS);
  *flag = 0;
  const void* p = nullptr;
  if (std::uint32_t e = readRec(t, para, OK_PARA, rec::para::kSize, &p))
    return fail(e == RES_WRONG_KIND ? RES_NOT_PARA : e, F_VAR_ACCESS);
  std::uint64_t feeding = 0;
  std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, para, &feeding));
  if (e && !isNone(e)) return fail(e, F_VAR_ACCESS);
  if (e == 0) {
    *flag = 1;
    return 0;
  }
  std::vector<std::uint64_t> fed;
  if (std::uint32_t ce = childrenGet(t, LK_CONNECTION, para, &fed)) return fail(ce, F_VAR_ACCESS);
  *flag = fed.empty() ? 0 : 1;
  return 0;
}

uint64_t srv_ParasWithSfcAccessesTraversInPreorder2(uint16_t t, uint64_t para, int32_t* accesses) {
  MORRIN_INJECT("srv_ParasWithSfcAccessesTraversInPreorder2", F_SFC_ACCESS);
  if (!accesses) return fail(TMS_BAD_ARGUMENT, F_SFC_ACCESS);
  *accesses = 0;
  if (kindOf(para) != OK_PARA) return fail(kindOf(para) == OK_NONE ? RES_NOT_FOUND : RES_NOT_PARA, F_SFC_ACCESS);
  *accesses = sfcAccesses(t, para);
  return 0;
}

uint64_t srv_FParaTypeGet(uint16_t t, uint64_t para, uint64_t* structType) {
  MORRIN_INJECT("srv_FParaTypeGet", F_FPARA_TYPE);
  if (!structType) return fail(TMS_BAD_ARGUMENT, F_FPARA_TYPE);
  *structType = 0;
  const void* p = nullptr;
  if (std::uint32_t e = readRec(t, para, OK_PARA, rec::para::kSize, &p)) return fail(e, F_FPARA_TYPE);
  const void* type = nullptr;
  if (std::uint32_t e = readRec(t, rec::para::paraTypeId.get(p), OK_PARA_TYPE, pt::kSize, &type))
    return fail(e, F_FPARA_TYPE);
  *structType = pt::structTypeId.get(type);
  return 0;
}

uint64_t srv_StructFirstValueGet(uint16_t t, uint64_t para, void* attributes, uint64_t* element) {
  MORRIN_INJECT("srv_StructFirstValueGet", F_STRUCT_FIRST);
  if (!attributes || !element) return fail(TMS_BAD_ARGUMENT, F_STRUCT_FIRST);
  *element = 0;
  if (kindOf(para) != OK_PARA) return fail(kindOf(para) == OK_NONE ? RES_NOT_FOUND : RES_NOT_PARA, F_STRUCT_FIRST);
  for (std::uint64_t child : childrenOf(t, LK_CONTENT, para)) {
    if (kindOf(child) != OK_PARA) continue;
    if (std::uint32_t e = fillAttributes(t, child, attributes)) return fail(e, F_STRUCT_FIRST);
    *element = child;
    return 0;
  }
  return fail(SRV_STRUCT_NO_ELEMENT, F_STRUCT_FIRST);
}

}  // extern "C"

}  // namespace talvex::morrin
