// Single attributes of a controller program: the block groups of a CPU, data
// type codes, the audit-trail flag and the number range of either family.
#include <cstring>
#include <string>
#include <vector>

#include <talvex/gl_naming.h>
#include <talvex/gl_y5state.h>

#include "pendrick/control.h"
#include "support/fixture.h"
#include "support/q2.h"
#include "support/y5.h"

namespace y5attrs_test {
namespace {

using tvtest::read;

// Drives the attribute calls of a controller program through their public entry points and checks
// id, location and outputs of each answer. Tests build a plant, bring stored records into a wanted
// state with raw committed writes, then call the reader or setter, mostly in a transaction of its
// own. Block groups are read as a walk: one call starts it, further calls continue it, and the
// answer that ends it carries the totals. Failures are injected just before the call they are
// meant to hit, and outputs start from odd values so that an unwritten one shows.
void poke(std::uint64_t object, std::size_t offset, const void* bytes, std::size_t n) {
  tvtest::Tx tx;
  void* w = nullptr;
  ASSERT_EQ(read(tms_ObjectWrite(tx.h(), object, &w)).id, 0u);
  std::memcpy(static_cast<std::uint8_t*>(w) + offset, bytes, n);
  tx.commit();
}

class Y5BlockGroups : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    chart = tvtest::makeChart(y5.plant.cpu, tvtest::uniqueName("C").c_str());
    type = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN"}}, {{"OUT"}});
  }
  // A block on the chart, with a resource reference when asked, and a group
  // attribute when group is not null.
  std::uint64_t block(bool resource, const char* group) {
    std::uint64_t b = tvtest::makeBlock(chart, type, tvtest::uniqueName("B").c_str());
    if (resource) {
      // The tests rely on a nonzero value at offset 464 being counted as a resource reference; a
      // block made without this write adds to blocks but not to blocksWithResource.
      const std::uint64_t ref = 0x99;
      poke(b, 464, &ref, sizeof ref);
    }
    // With a null group no attribute is created at all; such a block still counts but delivers no
    // name.
    if (group) {
      tvtest::Tx tx;
      std::uint64_t id = 0;
      EXPECT_EQ(read(srv_UdaAdd(tx.h(), b, "Y5_block_group", group, &id, 1, 0)).id, 0u);
      tx.commit();
    }
    return b;
  }
  // Every call of a walk up to its end: the names delivered, the last record.
  std::vector<std::string> walk(OutY5BlockGroup* end, std::uint16_t* endLocation) {
    std::vector<std::string> names;
    // The first call starts the walk and later ones continue it, so two groups take three calls:
    // A, B, end. The cap of 20 calls turns a walk that never ends into a failure instead of a
    // hang.
    for (int mode = MODE_FIRST, i = 0; i < 20; mode = MODE_NEXT, ++i) {
      OutY5BlockGroup g;
      // The filler makes a field the call leaves unwritten visible: a count would not read as 0,
      // nor the name as empty.
      std::memset(&g, 0x7F, sizeof g);
      auto w = read(gl_Y5BlockGroupsGet(mode, y5.plant.cpu, &g, TV_OWN_TRANSACTION));
      // The end is an answer with a filled record, not a mere error, so the record is copied out
      // before returning.
      if (w.id == RES_NO_ITEM) {
        *end = g;
        *endLocation = w.location;
        return names;
      }
      EXPECT_EQ(w.id, 0u);
      // While names are delivered both counts must be zero; totals come only with the end.
      EXPECT_EQ(g.blocks, 0);
      EXPECT_EQ(g.blocksWithResource, 0);
      if (w.id) break;
      names.emplace_back(g.name);
    }
    // Also reached when a call fails with another id; the caller's end record and location are
    // then left as they were.
    ADD_FAILURE() << "the walk did not end";
    return names;
  }

  tvtest::Y5Plant y5;
  std::uint64_t chart = 0;
  std::uint64_t type = 0;
};

TEST_F(Y5BlockGroups, DistinctGroupsInFirstSeenOrderThenTheCounts) {
  // Five blocks, four of them with a reference. A appears twice and is delivered once, and the
  // last block has a reference but no group, which gives the names A and B with counts 5 and 4.
  block(true, "A");
  block(true, "B");
  block(true, "A");
  block(false, "C");  // no resource reference: counted once, its group not read
  block(true, nullptr);
  OutY5BlockGroup end{};
  std::uint16_t at = 0;
  EXPECT_EQ(walk(&end, &at), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(at, 82);
  EXPECT_EQ(end.name[0], '\0');
  EXPECT_EQ(end.blocks, 5);
  EXPECT_EQ(end.blocksWithResource, 4);

  // After the end, a continuation without a walk reports the end again, with
  // no counts of a walk that is gone.
  OutY5BlockGroup again{};
  auto w = read(gl_Y5BlockGroupsGet(MODE_NEXT, 0, &again, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NO_ITEM);
  EXPECT_EQ(again.blocks, 0);
}

TEST_F(Y5BlockGroups, WithoutGroupsTheFirstCallEndsAndALongNameIsCut) {
  block(true, nullptr);
  block(false, nullptr);
  OutY5BlockGroup end{};
  std::uint16_t at = 0;
  // No name is delivered, yet the blocks are counted, here 2 and 1.
  EXPECT_TRUE(walk(&end, &at).empty());
  EXPECT_EQ(end.blocks, 2);
  EXPECT_EQ(end.blocksWithResource, 1);

  // The two earlier blocks remain on the chart but add no name, so the long one stands alone: 40
  // characters go in, 24 come out.
  const std::string longName(40, 'G');
  block(true, longName.c_str());
  const std::vector<std::string> names = walk(&end, &at);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0], std::string(24, 'G'));
}

TEST_F(Y5BlockGroups, RefusesAnotherObjectAndReportsAFailedAttributeRead) {
  OutY5BlockGroup g{};
  auto w = read(gl_Y5BlockGroupsGet(MODE_FIRST, chart, &g, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_SCOPE);
  EXPECT_EQ(w.location, 12);

  // The block needs both the reference and the group so that the walk gets as far as the attribute
  // calls. The location tells the two failures apart: 31 for srv_UdaGet, 38 for srv_UdaFind.
  block(true, "A");
  morrin_ctl_FailCall("srv_UdaGet", 1, RES_DB_INCONSISTENT);
  w = read(gl_Y5BlockGroupsGet(MODE_FIRST, y5.plant.cpu, &g, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 31);
  morrin_ctl_FailCall("srv_UdaFind", 1, RES_DB_INCONSISTENT);
  w = read(gl_Y5BlockGroupsGet(MODE_FIRST, y5.plant.cpu, &g, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 38);
  // A later walk starts afresh.
  OutY5BlockGroup end{};
  std::uint16_t at = 0;
  EXPECT_EQ(walk(&end, &at), std::vector<std::string>{"A"});
}

class ProgramAttributes : public tvtest::Fixture {};

TEST_F(ProgramAttributes, AuditTrailFlagReadsBackWithoutStampsOrListeners) {
  tvtest::Y5Plant y5 = tvtest::makeY5Plant();
  TimeStamp before{}, after{};
  ASSERT_EQ(read(gl_TimeStampGet(y5.plant.cpu, &before, TV_OWN_TRANSACTION)).id, 0u);
  // Cleared after the plant is built, so that notices found below can only stem from the calls in
  // between.
  morrin_ctl_NoticesClear();
  pendrick_ctl_Reset();
  auto w = read(gl_AuditTrailFlagSet(y5.plant.cpu, 1, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  std::int32_t flag = -1;
  ASSERT_EQ(read(gl_AuditTrailFlagGet(y5.plant.cpu, &flag, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(flag, 1);
  // The raw byte shows where the flag is kept: in the program's record, although the call was
  // given the CPU.
  EXPECT_EQ(tvtest::recordBytes(y5.program).at(261), 1);
  ASSERT_EQ(read(gl_TimeStampGet(y5.plant.cpu, &after, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(std::memcmp(before.bytes, after.bytes, 6), 0);
  EXPECT_EQ(std::string(morrin_ctl_Notices()), "");

  // An object of the CPU names the same record; an aborted set changes nothing.
  std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, tvtest::uniqueName("C").c_str());
  {
    tvtest::Tx tx;
    ASSERT_EQ(read(gl_AuditTrailFlagSet(chart, 0, tx.h())).id, 0u);
    tx.abort();
  }
  ASSERT_EQ(read(gl_AuditTrailFlagGet(chart, &flag, TV_OWN_TRANSACTION)).id, 0u);
  EXPECT_EQ(flag, 1);

  morrin_ctl_FailCall("srv_ResrcIdFromNeighbourIdGet", 1, RES_DB_INCONSISTENT);
  w = read(gl_AuditTrailFlagSet(y5.plant.cpu, 0, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_DB_INCONSISTENT);
  EXPECT_EQ(w.location, 11);
  // The set that failed was to write 0, so a byte still at 1 proves nothing was stored.
  EXPECT_EQ(tvtest::recordBytes(y5.program).at(261), 1);
}

TEST_F(ProgramAttributes, DataTypeCodeOfAParameterAndAFailedServerCall) {
  tvtest::Plant plant = tvtest::makePlant(CF_Y5);
  std::uint64_t chart = tvtest::makeChart(plant.cpu, tvtest::uniqueName("C").c_str());
  std::uint64_t type =
      tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN", SRV_DT_INT}}, {{"OUT", SRV_DT_REAL}});
  std::uint64_t b = tvtest::makeBlock(chart, type, "B1");
  std::int32_t code = -1, second = -1;
  // IN is INT and OUT is REAL, so picking the wrong parameter would give a different code.
  auto w = read(gl_DataTypeCodeGet(tvtest::paraOf(b, "OUT"), &code, &second, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(code, SRV_DT_REAL);

  // Two different nonzero values tell an output that was cleared from one that was not touched.
  code = 5;
  second = 7;
  w = read(gl_DataTypeCodeGet(plant.project, &code, &second, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_WRONG_KIND);
  EXPECT_EQ(w.location, 11);
  EXPECT_EQ(code, 0) << "the code is cleared first";
  EXPECT_EQ(second, 7) << "second is written only on success";
}

TEST_F(ProgramAttributes, RangeOfNumbersOfBothFamilies) {
  tvtest::Y5Plant y5 = tvtest::makeY5Plant();
  // Only the first pair is expected back; 30 and 40 would reveal a read from the wrong place in
  // the mapping record.
  const std::uint16_t ranges[4] = {10, 20, 30, 40};
  poke(y5.mapping, 210, ranges, sizeof ranges);
  std::uint16_t range[2] = {9, 9};
  auto w = read(gl_RangeOfNumbersGet(y5.plant.cpu, range, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, 0u);
  EXPECT_EQ(range[0], 10);
  EXPECT_EQ(range[1], 20);

  // A Q2 program: (0, size - 1) in 16 bits.
  tvtest::Plant q2 = tvtest::makePlant(CF_Q2);
  std::uint64_t mapping = 0;
  {
    tvtest::Tx tx;
    std::uint64_t program = 0;
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), q2.cpu, &program)).id, 0u);
    tx.commit();
    mapping = tvtest::mapOf(program);  // made with the CPU
    // The kind is checked before bytes are written at a fixed offset, since offset 180 holds the
    // size only in a record of this kind.
    ASSERT_EQ(tvtest::kindOf(mapping), OK_Q2_MAPPING_RESULTS);
  }
  struct Case {
    // Size 100 gives 0 to 99 and size 1 gives 0 to 0. For size 0 the subtraction wraps in 16 bits,
    // so the upper end reads 65535.
    std::uint16_t size, high;
  } cases[] = {{100, 99}, {1, 0}, {0, 65535}};
  for (const Case& k : cases) {
    poke(mapping, 180, &k.size, 2);
    range[0] = range[1] = 7;
    ASSERT_EQ(read(gl_RangeOfNumbersGet(q2.cpu, range, TV_OWN_TRANSACTION)).id, 0u);
    EXPECT_EQ(range[0], 0) << k.size;
    EXPECT_EQ(range[1], k.high) << k.size;
  }

  // Another family reads zeros; another object is refused.
  tvtest::Plant other = tvtest::makePlant(2);
  range[0] = range[1] = 7;
  EXPECT_EQ(read(gl_RangeOfNumbersGet(other.cpu, range, TV_OWN_TRANSACTION)).id, 0u);
  // Both values are unsigned, so the sum is 0 only if each of them is 0.
  EXPECT_EQ(range[0] + range[1], 0);
  // The program belongs to the CPU but is not accepted in its place; the range call wants the CPU
  // itself.
  w = read(gl_RangeOfNumbersGet(y5.program, range, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_NOT_CPU);
  EXPECT_EQ(w.location, 2);
}

}  // namespace
}  // namespace y5attrs_test
