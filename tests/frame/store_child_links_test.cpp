// What the children of one object are linked to, in one store call: each
// child's own children of a link kind, then the other end of its inverse
// link, in the children's order; the count of them all whatever the room.
#include <quassel/child_links.h>

#include <vector>

#include "quassel/control.h"
#include "support/fixture.h"

namespace store_child_links_test {
namespace {

using tvtest::Tx;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

constexpr std::uint16_t kDown = LK_CONTENT, kOut = LK_CONNECTION, kInv = ILK_CONNECTION_SINK;

// A parent with four children: P1 (OK_PARA) with two children over kOut and an
// inverse link, P2 (OK_PARA) with nothing, X (OK_BLOCK) with a child over kOut
// and an inverse link, P3 (OK_PARA) with only an inverse link.
class ChildLinks : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    parent = object(OK_BLOCK);
    for (std::uint16_t k : {OK_PARA, OK_PARA, OK_BLOCK, OK_PARA}) kids.push_back(object(k));
    for (int i = 0; i < 6; ++i) others.push_back(object(OK_CONNECTION));
    Tx tx;
    std::uint64_t after = 0;
    for (std::uint64_t k : kids) {
      ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), kDown, k, after, parent, 0)), 0u);
      after = k;
    }
    ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), kOut, others[0], 0, kids[0], 0)), 0u);
    ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), kOut, others[1], others[0], kids[0], 0)), 0u);
    ASSERT_EQ(id(tms_InverseLinkSet(tx.h(), kInv, kids[0], others[2])), 0u);
    ASSERT_EQ(id(tms_PcLinkInsert(tx.h(), kOut, others[3], 0, kids[2], 0)), 0u);
    ASSERT_EQ(id(tms_InverseLinkSet(tx.h(), kInv, kids[2], others[4])), 0u);
    ASSERT_EQ(id(tms_InverseLinkSet(tx.h(), kInv, kids[3], others[5])), 0u);
    tx.commit();
  }
  // The answer and the ids gathered with room for capacity of them.
  std::uint32_t gather(std::uint16_t t, std::uint64_t of, std::uint16_t kind, std::uint16_t childLink,
                       std::uint16_t inverseKind, std::uint32_t capacity, std::vector<std::uint64_t>* ids,
                       std::uint32_t* count) {
    ids->assign(capacity, 0);
    *count = 12345;
    return id(tms_PcLinkChildLinksGet(t, kDown, of, kind, childLink, inverseKind, capacity ? ids->data() : nullptr,
                                      capacity, count));
  }
  std::uint64_t parent = 0;
  std::vector<std::uint64_t> kids, others;
};

TEST_F(ChildLinks, GathersEachChildsLinksInOrder) {
  Tx tx(TM_READ);
  using Ids = std::vector<std::uint64_t>;
  const Ids& o = others;
  struct Case {
    const char* what;
    std::uint16_t kind, childLink, inverseKind;
    Ids expected;
  } cases[] = {
      {"parameters, both ways", OK_PARA, kOut, kInv, {o[0], o[1], o[2], o[5]}},
      {"every child, both ways", 0, kOut, kInv, {o[0], o[1], o[2], o[3], o[4], o[5]}},
      {"parameters, children only", OK_PARA, kOut, TMS_LINK_KIND_NONE, {o[0], o[1]}},
      {"parameters, inverse only", OK_PARA, TMS_LINK_KIND_NONE, kInv, {o[2], o[5]}},
      {"blocks only", OK_BLOCK, kOut, kInv, {o[3], o[4]}},
      {"a kind no child has", OK_CHART, kOut, kInv, {}},
      {"other link kinds", OK_PARA, LK_HIERARCHY, ILK_REPLICATION, {}},
      {"neither part", 0, TMS_LINK_KIND_NONE, TMS_LINK_KIND_NONE, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint64_t> ids;
    std::uint32_t count = 0;
    ASSERT_EQ(gather(tx.h(), parent, c.kind, c.childLink, c.inverseKind, 8, &ids, &count), 0u) << c.what;
    ASSERT_EQ(count, c.expected.size()) << c.what;
    ids.resize(count);
    EXPECT_EQ(ids, c.expected) << c.what;
  }
  // A child without children of its own gathers nothing.
  std::vector<std::uint64_t> ids;
  std::uint32_t count = 0;
  ASSERT_EQ(gather(tx.h(), kids[1], 0, kOut, kInv, 4, &ids, &count), 0u);
  EXPECT_EQ(count, 0u);
}

TEST_F(ChildLinks, TooLittleRoomStillCountsAll) {
  Tx tx(TM_READ);
  for (std::uint32_t room : {0u, 1u, 3u}) {
    std::vector<std::uint64_t> ids;
    std::uint32_t count = 0;
    ASSERT_EQ(gather(tx.h(), parent, 0, kOut, kInv, room, &ids, &count), 0u) << room;
    EXPECT_EQ(count, 6u) << room;
    for (std::uint32_t i = 0; i < room; ++i) EXPECT_EQ(ids[i], others[i]) << room << " " << i;
  }
}

TEST_F(ChildLinks, FollowsChangesAndTheirAbort) {
  std::vector<std::uint64_t> ids;
  std::uint32_t count = 0;
  {
    Tx tx;
    ASSERT_EQ(id(tms_InverseLinkDelete(tx.h(), kInv, kids[3])), 0u);
    ASSERT_EQ(id(tms_PcLinkDelete(tx.h(), kOut, others[0], nullptr)), 0u);
    ASSERT_EQ(gather(tx.h(), parent, OK_PARA, kOut, kInv, 8, &ids, &count), 0u);
    ids.resize(count);
    EXPECT_EQ(ids, (std::vector<std::uint64_t>{others[1], others[2]}));
    tx.abort();
  }
  Tx tx(TM_READ);
  ASSERT_EQ(gather(tx.h(), parent, OK_PARA, kOut, kInv, 8, &ids, &count), 0u);
  ids.resize(count);
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{others[0], others[1], others[2], others[5]}));
}

TEST_F(ChildLinks, RefusesWhatItCannotAnswer) {
  Tx tx(TM_READ);
  constexpr std::uint64_t kGone = ~std::uint64_t{0} >> 8;
  std::uint64_t ids[4] = {};
  std::uint32_t count = 7;
  struct Case {
    const char* what;
    std::uint16_t t;
    std::uint64_t of;
    std::uint64_t* ids;
    std::uint32_t room;
    std::uint32_t* count;
    std::uint32_t answer;
  } cases[] = {
      {"no such parent", tx.h(), kGone, ids, 4, &count, RES_NOT_FOUND},
      {"no count", tx.h(), parent, ids, 4, nullptr, TMS_BAD_ARGUMENT},
      {"room without ids", tx.h(), parent, nullptr, 4, &count, TMS_BAD_ARGUMENT},
      {"bad handle", 0, parent, ids, 4, &count, TMS_BAD_HANDLE},
  };
  for (const Case& c : cases) {
    count = 7;
    EXPECT_EQ(id(tms_PcLinkChildLinksGet(c.t, kDown, c.of, 0, kOut, kInv, c.ids, c.room, c.count)), c.answer)
        << c.what;
    if (c.answer == RES_NOT_FOUND) {
      EXPECT_EQ(count, 0u) << c.what;
    }
  }
  // A failure armed for it is answered as it stands.
  quassel_ctl_FailCall("tms_PcLinkChildLinksGet", 1, 0x60735);
  EXPECT_EQ(id(tms_PcLinkChildLinksGet(tx.h(), kDown, parent, 0, kOut, kInv, ids, 4, &count)), 0x60735u);
  quassel_ctl_Reset();
}

}  // namespace
}  // namespace store_child_links_test
