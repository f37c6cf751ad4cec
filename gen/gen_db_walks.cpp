// Walks over the data blocks of a Y5 program: every DB or the altered ones in
// one fixed order (collected into an ordered index first, then handed over),
// the DBs and FCs whose numbers lie in the wrong number area, and the count of
// altered blocks.
#include <talvex/gen.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <morrin.h>
#include <quassel.h>
#include <quassel/walk_ahead.h>
#include <records/block.h>
#include <records/db_named_object.h>
#include <records/jix_body.h>
#include <records/sfc_body.h>
#include <records/y5_db.h>
#include <records/y5_fc.h>

#include "OrderedIndex.h"
#include "gen_walks.h"
#include "gl_error.h"

namespace talvex::gen {

std::uint64_t bodyNameGet(std::uint16_t t, std::uint64_t body, char* out) {
  std::memset(out, 0, 23);
  const void* r = nullptr;
  switch (kindOf(body)) {
    case OK_JIX_BODY:
      if (std::uint64_t w = recordRead(t, body, OK_JIX_BODY, rec::jix_body::name.end(), &r)) return w;
      rec::jix_body::name.get(r, out, 23);
      return 0;
    case OK_SFC_BODY:
      if (std::uint64_t w = recordRead(t, body, OK_SFC_BODY, rec::sfc_body::name.end(), &r)) return w;
      rec::sfc_body::name.get(r, out, 23);
      return 0;
    default: {
      std::uint64_t w = 0;
      rms_ResultSet(RES_DB_INCONSISTENT, 1, 0, &w);
      return w;
    }
  }
}

std::uint64_t blockPathGet(std::uint16_t t, std::uint64_t block, char* out, std::size_t size,
                           std::uint16_t* failedAt, const BlockNameLocs& at) {
  std::uint64_t body = 0;
  if (std::uint64_t r = tms_PcLinkParentGet(t, LK_CONTENT, block, &body); failed(r)) {
    *failedAt = at.parent;
    return r;
  }
  char bodyName[23];
  if (std::uint64_t r = bodyNameGet(t, body, bodyName); failed(r)) {
    *failedAt = at.body;
    return r;
  }
  const void* b = nullptr;
  if (std::uint64_t r = recordRead(t, block, OK_BLOCK, rec::block::name.end(), &b); failed(r)) {
    *failedAt = at.block;
    return r;
  }
  char blockName[17];
  rec::block::name.get(b, blockName, sizeof blockName);
  // "<body>.<block>", cut to size as snprintf cuts it (a generation run asks
  // this for every block: no formatting machinery).
  if (size == 0) return 0;
  std::size_t n = 0;
  for (const char* part : {static_cast<const char*>(bodyName), ".", static_cast<const char*>(blockName)})
    for (const char* c = part; *c && n + 1 < size; ++c) out[n++] = *c;
  out[n] = '\0';
  return 0;
}

namespace {

// The DBs the last DB walk of the thread handed over, in its order, the place
// in it of the DB whose elements were walked last, and that DB.
struct HandedDbs {
  std::vector<std::uint64_t> order;
  std::size_t at = 0;
  std::uint64_t last = 0;
};
thread_local HandedDbs g_handed;

// The order of the DB walk about to hand DBs over, to be filled in.
std::vector<std::uint64_t>& dbsHanded() {
  g_handed.at = 0;
  g_handed.last = 0;
  return g_handed.order;
}

// The fewest DBs handed over for which the element walks ask ahead: the
// lines of a smaller program's DBs mostly stay in the cache from one walk to
// the next, and the look-ahead would cost more than it saves.
constexpr std::size_t kAheadFrom = 2048;

}  // namespace

std::uint64_t dbHandedAfter(std::uint64_t db, std::uint64_t* then) {
  *then = 0;
  HandedDbs& h = g_handed;
  const std::size_t n = h.order.size();
  // The walks follow the order when db comes after the DB walked last, which
  // stood in its place; a walk off the order finds its place again for the
  // next one, but names none.
  const bool along = h.at + 1 < n && h.order[h.at + 1] == db;
  const bool following = along && h.last == h.order[h.at];
  if (along) h.at += 1;
  else if (n > 0 && h.order[0] == db) h.at = 0;
  h.last = db;
  if (!following || n < kAheadFrom) return 0;
  if (h.at + 2 < n) *then = h.order[h.at + 2];
  return h.at + 1 < n ? h.order[h.at + 1] : 0;
}

}  // namespace talvex::gen

namespace talvex::gen::db_walks {
namespace {

constexpr std::int32_t kDbsTravers = 0x200E6;
constexpr std::int32_t kDifferenceDbs = 0x2106C;
constexpr std::int32_t kSystemDbsInUser = 0x2012C;
constexpr std::int32_t kSystemFcsInUser = 0x20190;
constexpr std::int32_t kUserFcsInSystem = 0x20262;
constexpr std::int32_t kDifferencesCount = 0x21068;

constexpr std::uint32_t kKeyItem = 0;
constexpr std::uint32_t kKeyLast = 22;
constexpr std::uint32_t kKeyEnd = 29;
constexpr std::uint32_t kNoMoreAltered = 29;

constexpr std::uint16_t kSfcChartGroup = 300;
constexpr std::uint16_t kOtherGroup = 65535;

// The index and iterator of the running DB walk. Both DB walks share them; a
// walk owns them for the length of one call and releases them on every way
// out.
OrderedIndex32* g_dbIndex = nullptr;
OrderedIndexIterator32* g_dbIterator = nullptr;

struct DbWalkStatics {
  DbWalkStatics() {
    g_dbIndex = nullptr;
    g_dbIterator = nullptr;
  }
  ~DbWalkStatics() {
    delete g_dbIterator;
    delete g_dbIndex;
    g_dbIterator = nullptr;
    g_dbIndex = nullptr;
  }
};

// The KeyIterators of the key walks, restarted with MODE_FIRST by every walk.
alignas(8) thread_local std::uint8_t g_dbsCursor[TMS_KEY_CURSOR];
alignas(8) thread_local std::uint8_t g_systemDbsCursor[TMS_KEY_CURSOR];
alignas(8) thread_local std::uint8_t g_systemFcsCursor[TMS_KEY_CURSOR];
alignas(8) thread_local std::uint8_t g_userFcsCursor[TMS_KEY_CURSOR];

// Where a DB walk records its failures: the twin uses its own locations.
struct DbWalkLocs {
  std::uint16_t dbRead, configObject, block, typeMapping, badConfigKind;  // collecting
  std::uint16_t duplicate, noMemory, nullHolder, insertOther;
  std::uint16_t firstMemory, firstNull, firstOther, nextMemory, nextNull, nextOther;  // delivering
  std::uint16_t currentMemory, currentNull, currentOther;
  std::uint16_t reportRead, reportConfig, reportParent, reportBody, reportBlock, reportMapping, reportOwner,
      reportConfigKind;
};
constexpr DbWalkLocs kAllLocs{5, 6, 7, 8, 9, 11, 12, 13, 14, 17, 18, 19, 20, 21, 22,
                              23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33};
constexpr DbWalkLocs kAlteredLocs{5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20,
                                  21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

std::uint64_t programOf(Call& c, std::uint64_t cpu, std::uint64_t* program) {
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, program); failed(r)) return c.callee(r, 3);
  if (kindOf(*program) != OK_PROGRAM) return c.fail(RES_DB_INCONSISTENT, 4);
  return 0;
}

// The callback's answer: 0 goes on, 1 stops, 2 aborts, others are bad.
std::uint64_t answerOf(Call& c, std::int32_t answer, std::uint16_t stopAt) {
  if (answer == 1) return c.fail(RES_STOPPED, stopAt);
  if (answer == 2) return c.fail(RES_ABORTED, stopAt + 1);
  return c.fail(RES_INVALID_VALUE, stopAt + 2);
}

// The configuration object of a generated block (0 when the server names
// none).
std::uint64_t configObjectOf(std::uint16_t t, std::uint64_t block, std::uint64_t* object) {
  *object = 0;
  std::uint64_t r = srv_ConfigObjectIdGet(t, block, object);
  if (errorId(r) == SRV_NOT_FOUND) {
    *object = 0;
    return 0;
  }
  return r;
}

// Sorts one instance DB (its configuration object is a block or an SFC chart
// body): its group, and whether the selectors take it.
std::uint64_t instanceGroup(Call& c, std::uint64_t db, const DbWalkLocs& at, std::int32_t selectorA,
                            std::int32_t selectorB, std::uint16_t* group, bool* take) {
  std::uint64_t config = 0;
  if (std::uint64_t r = configObjectOf(c.t(), db, &config); failed(r)) return c.callee(r, at.configObject);
  bool marked = false;  // an instance DB of a block whose type's mapping names an object at +64
  switch (kindOf(config)) {
    case OK_BLOCK: {
      const void* b = nullptr;
      if (std::uint64_t r = recordRead(c.t(), config, OK_BLOCK, rec::block::blockTypeId.end(), &b); failed(r))
        return c.callee(r, at.block);
      const SrvMappingResults* m = nullptr;
      if (std::uint64_t r = gen::typeMappingGet(c.t(), rec::block::blockTypeId.get(b), &m); failed(r))
        return c.callee(r, at.typeMapping);
      *group = m->part.blockType.resourceNumber;
      marked = m->part.blockType.objectId64 != 0;
      break;
    }
    case OK_SFC_BODY: *group = kSfcChartGroup; break;
    default: return c.fail(RES_INVALID_VALUE, at.badConfigKind);
  }
  *take = (selectorA && selectorB) || (selectorA ? marked : !marked);
  return 0;
}

std::uint64_t insertDb(Call& c, const DbWalkLocs& at, std::uint16_t group, std::uint16_t number, std::uint64_t db) {
  std::int32_t existed = 0;
  int r = OrderedIndex32::Insert(g_dbIndex, (std::uint32_t{group} << 16) | number, db, &existed);
  if (r == 1) return c.fail(RES_NO_MEMORY, at.noMemory);
  if (r == 3) return c.fail(RES_INVALID_VALUE, at.nullHolder);
  if (r != 0) return c.fail(RES_INVALID_VALUE, at.insertOther);
  if (existed) return c.fail(RES_INVALID_VALUE, at.duplicate);
  return 0;
}

// Collects every DB of the program's DB keys that passes the chain and
// deletion filter.
std::uint64_t collectAll(Call& c, std::uint64_t program, std::int32_t selectorA, std::int32_t selectorB) {
  const DbWalkLocs& at = kAllLocs;
  std::memset(g_dbsCursor, 0, sizeof g_dbsCursor);
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t db = 0;
    std::uint64_t r = tms_KeyNextWithFilter(c.t(), mode, program, KK_Y5_DB, "", srv_FilterY5ChainDbsAndDeletedY5Dbs,
                                            g_dbsCursor, nullptr, &db);
    std::uint32_t e = errorId(r);
    if (e == kKeyEnd) return 0;
    if (e != kKeyItem && e != kKeyLast) return c.callee(r, 16);
    // The next steps' filter reads each DB's record, and an instance DB's
    // step the type of the block it is configured from: asked of the store
    // ahead, while this DB is sorted in.
    if (e == kKeyItem)
      tms_KeyWalkAheadUp(program, KK_Y5_DB, db, rec::y5_db::dbKind.off, LK_RESOURCE_OWNER,
                         rec::block::blockTypeId.off, rec::block::blockTypeId.end());
    if (kindOf(db) != OK_Y5_DB) return c.fail(RES_INVALID_VALUE, 15);
    const void* d = nullptr;
    if (std::uint64_t w = recordRead(c.t(), db, OK_Y5_DB, rec::y5_db::kSize, &d); failed(w))
      return c.callee(w, at.dbRead);
    std::uint8_t dbKind = rec::y5_db::dbKind.get(d);
    std::uint16_t number = rec::y5_db::number.get(d);
    std::uint16_t group = kOtherGroup;
    bool take = true;
    if (dbKind == 0) {
      if (std::uint64_t w = instanceGroup(c, db, at, selectorA, selectorB, &group, &take)) return w;
    } else if (dbKind == 1 || dbKind == 3 || dbKind > 15) {
      return c.fail(RES_INVALID_VALUE, 10);
    } else {
      take = selectorB != 0;  // selector A alone takes only instance DBs
    }
    if (take)
      if (std::uint64_t w = insertDb(c, at, group, number, db)) return w;
    if (e == kKeyLast) return 0;
  }
}

// Collects the DBs among the blocks the difference compiler found altered.
std::uint64_t collectAltered(Call& c, std::int32_t selectorA, std::int32_t selectorB) {
  const DbWalkLocs& at = kAlteredLocs;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t db = 0;
    std::int32_t code = 0;
    std::uint16_t number = 0;
    std::uint64_t r = srv_AlteredY5BlockNext(c.t(), mode, &db, &code, &number);
    if (errorId(r) == kNoMoreAltered) return 0;
    if (failed(r)) return c.callee(r, 14);
    if (kindOf(db) != OK_Y5_DB) continue;
    const void* d = nullptr;
    if (std::uint64_t w = recordRead(c.t(), db, OK_Y5_DB, rec::y5_db::kSize, &d); failed(w))
      return c.callee(w, at.dbRead);
    std::uint16_t group = kOtherGroup;
    bool take = true;
    if (code == 2) {
      if (std::uint64_t w = instanceGroup(c, db, at, selectorA, selectorB, &group, &take)) return w;
    } else if (code == 3 || (code >= 40 && code <= 51)) {
      take = selectorB != 0;
    } else {
      continue;
    }
    if (take)
      if (std::uint64_t w = insertDb(c, at, group, number, db)) return w;
  }
}

// Fills the record of one DB for the callback.
std::uint64_t describeDb(Call& c, std::uint64_t db, const DbWalkLocs& at, OutY5DbInfo* out) {
  std::memset(out, 0, sizeof *out);
  if (kindOf(db) != OK_Y5_DB) return c.fail(RES_INVALID_VALUE, 38);
  const void* d = nullptr;
  if (std::uint64_t r = recordRead(c.t(), db, OK_Y5_DB, rec::y5_db::kSize, &d); failed(r))
    return c.callee(r, at.reportRead);
  std::uint8_t dbKind = rec::y5_db::dbKind.get(d);
  out->dbKind = dbKind;
  out->dbNumber = rec::y5_db::number.get(d);
  out->dbId = db;
  switch (dbKind) {
    case 0: {
      std::uint64_t config = 0;
      if (std::uint64_t r = configObjectOf(c.t(), db, &config); failed(r)) return c.callee(r, at.reportConfig);
      out->configObjectId = config;
      switch (kindOf(config)) {
        case OK_BLOCK: {
          std::uint16_t failedAt = 0;
          if (std::uint64_t r = gen::blockPathGet(c.t(), config, out->name, sizeof out->name, &failedAt,
                                                  {at.reportParent, at.reportBody, at.reportBlock});
              failed(r))
            return c.callee(r, failedAt);
          const void* b = nullptr;
          if (std::uint64_t r = recordRead(c.t(), config, OK_BLOCK, rec::block::blockTypeId.end(), &b); failed(r))
            return c.callee(r, at.reportBlock);
          const SrvMappingResults* m = nullptr;
          if (std::uint64_t r = gen::typeMappingGet(c.t(), rec::block::blockTypeId.get(b), &m); failed(r))
            return c.callee(r, at.reportMapping);
          out->ownerNumber = m->part.blockType.resourceNumber;
          std::uint16_t resourceKind = kindOf(m->mappedObjectId);
          if (resourceKind == OK_Y5_FB) out->ownerKind = 1;
          else if (resourceKind == OK_Y5_SFB) out->ownerKind = 3;
          else return c.fail(RES_INVALID_VALUE, at.reportOwner);
          return 0;
        }
        case OK_SFC_BODY:
          out->ownerNumber = kSfcChartGroup;
          out->ownerKind = 1;
          return 0;
        default: return c.fail(RES_INVALID_VALUE, at.reportConfigKind);
      }
    }
    case 2: {
      out->ownerNumber = rec::y5_db::elemDataType.get(d);
      out->ownerKind = rec::y5_db::ownerKind.get(d);
      std::uint64_t named = rec::y5_db::objectId.get(d);
      if (!named) return 0;
      namespace dno = rec::db_named_object;
      const void* n = nullptr;
      if (std::uint64_t r = tms_ObjectRead(c.t(), named, &n); failed(r)) return c.callee(r, 34);
      // A record too short to hold the redirection fields names no SFC type.
      if (!recordHolds(named, dno::kSize)) return 0;
      if (!dno::poolFlag.get(n) || dno::redirectId.get(n) != 0) return 0;
      std::uint64_t pool = 0;
      if (std::uint64_t r = srv_CorrespondingY5SfcTypePoolDbDetermine(c.t(), db, &pool); failed(r))
        return c.callee(r, 35);
      if (!pool || pool == db) return 0;
      const void* p = nullptr;
      if (std::uint64_t r = recordRead(c.t(), pool, OK_Y5_DB, rec::y5_db::kSize, &p); failed(r))
        return c.callee(r, 36);
      out->ownerKind = rec::y5_db::ownerKind.get(p);
      return 0;
    }
    case 9: out->ownerNumber = 12; out->ownerKind = 3; return 0;
    case 10: out->ownerNumber = 13; out->ownerKind = 3; return 0;
    case 11: out->ownerNumber = 244; out->ownerKind = 1; return 0;
    case 1:
    case 3: return c.fail(RES_INVALID_VALUE, 37);
    default:
      if (dbKind > 15) return c.fail(RES_INVALID_VALUE, 37);
      return 0;  // kinds 4..8 and 12..15: no owner
  }
}

// Hands the collected DBs to the callback in key order.
std::uint64_t deliver(Call& c, const DbWalkLocs& at, GenDbCallback callback) {
  g_dbIterator = new (std::nothrow) OrderedIndexIterator32(g_dbIndex);
  if (!g_dbIterator) return c.fail(RES_NO_MEMORY, at.firstMemory);
  // The DBs in the order they are handed over, read off the index once, so
  // that each step asks the store ahead for what the next steps describe
  // (the DB's record, the block it is configured from), and kept for the
  // element walks that follow them (dbHandedAfter). Only a hint: an index
  // that cannot be read ahead asks for nothing.
  std::vector<std::uint64_t>& order = gen::dbsHanded();
  order.clear();
  try {
    OrderedIndexIterator32 ahead(g_dbIndex);
    std::uint32_t key = 0;
    std::uint64_t db = 0;
    for (int r = ahead.First(); r == 0 && ahead.Current(&key, &db) == 0 && !ahead.AtEnd(); r = ahead.Next())
      order.push_back(db);
  } catch (const std::bad_alloc&) {
    order.clear();
  }
  std::size_t step = 0;
  for (bool first = true;; first = false) {
    int r = first ? g_dbIterator->First() : g_dbIterator->Next();
    if (r == 1) return c.fail(RES_NO_MEMORY, first ? at.firstMemory : at.nextMemory);
    if (r == 3) return c.fail(RES_INVALID_VALUE, first ? at.firstNull : at.nextNull);
    if (r != 0) return c.fail(RES_INVALID_VALUE, first ? at.firstOther : at.nextOther);
    std::uint32_t key = 0;
    std::uint64_t db = 0;
    r = g_dbIterator->Current(&key, &db);
    if (r == 1) return c.fail(RES_NO_MEMORY, at.currentMemory);
    if (r == 3) return c.fail(RES_INVALID_VALUE, at.currentNull);
    if (r != 0) return c.fail(RES_INVALID_VALUE, at.currentOther);
    if (g_dbIterator->AtEnd()) return 0;
    if (step + 1 < order.size() && order[step] == db) {
      const auto count = static_cast<std::uint32_t>(std::min<std::size_t>(3, order.size() - step - 1));
      tms_ObjectsWalkAhead(order.data() + step + 1, count, rec::y5_db::objectId.off, rec::y5_db::origin.end(),
                           LK_RESOURCE_OWNER, rec::block::name.off, rec::block::blockTypeId.end());
    }
    ++step;
    OutY5DbInfo info;
    if (std::uint64_t w = describeDb(c, db, at, &info)) return w;
    if (std::int32_t answer = callback(c.t(), &info)) return answerOf(c, answer, 39);
  }
}

std::uint64_t dbWalk(std::int32_t fid, std::uint64_t cpu, std::int32_t selectorA, std::int32_t selectorB,
                     GenDbCallback callback, std::uint16_t t, bool altered) {
  // A callback that starts a DB walk of its own would pull the running walk's
  // index away under it: refused before anything is touched.
  if (g_dbIndex || g_dbIterator) {
    Call c(fid, t, TM_WRITE, Via::Server);
    if (!c.begun()) return c.result();
    return c.fail(RES_INVALID_VALUE, 42);
  }
  DbWalkStatics statics;
  Call c(fid, t, TM_WRITE, Via::Server);
  if (!c.begun()) return c.result();
  std::uint64_t program = 0;
  if (std::uint64_t r = programOf(c, cpu, &program)) return r;
  if (!selectorA && !selectorB) return c.fail(RES_INVALID_VALUE, 40);
  if (!callback) return c.fail(RES_INVALID_VALUE, 43);
  g_dbIndex = new (std::nothrow) OrderedIndex32();
  if (!g_dbIndex) return c.fail(RES_NO_MEMORY, altered ? kAlteredLocs.noMemory : kAllLocs.noMemory);
  const DbWalkLocs& at = altered ? kAlteredLocs : kAllLocs;
  if (std::uint64_t r = altered ? collectAltered(c, selectorA, selectorB) : collectAll(c, program, selectorA, selectorB))
    return r;
  if (std::uint64_t r = deliver(c, at, callback)) return r;
  return c.end(RES_OK, 50);
}

// The number-area walks: the program's DB or FC keys through a server filter
// after the range was handed over.
template <typename Record>
std::uint64_t numberWalk(std::int32_t fid, std::uint64_t cpu, std::uint16_t first, std::uint16_t last,
                         std::int32_t (*callback)(std::uint16_t, const Record*), std::uint16_t t, bool dbs,
                         TmsFilter filter, std::uint8_t* cursor) {
  Call c(fid, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  std::uint64_t program = 0;
  if (std::uint64_t r = programOf(c, cpu, &program)) return r;
  if (!callback) return c.fail(RES_INVALID_VALUE, 14);
  std::uint64_t set = dbs ? srv_SetRangeOfY5DbNumbersForSelection(c.t(), first, last)
                          : srv_SetRangeOfY5FcNumbersForSelection(c.t(), first, last);
  if (failed(set)) return c.callee(set, 5);
  const std::uint16_t kind = dbs ? OK_Y5_DB : OK_Y5_FC;
  std::memset(cursor, 0, TMS_KEY_CURSOR);
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t id = 0;
    std::uint64_t r = tms_KeyNextWithFilter(c.t(), mode, program, dbs ? KK_Y5_DB : KK_Y5_FC, "", filter, cursor,
                                            nullptr, &id);
    std::uint32_t e = errorId(r);
    if (e == kKeyEnd) break;
    if (e != kKeyItem && e != kKeyLast) return c.callee(r, 12);
    if (kindOf(id) != kind) return c.fail(RES_INVALID_VALUE, 7);
    const void* rec = nullptr;
    std::int32_t answer = 0;
    if (dbs) {
      if (std::uint64_t w = recordRead(c.t(), id, OK_Y5_DB, rec::y5_db::kSize, &rec); failed(w))
        return c.callee(w, 6);
      OutY5DbNumber number{};
      number.dbKind = rec::y5_db::dbKind.get(rec);
      number.number = rec::y5_db::number.get(rec);
      answer = callback(c.t(), reinterpret_cast<const Record*>(&number));
    } else {
      if (std::uint64_t w = recordRead(c.t(), id, OK_Y5_FC, rec::y5_fc::kSize, &rec); failed(w))
        return c.callee(w, 6);
      std::uint16_t number = rec::y5_fc::number.get(rec);
      answer = callback(c.t(), reinterpret_cast<const Record*>(&number));
    }
    if (answer) return answerOf(c, answer, 9);
    c.record(RES_OK, 8);
    if (e == kKeyLast) break;
  }
  return c.end(RES_OK, 13);
}

}  // namespace

extern "C" {

TALVEX_API uint64_t gen_Y5DbsTravers(uint64_t cpu, int32_t selectorA, int32_t selectorB, GenDbCallback callback,
                                      uint16_t t) {
  return dbWalk(kDbsTravers, cpu, selectorA, selectorB, callback, t, false);
}

TALVEX_API uint64_t gen_Y5DifferenceDbCodeGenerator(uint64_t cpu, int32_t selectorA, int32_t selectorB,
                                                     GenDbCallback callback, uint16_t t) {
  return dbWalk(kDifferenceDbs, cpu, selectorA, selectorB, callback, t, true);
}

TALVEX_API uint64_t gen_Y5SystemDbsInUserAreaTravers(uint64_t cpu, uint16_t first, uint16_t last,
                                                      GenDbNumberCallback callback, uint16_t t) {
  return numberWalk<OutY5DbNumber>(kSystemDbsInUser, cpu, first, last, callback, t, true,
                                   srv_SelectSystemY5DbsInUserArea, g_systemDbsCursor);
}

TALVEX_API uint64_t gen_Y5SystemFcsInUserAreaTravers(uint64_t cpu, uint16_t first, uint16_t last,
                                                      GenFcNumberCallback callback, uint16_t t) {
  return numberWalk<uint16_t>(kSystemFcsInUser, cpu, first, last, callback, t, false,
                              srv_SelectSystemY5FcsInUserArea, g_systemFcsCursor);
}

TALVEX_API uint64_t gen_Y5UserFcsInSystemAreaTravers(uint64_t cpu, uint16_t first, uint16_t last,
                                                      GenFcNumberCallback callback, uint16_t t) {
  return numberWalk<uint16_t>(kUserFcsInSystem, cpu, first, last, callback, t, false,
                              srv_SelectUserY5FcsInSystemArea, g_userFcsCursor);
}

TALVEX_API uint64_t gen_Y5DifferencesCount(uint64_t cpu, int32_t* count, uint16_t t) {
  // Works only inside the caller's transaction (normally the run's): there is
  // no own transaction, so no call frame.
  const Serial serial;
  (void)cpu;
  std::uint64_t result = 0;
  auto at = [&](std::uint32_t code, std::uint16_t location) {
    rms_ResultSet(code, location, kDifferencesCount, &result);
    return result;
  };
  at(RES_OK, 0);
  if (count) *count = 0;
  if (t == 0xFFFF) return at(RES_INVALID_VALUE, 1);
  if (!count) return at(RES_INVALID_VALUE, 4);
  if (std::uint64_t r = srv_NumberAlteredY5BlocksGet(t, count); failed(r)) {
    *count = 0;
    result = r;
    return at(RES_CALLEE_FAILED, 2);
  }
  return at(RES_OK, 3);
}

}  // extern "C"

}  // namespace talvex::gen::db_walks
