// The block-type updates: the stored type rewritten from a type-interface list
// in passes (inputs, in/outs, outputs), what changed per parameter type kept in
// the change index, and every block of the type made to follow.
#include <cstdio>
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
#include <records/block_type.h>
#include <records/para_type.h>

#include "dl_string.h"
#include "gl_error.h"
#include "typ_lists.h"
#include "typ_update.h"

namespace talvex::typ {

namespace {

namespace bt = rec::block_type;
namespace pt = rec::para_type;

// The cast from the api part back to its holder needs the api to sit at the very start of
// ChangeIndex, because blocksFollow hands out the address of that part. A failing search becomes
// RES_INVALID_VALUE. A key that is not in the index still answers 0, with *found as 0 and *record
// untouched, so callers must look at *found before they use the record.
std::uint64_t changeIndexFind(const SrvChangeIndex* self, std::uint64_t paraType, TypeChangeRecord* record,
                              std::int32_t* found) {
  const auto* holder = reinterpret_cast<const ChangeIndex*>(self);
  OrderedIndexPayload356 payload;
  int r = holder->index.Find(paraType, &payload, found);
  if (r) return RES_INVALID_VALUE;
  if (*found) std::memcpy(record, &payload, sizeof *record);
  return 0;
}

}  // namespace

// The allocation does not throw, so holder_ can be null and the entry point has to ask ok() before
// going on. The index is published through g_currentChangeIndex, where blocksFollow picks it up,
// so the scope must outlive the whole update.
ChangeIndexScope::ChangeIndexScope() {
  holder_ = new (std::nothrow) ChangeIndex();
  if (holder_) holder_->api.find = changeIndexFind;
  g_currentChangeIndex = holder_;
}

// The index contents are destroyed before the holder that contains them. The global goes to null
// and not back to an earlier holder, so two scopes must not be nested.
ChangeIndexScope::~ChangeIndexScope() {
  if (holder_) holder_->index.Destroy();
  delete holder_;
  g_currentChangeIndex = nullptr;
}

// Reads a numeric attribute and treats a missing one as 0. The return value is only a flag: 1
// means a real failure, whose code is then in *failure, and 0 means *value can be used. *failure
// is not written on success, so it must not be read then.
std::uint32_t textOf(std::uint16_t t, std::uint64_t object, const char* name, std::int32_t* value,
                     std::uint64_t* failure) {
  *value = 0;
  std::uint64_t r = srv_AttrGet(t, object, name, value);
  if (failed(r) && errorId(r) != SRV_ATTR_ABSENT) {
    *failure = r;
    return 1;
  }
  if (failed(r)) *value = 0;
  return 0;
}

// An empty family name is valid and gives id 0 with success. Any answer other than SRV_NOT_FOUND,
// good or bad, goes straight back; only a name that is not found leads to a new family, whose
// record starts with the 24 name bytes and is zero elsewhere.
std::uint64_t familyOf(std::uint16_t t, std::uint64_t program, const OutFamily& family, std::uint64_t* id) {
  *id = 0;
  char name[54] = {};
  fixedCopy(name, sizeof name, family.name, 24);
  if (!name[0]) return 0;
  std::uint64_t r = srv_FamilyIdGet(t, name, program, id);
  if (errorId(r) != SRV_NOT_FOUND) return r;
  std::uint8_t record[SRV_FAMILY_RECORD_SIZE] = {};
  std::memcpy(record, name, 24);
  return srv_FamilyCreate(t, program, record, id);
}

// The order check of a found parameter type: it must stand after the previous
// placed one. Answers 0, RES_EXISTS (0x10003) or a store failure.
std::uint64_t orderCheck(std::uint16_t t, std::uint64_t type, std::uint64_t previous, std::uint64_t found) {
  // previous equal to type is the sign used throughout the update that no parameter type has been
  // placed yet, so there is no order to break.
  if (previous == type) return 0;
  std::uint8_t walk[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t p = 0;
    std::uint64_t r = memberNext(t, mode, type, walk, &p);
    if (errorId(r) == 35) return 0;
    if (failed(r) && errorId(r) != 165) return r;
    // found is tested before previous, so a name repeated directly after itself is refused too.
    // With members EN, A, B, C and previous at A, looking for B meets A first and answers 0, while
    // looking for EN or A answers RES_EXISTS.
    if (p == found) return RES_EXISTS;
    if (p == previous) return 0;
  }
}

// The fail-safe access hook, asked for an existing type with fail-safe
// behaviour: a non-zero answer refuses the change.
std::uint64_t accessCheck(Call& c, std::uint64_t type, std::uint64_t cpu, std::uint16_t location) {
  // The hook is asked only when the behaviour check sets f; for other types the answer is 0
  // without a question. Both outcomes are reported under the location the caller passes in.
  std::int32_t f = 0;
  if (std::uint64_t r = gl_FBehaviourCheckV7_1(type, &f, c.t()); failed(r)) return c.callee(r, location);
  if (f && OES_RErav_DoCheckFAccessRight(0, cpu, c.t()) != 0) return c.fail(RES_ACCESS_DENIED, location);
  return 0;
}

// The type a header names in the CPU's program (0 when there is none).
std::uint64_t namedType(Call& c, std::uint64_t cpu, const char* field, std::uint64_t* type) {
  *type = 0;
  // The lookup is limited to the program that belongs to this CPU, and the header name is cut to
  // 24 characters first. Not finding the type is a success that leaves *type at 0; any other
  // failure is returned raw, so the caller has to wrap it with its own location.
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return r;
  char name[25];
  fixedCopy(name, sizeof name, field, 24);
  std::uint64_t r = srv_BlockTypeIdGet(c.t(), program, name, type);
  return errorId(r) == SRV_NOT_FOUND ? 0 : r;
}

// Prepares what the passes rely on: an initialised message list, the program id and the family id.
// The kind of the CPU object is tested before its timestamp is touched, so a wrong object is
// refused unchanged. The family may be created here, because header() needs its id for
// srv_BlockTypeUpdate.
std::uint64_t updateBegin(Call& c, std::uint64_t cpu, const OutFamily& family, std::uint64_t* program,
                          std::uint64_t* familyId) {
  const std::uint16_t t = c.t();
  if (std::uint64_t r = srv_ErrorMessageListInit(t); failed(r)) return c.callee(r, 2);
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 4);
  if (std::uint64_t r = srv_TimestampUpdate(t, cpu, 1, 0); failed(r)) return c.callee(r, 3);
  if (std::uint64_t r = srv_ReplicationIdGet(t, cpu, program); failed(r)) return c.callee(r, 4);
  if (std::uint64_t r = familyOf(t, *program, family, familyId); failed(r)) return c.callee(r, 5);
  return 0;
}

// Attaches one task to the type and files it in up to two tables: allTasks gets each task the list
// names, record->newTasks only those that were not attached before. blocksFollow later uses the
// first for the type's task list and the count of the second to decide whether the blocks need an
// update.
std::uint64_t taskEntry(Call& c, std::uint64_t type, const char* entryName, BlocksUpdateRecord* record,
                        std::size_t* newTasks, std::vector<std::uint64_t>* allTasks) {
  char name[23] = {};
  // At most 22 characters count, and blanks are cut at both ends. For "  T1 " the length is 5, a
  // becomes 2 and n becomes 4, so the two characters "T1" are copied.
  std::size_t n = strnlen(entryName, 22), a = 0;
  while (a < n && entryName[a] == ' ') ++a;
  while (n > a && entryName[n - 1] == ' ') --n;
  std::memcpy(name, entryName + a, n - a);
  std::uint64_t id = 0;
  std::uint64_t r = srv_TasklistObjectSet(c.t(), type, name, &id);
  if (failed(r) && errorId(r) != SRV_TASK_ATTACHED) return c.callee(r, 21);
  // Both task tables hold SRV_TASK_SLOTS tasks.
  if (allTasks->size() >= SRV_TASK_SLOTS) return c.fail(RES_INVALID_VALUE, 21);
  // One capacity test covers both tables, since a new task is also pushed to allTasks and newTasks
  // can therefore not run ahead of its size.
  if (!failed(r)) std::memcpy(record->newTasks[(*newTasks)++], &id, 8);
  allTasks->push_back(id);
  return 0;
}

// Writes one attribute to the owner. A listed set of refusals is tolerated: the update goes on
// with *written false and the attribute is left out. Other failures end the call. The cleaned name
// and value are handed back so that the caller can follow what was really stored.
std::uint64_t udaEntry(Call& c, std::uint64_t owner, const char* entryName, const std::string& entryValue,
                       char (&name)[25], char (&value)[TYP_UDA_VALUE_MAX + 1], bool* written) {
  *written = false;
  fixedCopy(name, sizeof name, entryName, 24);
  std::memset(value, 0, sizeof value);
  std::memcpy(value, entryValue.data(), entryValue.size());
  std::uint64_t r = srv_UdaValueTruncate(value);
  // 0x10297 from the truncation is accepted, and the value then goes on to the store in the form
  // the call left it in.
  if (failed(r) && errorId(r) != 0x10297) return c.callee(r, 22);
  r = srv_ObjectUdaUpdate(c.t(), owner, name, value, 0, 0);
  if (failed(r) && !isAnyOf(errorId(r), {RES_VALUE_NOT_SETTABLE, RES_VALUE_DOES_NOT_FIT, SRV_NAME_TOO_LONG, 0x10096, 0x100D3, 0x100D9, RES_TEXT_TOO_LONG, SRV_UDA_NOT_FOUND,
                                          0x10290, 0x10291, 0x10292, 0x10293, 0x1029B}))
    return c.callee(r, 22);
  *written = !failed(r);
  return 0;
}

// Runs after the new value, comment and attributes are stored, and compares that state with what
// was saved before the update. A record goes into the index even if nothing changed, while
// *instanceFlag is only ever raised, never cleared, so one affected parameter is enough to make
// the blocks follow.
std::uint64_t changeRecordFinish(Call& c, std::uint64_t id, const char* oldValue, const std::uint8_t* oldSupplement,
                                 TypeChangeRecord& change, bool* instanceFlag) {
  char now[257] = {};
  if (std::uint64_t x = srv_ValueGet(c.t(), id, now, 0, 0); failed(x)) return c.callee(x, 23);
  // All 256 bytes are compared, not just the text. This relies on both buffers being zeroed before
  // srv_ValueGet fills them, as otherwise leftovers behind a short text could count as a change.
  change.valueChanged = std::memcmp(now, oldValue, 256) != 0 ? 1 : 0;
  std::memcpy(change.oldValue, oldValue, 256);
  std::uint8_t supplement[SRV_SUPPLEMENT_SIZE] = {};
  std::uint64_t sp = srv_SupplementAttrGet(c.t(), id, supplement);
  // A parameter without a supplement is compared as one with all bytes zero. If the old supplement
  // had the first and third of the four marks set and there is none now, removedTextCount becomes
  // 2 and holds the first and third names.
  if (failed(sp) && errorId(sp) != SRV_NO_SUPPLEMENT) return c.callee(sp, 23);
  for (int i = 0; i < 4; ++i) {
    bool before = oldSupplement[kSupplementAt[i]] != 0;
    bool after = supplement[kSupplementAt[i]] != 0;
    if (before && !after) change.removedTexts[change.removedTextCount++] = kRemovedTextNames[i];
  }
  if (change.valueChanged || change.flag171Lost || change.flag170Lost || change.removedTextCount) *instanceFlag = true;
  if (std::uint32_t e = changeIndexInsert(id, change)) return c.fail(e, 23);
  return 0;
}

// Sets the 16-bit word at offset 220 of the record to 1. The size test asks for 222 bytes because
// the word ends there; it has to pass before the write.
std::uint64_t memberOwnerMark(Call& c, std::uint64_t owner) {
  void* orec = nullptr;
  if (std::uint64_t w = tms_ObjectWrite(c.t(), owner, &orec); failed(w)) return c.callee(w, 42);
  if (!recordHolds(owner, 222)) return c.fail(RES_DB_INCONSISTENT, 42);
  std::uint16_t one = 1;
  std::memcpy(static_cast<std::uint8_t*>(orec) + 220, &one, 2);
  return 0;
}

// Stores the parts of a parameter that its set record does not carry: value, comment, and the
// removal of its present attributes. A null value means the stored value is left alone. The
// removal must come before the attribute entries of the list are written, or it would take them
// away again.
std::uint64_t parameterFinish(Call& c, std::uint64_t id, const char* value, std::size_t valueWidth,
                              std::int32_t notation, const char* comment, std::int32_t udaDirection) {
  const std::uint16_t t = c.t();
  if (value) {
    char buffer[257] = {};
    fixedCopy(buffer, sizeof buffer, value, valueWidth);
    std::uint64_t x = srv_ValueToIecConvert(t, id, notation, buffer, nullptr);
    if (isAnyOf(errorId(x), {RES_TEXT_TOO_LONG, RES_OUT_OF_RANGE})) return c.fail(errorId(x), 44);
    // A text that does not parse as a value is not an error here: the buffer is emptied and the
    // block below is skipped, so the parameter keeps the value it has. A text that is too long or
    // out of range does refuse the update.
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
  // The attribute set is zero except for the 1 at offset 160 and the comment that starts right
  // behind it at 164, with room for 80 characters and the terminator.
  std::memcpy(attrs + 160, &one, 4);
  fixedCopy(reinterpret_cast<char*>(attrs + 164), 81, comment, 80);
  std::uint64_t x = srv_ParaAttributesSet(t, id, attrs, 0);
  if (isAnyOf(errorId(x), {0x10014, RES_OUT_OF_RANGE, RES_VALUE_DOES_NOT_FIT, RES_TEXT_TOO_LONG})) return c.fail(RES_INVALID_VALUE, 46);
  if (failed(x) && errorId(x) != SRV_ATTR_NOTHING_SET) return c.callee(x, 46);
  if (std::uint64_t u = typeUdasRemove(t, id, udaDirection); failed(u)) return c.callee(u, 47);
  return 0;
}

// Closes the update in a fixed order: task list, blocks, timestamp, then deletion of the parameter
// types behind previous. The blocks are updated while those parameter types still exist. Timestamp
// and deletion also run when no block needs an update.
std::uint64_t blocksFollow(Call& c, std::uint64_t type, std::uint64_t previous,
                           const std::vector<std::uint64_t>& allTasks, std::size_t newTasks,
                           BlocksUpdateRecord* record, bool changed, std::int32_t deleteMode,
                           intptr_t* messages) {
  const std::uint16_t t = c.t();
  std::uint8_t table[SRV_TASK_SLOTS][16] = {};
  // Each 16-byte row takes a task id in its first 8 bytes and stays zero in the rest. taskEntry
  // keeps allTasks within SRV_TASK_SLOTS, which is what keeps this loop inside the table.
  for (std::size_t i = 0; i < allTasks.size(); ++i) std::memcpy(table[i], &allTasks[i], 8);
  if (std::uint64_t x = srv_BlockTypeTaskListUpdate(t, type, table, record->taskResult); failed(x))
    return c.callee(x, 55);
  // The task list update has just filled taskResult. A non-zero first id there makes the blocks
  // follow even if neither the interface nor any flag changed, for example when the new list
  // merely drops a task.
  std::uint64_t detached = 0;
  std::memcpy(&detached, record->taskResult, 8);
  if (changed || record->interfaceChanged || record->mcChanged || newTasks > 0 || detached != 0) {
    // The server receives only the api part and calls back through its find pointer, so the index
    // has to be complete and alive at this point. Without a current scope it gets null.
    record->changeIndex = g_currentChangeIndex ? &g_currentChangeIndex->api : nullptr;
    if (std::uint64_t x = srv_BlockTypeBlocksUpdate(t, type, record, previous, 0, 0); failed(x))
      return c.callee(x, 56);
  }
  if (std::uint64_t x = srv_TimestampUpdate(t, type, 1, 0); failed(x)) return c.callee(x, 57);
  if (std::uint64_t x = srv_BlockTypeParaTypesDelete(t, type, previous, deleteMode); failed(x))
    return c.callee(x, 57);
  // The server's list goes to the caller, who frees it (the count is not
  // passed on).
  std::int32_t count = 0;
  if (std::uint64_t x = srv_ErrorMessageListGet(t, messages, &count); failed(x)) return c.callee(x, 58);
  return 0;
}

// Ending the call can itself fail. The message list is then released and the pointer cleared, so
// that a caller never owns a list from a failed call.
std::uint64_t updateEnd(Call& c, intptr_t* messages) {
  const std::uint64_t w = c.ok();
  if (failed(w) && *messages) {
    srv_MemoryDeallocate(reinterpret_cast<void*>(*messages));
    *messages = 0;
  }
  return w;
}

namespace {

namespace bt = rec::block_type;
namespace pt = rec::para_type;

constexpr std::int32_t kUpdate = 0xa006e;
constexpr std::int32_t kUpdateV60 = 0xa006f;


// Three attribute texts in the fixed order Y5_event, Y5_qc, Y5_ts. uda() fills them by that index
// and srv_PvUdasGet is called with the same order, which is what makes old and new comparable.
// Each holds 254 characters and a terminator.
struct Pv {
  char text[3][255] = {};
};

// A parameter type placed in this update whose change record is completed
// when the next parameter entry (or the end) comes.
struct Pending {
  bool active = false;
  bool reused = false;
  std::uint64_t id = 0;
  // The old values are captured before srv_ParaTypeUpdate overwrites the stored parameter type,
  // and they mean something only when reused is true. For a newly created one they stay zero.
  std::int32_t oldMc = 0;
  std::uint8_t old118 = 0, old170 = 0, old171 = 0;
  char oldValue[257] = {};
  Pv oldPv;
  Pv newPv;
  std::uint8_t oldSupplement[SRV_SUPPLEMENT_SIZE] = {};
  std::int32_t typeIncompatible = 0;
};

// One object carries out one update, through a single call of run(). header() finds the type and
// sets the starting state, parameter() places entries one after another, uda() adds attributes to
// whatever udaOwner_ names, finishPending() works out what changed, and finalSteps() stores the
// counts and lets the blocks follow. The methods communicate through the members, so their order
// matters.
class Y5Update {
 public:
  Y5Update(Call& c, std::uint64_t cpu, const OutFamily& family, TypeInterfaceEntry** cursor, std::uint64_t* type,
           intptr_t* messages)
      : c_(c), t_(c.t()), cpu_(cpu), family_(family), cursor_(cursor), typeOut_(type), messages_(messages) {}

  std::uint64_t run();

 private:
  std::uint64_t header(TypeInterfaceEntry* e);
  std::uint64_t enEno(const char* name, std::int32_t cls);
  std::uint64_t parameter(TypeInterfaceEntry* e, std::int32_t cls);
  std::uint64_t uda(TypeInterfaceEntry* e);
  std::uint64_t finishPending();
  std::uint64_t stamp(TypeInterfaceEntry* e);
  std::uint64_t task(TypeInterfaceEntry* e);
  std::uint64_t finalSteps();

  Call& c_;
  std::uint16_t t_;
  std::uint64_t cpu_;
  const OutFamily& family_;
  // Points at the caller's cursor, so that a structured parameter can move it forward over the
  // entries it consumes. run() must therefore read *cursor_ again after parameter() instead of
  // going on from its saved entry.
  TypeInterfaceEntry** cursor_;
  std::uint64_t* typeOut_;
  intptr_t* messages_;

  // previous_ is the last placed parameter type, or type_ itself as long as none is placed. Each
  // new placement goes behind it, and whatever still stands behind it at the end is no longer part
  // of the interface.
  std::uint64_t program_ = 0, family_id_ = 0, type_ = 0, previous_ = 0;
  // 1 for the FB and SFB kinds, 2 for FC and SFC. Several rules in parameter() depend on it.
  std::int32_t typeClass_ = 0;
  std::int32_t edcBefore_ = 0;
  bool instanceFlag_ = false, failSafeInputs_ = false, mcBlock_ = false;
  std::uint8_t pair_[2] = {};
  std::int32_t flag446_ = 0;
  std::unique_ptr<BlocksUpdateRecord> record_ = std::make_unique<BlocksUpdateRecord>();
  std::vector<std::uint64_t> allTasks_;
  std::size_t newTasks_ = 0;
  // all_ and the three direction counters include EN and ENO when these are placed. The flag
  // counters count only parameters with flag176 set, plus EN and ENO. finalSteps() writes all
  // seven into the type record.
  std::uint16_t all_ = 0, in_ = 0, out_ = 0, inOut_ = 0, flagIn_ = 0, flagOut_ = 0, flagInOut_ = 0;
  // Receiver of the attribute entries that come next. 0 means they are skipped, which is how a
  // pass ignores the attributes of parameters that belong to another pass.
  std::uint64_t udaOwner_ = 0;
  Pending pending_;
};

std::uint64_t Y5Update::header(TypeInterfaceEntry* e) {
  const auto& h = e->u.header;
  char name[25] = {};
  if (e->name[0]) {
    fixedCopy(name, sizeof name, e->name, 24);
  } else {
    // Without a name the type is looked up by its resource: kind 1 with number 12 gives "FB12",
    // kind 4 with number 7 gives "SFC7". The range test must come first because the kind indexes
    // the table.
    static const char* const kPrefix[5] = {"", "FB", "FC", "SFB", "SFC"};
    if (h.resKind < 1 || h.resKind > 4) return c_.fail(RES_INVALID_VALUE, 10);
    std::snprintf(name, sizeof name, "%s%u", kPrefix[h.resKind], static_cast<unsigned>(h.resNumber));
  }
  std::uint64_t r = srv_BlockTypeIdGet(t_, program_, name, &type_);
  if (errorId(r) == SRV_NOT_FOUND) return c_.fail(RES_TYPE_NOT_FOUND, 11);
  if (failed(r)) return c_.callee(r, 11);
  *typeOut_ = type_;
  // The EDC behaviour and the alarm inputs are taken now, before srv_BlockTypeUpdate and the
  // parameter passes alter the type. finalSteps() compares the first with the state at the end.
  if (std::uint64_t x = srv_EDCBehaviourCheck(t_, type_, &edcBefore_); failed(x)) return c_.callee(x, 12);
  if (std::uint64_t x = srv_AlarmInputsGet(t_, type_, record_->alarmInputs); failed(x)) return c_.callee(x, 12);
  if (h.resKind < 1 || h.resKind > 4) return c_.fail(RES_INVALID_VALUE, 13);
  BlockTypeSetRecord set;
  std::memset(&set, 0, sizeof set);
  std::memcpy(set.name, name, std::strlen(name));
  typeClass_ = h.resKind == 1 || h.resKind == 3 ? 1 : 2;
  set.typeClass = typeClass_;
  set.typeMc = static_cast<std::uint8_t>(h.typeMc);
  set.flag446 = static_cast<std::uint8_t>(h.flag446);
  set.flag444 = static_cast<std::uint8_t>(h.flag444);
  set.operatorFlag = static_cast<std::uint8_t>(h.operatorFlag);
  char comment[81];
  fixedCopy(comment, sizeof comment, e->comment, 80);
  std::memcpy(set.comment, comment, 80);
  set.flag465 = h.flag465;
  fixedCopy(comment, 9, h.text8, 8);
  std::memcpy(set.text8, comment, 8);
  fixedCopy(comment, 41, h.text40, 40);
  std::memcpy(set.text40, comment, 40);
  TypeAddressRecord address;
  std::memset(&address, 0, sizeof address);
  address.first = static_cast<std::uint8_t>(h.flag444);
  address.second = h.resNumber;
  address.third = h.resKind;
  flag446_ = h.flag446;
  pair_[0] = h.pair[0];
  pair_[1] = h.pair[1];
  // With flag446 set, a non-zero second value must be greater than the first: 2 and 8 pass, 4 and
  // 4 are refused. A second value of 0 is accepted with any first value.
  if (h.flag446 && h.pair[1] && h.pair[1] <= h.pair[0]) return c_.fail(RES_INVALID_VALUE, 13);
  const void* rec = nullptr;
  if (std::uint64_t x = tms_ObjectRead(t_, type_, &rec); failed(x)) return c_.callee(x, 14);
  if (!recordHolds(type_, bt::kSize)) return c_.fail(RES_DB_INCONSISTENT, 14);
  // This comparison has to happen before the update below, which is given the new flag465. A
  // difference raises instanceFlag_, so the blocks follow even if no parameter changed.
  if (bt::graphicType.get(rec) != static_cast<std::uint8_t>(h.flag465)) instanceFlag_ = true;
  r = srv_BlockTypeUpdate(t_, type_, family_id_, &set, &address, 1);
  if (isAnyOf(errorId(r), {0x10007, RES_MULTI_PIN_PARA_FIXED, 0x10227})) return c_.fail(errorId(r), 15);
  if (failed(r)) return c_.callee(r, 15);
  // Marks the start of the placement. EN comes next so that it stands before the first input of
  // the list.
  previous_ = type_;
  if (std::uint64_t x = enEno("EN", 1); failed(x)) return x;
  if (std::uint64_t x = typeUdasRemove(t_, type_, 0); failed(x)) return c_.callee(x, 17);
  std::uint8_t a[6] = {}, b[6] = {};
  r = srv_AlarmModificationTimestampGet(t_, type_, a, b, 1);
  // The call delivers two stamps of 6 bytes. If they differ, the alarms count as changed and the
  // blocks will follow. A type that has no alarm stamp is accepted, and the step that sets one is
  // then skipped.
  if (!failed(r) && std::memcmp(a, b, 6) != 0) record_->alarmsChanged = 1;
  if (failed(r) && errorId(r) != SRV_NO_ALARM_STAMP) return c_.callee(r, 18);
  if (!failed(r)) {
    if (std::uint64_t x = srv_AlarmModificationTimestampSet(t_, type_); failed(x)) return c_.callee(x, 18);
    r = srv_AlarmModificationTimestampGet(t_, type_, a, b, 1);
    if (failed(r) && errorId(r) != SRV_NO_ALARM_STAMP) return c_.callee(r, 18);
  }
  udaOwner_ = type_;
  return 0;
}

// "EN" (before the first input) and "ENO" (before the first output): kept in
// place with their name only.
std::uint64_t Y5Update::enEno(const char* name, std::int32_t cls) {
  std::uint64_t id = 0;
  std::uint64_t r = srv_ParaTypeIdGet(t_, name, type_, 0, 0, &id, 0);
  // A type without the parameter is left without it, and one whose direction differs from cls is
  // not touched either. In both cases previous_ and the counters stay as they are.
  if (errorId(r) == SRV_NOT_FOUND) return 0;
  if (failed(r)) return c_.callee(r, 16);
  const void* rec = nullptr;
  if (std::uint64_t x = tms_ObjectRead(t_, id, &rec); failed(x)) return c_.callee(x, 16);
  if (!recordHolds(id, pt::kSize)) return c_.fail(RES_DB_INCONSISTENT, 16);
  if (pt::direction.get(rec) != cls) return 0;
  ParaTypeSetRecord set;
  std::memset(&set, 0, sizeof set);
  std::memcpy(set.name, name, std::strlen(name));
  // The rest as stored, so that only the name and the place are the update's.
  set.paraClass = pt::direction.get(rec);
  set.dataType = pt::dataType.get(rec);
  set.subType = pt::length.get(rec);
  set.flag170 = pt::paraFlag.get(rec);
  set.flag171 = pt::forceFlag.get(rec);
  set.flag173 = pt::multiPin.get(rec);
  set.flag176 = pt::visible.get(rec);
  set.failSafeInput = pt::failSafeMark.get(rec);
  set.memberOwner = pt::structTypeId.get(rec);
  set.pair[0] = pt::pinCount.get(rec);
  set.pair[1] = pt::multiPinByte.get(rec);
  TypeAddressRecord address;
  std::memset(&address, 0, sizeof address);
  r = srv_ParaTypeUpdate(t_, id, &set, &address, previous_, 0, 0);
  if (errorId(r) == SRV_PARA_TYPE_CHANGED) record_->interfaceChanged = 1;
  else if (failed(r)) return c_.callee(r, 16);
  // From here on the parameter counts as placed. If the list then names "EN" itself as an input,
  // orderCheck meets it at previous_ and the update ends with RES_EXISTS.
  previous_ = id;
  ++all_;
  if (cls == 1) {
    ++in_;
    ++flagIn_;
  } else {
    ++out_;
    ++flagOut_;
  }
  TypeChangeRecord zero;
  // The zeroed record states that nothing changed. EN and ENO thus have an entry in the change
  // index like the reused parameters, but never pass through pending_.
  std::memset(&zero, 0, sizeof zero);
  if (std::uint32_t e = changeIndexInsert(id, zero)) return c_.fail(e, 16);
  return 0;
}

std::uint64_t Y5Update::stamp(TypeInterfaceEntry* e) {
  void* rec = nullptr;
  if (std::uint64_t x = tms_ObjectWrite(t_, type_, &rec); failed(x)) return c_.callee(x, 20);
  // For a stamp entry the name field carries raw bytes, not text; the comparison and copy further
  // down use six of them, so they must not be treated as a string.
  bt::interfaceStamp.set(rec, reinterpret_cast<const std::uint8_t*>(e->name));
  SrvMappingResults m;
  if (std::uint64_t x = srv_MappingResultsGet(t_, type_, &m, 0); failed(x)) return c_.callee(x, 20);
  std::int32_t kind = m.part.blockType.resourceKind;
  if (!m.mappedObjectId || (kind != 1 && kind != 2)) return 0;
  // The stamp lies at a different offset in the two mapped record kinds. The size test covers its
  // end, 216 or 88 bytes, before anything is read or written there.
  std::size_t at = kind == 1 ? 210 : 82;
  void* res = nullptr;
  if (std::uint64_t x = tms_ObjectWrite(t_, m.mappedObjectId, &res); failed(x)) return c_.callee(x, 20);
  if (!recordHolds(m.mappedObjectId, at + 6)) return c_.fail(RES_DB_INCONSISTENT, 20);
  auto* bytes = static_cast<std::uint8_t*>(res) + at;
  // The old stamp must be compared before it is overwritten. A difference counts as an interface
  // change in its own right, even if each parameter turns out the same.
  if (std::memcmp(bytes, e->name, 6) != 0) {
    record_->interfaceChanged = 1;
    record_->stampChanged = 1;
  }
  std::memcpy(bytes, e->name, 6);
  return 0;
}

std::uint64_t Y5Update::task(TypeInterfaceEntry* e) {
  return taskEntry(c_, type_, e->name, record_.get(), &newTasks_, &allTasks_);
}

std::uint64_t Y5Update::uda(TypeInterfaceEntry* e) {
  if (!udaOwner_) return 0;
  char name[25] = {};
  char value[TYP_UDA_VALUE_MAX + 1] = {};
  bool written = false;
  if (std::uint64_t x = udaEntry(c_, udaOwner_, e->name, udaValue(e), name, value, &written); failed(x)) return x;
  // Only attributes that were really written, and only those of the pending parameter, update
  // newPv. Attributes of the type itself have type_ as their owner and do not get in here.
  if (written && pending_.active && udaOwner_ == pending_.id) {
    static const char* const kPv[3] = {"Y5_event", "Y5_qc", "Y5_ts"};
    for (int i = 0; i < 3; ++i)
      if (std::strcmp(name, kPv[i]) == 0) {
        std::memset(pending_.newPv.text[i], 0, 255);
        std::memcpy(pending_.newPv.text[i], value, strnlen(value, 254));
      }
  }
  return 0;
}

// Completes the parameter placed last. It can run only once the attribute entries behind the
// parameter have been handled, since they decide Y5_m_c and the three Y5 texts. It clears active
// first, so the repeated calls in run() do nothing the second time.
std::uint64_t Y5Update::finishPending() {
  if (!pending_.active) return 0;
  pending_.active = false;
  std::int32_t mc = 0;
  std::uint64_t failure = 0;
  if (textOf(t_, pending_.id, "Y5_m_c", &mc, &failure)) return c_.callee(failure, 23);
  const void* rec = nullptr;
  if (std::uint64_t x = tms_ObjectRead(t_, pending_.id, &rec); failed(x)) return c_.callee(x, 23);
  if (!recordHolds(pending_.id, pt::kSize)) return c_.fail(RES_DB_INCONSISTENT, 23);
  std::uint8_t b118 = pt::failSafeMark.get(rec), b170 = pt::paraFlag.get(rec), b171 = pt::forceFlag.get(rec);
  auto pvDiffers = [](const char* a, const char* b) {
    return !equalsAsciiNoCase(fixedText(a, 254), fixedText(b, 254));
  };
  // A new parameter has no earlier state to compare with and gets no change record. It only
  // reports what it brings along: a fail-safe mark changes the alarms, and a non-zero Y5_m_c or a
  // text other than "false" changes the mc side.
  if (!pending_.reused) {
    if (b118) record_->alarmsChanged = 1;
    bool pv = false;
    for (int i = 0; i < 3; ++i) pv = pv || !equalsAsciiNoCase(fixedText(pending_.newPv.text[i], 254), "false");
    if (mc || pv) record_->mcChanged = 1;
    return 0;
  }
  for (int i = 0; i < 3; ++i)
    if (pvDiffers(pending_.oldPv.text[i], pending_.newPv.text[i])) record_->mcChanged = 1;
  if (mc != pending_.oldMc) record_->mcChanged = 1;
  if (b118 != pending_.old118) record_->alarmsChanged = 1;
  TypeChangeRecord change;
  std::memset(&change, 0, sizeof change);
  change.typeIncompatible = pending_.typeIncompatible;
  // Only the loss of a flag is recorded. Going from 0 to 1 leaves the field at 0, going from 1 to
  // 0 sets it.
  change.flag171Lost = pending_.old171 && !b171 ? 1 : 0;
  change.flag170Lost = pending_.old170 && !b170 ? 1 : 0;
  return changeRecordFinish(c_, pending_.id, pending_.oldValue, pending_.oldSupplement, change, &instanceFlag_);
}

// Places one list entry behind previous_, either by updating the parameter type with the same name
// or by creating one. It leaves pending_ and udaOwner_ set for the attribute entries that follow,
// and for data type 43 it may move the cursor. Refusals found in the entry itself come before the
// first store access.
std::uint64_t Y5Update::parameter(TypeInterfaceEntry* e, std::int32_t cls) {
  ParaTypeSetRecord set;
  std::memset(&set, 0, sizeof set);
  char name[25] = {};
  fixedCopy(name, sizeof name, e->name, 24);
  std::memcpy(set.name, name, 24);
  set.paraClass = cls;
  std::int32_t dataType = e->dataType;
  const char* value = e->u.para.value;
  std::int16_t subType = 0;
  if (dataType == SRV_DT_STRING) {
    // For a STRING the first value byte is the declared length, from 1 to 254; 0 and 255 are
    // refused. A length byte of 20 gives subType 20 with the type unchanged, while 254 switches to
    // SRV_DT_STRING_254. The text itself starts one byte later, hence the increment.
    std::uint8_t s = static_cast<std::uint8_t>(value[0]);
    if (s == 0 || s > 254) return c_.fail(RES_STRING_LENGTH_REFUSED, 30);
    if (s == 254) dataType = SRV_DT_STRING_254;
    subType = s;
    ++value;
  }
  set.dataType = dataType;
  set.subType = subType;
  bool takeValue = true;
  bool fb = typeClass_ == 1;
  if (cls == 1) {
    // A fail-safe input keeps flag170 and flag171 at 0, whatever the entry says. One such input is
    // enough to set failSafeInputs_, which finalSteps() stores in the type.
    if (fb && (e->flag118 & 0xFF)) {
      set.failSafeInput = 1;
      failSafeInputs_ = true;
    } else {
      set.flag170 = static_cast<std::uint8_t>(e->flag170);
      set.flag171 = static_cast<std::uint8_t>(e->flag171);
    }
    if (dataType == 34 || dataType == 35) {
      set.flag170 = 0;
      takeValue = false;
    }
    if (dataType == 43) takeValue = false;
  } else if (cls == 3) {
    set.flag170 = static_cast<std::uint8_t>(e->flag170);
    set.flag171 = static_cast<std::uint8_t>(e->flag171);
    if (isAnyOf(static_cast<std::uint32_t>(dataType), {22, 33, 34, 35, 64})) {
      set.flag170 = 0;
      takeValue = false;
    }
    if (dataType == 43) takeValue = false;
  } else {
    // Data types 34 and 35 are refused as outputs for typeClass_ 1 but accepted for class 2, where
    // they lose flag170 and take no value.
    if (fb && (dataType == 34 || dataType == 35)) return c_.fail(RES_VALUE_SYNTAX, 31);
    set.flag170 = 1;
    set.flag171 = 1;
    if (isAnyOf(static_cast<std::uint32_t>(dataType), {22, 33, 64}) && typeClass_ == 2) set.flag170 = 0;
    if (dataType == 34 || dataType == 35) {
      set.flag170 = 0;
      takeValue = false;
    }
    if (dataType == 43) takeValue = false;
  }
  set.mc = cls == 3 && dataType == 43 ? 0 : e->u.para.mc;
  set.flag173 = e->u.para.flag173;
  if (set.flag173 == 1) {
    set.pair[0] = pair_[0];
    set.pair[1] = pair_[1];
  }
  set.flag176 = e->u.para.flag176;
  set.dynamic = e->u.para.dynamic;
  // Outputs have a limit of their own, while inputs and in/outs share one. At most 160 in each
  // group keep flag176: with 159 counted the next one still passes, with 160 it is placed with the
  // flag cleared. EN takes one of the input places.
  std::uint16_t flaggedSoFar = cls == 2 ? flagOut_ : static_cast<std::uint16_t>(flagIn_ + flagInOut_);
  if (flaggedSoFar > 159) set.flag176 = 0;
  if (fb && set.mc == 1) mcBlock_ = true;
  TypeAddressRecord address;
  std::memset(&address, 0, sizeof address);
  address.first = e->u.para.address;
  address.second = e->u.para.bit;
  if (dataType == 42 || dataType == 58) return c_.fail(RES_VALUE_SYNTAX, 32);
  if (dataType == 44) return c_.fail(RES_INVALID_VALUE, 32);
  if (dataType == 43) set.structFlag = 1;
  // The counters.
  ++all_;
  if (cls == 1) in_++; else if (cls == 2) out_++; else inOut_++;
  if (set.flag176 == 1) {
    if (cls == 1) flagIn_++; else if (cls == 2) flagOut_++; else flagInOut_++;
  }
  // The entry is counted before the test, so 8191 is the largest total that passes here, EN
  // included when it was placed.
  if (all_ >= 8192) return c_.fail(RES_TOO_MANY_PARA_TYPES, 33);

  pending_ = Pending();
  // An attribute the list does not mention counts as "false". The six bytes include the
  // terminator.
  for (auto& text : pending_.newPv.text) std::memcpy(text, "false", 6);
  std::uint64_t id = 0;
  std::uint64_t r = srv_ParaTypeIdGet(t_, name, type_, 0, 0, &id, 0);
  if (failed(r) && errorId(r) != SRV_NOT_FOUND) return c_.callee(r, 34);
  bool reuse = false;
  if (!failed(r)) {
    std::uint64_t o = orderCheck(t_, type_, previous_, id);
    if (errorId(o) == RES_EXISTS) return c_.fail(RES_EXISTS, 35);
    if (failed(o)) return c_.callee(o, 35);
    const void* rec = nullptr;
    if (std::uint64_t x = tms_ObjectRead(t_, id, &rec); failed(x)) return c_.callee(x, 36);
    if (!recordHolds(id, pt::kSize)) return c_.fail(RES_DB_INCONSISTENT, 36);
    // A parameter that changed its direction is not reused. A new one is created behind previous_
    // under the same name, and the old one is left among those that finalSteps() finds behind the
    // last placed parameter.
    if (pt::direction.get(rec) == cls) {
      reuse = true;
      std::uint16_t stored = pt::dataType.get(rec);
      std::uint16_t storedSub = static_cast<std::uint16_t>(pt::length.get(rec));
      // A changed STRING length matters by direction. From 30 to 20 is incompatible for inputs and
      // in/outs, from 20 to 30 for outputs; the other way round only typeChanged is set. Equal
      // lengths fall through to the branch for equal types.
      if (stored == SRV_DT_STRING && dataType == SRV_DT_STRING && storedSub > static_cast<std::uint16_t>(subType)) {
        record_->typeChanged = 1;
        if (cls != 2) pending_.typeIncompatible = 1;
      } else if (stored == SRV_DT_STRING && dataType == SRV_DT_STRING && storedSub < static_cast<std::uint16_t>(subType)) {
        record_->typeChanged = 1;
        if (cls == 2) pending_.typeIncompatible = 1;
      } else if (stored == dataType) {
        if (dataType == 43) {
          // The comparison works on a copy of the cursor, because the entries are still needed
          // afterwards, either to transfer attributes or to create a new data type. Differing
          // members turn the reuse off.
          TypeInterfaceEntry* copy = *cursor_;
          std::int32_t local = 0;
          std::uint64_t m = y5ParaTypesCompare(t_, 1, pt::structTypeId.get(rec), &copy, &local);
          if (errorId(m) == RES_MEMBERS_DIFFER) reuse = false;
          else if (failed(m)) return c_.callee(m, 37);
        }
      } else {
        record_->typeChanged = 1;
        pending_.typeIncompatible = 1;
      }
    }
  }
  if (reuse) {
    // Everything finishPending() needs as the old state is collected here, ahead of
    // srv_ParaTypeUpdate and parameterFinish(), which would overwrite it.
    const void* rec = nullptr;
    if (std::uint64_t x = tms_ObjectRead(t_, id, &rec); failed(x)) return c_.callee(x, 38);
    if (std::uint64_t x = srv_ValueGet(t_, id, pending_.oldValue, 0, 0); failed(x)) return c_.callee(x, 38);
    std::uint64_t failure = 0;
    if (textOf(t_, id, "Y5_m_c", &pending_.oldMc, &failure)) return c_.callee(failure, 38);
    if (std::uint64_t x = tms_ObjectRead(t_, id, &rec); failed(x)) return c_.callee(x, 38);
    if (!recordHolds(id, pt::kSize)) return c_.fail(RES_DB_INCONSISTENT, 38);
    pending_.old118 = pt::failSafeMark.get(rec);
    pending_.old171 = pt::forceFlag.get(rec);
    pending_.old170 = pt::paraFlag.get(rec);
    std::uint64_t memberOwner = pt::structTypeId.get(rec);
    if (std::uint64_t x = srv_PvUdasGet(t_, id, pending_.oldPv.text[0], pending_.oldPv.text[1], pending_.oldPv.text[2]);
        failed(x))
      return c_.callee(x, 38);
    std::uint64_t sp = srv_SupplementAttrGet(t_, id, pending_.oldSupplement);
    if (failed(sp) && errorId(sp) != SRV_NO_SUPPLEMENT) return c_.callee(sp, 38);
    // The reused parameter keeps its stored member owner; without this line the zeroed set record
    // would pass 0 for it.
    if (dataType == 43) set.memberOwner = memberOwner;
    r = srv_ParaTypeUpdate(t_, id, &set, &address, previous_, 0, 0);
    if (errorId(r) == SRV_PARA_TYPE_CHANGED) record_->interfaceChanged = 1;
    else if (errorId(r) == RES_MULTI_PIN_PARA_FIXED) return c_.fail(RES_MULTI_PIN_PARA_FIXED, 39);
    else if (failed(r)) return c_.callee(r, 39);
    if (dataType == 43) {
      std::uint64_t x = y5ParaAttributesTransfer(t_, memberOwner, cursor_);
      if (isAnyOf(errorId(x), {RES_TEXT_TOO_LONG, RES_OUT_OF_RANGE})) return c_.fail(errorId(x), 40);
      // RES_VALUE_CHANGED is an answer, not a failure: a member got another value, so the blocks
      // have to follow.
      if (errorId(x) == RES_VALUE_CHANGED) instanceFlag_ = true;
      else if (failed(x)) return c_.callee(x, 40);
    }
    pending_.reused = true;
  } else {
    // flag173 is accepted only on a parameter that is being reused. This also catches one that
    // exists by name but lost its reuse through a changed direction or different members.
    if (set.flag173) return c_.fail(RES_MULTI_PIN_PARA_FIXED, 41);
    if (dataType == 43) {
      TypeInterfaceEntry* copy = *cursor_;
      std::uint64_t owner = 0;
      std::uint64_t x = srv_Y5DataTypeCreate(t_, cpu_, 1, &copy, &owner);
      if (errorId(x) == RES_CHART_LEVEL_REFUSED) return c_.fail(RES_CHART_LEVEL_REFUSED, 42);
      if (failed(x)) return c_.callee(x, 42);
      *cursor_ = copy;
      // The data type just created is marked before the parameter type refers to it. The cursor
      // has already been taken over from the copy, so run() goes on where the creation stopped.
      if (std::uint64_t w = memberOwnerMark(c_, owner); failed(w)) return w;
      set.memberOwner = owner;
    }
    r = srv_ParaTypeCreate(t_, type_, &set, &address, previous_, &id);
    if (failed(r)) return c_.callee(r, 43);
    record_->interfaceChanged = 1;
  }
  // The value (a STRING's without its length byte), the comment, the UDAs.
  std::size_t width = dataType == SRV_DT_STRING || dataType == SRV_DT_STRING_254 ? 255 : 256;
  if (std::uint64_t x = parameterFinish(c_, id, takeValue ? value : nullptr, width, SRV_NOTATION_Y5, e->comment, 0);
      failed(x))
    return x;
  // Advancing previous_ comes last, after the parameter is fully stored, so the next entry is
  // placed and order-checked against it.
  previous_ = id;
  pending_.active = true;
  pending_.id = id;
  udaOwner_ = id;
  return 0;
}

std::uint64_t Y5Update::finalSteps() {
  std::int32_t edcAfter = 0;
  if (std::uint64_t x = srv_EDCBehaviourCheck(t_, type_, &edcAfter); failed(x)) return c_.callee(x, 50);
  if (edcAfter != edcBefore_) record_->edcChanged = 1;
  std::uint8_t length = 0, valid = 0;
  if (std::uint64_t x = srv_ParaTypeLenGet(t_, type_, &length, &valid); failed(x)) return c_.callee(x, 51);
  std::uint64_t failure = 0;
  // The old m_cBlock goes into the record before srv_AttrSet below replaces it, so the block
  // update can see the previous state.
  if (textOf(t_, type_, "m_cBlock", &record_->oldMcBlock, &failure)) return c_.callee(failure, 51);
  void* rec = nullptr;
  if (std::uint64_t x = tms_ObjectWrite(t_, type_, &rec); failed(x)) return c_.callee(x, 51);
  bt::paraCount.set(rec, all_);
  bt::inputs.set(rec, in_);
  bt::outputs.set(rec, out_);
  bt::inOuts.set(rec, inOut_);
  bt::visibleInputs.set(rec, flagIn_);
  bt::visibleOutputs.set(rec, flagOut_);
  bt::visibleInOuts.set(rec, flagInOut_);
  bt::paraTypeLen1.set(rec, length);
  bt::paraTypeLen2.set(rec, valid);
  bt::flagD.set(rec, failSafeInputs_ ? 1 : 0);
  bt::edcBehaviour.set(rec, static_cast<std::uint8_t>(edcAfter));
  const char* mcText = typeClass_ == 1 && mcBlock_ ? "1" : "0";
  if (std::uint64_t x = srv_AttrSet(t_, type_, "m_cBlock", mcText); failed(x)) return c_.callee(x, 52);
  // The parameter types after the last placed one go.
  std::uint8_t walk[16] = {};
  // The walk starts behind the last placed parameter type, or with 0 as the start if none was
  // placed. It deletes nothing: it records what the removal means for the blocks, and blocksFollow
  // does the deletion.
  if (std::uint64_t x = tms_PcLinkIteratorSet(t_, LK_TYPE_MEMBER, previous_ == type_ ? 0 : previous_, type_, walk);
      failed(x))
    return c_.callee(x, 53);
  for (;;) {
    std::uint64_t p = 0;
    std::uint64_t r = memberNext(t_, MODE_NEXT, type_, walk, &p);
    if (errorId(r) == 35) break;
    if (failed(r) && errorId(r) != 165) return c_.callee(r, 53);
    const void* prec = nullptr;
    if (std::uint64_t x = tms_ObjectRead(t_, p, &prec); failed(x)) return c_.callee(x, 53);
    if (!recordHolds(p, pt::kSize)) return c_.fail(RES_DB_INCONSISTENT, 53);
    // Dropping a parameter that has the multi-pin mark is refused, which ends the whole update.
    if (pt::multiPin.get(prec)) return c_.fail(RES_MULTI_PIN_PARA_FIXED, 54);
    std::uint8_t cls = pt::direction.get(prec);
    if (cls >= 1 && cls <= 3) {
      std::int32_t mc = 0;
      if (textOf(t_, p, "Y5_m_c", &mc, &failure)) return c_.callee(failure, 54);
      // A parameter that disappears is judged like a new one: only a set mc, a fail-safe mark or a
      // text other than "false" counts beyond the interface change itself.
      if (mc) record_->mcChanged = 1;
      if (pt::failSafeMark.get(prec)) record_->alarmsChanged = 1;
      Pv pv;
      if (std::uint64_t x = srv_PvUdasGet(t_, p, pv.text[0], pv.text[1], pv.text[2]); failed(x)) return c_.callee(x, 54);
      for (auto& text : pv.text)
        if (!equalsAsciiNoCase(fixedText(text, 254), "false")) record_->mcChanged = 1;
    }
    record_->interfaceChanged = 1;
  }
  // Y5 blocks also follow a changed data type, fail-safe behaviour or alarm.
  bool changed = instanceFlag_ || record_->typeChanged || record_->edcChanged || record_->alarmsChanged;
  return blocksFollow(c_, type_, previous_, allTasks_, newTasks_, record_.get(), changed, 0, messages_);
}

// Walks the list up to three times, so the parameter types end up as inputs, in/outs, outputs,
// whatever their order in the list. The first pass also handles the header, stamp, tasks and
// version and remembers where the first output and in/out stand. The later passes start there and
// are skipped if there is none.
std::uint64_t Y5Update::run() {
  std::memset(record_.get(), 0, sizeof *record_);
  if (std::uint64_t r = updateBegin(c_, cpu_, family_, &program_, &family_id_); failed(r)) return r;

  TypeInterfaceEntry* const list = *cursor_;
  TypeInterfaceEntry* firstOutput = nullptr;
  TypeInterfaceEntry* firstInOut = nullptr;
  for (std::int32_t pass = 1; pass <= 3; ++pass) {
    // The class stored for a parameter differs from the pass number: pass 2 places class 3 and
    // pass 3 places class 2.
    std::int32_t cls = pass == 1 ? 1 : pass == 2 ? 3 : 2;
    std::int32_t kind = pass == 1 ? TEK_INPUT : pass == 2 ? TEK_INOUT : TEK_OUTPUT;
    *cursor_ = pass == 1 ? list : pass == 2 ? firstInOut : firstOutput;
    // ENO has to stand before the first output, so it is placed when the third pass opens. A list
    // without outputs gets it after the loop instead.
    if (pass == 3 && firstOutput) {
      if (std::uint64_t x = finishPending(); failed(x)) return x;
      if (std::uint64_t x = enEno("ENO", 2); failed(x)) return x;
    }
    if (!*cursor_) continue;
    udaOwner_ = pass == 1 ? udaOwner_ : 0;
    while (*cursor_) {
      TypeInterfaceEntry* e = *cursor_;
      bool handled = false;
      if (pass == 1) {
        if (e->kind == TEK_OTHER || e->kind == TEK_SAME_PARA || e->kind < 1 || e->kind > 11)
          return c_.fail(RES_INVALID_VALUE, 6);
        // The header must be the first entry and must not occur again. The other cases depend on
        // this, since they use type_, which only header() sets.
        if ((e == list) != (e->kind == TEK_HEADER)) return c_.fail(RES_INVALID_VALUE, 6);
        switch (e->kind) {
          case TEK_HEADER:
            if (std::uint64_t x = header(e); failed(x)) return x;
            break;
          case TEK_STAMP:
            if (std::uint64_t x = stamp(e); failed(x)) return x;
            break;
          case TEK_TASK:
            if (std::uint64_t x = task(e); failed(x)) return x;
            break;
          case TEK_VERSION: {
            char version[7];
            fixedCopy(version, sizeof version, e->name, 5);
            void* rec = nullptr;
            if (std::uint64_t x = tms_ObjectWrite(t_, type_, &rec); failed(x)) return c_.callee(x, 24);
            bt::version.set(rec, version);
            break;
          }
          case TEK_OUTPUT:
            // Only the position is noted in this pass. Clearing the owner makes uda() skip the
            // attributes that follow; they are written when the later pass reaches the same entry.
            if (!firstOutput) firstOutput = e;
            udaOwner_ = 0;
            break;
          case TEK_INOUT:
            if (!firstInOut) firstInOut = e;
            udaOwner_ = 0;
            break;
          default:
            break;
        }
      }
      if (e->kind == kind) {
        if (std::uint64_t x = finishPending(); failed(x)) return x;
        if (std::uint64_t x = parameter(e, cls); failed(x)) return x;
        handled = true;
      } else if (pass != 1 && (e->kind == TEK_INPUT || e->kind == TEK_OUTPUT || e->kind == TEK_INOUT)) {
        udaOwner_ = 0;
      }
      (void)handled;
      // Attributes follow their entry.
      TypeInterfaceEntry* at = *cursor_;
      // Starts from the current cursor, not from e, because a structured parameter may have moved
      // it. All attributes that directly follow are consumed here, so the loop does not meet them
      // as entries of their own.
      while (at->next && at->next->kind == TEK_UDA) {
        at = at->next;
        if (std::uint64_t x = uda(at); failed(x)) return x;
      }
      *cursor_ = at->next;
      // Once the next parameter or the end of the list is reached, no more attributes can belong
      // to the pending parameter, so its change record can be completed.
      TypeInterfaceEntry* n = *cursor_;
      if (!n || n->kind == TEK_INPUT || n->kind == TEK_OUTPUT || n->kind == TEK_INOUT)
        if (std::uint64_t x = finishPending(); failed(x)) return x;
    }
  }
  if (!firstOutput)
    if (std::uint64_t x = enEno("ENO", 2); failed(x)) return x;
  if (std::uint64_t x = finishPending(); failed(x)) return x;
  return finalSteps();
}

}  // namespace

extern "C" TALVEX_API TvResult typ_Y5BlockTypeUpdate(TvObjectId cpu, OutFamily family, TypeInterfaceEntry* list,
                                                     TvObjectId* type, intptr_t* messages, TvTransaction t) {
  Call c(kUpdate, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  if (!type || !messages) return c.fail(RES_INVALID_VALUE, 1);
  if (listRefusal(list)) return c.fail(RES_INVALID_VALUE, 1);
  // The scope stands in this function and not in the update object, so the index lives until after
  // run() and updateEnd() and is released on every return path.
  ChangeIndexScope scope;
  if (!scope.ok()) return c.fail(RES_NO_MEMORY, 1);
  *messages = 0;
  // A list of more parameters than a type holds is refused before anything
  // changes.
  std::size_t parameters = 0;
  // Only list entries are counted here. EN is not among them and is added to the count in the
  // passes, which have their own test.
  for (const TypeInterfaceEntry* e = list; e; e = e->next)
    if (e->kind == TEK_INPUT || e->kind == TEK_OUTPUT || e->kind == TEK_INOUT) ++parameters;
  if (parameters >= 8192) return c.fail(RES_TOO_MANY_PARA_TYPES, 33);
  // A type with fail-safe behaviour changes only with the access right.
  std::uint64_t existing = 0;
  // An object that is not a CPU is passed over silently at this point; updateBegin refuses it with
  // RES_NOT_CPU. A name that is not found skips the access check, and header() later reports the
  // missing type.
  if (kindOf(cpu) == OK_CPU) {
    if (std::uint64_t r = namedType(c, cpu, list->name, &existing); failed(r)) return c.callee(r, 1);
    if (existing)
      if (std::uint64_t r = accessCheck(c, existing, cpu, 1); failed(r)) return r;
  }
  TypeInterfaceEntry* cursor = list;
  Y5Update update(c, cpu, family, &cursor, type, messages);
  if (std::uint64_t r = update.run(); failed(r)) {
    // A failure can come after the message list has been fetched, so it is released here and the
    // caller gets 0 instead of a pointer to freed memory.
    if (*messages) srv_MemoryDeallocate(reinterpret_cast<void*>(*messages));
    *messages = 0;
    return r;
  }
  return updateEnd(c, messages);
}

// Leaves the rewriting to the server in a single call, without passes or a change index. Here
// *type is read as well as written, so the caller must set it: a non-zero id names the type for
// the access check, 0 makes the check look it up by the header name.
extern "C" TALVEX_API TvResult typ_Y5BlockTypeUpdateV6_0(TvObjectId cpu, OutFamily family, TypeInterfaceEntry* list,
                                                         TvObjectId* type, intptr_t* messages, TvTransaction t) {
  Call c(kUpdateV60, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  if (!type || !messages) return c.fail(RES_INVALID_VALUE, 1);
  if (listRefusal(list)) return c.fail(RES_INVALID_VALUE, 1);
  std::uint64_t given = *type;
  std::uint64_t existing = given;
  if (!existing && kindOf(cpu) == OK_CPU)
    if (std::uint64_t r = namedType(c, cpu, list->name, &existing); failed(r)) return c.callee(r, 2);
  if (existing)
    if (std::uint64_t r = accessCheck(c, existing, cpu, 2); failed(r)) return r;
  *messages = 0;
  if (std::uint64_t r = srv_ErrorMessageListInit(c.t()); failed(r)) return c.callee(r, 3);
  std::uint64_t r = srv_Y5BlockTypeUpdate(c.t(), cpu, &family, list, 4, 0, type);
  // These ids are reported as this function's own refusals under their own codes; any other
  // failure is passed on as one of the called function.
  if (isAnyOf(errorId(r), {110, 0x10007, 0x10009, RES_OUT_OF_RANGE, 0x10046, RES_CHART_LEVEL_REFUSED, RES_VALUE_SYNTAX, RES_MULTI_PIN_PARA_FIXED, 0x10227, RES_TEXT_TOO_LONG}))
    return c.fail(errorId(r), 3);
  if (failed(r)) return c.callee(r, 3);
  // The server makes the type anew and deletes the old one: the stamp goes to
  // the type it delivered.
  if (std::uint64_t x = srv_TimestampUpdate(c.t(), *type, 1, 0); failed(x)) return c.callee(x, 4);
  // The server's list goes to the caller, who frees it.
  std::int32_t count = 0;
  if (std::uint64_t x = srv_ErrorMessageListGet(c.t(), messages, &count); failed(x)) return c.callee(x, 4);
  return updateEnd(c, messages);
}

}  // namespace talvex::typ
