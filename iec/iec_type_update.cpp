// The in-place update of a function-block or function type: the stored type
// and its parameter types made to match a complete description (parameter
// types matched by name, kept, changed, re-created or deleted, in the
// described order), the changes collected per parameter type, and the
// server asked to bring every instance of the type up to date.
#include <talvex/iec_update.h>

#include <cstring>
#include <memory>
#include <type_traits>

#include <records/block_type.h>
#include <records/data_type.h>
#include <morrin/blocks/type_update.h>
#include <records/para_type.h>

#include "iec_type_update.h"

namespace talvex::iec {
namespace type_update {
namespace {

// The four exports each pass their own id to the Call that opens their transaction. The V6_0
// worker runs inside such a call and records under a further id, kWorker.
constexpr std::int32_t kFbUpdate = 0x50386;
constexpr std::int32_t kFunctionUpdate = 0x5044E;
constexpr std::int32_t kFbUpdateV6_0 = 0x50387;
constexpr std::int32_t kFunctionUpdateV6_0 = 0x5044F;

namespace bt = rec::block_type;
namespace pt = rec::para_type;
namespace dt = rec::data_type;

// The three bodies: the V6_0 worker and the two older updates.
enum class Body { Worker, Fb, Function };

// Where each body records its failures.
struct UpdateAt {
  // The three tables below fill these fields by position, so a field added, removed or moved here
  // needs the same change at the same place in each table. A table left one value short still
  // compiles: the values behind the gap shift and the last field becomes 0.
  std::uint16_t notResource, familyGet, notIec, name66065, namePassed, nameOther, grafType, replication, noType,
      typeIdOther, alarms, typeRead, familyLink, btUpdate66086, btUpdateOther, firstWrite, taskList, udaPassed,
      udaOther, secondWrite, tooMany, vName66065, vNamePassed, vNameOther, dtRefused, dtOther, length, duplicate,
      walk, foundRead, compare, idGet, keptValue, keptRecord, keptMc, keptSupp, ptUpdate66086, ptUpdateOther,
      refreshPassed, refreshOther, singleInput, structPassed, structOther, newStructWrite, reRecordWrite,
      structLink, oldStructWrite, userUpdate, reUpdate66086, reUpdateOther, create, attrRefused, attrOther,
      convPassed, convOther, noDefault, defaultOther, valueRefused, valueOther, vUdaPassed, vUdaOther,
      structRecordRead, newMc, ptWrite, suppAfter, indexExisted, indexMemory, indexOther, finalMc, finalRead,
      lenGet, typeWriteAfter, mcBlockRead, mcBlockWrite, leftIter, leftRead, left173, leftMc, leftWalk,
      blocksUpdate, ptDelete, stamp, messages, success;
};
// The locations of a step a body does not have are never used (0). The
// function update's messages and the older updates' second uses of 111 and
// 303 take locations no other step uses.
constexpr UpdateAt kWorkerAt{
    2,   4,   5,   11,  12,  13,  21,  31,  41,  42,  51,  61,  71,  72,  73,  75,  81,  91,  92,  101, 111,
    121, 123, 124, 131, 132, 141, 151, 152, 161, 171, 172, 181, 191, 192, 193, 201, 202, 211, 212, 213, 231,
    232, 233, 236, 237, 268, 269, 241, 242, 251, 261, 262, 271, 273, 274, 275, 281, 282, 291, 292, 0,   321,
    322, 331, 341, 342, 343, 351, 352, 361, 362, 363, 364, 371, 374, 375, 376, 377, 381, 391, 401, 405, 4095};
constexpr UpdateAt kFbAt{
    2,   11,  12,  16,  21,  22,  31,  41,  51,  52,  61,  71,  81,  82,  83,  85,  91,  101, 102, 111, 113,
    122, 123, 124, 131, 132, 141, 151, 152, 161, 171, 172, 181, 183, 182, 185, 191, 192, 261, 262, 198, 263,
    264, 0,   0,   271, 0,   0,   0,   0,   201, 211, 212, 222, 223, 224, 225, 231, 232, 241, 242, 251, 281,
    282, 286, 287, 288, 289, 291, 292, 301, 302, 303, 304, 305, 312, 313, 311, 316, 321, 331, 341, 345, 351};
// The zeros match steps that variable() skips for this body. For example, keptMc and newMc are 0
// because the function update does not read "Y5_m_c".
constexpr UpdateAt kFunctionAt{
    2,   11,  12,  16,  21,  22,  31,  41,  51,  52,  61,  71,  81,  82,  83,  85,  91,  101, 102, 111, 115,
    130, 131, 132, 135, 136, 137, 141, 142, 151, 161, 162, 171, 172, 0,   175, 181, 182, 261, 262, 191, 271,
    272, 0,   0,   275, 0,   0,   0,   0,   193, 201, 202, 211, 212, 221, 222, 231, 232, 241, 242, 251, 0,
    281, 291, 301, 302, 303, 0,   311, 321, 322, 0,   0,   331, 341, 342, 0,   343, 351, 361, 371, 375, 381};

// The reference is to a namespace constant, so Update can hold it for its whole run.
const UpdateAt& atOf(Body b) {
  return b == Body::Worker ? kWorkerAt : b == Body::Fb ? kFbAt : kFunctionAt;
}

// The description as every body reads it (the function layout copied into
// the function-block one, mcFlag 0).
struct Desc {
  // The pointers lead into the caller's description and nothing is copied, so that description
  // must stay in place and unchanged until the update returns.
  const char* name;
  const char* comment;
  std::int32_t grafType, singleInput, optionFlag, mcFlag;
  const std::uint8_t* stamp;
  const IecTaskName* taskList;
  const IecInVarType* inVars;
  const IecOutVarType* outVars;
  const IecInOutVarType* inOutVars;
  const IecUda* udas;
};

// Lists bounded and acyclic, STRUCT element lists too; checked before
// anything is read or changed.
bool bounded(const Desc& d) {
  // The outer lists are tested first because the lambda below follows their next pointers to the
  // end, which needs lists known to end.
  if (!listBounded(d.taskList) || !listBounded(d.udas) || !listBounded(d.inVars) || !listBounded(d.outVars) ||
      !listBounded(d.inOutVars))
    return false;
  auto each = [](const auto* head) {
    // Each variable brings an attribute list of its own and, for data type code 43 (STRUCT), an
    // element list. For other codes structElements is not looked at.
    for (const auto* v = head; v; v = v->next)
      if (!listBounded(v->udas) || (v->dataTypeCode == 43 && !structBounded(v->structElements))) return false;
    return true;
  };
  return each(d.inVars) && each(d.inOutVars) && each(d.outVars);
}

// The supplement texts whose removal the payload reports, in its order, with
// the offset of each presence word.
struct Supplement {
  const char* name;
  std::size_t at;
};
// The order here is the order in which removed texts are reported. The name pointers go into the
// change record as they are, which works because string literals live as long as the program.
constexpr Supplement kSupplements[] = {{"Y5_unit", SRV_SUPPLEMENT_SLOT_UNIT},
                                       {"Y5_shortcut", SRV_SUPPLEMENT_SLOT_SHORTCUT},
                                       {"Y5_string_0", SRV_SUPPLEMENT_SLOT_STRING0},
                                       {"Y5_string_1", SRV_SUPPLEMENT_SLOT_STRING1}};
// Reads the 32-bit word by memcpy, as the supplement is a plain byte buffer with no promise of
// alignment. Zero means the text is absent.
std::int32_t presence(const std::uint8_t* s, std::size_t at) {
  std::int32_t v = 0;
  std::memcpy(&v, s + at, 4);
  return v;
}

// Variables with these codes are neither converted nor given a value in step 27. Their value
// buffer is zeroed instead, and step 30 compares that zeroed buffer with the old value.
bool valueless(std::int32_t code) {
  return isAnyOf(static_cast<std::uint32_t>(code), {34, 35, 42, 43, 58, 82});
}

// Whether a run of the alarm record's 16 slots is in use.
bool alarmsInUse(const std::uint8_t* alarms) {
  // Three parallel runs are tested per slot: 32-bit words from 404 and from 468, and 16-bit words
  // from 532 that are 1032 bytes apart. The first two runs touch: 404 + 16 * 4 = 468 and 468 + 16
  // * 4 = 532. For slot 15 the offsets are 464, 528 and 16012. The 32-bit words count when they
  // are exactly 1, the 16-bit one when it is not 0.
  for (int i = 0; i < 16; ++i) {
    std::int32_t a = 0, b = 0;
    std::uint16_t c = 0;
    std::memcpy(&a, alarms + 404 + 4 * i, 4);
    std::memcpy(&b, alarms + 468 + 4 * i, 4);
    std::memcpy(&c, alarms + 532 + 1032 * i, 2);
    if (a == 1 || b == 1 || c != 0) return true;
  }
  return false;
}

// Takes the first eight bytes of an entry as an id. Step 35 uses it on the task results, where a
// nonzero first id means that the task list brought a change.
std::uint64_t firstId(const std::uint8_t* entries) {
  std::uint64_t id = 0;
  std::memcpy(&id, entries, 8);
  return id;
}

// An attribute read as a number, an absent one 0.
std::uint64_t numberAttr(std::uint16_t t, std::uint64_t object, const char* name, std::int32_t* value) {
  *value = 0;
  std::uint64_t r = srv_AttrGet(t, object, name, value);
  // The absent code is turned into success with 0, so callers need just one failed() test and can
  // compare old and new numbers directly. The value is cleared again here in case the call wrote
  // to it.
  if (errorId(r) == SRV_ATTR_ABSENT) {
    *value = 0;
    return 0;
  }
  return r;
}

// One run of an update.
class Update {
 public:
  // The description is kept by reference, so the Desc must outlive this object. The record is
  // zeroed because later steps set the change marks but do not clear them first.
  Update(Body body, std::uint16_t t, std::int32_t typeClass, const Desc& d)
      : body_(body), at_(atOf(body)), t_(t), class_(typeClass), d_(d), info_(std::make_unique<BlocksUpdateRecord>()) {
    std::memset(info_.get(), 0, sizeof *info_);
  }

  // Steps 2 to 37 after the message collection started. *blockType gets the
  // type as soon as it is found.
  Fail run(std::uint64_t resource, std::uint64_t* blockType, intptr_t* messages, ChangeHolder* holder);
  // The message collection of step 1.
  Fail messagesStart(intptr_t* messages);
  // Public because the older updates call it ahead of run(), to place it before or after the start
  // of the message list. run() makes the same check again, which changes nothing.
  Fail resourceChecked(std::uint64_t resource);

 private:
  bool worker() const { return body_ == Body::Worker; }
  bool function() const { return body_ == Body::Function; }
  // The bodies read the flag differently: with a value of 2 the worker sees no single input, while
  // the older updates see one.
  bool singleInput() const { return worker() ? d_.singleInput == 1 : d_.singleInput != 0; }
  template <typename Var>
  Fail variable(const Var& v, std::int32_t direction);
  // Checks and marks the members behind previous_ but deletes nothing. The deletion is left to
  // step 37, after the instances have been updated.
  Fail leftovers();

  Body body_;
  const UpdateAt& at_;
  std::uint16_t t_;
  std::int32_t class_;
  const Desc& d_;
  std::unique_ptr<BlocksUpdateRecord> info_;
  // previous_ is the parameter type placed last, or type_ itself while none has been placed.
  // Members up to previous_ have been processed and those behind it are still unmatched. The
  // duplicate check, the placing of new members and leftovers() all rest on this.
  std::uint64_t resource_ = 0, program_ = 0, type_ = 0, previous_ = 0;
  // Not the same as info_->interfaceChanged. This one just decides whether the server is asked to
  // update the instances, while the field in info_ travels to the server and also clears the
  // supplement-only word.
  bool interfaceChanged_ = false;
  // Becomes 1 as soon as one variable carries the m_c mark, and is written to the type as
  // "m_cBlock" once the variables are done.
  std::int32_t anyMc_ = 0;
  // Counted while the variables are placed and written to the type record in step 33. total_
  // equals in_ + out_ + inOut_; the vis counters hold those whose stored visible flag is set.
  std::uint16_t total_ = 0, in_ = 0, out_ = 0, inOut_ = 0, visIn_ = 0, visOut_ = 0, visInOut_ = 0;
};

Fail Update::messagesStart(intptr_t* messages) {
  *messages = 0;
  // The server's message list of this run; a failing start is the first step's.
  if (std::uint64_t r = srv_ErrorMessageListInit(t_); failed(r)) return callee(r, at_.messages);
  return {};
}

Fail Update::resourceChecked(std::uint64_t resource) {
  if (kindOf(resource) != OK_CPU) return own(RES_NOT_RESOURCE, at_.notResource);
  return {};
}

// Needs messagesStart() to have succeeded and a write transaction opened by the caller. A failure
// returns at once and leaves *blockType set if the type had already been found, so the callers
// clear just *messages.
Fail Update::run(std::uint64_t resource, std::uint64_t* blockType, intptr_t* messages, ChangeHolder* holder) {
  resource_ = resource;
  // The server reaches the collected changes through this pointer, so the holder's scope must stay
  // open until the instances have been updated in step 36.
  info_->changeIndex = &holder->api;
  std::uint64_t r = 0;
  // 2. A resource of the IEC family.
  if (Fail f = resourceChecked(resource); f.any()) return f;
  std::int32_t family = 0;
  if (failed(r = srv_CPUFamilyGet(t_, resource, &family))) return callee(r, at_.familyGet);
  if (family != CF_IEC) return own(RES_NOT_SUPPORTED, at_.notIec);
  // 3. Name and comment in fixed width (padded copies); the name check.
  char name[54], comment[81];
  if (!padCopy(d_.name, 25, name, sizeof name, 24) || !padCopy(d_.comment, 81, comment, sizeof comment, 80))
    return own(RES_INVALID_VALUE, kNullAt);
  if (Fail f = nameChecked(t_, name, OK_BLOCK_TYPE, at_.name66065, at_.namePassed, at_.nameOther); f.any()) return f;
  // 4, 5, 6. The graphic type, the program and the stored type.
  if (d_.grafType != 1 && d_.grafType != 2) return own(66236, at_.grafType);
  if (failed(r = srv_ReplicationIdGet(t_, resource, &program_))) return callee(r, at_.replication);
  r = srv_BlockTypeIdGet(t_, program_, name, &type_);
  // A type that is not stored is refused here, as this is an update and creates no block type. The
  // code is separate from that of a failed lookup.
  if (errorId(r) == SRV_NOT_FOUND) return own(65606, at_.noType);
  if (failed(r)) return callee(r, at_.typeIdOther);
  *blockType = type_;
  // 7, 8. The alarm inputs and the graphic type as they are.
  if (failed(r = srv_AlarmInputsGet(t_, type_, info_->alarmInputs))) return callee(r, at_.alarms);
  const void* rec = nullptr;
  if (failed(r = tms_ObjectRead(t_, type_, &rec))) return callee(r, at_.typeRead);
  if (!recordHolds(type_, bt::kSize)) return own(RES_DB_INCONSISTENT, at_.typeRead);
  // Copied out before srv_BlockTypeUpdate receives the new header, because step 14 needs the
  // earlier value to compare with.
  std::uint8_t storedGraf = bt::graphicType.get(rec);
  // 9, 10. The header.
  BlockTypeSetRecord header;
  std::memset(&header, 0, sizeof header);
  std::memcpy(header.name, name, 24);
  header.typeClass = class_;
  // A function has no m_c mark, so the byte is forced to 0 whatever the description holds.
  header.typeMc = function() ? 0 : static_cast<std::uint8_t>(d_.mcFlag);
  header.flag446 = static_cast<std::uint8_t>(d_.singleInput);
  header.flag444 = static_cast<std::uint8_t>(d_.optionFlag);
  header.dataType = 1;
  std::memcpy(header.comment, comment, 80);
  header.flag465 = d_.grafType;
  std::uint64_t familyId = 0;
  r = tms_PcLinkParentGet(t_, LK_TYPE_MEMBER, type_, &familyId);
  // A type without a parent on this link is no failure; it is passed on with family id 0.
  if (errorId(r) == TMS_NO_PARENT) familyId = 0;
  else if (failed(r)) return callee(r, at_.familyLink);
  TypeAddressRecord address;
  std::memset(&address, 0, sizeof address);
  r = srv_BlockTypeUpdate(t_, type_, familyId, &header, &address, 0);
  if (errorId(r) == RES_MULTI_PIN_PARA_FIXED) return own(RES_MULTI_PIN_PARA_FIXED, at_.btUpdate66086);
  if (failed(r)) return callee(r, at_.btUpdateOther);
  // 11. The interface time stamp.
  void* w = nullptr;
  // The write pointer is fetched anew after each group of server calls here and below, and the
  // setters use the latest one. Keep that pattern when adding a call between a fetch and its
  // setters.
  if (failed(r = tms_ObjectWrite(t_, type_, &w))) return callee(r, at_.firstWrite);
  bt::interfaceStamp.set(w, d_.stamp);
  // 12, 13. Task list and the type's attributes.
  if (failed(r = iec_PrivBlockTypeTaskListUpdate(t_, type_, d_.taskList, info_->newTasks, info_->taskResult)))
    return callee(r, at_.taskList);
  if (failed(r = iec_PrivUdasApply(t_, type_, d_.udas, 0)))
    return passOn(r, {66192, 66193}, at_.udaPassed, at_.udaOther);
  // 14. A graphic type 1 stays 1 (with a message); any other change marks
  // the interface changed.
  if (failed(r = tms_ObjectWrite(t_, type_, &w))) return callee(r, at_.secondWrite);
  // Read back after the update. Stored 1 and now 2 is put back to 1 with message 66076, and the
  // interface does not count as changed. Stored 2 and now 1 stays 1 and sets interfaceChanged_.
  std::uint8_t graf = bt::graphicType.get(w);
  if (storedGraf == 1 && graf == 2) {
    bt::graphicType.set(w, 1);
    if (failed(r = srv_ErrorMessageWrite(t_, 66076, &header, "", "", 1))) return callee(r, at_.secondWrite);
  } else if (graf != storedGraf) {
    interfaceChanged_ = true;
  }
  // 15 to 32. The variables: inputs, in-outs, outputs, each after the one before.
  previous_ = type_;
  // previous_ starts as the type itself, which stands for "no member placed yet".
  for (const IecInVarType* v = d_.inVars; v; v = v->next) {
    if (Fail f = variable(*v, 1); f.any()) return f;
    // With a single input just the first entry of the list is used; the entries behind it are
    // ignored.
    if (singleInput()) break;
  }
  for (const IecInOutVarType* v = d_.inOutVars; v; v = v->next)
    if (Fail f = variable(*v, 3); f.any()) return f;
  for (const IecOutVarType* v = d_.outVars; v; v = v->next)
    if (Fail f = variable(*v, 2); f.any()) return f;
  // 33. Counters, length bytes and "m_cBlock".
  std::uint8_t len1 = 0, len2 = 0;
  // Read after the last variable has been placed, so that the lengths belong to the new set of
  // parameter types.
  if (failed(r = srv_ParaTypeLenGet(t_, type_, &len1, &len2))) return callee(r, at_.lenGet);
  if (failed(r = tms_ObjectWrite(t_, type_, &w))) return callee(r, at_.typeWriteAfter);
  if (!function()) {
    // Must come before the srv_AttrSet below overwrites the attribute, because step 35 needs to
    // know whether the type was marked before this run.
    if (failed(r = numberAttr(t_, type_, "m_cBlock", &info_->oldMcBlock))) return callee(r, at_.mcBlockRead);
    if (failed(r = tms_ObjectWrite(t_, type_, &w))) return callee(r, at_.typeWriteAfter);
  }
  bt::paraCount.set(w, total_);
  bt::inputs.set(w, in_);
  bt::outputs.set(w, out_);
  bt::inOuts.set(w, inOut_);
  bt::visibleInputs.set(w, visIn_);
  bt::visibleOutputs.set(w, visOut_);
  bt::visibleInOuts.set(w, visInOut_);
  bt::paraTypeLen1.set(w, len1);
  bt::paraTypeLen2.set(w, len2);
  if (!function() && failed(r = srv_AttrSet(t_, type_, "m_cBlock", anyMc_ ? "1" : "0")))
    return callee(r, at_.mcBlockWrite);
  // 34. What the description no longer names.
  if (Fail f = leftovers(); f.any()) return f;
  // 35, 36. The instances follow when anything they see changed.
  BlocksUpdateRecord& info = *info_;
  // Both task results were filled by iec_PrivBlockTypeTaskListUpdate in step 12, so they can be
  // judged long before the instances are touched.
  bool tasksChanged = firstId(info.newTasks[0]) != 0 || firstId(info.taskResult) != 0;
  // Step 30 may have marked the run as touching supplements alone. Any of these conditions means
  // there is more to do in the instances, so the mark is withdrawn before the server reads the
  // record.
  if (info.interfaceChanged || info.mcChanged || info.typeChanged || info.oldMcBlock == 1 || info.stampChanged == 1 ||
      info.alarmsChanged == 1 || info.edcChanged == 1 || tasksChanged || alarmsInUse(info.alarmInputs))
    srvWordSet(&info, SRV_BLOCKS_SUPPLEMENT_ONLY, 0);
  // For example, if just the comment of one kept variable changed, step 30 has set
  // interfaceChanged_ and both supplement words. None of the conditions above need hold, so the
  // server is then called with the supplement-only word still 1.
  if (interfaceChanged_ || info.interfaceChanged || info.mcChanged || srvWordAt(&info, SRV_BLOCKS_SUPPLEMENT_ONLY) ||
      srvWordAt(&info, SRV_BLOCKS_SUPPLEMENT_CHANGED) ||
      tasksChanged)
    if (failed(r = srv_BlockTypeBlocksUpdate(t_, type_, &info, previous_, 0, 0))) return callee(r, at_.blocksUpdate);
  // 37. The leftovers go; the stamp; the message list.
  if (failed(r = srv_BlockTypeParaTypesDelete(t_, type_, previous_, 0))) return callee(r, at_.ptDelete);
  if (failed(r = srv_TimestampUpdate(t_, type_, 1, 0))) return callee(r, at_.stamp);
  std::int32_t count = 0;
  if (failed(r = srv_ErrorMessageListGet(t_, messages, &count))) return callee(r, at_.messages);
  return {};
}

template <typename Var>
Fail Update::variable(const Var& v, std::int32_t direction) {
  // Runs once per variable for all three lists. It finds the stored parameter type by name,
  // decides whether to keep, re-create or newly create it, applies comment, value and attributes,
  // records what changed, and moves previous_ on. direction is 1 for an input, 2 for an output and
  // 3 for an in-out.
  std::uint64_t r = 0;
  // 16. At most 8192 variables.
  if (total_ >= 8192) return own(RES_TOO_MANY_PARA_TYPES, at_.tooMany);
  // 17, 18. The record of the variable.
  VarSpec s;
  if (!specFrom(v, &s)) return own(RES_INVALID_VALUE, kNullAt);
  ParaTypeSetRecord& set = s.set;
  s.udas = v.udas;
  set.paraClass = direction;
  // Output descriptions take both flags as set; the flags of inputs and in-outs come from the
  // description.
  if constexpr (std::is_same_v<Var, IecOutVarType>) {
    set.flag170 = 1;
    set.flag171 = 1;
  } else {
    set.flag170 = static_cast<std::uint8_t>(v.paramFlag);
    set.flag171 = static_cast<std::uint8_t>(v.linkFlag);
  }
  set.mc = function() ? 0 : static_cast<std::uint8_t>(v.mcFlag);
  set.flag173 = direction == 1 ? static_cast<std::uint8_t>(d_.singleInput) : 0;
  set.flag176 = static_cast<std::uint8_t>(v.visibleFlag);
  set.dynamic = static_cast<std::uint8_t>(v.dynamicFlag);
  // Inputs and in-outs share one limit of 160 visible variables and outputs have their own. With
  // 100 visible inputs and 60 visible in-outs placed, the next in-out is stored as not visible,
  // while a first output still may be visible. Exceeding the limit is not an error.
  std::uint16_t visibleSide = direction == 2 ? visOut_ : static_cast<std::uint16_t>(visIn_ + visInOut_);
  if (visibleSide >= 160) set.flag176 = 0;
  // For a function block the worker trusts the description's flag already here. The attribute read
  // in step 31 can also set anyMc_.
  if (worker() && class_ == 1 && set.mc == 1) anyMc_ = 1;
  // 19, 20. Name, data type and length.
  if (Fail f = nameChecked(t_, set.name, OK_PARA_TYPE, at_.vName66065, at_.vNamePassed, at_.vNameOther); f.any())
    return f;
  if (Fail f = dataTypeChecked(t_, program_, s.code, at_.dtRefused, at_.dtOther); f.any()) return f;
  std::uint16_t length = 0;
  if (!lengthOf(s.code, v.length, &length)) return own(RES_STRING_LENGTH_REFUSED, at_.length);
  set.subType = static_cast<std::int16_t>(length);
  set.structFlag = structureKind(s.code);
  // 21, 22. The stored parameter type of that name; one already processed
  // means the name stands twice.
  char key[54] = {};
  // The buffer is zeroed and at most 24 bytes are copied in, so the key is terminated even when
  // the name fills its width.
  std::memcpy(key, set.name, 24);
  std::uint64_t para = 0;
  r = srv_ParaTypeIdGet(t_, key, type_, 0, 0, &para, 0);
  // Not being found is a normal answer and leads to a new parameter type. Other failures end the
  // update.
  bool found = !failed(r);
  if (failed(r) && errorId(r) != SRV_NOT_FOUND) return callee(r, at_.idGet);
  std::uint8_t storedDir = 0, stored170 = 0, stored171 = 0;
  std::uint16_t storedCode = 0, storedLength = 0;
  std::uint64_t storedStruct = 0;
  if (found) {
    // Processed members stand at the front of the link, so the walk runs from the first one up to
    // previous_. Given the names A, B, A, the third lookup finds A again, and the walk meets it
    // before reaching B, which is previous_. With no member placed yet there is nothing to meet.
    if (previous_ != type_) {
      std::uint8_t cursor[16] = {};
      std::uint64_t m = 0;
      for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
        r = tms_PcLinkNext(t_, mode, LK_TYPE_MEMBER, type_, cursor, &m);
        Got got = linkGot(r);
        if (got == Got::Failed) return callee(r, at_.walk);
        if (got == Got::None) break;
        // Tested before the stop at previous_, because the repeated name may belong to the very
        // member placed last.
        if (m == para) return own(RES_NAME_IN_USE, at_.duplicate);
        if (m == previous_ || got == Got::Last) break;
      }
    }
    // The stored fields are copied into locals now, because the update further down changes the
    // record they are compared with.
    const void* prec = nullptr;
    if (failed(r = tms_ObjectRead(t_, para, &prec))) return callee(r, at_.foundRead);
    if (!recordHolds(para, pt::kSize)) return own(RES_DB_INCONSISTENT, at_.foundRead);
    storedDir = pt::direction.get(prec);
    storedCode = pt::dataType.get(prec);
    storedLength = static_cast<std::uint16_t>(pt::length.get(prec));
    storedStruct = pt::structTypeId.get(prec);
    stored170 = pt::paraFlag.get(prec);
    stored171 = pt::forceFlag.get(prec);
  }
  // 23. Whether the parameter type stays.
  TypeChangeRecord p;
  std::memset(&p, 0, sizeof p);
  bool keep = false, recreate = false;
  if (found) {
    // The length counts for code 64 alone. A stored STRING of 20 described with 30 is not the
    // same, while a length difference for another code is ignored here.
    bool same = storedDir == direction && storedCode == s.code && (s.code != 64 || storedLength == length);
    if (same) {
      keep = true;
      if (s.code == 43) {
        r = iec_PrivParaTypesCompare(t_, storedStruct, s.elements);
        // A STRUCT whose members differ is handled in two ways. The worker keeps the parameter
        // type and its id and gives it a new data type. The older updates drop the match, create a
        // new parameter type, and leave the old one to leftovers().
        if (errorId(r) == kMembersDiffer) {
          if (worker()) recreate = true;
          else keep = false;
        } else if (failed(r)) {
          return callee(r, at_.compare);
        }
      }
    } else if (worker()) {
      // a. A STRING of another length.
      if (storedCode == 64 && storedLength != length) {
        keep = true;
        info_->typeChanged = 1;
        p.typeIncompatible = 1;
        srvWordSet(&p, SRV_CHANGE_LAYOUT_CHANGED, 1);
      }
      // b. Another direction: in and in-out trade places, the others are new.
      if (storedDir != direction) {
        srvWordSet(&p, SRV_CHANGE_DIRECTION_CHANGED, 1);
        // For example, a change from 1 to 3 keeps the parameter type, while 1 to 2 does not. For
        // type class 1 a kept trade is also marked as a layout change.
        bool stays = (storedDir == 1 && direction == 3) || (storedDir == 3 && direction == 1);
        keep = stays;
        if (stays && class_ == 1) srvWordSet(&p, SRV_CHANGE_LAYOUT_CHANGED, 1);
      }
      // c. Another data type: plain types stay, STRUCT to or from is new.
      if (storedCode != s.code) {
        keep = storedCode != 43 && s.code != 43;
        info_->typeChanged = 1;
        p.typeIncompatible = 1;
        srvWordSet(&p, SRV_CHANGE_LAYOUT_CHANGED, 1);
      }
    }
  }
  // 24. A kept parameter type: what it was, then its new form.
  char oldValue[257] = {};
  std::int32_t oldMc = 0;
  std::uint8_t before[SRV_SUPPLEMENT_SIZE] = {};
  // recreate is set together with keep, so it has to be excluded here; a STRUCT with new members
  // takes the other branch although its parameter type survives.
  bool kept = keep && !recreate;
  TypeAddressRecord address;
  std::memset(&address, 0, sizeof address);
  if (kept) {
    // The old value, m_c mark and supplement must be read before srv_ParaTypeUpdate and the steps
    // after it, as step 30 compares them with the new state.
    if (failed(r = srv_ValueGet(t_, para, oldValue, 0, 0))) return callee(r, at_.keptValue);
    // The function-block update reads the mark before the record and the worker after it. This
    // decides which failure is met first and matches their location numbers: 181, 182, 183 against
    // 181, 191, 192.
    if (body_ == Body::Fb && failed(r = numberAttr(t_, para, "Y5_m_c", &oldMc))) return callee(r, at_.keptMc);
    const void* prec = nullptr;
    if (failed(r = tms_ObjectRead(t_, para, &prec))) return callee(r, at_.keptRecord);
    if (worker() && failed(r = numberAttr(t_, para, "Y5_m_c", &oldMc))) return callee(r, at_.keptMc);
    r = srv_SupplementAttrGet(t_, para, before);
    if (failed(r) && errorId(r) != SRV_NO_SUPPLEMENT) return callee(r, at_.keptSupp);
    // A kept STRUCT was a STRUCT before as well, since a change to or from code 43 clears keep, so
    // storedStruct is its data type.
    if (worker() && s.code == 43) set.memberOwner = storedStruct;
    r = srv_ParaTypeUpdate(t_, para, &set, &address, previous_, SRV_PT_PLACE_FIRST, 0);
    // The changed code is news, not a failure, so it is tested before the general failed() check.
    if (errorId(r) == SRV_PARA_TYPE_CHANGED) info_->interfaceChanged = 1;
    else if (errorId(r) == RES_MULTI_PIN_PARA_FIXED) return own(RES_MULTI_PIN_PARA_FIXED, at_.ptUpdate66086);
    else if (failed(r)) return callee(r, at_.ptUpdateOther);
    if (worker() && s.code == 43) {
      r = iec_PrivParaTypeRefresh(t_, storedStruct, s.elements);
      if (errorId(r) == kValuesChanged) interfaceChanged_ = true;
      else if (isAnyOf(errorId(r), {RES_OUT_OF_RANGE, RES_TEXT_TOO_LONG})) return own(errorId(r), at_.refreshPassed);
      else if (failed(r)) return callee(r, at_.refreshOther);
    }
  } else {
    // 25. Replaced, new, or (the V6_0 worker) a STRUCT to be re-created.
    if (direction == 1 && singleInput()) return own(RES_MULTI_PIN_PARA_FIXED, at_.singleInput);
    // The worker makes the STRUCT first because the parameter type is then created or updated with
    // its id in set.memberOwner. The older updates do it the other way round, after step 28.
    if (worker() && s.code == 43) {
      std::uint8_t depth = 0;
      // The record is packed: the id comes through an aligned word.
      std::uint64_t made = 0;
      r = iec_PrivStructTypeCreate(t_, program_, s.elements, &made, &depth);
      if (failed(r)) return passOn(r, kStructCodes, at_.structPassed, at_.structOther);
      set.memberOwner = made;
      void* sw = nullptr;
      if (failed(r = tms_ObjectWrite(t_, set.memberOwner, &sw))) return callee(r, at_.newStructWrite);
      if (!recordHolds(set.memberOwner, dt::kSize)) return own(RES_DB_INCONSISTENT, at_.newStructWrite);
      // The new data type has exactly one user so far, the parameter type handled here.
      dt::useCount.set(sw, 1);
    }
    if (recreate) {
      void* pw = nullptr;
      if (failed(r = tms_ObjectWrite(t_, para, &pw))) return callee(r, at_.reRecordWrite);
      // The old STRUCT's id is taken before the links and the record change, because its use count
      // has to be lowered afterwards.
      std::uint64_t oldStruct = pt::structTypeId.get(pw);
      pt::structKind.set(pw, set.structFlag);
      // The store keeps one data type per parameter type: the old tie goes first.
      r = tms_InverseLinkDelete(t_, ILK_DATA_TYPE, para);
      // A parameter type that had no such link is accepted, as the aim is just that none is left
      // before the new one is set.
      if (failed(r) && errorId(r) != TMS_INVERSE_NONE) return callee(r, at_.structLink);
      if (failed(r = tms_InverseLinkSet(t_, ILK_DATA_TYPE, para, set.memberOwner))) return callee(r, at_.structLink);
      info_->typeChanged = 1;
      p.typeIncompatible = 1;
      srvWordSet(&p, SRV_CHANGE_LAYOUT_CHANGED, 1);
      void* ow = nullptr;
      if (failed(r = tms_ObjectWrite(t_, oldStruct, &ow))) return callee(r, at_.oldStructWrite);
      if (!recordHolds(oldStruct, dt::kSize)) return own(RES_DB_INCONSISTENT, at_.oldStructWrite);
      std::uint16_t uses = dt::useCount.get(ow);
      // Gives back one use and stops at 0: a count of 2 becomes 1, and 0 stays 0 instead of
      // wrapping to 65535.
      dt::useCount.set(ow, static_cast<std::uint16_t>(uses ? uses - 1 : 0));
      dt::attachedTo.set(ow, 0);
      std::int32_t scratch = 0;
      if (failed(r = srv_DataTypeUserUpdate(t_, set.memberOwner, &scratch))) return callee(r, at_.userUpdate);
      r = srv_ParaTypeUpdate(t_, para, &set, &address, previous_, SRV_PT_PLACE_FIRST, 0);
      if (errorId(r) == RES_MULTI_PIN_PARA_FIXED) return own(RES_MULTI_PIN_PARA_FIXED, at_.reUpdate66086);
      if (failed(r) && errorId(r) != SRV_PARA_TYPE_CHANGED) return callee(r, at_.reUpdateOther);
    } else if (failed(r = srv_ParaTypeCreate(t_, type_, &set, &address, previous_, &para))) {
      return callee(r, at_.create);
    }
    // A new or re-created parameter type always concerns the instances, so this is set without
    // comparing anything.
    info_->interfaceChanged = 1;
  }
  // 26. The comment, always.
  std::uint8_t attrs[608] = {};
  std::int32_t one = 1;
  // The word at 160 is set to 1 and the 80 bytes of comment follow it directly at 164; the rest of
  // the buffer stays 0.
  std::memcpy(attrs + 160, &one, 4);
  std::memcpy(attrs + 164, s.comment, 80);
  r = srv_ParaAttributesSet(t_, para, attrs, 0);
  if (failed(r) && errorId(r) != 111) {
    if (isAnyOf(errorId(r), {RES_OUT_OF_RANGE, 65556, RES_VALUE_DOES_NOT_FIT, RES_TEXT_TOO_LONG})) return own(RES_INVALID_VALUE, at_.attrRefused);
    return callee(r, at_.attrOther);
  }
  // 27. The value, converted or the data type's default.
  if (valueless(s.code)) {
    std::memset(s.value, 0, sizeof s.value);
  } else {
    // A given value is converted in place, so s.value holds the converted text when it is stored
    // below and when it is compared with the old value in step 30.
    if (s.value[0]) {
      std::int32_t scratch = 0;
      r = srv_ValueToIecConvert(t_, para, 1, s.value, &scratch);
      if (isAnyOf(errorId(r), {RES_VALUE_SYNTAX, RES_OUT_OF_RANGE, RES_TEXT_TOO_LONG})) return own(errorId(r), at_.convPassed);
      if (failed(r)) return callee(r, at_.convOther);
      // Terminates the buffer before srv_Expand works on the text in the same buffer.
      s.value[sizeof s.value - 1] = '\0';
      if (failed(r = srv_Expand(s.value, 0, sizeof s.value))) return callee(r, at_.convOther);
    } else {
      r = srv_DatatypeDefaultValueGet(t_, resource_, static_cast<std::uint16_t>(s.code), sizeof s.value - 1, s.value);
      if (isAnyOf(errorId(r), {RES_VALUE_SYNTAX, 66137})) return own(RES_TEXT_TOO_LONG, at_.noDefault);
      if (failed(r)) return callee(r, at_.defaultOther);
    }
    r = srv_ValueSet(t_, 0, para, s.value, nullptr, 0, 0, nullptr);
    if (isAnyOf(errorId(r), {RES_VALUE_NOT_SETTABLE, RES_VALUE_NOT_WRITABLE})) return own(RES_INVALID_VALUE, at_.valueRefused);
    if (failed(r)) return callee(r, at_.valueOther);
  }
  // 28. The variable's attributes (an empty list removes them all).
  if (failed(r = iec_PrivUdasApply(t_, para, s.udas, 0)))
    return passOn(r, {66192, 66193}, at_.vUdaPassed, at_.vUdaOther);
  // The older updates: a kept STRUCT is refreshed, a new one made now.
  std::uint64_t newStruct = 0;
  // Runs after the parameter type exists, because the link to the new STRUCT needs its id.
  // newStruct stays 0 for a kept one, and step 29 then leaves the stored id alone.
  if (!worker() && s.code == 43) {
    const void* prec = nullptr;
    if (failed(r = tms_ObjectRead(t_, para, &prec))) return callee(r, at_.structRecordRead);
    if (kept) {
      r = iec_PrivParaTypeRefresh(t_, pt::structTypeId.get(prec), s.elements);
      if (errorId(r) == kValuesChanged) interfaceChanged_ = true;
      else if (isAnyOf(errorId(r), {RES_OUT_OF_RANGE, RES_TEXT_TOO_LONG})) return own(errorId(r), at_.refreshPassed);
      else if (failed(r)) return callee(r, at_.refreshOther);
    } else {
      std::uint8_t depth = 0;
      r = iec_PrivStructTypeCreate(t_, program_, s.elements, &newStruct, &depth);
      if (failed(r)) return passOn(r, kStructCodes, at_.structPassed, at_.structOther);
      if (failed(r = tms_InverseLinkSet(t_, ILK_DATA_TYPE, para, newStruct))) return callee(r, at_.structLink);
    }
  }
  // 29. The m_c attribute now; the record.
  std::int32_t newMc = 0;
  // Read after step 28, since applying the variable's attributes may have set or removed this one.
  if (!function() && failed(r = numberAttr(t_, para, "Y5_m_c", &newMc))) return callee(r, at_.newMc);
  void* pw = nullptr;
  if (failed(r = tms_ObjectWrite(t_, para, &pw))) return callee(r, at_.ptWrite);
  if (!recordHolds(para, pt::kSize)) return own(RES_DB_INCONSISTENT, at_.ptWrite);
  // Has to come before step 30, which reads the flag back. A kept variable of code 34 whose flag
  // was 1 is thereby reported as having lost it.
  if (s.code == 34 || s.code == 35) pt::paraFlag.set(pw, 0);
  if (newStruct) pt::structTypeId.set(pw, newStruct);
  // 30. What changed.
  if (kept) {
    if (!function() && newMc != oldMc) info_->mcChanged = 1;
    // The new flags are read from the record, not from the description, so the report shows what
    // was really stored. Just the loss of a flag is reported; a flag newly set leaves these fields
    // 0.
    p.flag171Lost = stored171 && !pt::forceFlag.get(pw) ? 1 : 0;
    p.flag170Lost = stored170 && !pt::paraFlag.get(pw) ? 1 : 0;
    p.valueChanged = std::memcmp(s.value, oldValue, 256);
    std::uint8_t after[SRV_SUPPLEMENT_SIZE] = {};
    r = srv_SupplementAttrGet(t_, para, after);
    if (failed(r) && errorId(r) != SRV_NO_SUPPLEMENT) return callee(r, at_.suppAfter);
    // For example, a unit present before and absent after gives removedTexts[0] = "Y5_unit" and a
    // count of 1. A text that was added or merely altered is not listed.
    for (const Supplement& sup : kSupplements)
      if (presence(before, sup.at) && !presence(after, sup.at)) p.removedTexts[p.removedTextCount++] = sup.name;
    // These changes call for an instance update without marking info_->interfaceChanged, so they
    // do not by themselves clear the supplement-only word.
    if (p.flag171Lost || p.flag170Lost || p.valueChanged || p.removedTextCount) interfaceChanged_ = true;
    if (p.removedTextCount ||
        std::memcmp(before + SRV_SUPPLEMENT_COMMENT, after + SRV_SUPPLEMENT_COMMENT, 80) != 0) {
      interfaceChanged_ = true;
      srvWordSet(info_.get(), SRV_BLOCKS_SUPPLEMENT_ONLY, 1);
      srvWordSet(info_.get(), SRV_BLOCKS_SUPPLEMENT_CHANGED, 1);
    }
  } else if (!function() && newMc == 1) {
    info_->mcChanged = 1;
  }
  // Entries exist for parameter types that keep their id. One created in this run gets none, as
  // there is no earlier state to describe. The id is the key, and a second entry for it ends the
  // update.
  if (kept || recreate) {
    switch (changeInsert(para, p)) {
      case Inserted::Ok: break;
      case Inserted::Existed: return own(RES_INVALID_VALUE, at_.indexExisted);
      case Inserted::NoMemory: return own(RES_NO_MEMORY, at_.indexMemory);
      case Inserted::Other: return own(RES_INVALID_VALUE, at_.indexOther);
    }
  }
  // 31. Counted; the next one goes behind it.
  std::int32_t mc = 0;
  if (!function() && failed(r = numberAttr(t_, para, "Y5_m_c", &mc))) return callee(r, at_.finalMc);
  const void* fr = nullptr;
  if (failed(r = tms_ObjectRead(t_, para, &fr))) return callee(r, at_.finalRead);
  // The stored flag is counted, not the described one, so a variable hidden by the limit of 160
  // does not add to the visible counters.
  bool visible = pt::visible.get(fr) != 0;
  ++total_;
  if (direction == 1) ++in_, visIn_ += visible;
  if (direction == 3) ++inOut_, visInOut_ += visible;
  if (direction == 2) ++out_, visOut_ += visible;
  if (mc) anyMc_ = 1;
  // Must come last: from here on this member counts as processed, and the next variable is placed
  // behind it.
  previous_ = para;
  return {};
}

// Looks at the members the description did not match. Each marks the interface as changed, and a
// multi-pin one stops the update, since it may not be deleted.
Fail Update::leftovers() {
  std::uint8_t cursor[16] = {};
  // The walk starts behind the last placed member. If no variable was placed, 0 is passed, because
  // previous_ is then the type itself and not a member.
  std::uint64_t r = tms_PcLinkIteratorSet(t_, LK_TYPE_MEMBER, previous_ == type_ ? 0 : previous_, type_, cursor);
  if (failed(r)) return callee(r, at_.leftIter);
  for (;;) {
    std::uint64_t left = 0;
    r = tms_PcLinkNext(t_, MODE_NEXT, LK_TYPE_MEMBER, type_, cursor, &left);
    Got got = linkGot(r);
    if (got == Got::None) break;
    if (got == Got::Failed) return callee(r, at_.leftWalk);
    std::int32_t mc = 0;
    // The function-block update reads the mark before the record, the worker after the multi-pin
    // check, so they differ in which failure is reported first. The function update leaves mc at
    // 0.
    if (body_ == Body::Fb && failed(r = numberAttr(t_, left, "Y5_m_c", &mc))) return callee(r, at_.leftMc);
    const void* lr = nullptr;
    if (failed(r = tms_ObjectRead(t_, left, &lr))) return callee(r, at_.leftRead);
    if (!recordHolds(left, pt::kSize)) return own(RES_DB_INCONSISTENT, at_.leftRead);
    if (pt::multiPin.get(lr)) return own(RES_MULTI_PIN_PARA_FIXED, at_.left173);
    if (worker() && failed(r = numberAttr(t_, left, "Y5_m_c", &mc))) return callee(r, at_.leftMc);
    if (mc) info_->mcChanged = 1;
    info_->interfaceChanged = 1;
    // Last still delivers a member, so it is handled before the loop ends, unlike None, which
    // delivers nothing.
    if (got == Got::Last) break;
  }
  return {};
}

// The older updates: steps 1 to 38 in an inner transaction of their own.
std::uint64_t olderUpdate(Body body, std::int32_t fid, std::uint64_t resource, const Desc* d,
                          std::uint64_t* blockType, intptr_t* messages, std::uint16_t transaction) {
  Call c(fid, transaction, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  // The pointers are checked before the outputs are cleared. A refusal up to here leaves the
  // caller's variables untouched.
  if (!d || !blockType || !messages) return c.fail(RES_INVALID_VALUE, kNullAt);
  *blockType = 0;
  *messages = 0;
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  if (!bounded(*d)) return c.fail(RES_INVALID_VALUE, kNullAt);
  // Declared before the Update and open until return, because the update's record points into the
  // holder.
  ChangeScope scope;
  if (!scope.holder()) return c.fail(RES_NO_MEMORY, kNullAt);
  Update u(body, c.t(), body == Body::Fb ? 1 : 2, *d);
  // The function update starts the message list before it looks at the
  // resource, the function-block update after.
  if (body == Body::Function)
    if (Fail f = u.messagesStart(messages); f.any()) return endWith(c, f);
  // Which of two failures is reported depends on this order. With a wrong resource the
  // function-block update stops before the message list is started, the function update after it.
  if (Fail f = u.resourceChecked(resource); f.any()) return endWith(c, f);
  if (body == Body::Fb)
    if (Fail f = u.messagesStart(messages); f.any()) return endWith(c, f);
  if (Fail f = u.run(resource, blockType, messages, scope.holder()); f.any()) {
    *messages = 0;
    return endWith(c, f);
  }
  return c.end(RES_OK, atOf(body).success);
}

Desc fromFb(const IecFbTypeDesc& d) {
  return {d.name,     d.comment,  d.grafType, d.singleInput, d.optionFlag, d.mcFlag,
          d.interfaceTimeStamp, d.taskList, d.inVars, d.outVars, d.inOutVars, d.udas};
}

// The V6_0 exports: the worker in an inner transaction of their own.
std::uint64_t updateV6_0(std::int32_t fid, std::int32_t typeClass, std::uint64_t resource, IecFbTypeDesc* d,
                         std::uint64_t* blockType, intptr_t* messages, std::uint16_t transaction) {
  Call c(fid, transaction, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!d || !blockType || !messages) return c.fail(RES_INVALID_VALUE, kNullAt);
  *blockType = 0;
  *messages = 0;
  // The worker uses its pointers unchecked, so the null tests above have to stay in front of this
  // call.
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 1);
  if (kindOf(resource) != OK_CPU) return c.fail(RES_NOT_RESOURCE, 2);
  std::uint64_t w = iec_PrivBlockTypeUpdateV6_0(c.t(), resource, typeClass, d, blockType, messages);
  // The locations depend on the type class: 3 and 71 for a function block (1), 11 and 21 for a
  // function (2).
  if (failed(w)) return c.callee(w, typeClass == 1 ? 3 : 11);
  return c.end(RES_OK, typeClass == 1 ? 71 : 21);
}

}  // namespace
}  // namespace type_update

// Runs in the caller's transaction t and opens none of its own. desc, blockType and messages must
// not be null, as they are used without a test. A failure comes back as a result word, with
// *messages set to 0.
std::uint64_t iec_PrivBlockTypeUpdateV6_0(std::uint16_t t, std::uint64_t resource, std::int32_t typeClass,
                                          IecFbTypeDesc* desc, std::uint64_t* blockType, intptr_t* messages) {
  constexpr std::int32_t kWorker = 0x50137;
  word(RES_OK, 0, kWorker);
  ChangeScope scope;
  *messages = 0;
  if (!scope.holder()) return word(RES_NO_MEMORY, kNullAt, kWorker);
  // d has to outlive u, which refers to it, and it points into *desc.
  type_update::Desc d = type_update::fromFb(*desc);
  if (!type_update::bounded(d)) return word(RES_INVALID_VALUE, kNullAt, kWorker);
  type_update::Update u(type_update::Body::Worker, t, typeClass, d);
  if (Fail f = u.messagesStart(messages); f.any()) return wordOf(f, kWorker);
  if (Fail f = u.run(resource, blockType, messages, scope.holder()); f.any()) {
    *messages = 0;
    return wordOf(f, kWorker);
  }
  return word(RES_OK, 4095, kWorker);
}

namespace type_update {
extern "C" {

TALVEX_API TvResult iec_FunctionBlockTypeUpdateV6_0(TvObjectId resource, IecFbTypeDesc* desc, TvObjectId* blockType,
                                                    intptr_t* messages, TvTransaction t) {
  return updateV6_0(kFbUpdateV6_0, 1, resource, desc, blockType, messages, t);
}

TALVEX_API TvResult iec_FunctionTypeUpdateV6_0(TvObjectId resource, IecFunctionTypeDesc* desc, TvObjectId* blockType,
                                               intptr_t* messages, TvTransaction t) {
  // The function layout copied into a zeroed function-block one.
  IecFbTypeDesc fb;
  // mcFlag has no counterpart in the function layout and stays 0 from this memset.
  std::memset(&fb, 0, sizeof fb);
  if (desc) {
    // The lengths are taken from the function-block layout, so the function layout's name, comment
    // and stamp arrays must be at least as long.
    std::memcpy(fb.name, desc->name, sizeof fb.name);
    std::memcpy(fb.comment, desc->comment, sizeof fb.comment);
    fb.grafType = desc->grafType;
    fb.singleInput = desc->singleInput;
    fb.optionFlag = desc->optionFlag;
    std::memcpy(fb.interfaceTimeStamp, desc->interfaceTimeStamp, sizeof fb.interfaceTimeStamp);
    fb.taskList = desc->taskList;
    fb.inVars = desc->inVars;
    fb.outVars = desc->outVars;
    fb.inOutVars = desc->inOutVars;
    fb.udas = desc->udas;
  }
  // A null description is passed on as null, not as the zeroed copy, so that updateV6_0 refuses it
  // and records the failure under this export's id.
  return updateV6_0(kFunctionUpdateV6_0, 2, resource, desc ? &fb : nullptr, blockType, messages, t);
}

TALVEX_API TvResult iec_FunctionBlockTypeUpdate(TvObjectId resource, IecFbTypeDesc* desc, TvObjectId* blockType,
                                                intptr_t* messages, TvTransaction t) {
  // Filled just when there is a description; olderUpdate gets null otherwise and refuses it. The
  // local lives until that call returns, as the update needs.
  Desc d{};
  if (desc) d = fromFb(*desc);
  return olderUpdate(Body::Fb, kFbUpdate, resource, desc ? &d : nullptr, blockType, messages, t);
}

TALVEX_API TvResult iec_FunctionTypeUpdate(TvObjectId resource, IecFunctionTypeDesc* desc, TvObjectId* blockType,
                                           intptr_t* messages, TvTransaction t) {
  // Unlike the V6_0 export, no intermediate function-block layout is needed: the body reads Desc
  // directly, with 0 in the place of mcFlag.
  Desc d{};
  if (desc)
    d = {desc->name,      desc->comment,  desc->grafType, desc->singleInput, desc->optionFlag,
         0,               desc->interfaceTimeStamp, desc->taskList, desc->inVars, desc->outVars,
         desc->inOutVars, desc->udas};
  return olderUpdate(Body::Function, kFunctionUpdate, resource, desc ? &d : nullptr, blockType, messages,
                     t);
}

}  // extern "C"
}  // namespace type_update

}  // namespace talvex::iec
