// Readers of the chart interface that name a block's compiled resources: the
// controller block and instance DB of a block, and the alarm-modification
// stamp of a block type, by the resource its type is mapped onto.
#include <cstring>
#include <string>

#include <talvex/gl_naming.h>
#include <talvex/jix.h>

#include "support/fixture.h"
#include "support/y5.h"

namespace mapped_readers_test {
namespace {

using tvtest::read;

// Checks two readers against block types that a test has just mapped onto a controller resource.
// Each test calls typeMappedOnto, which makes a new type on the CPU of the plant built in SetUp,
// maps it, and leaves the resource's id in the member resource, replacing the one before. One test
// reads back the resource names for a block of that type; the other writes stamp bytes into the
// resource and reads them through the type.
class MappedReaders : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
    chart = tvtest::makeChart(y5.plant.cpu, tvtest::uniqueName("M").c_str());
  }
  std::uint64_t typeMappedOnto(std::uint16_t kind, std::uint16_t number, std::int32_t mappingKind = 0) {
    std::uint64_t type = tvtest::makeBlockType(y5.plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN"}}, {{"OUT"}});
    resource = tvtest::mapBlockType(type, kind, number, mappingKind);
    return type;
  }
  tvtest::Y5Plant y5;
  std::uint64_t chart = 0;
  std::uint64_t resource = 0;
};

TEST_F(MappedReaders, BlockResourcesAreNamedByTheTypesResourceAndTheInstanceDb) {
  struct Case {
    std::uint16_t kind;
    std::uint16_t number;
    bool instanceDb;
    const char* block;
    const char* db;
  } cases[] = {
      {OK_Y5_FB, 40, true, "FB40", "DB12"},
      {OK_Y5_SFB, 7, true, "SFB7", "DB12"},
      {OK_Y5_FC, 210, false, "FC210", ""},
      {OK_Y5_SFC, 3, false, "SFC3", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    std::uint64_t type = typeMappedOnto(c.kind, c.number);
    std::uint64_t block = tvtest::makeBlock(chart, type, tvtest::uniqueName("B").c_str());
    if (c.instanceDb) tvtest::makeY5Db(y5.program, 12, 0, block);
    OutBlockResrc out;
    // The fill leaves no terminator behind, so an FC or SFC block passes with an empty dbResource
    // only if the reader writes it.
    std::memset(&out, 0x41, sizeof out);
    ASSERT_EQ(read(jix_BlockResrcGet(block, &out, TV_OWN_TRANSACTION)).id, 0u);
    EXPECT_STREQ(out.blockResource, c.block);
    EXPECT_STREQ(out.dbResource, c.db);
  }
}

TEST_F(MappedReaders, AlarmStampComesFromTheFbOrSfbOfTheType) {
  struct Case {
    std::uint16_t kind;
    // Byte offset of the stamp in the resource's record; it depends on the kind, 199 for an FB and
    // 87 for an SFB.
    std::size_t offset;
  } cases[] = {{OK_Y5_FB, 199}, {OK_Y5_SFB, 87}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::uint64_t type = typeMappedOnto(c.kind, 5);
    const std::uint8_t stamp[6] = {7, 6, 5, 4, 3, static_cast<std::uint8_t>(c.kind)};
    {
      // The inner scope ends the write transaction before the reader below runs in its own.
      tvtest::Tx tx;
      void* w = nullptr;
      ASSERT_EQ(read(tms_ObjectWrite(tx.h(), resource, &w)).id, 0u);
      std::memcpy(static_cast<std::uint8_t*>(w) + c.offset, stamp, 6);
      tx.commit();
    }
    TimeStamp out{};
    ASSERT_EQ(read(gl_TimestampAlarmModificationGet(type, &out, TV_OWN_TRANSACTION)).id, 0u);
    EXPECT_EQ(std::memcmp(out.bytes, stamp, 6), 0);
  }
  // A type mapped onto an FC has no such stamp variant.
  std::uint64_t type = typeMappedOnto(OK_Y5_FC, 6);
  TimeStamp out{};
  tvtest::Word w = read(gl_TimestampAlarmModificationGet(type, &out, TV_OWN_TRANSACTION));
  EXPECT_EQ(w.id, RES_INVALID_VALUE);
  EXPECT_EQ(w.location, 8);
}

}  // namespace
}  // namespace mapped_readers_test
