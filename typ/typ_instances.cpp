// Services over the instances of block types: the renaming run of a CPU, the
// instance data blocks of a type's blocks, a changed parameter default pushed
// into one block or all blocks of a type, and the load state of instance
// parameters.
#include <cstddef>
#include <cstring>

#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>
#include <talvex/typ.h>
#include <talvex/typ_instances.h>

#include <morrin.h>
#include <morrin/params/para_info.h>
#include <quassel.h>
#include <records/block_type.h>
#include <records/para.h>
#include <records/y5_db.h>
#include <records/y5_db_elem.h>

#include "gl_error.h"
#include "text_copy.h"

namespace talvex::typ::instances {

namespace {

constexpr std::int32_t kRenaming = 0xa0190;
constexpr std::int32_t kInstanceDbs = 0xa01f4;
constexpr std::int32_t kBlockDefault = 0xa00dc;
constexpr std::int32_t kTypeDefault = 0xa00dd;
constexpr std::int32_t kLoadState = 0xa00de;
constexpr std::int32_t kLoadedIds = 0xa00df;

// Keeps bits 0, 1, 2, 4 and 7 of the flags byte. A byte of 0x89, for example, gives 0x81, one of
// the two values that take defaults.
constexpr std::uint8_t kDirectionMask = 0x97;
constexpr std::uint8_t kWiredRoot = 4;  // the root of an element whose structure is wired
constexpr std::int32_t kLoaded = 2;     // load state of a parameter that is loaded
constexpr std::uint8_t kMarkForLoad = 2;
// The instance walk skips a block whose read ends with this error, whereas other read errors end
// the call.
constexpr std::uint32_t kBlockGone = 0x201A7;    // a block of the walk no longer readable
constexpr std::uint32_t kNoInstanceDb = 80;      // a block's instance DB could not be read

// The server appends to the library's id vectors in their own layout.
static_assert(sizeof(TypIdVector) == sizeof(SrvIdVector) && offsetof(TypIdVector, data) == offsetof(SrvIdVector, data) &&
                  offsetof(TypIdVector, count) == offsetof(SrvIdVector, count) &&
                  offsetof(TypIdVector, inlineRoom) == offsetof(SrvIdVector, inlineRoom),
              "id vectors cross to the server");

// Begins the call's work in a transaction nested in the caller's, so that a
// failure after a change leaves the caller's transaction as it was.
bool guarded(Call& c) {
  // On false the outcome is already stored in the call, and the caller returns c.result() without
  // doing anything else.
  if (!c.begun()) return false;
  if (std::uint64_t g = c.guard(); failed(g)) {
    c.callee(g, 1);
    return false;
  }
  return true;
}

std::uint8_t direction(const void* para) { return rec::para::flags.get(para) & kDirectionMask; }

// The parameter a path names on a block: its first part a parameter of the
// block, each further part (after a '.') an element of the structure before.
std::uint64_t paraByPath(std::uint16_t t, const char* path, std::uint64_t block, std::uint64_t* para) {
  *para = 0;
  // Scope 0 looks the part up on the block itself. For "A.B.C" the lookups are A in 0, B in A and
  // C in B, and the id of C is the result.
  std::uint64_t scope = 0;
  for (const char* at = path;;) {
    const char* dot = std::strchr(at, '.');
    std::size_t n = dot ? static_cast<std::size_t>(dot - at) : std::strlen(at);
    // A part is copied without a length test, so the path must already be known to fit
    // TYP_PARA_PATH_MAX; both callers make sure of it with copyFits.
    char part[TYP_PARA_PATH_MAX + 1] = {};
    std::memcpy(part, at, n);
    std::uint64_t found = 0;
    if (std::uint64_t r = srv_ParaIdGet(t, part, block, scope, &found); failed(r)) return r;
    if (!dot) {
      *para = found;
      return 0;
    }
    scope = found;
    at = dot + 1;
  }
}

// The marks hold root parameters, so an element of a structure has to be looked up by its root and
// not by its own id.
bool marked(TypIdVector& marks, std::uint64_t root) {
  for (std::int32_t i = 0, n = marks.Size(); i < n; ++i)
    if (marks.GetAt(i) == root) return true;
  return false;
}

}  // namespace

extern "C" {

TALVEX_API TvResult typ_BlockTypesRenaming(TvObjectId cpu, int32_t option, TvTransaction t) {
  Call c(kRenaming, t, TM_WRITE, Via::Server);
  if (!guarded(c)) return c.result();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  std::int32_t changed = 0;
  // Only the value 1 asks for the run over types; other options go to the server with no flag.
  std::int32_t flags = option == 1 ? SRV_RENAMING_TYPES_RUN : 0;
  if (std::uint64_t r = srv_Renaming(c.t(), cpu, &changed, flags); failed(r)) return c.callee(r, 3);
  // The CPU's timestamp moves just when something was renamed, so a run without effect leaves it
  // as it was.
  if (changed)
    if (std::uint64_t r = srv_TimestampUpdate(c.t(), cpu, 0, 0); failed(r)) return c.callee(r, 4);
  return c.ok();
}

TALVEX_API TvResult typ_Y5BlockTypeInstanceDbsGet(TvObjectId blockType, TypDbNumberVector* numbers, TvTransaction t) {
  Call c(kInstanceDbs, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!numbers) return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(blockType) != OK_BLOCK_TYPE) return c.fail(RES_NOT_BLOCK_TYPE, 2);
  // Cleared after the arguments are checked: a refused call leaves the caller's old numbers in
  // place, while a later failure may leave a partial list.
  numbers->Clear();
  const void* type = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), blockType, &type); failed(r)) return c.callee(r, 3);
  if (!recordHolds(blockType, rec::block_type::name.end())) return c.fail(RES_DB_INCONSISTENT, 3);
  char name[rec::block_type::name.width + 1] = {};
  // The key is the name at its full field width as stored, padding included, so it is copied raw
  // and not trimmed.
  std::memcpy(name, rec::block_type::name.raw(type), rec::block_type::name.width);
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t block = 0;
    std::uint64_t r = tms_KeyNext(c.t(), mode, blockType, KK_BLOCK_OF_TYPE, name, cursor, nullptr, &block);
    std::uint32_t e = errorId(r);
    // A type without blocks has no key of its name to start at: an empty walk.
    if (e == TMS_KEY_END || (e == TMS_KEY_NOT_FOUND && mode == MODE_FIRST)) break;
    // Later in the walk a missing key is no longer an empty result and fails the call.
    if (e == TMS_KEY_NOT_FOUND) return c.fail(RES_INVALID_VALUE, 4);
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return c.callee(r, 5);
    const void* b = nullptr;
    std::uint64_t rr = tms_ObjectRead(c.t(), block, &b);
    // A block that is gone adds no number, but the test for the last key below must still run, or
    // the walk would go past its end.
    if (errorId(rr) != kBlockGone) {
      if (failed(rr)) return c.callee(rr, 6);
      const void* db = nullptr;
      if (failed(srv_Block_Y5Db_Get(c.t(), block, &db))) return c.fail(kNoInstanceDb, 7);
      // A block can have no instance DB without an error, and it then adds nothing. Numbers are
      // added as met, without a test for duplicates.
      if (db) numbers->Add(rec::y5_db::number.get(db));
    }
    if (e == TMS_KEY_LAST) break;
  }
  return c.ok();
}

TALVEX_API TvResult typ_BlockApplyParaDefaultChange(TvObjectId block, const char* paraName, const char* value,
                                                    TypIdVector* marks, TvTransaction t) {
  Call c(kBlockDefault, t, TM_WRITE, Via::Server);
  if (!guarded(c)) return c.result();
  if (!paraName || !marks) return c.fail(RES_INVALID_VALUE, 2);
  char name[TYP_PARA_PATH_MAX + 1];
  char text[TYP_VALUE_MAX + 1];
  if (!copyFits(name, paraName) || (value && !copyFits(text, value))) return c.fail(RES_INVALID_VALUE, 2);
  std::uint64_t para = 0;
  if (std::uint64_t r = paraByPath(c.t(), name, block, &para); failed(r)) return c.callee(r, 3);
  const void* p = nullptr;
  if (std::uint64_t r = tms_ObjectRead(c.t(), para, &p); failed(r)) return c.callee(r, 4);
  if (!recordHolds(para, rec::para::flags.end())) return c.fail(RES_DB_INCONSISTENT, 4);
  std::uint8_t bits = direction(p);
  // Both results below are success: for other directions the change simply does not apply, so a
  // run over many blocks is not stopped by it.
  if (bits != 0x01 && bits != 0x81) return c.ok();  // not an input that takes defaults
  // A null value changes no default. It sets an attribute on the parameter and ends before the
  // value, the loaded attribute and the mapped element are touched.
  if (!value) {
    if (std::uint64_t r = srv_AttrBoolSet(c.t(), para, "tXulNoCopyTableEntry", 1); failed(r)) return c.callee(r, 5);
    return c.ok();
  }
  std::uint64_t root = 0, rootOwner = 0;
  if (std::uint64_t r = srv_RootParaIdOfStructElemGet(c.t(), para, &root, &rootOwner); failed(r)) return c.callee(r, 6);
  // For an element of a structure the wiring is recorded at the root, so the root's direction
  // decides. A parameter that is its own root was already judged above.
  if (root != para) {
    const void* rp = nullptr;
    if (std::uint64_t r = tms_ObjectRead(c.t(), root, &rp); failed(r)) return c.callee(r, 7);
    if (!recordHolds(root, rec::para::flags.end())) return c.fail(RES_DB_INCONSISTENT, 7);
    if (direction(rp) == kWiredRoot) return c.ok();  // the wired structure feeds its elements
  }
  if (std::uint64_t r = srv_ParaValueSet(c.t(), para, text); failed(r)) return c.callee(r, 8);
  if (std::uint64_t r = srv_AttrBoolSet(c.t(), para, "loaded", 1); failed(r)) return c.callee(r, 9);
  // The list is only read here. A root in it also gets the element it is mapped onto marked for
  // loading; for the others the new value is all that is stored.
  if (marked(*marks, root)) {
    SrvMappingResults results;
    std::memset(&results, 0, sizeof results);
    if (std::uint64_t r = srv_MappingResultsGet(c.t(), root, &results, 0); failed(r)) return c.callee(r, 10);
    // A root that is not mapped has no element to mark, and that is no error.
    if (results.mapped != 0) {
      void* w = nullptr;
      if (std::uint64_t r = tms_ObjectWrite(c.t(), results.mappedObjectId, &w); failed(r)) return c.callee(r, 11);
      if (!recordHolds(results.mappedObjectId, rec::y5_db_elem::alteration.end()))
        return c.fail(RES_DB_INCONSISTENT, 11);
      rec::y5_db_elem::alteration.set(w, kMarkForLoad);
    }
  }
  return c.ok();
}

TALVEX_API TvResult typ_BlockTypeApplyParaDefaultChange(TvObjectId blockType, const char* paraName, const char* value,
                                                        TypIdVector* marks, TvTransaction t) {
  Call c(kTypeDefault, t, TM_WRITE, Via::Server);
  if (!guarded(c)) return c.result();
  if (!paraName || !marks) return c.fail(RES_INVALID_VALUE, 2);
  // Lengths are checked before the blocks are fetched, so a path that is too long fails even for a
  // type without blocks. strnlen looks at one character past the limit at most.
  if (strnlen(paraName, TYP_PARA_PATH_MAX + 1) > TYP_PARA_PATH_MAX ||
      (value && strnlen(value, TYP_VALUE_MAX + 1) > TYP_VALUE_MAX))
    return c.fail(RES_INVALID_VALUE, 2);
  if (kindOf(blockType) != OK_BLOCK_TYPE) return c.fail(RES_NOT_BLOCK_TYPE, 2);
  TypIdVector blocks;
  if (std::uint64_t r = srv_BlockTypeBlocksGet(c.t(), blockType, reinterpret_cast<SrvIdVector*>(&blocks)); failed(r))
    return c.callee(r, 3);
  // Each block gets the same path, value and marks, in a call that joins this call's transaction.
  // The first failure ends the run.
  for (std::int32_t i = 0, n = blocks.Size(); i < n; ++i)
    if (TvResult r = typ_BlockApplyParaDefaultChange(blocks[i], paraName, value, marks, c.t()); failed(r))
      return c.callee(r, 4);
  return c.ok();
}

// Resolves the path to a parameter, goes up to its root and reports the load state of that root,
// since an element shares the state of its structure. On failure after the arguments are checked,
// root and state are both 0.
TALVEX_API TvResult typ_BlockParaLoadStateGet(TvObjectId block, const char* paraName, TvObjectId* root,
                                              int32_t* state, TvTransaction t) {
  Call c(kLoadState, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!paraName || !root || !state) return c.fail(RES_INVALID_VALUE, 2);
  *root = 0;
  *state = 0;
  char name[TYP_PARA_PATH_MAX + 1];
  if (!copyFits(name, paraName)) return c.fail(RES_INVALID_VALUE, 2);
  std::uint64_t para = 0, found = 0, rootOwner = 0;
  if (std::uint64_t r = paraByPath(c.t(), name, block, &para); failed(r)) return c.callee(r, 3);
  if (std::uint64_t r = srv_RootParaIdOfStructElemGet(c.t(), para, &found, &rootOwner); failed(r)) return c.callee(r, 4);
  if (std::uint64_t r = srv_Y5LoadStateGet(c.t(), found, state); failed(r)) {
    *state = 0;
    return c.callee(r, 5);
  }
  *root = found;
  return c.ok();
}

// Collects the root of the named parameter from those blocks of the type where it is loaded. The
// ids are appended, as roots is not cleared first. A type without blocks gives success and adds
// nothing, but a block on which the path cannot be resolved ends the call with its error.
TALVEX_API TvResult typ_BlockTypeParaIdsLoadedGet(TvObjectId owner, const char* typeName, const char* paraName,
                                                  TypIdVector* roots, TvTransaction t) {
  Call c(kLoadedIds, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!typeName || !paraName || !roots) return c.fail(RES_INVALID_VALUE, 2);
  char name[TYP_TYPE_NAME_MAX + 1];
  if (!copyFits(name, typeName) || strnlen(paraName, TYP_PARA_PATH_MAX + 1) > TYP_PARA_PATH_MAX)
    return c.fail(RES_INVALID_VALUE, 2);
  std::uint64_t type = 0;
  if (std::uint64_t r = srv_BlockTypeIdGet(c.t(), owner, name, &type); failed(r)) return c.callee(r, 3);
  TypIdVector blocks;
  if (std::uint64_t r = srv_BlockTypeBlocksGet(c.t(), type, reinterpret_cast<SrvIdVector*>(&blocks)); failed(r))
    return c.callee(r, 4);
  for (std::int32_t i = 0, n = blocks.Size(); i < n; ++i) {
    std::uint64_t root = 0;
    std::int32_t state = 0;
    if (TvResult r = typ_BlockParaLoadStateGet(blocks[i], paraName, &root, &state, c.t()); failed(r))
      return c.callee(r, 5);
    if (root && state == kLoaded) roots->Add(root);
  }
  return c.ok();
}

}  // extern "C"

}  // namespace talvex::typ::instances
