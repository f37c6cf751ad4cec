// Names, authors and versions of objects; variable paths and data-management
// names.
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/core/names.h"
#include "morrin/core/versions.h"
#include "morrin/params/paras.h"
#include "morrin/charts/charts.h"
#include "morrin/charts/eleset.h"
#include "morrin/core/paths.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/core/block_keys.h"
#include "morrin/core/name_index.h"
#include "records/as_task.h"
#include "records/block.h"
#include "records/block_type.h"
#include "records/chart.h"
#include "records/cpu.h"
#include "records/ctrl_message.h"
#include "records/ctrl_module.h"
#include "records/ctrl_variable.h"
#include "records/enum_type.h"
#include "records/enum_value.h"
#include "records/equip_prop.h"
#include "records/equip_prop_type.h"
#include "records/family.h"
#include "records/hier_element.h"
#include "records/hier_node.h"
#include "records/jix_body.h"
#include "records/para.h"
#include "records/para_type.h"
#include "records/pool_entry.h"
#include "records/proc_group.h"
#include "records/program.h"
#include "records/project.h"
#include "records/scope.h"
#include "records/seq.h"
#include "records/seq_trigger.h"
#include "records/sfc_body.h"
#include "records/step.h"
#include "records/transition.h"
#include "records/unit.h"
#include "records/watch_list.h"

namespace talvex::morrin {
namespace {

// The ids run on from 0xE0C01, so the check is 0xE0C03, 0xE0C04 is left out and F_AUTHOR_GET is
// 0xE0C05. A new id belongs at the end, since one put in between shifts those after it.
enum : std::int32_t {
  F_VERSIONS_RENAME = 0xE0C01,
  F_COMPLETE_RENAME,
  F_VERSIONS_NAME_CHECK,
  // F_VERSIONS_NAME_CHECK + 1 is srv_BlockRename's (blocks/block_rename.cpp).
  F_AUTHOR_GET = F_VERSIONS_NAME_CHECK + 2,
  F_AUTHOR_SET,
  F_VERSION_GET,
  F_VERSION_SET,
  F_PARA_PATH,
  F_DM_NAME,
  F_RENAME_CHECK,
};

struct VersionsNameField {
  std::uint16_t kind;
  rec::Text field;
};
// An entry makes a kind's name readable through storedName and, unless renamePlan refuses the
// kind, changeable through rename. Parameters and global variables are absent because storedName
// finds their names by other ways.
constexpr VersionsNameField kVersionsNames[] = {
    {OK_PARA_TYPE, rec::para_type::name},
    {OK_HIER_NODE, rec::hier_node::name},
    {OK_AS_TASK, rec::as_task::name},
    {OK_CHART, rec::chart::name},
    {OK_FAMILY, rec::family::name},
    {OK_BLOCK_TYPE, rec::block_type::name},
    {OK_BLOCK, rec::block::name},
    {OK_TRANSITION, rec::transition::name},
    {OK_JIX_BODY, rec::jix_body::name},
    {OK_PROC_GROUP, rec::proc_group::name},
    {OK_SFC_BODY, rec::sfc_body::name},
    {OK_STEP, rec::step::name},
    {OK_PROGRAM, rec::program::name},
    {OK_PROJECT, rec::project::name},
    {OK_CPU, rec::cpu::name},
    {OK_SCOPE, rec::scope::name},
    {OK_HIER_ELEMENT, rec::hier_element::name},
    {OK_SEQ_TRIGGER, rec::seq_trigger::name},
    {OK_SEQ, rec::seq::name},
    {OK_GLOBAL_DECL_POOL, rec::pool_entry::name},
    {OK_ENUM_TYPE, rec::enum_type::name},
    {OK_UNIT, rec::unit::name},
    {OK_ENUM_VALUE, rec::enum_value::name},
    {OK_EQUIP_PROP_TYPE, rec::equip_prop_type::name},
    {OK_EQUIP_PROP, rec::equip_prop::name},
    {OK_WATCH_LIST, rec::watch_list::name},
    {OK_CTRL_MODULE, rec::ctrl_module::name},
    {OK_CTRL_VARIABLE, rec::ctrl_variable::name},
    {OK_MESSAGE, rec::ctrl_message::name},
};

// The pointer leads into the constant table and stays valid, so RenamePlan can keep it. Null means
// that the kind has no name field, which is an error for the callers except with a global
// variable.
const rec::Text* nameFieldOf(std::uint16_t kind) {
  for (const VersionsNameField& n : kVersionsNames)
    if (n.kind == kind) return &n.field;
  return nullptr;
}

// Kinds the name index keeps (name_index.h).
bool indexed(std::uint16_t kind) {
  // rename moves the index key of these kinds, and nameTakenGet asks the index instead of reading
  // siblings. Both must decide alike, or a name would be checked in one place and kept in another.
  switch (kind) {
    case OK_CPU: case OK_CHART: case OK_AS_TASK: case OK_PROC_GROUP: case OK_BLOCK_TYPE: case OK_GLOBAL_VAR:
    case OK_HIER_ELEMENT: case OK_ENUM_TYPE: case OK_UNIT: case OK_EQUIP_PROP_TYPE: case OK_EQUIP_PROP:
    case OK_CTRL_MODULE:
      return true;
    default:
      return false;
  }
}

// A copy of a function type under a subroutine (or under a copy) is not in
// the name index: its name must differ from its siblings' only.
bool unkeyedCopy(std::uint16_t kind, std::uint64_t container) {
  // Both sides must be control modules. Such a copy is compared with its siblings over
  // LK_CTRL_HIERARCHY, and rename leaves the index alone for it.
  return kind == OK_CTRL_MODULE && kindOf(container) == OK_CTRL_MODULE;
}

// The stored name of an object, or an error.
std::uint32_t storedName(std::uint16_t t, std::uint64_t id, std::string* name) {
  std::uint16_t kind = kindOf(id);
  if (kind == OK_NONE) return RES_NOT_FOUND;
  if (kind == OK_PARA) {
    // A parameter bears the name of its parameter type, so the search goes on with the id of that
    // type.
    const void* p = nullptr;
    if (std::uint32_t e = readRec(t, id, OK_PARA, rec::para::kSize, &p)) return e;
    return storedName(t, rec::para::paraTypeId.get(p), name);
  }
  if (kind == OK_GLOBAL_VAR) {  // a global variable's name is its symbol key
    char symbol[52] = {};
    if (std::uint32_t e = eid(srv_GlobalVarSymbolGet(t, id, symbol))) return e;
    // The length is bounded at 51 characters, one less than the buffer, so a symbol without a
    // closing zero cannot lead past its end.
    name->assign(symbol, strnlen(symbol, sizeof symbol - 1));
    return 0;
  }
  const rec::Text* f = nameFieldOf(kind);
  if (!f) return RES_NOT_SUPPORTED;
  const void* r = nullptr;
  // The size asked for ends with the name field, so one call serves the records of all kinds in
  // the table without knowing their full layouts.
  if (std::uint32_t e = readRec(t, id, kind, f->end(), &r)) return e;
  name->assign(f->raw(r), f->length(r));
  return 0;
}

// The container whose objects must bear different names: the owner of an
// indexed kind (the index brings it to its level), the parent over the link
// kind for the others.
std::uint32_t containerGet(std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::uint64_t* container) {
  *container = 0;
  // These four kinds are compared within the parent over their own link. nameTakenGet uses the
  // same link for three of them to list the siblings; a scope is looked up by srv_ObjectNameExist
  // instead.
  if (kind == OK_WATCH_LIST) return parentGet(t, LK_WATCH_ELEMENT, id, container);
  if (kind == OK_SEQ) return parentGet(t, LK_ELEMENT, id, container);
  if (kind == OK_SCOPE) return parentGet(t, LK_CPU_SCOPE, id, container);
  if (kind == OK_ENUM_VALUE) return parentGet(t, LK_ENUM_VALUE, id, container);
  return eid(tms_ObjectOwnerGet(t, id, container));
}

// Whether another object of the same kind in the container bears the name:
// 0 with the answer in *taken, or the error id of a failed read.
std::uint32_t nameTakenGet(std::uint16_t t, std::uint64_t id, std::uint16_t kind, std::uint64_t container,
                           const std::string& name, bool* taken) {
  *taken = false;
  // A scope is asked for here too, although indexed() does not list it; rename therefore moves no
  // index key for a scope.
  if ((indexed(kind) && !unkeyedCopy(kind, container)) || kind == OK_SCOPE) {
    std::uint64_t found = 0;
    std::uint32_t e = eid(srv_ObjectNameExist(t, name.c_str(), kind, container, &found));
    // The name found may be the object's own, which is no conflict: checking an object against its
    // present name must not report it as taken.
    if (e == SRV_NAME_EXISTS) *taken = found != id;
    else if (e != SRV_NAME_FREE && e != SRV_NAME_THIRD && e != 0) return e;
    return 0;
  }
  // The link over which siblings are listed. A kind that reaches the final 0, such as OK_STEP, is
  // answered as not taken without a search.
  std::uint16_t link = kind == OK_WATCH_LIST ? LK_WATCH_ELEMENT
                       : kind == OK_SEQ       ? LK_ELEMENT
                       : kind == OK_ENUM_VALUE ? LK_ENUM_VALUE
                       : unkeyedCopy(kind, container) ? LK_CTRL_HIERARCHY
                                               : 0;
  // Without a link or a container there are no siblings to compare with, so the name counts as
  // free.
  if (!link || !container) return 0;
  std::vector<std::uint64_t> siblings;
  if (std::uint32_t e = childrenGet(t, link, container, &siblings)) return e;
  for (std::uint64_t sibling : siblings) {
    if (sibling == id) continue;
    std::uint16_t k = OK_NONE;
    if (std::uint32_t e = kindGet(sibling, &k)) return e;
    // Objects of another kind under the same parent may bear the same name, so they are passed
    // over before their names are read.
    if (k != kind) continue;
    std::string other;
    if (std::uint32_t e = storedName(t, sibling, &other)) return e;
    // The comparison is exact, byte for byte, against the form that nameText gave the new name.
    if (other == name) {
      *taken = true;
      return 0;
    }
  }
  return 0;
}

// What a rename of id to text would do, without doing it: the name as it
// would be stored, the stored one and the container, or why it cannot be.
struct RenamePlan {
  std::uint16_t kind = OK_NONE;
  // Null for a global variable, whose name is kept outside its record.
  const rec::Text* field = nullptr;
  // Both names are kept because rename must take the old key out of the index before it adds the
  // new one.
  std::string name, old;
  std::uint64_t container = 0;
};
// The checks run from cheap to costly: kind, text, width, then the reads of the stored name, the
// container and the siblings. The first failure is the answer, and the plan is complete only when
// 0 is returned. rename and srv_ObjectCompleteRenameCheck share this function, so the check gives
// the same refusals as rename itself.
std::uint32_t renamePlan(std::uint16_t t, const char* text, std::uint64_t id, RenamePlan* plan) {
  std::uint16_t kind = kindOf(id);
  plan->kind = kind;
  if (kind == OK_NONE) return RES_NOT_FOUND;
  // Charts and blocks have their own rename functions, which the entry points below call where
  // they handle these kinds. What still arrives here, such as a block given to srv_ObjectRename,
  // is refused.
  if (kind == OK_CHART || kind == OK_CPU || kind == OK_BLOCK || kind == OK_PARA) return RES_NOT_SUPPORTED;
  // A global variable has no name field: its symbol key is renamed.
  const rec::Text* f = nameFieldOf(kind);
  plan->field = f;
  if (!f && kind != OK_GLOBAL_VAR) return RES_NOT_SUPPORTED;
  if (!text) return TMS_BAD_ARGUMENT;
  if (std::uint32_t e = nameRefusal(text, kind)) return e;
  plan->name = nameText(text, kind);
  // The width is compared after nameText, because the form to be stored is what must fit the
  // field. A global variable has no field and so no width to compare.
  if (f && plan->name.size() > f->width) return SRV_NAME_TOO_LONG;
  if (std::uint32_t e = storedName(t, id, &plan->old)) return e;
  if (std::uint32_t e = containerGet(t, id, kind, &plan->container)) return e;
  bool taken = false;
  if (std::uint32_t e = nameTakenGet(t, id, kind, plan->container, plan->name, &taken)) return e;
  if (taken) return SRV_NAME_IN_USE;
  return 0;
}

// Carries out a plan in up to three steps: index key, block keys, record. The callers run it
// inside a Nested and commit only when it returns 0, so a failure between the steps is not
// committed as a half-done rename.
std::uint32_t rename(std::uint16_t t, const char* text, std::uint64_t id) {
  RenamePlan plan;
  if (std::uint32_t e = renamePlan(t, text, id, &plan)) return e;
  const std::uint16_t kind = plan.kind;
  const rec::Text* f = plan.field;
  const std::string& name = plan.name;
  const std::string& old = plan.old;
  const std::uint64_t container = plan.container;
  // An unchanged name ends here, before a key or record is touched. The comparison uses the name
  // as nameText returned it, not the caller's raw text.
  if (name == old) return 0;
  if (indexed(kind) && !unkeyedCopy(kind, container)) {
    // The entry is addressed by container and old name, so it must be removed with the values read
    // by renamePlan; the new name would not find it.
    if (std::uint32_t e = nameIndexRemove(t, kind, container, old, id)) return e;
    if (std::uint32_t e = nameIndexAdd(t, kind, container, name, id)) return e;
  }
  if (kind == OK_BLOCK_TYPE) {
    // The type's blocks are keyed under it by its name.
    if (std::uint32_t e = blockKeysRename(t, id, old.c_str(), name.c_str())) return e;
  }
  // For a global variable the change of the index key above was the whole rename; there is no
  // field to write.
  if (!f) return 0;
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, id, kind, f->end(), &w)) return e;
  f->set(w, name.c_str());
  return 0;
}

// Author and version attributes.
constexpr const char* kAuthor = "author";
constexpr const char* kVersion = "version";
// One byte of each size is kept for the closing zero, so the longest text accepted by a set call
// still fits the buffer of the matching get call.
constexpr std::size_t kAuthorWidth = SRV_AUTHOR_SIZE - 1;
constexpr std::size_t kVersionWidth = SRV_VERSION_SIZE - 1;

// Reads an attribute into a buffer that is zeroed in full first. An object that never had the
// attribute is no error: the caller gets 0 and an empty text.
std::uint32_t attrText(std::uint16_t t, std::uint64_t id, const char* attr, char* text, std::size_t size) {
  std::memset(text, 0, size);
  std::uint32_t e = eid(srv_AttrTextGet(t, id, attr, text, size));
  if (e == SRV_ATTR_ABSENT) {
    // Zeroed again, so that an absent attribute gives an empty text whatever the read left in the
    // buffer.
    std::memset(text, 0, size);
    return 0;
  }
  return e;
}

// Joins the names of an object's chart, block and parameter into out.
std::uint32_t pathOf(std::uint16_t t, std::uint64_t id, char separator, bool withCpu, std::string* out) {
  // The path is built from the object upwards, by recursion on the object above it. Parameter IN
  // of block PID in chart TANK gives "TANK.PID.IN" with a point as separator, and withCpu puts the
  // name of the CPU and another separator in front.
  std::uint16_t kind = kindOf(id);
  std::string own;
  if (std::uint32_t e = storedName(t, id, &own)) return e;
  std::string prefix;
  std::uint64_t above = 0;
  if (kind == OK_PARA) {
    above = parentOf(t, LK_CONTENT, id);
    // A parameter can hang directly on a chart body. The body is replaced by its chart, because
    // the recursion below refuses body kinds.
    if (kindOf(above) == OK_JIX_BODY || kindOf(above) == OK_SFC_BODY) above = chartOf(t, above);
  } else if (kind == OK_BLOCK) {
    above = chartOf(t, parentOf(t, LK_CONTENT, id));
  } else if (kind == OK_CHART) {
    above = withCpu ? cpuOf(t, id) : 0;
  } else {
    return RES_NOT_SUPPORTED;
  }
  // With nothing above, the path begins with the object's own name. This is how the recursion ends
  // at a chart when withCpu is false.
  if (above) {
    // A CPU is the top of the path and is not a kind pathOf accepts, so its name is read directly.
    std::uint32_t e = kindOf(above) == OK_CPU ? storedName(t, above, &prefix) : pathOf(t, above, separator, withCpu, &prefix);
    if (e) return e;
    prefix += separator;
  }
  *out = prefix + own;
  return 0;
}

}  // namespace

// Makes storedName, which is local to this file, callable from other files.
std::uint32_t storedObjectName(std::uint16_t t, std::uint64_t id, std::string* name) { return storedName(t, id, name); }

extern "C" {

// Renames a single object in a nested transaction of its own, apart from a chart, which is handed
// on whole. The three integers have no effect.
uint64_t srv_ObjectRename(uint16_t t, const char* name, uint64_t object, int32_t a, int32_t b, int32_t c) {
  MORRIN_INJECT("srv_ObjectRename", F_VERSIONS_RENAME);
  (void)a, (void)b, (void)c;
  // A chart is renamed with its body and keys.
  if (kindOf(object) == OK_CHART) return srv_ChartWithReplicationCompleteRename(t, object, name);
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_VERSIONS_RENAME);
  // The work must run under n.t() and not under t, or the changes would lie outside the nested
  // transaction that is committed below. A failure returns before the commit.
  if (std::uint32_t e = rename(n.t(), name, object)) return fail(e, F_VERSIONS_RENAME);
  return fail(n.commit(), F_VERSIONS_RENAME);
}

// Differs from srv_ObjectRename in the kinds it hands on: a chart body leads to the rename of its
// chart and a block to srv_BlockRename. Other kinds take the same way through rename. The two
// integers have no effect.
uint64_t srv_ObjectCompleteRename(uint16_t t, const char* name, uint64_t object, int32_t a, int32_t b) {
  MORRIN_INJECT("srv_ObjectCompleteRename", F_COMPLETE_RENAME);
  (void)a, (void)b;
  std::uint16_t kind = kindOf(object);
  // These kinds leave the function before renamePlan could test the name, and the block branch
  // measures and copies it, so null is refused here.
  if ((kind == OK_JIX_BODY || kind == OK_SFC_BODY || kind == OK_BLOCK) && !name)
    return fail(TMS_BAD_ARGUMENT, F_COMPLETE_RENAME);
  if (kind == OK_JIX_BODY || kind == OK_SFC_BODY) {
    // A chart body carries its chart's name: the chart and body are renamed
    // together.
    std::uint64_t chart = 0;
    if (std::uint32_t e = chartGet(t, object, &chart)) return fail(e, F_COMPLETE_RENAME);
    if (!chart) return fail(RES_NOT_CHART, F_COMPLETE_RENAME);
    return srv_ChartWithReplicationCompleteRename(t, chart, name);
  }
  if (kind == OK_BLOCK) {
    // A block: renamed in its chart body, its old name named in the request.
    std::uint64_t body = 0;
    if (std::uint32_t e = parentGet(t, LK_CONTENT, object, &body)) return fail(e, F_COMPLETE_RENAME);
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, object, OK_BLOCK, rec::block::kSize, &r)) return fail(e, F_COMPLETE_RENAME);
    // strnlen looks at one character more than the field holds, which is enough to tell that a
    // name is too long without reading it to its end.
    if (strnlen(name, rec::block::name.width + 1) > rec::block::name.width) return fail(SRV_NAME_TOO_LONG, F_COMPLETE_RENAME);
    char request[SRV_BLOCK_RENAME_SIZE] = {};
    std::memcpy(request, name, std::strlen(name));
    // The request holds the new name from byte 0 and the old one from byte 17. It was zeroed at
    // the start, so a new name PUMP fills bytes 0 to 3 and is followed by zeros.
    rec::block::name.get(r, request + 17, 17);
    return srv_BlockRename(t, request, body, object);
  }
  Nested n(t);
  if (n.begun()) return fail(n.begun(), F_COMPLETE_RENAME);
  if (std::uint32_t e = rename(n.t(), name, object)) return fail(e, F_COMPLETE_RENAME);
  return fail(n.commit(), F_COMPLETE_RENAME);
}

// Runs the plan alone. As nothing is written, no nested transaction is opened, and the plan's
// names and container are dropped.
uint64_t srv_ObjectCompleteRenameCheck(uint16_t t, const char* name, uint64_t object) {
  MORRIN_INJECT("srv_ObjectCompleteRenameCheck", F_RENAME_CHECK);
  RenamePlan plan;
  return fail(renamePlan(t, name, object, &plan), F_RENAME_CHECK);
}

// Puts the name in its stored form and looks for a holder of it under owner. info must have room
// for SRV_NAME_CHECK_INFO bytes, which are zeroed before anything else is done with them.
uint64_t srv_ObjectNameCheck(uint16_t t, uint64_t owner, uint16_t kind, const char* name, void* info,
                             int32_t* generate) {
  MORRIN_INJECT("srv_ObjectNameCheck", F_VERSIONS_NAME_CHECK);
  if (!name || !info || !generate) return fail(TMS_BAD_ARGUMENT, F_VERSIONS_NAME_CHECK);
  std::memset(info, 0, SRV_NAME_CHECK_INFO);
  *generate = 0;
  std::string text = nameText(name, kind);
  // The name starts at byte 8, behind the place of an object id. Of the size, 9 bytes are taken
  // off: 8 for the id and one for the closing zero, so a longer name is cut.
  std::memcpy(static_cast<char*>(info) + 8, text.data(), std::min<std::size_t>(text.size(), SRV_NAME_CHECK_INFO - 9));
  // With an empty name there is nothing to look up. The call succeeds and only tells the caller
  // that a name has to be generated.
  if (text.empty()) {
    *generate = 1;
    return 0;
  }
  std::uint64_t found = 0;
  if (kind == OK_BLOCK) {
    char request[120] = {};
    // At most 16 characters go into the zeroed request, so a zero always follows them.
    std::memcpy(request, text.data(), std::min<std::size_t>(text.size(), 16));
    std::uint64_t r = srv_BlockJixExist(t, request, owner, &found);
    // SRV_NAME_IN_USE is the expected answer for a block name that exists and must not end the
    // call: found then goes on to the steps below.
    if (eid(r) && eid(r) != SRV_NAME_IN_USE) return r;
  } else {
    std::uint64_t r = srv_ObjectNameExist(t, text.c_str(), kind, owner, &found);
    if (eid(r) == SRV_NAME_FREE || eid(r) == SRV_NAME_THIRD) return 0;
    if (eid(r)) return r;
  }
  if (!found) return 0;
  // The id of the holder fills bytes 0 to 7, which the copy of the name left free.
  std::memcpy(info, &found, sizeof found);
  *generate = 1;
  return fail(SRV_NAME_IN_USE, F_VERSIONS_NAME_CHECK);
}

// text must have room for SRV_AUTHOR_SIZE bytes, as attrText zeroes all of them. An object without
// an author gives success and an empty text.
uint64_t srv_ObjectAuthorGet(uint16_t t, uint64_t object, char* text) {
  MORRIN_INJECT("srv_ObjectAuthorGet", F_AUTHOR_GET);
  if (!text) return fail(TMS_BAD_ARGUMENT, F_AUTHOR_GET);
  if (kindOf(object) == OK_NONE) return fail(RES_NOT_FOUND, F_AUTHOR_GET);
  return fail(attrText(t, object, kAuthor, text, SRV_AUTHOR_SIZE), F_AUTHOR_GET);
}

uint64_t srv_ObjectAuthorSet(uint16_t t, uint64_t object, const char* text) {
  MORRIN_INJECT("srv_ObjectAuthorSet", F_AUTHOR_SET);
  if (!text) return fail(TMS_BAD_ARGUMENT, F_AUTHOR_SET);
  if (kindOf(object) == OK_NONE) return fail(RES_NOT_FOUND, F_AUTHOR_SET);
  // A text that is too long is refused instead of being cut, and nothing is stored.
  if (strnlen(text, kAuthorWidth + 1) > kAuthorWidth) return fail(RES_INVALID_VALUE, F_AUTHOR_SET);
  return srv_AttrSet(t, object, kAuthor, text);
}

// A block type keeps its version in its record, other kinds keep it as an attribute.
// srv_ObjectVersionSet must make the same choice, or a version that was set would not be read
// back.
uint64_t srv_ObjectVersionGet(uint16_t t, uint64_t object, char* text) {
  MORRIN_INJECT("srv_ObjectVersionGet", F_VERSION_GET);
  if (!text) return fail(TMS_BAD_ARGUMENT, F_VERSION_GET);
  std::uint16_t kind = kindOf(object);
  if (kind == OK_NONE) return fail(RES_NOT_FOUND, F_VERSION_GET);
  if (kind == OK_BLOCK_TYPE) {
    // Zeroed before the read, so a failed read leaves an empty text as it does on the attribute
    // way.
    std::memset(text, 0, SRV_VERSION_SIZE);
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, object, OK_BLOCK_TYPE, rec::block_type::kSize, &r)) return fail(e, F_VERSION_GET);
    rec::block_type::version.get(r, text, SRV_VERSION_SIZE);
    return 0;
  }
  return fail(attrText(t, object, kVersion, text, SRV_VERSION_SIZE), F_VERSION_GET);
}

uint64_t srv_ObjectVersionSet(uint16_t t, uint64_t object, const char* text) {
  MORRIN_INJECT("srv_ObjectVersionSet", F_VERSION_SET);
  if (!text) return fail(TMS_BAD_ARGUMENT, F_VERSION_SET);
  std::uint16_t kind = kindOf(object);
  if (kind == OK_NONE) return fail(RES_NOT_FOUND, F_VERSION_SET);
  if (kind == OK_BLOCK_TYPE) {
    // Two limits apply: the width of the record field for a block type, and kVersionWidth for the
    // attribute of other kinds.
    if (strnlen(text, rec::block_type::version.width + 1) > rec::block_type::version.width)
      return fail(RES_INVALID_VALUE, F_VERSION_SET);
    void* w = nullptr;
    if (std::uint32_t e = writeRec(t, object, OK_BLOCK_TYPE, rec::block_type::kSize, &w)) return fail(e, F_VERSION_SET);
    rec::block_type::version.set(w, text);
    return 0;
  }
  if (strnlen(text, kVersionWidth + 1) > kVersionWidth) return fail(RES_INVALID_VALUE, F_VERSION_SET);
  return srv_AttrSet(t, object, kVersion, text);
}

// Gives chart\block.parameter for a parameter and type.member for a parameter type. path must have
// room for SRV_PATH_SIZE bytes. It is zeroed at the start and *pathObject set to 0, so after a
// failure both are empty.
uint64_t srv_ParaVarPathGet(uint16_t t, uint64_t para, char* path, uint64_t* pathObject) {
  MORRIN_INJECT("srv_ParaVarPathGet", F_PARA_PATH);
  if (!path) return fail(TMS_BAD_ARGUMENT, F_PARA_PATH);
  std::memset(path, 0, SRV_PATH_SIZE);
  if (pathObject) *pathObject = 0;
  std::string text, own;
  std::uint16_t kind = kindOf(para);
  if (kind == OK_PARA) {
    if (std::uint32_t e = pathOf(t, para, '.', false, &text)) return fail(e, F_PARA_PATH);
    // The chart's separator is a backslash, the block's a point.
    std::size_t lastPoint = text.rfind('.');
    // pathOf joined all names with points, and the second point from the end follows the chart. In
    // "TANK.PID.IN" the points are at 8 and 4, and the one at 4 is replaced, giving "TANK\PID.IN".
    // "TANK.IN", a parameter directly on a chart, has one point and stays as it is.
    std::size_t chartEnd = lastPoint == std::string::npos ? std::string::npos : text.rfind('.', lastPoint - 1);
    if (chartEnd != std::string::npos) text[chartEnd] = '\\';
  } else if (kind == OK_PARA_TYPE) {
    std::string type;
    // A parameter type belongs to a type and not to a chart, so the type's name takes the place of
    // the path.
    if (std::uint32_t e = storedName(t, parentOf(t, LK_TYPE_MEMBER, para), &type)) return fail(e, F_PARA_PATH);
    if (std::uint32_t e = storedName(t, para, &own)) return fail(e, F_PARA_PATH);
    text = type + "." + own;
  } else {
    return fail(RES_NOT_PARA, F_PARA_PATH);
  }
  // A text as long as the buffer is refused too: the copy writes no closing zero and relies on one
  // left over from the memset.
  if (text.size() >= SRV_PATH_SIZE) return fail(RES_INVALID_VALUE, F_PARA_PATH);
  std::memcpy(path, text.data(), text.size());
  if (pathObject) *pathObject = para;
  return 0;
}

// The path with the CPU in front, points throughout, such as "CPU1.TANK.PID.IN". name must have
// room for SRV_DM_NAME_SIZE bytes.
uint64_t srv_DMVarNameGet(uint16_t t, uint64_t object, char* name) {
  MORRIN_INJECT("srv_DMVarNameGet", F_DM_NAME);
  if (!name) return fail(TMS_BAD_ARGUMENT, F_DM_NAME);
  std::memset(name, 0, SRV_DM_NAME_SIZE);
  std::uint16_t kind = kindOf(object);
  if (kind == OK_NONE) return fail(RES_NOT_FOUND, F_DM_NAME);
  // pathOf would refuse the other kinds with an error. Here they count as objects without such a
  // name: the call succeeds and name stays empty.
  if (kind != OK_PARA && kind != OK_BLOCK && kind != OK_CHART) return 0;
  std::string text;
  if (std::uint32_t e = pathOf(t, object, '.', true, &text)) return fail(e, F_DM_NAME);
  if (text.size() >= SRV_DM_NAME_SIZE) return fail(RES_INVALID_VALUE, F_DM_NAME);
  std::memcpy(name, text.data(), text.size());
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
