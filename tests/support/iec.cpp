/*
 * Builds the IEC resource in dependent steps: types first, then charts and blocks, then
 * connections and the operand, and last the run sequence. The helpers above SetUp write type
 * records directly where a STRUCT is needed. Each step uses ids that earlier steps left in the
 * fixture's fields, so the order matters.
 */
#include "iec.h"

#include <morrin.h>
#include <morrin/iec/iec.h>
#include <morrin/sfc/sfc_logic.h>
#include <quassel.h>

#include <vector>
#include <records/data_type.h>
#include <records/para.h>
#include <records/para_type.h>

#include "connections.h"

namespace tvtest {
namespace {

// A STRUCT data type of the program with INT members, as the type writers
// build one: the members are parameter types under it over LK_TYPE_MEMBER.
std::uint64_t makeStructType(std::uint64_t program, std::uint64_t* m1, std::uint64_t* m2) {
  Tx tx;
  std::uint64_t type = 0;
  EXPECT_EQ(idOf(tms_ObjectCreate(tx.h(), OK_STRUCT_TYPE, talvex::rec::data_type::kSize, program, &type)), 0u);
  std::uint64_t* members[] = {m1, m2};
  // Holds the member inserted last, so that the second goes in after the first and the two keep
  // the order m1, m2.
  std::uint64_t after = 0;
  for (std::uint64_t* m : members) {
    EXPECT_EQ(idOf(tms_ObjectCreate(tx.h(), OK_PARA_TYPE, talvex::rec::para_type::kSize, type, m)), 0u);
    EXPECT_EQ(idOf(tms_PcLinkInsert(tx.h(), LK_TYPE_MEMBER, *m, after, type, 0)), 0u);
    void* w = nullptr;
    EXPECT_EQ(idOf(tms_ObjectWrite(tx.h(), *m, &w)), 0u);
    talvex::rec::para_type::direction.set(w, 1);
    talvex::rec::para_type::dataType.set(w, SRV_DT_INT);
    after = *m;
  }
  tx.commit();
  return type;
}

// The parameter type of a block type bearing a name (0: none).
std::uint64_t memberNamed(std::uint64_t type, const char* name) {
  Tx tx(TM_READ);
  std::vector<std::uint64_t> members;
  EXPECT_EQ(tmsChildren(tx.h(), LK_TYPE_MEMBER, type, &members), 0u);
  for (std::uint64_t m : members) {
    const void* r = nullptr;
    EXPECT_EQ(idOf(tms_ObjectRead(tx.h(), m, &r)), 0u);
    // Returning from inside the loop is fine for the transaction, which Tx aborts in its
    // destructor. A failed read leaves r null, and that member is passed over.
    if (r && talvex::rec::para_type::name.equals(r, name)) return m;
  }
  ADD_FAILURE() << "no parameter type " << name;
  return 0;
}

// Turns a parameter type into a STRUCT of the data type.
void makeStructVarType(std::uint64_t paraType, std::uint64_t structType) {
  // Both fields belong together: dataType says that it is a STRUCT, and structTypeId says which
  // one.
  Tx tx;
  void* w = nullptr;
  EXPECT_EQ(idOf(tms_ObjectWrite(tx.h(), paraType, &w)), 0u);
  talvex::rec::para_type::dataType.set(w, SRV_DT_STRUCT);
  talvex::rec::para_type::structTypeId.set(w, structType);
  tx.commit();
}

}  // namespace

std::uint64_t paraTypeOf(std::uint64_t para) {
  Tx tx(TM_READ);
  const void* r = nullptr;
  EXPECT_EQ(idOf(tms_ObjectRead(tx.h(), para, &r)), 0u);
  // A parameter that cannot be read fails the test and gives 0.
  return r ? talvex::rec::para::paraTypeId.get(r) : 0;
}

void IecWorld::SetUp() {
  FreshDatabase::SetUp();
  plant = makePlant(CF_IEC);
  {
    Tx tx(TM_READ);
    EXPECT_EQ(idOf(srv_ReplicationIdGet(tx.h(), plant.cpu, &program)), 0u);
  }
  family = makeFamily(plant.cpu, "F1");
  typeA = makeBlockType(plant.cpu, "A", {{"IN1", SRV_DT_REAL}, {"IN2", SRV_DT_INT}, {"S", SRV_DT_INT}},
                        {{"OUT", SRV_DT_REAL}}, 1, family);
  typeB = makeBlockType(plant.cpu, "B", {{"X", SRV_DT_REAL}}, {{"Y", SRV_DT_REAL}}, 2, family);
  typeC = makeBlockType(plant.cpu, "C", {{"I", SRV_DT_BOOL}}, {}, 2, 0);
  structType = makeStructType(program, &member1, &member2);
  varTypeS = memberNamed(typeA, "S");
  // This comes before any block of type A is made, so B1 is built from a type whose S is already a
  // STRUCT.
  makeStructVarType(varTypeS, structType);
  gvA = makeGlobalVar(program, "GV_A", SRV_DT_REAL);
  gvB = makeGlobalVar(program, "GV_B", SRV_DT_REAL);

  chart = makeChart(plant.cpu, "C1");
  b1 = makeBlock(chart, typeA, "B1");
  b2 = makeBlock(chart, typeB, "B2");
  nested = makeChart(plant.cpu, "N", chart);
  pin = makeInterfaceItem(nested, "PIN", 1, SRV_DT_REAL);
  b1In1 = paraOf(b1, "IN1");
  b1Out = paraOf(b1, "OUT");
  b2X = paraOf(b2, "X");
  connect(b1Out, b2X);
  sfc = makeSfcStep(plant.cpu, "S");
  operand = makeOperand(sfc, SRV_OPERAND_VARIABLE, SRV_DT_REAL);
  // The operand is fed by a text naming chart, block and parameter, so B1 must already exist under
  // that name.
  feedOperand(operand, variableText(chart, "B1", "OUT").c_str(), SRV_DT_REAL);
  {
    // A write transaction, unlike the earlier lookup of the program, because the textual reference
    // is created in it.
    Tx tx;
    EXPECT_EQ(idOf(srv_ReplicationIdGet(tx.h(), chart, &body)), 0u);
    EXPECT_EQ(idOf(srv_ReplicationIdGet(tx.h(), nested, &nestedBody)), 0u);
    EXPECT_EQ(idOf(srv_TextualRefCreate(tx.h(), b1In1, "REF_TEXT", &textRef)), 0u);
    tx.commit();
  }

  task = makeTask(program);
  group = makeGroup(task);
  // The blocks run inside the group, while the SFC body hangs directly under the task, beside the
  // group.
  b1Element = runIn(group, b1);
  b2Element = runIn(group, b2);
  sfcElement = runIn(task, sfc.body);
}

}  // namespace tvtest
