/*
 * Builds a CPU with a block whose parameters can be compiled into DB elements, and sets up single
 * pieces of its controller resources. makeResourcePlant makes everything and then clears the
 * alteration flags, so later changes stand out. The other builders each work in one transaction;
 * where the server's creator does not take a field, they write it into the new object's record
 * before the commit.
 */
#include "support/y5_resources.h"

#include <morrin.h>
#include <quassel.h>

#include "records/operand_object.h"
#include "records/y5_db.h"
#include "records/y5_db_elem.h"
#include "support/charts.h"

namespace tvtest {

ResourcePlant makeResourcePlant(int family) {
  ResourcePlant p;
  // For a family other than CF_Y5 just the plant and the program are filled in; the mapping id
  // stays 0.
  if (family == CF_Y5) {
    p.y5 = makeY5Plant();
  } else {
    p.y5.plant = makePlant(family);
    Tx tx(TM_READ);
    EXPECT_EQ(read(srv_ReplicationIdGet(tx.h(), p.y5.plant.cpu, &p.y5.program)).id, 0u);
  }
  p.type = makeBlockType(p.y5.plant.cpu, uniqueName("RT").c_str(),
                         {{"IN", SRV_DT_INT}, {"S", SRV_DT_STRING, 10}, {"TR", 35}, {"FLAG", SRV_DT_BOOL}}, {});
  p.chart = makeChart(p.y5.plant.cpu, uniqueName("RC").c_str());
  p.block = makeBlock(p.chart, p.type, "B1");
  p.in = paraOf(p.block, "IN");
  p.text = paraOf(p.block, "S");
  p.ref = paraOf(p.block, "TR");
  p.flag = paraOf(p.block, "FLAG");
  p.db = makeY5Db(p.y5.program, 10);
  // As the last generation left it: nothing altered since.
  Tx tx;
  EXPECT_EQ(read(tms_AlterationFlagsResetAll(tx.h(), p.y5.program)).id, 0u);
  tx.commit();
  return p;
}

std::uint64_t compileInto(std::uint64_t db, std::uint64_t object, std::uint16_t offset, std::uint8_t bit) {
  Tx tx;
  std::uint64_t element = 0;
  EXPECT_EQ(read(srv_Y5DbElementCreate(tx.h(), db, object, offset, &element)).id, 0u);
  void* w = nullptr;
  EXPECT_EQ(read(tms_ObjectWrite(tx.h(), element, &w)).id, 0u);
  // The creator takes the byte offset but no bit, so the bit is written into the record, in the
  // same transaction.
  talvex::rec::y5_db_elem::bit.set(w, bit);
  tx.commit();
  return element;
}

std::uint64_t makeOperand(std::uint64_t object, std::uint8_t area, std::uint16_t word1, std::uint16_t word2,
                          std::uint8_t byte1, std::uint16_t word3, std::uint8_t byte3) {
  namespace oo = talvex::rec::operand_object;
  Tx tx;
  std::uint64_t operand = 0;
  EXPECT_EQ(read(srv_Y5OperandCreate(tx.h(), object, area, &operand)).id, 0u);
  void* w = nullptr;
  EXPECT_EQ(read(tms_ObjectWrite(tx.h(), operand, &w)).id, 0u);
  oo::areaWord1.set(w, word1);
  oo::areaWord2.set(w, word2);
  oo::areaByte1.set(w, byte1);
  // Area 4 stores word3 in full and byte3 behind it. Other areas keep the low byte of word3, so
  // 0x0123 becomes 0x23, and byte3 is not used.
  if (area == 4) {
    oo::areaWord3.set(w, word3);
    oo::areaByte3.set(w, byte3);
  } else {
    oo::areaByte2.set(w, static_cast<std::uint8_t>(word3));
  }
  tx.commit();
  return operand;
}

void setLoadState(std::uint64_t object, std::int32_t state) {
  Tx tx;
  EXPECT_EQ(read(srv_StatesSet(tx.h(), object, state)).id, 0u);
  tx.commit();
}

std::int32_t loadStateOf(std::uint64_t object) {
  Tx tx(TM_READ);
  // Stays -1 when the read delivers nothing.
  std::int32_t state = -1;
  EXPECT_EQ(read(srv_Y5LoadStateGet(tx.h(), object, &state)).id, 0u);
  return state;
}

void setAttr(std::uint64_t object, const char* name, const char* value) {
  Tx tx;
  EXPECT_EQ(read(srv_AttrSet(tx.h(), object, name, value)).id, 0u);
  tx.commit();
}

std::uint64_t textualRef(std::uint64_t sink, const char* text) {
  Tx tx;
  std::uint64_t connection = 0;
  EXPECT_EQ(read(srv_TextualRefCreate(tx.h(), sink, text, &connection)).id, 0u);
  tx.commit();
  return connection;
}

void markDeleted(std::uint64_t db) {
  Tx tx;
  void* w = nullptr;
  EXPECT_EQ(read(tms_ObjectWrite(tx.h(), db, &w)).id, 0u);
  talvex::rec::y5_db::origin.set(w, SRV_Y5_ORIGIN_DELETED);
  tx.commit();
}

}  // namespace tvtest
