// Exports named an id that no object has (the id of a deleted object, whose
// kind the store still knows, or an id never handed out) refuse it before any
// change: a delete of nothing, or a reader of nothing, is not done.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <talvex/talvex.h>

#include "support/charts.h"
#include "support/null_table.h"

namespace stale_ids_test {
namespace {

using W = tvtest::NullWorld;
constexpr TvTransaction kOwn = TV_OWN_TRANSACTION;

// Ids of objects made and deleted through the exports, and one never made.
struct StaleIds {
  TvObjectId block = 0, para = 0, never = 0;
};

const StaleIds& stale() {
  static const StaleIds ids = [] {
    const W& w = tvtest::nullWorld();
    StaleIds s;
    s.block = tvtest::makeBlock(w.chart, w.blockType, "Gone");
    s.para = tvtest::paraOf(s.block, "IN1");
    EXPECT_EQ(iec_BlockDelete(s.block, kOwn), 0u);
    s.never = 0x7FFFFFFF00ull;
    return s;
  }();
  return ids;
}

std::vector<tvtest::NullRow> rows() {
  const StaleIds& s = stale();
  std::vector<tvtest::NullRow> r;
  struct Named {
    const char* kind;
    TvObjectId id;
  };
  for (Named n : {Named{"deleted block", s.block}, Named{"deleted parameter", s.para}, Named{"never made", s.never}}) {
    const TvObjectId id = n.id;
    auto name = [&](const char* function) { return strdup((std::string(function) + ", " + n.kind).c_str()); };
    r.push_back({name("isa_CtrlObjectDelete"), RES_WRONG_KIND, [id](const W&) { return isa_CtrlObjectDelete(id, 0, kOwn); }});
    r.push_back({name("gen_Y5ParaChangesGet"), RES_INVALID_VALUE, [id](const W&) { std::int32_t c = 0; return gen_Y5ParaChangesGet(id, &c, kOwn); }});
    r.push_back({name("gen_ObjectIsAsTask"), RES_INVALID_VALUE, [id](const W&) { std::int32_t o = 0; return gen_ObjectIsAsTask(id, &o, kOwn); }});
    r.push_back({name("gen_ObjectIsIkObject"), RES_INVALID_VALUE, [id](const W&) { std::int32_t o = 0; return gen_ObjectIsIkObject(id, &o, kOwn); }});
    r.push_back({name("typ_SfcBlockTypeCopy"), RES_NOT_BLOCK_TYPE, [id](const W& w) { return typ_SfcBlockTypeCopy(id, w.cpu, 0, 0, kOwn); }});
    r.push_back({name("isa_CtrlSignalConnectorDelete"), RES_CALLEE_FAILED, [id](const W& w) { return isa_CtrlSignalConnectorDelete(w.para, id, kOwn); }});
    // A deleted block is "no longer there"; another id names no block.
    r.push_back({name("iec_BlockDelete"), id == s.block ? RES_NOT_FOUND : RES_NOT_BLOCK,
                 [id](const W&) { return iec_BlockDelete(id, kOwn); }});
    r.push_back({name("gl_TextBlockDelete"), RES_NOT_CHART, [id](const W&) { return gl_TextBlockDelete(id, kOwn); }});
    r.push_back({name("gl_BlockTypeDelete"), RES_NOT_BLOCK_TYPE, [id](const W&) { return gl_BlockTypeDelete(id, kOwn); }});
    r.push_back({name("jix_WatchListDelete"), RES_WRONG_KIND, [id](const W&) { return jix_WatchListDelete(id, kOwn); }});
  }
  return r;
}

TEST(StaleIds, AreRefusedBeforeAnyChange) {
  const std::vector<tvtest::NullRow> table = rows();
  tvtest::expectNullRows(table);
  for (const tvtest::NullRow& row : table) std::free(const_cast<char*>(row.name));
}

}  // namespace
}  // namespace stale_ids_test
