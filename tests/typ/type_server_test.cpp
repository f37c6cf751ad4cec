// The server's type writers: parameter types placed and rewritten from the
// update records, and the blocks of a type made to follow it.
#include <cstring>
#include <string>
#include <vector>

#include "support/charts.h"
#include "support/fixture.h"
#include "records/para.h"
#include "records/para_type.h"

namespace type_server_test {
namespace {

using tvtest::read;

// Checks how edits to a block type's parameter list reach the list itself and the blocks built
// from it. SetUp gives each test a PID type with IN1, IN2 and OUT in that order, and one block B1
// in chart C1. The tests change the type inside a transaction and commit it, then compare order
// and values through names and value, which open read transactions of their own.
class TypeServer : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    type = tvtest::makeBlockType(plant.cpu, "PID", {{"IN1", SRV_DT_REAL}, {"IN2", SRV_DT_INT}}, {{"OUT", SRV_DT_REAL}});
    chart = tvtest::makeChart(plant.cpu, "C1");
    b1 = tvtest::makeBlock(chart, type, "B1");
  }
  // Zeroing the record also ends the name: memcpy leaves out the terminator, so a name has to be
  // shorter than its field. A test sets further fields on its copy, as with flag173.
  static ParaTypeSetRecord setRecord(const char* name, std::int32_t cls, std::int32_t dataType) {
    ParaTypeSetRecord s;
    std::memset(&s, 0, sizeof s);
    std::memcpy(s.name, name, std::strlen(name));
    s.paraClass = cls;
    s.dataType = dataType;
    s.flag176 = 1;
    return s;
  }
  // Returns the names in link order, so a comparison checks position as well as presence. An
  // unreadable child still adds an entry, which shows in the failure text where the list broke.
  std::vector<std::string> names(std::uint64_t owner, std::uint16_t link) {
    tvtest::Tx tx(TM_READ);
    std::vector<std::uint64_t> ids;
    EXPECT_EQ(tmsChildren(tx.h(), link, owner, &ids), 0u);
    std::vector<std::string> out;
    for (std::uint64_t id : ids) {
      const void* r = nullptr;
      if (read(tms_ObjectRead(tx.h(), id, &r)).id != 0 || !r) {
        out.push_back("?");
        continue;
      }
      std::uint64_t typeId = id;
      // Under LK_CONTENT the children are a block's parameters, named by the parameter type they
      // point to; under LK_TYPE_MEMBER the child is that type itself and is read again by the same
      // id.
      if (link == LK_CONTENT) typeId = talvex::rec::para::paraTypeId.get(r);
      if (read(tms_ObjectRead(tx.h(), typeId, &r)).id != 0 || !r) {
        out.push_back("gone");
        continue;
      }
      char n[25];
      talvex::rec::para_type::name.get(r, n, sizeof n);
      out.push_back(n);
    }
    return out;
  }
  std::uint64_t paraType(const char* name) {
    tvtest::Tx tx(TM_READ);
    std::uint64_t id = 0;
    EXPECT_EQ(read(srv_ParaTypeIdGet(tx.h(), name, type, 0, 0, &id, 0)).id, 0u) << name;
    return id;
  }
  std::string value(std::uint64_t object) {
    tvtest::Tx tx(TM_READ);
    char buffer[257] = {};
    EXPECT_EQ(read(srv_ValueGet(tx.h(), object, buffer, 0, 0)).id, 0u);
    return buffer;
  }
  tvtest::Plant plant;
  std::uint64_t type = 0, chart = 0, b1 = 0;
};

TEST_F(TypeServer, ParaTypesArePlacedAfterThePreviousAndMovedByTheUpdate) {
  TypeAddressRecord address;
  std::memset(&address, 0, sizeof address);
  std::uint64_t in1 = paraType("in1"), in2 = paraType("IN2");  // found whatever the case
  {
    tvtest::Tx tx;
    ParaTypeSetRecord s = setRecord("IN3", 1, SRV_DT_INT);
    std::uint64_t in3 = 0;
    // With IN1 as the previous parameter, IN1, IN2, OUT becomes IN1, IN3, IN2, OUT.
    ASSERT_EQ(read(srv_ParaTypeCreate(tx.h(), type, &s, &address, in1, &in3)).id, 0u);
    ParaTypeSetRecord first = setRecord("IN0", 1, SRV_DT_BOOL);
    std::uint64_t in0 = 0;
    // The type's own id as the previous one means the first place, ahead of IN1.
    ASSERT_EQ(read(srv_ParaTypeCreate(tx.h(), type, &first, &address, type, &in0)).id, 0u);
    tx.commit();
  }
  EXPECT_EQ(names(type, LK_TYPE_MEMBER), (std::vector<std::string>{"IN0", "IN1", "IN3", "IN2", "OUT"}));
  tvtest::Tx tx;
  ParaTypeSetRecord same = setRecord("IN2", 1, SRV_DT_INT);
  EXPECT_EQ(read(srv_ParaTypeUpdate(tx.h(), in2, &same, &address, paraType("IN3"), 0, 0)).id, 0u)
      << "nothing changed: no change reported";
  // IN2 stood after IN3; with IN1 as its previous it moves ahead of IN3, while name, class and
  // data type stay the same.
  EXPECT_EQ(read(srv_ParaTypeUpdate(tx.h(), in2, &same, &address, in1, 0, 0)).id, SRV_PARA_TYPE_CHANGED)
      << "a new place is a change";
  ParaTypeSetRecord retyped = setRecord("IN2", 1, SRV_DT_REAL);
  // The previous parameter is IN1 once more, so the data type alone accounts for this change.
  EXPECT_EQ(read(srv_ParaTypeUpdate(tx.h(), in2, &retyped, &address, in1, 0, 0)).id, SRV_PARA_TYPE_CHANGED);
  ParaTypeSetRecord multi = retyped;
  multi.flag173 = 1;
  EXPECT_EQ(read(srv_ParaTypeUpdate(tx.h(), in2, &multi, &address, in1, 0, 0)).id, SRV_MULTI_PIN_FIXED);
  tx.commit();
  EXPECT_EQ(names(type, LK_TYPE_MEMBER), (std::vector<std::string>{"IN0", "IN1", "IN2", "IN3", "OUT"}));
  EXPECT_EQ(value(in2), "REAL#0.0") << "a new data type starts from its default";
}

TEST_F(TypeServer, BlocksFollowTheTypeKeepingTheirValues) {
  std::uint64_t b2 = tvtest::makeBlock(chart, type, "B2");
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(srv_ValueSet(tx.h(), 0, tvtest::paraOf(b1, "IN1"), "7.5", nullptr, 0, 0, nullptr)).id, 0u);
    TypeAddressRecord address;
    std::memset(&address, 0, sizeof address);
    ParaTypeSetRecord s = setRecord("IN3", 1, SRV_DT_INT);
    std::uint64_t in3 = 0;
    ASSERT_EQ(read(srv_ParaTypeCreate(tx.h(), type, &s, &address, paraType("IN2"), &in3)).id, 0u);
    // Set on the type's own parameter before the blocks are updated, so that the IN3 they receive
    // carries 42.
    ASSERT_EQ(read(srv_ValueSet(tx.h(), 0, in3, "42", nullptr, 0, 1, nullptr)).id, 0u);
    // Empties the log so that the text searched at the end comes from this update.
    morrin_ctl_TypeUpdateLogClear();
    BlocksUpdateRecord record;
    std::memset(&record, 0, sizeof record);
    record.interfaceChanged = 1;
    // Everything up to IN3 stays; OUT goes with the deletion after it.
    ASSERT_EQ(read(srv_BlockTypeBlocksUpdate(tx.h(), type, &record, in3, 0, 0)).id, 0u);
    ASSERT_EQ(read(srv_BlockTypeParaTypesDelete(tx.h(), type, in3, 0)).id, 0u);
    tx.commit();
  }
  for (std::uint64_t b : {b1, b2}) {
    EXPECT_EQ(names(b, LK_CONTENT), (std::vector<std::string>{"IN1", "IN2", "IN3"})) << b;
    EXPECT_EQ(value(tvtest::paraOf(b, "IN3")), "INT#42");
  }
  EXPECT_EQ(value(tvtest::paraOf(b1, "IN1")), "REAL#7.5") << "a block's own value stays";
  EXPECT_EQ(names(type, LK_TYPE_MEMBER), (std::vector<std::string>{"IN1", "IN2", "IN3"}));
  EXPECT_NE(std::string(morrin_ctl_TypeUpdateLog()).find("blocks=2"), std::string::npos) << morrin_ctl_TypeUpdateLog();
}

}  // namespace
}  // namespace type_server_test
