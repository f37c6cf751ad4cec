/*
 * Builds the Y5 side of a CPU for tests and reads stored records back. The builders open a
 * transaction, expect each call to succeed and commit; the readers use a read transaction that
 * simply ends with the function. makeY5Plant makes the plant first and then, in a second
 * transaction, finds its program and has the OB mapping repaired before it asks for the mapping
 * object's id.
 */
#include "y5.h"

#include <talvex/gl_y5state.h>

#include <gtest/gtest.h>

#include <cstring>

#include <morrin.h>
#include <morrin/runtime/watch.h>
#include <quassel.h>
#include <talvex/talvex.h>

#include "fixture.h"
#include "quassel/control.h"

namespace tvtest {

Y5Plant makeY5Plant() {
  Y5Plant p;
  p.plant = makePlant(CF_Y5);
  Tx tx;
  EXPECT_EQ(read(srv_ReplicationIdGet(tx.h(), p.plant.cpu, &p.program)).id, 0u);
  EXPECT_EQ(read(srv_OBMappingRepair(tx.h(), p.plant.cpu)).id, 0u);
  SrvMappingResults m{};
  EXPECT_EQ(read(srv_MappingResultsGet(tx.h(), p.program, &m, 0)).id, 0u);
  p.mapping = m.mappedObjectId;
  tx.commit();
  return p;
}

std::uint64_t taskOf(std::uint64_t program, const char* name) {
  Tx tx(TM_READ);
  std::uint64_t task = 0;
  EXPECT_EQ(read(tms_KeyFind(tx.h(), program, KK_AS_TASK_NAME, name, nullptr, &task)).id, 0u) << name;
  return task;
}

std::uint64_t makeY5Block(std::uint64_t program, std::uint16_t kind, std::uint16_t number, std::uint64_t config) {
  Tx tx;
  std::uint64_t block = 0;
  EXPECT_EQ(read(srv_Y5BlockCreate(tx.h(), program, kind, number, config, &block)).id, 0u);
  tx.commit();
  return block;
}

std::uint64_t makeY5Db(std::uint64_t program, std::uint16_t number, std::uint8_t dbKind, std::uint64_t config) {
  Tx tx;
  std::uint64_t db = 0;
  EXPECT_EQ(read(srv_Y5DbCreate(tx.h(), program, number, dbKind, config, &db)).id, 0u);
  tx.commit();
  return db;
}

void resetAlterations(std::uint64_t cpu) {
  EXPECT_EQ(read(gl_Y5CollectiveAlterationFlagReset(cpu, 0xFFFF)).id, 0u);
}

void setAlterationFlag(std::uint64_t object, std::int32_t flag, bool on) {
  Tx tx;
  EXPECT_EQ(read(quassel_ctl_AlterationFlagSet(tx.h(), object, flag, on ? 1 : 0)).id, 0u);
  tx.commit();
}

std::vector<std::uint8_t> recordBytes(std::uint64_t object) {
  Tx tx(TM_READ);
  const void* r = nullptr;
  std::uint32_t size = 0;
  // Either read failing gives an empty vector without failing the test. The bytes are copied out
  // while the read transaction is still open, since r points at the stored record.
  if (read(tms_ObjectRead(tx.h(), object, &r)).id || read(tms_ObjectSizeGet(object, &size)).id) return {};
  const auto* b = static_cast<const std::uint8_t*>(r);
  return std::vector<std::uint8_t>(b, b + size);
}

}  // namespace tvtest
