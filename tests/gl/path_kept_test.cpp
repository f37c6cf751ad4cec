// The path of a chart's hierarchy parents (srv_HierPathGet, and the path that
// gl_ObjectAttributesGet gives a block) is kept while the store is unchanged:
// it follows every rename, abort, undo and redo, a switch to another
// database, and still refuses a field too short and a closed handle.
#include <cstring>
#include <functional>
#include <string>

#include "support/charts.h"
#include "support/fixture.h"

namespace path_kept_test {
namespace {

using tvtest::read;

class KeptPath : public tvtest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    plant = tvtest::makePlant();
    type = tvtest::makeBlockType(plant.cpu, tvtest::uniqueName("T").c_str(), {{"IN"}}, {{"OUT"}});
    chart = tvtest::makeChart(plant.cpu, "C1");
    block = tvtest::makeBlock(chart, type, "B1");
    tvtest::Tx tx(TM_READ);
    ASSERT_EQ(read(srv_ReplicationIdGet(tx.h(), chart, &body)).id, 0u);
  }
  // srv_HierPathGet of an object in its own read transaction: the path, or
  // "error <id>".
  static std::string hierPath(std::uint64_t object, std::uint32_t size = 264) {
    tvtest::Tx tx(TM_READ);
    char path[264];
    std::memset(path, 'x', sizeof path);
    std::uint32_t length = 99;
    std::uint32_t e = read(srv_HierPathGet(tx.h(), object, path, size, &length)).id;
    if (e) return "error " + std::to_string(e);
    EXPECT_EQ(std::strlen(path), length);
    for (std::uint32_t i = length; i < size; ++i) EXPECT_EQ(path[i], '\0') << i;
    return path;
  }
  // The path field of the block's attributes.
  std::string blockPath() const {
    OutObject out;
    std::uint32_t e = gl_ErrorIdGet(gl_ObjectAttributesGet(block, &out, TV_OWN_TRANSACTION));
    return e ? "error " + std::to_string(e) : std::string(out.path);
  }
  static void renameCpu(std::uint64_t cpu, const char* name, std::uint16_t t = TV_OWN_TRANSACTION) {
    EXPECT_EQ(gl_ErrorIdGet(gl_CpuRename(cpu, name, t)), 0u) << name;
  }

  tvtest::Plant plant;
  std::uint64_t type = 0, chart = 0, block = 0, body = 0;
};

TEST_F(KeptPath, FollowsEveryChangeOfTheNamesOnTheWay) {
  const std::string first = tvtest::uniqueName("P"), second = tvtest::uniqueName("Q"),
                    third = tvtest::uniqueName("R");
  renameCpu(plant.cpu, first.c_str());
  std::uint32_t done = 0;
  struct Step {
    const char* what;
    std::function<void()> change;
    std::string cpu;  // the name the paths must begin with
  };
  const Step steps[] = {
      {"asked twice", [] {}, first},
      {"the CPU renamed", [&] { renameCpu(plant.cpu, second.c_str()); }, second},
      {"renamed again, aborted",
       [&] {
         tvtest::Tx tx;
         renameCpu(plant.cpu, third.c_str(), tx.h());
         char path[264] = {};
         std::uint32_t length = 0;
         EXPECT_EQ(read(srv_HierPathGet(tx.h(), chart, path, sizeof path, &length)).id, 0u);
         EXPECT_EQ(std::string(path), third + "\\") << "seen inside the transaction";
         tx.abort();
       },
       second},
      {"undone", [&] { EXPECT_EQ(read(tms_ObjectUndoRedo(0xFFFF, TMS_UNDO, 1, &done)).id, 0u); }, first},
      {"redone", [&] { EXPECT_EQ(read(tms_ObjectUndoRedo(0xFFFF, TMS_REDO, 1, &done)).id, 0u); }, second},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    for (int ask = 0; ask < 2; ++ask) {
      EXPECT_EQ(hierPath(chart), s.cpu + "\\");
      EXPECT_EQ(hierPath(body), s.cpu + "\\");
      EXPECT_EQ(blockPath(), s.cpu + "\\C1");
    }
  }
}

// In another database the same ids name nothing; back in the first, the
// paths are found again.
TEST_F(KeptPath, AnotherDatabaseIsAskedItself) {
  const std::string kept = hierPath(chart);
  ASSERT_EQ(kept.rfind("error", 0), std::string::npos) << kept;
  ASSERT_EQ(read(tms_DatabaseConnect("KeptPathOther")).id, 0u);
  EXPECT_EQ(hierPath(chart), "error " + std::to_string(RES_NOT_FOUND));
  ASSERT_EQ(read(tms_DatabaseDisconnect()).id, 0u);
  EXPECT_EQ(hierPath(chart), kept);
}

// A kept path answers a field too short and a closed handle as the first
// answer did.
TEST_F(KeptPath, AKeptPathIsRefusedAsAMadeOneWas) {
  const std::string kept = hierPath(chart);
  ASSERT_EQ(kept.rfind("error", 0), std::string::npos) << kept;
  const std::uint32_t exact = static_cast<std::uint32_t>(kept.size() + 1);
  EXPECT_EQ(hierPath(chart, exact), kept);
  EXPECT_EQ(hierPath(chart, exact - 1), "error " + std::to_string(RES_INVALID_VALUE));
  // A closed handle, first with nothing kept (a change comes before), then kept.
  for (std::uint64_t object : {chart, body}) {
    SCOPED_TRACE(object == chart ? "chart" : "body");
    std::uint16_t closed = 0;
    {
      tvtest::Tx tx(TM_READ);
      closed = tx.h();
    }
    renameCpu(plant.cpu, tvtest::uniqueName("S").c_str());
    char path[264];
    std::uint32_t length = 0;
    const std::uint64_t before = srv_HierPathGet(closed, object, path, sizeof path, &length);
    ASSERT_NE(read(before).id, 0u);
    ASSERT_EQ(hierPath(object).rfind("error", 0), std::string::npos);
    EXPECT_EQ(srv_HierPathGet(closed, object, path, sizeof path, &length), before);
  }
}

}  // namespace
}  // namespace path_kept_test
