// Blocks of a CPU by name: every block type of the program that has blocks,
// and under each its blocks, compared with a search name on its first
// characters. The walk keeps its position between calls.
#include <talvex/gl.h>
#include <talvex/kinds.h>
#include <talvex/modes.h>
#include <talvex/results.h>

#include <cstring>

#include <dl_string.h>
#include <morrin.h>
#include <quassel.h>
#include <records/block.h>
#include <records/block_type.h>
#include <records/jix_body.h>
#include <morrin/charts/placement.h>

#include "gl_error.h"

namespace talvex::gl::blocks_by_name {
namespace {

// Finds a CPU's blocks by name, one hit per call, through two nested key walks: the block types of
// the CPU's program, and the blocks of the current type. A call with MODE_FIRST resolves the
// program and stores the search in the thread-local g_search; calls with MODE_NEXT go on from
// there, so they must come from the same thread. For each hit, the block's parent body supplies
// the chart name and path, and everything is copied to fixed offsets of the caller's record.
constexpr std::int32_t kBlocksWithName = 0x304B1;

// OutObject offsets this reader fills.
constexpr std::size_t kNameAt = 0, kCommentAt = 52, kKindAt = 312, kFlagAt = 316, kTypeNameAt = 320,
                      kChartNameAt = 345, kChartPathAt = 368, kChartPathWidth = 256;

// Both walks keep their own mode and key cursor here. typeAnswer holds the answer that came with
// the current type, because whether it was the last type matters only once its blocks run out.
struct NameSearch {
  std::uint64_t program = 0;
  char name[17] = {};
  std::int32_t typeMode = MODE_FIRST;
  std::uint8_t typeKeys[TMS_KEY_CURSOR] = {};
  std::uint32_t typeAnswer = 0;
  std::uint64_t type = 0;
  char typeName[24] = {};
  std::uint8_t typeFlag = 0;
  std::int32_t blockMode = MODE_FIRST;
  std::uint8_t blockKeys[TMS_KEY_CURSOR] = {};
  bool inType = false;
};
alignas(8) thread_local NameSearch g_search;

std::uint64_t blocksWithName(std::int32_t mode, std::uint64_t cpu, const char* name, OutObject* out,
                             std::uint64_t* block, std::uint16_t t) {
  Call c(kBlocksWithName, t, TM_READ, Via::Store);
  if (!c.begun()) return c.result();
  // The name is needed for MODE_FIRST only; later calls compare with the stored copy.
  if (!out || !block || (mode == MODE_FIRST && !name)) return c.fail(RES_INVALID_VALUE, 2);
  if (mode != MODE_FIRST && mode != MODE_NEXT) return c.fail(RES_INVALID_VALUE, 2);
  std::memset(out, 0, sizeof *out);
  NameSearch& s = g_search;
  if (mode == MODE_FIRST) {
    if (kindOf(cpu) != OK_CPU) return c.fail(RES_NOT_CPU, 3);
    std::uint64_t prog = 0;
    if (std::uint64_t r = srv_ReplicationIdGet(c.t(), cpu, &prog); failed(r)) return c.callee(r, 4);
    // The old search is dropped only once the CPU and its program are resolved, so a MODE_FIRST
    // call that fails earlier leaves it in place.
    s = NameSearch{};
    s.program = prog;
    // At most 16 characters are kept: a search name of 20 characters is compared by its first 16.
    std::strncpy(s.name, name, sizeof s.name - 1);
    if (std::uint64_t r = srv_Expand(s.name, 0, sizeof s.name); failed(r)) return c.callee(r, 5);
    s.name[16] = 0;
  } else if (!s.program) {
    // No search begun: nothing to continue.
    return c.fail(RES_INVALID_VALUE, 2);
  }
  std::size_t n = std::strlen(s.name);
  for (;;) {
    if (!s.inType) {
      std::uint64_t type = 0;
      std::uint64_t r = tms_KeyNextWithFilter(c.t(), s.typeMode, s.program, KK_BLOCK_TYPE, "",
                                              srv_SelectBlockTypesWithInstances, s.typeKeys, nullptr, &type);
      s.typeMode = MODE_NEXT;
      std::uint32_t e = errorId(r);
      // TMS_KEY_LAST is not an end: it still delivers a type, whose blocks must be walked.
      if (e == TMS_KEY_END || e == SRV_NOT_FOUND) {
        *block = 0;
        return c.end(RES_NO_BLOCK, 6);
      }
      if (e != 0 && e != TMS_KEY_LAST) return c.callee(r, 7);
      s.typeAnswer = e;
      const void* tr = nullptr;
      if (std::uint64_t x = tms_ObjectRead(c.t(), type, &tr); failed(x)) return c.callee(x, 8);
      if (!recordHolds(type, rec::block_type::kSize)) return c.fail(RES_DB_INCONSISTENT, 8);
      s.type = type;
      std::memcpy(s.typeName, rec::block_type::name.raw(tr), sizeof s.typeName);
      s.typeFlag = rec::block_type::typeKind.get(tr);
      s.blockMode = MODE_FIRST;
      std::memset(s.blockKeys, 0, sizeof s.blockKeys);
      // Set only after the type record was read. If that read fails, the next call moves on to the
      // following type instead of walking blocks with stale type data.
      s.inType = true;
    }
    // The 24 raw bytes of the type name may have no terminator, so the key gets a 25th byte that
    // stays zero.
    char typeKey[sizeof s.typeName + 1] = {};
    std::memcpy(typeKey, s.typeName, sizeof s.typeName);
    char key[TMS_KEY_MAX + 1] = {};
    std::uint64_t found = 0;
    std::uint64_t r = tms_KeyNextWithFilter(c.t(), s.blockMode, s.type, KK_BLOCK_OF_TYPE, typeKey,
                                            srv_FilterVirtualObjects, s.blockKeys, key, &found);
    s.blockMode = MODE_NEXT;
    std::uint32_t e = errorId(r);
    // A type without further blocks ends the search only if it was the last type; otherwise the
    // loop fetches the next one.
    if (e == TMS_KEY_END || e == SRV_NOT_FOUND) {
      s.inType = false;
      if (s.typeAnswer == TMS_KEY_LAST) {
        *block = 0;
        return c.end(RES_NO_BLOCK, 9);
      }
      continue;
    }
    if (e != 0 && e != TMS_KEY_LAST) return c.callee(r, 10);
    const bool lastBlock = e == TMS_KEY_LAST;
    if (lastBlock) s.inType = false;  // the walk of this type is done; the next call takes the next type
    const void* br = nullptr;
    if (std::uint64_t x = tms_ObjectRead(c.t(), found, &br); failed(x)) return c.callee(x, 11);
    if (!recordHolds(found, rec::block::kSize)) return c.fail(RES_DB_INCONSISTENT, 11);
    char blockName[17] = {};
    rec::block::name.get(br, blockName, sizeof blockName);
    if (dl_StringCompareN(blockName, s.name, n) != 0) {
      // The last block of the last type did not match. Looping again would ask for a type beyond
      // the last, so the search ends here.
      if (lastBlock && s.typeAnswer == TMS_KEY_LAST) {
        *block = 0;
        return c.end(RES_NO_BLOCK, 9);
      }
      continue;
    }
    std::uint64_t body = 0;
    if (std::uint64_t x = tms_PcLinkParentGet(c.t(), LK_CONTENT, found, &body); failed(x)) return c.callee(x, 12);
    const void* cr = nullptr;
    if (std::uint64_t x = tms_ObjectRead(c.t(), body, &cr); failed(x)) return c.callee(x, 13);
    // Only the name is read from the body record, so it has to reach just to the end of that
    // field.
    if (!recordHolds(body, rec::jix_body::name.end())) return c.fail(RES_DB_INCONSISTENT, 13);
    char path[kChartPathWidth + 8] = {};
    std::uint64_t pathObject = 0;
    if (std::uint64_t x = srv_ObjectPathGet(c.t(), body, path, &pathObject); failed(x)) return c.callee(x, 14);
    auto* o = reinterpret_cast<unsigned char*>(out);
    std::memcpy(o + kNameAt, rec::block::name.raw(br), 16);
    std::memcpy(o + kCommentAt, rec::block::comment.raw(br), 80);
    std::int32_t kind = OET_BLOCK, flag = s.typeFlag;
    std::memcpy(o + kKindAt, &kind, sizeof kind);
    std::memcpy(o + kFlagAt, &flag, sizeof flag);
    // The name fills bytes 320 to 343 and the chart name 345 to 366; bytes 344 and 367 stay zero
    // from the memset and terminate them.
    std::memcpy(o + kTypeNameAt, s.typeName, sizeof s.typeName);
    std::memcpy(o + kChartNameAt, rec::jix_body::name.raw(cr), 22);
    std::memcpy(o + kChartPathAt, path, kChartPathWidth);
    *block = found;
    // RES_LAST_ITEM_BLOCK needs the last block of the last type to be the hit. If blocks that do
    // not match follow the final hit, that hit returns RES_OK and the next call returns
    // RES_NO_BLOCK.
    return c.end(lastBlock && s.typeAnswer == TMS_KEY_LAST ? RES_LAST_ITEM_BLOCK : RES_OK, 15);
  }
}

}  // namespace
}  // namespace talvex::gl::blocks_by_name

extern "C" {

TALVEX_API TvResult gl_BlocksWithNameGet(int32_t mode, TvObjectId cpu, const char* name, OutObject* record,
                                         TvObjectId* block, TvTransaction t) {
  const talvex::Serial serial;
  return talvex::gl::blocks_by_name::blocksWithName(mode, cpu, name, record, block, t);
}

}  // extern "C"
