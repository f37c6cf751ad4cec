// Equipment-module data of block types: EM types, their ordered parameter
// types with the block type's values and each block's own, the block-type
// parameters bound to them, and the EM type's settings (default control
// strategy, contact block types). The checks work on copies and write nothing.
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/core/udas.h"
#include "morrin/core/value_types.h"
#include "morrin/declarations/declarations.h"
#include "morrin/control/em.h"
#include "morrin/blocks/blocks.h"
#include "morrin/blocks/type_items.h"
#include "morrin/core/values.h"

#include <algorithm>
#include <strings.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/core/name_index.h"
#include "records/block.h"
#include "records/block_type.h"
#include "records/em_binding.h"
#include "records/em_block_values.h"
#include "records/em_para_type.h"
#include "records/em_type.h"
#include "records/enum_type.h"
#include "records/para.h"
#include "records/para_type.h"

namespace talvex::morrin {
namespace {

// Keeps the equipment-module side of a block type: one EM type per block type, an ordered list of
// parameter types below it, and the ordinary block-type parameters that carry their values. From a
// parameter type's record needsOf works out which block-type parameters must exist; boundMake,
// boundUpdate and boundRemove bring them in line. A block's deviations lie partly in a values
// object below the block and partly in its real parameters. Changes are tried on copies first, and
// those of several steps run inside a Nested transaction. Values can be read only once hasValues
// is set, normally by srv_emBlockTypeParasCreate.
enum : std::int32_t {
  F_TYPE_GET = 0xE7000,
  F_EM_TYPE_CREATE,
  F_TYPE_DELETE,
  F_TYPES_GET,
  F_POSITION,
  F_PT_GET,
  F_VALUES_GET,
  F_EM_TEXT_GET,
  F_TEXT_UPDATE,
  F_CREATE_CHECK,
  F_EM_CREATE,
  F_PARAS_CREATE_CHECK,
  F_PARAS_CREATE,
  F_UPDATE_CHECK,
  F_EM_UPDATE,
  F_PARAS_UPDATE_CHECK,
  F_PARAS_UPDATE,
  F_BT_UPDATE_CHECK,
  F_EM_BT_UPDATE,
  F_PARAS_DELETE,
  F_ENUM_SET,
  F_ENUM_REMOVE,
  F_ENUM_GET,
  F_BOOL_ENUM_GET,
  F_SPEC,
  F_DEFAULT_GET,
  F_DEFAULT_SET,
  F_CS_SP_GET,
  F_CS_SP_SET,
  F_CONTACT_GET,
  F_CONTACT_UPDATE,
  F_EM_RENAME,
  F_EM_MOVE,
  F_EM_DEEP_DELETE,
  F_DEEP_DELETE_CHECK,
  F_PREFIX,
  F_PARA_EM,
};

namespace ep = rec::em_para_type;
namespace emEt = rec::em_type;
namespace eb = rec::em_binding;
namespace ebv = rec::em_block_values;
namespace ev = rec::em_values;
namespace eu = rec::em_update;
namespace pt = rec::para_type;
namespace tin = rec::para_type_insert;
namespace chg = rec::block_type_change;

using Bytes = std::vector<std::uint8_t>;

// The own bit of value text 1. Text i uses this value shifted left by i - 1, so text 4 has 2048
// and text 8 has 32768; the bits from 1 to 128 belong to the other fields.
constexpr std::uint32_t kOwnValueText1 = 256;

// ---- small helpers --------------------------------------------------------------

std::string emTextOf(const void* r, const rec::Text& f) {
  // The buffer has one byte more than the field, so a text that fills the whole width still ends
  // in a zero. The string is then shortened to that first zero.
  std::string s(f.width + 1, '\0');
  f.get(r, s.data(), s.size());
  s.resize(std::strlen(s.c_str()));
  return s;
}

// Relies on the value kinds lying next to each other in the enumeration, from the setpoint to the
// last EM parameter.
bool isValueKind(std::uint8_t kind) { return kind >= EPK_SETPOINT && kind <= EPK_EM_PARAMETER_LAST; }

// Reads the hexadecimal digits behind the '#': "16#1F" gives 31. A mask that is absent, or a text
// without '#', counts as 0, so callers cannot tell it from an empty mask.
std::uint32_t maskOf(const void* values) {
  if (!ev::maskPresent.get(values)) return 0;
  std::string text = emTextOf(values, ev::maskText);
  std::size_t hash = text.find('#');
  if (hash == std::string::npos) return 0;
  return static_cast<std::uint32_t>(std::strtoul(text.c_str() + hash + 1, nullptr, 16));
}

// Writes the one form that maskOf reads back, and marks it present, without which maskOf would
// answer 0. The longest text, "16#FFFFFFFF", fits the buffer easily.
void maskSet(void* values, std::uint32_t mask) {
  char text[32];
  std::snprintf(text, sizeof text, "16#%X", mask);
  ev::maskText.set(values, text);
  ev::maskPresent.set(values, 1);
}

// The EM type of a parameter type and the block type of an EM type.
std::uint32_t emTypeOf(std::uint16_t t, std::uint64_t paraType, std::uint64_t* em) {
  return parentGet(t, LK_EM_PARA_TYPE, paraType, em);
}
std::uint32_t blockTypeOfEm(std::uint16_t t, std::uint64_t em, std::uint64_t* bt) {
  *bt = 0;
  // The link is stored on the EM type, so the block type is its far end. srv_emTypeGet asks the
  // same link from the other side.
  return eid(tms_InverseLinkGet(t, ILK_EM_TYPE_BLOCK_TYPE, em, bt));
}
// Works only while the parameter type still hangs below its EM type, because it climbs that link
// first.
std::uint32_t blockTypeOfPara(std::uint16_t t, std::uint64_t paraType, std::uint64_t* bt) {
  std::uint64_t em = 0;
  if (std::uint32_t e = emTypeOf(t, paraType, &em)) return e;
  return blockTypeOfEm(t, em, bt);
}
// The block type of a block.
std::uint32_t typeOfBlock(std::uint16_t t, std::uint64_t block, std::uint64_t* bt) {
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, block, OK_BLOCK, rec::block::kSize, &r)) return e;
  *bt = rec::block::blockTypeId.get(r);
  return 0;
}

std::uint32_t paraTypeRead(std::uint16_t t, std::uint64_t id, const void** r) {
  return readRec(t, id, OK_EM_PARA_TYPE, ep::kSize, r);
}

// The blocks of a block type (its KK_BLOCK_OF_TYPE keys).
std::uint32_t emBlocksOf(std::uint16_t t, std::uint64_t type, std::vector<std::uint64_t>* blocks) {
  blocks->clear();
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  // Starts with MODE_FIRST and goes on with MODE_NEXT over the same cursor, which holds the
  // position between the calls.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t block = 0;
    std::uint32_t e = eid(tms_KeyNext(t, mode, type, KK_BLOCK_OF_TYPE, nullptr, cursor, nullptr, &block));
    // These answers end the walk as a success with what was collected so far; 35 does so only on
    // the first call and is an error later.
    if (e == 21 || e == 29 || e == 36 || (mode == MODE_FIRST && e == 35)) return 0;
    if (e != 0 && e != 22) return e;
    if (kindOf(block) == OK_BLOCK) blocks->push_back(block);
    // Answer 22 still delivers a block, so the block is taken before the walk ends.
    if (e == 22) return 0;
  }
}

// The parameter of a block that stands for a block-type parameter type, or 0.
std::uint32_t paraOfTypeGet(std::uint16_t t, std::uint64_t block, std::uint64_t type, std::uint64_t* para) {
  *para = 0;
  // Searches the block's content for a parameter that refers to the type. Finding none is a 0
  // answer with *para at 0, which callers treat as nothing to do for this block.
  std::vector<std::uint64_t> paras;
  if (std::uint32_t e = childrenGet(t, LK_CONTENT, block, &paras)) return e;
  for (std::uint64_t p : paras) {
    if (kindOf(p) != OK_PARA) continue;
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, p, OK_PARA, rec::para::kSize, &r)) return e;
    if (rec::para::paraTypeId.get(r) == type) {
      *para = p;
      return 0;
    }
  }
  return 0;
}

// One bound value of a parameter type: its block-type parameter type and role.
struct Bound {
  // The object between the two sides: a child of the EM parameter type that points to the
  // block-type parameter type.
  std::uint64_t binding = 0;
  // Filled from the binding's inverse link, not from its record.
  std::uint64_t paraType = 0;
  // 1 is the value itself, 2 the low limit and 3 the high limit. The role also chooses the value
  // text with the same number.
  std::uint8_t role = 0;
};
std::uint32_t boundOf(std::uint16_t t, std::uint64_t emPara, std::vector<Bound>* out) {
  out->clear();
  std::vector<std::uint64_t> bindings;
  // Returns the bindings in link order. A binding whose inverse link cannot be read fails the
  // whole call, so callers work with a complete list or none.
  if (std::uint32_t e = childrenGet(t, LK_EM_BLOCK_PARA, emPara, &bindings)) return e;
  for (std::uint64_t b : bindings) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, b, OK_EM_BINDING, eb::kSize, &r)) return e;
    Bound x;
    x.binding = b;
    x.role = eb::role.get(r);
    if (std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_EM_BLOCK_PARA, b, &x.paraType))) return e;
    out->push_back(x);
  }
  return 0;
}

// The block-type parameters a parameter type needs, from its record.
struct Need {
  std::string name;
  // Matched against Bound::role, so that a bound parameter is recognised even after its name has
  // changed.
  std::uint8_t role;
  std::uint16_t dataType;
  // Stays 0 except for strings.
  std::uint16_t length;
};
// Timers and blocks are kept as strings whatever data type is passed. For the other kinds several
// EM types share DINT, and types without a case fall back to a string of the full length.
std::uint16_t boundDataType(std::uint8_t kind, std::uint8_t emType, std::uint16_t* length) {
  *length = 0;
  if (kind == EPK_TIMER || kind == EPK_BLOCK) {
    *length = kind == EPK_BLOCK ? 24 : SRV_STRING_MAX;
    return SRV_DT_STRING;
  }
  switch (emType) {
    case EDT_BOOL: return SRV_DT_BOOL;
    case EDT_INT: return SRV_DT_INT;
    case EDT_DINT: case EDT_PI: case EDT_PO: case EDT_TKEY: return SRV_DT_DINT;
    case EDT_REAL: return SRV_DT_REAL;
    default: *length = SRV_STRING_MAX; return SRV_DT_STRING;
  }
}
// The single place that decides which block-type parameters belong to a record; checks, creation
// and updates all go through it. An empty result means that nothing is bound, and an update then
// removes what was bound before.
std::vector<Need> needsOf(const void* r) {
  std::vector<Need> needs;
  std::uint8_t kind = ep::paraKind.get(r);
  if (kind == EPK_CONTROL_STRATEGY || kind == EPK_OP_TEXT || kind == EPK_POSITION_TEXT || kind > EPK_BLOCK) return needs;
  std::uint8_t dt = isValueKind(kind) ? ep::dataType.get(r) : 0;
  // A value kind whose data type is still open gets no parameter until an update sets one.
  if (isValueKind(kind) && dt == EDT_NONE) return needs;
  if (kind == EPK_BLOCK && ep::blockTypeName.length(r) == 0) return needs;
  std::string base = emTextOf(r, ep::text24);
  // Without a text24 the first 20 characters of the longer name serve as the parameter name.
  if (base.empty()) base = emTextOf(r, ep::emText).substr(0, 20);
  std::uint16_t length = 0;
  std::uint16_t code = boundDataType(kind, dt, &length);
  needs.push_back({base, 1, code, length});
  // Limits make sense only for setpoints with a numeric value, so texts and BOOL get role 1 alone.
  bool limits = kind == EPK_SETPOINT && dt != EDT_BOOL && dt != EDT_STRING;
  if (limits) {
    // Cutting to 21 leaves room for the suffix within 24 characters: "TEMPERATURE_SETPOINT_01"
    // becomes "TEMPERATURE_SETPOINT__LO" and "TEMPERATURE_SETPOINT__HI".
    std::string cut = base.substr(0, 21);
    needs.push_back({cut + "_LO", 2, code, length});
    needs.push_back({cut + "_HI", 3, code, length});
  }
  return needs;
}

// Whether a value text is a value of a bound data type (an empty text is the default).
bool valueFits(const Need& n, const std::string& text) {
  // An empty text passes for every data type because the default is put in its place later.
  if (text.empty()) return true;
  std::string stored;
  return toIec(n.dataType, n.length, text.c_str(), &stored) == 0;
}

std::uint32_t valuesRefusal(const void* record, const void* values) {
  // Tests only the texts marked as given, and only for roles the record needs. Callers pass the
  // record as it will be after a change, so the values are held against the new data type.
  for (const Need& n : needsOf(record))
    if (ev::valueGiven(n.role).get(values) && !valueFits(n, emTextOf(values, ev::valueText(n.role))))
      return SRV_EM_VALUE_REFUSED;
  return 0;
}

// Whether a block type has a parameter type of that name (other than skip).
std::uint32_t memberNamed(std::uint16_t t, std::uint64_t bt, const std::string& name, std::uint64_t skip, bool* taken) {
  *taken = false;
  std::vector<std::uint64_t> members;
  if (std::uint32_t e = childrenGet(t, LK_TYPE_MEMBER, bt, &members)) return e;
  for (std::uint64_t m : members) {
    const void* r = nullptr;
    // The skipped member lets a parameter be checked against the others without colliding with
    // itself. Members that cannot be read are passed over, not reported.
    if (m == skip || readRec(t, m, OK_PARA_TYPE, pt::kSize, &r) != 0) continue;
    char n[25];
    pt::name.get(r, n, sizeof n);
    // Names differing only in case collide, such as "Level" and "LEVEL". The comparison stops
    // after 24 characters, so the lengths are compared too; otherwise a longer name would match
    // its own first 24 characters.
    if (strncasecmp(n, name.c_str(), 24) == 0 && std::strlen(n) == name.size()) *taken = true;
  }
  return 0;
}

// Makes one bound block-type parameter with its binding and gives every block of
// the type its parameter.
std::uint32_t boundMake(std::uint16_t t, std::uint64_t bt, std::uint64_t emPara, const Need& n, const std::string& value) {
  std::uint8_t insert[SRV_PARA_TYPE_INSERT_SIZE] = {};
  tin::name.set(insert, n.name.c_str());
  tin::itemClass.set(insert, 1);
  tin::dataType.set(insert, n.dataType);
  // An empty value becomes the default of the data type, except for strings, which the next line
  // sets back to empty.
  std::string v = value.empty() ? iecDefault(n.dataType) : value;
  if (n.dataType == SRV_DT_STRING && value.empty()) v = "";
  tin::value.set(insert, v.c_str());
  tin::length.set(insert, n.length);
  std::uint8_t ext[64] = {};
  std::uint64_t position = 0, paraType = 0;
  // The parameter type comes first because the binding below needs its id as the far end of the
  // inverse link.
  if (std::uint32_t e = eid(srv_ParaTypeInsert(t, bt, &position, insert, ext, &paraType, 1))) return e;
  std::uint64_t binding = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_EM_BINDING, eb::kSize, emPara, &binding))) return e;
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, binding, OK_EM_BINDING, eb::kSize, &r)) return e;
  eb::role.set(r, n.role);
  // Both links are needed: this one lets boundOf find the binding below the EM parameter type, the
  // inverse link leads on to the block-type parameter.
  if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_EM_BLOCK_PARA, binding, 0, emPara, 0))) return e;
  if (std::uint32_t e = eid(tms_InverseLinkSet(t, ILK_EM_BLOCK_PARA, binding, paraType))) return e;
  // Tells the existing blocks of the type about the inserted parameter. Without this step only the
  // type would have it, and paraOfTypeGet would find nothing on those blocks.
  std::uint8_t change[SRV_BLOCK_TYPE_CHANGE_SIZE] = {};
  chg::paraType.set(change, paraType);
  chg::inserted.set(change, 1);
  return eid(srv_BlockTypeBlocksUpdateV6_0(t, paraType, change, 0, 0, 0));
}

std::uint32_t boundRemove(std::uint16_t t, const Bound& b) {
  // The block-type parameter may be gone already; then only the binding is cleared away.
  if (b.paraType && kindOf(b.paraType) == OK_PARA_TYPE)
    if (std::uint32_t e = eid(srv_ParaTypeRemove(t, b.paraType, 0, 1))) return e;
  std::uint64_t old = 0;
  if (std::uint32_t e = eid(tms_PcLinkDelete(t, LK_EM_BLOCK_PARA, b.binding, &old))) return e;
  // An inverse link that no longer exists is accepted, since the aim is reached anyway. Other
  // errors still stop the removal.
  if (std::uint32_t e = eid(tms_InverseLinkDelete(t, ILK_EM_BLOCK_PARA, b.binding)); e && !isNone(e)) return e;
  return eid(tms_ObjectDelete(t, b.binding));
}

// The values object a block keeps for a parameter type (0: none).
std::uint32_t blockValuesGet(std::uint16_t t, std::uint64_t block, std::uint64_t emPara, std::uint64_t* object) {
  *object = 0;
  std::vector<std::uint64_t> children;
  // The same link kind serves two parents: below a block it leads to values objects, below an EM
  // parameter type to bindings. Passing the wrong parent makes readRec look for the wrong kind of
  // record.
  if (std::uint32_t e = childrenGet(t, LK_EM_BLOCK_PARA, block, &children)) return e;
  for (std::uint64_t c : children) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, c, OK_EM_BLOCK_VALUES, ebv::kSize, &r)) return e;
    // A block can have values objects for several parameter types; the id in the record tells them
    // apart.
    if (ebv::paraType.get(r) == emPara) {
      *object = c;
      return 0;
    }
  }
  return 0;
}

// Everything of a parameter type below it and on the blocks: bindings with
// their block-type parameters, and the blocks' own values.
std::uint32_t paraTypeDeepDelete(std::uint16_t t, std::uint64_t emPara) {
  // Bindings go first, then the blocks' own values, and the parameter type last. The caller
  // supplies the transaction, as a failure in between leaves the earlier deletions done.
  std::vector<Bound> bound;
  if (std::uint32_t e = boundOf(t, emPara, &bound)) return e;
  for (const Bound& b : bound)
    if (std::uint32_t e = boundRemove(t, b)) return e;
  // Must come before the parameter type is unlinked below, because the block type is found through
  // its parent.
  std::uint64_t bt = 0;
  if (std::uint32_t e = blockTypeOfPara(t, emPara, &bt)) return e;
  std::vector<std::uint64_t> blocks;
  if (std::uint32_t e = emBlocksOf(t, bt, &blocks)) return e;
  for (std::uint64_t b : blocks) {
    std::uint64_t own = 0;
    if (std::uint32_t e = blockValuesGet(t, b, emPara, &own)) return e;
    if (own) {
      std::uint64_t old = 0;
      if (std::uint32_t e = eid(tms_PcLinkDelete(t, LK_EM_BLOCK_PARA, own, &old))) return e;
      if (std::uint32_t e = eid(tms_ObjectDelete(t, own))) return e;
    }
  }
  std::uint64_t old = 0;
  // Unlinked first, then freed of its attributes and deleted, so the ordered list of the EM type
  // never refers to a deleted object.
  if (std::uint32_t e = eid(tms_PcLinkDelete(t, LK_EM_PARA_TYPE, emPara, &old))) return e;
  if (std::uint32_t e = deleteAttributes(t, emPara)) return e;
  return eid(tms_ObjectDelete(t, emPara));
}

std::uint32_t positionOf(std::uint16_t t, std::uint64_t emPara, std::uint16_t* position) {
  *position = 0;
  std::uint64_t em = 0;
  if (std::uint32_t e = emTypeOf(t, emPara, &em)) return e;
  std::vector<std::uint64_t> all;
  if (std::uint32_t e = childrenGet(t, LK_EM_PARA_TYPE, em, &all)) return e;
  // Positions count from 1 over parameter types of every kind: the third child has position 3.
  // srv_emCSSetpointSet derives its mask bit from this number.
  auto it = std::find(all.begin(), all.end(), emPara);
  // A child that is missing from its own parent's list means that the links contradict each other.
  if (it == all.end()) return RES_DB_INCONSISTENT;
  *position = static_cast<std::uint16_t>(it - all.begin() + 1);
  return 0;
}

// The checks of a new parameter type (record: an EmParaTypeSrvRecord).
std::uint32_t createRefusal(std::uint16_t t, std::uint64_t em, const void* record, std::uint64_t position,
                            std::int32_t* count) {
  *count = 0;
  std::uint8_t kind = ep::paraKind.get(record);
  // The order of the checks decides which refusal a record with several errors gets: kind, name,
  // data type, text number, position, and then clashes with the siblings.
  if (kind < EPK_CONTROL_STRATEGY || kind > EPK_BLOCK) return SRV_EM_WRONG_KIND;
  const char* raw = ep::emText.raw(record);
  // Looks one character past the limit, so 50 characters pass and a 51st is noticed as too long
  // instead of being cut.
  std::size_t n = strnlen(raw, 51);
  if (n == 0) return SRV_EM_NAME_REFUSED;
  if (n > 50) return SRV_EM_NAME_TOO_LONG;
  std::string name = emTextOf(record, ep::emText);
  // Refuses control characters. The cast matters where char is signed: bytes from 0x80 up would be
  // negative and be refused as well.
  for (char ch : name)
    if (static_cast<unsigned char>(ch) < 0x20) return SRV_EM_NAME_REFUSED;
  std::uint8_t dt = ep::dataType.get(record);
  // Setpoints may use data types up to EDT_VIA, EM parameters only up to EDT_STRING. For the
  // remaining kinds the data type is not tested.
  if (kind == EPK_SETPOINT && dt > EDT_VIA) return SRV_EM_DATA_TYPE;
  if (kind >= EPK_EM_PARAMETER_FIRST && kind <= EPK_EM_PARAMETER_LAST && dt > EDT_STRING) return SRV_EM_DATA_TYPE;
  if ((kind == EPK_OP_TEXT || kind == EPK_POSITION_TEXT) &&
      (ep::textNumber.get(record) < 1 || ep::textNumber.get(record) > 32767))
    return SRV_EM_VALUE_REFUSED;
  std::vector<std::uint64_t> all;
  // Without an EM type there are no siblings, so clashes cannot occur, but a position other than 0
  // is refused.
  if (em)
    if (std::uint32_t e = childrenGet(t, LK_EM_PARA_TYPE, em, &all)) return e;
  if (position && std::find(all.begin(), all.end(), position) == all.end()) return SRV_EM_WRONG_POSITION;
  std::int32_t strategies = 0;
  for (std::uint64_t p : all) {
    const void* r = nullptr;
    if (std::uint32_t e = paraTypeRead(t, p, &r)) return e;
    // An exact comparison, unlike the one for block-type parameter names: names that differ in
    // case may stand side by side here.
    if (emTextOf(r, ep::emText) == name) return SRV_EM_NAME_IN_USE;
    if (ep::paraKind.get(r) == EPK_CONTROL_STRATEGY) ++strategies;
    // Numbers have to be unique within one kind only; an operation text and a position text may
    // both have number 5.
    if ((kind == EPK_OP_TEXT || kind == EPK_POSITION_TEXT) && ep::paraKind.get(r) == kind &&
        ep::textNumber.get(r) == ep::textNumber.get(record))
      return SRV_EM_TEXT_NUMBER_IN_USE;
  }
  // Compared after the loop, when the strategies are counted. The count handed back already
  // includes the new one: with two present and a third being created it is 3.
  if (kind == EPK_CONTROL_STRATEGY && strategies >= SRV_EM_CONTROL_STRATEGIES_MAX) return SRV_EM_TOO_MANY_STRATEGIES;
  *count = strategies + (kind == EPK_CONTROL_STRATEGY ? 1 : 0);
  // Kinds that will be bound must bring a text24, although needsOf could fall back on the longer
  // name.
  bool binds = kind != EPK_CONTROL_STRATEGY && kind != EPK_OP_TEXT && kind != EPK_POSITION_TEXT;
  if (binds && emTextOf(record, ep::text24).empty()) return SRV_EM_NO_PARA_NAME;
  return 0;
}

// The values record as stored: request codes become states, texts removed are cleared.
void storeValues(void* stored, const void* given, bool whole) {
  // On creation whole is true and the eight value texts are all taken and marked as given, empty
  // ones too. On an update only those marked by the caller replace the stored ones.
  for (int i = 1; i <= 8; ++i)
    if (whole || ev::valueGiven(i).get(given)) {
      std::string v = emTextOf(given, ev::valueText(i));
      ev::valueText(i).set(stored, v.c_str());
      ev::valueGiven(i).set(stored, 1);
    }
  // Pairs a text with its state field, so that one loop serves four fields of the same pattern.
  struct Req {
    rec::Text text;
    rec::I32 state;
  };
  for (const Req& q : {Req{ev::shortText, ev::shortState}, Req{ev::enumName, ev::enumState},
                       Req{ev::boolText1, ev::bool1State}, Req{ev::boolText2, ev::bool2State}}) {
    // The state in a request is a command, the stored state says whether a text is there. Setting
    // an empty text stores 0 like a removal, and a code that is neither command leaves the field
    // as it was.
    std::int32_t code = q.state.get(given);
    if (code == EVS_WRITE_SET) {
      std::string v = emTextOf(given, q.text);
      q.text.set(stored, v.c_str());
      q.state.set(stored, v.empty() ? 0 : 1);
    } else if (code == EVS_WRITE_REMOVE) {
      q.text.set(stored, "");
      q.state.set(stored, 0);
    }
  }
  // Going through maskOf and maskSet stores one spelling: "16#0a" becomes "16#A".
  if (ev::maskPresent.get(given)) maskSet(stored, maskOf(given));
  // The remaining fields are copied together with their marker, so a field without a marker keeps
  // both its stored value and its stored marker.
  if (ev::flagAPresent.get(given)) {
    ev::flagA.set(stored, ev::flagA.get(given));
    ev::flagAPresent.set(stored, 1);
  }
  if (ev::stringGiven.get(given)) {
    ev::stringNumber.set(stored, ev::stringNumber.get(given));
    ev::stringGiven.set(stored, 1);
  }
  if (ev::flagDGiven.get(given)) {
    ev::flagD.set(stored, ev::flagD.get(given));
    ev::flagDGiven.set(stored, 1);
  }
}

// Which fields of a values record a block changes (the bits of em_block_values::own).
std::uint32_t ownBits(const void* given) {
  // The numbers must agree with the tests in blockValuesRead. A removal request also sets its bit,
  // because a block that removes a text deviates from its type just as one that sets it.
  std::uint32_t bits = 0;
  if (ev::shortState.get(given)) bits |= 1;
  if (ev::enumState.get(given)) bits |= 2;
  if (ev::bool1State.get(given)) bits |= 4;
  if (ev::bool2State.get(given)) bits |= 8;
  if (ev::maskPresent.get(given)) bits |= 16;
  if (ev::flagAPresent.get(given)) bits |= 32;
  if (ev::stringGiven.get(given)) bits |= 64;
  if (ev::flagDGiven.get(given)) bits |= 128;
  // Text 1 gives 256, text 2 gives 512, and so on up to 32768 for text 8.
  for (int i = 1; i <= 8; ++i)
    if (ev::valueGiven(i).get(given)) bits |= kOwnValueText1 << (i - 1);
  return bits;
}


// The enumeration an EM parameter type names is bound to it as the
// declarations bind objects to their enumerations (the attribute "Y5_enum"),
// so that the enumeration walks and conversions find it.
std::uint32_t enumBind(std::uint16_t t, std::uint64_t emPara, const void* storedValues) {
  // Expects a stored record, where the state says whether a name is present; in a request the same
  // field would hold a command.
  std::string name = ev::enumState.get(storedValues) ? emTextOf(storedValues, ev::enumName) : std::string();
  std::uint64_t uda = 0;
  // A missing attribute is an expected answer and is kept in e, since it decides between adding
  // and changing below.
  std::uint32_t e = eid(srv_UdaFind(t, emPara, "Y5_enum", &uda, 0));
  if (e && e != SRV_UDA_NOT_FOUND) return e;
  // Without a name an existing binding is removed, and if there was none nothing is done.
  if (name.empty()) return e ? 0 : eid(srv_UdaRemove(t, emPara, uda, 1));
  if (e) return eid(srv_UdaAdd(t, emPara, "Y5_enum", name.c_str(), &uda, 1, 0));
  return eid(srv_UdaValueSet(t, emPara, uda, name.c_str(), 1, 0));
}

// The type-level changes of an update applied to a copy of the stored record.
std::uint32_t applyChange(std::uint16_t t, std::uint64_t emPara, Bytes* r, const void* change) {
  // Changes only the bytes passed in. A refusal half way through leaves a partly changed copy,
  // which the caller drops; the store is untouched.
  void* p = r->data();
  std::uint8_t kind = ep::paraKind.get(p);
  // The change must state the kind even if it alters something else. srv_emCSSetpointSet therefore
  // fills in the kind of an otherwise empty change.
  if (eu::kind.get(change) != kind) return SRV_EM_WRONG_KIND;
  if (eu::commentGiven.get(change)) ep::comment.set(p, emTextOf(change, eu::comment).c_str());
  if (eu::dataTypeGiven.get(change)) {
    std::int32_t dt = eu::dataType.get(change);
    // For kinds without a choice of data type top is -1, so every given data type is refused.
    std::int32_t top = kind == EPK_SETPOINT ? EDT_VIA : kind <= EPK_EM_PARAMETER_LAST && kind >= 3 ? EDT_STRING : -1;
    if (dt < 0 || dt > top) return SRV_EM_DATA_TYPE;
    ep::dataType.set(p, static_cast<std::uint8_t>(dt));
  }
  if (eu::text24Given.get(change)) ep::text24.set(p, emTextOf(change, eu::text24).c_str());
  // A block type name given for another kind is passed over without an error, as is a text number
  // further down.
  if (eu::blockTypeNameGiven.get(change) && kind == EPK_BLOCK)
    ep::blockTypeName.set(p, emTextOf(change, eu::blockTypeName).c_str());
  if (eu::displayGiven.get(change)) ep::displayText.set(p, emTextOf(change, eu::displayText).c_str());
  if (eu::realNumberGiven.get(change)) ep::realNumber.set(p, eu::realNumber.get(change));
  if (eu::flagsGiven.get(change)) ep::flags.set(p, eu::flags.get(change));
  if (eu::numberAGiven.get(change)) ep::numberA.set(p, static_cast<std::uint32_t>(eu::numberA.get(change)));
  if (eu::numberBGiven.get(change)) ep::numberB.set(p, static_cast<std::uint32_t>(eu::numberB.get(change)));
  if (eu::kindNumberGiven.get(change) && (kind == EPK_OP_TEXT || kind == EPK_POSITION_TEXT)) {
    std::int32_t number = eu::kindNumber.get(change);
    if (number < 1 || number > 32767) return SRV_EM_VALUE_REFUSED;
    std::uint64_t em = 0;
    if (std::uint32_t e = emTypeOf(t, emPara, &em)) return e;
    std::vector<std::uint64_t> all;
    if (std::uint32_t e = childrenGet(t, LK_EM_PARA_TYPE, em, &all)) return e;
    for (std::uint64_t o : all) {
      const void* q = nullptr;
      // The parameter type does not clash with itself, so sending its present number again
      // succeeds.
      if (o == emPara) continue;
      if (std::uint32_t e = paraTypeRead(t, o, &q)) return e;
      if (ep::paraKind.get(q) == kind && ep::textNumber.get(q) == static_cast<std::uint32_t>(number))
        return SRV_EM_TEXT_NUMBER_IN_USE;
    }
    // Set only after the siblings were searched, so a number in use does not reach even the copy.
    ep::textNumber.set(p, static_cast<std::uint32_t>(number));
  }
  return 0;
}

bool typeLevelGiven(const void* change, const void* stored) {
  // Most fields count as soon as they are marked as given, even with the stored value. The flags
  // count only when they differ, so a block update may send them along unchanged.
  return eu::commentGiven.get(change) || eu::dataTypeGiven.get(change) || eu::text24Given.get(change) ||
         eu::blockTypeNameGiven.get(change) || eu::displayGiven.get(change) || eu::realNumberGiven.get(change) ||
         eu::numberAGiven.get(change) || eu::numberBGiven.get(change) || eu::kindNumberGiven.get(change) ||
         (eu::flagsGiven.get(change) && eu::flags.get(change) != ep::flags.get(stored));
}

// The container of an update or values read: 0 (the type), the parameter
// type's block type, or one of its blocks (*block then names it).
std::uint32_t containerCheck(std::uint16_t t, std::uint64_t container, std::uint64_t emPara, std::uint64_t* block) {
  *block = 0;
  // *block stays 0 for the type level and is set only for a block of the right type. Callers use
  // it to choose between the type's data and the block's.
  if (!container) return 0;
  std::uint64_t bt = 0;
  if (std::uint32_t e = blockTypeOfPara(t, emPara, &bt)) return e;
  std::uint16_t k = kindOf(container);
  if (k == OK_BLOCK_TYPE) return container == bt ? 0 : RES_INVALID_VALUE;
  // The EM type is accepted as another way to name the type level.
  if (k == OK_EM_TYPE) return parentOf(t, LK_EM_PARA_TYPE, emPara) == container ? 0 : RES_INVALID_VALUE;
  if (k != OK_BLOCK) return RES_WRONG_KIND;
  std::uint64_t of = 0;
  if (std::uint32_t e = typeOfBlock(t, container, &of)) return e;
  // A block of another type does not have this parameter type, so its values would belong to
  // nothing.
  if (of != bt) return RES_INVALID_VALUE;
  *block = container;
  return 0;
}

// The values a block sees of a parameter type (the type's with its own laid over).
std::uint32_t blockValuesRead(std::uint16_t t, std::uint64_t block, std::uint64_t emPara, const void* typeRec,
                              void* values) {
  // Expects values to hold the type's values already; it replaces only what the block has of its
  // own. A block without a values object still goes through its real parameters below.
  std::uint64_t own = 0;
  if (std::uint32_t e = blockValuesGet(t, block, emPara, &own)) return e;
  if (own) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, own, OK_EM_BLOCK_VALUES, ebv::kSize, &r)) return e;
    const void* v = static_cast<const std::uint8_t*>(r) + ebv::kValuesAt;
    std::uint32_t bits = ebv::own.get(r);
    // Ties an own bit to its text and state, matching the first four bits of ownBits.
    struct Own {
      std::uint32_t bit;
      rec::Text text;
      rec::I32 state;
    };
    for (const Own& o : {Own{1, ev::shortText, ev::shortState}, Own{2, ev::enumName, ev::enumState},
                         Own{4, ev::boolText1, ev::bool1State}, Own{8, ev::boolText2, ev::bool2State}})
      if (bits & o.bit) {
        o.text.set(values, emTextOf(v, o.text).c_str());
        // 2 marks a text as the block's own, where the type's stored state is 1. If the block
        // removed the text the state becomes 0, even though the type has one.
        o.state.set(values, o.state.get(v) ? 2 : 0);
      }
    if (bits & 16) maskSet(values, maskOf(v));
    if (bits & 32) ev::flagA.set(values, ev::flagA.get(v)), ev::flagAPresent.set(values, 1);
    if (bits & 64) ev::stringNumber.set(values, ev::stringNumber.get(v)), ev::stringGiven.set(values, 1);
    if (bits & 128) ev::flagD.set(values, ev::flagD.get(v)), ev::flagDGiven.set(values, 1);
    // Texts 1 to 3 are left out because they are read from the block's real parameters afterwards.
    for (int i = 4; i <= 8; ++i)
      if (bits & (kOwnValueText1 << (i - 1))) ev::valueText(i).set(values, emTextOf(v, ev::valueText(i)).c_str());
  }
  (void)typeRec;
  std::vector<Bound> bound;
  if (std::uint32_t e = boundOf(t, emPara, &bound)) return e;
  for (const Bound& b : bound) {
    // Roles 1 to 3 live in the block's parameters, so the current value is read there, not from a
    // copy in the values object.
    if (b.role < 1 || b.role > 3) continue;
    std::uint64_t para = 0;
    if (std::uint32_t e = paraOfTypeGet(t, block, b.paraType, &para)) return e;
    // A block that lacks the parameter shows the type's value, which is already in place.
    if (!para) continue;
    char text[SRV_BIN_BUFFER] = {};
    if (std::uint32_t e = eid(srv_ValueGet(t, para, text, 0, 0))) return e;
    // Converts within the same buffer, so text holds the stored form before this call and the
    // chart notation after it.
    if (std::uint32_t e = eid(srv_ValueFromIecConvert(t, para, SRV_NOTATION_CHART, text))) return e;
    ev::valueText(b.role).set(values, text);
  }
  return 0;
}

// The mask the block type gives a parameter type.
std::uint32_t typeMask(const void* typeRec) {
  return maskOf(static_cast<const std::uint8_t*>(typeRec) + ep::kValuesAt);
}

// Declared ahead because paraTypeUpdate calls it and stands before its definition.
std::uint32_t boundUpdate(std::uint16_t t, std::uint64_t container, std::uint64_t emPara, const void* record,
                          const void* values, bool write);

// The update of one parameter type, on copies; writes only when write is set.
std::uint32_t paraTypeUpdate(std::uint16_t t, std::uint64_t container, std::uint64_t emPara, const void* change,
                             const void* values, void* out, bool write) {
  const void* stored = nullptr;
  if (std::uint32_t e = paraTypeRead(t, emPara, &stored)) return e;
  std::uint64_t block = 0;
  if (std::uint32_t e = containerCheck(t, container, emPara, &block)) return e;
  // A private copy of the record. Everything up to the write flag works on it, so check and update
  // run through the same tests.
  Bytes r(static_cast<const std::uint8_t*>(stored), static_cast<const std::uint8_t*>(stored) + ep::kSize);
  // A block may change only its own values. The type's fields apply to all blocks and have to be
  // changed at type level.
  if (block && typeLevelGiven(change, stored)) return SRV_EM_BLOCK_CHANGE;
  if (std::uint32_t e = applyChange(t, emPara, &r, change)) return e;
  if (values) {
    // Uses the changed copy: if the same request turns INT into REAL, "1.5" is tested as a REAL.
    if (std::uint32_t e = valuesRefusal(r.data(), values)) return e;
    // A block's mask may only narrow that of the type. With 16#6 at the type, 16#2 passes and 16#1
    // is refused.
    if (block && ev::maskPresent.get(values) && (maskOf(values) & ~typeMask(stored)) != 0) return SRV_EM_MASK_OUTSIDE;
  }
  // The bound parameters follow a new data type or text24 of the type.
  if (!block && ep::hasValues.get(stored))
    if (std::uint32_t e = boundUpdate(t, 0, emPara, r.data(), nullptr, false)) return e;
  if (out) std::memcpy(out, r.data(), SRV_EM_PARA_TYPE_RECORD_SIZE);
  if (!write) return 0;
  if (values && block) {
    std::uint32_t bits = ownBits(values);
    // A request that changes none of the block's fields creates no values object.
    if (bits) {
      std::uint64_t own = 0;
      if (std::uint32_t e = blockValuesGet(t, block, emPara, &own)) return e;
      // The values object is created with the block's first deviation and linked below the block,
      // where blockValuesGet looks for it.
      if (!own) {
        if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_EM_BLOCK_VALUES, ebv::kSize, block, &own))) return e;
        if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_EM_BLOCK_PARA, own, 0, block, 0))) return e;
      }
      void* w = nullptr;
      if (std::uint32_t e = writeRec(t, own, OK_EM_BLOCK_VALUES, ebv::kSize, &w)) return e;
      ebv::paraType.set(w, emPara);
      // The bits add up over several updates, so a field set earlier stays the block's own when a
      // later request leaves it out.
      ebv::own.set(w, ebv::own.get(w) | bits);
      storeValues(static_cast<std::uint8_t*>(w) + ebv::kValuesAt, values, false);
    }
  } else if (values) {
    storeValues(r.data() + ep::kValuesAt, values, false);
    // Needed only if the request touched the enumeration. It gets the values after storing,
    // because enumBind reads the stored meaning of the state.
    if (ev::enumState.get(values))
      if (std::uint32_t e = enumBind(t, emPara, r.data() + ep::kValuesAt)) return e;
  }
  void* w = nullptr;
  // The record must be stored before the call below, which passes no record and therefore reads it
  // from the store.
  if (std::uint32_t e = writeRec(t, emPara, OK_EM_PARA_TYPE, ep::kSize, &w)) return e;
  std::memcpy(w, r.data(), ep::kSize);
  // Passes no values, so names, data types and roles follow here; new value texts for existing
  // parameters are set by srv_emBlockTypeParasUpdate.
  if (!block && ep::hasValues.get(r.data()))
    if (std::uint32_t e = boundUpdate(t, 0, emPara, nullptr, nullptr, true)) return e;
  return 0;
}

// The bound parameters brought in line with a parameter type's record and values.
std::uint32_t boundUpdate(std::uint16_t t, std::uint64_t container, std::uint64_t emPara, const void* record,
                          const void* values, bool write) {
  // A trial run passes the changed record, as it is not stored yet; without one the stored record
  // counts.
  const void* stored = record;
  if (!stored)
    if (std::uint32_t e = paraTypeRead(t, emPara, &stored)) return e;
  std::uint64_t block = 0;
  if (std::uint32_t e = containerCheck(t, container, emPara, &block)) return e;
  std::vector<Need> needs = needsOf(stored);
  if (values) {
    // Comes before any writing, so an unfit value refuses the request as a whole.
    for (const Need& n : needs)
      if (ev::valueGiven(n.role).get(values) && !valueFits(n, emTextOf(values, ev::valueText(n.role))))
        return SRV_EM_VALUE_REFUSED;
  }
  std::vector<Bound> bound;
  if (std::uint32_t e = boundOf(t, emPara, &bound)) return e;
  if (block) {
    // A trial run for a block ends here: its values were tested above, and the parameters of the
    // type are not its concern.
    if (!write || !values) return 0;
    for (const Bound& b : bound) {
      if (b.role < 1 || b.role > 3 || !ev::valueGiven(b.role).get(values)) continue;
      std::uint64_t para = 0;
      if (std::uint32_t e = paraOfTypeGet(t, block, b.paraType, &para)) return e;
      if (!para) continue;
      std::string v = emTextOf(values, ev::valueText(b.role));
      // An empty text sets the block back to the type's current value, read from the bound
      // parameter type.
      if (v.empty()) {
        char d[SRV_BIN_BUFFER] = {};
        if (std::uint32_t e = eid(srv_ValueGet(t, b.paraType, d, 0, 0))) return e;
        v = d;
      }
      if (std::uint32_t e = eid(srv_ValueSet(t, block, para, v.c_str(), nullptr, 0, 1, nullptr)))
        return e == SRV_VALUE_SYNTAX || e == SRV_VALUE_RANGE || e == SRV_VALUE_TOO_LONG ? SRV_EM_VALUE_REFUSED : e;
    }
    return 0;
  }
  std::uint64_t bt = 0;
  if (std::uint32_t e = blockTypeOfPara(t, emPara, &bt)) return e;
  // Roles no longer needed go; new ones come; kept ones follow the data type and name.
  for (const Bound& b : bound) {
    // Matched by role, because the name may be just what is changing.
    auto need = std::find_if(needs.begin(), needs.end(), [&](const Need& n) { return n.role == b.role; });
    // For example, a setpoint that turns from REAL to BOOL loses its low and high limits here.
    if (need == needs.end()) {
      if (write)
        if (std::uint32_t e = boundRemove(t, b)) return e;
      continue;
    }
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, b.paraType, OK_PARA_TYPE, pt::kSize, &r)) return e;
    char name[25];
    pt::name.get(r, name, sizeof name);
    // Follows a new text24. The parameter itself is left out of the search, so a change of case
    // alone is no clash.
    if (need->name != name) {
      bool taken = false;
      if (std::uint32_t e = memberNamed(t, bt, need->name, b.paraType, &taken)) return e;
      if (taken) return SRV_EM_PARA_NAME_IN_USE;
      if (write)
        if (std::uint32_t e = eid(srv_ParaTypeRename(t, b.paraType, need->name.c_str()))) return e;
    }
    // A changed data type is set at the type first; the change record then carries it to the
    // existing blocks.
    if (write && pt::dataType.get(r) != need->dataType) {
      if (std::uint32_t e = eid(srv_ParaTypeDataTypeSet(t, b.paraType, need->dataType, need->length, 0))) return e;
      std::uint8_t change[SRV_BLOCK_TYPE_CHANGE_SIZE] = {};
      chg::paraType.set(change, b.paraType);
      chg::dataTypeChanged.set(change, 1);
      if (std::uint32_t e = eid(srv_BlockTypeBlocksUpdateV6_0(t, b.paraType, change, 0, 0, 0))) return e;
    }
  }
  const void* typeValues = static_cast<const std::uint8_t*>(stored) + ep::kValuesAt;
  for (const Need& n : needs) {
    // Roles that are bound already were handled in the loop before; only missing ones are made.
    if (std::any_of(bound.begin(), bound.end(), [&](const Bound& b) { return b.role == n.role; })) continue;
    bool taken = false;
    if (std::uint32_t e = memberNamed(t, bt, n.name, 0, &taken)) return e;
    if (taken) return SRV_EM_PARA_NAME_IN_USE;
    // For the block kind the parameter's value is the name of the chosen block type, not a value
    // text.
    std::string v = ep::paraKind.get(stored) == EPK_BLOCK ? emTextOf(stored, ep::blockTypeName)
                                                          : emTextOf(typeValues, ev::valueText(n.role));
    // A text kept from an earlier data type may no longer fit. It is dropped, so that boundMake
    // uses the default instead of failing.
    if (!valueFits(n, v)) v.clear();
    if (write)
      if (std::uint32_t e = boundMake(t, bt, emPara, n, v)) return e;
  }
  if (!write || !values) return 0;
  // Read again, since bindings may have been removed and made above.
  if (std::uint32_t e = boundOf(t, emPara, &bound)) return e;
  for (const Bound& b : bound) {
    if (b.role < 1 || b.role > 3 || !ev::valueGiven(b.role).get(values)) continue;
    std::string v = emTextOf(values, ev::valueText(b.role));
    // At type level an empty text leaves the value as it is; for a block it would mean going back
    // to the type's.
    if (v.empty()) continue;
    if (std::uint32_t e = eid(srv_ParaTypeValueSet(t, b.paraType, v.c_str())))
      return e == SRV_VALUE_SYNTAX || e == SRV_VALUE_RANGE || e == SRV_VALUE_TOO_LONG ? SRV_EM_VALUE_REFUSED : e;
  }
  return 0;
}

// A cursor of the walks over parameter types: the last one delivered.
struct WalkCursor {
  // The item reached, 0 before the first one. The place in the list is found again from this id on
  // each call.
  std::uint64_t last;
  // Set by MODE_FIRST; a zeroed cursor that was never started is refused.
  std::uint32_t valid;
  // Counts the delivered items and plays no part in finding the next one.
  std::uint32_t index;
};
// The cursor is copied to and from the caller's plain memory, so its size is part of the
// interface: 8 + 4 + 4 bytes.
static_assert(sizeof(WalkCursor) == 16);

bool admits(std::int32_t filter, std::uint8_t kind) {
  // 256 admits every kind, 11 the whole group of value kinds, and the other numbers one kind each.
  if (filter == 256) return true;
  if (filter == 11) return isValueKind(kind);
  return filter == kind;
}

}  // namespace

extern "C" {

uint64_t srv_emTypeGet(uint16_t t, const uint64_t* blockType, uint64_t* emType) {
  MORRIN_INJECT("srv_emTypeGet", F_TYPE_GET);
  if (!blockType || !emType) return fail(TMS_BAD_ARGUMENT, F_TYPE_GET);
  *emType = 0;
  if (kindOf(*blockType) != OK_BLOCK_TYPE) return fail(RES_NOT_BLOCK_TYPE, F_TYPE_GET);
  std::uint64_t em = 0;
  std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_EM_TYPE_BLOCK_TYPE, *blockType, &em));
  // A missing link and an empty one give the same answer. srv_emTypeCreate relies on it to know
  // that creation is allowed.
  if (e == TMS_INVERSE_NONE || (e == 0 && em == 0)) return fail(SRV_EM_NO_EM_TYPE, F_TYPE_GET);
  if (e) return fail(e, F_TYPE_GET);
  *emType = em;
  return 0;
}

uint64_t srv_emTypeCreate(uint16_t t, const uint64_t* blockType, uint64_t* emType) {
  MORRIN_INJECT("srv_emTypeCreate", F_EM_TYPE_CREATE);
  if (!blockType || !emType) return fail(TMS_BAD_ARGUMENT, F_EM_TYPE_CREATE);
  std::uint64_t em = 0;
  std::uint32_t e = eid(srv_emTypeGet(t, blockType, &em));
  // A block type has at most one EM type, so finding one refuses the creation.
  if (e == 0) return fail(RES_INVALID_VALUE, F_EM_TYPE_CREATE);
  if (e != SRV_EM_NO_EM_TYPE) return fail(e, F_EM_TYPE_CREATE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_EM_TYPE_CREATE);
  if (std::uint32_t x = eid(tms_ObjectCreate(n.t(), OK_EM_TYPE, emEt::kSize, *blockType, &em)))
    return fail(x, F_EM_TYPE_CREATE);
  if (std::uint32_t x = eid(tms_InverseLinkSet(n.t(), ILK_EM_TYPE_BLOCK_TYPE, em, *blockType)))
    return fail(x, F_EM_TYPE_CREATE);
  // The id is handed out only after the commit, so a failed creation leaves *emType unwritten.
  if (std::uint32_t x = n.commit()) return fail(x, F_EM_TYPE_CREATE);
  *emType = em;
  return 0;
}

uint64_t srv_emTypeDelete(uint16_t t, uint64_t emType, int32_t flag) {
  MORRIN_INJECT("srv_emTypeDelete", F_TYPE_DELETE);
  if (flag != 0) return fail(TMS_BAD_ARGUMENT, F_TYPE_DELETE);
  if (kindOf(emType) != OK_EM_TYPE) return fail(RES_WRONG_KIND, F_TYPE_DELETE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_TYPE_DELETE);
  std::vector<std::uint64_t> all;
  // The ids are collected before deleting, because each deletion takes an item off the list being
  // walked.
  if (std::uint32_t e = childrenGet(n.t(), LK_EM_PARA_TYPE, emType, &all)) return fail(e, F_TYPE_DELETE);
  for (std::uint64_t p : all)
    if (std::uint32_t e = paraTypeDeepDelete(n.t(), p)) return fail(e, F_TYPE_DELETE);
  // An EM type whose link to the block type is already missing can still be deleted.
  if (std::uint32_t e = eid(tms_InverseLinkDelete(n.t(), ILK_EM_TYPE_BLOCK_TYPE, emType)); e && !isNone(e))
    return fail(e, F_TYPE_DELETE);
  if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), emType))) return fail(e, F_TYPE_DELETE);
  return fail(n.commit(), F_TYPE_DELETE);
}

uint64_t srv_emParaTypesGet(uint16_t t, int32_t mode, void* cursor, int32_t filter, const uint64_t* emType,
                            uint64_t* paraType) {
  MORRIN_INJECT("srv_emParaTypesGet", F_TYPES_GET);
  if (!cursor || !emType || !paraType) return fail(TMS_BAD_ARGUMENT, F_TYPES_GET);
  if (!((filter >= 1 && filter <= 11) || filter == 256)) return fail(RES_INVALID_VALUE, F_TYPES_GET);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return fail(RES_INVALID_VALUE, F_TYPES_GET);
  *paraType = 0;
  if (kindOf(*emType) != OK_EM_TYPE) return fail(RES_WRONG_KIND, F_TYPES_GET);
  WalkCursor c;
  std::memcpy(&c, cursor, sizeof c);
  if (mode == MODE_FIRST) c = WalkCursor{0, 1, 0};
  if (!c.valid) return fail(TMS_BAD_CURSOR, F_TYPES_GET);
  // Resume after the last one delivered; a cursor whose item is gone ends the walk.
  std::uint64_t at = c.last;
  // Goes on until an item passes the filter, so one call may step over several parameter types.
  for (;;) {
    std::uint64_t next = 0;
    std::uint32_t e = 0;
    if (!at) {
      std::uint8_t link[16] = {};
      e = eid(tms_PcLinkNext(t, MODE_FIRST, LK_EM_PARA_TYPE, *emType, link, &next));
      // TMS_LINK_LAST comes together with an item. Treating it as success delivers that item; the
      // end is reported by the next step.
      if (e == TMS_LINK_LAST) e = 0;
    } else {
      // The item may have been deleted or moved elsewhere since the last call; the walk then ends
      // instead of going on in another list.
      if (parentOf(t, LK_EM_PARA_TYPE, at) != *emType) return fail(SRV_EM_NO_EM_TYPE, F_TYPES_GET);
      std::uint8_t link[16] = {};
      // Sets up the link position anew from the item's id, which is why the caller's cursor needs
      // to hold no link data.
      if (std::uint32_t x = eid(tms_PcLinkIteratorSet(t, LK_EM_PARA_TYPE, at, *emType, link))) return fail(x, F_TYPES_GET);
      e = eid(tms_PcLinkNext(t, MODE_NEXT, LK_EM_PARA_TYPE, *emType, link, &next));
      if (e == TMS_LINK_LAST) e = 0;
    }
    // The end of the walk is answered with SRV_EM_NO_EM_TYPE, the code callers have to test for.
    // The cursor is saved as well, so asking again ends the same way.
    if (e == TMS_LINK_NONE) {
      std::memcpy(cursor, &c, sizeof c);
      return fail(SRV_EM_NO_EM_TYPE, F_TYPES_GET);
    }
    if (e) return fail(e, F_TYPES_GET);
    const void* r = nullptr;
    if (std::uint32_t x = paraTypeRead(t, next, &r)) return fail(x, F_TYPES_GET);
    at = next;
    c.last = next;
    // The cursor is written together with the delivery. With filter 11, a strategy followed by a
    // setpoint makes the first call return the setpoint with index 1.
    if (admits(filter, ep::paraKind.get(r))) {
      ++c.index;
      std::memcpy(cursor, &c, sizeof c);
      *paraType = next;
      return 0;
    }
  }
}

uint64_t srv_emParaTypePositionGet(uint16_t t, const uint64_t* paraType, uint16_t* position) {
  MORRIN_INJECT("srv_emParaTypePositionGet", F_POSITION);
  if (!paraType || !position) return fail(TMS_BAD_ARGUMENT, F_POSITION);
  if (kindOf(*paraType) != OK_EM_PARA_TYPE) return fail(RES_WRONG_KIND, F_POSITION);
  return fail(positionOf(t, *paraType, position), F_POSITION);
}

uint64_t srv_emParaTypeGet(uint16_t t, const uint64_t* paraType, void* record) {
  MORRIN_INJECT("srv_emParaTypeGet", F_PT_GET);
  if (!paraType || !record) return fail(TMS_BAD_ARGUMENT, F_PT_GET);
  const void* r = nullptr;
  if (std::uint32_t e = paraTypeRead(t, *paraType, &r)) return fail(e, F_PT_GET);
  std::memcpy(record, r, SRV_EM_PARA_TYPE_RECORD_SIZE);
  std::memset(record, 0, 2);  // the store's kind field is no part of the server record
  return 0;
}

uint64_t srv_emParaValuesGet(uint16_t t, uint64_t container, uint64_t paraType, const void* record, void* values) {
  MORRIN_INJECT("srv_emParaValuesGet", F_VALUES_GET);
  if (!values) return fail(TMS_BAD_ARGUMENT, F_VALUES_GET);
  std::memset(values, 0, SRV_EM_VALUES_SIZE);
  (void)record;
  const void* r = nullptr;
  if (std::uint32_t e = paraTypeRead(t, paraType, &r)) return fail(e, F_VALUES_GET);
  std::uint64_t block = 0;
  if (std::uint32_t e = containerCheck(t, container, paraType, &block)) return fail(e, F_VALUES_GET);
  // Comes after the container check, so a wrong container is reported before missing values.
  if (!ep::hasValues.get(r)) return fail(SRV_EM_NO_VALUES, F_VALUES_GET);
  // The type's values form the ground, and blockValuesRead then lays the block's over them; the
  // order must stay.
  std::memcpy(values, static_cast<const std::uint8_t*>(r) + ep::kValuesAt, SRV_EM_VALUES_SIZE);
  if (block)
    if (std::uint32_t e = blockValuesRead(t, block, paraType, r, values)) return fail(e, F_VALUES_GET);
  return 0;
}

uint64_t srv_emParaTypeTextGet(uint16_t t, uint64_t paraType, char* text) {
  MORRIN_INJECT("srv_emParaTypeTextGet", F_EM_TEXT_GET);
  if (!text) return fail(TMS_BAD_ARGUMENT, F_EM_TEXT_GET);
  // The caller's buffer needs 25 bytes: 24 characters and the closing zero.
  std::memset(text, 0, 25);
  const void* r = nullptr;
  if (std::uint32_t e = paraTypeRead(t, paraType, &r)) return fail(e, F_EM_TEXT_GET);
  ep::displayText.get(r, text, 25);
  return 0;
}

uint64_t srv_emParaTypeTextUpdate(uint16_t t, uint64_t paraType, const char* text) {
  MORRIN_INJECT("srv_emParaTypeTextUpdate", F_TEXT_UPDATE);
  if (!text) return fail(TMS_BAD_ARGUMENT, F_TEXT_UPDATE);
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, paraType, OK_EM_PARA_TYPE, ep::kSize, &r)) return fail(e, F_TEXT_UPDATE);
  // Text beyond 24 characters is cut, not refused.
  ep::displayText.set(r, std::string(text, strnlen(text, 24)).c_str());
  return 0;
}

uint64_t srv_emParaTypeCreateCheck(uint16_t t, const uint64_t* emType, const void* record, const uint64_t* position,
                                   uint64_t* paraType, int32_t* count) {
  MORRIN_INJECT("srv_emParaTypeCreateCheck", F_CREATE_CHECK);
  if (!emType || !record || !position || !paraType || !count) return fail(TMS_BAD_ARGUMENT, F_CREATE_CHECK);
  *paraType = 0;
  // An EM type of 0 is allowed in the check only, for a record tried before its EM type exists.
  // srv_emParaTypeCreate demands a real one.
  if (*emType && kindOf(*emType) != OK_EM_TYPE) return fail(RES_WRONG_KIND, F_CREATE_CHECK);
  return fail(createRefusal(t, *emType, record, *position, count), F_CREATE_CHECK);
}

uint64_t srv_emParaTypeCreate(uint16_t t, const uint64_t* emType, const void* record, const uint64_t* position,
                              int32_t reserved, uint64_t* paraType, int32_t* count) {
  MORRIN_INJECT("srv_emParaTypeCreate", F_EM_CREATE);
  if (!emType || !record || !position || !paraType || !count || reserved != 0)
    return fail(TMS_BAD_ARGUMENT, F_EM_CREATE);
  *paraType = 0;
  if (kindOf(*emType) != OK_EM_TYPE) return fail(RES_WRONG_KIND, F_EM_CREATE);
  // Repeats the checks, so the result does not depend on the caller having asked
  // srv_emParaTypeCreateCheck before.
  if (std::uint32_t e = createRefusal(t, *emType, record, *position, count)) return fail(e, F_EM_CREATE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_EM_CREATE);
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_EM_PARA_TYPE, ep::kSize, *emType, &id)))
    return fail(e, F_EM_CREATE);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, OK_EM_PARA_TYPE, ep::kSize, &w)) return fail(e, F_EM_CREATE);
  // Skips the first two bytes, which hold the store's kind field and are zero in the server's form
  // of the record.
  std::memcpy(static_cast<std::uint8_t*>(w) + 2, static_cast<const std::uint8_t*>(record) + 2,
              SRV_EM_PARA_TYPE_RECORD_SIZE - 2);
  std::uint64_t after = *position;
  // Position 0 means the end here: the new item goes behind the present last one. In
  // srv_emParaTypeMove the same 0 means the front.
  if (!after) {
    std::vector<std::uint64_t> all;
    if (std::uint32_t e = childrenGet(n.t(), LK_EM_PARA_TYPE, *emType, &all)) return fail(e, F_EM_CREATE);
    after = all.empty() ? 0 : all.back();
  }
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_EM_PARA_TYPE, id, after, *emType, 0)))
    return fail(e, F_EM_CREATE);
  if (std::uint32_t e = n.commit()) return fail(e, F_EM_CREATE);
  *paraType = id;
  return 0;
}

uint64_t srv_emBlockTypeParasCreateCheck(uint16_t t, const uint64_t* blockType, const uint64_t* paraType,
                                         const void* record, const void* values) {
  MORRIN_INJECT("srv_emBlockTypeParasCreateCheck", F_PARAS_CREATE_CHECK);
  if (!blockType || !paraType || !record || !values) return fail(TMS_BAD_ARGUMENT, F_PARAS_CREATE_CHECK);
  if (kindOf(*blockType) != OK_BLOCK_TYPE) return fail(RES_NOT_BLOCK_TYPE, F_PARAS_CREATE_CHECK);
  // Tests values and names without writing. Names are compared with the present members only, not
  // with each other.
  if (std::uint32_t e = valuesRefusal(record, values)) return fail(e, F_PARAS_CREATE_CHECK);
  for (const Need& n : needsOf(record)) {
    bool taken = false;
    if (std::uint32_t e = memberNamed(t, *blockType, n.name, 0, &taken)) return fail(e, F_PARAS_CREATE_CHECK);
    if (taken) return fail(SRV_EM_PARA_NAME_IN_USE, F_PARAS_CREATE_CHECK);
  }
  return 0;
}

uint64_t srv_emBlockTypeParasCreate(uint16_t t, const uint64_t* blockType, const uint64_t* emType,
                                    const uint64_t* paraType, const void* record, const void* values) {
  MORRIN_INJECT("srv_emBlockTypeParasCreate", F_PARAS_CREATE);
  if (!blockType || !emType || !paraType || !record || !values) return fail(TMS_BAD_ARGUMENT, F_PARAS_CREATE);
  if (kindOf(*blockType) != OK_BLOCK_TYPE) return fail(RES_NOT_BLOCK_TYPE, F_PARAS_CREATE);
  // The three ids must fit together: the parameter type below this EM type, and the EM type
  // belonging to this block type. Otherwise parameters would be added to a foreign block type.
  if (parentOf(t, LK_EM_PARA_TYPE, *paraType) != *emType) return fail(SRV_EM_WRONG_POSITION, F_PARAS_CREATE);
  std::uint64_t bt = 0;
  if (std::uint32_t e = blockTypeOfEm(t, *emType, &bt)) return fail(e, F_PARAS_CREATE);
  if (bt != *blockType) return fail(RES_INVALID_VALUE, F_PARAS_CREATE);
  if (std::uint32_t e = valuesRefusal(record, values)) return fail(e, F_PARAS_CREATE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_PARAS_CREATE);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(n.t(), *paraType, OK_EM_PARA_TYPE, ep::kSize, &w)) return fail(e, F_PARAS_CREATE);
  // Stores the values as a full set, so texts that were not given replace whatever was there.
  storeValues(static_cast<std::uint8_t*>(w) + ep::kValuesAt, values, true);
  // From here on srv_emParaValuesGet answers, and updates keep the bound parameters in line.
  ep::hasValues.set(w, 1);
  // Taken after the values are stored, so the needs and values below come from one fixed state
  // while other objects are being created.
  Bytes copy(static_cast<std::uint8_t*>(w), static_cast<std::uint8_t*>(w) + ep::kSize);
  if (std::uint32_t e = enumBind(n.t(), *paraType, copy.data() + ep::kValuesAt)) return fail(e, F_PARAS_CREATE);
  for (const Need& need : needsOf(copy.data())) {
    bool taken = false;
    if (std::uint32_t e = memberNamed(n.t(), bt, need.name, 0, &taken)) return fail(e, F_PARAS_CREATE);
    if (taken) return fail(SRV_EM_PARA_NAME_IN_USE, F_PARAS_CREATE);
    std::string v = emTextOf(copy.data() + ep::kValuesAt, ev::valueText(need.role));
    // A parameter type for a block carries the block type's name as its value, limited to 24
    // characters by its bound data type.
    if (ep::paraKind.get(copy.data()) == EPK_BLOCK) v = emTextOf(copy.data(), ep::blockTypeName);
    if (std::uint32_t e = boundMake(n.t(), bt, *paraType, need, v)) return fail(e, F_PARAS_CREATE);
  }
  return fail(n.commit(), F_PARAS_CREATE);
}

uint64_t srv_emParaTypeUpdateCheck(uint16_t t, uint64_t container, const uint64_t* paraType, const void* change,
                                   const void* values, void* record) {
  MORRIN_INJECT("srv_emParaTypeUpdateCheck", F_UPDATE_CHECK);
  if (!paraType || !change || !values || !record) return fail(TMS_BAD_ARGUMENT, F_UPDATE_CHECK);
  // Same path as the update, with writing switched off; record receives the type's record as it
  // would become.
  return fail(paraTypeUpdate(t, container, *paraType, change, values, record, false), F_UPDATE_CHECK);
}

uint64_t srv_emParaTypeUpdate(uint16_t t, uint64_t container, const uint64_t* paraType, const void* change,
                              const void* values, void* record) {
  MORRIN_INJECT("srv_emParaTypeUpdate", F_EM_UPDATE);
  if (!paraType || !change || !values || !record) return fail(TMS_BAD_ARGUMENT, F_EM_UPDATE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_EM_UPDATE);
  // The refusals lie before the first write in paraTypeUpdate; the Nested covers errors that only
  // arise while writing.
  if (std::uint32_t e = paraTypeUpdate(n.t(), container, *paraType, change, values, record, true))
    return fail(e, F_EM_UPDATE);
  return fail(n.commit(), F_EM_UPDATE);
}

uint64_t srv_emBlockTypeParasUpdateCheck(uint16_t t, const uint64_t* container, const uint64_t* paraType,
                                         const void* change, const void* values, int32_t oldDataType) {
  MORRIN_INJECT("srv_emBlockTypeParasUpdateCheck", F_PARAS_UPDATE_CHECK);
  if (!container || !paraType || !change || !values) return fail(TMS_BAD_ARGUMENT, F_PARAS_UPDATE_CHECK);
  (void)oldDataType;
  // The values are checked against the data type the change leaves.
  const void* stored = nullptr;
  if (std::uint32_t e = paraTypeRead(t, *paraType, &stored)) return fail(e, F_PARAS_UPDATE_CHECK);
  Bytes r(static_cast<const std::uint8_t*>(stored), static_cast<const std::uint8_t*>(stored) + ep::kSize);
  if (std::uint32_t e = applyChange(t, *paraType, &r, change)) return fail(e, F_PARAS_UPDATE_CHECK);
  if (std::uint32_t e = valuesRefusal(r.data(), values)) return fail(e, F_PARAS_UPDATE_CHECK);
  // The trial gets the changed copy as its record, so it also finds name clashes that the change
  // itself would cause.
  return fail(boundUpdate(t, *container, *paraType, r.data(), values, false), F_PARAS_UPDATE_CHECK);
}

uint64_t srv_emBlockTypeParasUpdate(uint16_t t, const uint64_t* container, const uint64_t* paraType,
                                    const void* record, const void* values) {
  MORRIN_INJECT("srv_emBlockTypeParasUpdate", F_PARAS_UPDATE);
  if (!container || !paraType || !record || !values) return fail(TMS_BAD_ARGUMENT, F_PARAS_UPDATE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_PARAS_UPDATE);
  // The first pass writes nothing and finds refusals; the second carries out the work. Both read
  // the stored record, so srv_emParaTypeUpdate has to run before this call for its changes to
  // count here.
  if (std::uint32_t e = boundUpdate(n.t(), *container, *paraType, nullptr, values, false)) return fail(e, F_PARAS_UPDATE);
  if (std::uint32_t e = boundUpdate(n.t(), *container, *paraType, nullptr, values, true)) return fail(e, F_PARAS_UPDATE);
  return fail(n.commit(), F_PARAS_UPDATE);
}

uint64_t srv_emBlockTypeUpdateCheck(uint16_t t, const uint64_t* paraType, const uint64_t* blockType,
                                    const char* oldText24, const char* newText24) {
  MORRIN_INJECT("srv_emBlockTypeUpdateCheck", F_BT_UPDATE_CHECK);
  if (!paraType || !blockType || !oldText24 || !newText24) return fail(TMS_BAD_ARGUMENT, F_BT_UPDATE_CHECK);
  if (kindOf(*blockType) != OK_BLOCK_TYPE) return fail(RES_NOT_BLOCK_TYPE, F_BT_UPDATE_CHECK);
  const void* r = nullptr;
  if (std::uint32_t e = paraTypeRead(t, *paraType, &r)) return fail(e, F_BT_UPDATE_CHECK);
  // Only a parameter type that stands for a block can have its block type exchanged.
  if (ep::paraKind.get(r) != EPK_BLOCK) return fail(SRV_EM_WRONG_KIND, F_BT_UPDATE_CHECK);
  return 0;
}

uint64_t srv_emBlockTypeUpdate(uint16_t t, const uint64_t* paraType, const uint64_t* blockType,
                               const char* oldText24, const char* newText24) {
  MORRIN_INJECT("srv_emBlockTypeUpdate", F_EM_BT_UPDATE);
  if (!paraType || !blockType || !oldText24 || !newText24) return fail(TMS_BAD_ARGUMENT, F_EM_BT_UPDATE);
  if (std::uint64_t r = srv_emBlockTypeUpdateCheck(t, paraType, blockType, oldText24, newText24); eid(r))
    return fail(eid(r), F_EM_BT_UPDATE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_EM_BT_UPDATE);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(n.t(), *paraType, OK_EM_PARA_TYPE, ep::kSize, &w)) return fail(e, F_EM_BT_UPDATE);
  const void* btr = nullptr;
  if (std::uint32_t e = readRec(n.t(), *blockType, OK_BLOCK_TYPE, rec::block_type::kSize, &btr))
    return fail(e, F_EM_BT_UPDATE);
  char name[25];
  rec::block_type::name.get(btr, name, sizeof name);
  // Both texts are set before the copy is taken below, because needsOf derives the new parameter's
  // name from text24 and needs a block type name to ask for a parameter at all.
  ep::blockTypeName.set(w, name);
  ep::text24.set(w, std::string(newText24, strnlen(newText24, 24)).c_str());
  std::vector<Bound> bound;
  if (std::uint32_t e = boundOf(n.t(), *paraType, &bound)) return fail(e, F_EM_BT_UPDATE);
  // The old parameters go before the new names are tested; a new parameter with an unchanged name
  // would otherwise collide with its predecessor.
  for (const Bound& b : bound)
    if (std::uint32_t e = boundRemove(n.t(), b)) return fail(e, F_EM_BT_UPDATE);
  std::uint64_t bt = 0;
  if (std::uint32_t e = blockTypeOfPara(n.t(), *paraType, &bt)) return fail(e, F_EM_BT_UPDATE);
  Bytes copy(static_cast<std::uint8_t*>(w), static_cast<std::uint8_t*>(w) + ep::kSize);
  for (const Need& need : needsOf(copy.data())) {
    bool taken = false;
    if (std::uint32_t e = memberNamed(n.t(), bt, need.name, 0, &taken)) return fail(e, F_EM_BT_UPDATE);
    if (taken) return fail(SRV_EM_PARA_NAME_IN_USE, F_EM_BT_UPDATE);
    // The value of the new parameter is the name of the new block type.
    if (std::uint32_t e = boundMake(n.t(), bt, *paraType, need, name)) return fail(e, F_EM_BT_UPDATE);
  }
  return fail(n.commit(), F_EM_BT_UPDATE);
}

uint64_t srv_emBlockTypeParasDelete(uint16_t t, const uint64_t* paraType) {
  MORRIN_INJECT("srv_emBlockTypeParasDelete", F_PARAS_DELETE);
  if (!paraType) return fail(TMS_BAD_ARGUMENT, F_PARAS_DELETE);
  if (kindOf(*paraType) != OK_EM_PARA_TYPE) return fail(RES_WRONG_KIND, F_PARAS_DELETE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_PARAS_DELETE);
  std::vector<Bound> bound;
  if (std::uint32_t e = boundOf(n.t(), *paraType, &bound)) return fail(e, F_PARAS_DELETE);
  // Removes the block-type parameters and their bindings, while the EM parameter type stays in its
  // list.
  for (const Bound& b : bound)
    if (std::uint32_t e = boundRemove(n.t(), b)) return fail(e, F_PARAS_DELETE);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(n.t(), *paraType, OK_EM_PARA_TYPE, ep::kSize, &w)) return fail(e, F_PARAS_DELETE);
  // Without a block type name needsOf asks for nothing for the block kind, so a later update does
  // not bring the parameter back.
  ep::blockTypeName.set(w, "");
  return fail(n.commit(), F_PARAS_DELETE);
}

uint64_t srv_emEnumSet(uint16_t t, uint64_t paraType, const void* record, int32_t index, const char* text) {
  MORRIN_INJECT("srv_emEnumSet", F_ENUM_SET);
  if (!record || !text) return fail(TMS_BAD_ARGUMENT, F_ENUM_SET);
  if (index != 0 && index != 1) return fail(RES_INVALID_VALUE, F_ENUM_SET);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, paraType, OK_EM_PARA_TYPE, ep::kSize, &w)) return fail(e, F_ENUM_SET);
  // The two texts name the two states of a BOOL, so other data types and kinds without a value are
  // refused.
  if (ep::dataType.get(w) != EDT_BOOL || !isValueKind(ep::paraKind.get(w))) return fail(RES_NOT_SUPPORTED, F_ENUM_SET);
  void* v = static_cast<std::uint8_t*>(w) + ep::kValuesAt;
  (index ? ev::boolText2 : ev::boolText1).set(v, std::string(text, strnlen(text, 16)).c_str());
  (index ? ev::bool2State : ev::bool1State).set(v, 1);
  // Makes the values readable even if no other values have been stored yet.
  ep::hasValues.set(w, 1);
  return 0;
}

uint64_t srv_emEnumRemove(uint16_t t, uint64_t paraType, const void* record, int32_t index) {
  MORRIN_INJECT("srv_emEnumRemove", F_ENUM_REMOVE);
  if (!record) return fail(TMS_BAD_ARGUMENT, F_ENUM_REMOVE);
  if (index != 0 && index != 1) return fail(RES_INVALID_VALUE, F_ENUM_REMOVE);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, paraType, OK_EM_PARA_TYPE, ep::kSize, &w)) return fail(e, F_ENUM_REMOVE);
  // Clears text and state together; srv_emBoolEnumGet then answers with "FALSE" or "TRUE" again.
  void* v = static_cast<std::uint8_t*>(w) + ep::kValuesAt;
  (index ? ev::boolText2 : ev::boolText1).set(v, "");
  (index ? ev::bool2State : ev::bool1State).set(v, 0);
  return 0;
}

uint64_t srv_emEnumGet(uint16_t t, int32_t mode, uint64_t paraType, const void* record, const void* values,
                       int32_t* value, char* text) {
  MORRIN_INJECT("srv_emEnumGet", F_ENUM_GET);
  if (!record || !values || !value || !text) return fail(TMS_BAD_ARGUMENT, F_ENUM_GET);
  std::memset(text, 0, 17);
  *value = 0;
  // The named enumeration's values in order, found through the binding the
  // enumeration declarations keep (srv_EnumValuesGet over the parameter type).
  std::uint64_t r = srv_EnumValuesGet(t, mode, paraType, 0, text, value);
  std::uint32_t e = eid(r);
  // A missing enumeration and the end of the list both become SRV_EM_NO_EM_TYPE, the same end code
  // as in srv_emParaTypesGet.
  if (e == RES_NO_ITEM || e == SRV_UDA_NOT_FOUND || (e != 0 && isNone(e))) return fail(SRV_EM_NO_EM_TYPE, F_ENUM_GET);
  return fail(e, F_ENUM_GET);
}

uint64_t srv_emBoolEnumGet(uint16_t t, uint64_t paraType, const void* record, int32_t index, char* text) {
  MORRIN_INJECT("srv_emBoolEnumGet", F_BOOL_ENUM_GET);
  if (!record || !text) return fail(TMS_BAD_ARGUMENT, F_BOOL_ENUM_GET);
  std::memset(text, 0, 17);
  // Index 2 gets the end code of a walk, so a caller can count upwards until it appears.
  if (index < 0 || index > 1) return fail(SRV_EM_NO_EM_TYPE, F_BOOL_ENUM_GET);
  const void* r = nullptr;
  if (std::uint32_t e = paraTypeRead(t, paraType, &r)) return fail(e, F_BOOL_ENUM_GET);
  const void* v = static_cast<const std::uint8_t*>(r) + ep::kValuesAt;
  std::string s = emTextOf(v, index ? ev::boolText2 : ev::boolText1);
  // Without a text of its own each state is shown by its plain word.
  if (s.empty()) s = index ? "TRUE" : "FALSE";
  std::memcpy(text, s.data(), std::min<std::size_t>(s.size(), 16));
  return 0;
}

uint64_t srv_emBlockParaSpecGet(uint16_t t, uint64_t paraType, SrvEmNameRecord name, int32_t* answer) {
  MORRIN_INJECT("srv_emBlockParaSpecGet", F_SPEC);
  if (!answer) return fail(TMS_BAD_ARGUMENT, F_SPEC);
  *answer = 0;
  if (kindOf(paraType) != OK_EM_PARA_TYPE) return fail(RES_WRONG_KIND, F_SPEC);
  std::string wanted(name.name, strnlen(name.name, 24));
  std::vector<Bound> bound;
  if (std::uint32_t e = boundOf(t, paraType, &bound)) return fail(e, F_SPEC);
  for (const Bound& b : bound) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, b.paraType, OK_PARA_TYPE, pt::kSize, &r)) return fail(e, F_SPEC);
    // An empty name matches nothing. The value itself is reported as 4 in place of its role 1, the
    // limits as 2 and 3, and a name that is not bound as 0.
    if (!wanted.empty() && pt::name.equals(r, wanted.c_str())) {
      *answer = b.role == 1 ? 4 : b.role;
      return 0;
    }
  }
  return 0;
}

uint64_t srv_emDefaultCSGet(uint16_t t, uint64_t object, int32_t* number) {
  MORRIN_INJECT("srv_emDefaultCSGet", F_DEFAULT_GET);
  if (!number) return fail(TMS_BAD_ARGUMENT, F_DEFAULT_GET);
  *number = 0;
  std::uint64_t bt = object;
  if (kindOf(object) == OK_BLOCK) {
    std::int32_t own = 0;
    // The block's own attribute takes precedence over the setting of its type.
    std::uint32_t e = eid(srv_AttrGet(t, object, "emDefaultCS", &own));
    if (e == 0) {
      *number = own;
      return 0;
    }
    // Only a missing attribute leads on to the type; another error is reported, not covered by the
    // type's number.
    if (e != SRV_ATTR_ABSENT) return fail(e, F_DEFAULT_GET);
    if (std::uint32_t x = typeOfBlock(t, object, &bt)) return fail(x, F_DEFAULT_GET);
  }
  std::uint64_t em = 0;
  if (std::uint32_t e = eid(srv_emTypeGet(t, &bt, &em))) return fail(e, F_DEFAULT_GET);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, em, OK_EM_TYPE, emEt::kSize, &r)) return fail(e, F_DEFAULT_GET);
  *number = emEt::defaultCs.get(r);
  return 0;
}

uint64_t srv_emDefaultCSSet(uint16_t t, uint64_t object, int32_t number) {
  MORRIN_INJECT("srv_emDefaultCSSet", F_DEFAULT_SET);
  if (number < 0 || number > SRV_EM_CONTROL_STRATEGIES_MAX) return fail(RES_INVALID_VALUE, F_DEFAULT_SET);
  // A block keeps its number as an attribute, a block type in the record of its EM type. 0 is
  // accepted for both.
  if (kindOf(object) == OK_BLOCK)
    return fail(eid(srv_AttrSet(t, object, "emDefaultCS", std::to_string(number).c_str())), F_DEFAULT_SET);
  std::uint64_t em = 0;
  if (std::uint32_t e = eid(srv_emTypeGet(t, &object, &em))) return fail(e, F_DEFAULT_SET);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, em, OK_EM_TYPE, emEt::kSize, &w)) return fail(e, F_DEFAULT_SET);
  emEt::defaultCs.set(w, number);
  return 0;
}

uint64_t srv_emCSSetpointsGet(uint16_t t, int32_t mode, void* cursor, uint64_t* setpoint, const uint64_t* strategy,
                              uint32_t mask, int32_t kinds) {
  MORRIN_INJECT("srv_emCSSetpointsGet", F_CS_SP_GET);
  if (!cursor || !strategy) return fail(TMS_BAD_ARGUMENT, F_CS_SP_GET);
  if (kinds != 0 && kinds != EPK_SETPOINT) return fail(RES_INVALID_VALUE, F_CS_SP_GET);
  if (setpoint) *setpoint = 0;
  std::uint64_t em = 0;
  // The strategy serves only to find the EM type here; which setpoints match is decided by the
  // mask.
  if (std::uint32_t e = emTypeOf(t, *strategy, &em)) return fail(e, F_CS_SP_GET);
  for (;;) {
    std::uint64_t next = 0;
    // The walk and its cursor are those of srv_emParaTypesGet, and its end code is passed on. With
    // kinds 0 the EM parameters are included.
    std::uint32_t e = eid(srv_emParaTypesGet(t, mode, cursor, kinds ? EPK_SETPOINT : 11, &em, &next));
    if (e) return fail(e, F_CS_SP_GET);
    // Needed for the following rounds: staying with MODE_FIRST would find the same item again
    // after a mismatch.
    mode = MODE_NEXT;
    const void* r = nullptr;
    if (std::uint32_t x = paraTypeRead(t, next, &r)) return fail(x, F_CS_SP_GET);
    // One common bit is enough: a setpoint with 16#6 is delivered for mask 16#2 and passed over
    // for 16#1. The type's mask counts, not one narrowed by a block.
    if (!ep::hasValues.get(r) || (typeMask(r) & mask) == 0) continue;
    if (setpoint) *setpoint = next;
    return 0;
  }
}

uint64_t srv_emCSSetpointSet(uint16_t t, const uint64_t* object, const uint64_t* strategy, const uint64_t* setpoint,
                             int32_t value) {
  MORRIN_INJECT("srv_emCSSetpointSet", F_CS_SP_SET);
  if (!object || !strategy || !setpoint) return fail(TMS_BAD_ARGUMENT, F_CS_SP_SET);
  const void* cs = nullptr;
  const void* sp = nullptr;
  if (std::uint32_t e = paraTypeRead(t, *strategy, &cs)) return fail(e, F_CS_SP_SET);
  if (std::uint32_t e = paraTypeRead(t, *setpoint, &sp)) return fail(e, F_CS_SP_SET);
  if (ep::paraKind.get(cs) != EPK_CONTROL_STRATEGY) return fail(RES_WRONG_KIND, F_CS_SP_SET);
  if (!isValueKind(ep::paraKind.get(sp))) return fail(SRV_EM_NOT_SETPOINT, F_CS_SP_SET);
  // Mask bits are positions within one EM type, so both must belong to the same one.
  if (parentOf(t, LK_EM_PARA_TYPE, *strategy) != parentOf(t, LK_EM_PARA_TYPE, *setpoint))
    return fail(SRV_EM_WRONG_POSITION, F_CS_SP_SET);
  std::uint16_t position = 0;
  if (std::uint32_t e = positionOf(t, *strategy, &position)) return fail(e, F_CS_SP_SET);
  // Position 1 is bit 0, position 3 the value 4. The position counts all parameter types, not just
  // the strategies; beyond 32 the bit is 0 and the mask stays as it is.
  std::uint32_t bit = position >= 1 && position <= 32 ? 1u << (position - 1) : 0;
  std::uint64_t block = 0;
  if (std::uint32_t e = containerCheck(t, *object, *setpoint, &block)) return fail(e, F_CS_SP_SET);
  std::uint8_t values[SRV_EM_VALUES_SIZE] = {};
  // Starts from the mask the object sees now, for a block its own if it has one.
  if (std::uint32_t e = eid(srv_emParaValuesGet(t, *object, *setpoint, sp, values))) return fail(e, F_CS_SP_SET);
  std::uint32_t mask = maskOf(values);
  // With 16#1 and a strategy at position 3, setting gives 16#5 and clearing brings back 16#1.
  mask = value ? (mask | bit) : (mask & ~bit);
  std::uint8_t change[SRV_EM_UPDATE_RECORD_SIZE] = {};
  rec::em_update::kind.set(change, ep::paraKind.get(sp));
  std::uint8_t given[SRV_EM_VALUES_SIZE] = {};
  // The mask is the only field given, so the update leaves the other values alone. For a block, a
  // bit outside the type's mask is refused there.
  maskSet(given, mask);
  std::uint8_t out[SRV_EM_PARA_TYPE_RECORD_SIZE];
  return srv_emParaTypeUpdate(t, *object, setpoint, change, given, out);
}

uint64_t srv_emContactBlockTypesGet(uint16_t t, int32_t mode, void* cursor, const uint64_t* emType, int32_t selector,
                                    char* name) {
  MORRIN_INJECT("srv_emContactBlockTypesGet", F_CONTACT_GET);
  if (!cursor || !emType || !name) return fail(TMS_BAD_ARGUMENT, F_CONTACT_GET);
  if (selector != 0) return fail(RES_INVALID_VALUE, F_CONTACT_GET);
  std::memset(name, 0, 25);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, *emType, OK_EM_TYPE, emEt::kSize, &r)) return fail(e, F_CONTACT_GET);
  std::uint32_t index = 0;
  // The cursor holds just the index of the next name, so a changed list simply shifts what
  // follows.
  if (mode == MODE_NEXT) std::memcpy(&index, cursor, sizeof index);
  else if (mode != MODE_FIRST) return fail(RES_INVALID_VALUE, F_CONTACT_GET);
  if (index >= emEt::contactCount.get(r) || index >= emEt::kContactMax) return fail(SRV_EM_CONTACT_END, F_CONTACT_GET);
  emEt::contactName(index).get(r, name, 25);
  ++index;
  // Stored before the name is looked up. A contact whose block type is missing is returned with
  // SRV_EM_CONTACT_UNKNOWN, and the walk can still go on behind it.
  std::memcpy(cursor, &index, sizeof index);
  std::uint64_t bt = 0, found = 0;
  if (std::uint32_t e = blockTypeOfEm(t, *emType, &bt)) return fail(e, F_CONTACT_GET);
  std::uint32_t e = eid(srv_BlockTypeIdGet(t, bt, name, &found));
  if (e == SRV_NOT_FOUND) return fail(SRV_EM_CONTACT_UNKNOWN, F_CONTACT_GET);
  return fail(e, F_CONTACT_GET);
}

// Works as a switch: a name already in the list is taken out, another is added at the end.
uint64_t srv_emContactBlockTypeUpdate(uint16_t t, uint64_t object, const char* name) {
  MORRIN_INJECT("srv_emContactBlockTypeUpdate", F_CONTACT_UPDATE);
  if (!name) return fail(TMS_BAD_ARGUMENT, F_CONTACT_UPDATE);
  std::uint64_t em = object;
  std::uint16_t k = kindOf(object);
  // A block leads to its block type, and that to the EM type, so a change made through a block
  // applies to the whole type.
  if (k == OK_BLOCK) {
    std::uint64_t bt = 0;
    if (std::uint32_t e = typeOfBlock(t, object, &bt)) return fail(e, F_CONTACT_UPDATE);
    object = bt;
    k = OK_BLOCK_TYPE;
  }
  if (k == OK_BLOCK_TYPE) {
    if (std::uint32_t e = eid(srv_emTypeGet(t, &object, &em))) return fail(e, F_CONTACT_UPDATE);
  } else if (k != OK_EM_TYPE) {
    return fail(RES_WRONG_KIND, F_CONTACT_UPDATE);
  }
  // Reads one character more than allowed to notice a name that is too long; since trailing blanks
  // are dropped before the length test, a blank there does no harm.
  std::string text(name, strnlen(name, 25));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.empty() || text.size() > 24) return fail(RES_INVALID_VALUE, F_CONTACT_UPDATE);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, em, OK_EM_TYPE, emEt::kSize, &w)) return fail(e, F_CONTACT_UPDATE);
  std::uint16_t count = std::min<std::uint16_t>(emEt::contactCount.get(w), emEt::kContactMax);
  for (std::uint16_t i = 0; i < count; ++i)
    if (emEt::contactName(i).equals(w, text.c_str())) {
      // Moves the later names up by one, so no gap stays: A, B, C without A becomes B, C and an
      // empty entry, with a count of 2.
      for (std::uint16_t j = i; j + 1 < count; ++j)
        emEt::contactName(j).set(w, emTextOf(w, emEt::contactName(j + 1)).c_str());
      emEt::contactName(count - 1).set(w, "");
      emEt::contactCount.set(w, static_cast<std::uint16_t>(count - 1));
      return 0;
    }
  if (count >= emEt::kContactMax) return fail(RES_INVALID_VALUE, F_CONTACT_UPDATE);
  // The entry at index count is the first free one, as the list has no gaps.
  emEt::contactName(count).set(w, text.c_str());
  emEt::contactCount.set(w, static_cast<std::uint16_t>(count + 1));
  return 0;
}

uint64_t srv_emParaTypeRename(uint16_t t, int32_t checkOnly, const void* record, const uint64_t* paraType) {
  MORRIN_INJECT("srv_emParaTypeRename", F_EM_RENAME);
  if (!record || !paraType) return fail(TMS_BAD_ARGUMENT, F_EM_RENAME);
  const void* r = nullptr;
  if (std::uint32_t e = paraTypeRead(t, *paraType, &r)) return fail(e, F_EM_RENAME);
  const char* raw = static_cast<const char*>(record);
  // The name is read from the start of the record, under the same rules as for a new parameter
  // type: 1 to 50 characters, none below 0x20.
  std::size_t n = strnlen(raw, 51);
  if (n == 0) return fail(SRV_EM_NAME_REFUSED, F_EM_RENAME);
  if (n > 50) return fail(SRV_EM_NAME_TOO_LONG, F_EM_RENAME);
  std::string name(raw, n);
  for (char ch : name)
    if (static_cast<unsigned char>(ch) < 0x20) return fail(SRV_EM_NAME_REFUSED, F_EM_RENAME);
  std::uint64_t em = 0;
  if (std::uint32_t e = emTypeOf(t, *paraType, &em)) return fail(e, F_EM_RENAME);
  std::vector<std::uint64_t> all;
  if (std::uint32_t e = childrenGet(t, LK_EM_PARA_TYPE, em, &all)) return fail(e, F_EM_RENAME);
  for (std::uint64_t o : all) {
    const void* q = nullptr;
    // Its own present name is no clash, so renaming to the same name succeeds.
    if (o == *paraType) continue;
    if (std::uint32_t e = paraTypeRead(t, o, &q)) return fail(e, F_EM_RENAME);
    if (emTextOf(q, ep::emText) == name) return fail(SRV_EM_NAME_IN_USE, F_EM_RENAME);
  }
  if (checkOnly) return 0;
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, *paraType, OK_EM_PARA_TYPE, ep::kSize, &w)) return fail(e, F_EM_RENAME);
  // Changes this name alone; the bound block-type parameters are not renamed here.
  ep::emText.set(w, name.c_str());
  return 0;
}

uint64_t srv_emParaTypeMove(uint16_t t, int32_t checkOnly, const uint64_t* paraType, const uint64_t* position) {
  MORRIN_INJECT("srv_emParaTypeMove", F_EM_MOVE);
  if (!paraType || !position) return fail(TMS_BAD_ARGUMENT, F_EM_MOVE);
  if (kindOf(*paraType) != OK_EM_PARA_TYPE) return fail(RES_WRONG_KIND, F_EM_MOVE);
  std::uint64_t em = 0;
  if (std::uint32_t e = emTypeOf(t, *paraType, &em)) return fail(e, F_EM_MOVE);
  std::uint64_t after = *position;
  // Naming the EM type itself as the position means the front, the same as 0.
  if (after == em) after = 0;
  if (after == *paraType) return fail(SRV_EM_WRONG_POSITION, F_EM_MOVE);
  if (after) {
    // A position that cannot be read (one deleted, say) is refused with the
    // read's answer; noting the failure in t would end the caller's
    // transaction at its commit.
    std::uint64_t parent = 0;
    if (std::uint32_t e = parentGet(t, LK_EM_PARA_TYPE, after, &parent)) return fail(e, F_EM_MOVE);
    if (parent != em) return fail(SRV_EM_WRONG_POSITION, F_EM_MOVE);
  }
  if (checkOnly) return 0;
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_EM_MOVE);
  std::uint64_t old = 0;
  // An item has one place in the list, so it is taken out before it is put in again. The Nested
  // keeps the two steps together.
  if (std::uint32_t e = eid(tms_PcLinkDelete(n.t(), LK_EM_PARA_TYPE, *paraType, &old))) return fail(e, F_EM_MOVE);
  // After the position; without one, to the front (inserting after the parent).
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_EM_PARA_TYPE, *paraType, after ? after : em, em, 0)))
    return fail(e, F_EM_MOVE);
  return fail(n.commit(), F_EM_MOVE);
}

uint64_t srv_emParaTypeDeepDeleteCheck(uint16_t t, const uint64_t* emType, const uint64_t* paraType) {
  MORRIN_INJECT("srv_emParaTypeDeepDeleteCheck", F_DEEP_DELETE_CHECK);
  if (!emType || !paraType) return fail(TMS_BAD_ARGUMENT, F_DEEP_DELETE_CHECK);
  if (kindOf(*paraType) != OK_EM_PARA_TYPE) return fail(RES_WRONG_KIND, F_DEEP_DELETE_CHECK);
  if (parentOf(t, LK_EM_PARA_TYPE, *paraType) != *emType) return fail(SRV_EM_WRONG_POSITION, F_DEEP_DELETE_CHECK);
  // A bound parameter that is connected on a block keeps its parameter type.
  std::vector<Bound> bound;
  if (std::uint32_t e = boundOf(t, *paraType, &bound)) return fail(e, F_DEEP_DELETE_CHECK);
  for (const Bound& b : bound) {
    // One bound parameter that may not be erased is enough to refuse, so this runs over the list
    // before anything is deleted.
    std::int32_t erasable = 0;
    if (std::uint32_t e = eid(srv_SelectVarTypesWithPtErasable(t, b.paraType, &erasable))) return fail(e, F_DEEP_DELETE_CHECK);
    if (!erasable) return fail(RES_CANCELLED, F_DEEP_DELETE_CHECK);
  }
  return 0;
}

uint64_t srv_emParaTypeDeepDelete(uint16_t t, const uint64_t* emType, const uint64_t* paraType, int32_t a, int32_t b) {
  MORRIN_INJECT("srv_emParaTypeDeepDelete", F_EM_DEEP_DELETE);
  if (!emType || !paraType || a != 1 || b != 1) return fail(TMS_BAD_ARGUMENT, F_EM_DEEP_DELETE);
  // The check runs again here, so a deletion cannot get past it when the caller did not ask first.
  if (std::uint64_t r = srv_emParaTypeDeepDeleteCheck(t, emType, paraType); eid(r))
    return fail(eid(r), F_EM_DEEP_DELETE);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_EM_DEEP_DELETE);
  if (std::uint32_t e = paraTypeDeepDelete(n.t(), *paraType)) return fail(e, F_EM_DEEP_DELETE);
  return fail(n.commit(), F_EM_DEEP_DELETE);
}

uint64_t srv_emPrefixGenerate(uint16_t t, uint64_t emType, uint16_t width, char* buffer) {
  MORRIN_INJECT("srv_emPrefixGenerate", F_PREFIX);
  if (!buffer) return fail(TMS_BAD_ARGUMENT, F_PREFIX);
  if (width == 0 || width > 25) return fail(RES_INVALID_VALUE, F_PREFIX);
  if (width > 24) width = 24;  // the buffer's room
  // The buffer is input and output: it brings the wished prefix and takes the result. It needs
  // room for 25 bytes.
  std::string base(buffer, strnlen(buffer, 24));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  std::uint64_t bt = 0;
  if (emType) {
    if (kindOf(emType) != OK_EM_TYPE) return fail(RES_WRONG_KIND, F_PREFIX);
    if (std::uint32_t e = blockTypeOfEm(t, emType, &bt)) return fail(e, F_PREFIX);
    // A blank wish takes the block type's name, and without an EM type the fixed "EM" below.
    if (base.empty()) {
      const void* r = nullptr;
      if (std::uint32_t e = readRec(t, bt, OK_BLOCK_TYPE, rec::block_type::kSize, &r)) return fail(e, F_PREFIX);
      base = emTextOf(r, rec::block_type::name);
    }
  }
  if (base.empty()) base = "EM";
  std::string prefix = base.substr(0, width);
  // Without a block type there are no names to collide with, so the prefix is only cut to the
  // width.
  if (bt) {
    // Tries the plain prefix first, then replaces its end by a number. With "PUMP" and width 4 the
    // candidates are "PUMP", "PUM1" up to "PUM9", then "PU10".
    for (unsigned n = 1;; ++n) {
      bool taken = false;
      if (std::uint32_t e = memberNamed(t, bt, prefix, 0, &taken)) return fail(e, F_PREFIX);
      if (!taken) break;
      std::string number = std::to_string(n);
      // At least one letter of the base must remain beside the number, so width 1 gives up at the
      // first collision. The limit of 9999 ends the search for larger widths.
      if (number.size() >= width || n > 9999) return fail(SRV_EM_NAME_IN_USE, F_PREFIX);
      prefix = base.substr(0, width - number.size()) + number;
    }
  }
  std::memset(buffer, 0, 25);
  std::memcpy(buffer, prefix.data(), prefix.size());
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
