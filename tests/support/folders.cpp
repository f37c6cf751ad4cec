// Folders of the plant hierarchy made through the exports.
#include "folders.h"

#include <gtest/gtest.h>

#include <cstring>

#include <talvex/talvex.h>

#include "fixture.h"

namespace tvtest {

// The create call is given no place for the new id, so the folder is looked up by name among the
// children of parent. The last child comes with RES_LAST_ITEM, so its name is compared before that
// result ends the loop.
std::uint64_t makeFolder(std::uint64_t parent, const char* name) {
  EXPECT_EQ(read(gl_HierCreate(parent, name, parent, 0, TV_OWN_TRANSACTION)).id, 0u) << name;
  HierCursor cursor{};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    TvObjectId child = 0;
    OutObject record{};
    std::uint32_t e = read(gl_HiersGet(mode, parent, 4, &cursor, &child, &record, TV_OWN_TRANSACTION)).id;
    if (e != RES_OK && e != RES_LAST_ITEM) break;
    if (std::strncmp(record.name, name, sizeof record.name) == 0) return child;
    if (e == RES_LAST_ITEM) break;
  }
  ADD_FAILURE() << "folder " << name << " not found";
  return 0;
}

}  // namespace tvtest
