// Block types and parameter types written from the records of a type update,
// the blocks of a type adapted to it, and the services the type updates and
// identity checks ask.
#include "talvex/results.h"
#include "quassel.h"
#include "morrin/core/attributes.h"
#include "morrin/core/udas.h"
#include "morrin/core/value_types.h"
#include "morrin/blocks/blocks.h"
#include "morrin/blocks/families.h"
#include "morrin/blocks/type_update.h"
#include "morrin/blocks/types.h"
#include "morrin/blocks/typewrite.h"
#include "morrin/core/values.h"
#include "morrin/core/paths.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "morrin/core/control.h"
#include "morrin/core/inject.h"
#include "morrin/core/block_keys.h"
#include "morrin/core/model.h"
#include "morrin/core/name_index.h"
#include "morrin/client/selection_store.h"
#include "morrin/blocks/type_store.h"
#include "morrin/runtime/runseq_store.h"
#include "records/as_task.h"
#include "records/author_object.h"
#include "records/block.h"
#include "records/block_type.h"
#include "records/data_type.h"
#include "records/para.h"
#include "records/para_type.h"
#include "records/y5_fb.h"
#include "records/y5_ob.h"
#include "records/y5_sfb.h"

namespace talvex::morrin {
namespace {

// Each exported function passes its own code as the second argument of answer(), so an error can
// be traced to the function that gave it. The values count up from 0xE3C00 to 0xE3C0E and start
// again at 0xE3C10, so a new entry put in the middle renumbers the ones after it in that run.
enum : std::int32_t {
  F_PT_CREATE = 0xE3C00,
  F_PT_UPDATE,
  F_PT_ID,
  F_BT_UPDATE,
  F_PT_DELETE,
  F_TYPEWRITE_BLOCKS_UPDATE,
  F_EDC,
  F_ALARM_INPUTS,
  F_ALARM_STAMP_SET,
  F_PV_UDAS,
  F_SUPPLEMENT,
  F_OP_LEVEL,
  F_NUMBER,
  F_TASK_SET,
  F_TASK_LIST_UPDATE,
  F_PERIODIC = 0xE3C10,
  F_UDA_CHECK,
  F_UDA_EXIST,
  F_UDA_CHECK_V60,
  F_DT_USERS,
};

namespace bt = rec::block_type;
namespace pt = rec::para_type;
namespace bl = rec::block;

// The tasks a type update added: entries of newTasks holding a task id.
int newTaskCount(const BlocksUpdateRecord* record) {
  // An entry may hold more than the id, so just its first 8 bytes are copied out. memcpy is used
  // because the entry need not be aligned for a 64-bit read. Zero entries are skipped rather than
  // ending the count, so gaps are allowed.
  int n = 0;
  for (const auto& entry : record->newTasks) {
    std::uint64_t id = 0;
    std::memcpy(&id, entry, 8);
    if (id) ++n;
  }
  return n;
}

// Grows by one line after each successful commit in srv_BlockTypeBlocksUpdate and is emptied by
// morrin_ctl_TypeUpdateLogClear. A failed update leaves no line.
std::string g_log;  // srv_BlockTypeBlocksUpdate, one line per call

// Record fields are fixed-width and may be filled to the last byte without a terminator. strnlen
// stops at the first zero or at width, so a full 24-byte name yields 24 characters and nothing
// behind the field is read.
std::string typewriteFieldText(const char* field, std::size_t width) {
  return std::string(field, strnlen(field, width));
}

// Compares byte by byte. The cast to unsigned char is needed because tolower is undefined for
// negative char values, which bytes above 127 would give where char is signed.
bool equalsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Reads a numeric attribute and treats an absent one as 0 with success, so callers can't tell "not
// set" from "set to 0". Other errors are passed on.
std::uint32_t attrNumber(std::uint16_t t, std::uint64_t object, const char* name, std::int32_t* value) {
  *value = 0;
  std::uint32_t e = eid(srv_AttrGet(t, object, name, value));
  if (e == SRV_ATTR_ABSENT) {
    *value = 0;
    return 0;
  }
  return e;
}

// Attributes are stored as text, so the number goes out in decimal: 12 is written as "12".
std::uint32_t attrNumberSet(std::uint16_t t, std::uint64_t object, const char* name, std::int32_t value) {
  std::string text = std::to_string(value);
  return eid(srv_AttrSet(t, object, name, text.c_str()));
}

// A user-defined attribute's value ("" when the object has none).
std::uint32_t udaText(std::uint16_t t, std::uint64_t object, const char* name, std::string* value) {
  // One byte more than the longest value, and zero-filled, so the text stays terminated even at
  // full length.
  char buffer[SRV_UDA_VALUE_MAX + 1] = {};
  std::uint64_t id = 0;
  std::uint32_t e = eid(srv_UdaIdAndValueGet(t, object, name, &id, sizeof buffer, buffer, 0));
  // A missing attribute is an ordinary answer here, not a failure. Callers such as srv_PvUdasGet
  // supply their own default for the empty text.
  if (e == SRV_UDA_NOT_FOUND) {
    value->clear();
    return 0;
  }
  if (e) return e;
  *value = typewriteFieldText(buffer, SRV_UDA_VALUE_MAX);
  return 0;
}

// Gives 0 for a resource kind that is none of the four. srv_BlockTypeUpdate takes that 0 to mean
// that the controller mapping stays as it is.
std::uint16_t resourceObjectKind(std::int32_t resKind) {
  switch (resKind) {
    case SRV_RESOURCE_FB: return OK_Y5_FB;
    case SRV_RESOURCE_FC: return OK_Y5_FC;
    case SRV_RESOURCE_SFB: return OK_Y5_SFB;
    case SRV_RESOURCE_SFC: return OK_Y5_SFC;
    default: return 0;
  }
}

// Every entry of a key list under owner, in key order.
std::uint32_t keyedIds(std::uint16_t t, std::uint64_t owner, std::uint16_t keyKind, std::vector<std::uint64_t>* ids) {
  // The cursor carries the position from one tms_KeyNext call to the next, so it has to live
  // outside the loop and start zeroed.
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t id = 0;
    std::uint32_t e = eid(tms_KeyNext(t, mode, owner, keyKind, "", cursor, nullptr, &id));
    // Both codes deliver an id: TMS_KEY_ITEM says that more may follow, TMS_KEY_LAST that this was
    // the final one. Dropping the second test would lose the last entry of every list.
    if (e == TMS_KEY_ITEM || e == TMS_KEY_LAST) ids->push_back(id);
    if (e == TMS_KEY_ITEM) continue;
    // An empty list ends with a "none" code and counts as success, leaving ids as it was. Other
    // codes are real errors, and ids may then hold a part of the list.
    return e == TMS_KEY_LAST || isNone(e) ? 0 : e;
  }
}

// Reads the whole key list to answer yes or no. On an error any reflects just what was read so
// far, so the return code has to be checked first.
std::uint32_t hasBlocks(std::uint16_t t, std::uint64_t type, bool* any) {
  std::vector<std::uint64_t> blocks;
  std::uint32_t e = keyedIds(t, type, KK_BLOCK_OF_TYPE, &blocks);
  *any = !blocks.empty();
  return e;
}

// Blocks hang on their type through KK_BLOCK_OF_TYPE keys, so this finds them without walking the
// charts. Ids are appended to blocks; the vector is not cleared.
std::uint32_t blocksOf(std::uint16_t t, std::uint64_t type, std::vector<std::uint64_t>* blocks) {
  return keyedIds(t, type, KK_BLOCK_OF_TYPE, blocks);
}

// Writes what a set record and an address record give into a parameter type;
// changed tells whether anything the blocks see differs.
std::uint32_t applyParaType(std::uint16_t t, std::uint64_t id, const ParaTypeSetRecord* s,
                            const TypeAddressRecord* a, bool* changed) {
  // Shared by srv_ParaTypeCreate and srv_ParaTypeUpdate. It raises changed but never clears it, so
  // the caller sets it to false first and may already have raised it for a new name or data type.
  void* r = nullptr;
  if (std::uint32_t e = writeRec(t, id, OK_PARA_TYPE, pt::kSize, &r)) return e;
  std::uint8_t multi = s->flag173 ? 1 : 0;
  // Compares before it stores, since the old value is gone after the set. Each field written
  // through it counts as a change that the blocks see.
  auto setByte = [&](const rec::U8& f, std::uint8_t v) {
    if (f.get(r) != v) *changed = true;
    f.set(r, v);
  };
  setByte(pt::failSafeMark, s->failSafeInput ? 1 : 0);
  setByte(pt::paraFlag, s->flag170);
  setByte(pt::forceFlag, s->flag171);
  setByte(pt::multiPin, multi);
  setByte(pt::visible, s->flag176);
  // Pin count and pin byte have a meaning for multi-pin types alone, so they stay untouched
  // otherwise. A difference in them does not raise changed.
  if (multi) {
    pt::pinCount.set(r, s->pair[0]);
    pt::multiPinByte.set(r, s->pair[1]);
  }
  // Only a STRUCT refers to another data type. For other types the reference is written as 0, so a
  // parameter turned from STRUCT into something else does not keep its old link.
  std::uint64_t owner = s->dataType == SRV_DT_STRUCT ? s->memberOwner : 0;
  if (pt::structTypeId.get(r) != owner) *changed = true;
  pt::structTypeId.set(r, owner);
  std::int32_t old = 0;
  // Address and bit live in attributes, not in the record, so each old value is read before it is
  // overwritten. An absent attribute reads as 0, so writing 0 over a missing address does not
  // count as a change.
  if (std::uint32_t e = attrNumber(t, id, "Y5_address", &old)) return e;
  if (old != a->first) *changed = true;
  if (std::uint32_t e = attrNumberSet(t, id, "Y5_address", a->first)) return e;
  if (std::uint32_t e = attrNumber(t, id, "Y5_bit", &old)) return e;
  if (old != a->second) *changed = true;
  if (std::uint32_t e = attrNumberSet(t, id, "Y5_bit", a->second)) return e;
  // These last two attributes are written without a comparison, so a new value in either does not
  // make changed true.
  if (std::uint32_t e = attrNumberSet(t, id, "Y5_m_c", s->mc)) return e;
  return attrNumberSet(t, id, "Y5_dynamic", s->dynamic);
}

// Narrows the record's data type to the 16 bits that the stored field and the comparisons in
// srv_ParaTypeUpdate use.
std::uint16_t storedDataType(const ParaTypeSetRecord* s) {
  return static_cast<std::uint16_t>(s->dataType);
}

// Moves a member of owner after previous (owner: first); moved tells whether
// its place changed.
std::uint32_t placeAfter(std::uint16_t t, std::uint64_t owner, std::uint64_t id, std::uint64_t previous, bool* moved) {
  std::vector<std::uint64_t> members;
  if (std::uint32_t e = childrenGet(t, LK_TYPE_MEMBER, owner, &members)) return e;
  // before becomes the sibling directly in front of id, with 0 standing for first place. previous
  // uses a different mark for first place, the owner's own id, which is why the comparison further
  // down translates it.
  std::uint64_t before = 0;
  // The owner itself is a valid previous and is not among its own members, so it counts as found
  // from the start.
  bool found = previous == owner;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (members[i] == id) before = i ? members[i - 1] : 0;
    if (members[i] == previous) found = true;
  }
  // Checked before any link is cut, so a previous that is no member, or is id itself, leaves the
  // order as it was.
  if (!found || previous == id) return RES_INVALID_VALUE;
  // Already in place: nothing is written and moved stays false. With members A, B, C, placing B
  // after A finds before == A and returns here; placing C after A finds before == B and goes on.
  if (before == (previous == owner ? 0 : previous)) return 0;
  *moved = true;
  std::uint64_t oldParent = 0;
  // A member has one place under its owner, so the old link is removed before the new one is
  // inserted. The caller's transaction has to cover both, or a failure between them would leave
  // the member without an owner.
  if (std::uint32_t e = eid(tms_PcLinkDelete(t, LK_TYPE_MEMBER, id, &oldParent))) return e;
  return eid(tms_PcLinkInsert(t, LK_TYPE_MEMBER, id, previous, owner, 0));
}

// The members of a type up to and including last (the type: none).
std::uint32_t membersUpTo(std::uint16_t t, std::uint64_t type, std::uint64_t last, std::vector<std::uint64_t>* out) {
  // With members A, B, C and last == B the result is A, B. Giving the type itself as last yields
  // an empty list, which for srv_BlockTypeBlocksUpdate means that no parameter is kept.
  std::vector<std::uint64_t> members;
  if (std::uint32_t e = childrenGet(t, LK_TYPE_MEMBER, type, &members)) return e;
  if (last == type) return 0;
  for (std::uint64_t m : members) {
    out->push_back(m);
    if (m == last) return 0;
  }
  return RES_INVALID_VALUE;  // last is no member of the type
}

// One block made to follow its type.
std::uint32_t blockFollow(std::uint16_t t, std::uint64_t block, const std::vector<std::uint64_t>& types,
                          const SrvChangeIndex* index, std::string* line) {
  // Works in two passes. The first assigns the block's parameters to the wanted types and deletes
  // the rest; the second walks the types in order, creating, moving and revaluing parameters until
  // the block mirrors the list. Doing the deletions first means that the sibling order seen in the
  // second pass holds wanted parameters alone.
  std::vector<std::uint64_t> paras;
  if (std::uint32_t e = childrenGet(t, LK_CONTENT, block, &paras)) return e;
  // Parallel to types: keep[i] is the block's parameter for types[i], or 0 when the block has none
  // yet and the second pass must create it.
  std::vector<std::uint64_t> keep(types.size(), 0);
  for (std::uint64_t para : paras) {
    const void* p = nullptr;
    if (std::uint32_t e = readRec(t, para, OK_PARA, rec::para::kSize, &p)) return e;
    std::uint64_t type = rec::para::paraTypeId.get(p);
    bool placed = false;
    // A type's slot is taken once. A second parameter of the same type finds keep[i] filled, is
    // not placed, and is deleted like one whose type is gone.
    for (std::size_t i = 0; i < types.size(); ++i)
      if (types[i] == type && !keep[i]) {
        keep[i] = para;
        placed = true;
        break;
      }
    if (!placed) {
      // The block loses a parameter its type no longer has: the update's
      // message list tells of it.
      char pin[25] = "?";
      const void* op = nullptr;
      // The names serve the message alone, so a failed read is tolerated: the pin stays "?" when
      // its parameter type can no longer be read. Both names are read before the parameter is
      // deleted.
      if (readRec(t, type, OK_PARA_TYPE, pt::kSize, &op) == 0) pt::name.get(op, pin, sizeof pin);
      char blockName[17] = {};
      const void* br = nullptr;
      if (readRec(t, block, OK_BLOCK, rec::block::kSize, &br) == 0) rec::block::name.get(br, blockName, sizeof blockName);
      if (std::uint32_t e = deleteParaTree(t, para)) return e;
      messageNote(block, std::string(blockName) + "." + pin + ": no longer a parameter of its type");
    }
  }
  // The parameter handled last, after which the next one belongs. 0 means that none has been
  // placed yet, and the link calls then get the block itself to ask for first place.
  std::uint64_t previous = 0;
  for (std::size_t i = 0; i < types.size(); ++i) {
    const void* tr = nullptr;
    if (std::uint32_t e = readRec(t, types[i], OK_PARA_TYPE, pt::kSize, &tr)) return e;
    char typeValue[257];
    // The type's current value, used as the start value of a new parameter and as the replacement
    // for an outdated one.
    pt::iecValue.get(tr, typeValue, sizeof typeValue);
    std::uint64_t para = keep[i];
    if (!para) {
      // A new object belongs to the block but has no place in its content until it is linked. It
      // then gets the type's present value, so the change records need not be asked about it.
      if (std::uint32_t e = eid(tms_ObjectCreate(t, OK_PARA, rec::para::kSize, block, &para))) return e;
      if (std::uint32_t e = eid(tms_PcLinkInsert(t, LK_CONTENT, para, previous ? previous : block, block, 0)))
        return e;
      void* w = nullptr;
      if (std::uint32_t e = writeRec(t, para, OK_PARA, rec::para::kSize, &w)) return e;
      rec::para::paraTypeId.set(w, types[i]);
      rec::para::flags.set(w, 0);
      rec::para::value.set(w, typeValue);
      *line += " +" + std::to_string(types[i]);
    } else {
      std::uint64_t before = 0;
      // Asks for the actual left neighbour at this moment, because earlier rounds may have moved
      // things. Having none is normal for the first parameter and becomes 0, the same mark that
      // previous uses.
      std::uint32_t e = eid(tmsPrevSibling(t, LK_CONTENT, para, &before));
      if (e && !isNone(e)) return e;
      if (e) before = 0;
      // Moves just what stands wrong. For types A, B and a block holding B, A: A has B before it
      // and is moved to the front; B then has A before it and stays.
      if (before != previous) {
        std::uint64_t oldParent = 0;
        if ((e = eid(tms_PcLinkDelete(t, LK_CONTENT, para, &oldParent)))) return e;
        if ((e = eid(tms_PcLinkInsert(t, LK_CONTENT, para, previous ? previous : block, block, 0)))) return e;
      }
      // The index is optional. Without it, existing parameters keep their values and just their
      // set and order are brought in line.
      if (index && index->find) {
        TypeChangeRecord change;
        // Zeroed so that no field holds a stray value if find fills the record only in part or not
        // at all.
        std::memset(&change, 0, sizeof change);
        std::int32_t found = 0;
        if (std::uint32_t f = eid(index->find(index, types[i], &change, &found))) return f;
        if (found && (change.typeIncompatible || change.valueChanged)) {
          void* w = nullptr;
          if ((e = writeRec(t, para, OK_PARA, rec::para::kSize, &w))) return e;
          char current[257];
          rec::para::value.get(w, current, sizeof current);
          // An incompatible type forces the type's value. Otherwise a parameter takes the new
          // value just when it still holds the old one. If the type goes from "5" to "10", a block
          // with "5" gets "10", while a block where someone set "7" keeps "7".
          if (change.typeIncompatible || std::strncmp(current, change.oldValue, 256) == 0) {
            rec::para::value.set(w, typeValue);
            *line += " =" + std::to_string(types[i]);
          }
        }
      }
    }
    previous = para;
  }
  // The block's pin geometry follows its parameters.
  std::uint16_t counts[7] = {};
  // Counted after all parameters are created, removed and ordered, inside the same transaction, so
  // the numbers describe the finished block. Just entries 4 to 6 are stored.
  if (std::uint32_t e = eid(srv_BlockIoCount(t, block, counts))) return e;
  std::uint8_t len1 = 0, len2 = 0;
  if (std::uint32_t e = eid(srv_ParaTypeLenGet(t, block, &len1, &len2))) return e;
  void* w = nullptr;
  if (std::uint32_t e = writeRec(t, block, OK_BLOCK, bl::kSize, &w)) return e;
  bl::geomA1.set(w, counts[4]);
  bl::geomA2.set(w, counts[5]);
  bl::geomA3.set(w, counts[6]);
  // The two lengths are stored twice, in the geometry fields and in the paraTypeLen fields. Both
  // pairs must be kept equal when either is changed.
  bl::geomB1.set(w, len1);
  bl::geomB2.set(w, len2);
  bl::paraTypeLen1.set(w, len1);
  bl::paraTypeLen2.set(w, len2);
  return 0;
}

std::uint32_t taskByName(std::uint16_t t, std::uint64_t program, const std::string& name, std::uint64_t* task) {
  *task = 0;
  // The plain task name has precedence. Just SRV_NOT_FOUND leads on to the OB form; any other
  // error ends the search, so a read failure isn't reported as a missing task.
  std::uint32_t e = eid(srv_AsTaskIdGet(t, name.c_str(), program, task));
  if (e == 0) return 0;
  if (e != SRV_NOT_FOUND) return e;
  // "OB<n>": the task mapped onto OB n.
  std::uint16_t number = 0;
  // The prefix is matched without regard to case and the rest must be digits, so "OB35" and "ob35"
  // both give 35, while "OB35x" ends as not found.
  if (eid(srv_NumberFromNameExtract(t, name.c_str(), "OB", &number))) return SRV_NOT_FOUND;
  std::vector<std::uint64_t> tasks;
  if (std::uint32_t f = childrenGet(t, LK_RUN_SEQ, program, &tasks)) return f;
  for (std::uint64_t candidate : tasks) {
    // The run sequence may hold objects of other kinds, so each child is checked before its
    // resources are searched for an OB with the number. The first match wins.
    if (kindOf(candidate) != OK_AS_TASK) continue;
    for (std::uint64_t ob : childrenOf(t, LK_RESOURCE_OWNER, candidate)) {
      const void* r = nullptr;
      if (kindOf(ob) == OK_Y5_OB && readRec(t, ob, OK_Y5_OB, rec::y5_ob::kSize, &r) == 0 &&
          rec::y5_ob::number.get(r) == number) {
        *task = candidate;
        return 0;
      }
    }
  }
  return SRV_NOT_FOUND;
}

// The user-defined attributes an identity check compares, by name.
constexpr const char* kKeptUdas[] = {"Y5_blockview", "Y5_m_c",    "Y5_tasklist", "Y5_param",
                                     "Y5_link",      "Y5_visible", "Y5_dynamic", "Y5_a_type"};
// Differences in these three attributes weigh 2 instead of 1 in compareRun and
// srv_Y5BlockParaTypeUdaExistCheck. They are the same three that srv_PvUdasGet reads.
bool isPvText(const std::string& name) { return name == "Y5_event" || name == "Y5_qc" || name == "Y5_ts"; }

// Collects the name and value pairs of an object, leaving out the names in kKeptUdas. Object 0 has
// none and succeeds, so callers can pass "no stored counterpart" without a check of their own.
std::uint32_t comparedUdas(std::uint16_t t, std::uint64_t object, std::vector<std::pair<std::string, std::string>>* out) {
  if (!object) return 0;
  // Holds the iterator's position between srv_UdasGet calls, so it is zeroed once and then left
  // alone.
  std::uint8_t state[SRV_UDA_ITER_STATE] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t id = 0;
    char name[SRV_UDA_NAME_MAX + 1] = {};
    char value[SRV_UDA_VALUE_MAX + 1] = {};
    std::uint32_t e = eid(srv_UdasGet(t, mode, object, 0, 0, state, &id, sizeof name, name, sizeof value, value));
    // 36 ends the walk with nothing delivered. 166 also ends it but does deliver an entry, so that
    // code is acted on only after the entry has been added.
    if (e == 36) return 0;
    if (e != 0 && e != 166) return e;
    bool kept = false;
    // A name in kKeptUdas is dropped here, so its stored value has no influence on the result,
    // whether it differs or not.
    for (const char* k : kKeptUdas) kept = kept || std::strcmp(k, name) == 0;
    if (!kept) out->emplace_back(name, value);
    if (e == 166) return 0;
  }
}

// Compares an object's stored attributes with the run of TEK_UDA entries that begins at first. It
// is a template because two entry layouts are used; both need kind, name and next, and the value
// at the same offset.
template <typename Entry>
std::uint32_t compareRun(std::uint16_t t, std::uint64_t object, const Entry* first, std::int32_t* state,
                         const Entry** after) {
  std::vector<std::pair<std::string, std::string>> stored, listed;
  if (std::uint32_t e = comparedUdas(t, object, &stored)) return e;
  const Entry* e = first;
  // The run ends at the first entry of another kind or at the end of the list. The count limit
  // stops the walk even if the links never reach an end.
  for (std::uint32_t n = 0; e && e->kind == TEK_UDA && n < TYP_LIST_MAX; e = e->next, ++n)
    listed.emplace_back(typewriteFieldText(e->name, 24),
                        typewriteFieldText(reinterpret_cast<const char*>(e) + TYP_UDA_VALUE_OFFSET, TYP_UDA_VALUE_MAX));
  // Hands back the first entry behind the run, or null at the end of the list, so the caller can
  // go on from there without walking the attributes again.
  if (after) *after = e;
  std::int32_t severity = 0;
  // Keeps the highest severity seen. One differing "Y5_event" makes the whole result 2, whatever
  // other names differ.
  auto raise = [&](const std::string& name) { severity = std::max(severity, isPvText(name) ? 2 : 1); };
  // Checked in both directions: this loop finds stored attributes that are missing or different in
  // the list, the next one finds listed attributes that are missing or different in the store.
  // Order plays no part.
  for (const auto& s : stored) {
    bool same = false;
    for (const auto& l : listed) same = same || (l.first == s.first && l.second == s.second);
    if (!same) raise(s.first);
  }
  for (const auto& l : listed) {
    bool same = false;
    for (const auto& s : stored) same = same || (l.first == s.first && l.second == s.second);
    if (!same) raise(l.first);
  }
  // state is only ever raised, so a caller can carry one state through many checks and get the
  // worst result. It must be set before the first check: with state 2 a mere 1 changes nothing.
  if (state) {
    if (severity == 2 && *state < 2) *state = 2;
    if (severity == 1 && *state == 0) *state = 1;
  }
  return 0;
}

}  // namespace

extern "C" {

// The pointer leads into g_log itself, so it is good only until the next update appends a line or
// the log is cleared. Copy the text if it has to last longer.
const char* morrin_ctl_TypeUpdateLog(void) { return g_log.c_str(); }
void morrin_ctl_TypeUpdateLogClear(void) { g_log.clear(); }

uint64_t srv_ParaTypeCreate(uint16_t t, uint64_t owner, const ParaTypeSetRecord* record,
                            const TypeAddressRecord* address, uint64_t previous, uint64_t* paraType) {
  MORRIN_INJECT("srv_ParaTypeCreate", F_PT_CREATE);
  if (!record || !address || !paraType) return answer(TMS_BAD_ARGUMENT, F_PT_CREATE);
  // Refusals that need no write come before the transaction is opened. The parameter type is then
  // added, given the remaining fields by applyParaType, and counted in its owner, all under one
  // transaction.
  std::string name = typewriteFieldText(record->name, sizeof record->name);
  std::uint16_t dataType = storedDataType(record);
  // A negative subType means no length here and becomes 0, since the cast to 16 bits would
  // otherwise turn -1 into 65535.
  std::uint16_t length = static_cast<std::uint16_t>(record->subType < 0 ? 0 : record->subType);
  // A member of a STRUCT data type may have no direction (class 0).
  bool member = kindOf(owner) == OK_STRUCT_TYPE;
  // The lower bound depends on the owner: class 0 passes for a member of a STRUCT data type and is
  // refused for a block type. 3 is the upper bound for both.
  if (record->paraClass < (member ? 0 : 1) || record->paraClass > 3) return answer(RES_INVALID_VALUE, F_PT_CREATE);
  // A STRUCT names its data type here, or gets it linked after creation (0).
  if (dataType == SRV_DT_STRUCT && record->memberOwner && kindOf(record->memberOwner) != OK_STRUCT_TYPE)
    return answer(RES_INVALID_VALUE, F_PT_CREATE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_PT_CREATE);
  std::uint64_t id = 0;
  if (std::uint32_t e = paraTypeAdd(n.t(), owner, name.c_str(), static_cast<std::uint8_t>(record->paraClass), dataType,
                                    length, nullptr, previous, &id, true))
    return answer(e, F_PT_CREATE);
  // applyParaType requires the flag, but its result is not used: a parameter type that has just
  // been created is new in any case.
  bool changed = false;
  if (std::uint32_t e = applyParaType(n.t(), id, record, address, &changed)) return answer(e, F_PT_CREATE);
  // The block type keeps counts derived from its members, so they are renewed after the member
  // exists. A STRUCT data type is not given to typeCountsUpdate.
  if (kindOf(owner) == OK_BLOCK_TYPE)
    if (std::uint32_t e = typeCountsUpdate(n.t(), owner)) return answer(e, F_PT_CREATE);
  // The id is handed out after the commit alone, so a failed creation leaves the caller's variable
  // as it was.
  if (std::uint32_t e = n.commit()) return answer(e, F_PT_CREATE);
  *paraType = id;
  return 0;
}

uint64_t srv_ParaTypeUpdate(uint16_t t, uint64_t paraType, const ParaTypeSetRecord* record,
                            const TypeAddressRecord* address, uint64_t previous, int32_t a, int32_t b) {
  MORRIN_INJECT("srv_ParaTypeUpdate", F_PT_UPDATE);
  (void)b;
  if (!record || !address) return answer(TMS_BAD_ARGUMENT, F_PT_UPDATE);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, paraType, OK_PARA_TYPE, pt::kSize, &r)) return answer(e, F_PT_UPDATE);
  // A STRUCT without a data type named keeps the one it has.
  ParaTypeSetRecord keptStruct;
  // The caller's record is const, so the stored data type is filled into a local copy and record
  // is pointed at that. The copy is declared outside this block because record is used to the end
  // of the function.
  if (record->dataType == SRV_DT_STRUCT && record->memberOwner == 0) {
    keptStruct = *record;
    keptStruct.memberOwner = pt::structTypeId.get(r);
    record = &keptStruct;
  }
  // Whether a parameter type is multi-pin is settled at creation. The flag must match the stored
  // one, or the update is refused before anything is written.
  if (pt::multiPin.get(r) != (record->flag173 ? 1 : 0)) return answer(SRV_MULTI_PIN_FIXED, F_PT_UPDATE);
  if (record->paraClass < 1 || record->paraClass > 3) return answer(RES_INVALID_VALUE, F_PT_UPDATE);
  std::uint16_t dataType = storedDataType(record);
  // Tested after the stored reference has been filled in, so a STRUCT is refused here just when
  // neither the record nor the stored type names a valid data type.
  if (dataType == SRV_DT_STRUCT && kindOf(record->memberOwner) != OK_STRUCT_TYPE)
    return answer(RES_INVALID_VALUE, F_PT_UPDATE);
  std::uint64_t owner = parentOf(t, LK_TYPE_MEMBER, paraType);
  std::string name = typewriteFieldText(record->name, sizeof record->name);
  char oldName[25];
  pt::name.get(r, oldName, sizeof oldName);
  bool changed = false;
  if (name != oldName) {
    if (name.empty()) return answer(SRV_NAME_REFUSED, F_PT_UPDATE);
    std::uint64_t other = 0;
    // The lookup ignores case, so changing "Start" to "START" finds the parameter type itself. The
    // comparison with paraType lets that through and refuses only a name that another member
    // holds.
    if (eid(srv_ParaTypeIdGet(t, name.c_str(), owner, 0, 0, &other, 0)) == 0 && other != paraType)
      return answer(SRV_NAME_IN_USE, F_PT_UPDATE);
    changed = true;
  }
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_PT_UPDATE);
  void* w = nullptr;
  // The old name, owner and multi-pin flag were taken from the read pointer beforehand. From here
  // on the record is reached through w.
  if (std::uint32_t e = writeRec(n.t(), paraType, OK_PARA_TYPE, pt::kSize, &w)) return answer(e, F_PT_UPDATE);
  pt::name.set(w, name.c_str());
  // Data type 33 always gets the full string length, a STRING takes it from the record, and the
  // other types store 0. A length given for them is ignored and does not count as a change.
  std::uint16_t length = dataType == 33 ? SRV_STRING_MAX
                       : dataType == SRV_DT_STRING ? static_cast<std::uint16_t>(record->subType) : 0;
  // Must stand before the set calls below, because w is the same record that they overwrite;
  // afterwards the comparison would always find equality.
  if (pt::direction.get(w) != record->paraClass || pt::dataType.get(w) != dataType ||
      static_cast<std::uint16_t>(pt::length.get(w)) != length)
    changed = true;
  if (pt::dataType.get(w) != dataType) {
    // Another data type: the stored value starts from the new type's default.
    std::uint16_t valueType = dataType == 33 ? SRV_DT_STRING : dataType;
    char value[257] = {};
    // These types take no default and end with an empty value. The same happens when the lookup of
    // the default fails: it does not stop the update.
    bool valueless = dataType == 34 || dataType == 35 || dataType == 80 || dataType == SRV_DT_STRUCT;
    if (!valueless && eid(srv_DatatypeDefaultValueGet(n.t(), paraType, valueType, sizeof value, value)) == 0) {
      pt::iecValue.set(w, "");
      // Type and length are stored before srv_ValueSet is called, so the value is set on a
      // parameter type that already has its new type. The old value is emptied first, as it was
      // written for the old one.
      pt::dataType.set(w, dataType);
      pt::length.set(w, static_cast<std::int16_t>(length));
      if (std::uint32_t e = eid(srv_ValueSet(n.t(), 0, paraType, value, nullptr, 0, 1, nullptr)))
        return answer(e, F_PT_UPDATE);
      // srv_ValueSet works on this same record, so the write pointer is fetched anew before the
      // function goes on writing through w.
      if (std::uint32_t e = writeRec(n.t(), paraType, OK_PARA_TYPE, pt::kSize, &w)) return answer(e, F_PT_UPDATE);
    } else {
      pt::iecValue.set(w, "");
    }
  }
  pt::direction.set(w, static_cast<std::uint8_t>(record->paraClass));
  pt::dataType.set(w, dataType);
  pt::length.set(w, static_cast<std::int16_t>(length));
  if (std::uint32_t e = applyParaType(n.t(), paraType, record, address, &changed)) return answer(e, F_PT_UPDATE);
  // Placed directly after previous; previous the owner itself: first with
  // placement a = SRV_PT_PLACE_FIRST, else it keeps its stored place (the
  // first parameters keep their order).
  bool moved = false;
  if (previous != owner || a == SRV_PT_PLACE_FIRST)
    if (std::uint32_t e = placeAfter(n.t(), owner, paraType, previous, &moved)) return answer(e, F_PT_UPDATE);
  if (kindOf(owner) == OK_BLOCK_TYPE)
    if (std::uint32_t e = typeCountsUpdate(n.t(), owner)) return answer(e, F_PT_UPDATE);
  if (std::uint32_t e = n.commit()) return answer(e, F_PT_UPDATE);
  // The change code is returned after a successful commit. It reports that something the blocks
  // depend on differs, not that the update failed, so callers have to accept it next to 0.
  return changed || moved ? answer(SRV_PARA_TYPE_CHANGED, F_PT_UPDATE) : 0;
}

// Looks through the members in their order and returns the first match without regard to case. The
// three int32_t parameters have no influence on the result.
uint64_t srv_ParaTypeIdGet(uint16_t t, const char* name, uint64_t owner, int32_t a, int32_t b, uint64_t* paraType,
                           int32_t c) {
  MORRIN_INJECT("srv_ParaTypeIdGet", F_PT_ID);
  (void)a, (void)b, (void)c;
  if (!name || !paraType) return answer(TMS_BAD_ARGUMENT, F_PT_ID);
  *paraType = 0;
  std::uint16_t k = kindOf(owner);
  // An owner id without any object gives "not found", while an existing object of the wrong kind
  // gives "not a block type".
  if (k != OK_BLOCK_TYPE && k != OK_STRUCT_TYPE) return answer(k == OK_NONE ? RES_NOT_FOUND : RES_NOT_BLOCK_TYPE, F_PT_ID);
  // The wanted name is cut to the width of the stored field, so a longer name is matched by its
  // leading part.
  std::string wanted = typewriteFieldText(name, pt::name.width);
  std::vector<std::uint64_t> members;
  if (std::uint32_t e = childrenGet(t, LK_TYPE_MEMBER, owner, &members)) return answer(e, F_PT_ID);
  for (std::uint64_t m : members) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, m, OK_PARA_TYPE, pt::kSize, &r)) return answer(e, F_PT_ID);
    char stored[25];
    pt::name.get(r, stored, sizeof stored);
    if (equalsNoCase(stored, wanted)) {
      *paraType = m;
      return 0;
    }
  }
  return answer(SRV_NOT_FOUND, F_PT_ID);
}

// Brings the record, the name index, the block keys, the author object, the controller mapping and
// the family in line with the given records, all under one transaction. Callers see either the
// whole update or an error.
uint64_t srv_BlockTypeUpdate(uint16_t t, uint64_t blockType, uint64_t family, const BlockTypeSetRecord* record,
                             const TypeAddressRecord* address, int32_t flag) {
  MORRIN_INJECT("srv_BlockTypeUpdate", F_BT_UPDATE);
  (void)flag;
  if (!record || !address) return answer(TMS_BAD_ARGUMENT, F_BT_UPDATE);
  const void* r = nullptr;
  if (kindOf(blockType) != OK_BLOCK_TYPE || readRec(t, blockType, OK_BLOCK_TYPE, bt::kSize, &r))
    return answer(RES_NOT_BLOCK_TYPE, F_BT_UPDATE);
  std::string name = typewriteFieldText(record->name, sizeof record->name);
  char oldName[25];
  bt::name.get(r, oldName, sizeof oldName);
  // A new type class is allowed only while no block of the type exists. The check runs just when
  // the class differs, so ordinary updates don't pay for reading the block list.
  if (record->typeClass != bt::typeKind.get(r)) {
    bool any = false;
    if (std::uint32_t e = hasBlocks(t, blockType, &any)) return answer(e, F_BT_UPDATE);
    if (any) return answer(SRV_TYPE_CLASS_IN_USE, F_BT_UPDATE);
  }
  std::uint64_t program = 0;
  // The owning program is the scope in which block type names must be unique and in which the name
  // index files them.
  if (std::uint32_t e = eid(tms_ObjectOwnerGet(t, blockType, &program))) return answer(e, F_BT_UPDATE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_BT_UPDATE);
  if (name != oldName) {
    if (std::uint32_t e = nameRefusal(name.c_str(), OK_BLOCK_TYPE)) return answer(e, F_BT_UPDATE);
    std::uint64_t other = 0;
    if (eid(srv_BlockTypeIdGet(n.t(), program, name.c_str(), &other)) == 0) return answer(SRV_NAME_IN_USE, F_BT_UPDATE);
    // The name is held in the index and in the block keys as well as in the record. All three must
    // change together, or a lookup by name would find the old name or nothing.
    if (std::uint32_t e = nameIndexRemove(n.t(), OK_BLOCK_TYPE, program, oldName, blockType)) return answer(e, F_BT_UPDATE);
    if (std::uint32_t e = nameIndexAdd(n.t(), OK_BLOCK_TYPE, program, name, blockType)) return answer(e, F_BT_UPDATE);
    if (std::uint32_t e = blockKeysRename(n.t(), blockType, oldName, name.c_str())) return answer(e, F_BT_UPDATE);
  }
  void* w = nullptr;
  if (std::uint32_t e = writeRec(n.t(), blockType, OK_BLOCK_TYPE, bt::kSize, &w)) return answer(e, F_BT_UPDATE);
  bt::name.set(w, name.c_str());
  bt::typeKind.set(w, static_cast<std::uint8_t>(record->typeClass));
  std::string comment = typewriteFieldText(record->comment, sizeof record->comment);
  bt::comment.set(w, comment.c_str());
  bt::flagA.set(w, record->flag444);
  bt::flagC.set(w, record->flag446);
  bt::operatorFlag.set(w, record->operatorFlag);
  bt::graphicType.set(w, static_cast<std::uint8_t>(record->flag465));
  std::string text8 = typewriteFieldText(record->text8, sizeof record->text8);
  bt::headerName.set(w, text8.c_str());
  // The author text lives in an object of its own that the type refers to. A type without one, or
  // whose reference leads to no object, keeps the rest of its update and the text is dropped.
  std::uint64_t author = bt::authorId.get(w);
  if (author && kindOf(author) != OK_NONE) {
    void* aw = nullptr;
    if (std::uint32_t e = writeRec(n.t(), author, 0, rec::author_object::kSize, &aw)) return answer(e, F_BT_UPDATE);
    std::string text40 = typewriteFieldText(record->text40, sizeof record->text40);
    rec::author_object::author.set(aw, text40.c_str());
  }
  if (std::uint32_t e = attrNumberSet(n.t(), blockType, "Y5_m_c", record->typeMc)) return answer(e, F_BT_UPDATE);
  // The controller resource follows the address record.
  std::uint16_t objectKind = resourceObjectKind(address->third);
  if (objectKind) {
    SrvMappingResults m;
    if (std::uint32_t e = eid(srv_MappingResultsGet(n.t(), blockType, &m, 0))) return answer(e, F_BT_UPDATE);
    // Mapped again only when kind or number differs. If the type is already on FB 100 and the
    // record asks for FB 100, nothing is done; for FB 101 it is mapped anew with its mapping kind
    // kept.
    if (m.part.blockType.resourceKind != address->third ||
        m.part.blockType.resourceNumber != static_cast<std::uint16_t>(address->second)) {
      std::uint64_t resource = 0;
      if (std::uint32_t e = eid(srv_BlockTypeResourceMap(n.t(), blockType, objectKind,
                                                         static_cast<std::uint16_t>(address->second), m.mappingKind,
                                                         &resource)))
        return answer(e, F_BT_UPDATE);
    }
  }
  if (parentOf(n.t(), LK_TYPE_MEMBER, blockType) != family || (family == 0 && parentOf(n.t(), LK_TYPE_MEMBER, blockType)))
    if (std::uint32_t e = eid(srv_BlockTypeFamilySet(n.t(), blockType, family))) return answer(e, F_BT_UPDATE);
  return answer(n.commit(), F_BT_UPDATE);
}

// Deletes the parameter types behind after, which is the tail that an update did not place. Giving
// the block type itself as after deletes all of them.
uint64_t srv_BlockTypeParaTypesDelete(uint16_t t, uint64_t blockType, uint64_t after, int32_t flag) {
  MORRIN_INJECT("srv_BlockTypeParaTypesDelete", F_PT_DELETE);
  (void)flag;
  if (kindOf(blockType) != OK_BLOCK_TYPE) return answer(RES_NOT_BLOCK_TYPE, F_PT_DELETE);
  std::vector<std::uint64_t> members;
  if (std::uint32_t e = childrenGet(t, LK_TYPE_MEMBER, blockType, &members)) return answer(e, F_PT_DELETE);
  std::size_t from = 0;
  if (after != blockType) {
    // The start value lies one beyond any valid result, so an after that is no member is
    // recognised below. With members A, B, C: after A gives 1 and deletes B and C, after C gives 3
    // and deletes nothing, and a stranger leaves 4, which is refused.
    from = members.size() + 1;
    for (std::size_t i = 0; i < members.size(); ++i)
      if (members[i] == after) from = i + 1;
    if (from > members.size()) return answer(RES_INVALID_VALUE, F_PT_DELETE);
  }
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_PT_DELETE);
  for (std::size_t i = from; i < members.size(); ++i) {
    // The attributes are removed first, while the object they belong to still exists.
    if (std::uint32_t e = deleteAttributes(n.t(), members[i])) return answer(e, F_PT_DELETE);
    if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), members[i]))) return answer(e, F_PT_DELETE);
  }
  // Done once after the loop, since the counts depend only on the members that remain.
  if (std::uint32_t e = typeCountsUpdate(n.t(), blockType)) return answer(e, F_PT_DELETE);
  return answer(n.commit(), F_PT_DELETE);
}

// Despite its name it changes nothing: it reads the stored use count of a STRUCT data type and
// hands it out. users is 0 on an error.
uint64_t srv_DataTypeUserUpdate(uint16_t t, uint64_t dataType, int32_t* users) {
  MORRIN_INJECT("srv_DataTypeUserUpdate", F_DT_USERS);
  if (!users) return answer(TMS_BAD_ARGUMENT, F_DT_USERS);
  *users = 0;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, dataType, OK_STRUCT_TYPE, rec::data_type::kSize, &r)) return answer(e, F_DT_USERS);
  *users = rec::data_type::useCount.get(r);
  return 0;
}

// Adapts every block of the type to the parameter types up to lastPlaced and logs what was done.
// All blocks share one transaction, so an error in one of them returns before the commit for the
// others too.
uint64_t srv_BlockTypeBlocksUpdate(uint16_t t, uint64_t blockType, const BlocksUpdateRecord* record,
                                   uint64_t lastPlaced, int32_t a, int32_t b) {
  MORRIN_INJECT("srv_BlockTypeBlocksUpdate", F_TYPEWRITE_BLOCKS_UPDATE);
  (void)a, (void)b;
  if (!record) return answer(TMS_BAD_ARGUMENT, F_TYPEWRITE_BLOCKS_UPDATE);
  if (kindOf(blockType) != OK_BLOCK_TYPE) return answer(RES_NOT_BLOCK_TYPE, F_TYPEWRITE_BLOCKS_UPDATE);
  std::vector<std::uint64_t> types;
  // Parameter types behind lastPlaced count as gone. Blocks lose those parameters here even while
  // the parameter types themselves still exist.
  if (std::uint32_t e = membersUpTo(t, blockType, lastPlaced, &types)) return answer(e, F_TYPEWRITE_BLOCKS_UPDATE);
  std::vector<std::uint64_t> blocks;
  if (std::uint32_t e = blocksOf(t, blockType, &blocks)) return answer(e, F_TYPEWRITE_BLOCKS_UPDATE);
  std::string line = "blocks-update type=" + std::to_string(blockType) + " blocks=" + std::to_string(blocks.size()) +
                     " interface=" + std::to_string(record->interfaceChanged) +
                     " mc=" + std::to_string(record->mcChanged) + " alarms=" + std::to_string(record->alarmsChanged) +
                     " type-changed=" + std::to_string(record->typeChanged) +
                     " supplement-only=" + std::to_string(srvWordAt(record, SRV_BLOCKS_SUPPLEMENT_ONLY)) +
                     " supplement-changed=" + std::to_string(srvWordAt(record, SRV_BLOCKS_SUPPLEMENT_CHANGED)) +
                     " new-tasks=" + std::to_string(newTaskCount(record)) + " records:";
  // The change records the update handed over, one per parameter type.
  if (record->changeIndex && record->changeIndex->find) {
    std::vector<std::uint64_t> all;
    if (std::uint32_t e = membersUpTo(t, blockType, lastPlaced, &all)) return answer(e, F_TYPEWRITE_BLOCKS_UPDATE);
    std::vector<std::uint64_t> withMembers = all;
    // The loop runs by index and asks for the size each round because the body appends to the
    // vector. Members of a structure are thus visited in turn, which also reaches structures
    // inside structures.
    for (std::size_t i = 0; i < withMembers.size(); ++i) {  // members of structures too
      const void* r = nullptr;
      if (readRec(t, withMembers[i], OK_PARA_TYPE, pt::kSize, &r) == 0 && pt::structTypeId.get(r))
        for (std::uint64_t m : childrenOf(t, LK_TYPE_MEMBER, pt::structTypeId.get(r))) withMembers.push_back(m);
    }
    // This pass only gathers text for the log. blockFollow asks the index again for the types it
    // handles.
    for (std::uint64_t id : withMembers) {
      TypeChangeRecord change;
      std::memset(&change, 0, sizeof change);
      std::int32_t found = 0;
      if (std::uint32_t e = eid(record->changeIndex->find(record->changeIndex, id, &change, &found)))
        return answer(e, F_TYPEWRITE_BLOCKS_UPDATE);
      if (found)
        line += " [" + std::to_string(id) + " value-changed=" + std::to_string(change.valueChanged) +
                " incompatible=" + std::to_string(change.typeIncompatible) +
                " old=" + typewriteFieldText(change.oldValue, sizeof change.oldValue) +
                (srvWordAt(&change, SRV_CHANGE_DIRECTION_CHANGED) || srvWordAt(&change, SRV_CHANGE_LAYOUT_CHANGED)
                     ? " direction-changed=" + std::to_string(srvWordAt(&change, SRV_CHANGE_DIRECTION_CHANGED)) +
                           " layout-changed=" + std::to_string(srvWordAt(&change, SRV_CHANGE_LAYOUT_CHANGED))
                     : std::string()) +
                "]";
    }
  }
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_TYPEWRITE_BLOCKS_UPDATE);
  line += " changes:";
  // blockFollow adds its own marks to the line: " +id" for a parameter it created and " =id" for
  // one whose value it replaced, where id is the parameter type.
  for (std::uint64_t block : blocks)
    if (std::uint32_t e = blockFollow(n.t(), block, types, record->changeIndex, &line))
      return answer(e, F_TYPEWRITE_BLOCKS_UPDATE);
  if (std::uint32_t e = n.commit()) return answer(e, F_TYPEWRITE_BLOCKS_UPDATE);
  // Written after the commit, so the log lists only updates that took effect.
  g_log += line + "\n";
  return 0;
}

// entry is the parameter's own entry, and its attributes are the entries right behind it, so the
// comparison starts at entry->next. state is only raised, so the caller has to set it first.
uint64_t srv_Y5BlockParaTypeUdasIdentityCheck(uint16_t t, uint64_t object, const TypeInterfaceEntry* entry,
                                              int32_t* state) {
  MORRIN_INJECT("srv_Y5BlockParaTypeUdasIdentityCheck", F_UDA_CHECK);
  if (!entry || !state) return answer(TMS_BAD_ARGUMENT, F_UDA_CHECK);
  return answer(compareRun<TypeInterfaceEntry>(t, object, entry->next, state, nullptr), F_UDA_CHECK);
}

// Here there is no list to compare with: entry is checked for null and not read. Each attribute
// that comparedUdas returns for stored sets pending, and severity becomes 2 if one of the three PV
// names is among them, else 1.
uint64_t srv_Y5BlockParaTypeUdaExistCheck(uint16_t t, uint64_t type, uint64_t stored,
                                          const TypeInterfaceEntryV8_1* entry, int32_t* pending, int32_t* severity) {
  MORRIN_INJECT("srv_Y5BlockParaTypeUdaExistCheck", F_UDA_EXIST);
  (void)type;
  if (!entry || !pending || !severity) return answer(TMS_BAD_ARGUMENT, F_UDA_EXIST);
  *pending = *severity = 0;
  std::vector<std::pair<std::string, std::string>> udas;
  if (std::uint32_t e = comparedUdas(t, stored, &udas)) return answer(e, F_UDA_EXIST);
  for (const auto& u : udas) {
    *pending = 1;
    *severity = std::max(*severity, isPvText(u.first) ? 2 : 1);
  }
  return 0;
}

// Unlike srv_Y5BlockParaTypeUdasIdentityCheck, the cursor already stands on the first attribute
// entry, and it is moved to the entry behind the run. It becomes null at the end of the list, and
// a further call with it is refused as a bad argument.
uint64_t srv_Y5BlockParaTypeUdasIdentityCheckV6_0(uint16_t t, uint64_t type, uint64_t previous,
                                                  TypeInterfaceEntryV8_1** cursor, int32_t* state) {
  MORRIN_INJECT("srv_Y5BlockParaTypeUdasIdentityCheckV6_0", F_UDA_CHECK_V60);
  (void)type;
  if (!cursor || !*cursor || !state) return answer(TMS_BAD_ARGUMENT, F_UDA_CHECK_V60);
  const TypeInterfaceEntryV8_1* after = nullptr;
  if (std::uint32_t e = compareRun<TypeInterfaceEntryV8_1>(t, previous, *cursor, state, &after))
    return answer(e, F_UDA_CHECK_V60);
  *cursor = const_cast<TypeInterfaceEntryV8_1*>(after);
  return 0;
}

// Gives 1 when the type or one of its parameter types has a nonzero "Y5_EDC", else 0. An object
// without the attribute counts as 0.
uint64_t srv_EDCBehaviourCheck(uint16_t t, uint64_t blockType, int32_t* behaviour) {
  MORRIN_INJECT("srv_EDCBehaviourCheck", F_EDC);
  if (!behaviour) return answer(TMS_BAD_ARGUMENT, F_EDC);
  *behaviour = 0;
  if (kindOf(blockType) != OK_BLOCK_TYPE) return answer(RES_NOT_BLOCK_TYPE, F_EDC);
  std::vector<std::uint64_t> objects{blockType};
  if (std::uint32_t e = childrenGet(t, LK_TYPE_MEMBER, blockType, &objects)) return answer(e, F_EDC);
  objects.insert(objects.begin(), blockType);
  for (std::uint64_t o : objects) {
    std::int32_t v = 0;
    if (std::uint32_t e = attrNumber(t, o, "Y5_EDC", &v)) return answer(e, F_EDC);
    if (v) *behaviour = 1;
  }
  return 0;
}

uint64_t srv_AlarmInputsGet(uint16_t t, uint64_t blockType, void* buffer) {
  MORRIN_INJECT("srv_AlarmInputsGet", F_ALARM_INPUTS);
  if (!buffer) return answer(TMS_BAD_ARGUMENT, F_ALARM_INPUTS);
  // Cleared before the kind check, so the caller gets an empty result rather than old data when
  // the type is refused.
  std::memset(buffer, 0, SRV_ALARM_INPUTS_SIZE);
  if (kindOf(blockType) != OK_BLOCK_TYPE) return answer(RES_NOT_BLOCK_TYPE, F_ALARM_INPUTS);
  std::vector<std::uint64_t> members;
  if (std::uint32_t e = childrenGet(t, LK_TYPE_MEMBER, blockType, &members)) return answer(e, F_ALARM_INPUTS);
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::int32_t count = 0;
  // (404 - 8) / 8 gives 49 ids. The last one lies at bytes 392 to 399, clear of the words at 404.
  const std::int32_t room = (404 - 8) / 8;  // the ids end where the slot words begin
  for (std::uint64_t m : members) {
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, m, OK_PARA_TYPE, pt::kSize, &r)) return answer(e, F_ALARM_INPUTS);
    // Takes members with direction 1 and the fail-safe mark. Once 49 ids are stored, further ones
    // are passed over and do not appear in the count either.
    if (pt::direction.get(r) != 1 || !pt::failSafeMark.get(r) || count >= room) continue;
    std::memcpy(out + 8 + 8 * count, &m, 8);
    // Just the first 16 inputs have a word of their own, from byte 404 to 467. Later ones are
    // listed by id alone.
    if (count < 16) {
      std::int32_t one = 1;
      std::memcpy(out + 404 + 4 * count, &one, 4);
    }
    ++count;
  }
  // The count goes into the first 4 bytes; bytes 4 to 7 stay zero from the clearing above.
  std::memcpy(out, &count, 4);
  return 0;
}

// The stamp sits on the mapped FB or SFB, not on the block type, so the mapping is resolved first.
// A type mapped to anything else gets SRV_NO_ALARM_STAMP and nothing is written.
uint64_t srv_AlarmModificationTimestampSet(uint16_t t, uint64_t blockType) {
  MORRIN_INJECT("srv_AlarmModificationTimestampSet", F_ALARM_STAMP_SET);
  if (kindOf(blockType) != OK_BLOCK_TYPE) return answer(RES_NOT_BLOCK_TYPE, F_ALARM_STAMP_SET);
  SrvMappingResults m;
  if (std::uint32_t e = eid(srv_MappingResultsGet(t, blockType, &m, 0))) return answer(e, F_ALARM_STAMP_SET);
  std::uint8_t stamp[6];
  if (std::uint32_t e = eid(tms_TimeStampGet(stamp))) return answer(e, F_ALARM_STAMP_SET);
  void* w = nullptr;
  std::uint16_t k = kindOf(m.mappedObjectId);
  if (k == OK_Y5_FB) {
    if (std::uint32_t e = writeRec(t, m.mappedObjectId, OK_Y5_FB, rec::y5_fb::kSize, &w)) return answer(e, F_ALARM_STAMP_SET);
    rec::y5_fb::alarmStamp.set(w, stamp);
  } else if (k == OK_Y5_SFB) {
    if (std::uint32_t e = writeRec(t, m.mappedObjectId, OK_Y5_SFB, rec::y5_sfb::kSize, &w)) return answer(e, F_ALARM_STAMP_SET);
    rec::y5_sfb::alarmStamp.set(w, stamp);
  } else {
    return answer(SRV_NO_ALARM_STAMP, F_ALARM_STAMP_SET);
  }
  return 0;
}

// Each of the three buffers must have room for 255 bytes, because that many are cleared whatever
// the text length.
uint64_t srv_PvUdasGet(uint16_t t, uint64_t paraType, char* event, char* qc, char* ts) {
  MORRIN_INJECT("srv_PvUdasGet", F_PV_UDAS);
  if (!event || !qc || !ts) return answer(TMS_BAD_ARGUMENT, F_PV_UDAS);
  char* out[3] = {event, qc, ts};
  const char* names[3] = {"Y5_event", "Y5_qc", "Y5_ts"};
  for (int i = 0; i < 3; ++i) {
    std::memset(out[i], 0, 255);
    std::string v;
    if (std::uint32_t e = udaText(t, paraType, names[i], &v)) return answer(e, F_PV_UDAS);
    // A missing attribute and an empty one both come out as "false", so callers always get a text.
    if (v.empty()) v = "false";
    // At most 254 characters are copied, which leaves the last cleared byte as the terminator.
    std::memcpy(out[i], v.data(), v.size() < 254 ? v.size() : 254);
  }
  return 0;
}

// Fills the buffer from four attributes and the comment. The texts appear twice, once in full
// width and once shortened in a slot that also tells whether the text is present.
uint64_t srv_SupplementAttrGet(uint16_t t, uint64_t object, void* buffer) {
  MORRIN_INJECT("srv_SupplementAttrGet", F_SUPPLEMENT);
  if (!buffer) return answer(TMS_BAD_ARGUMENT, F_SUPPLEMENT);
  auto* out = static_cast<char*>(buffer);
  std::memset(out, 0, SRV_SUPPLEMENT_SIZE);
  std::uint64_t paraType = object;
  if (kindOf(object) == OK_PARA) {  // a parameter shows its type's texts
    const void* p = nullptr;
    if (std::uint32_t e = readRec(t, object, OK_PARA, rec::para::kSize, &p)) return answer(e, F_SUPPLEMENT);
    paraType = rec::para::paraTypeId.get(p);
  }
  if (kindOf(paraType) != OK_PARA_TYPE) return answer(RES_WRONG_KIND, F_SUPPLEMENT);
  struct Slot {
    const char* uda;
    std::size_t slot, offset, width;
  } slots[] = {{"Y5_unit", SRV_SUPPLEMENT_SLOT_UNIT, SRV_SUPPLEMENT_UNIT, 40},
               {"Y5_shortcut", SRV_SUPPLEMENT_SLOT_SHORTCUT, SRV_SUPPLEMENT_SHORTCUT, 40},
               {"Y5_string_0", SRV_SUPPLEMENT_SLOT_STRING0, SRV_SUPPLEMENT_STRING0, 80},
               {"Y5_string_1", SRV_SUPPLEMENT_SLOT_STRING1, SRV_SUPPLEMENT_STRING1, 80}};
  bool any = false;
  for (const Slot& s : slots) {
    std::string v;
    if (std::uint32_t e = udaText(t, paraType, s.uda, &v)) return answer(e, F_SUPPLEMENT);
    // Copies one character less than the width, so the zero from the clearing above ends the text:
    // a unit may have 39 characters.
    std::memcpy(out + s.offset, v.data(), v.size() < s.width - 1 ? v.size() : s.width - 1);
    // A slot is 28 bytes long: a presence word at its start, and the text from
    // SRV_SUPPLEMENT_SLOT_TEXT on with one byte kept for the terminator. Longer texts are cut
    // here, while the wide field may still show them whole.
    constexpr std::size_t kSlotText = 28 - SRV_SUPPLEMENT_SLOT_TEXT - 1;
    std::memcpy(out + s.slot + SRV_SUPPLEMENT_SLOT_TEXT, v.data(), v.size() < kSlotText ? v.size() : kSlotText);
    const std::int32_t present = v.empty() ? 0 : 1;
    std::memcpy(out + s.slot, &present, sizeof present);
    any = any || !v.empty();
  }
  char comment[81] = {};
  // A missing comment is normal and leaves the buffer empty; only other errors end the call.
  if (std::uint32_t e = eid(srv_AttrTextGet(t, paraType, "comment", comment, sizeof comment));
      e && e != SRV_ATTR_ABSENT)
    return answer(e, F_SUPPLEMENT);
  std::memcpy(out + SRV_SUPPLEMENT_COMMENT, comment, 80);
  any = any || comment[0];
  // SRV_NO_SUPPLEMENT tells that all five texts are empty. The buffer is validly filled with zeros
  // in that case.
  return any ? 0 : answer(SRV_NO_SUPPLEMENT, F_SUPPLEMENT);
}

// A parameter type without the attribute has level 0 and the call succeeds. Objects of other kinds
// are refused.
uint64_t srv_ParaOP_LevelGet(uint16_t t, uint64_t paraType, int32_t* level) {
  MORRIN_INJECT("srv_ParaOP_LevelGet", F_OP_LEVEL);
  if (!level) return answer(TMS_BAD_ARGUMENT, F_OP_LEVEL);
  *level = 0;
  if (kindOf(paraType) != OK_PARA_TYPE) return answer(RES_WRONG_KIND, F_OP_LEVEL);
  return answer(attrNumber(t, paraType, "Y5_oplevel", level), F_OP_LEVEL);
}

// Reads a name of the form prefix plus decimal digits. Letter case in the prefix does not matter,
// leading zeros do no harm, and a bare prefix or any other character after it gives SRV_NO_NUMBER.
uint64_t srv_NumberFromNameExtract(uint16_t t, const char* name, const char* prefix, uint16_t* number) {
  MORRIN_INJECT("srv_NumberFromNameExtract", F_NUMBER);
  (void)t;
  if (!name || !prefix || !number) return answer(TMS_BAD_ARGUMENT, F_NUMBER);
  *number = 0;
  std::size_t p = std::strlen(prefix);
  if (strncasecmp(name, prefix, p) != 0) return answer(SRV_NO_NUMBER, F_NUMBER);
  const char* digits = name + p;
  if (!*digits) return answer(SRV_NO_NUMBER, F_NUMBER);
  unsigned long v = 0;
  for (const char* c = digits; *c; ++c) {
    // The limit is tested before multiplying, so v can't overflow however long the digits run.
    // 6553 may take one more digit and reach at most 65539, which the check after the loop cuts at
    // 65535; 6554 may not.
    if (!std::isdigit(static_cast<unsigned char>(*c)) || v > 6553) return answer(SRV_NO_NUMBER, F_NUMBER);
    v = v * 10 + static_cast<unsigned long>(*c - '0');
  }
  if (v > 65535) return answer(SRV_NO_NUMBER, F_NUMBER);
  *number = static_cast<std::uint16_t>(v);
  return 0;
}

// Attaches a task to a block type by name, or by "OB" and a number as taskByName resolves it. The
// attachment is a KK_TYPE_TASK key, the same kind that srv_BlockTypeTaskListUpdate removes.
uint64_t srv_TasklistObjectSet(uint16_t t, uint64_t blockType, const char* name, uint64_t* task) {
  MORRIN_INJECT("srv_TasklistObjectSet", F_TASK_SET);
  if (!name || !task) return answer(TMS_BAD_ARGUMENT, F_TASK_SET);
  *task = 0;
  if (kindOf(blockType) != OK_BLOCK_TYPE) return answer(RES_NOT_BLOCK_TYPE, F_TASK_SET);
  std::uint64_t program = 0;
  if (std::uint32_t e = eid(tms_ObjectOwnerGet(t, blockType, &program))) return answer(e, F_TASK_SET);
  std::uint64_t id = 0;
  if (std::uint32_t e = taskByName(t, program, typewriteFieldText(name, rec::as_task::name.width), &id))
    return answer(e, F_TASK_SET);
  *task = id;
  char key[24];
  typeTaskKey(id, key);
  std::uint64_t existing = 0;
  // Looked up first so that a second attachment is reported as SRV_TASK_ATTACHED. The task id has
  // been handed out by then, so the caller gets it in that case too.
  std::uint32_t e = eid(tms_KeyFind(t, blockType, KK_TYPE_TASK, key, nullptr, &existing));
  if (e == 0) return answer(SRV_TASK_ATTACHED, F_TASK_SET);
  if (!isNone(e)) return answer(e, F_TASK_SET);
  return answer(eid(tms_KeySet(t, blockType, KK_TYPE_TASK, key, id)), F_TASK_SET);
}

// Detaches the tasks that are no longer wanted and reports them. It doesn't attach wanted tasks
// that are missing; srv_TasklistObjectSet does that.
uint64_t srv_BlockTypeTaskListUpdate(uint16_t t, uint64_t blockType, const void* tasks, void* result) {
  MORRIN_INJECT("srv_BlockTypeTaskListUpdate", F_TASK_LIST_UPDATE);
  if (!tasks || !result) return answer(TMS_BAD_ARGUMENT, F_TASK_LIST_UPDATE);
  std::memset(result, 0, 2032);
  if (kindOf(blockType) != OK_BLOCK_TYPE) return answer(RES_NOT_BLOCK_TYPE, F_TASK_LIST_UPDATE);
  std::vector<std::uint64_t> wanted;
  const auto* slots = static_cast<const std::uint8_t*>(tasks);
  for (int i = 0; i < SRV_TASK_SLOTS; ++i) {
    std::uint64_t id = 0;
    // Each slot takes 16 bytes with the id in the first 8. The first zero id ends the list, so
    // entries behind a gap are not seen, and their tasks would be detached.
    std::memcpy(&id, slots + 16 * i, 8);
    if (!id) break;
    wanted.push_back(id);
  }
  std::vector<std::uint64_t> attached;
  // Collected in full before any key is deleted, so the deletions can't disturb the cursor that
  // walks the same key list.
  if (std::uint32_t e = keyedIds(t, blockType, KK_TYPE_TASK, &attached)) return answer(e, F_TASK_LIST_UPDATE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_TASK_LIST_UPDATE);
  std::uint64_t detached = 0;
  auto* out = static_cast<std::uint8_t*>(result);
  for (std::uint64_t id : attached) {
    bool keep = false;
    for (std::uint64_t w : wanted) keep = keep || w == id;
    if (keep) continue;
    char key[24];
    typeTaskKey(id, key);
    if (std::uint32_t e = eid(tms_KeyDelete(n.t(), blockType, KK_TYPE_TASK, key, id))) return answer(e, F_TASK_LIST_UPDATE);
    // The result has room for 253 ids: 8 + 8 * 253 is exactly 2032. Beyond that, tasks are still
    // detached and counted, so the count may exceed the ids listed.
    if (8 + 8 * (detached + 1) <= 2032) std::memcpy(out + 8 + 8 * detached, &id, 8);
    ++detached;
  }
  if (std::uint32_t e = n.commit()) return answer(e, F_TASK_LIST_UPDATE);
  // The count is written after the commit, so it stays 0 when the update fails, even if ids were
  // already entered behind it.
  std::memcpy(out, &detached, 8);
  return 0;
}

// Filter form of the periodic test: a wrong kind or an unreadable record just makes the task not
// match. srv_SelectPeriodicAsTasks applies the same test but reports such errors.
int32_t srv_FilterPeriodicAsTasks(uint16_t t, uint64_t task) {
  return guardedFilter([&] {
    const void* r = nullptr;
    return kindOf(task) == OK_AS_TASK && readRec(t, task, OK_AS_TASK, rec::as_task::kSize, &r) == 0 &&
           rec::as_task::sampleTime.get(r) > 0;
  });
}

uint64_t srv_SelectPeriodicAsTasks(uint16_t t, uint64_t task, int32_t* periodic) {
  MORRIN_INJECT("srv_SelectPeriodicAsTasks", F_PERIODIC);
  if (!periodic) return answer(TMS_BAD_ARGUMENT, F_PERIODIC);
  *periodic = 0;
  const void* r = nullptr;
  // A task is periodic when its sample time is above 0. periodic was set to 0 beforehand, so it
  // also reads 0 when the record can't be read.
  if (std::uint32_t e = readRec(t, task, OK_AS_TASK, rec::as_task::kSize, &r)) return answer(e, F_PERIODIC);
  *periodic = rec::as_task::sampleTime.get(r) > 0 ? 1 : 0;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
