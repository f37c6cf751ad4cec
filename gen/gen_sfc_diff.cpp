// The SFC objects a difference generation must generate anew. Each iterator
// collects, on MODE_FIRST, the owners of the difference compiler's altered
// blocks into an ordered index keyed by object id, and then hands over one
// owner per call in ascending id with the same record the full SFC readers
// fill, plus flags that tell which of the owner's generated blocks changed.
//
// The altered-block tables belong to the transaction the difference compiler
// ran in (normally the run's). The SFC chart and SFC type iterators set the
// load state of the further blocks they meet; in a caller's transaction they
// do that in a nested transaction, so that a failure leaves the caller's
// transaction as it was, while the tables are still asked under the caller's
// handle.
#include <talvex/gen_sfc_diff.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>
#include <new>

#include <morrin.h>
#include <morrin/core/filters.h>
#include <morrin/sfc/sfc_gen.h>
#include <morrin/blocks/types.h>
#include <quassel.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/seq.h>
#include <records/sfc_body.h>
#include <records/y5_db.h>

#include "OrderedIndex.h"
#include "gen_calls.h"
#include "gen_sfc_shared.h"
#include "gen_walks.h"
#include "gl_error.h"

namespace talvex::gen::sfc_diff {
namespace {

using gen::isChild;

constexpr std::int32_t kSfcDiff = 0x2106A;
constexpr std::int32_t kSequenceDiff = 0x2106D;
constexpr std::int32_t kSfcTypeDiff = 0x2106E;
constexpr std::int32_t kInstanceDiff = 0x2106F;
constexpr std::int32_t kInstanceDbsDiff = 0x21070;

// Where a refused argument (a null output, a continuing call without a
// running iteration) is recorded.
constexpr std::uint16_t kBadArgumentAt = 90;
// Where a failed begin of the nested transaction is recorded.
constexpr std::uint16_t kNestedAt = 1;

// The altered-block codes the iterators look at.
constexpr std::int32_t kInstanceDb = 2;
constexpr std::int32_t kSequenceDb = 4;
constexpr std::int32_t kTypeFb = 11;
constexpr std::int32_t kFurther24 = 24;
constexpr std::int32_t kFurther25 = 25;

// The SFC kind srv_SfcTypeGet reports for an SFC type.
constexpr std::int32_t kSfcTypeKind = 3;

// One iteration: the index collected on MODE_FIRST, its iterator, and (SFC
// types) the index of the types with an altered instance block. owner is the
// function id of the export that started it: the instance iterators share
// one iteration, and one of them cannot go on with the other's.
struct Walk {
  OrderedIndex64* index = nullptr;
  OrderedIndexIterator64* iterator = nullptr;
  OrderedIndex64* second = nullptr;
  std::int32_t owner = 0;

  void release() {
    delete iterator;
    iterator = nullptr;
    delete index;
    index = nullptr;
    delete second;
    second = nullptr;
    owner = 0;
  }
  bool running(std::int32_t fid) const { return iterator && owner == fid; }
  ~Walk() { release(); }
};
alignas(8) thread_local Walk g_sfcs, g_sequences, g_types,
    g_instances;

// Locations of the index steps: each names where result 1 (RES_NO_MEMORY) is
// recorded; results 3 and others follow at +1 and +2 (RES_INVALID_VALUE).
struct IndexAt {
  std::uint16_t first, next, current;
  std::uint16_t end;   // the end code
};

std::uint64_t indexResult(Call& c, int r, std::uint16_t at) {
  if (r == 0) return 0;
  if (r == 1) return c.fail(RES_NO_MEMORY, at);
  if (r == 3) return c.fail(RES_INVALID_VALUE, at + 1);
  return c.fail(RES_INVALID_VALUE, at + 2);
}

std::uint64_t insert(Call& c, OrderedIndex64* index, std::uint64_t key, std::uint64_t value, std::uint16_t at) {
  // A second insertion of an owner is no failure: it is collected once.
  std::int32_t existed = 0;
  return indexResult(c, OrderedIndex64::Insert(index, key, value, &existed), at);
}

// Whether an altered block of a code and number is in the tables of
// transaction tables: a failure other than "none" is recorded at failAt.
std::uint64_t isAltered(Call& c, std::uint16_t tables, std::int32_t code, std::uint16_t number, std::int32_t* flag,
                        std::uint16_t failAt) {
  std::uint64_t block = 0;
  std::uint64_t r = srv_AlteredY5BlockRetrieve(tables, code, number, &block);
  const std::uint32_t e = errorId(r);
  if (e == SRV_NOT_ALTERED) return 0;
  if (e) return c.callee(r, failAt);
  *flag = 1;
  return 0;
}

// Hands one altered block of the tables to visit per step until the end.
template <typename Visit>
std::uint64_t alteredBlocks(Call& c, std::uint16_t tables, std::uint16_t failAt, Visit visit) {
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t block = 0;
    std::int32_t code = 0;
    std::uint16_t number = 0;
    std::uint64_t r = srv_AlteredY5BlockNext(tables, mode, &block, &code, &number);
    if (errorId(r) == SRV_NO_MORE_ALTERED) return 0;
    if (failed(r)) return c.callee(r, failAt);
    if (std::uint64_t w = visit(block, code)) return w;
  }
}

// The two phases every iterator shares. MODE_FIRST ends any earlier
// iteration of the walk, collects a new one and positions on its first
// object; other modes move on. At the end the walk is released and the end
// code recorded; otherwise deliver(key, value) fills the record.
template <typename Collect, typename Deliver>
std::uint64_t iterate(Call& c, std::int32_t mode, Walk& w, bool secondIndex, const IndexAt& at,
                      std::uint16_t insertAt, std::uint32_t endCode, Collect collect, Deliver deliver) {
  if (mode == MODE_FIRST) {
    w.release();
    w.owner = c.fid();
    w.index = new (std::nothrow) OrderedIndex64();
    if (secondIndex) w.second = new (std::nothrow) OrderedIndex64();
    if (!w.index || (secondIndex && !w.second)) return c.fail(RES_NO_MEMORY, insertAt);
    if (std::uint64_t r = collect()) return r;
    w.iterator = new (std::nothrow) OrderedIndexIterator64(w.index);
    if (!w.iterator) return c.fail(RES_NO_MEMORY, at.first);
    if (std::uint64_t r = indexResult(c, w.iterator->First(), at.first)) return r;
  } else {
    if (std::uint64_t r = indexResult(c, w.iterator->Next(), at.next)) return r;
  }
  std::uint64_t key = 0, value = 0;
  if (std::uint64_t r = indexResult(c, w.iterator->Current(&key, &value), at.current)) return r;
  if (w.iterator->AtEnd()) {
    w.release();
    return c.end(endCode, at.end);
  }
  return deliver(key, value);
}

// The configuration object of an altered block.
std::uint64_t configObject(Call& c, std::uint64_t block, std::uint64_t* object, std::uint16_t failAt) {
  *object = 0;
  if (std::uint64_t r = srv_ConfigObjectIdGet(c.t(), block, object); failed(r)) return c.callee(r, failAt);
  return 0;
}

// The LK_ELEMENT parent of a sequence: none is inconsistent.
std::uint64_t elementParent(Call& c, std::uint64_t child, std::uint64_t* parent, std::uint16_t noneAt,
                                      std::uint16_t failAt) {
  *parent = 0;
  std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_ELEMENT, child, parent);
  if (errorId(r) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, noneAt);
  if (failed(r)) return c.callee(r, failAt);
  return 0;
}

// The start argument of the CPU iterators: a CPU whose replication is a
// program.
std::uint64_t checkCpu(Call& c, std::uint64_t cpu) {
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &program); failed(r)) return c.callee(r, 3);
  if (kindOf(program) != OK_PROGRAM) return c.fail(RES_DB_INCONSISTENT, 4);
  return 0;
}

// The u64 at a byte offset of a mapping record.
std::uint64_t mappingId(const SrvMappingResults& m, std::size_t offset) {
  std::uint64_t v = 0;
  std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&m) + offset, sizeof v);
  return v;
}

// ---- SFC charts ----------------------------------------------------------------

struct SfcOut {
  OutY5Sfc* sfc;
  std::int32_t* flag24;
  std::int32_t* flag25;
  std::int32_t* flagSequenceDb;
};

std::uint64_t collectSfcs(Call& c, std::uint16_t tables) {
  return alteredBlocks(c, tables, 14, [&](std::uint64_t block, std::int32_t code) -> std::uint64_t {
    if (code != kSequenceDb && code != kFurther24 && code != kFurther25) return 0;
    std::uint64_t object = 0;
    if (std::uint64_t r = configObject(c, block, &object, 5)) return r;
    std::uint64_t body = 0;
    switch (kindOf(object)) {
      case OK_BLOCK_TYPE:
      case OK_BLOCK: return 0;
      case OK_SEQ:
        if (std::uint64_t r = elementParent(c, object, &body, 6, 7)) return r;
        if (kindOf(body) != OK_SFC_BODY) return c.fail(RES_INVALID_VALUE, 8);
        break;
      case OK_SFC_BODY: body = object; break;
      default: return c.fail(RES_INVALID_VALUE, 13);
    }
    if (std::uint64_t r = insert(c, g_sfcs.index, body, body, 9)) return r;
    if (code == kFurther24 || code == kFurther25)
      if (std::uint64_t r = srv_StatesSet(c.t(), block, 3); failed(r)) return c.callee(r, 12);
    return 0;
  });
}

// The sequences of an SFC body counted, with whether one of their sequence
// DBs is altered.
std::uint64_t countSequences(Call& c, std::uint16_t tables, std::uint64_t body, std::uint16_t* count,
                             std::int32_t* alteredDb) {
  *count = 0;
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t sequence = 0;
    std::uint64_t r = tms_PcLinkNextWithFilter(c.t(), mode, LK_ELEMENT, body, srv_FilterSeqTriggersAndActions,
                                               cursor, &sequence);
    const std::uint32_t e = errorId(r);
    if (e == TMS_LINK_NONE || e == TMS_LINK_END_FILTERED) return 0;
    if (!isChild(e)) return c.callee(r, 42);
    if (*count == 0xFFFF) return c.fail(RES_DB_INCONSISTENT, 42);
    ++*count;
    SrvMappingResults m{};
    if (std::uint64_t w = srv_MappingResultsGet(c.t(), sequence, &m, 0); failed(w)) return c.callee(w, 40);
    if (std::uint64_t w = isAltered(c, tables, kSequenceDb, m.part.common.instanceDbNumber, alteredDb, 41)) return w;
    if (e == TMS_LINK_LAST) return 0;
  }
}

std::uint64_t deliverSfc(Call& c, std::uint16_t tables, std::uint64_t key, std::uint64_t body, const SfcOut& out) {
  const std::uint16_t t = c.t();
  if (kindOf(body) != OK_SFC_BODY) return c.fail(RES_INVALID_VALUE, 25);
  if (kindOf(key) != OK_SFC_BODY) return c.fail(RES_INVALID_VALUE, 26);
  std::uint64_t chart = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(t, body, &chart); failed(r)) return c.callee(r, 27);
  const void* b = nullptr;
  if (std::uint64_t r = recordRead(t, body, OK_SFC_BODY, rec::sfc_body::kSize, &b); failed(r)) return c.callee(r, 28);
  OutY5Sfc* sfc = out.sfc;
  sfc->chartId = chart;
  gen::fieldCopy(rec::sfc_body::name, b, sfc->name, sizeof sfc->name);
  if (std::uint64_t r = srv_SfcTypeGet(t, body, &sfc->sfcKind); failed(r)) return c.callee(r, 29);
  sfc->always3 = 3;
  SrvMappingResults m{};
  if (std::uint64_t r = srv_MappingResultsGet(t, body, &m, 0); failed(r)) return c.callee(r, 30);
  sfc->mappingId24 = mappingId(m, 24);
  sfc->mappingId56 = mappingId(m, 56);
  sfc->mappingId40 = mappingId(m, 40);
  std::uint8_t cursor[16] = {};
  std::uint64_t element = 0;
  std::uint64_t r = tms_PcLinkNext(t, MODE_FIRST, LK_PROC_SEQ_ELEM, body, cursor, &element);
  if (isChild(errorId(r))) sfc->hasRunSequence = 1;
  else if (errorId(r) != TMS_LINK_NONE) return c.callee(r, 39);
  if (std::uint64_t w = countSequences(c, tables, body, &sfc->sequenceCount, out.flagSequenceDb)) return w;
  if (std::uint64_t w = isAltered(c, tables, kFurther24, m.part.sfcBody.numberB, out.flag24, 43)) return w;
  if (std::uint64_t w = isAltered(c, tables, kFurther25, m.part.sfcBody.numberC, out.flag25, 44)) return w;
  return c.end(RES_OK, 45);
}

std::uint64_t sfcDiff(Call& c, std::int32_t mode, std::uint64_t cpu, const SfcOut& out, std::uint16_t tables) {
  if (!out.sfc || !out.flag24 || !out.flag25 || !out.flagSequenceDb)
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (std::uint64_t r = checkCpu(c, cpu)) return r;
  if (mode != MODE_FIRST && !g_sfcs.running(kSfcDiff))
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (mode == MODE_FIRST)
    if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, kNestedAt);
  return iterate(
      c, mode, g_sfcs, false, {15, 18, 21, 24}, 9, RES_NO_SFC, [&] { return collectSfcs(c, tables); },
      [&](std::uint64_t key, std::uint64_t value) { return deliverSfc(c, tables, key, value, out); });
}

// ---- Sequences -----------------------------------------------------------------

constexpr gen::SequenceAt kDiffSequenceAt{31, 32, 33, 34, 35, {36, 37, 38, 39, 40}, 44, 45, 46};

std::uint64_t collectSequences(Call& c, std::uint16_t tables, std::uint64_t owner) {
  return alteredBlocks(c, tables, 16, [&](std::uint64_t db, std::int32_t code) -> std::uint64_t {
    if (code != kSequenceDb) return 0;
    std::uint64_t object = 0;
    if (std::uint64_t r = configObject(c, db, &object, 5)) return r;
    switch (kindOf(object)) {
      case OK_BLOCK: {
        if (object != owner) return 0;
        const void* d = nullptr;
        if (std::uint64_t r = recordRead(c.t(), db, 0, rec::y5_db::seqId.end(), &d); failed(r)) return c.callee(r, 6);
        return insert(c, g_sequences.index, rec::y5_db::seqId.get(d), db, 7);
      }
      case OK_SEQ: {
        std::uint64_t parent = 0;
        if (std::uint64_t r = elementParent(c, object, &parent, 10, 11)) return r;
        if (parent != owner) return 0;
        return insert(c, g_sequences.index, object, db, 12);
      }
      default: return c.fail(RES_INVALID_VALUE, 15);
    }
  });
}

std::uint64_t deliverSequence(Call& c, std::uint64_t owner, std::uint64_t sequence, std::uint64_t db,
                              OutY5Sequence* out) {
  const std::uint16_t t = c.t();
  if (kindOf(db) != OK_Y5_DB) return c.fail(RES_INVALID_VALUE, 27);
  if (kindOf(sequence) != OK_SEQ) return c.fail(RES_INVALID_VALUE, 28);
  const void* seq = nullptr;
  if (std::uint64_t r = tms_ObjectRead(t, sequence, &seq); failed(r)) return c.callee(r, 29);
  if (!recordHolds(sequence, rec::seq::kSize)) return c.fail(RES_DB_INCONSISTENT, 47);
  if (std::uint64_t r = srv_SeqIndexGet(t, sequence, &out->index); failed(r)) return c.callee(r, 30);
  if (std::uint64_t r = gen::sequenceFields(c, sequence, seq, out, kDiffSequenceAt)) return r;
  out->dbId = db;
  if (std::uint64_t r = gen::triggerOf(c, sequence, &out->triggerId, out->triggerName, kDiffSequenceAt.trigger))
    return r;
  SrvMappingResults m{};
  if (std::uint64_t r = srv_MappingResultsGet(t, owner, &m, 0); failed(r)) return c.callee(r, 41);
  if (!m.mapped) return c.fail(RES_INVALID_VALUE, 43);
  switch (kindOf(owner)) {
    case OK_BLOCK: out->number98 = m.part.common.instanceDbNumber; break;
    case OK_SFC_BODY: out->number98 = m.part.sfcBody.numberA; break;
    default: return c.fail(RES_INVALID_VALUE, 42);
  }
  if (std::uint64_t r = gen::triggerParameter(c, owner, out, kDiffSequenceAt)) return r;
  return c.end(RES_OK, 48);
}

std::uint64_t sequenceDiff(Call& c, std::int32_t mode, std::uint64_t start, OutY5Sequence* out,
                           std::uint16_t tables) {
  if (!out) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  std::uint64_t owner = start;
  switch (kindOf(start)) {
    case OK_CHART:
      if (std::uint64_t r = srv_ReplicationIdGet(c.t(), start, &owner); failed(r)) return c.callee(r, 2);
      if (kindOf(owner) != OK_SFC_BODY) return c.fail(RES_NOT_SFC, 3);
      break;
    case OK_BLOCK: break;
    default: return c.fail(RES_NOT_SFC, 4);
  }
  if (mode != MODE_FIRST && !g_sequences.running(kSequenceDiff))
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return iterate(
      c, mode, g_sequences, false, {17, 20, 23, 26}, 7, RES_NO_SEQUENCE,
      [&] { return collectSequences(c, tables, owner); },
      [&](std::uint64_t key, std::uint64_t value) { return deliverSequence(c, owner, key, value, out); });
}

// ---- SFC types -----------------------------------------------------------------

struct SfcTypeOut {
  OutY5SfcType* type;
  std::int32_t* flag11;
  std::int32_t* flag24;
  std::int32_t* flag25;
  std::int32_t* flagInstance;
};

std::uint64_t collectSfcTypes(Call& c, std::uint16_t tables) {
  return alteredBlocks(c, tables, 16, [&](std::uint64_t block, std::int32_t code) -> std::uint64_t {
    if (code != kSequenceDb && code != kTypeFb && code != kFurther24 && code != kFurther25) return 0;
    std::uint64_t object = 0;
    if (std::uint64_t r = configObject(c, block, &object, 5)) return r;
    std::uint64_t type = 0;
    switch (kindOf(object)) {
      case OK_BLOCK: {
        const void* b = nullptr;
        if (std::uint64_t r = recordRead(c.t(), object, OK_BLOCK, rec::block::blockTypeId.end(), &b); failed(r))
          return c.callee(r, 6);
        type = rec::block::blockTypeId.get(b);
        if (std::uint64_t r = insert(c, g_types.second, type, type, 7)) return r;
        break;
      }
      case OK_BLOCK_TYPE: type = object; break;
      case OK_SFC_BODY:
      case OK_SEQ: return 0;
      default: return c.fail(RES_INVALID_VALUE, 15);
    }
    std::int32_t sfcKind = 0;
    if (std::uint64_t r = srv_SfcTypeGet(c.t(), type, &sfcKind); failed(r)) return c.callee(r, 10);
    if (sfcKind != kSfcTypeKind) return 0;
    if (std::uint64_t r = insert(c, g_types.index, type, type, 11)) return r;
    if (code == kFurther24 || code == kFurther25)
      if (std::uint64_t r = srv_StatesSet(c.t(), block, 3); failed(r)) return c.callee(r, 14);
    return 0;
  });
}

std::uint64_t deliverSfcType(Call& c, std::uint16_t tables, std::uint64_t key, std::uint64_t type,
                             const SfcTypeOut& out) {
  const std::uint16_t t = c.t();
  if (kindOf(type) != OK_BLOCK_TYPE) return c.fail(RES_INVALID_VALUE, 27);
  if (kindOf(key) != OK_BLOCK_TYPE) return c.fail(RES_INVALID_VALUE, 28);
  const void* bt = nullptr;
  if (std::uint64_t r = recordRead(t, type, OK_BLOCK_TYPE, rec::block_type::kSize, &bt); failed(r))
    return c.callee(r, 29);
  OutY5SfcType* o = out.type;
  o->typeId = type;
  gen::fieldCopy(rec::block_type::name, bt, o->name, sizeof o->name);
  if (std::uint64_t r = gen::sequencesCount(c, type, &o->sequenceCount, 30, 0)) return r;
  SrvMappingResults m{};
  if (std::uint64_t r = srv_MappingResultsGet(t, type, &m, 0); failed(r)) return c.callee(r, 31);
  o->poolFbId = m.mappedObjectId;
  o->mappingId80 = mappingId(m, 80);
  o->mappingId64 = mappingId(m, 64);
  if (std::uint64_t r = isAltered(c, tables, kTypeFb, m.part.blockType.resourceNumber, out.flag11, 32)) return r;
  if (std::uint64_t r = isAltered(c, tables, kFurther24, m.part.sfcType.numberA, out.flag24, 33)) return r;
  if (std::uint64_t r = isAltered(c, tables, kFurther25, m.part.sfcType.numberB, out.flag25, 34)) return r;
  std::uint64_t same = 0;
  std::int32_t found = 0;
  if (std::uint64_t r = indexResult(c, OrderedIndex64::Find(g_types.second, type, &same, &found), 35))
    return r;
  *out.flagInstance = found ? 1 : 0;
  return c.end(RES_OK, 38);
}

std::uint64_t sfcTypeDiff(Call& c, std::int32_t mode, std::uint64_t cpu, const SfcTypeOut& out,
                          std::uint16_t tables) {
  if (!out.type || !out.flag11 || !out.flag24 || !out.flag25 || !out.flagInstance)
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (std::uint64_t r = checkCpu(c, cpu)) return r;
  if (mode != MODE_FIRST && !g_types.running(kSfcTypeDiff))
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (mode == MODE_FIRST)
    if (std::uint64_t g = c.guard(); failed(g)) return c.callee(g, kNestedAt);
  return iterate(
      c, mode, g_types, true, {17, 20, 23, 26}, 11, RES_NO_SFC_TYPE,
      [&] { return collectSfcTypes(c, tables); },
      [&](std::uint64_t key, std::uint64_t value) { return deliverSfcType(c, tables, key, value, out); });
}

// ---- Instances of an SFC type and their instance DBs -----------------------------

// Collects, among the altered blocks of one code, those whose configuration
// object is a block of the SFC type: the block itself (instances) or the
// altered DB (instance DBs). Configuration objects of the kind passed over
// are left out; any other kind fails.
std::uint64_t collectInstances(Call& c, std::uint16_t tables, std::uint64_t sfcType, std::int32_t wanted,
                               std::uint16_t passedOver, bool keyIsBlock) {
  return alteredBlocks(c, tables, 9, [&](std::uint64_t altered, std::int32_t code) -> std::uint64_t {
    if (code != wanted) return 0;
    std::uint64_t object = 0;
    if (std::uint64_t r = configObject(c, altered, &object, 3)) return r;
    const std::uint16_t k = kindOf(object);
    if (k == passedOver) return 0;
    if (k != OK_BLOCK) return c.fail(RES_INVALID_VALUE, 8);
    const void* b = nullptr;
    if (std::uint64_t r = recordRead(c.t(), object, OK_BLOCK, rec::block::blockTypeId.end(), &b); failed(r))
      return c.callee(r, 4);
    if (rec::block::blockTypeId.get(b) != sfcType) return 0;
    const std::uint64_t id = keyIsBlock ? object : altered;
    return insert(c, g_instances.index, id, id, 5);
  });
}

std::uint64_t deliverInstance(Call& c, std::uint64_t sfcType, std::uint64_t key, std::uint64_t block,
                              OutY5SfcTypeInstance* out) {
  if (kindOf(key) != OK_BLOCK) return c.fail(RES_INVALID_VALUE, 20);
  if (kindOf(block) != OK_BLOCK) return c.fail(RES_INVALID_VALUE, 21);
  const void* b = nullptr;
  if (std::uint64_t r = recordRead(c.t(), block, OK_BLOCK, rec::block::kSize, &b); failed(r)) return c.callee(r, 22);
  if (rec::block::blockTypeId.get(b) != sfcType) return c.fail(RES_INVALID_VALUE, 23);
  out->blockId = block;
  gen::fieldCopy(rec::block::name, b, out->name, sizeof out->name);
  if (std::uint64_t r = gen::sequencesCount(c, sfcType, &out->sequenceCount, 25, 24)) return r;
  return c.end(RES_OK, 26);
}

std::uint64_t deliverInstanceDb(Call& c, std::uint64_t key, std::uint64_t db, std::uint16_t* number) {
  if (kindOf(key) != OK_Y5_DB) return c.fail(RES_INVALID_VALUE, 20);
  if (kindOf(db) != OK_Y5_DB) return c.fail(RES_INVALID_VALUE, 21);
  const void* d = nullptr;
  if (std::uint64_t r = recordRead(c.t(), db, OK_Y5_DB, rec::y5_db::kSize, &d); failed(r)) return c.callee(r, 22);
  *number = rec::y5_db::number.get(d);
  return c.end(RES_OK, 23);
}

constexpr IndexAt kInstancesAt{10, 13, 16, 19};

std::uint64_t instanceDiff(Call& c, std::int32_t mode, std::uint64_t sfcType, OutY5SfcTypeInstance* out,
                           std::uint16_t tables) {
  if (!out) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (kindOf(sfcType) != OK_BLOCK_TYPE) return c.fail(RES_NOT_BLOCK_TYPE, 2);
  if (mode != MODE_FIRST && !g_instances.running(kInstanceDiff))
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return iterate(
      c, mode, g_instances, false, kInstancesAt, 5, RES_NO_BLOCK,
      [&] { return collectInstances(c, tables, sfcType, kSequenceDb, OK_SEQ, true); },
      [&](std::uint64_t key, std::uint64_t value) { return deliverInstance(c, sfcType, key, value, out); });
}

std::uint64_t instanceDbDiff(Call& c, std::int32_t mode, std::uint64_t sfcType, std::uint16_t* number,
                             std::uint16_t tables) {
  if (!number) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (kindOf(sfcType) != OK_BLOCK_TYPE) return c.fail(RES_NOT_BLOCK_TYPE, 2);
  if (mode != MODE_FIRST && !g_instances.running(kInstanceDbsDiff))
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return iterate(
      c, mode, g_instances, false, kInstancesAt, 5, RES_NO_BLOCK,
      [&] { return collectInstances(c, tables, sfcType, kInstanceDb, OK_SFC_BODY, false); },
      [&](std::uint64_t key, std::uint64_t value) { return deliverInstanceDb(c, key, value, number); });
}

// A failure ends the iteration: its index and iterator go. A refused call
// that cannot go on with the iteration its twin started leaves that one
// alone.
std::uint64_t ended(Walk& w, std::int32_t fid, std::uint64_t result) {
  if (failed(result) && (w.owner == fid || w.owner == 0)) w.release();
  return result;
}

}  // namespace

extern "C" {

TALVEX_API uint64_t gen_Y5DifferenceSfcCodeGenerator(int32_t mode, uint64_t cpu, OutY5Sfc* sfc, int32_t* flag24,
                                                      int32_t* flag25, int32_t* flagSequenceDb, uint16_t t) {
  if (sfc) std::memset(sfc, 0, sizeof *sfc);
  for (int32_t* flag : {flag24, flag25, flagSequenceDb})
    if (flag) *flag = 0;
  Call c(kSfcDiff, t, TM_WRITE, Via::Server);
  if (!c.begun()) return ended(g_sfcs, kSfcDiff, c.result());
  return ended(g_sfcs, kSfcDiff,
                         sfcDiff(c, mode, cpu, {sfc, flag24, flag25, flagSequenceDb}, c.t()));
}

TALVEX_API uint64_t gen_Y5DifferenceSequenceCodeGenerator(int32_t mode, uint64_t owner, OutY5Sequence* sequence,
                                                           uint16_t t) {
  if (sequence) std::memset(sequence, 0, sizeof *sequence);
  Call c(kSequenceDiff, t, TM_WRITE, Via::Server);
  if (!c.begun()) return ended(g_sequences, kSequenceDiff, c.result());
  return ended(g_sequences, kSequenceDiff, sequenceDiff(c, mode, owner, sequence, c.t()));
}

TALVEX_API uint64_t gen_Y5DifferenceSfcTypeCodeGenerator(int32_t mode, uint64_t cpu, OutY5SfcType* type,
                                                          int32_t* flag11, int32_t* flag24, int32_t* flag25,
                                                          int32_t* flagInstance, uint16_t t) {
  if (type) std::memset(type, 0, sizeof *type);
  for (int32_t* flag : {flag11, flag24, flag25, flagInstance})
    if (flag) *flag = 0;
  Call c(kSfcTypeDiff, t, TM_WRITE, Via::Server);
  if (!c.begun()) return ended(g_types, kSfcTypeDiff, c.result());
  return ended(g_types, kSfcTypeDiff,
                         sfcTypeDiff(c, mode, cpu, {type, flag11, flag24, flag25, flagInstance}, c.t()));
}

TALVEX_API uint64_t gen_Y5DifferenceSfcTypeInstanceCodeGenerator(int32_t mode, uint64_t sfcType,
                                                                  OutY5SfcTypeInstance* instance, uint16_t t) {
  if (instance) std::memset(instance, 0, sizeof *instance);
  Call c(kInstanceDiff, t, TM_WRITE, Via::Server);
  if (!c.begun()) return ended(g_instances, kInstanceDiff, c.result());
  return ended(g_instances, kInstanceDiff, instanceDiff(c, mode, sfcType, instance, c.t()));
}

TALVEX_API uint64_t gen_Y5DifferenceSfcTypeInstanceDbsCodeGenerator(int32_t mode, uint64_t sfcType,
                                                                     uint16_t* dbNumber, uint16_t t) {
  Call c(kInstanceDbsDiff, t, TM_WRITE, Via::Server);
  if (!c.begun()) return ended(g_instances, kInstanceDbsDiff, c.result());
  return ended(g_instances, kInstanceDbsDiff, instanceDbDiff(c, mode, sfcType, dbNumber, c.t()));
}

}  // extern "C"

}  // namespace talvex::gen::sfc_diff
