// Fixture builders for the cross-reference walks.
#include "support/lst.h"

#include <gtest/gtest.h>

#include <morrin.h>
#include <morrin/sfc/sfc_gen.h>
#include <quassel.h>
#include <records/y5_db.h>
#include <talvex/talvex.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/tasks.h"

namespace tvtest {

// The create call takes the byte offset but no bit, so the bit is written into the stored record
// afterwards, within the same transaction.
std::uint64_t makeDbElement(std::uint64_t db, std::uint64_t holder, std::uint16_t byteOffset, std::uint8_t bit) {
  Tx tx;
  std::uint64_t element = 0;
  EXPECT_EQ(idOf(srv_Y5DbElementCreate(tx.h(), db, holder, byteOffset, &element)), 0u);
  void* r = nullptr;
  EXPECT_EQ(idOf(tms_ObjectWrite(tx.h(), element, &r)), 0u);
  if (r) static_cast<std::uint8_t*>(r)[110] = bit;  // the element's bit
  tx.commit();
  return element;
}

void setDbOrigin(std::uint64_t db, std::uint8_t origin) {
  Tx tx;
  void* r = nullptr;
  // Stops here on failure, before the field would be set through a null record.
  ASSERT_EQ(idOf(tms_ObjectWrite(tx.h(), db, &r)), 0u);
  talvex::rec::y5_db::origin.set(r, origin);
  tx.commit();
}

void setDbSequence(std::uint64_t db, std::uint64_t sequence) {
  Tx tx;
  void* r = nullptr;
  ASSERT_EQ(idOf(tms_ObjectWrite(tx.h(), db, &r)), 0u);
  talvex::rec::y5_db::seqId.set(r, sequence);
  tx.commit();
}

// Builds bottom-up, since each step needs ids from earlier ones: type, charts and block first,
// then the DBs that refer to them, then the task and its run group.
ResourceProgram makeResourceProgram() {
  ResourceProgram p;
  p.y5 = makeY5Plant();
  const std::uint64_t cpu = p.y5.plant.cpu, program = p.y5.program;
  p.blockType = makeBlockType(cpu, uniqueName("FBT").c_str(), {{"EN"}, {"IN"}}, {{"OUT"}});
  mapBlockType(p.blockType, OK_Y5_FB, 7);
  p.c1 = makeChart(cpu, "C1");
  {
    // The scope ends this read transaction before the builders below run.
    Tx tx(TM_READ);
    EXPECT_EQ(idOf(srv_ReplicationIdGet(tx.h(), p.c1, &p.c1Body)), 0u);
  }
  p.block = makeBlock(p.c1, p.blockType, "B");
  p.en = paraOf(p.block, "EN");
  p.s = makeSfcChart(cpu, "S");
  p.sequenceQ = p.s.sequence;

  // Both DBs belong to block B and are told apart by number and origin: 12 has origin 2, 13 has
  // origin 4 and also names the sequence of S.
  p.instanceDb = makeY5Db(program, 12, 0, p.block);
  setDbOrigin(p.instanceDb, 2);
  p.furtherDb = makeY5Db(program, 13, 1, p.block);
  setDbOrigin(p.furtherDb, 4);
  setDbSequence(p.furtherDb, p.sequenceQ);
  makeDbElement(makeY5Db(program, 40), p.en, 4, 1);

  // S: its mapped object (DB 21, held by the body) and the three compiled
  // blocks the body is mapped onto (DBs 21, 22, 23).
  std::uint64_t sfcDbs[3] = {};
  // Gives DB 21 origin 5, DB 22 origin 6 and DB 23 origin 7. Only 21 gets the body as its holder;
  // the other two are tied to it by the mapping set below, which needs all three ids.
  for (std::uint16_t i = 0; i < 3; ++i) {
    sfcDbs[i] = makeY5Db(program, static_cast<std::uint16_t>(21 + i), 1, i == 0 ? p.s.body : 0);
    setDbOrigin(sfcDbs[i], static_cast<std::uint8_t>(5 + i));
  }
  {
    Tx tx;
    EXPECT_EQ(idOf(srv_Y5SfcBodyMappingSet(tx.h(), p.s.body, sfcDbs[0], sfcDbs[1], sfcDbs[2])), 0u);
    tx.commit();
  }

  // Task and group each get an FC and a DB element of their own, with different numbers and
  // offsets, so a result can be traced to one of them.
  p.task = taskOf(program, "CYCLE");
  runBlock(p.task, p.block);
  makeY5Block(program, OK_Y5_FC, 30, p.task);
  makeDbElement(makeY5Db(program, 41), p.task, 8, 2);
  p.group = makeRunGroup(p.task, "G");
  makeY5Block(program, OK_Y5_FC, 31, p.group);
  makeDbElement(makeY5Db(program, 42), p.group, 6);
  // The task's number is read back from its mapping rather than assumed.
  SrvMappingResults m{};
  Tx tx(TM_READ);
  EXPECT_EQ(idOf(srv_MappingResultsGet(tx.h(), p.task, &m, 0)), 0u);
  p.obNumber = m.part.task.number;
  return p;
}

}  // namespace tvtest
