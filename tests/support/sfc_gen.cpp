#include "support/sfc_gen.h"

#include <gtest/gtest.h>

#include <morrin.h>
#include <morrin/sfc_gen.h>
#include <morrin/sfc_tree.h>
#include <morrin/values.h>
#include <quassel.h>
#include <records/block_type.h>

#include "support/charts.h"
#include "support/fixture.h"

namespace tvtest {

std::uint64_t makeSfcType(std::uint64_t cpu, const char* name) {
  std::uint64_t type = makeBlockType(cpu, name, {}, {});
  Tx tx;
  void* r = nullptr;
  EXPECT_EQ(read(tms_ObjectWrite(tx.h(), type, &r)).id, 0u);
  if (r) talvex::rec::block_type::typeClass.set(r, 1);
  tx.commit();
  return type;
}

std::uint64_t addSequence(std::uint64_t holder) {
  Tx tx;
  std::uint64_t sequence = 0;
  EXPECT_EQ(read(srv_SfcBodyCreate(tx.h(), holder, 0, &sequence)).id, 0u);
  tx.commit();
  return sequence;
}

void setBodyMapping(std::uint64_t body, std::uint64_t at24, std::uint64_t at40, std::uint64_t at56) {
  Tx tx;
  EXPECT_EQ(read(srv_Y5SfcBodyMappingSet(tx.h(), body, at24, at40, at56)).id, 0u);
  tx.commit();
}

void setAttribute(std::uint64_t object, const char* name, const char* text) {
  Tx tx;
  EXPECT_EQ(read(srv_AttrSet(tx.h(), object, name, text)).id, 0u);
  tx.commit();
}

}  // namespace tvtest
