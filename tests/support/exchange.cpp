/*
 * Sets up a plant with charts, blocks and one structured parameter for the import and export
 * readers. SetUp makes the type and its blocks first, then turns S of B1 into a structure by
 * writing the records directly, and last reads the ids of the chart bodies.
 */
#include "exchange.h"

#include <gtest/gtest.h>

#include <vector>

#include "paras.h"
#include "records/para.h"
#include "records/para_type.h"

namespace tvtest {

// The type is added as an input (direction 1), and the direction is then overwritten with 0 in the
// same transaction, so no other transaction's commit comes between the two steps.
std::uint64_t makeMemberType(std::uint64_t blockType, const char* name, std::uint16_t dataType) {
  Tx tx;
  std::uint64_t pt = 0;
  EXPECT_EQ(idOf(addParaType(tx.h(), blockType, name, 1, dataType, 0, nullptr, &pt)), 0u) << name;
  void* w = nullptr;
  EXPECT_EQ(idOf(tms_ObjectWrite(tx.h(), pt, &w)), 0u);
  talvex::rec::para_type::direction.set(w, 0);
  tx.commit();
  return pt;
}

std::vector<std::uint64_t> makeStructureOf(std::uint64_t para, std::initializer_list<std::uint64_t> memberTypes) {
  std::vector<std::uint64_t> elements;
  Tx tx;
  for (std::uint64_t type : memberTypes) {
    std::uint64_t e = 0;
    EXPECT_EQ(idOf(tms_ObjectCreate(tx.h(), OK_PARA, talvex::rec::para::kSize, para, &e)), 0u);
    // Each element goes in after the one before it, which keeps the order of memberTypes; the
    // first has no predecessor and passes 0.
    EXPECT_EQ(idOf(tms_PcLinkInsert(tx.h(), LK_CONTENT, e, elements.empty() ? 0 : elements.back(), para, 0)), 0u);
    void* w = nullptr;
    EXPECT_EQ(idOf(tms_ObjectWrite(tx.h(), e, &w)), 0u);
    talvex::rec::para::paraTypeId.set(w, type);
    elements.push_back(e);
  }
  void* w = nullptr;
  EXPECT_EQ(idOf(tms_ObjectWrite(tx.h(), para, &w)), 0u);
  talvex::rec::para::structRef.set(w, elements.empty() ? 0 : *memberTypes.begin());
  // The type's id must be read before the next write call points w at another record. The STRUCT
  // data type is set on the parameter type, so it holds for other parameters that refer to the
  // same type, though only this one gets elements.
  std::uint64_t ptype = talvex::rec::para::paraTypeId.get(w);
  EXPECT_EQ(idOf(tms_ObjectWrite(tx.h(), ptype, &w)), 0u);
  talvex::rec::para_type::dataType.set(w, SRV_DT_STRUCT);
  tx.commit();
  return elements;
}

void ExchangeChart::SetUp() {
  FreshDatabase::SetUp();
  plant = makePlant(CF_Y5);
  {
    Tx tx;
    // The type is created by the server call itself because makeBlockType takes no comment.
    BlockTypeSetRecord header = typeHeader("PT", 1, "type comment");
    ASSERT_EQ(idOf(srv_BlockTypeCreate(tx.h(), plant.cpu, &header, nullptr, &type)), 0u);
    std::uint64_t pt = 0;
    ASSERT_EQ(idOf(addParaType(tx.h(), type, "IN1", 1, SRV_DT_REAL, 0, nullptr, &pt)), 0u);
    ASSERT_EQ(idOf(addParaType(tx.h(), type, "S", 1, SRV_DT_INT, 0, nullptr, &pt)), 0u);
    ASSERT_EQ(idOf(addParaType(tx.h(), type, "OUT", 2, SRV_DT_REAL, 0, nullptr, &pt)), 0u);
    ASSERT_EQ(idOf(dots_RepresentativeIdGet2(tx.h(), plant.cpu, TMS_REPRESENTATIVE_PROGRAM, &program)), 0u);
    tx.commit();
  }
  // The member types hang under a block type of their own, so that PT keeps just its three
  // parameter types.
  std::uint64_t members = makeBlockType(plant.cpu, "MEMBERS", {}, {});
  std::uint64_t typeA = makeMemberType(members, "a", SRV_DT_BOOL);
  std::uint64_t typeB = makeMemberType(members, "b", SRV_DT_INT);
  c1 = makeChart(plant.cpu, "C1");
  c2 = makeChart(plant.cpu, "C2");
  b1 = makeBlock(c1, type, "B1");
  b2 = makeBlock(c1, type, "B2");
  nested = makeChart(plant.cpu, "N", c1);
  b1In1 = paraOf(b1, "IN1");
  b1S = paraOf(b1, "S");
  b1Out = paraOf(b1, "OUT");
  b2In1 = paraOf(b2, "IN1");
  b2Out = paraOf(b2, "OUT");
  auto elements = makeStructureOf(b1S, {typeA, typeB});
  sA = elements[0];
  sB = elements[1];
  Tx tx(TM_READ);
  ASSERT_EQ(idOf(srv_ReplicationIdGet(tx.h(), c1, &c1Body)), 0u);
  ASSERT_EQ(idOf(srv_ReplicationIdGet(tx.h(), nested, &nestedBody)), 0u);
}

}  // namespace tvtest
