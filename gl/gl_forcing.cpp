// Forcing of a Y5 program's parameters: the program switches, a parameter's
// force attributes and whether it can be forced, the active force pool DB
// with its free slots and layout, the resets and load states of the pooled
// parameters, the force block's "FORCE_ON" parameter and the SCD switch.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>
#include <functional>
#include <string>

#include <morrin.h>
#include <morrin/params/para_info.h>
#include <quassel.h>
#include <records/block.h>
#include <records/para.h>
#include <records/para_type.h>
#include <records/program.h>
#include <records/y5_db.h>

#include "gl_error.h"

namespace talvex::gl::forcing {
namespace {

// Reads and changes the force settings of a program, and does work over all parameters held in its
// active force pool DB. Exports open a Call, stop if it did not begin and leave through end, fail
// or callee, whose number marks the place. Pool work goes from the object to its program, from
// there through poolLookup and readPool to the DB's counts, and then through poolWalk, which hands
// one parameter after another to a lambda. Helpers taking the Call return 0 to go on; another word
// has already ended the call and must be returned unchanged. Nothing is kept between calls.
constexpr std::int32_t kSupportedGet = 0x30173, kSupportedSet = 0x30172, kFlagsGet = 0x30174,
                       kForceAttrGet = 0x30175, kScdGet = 0x30672, kScdSet = 0x30673, kForceable = 0x31C84,
                       kFreeCount = 0x31C8E, kPoolInfo = 0x31CA2, kREravReset = 0x31CAC, kEnableReset = 0x31CB6,
                       kLoadStateSet = 0x31CCC, kMinOne = 0x31CC0, kForceOn = 0x31CCD;

// Answers of the FORCE_ON lookup when the block type is not found or the chart's body is of the
// wrong kind. gl_Y5ForceActivePoolDbInfoGet takes both to mean no force setup and ends OK, so they
// must stay distinct from real failures.
constexpr std::uint32_t kNoForceType = 0x10046, kNoForceChart = 0x10048;
// Given as the free count when the program has no active pool DB, so a caller can tell no pool
// (0x4000) from a full one (0).
constexpr std::uint16_t kFreeUnknown = 0x4000;

// A record of an object read through the store; 0 (rec set) or the call's
// ended word.
std::uint64_t readOrFail(Call& c, std::uint64_t id, std::size_t end, std::uint16_t at, const void** rec) {
  // The length is checked after the read and before a field is taken. end is the offset just past
  // the furthest field the caller asks for; a record that does not reach it ends the call as
  // inconsistent.
  if (std::uint64_t r = tms_ObjectRead(c.t(), id, rec); failed(r)) return c.callee(r, at);
  if (!recordHolds(id, end)) return c.fail(RES_DB_INCONSISTENT, at);
  return 0;
}

// The program of the CPU an object belongs to, through the CPU.
std::uint64_t programViaCpu(Call& c, std::uint64_t object, std::uint16_t cpuAt, std::uint16_t programAt,
                            std::uint64_t* program) {
  std::uint64_t cpu = 0;
  // Two hops with a location each, so the ended word tells which one failed. srv_ReplicationIdGet
  // leads from the CPU to its program here; gl_Y5ForceActivePoolDbInfoGet uses it the other way
  // round.
  if (std::uint64_t r = srv_RelatedCpuIdGet(c.t(), object, &cpu); failed(r)) return c.callee(r, cpuAt);
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, program); failed(r)) return c.callee(r, programAt);
  return 0;
}

// The active pool DB of a program: its first answer (0 one of several, 22 the
// only one, 21 or 29 none, else a failure) with the DB.
std::uint64_t poolLookup(std::uint16_t t, std::uint64_t program, std::uint64_t* db) {
  // The fresh cursor and MODE_FIRST make every lookup start over, so only the first match is
  // returned. The raw answer goes back unjudged because callers differ: gl_ForcingSupportedSet
  // refuses several active DBs (0) and treats 21 as an error, while the others accept 0 and take
  // 21 as no pool.
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  char key[TMS_KEY_MAX + 1];
  *db = 0;
  return tms_KeyNextWithFilter(t, MODE_FIRST, program, KK_Y5_POOL_DB, "", srv_SelectY5ActivePoolDb, cursor, key,
                               db);
}

// The pool DB's figures, copied once so that a walk need not read the record again. An id of 0
// means nothing was read, and poolWalk then does nothing. The number selects the DB's elements by
// key, and used tells the walk when it may stop.
struct Pool {
  std::uint64_t id = 0;
  std::uint16_t number = 0, capacity = 0, used = 0;
};
std::uint64_t readPool(Call& c, std::uint64_t db, std::uint16_t at, Pool* pool) {
  const void* r = nullptr;
  if (std::uint64_t w = readOrFail(c, db, rec::y5_db::usedCount.end(), at, &r)) return w;
  pool->id = db;
  pool->number = rec::y5_db::number.get(r);
  // The capacity comes from the record field called ownerKind. The free count and the two halves
  // reported by gl_Y5ForceActivePoolDbInfoGet are worked out from this value.
  pool->capacity = rec::y5_db::ownerKind.get(r);
  pool->used = rec::y5_db::usedCount.get(r);
  return 0;
}

// The pool maintainers' lookup: the program by its neighbour, the first active
// pool DB. found false: none (nothing to do).
std::uint64_t maintainerPool(Call& c, std::uint64_t object, Pool* pool, bool* found, std::uint16_t lookupAt = 25) {
  *found = false;
  std::uint64_t program = 0;
  // The program found here stays local. Callers that go on to poolWalk need it too, which is why
  // they run programOf first.
  if (std::uint64_t r = srv_ResrcIdFromNeighbourIdGet(c.t(), object, &program); failed(r)) return c.callee(r, 10);
  std::uint64_t db = 0;
  std::uint64_t r = poolLookup(c.t(), program, &db);
  std::uint32_t e = errorId(r);
  // No pool is a normal outcome: the word is 0 and found stays false, so callers must test found
  // before they use the pool.
  if (e == 21 || e == 29) return 0;
  if (e != 0 && e != 22) return c.callee(r, lookupAt);
  if (std::uint64_t w = readPool(c, db, 20, pool)) return w;
  *found = true;
  return 0;
}

// Locations of one pool walk.
struct WalkAt {
  // Callers fill these in this order. With {30, 35, 0, 85} an unfound element ends the walk
  // quietly; with {30, 35, 75, 80} the same answer fails the call at 75.
  std::uint16_t config, notPara, unfound, other;  // unfound 0: answer 21 ends the walk
};

// Walks the forced parameters of a pool DB: each slot's configuration
// object, skipping free slots, until as many parameters as the DB has used
// slots. action answers 0 to go on, 1 to stop, or the call's ended word.
std::uint64_t poolWalk(Call& c, std::uint64_t program, const Pool& pool, WalkAt at,
                       const std::function<std::uint64_t(std::uint64_t)>& action) {
  // An empty pool must be caught here, because the count is compared with used only after the
  // action has run. Without this test a pool with used 0 would still act on the first parameter it
  // met.
  if (!pool.id || pool.used == 0) return 0;
  char keyText[SRV_Y5_NUMBER_KEY_SIZE];
  // The elements of one DB share this key, so it does two jobs: it places the search, and compared
  // with keyOut it shows when the search has moved on to another DB.
  srv_Y5NumberKeyText(pool.number, keyText);
  const std::string key = keyText;
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  char keyOut[TMS_KEY_MAX + 1];
  std::uint16_t count = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t element = 0;
    std::uint64_t r = tms_KeyNextWithFilterMod(c.t(), mode, program, KK_Y5_DB_ELEMENT, key.c_str(), srv_NoFilter,
                                               cursor, keyOut, &element);
    std::uint32_t e = errorId(r);
    if (e == 29) return 0;
    // Answer 21 is judged by the caller's choice in unfound, whereas 29 above is an ordinary end
    // for every walk.
    if (e == 21) return at.unfound ? c.fail(RES_INVALID_VALUE, at.unfound) : 0;
    if (e != 0 && e != 22) return c.callee(r, at.other);
    if (key != keyOut) return 0;  // past the elements of this DB
    std::uint64_t para = 0;
    // A free slot has no configuration object (the server's "none").
    if (std::uint64_t s = srv_ConfigObjectIdGet(c.t(), element, &para); errorId(s) == 21) {
      para = 0;
    } else if (failed(s)) {
      return c.callee(s, at.config);
    }
    if (para) {
      if (kindOf(para) != OK_PARA) return c.fail(RES_INVALID_VALUE, at.notPara);
      // Only slots with a parameter are counted, as used does not include the free ones. With used
      // 2 and the slots free, A, free, B, the count is 1 after A and 2 after B, and the walk ends
      // there without asking for a fifth slot.
      ++count;
      std::uint64_t w = action(para);
      // 1 is the action's request to stop and becomes 0 here, so the caller sees a normal end. Any
      // other nonzero word has ended the call and is passed up as it is.
      if (w == 1) return 0;
      if (w) return w;
      if (count >= pool.used) return 0;
    }
    // 22 comes with the last element, so it is tested only after that element has been handled.
    // Leaving earlier on 22 would skip the last parameter.
    if (e == 22) return 0;
  }
}

// The program a pool maintainer works on.
std::uint64_t programOf(Call& c, std::uint64_t object, std::uint64_t* program) {
  if (std::uint64_t r = srv_ResrcIdFromNeighbourIdGet(c.t(), object, program); failed(r)) return c.callee(r, 10);
  return 0;
}

// A force attribute read as a number (absent: 0).
std::uint64_t attrGet(Call& c, std::uint64_t para, const char* name, std::uint16_t at, std::int32_t* value) {
  std::uint64_t r = srv_AttrGet(c.t(), para, name, value);
  if (errorId(r) == SRV_ATTR_ABSENT) {
    *value = 0;
    return 0;
  }
  return failed(r) ? c.callee(r, at) : 0;
}

// Resets a force attribute that is 1; reset tells whether it was.
std::uint64_t resetIfSet(Call& c, std::uint64_t para, const char* name, std::uint16_t readAt, std::uint16_t setAt,
                         bool* reset) {
  *reset = false;
  std::int32_t v = 0;
  if (std::uint64_t w = attrGet(c, para, name, readAt, &v)) return w;
  // Only the exact value 1 is cleared. An absent attribute reads as 0 and is left alone, so the
  // walk writes nothing for parameters that were not set.
  if (v != 1) return 0;
  if (std::uint64_t r = srv_AttrSet(c.t(), para, name, "0"); failed(r)) return c.callee(r, setAt);
  *reset = true;
  return 0;
}

// Any nonzero behaviour counts as fail-safe. yes is written only on success, so callers must look
// at the returned word first.
std::uint64_t failSafe(Call& c, std::uint64_t object, std::uint16_t at, bool* yes) {
  std::int32_t behaviour = 0;
  if (std::uint64_t r = srv_FBehaviourCheckV7_1(c.t(), object, &behaviour); failed(r)) return c.callee(r, at);
  *yes = behaviour != 0;
  return 0;
}

// Marks a compiled object for reloading; an id of 0 names none.
std::uint64_t markReload(Call& c, std::uint64_t object, std::uint16_t at) {
  if (!object) return 0;
  if (std::uint64_t r = srv_StatesSet(c.t(), object, 3); failed(r)) return c.callee(r, at);
  return 0;
}

// The switch reader shared by the two flag exports.
std::uint64_t privForcingFlagsGet(std::uint16_t t, std::uint64_t object, std::int32_t selector,
                                  std::int32_t* value) {
  Call c(kFlagsGet, t, TM_READ, Via::Server);  // in the caller's transaction: never commits or aborts
  *value = 0;
  std::uint64_t program = 0;
  if (std::uint64_t w = programViaCpu(c, object, 11, 12, &program)) return w;
  const void* r = nullptr;
  if (std::uint64_t w = readOrFail(c, program, rec::program::forcingSupported.end(), 21, &r)) return w;
  // Selector 1 gives the supported switch and 2 the loaded one. Any other selector is no error:
  // the value stays at the 0 written at the start.
  if (selector == 1) *value = rec::program::forcingSupported.get(r);
  if (selector == 2) *value = rec::program::forcingLoaded.get(r);
  return c.end(RES_OK, 31);
}

std::uint64_t forcingFlagsGet(std::int32_t mode, std::uint64_t object, std::int32_t selector, std::int32_t* value,
                              std::uint16_t t) {
  Call c(kFlagsGet, t, mode, Via::Server);
  if (!c.begun()) return c.result();
  // The pointer has to be checked here, because privForcingFlagsGet writes through it at once
  // without a test of its own.
  if (!value) return c.fail(RES_INVALID_VALUE, 2);
  if (std::uint64_t r = privForcingFlagsGet(c.t(), object, selector, value); failed(r)) return c.callee(r, 12);
  return c.end(RES_OK, 31);
}

// The block named "@FRC_JIX" of the force block type on a chart body, found by
// its key under the type: the block name (16 bytes, zero-padded) with the
// body's id at +16, under the type's name.
std::uint64_t forceBlock(std::uint16_t t, std::uint64_t type, std::uint64_t body, std::uint64_t* block) {
  *block = 0;
  // Zeroing the whole key supplies the padding: the 8 characters go in without a terminator, bytes
  // 8 to 15 stay 0 and the body's id fills 16 to 23.
  std::uint8_t key[SRV_BLOCK_KEY_SIZE] = {};
  std::memcpy(key, "@FRC_JIX", 8);
  std::memcpy(key + 16, &body, sizeof body);
  char text[TMS_KEY_MAX + 1];
  srv_BlockOfTypeKeyText("FRC_JIX", key, text);
  return tms_KeyFind(t, type, KK_BLOCK_OF_TYPE, text, nullptr, block);
}

}  // namespace

extern "C" {

// Gives the same program field as gl_ForcingFlagsGet with selector 1, reached over the same path
// through the CPU.
TALVEX_API TvResult gl_ForcingSupportedGet(TvObjectId object, int32_t* supported, TvTransaction t) {
  Call c(kSupportedGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!supported) return c.fail(RES_INVALID_VALUE, 2);
  std::uint64_t program = 0;
  if (std::uint64_t w = programViaCpu(c, object, 11, 12, &program)) return w;
  const void* r = nullptr;
  if (std::uint64_t w = readOrFail(c, program, rec::program::forcingSupported.end(), 21, &r)) return w;
  *supported = rec::program::forcingSupported.get(r);
  return c.end(RES_OK, 31);
}

TALVEX_API TvResult gl_ForcingFlagsGet(TvObjectId object, int32_t selector, int32_t* value, TvTransaction t) {
  return forcingFlagsGet(TM_READ, object, selector, value, t);
}

// Differs from gl_ForcingFlagsGet only in the mode, TM_READ_LIGHT instead of TM_READ. Both report
// under the same call number.
TALVEX_API TvResult gld_ForcingFlagsGet(TvObjectId object, int32_t selector, int32_t* value, TvTransaction t) {
  return forcingFlagsGet(TM_READ_LIGHT, object, selector, value, t);
}

// Stores the switch in the program and then marks what has to be loaded again: the pool DB itself,
// and the compiled objects that run the blocks owning pooled parameters. Without a pool DB, or
// with an empty one, the switch is all that changes.
TALVEX_API TvResult gl_ForcingSupportedSet(TvObjectId object, int32_t supported, TvTransaction t) {
  Call c(kSupportedSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  // The guard is asked before the first write, so a refusal leaves the program record untouched.
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 5);
  std::uint64_t program = 0;
  if (std::uint64_t w = programViaCpu(c, object, 5, 6, &program)) return w;
  void* record = nullptr;
  if (std::uint64_t r = tms_ObjectWrite(c.t(), program, &record); failed(r)) return c.callee(r, 10);
  if (!recordHolds(program, rec::program::forcingSupported.end())) return c.fail(RES_DB_INCONSISTENT, 10);
  // Only the low byte is stored: 1 is kept as 1, while 256 is kept as 0.
  rec::program::forcingSupported.set(record, static_cast<std::uint8_t>(supported & 0xFF));

  std::uint64_t db = 0;
  std::uint64_t r = poolLookup(c.t(), program, &db);
  // Exactly one active pool DB is wanted here. 22 goes on with it and 29 ends OK because there is
  // nothing to mark, while several (0) or 21 are reported as inconsistent.
  switch (errorId(r)) {
    case 22: break;
    case 29: return c.end(RES_OK, 150);
    case 0: return c.fail(RES_DB_INCONSISTENT, 20);   // more than one active pool DB
    case 21: return c.fail(RES_DB_INCONSISTENT, 30);
    default: return c.callee(r, 35);
  }
  Pool pool;
  if (std::uint64_t w = readPool(c, db, 25, &pool)) return w;
  if (pool.used == 0) return c.end(RES_OK, 150);
  if (std::uint64_t s = srv_StatesSet(c.t(), pool.id, 3); failed(s)) return c.callee(s, 40);
  std::uint64_t w = poolWalk(c, program, pool, {45, 50, 95, 100}, [&](std::uint64_t para) -> std::uint64_t {
    std::uint64_t root = 0, owner = 0;
    // Only the owner is used below. For a structure element it is found through the root
    // parameter, so elements and plain parameters take the same path.
    if (std::uint64_t s = srv_RootParaIdOfStructElemGet(c.t(), para, &root, &owner); failed(s)) return c.callee(s, 55);
    // Returning 0 passes over this parameter only; the walk goes on with the next slot.
    if (kindOf(owner) != OK_BLOCK) return 0;
    // The tasks and runtime groups that run the block are loaded anew.
    std::uint8_t cursor[16] = {};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t entry = 0;
      std::uint64_t s = tms_PcLinkNext(c.t(), mode, LK_PROC_SEQ_ELEM, owner, cursor, &entry);
      std::uint32_t e = errorId(s);
      if (e == 35) return 0;
      // 35 means no entry is left. 165 still carries an entry, the last one, so it passes here and
      // ends the loop only at the bottom, after its runner has been marked.
      if (e != 0 && e != 165) return c.callee(s, 85);
      std::uint64_t runner = 0;
      std::uint64_t p = tms_PcLinkParentGet(c.t(), LK_RUN_SEQ, entry, &runner);
      if (errorId(p) == 27) return c.fail(RES_DB_INCONSISTENT, 60);
      if (failed(p)) return c.callee(p, 65);
      SrvMappingResults m{};
      if (std::uint64_t q = srv_MappingResultsGet(c.t(), runner, &m, 0); failed(q)) return c.callee(q, 70);
      // A runner without a mapping has no compiled object to mark and is passed over, whatever its
      // kind. The kind test inside therefore applies to mapped runners only.
      if (m.mapped) {
        std::uint16_t k = kindOf(runner);
        // Where the compiled id lies depends on the kind: fcId for a task, mappedObjectId for a
        // runtime group. Other kinds yield 0, and the next line ends the call before that 0 could
        // reach srv_StatesSet.
        std::uint64_t compiled = k == OK_AS_TASK ? m.part.task.fcId : k == OK_PROC_GROUP ? m.mappedObjectId : 0;
        if (k != OK_AS_TASK && k != OK_PROC_GROUP) return c.fail(RES_INVALID_VALUE, 75);
        if (std::uint64_t q = srv_StatesSet(c.t(), compiled, 3); failed(q)) return c.callee(q, 80);
      }
      if (e == 165) return 0;
    }
  });
  if (w) return w;
  return c.end(RES_OK, 150);
}

TALVEX_API TvResult gl_ScdEnabledGet(TvObjectId object, int32_t* enabled, TvTransaction t) {
  Call c(kScdGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!enabled) return c.fail(RES_INVALID_VALUE, 2);
  // The object goes to the server just as the caller gave it, without the step to the CPU and
  // program that the forcing switches need. The setter below does the same.
  if (std::uint64_t r = srv_ScdEnabledGet(c.t(), object, enabled); failed(r)) return c.callee(r, 21);
  return c.end(RES_OK, 31);
}

TALVEX_API TvResult gl_ScdEnabledSet(TvObjectId object, int32_t enabled, TvTransaction t) {
  Call c(kScdSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = srv_ScdEnabledSet(c.t(), object, enabled); failed(r)) return c.callee(r, 21);
  return c.end(RES_OK, 31);
}

// Fills the record from the parameter's own attributes, or for a structure from those of its
// direct elements. The record is zeroed first, so anything not found reads as 0.
TALVEX_API TvResult gl_ForceAttrGet(TvObjectId para, OutForceAttr* record, TvTransaction t) {
  Call c(kForceAttrGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!record) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(record, 0, sizeof *record);
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 10);
  const void* p = nullptr;
  if (std::uint64_t w = readOrFail(c, para, rec::para::paraTypeId.end(), 13, &p)) return w;
  // The mask 0x97 looks at bits 0x80, 0x10, 0x04, 0x02 and 0x01, and of these only 0x04 may be
  // set. Flags 0x0C give 4 and pass, since 0x08 is not looked at; flags 0x05 give 5 and do not.
  if ((rec::para::flags.get(p) & 0x97) == 4) record->isPlainInput = 1;
  const void* type = nullptr;
  if (std::uint64_t w = readOrFail(c, rec::para::paraTypeId.get(p), rec::para_type::dataType.end(), 14, &type)) return w;
  if (rec::para_type::dataType.get(type) == SRV_DT_STRUCT) {
    // A structure is forced where any of its elements is.
    std::uint8_t cursor[16] = {};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t element = 0;
      std::uint64_t r = tms_PcLinkNext(c.t(), mode, LK_CONTENT, para, cursor, &element);
      std::uint32_t e = errorId(r);
      if (e == 35) break;
      if (e != 0 && e != 165) return c.fail(RES_INVALID_VALUE, 25);
      std::int32_t v = 0;
      if (std::uint64_t w = attrGet(c, element, "forceEnable", 20, &v)) return w;
      // Elements can only raise a flag, never clear it. With forceEnable values 0, 1, 0 over three
      // elements the structure reports 1; a structure without elements keeps 0.
      if (v) record->forceEnable = 1;
      if (std::uint64_t w = attrGet(c, element, "forceActive", 21, &v)) return w;
      if (v) record->forceActive = 1;
      if (std::uint64_t w = attrGet(c, element, "forceActiveOnline", 23, &v)) return w;
      if (v) record->forceActiveOnline = 1;
      if (e == 165) break;
    }
    return c.end(RES_OK, 40);
  }
  // A parameter that is no structure gets the stored numbers as they are, not reduced to 0 or 1 as
  // in the loop above.
  if (std::uint64_t w = attrGet(c, para, "forceEnable", 30, &record->forceEnable)) return w;
  if (std::uint64_t w = attrGet(c, para, "forceActive", 31, &record->forceActive)) return w;
  if (std::uint64_t w = attrGet(c, para, "forceActiveOnline", 37, &record->forceActiveOnline)) return w;
  std::uint64_t parent = 0;
  std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_CONTENT, para, &parent);
  // 27 means there is no parent, so no enclosing structure can affect isPlainInput and the record
  // is complete.
  if (errorId(r) == 27) return c.end(RES_OK, 40);
  if (failed(r)) return c.callee(r, 51);
  // An element of a wired structure cannot be set either; the flag byte is a
  // parameter's, so only a parent parameter is asked.
  if (kindOf(parent) == OK_PARA) {
    const void* pr = nullptr;
    if (std::uint64_t w = readOrFail(c, parent, rec::para::flags.end(), 41, &pr)) return w;
    if ((rec::para::flags.get(pr) & 0x97) == 4) record->isPlainInput = 1;
  }
  return c.end(RES_OK, 40);
}

// Decides in two parts that must both hold: the type data must allow forcing, and a fail-safe
// parameter must also pass the fail-safe check. The answer is 0 from the start, so the early exits
// for interface parameters and deep nesting report not forceable.
TALVEX_API TvResult gl_Y5ParaIsForceable(TvObjectId para, int32_t* forceable, TvTransaction t) {
  Call c(kForceable, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!forceable) return c.fail(RES_INVALID_VALUE, 2);
  *forceable = 0;
  std::uint64_t r = tms_ObjectAvail(c.t(), para);
  // Gone: not forceable, nothing kept. An id that never named an object is
  // no parameter at all: refused with the store's answer.
  if (errorId(r) == RES_OBJECT_GONE) return c.fail(RES_OK, 5);
  if (failed(r)) return c.callee(r, 6);
  if (kindOf(para) != OK_PARA) return c.fail(RES_NOT_PARA, 7);
  // Up to the root parameter, counting the levels.
  std::uint64_t root = para, up = para;
  int depth = 0;
  // The parameter itself counts as level 1. An element in a structure on a block gives depth 2,
  // with root the structure and up the block. If there is no parent (27), up stays on the root
  // parameter.
  while (kindOf(up) == OK_PARA) {
    root = up;
    ++depth;
    std::uint64_t parent = 0;
    r = tms_PcLinkParentGet(c.t(), LK_CONTENT, up, &parent);
    if (errorId(r) == 27) break;
    if (failed(r)) return c.callee(r, 11);
    up = parent;
  }
  if (kindOf(up) == OK_JIX_BODY) return c.end(RES_OK, 41);  // a chart's interface parameter
  // At most one structure level is accepted: an element of a structure inside another structure
  // has depth 3 and is not forceable.
  if (depth > 2) return c.end(RES_OK, 42);
  const void* p = nullptr;
  const void* type = nullptr;
  if (std::uint64_t w = readOrFail(c, para, rec::para::paraTypeId.end(), 21, &p)) return w;
  if (std::uint64_t w = readOrFail(c, rec::para::paraTypeId.get(p), rec::para_type::forceFlag.end(), 22, &type))
    return w;
  const std::uint16_t code = rec::para_type::dataType.get(type);
  char name[25] = {};
  rec::para_type::name.get(type, name, sizeof name);
  std::uint8_t io = rec::para_type::direction.get(type), forceFlag = rec::para_type::forceFlag.get(type);
  // For a structure element the direction and the force flag come from the root's type, while the
  // data type code and the name remain the element's own. Mixing these up would judge the element
  // by the structure's data type.
  if (depth == 2) {
    const void* rp = nullptr;
    const void* rt = nullptr;
    if (std::uint64_t w = readOrFail(c, root, rec::para::paraTypeId.end(), 31, &rp)) return w;
    if (std::uint64_t w = readOrFail(c, rec::para::paraTypeId.get(rp), rec::para_type::forceFlag.end(), 32, &rt))
      return w;
    io = rec::para_type::direction.get(rt);
    forceFlag = rec::para_type::forceFlag.get(rt);
  }
  const std::int32_t selected = srv_SelectFunctionBlockVars(c.t(), root);
  // A negative return carries an error number with its sign turned. It is made into a result word
  // so that callee can report it like any other failure: -21 would become error 21.
  if (selected < 0) {
    std::uint64_t word = 0;
    rms_ResultSet(static_cast<std::uint32_t>(-selected), 1, 0, &word);
    return c.callee(word, 33);
  }
  bool qualifies = false;
  if (forceFlag == 1) {
    // Codes 1, 2 and 4 to 8 qualify with direction 1 or 3; code 3 does not. Code 22 qualifies with
    // direction 1, but with 3 only if the filter answered TMS_FILTER_SKIP for the root. A force
    // flag other than 1 rules out all of them.
    if (code == 1 || code == 2 || (code >= 4 && code <= 8)) qualifies = io == 1 || io == 3;
    if (code == 22) qualifies = io == 1 || (io == 3 && selected == TMS_FILTER_SKIP);
  }
  bool fs = false;
  if (std::uint64_t w = failSafe(c, para, 40, &fs)) return w;
  std::int32_t condition = 1;
  if (fs) {
    // A fail-safe parameter starts as refused. Only one whose type name is DATA is put to
    // gl_Y5FForceIsSupported, which can set the condition to 1; other parameters keep the 1 from
    // above.
    condition = 0;
    if (std::strcmp(name, "DATA") == 0) {
      if (std::uint64_t s = gl_Y5FForceIsSupported(para, &condition, c.t()); failed(s)) return c.callee(s, 41);
    }
  }
  *forceable = qualifies && condition == 1 ? 1 : 0;
  return c.end(RES_OK, 42);
}

// Gives capacity minus used slots: 64 with 10 used answers 54. Without an active pool DB the call
// still ends OK and the count stays at kFreeUnknown.
TALVEX_API TvResult gl_Y5FreeForceCountGet(TvObjectId object, uint16_t* freeSlots, TvTransaction t) {
  Call c(kFreeCount, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!freeSlots) return c.fail(RES_INVALID_VALUE, 2);
  *freeSlots = kFreeUnknown;
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ResrcIdFromNeighbourIdGet(c.t(), object, &program); failed(r)) return c.callee(r, 11);
  std::uint64_t db = 0;
  std::uint64_t r = poolLookup(c.t(), program, &db);
  std::uint32_t e = errorId(r);
  if (e == 21 || e == 29) return c.end(RES_OK, 31);
  if (e != 0 && e != 22) return c.callee(r, 28);
  Pool pool;
  if (std::uint64_t w = readPool(c, db, 21, &pool)) return w;
  *freeSlots = static_cast<std::uint16_t>(pool.capacity - pool.used);
  return c.end(RES_OK, 31);
}

// Follows the names step by step: the block type in the program, the chart on the CPU, the chart's
// body, the force block on that body and at last its FORCE_ON parameter. Ending OK does not mean
// it was found; callers must compare forceOn with 0.
TALVEX_API TvResult gl_Y5ForceActiveIdFromInstanceOfFRC_JIXGet(TvObjectId cpu, TvObjectId* forceOn, void* nameCheck,
                                                               TvTransaction t) {
  Call c(kForceOn, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (!forceOn || !nameCheck) return c.fail(RES_INVALID_VALUE, 2);
  *forceOn = 0;  // unwritten on every way out but the one that finds it
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 11);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 12);
  char typeKey[25] = "FRC_JIX";
  std::uint8_t data[TMS_KEY_DATA];
  std::uint64_t type = 0;
  // Every failure of this lookup, whatever its cause, is reported as kNoForceType. The chart
  // lookup below passes on the store's own answer instead.
  if (failed(tms_KeyFind(c.t(), program, KK_BLOCK_TYPE, typeKey, data, &type))) return c.fail(kNoForceType, 29);
  char chartKey[23] = "@FRC_JIX";
  std::uint64_t chart = 0, body = 0;
  if (std::uint64_t r = tms_KeyFind(c.t(), cpu, KK_CHART, chartKey, data, &chart); failed(r)) return c.callee(r, 38);
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), chart, &body); failed(r)) return c.callee(r, 30);
  if (kindOf(body) != OK_JIX_BODY) return c.fail(kNoForceChart, 31);
  char groupName[28] = "@FRC_JIX";
  std::uint64_t group = 0;
  std::uint64_t r = srv_ProcGroupNameCheck(c.t(), body, groupName, &group);
  // Copied out before the answer is judged, so the caller gets the id even when the name check
  // fails. The buffer must have room for 8 bytes, and it is not written on the exits above.
  std::memcpy(nameCheck, &group, sizeof group);
  if (!isAnyOf(errorId(r), {0, 12, RES_NAME_IN_USE})) return c.callee(r, 40);
  std::uint64_t block = 0;
  if (r = forceBlock(c.t(), type, body, &block); failed(r)) return c.callee(r, 64);
  std::uint64_t db = 0;
  r = poolLookup(c.t(), program, &db);
  std::uint32_t e = errorId(r);
  // Without an active pool DB the call ends OK here and forceOn remains 0, even though the force
  // block was found.
  if (e == 21 || e == 29) return c.end(RES_OK, 81);
  if (e != 0 && e != 22) return c.callee(r, 73);
  std::uint8_t cursor[SRV_PARA_CURSOR] = {};
  std::uint64_t para = 0;
  if (r = srv_ParasWithNameGet(c.t(), MODE_FIRST, block, "FORCE_ON", cursor, &para); failed(r)) return c.callee(r, 71);
  if (para) *forceOn = para;
  return c.end(RES_OK, 81);
}

// Describes the active pool DB and splits its slots into a low and a high half. The info is zeroed
// first and the call ends OK without force setup or pool, so a poolDb of 0 tells the caller there
// is nothing to use.
TALVEX_API TvResult gl_Y5ForceActivePoolDbInfoGet(TvObjectId object, OutY5ForcePoolDbInfo* info, TvTransaction t) {
  Call c(kPoolInfo, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!info) return c.fail(RES_INVALID_VALUE, 9);
  std::memset(info, 0, sizeof *info);
  std::uint64_t program = 0, cpu = 0;
  if (std::uint64_t r = srv_ResrcIdFromNeighbourIdGet(c.t(), object, &program); failed(r)) return c.callee(r, 2);
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), program, &cpu); failed(r)) return c.callee(r, 3);
  TvObjectId forceOn = 0;
  std::uint8_t nameCheck[8] = {};
  // Called only to learn whether the force block can be reached; the id and the name check it
  // gives are not used. It runs in this call's transaction, and the missing-setup answers are
  // sorted out before the general failure test.
  std::uint64_t r = gl_Y5ForceActiveIdFromInstanceOfFRC_JIXGet(cpu, &forceOn, nameCheck, c.t());
  if (isAnyOf(errorId(r), {0x10046, 0x10047, 0x10048})) return c.end(RES_OK, 31);
  if (failed(r)) return c.callee(r, 4);
  std::uint64_t db = 0;
  r = poolLookup(c.t(), program, &db);
  std::uint32_t e = errorId(r);
  if (e == 21 || e == 29) return c.end(RES_OK, 31);
  if (e != 0 && e != 22) return c.callee(r, 28);
  Pool pool;
  if (std::uint64_t w = readPool(c, db, 21, &pool)) return w;
  info->poolDb = pool.id;
  info->number = pool.number;
  info->lowFirst = 0;
  // The bounds are inclusive slot numbers. A capacity of 64 gives 0 to 31 and 32 to 63; an odd 65
  // gives 0 to 31 and 32 to 64, the extra slot going to the high half.
  info->lowLast = static_cast<std::uint16_t>(pool.capacity / 2 - 1);
  info->highFirst = static_cast<std::uint16_t>(pool.capacity / 2);
  info->highLast = static_cast<std::uint16_t>(pool.capacity - 1);
  return c.end(RES_OK, 31);
}

// Clears forceActive and forceActiveOnline on the fail-safe parameters of the pool. Other
// parameters are passed over, and forceEnable is left as it is.
TALVEX_API TvResult gl_Y5ForceActiveForREravResetAll(TvObjectId object, TvTransaction t) {
  Call c(kREravReset, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 10);
  Pool pool;
  bool found = false;
  std::uint64_t program = 0;
  if (std::uint64_t w = programOf(c, object, &program)) return w;
  if (std::uint64_t w = maintainerPool(c, object, &pool, &found)) return w;
  if (!found) return c.end(RES_OK, 100);
  std::uint64_t w = poolWalk(c, program, pool, {30, 35, 75, 80}, [&](std::uint64_t para) -> std::uint64_t {
    bool fs = false;
    if (std::uint64_t v = failSafe(c, para, 40, &fs)) return v;
    if (!fs) return 0;
    bool active = false, online = false;
    if (std::uint64_t v = resetIfSet(c, para, "forceActive", 45, 55, &active)) return v;
    if (std::uint64_t v = resetIfSet(c, para, "forceActiveOnline", 60, 65, &online)) return v;
    // Both attributes are tried before this test, so a parameter that lost one or both gets a
    // single count, and one that lost none is not written at all.
    if (!active && !online) return 0;
    void* p = nullptr;
    if (std::uint64_t s = tms_ObjectWrite(c.t(), para, &p); failed(s)) return c.callee(s, 70);
    if (!recordHolds(para, rec::para::changeCount.end())) return c.fail(RES_DB_INCONSISTENT, 70);
    // The count is one byte and wraps from 255 to 0, so a reader can only compare it for being
    // different, not for being larger.
    rec::para::changeCount.set(p, static_cast<std::uint8_t>(rec::para::changeCount.get(p) + 1));
    return 0;
  });
  if (w) return w;
  return c.end(RES_OK, 100);
}

// Clears all three force attributes on every pooled parameter, fail-safe or not, unlike the reset
// above. An unfound element ends this walk quietly.
TALVEX_API TvResult gl_Y5ForceEnableResetAll(TvObjectId object, TvTransaction t) {
  Call c(kEnableReset, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 10);
  Pool pool;
  bool found = false;
  std::uint64_t program = 0;
  if (std::uint64_t w = programOf(c, object, &program)) return w;
  if (std::uint64_t w = maintainerPool(c, object, &pool, &found)) return w;
  if (!found) return c.end(RES_OK, 100);
  std::uint64_t w = poolWalk(c, program, pool, {30, 35, 0, 85}, [&](std::uint64_t para) -> std::uint64_t {
    bool reset = false;
    if (std::uint64_t v = resetIfSet(c, para, "forceEnable", 45, 55, &reset)) return v;
    // srv_SimMapping is called only when forceEnable really went from 1 to 0. The two resets below
    // reuse the variable but nothing depends on their outcome.
    if (reset) {
      std::uint8_t request[SRV_SIM_MAPPING_SIZE] = {}, previous[SRV_SIM_MAPPING_SIZE];
      if (std::uint64_t s = srv_SimMapping(c.t(), para, 5, request, previous); failed(s)) return c.callee(s, 60);
    }
    if (std::uint64_t v = resetIfSet(c, para, "forceActive", 65, 70, &reset)) return v;
    if (std::uint64_t v = resetIfSet(c, para, "forceActiveOnline", 75, 80, &reset)) return v;
    return 0;
  });
  if (w) return w;
  return c.end(RES_OK, 100);
}

// Marks the compiled objects behind the pooled parameters for reloading and changes no force
// attribute. An ordinary parameter has its own two objects marked, a fail-safe one those of all
// direct elements of its root.
TALVEX_API TvResult gl_Y5ForceDbElemsModifiedLoadStateSet(TvObjectId object, TvTransaction t) {
  Call c(kLoadStateSet, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, 10);
  Pool pool;
  bool found = false;
  std::uint64_t program = 0;
  if (std::uint64_t w = programOf(c, object, &program)) return w;
  if (std::uint64_t w = maintainerPool(c, object, &pool, &found)) return w;
  if (!found) return c.end(RES_OK, 150);
  std::uint64_t w = poolWalk(c, program, pool, {30, 35, 95, 100}, [&](std::uint64_t para) -> std::uint64_t {
    bool fs = false;
    if (std::uint64_t v = failSafe(c, para, 40, &fs)) return v;
    if (!fs) {
      SrvMappingResults m{};
      if (std::uint64_t s = srv_MappingResultsGet(c.t(), para, &m, 0); failed(s)) return c.callee(s, 75);
      // An unmapped parameter ends the whole call with an error here, whereas
      // gl_ForcingSupportedSet merely passes over an unmapped runner.
      if (!m.mapped) return c.fail(RES_INVALID_VALUE, 90);
      if (std::uint64_t v = markReload(c, m.part.para.compiledA, 80)) return v;
      return markReload(c, m.part.para.compiledB, 85);
    }
    // A fail-safe parameter: every element of its root parameter.
    std::uint64_t root = 0, owner = 0;
    // The step up to the root is needed because the pool slot names a single element, while its
    // siblings must be marked as well.
    if (std::uint64_t s = srv_RootParaIdOfStructElemGet(c.t(), para, &root, &owner); failed(s)) return c.callee(s, 45);
    std::uint8_t cursor[16] = {};
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      std::uint64_t element = 0;
      std::uint64_t s = tms_PcLinkNext(c.t(), mode, LK_CONTENT, root, cursor, &element);
      std::uint32_t e = errorId(s);
      if (e == 35) return 0;
      if (e != 0 && e != 165) return c.callee(s, 70);
      SrvMappingResults m{};
      if (std::uint64_t q = srv_MappingResultsGet(c.t(), element, &m, 0); failed(q)) return c.callee(q, 50);
      if (!m.mapped) return c.fail(RES_INVALID_VALUE, 65);
      // Either id may be 0, which markReload passes over, so an element with only one compiled
      // object is handled without a special case.
      if (std::uint64_t v = markReload(c, m.part.para.compiledA, 55)) return v;
      if (std::uint64_t v = markReload(c, m.part.para.compiledB, 60)) return v;
      if (e == 165) return 0;
    }
  });
  if (w) return w;
  return c.end(RES_OK, 150);
}

// Answers 1 as soon as the pool holds one parameter, or one fail-safe parameter if failSafeOnly is
// set. It goes by presence in the pool and does not read the forceEnable attribute.
TALVEX_API TvResult gl_Y5ForceMinOneParaIsEnabled(TvObjectId object, int32_t failSafeOnly, int32_t* found,
                                                  TvTransaction t) {
  Call c(kMinOne, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!found) return c.fail(RES_INVALID_VALUE, 2);
  *found = 0;
  Pool pool;
  bool any = false;
  std::uint64_t program = 0;
  if (std::uint64_t w = programOf(c, object, &program)) return w;
  if (std::uint64_t w = maintainerPool(c, object, &pool, &any)) return w;
  if (!any) return c.end(RES_OK, 100);
  std::uint64_t w = poolWalk(c, program, pool, {30, 35, 0, 75}, [&](std::uint64_t para) -> std::uint64_t {
    // Starts true so that without failSafeOnly the first parameter counts at once; with it,
    // failSafe overwrites the value and an ordinary parameter lets the walk go on.
    bool counts = true;
    if (failSafeOnly)
      if (std::uint64_t v = failSafe(c, para, 40, &counts)) return v;
    if (!counts) return 0;
    *found = 1;
    return 1;  // stop: one is enough
  });
  // Stopping early comes back from poolWalk as 0, so a word here is a real failure, and both found
  // and not found end OK below.
  if (w) return w;
  return c.end(RES_OK, 100);
}

}  // extern "C"

}  // namespace talvex::gl::forcing
