/*
 * Fills type-interface lists for the two Y5 layouts and the Q2 layout, and ties a runtime task to
 * an OB number in the store. One template writes values and one builds the PID list for both Y5
 * layouts; the overloads only pick the entry type. Flags and addresses follow in a second pass
 * that finds the parameters by position, so the order in which entries are added matters.
 */
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "support/typelists.h"

#include <morrin.h>
#include <quassel.h>

#include "records/y5_ob.h"
#include "support/fixture.h"

namespace tvtest {
namespace {

template <typename Entry>
void setValueOf(Entry& e, const char* value) {
  // Clearing all 256 bytes first keeps either copy terminated: a STRING text starts at byte 1 and
  // takes at most 254 bytes, another value at most 255.
  char* field = e.u.para.value;
  std::memset(field, 0, 256);
  if (e.dataType == SRV_DT_STRING) {
    field[0] = 80;  // STRING[80]
    std::strncpy(field + 1, value, 254);
  } else {
    std::strncpy(field, value, 255);
  }
}

template <typename Entry>
void pid(TypeList<Entry>* list) {
  Entry& h = list->add(TEK_HEADER, "PID", 1);
  std::strncpy(h.comment, "controller", 80);
  h.u.header.resKind = 1;
  h.u.header.resNumber = 12;
  h.u.header.typeMc = 1;
  h.u.header.flag465 = 1;
  Entry& in1 = list->add(TEK_INPUT, "IN1", SRV_DT_REAL);
  setValue(in1, "1.5");
  std::strncpy(in1.comment, "first input", 80);
  Entry& in2 = list->add(TEK_INPUT, "IN2", SRV_DT_INT);
  setValue(in2, "7");
  setValue(list->add(TEK_OUTPUT, "OUT", SRV_DT_REAL), "0.0");
  list->add(TEK_TASK, "OB35");
  // Entry 0 is the header and entry 4 the task, so 1 to 3 are IN1, IN2 and OUT; they get the
  // addresses 2, 4 and 6.
  for (std::size_t i = 1; i <= 3; ++i) {
    Entry& p = list->at(i);
    // The layouts keep flag176 in different places: within the parameter part of the union, or in
    // the entry itself.
    if constexpr (std::is_same_v<Entry, TypeInterfaceEntry>) {
      p.u.para.flag176 = 1;
      p.u.para.address = static_cast<std::uint16_t>(2 * i);
    } else {
      p.flag176 = 1;
      p.u.para.address = static_cast<std::uint16_t>(2 * i);
    }
  }
}

}  // namespace

void setValue(TypeInterfaceEntry& e, const char* value) { setValueOf(e, value); }
void setValue(TypeInterfaceEntryV8_1& e, const char* value) { setValueOf(e, value); }
void pidList(TypeList<TypeInterfaceEntry>* list) { pid(list); }
void pidList(TypeList<TypeInterfaceEntryV8_1>* list) { pid(list); }

void setValue(Q2TypeInterfaceEntry& e, const char* value) {
  std::memset(e.u.para.value, 0, sizeof e.u.para.value);
  std::strncpy(e.u.para.value, value, sizeof e.u.para.value - 1);
}

void q2PidList(TypeList<Q2TypeInterfaceEntry>* list) {
  Q2TypeInterfaceEntry& h = list->add(TEK_HEADER, "QPID");
  std::strncpy(h.comment, "controller", 80);
  h.u.header.resKind = 1;
  h.u.header.flag465 = 1;
  setValue(list->add(TEK_INPUT, "IN1", SRV_DT_REAL), "1.5");
  setValue(list->add(TEK_INPUT, "IN2", SRV_DT_INT), "7");
  setValue(list->add(TEK_OUTPUT, "OUT", SRV_DT_REAL), "0.0");
  for (std::size_t i = 1; i <= 3; ++i) {
    list->at(i).u.para.flag176 = 1;
    // The three parameters get the addresses 4, 8 and 12.
    list->at(i).u.para.address = static_cast<std::int32_t>(4 * i);
  }
}

std::uint64_t mapTaskToOb(std::uint64_t cpu, const char* task, std::uint16_t number) {
  Tx tx;
  std::uint64_t program = 0, id = 0, ob = 0;
  EXPECT_EQ(read(srv_ReplicationIdGet(tx.h(), cpu, &program)).id, 0u);
  EXPECT_EQ(read(srv_AsTaskIdGet(tx.h(), task, program, &id)).id, 0u) << task;
  // The task's own OB takes the number; a task without one gets one.
  std::vector<std::uint64_t> resources;
  EXPECT_EQ(tmsChildren(tx.h(), LK_RESOURCE_OWNER, id, &resources), 0u);
  for (std::uint64_t r : resources) {
    std::uint16_t kind = 0;
    tms_ObjectTypeGet(r, &kind);
    // The first OB met is taken; a further one does not replace it.
    if (kind == OK_Y5_OB && !ob) ob = r;
  }
  if (!ob) {
    EXPECT_EQ(read(tms_ObjectCreate(tx.h(), OK_Y5_OB, talvex::rec::y5_ob::kSize, id, &ob)).id, 0u);
    EXPECT_EQ(read(tms_PcLinkInsert(tx.h(), LK_RESOURCE_OWNER, ob, 0, id, 0)).id, 0u);
  }
  void* r = nullptr;
  EXPECT_EQ(read(tms_ObjectWrite(tx.h(), ob, &r)).id, 0u);
  talvex::rec::y5_ob::number.set(r, number);
  tx.commit();
  return id;
}

}  // namespace tvtest
