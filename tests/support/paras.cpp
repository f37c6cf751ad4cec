/*
 * Builds parameters, structures and SFC operands for tests, partly through the exports and partly
 * by writing store records directly. The builders that open a write transaction commit it before
 * returning, so the ids they hand out can be used in later transactions. For SFC operands the
 * order is makeSfcStep, then makeOperand on its action, then feedOperand with a text such as
 * variableText makes.
 */
#include "paras.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <morrin/params/para_info.h>
#include <morrin/charts/paths.h>
#include <morrin/sfc/sfc_logic.h>
#include <talvex/jix_pins.h>

#include "records/chart.h"
#include "records/para.h"
#include "records/para_type.h"

namespace tvtest {

void ParaChart::SetUp() {
  FreshDatabase::SetUp();
  plant = makePlant(CF_Y5);
  pid = makeBlockType(plant.cpu, "PID", {{"IN1", SRV_DT_REAL}, {"IN2", SRV_DT_INT}}, {{"OUT", SRV_DT_REAL}});
  txt = makeBlockType(plant.cpu, "TXT", {{"S", SRV_DT_STRING, 32}}, {{"Q", SRV_DT_BOOL}});
  chart = makeChart(plant.cpu, "C1");
  b1 = makeBlock(chart, pid, "B1");
  b2 = makeBlock(chart, pid, "B2");
  t1 = makeBlock(chart, txt, "T1");
  b1In1 = paraOf(b1, "IN1");
  b1In2 = paraOf(b1, "IN2");
  b1Out = paraOf(b1, "OUT");
  b2In1 = paraOf(b2, "IN1");
  connect(b1Out, b2In1);
  // The body is only looked up, so a read transaction will do; it is opened after the builders
  // have finished.
  Tx tx(TM_READ);
  ASSERT_EQ(idOf(srv_ReplicationIdGet(tx.h(), chart, &body)), 0u);
}

// Creates the elements as children of the parameter and links them in order, then marks the
// parameter itself. With a count of 0 it is still turned into a structure and the answer is empty.
std::vector<std::uint64_t> makeStructure(std::uint64_t para, std::uint64_t elementType, int count) {
  std::vector<std::uint64_t> elements;
  Tx tx;
  for (int i = 0; i < count; ++i) {
    std::uint64_t e = 0;
    EXPECT_EQ(idOf(tms_ObjectCreate(tx.h(), OK_PARA, talvex::rec::para::kSize, para, &e)), 0u);
    // Each element goes in after the one before it: for three elements the predecessors are 0, the
    // first and the second.
    EXPECT_EQ(idOf(tms_PcLinkInsert(tx.h(), LK_CONTENT, e, elements.empty() ? 0 : elements.back(), para, 0)), 0u);
    void* w = nullptr;
    EXPECT_EQ(idOf(tms_ObjectWrite(tx.h(), e, &w)), 0u);
    talvex::rec::para::paraTypeId.set(w, elementType);
    elements.push_back(e);
  }
  void* w = nullptr;
  EXPECT_EQ(idOf(tms_ObjectWrite(tx.h(), para, &w)), 0u);
  talvex::rec::para::structRef.set(w, elementType);
  // The type id has to be read now, because the next write call points w at the type's record. The
  // data type is set on that type, not on this parameter alone.
  std::uint64_t type = talvex::rec::para::paraTypeId.get(w);
  EXPECT_EQ(idOf(tms_ObjectWrite(tx.h(), type, &w)), 0u);
  talvex::rec::para_type::dataType.set(w, SRV_DT_STRUCT);
  tx.commit();
  return elements;
}

std::uint64_t makeInterfaceItem(std::uint64_t chart, const char* name, std::int32_t itemClass,
                                std::int32_t dataType) {
  InValue v{dataType, 1, ""};
  InParaAttrAll attributes{};
  TvObjectId item = 0;
  TvResult r = jix_InterfaceItemInsert(0, chart, itemClass, name, dataType, 0, &v, &attributes, 0, 0, &item,
                                       TV_OWN_TRANSACTION);
  EXPECT_EQ(gl_ErrorIdGet(r), 0) << "interface item " << name;
  return item;
}

SfcStep makeSfcStep(std::uint64_t cpu, const char* name) {
  SfcStep s;
  s.chart = makeChart(cpu, name, 0, 2);
  Tx tx;
  EXPECT_EQ(idOf(srv_ReplicationIdGet(tx.h(), s.chart, &s.body)), 0u);
  // The chart's main sequence begins with its start step: the step of the fixture.
  std::uint8_t cursor[16] = {};
  // TMS_LINK_LAST says that the main sequence is the body's only element. MODE_FIRST starts a new
  // walk, so the same cursor serves for the step below.
  EXPECT_EQ(idOf(tms_PcLinkNext(tx.h(), MODE_FIRST, LK_ELEMENT, s.body, cursor, &s.sequence)), TMS_LINK_LAST);
  EXPECT_EQ(idOf(tms_PcLinkNext(tx.h(), MODE_FIRST, LK_ELEMENT, s.sequence, cursor, &s.step)), TMS_LINK_CHILD);
  EXPECT_EQ(idOf(srv_ActionCreate(tx.h(), s.step, 0, &s.action)), 0u);
  tx.commit();
  return s;
}

// Walks the action's elements to find the last one and creates the operand after it. With two
// operands present, the first call answers 0 and the second TMS_LINK_LAST, so last ends as the
// second. If the first call gives neither answer, last stays 0.
std::uint64_t makeOperand(const SfcStep& sfc, std::uint8_t operandKind, std::uint16_t dataType) {
  Tx tx;
  std::uint64_t last = 0, child = 0;
  std::uint8_t cursor[16] = {};
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = idOf(tms_PcLinkNext(tx.h(), mode, LK_ELEMENT, sfc.action, cursor, &child));
    if (e != 0 && e != TMS_LINK_LAST) break;
    last = child;
    if (e == TMS_LINK_LAST) break;
  }
  // Byte 0 holds the operand kind and bytes 1 and 2 the data type, copied with memcpy because that
  // offset is odd; the rest stays zero.
  std::uint8_t info[SRV_PRIM_EXPR_CREATE_INFO_SIZE] = {operandKind};
  std::memcpy(info + 1, &dataType, 2);
  std::uint64_t operand = 0;
  EXPECT_EQ(idOf(srv_PrimExprCreate(tx.h(), sfc.body, sfc.action, last, info, &operand)), 0u);
  tx.commit();
  return operand;
}

void feedOperand(std::uint64_t operand, const char* text, std::uint16_t dataType) {
  Tx tx;
  EXPECT_EQ(idOf(srv_SfcAccess(tx.h(), operand, SRV_OPERAND_VARIABLE, text, dataType, 0, 0)), 0u) << text;
  tx.commit();
}

std::string variableText(std::uint64_t chart, const char* block, const char* para) {
  Tx tx(TM_READ);
  char path[512] = {};
  EXPECT_EQ(idOf(srv_HierPathGet(tx.h(), chart, path, sizeof path, nullptr)), 0u);
  const void* rec = nullptr;
  EXPECT_EQ(idOf(tms_ObjectRead(tx.h(), chart, &rec)), 0u);
  char name[32] = {};
  if (rec) talvex::rec::chart::name.get(rec, name, sizeof name);
  // No separator is added between path and name, so the path must bring its own. Chart C1 with B1
  // and IN1 ends in "C1\B1.IN1".
  return std::string(path) + name + "\\" + block + "." + para;
}

}  // namespace tvtest
