/*
 * Builds a Q2 program in two stages and reads the mapping objects the server keeps for it.
 * Q2Program sets up the running blocks; Q2Signals adds interface items, global variables and two
 * blocks that are not run. Each stage ends with makeQ2Maps, since maps can only be made for
 * objects that exist by then. The readers open transactions of their own, so they are meant for
 * committed state.
 */
#include "q2.h"

#include <gtest/gtest.h>

#include <cstring>

#include <morrin.h>
#include <morrin/params/parawrite.h>
#include <morrin/q2/q2_program.h>
#include <morrin/generation/y5_walks.h>
#include <quassel.h>
#include <talvex/talvex.h>

#include "connections.h"
#include "fixture.h"
#include "paras.h"
#include "records/global_var.h"
#include "records/para.h"
#include "records/operand_object.h"
#include "tasks.h"

namespace tvtest {

void makeQ2Maps(std::uint64_t cpu) {
  Tx tx;
  ASSERT_EQ(idOf(srv_Q2ProgramMapsMake(tx.h(), cpu)), 0u);
  tx.commit();
}

// The result record starts with a 4-byte present flag and has the map's id at byte 8. The id
// counts only when the flag is not zero.
std::uint64_t mapOf(std::uint64_t object) {
  Tx tx(TM_READ);
  std::uint8_t m[SRV_MAPPING_RESULTS_SIZE] = {};
  EXPECT_EQ(idOf(srv_MappingResultsGet(tx.h(), object, m, 0)), 0u);
  std::int32_t present = 0;
  std::uint64_t id = 0;
  std::memcpy(&present, m, 4);
  std::memcpy(&id, m + 8, 8);
  return present ? id : 0;
}

// For a CPU the map belongs to its program, so the id is first exchanged for the program's. The
// read transaction ends with its block, before the delete opens a writing one.
void dropMap(std::uint64_t object) {
  std::uint64_t target = object;
  if (kindOf(object) == OK_CPU) {
    Tx tx(TM_READ);
    ASSERT_EQ(idOf(srv_ReplicationIdGet(tx.h(), object, &target)), 0u);
  }
  const std::uint64_t map = mapOf(target);
  ASSERT_NE(map, 0u);
  Tx tx;
  ASSERT_EQ(idOf(tms_ObjectDelete(tx.h(), map)), 0u);
  tx.commit();
}

// Returns nothing because the ASSERT macros need a void function; on failure they leave out
// untouched. The size check comes before the copy: 2 bytes at offset 4 need a record of at least
// 6.
void storedBytes(std::uint64_t object, std::size_t offset, std::uint8_t* out, std::size_t n) {
  Tx tx(TM_READ);
  const void* r = nullptr;
  std::uint32_t size = 0;
  ASSERT_EQ(idOf(tms_ObjectRead(tx.h(), object, &r)), 0u);
  ASSERT_EQ(idOf(tms_ObjectSizeGet(object, &size)), 0u);
  ASSERT_LE(offset + n, size);
  std::memcpy(out, static_cast<const std::uint8_t*>(r) + offset, n);
}

template <typename T>
T storedAt(std::uint64_t object, std::size_t offset) {
  // Zeroed first, so a failed read gives 0 and not leftover memory.
  T v{};
  storedBytes(object, offset, reinterpret_cast<std::uint8_t*>(&v), sizeof v);
  return v;
}
// The template's body is in this file alone, so a test can link only with the types listed here.
// Add a line for a new one.
template std::uint8_t storedAt<std::uint8_t>(std::uint64_t, std::size_t);
template std::uint16_t storedAt<std::uint16_t>(std::uint64_t, std::size_t);
template std::int32_t storedAt<std::int32_t>(std::uint64_t, std::size_t);
template std::uint32_t storedAt<std::uint32_t>(std::uint64_t, std::size_t);

void Q2Program::SetUp() {
  FreshDatabase::SetUp();
  plant = makePlant(CF_Q2);
  program = programOfCpu(plant.cpu);
  task = taskOfCpu(plant.cpu, "TASK_FAST");
  slowTask = taskOfCpu(plant.cpu, "TASK_SLOW");
  fbType = makeBlockType(plant.cpu, "Q2FB", {{"IN", SRV_DT_REAL}}, {{"OUT", SRV_DT_REAL}}, 1);
  fcType = makeBlockType(plant.cpu, "Q2FC", {{"IN", SRV_DT_REAL}}, {{"OUT", SRV_DT_REAL}}, 2);
  chart = makeChart(plant.cpu, "Q2C");
  b1 = makeBlock(chart, fbType, "B1", 0, 1, 1);
  b2 = makeBlock(chart, fcType, "B2", 0, 20, 1);
  b3 = makeBlock(chart, fbType, "B3", 0, 40, 1);
  b1In = paraOf(b1, "IN");
  b2Out = paraOf(b2, "OUT");
  connect(b2Out, b1In);
  // B1 and B2 run inside the group, B3 directly in the task, which gives the maps both kinds of
  // container.
  group = makeRunGroup(task, "G");
  e1 = runBlock(group, b1);
  e2 = runBlock(group, b2);
  e3 = runBlock(task, b3);
  makeQ2Maps(plant.cpu);
}

}  // namespace tvtest

namespace tvtest {

namespace {
// Gives a global variable an operand object of an area with its fields.
void giveOperand(std::uint64_t variable, std::uint8_t area, std::uint16_t word1, std::uint8_t byte1) {
  Tx tx;
  std::uint64_t operand = 0;
  ASSERT_EQ(idOf(srv_Y5OperandCreate(tx.h(), variable, area, &operand)), 0u);
  void* w = nullptr;
  ASSERT_EQ(idOf(tms_ObjectWrite(tx.h(), operand, &w)), 0u);
  // Both fields are set in the transaction that creates the operand, so it is never committed half
  // filled.
  talvex::rec::operand_object::areaWord1.set(w, word1);
  talvex::rec::operand_object::areaByte1.set(w, byte1);
  tx.commit();
}
}  // namespace

// Needs the blocks of Q2Program::SetUp, and adds to a program whose maps were already made once.
void Q2Signals::SetUp() {
  Q2Program::SetUp();
  b1Out = paraOf(b1, "OUT");
  b2In = paraOf(b2, "IN");
  b3In = paraOf(b3, "IN");
  b3Out = paraOf(b3, "OUT");
  ci = makeInterfaceItem(chart, "CI", 1, SRV_DT_REAL);
  co = makeInterfaceItem(chart, "CO", 2, SRV_DT_REAL);
  // Interface assignments: CI feeds B3.IN (which looks for its source).
  wire(ci, b3In, SRV_CONN_INTERFACE);
  {
    Tx tx;
    void* w = nullptr;
    ASSERT_EQ(idOf(tms_ObjectWrite(tx.h(), b3In, &w)), 0u);
    // OR keeps the flags already set: 0x01 would become 0x05.
    talvex::rec::para::flags.set(w, static_cast<std::uint8_t>(talvex::rec::para::flags.get(w) | 0x04));
    tx.commit();
  }
  b4 = makeBlock(chart, fbType, "B4", 0, 60, 1);
  b4In = paraOf(b4, "IN");
  b4Out = paraOf(b4, "OUT");
  connect(b3Out, b4In);
  wire(b4Out, co, SRV_CONN_INTERFACE);
  // B1.OUT writes a data-block element.
  gvElement = makeGlobalVar(program, "DB1.X", SRV_DT_REAL);
  {
    Tx tx;
    void* w = nullptr;
    ASSERT_EQ(idOf(tms_ObjectWrite(tx.h(), gvElement, &w)), 0u);
    talvex::rec::global_var::representation.set(w, 1);
    tx.commit();
  }
  giveOperand(gvElement, 4, 7, 2);
  wireWriting(b1Out, gvElement);
  // B2.IN fed by a variable without symbol.
  {
    Tx tx;
    // Created directly in the store, so that no symbol is given to it; its data type must then be
    // set by hand.
    ASSERT_EQ(idOf(tms_ObjectCreate(tx.h(), OK_GLOBAL_VAR, talvex::rec::global_var::kSize, program, &gvNoSymbol)), 0u);
    void* w = nullptr;
    ASSERT_EQ(idOf(tms_ObjectWrite(tx.h(), gvNoSymbol, &w)), 0u);
    talvex::rec::global_var::dataType.set(w, SRV_DT_REAL);
    tx.commit();
  }
  wire(gvNoSymbol, b2In);
  // B5.IN fed by GV_IN, an operand of area 1.
  b5 = makeBlock(chart, fcType, "B5", 0, 80, 1);
  b5In = paraOf(b5, "IN");
  connectGlobal(b5In, "GV_IN");
  {
    Tx tx(TM_READ);
    // connectGlobal is given only the symbol, so the variable's id is found by its key in the
    // program before an operand can be attached.
    ASSERT_EQ(idOf(tms_KeyFind(tx.h(), program, KK_GLOBAL_VAR, "GV_IN", nullptr, &gvIn)), 0u);
  }
  giveOperand(gvIn, 1, 12, 3);
  // Covers what was added since the base class made its maps, B4 and B5 among them.
  makeQ2Maps(plant.cpu);
}

}  // namespace tvtest
