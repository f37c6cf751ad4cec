// The compiled blocks of a Y5 program by number: the number key of a block
// under its program, the record and key kind of each block kind, a block's
// number from its record, and the look-up of a block by kind and number.
#include "quassel.h"
#include "morrin/core/projects.h"
#include "morrin/core/y5_blocks.h"

#include <cstdio>

#include "talvex/kinds.h"
#include "talvex/results.h"

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/core/y5_block_records.h"
#include "records/y5_db.h"
#include "records/y5_fb.h"
#include "records/y5_fc.h"
#include "records/y5_ob.h"
#include "records/y5_sfb.h"
#include "records/y5_sfc.h"

namespace talvex::morrin {
namespace {

// Links compiled blocks and their numbers in both directions. y5NumberGet goes from a block to its
// number through the record, while srv_Y5BlockIdGet goes from a kind and number to the block under
// a program. The look-up takes one of two paths, chosen by y5KeyKind: a key find with the text of
// srv_Y5NumberKeyText, or a walk that compares numbers through y5NumberGet. y5RecordSize also
// serves both directions as the test for a block kind.
enum : std::int32_t { F_Y5_BLOCK_ID = 0xE3305 };

}  // namespace

std::size_t y5RecordSize(std::uint16_t kind) {
  switch (kind) {
    case OK_Y5_OB: return rec::y5_ob::kSize;
    case OK_Y5_FC: return rec::y5_fc::kSize;
    case OK_Y5_FB: return rec::y5_fb::kSize;
    case OK_Y5_SFB: return rec::y5_sfb::kSize;
    case OK_Y5_SFC: return rec::y5_sfc::kSize;
    case OK_Y5_DB: return rec::y5_db::kSize;
    default: return 0;
  }
}

// The 0 for OBs, SFBs and SFCs is what sends srv_Y5BlockIdGet to its walk instead of the key find.
std::uint16_t y5KeyKind(std::uint16_t kind) {
  switch (kind) {
    case OK_Y5_DB: return KK_Y5_DB;
    case OK_Y5_FB: return KK_Y5_FB;
    case OK_Y5_FC: return KK_Y5_FC;
    default: return 0;
  }
}

std::uint32_t y5NumberGet(std::uint16_t t, std::uint64_t block, std::uint16_t* number) {
  *number = 0;
  std::uint16_t kind = 0;
  if (std::uint32_t e = kindGet(block, &kind)) return e;
  const void* r = nullptr;
  std::size_t size = y5RecordSize(kind);
  if (!size) return RES_WRONG_KIND;
  if (std::uint32_t e = readRec(t, block, kind, size, &r)) return e;
  // The size check above has turned away other kinds, so default can only be a DB. A kind added to
  // y5RecordSize needs its own case here, or its record is read with the DB layout.
  switch (kind) {
    case OK_Y5_OB: *number = rec::y5_ob::number.get(r); break;
    case OK_Y5_FC: *number = rec::y5_fc::number.get(r); break;
    case OK_Y5_FB: *number = rec::y5_fb::number.get(r); break;
    case OK_Y5_SFB: *number = rec::y5_sfb::number.get(r); break;
    case OK_Y5_SFC: *number = rec::y5_sfc::number.get(r); break;
    default: *number = rec::y5_db::number.get(r); break;
  }
  return 0;
}

extern "C" {

void srv_Y5NumberKeyText(uint16_t number, char* text) {
  // Five digits hold the whole 16-bit range, up to 65535; number 7 gives "00007". A find matches
  // only keys stored with the same padding.
  if (text) std::snprintf(text, SRV_Y5_NUMBER_KEY_SIZE, "%05u", static_cast<unsigned>(number));
}

uint64_t srv_Y5BlockIdGet(uint16_t t, int32_t blockKind, uint16_t number, uint64_t container, uint64_t* block) {
  MORRIN_INJECT("srv_Y5BlockIdGet", F_Y5_BLOCK_ID);
  if (!block) return fail(TMS_BAD_ARGUMENT, F_Y5_BLOCK_ID);
  *block = 0;
  // The range is checked before the cast, as 0x10000 plus a valid kind would otherwise be cut down
  // to that kind.
  if (blockKind < 0 || blockKind > 0xFFFF || !y5RecordSize(static_cast<std::uint16_t>(blockKind)))
    return fail(RES_INVALID_VALUE, F_Y5_BLOCK_ID);
  const std::uint16_t kind = static_cast<std::uint16_t>(blockKind);
  std::uint64_t program = container;
  if (kindOf(container) == OK_CPU)
    if (std::uint64_t r = srv_ReplicationIdGet(t, container, &program); eid(r)) return r;
  if (kindOf(program) != OK_PROGRAM) return fail(RES_WRONG_KIND, F_Y5_BLOCK_ID);
  if (std::uint16_t keyKind = y5KeyKind(kind)) {
    // Keyed by number: DBs, FBs and FCs.
    char text[SRV_Y5_NUMBER_KEY_SIZE];
    srv_Y5NumberKeyText(number, text);
    std::uint64_t id = 0;
    std::uint32_t e = eid(tms_KeyFind(t, program, keyKind, text, nullptr, &id));
    // A number not in use is no error: the answer is 0 with *block left 0, so callers must test
    // *block too.
    if (e == TMS_KEY_NOT_FOUND) return 0;
    if (e) return fail(e, F_Y5_BLOCK_ID);
    *block = id;
    return 0;
  }
  // OBs, SFBs and SFCs are few: the program's objects of that kind.
  std::uint8_t cursor[8] = {};
  // The first object with the number ends the walk; a record that cannot be read fails the whole
  // look-up.
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t id = 0;
    std::uint32_t e = eid(tms_ObjectsGet(t, mode, program, kind, cursor, &id));
    if (e == SRV_WALK_END) return 0;
    if (e) return fail(e, F_Y5_BLOCK_ID);
    std::uint16_t n = 0;
    if (std::uint32_t g = y5NumberGet(t, id, &n)) return fail(g, F_Y5_BLOCK_ID);
    if (n == number) {
      *block = id;
      return 0;
    }
  }
}

}  // extern "C"

}  // namespace talvex::morrin
