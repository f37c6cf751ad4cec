// The rename of a block on its chart body (srv_BlockRename, versions.h): the
// block stays filed under its block type by its new name.
#include "morrin/core/versions.h"
#include "morrin/charts/eleset.h"

#include <cstring>

#include "morrin/blocks/type_store.h"
#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "morrin/core/name_index.h"
#include "records/block.h"

namespace talvex::morrin {
namespace {

// Among the function ids of the object renames (versions.cpp).
enum : std::int32_t { F_BLOCK_RENAME = 0xE0C04 };

}  // namespace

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

}  // extern "C"

}  // namespace talvex::morrin
