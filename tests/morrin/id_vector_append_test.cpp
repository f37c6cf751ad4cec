// The host's listings of a Thc object's charts and blocks append to a
// caller's id vector (SrvIdVector) as the server's listings do: an
// ordinary vector grows into server memory keeping what it held; one whose
// count is out of its capacity is refused; one that would grow past what its
// 32-bit capacity can hold is refused before anything is allocated, and the
// caller's vector is left as it was.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include <morrin.h>
#include <talvex/gl_records.h>

#include "host/thc_control.h"
#include "records/block.h"
#include "support/call_counts.h"
#include "support/charts.h"
#include "support/fixture.h"

namespace id_vector_append_test {
namespace {

using tvtest::read;

constexpr std::int32_t kThc = 0x7301;

class IdVectorAppend : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    tvtest::Plant plant = tvtest::makePlant();
    chart = tvtest::makeChart(plant.cpu, "ThcIds");
    block = object(OK_BLOCK, talvex::rec::block::kSize);
    ASSERT_EQ(host_ctl_ThcRelate(kThc, chart), 0u);
    ASSERT_EQ(host_ctl_ThcRelate(kThc, block), 0u);
  }
  void TearDown() override {
    host_ctl_ThcReset();
    Fixture::TearDown();
  }

 public:
  // The related chart and block, each listed by one host listing.
  std::uint64_t chart = 0, block = 0;
};

// One host listing: its call and the one id it appends for the fixture.
struct Listing {
  const char* name;
  std::function<std::uint64_t(std::uint16_t, const tagTOD*, std::uint16_t*, SrvIdVector*)> call;
  std::uint64_t IdVectorAppend::*expected;
};

const Listing kListings[] = {
    {"srv_ChartsOfThcGet",
     [](std::uint16_t t, const tagTOD* d, std::uint16_t* count, SrvIdVector* ids) {
       return srv_ChartsOfThcGet(t, d, 0, 3, count, ids);
     },
     &IdVectorAppend::chart},
    {"srv_BlocksOfThcGet",
     [](std::uint16_t t, const tagTOD* d, std::uint16_t* count, SrvIdVector* ids) {
       return srv_BlocksOfThcGet(t, d, 1, 0xFFFF, 0, count, ids);
     },
     &IdVectorAppend::block},
};

constexpr tagTOD kDescriptor{TOD_TYPE_THC, kThc, 0, 0, 0, 0, 0};

// A full inline room grows into server memory: the ids held stay in front,
// the listed id follows, and the inline room is no longer used.
TEST_F(IdVectorAppend, AFullVectorGrowsKeepingItsIds) {
  for (const Listing& l : kListings) {
    SCOPED_TRACE(l.name);
    SrvIdVector ids{};
    ids.data = ids.inlineRoom;
    ids.capacity = 10;
    ids.count = 10;
    for (std::uint64_t i = 0; i < 10; ++i) ids.inlineRoom[i] = 0x500 + i;
    std::uint16_t count = 0;
    {
      tvtest::Tx tx(TM_READ);
      ASSERT_EQ(read(l.call(tx.h(), &kDescriptor, &count, &ids)).id, 0u);
      tx.commit();
    }
    EXPECT_EQ(count, 1);
    ASSERT_EQ(ids.count, 11);
    EXPECT_GE(ids.capacity, 11);
    EXPECT_NE(ids.data, ids.inlineRoom);
    for (std::uint64_t i = 0; i < 10; ++i) EXPECT_EQ(ids.data[i], 0x500 + i) << i;
    EXPECT_EQ(ids.data[10], this->*l.expected);
    EXPECT_EQ(read(srv_MemoryDeallocate(ids.data)).id, 0u);
  }
}

// Refused vectors: nothing is allocated and the caller's vector is untouched.
// A count of 2^30 ids cannot grow (twice the count is the new capacity, past
// INT32_MAX); the allocation would be tried on such a vector otherwise.
TEST_F(IdVectorAppend, AVectorThatCannotGrowIsRefusedBeforeAnyAllocation) {
  struct Case {
    const char* what;
    std::int32_t capacity, count;
    std::uint32_t answer;
  };
  const Case cases[] = {
      {"count past capacity", 10, 11, TMS_BAD_ARGUMENT},
      {"negative count", 10, -1, TMS_BAD_ARGUMENT},
      {"count of 2^30", 1 << 30, 1 << 30, RES_NO_MEMORY},
      {"count just below INT32_MAX", INT32_MAX, INT32_MAX - 1, RES_NO_MEMORY},
  };
  for (const Listing& l : kListings)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(l.name) + ": " + c.what);
      std::uint64_t held[4] = {1, 2, 3, 4};
      SrvIdVector ids{};
      ids.data = held;
      ids.capacity = c.capacity;
      ids.count = c.count;
      const SrvIdVector before = ids;
      // Should an allocation be tried, it fails rather than reserve gigabytes.
      morrin_ctl_FailCall("srv_MemoryAllocate", 1, RES_NO_MEMORY);
      std::uint16_t count = 7;
      std::uint32_t answer = 0;
      tvtest::CallCounts calls = tvtest::countCalls([&] {
        tvtest::Tx tx(TM_READ);
        answer = read(l.call(tx.h(), &kDescriptor, &count, &ids)).id;
        tx.commit();
      });
      EXPECT_EQ(answer, c.answer);
      EXPECT_EQ(calls.byName.count("srv_MemoryAllocate"), 0u) << calls.top();
      EXPECT_EQ(count, 0);
      EXPECT_EQ(std::memcmp(&ids, &before, sizeof ids), 0);
      EXPECT_EQ(held[0], 1u);
      EXPECT_EQ(held[3], 4u);
    }
}

}  // namespace
}  // namespace id_vector_append_test
