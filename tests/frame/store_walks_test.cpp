// The store's walk over every object kept in a container: depth first, not
// into nested containers, past dead and moved objects, undone with an abort;
// and the decoding of an id.
#include "support/fixture.h"

#include <quassel/walks.h>

#include <vector>

namespace store_walks_test {
namespace {

using tvtest::Fixture;
using tvtest::Tx;

std::uint32_t id(std::uint64_t r) { return rms_ErrorIdGet(r); }

class StoreWalks : public Fixture {
 protected:
  // cpu keeps program and y; program keeps x1 (with x11, x12) and x2.
  void SetUp() override {
    Fixture::SetUp();
    Tx tx;
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_CPU, 64, 0, &cpu)), 0u);
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_PROGRAM, 64, cpu, &program)), 0u);
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_CHART, 64, program, &x1)), 0u);
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_PARA, 64, x1, &x11)), 0u);
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_CHART, 64, program, &x2)), 0u);
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_PARA, 64, x1, &x12)), 0u);
    ASSERT_EQ(id(tms_ObjectCreate(tx.h(), OK_PROPERTY, 64, cpu, &y)), 0u);
    tx.commit();
  }
  // Every object a walk of the container delivers, in order; the answer that
  // ended it is checked to be the end.
  static std::vector<std::uint64_t> walk(std::uint64_t container) {
    Tx tx(TM_READ);
    std::vector<std::uint64_t> out;
    alignas(8) std::uint8_t cursor[8] = {};
    for (std::int32_t mode = MODE_FIRST; out.size() < 100; mode = MODE_NEXT) {
      std::uint64_t object = 0;
      const std::uint64_t r = tms_ObjectsGetAll(tx.h(), mode, container, cursor, &object);
      if (id(r) != 0) {
        EXPECT_EQ(id(r), RES_NO_ITEM);
        break;
      }
      out.push_back(object);
    }
    tx.commit();
    return out;
  }
  std::uint64_t cpu = 0, program = 0, x1 = 0, x11 = 0, x12 = 0, x2 = 0, y = 0;
};

TEST_F(StoreWalks, DepthFirstAndNotIntoNestedContainers) {
  EXPECT_EQ(walk(program), (std::vector<std::uint64_t>{x1, x11, x12, x2}));
  EXPECT_EQ(walk(cpu), (std::vector<std::uint64_t>{program, y}));
  EXPECT_EQ(walk(x2), std::vector<std::uint64_t>{});
}

TEST_F(StoreWalks, DeletedMovedAndAbortedObjects) {
  {
    Tx tx;
    ASSERT_EQ(id(tms_ObjectOwnerSet(tx.h(), x2, x11)), 0u);  // x2 now below x11
    ASSERT_EQ(id(tms_ObjectDelete(tx.h(), x12)), 0u);
    tx.commit();
  }
  EXPECT_EQ(walk(program), (std::vector<std::uint64_t>{x1, x11, x2}));
  {
    // What a dead object kept is not delivered; an abort brings it back.
    Tx tx;
    ASSERT_EQ(id(tms_ObjectDelete(tx.h(), x11)), 0u);
    alignas(8) std::uint8_t cursor[8] = {};
    std::vector<std::uint64_t> inside;
    std::uint64_t object = 0;
    for (std::int32_t mode = MODE_FIRST; id(tms_ObjectsGetAll(tx.h(), mode, program, cursor, &object)) == 0;
         mode = MODE_NEXT)
      inside.push_back(object);
    EXPECT_EQ(inside, std::vector<std::uint64_t>{x1});
    tx.abort();
  }
  EXPECT_EQ(walk(program), (std::vector<std::uint64_t>{x1, x11, x2}));
  {
    // Moved back: found under its first owner again.
    Tx tx;
    ASSERT_EQ(id(tms_ObjectOwnerSet(tx.h(), x2, program)), 0u);
    tx.commit();
  }
  EXPECT_EQ(walk(program), (std::vector<std::uint64_t>{x1, x11, x2}));
  EXPECT_EQ(walk(x11), std::vector<std::uint64_t>{});
}

TEST_F(StoreWalks, CursorAndContainerRefusals) {
  Tx tx(TM_READ);
  alignas(8) std::uint8_t cursor[8] = {};
  std::uint64_t object = 0;
  EXPECT_EQ(id(tms_ObjectsGetAll(tx.h(), MODE_NEXT, program, cursor, &object)), TMS_BAD_CURSOR);
  EXPECT_EQ(id(tms_ObjectsGetAll(tx.h(), MODE_FIRST, 0xFFFFFFF0u, cursor, &object)), RES_NOT_FOUND);
  EXPECT_EQ(id(tms_ObjectsGetAll(tx.h(), MODE_FIRST, program, nullptr, &object)), TMS_BAD_ARGUMENT);
  EXPECT_EQ(id(tms_ObjectsGetAll(tx.h(), 7, program, cursor, &object)), TMS_BAD_ARGUMENT);
  // After the end the walk stays ended.
  ASSERT_EQ(id(tms_ObjectsGetAll(tx.h(), MODE_FIRST, x1, cursor, &object)), 0u);
  ASSERT_EQ(id(tms_ObjectsGetAll(tx.h(), MODE_NEXT, x1, cursor, &object)), 0u);
  EXPECT_EQ(id(tms_ObjectsGetAll(tx.h(), MODE_NEXT, x1, cursor, &object)), RES_NO_ITEM);
  EXPECT_EQ(object, 0u);
  EXPECT_EQ(id(tms_ObjectsGetAll(tx.h(), MODE_NEXT, x1, cursor, &object)), RES_NO_ITEM);
  tx.commit();
}

TEST_F(StoreWalks, IdBranchGivesOwnerAndKind) {
  std::uint64_t owner = 9;
  std::uint16_t kind = 9;
  EXPECT_EQ(id(tms_ObjectIdBranch(x11, &owner, &kind)), 0u);
  EXPECT_EQ(owner, x1);
  EXPECT_EQ(kind, OK_PARA);
  {
    Tx tx;
    ASSERT_EQ(id(tms_ObjectDelete(tx.h(), x11)), 0u);
    tx.commit();
  }
  EXPECT_EQ(id(tms_ObjectIdBranch(x11, &owner, &kind)), RES_NOT_FOUND);
  EXPECT_EQ(owner, 0u);
  EXPECT_EQ(kind, 0u);
  EXPECT_EQ(id(tms_ObjectIdBranch(x1, nullptr, &kind)), TMS_BAD_ARGUMENT);
}

}  // namespace
}  // namespace store_walks_test
