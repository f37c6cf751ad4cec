// The size of a CPU's compiled program for the statistics of a CPU: its
// compiled blocks from the store's kept counts, a block type's last interface
// position of a direction, and the filters over parameters by the kind of
// block type they belong to.
#include "morrin/generation/statistics.h"
#include "morrin/core/para_roots.h"
#include "quassel/counts.h"

#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "records/block.h"
#include "records/block_type.h"
#include "records/para_type.h"

namespace talvex::morrin {
namespace {

enum : std::int32_t { F_PBK_BLOCKS = 0xEB1A0, F_LAST_IO_POS };

// The block type of the block a parameter belongs to, and whether the
// parameter lies directly in the block: 0 when it belongs to no block.
std::uint64_t blockTypeOfPara(std::uint16_t t, std::uint64_t para, bool* direct) {
  *direct = false;
  if (kindOf(para) != OK_PARA) return 0;
  std::uint64_t root = 0, owner = 0;
  if (std::uint32_t e = eid(srv_RootParaIdOfStructElemGet(t, para, &root, &owner))) {
    noteFailure(e);  // a parameter always has a root: the look-up failed
    return 0;
  }
  if (kindOf(owner) != OK_BLOCK) return 0;
  *direct = root == para;
  const void* b = nullptr;
  if (readRec(t, owner, OK_BLOCK, rec::block::kSize, &b)) return 0;
  return rec::block::blockTypeId.get(b);
}

// The type kind of a block type (BlockTypeRecord +442), 0 when unreadable.
std::uint8_t typeKindOf(std::uint16_t t, std::uint64_t type) {
  const void* r = nullptr;
  if (!type || readRec(t, type, OK_BLOCK_TYPE, rec::block_type::kSize, &r)) return 0;
  return rec::block_type::typeKind.get(r);
}

}  // namespace

extern "C" {

uint64_t srv_NumberOfPbkBlocksGet(uint16_t t, uint64_t program, uint16_t* count, int32_t* dbs) {
  MORRIN_INJECT("srv_NumberOfPbkBlocksGet", F_PBK_BLOCKS);
  if (!count || !dbs) return fail(TMS_BAD_ARGUMENT, F_PBK_BLOCKS);
  *count = 0;
  *dbs = 0;
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(program, &kind)) return fail(e, F_PBK_BLOCKS);
  if (kind != OK_PROGRAM) return fail(kind == OK_NONE ? RES_NOT_FOUND : RES_WRONG_KIND, F_PBK_BLOCKS);
  std::int64_t blocks = 0;
  for (std::uint16_t k : {OK_Y5_FB, OK_Y5_FC, OK_Y5_SFB, OK_Y5_SFC}) {
    std::int32_t n = 0;
    if (std::uint32_t e = eid(tms_ObjectsCount(t, program, k, &n))) return fail(e, F_PBK_BLOCKS);
    blocks += n;
  }
  std::int32_t n = 0;
  if (std::uint32_t e = eid(tms_ObjectsCount(t, program, OK_Y5_DB, &n))) return fail(e, F_PBK_BLOCKS);
  *count = static_cast<std::uint16_t>(blocks > 0xFFFF ? 0xFFFF : blocks);
  *dbs = n;
  return 0;
}

uint64_t srv_LastIoPosGet(uint16_t t, uint64_t blockType, int32_t direction, uint64_t* position) {
  MORRIN_INJECT("srv_LastIoPosGet", F_LAST_IO_POS);
  if (!position) return fail(TMS_BAD_ARGUMENT, F_LAST_IO_POS);
  *position = 0;
  if (direction < 1 || direction > 3) return fail(RES_INVALID_VALUE, F_LAST_IO_POS);
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(blockType, &kind)) return fail(e, F_LAST_IO_POS);
  if (kind != OK_BLOCK_TYPE) return fail(RES_NOT_BLOCK_TYPE, F_LAST_IO_POS);
  std::vector<std::uint64_t> members;
  if (std::uint32_t e = childrenGet(t, LK_TYPE_MEMBER, blockType, &members)) return fail(e, F_LAST_IO_POS);
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    if (kindOf(*it) != OK_PARA_TYPE) continue;
    const void* r = nullptr;
    if (std::uint32_t e = readRec(t, *it, OK_PARA_TYPE, talvex::rec::para_type::kSize, &r)) return fail(e, F_LAST_IO_POS);
    if (talvex::rec::para_type::direction.get(r) == direction) {
      *position = *it;
      break;
    }
  }
  return 0;
}

int32_t srv_SelectFunctionVars(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    bool direct = false;
    return typeKindOf(t, blockTypeOfPara(t, id, &direct)) == 2;
  });
}

int32_t srv_SelectFunctionBlockVars2(uint16_t t, uint64_t id) {
  return guardedFilter([&]() -> bool {
    bool direct = false;
    const std::uint64_t type = blockTypeOfPara(t, id, &direct);
    return direct && typeKindOf(t, type) == 1;
  });
}

}  // extern "C"

}  // namespace talvex::morrin
