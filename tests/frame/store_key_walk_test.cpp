// A filtered key walk resumed with the same cursor but another owner or key
// kind: each step walks the list its own arguments name, never the list an
// earlier step looked ahead in.
#include "quassel/control.h"
#include "support/fixture.h"

namespace {

using tvtest::Tx;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }
int32_t takeAll(uint16_t, uint64_t) { return TMS_FILTER_TAKE; }

class KeyWalk : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    first = object(OK_PROJECT);
    second = object(OK_PROJECT);
    for (auto* o : {&a1, &a2, &a3, &b1, &b2, &b3, &c2}) *o = object(OK_CHART);
    Tx tx;
    // The same key texts under both owners, and under another kind of the first.
    const struct {
      std::uint64_t owner;
      std::uint16_t kind;
      const char* key;
      std::uint64_t target;
    } keys[] = {{first, KK_CHART, "k1", a1},  {first, KK_CHART, "k2", a2},       {first, KK_CHART, "k3", a3},
                {second, KK_CHART, "k1", b1}, {second, KK_CHART, "k2", b2},      {second, KK_CHART, "k3", b3},
                {first, KK_HIER_ELEMENT, "k1", a1}, {first, KK_HIER_ELEMENT, "k2", c2}};
    for (const auto& k : keys) EXPECT_EQ(id(tms_KeySet(tx.h(), k.owner, k.kind, k.key, k.target)), 0u);
    tx.commit();
  }
  std::uint64_t first = 0, second = 0, a1 = 0, a2 = 0, a3 = 0, b1 = 0, b2 = 0, b3 = 0, c2 = 0;
};

TEST_F(KeyWalk, AResumedStepWalksTheListItsOwnArgumentsName) {
  struct Row {
    const char* what;
    std::uint64_t owner;
    std::uint16_t kind;
    std::uint64_t next;
    std::uint32_t answer;
  };
  const Row rows[] = {
      {"the same list", first, KK_CHART, a2, 0},
      // The position is the key text and the id: ("k1", b1) comes after ("k1", a1).
      {"another owner", second, KK_CHART, b1, 0},
      {"another kind", first, KK_HIER_ELEMENT, c2, TMS_KEY_LAST},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Tx tx(TM_READ);
    std::uint8_t cursor[TMS_KEY_CURSOR] = {};
    std::uint64_t obj = 0;
    ASSERT_EQ(id(tms_KeyNextWithFilter(tx.h(), MODE_FIRST, first, KK_CHART, "", takeAll, cursor, nullptr, &obj)), 0u);
    ASSERT_EQ(obj, a1);
    EXPECT_EQ(id(tms_KeyNextWithFilter(tx.h(), MODE_NEXT, r.owner, r.kind, "", takeAll, cursor, nullptr, &obj)),
              r.answer);
    EXPECT_EQ(obj, r.next);
  }
}

}  // namespace
