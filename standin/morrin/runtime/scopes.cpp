// Test objects of a program: recorder scopes, their channels, the trigger
// operands of scopes and breakpoints, and breakpoints on run-sequence
// elements with the selections over their state.
#include "quassel.h"
#include "morrin/core/names.h"
#include "morrin/runtime/scopes.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "quassel/index.h"

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/core/name_index.h"
#include "records/breakpoint.h"
#include "records/channel.h"
#include "records/scope.h"

namespace talvex::morrin {
namespace {

// The codes count up by one from 0xEC200, so F_SCOPE_DELETE is 0xEC202 and F_BREAKPOINT_DELETE
// 0xEC20A. A code put in between shifts all that follow it; new ones belong at the end.
enum : std::int32_t {
  F_SCOPE_NUMBER = 0xEC200,
  F_SCOPE_CREATE,
  F_SCOPE_DELETE,
  F_CHANNEL_ID,
  F_CHANNEL_NUMBER,
  F_CHANNEL_CREATE,
  F_CHANNEL_DELETE,
  F_SCOPES_OPERAND_CREATE,
  F_OPERAND_DELETE,
  F_BREAKPOINT_CREATE,
  F_BREAKPOINT_DELETE,
};

// kInUse stands for a taken channel number, a filled operand slot and an element that already has
// a breakpoint alike; which one is meant follows from the function that answers it.
constexpr std::uint32_t kNotFound = 0x10001, kInUse = 0x10002, kNameInUse = 0x10020;
// Nothing here writes into an operand's record; what an operand refers to is held by its links
// alone.
constexpr std::uint32_t kOperandSize = 16;

namespace scopesSc = rec::scope;
namespace scopesCh = rec::channel;
namespace bp = rec::breakpoint;

// The kinds that a channel or a trigger operand may be attached to; both create functions refuse
// anything else with RES_NOT_PARA.
bool isVariable(std::uint16_t kind) { return kind == OK_PARA || kind == OK_GLOBAL_VAR; }

// The channels of a scope by number: an index of the store over the number's
// key text in the channel record.
int channelIndex() {
  // Made once, on the first call, and kept for the life of the process. The offset, width and
  // record size come from the channel record's layout, and the link is the one srv_ChannelCreate
  // hangs a channel below its scope with, so a change to either must reach this call too.
  static const int index = quassel_idx_FieldIndex(
      OK_SCOPE_CHANNEL, LK_CPU_SCOPE, static_cast<std::uint32_t>(scopesCh::numberKey.off),
      static_cast<std::uint32_t>(scopesCh::numberKey.width), static_cast<std::uint32_t>(scopesCh::kSize), false);
  return index;
}
// Five digits hold every 16-bit number at one width: 7 gives "00007", 65535 gives "65535". The
// stored key and the searched key both come from here and must stay the same text.
std::string numberKey(std::uint16_t number) {
  char text[8];
  std::snprintf(text, sizeof text, "%05u", static_cast<unsigned>(number));
  return text;
}
std::uint32_t channelFind(std::uint16_t t, std::uint64_t scope, std::uint16_t number, std::uint64_t* channel) {
  *channel = 0;
  // A return of 0 with *channel still 0 means that the scope has no channel of this number;
  // callers must test the id as well as the return value.
  const std::string key = numberKey(number);
  std::size_t count = 0;
  return quassel_idx_FieldFind(t, channelIndex(), scope, key.data(), key.size(), channel, &count);
}

// Scopes of a program by number: the scope numbers in use.
std::uint32_t scopeNumbers(std::uint16_t t, std::uint64_t program, std::vector<bool>* used) {
  // One flag for each value a 16-bit number can take, so callers may index with any such number
  // without a range check.
  used->assign(65536, false);
  std::vector<std::uint64_t> scopes;
  if (std::uint32_t e = childrenGet(t, LK_CPU_SCOPE, program, &scopes)) return e;
  for (std::uint64_t s : scopes) {
    // Children of another kind are passed over, as their records can't be read as scope records.
    if (kindOf(s) != OK_SCOPE) continue;
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, s, OK_SCOPE, scopesSc::kSize, &r)) return e;
    (*used)[scopesSc::number.get(r)] = true;
  }
  return 0;
}

// Deletes a trigger operand of an owner (ILK_OPERAND_1 or _2), if it has one.
std::uint32_t dropOperand(std::uint16_t t, std::uint64_t owner, std::uint16_t link) {
  std::uint64_t operand = 0;
  std::uint32_t e = eid(tms_InverseLinkGet(t, link, owner, &operand));
  // A missing operand counts as success, so the deep deletes can call this for both links without
  // asking first which are set.
  if (e == TMS_LINK_NONE) return 0;
  if (e) return e;
  return eid(tms_ObjectDelete(t, operand));
}

}  // namespace

extern "C" {

// ---- Scopes ----------------------------------------------------------------------

uint64_t srv_ScopeNumberGenerate(uint16_t t, uint64_t program, uint16_t* number, uint64_t* value) {
  MORRIN_INJECT("srv_ScopeNumberGenerate", F_SCOPE_NUMBER);
  if (!number || !value) return answer(TMS_BAD_ARGUMENT, F_SCOPE_NUMBER);
  *value = 0;
  // *number is both wish and result: a free number other than 0 is kept, while 0 or a number in
  // use is replaced by the lowest free one. With 1, 2 and 4 in use, a wish of 2 becomes 3 and a
  // wish of 9 stays 9. Nothing is reserved; the number counts as used only once a scope with it
  // exists.
  if (kindOf(program) != OK_PROGRAM) return answer(RES_WRONG_KIND, F_SCOPE_NUMBER);
  std::vector<bool> used;
  if (std::uint32_t e = scopeNumbers(t, program, &used)) return answer(e, F_SCOPE_NUMBER);
  if (*number == 0 || used[*number]) {
    // The search starts at 1 because 0 is the caller's way to ask for a number.
    std::uint32_t free = 1;
    while (free < used.size() && used[free]) ++free;
    // With 1 to 65535 all in use, free ends at 65536. This must be caught before the cast below,
    // which would turn it into 0.
    if (free >= used.size()) return answer(RES_NO_MEMORY, F_SCOPE_NUMBER);
    *number = static_cast<std::uint16_t>(free);
  }
  *value = *number;
  return 0;
}

uint64_t srv_ScopeCreate(uint16_t t, uint64_t program, uint64_t value, const void* record, uint64_t* scope) {
  MORRIN_INJECT("srv_ScopeCreate", F_SCOPE_CREATE);
  // The arguments, number and name are all checked before the nested transaction begins, so a
  // refused request creates nothing.
  if (!record || !scope) return answer(TMS_BAD_ARGUMENT, F_SCOPE_CREATE);
  *scope = 0;
  if (kindOf(program) != OK_PROGRAM) return answer(RES_WRONG_KIND, F_SCOPE_CREATE);
  const auto* in = static_cast<const std::uint8_t*>(record);
  // The extra zero byte ends the text even when the name fills the whole field of the record.
  char name[scopesSc::name.width + 1] = {};
  std::memcpy(name, in, scopesSc::name.width);
  std::uint16_t number = 0;
  // The number stands at byte 49 of the caller's record, an odd offset, hence the copy instead of
  // a read through a pointer.
  std::memcpy(&number, in + 49, sizeof number);
  // The value that srv_ScopeNumberGenerate hands out equals its number, so the caller must pass
  // that value along with a record holding the same number.
  if (value != number) return answer(RES_INVALID_VALUE, F_SCOPE_CREATE);
  if (std::uint32_t e = nameRefusal(name, OK_SCOPE)) return answer(e, F_SCOPE_CREATE);
  std::uint64_t holder = 0;
  std::uint32_t exists = eid(srv_ObjectNameExist(t, name, OK_SCOPE, program, &holder));
  if (exists == SRV_NAME_EXISTS) return answer(kNameInUse, F_SCOPE_CREATE);
  // The free case has a code of its own, SRV_NAME_FREE; whatever else comes back, other than the
  // name being taken, is passed on as the error.
  if (exists != SRV_NAME_FREE) return answer(exists, F_SCOPE_CREATE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_SCOPE_CREATE);
  std::uint64_t id = 0;
  if (std::uint32_t e =
          eid(tms_ObjectCreate(n.t(), OK_SCOPE, static_cast<std::uint32_t>(scopesSc::kSize), program, &id)))
    return answer(e, F_SCOPE_CREATE);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, OK_SCOPE, scopesSc::kSize, &w)) return answer(e, F_SCOPE_CREATE);
  scopesSc::name.set(w, name);
  scopesSc::number.set(w, number);
  // scopeNumbers finds scopes through this link; without it the new scope's number would still
  // look free.
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_CPU_SCOPE, id, 0, program, 0))) return answer(e, F_SCOPE_CREATE);
  // The id is handed out only after the commit, so on failure the caller keeps the 0 set at the
  // start.
  if (std::uint32_t e = n.commit()) return answer(e, F_SCOPE_CREATE);
  *scope = id;
  return 0;
}

uint64_t srv_ScopeDeepDelete(uint16_t t, uint64_t scope) {
  MORRIN_INJECT("srv_ScopeDeepDelete", F_SCOPE_DELETE);
  if (kindOf(scope) != OK_SCOPE) return answer(RES_NOT_SCOPE, F_SCOPE_DELETE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_SCOPE_DELETE);
  // The channels are collected into a list first, so deleting them doesn't disturb the walk that
  // finds them.
  std::vector<std::uint64_t> channels;
  if (std::uint32_t e = childrenGet(n.t(), LK_CPU_SCOPE, scope, &channels)) return answer(e, F_SCOPE_DELETE);
  for (std::uint64_t c : channels)
    if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), c))) return answer(e, F_SCOPE_DELETE);
  // Operands hang on links of their own and aren't among the children collected above. They are
  // looked up through the scope, so this has to come before the scope is deleted.
  for (std::uint16_t link : {ILK_OPERAND_1, ILK_OPERAND_2})
    if (std::uint32_t e = dropOperand(n.t(), scope, link)) return answer(e, F_SCOPE_DELETE);
  if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), scope))) return answer(e, F_SCOPE_DELETE);
  return answer(n.commit(), F_SCOPE_DELETE);
}

// ---- Channels --------------------------------------------------------------------

uint64_t srv_ChannelIdGet(uint16_t t, uint64_t scope, uint16_t number, uint64_t* channel) {
  MORRIN_INJECT("srv_ChannelIdGet", F_CHANNEL_ID);
  if (!channel) return answer(TMS_BAD_ARGUMENT, F_CHANNEL_ID);
  *channel = 0;
  if (kindOf(scope) != OK_SCOPE) return answer(RES_NOT_SCOPE, F_CHANNEL_ID);
  if (std::uint32_t e = channelFind(t, scope, number, channel)) return answer(e, F_CHANNEL_ID);
  // The lookup succeeds even when there is no such channel; here that becomes an error, whereas
  // srv_ChannelNumberCheck treats the same result as the good case.
  return *channel ? 0 : answer(kNotFound, F_CHANNEL_ID);
}

uint64_t srv_ChannelNumberCheck(uint16_t t, uint16_t number, uint64_t scope) {
  MORRIN_INJECT("srv_ChannelNumberCheck", F_CHANNEL_NUMBER);
  if (kindOf(scope) != OK_SCOPE) return answer(RES_NOT_SCOPE, F_CHANNEL_NUMBER);
  std::uint64_t channel = 0;
  if (std::uint32_t e = channelFind(t, scope, number, &channel)) return answer(e, F_CHANNEL_NUMBER);
  // 0 means the number is still free in this scope; the same number in another scope doesn't
  // matter, as the search is made per scope.
  return channel ? answer(kInUse, F_CHANNEL_NUMBER) : 0;
}

uint64_t srv_ChannelCreate(uint16_t t, uint64_t scope, uint64_t variable, const void* record, uint64_t* channel) {
  MORRIN_INJECT("srv_ChannelCreate", F_CHANNEL_CREATE);
  if (!record || !channel) return answer(TMS_BAD_ARGUMENT, F_CHANNEL_CREATE);
  *channel = 0;
  if (kindOf(scope) != OK_SCOPE) return answer(RES_NOT_SCOPE, F_CHANNEL_CREATE);
  if (!isVariable(kindOf(variable))) return answer(RES_NOT_PARA, F_CHANNEL_CREATE);
  const auto* in = static_cast<const std::uint8_t*>(record);
  std::uint16_t number = 0;
  std::memcpy(&number, in, sizeof number);
  std::uint64_t other = 0;
  // Numbers are unique within a scope, and this search is what keeps them so; the index only finds
  // channels by their key.
  if (std::uint32_t e = channelFind(t, scope, number, &other)) return answer(e, F_CHANNEL_CREATE);
  if (other) return answer(kInUse, F_CHANNEL_CREATE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_CHANNEL_CREATE);
  std::uint64_t id = 0;
  if (std::uint32_t e =
          eid(tms_ObjectCreate(n.t(), OK_SCOPE_CHANNEL, static_cast<std::uint32_t>(scopesCh::kSize), scope, &id)))
    return answer(e, F_CHANNEL_CREATE);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, OK_SCOPE_CHANNEL, scopesCh::kSize, &w)) return answer(e, F_CHANNEL_CREATE);
  // The caller's record is packed without padding and 27 bytes of it are read: the number at 0,
  // single bytes at 2, 11 and 20, four-byte values at 3, 7, 12, 16 and 21, and a two-byte value at
  // 25. The fields are copied one by one because their places in the stored record are set by its
  // own layout.
  auto* out = static_cast<std::uint8_t*>(w);
  scopesCh::number.set(w, number);
  // The index searches this text and not the binary number, so the two must be written together; a
  // channel with only its number changed would still be found under the old one.
  scopesCh::numberKey.set(w, numberKey(number).c_str());
  out[scopesCh::byte1.off] = in[2];
  std::memcpy(out + scopesCh::real1.off, in + 3, 4);
  std::memcpy(out + scopesCh::real2.off, in + 7, 4);
  out[scopesCh::byte2.off] = in[11];
  std::memcpy(out + scopesCh::real3.off, in + 12, 4);
  std::memcpy(out + scopesCh::real4.off, in + 16, 4);
  out[scopesCh::byte3.off] = in[20];
  std::memcpy(out + scopesCh::long1.off, in + 21, 4);
  std::memcpy(out + scopesCh::word1.off, in + 25, 2);
  // A channel gets two parents: its scope, through the link that the number index and
  // srv_ScopeDeepDelete follow, and below that the variable it records.
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_CPU_SCOPE, id, 0, scope, 0))) return answer(e, F_CHANNEL_CREATE);
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_SCOPE_CHANNEL, id, 0, variable, 0)))
    return answer(e, F_CHANNEL_CREATE);
  if (std::uint32_t e = n.commit()) return answer(e, F_CHANNEL_CREATE);
  *channel = id;
  return 0;
}

uint64_t srv_ChannelDelete(uint16_t t, uint64_t channel) {
  MORRIN_INJECT("srv_ChannelDelete", F_CHANNEL_DELETE);
  if (kindOf(channel) != OK_SCOPE_CHANNEL) return answer(RES_WRONG_KIND, F_CHANNEL_DELETE);
  return answer(eid(tms_ObjectDelete(t, channel)), F_CHANNEL_DELETE);
}

// ---- Trigger operands ------------------------------------------------------------

uint64_t srv_TriggerOperandCreate(uint16_t t, uint64_t variable, uint64_t owner, int32_t second) {
  MORRIN_INJECT("srv_TriggerOperandCreate", F_SCOPES_OPERAND_CREATE);
  const std::uint16_t ownerKind = kindOf(owner);
  if (ownerKind != OK_SCOPE && ownerKind != OK_BREAKPOINT) return answer(RES_WRONG_KIND, F_SCOPES_OPERAND_CREATE);
  if (!isVariable(kindOf(variable))) return answer(RES_NOT_PARA, F_SCOPES_OPERAND_CREATE);
  // second picks the slot: 0 is ILK_OPERAND_1, 1 is ILK_OPERAND_2. Other values are refused rather
  // than taken as 1.
  if (second != 0 && second != 1) return answer(RES_INVALID_VALUE, F_SCOPES_OPERAND_CREATE);
  const std::uint16_t link = second ? ILK_OPERAND_2 : ILK_OPERAND_1;
  std::uint64_t existing = 0;
  std::uint32_t have = eid(tms_InverseLinkGet(t, link, owner, &existing));
  // Here a successful lookup is the refusal, since the slot is already filled; TMS_LINK_NONE is
  // the result that lets the creation go on. To replace an operand, delete the old one first.
  if (have == 0) return answer(kInUse, F_SCOPES_OPERAND_CREATE);
  if (have != TMS_LINK_NONE) return answer(have, F_SCOPES_OPERAND_CREATE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_SCOPES_OPERAND_CREATE);
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_TRIGGER_OPERAND, kOperandSize, owner, &id)))
    return answer(e, F_SCOPES_OPERAND_CREATE);
  // This link is how the operand is found again, by the check above and by dropOperand; the caller
  // isn't given the new id.
  if (std::uint32_t e = eid(tms_InverseLinkSet(n.t(), link, owner, id))) return answer(e, F_SCOPES_OPERAND_CREATE);
  // Operands hang below their variable by the same link as channels, so a walk over a variable's
  // children there has to tell the two kinds apart.
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_SCOPE_CHANNEL, id, 0, variable, 0)))
    return answer(e, F_SCOPES_OPERAND_CREATE);
  return answer(n.commit(), F_SCOPES_OPERAND_CREATE);
}

uint64_t srv_TriggerOperandDelete(uint16_t t, uint64_t operand) {
  MORRIN_INJECT("srv_TriggerOperandDelete", F_OPERAND_DELETE);
  if (kindOf(operand) != OK_TRIGGER_OPERAND) return answer(RES_WRONG_KIND, F_OPERAND_DELETE);
  return answer(eid(tms_ObjectDelete(t, operand)), F_OPERAND_DELETE);
}

// ---- Breakpoints -----------------------------------------------------------------

uint64_t srv_BreakPointCreate(uint16_t t, uint64_t program, uint64_t element, const void* record,
                              uint64_t* breakpoint) {
  MORRIN_INJECT("srv_BreakPointCreate", F_BREAKPOINT_CREATE);
  if (!record || !breakpoint) return answer(TMS_BAD_ARGUMENT, F_BREAKPOINT_CREATE);
  *breakpoint = 0;
  if (kindOf(program) != OK_PROGRAM || kindOf(element) != OK_PROC_SEQ_ELEM)
    return answer(RES_WRONG_KIND, F_BREAKPOINT_CREATE);
  std::uint64_t existing = 0;
  std::uint32_t have = eid(tms_InverseLinkGet(t, ILK_BREAKPOINT_BLOCK, element, &existing));
  // An element carries at most one breakpoint; as with operands, a lookup that finds something is
  // the refusal.
  if (have == 0) return answer(kInUse, F_BREAKPOINT_CREATE);
  if (have != TMS_LINK_NONE) return answer(have, F_BREAKPOINT_CREATE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_BREAKPOINT_CREATE);
  std::uint64_t id = 0;
  if (std::uint32_t e = eid(tms_ObjectCreate(n.t(), OK_BREAKPOINT, static_cast<std::uint32_t>(bp::kSize), program, &id)))
    return answer(e, F_BREAKPOINT_CREATE);
  void* w = nullptr;
  if (std::uint32_t e = writeRec(n.t(), id, OK_BREAKPOINT, bp::kSize, &w)) return answer(e, F_BREAKPOINT_CREATE);
  // Only the first byte of the caller's record is read. It becomes the state whose bits the
  // selections at the end of the file test.
  bp::state.set(w, *static_cast<const std::uint8_t*>(record));
  if (std::uint32_t e = eid(tms_PcLinkInsert(n.t(), LK_CPU_BREAKPOINT, id, 0, program, 0)))
    return answer(e, F_BREAKPOINT_CREATE);
  if (std::uint32_t e = eid(tms_InverseLinkSet(n.t(), ILK_BREAKPOINT_BLOCK, id, element)))
    return answer(e, F_BREAKPOINT_CREATE);
  if (std::uint32_t e = n.commit()) return answer(e, F_BREAKPOINT_CREATE);
  *breakpoint = id;
  return 0;
}

uint64_t srv_BreakPointDeepDelete(uint16_t t, uint64_t breakpoint) {
  MORRIN_INJECT("srv_BreakPointDeepDelete", F_BREAKPOINT_DELETE);
  if (kindOf(breakpoint) != OK_BREAKPOINT) return answer(RES_NOT_BREAKPOINT, F_BREAKPOINT_DELETE);
  Nested n(t);
  if (n.begun()) return answer(n.begun(), F_BREAKPOINT_DELETE);
  // The operands go first, while the breakpoint they are found through still exists. The
  // run-sequence element is left in place.
  for (std::uint16_t link : {ILK_OPERAND_1, ILK_OPERAND_2})
    if (std::uint32_t e = dropOperand(n.t(), breakpoint, link)) return answer(e, F_BREAKPOINT_DELETE);
  if (std::uint32_t e = eid(tms_ObjectDelete(n.t(), breakpoint))) return answer(e, F_BREAKPOINT_DELETE);
  return answer(n.commit(), F_BREAKPOINT_DELETE);
}

}  // extern "C"

namespace {

// Takes a breakpoint when "some bit of mask is on in its state" equals set. With a state of 5 and
// a mask of 2 no bit matches, so set = false selects it and set = true doesn't.
std::int32_t stateFilter(std::uint16_t t, std::uint64_t id, std::uint8_t mask, bool set) {
  std::uint16_t k = OK_NONE;
  // Errors go through filterAnswer, because a filter's return value also has to say take or skip.
  if (std::uint32_t e = kindGet(id, &k)) return filterAnswer(e, false);
  // Other kinds are skipped without an error, so the selections can run over a mixed set of
  // objects.
  if (k != OK_BREAKPOINT) return TMS_FILTER_SKIP;
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, id, OK_BREAKPOINT, rec::breakpoint::kSize, &r)) return filterAnswer(e, false);
  return filterAnswer(0, ((rec::breakpoint::state.get(r) & mask) != 0) == set);
}

}  // namespace

extern "C" {

// The selections test separate masks of one state byte, so a breakpoint may be picked by more than
// one of them.
int32_t srv_SelectActiveBreakPoints(uint16_t t, uint64_t id) { return stateFilter(t, id, SRV_BREAKPOINT_ACTIVE, true); }
int32_t srv_SelectEnabledBreakPoints(uint16_t t, uint64_t id) {
  return stateFilter(t, id, SRV_BREAKPOINT_ENABLED, true);
}
// Tests the same mask as the enabled selection with the opposite outcome, so a breakpoint whose
// record can be read falls into exactly one of the two.
int32_t srv_SelectDisabledBreakPoints(uint16_t t, uint64_t id) {
  return stateFilter(t, id, SRV_BREAKPOINT_ENABLED, false);
}
int32_t srv_SelectStoppedBreakPoints(uint16_t t, uint64_t id) {
  return stateFilter(t, id, SRV_BREAKPOINT_STOPPED, true);
}

}  // extern "C"

}  // namespace talvex::morrin
