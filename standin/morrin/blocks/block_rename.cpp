// A block found by name on its chart body, and the rename of a block there
// (srv_BlockRename, versions.h): the block stays filed under its block type by
// its new name.
#include "morrin/core/versions.h"
#include "morrin/blocks/blocks.h"

#include <cstring>
#include <string>

#include "morrin/blocks/type_store.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/core/name_index.h"
#include "records/block.h"

namespace talvex::morrin {
namespace {

// Among the function ids of the object renames (versions.cpp).
enum : std::int32_t { F_BLOCK_RENAME = 0xE0C04 };
// Among the function ids of the element sets (eleset.cpp).
enum : std::int32_t { F_BLOCK_EXIST = 0xE084B };

namespace bl = rec::block;

}  // namespace

std::string blockName(std::uint16_t t, std::uint64_t block) {
  const void* r = nullptr;
  char buf[17] = {};
  if (readRec(t, block, OK_BLOCK, bl::kSize, &r) == 0) bl::name.get(r, buf, sizeof buf);
  return buf;
}

extern "C" {

uint64_t srv_BlockRename(uint16_t t, const void* request, uint64_t body, uint64_t block) {
  MORRIN_INJECT("srv_BlockRename", F_BLOCK_RENAME);
  if (!request) return fail(TMS_BAD_ARGUMENT, F_BLOCK_RENAME);
  if (kindOf(block) != OK_BLOCK) return fail(RES_NOT_BLOCK, F_BLOCK_RENAME);
  if (parentOf(t, LK_CONTENT, block) != body) return fail(RES_WRONG_CONTAINER, F_BLOCK_RENAME);
  char name[17] = {}, old[17] = {};
  std::memcpy(name, request, 16);
  std::memcpy(old, static_cast<const char*>(request) + 17, 16);
  if (std::uint32_t e = nameRefusal(name, OK_BLOCK)) return fail(e, F_BLOCK_RENAME);
  std::uint64_t holder = 0;
  std::uint64_t r = srv_BlockJixExist(t, name, body, &holder);
  if (eid(r) == SRV_NAME_IN_USE && holder != block) return r;
  if (eid(r) && eid(r) != SRV_NAME_IN_USE) return r;
  const void* current = nullptr;
  if (std::uint32_t e = readRec(t, block, OK_BLOCK, rec::block::kSize, &current)) return fail(e, F_BLOCK_RENAME);
  if (!rec::block::name.equals(current, old)) return fail(RES_INVALID_VALUE, F_BLOCK_RENAME);
  // The block is filed under its type by its name.
  if (std::uint32_t e = blockKeyDrop(t, block)) return fail(e, F_BLOCK_RENAME);
  void* b = nullptr;
  if (std::uint32_t e = writeRec(t, block, OK_BLOCK, rec::block::kSize, &b)) return fail(e, F_BLOCK_RENAME);
  rec::block::name.set(b, name);
  if (std::uint32_t e = blockKeyPut(t, block)) return fail(e, F_BLOCK_RENAME);
  return 0;
}

uint64_t srv_BlockJixExist(uint16_t t, const void* check, uint64_t body, uint64_t* found) {
  MORRIN_INJECT("srv_BlockJixExist", F_BLOCK_EXIST);
  if (!check || !found) return answer(TMS_BAD_ARGUMENT, F_BLOCK_EXIST);
  *found = 0;
  if (kindOf(body) != OK_JIX_BODY) return answer(RES_NOT_CHART, F_BLOCK_EXIST);
  char name[17] = {};
  std::memcpy(name, check, 16);
  for (std::uint64_t c : childrenOf(t, LK_CONTENT, body))
    if (kindOf(c) == OK_BLOCK && blockName(t, c) == name) {
      *found = c;
      return answer(SRV_NAME_IN_USE, F_BLOCK_EXIST);
    }
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
