// Families of block types: a type hangs under its family or under nothing, and
// the program's members are its families only.
#include "support/charts.h"
#include "support/fixture.h"

namespace families_test {
namespace {

using tvtest::read;

// SetUp reads the program's id once, because types and families are made through the CPU while the
// program is what families hang under and are looked up by.
class Families : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    tvtest::Tx tx(TM_READ);
    srv_ReplicationIdGet(tx.h(), plant.cpu, &program);
  }
  // Returns 0 where the link read gives no parent, because parent starts at 0; the tests take that
  // 0 as a type outside any family.
  std::uint64_t parentOf(std::uint64_t child) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t parent = 0;
    tms_PcLinkParentGet(tx.h(), LK_TYPE_MEMBER, child, &parent);
    return parent;
  }
  tvtest::Plant plant;
  std::uint64_t program = 0;
};

TEST_F(Families, TypesHangUnderTheirFamilyAndTheProgramHoldsOnlyFamilies) {
  std::uint64_t f1 = tvtest::makeFamily(plant.cpu, "F1", "first");
  std::uint64_t a = tvtest::makeBlockType(plant.cpu, "A", {{"IN"}}, {{"OUT"}}, 1, f1);
  std::uint64_t c = tvtest::makeBlockType(plant.cpu, "C", {{"IN"}}, {});
  EXPECT_EQ(parentOf(a), f1);
  EXPECT_EQ(parentOf(c), 0u);
  EXPECT_EQ(parentOf(f1), program);
  tvtest::Tx tx(TM_READ);
  std::vector<std::uint64_t> members;
  ASSERT_EQ(tmsChildren(tx.h(), LK_TYPE_MEMBER, program, &members), 0u);
  // C has no family, so if it were linked under the program instead, it would turn up here with a
  // kind other than OK_FAMILY.
  for (std::uint64_t member : members) {
    std::uint16_t kind = 0;
    tms_ObjectTypeGet(member, &kind);
    EXPECT_EQ(kind, OK_FAMILY) << "member " << member;
  }
  std::uint64_t found = 0, type = 0;
  EXPECT_EQ(read(srv_FamilyIdGet(tx.h(), "F1", program, &found)).id, 0u);
  EXPECT_EQ(found, f1);
  EXPECT_EQ(read(srv_BlockTypeIdGet(tx.h(), plant.cpu, "A", &type)).id, 0u) << "the type stays keyed under the program";
  EXPECT_EQ(type, a);
}

TEST_F(Families, MovingATypeBetweenFamiliesAndOut) {
  std::uint64_t f1 = tvtest::makeFamily(plant.cpu, "F1");
  std::uint64_t f2 = tvtest::makeFamily(plant.cpu, "F2");
  std::uint64_t a = tvtest::makeBlockType(plant.cpu, "A", {}, {}, 1, f1);
  {
    // The inner scope commits and closes the move before parentOf opens its own read transaction.
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_BlockTypeFamilySet(tx.h(), a, f2)).id, 0u);
    tx.commit();
  }
  EXPECT_EQ(parentOf(a), f2);
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_BlockTypeFamilySet(tx.h(), a, 0)).id, 0u);
    tx.commit();
  }
  EXPECT_EQ(parentOf(a), 0u);
  tvtest::Tx tx;
  // The first row passes a family where a type belongs, the second a CPU where a family belongs.
  struct Row {
    std::uint64_t type, family;
    std::uint32_t code;
  } rows[] = {{f1, f2, RES_NOT_BLOCK_TYPE}, {a, plant.cpu, RES_WRONG_KIND}};
  for (const Row& row : rows) EXPECT_EQ(read(srv_BlockTypeFamilySet(tx.h(), row.type, row.family)).id, row.code);
  // Only the name is given and the rest is zeroed, which also ends the string; F1 already exists
  // in this CPU, so the create is refused.
  char record[SRV_FAMILY_RECORD_SIZE] = {'F', '1'};
  std::uint64_t again = 0;
  EXPECT_EQ(read(srv_FamilyCreate(tx.h(), plant.cpu, record, &again)).id, SRV_NAME_IN_USE);
}

}  // namespace
}  // namespace families_test
