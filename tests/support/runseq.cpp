/*
 * Walks a run sequence entry by entry and collects the object ids in order. RES_LAST_ITEM still
 * carries an entry, so it is stored before the walk ends; RES_NO_ITEM carries none.
 */
#include "runseq.h"

#include <gtest/gtest.h>

#include <talvex/talvex.h>

namespace tvtest {

std::vector<std::uint64_t> runOrder(std::uint64_t container) {
  std::vector<std::uint64_t> out;
  std::uint64_t iterator = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    OutAsTaskObject record;
    TvObjectId object = 0;
    std::uint32_t e = gl_ErrorIdGet(gl_AsTaskObjectsGet(mode, container, &iterator, &object, &record, 0xFFFF));
    if (e == RES_NO_ITEM) return out;
    EXPECT_TRUE(e == RES_OK || e == RES_LAST_ITEM) << std::hex << e;
    if (e != RES_OK && e != RES_LAST_ITEM) return out;
    out.push_back(object);
    if (e == RES_LAST_ITEM) return out;
  }
}

}  // namespace tvtest
