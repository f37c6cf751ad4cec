// The blocks a Y5 program consists of as the generator finds them: the count
// of a full generation, blocks by code and number, the FB of an instance DB,
// the description of one DB, the system and user FCs split by the program's
// FC number area, the object a generated block was made for, the place of a
// named parameter and the types of a pool DB.
#include <talvex/gen_population.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <morrin.h>
#include <morrin/blocks/blocks.h>
#include <morrin/core/filters.h>
#include <morrin/params/para_info.h>
#include <morrin/charts/projects.h>
#include <morrin/blocks/types.h>
#include <morrin/core/versions.h>
#include <morrin/generation/y5.h>
#include <morrin/generation/y5_elements.h>
#include <morrin/generation/y5_fc_area.h>
#include <morrin/generation/y5_walks.h>
#include <quassel.h>
#include <records/block.h>
#include <records/db_named_object.h>
#include <records/para.h>
#include <records/para_type.h>
#include <records/y5_db.h>
#include <records/y5_db_elem.h>
#include <records/y5_fc.h>
#include <records/y5_fb.h>
#include <records/y5_mapping.h>
#include <records/y5_ob.h>

#include "dl_string.h"
#include "dots_representative.h"
#include "gen_calls.h"
#include "gen_program_scope.h"
#include "gen_walks.h"
#include "gl_error.h"

namespace talvex::gen::population {
namespace {

using gen::ContainerAt;
using gen::containerOf;
using gen::kContainerAt;
using gen::programOf;

// Each id goes to the Call constructor of exactly one exported function at the end of the file.
// The small numbers passed to c.fail, c.callee and c.end then tell which step of that function
// produced the result, so they must stay distinct enough to locate a failure.
constexpr std::int32_t kObjectsCount = 0x20064, kBlockIdGet = 0x203F2, kFbOfInstanceDbGet = 0x202BC,
                       kDbInfoGet = 0x200DC, kSystemFcMaxGet = 0x201A4, kSystemFcsGet = 0x2019A, kUserFcsGet = 0x20258,
                       kConfigObjectIdGet = 0x20DAC, kParaOffsetGet = 0x2039A, kParaTypeIdForPoolDbGet = 0x2045B,
                       kDataTypeIdForPoolDbGet = 0x2045C, kOBsGet = 0x20334, kMappingObjectsGet = 0x20C8A,
                       kBlocksGet = 0x20410;

// The position shared by refusals of what the caller passed: null pointers, a mode other than
// first or next, a parameter name that is too long, and MODE_NEXT on a walk that was not started.
constexpr std::uint16_t kBadArgumentAt = 90;
constexpr std::uint32_t kNone = SRV_NOT_FOUND;  // 21: no such block, DB, FB or parameter
constexpr std::uint16_t kSfcChartGroup = 300;   // owner number of the DBs of SFC charts
constexpr std::size_t kParaNameText = 257;      // the server's text of a parameter name

// The object kind of a Y5BlockTypeCode (0 for a code outside 0..5).
std::uint16_t blockKindOf(std::int32_t code) {
  // The order of the table is the meaning of the code: 0 gives OK_Y5_DB, 2 gives OK_Y5_FC and 5
  // gives OK_Y5_OB, while -1 and 6 fail the range test and give 0. An entry inserted in the middle
  // would shift the codes after it.
  static constexpr std::uint16_t kinds[] = {OK_Y5_DB, OK_Y5_FB, OK_Y5_FC, OK_Y5_SFB, OK_Y5_SFC, OK_Y5_OB};
  return code >= 0 && code <= 5 ? kinds[code] : 0;
}

// The number accessors read different members of r.part and do not check which one applies. The
// caller has to pick by the kind of object it asked about, as paraOffset does with
// instanceDbNumber for a block and sfcBodyNumberA for an SFC body.
struct Mapping {
  SrvMappingResults r = {};
  std::int32_t mapped() const { return r.mapped; }
  std::uint64_t mappedObjectId() const { return r.mappedObjectId; }
  std::uint16_t instanceDbNumber() const { return r.part.instance.instanceDbNumber; }
  std::uint16_t resourceNumber() const { return r.part.common.resourceNumber; }
  std::uint16_t sfcBodyNumberA() const { return r.part.sfcBody.numberA; }
};

// Like the other helpers that take the Call, it returns 0 to go on and otherwise a finished
// result, which the caller must return unchanged. The caller supplies the position because the
// same lookup is made at several steps.
std::uint64_t mappingOf(Call& c, std::uint64_t object, Mapping* m, std::uint16_t at) {
  if (std::uint64_t r = srv_MappingResultsGet(c.t(), object, &m->r, 0); failed(r)) return c.callee(r, at);
  return 0;
}

// The block of a kind and number in the container's program (0: none).
std::uint64_t blockOf(Call& c, std::uint64_t container, std::uint16_t kind, std::uint16_t number,
                      std::uint64_t* block, std::uint16_t failAt) {
  // Whether a missing block is an error is left to the caller. fbOfInstanceDb and gen_Y5BlockIdGet
  // turn a zero id into kNone, whereas dbInfo reports it as a successful answer with DB kind 3.
  if (std::uint64_t r = srv_Y5BlockIdGet(c.t(), kind, number, container, block); failed(r))
    return c.callee(r, failAt);
  return 0;
}

// The configuration object of a generated block (0 when the server names
// none).
std::uint64_t configObjectOf(std::uint16_t t, std::uint64_t block, std::uint64_t* object) {
  *object = 0;
  // The result is returned raw and not through Call::callee, so each caller can attach its own
  // position. Only SRV_NOT_FOUND becomes success with a zero id; callers therefore need both
  // checks, first for failure and then for zero.
  std::uint64_t r = srv_ConfigObjectIdGet(t, block, object);
  if (errorId(r) == SRV_NOT_FOUND) {
    *object = 0;
    return 0;
  }
  return r;
}

// The count is the number of run sequence objects plus the number of DBs the filter lets through:
// 12 objects and 3 DBs give 15. A selector other than 0 or 1 ends with RES_OK before anything is
// counted and leaves *count as the caller had it.
std::uint64_t objectsCount(Call& c, std::uint64_t cpu, std::int32_t selector, std::int32_t* count) {
  std::uint64_t program = 0;
  if (std::uint64_t r = programOf(c, cpu, &program)) return r;
  if (selector != 0 && selector != 1) return c.end(RES_OK, 7);
  std::int32_t n = 0;
  if (std::uint64_t r = gen::gen_RunSeqObjectsCount(c.t(), program, &n); failed(r)) return c.callee(r, 5);
  *count = n;
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  std::int32_t dbs = 0;
  // TMS_KEY_ITEM and TMS_KEY_LAST both carry a DB, TMS_KEY_END carries none. That is why END is
  // tested before the increment and LAST after it: three DBs reported as ITEM, ITEM, LAST count as
  // 3.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t db = 0;
    std::uint64_t r = tms_KeyNextWithFilter(c.t(), mode, program, KK_Y5_DB, "", srv_FilterY5ChainDbsAndDeletedY5Dbs,
                                            cursor, nullptr, &db);
    const std::uint32_t e = errorId(r);
    if (e == TMS_KEY_END) break;
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return c.callee(r, 6);
    ++dbs;
    if (e == TMS_KEY_LAST) break;
  }
  *count = n + dbs;
  return c.end(RES_OK, 7);
}

// The way leads from the DB to the block it was generated for, on to that block's type, and from
// the type's mapping results to the FB. The DB is given either by id or, when db is 0, by its
// number in the container of the object; object and number are not looked at when an id is given.
std::uint64_t fbOfInstanceDb(Call& c, std::uint64_t db, std::uint64_t object, std::uint16_t number,
                             std::uint64_t* fb, std::uint16_t* fbNumber) {
  const std::uint16_t t = c.t();
  if (!db) {
    if (kindOf(object) == OK_NONE) return c.fail(RES_WRONG_KIND, 2);
    std::uint64_t container = 0;
    // The four positions are handed over explicitly because the default ones in kContainerAt would
    // overlap with those used further down in this function.
    if (std::uint64_t r = containerOf(c, object, ContainerAt{3, 4, 5, 6}, &container)) return r;
    if (std::uint64_t r = blockOf(c, container, OK_Y5_DB, number, &db, 8)) return r;
    if (!db) return c.fail(kNone, 7);
  } else if (kindOf(db) != OK_Y5_DB) {
    return c.fail(RES_WRONG_KIND, 9);
  }
  const void* d = nullptr;
  if (std::uint64_t r = recordRead(t, db, OK_Y5_DB, rec::y5_db::kSize, &d); failed(r)) return c.callee(r, 10);
  // Only a DB of kind 0 that is not marked deleted can have an FB. Other DBs end with kNone, and
  // the two outputs keep the zeros the exported function wrote.
  if (rec::y5_db::dbKind.get(d) != 0 || rec::y5_db::origin.get(d) == SRV_Y5_ORIGIN_DELETED)
    return c.end(kNone, 17);
  std::uint64_t config = 0;
  if (std::uint64_t r = configObjectOf(t, db, &config); failed(r)) return c.callee(r, 11);
  if (!config) return c.fail(kNone, 15);
  if (kindOf(config) != OK_BLOCK) return c.fail(RES_INVALID_VALUE, 14);
  const void* b = nullptr;
  if (std::uint64_t r = recordRead(t, config, OK_BLOCK, rec::block::blockTypeId.end(), &b); failed(r))
    return c.callee(r, 12);
  Mapping m;
  // The mapping is asked for the block type, not for the block itself: the type's mapping names
  // the FB, the block's own mapping names the instance DB, which is what paraOffset reads.
  if (std::uint64_t r = mappingOf(c, rec::block::blockTypeId.get(b), &m, 13)) return r;
  *fbNumber = m.resourceNumber();
  *fb = m.mappedObjectId();
  return c.end(RES_OK, 16);
}

// The owner fields of a DB by its kind.
std::uint64_t describeDb(Call& c, std::uint64_t db, const void* d, OutY5DbInfo* out) {
  const std::uint16_t t = c.t();
  switch (rec::y5_db::dbKind.get(d)) {
    // Kind 0 is a DB generated for a configuration object, so its owner is found through that
    // object. Fields not set on a path stay zero, because gen_Y5DbInfoGet clears the whole
    // structure first.
    case 0: {
      std::uint64_t config = 0;
      if (std::uint64_t r = configObjectOf(t, db, &config); failed(r)) return c.callee(r, 10);
      out->configObjectId = config;
      // A DB the program declares for itself (a dependency on loading) has
      // no configuration object and so no owner.
      if (!config) return 0;
      switch (kindOf(config)) {
        case OK_BLOCK: {
          std::uint16_t failedAt = 0;
          // The three numbers in braces are the positions blockPathGet may report through
          // failedAt, so that a failure inside it is still told apart from the record read that
          // follows.
          if (std::uint64_t r = gen::blockPathGet(t, config, out->name, sizeof out->name, &failedAt, {11, 12, 13});
              failed(r))
            return c.callee(r, failedAt);
          const void* b = nullptr;
          if (std::uint64_t r = recordRead(t, config, OK_BLOCK, rec::block::blockTypeId.end(), &b); failed(r))
            return c.callee(r, 13);
          Mapping m;
          if (std::uint64_t r = mappingOf(c, rec::block::blockTypeId.get(b), &m, 14)) return r;
          out->ownerNumber = m.resourceNumber();
          // The owner kind uses the same numbering as the table in blockKindOf: 1 for an FB and 3
          // for an SFB. A block type mapped to anything else is refused, since no owner kind
          // exists for it here.
          const std::uint16_t resourceKind = kindOf(m.mappedObjectId());
          if (resourceKind == OK_Y5_FB) out->ownerKind = 1;
          else if (resourceKind == OK_Y5_SFB) out->ownerKind = 3;
          else return c.fail(RES_INVALID_VALUE, 15);
          return 0;
        }
        // DBs of SFC charts have no block type to look up. They get the fixed owner number 300 and
        // the FB owner kind 1, and no name is filled in.
        case OK_SFC_BODY:
          out->ownerNumber = kSfcChartGroup;
          out->ownerKind = 1;
          return 0;
        default:
          return c.fail(RES_INVALID_VALUE, 16);
      }
    }
    // For this kind the caller gets only the DB's kind, number and id; the owner fields remain
    // zero.
    case 1:
      return 0;
    // For kind 2 the owner comes from the DB's own record, the number from elemDataType. The owner
    // kind may still be replaced below by that of another pool DB, which happens only when the
    // named object has its pool flag set and no redirect id.
    case 2: {
      out->ownerNumber = rec::y5_db::elemDataType.get(d);
      out->ownerKind = rec::y5_db::ownerKind.get(d);
      const std::uint64_t named = rec::y5_db::objectId.get(d);
      if (!named) return 0;
      namespace dno = rec::db_named_object;
      const void* n = nullptr;
      // This read checks neither kind nor length, unlike recordRead, so recordHolds has to confirm
      // the size before poolFlag and redirectId are touched.
      if (std::uint64_t r = tms_ObjectRead(t, named, &n); failed(r)) return c.callee(r, 17);
      // A record too short to hold the redirection fields names no SFC type.
      if (!recordHolds(named, dno::kSize)) return 0;
      if (!dno::poolFlag.get(n) || dno::redirectId.get(n) != 0) return 0;
      std::uint64_t pool = 0;
      if (std::uint64_t r = srv_CorrespondingY5SfcTypePoolDbDetermine(t, db, &pool); failed(r))
        return c.callee(r, 18);
      // Without a corresponding pool DB, or when the DB corresponds to itself, the owner kind
      // taken from its own record stands.
      if (!pool || pool == db) return 0;
      const void* p = nullptr;
      if (std::uint64_t r = recordRead(t, pool, OK_Y5_DB, rec::y5_db::kSize, &p); failed(r)) return c.callee(r, 19);
      out->ownerKind = rec::y5_db::ownerKind.get(p);
      return 0;
    }
    default:
      return c.fail(RES_INVALID_VALUE, 20);
  }
}

// The reference is both input and output. A nonzero id decides alone and code and number are
// ignored; with id 0 the code must be Y5_BLOCK_DB, the DB is looked up by number, and the id found
// is written back. The object must lead to a container in either case, as that is resolved first.
std::uint64_t dbInfo(Call& c, std::uint64_t object, Y5BlockRef* ref, OutY5DbInfo* out) {
  std::uint64_t container = 0;
  if (std::uint64_t r = containerOf(c, object, kContainerAt, &container)) return r;
  std::uint64_t db = ref->id;
  if (!db) {
    if (ref->code != Y5_BLOCK_DB) return c.fail(RES_WRONG_KIND, 7);
    if (std::uint64_t r = blockOf(c, container, OK_Y5_DB, ref->number, &db, 6)) return r;
    ref->id = db;
    // A number not in use is an answer, not an error: the call ends with RES_OK, DB kind 3, the
    // requested number and id 0. Callers that need an existing DB must test the kind or the id.
    if (!db) {
      out->dbKind = 3;
      out->dbNumber = ref->number;
      out->dbId = 0;
      return c.end(RES_OK, 21);
    }
  } else if (kindOf(db) != OK_Y5_DB) {
    return c.fail(RES_WRONG_KIND, 8);
  }
  const void* d = nullptr;
  if (std::uint64_t r = recordRead(c.t(), db, OK_Y5_DB, rec::y5_db::kSize, &d); failed(r)) return c.callee(r, 9);
  out->dbKind = rec::y5_db::dbKind.get(d);
  out->dbNumber = rec::y5_db::number.get(d);
  out->dbId = db;
  if (std::uint64_t r = describeDb(c, db, d, out)) return r;
  return c.end(RES_OK, 21);
}

// Hands the program's FC number area to the server as the range of the next
// FC selection.
std::uint64_t fcAreaSet(Call& c, std::uint64_t program) {
  // The area lies in the mapping results record of the program, so two steps are needed: the
  // program's mapping gives the id of that record, and the record gives fcLow and fcHigh. The FC
  // filters receive no range as an argument, so this has to run before the first step of an FC
  // walk.
  Mapping m;
  if (std::uint64_t r = mappingOf(c, program, &m, 5)) return r;
  const void* mr = nullptr;
  if (std::uint64_t r = recordRead(c.t(), m.mappedObjectId(), OK_Y5_MAPPING_RESULTS, rec::y5_mapping::fcHigh.end(),
                                   &mr);
      failed(r))
    return c.callee(r, 6);
  if (std::uint64_t r = srv_SetRangeOfY5FcNumbersForSelection(c.t(), rec::y5_mapping::fcLow.get(mr),
                                                             rec::y5_mapping::fcHigh.get(mr));
      failed(r))
    return c.callee(r, 7);
  return 0;
}

// An FC the walk delivered into the reference.
std::uint64_t takeFc(Call& c, std::uint64_t fc, Y5BlockRef* ref) {
  // The reference is filled only after the kind check and the read have both succeeded, so a
  // failure never leaves a half-written reference.
  if (kindOf(fc) != OK_Y5_FC) return c.fail(RES_INVALID_VALUE, 9);
  const void* f = nullptr;
  if (std::uint64_t r = recordRead(c.t(), fc, OK_Y5_FC, rec::y5_fc::number.end(), &f); failed(r))
    return c.callee(r, 8);
  ref->code = Y5_BLOCK_FC;
  ref->number = rec::y5_fc::number.get(f);
  ref->id = fc;
  return 0;
}

// The answer is simply the last FC the filtered walk delivers. It is the one with the highest
// number only as long as the keys of KK_Y5_FC run in ascending number order.
std::uint64_t systemFcMax(Call& c, std::uint64_t cpu, Y5BlockRef* ref) {
  std::uint64_t program = 0;
  if (std::uint64_t r = programOf(c, cpu, &program)) return r;
  if (std::uint64_t r = fcAreaSet(c, program)) return r;
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t fc = 0;
    std::uint64_t r =
        tms_KeyNextWithFilter(c.t(), mode, program, KK_Y5_FC, "", srv_SelectSystemY5Fcs, cursor, nullptr, &fc);
    const std::uint32_t e = errorId(r);
    // Here no FC is at hand, so the reference stays zeroed and the call still ends with RES_OK. A
    // caller recognises a program without system FCs by the zero id.
    if (e == TMS_KEY_END) break;
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return c.callee(r, 10);
    if (e == TMS_KEY_LAST) {
      if (std::uint64_t w = takeFc(c, fc, ref)) return w;
      break;
    }
  }
  return c.end(RES_OK, 11);
}

// The started flag separates a position that a first step has set up from the all-zero initial
// state, which must not be handed to a MODE_NEXT step.
struct KeyCursor {
  bool started = false;
  alignas(8) std::uint8_t bytes[TMS_KEY_CURSOR] = {};
};
// The system and the user walk have separate positions, so one thread can alternate between them.
// Each thread holds one walk of each sort: a new MODE_FIRST drops the old position, and the
// following steps must come from the thread that made the first.
alignas(8) thread_local KeyCursor g_systemFcs, g_userFcs;

// One call makes one step and reports how the walk stands. With two matching FCs the first call
// gives RES_OK and the second RES_LAST_DEPENDENCY, both with an FC in the reference; with no
// matching FC the first call gives RES_NO_DEPENDENCY.
std::uint64_t fcs(Call& c, std::int32_t mode, std::uint64_t cpu, Y5BlockRef* ref, TmsFilter filter,
                  KeyCursor& cursor) {
  std::uint64_t program = 0;
  if (std::uint64_t r = programOf(c, cpu, &program)) return r;
  if (mode == MODE_FIRST) {
    // The position is reset before the area is set and marked started only afterwards. If
    // fcAreaSet fails, a following MODE_NEXT is refused and does not continue an earlier walk.
    cursor = KeyCursor{};
    if (std::uint64_t r = fcAreaSet(c, program)) return r;
    cursor.started = true;
  } else if (!cursor.started) {
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  }
  std::uint64_t fc = 0;
  std::uint64_t r = tms_KeyNextWithFilter(c.t(), mode, program, KK_Y5_FC, "", filter, cursor.bytes, nullptr, &fc);
  const std::uint32_t e = errorId(r);
  if (e == TMS_KEY_END) return c.end(RES_NO_DEPENDENCY, 11);
  if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return c.callee(r, 12);
  if (std::uint64_t w = takeFc(c, fc, ref)) return w;
  return c.end(e == TMS_KEY_LAST ? RES_LAST_DEPENDENCY : RES_OK, 10);
}

std::uint64_t configObjectId(Call& c, std::uint64_t object, std::uint64_t* out) {
  const std::uint16_t kind = kindOf(object);
  // The test is on the numeric value of the object kind: 42 and 52 are accepted, 41 and 53 end
  // with RES_WRONG_KIND.
  if (kind < 42 || kind > 52) return c.fail(RES_WRONG_KIND, 2);
  std::uint64_t config = 0;
  // In contrast to configObjectOf, SRV_NOT_FOUND is not turned into a zero id here but goes the
  // same way as other results of the server.
  if (std::uint64_t r = srv_ConfigObjectIdGet(c.t(), object, &config); failed(r)) return c.callee(r, 3);
  // For these three kinds the caller gets the id that srv_ReplicationIdGet returns in place of the
  // one found. *out is written only after this step, so a failure leaves it at zero.
  if (isAnyOf(kindOf(config), {OK_JIX_BODY, OK_SFC_BODY, OK_PROGRAM}))
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), config, &config); failed(r)) return c.callee(r, 4);
  *out = config;
  return c.end(RES_OK, 5);
}

// The object is reduced to a block type, a block or an SFC body, the parameter is looked up in it
// by name, and the server then gives the place of that parameter.
std::uint64_t paraOffset(Call& c, std::uint64_t object, const char* name, std::uint16_t* dbNumber,
                         std::int32_t* dataType, std::uint8_t* size, std::uint16_t* byteOffset, std::uint8_t* bit) {
  const std::uint16_t t = c.t();
  // The name goes into the server's 257-byte text: a longer one is refused
  // before anything is asked.
  if (strnlen(name, kParaNameText) >= kParaNameText) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  char text[kParaNameText] = {};
  // After the length check the name has at most 256 characters, so in the zero-filled 257 bytes at
  // least one terminator remains.
  std::memcpy(text, name, std::strlen(name));
  // The chart is replaced before the switch, so it is the kind of the replacement that decides
  // whether the call goes on. A chart is therefore not accepted as such below.
  if (kindOf(object) == OK_CHART)
    if (std::uint64_t r = srv_ReplicationIdGet(t, object, &object); failed(r)) return c.callee(r, 2);
  switch (kindOf(object)) {
    // A block type has parameters and offsets but no DB of its own, so the DB number stays 0. A
    // block or SFC body that is not mapped yet also keeps 0, and its offsets are still delivered.
    case OK_BLOCK_TYPE:
      break;
    case OK_BLOCK:
    case OK_SFC_BODY: {
      Mapping m;
      if (std::uint64_t r = mappingOf(c, object, &m, 3)) return r;
      if (m.mapped()) *dbNumber = kindOf(object) == OK_BLOCK ? m.instanceDbNumber() : m.sfcBodyNumberA();
      break;
    }
    default:
      return c.fail(RES_WRONG_KIND, 5);
  }
  std::uint64_t para = 0;
  std::uint64_t r = srv_ParaIdGet(t, text, object, 0, &para);
  if (errorId(r) == SRV_NOT_FOUND) return c.fail(kNone, 6);
  if (failed(r)) return c.callee(r, 7);
  // The server writes a 16-bit size while the caller's variable has one byte, so the value is
  // received here and only its low byte is passed on.
  std::uint16_t wideSize = 0;
  if (std::uint64_t w = srv_Y5ParaOffsetGet(t, para, dataType, &wideSize, byteOffset, bit); failed(w))
    return c.callee(w, 8);
  *size = static_cast<std::uint8_t>(wideSize & 0xFF);
  return c.end(RES_OK, 9);
}

// A pool DB (DB kind 2) of the id's record.
std::uint64_t poolDb(Call& c, std::uint64_t db, const void** d) {
  // The kind of the id is checked before the record is read, and the DB kind after it. On success
  // *d points to the DB's record, from which both callers go on to read.
  if (kindOf(db) != OK_Y5_DB) return c.fail(RES_NOT_BLOCK, 5);
  if (std::uint64_t r = recordRead(c.t(), db, OK_Y5_DB, rec::y5_db::kSize, d); failed(r)) return c.callee(r, 3);
  if (rec::y5_db::dbKind.get(*d) != 2) return c.fail(RES_INVALID_VALUE, 4);
  return 0;
}

// Goes through the elements of the DB in key order and returns the parameter type of the first one
// that has a configuration object. Elements that are not occupied or have none are passed over.
std::uint64_t paraTypeForPoolDb(Call& c, std::uint64_t db, std::uint64_t* paraType) {
  const std::uint16_t t = c.t();
  const void* d = nullptr;
  if (std::uint64_t r = poolDb(c, db, &d)) return r;
  // The elements are keyed under the program by their DB's number.
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ResrcIdFromNeighbourIdGet(t, db, &program); failed(r)) return c.callee(r, 26);
  char key[SRV_Y5_NUMBER_KEY_SIZE];
  srv_Y5NumberKeyText(rec::y5_db::number.get(d), key);
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  char keyOut[TMS_KEY_MAX + 1] = {};
  // The key is compared on each step because the program's elements share one key kind and only
  // the DB number in the key separates them. For DB 7, the first element keyed under DB 8 ends the
  // search.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t element = 0;
    std::uint64_t r = tms_KeyNext(t, mode, program, KK_Y5_DB_ELEMENT, key, cursor, keyOut, &element);
    std::uint32_t e = errorId(r);
    // The walk goes on into the elements of later DBs: those end it too.
    if (e == TMS_KEY_END || ((e == TMS_KEY_ITEM || e == TMS_KEY_LAST) && std::strcmp(keyOut, key) != 0))
      return c.end(TMS_KEY_END, 27);
    // No entry of the DB's number at all: a DB without elements.
    if (e == TMS_KEY_NOT_FOUND && mode == MODE_FIRST) return c.end(TMS_KEY_END, 27);
    // After a successful first step the position must still exist, so a later TMS_KEY_NOT_FOUND is
    // reported as an invalid value and not as the end of the elements.
    if (e == TMS_KEY_NOT_FOUND) return c.fail(RES_INVALID_VALUE, 25);
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return c.callee(r, 26);
    const void* el = nullptr;
    if (std::uint64_t w = recordRead(t, element, OK_Y5_DB_ELEMENT, rec::y5_db_elem::occupied.end(), &el); failed(w))
      return c.callee(w, 10);
    std::uint64_t config = 0;
    if (rec::y5_db_elem::occupied.get(el))
      if (std::uint64_t w = configObjectOf(t, element, &config); failed(w)) return c.callee(w, 15);
    if (config) {
      // An element made for a connection has no type itself, so the parameter at its sink is taken
      // instead. TMS_INVERSE_NONE passes this check; the test for OK_PARA that follows decides
      // what is accepted.
      if (kindOf(config) == OK_IK_CONNECTION) {
        std::uint64_t sink = 0;
        std::uint64_t w = tms_InverseLinkGet(t, ILK_CONNECTION_SINK, config, &sink);
        if (failed(w) && errorId(w) != TMS_INVERSE_NONE) return c.callee(w, 16);
        config = sink;
      }
      if (kindOf(config) != OK_PARA) return c.fail(RES_NOT_PARA, 17);
      const void* p = nullptr;
      if (std::uint64_t w = recordRead(t, config, OK_PARA, rec::para::paraTypeId.end(), &p); failed(w))
        return c.callee(w, 18);
      const std::uint64_t type = rec::para::paraTypeId.get(p);
      const void* pt = nullptr;
      // Nothing is taken from this record. The read makes sure that the id names a readable
      // parameter type before it is handed to the caller.
      if (std::uint64_t w = recordRead(t, type, OK_PARA_TYPE, 0, &pt); failed(w)) return c.callee(w, 20);
      *paraType = type;
      return c.end(RES_OK, 30);
    }
    // RES_OK at this point does not mean that a type was found: *paraType still holds the 0 set at
    // the start, so callers must look at the id as well.
    if (e == TMS_KEY_LAST) return c.end(RES_OK, 28);
  }
}

struct LinkCursor {
  bool started = false;
  alignas(8) std::uint8_t bytes[16] = {};
};
// The position of the OB walk is kept per thread under the same rules as those of the FC walks,
// but it belongs to a link walk and so has its own, 16-byte layout.
alignas(8) thread_local LinkCursor g_obs;

// OBs are not searched by key. The walk goes over the tasks linked to the program in the run
// sequence, leaving out what srv_FilterVirtualObjects filters, and takes the OB from each task's
// mapping; the order of the OBs is thus that of the tasks.
std::uint64_t obs(Call& c, std::int32_t mode, std::uint64_t cpu, Y5BlockRef* ref) {
  const std::uint16_t t = c.t();
  std::uint64_t program = 0;
  if (std::uint64_t r = programOf(c, cpu, &program)) return r;
  if (mode == MODE_FIRST) {
    g_obs = LinkCursor{};
    g_obs.started = true;
  } else if (!g_obs.started) {
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  }
  std::uint64_t task = 0;
  std::uint64_t r =
      tms_PcLinkNextWithFilter(t, mode, LK_RUN_SEQ, program, srv_FilterVirtualObjects, g_obs.bytes, &task);
  const std::uint32_t e = errorId(r);
  // Both codes mean that no task is left to deliver. They must be caught before the isChild test,
  // which would otherwise report them as a failure of the link walk.
  if (e == TMS_LINK_NONE || e == TMS_LINK_END_FILTERED) return c.end(RES_NO_DEPENDENCY, 9);
  if (!gen::isChild(e)) return c.callee(r, 10);
  Mapping m;
  if (std::uint64_t w = mappingOf(c, task, &m, 5)) return w;
  const std::uint64_t ob = m.mappedObjectId();
  if (kindOf(ob) != OK_Y5_OB) return c.fail(RES_INVALID_VALUE, 7);
  const void* o = nullptr;
  if (std::uint64_t w = recordRead(t, ob, OK_Y5_OB, rec::y5_ob::number.end(), &o); failed(w)) return c.callee(w, 6);
  ref->code = Y5_BLOCK_OB;
  ref->number = rec::y5_ob::number.get(o);
  ref->id = ob;
  return c.end(e == TMS_LINK_LAST ? RES_LAST_DEPENDENCY : RES_OK, 8);
}

// The walk of gen_Y5BlocksGet: its key kind (0 while none was chosen) and
// position.
struct BlockWalk {
  std::uint16_t keyKind = 0;
  alignas(8) std::uint8_t cursor[TMS_KEY_CURSOR] = {};
};
// Besides blocks(), gen_Y5BlocksGet reads the key kind to decide whether null pointers matter. As
// with the other walks, all steps must come from one thread.
alignas(8) thread_local BlockWalk g_blocks;

// Whether an FB or FC is owned (over link kind 16) by an object of the
// selection's author.
std::uint64_t authorMatches(Call& c, std::uint64_t block, const Y5BlockSelection* selection, bool* matches) {
  *matches = false;
  std::uint64_t owner = 0;
  std::uint64_t r = tms_PcLinkParentGet(c.t(), LK_RESOURCE_OWNER, block, &owner);
  // An FB or FC without an owner is treated as an inconsistent database and ends the whole call;
  // it does not just count as not matching.
  if (errorId(r) == TMS_NO_PARENT) return c.fail(RES_DB_INCONSISTENT, 41);
  if (failed(r)) return c.callee(r, 42);
  char author[SRV_AUTHOR_SIZE + 1] = {};
  if (std::uint64_t w = srv_ObjectAuthorGet(c.t(), owner, author); failed(w)) return c.callee(w, 53);
  // The author in the selection is a fixed-width field that may be filled to its last byte. The
  // copy is one byte longer and zeroed, which guarantees the terminator the comparison needs.
  char wanted[sizeof selection->author + 1] = {};
  std::memcpy(wanted, selection->author, sizeof selection->author);
  *matches = dl_StringCompare(author, wanted) == 0;
  return 0;
}

// One call moves on to the next block that fits the selection and returns its number, passing over
// any others within the same call. Unlike the FC walks it does not announce the last block; the
// end shows only as RES_NO_ITEM.
std::uint64_t blocks(Call& c, std::int32_t mode, std::uint64_t cpu, std::int32_t code,
                                  const Y5BlockSelection* selection, std::uint16_t* number) {
  const std::uint16_t t = c.t();
  if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 2);
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ReplicationIdGet(t, cpu, &program); failed(r)) return c.callee(r, 3);
  if (mode == MODE_FIRST) {
    // The walk is cleared before the code is examined, so after a refused code no walk is left and
    // a following MODE_NEXT finds key kind 0.
    g_blocks = BlockWalk{};
    switch (code) {
      case Y5_BLOCK_DB: g_blocks.keyKind = KK_Y5_DB; break;
      case Y5_BLOCK_FB: g_blocks.keyKind = KK_Y5_FB; break;
      case Y5_BLOCK_FC: g_blocks.keyKind = KK_Y5_FC; break;
      case Y5_BLOCK_SFB: case Y5_BLOCK_SFC: case Y5_BLOCK_OB: return c.fail(RES_NOT_SUPPORTED, 11);
      default: return c.fail(RES_INVALID_VALUE, 15);
    }
  }
  // Without a walk the call ends here with RES_OK and does not touch selection or number. The
  // exported function relies on this when it lets null pointers through.
  if (!g_blocks.keyKind) return c.end(RES_OK, 71);
  // Only the first round of a first call may use MODE_FIRST. Repeating it after a block that did
  // not match would return the same block again and again.
  for (std::int32_t step = mode == MODE_FIRST ? MODE_FIRST : MODE_NEXT;; step = MODE_NEXT) {
    *number = 0;
    std::uint64_t block = 0;
    std::uint64_t r =
        tms_KeyNext(t, step, program, g_blocks.keyKind, "", g_blocks.cursor, nullptr, &block);
    const std::uint32_t e = errorId(r);
    if (e == TMS_KEY_NOT_FOUND || e == TMS_KEY_END) return c.fail(RES_NO_ITEM, 61);
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return c.callee(r, 62);
    bool matches = false;
    // The key kind was fixed by the first call, but the record is read according to the code of
    // the present one. A caller must therefore pass the same code throughout a walk.
    switch (code) {
      case Y5_BLOCK_DB: {
        const void* d = nullptr;
        if (std::uint64_t w = recordRead(t, block, OK_Y5_DB, rec::y5_db::kSize, &d); failed(w)) return c.callee(w, 31);
        *number = rec::y5_db::number.get(d);
        const std::int32_t dbKind = rec::y5_db::dbKind.get(d);
        // The origin must always agree, while DB kinds 4 to 15 pass whatever kind is selected.
        // With dbKind 0 selected, kinds 0, 4 and 15 match and kinds 1, 2, 3 and 16 do not.
        matches = rec::y5_db::origin.get(d) == selection->origin &&
                  (dbKind == selection->dbKind || (dbKind >= 4 && dbKind <= 15));
        break;
      }
      case Y5_BLOCK_FB: {
        const void* f = nullptr;
        if (std::uint64_t w = recordRead(t, block, OK_Y5_FB, rec::y5_fb::kSize, &f); failed(w)) return c.callee(w, 31);
        *number = rec::y5_fb::number.get(f);
        // The author is asked for only when the origin agrees. This saves two server calls per
        // block, and a block of another origin without an owner does not end the walk with
        // RES_DB_INCONSISTENT.
        if (rec::y5_fb::origin.get(f) == selection->origin)
          if (std::uint64_t w = authorMatches(c, block, selection, &matches)) return w;
        break;
      }
      case Y5_BLOCK_FC: {
        const void* f = nullptr;
        if (std::uint64_t w = recordRead(t, block, OK_Y5_FC, rec::y5_fc::kSize, &f); failed(w)) return c.callee(w, 31);
        *number = rec::y5_fc::number.get(f);
        if (rec::y5_fc::origin.get(f) == selection->origin)
          if (std::uint64_t w = authorMatches(c, block, selection, &matches)) return w;
        break;
      }
      default:
        return c.fail(RES_INVALID_VALUE, 21);
    }
    if (matches) return c.end(RES_OK, 71);
    // The last block did not match. Its number is already in *number and has to be cleared, so
    // that RES_NO_ITEM never comes with a number.
    if (e == TMS_KEY_LAST) {
      *number = 0;
      return c.end(RES_NO_ITEM, 71);
    }
  }
}

}  // namespace

extern "C" {

TALVEX_API uint64_t gen_Y5ObjectsCount(uint64_t cpu, int32_t selector, int32_t* count, uint16_t t) {
  Call c(kObjectsCount, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!count) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return objectsCount(c, cpu, selector, count);
}

TALVEX_API uint64_t gen_Y5BlockIdGet(uint64_t object, int32_t code, uint16_t number, uint64_t* block, uint16_t t) {
  // The output is cleared before the Call begins, so it is defined even when begun() fails. The
  // null check comes after begun(), so that the refusal is reported through the Call as well.
  if (block) *block = 0;
  Call c(kBlockIdGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!block) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  std::uint64_t container = 0;
  if (std::uint64_t r = containerOf(c, object, kContainerAt, &container)) return r;
  const std::uint16_t kind = blockKindOf(code);
  // The container is resolved first, so a bad object is reported before an unknown block code.
  if (!kind) return c.fail(RES_INVALID_VALUE, 7);
  std::uint64_t id = 0;
  if (std::uint64_t r = blockOf(c, container, kind, number, &id, 7)) return r;
  if (!id) return c.fail(kNone, 6);
  *block = id;
  return c.end(RES_OK, 8);
}

TALVEX_API uint64_t gen_Y5FbOfInstanceDbGet(uint64_t db, uint64_t object, uint16_t dbNumber, uint64_t* fb,
                                            uint16_t* fbNumber, uint16_t t) {
  if (fb) *fb = 0;
  if (fbNumber) *fbNumber = 0;
  Call c(kFbOfInstanceDbGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!fb || !fbNumber) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return fbOfInstanceDb(c, db, object, dbNumber, fb, fbNumber);
}

TALVEX_API uint64_t gen_Y5DbInfoGet(uint64_t object, Y5BlockRef* db, OutY5DbInfo* info, uint16_t t) {
  // Only the output structure is cleared. The reference must be left alone, as it tells which DB
  // is meant.
  if (info) std::memset(info, 0, sizeof *info);
  Call c(kDbInfoGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!db || !info) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return dbInfo(c, object, db, info);
}

TALVEX_API uint64_t gen_Y5SystemFcMaxGet(uint64_t cpu, Y5BlockRef* fc, uint16_t t) {
  if (fc) std::memset(fc, 0, sizeof *fc);
  Call c(kSystemFcMaxGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!fc) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return systemFcMax(c, cpu, fc);
}

TALVEX_API uint64_t gen_Y5SystemFcsGet(int32_t mode, uint64_t cpu, Y5BlockRef* fc, uint16_t t) {
  if (fc) std::memset(fc, 0, sizeof *fc);
  Call c(kSystemFcsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  // The mode is checked here because fcs takes everything other than MODE_FIRST for a following
  // step.
  if (!fc || (mode != MODE_FIRST && mode != MODE_NEXT)) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return fcs(c, mode, cpu, fc, srv_SelectSystemY5Fcs, g_systemFcs);
}

TALVEX_API uint64_t gen_Y5UserFcsGet(int32_t mode, uint64_t cpu, Y5BlockRef* fc, uint16_t t) {
  if (fc) std::memset(fc, 0, sizeof *fc);
  Call c(kUserFcsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!fc || (mode != MODE_FIRST && mode != MODE_NEXT)) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return fcs(c, mode, cpu, fc, srv_SelectUserY5Fcs, g_userFcs);
}

TALVEX_API uint64_t gen_Y5ConfigObjectIdGet(uint64_t object, uint64_t* config, uint16_t t) {
  if (config) *config = 0;
  Call c(kConfigObjectIdGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!config) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return configObjectId(c, object, config);
}

TALVEX_API uint64_t gen_Y5ParaOffsetGet(uint64_t object, const char* name, uint16_t* dbNumber, int32_t* dataType,
                                        uint8_t* size, uint16_t* byteOffset, uint8_t* bit, uint16_t t) {
  // Only the DB number is preset, since it is legitimately left unset for block types and unmapped
  // objects. The other outputs are to be read only after success.
  if (dbNumber) *dbNumber = 0;
  Call c(kParaOffsetGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!name || !dbNumber || !dataType || !size || !byteOffset || !bit)
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return paraOffset(c, object, name, dbNumber, dataType, size, byteOffset, bit);
}

TALVEX_API uint64_t gen_Y5ParaTypeIdForPoolDBGet(uint64_t db, uint64_t* paraType, uint16_t t) {
  if (paraType) *paraType = 0;
  Call c(kParaTypeIdForPoolDbGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!paraType) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return paraTypeForPoolDb(c, db, paraType);
}

TALVEX_API uint64_t gen_Y5DataTypeIdForPoolDBGet(uint64_t db, uint64_t* dataType, uint16_t t) {
  if (dataType) *dataType = 0;
  Call c(kDataTypeIdForPoolDbGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!dataType) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  const void* d = nullptr;
  // The kind check in poolDb has to come first: typeOrConfigId is taken as a data type only for a
  // DB of kind 2.
  if (std::uint64_t r = poolDb(c, db, &d)) return r;
  *dataType = rec::y5_db::typeOrConfigId.get(d);
  return c.end(RES_OK, 6);
}

TALVEX_API uint64_t gen_Y5OBsGet(int32_t mode, uint64_t cpu, Y5BlockRef* ob, uint16_t t) {
  if (ob) std::memset(ob, 0, sizeof *ob);
  Call c(kOBsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!ob || (mode != MODE_FIRST && mode != MODE_NEXT)) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return obs(c, mode, cpu, ob);
}

TALVEX_API uint64_t gen_Y5MappingObjectsOfConfigObjectGet(uint64_t config, uint64_t object, OutRunSeqElement* record,
                                                          uint16_t t) {
  Call c(kMappingObjectsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!record) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  // An object that is gone (its kind still known) is no object, as an id
  // never handed out: the record names only it.
  if (kindOf(object)) {
    const std::uint64_t a = tms_ObjectAvail(c.t(), object);
    if (errorId(a) == RES_OBJECT_GONE) {
      std::memset(record, 0, sizeof *record);
      record->objectId = object;
      return c.end(RES_OK, 24);
    }
    if (failed(a)) return c.callee(a, 11);
  }
  if (std::uint64_t r = gen::gen_RunSeqElementRecordGet(c.t(), config, object, 0, record); failed(r))
    return c.callee(r, 11);
  return c.end(RES_OK, 24);
}

TALVEX_API uint64_t gen_Y5BlocksGet(int32_t mode, uint64_t cpu, int32_t code, const Y5BlockSelection* selection,
                                    uint16_t* number, uint16_t t) {
  Call c(kBlocksGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  // MODE_NEXT without a walk reads neither the selection nor the number.
  if ((!selection || !number) && (mode == MODE_FIRST || g_blocks.keyKind))
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  // The pointers can be null here only for a call other than MODE_FIRST with no walk under way,
  // and blocks() returns in that case before using them.
  return blocks(c, mode, cpu, code, selection, number);
}

}  // extern "C"

}  // namespace talvex::gen::population
