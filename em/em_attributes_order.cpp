// The EM type's attributes and the order of its parameter types: the batch
// category and manual flag of the block type, the default control strategy,
// the setpoints of a control strategy, the contact block types, renaming,
// moving and deleting parameter types, removing a BOOL enumeration entry, and
// the names and prefixes generated for new parameter types.
#include "em_common.h"

#include <morrin/client/selection.h>
#include <records/block_type.h>
#include <records/em_para_type.h>

namespace talvex::em::attributes_order {

namespace {

namespace ep = rec::em_para_type;
namespace bt = rec::block_type;

// The cursor lives between calls, so a walk begun with MODE_FIRST has to be continued on the same
// thread. A second walk begun on that thread takes over the cursor of the first.
alignas(8) thread_local std::uint8_t g_csSetpointsCursor[16];
// Worked out when a walk begins and used again by its later calls, together with the cursor above.
alignas(8) thread_local std::uint32_t g_csSetpointsMask = 0;
// Holds the place of em_ContactBlockTypesGet between calls, per thread, apart from the setpoint
// cursor, so the two walks can be interleaved.
alignas(8) thread_local std::uint8_t g_contactCursor[16];

// A block type, or the block type of a block; 0 with the word of a refusal.
struct Resolved {
  // Callers test this field: 0 means refused, and they then return the word below as it stands.
  std::uint64_t blockType = 0;
  std::uint64_t word = 0;
};
// The two locations come from the caller, so that one helper reports under each export's own
// numbers: em_DefaultCSGet passes 10 and 50, em_DefaultCSSet 10 and 40. A block whose record names
// no block type is refused like an object of the wrong kind.
Resolved blockTypeOf(Call& c, std::uint64_t id, std::uint16_t readAt, std::uint16_t kindAt) {
  Resolved r;
  std::uint16_t kind = kindOf(id);
  if (kind == OK_BLOCK_TYPE) {
    r.blockType = id;
  } else if (kind == OK_BLOCK) {
    if (std::uint64_t e = blockTypeOfBlock(c.t(), id, &r.blockType); failed(e)) r.word = c.callee(e, readAt);
    else if (!r.blockType) r.word = c.fail(RES_WRONG_KIND, kindAt);
  } else {
    r.word = c.fail(RES_WRONG_KIND, kindAt);
  }
  return r;
}

// Data of a version below 7000 has no default control strategy.
constexpr std::uint16_t kDefaultCsVersion = 7000;

std::uint64_t versionOf(Call& c, std::uint64_t id, std::uint16_t* version) {
  return srv_DataVersionGet(c.t(), id, version, nullptr);
}

// Serves both getters: category picks the batch category, otherwise the manual flag is read. The
// output is cleared before the kind check, so a later refusal leaves 0 in it.
std::uint64_t batchByteGet(std::int32_t number, TvObjectId blockType, int32_t* out, bool category, TvTransaction t) {
  Call c(fid(number), t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!out) return c.fail(RES_INVALID_VALUE, 5);
  *out = 0;
  if (kindOf(blockType) != OK_BLOCK_TYPE) return c.fail(RES_WRONG_KIND, 10);
  const void* r = nullptr;
  if (std::uint64_t e = tms_ObjectRead(c.t(), blockType, &r); failed(e)) return c.callee(e, 30);
  // The size is checked before a field is taken from the record; a record too short is reported as
  // an inconsistent database at the same location as a failed read.
  if (!recordHolds(blockType, bt::kSize)) return c.fail(RES_DB_INCONSISTENT, 30);
  *out = category ? bt::batchCategory.get(r) : bt::manual.get(r);
  return c.ok();
}

// Counterpart of batchByteGet in a write transaction, with the same choice of field. The size
// check must come before the first field access here too.
std::uint64_t batchByteSet(std::int32_t number, TvObjectId blockType, int32_t value, bool category, TvTransaction t) {
  Call c(fid(number), t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(blockType) != OK_BLOCK_TYPE) return c.fail(RES_WRONG_KIND, 10);
  void* w = nullptr;
  if (std::uint64_t e = tms_ObjectWrite(c.t(), blockType, &w); failed(e)) return c.callee(e, 20);
  if (!recordHolds(blockType, bt::kSize)) return c.fail(RES_DB_INCONSISTENT, 20);
  if (category) {
    // The category is accepted for type class 1 alone; the manual flag has no such condition.
    if (bt::typeClass.get(w) != 1) return c.fail(0x10016, 25);
    bt::batchCategory.set(w, static_cast<std::uint16_t>(value));
  } else {
    // The cast keeps the low 8 bits, so 257 is handed on as 1; the category above keeps 16 bits.
    bt::manual.set(w, static_cast<std::uint8_t>(value));
  }
  return c.ok();
}

}  // namespace

namespace ep = talvex::rec::em_para_type;

extern "C" {

TALVEX_API TvResult em_BatchCategoryGet(TvObjectId blockType, int32_t* category, TvTransaction t) {
  return batchByteGet(0x12c, blockType, category, true, t);
}
TALVEX_API TvResult em_BatchCategorySet(TvObjectId blockType, int32_t category, TvTransaction t) {
  return batchByteSet(0x12d, blockType, category, true, t);
}
TALVEX_API TvResult em_BatchAttrManualGet(TvObjectId blockType, int32_t* manual, TvTransaction t) {
  return batchByteGet(0x12e, blockType, manual, false, t);
}
TALVEX_API TvResult em_BatchAttrManualSet(TvObjectId blockType, int32_t manual, TvTransaction t) {
  return batchByteSet(0x12f, blockType, manual, false, t);
}

// Turns the stored number into an id by walking the EM type's parameter types. With number 3 the
// loop asks for the first, the next and the next again, and the third id is the answer; with
// number 0 it does not run and the answer is 0.
TALVEX_API TvResult em_DefaultCSGet(TvObjectId object, TvObjectId* strategy, TvTransaction t) {
  Call c(fid(0x136), t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!strategy) return c.fail(RES_INVALID_VALUE, 1);
  *strategy = 0;
  std::uint16_t version = 0;
  if (std::uint64_t e = versionOf(c, object, &version); failed(e)) return c.callee(e, 2);
  // Older data answers success with strategy 0, before the object's kind is looked at. The setter
  // refuses the same data.
  if (version < kDefaultCsVersion) {
    c.record(RES_OK, 3);
    return c.finish();
  }
  Resolved r = blockTypeOf(c, object, 10, 50);
  if (!r.blockType) return r.word;
  std::uint64_t em = 0;
  std::uint64_t e = srv_emTypeGet(c.t(), &r.blockType, &em);
  // Having no EM type is reported as an end here, whereas em_DefaultCSSet reports it as a failure.
  if (errorId(e) == SRV_EM_NO_EM_TYPE) return c.end(SRV_EM_NO_EM_TYPE, 20);
  if (failed(e)) return c.callee(e, 30);
  std::int32_t number = 0;
  // The number is read from the object itself, so a block is asked for its own and not for that of
  // its block type; only the EM type comes from the block type.
  if (std::uint64_t x = srv_emDefaultCSGet(c.t(), object, &number); failed(x)) return c.callee(x, 40);
  std::uint8_t cursor[16] = {};
  // Handed to the caller after the whole walk has succeeded, so a walk that breaks off leaves the
  // 0 written at the start.
  std::uint64_t found = 0;
  for (std::int32_t i = 0; i < number; ++i) {
    std::uint64_t x = srv_emParaTypesGet(c.t(), i == 0 ? MODE_FIRST : MODE_NEXT, cursor, 1, &em, &found);
    // The walk's end before the number is a failure too: its information
    // code would read as success to a class test, so it is recorded as
    // RES_CALLEE_FAILED itself.
    if (failed(x) && (errorId(x) & 0xFFFF0000u) == 0) return c.fail(RES_CALLEE_FAILED, 60);
    if (failed(x)) return c.callee(x, 60);
  }
  *strategy = found;
  return c.ok();
}

// The reverse of em_DefaultCSGet: it walks the same parameter types in the same order and stores
// the ordinal of the given one. If strategy is the third one found, 3 is stored; strategy 0 skips
// the walk and stores 0.
TALVEX_API TvResult em_DefaultCSSet(TvObjectId object, TvObjectId strategy, TvTransaction t) {
  Call c(fid(0x137), t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint16_t version = 0;
  if (std::uint64_t e = versionOf(c, object, &version); failed(e)) return c.callee(e, 2);
  if (version < kDefaultCsVersion) return c.fail(RES_INVALID_VALUE, 3);
  std::uint64_t em = 0;
  std::uint16_t kind = kindOf(object);
  if (kind == OK_EM_TYPE) {
    em = object;
  } else {
    Resolved r = blockTypeOf(c, object, 10, 40);
    if (!r.blockType) return r.word;
    std::uint64_t e = srv_emTypeGet(c.t(), &r.blockType, &em);
    if (errorId(e) == SRV_EM_NO_EM_TYPE) return c.fail(SRV_EM_NO_EM_TYPE, 20);
    if (failed(e)) return c.callee(e, 30);
  }
  std::int32_t number = 0;
  // The ordinal depends on the walk's order, so the selector passed to the server must stay the
  // same as in em_DefaultCSGet, or the two would count differently.
  if (strategy) {
    std::uint8_t cursor[16] = {};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t found = 0;
      std::uint64_t x = srv_emParaTypesGet(c.t(), mode, cursor, 1, &em, &found);
      // The loop has no bound of its own. A non-zero answer, the walk's end included, leaves the
      // function, so a strategy that is not among those found never gets a number stored.
      if (errorId(x) != 0) return c.callee(x, 50);
      ++number;
      if (found == strategy) break;
    }
  }
  // The number is stored on a block type or a block. An EM type is let through the walk above but
  // is refused at this point.
  if (kind != OK_BLOCK_TYPE && kind != OK_BLOCK) return c.fail(RES_WRONG_KIND, 70);
  if (std::uint64_t e = srv_emDefaultCSSet(c.t(), object, number); failed(e)) return c.callee(e, 60);
  return c.ok();
}

// Gives the stored number as it is, without the walk of em_DefaultCSGet, so no EM type has to be
// looked up.
TALVEX_API TvResult em_DefaultCSNumberGet(TvObjectId object, int32_t* number, TvTransaction t) {
  Call c(fid(0x138), t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!number) return c.fail(RES_INVALID_VALUE, 1);
  *number = 0;
  std::uint16_t version = 0;
  if (std::uint64_t e = versionOf(c, object, &version); failed(e)) return c.callee(e, 2);
  // Older data reads as number 0, the value that stands for no default control strategy.
  if (version < kDefaultCsVersion) {
    c.record(RES_OK, 3);
    return c.finish();
  }
  std::uint16_t kind = kindOf(object);
  if (kind != OK_BLOCK_TYPE && kind != OK_BLOCK) return c.fail(RES_WRONG_KIND, 10);
  if (std::uint64_t e = srv_emDefaultCSGet(c.t(), object, number); failed(e)) return c.callee(e, 5);
  return c.ok();
}

// Passes the number on without comparing it with the control strategies present; em_DefaultCSSet
// derives the number from an id instead.
TALVEX_API TvResult em_DefaultCSNumberSet(TvObjectId object, int32_t number, TvTransaction t) {
  Call c(fid(0x139), t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint16_t version = 0;
  if (std::uint64_t e = versionOf(c, object, &version); failed(e)) return c.callee(e, 2);
  if (version < kDefaultCsVersion) return c.fail(RES_INVALID_VALUE, 3);
  std::uint16_t kind = kindOf(object);
  if (kind != OK_BLOCK_TYPE && kind != OK_BLOCK) return c.fail(RES_WRONG_KIND, 10);
  if (std::uint64_t e = srv_emDefaultCSSet(c.t(), object, number); failed(e)) return c.callee(e, 5);
  return c.ok();
}

// Each call checks the strategy afresh, but its mask is computed on MODE_FIRST and reused by the
// following calls on the thread. The setpoint pointer may be null as far as this function goes;
// strategy may not.
TALVEX_API TvResult em_CSSetpointsGet(TvObjectId* setpoint, const TvObjectId* strategy, int32_t mode, int32_t kinds,
                                      TvTransaction t) {
  Call c(fid(0x79), t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!strategy) return c.fail(RES_INVALID_VALUE, 1);
  if (setpoint) *setpoint = 0;
  // The server call takes the id by a pointer that is not const, so a local copy is passed and the
  // caller's id stays untouched.
  std::uint64_t cs = *strategy;
  if (kindOf(cs) != OK_EM_PARA_TYPE) return c.fail(RES_WRONG_KIND, 10);
  std::uint8_t r[SRV_EM_PARA_TYPE_RECORD_SIZE] = {};
  if (std::uint64_t e = srv_emParaTypeGet(c.t(), &cs, r); failed(e)) return c.callee(e, 5);
  // The object kind covers parameter types of several families, so the record has to be read to
  // tell a control strategy from the others.
  if (ep::paraKind.get(r) != EPK_CONTROL_STRATEGY) return c.fail(RES_WRONG_KIND, 10);
  // The position picks one bit of the mask: position 1 gives 1, position 3 gives 4 and position 32
  // gives 0x80000000.
  if (mode == MODE_FIRST) {
    std::uint16_t position = 0;
    if (std::uint64_t e = srv_emParaTypePositionGet(c.t(), &cs, &position); failed(e)) return c.callee(e, 15);
    // A position outside 1 to 32 has no bit: such a control strategy has no setpoints.
    g_csSetpointsMask = positionBit(position);
  }
  std::uint64_t e = srv_emCSSetpointsGet(c.t(), mode, g_csSetpointsCursor, setpoint, &cs, g_csSetpointsMask, kinds);
  // The server's answer for a missing EM type is turned into RES_NO_ITEM and reported as an end,
  // not as a failure.
  if (errorId(e) == SRV_EM_NO_EM_TYPE) return c.end(RES_NO_ITEM, 20);
  if (failed(e)) return c.callee(e, 25);
  return c.ok();
}

// Only the kind of the object is checked here; the strategy and the setpoint are judged by the
// server call at the end.
TALVEX_API TvResult em_CSSetpointsSet(TvObjectId object, TvObjectId strategy, TvObjectId setpoint, int32_t value,
                                      TvTransaction t) {
  Call c(fid(0xfe), t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint16_t kind = kindOf(object);
  if (kind != OK_BLOCK_TYPE && kind != OK_BLOCK) return c.fail(RES_WRONG_KIND, 5);
  // The stamp comes before the server's checks of the strategy and the
  // setpoint: in a caller's transaction a refusal takes it back.
  if (std::uint64_t e = c.guard(); failed(e)) return c.callee(e, 91);
  if (std::uint64_t e = srv_TimestampUpdate(c.t(), object, 1, 0); failed(e)) return c.callee(e, 10);
  if (std::uint64_t e = srv_emCSSetpointSet(c.t(), &object, &strategy, &setpoint, value); failed(e))
    return c.callee(e, 15);
  return c.ok();
}

// Walks with the thread's contact cursor and hands back the server's own answer word, so that the
// caller can tell a known name, an unknown name and the end apart.
TALVEX_API TvResult em_ContactBlockTypesGet(int32_t mode, TvObjectId object, int32_t selector, char name[EM_CONTACT_TYPE_NAME_SIZE],
                                            TvTransaction t) {
  Call c(fid(0x78), t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!name) return c.fail(RES_INVALID_VALUE, 1);
  Resolved r = blockTypeOf(c, object, 5, 10);
  if (!r.blockType) return r.word;
  std::uint64_t em = 0;
  std::uint64_t e = srv_emTypeGet(c.t(), &r.blockType, &em);
  // A block type without an EM type looks to the caller like a finished walk.
  if (errorId(e) == SRV_EM_NO_EM_TYPE) return c.end(SRV_EM_CONTACT_END, 20);
  if (failed(e)) return c.callee(e, 25);
  char found[25] = {};
  std::uint64_t w = srv_emContactBlockTypesGet(c.t(), mode, g_contactCursor, &em, selector, found);
  std::uint32_t answer = errorId(w);
  // These three answers are results of the walk; anything else is an error of the call and is
  // reported as such.
  if (answer != 0 && answer != SRV_EM_CONTACT_UNKNOWN && answer != SRV_EM_CONTACT_END) return c.callee(w, 35);
  // At the end the caller's buffer is left as it was. Otherwise it is cleared first, so no rest of
  // a longer earlier name remains behind a shorter one.
  if (answer != SRV_EM_CONTACT_END) {
    std::memset(name, 0, EM_CONTACT_TYPE_NAME_SIZE);
    copyTerminated(name, found, 24);
  }
  // The server's answer goes back unchanged (a name, a name of no block type, the end).
  std::uint64_t done = c.ok();
  // A failure while closing the call outranks the walk's answer, since returning the answer alone
  // would hide it.
  return failed(done) ? done : w;
}

TALVEX_API TvResult em_ContactBlockTypeUpdate(TvObjectId object, const char* name, TvTransaction t) {
  Call c(fid(0xf0), t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!name) return c.fail(RES_INVALID_VALUE, 1);
  char copy[25] = {};  // the caller's text is padded in a copy, never in place
  copyTerminated(copy, name, 24);
  // The expansion covers the whole 25-byte copy: 24 characters and the terminator.
  srv_Expand(copy, 0, sizeof copy);
  if (std::uint64_t e = srv_emContactBlockTypeUpdate(c.t(), object, copy); failed(e)) return c.callee(e, 31);
  c.record(RES_OK, 55);
  return c.finish();
}

// Both modes compare the names first, then the server checks or renames. The time stamp is touched
// in a real rename only.
TALVEX_API TvResult em_ParaTypeRename(int32_t checkOnly, TvObjectId paraType, EmName name, TvTransaction t) {
  Call c(fid(0xfa), t, checkOnly ? TM_READ : TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  char wanted[52] = {};
  copyTerminated(wanted, name.name, 50);
  srv_Expand(wanted, 0, 51);
  char current[SRV_OBJECT_NAME_SIZE] = {};
  if (std::uint64_t e = srv_ObjectNameGet(c.t(), paraType, current); failed(e)) return c.callee(e, 2);
  // The comparison runs over 51 bytes, so the wanted name must be expanded beforehand; an
  // unexpanded short name would differ in its tail. An equal name succeeds without a new time
  // stamp or a server rename.
  if (std::memcmp(wanted, current, 51) == 0) {
    c.record(RES_OK, 3);
    return c.finish();
  }
  if (!checkOnly)
    if (std::uint64_t e = srv_TimestampUpdate(c.t(), paraType, 0, 0); failed(e)) return c.callee(e, 20);
  // The name takes the first 51 bytes of the record; the rest stays zero.
  std::uint8_t record[SRV_EM_RENAME_RECORD_SIZE] = {};
  std::memcpy(record, wanted, 51);
  std::uint64_t e = srv_emParaTypeRename(c.t(), checkOnly, record, &paraType);
  // Refusals of the name itself are reported at 30, other failures at 31.
  if (failed(e)) return c.callee(e, isAnyOf(errorId(e), {RES_EXISTS, SRV_NAME_REFUSED, SRV_NAME_REFUSED_B, SRV_NAME_TOO_LONG}) ? 30 : 31);
  return c.ok();
}

// A position is an EM type, a parameter type or 0. A type cannot be its own position, and that is
// refused before anything is stamped.
TALVEX_API TvResult em_ParaTypeMove(int32_t checkOnly, TvObjectId paraType, TvObjectId position, TvTransaction t) {
  Call c(fid(0xfb), t, checkOnly ? TM_READ : TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(paraType) != OK_EM_PARA_TYPE) return c.fail(RES_WRONG_KIND, 10);
  if (position && !isAnyOf(kindOf(position), {OK_EM_TYPE, OK_EM_PARA_TYPE})) return c.fail(RES_WRONG_KIND, 15);
  if (position == paraType) return c.fail(0x100CA, 20);
  if (!checkOnly) {
    // The stamp comes before the server's checks of the position: in a
    // caller's transaction a refusal takes it back.
    if (std::uint64_t e = c.guard(); failed(e)) return c.callee(e, 91);
    if (std::uint64_t e = srv_TimestampUpdate(c.t(), paraType, 1, 0); failed(e)) return c.callee(e, 22);
  }
  std::uint64_t e = srv_emParaTypeMove(c.t(), checkOnly, &paraType, &position);
  if (failed(e)) return c.callee(e, isAnyOf(errorId(e), {5, 0x100CA}) ? 25 : 26);
  return c.ok();
}

TALVEX_API TvResult em_ParaTypeDelete(int32_t checkOnly, TvObjectId paraType, TvTransaction t) {
  Call c(fid(0xfc), t, checkOnly ? TM_READ : TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (kindOf(paraType) != OK_EM_PARA_TYPE) return c.fail(RES_WRONG_KIND, 10);
  std::uint64_t em = 0;
  // The EM type must be read while the parameter type still exists; it is needed after the
  // deletion to see what is left.
  if (std::uint64_t e = tms_PcLinkParentGet(c.t(), LK_EM_PARA_TYPE, paraType, &em); failed(e)) return c.callee(e, 20);
  std::uint64_t e = 0;
  if (!checkOnly) {
    // The stamp goes through the parameter type's id, so it has to come before the deletion.
    if (std::uint64_t x = srv_TimestampUpdate(c.t(), paraType, 1, 0); failed(x)) return c.callee(x, 25);
    e = srv_emParaTypeDeepDelete(c.t(), &em, &paraType, 1, 1);
  } else {
    e = srv_emParaTypeDeepDeleteCheck(c.t(), &em, &paraType);
  }
  if (errorId(e) == RES_CANCELLED) return c.fail(RES_CANCELLED, 30);
  if (failed(e)) return c.callee(e, 30);
  // The last parameter type takes the EM type with it.
  std::uint8_t cursor[16] = {};
  std::uint64_t left = 0;
  // This runs after a check as well. Nothing has been deleted then, so the parameter type is still
  // there to keep the EM type from being empty.
  std::uint64_t w = srv_emParaTypesGet(c.t(), MODE_FIRST, cursor, 256, &em, &left);
  if (errorId(w) == SRV_EM_NO_EM_TYPE) {
    if (std::uint64_t x = srv_emTypeDelete(c.t(), em, 0); failed(x)) return c.callee(x, 40);
  } else if (failed(w) || errorId(w) != 0) {
    return c.callee(w, 50);
  }
  return c.ok();
}

TALVEX_API TvResult em_EnumRemove(int32_t checkOnly, TvObjectId paraType, EmEnumText text, int32_t index,
                                  TvTransaction t) {
  (void)text;  // the entry is named by its index
  Call c(fid(0xd1), t, checkOnly ? TM_READ : TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint8_t r[SRV_EM_PARA_TYPE_RECORD_SIZE] = {};
  if (std::uint64_t e = srv_emParaTypeGet(c.t(), &paraType, r); failed(e)) return c.callee(e, 10);
  std::uint8_t kind = ep::paraKind.get(r);
  bool isBool = ep::dataType.get(r) == EDT_BOOL;
  // Setpoints and EM parameters must be of type BOOL; the separate locations 15 and 16 tell which
  // family was refused, and 17 stands for kinds outside the range.
  if (kind == EPK_SETPOINT && !isBool) return c.fail(RES_NOT_SUPPORTED, 15);
  if (kind >= EPK_EM_PARAMETER_FIRST && kind <= EPK_EM_PARAMETER_LAST && !isBool) return c.fail(RES_NOT_SUPPORTED, 16);
  if (kind < EPK_SETPOINT || kind > EPK_EM_PARAMETER_LAST) return c.fail(RES_NOT_SUPPORTED, 17);
  // A check ends before the server call, so it says nothing about whether the index exists.
  if (checkOnly) return c.ok();
  if (std::uint64_t e = srv_TimestampUpdate(c.t(), paraType, 0, 0); failed(e)) return c.callee(e, 20);
  if (std::uint64_t e = srv_emEnumRemove(c.t(), paraType, r, index); failed(e)) return c.callee(e, 30);
  return c.ok();
}

// The text is input and output: its present content goes to the server as the starting text and is
// replaced by the result. nameFlag picks an object name of up to 50 characters, otherwise a prefix
// of up to 24.
TALVEX_API TvResult em_NameGenerate(TvObjectId object, char text[EM_GENERATED_NAME_SIZE], int32_t nameFlag,
                                    TvTransaction t) {
  Call c(fid(0x15e), t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!text) return c.fail(RES_INVALID_VALUE, 1);
  Resolved r = blockTypeOf(c, object, 5, 10);
  if (!r.blockType) return r.word;
  std::uint64_t em = 0;
  std::uint64_t e = em_EMTypeGet(r.blockType, &em, c.t());
  // Without an EM type the call succeeds and leaves the text as the caller gave it.
  if (errorId(e) == RES_NO_ITEM) return c.ok();
  if (failed(e)) return c.callee(e, 25);
  if (nameFlag) {
    char buffer[120] = {};  // the server's generator writes 120 bytes
    copyTerminated(buffer, text, 50);
    if (std::uint64_t x = srv_ObjectNameGenerate(c.t(), em, OK_EM_PARA_TYPE, buffer); failed(x)) return c.callee(x, 15);
    // The generator may have written beyond 50 characters, so the result is cut before 51 bytes,
    // terminator included, go to the caller.
    buffer[50] = '\0';
    std::memcpy(text, buffer, 51);
  } else {
    char buffer[25] = {};
    copyTerminated(buffer, text, 24);
    if (std::uint64_t x = srv_emPrefixGenerate(c.t(), em, 25, buffer); failed(x)) return c.callee(x, 20);
    buffer[24] = '\0';
    std::memcpy(text, buffer, 25);
  }
  c.record(RES_OK, 21);
  return c.finish();
}

TALVEX_API TvResult em_PrefixGenerate(TvObjectId object, char prefix[EM_PREFIX_SIZE], uint16_t width, TvTransaction t) {
  Call c(fid(0x15f), t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!prefix) return c.fail(RES_INVALID_VALUE, 1);
  Resolved r = blockTypeOf(c, object, 5, 10);
  if (!r.blockType) return r.word;
  std::uint64_t em = 0;
  std::uint64_t e = em_EMTypeGet(r.blockType, &em, c.t());
  if (failed(e) && errorId(e) != RES_NO_ITEM) return c.callee(e, 25);
  // Unlike em_NameGenerate, a block type without an EM type still gets a prefix: the generator is
  // called with EM type 0.
  if (errorId(e) == RES_NO_ITEM) em = 0;
  char buffer[25] = {};
  copyTerminated(buffer, prefix, 24);
  if (std::uint64_t x = srv_emPrefixGenerate(c.t(), em, width, buffer); failed(x)) return c.callee(x, 20);
  buffer[24] = '\0';
  // All 25 bytes are written, so the caller's buffer must have that size even for a short prefix.
  std::memcpy(prefix, buffer, 25);
  c.record(RES_OK, 21);
  return c.finish();
}

}  // extern "C"

}  // namespace talvex::em::attributes_order
