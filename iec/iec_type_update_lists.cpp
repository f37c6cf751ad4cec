// The operations of the in-place type update on task lists and STRUCT data
// types: a type's task list brought to the described names, a STRUCT data
// type compared with a described member list, and its members' comments and
// values rewritten; and the ordered index of the running update.
#include <cstring>
#include <new>

#include <records/as_task.h>
#include <records/para_type.h>

#include "iec_type_update.h"

namespace talvex::iec::type_update_lists {
namespace {

// The server's way into the index, installed as api.find by ChangeScope. self is the address of
// the api member, and the cast gets back to the whole holder only because api comes first in
// ChangeHolder, so it has to stay there. A paraType that is not in the index is no error: the
// answer is 0 and *record is left untouched.
std::uint64_t changeFind(const SrvChangeIndex* self, std::uint64_t paraType, TypeChangeRecord* record,
                         std::int32_t* found) {
  const auto* holder = reinterpret_cast<const ChangeHolder*>(self);
  OrderedIndexPayload356 payload;
  if (holder->index.Find(paraType, &payload, found)) return RES_INVALID_VALUE;
  if (*found) std::memcpy(record, &payload, sizeof *record);
  return 0;
}

// The codes whose members carry no value.
bool valueless(std::int32_t code) {
  return isAnyOf(static_cast<std::uint32_t>(code), {34, 35, 42, 43, 58, 82});
}

}  // namespace
}  // namespace talvex::iec::type_update_lists

namespace talvex::iec {

ChangeHolder* g_updateChanges = nullptr;

// A failed allocation throws nothing: holder_ and g_updateChanges are then both null, changeInsert
// answers Other, and the opener of the scope can tell by holder().
ChangeScope::ChangeScope() : holder_(new (std::nothrow) ChangeHolder()) {
  if (holder_) holder_->api.find = type_update_lists::changeFind;
  // There is one pointer for the whole program, so scopes must not nest: the inner destructor
  // would set it to null while the outer update still runs.
  g_updateChanges = holder_;
}

ChangeScope::~ChangeScope() {
  if (holder_) holder_->index.Destroy();
  delete holder_;
  g_updateChanges = nullptr;
}

// Files a change under the member's id, which works only while a ChangeScope with a holder is
// alive. Insert's 1 becomes NoMemory and every other nonzero code Other; with 0, the existed flag
// tells a new entry from an id that was already there.
Inserted changeInsert(std::uint64_t paraType, const TypeChangeRecord& payload) {
  if (!g_updateChanges) return Inserted::Other;
  OrderedIndexPayload356 value;
  static_assert(sizeof value == sizeof payload, "the index holds the change record whole");
  std::memcpy(&value, &payload, sizeof payload);
  std::int32_t existed = 0;
  int r = g_updateChanges->index.Insert(paraType, value, &existed);
  if (r == 1) return Inserted::NoMemory;
  if (r != 0) return Inserted::Other;
  return existed ? Inserted::Existed : Inserted::Ok;
}

// The answer of srv_TasklistObjectSet sorts the names: success means the task is new to the type,
// SRV_TASK_ATTACHED that the type had it already. Both kinds go into all, which the server gets at
// the end, but only new ones into newTasks. With A attached and B not, all holds A and B while
// newTasks holds B in its first entry.
std::uint64_t iec_PrivBlockTypeTaskListUpdate(std::uint16_t t, std::uint64_t blockType, const IecTaskName* first,
                                              void* newTasks, void* result) {
  constexpr std::int32_t kTaskListUpdate = 0x5015F;
  word(RES_OK, 0, kTaskListUpdate);
  TaskEntry all[kTaskSlots];
  std::memset(all, 0, sizeof all);
  std::memset(newTasks, 0, sizeof(TaskEntry) * kTaskSlots);
  std::memset(result, 0, sizeof(TaskEntry) * kTaskSlots);
  // A list the tables cannot hold whole is refused before anything changes.
  if (!listBounded(first, kTaskSlots)) return word(RES_INVALID_VALUE, 12, kTaskListUpdate);
  // The caller's table need not be aligned for TaskEntry: entries are copied in.
  auto* added = static_cast<std::uint8_t*>(newTasks);
  // Neither counter can pass kTaskSlots: the list has been bounded to that many names, and each
  // name adds at most one entry to either table.
  int nAll = 0, nAdded = 0;
  for (const IecTaskName* n = first; n; n = n->next) {
    char key[54];
    if (!padCopy(n->name, sizeof n->name, key, sizeof key, 22)) return word(RES_INVALID_VALUE, 11, kTaskListUpdate);
    std::uint64_t task = 0;
    std::uint64_t r = srv_TasklistObjectSet(t, blockType, key, &task);
    bool isNew = !failed(r);
    if (failed(r) && errorId(r) != SRV_TASK_ATTACHED) return calleeWord(r, 10, kTaskListUpdate);
    const void* rec = nullptr;
    if (failed(r = tms_ObjectRead(t, task, &rec))) return calleeWord(r, 9, kTaskListUpdate);
    if (!recordHolds(task, rec::as_task::sampleTime.end())) return word(RES_DB_INCONSISTENT, 9, kTaskListUpdate);
    TaskEntry e{};
    e.task = task;
    e.sampleTime = rec::as_task::sampleTime.get(rec);
    if (isNew) std::memcpy(added + sizeof e * nAdded++, &e, sizeof e);
    all[nAll++] = e;
  }
  if (std::uint64_t r = srv_BlockTypeTaskListUpdate(t, blockType, all, result); failed(r))
    return calleeWord(r, 20, kTaskListUpdate);
  return word(RES_OK, 4095, kTaskListUpdate);
}

// Walks members and list side by side, so order counts as well as content: the same members in
// another sequence differ at the first name that does not match. The step tells where the walk
// ended: for members a, b, c a list of a, b gives step 20 and a list of a, b, c, d step 30. No
// members and a null list count as equal.
std::uint64_t iec_PrivParaTypesCompare(std::uint16_t t, std::uint64_t structType, const IecStructElement* first) {
  constexpr std::int32_t kCompare = 0x502BC;
  word(RES_OK, 0, kCompare);
  std::uint8_t cursor[16] = {};
  std::uint64_t member = 0;
  const IecStructElement* el = first;
  std::uint64_t r = tms_PcLinkNext(t, MODE_FIRST, LK_TYPE_MEMBER, structType, cursor, &member);
  for (;;) {
    Got got = linkGot(r);
    if (got == Got::Failed) return calleeWord(r, 34, kCompare);
    if (got == Got::None) {
      if (el) return word(kMembersDiffer, 30, kCompare);
      break;
    }
    if (!el) return word(kMembersDiffer, 20, kCompare);
    const void* rec = nullptr;
    if (failed(r = tms_ObjectRead(t, member, &rec))) return calleeWord(r, 25, kCompare);
    if (!recordHolds(member, rec::para_type::kSize)) return word(RES_DB_INCONSISTENT, 25, kCompare);
    char name[26];
    if (!padCopy(el->name, sizeof el->name, name, sizeof name, 24)) return word(RES_INVALID_VALUE, 26, kCompare);
    if (std::memcmp(name, rec::para_type::name.raw(rec), 24) != 0) return word(kMembersDiffer, 26, kCompare);
    auto code = static_cast<std::uint16_t>(el->dataTypeCode);
    if (rec::para_type::dataType.get(rec) != code) return word(kMembersDiffer, 27, kCompare);
    if (code == 64 && static_cast<std::uint16_t>(rec::para_type::length.get(rec)) != el->length)
      return word(kMembersDiffer, 27, kCompare);
    if (el->dataTypeCode == 43) {
      std::uint64_t nested = iec_PrivParaTypesCompare(t, rec::para_type::structTypeId.get(rec), el->structElements);
      // A nested difference is tested before failed(), so it comes back as kMembersDiffer from
      // whatever depth it was found at.
      if (errorId(nested) == kMembersDiffer) return word(kMembersDiffer, 28, kCompare);
      if (failed(nested)) return calleeWord(nested, 29, kCompare);
    }
    el = el->next;
    r = tms_PcLinkNext(t, MODE_NEXT, LK_TYPE_MEMBER, structType, cursor, &member);
  }
  return word(RES_OK, 4095, kCompare);
}

// Pairs members and list entries by position without looking at names, so the list has to be in
// the order that iec_PrivParaTypesCompare accepts. Members are written one by one; after a
// failure, undoing the earlier ones is left to the caller's transaction.
std::uint64_t iec_PrivParaTypeRefresh(std::uint16_t t, std::uint64_t structType, const IecStructElement* first) {
  constexpr std::int32_t kRefresh = 0x502BD;
  word(RES_OK, 0, kRefresh);
  TypeChangeRecord payload;
  // The record is copied whole into the index, so the bytes not set below must be zero.
  std::memset(&payload, 0, sizeof payload);
  bool changed = false;
  std::uint8_t cursor[16] = {};
  std::uint64_t member = 0;
  const IecStructElement* el = first;
  std::uint64_t r = tms_PcLinkNext(t, MODE_FIRST, LK_TYPE_MEMBER, structType, cursor, &member);
  for (;;) {
    Got got = linkGot(r);
    if (got == Got::Failed) return calleeWord(r, 54, kRefresh);
    if (got == Got::None) break;
    if (!el) return word(RES_INVALID_VALUE, 10, kRefresh);
    // The comment.
    std::uint8_t attrs[608] = {};
    char comment[81];
    if (!padCopy(el->comment, sizeof el->comment, comment, sizeof comment, 80))
      return word(RES_INVALID_VALUE, 25, kRefresh);
    std::int32_t one = 1;
    std::memcpy(attrs + 160, &one, 4);
    std::memcpy(attrs + 164, comment, 80);
    r = srv_ParaAttributesSet(t, member, attrs, 0);
    if (failed(r) && errorId(r) != 111) {
      if (isAnyOf(errorId(r), {RES_OUT_OF_RANGE, 65556, RES_VALUE_DOES_NOT_FIT, RES_TEXT_TOO_LONG})) return word(RES_INVALID_VALUE, 25, kRefresh);
      return calleeWord(r, 26, kRefresh);
    }
    // The value, converted or the data type's default.
    char old[257] = {}, value[257] = {};
    // The old value has to be read before srv_ValueSet replaces it; the comparison further down
    // would otherwise set the new value against itself.
    if (failed(r = srv_ValueGet(t, member, old, 0, 0))) return calleeWord(r, 29, kRefresh);
    if (!type_update_lists::valueless(el->dataTypeCode)) {
      if (!padCopy(el->initialValue, sizeof el->initialValue, value, sizeof value, 256))
        return word(RES_INVALID_VALUE, 32, kRefresh);
      // An empty initialValue asks for the data type's default, so a member whose value was
      // dropped from the list goes back to the default instead of keeping the old value.
      if (value[0]) {
        std::int32_t scratch = 0;
        r = srv_ValueToIecConvert(t, member, 1, value, &scratch);
        if (errorId(r) == RES_TEXT_TOO_LONG) return word(RES_TEXT_TOO_LONG, 30, kRefresh);
        if (errorId(r) == RES_OUT_OF_RANGE) return word(RES_OUT_OF_RANGE, 31, kRefresh);
        if (errorId(r) == RES_VALUE_SYNTAX) return word(RES_INVALID_VALUE, 32, kRefresh);
        if (failed(r)) return calleeWord(r, 33, kRefresh);
        value[sizeof value - 1] = '\0';
        if (failed(r = srv_Expand(value, 0, sizeof value))) return calleeWord(r, 33, kRefresh);
      } else {
        r = srv_DatatypeDefaultValueGet(t, structType, static_cast<std::uint16_t>(el->dataTypeCode),
                                        sizeof value - 1, value);
        if (isAnyOf(errorId(r), {RES_VALUE_SYNTAX, 66137})) return word(RES_TEXT_TOO_LONG, 35, kRefresh);
        if (failed(r)) return calleeWord(r, 36, kRefresh);
      }
      r = srv_ValueSet(t, 0, member, value, nullptr, 0, 0, nullptr);
      if (isAnyOf(errorId(r), {RES_VALUE_NOT_SETTABLE, RES_VALUE_NOT_WRITABLE})) return word(RES_INVALID_VALUE, 40, kRefresh);
      if (failed(r)) return calleeWord(r, 41, kRefresh);
    }
    // A nested STRUCT's members.
    if (el->dataTypeCode == 43) {
      const void* rec = nullptr;
      if (failed(r = tms_ObjectRead(t, member, &rec))) return calleeWord(r, 45, kRefresh);
      if (!recordHolds(member, rec::para_type::kSize)) return word(RES_DB_INCONSISTENT, 45, kRefresh);
      std::uint64_t nested = iec_PrivParaTypeRefresh(t, rec::para_type::structTypeId.get(rec), el->structElements);
      // kValuesChanged is an outcome, so it is picked out before failed() is asked. The recursive
      // call has already put the changed inner members into the index; only the flag is carried up
      // here.
      if (errorId(nested) == kValuesChanged) changed = true;
      else if (isAnyOf(errorId(nested), {RES_OUT_OF_RANGE, RES_TEXT_TOO_LONG})) return word(errorId(nested), 46, kRefresh);
      else if (failed(nested)) return calleeWord(nested, 47, kRefresh);
    }
    // A changed value goes into the update's index.
    if (std::memcmp(value, old, 256) != 0) {
      payload.valueChanged = 1;
      changed = true;
      // A member may enter the index once per update, so a second change of the same member ends
      // the refresh at step 50.
      switch (changeInsert(member, payload)) {
        case Inserted::Ok: break;
        case Inserted::Existed: return word(RES_INVALID_VALUE, 50, kRefresh);
        case Inserted::NoMemory: return word(RES_NO_MEMORY, 51, kRefresh);
        case Inserted::Other: return word(RES_INVALID_VALUE, 52, kRefresh);
      }
    }
    el = el->next;
    if (got == Got::Last) break;
    r = tms_PcLinkNext(t, MODE_NEXT, LK_TYPE_MEMBER, structType, cursor, &member);
  }
  // A finished refresh has two answers: RES_OK when nothing changed, and kValuesChanged when a
  // value here or in a nested STRUCT did.
  return changed ? word(kValuesChanged, 60, kRefresh) : word(RES_OK, 4095, kRefresh);
}

}  // namespace talvex::iec
