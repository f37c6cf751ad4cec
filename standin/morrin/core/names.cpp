// Names: the name check, the name index (a key list per kind and container)
// and fixed-width texts.
#include "quassel.h"
#include "morrin/core/names.h"
#include "quassel/deleted.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "talvex/kinds.h"
#include "talvex/modes.h"
#include "talvex/results.h"

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/core/name_index.h"
#include "quassel/index.h"
#include "records/em_para_type.h"
#include "records/as_task.h"
#include "records/block.h"
#include "records/block_type.h"
#include "records/chart.h"
#include "records/cpu.h"
#include "records/ctrl_module.h"
#include "records/enum_type.h"
#include "records/enum_value.h"
#include "records/equip_prop.h"
#include "records/equip_prop_type.h"
#include "records/hier_element.h"
#include "records/hier_node.h"
#include "records/para_type.h"
#include "records/proc_group.h"
#include "records/scope.h"
#include "records/project.h"
#include "records/seq_trigger.h"
#include "records/step.h"
#include "records/transition.h"
#include "records/unit.h"
#include "records/watch_list.h"
#include "records/sfc_body.h"
#include "records/seq.h"
#include "records/program.h"
#include "records/para.h"
#include "records/jix_body.h"
#include "records/family.h"

namespace talvex::morrin {

namespace {

enum : std::int32_t { F_NAME_CHECK = 0xE0100, F_NAME_EXIST, F_EXPAND };

// Where the index keeps the names of a kind: the key kind and the level of the
// owner (the container itself, its project or its program).
enum class Scope { Container, Project, Program };
struct IndexRow {
  std::uint16_t kind;
  std::uint16_t keyKind;
  Scope scope;
};
constexpr IndexRow kIndex[] = {
    {OK_CPU, KK_CPU_NAME, Scope::Project},
    {OK_CHART, KK_CHART, Scope::Project},
    {OK_AS_TASK, KK_AS_TASK_NAME, Scope::Program},
    {OK_PROC_GROUP, KK_PROC_GROUP, Scope::Program},
    {OK_BLOCK_TYPE, KK_BLOCK_TYPE, Scope::Program},
    {OK_GLOBAL_VAR, KK_GLOBAL_VAR, Scope::Program},
    {OK_HIER_ELEMENT, KK_HIER_ELEMENT, Scope::Container},
    {OK_ENUM_TYPE, KK_ENUM_TYPE, Scope::Container},
    {OK_UNIT, KK_UNIT, Scope::Container},
    {OK_EQUIP_PROP_TYPE, KK_EQUIP_PROP_TYPE, Scope::Container},
    {OK_EQUIP_PROP, KK_EQUIP_PROP, Scope::Container},
    {OK_CTRL_MODULE, KK_CTRL_MODULE, Scope::Container},
};

struct WidthRow {
  std::uint16_t kind;
  std::size_t width;
};
constexpr WidthRow kWidths[] = {
    {OK_PROJECT, rec::project::name.width},
    {OK_CPU, rec::cpu::name.width},
    {OK_PROGRAM, rec::cpu::name.width},
    {OK_CHART, rec::chart::name.width},
    {OK_JIX_BODY, rec::chart::name.width},
    {OK_SFC_BODY, rec::chart::name.width},
    {OK_BLOCK, rec::block::name.width},
    {OK_AS_TASK, rec::as_task::name.width},
    {OK_PROC_GROUP, rec::proc_group::name.width},
    {OK_BLOCK_TYPE, rec::block_type::name.width},
    {OK_HIER_NODE, rec::hier_node::name.width},
    {OK_HIER_ELEMENT, rec::hier_element::name.width},
    {OK_ENUM_TYPE, rec::enum_type::name.width},
    {OK_UNIT, rec::unit::name.width},
    {OK_ENUM_VALUE, rec::enum_value::name.width},
    {OK_EQUIP_PROP_TYPE, rec::equip_prop_type::name.width},
    {OK_EQUIP_PROP, rec::equip_prop::name.width},
    {OK_CTRL_MODULE, rec::ctrl_module::name.width},
    {OK_STEP, rec::step::name.width},
    {OK_TRANSITION, rec::transition::name.width},
    {OK_SEQ_TRIGGER, rec::seq_trigger::name.width},
    {OK_EM_PARA_TYPE, rec::em_para_type::emText.width},
    {OK_SCOPE, rec::scope::name.width},
};
constexpr std::size_t kDefaultWidth = 24;

// Characters no name may hold besides the control characters: the path
// separators and the characters that separate or quote parts of references.
// A table by character, since every name check asks for each character.
constexpr std::array<bool, 256> kForbidden = [] {
  std::array<bool, 256> f{};
  for (int c = 0; c < 0x20; ++c) f[c] = true;
  f[0x7F] = true;
  for (char c : std::string_view("\\/.:\"*?<>|")) f[static_cast<unsigned char>(c)] = true;
  return f;
}();
bool forbidden(unsigned char c) { return kForbidden[c]; }

// srv_ObjectNameGet's function id, numbered among the selections' (client/selection.cpp).
constexpr std::int32_t F_OBJECT_NAME_GET = 0xE0805;

// Where a kind keeps its name in its record.
struct NameField {
  std::uint16_t kind;
  std::size_t size;
  rec::Text field;
};
constexpr NameField kNameFields[] = {
    {OK_BLOCK, rec::block::kSize, rec::block::name},
    {OK_CHART, rec::chart::kSize, rec::chart::name},
    {OK_HIER_NODE, rec::hier_node::kSize, rec::hier_node::name},
    {OK_HIER_ELEMENT, rec::hier_element::kSize, rec::hier_element::name},
    {OK_PROJECT, rec::project::kSize, rec::project::name},
    {OK_CPU, rec::cpu::kSize, rec::cpu::name},
    {OK_PROGRAM, rec::program::kSize, rec::program::name},
    {OK_JIX_BODY, rec::jix_body::kSize, rec::jix_body::name},
    {OK_SFC_BODY, rec::sfc_body::kSize, rec::sfc_body::name},
    {OK_AS_TASK, rec::as_task::kSize, rec::as_task::name},
    {OK_PARA_TYPE, rec::para_type::kSize, rec::para_type::name},
    {OK_BLOCK_TYPE, rec::block_type::kSize, rec::block_type::name},
    {OK_FAMILY, rec::family::kSize, rec::family::name},
    {OK_WATCH_LIST, rec::watch_list::kSize, rec::watch_list::name},
    {OK_STEP, rec::step::kSize, rec::step::name},
    {OK_TRANSITION, rec::transition::kSize, rec::transition::name},
    {OK_SEQ, rec::seq::kSize, rec::seq::name},
    {OK_SEQ_TRIGGER, rec::seq_trigger::kSize, rec::seq_trigger::name},
    {OK_CTRL_MODULE, rec::ctrl_module::kSize, rec::ctrl_module::name},
    {OK_EQUIP_PROP_TYPE, rec::equip_prop_type::kSize, rec::equip_prop_type::name},
    {OK_EQUIP_PROP, rec::equip_prop::kSize, rec::equip_prop::name},
    {OK_EM_PARA_TYPE, rec::em_para_type::kSize, rec::em_para_type::emText},
};

// The name the record of an object of the kind holds, into out (empty when
// none): a parameter bears its parameter type's name. Kinds without a name
// field read as empty. A failed read is answered.
std::uint32_t recordName(std::uint16_t t, std::uint64_t id, std::uint16_t kind, char (&out)[80]) {
  out[0] = 0;
  const void* r = nullptr;
  if (kind == OK_PARA) {
    if (std::uint32_t e = readRec(t, id, OK_PARA, rec::para::kSize, &r)) return e;
    id = rec::para::paraTypeId.get(r);
    kind = OK_PARA_TYPE;
  }
  for (const NameField& f : kNameFields) {
    if (f.kind != kind) continue;
    if (std::uint32_t e = readRec(t, id, kind, f.size, &r)) return e;
    f.field.get(r, out, sizeof out);
    return 0;
  }
  return 0;
}

}  // namespace

std::size_t nameWidth(std::uint16_t kind) {
  for (const WidthRow& r : kWidths)
    if (r.kind == kind) return r.width;
  return kDefaultWidth;
}

std::uint32_t nameRefusal(const char* name, std::uint16_t kind) {
  if (!name) return SRV_NAME_REFUSED;
  std::size_t width = nameWidth(kind);
  std::size_t n = strnlen(name, width + 1);
  if (n == 0) return SRV_NAME_REFUSED;
  if (n > width) return SRV_NAME_TOO_LONG;
  // A unit of measure is named as it is written ("m3/h", "1/min"): its names
  // take the slash; no path runs through a unit.
  for (std::size_t i = 0; i < n; ++i)
    if (forbidden(static_cast<unsigned char>(name[i])) && !(kind == OK_UNIT && name[i] == '/'))
      return SRV_NAME_REFUSED;
  if (name[0] == ' ' || name[n - 1] == ' ') return SRV_NAME_REFUSED_B;
  return 0;
}

std::string nameText(const char* name, std::uint16_t kind) {
  if (!name) return {};
  return std::string(name, strnlen(name, nameWidth(kind)));
}

namespace {
// The walk over the children that the index replaces; debug builds check
// every answer of the index against it.
std::uint64_t blockNamedByWalk(std::uint16_t t, std::uint64_t body, const std::string& name) {
  for (std::uint64_t child : childrenOf(t, LK_CONTENT, body)) {
    const void* r = nullptr;
    if (kindOf(child) == OK_BLOCK && readRec(t, child, OK_BLOCK, rec::block::kSize, &r) == 0 &&
        rec::block::name.equals(r, name.c_str()))
      return child;
  }
  return 0;
}

// The index of blocks by their names in their chart body. It keeps each
// block's virtual mark beside its name, so that a look-up that filters
// virtual blocks reads no record. Registered when the library loads, and
// kept in every image a project folder gets from then on, so that a folder
// opened to be built on first use finds a block by its name from the image
// without building the pages of the chart's every block.
int blockNameIndex() {
  static const int index = [] {
    const int i = quassel_idx_FieldIndex(OK_BLOCK, LK_CONTENT, static_cast<std::uint32_t>(rec::block::name.off),
                                         static_cast<std::uint32_t>(rec::block::name.width),
                                         static_cast<std::uint32_t>(rec::block::kSize), true,
                                         static_cast<std::uint32_t>(rec::block::marker.off));
    quassel_idx_FieldIndexKeep(i);
    return i;
  }();
  return index;
}
[[maybe_unused]] const int kBlockNameIndexAtLoad = blockNameIndex();
}  // namespace

std::uint64_t blockNamed(std::uint16_t t, std::uint64_t body, const std::string& name, int* marker) {
  const int index = blockNameIndex();
  if (marker) *marker = -1;
  std::uint64_t first = 0;
  std::size_t count = 0;
  std::uint64_t found = 0;
  std::uint8_t mark = 0;
  if (name.find('\0') != std::string::npos ||
      quassel_idx_FieldFind(t, index, body, name.data(), name.size(), &first, &count, &mark))
    found = blockNamedByWalk(t, body, name);  // no name the index can hold, or no read
  else if (count > 1)
    found = blockNamedByWalk(t, body, name);  // the first of several in link order
  else {
    found = first;
    if (marker && found) *marker = mark;
  }
#ifndef NDEBUG
  // The check walk's own failed reads (an injected fault) decide nothing.
  FailureScope checkScope;
  if (std::uint64_t walked = blockNamedByWalk(t, body, name); !checkScope.failure() && walked != found) {
    std::fprintf(stderr, "block index: %s in %llu gives %llu, the walk %llu\n", name.c_str(),
                 static_cast<unsigned long long>(body), static_cast<unsigned long long>(found),
                 static_cast<unsigned long long>(walked));
    std::abort();
  }
  // The mark the index gave is the record's.
  if (marker && *marker >= 0) {
    const void* r = nullptr;
    if (readRec(t, found, OK_BLOCK, rec::block::kSize, &r) == 0 && !checkScope.failure() &&
        rec::block::marker.get(r) != *marker) {
      std::fprintf(stderr, "block index: mark %d of %llu, the record %d\n", *marker,
                   static_cast<unsigned long long>(found), static_cast<int>(rec::block::marker.get(r)));
      std::abort();
    }
  }
#endif
  return found;
}

std::uint32_t nameKey(std::uint16_t t, std::uint16_t kind, std::uint64_t container, NameKey* key) {
  for (const IndexRow& r : kIndex) {
    if (r.kind != kind) continue;
    key->keyKind = r.keyKind;
    key->owner = container;
    if (r.scope == Scope::Container) return 0;
    std::int32_t level = r.scope == Scope::Project ? TMS_REPRESENTATIVE_PROJECT : TMS_REPRESENTATIVE_PROGRAM;
    return idOf(dots_RepresentativeIdGet2(t, container, level, &key->owner));
  }
  return RES_NOT_SUPPORTED;
}

std::uint32_t nameIndexAdd(std::uint16_t t, std::uint16_t kind, std::uint64_t container, const std::string& name,
                           std::uint64_t id) {
  NameKey k;
  if (std::uint32_t e = nameKey(t, kind, container, &k)) return e;
  return idOf(tms_KeySet(t, k.owner, k.keyKind, name.c_str(), id));
}

std::uint32_t nameIndexRemove(std::uint16_t t, std::uint16_t kind, std::uint64_t container, const std::string& name,
                              std::uint64_t id) {
  NameKey k;
  if (std::uint32_t e = nameKey(t, kind, container, &k)) return e;
  return idOf(tms_KeyDelete(t, k.owner, k.keyKind, name.c_str(), id));
}

extern "C" {

uint64_t srv_NameCheck(uint16_t t, const char* name, uint16_t kind, uint64_t object, int32_t a, int32_t b,
                       int32_t c) {
  MORRIN_INJECT("srv_NameCheck", F_NAME_CHECK);
  (void)t, (void)object, (void)a, (void)b, (void)c;
  return answer(nameRefusal(name, kind), F_NAME_CHECK);
}

uint64_t srv_ObjectNameExist(uint16_t t, const char* name, uint16_t kind, uint64_t container, uint64_t* found) {
  MORRIN_INJECT("srv_ObjectNameExist", F_NAME_EXIST);
  if (!found) return answer(TMS_BAD_ARGUMENT, F_NAME_EXIST);
  *found = 0;
  std::int32_t mode = 0;
  if (std::uint64_t r = tms_TransactionModeGet(t, &mode); idOf(r)) return r;
  if (nameRefusal(name, kind)) return answer(SRV_NAME_THIRD, F_NAME_EXIST);
  std::string text = nameText(name, kind);

  if (kind == OK_PROJECT) {
    // Projects are few and unique in the database: their records are the index.
    std::uint8_t cursor[8] = {};
    std::uint64_t id = 0;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t r = tms_ObjectsGet(t, mode, 0, OK_PROJECT, cursor, &id);
      if (idOf(r) == RES_NO_ITEM) return answer(SRV_NAME_FREE, F_NAME_EXIST);
      if (idOf(r)) return r;
      const void* p = nullptr;
      std::uint32_t size = 0;
      if (std::uint64_t e = tms_ObjectRead(t, id, &p); idOf(e)) return e;
      if (std::uint64_t e = tms_ObjectSizeGet(id, &size); idOf(e)) return e;
      if (size < rec::project::name.end()) continue;
      if (rec::project::name.equals(p, text.c_str())) {
        *found = id;
        return answer(SRV_NAME_EXISTS, F_NAME_EXIST);
      }
    }
  }

  if (kind == OK_BLOCK || kind == OK_PARA_TYPE) {
    // Blocks by their chart (or its body) and parameter types by their block
    // type: the names are those of the container's children.
    std::uint64_t parent = container;
    std::uint16_t parentKind = 0;
    if (std::uint64_t f = tms_LiveObjectTypeGet(parent, &parentKind); idOf(f) && idOf(f) != RES_NOT_FOUND) return f;
    if (kind == OK_BLOCK && parentKind == OK_CHART)
      if (std::uint64_t f = tms_InverseLinkGet(t, ILK_REPLICATION, container, &parent);
          idOf(f) && idOf(f) != TMS_INVERSE_NONE)
        return f;
    if (kind == OK_BLOCK) {
      *found = blockNamed(t, parent, text);
      return answer(*found ? SRV_NAME_EXISTS : SRV_NAME_FREE, F_NAME_EXIST);
    }
    std::uint16_t link = kind == OK_BLOCK ? LK_CONTENT : LK_TYPE_MEMBER;
    const rec::Text& field = kind == OK_BLOCK ? rec::block::name : rec::para_type::name;
    std::size_t size = kind == OK_BLOCK ? rec::block::kSize : rec::para_type::kSize;
    std::uint8_t cursor[16] = {};
    std::uint64_t child = 0;
    for (std::int32_t step = MODE_FIRST;; step = MODE_NEXT) {
      std::uint32_t e = idOf(tms_PcLinkNext(t, step, link, parent, cursor, &child));
      if (e == TMS_LINK_NONE) return answer(SRV_NAME_FREE, F_NAME_EXIST);
      if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return answer(e, F_NAME_EXIST);
      std::uint16_t childKind = 0;
      const void* r = nullptr;
      std::uint32_t have = 0;
      if (std::uint64_t f = tms_LiveObjectTypeGet(child, &childKind); idOf(f)) return f;
      if (childKind == kind) {
        if (std::uint64_t f = tms_ObjectRead(t, child, &r); idOf(f)) return f;
        if (std::uint64_t f = tms_ObjectSizeGet(child, &have); idOf(f)) return f;
      }
      if (childKind == kind && have >= size && field.equals(r, text.c_str())) {
        *found = child;
        return answer(SRV_NAME_EXISTS, F_NAME_EXIST);
      }
      if (e == TMS_LINK_LAST) return answer(SRV_NAME_FREE, F_NAME_EXIST);
    }
  }

  if (kind == OK_EM_PARA_TYPE) {
    // EM parameter types by their EM type: the names of its children.
    for (std::uint64_t child : childrenOf(t, LK_EM_PARA_TYPE, container)) {
      const void* r = nullptr;
      if (readRec(t, child, OK_EM_PARA_TYPE, rec::em_para_type::kSize, &r) == 0 &&
          rec::em_para_type::emText.equals(r, text.c_str())) {
        *found = child;
        return answer(SRV_NAME_EXISTS, F_NAME_EXIST);
      }
    }
    return answer(SRV_NAME_FREE, F_NAME_EXIST);
  }

  if (listNamed(kind)) return answer(listNameFind(t, kind, container, text, found), F_NAME_EXIST);

  NameKey k;
  if (std::uint32_t e = nameKey(t, kind, container, &k)) return answer(e, F_NAME_EXIST);
  std::uint64_t id = 0;
  std::uint64_t r = tms_KeyFind(t, k.owner, k.keyKind, text.c_str(), nullptr, &id);
  if (idOf(r) == TMS_KEY_NOT_FOUND) return answer(SRV_NAME_FREE, F_NAME_EXIST);
  if (idOf(r)) return r;
  *found = id;
  return answer(SRV_NAME_EXISTS, F_NAME_EXIST);
}

uint64_t srv_Expand(char* text, char fill, uint32_t width) {
  MORRIN_INJECT("srv_Expand", F_EXPAND);
  if (!text || width == 0) return answer(TMS_BAD_ARGUMENT, F_EXPAND);
  std::size_t n = strnlen(text, width - 1);
  std::memset(text + n, fill, width - 1 - n);
  text[width - 1] = '\0';
  return 0;
}

uint64_t srv_ObjectNameGet(uint16_t t, uint64_t object, char* name) {
  MORRIN_INJECT("srv_ObjectNameGet", F_OBJECT_NAME_GET);
  if (!name) return answer(TMS_BAD_ARGUMENT, F_OBJECT_NAME_GET);
  std::memset(name, 0, SRV_OBJECT_NAME_SIZE);
  // A failed read of the kind is the call's failure, never "not found".
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(object, &kind)) return answer(e, F_OBJECT_NAME_GET);
  if (kind == OK_NONE) return answer(RES_NOT_FOUND, F_OBJECT_NAME_GET);
  char text[80] = {};
  if (std::uint32_t e = recordName(t, object, kind, text)) return answer(e, F_OBJECT_NAME_GET);
  std::string n;
  if (!text[0] && (kind == OK_PROC_GROUP || kind == OK_BLOCK_TYPE || kind == OK_GLOBAL_VAR)) {
    // Objects named only by their key: the key text under their owner's list
    // (the three kinds those keys name; an unnamed step, say, has no key).
    std::uint8_t cursor[TMS_KEY_CURSOR] = {};
    char key[TMS_KEY_MAX + 1] = {};
    // A failed read of the owner or of a key step is the call's failure
    // (the store's word), never "no name".
    std::uint64_t owner = 0, id = 0;
    if (std::uint64_t r = tms_ObjectOwnerGet(t, object, &owner); eid(r)) return r;
    // An object of no owner is in no owner's key list.
    if (owner) {
      for (std::uint16_t kk : {static_cast<std::uint16_t>(KK_PROC_GROUP), static_cast<std::uint16_t>(KK_BLOCK_TYPE),
                               static_cast<std::uint16_t>(KK_GLOBAL_VAR)}) {
        for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
          const std::uint64_t r = tms_KeyNext(t, mode, owner, kk, "", cursor, key, &id);
          const std::uint32_t e = eid(r);
          if (e == TMS_KEY_END) break;
          if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return r;
          if (id == object) {
            n = key;
            break;
          }
          if (e == TMS_KEY_LAST) break;
        }
        if (!n.empty()) break;
      }
    }
  }
  const char* found = text[0] ? text : n.c_str();
  const std::size_t size = std::strlen(found);
  std::memcpy(name, found, size < SRV_OBJECT_NAME_SIZE - 1 ? size : SRV_OBJECT_NAME_SIZE - 1);
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
