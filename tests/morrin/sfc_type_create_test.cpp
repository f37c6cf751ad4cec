// SFC types made by the server for a client (srv_SfcTypeCreate): the
// generator's SFC readers find them with the sequences the server adds, a
// block of one is its instance, and a refused name changes nothing.
#include <cstring>
#include <string>
#include <vector>

#include <talvex/gen.h>
#include <talvex/platform/server.h>

#include "support/charts.h"
#include "support/fixture.h"
#include "support/y5.h"

namespace sfc_type_create_test {
namespace {

using tvtest::read;

class SfcTypeCreate : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    y5 = tvtest::makeY5Plant();
  }
  // Creates a type and checks the answer against the expected one, 0 meaning success. A cpu of 0
  // stands for the plant's own CPU. The returned id is 0 when the call gave none.
  std::uint64_t make(const char* name, std::uint32_t answer = 0, std::uint64_t cpu = 0) {
    tvtest::Tx tx;
    std::uint64_t type = 0;
    EXPECT_EQ(read(srv_SfcTypeCreate(tx.h(), cpu ? cpu : y5.plant.cpu, name, "comment", &type)).id, answer) << name;
    // Refused calls are committed too, so a type they left behind would appear in typeNames().
    tx.commit();
    return type;
  }
  // Lists the CPU's SFC types as the generator sees them, each as name and sequence count: "ST1:0"
  // is ST1 without a sequence.
  std::vector<std::string> typeNames() {
    std::vector<std::string> names;
    for (std::int32_t mode = MODE_FIRST;; mode = MODE_NEXT) {
      OutY5SfcType out;
      std::uint32_t e = read(gen_Y5SfcTypesGet(mode, y5.plant.cpu, &out, TV_OWN_TRANSACTION)).id;
      // Both accepted answers carry a type. Any other answer ends the walk and must be
      // RES_NO_SFC_TYPE, which with nothing collected means an empty list.
      if (e != RES_OK && e != RES_LAST_SFC_TYPE) {
        EXPECT_EQ(e, RES_NO_SFC_TYPE);
        return names;
      }
      names.push_back(std::string(out.name, strnlen(out.name, sizeof out.name)) + ":" +
                      std::to_string(out.sequenceCount));
      // The last type comes together with this answer, so it is tested only after the name has
      // been stored.
      if (e == RES_LAST_SFC_TYPE) return names;
    }
  }
  tvtest::Y5Plant y5;
};

TEST_F(SfcTypeCreate, TheGeneratorFindsTheTypeItsSequencesAndItsInstance) {
  // A plain function-block type is no SFC type.
  tvtest::makeBlockType(y5.plant.cpu, "PLAIN", {{"IN"}}, {{"OUT"}});
  const std::uint64_t type = make("ST1");
  ASSERT_NE(type, 0u);
  // The exact list also proves that PLAIN was left out, and that a new type starts with no
  // sequence.
  EXPECT_EQ(typeNames(), (std::vector<std::string>{"ST1:0"}));
  std::uint64_t sequence = 0;
  {
    tvtest::Tx tx;
    // Making a body directly under the type also yields its first sequence, which moves the count
    // from 0 to 1.
    ASSERT_EQ(read(srv_SfcBodyCreate(tx.h(), type, 0, &sequence)).id, 0u);
    tx.commit();
  }
  EXPECT_EQ(typeNames(), (std::vector<std::string>{"ST1:1"}));
  const std::uint64_t chart = tvtest::makeChart(y5.plant.cpu, "C1");
  const std::uint64_t instance = tvtest::makeBlock(chart, type, "I1");
  OutY5SfcTypeInstance out;
  // The type has a single block, so the first read is also the last.
  ASSERT_EQ(read(gen_Y5SfcTypeInstancesGet(MODE_FIRST, type, &out, TV_OWN_TRANSACTION)).id, RES_LAST_ITEM_BLOCK);
  EXPECT_EQ(out.blockId, instance);
  EXPECT_EQ(out.sequenceCount, 1);
  OutY5Sequence seq;
  ASSERT_EQ(read(gen_Y5SequencesGet(MODE_FIRST, type, &seq, TV_OWN_TRANSACTION)).id, RES_LAST_SEQUENCE);
  EXPECT_EQ(seq.sequenceId, sequence);
}

TEST_F(SfcTypeCreate, ARefusedNameOrCpuChangesNothing) {
  make("ST1");
  struct Case {
    const char* name;
    std::uint32_t answer;
  };
  // The rows cover an empty name, a leading @, a blank inside, a name of 25 letters and the name
  // already taken above.
  const Case cases[] = {
      {"", SRV_NAME_REFUSED},
      {"@SYS", SRV_NAME_REFUSED},
      {"A B", SRV_NAME_REFUSED},
      {"ABCDEFGHIJKLMNOPQRSTUVWXY", SRV_NAME_TOO_LONG},
      {"ST1", SRV_NAME_IN_USE},
  };
  for (const Case& c : cases) EXPECT_EQ(make(c.name, c.answer), 0u) << c.name;
  // The project's id is a real object of the wrong kind, so the refusal concerns the kind and not
  // a missing object.
  EXPECT_EQ(make("ST2", RES_NOT_CPU, y5.plant.project), 0u);
  {
    tvtest::Tx tx;
    std::uint64_t type = 0;
    EXPECT_EQ(read(srv_SfcTypeCreate(tx.h(), y5.plant.cpu, nullptr, "", &type)).id, TMS_BAD_ARGUMENT);
    EXPECT_EQ(read(srv_SfcTypeCreate(tx.h(), y5.plant.cpu, "ST3", "", nullptr)).id, TMS_BAD_ARGUMENT);
    tx.abort();
  }
  // Only the type made at the start remains, still without a sequence, so none of the refusals
  // added or altered one.
  EXPECT_EQ(typeNames(), (std::vector<std::string>{"ST1:0"}));
}

}  // namespace
}  // namespace sfc_type_create_test
