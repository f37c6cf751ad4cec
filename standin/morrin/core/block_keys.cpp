// The keys that file each block under its block type (KK_BLOCK_OF_TYPE):
// the renames of a block type carry them over to the new name.
#include "morrin/core/block_keys.h"

#include <string>
#include <utility>
#include <vector>

#include "quassel.h"
#include "morrin/core/model.h"

namespace talvex::morrin {

std::uint32_t blockKeysRename(std::uint16_t t, std::uint64_t blockType, const char* oldName, const char* newName) {
  std::string from = oldName, to = newName;
  if (from == to) return 0;
  // Collected first: the walk must not see the keys it files anew.
  std::vector<std::pair<std::string, std::uint64_t>> found;
  std::uint8_t cursor[TMS_KEY_CURSOR] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    char key[TMS_KEY_MAX + 1] = {};
    std::uint64_t block = 0;
    std::uint32_t e = eid(tms_KeyNext(t, mode, blockType, KK_BLOCK_OF_TYPE, "", cursor, key, &block));
    if (e == TMS_KEY_END || e == TMS_KEY_NOT_FOUND) break;
    if (e != TMS_KEY_ITEM && e != TMS_KEY_LAST) return e;
    std::string k = key;
    std::string text = k.substr(0, k.find(TMS_KEY_SEP));
    if (text == from) found.emplace_back(k, block);
    if (e == TMS_KEY_LAST) break;
  }
  for (const auto& [key, block] : found) {
    if (std::uint32_t e = eid(tms_KeyDelete(t, blockType, KK_BLOCK_OF_TYPE, key.c_str(), block))) return e;
    std::string renamed = to + key.substr(from.size());
    if (std::uint32_t e = eid(tms_KeySet(t, blockType, KK_BLOCK_OF_TYPE, renamed.c_str(), block))) return e;
  }
  return 0;
}

}  // namespace talvex::morrin
