// State of a Y5 program its tools read: the collective alteration flag, the
// function-block descriptor of a block type and the block-folder stamp
// compared with the stamp taken at loading.
#include "morrin/generation/y5_state.h"
#include "morrin/client/ods.h"

#include <cstring>
#include <vector>

#include "morrin/core/inject.h"
#include "morrin/core/model.h"
#include "quassel/index.h"
#include "records/y5_mapping.h"
#include "morrin/generation/y5_model.h"

namespace talvex::morrin {
namespace {

// Only the first value is set and the others count up from it: F_FB_OD is 0xEB001 and
// F_FOLDER_COMPARE 0xEB002. An entry put in between shifts the later ones, so append new ones at
// the end.
enum : std::int32_t {
  F_COLLECTIVE_FLAG = 0xEB000,
  F_FB_OD,
  F_FOLDER_COMPARE,
};

// Takes the first mapping-results child in link order. Without one, mapping stays unwritten and
// the answer is RES_NOT_FOUND, which callers pass on as an error.
std::uint32_t y5MappingGet(std::uint16_t t, std::uint64_t program, std::uint64_t* mapping) {
  std::vector<std::uint64_t> children;
  if (std::uint32_t e = childrenGet(t, LK_RESOURCE_OWNER, program, &children)) return e;
  for (std::uint64_t child : children)
    if (kindOf(child) == OK_Y5_MAPPING_RESULTS) {
      *mapping = child;
      return 0;
    }
  return RES_NOT_FOUND;
}

}  // namespace

extern "C" {

// Accepts whatever y5ProgramGet resolves, the program itself or a CPU's replication. The flag is
// written only on success.
uint64_t srv_Y5CollectiveAlterationFlagGet(uint16_t t, uint64_t cpu, int32_t* flag) {
  MORRIN_INJECT("srv_Y5CollectiveAlterationFlagGet", F_COLLECTIVE_FLAG);
  if (!flag) return fail(TMS_BAD_ARGUMENT, F_COLLECTIVE_FLAG);
  std::uint64_t program = 0;
  if (std::uint32_t e = y5ProgramGet(t, cpu, &program)) return fail(e, F_COLLECTIVE_FLAG);
  std::vector<std::uint64_t> altered;
  // Only whether the list is empty counts: one altered object or fifty both give 1.
  if (std::uint32_t e = quassel_idx_AlteredObjects(t, program, &altered)) return fail(e, F_COLLECTIVE_FLAG);
  *flag = altered.empty() ? 0 : 1;
  return 0;
}

// A block type without a matching block is no error: the call returns 0 with found at 0, so
// callers must test found before using the descriptor.
uint64_t srv_Y5FbODGet(uint16_t t, uint64_t blockType, int32_t* found, OD* descriptor, int32_t selector) {
  MORRIN_INJECT("srv_Y5FbODGet", F_FB_OD);
  if (!found || !descriptor) return fail(TMS_BAD_ARGUMENT, F_FB_OD);
  std::uint16_t kind = OK_NONE;
  if (std::uint32_t e = kindGet(blockType, &kind)) return fail(e, F_FB_OD);
  if (kind != OK_BLOCK_TYPE) return fail(RES_NOT_BLOCK_TYPE, F_FB_OD);
  std::vector<std::uint64_t> resources;
  if (std::uint32_t e = childrenGet(t, LK_RESOURCE_OWNER, blockType, &resources)) return fail(e, F_FB_OD);
  *found = 0;
  for (std::uint64_t r : resources) {
    std::uint16_t k = kindOf(r);
    // The first match wins: with selector 1, an SFB linked ahead of an FB is the one described;
    // with other selectors the SFB is skipped.
    if (k == OK_Y5_FB || (selector == 1 && k == OK_Y5_SFB)) {
      if (std::uint32_t e = eid(srv_ObjectId_2_OD(t, r, descriptor))) return fail(e, F_FB_OD);
      *found = 1;
      break;
    }
  }
  return 0;
}

// The result is 1 for different and 0 for equal stamps; it does not tell which is later.
uint64_t srv_Y5BlockFolderModificationTimestampCompare(uint16_t t, uint64_t object, int32_t* result) {
  MORRIN_INJECT("srv_Y5BlockFolderModificationTimestampCompare", F_FOLDER_COMPARE);
  if (!result) return fail(TMS_BAD_ARGUMENT, F_FOLDER_COMPARE);
  std::uint64_t program = 0, mapping = 0;
  if (std::uint32_t e = y5ProgramGet(t, object, &program)) return fail(e, F_FOLDER_COMPARE);
  if (std::uint32_t e = y5MappingGet(t, program, &mapping)) return fail(e, F_FOLDER_COMPARE);
  const void* r = nullptr;
  if (std::uint32_t e = readRec(t, mapping, OK_Y5_MAPPING_RESULTS, rec::y5_mapping::kSize, &r))
    return fail(e, F_FOLDER_COMPARE);
  // Both buffers must keep the length given to memcmp below.
  std::uint8_t folder[6], loaded[6];
  rec::y5_mapping::blockFolderStamp.get(r, folder);
  rec::y5_mapping::loadStamp.get(r, loaded);
  *result = std::memcmp(folder, loaded, 6) != 0 ? 1 : 0;
  return 0;
}

}  // extern "C"

}  // namespace talvex::morrin
