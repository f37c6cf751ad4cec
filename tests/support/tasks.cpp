/*
 * Fills the run sequence of a CPU's tasks and groups with blocks, SFC bodies and groups. New
 * entries made by runObject and makeRunGroup go to the end: lastEntry finds the current last one
 * in a read transaction, which is finished before the write transaction opens. Scan phase and
 * reduction are stored as two-byte values, either in the new element's record or in the group's
 * creation data.
 */
#include "tasks.h"

#include <gtest/gtest.h>

#include <cstring>

#include <morrin.h>
#include <quassel.h>
#include <talvex/talvex.h>

#include "fixture.h"
#include "records/proc_seq_elem.h"

namespace tvtest {

namespace {

// Shared by runBlock and runSfc. The container may be a task or a group, and its program is looked
// up because the create call needs both.
std::uint64_t runObject(std::uint64_t container, std::uint64_t object, std::uint16_t phase,
                        std::uint16_t reduction) {
  std::uint64_t after = lastEntry(container);
  Tx tx;
  std::uint64_t program = 0;
  EXPECT_EQ(idOf(dots_RepresentativeIdGet2(tx.h(), container, TMS_REPRESENTATIVE_PROGRAM, &program)), 0u);
  SrvRunSeqPosition control{1, 0, 0, 0};
  std::int32_t place = 0;
  std::uint64_t element = 0;
  EXPECT_EQ(idOf(srv_ProcSeqElemCreateV6_0(tx.h(), object, program, &control, container, after, &place, &element, 0,
                                           0)),
            0u)
      << "element of " << object;
  // The scan properties go straight into the new element's record.
  void* w = nullptr;
  EXPECT_EQ(idOf(tms_ObjectWrite(tx.h(), element, &w)), 0u);
  if (w) {
    // Both values are copied as raw two-byte values to the offsets of their fields.
    std::memcpy(static_cast<unsigned char*>(w) + talvex::rec::proc_seq_elem::phase.off, &phase, 2);
    std::memcpy(static_cast<unsigned char*>(w) + talvex::rec::proc_seq_elem::reduction.off, &reduction, 2);
  }
  tx.commit();
  return element;
}
}  // namespace

std::uint64_t programOfCpu(std::uint64_t cpu) {
  Tx tx(TM_READ);
  std::uint64_t program = 0;
  EXPECT_EQ(idOf(srv_ReplicationIdGet(tx.h(), cpu, &program)), 0u);
  return program;
}

// Looks the task up by name in a transaction of the call's own; an unknown name fails the test and
// shows the name.
std::uint64_t taskOfCpu(std::uint64_t cpu, const char* name) {
  TvObjectId task = 0;
  EXPECT_EQ(gl_ErrorIdGet(gl_AsTaskIdGet(cpu, name, &task, TV_OWN_TRANSACTION)), 0) << "task " << name;
  return task;
}

// Answers 0 for a container without entries, which runObject passes on as the predecessor.
std::uint64_t lastEntry(std::uint64_t container) {
  Tx tx(TM_READ);
  std::uint8_t cursor[8] = {};
  std::uint64_t last = 0;
  for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
    std::uint64_t entry = 0;
    std::uint32_t e = idOf(tms_PcLinkNext(tx.h(), mode, LK_RUN_SEQ, container, cursor, &entry));
    if (e == TMS_LINK_NONE) return last;
    // An unexpected code is reported, and the check below then ends the walk, so an error can't
    // loop.
    EXPECT_TRUE(e == TMS_LINK_CHILD || e == TMS_LINK_LAST) << e;
    last = entry;
    if (e != TMS_LINK_CHILD) return last;
  }
}

// Phase 0 and reduction 1 are the fixed scan properties of a plain block.
std::uint64_t runBlock(std::uint64_t container, std::uint64_t block) { return runObject(container, block, 0, 1); }

// The run sequence takes the body of the chart, not the chart, so the body is resolved first.
std::uint64_t runSfc(std::uint64_t container, std::uint64_t sfcChart, std::uint16_t phase, std::uint16_t reduction) {
  std::uint64_t body = 0;
  {
    Tx tx(TM_READ);
    EXPECT_EQ(idOf(srv_ReplicationIdGet(tx.h(), sfcChart, &body)), 0u);
  }
  return runObject(container, body, phase, reduction);
}

// The group is created and then assigned into the task's run sequence, both in one transaction.
std::uint64_t makeRunGroup(std::uint64_t task, const char* name, const char* comment, std::uint16_t phase,
                           std::uint16_t reduction) {
  std::uint64_t after = lastEntry(task);
  std::uint8_t record[SRV_PROC_GROUP_CREATE_SIZE] = {};
  // The record starts zeroed; at most 22 bytes of the name and 80 of the comment are copied.
  std::strncpy(reinterpret_cast<char*>(record + SRV_PGC_NAME), name, 22);
  std::strncpy(reinterpret_cast<char*>(record + SRV_PGC_COMMENT), comment, 80);
  std::memcpy(record + SRV_PGC_PHASE, &phase, 2);
  std::memcpy(record + SRV_PGC_REDUCTION, &reduction, 2);
  Tx tx;
  std::uint64_t group = 0;
  EXPECT_EQ(idOf(srv_ProcGroupCreate(tx.h(), task, record, &group)), 0u) << "group " << name;
  // In an empty task lastEntry gives 0, and the task itself then stands in as the predecessor.
  EXPECT_EQ(idOf(srv_ObjectAsTaskAssign(tx.h(), group, task, after ? after : task, 0)), 0u) << "group " << name;
  tx.commit();
  return group;
}

// The chart's attribute is set first, in a transaction of that call's own, before the one that
// adds the group for the chart's body is opened.
std::uint64_t managedGroup(std::uint64_t chart, std::uint64_t task, std::uint64_t parent) {
  EXPECT_EQ(gl_ErrorIdGet(gl_ManagedJixAttrSet(chart, 1, TV_OWN_TRANSACTION)), 0);
  Tx tx;
  std::uint64_t body = 0, group = 0;
  EXPECT_EQ(idOf(srv_ReplicationIdGet(tx.h(), chart, &body)), 0u);
  std::uint8_t stamp[6] = {};
  EXPECT_EQ(idOf(tms_TimeStampGet(stamp)), 0u);
  EXPECT_EQ(idOf(srv_JixProcGroupAdd(tx.h(), body, task, parent, stamp, &group)), 0u);
  tx.commit();
  return group;
}

}  // namespace tvtest
