// The trigger parameter of a named sequence: the BOOL element
// "SeqDatStruct.SeqTrig.SeqTrig<number>" of the sequence's SFC body or SFC
// type (and of each instance of that type), where the generator's sequence
// readers look for the trigger's place in the sequence's data block.
#include "quassel.h"
#include "morrin/core/value_types.h"
#include "morrin/core/para_names.h"

#include <string>
#include <vector>

#include "morrin/blocks/type_store.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/para.h"
#include "records/para_type.h"
#include "records/seq.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t { F_TRIGGER_PARA = 0xE1A00 };

namespace pt = rec::para_type;

std::uint64_t failTriggerPara(std::uint32_t e) { return answer(e, F_TRIGGER_PARA); }

constexpr const char* kOuter = "SeqDatStruct";
constexpr const char* kMiddle = "SeqTrig";

// The child of parent over link (a parameter or parameter type) whose type
// bears name, or 0.
std::uint32_t namedChild(std::uint16_t t, std::uint16_t link, std::uint64_t parent, const std::string& name,
                         std::uint64_t* found) {
  *found = 0;
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, link, parent, &children)) return e;
  for (std::uint64_t child : children) {
    const std::uint16_t k = kindOf(child);
    if (k != OK_PARA && k != OK_PARA_TYPE) continue;
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, child, k, k == OK_PARA ? rec::para::kSize : pt::kSize, &r)) return e;
    std::uint64_t type = child;
    if (k == OK_PARA) {
      type = rec::para::paraTypeId.get(r);
      if (std::uint32_t e = readRec(t, type, OK_PARA_TYPE, pt::kSize, &r)) return e;
    }
    if (pt::name.equals(r, name.c_str())) {
      *found = child;
      return 0;
    }
  }
  return 0;
}

// A parameter type that is an element of a structure: owned by owner, last
// under parent over LK_CONTENT (parent 0: under none).
std::uint32_t elementTypeMake(std::uint16_t t, std::uint64_t owner, std::uint64_t parent, const char* name,
                              std::uint16_t dataType, std::uint64_t* type) {
  if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_PARA_TYPE, pt::kSize, owner, type))) return e;
  if (parent)
    if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_CONTENT, *type, 0, parent, 0))) return e;
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, *type, OK_PARA_TYPE, pt::kSize, &w)) return e;
  pt::name.set(w, name);
  pt::direction.set(w, 1);
  pt::dataType.set(w, dataType);
  pt::iecValue.set(w, dataType == SRV_DT_BOOL ? "FALSE" : "");
  return 0;
}

// The parameter of a parameter type last under container over LK_CONTENT.
std::uint32_t paraMake(std::uint16_t t, std::uint64_t container, std::uint64_t type, std::uint64_t* para) {
  const void* tr = nullptr;
  if (std::uint32_t e = readRec(t, type, OK_PARA_TYPE, pt::kSize, &tr)) return e;
  char value[257] = {};
  pt::iecValue.get(tr, value, sizeof value);
  if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_PARA, rec::para::kSize, container, para))) return e;
  if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_CONTENT, *para, 0, container, 0))) return e;
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, *para, OK_PARA, rec::para::kSize, &w)) return e;
  rec::para::paraTypeId.set(w, type);
  rec::para::flags.set(w, 0x01);  // the value comes from its type
  rec::para::value.set(w, value);
  return 0;
}

// The parameter of type under container, made when it has none.
std::uint32_t paraOf(std::uint16_t t, std::uint64_t container, std::uint64_t type, const char* name,
                     std::uint64_t* para) {
  if (std::uint32_t e = namedChild(t, LK_CONTENT, container, name, para)) return e;
  if (*para) return 0;
  return paraMake(t, container, type, para);
}

// The three parameter types: SeqDatStruct and SeqTrig found or made, the leaf
// made. For an SFC type they are its own (SeqDatStruct a member of it); for
// an SFC body they are held by the body.
std::uint32_t typesMake(std::uint16_t t, std::uint64_t owner, const std::string& leaf, std::uint64_t types[3]) {
  const bool type = kindOf(owner) == OK_BLOCK_TYPE;
  std::uint64_t outer = 0;
  if (type) {
    if (std::uint32_t e = namedChild(t, LK_TYPE_MEMBER, owner, kOuter, &outer)) return e;
    if (!outer) {
      if (std::uint32_t e = paraTypeAdd(t, owner, kOuter, 1, SRV_DT_STRUCT, 0, "", 0, &outer)) return e;
      // The sequencer's data is no pin of the type's blocks.
      void* w = nullptr;
      if (std::uint32_t e = writeRec(t, outer, OK_PARA_TYPE, pt::kSize, &w)) return e;
      pt::visible.set(w, 0);
      if (std::uint32_t e = typeCountsUpdate(t, owner)) return e;
    }
  } else {
    std::uint64_t para = 0;
    if (std::uint32_t e = namedChild(t, LK_CONTENT, owner, kOuter, &para)) return e;
    if (para) {
      const void* r = nullptr;
      if (std::uint32_t e = readRec(t, para, OK_PARA, rec::para::kSize, &r)) return e;
      outer = rec::para::paraTypeId.get(r);
    } else if (std::uint32_t e = elementTypeMake(t, owner, 0, kOuter, SRV_DT_STRUCT, &outer)) {
      return e;
    }
  }
  std::uint64_t middle = 0;
  if (std::uint32_t e = namedChild(t, LK_CONTENT, outer, kMiddle, &middle)) return e;
  if (!middle)
    if (std::uint32_t e = elementTypeMake(t, outer, outer, kMiddle, SRV_DT_STRUCT, &middle)) return e;
  std::uint64_t last = 0;
  if (std::uint32_t e = elementTypeMake(t, middle, middle, leaf.c_str(), SRV_DT_BOOL, &last)) return e;
  types[0] = outer, types[1] = middle, types[2] = last;
  return 0;
}

// The parameters of the three types under a container (an SFC body or a
// block): the structures found or made, the leaf made.
std::uint32_t parasMake(std::uint16_t t, std::uint64_t container, const std::uint64_t types[3],
                        const std::string& leaf, std::uint64_t* para) {
  std::uint64_t outer = 0, middle = 0;
  if (std::uint32_t e = paraOf(t, container, types[0], kOuter, &outer)) return e;
  if (std::uint32_t e = paraOf(t, outer, types[1], kMiddle, &middle)) return e;
  std::uint64_t have = 0;
  if (std::uint32_t e = namedChild(t, LK_CONTENT, middle, leaf, &have)) return e;
  if (have) return SRV_NAME_IN_USE;
  return paraMake(t, middle, types[2], para);
}

// The blocks of a block type.
std::uint32_t sfcTriggerParaBlocksOf(std::uint16_t t, std::uint64_t type, std::vector<std::uint64_t>* blocks) {
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t block = 0;
    std::uint32_t e = eid(tms_KeyNext(t, mode, type, KK_BLOCK_OF_TYPE, nullptr, cursor, nullptr, &block));
    if (e == TMS_KEY_END) return 0;
    if (e != 0 && e != TMS_KEY_LAST) return e;
    if (kindOf(block) == OK_BLOCK) blocks->push_back(block);
    if (e == TMS_KEY_LAST) return 0;
  }
}

}  // namespace

extern "C" {

uint64_t srv_SeqTriggerParaCreate(uint16_t t, uint64_t sequence, uint64_t* para) {
  MORRIN_INJECT("srv_SeqTriggerParaCreate", F_TRIGGER_PARA);
  if (!para) return failTriggerPara(TMS_BAD_ARGUMENT);
  *para = 0;
  std::uint16_t k = OK_NONE;
  if (std::uint32_t e = kindGet(sequence, &k)) return failTriggerPara(e);
  if (k == OK_NONE) return failTriggerPara(RES_NOT_FOUND);
  if (k != OK_SEQ) return failTriggerPara(RES_NOT_SEQ);
  const void* s = nullptr;
  if (std::uint32_t e = readRec(t, sequence, OK_SEQ, rec::seq::kSize, &s)) return failTriggerPara(e);
  const std::string leaf = std::string(kMiddle) + std::to_string(rec::seq::number.get(s));
  std::uint64_t owner = 0;
  if (std::uint32_t e = parentGet(t, LK_ELEMENT, sequence, &owner)) return failTriggerPara(e);
  const std::uint16_t ownerKind = kindOf(owner);
  if (ownerKind != OK_SFC_BODY && ownerKind != OK_BLOCK_TYPE) return failTriggerPara(RES_WRONG_CONTAINER);
  // The owner holds the parameter already: nothing is made.
  std::uint64_t at = 0;
  std::string path = kOuter;
  path.append(".").append(kMiddle).append(".").append(leaf);
  std::uint32_t looked = eid(srv_ParaIdGet(t, path.c_str(), owner, 0, &at));
  if (looked == 0) return failTriggerPara(SRV_NAME_IN_USE);
  if (looked != SRV_NOT_FOUND) return failTriggerPara(looked);
  std::vector<std::uint64_t> instances;
  if (ownerKind == OK_BLOCK_TYPE)
    if (std::uint32_t e = sfcTriggerParaBlocksOf(t, owner, &instances)) return failTriggerPara(e);
  Nested n(t);
  if (n.begun()) return failTriggerPara(n.begun());
  std::uint64_t types[3] = {};
  if (std::uint32_t e = typesMake(n.t(), owner, leaf, types)) return failTriggerPara(e);
  std::uint64_t made = types[2];
  if (ownerKind == OK_SFC_BODY) {
    if (std::uint32_t e = parasMake(n.t(), owner, types, leaf, &made)) return failTriggerPara(e);
  } else {
    // The type's instances gain the parameter as well.
    for (std::uint64_t block : instances) {
      std::uint64_t unused = 0;
      if (std::uint32_t e = parasMake(n.t(), block, types, leaf, &unused)) return failTriggerPara(e);
    }
  }
  if (std::uint32_t e = n.commit()) return failTriggerPara(e);
  *para = made;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
