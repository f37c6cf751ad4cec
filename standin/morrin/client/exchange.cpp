// The import/export client's services: the filters of its walks, attributes by
// class, global-variable texts, textual references of a partner, runtime
// groups by chart name and the connection state of a structure element.
#include "talvex/results.h"
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/core/conn_types.h"
#include "morrin/core/filters.h"
#include "morrin/core/udas.h"
#include "morrin/core/versions.h"
#include "morrin/client/exchange.h"
#include "morrin/core/para_roots.h"
#include "morrin/core/tags.h"
#include "morrin/core/paths.h"
#include "morrin/core/placement.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/as_task.h"
#include "records/block.h"
#include "records/connection.h"
#include "records/global_var.h"
#include "records/ik_connection.h"
#include "records/para.h"
#include "records/para_type.h"

namespace talvex::morrin {
namespace {

// Gives the services that report through fail a number of their own, passed beside the error code.
// The filters use none: they answer take, skip or a negated error code, from facts that paraFacts
// gathers for parameters and isRealBlock for blocks. The numbers count up, so an entry put in the
// middle would renumber those behind it.
enum : std::int32_t {
  F_ATTR_UPDATE = 0xE0D00, F_SFC_REPR, F_ADDRESS, F_SPLIT, F_TEXT_REF, F_GROUP_CHECK, F_SAMPLING, F_OS_MAPPING,
  F_ASSIGN_CHECK, F_M_C_PARAS
};

// What the parameter filters test, read once per object.
struct ParaFacts {
  // Stays false for another kind of object and for a parameter whose record is not found;
  // paraFilter then skips the object without an error.
  bool isPara = false;
  bool element = false;  // its parent over LK_CONTENT is a parameter
  bool dynamic = false;  // ... of the same parameter type (a generic parameter's pin)
  // Comes from the parameter type's record and stays 0 when the type object is of another kind;
  // such a parameter is neither in nor out.
  int direction = 0;
  bool visible = false;
};

// Returns 0 or the first error met. A return of 0 does not mean that the object is a parameter, so
// callers test isPara as well, and after an error the facts may be half filled.
std::uint32_t paraFacts(std::uint16_t t, std::uint64_t id, ParaFacts* f) {
  *f = ParaFacts{};
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return e;
  if (k != OK_PARA) return 0;
  const void* p = nullptr;
  if (std::uint32_t e = readRec(t, id, OK_PARA, rec::para::kSize, &p)) return e == RES_NOT_FOUND ? 0 : e;
  f->isPara = true;
  std::uint64_t typeId = rec::para::paraTypeId.get(p);
  std::uint64_t parent = 0;
  std::uint32_t e = parentGet(t, LK_CONTENT, id, &parent);
  if (e && !isNone(e)) return e;
  if (parent) {
    std::uint16_t pk = OK_NONE;
    if (std::uint32_t ke = kindGet(parent, &pk)) return ke;
    if (pk == OK_PARA) {
      f->element = true;
      const void* pp = nullptr;
      if (std::uint32_t re = readRec(t, parent, OK_PARA, rec::para::kSize, &pp)) return re;
      // Equal types in both records mark a generic parameter's pin: 700 below 700 is dynamic, 701
      // below 700 is an element but not dynamic.
      f->dynamic = rec::para::paraTypeId.get(pp) == typeId;
    }
  }
  // The answer is a negated error code below zero and otherwise take or skip, so the sign is
  // tested first; an error would else pass as an invisible parameter.
  std::int32_t visible = srv_SelectVisibleParas(t, id);
  if (visible < 0) return static_cast<std::uint32_t>(-visible);
  f->visible = visible == TMS_FILTER_TAKE;
  std::uint16_t tk = OK_NONE;
  if (std::uint32_t ke = kindGet(typeId, &tk)) return ke;
  if (tk == OK_PARA_TYPE) {
    const void* pt = nullptr;
    if (std::uint32_t re = readRec(t, typeId, OK_PARA_TYPE, rec::para_type::kSize, &pt)) return re;
    f->direction = rec::para_type::direction.get(pt);
  }
  return 0;
}

template <typename Take>
std::int32_t paraFilter(std::uint16_t t, std::uint64_t id, Take take) {
  ParaFacts f;
  std::uint32_t e = paraFacts(t, id, &f);
  return filterAnswer(e, !e && f.isPara && take(f));
}

// Directions 1 and 3 both count as in while isOut accepts 2 alone, so an in filter and an out
// filter share no parameter.
bool isIn(const ParaFacts& f) { return f.direction == 1 || f.direction == 3; }
bool isOut(const ParaFacts& f) { return f.direction == 2; }
bool isPlug(const ParaFacts& f) { return !f.element && f.visible; }

// Whether a number attribute of an object is non-zero (absent: no).
std::uint32_t attrSet(std::uint16_t t, std::uint64_t id, const char* name, bool* yes) {
  *yes = false;
  std::int32_t v = 0;
  std::uint32_t e = eid(srv_AttrGet(t, id, name, &v));
  // Absence is a plain no; another error goes up to the caller, which then must not use the
  // answer.
  if (e == SRV_ATTR_ABSENT) return 0;
  if (e) return e;
  *yes = v != 0;
  return 0;
}

std::int32_t attrParaFilter(std::uint16_t t, std::uint64_t id, bool (*take)(const ParaFacts&), const char* attr) {
  ParaFacts f;
  if (std::uint32_t e = paraFacts(t, id, &f)) return filterAnswer(e, false);
  if (!f.isPara || !take(f)) return TMS_FILTER_SKIP;
  bool yes = false;
  std::uint32_t e = attrSet(t, id, attr, &yes);
  // attrSet gives no both for a stored 0 and for a missing attribute. The text read tells them
  // apart, as a missing one answers SRV_ATTR_ABSENT.
  if (!e && !yes && std::strcmp(attr, "Ptv_IeaId") == 0) {
    // "Ptv_IeaId" counts when present at all.
    char text[8];
    std::uint32_t te = eid(srv_AttrTextGet(t, id, attr, text, sizeof text));
    if (te && te != SRV_ATTR_ABSENT) return filterAnswer(te, false);
    yes = te == 0;
  }
  return filterAnswer(e, yes);
}

// Block facts.
std::uint32_t isRealBlock(std::uint16_t t, std::uint64_t id, bool* yes) {
  *yes = false;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return e;
  if (k != OK_BLOCK) return 0;
  const void* r = nullptr;
  // A record that is not found gives no with return 0, so blockFilter skips the object; a found
  // one makes a real block when its marker is 0.
  if (std::uint32_t e = readRec(t, id, OK_BLOCK, rec::block::kSize, &r)) return e == RES_NOT_FOUND ? 0 : e;
  *yes = rec::block::marker.get(r) == 0;
  return 0;
}

// The link check answers 0 when a message hangs on the block and TMS_LINK_NONE when none does;
// both are good results here, not errors.
std::uint32_t hasMessages(std::uint16_t t, std::uint64_t block, bool* yes) {
  std::uint32_t e = eid(tms_PcLinkChildCheck(t, LK_BLOCK_MESSAGE, block));
  *yes = e == 0;
  return e == 0 || e == TMS_LINK_NONE ? 0 : e;
}

// A message settles the answer at once. Without one the block's parameters are searched for one
// whose type has a failSafeMark other than 0.
std::uint32_t hasAnyAlarm(std::uint16_t t, std::uint64_t block, bool* yes) {
  if (std::uint32_t e = hasMessages(t, block, yes)) return e;
  if (*yes) return 0;
  std::vector<std::uint64_t> paras;
  if (std::uint32_t e = childrenGet(t, LK_CONTENT, block, &paras)) return e;
  for (std::uint64_t p : paras) {
    const void* pr = nullptr;
    if (kindOf(p) != OK_PARA) continue;
    if (std::uint32_t e = readRec(t, p, OK_PARA, rec::para::kSize, &pr)) return e;
    const void* pt = nullptr;
    std::uint32_t e = readRec(t, rec::para::paraTypeId.get(pr), OK_PARA_TYPE, rec::para_type::kSize, &pt);
    // A type that is missing or of another kind has no mark to test, so the search goes on; a
    // missing parameter record is an error.
    if (e == RES_NOT_FOUND || e == RES_WRONG_KIND) continue;
    if (e) return e;
    if (rec::para_type::failSafeMark.get(pt) != 0) {
      *yes = true;
      return 0;
    }
  }
  return 0;
}

// Other objects and blocks with a non-zero marker are skipped before the test runs, so a test can
// rely on id being a block with marker 0.
template <typename Test>
std::int32_t blockFilter(std::uint16_t t, std::uint64_t id, Test test) {
  bool block = false;
  if (std::uint32_t e = isRealBlock(t, id, &block)) return filterAnswer(e, false);
  if (!block) return TMS_FILTER_SKIP;
  bool yes = false;
  std::uint32_t e = test(t, id, &yes);
  return filterAnswer(e, yes);
}

std::uint32_t symbolOf(std::uint16_t t, std::uint64_t variable, char (&symbol)[52]) {
  std::memset(symbol, 0, sizeof symbol);
  return eid(srv_GlobalVarSymbolGet(t, variable, symbol));
}

}  // namespace

extern "C" {

// Objects that are not parameters are taken here, unlike in the filters built on paraFilter. A
// structure element is passed over when its type equals its parent's.
int32_t srv_FilterStaticParas(uint16_t t, uint64_t id) {
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return filterAnswer(e, false);
  if (k != OK_PARA) return TMS_FILTER_TAKE;
  ParaFacts f;
  std::uint32_t e = paraFacts(t, id, &f);
  return filterAnswer(e, !f.dynamic);
}
int32_t srv_SelectPlugs(uint16_t t, uint64_t id) { return paraFilter(t, id, isPlug); }
int32_t srv_SelectPlugsEdit(uint16_t t, uint64_t id) {
  return paraFilter(t, id, [](const ParaFacts& f) { return isPlug(f) && isIn(f); });
}
int32_t srv_SelectAllPlugs(uint16_t t, uint64_t id) {
  return paraFilter(t, id, [](const ParaFacts& f) { return !f.element; });
}
// Besides the visible plugs this takes structure elements, visible or not, but not those whose
// type equals their parent's.
int32_t srv_SelectPlugsPtv(uint16_t t, uint64_t id) {
  return paraFilter(t, id, [](const ParaFacts& f) { return isPlug(f) || (f.element && !f.dynamic); });
}
int32_t srv_SelectParasWithY5_m_c(uint16_t t, uint64_t id) {
  // Parameter types (the variable types of a block type) carry it too.
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return filterAnswer(e, false);
  // A parameter type has to be answered here, because paraFacts leaves isPara false for it and
  // attrParaFilter would skip it.
  if (k == OK_PARA_TYPE) {
    bool yes = false;
    std::uint32_t e = attrSet(t, id, "Y5_m_c", &yes);
    return filterAnswer(e, yes);
  }
  return attrParaFilter(t, id, [](const ParaFacts&) { return true; }, "Y5_m_c");
}
int32_t srv_SelectParasWithY5_contact(uint16_t t, uint64_t id) {
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return filterAnswer(e, false);
  if (k == OK_PARA_TYPE) {
    bool yes = false;
    std::uint32_t e = attrSet(t, id, "Y5_contact", &yes);
    return filterAnswer(e, yes);
  }
  return attrParaFilter(t, id, [](const ParaFacts&) { return true; }, "Y5_contact");
}
// The record is read directly, as paraFacts knows parameters alone. A missing record is therefore
// an error here and not a skip.
int32_t srv_SelectEPHRelevantVarTypes(uint16_t t, uint64_t id) {
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return filterAnswer(e, false);
  if (k != OK_PARA_TYPE) return TMS_FILTER_SKIP;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, id, OK_PARA_TYPE, rec::para_type::kSize, &r)) return filterAnswer(e, false);
  return rec::para_type::typeKind.get(r) == 2 ? TMS_FILTER_TAKE : TMS_FILTER_SKIP;
}
// Hidden parameters and elements are taken too; the Edit filters add visibility, the import
// filters leave out elements.
int32_t srv_SelectAllPara(uint16_t t, uint64_t id) { return paraFilter(t, id, isIn); }
int32_t srv_SelectAllSignal(uint16_t t, uint64_t id) { return paraFilter(t, id, isOut); }
int32_t srv_SelectEditPara(uint16_t t, uint64_t id) {
  return paraFilter(t, id, [](const ParaFacts& f) { return isIn(f) && f.visible; });
}
int32_t srv_SelectEditSignal(uint16_t t, uint64_t id) {
  return paraFilter(t, id, [](const ParaFacts& f) { return isOut(f) && f.visible; });
}
int32_t srv_SelectIeaImportPara(uint16_t t, uint64_t id) {
  return paraFilter(t, id, [](const ParaFacts& f) { return isIn(f) && !f.element; });
}
int32_t srv_SelectIeaImportSignal(uint16_t t, uint64_t id) {
  return paraFilter(t, id, [](const ParaFacts& f) { return isOut(f) && !f.element; });
}
// The parameter is taken even if Ptv_IeaId is stored as 0, since attrParaFilter makes its
// exception for this name.
int32_t srv_SelectPtvImportPara(uint16_t t, uint64_t id) {
  return attrParaFilter(t, id, [](const ParaFacts& f) { return isIn(f) && !f.element; }, "Ptv_IeaId");
}
int32_t srv_SelectPtvImportSignal(uint16_t t, uint64_t id) {
  return attrParaFilter(t, id, [](const ParaFacts& f) { return isOut(f) && !f.element; }, "Ptv_IeaId");
}

int32_t srv_SelectBlocks(uint16_t t, uint64_t id) {
  return blockFilter(t, id, [](std::uint16_t, std::uint64_t, bool* yes) {
    *yes = true;
    return std::uint32_t{0};
  });
}
int32_t srv_SelectBlocksWithY5_m_c(uint16_t t, uint64_t id) {
  return blockFilter(t, id, [](std::uint16_t h, std::uint64_t b, bool* yes) { return attrSet(h, b, "Y5_m_c", yes); });
}
int32_t srv_SelectBlocksWithY5_driver(uint16_t t, uint64_t id) {
  return blockFilter(t, id,
                     [](std::uint16_t h, std::uint64_t b, bool* yes) { return attrSet(h, b, "Y5_driver", yes); });
}
int32_t srv_SelectBlocksWithAlarm(uint16_t t, uint64_t id) { return blockFilter(t, id, hasMessages); }
int32_t srv_SelectBlocksWithAnyAlarm(uint16_t t, uint64_t id) { return blockFilter(t, id, hasAnyAlarm); }
// An SFC body is taken by its kind, without a look for alarms; the test is for blocks.
int32_t srv_SelectBlocksOrSfcsWithAnyAlarm(uint16_t t, uint64_t id) {
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(id, &k)) return filterAnswer(e, false);
  if (k == OK_SFC_BODY) return TMS_FILTER_TAKE;
  return blockFilter(t, id, hasAnyAlarm);
}
// Goes by the kind and not the marker, so a block with a non-zero marker is skipped here and by
// srv_SelectBlocks as well.
int32_t srv_FilterBlocks(uint16_t, uint64_t id) {
  std::uint16_t k = OK_NONE;
  std::uint32_t e = kindGet(id, &k);
  return filterAnswer(e, k != OK_BLOCK);
}
int32_t srv_FilterBlocksAndSfcs(uint16_t, uint64_t id) {
  std::uint16_t k = OK_NONE;
  std::uint32_t e = kindGet(id, &k);
  return filterAnswer(e, k != OK_BLOCK && k != OK_SFC_BODY);
}
int32_t srv_SelectGlobalVars(uint16_t, uint64_t id) {
  std::uint16_t k = OK_NONE;
  std::uint32_t e = kindGet(id, &k);
  return filterAnswer(e, k == OK_GLOBAL_VAR);
}
int32_t srv_FilterTextualRefs(uint16_t, uint64_t id) {
  // A textual reference is delivered as its connection, which holds its text
  // itself: there is no separate text object to pass over, and the readers
  // tell a textual reference by its connection type (9). Every existing
  // source is taken.
  std::uint16_t k = OK_NONE;
  std::uint32_t e = kindGet(id, &k);
  return filterAnswer(e, k != OK_NONE);
}

// Tells for one block whether srv_SelectParasWithY5_m_c takes a parameter of it. The finding goes
// to *selected and the return value reports errors, so it does not answer in the way of the
// filters.
uint64_t srv_SelectBlocksWithM_cParas(uint16_t t, uint64_t block, int32_t* selected) {
  MORRIN_INJECT("srv_SelectBlocksWithM_cParas", F_M_C_PARAS);
  if (!selected) return fail(TMS_BAD_ARGUMENT, F_M_C_PARAS);
  *selected = 0;
  if (kindOf(block) != OK_BLOCK) return fail(RES_NOT_BLOCK, F_M_C_PARAS);
  std::vector<std::uint64_t> paras;
  if (std::uint32_t e = childrenGet(t, LK_CONTENT, block, &paras)) return fail(e, F_M_C_PARAS);
  for (std::uint64_t p : paras) {
    std::int32_t a = srv_SelectParasWithY5_m_c(t, p);
    // Filter answers carry errors as negative numbers; negating gives fail the code back.
    if (a < 0) return fail(static_cast<std::uint32_t>(-a), F_M_C_PARAS);
    if (a == TMS_FILTER_TAKE) {
      *selected = 1;
      break;
    }
  }
  return 0;
}

// Class 1 goes to srv_AttrSet, class 2 to srv_ObjectUdaUpdate. Removing what is not there succeeds
// in both, so a removal can be repeated.
uint64_t srv_ObjectAttrUpdate(uint16_t t, uint64_t object, int32_t attrClass, const char* name, int32_t reserved,
                              const char* value, uint16_t length, int32_t remove) {
  MORRIN_INJECT("srv_ObjectAttrUpdate", F_ATTR_UPDATE);
  if (!name || (!remove && !value) || reserved != 0 || length == 0) return fail(TMS_BAD_ARGUMENT, F_ATTR_UPDATE);
  if (attrClass != 1 && attrClass != 2) return fail(RES_INVALID_VALUE, F_ATTR_UPDATE);
  // The NUL must lie within length: with length 4, "abc" is accepted and "abcd" refused. On
  // removal the value is not looked at, though length must still not be 0.
  if (!remove && strnlen(value, length) >= length) return fail(RES_INVALID_VALUE, F_ATTR_UPDATE);
  if (kindOf(object) == OK_NONE) return fail(RES_NOT_FOUND, F_ATTR_UPDATE);
  if (attrClass == 2) {
    std::uint64_t r = srv_ObjectUdaUpdate(t, object, name, remove ? "" : value, 0, remove ? 1 : 0);
    std::uint32_t e = eid(r);
    if (remove && e == SRV_UDA_NOT_FOUND) return 0;  // nothing to remove
    return e ? fail(e, F_ATTR_UPDATE) : 0;
  }
  std::uint32_t e = eid(srv_AttrSet(t, object, name, remove ? nullptr : value));
  if (remove && e == SRV_ATTR_ABSENT) return 0;
  return e ? fail(e, F_ATTR_UPDATE) : 0;
}

uint64_t srv_GlobalVarSfcRepresentationGet(uint16_t t, uint64_t variable, int32_t representation, char* text) {
  MORRIN_INJECT("srv_GlobalVarSfcRepresentationGet", F_SFC_REPR);
  if (!text) return fail(TMS_BAD_ARGUMENT, F_SFC_REPR);
  std::memset(text, 0, 50);
  if (kindOf(variable) != OK_GLOBAL_VAR) return fail(RES_WRONG_KIND, F_SFC_REPR);
  char symbol[52];
  std::uint32_t e = symbolOf(t, variable, symbol);
  if (e) return fail(e, F_SFC_REPR);
  std::string s = representation ? std::string("DB.") + symbol : std::string(symbol);
  // The caller's buffer holds 50 bytes, so a longer text is cut to 49 characters without an error;
  // after the prefix "DB." this leaves 46 for the symbol.
  std::snprintf(text, 50, "%s", s.c_str());
  return 0;
}

// Clears 50 bytes of address before the kind is checked, so the caller's buffer must be that long.
// A missing attribute is reported as 21, not as SRV_ATTR_ABSENT.
uint64_t srv_GlobalVarAddressGet(uint16_t t, uint64_t variable, int32_t reserved, char* address) {
  MORRIN_INJECT("srv_GlobalVarAddressGet", F_ADDRESS);
  if (!address || reserved != 0) return fail(TMS_BAD_ARGUMENT, F_ADDRESS);
  std::memset(address, 0, 50);
  if (kindOf(variable) != OK_GLOBAL_VAR) return fail(RES_WRONG_KIND, F_ADDRESS);
  std::uint32_t e = eid(srv_AttrTextGet(t, variable, "address", address, 50));
  if (e == SRV_ATTR_ABSENT) return fail(21, F_ADDRESS);
  return e ? fail(e, F_ADDRESS) : 0;
}

// Splits a symbol at its first dot into a fixed layout: the first part at byte 0, the second at
// 50, and a 32-bit incomplete flag at 100. "DB1.a.b" gives "DB1" and "a.b" with the flag 0.
uint64_t srv_GlobalVarNameDbElementExtract(uint16_t t, const char* symbol, void* output) {
  MORRIN_INJECT("srv_GlobalVarNameDbElementExtract", F_SPLIT);
  (void)t;
  if (!symbol || !output) return fail(TMS_BAD_ARGUMENT, F_SPLIT);
  auto* out = static_cast<char*>(output);
  std::memset(out, 0, SRV_SYMBOL_SPLIT_SIZE);
  // The flag is stored as 1 before the dot is looked for, so the failure without a dot leaves an
  // output that says incomplete.
  std::int32_t incomplete = 1;
  std::memcpy(out + 100, &incomplete, sizeof incomplete);
  const char* dot = std::strchr(symbol, '.');
  if (!dot) return fail(21, F_SPLIT);
  std::size_t first = static_cast<std::size_t>(dot - symbol);
  std::size_t second = std::strlen(dot + 1);
  // Longer parts are cut to 49 characters, and the zeros written at the start supply the NUL. The
  // cut does not raise the flag.
  std::memcpy(out, symbol, first < 49 ? first : 49);
  std::memcpy(out + 50, dot + 1, second < 49 ? second : 49);
  // An empty part on either side sets the flag but is no failure: ".x" returns 0 with the flag at
  // 1, so callers have to test it.
  incomplete = first == 0 || second == 0 ? 1 : 0;
  std::memcpy(out + 100, &incomplete, sizeof incomplete);
  return 0;
}

// The buffers must hold 257 and 513 bytes, as that many are cleared at the start. work gets the
// tag; text gets the tag again or, with textual set, the whole path.
uint64_t srv_ObjectTextualRefGet(uint16_t t, uint64_t para, char* work, int32_t textual, char* text, int32_t reserved) {
  MORRIN_INJECT("srv_ObjectTextualRefGet", F_TEXT_REF);
  if (!work || !text || reserved != 0) return fail(TMS_BAD_ARGUMENT, F_TEXT_REF);
  std::memset(work, 0, 257);
  std::memset(text, 0, 513);
  if (kindOf(para) == OK_IK_CONNECTION) {
    // The end stands for the parameter at its partner end in the other CPU.
    std::uint64_t partner = 0;
    if (std::uint32_t e = ikPartnerGet(t, para, &partner)) return fail(e, F_TEXT_REF);
    // An end without a partner is no failure: the call returns 0 and both texts stay empty.
    if (!partner) return 0;
    const void* r = nullptr;
    if (std::uint32_t f = readRec(t, para, OK_IK_CONNECTION, rec::ik_connection::kSize, &r)) return fail(f, F_TEXT_REF);
    std::uint64_t other = 0;
    std::uint8_t type = 0;
    // The record's sending mark decides which way to look: a sending end is asked for its sink,
    // another for its source.
    std::uint32_t g = rec::ik_connection::sending.get(r) ? connectionSinkGet(t, para, &other, &type)
                                                         : connectionSourceGet(t, para, &other, &type);
    if (g) return fail(g, F_TEXT_REF);
    if (!other) return 0;
    para = other;
  }
  if (kindOf(para) != OK_PARA) return fail(RES_NOT_PARA, F_TEXT_REF);
  char tag[SRV_TAG_SIZE] = {};
  if (std::uint32_t e = eid(srv_ObjectId_2_Tag(t, para, tag))) return fail(e, F_TEXT_REF);
  std::snprintf(work, 257, "%s", tag);
  if (!textual) {
    std::snprintf(text, 513, "%s", tag);
    return 0;
  }
  // The whole path: the chart body's path, '\', then the tag.
  char path[SRV_PATH_SIZE] = {};
  std::uint64_t pathObject = 0;
  if (std::uint32_t e = eid(srv_ObjectPathGet(t, para, path, &pathObject))) return fail(e, F_TEXT_REF);
  std::snprintf(text, 513, "%s", path);
  return 0;
}

// A return of 0 means that the name is free in the program of body. A name in use is a failure
// that still fills *group, with the id of the runtime group or of the task holding it; the code
// tells which.
uint64_t srv_ProcGroupNameCheck(uint16_t t, uint64_t body, const char* name, uint64_t* group) {
  MORRIN_INJECT("srv_ProcGroupNameCheck", F_GROUP_CHECK);
  if (!name || !group) return fail(TMS_BAD_ARGUMENT, F_GROUP_CHECK);
  *group = 0;
  std::uint64_t program = 0;
  if (std::uint32_t e = eid(dots_RepresentativeIdGet2(t, body, TMS_REPRESENTATIVE_PROGRAM, &program)))
    return fail(e, F_GROUP_CHECK);
  std::uint64_t found = 0;
  std::uint32_t e = eid(srv_ProcGroupIdGet(t, name, program, &found));
  if (e == 0) {
    *group = found;
    return fail(SRV_GROUP_NAME_TAKEN, F_GROUP_CHECK);
  }
  // These answers count as no such group and let the search go on to the tasks; after another
  // error the name could not be called free.
  if (!isNone(e) && e != RES_NOT_FOUND && e != 21) return fail(e, F_GROUP_CHECK);
  // A task of the program holding the name.
  e = eid(srv_AsTaskIdGet(t, name, program, &found));
  if (e == 0) {
    *group = found;
    return fail(SRV_GROUP_NAME_TASK, F_GROUP_CHECK);
  }
  if (isNone(e) || e == RES_NOT_FOUND || e == 21) return 0;
  return fail(e, F_GROUP_CHECK);
}

// Stamps the block with the present time or, with flag 0, takes the stamp away; taking away a
// missing one succeeds.
uint64_t srv_ModificationTimeForOSMappingSet(uint16_t t, uint64_t block, int32_t flag) {
  MORRIN_INJECT("srv_ModificationTimeForOSMappingSet", F_OS_MAPPING);
  if (kindOf(block) != OK_BLOCK) return fail(RES_NOT_BLOCK, F_OS_MAPPING);
  if (!flag) {
    std::uint32_t e = eid(srv_AttrSet(t, block, "osMappingModified", nullptr));
    return e && e != SRV_ATTR_ABSENT ? fail(e, F_OS_MAPPING) : 0;
  }
  unsigned char stamp[6] = {};
  if (std::uint32_t e = eid(tms_TimeStampGet(stamp))) return fail(e, F_OS_MAPPING);
  std::uint32_t high = 0;
  std::uint16_t low = 0;
  // The stamp is read as a 32-bit and a 16-bit number in the machine's byte order. On a
  // little-endian machine the bytes 01 00 00 00 02 00 become the text "1.2".
  std::memcpy(&high, stamp, 4);
  std::memcpy(&low, stamp + 4, 2);
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u", high, static_cast<unsigned>(low));
  std::uint32_t e = eid(srv_AttrSet(t, block, "osMappingModified", text));
  return e ? fail(e, F_OS_MAPPING) : 0;
}

// Answers six questions with 0 or 1: the element is fed by a connection (0) or feeds one (1), its
// root parameter is fed (2) or feeds (3), the element has an interface connection in either
// direction (4), and the connection feeding it is a textual reference (5). The findings are
// written together at the end, so after a failure the answers stay 0.
uint64_t srv_ParaConnectAssignCheck(uint16_t t, uint64_t element, int32_t reserved, int32_t answers[6],
                                    int32_t reserved2) {
  MORRIN_INJECT("srv_ParaConnectAssignCheck", F_ASSIGN_CHECK);
  if (!answers || reserved != 0 || reserved2 != 0) return fail(TMS_BAD_ARGUMENT, F_ASSIGN_CHECK);
  for (int i = 0; i < 6; ++i) answers[i] = 0;
  if (kindOf(element) != OK_PARA) return fail(RES_NOT_PARA, F_ASSIGN_CHECK);
  auto typeOfConnection = [&](std::uint64_t conn, std::uint8_t* type) -> std::uint32_t {
    const void* c = nullptr;
    // The type sits in the low seven bits, so a stored 0x89 counts as 9; unmasked, a set top bit
    // would defeat the comparisons below.
    if (std::uint32_t e = readRec(t, conn, OK_CONNECTION, rec::connection::kSize, &c)) return e;
    *type = rec::connection::connType.get(c) & 0x7F;
    return 0;
  };
  // Looks at the connection that ends at a parameter. Without one it returns 0 and leaves the
  // flags untouched, so they have to start as false.
  auto fed = [&](std::uint64_t para, bool* any, bool* textual, bool* assigned) -> std::uint32_t {
    std::uint64_t conn = 0;
    std::uint32_t e = eid(tms_InverseLinkGet(t, ILK_CONNECTION_SINK, para, &conn));
    if (e == TMS_INVERSE_NONE) return 0;
    if (e) return e;
    std::uint8_t type = 0;
    if (std::uint32_t te = typeOfConnection(conn, &type)) return te;
    *any = true;
    if (textual) *textual = type == SRV_CONN_TEXTUAL_REF;
    if (assigned && (type == SRV_CONN_INTERFACE || type == SRV_CONN_INTERFACE_2)) *assigned = true;
    return 0;
  };
  // Looks at the connections that start at a parameter. assigned is raised but not lowered, so the
  // finding of fed survives in the shared flag.
  auto feeds = [&](std::uint64_t para, bool* any, bool* assigned) -> std::uint32_t {
    std::vector<std::uint64_t> conns;
    if (std::uint32_t e = childrenGet(t, LK_CONNECTION, para, &conns)) return e;
    for (std::uint64_t conn : conns) {
      std::uint8_t type = 0;
      if (std::uint32_t e = typeOfConnection(conn, &type)) return e;
      // An SFC access does not count as feeding.
      if (type == SRV_CONN_SFC_ACCESS) continue;
      *any = true;
      if (assigned && (type == SRV_CONN_INTERFACE || type == SRV_CONN_INTERFACE_2)) *assigned = true;
    }
    return 0;
  };
  bool a0 = false, a1 = false, a2 = false, a3 = false, a4 = false, a5 = false;
  if (std::uint32_t e = fed(element, &a0, &a5, &a4)) return fail(e, F_ASSIGN_CHECK);
  if (std::uint32_t e = feeds(element, &a1, &a4)) return fail(e, F_ASSIGN_CHECK);
  std::uint64_t root = 0, owner = 0;
  if (std::uint32_t e = eid(srv_RootParaIdOfStructElemGet(t, element, &root, &owner))) return fail(e, F_ASSIGN_CHECK);
  // An element that is its own root would repeat answers 0 and 1, so 2 and 3 stay 0 for it.
  if (root && root != element) {
    if (std::uint32_t e = fed(root, &a2, nullptr, nullptr)) return fail(e, F_ASSIGN_CHECK);
    if (std::uint32_t e = feeds(root, &a3, nullptr)) return fail(e, F_ASSIGN_CHECK);
  }
  bool all[6] = {a0, a1, a2, a3, a4, a5};
  for (int i = 0; i < 6; ++i) answers[i] = all[i] ? 1 : 0;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
