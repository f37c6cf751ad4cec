/*
 * Builds linked variable lists and chart records for the IEC writers, reads back what is in the
 * store, and extends the IEC world with a multi-pin type and server-made tasks. ChartVars owns the
 * list entries and hands out pointers to them, so it must outlive every record that uses them. The
 * readers turn parameters into text or id lists that a test can compare in one step.
 */
#include "iec_program.h"

#include <morrin.h>

#include <utility>
#include <quassel.h>
#include <records/para.h>
#include <records/para_type.h>

#include "iec_writes.h"
#include "connections.h"
#include "tasks.h"
#include "pendrick/control.h"

namespace tvtest {
namespace {

// Fills the fields that the three variable records share. A negative row.elements means no element
// list; otherwise it is an index that ChartVars::elements returned, so that list must be built
// first.
template <typename Var>
void common(Var* v, const ChartVarRow& row, ChartVars* owner) {
  put(v->name, row.name);
  put(v->comment, row.comment);
  v->typeCode = row.code;
  v->length = row.length;
  v->elements = row.elements >= 0 ? owner->list(row.elements) : nullptr;
}

std::string nameOf(std::uint16_t t, std::uint64_t para) {
  const void* p = nullptr;
  const void* type = nullptr;
  // The second read needs p from the first, and the || skips it when the first has failed.
  if (idOf(tms_ObjectRead(t, para, &p)) ||
      idOf(tms_ObjectRead(t, talvex::rec::para::paraTypeId.get(p), &type)))
    return "?";
  char name[30] = {};
  talvex::rec::para_type::name.get(type, name, sizeof name);
  return name;
}

std::vector<std::uint64_t> children(std::uint16_t t, std::uint64_t parent) {
  std::vector<std::uint64_t> out;
  std::uint8_t cursor[16] = {};
  std::uint64_t child = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = idOf(tms_PcLinkNext(t, mode, LK_CONTENT, parent, cursor, &child));
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) break;
    std::uint16_t kind = 0;
    tms_ObjectTypeGet(child, &kind);
    // The content of a body also holds other kinds, such as blocks; only parameters are kept, in
    // walk order.
    if (kind == OK_PARA) out.push_back(child);
    if (e == TMS_LINK_LAST) break;
  }
  return out;
}

// Names are joined by commas, and a parameter with elements is followed by them in braces. IN1,
// then S with elements a and b, then OUT gives "IN1,S{a,b},OUT". An empty parent gives an empty
// string.
std::string tree(std::uint16_t t, std::uint64_t parent) {
  std::string s;
  for (std::uint64_t p : children(t, parent)) {
    if (!s.empty()) s += ',';
    s += nameOf(t, p);
    std::string inner = tree(t, p);
    if (!inner.empty()) s += '{' + inner + '}';
  }
  return s;
}

}  // namespace

int ChartVars::elements(std::initializer_list<ChartVarRow> rows) {
  IecVarElementRecord* first = nullptr;
  IecVarElementRecord* last = nullptr;
  for (const ChartVarRow& row : rows) {
    // Entries are chained by address, so elements_ must not move them as it grows. The same holds
    // for ins_ and outs_ below.
    IecVarElementRecord& e = elements_.emplace_back();
    e = IecVarElementRecord{};
    common(&e, row, this);
    put(e.initialValue, row.value);
    if (last) last->next = &e;
    else first = &e;
    last = &e;
  }
  // An empty list is stored too, as a null pointer, so it still gets an index. With two lists
  // already stored, this one gets index 2.
  lists_.push_back(first);
  return static_cast<int>(lists_.size() - 1);
}

IecChartInVarRecord* ChartVars::inputs(std::initializer_list<ChartVarRow> rows) {
  IecChartInVarRecord* first = nullptr;
  IecChartInVarRecord* last = nullptr;
  for (const ChartVarRow& row : rows) {
    IecChartInVarRecord& v = ins_.emplace_back();
    v = IecChartInVarRecord{};
    common(&v, row, this);
    put(v.initialValue, row.value);
    if (last) last->next = &v;
    else first = &v;
    last = &v;
  }
  return first;
}

IecChartOutVarRecord* ChartVars::outputs(std::initializer_list<ChartVarRow> rows) {
  IecChartOutVarRecord* first = nullptr;
  IecChartOutVarRecord* last = nullptr;
  for (const ChartVarRow& row : rows) {
    IecChartOutVarRecord& v = outs_.emplace_back();
    v = IecChartOutVarRecord{};
    // The value of a row is not used here; only inputs and elements take an initial value.
    common(&v, row, this);
    if (last) last->next = &v;
    else first = &v;
    last = &v;
  }
  return first;
}

IecJixRecord jixRecord(const char* name, std::uint16_t x, std::uint16_t y, std::uint16_t number) {
  IecJixRecord r{};
  put(r.name, name);
  r.positionX = x;
  r.positionY = y;
  r.chartNumber = number;
  return r;
}

std::string itemTree(std::uint64_t parent) {
  Tx tx(TM_READ);
  return tree(tx.h(), parent);
}

std::vector<std::uint64_t> itemsUnder(std::uint64_t parent) {
  Tx tx(TM_READ);
  return children(tx.h(), parent);
}

std::uint64_t bodyOfChart(std::uint64_t chart) {
  Tx tx(TM_READ);
  std::uint64_t body = 0;
  EXPECT_EQ(idOf(srv_ReplicationIdGet(tx.h(), chart, &body)), 0u);
  return body;
}

std::vector<std::uint64_t> runEntries(std::uint64_t container) {
  Tx tx(TM_READ);
  std::vector<std::uint64_t> out;
  std::uint8_t cursor[16] = {};
  std::uint64_t child = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint32_t e = idOf(tms_PcLinkNext(tx.h(), mode, LK_RUN_SEQ, container, cursor, &child));
    if (e != TMS_LINK_CHILD && e != TMS_LINK_LAST) break;
    std::uint16_t kind = 0;
    tms_ObjectTypeGet(child, &kind);
    std::uint64_t runs = child;
    // An element is replaced by the object it runs, its parent over LK_PROC_SEQ_ELEM; anything
    // else, such as a group, is listed by its own id. A group holding elements of B1 and B2 thus
    // gives the ids of the two blocks.
    if (kind == OK_PROC_SEQ_ELEM) {
      EXPECT_EQ(idOf(tms_PcLinkParentGet(tx.h(), LK_PROC_SEQ_ELEM, child, &runs)), 0u);
    }
    out.push_back(runs);
    if (e == TMS_LINK_LAST) break;
  }
  return out;
}

void IecProgramWorld::SetUp() {
  IecWorld::SetUp();
  genType = makeBlockType(plant.cpu, "GEN", {{"IN", SRV_DT_BOOL}}, {{"Q", SRV_DT_BOOL}}, 1, family);
  {
    Tx tx;
    std::uint8_t cursor[8] = {};
    std::uint64_t paraType = 0;
    // The first member of GEN is its input IN, as makeBlockType puts inputs before outputs. It is
    // the one made multi-pin, with 2 pins.
    EXPECT_EQ(idOf(tms_PcLinkNext(tx.h(), MODE_FIRST, LK_TYPE_MEMBER, genType, cursor, &paraType)), 0u);
    void* r = nullptr;
    EXPECT_EQ(idOf(tms_ObjectWrite(tx.h(), paraType, &r)), 0u);
    talvex::rec::para_type::multiPin.set(r, 1);
    talvex::rec::para_type::pinCount.set(r, 2);
    tx.commit();
  }
  // A task and a group the server made (the writers stamp them), with the
  // blocks B1 and B2 in G and the SFC chart S in T.
  for (auto [name, out] : {std::pair{"T", &task}, std::pair{"T2", &task2}}) {
    IecTaskDesc d{};
    put(d.name, name);
    EXPECT_EQ(idOf(iec_TaskWrite(plant.cpu, &d, out, TV_OWN_TRANSACTION)), 0u);
  }
  group = makeRunGroup(task, "G");
  b1Element = runBlock(group, b1);
  b2Element = runBlock(group, b2);
  sfcElement = runSfc(task, sfc.chart);
}

void IecProgramWorld::TearDown() {
  // Reset before the base class closes the database and checks for open transactions.
  pendrick_ctl_Reset();
  IecWorld::TearDown();
}

}  // namespace tvtest
