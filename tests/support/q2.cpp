#include "q2.h"

#include <gtest/gtest.h>

#include <cstring>

#include <morrin.h>
#include <morrin/q2_program.h>
#include <quassel.h>
#include <talvex/talvex.h>

#include "fixture.h"
#include "tasks.h"

namespace tvtest {

namespace {
std::uint32_t idOf(std::uint64_t r) { return rms_ErrorIdGet(r); }
}  // namespace

void makeQ2Maps(std::uint64_t cpu) {
  Tx tx;
  ASSERT_EQ(idOf(srv_Q2ProgramMapsMake(tx.h(), cpu)), 0u);
  tx.commit();
}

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
  T v{};
  storedBytes(object, offset, reinterpret_cast<std::uint8_t*>(&v), sizeof v);
  return v;
}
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
  group = makeRunGroup(task, "G");
  e1 = runBlock(group, b1);
  e2 = runBlock(group, b2);
  e3 = runBlock(task, b3);
  makeQ2Maps(plant.cpu);
}

}  // namespace tvtest
