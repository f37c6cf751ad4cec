// Recorder scopes of a Y5 CPU for the online test: defining, renaming,
// deleting, counting and walking scopes, their data, view and recording
// settings with the trigger, the program's scope window and active scope, and
// the scopes' channels.
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>
#include <talvex/tst.h>
#include <talvex/tst_scopes.h>

#include <cstring>

#include <morrin.h>
#include <morrin/runtime/scopes.h>
#include <morrin/core/versions.h>
#include <quassel.h>
#include <records/channel.h>
#include <records/program.h>
#include <records/scope.h>

#include "gl_error.h"
#include "tst_test_objects.h"

namespace talvex::tst::scopes {
namespace {

// The steps shared with the breakpoints (tst_test_objects.h).
using namespace tstobj;

// Opens a Call for each entry point, checks the arguments, and reads or changes the records of
// scopes, channels and the program that owns them. A CPU id is turned into its program with
// programOf, since the scopes hang below the program under LK_CPU_SCOPE. Writing calls run
// guarded, the kind check and stamp before they change a scope, a channel or the program, and
// record fields are set through the pointer writeOf hands back. Trigger operands and channel
// variables are links between objects, so setting them changes links as well as a record.
// tst_ScopesGet alone keeps state between calls, in thread-local variables.
constexpr std::int32_t kDefine = 0x900c8, kDelete = 0x900c9, kRename = 0x900ca, kChannelDefine = 0x900d2,
                       kChannelDelete = 0x900d3, kChannelGet = 0x900d4, kChannelSet = 0x900d5, kChannelCount = 0x900d6,
                       kCount = 0x900dc, kDataGet = 0x900e6, kDataSet = 0x900e7, kNameGet = 0x900f0, kParaGet = 0x900fa,
                       kParaSet = 0x900fb, kViewGet = 0x90104, kViewSet = 0x90105, kWindowGet = 0x9010e,
                       kWindowSet = 0x9010f, kScopesGet = 0x9012c, kActiveGet = 0x9015e, kActiveSet = 0x9015f;

// A null pointer the call would use.
constexpr std::uint16_t kNullAt = 90;

// kNoChannel and kChannelUsed are answers of the server that the channel calls look for and pass
// on unchanged. kTrigger1, kTrigger2 and kChannelVariable are the codes handed to variableCheck
// for the first operand, the second operand and a channel's variable.
constexpr std::uint32_t kNoChannel = 0x10001, kChannelUsed = 0x10002, kNameUsed = RES_NAME_IN_USE,
                        kChannelVariable = 0x1004D, kTrigger1 = 0x1004B, kTrigger2 = 0x1004C;
// The store's answers for a read of a deleted object, a deleted task and a
// deleted scope.
constexpr std::uint32_t kObjectGone = 0x20190, kTaskGone = 0x201A2, kScopeGone = 0x201B5;

// One character less than the caller's buffer, which leaves room for the closing zero. The record
// offsets in tst_ScopeDefine count on it being 49.
constexpr std::size_t kNameChars = TST_SCOPE_NAME_SIZE - 1;

namespace sc = rec::scope;
namespace ch = rec::channel;
namespace pg = rec::program;

// The caller's scope name as the server takes it: at most 49 characters,
// copied into a zeroed buffer and brought to its width there (the caller's
// buffer stays as it is). 0 or the call's ended word.
std::uint64_t scopeName(Call& c, const char* name, std::uint16_t tooLongAt, std::uint16_t expandAt, char (&text)[68]) {
  std::memset(text, 0, sizeof text);
  // strnlen stops after 50 characters, so a longer name is not scanned to its end. 49 characters
  // pass; n = 50 means too long. The copy takes no closing zero along, the cleared buffer supplies
  // it.
  const std::size_t n = strnlen(name, kNameChars + 1);
  if (n > kNameChars) return c.fail(SRV_NAME_TOO_LONG, tooLongAt);
  std::memcpy(text, name, n);
  if (std::uint64_t r = srv_Expand(text, 0, kNameChars + 1); failed(r)) return c.callee(r, expandAt);
  return 0;
}

// The server's name check: 0, 0x1000A and 0x10211 pass.
std::uint64_t nameCheck(Call& c, const char* text, std::uint16_t blankAt, std::uint16_t longAt, std::uint16_t otherAt) {
  std::uint64_t r = srv_NameCheck(c.t(), text, OK_SCOPE, 0, 0, 0, 0);
  const std::uint32_t e = errorId(r);
  if (isAnyOf(e, {0, SRV_NAME_REFUSED, SRV_NAME_REFUSED_OTHER})) return 0;
  // These two refusals reach the caller with the server's own code. The callers pass the same
  // position for a name too long here and in scopeName, 7 when defining and 17 when renaming, so
  // it makes no difference which check finds it.
  if (e == SRV_NAME_REFUSED_B || e == SRV_NAME_TOO_LONG) return c.fail(e, e == SRV_NAME_REFUSED_B ? blankAt : longAt);
  return c.callee(r, otherAt);
}

// A walk over a parent's children under LK_CPU_SCOPE, counting what it meets.
std::uint64_t countChildren(Call& c, std::uint64_t parent, std::uint16_t failAt, std::uint16_t* count) {
  // The cursor carries the position from one tms_PcLinkNext to the next. Being local, it leaves a
  // walk of tst_ScopesGet undisturbed.
  alignas(8) std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t child = 0;
    std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_CPU_SCOPE, parent, cursor, &child);
    const std::uint32_t e = errorId(r);
    // A parent without children leaves the count alone. TMS_LINK_LAST still brings a child, so it
    // is counted before the loop ends: three children answer CHILD, CHILD, LAST and add 3. The
    // count is added to, so the caller sets it to 0 first.
    if (e == TMS_LINK_NONE) return 0;
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, failAt);
    ++*count;
    if (e == TMS_LINK_LAST) return 0;
  }
}

// The walk position of tst_ScopesGet between calls, and the program it walks
// (0: no walk started).
alignas(8) thread_local std::uint8_t scopesCursor[16];
// Thread-local, so walks on different threads do not mix; a second walk begun on the same thread
// replaces the first.
alignas(8) thread_local std::uint64_t scopesProgram = 0;

const std::uint8_t* bytes(const void* p) { return static_cast<const std::uint8_t*>(p); }
std::uint8_t* bytes(void* p) { return static_cast<std::uint8_t*>(p); }

// Channel settings between a caller's record and a stored record.
void channelStore(void* w, const OutChannel& in) {
  // Writes the settings alone. The channel number stays as it was created, and the variable is a
  // link that tst_ScopeChannelSet replaces itself.
  ch::byte1.set(w, static_cast<std::uint8_t>(in.byte1));
  ch::byte2.set(w, static_cast<std::uint8_t>(in.byte2));
  ch::byte3.set(w, static_cast<std::uint8_t>(in.byte3));
  ch::long1.set(w, in.long1);
  ch::word1.set(w, in.word1);
  copyBits(bytes(w) + ch::real1.off, bytes(&in) + offsetof(OutChannel, real1));
  copyBits(bytes(w) + ch::real2.off, bytes(&in) + offsetof(OutChannel, real2));
  copyBits(bytes(w) + ch::real3.off, bytes(&in) + offsetof(OutChannel, real3));
  copyBits(bytes(w) + ch::real4.off, bytes(&in) + offsetof(OutChannel, real4));
}

// The trigger's checks (scope codes): kind 1 none; kind 4 the first operand,
// and the second when hasOperand2 is 1, which must differ.
std::uint64_t triggerCheck(Call& c, const OutTrigger& in) {
  const std::uint8_t kind = static_cast<std::uint8_t>(in.kind);
  // Without a trigger the operands are not looked at, so they may hold anything.
  if (kind == 1) return 0;
  if (kind != 4) return c.fail(RES_INVALID_VALUE, 23);
  if (std::uint64_t w = variableCheck(c, in.operand1, kTrigger1, VariableAt{10, 14, 15, 11, 12, 13}, false)) return w;
  if (static_cast<std::uint8_t>(in.hasOperand2) != 1) return 0;
  if (std::uint64_t w = variableCheck(c, in.operand2, kTrigger2, VariableAt{16, 20, 21, 17, 18, 19}, false)) return w;
  // Compared after each operand has passed its own check, and just when the second is in use; with
  // hasOperand2 = 0 an equal operand2 does not matter.
  if (in.operand1 == in.operand2) return c.fail(RES_NOT_PARA, 22);
  return 0;
}

std::uint64_t scopeCheck(Call& c, std::uint64_t scope, std::uint16_t at) {
  return kindOf(scope) == OK_SCOPE ? 0 : c.fail(RES_NOT_SCOPE, at);
}
std::uint64_t cpuCheck(Call& c, std::uint64_t cpu, std::uint16_t at) {
  return kindOf(cpu) == OK_CPU ? 0 : c.fail(RES_NOT_CPU, at);
}
// The writing calls run this before their kind checks and before stamp, and a refusal has position
// 1 in all of them.
std::uint64_t guarded(Call& c) {
  if (std::uint64_t r = c.guard(); failed(r)) return c.callee(r, 1);
  return 0;
}

}  // namespace

extern "C" {

// ---- Scopes ----------------------------------------------------------------------

TALVEX_API TvResult tst_ScopeDefine(TvObjectId cpu, const char* name, TvObjectId* scope, uint16_t* number,
                                    TvTransaction t) {
  // Settles the name and the number before the scope is created: the name is brought to width,
  // checked by the server and searched for in the program, and then a number is generated.
  Call c(kDefine, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!name || !scope || !number) return c.fail(RES_INVALID_VALUE, kNullAt);
  *scope = 0;
  if (std::uint64_t w = guarded(c)) return w;
  if (std::uint64_t w = cpuCheck(c, cpu, 2)) return w;
  if (std::uint64_t w = stamp(c, cpu, 3)) return w;
  std::uint64_t program = 0;
  if (std::uint64_t w = programOf(c, cpu, 4, &program)) return w;
  char text[68];
  if (std::uint64_t w = scopeName(c, name, 7, 5, text)) return w;
  if (std::uint64_t w = nameCheck(c, text, 6, 7, 8)) return w;
  std::uint64_t found = 0;
  std::uint64_t r = srv_ObjectNameExist(c.t(), text, OK_SCOPE, program, &found);
  if (errorId(r) == SRV_NAME_EXISTS) return c.fail(kNameUsed, 8);
  // Going on needs the explicit answer SRV_NAME_FREE. Any other answer ends the call here.
  if (errorId(r) != SRV_NAME_FREE) return c.callee(r, 9);
  std::uint64_t value = 0;
  // value is not looked at here but has to reach srv_ScopeCreate as generated. The number goes
  // straight to the caller's variable, so it may be set even if the creation then fails.
  if (std::uint64_t g = srv_ScopeNumberGenerate(c.t(), program, number, &value); failed(g)) return c.callee(g, 20);
  std::uint8_t record[SRV_SCOPE_CREATE_SIZE] = {};
  // The record is packed: the name without a closing zero in bytes 0 to 48, the number in 49 and
  // 50, a single byte 1 at 51 and the 16-bit value 2 in 52 and 53. The number lies at an odd
  // offset, so it is copied and not assigned through a pointer.
  std::memcpy(record, text, kNameChars);
  std::memcpy(record + 49, number, sizeof *number);
  record[51] = 1;
  const std::uint16_t two = 2;
  std::memcpy(record + 52, &two, sizeof two);
  if (std::uint64_t g = srv_ScopeCreate(c.t(), program, value, record, scope); failed(g)) return c.callee(g, 30);
  return c.end(RES_OK, 40);
}

TALVEX_API TvResult tst_ScopeDelete(TvObjectId scope, TvTransaction t) {
  Call c(kDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t w = guarded(c)) return w;
  if (std::uint64_t w = scopeCheck(c, scope, 2)) return w;
  // stamp takes the scope's id, so it has to run while the scope still exists.
  if (std::uint64_t w = stamp(c, scope, 3)) return w;
  if (std::uint64_t r = srv_ScopeDeepDelete(c.t(), scope); failed(r)) return c.callee(r, 10);
  return c.end(RES_OK, 20);
}

TALVEX_API TvResult tst_ScopeRename(TvObjectId scope, const char* name, TvTransaction t) {
  Call c(kRename, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!name) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (std::uint64_t w = guarded(c)) return w;
  if (std::uint64_t w = scopeCheck(c, scope, 2)) return w;
  char text[68];
  if (std::uint64_t w = scopeName(c, name, 17, 3, text)) return w;
  std::uint64_t r = srv_ObjectNameIdentityCheck(c.t(), scope, text);
  // The name the scope already has is a success without any change, and it ends the call before
  // stamp.
  if (errorId(r) == SRV_NAME_IDENTICAL) return c.end(RES_OK, 40);
  if (failed(r)) return c.callee(r, 3);
  if (std::uint64_t w = stamp(c, scope, 4)) return w;
  std::uint64_t program = 0;
  // Names are searched for within a program, so the scope's parent is needed below. A scope
  // without one does not fit the store's structure and is reported as an inconsistency, not as bad
  // input.
  r = tms_PcLinkParentGet(c.t(), LK_CPU_SCOPE, scope, &program);
  if (errorId(r) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, 10);
  if (failed(r)) return c.callee(r, 11);
  if (std::uint64_t w = nameCheck(c, text, 16, 17, 18)) return w;
  std::uint64_t found = 0;
  r = srv_ObjectNameExist(c.t(), text, OK_SCOPE, program, &found);
  const std::uint32_t e = errorId(r);
  // A hit on the scope itself does not stop the rename; found tells whether another scope holds
  // the name.
  if (e == SRV_NAME_EXISTS && found != scope) return c.fail(kNameUsed, 20);
  if (e == SRV_NAME_THIRD) return c.fail(RES_INVALID_VALUE, 21);
  if (e != SRV_NAME_EXISTS && e != SRV_NAME_FREE) return c.callee(r, 22);
  if (std::uint64_t g = srv_ObjectRename(c.t(), text, scope, 0, 0, 0); failed(g)) return c.callee(g, 30);
  return c.end(RES_OK, 40);
}

TALVEX_API TvResult tst_ScopeNameGet(TvObjectId scope, char name[TST_SCOPE_NAME_SIZE], TvTransaction t) {
  Call c(kNameGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!name) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (std::uint64_t w = scopeCheck(c, scope, 2)) return w;
  const void* r = nullptr;
  if (std::uint64_t w = readOf(c, scope, sc::name.end(), 3, &r)) return w;
  std::memcpy(name, sc::name.raw(r), kNameChars);
  // The 49 characters are copied raw from the record, so a name of full length gets its closing
  // zero here.
  name[kNameChars] = '\0';
  return c.end(RES_OK, 4);
}

TALVEX_API TvResult tst_ScopeCountGet(TvObjectId cpu, uint16_t* count, TvTransaction t) {
  Call c(kCount, t, TM_READ, Via::Store);
  // Zero is also the start for countChildren, which adds to it. If the walk breaks off, the scopes
  // counted so far stay in it.
  if (count) *count = 0;
  if (!c.begun()) return c.result();
  if (!count) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (std::uint64_t w = cpuCheck(c, cpu, 2)) return w;
  std::uint64_t program = 0;
  if (std::uint64_t w = programOf(c, cpu, 3, &program)) return w;
  if (std::uint64_t w = countChildren(c, program, 4, count)) return w;
  return c.end(RES_OK, 5);
}

TALVEX_API TvResult tst_ScopesGet(int32_t mode, TvObjectId cpu, TvObjectId* scope, TvTransaction t) {
  Call c(kScopesGet, t, TM_READ, Via::Store);
  if (scope) *scope = 0;
  if (!c.begun()) return c.result();
  if (!scope) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, 2);
  // On MODE_NEXT the id is not checked for its kind here; it is turned into a program and has to
  // match the one the walk began with.
  if (mode == MODE_FIRST)
    if (std::uint64_t w = cpuCheck(c, cpu, 2)) return w;
  std::uint64_t program = 0;
  if (std::uint64_t w = programOf(c, cpu, 3, &program)) return w;
  // Begins a fresh walk for this thread. After MODE_FIRST on one CPU, MODE_NEXT with a CPU of
  // another program is refused at 2, as the cursor belongs to other links. scopesProgram is 0
  // before the first walk, and the test for 0 keeps that from passing as a match.
  if (mode == MODE_FIRST) {
    std::memset(scopesCursor, 0, sizeof scopesCursor);
    scopesProgram = program;
  } else if (program == 0 || program != scopesProgram) {
    return c.fail(RES_INVALID_VALUE, 2);  // no walk of this CPU's scopes to go on with
  }
  std::uint64_t found = 0;
  std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_CPU_SCOPE, program, scopesCursor, &found);
  const std::uint32_t e = errorId(r);
  if (e == TMS_LINK_NONE) return c.end(RES_NO_SCOPE, 7);
  if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) return c.callee(r, 8);
  if (kindOf(found) != OK_SCOPE) return c.fail(RES_DB_INCONSISTENT, 4);
  *scope = found;
  // The last scope comes together with RES_LAST_SCOPE, so the caller has to use it before
  // stopping. Two scopes answer RES_OK, then RES_LAST_SCOPE; RES_NO_SCOPE comes without a scope.
  return e == TMS_LINK_LAST ? c.end(RES_LAST_SCOPE, 6) : c.end(RES_OK, 5);
}

TALVEX_API TvResult tst_ActiveScopeGet(TvObjectId cpu, TvObjectId* scope, TvTransaction t) {
  Call c(kActiveGet, t, TM_READ, Via::Store);
  if (scope) *scope = 0;
  if (!c.begun()) return c.result();
  if (!scope) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (std::uint64_t w = cpuCheck(c, cpu, 2)) return w;
  std::uint64_t program = 0;
  if (std::uint64_t w = programOf(c, cpu, 3, &program)) return w;
  const void* p = nullptr;
  if (std::uint64_t w = readOf(c, program, pg::activeScope.end(), 4, &p)) return w;
  const std::uint64_t active = pg::activeScope.get(p);
  // 0 stands for no active scope and is returned as it is. Another id is read first, because the
  // field can outlive the scope; if it has, *scope stays 0, the call succeeds and the stored id is
  // not cleared.
  if (active != 0) {
    const void* s = nullptr;
    std::uint64_t r = tms_ObjectRead(c.t(), active, &s);
    // A scope that is gone is no active scope any more. The id was a scope
    // when it was stored and ids are never reused, so the store's "not
    // there" says the same as its answers for a deleted object.
    if (isAnyOf(errorId(r), {kObjectGone, kScopeGone, RES_NOT_FOUND}) || (!failed(r) && kindOf(active) != OK_SCOPE))
      return c.end(RES_OK, 6);
    if (failed(r)) return c.callee(r, 5);
  }
  *scope = active;
  return c.end(RES_OK, 6);
}

TALVEX_API TvResult tst_ActiveScopeSet(TvObjectId cpu, TvObjectId scope, TvTransaction t) {
  Call c(kActiveSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t w = guarded(c)) return w;
  if (std::uint64_t w = cpuCheck(c, cpu, 2)) return w;
  // 0 is allowed and takes the active scope away, so just a real id is checked.
  if (scope != 0)
    if (std::uint64_t w = scopeCheck(c, scope, 3)) return w;
  if (std::uint64_t w = stamp(c, cpu, 5)) return w;
  std::uint64_t program = 0;
  if (std::uint64_t w = programOf(c, cpu, 10, &program)) return w;
  void* p = nullptr;
  if (std::uint64_t w = writeOf(c, program, pg::activeScope.end(), 15, &p)) return w;
  pg::activeScope.set(p, scope);
  return c.end(RES_OK, 20);
}

TALVEX_API TvResult tst_ScopeWindowGet(TvObjectId cpu, OutScopeWindow* window, TvTransaction t) {
  Call c(kWindowGet, t, TM_READ, Via::Store);
  if (window) std::memset(window, 0, sizeof *window);
  if (!c.begun()) return c.result();
  if (!window) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (std::uint64_t w = cpuCheck(c, cpu, 2)) return w;
  std::uint64_t program = 0;
  if (std::uint64_t w = programOf(c, cpu, 3, &program)) return w;
  const void* p = nullptr;
  // The length asked for ends with scopeValue6. A field placed behind it would need a longer
  // record here and in tst_ScopeWindowSet.
  if (std::uint64_t w = readOf(c, program, pg::scopeValue6.end(), 4, &p)) return w;
  window->value1 = pg::scopeValue1.get(p);
  window->value2 = pg::scopeValue2.get(p);
  window->value3 = pg::scopeValue3.get(p);
  window->value4 = pg::scopeValue4.get(p);
  window->value5 = pg::scopeValue5.get(p);
  window->value6 = pg::scopeValue6.get(p);
  window->byteValue = pg::scopeWindow.get(p);
  return c.end(RES_OK, 5);
}

TALVEX_API TvResult tst_ScopeWindowSet(TvObjectId cpu, const OutScopeWindow* window, TvTransaction t) {
  Call c(kWindowSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!window) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (std::uint64_t w = guarded(c)) return w;
  if (std::uint64_t w = cpuCheck(c, cpu, 2)) return w;
  if (std::uint64_t w = stamp(c, cpu, 3)) return w;
  std::uint64_t program = 0;
  if (std::uint64_t w = programOf(c, cpu, 10, &program)) return w;
  void* p = nullptr;
  if (std::uint64_t w = writeOf(c, program, pg::scopeValue6.end(), 15, &p)) return w;
  pg::scopeValue1.set(p, window->value1);
  pg::scopeValue2.set(p, window->value2);
  pg::scopeValue3.set(p, window->value3);
  pg::scopeValue4.set(p, window->value4);
  pg::scopeValue5.set(p, window->value5);
  pg::scopeValue6.set(p, window->value6);
  // Just the low eight bits are kept, as the field is set from one byte.
  pg::scopeWindow.set(p, static_cast<std::uint8_t>(window->byteValue));
  return c.end(RES_OK, 20);
}

// The number is handed out with the data, but tst_ScopeDataSet takes none: it is generated when
// the scope is defined.
TALVEX_API TvResult tst_ScopeDataGet(TvObjectId scope, OutScopeData* data, uint16_t* number, TvTransaction t) {
  Call c(kDataGet, t, TM_READ, Via::Store);
  if (data) std::memset(data, 0, sizeof *data);
  if (number) *number = 0;
  if (!c.begun()) return c.result();
  if (!data || !number) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (std::uint64_t w = scopeCheck(c, scope, 2)) return w;
  const void* r = nullptr;
  if (std::uint64_t w = readOf(c, scope, sc::kSize, 3, &r)) return w;
  *number = sc::number.get(r);
  data->byte1 = sc::dataByte1.get(r);
  data->word1 = sc::dataWord1.get(r);
  data->word2 = sc::dataWord2.get(r);
  data->long1 = sc::dataLong1.get(r);
  data->byte2 = sc::dataByte2.get(r);
  return c.end(RES_OK, 4);
}

TALVEX_API TvResult tst_ScopeDataSet(TvObjectId scope, const OutScopeData* data, TvTransaction t) {
  Call c(kDataSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!data) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (std::uint64_t w = guarded(c)) return w;
  if (std::uint64_t w = scopeCheck(c, scope, 2)) return w;
  if (std::uint64_t w = stamp(c, scope, 3)) return w;
  void* r = nullptr;
  // The same record also holds the name, the number, the view and the recording settings, so the
  // data fields are set one by one and the others stay as they are.
  if (std::uint64_t w = writeOf(c, scope, sc::kSize, 10, &r)) return w;
  sc::dataByte1.set(r, static_cast<std::uint8_t>(data->byte1));
  sc::dataWord1.set(r, data->word1);
  sc::dataWord2.set(r, data->word2);
  sc::dataLong1.set(r, data->long1);
  sc::dataByte2.set(r, static_cast<std::uint8_t>(data->byte2));
  return c.end(RES_OK, 20);
}

TALVEX_API TvResult tst_ScopeViewGet(TvObjectId scope, OutScopeView* view, TvTransaction t) {
  Call c(kViewGet, t, TM_READ, Via::Store);
  if (view) std::memset(view, 0, sizeof *view);
  if (!c.begun()) return c.result();
  if (!view) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (std::uint64_t w = scopeCheck(c, scope, 2)) return w;
  const void* r = nullptr;
  if (std::uint64_t w = readOf(c, scope, sc::kSize, 3, &r)) return w;
  view->word1 = sc::viewWord1.get(r);
  view->word2 = sc::viewWord2.get(r);
  view->word3 = sc::viewWord3.get(r);
  return c.end(RES_OK, 4);
}

TALVEX_API TvResult tst_ScopeViewSet(TvObjectId scope, const OutScopeView* view, TvTransaction t) {
  Call c(kViewSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!view) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (std::uint64_t w = guarded(c)) return w;
  if (std::uint64_t w = scopeCheck(c, scope, 2)) return w;
  if (std::uint64_t w = stamp(c, scope, 3)) return w;
  void* r = nullptr;
  if (std::uint64_t w = writeOf(c, scope, sc::kSize, 10, &r)) return w;
  sc::viewWord1.set(r, view->word1);
  sc::viewWord2.set(r, view->word2);
  sc::viewWord3.set(r, view->word3);
  return c.end(RES_OK, 20);
}

TALVEX_API TvResult tst_ScopeParaGet(TvObjectId scope, OutScopePara* para, OutTrigger* trigger, TvTransaction t) {
  Call c(kParaGet, t, TM_READ, Via::Store);
  if (para) std::memset(para, 0, sizeof *para);
  if (trigger) std::memset(trigger, 0, sizeof *trigger);
  if (!c.begun()) return c.result();
  if (!para || !trigger) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (std::uint64_t w = scopeCheck(c, scope, 2)) return w;
  const void* r = nullptr;
  if (std::uint64_t w = readOf(c, scope, sc::kSize, 3, &r)) return w;
  para->word1 = sc::paraWord1.get(r);
  para->word2 = sc::paraWord2.get(r);
  para->long1 = sc::paraLong1.get(r);
  para->taskMode = sc::taskMode.get(r);
  para->task = sc::task.get(r);
  // Modes 1 and 2 are the ones that name a task, as tst_ScopeParaSet checks too. With another mode
  // the stored task is returned without looking it up.
  if (para->taskMode == 1 || para->taskMode == 2) {
    const void* task = nullptr;
    std::uint64_t g = tms_ObjectRead(c.t(), para->task, &task);
    // The task was a runtime task when it was stored (ids are never reused):
    // the store's "not there" also says it is gone.
    if (isAnyOf(errorId(g), {kObjectGone, kTaskGone, RES_NOT_FOUND}) ||
        (!failed(g) && kindOf(para->task) != OK_AS_TASK)) {
      // The task is gone: reported, the stored record stays as it is.
      para->taskMode = 3;
      para->task = 0;
    } else if (failed(g)) {
      return c.callee(g, 5);
    }
  }
  const std::uint8_t kind = sc::triggerKind.get(r);
  trigger->kind = kind;
  trigger->condition = sc::triggerCondition.get(r);
  trigger->hasOperand2 = sc::hasOperand2.get(r);
  copyBits(bytes(trigger) + offsetof(OutTrigger, value), bytes(r) + sc::triggerValue.off);
  // Without a trigger no operand links are read, and the operands stay 0.
  if (kind == 1) return c.end(RES_OK, 21);
  // triggerCheck lets just 1 and 4 into the record, so another kind here is an inconsistency in
  // the store and not the caller's mistake.
  if (kind != 4) return c.fail(RES_DB_INCONSISTENT, 20);
  std::uint64_t v = 0;
  if (std::uint64_t w = operandOf(c, scope, ILK_OPERAND_1, OperandAt{9, 10, 11, 12}, &v)) return w;
  trigger->operand1 = v;
  if (std::uint64_t w = operandOf(c, scope, ILK_OPERAND_2, OperandAt{0, 17, 15, 16}, &v)) return w;
  trigger->operand2 = v;
  return c.end(RES_OK, 21);
}

TALVEX_API TvResult tst_ScopeParaSet(TvObjectId scope, const OutScopePara* para, const OutTrigger* trigger,
                                     TvTransaction t) {
  Call c(kParaSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!para || !trigger) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (std::uint64_t w = guarded(c)) return w;
  if (std::uint64_t w = scopeCheck(c, scope, 2)) return w;
  if (std::uint64_t w = stamp(c, scope, 3)) return w;
  const std::uint8_t taskMode = static_cast<std::uint8_t>(para->taskMode);
  // For a mode other than 1 and 2 the task id is stored without a check of its kind.
  if ((taskMode == 1 || taskMode == 2) && kindOf(para->task) != OK_AS_TASK) return c.fail(RES_NOT_TASK_ANCHOR, 7);
  // The operands are checked in a copy, so the same ids are linked at the end even if the caller's
  // struct changes meanwhile.
  const OutTrigger in = *trigger;
  // Checked before writeOf, so a refused trigger leaves the scope's settings unchanged.
  if (std::uint64_t w = triggerCheck(c, in)) return w;
  void* r = nullptr;
  if (std::uint64_t w = writeOf(c, scope, sc::kSize, 25, &r)) return w;
  sc::paraWord1.set(r, para->word1);
  sc::paraWord2.set(r, para->word2);
  sc::paraLong1.set(r, para->long1);
  sc::taskMode.set(r, taskMode);
  sc::task.set(r, para->task);
  const std::uint8_t kind = static_cast<std::uint8_t>(in.kind);
  // Exactly 1 counts as a second operand, as in triggerCheck; another value is stored but links no
  // second operand.
  const bool second = static_cast<std::uint8_t>(in.hasOperand2) == 1;
  sc::triggerKind.set(r, kind);
  sc::triggerCondition.set(r, static_cast<std::uint8_t>(in.condition));
  sc::hasOperand2.set(r, static_cast<std::uint8_t>(in.hasOperand2));
  copyBits(bytes(r) + sc::triggerValue.off, bytes(trigger) + offsetof(OutTrigger, value));
  // The flags say which operands are in use. Kind 1 passes false twice; kind 4 with hasOperand2 =
  // 0 passes true and false, and with 1 it passes true twice. They follow the same conditions as
  // triggerCheck, so an operand it skipped is not marked as in use.
  if (std::uint64_t w = operandsReplace(c, scope, kind == 4, in.operand1, kind == 4 && second, in.operand2,
                                        ReplaceAt{30, 31, 35, 36, 40, 45}))
    return w;
  return c.end(RES_OK, 50);
}

// ---- Channels --------------------------------------------------------------------

TALVEX_API TvResult tst_ScopeChannelCountGet(TvObjectId scope, uint16_t* count, TvTransaction t) {
  Call c(kChannelCount, t, TM_READ, Via::Store);
  if (count) *count = 0;
  if (!c.begun()) return c.result();
  if (!count) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (std::uint64_t w = scopeCheck(c, scope, 2)) return w;
  if (std::uint64_t w = countChildren(c, scope, 3, count)) return w;
  return c.end(RES_OK, 4);
}

TALVEX_API TvResult tst_ScopeChannelGet(TvObjectId scope, uint16_t number, OutChannel* channel, TvTransaction t) {
  Call c(kChannelGet, t, TM_READ, Via::Store);
  if (channel) std::memset(channel, 0, sizeof *channel);
  if (!c.begun()) return c.result();
  if (!channel) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (std::uint64_t w = scopeCheck(c, scope, 2)) return w;
  std::uint64_t id = 0;
  std::uint64_t g = srv_ChannelIdGet(c.t(), scope, number, &id);
  // The channel number counts within the scope and has to be turned into an object id first; a
  // number not in use is answered with kNoChannel.
  if (errorId(g) == kNoChannel) return c.fail(kNoChannel, 6);
  if (failed(g)) return c.callee(g, 7);
  const void* r = nullptr;
  if (std::uint64_t w = readOf(c, id, ch::kSize, 3, &r)) return w;
  channel->byte1 = ch::byte1.get(r);
  channel->byte2 = ch::byte2.get(r);
  channel->byte3 = ch::byte3.get(r);
  channel->long1 = ch::long1.get(r);
  channel->word1 = ch::word1.get(r);
  copyBits(bytes(channel) + offsetof(OutChannel, real1), bytes(r) + ch::real1.off);
  copyBits(bytes(channel) + offsetof(OutChannel, real2), bytes(r) + ch::real2.off);
  copyBits(bytes(channel) + offsetof(OutChannel, real3), bytes(r) + ch::real3.off);
  copyBits(bytes(channel) + offsetof(OutChannel, real4), bytes(r) + ch::real4.off);
  std::uint64_t variable = 0;
  // The variable is not read from the channel record but is its parent under LK_SCOPE_CHANNEL. A
  // channel without one is an inconsistency in the store, since tst_ScopeChannelDefine creates it
  // with a variable.
  g = tms_PcLinkParentGet(c.t(), LK_SCOPE_CHANNEL, id, &variable);
  if (errorId(g) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, 4);
  if (failed(g)) return c.callee(g, 5);
  channel->variable = variable;
  return c.end(RES_OK, 8);
}

TALVEX_API TvResult tst_ScopeChannelDefine(TvObjectId scope, uint16_t number, const OutChannel* channel,
                                           TvTransaction t) {
  Call c(kChannelDefine, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!channel) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (std::uint64_t w = guarded(c)) return w;
  if (std::uint64_t w = scopeCheck(c, scope, 2)) return w;
  // Checked and used from a copy, so the variable that passed is the one the channel gets.
  const OutChannel in = *channel;
  const std::uint16_t kind = kindOf(in.variable);
  if (kind != OK_PARA && kind != OK_GLOBAL_VAR) return c.fail(RES_NOT_PARA, 3);
  if (std::uint64_t w = stamp(c, scope, 5)) return w;
  if (std::uint64_t w = variableCheck(c, in.variable, kChannelVariable, VariableAt{3, 13, 14, 10, 11, 12}, false))
    return w;
  // The number has to be free in the scope, as the other channel calls find a channel by scope and
  // number.
  std::uint64_t g = srv_ChannelNumberCheck(c.t(), number, scope);
  if (errorId(g) == kChannelUsed) return c.fail(kChannelUsed, 16);
  if (failed(g)) return c.callee(g, 17);
  // Packed like the scope's record: number in bytes 0 and 1, byte1 at 2, real1 from 3, real2 from
  // 7, byte2 at 11, real3 from 12, real4 from 16, byte3 at 20, long1 in 21 to 24, word1 in 25 and
  // 26. Fields such as real1 and long1 start at odd offsets, hence the byte copies.
  std::uint8_t record[SRV_CHANNEL_CREATE_SIZE] = {};
  std::memcpy(record, &number, 2);
  record[2] = static_cast<std::uint8_t>(in.byte1);
  copyBits(record + 3, bytes(&in) + offsetof(OutChannel, real1));
  copyBits(record + 7, bytes(&in) + offsetof(OutChannel, real2));
  record[11] = static_cast<std::uint8_t>(in.byte2);
  copyBits(record + 12, bytes(&in) + offsetof(OutChannel, real3));
  copyBits(record + 16, bytes(&in) + offsetof(OutChannel, real4));
  record[20] = static_cast<std::uint8_t>(in.byte3);
  std::memcpy(record + 21, bytes(&in) + offsetof(OutChannel, long1), 4);
  std::memcpy(record + 25, bytes(&in) + offsetof(OutChannel, word1), 2);
  std::uint64_t made = 0;
  if (std::uint64_t r = srv_ChannelCreate(c.t(), scope, in.variable, record, &made); failed(r)) return c.callee(r, 20);
  return c.end(RES_OK, 30);
}

TALVEX_API TvResult tst_ScopeChannelSet(TvObjectId scope, uint16_t number, const OutChannel* channel, TvTransaction t) {
  Call c(kChannelSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!channel) return c.fail(RES_INVALID_VALUE, kNullAt);
  if (std::uint64_t w = guarded(c)) return w;
  if (std::uint64_t w = scopeCheck(c, scope, 5)) return w;
  const OutChannel in = *channel;
  const std::uint16_t kind = kindOf(in.variable);
  if (kind != OK_PARA && kind != OK_GLOBAL_VAR) return c.fail(RES_NOT_PARA, 6);
  if (std::uint64_t w = stamp(c, scope, 3)) return w;
  if (std::uint64_t w = variableCheck(c, in.variable, kChannelVariable, VariableAt{6, 13, 14, 10, 11, 12}, false))
    return w;
  std::uint64_t id = 0;
  std::uint64_t g = srv_ChannelIdGet(c.t(), scope, number, &id);
  if (errorId(g) == kNoChannel) return c.fail(kNoChannel, 20);
  if (failed(g)) return c.callee(g, 21);
  void* r = nullptr;
  if (std::uint64_t w = writeOf(c, id, ch::kSize, 30, &r)) return w;
  channelStore(r, in);
  std::uint64_t old = 0;
  // The old link goes before the new one is made, also when the variable is the same. Without the
  // insert the channel would have no parent, and tst_ScopeChannelGet would answer
  // RES_DB_INCONSISTENT.
  if (std::uint64_t d = tms_PcLinkDelete(c.t(), LK_SCOPE_CHANNEL, id, &old); failed(d)) return c.callee(d, 40);
  if (std::uint64_t d = tms_PcLinkInsert(c.t(), LK_SCOPE_CHANNEL, id, 0, in.variable, 0); failed(d))
    return c.callee(d, 45);
  return c.end(RES_OK, 50);
}

TALVEX_API TvResult tst_ScopeChannelDelete(TvObjectId scope, uint16_t number, TvTransaction t) {
  Call c(kChannelDelete, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t w = guarded(c)) return w;
  if (std::uint64_t w = scopeCheck(c, scope, 2)) return w;
  if (std::uint64_t w = stamp(c, scope, 3)) return w;
  std::uint64_t id = 0;
  std::uint64_t g = srv_ChannelIdGet(c.t(), scope, number, &id);
  // A number that is not in use is a failure at 11 and not a silent success.
  if (errorId(g) == kNoChannel) return c.fail(kNoChannel, 11);
  if (failed(g)) return c.callee(g, 12);
  if (std::uint64_t r = srv_ChannelDelete(c.t(), id); failed(r)) return c.callee(r, 10);
  return c.end(RES_OK, 20);
}

}  // extern "C"

}  // namespace talvex::tst::scopes
