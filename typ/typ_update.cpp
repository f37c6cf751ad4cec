// The steps every block-type update takes: the change index's lifetime, the
// family and order checks, the start and end of an update, task and UDA
// entries, the change record of a reused parameter type and the blocks of the
// type made to follow.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <talvex/gl_types.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>
#include <talvex/typ.h>

#include <morrin.h>
#include <pendrick.h>
#include <quassel.h>

#include "gl_error.h"
#include "typ_lists.h"
#include "typ_update.h"

namespace talvex::typ::update {
namespace {

// Find entry of the published change index: the scope's constructor stores it in the holder's api,
// and blocksFollow hands that api to the server inside the update record. The cast from api back
// to the whole ChangeIndex holds only while api stands at the very start of ChangeIndex.
std::uint64_t changeIndexFind(const SrvChangeIndex* self, std::uint64_t paraType, TypeChangeRecord* record,
                              std::int32_t* found) {
  const auto* holder = reinterpret_cast<const ChangeIndex*>(self);
  OrderedIndexPayload356 payload;
  int r = holder->index.Find(paraType, &payload, found);
  if (r) return RES_INVALID_VALUE;
  // On a miss the record is left as the caller had it and the answer is still 0, so found has to
  // be looked at before record.
  if (*found) std::memcpy(record, &payload, sizeof *record);
  return 0;
}

}  // namespace
}  // namespace talvex::typ::update

// The steps below are declared in typ_update.h for both update families.
namespace talvex::typ {

ChangeIndexScope::ChangeIndexScope() {
  // A failed allocation leaves a null holder instead of throwing; ok() reports it and updateExport
  // answers RES_NO_MEMORY.
  holder_ = new (std::nothrow) ChangeIndex();
  if (holder_) holder_->api.find = update::changeIndexFind;
  // One scope at a time: the destructor sets the global back to null and does not restore an
  // earlier index.
  g_currentChangeIndex = holder_;
}

ChangeIndexScope::~ChangeIndexScope() {
  if (holder_) holder_->index.Destroy();
  delete holder_;
  g_currentChangeIndex = nullptr;
}

std::uint32_t textOf(std::uint16_t t, std::uint64_t object, const char* name, std::int32_t* value,
                     std::uint64_t* failure) {
  *value = 0;
  std::uint64_t r = srv_AttrGet(t, object, name, value);
  // A missing attribute is an ordinary case and ends as 0. The answer 1 is only a flag, so callers
  // must report *failure and not the return value.
  if (failed(r) && errorId(r) != SRV_ATTR_ABSENT) {
    *failure = r;
    return 1;
  }
  if (failed(r)) *value = 0;
  return 0;
}

std::uint64_t familyOf(std::uint16_t t, std::uint64_t program, const OutFamily& family, std::uint64_t* id) {
  *id = 0;
  char name[54] = {};
  fixedCopy(name, sizeof name, family.name, 24);
  // An empty name succeeds with id 0, and the type is then updated with family id 0.
  if (!name[0]) return 0;
  std::uint64_t r = srv_FamilyIdGet(t, name, program, id);
  // A found family leaves here too, with its id set; only SRV_NOT_FOUND goes on to the creation.
  if (errorId(r) != SRV_NOT_FOUND) return r;
  std::uint8_t record[SRV_FAMILY_RECORD_SIZE] = {};
  // Only the 24 name bytes are filled; the rest of the new family's record stays zero.
  std::memcpy(record, name, 24);
  return srv_FamilyCreate(t, program, record, id);
}

// The order check of a found parameter type: it must stand after the previous
// placed one. Answers 0, RES_EXISTS (0x10003) or a store failure.
std::uint64_t orderCheck(std::uint16_t t, std::uint64_t type, std::uint64_t previous, std::uint64_t found) {
  // previous equal to the type means that nothing is placed yet, so a found type may stand
  // anywhere.
  if (previous == type) return 0;
  std::uint8_t walk[16] = {};
  // Whichever of found and previous the walk meets first decides. With A, B, C stored and previous
  // B, a found A is met first and refused, while for a found C the walk meets B first and answers
  // 0.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t p = 0;
    std::uint64_t r = memberNext(t, mode, type, walk, &p);
    if (errorId(r) == 35) return 0;
    if (failed(r) && errorId(r) != 165) return r;
    // Tested before previous, so that a name listed twice in a row, where found equals previous,
    // is refused as well.
    if (p == found) return RES_EXISTS;
    if (p == previous) return 0;
  }
}

// The fail-safe access hook, asked for an existing type with fail-safe
// behaviour: a non-zero answer refuses the change.
std::uint64_t accessCheck(Call& c, std::uint64_t type, std::uint64_t cpu, std::uint16_t location) {
  std::int32_t f = 0;
  if (std::uint64_t r = gl_FBehaviourCheckV7_1(type, &f, c.t()); failed(r)) return c.callee(r, location);
  if (f && OES_RErav_DoCheckFAccessRight(0, cpu, c.t()) != 0) return c.fail(RES_ACCESS_DENIED, location);
  return 0;
}

// The type a header names in the CPU's program (0 when there is none).
std::uint64_t namedType(Call& c, std::uint64_t cpu, const char* field, std::uint64_t* type) {
  *type = 0;
  std::uint64_t program = 0;
  // Failures come back without a location; the caller adds its own.
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return r;
  char name[25];
  fixedCopy(name, sizeof name, field, 24);
  std::uint64_t r = srv_BlockTypeIdGet(c.t(), program, name, type);
  // A missing type is no failure here: header() refuses it later with RES_TYPE_NOT_FOUND.
  return errorId(r) == SRV_NOT_FOUND ? 0 : r;
}

std::uint64_t updateBegin(Call& c, std::uint64_t cpu, const OutFamily& family, std::uint64_t* program,
                          std::uint64_t* familyId) {
  const std::uint16_t t = c.t();
  if (std::uint64_t r = srv_ErrorMessageListInit(t); failed(r)) return c.callee(r, 2);
  // Checked before the time stamp, so that an object of another kind is not written to.
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 4);
  if (std::uint64_t r = srv_TimestampUpdate(t, cpu, 1, 0); failed(r)) return c.callee(r, 3);
  if (std::uint64_t r = srv_ReplicationIdGet(t, cpu, program); failed(r)) return c.callee(r, 4);
  if (std::uint64_t r = familyOf(t, *program, family, familyId); failed(r)) return c.callee(r, 5);
  return 0;
}

std::uint64_t taskEntry(Call& c, std::uint64_t type, const char* entryName, BlocksUpdateRecord* record,
                        std::size_t* newTasks, std::vector<std::uint64_t>* allTasks) {
  char name[23] = {};
  // Blanks at both ends are cut: "  OB1 " gives n 6, then a 2 and n 5, and three bytes are copied.
  // At most 22 bytes are taken, which keeps a closing zero in the 23-byte name.
  std::size_t n = strnlen(entryName, 22), a = 0;
  while (a < n && entryName[a] == ' ') ++a;
  while (n > a && entryName[n - 1] == ' ') --n;
  std::memcpy(name, entryName + a, n - a);
  std::uint64_t id = 0;
  std::uint64_t r = srv_TasklistObjectSet(c.t(), type, name, &id);
  // A task that is already attached goes on: it joins allTasks but not the new tasks.
  if (failed(r) && errorId(r) != SRV_TASK_ATTACHED) return c.callee(r, 21);
  // Both task tables hold SRV_TASK_SLOTS tasks.
  if (allTasks->size() >= SRV_TASK_SLOTS) return c.fail(RES_INVALID_VALUE, 21);
  // The count of new tasks stays at or below the size of allTasks, so the slot check above covers
  // this table too.
  if (!failed(r)) std::memcpy(record->newTasks[(*newTasks)++], &id, 8);
  allTasks->push_back(id);
  return 0;
}

std::uint64_t udaEntry(Call& c, std::uint64_t owner, const char* entryName, const std::string& entryValue,
                       char (&name)[25], char (&value)[TYP_UDA_VALUE_MAX + 1], bool* written) {
  *written = false;
  fixedCopy(name, sizeof name, entryName, 24);
  std::memset(value, 0, sizeof value);
  // The value must not be longer than TYP_UDA_VALUE_MAX; the cleared byte behind it then ends the
  // text.
  std::memcpy(value, entryValue.data(), entryValue.size());
  // Shortens the text in place, so the caller gets back what is really written.
  std::uint64_t r = srv_UdaValueTruncate(value);
  if (failed(r) && errorId(r) != 0x10297) return c.callee(r, 22);
  r = srv_ObjectUdaUpdate(c.t(), owner, name, value, 0, 0);
  if (failed(r) && !isAnyOf(errorId(r), {RES_VALUE_NOT_SETTABLE, RES_VALUE_DOES_NOT_FIT, SRV_NAME_TOO_LONG, 0x10096, 0x100D3, 0x100D9, RES_TEXT_TOO_LONG, SRV_UDA_NOT_FOUND,
                                          0x10290, 0x10291, 0x10292, 0x10293, 0x1029B}))
    return c.callee(r, 22);
  *written = !failed(r);
  return 0;
}

std::uint64_t changeRecordFinish(Call& c, std::uint64_t id, const char* oldValue, const std::uint8_t* oldSupplement,
                                 TypeChangeRecord& change, bool* instanceFlag) {
  char now[257] = {};
  if (std::uint64_t x = srv_ValueGet(c.t(), id, now, 0, 0); failed(x)) return c.callee(x, 23);
  // All 256 bytes are compared, also those behind the end of the text, so both buffers have to
  // start zero-filled.
  change.valueChanged = std::memcmp(now, oldValue, 256) != 0 ? 1 : 0;
  std::memcpy(change.oldValue, oldValue, 256);
  std::uint8_t supplement[SRV_SUPPLEMENT_SIZE] = {};
  std::uint64_t sp = srv_SupplementAttrGet(c.t(), id, supplement);
  // Without a supplement the new texts count as empty, and each text the old one had is noted as
  // removed.
  if (failed(sp) && errorId(sp) != SRV_NO_SUPPLEMENT) return c.callee(sp, 23);
  for (int i = 0; i < 4; ++i) {
    bool before = oldSupplement[kSupplementAt[i]] != 0;
    bool after = supplement[kSupplementAt[i]] != 0;
    // Only a text that was there and is now empty is noted; a new or altered text is not. The
    // names are static, so the pointers stay good in the copied record.
    if (before && !after) change.removedTexts[change.removedTextCount++] = kRemovedTextNames[i];
  }
  // The flag is only raised here, so a later unchanged parameter does not undo it.
  // typeIncompatible travels in the record but does not raise it.
  if (change.valueChanged || change.flag171Lost || change.flag170Lost || change.removedTextCount) *instanceFlag = true;
  // Inserted even when nothing differs, so each reused parameter type that gets here has an entry.
  if (std::uint32_t e = changeIndexInsert(id, change)) return c.fail(e, 23);
  return 0;
}

std::uint64_t memberOwnerMark(Call& c, std::uint64_t owner) {
  void* orec = nullptr;
  if (std::uint64_t w = tms_ObjectWrite(c.t(), owner, &orec); failed(w)) return c.callee(w, 42);
  // The mark takes bytes 220 and 221, so the record must hold at least 222 bytes.
  if (!recordHolds(owner, 222)) return c.fail(RES_DB_INCONSISTENT, 42);
  std::uint16_t one = 1;
  std::memcpy(static_cast<std::uint8_t*>(orec) + 220, &one, 2);
  return 0;
}

std::uint64_t parameterFinish(Call& c, std::uint64_t id, const char* value, std::size_t valueWidth,
                              std::int32_t notation, const char* comment, std::int32_t udaDirection) {
  const std::uint16_t t = c.t();
  if (value) {
    char buffer[257] = {};
    fixedCopy(buffer, sizeof buffer, value, valueWidth);
    std::uint64_t x = srv_ValueToIecConvert(t, id, notation, buffer, nullptr);
    if (isAnyOf(errorId(x), {RES_TEXT_TOO_LONG, RES_OUT_OF_RANGE})) return c.fail(errorId(x), 44);
    // A value that does not parse is dropped, not refused: the emptied buffer makes the next step
    // leave the stored value alone.
    if (errorId(x) == SRV_VALUE_SYNTAX) std::memset(buffer, 0, sizeof buffer);
    else if (failed(x)) return c.callee(x, 44);
    if (buffer[0]) {
      x = srv_ValueSet(t, 0, id, buffer, nullptr, 0, 0, nullptr);
      if (isAnyOf(errorId(x), {RES_VALUE_NOT_SETTABLE, RES_VALUE_NOT_WRITABLE})) return c.fail(RES_INVALID_VALUE, 45);
      if (failed(x)) return c.callee(x, 45);
    }
  }
  std::uint8_t attrs[SRV_PARA_ATTR_SET_SIZE] = {};
  std::int32_t one = 1;
  // The number ends at 164, where the comment starts; the rest of the attribute set stays zero.
  std::memcpy(attrs + 160, &one, 4);
  fixedCopy(reinterpret_cast<char*>(attrs + 164), 81, comment, 80);
  std::uint64_t x = srv_ParaAttributesSet(t, id, attrs, 0);
  if (isAnyOf(errorId(x), {0x10014, RES_OUT_OF_RANGE, RES_VALUE_DOES_NOT_FIT, RES_TEXT_TOO_LONG})) return c.fail(RES_INVALID_VALUE, 46);
  if (failed(x) && errorId(x) != SRV_ATTR_NOTHING_SET) return c.callee(x, 46);
  // Old attributes have to go before run() writes the UDA entries that follow the parameter, or
  // the new ones would be removed with them.
  if (std::uint64_t u = typeUdasRemove(t, id, udaDirection); failed(u)) return c.callee(u, 47);
  return 0;
}

std::uint64_t blocksFollow(Call& c, std::uint64_t type, std::uint64_t previous,
                           const std::vector<std::uint64_t>& allTasks, std::size_t newTasks,
                           BlocksUpdateRecord* record, bool changed, std::int32_t deleteMode,
                           intptr_t* messages) {
  const std::uint16_t t = c.t();
  std::uint8_t table[SRV_TASK_SLOTS][16] = {};
  // Each slot is 16 bytes with the id in the first eight. taskEntry keeps the list within
  // SRV_TASK_SLOTS.
  for (std::size_t i = 0; i < allTasks.size(); ++i) std::memcpy(table[i], &allTasks[i], 8);
  if (std::uint64_t x = srv_BlockTypeTaskListUpdate(t, type, table, record->taskResult); failed(x))
    return c.callee(x, 55);
  std::uint64_t detached = 0;
  std::memcpy(&detached, record->taskResult, 8);
  // alarmsChanged is not among these reasons; a family that counts it has to bring it in through
  // changed.
  if (changed || record->interfaceChanged || record->mcChanged || newTasks > 0 || detached != 0) {
    // The index must still be alive here, which the scope in updateExport sees to by outlasting
    // run().
    record->changeIndex = g_currentChangeIndex ? &g_currentChangeIndex->api : nullptr;
    if (std::uint64_t x = srv_BlockTypeBlocksUpdate(t, type, record, previous, 0, 0); failed(x))
      return c.callee(x, 56);
  }
  if (std::uint64_t x = srv_TimestampUpdate(t, type, 1, 0); failed(x)) return c.callee(x, 57);
  // Comes after the blocks' update; both calls get previous as the mark where the placed parameter
  // types end.
  if (std::uint64_t x = srv_BlockTypeParaTypesDelete(t, type, previous, deleteMode); failed(x))
    return c.callee(x, 57);
  // The server's list goes to the caller, who frees it (the count is not
  // passed on).
  std::int32_t count = 0;
  if (std::uint64_t x = srv_ErrorMessageListGet(t, messages, &count); failed(x)) return c.callee(x, 58);
  return 0;
}

std::uint64_t updateEnd(Call& c, intptr_t* messages) {
  const std::uint64_t w = c.ok();
  if (failed(w) && *messages) {
    srv_MemoryDeallocate(reinterpret_cast<void*>(*messages));
    *messages = 0;
  }
  return w;
}

}  // namespace talvex::typ
