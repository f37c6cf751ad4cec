// Central editing (ZELK) of a Y5 program for the generator: the ZELK mode the
// server keeps, the ZELK-flagged FBs and FCs, the instance DBs of an FB and
// the FCs related to them, the server's information on one instance DB, and
// the bit ranges of a DB that the ZELK copy table leaves out.
#include <talvex/gen.h>
#include <talvex/gen_zelk.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstddef>
#include <cstring>

#include <morrin.h>
#include <morrin/blocks/blocks.h>
#include <morrin/sfc/sfc_elements.h>
#include <morrin/blocks/types.h>
#include <morrin/generation/zelk.h>
#include <quassel.h>
#include <records/block_type.h>
#include <records/db_named_object.h>
#include <records/para.h>
#include <records/y5_db.h>
#include <records/y5_fb.h>
#include <records/y5_fc.h>

#include "gen_walks.h"
#include "gl_error.h"
#include "server_id_list.h"

namespace talvex::gen::zelk {
namespace {

constexpr std::int32_t kModeReset = 0x2038E, kModeSet = 0x2038F, kModeGet = 0x20390, kFbsGet = 0x20391,
                       kFcsGet = 0x20392, kIdbsOfFbGet = 0x20393, kIdbInfoGet = 0x20394, kRelatedFcsGet = 0x20395,
                       kCopyTableGet = 0x20396;

constexpr std::uint16_t kBadArgumentAt = 90;

// Each caller-owned list holds 16-byte (copy table: 12-byte) entries behind
// the vector's header.
static_assert(sizeof(ZelkFbVector) == 40 && offsetof(ZelkFbVector, inlineRoom) == 24, "ZELK vector layout");
static_assert(sizeof(ZelkCopyTableVector) == 32 && offsetof(ZelkCopyTableVector, inlineRoom) == 20,
              "copy-table vector layout");

constexpr char kNoCopyTableEntry[] = "tXulNoCopyTableEntry";
constexpr char kLoaded[] = "loaded";

// The number a Y5 block's key text gives (its decimal digits); false for a
// text that is no block number.
bool keyNumber(const char* text, std::uint16_t* number) {
  std::uint32_t n = 0;
  if (!*text) return false;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    n = n * 10 + static_cast<std::uint32_t>(*p - '0');
    if (n > 0xFFFF) return false;
  }
  *number = static_cast<std::uint16_t>(n);
  return true;
}

// The ZELK-flagged blocks of one key kind under the program of an object,
// each handed to add with the number its key gives.
template <typename Add>
std::uint64_t flaggedBlocks(Call& c, std::uint64_t object, std::uint16_t keyKind, Add add) {
  const std::uint16_t t = c.t();
  std::uint64_t program = 0;
  if (std::uint64_t r = srv_ResrcIdFromNeighbourIdGet(t, object, &program); failed(r)) return c.callee(r, 2);
  const bool fbs = keyKind == KK_Y5_FB;
  alignas(8) std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    char key[TMS_KEY_MAX + 1] = {};
    std::uint64_t block = 0;
    const std::uint64_t r = tms_KeyNext(t, mode, program, keyKind, "", cursor, key, &block);
    const std::uint32_t e = errorId(r);
    if (e == TMS_KEY_END) break;
    if (e == TMS_KEY_NOT_FOUND) return c.fail(RES_INVALID_VALUE, 4);
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return c.callee(r, 5);
    const void* b = nullptr;
    const std::uint64_t w = fbs ? recordRead(t, block, OK_Y5_FB, rec::y5_fb::kSize, &b)
                                : recordRead(t, block, OK_Y5_FC, rec::y5_fc::kSize, &b);
    if (failed(w)) return c.callee(w, 3);
    if ((fbs ? rec::y5_fb::zelkFlag.get(b) : rec::y5_fc::zelkFlag.get(b)) != 0) {
      std::uint16_t number = 0;
      if (!keyNumber(key, &number)) return c.fail(RES_DB_INCONSISTENT, 3);
      add(block, number);
    }
    if (e == TMS_KEY_LAST) break;
  }
  return c.end(RES_OK, 10);
}

// The block type an FB is mapped from (srv_ConfigObjectIdGet, failing at 3)
// and the key of its instances: the type's 24-byte name (read failing at 5),
// NUL-terminated.
struct TypeKey {
  char text[25] = {};
};
std::uint64_t instancesKey(Call& c, std::uint64_t fb, std::uint64_t* type, TypeKey* key) {
  if (std::uint64_t r = srv_ConfigObjectIdGet(c.t(), fb, type); failed(r)) return c.callee(r, 3);
  const void* bt = nullptr;
  if (std::uint64_t r = recordRead(c.t(), *type, OK_BLOCK_TYPE, rec::block_type::kSize, &bt); failed(r))
    return c.callee(r, 5);
  std::memcpy(key->text, rec::block_type::name.raw(bt), rec::block_type::name.width);
  return 0;
}

// One step of the walk over a block type's instances. A type without any
// instance has no key of its name: the first step then finds the walk empty.
enum class Step { Item, Last, End, Missing, Failed };
Step instanceStep(std::uint16_t t, std::int32_t mode, std::uint64_t type, const TypeKey& key,
                         std::uint8_t* cursor, std::uint64_t* instance, std::uint64_t* word) {
  *instance = 0;
  *word = tms_KeyNext(t, mode, type, KK_BLOCK_OF_TYPE, key.text, cursor, nullptr, instance);
  switch (errorId(*word)) {
    case TMS_KEY_ITEM: return Step::Item;
    case TMS_KEY_LAST: return Step::Last;
    case TMS_KEY_END: return Step::End;
    case TMS_KEY_NOT_FOUND: return mode == MODE_FIRST ? Step::End : Step::Missing;
    default: return Step::Failed;
  }
}

std::uint64_t idbsOfFb(Call& c, std::uint64_t fb, ZelkIdbVector* out) {
  const std::uint16_t t = c.t();
  if (kindOf(fb) != OK_Y5_FB) return c.fail(RES_WRONG_KIND, 2);
  std::uint64_t type = 0;
  TypeKey key;
  if (std::uint64_t r = instancesKey(c, fb, &type, &key)) return r;
  alignas(8) std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t instance = 0, word = 0;
    const Step s = instanceStep(t, mode, type, key, cursor, &instance, &word);
    if (s == Step::End) break;
    if (s == Step::Missing) return c.fail(RES_INVALID_VALUE, 14);
    if (s == Step::Failed) return c.callee(word, 15);
    SrvMappingResults m{};
    if (std::uint64_t r = srv_MappingResultsGet(t, instance, &m, 0); failed(r)) return c.callee(r, 10);
    if (m.mapped != 0) {
      const void* d = nullptr;
      if (std::uint64_t r = recordRead(t, m.mappedObjectId, OK_Y5_DB, rec::y5_db::kSize, &d); failed(r))
        return c.callee(r, 11);
      const std::uint64_t named = rec::y5_db::objectId.get(d);
      if (rec::y5_db::dbKind.get(d) == 0 && named != 0) {
        const void* o = nullptr;
        if (std::uint64_t r = tms_ObjectRead(t, named, &o); failed(r)) return c.callee(r, 12);
        // A record too short to hold the listing field (the block itself, as
        // a DB made for a block names it) does not list the DB.
        if (recordHolds(named, rec::db_named_object::listInstanceDb.end()) &&
            rec::db_named_object::listInstanceDb.get(o) != 0) {
          ZelkIdbEntry entry{};
          entry.dbId = m.mappedObjectId;
          entry.dbNumber = m.part.common.instanceDbNumber;
          out->Add(entry);
        }
      }
    }
    if (s == Step::Last) break;
  }
  return c.end(RES_OK, 20);
}

std::uint64_t relatedFcs(Call& c, std::uint64_t fb, ZelkRelatedFcVector* out) {
  const std::uint16_t t = c.t();
  // The working id lists; the server appends to the second and takes over a
  // copy of the first.
  ServerIdList instances, related;
  if (kindOf(fb) != OK_Y5_FB) return c.fail(RES_WRONG_KIND, 2);
  std::uint64_t type = 0;
  TypeKey key;
  if (std::uint64_t r = instancesKey(c, fb, &type, &key)) return r;
  alignas(8) std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t instance = 0, word = 0;
    const Step s = instanceStep(t, mode, type, key, cursor, &instance, &word);
    if (s == Step::End) break;
    if (s == Step::Missing) return c.fail(RES_INVALID_VALUE, 6);
    if (s == Step::Failed) return c.callee(word, 7);
    instances.Add(instance);
    if (s == Step::Last) break;
  }
  {
    // The server takes over the copy and frees its buffer itself.
    ServerIdList handedOver(instances);
    if (std::uint64_t r = srv_Y5ZELKFCsRelatedToIDBsOfFBGet(t, &handedOver, &related); failed(r))
      return c.callee(r, 10);
  }
  for (std::int32_t i = 0; i < related.Size(); ++i) {
    const std::uint64_t fc = related[i];
    if (kindOf(fc) != OK_Y5_FC) return c.fail(RES_WRONG_KIND, 20);
    const void* f = nullptr;
    if (std::uint64_t r = recordRead(t, fc, OK_Y5_FC, rec::y5_fc::kSize, &f); failed(r)) return c.callee(r, 21);
    ZelkRelatedFcEntry entry{};
    entry.fcId = fc;
    entry.fcNumber = rec::y5_fc::number.get(f);
    entry.blockCode = rec::y5_fc::blockCode.get(f);
    out->Add(entry);
  }
  return c.end(RES_OK, 30);
}

// The copy-table entry of a DB element: its bit range by data type and the
// io type given.
ZelkCopyTableEntry copyTableEntryMake(const OutY5DbElem& element, std::int32_t ioType) {
  ZelkCopyTableEntry entry{};
  const std::int32_t n = element.size;
  switch (element.dataType) {
    case 1:
      entry.bitAddress = element.offset * 8 + element.bit;
      entry.bitLength = 1;
      break;
    case 64:
      entry.bitAddress = element.offset * 8;
      entry.bitLength = (n + (n & 1)) * 8 + 16;
      break;
    default:
      entry.bitAddress = element.offset * 8;
      entry.bitLength = n * 8;
      break;
  }
  entry.ioType = ioType;
  return entry;
}

// Whether the copy table leaves a parameter's element out, and with which io
// type.
std::uint64_t excluded(Call& c, std::uint64_t para, bool* out, std::int32_t* ioType) {
  const std::uint16_t t = c.t();
  *out = false;
  *ioType = 0;
  const void* p = nullptr;
  if (std::uint64_t r = recordRead(t, para, OK_PARA, rec::para::flags.end(), &p); failed(r)) return c.callee(r, 3);
  const std::uint8_t flags = rec::para::flags.get(p);
  std::int32_t noEntry = 0;
  if (std::uint64_t r = srv_AttrBoolGet(t, para, kNoCopyTableEntry, &noEntry); failed(r)) return c.callee(r, 4);
  if (noEntry) {
    // The attribute alone decides: the element's io type is not asked for.
    *out = true;
    return 0;
  }
  if (std::uint64_t r = srv_IoTypeOfParaGet(t, para, ioType); failed(r)) return c.callee(r, 5);
  const std::uint8_t own = flags & 0x97;
  if ((*ioType == 0 || *ioType == 1 || *ioType == 3) && (own == 0x02 || own == 0x82)) {
    std::int32_t loaded = 0;
    if (std::uint64_t r = srv_AttrBoolGet(t, para, kLoaded, &loaded); failed(r)) return c.callee(r, 6);
    *out = loaded == 0;
  }
  return 0;
}

std::uint64_t copyTable(Call& c, std::uint64_t db, ZelkCopyTableVector* out) {
  if (kindOf(db) != OK_Y5_DB) return c.fail(RES_INVALID_VALUE, 2);
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    OutY5DbElem element;
    const std::uint64_t r = gen_Y5DbElemsGet(mode, db, &element, 0, c.t());
    const std::uint32_t e = errorId(r);
    if (e == RES_NO_ITEM) break;
    if (e != RES_OK && e != RES_LAST_ITEM) return c.callee(r, 7);
    // A free slot holds no parameter: nothing of it is left out.
    const std::uint64_t para = element.configObjectId;
    if (para == 0) continue;
    bool leaveOut = false;
    std::int32_t ioType = 0;
    if (std::uint64_t w = excluded(c, para, &leaveOut, &ioType)) return w;
    if (leaveOut) out->Add(copyTableEntryMake(element, ioType));
  }
  return c.end(RES_OK, 9);
}

}  // namespace

extern "C" {

TALVEX_API uint64_t gen_Y5ZELKModeReset(uint64_t object, uint16_t t) {
  Call c(kModeReset, t, TM_WRITE, Via::Store);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = srv_Y5ZELKModeReset(c.t(), object); failed(r)) return c.callee(r, 2);
  return c.end(RES_OK, 10);
}

TALVEX_API uint64_t gen_Y5ZELKModeSet(uint64_t object, int32_t mode, uint16_t t) {
  Call c(kModeSet, t, TM_WRITE, Via::Store);
  if (!c.begun()) return c.result();
  if (std::uint64_t r = srv_Y5ZELKModeSet(c.t(), object, mode); failed(r)) return c.callee(r, 2);
  return c.end(RES_OK, 10);
}

TALVEX_API uint64_t gen_Y5ZELKModeGet(uint64_t object, int32_t* mode, uint16_t t) {
  if (mode) *mode = 0;
  Call c(kModeGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!mode) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (std::uint64_t r = srv_Y5ZELKModeGet(c.t(), object, mode); failed(r)) return c.callee(r, 2);
  return c.end(RES_OK, 10);
}

TALVEX_API uint64_t gen_Y5ZELKFbsGet(uint64_t object, ZelkFbVector* fbs, uint16_t t) {
  if (fbs) fbs->Clear();
  Call c(kFbsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!fbs) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return flaggedBlocks(c, object, KK_Y5_FB, [fbs](std::uint64_t id, std::uint16_t number) {
    ZelkFbEntry entry{};
    entry.fbId = id;
    entry.fbNumber = number;
    fbs->Add(entry);
  });
}

TALVEX_API uint64_t gen_Y5ZELKFcsGet(uint64_t object, ZelkFcVector* fcs, uint16_t t) {
  if (fcs) fcs->Clear();
  Call c(kFcsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!fcs) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return flaggedBlocks(c, object, KK_Y5_FC, [fcs](std::uint64_t id, std::uint16_t number) {
    ZelkFcEntry entry{};
    entry.fcId = id;
    entry.fcNumber = number;
    fcs->Add(entry);
  });
}

TALVEX_API uint64_t gen_Y5IDBsOfFbGet(uint64_t fb, ZelkIdbVector* dbs, uint16_t t) {
  if (dbs) dbs->Clear();
  Call c(kIdbsOfFbGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!dbs) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return idbsOfFb(c, fb, dbs);
}

TALVEX_API uint64_t gen_Y5IDBInfoGet(uint64_t db, int32_t* dbKind, uint16_t* dbNumber, uint64_t* instance,
                                     int32_t* listed, uint16_t* fbNumber, uint16_t t) {
  if (dbKind) *dbKind = 0;
  if (dbNumber) *dbNumber = 0;
  if (instance) *instance = 0;
  if (listed) *listed = 0;
  if (fbNumber) *fbNumber = 0;
  Call c(kIdbInfoGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!dbKind || !dbNumber || !instance || !listed || !fbNumber)
    return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  if (kindOf(db) != OK_Y5_DB) return c.fail(RES_WRONG_KIND, 2);
  if (std::uint64_t r = srv_Y5IDBInfoGet(c.t(), db, dbKind, dbNumber, instance, listed, fbNumber); failed(r))
    return c.callee(r, 3);
  return c.end(RES_OK, 10);
}

TALVEX_API uint64_t gen_Y5ZELKFCsRelatedToIDBsOfFBGet(uint64_t fb, ZelkRelatedFcVector* fcs, uint16_t t) {
  if (fcs) fcs->Clear();
  Call c(kRelatedFcsGet, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  if (!fcs) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return relatedFcs(c, fb, fcs);
}

TALVEX_API uint64_t gen_Y5ZELKCopyTableAddressesToExcludeGet(uint64_t db, ZelkCopyTableVector* entries, uint16_t t) {
  if (entries) entries->Clear();
  Call c(kCopyTableGet, t, TM_READ, Via::Server);
  if (!c.begun()) return c.result();
  if (!entries) return c.fail(RES_INVALID_VALUE, kBadArgumentAt);
  return copyTable(c, db, entries);
}

}  // extern "C"

}  // namespace talvex::gen::zelk
