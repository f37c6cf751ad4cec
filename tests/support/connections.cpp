/*
 * Sets up the connection chart and puts run-sequence elements, global variables and connections
 * into the store. Some builders go through the server's connect call, while wire and the
 * run-sequence builders write objects and links directly, so they can make states the server would
 * not. Each builder commits its own transactions, so what it made is there for the next call.
 */
#include "connections.h"

#include <gtest/gtest.h>

#include <cstring>

#include <morrin/params/parawrite.h>

#include "records/connection.h"
#include "records/global_var.h"

namespace tvtest {

namespace {

// Creates an object with a 64-byte record under parent and files it there over the given link. The
// checks are EXPECT because ASSERT needs a void function; after a refusal the id may be 0.
std::uint64_t linked(std::uint16_t kind, std::uint16_t link, std::uint64_t parent) {
  Tx tx;
  std::uint64_t id = 0;
  EXPECT_EQ(idOf(tms_ObjectCreate(tx.h(), kind, 64, parent, &id)), 0u);
  EXPECT_EQ(idOf(tms_PcLinkInsert(tx.h(), link, id, 0, parent, 0)), 0u);
  tx.commit();
  return id;
}
}  // namespace

void ConnectionChart::SetUp() {
  FreshDatabase::SetUp();
  plant = makePlant(CF_Y5);
  {
    // The block limits this read transaction to the lookup, so it is closed before the builders
    // below open their own.
    Tx tx(TM_READ);
    ASSERT_EQ(idOf(srv_ReplicationIdGet(tx.h(), plant.cpu, &program)), 0u);
  }
  type = makeBlockType(plant.cpu, "CT", {{"IN", SRV_DT_REAL}, {"IN2", SRV_DT_INT}}, {{"OUT", SRV_DT_REAL}});
  chart = makeChart(plant.cpu, "C1");
  b1 = makeBlock(chart, type, "B1");
  b2 = makeBlock(chart, type, "B2");
  b3 = makeBlock(chart, type, "B3");
  b1Out = paraOf(b1, "OUT");
  b2In = paraOf(b2, "IN");
  b2In2 = paraOf(b2, "IN2");
  b3In = paraOf(b3, "IN");
  // Only B3.IN is fed here; both inputs of B2 stay free for a test to connect.
  connect(b1Out, b3In);
  gvA = makeGlobalVar(program, "GV_A", SRV_DT_REAL);
  gvB = makeGlobalVar(program, "GV_B", SRV_DT_REAL);
}

std::uint64_t makeGlobalVar(std::uint64_t program, const char* symbol, std::uint16_t dataType) {
  Tx tx;
  std::uint64_t id = 0;
  EXPECT_EQ(idOf(tms_ObjectCreate(tx.h(), OK_GLOBAL_VAR, talvex::rec::global_var::kSize, program, &id)), 0u);
  EXPECT_EQ(idOf(tms_KeySet(tx.h(), program, KK_GLOBAL_VAR, symbol, id)), 0u);
  void* w = nullptr;
  EXPECT_EQ(idOf(tms_ObjectWrite(tx.h(), id, &w)), 0u);
  talvex::rec::global_var::dataType.set(w, dataType);
  tx.commit();
  return id;
}

void connectGlobal(std::uint64_t sink, const char* symbol) {
  namespace cr = talvex::rec::connect_record;
  // The source ids passed below are 0, as the record names the variable by its symbol instead.
  std::vector<std::uint8_t> record(SRV_CONNECT_RECORD_SIZE, 0);
  cr::kind.set(record.data(), 2);
  cr::symbol.set(record.data(), symbol);
  cr::globalVarState.set(record.data(), 2);  // made when there is none yet
  Tx tx;
  std::uint64_t connection = 0;
  EXPECT_EQ(idOf(srv_ParaConnectSet(tx.h(), sink, 0, 0, record.data(), nullptr, &connection)), 0u) << symbol;
  tx.commit();
}

// The sink is stored twice, as the inverse link and as otherEnd in the record; keep both the same,
// or readers of one will disagree with readers of the other.
std::uint64_t wire(std::uint64_t source, std::uint64_t sink, std::uint8_t type) {
  namespace cn = talvex::rec::connection;
  Tx tx;
  std::uint64_t id = 0;
  EXPECT_EQ(idOf(tms_ObjectCreate(tx.h(), OK_CONNECTION, cn::kSize, source, &id)), 0u);
  EXPECT_EQ(idOf(tms_PcLinkInsert(tx.h(), LK_CONNECTION, id, 0, source, 0)), 0u);
  EXPECT_EQ(idOf(tms_InverseLinkSet(tx.h(), ILK_CONNECTION_SINK, id, sink)), 0u);
  void* w = nullptr;
  EXPECT_EQ(idOf(tms_ObjectWrite(tx.h(), id, &w)), 0u);
  cn::connType.set(w, type);
  cn::otherEnd.set(w, sink);
  tx.commit();
  return id;
}

std::uint64_t wireWriting(std::uint64_t para, std::uint64_t variable) {
  std::uint64_t id = wire(para, variable);
  Tx tx;
  EXPECT_EQ(idOf(tms_PcLinkInsert(tx.h(), LK_GLOBAL_VAR_CONNECTION, id, 0, variable, 0)), 0u);
  tx.commit();
  return id;
}

std::uint64_t makeTask(std::uint64_t program) { return linked(OK_AS_TASK, LK_RUN_SEQ, program); }
std::uint64_t makeGroup(std::uint64_t task) { return linked(OK_PROC_GROUP, LK_RUN_SEQ, task); }

// The element ends up under two parents: the container over LK_RUN_SEQ and the object it runs over
// LK_PROC_SEQ_ELEM. The second link is what leads from the element to its object.
std::uint64_t runIn(std::uint64_t container, std::uint64_t object) {
  std::uint64_t element = linked(OK_PROC_SEQ_ELEM, LK_RUN_SEQ, container);
  Tx tx;
  EXPECT_EQ(idOf(tms_PcLinkInsert(tx.h(), LK_PROC_SEQ_ELEM, element, 0, object, 0)), 0u);
  tx.commit();
  return element;
}

}  // namespace tvtest
